// Argument checks and forwarding of the drawing function to its backend.
#include "platform/vki/DrawFun.h"

#include "platform/vki/Error.h"

#include <algorithm>

namespace {
// Modes run from 1 to VGL_MAXMODE with a gap at 21, which is refused like a number outside the
// range.
bool KnownMode(int32_t mode) {
    return mode >= 1 && mode <= VGL_MAXMODE && mode != 21;
}
} // namespace

vgl_DrawFun* vgl_DrawFunBegin() {
    return new vgl_DrawFun;
}
void vgl_DrawFunEnd(vgl_DrawFun* df) {
    delete df;
}

// Without a drawing function there is no stored error to return, so the null error is both raised
// and returned.
int32_t vgl_DrawFunError(const vgl_DrawFun* df) {
    if (!df) {
        vut_ErrorRaise("vgl_DrawFunError", VUT_ENULLOBJECT, "null drawing function");
        return VUT_ENULLOBJECT;
    }
    return df->Error();
}

// Copies the connection, not the state: both drawing functions then draw through the same backend,
// so a colour set through one applies to the other. A source without a backend leaves df without
// one too.
void vgl_DrawFunCopy(vgl_DrawFun* df, const vgl_DrawFun* source) {
    if (!df || !source) {
        vut_ErrorRaise("vgl_DrawFunCopy", VUT_ENULLOBJECT, "null drawing function");
        return;
    }
    df->SetBackend(source->Backend());
}

// Tells how many values an integer query writes, so callers can size their buffers. Zero means the
// query is unknown, and GetInteger relies on that to refuse it. A new query type has to be added
// here before it can get through.
int32_t vgl_DrawFunIntegerCount(int32_t type) {
    switch (type) {
    case VGL_WINDOWSIZE:
    case VGL_SCREENSIZE:
    case VGL_CHARSIZE:
        return 2;
    case VGL_VIEWPORT:
        return 4;
    case VGL_CHARSPACE:
    case VGL_EXTENTMODE:
    case VGL_PROJTYPE:
    case VGL_POLYGONMODE:
    case VGL_NUMRASFONTS:
    case VGL_RASFONTSELECT:
        return 1;
    case VGL_RASFONTINDICES:
        return -1; // as many as VGL_NUMRASFONTS answers
    default:
        return 0;
    }
}

// The float counterpart, with 0 again for an unknown query. The recorder of display lists also
// uses it to know how many zeros to write, so a count that is too large would write past the
// caller's array.
int32_t vgl_DrawFunFloatCount(int32_t type) {
    switch (type) {
    case VGL_SCREENSIZECM:
    case VGL_WINDOWSIZECM:
    case VGL_DEPTHRANGE:
        return 2;
    case VGL_COLOR:
        return 3;
    case VGL_MODELVIEWMATRIX:
    case VGL_PROJMATRIX:
        return 16;
    case VGL_TRANSPARENCY:
    case VGL_LINEWIDTH:
    case VGL_POINTSIZE:
        return 1;
    case VGL_PROJLIMITS:
        return 6;
    default:
        return 0;
    }
}

// For backends: the error is kept on the backend as well as raised for the whole library. The
// drawing function keeps its own errors separately, in FError.
void vgl_DrawFunBackend::Raise(const char* function, int32_t error, const char* message) {
    FLastError = error;
    vut_ErrorRaise(function, error, message);
}

void vgl_DrawFun::Raise(const char* function, int32_t error, const char* message) {
    FError = error;
    vut_ErrorRaise(function, error, message);
}

// Called first by each operation, before any argument is looked at. A drawing function that has
// not been filled therefore reports the missing device, even when its arguments are wrong too.
bool vgl_DrawFun::Ready(const char* function) {
    if (FBackend) return true;
    Raise(function, VUT_EOPERATION, "drawing function has no device");
    return false;
}

// Leaves the calling method when the condition is false. It returns no value and calls Raise, so
// it fits only void methods of vgl_DrawFun. The do-while makes it one statement, which keeps it
// correct under an if without braces.
#define VGL_NEED(p, fn)                                                                                      \
    do {                                                                                                     \
        if (!(p)) {                                                                                          \
            Raise(fn, VUT_ENULLOBJECT, "null argument");                                                     \
            return;                                                                                          \
        }                                                                                                    \
    } while (0)

void vgl_DrawFun::SetMode(int32_t mode, int32_t value) {
    if (!Ready("vgl_DrawFunSetMode")) return;
    if (!KnownMode(mode)) {
        Raise("vgl_DrawFunSetMode", VUT_EBADENUM, "unknown mode");
        return;
    }
    FBackend->SetMode(mode, value);
}

// Returns 0 on an error, which is also a possible value of a mode; the stored error tells the two
// apart.
int32_t vgl_DrawFun::GetMode(int32_t mode) {
    if (!Ready("vgl_DrawFunGetMode")) return 0;
    if (!KnownMode(mode)) {
        Raise("vgl_DrawFunGetMode", VUT_EBADENUM, "unknown mode");
        return 0;
    }
    return FBackend->GetMode(mode);
}

void vgl_DrawFun::GetInteger(int32_t type, int32_t* values) {
    if (!Ready("vgl_DrawFunGetInteger")) return;
    VGL_NEED(values, "vgl_DrawFunGetInteger");
    // Compared with 0 rather than tested for a positive count, because VGL_RASFONTINDICES answers
    // -1 and is a valid query. Its caller should ask for VGL_NUMRASFONTS first to size the array.
    if (vgl_DrawFunIntegerCount(type) == 0) {
        Raise("vgl_DrawFunGetInteger", VUT_EBADENUM, "unknown integer query");
        return;
    }
    FBackend->GetInteger(type, values);
}

void vgl_DrawFun::GetFloat(int32_t type, float* values) {
    if (!Ready("vgl_DrawFunGetFloat")) return;
    VGL_NEED(values, "vgl_DrawFunGetFloat");
    if (vgl_DrawFunFloatCount(type) == 0) {
        Raise("vgl_DrawFunGetFloat", VUT_EBADENUM, "unknown float query");
        return;
    }
    FBackend->GetFloat(type, values);
}

void vgl_DrawFun::Color(const float rgb[3]) {
    if (!Ready("vgl_DrawFunColor")) return;
    VGL_NEED(rgb, "vgl_DrawFunColor");
    FBackend->Color(rgb);
}

// Goes through the array form, so the check for a device is made in one place.
void vgl_DrawFun::Color(float r, float g, float b) {
    const float rgb[3] = {r, g, b};
    Color(rgb);
}

void vgl_DrawFun::LineWidth(int32_t width) {
    if (!Ready("vgl_DrawFunLineWidth")) return;
    if (width < 1) {
        Raise("vgl_DrawFunLineWidth", VUT_EVALUE, "line width below 1");
        // Unlike most refused values, a width that is too small is reported and then drawn anyway:
        // 0 raises VUT_EVALUE and the backend receives 1. Lines stay visible this way.
        width = 1;
    }
    FBackend->LineWidth(width);
}

void vgl_DrawFun::LineStyle(int32_t style) {
    if (!Ready("vgl_DrawFunLineStyle")) return;
    // A range test, which works only while the style constants are consecutive from solid to dot.
    // PolygonMode and PolyLine depend on the same property.
    if (style < VGL_LINESTYLE_SOLID || style > VGL_LINESTYLE_DOT) {
        Raise("vgl_DrawFunLineStyle", VUT_EBADENUM, "unknown line style");
        return;
    }
    FBackend->LineStyle(style);
}

void vgl_DrawFun::PointSize(int32_t size) {
    if (!Ready("vgl_DrawFunPointSize")) return;
    // Same handling as the line width: the error is raised, and the size is lifted to 1 instead of
    // dropping the call.
    if (size < 1) {
        Raise("vgl_DrawFunPointSize", VUT_EVALUE, "point size below 1");
        size = 1;
    }
    FBackend->PointSize(size);
}

void vgl_DrawFun::Trans(float transparency) {
    // Values outside 0 to 1 are clamped without an error, so 1.2 reaches the backend as 1.
    if (Ready("vgl_DrawFunTrans")) FBackend->Trans(std::clamp(transparency, 0.0f, 1.0f));
}

// Both values are clamped silently: an intensity of 1.5 with a shininess of 200 becomes 1 and 128.
// The upper limit of 128 is the one OpenGL sets for its specular exponent.
void vgl_DrawFun::Specularity(float intensity, float shininess) {
    if (Ready("vgl_DrawFunSpecularity"))
        FBackend->Specularity(std::clamp(intensity, 0.0f, 1.0f), std::clamp(shininess, 0.0f, 128.0f));
}

void vgl_DrawFun::DepthRange(float nearZ, float farZ) {
    if (!Ready("vgl_DrawFunDepthRange")) return;
    // Written as a negated condition so that NaN is refused, since every comparison with NaN is
    // false. Equal values are allowed: 0.5 and 0.5 is a valid range.
    if (!(nearZ >= 0 && farZ <= 1 && nearZ <= farZ)) {
        Raise("vgl_DrawFunDepthRange", VUT_EVALUE, "depth range must satisfy 0 <= near <= far <= 1");
        return;
    }
    FBackend->DepthRange(nearZ, farZ);
}

void vgl_DrawFun::PolygonMode(int32_t mode) {
    if (!Ready("vgl_DrawFunPolygonMode")) return;
    if (mode < VGL_POLYGON_FACE || mode > VGL_POLYGON_NONE) {
        Raise("vgl_DrawFunPolygonMode", VUT_EBADENUM, "unknown polygon mode");
        return;
    }
    FBackend->PolygonMode(mode);
}

void vgl_DrawFun::TextPlane(const float path[3], const float up[3]) {
    if (!Ready("vgl_DrawFunTextPlane")) return;
    VGL_NEED(path && up, "vgl_DrawFunTextPlane");
    FBackend->TextPlane(path, up);
}

void vgl_DrawFun::TextPixelSize(float size) {
    if (!Ready("vgl_DrawFunTextPixelSize")) return;
    // The negated form refuses NaN along with zero and negative sizes.
    if (!(size > 0)) {
        Raise("vgl_DrawFunTextPixelSize", VUT_EVALUE, "text pixel size must be positive");
        return;
    }
    FBackend->TextPixelSize(size);
}

void vgl_DrawFun::Light(int32_t index, int32_t type, const float rgb[3], const float position[3]) {
    if (!Ready("vgl_DrawFunLight")) return;
    VGL_NEED(rgb && position, "vgl_DrawFunLight");
    // Valid indices run from 0 to VGL_MAXLIGHTS - 1. The index is checked before the type, so a
    // call with both wrong reports the index.
    if (index < 0 || index >= VGL_MAXLIGHTS) {
        Raise("vgl_DrawFunLight", VUT_EVALUE, "light index out of range");
        return;
    }
    // Two separate comparisons rather than a range, so the two constants need not be neighbours.
    if (type != VGL_LIGHT_AMBIENT && type != VGL_LIGHT_DISTANT) {
        Raise("vgl_DrawFunLight", VUT_EBADENUM, "unknown light type");
        return;
    }
    FBackend->Light(index, type, rgb, position);
}

void vgl_DrawFun::LightSwitch(int32_t index, int32_t on) {
    if (!Ready("vgl_DrawFunLightSwitch")) return;
    if (index < 0 || index >= VGL_MAXLIGHTS) {
        Raise("vgl_DrawFunLightSwitch", VUT_EVALUE, "light index out of range");
        return;
    }
    // Any non-zero value becomes 1, so backends see only 0 or 1.
    FBackend->LightSwitch(index, on ? 1 : 0);
}

void vgl_DrawFun::Background(const float rgba[4]) {
    if (!Ready("vgl_DrawFunBackground")) return;
    VGL_NEED(rgba, "vgl_DrawFunBackground");
    FBackend->Background(rgba);
}

void vgl_DrawFun::Clear() {
    if (Ready("vgl_DrawFunClear")) FBackend->Clear();
}

void vgl_DrawFun::Flush() {
    if (Ready("vgl_DrawFunFlush")) FBackend->Flush();
}

void vgl_DrawFun::Swap() {
    if (Ready("vgl_DrawFunSwap")) FBackend->Swap();
}

// The stack is kept by the backend. No depth is tracked here, so a pop without a push is passed on
// as it is.
void vgl_DrawFun::XfmPush() {
    if (Ready("vgl_DrawFunXfmPush")) FBackend->XfmPush();
}

void vgl_DrawFun::XfmPop() {
    if (Ready("vgl_DrawFunXfmPop")) FBackend->XfmPop();
}

void vgl_DrawFun::XfmLoad(const float m[16]) {
    if (!Ready("vgl_DrawFunXfmLoad")) return;
    VGL_NEED(m, "vgl_DrawFunXfmLoad");
    FBackend->XfmLoad(m);
}

void vgl_DrawFun::XfmMult(const float m[16]) {
    if (!Ready("vgl_DrawFunXfmMult")) return;
    VGL_NEED(m, "vgl_DrawFunXfmMult");
    FBackend->XfmMult(m);
}

void vgl_DrawFun::ProjPush() {
    if (Ready("vgl_DrawFunProjPush")) FBackend->ProjPush();
}

void vgl_DrawFun::ProjPop() {
    if (Ready("vgl_DrawFunProjPop")) FBackend->ProjPop();
}

void vgl_DrawFun::ProjOrtho(float l, float r, float b, float t, float n, float f) {
    if (!Ready("vgl_DrawFunProjOrtho")) return;
    // Only an empty extent is refused, as it would lead to a division by zero in the matrix.
    // Reversed limits such as l = 10 and r = 0 pass and mirror the picture.
    if (l == r || b == t || n == f) {
        Raise("vgl_DrawFunProjOrtho", VUT_EVALUE, "empty projection volume");
        return;
    }
    FBackend->ProjOrtho(l, r, b, t, n, f);
}

void vgl_DrawFun::ProjFrustum(float l, float r, float b, float t, float n, float f) {
    if (!Ready("vgl_DrawFunProjFrustum")) return;
    // A perspective projection divides by depth, so near must lie in front of the eye and far
    // beyond it. Near 0 or far equal to near is refused, while 1 and 10 pass. Left and right may
    // be reversed, as in ProjOrtho.
    if (l == r || b == t || !(n > 0) || !(f > n)) {
        Raise("vgl_DrawFunProjFrustum", VUT_EVALUE, "frustum needs 0 < near < far and a non-empty window");
        return;
    }
    FBackend->ProjFrustum(l, r, b, t, n, f);
}

void vgl_DrawFun::ProjLoad(const float m[16]) {
    if (!Ready("vgl_DrawFunProjLoad")) return;
    VGL_NEED(m, "vgl_DrawFunProjLoad");
    FBackend->ProjLoad(m);
}

// The order is x0, x1, y0, y1, with both x values first, and not a corner with a width and height.
// Equal values pass, so a viewport may have x1 == x0.
void vgl_DrawFun::Viewport(int32_t x0, int32_t x1, int32_t y0, int32_t y1) {
    if (!Ready("vgl_DrawFunViewport")) return;
    if (x1 < x0 || y1 < y0) {
        Raise("vgl_DrawFunViewport", VUT_EVALUE, "viewport with x1 < x0 or y1 < y0");
        return;
    }
    FBackend->Viewport(x0, x1, y0, y1);
}

// The mask is handed on unchecked; what it selects is up to the backend.
void vgl_DrawFun::AttPush(int32_t mask) {
    if (Ready("vgl_DrawFunAttPush")) FBackend->AttPush(mask);
}

void vgl_DrawFun::AttPop() {
    if (Ready("vgl_DrawFunAttPop")) FBackend->AttPop();
}

void vgl_DrawFun::RasFontDefine(int32_t index, const vgl_RasFont* font) {
    if (!Ready("vgl_DrawFunRasFontDefine")) return;
    VGL_NEED(font, "vgl_DrawFunRasFontDefine");
    // Raster fonts count from 0, whereas textures start at 1.
    if (index < 0) {
        Raise("vgl_DrawFunRasFontDefine", VUT_EVALUE, "negative raster font index");
        return;
    }
    FBackend->RasFontDefine(index, font);
}

void vgl_DrawFun::RasFontSelect(int32_t index) {
    // The index isn't checked here, since the drawing function keeps no record of which fonts have
    // been defined.
    if (Ready("vgl_DrawFunRasFontSelect")) FBackend->RasFontSelect(index);
}

void vgl_DrawFun::TextureDefine(int32_t index, const vgl_Texture* texture) {
    if (!Ready("vgl_DrawFunTextureDefine")) return;
    VGL_NEED(texture, "vgl_DrawFunTextureDefine");
    if (index < 1) {
        Raise("vgl_DrawFunTextureDefine", VUT_EVALUE, "texture indices start at 1");
        return;
    }
    FBackend->TextureDefine(index, texture);
}

void vgl_DrawFun::TextureSelect(int32_t index) {
    // Any index is passed on, including 0, which TextureDefine never accepts as a definition.
    if (Ready("vgl_DrawFunTextureSelect")) FBackend->TextureSelect(index);
}

void vgl_DrawFun::Polygon(int32_t kind, int32_t n, const float (*points)[3], const float (*normals)[3],
                          const float (*texcoords)[2]) {
    if (!Ready("vgl_DrawFunPolygon")) return;
    // Null points are fine when there are none to read. This runs before the test for a negative
    // count, so null points with n = -1 report a null argument, not a bad value.
    VGL_NEED(points || n == 0, "vgl_DrawFunPolygon");
    if (kind != VGL_POLYGON) {
        Raise("vgl_DrawFunPolygon", VUT_EBADENUM, "unknown polygon kind");
        return;
    }
    if (n < 0) {
        Raise("vgl_DrawFunPolygon", VUT_EVALUE, "negative point count");
        return;
    }
    // Fewer than three points enclose no area, so 0, 1 or 2 are dropped without an error. Backends
    // can count on n >= 3, but normals and texcoords may each be null.
    if (n >= 3) FBackend->Polygon(kind, n, points, normals, texcoords);
}

void vgl_DrawFun::PolyLine(int32_t kind, int32_t n, const float (*points)[3]) {
    if (!Ready("vgl_DrawFunPolyLine")) return;
    VGL_NEED(points || n == 0, "vgl_DrawFunPolyLine");
    if (kind < VGL_LINELOOP || kind > VGL_LINESEGS) {
        Raise("vgl_DrawFunPolyLine", VUT_EBADENUM, "unknown polyline kind");
        return;
    }
    if (n < 0) {
        Raise("vgl_DrawFunPolyLine", VUT_EVALUE, "negative point count");
        return;
    }
    // One point makes no line and is dropped silently, as is an empty call. An odd count for
    // VGL_LINESEGS is passed on unchanged.
    if (n >= 2) FBackend->PolyLine(kind, n, points);
}

void vgl_DrawFun::PolyPoint(int32_t n, const float (*points)[3]) {
    if (!Ready("vgl_DrawFunPolyPoint")) return;
    VGL_NEED(points || n == 0, "vgl_DrawFunPolyPoint");
    if (n < 0) {
        Raise("vgl_DrawFunPolyPoint", VUT_EVALUE, "negative point count");
        return;
    }
    // An empty call does nothing and isn't an error, so backends can count on at least one point.
    if (n > 0) FBackend->PolyPoint(n, points);
}

void vgl_DrawFun::Text(const float point[3], const char* text) {
    if (!Ready("vgl_DrawFunText")) return;
    // Null text is refused, but an empty string is passed on to the backend.
    VGL_NEED(point && text, "vgl_DrawFunText");
    FBackend->Text(point, text);
}

void vgl_DrawFun::TextDC(const float point[3], const float offset[3], const char* text) {
    if (!Ready("vgl_DrawFunTextDC")) return;
    VGL_NEED(point && offset && text, "vgl_DrawFunTextDC");
    FBackend->TextDC(point, offset, text);
}

void vgl_DrawFun::PositionWindow(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    // The arguments are edges, not a position and a size, and their order isn't checked here.
    if (Ready("vgl_DrawFunPositionWindow")) FBackend->PositionWindow(left, top, right, bottom);
}

void vgl_DrawFun::VisualWindow(int32_t flags) {
    if (Ready("vgl_DrawFunVisualWindow")) FBackend->VisualWindow(flags);
}

void vgl_DrawFun::OpenWindow(const char* title) {
    // A null title becomes an empty string, so backends can use it as a string without a check of
    // their own.
    if (Ready("vgl_DrawFunOpenWindow")) FBackend->OpenWindow(title ? title : "");
}

void vgl_DrawFun::CloseWindow() {
    if (Ready("vgl_DrawFunCloseWindow")) FBackend->CloseWindow();
}

void vgl_DrawFun::SetWindow(void* handle) {
    // A null handle isn't refused here; the backend receives it as given.
    if (Ready("vgl_DrawFunSetWindow")) FBackend->SetWindow(handle);
}

void vgl_DrawFun::MakeCurrent() {
    if (Ready("vgl_DrawFunMakeCurrent")) FBackend->MakeCurrent();
}
