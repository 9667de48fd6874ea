// A hook put on a check-box tree while a dialog is open: a right click selects the node under the mouse
// and opens the tree's menu there, and a changed tick selects its node. The tree's own handlers still run
// and are put back when the hook goes.
#pragma once

#include "rebarscope/controls/RichTreeView.h"

namespace rebarscope {

class THookTreeView {
public:
    THookTreeView(TRichTreeView* ATree, bool AHookStateChanged, bool AHookMouseDown);
    ~THookTreeView();
    THookTreeView(const THookTreeView&) = delete;
    THookTreeView& operator=(const THookTreeView&) = delete;

    void TreeMouseDown(vcl::TObject* Sender, vcl::TMouseButton Button, vcl::TShiftState Shift, int32_t X,
                       int32_t Y);
    void TreeStateChanged(vcl::TObject* Sender, vcl::TTreeNode* Node);

    bool HookMouseDown = false;
    TRichTreeView* Tree = nullptr;
    TRichNodeEvent SavedStateChanged;
    vcl::TMouseEvent SavedMouseDown;
    bool HookStateChanged = false;
    // The menu opens on the press; its own opening on the release is held off while the hook is on.
    bool SavedAutoPopup = true;
};

} // namespace rebarscope
