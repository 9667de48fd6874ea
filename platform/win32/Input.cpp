// Focus, activation, capture, key state, cursors, and input injection routed the way hardware input is.
#include "platform/win32/Input.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "platform/win32/Clock.h"
#include "platform/win32/Errors.h"
#include "platform/win32/Message.h"
#include "platform/win32/Resource.h"
#include "platform/win32/System.h"
#include "platform/win32/WindowSystem.h"

using namespace win32::detail;

namespace {

// Tracks focus, activation, capture, key state and cursors, and turns injected mouse and key
// actions into queued messages. An injected action changes AsyncKeys and CursorPos at once, picks
// a target window and queues a message with a snapshot of the keys; KeyStateRead later makes such
// a snapshot the SyncKeys that GetKeyState reads. Focus, activation and capture changes call
// window procedures directly instead. Those procedures may move the focus or destroy windows, so
// handles are looked up again afterwards. Apart from the cursor table, the state lives in the
// object that S() returns.
constexpr uint8_t kDown = 0x80;
// Flips on a fresh press but not on a release or a repeat, so two presses bring it back to 0.
constexpr uint8_t kToggled = 0x01;

// Cursor handles name their cursor for good; the table is not part of the resettable state because a
// handle always stands for the same cursor.
struct CursorImage {
    int HotX = 0, HotY = 0, Width = 0, Height = 0;
    std::vector<uint8_t> And, Xor; // rows padded to 16 bits, top row first
};

// Names and Handles are two directions of one mapping and are filled together. Images is separate:
// a system cursor has a name and no entry there, a created cursor an image and no name, a resource
// cursor both.
struct CursorTable {
    std::map<uintptr_t, std::string> Names;
    std::map<std::string, uintptr_t> Handles;
    std::map<uintptr_t, CursorImage> Images;
    std::set<uintptr_t> Created; // made by CreateCursor, so DestroyCursor may free them
    // Raised by 2 before use, so the first handle is 0x30002. Named and created cursors draw on
    // the same counter and cannot collide.
    uintptr_t Next = 0x30000;
};

CursorTable& Cursors() {
    static CursorTable table;
    return table;
}

// The same name gives the same handle each time, so callers can compare cursors by handle. The
// match is case-sensitive; LoadCursor folds resource names before it calls.
HCURSOR NamedCursor(const std::string& name) {
    auto& t = Cursors();
    auto it = t.Handles.find(name);
    if (it != t.Handles.end()) return reinterpret_cast<HCURSOR>(it->second);
    const uintptr_t h = (t.Next += 2);
    t.Handles[name] = h;
    t.Names[h] = name;
    return reinterpret_cast<HCURSOR>(h);
}

size_t MaskStride(int width) {
    // Rounds up to whole 16-bit words and answers in bytes: width 16 gives 2, 17 gives 4 and 32
    // gives 4.
    return (static_cast<size_t>(width) + 15) / 16 * 2;
}

// The system arrow: a black-rimmed white arrow pointing up-left, its tip the hot spot.
const CursorImage& ArrowImage() {
    static const CursorImage image = [] {
        std::vector<std::string> rows = {
            "#",         "##",        "#o#",        "#oo#",        "#ooo#",        "#oooo#",   "#ooooo#",
            "#oooooo#",  "#ooooooo#", "#oooooooo#", "#ooooooooo#", "#oooooo#####", "#ooo#oo#", "#oo##oo#",
            "#o#  #oo#", "##   #oo#", "#     #oo#", "       #oo#", "        ##"};
        // The art is 19 rows of uneven length; blank rows and trailing spaces bring it to 32 by
        // 32.
        rows.resize(32);
        for (auto& r : rows)
            r.resize(32, ' ');
        const win32::CursorMasks m = win32::CursorMasksFromRows(rows);
        return CursorImage{0, 0, m.Width, m.Height, m.And, m.Xor};
    }();
    return image;
}

// Cursor resources hold four 16-bit words (hot spot, size) and the two masks; anything shorter, longer
// or of another size is not a cursor.
bool ParseCursorResource(const uint8_t* bytes, size_t size, CursorImage& image) {
    if (size < 8) return false;
    auto word = [&](size_t i) { return static_cast<int>(bytes[i] | (bytes[i + 1] << 8)); };
    // The fields are filled before they are checked, so after a false result the image must be
    // thrown away, as LoadCursor does.
    image.HotX = word(0), image.HotY = word(2), image.Width = word(4), image.Height = word(6);
    // Checked before the plane size is worked out: the words can reach 65535, but within 256 by
    // 256 a plane is at most 32 * 256 = 8192 bytes.
    if (image.Width < 1 || image.Width > 256 || image.Height < 1 || image.Height > 256) return false;
    if (image.HotX >= image.Width || image.HotY >= image.Height) return false;
    const size_t plane = MaskStride(image.Width) * static_cast<size_t>(image.Height);
    // For 32 by 32 the stride is 4 and a plane 128 bytes, so the resource must be 8 + 256 = 264
    // bytes long.
    if (size != 8 + 2 * plane) return false;
    image.And.assign(bytes + 8, bytes + 8 + plane);
    image.Xor.assign(bytes + 8 + plane, bytes + 8 + 2 * plane);
    return true;
}

// The names returned are also the keys of the cursor table: CursorName reports them and
// GetIconInfo looks for IDC_ARROW among them. An unknown number gives nullptr, which makes
// LoadCursor fail.
const char* SystemCursorName(uintptr_t id) {
    switch (id) {
    case 32512:
        return "IDC_ARROW";
    case 32513:
        return "IDC_IBEAM";
    case 32514:
        return "IDC_WAIT";
    case 32515:
        return "IDC_CROSS";
    case 32516:
        return "IDC_UPARROW";
    case 32642:
        return "IDC_SIZENWSE";
    case 32643:
        return "IDC_SIZENESW";
    case 32644:
        return "IDC_SIZEWE";
    case 32645:
        return "IDC_SIZENS";
    case 32646:
        return "IDC_SIZEALL";
    case 32648:
        return "IDC_NO";
    case 32649:
        return "IDC_HAND";
    case 32650:
        return "IDC_APPSTARTING";
    case 32651:
        return "IDC_HELP";
    default:
        return nullptr;
    }
}

// Keeps the generic Shift/Ctrl/Alt keys and their left/right forms in step.
void ApplyKey(std::array<uint8_t, 256>& keys, int vk, bool down) {
    auto set = [&](int k) {
        // Must come before the next statement sets kDown, as the old bit tells a fresh press from
        // a repeat.
        if (down && !(keys[static_cast<size_t>(k)] & kDown)) keys[static_cast<size_t>(k)] ^= kToggled;
        keys[static_cast<size_t>(k)] = static_cast<uint8_t>(down ? (keys[static_cast<size_t>(k)] | kDown)
                                                                 : (keys[static_cast<size_t>(k)] & ~kDown));
    };
    struct Pair {
        int Generic, Left, Right;
    };
    static const Pair pairs[] = {{VK_SHIFT, VK_LSHIFT, VK_RSHIFT},
                                 {VK_CONTROL, VK_LCONTROL, VK_RCONTROL},
                                 {VK_MENU, VK_LMENU, VK_RMENU}};
    vk &= 0xFF;
    for (const Pair& p : pairs) {
        // A generic key stands for its left form, so pressing VK_SHIFT also puts VK_LSHIFT down.
        if (vk == p.Generic) {
            set(p.Generic);
            set(p.Left);
            return;
        }
        if (vk == p.Left || vk == p.Right) {
            set(vk);
            // The generic key is down while either side is. With both Shifts held, releasing one
            // leaves VK_SHIFT down, and it goes up with the second.
            const bool any = (keys[static_cast<size_t>(p.Left)] | keys[static_cast<size_t>(p.Right)]) & kDown;
            if (static_cast<bool>(keys[static_cast<size_t>(p.Generic)] & kDown) != any) set(p.Generic);
            return;
        }
    }
    set(vk);
}

bool IsDown(const std::array<uint8_t, 256>& keys, int vk) {
    return keys[static_cast<size_t>(vk & 0xFF)] & kDown;
}

// Callers apply a button change before asking, so a button's down message carries its own flag and
// its up message does not.
WPARAM MouseKeyFlags(const std::array<uint8_t, 256>& keys) {
    WPARAM f = 0;
    if (IsDown(keys, VK_LBUTTON)) f |= MK_LBUTTON;
    if (IsDown(keys, VK_RBUTTON)) f |= MK_RBUTTON;
    if (IsDown(keys, VK_MBUTTON)) f |= MK_MBUTTON;
    if (IsDown(keys, VK_SHIFT)) f |= MK_SHIFT;
    if (IsDown(keys, VK_CONTROL)) f |= MK_CONTROL;
    return f;
}

int ButtonVk(win32::MouseButton b) {
    switch (b) {
    case win32::MouseButton::Left:
        return VK_LBUTTON;
    case win32::MouseButton::Right:
        return VK_RBUTTON;
    default:
        return VK_MBUTTON;
    }
}

// WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN: each button's up is +1 and double click +2.
UINT ButtonDownMessage(win32::MouseButton b) {
    switch (b) {
    case win32::MouseButton::Left:
        return WM_LBUTTONDOWN;
    case win32::MouseButton::Right:
        return WM_RBUTTONDOWN;
    default:
        return WM_MBUTTONDOWN;
    }
}

// Where a mouse event goes. A null Target means no window is there. Captured tells that the hit
// test was skipped and HTCLIENT put in its place.
struct Route {
    HWND Target = nullptr;
    LRESULT Hit = HTNOWHERE;
    bool Captured = false;
};

Route RouteMouse(POINT screen) {
    auto& s = S();
    // Capture wins wherever the pointer is, so a drag goes on outside the window; a captured
    // window that no longer exists is passed over.
    if (s.Capture && Find(s.Capture)) return {s.Capture, HTCLIENT, true};
    const HWND h = WindowFromPoint(screen);
    if (!h) return {};
    // Runs the window's own procedure with screen coordinates. Its answer decides between client
    // and non-client messages.
    return {h, SendMessage(h, WM_NCHITTEST, 0, MAKEPOINTLPARAM(screen.x, screen.y)), false};
}

void Activate(HWND top, WORD how) {
    auto& s = S();
    const HWND old = s.Active;
    if (old == top) return;
    // Set before either window is told, so a handler that asks for the active window sees the new
    // one, and activating the same window again from a handler returns at once.
    s.Active = top;
    if (old && Find(old)) CallProc(old, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(top));
    // Looked up afresh, because the handler of the window losing activation may have destroyed
    // this one.
    if (top && Find(top)) {
        if (Window* w = Find(top)) {
            // Activation brings a window to the top of the z-order.
            if (Window* d = Find(w->Parent)) {
                // The front of the list is the top of the z-order. Removing the handle first keeps
                // it from being listed twice.
                auto& list = d->Children;
                list.erase(std::remove(list.begin(), list.end(), top), list.end());
                list.insert(list.begin(), top);
            }
        }
        CallProc(top, WM_ACTIVATE, how, reinterpret_cast<LPARAM>(old));
    } else if (s.Focus) {
        // With no window active the focus is given up as well; a null handle activates nothing, so
        // this does not loop.
        SetFocus(nullptr);
    }
}

// The injection calls built on this throw for a handle that is no window, so a mistaken call stops
// there and does not act at some other point.
POINT ToScreen(HWND hwnd, int x, int y, const char* what) {
    POINT p{x, y};
    if (!ClientToScreen(hwnd, &p)) throw win32::Error(std::string(what) + ": not a window");
    return p;
}

void EnqueueInput(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT qsBit, bool setCursor = false,
                  LRESULT hit = HTCLIENT) {
    QueuedMessage m;
    m.Msg = MSG{hwnd, message, wParam, lParam, GetTickCount(), S().CursorPos};
    m.Kind = QueueKind::Input;
    m.QsBit = qsBit;
    // A copy taken now, so keys pressed while the message waits do not change what it reports.
    m.KeyState = S().AsyncKeys;
    m.SendsSetCursor = setCursor;
    m.HitTest = hit;
    Enqueue(std::move(m));
}

void MoveCursorTo(POINT p) {
    auto& s = S();
    // Stored before routing, because the hit test runs window code that may ask for the cursor
    // position.
    s.CursorPos = p;
    const Route r = RouteMouse(p);
    if (s.MouseOver != r.Target) {
        if (Window* old = Find(s.MouseOver); old && old->TrackLeave) {
            // Tracking is good for one leave only; the window has to call TrackMouseEvent again
            // for the next.
            old->TrackLeave = false;
            PostMessage(s.MouseOver, WM_MOUSELEAVE, 0, 0);
        }
        s.MouseOver = r.Target;
    }
    // Comes after the leave handling, so a window is also told when the pointer moves off to where
    // there is no window.
    if (!r.Target) return;
    const bool client = r.Captured || r.Hit == HTCLIENT;
    // Client messages carry button and modifier flags with client coordinates, non-client ones the
    // hit code with screen coordinates.
    WPARAM wParam = client ? MouseKeyFlags(s.AsyncKeys) : static_cast<WPARAM>(r.Hit);
    LPARAM lParam;
    if (client) {
        POINT c = p;
        ScreenToClient(r.Target, &c);
        lParam = MAKEPOINTLPARAM(c.x, c.y);
    } else {
        lParam = MAKEPOINTLPARAM(p.x, p.y);
    }
    const UINT message = client ? WM_MOUSEMOVE : WM_NCMOUSEMOVE;
    // Moves coalesce: a window that is slower than the mouse sees only the latest position.
    if (!s.Queue.empty()) {
        // Only the newest message may be overwritten. Looking further back would carry a move
        // across a click or key queued after it and change their order.
        QueuedMessage& last = s.Queue.back();
        if (last.Kind == QueueKind::Input && last.Msg.message == message && last.Msg.hwnd == r.Target) {
            last.Msg.wParam = wParam;
            last.Msg.lParam = lParam;
            last.Msg.time = GetTickCount();
            last.Msg.pt = p;
            last.KeyState = s.AsyncKeys;
            last.HitTest = r.Hit;
            return;
        }
    }
    // While the mouse is captured the message is marked as not sending WM_SETCURSOR, so the window
    // keeps the cursor it has.
    EnqueueInput(r.Target, message, wParam, lParam, QS_MOUSEMOVE, !r.Captured, r.Hit);
}

} // namespace

namespace win32::detail {

void KeyStateRead(const std::array<uint8_t, 256>& keys) {
    S().SyncKeys = keys;
}

} // namespace win32::detail

// ---- Focus and activation --------------------------------------------------------------------------------

HWND SetFocus(HWND hwnd) {
    auto& s = S();
    if (hwnd && !Find(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    HWND old = s.Focus;
    if (hwnd == old) return old;
    if (hwnd) {
        // A window can hold the focus only under the active root, so that root is activated first.
        // Its handlers may destroy hwnd or move the focus, hence the two checks and the fresh
        // reading of old below.
        const HWND root = GetAncestor(hwnd, GA_ROOT);
        if (root && root != s.Active) Activate(root, WA_ACTIVE);
        if (!Find(hwnd)) return nullptr;
        // The activation has already given hwnd the focus; going on would send WM_SETFOCUS twice.
        if (s.Focus == hwnd) return old;
        old = s.Focus;
    }
    if (old) {
        // Focus still names the old window during this call, so a handler that sets the focus
        // elsewhere is noticed just below and its choice stands.
        CallProc(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
        if (s.Focus != old) return old; // the old focus moved the focus itself
    }
    // The window may have been destroyed by the handler above; the focus is then null and
    // WM_SETFOCUS is not sent.
    s.Focus = hwnd && Find(hwnd) ? hwnd : nullptr;
    if (s.Focus) CallProc(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    return old;
}

HWND GetFocus() {
    return S().Focus;
}

HWND SetActiveWindow(HWND hwnd) {
    if (hwnd && !Find(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    const HWND old = S().Active;
    // A child handle activates its top-level ancestor, and null leaves no window active.
    Activate(hwnd ? GetAncestor(hwnd, GA_ROOT) : nullptr, WA_ACTIVE);
    return old;
}

HWND GetActiveWindow() {
    return S().Active;
}
BOOL SetForegroundWindow(HWND hwnd) {
    if (!Find(hwnd)) return FALSE;
    SetActiveWindow(hwnd);
    return TRUE;
}
HWND GetForegroundWindow() {
    return S().Active;
}

// ---- Capture ---------------------------------------------------------------------------------------------

HWND SetCapture(HWND hwnd) {
    auto& s = S();
    if (!Find(hwnd)) return nullptr;
    const HWND old = s.Capture;
    s.Capture = hwnd;
    // Sent after the change, so the handler sees the new owner in GetCapture. Capturing the same
    // window again sends nothing.
    if (old && old != hwnd) CallProc(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
    return old;
}

BOOL ReleaseCapture() {
    auto& s = S();
    const HWND old = s.Capture;
    // Cleared before the message goes out; a handler that calls ReleaseCapture again then finds
    // nothing to release and cannot recurse.
    s.Capture = nullptr;
    if (old) CallProc(old, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND GetCapture() {
    return S().Capture;
}

// ---- Keys ------------------------------------------------------------------------------------------------

SHORT GetKeyState(int vk) {
    const uint8_t k = S().SyncKeys[static_cast<size_t>(vk & 0xFF)];
    // Bit 0x8000 makes the SHORT negative, so a caller may test for < 0; the low bit is the
    // toggle.
    return static_cast<SHORT>(((k & kDown) ? 0x8000 : 0) | ((k & kToggled) ? 1 : 0));
}

SHORT GetAsyncKeyState(int vk) {
    const uint8_t k = S().AsyncKeys[static_cast<size_t>(vk & 0xFF)];
    return static_cast<SHORT>((k & kDown) ? 0x8000 : 0);
}

BOOL GetKeyboardState(BYTE* state256) {
    if (!state256) return FALSE;
    std::memcpy(state256, S().SyncKeys.data(), 256);
    return TRUE;
}

UINT MapVirtualKey(UINT code, UINT mapType) {
    if (mapType != MAPVK_VK_TO_CHAR) return 0;
    // Letter and digit key codes equal their upper-case ASCII codes and map to themselves. The
    // table below gives the unshifted character, so VK_OEM_PLUS is '=' and not '+'.
    if ((code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9')) return code;
    switch (code) {
    case VK_SPACE:
        return ' ';
    case VK_RETURN:
        return '\r';
    case VK_BACK:
        return 8;
    case VK_TAB:
        return '\t';
    case VK_ESCAPE:
        return 27;
    case VK_ADD:
        return '+';
    case VK_SUBTRACT:
        return '-';
    case VK_MULTIPLY:
        return '*';
    case VK_DIVIDE:
        return '/';
    case VK_DECIMAL:
        return '.';
    case VK_OEM_PLUS:
        return '=';
    case VK_OEM_MINUS:
        return '-';
    case VK_OEM_COMMA:
        return ',';
    case VK_OEM_PERIOD:
        return '.';
    default:
        return (code >= VK_NUMPAD0 && code <= VK_NUMPAD9) ? '0' + (code - VK_NUMPAD0) : 0;
    }
}

// ---- Cursor ----------------------------------------------------------------------------------------------

BOOL GetCursorPos(POINT* point) {
    if (!point) return FALSE;
    *point = S().CursorPos;
    return TRUE;
}

BOOL SetCursorPos(int x, int y) {
    RECT d;
    GetWindowRect(GetDesktopWindow(), &d);
    // The right and bottom edges are exclusive, so a desktop 800 wide allows x up to 799. The move
    // takes the same path as injected ones and queues a mouse message.
    MoveCursorTo({std::clamp(x, d.left, d.right - 1), std::clamp(y, d.top, d.bottom - 1)});
    return TRUE;
}

HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name) {
    if (!name) return nullptr;
    if (IS_INTRESOURCE(name)) {
        const auto id = reinterpret_cast<uintptr_t>(name);
        if (!instance) {
            const char* sys = SystemCursorName(id);
            return sys ? NamedCursor(sys) : nullptr;
        }
    }
    // A text name without an instance becomes a cursor of that name with no image.
    if (!instance) return NamedCursor(name);
    HRSRC res = FindResource(instance, name, RT_CURSOR);
    if (!res) return nullptr;
    CursorImage image;
    const auto* bytes = static_cast<const uint8_t*>(LockResource(LoadResource(instance, res)));
    // Parsed before a handle is made, so a bad resource leaves nothing in the table.
    if (!bytes || !ParseCursorResource(bytes, SizeofResource(instance, res), image)) return nullptr;
    // Resource id 5 becomes "resource #5" in the end; the prefix keeps resource cursors apart from
    // system ones of the same name.
    std::string key =
        IS_INTRESOURCE(name) ? "#" + std::to_string(reinterpret_cast<uintptr_t>(name)) : std::string(name);
    // Resource names match in any letter case, so they share one cursor.
    for (char& c : key)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    const HCURSOR cursor = NamedCursor("resource " + key);
    Cursors().Images[reinterpret_cast<uintptr_t>(cursor)] = std::move(image);
    return cursor;
}

HCURSOR CreateCursor(HINSTANCE, int xHotSpot, int yHotSpot, int width, int height, const void* andPlane,
                     const void* xorPlane) {
    if (width < 1 || width > 256 || height < 1 || height > 256 || !andPlane || !xorPlane) return nullptr;
    // The planes come without a length, so each must hold at least this many bytes: 128 for a 32
    // by 32 cursor.
    const size_t plane = MaskStride(width) * static_cast<size_t>(height);
    auto& t = Cursors();
    const uintptr_t h = (t.Next += 2);
    CursorImage& image = t.Images[h];
    // A hot spot outside the image is moved to the nearest edge, while ParseCursorResource refuses
    // one.
    image.HotX = std::clamp(xHotSpot, 0, width - 1);
    image.HotY = std::clamp(yHotSpot, 0, height - 1);
    image.Width = width;
    image.Height = height;
    image.And.assign(static_cast<const uint8_t*>(andPlane), static_cast<const uint8_t*>(andPlane) + plane);
    image.Xor.assign(static_cast<const uint8_t*>(xorPlane), static_cast<const uint8_t*>(xorPlane) + plane);
    t.Created.insert(h);
    return reinterpret_cast<HCURSOR>(h);
}

BOOL DestroyCursor(HCURSOR cursor) {
    auto& t = Cursors();
    const auto h = reinterpret_cast<uintptr_t>(cursor);
    // Created lists only handles from CreateCursor, so shared cursors are refused, and so is a
    // second call for the same handle.
    if (!t.Created.erase(h)) return FALSE;
    t.Images.erase(h);
    if (S().Cursor == cursor) S().Cursor = nullptr;
    return TRUE;
}

BOOL GetIconInfo(HICON icon, ICONINFO* info) {
    if (!info) return FALSE;
    auto& t = Cursors();
    const auto h = reinterpret_cast<uintptr_t>(icon);
    const CursorImage* image = nullptr;
    // A stored image comes first. Of the named cursors without one, the arrow alone has a built-in
    // picture, and the others make the call fail.
    if (auto it = t.Images.find(h); it != t.Images.end())
        image = &it->second;
    else if (auto n = t.Names.find(h); n != t.Names.end() && n->second == "IDC_ARROW")
        image = &ArrowImage();
    if (!image) return FALSE;
    std::vector<uint8_t> bits = image->And;
    bits.insert(bits.end(), image->Xor.begin(), image->Xor.end());
    info->fIcon = FALSE;
    info->xHotspot = static_cast<DWORD>(image->HotX);
    info->yHotspot = static_cast<DWORD>(image->HotY);
    // A monochrome cursor has one mask of double height, the AND plane above the XOR plane, which
    // is why the two were joined. The caller gets a new bitmap and has to delete it.
    info->hbmMask = CreateBitmap(image->Width, image->Height * 2, 1, 1, bits.data());
    info->hbmColor = nullptr;
    return info->hbmMask != nullptr;
}

HCURSOR SetCursor(HCURSOR cursor) {
    const HCURSOR old = S().Cursor;
    S().Cursor = cursor;
    return old;
}

HCURSOR GetCursor() {
    return S().Cursor;
}

int ShowCursor(BOOL show) {
    return show ? ++S().CursorShowCount : --S().CursorShowCount;
}

BOOL TrackMouseEvent(TRACKMOUSEEVENT* event) {
    if (!event) return FALSE;
    Window* w = Find(event->hwndTrack);
    if (!w) return FALSE;
    if (!(event->dwFlags & TME_LEAVE)) return TRUE;
    if (event->dwFlags & TME_CANCEL) {
        w->TrackLeave = false;
    } else if (S().MouseOver != event->hwndTrack) {
        // The pointer is already elsewhere, so no later move would report the leave; it is posted
        // now.
        PostMessage(event->hwndTrack, WM_MOUSELEAVE, 0, 0);
    } else {
        w->TrackLeave = true;
    }
    return TRUE;
}

UINT GetDoubleClickTime() {
    return S().DoubleClickTime;
}

BOOL SetDoubleClickTime(UINT ms) {
    // Zero restores the default of 500 ms.
    S().DoubleClickTime = ms ? ms : 500;
    return TRUE;
}

BOOL MessageBeep(UINT) {
    ++S().Beeps;
    return TRUE;
}

namespace win32 {

void MouseMoveScreen(int x, int y) {
    MoveCursorTo({x, y});
}

void MouseButtonScreen(MouseButton button, bool down, int x, int y) {
    auto& s = S();
    // A press at a new place is preceded by a move, as from a real mouse; at the same place no
    // move is queued.
    if (s.CursorPos.x != x || s.CursorPos.y != y) MoveCursorTo({x, y});
    const POINT p{x, y};
    // Done before routing, so the button's state is right even when no window is hit and nothing
    // is queued.
    ApplyKey(s.AsyncKeys, ButtonVk(button), down);
    const Route r = RouteMouse(p);
    if (!r.Target) return;
    const bool client = r.Captured || r.Hit == HTCLIENT;
    UINT message = ButtonDownMessage(button) + (down ? 0 : 1);
    if (down && !r.Captured) {
        const HWND top = GetAncestor(r.Target, GA_ROOT);
        if (top && top != s.Active) {
            // A press in an inactive window first asks whether to activate it. The two EAT answers
            // drop the press, though the button still counts as down.
            const LRESULT how = SendMessage(r.Target, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(top),
                                            MAKELPARAM(static_cast<WORD>(r.Hit), static_cast<WORD>(message)));
            if (how == MA_ACTIVATE || how == MA_ACTIVATEANDEAT) Activate(top, WA_CLICKACTIVE);
            if (how == MA_ACTIVATEANDEAT || how == MA_NOACTIVATEANDEAT) return;
            // Asking and activating both ran window code, which may have destroyed the target.
            if (!Find(r.Target)) return;
        }
    }
    if (down) {
        // Kept per button, so a left press followed by a right one is not a double click.
        ButtonClick& last = s.LastDown[static_cast<size_t>(button)];
        const int64_t now = NowMicroseconds();
        const Window* w = Find(r.Target);
        // Client double clicks need a class with CS_DBLCLKS, non-client ones do not. Without it a
        // second quick press stays a plain one.
        const bool wantsDouble = !client || (w && w->Class && (w->Class->Style & CS_DBLCLKS));
        // The system sizes are the full width and height of the area, so half of each is allowed
        // to either side of the first press.
        const bool near = std::abs(p.x - last.Screen.x) <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 &&
                          std::abs(p.y - last.Screen.y) <= GetSystemMetrics(SM_CYDOUBLECLK) / 2;
        if (wantsDouble && last.Hwnd == r.Target && last.TimeUs >= 0 &&
            now - last.TimeUs <= static_cast<int64_t>(s.DoubleClickTime) * 1000 && near) {
            message += 2;
            last = ButtonClick{}; // a third press starts over
        } else {
            last = ButtonClick{r.Target, now, p};
        }
    }
    WPARAM wParam;
    LPARAM lParam;
    if (client) {
        POINT c = p;
        ScreenToClient(r.Target, &c);
        wParam = MouseKeyFlags(s.AsyncKeys);
        lParam = MAKEPOINTLPARAM(c.x, c.y);
    } else {
        // Both message families are numbered in the same order, so the offset carries over:
        // WM_RBUTTONDOWN is 3 above WM_LBUTTONDOWN and becomes WM_NCRBUTTONDOWN, 3 above
        // WM_NCLBUTTONDOWN.
        message = message - WM_LBUTTONDOWN + WM_NCLBUTTONDOWN;
        wParam = static_cast<WPARAM>(r.Hit);
        lParam = MAKEPOINTLPARAM(p.x, p.y);
    }
    EnqueueInput(r.Target, message, wParam, lParam, QS_MOUSEBUTTON, !r.Captured, r.Hit);
}

void MouseMove(HWND hwnd, int x, int y) {
    const POINT p = ToScreen(hwnd, x, y, "MouseMove");
    MoveCursorTo(p);
}

void MouseDown(HWND hwnd, MouseButton button, int x, int y) {
    const POINT p = ToScreen(hwnd, x, y, "MouseDown");
    MouseButtonScreen(button, true, p.x, p.y);
}

void MouseUp(HWND hwnd, MouseButton button, int x, int y) {
    const POINT p = ToScreen(hwnd, x, y, "MouseUp");
    MouseButtonScreen(button, false, p.x, p.y);
}

void Click(HWND hwnd, MouseButton button, int x, int y) {
    MouseDown(hwnd, button, x, y);
    MouseUp(hwnd, button, x, y);
}

void DoubleClick(HWND hwnd, MouseButton button, int x, int y) {
    // Nothing here forces a double click: the second press becomes one in MouseButtonScreen if the
    // window and the timing allow it.
    Click(hwnd, button, x, y);
    Click(hwnd, button, x, y);
}

void MouseWheel(HWND hwnd, int delta, int x, int y) {
    const POINT p = ToScreen(hwnd, x, y, "MouseWheel");
    auto& s = S();
    if (s.CursorPos.x != p.x || s.CursorPos.y != p.y) MoveCursorTo(p);
    // The wheel goes to the focus, or else to the active window; hwnd serves only to place the
    // pointer.
    const HWND target = s.Focus ? s.Focus : s.Active;
    if (!target) return;
    // The delta travels as a signed 16-bit value in the high word: -120 is stored as 0xFF88.
    EnqueueInput(target, WM_MOUSEWHEEL,
                 MAKEWPARAM(static_cast<WORD>(MouseKeyFlags(s.AsyncKeys)),
                            static_cast<WORD>(static_cast<SHORT>(delta))),
                 MAKEPOINTLPARAM(p.x, p.y), QS_MOUSEBUTTON);
}

namespace {

void Key(int vk, bool down) {
    auto& s = S();
    // Read before ApplyKey changes it, for the previous-state bit below.
    const bool wasDown = IsDown(s.AsyncKeys, vk);
    ApplyKey(s.AsyncKeys, vk, down);
    const bool alt = IsDown(s.AsyncKeys, VK_MENU);
    const bool ctrl = IsDown(s.AsyncKeys, VK_CONTROL);
    HWND target = s.Focus;
    // Ctrl with Alt gives ordinary key messages. VK_MENU is tested by itself because alt is
    // already false when Alt is released.
    bool sys = (alt && !ctrl) || vk == VK_F10 || vk == VK_MENU;
    if (!target) {
        target = s.Active;
        // Without a focus the active window gets the key, and then as a system key.
        sys = true;
    }
    if (!target) return;
    LPARAM lParam = 1;
    if (alt) lParam |= 1 << 29;
    if (wasDown) lParam |= 1 << 30;
    // A release sets bits 30 and 31, the previous state and the transition; the repeat count in
    // the low word stays 1.
    if (!down) lParam |= static_cast<LPARAM>(3u) << 30;
    const UINT message = sys ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
    EnqueueInput(target, message, static_cast<WPARAM>(vk), lParam, QS_KEY);
}

struct Typed {
    int Vk;
    bool Shift;
};

Typed KeyForChar(char c) {
    if (c >= 'a' && c <= 'z') return {c - 'a' + 'A', false};
    if (c >= 'A' && c <= 'Z') return {c, true};
    if (c >= '0' && c <= '9') return {c, false};
    // The position in the string is the digit that types the character: '@' is at index 2, so it
    // is Shift and 2. The test of c below is needed because strchr also finds the terminating
    // zero.
    const char* shiftedDigits = ")!@#$%^&*(";
    if (const char* d = std::strchr(shiftedDigits, c); d && c)
        return {static_cast<int>('0' + (d - shiftedDigits)), true};
    struct Oem {
        int Vk;
        char Plain, Shifted;
    };
    static const Oem oem[] = {{VK_OEM_1, ';', ':'},     {VK_OEM_PLUS, '=', '+'},   {VK_OEM_COMMA, ',', '<'},
                              {VK_OEM_MINUS, '-', '_'}, {VK_OEM_PERIOD, '.', '>'}, {VK_OEM_2, '/', '?'},
                              {VK_OEM_3, '`', '~'},     {VK_OEM_4, '[', '{'},      {VK_OEM_5, '\\', '|'},
                              {VK_OEM_6, ']', '}'},     {VK_OEM_7, '\'', '"'}};
    for (const Oem& o : oem) {
        if (o.Plain == c) return {o.Vk, false};
        if (o.Shifted == c) return {o.Vk, true};
    }
    switch (c) {
    case ' ':
        return {VK_SPACE, false};
    case '\r':
    case '\n':
        return {VK_RETURN, false};
    case '\t':
        return {VK_TAB, false};
    case '\b':
        return {VK_BACK, false};
    case 27:
        return {VK_ESCAPE, false};
    default:
        // Going through unsigned char reports a byte such as 0xE9 as 233 and not as a negative
        // number.
        throw Error(std::string("TypeText: no key types the character code ") +
                    std::to_string(static_cast<int>(static_cast<unsigned char>(c))));
    }
}

} // namespace

void KeyDown(int vk) {
    Key(vk, true);
}
void KeyUp(int vk) {
    Key(vk, false);
}

void KeyPress(int vk) {
    KeyDown(vk);
    KeyUp(vk);
}

void TypeText(const std::string& ascii) {
    for (char c : ascii) {
        const Typed t = KeyForChar(c);
        // A Shift the caller already holds is neither pressed again nor let go. Otherwise 'A'
        // queues Shift down, A down, A up and Shift up, and 'a' just the middle two.
        const bool holdShift = t.Shift && !IsDown(S().AsyncKeys, VK_SHIFT);
        if (holdShift) KeyDown(VK_SHIFT);
        KeyPress(t.Vk);
        if (holdShift) KeyUp(VK_SHIFT);
    }
}

void TypeCodePageText(const std::string& bytes) {
    auto& s = S();
    const HWND target = s.Focus;
    if (!target) return;
    // An input method hands an ANSI window each double-byte character as two WM_CHARs, lead byte first.
    for (const char c : bytes) {
        QueuedMessage m;
        // The cast to uint8_t keeps bytes of 0x80 and above from being sign-extended. No key is
        // pressed for them, so the key state does not change.
        m.Msg = MSG{target, WM_CHAR,        static_cast<WPARAM>(static_cast<uint8_t>(c)),
                    1,      GetTickCount(), s.CursorPos};
        m.Kind = QueueKind::Input;
        m.QsBit = QS_KEY;
        m.KeyState = s.AsyncKeys;
        Enqueue(std::move(m));
    }
}

int MessageBeepCount() {
    return S().Beeps;
}

// Changes both states without queueing a message, as if the key had been held since before the
// test step.
void SetKeyState(int vk, bool down) {
    ApplyKey(S().AsyncKeys, vk, down);
    ApplyKey(S().SyncKeys, vk, down);
}

HCURSOR CurrentCursor() {
    return S().Cursor;
}

// Resource cursors read as "resource " and the upper-case name; cursors from CreateCursor and a
// null handle give an empty string.
std::string CursorName(HCURSOR cursor) {
    auto& t = Cursors();
    auto it = t.Names.find(reinterpret_cast<uintptr_t>(cursor));
    return it == t.Names.end() ? std::string() : it->second;
}

} // namespace win32
