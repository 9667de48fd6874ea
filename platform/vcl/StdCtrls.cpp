// Standard controls.
#include "platform/vcl/StdCtrls.h"

#include <algorithm>

#include "platform/win32/Errors.h"
#include "platform/win32/Responder.h"

namespace vcl {

// ---- TButtonControl --------------------------------------------------------------------------------------

TButtonControl::TButtonControl(TComponent* AOwner) : TCustomControl(AOwner) {
    TabStop = true;
    FColor = clBtnFace;
}

void TButtonControl::KeyDown(uint16_t& key, TShiftState shift) {
    TCustomControl::KeyDown(key, shift);
    if (key == VK_SPACE) {
        FSpaceDown = true;
        key = 0;
    }
}

void TButtonControl::KeyUp(uint16_t& key, TShiftState shift) {
    TCustomControl::KeyUp(key, shift);
    if (key == VK_SPACE && FSpaceDown) {
        FSpaceDown = false;
        key = 0;
        Click();
    }
}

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
    ControlStyle = {csSetCaption, csDoubleClicks, csCaptureMouse, csClickEvents};
}

void TButton::CreateParams(TCreateParams& params) {
    TButtonControl::CreateParams(params);
    params.WinClassName = "TButton";
}

void TButton::Click() {
    // The form may be freed by the click's handler; read it first.
    TCustomForm* form = ParentForm();
    const TModalResult result = ModalResult;
    TButtonControl::Click();
    if (form && result != mrNone) form->ModalResult = result;
}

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
    if (r.Width() == control->Width() && r.Height() == control->Height()) DrawBorder(canvas, r, true, true);
    return r;
}

// A check box or radio button: the mark 13 pixels square beside the caption.
void PaintCheckControl(TCanvas* c, const TRect& client, const std::string& caption, UINT mark,
                       TAlignment alignment, bool enabled, bool focused) {
    c->FillRect(client);
    constexpr int32_t box = 13;
    const int32_t top = client.Top + (client.Height() - box) / 2;
    const bool boxLeft = alignment != taLeftJustify;
    const int32_t left = boxLeft ? client.Left : client.Right - box;
    RECT br{left, top, left + box, top + box};
    DrawFrameControl(c->Handle(), &br, DFC_BUTTON, mark | (enabled ? 0u : DFCS_INACTIVE));
    TRect text = boxLeft ? TRect{left + box + 4, client.Top, client.Right, client.Bottom}
                         : TRect{client.Left, client.Top, left - 4, client.Bottom};
    DrawCaption(c, text, caption, DT_LEFT | DT_VCENTER | DT_SINGLELINE, enabled);
    if (focused && !caption.empty()) {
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
    const bool down = FPressed || FSpaceDown;
    if (Default || Focused()) {
        // The default button carries an extra dark outline.
        c->Brush()->SetColor(cl3DDkShadow);
        c->FrameRect(r);
        r = {r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1};
    }
    RECT face{r.Left, r.Top, r.Right, r.Bottom};
    DrawFrameControl(c->Handle(), &face, DFC_BUTTON, DFCS_BUTTONPUSH | (down ? DFCS_PUSHED : 0u));
    TRect text = r;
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

void TCheckBox::SetState(TCheckBoxState state) {
    if (state == FState) return;
    FState = state;
    Invalidate();
    TButtonControl::Click();
}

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
        FState = a->Checked() ? cbChecked : cbUnchecked;
        Invalidate();
    }
}

void TCheckBox::Paint() {
    UINT mark = DFCS_BUTTONCHECK;
    if (FState == cbChecked) mark |= DFCS_CHECKED;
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

void TRadioButton::SetChecked(bool v) {
    if (v == FChecked) return;
    FChecked = v;
    Invalidate();
    if (!v) return;
    if (FParent)
        for (int32_t i = 0; i < FParent->ControlCount(); ++i)
            if (auto* other = dynamic_cast<TRadioButton*>(FParent->Controls(i)); other && other != this)
                other->SetChecked(false);
    TButtonControl::Click();
}

void TRadioButton::Click() {
    SetChecked(true);
}

void TRadioButton::ActionChange(TBasicAction* sender, bool checkDefaults) {
    TButtonControl::ActionChange(sender, checkDefaults);
    if (auto* a = dynamic_cast<TCustomAction*>(sender)) {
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
    if (!Transparent) c->FillRect(r);
    UINT format = DT_EXPANDTABS | (WordWrap ? DT_WORDBREAK : DT_SINGLELINE);
    if (Alignment == taCenter) format |= DT_CENTER;
    if (Alignment == taRightJustify) format |= DT_RIGHT;
    DrawCaption(c, r, FText, format, FEnabled);
}

// ---- TCustomEdit -----------------------------------------------------------------------------------------

TCustomEdit::TCustomEdit(TComponent* AOwner) : TWinControl(AOwner) {
    SetBoundsFields(0, 0, 121, 21);
    TabStop = true;
    FColor = clWindow;
    ControlStyle = {csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
}

void TCustomEdit::CreateParams(TCreateParams& params) {
    TWinControl::CreateParams(params);
    params.ExStyle |= WS_EX_CLIENTEDGE;
    params.WinClassName = "TEdit";
}

void TCustomEdit::SetSelStart(int32_t v) {
    FSelStart = std::clamp(v, 0, static_cast<int32_t>(FText.size()));
    FSelLength = 0;
    Invalidate();
}

void TCustomEdit::SetSelLength(int32_t v) {
    FSelLength = std::clamp(v, 0, static_cast<int32_t>(FText.size()) - FSelStart);
    Invalidate();
}

std::string TCustomEdit::SelText() const {
    return FText.substr(FSelStart, FSelLength);
}

void TCustomEdit::SetSelText(const std::string& s) {
    ReplaceSelection(s);
}

void TCustomEdit::SelectAll() {
    FSelStart = 0;
    FSelLength = static_cast<int32_t>(FText.size());
    Invalidate();
}

int32_t TCustomEdit::PrevCharStart(int32_t pos) const {
    // Walk from the start: a trail byte can look like a lead byte, so only a forward scan knows.
    int32_t i = 0;
    int32_t last = 0;
    while (i < pos) {
        last = i;
        i += IsLeadByte(FText[i]) && i + 1 < static_cast<int32_t>(FText.size()) ? 2 : 1;
    }
    return last;
}

int32_t TCustomEdit::NextCharEnd(int32_t pos) const {
    const int32_t n = static_cast<int32_t>(FText.size());
    if (pos >= n) return n;
    return std::min(n, pos + (IsLeadByte(FText[pos]) && pos + 1 < n ? 2 : 1));
}

void TCustomEdit::ReplaceSelection(const std::string& s) {
    std::string insert = s;
    if (CharCase == TEditCharCase::ecUpperCase) insert = UpperCase(insert);
    if (CharCase == TEditCharCase::ecLowerCase) insert = LowerCase(insert);
    std::string text = FText;
    text.erase(FSelStart, FSelLength);
    if (MaxLength > 0) {
        const int32_t room = MaxLength - static_cast<int32_t>(text.size());
        if (room <= 0) return;
        if (static_cast<int32_t>(insert.size()) > room) {
            // Cut at a character boundary.
            int32_t cut = 0;
            while (cut < static_cast<int32_t>(insert.size())) {
                const int32_t len =
                    IsLeadByte(insert[cut]) && cut + 1 < static_cast<int32_t>(insert.size()) ? 2 : 1;
                if (cut + len > room) break;
                cut += len;
            }
            insert.resize(cut);
        }
    }
    text.insert(FSelStart, insert);
    const int32_t caret = FSelStart + static_cast<int32_t>(insert.size());
    SetText(text);
    FSelStart = caret;
    FSelLength = 0;
    Modified = true;
}

void TCustomEdit::KeyDown(uint16_t& key, TShiftState shift) {
    TWinControl::KeyDown(key, shift);
    const int32_t n = static_cast<int32_t>(FText.size());
    switch (key) {
    case VK_LEFT:
        SetSelStart(FSelLength ? FSelStart : PrevCharStart(FSelStart));
        break;
    case VK_RIGHT:
        SetSelStart(FSelLength ? FSelStart + FSelLength : NextCharEnd(FSelStart));
        break;
    case VK_HOME:
        SetSelStart(0);
        break;
    case VK_END:
        SetSelStart(n);
        break;
    case VK_DELETE:
        if (ReadOnly) break;
        if (FSelLength == 0) FSelLength = NextCharEnd(FSelStart) - FSelStart;
        ReplaceSelection("");
        break;
    default:
        return;
    }
    key = 0;
}

void TCustomEdit::KeyPress(char& key) {
    TWinControl::KeyPress(key);
    if (!key || ReadOnly) return;
    if (key == '\b') {
        if (FSelLength == 0 && FSelStart > 0) {
            const int32_t start = PrevCharStart(FSelStart);
            FSelLength = FSelStart - start;
            FSelStart = start;
        }
        ReplaceSelection("");
    } else if (static_cast<unsigned char>(key) >= 0x20 || IsLeadByte(key)) {
        ReplaceSelection(std::string(1, key));
    }
    key = 0;
}

void TCustomEdit::TextChanged() {
    FSelStart = std::min(FSelStart, static_cast<int32_t>(FText.size()));
    FSelLength = std::min(FSelLength, static_cast<int32_t>(FText.size()) - FSelStart);
    if (OnChange) OnChange(this);
}

void TCustomEdit::DoEnter() {
    if (AutoSelect) SelectAll();
    TWinControl::DoEnter();
}

void TCustomEdit::PaintWindow(HDC dc) {
    TCanvas canvas;
    canvas.SetHandle(dc);
    canvas.Font()->Assign(&FFont);
    canvas.Brush()->SetColor(FEnabled ? FColor : clBtnFace);
    canvas.FillRect(ClientRect());
    const TRect r = FramedClient(this, &canvas);
    std::string shown = FText;
    if (PasswordChar) shown.assign(FText.size(), PasswordChar);
    const int32_t textTop = r.Top + std::max(0, (r.Height() - canvas.TextHeight("Wg")) / 2);
    const int32_t x = r.Left + 2;
    canvas.Brush()->SetStyle(bsClear);
    if (!FEnabled) canvas.Font()->SetColor(clGrayText);
    canvas.TextRect(r, x, textTop, shown);
    if (Focused() && FSelLength > 0) {
        // The selection in the highlight colours over the plain text.
        const int32_t from = x + canvas.TextWidth(shown.substr(0, FSelStart));
        const std::string selected = shown.substr(FSelStart, FSelLength);
        canvas.Brush()->SetColor(clHighlight);
        canvas.Font()->SetColor(clHighlightText);
        canvas.TextRect({from, r.Top, std::min(r.Right, from + canvas.TextWidth(selected)), r.Bottom}, from,
                        textTop, selected);
    } else if (Focused()) {
        // The caret: a line before the insertion point.
        const int32_t at = x + canvas.TextWidth(shown.substr(0, FSelStart));
        canvas.Pen()->SetColor(clWindowText);
        canvas.MoveTo(at, textTop);
        canvas.LineTo(at, textTop + canvas.TextHeight("Wg"));
    }
    canvas.SetHandle(nullptr);
}

// ---- TComboBox -------------------------------------------------------------------------------------------

TComboBox::TComboBox(TComponent* AOwner) : TWinControl(AOwner) {
    SetBoundsFields(0, 0, 145, 21);
    TabStop = true;
    FColor = clWindow;
    FItems.OnChange = [this](TObject*) {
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
    if (index < -1 || index >= FItems.Count()) index = -1;
    FItemIndex = index;
    SetText(index >= 0 ? FItems.Strings(index) : std::string());
    Invalidate();
}

void TComboBox::Choose(int32_t index) {
    if (index == FItemIndex || index < 0 || index >= FItems.Count()) return;
    SetItemIndex(index);
    if (OnSelect) OnSelect(this);
    if (OnChange) OnChange(this);
}

void TComboBox::KeyDown(uint16_t& key, TShiftState shift) {
    TWinControl::KeyDown(key, shift);
    if (key == VK_DOWN || key == VK_RIGHT) {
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
    if (button == mbLeft) DropDown();
}

void TComboBox::DropDown() {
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
    const int32_t button = std::min<int32_t>(GetSystemMetrics(SM_CXVSCROLL), r.Width());
    RECT arrow{r.Right - button, r.Top, r.Right, r.Bottom};
    DrawFrameControl(dc, &arrow, DFC_SCROLL, DFCS_SCROLLCOMBOBOX | (FEnabled ? 0u : DFCS_INACTIVE));
    r.Right -= button;
    TRect text{r.Left + 2, r.Top, r.Right, r.Bottom};
    if (Focused()) {
        canvas.Brush()->SetColor(clHighlight);
        canvas.FillRect({r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1});
        canvas.Font()->SetColor(clHighlightText);
    } else if (!FEnabled) {
        canvas.Font()->SetColor(clGrayText);
    }
    canvas.Brush()->SetStyle(bsClear);
    canvas.DrawText(text, FText, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    canvas.SetHandle(nullptr);
}

} // namespace vcl
