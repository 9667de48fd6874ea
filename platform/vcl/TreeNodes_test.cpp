// Tree nodes: building, tree order, levels and positions, deleting subtrees, and folding the whole tree.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/vcl/TreeNodes.h"

using namespace vcl;

namespace {

// a
//   a1
//     a1x
//   a2
// b
// c
//   c1
struct SampleTree {
    TTreeView View;
    TTreeNode *a, *a1, *a1x, *a2, *b, *c, *c1;
    SampleTree() {
        TTreeNodes& t = View.Items();
        a = t.Add(nullptr, "a");
        // Add takes a sibling, not a parent: passing a makes b the next top-level node, just as
        // nullptr does for c below.
        b = t.Add(a, "b");
        a1 = t.AddChild(a, "a1");
        a1x = t.AddChild(a1, "a1x");
        // Naming a1 as the sibling puts a2 under a. It comes after the whole a1 subtree in tree
        // order, although a1x was added first.
        a2 = t.Add(a1, "a2");
        c = t.Add(nullptr, "c");
        // The tree's own address serves as a data pointer that a test can compare with its local
        // SampleTree.
        c1 = t.AddChildObject(c, "c1", this);
    }
};

// Joins the texts by following GetNext from the first node. Each text is followed by a space, so
// expected strings end in one and an empty tree gives "".
std::string Order(const TTreeNodes& Items) {
    std::string s;
    for (TTreeNode* n = Items.GetFirstNode(); n; n = n->GetNext())
        s += n->Text + " ";
    return s;
}

} // namespace

TEST(TreeNodes, TreeOrderLevelsAndPositions) {
    SampleTree s;
    const TTreeNodes& t = s.View.Items();
    EXPECT_EQ(Order(t), "a a1 a1x a2 b c c1 ");
    EXPECT_EQ(t.Count(), 7);
    EXPECT_EQ(t.TopLevelCount(), 3);
    struct Case {
        TTreeNode* Node;
        int32_t Level, Index, Absolute, Children;
        TTreeNode* Parent;
    };
    // Absolute counts every node before this one at any level, Index only earlier siblings: a2
    // follows a, a1 and a1x, so it has Absolute 3 but Index 1.
    const Case cases[] = {
        {s.a, 0, 0, 0, 2, nullptr}, {s.a1, 1, 0, 1, 1, s.a},    {s.a1x, 2, 0, 2, 0, s.a1},
        {s.a2, 1, 1, 3, 0, s.a},    {s.b, 0, 1, 4, 0, nullptr}, {s.c, 0, 2, 5, 1, nullptr},
        {s.c1, 1, 0, 6, 0, s.c},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.Node->Text);
        EXPECT_EQ(k.Node->Level(), k.Level);
        EXPECT_EQ(k.Node->Index(), k.Index);
        EXPECT_EQ(k.Node->AbsoluteIndex(), k.Absolute);
        EXPECT_EQ(t.Item(k.Absolute), k.Node);
        EXPECT_EQ(k.Node->Count(), k.Children);
        EXPECT_EQ(k.Node->HasChildren(), k.Children > 0);
        EXPECT_EQ(k.Node->Parent(), k.Parent);
        EXPECT_EQ(k.Node->Owner(), &s.View.Items());
        EXPECT_FALSE(k.Node->Expanded());
    }
    EXPECT_EQ(s.a->GetFirstChild(), s.a1);
    EXPECT_EQ(s.a1->GetNextSibling(), s.a2);
    EXPECT_EQ(s.a2->GetNextSibling(), nullptr);
    EXPECT_EQ(s.c1->Data, &s);
    EXPECT_EQ(s.c1->GetNext(), nullptr);
    EXPECT_THROW(t.Item(7), ETreeViewError);
    EXPECT_THROW(t.Item(-1), ETreeViewError);
    EXPECT_THROW(s.a->Item(2), ETreeViewError);
}

TEST(TreeNodes, DeletingASubtreeKeepsTheRestInOrder) {
    SampleTree s;
    TTreeNodes& t = s.View.Items();
    // Takes a1x along, so 7 nodes become 5. From here on s.a1 and s.a1x dangle and must not be
    // used.
    t.Delete(s.a1);
    EXPECT_EQ(Order(t), "a a2 b c c1 ");
    EXPECT_EQ(t.Count(), 5);
    EXPECT_EQ(s.a2->Index(), 0);
    t.Delete(s.a);
    EXPECT_EQ(Order(t), "b c c1 ");
    EXPECT_EQ(t.Count(), 3);
    // Deleting null is accepted and changes nothing.
    t.Delete(nullptr);
    EXPECT_EQ(t.Count(), 3);

    SampleTree other;
    // A node of another tree is refused both for deletion and as a parent, and its own tree keeps
    // all 7 nodes.
    EXPECT_THROW(t.Delete(other.b), ETreeViewError);
    EXPECT_THROW(t.AddChild(other.b, "x"), ETreeViewError);
    EXPECT_EQ(other.View.Items().Count(), 7);
    t.Clear();
    EXPECT_EQ(t.Count(), 0);
    EXPECT_EQ(t.GetFirstNode(), nullptr);
}

TEST(TreeNodes, ExpandingAndFolding) {
    SampleTree s;
    s.a->Expand(false);
    EXPECT_TRUE(s.a->Expanded());
    EXPECT_FALSE(s.a1->Expanded());
    s.a->Expand(true);
    // a1x is a leaf, yet the recursive call sets its flag too.
    EXPECT_TRUE(s.a1x->Expanded());
    s.a->Collapse(false);
    EXPECT_FALSE(s.a->Expanded());
    // A plain collapse clears only a's own flag, so a1 keeps its state beneath the folded parent
    // until the recursive collapse.
    EXPECT_TRUE(s.a1->Expanded());
    s.a->Collapse(true);
    EXPECT_FALSE(s.a1->Expanded());

    s.View.FullExpand();
    for (TTreeNode* n = s.View.Items().GetFirstNode(); n; n = n->GetNext())
        EXPECT_TRUE(n->Expanded()) << n->Text;
    s.View.FullCollapse();
    for (TTreeNode* n = s.View.Items().GetFirstNode(); n; n = n->GetNext())
        EXPECT_FALSE(n->Expanded()) << n->Text;
}
