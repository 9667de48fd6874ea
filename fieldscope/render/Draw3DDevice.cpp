// The base draw device: resources every device defines, pixel mode, display lists with refresh abort,
// projection of points and arrows sized in centimetres on the device.
#include "fieldscope/render/Draw3DDevice.h"

#include "fieldscope/render/Axes3D.h"
#include "fieldscope/render/ColorKey.h"
#include "fieldscope/render/FieldscopeText.h"
#include "fieldscope/render/PolarAxes3D.h"

#include "platform/vki/Glyph.h"
#include "platform/vki/RasFont.h"
#include "platform/vki/Texture.h"
#include "platform/vki/Xfm.h"
#include "platform/vki/Xfmstack.h"
#include "platform/zorvik/Assert.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {
// Alpha of texture 1 in tenths (0, 5 or 7), one row per texel row.
const char* const kTextureAlpha[16] = {
    "5000057777500005", "0500005775000050", "0050000550000500", "0005000000005000",
    "0000500000050000", "5000050000500005", "7500005005000057", "7750000770000577",
    "7750000770000577", "7500005005000057", "5000050000500005", "0000500000050000",
    "0005000000005000", "0050000550000500", "0500005775000050", "5000057777500005",
};

// Made on first use and kept for the process: the identity for pixel mode and the transform that
// carries matrices into the projection stack.
const float* SharedIdentity() {
    static float* identity = [] {
        auto* m = new float[16];
        vgl_MatIdentity(m);
        return m;
    }();
    return identity;
}

// The matrix in this object is scratch space that Transform overwrites on each call. Devices share
// it, so projections must not run on two threads at once.
vgl_Xfm* SharedXfm() {
    static vgl_Xfm* xfm = vgl_XfmBegin();
    return xfm;
}
} // namespace

// The members are set before the body runs because InitDevice reads the drawing function. Virtual
// calls made during construction reach this class's versions, not a derived class's.
CDraw3DDevice::CDraw3DDevice(CDC* dc, vgl_DrawFun* df) : m_pDC(dc), m_pDrawFun(df) {
    InitDevice();
}

// Swaps the pointer only and hands back the old one so the caller can restore it. InitDevice does
// not run again, so fonts 1 to 3 and texture 1 must already be defined on the new drawing
// function.
vgl_DrawFun* CDraw3DDevice::SelectDrawFun(vgl_DrawFun* df) {
    vgl_DrawFun* previous = m_pDrawFun;
    m_pDrawFun = df;
    return previous;
}

CDC* CDraw3DDevice::SelectDC(CDC* dc) {
    CDC* previous = m_pDC;
    m_pDC = dc;
    return previous;
}

bool CDraw3DDevice::DrawFunViewport(int& x, int& y, int& width, int& height) const {
    int32_t v[4] = {0, 0, 0, 0};
    if (m_pDrawFun) m_pDrawFun->GetInteger(VGL_VIEWPORT, v);
    // The viewport arrives as x limits, then y limits: {10, 610, 20, 420} gives x 10, y 20, width
    // 600, height 400. Without a drawing function all four results are 0.
    x = v[0], y = v[2], width = v[1] - v[0], height = v[3] - v[2];
    return m_pDrawFun != nullptr;
}

void CDraw3DDevice::DrawFunWindowSize(int& width, int& height) const {
    int32_t size[2] = {0, 0};
    if (m_pDrawFun) m_pDrawFun->GetInteger(VGL_WINDOWSIZE, size);
    width = size[0], height = size[1];
}

// The axes live only for this one drawing, so no settings carry over between calls. Any type other
// than kPolar gets the Cartesian axes.
bool CDraw3DDevice::DrawCoordSys(CoordSysType type) {
    if (type == kPolar) {
        CPolarAxes3D axes;
        axes.RefreshTo(this, AString("Phi"), AString("Theta"));
    } else {
        CAxes3D axes(kNormZ, false, 1.0f, false);
        axes.RefreshTo(this);
    }
    return true;
}

void CDraw3DDevice::InitDevice() {
    vgl_DrawFun* df = GetDrawFun();
    CORE_ASSERT_IN("Draw3DDevice", df);
    if (!df) return;
    const int32_t kinds[3] = {VGL_RASFONT_SMALL, VGL_RASFONT_MEDIUM, VGL_RASFONT_LARGE};
    // The index given here is the number later passed to RasFontSelect; DrawRasterText depends on
    // 2 being the medium font.
    for (int32_t index = 1; index <= 3; ++index) {
        vgl_RasFont* font = vgl_RasFontBegin();
        vgl_RasFontLoad(font, kinds[index - 1]);
        df->RasFontDefine(index, font);
        vgl_RasFontEnd(font);
    }
    vgl_Texture* texture = vgl_TextureBegin();
    vgl_TextureSetWrap(texture, VGL_TEXTURE_REPEAT, VGL_TEXTURE_REPEAT);
    vgl_TextureDefine(texture, 16, 16, 4);
    float texels[16 * 16 * 4];
    for (int row = 0; row < 16; ++row)
        for (int col = 0; col < 16; ++col) {
            // Four floats per texel, row by row: row 1, column 7 starts at (16 + 7) * 4 = 92, and
            // its digit 7 puts 0.7 into texels[95]. The colour is white throughout, so only alpha
            // carries the pattern.
            float* t = &texels[(row * 16 + col) * 4];
            t[0] = t[1] = t[2] = 1;
            t[3] = float(kTextureAlpha[row][col] - '0') / 10.0f;
        }
    vgl_TextureSetColors(texture, texels);
    df->TextureDefine(1, texture);
    vgl_TextureEnd(texture);
}

// Calls must come in pairs, true then false, since the first pushes both matrix stacks and the
// second pops them. Leaving turns z-buffering on whatever it was before, so a caller that had it
// off must switch it off again.
void CDraw3DDevice::Set2DMode(bool on) {
    vgl_DrawFun* df = GetDrawFun();
    if (!df) return;
    if (on) {
        df->ProjPush();
        df->XfmPush();
        int32_t v[4] = {0, 0, 0, 0};
        df->GetInteger(VGL_VIEWPORT, v);
        // The depth range is as wide as float allows with room to spare: far minus near is 2^127,
        // about 1.7e38, still below the float maximum of about 3.4e38. One more power of two would
        // overflow that difference.
        const float limit = std::ldexp(1.0f, 126); // 8.507059e37
        // Using the viewport's own limits makes one unit equal one pixel, so decorations can be
        // placed in window coordinates.
        df->ProjOrtho(float(v[0]), float(v[1]), float(v[2]), float(v[3]), -limit, limit);
        df->XfmLoad(SharedIdentity());
        df->SetMode(VGL_ZBUFFER, 0);
    } else {
        df->XfmPop();
        df->ProjPop();
        df->SetMode(VGL_ZBUFFER, 1);
    }
}

// x and y are pixels, because the text is drawn between the two Set2DMode calls. height and width
// are outputs only, filled from the decoration after it has been drawn.
bool CDraw3DDevice::DrawText2D(float& height, float& width, const AString& text, int font, int x, int y,
                               TextAlignType align, bool underline, bool background, bool shadow) {
    Set2DMode(true);
    CFieldscopeText decoration(text, font, x, y, align);
    decoration.SetDrawUnderline(underline);
    decoration.SetDrawBackGround(background);
    decoration.SetDrawShadow(shadow);
    decoration.RefreshTo(this);
    Set2DMode(false);
    decoration.GetTextSize(height, width);
    return true;
}

bool CDraw3DDevice::DrawText2D(const AString& text, int font, int x, int y, TextAlignType align) {
    Set2DMode(true);
    CFieldscopeText decoration(text, font, x, y, align);
    decoration.RefreshTo(this);
    Set2DMode(false);
    return true;
}

// The last argument is ignored. The key takes the drawing function at construction, while the
// device is already in pixel mode.
bool CDraw3DDevice::DrawColorkey(const AString& title, vis_Levels* levels, vis_ColorMap* colorMap, bool) {
    Set2DMode(true);
    CColorKey key(title, 2, 1, GetDrawFun(), levels, colorMap, 5, 5);
    key.RefreshTo(this);
    Set2DMode(false);
    return true;
}

// The anchor is a point in the current model coordinates and pixel mode is not entered, so the
// label follows the model while its alignment shift is counted in pixels. Font 2 stays selected
// afterwards.
void CDraw3DDevice::DrawRasterText(const AString& text, const CPos3D_T<double>& point, TextAlignType align) {
    vgl_DrawFun* df = GetDrawFun();
    if (!df) return;
    df->RasFontSelect(2);
    int32_t size[2] = {0, 0}, spacing = 0;
    df->GetInteger(VGL_CHARSIZE, size);
    df->GetInteger(VGL_CHARSPACE, &spacing);
    const std::string narrow = text.ASCII();
    const int32_t n = int32_t(narrow.size());
    // There is one gap fewer than there are characters: three characters 8 pixels wide with
    // spacing 1 take 3 * 8 + 2 * 1 = 26 pixels. Right alignment then shifts by -26 and centring by
    // -13; any other alignment leaves the offset at 0.
    const int32_t width = n * size[0] + (n - 1) * spacing;
    float offset[3] = {0, 0, 0};
    if (align == kRight)
        offset[0] = float(-width);
    else if (align == kCenter)
        offset[0] = float(-(width / 2));
    const float at[3] = {float(point.x()), float(point.y()), float(point.z())};
    df->TextDC(at, offset, narrow.c_str());
}

// Returns true when no abort is set at the end. A null list counts as drawn, and an abort that is
// already set keeps the list from being called at all.
bool CDraw3DDevice::RefreshDList(vgl_DList* dlist, int checkInterval) {
    CORE_ASSERT_IN("Draw3DDevice", dlist != 0);
    if (!dlist) return !GetRefreshAbort();
    if (!GetRefreshAbort()) {
        // With an interval of 0 or less no callback is installed, so the list runs to its end
        // without checking for an abort.
        if (checkInterval > 0)
            vgl_DListSetCallback(dlist, checkInterval, &CDraw3DDevice::InterruptRefresh, this);
        vgl_DListSetObject(dlist, VGL_DRAWFUN, GetDrawFun());
        vgl_DListSetVisibility(dlist, 1);
        if (m_dragOptimization) vgl_DListRendOptions(dlist, 0, 0, 1);
        vgl_DListCall(dlist);
        // Resets the options that drag optimization may have set, so they do not stay on the list
        // for its next drawing.
        vgl_DListRendOptions(dlist, 0, 0, 0);
    }
    // The callback holds a raw pointer to this device, so it is removed on the aborted path too; a
    // list that outlives the device must not keep it.
    vgl_DListSetCallback(dlist, 0, nullptr, nullptr);
    return !GetRefreshAbort();
}

// The pointer must have been passed as a CDraw3DDevice*, as RefreshDList does with this, because
// the cast from void* cannot adjust for another type.
void CDraw3DDevice::InterruptRefresh(vgl_DList* dlist, void* device) {
    if (static_cast<CDraw3DDevice*>(device)->CheckRefreshAbort()) vgl_DListAbort(dlist);
}

// Maps model to window coordinates when project is true, and back otherwise, using the matrices
// and viewport current at the call. Without a drawing function it returns false and leaves out
// untouched, which is why Project and Unproject zero their arrays first.
bool CDraw3DDevice::Transform(bool project, const float in[3], float out[3]) const {
    vgl_DrawFun* df = m_pDrawFun;
    if (!df) return false;
    vgl_Xfmstack* stack = vgl_XfmstackBegin();
    vgl_Xfm* xfm = SharedXfm();
    df->GetFloat(VGL_MODELVIEWMATRIX, xfm->m);
    vgl_XfmstackLoad(stack, xfm);
    // The same transform object is refilled here, so the modelview matrix has to be loaded into
    // the stack before this line.
    df->GetFloat(VGL_PROJMATRIX, xfm->m);
    vgl_XfmstackSetProj(stack, xfm);
    int32_t v[4] = {0, 1, 0, 1};
    df->GetInteger(VGL_VIEWPORT, v);
    vgl_XfmstackSetViewport(stack, v[0], v[1], v[2], v[3]);
    const bool ok = project ? vgl_XfmstackProject(stack, in[0], in[1], in[2], &out[0], &out[1], &out[2])
                            : vgl_XfmstackUnproject(stack, in[0], in[1], in[2], &out[0], &out[1], &out[2]);
    vgl_XfmstackEnd(stack);
    return ok;
}

void CDraw3DDevice::Project(float x, float y, float z, float& px, float& py, float& pz) const {
    const float in[3] = {x, y, z};
    float out[3] = {0, 0, 0};
    Transform(true, in, out);
    px = out[0], py = out[1], pz = out[2];
}

void CDraw3DDevice::Unproject(float px, float py, float pz, float& x, float& y, float& z) const {
    const float in[3] = {px, py, pz};
    float out[3] = {0, 0, 0};
    Transform(false, in, out);
    x = out[0], y = out[1], z = out[2];
}

// Unprojects the viewport's centre at depths 0 and 1 and subtracts near from far. The result is
// not normalised: an unscaled orthographic view with planes at 5 and 15 gives a vector 10 long.
void CDraw3DDevice::GetViewVector(float& x, float& y, float& z) const {
    int32_t v[4] = {0, 0, 0, 0};
    if (m_pDrawFun) m_pDrawFun->GetInteger(VGL_VIEWPORT, v);
    const float cx = float((v[0] + v[1]) * 0.5), cy = float((v[2] + v[3]) * 0.5);
    float nx, ny, nz, fx, fy, fz;
    Unproject(cx, cy, 0, nx, ny, nz);
    Unproject(cx, cy, 1, fx, fy, fz);
    x = fx - nx, y = fy - ny, z = fz - nz;
}

void CDraw3DDevice::GetUpVector(float& x, float& y, float& z) const {
    int32_t v[4] = {0, 0, 0, 0};
    if (m_pDrawFun) m_pDrawFun->GetInteger(VGL_VIEWPORT, v);
    float ax, ay, az, bx, by, bz;
    Unproject(float(v[1]), float(v[2]), 0, ax, ay, az);
    Unproject(float(v[1]), float(v[3]), 0, bx, by, bz);
    x = ax - bx, y = ay - by, z = az - bz;
}

// Multiplies pixels per centimetre by view units per pixel, then divides by the model's scale.
// With x limits -10 to 50 on 600 pixels, 38 pixels per centimetre, scale 2 and a resolution factor
// of 1, an orthographic view gives 38 * 0.1 / 2 = 1.9. A result of 0 means no measure, and callers
// must test for it.
float CDraw3DDevice::GetWorldDimFor1cmDeviceDim(const CPos3D_T<double>& point) {
    vgl_DrawFun* df = GetDrawFun();
    if (!df) return 0;
    float limits[6] = {0, 0, 0, 0, 0, 0}, m[16];
    int32_t v[4] = {0, 0, 0, 0};
    df->GetFloat(VGL_PROJLIMITS, limits);
    df->GetInteger(VGL_VIEWPORT, v);
    df->GetFloat(VGL_MODELVIEWMATRIX, m);
    // A viewport without area (a window sized to nothing, a view not laid out yet) shows nothing to
    // measure against: the measure fails as it does without a drawing function, and every division
    // below has a non-zero divisor.
    if (v[1] <= v[0] || v[3] <= v[2]) return 0;
    // The length of the model x axis after the modelview transform; it stands for all directions,
    // so the scaling is taken to be uniform.
    const double scale = std::sqrt(double(m[0]) * m[0] + double(m[1]) * m[1] + double(m[2]) * m[2]);
    const double pixel = std::fabs((double(limits[1]) - limits[0]) / (v[1] - v[0]));
    double depth = 1;
    int32_t type = 0;
    df->GetInteger(VGL_PROJTYPE, &type);
    if (type == VGL_PROJ_PERSPEC) {
        // The point's z in view space, negative in front of the eye. The projection limits hold at
        // the near plane, so a point at twice the near distance gets depth 2 and a doubled
        // measure.
        const double zval = m[2] * point.x() + m[6] * point.y() + m[10] * point.z() + m[14];
        CORE_ASSERT_IN("Draw3DDevice", zval < 0);
        if (limits[4] == 0) return 0;
        depth = -zval / limits[4];
    }
    int32_t screen[2] = {0, 0};
    float screenCm[2] = {1, 1};
    df->GetInteger(VGL_SCREENSIZE, screen);
    df->GetFloat(VGL_SCREENSIZECM, screenCm);
    const double perCmExact = double(screen[0]) / screenCm[0];
    // A screen size of 0 cm makes the quotient infinite or NaN, and the 1e9 bound keeps the
    // conversion to int32_t below in range. That conversion truncates: 1920 pixels over 50.8 cm
    // gives 37.
    if (scale == 0 || !std::isfinite(perCmExact) || std::fabs(perCmExact) > 1e9) return 0;
    const auto perCm = int32_t(perCmExact);
    const double result = perCm * pixel * CompareResolutionToScreen() * depth / scale;
    // Projection limits or a matrix that hold infinities or NaN give no measure either.
    if (!std::isfinite(result) || std::fabs(result) > std::numeric_limits<float>::max()) return 0;
    return float(result);
}

void CDraw3DDevice::DrawFixedLengthArrow(const CPos3D_T<double>& start,
                                         const CUnitVector3D_T<double>& direction, int style, float length,
                                         float size1, float size2, bool b1, bool b2, bool b3) {
    DrawArrow(start, direction, true, length, size1, size2, b1, b2, b3, style);
}

// The length is the distance in model units, while size1 and size2 are still centimetres on the
// device. The two points must differ, since the direction comes from their difference and
// DrawArrow asserts a non-zero length.
void CDraw3DDevice::DrawEndPointsArrow(const CPos3D_T<double>& start, const CPos3D_T<double>& end, int style,
                                       float size1, float size2, bool b1, bool b2, bool b3) {
    const CVec3D_T<double> d = end - start;
    DrawArrow(start, CUnitVector3D_T<double>(d), false, float(d.Length()), size1, size2, b1, b2, b3, style);
}

void CDraw3DDevice::DrawArrow(const CPos3D_T<double>& start, const CUnitVector3D_T<double>& d,
                              bool lengthInCm, float length, float size1, float size2, bool b1, bool b2,
                              bool b3, int style) {
    CORE_ASSERT_IN("Draw3DDevice", length);
    // Sizes in centimetres mean nothing where the device cannot measure one: the arrow is left out
    // rather than drawn from a zero or non-finite size.
    const float w = GetWorldDimFor1cmDeviceDim(start);
    if (w == 0 || !std::isfinite(w)) return;
    const CVec3D_T<double> X(1, 0, 0), Y(0, 1, 0), Z(0, 0, 1);
    // The helper axis must not be parallel to d, or the cross product below would vanish. X is
    // kept only if no other component of d is smaller than its x component; for d = (1, 0, 0) the
    // choice ends at Z.
    CVec3D_T<double> h = X;
    if (std::fabs(d.Dot(Y)) < std::fabs(d.Dot(X))) h = Y;
    if (std::fabs(d.Dot(Z)) < std::fabs(d.Dot(X))) h = Z;
    const CUnitVector3D_T<double> u1(h.Cross(d));
    // u1, u2 and d form a right-handed frame: for d = X, u1 = Z x X = Y and u2 = X x Y = Z, and u1
    // x u2 is d again.
    const CUnitVector3D_T<double> u2(d.Cross(u1));
    const CTransf3D frame = coordinate_transf(CPos3D_T<double>(0, 0, 0), u1, u2);
    float orientation[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            orientation[r][c] = float(frame.Matrix()[r][c]);
    vis_Glyph* glyph = vis_GlyphBegin();
    vis_GlyphSetOrientation(glyph, orientation);
    vis_GlyphSetObject(glyph, VGL_DRAWFUN, GetDrawFun());
    if (lengthInCm) length *= w;
    size1 *= w;
    size2 *= w;
    // Limits size2 to 0.3 of the length and shrinks size1 by the same factor. Length 10 with sizes
    // 2 and 6 becomes 1 and 3. size1 has to be computed first because it divides by the old size2.
    if (size2 > 0.3f * length) {
        size1 = size1 * 0.3f * length / size2;
        size2 = 0.3f * length;
    }
    const float at[3] = {float(start.x()), float(start.y()), float(start.z())};
    vis_GlyphArrow3D(glyph, at, length, size1, size2, length, style, b1 ? 1 : 0, b2 ? 1 : 0, b3 ? 1 : 0, 1);
    vis_GlyphEnd(glyph);
}

// The result carries a CDraw3DDevice* as void*, so the caller must cast it back to exactly that
// type. Ids other than 0 and 22 give null.
void* CDraw3DDevice::GetInterface(int id) {
    return id == 0 || id == 22 ? this : nullptr;
}
