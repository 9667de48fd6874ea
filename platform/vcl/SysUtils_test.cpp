// Conversions and the string list of the class library.
#include <gtest/gtest.h>

#include <clocale>

#include "platform/vcl/Classes.h"
#include "platform/vcl/SysUtils.h"

using namespace vcl;

// Pins down what callers may rely on when text is trimmed, turned into numbers and back, taken
// apart as a path or split into a string list. Number parsing is driven by case tables: each row
// goes through the Try form, and a row that must fail also goes through the throwing form. The
// string list tests edit one list step by step, so the order of their calls matters.
TEST(SysUtils, TrimStripsControlCharactersAndBlanks) {
    EXPECT_EQ(Trim(" \t\r\n x y \x01"), "x y");
    EXPECT_EQ(Trim("   "), "");
    EXPECT_EQ(TrimLeft("  a "), "a ");
    EXPECT_EQ(TrimRight("  a "), "  a");
    EXPECT_EQ(Trim("\xD2\xD2"), "\xD2\xD2"); // double-byte text is not blank
}

TEST(SysUtils, IntegerGrammar) {
    struct Case {
        const char* text;
        bool ok;
        int32_t value;
    };
    // A sign may stand before a hexadecimal prefix, so "-$10" is -16. The range ends are accepted
    // and one past the top, 2147483648, is refused, not wrapped.
    const Case cases[] = {
        {"0", true, 0},           {"-2147483648", true, INT32_MIN}, {"2147483647", true, INT32_MAX},
        {"2147483648", false, 0}, {"+5", true, 5},                  {"$FF", true, 255},
        {"0x10", true, 16},       {"-$10", true, -16},              {"", false, 0},
        {"-", false, 0},          {" 1", false, 0},                 {"1.0", false, 0},
        {"1e3", false, 0},        {"$", false, 0},                  {"99999999999999999999", false, 0},
    };
    for (const Case& c : cases) {
        // The seed equals no expected value, so a call that reports success without storing a
        // result still fails the test.
        int32_t v = 12345;
        EXPECT_EQ(TryStrToInt(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        } else {
            EXPECT_THROW(StrToInt(c.text), EConvertError) << c.text;
        }
    }
    EXPECT_EQ(StrToIntDef("x", -1), -1);
}

TEST(SysUtils, FloatGrammarIsDecimalAndLocaleIndependent) {
    std::setlocale(LC_ALL, "de_DE.UTF-8"); // ignored when absent; the parser never reads the locale
    struct Case {
        const char* text;
        bool ok;
        double value;
    };
    const Case cases[] = {
        {"1.5", true, 1.5},      {"-2", true, -2},      {"1e3", true, 1000}, {"1E-3", true, 0.001},
        {".25", true, 0.25},     {"5.", true, 5},       {"+7.5e+1", true, 75},
        {"1,5", false, 0},       {"inf", false, 0},     {"nan", false, 0},   {"0x1p3", false, 0},
        {"1e", false, 0},        {"e5", false, 0},      {".", false, 0},     {"1e999", false, 0},
        {"", false, 0},
    };
    for (const Case& c : cases) {
        double v = -1;
        EXPECT_EQ(TryStrToFloat(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        } else {
            EXPECT_THROW(StrToFloat(c.text), EConvertError) << c.text;
        }
    }
    // The locale belongs to the whole process, so it is put back before other tests run.
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(FloatToStr(1.5), "1.5");
    EXPECT_EQ(FloatToStr(1000), "1000");
    // Compared exactly: the text must carry enough digits to give the same double back.
    EXPECT_EQ(StrToFloat(FloatToStr(0.1)), 0.1);
    EXPECT_EQ(IntToStr(-42), "-42");
}

TEST(SysUtils, RoundGoesToEven) {
    EXPECT_EQ(Round(0.5), 0);
    EXPECT_EQ(Round(1.5), 2);
    EXPECT_EQ(Round(2.5), 2);
    EXPECT_EQ(Round(-2.5), -2);
    EXPECT_EQ(Round(4.5), 4);
    EXPECT_EQ(Round(4.6), 5);
}

TEST(SysUtils, SameTextAndPaths) {
    EXPECT_TRUE(SameText("Abc", "aBC"));
    EXPECT_FALSE(SameText("Abc", "Abd"));
    EXPECT_EQ(ExtractFilePath("/opt/host/bin/host"), "/opt/host/bin/");
    EXPECT_EQ(ExtractFilePath("C:\\host\\host.exe"), "C:\\host\\");
    EXPECT_EQ(ExtractFileName("/a/b.txt"), "b.txt");
    EXPECT_EQ(IncludeTrailingPathDelimiter("/a"), "/a/");
}

// A carriage return with its line feed is one break, so the two pairs after "d" leave one empty
// string between them. A break at the very end adds no further string.
TEST(StringList, TextSplitsAtEveryLineBreakForm) {
    TStringList list;
    list.SetText("a\r\nb\nc\rd\r\n\r\ne");
    ASSERT_EQ(list.Count(), 6);
    const char* expected[] = {"a", "b", "c", "d", "", "e"};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(list.Strings(i), expected[i]);
    EXPECT_EQ(list.Text(), "a\r\nb\r\nc\r\nd\r\n\r\ne\r\n");
    list.SetText("");
    EXPECT_EQ(list.Count(), 0);
    list.SetText("one\n");
    EXPECT_EQ(list.Count(), 1);
}

// After the insert and the delete the list holds "x" and "y" again, which makes 2 the first index
// out of range.
TEST(StringList, ObjectsAndIndexErrors) {
    TStringList list;
    list.Add("x");
    list.AddObject("y", IntToObject(7));
    EXPECT_EQ(ObjectToInt(list.Objects(1)), 7);
    EXPECT_EQ(list.IndexOf("Y"), 1);
    list.Insert(0, "w");
    EXPECT_EQ(list.Strings(0), "w");
    list.Delete(0);
    EXPECT_EQ(list.Strings(0), "x");
    EXPECT_THROW(list.Strings(2), EStringListError);
    EXPECT_THROW(list.SetObjects(-1, nullptr), EStringListError);
    EXPECT_THROW(list.Insert(5, "z"), EStringListError);
}
