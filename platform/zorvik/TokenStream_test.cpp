// The named-value manipulator on token streams: written as `name = value` and read back into a destination
// or compared; a name that does not come next, a missing "=", a value of another type, a value that does
// not match, a value that is no value and a stream that ends give every token back and mark the failure.
#include "platform/zorvik/TokenStream.h"

#include <gtest/gtest.h>

namespace {

using io::CNamed_value_manip;
using io::CToken;
using io::CToken_istream;
using io::CToken_ostream;

// CToken's constructor is explicit, so a list of literals cannot become tokens by itself;
// emplace_back builds each one in place.
std::vector<CToken> Tokens(std::initializer_list<const wchar_t*> texts) {
    std::vector<CToken> tokens;
    for (const wchar_t* t : texts)
        tokens.emplace_back(AString(t));
    return tokens;
}

TEST(TokenStream, NamedValuesGoOutAndComeBackIntoTheirDestinations) {
    CToken_ostream out;
    // The casts and suffixes match each manipulator's type, which in turn decides the suffix in
    // the text. 0xFFFFFFFF fits unsigned long whether that has 32 or 64 bits.
    out << CNamed_value_manip<short>(AString(L"Num Lights"), short(-3))
        << CNamed_value_manip<unsigned long>(AString(L"Ambient Light"), 0xFFFFFFFFul)
        << CNamed_value_manip<bool>(AString(L"Need Lights"), true);
    EXPECT_EQ(out.Tokens(), Tokens({L"Num Lights", L"=", L"-3s", L"Ambient Light", L"=", L"4294967295ul",
                                    L"Need Lights", L"=", L"true"}));
    CToken_istream in(out.Tokens());
    // The starting values differ from the expected ones, so the checks below pass only if each
    // destination was really written.
    short count = 0;
    unsigned long colour = 0;
    bool lights = false;
    in >> CNamed_value_manip<short>(AString(L"Num Lights"), &count) >>
        CNamed_value_manip<unsigned long>(AString(L"Ambient Light"), &colour) >>
        CNamed_value_manip<bool>(AString(L"Need Lights"), &lights);
    EXPECT_FALSE(in.Failed());
    EXPECT_TRUE(in.AtEnd());
    EXPECT_EQ(count, -3);
    EXPECT_EQ(colour, 0xFFFFFFFFul);
    EXPECT_TRUE(lights);
}

TEST(TokenStream, WithoutADestinationTheValueIsCompared) {
    // The extra token shows that a match takes exactly name, "=" and value: four tokens go in and
    // one remains.
    CToken_istream match(Tokens({L"Version", L"=", L"2s", L"next"}));
    match >> CNamed_value_manip<short>(AString(L"Version"), short(2));
    EXPECT_FALSE(match.Failed());
    EXPECT_EQ(match.Remaining(), 1u);
    // "3s" parses well but is not 2, so the mismatch is found only after three tokens were taken,
    // and all three must return.
    CToken_istream differ(Tokens({L"Version", L"=", L"3s"}));
    differ >> CNamed_value_manip<short>(AString(L"Version"), short(2));
    EXPECT_TRUE(differ.Failed());
    EXPECT_EQ(differ.Remaining(), 3u);
}

TEST(TokenStream, WhatDoesNotReadGivesItsTokensBackAndFails) {
    // The remaining count equals the number of tokens put in, since a failed read gives back what
    // it took. An exception is noted only when the stream ends after "=": a text that does not
    // parse or has the wrong type is an ordinary refusal.
    struct Case {
        const char* what;
        std::vector<CToken> tokens;
        size_t remaining;
        bool exception;
    } cases[] = {
        {"another name next", Tokens({L"Other", L"=", L"1s"}), 3, false},
        {"no \"=\"", Tokens({L"Count", L"1s"}), 2, false},
        {"a value of another type", Tokens({L"Count", L"=", L"true"}), 3, false},
        {"out of range", Tokens({L"Count", L"=", L"40000s"}), 3, false},
        {"no value at all", Tokens({L"Count", L"=", L"12"}), 3, false},
        {"the stream ends", Tokens({L"Count", L"="}), 2, true},
        {"an empty stream", {}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CToken_istream in(c.tokens);
        // The 7 appears in none of the token lists, so a stray write to the destination would
        // show.
        short count = 7;
        in >> CNamed_value_manip<short>(AString(L"Count"), &count);
        EXPECT_TRUE(in.Failed());
        EXPECT_EQ(count, 7) << "the destination keeps its value";
        EXPECT_EQ(in.Remaining(), c.remaining);
        EXPECT_EQ(in.Exceptions().empty(), !c.exception);
        // ReadToken throws on an empty stream, so the case without tokens skips this check. Tokens
        // put back in the wrong order would bring "=" or the value to the front instead of the
        // name.
        if (c.remaining > 0) {
            EXPECT_EQ(in.ReadToken(), c.tokens.front()) << "given back in order";
        }
    }
}

// The numbers sit on both sides of each limit: -32768 is the lowest short and 32768 one too many,
// 18446744073709551615 the highest 64-bit unsigned long and the next one refused. The others fail
// on form: a sign before "ul", capitals, a suffix without digits, a decimal point.
TEST(TokenStream, ValueTextsParseOnlyTheirOwnForms) {
    struct Case {
        const wchar_t* text;
        bool ok;
        io::CBlock_value value;
    } cases[] = {
        {L"0s", true, io::CBlock_value(short(0))},
        {L"-32768s", true, io::CBlock_value(short(-32768))},
        {L"32768s", false, {}},
        {L"18446744073709551615ul", true, io::CBlock_value(18446744073709551615ul)},
        {L"18446744073709551616ul", false, {}},
        {L"-1ul", false, {}},
        {L"false", true, io::CBlock_value(false)},
        {L"TRUE", false, {}},
        {L"s", false, {}},
        {L"1.5s", false, {}},
        {L"", false, {}},
    };
    for (const Case& c : cases) {
        // A fresh value for each case, so nothing carries over from the one before. For refused
        // texts only the answer is checked; their expected value is a filler.
        io::CBlock_value value;
        EXPECT_EQ(io::ParseValueText(AString(c.text), value), c.ok) << AString(c.text).OEM();
        if (c.ok) {
            EXPECT_EQ(value, c.value) << AString(c.text).OEM();
        }
    }
}

} // namespace
