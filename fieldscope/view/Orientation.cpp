// The named view directions and their list.
#include "fieldscope/view/Orientation.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

#include "fieldscope/render/FieldscopeDefaults.h"
#include "fieldscope/render/FieldscopeStrings.h"
#include "fieldscope/render/HostDesktop.h"
#include "platform/talmek/I18n.h"

namespace {

// Builds a process-wide list of named directions on first use, the built-in ones first and then
// the stored ones, and writes the user entries back after each successful add, remove or replace.
// One sameness test, by name or by angle, decides what counts as a duplicate, while the less-than
// operator decides where an entry is inserted. The order of the defaults comes from a separate
// static list of names, so that list and the entries must be built and cleared together. A missing
// desktop turns loading and saving into no-ops, and the list then lives in memory.
constexpr const wchar_t* kSection = L"Fieldscope\\UserOrientations";
constexpr const wchar_t* kCountName = L"NumberOfUserViewDirection";
constexpr const wchar_t* kValuePrefix = L"User";
// A name no one types: the probe of a direction search must not match an entry by name.
constexpr const wchar_t* kDirectionProbeName = L"\x01<direction probe>";
// Degrees per radian: multiplying turns radians into degrees, dividing does the reverse, so 180 /
// kDegrees is pi.
constexpr double kDegrees = 180.0 / std::numbers::pi;

// The names of the defaults in the order they were added; a default's place in the list is its place here.
std::vector<AString>& DefaultNames() {
    static std::vector<AString> names;
    return names;
}

// The comparison is exact, case included. An unknown name gets names.size(), which places it
// behind the known defaults.
std::size_t DefaultPosition(const AString& name) {
    const auto& names = DefaultNames();
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return i;
    return names.size();
}

AString FormatValue(int id, double value) {
    AString text;
    i18n::Format(text, id, value);
    return text;
}

// The holder is a pointer so that ResetForTests can drop the list and GetInstance can tell that it
// has to be built again.
std::unique_ptr<Orientations>& Instance() {
    static std::unique_ptr<Orientations> instance;
    return instance;
}

} // namespace

// ---- Orientation -----------------------------------------------------------------------------------------

Orientation::Orientation(const AString& name, float x, float y, float z, bool isDefault)
    : m_name(name), m_direction{x, y, z}, m_isDefault(isDefault) {
    ComputeLength();
}

Orientation::Orientation(const AString& name, double azimuth, double elevation, bool isDefault)
    : m_name(name), m_isDefault(isDefault) {
    // Leaving here keeps the member initialisers, a zero vector with length 0, which IsLongEnough
    // refuses under the usual minimum of 1e-20.
    if (!std::isfinite(azimuth) || !std::isfinite(elevation)) return; // no direction, length 0
    const double phi = NormalizeAngle(azimuth) / kDegrees;
    const double theta = NormalizeAngle(elevation) / kDegrees;
    // Spherical to Cartesian: azimuth 0 with elevation 30 gives about (0.866, 0, 0.5), and azimuth
    // 90 with elevation 0 gives (0, 1, 0) up to rounding.
    m_direction[0] = static_cast<float>(std::cos(phi) * std::cos(theta));
    m_direction[1] = static_cast<float>(std::sin(phi) * std::cos(theta));
    m_direction[2] = static_cast<float>(std::sin(theta));
    // The squares of the three components add up to 1, so the length is set without computing it.
    m_length = 1.0f;
}

Orientation::Orientation(const Orientation& other) = default;
Orientation& Orientation::operator=(const Orientation& other) = default;
Orientation::~Orientation() = default;

double Orientation::NormalizeAngle(double degrees) {
    if (!std::isfinite(degrees)) return degrees;
    // fmod keeps huge angles exact where repeated subtraction of 360 would never change them.
    double a = std::fmod(degrees, 360.0);
    // After fmod the angle lies strictly between -360 and 360, so one correction is enough: 190
    // becomes -170. The uneven comparisons keep 180 and turn -180 into 180, giving each direction
    // a single value.
    if (a > 180.0) a -= 360.0;
    if (a <= -180.0) a += 360.0;
    return a;
}

// Must run whenever the components change, because IsSame and GetAngleTexts divide by the stored
// length. The direction itself is not scaled: (3, 0, 4) stays as it is and gets length 5.
void Orientation::ComputeLength() {
    float sum = m_direction[0] * m_direction[0];
    sum = sum + m_direction[1] * m_direction[1];
    sum = sum + m_direction[2] * m_direction[2];
    m_length = static_cast<float>(std::sqrt(static_cast<double>(sum)));
}

bool Orientation::IsFinite() const {
    return std::isfinite(m_direction[0]) && std::isfinite(m_direction[1]) && std::isfinite(m_direction[2]);
}

void Orientation::ReadFromStream(io::CAbstract_istream& in) {
    in >> m_name >> m_direction[0] >> m_direction[1] >> m_direction[2];
    // The stream carries no flag and no length, so both are set here; stored data therefore cannot
    // produce a default entry.
    m_isDefault = false;
    ComputeLength();
}

void Orientation::WriteToStream(io::CAbstract_ostream& out) const {
    out << m_name << m_direction[0] << m_direction[1] << m_direction[2];
}

bool Orientation::IsSame(const Orientation& other) const {
    // An equal name settles it whatever the directions are, which is why direction searches need a
    // probe name that no entry has.
    if (m_name.CompareNoCase(other.m_name) == 0) return true;
    static const float c = static_cast<float>(std::cos(0.5 / kDegrees));
    float d = 0.0f + m_direction[0] * other.m_direction[0];
    d = d + m_direction[1] * other.m_direction[1];
    d = d + m_direction[2] * other.m_direction[2];
    // This is the cosine of the angle between the two, so lengths cancel out. At 0.4 degrees it is
    // about 0.999976, above the limit of about 0.999962, and counts as the same. The tiny addend
    // avoids 0 / 0: a zero direction yields 0 and matches nothing. A NaN fails the comparison too.
    const float r = d / (m_length * other.m_length + 1e-35f);
    return c < r;
}

bool Orientation::operator<(const Orientation& other) const {
    // With one default and one user orientation, the user one is less, which keeps user entries
    // ahead of the defaults.
    if (m_isDefault != other.m_isDefault) return !m_isDefault;
    if (!m_isDefault) return !IsSame(other) && m_name.Compare(other.m_name) < 0;
    return DefaultPosition(m_name) < DefaultPosition(other.m_name);
}

AString Orientation::GetXText() const {
    return FormatValue(41033, m_direction[0]);
}
AString Orientation::GetYText() const {
    return FormatValue(41033, m_direction[1]);
}
AString Orientation::GetZText() const {
    return FormatValue(41033, m_direction[2]);
}

void Orientation::GetAngleTexts(AString& azimuth, AString& elevation) const {
    constexpr double eps = 1e-14;
    constexpr double halfPi = std::numbers::pi / 2;
    const double x = m_direction[0], y = m_direction[1], z = m_direction[2];
    double phi = 0, theta = 0;
    // On the z axis the azimuth has no meaning and is shown as 0. The zero vector also lands here
    // and, as z > 0 fails, reads as elevation -90.
    if (std::fabs(x) < eps && std::fabs(y) < eps) {
        theta = z > 0 ? halfPi : -halfPi;
    } else {
        // For x near 0 the azimuth is taken from the sign of y: (0, -1, 0) gives -90. Otherwise
        // atan2 picks the quadrant, so (-1, 0, 0) gives 180.
        phi = std::fabs(x) >= eps ? static_cast<float>(std::atan2(y, x)) : (y > 0 ? halfPi : -halfPi);
        if (m_length > eps) theta = static_cast<float>(std::asin(static_cast<float>(z / m_length)));
    }
    azimuth = FormatValue(41034, phi * kDegrees);
    elevation = FormatValue(41034, theta * kDegrees);
}

// ---- Orientations ----------------------------------------------------------------------------------------

Orientations& Orientations::GetInstance() {
    auto& instance = Instance();
    if (!instance) {
        // The names of the defaults are loaded from these strings, so they must be installed
        // before the list is filled.
        InstallFieldscopeStrings();
        instance.reset(new Orientations);
        // Defaults go in before the stored entries, so a stored entry that repeats a default's
        // name or direction is the one dropped.
        instance->AddDefaultOrientations();
        instance->LoadUserOrientations();
    }
    return *instance;
}

// References and entry pointers obtained earlier dangle after this. The names are cleared as well,
// or the next build would append them a second time.
void Orientations::ResetForTests() {
    Instance().reset();
    DefaultNames().clear();
}

void Orientations::AddDefaultOrientations() {
    struct Default {
        int id;
        float x, y, z;
    };
    static constexpr Default kDefaults[] = {
        {41027, 0, 0, -1}, {41028, 0, 0, 1},  {41029, 0, -1, 0},
        {41030, 0, 1, 0},  {41031, -1, 0, 0}, {41032, 1, 0, 0},
    };
    for (const Default& d : kDefaults) {
        Orientation orientation(i18n::LoadAString(d.id), d.x, d.y, d.z, true);
        // Makes a repeated call harmless: a name already present is neither inserted nor recorded
        // again.
        if (FindByName(orientation.GetName())) continue;
        DefaultNames().push_back(orientation.GetName());
        m_list.insert(m_list.begin() + static_cast<std::ptrdiff_t>(InsertPosition(orientation)), orientation);
    }
}

// Returns the index of the first entry the new one is less than, or the end. A user orientation
// thus stops at the first default at the latest.
std::size_t Orientations::InsertPosition(const Orientation& orientation) const {
    std::size_t i = 0;
    while (i < m_list.size() && !(orientation < m_list[i]))
        ++i;
    return i;
}

bool Orientations::IsTaken(const Orientation& orientation, const Orientation* except) const {
    for (const Orientation& entry : m_list)
        if (&entry != except && entry.IsSame(orientation)) return true;
    return false;
}

const Orientation* Orientations::FindByName(const AString& name) const {
    for (const Orientation& entry : m_list)
        if (entry.GetName().CompareNoCase(name) == 0) return &entry;
    return nullptr;
}

// The pointer leads into m_list, so a later insertion or removal can invalidate it. A zero or NaN
// direction finds nothing.
const Orientation* Orientations::FindByDirection(float x, float y, float z) const {
    const Orientation probe(kDirectionProbeName, x, y, z, false);
    for (const Orientation& entry : m_list)
        if (entry.IsSame(probe)) return &entry;
    return nullptr;
}

bool Orientations::AddOrientation(const AString& name, float x, float y, float z, AString& message) {
    if (FindByName(name)) {
        message = i18n::LoadAString(41022);
        return false;
    }
    if (const Orientation* entry = FindByDirection(x, y, z)) {
        i18n::Format(message, 41023, entry->GetName());
        return false;
    }
    const Orientation orientation(name, x, y, z, false);
    // Zero and NaN directions pass the search above unmatched, so they are turned away here. The
    // finiteness test is also needed for infinity, whose length would pass the minimum.
    if (!orientation.IsFinite() || !IsLongEnough(orientation) || IsTaken(orientation)) {
        message = i18n::LoadAString(41042);
        return false;
    }
    m_list.insert(m_list.begin() + static_cast<std::ptrdiff_t>(InsertPosition(orientation)), orientation);
    SaveUserOrientations();
    return true;
}

bool Orientations::RemoveOrientation(const AString& name, AString& message) {
    const Orientation* found = FindByName(name);
    // Without this check the erase below would skip the default and the call would still report
    // success.
    if (found && found->IsDefault()) {
        message = i18n::LoadAString(41024);
        return false;
    }
    std::erase_if(m_list, [&](const Orientation& entry) {
        return !entry.IsDefault() && entry.GetName().CompareNoCase(name) == 0;
    });
    SaveUserOrientations();
    return true;
}

bool Orientations::ReplaceOrientation(const AString& name, float x, float y, float z, AString& message) {
    const Orientation* found = FindByName(name);
    if (!found) {
        message = i18n::LoadAString(41042);
        return false;
    }
    if (found->IsDefault()) {
        message = i18n::LoadAString(41046);
        return false;
    }
    const Orientation probe(kDirectionProbeName, x, y, z, false);
    // The entry being replaced is compared too, so turning it by less than half a degree is
    // refused with its own name in the message.
    for (const Orientation& entry : m_list)
        if (entry.IsSame(probe)) {
            i18n::Format(message, 41023, entry.GetName());
            return false;
        }
    // Takes the stored spelling, not the caller's: replacing "a" leaves an entry "A" named "A".
    const Orientation replacement(found->GetName(), x, y, z, false);
    if (!replacement.IsFinite() || !IsLongEnough(replacement)) {
        message = i18n::LoadAString(41042);
        return false;
    }
    // The name stays, so the entry keeps its place in the list.
    m_list[static_cast<std::size_t>(found - m_list.data())] = replacement;
    SaveUserOrientations();
    return true;
}

void Orientations::SaveUserOrientations() const {
    IDesktop* desktop = GetFactoryDesktop();
    if (!desktop) return;
    int written = 0;
    for (const Orientation& entry : m_list) {
        if (entry.IsDefault()) continue;
        AString valueName;
        // Numbers run without gaps over the user entries. After B is removed from A, B, C, the
        // store gets User0 = A, User1 = C and count 2; the old User2 remains but lies beyond the
        // count.
        valueName.Format(L"%s%d", kValuePrefix, written);
        desktop->WriteObjectSetting(0, kSection, valueName, entry);
        ++written;
    }
    desktop->WriteIntSetting(0, kSection, kCountName, written);
}

void Orientations::LoadUserOrientations() {
    IDesktop* desktop = GetFactoryDesktop();
    if (!desktop) return;
    const int count = desktop->ReadIntSetting(0, kSection, kCountName, 0);
    // The store is outside input: the count is bounded, and an entry without a usable direction, or one that
    // would be a second entry of a name or direction, is dropped.
    const int n = std::min(count, kMaxStoredOrientations);
    // A negative count runs no iteration. A skipped entry does not end the loop, so a gap at User7
    // still lets User9 load.
    for (int i = 0; i < n; ++i) {
        AString valueName;
        valueName.Format(L"%s%d", kValuePrefix, i);
        Orientation scratch(AString(), 1.0f, 0.0f, 0.0f, false);
        if (!desktop->ReadObjectSetting(0, kSection, valueName, scratch)) continue;
        // A stored entry with the probe's name would match every direction search by name, so it
        // is dropped along with unnamed ones.
        if (scratch.GetName().empty() || scratch.GetName() == kDirectionProbeName) continue;
        // IsTaken sees the entries loaded so far, so of two duplicates the one with the lower
        // number stays.
        if (!scratch.IsFinite() || !IsLongEnough(scratch) || IsTaken(scratch)) continue;
        m_list.insert(m_list.begin() + static_cast<std::ptrdiff_t>(InsertPosition(scratch)), scratch);
    }
}
