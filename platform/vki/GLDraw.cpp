// The OpenGL backend: kit state kept on the CPU side and mirrored into the current context through the
// fixed-function pipeline (Mesa's compatibility profile).
#include "platform/vki/GLDraw.h"

#include "platform/vki/Error.h"
#include "platform/vki/Xfm.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/System.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {
std::array<float, 16> Identity() {
    std::array<float, 16> m{};
    vgl_MatIdentity(m.data());
    return m;
}

// Matrices here are column-major, as glLoadMatrixf takes them, so the translation sits in elements
// 12 to 14. With l = 0 and r = 30, m[0] is 2/30 and m[12] is -1, which takes x = 0 to -1 and x =
// 30 to 1. The two bounds of each pair must differ, since their difference is a divisor.
std::array<float, 16> OrthoMatrix(double l, double r, double b, double t, double n, double f) {
    std::array<float, 16> m{};
    m[0] = float(2 / (r - l));
    m[5] = float(2 / (t - b));
    m[10] = float(-2 / (f - n));
    m[12] = float(-(r + l) / (r - l));
    m[13] = float(-(t + b) / (t - b));
    m[14] = float(-(f + n) / (f - n));
    m[15] = 1;
    return m;
}

// The -1 in m[11] copies -z into w, which gives the perspective division; ProjLoad recognises a
// frustum by it. With n = 1 and f = 3, m[10] is -2 and m[14] is -3, so z = -1 ends at depth -1 and
// z = -3 at 3/3 = 1.
std::array<float, 16> FrustumMatrix(double l, double r, double b, double t, double n, double f) {
    std::array<float, 16> m{};
    m[0] = float(2 * n / (r - l));
    m[5] = float(2 * n / (t - b));
    m[8] = float((r + l) / (r - l));
    m[9] = float((t + b) / (t - b));
    m[10] = float(-(f + n) / (f - n));
    m[11] = -1;
    m[14] = float(-2 * f * n / (f - n));
    return m;
}

// One mask turned a quarter, half or three quarters about the text's start, with the start moving along.
struct Placed {
    int32_t w = 0, h = 0;
    std::vector<uint8_t> bits; // bottom row first
    float ox = 0, oy = 0;      // where the anchor point lies in the mask
};

// Turns the mask and its anchor together. Pixels are cells and use H - 1 - v, while the anchor is
// a position on the box's edges and uses H - ay. For a 3 by 2 mask read upward, the result is 2 by
// 3, pixel (0, 0) moves to (1, 0) and the anchor (0, 0) to (2, 0).
Placed Turn(const vgl_TextMask& mask, float ax, float ay, int32_t direction) {
    Placed p;
    const int32_t W = mask.width, H = mask.height;
    auto at = [&](int32_t x, int32_t y) { return mask.bits[size_t(y * W + x)]; };
    switch (direction) {
    case VGL_TEXTDIRECTION_TOP: // reading upward: (u, v) -> (H - 1 - v, u)
        p.w = H, p.h = W, p.ox = float(H) - ay, p.oy = ax;
        p.bits.assign(size_t(W * H), 0);
        for (int32_t y = 0; y < H; ++y)
            for (int32_t x = 0; x < W; ++x)
                p.bits[size_t(x * p.w + (H - 1 - y))] = at(x, y);
        break;
    case VGL_TEXTDIRECTION_BOTTOM: // reading downward: (u, v) -> (v, W - 1 - u)
        p.w = H, p.h = W, p.ox = ay, p.oy = float(W) - ax;
        p.bits.assign(size_t(W * H), 0);
        for (int32_t y = 0; y < H; ++y)
            for (int32_t x = 0; x < W; ++x)
                p.bits[size_t((W - 1 - x) * p.w + y)] = at(x, y);
        break;
    case VGL_TEXTDIRECTION_LEFT: // upside down: (u, v) -> (W - 1 - u, H - 1 - v)
        p.w = W, p.h = H, p.ox = float(W) - ax, p.oy = float(H) - ay;
        p.bits.assign(size_t(W * H), 0);
        for (int32_t y = 0; y < H; ++y)
            for (int32_t x = 0; x < W; ++x)
                p.bits[size_t((H - 1 - y) * W + (W - 1 - x))] = at(x, y);
        break;
    default:
        p.w = W, p.h = H, p.ox = ax, p.oy = ay, p.bits = mask.bits;
        break;
    }
    return p;
}

// Packs one byte per pixel into the one bit per pixel that glBitmap reads, leftmost pixel in the
// highest bit. Rows are padded to whole bytes only, which relies on the unpack alignment of 1 set
// in ApplyAll. A row 10 wide takes 2 bytes, and x = 9 sets 0x40 in the second.
std::vector<GLubyte> PackBits(const Placed& p) {
    const int32_t stride = (p.w + 7) / 8;
    std::vector<GLubyte> out(size_t(stride * p.h), 0);
    for (int32_t y = 0; y < p.h; ++y)
        for (int32_t x = 0; x < p.w; ++x)
            if (p.bits[size_t(y * p.w + x)]) out[size_t(y * stride + x / 8)] |= GLubyte(0x80 >> (x % 8));
    return out;
}
} // namespace

// Only kept state is set here and no GL call is made, so no context is needed yet; ApplyAll
// carries these values over later. Both matrix stacks start with one entry, and the pops never
// remove the last, so back() is valid everywhere.
vgl_GLDraw::vgl_GLDraw() {
    FAtt.modes.fill(0);
    FAtt.modes[VGL_ZBUFFER] = 1;
    FAtt.modes[VGL_DBUFFER] = 1;
    FAtt.modes[VGL_DITHER] = 1;
    FAtt.modes[VGL_BUTTONKEYEVENTS] = 1;
    FAtt.modes[VGL_LINEDRAW] = 1;
    FAtt.modes[VGL_TEXTANCHORMODE] = VGL_TEXTANCHOR_BOTTOMLEFT;
    FAtt.modes[VGL_ZBUFFERWRITE] = 1;
    FModelView.push_back(Identity());
    Projection p;
    p.m = OrthoMatrix(-1, 1, -1, 1, -1, 1);
    FProj.push_back(p);
    vgl_RasFontLoad(&FDefaultFont, VGL_RASFONT_MEDIUM);
}

vgl_GLDraw::~vgl_GLDraw() = default;

void vgl_GLDraw::ScreenPixels(int32_t& width, int32_t& height) const {
    width = GetSystemMetrics(SM_CXSCREEN);
    height = GetSystemMetrics(SM_CYSCREEN);
}

double vgl_GLDraw::ScreenDpi() const {
    HDC screen = GetDC(nullptr);
    // Without a screen DC, or with a reported resolution of zero, the result falls back to 96, so
    // GetFloat can divide by it.
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSX) : 0;
    if (screen) ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : 96.0;
}

// ---- state mirrored into GL ------------------------------------------------------------------------------

void vgl_GLDraw::ApplyMode(int32_t mode) {
    // The value comes from the kept state and not from a parameter, so drawing code can switch a
    // GL setting for a moment and call this to put it back. The mode indexes the array unchecked.
    const bool on = FAtt.modes[size_t(mode)] != 0;
    auto enable = [on](GLenum cap) { on ? glEnable(cap) : glDisable(cap); };
    switch (mode) {
    case VGL_ZBUFFER:
        enable(GL_DEPTH_TEST);
        break;
    case VGL_XORMODE:
        enable(GL_COLOR_LOGIC_OP);
        glLogicOp(GL_XOR);
        break;
    case VGL_LIGHTING:
        enable(GL_LIGHTING);
        break;
    case VGL_DITHER:
        enable(GL_DITHER);
        break;
    case VGL_POLYGONOFFSET:
        enable(GL_POLYGON_OFFSET_FILL);
        // Filled polygons are pushed slightly away in depth, so lines drawn in the same plane are
        // not hidden by them in patches.
        glPolygonOffset(1.0f, 1.0f);
        break;
    case VGL_BACKFACECULL:
        enable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        break;
    case VGL_CLIPRECTANGLE:
        enable(GL_SCISSOR_TEST);
        break;
    case VGL_ALPHABLEND:
        enable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        break;
    case VGL_TWOSIDELIGHT:
        glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, on ? GL_TRUE : GL_FALSE);
        break;
    case VGL_ZBUFFERWRITE:
        glDepthMask(on ? GL_TRUE : GL_FALSE);
        break;
    default:
        // Buffer selection (2, 3, 8, 11, 18) has one colour buffer behind it off-screen; events, text and
        // font modes act when text is drawn or are kept for the code that sets them.
        break;
    }
}

void vgl_GLDraw::ApplyColor() {
    // Transparency is the complement of alpha: 0.25 gives an alpha of 0.75. It shows in the
    // picture only while blending is on.
    glColor4f(FAtt.color[0], FAtt.color[1], FAtt.color[2], 1.0f - FAtt.trans);
}

void vgl_GLDraw::ApplyLine() {
    glLineWidth(float(FAtt.lineWidth));
    glPointSize(float(FAtt.pointSize));
    if (FAtt.lineStyle == VGL_LINESTYLE_SOLID) {
        glDisable(GL_LINE_STIPPLE);
    } else {
        glEnable(GL_LINE_STIPPLE);
        // Dashes are 8 pixels on and 8 off. The other styles use alternate bits stretched by 2, so
        // 2 pixels on and 2 off.
        if (FAtt.lineStyle == VGL_LINESTYLE_DASH)
            glLineStipple(1, 0x00FF);
        else
            glLineStipple(2, 0x5555);
    }
    // The kept mode indexes this table directly and must lie in 0 to 3. For VGL_POLYGON_NONE the
    // entry has no effect on polygons, because Polygon returns before drawing.
    const GLenum modes[] = {GL_FILL, GL_LINE, GL_POINT, GL_FILL};
    glPolygonMode(GL_FRONT_AND_BACK, modes[FAtt.polygonMode]);
}

// Only the specular part is set here. Ambient and diffuse follow the current colour through the
// colour material that ApplyAll turns on.
void vgl_GLDraw::ApplyMaterial() {
    const float s = FAtt.specIntensity;
    const float specular[4] = {s, s, s, 1};
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, FAtt.specShininess);
}

void vgl_GLDraw::ApplyViewport() {
    const int32_t* v = FAtt.viewport;
    // The kept order is x0, x1, y0, y1, while GL wants a corner and a size: {10, 110, 20, 70}
    // becomes corner (10, 20) and size 100 by 50. The scissor box follows even while its test is
    // off, because Clear depends on it.
    glViewport(v[0], v[2], v[1] - v[0], v[3] - v[2]);
    glScissor(v[0], v[2], v[1] - v[0], v[3] - v[2]);
    glDepthRange(FAtt.depthRange[0], FAtt.depthRange[1]);
}

void vgl_GLDraw::ApplyProjection() {
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(FProj.back().m.data());
    // Model-view is left as the current matrix mode, so code that follows does not change the
    // projection by accident.
    glMatrixMode(GL_MODELVIEW);
}

void vgl_GLDraw::ApplyModelView() {
    glMatrixMode(GL_MODELVIEW);
    // Only the top entry ever reaches GL. The stack itself lives on the CPU side, so its depth is
    // not bound by GL's own matrix stack limit.
    glLoadMatrixf(FModelView.back().data());
}

void vgl_GLDraw::ApplyAmbient() {
    // All ambient lights share GL's single global ambient term, so their colours are summed: 0.2
    // and 0.3 give 0.5. With no such light on, the term becomes black, in place of GL's default of
    // 0.2.
    float ambient[4] = {0, 0, 0, 1};
    for (const auto& l : FLights)
        if (l.defined && l.on && l.type == VGL_LIGHT_AMBIENT)
            for (int c = 0; c < 3; ++c)
                ambient[c] += l.color[c];
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
}

void vgl_GLDraw::ApplyLight(int32_t index) {
    const LightState& l = FLights[size_t(index)];
    const GLenum light = GLenum(GL_LIGHT0 + index);
    // A GL light is used only for a distant light that is on. Any other state must disable it,
    // since the same index may have been a distant light before. The ambient sum is redone on both
    // paths, because the index may just as well have been, or have become, an ambient light.
    if (!l.defined || !l.on || l.type != VGL_LIGHT_DISTANT) {
        glDisable(light);
        ApplyAmbient();
        return;
    }
    const float zero[4] = {0, 0, 0, 1};
    const float color[4] = {l.color[0], l.color[1], l.color[2], 1};
    // The fourth component 0 makes GL treat this as a direction and not as a place.
    const float position[4] = {l.eyePosition[0], l.eyePosition[1], l.eyePosition[2], 0};
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity(); // the position was taken into eye space when the light was defined
    glLightfv(light, GL_POSITION, position);
    glPopMatrix();
    glLightfv(light, GL_AMBIENT, zero);
    glLightfv(light, GL_DIFFUSE, color);
    glLightfv(light, GL_SPECULAR, color);
    glEnable(light);
    ApplyAmbient();
}

// Restores everything AttPop can change that has a counterpart in GL. Text settings are not sent,
// as they are read from the kept state when text is drawn.
void vgl_GLDraw::ApplyAttributes() {
    for (int32_t mode = 1; mode <= VGL_MAXMODE; ++mode)
        ApplyMode(mode);
    ApplyColor();
    ApplyLine();
    ApplyMaterial();
    ApplyViewport();
}

// Brings the current context to the kept state in full. Setters store their value even when Bind
// fails, so this is also how values set without a context reach GL. The fixed settings at the top
// are assumed by the drawing code and set nowhere else here.
void vgl_GLDraw::ApplyAll() {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Normals need rescaling to unit length, both because the model-view may scale and because
    // Polygon's computed normals have a length that grows with the area.
    glEnable(GL_NORMALIZE);
    glEnable(GL_COLOR_MATERIAL);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, GL_FALSE);
    ApplyAttributes();
    ApplyProjection();
    ApplyModelView();
    for (int32_t i = 0; i < VGL_MAXLIGHTS; ++i)
        ApplyLight(i);
    glClearColor(FBackground[0], FBackground[1], FBackground[2], FBackground[3]);
}

void vgl_GLDraw::ForgetTextureNames() {
    // Names are only meaningful in the context that made them. Zero makes Polygon upload the kept
    // texels again under a new name; nothing is deleted in GL.
    for (auto& [index, slot] : FTextures)
        slot.name = 0;
}

bool vgl_GLDraw::WindowSize(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t& width,
                            int32_t& height) {
    constexpr int64_t MaxSide = 16384;
    // The corners may come in either order, so (100, 50) and (70, 30) give 30 by 20. Subtracting
    // in 64 bits keeps extreme coordinates from overflowing. On failure width and height are left
    // untouched.
    const int64_t w = std::llabs(int64_t(right) - left), h = std::llabs(int64_t(bottom) - top);
    if (w < 1 || h < 1 || w > MaxSide || h > MaxSide) return false;
    width = int32_t(w);
    height = int32_t(h);
    return true;
}

// Changes the kept viewport only; GL sees it at the next ApplyViewport.
void vgl_GLDraw::ResetViewport() {
    FAtt.viewport[0] = 0;
    FAtt.viewport[1] = WindowWidth();
    FAtt.viewport[2] = 0;
    FAtt.viewport[3] = WindowHeight();
}

// ---- modes and queries -----------------------------------------------------------------------------------

void vgl_GLDraw::SetMode(int32_t mode, int32_t value) {
    // The value is stored before Bind is tried, so it survives when there is no context to send it
    // to. The other setters below follow the same order.
    FAtt.modes[size_t(mode)] = value;
    if (Bind("vgl_DrawFunSetMode")) ApplyMode(mode);
}

int32_t vgl_GLDraw::GetMode(int32_t mode) {
    return FAtt.modes[size_t(mode)];
}

const vgl_RasFont* vgl_GLDraw::SelectedFont() const {
    // An index with no font behind it is not an error: the default font stands in, so queries and
    // text always have a font object. Its face may still be null, which DrawText checks.
    const auto it = FFonts.find(FAtt.font);
    return it != FFonts.end() ? &it->second : &FDefaultFont;
}

// The caller provides an array large enough for the type asked; nothing here checks it. An unknown
// type leaves the array as it was.
void vgl_GLDraw::GetInteger(int32_t type, int32_t* values) {
    switch (type) {
    case VGL_WINDOWSIZE:
        values[0] = WindowWidth();
        values[1] = WindowHeight();
        break;
    case VGL_SCREENSIZE:
        ScreenPixels(values[0], values[1]);
        break;
    case VGL_VIEWPORT:
        std::copy(FAtt.viewport, FAtt.viewport + 4, values);
        break;
    case VGL_CHARSIZE:
        vgl_RasFontMetrics(SelectedFont(), &values[0], &values[1]);
        break;
    case VGL_CHARSPACE:
        values[0] = vgl_RasFontSpacing(SelectedFont());
        break;
    case VGL_EXTENTMODE:
        values[0] = 0;
        break;
    case VGL_PROJTYPE:
        values[0] = FProj.back().type;
        break;
    case VGL_POLYGONMODE:
        values[0] = FAtt.polygonMode;
        break;
    case VGL_NUMRASFONTS:
        values[0] = int32_t(FFonts.size());
        break;
    case VGL_RASFONTINDICES: {
        int32_t i = 0;
        // Writes one index per defined font, so the array must hold the count that VGL_NUMRASFONTS
        // returns.
        for (const auto& [index, font] : FFonts)
            values[i++] = index;
        break;
    }
    case VGL_RASFONTSELECT:
        values[0] = FAtt.font;
        break;
    default:
        break;
    }
}

void vgl_GLDraw::GetFloat(int32_t type, float* values) {
    int32_t sw = 0, sh = 0;
    // An inch is 2.54 cm, so at 96 dots per inch a screen 1920 pixels wide gives 50.8 cm.
    const double cmPerPixel = 2.54 / ScreenDpi();
    switch (type) {
    case VGL_SCREENSIZECM:
        ScreenPixels(sw, sh);
        values[0] = float(sw * cmPerPixel);
        values[1] = float(sh * cmPerPixel);
        break;
    case VGL_WINDOWSIZECM:
        values[0] = float(WindowWidth() * cmPerPixel);
        values[1] = float(WindowHeight() * cmPerPixel);
        break;
    case VGL_MODELVIEWMATRIX:
        std::copy(FModelView.back().begin(), FModelView.back().end(), values);
        break;
    case VGL_PROJMATRIX:
        std::copy(FProj.back().m.begin(), FProj.back().m.end(), values);
        break;
    case VGL_DEPTHRANGE:
        values[0] = FAtt.depthRange[0];
        values[1] = FAtt.depthRange[1];
        break;
    case VGL_COLOR:
        std::copy(FAtt.color, FAtt.color + 3, values);
        break;
    case VGL_TRANSPARENCY:
        values[0] = FAtt.trans;
        break;
    case VGL_PROJLIMITS:
        // The order is left, right, bottom, top, near, far, as ProjOrtho and ProjFrustum take
        // them.
        std::copy(FProj.back().limits, FProj.back().limits + 6, values);
        break;
    case VGL_LINEWIDTH:
        values[0] = float(FAtt.lineWidth);
        break;
    case VGL_POINTSIZE:
        values[0] = float(FAtt.pointSize);
        break;
    default:
        break;
    }
}

// ---- attributes ------------------------------------------------------------------------------------------

void vgl_GLDraw::Color(const float rgb[3]) {
    for (int c = 0; c < 3; ++c)
        FAtt.color[c] = std::clamp(rgb[c], 0.0f, 1.0f);
    if (Bind("vgl_DrawFunColor")) ApplyColor();
}

void vgl_GLDraw::LineWidth(int32_t width) {
    FAtt.lineWidth = width;
    if (Bind("vgl_DrawFunLineWidth")) ApplyLine();
}

void vgl_GLDraw::LineStyle(int32_t style) {
    FAtt.lineStyle = style;
    if (Bind("vgl_DrawFunLineStyle")) ApplyLine();
}

void vgl_GLDraw::PointSize(int32_t size) {
    FAtt.pointSize = size;
    if (Bind("vgl_DrawFunPointSize")) ApplyLine();
}

void vgl_GLDraw::Trans(float transparency) {
    FAtt.trans = transparency;
    if (Bind("vgl_DrawFunTrans")) ApplyColor();
}

void vgl_GLDraw::Specularity(float intensity, float shininess) {
    FAtt.specIntensity = intensity;
    FAtt.specShininess = shininess;
    if (Bind("vgl_DrawFunSpecularity")) ApplyMaterial();
}

void vgl_GLDraw::DepthRange(float nearZ, float farZ) {
    FAtt.depthRange[0] = nearZ;
    FAtt.depthRange[1] = farZ;
    // The depth range travels with the viewport, so ApplyViewport sends both.
    if (Bind("vgl_DrawFunDepthRange")) ApplyViewport();
}

void vgl_GLDraw::PolygonMode(int32_t mode) {
    FAtt.polygonMode = mode;
    if (Bind("vgl_DrawFunPolygonMode")) ApplyLine();
}

void vgl_GLDraw::TextPlane(const float path[3], const float up[3]) {
    // Nothing goes to GL: ScreenDirection reads the path when text is drawn in pixel size mode,
    // with the matrices in force then.
    std::copy(path, path + 3, FAtt.textPath);
    std::copy(up, up + 3, FAtt.textUp);
}

void vgl_GLDraw::TextPixelSize(float size) {
    FAtt.textPixelSize = size;
}

void vgl_GLDraw::Light(int32_t index, int32_t type, const float rgb[3], const float position[3]) {
    LightState& l = FLights[size_t(index)];
    l.defined = true;
    l.on = true;
    l.type = type;
    std::copy(rgb, rgb + 3, l.color);
    // A distant light's direction is fixed in eye space by the model-view in force now, as GL does.
    const auto& m = FModelView.back();
    for (int row = 0; row < 3; ++row)
        l.eyePosition[row] = m[row] * position[0] + m[4 + row] * position[1] + m[8 + row] * position[2];
    if (Bind("vgl_DrawFunLight")) ApplyLight(index);
}

void vgl_GLDraw::LightSwitch(int32_t index, int32_t on) {
    // Switching on an index that was never defined only records the flag; ApplyLight keeps the GL
    // light off until Light defines it.
    FLights[size_t(index)].on = on != 0;
    if (Bind("vgl_DrawFunLightSwitch")) ApplyLight(index);
}

void vgl_GLDraw::Background(const float rgba[4]) {
    std::copy(rgba, rgba + 4, FBackground);
    if (Bind("vgl_DrawFunBackground")) glClearColor(rgba[0], rgba[1], rgba[2], rgba[3]);
}

void vgl_GLDraw::Clear() {
    if (!Bind("vgl_DrawFunClear")) return;
    // Only the viewport is cleared, so that sub-views can clear their own part of the window.
    glEnable(GL_SCISSOR_TEST);
    // glClear obeys the depth mask, so with depth writes switched off the old depths would stay.
    // The two ApplyMode calls after the clear put the scissor test and the mask back to their kept
    // modes.
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    ApplyMode(VGL_CLIPRECTANGLE);
    ApplyMode(VGL_ZBUFFERWRITE);
}

void vgl_GLDraw::Flush() {
    if (Bind("vgl_DrawFunFlush")) glFlush();
}

void vgl_GLDraw::Swap() {
    // There is no second buffer to exchange here, so a swap has nothing to do beyond a flush.
    Flush();
}

// ---- matrices --------------------------------------------------------------------------------------------

void vgl_GLDraw::XfmPush() {
    // The new top equals the old one, which GL already holds, so nothing has to be sent.
    FModelView.push_back(FModelView.back());
}

void vgl_GLDraw::XfmPop() {
    // The last entry must stay, because the other matrix methods use back() without a check.
    if (FModelView.size() < 2) {
        Raise("vgl_DrawFunXfmPop", VUT_EOPERATION, "model-view stack underflow");
        return;
    }
    FModelView.pop_back();
    if (Bind("vgl_DrawFunXfmPop")) ApplyModelView();
}

void vgl_GLDraw::XfmLoad(const float m[16]) {
    std::copy(m, m + 16, FModelView.back().begin());
    if (Bind("vgl_DrawFunXfmLoad")) ApplyModelView();
}

void vgl_GLDraw::XfmMult(const float m[16]) {
    std::array<float, 16> r;
    // The new matrix goes on the right, so it acts on points before the transformations already
    // loaded. The product is built in r because the stack's top is also an operand.
    vgl_MatMult(FModelView.back().data(), m, r.data());
    FModelView.back() = r;
    if (Bind("vgl_DrawFunXfmMult")) ApplyModelView();
}

void vgl_GLDraw::ProjPush() {
    // The copied entry carries the projection's type and limits along with its matrix, so ProjPop
    // brings the queries back as well as the picture.
    FProj.push_back(FProj.back());
}

void vgl_GLDraw::ProjPop() {
    if (FProj.size() < 2) {
        Raise("vgl_DrawFunProjPop", VUT_EOPERATION, "projection stack underflow");
        return;
    }
    FProj.pop_back();
    if (Bind("vgl_DrawFunProjPop")) ApplyProjection();
}

void vgl_GLDraw::ProjOrtho(float l, float r, float b, float t, float n, float f) {
    Projection& p = FProj.back();
    p.m = OrthoMatrix(l, r, b, t, n, f);
    p.type = VGL_PROJ_ORTHO;
    const float limits[6] = {l, r, b, t, n, f};
    // The limits are kept as given, so the VGL_PROJLIMITS query returns them without the rounding
    // of a way back through the matrix.
    std::copy(limits, limits + 6, p.limits);
    if (Bind("vgl_DrawFunProjOrtho")) ApplyProjection();
}

void vgl_GLDraw::ProjFrustum(float l, float r, float b, float t, float n, float f) {
    Projection& p = FProj.back();
    p.m = FrustumMatrix(l, r, b, t, n, f);
    p.type = VGL_PROJ_PERSPEC;
    const float limits[6] = {l, r, b, t, n, f};
    std::copy(limits, limits + 6, p.limits);
    if (Bind("vgl_DrawFunProjFrustum")) ApplyProjection();
}

void vgl_GLDraw::ProjLoad(const float m[16]) {
    Projection& p = FProj.back();
    std::copy(m, m + 16, p.m.begin());
    // The limits are read back from the matrix of an orthographic or a frustum projection.
    const double m0 = m[0], m5 = m[5], m8 = m[8], m9 = m[9], m10 = m[10], m12 = m[12], m13 = m[13],
                 m14 = m[14];
    // The -1 and 0 in the fourth row mark a perspective matrix. The remaining tests keep the
    // divisors below from being zero.
    if (m[11] == -1 && m[15] == 0 && m0 != 0 && m5 != 0 && m10 != 1 && m10 != -1) {
        // In a frustum matrix m10 - 1 is -2f / (f - n) and m10 + 1 is -2n / (f - n), so dividing
        // m14 by them leaves n and f. For m10 = -2 and m14 = -3 this gives n = -3 / -3 = 1 and f =
        // -3 / -1 = 3.
        const double n = m14 / (m10 - 1), f = m14 / (m10 + 1);
        const double limits[6] = {
            n * (m8 - 1) / m0, n * (m8 + 1) / m0, n * (m9 - 1) / m5, n * (m9 + 1) / m5, n, f};
        std::transform(limits, limits + 6, p.limits, [](double v) { return float(v); });
        p.type = VGL_PROJ_PERSPEC;
    } else if (m0 != 0 && m5 != 0 && m10 != 0) {
        // Each limit is the coordinate that lands on -1 or 1. With m0 = 1/15 and m12 = -1 the left
        // is 0 and the right 2 * 15 = 30. Near and far have their signs turned because m10 is
        // negative: m10 = -1 and m14 = -2 give 1 and 3.
        const double limits[6] = {(-1 - m12) / m0, (1 - m12) / m0,  (-1 - m13) / m5,
                                  (1 - m13) / m5,  (m14 + 1) / m10, (m14 - 1) / m10};
        std::transform(limits, limits + 6, p.limits, [](double v) { return float(v); });
        p.type = VGL_PROJ_ORTHO;
    }
    // The matrix is loaded whatever its form. If it matched neither case, type and limits keep the
    // values they had before.
    if (Bind("vgl_DrawFunProjLoad")) ApplyProjection();
}

void vgl_GLDraw::Viewport(int32_t x0, int32_t x1, int32_t y0, int32_t y1) {
    // Both x bounds come first, then both y bounds, unlike glViewport's corner and size.
    const int32_t v[4] = {x0, x1, y0, y1};
    std::copy(v, v + 4, FAtt.viewport);
    if (Bind("vgl_DrawFunViewport")) ApplyViewport();
}

void vgl_GLDraw::AttPush(int32_t mask) {
    // The whole state is saved whatever the mask says; the mask only decides at the pop which
    // groups are taken back.
    FAttStack.emplace_back(mask, FAtt);
}

void vgl_GLDraw::AttPop() {
    if (FAttStack.empty()) {
        Raise("vgl_DrawFunAttPop", VUT_EOPERATION, "attribute stack underflow");
        return;
    }
    // The entry is copied out, since a reference into the stack would dangle after pop_back.
    const auto [mask, saved] = FAttStack.back();
    FAttStack.pop_back();
    if (mask & VGL_ATT_MODES) FAtt.modes = saved.modes;
    if (mask & VGL_ATT_COLOR) {
        std::copy(saved.color, saved.color + 3, FAtt.color);
        FAtt.trans = saved.trans;
        FAtt.specIntensity = saved.specIntensity;
        FAtt.specShininess = saved.specShininess;
    }
    if (mask & VGL_ATT_TEXT) {
        std::copy(saved.textPath, saved.textPath + 3, FAtt.textPath);
        std::copy(saved.textUp, saved.textUp + 3, FAtt.textUp);
        FAtt.textPixelSize = saved.textPixelSize;
        // Only the selected index is restored. Fonts defined since the push stay defined.
        FAtt.font = saved.font;
    }
    if (mask & VGL_ATT_LINE) {
        FAtt.lineWidth = saved.lineWidth;
        FAtt.lineStyle = saved.lineStyle;
        FAtt.pointSize = saved.pointSize;
        FAtt.polygonMode = saved.polygonMode;
    }
    if (mask & VGL_ATT_VIEWPORT) {
        std::copy(saved.viewport, saved.viewport + 4, FAtt.viewport);
        std::copy(saved.depthRange, saved.depthRange + 2, FAtt.depthRange);
    }
    // All mirrored attributes are sent again, not just the groups in the mask; those left out are
    // simply set to the value they already have.
    if (Bind("vgl_DrawFunAttPop")) ApplyAttributes();
}

// ---- fonts and textures ----------------------------------------------------------------------------------

void vgl_GLDraw::RasFontDefine(int32_t index, const vgl_RasFont* font) {
    if (!font->face) {
        Raise("vgl_DrawFunRasFontDefine", VUT_EOPERATION, "raster font not loaded");
        return;
    }
    // An index in use is replaced, and if it is the selected one, the next text is drawn with the
    // new font.
    FFonts[index] = *font;
}

void vgl_GLDraw::RasFontSelect(int32_t index) {
    // The index may still be undefined: SelectedFont looks it up at each use, so defining the font
    // afterwards takes effect.
    FAtt.font = index;
}

void vgl_GLDraw::TextureDefine(int32_t index, const vgl_Texture* texture) {
    if (texture->texels.empty()) {
        Raise("vgl_DrawFunTextureDefine", VUT_EOPERATION, "texture not defined");
        return;
    }
    TextureSlot& slot = FTextures[index];
    slot.texture = *texture;
    // Only a texture already uploaded is refreshed here. A new one waits until Polygon first needs
    // it, so defining textures requires no context.
    if (slot.name != 0 && Bind("vgl_DrawFunTextureDefine")) UploadTexture(slot);
}

void vgl_GLDraw::UploadTexture(TextureSlot& slot) {
    if (slot.name == 0) glGenTextures(1, &slot.name);
    const vgl_Texture& t = slot.texture;
    // Indexed by component count minus one, so a texture must have 1 to 4 components.
    const GLenum formats[] = {GL_LUMINANCE, GL_LUMINANCE_ALPHA, GL_RGB, GL_RGBA};
    glBindTexture(GL_TEXTURE_2D, slot.name);
    // Only level 0 is uploaded. GL's default minifying filter expects mipmaps and would treat such
    // a texture as incomplete, so a filter without them must be set.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S,
                    t.wrapS == VGL_TEXTURE_REPEAT ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T,
                    t.wrapT == VGL_TEXTURE_REPEAT ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    const GLenum format = formats[t.components - 1];
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(format), t.width, t.height, 0, format, GL_FLOAT, t.texels.data());
}

void vgl_GLDraw::TextureSelect(int32_t index) {
    // Index 0 stands for no texture and is always accepted. Any other must be defined first, which
    // lets Polygon look up its slot without a check.
    if (index != 0 && FTextures.find(index) == FTextures.end()) {
        Raise("vgl_DrawFunTextureSelect", VUT_EVALUE, "texture index not defined");
        return;
    }
    FTexture = index;
}

// ---- primitives ------------------------------------------------------------------------------------------

void vgl_GLDraw::Polygon(int32_t, int32_t n, const float (*points)[3], const float (*normals)[3],
                         const float (*texcoords)[2]) {
    if (FAtt.polygonMode == VGL_POLYGON_NONE || !Bind("vgl_DrawFunPolygon")) return;
    bool textured = false;
    // A selected texture is used only if this polygon brings texture coordinates; otherwise it is
    // drawn in plain colour.
    if (FTexture != 0 && texcoords) {
        TextureSlot& slot = FTextures[FTexture];
        if (slot.name == 0) UploadTexture(slot);
        glBindTexture(GL_TEXTURE_2D, slot.name);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glEnable(GL_TEXTURE_2D);
        textured = true;
    }
    if (!normals) {
        // Newell's normal: the polygon's plane even when its first points are collinear.
        double nx = 0, ny = 0, nz = 0;
        for (int32_t i = 0; i < n; ++i) {
            const float* a = points[i];
            const float* b = points[(i + 1) % n];
            // Each edge adds to the sum. The unit square (0,0), (1,0), (1,1), (0,1) in the xy
            // plane gives nz = 0 + 0 + 2 + 0 = 2: a normal toward +z with twice the area as its
            // length, which GL_NORMALIZE brings to 1.
            nx += double(a[1] - b[1]) * (a[2] + b[2]);
            ny += double(a[2] - b[2]) * (a[0] + b[0]);
            nz += double(a[0] - b[0]) * (a[1] + b[1]);
        }
        glNormal3d(nx, ny, nz);
    }
    glBegin(GL_POLYGON);
    for (int32_t i = 0; i < n; ++i) {
        if (normals) glNormal3fv(normals[i]);
        if (textured) glTexCoord2fv(texcoords[i]);
        glVertex3fv(points[i]);
    }
    glEnd();
    // Texturing is on only for the polygon itself, so lines, points and text drawn later are not
    // affected by it.
    if (textured) glDisable(GL_TEXTURE_2D);
}

void vgl_GLDraw::PolyLine(int32_t kind, int32_t n, const float (*points)[3]) {
    if (!Bind("vgl_DrawFunPolyLine")) return;
    // Lines and points are drawn in their colour, unlit.
    glDisable(GL_LIGHTING);
    const GLenum mode = kind == VGL_LINELOOP    ? GL_LINE_LOOP
                        : kind == VGL_LINESTRIP ? GL_LINE_STRIP
                                                : GL_LINES;
    glBegin(mode);
    // Separate segments need points in pairs, so an odd last point is dropped: 5 points give 2
    // segments.
    for (int32_t i = 0; i < (kind == VGL_LINESEGS ? n & ~1 : n); ++i)
        glVertex3fv(points[i]);
    glEnd();
    ApplyMode(VGL_LIGHTING);
}

void vgl_GLDraw::PolyPoint(int32_t n, const float (*points)[3]) {
    if (!Bind("vgl_DrawFunPolyPoint")) return;
    glDisable(GL_LIGHTING);
    glBegin(GL_POINTS);
    for (int32_t i = 0; i < n; ++i)
        glVertex3fv(points[i]);
    glEnd();
    // Lighting goes back to the kept mode, which may be off, so it is not simply enabled.
    ApplyMode(VGL_LIGHTING);
}

int32_t vgl_GLDraw::ScreenDirection(const float point[3]) const {
    // The text plane's path, taken through model-view and projection, gives the direction on the screen.
    float pm[16];
    vgl_MatMult(FProj.back().m.data(), FModelView.back().data(), pm);
    auto toScreen = [&](const float p[3], double& x, double& y) {
        double c[4];
        for (int row = 0; row < 4; ++row)
            c[row] = double(pm[row]) * p[0] + double(pm[4 + row]) * p[1] + double(pm[8 + row]) * p[2] +
                     pm[12 + row];
        // A zero w would divide by zero, so the point is then used undivided.
        const double w = c[3] != 0 ? c[3] : 1;
        // Scaling by the viewport makes the comparison one of pixels. In a view of 200 by 100, a
        // step of (0.3, 0.5) becomes 60 by 50 and reads to the right, though its y part was
        // larger. The viewport's offset and the factor one half are left out, as they do not
        // change the outcome.
        x = c[0] / w * (FAtt.viewport[1] - FAtt.viewport[0]);
        y = c[1] / w * (FAtt.viewport[3] - FAtt.viewport[2]);
    };
    const float tip[3] = {point[0] + FAtt.textPath[0], point[1] + FAtt.textPath[1],
                          point[2] + FAtt.textPath[2]};
    double x0, y0, x1, y1;
    toScreen(point, x0, y0);
    toScreen(tip, x1, y1);
    const double dx = x1 - x0, dy = y1 - y0;
    // Ties go to the horizontal, and a path with no extent on the screen reads to the right.
    if (std::fabs(dx) >= std::fabs(dy)) return dx >= 0 ? VGL_TEXTDIRECTION_RIGHT : VGL_TEXTDIRECTION_LEFT;
    return dy > 0 ? VGL_TEXTDIRECTION_TOP : VGL_TEXTDIRECTION_BOTTOM;
}

void vgl_GLDraw::DrawText(const float point[3], float dx, float dy, const char* text, const char* function) {
    const vgl_RasFont* font = SelectedFont();
    if (!font->face) {
        Raise(function, VUT_EOPERATION, "no raster font to draw with");
        return;
    }
    if (!*text || !Bind(function)) return;
    const bool pixelSizeMode = FAtt.modes[VGL_TEXTPIXELSIZE] != 0;
    const float size = (pixelSizeMode ? FAtt.textPixelSize : 1.0f) * font->pixelSize;
    // Text is drawn at whole pixel sizes of at least 1. In pixel size mode the set size multiplies
    // the font's own: 1.5 times 8 gives 12.
    const int32_t scale = std::max(1, int32_t(std::lround(size)));
    const vgl_TextMask mask = vgl_RasFontRender(*font->face, text, scale);
    const float W = float(mask.width), H = float(mask.height);
    float ax = 0, ay = 0; // the anchor point within the unturned text box
    switch (FAtt.modes[VGL_TEXTANCHORMODE]) {
    case VGL_TEXTANCHOR_CENTER:
        // Rounding down keeps the anchor on a whole pixel: a mask 7 wide is anchored at 3.
        ax = std::floor(W / 2), ay = std::floor(H / 2);
        break;
    case VGL_TEXTANCHOR_BOTTOMRIGHT:
        ax = W;
        break;
    case VGL_TEXTANCHOR_TOPRIGHT:
        ax = W, ay = H;
        break;
    case VGL_TEXTANCHOR_TOPLEFT:
        ay = H;
        break;
    default:
        break;
    }
    // In pixel size mode the direction follows the text plane as seen on the screen; otherwise it
    // is the one set as a mode.
    const int32_t direction = pixelSizeMode ? ScreenDirection(point) : FAtt.modes[VGL_TEXTDIRECTION];
    const Placed placed = Turn(mask, ax, ay, direction);
    const std::vector<GLubyte> bits = PackBits(placed);

    // Lighting must be off before glRasterPos, because GL fixes the bitmap's colour at that call
    // and would otherwise store a lit one.
    glDisable(GL_LIGHTING);
    glRasterPos3fv(point);
    GLint valid = 0;
    glGetIntegerv(GL_CURRENT_RASTER_POSITION_VALID, &valid);
    // GL places the bitmap's origin on the raster position, so the offset is subtracted: dx = 4
    // moves the text 4 pixels right. If the anchor point is clipped, the position is invalid and
    // none of the text is drawn.
    if (valid) glBitmap(placed.w, placed.h, placed.ox - dx, placed.oy - dy, 0, 0, bits.data());
    ApplyMode(VGL_LIGHTING);
}

void vgl_GLDraw::Text(const float point[3], const char* text) {
    DrawText(point, 0, 0, text, "vgl_DrawFunText");
}

void vgl_GLDraw::TextDC(const float point[3], const float offset[3], const char* text) {
    // Only the first two components of the offset are used, as pixels to the right and up,
    // whichever way the text is turned.
    DrawText(point, offset[0], offset[1], text, "vgl_DrawFunTextDC");
}

bool vgl_GLDraw::ReadDepth(int32_t& width, int32_t& height, std::vector<uint32_t>& values) {
    if (!Bind("vgl_ZBufferRead")) return false;
    width = WindowWidth();
    height = WindowHeight();
    values.assign(size_t(std::max(width, 0)) * size_t(std::max(height, 0)), 0);
    // A window without area is a success with no values, and GL is not asked to read.
    if (values.empty()) return true;
    glFinish();
    // The pack settings are client state that other reads share, so they are saved, set to give
    // tightly packed rows, and restored afterwards.
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    // Rows arrive bottom first. The shift that follows turns the far end, 0xFFFFFFFF, into
    // 0xFFFFFF.
    glReadPixels(0, 0, width, height, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, values.data());
    glPopClientAttrib();
    // The driver gives 32-bit fractions of the depth range; the buffer holds 24 bits of them.
    for (uint32_t& v : values)
        v >>= 8;
    return true;
}
