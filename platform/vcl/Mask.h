// The masked edit: an edit whose text follows a pattern. Without a mask it is a plain edit. A mask holds
// `0` (a digit), `9` (a digit or blank), `L` (a letter), `A` (a letter or digit), `C` (any character),
// `\` (the next character stands for itself) and literals that the caret steps over; a tail ";K;B" says
// whether Text keeps the literals (K = 1, the default) and which character shows an empty place (B, "_").
// A typed character that does not fit its place is dropped with a beep.
#pragma once

#include <string>
#include <vector>

#include "platform/vcl/StdCtrls.h"

namespace vcl {

class TCustomMaskEdit : public TCustomEdit {
public:
    explicit TCustomMaskEdit(TComponent* AOwner);

    const std::string& EditMask() const { return FEditMask; }
    // Empties the places; the text shows the literals and blanks.
    void SetEditMask(const std::string& mask);
    bool IsMasked() const { return !FPlaces.empty(); }
    // What the edit shows: literals, typed characters and blanks.
    const std::string& EditText() const { return TControl::Text(); }
    // The value: typed characters with blanks as spaces, and the literals when the mask keeps them.
    std::string Text() const;
    // Fills the places from a value in the form Text gives.
    void SetText(const std::string& value);

protected:
    void KeyDown(uint16_t& key, TShiftState shift) override;
    void KeyPress(char& key) override;
    void Dispatch(TMessage& message) override;

private:
    struct Place {
        char Kind = 0; // 0 for a literal
        char Literal = 0;
    };
    bool Fits(char kind, char c) const;
    int32_t NextEditable(int32_t pos) const;
    // Types one character at the caret; false when it does not fit.
    bool TypeChar(char c);
    void BlankRange(int32_t from, int32_t to);

    std::string FEditMask;
    std::vector<Place> FPlaces;
    bool FKeepLiterals = true;
    char FBlank = '_';
};

class TMaskEdit : public TCustomMaskEdit {
public:
    explicit TMaskEdit(TComponent* AOwner) : TCustomMaskEdit(AOwner) {}
};

} // namespace vcl
