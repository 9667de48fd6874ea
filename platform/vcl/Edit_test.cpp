// Edits as the grid's in-place editor uses them: multi-line layout with wrapping between double-byte
// characters, the edit messages, the clipboard by keys, read-only refusal, alignment, mouse selection, the
// memo's lines and the masked edit. Everything is driven by real input and checked against the pixels.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/vcl/Mask.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win32/Capture.h"
#include "platform/win32/Clipboard.h"
#include "platform/win32/Input.h"
#include "platform/win32/Message.h"
#include "platform/win32/testing/HeadlessTest.h"

namespace vcl {
namespace {

using ::testing::ElementsAre;

// An edit with the styles a test gives it, as a control that builds on the edit would set them.
class TStyledEdit : public TCustomEdit {
public:
    using TCustomEdit::TCustomEdit;
    DWORD Add = ES_MULTILINE;
    DWORD Remove = ES_AUTOHSCROLL;

protected:
    void CreateParams(TCreateParams& params) override {
        TCustomEdit::CreateParams(params);
        params.Style = (params.Style & ~Remove) | Add;
    }
};

class EditTest : public win32::testing::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        form = CreateOwned<TForm>(nullptr);
        form->SetBounds(0, 0, 300, 200);
        form->Show();
    }
    void TearDown() override {
        form.reset();
        HeadlessTest::TearDown();
    }
    template <class T> T* Put(int x, int y, int w, int h) {
        auto* c = new T(form.get());
        c->SetParent(form.get());
        c->SetBounds(x, y, w, h);
        // The fixed-advance test face: 6 pixels a byte, 12 a double-byte character, 12 high.
        c->Font()->SetName("Test Fixed");
        c->Font()->SetHeight(-12);
        return c;
    }
    void Ctrl(int vk) {
        win32::KeyDown(VK_CONTROL);
        win32::KeyPress(vk);
        win32::KeyUp(VK_CONTROL);
        win32::ProcessMessages();
    }
    // Rows of the control's client picture that hold pixels other than the background.
    static std::vector<int> InkRows(const Picture& p, uint32_t background) {
        std::vector<int> rows;
        for (int y = 0; y < p.Height; ++y)
            for (int x = 0; x < p.Width; ++x)
                if (p.Pixel(x, y) != background) {
                    rows.push_back(y);
                    break;
                }
        return rows;
    }
    TOwnedPtr<TForm> form;
};

constexpr uint32_t kWhite = 0xFFFFFF;

TEST_F(EditTest, ABorderlessMultiLineEditWrapsTypedChineseBetweenCharacters) {
    auto* edit = Put<TStyledEdit>(10, 10, 80, 40);
    edit->SetBorderStyle(bsNone);
    edit->SetFocus();
    const std::string text = "三维钢筋模型视图显示"; // ten double-byte characters
    win32::TypeCodePageText(text);
    win32::ProcessMessages();
    EXPECT_EQ(edit->Text(), text);
    EXPECT_EQ(edit->ClientWidth(), 80); // no border
    // 78 pixels inside the margins: six characters a line, the break between two of them.
    EXPECT_THAT(edit->LayoutLines(),
                ElementsAre(TCustomEdit::TEditLine{0, 12}, TCustomEdit::TEditLine{12, 20}));
    // The caret follows the typing to the end of the second line; nothing was selected.
    EXPECT_EQ(edit->CaretPos(), 20);
    edit->Perform(EM_SETSEL, 0, 0);
    win32::ProcessMessages();
    const Picture p = win32::CaptureClient(edit->Handle());
    const std::vector<int> rows = InkRows(p, kWhite);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front(), 0); // the caret at the start
    EXPECT_EQ(rows.back(), 20); // two text rows of 12: each character a box from row 1 to 8 of its row
    // The first row is full; the second holds four characters and then the white of the line's end.
    EXPECT_NE(p.Pixel(1 + 5 * 12 + 1, 4), kWhite);
    EXPECT_NE(p.Pixel(1 + 3 * 12 + 1, 16), kWhite);
    EXPECT_EQ(p.Pixel(1 + 4 * 12 + 1, 16), kWhite);
    EXPECT_EQ(edit->Perform(EM_GETLINECOUNT), 2);
    EXPECT_EQ(edit->Perform(EM_LINEINDEX, 1), 12);
}

TEST_F(EditTest, BlanksAndMixedTextBreakWithoutSplittingACharacter) {
    auto* edit = Put<TStyledEdit>(10, 10, 62, 60); // 60 pixels: ten bytes a line
    edit->SetBorderStyle(bsNone);
    struct Case {
        std::string Text;
        std::vector<TCustomEdit::TEditLine> Lines;
    } cases[] = {
        {"abc defghij", {{0, 4}, {4, 11}}},     // at the blank, which stays on the first line
        {"abcdefghijklm", {{0, 10}, {10, 13}}}, // a word longer than the line is cut
        {"abcdefghi中文", {{0, 9}, {9, 13}}},   // a double-byte character does not fit half
        {"ab\r\ncd", {{0, 2}, {4, 6}}},         // CR LF ends a line
        {"ab\r\n", {{0, 2}, {4, 4}}},           // and a last empty line follows
        {"中文中文中文", {{0, 10}, {10, 12}}},  // five characters fill the line
    };
    for (const Case& c : cases) {
        edit->SetText(c.Text);
        EXPECT_EQ(edit->LayoutLines(), c.Lines) << c.Text;
    }
    // A narrower formatting rectangle wraps sooner.
    RECT r{1, 0, 31, 60};
    edit->Perform(EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&r));
    edit->SetText("abcdefgh");
    EXPECT_THAT(edit->LayoutLines(), ElementsAre(TCustomEdit::TEditLine{0, 5}, TCustomEdit::TEditLine{5, 8}));
    RECT got{};
    edit->Perform(EM_GETRECT, 0, reinterpret_cast<LPARAM>(&got));
    EXPECT_EQ(got, r);
    // With ES_AUTOHSCROLL the line runs on.
    auto* wide = Put<TStyledEdit>(10, 80, 62, 20);
    wide->Remove = 0;
    wide->RecreateWnd();
    wide->SetText("abcdefghijklm");
    EXPECT_EQ(wide->LayoutLines().size(), 1u);
}

TEST_F(EditTest, SetSelPutsTheCaretAfterTheTextAndTheClipboardRoundTrips) {
    auto* edit = Put<TStyledEdit>(10, 10, 80, 40);
    edit->SetBorderStyle(bsNone);
    edit->SetFocus();
    edit->SetText("钢筋abc");
    edit->Perform(EM_SETSEL, 0x7FFFFFFF, -1);
    DWORD start = 0, end = 0;
    edit->Perform(EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 7u);
    EXPECT_EQ(end, 7u);
    win32::ProcessMessages();
    // The caret is drawn after the last character: 2 * 12 + 3 * 6 pixels from the margin.
    const Picture p = win32::CaptureClient(edit->Handle());
    EXPECT_EQ(p.Pixel(1 + 42, 5), 0x000000u);
    EXPECT_EQ(p.Pixel(1 + 44, 5), kWhite);

    edit->Perform(EM_SETSEL, 0, -1); // everything
    Ctrl('X');
    EXPECT_EQ(edit->Text(), "");
    EXPECT_EQ(win32::ClipboardText(), "钢筋abc");
    Ctrl('V');
    Ctrl('V');
    EXPECT_EQ(edit->Text(), "钢筋abc钢筋abc");
    edit->Perform(EM_SETSEL, 2, 4); // the second character
    Ctrl('C');
    EXPECT_EQ(win32::ClipboardText(), "筋");
    edit->Perform(WM_CLEAR);
    EXPECT_EQ(edit->Text(), "钢abc钢筋abc");
    edit->Perform(EM_SETSEL, 3, 1); // backwards: the caret is at the end given
    EXPECT_EQ(edit->CaretPos(), 0); // 1 is inside the first character: it snaps to its start
    EXPECT_EQ(edit->SelText(), "钢a");
    edit->Perform(EM_REPLACESEL, 0, reinterpret_cast<LPARAM>("X"));
    EXPECT_EQ(edit->Text(), "Xbc钢筋abc");
    edit->Perform(EM_LIMITTEXT, 13);
    edit->Perform(EM_SETSEL, 0x7FFFFFFF, -1);
    edit->Perform(EM_REPLACESEL, 0, reinterpret_cast<LPARAM>("字字")); // room for one and a half
    EXPECT_EQ(edit->Text(), "Xbc钢筋abc字");
}

TEST_F(EditTest, AReadOnlyEditRefusesPasteAndTypingButCopies) {
    auto* edit = Put<TStyledEdit>(10, 10, 120, 40);
    edit->SetFocus();
    edit->SetText("fixed");
    win32::SetClipboardText("pasted");
    edit->Perform(EM_SETREADONLY, 1);
    EXPECT_TRUE(GetWindowLong(edit->Handle(), GWL_STYLE) & ES_READONLY);
    edit->Perform(EM_SETSEL, 0, -1);
    Ctrl('V');
    win32::TypeText("zz");
    win32::KeyPress(VK_DELETE);
    win32::KeyPress(VK_BACK);
    win32::ProcessMessages();
    edit->Perform(WM_PASTE);
    edit->Perform(WM_CUT);
    EXPECT_EQ(edit->Text(), "fixed");
    EXPECT_GT(win32::MessageBeepCount(), 0);
    Ctrl('C');
    EXPECT_EQ(win32::ClipboardText(), "fixed");
    edit->Perform(EM_SETREADONLY, 0);
    Ctrl('V');
    EXPECT_EQ(edit->Text(), "fixed");
}

TEST_F(EditTest, LinesAlignInTheFormattingRectangle) {
    struct Case {
        DWORD Align;
        int X; // where the caret before the first character lies
    } cases[] = {{ES_LEFT, 1}, {ES_CENTER, 1 + (98 - 24) / 2}, {ES_RIGHT, 99 - 24 - 1}};
    for (const Case& c : cases) {
        auto* edit = Put<TStyledEdit>(10, 10, 100, 40);
        edit->SetBorderStyle(bsNone);
        edit->Add = ES_MULTILINE | c.Align;
        edit->RecreateWnd();
        edit->SetText("abcd");
        EXPECT_EQ(edit->PosFromChar(0).X, c.X) << c.Align;
        EXPECT_EQ(edit->CharFromPos({c.X + 13, 5}), 2); // nearest boundary
        delete edit;
    }
}

TEST_F(EditTest, PressShiftPressAndDragSelect) {
    auto* edit = Put<TStyledEdit>(10, 10, 200, 40);
    edit->SetBorderStyle(bsNone);
    edit->SetText("abcdefghij");
    const HWND h = edit->Handle();
    win32::MouseDown(h, win32::MouseButton::Left, 1 + 2 * 6 + 1, 5); // before 'c'
    win32::ProcessMessages();
    win32::MouseMove(h, 1 + 6 * 6 + 2, 5);
    win32::ProcessMessages();
    win32::MouseUp(h, win32::MouseButton::Left, 1 + 6 * 6 + 2, 5);
    win32::ProcessMessages();
    EXPECT_TRUE(edit->Focused());
    EXPECT_EQ(edit->SelText(), "cdef");
    win32::Advance(1000);
    win32::SetKeyState(VK_SHIFT, true);
    win32::Click(h, win32::MouseButton::Left, 1 + 8 * 6, 5);
    win32::ProcessMessages();
    win32::SetKeyState(VK_SHIFT, false);
    EXPECT_EQ(edit->SelText(), "cdefgh"); // from the anchor of the first press
    // Shift with the arrows moves the caret end only.
    win32::KeyDown(VK_SHIFT);
    win32::KeyPress(VK_LEFT);
    win32::KeyUp(VK_SHIFT);
    win32::KeyPress(VK_END);
    win32::ProcessMessages();
    EXPECT_EQ(edit->SelLength(), 0);
    EXPECT_EQ(edit->CaretPos(), 10);
    win32::ProcessMessages();
    // The selection shows in the highlight colour while the edit has the focus.
    edit->Perform(EM_SETSEL, 0, 2);
    win32::ProcessMessages();
    const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
    EXPECT_EQ(win32::CaptureClient(h).Pixel(1 + 3, 4),
              PixelRGB(GetRValue(highlight), GetGValue(highlight), GetBValue(highlight)));
}

TEST_F(EditTest, KeysWalkTheLinesOfAMultiLineEdit) {
    auto* edit = Put<TStyledEdit>(10, 10, 62, 24); // two rows show
    edit->SetBorderStyle(bsNone);
    edit->SetFocus();
    edit->SetText("one\r\ntwo\r\nthree\r\nfour");
    edit->Perform(EM_SETSEL, 1, 1);
    win32::KeyPress(VK_DOWN);
    win32::KeyPress(VK_END);
    win32::ProcessMessages();
    EXPECT_EQ(edit->CaretPos(), 8); // end of "two"
    win32::KeyPress(VK_DOWN);
    win32::KeyPress(VK_DOWN);
    win32::ProcessMessages();
    EXPECT_EQ(edit->Perform(EM_LINEFROMCHAR, static_cast<WPARAM>(-1)), 3);
    EXPECT_EQ(edit->FirstVisibleLine(), 2); // scrolled to keep the caret in view
    win32::KeyPress(VK_RETURN);
    win32::TypeText("x");
    win32::ProcessMessages();
    EXPECT_EQ(edit->Text(), "one\r\ntwo\r\nthree\r\nfou\r\nxr");
    win32::KeyPress(VK_LEFT);
    win32::KeyPress(VK_LEFT); // over the CR LF as one step
    win32::KeyPress(VK_BACK);
    win32::ProcessMessages();
    EXPECT_EQ(edit->Text(), "one\r\ntwo\r\nthree\r\nfo\r\nxr");
    edit->Perform(EM_SETSEL, 0, 0);
    edit->Perform(EM_SCROLLCARET);
    EXPECT_EQ(edit->Perform(EM_GETFIRSTVISIBLELINE), 0);
}

TEST_F(EditTest, TheOneLineEditScrollsSidewaysToItsCaret) {
    auto* edit = Put<TEdit>(10, 10, 40, 21);
    edit->SetFocus();
    win32::TypeText("abcdefghijkl");
    win32::ProcessMessages();
    EXPECT_EQ(edit->LayoutLines().size(), 1u);
    EXPECT_LE(edit->PosFromChar(edit->CaretPos()).X, edit->FormattingRect().Right);
    EXPECT_LT(edit->PosFromChar(0).X, edit->FormattingRect().Left); // the start scrolled out
    win32::KeyPress(VK_HOME);
    win32::ProcessMessages();
    EXPECT_EQ(edit->PosFromChar(0).X, edit->FormattingRect().Left);
}

TEST_F(EditTest, TheMemoIsItsLines) {
    auto* memo = Put<TMemo>(10, 10, 120, 60);
    memo->Lines()->Add("first");
    memo->Lines()->Add("second");
    EXPECT_EQ(memo->Text(), "first\r\nsecond");
    memo->SetText("a\r\nb\r\nc");
    EXPECT_EQ(memo->Lines()->Count(), 3);
    EXPECT_EQ(memo->Lines()->Strings(2), "c");
    memo->Lines()->Delete(1);
    memo->Lines()->SetStrings(0, "A");
    EXPECT_EQ(memo->Text(), "A\r\nc");
    EXPECT_THROW(memo->Lines()->Strings(5), EStringListError);
    EXPECT_TRUE(GetWindowLong(memo->Handle(), GWL_STYLE) & ES_MULTILINE);
    EXPECT_TRUE(GetWindowLong(memo->Handle(), GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
    memo->SetText(std::string(40, 'w'));
    const size_t wrapped = memo->LayoutLines().size();
    EXPECT_GT(wrapped, 1u);
    memo->SetWordWrap(false);
    EXPECT_EQ(memo->LayoutLines().size(), 1u);
    memo->SetBorderStyle(bsNone);
    EXPECT_EQ(memo->ClientWidth(), 120);
    // Enter makes a line in the memo instead of clicking the form's default button.
    auto* ok = Put<TButton>(200, 10, 60, 25);
    ok->Default = true;
    int clicks = 0;
    ok->OnClick = [&](TObject*) { ++clicks; };
    memo->SetFocus();
    memo->SetText("ab");
    memo->Perform(EM_SETSEL, 1, 1);
    win32::KeyPress(VK_RETURN);
    win32::ProcessMessages();
    EXPECT_EQ(memo->Text(), "a\r\nb");
    EXPECT_EQ(clicks, 0);
    memo->SetText(std::string(40, 'w'));
    memo->ReadOnly = true;
    memo->SetFocus();
    win32::TypeText("q");
    win32::ProcessMessages();
    EXPECT_EQ(memo->Text(), std::string(40, 'w'));
}

TEST_F(EditTest, AMaskShapesWhatIsTyped) {
    auto* edit = Put<TMaskEdit>(10, 10, 120, 21);
    edit->SetFocus();
    win32::TypeText("ab");
    win32::ProcessMessages();
    EXPECT_EQ(edit->Text(), "ab"); // no mask: a plain edit
    edit->SetEditMask("000-0000;1;_");
    EXPECT_EQ(edit->EditText(), "___-____");
    win32::TypeText("5551234");
    win32::ProcessMessages();
    EXPECT_EQ(edit->Text(), "555-1234");
    EXPECT_EQ(win32::MessageBeepCount(), 0);
    edit->SetEditMask("000-0000;1;_");
    win32::TypeText("55x");
    win32::ProcessMessages();
    EXPECT_EQ(edit->EditText(), "55_-____");
    EXPECT_EQ(win32::MessageBeepCount(), 1);
    win32::KeyPress(VK_BACK);
    win32::ProcessMessages();
    EXPECT_EQ(edit->EditText(), "5__-____");

    struct Case {
        const char* Mask;
        const char* Typed;
        const char* Text;
        int Beeps;
    } cases[] = {
        {"000-0000;0;_", "5551234", "5551234", 0}, // literals left out of the value
        {"LL\\0AA;1;*", "ab1z9", "ab01z", 1},      // \0 is a literal; nothing after the last place
        {"99:99", "1 30", "1 :30", 0},             // a blank fits 9
        {"CC", "#%!", "#%", 1},                    // nothing after the last place
    };
    for (const Case& c : cases) {
        const int before = win32::MessageBeepCount();
        edit->SetEditMask(c.Mask);
        win32::TypeText(c.Typed);
        win32::ProcessMessages();
        EXPECT_EQ(edit->Text(), c.Text) << c.Mask;
        EXPECT_EQ(win32::MessageBeepCount() - before, c.Beeps) << c.Mask;
    }
    edit->SetEditMask("000-0000;1;_");
    edit->SetText("555-12");
    EXPECT_EQ(edit->EditText(), "555-12__");
    win32::SetClipboardText("98");
    edit->Perform(EM_SETSEL, 6, 6);
    edit->Perform(WM_PASTE);
    EXPECT_EQ(edit->Text(), "555-1298");
}

} // namespace
} // namespace vcl
