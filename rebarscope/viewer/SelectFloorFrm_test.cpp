// The floor selection dialog driven through the responder by injected clicks: the current floor alone,
// ticked floors and sub-floors, select all and clear all, cancel, and a floor without sub-floor interface.
#include "rebarscope/viewer/SelectFloorFrm.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

#include "hosts/rebar-host/RebarHost.h"
#include "platform/win32/Capture.h"
#include "platform/win32/Clock.h"
#include "platform/win32/Input.h"
#include "platform/win32/Responder.h"
#include "platform/win32/testing/HeadlessTest.h"

namespace rebarscope {
namespace {

// PROJECT_SOURCE_DIR has to be set before the tests run: getenv returns null for an unset name,
// and a std::string cannot be built from null.
std::string SamplePath() {
    return std::string(std::getenv("PROJECT_SOURCE_DIR")) + "/samples/building.json";
}

// Each test gets a freshly loaded host and an empty List. Run queues the script, then opens the
// modal dialog on the host's floors; the script ends by closing it, after which Run gives the
// modal result and Lines the identifiers left in List.
class FloorDialog : public win32::testing::HeadlessTest {
public:
    std::unique_ptr<rebarhost::TRebarHost> Host;
    vcl::TStringList List;

    void SetUp() override {
        HeadlessTest::SetUp();
        Host = rebarhost::TRebarHost::Load(SamplePath(), ::testing::TempDir() + "/floor-dialog.user.json");
    }
    void TearDown() override {
        // Asked while Host still exists, so a complaint of the host fails the very test that
        // caused it.
        EXPECT_TRUE(Host->Teardown().empty());
        Host.reset();
        HeadlessTest::TearDown();
    }

    // Runs the dialog with Script driving it once it shows.
    int32_t Run(std::function<void(TSelectFloorForm&)> Script) {
        // Queued before Execute, which returns only when the dialog has closed; a script set up
        // after it would come too late.
        win32::GetResponder().DriveModal([Script] {
            // ASSERT_NE returns from this lambda only, so without a form the script is skipped and
            // Run itself carries on.
            ASSERT_NE(SelectFloorForm, nullptr);
            Script(*SelectFloorForm);
        });
        return TSelectFloorForm::Execute(Host->Floors(), &List);
    }
    // A click in the middle of the control, handled before the next step of the script (a disabled
    // control would not take it).
    static void Press(vcl::TControl* Control) {
        // Keeps presses apart in time, since two clicks at the same moment and place can count as
        // a double click.
        win32::Advance(1000);
        // The cast checks nothing: Control must really be a windowed control, or the handle asked
        // for here is meaningless.
        win32::Click(static_cast<vcl::TWinControl*>(Control)->Handle(), win32::MouseButton::Left,
                     Control->Width() / 2, Control->Height() / 2);
        Pump();
    }
    static void Pump() {
        MSG m;
        // PeekMessage returns false on an empty queue where GetMessage would wait, so the loop
        // ends once all queued input is handled.
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
    }
    // A copy as a vector, so that a test compares the whole list, order included, in one step.
    std::vector<std::string> Lines() const {
        std::vector<std::string> v;
        for (int32_t i = 0; i < List.Count(); ++i)
            v.push_back(List.Strings(i));
        return v;
    }
};

// The middle of a node's state box in the tree.
POINT BoxOf(TRichTreeView* Tree, vcl::TTreeNode* Node) {
    // Measured leftwards from the label: past the image if there is one, then 8 pixels into the
    // box. A label from 60 with 16-pixel images gives x = 60 - 16 - 8 = 36.
    const vcl::TRect label = Tree->NodeRect(Node, true);
    const int32_t images = Tree->Images() ? Tree->Images()->Width() : 0;
    return POINT{label.Left - images - 8, (label.Top + label.Bottom) / 2};
}

// GetNext also enters the children of collapsed nodes, so sub-floors are found without expanding.
// A missing floor throws, which spares the callers a null check.
vcl::TTreeNode* NodeOf(TRichTreeView* Tree, int32_t FloorId) {
    for (vcl::TTreeNode* n = Tree->Items().GetFirstNode(); n; n = n->GetNext())
        if (FloorIdOf(n) == FloorId) return n;
    throw std::out_of_range("no node of floor " + std::to_string(FloorId));
}

TEST_F(FloorDialog, OpensOnTheCurrentFloorWithTheFloorsAndSubFloorsInATree) {
    // Filled by the script and compared after Run, when the form no longer exists.
    std::vector<std::string> tree;
    std::string caption, box;
    // Both start as true, the opposite of what is expected, so a script that never ran cannot
    // pass.
    bool treeEnabled = true, allEnabled = true;
    EXPECT_EQ(Run([&](TSelectFloorForm& F) {
                  caption = F.Caption();
                  EXPECT_EQ(F.Width(), 312);
                  EXPECT_EQ(F.Height(), 342);
                  const LONG style = GetWindowLong(F.Handle(), GWL_STYLE);
                  EXPECT_TRUE(style & WS_SYSMENU);
                  EXPECT_FALSE(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
                  RECT client{};
                  GetClientRect(F.Handle(), &client);
                  for (vcl::TControl* c :
                       {static_cast<vcl::TControl*>(F.rtvFloor), static_cast<vcl::TControl*>(F.btnOk),
                        static_cast<vcl::TControl*>(F.Button1), static_cast<vcl::TControl*>(F.cbCurFloor)})
                      EXPECT_LE(c->BoundsRect().Bottom, client.bottom) << "a control below the client area";
                  box = F.cbCurFloor->Caption();
                  treeEnabled = F.rtvFloor->Enabled();
                  // One enabled button of the two is enough to make the later check fail.
                  allEnabled = F.btnSelectAll->Enabled() || F.btnUnSelect->Enabled();
                  EXPECT_TRUE(F.cbCurFloor->Checked());
                  EXPECT_TRUE(F.rtvFloor->Checkboxes());
                  EXPECT_TRUE(F.rtvFloor->ReadOnly);
                  EXPECT_FALSE(F.rtvFloor->HideSelection);
                  EXPECT_EQ(F.rtvFloor->Indent(), 19);
                  // Each node becomes one line: a space per level, text, identifier, and " ticked"
                  // for a state other than unchecked. The expected lines never end so, which also
                  // proves that no node starts ticked.
                  for (vcl::TTreeNode* n = F.rtvFloor->Items().GetFirstNode(); n; n = n->GetNext())
                      tree.push_back(std::string(n->Level(), ' ') + n->Text + " " +
                                     std::to_string(FloorIdOf(n)) +
                                     (F.rtvFloor->GetNodeState(n) == rcUnchecked ? "" : " ticked"));
                  Press(F.btnOk);
              }),
              vcl::mrOk);
    EXPECT_EQ(caption, "请选择要显示的楼层");
    EXPECT_EQ(box, "当前楼层- 首层");
    EXPECT_FALSE(treeEnabled);
    EXPECT_FALSE(allEnabled);
    std::vector<std::string> expected;
    // Mirrors the order of GetNext: a floor, then its sub-floors at level 1, hence their one
    // leading space.
    for (const rebarhost::TFloorData& f : Host->Model().Floors) {
        expected.push_back(f.Name + " " + std::to_string(f.ID));
        for (const rebarhost::TFloorData& s : f.SubFloors)
            expected.push_back(" " + s.Name + " " + std::to_string(s.ID));
    }
    EXPECT_EQ(tree, expected);
    EXPECT_GT(tree.size(), Host->Model().Floors.size()) << "the sample has a sub-floor";
    // The current floor alone, whatever the tree shows.
    EXPECT_EQ(Lines(), std::vector<std::string>{std::to_string(Host->Model().CurrentFloorID)});
    EXPECT_EQ(SelectFloorForm, nullptr);
}

TEST_F(FloorDialog, ASubFloorTickedAloneGivesItsIdentifierOnly) {
    const rebarhost::TFloorData* withSub = nullptr;
    // The loop does not stop at a match, so the last floor with sub-floors is taken.
    for (const rebarhost::TFloorData& f : Host->Model().Floors)
        if (!f.SubFloors.empty()) withSub = &f;
    ASSERT_NE(withSub, nullptr);
    const int32_t sub = withSub->SubFloors[0].ID;
    // Must be gone at the end: OK replaces the contents of the list and does not append to them.
    List.Add("old");
    EXPECT_EQ(Run([&](TSelectFloorForm& F) {
                  // Unticks the current floor box. While it is ticked the tree and both buttons
                  // are disabled and would ignore the clicks that follow.
                  Press(F.cbCurFloor);
                  TRichTreeView* t = F.rtvFloor;
                  vcl::TTreeNode* parent = NodeOf(t, withSub->ID);
                  // The sub-floor's row has to be on show before its rectangle is asked for, as a
                  // node under a collapsed parent has no place in the window.
                  t->FullExpand();
                  const POINT p = BoxOf(t, NodeOf(t, sub));
                  win32::Advance(1000);
                  win32::Click(t->Handle(), win32::MouseButton::Left, p.x, p.y);
                  Pump();
                  EXPECT_TRUE(t->IsNodeChecked(NodeOf(t, sub)));
                  EXPECT_FALSE(t->IsNodeChecked(parent)) << "the parent is not ticked with it";
                  Press(F.btnOk);
              }),
              vcl::mrOk);
    EXPECT_EQ(Lines(), std::vector<std::string>{std::to_string(sub)});
}

TEST_F(FloorDialog, SelectAllThenClearAllLeavesNothingAndOkGivesAnEmptyList) {
    List.Add("old");
    EXPECT_EQ(Run([&](TSelectFloorForm& F) {
                  Press(F.cbCurFloor);
                  Press(F.btnSelectAll);
                  // Each checked node adds 1, so equality with the node count means that
                  // sub-floors are ticked as well as floors.
                  int32_t ticked = 0;
                  for (vcl::TTreeNode* n = F.rtvFloor->Items().GetFirstNode(); n; n = n->GetNext())
                      ticked += F.rtvFloor->IsNodeChecked(n);
                  EXPECT_EQ(ticked, F.rtvFloor->Items().Count());
                  // Kept for looking at only; no check reads the picture.
                  WritePng("floor-dialog-all.png", win32::CaptureWindow(F.Handle()));
                  Press(F.btnUnSelect);
                  Press(F.btnOk);
              }),
              vcl::mrOk);
    EXPECT_EQ(Lines(), std::vector<std::string>{});
}

TEST_F(FloorDialog, SelectAllTicksEveryFloorInTreeOrder) {
    EXPECT_EQ(Run([&](TSelectFloorForm& F) {
                  Press(F.cbCurFloor);
                  Press(F.btnSelectAll);
                  Press(F.btnOk);
              }),
              vcl::mrOk);
    // Sub-floors come directly after their own floor: floor 1 with sub-floor 11, then floor 2,
    // gives 1, 11, 2.
    std::vector<std::string> expected;
    for (const rebarhost::TFloorData& f : Host->Model().Floors) {
        expected.push_back(std::to_string(f.ID));
        for (const rebarhost::TFloorData& s : f.SubFloors)
            expected.push_back(std::to_string(s.ID));
    }
    EXPECT_EQ(Lines(), expected);
}

TEST_F(FloorDialog, CancelAndTheCloseBoxLeaveTheListUntouched) {
    List.Add("old");
    EXPECT_EQ(Run([&](TSelectFloorForm& F) {
                  Press(F.cbCurFloor);
                  Press(F.btnSelectAll);
                  Press(F.Button1);
              }),
              vcl::mrCancel);
    EXPECT_EQ(Lines(), std::vector<std::string>{"old"});
    // Posted, not sent, so the script returns first and the dialog meets the message in its own
    // loop.
    EXPECT_EQ(Run([&](TSelectFloorForm& F) { PostMessage(F.Handle(), WM_CLOSE, 0, 0); }), vcl::mrCancel);
    EXPECT_EQ(Lines(), std::vector<std::string>{"old"});
}

TEST_F(FloorDialog, SpaceOnTheTreeTicksTheSelectedFloor) {
    const rebarhost::TFloorData& first = Host->Model().Floors[0];
    EXPECT_EQ(Run([&](TSelectFloorForm& F) {
                  Press(F.cbCurFloor);
                  // The key goes to the focused window, and the node is selected by code rather
                  // than by a click, so only Space can have ticked it.
                  F.rtvFloor->SetFocus();
                  F.rtvFloor->SetSelected(NodeOf(F.rtvFloor, first.ID));
                  win32::KeyPress(VK_SPACE);
                  Pump();
                  Press(F.btnOk);
              }),
              vcl::mrOk);
    EXPECT_EQ(Lines(), std::vector<std::string>{std::to_string(first.ID)});
}

TEST_F(FloorDialog, AFloorWithoutSubFloorInterfaceStillOpensTheDialog) {
    // Set after loading but before Run, because the dialog asks for the interface while it fills
    // the tree.
    for (rebarhost::TFloorData& f : Host->Model().Floors)
        f.Faults.Refused.insert("IFloorInfoEx");
    // No tree has -1 nodes, so the final comparison also fails if the script did not run.
    int32_t nodes = -1;
    EXPECT_EQ(Run([&](TSelectFloorForm& F) {
                  nodes = F.rtvFloor->Items().Count();
                  Press(F.Button1);
              }),
              vcl::mrCancel);
    // The model still holds its sub-floors; only their nodes are missing, while each floor keeps
    // its own.
    EXPECT_EQ(nodes, static_cast<int32_t>(Host->Model().Floors.size()));
}

} // namespace
} // namespace rebarscope
