// The triad: three labelled axes from one point, X, Y and Z in the colour-map entries the visualisation
// context names, each as long as the context's size, with a solid head and its letter at the tip.
#pragma once

#include "platform/vki/ColorMap.h"
#include "platform/vki/DrawFun.h"
#include "platform/vki/VisContext.h"

struct vis_Triad {
    vis_VisContext* context = nullptr; // not owned
    vis_ColorMap* colorMap = nullptr;  // not owned
    vgl_DrawFun* df = nullptr;         // not owned
    int32_t labels = 1;                // parameter 0: 1 writes the axis letters, 0 leaves them out
};

vis_Triad* vis_TriadBegin();
void vis_TriadEnd(vis_Triad* triad);
void vis_TriadSetObject(vis_Triad* triad, int32_t kind, void* object);
void vis_TriadSetParami(vis_Triad* triad, int32_t type, int32_t value);
// Draws the triad at position with the axes given by the rows of rotation. Type 1 is the only kind.
void vis_TriadDraw(vis_Triad* triad, int32_t type, const float position[3], const float rotation[3][3]);
