// Property sheets driven by the mouse and keys in the modal loop, a sheet inside a dialog, and the file
// dialogs answered by the responder.
#include "platform/mfc/PropertySheet.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/mfc/FileDialog.h"
#include "platform/mfc/Module.h"
#include "platform/win32/Capture.h"
#include "platform/win32/Input.h"
#include "platform/win32/Message.h"
#include "platform/win32/testing/HeadlessTest.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

constexpr UINT IDD_GENERAL = 3200;
constexpr UINT IDD_VIEW = 3201;
constexpr UINT IDD_HOST = 3202;
constexpr int IDC_COUNT = 1101;
constexpr int IDC_GRID = 1102;

// Built as a captioned popup, which the sheet has to turn into a plain child. As the test pages
// have no caption string, this caption becomes the text of their tab.
DLGTEMPLATE PageTemplate(const char* caption, win32::DialogItemTemplate item) {
    DLGTEMPLATE t;
    t.Style = WS_POPUP | WS_CAPTION;
    t.cx = 160;
    t.cy = 80;
    t.Caption = caption;
    item.Style |= WS_VISIBLE | WS_TABSTOP;
    item.x = 8, item.y = 8, item.cx = 60, item.cy = 12;
    t.Items.push_back(item);
    return t;
}

// Shared by all pages, so the order between two pages can be checked as well as the order within
// one.
std::vector<std::string>& Events() {
    static std::vector<std::string> events;
    return events;
}

// Writes its name and the hook to Events and otherwise behaves as the base page. OnOK and OnCancel
// need no base call, since the base versions do nothing.
class CLoggedPage : public CPropertyPage {
public:
    CLoggedPage(UINT id, const char* name) : CPropertyPage(id), Name(name) {}
    std::string Name;
    // Lies inside the range 1 to 9, so a page nobody touched passes its check.
    int m_count = 3;

    BOOL OnInitDialog() override {
        Events().push_back(Name + " init");
        return CPropertyPage::OnInitDialog();
    }
    BOOL OnSetActive() override {
        Events().push_back(Name + " active");
        return CPropertyPage::OnSetActive();
    }
    BOOL OnKillActive() override {
        // The base runs first, because its result decides which event is logged.
        const BOOL ok = CPropertyPage::OnKillActive();
        Events().push_back(Name + (ok ? " kill" : " kill refused"));
        return ok;
    }
    void OnOK() override { Events().push_back(Name + " ok"); }
    void OnCancel() override { Events().push_back(Name + " cancel"); }

protected:
    void DoDataExchange(CDataExchange* pDX) override {
        // The edit exists in the General template alone; on the View page the exchange would look
        // for a control that is not there.
        if (m_nIDTemplate != IDD_GENERAL) return;
        DDX_Text(pDX, IDC_COUNT, m_count);
        // Must follow the DDX_Text of the same control. When the value is out of range it shows a
        // message box and the exchange fails, which turns into FALSE from OnKillActive.
        DDV_MinMaxInt(pDX, m_count, 1, 9);
    }
};

// Registers the templates by id, which is how the sheet finds them when it measures itself and
// when it makes a page.
class SheetTest : public win32::testing::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        Events().clear();
        win32::DialogItemTemplate edit;
        edit.ClassName = WC_EDIT;
        edit.Id = IDC_COUNT;
        edit.Style = WS_BORDER;
        win32::DialogItemTemplate check;
        check.ClassName = WC_BUTTON;
        check.Text = "Grid";
        check.Id = IDC_GRID;
        check.Style = BS_AUTOCHECKBOX;
        CDialog::RegisterTemplate(AfxGetInstanceHandle(), IDD_GENERAL, PageTemplate("General", edit));
        CDialog::RegisterTemplate(AfxGetInstanceHandle(), IDD_VIEW, PageTemplate("View", check));
        DLGTEMPLATE host;
        host.Style = WS_POPUP | WS_CAPTION;
        // Large enough for a sheet without buttons, which comes to 176 x 112 units around pages of
        // 160 x 80.
        host.cx = 260;
        host.cy = 180;
        host.Caption = "Options";
        CDialog::RegisterTemplate(AfxGetInstanceHandle(), IDD_HOST, host);
    }

    // Clicks the tab of a page as a user does.
    static void ClickTab(CPropertySheet& sheet, int index) {
        // The click goes to the tab control itself, so the selection notifications run as they
        // would for a user. SetActivePage would go around them.
        CRect r;
        sheet.GetTabControl()->GetItemRect(index, &r);
        win32::Click(sheet.GetTabControl()->m_hWnd, win32::MouseButton::Left, r.CenterPoint().x,
                     r.CenterPoint().y);
    }
};

TEST_F(SheetTest, AModalSheetActivatesItsPagesAndOKReachesEachMadePageInOrder) {
    CPropertySheet sheet("Settings");
    CLoggedPage general(IDD_GENERAL, "General"), view(IDD_VIEW, "View");
    sheet.AddPage(&general);
    sheet.AddPage(&view);
    EXPECT_EQ(sheet.GetPageCount(), 2);
    EXPECT_EQ(sheet.GetPage(1), &view);
    std::vector<std::string> seen;
    // Handed over before DoModal, which does not return until the sheet closes. The steps run
    // inside the modal loop, where the page windows exist.
    win32::GetResponder().DriveModal([&] {
        seen.push_back(sheet.GetActivePage() == &general ? "general shown" : "other shown");
        EXPECT_EQ(sheet.GetTabControl()->GetItemCount(), 2);
        ClickTab(sheet, 1);
        // The click is delivered here; before this call the page has not changed yet.
        win32::ProcessMessages();
        seen.push_back(sheet.GetActiveIndex() == 1 && view.IsWindowVisible() && !general.IsWindowVisible()
                           ? "view shown"
                           : "view not shown");
        // The focus is inside the page, so this also shows that the page passes Enter on to the
        // sheet's default button.
        win32::KeyPress(VK_RETURN);
    });
    EXPECT_EQ(sheet.DoModal(), IDOK);
    EXPECT_THAT(seen, ElementsAre("general shown", "view shown"));
    // "General kill" comes before "View init" because the new page is made only after the old one
    // agreed to go. On OK just the page shown is checked again, then both hear OnOK in the order
    // they were added.
    EXPECT_THAT(Events(), ElementsAre("General init", "General active", "General kill", "View init",
                                      "View active", "View kill", "General ok", "View ok"));
    EXPECT_EQ(general.m_hWnd, nullptr);
}

TEST_F(SheetTest, APageWhoseDataFailsKeepsTheTabAndCancelReachesTheMadePagesOnly) {
    CPropertySheet sheet("Settings");
    CLoggedPage general(IDD_GENERAL, "General"), view(IDD_VIEW, "View");
    sheet.AddPage(&general);
    sheet.AddPage(&view);
    win32::GetResponder().DriveModal([&] {
        ::SetWindowText(::GetDlgItem(general.m_hWnd, IDC_COUNT), "12");
        ClickTab(sheet, 1);
        win32::ProcessMessages();
        // A refusal must leave no trace: same index, same tab selected, and no window made for the
        // View page.
        EXPECT_EQ(sheet.GetActiveIndex(), 0);
        EXPECT_EQ(sheet.GetTabControl()->GetCurSel(), 0);
        EXPECT_EQ(view.m_hWnd, nullptr);
        // Cancel does not check the data, so the bad value cannot hold the sheet open.
        win32::KeyPress(VK_ESCAPE);
    });
    // The box appears during DoModal when the value 12 fails, so its answer has to be waiting by
    // then.
    win32::GetResponder().AnswerMessageBox(IDOK, "between 1 and 9");
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
    EXPECT_THAT(Events(),
                ElementsAre("General init", "General active", "General kill refused", "General cancel"));
}

TEST_F(SheetTest, ApplyIsEnabledByAModifiedPageAndAppliesWithoutClosing) {
    CPropertySheet sheet("Settings");
    CLoggedPage general(IDD_GENERAL, "General"), view(IDD_VIEW, "View");
    sheet.AddPage(&general);
    sheet.AddPage(&view);
    // With the default style this is a modeless popup with buttons. Its first page is made during
    // Create, so the edit can be used right away.
    ASSERT_TRUE(sheet.Create());
    HWND apply = ::GetDlgItem(sheet.m_hWnd, ID_APPLY_NOW);
    ASSERT_NE(apply, nullptr);
    EXPECT_FALSE(::IsWindowEnabled(apply));
    ::SetWindowText(::GetDlgItem(general.m_hWnd, IDC_COUNT), "7");
    // The page does not watch its edit by itself; changing the text leaves Apply disabled until
    // SetModified is called.
    general.SetModified();
    EXPECT_TRUE(::IsWindowEnabled(apply));
    // Drops the init and active events of the opening, leaving those of Apply.
    Events().clear();
    win32::Click(apply, win32::MouseButton::Left, 4, 4);
    win32::ProcessMessages();
    // The View page was never shown and so hears nothing. The kill step is what brings the 7 from
    // the edit into m_count.
    EXPECT_THAT(Events(), ElementsAre("General kill", "General ok"));
    EXPECT_EQ(general.m_count, 7);
    EXPECT_FALSE(::IsWindowEnabled(apply));
    EXPECT_TRUE(sheet.IsWindowVisible());
    // The pages were declared after the sheet and are destroyed before it, so the window is closed
    // while they still exist.
    sheet.DestroyWindow();
}

TEST_F(SheetTest, ASheetMadeAsAChildOfADialogShowsItsFirstPageInsideIt) {
    CDialog host(IDD_HOST);
    ASSERT_TRUE(host.Create(IDD_HOST));
    host.ShowWindow(SW_SHOW);
    CPropertySheet sheet("Inner");
    CLoggedPage general(IDD_GENERAL, "General"), view(IDD_VIEW, "View");
    sheet.AddPage(&general);
    sheet.AddPage(&view);
    ASSERT_TRUE(sheet.Create(&host, WS_CHILD | WS_VISIBLE));
    EXPECT_EQ(::GetParent(sheet.m_hWnd), host.m_hWnd);
    // A child sheet is built without the button row, so there is no OK to find.
    EXPECT_EQ(::GetDlgItem(sheet.m_hWnd, IDOK), nullptr);
    ASSERT_NE(general.m_hWnd, nullptr);
    EXPECT_TRUE(::IsChild(host.m_hWnd, general.m_hWnd));
    EXPECT_TRUE(general.IsWindowVisible());
    EXPECT_EQ(view.m_hWnd, nullptr);
    CRect page, tab;
    general.GetWindowRect(&page);
    sheet.GetTabControl()->GetWindowRect(&tab);
    // Right and bottom of a rectangle are exclusive, hence the -1 for the last pixel that belongs
    // to the page.
    EXPECT_TRUE(tab.PtInRect(page.TopLeft()) && tab.PtInRect(CPoint(page.right - 1, page.bottom - 1)));
    EXPECT_GT(page.top, tab.top);
    // A page shown again lies above the strip: a click on its field reaches the field, and the field's
    // paint is not covered by the strip's.
    sheet.SetActivePage(1);
    // The General page already has its window, so this showing only raises and shows it again.
    // Leaving it worked because its 3 is within the range.
    sheet.SetActivePage(0);
    HWND count = ::GetDlgItem(general.m_hWnd, IDC_COUNT);
    RECT field;
    ::GetClientRect(count, &field);
    win32::Click(count, win32::MouseButton::Left, field.right / 2, field.bottom / 2);
    win32::ProcessMessages();
    EXPECT_EQ(::GetFocus(), count);
    // Repaints host, strip and page at once, so a strip that painted over the page would show in
    // the capture.
    host.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    const Picture picture = win32::CaptureClient(count);
    // Near the bottom centre of the field, away from the digit at its left, so the pixel is plain
    // background. The mask drops the top byte, which is not colour.
    EXPECT_EQ(picture.Pixel(field.right / 2, field.bottom - 3) & 0xFFFFFF, PixelRGB(255, 255, 255));
    // Tab from the host's keys walks into the page's controls.
    ::SetFocus(sheet.GetTabControl()->m_hWnd);
    MSG tabKey{sheet.GetTabControl()->m_hWnd, WM_KEYDOWN, VK_TAB, 0, 0, {}};
    // The child sheet declines keys, so the host handles Tab. It gets from the strip into the edit
    // because sheet and page are both marked as control parents.
    EXPECT_TRUE(host.PreTranslateMessage(&tabKey));
    EXPECT_EQ(::GetFocus(), ::GetDlgItem(general.m_hWnd, IDC_COUNT));
    host.DestroyWindow();
}

// ---- File dialogs ----------------------------------------------------------------------------------------

using FileDialogTest = win32::testing::HeadlessTest;

TEST_F(FileDialogTest, OpenAnswersThePathWithTheDefaultExtensionAndTheFilterChosen) {
    CFileDialog dlg(TRUE, "mdl", nullptr, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY,
                    "Models (*.mdl)|*.mdl|Text (*.txt)|*.txt||");
    // The answer has no extension and picks the second filter. The name still gets "mdl", so the
    // default extension is used and not that of the chosen filter.
    win32::GetResponder().AnswerDialog(IDOK, "C:\\models\\house", 2);
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.GetPathName().str(), "C:\\models\\house.mdl");
    EXPECT_EQ(dlg.GetFileName().str(), "house.mdl");
    EXPECT_EQ(dlg.GetFileExt().str(), "mdl");
    EXPECT_EQ(dlg.m_ofn.nFilterIndex, 2u);
    // The name starts after "C:\models\", which is 10 characters long.
    EXPECT_EQ(dlg.m_ofn.nFileOffset, 10);
    const auto& log = win32::GetResponder().Log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].Request.Kind, win32::WaitKind::CommonDialog);
    EXPECT_EQ(log[0].Request.Caption, "Open");
    // The filter text is logged without the "||" that ends it.
    EXPECT_EQ(log[0].Request.Text, "Models (*.mdl)|*.mdl|Text (*.txt)|*.txt");
    EXPECT_EQ(log[0].Request.Flags & (OFN_FILEMUSTEXIST | OFN_HIDEREADONLY),
              OFN_FILEMUSTEXIST | OFN_HIDEREADONLY);
    // The request was logged before the answer came, so it holds the initial filter index 1 and
    // not the 2 chosen.
    EXPECT_THAT(log[0].Request.Detail, HasSubstr("open file; filter index 1; default extension mdl"));
}

TEST_F(FileDialogTest, SaveCancelledOrWithAPathTooLongAnswersCancel) {
    CFileDialog save(FALSE, "txt", "notes.txt", OFN_OVERWRITEPROMPT, "Text (*.txt)|*.txt||");
    win32::GetResponder().AnswerDialog(IDCANCEL);
    EXPECT_EQ(save.DoModal(), IDCANCEL);
    EXPECT_THAT(win32::GetResponder().Log().back().Request.Detail, HasSubstr("save file"));
    EXPECT_THAT(win32::GetResponder().Log().back().Request.Detail, HasSubstr("file notes.txt"));
    EXPECT_EQ(win32::GetResponder().Log().back().Request.Flags & OFN_OVERWRITEPROMPT, OFN_OVERWRITEPROMPT);
    // DoModal gives IDCANCEL both for a cancel and for a failure; an error of 0 means the user
    // cancelled.
    EXPECT_EQ(CommDlgExtendedError(), 0u);

    // At 5004 characters the path does not fit the dialog's buffer. The dialog fails as a whole
    // and leaves an empty path, not a shortened one.
    win32::GetResponder().AnswerDialog(IDOK, std::string(5000, 'a') + ".txt");
    EXPECT_EQ(save.DoModal(), IDCANCEL);
    EXPECT_EQ(CommDlgExtendedError(), FNERR_BUFFERTOOSMALL);
    EXPECT_EQ(save.GetPathName().GetLength(), 0);

    // A path with an extension of its own keeps it: neither the default "txt" nor the filter
    // changes "csv". The same dialog object also works again after the failure.
    win32::GetResponder().AnswerDialog(IDOK, "/tmp/out.csv");
    EXPECT_EQ(save.DoModal(), IDOK);
    EXPECT_EQ(save.GetPathName().str(), "/tmp/out.csv");
    EXPECT_EQ(save.GetFileExt().str(), "csv");
    EXPECT_EQ(save.GetFileTitle().str(), "out");
}

} // namespace
