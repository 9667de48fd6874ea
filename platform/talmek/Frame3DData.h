// The records of an animation's frames as the UI core hands them between a view and a design's frame
// generator: per frame the range of the values it shows, the box it fills and the frame object that draws
// it, and the records of each drawing in frame order.
#pragma once

#include <cfloat>
#include <map>
#include <vector>

class IFrame3D;
class INamedDrawing3D;

class CFrame3DData {
public:
    // Empty ranges: a record the generator leaves unfilled widens no range or box it is merged into.
    double m_valueMin = DBL_MAX;
    double m_valueMax = -DBL_MAX;
    double m_boxMin[3] = {DBL_MAX, DBL_MAX, DBL_MAX};
    double m_boxMax[3] = {-DBL_MAX, -DBL_MAX, -DBL_MAX};
    // Made by the generator; its owner of the record disposes of it (IFrame3D::Discard).
    IFrame3D* m_frame = nullptr;

    bool HasValueRange() const { return m_valueMin <= m_valueMax; }
    bool HasBox() const {
        return m_boxMin[0] <= m_boxMax[0] && m_boxMin[1] <= m_boxMax[1] && m_boxMin[2] <= m_boxMax[2];
    }
};

// The records of each drawing, in frame order. The records belong to the caller's frame stores.
class CDrawingFramesMap : public std::map<INamedDrawing3D*, std::vector<CFrame3DData*>> {};
