// The light direction's conversions and texts, and the lantern.
#include "fieldscope/render/VkiPosition.h"

#include "platform/talmek/I18n.h"
#include "platform/vki/DList.h"
#include "platform/vki/Quadric.h"
#include "platform/vki/Xfm.h"
#include "platform/zorvik/Assert.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
// Multiplying by this turns degrees into radians, dividing by it turns radians into degrees.
constexpr double kDegree = std::numbers::pi / 180.0;
// The lantern: a cone from a narrow base at the light's place, and how it is shaded.
constexpr float kBaseRadius = 0.01f, kTopRadius = 0.06f, kHeight = 0.18f;
// A transparency of 0.6 lets a single layer of the cone add 0.4 of its colour to the picture.
constexpr float kTransparency = 0.6f, kSpecIntensity = 0.6f, kShininess = 50;
constexpr int kCheckInterval = 40;
} // namespace

VkiPosition::VkiPosition() = default;

void VkiPosition::SetDirection(const float direction[3]) {
    m_x = direction[0], m_y = direction[1], m_z = direction[2];
}

void VkiPosition::GetDirection(float direction[3]) const {
    direction[0] = m_x, direction[1] = m_y, direction[2] = m_z;
}

double VkiPosition::GetRadius() const {
    // The components are widened before squaring: a small float such as 1e-30 would square to 0 in
    // single precision, and a very large one to infinity.
    const double x = m_x, y = m_y, z = m_z;
    return std::sqrt(x * x + y * y + z * z);
}

double VkiPosition::GetAzimuth() const {
    // Components below the tolerance count as zero, so rounding leftovers do not give a direction
    // along the z axis a random azimuth.
    const bool xZero = std::fabs(m_x) < m_tolerance, yZero = std::fabs(m_y) < m_tolerance;
    if (xZero && yZero) return 0;
    if (xZero) return m_y > 0 ? 90 : -90;
    return std::atan2(double(m_y), double(m_x)) / kDegree;
}

double VkiPosition::GetElevation() const {
    const double r = GetRadius();
    // A direction of no length would divide by zero below, so its elevation is set to 0.
    if (r <= m_tolerance) return 0;
    // Rounding may put z / r a hair beyond 1.
    return std::asin(std::clamp(double(m_z) / r, -1.0, 1.0)) / kDegree;
}

// The radius is first shortened to its share in the x-y plane, radius * cos(elevation), and that
// is split by the azimuth. Radius 2, azimuth 90 and elevation 30 give (0, 1.732, 1).
void VkiPosition::SetFromAngles(double radius, double azimuth, double elevation) {
    const double az = azimuth * kDegree, el = elevation * kDegree;
    m_x = float(radius * std::cos(el) * std::cos(az));
    m_y = float(radius * std::cos(el) * std::sin(az));
    m_z = float(radius * std::sin(el));
}

void VkiPosition::SetComponent(int index, double value) {
    switch (index) {
    case 0:
        m_x = float(value);
        break;
    case 1:
        m_y = float(value);
        break;
    case 2:
        m_z = float(value);
        break;
    case 3:
        // The arguments are computed from the old x, y and z before SetFromAngles overwrites them.
        // Azimuth 135 on (1, 1, 1) gives (-1, 1, 1); a zero direction has radius 0 and stays zero.
        SetFromAngles(GetRadius(), value, GetElevation());
        break;
    case 4:
        SetFromAngles(GetRadius(), GetAzimuth(), value);
        break;
    case 5:
        // A zero direction reads as azimuth 0 and elevation 0, so giving it a radius of 4 makes it
        // (4, 0, 0).
        SetFromAngles(value, GetAzimuth(), GetElevation());
        break;
    default:
        CORE_ASSERT_IN("VkiPosition", false);
        break;
    }
}

AString VkiPosition::CoordinateText(float value) const {
    AString text;
    // Passing an exact 0 keeps leftovers such as 1e-16, and the sign of a negative zero, out of
    // the text.
    i18n::Format(text, 41033, std::fabs(value) < m_tolerance ? 0.0 : double(value));
    return text;
}

AString VkiPosition::AngleText(double value) const {
    AString text;
    i18n::Format(text, 41034, value);
    return text;
}

AString VkiPosition::GetXText() const {
    return CoordinateText(m_x);
}
AString VkiPosition::GetYText() const {
    return CoordinateText(m_y);
}
AString VkiPosition::GetZText() const {
    return CoordinateText(m_z);
}
AString VkiPosition::GetAzimuthText() const {
    return AngleText(GetAzimuth());
}
AString VkiPosition::GetElevationText() const {
    return AngleText(GetElevation());
}
AString VkiPosition::GetRadiusText() const {
    // The radius shares the format of the angles and, unlike a coordinate, is not brought to 0
    // below the tolerance.
    return AngleText(GetRadius());
}

void VkiPosition::SetContrastColor(COLORREF, COLORREF background) {
    // The sum runs from 0 to 765. A background of (100, 100, 100) reaches 300 and gets the grey,
    // (100, 100, 99) stops at 299 and gets the warm white.
    const int sum = GetRValue(background) + GetGValue(background) + GetBValue(background);
    if (sum >= 300) {
        m_color[0] = m_color[1] = m_color[2] = 0.3f;
    } else {
        m_color[0] = 1.0f, m_color[1] = 0.95f, m_color[2] = 0.9f;
    }
}

void VkiPosition::DrawLantern(IDraw3DDevice* device) const {
    vgl_DrawFun* df = device ? device->GetDrawFun() : nullptr;
    if (!df) return;
    int32_t size[2] = {0, 0};
    df->GetInteger(VGL_WINDOWSIZE, size);
    // The space is as wide as the window's aspect; a window without height has none to show.
    if (size[0] <= 0 || size[1] <= 0) return;
    const float aspect = float(size[0]) / float(size[1]);

    float identity[16];
    vgl_MatIdentity(identity);
    // Both matrices are saved before they are replaced below. The three pushes are undone in
    // reverse order at the end, so a return added in between would leave the stacks unbalanced.
    df->XfmPush();
    df->ProjPush();
    // The list turns blending on and changes the colour and the shading: all of it goes back afterwards.
    df->AttPush(VGL_ATT_MODES | VGL_ATT_COLOR);
    df->XfmLoad(identity);
    // A unit is equally long in x and y, half the window's height in pixels, so the cone keeps its
    // shape in a window of any proportion.
    df->ProjOrtho(-aspect, aspect, -1, 1, -1, 1);

    // The calls on rec are recorded into the list and do not draw on df. The picture changes only
    // when the device is given the list at RefreshDList.
    vgl_DList* list = vgl_DListBegin();
    vgl_DrawFun* rec = vgl_DrawFunBegin();
    vgl_DListDrawFun(list, rec);
    rec->SetMode(VGL_ALPHABLEND, 1);
    rec->Trans(kTransparency);
    rec->Specularity(kSpecIntensity, kShininess);
    rec->Color(m_color);

    vgl_Xfm* xfm = vgl_XfmBegin();
    const double x = m_x, y = m_y, z = m_z;
    const double r = std::sqrt(x * x + y * y + z * z);
    bool pushed = false;
    // Only a direction off the z axis has a usable rotation axis, since (-y, x, 0) has no length
    // on it. It also means r is above 0 for the division below. Straight up needs neither branch:
    // the cone already runs along +z from the origin.
    if (x * x + y * y > m_tolerance * m_tolerance) {
        float translation[16], rotation[16];
        vgl_XfmTranslate(xfm, -m_x, -m_y, -m_z);
        vgl_XfmGetMatrix(xfm, translation);
        // The rotation that turns +z onto the direction.
        const double angle = std::acos(std::clamp(z / r, -1.0, 1.0));
        // (-y, x, 0) is the cross product of +z and the direction. For (1, 0, 0) the angle is 90
        // degrees about the y axis, which turns +z onto +x.
        vgl_XfmRotateVector(xfm, float(angle / kDegree), -m_y, m_x, 0);
        vgl_XfmGetMatrix(xfm, rotation);
        rec->XfmPush();
        // With the translation multiplied in first, the cone is turned about the origin and then
        // carried to minus the direction. The other order would swing the offset round as well.
        rec->XfmMult(translation);
        rec->XfmMult(rotation);
        pushed = true;
    } else if (z < 0) {
        // Straight down: the cone at the origin turned over to run along -z.
        float rotation[16];
        vgl_XfmRotate(xfm, 180, 'x');
        vgl_XfmGetMatrix(xfm, rotation);
        rec->XfmPush();
        rec->XfmMult(rotation);
        pushed = true;
    }
    vgl_Quadric* quadric = vgl_QuadricBegin();
    vgl_QuadricSetObject(quadric, VGL_DRAWFUN, rec);
    vgl_QuadricSetParami(quadric, VGL_QUADRIC_NORMALS, 2);
    vgl_QuadricCylinder(quadric, kBaseRadius, kTopRadius, kHeight);
    // Popped only when one of the branches pushed, so the recorded stack stays balanced for a
    // direction straight up.
    if (pushed) rec->XfmPop();
    rec->Trans(0);

    // The list is handed over before anything is released. The objects then end in the reverse
    // order of their creation, the recording function before the list it writes to.
    device->RefreshDList(list, kCheckInterval);
    vgl_QuadricEnd(quadric);
    vgl_XfmEnd(xfm);
    vgl_DrawFunEnd(rec);
    vgl_DListEnd(list);

    df->AttPop();
    df->ProjPop();
    df->XfmPop();
}
