// The node model of the tree view: nodes with texts, data and an expanded state, kept in tree order by
// the view's node collection, and the small tree view that owns that collection. The check-box tree of
// the viewer's panels grows on this model.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/vcl/SysUtils.h"

namespace vcl {

class TTreeNodes;

// A node, or an index, that is not in the tree.
class ETreeViewError : public Exception {
public:
    using Exception::Exception;
};

class TTreeNode {
public:
    TTreeNode(const TTreeNode&) = delete;
    TTreeNode& operator=(const TTreeNode&) = delete;

    std::string Text;
    void* Data = nullptr;

    // 0 for a top-level node.
    int32_t Level() const;
    // The flag is kept for every node, leaves included, so that a level rule reads back as it was set.
    bool Expanded() const { return FExpanded; }
    void SetExpanded(bool Value) { FExpanded = Value; }
    void Expand(bool Recurse);
    void Collapse(bool Recurse);

    TTreeNode* Parent() const { return FParent; }
    TTreeNodes* Owner() const { return FOwner; }
    int32_t Count() const { return static_cast<int32_t>(FChildren.size()); }
    bool HasChildren() const { return !FChildren.empty(); }
    // Child Index (vcl::ETreeViewError outside 0 .. Count - 1).
    TTreeNode* Item(int32_t Index) const;
    // Position among its siblings.
    int32_t Index() const;
    // Position in tree order over the whole tree.
    int32_t AbsoluteIndex() const;
    TTreeNode* GetFirstChild() const { return FChildren.empty() ? nullptr : FChildren.front().get(); }
    TTreeNode* GetNextSibling() const;
    // The next node in tree order (parent before children, children in order); nullptr after the last.
    TTreeNode* GetNext() const;

private:
    friend class TTreeNodes;
    TTreeNode(TTreeNodes* Owner, TTreeNode* Parent) : FOwner(Owner), FParent(Parent) {}
    const std::vector<std::unique_ptr<TTreeNode>>& Siblings() const;

    TTreeNodes* FOwner;
    TTreeNode* FParent;
    bool FExpanded = false;
    std::vector<std::unique_ptr<TTreeNode>> FChildren;
};

// All nodes of one tree; it owns them.
class TTreeNodes {
public:
    TTreeNodes() = default;
    TTreeNodes(const TTreeNodes&) = delete;
    TTreeNodes& operator=(const TTreeNodes&) = delete;

    // Number of nodes at all levels.
    int32_t Count() const { return FCount; }
    TTreeNode* GetFirstNode() const { return FRoots.empty() ? nullptr : FRoots.front().get(); }
    // The node at a position in tree order (vcl::ETreeViewError outside 0 .. Count - 1).
    TTreeNode* Item(int32_t AbsoluteIndex) const;
    int32_t TopLevelCount() const { return static_cast<int32_t>(FRoots.size()); }
    TTreeNode* TopLevelItem(int32_t Index) const;

    // A new last sibling of Sibling; a top-level node when Sibling is nullptr.
    TTreeNode* Add(TTreeNode* Sibling, const std::string& S);
    TTreeNode* AddObject(TTreeNode* Sibling, const std::string& S, void* Data);
    // A new last child of Parent; a top-level node when Parent is nullptr.
    TTreeNode* AddChild(TTreeNode* Parent, const std::string& S);
    TTreeNode* AddChildObject(TTreeNode* Parent, const std::string& S, void* Data);
    // Frees the node and everything below it.
    void Delete(TTreeNode* Node);
    void Clear();

private:
    friend class TTreeNode;
    TTreeNode* Append(TTreeNode* Parent, const std::string& S, void* Data);
    void CheckOwned(const TTreeNode* Node) const;

    std::vector<std::unique_ptr<TTreeNode>> FRoots;
    int32_t FCount = 0;
};

// The tree view as far as callers that fill it and fold it need it.
class TTreeView {
public:
    TTreeNodes& Items() { return FItems; }
    const TTreeNodes& Items() const { return FItems; }
    void FullExpand();
    void FullCollapse();

private:
    TTreeNodes FItems;
};

} // namespace vcl
