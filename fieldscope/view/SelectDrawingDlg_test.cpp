// The drawing chooser: which drawings it offers, the sorted list against the caller's order, the
// preselection, double click as OK, and the answers for a choice outside the list.
#include "fieldscope/view/SelectDrawingDlg.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "fieldscope/view/testing/AnimationFixtures.h"
#include "platform/win32/Input.h"
#include "platform/zorvik/Assert.h"

using ::testing::ElementsAre;
using namespace testing_view;

namespace {

// Drives the real dialog through window messages and mouse clicks, so the tests see what a user
// would see. The drawings are locals of each test and outlive the dialog, which keeps only
// pointers to them.
class SelectDrawingTest : public ViewTest {
protected:
    // The list box must have its window, so this is called from inside a script given to Run.
    std::vector<std::string> Rows(CSelectDrawingDlg& dialog) {
        std::vector<std::string> rows;
        for (int i = 0; i < dialog.GetListBox().GetCount(); ++i) {
            CString s;
            dialog.GetListBox().GetText(i, s);
            rows.push_back(s.str());
        }
        return rows;
    }
    // Runs the dialog; the script looks at it and acts, as the user would.
    INT_PTR Run(CSelectDrawingDlg& dialog, std::function<void(HWND list)> act) {
        // The script is handed over before DoModal, because DoModal returns only once the dialog
        // has ended. The script therefore has to end the dialog itself.
        win32::GetResponder().DriveModal([&] { act(GetDlgItem(dialog.m_hWnd, IDC_SELECT_DRAWING_LIST)); },
                                         "Select Drawing");
        return dialog.DoModal();
    }
    static void PressOK(HWND list) {
        // The list's parent is the dialog, so the list handle is enough to find the OK button.
        HWND ok = GetDlgItem(GetParent(list), IDOK);
        win32::Click(ok, win32::MouseButton::Left, 5, 5);
    }

    // A drawing given this address has frames; one given null has none and is not offered.
    FixtureSetup setup{5};
};

} // namespace

TEST_F(SelectDrawingTest, OfThreeDrawingsOnlyTheOneWithFramesIsOfferedPreselectedAndAnswered) {
    AnimatedDrawing first("first", nullptr), second("second", &setup), third("third", nullptr);
    CSelectDrawingDlg dialog;
    dialog.SetDrawings({&first, &second, &third});
    EXPECT_EQ(dialog.GetNumDrawings(), 1);
    std::vector<std::string> rows;
    // LB_GETCURSEL answers -1 for no selection, so -2 still standing afterwards would mean the
    // script never ran.
    int selected = -2;
    ASSERT_EQ(Run(dialog,
                  [&](HWND list) {
                      rows = Rows(dialog);
                      selected = int(SendMessage(list, LB_GETCURSEL, 0, 0));
                      PressOK(list);
                  }),
              IDOK);
    EXPECT_THAT(rows, ElementsAre("second"));
    EXPECT_EQ(selected, 0);
    EXPECT_EQ(dialog.GetSelectedDrawing(), &second);
}

TEST_F(SelectDrawingTest, TheListIsSortedByNameWhileTheAnswerFollowsTheCallersOrder) {
    AnimatedDrawing zeta("zeta", &setup), alpha("alpha", &setup), mid("mid", &setup);
    CSelectDrawingDlg dialog;
    // The kept order is zeta 0, alpha 1, mid 2, while the sorted rows are alpha 0, mid 1, zeta 2.
    // Index 0 is therefore preselected as row 2, and a double click on row 0 must answer index 1.
    dialog.SetDrawings({&zeta, &alpha, &mid});
    std::vector<std::string> rows;
    int preselected = -2;
    ASSERT_EQ(Run(dialog,
                  [&](HWND list) {
                      rows = Rows(dialog);
                      preselected = int(SendMessage(list, LB_GETCURSEL, 0, 0));
                      // A double click on the first row (alpha) chooses it and ends the dialog.
                      const int rowHeight = int(SendMessage(list, LB_GETITEMHEIGHT, 0, 0));
                      win32::DoubleClick(list, win32::MouseButton::Left, 10, rowHeight / 2);
                  }),
              IDOK);
    EXPECT_THAT(rows, ElementsAre("alpha", "mid", "zeta"));
    EXPECT_EQ(preselected, 2); // the caller's first drawing
    EXPECT_EQ(dialog.GetSelectedIndex(), 1);
    EXPECT_EQ(dialog.GetSelectedDrawing(), &alpha);
}

TEST_F(SelectDrawingTest, OKWithNothingSelectedKeepsTheIndexAndCancelChangesNothing) {
    AnimatedDrawing one("one", &setup), two("two", &setup);
    {
        CSelectDrawingDlg dialog;
        dialog.SetDrawings({&one, &two});
        ASSERT_EQ(Run(dialog,
                      [&](HWND list) {
                          // Setting the selection to -1 clears it. OK then has no row to
                          // translate, so the index stays 0 and the first kept drawing is
                          // answered.
                          SendMessage(list, LB_SETCURSEL, WPARAM(-1), 0);
                          PressOK(list);
                      }),
                  IDOK);
        EXPECT_EQ(dialog.GetSelectedDrawing(), &one);
    }
    {
        CSelectDrawingDlg dialog;
        dialog.SetDrawings({&one, &two});
        ASSERT_EQ(Run(dialog,
                      [&](HWND list) {
                          // Row 1 is "two", kept index 1. An index still 0 after Escape shows that
                          // only OK takes over the list's selection.
                          SendMessage(list, LB_SETCURSEL, 1, 0);
                          win32::KeyPress(VK_ESCAPE);
                      }),
                  IDCANCEL);
        EXPECT_EQ(dialog.GetSelectedIndex(), 0);
    }
}

TEST_F(SelectDrawingTest, AnUnnamedDrawingIsReportedAndSkippedAndAnEmptyChooserAnswersNoDrawing) {
    // Stands before SetDrawings so that it catches that call's report as well as the later one.
    // With nothing kept, index 0 fails the range check 0 < 0.
    CAssertCapture capture;
    FixtureDrawing plain("plain", nullptr);
    CSelectDrawingDlg dialog;
    dialog.SetDrawings({&plain});
    EXPECT_TRUE(capture.Has("nameddrawing"));
    EXPECT_EQ(dialog.GetNumDrawings(), 0);
    EXPECT_EQ(dialog.GetSelectedDrawing(), nullptr);
    EXPECT_TRUE(capture.Has("m_SelectedIndex >= 0 && m_SelectedIndex < GetNumDrawings()"));
}
