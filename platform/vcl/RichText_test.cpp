// The rich text reader on the subset it understands and on bad input, and the writer's round trip.
#include "platform/vcl/RichText.h"

#include <gtest/gtest.h>

#include <string>

namespace vcl {
namespace {

using Pos = TRichVerticalPosition;

// Reads with a default-constructed format, so a run the text does not format compares equal to
// TRichCharFormat{}.
TRichDocument Read(const std::string& text) {
    return ReadRichText(text, TRichCharFormat{});
}

// The document's runs as "text|" pieces, to compare with a table.
std::string Runs(const TRichDocument& d) {
    // The bars show where runs were split or merged and the slashes where paragraphs end;
    // PlainText would hide the former.
    std::string s;
    for (const TRichParagraph& p : d.Paragraphs) {
        for (const TRichRun& r : p.Runs)
            s += r.Text + "|";
        s += "/";
    }
    return s;
}

TEST(RichTextTest, ReadsTextOfEveryConstructAsTheControlShowsIt) {
    struct Case {
        const char* Rtf;
        const char* Plain;
    } cases[] = {
        {"{\\rtf1 hello}", "hello"},
        {"{\\rtf1\\ansi\\ansicpg936 \\'d2\\'d4\\'c9\\'cf}", "以上"},
        {"{\\rtf1 \\u20013?x}", "中x"},
        {"{\\rtf1\\uc0 \\u20013 x}", "中x"},
        {"{\\rtf1 a\\\\b\\{c\\}}", "a\\b{c}"},
        {"{\\rtf1 a\\par b\\par}", "a\r\nb\r\n"},
        {"{\\rtf1 a\\line b\\tab c}", "a\nb\tc"},
        {"{\\rtf1 a\r\nb}", "ab"},
        {"{\\rtf1 {\\*\\unknown hidden}{\\pict\\pngblip 8950}{\\object{\\objdata 01}}shown}", "shown"},
        {"{\\rtf1 {\\field{\\*\\fldinst HYPERLINK \"file:///etc/passwd\"}{\\fldrslt link}}}", "link"},
        {"{\\rtf1{\\fonttbl{\\f0\\fnil Arial;}}{\\colortbl "
         ";\\red1\\green2\\blue3;}{\\stylesheet{x}}{\\info{\\title t}}body}",
         "body"},
        // Unbalanced and trailing input.
        {"{\\rtf1 open {\\b group", "open group"},
        {"{\\rtf1 a}}}b", "a"},
        {"{\\rtf1 a\\", "a"},
        {"{\\rtf1 a\\'4", "a"},
        {"{\\rtf1 a\\fs99999999999999999999 b}", "ab"},
        // Not rich text: taken as it stands.
        {"plain {\\b x}", "plain {\\b x}"},
        {"two\r\nlines\nand\rmore", "two\r\nlines\r\nand\r\nmore"},
        {"", ""},
    };
    // The source is printed on failure, since the loop alone does not tell which row went wrong.
    for (const Case& c : cases)
        EXPECT_EQ(Read(c.Rtf).PlainText(), c.Plain) << c.Rtf;
}

TEST(RichTextTest, FormatsFollowTheGroupsAndTables) {
    // One line of text walks through the format changes: font and size from \f1\fs24, a raised
    // digit in its own group, all switches at once, \plain, a lowered letter in a group, then
    // \super and \nosupersub without a group.
    const TRichDocument d =
        Read("{\\rtf1\\ansicpg936{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}{\\f1\\fnil\\fcharset134 "
             "\\'cb\\'ce\\'cc\\'e5;}}{\\colortbl ;\\red255\\green0\\blue0;}"
             "\\f1\\fs24 10m{\\super 2}\\cf1\\b\\i\\ul\\strike x\\plain y{\\sub s}\\nosupersub "
             "\\f0 z\\super q\\nosupersub r}");
    ASSERT_EQ(d.Paragraphs.size(), 1u);
    const auto& runs = d.Paragraphs[0].Runs;
    // The "2" and the "s" end with their groups, so "x" and "z" are not raised or lowered.
    EXPECT_EQ(Runs(d), "10m|2|x|y|s|z|q|r|/");
    EXPECT_EQ(runs[0].Format.Name, "宋体");
    EXPECT_EQ(runs[0].Format.Charset, 134);
    EXPECT_EQ(runs[0].Format.HalfPoints, 24);
    EXPECT_EQ(runs[1].Format.Position, Pos::rvSuperscript);
    EXPECT_EQ(runs[1].Format.HalfPoints, 24);
    // \cf1 is the entry after the empty first one. Its red of 255 sits in the low byte.
    EXPECT_EQ(runs[2].Format.Color, 0x0000FF);
    EXPECT_TRUE(runs[2].Format.Bold && runs[2].Format.Italic && runs[2].Format.Underline &&
                runs[2].Format.StrikeOut);
    EXPECT_EQ(runs[3].Format, TRichCharFormat{}); // \plain goes back to the defaults
    EXPECT_EQ(runs[4].Format.Position, Pos::rvSubscript);
    EXPECT_EQ(runs[5].Format.Name, "Arial");
    EXPECT_EQ(runs[6].Format.Position, Pos::rvSuperscript);
    EXPECT_EQ(runs[7].Format.Position, Pos::rvNormal);
}

TEST(RichTextTest, ParagraphAlignmentIsSetOnlyWhereTheTextSetsIt) {
    // Covers the three states in turn: nothing said, \qr, cleared again by \pard, and \qc. Without
    // the \pard, "c" would still be right-aligned.
    const TRichDocument d = Read("{\\rtf1 a\\par\\qr b\\par\\pard c\\par\\qc d}");
    ASSERT_EQ(d.Paragraphs.size(), 4u);
    EXPECT_FALSE(d.Paragraphs[0].AlignmentSet);
    EXPECT_TRUE(d.Paragraphs[1].AlignmentSet);
    EXPECT_EQ(d.Paragraphs[1].Alignment, taRightJustify);
    EXPECT_FALSE(d.Paragraphs[2].AlignmentSet);
    EXPECT_EQ(d.Paragraphs[3].Alignment, taCenter);
}

TEST(RichTextTest, DeepNestingIsSkippedNotFollowed) {
    std::string rtf = "{\\rtf1 top";
    // Each level adds one "x", so the length of the result tells how many levels were followed.
    for (int i = 0; i < 5000; ++i)
        rtf += "{x";
    for (int i = 0; i < 5000; ++i)
        rtf += "}";
    rtf += " end}";
    // The outer group takes one of the MaxRtfNesting levels, which leaves 99 for the "x" groups.
    // That " end" appears shows the skipped groups were counted and closed again correctly,
    // leaving the outer group open.
    const std::string plain = Read(rtf).PlainText();
    // The groups within the limit keep their text, the deeper ones are skipped whole.
    EXPECT_EQ(plain, "top" + std::string(MaxRtfNesting - 1, 'x') + " end");
}

TEST(RichTextTest, WriterKeepsTextRunsVerbatimAndReadsBackTheSameDocument) {
    TRichCharFormat bold;
    bold.Bold = true;
    bold.Name = "Arial";
    // A colour other than the default makes the writer add an entry to the colour table and refer
    // to it by number.
    bold.Color = 0x00FF00;
    TRichCharFormat raised;
    raised.Position = Pos::rvSuperscript;
    TRichDocument d;
    TRichParagraph p1;
    // The first run's format becomes the paragraph's base, so the other two are written as groups
    // holding only their differences.
    p1.Runs = {{"10m2 a\\b {x}\t", TRichCharFormat{}}, {"2", raised}, {"以上", bold}};
    p1.MarkFormat = TRichCharFormat{};
    TRichParagraph p2;
    p2.Alignment = taCenter;
    p2.AlignmentSet = true;
    // A double-byte character whose trail byte is a backslash, and one whose trail byte is "m".
    p2.Runs = {{"\x81\x5C\xB0m2\xB0\nend", TRichCharFormat{}}}; // and a lead byte without its trail
    d.Paragraphs = {p1, p2};

    const std::string rtf = WriteRichText(d);
    // Finding the run in one piece proves that no control word is put inside it; only the
    // backslash, the braces and the tab are rewritten.
    EXPECT_NE(rtf.find("10m2 a\\\\b \\{x\\}\\tab "), std::string::npos) << rtf;
    EXPECT_NE(rtf.find("以上"), std::string::npos);
    // The backslash byte of the pair must not appear bare, or the reader would take it for the
    // start of a control.
    EXPECT_NE(rtf.find("\\'81\\'5c"), std::string::npos) << rtf;

    const TRichDocument back = Read(rtf);
    ASSERT_EQ(back.Paragraphs.size(), 2u);
    // This also covers the second paragraph byte for byte, with the "m" trail byte, the lone lead
    // byte and the line break.
    EXPECT_EQ(back.PlainText(), d.PlainText());
    // Neighbouring runs differ in format, so the reader must neither merge nor split them.
    ASSERT_EQ(back.Paragraphs[0].Runs.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(back.Paragraphs[0].Runs[i].Text, d.Paragraphs[0].Runs[i].Text);
        EXPECT_EQ(back.Paragraphs[0].Runs[i].Format, d.Paragraphs[0].Runs[i].Format) << i;
    }
    EXPECT_TRUE(back.Paragraphs[1].AlignmentSet);
    EXPECT_EQ(back.Paragraphs[1].Alignment, taCenter);
}

} // namespace
} // namespace vcl
