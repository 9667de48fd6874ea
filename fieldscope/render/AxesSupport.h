// What the orientation decorations (the rectangular and polar axes, the triad and the coordinate-system
// symbol) share: the cut of long axis labels and the matrix of a frame given by its axes.
#pragma once

#include "platform/zorvik/AString.h"

struct vgl_Xfm;
struct vis_VisContext;
struct vis_ColorMap;
struct vis_Triad;
struct vis_Glyph;

namespace axes_support {
// A label longer than size characters keeps its first size - 3 characters followed by "..."; a size of
// 3 or less leaves "..." alone, since a negative cut would keep more than it was asked to.
AString CutLabel(const AString& label, int size);
// Column-major 4x4 matrix whose first three columns are the axes x, y, z and whose translation is origin.
void FrameMatrix(const double x[3], const double y[3], const double z[3], const double origin[3],
                 float m[16]);
// The same for the frame of a z and a y direction: its x axis is y x z.
void FrameMatrixZY(const double z[3], const double y[3], const double origin[3], float m[16]);

// The kit objects of the rectangular and polar axes, begun together and ended together: the transform,
// the visualisation context (refinement 2, the given shading and line width), the colour map of the three
// axis colours and the glyph bound to the two.
class GlyphObjects {
public:
    GlyphObjects(int shade, int lineWidth, const float colors[3][3]);
    ~GlyphObjects();
    GlyphObjects(const GlyphObjects&) = delete;
    GlyphObjects& operator=(const GlyphObjects&) = delete;

    vgl_Xfm* xfm = nullptr;
    vis_VisContext* context = nullptr;
    vis_ColorMap* colorMap = nullptr;
    vis_Glyph* glyph = nullptr;
};

// The kit objects of the triad and of the coordinate-system symbol, begun together and ended together:
// the transform, the visualisation context in the triad style (line width 1, minor colour 1 and size 0.2,
// axis and label colours 0, 1, 2, angle 15, edges on), the colour map of X (0, 0.5, 0), Y (0, 0, 1) and
// Z (1, 0, 0), and the kit triad bound to the two.
class TriadObjects {
public:
    TriadObjects();
    ~TriadObjects();
    TriadObjects(const TriadObjects&) = delete;
    TriadObjects& operator=(const TriadObjects&) = delete;

    vgl_Xfm* xfm = nullptr;
    vis_VisContext* context = nullptr;
    vis_ColorMap* colorMap = nullptr;
    vis_Triad* triad = nullptr;
    static constexpr float kColors[3][3] = {{0, 0.5f, 0}, {0, 0, 1}, {1, 0, 0}};
};
} // namespace axes_support
