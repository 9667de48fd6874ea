// The standard controls. Each window of these classes has a state object, made at WM_NCCREATE and dropped
// at WM_NCDESTROY; the class procedure hands every message to it.
#include "platform/win32/Controls.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/win32/Gdi.h"
#include "platform/win32/Input.h"
#include "platform/win32/Paint.h"
#include "platform/win32/ScrollBar.h"
#include "platform/win32/System.h"
#include "platform/win32/Text.h"
#include "platform/win32/WinRect.h"
#include "platform/win32/Window.h"
#include "platform/win32/WindowSystem.h"

namespace win32 {

namespace {

// ---- Shared pieces ---------------------------------------------------------------------------------------

struct Control {
    // Set by ControlProc before the object sees its first message, so methods may use it without a
    // check.
    HWND Hwnd = nullptr;
    // Borrowed from whoever sent WM_SETFONT: nothing here deletes it, so the sender must keep it
    // alive while the control uses it. Null means the default GUI font, which FontOrDefault
    // supplies.
    HFONT Font = nullptr;
    bool Focused = false;
    // Where notifications go instead of the parent (the drop-down list of a combo box tells the box).
    HWND NotifyTo = nullptr;
    // Virtual because the map holds controls by their base type; derived members such as item
    // vectors are released through it.
    virtual ~Control() = default;
    // Every message but painting, erasing and the font; focus changes come after Focused is set.
    virtual LRESULT Proc(UINT msg, WPARAM wParam, LPARAM lParam) = 0;
    // The whole control, background included (the background is never erased apart).
    virtual void Paint() = 0;

    // Read from the window each time rather than cached, so a change made with SetWindowLong, as
    // BM_SETSTYLE and EM_SETREADONLY do, takes effect at the next test.
    DWORD Style() const { return static_cast<DWORD>(GetWindowLong(Hwnd, GWL_STYLE)); }
    int Id() const { return GetDlgCtrlID(Hwnd); }
    // Receives the WM_COMMAND, WM_NOTIFY, scroll and colour messages. NotifyTo wins over the
    // window's real parent when it is set.
    HWND Parent() const { return NotifyTo ? NotifyTo : GetParent(Hwnd); }
    // The global DefWindowProc is named with :: to pass the message on to the system's handling
    // for this window, past the control's own Proc.
    LRESULT Default(UINT msg, WPARAM wParam, LPARAM lParam) {
        return ::DefWindowProc(Hwnd, msg, wParam, lParam);
    }
    // Sends the control's id in the low word, the code in the high word and its handle as lParam.
    // The parent runs its handler before this returns and may change or destroy the control, so
    // callers bring their own state up to date first.
    void Command(WORD code) const {
        SendMessage(Parent(), WM_COMMAND, MAKEWPARAM(static_cast<WORD>(Id()), code),
                    reinterpret_cast<LPARAM>(Hwnd));
    }
    // The header lives on this stack frame, which is enough because SendMessage waits for the
    // handler. The parent's answer is returned, as some notifications let it refuse:
    // TCN_SELCHANGING does.
    LRESULT Notify(UINT code) const {
        NMHDR header;
        header.hwndFrom = Hwnd;
        header.idFrom = static_cast<UINT_PTR>(Id());
        header.code = code;
        return SendMessage(Parent(), WM_NOTIFY, static_cast<WPARAM>(Id()), reinterpret_cast<LPARAM>(&header));
    }
    // The parent's brush for this control (it may also set the DC's colours), else the system colour's.
    HBRUSH Brush(UINT ctlColorMsg, HDC dc, int defaultColour) const {
        // The default colours go in before the parent is asked, so that whatever it sets on the DC
        // while handling the message stands. Doing this afterwards would wipe out its choice.
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(dc, GetSysColor(defaultColour));
        auto brush = reinterpret_cast<HBRUSH>(
            SendMessage(Parent(), ctlColorMsg, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(Hwnd)));
        // A null answer means the parent has no wish of its own. The caller gets a brush to fill
        // with either way and must not delete it, as it belongs to the parent or the system.
        return brush ? brush : GetSysColorBrush(defaultColour);
    }
    HGDIOBJ FontOrDefault() const {
        return Font ? static_cast<HGDIOBJ>(Font) : GetStockObject(DEFAULT_GUI_FONT);
    }
    RECT ClientRect() const {
        RECT r;
        GetClientRect(Hwnd, &r);
        return r;
    }
    // The height of a line of the control's font.
    int LineHeight() const {
        // Measures on a DC of its own, so it can be called outside painting. The old font goes
        // back before the DC is released, since a DC should not be given back with a borrowed font
        // selected.
        HDC dc = GetDC(Hwnd);
        HGDIOBJ old = SelectObject(dc, FontOrDefault());
        TEXTMETRICA tm;
        GetTextMetrics(dc, &tm);
        SelectObject(dc, old);
        ReleaseDC(Hwnd, dc);
        // At least 1, because list boxes divide by the row height that comes from this.
        return std::max<int>(1, tm.tmHeight);
    }
    // Only marks the window as needing paint; the drawing follows in a later WM_PAINT, so several
    // changes in a row cost one repaint.
    void Redraw() const { InvalidateRect(Hwnd, nullptr, TRUE); }
};

// BeginPaint with the control's font selected, undone when it goes.
struct ControlPaint {
    explicit ControlPaint(const Control& c) : Hwnd(c.Hwnd) {
        // BeginPaint also validates the update region. A WM_PAINT handled without it would be sent
        // again and again.
        Dc = BeginPaint(Hwnd, &Ps);
        OldFont = SelectObject(Dc, c.FontOrDefault());
        SetBkMode(Dc, TRANSPARENT);
    }
    ~ControlPaint() {
        // Runs on each way out of a Paint method, early returns included. The font is put back
        // before EndPaint, after which the DC may no longer be used.
        SelectObject(Dc, OldFont);
        EndPaint(Hwnd, &Ps);
    }
    // Not copyable: a copy would call EndPaint a second time for the same paint.
    ControlPaint(const ControlPaint&) = delete;
    ControlPaint& operator=(const ControlPaint&) = delete;
    HWND Hwnd;
    PAINTSTRUCT Ps;
    HDC Dc;
    HGDIOBJ OldFont;
};

// Takes the rectangle by value, so the caller's stays as it was even if DrawText adjusts its own.
// DT_NOPREFIX makes an ampersand print as itself instead of underlining the next letter.
void DrawTextIn(HDC dc, const std::string& text, RECT r, UINT format) {
    DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &r, format | DT_NOPREFIX);
}

int TextWidth(HDC dc, const std::string& text) {
    SIZE size{};
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
    return size.cx;
}

// One map for all control classes, keyed by window. It is a function-local static, so it exists by
// the first use whatever the order of start-up.
std::map<HWND, std::shared_ptr<Control>>& Controls() {
    static std::map<HWND, std::shared_ptr<Control>> map;
    return map;
}

// One instance per class, differing just in the type it makes at WM_NCCREATE. It handles the font,
// erasing, painting and the focus flag itself and leaves the rest to the object's Proc.
template <class T> LRESULT ControlProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto& map = Controls();
    if (msg == WM_NCCREATE) {
        // The object goes into the map before WM_NCCREATE is passed on, so that this message and
        // those that follow during creation already reach it. Its Proc hands WM_NCCREATE to
        // DefWindowProc, whose answer lets creation go ahead.
        auto c = std::make_shared<T>();
        c->Hwnd = hwnd;
        map[hwnd] = c;
    }
    auto it = map.find(hwnd);
    // Some messages, such as WM_GETMINMAXINFO, can arrive before WM_NCCREATE, when there is no
    // state object yet.
    if (it == map.end()) return ::DefWindowProc(hwnd, msg, wParam, lParam);
    // Held for the call: a notification may make the parent destroy this control.
    std::shared_ptr<Control> c = it->second;
    LRESULT result = 0;
    if (msg == WM_SETFONT) {
        // Font is stored before Proc is told, so a control can drop what it measured with the old
        // font; ListBox resets its row height this way. The low word of lParam asks for a redraw.
        c->Font = reinterpret_cast<HFONT>(wParam);
        if (LOWORD(static_cast<uintptr_t>(lParam))) c->Redraw();
        result = c->Proc(msg, wParam, lParam);
    } else if (msg == WM_GETFONT) {
        // Null when no font was set, even though the control then draws with the default GUI font.
        result = reinterpret_cast<LRESULT>(c->Font);
    } else if (msg == WM_ERASEBKGND) {
        // Claims that the background is erased, because Paint fills it. Letting the system erase
        // first would make the control flicker.
        result = 1;
    } else if (msg == WM_PAINT) {
        c->Paint();
    } else if (msg == WM_SETFOCUS || msg == WM_KILLFOCUS) {
        // Set before Proc runs, so that a parent told of the focus change which asks for the
        // state, for instance with BM_GETSTATE, sees the new one.
        c->Focused = msg == WM_SETFOCUS;
        c->Redraw();
        result = c->Proc(msg, wParam, lParam);
    } else {
        result = c->Proc(msg, wParam, lParam);
    }
    // Last, so that Proc still handles WM_NCDESTROY with its state in place. Erasing goes by key
    // and not through `it`, as nested messages may have changed the map meanwhile; the object
    // itself lives until `c` goes out of scope.
    if (msg == WM_NCDESTROY) map.erase(hwnd);
    return result;
}

bool ShiftDown() {
    // The high bit of the key state means the key is down; the low bit is the toggle state and is
    // masked off.
    return (GetKeyState(VK_SHIFT) & 0x8000) != 0;
}

// Folds only A to Z and leaves other bytes alone, so the result does not depend on the locale. The
// unsigned parameter keeps bytes above 127 from turning negative.
int LowerAscii(unsigned char c) {
    return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c;
}

// Returns a negative number, zero or a positive one, like strcmp. The first differing letter
// decides: "Apple" against "apricot" gives 'p' - 'r' = -2. If one text is the start of the other,
// the shorter comes first.
int CompareNoCase(const std::string& a, const std::string& b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const int d =
            LowerAscii(static_cast<unsigned char>(a[i])) - LowerAscii(static_cast<unsigned char>(b[i]));
        if (d) return d;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// The value under an offset along a bar whose first value sits at `start` and last at `start + length`.
int ValueAt(int offset, int start, int length, int minPos, int maxPos) {
    // A bar with no length or no range has a single answer, and the division below needs a length
    // above zero.
    if (length <= 0 || maxPos <= minPos) return minPos;
    // With start 10, length 100 and values 0 to 50, offset 60 gives t = 0.5 and so 25. Rounding
    // picks the nearest value, and the clamp covers a pointer dragged past either end.
    const double t = static_cast<double>(offset - start) / length;
    const int v = minPos + static_cast<int>(std::lround(t * (maxPos - minPos)));
    return std::clamp(v, minPos, maxPos);
}

// The inverse of ValueAt: with start 10, length 100 and values 0 to 50, value 25 gives 10 + 25 *
// 100 / 50 = 60. An empty range puts everything at start and avoids dividing by zero. The product
// is taken in double, so a large range times a long bar does not overflow an int.
int OffsetOf(int value, int start, int length, int minPos, int maxPos) {
    if (maxPos <= minPos) return start;
    return start +
           static_cast<int>(std::lround(static_cast<double>(value - minPos) * length / (maxPos - minPos)));
}

// ---- Item lists of list boxes and combo boxes ------------------------------------------------------------

struct ListItem {
    std::string Text;
    // The caller's own value for the item, stored and given back without being looked at.
    LPARAM Data = 0;
};

// Shared by list box and combo box. It changes data only: redrawing and telling the parent are
// left to the owner. Errors are given as LB_ERR, which the combo box passes through its Err.
struct ItemList {
    std::vector<ListItem> Items;
    // The chosen row, or -1 for none. Insert and Delete shift it so that it stays with the same
    // item.
    int Cur = -1;

    int Count() const { return static_cast<int>(Items.size()); }
    // Compares as int, so a WPARAM made from -1 counts as negative and is refused instead of
    // passing for a huge index.
    bool Valid(WPARAM index) const {
        return static_cast<int>(index) >= 0 && static_cast<int>(index) < Count();
    }

    // Sorted lists order ignoring case; an equal name goes after the ones already there.
    LRESULT Add(LPCSTR text, bool sorted) {
        // A null text becomes an empty item.
        const std::string s = text ? text : "";
        size_t at = Items.size();
        if (sorted)
            at = static_cast<size_t>(std::upper_bound(Items.begin(), Items.end(), s,
                                                      [](const std::string& v, const ListItem& i) {
                                                          // upper_bound stops at the first item greater than
                                                          // the new text, which puts an equal one last. It
                                                          // relies on the list being in order already; items
                                                          // placed with Insert can break that.
                                                          return CompareNoCase(v, i.Text) < 0;
                                                      }) -
                                     Items.begin());
        return Insert(static_cast<int>(at), text);
    }
    LRESULT Insert(int index, LPCSTR text) {
        // A negative index means append; an index equal to the count does the same. Anything
        // further is an error and leaves the list unchanged.
        if (index < 0) index = Count();
        if (index > Count()) return LB_ERR;
        Items.insert(Items.begin() + index, ListItem{text ? text : "", 0});
        // Keeps the same item chosen: with Cur 2, an insert at 1 or at 2 pushes that item to 3.
        if (Cur >= index) ++Cur;
        return index;
    }
    LRESULT Delete(WPARAM index) {
        if (!Valid(index)) return LB_ERR;
        const int i = static_cast<int>(index);
        Items.erase(Items.begin() + i);
        // Deleting the chosen item leaves none chosen, and deleting an earlier one moves Cur down
        // with its item: Cur 3 becomes 2 after item 1 goes.
        if (Cur == i)
            Cur = -1;
        else if (Cur > i)
            --Cur;
        // The number of items left, not the index removed.
        return Count();
    }
    LRESULT Select(WPARAM index) {
        // Asking for -1 clears the choice and returns LB_ERR although it worked, so a caller
        // passing -1 should not treat that as a failure. Any other bad index returns the same
        // value but keeps the choice.
        if (static_cast<int>(index) == -1) {
            Cur = -1;
            return LB_ERR;
        }
        if (!Valid(index)) return LB_ERR;
        Cur = static_cast<int>(index);
        return Cur;
    }
    LRESULT Text(WPARAM index, LPARAM buffer) const {
        if (!Valid(index)) return LB_ERR;
        const std::string& s = Items[index].Text;
        // Copies the text with its NUL and takes no size, so the caller's buffer must hold
        // TextLength + 1 bytes. A null buffer just asks for the length, which leaves out the NUL.
        if (buffer) std::memcpy(reinterpret_cast<char*>(buffer), s.c_str(), s.size() + 1);
        return static_cast<LRESULT>(s.size());
    }
    LRESULT TextLength(WPARAM index) const {
        return Valid(index) ? static_cast<LRESULT>(Items[index].Text.size()) : LB_ERR;
    }
    // From the item after `start` round to it; a prefix match or a whole match, case ignored.
    LRESULT Find(WPARAM start, LPARAM text, bool exact) const {
        if (!text || Items.empty()) return LB_ERR;
        const std::string s = reinterpret_cast<LPCSTR>(text);
        // With five items and start 3 the order is 4, 0, 1, 2, 3, so start itself comes last. A
        // start of -1 or another bad index begins at item 0.
        const int from = Valid(start) ? static_cast<int>(start) + 1 : 0;
        for (int k = 0; k < Count(); ++k) {
            const int i = (from + k) % Count();
            const std::string& t = Items[i].Text;
            // The length is checked first, so an item shorter than the text sought is no prefix
            // match. An empty text matches the first item tried unless a whole match is asked for.
            if (exact ? CompareNoCase(t, s) == 0
                      : (t.size() >= s.size() && CompareNoCase(t.substr(0, s.size()), s) == 0))
                return i;
        }
        return LB_ERR;
    }
    LRESULT GetData(WPARAM index) const { return Valid(index) ? Items[index].Data : LB_ERR; }
    LRESULT SetData(WPARAM index, LPARAM data) {
        if (!Valid(index)) return LB_ERR;
        Items[index].Data = data;
        return LB_OKAY;
    }
};

// ---- BUTTON ----------------------------------------------------------------------------------------------

struct Button : Control {
    // One of the BST_ values: unchecked 0, checked 1, indeterminate 2. Clicked counts on this
    // order.
    WPARAM Check = BST_UNCHECKED;
    // Drawn pressed at the moment. Set by mouse, space key or BM_SETSTATE, and apart from Check.
    bool Pushed = false;
    // True from a mouse press until release or loss of capture, even while the pointer is outside
    // and Pushed is false.
    bool Tracking = false;

    // The button kinds are values in a masked field and not separate bits, so compare them whole,
    // never by testing a single bit.
    DWORD Kind() const { return Style() & BS_TYPEMASK; }
    bool IsPush() const { return Kind() == BS_PUSHBUTTON || Kind() == BS_DEFPUSHBUTTON; }
    bool IsRadio() const { return Kind() == BS_RADIOBUTTON || Kind() == BS_AUTORADIOBUTTON; }

    void SetPushed(bool pushed) {
        // Returning early on no change keeps mouse moves and repeated key-downs from causing
        // needless repaints.
        if (Pushed == pushed) return;
        Pushed = pushed;
        Redraw();
    }
    // What a press does: an automatic box changes its own state (a radio button clears its group), then
    // the parent hears of it.
    void Clicked() {
        // The state changes before BN_CLICKED goes out, so a parent asking BM_GETCHECK in its
        // handler gets the new value. The kinds without AUTO fall to the default: their state is
        // for the parent to set.
        switch (Kind()) {
        case BS_AUTOCHECKBOX:
            SetCheck(Check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
            break;
        case BS_AUTO3STATE:
            // Cycles unchecked, checked, indeterminate and back: 0, 1, 2, 0.
            SetCheck((Check + 1) % 3);
            break;
        case BS_AUTORADIOBUTTON:
            SetCheck(BST_CHECKED);
            ClearGroup();
            break;
        default:
            break;
        }
        Command(BN_CLICKED);
    }
    // Changes this button alone and tells nobody. Clearing the rest of a radio group is done in
    // Clicked, so BM_SETCHECK does not touch the siblings.
    void SetCheck(WPARAM check) {
        if (Check == check) return;
        Check = check;
        Redraw();
    }
    // The other automatic radio buttons of this one's group (from the WS_GROUP sibling before it to the
    // next).
    void ClearGroup() {
        HWND parent = Parent();
        // The handles are collected first because the group has to be walked backwards as well as
        // forwards, and so that the walk does not depend on the window list while messages are
        // being sent.
        std::vector<HWND> siblings;
        for (HWND h = GetWindow(parent, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT))
            siblings.push_back(h);
        // Children are listed in the order they were made, which is the order of the group.
        const auto self = std::find(siblings.begin(), siblings.end(), Hwnd);
        if (self == siblings.end()) return;
        auto first = self;
        // Walks back to the nearest button or other control with WS_GROUP, this one included, or
        // to the first child if there is none.
        while (first != siblings.begin() && !(GetWindowLong(*first, GWL_STYLE) & WS_GROUP))
            --first;
        for (auto it = first; it != siblings.end(); ++it) {
            // The next WS_GROUP control starts another group. The first is exempt, since it
            // normally carries the style itself.
            if (it != first && (GetWindowLong(*it, GWL_STYLE) & WS_GROUP)) break;
            if (*it == Hwnd || GetClassName(*it) != WC_BUTTON) continue;
            // Cleared by message and not directly, because each sibling keeps its own state object
            // and redraws itself. Ordinary BS_RADIOBUTTON siblings are left for the parent to
            // handle.
            if ((GetWindowLong(*it, GWL_STYLE) & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
                SendMessage(*it, BM_SETCHECK, BST_UNCHECKED, 0);
        }
    }

    LRESULT Proc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        switch (msg) {
        case BM_GETCHECK:
            return static_cast<LRESULT>(Check);
        case BM_SETCHECK:
            // Values above the third state count as checked instead of being stored, so Check
            // stays within 0 to 2.
            SetCheck(wParam > BST_INDETERMINATE ? BST_CHECKED : wParam);
            return 0;
        case BM_GETSTATE:
            // The check state fills the low two bits and the flags lie above it: checked with the
            // focus is 1 | 8 = 9.
            return static_cast<LRESULT>(Check | (Pushed ? BST_PUSHED : 0) | (Focused ? BST_FOCUS : 0));
        case BM_SETSTATE:
            SetPushed(wParam != 0);
            return 0;
        case BM_SETSTYLE:
            // Button styles occupy the low 16 bits and the general window styles, such as
            // WS_GROUP, the high 16. Only the low half is replaced, so the window stays visible
            // and keeps its group.
            SetWindowLong(Hwnd, GWL_STYLE, static_cast<LONG>((Style() & ~0xFFFFu) | (wParam & 0xFFFF)));
            if (LOWORD(static_cast<uintptr_t>(lParam))) Redraw();
            return 0;
        case BM_CLICK:
            // Acts like a full press but without the pressed look, the focus or the capture.
            Clicked();
            return 0;
        case WM_NCHITTEST:
            // A group box frames other controls: clicks inside it go to what lies beneath.
            if (Kind() == BS_GROUPBOX) return HTTRANSPARENT;
            return Default(msg, wParam, lParam);
        case WM_GETDLGCODE:
            // The dialog code tells push buttons that are the default from those that are not,
            // which a dialog uses to move the default as the focus moves.
            if (Kind() == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
            if (Kind() == BS_PUSHBUTTON) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
            if (IsRadio()) return DLGC_BUTTON | DLGC_RADIOBUTTON;
            if (Kind() == BS_GROUPBOX) return DLGC_STATIC;
            return DLGC_BUTTON;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            if (Kind() == BS_GROUPBOX) return 0;
            SetFocus(Hwnd);
            // With the capture held, moves and the release arrive here even when the pointer
            // leaves the button.
            SetCapture(Hwnd);
            Tracking = true;
            SetPushed(true);
            return 0;
        case WM_MOUSEMOVE:
            if (Tracking) {
                const RECT r = ClientRect();
                const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
                // Sliding off lifts the button and sliding back presses it again, so the state at
                // release tells whether the user went through with it.
                SetPushed(PtInRect(&r, p) != FALSE);
            }
            return 0;
        case WM_LBUTTONUP:
            if (Tracking) {
                Tracking = false;
                // Remembered first, because SetPushed and the WM_CAPTURECHANGED caused by
                // ReleaseCapture both clear it. Clicked comes last, as the parent may destroy the
                // button in its handler.
                const bool wasPushed = Pushed;
                SetPushed(false);
                ReleaseCapture();
                if (wasPushed) Clicked();
            }
            return 0;
        case WM_CAPTURECHANGED:
            // Another window took the capture: the press is dropped without a click.
            Tracking = false;
            SetPushed(false);
            return 0;
        case WM_KEYDOWN:
            if (wParam == VK_SPACE) SetPushed(true);
            return 0;
        case WM_KEYUP:
            // The click comes when the space key is released, and only if its press is still in
            // force. Losing the focus in between clears Pushed, so a release after that does
            // nothing.
            if (wParam == VK_SPACE && Pushed) {
                SetPushed(false);
                Clicked();
            }
            return 0;
        case WM_SETFOCUS:
            return 0;
        case WM_KILLFOCUS:
            SetPushed(false);
            return 0;
        case WM_SETTEXT: {
            // The default handler stores the text, so the redraw comes after it and shows the new
            // caption.
            const LRESULT r = Default(msg, wParam, lParam);
            Redraw();
            return r;
        }
        default:
            return Default(msg, wParam, lParam);
        }
    }

    void Paint() override {
        ControlPaint p(*this);
        RECT r = ClientRect();
        const std::string text = GetWindowText(Hwnd);
        const bool enabled = IsWindowEnabled(Hwnd) != FALSE;
        if (IsPush()) {
            FillRect(p.Dc, &r, Brush(WM_CTLCOLORBTN, p.Dc, COLOR_BTNFACE));
            RECT face = r;
            if (Kind() == BS_DEFPUSHBUTTON) {
                FrameRect(p.Dc, &face, GetSysColorBrush(COLOR_WINDOWFRAME));
                // The default button gives up one pixel on each side to its dark frame, and the
                // face is drawn inside that.
                InflateRect(&face, -1, -1);
            }
            DrawFrameControl(p.Dc, &face, DFC_BUTTON, DFCS_BUTTONPUSH | (Pushed ? DFCS_PUSHED : 0));
            RECT textRect = face;
            // The caption moves a pixel right and down with the pressed face.
            if (Pushed) OffsetRect(&textRect, 1, 1);
            SetTextColor(p.Dc, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
            DrawTextIn(p.Dc, text, textRect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
            if (Focused) {
                RECT focus = face;
                InflateRect(&focus, -3, -3);
                DrawFocusRect(p.Dc, &focus);
            }
            return;
        }
        // A group box skips the fill, which would paint over the controls it surrounds.
        if (Kind() != BS_GROUPBOX) FillRect(p.Dc, &r, Brush(WM_CTLCOLORSTATIC, p.Dc, COLOR_BTNFACE));
        SetTextColor(p.Dc, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
        if (Kind() == BS_GROUPBOX) {
            // Only the frame and its caption: the controls it holds show through.
            const int h = LineHeight();
            // The frame starts half a line down, so its top edge runs through the middle of the
            // caption.
            RECT frame{r.left, r.top + h / 2, r.right, r.bottom};
            DrawEdge(p.Dc, &frame, EDGE_ETCHED, BF_RECT);
            if (!text.empty()) {
                const int w = TextWidth(p.Dc, text);
                // The caption's background covers the frame line behind it: it starts 6 pixels in
                // and is the text width plus 4 wide, which leaves 2 pixels either side of the
                // text.
                RECT label{r.left + 6, r.top, r.left + 10 + w, r.top + h};
                FillRect(p.Dc, &label, Brush(WM_CTLCOLORSTATIC, p.Dc, COLOR_BTNFACE));
                label.left += 2;
                DrawTextIn(p.Dc, text, label, DT_LEFT | DT_TOP | DT_SINGLELINE);
            }
            return;
        }
        // Check boxes and radio buttons: a 13-pixel box at the left, the text after it.
        constexpr int box = 13;
        // Centres the box vertically: in a control 21 pixels high it starts at (21 - 13) / 2 = 4.
        const int top = r.top + (r.bottom - r.top - box) / 2;
        RECT boxRect{r.left, top, r.left + box, top + box};
        UINT state = IsRadio() ? DFCS_BUTTONRADIO
                               : (Kind() == BS_3STATE || Kind() == BS_AUTO3STATE ? DFCS_BUTTON3STATE
                                                                                 : DFCS_BUTTONCHECK);
        // The indeterminate state is also drawn as checked; DFCS_BUTTON3STATE above makes the
        // difference to the eye.
        if (Check != BST_UNCHECKED) state |= DFCS_CHECKED;
        if (Pushed) state |= DFCS_PUSHED;
        if (!enabled) state |= DFCS_INACTIVE;
        DrawFrameControl(p.Dc, &boxRect, DFC_BUTTON, state);
        RECT textRect{r.left + box + 4, r.top, r.right, r.bottom};
        DrawTextIn(p.Dc, text, textRect, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        if (Focused && !text.empty()) {
            // The focus rectangle hugs the text and is cut at the control's right edge when the
            // caption is too long.
            RECT focus{textRect.left - 1, r.top + 1,
                       std::min<LONG>(r.right, textRect.left + TextWidth(p.Dc, text) + 1), r.bottom - 1};
            DrawFocusRect(p.Dc, &focus);
        }
    }
};

// ---- EDIT ------------------------------------------------------------------------------------------------

struct Edit : Control {
    // Anchor and caret are positions between characters, from 0 to the length. The caret may lie
    // before the anchor, so use Low and High for the range; equal values mean no selection.
    int SelStart = 0; // the anchor
    int SelEnd = 0;   // the caret
    // The most characters that typing and EM_REPLACESEL may bring the text to. WM_SETTEXT is not
    // held to it.
    int Limit = 30000;
    int Scroll = 0; // the first character shown
    bool Modified = false;
    bool Selecting = false;

    // The window owns the text and no copy is kept here, so after the text changes, SelStart,
    // SelEnd and Scroll have to be brought back into its range.
    std::string Text() const { return GetWindowText(Hwnd); }
    int Length() const { return GetWindowTextLength(Hwnd); }
    int Low() const { return std::min(SelStart, SelEnd); }
    int High() const { return std::max(SelStart, SelEnd); }

    void SetSel(int start, int end) {
        const int n = Length();
        if (start < 0) {
            start = end = SelEnd; // -1 drops the selection and keeps the caret
        } else if (end < 0 || end > n) {
            // A negative or too large end means the end of the text, so 0 and -1 select
            // everything.
            end = n;
        }
        SelStart = std::clamp(start, 0, n);
        SelEnd = std::clamp(end, 0, n);
        // ScrollCaret uses SelEnd, so it has to follow the clamping above.
        ScrollCaret();
        Redraw();
    }
    int TextLeft() const { return 2; }
    int XOfChar(HDC dc, const std::string& s, int index) const {
        // X is measured from the first character shown. With 7-pixel characters and Scroll 3,
        // index 5 lies at 2 + 14 = 16 and index 1 at 2 - 14 = -12, left of the visible area.
        const int from = std::min<int>(Scroll, static_cast<int>(s.size()));
        const int to = std::clamp(index, 0, static_cast<int>(s.size()));
        if (to >= from) return TextLeft() + TextWidth(dc, s.substr(from, to - from));
        return TextLeft() - TextWidth(dc, s.substr(to, from - to));
    }
    // Lends f a DC with the control's font and passes its result back. The result is held in a
    // variable, so f must return something: a caller with nothing to say returns 0.
    template <class F> auto WithDc(F f) const {
        HDC dc = GetDC(Hwnd);
        HGDIOBJ old = SelectObject(dc, FontOrDefault());
        auto r = f(dc);
        SelectObject(dc, old);
        ReleaseDC(Hwnd, dc);
        return r;
    }
    // Keeps the caret inside the client area by moving the first character shown.
    void ScrollCaret() {
        const std::string s = Text();
        const int width = ClientRect().right - 2 * TextLeft();
        // A caret left of the view brings the view straight back to it.
        if (SelEnd < Scroll) Scroll = SelEnd;
        WithDc([&](HDC dc) {
            // Moves on a character at a time until the caret fits. The test Scroll < SelEnd ends
            // the loop even when the control is too narrow for a single character.
            while (Scroll < SelEnd && XOfChar(dc, s, SelEnd) - TextLeft() > width)
                ++Scroll;
            return 0;
        });
        Scroll = std::clamp(Scroll, 0, static_cast<int>(s.size()));
    }
    int CharFromX(int x) const {
        const std::string s = Text();
        return WithDc([&](HDC dc) {
            // Tries each boundary from the first character shown and keeps the nearest. With
            // 8-pixel characters the boundaries lie at 2, 10, 18 and so on, and x = 9 gives index
            // 1. On a tie the earlier one stays.
            int best = Scroll;
            int bestDist = 1 << 30;
            for (int i = Scroll; i <= static_cast<int>(s.size()); ++i) {
                const int d = std::abs(XOfChar(dc, s, i) - x);
                if (d < bestDist) {
                    bestDist = d;
                    best = i;
                }
            }
            return best;
        });
    }
    // Called after Replace has stored the text and moved the caret. The two notifications go last,
    // so a parent reading the text or EM_GETMODIFY in its handler sees the finished change.
    void Changed() {
        Modified = true;
        ScrollCaret();
        Redraw();
        Command(EN_UPDATE);
        Command(EN_CHANGE);
    }
    // Puts text in place of the selection, as much as the limit leaves room for.
    bool Replace(std::string insert) {
        std::string s = Text();
        // The selected text does not count, as it is about to go: with limit 10, nine characters
        // and two selected, room is 10 - 7 = 3, so a five-letter insert is cut to three.
        const int room = Limit - (static_cast<int>(s.size()) - (High() - Low()));
        bool cut = false;
        if (static_cast<int>(insert.size()) > room) {
            insert.resize(static_cast<size_t>(std::max(0, room)));
            cut = true;
        }
        const int low = Low();
        // The new text goes straight to DefWindowProc. Sending WM_SETTEXT to the control would run
        // its own case, which resets the caret, the scroll and Modified and sends notifications.
        s.replace(static_cast<size_t>(low), static_cast<size_t>(High() - low), insert);
        ::DefWindowProc(Hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(s.c_str()));
        SelStart = SelEnd = low + static_cast<int>(insert.size());
        if (cut) Command(EN_MAXTEXT);
        return !insert.empty() || !cut;
    }
    // Moves the caret and, unless Shift is held, the anchor with it. Holding Shift therefore
    // extends the selection, and moving without it drops the selection.
    void MoveCaret(int to) {
        to = std::clamp(to, 0, Length());
        SelEnd = to;
        if (!ShiftDown()) SelStart = to;
        ScrollCaret();
        Redraw();
    }

    LRESULT Proc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        switch (msg) {
        case WM_SETTEXT: {
            // Text set by the program starts afresh: caret and view at the start, not modified.
            // The parent still gets both notifications, so a handler that sets the text again has
            // to guard against looping.
            const LRESULT r = Default(msg, wParam, lParam);
            SelStart = SelEnd = 0;
            Scroll = 0;
            Modified = false;
            Redraw();
            Command(EN_UPDATE);
            Command(EN_CHANGE);
            return r;
        }
        case EM_GETSEL:
            // The pointers receive full positions, while the return value packs both into 16 bits
            // each. For text longer than 65535 characters use the pointers.
            if (wParam) *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(Low());
            if (lParam) *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(High());
            return static_cast<LRESULT>(MAKELONG(static_cast<WORD>(Low()), static_cast<WORD>(High())));
        case EM_SETSEL:
            SetSel(static_cast<int>(wParam), static_cast<int>(lParam));
            return 0;
        case EM_REPLACESEL:
            // A null text deletes the selection. The read-only style is not checked here: it stops
            // the user's keys, not the program.
            Replace(lParam ? reinterpret_cast<LPCSTR>(lParam) : "");
            Changed();
            return 0;
        case EM_LIMITTEXT:
            // Zero asks for the largest limit, and larger requests are brought down to it, so
            // Limit fits a positive int.
            Limit = wParam ? static_cast<int>(std::min<WPARAM>(wParam, 0x7FFFFFFE)) : 0x7FFFFFFE;
            return 0;
        case EM_GETLIMITTEXT:
            return Limit;
        case EM_GETMODIFY:
            return Modified;
        case EM_SETMODIFY:
            Modified = wParam != 0;
            return 0;
        case EM_SCROLLCARET:
            ScrollCaret();
            Redraw();
            return 1;
        case EM_SETREADONLY:
            // The state lives in the ES_READONLY style bit, which WM_CHAR, the Delete key and
            // Paint all read.
            SetWindowLong(Hwnd, GWL_STYLE,
                          static_cast<LONG>(wParam ? (Style() | ES_READONLY) : (Style() & ~ES_READONLY)));
            return 1;
        case WM_GETDLGCODE: {
            LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
            if (Style() & ES_MULTILINE) code |= DLGC_WANTALLKEYS;
            return code;
        }
        case WM_CHAR: {
            if (Style() & ES_READONLY) return 0;
            const auto c = static_cast<unsigned char>(wParam);
            if (c == VK_BACK) {
                // With nothing selected, Backspace selects the character before the caret and then
                // deletes it like any selection. At the start of the text there is none, and the
                // next line returns without notifying.
                if (Low() == High() && Low() > 0) SelStart = Low() - 1, SelEnd = High();
                if (Low() == High()) return 0;
                Replace("");
                Changed();
                return 0;
            }
            // Control characters such as Enter, Tab and Escape also arrive as WM_CHAR and must not
            // end up in the text.
            if (c < 0x20) return 0;
            if ((Style() & ES_NUMBER) && !(c >= '0' && c <= '9')) {
                MessageBeep(0);
                return 0;
            }
            std::string ch(1, static_cast<char>(c));
            // The case is changed per typed character; text put in by message is stored as it
            // comes.
            if (Style() & ES_UPPERCASE) ch[0] = static_cast<char>(std::toupper(c));
            if (Style() & ES_LOWERCASE) ch[0] = static_cast<char>(std::tolower(c));
            if (Replace(ch)) Changed();
            return 0;
        }
        case WM_KEYDOWN:
            switch (wParam) {
            case VK_LEFT:
                MoveCaret(SelEnd - 1);
                return 0;
            case VK_RIGHT:
                MoveCaret(SelEnd + 1);
                return 0;
            case VK_HOME:
                MoveCaret(0);
                return 0;
            case VK_END:
                MoveCaret(Length());
                return 0;
            case VK_DELETE:
                if (Style() & ES_READONLY) return 0;
                // Works like Backspace, but selects the character after the caret. At the end of
                // the text the range stays empty and nothing is sent.
                if (Low() == High()) SelEnd = std::min(Length(), SelEnd + 1);
                if (Low() == High()) return 0;
                Replace("");
                Changed();
                return 0;
            default:
                return 0;
            }
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            SetFocus(Hwnd);
            // The press sets both ends at once; moves then shift the caret alone, so the anchor
            // stays where the button went down.
            SelStart = SelEnd = CharFromX(GET_X_LPARAM(lParam));
            SetCapture(Hwnd);
            Selecting = true;
            Redraw();
            return 0;
        case WM_MOUSEMOVE:
            if (Selecting) {
                SelEnd = CharFromX(GET_X_LPARAM(lParam));
                ScrollCaret();
                Redraw();
            }
            return 0;
        case WM_LBUTTONUP:
            if (Selecting) {
                Selecting = false;
                ReleaseCapture();
            }
            return 0;
        case WM_SETFOCUS:
            Command(EN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS:
            Command(EN_KILLFOCUS);
            return 0;
        default:
            return Default(msg, wParam, lParam);
        }
    }

    void Paint() override {
        ControlPaint p(*this);
        const RECT r = ClientRect();
        const bool readOnly = (Style() & ES_READONLY) || !IsWindowEnabled(Hwnd);
        FillRect(p.Dc, &r,
                 Brush(readOnly ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT, p.Dc,
                       readOnly ? COLOR_BTNFACE : COLOR_WINDOW));
        std::string s = Text();
        // One star for each character keeps the length, so selection and scroll positions still
        // fit the masked text.
        if (Style() & ES_PASSWORD) s.assign(s.size(), '*');
        const int h = LineHeight();
        const int top = (Style() & ES_MULTILINE) ? 1 : std::max<int>(0, (r.bottom - h) / 2);
        // The offset is held to the length because substr throws when it starts beyond the end.
        const std::string shown = s.substr(std::min<size_t>(static_cast<size_t>(Scroll), s.size()));
        TextOutA(p.Dc, TextLeft(), top, shown.c_str(), static_cast<int>(shown.size()));
        if (Focused && Low() != High()) {
            // The part of a selection scrolled off to the left would give an x before the margin,
            // so the highlight and the text drawn on it both start at the first visible character.
            const int x0 = std::max(TextLeft(), XOfChar(p.Dc, s, Low()));
            const int x1 = XOfChar(p.Dc, s, High());
            RECT sel{x0, top, x1, top + h};
            FillRect(p.Dc, &sel, GetSysColorBrush(COLOR_HIGHLIGHT));
            SetTextColor(p.Dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
            // The selected part is drawn a second time in the highlight colour over the plain
            // text, from the first selected character that is in view.
            const int from = std::max(Low(), Scroll);
            const std::string part =
                s.substr(static_cast<size_t>(from), static_cast<size_t>(std::max(0, High() - from)));
            TextOutA(p.Dc, x0, top, part.c_str(), static_cast<int>(part.size()));
        } else if (Focused) {
            // The caret is painted as a one-pixel bar, and only with the focus and without a
            // selection. It moves because each caret change asks for a redraw.
            const int x = XOfChar(p.Dc, s, SelEnd);
            RECT caret{x, top, x + 1, top + h};
            FillRect(p.Dc, &caret, GetSysColorBrush(COLOR_WINDOWTEXT));
        }
    }
};

// ---- STATIC ----------------------------------------------------------------------------------------------

struct Static : Control {
    LRESULT Proc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        switch (msg) {
        case WM_NCHITTEST:
            // Without SS_NOTIFY a label lets the mouse through to the window beneath it; with it,
            // the label takes clicks itself.
            return (Style() & SS_NOTIFY) ? HTCLIENT : HTTRANSPARENT;
        case WM_GETDLGCODE:
            return DLGC_STATIC;
        case WM_SETTEXT: {
            const LRESULT r = Default(msg, wParam, lParam);
            Redraw();
            return r;
        }
        default:
            return Default(msg, wParam, lParam);
        }
    }

    void Paint() override {
        ControlPaint p(*this);
        RECT r = ClientRect();
        FillRect(p.Dc, &r, Brush(WM_CTLCOLORSTATIC, p.Dc, COLOR_BTNFACE));
        if (Style() & SS_SUNKEN) DrawEdge(p.Dc, &r, BDR_SUNKENOUTER, BF_RECT);
        const DWORD kind = Style() & SS_TYPEMASK;
        const UINT align = kind == SS_CENTER ? DT_CENTER : (kind == SS_RIGHT ? DT_RIGHT : DT_LEFT);
        SetTextColor(p.Dc, GetSysColor(IsWindowEnabled(Hwnd) ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
        // The alignment is a masked value, and kinds other than centre and right are drawn
        // left-aligned. Long text wraps at word breaks.
        DrawTextIn(p.Dc, GetWindowText(Hwnd), r, align | DT_WORDBREAK);
    }
};

// ---- LISTBOX ---------------------------------------------------------------------------------------------

struct ListBox : Control {
    ItemList List;
    // The first row shown. LB_DELETESTRING and the mouse wheel hold it within the list, so Paint
    // can start from it.
    int Top = 0;
    int ItemHeight = 0; // 0 until measured

    int RowHeight() {
        // Measured on first use and then kept, as measuring needs a DC. WM_SETFONT sets it back to
        // 0, which also drops a height given by LB_SETITEMHEIGHT.
        if (ItemHeight <= 0) ItemHeight = LineHeight();
        return ItemHeight;
    }
    // Whole rows only, but at least one, so that Show and the page keys still move in a very low
    // control.
    int VisibleRows() { return std::max(1, static_cast<int>(ClientRect().bottom / RowHeight())); }
    // Scrolls as little as needed: with Top 0 and five visible rows, showing row 7 makes Top 3, so
    // that it becomes the last one. A row already in view moves nothing, and -1 is ignored.
    void Show(int index) {
        if (index < 0) return;
        if (index < Top) Top = index;
        if (index >= Top + VisibleRows()) Top = index - VisibleRows() + 1;
    }
    // The path for mouse and keys, which tells the parent. LB_SETCURSEL goes through List.Select
    // and sends nothing, so a program setting the row does not hear back from itself.
    void UserSelect(int index) {
        index = std::clamp(index, 0, List.Count() - 1);
        if (index < 0 || index == List.Cur) return;
        List.Cur = index;
        Show(index);
        Redraw();
        if (Style() & LBS_NOTIFY) Command(LBN_SELCHANGE);
    }
    int RowAt(int y) {
        const int i = Top + y / RowHeight();
        // The test of y is needed because division rounds towards zero: a y just above the control
        // would otherwise count as the top row.
        return (y >= 0 && i < List.Count()) ? i : -1;
    }

    LRESULT Proc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        switch (msg) {
        case LB_ADDSTRING: {
            const LRESULT r = List.Add(reinterpret_cast<LPCSTR>(lParam), (Style() & LBS_SORT) != 0);
            Redraw();
            return r;
        }
        case LB_INSERTSTRING: {
            const LRESULT r = List.Insert(static_cast<int>(wParam), reinterpret_cast<LPCSTR>(lParam));
            Redraw();
            return r;
        }
        case LB_DELETESTRING: {
            const LRESULT r = List.Delete(wParam);
            // After a deletion near the end the first shown row could lie past the last item, so
            // it is pulled back.
            Top = std::clamp(Top, 0, std::max(0, List.Count() - 1));
            Redraw();
            return r;
        }
        case LB_RESETCONTENT:
            List = ItemList();
            Top = 0;
            Redraw();
            return 0;
        case LB_GETCOUNT:
            return List.Count();
        case LB_GETCURSEL:
            return List.Cur;
        case LB_SETCURSEL: {
            const LRESULT r = List.Select(wParam);
            Show(List.Cur);
            Redraw();
            return r;
        }
        case LB_GETTEXT:
            return List.Text(wParam, lParam);
        case LB_GETTEXTLEN:
            return List.TextLength(wParam);
        case LB_FINDSTRING:
            return List.Find(wParam, lParam, false);
        case LB_FINDSTRINGEXACT:
            return List.Find(wParam, lParam, true);
        case LB_SELECTSTRING: {
            const LRESULT i = List.Find(wParam, lParam, false);
            // Goes through the control's own LB_SETCURSEL, so the row found is also scrolled into
            // view and redrawn.
            if (i != LB_ERR) Proc(LB_SETCURSEL, static_cast<WPARAM>(i), 0);
            return i;
        }
        case LB_GETITEMDATA:
            return List.GetData(wParam);
        case LB_SETITEMDATA:
            return List.SetData(wParam, lParam);
        case LB_GETTOPINDEX:
            return Top;
        case LB_SETTOPINDEX:
            if (!List.Valid(wParam)) return LB_ERR;
            Top = static_cast<int>(wParam);
            Redraw();
            return 0;
        case LB_GETITEMHEIGHT:
            return RowHeight();
        case LB_SETITEMHEIGHT:
            // One height serves for the whole list, and the row number in wParam is not used. The
            // value must lie between 1 and 255.
            if (lParam <= 0 || lParam > 255) return LB_ERR;
            ItemHeight = static_cast<int>(lParam);
            Redraw();
            return 0;
        case LB_GETITEMRECT: {
            if (!List.Valid(wParam) || !lParam) return LB_ERR;
            auto* r = reinterpret_cast<RECT*>(lParam);
            // Relative to the first row shown, so a row scrolled off above gets a negative y: with
            // Top 3 and height 16, row 1 starts at -32.
            const int y = (static_cast<int>(wParam) - Top) * RowHeight();
            *r = RECT{0, y, ClientRect().right, y + RowHeight()};
            return 0;
        }
        case LB_ITEMFROMPOINT: {
            const int i = RowAt(GET_Y_LPARAM(lParam));
            // The low word is the row and the high word tells whether the point missed: 0 on a
            // row, 1 when there is none, with the item count in place of the row.
            return i < 0 ? MAKELRESULT(static_cast<WORD>(List.Count()), 1)
                         : MAKELRESULT(static_cast<WORD>(i), 0);
        }
        case WM_SETFONT:
            ItemHeight = 0;
            return 0;
        case WM_GETDLGCODE:
            return DLGC_WANTARROWS | DLGC_WANTCHARS;
        case WM_LBUTTONDOWN: {
            SetFocus(Hwnd);
            const int i = RowAt(GET_Y_LPARAM(lParam));
            if (i >= 0) UserSelect(i);
            return 0;
        }
        case WM_LBUTTONDBLCLK:
            if (RowAt(GET_Y_LPARAM(lParam)) >= 0 && (Style() & LBS_NOTIFY)) Command(LBN_DBLCLK);
            return 0;
        case WM_MOUSEWHEEL: {
            // The wheel distance is signed and sits in the high word, hence the cast to SHORT
            // before widening.
            const int delta = static_cast<SHORT>(HIWORD(static_cast<uintptr_t>(wParam)));
            // Three rows per whole notch, as the division is done in integers first: a delta of
            // -240 moves Top down by 6. The upper bound keeps the last page filled.
            Top = std::clamp(Top - delta / WHEEL_DELTA * 3, 0, std::max(0, List.Count() - VisibleRows()));
            Redraw();
            return 0;
        }
        case WM_KEYDOWN:
            switch (wParam) {
            case VK_UP:
                // With no row chosen, Up picks the first one. UserSelect holds the result to the
                // list, so the keys stop at the ends and do not wrap.
                UserSelect(List.Cur < 0 ? 0 : List.Cur - 1);
                return 0;
            case VK_DOWN:
                UserSelect(List.Cur + 1);
                return 0;
            case VK_HOME:
                UserSelect(0);
                return 0;
            case VK_END:
                UserSelect(List.Count() - 1);
                return 0;
            case VK_PRIOR:
                UserSelect(List.Cur - VisibleRows());
                return 0;
            case VK_NEXT:
                UserSelect(List.Cur + VisibleRows());
                return 0;
            default:
                return 0;
            }
        case WM_SETFOCUS:
            if (Style() & LBS_NOTIFY) Command(LBN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS:
            if (Style() & LBS_NOTIFY) Command(LBN_KILLFOCUS);
            return 0;
        default:
            return Default(msg, wParam, lParam);
        }
    }

    void Paint() override {
        ControlPaint p(*this);
        const RECT r = ClientRect();
        FillRect(p.Dc, &r, Brush(WM_CTLCOLORLISTBOX, p.Dc, COLOR_WINDOW));
        // Read after Brush, so it is the colour the parent may have set. It is put back for each
        // ordinary row after the highlighted one has changed it.
        const COLORREF text = GetTextColor(p.Dc);
        const int h = RowHeight();
        // Stops at the first row that starts below the control, so a partly visible last row is
        // still drawn and a long list costs no more than a short one.
        for (int i = Top; i < List.Count() && (i - Top) * h < r.bottom; ++i) {
            RECT row{0, (i - Top) * h, r.right, (i - Top + 1) * h};
            if (i == List.Cur) {
                FillRect(p.Dc, &row, GetSysColorBrush(COLOR_HIGHLIGHT));
                SetTextColor(p.Dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
            } else {
                SetTextColor(p.Dc, text);
            }
            RECT textRow = row;
            textRow.left += 2;
            DrawTextIn(p.Dc, List.Items[i].Text, textRow, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
            if (i == List.Cur && Focused) DrawFocusRect(p.Dc, &row);
        }
    }
};

// ---- COMBOBOX (a drop-down list) -------------------------------------------------------------------------

struct ComboBox : Control {
    ItemList List;
    // The popup holds copies of the texts taken when it opened; this box's List remains the real
    // one.
    HWND Drop = nullptr; // the list while it is dropped down

    // Puts the shared list's error into the combo box's own name for it and lets other results
    // through.
    LRESULT Err(LRESULT r) const { return r == LB_ERR ? CB_ERR : r; }
    void UserSelect(int index) {
        index = std::clamp(index, 0, List.Count() - 1);
        if (index < 0 || index == List.Cur) return;
        List.Cur = index;
        Redraw();
        Command(CBN_SELCHANGE);
    }
    void ShowDrop(bool show) {
        // Asking for the state it already has does nothing, so the parent gets no second
        // CBN_DROPDOWN or CBN_CLOSEUP.
        if (show == (Drop != nullptr)) return;
        if (show) {
            // Sent before the list is counted and copied, so a parent may fill the box at the last
            // moment in its handler.
            Command(CBN_DROPDOWN);
            RECT r;
            GetWindowRect(Hwnd, &r);
            // Room for one to eight rows; further items are reached by scrolling. The 2 added to
            // the height below makes up for the border.
            const int rows = std::clamp(List.Count(), 1, 8);
            const int h = LineHeight();
            Drop = CreateWindowEx(0, WC_LISTBOX, nullptr, WS_POPUP | WS_BORDER | LBS_NOTIFY, r.left, r.bottom,
                                  r.right - r.left, rows * h + 2, Hwnd, nullptr, nullptr, nullptr);
            // The popup's state object already exists, since CreateWindowEx ran its WM_NCCREATE.
            // From here on its notifications come to this box, and LBS_NOTIFY in its style is what
            // makes it send them.
            if (auto it = Controls().find(Drop); it != Controls().end()) it->second->NotifyTo = Hwnd;
            SendMessage(Drop, WM_SETFONT, reinterpret_cast<WPARAM>(Font), 0);
            for (const ListItem& item : List.Items)
                SendMessage(Drop, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.Text.c_str()));
            // LB_SETCURSEL does not notify, so marking the present row is not taken for a choice
            // by the user.
            SendMessage(Drop, LB_SETCURSEL, static_cast<WPARAM>(List.Cur), 0);
            // Shown without activating it, so the focus stays with the box and its F4 and Escape
            // keys go on working.
            ShowWindow(Drop, SW_SHOWNA);
        } else {
            HWND d = Drop;
            // Cleared before the window is destroyed, so messages that arrive during the teardown
            // find the box closed already.
            Drop = nullptr;
            DestroyWindow(d);
            Command(CBN_CLOSEUP);
        }
        Redraw();
    }

    LRESULT Proc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        switch (msg) {
        case CB_ADDSTRING: {
            const LRESULT r = List.Add(reinterpret_cast<LPCSTR>(lParam), (Style() & CBS_SORT) != 0);
            Redraw();
            return Err(r);
        }
        case CB_INSERTSTRING:
            return Err(List.Insert(static_cast<int>(wParam), reinterpret_cast<LPCSTR>(lParam)));
        case CB_DELETESTRING: {
            const LRESULT r = Err(List.Delete(wParam));
            Redraw();
            return r;
        }
        case CB_RESETCONTENT:
            List = ItemList();
            Redraw();
            return CB_OKAY;
        case CB_GETCOUNT:
            return List.Count();
        case CB_GETCURSEL:
            return List.Cur;
        case CB_SETCURSEL: {
            const LRESULT r = Err(List.Select(wParam));
            Redraw();
            return r;
        }
        case CB_GETLBTEXT:
            return Err(List.Text(wParam, lParam));
        case CB_GETLBTEXTLEN:
            return Err(List.TextLength(wParam));
        case CB_FINDSTRING:
            return Err(List.Find(wParam, lParam, false));
        case CB_FINDSTRINGEXACT:
            return Err(List.Find(wParam, lParam, true));
        case CB_GETITEMDATA:
            return Err(List.GetData(wParam));
        case CB_SETITEMDATA:
            return Err(List.SetData(wParam, lParam));
        case CB_SHOWDROPDOWN:
            ShowDrop(wParam != 0);
            return TRUE;
        case CB_GETDROPPEDSTATE:
            return Drop != nullptr;
        case WM_GETTEXT: {
            if (!lParam || wParam == 0) return 0;
            // The box's window text is that of the chosen item, or empty when none is chosen.
            const std::string s = List.Valid(static_cast<WPARAM>(List.Cur)) ? List.Items[List.Cur].Text : "";
            // Leaves room for the NUL: with a buffer of 4, "Bitmap" becomes "Bit" and 3 is
            // returned.
            const size_t n = std::min(s.size(), static_cast<size_t>(wParam) - 1);
            std::memcpy(reinterpret_cast<char*>(lParam), s.data(), n);
            reinterpret_cast<char*>(lParam)[n] = 0;
            return static_cast<LRESULT>(n);
        }
        case WM_GETTEXTLENGTH:
            return List.Valid(static_cast<WPARAM>(List.Cur))
                       ? static_cast<LRESULT>(List.Items[List.Cur].Text.size())
                       : 0;
        case WM_COMMAND:
            // The dropped list tells of the row the user chose.
            if (Drop && reinterpret_cast<HWND>(lParam) == Drop &&
                HIWORD(static_cast<uintptr_t>(wParam)) == LBN_SELCHANGE) {
                // The row has to be read before ShowDrop destroys the list. The parent therefore
                // hears CBN_CLOSEUP first and then CBN_SELCHANGE, the latter only if the row
                // differs from the current one.
                const int chosen = static_cast<int>(SendMessage(Drop, LB_GETCURSEL, 0, 0));
                ShowDrop(false);
                UserSelect(chosen);
            }
            return 0;
        case WM_GETDLGCODE:
            return DLGC_WANTARROWS | DLGC_WANTCHARS;
        case WM_LBUTTONDOWN:
            SetFocus(Hwnd);
            ShowDrop(Drop == nullptr);
            return 0;
        case WM_KEYDOWN:
            switch (wParam) {
            case VK_UP:
                UserSelect(List.Cur - 1);
                return 0;
            case VK_DOWN:
                // With nothing chosen, Down starts at the first item; otherwise it moves on by one
                // and stops at the last.
                UserSelect(List.Cur < 0 ? 0 : List.Cur + 1);
                return 0;
            case VK_F4:
                ShowDrop(Drop == nullptr);
                return 0;
            case VK_ESCAPE:
                ShowDrop(false);
                return 0;
            default:
                return 0;
            }
        case WM_SETFOCUS:
            return 0;
        case WM_KILLFOCUS:
            return 0;
        case WM_DESTROY:
            // The popup is a window of its own and is taken down with the box. CBN_CLOSEUP is not
            // sent here, as the box itself is going away.
            if (Drop) {
                HWND d = Drop;
                Drop = nullptr;
                DestroyWindow(d);
            }
            return 0;
        default:
            return Default(msg, wParam, lParam);
        }
    }

    void Paint() override {
        ControlPaint p(*this);
        RECT r = ClientRect();
        FillRect(p.Dc, &r, Brush(WM_CTLCOLORLISTBOX, p.Dc, COLOR_WINDOW));
        DrawEdge(p.Dc, &r, EDGE_SUNKEN, BF_RECT);
        const int button = GetSystemMetrics(SM_CXVSCROLL);
        RECT arrow{r.right - 2 - button, r.top + 2, r.right - 2, r.bottom - 2};
        DrawFrameControl(p.Dc, &arrow, DFC_SCROLL, DFCS_SCROLLCOMBOBOX | (Drop ? DFCS_PUSHED : 0));
        RECT field{r.left + 3, r.top + 3, arrow.left - 1, r.bottom - 3};
        // The field is highlighted only while closed; when dropped down, the list shows the
        // choice.
        if (Focused && !Drop) {
            FillRect(p.Dc, &field, GetSysColorBrush(COLOR_HIGHLIGHT));
            SetTextColor(p.Dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        }
        if (List.Valid(static_cast<WPARAM>(List.Cur))) {
            RECT textRect = field;
            textRect.left += 1;
            DrawTextIn(p.Dc, List.Items[List.Cur].Text, textRect, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        }
    }
};

// ---- Bars with a thumb: SCROLLBAR and the trackbar -------------------------------------------------------

struct ScrollBarControl : Control {
    int Min = 0;
    int Max = 100;
    // The size of the visible part, in the units of the range. 0 means no page, which gives a
    // square thumb and leaves the full range open.
    UINT Page = 0;
    // Changed by the program's messages and not by the user: presses and drags just tell the
    // parent, which must answer with a new position for the thumb to stay moved.
    int Pos = 0;
    // Where a drag has brought the thumb. It has meaning only while Pressed is Thumb.
    int TrackPos = 0;
    enum Part { None, LineUp, PageUp, Thumb, PageDown, LineDown } Pressed = None;
    // How far into the thumb it was taken hold of, so that it does not jump when the drag begins.
    int Grab = 0;

    bool Vertical() const { return (Style() & SBS_VERT) != 0; }
    int Length() const { return Vertical() ? ClientRect().bottom : ClientRect().right; }
    int Thickness() const { return Vertical() ? ClientRect().right : ClientRect().bottom; }
    // Arrows are square, but in a very short bar they share the length between them, so the track
    // is never negative.
    int Arrow() const { return std::min(Thickness(), Length() / 2); }
    // The last page has to end at Max: for 0 to 100 with page 21 the highest position is 100 - 20
    // = 80. A page of 0 or 1 leaves Max, and a page larger than the range leaves Min.
    int MaxPos() const { return std::max(Min, Max - std::max(0, static_cast<int>(Page) - 1)); }
    int ThumbSize() const {
        const int track = Length() - 2 * Arrow();
        const int range = Max - Min + 1;
        // The thumb takes the share of the track that the page has of the range: a 200-pixel
        // track, page 21 and range 101 give 41 pixels. The product is 64-bit so that large pages
        // do not overflow.
        const int size =
            Page ? static_cast<int>(static_cast<int64_t>(track) * static_cast<int>(Page) / std::max(1, range))
                 : Thickness();
        // At least 8 pixels to take hold of, or the whole track where that is shorter.
        return std::clamp(size, std::min(8, track), std::max(0, track));
    }
    int ThumbStart(int pos) const {
        // The thumb's start moves over the track less the thumb's own size, so at MaxPos its end
        // touches the far arrow.
        return OffsetOf(pos, Arrow(), Length() - 2 * Arrow() - ThumbSize(), Min, MaxPos());
    }
    // The arrows are tested first, so they keep working when the track has shrunk to nothing. What
    // remains is divided by the thumb as it stands at Pos.
    Part PartAt(int offset) const {
        if (offset < Arrow()) return LineUp;
        if (offset >= Length() - Arrow()) return LineDown;
        const int t = ThumbStart(Pos);
        if (offset < t) return PageUp;
        if (offset >= t + ThumbSize()) return PageDown;
        return Thumb;
    }
    void Tell(WORD code, int pos) const {
        // The position has just 16 bits in this message. A parent with a larger range should ask
        // for SIF_TRACKPOS while the thumb moves, which gives the full number.
        SendMessage(Parent(), Vertical() ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, static_cast<WORD>(pos)),
                    reinterpret_cast<LPARAM>(Hwnd));
    }
    int Along(LPARAM lParam) const { return Vertical() ? GET_Y_LPARAM(lParam) : GET_X_LPARAM(lParam); }
    void SetInfo(const SCROLLINFO& info) {
        if (info.fMask & SIF_RANGE) {
            Min = info.nMin;
            // A maximum below the minimum is raised to it, so the clamps that follow have proper
            // bounds.
            Max = std::max(info.nMin, info.nMax);
        }
        if (info.fMask & SIF_PAGE) Page = info.nPage;
        if (info.fMask & SIF_POS) Pos = info.nPos;
        // Comes after range and page are both in, since MaxPos depends on them. This also pulls in
        // an old position that a smaller range no longer allows.
        Pos = std::clamp(Pos, Min, MaxPos());
        Redraw();
    }

    LRESULT Proc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        switch (msg) {
        case SBM_SETPOS: {
            const int old = Pos;
            Pos = std::clamp(static_cast<int>(wParam), Min, MaxPos());
            if (lParam) Redraw();
            return old;
        }
        case SBM_GETPOS:
            return Pos;
        case SBM_SETRANGE:
            Min = static_cast<int>(wParam);
            Max = std::max(Min, static_cast<int>(lParam));
            Pos = std::clamp(Pos, Min, MaxPos());
            Redraw();
            return Pos;
        case SBM_GETRANGE:
            if (wParam) *reinterpret_cast<int*>(wParam) = Min;
            if (lParam) *reinterpret_cast<int*>(lParam) = Max;
            return 0;
        case SBM_SETSCROLLINFO:
            if (!lParam) return Pos;
            SetInfo(*reinterpret_cast<const SCROLLINFO*>(lParam));
            return Pos;
        case SBM_GETSCROLLINFO: {
            if (!lParam) return FALSE;
            auto* info = reinterpret_cast<SCROLLINFO*>(lParam);
            if (info->fMask & SIF_RANGE) info->nMin = Min, info->nMax = Max;
            if (info->fMask & SIF_PAGE) info->nPage = Page;
            if (info->fMask & SIF_POS) info->nPos = Pos;
            // During a drag this is the dragged position, while SIF_POS still reports the one last
            // set.
            if (info->fMask & SIF_TRACKPOS) info->nTrackPos = Pressed == Thumb ? TrackPos : Pos;
            return TRUE;
        }
        case WM_LBUTTONDOWN: {
            const int at = Along(lParam);
            // Stored before the parent is told, so that a handler asking for the state sees the
            // press.
            Pressed = PartAt(at);
            SetCapture(Hwnd);
            switch (Pressed) {
            case LineUp:
                Tell(SB_LINEUP, 0);
                break;
            case LineDown:
                Tell(SB_LINEDOWN, 0);
                break;
            case PageUp:
                Tell(SB_PAGEUP, 0);
                break;
            case PageDown:
                Tell(SB_PAGEDOWN, 0);
                break;
            case Thumb:
                Grab = at - ThumbStart(Pos);
                TrackPos = Pos;
                break;
            case None:
                break;
            }
            return 0;
        }
        case WM_MOUSEMOVE:
            if (Pressed == Thumb) {
                // The same geometry as ThumbStart, read backwards, with the grip taken off so that
                // the offset is that of the thumb's start.
                const int p = ValueAt(Along(lParam) - Grab, Arrow(), Length() - 2 * Arrow() - ThumbSize(),
                                      Min, MaxPos());
                // The parent hears only when the value changes; several pixels may stand for the
                // same one.
                if (p != TrackPos) {
                    TrackPos = p;
                    Tell(SB_THUMBTRACK, p);
                }
            }
            return 0;
        case WM_LBUTTONUP:
            if (Pressed != None) {
                // Kept aside because ReleaseCapture sends WM_CAPTURECHANGED, which resets Pressed.
                // A drag ends with its final position, and SB_ENDSCROLL closes any kind of press.
                const Part was = Pressed;
                Pressed = None;
                ReleaseCapture();
                if (was == Thumb) Tell(SB_THUMBPOSITION, TrackPos);
                Tell(SB_ENDSCROLL, 0);
            }
            return 0;
        case WM_CAPTURECHANGED:
            Pressed = None;
            return 0;
        default:
            return Default(msg, wParam, lParam);
        }
    }

    void Paint() override {
        ControlPaint p(*this);
        RECT r = ClientRect();
        FillRect(p.Dc, &r, Brush(WM_CTLCOLORSCROLLBAR, p.Dc, COLOR_SCROLLBAR));
        const int a = Arrow();
        RECT first = Vertical() ? RECT{0, 0, r.right, a} : RECT{0, 0, a, r.bottom};
        RECT last =
            Vertical() ? RECT{0, r.bottom - a, r.right, r.bottom} : RECT{r.right - a, 0, r.right, r.bottom};
        DrawFrameControl(p.Dc, &first, DFC_SCROLL, Vertical() ? DFCS_SCROLLUP : DFCS_SCROLLLEFT);
        DrawFrameControl(p.Dc, &last, DFC_SCROLL, Vertical() ? DFCS_SCROLLDOWN : DFCS_SCROLLRIGHT);
        // While the thumb is held it is drawn where the drag has brought it, otherwise at the set
        // position.
        const int t = ThumbStart(Pressed == Thumb ? TrackPos : Pos);
        RECT thumb =
            Vertical() ? RECT{0, t, r.right, t + ThumbSize()} : RECT{t, 0, t + ThumbSize(), r.bottom};
        FillRect(p.Dc, &thumb, GetSysColorBrush(COLOR_BTNFACE));
        DrawEdge(p.Dc, &thumb, EDGE_RAISED, BF_RECT);
    }
};

// Unlike the scroll bar, this control moves its own position on user input and then reports it, so
// the parent need not set it back.
struct Trackbar : Control {
    int Min = 0;
    int Max = 100;
    int Pos = 0;
    int PageSize = 20;
    int LineSize = 1;
    bool Dragging = false;
    // A press beside the thumb is in progress. It is remembered so that the release still sends
    // the closing notifications.
    bool Paging = false;
    // Pointer offset from the thumb's centre when the drag began; the scroll bar measures from the
    // thumb's start instead.
    int Grab = 0;

    static constexpr int Margin = 10;   // from the control's end to the first and last thumb centre
    static constexpr int ThumbHalf = 5; // half the thumb's width along the bar

    bool Vertical() const { return (Style() & TBS_VERT) != 0; }
    int Length() const { return Vertical() ? ClientRect().bottom : ClientRect().right; }
    int Across() const { return Vertical() ? ClientRect().right : ClientRect().bottom; }
    int Span() const { return std::max(0, Length() - 2 * Margin); }
    // In a bar 220 pixels long the span is 200, so with 0 to 100 position 50 lies at 10 + 100 =
    // 110.
    int Centre(int pos) const { return OffsetOf(pos, Margin, Span(), Min, Max); }
    RECT ThumbRect() const {
        const int c = Centre(Pos);
        const int a = Across();
        // The one added at the far side makes the thumb 11 pixels wide, an odd width with the
        // centre exactly in the middle.
        return Vertical() ? RECT{4, c - ThumbHalf, a - 4, c + ThumbHalf + 1}
                          : RECT{c - ThumbHalf, 4, c + ThumbHalf + 1, a - 4};
    }
    RECT ChannelRect() const {
        const int mid = Across() / 2;
        return Vertical() ? RECT{mid - 2, Margin, mid + 2, Length() - Margin}
                          : RECT{Margin, mid - 2, Length() - Margin, mid + 2};
    }
    int Along(LPARAM lParam) const { return Vertical() ? GET_Y_LPARAM(lParam) : GET_X_LPARAM(lParam); }
    void Tell(WORD code, int pos) const {
        SendMessage(Parent(), Vertical() ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, static_cast<WORD>(pos)),
                    reinterpret_cast<LPARAM>(Hwnd));
    }
    // Clamps, and tells whether the position really changed, which the drag uses to report each
    // value once.
    bool Move(int pos) {
        pos = std::clamp(pos, Min, Max);
        if (pos == Pos) return false;
        Pos = pos;
        Redraw();
        return true;
    }
    // A step asked for by a key or a press beside the thumb.
    void Step(WORD code, int pos) {
        // The code is sent even when the thumb is already at the end and cannot move. It carries
        // the clamped position, not the one asked for.
        Move(pos);
        Tell(code, Pos);
    }

    LRESULT Proc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        switch (msg) {
        case TBM_GETPOS:
            return Pos;
        case TBM_GETRANGEMIN:
            return Min;
        case TBM_GETRANGEMAX:
            return Max;
        case TBM_SETPOS:
            // A position outside the range is clamped into it.
            Pos = std::clamp(static_cast<int>(lParam), Min, Max);
            if (wParam) Redraw();
            return 0;
        case TBM_SETRANGE:
            // Both ends are packed as signed 16-bit halves, so the cast to SHORT keeps negative
            // bounds. Wider ranges need TBM_SETRANGEMIN and TBM_SETRANGEMAX.
            Min = static_cast<SHORT>(LOWORD(static_cast<uintptr_t>(lParam)));
            Max = std::max(Min, static_cast<int>(static_cast<SHORT>(HIWORD(static_cast<uintptr_t>(lParam)))));
            Pos = std::clamp(Pos, Min, Max);
            if (wParam) Redraw();
            return 0;
        case TBM_SETRANGEMIN:
            // A minimum above the present maximum is cut to it. When moving the range upwards, set
            // the maximum first.
            Min = std::min(static_cast<int>(lParam), Max);
            Pos = std::clamp(Pos, Min, Max);
            if (wParam) Redraw();
            return 0;
        case TBM_SETRANGEMAX:
            // The counterpart: a maximum below the minimum is raised to it, so when moving the
            // range downwards, set the minimum first.
            Max = std::max(static_cast<int>(lParam), Min);
            Pos = std::clamp(Pos, Min, Max);
            if (wParam) Redraw();
            return 0;
        case TBM_SETPAGESIZE: {
            const int old = PageSize;
            PageSize = static_cast<int>(lParam);
            return old;
        }
        case TBM_GETPAGESIZE:
            return PageSize;
        case TBM_SETLINESIZE: {
            const int old = LineSize;
            LineSize = static_cast<int>(lParam);
            return old;
        }
        case TBM_GETLINESIZE:
            return LineSize;
        case TBM_GETTHUMBRECT:
            if (lParam) *reinterpret_cast<RECT*>(lParam) = ThumbRect();
            return 0;
        case TBM_GETCHANNELRECT:
            if (lParam) *reinterpret_cast<RECT*>(lParam) = ChannelRect();
            return 0;
        case WM_GETDLGCODE:
            return DLGC_WANTARROWS;
        case WM_LBUTTONDOWN: {
            SetFocus(Hwnd);
            SetCapture(Hwnd);
            const RECT thumb = ThumbRect();
            const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            const int at = Along(lParam);
            if (PtInRect(&thumb, p)) {
                Dragging = true;
                // Measured from the centre, because the drag turns the pointer back into a value
                // with the centre's range, Margin and Span.
                Grab = at - Centre(Pos);
            } else {
                Paging = true;
                // A page is moved once per press, towards the side that was pressed.
                if (at < Centre(Pos))
                    Step(TB_PAGEUP, Pos - PageSize);
                else
                    Step(TB_PAGEDOWN, Pos + PageSize);
            }
            return 0;
        }
        case WM_MOUSEMOVE:
            if (Dragging && Move(ValueAt(Along(lParam) - Grab, Margin, Span(), Min, Max)))
                Tell(TB_THUMBTRACK, Pos);
            return 0;
        case WM_LBUTTONUP:
            if (Dragging || Paging) {
                // Noted before the flags are cleared. They are cleared before ReleaseCapture, so
                // its WM_CAPTURECHANGED finds nothing left to do; then the final position, the end
                // of tracking and NM_RELEASEDCAPTURE go out in that order.
                const bool dragged = Dragging;
                Dragging = Paging = false;
                ReleaseCapture();
                if (dragged) Tell(TB_THUMBPOSITION, Pos);
                Tell(TB_ENDTRACK, 0);
                Notify(NM_RELEASEDCAPTURE);
            }
            return 0;
        case WM_CAPTURECHANGED:
            Dragging = Paging = false;
            return 0;
        case WM_KEYDOWN:
            switch (wParam) {
            case VK_LEFT:
            case VK_UP:
                // Left and Up lower the value whichever way the bar lies, so in a vertical bar Up
                // moves the thumb towards the top, where Min is.
                Step(TB_LINEUP, Pos - LineSize);
                break;
            case VK_RIGHT:
            case VK_DOWN:
                Step(TB_LINEDOWN, Pos + LineSize);
                break;
            case VK_PRIOR:
                Step(TB_PAGEUP, Pos - PageSize);
                break;
            case VK_NEXT:
                Step(TB_PAGEDOWN, Pos + PageSize);
                break;
            case VK_HOME:
                Step(TB_TOP, Min);
                break;
            case VK_END:
                Step(TB_BOTTOM, Max);
                break;
            default:
                return 0;
            }
            return 0;
        case WM_KEYUP:
            // Just the keys that step the thumb end a tracking; releasing another key sends
            // nothing.
            if (wParam == VK_LEFT || wParam == VK_RIGHT || wParam == VK_UP || wParam == VK_DOWN ||
                wParam == VK_PRIOR || wParam == VK_NEXT || wParam == VK_HOME || wParam == VK_END)
                Tell(TB_ENDTRACK, 0);
            return 0;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            return 0;
        default:
            return Default(msg, wParam, lParam);
        }
    }

    void Paint() override {
        ControlPaint p(*this);
        RECT r = ClientRect();
        FillRect(p.Dc, &r, Brush(WM_CTLCOLORSTATIC, p.Dc, COLOR_BTNFACE));
        RECT channel = ChannelRect();
        DrawEdge(p.Dc, &channel, EDGE_SUNKEN, BF_RECT);
        RECT thumb = ThumbRect();
        FillRect(p.Dc, &thumb, GetSysColorBrush(COLOR_BTNFACE));
        DrawEdge(p.Dc, &thumb, EDGE_RAISED, BF_RECT);
        if (Focused) DrawFocusRect(p.Dc, &r);
    }
};

// ---- The tab control -------------------------------------------------------------------------------------

struct TabControl : Control {
    struct Tab {
        std::string Text;
        LPARAM Param = 0;
    };
    std::vector<Tab> Tabs;
    // The chosen tab, or -1 while there are no tabs.
    int Cur = -1;

    int Count() const { return static_cast<int>(Tabs.size()); }
    // Three pixels above and below the text. Painting, hit tests and TCM_ADJUSTRECT all use this
    // height, so they agree.
    int StripHeight() const { return LineHeight() + 6; }
    RECT TabRect(int index) const {
        HDC dc = GetDC(Hwnd);
        HGDIOBJ old = SelectObject(dc, FontOrDefault());
        int x = 2;
        RECT r{};
        // Tabs have no stored places: widths are added up from the left each time. With texts 30
        // and 40 pixels wide, the first tab spans 2 to 44 and the second 44 to 96.
        for (int i = 0; i <= index && i < Count(); ++i) {
            const int w = TextWidth(dc, Tabs[i].Text) + 12;
            r = RECT{x, 2, x + w, StripHeight()};
            x += w;
        }
        SelectObject(dc, old);
        ReleaseDC(Hwnd, dc);
        return r;
    }
    void UserSelect(int index) {
        if (index < 0 || index >= Count() || index == Cur) return;
        // The parent is asked before anything changes, and a nonzero answer calls the switch off.
        // TCN_SELCHANGE follows once Cur is new, so the parent can read the tab to show.
        if (Notify(TCN_SELCHANGING)) return; // the parent keeps the page it has
        Cur = index;
        Redraw();
        Notify(TCN_SELCHANGE);
    }

    LRESULT Proc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        switch (msg) {
        case TCM_GETITEMCOUNT:
            return Count();
        case TCM_INSERTITEM: {
            const auto* item = reinterpret_cast<const TCITEM*>(lParam);
            if (!item) return -1;
            // An index past the end appends, and a negative one inserts at the front.
            const int at = std::clamp(static_cast<int>(wParam), 0, Count());
            Tab t;
            if ((item->mask & TCIF_TEXT) && item->pszText) t.Text = item->pszText;
            if (item->mask & TCIF_PARAM) t.Param = item->lParam;
            Tabs.insert(Tabs.begin() + at, t);
            // The first tab becomes the chosen one without a notification, so the parent has to
            // show its page itself. Later inserts at or before the chosen tab push Cur along with
            // it.
            if (Cur < 0)
                Cur = 0;
            else if (Cur >= at)
                ++Cur;
            Redraw();
            return at;
        }
        case TCM_SETITEM:
        case TCM_GETITEM: {
            auto* item = reinterpret_cast<TCITEM*>(lParam);
            const int i = static_cast<int>(wParam);
            if (!item || i < 0 || i >= Count()) return FALSE;
            if (msg == TCM_SETITEM) {
                if ((item->mask & TCIF_TEXT) && item->pszText) Tabs[i].Text = item->pszText;
                if (item->mask & TCIF_PARAM) Tabs[i].Param = item->lParam;
                Redraw();
            } else {
                if ((item->mask & TCIF_TEXT) && item->pszText && item->cchTextMax > 0) {
                    // The text is cut to the caller's buffer, with one byte kept for the NUL.
                    const size_t n = std::min(Tabs[i].Text.size(), static_cast<size_t>(item->cchTextMax - 1));
                    std::memcpy(item->pszText, Tabs[i].Text.data(), n);
                    item->pszText[n] = 0;
                }
                if (item->mask & TCIF_PARAM) item->lParam = Tabs[i].Param;
            }
            return TRUE;
        }
        case TCM_DELETEITEM: {
            const int i = static_cast<int>(wParam);
            if (i < 0 || i >= Count()) return FALSE;
            Tabs.erase(Tabs.begin() + i);
            // When the chosen tab goes, the one that moves into its place is chosen, or the new
            // last one: deleting tab 2 of three leaves 1. The parent is not notified.
            if (Cur == i)
                Cur = Count() ? std::min(i, Count() - 1) : -1;
            else if (Cur > i)
                --Cur;
            Redraw();
            return TRUE;
        }
        case TCM_DELETEALLITEMS:
            Tabs.clear();
            Cur = -1;
            Redraw();
            return TRUE;
        case TCM_GETITEMRECT:
            if (!lParam || static_cast<int>(wParam) < 0 || static_cast<int>(wParam) >= Count()) return FALSE;
            *reinterpret_cast<RECT*>(lParam) = TabRect(static_cast<int>(wParam));
            return TRUE;
        case TCM_GETCURSEL:
            return Cur;
        case TCM_SETCURSEL: {
            const int i = static_cast<int>(wParam);
            if (i < 0 || i >= Count()) return -1;
            // Returns the tab chosen before, and sends neither TCN_SELCHANGING nor TCN_SELCHANGE:
            // those are for the user's choices.
            const int old = Cur;
            Cur = i;
            Redraw();
            return old;
        }
        case TCM_ADJUSTRECT: {
            auto* r = reinterpret_cast<RECT*>(lParam);
            if (!r) return 0;
            const int strip = StripHeight();
            // Nonzero grows a page area to the control size it needs; zero shrinks the control's
            // area to that of the page. With a 22-pixel strip the top moves by 26 and the other
            // sides by 4, so the two directions undo each other.
            if (wParam) {
                r->left -= 4, r->right += 4, r->bottom += 4, r->top -= strip + 4;
            } else {
                r->left += 4, r->right -= 4, r->bottom -= 4, r->top += strip + 4;
            }
            return 0;
        }
        case WM_GETDLGCODE:
            return DLGC_WANTARROWS;
        case WM_LBUTTONDOWN: {
            const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            for (int i = 0; i < Count(); ++i) {
                const RECT t = TabRect(i);
                if (PtInRect(&t, p)) {
                    SetFocus(Hwnd);
                    // The focus is taken first, even when the tab pressed is already the chosen
                    // one, in which case UserSelect does nothing.
                    UserSelect(i);
                    break;
                }
            }
            return 0;
        }
        case WM_KEYDOWN:
            if (wParam == VK_LEFT) UserSelect(Cur - 1);
            if (wParam == VK_RIGHT) UserSelect(Cur + 1);
            return 0;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            return 0;
        default:
            return Default(msg, wParam, lParam);
        }
    }

    void Paint() override {
        ControlPaint p(*this);
        RECT r = ClientRect();
        FillRect(p.Dc, &r, Brush(WM_CTLCOLORDLG, p.Dc, COLOR_BTNFACE));
        const int strip = StripHeight();
        // The body is drawn before the tabs, so that the chosen one can cover its top edge.
        RECT body{r.left, r.top + strip, r.right, r.bottom};
        DrawEdge(p.Dc, &body, EDGE_RAISED, BF_RECT);
        SetTextColor(p.Dc, GetSysColor(COLOR_BTNTEXT));
        for (int i = 0; i < Count(); ++i) {
            RECT t = TabRect(i);
            if (i == Cur) {
                // The chosen tab stands 2 pixels higher than its neighbours.
                t.top -= 2;
                t.bottom += 1; // the chosen tab joins the body
            }
            FillRect(p.Dc, &t, GetSysColorBrush(COLOR_BTNFACE));
            // No bottom edge, so the chosen tab opens into the body below.
            DrawEdge(p.Dc, &t, EDGE_RAISED, BF_LEFT | BF_TOP | BF_RIGHT);
            DrawTextIn(p.Dc, Tabs[i].Text, t, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
            if (i == Cur && Focused) {
                RECT f = t;
                InflateRect(&f, -3, -3);
                DrawFocusRect(p.Dc, &f);
            }
        }
    }
};

struct ClassEntry {
    const char* Name;
    WNDPROC Proc;
    UINT Style;
    int Background; // system colour index, or -1 for none
};

// The one list of control classes: both the name test and the registration run over it, so a new
// control needs an entry here and nothing else in those two.
const std::vector<ClassEntry>& ClassTable() {
    static const std::vector<ClassEntry> table{
        {WC_BUTTON, &ControlProc<Button>, CS_DBLCLKS | CS_PARENTDC, COLOR_BTNFACE},
        {WC_EDIT, &ControlProc<Edit>, CS_DBLCLKS | CS_PARENTDC, COLOR_WINDOW},
        {WC_STATIC, &ControlProc<Static>, CS_PARENTDC, COLOR_BTNFACE},
        {WC_LISTBOX, &ControlProc<ListBox>, CS_DBLCLKS, COLOR_WINDOW},
        {WC_COMBOBOX, &ControlProc<ComboBox>, CS_DBLCLKS | CS_PARENTDC, COLOR_WINDOW},
        {WC_SCROLLBAR, &ControlProc<ScrollBarControl>, CS_DBLCLKS | CS_PARENTDC, COLOR_SCROLLBAR},
        {TRACKBAR_CLASS, &ControlProc<Trackbar>, CS_DBLCLKS, COLOR_BTNFACE},
        {WC_TABCONTROL, &ControlProc<TabControl>, CS_DBLCLKS, COLOR_BTNFACE},
    };
    return table;
}

} // namespace

bool IsControlClassName(LPCSTR name) {
    // A class may be given by an atom, a small number in place of a pointer. That has to be ruled
    // out before the name is read as text.
    if (!name || IS_INTRESOURCE(name)) return false;
    // Class names are compared without regard to case, so both sides are turned to upper case.
    const std::string upper = detail::UpperAscii(name);
    for (const ClassEntry& e : ClassTable())
        if (detail::UpperAscii(e.Name) == upper) return true;
    return false;
}

void RegisterControlClasses() {
    for (const ClassEntry& e : ClassTable()) {
        WNDCLASSEX existing;
        // A class that is already registered is left as it is, so calling this again does no harm.
        if (GetClassInfoEx(nullptr, e.Name, &existing)) continue;
        WNDCLASSEX wc;
        // CS_GLOBALCLASS makes the class available to every module in the process, not just the
        // one that registers it.
        wc.style = e.Style | CS_GLOBALCLASS;
        wc.lpfnWndProc = e.Proc;
        // One side is made a std::string so that the names are compared as text; comparing two
        // char pointers would compare addresses.
        wc.hCursor = LoadCursor(nullptr, e.Name == std::string(WC_EDIT) ? IDC_IBEAM : IDC_ARROW);
        // A system colour stands in for a brush as its index plus one, because index 0 is a valid
        // colour and would otherwise look like a null brush.
        wc.hbrBackground =
            e.Background >= 0 ? reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(e.Background + 1)) : nullptr;
        wc.lpszClassName = e.Name;
        RegisterClassEx(&wc);
    }
}

} // namespace win32
