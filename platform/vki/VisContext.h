// The visualisation context: the drawing style that glyphs and triads read (line width, shading, size,
// which colour-map entries they use).
#pragma once

#include <cstdint>

struct vis_VisContext {
    int32_t refinement = 1; // cone facets: 8 << refinement around the axis
    int32_t shade = 0;      // 0 flat in the colour, 1 lit when the drawing function has lighting on
    int32_t lineWidth = 1;
    int32_t colorIndex = 0; // colour-map entry of glyphs
    float size = 1;         // triad axis length in world units
    int32_t vectorType = 0; // 0 line shafts, 1 shafts with solid heads
    int32_t minorColor = 0;
    float minorSize = 0.1f;            // triad heads: length as a fraction of the axis
    int32_t axisColors[3] = {0, 1, 2}; // map entries of the X, Y and Z axes
    int32_t abcColors[3] = {0, 1, 2};  // map entries of the A, B and C labels
    float angle = 15;                  // half-angle of arrow heads, in degrees
    int32_t edges = 0;                 // 1 outlines the heads in the minor colour
};

vis_VisContext* vis_VisContextBegin();
void vis_VisContextEnd(vis_VisContext* context);
