/*
 * Checks which calls the holder makes on its dialogs, and in which order, by comparing a shared
 * log of make, set, gone and delete entries. Four instances of one dialog template fill the slots,
 * each logging its own letter. The holder is a process-wide singleton, so the fixture plugs the
 * classes in before a test and destroys the remaining dialogs after it. Clearing the log midway
 * limits the next comparison to the steps that follow.
 */
#include "fieldscope/view/ViewDialogHolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fieldscope/view/testing/ViewHost.h"
#include "platform/mfc/Module.h"
#include "platform/win32/Window.h"

using testing::ElementsAre;
using testing_view::ViewHost;
using testing_view::ViewTest;

namespace {

constexpr UINT IDD_TEST_MODELESS = 39001;

// One log for all four dialog types; a static member of the template would give each type its own
// and lose the order between them.
std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
}

// Tells only a view from null. Which view it is has to be checked through m_view.
std::string Name(const CFieldscope* view) {
    return view ? "view" : "null";
}

// A modeless dialog as the holder needs one: it makes its window without a parent and logs what the holder
// asks of it. The tag tells the four slots apart in the log.
template <char Tag> class TestViewDialog : public CDialog {
public:
    // The window must exist when the constructor returns, or Show drops the dialog. The style has
    // no WS_VISIBLE, so a visible window is the work of Show.
    TestViewDialog() {
        Log().push_back(std::string("make ") + Tag);
        DLGTEMPLATE t;
        t.Style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
        t.cx = 100;
        t.cy = 60;
        t.Caption = "Test";
        CDialog::RegisterTemplate(AfxGetInstanceHandle(), IDD_TEST_MODELESS, t);
        Create(IDD_TEST_MODELESS, nullptr);
    }
    ~TestViewDialog() override {
        Log().push_back(std::string("delete ") + Tag);
        // Covers deletion while the window still stands; Destroy takes the window down before it
        // deletes the object.
        if (m_hWnd) DestroyWindow();
    }
    void SetView(CFieldscope* view) {
        m_view = view;
        Log().push_back(std::string("set ") + Tag + " " + Name(view));
    }
    void OnViewDestroyed(CFieldscope* view) {
        // Only the followed view is forgotten, but the call is logged either way.
        if (view == m_view) m_view = nullptr;
        Log().push_back(std::string("gone ") + Tag + " " + Name(view));
    }
    CFieldscope* m_view = nullptr;
};

class ViewDialogHolderTest : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        Log().clear();
        holder.Plug<TestViewDialog<'L'>>(ViewDialogHolder::Lighting);
        holder.Plug<TestViewDialog<'P'>>(ViewDialogHolder::Projection);
        holder.Plug<TestViewDialog<'O'>>(ViewDialogHolder::Orientations);
        holder.Plug<TestViewDialog<'V'>>(ViewDialogHolder::Visibility);
    }
    // The holder outlives the fixture, so its dialogs must go before the base class tears down.
    void TearDown() override {
        holder.DestroyAll();
        ViewTest::TearDown();
    }
    ViewDialogHolder& holder = ViewDialogHolder::Instance();
};

TEST_F(ViewDialogHolderTest, ShowMakesAParentlessDialogOnceAndAfreshWhenItsWindowIsGone) {
    ViewHost host(RUNTIME_CLASS(CFieldscope), 64, 64);
    ASSERT_NE(host.view, nullptr);
    CDialog* first = holder.ShowOrientationsDialog(host.view);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(IsWindowVisible(first->m_hWnd));
    EXPECT_EQ(GetParent(first->m_hWnd), nullptr);
    EXPECT_EQ(holder.ShowOrientationsDialog(host.view), first);
    // The second show makes nothing, yet it attaches the view again.
    EXPECT_THAT(Log(), ElementsAre("make O", "set O view", "set O view"));

    // The user closes it: the object stays until the next show, which makes a new one.
    Log().clear();
    ::DestroyWindow(first->m_hWnd);
    // Looking up a slot does not test the window; only Show replaces a closed dialog.
    EXPECT_EQ(holder.Dialog(ViewDialogHolder::Orientations), first);
    CDialog* second = holder.ShowOrientationsDialog(host.view);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(IsWindow(second->m_hWnd));
    // The log proves that the object is new. Comparing the two pointers would not, since the heap
    // may hand out the freed address again.
    EXPECT_THAT(Log(), ElementsAre("delete O", "make O", "set O view"));
}

TEST_F(ViewDialogHolderTest, RefreshAndDestroyWalkProjectionLightingOrientationsVisibility) {
    ViewHost host(RUNTIME_CLASS(CFieldscope), 64, 64);
    ASSERT_NE(host.view, nullptr);
    holder.ShowVisibilityDialog(host.view);
    holder.ShowOrientationsDialog(host.view);
    holder.ShowLightingDialog(host.view);
    holder.ShowProjectionDialog(host.view);
    // A closed dialog is not attached again.
    ::DestroyWindow(holder.Dialog(ViewDialogHolder::Orientations)->m_hWnd);
    Log().clear();
    host.view->RefreshModelessDialogs();
    // The dialogs were opened in the reverse order, so this order comes from the holder's walk and
    // not from the opening.
    EXPECT_THAT(Log(), ElementsAre("set P view", "set L view", "set V view"));

    Log().clear();
    holder.DestroyAll();
    // The closed orientations dialog is deleted too; only the DestroyWindow call is skipped for
    // it.
    EXPECT_THAT(Log(), ElementsAre("delete P", "delete L", "delete O", "delete V"));
    for (int slot = 0; slot < ViewDialogHolder::SlotCount; ++slot)
        EXPECT_EQ(holder.Dialog(ViewDialogHolder::Slot(slot)), nullptr);

    // One at a time.
    holder.ShowLightingDialog(host.view);
    holder.ShowVisibilityDialog(host.view);
    Log().clear();
    holder.DestroyLightingDialog();
    holder.DestroyOrientationsDialog();
    // Destroying the empty orientations slot does nothing and logs nothing.
    EXPECT_THAT(Log(), ElementsAre("delete L"));
    EXPECT_NE(holder.Dialog(ViewDialogHolder::Visibility), nullptr);
}

TEST_F(ViewDialogHolderTest, AViewThatGoesIsDroppedAndTheLastViewTakesTheDialogsWithIt) {
    ViewHost first(RUNTIME_CLASS(CFieldscope), 64, 64);
    ViewHost second(RUNTIME_CLASS(CFieldscope), 64, 64);
    ASSERT_NE(first.view, nullptr);
    ASSERT_NE(second.view, nullptr);
    auto* dialog = static_cast<TestViewDialog<'L'>*>(holder.ShowLightingDialog(first.view));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->m_view, first.view);
    Log().clear();
    first.Close();
    EXPECT_THAT(Log(), ElementsAre("gone L view"));
    EXPECT_EQ(dialog->m_view, nullptr);
    // The dialog stays while a view is left.
    EXPECT_EQ(holder.Dialog(ViewDialogHolder::Lighting), dialog);

    Log().clear();
    second.Close();
    // The dialog is told of the view before it is deleted. From here on the local pointer dangles,
    // so only the holder is asked.
    EXPECT_THAT(Log(), ElementsAre("gone L view", "delete L"));
    EXPECT_EQ(holder.Dialog(ViewDialogHolder::Lighting), nullptr);
}

TEST_F(ViewDialogHolderTest, ADialogWhoseWindowCannotBeMadeIsNotKept) {
    // A dialog class that makes no window leaves the slot empty.
    ViewHost host(RUNTIME_CLASS(CFieldscope), 64, 64);
    // Its constructor never calls Create, so m_hWnd stays null and Show deletes the object before
    // attaching a view.
    struct Unplugged : CDialog {
        void SetView(CFieldscope*) {}
        void OnViewDestroyed(CFieldscope*) {}
    };
    holder.Plug<Unplugged>(ViewDialogHolder::Projection);
    EXPECT_EQ(holder.ShowProjectionDialog(host.view), nullptr);
    EXPECT_EQ(holder.Dialog(ViewDialogHolder::Projection), nullptr);
    // Plugging lasts for the whole process, so the usual class is put back. The slot is empty
    // here, so no existing dialog meets functions that cast it to another class.
    holder.Plug<TestViewDialog<'P'>>(ViewDialogHolder::Projection);
}

} // namespace
