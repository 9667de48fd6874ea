// Node lists of the scene library: the ordered points that lines, polygons, contours and profiles are made
// of, with the arc generator that the element builders use for curved edges.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/glscene/GLVectorGeometry.h"

namespace glscene {

// How a node list joins its nodes: straight segments, or a natural cubic spline through them.
enum TLineSplineMode { lsmLines, lsmCubicSpline };

class TGLNodes {
public:
    // Called after every change, so that the owner can rebuild its geometry.
    std::function<void()> OnChange;

    void AddNode(double x, double y, double z);
    void AddNode(const TVector3& p) { AddNode(p.X, p.Y, p.Z); }
    // Room for count nodes in all, so that adding them one by one does not grow the list step by step.
    void Reserve(size_t count) { FItems.reserve(count); }
    // The nodes given, in place of those held: one change.
    void Assign(std::vector<TVector3> nodes);
    // Appends nbSegments + 1 nodes at center + (xRadius cos a, yRadius sin a, 0), a running from startAngle
    // to stopAngle (degrees) in equal steps; the first node lies at startAngle and the last at stopAngle. A
    // count below 1 adds nothing.
    void AddXYArc(double xRadius, double yRadius, double startAngle, double stopAngle, int32_t nbSegments,
                  const TVector3& center);
    int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
    // Both throw std::out_of_range for a bad index.
    const TVector3& operator[](int32_t index) const;
    void SetNode(int32_t index, const TVector3& p);
    void Delete(int32_t index);
    void Clear();
    const std::vector<TVector3>& Items() const { return FItems; }

private:
    void Changed();
    std::vector<TVector3> FItems;
};

// The points a spline through nodes passes: division points per segment between neighbouring nodes, then
// the last node. With fewer than three nodes, or a division below 2, the nodes themselves.
std::vector<TVector3> CubicSplinePoints(const std::vector<TVector3>& nodes, int32_t division);

} // namespace glscene
