// The builder of sumps: a sump has no body of its own; it cuts its outline out of the raft it belongs to
// and out of every other raft its outline crosses, each raft getting only the part that lies in it.
#pragma once

#include "rebarscope/model/Factory3D.h"

namespace rebarscope {

class TSump_3DFactory : public T3DExtend_Factory {
public:
    // Always nothing: the sump changes the rafts' bodies.
    SceneObjectPtr CreateObject(const ComPtr<IEntDrawObj>& Edo, const T3DFloorInfo& Floor) override;
};

// The parts of Sump that lie inside Raft (millimetres). Sump itself when the two cannot be intersected.
TWXPolyArray SumpPartsInRaft(const TWXPoly& Sump, const TWXPoly& Raft);

void InitializeSump_3DFactory();

} // namespace rebarscope
