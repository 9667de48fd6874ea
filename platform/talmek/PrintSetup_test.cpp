// The page-setup dialog over the window system's, the page-setup command on a view's print settings, the
// command family's undo flags, and the registered print message of the UI core's view.
#include "platform/talmek/PrintSetup.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "platform/mfc/Afx.h"
#include "platform/mfc/testing/ViewFrame.h"
#include "platform/talmek/VantrelView.h"
#include "platform/win32/testing/HeadlessTest.h"
#include "platform/win32/testing/PrintFolder.h"

using ::testing::ElementsAre;

namespace {

class CPlainDoc : public CDocument {
    DECLARE_DYNCREATE(CPlainDoc)
};
IMPLEMENT_DYNCREATE(CPlainDoc, CDocument)

class CPrintedView : public CVantrelView {
    DECLARE_DYNCREATE(CPrintedView)
public:
    // Static, so a test can read the count without holding the view; it also carries over between
    // tests, and a test that checks it must set it to 0 first.
    static inline int Printed = 0;
    void OnDraw(CDC* pDC) override {
        // Counts pages drawn to a printer; ordinary screen paints of the view leave the count
        // alone.
        if (pDC->IsPrinting()) ++Printed;
        pDC->Rectangle(10, 10, 100, 100);
    }
};
IMPLEMENT_DYNCREATE(CPrintedView, CVantrelView)

class PrintSetupTest : public win32::testing::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        // Pages are written under the test's own folder with the page number put into the file
        // name: page.png gives page-1.png for the first page.
        win32::AddPrinter({"PNG", win32::PrinterKind::Png, Folder.File("page.png"), 50});
        Shown.emplace(RUNTIME_CLASS(CPrintedView));
        View = Shown->ViewOf;
        ASSERT_NE(View, nullptr);
    }
    void TearDown() override {
        // The frame goes while the headless window system is still up, the reverse of SetUp. View
        // dangles from here on.
        Shown.reset();
        HeadlessTest::TearDown();
    }

    win32::testing::PrintFolder Folder;
    // Optional, so that the frame can be built after the base class's SetUp and the printer, and
    // destroyed before the base class's TearDown.
    std::optional<mfc::testing::ViewFrame<CPlainDoc, CPrintedView>> Shown;
    CPrintedView* View = nullptr;
};

TEST_F(PrintSetupTest, OkGivesTheChangedDataAndCancelTheOldData) {
    // Margins are in thousandths of an inch, so 250 is a quarter inch and 500 half an inch.
    CBaseSetupDlg dialog(nullptr, nullptr, PSD_MARGINS | PSD_INTHOUSANDTHSOFINCHES, View);
    CBasePrintData start;
    start.SetMargins(CRect(250, 500, 250, 500));
    dialog.SetData(&start);

    // Each answer is queued ahead of the DoModal that will ask for it.
    win32::GetResponder().AnswerDialog(IDCANCEL);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(*dialog.GetData(), start);
    EXPECT_EQ(win32::GetResponder().Log().back().Request.Detail, "page setup");

    win32::PageSetupChoice choice;
    choice.Orientation = DMORIENT_LANDSCAPE;
    choice.PaperSize = DMPAPER_A4;
    choice.Margin = RECT{750, 750, 1000, 1000};
    win32::GetResponder().AnswerDialog(IDOK, "", choice);
    EXPECT_EQ(dialog.DoModal(), 1);
    const CBasePrintData& changed = *dialog.GetData();
    EXPECT_EQ(changed.GetOrientation(), DMORIENT_LANDSCAPE);
    EXPECT_EQ(changed.GetPaperSize(), DMPAPER_A4);
    EXPECT_EQ(changed.GetMargins(), CRect(750, 750, 1000, 1000));
    EXPECT_EQ(start.GetOrientation(), DMORIENT_PORTRAIT) << "the dialog edits a copy";

    // The next run starts from what the last one chose.
    win32::GetResponder().AnswerDialog(IDOK);
    // This OK carries no choice, so the landscape and the margins checked below can come from
    // nowhere but the data the dialog kept from the run before.
    EXPECT_EQ(dialog.DoModal(), 1);
    EXPECT_EQ(dialog.GetData()->GetOrientation(), DMORIENT_LANDSCAPE);
    EXPECT_EQ(dialog.GetData()->GetMargins(), CRect(750, 750, 1000, 1000));
}

TEST_F(PrintSetupTest, PageSetupCommandSetsTheViewsPrintDataAndTakesItBack) {
    CBasePrintData data;
    data.SetOrientation(DMORIENT_LANDSCAPE);
    data.SetMargins(CRect(1, 2, 3, 4));
    PageSetupCmd command(&data, View, nullptr, nullptr, nullptr);
    // Copied by value: a reference could follow the view's data through DoIt, and the check after
    // UndoIt would then compare the data with itself.
    const CBasePrintData before = *View->GetPrintData();
    EXPECT_TRUE(command.IsUndoable());
    ASSERT_TRUE(command.DoIt());
    EXPECT_EQ(*View->GetPrintData(), data);
    ASSERT_TRUE(command.UndoIt());
    EXPECT_EQ(*View->GetPrintData(), before);
    EXPECT_EQ(command.GetScriptCommand(), AString(L"PageSetup"));
    std::vector<AString> arguments;
    command.GetScriptArguments(arguments);
    // The leading 2 is the value of DMORIENT_LANDSCAPE. The last four are the margins as left,
    // top, right, bottom, set to different values so that a swapped pair would show.
    EXPECT_THAT(arguments, ElementsAre(AString(L"2"), AString(L"1"), AString(L"1"), AString(L"2"),
                                       AString(L"3"), AString(L"4")));

    // Without a view there are no print settings to change, so the command reports failure.
    PageSetupCmd orphan(&data, nullptr, nullptr, nullptr, nullptr);
    EXPECT_FALSE(orphan.DoIt());
}

TEST_F(PrintSetupTest, NonUndoableCommandsSayso) {
    // Overrides neither IsUndoable nor UndoIt, so the checks below read the base class's own
    // answers.
    struct Print : NonUndoableCommand {
        bool DoIt() override { return true; }
        AString GetScriptCommand() const override { return AString(L"Print"); }
        void GetScriptArguments(std::vector<AString>&) const override {}
    } print;
    EXPECT_FALSE(print.IsUndoable());
    EXPECT_FALSE(print.UndoIt());
    VantrelCommandContext context(nullptr, nullptr, nullptr, AString(L"named"));
    EXPECT_EQ(context.GetName(), AString(L"named"));
}

TEST_F(PrintSetupTest, ThePrintMessagePrintsTheView) {
    CPrintedView::Printed = 0;
    // SendMessage returns after the message is handled, so the results can be checked at once. A
    // wParam of 1 prints directly; the 0 used below asks first.
    View->SendMessage(CVantrelView::PrintMessage(), 1, 0);
    EXPECT_EQ(CPrintedView::Printed, 1);
    EXPECT_TRUE(std::filesystem::exists(Folder.File("page-1.png")));
    EXPECT_TRUE(win32::GetResponder().Log().empty()) << "a direct print asks nothing";

    win32::GetResponder().AnswerDialog(IDCANCEL, "", {}, "PNG");
    View->SendMessage(CVantrelView::PrintMessage(), 0, 0);
    // Still the 1 from the direct print: the cancelled one drew nothing to a printer.
    EXPECT_EQ(CPrintedView::Printed, 1);
}

} // namespace
