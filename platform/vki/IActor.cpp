// The interactor's parameters, callbacks and the pictures it draws for its view.
#include "platform/vki/IActor.h"

#include <algorithm>
#include <cmath>

#include "platform/vki/DrawFun.h"
#include "platform/vki/Error.h"
#include "platform/vki/Xfm.h"

namespace {

bool Check(const vgl_IActor* iactor, const char* function) {
    if (iactor) return true;
    vut_ErrorRaise(function, VUT_ENULLOBJECT, "null interactor");
    return false;
}

} // namespace

vgl_IActor* vgl_IActorBegin() {
    return new vgl_IActor;
}

void vgl_IActorEnd(vgl_IActor* iactor) {
    delete iactor;
}

void vgl_IActorSetObject(vgl_IActor* iactor, int32_t kind, void* object) {
    if (!Check(iactor, "vgl_IActorSetObject")) return;
    if (kind != VGL_DRAWFUN) {
        vut_ErrorRaise("vgl_IActorSetObject", VUT_EBADENUM,
                       "an interactor is tied to a drawing function only");
        return;
    }
    iactor->df = static_cast<vgl_DrawFun*>(object);
}

vgl_DrawFun* vgl_IActorGetDrawFun(const vgl_IActor* iactor) {
    return iactor ? iactor->df : nullptr;
}

void vgl_IActorSetParami(vgl_IActor* iactor, int32_t type, int32_t value) {
    if (Check(iactor, "vgl_IActorSetParami")) iactor->parami[type] = value;
}

int32_t vgl_IActorGetParami(const vgl_IActor* iactor, int32_t type) {
    if (!Check(iactor, "vgl_IActorGetParami")) return 0;
    const auto it = iactor->parami.find(type);
    return it == iactor->parami.end() ? 0 : it->second;
}

void vgl_IActorSetParamf(vgl_IActor* iactor, int32_t type, float value) {
    vgl_IActorSetParamfv(iactor, type, &value, 1);
}

void vgl_IActorSetParamfv(vgl_IActor* iactor, int32_t type, const float* values, int32_t count) {
    if (!Check(iactor, "vgl_IActorSetParamfv")) return;
    if (!values || count < 1) {
        vut_ErrorRaise("vgl_IActorSetParamfv", VUT_EVALUE, "a float parameter needs at least one value");
        return;
    }
    iactor->paramf[type].assign(values, values + count);
}

bool vgl_IActorGetParamfv(const vgl_IActor* iactor, int32_t type, float* values, int32_t count) {
    if (!Check(iactor, "vgl_IActorGetParamfv") || !values || count < 1) return false;
    const auto it = iactor->paramf.find(type);
    if (it == iactor->paramf.end()) return false;
    const size_t n = std::min(it->second.size(), static_cast<size_t>(count));
    std::copy_n(it->second.begin(), n, values);
    return true;
}

void vgl_IActorSetFunction(vgl_IActor* iactor, int32_t kind, vgl_IActorFunc function, void* data) {
    if (!Check(iactor, "vgl_IActorSetFunction")) return;
    if (kind != VGL_IACTOR_REFRESH) {
        vut_ErrorRaise("vgl_IActorSetFunction", VUT_EBADENUM, "unknown interactor function kind");
        return;
    }
    iactor->refresh = function;
    iactor->refreshData = function ? data : nullptr;
}

void vgl_IActorRefresh(vgl_IActor* iactor) {
    if (iactor && iactor->refresh) iactor->refresh(iactor, iactor->refreshData);
}

void vgl_IActorDrawBackground(vgl_IActor* iactor, vgl_DrawFun* df, const float bottom[3],
                              const float top[3]) {
    if (!Check(iactor, "vgl_IActorDrawBackground")) return;
    if (!df || !bottom || !top) {
        vut_ErrorRaise("vgl_IActorDrawBackground", VUT_ENULLOBJECT, "null drawing function or colour");
        return;
    }
    int32_t vp[4] = {0, 1, 0, 1};
    df->GetInteger(VGL_VIEWPORT, vp);
    const int32_t width = vp[1] - vp[0], height = vp[3] - vp[2];
    if (width < 1 || height < 1) return;

    df->AttPush(VGL_ATT_MODES | VGL_ATT_COLOR);
    df->SetMode(VGL_ZBUFFER, 0);
    df->SetMode(VGL_ZBUFFERWRITE, 0);
    df->SetMode(VGL_LIGHTING, 0);
    df->SetMode(VGL_ALPHABLEND, 0);
    df->SetMode(VGL_XORMODE, 0);
    df->SetMode(VGL_BACKFACECULL, 0);
    df->Trans(0);
    df->ProjPush();
    df->ProjOrtho(0, static_cast<float>(width), 0, static_cast<float>(height), -1, 1);
    df->XfmPush();
    float identity[16];
    vgl_MatIdentity(identity);
    df->XfmLoad(identity);
    // One band per pixel row: the lowest row has exactly the bottom colour and the highest the top one.
    for (int32_t row = 0; row < height; ++row) {
        const float t = height > 1 ? static_cast<float>(row) / static_cast<float>(height - 1) : 0.0f;
        const float rgb[3] = {bottom[0] + (top[0] - bottom[0]) * t, bottom[1] + (top[1] - bottom[1]) * t,
                              bottom[2] + (top[2] - bottom[2]) * t};
        df->Color(rgb);
        const float y0 = static_cast<float>(row), y1 = y0 + 1, x1 = static_cast<float>(width);
        const float quad[4][3] = {{0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {0, y1, 0}};
        df->Polygon(VGL_POLYGON, 4, quad);
    }
    df->XfmPop();
    df->ProjPop();
    df->AttPop();
}

void vgl_IActorDrawRectangle(vgl_IActor* iactor) {
    if (!Check(iactor, "vgl_IActorDrawRectangle") || !iactor->df || iactor->dragFunction == 0) return;
    const float x0 = static_cast<float>(iactor->dragStart[0]), y0 = static_cast<float>(iactor->dragStart[1]);
    const float x1 = static_cast<float>(iactor->dragCurrent[0]),
                y1 = static_cast<float>(iactor->dragCurrent[1]);
    const float corners[4][3] = {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
    iactor->df->PolyLine(VGL_LINELOOP, 4, corners);
}

void vgl_IActorTransformView(vgl_IActor* iactor, int32_t how, const float matrix[16]) {
    if (!Check(iactor, "vgl_IActorTransformView") || !iactor->df) return;
    if (how != VGL_IACTOR_VIEW_REPLACE || !matrix) {
        vut_ErrorRaise("vgl_IActorTransformView", VUT_EBADENUM, "only a replacing view transform is known");
        return;
    }
    iactor->df->XfmLoad(matrix);
    vgl_IActorRefresh(iactor);
}

namespace {

// The window's width over its height, 1 when either is 0.
float WindowAspect(vgl_DrawFun* df) {
    int32_t size[2] = {0, 0};
    df->GetInteger(VGL_WINDOWSIZE, size);
    return size[0] > 0 && size[1] > 0 ? static_cast<float>(size[0]) / static_cast<float>(size[1]) : 1.0f;
}

} // namespace

void vgl_IActorFit(vgl_IActor* iactor, int32_t) {
    if (!Check(iactor, "vgl_IActorFit") || !iactor->df) return;
    float box[6];
    if (!vgl_IActorGetParamfv(iactor, VGL_IACTOR_FITBOX, box, 6)) {
        vut_ErrorRaise("vgl_IActorFit", VUT_EVALUE, "no box to fit");
        return;
    }
    vgl_DrawFun* df = iactor->df;
    float m[16], limits[6];
    df->GetFloat(VGL_MODELVIEWMATRIX, m);
    df->GetFloat(VGL_PROJLIMITS, limits);
    int32_t type = VGL_PROJ_ORTHO;
    df->GetInteger(VGL_PROJTYPE, &type);

    // The rotation of the present camera, its scale taken out.
    double r[3][3];
    for (int col = 0; col < 3; ++col) {
        const double len =
            std::sqrt(double(m[col * 4]) * m[col * 4] + double(m[col * 4 + 1]) * m[col * 4 + 1] +
                      double(m[col * 4 + 2]) * m[col * 4 + 2]);
        for (int row = 0; row < 3; ++row)
            r[row][col] = len > 0 ? m[col * 4 + row] / len : (row == col ? 1 : 0);
    }
    const double centre[3] = {(box[0] + box[3]) / 2.0, (box[1] + box[4]) / 2.0, (box[2] + box[5]) / 2.0};
    // The corners around the centre, turned into eye axes.
    double corners[8][3];
    for (int k = 0; k < 8; ++k) {
        const double p[3] = {(k & 1 ? box[3] : box[0]) - centre[0], (k & 2 ? box[4] : box[1]) - centre[1],
                             (k & 4 ? box[5] : box[2]) - centre[2]};
        for (int row = 0; row < 3; ++row)
            corners[k][row] = r[row][0] * p[0] + r[row][1] * p[1] + r[row][2] * p[2];
    }
    const double halfWidth = (limits[1] - limits[0]) / 2.0, halfHeight = (limits[3] - limits[2]) / 2.0;
    const double midX = (limits[1] + limits[0]) / 2.0, midY = (limits[3] + limits[2]) / 2.0;
    double scale = 1, distance = 0;
    if (type == VGL_PROJ_ORTHO) {
        double extent = 0;
        for (const auto& c : corners)
            extent = std::max({extent, std::fabs(c[0]) / halfWidth, std::fabs(c[1]) / halfHeight});
        scale = extent > 0 ? 1.0 / extent : 1.0;
        distance = (limits[4] + limits[5]) / 2.0;
    } else {
        const double nearZ = limits[4];
        // Far enough that every corner projects inside: x * near / (d - z) <= half width.
        distance = 0;
        double zmax = -1e300, zmin = 1e300;
        for (const auto& c : corners) {
            distance = std::max({distance, c[2] + nearZ * std::fabs(c[0]) / halfWidth,
                                 c[2] + nearZ * std::fabs(c[1]) / halfHeight});
            zmax = std::max(zmax, c[2]);
            zmin = std::min(zmin, c[2]);
        }
        if (!(distance > zmax)) distance = zmax + nearZ;
        const double newNear = (distance - zmax) * 0.5, newFar = (distance - zmin) * 1.5 + newNear;
        const double k = newNear / nearZ;
        df->ProjFrustum(static_cast<float>(limits[0] * k), static_cast<float>(limits[1] * k),
                        static_cast<float>(limits[2] * k), static_cast<float>(limits[3] * k),
                        static_cast<float>(newNear), static_cast<float>(newFar));
    }
    // Model-view = scale * R, with the box centre moved onto the middle of the view volume.
    float out[16];
    for (int col = 0; col < 3; ++col)
        for (int row = 0; row < 3; ++row)
            out[col * 4 + row] = static_cast<float>(scale * r[row][col]);
    out[3] = out[7] = out[11] = 0;
    const double mid[3] = {type == VGL_PROJ_ORTHO ? midX : 0, type == VGL_PROJ_ORTHO ? midY : 0, -distance};
    for (int row = 0; row < 3; ++row) {
        const double rc = r[row][0] * centre[0] + r[row][1] * centre[1] + r[row][2] * centre[2];
        out[12 + row] = static_cast<float>(mid[row] - scale * rc);
    }
    out[15] = 1;
    df->XfmLoad(out);
    vgl_IActorRefresh(iactor);
}

void vgl_IActorResize(vgl_IActor* iactor, int32_t) {
    if (!Check(iactor, "vgl_IActorResize") || !iactor->df) return;
    vgl_DrawFun* df = iactor->df;
    float l[6];
    df->GetFloat(VGL_PROJLIMITS, l);
    int32_t type = VGL_PROJ_ORTHO;
    df->GetInteger(VGL_PROJTYPE, &type);
    const float aspect = WindowAspect(df);
    // A projection that has the window's aspect already stays exactly as it is.
    if (l[3] > l[2] && std::fabs((l[1] - l[0]) / (l[3] - l[2]) / aspect - 1) < 1e-6f) {
        vgl_IActorRefresh(iactor);
        return;
    }
    const float centre = (l[0] + l[1]) / 2, halfWidth = (l[3] - l[2]) / 2 * aspect;
    const float limits[6] = {centre - halfWidth, centre + halfWidth, l[2], l[3], l[4], l[5]};
    if (type == VGL_PROJ_ORTHO)
        df->ProjOrtho(limits[0], limits[1], limits[2], limits[3], limits[4], limits[5]);
    else
        df->ProjFrustum(limits[0], limits[1], limits[2], limits[3], limits[4], limits[5]);
    vgl_IActorRefresh(iactor);
}

void vgl_IActorDrag(vgl_IActor* iactor, int32_t function, int32_t phase, int32_t x, int32_t y) {
    if (!Check(iactor, "vgl_IActorDrag") || !iactor->df) return;
    if (phase < VGL_IACTOR_DRAG_START || phase > VGL_IACTOR_DRAG_END) {
        vut_ErrorRaise("vgl_IActorDrag", VUT_EBADENUM, "unknown drag phase");
        return;
    }
    if (phase == VGL_IACTOR_DRAG_START) {
        iactor->dragFunction = function;
        iactor->dragStart[0] = iactor->dragCurrent[0] = x;
        iactor->dragStart[1] = iactor->dragCurrent[1] = y;
        return;
    }
    const int32_t dy = y - iactor->dragCurrent[1];
    iactor->dragCurrent[0] = x;
    iactor->dragCurrent[1] = y;
    if (function == VGL_IACTOR_ZOOM && dy != 0) {
        vgl_DrawFun* df = iactor->df;
        int32_t size[2] = {0, 0};
        df->GetInteger(VGL_WINDOWSIZE, size);
        const double height = size[1] > 0 ? size[1] : 1;
        const double factor = std::pow(2.0, 2.0 * dy / height);
        float l[6];
        df->GetFloat(VGL_PROJLIMITS, l);
        int32_t type = VGL_PROJ_ORTHO;
        df->GetInteger(VGL_PROJTYPE, &type);
        const double cx = (l[0] + l[1]) / 2.0, cy = (l[2] + l[3]) / 2.0;
        const double hw = (l[1] - l[0]) / 2.0 / factor, hh = (l[3] - l[2]) / 2.0 / factor;
        const float z[4] = {static_cast<float>(cx - hw), static_cast<float>(cx + hw),
                            static_cast<float>(cy - hh), static_cast<float>(cy + hh)};
        if (type == VGL_PROJ_ORTHO)
            df->ProjOrtho(z[0], z[1], z[2], z[3], l[4], l[5]);
        else
            df->ProjFrustum(z[0], z[1], z[2], z[3], l[4], l[5]);
        vgl_IActorRefresh(iactor);
    }
    if (phase == VGL_IACTOR_DRAG_END) iactor->dragFunction = 0;
}
