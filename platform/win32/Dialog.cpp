// The dialog manager.
#include "platform/win32/Dialog.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "platform/win32/EventLoop.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/Input.h"
#include "platform/win32/Message.h"
#include "platform/win32/System.h"
#include "platform/win32/Text.h"
#include "platform/win32/Window.h"

namespace {

// State of one dialog, from WM_NCCREATE to WM_NCDESTROY. It is held by shared_ptr because a
// message handler or the modal loop may still need it after the window and its map entry are gone.
struct DialogInfo {
    DLGPROC Proc;
    HFONT Font = nullptr;
    // Becomes true only for a font made from the template, which must be deleted with the dialog.
    // The stock font leaves it false.
    bool OwnsFont = false;
    // Pixels for 4 horizontal dialog units, and BaseY those for 8 vertical ones. Both are measured
    // from the font before the first conversion.
    int BaseX = 6;
    int BaseY = 13;
    // Set by EndDialog and polled by the modal loop as its end condition.
    bool Ended = false;
    INT_PTR Result = 0;
    // Zero means that no default was set by DM_SETDEFID, and DM_GETDEFID then searches the
    // children.
    WORD DefId = 0;
};

std::map<HWND, std::shared_ptr<DialogInfo>>& Dialogs() {
    static std::map<HWND, std::shared_ptr<DialogInfo>> map;
    return map;
}

// The dialog being made: its procedure hears the window's first messages.
std::shared_ptr<DialogInfo>& Pending() {
    // Bridges the gap until the handle is known: CreateWindowEx sends messages before it returns,
    // so DefDlgProc takes the record from here at WM_NCCREATE.
    static std::shared_ptr<DialogInfo> pending;
    return pending;
}

// The pointer is good only while the map entry exists. Code that sends messages which could
// destroy the dialog should hold the shared_ptr instead.
DialogInfo* InfoOf(HWND dialog) {
    auto it = Dialogs().find(dialog);
    return it == Dialogs().end() ? nullptr : it->second.get();
}

void EnsureDialogClass() {
    WNDCLASSEX existing;
    if (GetClassInfoEx(nullptr, DIALOG_CLASS_NAME, &existing)) return;
    WNDCLASSEX wc;
    wc.style = CS_DBLCLKS | CS_SAVEBITS | CS_GLOBALCLASS;
    wc.lpfnWndProc = &DefDlgProc;
    // Room for three pointer-sized DWLP_ slots. DefDlgProc uses DWLP_MSGRESULT to pass on the
    // dialog procedure's answer.
    wc.cbWndExtra = static_cast<int>(3 * sizeof(LONG_PTR));
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    // A class background may be a system colour index plus one, the offset keeping index 0
    // distinct from a null brush.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_BTNFACE + 1));
    wc.lpszClassName = DIALOG_CLASS_NAME;
    RegisterClassEx(&wc);
}

// Average character width and height of a font, as dialog units are counted.
void BaseUnitsOf(HFONT font, int& x, int& y) {
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font ? static_cast<HGDIOBJ>(font) : GetStockObject(DEFAULT_GUI_FONT));
    TEXTMETRICA tm;
    GetTextMetrics(dc, &tm);
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    SIZE size{};
    GetTextExtentPoint32A(dc, letters, 52, &size);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    // Averages the 52 letters and rounds to the nearest pixel: a width of 338 gives 338 / 26 = 13,
    // then (13 + 1) / 2 = 7 for an average of 6.5. The minimum of 1 keeps units from collapsing to
    // nothing.
    x = std::max<int>(1, (size.cx / 26 + 1) / 2);
    y = std::max<int>(1, tm.tmHeight);
}

// Converts the edges and not the size, so that neighbours which touch in units also touch in
// pixels. With bx = 6, x = 5 and cx = 5 the edges are 8 and 15, a width of 7, though 5 units alone
// would round to 8.
RECT MapUnits(int bx, int by, int x, int y, int cx, int cy) {
    return RECT{MulDiv(x, bx, 4), MulDiv(y, by, 8), MulDiv(x + cx, bx, 4), MulDiv(y + cy, by, 8)};
}

bool IsTabStop(HWND h) {
    const auto style = static_cast<DWORD>(GetWindowLong(h, GWL_STYLE));
    return (style & WS_TABSTOP) && (style & WS_VISIBLE) && !(style & WS_DISABLED);
}

// With a message the control can answer for that very key; with null it describes itself in
// general.
LRESULT DialogCode(HWND h, MSG* msg) {
    return h ? SendMessage(h, WM_GETDLGCODE, msg ? msg->wParam : 0, reinterpret_cast<LPARAM>(msg)) : 0;
}

// The focused window when it is inside the dialog, else null.
HWND FocusedItem(HWND dialog) {
    HWND f = GetFocus();
    return f && IsChild(dialog, f) ? f : nullptr;
}

// The dialog's items in their order; a child that holds controls of its own (WS_EX_CONTROLPARENT, such as
// a page of a property sheet) gives its items in its place.
void CollectItems(HWND parent, std::vector<HWND>& out) {
    for (HWND h = GetWindow(parent, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
        const auto ex = static_cast<DWORD>(GetWindowLong(h, GWL_EXSTYLE));
        const auto style = static_cast<DWORD>(GetWindowLong(h, GWL_STYLE));
        // A hidden or disabled container is listed as a plain item instead, which keeps its
        // controls out of the tab order.
        if ((ex & WS_EX_CONTROLPARENT) && (style & WS_VISIBLE) && !(style & WS_DISABLED))
            CollectItems(h, out);
        else
            out.push_back(h);
    }
}

void FocusItem(HWND item) {
    if (!item) return;
    SetFocus(item);
    // Selects the whole text, so that typing replaces it. Only controls that report DLGC_HASSETSEL
    // are sent the message.
    if (DialogCode(item, nullptr) & DLGC_HASSETSEL) SendMessage(item, EM_SETSEL, 0, -1);
}

// Presses a button for the keyboard: the dialog hears BN_CLICKED from it (a disabled button only beeps).
void PressButton(HWND dialog, int id) {
    HWND button = GetDlgItem(dialog, id);
    if (button && !IsWindowEnabled(button)) {
        MessageBeep(0);
        return;
    }
    // Sent even when the dialog has no such button, then with a null handle. Escape thus reaches a
    // dialog without a Cancel button as IDCANCEL.
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED),
                reinterpret_cast<LPARAM>(button));
}

} // namespace

// Window procedure of every dialog: it offers each message to the dialog's own procedure and
// applies the defaults below when that returns 0 or when there is none.
LRESULT DefDlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCREATE && Pending()) {
        Dialogs()[dialog] = Pending();
        // Emptied at once, so that another dialog created while this one is still being made
        // cannot take the same record.
        Pending() = nullptr;
    }
    // The copy keeps the record alive through the call below, in which the procedure may destroy
    // the dialog and so erase the map entry.
    std::shared_ptr<DialogInfo> info;
    if (auto it = Dialogs().find(dialog); it != Dialogs().end()) info = it->second;
    if (info && info->Proc) {
        // Clears the answer to an earlier message. A nested message to the same dialog clears it
        // too, so a procedure should set DWLP_MSGRESULT last, just before it returns TRUE.
        SetWindowLongPtr(dialog, DWLP_MSGRESULT, 0);
        const INT_PTR handled = info->Proc(dialog, msg, wParam, lParam);
        if (handled) {
            // These messages answer with the return value itself, for the colour messages a brush,
            // and bypass DWLP_MSGRESULT.
            if (msg == WM_INITDIALOG || (msg >= WM_CTLCOLORMSGBOX && msg <= WM_CTLCOLORSTATIC))
                return handled;
            if (msg == WM_NCDESTROY) Dialogs().erase(dialog);
            return IsWindow(dialog) ? GetWindowLongPtr(dialog, DWLP_MSGRESULT) : 0;
        }
    }
    switch (msg) {
    case WM_INITDIALOG:
        return TRUE;
    case WM_CLOSE:
        // Closing does not destroy the window. It becomes a Cancel command, and the dialog
        // procedure decides what follows; a disabled Cancel button blocks it with a beep.
        PressButton(dialog, IDCANCEL);
        return 0;
    case WM_SETFONT:
        if (info) info->Font = reinterpret_cast<HFONT>(wParam);
        return 0;
    case WM_GETFONT:
        return info ? reinterpret_cast<LRESULT>(info->Font) : 0;
    case DM_GETDEFID: {
        // The id is in the low word and DC_HASDEFID in the high word, which lets a caller tell an
        // answer from the plain 0 for no default.
        if (info && info->DefId) return MAKELRESULT(info->DefId, DC_HASDEFID);
        for (HWND h = GetWindow(dialog, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT))
            if (DialogCode(h, nullptr) & DLGC_DEFPUSHBUTTON)
                return MAKELRESULT(static_cast<WORD>(GetDlgCtrlID(h)), DC_HASDEFID);
        return 0;
    }
    case DM_SETDEFID: {
        if (!info) return FALSE;
        const auto id = static_cast<WORD>(wParam);
        for (HWND h = GetWindow(dialog, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
            const LRESULT code = DialogCode(h, nullptr);
            // Only buttons whose state has to change are restyled: the chosen one if it is not yet
            // the default, and any other that still is.
            if (GetDlgCtrlID(h) == id && (code & DLGC_UNDEFPUSHBUTTON))
                SendMessage(h, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
            else if (GetDlgCtrlID(h) != id && (code & DLGC_DEFPUSHBUTTON))
                SendMessage(h, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
        }
        // Remembered even if no child has this id, and from then on preferred to the search in
        // DM_GETDEFID.
        info->DefId = id;
        return TRUE;
    }
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
        // The text background matches the returned brush, so that labels do not stand out as
        // patches on the dialog.
        SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_BTNFACE));
        SetTextColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_BTNTEXT));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    case WM_NCDESTROY: {
        // The children, which draw with the dialog's font, are already gone at this message, so
        // the font can be deleted after the default handling.
        const LRESULT r = DefWindowProc(dialog, msg, wParam, lParam);
        if (info && info->OwnsFont) DeleteObject(info->Font);
        Dialogs().erase(dialog);
        return r;
    }
    default:
        return DefWindowProc(dialog, msg, wParam, lParam);
    }
}

// Builds the dialog hidden, in a fixed order: font, base units, window, items, WM_INITDIALOG, and
// only then showing and focus. Returns null if the window or any item cannot be made.
HWND CreateDialogIndirectParam(HINSTANCE instance, LPCDLGTEMPLATE t, HWND parent, DLGPROC proc,
                               LPARAM initParam) {
    if (!t) return nullptr;
    EnsureDialogClass();
    auto info = std::make_shared<DialogInfo>();
    info->Proc = std::move(proc);
    if (!t->FontFace.empty() && t->PointSize > 0) {
        LOGFONTA lf{};
        // A negative height asks for the character height without internal leading. At 96 pixels
        // per inch, 8 points become -11.
        lf.lfHeight = -MulDiv(t->PointSize, 96, 72);
        lf.lfWeight = FW_NORMAL;
        lf.lfCharSet = DEFAULT_CHARSET;
        // The structure was zeroed and its last byte is not written, so a longer name is cut but
        // still terminated.
        std::strncpy(lf.lfFaceName, t->FontFace.c_str(), sizeof lf.lfFaceName - 1);
        info->Font = CreateFontIndirect(&lf);
        info->OwnsFont = info->Font != nullptr;
    }
    if (!info->Font) info->Font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    BaseUnitsOf(info->Font, info->BaseX, info->BaseY);

    // Kept hidden until the items exist and WM_INITDIALOG has run; the template's own flag is
    // applied at the end.
    const DWORD style = t->Style & ~WS_VISIBLE;
    RECT r = MapUnits(info->BaseX, info->BaseY, t->x, t->y, t->cx, t->cy);
    // For a dialog that is not a child the template gives the client area, so the frame is added
    // around it. A child dialog keeps its mapped rectangle.
    if (!(style & WS_CHILD)) {
        RECT frame{0, 0, r.right - r.left, r.bottom - r.top};
        AdjustWindowRectEx(&frame, style, FALSE, t->ExStyle);
        const int w = frame.right - frame.left;
        const int h = frame.bottom - frame.top;
        if (t->Style & DS_CENTER) {
            RECT around{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
            if (parent) GetWindowRect(parent, &around);
            // Centres the outer size, frame included: on a screen 1920 wide a dialog of 400 starts
            // at 760. With a parent its window rectangle takes the screen's place.
            r.left = around.left + (around.right - around.left - w) / 2;
            r.top = around.top + (around.bottom - around.top - h) / 2;
        } else if (parent) {
            // Template positions count from the parent's client area, while a top-level window is
            // placed in screen coordinates.
            POINT origin{0, 0};
            ClientToScreen(parent, &origin);
            r.left += origin.x;
            r.top += origin.y;
        }
        r.right = r.left + w;
        r.bottom = r.top + h;
    }
    Pending() = info;
    HWND dialog = CreateWindowEx(t->ExStyle, DIALOG_CLASS_NAME, t->Caption.c_str(), style, r.left, r.top,
                                 r.right - r.left, r.bottom - r.top, parent, nullptr, instance, nullptr);
    // Needed when creation failed before WM_NCCREATE, or the next dialog would pick up this
    // record.
    Pending() = nullptr;
    if (!dialog) {
        if (info->OwnsFont) DeleteObject(info->Font);
        return nullptr;
    }
    SendMessage(dialog, WM_SETFONT, reinterpret_cast<WPARAM>(info->Font), FALSE);
    for (const win32::DialogItemTemplate& item : t->Items) {
        const RECT ir = MapUnits(info->BaseX, info->BaseY, item.x, item.y, item.cx, item.cy);
        HWND child =
            CreateWindowEx(item.ExStyle, item.ClassName.c_str(), item.Text.c_str(), item.Style | WS_CHILD,
                           ir.left, ir.top, ir.right - ir.left, ir.bottom - ir.top, dialog,
                           reinterpret_cast<HMENU>(static_cast<uintptr_t>(item.Id)), instance, nullptr);
        if (!child) {
            // One missing item fails the whole dialog, and destroying it takes the children made
            // so far with it.
            DestroyWindow(dialog);
            return nullptr;
        }
        SendMessage(child, WM_SETFONT, reinterpret_cast<WPARAM>(info->Font), FALSE);
    }
    // Found while the dialog is still hidden, which works because IsTabStop reads each control's
    // own style bits and not whether it can be seen on screen.
    HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE);
    const LRESULT focusFirst = SendMessage(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), initParam);
    // The procedure may have destroyed the dialog during WM_INITDIALOG.
    if (!IsWindow(dialog)) return nullptr;
    if (t->Style & WS_VISIBLE) ShowWindow(dialog, SW_SHOW);
    // A focus that the procedure has already set inside the dialog is left alone.
    if (focusFirst && !FocusedItem(dialog)) FocusItem(first);
    return dialog;
}

INT_PTR DialogBoxIndirectParam(HINSTANCE instance, LPCDLGTEMPLATE t, HWND parent, DLGPROC proc,
                               LPARAM initParam) {
    HWND owner = parent ? GetAncestor(parent, GA_ROOT) : nullptr;
    // Only an owner disabled here is enabled again. With nested dialogs an outer owner that was
    // already disabled stays so.
    const bool disableOwner = owner && IsWindowEnabled(owner);
    if (disableOwner) EnableWindow(owner, FALSE);
    // Undoes the modal state on each way out, including a failed creation, where Dialog is still
    // null.
    struct Restore {
        HWND Owner;
        bool Enable;
        HWND Dialog = nullptr;
        ~Restore() {
            // The owner comes back before the dialog goes, so that activation returns to it.
            if (Enable && IsWindow(Owner)) EnableWindow(Owner, TRUE);
            if (Dialog && IsWindow(Dialog)) DestroyWindow(Dialog);
        }
    } restore{owner, disableOwner};
    HWND dialog = CreateDialogIndirectParam(instance, t, parent, std::move(proc), initParam);
    if (!dialog) return -1;
    restore.Dialog = dialog;
    // A shared copy, so that Ended and Result can be read after the window is destroyed.
    const auto info = Dialogs()[dialog];
    // The procedure may call EndDialog during WM_INITDIALOG; the dialog is then neither shown nor
    // run.
    if (!info->Ended) {
        ShowWindow(dialog, SW_SHOW);
        if (!FocusedItem(dialog)) FocusItem(GetNextDlgTabItem(dialog, nullptr, FALSE));
        win32::WaitRequest request;
        request.Kind = win32::WaitKind::ModalLoop;
        request.Caption = t->Caption;
        request.Text = t->Caption;
        request.Owner = parent;
        request.Detail = "dialog";
        win32::LoopOptions options;
        options.Name = "modal dialog '" + t->Caption + "'";
        options.PreTranslate = [dialog](MSG& m) { return IsDialogMessage(dialog, &m) != FALSE; };
        win32::RunModal(
            request, [&] { return info->Ended || !IsWindow(dialog); }, options);
    }
    // A dialog destroyed without EndDialog gives -1, the same as one that could not be created.
    return info->Ended ? info->Result : -1;
}

// Hides the dialog and records the result but does not destroy it. For a modal dialog the loop
// then stops and DialogBoxIndirectParam destroys the window; a modeless one remains for its
// creator to destroy.
BOOL EndDialog(HWND dialog, INT_PTR result) {
    DialogInfo* info = InfoOf(dialog);
    if (!info) return FALSE;
    info->Ended = true;
    info->Result = result;
    ShowWindow(dialog, SW_HIDE);
    return TRUE;
}

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
    std::vector<HWND> items;
    CollectItems(dialog, items);
    std::vector<HWND> stops;
    int at = -1;
    for (HWND h : items) {
        // The starting control is kept in the list even if it is no tab stop itself, to mark where
        // the search begins. An item also counts when the control is a window inside it.
        const bool holds = control && (h == control || IsChild(h, control));
        if (holds) at = static_cast<int>(stops.size());
        if (IsTabStop(h) || holds) stops.push_back(h);
    }
    if (stops.empty()) return nullptr;
    const int n = static_cast<int>(stops.size());
    const int step = previous ? -1 : 1;
    int i = at < 0 ? (previous ? n - 1 : 0) : at + step;
    // Takes at most n steps, so with a starting control the last one tried is that control itself,
    // the answer if it is the only stop.
    for (int k = 0; k < n; ++k, i += step) {
        // Wraps in both directions, also for a negative index: with n = 3, going back from 0 gives
        // -1, and ((-1 % 3) + 3) % 3 = 2.
        HWND h = stops[static_cast<size_t>(((i % n) + n) % n)];
        if (IsTabStop(h)) return h;
    }
    return nullptr;
}

// TRUE means that the message has been dealt with, dispatching included, so the caller must not
// dispatch it again. Messages for windows outside the dialog return FALSE untouched.
BOOL IsDialogMessage(HWND dialog, MSG* msg) {
    if (!msg || !IsWindow(dialog) || (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd))) return FALSE;
    if (msg->message == WM_KEYDOWN) {
        const LRESULT code = DialogCode(msg->hwnd, msg);
        switch (msg->wParam) {
        case VK_TAB:
            // Leaves the switch, so that a control which wants the key gets it by the normal
            // dispatch below.
            if (code & (DLGC_WANTTAB | DLGC_WANTALLKEYS)) break;
            FocusItem(GetNextDlgTabItem(dialog, FocusedItem(dialog), (GetKeyState(VK_SHIFT) & 0x8000) != 0));
            return TRUE;
        case VK_RETURN: {
            if (code & DLGC_WANTALLKEYS) break;
            HWND focus = FocusedItem(dialog);
            // A focused push button takes Enter ahead of the dialog's default button.
            if (focus && (DialogCode(focus, nullptr) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) {
                PressButton(dialog, GetDlgCtrlID(focus));
                return TRUE;
            }
            const auto def = static_cast<uintptr_t>(SendMessage(dialog, DM_GETDEFID, 0, 0));
            // Without any default button Enter is reported as IDOK.
            PressButton(dialog, HIWORD(def) == DC_HASDEFID ? LOWORD(def) : IDOK);
            return TRUE;
        }
        case VK_ESCAPE:
            if (code & DLGC_WANTALLKEYS) break;
            PressButton(dialog, IDCANCEL);
            return TRUE;
        default:
            break;
        }
    }
    TranslateMessage(msg);
    DispatchMessage(msg);
    return TRUE;
}

// Converts dialog units to pixels in place. With base units 6 and 13, {0, 0, 50, 14} becomes {0,
// 0, 75, 23}.
BOOL MapDialogRect(HWND dialog, RECT* rect) {
    DialogInfo* info = InfoOf(dialog);
    if (!info || !rect) return FALSE;
    *rect = MapUnits(info->BaseX, info->BaseY, rect->left, rect->top, rect->right - rect->left,
                     rect->bottom - rect->top);
    return TRUE;
}

// Width in the low word and height in the high word, measured for the default GUI font and not for
// a particular dialog's font.
LONG GetDialogBaseUnits() {
    int x = 0, y = 0;
    BaseUnitsOf(nullptr, x, y);
    return static_cast<LONG>(MAKELONG(static_cast<WORD>(x), static_cast<WORD>(y)));
}

BOOL SetDlgItemText(HWND dialog, int id, LPCSTR text) {
    HWND item = GetDlgItem(dialog, id);
    return item ? SetWindowText(item, text) : FALSE;
}

UINT GetDlgItemText(HWND dialog, int id, LPSTR buffer, int maxCount) {
    HWND item = GetDlgItem(dialog, id);
    if (!item) {
        // Leaves the caller an empty string and not stale contents when there is no such item.
        if (buffer && maxCount > 0) buffer[0] = 0;
        return 0;
    }
    return static_cast<UINT>(GetWindowText(item, buffer, maxCount));
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
    // The same bits read either way: 0xFFFFFFFF is written as "-1" when signed and as "4294967295"
    // otherwise.
    const std::string text = isSigned ? std::to_string(static_cast<int>(value)) : std::to_string(value);
    return SetDlgItemText(dialog, id, text.c_str());
}

UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned) {
    // Set first, so that each early return reports failure. A returned 0 alone does not tell an
    // error from a typed zero.
    if (translated) *translated = FALSE;
    std::string text = win32::GetDlgItemText(dialog, id);
    const size_t first = text.find_first_not_of(" \t");
    const size_t last = text.find_last_not_of(" \t");
    if (first == std::string::npos) return 0;
    text = text.substr(first, last - first + 1);
    // strtoll would accept a sign, so it is refused here for unsigned fields, even in "+5".
    if (!isSigned && (text[0] == '-' || text[0] == '+')) return 0;
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    // Rejects overflow, text without digits, and anything after the number, such as "12a".
    if (errno || !end || *end || end == text.c_str()) return 0;
    if (isSigned ? (v < INT_MIN || v > INT_MAX) : (v < 0 || v > static_cast<long long>(UINT_MAX))) return 0;
    if (translated) *translated = TRUE;
    return static_cast<UINT>(v);
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
    HWND item = GetDlgItem(dialog, id);
    if (!item) return FALSE;
    SendMessage(item, BM_SETCHECK, check, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
    HWND item = GetDlgItem(dialog, id);
    return item ? static_cast<UINT>(SendMessage(item, BM_GETCHECK, 0, 0)) : 0;
}

// Covers each id from first to last, so a group needs consecutive ids. Gaps are skipped, and a
// check outside the range clears the whole group.
BOOL CheckRadioButton(HWND dialog, int first, int last, int check) {
    for (int id = first; id <= last; ++id)
        CheckDlgButton(dialog, id, id == check ? BST_CHECKED : BST_UNCHECKED);
    return TRUE;
}

LRESULT SendDlgItemMessage(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam) {
    HWND item = GetDlgItem(dialog, id);
    return item ? SendMessage(item, msg, wParam, lParam) : 0;
}

namespace win32 {

std::string GetDlgItemText(HWND dialog, int id) {
    HWND item = ::GetDlgItem(dialog, id);
    return item ? GetWindowText(item) : std::string();
}

bool DialogEnded(HWND dialog, INT_PTR* result) {
    DialogInfo* info = InfoOf(dialog);
    // The caller's result is written only once the dialog has ended.
    if (!info || !info->Ended) return false;
    if (result) *result = info->Result;
    return true;
}

} // namespace win32

namespace win32 {

DialogItemTemplate DialogItem(const char* className, const char* text, int id, short x, short y, short cx,
                              short cy, DWORD style) {
    DialogItemTemplate item;
    item.ClassName = className;
    item.Text = text;
    item.Id = static_cast<WORD>(id);
    item.x = x, item.y = y, item.cx = cx, item.cy = cy;
    // Items are visible unless their style is changed afterwards. WS_CHILD is added when the
    // dialog creates them.
    item.Style = WS_VISIBLE | style;
    return item;
}

} // namespace win32
