// The builders of wall openings: windows, doors and wall holes. An opening is cut into the bodies of its
// host wall, segment by segment when it turns a corner of the wall, and windows and doors get a frame
// body per segment, held by the group object the builder returns.
#pragma once

#include "rebarscope/model/CustomSolid.h"
#include "rebarscope/model/Edo3DObject.h"
#include "rebarscope/model/Edo3DObjectFerrox.h"
#include "rebarscope/model/Factory3D.h"

namespace rebarscope {

class T3DHole_Factory : public T3DExtend_Factory {
public:
    // Always a group: empty and untagged when the host wall was not built.
    SceneObjectPtr CreateObject(const ComPtr<IEntDrawObj>& Edo, const T3DFloorInfo& Floor) override;
    virtual void FillHoleData(const ComPtr<IEntDrawObj>& Edo, TWallHoleData& Hole);

    // The opening over the wall segments it covers (Axis in millimetres): each stretch of its plan line
    // goes on the segment that holds it, also when it lies flush against a corner of the axis or runs
    // against the axis. Raises EGeoError when the plan line's first point lies on no segment of the axis.
    static TPolyLineWallHole SplitHole(const TWXPolyline& Axis, const TWallHoleData& Hole);
    void CutHole(TPolyLineSideEx3DEDO& Wall, const TWallHoleData& Hole, int32_t SegIndex);
    // The frame body of the opening in wall segment SegIndex.
    SceneObjectPtr MakeOpeningBody(TPolyLineSideEx3DEDO& Wall, const TWallHoleData& Hole, int32_t SegIndex);

private:
    // SplitHole for a plan line whose first point lies on axis segment StartSeg (-1: on none).
    static TPolyLineWallHole SplitHoleAt(const TWXPolyline& Axis, const TWallHoleData& Hole,
                                         int32_t StartSeg);
};

class T3DWindow_Factory : public T3DHole_Factory {
public:
    void FillHoleData(const ComPtr<IEntDrawObj>& Edo, TWallHoleData& Hole) override;
    // Adjusts an arc frame's members before it is built; windows keep all four.
    virtual void AddFrame(TWindowObj& Frame);
};

class T3DDoor_Factory : public T3DWindow_Factory {
public:
    void FillHoleData(const ComPtr<IEntDrawObj>& Edo, TWallHoleData& Hole) override;
    // A door has no sill.
    void AddFrame(TWindowObj& Frame) override;
    // The door's bottom elevation in metres; a door given none stands on the storey's floor.
    double GetBottom(const ComPtr<IEntDrawObj>& Edo) override;
};

class T3DWallHole_Factory : public T3DHole_Factory {
public:
    void FillHoleData(const ComPtr<IEntDrawObj>& Edo, TWallHoleData& Hole) override;
};

// Puts the three opening builders into the factory table.
void InitializeHole_3DFactory();

} // namespace rebarscope
