// The masked edit.
#include "platform/vcl/Mask.h"

#include <cctype>

#include "platform/win32/Clipboard.h"
#include "platform/win32/Input.h"

namespace vcl {

// Edits text against a pattern in which place i of FPlaces describes byte i of the shown text.
// SetEditMask builds the places; typing, pasting and deleting then overwrite bytes through
// TypeChar and BlankRange, so the length stays fixed and literals stay put. Text and SetText
// convert between the shown text and the value. With no places, keys, messages and text access go
// to the base edit.
TCustomMaskEdit::TCustomMaskEdit(TComponent* AOwner) : TCustomEdit(AOwner) {}

void TCustomMaskEdit::SetEditMask(const std::string& mask) {
    FEditMask = mask;
    FPlaces.clear();
    FKeepLiterals = true;
    FBlank = '_';
    // The pattern ends at the first ';' that is not escaped; two fields may follow.
    size_t i = 0;
    // As an example, "00/00;0;#" gives five places, shows "##/##" and leaves the slash out of
    // Text.
    for (; i < mask.size() && mask[i] != ';'; ++i) {
        const char c = mask[i];
        // Stepping over the escaped character here keeps an escaped ';' from ending the pattern. A
        // backslash at the very end has nothing to escape and becomes a literal.
        if (c == '\\' && i + 1 < mask.size()) {
            FPlaces.push_back({0, mask[++i]});
        } else if (c == '0' || c == '9' || c == 'L' || c == 'A' || c == 'C') {
            FPlaces.push_back({c, 0});
        } else {
            FPlaces.push_back({0, c});
        }
    }
    if (i < mask.size()) {
        // An empty first field leaves the literals kept, so "00;;*" changes only the blank
        // character.
        const size_t second = mask.find(';', i + 1);
        const std::string keep =
            mask.substr(i + 1, second == std::string::npos ? std::string::npos : second - i - 1);
        if (!keep.empty()) FKeepLiterals = keep[0] != '0';
        if (second != std::string::npos && second + 1 < mask.size()) FBlank = mask[second + 1];
    }
    std::string shown;
    for (const Place& p : FPlaces)
        shown += p.Kind ? FBlank : p.Literal;
    // The base method is needed here: this class's SetText would read the string as a value, not
    // as shown text.
    TCustomEdit::SetText(shown);
    SetSelStart(NextEditable(0));
}

bool TCustomMaskEdit::Fits(char kind, char c) const {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x80) return false; // a place holds one byte: no double-byte characters
    switch (kind) {
    case '0':
        return std::isdigit(u) != 0;
    case '9':
        return std::isdigit(u) != 0 || c == ' ';
    case 'L':
        return std::isalpha(u) != 0;
    case 'A':
        return std::isalnum(u) != 0;
    case 'C':
        return u >= 0x20;
    default:
        return false;
    }
}

// Returns pos itself when it is editable, and the number of places when none is left, so callers
// must check the result before indexing.
int32_t TCustomMaskEdit::NextEditable(int32_t pos) const {
    while (pos < static_cast<int32_t>(FPlaces.size()) && !FPlaces[pos].Kind)
        ++pos;
    return pos;
}

bool TCustomMaskEdit::TypeChar(char c) {
    // BlankRange leaves the caret at the start of the selection, where the search for the next
    // place begins.
    if (SelLength() > 0) BlankRange(SelStart(), SelStart() + SelLength());
    const int32_t p = NextEditable(SelStart());
    if (p >= static_cast<int32_t>(FPlaces.size()) || !Fits(FPlaces[p].Kind, c)) return false;
    std::string shown = EditText();
    shown[p] = c;
    TCustomEdit::SetText(shown);
    // The caret skips literals at once: in "00/00" a digit typed at place 1 moves it to 3.
    SetSelStart(NextEditable(p + 1));
    Modified = true;
    return true;
}

// Literals inside the range are left alone and the end is cut to the mask, so a Delete behind the
// last place blanks nothing.
void TCustomMaskEdit::BlankRange(int32_t from, int32_t to) {
    std::string shown = EditText();
    for (int32_t i = from; i < to && i < static_cast<int32_t>(FPlaces.size()); ++i)
        if (FPlaces[i].Kind) shown[i] = FBlank;
    TCustomEdit::SetText(shown);
    SetSelStart(from);
    Modified = true;
}

std::string TCustomMaskEdit::Text() const {
    if (!IsMasked()) return TControl::Text();
    std::string value;
    const std::string& shown = EditText();
    for (size_t i = 0; i < FPlaces.size() && i < shown.size(); ++i) {
        if (!FPlaces[i].Kind) {
            if (FKeepLiterals) value += shown[i];
        } else {
            // A shown "12/_4" reads as "12/ 4" with literals kept and as "12 4" without.
            value += shown[i] == FBlank ? ' ' : shown[i];
        }
    }
    return value;
}

void TCustomMaskEdit::SetText(const std::string& value) {
    if (!IsMasked()) {
        TCustomEdit::SetText(value);
        return;
    }
    std::string shown = EditText();
    size_t from = 0;
    for (size_t i = 0; i < FPlaces.size(); ++i) {
        if (!FPlaces[i].Kind) {
            if (FKeepLiterals) ++from; // the value holds the literal here too
            continue;
        }
        // A value that is too short blanks the remaining places. A character that does not fit
        // blanks its place but is still used up, so later characters keep their positions.
        const char c = from < value.size() ? value[from++] : ' ';
        shown[i] = c != ' ' && Fits(FPlaces[i].Kind, c) ? c : FBlank;
    }
    TCustomEdit::SetText(shown);
}

void TCustomMaskEdit::KeyDown(uint16_t& key, TShiftState shift) {
    if (IsMasked() && key == VK_DELETE && !IsReadOnly()) {
        const int32_t start = SelStart();
        BlankRange(start, SelLength() ? start + SelLength() : start + 1);
        key = 0;
        return;
    }
    TCustomEdit::KeyDown(key, shift);
}

void TCustomMaskEdit::KeyPress(char& key) {
    if (!IsMasked() || key == 3) {
        TCustomEdit::KeyPress(key);
        return;
    }
    // These are Ctrl+V and Ctrl+X. They go out as messages so that Dispatch applies its read-only
    // and mask rules, and OnKeyPress does not see them.
    if (key == 22 || key == 24) {
        Perform(key == 22 ? WM_PASTE : WM_CUT);
        key = 0;
        return;
    }
    // The handler may replace the character or set it to zero to swallow it, so it runs before the
    // key is examined.
    if (OnKeyPress) OnKeyPress(this, key);
    if (!key) return;
    const char c = key;
    key = 0;
    if (IsReadOnly()) {
        MessageBeep(0);
        return;
    }
    if (c == '\b') {
        int32_t start = SelStart(), end = start + SelLength();
        if (start == end) {
            // The place before the caret, stepping back over literals.
            start = end - 1;
            // With the caret at 3 in "00/00", start goes from 2, the slash, to 1, and that digit
            // is blanked. At caret 0 start is -1 and nothing happens.
            while (start > 0 && !FPlaces[start].Kind)
                --start;
            if (start < 0 || !FPlaces[start].Kind) return;
        }
        BlankRange(start, end);
        return;
    }
    if (static_cast<unsigned char>(c) < 0x20) return;
    if (!TypeChar(c)) MessageBeep(0);
}

void TCustomMaskEdit::Dispatch(TMessage& m) {
    if (IsMasked() && (m.Msg == WM_PASTE || m.Msg == WM_CUT || m.Msg == WM_CLEAR)) {
        if (IsReadOnly()) {
            // A read-only edit still lets a cut copy the selection, but the text stays.
            if (m.Msg == WM_CUT) CopyToClipboard();
            return;
        }
        // The copy must come first, as BlankRange overwrites the selected text.
        if (m.Msg == WM_CUT) CopyToClipboard();
        if (m.Msg != WM_PASTE) {
            BlankRange(SelStart(), SelStart() + SelLength());
            return;
        }
        // A pasted text is typed place by place; what does not fit ends it.
        for (const char c : win32::ClipboardText())
            if (!TypeChar(c)) {
                // Characters already typed stay: pasting "12x4" into an empty "00/00" leaves
                // "12/__".
                MessageBeep(0);
                break;
            }
        return;
    }
    TCustomEdit::Dispatch(m);
}

} // namespace vcl
