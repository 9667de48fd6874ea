// The view attributes and the view defaults over the sample desktop's settings file: their rules, a round
// trip through a new desktop on the same file with the write and read orders, the stored forms, bad stored
// values, and which setters of the defaults save at once.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <unistd.h>

#include "fieldscope/render/FieldscopeDefaults.h"
#include "hosts/field-desktop/FieldDesktop.h"
#include "platform/win32/testing/HeadlessTest.h"
#include "platform/zorvik/Assert.h"

namespace fs = std::filesystem;

namespace {

// The section the defaults store under. The tests hand the same path to every instance that has to
// share values through the file, and Stored looks names up in it.
const AString kSection = CFieldscopeDefaults::GetDefaultRegistryPath();

// Wraps the array so that a function can return three floats by value.
struct V3 {
    float v[3];
};
// Turns a getter that fills a float[3] into an expression. The result starts zeroed, so a getter
// that writes nothing shows up as zeros and not as stack leftovers.
V3 Get(const std::function<void(float*)>& getter) {
    V3 out{};
    getter(out.v);
    return out;
}

// Gives each test its own directory and settings file and a reset set of process-wide defaults.
// Desktops are made by the test bodies, so a test decides how many follow each other on the one
// file.
class AttribsTest : public win32::testing::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        // The process id keeps parallel runs apart and the test name keeps the tests of one run
        // apart, so no two tests share a settings file.
        m_dir = fs::temp_directory_path() / ("fieldscope-attribs-" + std::to_string(getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids get reused, so a directory left by an aborted run could bear the same name.
        // Its stored values would break the tests that expect an empty store.
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        m_file = (m_dir / "settings.fdst").string();
        // The defaults are one object for the whole process; without this a test would start from
        // what the test before it had set.
        CFieldscopeDefaults::ResetDefaultsForTests();
    }
    void TearDown() override {
        CFieldscopeDefaults::ResetDefaultsForTests();
        fs::remove_all(m_dir);
        HeadlessTest::TearDown();
    }
    // Every call opens the same m_file. A test that wants to see what reached the file destroys
    // the first desktop and calls this again.
    std::unique_ptr<CFieldDesktop> NewDesktop() {
        return std::make_unique<CFieldDesktop>(m_file, m_dir.string());
    }
    // The value names of the calls that start with op, in call order.
    static std::vector<std::wstring> Names(const CFieldDesktop& desktop, const wchar_t* op) {
        // Takes the text between the first ", " of a call line and the next closing bracket. For
        // "Op(a, NumLevels)" the comma is at 4 and the bracket at 15, so 15 - 4 - 2 = 9 characters
        // are taken from position 6: "NumLevels".
        std::vector<std::wstring> names;
        for (const AString& line : desktop.Calls()) {
            const std::wstring& s = line.wstr();
            // Searching backwards from position 0 can match only there, so this is a prefix test.
            if (s.rfind(op, 0) != 0) continue;
            const size_t comma = s.find(L", "), close = s.find(L')', comma);
            names.push_back(s.substr(comma + 2, close - comma - 2));
        }
        return names;
    }
    // Answers null when nothing is stored under the name. The tests that dereference the result
    // directly do so only after a save that must have written it.
    const CSettingsStore::Value* Stored(CFieldDesktop& d, const wchar_t* name) {
        return d.Store().Find(kSection, name);
    }
    fs::path m_dir;
    std::string m_file;
};

TEST_F(AttribsTest, AFreshInstance) {
    // Built with a section but never initialised with a desktop, so everything checked below comes
    // from the constructor.
    CFieldscopeAttribs a(kSection);
    EXPECT_EQ(a.GetNumDistantLights(), 2);
    bool ortho = false;
    float distance = 0;
    a.GetProjectionType(ortho, distance);
    EXPECT_TRUE(ortho);
    // An orthographic projection has no near distance and reports -1 in its place.
    EXPECT_EQ(distance, -1.0f);
    const V3 dir = Get([&](float* v) { a.GetViewDirection(v); });
    EXPECT_FLOAT_EQ(dir.v[0], -0.9f); // kept as given, not normalised
    EXPECT_FLOAT_EQ(dir.v[2], -0.6f);
    float color[3], position[3];
    // Lights are counted from 0, so this is the second of the two built-in lights.
    a.GetDistantLight(1, color, position);
    EXPECT_FLOAT_EQ(position[2], -1.0f);
    EXPECT_EQ(a.GetZoomKeys(), 0x10004u);
    EXPECT_EQ(a.GetZoomStepHeightPercentage(), 5u);
    EXPECT_EQ(a.GetDefaultNumLevels(), 15);
    EXPECT_FALSE(a.RestoreFromRegistry()); // no desktop
    EXPECT_EQ(CFieldscopeAttribs::GetMaxDistantLights(), 8);
}

// Follows the light count as it is raised through an index, lowered and raised by hand, and then
// pushed past both ends of its range of 0 to 8.
TEST_F(AttribsTest, LightsGrowAndNeverShrink) {
    CFieldscopeAttribs a(kSection);
    const float c[3] = {0.1f, 0.2f, 0.3f}, p[3] = {1, 2, 3};
    // Setting light 3 while there are two raises the count to 3 + 1 = 4. Light 2 was skipped on
    // the way and must read as zeros, not as leftovers.
    a.SetDistantLight(3, c, p);
    EXPECT_EQ(a.GetNumDistantLights(), 4);
    float color[3], position[3];
    a.GetDistantLight(2, color, position);
    EXPECT_EQ(color[0], 0.0f);
    EXPECT_EQ(position[2], 0.0f);
    a.GetDistantLight(3, color, position);
    EXPECT_FLOAT_EQ(color[1], 0.2f);
    EXPECT_FLOAT_EQ(position[2], 3.0f);
    // Lowering the count only limits which lights may be read. The entries behind it stay, which
    // the read of light 1 after the second call depends on.
    a.SetNumDistantLights(1);
    a.SetNumDistantLights(2);
    a.GetDistantLight(1, color, position);
    EXPECT_FLOAT_EQ(position[1], -0.4f); // light 1's old values are back

    // From here on the asserts are expected, so they are collected and can be looked up by their
    // condition text.
    CAssertCapture capture;
    // The nearest values outside the range: 9 is one above the maximum of 8, and -1 one below
    // zero. Both are reported and the count stays at 2.
    for (short bad : {short(9), short(-1)}) {
        a.SetNumDistantLights(bad);
        EXPECT_EQ(a.GetNumDistantLights(), 2) << bad;
    }
    EXPECT_TRUE(capture.Has("numLights <= maxDistLights"));
    EXPECT_TRUE(capture.Has("numLights > -1"));
    // Index 8 would need a ninth light. The setter has to refuse it before it raises the count,
    // hence the check that there are still two.
    a.SetDistantLight(8, c, p);
    EXPECT_TRUE(capture.Has("whichLight < maxDistLights"));
    EXPECT_EQ(a.GetNumDistantLights(), 2);
    a.GetDistantLight(5, color, position); // outside the count: zeros, nothing read past the lists
    EXPECT_TRUE(capture.Has("whichLight < m_numDistantLights"));
    EXPECT_EQ(color[0], 0.0f);
    // A negative index has its own condition, apart from the check against the count.
    a.GetDistantLight(-1, color, position);
    EXPECT_TRUE(capture.Has("whichLight >= 0"));
    for (const auto& r : capture.Reports())
        EXPECT_EQ(r.file, "FieldscopeAttribs");
}

// What each setter does with input at or past its limits: some normalise, some clamp, some refuse
// and keep the old value, and some report and store it anyway.
TEST_F(AttribsTest, SetterRules) {
    CFieldscopeAttribs a(kSection);
    // Length 2, so the setter divides by 2 and the getter answers (0, 0, 1).
    const float z2[3] = {0, 0, 2};
    a.SetViewDirection(z2);
    V3 dir = Get([&](float* v) { a.GetViewDirection(v); });
    EXPECT_FLOAT_EQ(dir.v[2], 1.0f);
    CAssertCapture capture;
    // A zero vector cannot be normalised. It is reported and the direction set before it stays.
    const float zero[3] = {0, 0, 0};
    a.SetViewDirection(zero);
    EXPECT_TRUE(capture.Has("len >= DBL_MIN"));
    dir = Get([&](float* v) { a.GetViewDirection(v); });
    EXPECT_FLOAT_EQ(dir.v[2], 1.0f); // kept

    // Percentages above 100 are cut to 100, and no assert is checked for.
    a.SetZoomStepHeightPercentage(250);
    EXPECT_EQ(a.GetZoomStepHeightPercentage(), 100u);
    const float grey[3] = {0.2f, 0.2f, 0.2f};
    // Two equal colours still count as a gradient: the flag follows the setter called last and
    // does not compare the colours.
    a.SetGradientBakColor(grey, grey);
    EXPECT_FALSE(a.IsPlainBackground());
    a.SetPlainBakColor(grey);
    EXPECT_TRUE(a.IsPlainBackground());
    a.SetProjectionTypeToPerspective(3.5f);
    bool ortho = true;
    float distance = 0;
    a.GetProjectionType(ortho, distance);
    EXPECT_FALSE(ortho);
    EXPECT_EQ(distance, 3.5f);
    // Going back to orthographic drops the distance of 3.5, and the getter answers -1 again.
    a.SetProjectionTypeToOrtho();
    a.GetProjectionType(ortho, distance);
    EXPECT_EQ(distance, -1.0f);
    a.SetSpecularIntensity(2);
    EXPECT_TRUE(capture.Has("intensity >= 0 && intensity <= 1"));
    EXPECT_EQ(a.GetSpecularIntensity(), 2.0f); // stored all the same
    // Two characters fail the length check, which asks for more than 3. The assert only reports;
    // the path is kept as given.
    CFieldscopeAttribs shortPath(L"ab");
    EXPECT_TRUE(capture.Has("path.size() > 3"));
    EXPECT_EQ(shortPath.GetRegistryPath(), L"ab");
}

// Everything changed, saved, and restored by a fresh instance on a new desktop over the same file.
TEST_F(AttribsTest, RoundTripThroughANewDesktopInTheStoresOrders) {
    // The attributes get a plain pointer to the desktop, so the unique_ptr here has to outlive
    // their use of it.
    auto first = NewDesktop();
    CFieldscopeAttribs a(kSection);
    // Initialize also restores what is stored. It comes before the setters so that a restore
    // cannot overwrite them; here the file is still empty.
    a.Initialize(first.get());
    const float c1[3] = {1, 0, 0}, c2[3] = {0, 1, 0}, pos[3] = {0.5f, 0.25f, -1};
    // Each row has its zero in a different column, so rows or columns swapped on the way through
    // the file would show up in the checks of row 2.
    const float axes[3][3] = {{1, 1, 0}, {0, 1, 1}, {1, 0, 1}};
    a.SetGradientBakColor(c1, c2);
    a.SetAmbientLight(c2);
    // Light 2 on top of the two built-in lights makes three, which is why three colour and
    // position pairs appear in both lists below.
    a.SetDistantLight(2, c1, pos);
    a.SetNeedLights(false);
    a.SetDefaultNumLevels(30);
    a.SetAxes3DColor(axes);
    a.SetAxes3DLineWidth(3);
    a.SetAxes3DLabelSize(12);
    a.SetColorKeyColorSettings(c2, c1);
    a.SetZoomStepHeightPercentage(40);
    // The fraction is there to be lost: the distance is stored as an integer, so 7.9 comes back as
    // 7.
    a.SetProjectionTypeToPerspective(7.9f);
    // Length 3, so the stored direction is (1/3, 2/3, 2/3).
    const float dir[3] = {1, 2, 2};
    a.SetViewDirection(dir);
    a.SetShowLogoInPrint(true);
    a.SetRotateKeys(8);
    a.SetZoomKeys(4);
    a.SetPanKeys(0x10000);
    a.SetIsEmphasizedSelection(false);
    a.SetDeEmphasisTransparency(0.25f);
    a.SetDragOptimization(true);
    a.SetIsSelectionVisible(false);
    a.SetHasSelectionTransparency(false);
    a.SetSelectionTransparency(0.75f);
    a.SetRotationMode(CFieldscopeAttribs::kModelCentre);
    a.SaveToRegistry();
    const std::vector<std::wstring> written = Names(*first, L"Write");
    // 36 names. The near distance is among them only because the projection is perspective, and
    // the light pairs run up to the count of three.
    const std::vector<std::wstring> expectedWrites = {L"IsPlainBackground",
                                                      L"PlainBakColor",
                                                      L"LowerBakColor",
                                                      L"UpperBakColor",
                                                      L"AmbientCol",
                                                      L"DistantLightsNumber",
                                                      L"UseLighting",
                                                      L"NumLevels",
                                                      L"XaxisColor",
                                                      L"YaxisColor",
                                                      L"ZaxisColor",
                                                      L"AxisLineWidth",
                                                      L"AxisLabelSize",
                                                      L"ColorKeyBkgColor",
                                                      L"ColorKeyTxtColor",
                                                      L"ZoomStepAsHeightPercent",
                                                      L"Projection",
                                                      L"DistToNearClipPlane",
                                                      L"DistantLightColor0",
                                                      L"DistantLightPosition0",
                                                      L"DistantLightColor1",
                                                      L"DistantLightPosition1",
                                                      L"DistantLightColor2",
                                                      L"DistantLightPosition2",
                                                      L"ViewDirn",
                                                      L"ShowLogo",
                                                      L"RotateKeys",
                                                      L"ZoomKeys",
                                                      L"PanKeys",
                                                      L"EmphasizeSelection",
                                                      L"DeEmphasisValue",
                                                      L"DragOptimization",
                                                      L"SelectionVisible",
                                                      L"HasSelectionTransparency",
                                                      L"SelectionTransparency",
                                                      L"RotationMode"};
    EXPECT_EQ(written, expectedWrites);
    // Destroyed before the next desktop is opened, so what b gets can only have come through the
    // file.
    first.reset();

    auto second = NewDesktop();
    CFieldscopeAttribs b(kSection);
    // No call of RestoreFromRegistry follows: Initialize alone has to bring all the values back.
    b.Initialize(second.get());
    // The same 36 names in another order: axes and colour key come before the lights, and the
    // projection follows the view direction. The light count has to be read before the pairs,
    // since it decides how many are asked for.
    const std::vector<std::wstring> expectedReads = {L"IsPlainBackground",
                                                     L"PlainBakColor",
                                                     L"LowerBakColor",
                                                     L"UpperBakColor",
                                                     L"AmbientCol",
                                                     L"XaxisColor",
                                                     L"YaxisColor",
                                                     L"ZaxisColor",
                                                     L"AxisLineWidth",
                                                     L"AxisLabelSize",
                                                     L"ColorKeyBkgColor",
                                                     L"ColorKeyTxtColor",
                                                     L"DistantLightsNumber",
                                                     L"ZoomStepAsHeightPercent",
                                                     L"DistantLightColor0",
                                                     L"DistantLightPosition0",
                                                     L"DistantLightColor1",
                                                     L"DistantLightPosition1",
                                                     L"DistantLightColor2",
                                                     L"DistantLightPosition2",
                                                     L"UseLighting",
                                                     L"NumLevels",
                                                     L"ViewDirn",
                                                     L"Projection",
                                                     L"DistToNearClipPlane",
                                                     L"ShowLogo",
                                                     L"RotateKeys",
                                                     L"ZoomKeys",
                                                     L"PanKeys",
                                                     L"EmphasizeSelection",
                                                     L"DeEmphasisValue",
                                                     L"DragOptimization",
                                                     L"SelectionVisible",
                                                     L"HasSelectionTransparency",
                                                     L"SelectionTransparency",
                                                     L"RotationMode"};
    // The call log belongs to the desktop, so the second one holds none of the first one's calls.
    EXPECT_EQ(Names(*second, L"Read"), expectedReads);

    // The gradient was the last background set, so the plain flag was saved as false.
    EXPECT_FALSE(b.IsPlainBackground());
    float lower[3], upper[3], color[3], position[3], got[3][3];
    b.GetGradientBakColor(lower, upper);
    EXPECT_EQ(lower[0], 1.0f);
    EXPECT_EQ(upper[1], 1.0f);
    EXPECT_EQ(b.GetNumDistantLights(), 3);
    b.GetDistantLight(2, color, position);
    EXPECT_EQ(color[0], 1.0f);
    EXPECT_EQ(position[1], 0.25f);
    EXPECT_FALSE(b.GetNeedLights());
    EXPECT_EQ(b.GetDefaultNumLevels(), 30);
    b.GetAxes3DColor(got);
    EXPECT_EQ(got[2][2], 1.0f);
    EXPECT_EQ(got[2][1], 0.0f);
    EXPECT_EQ(b.GetAxes3DLineWidth(), 3);
    EXPECT_EQ(b.GetAxes3DLabelSize(), 12);
    // Reuses the two buffers: lower now holds the background c2 and upper the text colour c1, the
    // reverse of the gradient above.
    b.GetColorKeyColorSettings(lower, upper);
    EXPECT_EQ(lower[1], 1.0f);
    EXPECT_EQ(upper[0], 1.0f);
    EXPECT_EQ(b.GetZoomStepHeightPercentage(), 40u);
    bool ortho = true;
    float distance = 0;
    b.GetProjectionType(ortho, distance);
    EXPECT_FALSE(ortho);
    EXPECT_EQ(distance, 7.0f); // whole numbers only
    const V3 d = Get([&](float* v) { b.GetViewDirection(v); });
    EXPECT_FLOAT_EQ(d.v[1], 2.0f / 3.0f);
    EXPECT_TRUE(b.GetShowLogoInPrint());
    EXPECT_EQ(b.GetRotateKeys(), 8u);
    EXPECT_EQ(b.GetZoomKeys(), 4u);
    EXPECT_EQ(b.GetPanKeys(), 0x10000u);
    EXPECT_FALSE(b.GetIsEmphasizedSelection());
    EXPECT_FLOAT_EQ(b.GetDeEmphasisTransparency(), 0.25f);
    EXPECT_TRUE(b.GetDragOptimization());
    EXPECT_FALSE(b.GetIsSelectionVisible());
    EXPECT_FALSE(b.GetHasSelectionTransparency());
    EXPECT_FLOAT_EQ(b.GetSelectionTransparency(), 0.75f);
    EXPECT_EQ(b.GetRotationMode(), CFieldscopeAttribs::kModelCentre);
}

// First looks at the raw values a save leaves in the store, then plants odd raw values and checks
// what a new instance makes of them.
TEST_F(AttribsTest, StoredForms) {
    auto desktop = NewDesktop();
    CFieldscopeAttribs a(kSection);
    a.Initialize(desktop.get());
    a.SaveToRegistry();
    EXPECT_EQ(Stored(*desktop, L"DistToNearClipPlane"), nullptr); // orthographic: no distance
    // Transparencies are stored as text with six decimals, not as numbers.
    EXPECT_EQ(std::get<AString>(*Stored(*desktop, L"DeEmphasisValue")), L"0.900000");
    EXPECT_EQ(std::get<AString>(*Stored(*desktop, L"Projection")), L"Orthographic");
    a.SetProjectionTypeToPerspective(2.75f);
    a.SaveToRegistry();
    // 2.75 is cut to 2, not rounded to 3.
    EXPECT_EQ(std::get<int32_t>(*Stored(*desktop, L"DistToNearClipPlane")), 2);

    // Each row plants one raw value and tests the instance that reads it. The flags differ in how
    // they take a stored 2: the logo and plain background flags come out false, the lighting flag
    // true.
    const struct {
        const char* what;
        std::function<void(CSettingsStore&)> plant;
        std::function<bool(const CFieldscopeAttribs&)> holds;
    } table[] = {
        {"zoom step 250", [](CSettingsStore& s) { s.Set(kSection, L"ZoomStepAsHeightPercent", 250); },
         [](const CFieldscopeAttribs& b) { return b.GetZoomStepHeightPercentage() == 100; }},
        {"perspective in lower case",
         [](CSettingsStore& s) { s.Set(kSection, L"Projection", AString(L"perspective")); },
         [](const CFieldscopeAttribs& b) {
             // Starts at the opposite of the expected answer, so a getter that leaves its outputs
             // alone fails the row.
             bool o = true;
             float d = 0;
             b.GetProjectionType(o, d);
             // The match ignores case, and the distance of 2 is what remains of the 2.75 that was
             // saved before the plant.
             return !o && d == 2.0f;
         }},
        {"empty projection", [](CSettingsStore& s) { s.Set(kSection, L"Projection", AString(L"")); },
         [](const CFieldscopeAttribs& b) {
             // Starts false because an empty projection text is expected to end as orthographic.
             bool o = false;
             float d = 0;
             b.GetProjectionType(o, d);
             return o;
         }},
        {"logo stored as 2", [](CSettingsStore& s) { s.Set(kSection, L"ShowLogo", 2); },
         [](const CFieldscopeAttribs& b) { return !b.GetShowLogoInPrint(); }},
        {"plain flag stored as 2", [](CSettingsStore& s) { s.Set(kSection, L"IsPlainBackground", 2); },
         [](const CFieldscopeAttribs& b) { return !b.IsPlainBackground(); }},
        {"lighting stored as 2", [](CSettingsStore& s) { s.Set(kSection, L"UseLighting", 2); },
         [](const CFieldscopeAttribs& b) { return b.GetNeedLights(); }},
        {"view direction unnormalised",
         [](CSettingsStore& s) {
             // The setter would turn this into (0, 0, 1). A restored direction is taken as stored,
             // so the 5 must come back.
             CFieldscopeAttribs::CVfloat3 v(0, 0, 5);
             s.Set(kSection, L"ViewDirn", v.BinaryPack());
         },
         [](const CFieldscopeAttribs& b) {
             float v[3];
             b.GetViewDirection(v);
             return v[2] == 5.0f;
         }},
    };
    for (const auto& row : table) {
        desktop = NewDesktop();
        CFieldscopeAttribs fresh(kSection);
        fresh.SetProjectionTypeToPerspective(2.75f);
        fresh.Initialize(desktop.get());
        // Saves a full set first and plants afterwards; the other way round the save would
        // overwrite the planted value.
        fresh.SaveToRegistry();
        row.plant(desktop->Store());
        // A separate instance, as fresh has already done its restore and would not see the planted
        // value.
        CFieldscopeAttribs b(kSection);
        b.Initialize(desktop.get());
        EXPECT_TRUE(row.holds(b)) << row.what;
    }
}

// Names that are not in the store leave the members alone, whether they hold a value set earlier
// or a built-in one.
TEST_F(AttribsTest, RestoringFromAnEmptyStoreChangesNothing) {
    auto desktop = NewDesktop();
    CFieldscopeAttribs a(kSection);
    // Set before Initialize, so the value has to survive the restore inside it as well as the
    // explicit one.
    a.SetRotateKeys(77);
    a.Initialize(desktop.get());
    // True although nothing was found: the result tells that there was a desktop to read from, not
    // that values were stored.
    EXPECT_TRUE(a.RestoreFromRegistry());
    EXPECT_EQ(a.GetRotateKeys(), 77u);
    EXPECT_EQ(a.GetNumDistantLights(), 2);
    bool ortho = false;
    float distance = 0;
    a.GetProjectionType(ortho, distance);
    EXPECT_TRUE(ortho);
}

// Each bad stored value keeps the value the instance had.
TEST_F(AttribsTest, BadStoredValuesKeepTheCurrentValue) {
    // One bad value per row, compared with the value a new instance starts with. The limits are
    // tried from both sides where there are two, such as line widths 0 and 101 and rotation modes
    // -1 and 3.
    const struct {
        const wchar_t* name;
        CSettingsStore::Value value;
        std::function<bool(const CFieldscopeAttribs&)> unchanged;
    } table[] = {
        {L"AxisLabelSize", 3, [](const CFieldscopeAttribs& b) { return b.GetAxes3DLabelSize() == 20; }},
        {L"AxisLineWidth", 0, [](const CFieldscopeAttribs& b) { return b.GetAxes3DLineWidth() == 2; }},
        {L"AxisLineWidth", 101, [](const CFieldscopeAttribs& b) { return b.GetAxes3DLineWidth() == 2; }},
        {L"NumLevels", 0, [](const CFieldscopeAttribs& b) { return b.GetDefaultNumLevels() == 15; }},
        {L"NumLevels", 250, [](const CFieldscopeAttribs& b) { return b.GetDefaultNumLevels() == 15; }},
        {L"RotationMode", 3, [](const CFieldscopeAttribs& b) { return b.GetRotationMode() == 0; }},
        {L"RotationMode", -1, [](const CFieldscopeAttribs& b) { return b.GetRotationMode() == 0; }},
        {L"DeEmphasisValue", AString(L"1.5"),
         [](const CFieldscopeAttribs& b) { return b.GetDeEmphasisTransparency() == 0.9f; }},
        {L"DeEmphasisValue", AString(L"much"),
         [](const CFieldscopeAttribs& b) { return b.GetDeEmphasisTransparency() == 0.9f; }},
        {L"SelectionTransparency", AString(L"-0.1"),
         [](const CFieldscopeAttribs& b) { return b.GetSelectionTransparency() == 0.1f; }},
        {L"DistantLightsNumber", 9, [](const CFieldscopeAttribs& b) { return b.GetNumDistantLights() == 2; }},
        {L"DistantLightsNumber", 65538,
         [](const CFieldscopeAttribs& b) { return b.GetNumDistantLights() == 2; }},
        {L"ViewDirn", CFieldscopeAttribs::CVfloat3(0, 0, 0).BinaryPack(),
         [](const CFieldscopeAttribs& b) {
             float v[3];
             b.GetViewDirection(v);
             // The built-in direction starts with -0.9. An exact comparison works because the
             // member must not have been touched at all.
             return v[0] == -0.9f;
         }},
        {L"ViewDirn", CFieldscopeAttribs::CVfloat3(NAN, 0, 1).BinaryPack(),
         [](const CFieldscopeAttribs& b) {
             float v[3];
             b.GetViewDirection(v);
             return v[0] == -0.9f;
         }},
        {L"DistToNearClipPlane", 0,
         [](const CFieldscopeAttribs& b) {
             // With Perspective stored and its distance refused, the projection still becomes
             // perspective, at a distance of 1. The same holds for -5 below.
             bool o = true;
             float d = 0;
             b.GetProjectionType(o, d);
             return !o && d == 1.0f;
         }},
        {L"DistToNearClipPlane", -5,
         [](const CFieldscopeAttribs& b) {
             bool o = true;
             float d = 0;
             b.GetProjectionType(o, d);
             return !o && d == 1.0f;
         }},
    };
    CAssertCapture capture; // refused light counts are reported
    for (const auto& row : table) {
        auto desktop = NewDesktop();
        // Only the near distance rows need this: their checks expect a perspective projection. The
        // others do not look at it.
        desktop->Store().Set(kSection, L"Projection", AString(L"Perspective"));
        desktop->Store().Set(kSection, row.name, row.value);
        CFieldscopeAttribs b(kSection);
        b.Initialize(desktop.get());
        EXPECT_TRUE(row.unchanged(b)) << std::string(AString(row.name).ASCII());
        // Closes the desktop before deleting the file, so that nothing it does on closing can
        // bring the file back. The next row then starts from an empty store.
        desktop.reset();
        fs::remove(m_file);
    }
}

// Some setters of the defaults only change memory, others save the whole set at once. The test
// also checks that documents and later sessions pick up what was saved.
TEST_F(AttribsTest, DefaultsSaveAtOnceOnlyThroughTheirSavingSetters) {
    auto desktop = NewDesktop();
    CFieldscopeDefaults& defaults = CFieldscopeDefaults::GetDefaults();
    // Both calls must answer the same object, since every user of the defaults shares it.
    EXPECT_EQ(&defaults, &CFieldscopeDefaults::GetDefaults());
    EXPECT_EQ(defaults.GetRefreshFreqForSpin(), 40u);
    defaults.Initialize(desktop.get());
    // Neither of these two setters saves. The line width reaches the file with the next setter
    // that does, while the shininess has no stored form.
    defaults.SetAxes3DLineWidth(7);
    defaults.SetSpecularShininess(10);
    EXPECT_TRUE(Names(*desktop, L"Write").empty());
    // Saves every value, not just the keys, so the line width of 7 set above goes out with it.
    defaults.SetRotateKeys(0x10008);
    const auto written = Names(*desktop, L"Write");
    // The 36 names of the round trip, less the two of a third light and less the near distance,
    // make 33.
    EXPECT_EQ(written.size(), 33u); // every stored value, both lights included, no near distance
    EXPECT_EQ(std::get<int32_t>(*Stored(*desktop, L"AxisLineWidth")), 7);
    defaults.SetZoomKeys(0x10);
    defaults.SetStereoMode(true);

    // A document's attributes on the same section start from what the defaults saved.
    CFieldscopeAttribs document(CFieldscopeDefaults::GetDefaultRegistryPath());
    // There was no explicit save: the document sees the keys because the two key setters had
    // already written them.
    document.Initialize(desktop.get());
    EXPECT_EQ(document.GetZoomKeys(), 0x10u);
    EXPECT_EQ(document.GetRotateKeys(), 0x10008u);

    // A new process over the same file: stored values come back, stereo does not.
    desktop.reset();
    // The old reference is not used after this. The defaults are fetched again below, as a new
    // process would do.
    CFieldscopeDefaults::ResetDefaultsForTests();
    auto next = NewDesktop();
    CFieldscopeDefaults& again = CFieldscopeDefaults::GetDefaults();
    again.Initialize(next.get());
    EXPECT_FALSE(again.GetStereoMode());
    EXPECT_EQ(again.GetZoomKeys(), 0x10u);
    // Came into the file with the save that SetRotateKeys made.
    EXPECT_EQ(again.GetAxes3DLineWidth(), 7);
    // The 10 set above is gone and the built-in 50 is back.
    EXPECT_EQ(again.GetSpecularShininess(), 50.0f); // never stored

    SetFactoryDesktop(nullptr);
    EXPECT_EQ(GetFactoryDesktop(), nullptr);
    SetFactoryDesktop(next.get());
    EXPECT_EQ(GetFactoryDesktop(), next.get());
    // The factory desktop is a plain pointer and next owns the object, so it is cleared before
    // next is destroyed at the end of the test.
    SetFactoryDesktop(nullptr);
}

} // namespace
