// The state of the window system shared by its parts: the window and class tables, the queue, timers,
// clock and input state. Internal to platform/win32; the public headers are the interface.
#pragma once

#include <array>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/win32/Input.h"
#include "platform/win32/Message.h"
#include "platform/win32/Picture.h"
#include "platform/win32/Region.h"
#include "platform/win32/Window.h"

namespace win32::detail {

struct WindowClass {
    ATOM Atom = 0;
    std::string Name;
    UINT Style = 0;
    WNDPROC Proc;
    int ClsExtra = 0;
    int WndExtra = 0;
    HINSTANCE Instance = nullptr;
    HICON Icon = nullptr;
    HICON IconSm = nullptr;
    HCURSOR Cursor = nullptr;
    HBRUSH Background = nullptr;
    std::string MenuName;
    int WindowCount = 0;
};

// The state of one of a window's own scroll bars.
struct ScrollBarState {
    int Min = 0;
    int Max = 100;
    UINT Page = 0;
    int Pos = 0;
    int TrackPos = 0;
    bool Tracking = false; // the thumb is being dragged: TrackPos follows the mouse
};

struct Window {
    HWND Handle = nullptr;
    std::shared_ptr<WindowClass> Class;
    WNDPROC Proc;
    DWORD Style = 0;
    DWORD ExStyle = 0;
    HWND Parent = nullptr; // the desktop for top-level windows
    HWND Owner = nullptr;
    std::vector<HWND> Children; // z-order, topmost first
    RECT Rect;                  // in the parent's client coordinates (screen for top-level windows)
    RECT Client;                // client area relative to the window's top-left corner
    RECT RestoreRect;           // where a minimised or maximised window returns to
    std::string Text;
    LONG_PTR Id = 0;
    LONG_PTR UserData = 0;
    HINSTANCE Instance = nullptr;
    HMENU Menu = nullptr;
    std::vector<uint8_t> Extra;
    std::map<std::string, HANDLE> Props;

    Region Update; // client coordinates
    bool ErasePending = false;
    bool InternalPaint = false;
    bool Painting = false;
    bool PaintHandled = false; // BeginPaint or ValidateRect ran since WM_PAINT was sent
    Region PaintRegion;        // what BeginPaint handed out
    bool TrackLeave = false;
    bool Destroying = false;
    bool IsDesktop = false;
    // The pixels of a top-level window, the size of its window rectangle; empty for child windows, which
    // draw into their part of their top-level window's surface.
    Picture Surface;
    int PixelFormat = 0; // OpenGL pixel format, 0 until one is set
    ScrollBarState HScroll;
    ScrollBarState VScroll;

    bool IsChild() const { return (Style & WS_CHILD) != 0; }
};

enum class QueueKind { Posted, Input };

struct QueuedMessage {
    MSG Msg;
    QueueKind Kind = QueueKind::Posted;
    UINT QsBit = QS_POSTMESSAGE;
    std::array<uint8_t, 256> KeyState{}; // input messages: the key state after this event
    bool SendsSetCursor = false;         // mouse messages outside capture ask for the cursor when read
    LRESULT HitTest = 0;
};

struct Timer {
    HWND Hwnd = nullptr;
    UINT_PTR Id = 0;
    UINT Elapse = 0;
    TIMERPROC Proc = nullptr;
    int64_t DueUs = 0;
    uint64_t Seq = 0;
};

struct ButtonClick {
    HWND Hwnd = nullptr;
    int64_t TimeUs = -1;
    POINT Screen;
};

// A press on a window's scroll bar that is still held: which part was pressed and how the thumb was taken.
struct ScrollTrack {
    HWND Hwnd = nullptr;
    bool Vertical = true;
    int Part = 0;       // what was pressed (the parts are private to the scroll bar code)
    int ThumbGrab = 0;  // thumb drags: the mouse's offset from the thumb's start along the bar
    POINT Mouse;        // last mouse position, window coordinates
    UINT_PTR Timer = 0; // the repeat timer
};

struct State {
    std::map<uintptr_t, std::shared_ptr<Window>> Windows;
    std::map<std::string, std::shared_ptr<WindowClass>> Classes; // key: upper-cased name
    ATOM NextAtom = 0xC000;
    HWND Desktop = nullptr;

    std::deque<QueuedMessage> Queue;
    bool QuitPosted = false;
    int QuitCode = 0;
    DWORD LastMessageTime = 0;
    POINT LastMessagePos;
    UINT NewQueueBits = 0;
    int SendDepth = 0;
    std::map<std::string, UINT> RegisteredMessages;

    std::vector<Timer> Timers;
    uint64_t NextTimerSeq = 1;
    UINT_PTR NextThreadTimerId = 1;

    HWND Focus = nullptr;
    HWND Active = nullptr;
    HWND Capture = nullptr;
    std::array<uint8_t, 256> SyncKeys{};  // as of the last input message read
    std::array<uint8_t, 256> AsyncKeys{}; // now
    POINT CursorPos{640, 512};
    HCURSOR Cursor = nullptr;
    int CursorShowCount = 0;
    HWND MouseOver = nullptr;
    std::array<ButtonClick, 3> LastDown{};
    UINT DoubleClickTime = 500;
    int Beeps = 0;

    ScrollTrack Track;

    // Global memory blocks and the clipboard: format -> block handle the clipboard owns.
    std::map<uintptr_t, std::vector<uint8_t>> GlobalBlocks;
    uintptr_t NextGlobal = 0x20000;
    HWND ClipboardOpenBy = nullptr;
    bool ClipboardOpen = false;
    std::map<UINT, HANDLE> Clipboard;

    // Whether the OpenGL layer offers a stereo pixel format (tests say so; Mesa offscreen has none).
    bool StereoAvailable = false;
};

State& S();

// The window record of a handle; null for null, stale or unknown handles.
Window* Find(HWND hwnd);
std::shared_ptr<Window> Hold(HWND hwnd);
std::string UpperAscii(const std::string& s);

// Screen position of a window's client-area origin.
POINT ClientOrigin(const Window& w);
RECT ClientRectOf(const Window& w);
bool Visible(const Window& w);

// Calls a window's procedure, keeping the window record alive for the call.
LRESULT CallProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Queue helpers for the input part.
void Enqueue(QueuedMessage m);
DWORD MessageTimeNow();
void DropWindowFromSystem(HWND hwnd); // timers, focus, capture, activation
void ResetTable();
void SetDesktop(int width, int height);
void ResetClock();
void ResetResponder();
void ResetSystemServices();
void ResetPrinters();
void ResetComClasses();
// The key state of an input message that was read from the queue.
void KeyStateRead(const std::array<uint8_t, 256>& keys);

// ---- Window surfaces ------------------------------------------------------------------------------------
// Gives a top-level window a surface the size of its window rectangle (what overlaps is kept, new area takes
// the class background) and takes it from a window that has become a child. Called wherever a window's
// rectangle or parent changes; SurfaceOf calls it too, so a caller never sees a stale size.
void SyncSurface(Window& w);
// The top-level surface that hwnd draws into and where hwnd's window rectangle's top-left corner lies in it;
// nullptr for the desktop or an invalid handle.
Picture* SurfaceOf(HWND hwnd, POINT& originInSurface);
// hwnd's window rectangle in surface coordinates, clipped by its ancestors' client areas and the surface
// (empty for the desktop or an invalid handle).
RECT VisibleRectInSurface(HWND hwnd);
// The colour a surface takes where nothing was drawn yet: the class background brush, else white.
uint32_t SurfaceBackground(const Window& w);
// The colour of a solid brush (or a system colour index + 1); false for anything else.
bool SolidBrushColour(HBRUSH brush, COLORREF& colour);

// Called when a window's client area changed size, before it hears of it, so that the GL framebuffers
// rendering into it can follow.
void ClientSizeChanged(HWND hwnd);

// Painting seam: the device context for BeginPaint and the background erase of DefWindowProc.
HDC OpenPaintDC(HWND hwnd);
void ClosePaintDC(HWND hwnd, HDC dc);
BOOL EraseBackground(HWND hwnd, HDC dc);

} // namespace win32::detail

namespace win32::detail {
// Draws the window's visible scroll bars into its non-client strip.
void PaintScrollBars(HWND hwnd);
// A press on a bar (screen point) starts following the mouse until the button is released.
void StartScrollTrack(HWND hwnd, bool vertical, POINT screen);
// A mouse message read from the queue while a scroll bar press is held goes to the bar; true when it did.
bool RouteToScrollTrack(const MSG& msg);
// Earliest due time of any timer in microseconds, or -1 when no timer runs.
int64_t NextTimerDue();
// Sends WM_PAINT to a window; if the procedure neither began painting nor validated, what it left is
// validated so that an indifferent procedure cannot make the queue paint it forever.
void SendPaint(HWND hwnd);
// Blocks (real clock) or moves time (virtual clock) until a timer is due. False when nothing could ever
// arrive.
bool WaitForWork();
} // namespace win32::detail
