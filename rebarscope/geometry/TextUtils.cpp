// Text and number helpers.
#include "rebarscope/geometry/TextUtils.h"

#include <utility>

#include "platform/vcl/SysUtils.h"

namespace rebarscope {

// Splits and searches GBK text by whole characters, converts numbers tolerantly, and sorts
// integers in place. ExtractField, CharCount and PosOfNthChar rest on ForEachCharStart, so they
// agree on where a character begins. The OrZero conversions turn unusable text into 0, while
// QuickSortInt and LoadIdTextList throw on bad input. No function keeps state between calls.
const std::array<std::string, 10> CapitalNumerals = {"零", "壹", "贰", "叁", "肆",
                                                     "伍", "陆", "柒", "捌", "玖"};

namespace {

// Calls f(index) for the index of every character start of Text, double-byte characters counted once.
template <typename F> void ForEachCharStart(const std::string& Text, F f) {
    for (size_t i = 0; i < Text.size(); ++i) {
        // A false result ends the walk early, which is how PosOfNthChar stops at its match.
        if (!f(i)) return;
        // Steps over the trail byte; the loop's own increment then reaches the next character. A
        // lead byte that ends the text counts as a character by itself.
        if (vcl::IsLeadByte(Text[i]) && i + 1 < Text.size()) ++i;
    }
}

} // namespace

std::string ExtractField(const std::string& Text, char Sep, int32_t Index) {
    if (Index < 1 || Text.empty()) return {};
    std::string field;
    if (Index == 1) {
        const int32_t p = PosOfNthChar(Sep, Text, 1);
        field = p == 0 ? Text : Text.substr(0, p - 1);
    } else {
        const int32_t p = PosOfNthChar(Sep, Text, Index - 1);
        if (p == 0) return {};
        // The 1-based position of a separator is also the 0-based index of the byte after it. For
        // field 2 of "a;b;c", p is 2, rest is "b;c", q is 2 and the field is "b". For "a;" p
        // equals the size, which substr accepts and answers with an empty string.
        const std::string rest = Text.substr(p);
        const int32_t q = PosOfNthChar(Sep, rest, 1);
        field = q == 0 ? rest : rest.substr(0, q - 1);
    }
    return vcl::Trim(field);
}

bool IsIntegerStr(const std::string& Text) {
    const std::string t = vcl::Trim(Text);
    int32_t v = 0;
    return !t.empty() && vcl::TryStrToInt(t, v);
}

bool IsFloatStr(const std::string& Text) {
    const std::string t = vcl::Trim(Text);
    double v = 0;
    return !t.empty() && vcl::TryStrToFloat(t, v);
}

int32_t CharCount(char Ch, const std::string& Text) {
    int32_t n = 0;
    ForEachCharStart(Text, [&](size_t i) {
        if (Text[i] == Ch) ++n;
        return true;
    });
    return n;
}

int32_t PosOfNthChar(char Ch, const std::string& Text, int32_t N) {
    if (N < 1) return 0;
    int32_t seen = 0, pos = 0;
    ForEachCharStart(Text, [&](size_t i) {
        if (Text[i] == Ch && ++seen == N) {
            pos = static_cast<int32_t>(i) + 1;
            return false;
        }
        return true;
    });
    return pos;
}

double StrToFloatOrZero(const std::string& Text) {
    // One parse: the builders read every number of every element through here.
    const std::string t = vcl::Trim(Text);
    double v = 0;
    // v is used only after a successful parse, so whatever a failed one leaves in it cannot get
    // out.
    return !t.empty() && vcl::TryStrToFloat(t, v) ? v : 0.0;
}

int32_t StrToIntOrZero(const std::string& Text) {
    // The check comes first because StrToInt raises on text that is not an integer.
    return IsIntegerStr(Text) ? vcl::StrToInt(vcl::Trim(Text)) : 0;
}

int32_t ParseIntOrZero(const std::string& Text) {
    return StrToIntOrZero(Text);
}

double IfThenFloat(bool Cond, double A, double B) {
    return Cond ? A : B;
}

int32_t ChooseInt(bool Cond, int32_t A, int32_t B) {
    return Cond ? A : B;
}

int32_t IndexOfInt(int32_t Value, const std::vector<int32_t>& Values) {
    for (size_t i = 0; i < Values.size(); ++i)
        if (Values[i] == Value) return static_cast<int32_t>(i);
    return -1;
}

void SwapInt(int32_t& A, int32_t& B) {
    std::swap(A, B);
}

namespace {

void QuickSortRange(std::vector<int32_t>& Values, int32_t L, int32_t R) {
    // The sum is formed in 64 bits because two large indices could overflow int32_t. The pivot is
    // a copy, since the swaps may move the element it came from.
    const int32_t pivot = Values[(static_cast<int64_t>(L) + R) / 2];
    int32_t i = L, j = R;
    do {
        while (Values[i] < pivot)
            ++i;
        while (Values[j] > pivot)
            --j;
        // Equal indices also go through here, so i and j pass each other and the loop ends.
        if (i <= j) {
            std::swap(Values[i], Values[j]);
            ++i;
            --j;
        }
    } while (i <= j);
    if (L < j) QuickSortRange(Values, L, j);
    if (i < R) QuickSortRange(Values, i, R);
}

} // namespace

void QuickSortInt(std::vector<int32_t>& Values, int32_t L, int32_t R) {
    if (R == -1) return;
    const int32_t last = static_cast<int32_t>(Values.size()) - 1;
    if (L == QuickSortWhole) L = 0;
    if (R == QuickSortWhole) R = last;
    // For an empty array the default bounds become 0 and -1 and end here. A reversed range also
    // returns quietly, before its bounds are checked.
    if (R == -1 || L > R) return;
    if (L < 0 || R > last)
        throw vcl::ERangeError("QuickSortInt: range " + vcl::IntToStr(L) + ".." + vcl::IntToStr(R) +
                               " outside the array");
    QuickSortRange(Values, L, R);
}

void LoadIdTextList(const std::string& Text, bool Split, vcl::TStringList& List) {
    List.SetText(Text);
    if (!Split) return;
    for (int32_t i = 0; i < List.Count(); ++i) {
        const std::string line = List.Strings(i);
        // The first colon separates, so later ones stay in the text. A byte search is enough: GBK
        // trail bytes start at 0x40, above ':' (0x3A).
        const size_t p = line.find(':');
        if (p == std::string::npos) throw vcl::EConvertError("'" + line + "' is not an id:text line");
        // The id is converted before the line is changed, so a line with a bad id keeps its full
        // text.
        const int32_t id = vcl::StrToInt(vcl::Trim(line.substr(0, p)));
        List.SetStrings(i, vcl::Trim(line.substr(p + 1)));
        List.SetObjects(i, vcl::IntToObject(id));
    }
}

void EmptyProc() {}

} // namespace rebarscope
