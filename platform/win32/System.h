// System services: metrics and colours of the classic look, integer helpers, the last-error value, the
// program's own path and the memory figures. Services that read the machine (program path, memory, working
// set) can be replaced by tests through SystemServices.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/win32/WinTypes.h"
#include "platform/win32/WinUser.h"

int GetSystemMetrics(int index);
// The fixed classic colour table; unknown indices give 0 (black).
DWORD GetSysColor(int index);
// a * b / c in 64 bits, rounded to the nearest integer with halves away from zero; -1 when c is 0 or the
// result does not fit 32 bits.
int MulDiv(int a, int b, int c);

DWORD GetLastError();
void SetLastError(DWORD error);

// The path of the running program (a null module) or of a module handle of this process. Returns the
// number of bytes written without the terminator; a buffer that is too small gets the truncated path with
// a terminator, the size is returned and the last error is ERROR_INSUFFICIENT_BUFFER.
DWORD GetModuleFileName(HMODULE module, LPSTR buffer, DWORD size);
HMODULE GetModuleHandle(LPCSTR moduleName);

struct MEMORYSTATUS {
    DWORD dwLength = sizeof(MEMORYSTATUS);
    DWORD dwMemoryLoad = 0;
    size_t dwTotalPhys = 0;
    size_t dwAvailPhys = 0;
    size_t dwTotalPageFile = 0;
    size_t dwAvailPageFile = 0;
    size_t dwTotalVirtual = 0;
    size_t dwAvailVirtual = 0;
};

struct MEMORYSTATUSEX {
    DWORD dwLength = sizeof(MEMORYSTATUSEX);
    DWORD dwMemoryLoad = 0;
    ULONGLONG ullTotalPhys = 0;
    ULONGLONG ullAvailPhys = 0;
    ULONGLONG ullTotalPageFile = 0;
    ULONGLONG ullAvailPageFile = 0;
    ULONGLONG ullTotalVirtual = 0;
    ULONGLONG ullAvailVirtual = 0;
    ULONGLONG ullAvailExtendedVirtual = 0;
};

void GlobalMemoryStatus(MEMORYSTATUS* status);
BOOL GlobalMemoryStatusEx(MEMORYSTATUSEX* status);
// (size_t)-1 for both sizes asks the system to trim the working set of the process.
BOOL SetProcessWorkingSetSize(HANDLE process, size_t minimum, size_t maximum);
void OutputDebugString(LPCSTR text);

namespace win32 {

struct MemoryFigures {
    uint64_t TotalPhysical = 0;
    uint64_t AvailablePhysical = 0;
};

// What the services above read from the machine. Empty members use the defaults: /proc/self/exe,
// /proc/meminfo (a reading is reused for up to 50 ms) and malloc_trim.
struct SystemServices {
    std::function<std::string()> ProgramPath;
    std::function<MemoryFigures()> Memory;
    std::function<void()> TrimWorkingSet;
    // Receives OutputDebugString texts; the default drops them.
    std::function<void(const std::string&)> DebugOutput;
    // Whether the program runs in a remote session (GetSystemMetrics(SM_REMOTESESSION)).
    bool RemoteSession = false;
};

SystemServices& Services();

// Whether the desktop draws controls in its visual style (flat, themed faces) instead of the classic
// three-dimensional ones. Off until a test or host turns it on; a reset turns it off.
void SetVisualStyles(bool on);
bool VisualStylesOn();

// Reads MemTotal and MemAvailable (kB) from the text of /proc/meminfo into bytes. Other lines, and values
// that are not numbers or do not fit, are skipped; returns whether both values were found.
bool ParseMemInfo(std::string_view text, MemoryFigures& figures);

} // namespace win32
