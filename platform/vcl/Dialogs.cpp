// Message boxes and the colour and font dialogs through the responder.
#include "platform/vcl/Dialogs.h"

#include <vector>

#include "platform/vcl/Forms.h"
#include "platform/win32/Errors.h"
#include "platform/win32/Responder.h"

namespace vcl {

namespace {

// Empty parts are kept, so the count is always one more than the number of separators: "a,,b"
// gives three parts and "" gives one empty part. TFontDialog::Execute relies on this when it
// insists on four.
std::vector<std::string> Split(const std::string& s, char sep) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t at = s.find(sep, start);
        parts.push_back(s.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) return parts;
        start = at + 1;
    }
}

// Writes the low 24 bits as six digits, highest first, so 0xFF8000 becomes "$FF8000" and 255
// becomes "$0000FF". Bits above 23 do not reach the text.
std::string ColorText(TColor c) {
    static const char* const digits = "0123456789ABCDEF";
    std::string r = "$";
    for (int shift = 20; shift >= 0; shift -= 4)
        r += digits[(static_cast<uint32_t>(c) >> shift) & 0xF];
    return r;
}

// A form that has no window yet is passed over, and the application's window owns the dialog
// instead.
HWND DialogOwner() {
    if (TCustomForm* f = Screen->ActiveForm(); f && f->HandleAllocated()) return f->Handle();
    return Application->Handle();
}

} // namespace

void ShowMessage(const std::string& msg) {
    Application->MessageBox(msg, Application->Title, MB_OK);
}

int32_t MessageDlg(const std::string& msg, TMsgDlgType type, TMsgDlgButtons buttons, int32_t /*helpCtx*/) {
    using B = TMsgDlgBtn;
    UINT flags = MB_OK;
    // The order decides which box wins. Abort and Ignore are tested before Retry, since a set of
    // all three would otherwise get the retry and cancel box. A set that matches no branch, such
    // as Yes alone, keeps MB_OK.
    if (buttons.Contains(B::mbYes) && buttons.Contains(B::mbNo))
        flags = buttons.Contains(B::mbCancel) ? MB_YESNOCANCEL : MB_YESNO;
    else if (buttons.Contains(B::mbAbort) || buttons.Contains(B::mbIgnore))
        flags = MB_ABORTRETRYIGNORE;
    else if (buttons.Contains(B::mbRetry))
        flags = MB_RETRYCANCEL;
    else if (buttons.Contains(B::mbOK) && buttons.Contains(B::mbCancel))
        flags = MB_OKCANCEL;
    // The title remains the caption only for mtCustom, which also adds no icon.
    std::string caption = Application->Title;
    switch (type) {
    case TMsgDlgType::mtWarning:
        flags |= MB_ICONWARNING;
        caption = "Warning";
        break;
    case TMsgDlgType::mtError:
        flags |= MB_ICONERROR;
        caption = "Error";
        break;
    case TMsgDlgType::mtInformation:
        flags |= MB_ICONINFORMATION;
        caption = "Information";
        break;
    case TMsgDlgType::mtConfirmation:
        flags |= MB_ICONQUESTION;
        caption = "Confirm";
        break;
    case TMsgDlgType::mtCustom:
        break;
    }
    // The box's button ids are the modal results of the same names.
    return Application->MessageBox(msg, caption, flags);
}

// Color changes only after an IDOK answer that can be read; a cancelled dialog leaves it as it
// was.
bool TColorDialog::Execute() {
    win32::WaitRequest request;
    request.Kind = win32::WaitKind::CommonDialog;
    request.Caption = "Color";
    request.Text = ColorText(Color);
    request.Detail = "colour";
    request.Owner = DialogOwner();
    const win32::Answer answer = win32::GetResponder().Ask(request);
    if (answer.Result != IDOK) return false;
    // any_cast on a pointer yields null when the stored type is not exactly the one named, so each
    // type is tried in turn and empty data falls through to the text in Value.
    if (const auto* c = std::any_cast<TColor>(&answer.Data)) {
        Color = *c;
    } else if (const auto* rgb = std::any_cast<uint32_t>(&answer.Data)) {
        Color = static_cast<TColor>(*rgb & 0xFFFFFF);
    } else {
        int32_t value = 0;
        // Parsed into a local first, so a text that is no number throws with Color untouched.
        if (!TryStrToInt(answer.Value, value))
            throw win32::UnansweredWaitError("the colour dialog's answer \"" + answer.Value +
                                             "\" is no colour");
        Color = value;
    }
    return true;
}

bool TFontDialog::Execute() {
    win32::WaitRequest request;
    request.Kind = win32::WaitKind::CommonDialog;
    request.Caption = "Font";
    // The request carries name and size only, such as "Arial,10", while a text answer needs all
    // four parts, such as "Arial,12,255,3" for 12 point, red, bold and italic.
    request.Text = FFont.Name() + "," + IntToStr(FFont.Size());
    request.Detail = "font";
    request.Owner = DialogOwner();
    const win32::Answer answer = win32::GetResponder().Ask(request);
    if (answer.Result != IDOK) return false;
    // A font in the data wins, and Value is then not looked at.
    if (auto* const* f = std::any_cast<TFont*>(&answer.Data)) {
        FFont.Assign(*f);
        return true;
    }
    const std::vector<std::string> parts = Split(answer.Value, ',');
    int32_t size = 0;
    int32_t color = 0;
    int32_t style = 0;
    // The count is tested first because the later tests index parts. A font name with a comma in
    // it makes five parts and is refused. Everything is checked before the first setter runs, so a
    // refused answer leaves FFont unchanged.
    if (parts.size() != 4 || parts[0].empty() || !TryStrToInt(parts[1], size) ||
        !TryStrToInt(parts[2], color) || !TryStrToInt(parts[3], style) || size <= 0 || style < 0 ||
        style > 15)
        throw win32::UnansweredWaitError("the font dialog's answer \"" + answer.Value + "\" is no font");
    TFontStyles styles;
    // The bits add up: style 5 is bold and underline, and 15 is all four.
    if (style & 1) styles.Include(fsBold);
    if (style & 2) styles.Include(fsItalic);
    if (style & 4) styles.Include(fsUnderline);
    if (style & 8) styles.Include(fsStrikeOut);
    FFont.SetName(parts[0]);
    FFont.SetSize(size);
    FFont.SetColor(color);
    FFont.SetStyle(styles);
    return true;
}

} // namespace vcl
