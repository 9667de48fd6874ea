// The queue: sending, posting, reading with filters, paint and timer synthesis, translation of keys into
// characters, and the timers themselves.
#include "platform/win32/Message.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>

#include "platform/win32/Clock.h"
#include "platform/win32/Errors.h"
#include "platform/win32/Paint.h"
#include "platform/win32/System.h"
#include "platform/win32/WindowSystem.h"

using namespace win32::detail;

namespace {

// Runs one message queue over the shared state returned by S(). PeekMessage, GetMessage and
// WaitMessage read through Take, which falls back from stored messages to the quit flag, then to
// paints found by walking the window tree, then to due timers. DispatchMessage routes what was
// read to a timer procedure, scroll-bar tracking, SendPaint or the window procedure. Removing an
// input message also advances the synchronous key state, so TranslateMessage has to follow the
// read of its key-down before more input is read.
const HWND kThreadOnly = reinterpret_cast<HWND>(static_cast<intptr_t>(-1));

bool InRange(UINT id, UINT min, UINT max) {
    return (min == 0 && max == 0) || (id >= min && id <= max);
}

// A null filter accepts everything, so asking for messages without a window needs the separate
// value -1. A filter that names a window does not cover its children.
bool HwndMatches(HWND msgHwnd, HWND filter) {
    if (!filter) return true;
    if (filter == kThreadOnly) return msgHwnd == nullptr;
    return msgHwnd == filter;
}

// InternalPaint asks for a paint even when the update region is empty. The desktop is left out,
// although the search starts there.
bool NeedsPaint(const Window& w) {
    return !w.IsDesktop && (!w.Update.IsEmpty() || w.InternalPaint) && Visible(w);
}

// The first window that needs painting, parents before their children, top-level windows in z-order.
HWND FindPaint(HWND root, HWND filter) {
    Window* w = Find(root);
    if (!w) return nullptr;
    // A hidden window cuts off its whole subtree, so its children are not offered for painting
    // either. The desktop is exempt, or the walk could end at the root.
    if (!w->IsDesktop && !(w->Style & WS_VISIBLE)) return nullptr;
    if (NeedsPaint(*w) && HwndMatches(root, filter)) return root;
    for (HWND c : w->Children)
        if (HWND h = FindPaint(c, filter)) return h;
    return nullptr;
}

Timer* DueTimer(HWND filter) {
    const int64_t now = win32::NowMicroseconds();
    Timer* best = nullptr;
    for (Timer& t : S().Timers) {
        if (t.DueUs > now || !HwndMatches(t.Hwnd, filter)) continue;
        // The earliest due time wins, and on a tie the lower sequence number. Take gives a
        // delivered timer a fresh number, so timers that keep falling due together take turns.
        if (!best || t.DueUs < best->DueUs || (t.DueUs == best->DueUs && t.Seq < best->Seq)) best = &t;
    }
    return best;
}

// Called just for messages that are removed, so a peek that leaves the message in place does not
// change what GetMessageTime and GetMessagePos report.
void NoteRead(const MSG& m) {
    S().LastMessageTime = m.time;
    S().LastMessagePos = m.pt;
}

bool Take(MSG* out, HWND filter, UINT min, UINT max, bool remove) {
    auto& s = S();
    // A read clears the "new" bits even when its filter matches nothing.
    s.NewQueueBits = 0;
    for (auto it = s.Queue.begin(); it != s.Queue.end();) {
        // DropWindowFromSystem leaves queued messages alone; they are purged here when a scan
        // reaches them. Until then QueuedMessageCount still counts them.
        if (it->Msg.hwnd && !Find(it->Msg.hwnd)) { // its window is gone
            it = s.Queue.erase(it);
            continue;
        }
        if (HwndMatches(it->Msg.hwnd, filter) && InRange(it->Msg.message, min, max)) {
            *out = it->Msg;
            if (remove) {
                // Copied out because the erase below ends the life of the entry, and both values
                // are needed afterwards for WM_SETCURSOR.
                const bool setCursor = it->SendsSetCursor;
                const LRESULT hit = it->HitTest;
                // Key state moves on when input is read, not when it arrives. Peeking without
                // removal leaves it as it was.
                if (it->Kind == QueueKind::Input) KeyStateRead(it->KeyState);
                s.Queue.erase(it);
                NoteRead(*out);
                if (setCursor && Find(out->hwnd))
                    SendMessage(out->hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(out->hwnd),
                                MAKELPARAM(static_cast<WORD>(hit), static_cast<WORD>(out->message)));
            }
            return true;
        }
        ++it;
    }
    // Quit has its turn once no stored message matches the filter. A filter that names a window
    // does not see it, and a peek leaves the flag up.
    if (s.QuitPosted && (!filter || filter == kThreadOnly) && InRange(WM_QUIT, min, max)) {
        *out = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(s.QuitCode), 0, GetTickCount(), s.CursorPos};
        if (remove) {
            s.QuitPosted = false;
            NoteRead(*out);
        }
        return true;
    }
    if (InRange(WM_PAINT, min, max) && filter != kThreadOnly) {
        if (HWND h = FindPaint(s.Desktop, filter)) {
            *out = MSG{h, WM_PAINT, 0, 0, GetTickCount(), s.CursorPos};
            // Reading WM_PAINT does not empty the update region. Until the window is painted or
            // validated, the next read makes the same message again, so a loop must dispatch it.
            if (remove) NoteRead(*out);
            return true;
        }
    }
    if (InRange(WM_TIMER, min, max)) {
        if (Timer* t = DueTimer(filter)) {
            *out =
                MSG{t->Hwnd, WM_TIMER, t->Id, reinterpret_cast<LPARAM>(t->Proc), GetTickCount(), s.CursorPos};
            if (remove) {
                // The next due time counts from the read, not from the old due time: a 100 ms
                // timer read 350 ms late is due again 100 ms after that read.
                t->DueUs = win32::NowMicroseconds() + static_cast<int64_t>(t->Elapse) * 1000;
                t->Seq = s.NextTimerSeq++; // at equal due times, the timer scheduled first goes first
                NoteRead(*out);
            }
            return true;
        }
    }
    return false;
}

WCHAR ShiftedDigit(int vk) {
    // Key '7' gives index 7, which is '&'. The caller must have checked that vk lies in '0' to
    // '9', as nothing is checked here.
    return static_cast<WCHAR>(")!@#$%^&*("[vk - '0']);
}

// The character a key makes on a US layout with the given key state, or 0.
WCHAR CharOfKey(int vk, const std::array<uint8_t, 256>& keys) {
    // Bit 0x80 means the key is down and bit 0x01 is the toggle, so Caps Lock counts while it is
    // on, not while it is pressed.
    const bool shift = keys[VK_SHIFT] & 0x80;
    const bool ctrl = keys[VK_CONTROL] & 0x80;
    const bool caps = keys[VK_CAPITAL] & 0x01;
    if (vk >= 'A' && vk <= 'Z') {
        // Gives the control codes 1 to 26 whatever Shift and Caps Lock say: 'C' makes 3.
        if (ctrl) return static_cast<WCHAR>(vk - 'A' + 1);
        // Shift and Caps Lock cancel each other, so a capital needs exactly one of them.
        return static_cast<WCHAR>((shift != caps) ? vk : vk - 'A' + 'a');
    }
    // Besides letters, these three keys alone make a character with Ctrl down; Ctrl+7 gives 0, and
    // TranslateMessage then queues nothing.
    if (ctrl) {
        if (vk == VK_RETURN) return L'\n';
        if (vk == VK_BACK) return 0x7F;
        if (vk == VK_ESCAPE) return 0x1B;
        return 0;
    }
    if (vk >= '0' && vk <= '9') return shift ? ShiftedDigit(vk) : static_cast<WCHAR>(vk);
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return static_cast<WCHAR>('0' + vk - VK_NUMPAD0);
    struct Oem {
        int Vk;
        char Plain, Shifted;
    };
    static const Oem oem[] = {{VK_OEM_1, ';', ':'},     {VK_OEM_PLUS, '=', '+'},   {VK_OEM_COMMA, ',', '<'},
                              {VK_OEM_MINUS, '-', '_'}, {VK_OEM_PERIOD, '.', '>'}, {VK_OEM_2, '/', '?'},
                              {VK_OEM_3, '`', '~'},     {VK_OEM_4, '[', '{'},      {VK_OEM_5, '\\', '|'},
                              {VK_OEM_6, ']', '}'},     {VK_OEM_7, '\'', '"'}};
    for (const Oem& o : oem)
        if (o.Vk == vk) return static_cast<WCHAR>(shift ? o.Shifted : o.Plain);
    switch (vk) {
    case VK_SPACE:
        return L' ';
    case VK_RETURN:
        return L'\r';
    case VK_BACK:
        return 0x08;
    case VK_TAB:
        return L'\t';
    case VK_ESCAPE:
        return 0x1B;
    case VK_MULTIPLY:
        return L'*';
    case VK_ADD:
        return L'+';
    case VK_SUBTRACT:
        return L'-';
    case VK_DECIMAL:
        return L'.';
    case VK_DIVIDE:
        return L'/';
    default:
        return 0;
    }
}

} // namespace

namespace win32::detail {

void Enqueue(QueuedMessage m) {
    auto& s = S();
    s.NewQueueBits |= m.QsBit;
    s.Queue.push_back(std::move(m));
}

DWORD MessageTimeNow() {
    return GetTickCount();
}

// The earliest due time in microseconds, or -1 when no timer is set. For an overdue timer the
// result lies in the past.
int64_t NextTimerDue() {
    int64_t due = -1;
    for (const Timer& t : S().Timers)
        if (due < 0 || t.DueUs < due) due = t.DueUs;
    return due;
}

// Clears the window's timers and the handles to it in the focus, capture and mouse state, so that
// none of them outlives the window.
void DropWindowFromSystem(HWND hwnd) {
    auto& s = S();
    auto& timers = s.Timers;
    timers.erase(std::remove_if(timers.begin(), timers.end(), [&](const Timer& t) { return t.Hwnd == hwnd; }),
                 timers.end());
    if (s.Focus == hwnd) s.Focus = nullptr;
    if (s.Active == hwnd) s.Active = nullptr;
    if (s.Capture == hwnd) s.Capture = nullptr;
    if (s.MouseOver == hwnd) s.MouseOver = nullptr;
    for (ButtonClick& b : s.LastDown)
        if (b.Hwnd == hwnd) b = ButtonClick{};
}

// PaintHandled is lowered before the procedure runs. If it is still down afterwards the whole
// window is validated, since Take would otherwise make WM_PAINT for it again and again. The window
// is looked up anew after each call that can run a window procedure, because it may be destroyed
// there and w would then dangle.
void SendPaint(HWND hwnd) {
    Window* w = Find(hwnd);
    if (!w) return;
    w->PaintHandled = false;
    // The frame's own parts first, as a window system paints the non-client area before the client.
    PaintScrollBars(hwnd);
    if (!Find(hwnd)) return;
    CallProc(hwnd, WM_PAINT, 0, 0);
    if (Window* after = Find(hwnd); after && !after->PaintHandled) ValidateRect(hwnd, nullptr);
}

} // namespace win32::detail

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!Find(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return CallProc(hwnd, msg, wParam, lParam);
}

BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (hwnd && !Find(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    QueuedMessage m;
    m.Msg = MSG{hwnd, msg, wParam, lParam, GetTickCount(), S().CursorPos};
    Enqueue(std::move(m));
    return TRUE;
}

BOOL PostThreadMessage(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (threadId != GetCurrentThreadId()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return PostMessage(nullptr, msg, wParam, lParam);
}

BOOL PeekMessage(MSG* msg, HWND hwnd, UINT msgFilterMin, UINT msgFilterMax, UINT removeFlags) {
    if (!msg) return FALSE;
    return Take(msg, hwnd, msgFilterMin, msgFilterMax, (removeFlags & PM_REMOVE) != 0) ? TRUE : FALSE;
}

BOOL GetMessage(MSG* msg, HWND hwnd, UINT msgFilterMin, UINT msgFilterMax) {
    if (!msg) return FALSE;
    // After a successful wait the queue is read again, because what arrived may not match the
    // filter; if not, the wait goes on.
    while (!Take(msg, hwnd, msgFilterMin, msgFilterMax, true))
        if (!WaitForWork())
            throw win32::WatchdogError("GetMessage would wait forever: no message is queued, no window needs "
                                       "painting and no timer runs");
    return msg->message == WM_QUIT ? FALSE : TRUE;
}

BOOL WaitMessage() {
    MSG m;
    // Looks without removing, so the message stays for the next read. The look still goes through
    // Take and so clears the "new" bits.
    while (!Take(&m, nullptr, 0, 0, false))
        if (!WaitForWork()) return FALSE;
    return TRUE;
}

LRESULT DispatchMessage(const MSG* msg) {
    if (!msg) return 0;
    if (msg->message == WM_TIMER && msg->lParam) {
        const auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
        const auto& timers = S().Timers;
        // The timer may have been killed, or set again with another procedure, between the read
        // and the dispatch. Requiring window, id and procedure to match keeps the pointer in an
        // outdated message from being called.
        const bool alive = std::any_of(timers.begin(), timers.end(), [&](const Timer& t) {
            return t.Hwnd == msg->hwnd && t.Id == msg->wParam && t.Proc == proc;
        });
        if (alive) proc(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
        return 0;
    }
    if (!msg->hwnd) return 0;
    // A message taken by scroll-bar tracking does not reach the window procedure.
    if (RouteToScrollTrack(*msg)) return 0;
    if (msg->message == WM_PAINT) {
        SendPaint(msg->hwnd);
        return 0;
    }
    return SendMessage(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

BOOL TranslateMessage(const MSG* msg) {
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
    const WCHAR ch = CharOfKey(static_cast<int>(msg->wParam), S().SyncKeys);
    if (!ch) return FALSE;
    QueuedMessage m;
    m.Msg = MSG{msg->hwnd,
                msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR,
                static_cast<WPARAM>(ch),
                msg->lParam,
                msg->time,
                msg->pt};
    m.Kind = QueueKind::Input;
    m.QsBit = QS_KEY;
    m.KeyState = S().SyncKeys;
    auto& s = S();
    s.NewQueueBits |= QS_KEY;
    // The character goes ahead of input already waiting, so it is read before the key-up of its
    // own key. That is why this bypasses Enqueue, which adds at the tail, and sets the QS_KEY bit
    // by hand.
    s.Queue.push_front(std::move(m));
    return TRUE;
}

void PostQuitMessage(int exitCode) {
    // Raises a flag instead of queueing a message. A second call before the flag is read just
    // replaces the exit code.
    S().QuitPosted = true;
    S().QuitCode = exitCode;
}

LONG GetMessageTime() {
    return static_cast<LONG>(S().LastMessageTime);
}

DWORD GetMessagePos() {
    const POINT p = S().LastMessagePos;
    // Each coordinate is cut to 16 bits with its sign kept: an x of -5 becomes 0xFFFB in the low
    // word, so readers must sign-extend it.
    return MAKELONG(static_cast<WORD>(static_cast<SHORT>(p.x)), static_cast<WORD>(static_cast<SHORT>(p.y)));
}

DWORD GetQueueStatus(UINT flags) {
    auto& s = S();
    UINT now = 0;
    for (const QueuedMessage& m : s.Queue)
        now |= m.QsBit;
    if (s.QuitPosted) now |= QS_POSTMESSAGE;
    if (FindPaint(s.Desktop, nullptr)) now |= QS_PAINT;
    if (DueTimer(nullptr)) now |= QS_TIMER;
    // Only the kinds asked for are cleared, so a kind left out of flags is still reported as new
    // by a later call.
    const UINT fresh = s.NewQueueBits & flags;
    s.NewQueueBits &= ~flags;
    return ((now & flags) << 16) | fresh;
}

BOOL InSendMessage() {
    return FALSE;
}

UINT RegisterWindowMessage(LPCSTR name) {
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    auto& map = S().RegisteredMessages;
    const std::string key = UpperAscii(name);
    auto it = map.find(key);
    if (it != map.end()) return it->second;
    // The id follows from the number of names stored: the first gets 0xC000, the third 0xC002.
    // After 0x4000 names the range up to 0xFFFF is full, and a new name gets 0 and is not stored.
    const UINT id = 0xC000 + static_cast<UINT>(map.size());
    if (id > 0xFFFF) return 0;
    map[key] = id;
    return id;
}

DWORD GetCurrentThreadId() {
    return static_cast<DWORD>(syscall(SYS_gettid));
}

DWORD GetCurrentProcessId() {
    return static_cast<DWORD>(getpid());
}

DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId) {
    if (!Find(hwnd)) return 0;
    if (processId) *processId = GetCurrentProcessId();
    return GetCurrentThreadId();
}

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc) {
    if (hwnd && !Find(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    elapse = std::clamp(elapse, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
    auto& s = S();
    const int64_t due = win32::NowMicroseconds() + static_cast<int64_t>(elapse) * 1000;
    if (!hwnd) {
        auto existing = std::find_if(s.Timers.begin(), s.Timers.end(),
                                     [&](const Timer& t) { return !t.Hwnd && id && t.Id == id; });
        // Without a window, the id passed in counts only if it names a running timer of this kind.
        // Otherwise a free one is picked, and the caller needs the returned value to kill the
        // timer.
        if (existing == s.Timers.end()) {
            do
                id = s.NextThreadTimerId++;
            while (std::any_of(s.Timers.begin(), s.Timers.end(),
                               [&](const Timer& t) { return !t.Hwnd && t.Id == id; }));
        }
    }
    for (Timer& t : s.Timers)
        if (t.Hwnd == hwnd && t.Id == id) {
            t.Elapse = elapse;
            t.Proc = proc;
            t.DueUs = due;
            t.Seq = s.NextTimerSeq++;
            // Zero would read as failure, so a window timer with id 0 answers 1. It is still
            // stored, delivered and killed under id 0.
            return hwnd ? (id ? id : 1) : id;
        }
    s.Timers.push_back(Timer{hwnd, id, elapse, proc, due, s.NextTimerSeq++});
    return hwnd ? (id ? id : 1) : id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
    auto& timers = S().Timers;
    auto it = std::find_if(timers.begin(), timers.end(),
                           [&](const Timer& t) { return t.Hwnd == hwnd && t.Id == id; });
    if (it == timers.end()) return FALSE;
    timers.erase(it);
    return TRUE;
}

namespace win32 {

bool ProcessMessages() {
    MSG msg;
    // Messages posted by the handlers during the loop are handled as well, so a handler that keeps
    // posting keeps this call running.
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            return false;
        }
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return true;
}

size_t QueuedMessageCount() {
    return S().Queue.size();
}

} // namespace win32
