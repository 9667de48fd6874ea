// System metrics, the classic colour table, MulDiv, the last error, the program path and memory figures.
#include "platform/win32/System.h"

#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>

#include "platform/win32/Window.h"
#include "platform/win32/WindowSystem.h"

namespace {

// Each thread has its own code, so a failure on one thread cannot overwrite what another is about
// to read.
thread_local DWORD LastError = 0;

// Measured from the desktop window on every call, so metrics follow a change of its size.
SIZE Desktop() {
    RECT r{};
    GetWindowRect(GetDesktopWindow(), &r);
    return {r.right - r.left, r.bottom - r.top};
}

// The classic look: grey 3D faces, navy highlight.
constexpr COLORREF kSysColors[] = {
    RGB(212, 208, 200), // COLOR_SCROLLBAR
    RGB(58, 110, 165),  // COLOR_BACKGROUND
    RGB(10, 36, 106),   // COLOR_ACTIVECAPTION
    RGB(128, 128, 128), // COLOR_INACTIVECAPTION
    RGB(212, 208, 200), // COLOR_MENU
    RGB(255, 255, 255), // COLOR_WINDOW
    RGB(0, 0, 0),       // COLOR_WINDOWFRAME
    RGB(0, 0, 0),       // COLOR_MENUTEXT
    RGB(0, 0, 0),       // COLOR_WINDOWTEXT
    RGB(255, 255, 255), // COLOR_CAPTIONTEXT
    RGB(212, 208, 200), // COLOR_ACTIVEBORDER
    RGB(212, 208, 200), // COLOR_INACTIVEBORDER
    RGB(128, 128, 128), // COLOR_APPWORKSPACE
    RGB(10, 36, 106),   // COLOR_HIGHLIGHT
    RGB(255, 255, 255), // COLOR_HIGHLIGHTTEXT
    RGB(212, 208, 200), // COLOR_BTNFACE
    RGB(128, 128, 128), // COLOR_BTNSHADOW
    RGB(128, 128, 128), // COLOR_GRAYTEXT
    RGB(0, 0, 0),       // COLOR_BTNTEXT
    RGB(212, 208, 200), // COLOR_INACTIVECAPTIONTEXT
    RGB(255, 255, 255), // COLOR_BTNHIGHLIGHT
    RGB(64, 64, 64),    // COLOR_3DDKSHADOW
    RGB(212, 208, 200), // COLOR_3DLIGHT
    RGB(0, 0, 0),       // COLOR_INFOTEXT
    RGB(255, 255, 225), // COLOR_INFOBK
    RGB(181, 181, 181), // (unused slot 25)
    RGB(0, 0, 128),     // COLOR_HOTLIGHT
    RGB(166, 202, 240), // COLOR_GRADIENTACTIVECAPTION
    RGB(192, 192, 192), // COLOR_GRADIENTINACTIVECAPTION
    RGB(49, 106, 197),  // COLOR_MENUHILIGHT
    RGB(212, 208, 200), // COLOR_MENUBAR
};

// Reads to the end of the stream instead of asking for a size first, since files under /proc
// report a size of zero. A file that cannot be opened gives an empty string.
std::string ReadFile(const char* path) {
    std::ifstream in(path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string DefaultProgramPath() {
    char buf[PATH_MAX];
    // readlink writes no terminating zero, so the string is built from the returned length. A
    // failure gives an empty path.
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

// The memory guard asks for the figures once per object it builds; opening and parsing the kernel's file
// each time cost more than the build itself. A reading is reused for a short while: the figures move far
// slower than a build adds objects.
constexpr std::chrono::milliseconds kMemoryReadingLife{50};

// The lock is held while the file is read, so threads arriving together share one reading. With a
// reading taken at 0 ms, a call at 49 ms reuses it and one at 50 ms reads again. The parse result
// is not checked, so an incomplete reading is kept just as long.
win32::MemoryFigures DefaultMemory() {
    static std::mutex lock;
    static win32::MemoryFigures last;
    static std::chrono::steady_clock::time_point taken;
    static bool have = false;
    const std::lock_guard<std::mutex> guard(lock);
    const auto now = std::chrono::steady_clock::now();
    if (have && now - taken < kMemoryReadingLife) return last;
    win32::MemoryFigures f;
    win32::ParseMemInfo(ReadFile("/proc/meminfo"), f);
    last = f;
    taken = now;
    have = true;
    return f;
}

} // namespace

// Screen figures come from the desktop window and nearly all others are fixed. An unknown index
// gives 0, which a caller cannot tell from a real 0 such as SM_SWAPBUTTON.
int GetSystemMetrics(int index) {
    const SIZE d = Desktop();
    switch (index) {
    case SM_CXSCREEN:
    case SM_CXFULLSCREEN:
    case SM_CXMAXIMIZED:
    case SM_CXVIRTUALSCREEN:
        return d.cx;
    case SM_CYSCREEN:
    case SM_CYMAXIMIZED:
    case SM_CYVIRTUALSCREEN:
        return d.cy;
    case SM_CYFULLSCREEN:
        // The desktop height less one caption (SM_CYCAPTION, 19): 600 gives 581.
        return d.cy - 19;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB:
        // The scroll bar tests rely on this thickness: a 200 by 150 window with both bars keeps a
        // client area of 183 by 133.
        return 17;
    case SM_CYCAPTION:
    case SM_CYMENU:
        return 19;
    case SM_CXSIZE:
    case SM_CYSIZE:
        return 18;
    case SM_CXBORDER:
    case SM_CYBORDER:
        return 1;
    case SM_CXEDGE:
    case SM_CYEDGE:
        return 2;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
        return 3;
    case SM_CXFRAME:
    case SM_CYFRAME:
        return 4;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
    case SM_CXDRAG:
    case SM_CYDRAG:
        return 4;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR:
        return 32;
    case SM_CXSMICON:
    case SM_CYSMICON:
        return 16;
    case SM_CXMIN:
        return 112;
    case SM_CYMIN:
        return 27;
    case SM_MOUSEPRESENT:
    case SM_MOUSEWHEELPRESENT:
    case SM_CMONITORS:
        return 1;
    case SM_CMOUSEBUTTONS:
        return 3;
    case SM_XVIRTUALSCREEN:
    case SM_YVIRTUALSCREEN:
    case SM_SWAPBUTTON:
        return 0;
    case SM_REMOTESESSION:
        return win32::Services().RemoteSession ? 1 : 0;
    default:
        return 0;
    }
}

DWORD GetSysColor(int index) {
    // The index is the position in the table, so its entries must keep their order, the unused
    // slot included. Out of range gives 0, the same value as black.
    if (index < 0 || index >= static_cast<int>(std::size(kSysColors))) return 0;
    return kSysColors[index];
}

// Computes a * b / c, rounded to nearest. For 7, 1, 2 the quotient is 3 and the remainder 1; twice
// 1 reaches 2, so the result is 4, and -7 gives -4. The failure value -1 can also be a true
// result.
int MulDiv(int a, int b, int c) {
    if (c == 0) return -1;
    // Widened before multiplying, so the product of two ints cannot overflow.
    const int64_t p = static_cast<int64_t>(a) * b;
    int64_t q = p / c;
    const int64_t r = p % c;
    // Round half away from zero: compare twice the remainder with the divisor.
    if (2 * std::llabs(r) >= std::llabs(static_cast<int64_t>(c))) q += ((p < 0) != (c < 0)) ? -1 : 1;
    if (q > INT_MAX || q < INT_MIN) return -1;
    return static_cast<int>(q);
}

DWORD GetLastError() {
    return LastError;
}

void SetLastError(DWORD error) {
    LastError = error;
}

DWORD GetModuleFileName(HMODULE, LPSTR buffer, DWORD size) {
    const std::string path =
        win32::Services().ProgramPath ? win32::Services().ProgramPath() : DefaultProgramPath();
    if (!buffer || size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    // The terminator needs room too. A 10-character path with size 10 is cut to 9 characters and
    // returns 10; with size 11 it fits and also returns 10. A result equal to size therefore means
    // truncation.
    if (path.size() + 1 > size) {
        std::memcpy(buffer, path.data(), size - 1);
        buffer[size - 1] = '\0';
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(path.size());
}

HMODULE GetModuleHandle(LPCSTR moduleName) {
    // The program itself is the only module this process knows by handle.
    return moduleName ? nullptr : reinterpret_cast<HMODULE>(static_cast<uintptr_t>(0x400000));
}

void GlobalMemoryStatus(MEMORYSTATUS* status) {
    if (!status) return;
    MEMORYSTATUSEX ex;
    // Goes through the extended call, so both report the same clamped figures and load.
    GlobalMemoryStatusEx(&ex);
    status->dwMemoryLoad = ex.dwMemoryLoad;
    status->dwTotalPhys = static_cast<size_t>(ex.ullTotalPhys);
    status->dwAvailPhys = static_cast<size_t>(ex.ullAvailPhys);
    status->dwTotalPageFile = static_cast<size_t>(ex.ullTotalPageFile);
    status->dwAvailPageFile = static_cast<size_t>(ex.ullAvailPageFile);
    status->dwTotalVirtual = static_cast<size_t>(ex.ullTotalVirtual);
    status->dwAvailVirtual = static_cast<size_t>(ex.ullAvailVirtual);
}

BOOL GlobalMemoryStatusEx(MEMORYSTATUSEX* status) {
    if (!status) return FALSE;
    const win32::MemoryFigures f = win32::Services().Memory ? win32::Services().Memory() : DefaultMemory();
    status->ullTotalPhys = f.TotalPhysical;
    // Without this clamp, an available figure above the total would make the unsigned subtraction
    // for the load wrap. With 8 GB in total and 2 GB available the load is 100 - 25 = 75; a total
    // of zero gives 0 and avoids the division.
    status->ullAvailPhys = std::min(f.AvailablePhysical, f.TotalPhysical);
    status->dwMemoryLoad =
        f.TotalPhysical ? static_cast<DWORD>(100 - (status->ullAvailPhys * 100) / f.TotalPhysical) : 0;
    status->ullTotalPageFile = status->ullTotalPhys;
    status->ullAvailPageFile = status->ullAvailPhys;
    status->ullTotalVirtual = static_cast<ULONGLONG>(1) << 47;
    status->ullAvailVirtual = status->ullTotalVirtual;
    return TRUE;
}

BOOL SetProcessWorkingSetSize(HANDLE process, size_t minimum, size_t maximum) {
    if (process != GetCurrentProcess()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Both sizes at -1 is the Win32 request to trim the working set. Other sizes are accepted and
    // change nothing.
    if (minimum == static_cast<size_t>(-1) && maximum == static_cast<size_t>(-1)) {
        if (win32::Services().TrimWorkingSet)
            win32::Services().TrimWorkingSet();
        else
            malloc_trim(0);
    }
    return TRUE;
}

void OutputDebugString(LPCSTR text) {
    if (text && win32::Services().DebugOutput) win32::Services().DebugOutput(text);
}

namespace win32 {

// Built on first use and returned by reference, so a host installs its hooks by assigning to the
// members.
SystemServices& Services() {
    static SystemServices services;
    return services;
}

// Takes the two figures from "key: number" lines, converting kilobytes to bytes: "MemTotal: 16 kB"
// stores 16384. Each figure is written as soon as its line parses, so a false result can leave one
// of them changed.
bool ParseMemInfo(std::string_view text, MemoryFigures& figures) {
    bool total = false, available = false;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A last line without a newline is still parsed, then the empty text ends the loop.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        const std::string_view key = line.substr(0, colon);
        if (key != "MemTotal" && key != "MemAvailable") continue;
        std::string_view rest = line.substr(colon + 1);
        while (!rest.empty() && rest.front() == ' ')
            rest.remove_prefix(1);
        uint64_t kb = 0;
        size_t digits = 0;
        bool overflow = false;
        while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') {
            const uint64_t d = static_cast<uint64_t>(rest[digits] - '0');
            // Tested before the multiplication, and against UINT64_MAX / 1024, so that the later
            // conversion to bytes fits as well. The flag stays set while the remaining digits are
            // consumed.
            if (kb > (UINT64_MAX / 1024 - d) / 10) overflow = true;
            kb = kb * 10 + d;
            ++digits;
        }
        // A line with no digits or too large a number counts as absent.
        if (!digits || overflow) continue;
        if (key == "MemTotal") {
            figures.TotalPhysical = kb * 1024;
            total = true;
        } else {
            figures.AvailablePhysical = kb * 1024;
            available = true;
        }
    }
    return total && available;
}

} // namespace win32

namespace win32 {

namespace {
// Lives outside SystemServices, so the reset has to clear it separately.
bool VisualStyles = false;
}

void SetVisualStyles(bool on) {
    VisualStyles = on;
}

bool VisualStylesOn() {
    return VisualStyles;
}

} // namespace win32

namespace win32::detail {

void ResetSystemServices() {
    // Assigns over the existing object, so references from Services() stay valid while every
    // installed hook is dropped.
    Services() = SystemServices{};
    win32::SetVisualStyles(false);
}

} // namespace win32::detail
