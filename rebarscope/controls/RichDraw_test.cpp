// Rich text drawn for real through the hidden rich edit, with the fixed-width test face where positions
// are checked: at 9 points a single-byte character is 6 pixels, a double-byte one 12, the line 12 high
// with box glyphs inked from row 1 to row 8; a superscript is drawn at 6 points and raised by 3 pixels.
#include "rebarscope/controls/RichDraw.h"

#include <gtest/gtest.h>

#include "platform/win32/Picture.h"
#include "platform/win32/testing/HeadlessTest.h"
#include "platform/win32/testing/MemoryCanvas.h"

namespace rebarscope {
namespace {

using win32::testing::MemoryCanvas;

// Checks the drawer by rendering into memory canvases and comparing pixels, and by inspecting the
// rich text and document held by the edit. The fixture makes a fresh owner control and drawer for
// each test and sets the fixed-width face, so expected columns and rows can be worked out by hand.
// Its Draw goes through the drawer's whole sequence, while some tests call the single steps to
// look at the text in between. The rewriting function is also tested alone, on plain strings.
constexpr uint32_t White = 0xFFFFFF;

class RichDrawTest : public win32::testing::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        Owner = vcl::CreateOwned<vcl::TCustomControl>(nullptr);
        Drawer = new TRichSymbolDraw(Owner.get());
        Drawer->Font()->SetName("Test Fixed");
    }
    void TearDown() override {
        // Frees the drawer along with its owner, before the base fixture is torn down.
        Owner.reset();
        HeadlessTest::TearDown();
    }
    void Draw(MemoryCanvas& c, const std::string& text, TRect r) {
        TCanvas canvas;
        canvas.SetHandle(c.Dc);
        Drawer->Draw(&canvas, text, r);
    }
    // Lowest and highest inked row in a column range.
    static std::pair<int, int> Rows(const MemoryCanvas& c, int x0, int x1, uint32_t background = White) {
        // Both stay -1 when the columns hold nothing but background, which is how a test asks for
        // an empty range.
        int top = -1, bottom = -1;
        for (int y = 0; y < c.Height; ++y)
            for (int x = x0; x < x1; ++x)
                if (c.At(x, y) != background) {
                    if (top < 0) top = y;
                    bottom = y;
                }
        return {top, bottom};
    }

    vcl::TOwnedPtr<vcl::TCustomControl> Owner;
    TRichSymbolDraw* Drawer = nullptr; // owned by Owner
};

TEST_F(RichDrawTest, SuperscriptGroupIsRaisedAndTheTextAfterItIsNot) {
    MemoryCanvas c(80, 20);
    Draw(c, "{\\rtf1 10m{\\super 2}以上}", {0, 0, 80, 20});
    // "10m" 0..17, the "2" at 6 points 18..21, "以上" 22..45.
    EXPECT_EQ(Rows(c, 12, 18), std::make_pair(1, 8)) << c.Art();
    const auto two = Rows(c, 18, 22);
    EXPECT_EQ(two.first, 1);
    // Full-size ink ends at row 8, and the raise of 3 pixels brings the digit's last row to 5.
    EXPECT_EQ(two.second, 5) << "the digit's ink ends above the m's baseline ink";
    EXPECT_EQ(Rows(c, 22, 46), std::make_pair(1, 8)) << "full size after the group";
    EXPECT_EQ(Rows(c, 46, 80).first, -1);
}

TEST_F(RichDrawTest, BackColorFillsTheRectangleOnlyWhenSet) {
    constexpr uint32_t Tint = 0x406080;
    MemoryCanvas c(60, 20, Tint);
    Drawer->BackColor = vcl::clNone;
    Draw(c, "ab", {10, 2, 50, 16});
    // "ab" covers columns 10 to 21, so column 40 is inside the rectangle but clear of the text.
    EXPECT_EQ(c.At(40, 10), Tint) << "the background is left alone";
    EXPECT_EQ(c.At(11, 3), 0u) << "text at the rectangle's corner";

    Drawer->BackColor = vcl::clYellow;
    Draw(c, "ab", {10, 2, 50, 16});
    EXPECT_EQ(c.At(40, 10), 0xFFFF00u);
    // Column 55 lies right of the rectangle, which ends at 50, so the fill must not reach it.
    EXPECT_EQ(c.At(55, 10), Tint);

    // The next cell without a colour does not get the previous cell's.
    c.Fill(Tint);
    Drawer->BackColor = vcl::clNone;
    Draw(c, "ab", {10, 2, 50, 16});
    EXPECT_EQ(c.At(40, 10), Tint);
}

TEST_F(RichDrawTest, AlignmentAndFontComeFromTheDrawer) {
    MemoryCanvas c(60, 20);
    Drawer->Alignment = vcl::taRightJustify;
    Draw(c, "ab", {0, 0, 60, 20});
    // The two characters take 12 of the 60 pixels and start at column 48; the glyph's ink begins
    // one column further in.
    EXPECT_EQ(c.InkBounds().left, 49);
    EXPECT_EQ(c.InkBounds().right, 59);

    // A font given by a positive (cell) height draws at the same number of points.
    MemoryCanvas a(60, 20), b(60, 20);
    Drawer->Alignment = vcl::taLeftJustify;
    TFont cellHeight;
    cellHeight.Assign(Drawer->Font());
    // Only the height differs from the drawer's font. Positive 12 stands for size -9, which
    // ApplyFont turns into 9, so both canvases must match pixel for pixel.
    cellHeight.SetHeight(12);
    Draw(a, "ab", {0, 0, 60, 20});
    Drawer->SetFont(&cellHeight);
    Draw(b, "ab", {0, 0, 60, 20});
    EXPECT_EQ(a.Pixels(), b.Pixels());
}

TEST_F(RichDrawTest, SetFontCopiesOnlyAFontThatDiffers) {
    int changes = 0;
    // Counts changes to the stored font, which shows whether SetFont copied anything even when the
    // values would come out the same.
    Drawer->Font()->OnChange = [&](vcl::TObject*) { ++changes; };
    TFont same;
    same.Assign(Drawer->Font());
    Drawer->SetFont(&same);
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(SameFont(Drawer->Font(), &same));
    same.SetStyle({vcl::fsBold});
    EXPECT_FALSE(SameFont(Drawer->Font(), &same));
    Drawer->SetFont(&same);
    EXPECT_GT(changes, 0);
    EXPECT_TRUE(Drawer->Font()->Style().Contains(vcl::fsBold));
    EXPECT_TRUE(SameFont(&same, &same));
    EXPECT_FALSE(SameFont(&same, nullptr));
}

TEST_F(RichDrawTest, CalcHeightGrowsWithParagraphsAndWrapping) {
    const int one = Drawer->CalcHeight("{\\rtf1 one}", 100);
    const int two = Drawer->CalcHeight("{\\rtf1 one\\par two}", 100);
    EXPECT_EQ(one, 12);
    EXPECT_EQ(two, 2 * one);
    // Each word is 12 pixels wide and "aa bb" needs 30, more than the 24 given, so every word gets
    // its own line: 3 times 12 is 36.
    EXPECT_EQ(Drawer->CalcHeight("aa bb cc", 24), 3 * one);
    EXPECT_FALSE(Drawer->RichEdit->OnResizeRequest) << "the handler is taken away again";
}

// Runs the steps by hand instead of calling Draw, so that the edit's text and document can be read
// after the rewrite.
TEST_F(RichDrawTest, SuperscriptUnitsRewriteTextRunsOnly) {
    std::string rtf;
    Drawer->SuperscriptUnits = true;
    Drawer->ApplyFont();
    // This is plain text: its "\b" is two literal characters, not the control word for bold. The
    // byte before the last "m" is a lead byte and takes that "m" as its trail byte.
    Drawer->LoadText("10m2 next a\\b item2 \xB0m2");
    Drawer->AfterLoad();
    Drawer->GetRichText(rtf);
    EXPECT_NE(rtf.find("10m{\\super 2}"), std::string::npos) << rtf;
    EXPECT_NE(rtf.find("item{\\super 2}"), std::string::npos) << "inside longer words too";
    const vcl::TRichDocument& doc = Drawer->RichEdit->Document();
    ASSERT_EQ(doc.Paragraphs.size(), 1u);
    EXPECT_EQ(doc.PlainText(), "10m2 next a\\b item2 \xB0m2") << "a backslash stays a backslash";
    const auto& runs = doc.Paragraphs[0].Runs;
    // The runs begin "10m", "2" and then the text that follows, so index 1 is the raised digit and
    // index 2 must be back at normal position.
    ASSERT_GE(runs.size(), 3u);
    EXPECT_EQ(runs[1].Text, "2");
    EXPECT_EQ(runs[1].Format.Position, vcl::TRichVerticalPosition::rvSuperscript);
    EXPECT_EQ(runs[2].Format.Position, vcl::TRichVerticalPosition::rvNormal) << "the next word is not raised";
    EXPECT_EQ(runs.back().Text, " \xB0m2") << "the trail byte of a Chinese character is no unit";

    Drawer->SuperscriptUnits = false;
    Drawer->LoadText("10m2");
    Drawer->AfterLoad();
    Drawer->GetRichText(rtf);
    // With the switch off AfterLoad returns at once, and the text keeps its plain digit.
    EXPECT_EQ(rtf.find("\\super"), std::string::npos);
}

TEST(SuperscriptUnitsRewrite, LeavesControlWordsEscapesAndTablesAlone) {
    struct Case {
        const char* In;
        const char* Out;
    } cases[] = {
        {"{\\rtf1 5m2}", "{\\rtf1 5m{\\super 2}}"},
        {"{\\rtf1 M3 m3 M2}", "{\\rtf1 M{\\super 3} m{\\super 3} M{\\super 2}}"},
        {"{\\rtf1 a\\\\m2}", "{\\rtf1 a\\\\m{\\super 2}}"},
        {"{\\rtf1\\fs32 x}", "{\\rtf1\\fs32 x}"},
        {"{\\rtf1{\\fonttbl{\\f0 m2font;}}{\\*\\gen m3}x}",
         "{\\rtf1{\\fonttbl{\\f0 m2font;}}{\\*\\gen m3}x}"},
        {"{\\rtf1 \\'b0m2}", "{\\rtf1 \\'b0m{\\super 2}}"}, // an escaped byte is a character of its own
        {"{\\rtf1 \xB0m2}", "{\\rtf1 \xB0m2}"},
    };
    // The input is printed on failure to tell which case broke. The two cases with byte B0 differ
    // on purpose: written as an escape it leaves "m2" a unit, written raw it pairs with the "m".
    for (const Case& c : cases)
        EXPECT_EQ(SuperscriptUnitsInRichText(c.In), c.Out) << c.In;
}

TEST_F(RichDrawTest, PictureOfTheSamples) {
    MemoryCanvas c(220, 64);
    Drawer->Font()->SetName("宋体");
    // The first two samples carry their own formatting, so the automatic rewrite is off until the
    // plain-text sample at the end.
    Drawer->SuperscriptUnits = false;
    Draw(c, "{\\rtf1 10m{\\super 2}以上}", {4, 4, 216, 20});
    Drawer->BackColor = vcl::clAqua;
    Drawer->Alignment = vcl::taCenter;
    Draw(c, "{\\rtf1 {\\b 粗体} {\\i italic} {\\ul under} H{\\sub 2}O}", {4, 22, 216, 40});
    Drawer->BackColor = vcl::clNone;
    Drawer->Alignment = vcl::taLeftJustify;
    Drawer->SuperscriptUnits = true;
    Draw(c, "面积 25m2, 体积 3m3", {4, 42, 216, 60});
    // The picture is written for looking at; the check after it only asks that something was
    // drawn.
    WritePng(::testing::TempDir() + "rich_draw_samples.png", c.ToPicture());
    EXPECT_NE(c.InkBounds().right, 0);
}

} // namespace
} // namespace rebarscope
