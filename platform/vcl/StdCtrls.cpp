// Standard controls.
#include "platform/vcl/StdCtrls.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "platform/win32/Clipboard.h"
#include "platform/win32/Errors.h"
#include "platform/win32/Responder.h"

namespace vcl {

// ---- TButtonControl --------------------------------------------------------------------------------------

TButtonControl::TButtonControl(TComponent* AOwner) : TCustomControl(AOwner) {
    TabStop = true;
    FColor = clBtnFace;
}

// Space only arms the button here; the click comes from KeyUp. The inherited handler runs first,
// so if it clears the key the space is not seen. Zeroing the key marks it as used.
void TButtonControl::KeyDown(uint16_t& key, TShiftState shift) {
    TCustomControl::KeyDown(key, shift);
    if (key == VK_SPACE) {
        FSpaceDown = true;
        key = 0;
    }
}

// Clicks on release, and only if the press came to this control too: a space pressed elsewhere and
// released here finds FSpaceDown false and does nothing. The flag is cleared before Click, so the
// handler finds the button already up.
void TButtonControl::KeyUp(uint16_t& key, TShiftState shift) {
    TCustomControl::KeyUp(key, shift);
    if (key == VK_SPACE && FSpaceDown) {
        FSpaceDown = false;
        key = 0;
        Click();
    }
}

// The mouse cases only keep the pressed look and the focus up to date, then break out of the
// switch so that the inherited Dispatch gets the same message. WM_GETDLGCODE returns at once,
// because the inherited handling must not replace its answer.
void TButtonControl::Dispatch(TMessage& m) {
    switch (m.Msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (CanFocus() && !Focused()) SetFocus();
        FPressed = true;
        Invalidate();
        break;
    case WM_LBUTTONUP:
        FPressed = false;
        Invalidate();
        break;
    case WM_GETDLGCODE:
        m.Result = DLGC_WANTCHARS;
        return;
    default:
        break;
    }
    TCustomControl::Dispatch(m);
}

// ---- TButton ---------------------------------------------------------------------------------------------

TButton::TButton(TComponent* AOwner) : TButtonControl(AOwner) {
    SetBoundsFields(0, 0, 75, 25);
    // The assignment replaces the whole set left by the base constructors, so a style wanted from
    // there has to be named here again.
    ControlStyle = {csSetCaption, csDoubleClicks, csCaptureMouse, csClickEvents};
}

// The inherited method fills the structure first; the class name is written after it so that this
// one stands.
void TButton::CreateParams(TCreateParams& params) {
    TButtonControl::CreateParams(params);
    params.WinClassName = "TButton";
}

void TButton::Click() {
    // The form may be freed by the click's handler; read it first.
    TCustomForm* form = ParentForm();
    // Taken before the handler runs, so a handler that changes the button's own ModalResult
    // affects the next click and not this one.
    const TModalResult result = ModalResult;
    TButtonControl::Click();
    if (form && result != mrNone) form->ModalResult = result;
}

// Answers Enter for the default button and Escape for the cancel button without moving the focus.
// True means the click was made; a button that cannot take the focus returns false, so the caller
// can offer the key elsewhere.
bool TButton::HandleDialogKey(uint16_t key) {
    if ((key == VK_RETURN && Default) || (key == VK_ESCAPE && Cancel)) {
        if (!CanFocus()) return false;
        Click();
        return true;
    }
    return false;
}

namespace {

// The client area; a control whose window has no frame of its own gets its sunken border drawn here.
TRect FramedClient(TWinControl* control, TCanvas* canvas) {
    TRect r = control->ClientRect();
    // Client and outer sizes agree only when the window has no frame. A 121 by 21 control with a
    // client edge of 2 pixels a side has a client area of 117 by 17, so nothing is drawn here.
    // FormattingRect makes the same test and must stay in step with this one.
    if (r.Width() == control->Width() && r.Height() == control->Height()) DrawBorder(canvas, r, true, true);
    return r;
}

// A check box or radio button: the mark 13 pixels square beside the caption.
void PaintCheckControl(TCanvas* c, const TRect& client, const std::string& caption, UINT mark,
                       TAlignment alignment, bool enabled, bool focused) {
    c->FillRect(client);
    constexpr int32_t box = 13;
    // Centres the mark vertically: a client height of 17 puts it at (17 - 13) / 2 = 2. With
    // taLeftJustify the caption is on the left and the mark at the right edge; in a width of 97
    // the mark starts at 84 and the caption ends at 80, leaving 4 pixels between them.
    const int32_t top = client.Top + (client.Height() - box) / 2;
    const bool boxLeft = alignment != taLeftJustify;
    const int32_t left = boxLeft ? client.Left : client.Right - box;
    RECT br{left, top, left + box, top + box};
    DrawFrameControl(c->Handle(), &br, DFC_BUTTON, mark | (enabled ? 0u : DFCS_INACTIVE));
    TRect text = boxLeft ? TRect{left + box + 4, client.Top, client.Right, client.Bottom}
                         : TRect{client.Left, client.Top, left - 4, client.Bottom};
    DrawCaption(c, text, caption, DT_LEFT | DT_VCENTER | DT_SINGLELINE, enabled);
    if (focused && !caption.empty()) {
        // DT_CALCRECT measures the caption without drawing it and without centring it, so the
        // vertical place is worked out again below. With a height of 17 and a text height of 13, y
        // is 2 and the focus rectangle runs from 1 to 16.
        TRect measure = text;
        c->DrawText(measure, caption, DT_LEFT | DT_SINGLELINE | DT_CALCRECT);
        const int32_t h = measure.Height();
        const int32_t y = text.Top + (text.Height() - h) / 2;
        c->DrawFocusRect({measure.Left - 1, y - 1, measure.Right + 1, y + h + 1});
    }
}

} // namespace

void TButton::Paint() {
    TCanvas* c = Canvas();
    TRect r = ClientRect();
    c->Brush()->SetColor(clBtnFace);
    c->FillRect(r);
    // The mouse and the space bar keep separate flags, and either one makes the button look
    // pressed.
    const bool down = FPressed || FSpaceDown;
    if (Default || Focused()) {
        // The default button carries an extra dark outline.
        c->Brush()->SetColor(cl3DDkShadow);
        c->FrameRect(r);
        // The face moves in by one pixel so that it does not paint over the outline. The caption
        // and the focus rectangle below are placed from this smaller rectangle too.
        r = {r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1};
    }
    RECT face{r.Left, r.Top, r.Right, r.Bottom};
    DrawFrameControl(c->Handle(), &face, DFC_BUTTON, DFCS_BUTTONPUSH | (down ? DFCS_PUSHED : 0u));
    TRect text = r;
    // The caption moves one pixel right and down with the pressed face. The copy is moved and not
    // r, so the focus rectangle stays where it is.
    if (down) text = {text.Left + 1, text.Top + 1, text.Right + 1, text.Bottom + 1};
    DrawCaption(c, text, FText, DT_CENTER | DT_VCENTER | DT_SINGLELINE, FEnabled);
    if (Focused()) c->DrawFocusRect({r.Left + 3, r.Top + 3, r.Right - 3, r.Bottom - 3});
}

// ---- TCheckBox -------------------------------------------------------------------------------------------

TCheckBox::TCheckBox(TComponent* AOwner) : TButtonControl(AOwner) {
    SetBoundsFields(0, 0, 97, 17);
    ControlStyle = {csSetCaption, csDoubleClicks, csCaptureMouse, csClickEvents};
}

void TCheckBox::CreateParams(TCreateParams& params) {
    TButtonControl::CreateParams(params);
    params.WinClassName = "TCheckBox";
}

// Both user clicks and program changes end here. The state is stored before the click is raised,
// so a handler reads the new value, and setting the present state again raises nothing. The call
// names TButtonControl::Click because the class's own Click would move on to the next state and
// come back here.
void TCheckBox::SetState(TCheckBoxState state) {
    if (state == FState) return;
    FState = state;
    Invalidate();
    TButtonControl::Click();
}

// Moves to the next state: unchecked, checked, then grayed if AllowGrayed is set, then unchecked.
// A grayed box set by program goes to unchecked even when AllowGrayed is off. The click event
// itself is raised inside SetState.
void TCheckBox::Click() {
    switch (FState) {
    case TCheckBoxState::cbUnchecked:
        SetState(cbChecked);
        break;
    case TCheckBoxState::cbChecked:
        SetState(AllowGrayed ? cbGrayed : cbUnchecked);
        break;
    case TCheckBoxState::cbGrayed:
        SetState(cbUnchecked);
        break;
    }
}

void TCheckBox::ActionChange(TBasicAction* sender, bool checkDefaults) {
    TButtonControl::ActionChange(sender, checkDefaults);
    if (auto* a = dynamic_cast<TCustomAction*>(sender)) {
        // Written to the field and not through SetState, so taking over the action's value does
        // not raise a click. An action knows two states, so a grayed box becomes checked or
        // unchecked.
        FState = a->Checked() ? cbChecked : cbUnchecked;
        Invalidate();
    }
}

void TCheckBox::Paint() {
    UINT mark = DFCS_BUTTONCHECK;
    if (FState == cbChecked) mark |= DFCS_CHECKED;
    // The grayed look replaces the check box kind instead of adding to it: a three-state button
    // with the checked flag is what draws the grey mark.
    if (FState == cbGrayed) mark = DFCS_BUTTON3STATE | DFCS_CHECKED;
    PaintCheckControl(Canvas(), ClientRect(), FText, mark, Alignment, FEnabled, Focused());
}

// ---- TRadioButton ----------------------------------------------------------------------------------------

TRadioButton::TRadioButton(TComponent* AOwner) : TButtonControl(AOwner) {
    SetBoundsFields(0, 0, 113, 17);
    ControlStyle = {csSetCaption, csDoubleClicks, csCaptureMouse, csClickEvents};
}

void TRadioButton::CreateParams(TCreateParams& params) {
    TButtonControl::CreateParams(params);
    params.WinClassName = "TRadioButton";
}

// Radio buttons with the same parent form one group. Checking one stores its own state, clears the
// others and raises the click last, so a handler sees the group settled. Checking the button that
// is already checked raises nothing.
void TRadioButton::SetChecked(bool v) {
    if (v == FChecked) return;
    FChecked = v;
    Invalidate();
    // Clearing stops here: no click, and no walk over the siblings. This also ends the recursion,
    // since the call made below for each sibling passes false.
    if (!v) return;
    if (FParent)
        for (int32_t i = 0; i < FParent->ControlCount(); ++i)
            if (auto* other = dynamic_cast<TRadioButton*>(FParent->Controls(i)); other && other != this)
                other->SetChecked(false);
    // The inherited Click is named on purpose. The class's own Click would call SetChecked(true),
    // find the button already checked and return without raising the event.
    TButtonControl::Click();
}

void TRadioButton::Click() {
    SetChecked(true);
}

void TRadioButton::ActionChange(TBasicAction* sender, bool checkDefaults) {
    TButtonControl::ActionChange(sender, checkDefaults);
    if (auto* a = dynamic_cast<TCustomAction*>(sender)) {
        // Sets the field alone: no click is raised and the siblings are not cleared, unlike in
        // SetChecked.
        FChecked = a->Checked();
        Invalidate();
    }
}

void TRadioButton::Paint() {
    PaintCheckControl(Canvas(), ClientRect(), FText, DFCS_BUTTONRADIO | (FChecked ? DFCS_CHECKED : 0u),
                      Alignment, FEnabled, Focused());
}

// ---- TLabel ----------------------------------------------------------------------------------------------

TLabel::TLabel(TComponent* AOwner) : TGraphicControl(AOwner) {
    SetBoundsFields(0, 0, 65, 17);
    ControlStyle = {csSetCaption, csReplicatable, csClickEvents};
    SetParentColor(true);
}

void TLabel::Paint() {
    TCanvas* c = Canvas();
    const TRect r = ClientRect();
    // A transparent label leaves the pixels under it as they are, so whatever lies behind must
    // have been painted before.
    if (!Transparent) c->FillRect(r);
    // Left alignment needs no flag because DT_LEFT is zero; the two tests below add the other
    // alignments.
    UINT format = DT_EXPANDTABS | (WordWrap ? DT_WORDBREAK : DT_SINGLELINE);
    if (Alignment == taCenter) format |= DT_CENTER;
    if (Alignment == taRightJustify) format |= DT_RIGHT;
    DrawCaption(c, r, FText, format, FEnabled);
}

// ---- TCustomEdit -----------------------------------------------------------------------------------------

namespace {

// Measures text in a control's font on the screen's device context.
class TextMeasure {
public:
    // Borrows the screen's device context, so text can be measured before the control has a
    // window. The cast is there because Assign takes a pointer to a non-const font.
    explicit TextMeasure(const TFont* font) : FDc(GetDC(nullptr)) {
        FCanvas.SetHandle(FDc);
        FCanvas.Font()->Assign(const_cast<TFont*>(font));
    }
    // The canvas lets go of the handle before it is released. FCanvas is destroyed after this body
    // has run and must not hold a context that has been given back.
    ~TextMeasure() {
        FCanvas.SetHandle(nullptr);
        ReleaseDC(nullptr, FDc);
    }
    // A copy would release the same device context a second time.
    TextMeasure(const TextMeasure&) = delete;
    TextMeasure& operator=(const TextMeasure&) = delete;
    int32_t Width(const std::string& s) { return s.empty() ? 0 : FCanvas.TextWidth(s); }
    int32_t Height() { return FCanvas.TextHeight("Wg"); }

private:
    HDC FDc;
    TCanvas FCanvas;
};

// Character boundaries of a text: a double-byte character and a CR LF pair are each one step.
std::vector<bool> Boundaries(const std::string& s) {
    // The result has one entry more than the text has bytes, so the position after the last
    // character can be looked up too. For "a\\r\\nb" the entries are 1, 1, 0, 1, 1: position 2,
    // between CR and LF, is no place for the caret. A lead byte or CR at the very end counts as
    // one step.
    const size_t n = s.size();
    std::vector<bool> b(n + 1, false);
    size_t i = 0;
    while (i < n) {
        b[i] = true;
        if ((IsLeadByte(s[i]) && i + 1 < n) || (s[i] == '\r' && i + 1 < n && s[i + 1] == '\n'))
            i += 2;
        else
            i += 1;
    }
    b[n] = true;
    return b;
}

bool IsDoubleByteAt(const std::string& s, size_t i) {
    // Gives a right answer only when i is a character boundary, because a trail byte can have the
    // value of a lead byte.
    return i + 1 < s.size() && IsLeadByte(s[i]);
}

} // namespace

TCustomEdit::TCustomEdit(TComponent* AOwner) : TWinControl(AOwner) {
    SetBoundsFields(0, 0, 121, 21);
    TabStop = true;
    FColor = clWindow;
    ControlStyle = {csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
    Cursor = crIBeam;
}

void TCustomEdit::CreateParams(TCreateParams& params) {
    TWinControl::CreateParams(params);
    if (FBorderStyle == bsSingle) params.ExStyle |= WS_EX_CLIENTEDGE;
    if (ReadOnly) params.Style |= ES_READONLY;
    // Set for each edit here; TCustomMemo takes it off again when it wraps words. LayoutLines
    // reads its absence as the sign to wrap.
    params.Style |= ES_AUTOHSCROLL;
    params.WinClassName = "TEdit";
}

void TCustomEdit::SetBorderStyle(TBorderStyle style) {
    if (style == FBorderStyle) return;
    FBorderStyle = style;
    // The border is a window style handed over in CreateParams, so the window is made anew to show
    // it.
    RecreateWnd();
}

// An existing window is asked for its live style, so changes made after creation count. Before
// that, the virtual CreateParams is run on a scratch structure, which gives the style the window
// would get.
DWORD TCustomEdit::EditStyle() {
    if (FHandle) return static_cast<DWORD>(GetWindowLong(FHandle, GWL_STYLE));
    TCreateParams params;
    CreateParams(params);
    return params.Style;
}

std::string TCustomEdit::DisplayText() const {
    // One mask character stands for each byte and not for each character, so an offset into FText
    // is also right for the shown text. Layout, hit testing and selection rely on the two having
    // equal length.
    if (PasswordChar) return std::string(FText.size(), PasswordChar);
    return FText;
}

// Turns a number into a valid caret position: first into the range of the text, then back to the
// start of the character it falls in. In "a\\r\\nb", 2 becomes 1. The walk ends because position 0
// is a boundary, even in an empty text.
int32_t TCustomEdit::Snap(int32_t pos) const {
    pos = std::clamp(pos, 0, static_cast<int32_t>(FText.size()));
    const std::vector<bool> b = Boundaries(FText);
    while (pos > 0 && !b[pos])
        --pos;
    return pos;
}

// In "a\\r\\nb", position 3 steps to 2, which is no boundary, and then to 1, so a line break is
// passed as one character. Position 0 stays 0.
int32_t TCustomEdit::PrevCharStart(int32_t pos) const {
    // Walk from the start: a trail byte can look like a lead byte, so only a forward scan knows.
    const std::vector<bool> b = Boundaries(FText);
    pos = std::clamp(pos, 0, static_cast<int32_t>(FText.size()));
    if (pos == 0) return 0;
    --pos;
    while (pos > 0 && !b[pos])
        --pos;
    return pos;
}

// The counterpart of PrevCharStart: in "a\\r\\nb", position 1 goes over 2 to 3. At or past the end
// it returns the text's length.
int32_t TCustomEdit::NextCharEnd(int32_t pos) const {
    const int32_t n = static_cast<int32_t>(FText.size());
    if (pos >= n) return n;
    const std::vector<bool> b = Boundaries(FText);
    ++pos;
    while (pos < n && !b[pos])
        ++pos;
    return pos;
}

// The anchor is the end that stays and the caret the end that moves, so the anchor may lie after
// the caret. Both are snapped first, and an unchanged pair returns without a repaint.
void TCustomEdit::SetSelection(int32_t anchor, int32_t caret) {
    anchor = Snap(anchor);
    caret = Snap(caret);
    if (anchor == FAnchor && caret == FCaret) return;
    FAnchor = anchor;
    FCaret = caret;
    Invalidate();
}

void TCustomEdit::SetSelStart(int32_t v) {
    SetSelection(v, v);
}

// Keeps the start and puts the caret at the far end. A negative length gives an empty selection.
void TCustomEdit::SetSelLength(int32_t v) {
    const int32_t start = SelStart();
    SetSelection(start, start + std::max(0, v));
}

std::string TCustomEdit::SelText() const {
    return FText.substr(SelStart(), SelLength());
}

void TCustomEdit::SetSelText(const std::string& s) {
    ReplaceSelection(s);
}

void TCustomEdit::SelectAll() {
    SetSelection(0, static_cast<int32_t>(FText.size()));
}

// Typing, pasting, deleting and the program's own replacements all change the text here. Read-only
// is not tested; callers acting for the user do that first. In "hello" with positions 1 to 3
// selected, inserting "a" erases to "hlo", gives "halo" and leaves the caret at 2.
void TCustomEdit::ReplaceSelection(const std::string& s) {
    std::string insert = s;
    if (CharCase == TEditCharCase::ecUpperCase) insert = UpperCase(insert);
    if (CharCase == TEditCharCase::ecLowerCase) insert = LowerCase(insert);
    const int32_t start = SelStart();
    std::string text = FText;
    text.erase(start, SelLength());
    if (MaxLength > 0) {
        // Counted after the selection is erased, so typing over selected text works in a full
        // edit. The case conversion comes earlier, so the length measured is that of the text
        // really inserted.
        const int32_t room = MaxLength - static_cast<int32_t>(text.size());
        // With no room the text and the selection stay as they were. An empty insert goes on, so
        // deleting still works in a text longer than the limit; room may then be negative, which
        // is why the cut below starts from at least 0.
        if (room <= 0 && !insert.empty()) return;
        if (static_cast<int32_t>(insert.size()) > room) {
            // Cut at a character boundary.
            const std::vector<bool> b = Boundaries(insert);
            // With room for 3 bytes, "ab\\r\\n" is cut to "ab": position 3 lies between CR and LF,
            // so the cut moves back to 2.
            int32_t cut = std::max(0, room);
            while (cut > 0 && !b[cut])
                --cut;
            insert.resize(cut);
        }
    }
    text.insert(start, insert);
    const int32_t caret = start + static_cast<int32_t>(insert.size());
    FAnchor = FCaret = start; // the old selection is gone before the text changes
    SetText(text);
    FAnchor = FCaret = caret;
    Modified = true;
    Invalidate();
}

void TCustomEdit::ClearSelection() {
    // Serves the user's commands, so it respects read-only, which ReplaceSelection does not.
    // Without a selection it returns before the text is set or marked as modified.
    if (IsReadOnly() || SelLength() == 0) return;
    ReplaceSelection("");
}

void TCustomEdit::CopyToClipboard() {
    // A password edit does not give its text to the clipboard. With nothing selected the clipboard
    // keeps what it holds, because it is not yet emptied at this point.
    if (PasswordChar || SelLength() == 0) return;
    const std::string text = SelText();
    if (!OpenClipboard(FHandle)) return;
    EmptyClipboard();
    // CF_TEXT needs a terminating zero, hence the extra byte, and the clipboard takes a movable
    // block.
    if (const HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1)) {
        if (void* p = GlobalLock(h)) std::memcpy(p, text.c_str(), text.size() + 1);
        GlobalUnlock(h);
        // Hands the block over to the clipboard, which owns it from then on, so it is not freed
        // here. It has to be unlocked before this call.
        SetClipboardData(CF_TEXT, h);
    }
    CloseClipboard();
}

void TCustomEdit::CutToClipboard() {
    if (IsReadOnly()) return;
    CopyToClipboard();
    ClearSelection();
}

void TCustomEdit::PasteFromClipboard() {
    if (IsReadOnly()) return;
    if (!OpenClipboard(FHandle)) return;
    std::string text;
    // The block belongs to the clipboard: its text is copied out while the clipboard is open, and
    // the block is not freed.
    if (const HANDLE h = GetClipboardData(CF_TEXT)) {
        const auto* p = static_cast<const char*>(GlobalLock(h));
        // The block may lack its terminator: read no further than its size.
        if (p) text.assign(p, strnlen(p, GlobalSize(h)));
        GlobalUnlock(h);
    }
    // Closed before the text is inserted, since the change can run an OnChange handler, and that
    // should not find the clipboard still held.
    CloseClipboard();
    // A one-line edit takes the first line only.
    if (!Multiline()) text = text.substr(0, text.find_first_of("\r\n"));
    // An empty result leaves the selection in place instead of deleting it. This also happens in a
    // one-line edit when the pasted text begins with a line break.
    if (!text.empty()) {
        ReplaceSelection(text);
        ScrollCaret();
    }
}

// The area for text, in client coordinates. A rectangle set by EM_SETRECT is used as it is.
// Otherwise it is the client area, less 2 pixels a side when FramedClient draws the border inside
// it, less a margin of 1 pixel.
TRect TCustomEdit::FormattingRect() {
    if (FRectSet) return FRect;
    TRect r = ClientRect();
    if (FBorderStyle == bsSingle && r.Width() == Width() && r.Height() == Height())
        r = {r.Left + 2, r.Top + 2, r.Right - 2, r.Bottom - 2};
    if (Multiline()) {
        r.Left += 1;
        r.Right -= 1;
    } else {
        r.Left += 1;
    }
    return r;
}

int32_t TCustomEdit::LineHeight() {
    TextMeasure m(&FFont);
    // At least 1, because callers divide by it.
    return std::max(1, m.Height());
}

// Splits the shown text into lines given as start and end offsets, without the CR LF. There is at
// least one line even for empty text, and callers index the result relying on that. "ab\\r\\n"
// gives 0 to 2 and 4 to 4: a final break opens an empty line. Nothing is cached, so each call
// measures again.
std::vector<TCustomEdit::TEditLine> TCustomEdit::LayoutLines() {
    const std::string shown = DisplayText();
    const int32_t n = static_cast<int32_t>(shown.size());
    if (!Multiline()) return {{0, n}};
    const bool wrap = !(EditStyle() & ES_AUTOHSCROLL);
    const int32_t width = std::max(1, FormattingRect().Width());
    const std::vector<bool> b = Boundaries(shown);
    TextMeasure m(&FFont);
    std::vector<TEditLine> lines;
    int32_t p = 0;
    while (true) {
        const size_t crlf = shown.find("\r\n", static_cast<size_t>(p));
        const int32_t q = crlf == std::string::npos ? n : static_cast<int32_t>(crlf);
        // An empty paragraph takes this branch even when wrapping, since the loop below would add
        // no line for it.
        if (!wrap || q == p) {
            lines.push_back({p, q});
        } else {
            int32_t pos = p;
            while (pos < q) {
                // The longest run of characters that fits; a line holds at least one character.
                int32_t fit = pos;
                // Grows the run by whole characters and measures from the line's start each time.
                // The first character is accepted without measuring, so even a width smaller than
                // one character moves the layout forward and the loop ends.
                for (int32_t i = pos; i < q;) {
                    int32_t next = i + 1;
                    while (next < q && !b[next])
                        ++next;
                    if (i > pos && m.Width(shown.substr(pos, next - pos)) > width) break;
                    fit = next;
                    i = next;
                }
                if (fit >= q) {
                    lines.push_back({pos, q});
                    break;
                }
                // Break at the last blank or double-byte edge in the run, else where the run ends.
                int32_t brk = -1;
                // fit is the first character that did not fit. In "one two three" with room for
                // "one two", fit is 7, a blank: the break is there, the blank stays on this line,
                // and the next one starts at 8.
                if (shown[fit] == ' ') {
                    brk = fit;
                } else {
                    // Looks backwards for a place to break. With room for "one two t", fit is 9;
                    // before 9 stands a "t", before 8 a blank, so the line breaks at 8 and the "t"
                    // moves down.
                    for (int32_t j = fit; j > pos; --j) {
                        if (!b[j]) continue;
                        int32_t before = j - 1;
                        while (before > pos && !b[before])
                            --before;
                        // before is the start of the character that ends at j. A break is allowed
                        // after a blank and on either side of a double-byte character, since such
                        // text may have no blanks between words.
                        if (shown[before] == ' ' || IsDoubleByteAt(shown, before) ||
                            IsDoubleByteAt(shown, j)) {
                            brk = j;
                            break;
                        }
                    }
                }
                // A word longer than the line has no such place and is cut where the run ends.
                if (brk <= pos) brk = fit;
                int32_t end = brk;
                while (end < q && shown[end] == ' ') // blanks at a break stay at the line's end
                    ++end;
                lines.push_back({pos, end});
                pos = end;
            }
        }
        if (crlf == std::string::npos) break;
        p = q + 2;
    }
    return lines;
}

int32_t TCustomEdit::LineOf(const std::vector<TEditLine>& lines, int32_t pos) const {
    int32_t found = 0;
    for (int32_t i = 0; i < static_cast<int32_t>(lines.size()); ++i)
        if (lines[i].Start <= pos) found = i;
    return found;
}

// Pixels from the line's start to the position, measured in the shown text so that masked
// characters count with their own width. A position outside the line is moved to its nearer end.
int32_t TCustomEdit::LineX(const TEditLine& line, int32_t pos) {
    const std::string shown = DisplayText();
    pos = std::clamp(pos, line.Start, line.End);
    TextMeasure m(&FFont);
    return m.Width(shown.substr(line.Start, pos - line.Start));
}

// Where the line's first character is drawn. Horizontal scrolling applies to left-aligned text
// alone. Right alignment keeps one pixel free at the edge, so a caret after the last character
// still falls inside.
int32_t TCustomEdit::LineLeft(const TEditLine& line, const TRect& r) {
    const DWORD align = EditStyle() & (ES_CENTER | ES_RIGHT);
    if (align == ES_LEFT) return r.Left - FScrollX;
    const int32_t w = LineX(line, line.End);
    if (align & ES_CENTER) return r.Left + (r.Width() - w) / 2;
    return r.Right - w - 1;
}

// The top left corner of the position in client coordinates. It may lie outside the visible area
// when the text is scrolled. A single line is centred: a height of 17 and a line height of 13 give
// an offset of 2.
TPoint TCustomEdit::PosFromChar(int32_t pos) {
    const std::vector<TEditLine> lines = LayoutLines();
    const TRect r = FormattingRect();
    const int32_t li = LineOf(lines, pos);
    const int32_t lh = LineHeight();
    int32_t top = r.Top + (li - FTopLine) * lh;
    if (!Multiline()) top = r.Top + std::max(0, (r.Height() - lh) / 2);
    return {LineLeft(lines[li], r) + LineX(lines[li], pos), top};
}

// The inverse of PosFromChar: picks the line from Y, then the character boundary nearest to X. A
// one-line edit ignores Y.
int32_t TCustomEdit::CharFromPos(TPoint p) {
    const std::vector<TEditLine> lines = LayoutLines();
    const TRect r = FormattingRect();
    int32_t li = 0;
    if (Multiline()) {
        const int32_t lh = LineHeight();
        const int32_t dy = p.Y - r.Top;
        // Rounds down above the rectangle, where plain division would round toward zero. With a
        // line height of 16, dy = -1 gives -16 / 16 = -1, the line above the top one; -1 / 16
        // would give 0. Dragging above the text reaches earlier lines this way.
        li = std::clamp(FTopLine + (dy < 0 ? (dy - lh + 1) / lh : dy / lh), 0,
                        static_cast<int32_t>(lines.size()) - 1);
    }
    const TEditLine& line = lines[li];
    const std::vector<bool> b = Boundaries(FText);
    const int32_t left = LineLeft(line, r);
    int32_t best = line.Start, bestDistance = INT32_MAX;
    for (int32_t i = line.Start; i <= line.End; ++i) {
        if (!b[i]) continue;
        const int32_t d = std::abs(left + LineX(line, i) - p.X);
        // On a tie the earlier position stays.
        if (d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

void TCustomEdit::ScrollCaret() {
    const std::vector<TEditLine> lines = LayoutLines();
    const TRect r = FormattingRect();
    const int32_t li = LineOf(lines, FCaret);
    if (Multiline()) {
        const int32_t visible = std::max(1, r.Height() / LineHeight());
        if (li < FTopLine) FTopLine = li;
        if (li >= FTopLine + visible) FTopLine = li - visible + 1;
    }
    // Scrolling sideways makes sense only for left-aligned text that does not wrap; all other text
    // is put back to 0.
    if ((EditStyle() & (ES_CENTER | ES_RIGHT)) == ES_LEFT &&
        (!Multiline() || (EditStyle() & ES_AUTOHSCROLL))) {
        const int32_t x = LineX(lines[li], FCaret);
        if (x < FScrollX) FScrollX = x;
        // Leaves the caret on the last pixel column: with a width of 100 and x = 150 the scroll
        // becomes 51, and the caret is drawn at 99.
        if (x - FScrollX > r.Width() - 1) FScrollX = x - r.Width() + 1;
    } else {
        FScrollX = 0;
    }
    Invalidate();
}

// Moves by keyboard and mouse come through here. Extending keeps the anchor and moves the caret
// end; otherwise both ends meet at the new position.
void TCustomEdit::MoveCaret(int32_t to, bool extend) {
    to = Snap(to);
    SetSelection(extend ? FAnchor : to, to);
    ScrollCaret();
}

// Handles the keys that move, delete or use the clipboard; characters come through KeyPress. A
// case that breaks has used the key, and it is zeroed at the end. A case that returns leaves the
// key as it is for others to use.
void TCustomEdit::KeyDown(uint16_t& key, TShiftState shift) {
    TWinControl::KeyDown(key, shift);
    const int32_t n = static_cast<int32_t>(FText.size());
    const bool extend = shift.Contains(ssShift);
    const bool ctrl = shift.Contains(ssCtrl);
    const bool multi = Multiline();
    switch (key) {
    case VK_LEFT:
        // With a selection, a plain arrow goes to the selection's edge on that side instead of one
        // character on from the caret.
        if (!extend && SelLength())
            MoveCaret(SelStart(), false);
        else
            MoveCaret(PrevCharStart(FCaret), extend);
        break;
    case VK_RIGHT:
        if (!extend && SelLength())
            MoveCaret(SelStart() + SelLength(), false);
        else
            MoveCaret(NextCharEnd(FCaret), extend);
        break;
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT: {
        if (!multi) return;
        const std::vector<TEditLine> lines = LayoutLines();
        const int32_t li = LineOf(lines, FCaret);
        const int32_t page = std::max(1, FormattingRect().Height() / LineHeight());
        const int32_t step = key == VK_UP ? -1 : key == VK_DOWN ? 1 : key == VK_PRIOR ? -page : page;
        const int32_t target = std::clamp(li + step, 0, static_cast<int32_t>(lines.size()) - 1);
        // Moves vertically by pixels: the caret's place is shifted by whole lines and turned back
        // into a character, which finds the nearest one under the old X. The point may lie outside
        // the window. X is taken afresh at each key, so passing a short line loses the former
        // column.
        const TPoint at = PosFromChar(FCaret);
        const int32_t lh = LineHeight();
        MoveCaret(CharFromPos({at.X, at.Y + (target - li) * lh}), extend);
        break;
    }
    case VK_HOME:
        if (multi && !ctrl) {
            const std::vector<TEditLine> lines = LayoutLines();
            MoveCaret(lines[LineOf(lines, FCaret)].Start, extend);
        } else {
            MoveCaret(0, extend);
        }
        break;
    case VK_END:
        if (multi && !ctrl) {
            const std::vector<TEditLine> lines = LayoutLines();
            MoveCaret(lines[LineOf(lines, FCaret)].End, extend);
        } else {
            MoveCaret(n, extend);
        }
        break;
    case VK_DELETE:
        if (IsReadOnly()) break;
        // Shift+Delete cuts.
        if (extend) {
            CutToClipboard();
            break;
        }
        // Without a selection, the caret moves over the next character while the anchor stays,
        // which selects that character for the replacement below. A CR LF pair goes as one.
        if (SelLength() == 0) FCaret = NextCharEnd(FCaret);
        ReplaceSelection("");
        ScrollCaret();
        break;
    case VK_RETURN:
        // A multi-line edit that wants returns keeps Enter from the form's default button; its character
        // makes the line break.
        if (!multi || !(EditStyle() & ES_WANTRETURN)) return;
        break;
    case VK_INSERT:
        if (ctrl)
            CopyToClipboard();
        else if (extend)
            PasteFromClipboard();
        else
            return;
        break;
    default:
        return;
    }
    key = 0;
}

// The inherited handler sees the character first and can cancel it by clearing the key. After that
// the character counts as used here, even if it changes nothing.
void TCustomEdit::KeyPress(char& key) {
    TWinControl::KeyPress(key);
    if (!key) return;
    const char c = key;
    key = 0;
    // Ctrl with a letter arrives as the letter's place in the alphabet: 3 for C, 24 for X, 22 for
    // V. These are handled before the read-only test so that copying still works in a read-only
    // edit.
    switch (c) {
    case 3:
        CopyToClipboard();
        return;
    case 24:
        CutToClipboard();
        return;
    case 22:
        PasteFromClipboard();
        return;
    default:
        break;
    }
    if (IsReadOnly()) {
        // Beeps for printable characters and backspace; other control codes pass silently. The
        // cast matters because char may be signed, and bytes from 0x80 up would then compare as
        // negative.
        if (static_cast<unsigned char>(c) >= 0x20 || c == '\b') MessageBeep(0);
        FPendingLead = 0;
        return;
    }
    // Tested before the other cases because a trail byte can have the value of an ordinary
    // character or of a lead byte. Both bytes go in together, so the length limit takes the
    // character whole or not at all.
    if (FPendingLead) {
        // The trail byte of a double-byte character typed as two characters.
        const std::string both{FPendingLead, c};
        FPendingLead = 0;
        ReplaceSelection(both);
        ScrollCaret();
        return;
    }
    if (c == '\b') {
        // Moves the anchor over the previous character, so that the replacement removes it. At the
        // start of the text nothing becomes selected.
        if (SelLength() == 0) FAnchor = PrevCharStart(FCaret);
        ReplaceSelection("");
        ScrollCaret();
    } else if ((c == '\r' || c == '\n') && Multiline()) {
        // Either code is stored as the pair CR LF, the one form that LayoutLines and the memo's
        // list of lines break at.
        ReplaceSelection("\r\n");
        ScrollCaret();
    } else if (IsLeadByte(c)) {
        // Held back until its trail byte comes. TextChanged drops it, so a change of text in
        // between does not join it to an unrelated character.
        FPendingLead = c;
    } else if (static_cast<unsigned char>(c) >= 0x20) {
        ReplaceSelection(std::string(1, c));
        ScrollCaret();
    }
}

void TCustomEdit::MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
    if (button == mbLeft) {
        // The focus comes first: DoEnter may select the whole text, and the caret placed
        // afterwards replaces that selection.
        if (CanFocus() && !Focused()) SetFocus();
        MoveCaret(CharFromPos({x, y}), shift.Contains(ssShift));
        FMouseSelecting = true;
    }
    TWinControl::MouseDown(button, shift, x, y);
}

void TCustomEdit::MouseMove(TShiftState shift, int32_t x, int32_t y) {
    // During a drag the anchor stays where the button went down, and the caret follows the mouse.
    if (FMouseSelecting) MoveCaret(CharFromPos({x, y}), true);
    TWinControl::MouseMove(shift, x, y);
}

void TCustomEdit::MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
    if (button == mbLeft) FMouseSelecting = false;
    TWinControl::MouseUp(button, shift, x, y);
}

// Lets code that speaks the system's edit messages drive this control. Messages answered here
// return at once; all others go on to the inherited Dispatch.
void TCustomEdit::Dispatch(TMessage& m) {
    switch (m.Msg) {
    case EM_GETSEL: {
        const auto start = static_cast<DWORD>(SelStart()), end = static_cast<DWORD>(SelStart() + SelLength());
        // Either pointer may be null. The packed result has 16 bits for each end, so for longer
        // texts only the pointers carry the full numbers.
        if (m.WParam) *reinterpret_cast<DWORD*>(m.WParam) = start;
        if (m.LParam) *reinterpret_cast<DWORD*>(m.LParam) = end;
        m.Result = static_cast<LRESULT>(MAKELONG(static_cast<WORD>(start), static_cast<WORD>(end)));
        return;
    }
    case EM_SETSEL: {
        const auto start = static_cast<int32_t>(m.WParam), end = static_cast<int32_t>(m.LParam);
        const int32_t n = static_cast<int32_t>(FText.size());
        // In a text of 5 bytes, 0 and -1 select 0 to 5, and 2 and 99 select 2 to 5. If start is
        // greater than end they are not exchanged: the caret then lies before the anchor.
        if (start == -1) {
            SetSelection(FCaret, FCaret); // no selection; the caret stays
        } else {
            // Beyond the text (or a negative end) means the end of the text.
            SetSelection(std::clamp(start, 0, n), end < 0 ? n : std::min(end, n));
        }
        return;
    }
    case EM_REPLACESEL:
        // By program: a read-only edit takes it too.
        ReplaceSelection(m.LParam ? reinterpret_cast<const char*>(m.LParam) : "");
        return;
    case EM_GETRECT:
        if (m.LParam) {
            const TRect r = FormattingRect();
            *reinterpret_cast<RECT*>(m.LParam) = {r.Left, r.Top, r.Right, r.Bottom};
        }
        return;
    case EM_SETRECT:
    case EM_SETRECTNP:
        // A null rectangle goes back to the one FormattingRect computes. EM_SETRECTNP differs only
        // in not asking for a repaint.
        if (m.LParam) {
            const RECT& r = *reinterpret_cast<const RECT*>(m.LParam);
            FRect = Rect(r.left, r.top, r.right, r.bottom);
            FRectSet = true;
        } else {
            FRectSet = false;
        }
        if (m.Msg == EM_SETRECT) Invalidate();
        return;
    case EM_SCROLLCARET:
        ScrollCaret();
        m.Result = 1;
        return;
    case EM_LIMITTEXT:
        // Zero means no limit, as the tests for MaxLength > 0 show. The cap keeps a huge value
        // from turning negative in the cast. Text already longer than the limit is not cut.
        MaxLength = static_cast<int32_t>(std::min<WPARAM>(m.WParam, INT32_MAX));
        return;
    case EM_GETLIMITTEXT:
        m.Result = MaxLength > 0 ? MaxLength : 0x7FFFFFFE;
        return;
    case EM_SETREADONLY: {
        // Kept in two places: the field goes into CreateParams when the window is made again, and
        // the style bit serves whoever reads the live window's style.
        ReadOnly = m.WParam != 0;
        if (FHandle) {
            const DWORD style = static_cast<DWORD>(GetWindowLong(FHandle, GWL_STYLE));
            SetWindowLong(FHandle, GWL_STYLE,
                          static_cast<LONG>(ReadOnly ? style | ES_READONLY : style & ~ES_READONLY));
        }
        m.Result = 1;
        return;
    }
    case EM_GETMODIFY:
        m.Result = Modified ? 1 : 0;
        return;
    case EM_SETMODIFY:
        Modified = m.WParam != 0;
        return;
    case EM_GETLINECOUNT:
        m.Result = static_cast<LRESULT>(LayoutLines().size());
        return;
    case EM_LINEINDEX: {
        const std::vector<TEditLine> lines = LayoutLines();
        const auto line = static_cast<int32_t>(m.WParam);
        // -1 asks for the line with the caret. The answer is the offset of the line's first
        // character, or -1 when there is no such line.
        const int32_t li = line == -1 ? LineOf(lines, FCaret) : line;
        m.Result = li >= 0 && li < static_cast<int32_t>(lines.size()) ? lines[li].Start : -1;
        return;
    }
    case EM_LINEFROMCHAR: {
        const auto pos = static_cast<int32_t>(m.WParam);
        m.Result = LineOf(LayoutLines(), pos == -1 ? FCaret : pos);
        return;
    }
    case EM_LINELENGTH: {
        const std::vector<TEditLine> lines = LayoutLines();
        // WParam is a character position and not a line number. The length leaves out the CR LF
        // but counts blanks kept at a wrap.
        const TEditLine& l = lines[LineOf(lines, static_cast<int32_t>(m.WParam))];
        m.Result = l.End - l.Start;
        return;
    }
    case EM_GETFIRSTVISIBLELINE:
        m.Result = FTopLine;
        return;
    case EM_POSFROMCHAR: {
        const TPoint p = PosFromChar(static_cast<int32_t>(m.WParam));
        m.Result = static_cast<LRESULT>(MAKELONG(static_cast<WORD>(p.X), static_cast<WORD>(p.Y)));
        return;
    }
    case EM_CHARFROMPOS: {
        const int32_t pos = CharFromPos({GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)});
        m.Result = static_cast<LRESULT>(
            MAKELONG(static_cast<WORD>(pos), static_cast<WORD>(LineOf(LayoutLines(), pos))));
        return;
    }
    case WM_CUT:
        CutToClipboard();
        return;
    case WM_COPY:
        CopyToClipboard();
        return;
    case WM_PASTE:
        PasteFromClipboard();
        return;
    case WM_CLEAR:
        ClearSelection();
        return;
    case WM_GETDLGCODE:
        // A multi-line edit asks for all keys, so Enter reaches it as well. A one-line edit does
        // not, which leaves Enter to the form's default button.
        m.Result = DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_HASSETSEL | (Multiline() ? DLGC_WANTALLKEYS : 0);
        return;
    default:
        break;
    }
    TWinControl::Dispatch(m);
}

// Brings both ends of the selection back into the changed text and onto character boundaries.
// OnChange is raised last, so its handler finds a valid selection.
void TCustomEdit::TextChanged() {
    const int32_t n = static_cast<int32_t>(FText.size());
    FAnchor = Snap(std::min(FAnchor, n));
    FCaret = Snap(std::min(FCaret, n));
    FPendingLead = 0;
    if (OnChange) OnChange(this);
}

void TCustomEdit::DoEnter() {
    if (AutoSelect && !Multiline()) SelectAll();
    Invalidate();
    TWinControl::DoEnter();
}

void TCustomEdit::DoExit() {
    // Ends a drag whose button release may go to another window. The repaint is needed because the
    // caret, and usually the selection, show only with the focus.
    FMouseSelecting = false;
    Invalidate();
    TWinControl::DoExit();
}

// Paints background, border, text, selection and caret in that order, each over the one before.
// The device context belongs to the caller and is only lent to the canvas.
void TCustomEdit::PaintWindow(HDC dc) {
    TCanvas canvas;
    canvas.SetHandle(dc);
    canvas.Font()->Assign(&FFont);
    canvas.Brush()->SetColor(FEnabled ? FColor : clBtnFace);
    canvas.FillRect(ClientRect());
    if (FBorderStyle == bsSingle) FramedClient(this, &canvas);
    const TRect r = FormattingRect();
    const std::string shown = DisplayText();
    const std::vector<TEditLine> lines = LayoutLines();
    const int32_t lh = canvas.TextHeight("Wg");
    const bool focused = Focused();
    const bool showSelection = SelLength() > 0 && (focused || !HideSelection || (EditStyle() & ES_NOHIDESEL));
    const int32_t selFrom = SelStart(), selTo = SelStart() + SelLength();
    // Clips to the text area, so scrolled or half-visible lines do not run over the border.
    // RestoreDC at the end lifts the clip again.
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, r.Left, r.Top, r.Right, r.Bottom);
    canvas.Brush()->SetStyle(bsClear);
    const TColor ink = FEnabled ? FFont.Color() : clGrayText;
    for (int32_t i = 0; i < static_cast<int32_t>(lines.size()); ++i) {
        const TEditLine& l = lines[i];
        const int32_t top =
            Multiline() ? r.Top + (i - FTopLine) * lh : r.Top + std::max(0, (r.Height() - lh) / 2);
        if (top + lh <= r.Top || top >= r.Bottom) continue;
        const int32_t left = LineLeft(l, r);
        canvas.Font()->SetColor(ink);
        canvas.TextOut(left, top, shown.substr(l.Start, l.End - l.Start));
        const int32_t a = std::clamp(selFrom, l.Start, l.End), b = std::clamp(selTo, l.Start, l.End);
        if (showSelection && b > a) {
            // The selection in the highlight colours over the plain text.
            const int32_t x = left + LineX(l, a);
            const std::string part = shown.substr(a, b - a);
            canvas.Brush()->SetColor(clHighlight);
            canvas.Brush()->SetStyle(bsSolid);
            canvas.Font()->SetColor(clHighlightText);
            canvas.TextRect({x, top, x + canvas.TextWidth(part), top + lh}, x, top, part);
            // Back to a clear brush, so the next line's text is drawn without a filled background.
            canvas.Brush()->SetStyle(bsClear);
        }
    }
    if (focused && SelLength() == 0) {
        // The caret: a line before the insertion point.
        const TPoint at = PosFromChar(FCaret);
        canvas.Pen()->SetColor(clWindowText);
        canvas.MoveTo(at.X, at.Y);
        canvas.LineTo(at.X, at.Y + lh);
    }
    RestoreDC(dc, saved);
    // Detaches the canvas before it is destroyed, since the context is not its own.
    canvas.SetHandle(nullptr);
}

// ---- TCustomMemo -----------------------------------------------------------------------------------------

namespace {

// The memo's text as a list of lines: every read splits the current text, every change joins and sets it.
class TMemoStrings : public TStrings {
public:
    // The pointer does not own the memo. The memo owns this list, so the pointer holds as long as
    // the list does.
    explicit TMemoStrings(TCustomMemo* memo) : FMemo(memo) {}

    int32_t Count() const override { return static_cast<int32_t>(Split().size()); }
    const std::string& Strings(int32_t index) const override {
        CheckIndex(index);
        // The reference points into the cached lines. It is good until the memo's text changes and
        // a later read splits it again, so keep a copy and not the reference.
        return Split()[index];
    }
    void SetStrings(int32_t index, const std::string& s) override {
        CheckIndex(index);
        // A copy is edited and not the cache, which must go on matching FSplitFrom. If s contains
        // CR LF, it counts as several lines at the next read.
        std::vector<std::string> lines = Split();
        lines[index] = s;
        Join(lines);
    }
    // Lines carry no objects: the index is checked, the answer is null, and objects passed in are
    // dropped.
    TObject* Objects(int32_t index) const override {
        CheckIndex(index);
        return nullptr;
    }
    void SetObjects(int32_t index, TObject*) override { CheckIndex(index); }
    void InsertObject(int32_t index, const std::string& s, TObject*) override {
        std::vector<std::string> lines = Split();
        // An index equal to the count is allowed and appends.
        if (index < 0 || index > static_cast<int32_t>(lines.size()))
            throw EStringListError("List index out of bounds (" + IntToStr(index) + ")");
        lines.insert(lines.begin() + index, s);
        Join(lines);
    }
    void Delete(int32_t index) override {
        CheckIndex(index);
        std::vector<std::string> lines = Split();
        lines.erase(lines.begin() + index);
        Join(lines);
    }
    void Clear() override { FMemo->SetText(""); }

private:
    const std::vector<std::string>& Split() const {
        const std::string& text = FMemo->Text();
        // Splits again only when the memo's text differs from the text last split, so reading line
        // after line costs one split. The text may have changed by typing, which this class is not
        // told about, hence the comparison.
        if (text != FSplitFrom || FLines.empty() != text.empty()) {
            FLines.clear();
            size_t p = 0;
            // "a\\r\\n\\r\\nb" gives "a", "" and "b", and an empty text gives no lines. A final CR
            // LF adds no empty line here, unlike in LayoutLines, so the two counts can differ.
            while (p < text.size()) {
                const size_t q = text.find("\r\n", p);
                FLines.push_back(text.substr(p, q == std::string::npos ? std::string::npos : q - p));
                if (q == std::string::npos) break;
                p = q + 2;
            }
            FSplitFrom = text;
        }
        return FLines;
    }
    void Join(const std::vector<std::string>& lines) {
        std::string text;
        for (size_t i = 0; i < lines.size(); ++i) {
            if (i) text += "\r\n";
            text += lines[i];
        }
        // Setting the text through the memo keeps it as the one source; the cache is renewed at
        // the next read.
        FMemo->SetText(text);
    }

    TCustomMemo* FMemo;
    mutable std::vector<std::string> FLines;
    mutable std::string FSplitFrom;
};

} // namespace

TCustomMemo::TCustomMemo(TComponent* AOwner)
    : TCustomEdit(AOwner), FLines(std::make_unique<TMemoStrings>(this)) {
    SetBoundsFields(0, 0, 185, 89);
    AutoSelect = false;
}

TCustomMemo::~TCustomMemo() = default;

// The memo keeps ownership; the caller must not delete the list.
TStrings* TCustomMemo::Lines() {
    return FLines.get();
}

void TCustomMemo::SetWordWrap(bool v) {
    if (v == FWordWrap) return;
    FWordWrap = v;
    // Wrapping is held in the window style, so the window is made anew for the layout to follow.
    RecreateWnd();
}

void TCustomMemo::CreateParams(TCreateParams& params) {
    TCustomEdit::CreateParams(params);
    params.Style |= ES_MULTILINE | ES_AUTOVSCROLL | (WantReturns ? ES_WANTRETURN : 0);
    // The inherited method has set this bit, so it is cleared after that call. ES_WANTRETURN above
    // is what KeyDown tests before it keeps Enter.
    if (FWordWrap) params.Style &= ~ES_AUTOHSCROLL;
    params.WinClassName = "TMemo";
}

// ---- TCustomListBox --------------------------------------------------------------------------------------

TCustomListBox::TCustomListBox(TComponent* AOwner) : TCustomControl(AOwner) {
    SetBoundsFields(0, 0, 121, 97);
    TabStop = true;
    FColor = clWindow;
    ControlStyle = {csCaptureMouse, csDoubleClicks, csOpaque};
    FItems.OnChange = [this](TObject*) {
        // The selection is a number and not tied to an item: it stays on deletions before it and
        // is dropped only when it falls past the end. The top row is pulled back likewise; with 4
        // items left, a top index of 8 becomes 3.
        if (FItemIndex >= FItems.Count()) FItemIndex = -1;
        FTopIndex = std::clamp(FTopIndex, 0, std::max(0, FItems.Count() - 1));
        UpdateScrollBar();
        Invalidate();
    };
}

void TCustomListBox::CreateParams(TCreateParams& params) {
    TCustomControl::CreateParams(params);
    params.ExStyle |= WS_EX_CLIENTEDGE;
    params.Style |= WS_VSCROLL;
    params.WinClassName = "TListBox";
}

void TCustomListBox::CreateWnd() {
    TCustomControl::CreateWnd();
    // Earlier calls did nothing for want of a window handle, so the bar gets its first values
    // here.
    UpdateScrollBar();
}

void TCustomListBox::SetStyle(TListBoxStyle style) {
    if (style == FStyle) return;
    FStyle = style;
    UpdateScrollBar();
    Invalidate();
}

void TCustomListBox::SetItemHeight(int32_t height) {
    // Zero and negative heights are refused because the height is used as a divisor. With whole
    // rows asked for, setting the same bounds again rounds the height to the new rows.
    if (height <= 0 || height == FItemHeight) return;
    FItemHeight = height;
    if (FIntegralHeight) SetBounds(FLeft, FTop, FWidth, FHeight);
    UpdateScrollBar();
    Invalidate();
}

void TCustomListBox::SetIntegralHeight(bool v) {
    if (v == FIntegralHeight) return;
    FIntegralHeight = v;
    if (v) SetBounds(FLeft, FTop, FWidth, FHeight);
}

void TCustomListBox::SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) {
    if (FIntegralHeight && FStyle != lbOwnerDrawVariable) {
        // The frame the styles add, then as many whole rows as fit.
        TCreateParams params;
        CreateParams(params);
        RECT frame{0, 0, 0, 0};
        // Adjusting an empty client rectangle gives the frame alone. With a frame of 4 pixels and
        // rows of 16, a height of 97 holds (97 - 4) / 16 = 5 rows and becomes 84. At least one row
        // is kept.
        AdjustWindowRectEx(&frame, params.Style & ~(WS_VSCROLL | WS_HSCROLL), FALSE, params.ExStyle);
        const int32_t chrome = frame.bottom - frame.top;
        const int32_t rows = std::max(1, (height - chrome) / FItemHeight);
        height = chrome + rows * FItemHeight;
    }
    TCustomControl::SetBounds(left, top, width, height);
}

void TCustomListBox::MeasureItem(int32_t index, int32_t& height) {
    if (OnMeasureItem) OnMeasureItem(this, index, height);
}

int32_t TCustomListBox::RowHeight(int32_t index) const {
    if (FStyle != lbOwnerDrawVariable) return FItemHeight;
    // Starts from the common height, which stays if no handler changes it. The handler is asked
    // each time a height is needed, so its answers should be quick and steady. The minimum of 1
    // keeps sums over rows moving forward.
    int32_t h = FItemHeight;
    const_cast<TCustomListBox*>(this)->MeasureItem(index, h);
    return std::max(1, h);
}

// Counts whole rows from the top index down, and at least 1. With variable heights the number
// depends on which row is on top.
int32_t TCustomListBox::VisibleRows() const {
    const int32_t height = ClientHeight();
    if (FStyle != lbOwnerDrawVariable) return std::max(1, height / FItemHeight);
    int32_t rows = 0, y = 0;
    for (int32_t i = FTopIndex; i < FItems.Count() && y + RowHeight(i) <= height; ++i, ++rows)
        y += RowHeight(i);
    return std::max(1, rows);
}

// In client coordinates, and possibly outside the visible area. With rows of 16 and top index 3,
// item 5 starts at 32 and item 1 at -32. The index is not checked.
TRect TCustomListBox::ItemRect(int32_t index) const {
    int32_t top = 0;
    if (FStyle != lbOwnerDrawVariable) {
        top = (index - FTopIndex) * FItemHeight;
    } else if (index >= FTopIndex) {
        for (int32_t i = FTopIndex; i < index; ++i)
            top += RowHeight(i);
    } else {
        for (int32_t i = index; i < FTopIndex; ++i)
            top -= RowHeight(i);
    }
    return Rect(0, top, ClientWidth(), top + RowHeight(index));
}

// For a point on no item, existing chooses the answer: -1 for none, or the count, which is the
// place after the last item. Y is not limited to the client height, so a point below the window
// can still hit an item.
int32_t TCustomListBox::ItemAtPos(TPoint pos, bool existing) const {
    const int32_t n = FItems.Count();
    if (pos.Y >= 0 && pos.X >= 0 && pos.X < ClientWidth()) {
        int32_t y = 0;
        for (int32_t i = FTopIndex; i < n; ++i) {
            const int32_t h = RowHeight(i);
            if (pos.Y < y + h) return i;
            y += h;
        }
    }
    return existing ? -1 : n;
}

void TCustomListBox::UpdateScrollBar() {
    // SetScrollInfo can show or hide the bar, which changes the client size and can lead through
    // Resize back to here. The flag stops that second round.
    if (!FHandle || FUpdatingBar) return;
    FUpdatingBar = true;
    const int32_t n = FItems.Count(), rows = VisibleRows();
    SCROLLINFO si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    // The bar shows only while the items overflow the rows.
    si.nMax = n > rows ? n - 1 : 0;
    si.nPage = n > rows ? static_cast<UINT>(rows) : 0;
    si.nPos = FTopIndex;
    SetScrollInfo(FHandle, SB_VERT, &si, TRUE);
    FUpdatingBar = false;
}

void TCustomListBox::SetTopIndex(int32_t index) {
    const int32_t last = std::max(0, FItems.Count() - VisibleRows());
    index = std::clamp(index, 0, last);
    if (index == FTopIndex) return;
    FTopIndex = index;
    UpdateScrollBar();
    Invalidate();
}

void TCustomListBox::MakeVisible(int32_t index) {
    if (index < 0) return;
    if (index < FTopIndex) {
        SetTopIndex(index);
        return;
    }
    // Goes down one row at a time because with variable heights the number of visible rows changes
    // with each new top. An item taller than the window stops as the top row.
    while (index >= FTopIndex + VisibleRows() && FTopIndex < index) {
        const int32_t before = FTopIndex;
        SetTopIndex(FTopIndex + 1);
        // SetTopIndex may hold the index at its limit; without this test the loop would not end.
        if (FTopIndex == before) break;
    }
}

// The program's way to select: -1 clears, other indexes outside the list are ignored, and neither
// a click nor scrolling follows.
void TCustomListBox::SetItemIndex(int32_t index) {
    if (index < -1 || index >= FItems.Count()) return;
    if (index == FItemIndex) return;
    FItemIndex = index;
    Invalidate();
}

// The user's way to select, by keyboard or mouse. It scrolls even to the item already selected,
// but raises a click only when the selection changes, and after it is stored.
void TCustomListBox::UserSelect(int32_t index) {
    if (index < 0 || index >= FItems.Count()) return;
    MakeVisible(index);
    if (index == FItemIndex) return;
    SetItemIndex(index);
    Click();
}

void TCustomListBox::Resize() {
    TCustomControl::Resize();
    UpdateScrollBar();
}

void TCustomListBox::KeyDown(uint16_t& key, TShiftState shift) {
    TCustomControl::KeyDown(key, shift);
    const int32_t n = FItems.Count();
    if (n == 0) return;
    // One row less than fits, so a row of the old page stays in view.
    const int32_t page = std::max(1, VisibleRows() - 1);
    const int32_t at = FItemIndex;
    int32_t to;
    switch (key) {
    case VK_UP:
        to = at < 0 ? 0 : at - 1;
        break;
    case VK_DOWN:
        to = at + 1;
        break;
    case VK_PRIOR:
        // First to the top row, then a page further.
        to = at > FTopIndex ? FTopIndex : at - page;
        break;
    case VK_NEXT: {
        // With top 10 and 5 visible rows, the bottom is 14: from item 12 the key goes to 14, and
        // pressed again to 14 + 4 = 18.
        const int32_t bottom = FTopIndex + VisibleRows() - 1;
        to = at < bottom ? bottom : at + page;
        break;
    }
    case VK_HOME:
        to = 0;
        break;
    case VK_END:
        to = n - 1;
        break;
    default:
        return;
    }
    UserSelect(std::clamp(to, 0, n - 1));
    key = 0;
}

void TCustomListBox::MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
    if (button == mbLeft) {
        if (CanFocus() && !Focused()) SetFocus();
        // A click on the empty area gives -1, which UserSelect ignores.
        UserSelect(ItemAtPos({x, y}, true));
        FSelecting = true;
    }
    TCustomControl::MouseDown(button, shift, x, y);
}

void TCustomListBox::MouseMove(TShiftState shift, int32_t x, int32_t y) {
    // Each mouse move outside scrolls by one item, so the list stands still while the mouse does.
    // X is clamped so that sliding off sideways keeps selecting by height.
    if (FSelecting) {
        // Above or below the rows the list scrolls one item toward the mouse.
        if (y < 0)
            UserSelect(std::max(0, FTopIndex - 1));
        else if (y >= ClientHeight())
            UserSelect(std::min(FItems.Count() - 1, FTopIndex + VisibleRows()));
        else
            UserSelect(ItemAtPos({std::clamp(x, 0, ClientWidth() - 1), y}, true));
    }
    TCustomControl::MouseMove(shift, x, y);
}

void TCustomListBox::MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
    if (button == mbLeft) FSelecting = false;
    TCustomControl::MouseUp(button, shift, x, y);
}

void TCustomListBox::Dispatch(TMessage& m) {
    const int32_t n = FItems.Count();
    switch (m.Msg) {
    case LB_SELECTSTRING:
    case LB_FINDSTRING: {
        const std::string prefix = m.LParam ? reinterpret_cast<const char*>(m.LParam) : "";
        const auto start = static_cast<int32_t>(m.WParam);
        m.Result = LB_ERR;
        // With 5 items and start 3 the order is 4, 0, 1, 2, 3; with -1 it is 0 to 4. In an empty
        // list the loop does not run, which also avoids the remainder by zero.
        for (int32_t k = 1; k <= n; ++k) {
            // From the item after `start` round to `start` itself (-1: from the first item).
            const int32_t i = ((start < 0 ? -1 : start) + k) % n;
            const std::string& item = FItems.Strings(i);
            // The size test comes first so that shorter items cannot match. An empty prefix
            // matches the first item tried.
            if (item.size() >= prefix.size() && SameText(item.substr(0, prefix.size()), prefix)) {
                if (m.Msg == LB_SELECTSTRING) {
                    SetItemIndex(i);
                    MakeVisible(i);
                }
                m.Result = i;
                break;
            }
        }
        return;
    }
    case LB_SETCURSEL: {
        const auto index = static_cast<int32_t>(m.WParam);
        // An index outside the list clears the selection and answers LB_ERR, also for -1, where
        // clearing is what the caller wants. No click is raised on either path.
        if (index < 0 || index >= n) {
            SetItemIndex(-1);
            m.Result = LB_ERR;
            return;
        }
        SetItemIndex(index);
        MakeVisible(index);
        m.Result = index;
        return;
    }
    case LB_GETCURSEL:
        m.Result = FItemIndex;
        return;
    case LB_GETTOPINDEX:
        m.Result = FTopIndex;
        return;
    case LB_SETTOPINDEX:
        SetTopIndex(static_cast<int32_t>(m.WParam));
        return;
    case LB_GETCOUNT:
        m.Result = n;
        return;
    case LB_GETITEMHEIGHT:
        m.Result = RowHeight(static_cast<int32_t>(m.WParam));
        return;
    case LB_SETITEMHEIGHT:
        SetItemHeight(static_cast<int32_t>(LOWORD(static_cast<uintptr_t>(m.LParam))));
        return;
    case LB_GETITEMRECT: {
        const auto index = static_cast<int32_t>(m.WParam);
        if (index < 0 || index >= n || !m.LParam) {
            m.Result = LB_ERR;
            return;
        }
        const TRect r = ItemRect(index);
        *reinterpret_cast<RECT*>(m.LParam) = {r.Left, r.Top, r.Right, r.Bottom};
        return;
    }
    case LB_ITEMFROMPOINT: {
        const TPoint p{GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)};
        const int32_t i = ItemAtPos(p, true);
        // The high word is 1 when the point is on no item, and the low word then names the last
        // item, or 0 in an empty list.
        m.Result =
            static_cast<LRESULT>(MAKELONG(static_cast<WORD>(i < 0 ? std::max(0, n - 1) : i), i < 0 ? 1 : 0));
        return;
    }
    case LB_GETTEXTLEN:
    case LB_GETTEXT: {
        const auto index = static_cast<int32_t>(m.WParam);
        if (index < 0 || index >= n) {
            m.Result = LB_ERR;
            return;
        }
        const std::string& s = FItems.Strings(index);
        // The caller's buffer must hold the text and its terminating zero; the length returned
        // leaves the zero out.
        if (m.Msg == LB_GETTEXT && m.LParam)
            std::memcpy(reinterpret_cast<char*>(m.LParam), s.c_str(), s.size() + 1);
        m.Result = static_cast<LRESULT>(s.size());
        return;
    }
    case WM_VSCROLL:
        SetTopIndex(ScrolledRow(FHandle, m.WParam, FTopIndex, std::max(1, VisibleRows() - 1)));
        return;
    case WM_GETDLGCODE:
        m.Result = DLGC_WANTARROWS | DLGC_WANTCHARS;
        return;
    default:
        break;
    }
    TCustomControl::Dispatch(m);
}

void TCustomListBox::DrawItem(int32_t index, TRect rect, TOwnerDrawState state) {
    // In the owner-draw styles the handler paints the whole row, background included. Paint has
    // set the canvas's font and brush for the row beforehand, and the default drawing below relies
    // on the same.
    if (FStyle != lbStandard && OnDrawItem) {
        OnDrawItem(this, index, rect, state);
        return;
    }
    TCanvas* c = Canvas();
    c->FillRect(rect);
    TRect text{rect.Left + 2, rect.Top, rect.Right, rect.Bottom};
    const TBrushStyle style = c->Brush()->Style();
    c->Brush()->SetStyle(bsClear);
    c->DrawText(text, FItems.Strings(index), DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_LEFT);
    // Put back so that the clear brush used for the text does not stay on the canvas.
    c->Brush()->SetStyle(style);
}

void TCustomListBox::Paint() {
    TCanvas* c = Canvas();
    const int32_t height = ClientHeight();
    int32_t bottom = 0;
    for (int32_t i = FTopIndex; i < FItems.Count(); ++i) {
        const TRect r = ItemRect(i);
        // The first row that starts below the window ends the loop, so the last row drawn may be
        // cut off.
        if (r.Top >= height) break;
        bottom = r.Bottom;
        TOwnerDrawState state;
        const bool selected = i == FItemIndex;
        if (selected) state.Include(odSelected);
        if (selected && Focused()) state.Include(odFocused);
        if (!FEnabled) state.Include(odDisabled);
        // Set afresh for each row, since the row before or a drawing handler may have changed the
        // canvas. The disabled colour comes after the highlight colour and so wins for a selected
        // row.
        c->Font()->Assign(&FFont);
        c->Brush()->SetStyle(bsSolid);
        c->Brush()->SetColor(selected ? clHighlight : FColor);
        if (selected) c->Font()->SetColor(clHighlightText);
        if (!FEnabled) c->Font()->SetColor(clGrayText);
        DrawItem(i, r, state);
        // Drawn after the row, so it lies over whatever a handler has painted.
        if (state.Contains(odFocused)) c->DrawFocusRect(r);
    }
    // Fills what the rows leave free. With no items bottom is still 0, and the whole client area
    // is filled.
    if (bottom < height) {
        c->Brush()->SetStyle(bsSolid);
        c->Brush()->SetColor(FColor);
        c->FillRect(Rect(0, bottom, ClientWidth(), height));
    }
}

// ---- TComboBox -------------------------------------------------------------------------------------------

TComboBox::TComboBox(TComponent* AOwner) : TWinControl(AOwner) {
    SetBoundsFields(0, 0, 145, 21);
    TabStop = true;
    FColor = clWindow;
    FItems.OnChange = [this](TObject*) {
        // Drops an index that now lies past the end; the text shown stays as it was.
        if (FItemIndex >= FItems.Count()) FItemIndex = -1;
        Invalidate();
    };
}

void TComboBox::CreateParams(TCreateParams& params) {
    TWinControl::CreateParams(params);
    params.ExStyle |= WS_EX_CLIENTEDGE;
    params.WinClassName = "TComboBox";
}

void TComboBox::SetItemIndex(int32_t index) {
    // Unlike the list box, an index outside the list clears the selection and the text. No event
    // is raised here; that is left to Choose.
    if (index < -1 || index >= FItems.Count()) index = -1;
    FItemIndex = index;
    SetText(index >= 0 ? FItems.Strings(index) : std::string());
    Invalidate();
}

// The user's way to select, from the keys and the list. The present item and indexes outside the
// list are ignored, so the callers may step past either end. OnSelect comes before OnChange, both
// after the new item is stored.
void TComboBox::Choose(int32_t index) {
    if (index == FItemIndex || index < 0 || index >= FItems.Count()) return;
    SetItemIndex(index);
    if (OnSelect) OnSelect(this);
    if (OnChange) OnChange(this);
}

void TComboBox::KeyDown(uint16_t& key, TShiftState shift) {
    TWinControl::KeyDown(key, shift);
    if (key == VK_DOWN || key == VK_RIGHT) {
        // With nothing selected the index is -1, so this picks the first item. On the last item
        // the index is past the end and Choose ignores it, but the key still counts as used.
        Choose(FItemIndex + 1);
        key = 0;
    } else if (key == VK_UP || key == VK_LEFT) {
        Choose(FItemIndex > 0 ? FItemIndex - 1 : 0);
        key = 0;
    } else if (key == VK_HOME) {
        Choose(0);
        key = 0;
    } else if (key == VK_END) {
        Choose(FItems.Count() - 1);
        key = 0;
    }
}

void TComboBox::MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
    if (CanFocus() && !Focused()) SetFocus();
    TWinControl::MouseDown(button, shift, x, y);
    // Comes last because it does not return until the list has been answered.
    if (button == mbLeft) DropDown();
}

void TComboBox::DropDown() {
    // Raised before the items are read, so a handler can fill the list just in time.
    if (OnDropDown) OnDropDown(this);
    win32::WaitRequest request;
    request.Kind = win32::WaitKind::PopupMenu;
    request.Caption = Name();
    request.Detail = "combo box list";
    for (int32_t i = 0; i < FItems.Count(); ++i)
        request.Text += FItems.Strings(i) + "\n";
    request.Owner = HandleAllocated() ? Handle() : nullptr;
    const win32::Answer answer = win32::GetResponder().Ask(request);
    int32_t index = -1;
    // The answer may name the item by its text, which goes first, or by its number. A Result of 3
    // picks index 2. An answer that matches no item throws instead of being taken as no choice.
    if (!answer.Value.empty()) {
        index = FItems.IndexOf(answer.Value);
        if (index < 0)
            throw win32::UnansweredWaitError("the combo box " + Name() + " has no item \"" + answer.Value +
                                             "\"");
    } else if (answer.Result > 0) {
        // Result counts the items from 1; 0 closes the list without a choice.
        index = answer.Result - 1;
        if (index >= FItems.Count())
            throw win32::UnansweredWaitError("the combo box " + Name() + " has no item " +
                                             std::to_string(answer.Result));
    }
    if (index >= 0) Choose(index);
    if (OnCloseUp) OnCloseUp(this);
}

void TComboBox::PaintWindow(HDC dc) {
    TCanvas canvas;
    canvas.SetHandle(dc);
    canvas.Font()->Assign(&FFont);
    canvas.Brush()->SetColor(FEnabled ? FColor : clBtnFace);
    canvas.FillRect(ClientRect());
    TRect r = FramedClient(this, &canvas);
    // As wide as a vertical scroll bar, but no wider than the control, so the text area below
    // cannot get a negative width.
    const int32_t button = std::min<int32_t>(GetSystemMetrics(SM_CXVSCROLL), r.Width());
    RECT arrow{r.Right - button, r.Top, r.Right, r.Bottom};
    DrawFrameControl(dc, &arrow, DFC_SCROLL, DFCS_SCROLLCOMBOBOX | (FEnabled ? 0u : DFCS_INACTIVE));
    r.Right -= button;
    TRect text{r.Left + 2, r.Top, r.Right, r.Bottom};
    // The focus shows as a highlighted field one pixel inside the edges, beside the arrow button
    // and not under it.
    if (Focused()) {
        canvas.Brush()->SetColor(clHighlight);
        canvas.FillRect({r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1});
        canvas.Font()->SetColor(clHighlightText);
    } else if (!FEnabled) {
        canvas.Font()->SetColor(clGrayText);
    }
    // A clear brush keeps the text from painting a background over the field, and DT_NOPREFIX
    // draws an ampersand as it is.
    canvas.Brush()->SetStyle(bsClear);
    canvas.DrawText(text, FText, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    canvas.SetHandle(nullptr);
}

} // namespace vcl
