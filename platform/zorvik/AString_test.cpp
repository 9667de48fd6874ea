// AString: narrow and wide conversions, comparisons, wildcard matching, formatting and number parsing.
#include <gtest/gtest.h>

#include "platform/zorvik/AString.h"

// Checks AString through its public interface, comparing results with literals or with the text a
// round trip started from. Formatted doubles are parsed again, the UTF-8 view is decoded again and
// the 16-bit form is read back, so both directions have to agree. Parsers that must fail are
// handed outputs that already hold a value, which shows that a failure leaves them alone.
TEST(AString, BuildsFromWideNarrowAndConcatenation) {
    AString s("ab");
    s += L"cd";
    s += 'e' == 'e' ? L'f' : L'x';
    s += "g";
    s.append(AString(L"h"));
    EXPECT_EQ(s, L"abcdfgh");
    EXPECT_EQ(AString(L"x") + "y" + L'z' + AString(std::wstring(L"w")), L"xyzw");
    // The literal is split because a hex escape takes as many hex digits as follow, and the final
    // e would be read as part of \x9F.
    EXPECT_EQ(AString("Gr\xC3\xB6\xC3\x9F"
                      "e"),
              L"Gr\u00F6\u00DFe");               // UTF-8
    // E9 opens a three-byte UTF-8 sequence that the text ends too early to complete, so the
    // decoder takes that one byte by itself.
    EXPECT_EQ(AString("caf\xE9"), L"caf\u00E9"); // stray byte: Windows-1252
    EXPECT_EQ(AString("\x80"), L"\u20AC");
    EXPECT_EQ(AString(static_cast<const char*>(nullptr)), L"");
}

TEST(AString, LeftRightAndComparisons) {
    AString s(L"Fieldscope");
    EXPECT_EQ(s.Left(5), L"Field");
    EXPECT_EQ(s.Right(5), L"scope");
    EXPECT_EQ(s.Left(99), s);
    EXPECT_EQ(s.Right(99), s);
    EXPECT_EQ(s.Left(0), L"");
    EXPECT_EQ(s.Compare(L"Fieldscope"), 0);
    // Compare goes by character code, and 'F' (0x46) sorts before 'f' (0x66).
    EXPECT_LT(s.Compare(L"fieldscope"), 0);
    EXPECT_EQ(s.CompareNoCase(L"FIELDSCOPE"), 0);
    // The folded texts agree over the first three characters, so the shorter one sorts first.
    EXPECT_LT(AString(L"abc").CompareNoCase(L"ABCD"), 0);
    EXPECT_GT(AString(L"b").CompareNoCase(L"A"), 0);
    EXPECT_TRUE(AString(L"a") < AString(L"b"));
}

TEST(AString, MatchNoCaseWildcards) {
    struct Case {
        const wchar_t* text;
        const wchar_t* pattern;
        bool match;
    };
    const Case cases[] = {
        {L"Mesh Part 1", L"*", true},
        {L"", L"*", true},
        {L"Mesh", L"mesh", true},
        {L"Mesh Part 1", L"mesh*", true},
        {L"Mesh Part 1", L"*PART ?", true},
        {L"Mesh", L"m?sh", true},
        {L"Mesh", L"mes", false},
        {L"Mesh", L"?", false},
        {L"aXbXc", L"a*b*c", true},
        {L"abc", L"a*b*d", false},
        {L"", L"", true},
        {L"x", L"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AString(c.text).MatchNoCase(c.pattern), c.match) << c.text << " ~ " << c.pattern;
}

TEST(AString, FormatUsesWideStringArguments) {
    AString s;
    // The fields take 2, 5, 3 and 12 characters; with three bars that makes 25.
    EXPECT_EQ(s.Format(L"%d|%5.2f|%g|%12.4e", 42, 3.14159, 0.5, 12345.678), 25);
    EXPECT_EQ(s, L"42| 3.14|0.5|  1.2346e+04");
    // %s and %c take wide text as on the desktop; AString arguments are passed directly.
    s.Format(L"This orientation is already in the list, named \"%s\".", AString(L"Top"));
    EXPECT_EQ(s, L"This orientation is already in the list, named \"Top\".");
    s.Format(L"[%s] %c %S %ls%%", std::wstring(L"\u00E9t\u00E9"), L'x', "narrow", L"w");
    EXPECT_EQ(s, L"[\u00E9t\u00E9] x narrow w%");
    s.Format(L"DistantLightColor%d", 3);
    EXPECT_EQ(s, L"DistantLightColor3");
    AString big;
    // The text outgrows the first buffer of 256, and the retries at 1024 and 4096 fail too; 16384
    // is the first size that holds it.
    EXPECT_EQ(big.Format(L"%s", AString(5000, L'q')), 5000);
    // %n would write memory through a format: refused.
    int n = 0;
    EXPECT_EQ(s.Format(L"ab%n", &n), -1);
    EXPECT_TRUE(s.empty());
}

TEST(AString, NumberParsingRoundTripsFormatting) {
    struct Case {
        const wchar_t* text;
        bool ok;
        double value;
    };
    const Case cases[] = {
        {L"0", true, 0},    {L" 1.5 ", true, 1.5}, {L"-2e3", true, -2000}, {L"+.25", true, 0.25},
        {L"1e", false, 0},  {L"", false, 0},       {L"  ", false, 0},      {L"1.2.3", false, 0},
        {L"inf", false, 0}, {L"nan", false, 0},    {L"0x10", false, 0},    {L"+-1", false, 0},
        {L"1,5", false, 0}, {L"\u0661", false, 0}, {L"1e999", false, 0},   {L"12abc", false, 0},
    };
    for (const Case& c : cases) {
        // 77 stands in no row as a result, so finding it afterwards proves that a refused text did
        // not write the value.
        double d = 77;
        EXPECT_EQ(AString(c.text).IsNumber(d), c.ok) << c.text;
        EXPECT_EQ(d, c.ok ? c.value : 77) << c.text;
    }
    for (double v : {0.1, -123.456789, 1e-300, 6.02214076e23}) {
        AString s;
        // Seventeen significant digits are enough to tell any two doubles apart, so exact equality
        // can be asked for below.
        s.Format(L"%.17g", v);
        double back = 0;
        ASSERT_TRUE(s.IsNumber(back));
        EXPECT_EQ(back, v);
    }
    float f = 0;
    EXPECT_TRUE(AString(L"0.75").IsNumber(f));
    EXPECT_EQ(f, 0.75f);

    int i = 5;
    EXPECT_TRUE(AString(L" -2147483648").IsNumber(i));
    EXPECT_EQ(i, INT32_MIN);
    EXPECT_FALSE(AString(L"2147483648").IsNumber(i));
    EXPECT_FALSE(AString(L"1.0").IsNumber(i));
    EXPECT_EQ(i, INT32_MIN);
    EXPECT_TRUE(AString(L"ff").IsNumber(i, 16));
    EXPECT_EQ(i, 255);
    EXPECT_FALSE(AString(L"12").IsNumber(i, 1));
}

TEST(AString, NarrowViewsAndSixteenBitForm) {
    AString s(L"A\u00E9\u20AC\u4E2D");
    EXPECT_EQ(s.ASCII(), "A\xE9\x80?"); // Windows-1252: the CJK character has no byte
    EXPECT_EQ(s.OEM(), "A\xC3\xA9\xE2\x82\xAC\xE4\xB8\xAD");
    EXPECT_EQ(AString(s.OEM()), s);

    AString wide(L"x\U0001F600y");
    std::u16string units = wide.ToUTF16();
    ASSERT_EQ(units.size(), 4u);
    // 0x1F600 less 0x10000 is 0xF600; its upper ten bits are 0x3D, which gives 0xD83D.
    EXPECT_EQ(units[1], 0xD83D);
    AString back;
    ASSERT_TRUE(AString::FromUTF16(units, back));
    EXPECT_EQ(back, wide);
    EXPECT_FALSE(AString::FromUTF16(std::u16string(1, char16_t(0xD800)), back));
    EXPECT_FALSE(AString::FromUTF16(std::u16string(1, char16_t(0xDC00)), back));
    EXPECT_EQ(back, wide);
}
