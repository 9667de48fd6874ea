// Tree nodes, their collection in tree order, and the tree view control.
#include "platform/vcl/TreeNodes.h"

#include <algorithm>

namespace vcl {

namespace {

// Holds a tree of nodes and shows it as a scrolling list of rows. Each node owns its children and
// the collection owns the top-level nodes, so removing a node frees its whole subtree. Edits go
// through the collection, which warns the view before nodes go and calls NodesChanged afterwards
// to fit the scroll position, scroll bar and picture to the new rows. Painting, hit testing and
// keys each derive the visible rows from the tree afresh and share one layout calculation. User
// actions pass through the On... events, while setting a node's expanded flag directly skips the
// expand and collapse events.
int32_t SubtreeSize(const TTreeNode* Node) {
    int32_t n = 1;
    for (int32_t i = 0; i < Node->Count(); ++i)
        n += SubtreeSize(Node->Item(i));
    return n;
}

// Climbs from node towards the top, so root itself counts as inside and a null node does not.
bool IsInside(const TTreeNode* node, const TTreeNode* root) {
    for (const TTreeNode* n = node; n; n = n->Parent())
        if (n == root) return true;
    return false;
}

} // namespace

// ---- TTreeNode -------------------------------------------------------------------------------------------

void TTreeNode::Assign(TTreeNode* Source) {
    if (!Source) return;
    // Copies the Data pointer, not what it points to. Children and the expanded flag are left out,
    // which is why TTreeNodes::Assign sets FExpanded itself.
    Text = Source->Text;
    Data = Source->Data;
    ImageIndex = Source->ImageIndex;
    SelectedIndex = Source->SelectedIndex;
    StateIndex = Source->StateIndex;
}

int32_t TTreeNode::Level() const {
    int32_t level = 0;
    for (const TTreeNode* p = FParent; p; p = p->FParent)
        ++level;
    return level;
}

TCustomTreeView* TTreeNode::TreeView() const {
    return FOwner ? FOwner->Owner() : nullptr;
}

// Changes the flag without asking CanExpand or CanCollapse; ExpandNode and CollapseNode wrap it
// with those questions. The flag is set before the selection moves, so the scrolling that follows
// already sees the folded rows.
void TTreeNode::SetExpanded(bool Value) {
    if (Value == FExpanded) return;
    FExpanded = Value;
    if (TCustomTreeView* v = TreeView()) {
        // A selection inside a folded node moves to the node, as it would lose its row.
        if (!Value && v->FSelected && v->FSelected != this && IsInside(v->FSelected, this))
            v->SetSelected(this);
        v->NodesChanged();
    }
}

void TTreeNode::Expand(bool Recurse) {
    SetExpanded(true);
    if (Recurse)
        for (auto& child : FChildren)
            child->Expand(true);
}

void TTreeNode::Collapse(bool Recurse) {
    SetExpanded(false);
    if (Recurse)
        for (auto& child : FChildren)
            child->Collapse(true);
}

bool TTreeNode::Selected() const {
    const TCustomTreeView* v = TreeView();
    return v && v->Selected() == this;
}

// Passing false clears the selection only when this node holds it, so another node's selection is
// left alone.
void TTreeNode::SetSelected(bool Value) {
    TCustomTreeView* v = TreeView();
    if (!v) return;
    if (Value)
        v->SetSelected(this);
    else if (v->Selected() == this)
        v->SetSelected(nullptr);
}

// Tells whether the node has a row at all, not whether that row is scrolled into view. The node's
// own expanded flag plays no part.
bool TTreeNode::IsVisible() const {
    for (const TTreeNode* p = FParent; p; p = p->FParent)
        if (!p->FExpanded) return false;
    return true;
}

void TTreeNode::MakeVisible() {
    // The ancestors have to open first, because ScrollIntoView ignores a node without a row.
    for (TTreeNode* p = FParent; p; p = p->FParent)
        p->SetExpanded(true);
    if (TCustomTreeView* v = TreeView()) v->ScrollIntoView(this);
}

TRect TTreeNode::DisplayRect(bool TextOnly) const {
    TCustomTreeView* v = TreeView();
    return v ? v->NodeRect(this, TextOnly) : TRect{};
}

TTreeNode* TTreeNode::Item(int32_t Index) const {
    if (Index < 0 || Index >= Count()) throw ETreeViewError("tree node child index out of range");
    return FChildren[Index].get();
}

// Gives the list that owns this node. A top-level node reads it from FOwner, so the node must
// already belong to a collection.
const std::vector<std::unique_ptr<TTreeNode>>& TTreeNode::Siblings() const {
    return FParent ? FParent->FChildren : FOwner->FRoots;
}

int32_t TTreeNode::Index() const {
    const auto& s = Siblings();
    const auto it = std::find_if(s.begin(), s.end(), [this](const auto& n) { return n.get() == this; });
    return static_cast<int32_t>(it - s.begin());
}

// Counts folded nodes as well. With top-level nodes A and B, where A has two children, A is 0, its
// children are 1 and 2, and B is 0 plus A's subtree of 3.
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

TTreeNode* TTreeNode::GetPrevSibling() const {
    const auto& s = Siblings();
    const int32_t i = Index();
    return i > 0 ? s[static_cast<size_t>(i) - 1].get() : nullptr;
}

// Steps in tree order whatever is folded: first child, else the next sibling of the nearest
// ancestor-or-self that has one. From the last child of A it climbs to A and goes on to B; after
// the last node it gives null.
TTreeNode* TTreeNode::GetNext() const {
    if (!FChildren.empty()) return FChildren.front().get();
    for (const TTreeNode* n = this; n; n = n->FParent)
        if (TTreeNode* next = n->GetNextSibling()) return next;
    return nullptr;
}

// ---- TTreeNodes ------------------------------------------------------------------------------------------

TTreeNodes::~TTreeNodes() {
    FView = nullptr; // the nodes go without telling a view that may be going too
    FRoots.clear();
}

// Walks from the first node, so the cost grows with the index; to visit the whole tree, follow
// GetNext instead. The bound check relies on FCount matching the number of nodes really in the
// tree.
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

// Null passes, because callers use it for the top level.
void TTreeNodes::CheckOwned(const TTreeNode* Node) const {
    if (Node && Node->FOwner != this) throw ETreeViewError("tree node of another tree");
}

void TTreeNodes::Changed() {
    if (FView) FView->NodesChanged();
}

// The insertions all end here. Ownership is checked before anything is made, so a foreign parent
// throws with the tree unchanged. The view may supply its own node type through CreateNode, and
// the node is fully linked and counted before Changed lets the view walk the tree.
TTreeNode* TTreeNodes::Append(TTreeNode* Parent, const std::string& S, void* Data) {
    CheckOwned(Parent);
    std::unique_ptr<TTreeNode> node(FView ? FView->CreateNode() : new TTreeNode(this));
    node->FOwner = this;
    node->FParent = Parent;
    node->Text = S;
    node->Data = Data;
    TTreeNode* raw = node.get();
    (Parent ? Parent->FChildren : FRoots).push_back(std::move(node));
    ++FCount;
    Changed();
    return raw;
}

TTreeNode* TTreeNodes::Add(TTreeNode* Sibling, const std::string& S) {
    return AddObject(Sibling, S, nullptr);
}

TTreeNode* TTreeNodes::AddObject(TTreeNode* Sibling, const std::string& S, void* Data) {
    CheckOwned(Sibling);
    // Sibling only picks the level: the new node goes to the end of that level, not next to
    // Sibling.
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
    // The view is told while the node is still linked, because it climbs parent links to see
    // whether its selected or hot node lies inside.
    if (FView) FView->NodeDeleting(Node);
    auto& s = Node->FParent ? Node->FParent->FChildren : FRoots;
    const auto it = std::find_if(s.begin(), s.end(), [Node](const auto& n) { return n.get() == Node; });
    // Has to come before the erase, which frees the node and its children. Deleting a node with
    // two leaf children lowers the count by 3.
    FCount -= SubtreeSize(Node);
    s.erase(it);
    Changed();
}

void TTreeNodes::Clear() {
    if (FView) FView->NodeDeleting(nullptr);
    FRoots.clear();
    FCount = 0;
    Changed();
}

void TTreeNodes::Assign(const TTreeNodes* Source) {
    // Assigning a collection to itself must stop here, since Clear would empty the source before
    // the copy. A null source leaves this tree as it is.
    if (!Source || Source == this) return;
    Clear();
    // Parents come before their children in tree order, so each copy finds its parent's copy made.
    std::vector<std::pair<const TTreeNode*, TTreeNode*>> made;
    for (TTreeNode* n = Source->GetFirstNode(); n; n = n->GetNext()) {
        TTreeNode* parent = nullptr;
        // Searched from the back, where a recently copied parent is found soonest. A top-level
        // node has a null parent, which matches no entry, so its copy goes to the top level.
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            if (it->first == n->Parent()) {
                parent = it->second;
                break;
            }
        TTreeNode* copy = Append(parent, n->Text, n->Data);
        copy->Assign(n);
        copy->FExpanded = n->Expanded();
        made.emplace_back(n, copy);
    }
    // Append reported each node before its expanded flag was copied, so the rows are laid out once
    // more with the final flags.
    Changed();
}

// ---- TCustomTreeView -------------------------------------------------------------------------------------

TCustomTreeView::TCustomTreeView(TComponent* AOwner) : TCustomControl(AOwner) {
    SetBoundsFields(0, 0, 121, 97);
    TabStop = true;
    FColor = clWindow;
    ControlStyle = {csCaptureMouse, csDoubleClicks, csOpaque};
    // Each node with a row in view is a part named by its text: its label, and its state image as the
    // part's check box.
    win32::PublishWindowParts(this, {[this]() -> HWND { return HandleAllocated() ? Handle() : nullptr; },
                                     [this] { return NodeParts(); }});
}

// Describes the rows that fit completely, or one row when none does; Paint also draws a row cut
// off at the bottom, which gets no part here.
std::vector<win32::WindowPart> TCustomTreeView::NodeParts() {
    std::vector<win32::WindowPart> parts;
    const std::vector<TTreeNode*> rows = RowNodes();
    const int32_t last = std::min(static_cast<int32_t>(rows.size()), FTopRow + VisibleRowCount());
    const bool enabled = HandleAllocated() && IsWindowEnabled(Handle());
    for (int32_t row = FTopRow; row < last; ++row) {
        const TTreeNode* node = rows[row];
        const Layout l = LayoutOf(node, row);
        win32::WindowPart p;
        p.Name = p.Text = node->Text;
        p.Rect = RECT{l.LabelLeft, l.Top, l.LabelRight, l.Bottom};
        p.Enabled = enabled;
        if (FStateImages && node->StateIndex > 0) {
            // Centres the state image in the row: an image 16 high in a row of 20 starts 2 pixels
            // down.
            const int32_t top = l.Top + (l.Bottom - l.Top - FStateImages->Height()) / 2;
            p.Box = RECT{l.StateLeft, top, l.StateRight, top + FStateImages->Height()};
            // The check-box style's second image is the ticked one.
            p.Checked = node->StateIndex == 2;
        }
        parts.push_back(std::move(p));
    }
    return parts;
}

TCustomTreeView::~TCustomTreeView() {
    // The published callbacks capture this object, so they are withdrawn before its members go.
    win32::WithdrawWindowParts(this);
    // Cutting the link here means that even the destructor of a derived collection finds no view
    // to call.
    if (FItems) FItems->FView = nullptr;
    FItems.reset();
}

TTreeNode* TCustomTreeView::CreateNode() {
    return new TTreeNode(&Items());
}

TTreeNodes* TCustomTreeView::CreateNodes() {
    return new TTreeNodes(this);
}

TTreeNodes& TCustomTreeView::Items() {
    // Made on first use: a view that keeps its own collection class has its CreateNodes by then.
    if (!FItems) {
        FItems.reset(CreateNodes());
        FItems->FView = this;
    }
    return *FItems;
}

// Even the const form can create the collection, as it goes through the same first-use path.
const TTreeNodes& TCustomTreeView::Items() const {
    return const_cast<TCustomTreeView*>(this)->Items();
}

void TCustomTreeView::CreateParams(TCreateParams& params) {
    TCustomControl::CreateParams(params);
    params.ExStyle |= WS_EX_CLIENTEDGE;
    // These flags are turned into window styles only when the window is made, while Paint reads
    // the fields each time. ReadOnly and HideSelection are inverted because their style bits state
    // the opposite.
    if (ShowButtons) params.Style |= TVS_HASBUTTONS;
    if (ShowLines) params.Style |= TVS_HASLINES;
    if (ShowRoot) params.Style |= TVS_LINESATROOT;
    if (!ReadOnly) params.Style |= TVS_EDITLABELS;
    if (!HideSelection) params.Style |= TVS_SHOWSELALWAYS;
    if (HotTrack) params.Style |= TVS_TRACKSELECT;
    params.WinClassName = "TTreeView";
}

void TCustomTreeView::CreateWnd() {
    TCustomControl::CreateWnd();
    NodesChanged();
}

// Reads the style from the live window on each call. CreateParams above does not set this bit, so
// it has to be put on the window by other means, and without a window the answer is false.
bool TCustomTreeView::CheckBoxStyle() {
    return FHandle && (GetWindowLong(FHandle, GWL_STYLE) & TVS_CHECKBOXES);
}

void TCustomTreeView::SetIndent(int32_t v) {
    if (v < 0 || v == FIndent) return;
    FIndent = v;
    Invalidate();
}

void TCustomTreeView::SetImages(TCustomImageList* list) {
    FImages = list;
    // A list can change the row height and with it how many rows fit, so a plain repaint as in
    // SetIndent would not be enough.
    NodesChanged();
}

void TCustomTreeView::SetStateImages(TCustomImageList* list) {
    FStateImages = list;
    NodesChanged();
}

// Lists the nodes that have a row, top to bottom, entering only expanded nodes. It is rebuilt on
// each call, and its pointers hold only until a node is deleted.
std::vector<TTreeNode*> TCustomTreeView::RowNodes() const {
    std::vector<TTreeNode*> rows;
    TTreeNode* n = Items().GetFirstNode();
    while (n) {
        rows.push_back(n);
        if (n->Expanded() && n->HasChildren()) {
            n = n->GetFirstChild();
            continue;
        }
        // The next sibling of the nearest node that has one.
        while (n && !n->GetNextSibling())
            n = n->Parent();
        if (n) n = n->GetNextSibling();
    }
    return rows;
}

// Gives -1 for null and for a node inside a folded one, which callers take as having no row.
int32_t TCustomTreeView::RowOf(const TTreeNode* node) const {
    if (!node || !node->IsVisible()) return -1;
    const std::vector<TTreeNode*> rows = RowNodes();
    const auto it = std::find(rows.begin(), rows.end(), node);
    return it == rows.end() ? -1 : static_cast<int32_t>(it - rows.begin());
}

// One height serves all rows, which is what lets a y position be divided into a row number. Text
// 13 high gives 17, and an image list 24 high raises that to 24.
int32_t TCustomTreeView::RowHeight() {
    int32_t h = MeasureText(&FFont, "Wg").cy + 4;
    if (FImages) h = std::max(h, FImages->Height());
    if (FStateImages) h = std::max(h, FStateImages->Height());
    return std::max(h, 16);
}

int32_t TCustomTreeView::VisibleRowCount() {
    // Counts whole rows only: a client height of 95 with rows of 18 gives 5. The minimum of 1
    // keeps paging and scroll limits working in a very low window.
    return std::max(1, ClientHeight() / RowHeight());
}

// Splits a row into columns that touch: button, state image, icon, label. With an indent of 19,
// ShowRoot on and a node at level 1, the button column is 19 to 38 and the state image starts at
// 38. A missing image list leaves a column of no width. Top is negative for rows scrolled off
// above.
TCustomTreeView::Layout TCustomTreeView::LayoutOf(const TTreeNode* node, int32_t row) {
    Layout l;
    const int32_t h = RowHeight();
    l.Top = (row - FTopRow) * h;
    l.Bottom = l.Top + h;
    const int32_t levels = node->Level() + (ShowRoot ? 1 : 0);
    const int32_t x0 = levels * FIndent;
    l.ButtonLeft = levels > 0 ? x0 - FIndent : x0;
    l.ButtonRight = x0;
    int32_t x = x0;
    l.StateLeft = x;
    if (FStateImages) x += FStateImages->Width();
    l.StateRight = x;
    l.IconLeft = x;
    if (FImages) x += FImages->Width();
    l.IconRight = x;
    l.LabelLeft = x;
    l.LabelRight = x + (node->Text.empty() ? 0 : MeasureText(&FFont, node->Text).cx) + 4;
    return l;
}

// Empty when the node has no row. A row that is merely scrolled away still gets a rectangle, lying
// outside the client area.
TRect TCustomTreeView::NodeRect(const TTreeNode* node, bool textOnly) {
    const int32_t row = RowOf(node);
    if (row < 0) return {};
    const Layout l = LayoutOf(node, row);
    if (textOnly) return Rect(l.LabelLeft, l.Top, l.LabelRight, l.Bottom);
    return Rect(0, l.Top, ClientWidth(), l.Bottom);
}

THitTests TCustomTreeView::GetHitTestInfoAt(int32_t X, int32_t Y) {
    THitTests hits;
    // Outside the client area the flags combine, so a point up and to the left gets both htAbove
    // and htToLeft.
    if (Y < 0) hits.Include(htAbove);
    if (Y >= ClientHeight()) hits.Include(htBelow);
    if (X < 0) hits.Include(htToLeft);
    if (X >= ClientWidth()) hits.Include(htToRight);
    if (!hits.Empty()) return hits;
    const std::vector<TTreeNode*> rows = RowNodes();
    const int32_t row = FTopRow + Y / RowHeight();
    if (row >= static_cast<int32_t>(rows.size())) return {htNowhere};
    TTreeNode* node = rows[row];
    const Layout l = LayoutOf(node, row);
    // The tests run from left to right and each relies on the earlier ones having failed, so their
    // order must follow the columns. The whole button column of a node with children counts as the
    // button, not just the small box drawn in it.
    if (X < l.ButtonLeft) return {htOnIndent};
    if (X < l.ButtonRight) return {ShowButtons && node->HasChildren() ? htOnButton : htOnIndent};
    if (X < l.StateRight) return {htOnStateIcon, htOnItem};
    if (X < l.IconRight) return {htOnIcon, htOnItem};
    if (X < l.LabelRight) return {htOnLabel, htOnItem};
    return {htOnRight};
}

TTreeNode* TCustomTreeView::GetNodeAt(int32_t X, int32_t Y) {
    // Only the state image, icon and label count as the node; the indent, button and space to the
    // right give null. A hit on an item also proves that the row index below is in range.
    if (!GetHitTestInfoAt(X, Y).Contains(htOnItem)) return nullptr;
    return RowNodes()[FTopRow + Y / RowHeight()];
}

// Without a handler the change is allowed. CanExpand and CanCollapse work the same way.
bool TCustomTreeView::CanChange(TTreeNode* Node) {
    bool allow = true;
    if (OnChanging) OnChanging(this, Node, allow);
    return allow;
}

void TCustomTreeView::Change(TTreeNode* Node) {
    if (OnChange) OnChange(this, Node);
}

bool TCustomTreeView::CanExpand(TTreeNode* Node) {
    bool allow = true;
    if (OnExpanding) OnExpanding(this, Node, allow);
    return allow;
}

void TCustomTreeView::Expand(TTreeNode* Node) {
    if (OnExpanded) OnExpanded(this, Node);
}

bool TCustomTreeView::CanCollapse(TTreeNode* Node) {
    bool allow = true;
    if (OnCollapsing) OnCollapsing(this, Node, allow);
    return allow;
}

void TCustomTreeView::Collapse(TTreeNode* Node) {
    if (OnCollapsed) OnCollapsed(this, Node);
}

// Returns whether Node is selected afterwards; false means OnChanging refused and nothing moved.
// FSelected is stored before OnChange runs, so a handler reading the selection sees the new node.
// Null clears the selection and goes through the same events.
bool TCustomTreeView::SetSelected(TTreeNode* Node) {
    if (Node == FSelected) return true;
    if (!CanChange(Node)) return false;
    FSelected = Node;
    if (Node) ScrollIntoView(Node);
    Invalidate();
    Change(Node);
    return true;
}

void TCustomTreeView::UserSelect(TTreeNode* node) {
    // Null is ignored, so a click or key coming through here cannot clear the selection.
    if (node) SetSelected(node);
}

bool TCustomTreeView::ExpandNode(TTreeNode* Node) {
    // A node without children stops here before OnExpanding, so a handler that fills nodes on
    // demand needs at least one child in place first.
    if (!Node || Node->Expanded() || !Node->HasChildren()) return false;
    if (!CanExpand(Node)) return false;
    Node->SetExpanded(true);
    Expand(Node);
    return true;
}

bool TCustomTreeView::CollapseNode(TTreeNode* Node) {
    if (!Node || !Node->Expanded()) return false;
    if (!CanCollapse(Node)) return false;
    // Folding can move the selection to Node, so OnChanging and OnChange may run between
    // OnCollapsing and OnCollapsed.
    Node->SetExpanded(false);
    Collapse(Node);
    return true;
}

void TCustomTreeView::FullExpand() {
    // GetNext ignores folding, so changing flags during the walk skips no node. The expand events
    // are not raised.
    for (TTreeNode* n = Items().GetFirstNode(); n; n = n->GetNext())
        n->SetExpanded(true);
}

void TCustomTreeView::FullCollapse() {
    for (TTreeNode* n = Items().GetFirstNode(); n; n = n->GetNext())
        n->SetExpanded(false);
}

void TCustomTreeView::NodeDeleting(TTreeNode* node) {
    // Node null: every node goes.
    if (FSelected && (!node || IsInside(FSelected, node))) FSelected = nullptr;
    if (FHotNode && (!node || IsInside(FHotNode, node))) FHotNode = nullptr;
}

void TCustomTreeView::NodesChanged() {
    // Without a window nothing shows; the window's making lays the rows out.
    if (!FHandle) return;
    const int32_t rows = static_cast<int32_t>(RowNodes().size());
    // Keeps the last page full: when 30 rows shrink to 12 with 10 in view, a top row of 20 becomes
    // 2. This comes before the scroll bar update, which copies FTopRow.
    FTopRow = std::clamp(FTopRow, 0, std::max(0, rows - VisibleRowCount()));
    UpdateScrollBar();
    Invalidate();
}

void TCustomTreeView::UpdateScrollBar() {
    // Showing or hiding the bar can resize the client area, which leads through Resize and
    // NodesChanged back here; the flag stops that loop.
    if (!FHandle || FUpdatingBar) return;
    FUpdatingBar = true;
    const int32_t rows = static_cast<int32_t>(RowNodes().size()), visible = VisibleRowCount();
    SCROLLINFO si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    // The furthest position a bar reaches is nMax - nPage + 1. For 30 rows with 10 in view that is
    // 29 - 10 + 1 = 20, the same limit SetTopRow uses.
    si.nMax = rows > visible ? rows - 1 : 0;
    si.nPage = rows > visible ? static_cast<UINT>(visible) : 0;
    si.nPos = FTopRow;
    SetScrollInfo(FHandle, SB_VERT, &si, TRUE);
    FUpdatingBar = false;
}

void TCustomTreeView::SetTopRow(int32_t row) {
    const int32_t rows = static_cast<int32_t>(RowNodes().size());
    // Callers may pass a row past either end, as the mouse wheel does; it is pulled back here.
    row = std::clamp(row, 0, std::max(0, rows - VisibleRowCount()));
    if (row == FTopRow) return;
    FTopRow = row;
    UpdateScrollBar();
    Invalidate();
}

void TCustomTreeView::ScrollIntoView(const TTreeNode* node) {
    const int32_t row = RowOf(node);
    if (row < 0) return;
    // Scrolls no further than needed. With rows 5 to 14 in view, row 3 becomes the top row, while
    // row 17 gives 17 - 10 + 1 = 8 and lands at the bottom.
    if (row < FTopRow) SetTopRow(row);
    const int32_t visible = VisibleRowCount();
    if (row >= FTopRow + visible) SetTopRow(row - visible + 1);
}

// The header lives on this stack frame, so a receiver must not keep its address. The default
// answer, set in Dispatch, is 0.
LRESULT TCustomTreeView::SendNotify(UINT code) {
    NMHDR hdr;
    hdr.hwndFrom = FHandle;
    hdr.idFrom = FHandle ? static_cast<UINT_PTR>(GetDlgCtrlID(FHandle)) : 0;
    hdr.code = code;
    return Perform(CN_NOTIFY, hdr.idFrom, reinterpret_cast<LPARAM>(&hdr));
}

void TCustomTreeView::AdvanceStateImage(TTreeNode* Node) {
    if (!Node) return;
    const int32_t last = FStateImages ? FStateImages->Count() - 1 : 0;
    // Cycles from 1 to the last image and skips 0, which means no state image. With three images
    // the index goes 1, 2, 1, and an unset 0 becomes 1.
    Node->StateIndex = Node->StateIndex >= last || Node->StateIndex < 1 ? 1 : Node->StateIndex + 1;
    Invalidate();
}

void TCustomTreeView::MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
    if (button == mbLeft) {
        if (CanFocus() && !Focused()) SetFocus();
        // The hit and the node are worked out before any selecting or folding, which can scroll
        // the rows under the mouse. Both use the same row formula, so a button or item hit implies
        // that node is not null.
        const THitTests hits = GetHitTestInfoAt(x, y);
        const std::vector<TTreeNode*> rows = RowNodes();
        const int32_t row = y >= 0 ? FTopRow + y / RowHeight() : -1;
        TTreeNode* node = row >= 0 && row < static_cast<int32_t>(rows.size()) ? rows[row] : nullptr;
        const bool dbl = shift.Contains(ssDouble);
        if (hits.Contains(htOnButton)) {
            if (node->Expanded())
                CollapseNode(node);
            else
                ExpandNode(node);
        } else if (hits.Contains(htOnItem)) {
            UserSelect(node);
            // Handlers run by the selection may have destroyed the window, so it is checked before
            // the double click folds or unfolds.
            if (dbl && IsWindow(FHandle)) {
                if (node->Expanded())
                    CollapseNode(node);
                else
                    ExpandNode(node);
            }
        }
        if (dbl) {
            SendNotify(NM_DBLCLK);
        } else {
            const LRESULT answer = SendNotify(NM_CLICK);
            // A nonzero answer to the click notification keeps the check box from changing.
            if (answer == 0 && hits.Contains(htOnStateIcon) && CheckBoxStyle()) AdvanceStateImage(node);
            Click();
        }
    }
    TCustomControl::MouseDown(button, shift, x, y);
}

void TCustomTreeView::MouseMove(TShiftState shift, int32_t x, int32_t y) {
    if (HotTrack) {
        TTreeNode* hot = GetNodeAt(x, y);
        // Repaints only when the node under the mouse changes, not on each move.
        if (hot != FHotNode) {
            FHotNode = hot;
            Invalidate();
        }
    }
    TCustomControl::MouseMove(shift, x, y);
}

bool TCustomTreeView::DoMouseWheelDown(TShiftState shift, TPoint mousePos) {
    // The inherited handling goes first, and the view scrolls three rows only if that did not take
    // the wheel. The result is true even at the end of the list.
    if (!TCustomControl::DoMouseWheelDown(shift, mousePos)) SetTopRow(FTopRow + 3);
    return true;
}

bool TCustomTreeView::DoMouseWheelUp(TShiftState shift, TPoint mousePos) {
    if (!TCustomControl::DoMouseWheelUp(shift, mousePos)) SetTopRow(FTopRow - 3);
    return true;
}

void TCustomTreeView::KeyDown(uint16_t& key, TShiftState shift) {
    // Runs first so that inherited handling can change the key; one set to 0 there reaches the
    // default case and does nothing here.
    TCustomControl::KeyDown(key, shift);
    const std::vector<TTreeNode*> rows = RowNodes();
    if (rows.empty()) return;
    const int32_t n = static_cast<int32_t>(rows.size());
    const int32_t at = std::max(0, RowOf(FSelected));
    // One row less than a page, so a row of the old page stays in view.
    const int32_t page = std::max(1, VisibleRowCount() - 1);
    TTreeNode* sel = FSelected;
    switch (key) {
    case VK_UP:
        UserSelect(rows[std::max(0, at - 1)]);
        break;
    case VK_DOWN:
        // With nothing selected, at is 0 as well, so Down has to pick row 0 explicitly or it would
        // skip to the second row.
        UserSelect(rows[std::min(n - 1, sel ? at + 1 : 0)]);
        break;
    case VK_PRIOR:
        UserSelect(rows[std::max(0, at - page)]);
        break;
    case VK_NEXT:
        UserSelect(rows[std::min(n - 1, at + page)]);
        break;
    case VK_HOME:
        UserSelect(rows.front());
        break;
    case VK_END:
        UserSelect(rows.back());
        break;
    case VK_LEFT:
        if (!sel) break;
        // Left folds an open node first; on a folded or childless node it moves to the parent.
        if (sel->Expanded() && sel->HasChildren())
            CollapseNode(sel);
        else if (sel->Parent())
            UserSelect(sel->Parent());
        break;
    case VK_RIGHT:
        if (!sel || !sel->HasChildren()) break;
        if (!sel->Expanded())
            ExpandNode(sel);
        else
            UserSelect(sel->GetFirstChild());
        break;
    case VK_ADD:
        ExpandNode(sel);
        break;
    case VK_SUBTRACT:
        CollapseNode(sel);
        break;
    case VK_SPACE:
        if (sel && CheckBoxStyle()) AdvanceStateImage(sel);
        break;
    default:
        return;
    }
    // Marks the key as used, even when the selection could not move. Keys from the default case
    // returned earlier and keep their value.
    key = 0;
}

void TCustomTreeView::Dispatch(TMessage& m) {
    switch (m.Msg) {
    case CN_NOTIFY:
        m.Result = 0; // nothing of its own to say: the click goes on as usual
        return;
    case WM_VSCROLL:
        SetTopRow(ScrolledRow(FHandle, m.WParam, FTopRow, std::max(1, VisibleRowCount() - 1)));
        return;
    case WM_GETDLGCODE:
        // Asks for arrow keys, which dialog navigation would otherwise take before KeyDown sees
        // them.
        m.Result = DLGC_WANTARROWS | DLGC_WANTCHARS;
        return;
    default:
        break;
    }
    TCustomControl::Dispatch(m);
}

void TCustomTreeView::DoEnter() {
    // The selected row's colours depend on the focus, so gaining or losing it needs a repaint.
    Invalidate();
    TCustomControl::DoEnter();
}

void TCustomTreeView::DoExit() {
    Invalidate();
    TCustomControl::DoExit();
}

void TCustomTreeView::Resize() {
    TCustomControl::Resize();
    // A new height changes how many rows fit, so the top row and scroll bar are fitted again.
    NodesChanged();
}

void TCustomTreeView::Paint() {
    TCanvas* c = Canvas();
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(FColor);
    c->FillRect(ClientRect());
    const std::vector<TTreeNode*> rows = RowNodes();
    const int32_t h = RowHeight(), height = ClientHeight();
    const bool focused = Focused();
    for (int32_t row = FTopRow; row < static_cast<int32_t>(rows.size()); ++row) {
        TTreeNode* node = rows[row];
        const Layout l = LayoutOf(node, row);
        // Stops at the first row wholly below the client area, so a row cut off at the bottom is
        // still drawn.
        if (l.Top >= height) break;
        const int32_t cy = l.Top + h / 2;
        const int32_t levels = node->Level() + (ShowRoot ? 1 : 0);
        if (ShowLines && levels > 0) {
            c->Pen()->SetColor(clBtnShadow);
            c->Pen()->SetStyle(psDot);
            // The lines of ancestors that have siblings still to come run through this row.
            int32_t level = levels - 1;
            for (const TTreeNode* a = node->Parent(); a; a = a->Parent(), --level) {
                // Below level 1 the ancestor has no line column, which happens for top-level nodes
                // without ShowRoot. Otherwise its line uses the column of its own row: with an
                // indent of 19, level 2 gives x = 28.
                if (level < 1 || !a->GetNextSibling()) continue;
                const int32_t ax = (level - 1) * FIndent + FIndent / 2;
                c->MoveTo(ax, l.Top);
                c->LineTo(ax, l.Bottom);
            }
            const int32_t cx = l.ButtonLeft + FIndent / 2;
            // The very first top-level node has nothing above it, so its line starts at the row's
            // middle. A last sibling's line ends there.
            const bool above = node->Parent() || node->GetPrevSibling();
            c->MoveTo(cx, above ? l.Top : cy);
            c->LineTo(cx, node->GetNextSibling() ? l.Bottom : cy + 1);
            c->MoveTo(cx, cy);
            c->LineTo(l.ButtonRight, cy);
            c->Pen()->SetStyle(psSolid);
        }
        if (ShowButtons && node->HasChildren() && levels > 0) {
            const int32_t cx = l.ButtonLeft + FIndent / 2;
            // Nine pixels square around the line crossing, since the right and bottom edges are
            // exclusive. The horizontal stroke makes a minus, and a folded node gets the vertical
            // one for a plus.
            const TRect box = Rect(cx - 4, cy - 4, cx + 5, cy + 5);
            c->Brush()->SetColor(clWindow);
            c->FillRect(box);
            c->Brush()->SetColor(clBtnShadow);
            c->FrameRect(box);
            c->Pen()->SetColor(clWindowText);
            c->MoveTo(cx - 2, cy);
            c->LineTo(cx + 3, cy);
            if (!node->Expanded()) {
                c->MoveTo(cx, cy - 2);
                c->LineTo(cx, cy + 3);
            }
        }
        if (FStateImages && node->StateIndex > 0)
            FStateImages->Draw(c, l.StateLeft, l.Top + (h - FStateImages->Height()) / 2, node->StateIndex,
                               FEnabled);
        if (FImages) {
            const bool selected = node == FSelected;
            // A negative SelectedIndex falls back to the normal image, and a negative result draws
            // none. This choice ignores the focus, unlike the label's highlight below.
            const int32_t index =
                selected && node->SelectedIndex >= 0 ? node->SelectedIndex : node->ImageIndex;
            if (index >= 0)
                FImages->Draw(c, l.IconLeft, l.Top + (h - FImages->Height()) / 2, index, FEnabled);
        }
        const TRect label = Rect(l.LabelLeft, l.Top, l.LabelRight, l.Bottom);
        // Without the focus, HideSelection drops the highlight; otherwise the label keeps a
        // button-face background.
        const bool selected = node == FSelected && (focused || !HideSelection);
        c->Brush()->SetStyle(bsSolid);
        c->Brush()->SetColor(selected ? (focused ? clHighlight : clBtnFace) : FColor);
        c->FillRect(label);
        // Assigned again for each row, so a colour set for the previous row does not carry over.
        c->Font()->Assign(&FFont);
        if (selected && focused)
            c->Font()->SetColor(clHighlightText);
        else if (!FEnabled)
            c->Font()->SetColor(clGrayText);
        else if (HotTrack && node == FHotNode)
            c->Font()->SetColor(SysColor(COLOR_HOTLIGHT));
        c->Brush()->SetStyle(bsClear);
        // The text starts 2 pixels in, using part of the 4 that LayoutOf adds to the label's
        // width. DT_NOPREFIX keeps an ampersand in a node's text as it is.
        TRect text = Rect(label.Left + 2, label.Top, label.Right, label.Bottom);
        c->DrawText(text, node->Text, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
        if (node == FSelected && focused) c->DrawFocusRect(label);
    }
}

} // namespace vcl
