// The check-box tree driven as a user drives it: injected clicks on the state boxes and Space, the
// propagation between parents and children, the veto of the owner, silent updates, a window made again,
// and the three box pictures.
#include "rebarscope/controls/RichTreeView.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <stdexcept>

#include "platform/vcl/Forms.h"
#include "platform/win32/Capture.h"
#include "platform/win32/Clock.h"
#include "platform/win32/Input.h"
#include "platform/win32/Picture.h"
#include "platform/win32/System.h"
#include "platform/win32/WinUser.h"
#include "platform/win32/testing/HeadlessTest.h"

namespace rebarscope {
namespace {

// A shown form with a check-box tree: a root with three children, the first of which has two of its own.
class RichTree : public win32::testing::HeadlessTest {
public:
    // Form owns the tree, and the tree its nodes, so the raw pointers below are good only until
    // Form is reset.
    vcl::TOwnedPtr<vcl::TForm> Form;
    TRichTreeView* Tree = nullptr;
    vcl::TTreeNode *Root = nullptr, *A = nullptr, *B = nullptr, *C = nullptr, *A1 = nullptr, *A2 = nullptr;
    // One entry per handler call, in call order, such as "changing a" or "changed a".
    std::vector<std::string> Events;
    // Nodes whose change the owner refuses.
    std::set<vcl::TTreeNode*> Refused;

    void SetUp() override {
        HeadlessTest::SetUp();
        Form = vcl::CreateOwned<vcl::TForm>(nullptr);
        Form->SetBounds(0, 0, 300, 300);
        Tree = new TRichTreeView(Form.get());
        Tree->SetParent(Form.get());
        Tree->SetBounds(0, 0, 280, 260);
        // Grey has to be allowed first: SetAuto3DCheck(true) has no effect without it. Both come
        // before the window is shown, so the box list is built with its grey picture.
        Tree->SetAllowGrayed(true);
        Tree->SetAuto3DCheck(true);
        Tree->SetCheckboxes(true);
        Root = Tree->Items().AddChild(nullptr, "root");
        A = Tree->Items().AddChild(Root, "a");
        A1 = Tree->Items().AddChild(A, "a1");
        A2 = Tree->Items().AddChild(A, "a2");
        B = Tree->Items().AddChild(Root, "b");
        C = Tree->Items().AddChild(Root, "c");
        Tree->FullExpand();
        Tree->OnStateChanging = [this](vcl::TObject*, vcl::TTreeNode* n, bool& allow) {
            Events.push_back("changing " + n->Text);
            // Recorded before the refusal is looked up, so a refused change still leaves its
            // "changing" entry.
            if (Refused.count(n)) allow = false;
        };
        Tree->OnStateChanged = [this](vcl::TObject*, vcl::TTreeNode* n) {
            Events.push_back("changed " + n->Text);
        };
        Form->Show();
    }
    // The form and its windows go before the headless base is taken down.
    void TearDown() override {
        Form.reset();
        HeadlessTest::TearDown();
    }

    // One letter per node in tree order, picked by the numeric state: 0 gives u, 1 gives v, 2
    // gives g. A checked root with nothing else ticked reads "vuuuuu".
    std::string States() {
        std::string s;
        for (vcl::TTreeNode* n = Tree->Items().GetFirstNode(); n; n = n->GetNext())
            s += "uvg"[static_cast<int>(Tree->GetNodeState(n))];
        return s;
    }
    // The middle of the node's state box, in the tree's client coordinates: just left of its image and
    // label.
    POINT BoxOf(vcl::TTreeNode* Node) {
        const vcl::TRect label = Tree->NodeRect(Node, true);
        const int32_t images = Tree->Images() ? Tree->Images()->Width() : 0;
        // Eight is half the width of the 16 pixel box picture. With a label starting at 60 and no
        // images, the click goes to x 52.
        return POINT{label.Left - images - 8, (label.Top + label.Bottom) / 2};
    }
    // Time passes first, so that clicks in a row are no double click.
    void ClickBox(vcl::TTreeNode* Node) {
        win32::Advance(1000);
        const POINT p = BoxOf(Node);
        win32::Click(Tree->Handle(), win32::MouseButton::Left, p.x, p.y);
    }
    vcl::TTreeNode* Node(const std::string& Name) {
        for (vcl::TTreeNode* n = Tree->Items().GetFirstNode(); n; n = n->GetNext())
            if (n->Text == Name) return n;
        // A misspelt name fails the test here; a null node would be quietly ignored by
        // SetNodeState.
        throw std::out_of_range(Name);
    }
    // States in tree order, "u" unchecked, "v" checked, "g" grey, set silently.
    void Put(const std::string& States) {
        // Inside a state update nothing spreads, so the letters arrive exactly as written, even in
        // combinations that Auto3DCheck would correct, such as "guvuuu". The string needs a letter
        // for each node, six in this tree.
        Tree->BeginStateUpdate();
        int32_t i = 0;
        for (vcl::TTreeNode* n = Tree->Items().GetFirstNode(); n; n = n->GetNext(), ++i)
            Tree->SetNodeState(n, States[static_cast<size_t>(i)] == 'v'   ? rcChecked
                                  : States[static_cast<size_t>(i)] == 'g' ? rcGrayed
                                                                          : rcUnchecked);
        Tree->EndStateUpdate();
    }
    // Empties the message queue, so that posted input has been handled before anything is
    // compared.
    void Pump() {
        MSG m;
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
    }
};

// Runs one table of cases over the same tree, each with its start, one action, the nodes refused,
// and the expected states and events.
TEST_F(RichTree, ClicksSpaceAndCodeFollowTheRulesOfTheTree) {
    // Tree order: root, a, a1, a2, b, c.
    struct Case {
        const char* Name;
        const char* Before;
        std::function<void(RichTree&)> Act;
        // Names instead of pointers, because the table does not hold the nodes; the loop below
        // looks them up.
        std::set<std::string> Refuse;
        const char* After;
        std::vector<std::string> Events;
    };
    const auto click = [](const char* n) { return [n](RichTree& t) { t.ClickBox(t.Node(n)); }; };
    const auto space = [](const char* n) {
        // KeyDown acts on the selected node, and the injected key goes to the focused window, so
        // both are set before the key is pressed.
        return [n](RichTree& t) {
            t.Tree->SetFocus();
            t.Tree->SetSelected(t.Node(n));
            win32::KeyPress(VK_SPACE);
        };
    };
    // How the events of a click arise, with "vvvvvv" and a click on c: the click is asked about,
    // the box moves on to grey, StateChanged asks again, then silently makes c unchecked. Root now
    // has children v, v, u and turns grey, giving "gvvvvu" with two "changing" entries and one
    // "changed".
    const Case cases[] = {
        {"a click on the root ticks everything, told once",
         "uuuuuu",
         click("root"),
         {},
         "vvvvvv",
         {"changing root", "changed root"}},
        // A ticked box cycles into grey, which ends unchecked: the owner is asked for both steps.
        {"unticking one of three children greys the parent",
         "vvvvvv",
         click("c"),
         {},
         "gvvvvu",
         {"changing c", "changing c", "changed c"}},
        {"unticking by code greys the parent too",
         "vvvvvv",
         [](RichTree& t) { t.Tree->SetNodeState(t.Node("b"), rcUnchecked); },
         {},
         "gvvvuv",
         {"changing b", "changed b"}},
        {"a click cycling into grey ends unchecked with the children",
         "gvvvuu",
         click("a"),
         {},
         "uuuuuu",
         {"changing a", "changing a", "changed a"}},
        {"ticking a child of a parent left grey",
         "guvuuu",
         click("a2"),
         {},
         "gvvvuu",
         {"changing a2", "changed a2"}},
        {"Space ticks the selected node", "uuuuuu", space("b"), {}, "guuuvu", {"changing b", "changed b"}},
        {"a refused click leaves the box", "uuuuuu", click("a"), {"a"}, "uuuuuu", {"changing a"}},
        {"a refused Space does nothing", "vvvvvv", space("b"), {"b"}, "vvvvvv", {"changing b"}},
        {"code asks and tells as a click does",
         "uuuuuu",
         [](RichTree& t) { t.Tree->SetNodeState(t.Node("a"), rcChecked); },
         {},
         "gvvvuu",
         {"changing a", "changed a"}},
        {"code refused changes nothing",
         "uuuuuu",
         [](RichTree& t) { t.Tree->SetNodeState(t.Node("a"), rcChecked); },
         {"a"},
         "uuuuuu",
         {"changing a"}},
        {"between Begin and End nothing is asked, told or followed",
         "uuuuuu",
         [](RichTree& t) {
             // The result "vuuugu" could not come from Auto3DCheck: a ticked root over unticked
             // children, and a grey leaf that leaves its parent alone. It shows that neither
             // direction is followed during an update.
             t.Tree->BeginStateUpdate();
             t.Tree->SetNodeState(t.Node("root"), rcChecked);
             t.Tree->SetNodeState(t.Node("b"), rcGrayed);
             t.Tree->EndStateUpdate();
         },
         {},
         "vuuugu",
         {}},
        {"nil is nothing",
         "vuuuuu",
         [](RichTree& t) { t.Tree->SetNodeState(nullptr, rcUnchecked); },
         {},
         "vuuuuu",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // The start is set silently, so refusals left from the previous case cannot get in its
        // way.
        Put(c.Before);
        Refused.clear();
        for (const std::string& r : c.Refuse)
            Refused.insert(Node(r));
        // Cleared last before the action, so that only its own events are compared.
        Events.clear();
        c.Act(*this);
        Pump();
        EXPECT_EQ(States(), c.After);
        EXPECT_EQ(Events, c.Events);
        // The spreading raises the count while it works; a value other than 0 would silence the
        // cases that follow.
        EXPECT_EQ(Tree->StateUpdateCount, 0);
    }
}

TEST_F(RichTree, GreyNeedsAllowGrayedAndTheUpdateCountStopsAtZero) {
    EXPECT_TRUE(Tree->Auto3DCheck());
    // Taking grey away takes Auto3DCheck with it, setting it again is ignored meanwhile, and
    // allowing grey once more leaves it off. The clicks at the end of this test depend on that.
    Tree->SetAllowGrayed(false);
    EXPECT_FALSE(Tree->Auto3DCheck());
    Tree->SetAuto3DCheck(true);
    EXPECT_FALSE(Tree->Auto3DCheck());
    Tree->SetAllowGrayed(true);
    EXPECT_FALSE(Tree->Auto3DCheck());

    // Two Ends without a Begin must not push the count below zero, or the next Begin would not
    // reach 1 and would fail to silence anything.
    Tree->EndStateUpdate();
    Tree->EndStateUpdate();
    EXPECT_EQ(Tree->StateUpdateCount, 0);
    Tree->BeginStateUpdate();
    EXPECT_EQ(Tree->StateUpdateCount, 1);
    Tree->EndStateUpdate();

    Put("guuuuu");
    EXPECT_FALSE(Tree->IsNodeChecked(Root));
    EXPECT_EQ(Tree->GetNodeState(Root), rcGrayed);
    EXPECT_EQ(static_cast<TRichTreeNode*>(Root)->CheckState(), rcGrayed);
    // The raw image index: grey is state 2, plus one.
    EXPECT_EQ(Root->StateIndex, 3);
    EXPECT_EQ(Tree->GetNodeState(nullptr), rcUnchecked);
    EXPECT_FALSE(Tree->IsNodeChecked(nullptr));
    // Without Auto3DCheck nothing follows: a click goes unchecked, checked, grey, unchecked.
    Put("uuuuuu");
    std::string seen;
    for (int i = 0; i < 4; ++i) {
        ClickBox(A);
        Pump();
        // The first three letters are root, a and a1. Only the middle one may move, which shows
        // that neither the parent nor the child follows.
        seen += States().substr(0, 3) + " ";
    }
    EXPECT_EQ(seen, "uvu ugu uuu uvu ");
}

TEST_F(RichTree, AWindowMadeAgainKeepsEveryStateAndTellsNothing) {
    Put("gvvvuu");
    // Every node is refused, so a restore that asked would both lose states and leave entries in
    // Events.
    Refused = {Root, A, A1, A2, B, C};
    Events.clear();
    const HWND before = Tree->Handle();
    Tree->RecreateWnd();
    Pump();
    // A different handle proves that the window really was made again.
    EXPECT_NE(Tree->Handle(), before);
    EXPECT_EQ(States(), "gvvvuu");
    EXPECT_EQ(Events, std::vector<std::string>{});
    EXPECT_EQ(Tree->SavedStates, nullptr) << "the saved states outlived their use";
    // New images keep the states too.
    vcl::TImageList images(nullptr);
    Tree->SetImages(&images);
    EXPECT_EQ(States(), "gvvvuu");
    // By now no saved stream exists, so this checks that applying the style again keeps the states
    // the nodes hold.
    Tree->SetFlat(true);
    EXPECT_EQ(States(), "gvvvuu");
    EXPECT_EQ(Events, std::vector<std::string>{});
    // The list is a local of this test, so the tree lets go of it before it is destroyed.
    Tree->SetImages(nullptr);
}

TEST_F(RichTree, NodeClicksAndDoubleClicksAreTold) {
    std::vector<std::string> told;
    Tree->OnNodeClick = [&](vcl::TObject*, vcl::TTreeNode* n) { told.push_back("click " + n->Text); };
    Tree->OnNodeDblClick = [&](vcl::TObject*, vcl::TTreeNode* n) {
        told.push_back("double " + (n ? n->Text : std::string("nil")));
    };
    const vcl::TRect label = Tree->NodeRect(B, true);
    // Three pixels into the label, clear of the state box, so the hit counts as on the item and b
    // keeps its state.
    win32::Click(Tree->Handle(), win32::MouseButton::Left, label.Left + 3, (label.Top + label.Bottom) / 2);
    Pump();
    EXPECT_EQ(told, (std::vector<std::string>{"click b"}));
    EXPECT_EQ(Tree->Selected(), B);
    told.clear();
    // Lets time pass so that the earlier click is not taken as part of the double click.
    win32::Advance(1000);
    win32::DoubleClick(Tree->Handle(), win32::MouseButton::Left, label.Left + 3,
                       (label.Top + label.Bottom) / 2);
    Pump();
    ASSERT_FALSE(told.empty());
    // Only the last entry is compared, since the clicks that make up a double click may be told as
    // well.
    EXPECT_EQ(told.back(), "double b");
}

TEST_F(RichTree, TheBoxesShowTheirStatesWithTheMarkInsideTheCheckedBoxOnly) {
    // Gives all three faces at once: root grey, a checked, b unchecked.
    Put("gvvvuu");
    Pump();
    const Picture pic = win32::CaptureWindow(Form->Handle());
    WritePng("rich-tree-boxes.png", pic);
    POINT origin{0, 0};
    // BoxOf answers in the tree's coordinates while the picture is of the form, so the tree's
    // origin is carried over.
    MapWindowPoints(Tree->Handle(), Form->Handle(), &origin, 1);
    // Dark ink in the middle of a box (away from its frame).
    auto ink = [&](vcl::TTreeNode* n) {
        const POINT c = BoxOf(n);
        int32_t dark = 0;
        // Looks at 7 by 7 pixels around the middle and counts those with all three channels below
        // 110.
        for (int32_t y = c.y - 3; y <= c.y + 3; ++y)
            for (int32_t x = c.x - 3; x <= c.x + 3; ++x) {
                const uint32_t p = pic.Pixel(origin.x + x, origin.y + y);
                if (PixelRed(p) < 110 && PixelGreen(p) < 110 && PixelBlue(p) < 110) ++dark;
            }
        return dark;
    };
    EXPECT_GT(ink(A), 5) << "checked";
    EXPECT_EQ(ink(B), 0) << "unchecked";
    // Grey is marked, but not with the tick.
    EXPECT_NE(ink(Root), ink(A));

    // The images themselves: a checked box holds dark ink, the others none of it inside the frame.
    const std::vector<uint32_t> checked = Tree->DrawCheckImage(rcChecked, true),
                                unchecked = Tree->DrawCheckImage(rcUnchecked, true),
                                grey = Tree->DrawCheckImage(rcGrayed, true);
    // Dark ink, and any mark at all, inside the frame.
    auto inner = [](const std::vector<uint32_t>& px, bool DarkOnly) {
        int32_t n = 0;
        // Columns 4 to 10 and rows 5 to 11. With a 13 by 13 box the frame lies on columns 2 and 12
        // and rows 3 and 13, so it is not counted as a mark.
        for (int32_t y = 5; y < 12; ++y)
            for (int32_t x = 4; x < 11; ++x) {
                const uint32_t p = px[static_cast<size_t>(y * 16 + x)];
                const uint32_t r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
                // The alpha test comes first because transparent pixels are stored as 0 and would
                // otherwise pass for black.
                if ((p >> 24) && (DarkOnly ? r < 110 && g < 110 && b < 110 : r < 230 || g < 230 || b < 230))
                    ++n;
            }
        return n;
    };
    EXPECT_GT(inner(checked, true), 5);
    EXPECT_EQ(inner(unchecked, false), 0);
    EXPECT_EQ(inner(grey, true), 0) << "grey carries no black tick";
    EXPECT_GT(inner(grey, false), 5) << "grey is marked";
    // Enlarged, to look at: grey, unchecked, checked, and checked disabled.
    const std::vector<uint32_t> faces[] = {grey, unchecked, checked, Tree->DrawCheckImage(rcChecked, false)};
    // Four faces of 16 pixels, each enlarged eight times: 512 by 128 on white.
    Picture strip(4 * 16 * 8, 16 * 8, PixelRGB(255, 255, 255));
    for (int32_t i = 0; i < 4; ++i)
        for (int32_t y = 0; y < 128; ++y)
            for (int32_t x = 0; x < 128; ++x) {
                // Each source pixel fills an 8 by 8 block: x 20, y 9 reads column 2 of row 1,
                // which is entry 18.
                const uint32_t p = faces[i][static_cast<size_t>(y / 8 * 16 + x / 8)];
                // Transparent pixels are skipped and stay white.
                if (p >> 24) strip.SetPixel(i * 128 + x, y, p & 0xFFFFFF);
            }
    WritePng("rich-tree-box-images.png", strip);

    // With the desktop's visual styles the themed box is drawn inside the same frame.
    win32::SetVisualStyles(true);
    EXPECT_GT(inner(Tree->DrawCheckImage(rcChecked, true), true), 5);
    EXPECT_EQ(inner(Tree->DrawCheckImage(rcUnchecked, true), false), 0);
    EXPECT_GT(inner(Tree->DrawCheckImage(rcGrayed, true), false), 5);
    win32::SetVisualStyles(false);
    // Around the box nothing is drawn: the row's own background shows.
    EXPECT_EQ(checked[0] >> 24, 0u);
    EXPECT_EQ(checked[15 * 16 + 15] >> 24, 0u);
    ASSERT_NE(Tree->StateImageList, nullptr);
    // The filler at position 0, then unchecked, checked and grey; the last is there because grey
    // was allowed when the list was built.
    EXPECT_EQ(Tree->StateImageList->Count(), 4);
    EXPECT_EQ(Tree->CheckWidth, 13);
    EXPECT_EQ(Tree->CheckHeight, 13);
}

TEST_F(RichTree, CopiedNodesKeepTheirStates) {
    Put("gvvvuu");
    TRichTreeView other(Form.get());
    other.SetParent(Form.get());
    // Grey is not allowed in this second tree, yet the copied root stays grey: the copy writes the
    // state without consulting AllowGrayed.
    other.SetCheckboxes(true);
    // Reaches TRichTreeNodes::Assign, which carries the states over by position after the nodes
    // have been copied.
    other.Items().Assign(&Tree->Items());
    std::string s;
    for (vcl::TTreeNode* n = other.Items().GetFirstNode(); n; n = n->GetNext())
        s += "uvg"[static_cast<int>(other.GetNodeState(n))];
    EXPECT_EQ(s, "gvvvuu");
}

} // namespace
} // namespace rebarscope
