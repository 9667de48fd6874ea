// The interactor's parameters, callbacks and the pictures it draws for its view.
#include "platform/vki/IActor.h"

#include <algorithm>
#include <cmath>

#include "platform/vki/DrawFun.h"
#include "platform/vki/Error.h"
#include "platform/vki/Xfm.h"
#include "platform/win32/Input.h"

namespace {

// Raises the error under the caller's name, so the public functions can test and leave in one
// line.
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

// Unlike the other getters, this one answers null for a null interactor without raising an error.
vgl_DrawFun* vgl_IActorGetDrawFun(const vgl_IActor* iactor) {
    return iactor ? iactor->df : nullptr;
}

// The type is not checked: a new one gets its own entry and a known one is overwritten. Integer
// and float parameters live in separate maps, so the same type number can hold a value in each.
void vgl_IActorSetParami(vgl_IActor* iactor, int32_t type, int32_t value) {
    if (Check(iactor, "vgl_IActorSetParami")) iactor->parami[type] = value;
}

int32_t vgl_IActorGetParami(const vgl_IActor* iactor, int32_t type) {
    if (!Check(iactor, "vgl_IActorGetParami")) return 0;
    // Looked up with find, since indexing would insert an entry and cannot be done through a const
    // interactor. An unset parameter reads as 0, the same as one set to 0.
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
    // The new values replace the old ones together with their count, so setting one value over
    // three leaves one.
    iactor->paramf[type].assign(values, values + count);
}

// Copies as many values as are both stored and asked for; the rest of the caller's array keeps its
// contents. An unset parameter returns false, raises no error and writes nothing, so Rotate and
// Pan can preset a centre at the origin and ignore the result.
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
    // Clearing the callback drops its data too, so no stale pointer stays behind.
    iactor->refreshData = function ? data : nullptr;
}

// The functions that change the view call this last, when the new matrices are already loaded, so
// the callback can draw with them. Without a callback it does nothing.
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
    // The viewport is ordered x0, x1, y0, y1, hence the differences of neighbouring entries below.
    int32_t vp[4] = {0, 1, 0, 1};
    df->GetInteger(VGL_VIEWPORT, vp);
    const int32_t width = vp[1] - vp[0], height = vp[3] - vp[2];
    if (width < 1 || height < 1) return;

    // Attributes, projection and model-view are each pushed here and popped in reverse order at
    // the end, so the caller's drawing state comes back. A return added between them would leave
    // the stacks unbalanced.
    df->AttPush(VGL_ATT_MODES | VGL_ATT_COLOR);
    df->SetMode(VGL_ZBUFFER, 0);
    // With depth writes off, the background leaves no depth values that could hide what is drawn
    // after it.
    df->SetMode(VGL_ZBUFFERWRITE, 0);
    // Lighting would alter the band colours, which must appear exactly as computed.
    df->SetMode(VGL_LIGHTING, 0);
    df->SetMode(VGL_ALPHABLEND, 0);
    df->SetMode(VGL_XORMODE, 0);
    df->SetMode(VGL_BACKFACECULL, 0);
    df->Trans(0);
    df->ProjPush();
    // One unit is one pixel here, and with the identity model-view below, row numbers serve
    // directly as y coordinates.
    df->ProjOrtho(0, static_cast<float>(width), 0, static_cast<float>(height), -1, 1);
    df->XfmPush();
    float identity[16];
    vgl_MatIdentity(identity);
    df->XfmLoad(identity);
    // One band per pixel row: the lowest row has exactly the bottom colour and the highest the top one.
    for (int32_t row = 0; row < height; ++row) {
        // With 5 rows t takes the values 0, 0.25, 0.5, 0.75 and 1. A single row would divide by
        // zero, so it gets the bottom colour.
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

// Draws the band between the start and the latest position of a running drag; a drag function of 0
// means that none is running. The corners are raw pointer positions, so the matrices in force must
// map pixels to the window.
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
    // The zeros make a window size that is not filled in count as aspect 1.
    int32_t size[2] = {0, 0};
    df->GetInteger(VGL_WINDOWSIZE, size);
    return size[0] > 0 && size[1] > 0 ? static_cast<float>(size[0]) / static_cast<float>(size[1]) : 1.0f;
}

} // namespace

// Keeps the camera's rotation and brings the whole box into view. An orthographic view keeps its
// limits and scales the model; a perspective view keeps the model at scale 1, moves it away from
// the eye and sets new near and far planes.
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
        // Matrices are stored by column, so m[col * 4 + row] is one element. The column's length
        // is the scale along that axis; a column of length 0 is replaced by the identity's.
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
        // The bits of k choose the side on each axis: k = 5 takes the upper x, the lower y and the
        // upper z.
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
        // The extent is the largest corner offset measured in half widths or half heights. A
        // corner at x = 4 with half width 2 gives 2, so the scale becomes 0.5; a box without
        // extent keeps scale 1.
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
            // The condition solved for d. With near 1, half width 0.5 and a corner at x = 2, z =
            // 1, d must be at least 1 + 2 / 0.5 = 5, and then 2 * 1 / (5 - 1) is exactly 0.5.
            distance = std::max({distance, c[2] + nearZ * std::fabs(c[0]) / halfWidth,
                                 c[2] + nearZ * std::fabs(c[1]) / halfHeight});
            zmax = std::max(zmax, c[2]);
            zmin = std::min(zmin, c[2]);
        }
        // A box that is a single point gives a distance no greater than zmax. The eye is then put
        // one near distance in front of it, so that the new near plane stays positive.
        if (!(distance > zmax)) distance = zmax + nearZ;
        // The near plane goes halfway between the eye and the nearest corner, the far plane well
        // behind the farthest. With distance 5, zmax 1 and zmin -1 the corners lie at depths 4 to
        // 6, and the planes at 2 and 11.
        const double newNear = (distance - zmax) * 0.5, newFar = (distance - zmin) * 1.5 + newNear;
        // The side limits are measured on the near plane, so they grow with it to keep the same
        // viewing angle.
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
    // The eye looks down -z, so depths become negative z. An orthographic view puts the box centre
    // in the middle of its limits, a perspective one on the eye's axis.
    const double mid[3] = {type == VGL_PROJ_ORTHO ? midX : 0, type == VGL_PROJ_ORTHO ? midY : 0, -distance};
    for (int row = 0; row < 3; ++row) {
        const double rc = r[row][0] * centre[0] + r[row][1] * centre[1] + r[row][2] * centre[2];
        // The translation makes up for the turned and scaled centre, so the box centre lands
        // exactly on mid.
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

namespace {

void SetProjectionLimits(vgl_DrawFun* df, int32_t type, const float l[6]) {
    if (type == VGL_PROJ_ORTHO)
        df->ProjOrtho(l[0], l[1], l[2], l[3], l[4], l[5]);
    else
        df->ProjFrustum(l[0], l[1], l[2], l[3], l[4], l[5]);
}

// Turns the model-view about an eye-space axis through an eye-space point: M' = T(c) R T(-c) M.
void TurnAbout(vgl_DrawFun* df, const float axis[3], float angle, const float centre[3]) {
    float m[16];
    df->GetFloat(VGL_MODELVIEWMATRIX, m);
    // XfmMult puts the new factor on the right, so the factors are given in the order of the
    // formula: T(c), R, T(-c), M. Part holds one factor at a time, and each call that sets it must
    // replace the one before.
    vgl_Xfm* step = vgl_XfmBegin();
    vgl_Xfm* part = vgl_XfmBegin();
    vgl_XfmTranslate(step, centre[0], centre[1], centre[2]);
    vgl_XfmRotateVector(part, angle, axis[0], axis[1], axis[2]);
    vgl_XfmMult(step, part);
    vgl_XfmTranslate(part, -centre[0], -centre[1], -centre[2]);
    vgl_XfmMult(step, part);
    vgl_XfmSetMatrix(part, m);
    vgl_XfmMult(step, part);
    float out[16];
    vgl_XfmGetMatrix(step, out);
    // Both transforms belong to this function and are released once the result has been copied
    // out.
    vgl_XfmEnd(part);
    vgl_XfmEnd(step);
    df->XfmLoad(out);
}

void Rotate(vgl_IActor* iactor, int32_t dx, int32_t dy, int32_t width, int32_t height) {
    vgl_DrawFun* df = iactor->df;
    float m[16];
    df->GetFloat(VGL_MODELVIEWMATRIX, m);
    float centre[3] = {0, 0, 0};
    // Without a centre parameter the model turns about its own origin.
    vgl_IActorGetParamfv(iactor, VGL_IACTOR_CENTER, centre, 3);
    float eyeCentre[3];
    // The centre is given in model coordinates, while TurnAbout works in eye space, so it goes
    // through the model-view first. Turning about that point keeps it in place on the screen.
    for (int row = 0; row < 3; ++row)
        eyeCentre[row] = m[row] * centre[0] + m[4 + row] * centre[1] + m[8 + row] * centre[2] + m[12 + row];
    // Moving right turns the near side to the right: about +y; moving up turns it up: about -x.
    const float ax = -180.0f * static_cast<float>(dy) / static_cast<float>(height);
    // A drag across the whole window turns by 180 degrees: 100 pixels in a window 400 wide give
    // 45.
    const float ay = 180.0f * static_cast<float>(dx) / static_cast<float>(width);
    // Both turns merge into one about a slanted axis, so 30 and 40 degrees give 50. An angle of 0
    // must leave here, as the axis is divided by it.
    const float angle = std::sqrt(ax * ax + ay * ay);
    if (angle <= 0) return;
    const float axis[3] = {ax / angle, ay / angle, 0};
    TurnAbout(df, axis, angle, eyeCentre);
    // The step is kept for vgl_IActorSpin, which repeats it. Each rotation overwrites the last, so
    // a spin continues the final movement of a drag, not the whole drag.
    iactor->hasStep = true;
    std::copy_n(axis, 3, iactor->stepAxis);
    iactor->stepAngle = angle;
    std::copy_n(eyeCentre, 3, iactor->stepCentre);
}

void Pan(vgl_IActor* iactor, int32_t dx, int32_t dy, int32_t width, int32_t height) {
    vgl_DrawFun* df = iactor->df;
    float l[6], m[16];
    df->GetFloat(VGL_PROJLIMITS, l);
    df->GetFloat(VGL_MODELVIEWMATRIX, m);
    int32_t type = VGL_PROJ_ORTHO;
    df->GetInteger(VGL_PROJTYPE, &type);
    // Projection units per pixel: limits 4 units apart over 400 pixels give 0.01, so a drag of 50
    // pixels moves the model by 0.5.
    double perPixelX = (double(l[1]) - l[0]) / width, perPixelY = (double(l[3]) - l[2]) / height;
    if (type != VGL_PROJ_ORTHO) {
        // In perspective the model moves with the pointer at the depth of the rotation centre.
        float centre[3] = {0, 0, 0};
        vgl_IActorGetParamfv(iactor, VGL_IACTOR_CENTER, centre, 3);
        const double depth = -(m[2] * centre[0] + m[6] * centre[1] + m[10] * centre[2] + m[14]);
        // The limits hold at the near plane, and the visible width grows in proportion to depth: a
        // centre at depth 10 with near 1 needs ten times the movement. A centre at or behind the
        // eye has no usable depth and gets factor 1.
        const double k = depth > 0 && l[4] > 0 ? depth / l[4] : 1;
        perPixelX *= k;
        perPixelY *= k;
    }
    // Elements 12 and 13 are the eye-space translation, so the model follows the pointer however
    // it is turned.
    m[12] += static_cast<float>(dx * perPixelX);
    m[13] += static_cast<float>(dy * perPixelY);
    df->XfmLoad(m);
}

void Zoom(vgl_DrawFun* df, int32_t dy, int32_t height) {
    // A drag over the full height zooms by 4, over half of it by 2, and a negative dy zooms back
    // out. As the exponents add up, a drag made of many small moves ends at the same zoom as one
    // large move.
    const double factor = std::pow(2.0, 2.0 * dy / height);
    float l[6];
    df->GetFloat(VGL_PROJLIMITS, l);
    int32_t type = VGL_PROJ_ORTHO;
    df->GetInteger(VGL_PROJTYPE, &type);
    const double cx = (l[0] + l[1]) / 2.0, cy = (l[2] + l[3]) / 2.0;
    // Dividing the half sizes narrows the limits about their middle, which enlarges the picture
    // while the model-view stays untouched.
    const double hw = (l[1] - l[0]) / 2.0 / factor, hh = (l[3] - l[2]) / 2.0 / factor;
    const float z[6] = {static_cast<float>(cx - hw),
                        static_cast<float>(cx + hw),
                        static_cast<float>(cy - hh),
                        static_cast<float>(cy + hh),
                        l[4],
                        l[5]};
    SetProjectionLimits(df, type, z);
}

// The rectangle zooms at the end of their drag.
void ZoomRectangle(vgl_IActor* iactor, bool zoomIn, int32_t width, int32_t height) {
    vgl_DrawFun* df = iactor->df;
    float l[6];
    df->GetFloat(VGL_PROJLIMITS, l);
    int32_t type = VGL_PROJ_ORTHO;
    df->GetInteger(VGL_PROJTYPE, &type);
    // The drag may run in either direction, so the corners are sorted first.
    double x0 = std::min(iactor->dragStart[0], iactor->dragCurrent[0]);
    double x1 = std::max(iactor->dragStart[0], iactor->dragCurrent[0]);
    double y0 = std::min(iactor->dragStart[1], iactor->dragCurrent[1]);
    double y1 = std::max(iactor->dragStart[1], iactor->dragCurrent[1]);
    // A click or a line gives no usable rectangle. Stopping here also keeps the divisions below
    // away from zero.
    if (x1 - x0 < 1 || y1 - y0 < 1) return;
    if (vgl_IActorGetParami(iactor, VGL_IACTOR_FREEASPECT) != 1) {
        // Widened about its centre to the window's aspect.
        const double aspect = double(width) / height, cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
        double w = x1 - x0, h = y1 - y0;
        // Only the shorter side grows, so the result still covers the drawn rectangle. In an 800
        // by 400 window, 100 by 100 becomes 200 by 100, and 300 by 100 becomes 300 by 150.
        if (w / h < aspect)
            w = h * aspect;
        else
            h = w / aspect;
        x0 = cx - w / 2;
        x1 = cx + w / 2;
        y0 = cy - h / 2;
        y1 = cy + h / 2;
    }
    const double sx = (double(l[1]) - l[0]) / width, sy = (double(l[3]) - l[2]) / height;
    double out[4];
    if (zoomIn) {
        // Pixel 0 corresponds to the left and lower limits, so y must count upwards from the
        // bottom. With limits -1..1 over 400 pixels, a rectangle from 100 to 300 gives -0.5..0.5.
        out[0] = l[0] + x0 * sx;
        out[1] = l[0] + x1 * sx;
        out[2] = l[2] + y0 * sy;
        out[3] = l[2] + y1 * sy;
    } else {
        // The whole window shrinks into the rectangle: the limits grow by the window over the rectangle.
        const double kx = width / (x1 - x0), ky = height / (y1 - y0);
        const double cx = l[0] + (x0 + x1) / 2 * sx, cy = l[2] + (y0 + y1) / 2 * sy;
        // A rectangle half as wide as the window gives kx = 2, which doubles the width shown and
        // halves the picture.
        const double hw = (double(l[1]) - l[0]) / 2 * kx, hh = (double(l[3]) - l[2]) / 2 * ky;
        out[0] = cx - hw;
        out[1] = cx + hw;
        out[2] = cy - hh;
        out[3] = cy + hh;
    }
    const float z[6] = {static_cast<float>(out[0]),
                        static_cast<float>(out[1]),
                        static_cast<float>(out[2]),
                        static_cast<float>(out[3]),
                        l[4],
                        l[5]};
    SetProjectionLimits(df, type, z);
}

} // namespace

// A drag begins with the start phase, which only records the position; later calls work on the
// movement since the previous one. The function passed with each call decides what happens, while
// the recorded one only marks a drag as running.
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
    vgl_DrawFun* df = iactor->df;
    int32_t size[2] = {0, 0};
    df->GetInteger(VGL_WINDOWSIZE, size);
    // The sizes serve as divisors in the drag steps, so an empty window counts as one pixel.
    const int32_t width = std::max(size[0], 1), height = std::max(size[1], 1);
    // The movement must be taken before the current position is overwritten. That position is
    // updated ahead of the switch because ZoomRectangle reads it as the final corner.
    const int32_t dx = x - iactor->dragCurrent[0], dy = y - iactor->dragCurrent[1];
    iactor->dragCurrent[0] = x;
    iactor->dragCurrent[1] = y;
    bool changed = false;
    switch (function) {
    case VGL_IACTOR_ROTATE:
        if (dx != 0 || dy != 0) {
            Rotate(iactor, dx, dy, width, height);
            changed = true;
        }
        break;
    case VGL_IACTOR_PAN:
        if (dx != 0 || dy != 0) {
            Pan(iactor, dx, dy, width, height);
            changed = true;
        }
        break;
    case VGL_IACTOR_ZOOM:
        // Zooming changes the projection, so it is done only while the interactor is allowed to
        // use it.
        if (dy != 0 && iactor->iuseproj == SYS_ON) {
            Zoom(df, dy, height);
            changed = true;
        }
        break;
    case VGL_IACTOR_ZOOMIN_RECT:
    case VGL_IACTOR_ZOOMOUT_RECT:
        if (phase == VGL_IACTOR_DRAG_END && iactor->iuseproj == SYS_ON)
            ZoomRectangle(iactor, function == VGL_IACTOR_ZOOMIN_RECT, width, height);
        // The rubber band follows the pointer.
        changed = true;
        break;
    default:
        break;
    }
    // Cleared before the refresh, so a callback that draws the rectangle no longer shows the band
    // of a finished drag.
    if (phase == VGL_IACTOR_DRAG_END) iactor->dragFunction = 0;
    if (changed) vgl_IActorRefresh(iactor);
}

// Repeats the last rotation step once per call, so a continuing spin needs repeated calls. Before
// any rotation there is no step and nothing happens.
void vgl_IActorSpin(vgl_IActor* iactor, int32_t) {
    if (!Check(iactor, "vgl_IActorSpin") || !iactor->df || !iactor->hasStep) return;
    TurnAbout(iactor->df, iactor->stepAxis, iactor->stepAngle, iactor->stepCentre);
    vgl_IActorRefresh(iactor);
}

void vgl_DrawFunSetCursor(vgl_DrawFun* df, int32_t cursor) {
    if (!df) return;
    LPCSTR name = IDC_ARROW;
    switch (cursor) {
    case 3:
        name = IDC_CROSS;
        break;
    case 4:
        name = IDC_SIZEALL;
        break;
    case 5:
        name = IDC_HAND;
        break;
    case 6:
        name = IDC_SIZENS;
        break;
    default:
        name = IDC_ARROW;
    }
    // A null instance asks Windows for one of its predefined cursors, which are shared and must
    // not be destroyed. The drawing function is only tested for null, as the cursor is not set per
    // window.
    SetCursor(LoadCursor(nullptr, name));
}
