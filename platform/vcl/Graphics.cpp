// Colours and fonts of the class library.
#include "platform/vcl/Graphics.h"

#include "platform/win32/System.h"

namespace vcl {

uint32_t ColorToRGB(TColor color) {
    if ((static_cast<uint32_t>(color) & 0xFF000000u) == 0xFF000000u)
        return GetSysColor(static_cast<int>(color & 0xFF)) & 0xFFFFFFu;
    return static_cast<uint32_t>(color) & 0xFFFFFFu;
}

void TFont::Changed() {
    if (OnChange) OnChange(this);
}

void TFont::SetName(const std::string& name) {
    if (name.empty() || name == FName) return;
    FName = name;
    Changed();
}

int32_t TFont::Size() const {
    const int32_t h = FHeight < 0 ? -FHeight : FHeight;
    return static_cast<int32_t>((h * 72 + ScreenPixelsPerInch / 2) / ScreenPixelsPerInch);
}

void TFont::SetSize(int32_t points) {
    SetHeight(-static_cast<int32_t>((points * ScreenPixelsPerInch + 36) / 72));
}

void TFont::SetHeight(int32_t height) {
    if (height == FHeight) return;
    FHeight = height;
    Changed();
}

void TFont::SetColor(TColor color) {
    if (color == FColor) return;
    FColor = color;
    Changed();
}

void TFont::SetStyle(TFontStyles style) {
    if (style == FStyle) return;
    FStyle = style;
    Changed();
}

void TFont::SetCharset(TFontCharset charset) {
    if (charset == FCharset) return;
    FCharset = charset;
    Changed();
}

void TFont::SetPitch(TFontPitch pitch) {
    if (pitch == FPitch) return;
    FPitch = pitch;
    Changed();
}

void TFont::Assign(TPersistent* source) {
    if (auto* font = dynamic_cast<TFont*>(source)) {
        if (font == this || SameAs(*font)) return;
        FName = font->FName;
        FHeight = font->FHeight;
        FColor = font->FColor;
        FStyle = font->FStyle;
        FCharset = font->FCharset;
        FPitch = font->FPitch;
        Changed();
        return;
    }
    TPersistent::Assign(source);
}

bool TFont::SameAs(const TFont& other) const {
    return FName == other.FName && FHeight == other.FHeight && FColor == other.FColor &&
           FStyle == other.FStyle && FCharset == other.FCharset && FPitch == other.FPitch;
}

} // namespace vcl
