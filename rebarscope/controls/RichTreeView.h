// The check-box tree: a tree view with a three-state check box in front of every node. Each node's state
// is its state image (state + 1: 1 unchecked, 2 checked, 3 grey); the control draws the boxes itself, asks
// its owner before a state changes and tells it afterwards, and with Auto3DCheck keeps parents and children
// consistent: ticking a node ticks all below it, and a parent shows checked, unchecked or grey by its
// children. States set between BeginStateUpdate and EndStateUpdate change silently.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/vcl/ImgList.h"
#include "platform/vcl/Streams.h"
#include "platform/vcl/TreeNodes.h"

namespace rebarscope {

enum class TRichCheckState : uint8_t { rcUnchecked = 0, rcChecked = 1, rcGrayed = 2 };
constexpr auto rcUnchecked = TRichCheckState::rcUnchecked;
constexpr auto rcChecked = TRichCheckState::rcChecked;
constexpr auto rcGrayed = TRichCheckState::rcGrayed;

class TRichTreeView;

class TRichTreeNode : public vcl::TTreeNode {
public:
    using vcl::TTreeNode::TTreeNode;
    // State image 2 reads as checked, 3 as grey, anything else as unchecked.
    TRichCheckState CheckState() const;
    void SetCheckState(TRichCheckState Value);
    // Copies the node and, from another check-box node, its state.
    void Assign(vcl::TTreeNode* Source) override;
};

class TRichTreeNodes : public vcl::TTreeNodes {
public:
    using vcl::TTreeNodes::TTreeNodes;
    // Copies the nodes, then each node's state by index from another check-box collection.
    void Assign(const vcl::TTreeNodes* Source) override;
};

using TRichNodeEvent = std::function<void(vcl::TObject* Sender, vcl::TTreeNode* Node)>;
using TRichStateChangingEvent =
    std::function<void(vcl::TObject* Sender, vcl::TTreeNode* Node, bool& AllowChange)>;

// A tree view of the class library, so that whoever fills a tree view can fill this one.
class TRichTreeView : public vcl::TTreeView {
public:
    explicit TRichTreeView(vcl::TComponent* AOwner);
    ~TRichTreeView() override;

    // The grey state exists; switching it off switches Auto3DCheck off too.
    bool AllowGrayed() const { return FAllowGrayed; }
    void SetAllowGrayed(bool Value);
    // Parents and children follow each other; only while AllowGrayed.
    bool Auto3DCheck() const { return FAuto3DCheck; }
    void SetAuto3DCheck(bool Value);
    bool Checkboxes() const { return FCheckboxes; }
    void SetCheckboxes(bool Value);
    bool Flat() const { return FFlat; }
    void SetFlat(bool Value);
    // The normal node images; with check boxes the states are kept across the change of style.
    void SetImages(vcl::TCustomImageList* Value);

    // Nothing for nil. Outside a state update: asks OnStateChanging, sets the state, then the follow-up
    // step (propagation with Auto3DCheck, OnStateChanged).
    void SetNodeState(vcl::TTreeNode* Node, TRichCheckState State);
    // rcUnchecked for nil.
    TRichCheckState GetNodeState(vcl::TTreeNode* Node) const;
    // Checked only; grey is not checked.
    bool IsNodeChecked(vcl::TTreeNode* Node) const;
    void BeginStateUpdate() { ++StateUpdateCount; }
    // Never below 0.
    void EndStateUpdate() {
        if (StateUpdateCount > 0) --StateUpdateCount;
    }

    TRichNodeEvent OnNodeClick;
    TRichNodeEvent OnNodeDblClick;
    TRichStateChangingEvent OnStateChanging;
    TRichNodeEvent OnStateChanged;

    // The states saved while the window is made again: one byte per node in index order.
    std::unique_ptr<vcl::TMemoryStream> SavedStates;
    // The box images (16 x 16), owned.
    std::unique_ptr<vcl::TImageList> StateImageList;
    int32_t StateUpdateCount = 0;
    // The size of the system's check box.
    int32_t CheckWidth = 0;
    int32_t CheckHeight = 0;

    // One 16 x 16 box image (0xAARRGGBB, rows top-down): the inner part of the system's box in a thin
    // flat frame, transparent around the box.
    std::vector<uint32_t> DrawCheckImage(TRichCheckState State, bool Enabled) const;

protected:
    vcl::TTreeNode* CreateNode() override;
    vcl::TTreeNodes* CreateNodes() override;
    void CreateWnd() override;
    void DestroyWnd() override;
    void Dispatch(vcl::TMessage& Message) override;
    void MouseDown(vcl::TMouseButton Button, vcl::TShiftState Shift, int32_t X, int32_t Y) override;
    void KeyDown(uint16_t& Key, vcl::TShiftState Shift) override;

private:
    bool AllowChange(vcl::TTreeNode* Node);
    void StateChanged(vcl::TTreeNode* Node, TRichCheckState Old);
    void DescendantsFollow(vcl::TTreeNode* Node, bool Checked);
    void RecomputeAncestors(vcl::TTreeNode* Node);
    void ApplyCheckStyle();
    void SaveStates();
    void RestoreStates();

    bool FAllowGrayed = false;
    bool FAuto3DCheck = false;
    bool FCheckboxes = false;
    bool FFlat = false;
};

} // namespace rebarscope
