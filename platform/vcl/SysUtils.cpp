// Text and number conversions of the class library, written for the C locale whatever the process's
// locale is, so that model files read the same on every machine.
#include "platform/vcl/SysUtils.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "platform/win32/Clock.h"

namespace vcl {

namespace {

// Converts between text and integers, floating-point numbers and dates without consulting the
// process's locale. The Try functions do the parsing: they report failure by returning false and
// leave the caller's value untouched, and the throwing forms wrap them. Dates go through a count
// of days from 0001-01-01, shifted by kDelta to the day number that TDateTime holds, with the time
// of day as the fraction. Encoding and decoding share DaysInAMonth, so both follow the same
// leap-year rule.
bool IsBlank(char c) {
    // Without the cast, bytes from 0x80 up would be negative where char is signed, and Trim would
    // strip double-byte text as blanks.
    return static_cast<unsigned char>(c) <= ' ';
}

// Plain range arithmetic instead of toupper, whose result depends on the locale. Bytes outside 'a'
// to 'z' come back unchanged.
char UpperAscii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}
char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Matches the decimal grammar accepted by TryStrToFloat; returns false on anything else.
bool IsDecimalNumber(const std::string& s) {
    size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    // Counts digits on both sides of the point together, so "5." and ".5" pass while "." and a
    // lone sign fail.
    size_t digits = 0;
    while (i < s.size() && IsDigit(s[i]))
        ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && IsDigit(s[i]))
            ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        size_t expDigits = 0;
        while (i < s.size() && IsDigit(s[i]))
            ++i, ++expDigits;
        // An exponent mark needs at least one digit after it: "1e" and "1e+" are refused.
        if (expDigits == 0) return false;
    }
    return i == s.size();
}

} // namespace

std::string TrimLeft(const std::string& s) {
    size_t b = 0;
    while (b < s.size() && IsBlank(s[b]))
        ++b;
    return s.substr(b);
}

std::string TrimRight(const std::string& s) {
    size_t e = s.size();
    while (e > 0 && IsBlank(s[e - 1]))
        --e;
    return s.substr(0, e);
}

std::string Trim(const std::string& s) {
    return TrimRight(TrimLeft(s));
}

bool SameText(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
    return true;
}

std::string UpperCase(const std::string& s) {
    std::string r = s;
    for (char& c : r)
        c = UpperAscii(c);
    return r;
}

std::string LowerCase(const std::string& s) {
    std::string r = s;
    for (char& c : r)
        c = LowerAscii(c);
    return r;
}

bool TryStrToInt(const std::string& s, int32_t& value) {
    if (s.empty()) return false;
    size_t i = 0;
    bool negative = false;
    // The sign is taken off first so that it can stand before a hexadecimal prefix: "-$10" gives
    // -16.
    if (s[i] == '+' || s[i] == '-') negative = s[i++] == '-';
    int base = 10;
    if (i < s.size() && s[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    // Refuses a sign or prefix with nothing behind it, such as "-" or "$".
    if (i >= s.size()) return false;
    // Parsed in 64 bits so that "-2147483648" works: its magnitude does not fit a positive
    // int32_t, but the negated value passes the range check below. "$FFFFFFFF" is 4294967295 and
    // is refused, not wrapped to -1.
    int64_t magnitude = 0;
    const char* first = s.data() + i;
    const char* last = s.data() + s.size();
    auto [end, ec] = std::from_chars(first, last, magnitude, base);
    // from_chars accepts a minus of its own, so the sign test turns down texts like "--5".
    // Comparing `end` refuses trailing characters.
    if (ec != std::errc() || end != last || magnitude < 0) return false;
    const int64_t v = negative ? -magnitude : magnitude;
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) return false;
    value = static_cast<int32_t>(v);
    return true;
}

int32_t StrToInt(const std::string& s) {
    int32_t v = 0;
    if (!TryStrToInt(s, v)) throw EConvertError("'" + s + "' is not a valid integer value");
    return v;
}

int32_t StrToIntDef(const std::string& s, int32_t def) {
    int32_t v = 0;
    return TryStrToInt(s, v) ? v : def;
}

bool TryStrToFloat(const std::string& s, double& value) {
    // The grammar check comes first because from_chars alone would also accept "inf" and "nan". It
    // also guarantees that the text is not empty before its first character is read.
    if (!IsDecimalNumber(s)) return false;
    const char* first = s.data();
    // from_chars does not accept a leading plus, though the grammar does.
    if (*first == '+') ++first;
    double v = 0;
    auto [end, ec] = std::from_chars(first, s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return false;
    value = v;
    return true;
}

double StrToFloat(const std::string& s) {
    double v = 0;
    if (!TryStrToFloat(s, v)) throw EConvertError("'" + s + "' is not a valid floating point value");
    return v;
}

std::string IntToStr(int64_t value) {
    return std::to_string(value);
}

std::string FloatToStr(double value) {
    char buf[64];
    // Called without a precision, to_chars writes the shortest text that reads back as the same
    // double, with a point whatever the locale.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    (void)ec; // 64 bytes hold every double's shortest form
    std::string r(buf, end);
    for (char& c : r)
        if (c == 'e') c = 'E';
    return r;
}

int64_t Round(double value) {
    // nearbyint follows the current rounding mode, by default ties to even: 2.5 gives 2 and 3.5
    // gives 4.
    return static_cast<int64_t>(std::nearbyint(value));
}

std::string ExtractFilePath(const std::string& path) {
    const size_t p = path.find_last_of("/\\");
    // Without a separator the folder is empty and ExtractFileName returns the whole path, so the
    // two results joined give the path back.
    return p == std::string::npos ? std::string() : path.substr(0, p + 1);
}

std::string ExtractFileName(const std::string& path) {
    const size_t p = path.find_last_of("/\\");
    return p == std::string::npos ? path : path.substr(p + 1);
}

std::string IncludeTrailingPathDelimiter(const std::string& path) {
    if (!path.empty() && (path.back() == '/' || path.back() == '\\')) return path;
    return path + '/';
}

// ---- Dates ---------------------------------------------------------------------------------------------

namespace {

// Days from 0001-01-01 to 1899-12-30, the day TDateTime counts from.
constexpr int64_t kDelta = 693593;

// Counts whole years as 365 days plus one per leap year, then adds the months and days before the
// date. For 1899-12-30, y is 1898: 692770 + 474 - 18 + 4 + 334 + 29 = 693593, which is kDelta, so
// that date encodes as 0.
int64_t DaysBefore(int32_t year, int32_t month, int32_t day) {
    int64_t days = 0;
    for (int32_t m = 1; m < month; ++m)
        days += DaysInAMonth(year, m);
    const int64_t y = year - 1;
    return y * 365 + y / 4 - y / 100 + y / 400 + days + day - 1;
}

// Takes exactly `digits` digits and moves `i` past them, so "2024-1-05" fails at the month. On
// failure `i` and `value` are left part way, and the caller gives up.
bool ReadNumber(const std::string& s, size_t& i, size_t digits, int32_t& value) {
    value = 0;
    for (size_t k = 0; k < digits; ++k, ++i) {
        if (i >= s.size() || s[i] < '0' || s[i] > '9') return false;
        value = value * 10 + (s[i] - '0');
    }
    return true;
}

// Expects 0 to 99; a larger value would give a first character that is no digit.
std::string TwoDigits(int32_t v) {
    return std::string(1, static_cast<char>('0' + v / 10)) + static_cast<char>('0' + v % 10);
}

} // namespace

bool IsLeapYear(int32_t year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int32_t DaysInAMonth(int32_t year, int32_t month) {
    static const int32_t days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Must come before the table lookup, which has entries for months 1 to 12.
    if (month < 1 || month > 12) return 0;
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

bool TryEncodeDate(int32_t year, int32_t month, int32_t day, TDateTime& date) {
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInAMonth(year, month))
        return false;
    date = static_cast<double>(DaysBefore(year, month, day) - kDelta);
    return true;
}

TDateTime EncodeDate(int32_t year, int32_t month, int32_t day) {
    TDateTime d = 0;
    if (!TryEncodeDate(year, month, day, d)) throw EConvertError("Invalid argument to date encode");
    return d;
}

TDateTime EncodeTime(int32_t hour, int32_t minute, int32_t second, int32_t ms) {
    // Checks no ranges; TryStrToDateTime does that before calling. 06:00 is 21600000 ms of
    // 86400000, so 0.25.
    return (((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + ms) / 86400000.0;
}

void DecodeDate(TDateTime date, int32_t& year, int32_t& month, int32_t& day) {
    // floor, not truncation, so that a negative date with a fraction belongs to the day it starts
    // in: -0.25 is day -1.
    int64_t days = static_cast<int64_t>(std::floor(date)) + kDelta; // since 0001-01-01
    year = 1;
    month = 1;
    day = 1;
    // Dates before 0001-01-01 come out as 0001-01-01, set just above.
    if (days < 0) return;
    // Whole 400-, 100-, 4- and 1-year cycles, then the months.
    const int64_t y400 = days / 146097;
    days %= 146097;
    int64_t y100 = days / 36524;
    // The last day of a 400-year cycle is day 146096, and 146096 / 36524 is 4, one century too
    // many. Capping at 3 keeps 2000-12-31 in its own year.
    if (y100 == 4) y100 = 3;
    days -= y100 * 36524;
    const int64_t y4 = days / 1461;
    days %= 1461;
    int64_t y1 = days / 365;
    // The same correction for the 366th day of a leap year: 1460 / 365 is 4, but the day still
    // belongs to the fourth year, y1 = 3.
    if (y1 == 4) y1 = 3;
    days -= y1 * 365;
    year = static_cast<int32_t>(y400 * 400 + y100 * 100 + y4 * 4 + y1 + 1);
    // Day 59 of a common year loses 31 and then 28, giving 1 March. In a leap year the 28 left
    // after January is less than 29, giving 29 February.
    while (month < 12 && days >= DaysInAMonth(year, month))
        days -= DaysInAMonth(year, month++);
    day = static_cast<int32_t>(days) + 1;
}

void DecodeTime(TDateTime time, int32_t& hour, int32_t& minute, int32_t& second, int32_t& ms) {
    // Subtracting the floor keeps the fraction positive for dates before 1899-12-30: -0.25 gives
    // 0.75, or 18:00. Rounding to whole milliseconds hides the small error of the binary fraction.
    int64_t total = static_cast<int64_t>(std::llround((time - std::floor(time)) * 86400000.0));
    // Rounding can reach a full day, which would give hour 24; it is held at 23:59:59.999 because
    // the date is decoded separately and would not move on.
    if (total >= 86400000) total = 86399999;
    hour = static_cast<int32_t>(total / 3600000);
    minute = static_cast<int32_t>(total / 60000 % 60);
    second = static_cast<int32_t>(total / 1000 % 60);
    ms = static_cast<int32_t>(total % 1000);
}

int32_t DayOfWeek(TDateTime date) {
    // 1899-12-30 was a Saturday.
    const int64_t d = static_cast<int64_t>(std::floor(date));
    // Adding 7 lifts the negative remainders of earlier dates. Day 0 gives 6 + 1 = 7, Saturday;
    // day 1 gives 1, Sunday; day -1 gives 6, Friday.
    return static_cast<int32_t>(((d % 7) + 7 + 6) % 7) + 1;
}

TDateTime Date() {
    SYSTEMTIME t;
    GetLocalTime(&t);
    return EncodeDate(t.wYear, t.wMonth, t.wDay);
}

TDateTime Now() {
    SYSTEMTIME t;
    // One clock reading serves both the date and the time, so they cannot fall on different sides
    // of midnight.
    GetLocalTime(&t);
    return EncodeDate(t.wYear, t.wMonth, t.wDay) + EncodeTime(t.wHour, t.wMinute, t.wSecond, t.wMilliseconds);
}

std::string DateToStr(TDateTime date) {
    int32_t y, m, d;
    DecodeDate(date, y, m, d);
    std::string year = std::to_string(y);
    // Padded to four digits because TryStrToDateTime reads exactly four for the year.
    while (year.size() < 4)
        year = "0" + year;
    return year + "-" + TwoDigits(m) + "-" + TwoDigits(d);
}

std::string DateTimeToStr(TDateTime dateTime) {
    int32_t h, n, s, ms;
    DecodeTime(dateTime, h, n, s, ms);
    const std::string date = DateToStr(dateTime);
    // Milliseconds are neither printed nor tested, so a time within the first second of the day
    // prints as the date alone.
    if (h == 0 && n == 0 && s == 0) return date;
    return date + " " + TwoDigits(h) + ":" + TwoDigits(n) + ":" + TwoDigits(s);
}

bool TryStrToDateTime(const std::string& text, TDateTime& value) {
    const std::string s = Trim(text);
    size_t i = 0;
    int32_t y, m, d;
    // The order of the tests matters: each length check guards the character read after it, and
    // each step moves `i` on for the next.
    if (!ReadNumber(s, i, 4, y) || i >= s.size() || s[i++] != '-' || !ReadNumber(s, i, 2, m) ||
        i >= s.size() || s[i++] != '-' || !ReadNumber(s, i, 2, d))
        return false;
    TDateTime date;
    if (!TryEncodeDate(y, m, d, date)) return false;
    if (i == s.size()) {
        value = date;
        return true;
    }
    int32_t h, n, sec = 0;
    if (s[i++] != ' ') return false;
    if (!ReadNumber(s, i, 2, h) || i >= s.size() || s[i++] != ':' || !ReadNumber(s, i, 2, n)) return false;
    // Seconds are optional and stay 0 when the text ends after the minutes; anything else there
    // must be a colon and two digits.
    if (i < s.size() && (s[i++] != ':' || !ReadNumber(s, i, 2, sec))) return false;
    if (i != s.size() || h > 23 || n > 59 || sec > 59) return false;
    value = date + EncodeTime(h, n, sec, 0);
    return true;
}

TDateTime StrToDateTime(const std::string& s) {
    TDateTime v = 0;
    if (!TryStrToDateTime(s, v)) throw EConvertError("'" + s + "' is not a valid date and time");
    return v;
}

TDateTime StrToDate(const std::string& s) {
    TDateTime v = 0;
    // A text with a time of day is refused, though "2024-01-01 00:00" passes because its fraction
    // is 0.
    if (!TryStrToDateTime(s, v) || v != std::floor(v)) throw EConvertError("'" + s + "' is not a valid date");
    return v;
}

} // namespace vcl
