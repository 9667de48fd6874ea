// The check-box tree view.
#include "rebarscope/controls/RichTreeView.h"

#include <functional>

#include "platform/vcl/Graphics.h"
#include "platform/vcl/Themes.h"
#include "platform/win32/ControlMessages.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/Input.h"
#include "platform/win32/Resource.h"

namespace rebarscope {

namespace {

// Keeps a three-state check mark on each tree node in the node's StateIndex and draws the box
// pictures for it. A change by mouse, Space or SetNodeState is first put to OnStateChanging, then
// written, then passed to StateChanged, which spreads it to descendants and ancestors under
// Auto3DCheck and tells OnStateChanged. StateUpdateCount is the shared switch: while it is above
// zero SetNodeState only writes, and both the spreading and the restoring rely on that. States
// outlive a remade window through a byte stream filled before the old window goes and read back by
// ApplyCheckStyle.
TRichCheckState StateOfIndex(int32_t Index) {
    switch (Index) {
    case 2:
        return rcChecked;
    case 3:
        return rcGrayed;
    default:
        return rcUnchecked;
    }
}

// Inverse of StateOfIndex: 0, 1 and 2 become 1, 2 and 3. Index 0 is left free, since a tree view
// takes it to mean no state image at all.
int32_t IndexOfState(TRichCheckState State) {
    return static_cast<int32_t>(State) + 1;
}

// The native item's state image, shown at once.
void PutState(vcl::TTreeNode* Node, TRichCheckState State) {
    // Compares raw indexes, not decoded states: a node at index 0 already reads as unchecked, yet
    // still has to be given index 1 to show a box.
    if (Node->StateIndex == IndexOfState(State)) return;
    Node->StateIndex = IndexOfState(State);
    if (vcl::TCustomTreeView* view = Node->TreeView())
        if (view->HandleAllocated()) view->Invalidate();
}

// What the descendants of a node hold together.
enum class TCombined { AllChecked, AllUnchecked, Mixed };

// Depth first; none gives all checked, a grey one or a mix ends the walk as mixed.
TCombined CombineDescendants(vcl::TTreeNode* Node) {
    // Both flags are shared by every level of the walk, so a checked child and an unchecked
    // grandchild already count as a mix. The lambda returns false to stop at once and true to go
    // on.
    bool checked = false, unchecked = false;
    std::function<bool(vcl::TTreeNode*)> walk = [&](vcl::TTreeNode* n) {
        for (vcl::TTreeNode* c = n->GetFirstChild(); c; c = c->GetNextSibling()) {
            const TRichCheckState s = StateOfIndex(c->StateIndex);
            if (s == rcGrayed) return false;
            (s == rcChecked ? checked : unchecked) = true;
            if (checked && unchecked) return false;
            if (!walk(c)) return false;
        }
        return true;
    };
    if (!walk(Node)) return TCombined::Mixed;
    // The walk stops once both flags are set, so at most one is set here. A leaf sets neither and
    // comes out as AllChecked.
    return unchecked ? TCombined::AllUnchecked : TCombined::AllChecked;
}

} // namespace

// ---- nodes -------------------------------------------------------------------------------------------

TRichCheckState TRichTreeNode::CheckState() const {
    return StateOfIndex(StateIndex);
}

// Writes straight to the node: no OnStateChanging, no OnStateChanged, and parents and children
// stay as they are.
void TRichTreeNode::SetCheckState(TRichCheckState Value) {
    PutState(this, Value);
}

void TRichTreeNode::Assign(vcl::TTreeNode* Source) {
    vcl::TTreeNode::Assign(Source);
    if (auto* rich = dynamic_cast<TRichTreeNode*>(Source)) SetCheckState(rich->CheckState());
}

// States are copied in a second pass, once the inherited call has made the nodes, and matched by
// position. The loop stops at the shorter of the two collections.
void TRichTreeNodes::Assign(const vcl::TTreeNodes* Source) {
    vcl::TTreeNodes::Assign(Source);
    auto* rich = dynamic_cast<const TRichTreeNodes*>(Source);
    if (!rich) return;
    for (int32_t i = 0; i < Count() && i < rich->Count(); ++i)
        if (auto* node = dynamic_cast<TRichTreeNode*>(Item(i)))
            node->SetCheckState(StateOfIndex(rich->Item(i)->StateIndex));
}

// ---- the view ----------------------------------------------------------------------------------------

TRichTreeView::TRichTreeView(vcl::TComponent* AOwner) : vcl::TTreeView(AOwner) {
    // The standard bitmap of every check-box face: four columns by three rows.
    if (HBITMAP boxes = LoadBitmap(nullptr, MAKEINTRESOURCE(OBM_CHECKBOXES))) {
        // The size of one face comes from the whole bitmap: 52 by 39 pixels would give 13 by 13.
        // If the bitmap cannot be loaded both sizes stay 0, and DrawCheckImage then returns a
        // fully transparent picture.
        BITMAP bm{};
        GetObject(boxes, sizeof bm, &bm);
        CheckWidth = bm.bmWidth / 4;
        CheckHeight = bm.bmHeight / 3;
        DeleteObject(boxes);
    }
}

TRichTreeView::~TRichTreeView() = default;

// Nodes made here are TRichTreeNode, which is what the casts in the Assign methods look for.
vcl::TTreeNode* TRichTreeView::CreateNode() {
    auto* node = new TRichTreeNode(&Items());
    // A new item of a tree with check boxes shows the unchecked box, as the native control gives it.
    if (FCheckboxes) node->StateIndex = IndexOfState(rcUnchecked);
    return node;
}

vcl::TTreeNodes* TRichTreeView::CreateNodes() {
    return new TRichTreeNodes(this);
}

// Switching grey on again does not bring Auto3DCheck back; it has to be set anew.
void TRichTreeView::SetAllowGrayed(bool Value) {
    FAllowGrayed = Value;
    if (!Value) FAuto3DCheck = false;
}

void TRichTreeView::SetAuto3DCheck(bool Value) {
    FAuto3DCheck = Value && FAllowGrayed;
}

// Without a window the flag is only remembered, and CreateWnd applies it later.
void TRichTreeView::SetCheckboxes(bool Value) {
    if (FCheckboxes == Value) return;
    FCheckboxes = Value;
    if (HandleAllocated()) ApplyCheckStyle();
}

void TRichTreeView::SetFlat(bool Value) {
    if (FFlat == Value) return;
    FFlat = Value;
    if (HandleAllocated()) ApplyCheckStyle();
}

// The states are saved before the inherited call and put back by ApplyCheckStyle after it, so
// whatever that call does to the state images, the boxes end as they were.
void TRichTreeView::SetImages(vcl::TCustomImageList* Value) {
    if (FCheckboxes && HandleAllocated()) SaveStates();
    vcl::TCustomTreeView::SetImages(Value);
    if (HandleAllocated()) ApplyCheckStyle();
}

TRichCheckState TRichTreeView::GetNodeState(vcl::TTreeNode* Node) const {
    return Node ? StateOfIndex(Node->StateIndex) : rcUnchecked;
}

bool TRichTreeView::IsNodeChecked(vcl::TTreeNode* Node) const {
    return GetNodeState(Node) == rcChecked;
}

// Without a handler every change is allowed. A handler refuses by setting the flag to false.
bool TRichTreeView::AllowChange(vcl::TTreeNode* Node) {
    bool allow = true;
    if (OnStateChanging) OnStateChanging(this, Node, allow);
    return allow;
}

// The owner is asked even when State equals the present state; StateChanged then sees no
// difference and tells nothing. Inside a state update the write is all that happens, which keeps
// the spreading from calling itself again for each node.
void TRichTreeView::SetNodeState(vcl::TTreeNode* Node, TRichCheckState State) {
    if (!Node) return;
    if (StateUpdateCount > 0) {
        PutState(Node, State);
        return;
    }
    const TRichCheckState old = GetNodeState(Node);
    if (!AllowChange(Node)) return;
    PutState(Node, State);
    StateChanged(Node, old);
}

// Common last step for clicks, Space and code, called with the new state already on the node. Old
// is the state before the change; if nothing moved, as after a refusal, it returns at once.
void TRichTreeView::StateChanged(vcl::TTreeNode* Node, TRichCheckState Old) {
    if (!Node || GetNodeState(Node) == Old) return;
    const TRichCheckState now = GetNodeState(Node);
    const bool checked = now == rcChecked;
    // The node is grey already, so this writes nothing; its effect is that OnStateChanging is
    // asked a second time. The nested StateChanged finds no difference and returns.
    if (now == rcGrayed) SetNodeState(Node, rcGrayed);
    if (FAuto3DCheck) {
        // From here to EndStateUpdate the writes are silent, so one click that alters six nodes is
        // told once, for the node clicked.
        BeginStateUpdate();
        try {
            // A user cannot leave a parent grey: grey is what its children make it.
            if (GetNodeState(Node) == rcGrayed) SetNodeState(Node, rcUnchecked);
            // For a box that arrived grey, checked is false, so the descendants are unticked along
            // with it. Ancestors come last because they are worked out from the finished children.
            DescendantsFollow(Node, checked);
            RecomputeAncestors(Node);
        } catch (...) {
            // The count must fall on this path too, or every later SetNodeState would stay silent.
            EndStateUpdate();
            throw;
        }
        EndStateUpdate();
    }
    // Told after the update has ended, so a handler that sets states itself is asked and told as
    // usual.
    if (OnStateChanged) OnStateChanged(this, Node);
}

void TRichTreeView::DescendantsFollow(vcl::TTreeNode* Node, bool Checked) {
    const TCombined all = CombineDescendants(Node);
    // Spares the writes when everything below already agrees. A leaf counts as AllChecked, so
    // unticking one goes on to a loop that finds no children.
    if (all == (Checked ? TCombined::AllChecked : TCombined::AllUnchecked)) return;
    const TRichCheckState s = Checked ? rcChecked : rcUnchecked;
    std::function<void(vcl::TTreeNode*)> set = [&](vcl::TTreeNode* n) {
        for (vcl::TTreeNode* c = n->GetFirstChild(); c; c = c->GetNextSibling()) {
            SetNodeState(c, s);
            set(c);
        }
    };
    set(Node);
}

// Works from the parent upwards and looks only at direct children, which is enough because each
// level is settled before the one above reads it. Children checked, checked, unchecked make a grey
// parent; one grey child is enough as well.
void TRichTreeView::RecomputeAncestors(vcl::TTreeNode* Node) {
    for (vcl::TTreeNode* p = Node->Parent(); p; p = p->Parent()) {
        bool checked = false, unchecked = false, grey = false;
        for (vcl::TTreeNode* c = p->GetFirstChild(); c; c = c->GetNextSibling())
            switch (GetNodeState(c)) {
            case rcChecked:
                checked = true;
                break;
            case rcUnchecked:
                unchecked = true;
                break;
            case rcGrayed:
                grey = true;
                break;
            }
        SetNodeState(p, grey || (checked && unchecked) ? rcGrayed : checked ? rcChecked : rcUnchecked);
    }
}

std::vector<uint32_t> TRichTreeView::DrawCheckImage(TRichCheckState State, bool Enabled) const {
    vcl::TBitmap bmp;
    bmp.SetSize(16, 16);
    HDC dc = bmp.Canvas()->Handle();
    const vcl::TRect r(0, 2, 15, 15);
    vcl::TRect b;
    // Centres the box in r, which is 15 wide and 13 high. A 13 by 13 box lands at left 1, top 2,
    // right 14, bottom 15.
    b.Left = r.Left + (r.Width() - CheckWidth) / 2;
    b.Top = r.Top + (r.Height() - CheckHeight) / 2;
    b.Right = b.Left + CheckWidth;
    b.Bottom = b.Top + CheckHeight;
    const int saved = SaveDC(dc);
    // Two pixels are clipped off each side, so the system's own border is left out and only the
    // inside with its mark is drawn.
    IntersectClipRect(dc, b.Left + 2, b.Top + 2, b.Right - 2, b.Bottom - 2);
    if (vcl::ThemeServices()->ThemesEnabled()) {
        vcl::TThemedButton face;
        switch (State) {
        case rcChecked:
            face = Enabled ? vcl::tbCheckBoxCheckedNormal : vcl::tbCheckBoxCheckedDisabled;
            break;
        case rcGrayed:
            face = Enabled ? vcl::tbCheckBoxMixedNormal : vcl::tbCheckBoxMixedDisabled;
            break;
        default:
            face = Enabled ? vcl::tbCheckBoxUncheckedNormal : vcl::tbCheckBoxUncheckedDisabled;
            break;
        }
        vcl::ThemeServices()->DrawElement(dc, vcl::ThemeServices()->GetElementDetails(face), r);
    } else {
        UINT flags = DFCS_BUTTONCHECK;
        if (State == rcChecked) flags |= DFCS_CHECKED;
        if (State == rcGrayed) flags |= DFCS_CHECKED | DFCS_BUTTON3STATE;
        if (!Enabled) flags |= DFCS_INACTIVE;
        RECT box{b.Left, b.Top, b.Right, b.Bottom};
        DrawFrameControl(dc, &box, DFC_BUTTON, flags);
    }
    // Lifts the inner clip, which would otherwise cut away the frame drawn next.
    RestoreDC(dc, saved);
    // The thin flat frame inside the box's own edge.
    const int saved2 = SaveDC(dc);
    IntersectClipRect(dc, b.Left, b.Top, b.Right, b.Bottom);
    vcl::TCanvas* c = bmp.Canvas();
    const vcl::TBrushStyle oldStyle = c->Brush()->Style();
    const vcl::TColor oldPen = c->Pen()->Color();
    // Rectangle fills as well as outlines; the clear brush keeps it from painting over the mark.
    c->Brush()->SetStyle(vcl::bsClear);
    c->Pen()->SetColor(vcl::clBtnShadow);
    c->Rectangle(b.Left + 1, b.Top + 1, b.Right - 1, b.Bottom - 1);
    c->Brush()->SetStyle(oldStyle);
    c->Pen()->SetColor(oldPen);
    RestoreDC(dc, saved2);

    // Starts fully transparent, and only pixels within the box are made opaque.
    std::vector<uint32_t> px(16 * 16, 0);
    for (int32_t y = 0; y < 16; ++y) {
        const uint32_t* row = bmp.ScanLine(y);
        for (int32_t x = 0; x < 16; ++x)
            if (x >= b.Left && x < b.Right && y >= b.Top && y < b.Bottom)
                px[static_cast<size_t>(y * 16 + x)] = 0xFF000000u | (row[x] & 0xFFFFFF);
    }
    return px;
}

void TRichTreeView::ApplyCheckStyle() {
    const LONG_PTR style = GetWindowLongPtr(Handle(), GWL_STYLE);
    SetWindowLongPtr(Handle(), GWL_STYLE,
                     FCheckboxes ? style | LONG_PTR{TVS_CHECKBOXES} : style & ~LONG_PTR{TVS_CHECKBOXES});
    if (!FCheckboxes) {
        SetStateImages(nullptr);
        return;
    }
    // The list is built once and then reused, so Enabled and AllowGrayed count as they stand at
    // that moment.
    if (!StateImageList) {
        StateImageList = std::make_unique<vcl::TImageList>(nullptr);
        StateImageList->SetSize(16, 16);
        // Fills position 0, which no state uses, so that unchecked, checked and grey fall on 1, 2
        // and 3 as in IndexOfState.
        StateImageList->AddPixels(DrawCheckImage(rcGrayed, Enabled()));
        StateImageList->AddPixels(DrawCheckImage(rcUnchecked, Enabled()));
        StateImageList->AddPixels(DrawCheckImage(rcChecked, Enabled()));
        if (FAllowGrayed) StateImageList->AddPixels(DrawCheckImage(rcGrayed, true));
        // The change link: a changed list is handed to the native control again.
        StateImageList->OnChange = [this](vcl::TObject*) {
            if (HandleAllocated() && FCheckboxes) SetStateImages(StateImageList.get());
        };
    }
    SetStateImages(StateImageList.get());
    // Also runs when nothing was saved; each node then gets the index of the state it already
    // reads as.
    RestoreStates();
}

// Writes one byte per node in index order and rewinds, so that RestoreStates reads from the first
// node.
void TRichTreeView::SaveStates() {
    if (!SavedStates) SavedStates = std::make_unique<vcl::TMemoryStream>();
    SavedStates->Clear();
    for (int32_t i = 0; i < Items().Count(); ++i) {
        const auto b = static_cast<uint8_t>(GetNodeState(Items().Item(i)));
        SavedStates->Write(&b, 1);
    }
    SavedStates->Seek(0, vcl::TSeekOrigin::soBeginning);
}

void TRichTreeView::RestoreStates() {
    // Restored silently: a window made again is no change of the user's, so nothing is asked or told, and a
    // handler that would refuse cannot lose what was shown.
    BeginStateUpdate();
    for (int32_t i = 0; i < Items().Count(); ++i) {
        vcl::TTreeNode* node = Items().Item(i);
        // Without a saved stream the node keeps the state it holds (none reads as unchecked).
        TRichCheckState s = GetNodeState(node);
        if (SavedStates) {
            uint8_t b = 0;
            // Nodes beyond the end of the stream become unchecked, as does any byte above 2.
            if (SavedStates->Read(&b, 1) != 1) b = 0;
            s = b <= static_cast<uint8_t>(rcGrayed) ? static_cast<TRichCheckState>(b) : rcUnchecked;
        }
        SetNodeState(node, s);
    }
    EndStateUpdate();
    // Dropped after use, so that a later ApplyCheckStyle, say from SetFlat, keeps the current
    // states instead of bringing back old ones.
    SavedStates.reset();
}

void TRichTreeView::CreateWnd() {
    vcl::TCustomTreeView::CreateWnd();
    ApplyCheckStyle();
}

// Saves while the nodes can still be read; CreateWnd restores through ApplyCheckStyle.
void TRichTreeView::DestroyWnd() {
    if (FCheckboxes) SaveStates();
    vcl::TCustomTreeView::DestroyWnd();
}

// The state is read before and after the inherited handling, and the difference is what
// StateChanged acts on. The asking happens in Dispatch, on the click notification. A click beside
// the nodes gives a null node, which both calls accept.
void TRichTreeView::MouseDown(vcl::TMouseButton Button, vcl::TShiftState Shift, int32_t X, int32_t Y) {
    if (Button != vcl::mbLeft) {
        vcl::TCustomTreeView::MouseDown(Button, Shift, X, Y);
        return;
    }
    vcl::TTreeNode* node = GetNodeAt(X, Y);
    const TRichCheckState old = GetNodeState(node);
    vcl::TCustomTreeView::MouseDown(Button, Shift, X, Y);
    StateChanged(node, old);
}

void TRichTreeView::KeyDown(uint16_t& Key, vcl::TShiftState Shift) {
    vcl::TTreeNode* node = Selected();
    if (Key != VK_SPACE || !node) {
        vcl::TCustomTreeView::KeyDown(Key, Shift);
        return;
    }
    // Space is asked about here, before the inherited handling; a refusal clears the key and skips
    // that handling.
    if (!AllowChange(node)) {
        Key = 0;
        return;
    }
    const TRichCheckState old = GetNodeState(node);
    vcl::TCustomTreeView::KeyDown(Key, Shift);
    StateChanged(node, old);
}

void TRichTreeView::Dispatch(vcl::TMessage& Message) {
    if (Message.Msg == vcl::CN_NOTIFY && Message.LParam) {
        const auto* hdr = reinterpret_cast<const NMHDR*>(Message.LParam);
        if (hdr->code == NM_CLICK) {
            // The click notification carries no position, so the cursor is read and turned into
            // client coordinates.
            POINT p{};
            GetCursorPos(&p);
            ::ScreenToClient(Handle(), &p);
            const vcl::THitTests hit = GetHitTestInfoAt(p.x, p.y);
            vcl::TTreeNode* node = GetNodeAt(p.x, p.y);
            if (node && hit.Contains(vcl::htOnStateIcon) && !AllowChange(node)) {
                // A non-zero answer keeps the native control from advancing the box.
                Message.Result = 1;
                return;
            }
            if (node && hit.Contains(vcl::htOnItem) && OnNodeClick) OnNodeClick(this, node);
        } else if (hdr->code == NM_DBLCLK) {
            // Selected may be null, so a handler has to cope with a null node.
            if (OnNodeDblClick) OnNodeDblClick(this, Selected());
        }
    }
    vcl::TCustomTreeView::Dispatch(Message);
}

} // namespace rebarscope
