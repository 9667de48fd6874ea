// The rich edit drawn for real through the format-range message: wrapping, alignment, background, the
// requested height, and its lines loaded and saved through streams.
#include "platform/vcl/RichEdit.h"

#include <gtest/gtest.h>

#include "platform/win32/testing/HeadlessTest.h"
#include "platform/win32/testing/MemoryCanvas.h"

namespace vcl {
namespace {

using win32::testing::MemoryCanvas;

class RichEditTest : public win32::testing::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        Edit = CreateOwned<TRichEdit>(nullptr);
        // The box glyphs of the test face: 6 pixels a single-byte character, 12 a double-byte one, 12 high,
        // ink from one pixel in to one pixel before the advance, rows 1 to 8 of the line.
        Edit->DefAttributes()->SetName("Test Fixed");
        Edit->DefAttributes()->SetSize(9);
        Edit->DefAttributes()->SetColor(clBlack);
    }
    void Load(const std::string& text) {
        TStringStream s(text);
        Edit->Lines()->LoadFromStream(&s);
    }
    // Renders into a pixel rectangle of the canvas, converted to twips at 96 dots per inch.
    void Render(MemoryCanvas& c, RECT r) {
        FORMATRANGE range;
        range.hdc = range.hdcTarget = c.Dc;
        range.rc = {r.left * 15, r.top * 15, r.right * 15, r.bottom * 15};
        range.rcPage = range.rc;
        range.chrg = {0, -1};
        Edit->Perform(EM_FORMATRANGE, 1, reinterpret_cast<LPARAM>(&range));
        Edit->Perform(EM_FORMATRANGE, 0, 0);
    }
    // Left and top of the ink of each 12-pixel line band, as "x,y" (or "-" when a band is empty).
    static std::string LineStarts(const MemoryCanvas& c, int lines) {
        std::string s;
        for (int line = 0; line < lines; ++line) {
            int left = -1, top = -1;
            for (int y = line * 12; y < line * 12 + 12; ++y)
                for (int x = 0; x < c.Width; ++x)
                    if (c.At(x, y) != 0xFFFFFF) {
                        if (left < 0 || x < left) left = x;
                        if (top < 0) top = y;
                    }
            s += left < 0 ? std::string("-") : std::to_string(left) + "," + std::to_string(top);
            s += ' ';
        }
        return s;
    }

    TOwnedPtr<TRichEdit> Edit;
};

TEST_F(RichEditTest, LinesWrapAtBlanksBetweenDoubleByteCharactersAndInsideOverlongWords) {
    struct Case {
        const char* Text;
        int Width;
        const char* Starts;
    } cases[] = {
        {"aa bb", 24, "1,1 1,13 - "},       {"aa bb", 30, "1,1 - - "},
        {"中文字", 30, "1,1 1,13 - "},      {"abcdef", 20, "1,1 1,13 - "},
        {"a\r\n\r\nb", 100, "1,1 - 1,25 "}, {"{\\rtf1 a\\line b}", 100, "1,1 1,13 - "},
    };
    for (const Case& k : cases) {
        MemoryCanvas c(100, 36);
        Load(k.Text);
        Render(c, {0, 0, k.Width, 36});
        EXPECT_EQ(LineStarts(c, 3), k.Starts) << k.Text << " in " << k.Width << "\n" << c.Art();
    }
}

TEST_F(RichEditTest, AlignmentOfTheControlAppliesWhereTheTextSetsNone) {
    MemoryCanvas c(60, 36);
    Edit->Paragraph()->SetAlignment(taRightJustify);
    Load("{\\rtf1 ab\\par\\qc ab\\par\\ql ab}");
    Render(c, {0, 0, 60, 36});
    // Right: 60 - 12; centred: (60 - 12) / 2; left: 0 (each plus the glyph's one-pixel side bearing).
    EXPECT_EQ(LineStarts(c, 3), "49,1 25,13 1,25 ");
}

TEST_F(RichEditTest, BackgroundIsDrawnOnlyWhenOneIsSetAndTextStaysInsideTheRectangle) {
    MemoryCanvas c(40, 20, 0x00FF00);
    Load("abcdefghijk");
    Render(c, {5, 2, 25, 14});
    EXPECT_EQ(c.At(20, 12), 0x00FF00u) << "no background by default";
    EXPECT_EQ(c.At(30, 5), 0x00FF00u) << "nothing outside the rectangle";
    EXPECT_EQ(c.At(6, 3), 0x000000u);

    Edit->Perform(EM_SETBKGNDCOLOR, 0, 0x0000FF); // red
    Render(c, {5, 2, 25, 14});
    EXPECT_EQ(c.At(20, 12), 0xFF0000u);
    EXPECT_EQ(c.At(4, 12), 0x00FF00u);
    c.Fill(0x00FF00);
    Edit->Perform(EM_SETBKGNDCOLOR, 1, 0);
    Render(c, {5, 2, 25, 14});
    EXPECT_EQ(c.At(20, 12), 0x00FF00u);
}

TEST_F(RichEditTest, ResizeRequestsGiveTheHeightTheTextNeeds) {
    int requested = -1;
    Edit->OnResizeRequest = [&](TObject*, TRect r) { requested = r.Height(); };
    Edit->SetBounds(0, 0, 24, 0);
    Load("{\\rtf1 one}");
    EXPECT_EQ(requested, 12);
    Load("{\\rtf1 one\\par two}");
    EXPECT_EQ(requested, 24);
    Load("aa bb cc"); // wraps into three lines at 24 pixels
    EXPECT_EQ(requested, 36);
    Load("{\\rtf1 a{\\super 2}}");
    EXPECT_EQ(requested, 12) << "a raised digit stays within the line";
}

TEST_F(RichEditTest, LinesLoadAndSaveRichOrPlainText) {
    Load("{\\rtf1 first\\par {\\b second}}");
    ASSERT_EQ(Edit->Lines()->Count(), 2);
    EXPECT_EQ(Edit->Lines()->Strings(1), "second");
    TStringStream rich;
    Edit->Lines()->SaveToStream(&rich);
    EXPECT_EQ(rich.DataString().substr(0, 5), "{\\rtf");
    const TRichDocument back = ReadRichText(rich.DataString(), TRichCharFormat{});
    ASSERT_EQ(back.Paragraphs.size(), 2u);
    EXPECT_EQ(back.Paragraphs[1].Runs.at(0).Text, "second");
    EXPECT_TRUE(back.Paragraphs[1].Runs.at(0).Format.Bold);
    EXPECT_FALSE(back.Paragraphs[0].Runs.at(0).Format.Bold);

    Edit->PlainText = true;
    Load("{\\rtf1 not read}");
    EXPECT_EQ(Edit->Lines()->Strings(0), "{\\rtf1 not read}");
    Edit->Lines()->SetStrings(0, "x");
    Edit->Lines()->Add("y");
    TStringStream plain;
    Edit->Lines()->SaveToStream(&plain);
    EXPECT_EQ(plain.DataString(), "x\r\ny");
}

} // namespace
} // namespace vcl
