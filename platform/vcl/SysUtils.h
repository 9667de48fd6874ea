// The class library's system utilities that Rebarscope leans on: the exception base, conversion errors,
// trimming and the text/number conversions. Strings are 8-bit (GBK) byte strings.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

namespace vcl {

// Base of every exception the system raises; Message is the (GBK) text shown to the user.
class Exception : public std::exception {
public:
    explicit Exception(std::string message) : Message(std::move(message)) {}
    const char* what() const noexcept override { return Message.c_str(); }

    std::string Message;
};

// A text that does not hold the number or value asked of it.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// An index or value outside the range a routine accepts.
class ERangeError : public Exception {
public:
    using Exception::Exception;
};

// An object that is not of the class a typed cast asked for.
class EInvalidCast : public Exception {
public:
    using Exception::Exception;
};

// Strips every character at or below the blank from both ends.
std::string Trim(const std::string& s);
std::string TrimLeft(const std::string& s);
std::string TrimRight(const std::string& s);

// Lead byte of a double-byte character of the system code page (GBK, 936): the byte after it belongs to
// the same character.
inline bool IsLeadByte(char c) {
    const auto b = static_cast<unsigned char>(c);
    return b >= 0x81 && b <= 0xFE;
}

// Case-insensitive comparison of the ASCII letters; other bytes compare as they are.
bool SameText(const std::string& a, const std::string& b);
std::string UpperCase(const std::string& s);
std::string LowerCase(const std::string& s);

// Decimal integers with an optional sign, or hexadecimal written "$FF" or "0xFF"; the whole text must be
// the number and it must fit 32 bits. Leading and trailing blanks are not accepted (callers trim).
bool TryStrToInt(const std::string& s, int32_t& value);
int32_t StrToInt(const std::string& s);
int32_t StrToIntDef(const std::string& s, int32_t def);

// Decimal floating-point numbers: optional sign, digits with an optional '.', optional exponent. The whole
// text must be the number and the value must be finite; "inf", "nan" and hexadecimal forms are refused.
bool TryStrToFloat(const std::string& s, double& value);
double StrToFloat(const std::string& s);

std::string IntToStr(int64_t value);
// Shortest text that reads back as the same value ("1.5", "1000", "1E-05").
std::string FloatToStr(double value);

// Ties go to the even neighbour, as the class library's Round does.
int64_t Round(double value);

// Folder part of a path, including its final separator ('/' or '\').
std::string ExtractFilePath(const std::string& path);
std::string ExtractFileName(const std::string& path);
std::string IncludeTrailingPathDelimiter(const std::string& path);

// ---- Dates ---------------------------------------------------------------------------------------------
// Days since 1899-12-30 00:00; the fraction is the time of day.
using TDateTime = double;

// The short date format every date text of the system uses.
inline const std::string ShortDateFormat = "yyyy-mm-dd";

bool IsLeapYear(int32_t year);
// 28 to 31; 0 for a month outside 1 .. 12.
int32_t DaysInAMonth(int32_t year, int32_t month);
// EConvertError for a date that does not exist (years 1 .. 9999).
TDateTime EncodeDate(int32_t year, int32_t month, int32_t day);
bool TryEncodeDate(int32_t year, int32_t month, int32_t day, TDateTime& date);
TDateTime EncodeTime(int32_t hour, int32_t minute, int32_t second, int32_t ms);
void DecodeDate(TDateTime date, int32_t& year, int32_t& month, int32_t& day);
void DecodeTime(TDateTime time, int32_t& hour, int32_t& minute, int32_t& second, int32_t& ms);
// 1 for Sunday .. 7 for Saturday.
int32_t DayOfWeek(TDateTime date);

// Today and now by the window system's local time (the virtual clock's in tests).
TDateTime Date();
TDateTime Now();

// "yyyy-mm-dd"; with a time of day other than midnight, " hh:nn:ss" follows.
std::string DateToStr(TDateTime date);
std::string DateTimeToStr(TDateTime dateTime);
// "yyyy-mm-dd", optionally followed by a blank and "hh:nn" or "hh:nn:ss"; blanks around are allowed. The
// date must exist (29 February only in leap years).
bool TryStrToDateTime(const std::string& s, TDateTime& value);
// EConvertError for a text that is not a valid date.
TDateTime StrToDateTime(const std::string& s);
TDateTime StrToDate(const std::string& s);

} // namespace vcl
