// The tree view window over its nodes, driven by injected mouse and keys: rows that appear when a button is
// clicked, the hit areas of a row, folding and walking by keys, scrolling a long tree, the check-box style's
// state images and the click notifications, and the node class of a derived view.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/vcl/Forms.h"
#include "platform/vcl/TreeNodes.h"
#include "platform/win32/Capture.h"
#include "platform/win32/Input.h"
#include "platform/win32/Message.h"
#include "platform/win32/WindowParts.h"
#include "platform/win32/testing/HeadlessTest.h"

namespace vcl {
namespace {

using ::testing::ElementsAre;

// Solid 16 x 16 images, so that a capture shows which one was drawn.
void AddSolid(TCustomImageList* list, uint32_t rgb) {
    list->AddPixels(std::vector<uint32_t>(16 * 16, 0xFF000000u | rgb));
}

// A view that answers the click notifications as a test says and writes down the order of what happens.
class TLoggingTree : public TTreeView {
public:
    using TTreeView::TTreeView;
    LRESULT ClickAnswer = 0;
    std::vector<std::string> Log;

protected:
    void Dispatch(TMessage& m) override {
        if (m.Msg == CN_NOTIFY) {
            const auto* hdr = reinterpret_cast<const NMHDR*>(m.LParam);
            Log.push_back(hdr->code == NM_CLICK ? "NM_CLICK" : hdr->code == NM_DBLCLK ? "NM_DBLCLK" : "?");
            if (hdr->code == NM_CLICK) {
                m.Result = ClickAnswer;
                return;
            }
        }
        TTreeView::Dispatch(m);
    }
};

class TreeViewTest : public win32::testing::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        form = CreateOwned<TForm>(nullptr);
        form->SetBounds(0, 0, 300, 300);
        tree = new TLoggingTree(form.get());
        tree->SetParent(form.get());
        // The fixed-advance test face: rows of 16 pixels, labels of 6 pixels a byte plus 4.
        tree->Font()->SetName("Test Fixed");
        tree->Font()->SetHeight(-12);
        tree->SetBounds(10, 10, 200, 200); // a client area of 196 x 196: twelve rows
        TTreeNodes& t = tree->Items();
        a = t.Add(nullptr, "A");
        a1 = t.AddChild(a, "A1");
        t.AddChild(a1, "A1a");
        t.AddChild(a1, "A1b");
        a2 = t.AddChild(a, "A2");
        b = t.Add(nullptr, "B");
        form->Show();
        win32::ProcessMessages();
    }
    void TearDown() override {
        form.reset();
        HeadlessTest::TearDown();
    }
    void ClickAt(int x, int y) {
        win32::Advance(1000); // never a double click with the press before
        win32::Click(tree->Handle(), win32::MouseButton::Left, x, y);
        win32::ProcessMessages();
    }
    void Key(int vk) {
        win32::KeyPress(vk);
        win32::ProcessMessages();
    }
    std::vector<std::string> Rows() const {
        std::vector<std::string> texts;
        for (TTreeNode* n : tree->RowNodes())
            texts.push_back(n->Text);
        return texts;
    }
    // Whether a row shows label ink: the first character's box starts 3 pixels into the label.
    bool LabelInk(const Picture& p, int labelLeft, int row) {
        return p.Pixel(labelLeft + 3, row * 16 + 5) == 0;
    }

    TOwnedPtr<TForm> form;
    TLoggingTree* tree = nullptr;
    TTreeNode *a = nullptr, *a1 = nullptr, *a2 = nullptr, *b = nullptr;
};

TEST_F(TreeViewTest, AClickOnAButtonShowsTheChildren) {
    EXPECT_THAT(Rows(), ElementsAre("A", "B"));
    Picture before = win32::CaptureClient(tree->Handle());
    EXPECT_TRUE(LabelInk(before, 19, 1));  // "B" at level 0
    EXPECT_FALSE(LabelInk(before, 38, 1)); // nothing at level 1 yet
    std::vector<std::string> events;
    tree->OnExpanding = [&](TObject*, TTreeNode* n, bool&) { events.push_back("expanding " + n->Text); };
    tree->OnExpanded = [&](TObject*, TTreeNode* n) { events.push_back("expanded " + n->Text); };
    ClickAt(9, 8); // A's button: the middle of its indent cell
    EXPECT_THAT(events, ElementsAre("expanding A", "expanded A"));
    EXPECT_TRUE(a->Expanded());
    EXPECT_EQ(tree->Selected(), nullptr); // a button click selects nothing
    EXPECT_THAT(Rows(), ElementsAre("A", "A1", "A2", "B"));
    const Picture after = win32::CaptureClient(tree->Handle());
    EXPECT_TRUE(LabelInk(after, 38, 1));  // A1
    EXPECT_TRUE(LabelInk(after, 38, 2));  // A2
    EXPECT_TRUE(LabelInk(after, 19, 3));  // B moved down
    EXPECT_FALSE(LabelInk(after, 19, 1)); // and left row 1
    // The button shows a minus now, a plus before: the middle column of the box is ink only with the plus.
    EXPECT_EQ(before.Pixel(9, 6), 0u);
    EXPECT_NE(after.Pixel(9, 6), 0u);
    // A veto keeps the node folded.
    tree->OnCollapsing = [](TObject*, TTreeNode*, bool& allow) { allow = false; };
    ClickAt(9, 8);
    EXPECT_TRUE(a->Expanded());
}

TEST_F(TreeViewTest, HitAreasOfARow) {
    TImageList images(nullptr);
    AddSolid(&images, 0x00FF00);
    tree->SetImages(&images);
    a->Expand(false);
    a1->ImageIndex = 0;
    win32::ProcessMessages();
    // Row 1 is A1 at level 1: indent cell 19..38, image 38..54, label 54..70 ("A1" and 4).
    struct Case {
        int X, Y;
        THitTests Hits;
    } cases[] = {
        {5, 24, {htOnIndent}},          {28, 24, {htOnButton}},
        {45, 24, {htOnIcon, htOnItem}}, {60, 24, {htOnLabel, htOnItem}},
        {150, 24, {htOnRight}},         {28, 40, {htOnIndent}}, // A2 has no children: no button
        {50, 150, {htNowhere}},         {50, -3, {htAbove}},
        {250, 20, {htToRight}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tree->GetHitTestInfoAt(c.X, c.Y), c.Hits) << c.X << "," << c.Y;
    EXPECT_EQ(tree->GetNodeAt(60, 24), a1);
    EXPECT_EQ(tree->GetNodeAt(150, 24), nullptr);
    EXPECT_EQ(a1->DisplayRect(true), Rect(54, 16, 70, 32));
    EXPECT_EQ(a1->DisplayRect(false), Rect(0, 16, 196, 32));
    EXPECT_EQ(a1->GetFirstChild()->DisplayRect(false), TRect{}); // no row while A1 is folded
    const Picture p = win32::CaptureClient(tree->Handle());
    EXPECT_EQ(p.Pixel(45, 24), 0x00FF00u);
    tree->SetImages(nullptr);
}

TEST_F(TreeViewTest, KeysWalkAndFold) {
    std::vector<std::string> changes;
    tree->OnChange = [&](TObject*, TTreeNode* n) { changes.push_back(n ? n->Text : "none"); };
    ClickAt(22, 8); // A's label
    EXPECT_EQ(tree->Selected(), a);
    EXPECT_TRUE(tree->Focused());
    struct Step {
        int Key;
        const char* Selected;
        std::vector<std::string> Rows;
    } steps[] = {
        {VK_RIGHT, "A", {"A", "A1", "A2", "B"}},
        {VK_DOWN, "A1", {"A", "A1", "A2", "B"}},
        {VK_RIGHT, "A1", {"A", "A1", "A1a", "A1b", "A2", "B"}},
        {VK_RIGHT, "A1a", {"A", "A1", "A1a", "A1b", "A2", "B"}},
        {VK_END, "B", {"A", "A1", "A1a", "A1b", "A2", "B"}},
        {VK_UP, "A2", {"A", "A1", "A1a", "A1b", "A2", "B"}},
        {VK_LEFT, "A", {"A", "A1", "A1a", "A1b", "A2", "B"}},
        {VK_SUBTRACT, "A", {"A", "B"}},
        {VK_ADD, "A", {"A", "A1", "A1a", "A1b", "A2", "B"}},
        {VK_HOME, "A", {"A", "A1", "A1a", "A1b", "A2", "B"}},
        {VK_LEFT, "A", {"A", "B"}},
    };
    for (const Step& s : steps) {
        Key(s.Key);
        ASSERT_NE(tree->Selected(), nullptr);
        EXPECT_EQ(tree->Selected()->Text, s.Selected) << s.Key;
        EXPECT_EQ(Rows(), s.Rows) << s.Key;
    }
    EXPECT_THAT(changes, ElementsAre("A", "A1", "A1a", "B", "A2", "A"));
    // A refused change keeps the selection.
    tree->OnChanging = [](TObject*, TTreeNode*, bool& allow) { allow = false; };
    Key(VK_DOWN);
    EXPECT_EQ(tree->Selected(), a);
    tree->OnChanging = nullptr;
    // Folding a node whose descendant is selected selects the node.
    a->Expand(true);
    tree->SetSelected(a1->GetFirstChild());
    a->Collapse(false);
    EXPECT_EQ(tree->Selected(), a);
    // A double click on a label folds too.
    win32::Advance(1000);
    win32::DoubleClick(tree->Handle(), win32::MouseButton::Left, 22, 8);
    win32::ProcessMessages();
    EXPECT_TRUE(a->Expanded());
}

TEST_F(TreeViewTest, FiveHundredNodesScroll) {
    tree->Items().Clear();
    for (int i = 0; i < 500; ++i)
        tree->Items().Add(nullptr, "n" + std::to_string(i));
    win32::ProcessMessages();
    EXPECT_EQ(tree->ClientWidth(), 196 - 17); // the bar shows
    tree->SetFocus();
    tree->SetSelected(tree->Items().GetFirstNode());
    Key(VK_END);
    EXPECT_EQ(tree->Selected()->Text, "n499");
    EXPECT_EQ(tree->TopRow(), 500 - 12);
    EXPECT_EQ(GetScrollPos(tree->Handle(), SB_VERT), 488);
    EXPECT_EQ(tree->Selected()->DisplayRect(false).Top, 11 * 16);
    Key(VK_PRIOR);
    EXPECT_EQ(tree->Selected()->Text, "n488");
    tree->Perform(WM_VSCROLL, SB_TOP);
    EXPECT_EQ(tree->TopRow(), 0);
    EXPECT_EQ(tree->GetNodeAt(22, 8)->Text, "n0");
    win32::MouseWheel(tree->Handle(), -WHEEL_DELTA, 20, 20);
    win32::ProcessMessages();
    EXPECT_EQ(tree->TopRow(), 3);
}

TEST_F(TreeViewTest, TheCheckBoxStyleAdvancesStateImagesUnlessTheClickIsAnswered) {
    TImageList states(nullptr);
    for (uint32_t rgb : {0x808080u, 0xFF0000u, 0x00FF00u, 0x0000FFu})
        AddSolid(&states, rgb);
    tree->SetStateImages(&states);
    SetWindowLong(tree->Handle(), GWL_STYLE, GetWindowLong(tree->Handle(), GWL_STYLE) | TVS_CHECKBOXES);
    a->StateIndex = 1;
    b->StateIndex = 1;
    tree->Invalidate();
    win32::ProcessMessages();
    // Row 0: indent 0..19, state image 19..35.
    EXPECT_EQ(tree->GetHitTestInfoAt(27, 8), (THitTests{htOnStateIcon, htOnItem}));
    std::vector<int> seen;
    for (int i = 0; i < 4; ++i) {
        ClickAt(27, 8);
        seen.push_back(a->StateIndex);
    }
    EXPECT_THAT(seen, ElementsAre(2, 3, 1, 2)); // from the last image back to 1
    EXPECT_EQ(win32::CaptureClient(tree->Handle()).Pixel(27, 8), 0x00FF00u);
    EXPECT_EQ(win32::CaptureClient(tree->Handle()).Pixel(27, 24), 0xFF0000u); // B's image 1
    tree->ClickAnswer = 1;
    ClickAt(27, 8);
    EXPECT_EQ(a->StateIndex, 2);
    tree->ClickAnswer = 0;
    // Space advances the selected node's box.
    tree->SetSelected(b);
    Key(VK_SPACE);
    EXPECT_EQ(b->StateIndex, 2);
    // A click on a label leaves the box; a double click tells NM_CLICK, then NM_DBLCLK.
    tree->Log.clear();
    win32::Advance(1000);
    win32::DoubleClick(tree->Handle(), win32::MouseButton::Left, 40, 24);
    win32::ProcessMessages();
    EXPECT_THAT(tree->Log, ElementsAre("NM_CLICK", "NM_DBLCLK"));
    EXPECT_EQ(b->StateIndex, 2);
    // Without the style the state image is only a picture.
    SetWindowLong(tree->Handle(), GWL_STYLE, GetWindowLong(tree->Handle(), GWL_STYLE) & ~TVS_CHECKBOXES);
    ClickAt(27, 8);
    EXPECT_EQ(a->StateIndex, 2);
    tree->SetStateImages(nullptr);
}

TEST_F(TreeViewTest, NodesWithRowsInViewArePublishedByTheirTextsWithTheirBoxes) {
    const auto names = [&] {
        std::vector<std::string> n;
        for (const win32::WindowPart& p : win32::WindowParts(tree->Handle()))
            n.push_back(p.Name);
        return n;
    };
    EXPECT_THAT(names(), ElementsAre("A", "B"));
    a->Expand(false);
    EXPECT_THAT(names(), ElementsAre("A", "A1", "A2", "B"));
    // A1 at level 1 on row 1: its label starts past two indents (no images yet) and spans 2 bytes.
    std::optional<win32::FoundPart> found = win32::FindWindowPart(form->Handle(), "A1");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->Window, tree->Handle());
    EXPECT_EQ(found->Part.Rect.left, 38);
    EXPECT_EQ(found->Part.Rect.right, 38 + 2 * 6 + 4);
    EXPECT_EQ(found->Part.Rect.top, 16);
    EXPECT_EQ(found->Part.Rect.bottom, 32);
    EXPECT_TRUE(IsRectEmpty(&found->Part.Box));
    // A click in the middle of the published label selects that node.
    const RECT r = found->Part.Rect;
    ClickAt((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    EXPECT_EQ(tree->Selected(), a1);

    // With state images each node has a box where its image is drawn; a click in it ticks the node.
    TImageList states(nullptr);
    for (uint32_t rgb : {0x808080u, 0xFF0000u, 0x00FF00u})
        AddSolid(&states, rgb);
    tree->SetStateImages(&states);
    SetWindowLong(tree->Handle(), GWL_STYLE, GetWindowLong(tree->Handle(), GWL_STYLE) | TVS_CHECKBOXES);
    for (TTreeNode* n : tree->RowNodes())
        n->StateIndex = 1;
    tree->Invalidate();
    win32::ProcessMessages();
    found = win32::FindWindowPart(form->Handle(), "B");
    ASSERT_TRUE(found);
    EXPECT_FALSE(found->Part.Checked);
    const RECT box = found->Part.Box;
    EXPECT_EQ(box.left, 19);
    EXPECT_EQ(box.right, 35);
    EXPECT_EQ(
        win32::CaptureClient(tree->Handle()).Pixel((box.left + box.right) / 2, (box.top + box.bottom) / 2),
        0xFF0000u);
    ClickAt((box.left + box.right) / 2, (box.top + box.bottom) / 2);
    EXPECT_EQ(b->StateIndex, 2);
    EXPECT_TRUE(win32::FindWindowPart(form->Handle(), "B")->Part.Checked);
    // Rows scrolled out of view and nodes of a disabled tree are shown as such.
    tree->SetEnabled(false);
    EXPECT_FALSE(win32::FindWindowPart(form->Handle(), "B")->Part.Enabled);
    tree->SetEnabled(true);
    for (int i = 0; i < 20; ++i)
        tree->Items().Add(nullptr, "n" + std::to_string(i));
    win32::ProcessMessages();
    tree->SetTopRow(10);
    EXPECT_FALSE(win32::FindWindowPart(form->Handle(), "A"));
    EXPECT_TRUE(win32::FindWindowPart(form->Handle(), "n10"));
    EXPECT_EQ(win32::FindWindowPart(form->Handle(), "n6")->Part.Rect.top, 0);
    SetWindowLong(tree->Handle(), GWL_STYLE, GetWindowLong(tree->Handle(), GWL_STYLE) & ~TVS_CHECKBOXES);
    tree->SetStateImages(nullptr);
}

TEST_F(TreeViewTest, HotTrackingAndHiddenSelection) {
    const auto colour = [](TColor c) {
        const COLORREF rgb = ColorToRGB(c);
        return PixelRGB(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
    };
    tree->HotTrack = true;
    win32::MouseMove(tree->Handle(), 22, 24); // over B's label
    win32::ProcessMessages();
    EXPECT_EQ(tree->HotNode(), b);
    EXPECT_EQ(win32::CaptureClient(tree->Handle()).Pixel(22, 24 - 8 + 3), colour(SysColor(COLOR_HOTLIGHT)));
    win32::MouseMove(tree->Handle(), 150, 24);
    win32::ProcessMessages();
    EXPECT_EQ(tree->HotNode(), nullptr);
    // The selection shows while the view has the focus; without it only when HideSelection is off.
    ClickAt(22, 8);
    EXPECT_EQ(win32::CaptureClient(tree->Handle()).Pixel(20, 13), colour(clHighlight));
    auto* other = new TTreeView(form.get());
    other->SetParent(form.get());
    other->SetBounds(220, 10, 50, 50);
    other->SetFocus();
    win32::ProcessMessages();
    EXPECT_EQ(win32::CaptureClient(tree->Handle()).Pixel(20, 13), colour(clWindow));
    tree->HideSelection = false;
    tree->Invalidate();
    win32::ProcessMessages();
    EXPECT_EQ(win32::CaptureClient(tree->Handle()).Pixel(20, 13), colour(clBtnFace));
}

// A node class of a view's own, made for every node the collection adds.
class TTaggedNode : public TTreeNode {
public:
    using TTreeNode::TTreeNode;
    int Tag = 7;
};

class TTaggedTree : public TTreeView {
public:
    using TTreeView::TTreeView;

protected:
    TTreeNode* CreateNode() override { return new TTaggedNode(&Items()); }
};

TEST_F(TreeViewTest, DerivedNodesAndARecreatedWindowKeepTheirNodes) {
    auto* tagged = new TTaggedTree(form.get());
    tagged->SetParent(form.get());
    TTreeNode* n = tagged->Items().Add(nullptr, "x");
    ASSERT_NE(dynamic_cast<TTaggedNode*>(n), nullptr);
    EXPECT_EQ(dynamic_cast<TTaggedNode*>(tagged->Items().AddChild(n, "y"))->Tag, 7);
    TTreeNodes copy(nullptr);
    copy.Assign(&tree->Items());
    EXPECT_EQ(copy.Count(), 6);
    EXPECT_EQ(copy.Item(2)->Text, "A1a");

    a->Expand(false);
    tree->SetSelected(a2);
    const HWND old = tree->Handle();
    tree->RecreateWnd();
    EXPECT_NE(tree->Handle(), old);
    EXPECT_EQ(tree->Items().Count(), 6);
    EXPECT_EQ(tree->Selected(), a2);
    EXPECT_THAT(Rows(), ElementsAre("A", "A1", "A2", "B"));
    // A tree without a window still keeps and folds its nodes.
    TTreeView plain;
    TTreeNode* r = plain.Items().Add(nullptr, "r");
    plain.Items().AddChild(r, "c");
    plain.FullExpand();
    EXPECT_TRUE(r->Expanded());
    EXPECT_EQ(r->DisplayRect(false).Top, 0);
}

} // namespace
} // namespace vcl
