// Named orientations: construction and the stream form, sameness, the order of the list, the refusals of
// adding and removing, the angle texts, and the user orientations kept in a settings store.
#include "fieldscope/view/Orientation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "fieldscope/render/FieldscopeDefaults.h"
#include "fieldscope/render/FieldscopeStrings.h"
#include "fieldscope/view/testing/FakeDesktop.h"
#include "platform/zorvik/Streamio.h"

namespace {

// Checks single orientations directly, and the shared list through a fixture that gives each test
// a fresh in-memory store. The list is built at the first List() call, not in SetUp, so a test can
// fill the store or detach the desktop beforehand. Calling ResetForTests and then List() again
// stands for a restart of the process that reads back what was saved. Expected names and messages
// are the literal texts of the installed strings.
constexpr const wchar_t* kSection = L"Fieldscope\\UserOrientations";

// An in-memory desktop that keeps object values too, in their memory-stream bytes.
class StoreDesktop : public testing_view::FakeDesktop {
public:
    // A missing key answers false without touching the object, and bytes that cannot be unpacked
    // answer false as well. The leading int is ignored, so section and name alone form the key.
    bool ReadObjectSetting(int, const AString& section, const AString& name,
                           io::CStreamio_object& object) override {
        const auto it = objects.find({section, name});
        return it != objects.end() && object.ReadFromBytesOrKeep(it->second);
    }
    void WriteObjectSetting(int, const AString& section, const AString& name,
                            const io::CStreamio_object& object) override {
        objects[{section, name}] = object.BinaryPack();
    }
    // Public so that tests can plant raw bytes and compare the whole store before and after a
    // call. Integer settings such as the count are not in here; FakeDesktop handles those.
    std::map<std::pair<AString, AString>, std::vector<uint8_t>> objects;
};

// Copies the names in list order, so one comparison checks both the content and the sorting.
std::vector<std::wstring> Names(const Orientations& list) {
    std::vector<std::wstring> names;
    for (const Orientation& o : list)
        names.push_back(o.GetName().wstr());
    return names;
}

// A unit direction the angle away from (0, 0, -1), tilted towards +x.
void Tilted(double degrees, float v[3]) {
    // 0 degrees gives (0, 0, -1), 90 gives (1, 0, 0) and 180 gives (0, 0, 1), the first two up to
    // rounding in the zero components.
    const double a = degrees * M_PI / 180;
    v[0] = static_cast<float>(std::sin(a));
    v[1] = 0;
    v[2] = static_cast<float>(-std::cos(a));
}

class OrientationsTest : public ::testing::Test {
protected:
    void SetUp() override {
        InstallFieldscopeStrings();
        // Drops a list that an earlier test may have left, so the next List() call reads from this
        // fixture's desktop.
        Orientations::ResetForTests();
        SetFactoryDesktop(&desktop);
    }
    // The desktop is a member and dies with the fixture, so the global pointer to it has to be
    // cleared here.
    void TearDown() override {
        Orientations::ResetForTests();
        SetFactoryDesktop(nullptr);
    }
    Orientations& List() { return Orientations::GetInstance(); }
    bool Add(const wchar_t* name, float x, float y, float z) {
        // Cleared first, so a text found afterwards comes from this call and not from an earlier
        // refusal.
        message.clear();
        return List().AddOrientation(name, x, y, z, message);
    }

    StoreDesktop desktop;
    AString message;
};

TEST(OrientationTest, ConstructionLengthAndTheStreamForm) {
    // Components 3, 0 and 4 give a whole length: the root of 9 + 16 is 5.
    const Orientation v(L"v", 3.0f, 0.0f, 4.0f, true);
    EXPECT_FLOAT_EQ(v.GetLength(), 5.0f);
    EXPECT_TRUE(v.IsDefault());
    const Orientation copy = v;
    EXPECT_EQ(copy.GetName(), AString(L"v"));
    EXPECT_FLOAT_EQ(copy.GetLength(), 5.0f);
    EXPECT_TRUE(copy.IsDefault());

    // The stream holds the name and x, y, z; what is read back is a user orientation with its length.
    io::CMemory_ostream out;
    out << v;
    // Starts as a default with another name, direction and length, so each check below shows that
    // reading replaced the old value.
    Orientation read(L"scratch", 1.0f, 0.0f, 0.0f, true);
    io::CMemory_istream in(out.Take());
    in >> read;
    EXPECT_EQ(read.GetName(), AString(L"v"));
    EXPECT_FLOAT_EQ(read.GetDirection()[2], 4.0f);
    EXPECT_FALSE(read.IsDefault());
    EXPECT_FLOAT_EQ(read.GetLength(), 5.0f);
    EXPECT_TRUE(in.AtEnd()) << "nothing but the four values is written";
}

TEST(OrientationTest, AnglesAreBroughtIntoTheHalfOpenRange) {
    struct Case {
        double in, normalised;
    };
    // Both ends of the range are covered: 180 stays, while -180 and -540 come out as 180. For 1e17
    // the remainder 280 is above 180 and becomes -80.
    const Case cases[] = {{190, -170}, {-180, 180}, {180, 180}, {-190, 170},
                          {540, 180},  {-540, 180}, {720, 0},   {1e17, -80} /* 1e17 = 280 (mod 360) */,
                          {45, 45}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(Orientation::NormalizeAngle(c.in), c.normalised) << c.in;

    // Normalised or not, the angle gives the same direction.
    for (const auto& [a, b] : std::vector<std::pair<double, double>>{{190, -170}, {-180, 180}, {400, 40}}) {
        // An elevation of 30 keeps x and y away from zero length in the plane, so a wrong azimuth
        // would show in them.
        const Orientation x(L"x", a, 30.0, false), y(L"y", b, 30.0, false);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(x.GetDirection()[i], y.GetDirection()[i], 1e-6) << a;
        EXPECT_FLOAT_EQ(x.GetLength(), 1.0f);
    }
    // At elevation 90 the cosine factor is practically 0, which leaves z as the sole sizeable
    // component.
    const Orientation up(L"up", 0.0, 90.0, false);
    EXPECT_NEAR(up.GetDirection()[2], 1.0, 1e-7);
    const Orientation y(L"y", 90.0, 0.0, false);
    EXPECT_NEAR(y.GetDirection()[1], 1.0, 1e-7);
    // An angle that is no number gives no direction rather than a loop that never ends.
    for (double bad : {INFINITY, -INFINITY, NAN}) {
        // The constructor returns before any trigonometry for such an angle, in either argument,
        // so the length keeps its initial 0.
        EXPECT_FLOAT_EQ(Orientation(L"bad", bad, 0.0, false).GetLength(), 0.0f);
        EXPECT_FLOAT_EQ(Orientation(L"bad", 0.0, bad, false).GetLength(), 0.0f);
    }
}

TEST(OrientationTest, SamenessByNameIgnoringCaseOrWithinHalfADegree) {
    InstallFieldscopeStrings();
    struct Case {
        double degrees;
        bool same;
    };
    // 0.49 and 0.51 sit on either side of the half-degree limit, and 180 shows that opposite
    // directions are different.
    const Case cases[] = {{0, true}, {0.4, true}, {0.49, true}, {0.51, false}, {1, false}, {180, false}};
    const Orientation top(L"a", 0.0f, 0.0f, -1.0f, false);
    for (const Case& c : cases) {
        float v[3];
        Tilted(c.degrees, v);
        // The names "a" and "b" differ, so the angle alone decides the result.
        const Orientation other(L"b", v[0], v[1], v[2], false);
        EXPECT_EQ(top.IsSame(other), c.same) << c.degrees << " degrees";
    }
    // The directions are perpendicular, with cosine 0, so it is the name that makes them the same.
    EXPECT_TRUE(top.IsSame(Orientation(L"A", 1.0f, 0.0f, 0.0f, false))) << "names ignore case";
    // The dot product is 0 and the small addend keeps the divisor above 0, so the ratio is 0 and
    // below the limit. In the next check 9 / 9 gives 1, which is above it.
    EXPECT_FALSE(top.IsSame(Orientation(L"z", 0.0f, 0.0f, 0.0f, false)))
        << "a zero direction matches nothing";
    EXPECT_TRUE(top.IsSame(Orientation(L"z", 0.0f, 0.0f, -9.0f, false))) << "length does not matter";
}

TEST(OrientationTest, AngleAndComponentTexts) {
    InstallFieldscopeStrings();
    struct Case {
        float x, y, z;
        const wchar_t *azimuth, *elevation;
    };
    // The rows take the different branches: x and y both zero gives elevation 90 or -90, x alone
    // zero gives azimuth 90 or -90, and the others go through atan2. The zero vector shares the
    // branch of a negative z and reads as -90.
    const Case cases[] = {
        {0, 0, 5, L"0", L"90"},   {0, 3, 0, L"90", L"0"}, {0, 0, -2, L"0", L"-90"}, {0, -1, 0, L"-90", L"0"},
        {-1, 0, 0, L"180", L"0"}, {1, 1, 0, L"45", L"0"}, {0, 0, 0, L"0", L"-90"},
    };
    for (const Case& c : cases) {
        AString azimuth, elevation;
        Orientation(L"o", c.x, c.y, c.z, false).GetAngleTexts(azimuth, elevation);
        EXPECT_EQ(azimuth, AString(c.azimuth)) << c.x << "," << c.y << "," << c.z;
        EXPECT_EQ(elevation, AString(c.elevation)) << c.x << "," << c.y << "," << c.z;
    }
    // The values show that trailing zeros are left out and that a small number appears in exponent
    // form.
    const Orientation o(L"o", 0.5f, -2.0f, 1e-5f, false);
    EXPECT_EQ(o.GetXText(), AString(L"0.5"));
    EXPECT_EQ(o.GetYText(), AString(L"-2"));
    EXPECT_EQ(o.GetZText(), AString(L"1e-05"));
}

TEST_F(OrientationsTest, AnEmptyStoreGivesTheSixDefaultsInOrder) {
    const std::vector<std::wstring> expected = {L"Top", L"Bottom", L"Right", L"Left", L"Front", L"Back"};
    EXPECT_EQ(Names(List()), expected);
    struct Case {
        const wchar_t* name;
        float x, y, z;
    };
    const Case directions[] = {{L"Top", 0, 0, -1}, {L"Bottom", 0, 0, 1}, {L"Right", 0, -1, 0},
                               {L"Left", 0, 1, 0}, {L"Front", -1, 0, 0}, {L"Back", 1, 0, 0}};
    for (const Case& c : directions) {
        const Orientation* o = List().FindByName(c.name);
        ASSERT_NE(o, nullptr) << c.name;
        EXPECT_TRUE(o->IsDefault());
        EXPECT_EQ(o->GetDirection()[0], c.x);
        EXPECT_EQ(o->GetDirection()[1], c.y);
        EXPECT_EQ(o->GetDirection()[2], c.z);
        // Three times the direction must find the very same entry, since the length is divided out
        // of the comparison.
        EXPECT_EQ(List().FindByDirection(c.x * 3, c.y * 3, c.z * 3), o) << c.name;
    }
    EXPECT_EQ(List().FindByName(L"fRoNt"), List().FindByName(L"Front"));
    EXPECT_EQ(List().FindByName(L"Side"), nullptr);
    // The nearest default is about 55 degrees away, with a cosine of 1 / sqrt(3), or 0.577.
    EXPECT_EQ(List().FindByDirection(1, 1, 1), nullptr);
    EXPECT_TRUE(desktop.objects.empty()) << "defaults are never stored";
}

TEST_F(OrientationsTest, UserOrientationsComeFirstByCharacterCode) {
    // The first four directions differ in x alone and lie roughly 4 degrees apart, and Iso is on
    // the other side, so none is refused as a duplicate. They are added out of order to exercise
    // the insertion.
    for (const auto& [name, x] : std::vector<std::pair<const wchar_t*, float>>{
             {L"beta", 0.1f}, {L"Zed", 0.2f}, {L"alpha", 0.3f}, {L"Alpha2", 0.4f}, {L"Iso", -1.0f}})
        ASSERT_TRUE(Add(name, x, 1.0f, -1.0f)) << name << ": " << message.ASCII();
    // Capitals have lower character codes than small letters, so "Zed" comes before "alpha". The
    // defaults follow in their own order, not by name.
    const std::vector<std::wstring> expected = {L"Alpha2", L"Iso",   L"Zed",  L"alpha", L"beta", L"Top",
                                                L"Bottom", L"Right", L"Left", L"Front", L"Back"};
    EXPECT_EQ(Names(List()), expected);
    // Every entry is found by its name in any case, whatever directions sit around it.
    ASSERT_TRUE(Add(L"Corner", -1.0f, -1.0f, -1.0f));
    for (const std::wstring& name : Names(List())) {
        // The upper-case form differs from the stored name but must lead back to it; the check
        // below compares with the original spelling.
        std::wstring upper = name;
        for (wchar_t& ch : upper)
            ch = static_cast<wchar_t>(std::towupper(ch));
        const Orientation* o = List().FindByName(AString(upper));
        ASSERT_NE(o, nullptr) << upper.size();
        EXPECT_EQ(o->GetName().wstr(), name);
    }
}

TEST_F(OrientationsTest, AddingRefusesTakenNamesTakenDirectionsAndShortOnes) {
    float near[3];
    // 0.4 degrees from Top's direction, which is inside the half-degree limit.
    Tilted(0.4, near);
    struct Case {
        const wchar_t* name;
        float x, y, z;
        float minLength;
        const wchar_t* message;
    };
    // Each row fails for one reason: "top" repeats a name while its direction is free, the second
    // repeats a direction under a free name, and the rest are unusable. The fourth has a length of
    // about 1.4e-6, which is under its minimum of 1e-5.
    const Case cases[] = {
        {L"top", 1, 1, 1, 1e-20f, L"Please select unique name for the current orientation. "},
        {L"New", near[0], near[1], near[2], 1e-20f,
         L"This orientation is already in the list, named \"Top\"."},
        {L"New", 0, 0, 0, 1e-20f, L"Can not add this viewing direction to the list"},
        {L"New", 1e-6f, 1e-6f, 0, 1e-5f, L"Can not add this viewing direction to the list"},
        {L"New", NAN, 1, 0, 1e-20f, L"Can not add this viewing direction to the list"},
    };
    for (const Case& c : cases) {
        // The minimum belongs to the shared list and outlasts the iteration, so every row sets it
        // and the usual value is restored after the loop.
        List().m_minLength = c.minLength;
        EXPECT_FALSE(Add(c.name, c.x, c.y, c.z));
        EXPECT_EQ(message, AString(c.message));
        EXPECT_EQ(List().size(), 6u);
    }
    EXPECT_TRUE(desktop.objects.empty()) << "a refusal stores nothing";
    List().m_minLength = 1e-20f;
    ASSERT_TRUE(Add(L"Slant", 1, 1, -1));
    EXPECT_FALSE(Add(L"SLANT", 0, 1, 1)) << "names are unique ignoring case";
    // (2, 2, -2) is Slant's direction at twice the length, so the message names Slant.
    EXPECT_FALSE(Add(L"Other", 2, 2, -2)) << "directions are unique";
    EXPECT_EQ(message, AString(L"This orientation is already in the list, named \"Slant\"."));
}

TEST_F(OrientationsTest, RemovingKeepsTheDefaultsAndSavesTheRest) {
    for (const auto& [name, x] :
         std::vector<std::pair<const wchar_t*, float>>{{L"A", 0.1f}, {L"B", 0.2f}, {L"C", 0.3f}})
        ASSERT_TRUE(Add(name, x, 1.0f, 0.0f));
    // The fallback of -1 would show up if no count had been written.
    EXPECT_EQ(desktop.ReadIntSetting(0, kSection, L"NumberOfUserViewDirection", -1), 3);

    EXPECT_FALSE(List().RemoveOrientation(L"Front", message));
    EXPECT_EQ(message, AString(L"Default orientation cannot be removed from the list."));
    // Three user entries and six defaults: the refused removal took nothing away.
    EXPECT_EQ(List().size(), 9u);

    EXPECT_TRUE(List().RemoveOrientation(L"b", message)) << "names ignore case";
    EXPECT_EQ(List().size(), 8u);
    // An unknown name still answers true and saves again, with the same two entries and the same
    // count.
    EXPECT_TRUE(List().RemoveOrientation(L"Nowhere", message)) << "nothing to remove is no failure";
    EXPECT_EQ(List().size(), 8u);

    // The store holds User0 and User1 with the count 2; the User2 left over is not read by a new list.
    EXPECT_EQ(desktop.ReadIntSetting(0, kSection, L"NumberOfUserViewDirection", -1), 2);
    Orientation user(L"", 1.0f, 0.0f, 0.0f, false);
    ASSERT_TRUE(desktop.ReadObjectSetting(0, kSection, L"User0", user));
    EXPECT_EQ(user.GetName(), AString(L"A"));
    // C moved from User2 to User1 when the entries were renumbered, overwriting B.
    ASSERT_TRUE(desktop.ReadObjectSetting(0, kSection, L"User1", user));
    EXPECT_EQ(user.GetName(), AString(L"C"));
    EXPECT_TRUE(desktop.objects.count({kSection, L"User2"})) << "left in the store";
    // The next List() call has to rebuild from the store, which shows that the saved form is
    // complete enough to restore the list.
    Orientations::ResetForTests();
    const std::vector<std::wstring> expected = {L"A",     L"C",    L"Top",   L"Bottom",
                                                L"Right", L"Left", L"Front", L"Back"};
    EXPECT_EQ(Names(List()), expected);
}

TEST_F(OrientationsTest, ReplacingChangesTheDirectionInPlaceOrNothing) {
    ASSERT_TRUE(Add(L"A", 1, 1, 0));
    ASSERT_TRUE(Add(L"B", -1, 1, 0));
    // The new direction is about 35 degrees from the old one, well clear of A's own half-degree
    // zone. The lower-case "a" finds the entry "A".
    ASSERT_TRUE(List().ReplaceOrientation(L"a", 1, 1, 1, message));
    EXPECT_EQ(List()[0].GetName(), AString(L"A")) << "the stored name and place stay";
    EXPECT_EQ(List()[0].GetDirection()[2], 1.0f);

    struct Case {
        const wchar_t* name;
        float x, y, z;
        const wchar_t* message;
    };
    // The rows are judged against the list after the replacement above, so A now points along (1,
    // 1, 1) and giving it that direction again is refused.
    const Case refusals[] = {
        {L"A", -1, 1, 0, L"This orientation is already in the list, named \"B\"."},
        {L"A", 1, 1, 1, L"This orientation is already in the list, named \"A\"."}, // itself too
        {L"A", 0, 0, 0, L"Can not add this viewing direction to the list"},
        {L"Top", 1, 2, 3, L"This viewing direction cannot be edited."},
        {L"Missing", 1, 2, 3, L"Can not add this viewing direction to the list"},
    };
    for (const Case& c : refusals) {
        // A copy of the whole store, taken anew for each row, so even an unneeded rewrite with
        // other bytes would be noticed.
        const auto before = desktop.objects;
        EXPECT_FALSE(List().ReplaceOrientation(c.name, c.x, c.y, c.z, message)) << c.message;
        EXPECT_EQ(message, AString(c.message));
        EXPECT_EQ(List().size(), 8u);
        ASSERT_NE(List().FindByName(L"A"), nullptr) << "a refused edit loses nothing";
        EXPECT_EQ(List().FindByName(L"A")->GetDirection()[2], 1.0f);
        EXPECT_EQ(desktop.objects, before);
    }
}

TEST_F(OrientationsTest, TheStoreIsOutsideInput) {
    // Writes straight to the store and so gets round the checks of AddOrientation, leaving
    // LoadUserOrientations to sort the entries out.
    auto put = [&](int i, const Orientation& o) {
        desktop.WriteObjectSetting(0, kSection, AString(L"User") + AString(std::to_wstring(i)), o);
    };
    put(0, Orientation(L"Good", 1.0f, 1.0f, 1.0f, true)); // a stored flag is not kept
    put(1, Orientation(L"Zero", 0.0f, 0.0f, 0.0f, false));
    put(2, Orientation(L"NaN", NAN, 0.0f, 1.0f, false));
    put(3, Orientation(L"good", 1.0f, -1.0f, 1.0f, false));  // the name again
    // About 0.03 degrees from Good, so it falls to the direction check although its name is free.
    put(4, Orientation(L"Near", 1.001f, 1.0f, 1.0f, false)); // the direction again
    put(5, Orientation(L"TOP", 1.0f, 2.0f, 3.0f, false));    // a default's name
    // The direction (1, 2, 3) is free, because the entry before it was dropped for its name; the
    // empty name is the reason here.
    put(6, Orientation(L"", 1.0f, 2.0f, 3.0f, false));       // no name
    // User7 is missing; User8 is not an orientation.
    desktop.objects[{kSection, L"User8"}] = {1, 2, 3};
    put(9, Orientation(L"Last", -1.0f, 0.5f, 0.0f, false));
    // Index 1000 is the first one past the limit, as the loop reads 0 to 999. Name and direction
    // are both free, so the bound alone keeps it out.
    put(1000, Orientation(L"Beyond", 0.0f, -1.0f, 1.0f, false));
    desktop.WriteIntSetting(0, kSection, L"NumberOfUserViewDirection", 2147483647);

    const std::vector<std::wstring> expected = {L"Good",  L"Last", L"Top",   L"Bottom",
                                                L"Right", L"Left", L"Front", L"Back"};
    EXPECT_EQ(Names(List()), expected) << "the count is bounded and bad entries are dropped";
    // Good was written with the default flag set, but the stream form leaves the flag out and
    // reading sets it to false.
    EXPECT_FALSE(List()[0].IsDefault());

    Orientations::ResetForTests();
    // The objects are still in the store, but a count below zero means the loading loop does not
    // run, so just the six defaults remain.
    desktop.WriteIntSetting(0, kSection, L"NumberOfUserViewDirection", -5);
    EXPECT_EQ(List().size(), 6u);
}

TEST_F(OrientationsTest, WithoutADesktopTheListWorksInMemory) {
    // Must come before the first List() call, so that building the list already runs without a
    // desktop. Loading and saving both return at once when there is none.
    SetFactoryDesktop(nullptr);
    EXPECT_EQ(List().size(), 6u);
    EXPECT_TRUE(Add(L"Mine", 1, 2, 3));
    EXPECT_EQ(List().size(), 7u);
    EXPECT_TRUE(desktop.objects.empty());
}

} // namespace
