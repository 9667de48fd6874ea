// Glyphs: arrows drawn through a drawing function along the glyph's local z axis, in a colour taken from a
// colour map at the visualisation context's colour index. The orientation gives the local axes in world
// coordinates, one per row: local (a, b, c) lands at start + a * row 0 + b * row 1 + c * row 2.
#pragma once

#include "platform/vki/ColorMap.h"
#include "platform/vki/DrawFun.h"
#include "platform/vki/VisContext.h"

struct vis_Glyph {
    vis_VisContext* context = nullptr; // not owned; defaults when none is set
    vis_ColorMap* colorMap = nullptr;  // not owned; white when none is set
    vgl_DrawFun* df = nullptr;         // not owned
    float orientation[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
};

vis_Glyph* vis_GlyphBegin();
void vis_GlyphEnd(vis_Glyph* glyph);
// Kinds VIS_VISCONTEXT, VIS_COLORMAP and VGL_DRAWFUN.
void vis_GlyphSetObject(vis_Glyph* glyph, int32_t kind, void* object);
void vis_GlyphSetOrientation(vis_Glyph* glyph, const float orientation[3][3]);
// A flat arrow in the glyph's x-z plane: shaft of the given length from start, head of length q and half
// width p at the tip. flags[0] draws the shaft, flags[1] the head, flags[2] fills the head (else outlines
// it); the rest are kept for the caller.
void vis_GlyphArrow2D(vis_Glyph* glyph, const float start[3], float length, float p, float q, float length2,
                      int32_t shaft, int32_t head, int32_t filled, int32_t f4, int32_t f5);
// A solid arrow: shaft as a line, head as a cone of length q and radius p at the tip. head (the third
// integer) switches the cone; the style (the first) and the others are kept for the caller.
void vis_GlyphArrow3D(vis_Glyph* glyph, const float start[3], float length, float p, float q, float length2,
                      int32_t style, int32_t f2, int32_t head, int32_t f4, int32_t f5);

// Shared with the triad: a cone from base centre along the unit axis (world), its radius p and length q,
// drawn with polygons through df (n facets).
void vis_DrawCone(vgl_DrawFun* df, const float base[3], const float axis[3], const float side[3], float p,
                  float q, int32_t facets);
