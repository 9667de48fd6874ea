// Arrow glyphs built from kit lines and polygons, so they record into display lists like any drawing.
#include "platform/vki/Glyph.h"

#include "platform/vki/Error.h"

#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace {
// With start (1, 0, 0) and the default orientation, local (0, 0, 5) becomes (1, 0, 5).
void Local(const vis_Glyph* g, const float start[3], float a, float b, float c, float out[3]) {
    for (int i = 0; i < 3; ++i)
        out[i] = start[i] + a * g->orientation[0][i] + b * g->orientation[1][i] + c * g->orientation[2][i];
}

// Both arrows call this first: it rejects a glyph that cannot draw, then sets colour and line
// width on the drawing function. Nothing here restores them, so they stay in force after the
// arrow.
bool Prepare(vis_Glyph* g, const char* function) {
    if (!g) {
        vut_ErrorRaise(function, VUT_ENULLOBJECT, "null glyph");
        return false;
    }
    if (!g->df) {
        vut_ErrorRaise(function, VUT_EOPERATION, "glyph has no drawing function");
        return false;
    }
    const vis_VisContext defaults;
    const vis_VisContext& ctx = g->context ? *g->context : defaults;
    float rgb[1][3] = {{1, 1, 1}};
    // An index outside the map, like a missing map, leaves the white set above.
    if (g->colorMap && ctx.colorIndex >= 0 && ctx.colorIndex < g->colorMap->Count())
        g->colorMap->GetRGB(1, ctx.colorIndex, rgb);
    g->df->Color(rgb[0]);
    g->df->LineWidth(ctx.lineWidth < 1 ? 1 : ctx.lineWidth);
    return true;
}

// The clamp to 0..4 bounds the shift, so a cone gets 8, 16, 32, 64 or 128 facets; without a
// context it gets 16.
int32_t Facets(const vis_Glyph* g) {
    const int32_t r = g->context ? g->context->refinement : 1;
    return 8 << (r < 0 ? 0 : r > 4 ? 4 : r);
}
} // namespace

void vis_DrawCone(vgl_DrawFun* df, const float base[3], const float axis[3], const float side[3], float p,
                  float q, int32_t facets) {
    // The cross product of axis and side completes the frame of the rim. Side must be a unit
    // vector at right angles to axis, or the rim is no circle of radius p.
    const float other[3] = {axis[1] * side[2] - axis[2] * side[1], axis[2] * side[0] - axis[0] * side[2],
                            axis[0] * side[1] - axis[1] * side[0]};
    float tip[3];
    for (int i = 0; i < 3; ++i)
        tip[i] = base[i] + q * axis[i];
    std::vector<std::array<float, 3>> rim(static_cast<size_t>(facets));
    for (int32_t k = 0; k < facets; ++k) {
        const double a = 2 * std::numbers::pi * k / facets;
        // The angle runs from side towards other: with 16 facets, k = 0 lies on side and k = 4, a
        // quarter turn, on other.
        for (int i = 0; i < 3; ++i)
            rim[size_t(k)][size_t(i)] = base[i] + p * float(std::cos(a) * side[i] + std::sin(a) * other[i]);
    }
    for (int32_t k = 0; k < facets; ++k) {
        const auto& a = rim[size_t(k)];
        // The modulo joins the last rim point to the first and closes the cone.
        const auto& b = rim[size_t((k + 1) % facets)];
        const float tri[3][3] = {{a[0], a[1], a[2]}, {b[0], b[1], b[2]}, {tip[0], tip[1], tip[2]}};
        df->Polygon(VGL_POLYGON, 3, tri);
    }
    // The cast relies on std::array<float, 3> lying in memory like a float[3].
    df->Polygon(VGL_POLYGON, facets, reinterpret_cast<const float(*)[3]>(rim.data()));
}

vis_Glyph* vis_GlyphBegin() {
    return new vis_Glyph;
}
void vis_GlyphEnd(vis_Glyph* glyph) {
    delete glyph;
}

// The object is cast by kind alone, so a kind that does not match its real type goes unnoticed
// here. A null object clears the slot.
void vis_GlyphSetObject(vis_Glyph* glyph, int32_t kind, void* object) {
    if (!glyph) {
        vut_ErrorRaise("vis_GlyphSetObject", VUT_ENULLOBJECT, "null glyph");
        return;
    }
    switch (kind) {
    case VIS_VISCONTEXT:
        glyph->context = static_cast<vis_VisContext*>(object);
        break;
    case VIS_COLORMAP:
        glyph->colorMap = static_cast<vis_ColorMap*>(object);
        break;
    case VGL_DRAWFUN:
        glyph->df = static_cast<vgl_DrawFun*>(object);
        break;
    default:
        vut_ErrorRaise("vis_GlyphSetObject", VUT_EBADENUM, "unknown object kind");
    }
}

void vis_GlyphSetOrientation(vis_Glyph* glyph, const float orientation[3][3]) {
    if (!glyph || !orientation) {
        vut_ErrorRaise("vis_GlyphSetOrientation", VUT_ENULLOBJECT, "null glyph or orientation");
        return;
    }
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            glyph->orientation[r][c] = orientation[r][c];
}

void vis_GlyphArrow2D(vis_Glyph* glyph, const float start[3], float length, float p, float q, float,
                      int32_t shaft, int32_t head, int32_t filled, int32_t, int32_t) {
    if (!Prepare(glyph, "vis_GlyphArrow2D") || !start) return;
    // A head longer than the arrow is cut to its length. With length 10 and q 3 the shaft ends at
    // 7; with length 2 and q 3 the head takes all 2 and the shaft shrinks to a point.
    const float headLength = q < length ? q : length;
    float s[2][3];
    Local(glyph, start, 0, 0, 0, s[0]);
    Local(glyph, start, 0, 0, head ? length - headLength : length, s[1]);
    if (shaft) glyph->df->PolyLine(VGL_LINESTRIP, 2, s);
    if (head) {
        float tri[3][3];
        Local(glyph, start, -p, 0, length - headLength, tri[0]);
        Local(glyph, start, p, 0, length - headLength, tri[1]);
        Local(glyph, start, 0, 0, length, tri[2]);
        if (filled)
            glyph->df->Polygon(VGL_POLYGON, 3, tri);
        else
            glyph->df->PolyLine(VGL_LINELOOP, 3, tri);
    }
}

void vis_GlyphArrow3D(vis_Glyph* glyph, const float start[3], float length, float p, float q, float, int32_t,
                      int32_t, int32_t head, int32_t, int32_t) {
    if (!Prepare(glyph, "vis_GlyphArrow3D") || !start) return;
    const float headLength = q < length ? q : length;
    float s[2][3];
    Local(glyph, start, 0, 0, 0, s[0]);
    Local(glyph, start, 0, 0, head ? length - headLength : length, s[1]);
    glyph->df->PolyLine(VGL_LINESTRIP, 2, s);
    if (head)
        vis_DrawCone(glyph->df, s[1], glyph->orientation[2], glyph->orientation[0], p, headLength,
                     Facets(glyph));
}
