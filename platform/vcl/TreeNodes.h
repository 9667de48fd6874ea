// The node model of the tree view and the tree view control. Nodes have texts, data, images and an
// expanded state and are kept in tree order by the view's node collection; the view shows the nodes whose
// ancestors are all expanded, one row each, with lines, buttons, state images and images before the label,
// and lets the user select, fold and scroll them. The check-box tree of the viewer's panels grows on this.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/vcl/Controls.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win32/ControlMessages.h"
#include "platform/win32/WindowParts.h"

namespace vcl {

class TTreeNodes;
class TCustomTreeView;

// A node, or an index, that is not in the tree.
class ETreeViewError : public Exception {
public:
    using Exception::Exception;
};

class TTreeNode {
public:
    // Nodes are made by their collection (through the view's CreateNode); the collection sets the parent.
    explicit TTreeNode(TTreeNodes* AOwner) : FOwner(AOwner) {}
    virtual ~TTreeNode() = default;
    TTreeNode(const TTreeNode&) = delete;
    TTreeNode& operator=(const TTreeNode&) = delete;

    std::string Text;
    void* Data = nullptr;
    // Indices into the view's Images (the selected node shows SelectedIndex when it is not -1) and its
    // StateImages; -1 shows none.
    int32_t ImageIndex = -1;
    int32_t SelectedIndex = -1;
    int32_t StateIndex = -1;

    // Copies the text, data and image indices.
    virtual void Assign(TTreeNode* Source);

    // 0 for a top-level node.
    int32_t Level() const;
    // The flag is kept for every node, leaves included, so that a level rule reads back as it was set.
    bool Expanded() const { return FExpanded; }
    // By code: the view shows the change, without asking its expand and collapse events.
    void SetExpanded(bool Value);
    void Expand(bool Recurse);
    void Collapse(bool Recurse);
    // Whether the node is the view's selected one; selecting asks the view's OnChanging.
    bool Selected() const;
    void SetSelected(bool Value);
    // Every ancestor is expanded, so the node has a row.
    bool IsVisible() const;
    // Expands the ancestors and scrolls the node into view.
    void MakeVisible();
    // The node's row, or with TextOnly its label, in the view's client coordinates; empty when the node
    // has no row or its collection has no view.
    TRect DisplayRect(bool TextOnly) const;
    TCustomTreeView* TreeView() const;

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
    TTreeNode* GetLastChild() const { return FChildren.empty() ? nullptr : FChildren.back().get(); }
    TTreeNode* GetNextSibling() const;
    TTreeNode* GetPrevSibling() const;
    // The next node in tree order (parent before children, children in order); nullptr after the last.
    TTreeNode* GetNext() const;

private:
    friend class TTreeNodes;
    const std::vector<std::unique_ptr<TTreeNode>>& Siblings() const;

    TTreeNodes* FOwner;
    TTreeNode* FParent = nullptr;
    bool FExpanded = false;
    std::vector<std::unique_ptr<TTreeNode>> FChildren;
};

// All nodes of one tree; it owns them.
class TTreeNodes {
public:
    TTreeNodes() = default;
    explicit TTreeNodes(TCustomTreeView* AOwner) : FView(AOwner) {}
    virtual ~TTreeNodes();
    TTreeNodes(const TTreeNodes&) = delete;
    TTreeNodes& operator=(const TTreeNodes&) = delete;

    // The view that shows the nodes, or null.
    TCustomTreeView* Owner() const { return FView; }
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
    // Makes the nodes of Source here again (texts, data, images, expanded states), each through Assign.
    virtual void Assign(const TTreeNodes* Source);

private:
    friend class TTreeNode;
    friend class TCustomTreeView;
    TTreeNode* Append(TTreeNode* Parent, const std::string& S, void* Data);
    void CheckOwned(const TTreeNode* Node) const;
    void Changed();

    TCustomTreeView* FView = nullptr;
    std::vector<std::unique_ptr<TTreeNode>> FRoots;
    int32_t FCount = 0;
};

enum class THitTest {
    htAbove,
    htBelow,
    htNowhere,
    htOnItem,
    htOnButton,
    htOnIcon,
    htOnIndent,
    htOnLabel,
    htOnRight,
    htOnStateIcon,
    htToLeft,
    htToRight,
};
using THitTests = TSet<THitTest>;
constexpr auto htAbove = THitTest::htAbove;
constexpr auto htBelow = THitTest::htBelow;
constexpr auto htNowhere = THitTest::htNowhere;
constexpr auto htOnItem = THitTest::htOnItem;
constexpr auto htOnButton = THitTest::htOnButton;
constexpr auto htOnIcon = THitTest::htOnIcon;
constexpr auto htOnIndent = THitTest::htOnIndent;
constexpr auto htOnLabel = THitTest::htOnLabel;
constexpr auto htOnRight = THitTest::htOnRight;
constexpr auto htOnStateIcon = THitTest::htOnStateIcon;
constexpr auto htToLeft = THitTest::htToLeft;
constexpr auto htToRight = THitTest::htToRight;

using TTVChangingEvent = std::function<void(TObject* Sender, TTreeNode* Node, bool& AllowChange)>;
using TTVChangedEvent = std::function<void(TObject* Sender, TTreeNode* Node)>;
using TTVExpandingEvent = std::function<void(TObject* Sender, TTreeNode* Node, bool& AllowExpansion)>;
using TTVCollapsingEvent = std::function<void(TObject* Sender, TTreeNode* Node, bool& AllowCollapse)>;
using TTVExpandedEvent = std::function<void(TObject* Sender, TTreeNode* Node)>;

// The tree view control. A press on a node's button folds it; a press on its state image, image or label
// selects it (asking OnChanging); a double click on a node folds it. Left, Right, + and - fold and walk to
// the parent or the first child, Up, Down, Page Up, Page Down, Home and End walk the rows, and a vertical
// bar shows while the rows overflow. Each click tells the control itself NM_CLICK (a double click
// NM_DBLCLK) as a CN_NOTIFY message with an NMHDR; with the check-box style (TVS_CHECKBOXES) a click on the
// state image whose NM_CLICK is answered 0, or Space, advances the node's state image, from the last one of
// StateImages back to 1.
class TCustomTreeView : public TCustomControl {
public:
    explicit TCustomTreeView(TComponent* AOwner);
    ~TCustomTreeView() override;

    TTreeNodes& Items();
    const TTreeNodes& Items() const;
    TTreeNode* Selected() const { return FSelected; }
    // Asks OnChanging; false when it refused.
    bool SetSelected(TTreeNode* Node);
    int32_t Indent() const { return FIndent; }
    void SetIndent(int32_t v);
    TCustomImageList* Images() const { return FImages; }
    void SetImages(TCustomImageList* list);
    TCustomImageList* StateImages() const { return FStateImages; }
    void SetStateImages(TCustomImageList* list);
    bool ReadOnly = false;
    bool HotTrack = false;
    bool HideSelection = true;
    bool ShowLines = true;
    bool ShowButtons = true;
    bool ShowRoot = true;
    // The window has the check-box style.
    bool CheckBoxStyle();

    TTVChangingEvent OnChanging;
    TTVChangedEvent OnChange;
    TTVExpandingEvent OnExpanding;
    TTVExpandedEvent OnExpanded;
    TTVCollapsingEvent OnCollapsing;
    TTVExpandedEvent OnCollapsed;

    TTreeNode* GetNodeAt(int32_t X, int32_t Y);
    THitTests GetHitTestInfoAt(int32_t X, int32_t Y);
    void FullExpand();
    void FullCollapse();
    // Folds a node as the user does: asks OnExpanding or OnCollapsing, tells OnExpanded or OnCollapsed.
    bool ExpandNode(TTreeNode* Node);
    bool CollapseNode(TTreeNode* Node);

    // The nodes that have rows, in row order, and the first row shown.
    std::vector<TTreeNode*> RowNodes() const;
    int32_t TopRow() const { return FTopRow; }
    void SetTopRow(int32_t row);
    int32_t RowHeight();
    int32_t VisibleRowCount();
    // The row of a node and its label, client coordinates; empty when it has no row.
    TRect NodeRect(const TTreeNode* Node, bool TextOnly);
    TTreeNode* HotNode() const { return FHotNode; }

protected:
    // The node class and node collection of this view, for views that keep more per node.
    virtual TTreeNode* CreateNode();
    virtual TTreeNodes* CreateNodes();
    virtual bool CanChange(TTreeNode* Node);
    virtual void Change(TTreeNode* Node);
    virtual bool CanExpand(TTreeNode* Node);
    virtual void Expand(TTreeNode* Node);
    virtual bool CanCollapse(TTreeNode* Node);
    virtual void Collapse(TTreeNode* Node);
    // Tells the control a notification (NM_CLICK, NM_DBLCLK) as CN_NOTIFY; the answer.
    LRESULT SendNotify(UINT code);
    // The next state image of the check-box style.
    void AdvanceStateImage(TTreeNode* Node);

    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    void Dispatch(TMessage& message) override;
    void KeyDown(uint16_t& key, TShiftState shift) override;
    void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
    void MouseMove(TShiftState shift, int32_t x, int32_t y) override;
    bool DoMouseWheelDown(TShiftState shift, TPoint mousePos) override;
    bool DoMouseWheelUp(TShiftState shift, TPoint mousePos) override;
    void DoEnter() override;
    void DoExit() override;
    void Resize() override;
    void Paint() override;

private:
    friend class TTreeNodes;
    friend class TTreeNode;
    struct Layout {
        int32_t Top = 0, Bottom = 0;
        int32_t ButtonLeft = 0, ButtonRight = 0; // the node's own cell of the indent
        int32_t StateLeft = 0, StateRight = 0;
        int32_t IconLeft = 0, IconRight = 0;
        int32_t LabelLeft = 0, LabelRight = 0;
    };
    Layout LayoutOf(const TTreeNode* node, int32_t row);
    std::vector<win32::WindowPart> NodeParts();
    int32_t RowOf(const TTreeNode* node) const;
    void NodesChanged();
    void NodeDeleting(TTreeNode* node);
    void UpdateScrollBar();
    void ScrollIntoView(const TTreeNode* node);
    void UserSelect(TTreeNode* node);

    mutable std::unique_ptr<TTreeNodes> FItems;
    TTreeNode* FSelected = nullptr;
    TTreeNode* FHotNode = nullptr;
    int32_t FIndent = 19;
    int32_t FTopRow = 0;
    TCustomImageList* FImages = nullptr;
    TCustomImageList* FStateImages = nullptr;
    bool FUpdatingBar = false;
};

class TTreeView : public TCustomTreeView {
public:
    explicit TTreeView(TComponent* AOwner = nullptr) : TCustomTreeView(AOwner) {}
};

} // namespace vcl
