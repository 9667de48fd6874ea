// The tree hook.
#include "rebarscope/viewer/HookTreeView.h"

#include "platform/vcl/Menus.h"

namespace rebarscope {

// Swaps in its own state-change and mouse-down handlers for as long as the object lives. The
// constructor copies the tree's handlers before it installs lambdas that capture this, and the
// destructor writes the copies back. The replacements pass each event on to the copies, so the
// tree must outlive the hook, and hooks stacked on one tree must go in reverse order.
THookTreeView::THookTreeView(TRichTreeView* ATree, bool AHookStateChanged, bool AHookMouseDown)
    : HookMouseDown(AHookMouseDown), Tree(ATree), SavedStateChanged(ATree->OnStateChanged),
      SavedMouseDown(ATree->OnMouseDown), HookStateChanged(AHookStateChanged) {
    if (HookStateChanged)
        Tree->OnStateChanged = [this](vcl::TObject* s, vcl::TTreeNode* n) { TreeStateChanged(s, n); };
    if (HookMouseDown && Tree->PopupMenu) {
        SavedAutoPopup = Tree->PopupMenu->AutoPopup;
        Tree->PopupMenu->AutoPopup = false;
    }
    if (HookMouseDown)
        Tree->OnMouseDown = [this](vcl::TObject* s, vcl::TMouseButton b, vcl::TShiftState sh, int32_t x,
                                   int32_t y) { TreeMouseDown(s, b, sh, x, y); };
}

THookTreeView::~THookTreeView() {
    Tree->OnStateChanged = SavedStateChanged;
    Tree->OnMouseDown = SavedMouseDown;
    if (HookMouseDown && Tree->PopupMenu) Tree->PopupMenu->AutoPopup = SavedAutoPopup;
}

void THookTreeView::TreeMouseDown(vcl::TObject* Sender, vcl::TMouseButton Button, vcl::TShiftState Shift,
                                  int32_t X, int32_t Y) {
    if (Button == vcl::TMouseButton::mbRight) {
        // The node is selected before the menu opens, so menu code sees the clicked node. A click
        // on empty space keeps the old selection and still opens the menu.
        if (vcl::TTreeNode* node = Tree->GetNodeAt(X, Y)) {
            Tree->SetSelected(node);
            if (Tree->CanFocus()) Tree->SetFocus();
        }
        if (Tree->PopupMenu) {
            const vcl::TPoint p = Tree->ClientToScreen(vcl::Point(X, Y));
            Tree->PopupMenu->PopupComponent = Tree;
            Tree->PopupMenu->Popup(p.X, p.Y);
        }
    }
    if (SavedMouseDown) SavedMouseDown(Sender, Button, Shift, X, Y);
}

void THookTreeView::TreeStateChanged(vcl::TObject* Sender, vcl::TTreeNode* Node) {
    if (SavedStateChanged) SavedStateChanged(Sender, Node);
    Tree->SetSelected(Node);
}

} // namespace rebarscope
