// The interactor's parameters, callbacks and the pictures it draws for its view.
#include "platform/vki/IActor.h"

#include <algorithm>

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
