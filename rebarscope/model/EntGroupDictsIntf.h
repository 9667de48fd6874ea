// The host's dictionary of entity groups, which fills the viewer's check-box tree of entity types.
#pragma once

#include "rebarscope/model/HostIntf.h"

namespace vcl {
class TTreeView;
class TTreeNode;
} // namespace vcl

namespace rebarscope {

struct IEntGroupDicts : IUnknown {
    // 3: fills Tree with the groups and their entity types under a root node captioned RootText; Node is
    // the root made. Level-1 nodes carry their entity type number as their data. The viewer passes Flag
    // True, A 0, B -1, C 0.
    virtual void FillEntTypeTree(vcl::TTreeView* Tree, vcl::TTreeNode*& Node, bool Flag, int32_t A, int32_t B,
                                 int32_t C, const std::string& RootText) = 0;

protected:
    ~IEntGroupDicts() = default;
};

} // namespace rebarscope
