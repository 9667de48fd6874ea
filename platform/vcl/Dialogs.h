// Message boxes and the colour and font dialogs. All of them wait for the user, so they ask the window
// system's responder: tests and hosts queue the answers.
#pragma once

#include <cstdint>
#include <string>

#include "platform/vcl/Classes.h"
#include "platform/vcl/Graphics.h"

namespace vcl {

enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum class TMsgDlgBtn { mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore };
using TMsgDlgButtons = TSet<TMsgDlgBtn>;

// A box with the text and an OK button, captioned with the application's title.
void ShowMessage(const std::string& msg);
// A box of the given type with the buttons asked for; returns the modal result of the pressed button
// (mrYes, mrNo, mrOk ...). Button sets the window system has no box for get the nearest one it has.
int32_t MessageDlg(const std::string& msg, TMsgDlgType type, TMsgDlgButtons buttons, int32_t helpCtx);

// The colour dialog. An answer of IDOK takes the colour from its data (a TColor or a COLORREF as
// uint32_t) or from its value (a number such as "$FF8000", blue-green-red as colours are stored).
class TColorDialog : public TComponent {
public:
    explicit TColorDialog(TComponent* AOwner) : TComponent(AOwner) {}
    TColor Color = clBlack;
    TStringList CustomColors;
    bool FullOpen = false;
    // True when the user chose a colour.
    bool Execute();
};

// The font dialog. An answer of IDOK takes the font from its data (a TFont*) or from its value written
// "name,size,colour,style" with the style bits bold 1, italic 2, underline 4, strike-out 8.
class TFontDialog : public TComponent {
public:
    explicit TFontDialog(TComponent* AOwner) : TComponent(AOwner) {}
    TFont* Font() { return &FFont; }
    bool Execute();

private:
    TFont FFont;
};

} // namespace vcl
