// Tree nodes, their collection in tree order, and folding the whole tree.
#include "platform/vcl/TreeNodes.h"

#include <algorithm>

namespace vcl {

namespace {

int32_t SubtreeSize(const TTreeNode* Node) {
    int32_t n = 1;
    for (int32_t i = 0; i < Node->Count(); ++i)
        n += SubtreeSize(Node->Item(i));
    return n;
}

} // namespace

int32_t TTreeNode::Level() const {
    int32_t level = 0;
    for (const TTreeNode* p = FParent; p; p = p->FParent)
        ++level;
    return level;
}

void TTreeNode::Expand(bool Recurse) {
    FExpanded = true;
    if (Recurse)
        for (auto& child : FChildren)
            child->Expand(true);
}

void TTreeNode::Collapse(bool Recurse) {
    FExpanded = false;
    if (Recurse)
        for (auto& child : FChildren)
            child->Collapse(true);
}

TTreeNode* TTreeNode::Item(int32_t Index) const {
    if (Index < 0 || Index >= Count()) throw ETreeViewError("tree node child index out of range");
    return FChildren[Index].get();
}

const std::vector<std::unique_ptr<TTreeNode>>& TTreeNode::Siblings() const {
    return FParent ? FParent->FChildren : FOwner->FRoots;
}

int32_t TTreeNode::Index() const {
    const auto& s = Siblings();
    const auto it = std::find_if(s.begin(), s.end(), [this](const auto& n) { return n.get() == this; });
    return static_cast<int32_t>(it - s.begin());
}

int32_t TTreeNode::AbsoluteIndex() const {
    // Everything before this node in tree order: the parent's position and the earlier siblings' subtrees.
    int32_t index = FParent ? FParent->AbsoluteIndex() + 1 : 0;
    const auto& s = Siblings();
    for (const auto& n : s) {
        if (n.get() == this) break;
        index += SubtreeSize(n.get());
    }
    return index;
}

TTreeNode* TTreeNode::GetNextSibling() const {
    const auto& s = Siblings();
    const size_t i = static_cast<size_t>(Index()) + 1;
    return i < s.size() ? s[i].get() : nullptr;
}

TTreeNode* TTreeNode::GetNext() const {
    if (!FChildren.empty()) return FChildren.front().get();
    for (const TTreeNode* n = this; n; n = n->FParent)
        if (TTreeNode* next = n->GetNextSibling()) return next;
    return nullptr;
}

TTreeNode* TTreeNodes::Item(int32_t AbsoluteIndex) const {
    if (AbsoluteIndex < 0 || AbsoluteIndex >= FCount) throw ETreeViewError("tree node index out of range");
    TTreeNode* n = GetFirstNode();
    for (int32_t i = 0; i < AbsoluteIndex; ++i)
        n = n->GetNext();
    return n;
}

TTreeNode* TTreeNodes::TopLevelItem(int32_t Index) const {
    if (Index < 0 || Index >= TopLevelCount()) throw ETreeViewError("top-level node index out of range");
    return FRoots[Index].get();
}

void TTreeNodes::CheckOwned(const TTreeNode* Node) const {
    if (Node && Node->FOwner != this) throw ETreeViewError("tree node of another tree");
}

TTreeNode* TTreeNodes::Append(TTreeNode* Parent, const std::string& S, void* Data) {
    CheckOwned(Parent);
    auto node = std::unique_ptr<TTreeNode>(new TTreeNode(this, Parent));
    node->Text = S;
    node->Data = Data;
    TTreeNode* raw = node.get();
    (Parent ? Parent->FChildren : FRoots).push_back(std::move(node));
    ++FCount;
    return raw;
}

TTreeNode* TTreeNodes::Add(TTreeNode* Sibling, const std::string& S) {
    return AddObject(Sibling, S, nullptr);
}

TTreeNode* TTreeNodes::AddObject(TTreeNode* Sibling, const std::string& S, void* Data) {
    CheckOwned(Sibling);
    return Append(Sibling ? Sibling->FParent : nullptr, S, Data);
}

TTreeNode* TTreeNodes::AddChild(TTreeNode* Parent, const std::string& S) {
    return AddChildObject(Parent, S, nullptr);
}

TTreeNode* TTreeNodes::AddChildObject(TTreeNode* Parent, const std::string& S, void* Data) {
    return Append(Parent, S, Data);
}

void TTreeNodes::Delete(TTreeNode* Node) {
    if (!Node) return;
    CheckOwned(Node);
    auto& s = Node->FParent ? Node->FParent->FChildren : FRoots;
    const auto it = std::find_if(s.begin(), s.end(), [Node](const auto& n) { return n.get() == Node; });
    FCount -= SubtreeSize(Node);
    s.erase(it);
}

void TTreeNodes::Clear() {
    FRoots.clear();
    FCount = 0;
}

void TTreeView::FullExpand() {
    for (TTreeNode* n = FItems.GetFirstNode(); n; n = n->GetNext())
        n->SetExpanded(true);
}

void TTreeView::FullCollapse() {
    for (TTreeNode* n = FItems.GetFirstNode(); n; n = n->GetNext())
        n->SetExpanded(false);
}

} // namespace vcl
