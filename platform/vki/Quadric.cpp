// Cylinder facets as quadrilaterals with flat or smooth normals.
#include "platform/vki/Quadric.h"

#include "platform/vki/Error.h"

#include <cmath>
#include <numbers>

// Approximates the side of a cylinder or cone by flat four-cornered facets and sends each one to a
// drawing function as a polygon with normals. A drawing function must be attached with
// vgl_QuadricSetObject before vgl_QuadricCylinder is called; normals and slices have defaults and
// stay in force for later cylinders. The quadric only borrows the drawing function, so that must
// live as long as it is drawn with.
vgl_Quadric* vgl_QuadricBegin() {
    return new vgl_Quadric;
}
void vgl_QuadricEnd(vgl_Quadric* quadric) {
    delete quadric;
}

void vgl_QuadricSetObject(vgl_Quadric* quadric, int32_t kind, void* object) {
    if (!quadric) {
        vut_ErrorRaise("vgl_QuadricSetObject", VUT_ENULLOBJECT, "null quadric");
        return;
    }
    if (kind != VGL_DRAWFUN) {
        vut_ErrorRaise("vgl_QuadricSetObject", VUT_EBADENUM, "a quadric takes only a drawing function");
        return;
    }
    quadric->df = static_cast<vgl_DrawFun*>(object);
}

void vgl_QuadricSetParami(vgl_Quadric* quadric, int32_t type, int32_t value) {
    if (!quadric) {
        vut_ErrorRaise("vgl_QuadricSetParami", VUT_ENULLOBJECT, "null quadric");
        return;
    }
    // An unknown type and a value out of range both end in the last branch, which leaves the old
    // setting in place.
    if (type == VGL_QUADRIC_NORMALS && (value == 1 || value == 2))
        quadric->normals = value;
    else if (type == VGL_QUADRIC_SLICES && value >= 3 && value <= 256)
        quadric->slices = value;
    else
        vut_ErrorRaise("vgl_QuadricSetParami", VUT_EVALUE, "unknown quadric parameter or value");
}

void vgl_QuadricCylinder(vgl_Quadric* quadric, float base, float top, float height) {
    if (!quadric) {
        vut_ErrorRaise("vgl_QuadricCylinder", VUT_ENULLOBJECT, "null quadric");
        return;
    }
    if (!quadric->df) {
        vut_ErrorRaise("vgl_QuadricCylinder", VUT_EOPERATION, "quadric has no drawing function");
        return;
    }
    const int32_t n = quadric->slices;
    // The side's normal leans by the slope of the radius along the height.
    const double slope = height != 0 ? (double(base) - top) / height : 0;
    // Radial and axial parts of a normal of length 1. With base 2, top 1 and height 1 the slope is
    // 1 and both parts are about 0.707, so the normal tips upwards as the side narrows. Height 0
    // counts as slope 0, which avoids the division and gives a purely radial normal.
    const double nz = slope / std::sqrt(1 + slope * slope), nr = 1 / std::sqrt(1 + slope * slope);
    for (int32_t k = 0; k < n; ++k) {
        // With 16 slices facet 0 runs from 0 to 22.5 degrees, and facet 1 starts at the angle
        // where it ended.
        const double a0 = 2 * std::numbers::pi * k / n, a1 = 2 * std::numbers::pi * (k + 1) / n;
        const double c0 = std::cos(a0), s0 = std::sin(a0), c1 = std::cos(a1), s1 = std::sin(a1);
        // The corners run counterclockwise seen from outside when the height is positive. A radius
        // of 0 makes two corners coincide, leaving a triangle.
        const float pts[4][3] = {{float(base * c0), float(base * s0), 0},
                                 {float(base * c1), float(base * s1), 0},
                                 {float(top * c1), float(top * s1), height},
                                 {float(top * c0), float(top * s0), height}};
        // Smooth normals follow the angle of each corner, so neighbouring facets agree along their
        // shared edge and no crease shows.
        if (quadric->normals == 2) {
            const float nrm[4][3] = {{float(nr * c0), float(nr * s0), float(nz)},
                                     {float(nr * c1), float(nr * s1), float(nz)},
                                     {float(nr * c1), float(nr * s1), float(nz)},
                                     {float(nr * c0), float(nr * s0), float(nz)}};
            quadric->df->Polygon(VGL_POLYGON, 4, pts, nrm);
        } else {
            // A flat facet uses the normal at its middle angle for all corners, 11.25 degrees for
            // facet 0 of 16.
            const double cm = std::cos((a0 + a1) / 2), sm = std::sin((a0 + a1) / 2);
            const float nrm[4][3] = {{float(nr * cm), float(nr * sm), float(nz)},
                                     {float(nr * cm), float(nr * sm), float(nz)},
                                     {float(nr * cm), float(nr * sm), float(nz)},
                                     {float(nr * cm), float(nr * sm), float(nz)}};
            quadric->df->Polygon(VGL_POLYGON, 4, pts, nrm);
        }
    }
}
