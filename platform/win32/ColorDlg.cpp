// The colour dialog, answered by the responder.
#include "platform/win32/ColorDlg.h"

#include <any>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/win32/CommDlg.h"
#include "platform/win32/Errors.h"
#include "platform/win32/Responder.h"
#include "platform/win32/WinUser.h"

namespace {

// Puts the colour dialog's question to the responder as a wait request and decodes the answer into
// rgbResult. The shared common dialog error is cleared first, so after FALSE a zero error means
// cancelled and CDERR_STRUCTSIZE a bad structure. The opening colour goes out as text with red
// first, while an answer is a COLORREF number with red in its low byte: red is "FF0000" going out
// and 0x0000FF coming back.
std::string Hex(COLORREF c) {
    char text[8];
    std::snprintf(text, sizeof text, "%02X%02X%02X", unsigned(GetRValue(c)), unsigned(GetGValue(c)),
                  unsigned(GetBValue(c)));
    return text;
}

COLORREF ColourOf(const win32::Answer& answer) {
    // The pointer form of any_cast gives null for another held type, so COLORREF, int and text are
    // tried in turn. Data is masked to 24 bits; text above 0xFFFFFF is refused.
    if (const auto* c = std::any_cast<COLORREF>(&answer.Data)) return *c & 0xFFFFFF;
    if (const auto* c = std::any_cast<int>(&answer.Data)) return static_cast<COLORREF>(*c) & 0xFFFFFF;
    const std::string& v = answer.Value;
    char* end = nullptr;
    const unsigned long value = v.empty() ? 0 : std::strtoul(v.c_str(), &end, 0);
    if (v.empty() || !end || *end != '\0' || value > 0xFFFFFF)
        throw win32::UnansweredWaitError("the colour dialog's answer \"" + v + "\" is no colour");
    return static_cast<COLORREF>(value);
}

} // namespace

BOOL ChooseColor(LPCHOOSECOLOR cc) {
    DWORD& error = win32::CommonDialogError();
    error = 0;
    if (!cc || cc->lStructSize != sizeof(CHOOSECOLOR)) {
        error = CDERR_STRUCTSIZE;
        return FALSE;
    }
    win32::WaitRequest request;
    request.Kind = win32::WaitKind::CommonDialog;
    request.Caption = "Color";
    request.Text = Hex((cc->Flags & CC_RGBINIT) ? cc->rgbResult : 0);
    request.Flags = cc->Flags;
    request.Owner = cc->hwndOwner;
    request.Detail = "colour";
    const win32::Answer answer = win32::GetResponder().Ask(request);
    if (answer.Result != IDOK) return FALSE;
    cc->rgbResult = ColourOf(answer);
    return TRUE;
}
