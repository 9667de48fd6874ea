// Text and number helpers, on GBK text.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "rebarscope/geometry/TextUtils.h"

using namespace rebarscope;

// Checks the text helpers on real GBK bytes, then the number conversions, the sort and the id
// lists. The encoding test matters to the others that use Chinese literals: they mean what they
// say only if the compiled strings hold two bytes per Chinese character, where UTF-8 would give
// three and make the size below 6. The tests share no variables, so they can run in any order.
TEST(Gbk, ChineseLiteralsAreGbkBytesInTheProgram) {
    const std::string hint = "提示";
    ASSERT_EQ(hint.size(), 4u);
    EXPECT_EQ(static_cast<unsigned char>(hint[0]), 0xCC);
    EXPECT_EQ(static_cast<unsigned char>(hint[1]), 0xE1);
    EXPECT_EQ(static_cast<unsigned char>(hint[2]), 0xCA);
    EXPECT_EQ(static_cast<unsigned char>(hint[3]), 0xBE);
    EXPECT_TRUE(vcl::IsLeadByte(hint[0]));
    EXPECT_EQ(CapitalNumerals[0], "零");
    EXPECT_EQ(CapitalNumerals[9].size(), 2u);
}

TEST(Gbk, ASeparatorNeverMatchesTheTrailByteOfADoubleByteCharacter) {
    // The second byte of 皘 is the byte of '|'.
    const std::string text = "皘|乙|丙";
    // Confirms that the trap is really there; under another encoding the counts below would prove
    // nothing.
    ASSERT_EQ(static_cast<unsigned char>(text[1]), '|');
    // A plain byte scan would find three.
    EXPECT_EQ(CharCount('|', text), 2);
    // The first character fills bytes 1 and 2, so the first real separator is at 3.
    EXPECT_EQ(PosOfNthChar('|', text, 1), 3);
    EXPECT_EQ(ExtractField(text, '|', 1), "皘");
    EXPECT_EQ(ExtractField(text, '|', 2), "乙");
    EXPECT_EQ(ExtractField(text, '|', 3), "丙");
}

TEST(TextUtils, ExtractField) {
    struct Case {
        const char* text;
        char sep;
        int32_t index;
        const char* field;
    };
    // Empty fields count, so "z" is field 3 of ";;z". An empty last field, as in "a;", and a field
    // past the end, such as number 4 of "a;b;c", both give an empty string and cannot be told
    // apart by the caller.
    const Case cases[] = {
        {"a;b;c", ';', 1, "a"}, {"a;b;c", ';', 2, "b"}, {"a;b;c", ';', 3, "c"},   {"a;b;c", ';', 4, ""},
        {"abc", ';', 1, "abc"}, {"abc", ';', 2, ""},    {" x ; y ", ';', 2, "y"}, {" x ; y ", ';', 0, ""},
        {"", ';', 1, ""},       {";;z", ';', 3, "z"},   {"a;", ';', 2, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExtractField(c.text, c.sep, c.index), c.field) << c.text << " " << c.index;
}

TEST(TextUtils, NumberConversions) {
    struct Case {
        const char* text;
        bool isInt, isFloat;
        int32_t asInt;
        double asFloat;
    };
    // Conversion is all or nothing: "12abc" gives 0, not 12, and "12.5" as an integer gives 0, not
    // a rounded value. 2147483648 is one more than int32_t can hold but fits a double, while 1e400
    // is too large even for that.
    const Case cases[] = {
        {"12", true, true, 12, 12},
        {"  12  ", true, true, 12, 12},
        {"12.5", false, true, 0, 12.5},
        {"1e3", false, true, 0, 1000},
        {"abc", false, false, 0, 0},
        {"", false, false, 0, 0},
        {"   ", false, false, 0, 0},
        {"-7", true, true, -7, -7},
        {"2147483648", false, true, 0, 2147483648.0},
        {"inf", false, false, 0, 0},
        {"nan", false, false, 0, 0},
        {"1e400", false, false, 0, 0},
        {"12abc", false, false, 0, 0},
        {".5", false, true, 0, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(IsIntegerStr(c.text), c.isInt);
        EXPECT_EQ(IsFloatStr(c.text), c.isFloat);
        EXPECT_EQ(StrToIntOrZero(c.text), c.asInt);
        EXPECT_EQ(ParseIntOrZero(c.text), c.asInt);
        EXPECT_DOUBLE_EQ(StrToFloatOrZero(c.text), c.asFloat);
    }
}

TEST(TextUtils, CountsChoicesAndSearch) {
    EXPECT_EQ(CharCount(',', "1,2,,3"), 3);
    // The commas stand at 2, 4 and 5, counted from 1.
    EXPECT_EQ(PosOfNthChar(',', "1,2,,3", 3), 5);
    EXPECT_EQ(PosOfNthChar(',', "1,2,,3", 4), 0);
    EXPECT_EQ(IfThenFloat(true, 1.5, 2.5), 1.5);
    EXPECT_EQ(ChooseInt(false, 1, 2), 2);
    // With duplicates the first index is returned.
    EXPECT_EQ(IndexOfInt(7, {3, 7, 7}), 1);
    EXPECT_EQ(IndexOfInt(8, {3, 7, 7}), -1);
    int32_t a = 1, b = 2;
    SwapInt(a, b);
    EXPECT_EQ(a, 2);
}

TEST(TextUtils, QuickSortInt) {
    std::vector<int32_t> empty;
    // Both default bounds are in use here, and the last index works out as -1.
    QuickSortInt(empty);
    EXPECT_TRUE(empty.empty());
    std::vector<int32_t> v = {3, 1, 2};
    QuickSortInt(v);
    EXPECT_EQ(v, (std::vector<int32_t>{1, 2, 3}));

    std::vector<int32_t> part = {9, 5, 4, 3, 0};
    // Both bounds are inclusive: 5, 4, 3 are sorted while the 9 and the 0 outside the range stay
    // put.
    QuickSortInt(part, 1, 3);
    EXPECT_EQ(part, (std::vector<int32_t>{9, 3, 4, 5, 0}));
    EXPECT_THROW(QuickSortInt(part, 0, 5), vcl::ERangeError);

    // The fixed seed repeats the same arrays on every run with the same library, so a failure can
    // be reproduced.
    std::mt19937 rng(7);
    // Only 101 different values are possible, which makes duplicates likely in the longer arrays
    // and so tests elements equal to the pivot.
    std::uniform_int_distribution<int32_t> d(-50, 50);
    for (int n = 1; n < 60; ++n) {
        std::vector<int32_t> r(n);
        for (int32_t& x : r)
            x = d(rng);
        std::vector<int32_t> expected = r;
        std::sort(expected.begin(), expected.end());
        QuickSortInt(r);
        EXPECT_EQ(r, expected);
    }
}

TEST(TextUtils, LoadIdTextList) {
    vcl::TStringList list;
    // Covers a CRLF line end and blanks around the text; neither may remain in the stored line.
    LoadIdTextList("3:甲\r\n5: 乙 ", true, list);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Strings(0), "甲");
    EXPECT_EQ(vcl::ObjectToInt(list.Objects(0)), 3);
    EXPECT_EQ(list.Strings(1), "乙");
    EXPECT_EQ(vcl::ObjectToInt(list.Objects(1)), 5);

    // Loading replaces the two earlier entries, and without splitting even a line with a bad id is
    // accepted.
    LoadIdTextList("1:a\nb:x\n2:c", false, list);
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Strings(1), "b:x");

    // The second line fails on its id "b", after the first has already been converted.
    EXPECT_THROW(LoadIdTextList("1:a\nb:x\n2:c", true, list), vcl::EConvertError);
    EXPECT_EQ(list.Strings(0), "a");   // converted before the bad line
    EXPECT_EQ(list.Strings(2), "2:c"); // after it, as it was
    EXPECT_THROW(LoadIdTextList("no colon", true, list), vcl::EConvertError);
}
