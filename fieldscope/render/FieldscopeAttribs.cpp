// The view attributes: their rules, and their values in the settings store.
#include "fieldscope/render/FieldscopeAttribs.h"

#include "fieldscope/render/VKIRenderContext.h"
#include "platform/zorvik/Assert.h"

#include <cfloat>
#include <cmath>
#include <cstring>

namespace {
// Holds the settings of a 3D view in memory and carries them to and from a settings store. Several
// setters do more than store a value: choosing a background colour also chooses the kind of
// background, and setting a light can raise the number of lights. Saving and restoring do nothing
// until Initialize has supplied a desktop, and Initialize restores at once, offering the current
// values as defaults. Both directions share one path and one set of setting names, so a name
// changed in one must be changed in the other. The distant lights live in two parallel arrays that
// may be longer than the active count.
const char* const kSource = "FieldscopeAttribs";

void Copy3(float* to, const float* from) {
    std::memcpy(to, from, 3 * sizeof(float));
}

// Packs the colour into a COLORREF, one byte for each channel, so that it fits an integer setting.
// Differences finer than 1/255 are lost on the way.
int StoredColor(const float rgb[3]) {
    return int(core_vki::VkiColorToCOLORREF(rgb));
}

// The current colour goes in as the default in its packed form, and the answer is unpacked over
// rgb in either case. Even when the default comes back a channel can shift slightly, since 0.5,
// for one, is no whole number of 255ths.
void ReadColor(IDesktop& d, const AString& path, const wchar_t* name, float rgb[3]) {
    core_vki::COLORREFToVkiColor(COLORREF(d.ReadIntSetting(0, path, name, StoredColor(rgb))), rgb);
}

// Builds the setting name of one light: "DistantLightColor%d" with 2 gives "DistantLightColor2".
// The pattern must hold exactly one integer field.
AString Numbered(const wchar_t* pattern, int i) {
    AString name;
    name.Format(pattern, i);
    return name;
}

// %f writes six decimals, so 0.1234567 becomes 0.123457.
AString FloatText(double value) {
    AString text;
    text.Format(L"%f", value);
    return text;
}

// A transparency read from its text form: kept when the text is no number or lies outside 0 ... 1.
void ReadTransparency(IDesktop& d, const AString& path, const wchar_t* name, double& value) {
    const AString text = d.ReadStringSetting(0, path, name, FloatText(value));
    double read = 0;
    // A NaN fails both comparisons, so it is turned away just like 1.5 or -0.1.
    if (text.IsNumber(read) && read >= 0 && read <= 1) value = read;
}

// An integer read whose stored value counts only within [low, high].
int ReadInRange(IDesktop& d, const AString& path, const wchar_t* name, int current, int low, int high) {
    const int read = d.ReadIntSetting(0, path, name, current);
    // Only the stored value is tested, and current is returned unexamined. With bounds of 1 and
    // 100, a stored 0 or 101 gives current.
    return read >= low && read <= high ? read : current;
}
} // namespace

// The order x, y, z has to stay the same as in WriteToStream, because nothing in the stream names
// the components.
void CFieldscopeAttribs::CVfloat3::ReadFromStream(io::CAbstract_istream& in) {
    in >> x >> y >> z;
}

void CFieldscopeAttribs::CVfloat3::WriteToStream(io::CAbstract_ostream& out) const {
    out << x << y << z;
}

CFieldscopeAttribs::CFieldscopeAttribs(const AString& path) {
    SetRegistryPath(path);
    SetNumDistantLights(1);
    const float grey[3] = {0.5f, 0.5f, 0.5f};
    const float up[3] = {0.2f, 0.4f, 1.0f}, down[3] = {-0.2f, -0.4f, -1.0f};
    SetDistantLight(0, grey, up);
    // Light 1 lies past the count of 1 set above, so this call raises the count to 2.
    SetDistantLight(1, grey, down);
}

// The new path takes effect with the next save or restore; nothing is read or written here.
void CFieldscopeAttribs::SetRegistryPath(const AString& path) {
    CORE_ASSERT_IN(kSource, path.size() > 3);
    m_path = path;
}

void CFieldscopeAttribs::GetAxes3DColor(float colors[3][3]) const {
    for (int i = 0; i < 3; ++i)
        Copy3(colors[i], m_axesColors[i]);
}

// Rows 0, 1 and 2 are the X, Y and Z axes, the order in which SaveToRegistry names them.
void CFieldscopeAttribs::SetAxes3DColor(const float colors[3][3]) {
    for (int i = 0; i < 3; ++i)
        Copy3(m_axesColors[i], colors[i]);
}

void CFieldscopeAttribs::GetColorKeyColorSettings(float* background, float* text) const {
    Copy3(background, m_keyBackground);
    Copy3(text, m_keyText);
}

void CFieldscopeAttribs::SetColorKeyColorSettings(const float* background, const float* text) {
    Copy3(m_keyBackground, background);
    Copy3(m_keyText, text);
}

void CFieldscopeAttribs::GetPlainBakColor(float* rgb) const {
    Copy3(rgb, m_plainColor);
}

// Choosing a plain colour also makes the background plain. The gradient colours are kept, and
// GetGradientBakColor still returns them.
void CFieldscopeAttribs::SetPlainBakColor(const float* rgb) {
    Copy3(m_plainColor, rgb);
    m_plainBackground = true;
}

void CFieldscopeAttribs::GetGradientBakColor(float* lower, float* upper) const {
    Copy3(lower, m_lowerColor);
    Copy3(upper, m_upperColor);
}

// Switches the background to the gradient and leaves the plain colour stored for later.
void CFieldscopeAttribs::SetGradientBakColor(const float* lower, const float* upper) {
    Copy3(m_lowerColor, lower);
    Copy3(m_upperColor, upper);
    m_plainBackground = false;
}

void CFieldscopeAttribs::GetAmbientLight(float* rgb) const {
    Copy3(rgb, m_ambient);
}

void CFieldscopeAttribs::SetAmbientLight(const float* rgb) {
    Copy3(m_ambient, rgb);
}

void CFieldscopeAttribs::GetViewDirection(float* xyz) const {
    Copy3(xyz, m_viewDirection);
}

// Keeps only the direction, scaled to unit length: (0, 3, 4) has length 5 and becomes (0, 0.6,
// 0.8).
void CFieldscopeAttribs::SetViewDirection(const float* xyz) {
    // The squares are taken in double because a float component above about 1.8e19 would overflow
    // when squared as a float.
    const double len = std::sqrt(double(xyz[0]) * xyz[0] + double(xyz[1]) * xyz[1] + double(xyz[2]) * xyz[2]);
    CORE_ASSERT_IN(kSource, len >= DBL_MIN);
    // No direction can be made of a zero (or non-finite) vector: the old one stays.
    if (!(len >= DBL_MIN) || !std::isfinite(len)) return;
    for (int i = 0; i < 3; ++i)
        m_viewDirection[i] = float(xyz[i] / len);
}

void CFieldscopeAttribs::GetDistantLight(short whichLight, float* color, float* position) const {
    CORE_ASSERT_IN(kSource, whichLight < m_numDistantLights);
    CORE_ASSERT_IN(kSource, whichLight >= 0);
    // A light exists only below the active count, even if the arrays still hold an older entry at
    // that index. For any other index both outputs are filled with zeros, so the caller never
    // reads unset values.
    if (whichLight < 0 || whichLight >= m_numDistantLights || size_t(whichLight) >= m_lightColors.size()) {
        const float zero[3] = {0, 0, 0};
        Copy3(color, zero);
        Copy3(position, zero);
        return;
    }
    const CVfloat3& c = m_lightColors[size_t(whichLight)];
    const CVfloat3& p = m_lightPositions[size_t(whichLight)];
    color[0] = c.x, color[1] = c.y, color[2] = c.z;
    position[0] = p.x, position[1] = p.y, position[2] = p.z;
}

// Setting a light past the active count also activates the ones before it: with 2 lights, setting
// light 4 raises the count to 5, and lights 2 and 3 take whatever the arrays hold. An index
// outside 0 to maxDistLights - 1 changes nothing.
void CFieldscopeAttribs::SetDistantLight(short whichLight, const float* color, const float* position) {
    CORE_ASSERT_IN(kSource, whichLight > -1);
    CORE_ASSERT_IN(kSource, whichLight < maxDistLights);
    if (whichLight < 0 || whichLight >= short(maxDistLights)) return;
    if (whichLight >= m_numDistantLights) SetNumDistantLights(short(whichLight + 1));
    m_lightColors[size_t(whichLight)] = CVfloat3(color[0], color[1], color[2]);
    m_lightPositions[size_t(whichLight)] = CVfloat3(position[0], position[1], position[2]);
}

void CFieldscopeAttribs::SetNumDistantLights(short numLights) {
    CORE_ASSERT_IN(kSource, numLights <= maxDistLights);
    CORE_ASSERT_IN(kSource, numLights > -1);
    if (numLights < 0 || numLights > short(maxDistLights)) return;
    // The arrays only grow, and they grow together, so an index that fits one fits the other.
    // Lowering the count keeps the entries, and raising it again brings their old values back.
    if (size_t(numLights) > m_lightColors.size()) {
        m_lightColors.resize(size_t(numLights));
        m_lightPositions.resize(size_t(numLights));
    }
    m_numDistantLights = numLights;
}

void CFieldscopeAttribs::GetProjectionType(bool& ortho, float& distance) const {
    ortho = m_ortho;
    // The -1 tells the caller that no near distance applies to an orthographic view; m_nearClip
    // itself keeps its value.
    distance = m_ortho ? -1.0f : m_nearClip;
}

void CFieldscopeAttribs::SetProjectionTypeToPerspective(float distance) {
    m_ortho = false;
    m_nearClip = distance;
}

void CFieldscopeAttribs::SetSpecularIntensity(float intensity) {
    CORE_ASSERT_IN(kSource, intensity >= 0 && intensity <= 1);
    m_specularIntensity = intensity;
}

void CFieldscopeAttribs::SetSpecularShininess(float shininess) {
    CORE_ASSERT_IN(kSource, shininess >= 0 && shininess <= 128);
    m_specularShininess = shininess;
}

// The desktop has to be stored first, because the restore returns at once without one. Whatever
// was set before this call serves as the defaults.
void CFieldscopeAttribs::Initialize(IDesktop* desktop) {
    m_desktop = desktop;
    RestoreFromRegistry();
}

void CFieldscopeAttribs::SaveToRegistry() const {
    if (!m_desktop) return;
    IDesktop& d = *m_desktop;
    const AString& p = m_path;
    d.WriteIntSetting(0, p, L"IsPlainBackground", m_plainBackground ? 1 : 0);
    d.WriteIntSetting(0, p, L"PlainBakColor", StoredColor(m_plainColor));
    d.WriteIntSetting(0, p, L"LowerBakColor", StoredColor(m_lowerColor));
    d.WriteIntSetting(0, p, L"UpperBakColor", StoredColor(m_upperColor));
    d.WriteIntSetting(0, p, L"AmbientCol", StoredColor(m_ambient));
    d.WriteIntSetting(0, p, L"DistantLightsNumber", m_numDistantLights);
    d.WriteIntSetting(0, p, L"UseLighting", m_useLighting ? 1 : 0);
    d.WriteIntSetting(0, p, L"NumLevels", m_numLevels);
    d.WriteIntSetting(0, p, L"XaxisColor", StoredColor(m_axesColors[0]));
    d.WriteIntSetting(0, p, L"YaxisColor", StoredColor(m_axesColors[1]));
    d.WriteIntSetting(0, p, L"ZaxisColor", StoredColor(m_axesColors[2]));
    d.WriteIntSetting(0, p, L"AxisLineWidth", m_axesLineWidth);
    d.WriteIntSetting(0, p, L"AxisLabelSize", m_axesLabelSize);
    d.WriteIntSetting(0, p, L"ColorKeyBkgColor", StoredColor(m_keyBackground));
    d.WriteIntSetting(0, p, L"ColorKeyTxtColor", StoredColor(m_keyText));
    d.WriteIntSetting(0, p, L"ZoomStepAsHeightPercent", int(m_zoomStep));
    d.WriteStringSetting(0, p, L"Projection", m_ortho ? L"Orthographic" : L"Perspective");
    // The distance is kept as a whole number, truncated.
    if (!m_ortho) d.WriteIntSetting(0, p, L"DistToNearClipPlane", int(std::trunc(m_nearClip)));
    // Only the active lights are written. Entries saved earlier for a longer list are not removed,
    // but the saved count keeps a restore from reading them.
    for (int i = 0; i < m_numDistantLights; ++i) {
        d.WriteObjectSetting(0, p, Numbered(L"DistantLightColor%d", i), m_lightColors[size_t(i)]);
        d.WriteObjectSetting(0, p, Numbered(L"DistantLightPosition%d", i), m_lightPositions[size_t(i)]);
    }
    d.WriteObjectSetting(0, p, L"ViewDirn",
                         CVfloat3(m_viewDirection[0], m_viewDirection[1], m_viewDirection[2]));
    d.WriteIntSetting(0, p, L"ShowLogo", m_showLogo ? 1 : 0);
    // The unsigned values pass through int, and the cast back on restoring yields the same bits,
    // even when the top one is set.
    d.WriteIntSetting(0, p, L"RotateKeys", int(m_rotateKeys));
    d.WriteIntSetting(0, p, L"ZoomKeys", int(m_zoomKeys));
    d.WriteIntSetting(0, p, L"PanKeys", int(m_panKeys));
    d.WriteIntSetting(0, p, L"EmphasizeSelection", m_emphasizeSelection ? 1 : 0);
    // Written as text, because an integer setting would cut a fraction such as 0.5 down to 0.
    d.WriteStringSetting(0, p, L"DeEmphasisValue", FloatText(m_deEmphasisTransparency));
    d.WriteIntSetting(0, p, L"DragOptimization", m_dragOptimization ? 1 : 0);
    d.WriteIntSetting(0, p, L"SelectionVisible", m_selectionVisible ? 1 : 0);
    d.WriteIntSetting(0, p, L"HasSelectionTransparency", m_hasSelectionTransparency ? 1 : 0);
    d.WriteStringSetting(0, p, L"SelectionTransparency", FloatText(m_selectionTransparency));
    d.WriteIntSetting(0, p, L"RotationMode", int(m_rotationMode));
}

// Returns false only when there is no desktop; true does not say that any setting was found or
// accepted. Values are judged one by one, so the result can mix stored values with current ones.
bool CFieldscopeAttribs::RestoreFromRegistry() {
    if (!m_desktop) return false;
    IDesktop& d = *m_desktop;
    const AString& p = m_path;
    // Only a stored 1 means yes here and for ShowLogo, whereas the other switches take any nonzero
    // value as on: a stored 2 selects the gradient background but would turn UseLighting on.
    m_plainBackground = d.ReadIntSetting(0, p, L"IsPlainBackground", m_plainBackground ? 1 : 0) == 1;
    ReadColor(d, p, L"PlainBakColor", m_plainColor);
    ReadColor(d, p, L"LowerBakColor", m_lowerColor);
    ReadColor(d, p, L"UpperBakColor", m_upperColor);
    ReadColor(d, p, L"AmbientCol", m_ambient);
    ReadColor(d, p, L"XaxisColor", m_axesColors[0]);
    ReadColor(d, p, L"YaxisColor", m_axesColors[1]);
    ReadColor(d, p, L"ZaxisColor", m_axesColors[2]);
    // Sizes no axes decoration could draw with keep the current ones.
    m_axesLineWidth = ReadInRange(d, p, L"AxisLineWidth", m_axesLineWidth, 1, 100);
    m_axesLabelSize = ReadInRange(d, p, L"AxisLabelSize", m_axesLabelSize, 4, INT32_MAX);
    ReadColor(d, p, L"ColorKeyBkgColor", m_keyBackground);
    ReadColor(d, p, L"ColorKeyTxtColor", m_keyText);
    // The count has to be read before the lights, since setting it makes room for the entries that
    // the loop below fills. As a short, 65537 would wrap to 1 and pass for a valid count.
    const int lights = d.ReadIntSetting(0, p, L"DistantLightsNumber", m_numDistantLights);
    // A count outside 0 ... 8 is refused by the setter; checked first so it cannot wrap into a short.
    if (lights >= 0 && lights <= maxDistLights)
        SetNumDistantLights(short(lights));
    else
        CORE_ASSERT_IN(kSource, lights >= 0 && lights <= maxDistLights);
    // The number becomes unsigned before the setter sees it, so a stored -1 arrives as 4294967295.
    SetZoomStepHeightPercentage(
        uint32_t(d.ReadIntSetting(0, p, L"ZoomStepAsHeightPercent", int(m_zoomStep))));
    // The lights are read in place, over the current ones. The index stays inside both arrays
    // because the active count does not exceed their length.
    for (int i = 0; i < m_numDistantLights; ++i) {
        d.ReadObjectSetting(0, p, Numbered(L"DistantLightColor%d", i), m_lightColors[size_t(i)]);
        d.ReadObjectSetting(0, p, Numbered(L"DistantLightPosition%d", i), m_lightPositions[size_t(i)]);
    }
    m_useLighting = d.ReadIntSetting(0, p, L"UseLighting", m_useLighting ? 1 : 0) != 0;
    m_numLevels = ReadInRange(d, p, L"NumLevels", m_numLevels, 1, 249);
    // Read into a local first, so that a refused direction leaves m_viewDirection as it was. (0,
    // 0, -1) passes, while (0, 0, 0) or a component that is infinite or NaN does not.
    CVfloat3 direction;
    if (d.ReadObjectSetting(0, p, L"ViewDirn", direction)) {
        // A direction that points nowhere would leave the view without a camera axis.
        const bool usable = std::isfinite(direction.x) && std::isfinite(direction.y) &&
                            std::isfinite(direction.z) &&
                            (direction.x != 0 || direction.y != 0 || direction.z != 0);
        if (usable) {
            m_viewDirection[0] = direction.x, m_viewDirection[1] = direction.y,
            m_viewDirection[2] = direction.z;
        }
    }
    const AString projection =
        d.ReadStringSetting(0, p, L"Projection", m_ortho ? L"Orthographic" : L"Perspective");
    // CompareNoCase gives 0 for a match, so "perspective" in any mix of case selects perspective
    // and every other text selects orthographic.
    m_ortho = projection.CompareNoCase(L"Perspective") != 0;
    if (!m_ortho) {
        // Truncation makes a saved 2.7 come back as 2. A saved 0.5 was stored as 0, which the test
        // below refuses, so the distance in memory stays.
        const int stored = d.ReadIntSetting(0, p, L"DistToNearClipPlane", int(std::trunc(m_nearClip)));
        // A near plane at or behind the eye would be degenerate: the current distance stays.
        if (stored > 0) m_nearClip = float(stored);
    }
    m_showLogo = d.ReadIntSetting(0, p, L"ShowLogo", m_showLogo ? 1 : 0) == 1;
    m_rotateKeys = uint32_t(d.ReadIntSetting(0, p, L"RotateKeys", int(m_rotateKeys)));
    m_zoomKeys = uint32_t(d.ReadIntSetting(0, p, L"ZoomKeys", int(m_zoomKeys)));
    m_panKeys = uint32_t(d.ReadIntSetting(0, p, L"PanKeys", int(m_panKeys)));
    m_emphasizeSelection = d.ReadIntSetting(0, p, L"EmphasizeSelection", m_emphasizeSelection ? 1 : 0) != 0;
    ReadTransparency(d, p, L"DeEmphasisValue", m_deEmphasisTransparency);
    m_dragOptimization = d.ReadIntSetting(0, p, L"DragOptimization", m_dragOptimization ? 1 : 0) != 0;
    m_selectionVisible = d.ReadIntSetting(0, p, L"SelectionVisible", m_selectionVisible ? 1 : 0) != 0;
    m_hasSelectionTransparency =
        d.ReadIntSetting(0, p, L"HasSelectionTransparency", m_hasSelectionTransparency ? 1 : 0) != 0;
    ReadTransparency(d, p, L"SelectionTransparency", m_selectionTransparency);
    // The range is checked before the cast, so only 0, 1 and 2 can come out of the store as a
    // RotationMode; a stored 3 leaves the current mode in place.
    m_rotationMode = RotationMode(ReadInRange(d, p, L"RotationMode", int(m_rotationMode), 0, 2));
    return true;
}
