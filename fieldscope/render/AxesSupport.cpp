/*
 * Cuts axis labels to length, builds frame matrices and owns the kit objects that axes and triads
 * are drawn with. FrameMatrixZY derives the third axis and leaves the filling to FrameMatrix. Both
 * classes begin a transform, a context and a colour map, fill the last two, then bind them to a
 * glyph or triad. Nothing is drawn here; users reach the objects through the public pointers while
 * the owner lives.
 */
#include "fieldscope/render/AxesSupport.h"

#include "platform/vki/ColorMap.h"
#include "platform/vki/Glyph.h"
#include "platform/vki/Triad.h"
#include "platform/vki/VisContext.h"
#include "platform/vki/Xfm.h"

namespace axes_support {

AString CutLabel(const AString& label, int size) {
    if (size < 0) size = 0;
    if (label.size() <= std::size_t(size)) return label;
    // With size 20, 25 letters become 17 plus the dots, again 20; with size 0 the three dots still
    // appear.
    const int keep = size > 3 ? size - 3 : 0;
    AString cut = label.Left(std::size_t(keep));
    cut += "...";
    return cut;
}

void FrameMatrix(const double x[3], const double y[3], const double z[3], const double origin[3],
                 float m[16]) {
    for (int r = 0; r < 3; ++r) {
        m[r] = float(x[r]);
        m[4 + r] = float(y[r]);
        m[8 + r] = float(z[r]);
        m[12 + r] = float(origin[r]);
    }
    m[3] = m[7] = m[11] = 0;
    m[15] = 1;
}

void FrameMatrixZY(const double z[3], const double y[3], const double origin[3], float m[16]) {
    // For y = (0, 1, 0) and z = (1, 0, 0) this gives x = (0, 0, -1). Nothing is normalised, so
    // both inputs must be perpendicular unit vectors.
    const double x[3] = {y[1] * z[2] - y[2] * z[1], y[2] * z[0] - y[0] * z[2], y[0] * z[1] - y[1] * z[0]};
    FrameMatrix(x, y, z, origin, m);
}

GlyphObjects::GlyphObjects(int shade, int lineWidth, const float colors[3][3]) {
    xfm = vgl_XfmBegin();
    context = vis_VisContextBegin();
    context->refinement = 2;
    context->shade = shade;
    context->lineWidth = lineWidth;
    colorMap = vis_ColorMapBegin();
    colorMap->Define(VIS_COLORMAP_RGB, 3);
    colorMap->SetRGB(3, 0, colors);
    glyph = vis_GlyphBegin();
    vis_GlyphSetObject(glyph, VIS_VISCONTEXT, context);
    vis_GlyphSetObject(glyph, VIS_COLORMAP, colorMap);
}

GlyphObjects::~GlyphObjects() {
    // The glyph refers to the colour map and the context, so it ends before them.
    vis_GlyphEnd(glyph);
    vis_ColorMapEnd(colorMap);
    vis_VisContextEnd(context);
    vgl_XfmEnd(xfm);
}

TriadObjects::TriadObjects() {
    xfm = vgl_XfmBegin();
    context = vis_VisContextBegin();
    context->lineWidth = 1;
    context->minorColor = 1;
    context->minorSize = 0.2f;
    for (int i = 0; i < 3; ++i)
        context->axisColors[i] = context->abcColors[i] = i;
    context->angle = 15;
    context->edges = 1;
    colorMap = vis_ColorMapBegin();
    colorMap->Define(VIS_COLORMAP_RGB, 3);
    colorMap->SetRGB(3, 0, kColors);
    triad = vis_TriadBegin();
    vis_TriadSetObject(triad, VIS_VISCONTEXT, context);
    vis_TriadSetObject(triad, VIS_COLORMAP, colorMap);
}

TriadObjects::~TriadObjects() {
    vis_TriadEnd(triad);
    vis_ColorMapEnd(colorMap);
    vis_VisContextEnd(context);
    vgl_XfmEnd(xfm);
}

} // namespace axes_support
