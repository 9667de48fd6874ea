// The triad drawn through its drawing function: shafts, cone heads and letters.
#include "platform/vki/Triad.h"

#include "platform/vki/Error.h"
#include "platform/vki/Glyph.h"

// Keeps the settings of an axis triad and draws it through an attached drawing function. The
// attached objects are borrowed and read at draw time, so they must outlive the draw calls. A
// drawing function is required before drawing, while the context and the colour map are optional
// and have fallbacks.
vis_Triad* vis_TriadBegin() {
    return new vis_Triad;
}
void vis_TriadEnd(vis_Triad* triad) {
    delete triad;
}

void vis_TriadSetObject(vis_Triad* triad, int32_t kind, void* object) {
    if (!triad) {
        vut_ErrorRaise("vis_TriadSetObject", VUT_ENULLOBJECT, "null triad");
        return;
    }
    // The cast from void* is unchecked, so object must really be of the type that kind names.
    // Passing null detaches it again.
    switch (kind) {
    case VIS_VISCONTEXT:
        triad->context = static_cast<vis_VisContext*>(object);
        break;
    case VIS_COLORMAP:
        triad->colorMap = static_cast<vis_ColorMap*>(object);
        break;
    case VGL_DRAWFUN:
        triad->df = static_cast<vgl_DrawFun*>(object);
        break;
    default:
        vut_ErrorRaise("vis_TriadSetObject", VUT_EBADENUM, "unknown object kind");
    }
}

void vis_TriadSetParami(vis_Triad* triad, int32_t type, int32_t value) {
    if (!triad) {
        vut_ErrorRaise("vis_TriadSetParami", VUT_ENULLOBJECT, "null triad");
        return;
    }
    if (type != 0) {
        vut_ErrorRaise("vis_TriadSetParami", VUT_EBADENUM, "triad parameter must be 0");
        return;
    }
    triad->labels = value;
}

void vis_TriadDraw(vis_Triad* triad, int32_t type, const float position[3], const float rotation[3][3]) {
    if (!triad || !position || !rotation) {
        vut_ErrorRaise("vis_TriadDraw", VUT_ENULLOBJECT, "null triad, position or rotation");
        return;
    }
    if (type != 1) {
        vut_ErrorRaise("vis_TriadDraw", VUT_EBADENUM, "triad type must be 1");
        return;
    }
    if (!triad->df) {
        vut_ErrorRaise("vis_TriadDraw", VUT_EOPERATION, "triad has no drawing function");
        return;
    }
    const vis_VisContext defaults;
    // Without a context the default member values apply, such as size 1 and map entries 0, 1 and
    // 2.
    const vis_VisContext& ctx = triad->context ? *triad->context : defaults;
    vgl_DrawFun* df = triad->df;
    static const char* const letters[3] = {"X", "Y", "Z"};
    const float size = ctx.size;
    // With size 1 and minorSize 0.1 the head is 0.15 long and its radius is 0.0525. A minorSize of
    // 0 or less falls back to 0.1.
    const float headLength = size * (ctx.minorSize > 0 ? ctx.minorSize : 0.1f) * 1.5f;
    const float headRadius = headLength * 0.35f;
    df->LineWidth(ctx.lineWidth < 1 ? 1 : ctx.lineWidth);
    for (int axis = 0; axis < 3; ++axis) {
        // White stays in use when there is no colour map or the index lies outside it.
        float rgb[1][3] = {{1, 1, 1}};
        const int32_t index = ctx.axisColors[axis];
        if (triad->colorMap && index >= 0 && index < triad->colorMap->Count())
            triad->colorMap->GetRGB(1, index, rgb);
        df->Color(rgb[0]);
        const float* dir = rotation[axis];
        // The next row, wrapping from Z to X, serves as a direction across the axis; it is
        // perpendicular as long as the rows of rotation are.
        const float* side = rotation[(axis + 1) % 3];
        float shaft[2][3], tip[3];
        for (int i = 0; i < 3; ++i) {
            shaft[0][i] = position[i];
            // The shaft stops one head length short of the full size, at 0.85 for the defaults,
            // and the letter sits just beyond the head at 1.08.
            shaft[1][i] = position[i] + (size - headLength) * dir[i];
            tip[i] = position[i] + size * 1.08f * dir[i];
        }
        df->PolyLine(VGL_LINESTRIP, 2, shaft);
        vis_DrawCone(df, shaft[1], dir, side, headRadius, headLength, 16);
        if (triad->labels) df->Text(tip, letters[axis]);
    }
}
