// Formatted text (rich text, or plain text) drawn into any rectangle of any canvas. The drawer does not read
// the format itself: it keeps a hidden rich edit, loads the text into it and lets it render the whole text
// into the target device context. The view grid draws its rich-text cells with a TRichSymbolDraw, which can
// also raise the digit of the units "m2" and "m3".
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/vcl/Controls.h"
#include "platform/vcl/RichEdit.h"

namespace rebarscope {

using vcl::TAlignment;
using vcl::TCanvas;
using vcl::TColor;
using vcl::TComponent;
using vcl::TFont;
using vcl::TRect;
using vcl::TRichEdit;
using vcl::TWinControl;

class TCustomRichDraw : public TComponent {
public:
    // The rich edit is made with Owner as its owner and parent, hidden and 0 by 0 pixels.
    explicit TCustomRichDraw(TWinControl* Owner);
    ~TCustomRichDraw() override;

    TRichEdit* RichEdit = nullptr;
    // Painted behind the text; clNone leaves the background alone.
    TColor BackColor = vcl::clNone;
    TFont* Font() { return FFont.get(); }
    TAlignment Alignment = vcl::taLeftJustify;

    void Draw(TCanvas* Canvas, const std::string& Text, const TRect& Rect);
    // Gives the rich edit the font (its size made positive) and the alignment.
    virtual void ApplyFont();
    virtual void AfterLoad() {}
    // Renders the rich edit's whole text into Rect of the device; the rich edit's answer.
    virtual int32_t Render(HDC DC, const TRect& Rect);
    void LoadText(const std::string& Text);
    void GetRichText(std::string& Text);
    // Copies Font unless it equals the stored font in every property that shows.
    void SetFont(TFont* Font);

protected:
    void Notification(TComponent* component, vcl::TOperation operation) override;

private:
    std::unique_ptr<TFont> FFont;
};

// The same object, or equal in charset, colour, size, name, pitch and style.
bool SameFont(TFont* Font1, TFont* Font2);

class TRichTextDraw : public TCustomRichDraw {
public:
    using TCustomRichDraw::TCustomRichDraw;
    // The height in pixels the text needs at that width.
    virtual int32_t CalcHeight(const std::string& Text, int32_t Width);
};

class TRichSymbolDraw : public TRichTextDraw {
public:
    explicit TRichSymbolDraw(TWinControl* Owner);
    // When set, the units "m2", "m3", "M2" and "M3" of the loaded text get a raised digit.
    bool SuperscriptUnits = true;
    void AfterLoad() override;
};

// Rich text with every unit "m2", "m3", "M2", "M3" of its text runs written with the digit in a closed
// superscript group ("m{\super 2}"); control words, escapes and the tables are left as they are, and a
// unit is only found where its letter is a character of its own.
std::string SuperscriptUnitsInRichText(const std::string& Rtf);

} // namespace rebarscope
