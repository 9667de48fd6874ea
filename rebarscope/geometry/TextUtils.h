// Small text and number helpers: tolerant conversions (every numeric parameter of a drawing object is read
// through them), separated fields, character counts, choices, an integer search and sort, and "id:text"
// lists. Texts are GBK; a double-byte character is one character, so a separator never matches the trail
// byte of one.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/vcl/Classes.h"

namespace rebarscope {

// The Chinese capital numerals, indexed by digit value.
extern const std::array<std::string, 10> CapitalNumerals;

// The Index-th field (1-based) of Text split at Sep, trimmed; empty when there is none.
std::string ExtractField(const std::string& Text, char Sep, int32_t Index);
bool IsIntegerStr(const std::string& Text);
bool IsFloatStr(const std::string& Text);
int32_t CharCount(char Ch, const std::string& Text);
// 1-based position of the N-th Ch in Text; 0 when there are fewer.
int32_t PosOfNthChar(char Ch, const std::string& Text, int32_t N);
double StrToFloatOrZero(const std::string& Text);
int32_t StrToIntOrZero(const std::string& Text);
int32_t ParseIntOrZero(const std::string& Text);
double IfThenFloat(bool Cond, double A, double B);
int32_t ChooseInt(bool Cond, int32_t A, int32_t B);
int32_t IndexOfInt(int32_t Value, const std::vector<int32_t>& Values);
void SwapInt(int32_t& A, int32_t& B);

// Sorts Values[L..R] ascending (not stable). L = 2147483647 means 0 and R = 2147483647 the last index;
// R = -1 (an empty array) does nothing. Bounds outside the array throw.
inline constexpr int32_t QuickSortWhole = 2147483647;
void QuickSortInt(std::vector<int32_t>& Values, int32_t L = QuickSortWhole, int32_t R = QuickSortWhole);

// List's text := Text; with Split every line "id:text" becomes its trimmed text with the id as the line's
// object. A line without ':' or with a non-integer id raises EConvertError; the lines after it stay as
// they were.
void LoadIdTextList(const std::string& Text, bool Split, vcl::TStringList& List);

void EmptyProc();

} // namespace rebarscope
