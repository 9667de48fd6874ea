// Opening frames, slab bodies and prisms.
#include "rebarscope/model/Edo3DObject.h"

#include <algorithm>

#include "rebarscope/geometry/LineSeg2D.h"
#include "rebarscope/geometry/Point2D.h"
#include "rebarscope/geometry/Seg2DSet.h"

namespace rebarscope {

using glscene::TVector3;

// ----------------------------------------------------------------------------------------------- T3DBoard

TWPoint T3DBoard::GetOrigin() const {
    return WPoint(RefEdge.StartX, RefEdge.StartY);
}

double T3DBoard::GetAngle() const {
    return TCLineSeg2D::Angle(RefEdge);
}

// ----------------------------------------------------------------------------------------------- T3DPrism

namespace {

bool HasArcVertex(const TWXPoly& Poly) {
    return std::any_of(Poly.begin(), Poly.end(), [](const TWXPoint& v) { return v.Kind != ekLine; });
}

TVector3 Node(const TWXPoint& V, double Z) {
    return {V.X / 1000, V.Y / 1000, Z};
}

} // namespace

void T3DPrism::AddPolygon(const TWXPoly& Poly) {
    if (HasArcVertex(Poly)) return;
    if (FirstPoly.size() > 2) {
        if (SecondPoly.size() > 2) FirstPoly = SecondPoly;
        SecondPoly = Poly;
    } else {
        FirstPoly = Poly;
    }
}

glscene::TGLPolygon* T3DPrism::NewFace() {
    auto* face = AddNewChild<glscene::TGLPolygon>();
    face->Material.FrontProperties.Diffuse = {128 / 255.0f, 128 / 255.0f, 128 / 255.0f, 1}; // 8421504
    Faces.push_back(face);
    return face;
}

void T3DPrism::ClearFaces() {
    for (glscene::TGLPolygon* face : Faces) {
        Remove(face);
        delete face;
    }
    Faces.clear();
}

void T3DPrism::Build() {
    ClearFaces();
    const size_t n = FirstPoly.size();
    if (n < 3 || !(Height > 0)) return;
    const bool apex = SecondPoly.size() < 3;
    TWXPoly second = SecondPoly;
    if (apex) {
        const TWPoint c = TCPoint2D::Average(FirstPoly);
        second.assign(n, WXPoint(c.X, c.Y, 0, ekLine));
    }
    const size_t m = second.size();
    // Faces are wound counter-clockwise seen from outside, whichever way the polygons run, so their
    // normals point out of the body and light from outside falls on their front.
    const bool ccw = !TCSeg2DSet::IsClockwise(FirstPoly);
    auto addFace = [&](std::vector<TVector3> nodes) {
        if (!ccw) std::reverse(nodes.begin(), nodes.end());
        glscene::TGLPolygon* face = NewFace();
        for (const TVector3& p : nodes)
            face->Nodes.AddNode(p);
    };
    for (size_t i = 0; i < n; ++i) {
        const size_t j = (i + 1) % n;
        // A second polygon with another vertex count wraps instead of reading past its end.
        addFace({Node(FirstPoly[j], Height), Node(FirstPoly[i], Height), Node(second[i % m], 0),
                 Node(second[j % m], 0)});
    }
    if (Parts & glscene::espStartPolygon) {
        std::vector<TVector3> top;
        for (const TWXPoint& v : FirstPoly)
            top.push_back(Node(v, Height));
        addFace(top);
    }
    if ((Parts & glscene::espStopPolygon) && !apex) {
        std::vector<TVector3> bottom;
        for (const TWXPoint& v : second)
            bottom.push_back(Node(v, 0));
        std::reverse(bottom.begin(), bottom.end());
        addFace(bottom);
    }
}

} // namespace rebarscope
