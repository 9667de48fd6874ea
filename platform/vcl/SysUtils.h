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

} // namespace vcl
