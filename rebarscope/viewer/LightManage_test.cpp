// The light manager: coordinate texts, the host round trips through the sample host's user-data file, the
// light sources it hangs under the scene root, and what they light in an offscreen picture.
#include "rebarscope/viewer/LightManage.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <locale>
#include <sstream>

#include <unistd.h>

#include "platform/glscene/GLGeomObjects.h"
#include "platform/glscene/GLSceneViewer.h"
#include "platform/win32/Errors.h"
#include "platform/win32/Picture.h"
#include "platform/win32/testing/HeadlessTest.h"
#include "rebarscope/model/EntColorTable.h"
#include "rebarscope/model/testing/UserDataHost.h"

namespace rebarscope {
namespace {

using glscene::TGLBaseSceneObject;
using glscene::TGLLightSource;
using rebarhost::TCallFault;

// --- coordinate text ---------------------------------------------------------------------------------

// A process-wide locale whose decimal point is "," for the time of one scope: the C library's (printf,
// strtod), compiled from the system's locale sources into the test's folder when it is not installed, and
// the C++ one (streams).
class CommaLocale {
public:
    CommaLocale() {
        // The locale takes ownership of the facet. A locale combined this way has no name, so the
        // C library does not reliably follow it and is switched separately below.
        std::locale::global(std::locale(std::locale::classic(), new CommaPoint));
        if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) {
            // The process id in the folder name keeps test processes running side by side out of
            // each other's way.
            FDir = ::testing::TempDir() + "/locales-" + std::to_string(getpid());
            std::filesystem::create_directories(FDir);
            const std::string cmd = "localedef -i de_DE -f UTF-8 '" + FDir + "/de_DE.UTF-8' >/dev/null 2>&1";
            if (std::system(cmd.c_str()) != 0) ADD_FAILURE() << "cannot build a locale: " << cmd;
            // glibc searches LOCPATH for compiled locales, so the second setlocale can find the
            // one just built.
            setenv("LOCPATH", FDir.c_str(), 1);
            if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) ADD_FAILURE() << "no de_DE.UTF-8 locale";
        }
    }
    ~CommaLocale() {
        // Both libraries go back to the classic locale, the one a C or C++ program starts with, so
        // later tests see a decimal point again.
        std::setlocale(LC_ALL, "C");
        std::locale::global(std::locale::classic());
        unsetenv("LOCPATH");
        if (!FDir.empty()) std::filesystem::remove_all(FDir);
    }

private:
    struct CommaPoint : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
    };
    // Stays empty when the system has the locale installed; the destructor then has no folder to
    // remove.
    std::string FDir;
};

// Kept apart from the tests so that the same expectations run under the classic locale and under
// the one with a decimal comma.
void ExpectCoordinateTexts() {
    struct Write {
        TPoint3 P;
        const char* Text;
    };
    const Write writes[] = {
        {{1.5f, -2, 10}, "1.5,-2,10"},
        {{0, 0, 0}, "0,0,0"},
        {{0.25f, 1e-5f, 123456}, "0.25,9.99999974737875E-6,123456"}, // singles widened, not rounded
    };
    for (const Write& w : writes)
        EXPECT_EQ(PointToText(w.P), w.Text);

    struct Read {
        const char* Text;
        TPoint3 P;
    };
    // Covers an ignored fourth value, blanks around the values and exponents in either letter
    // case.
    const Read reads[] = {
        {"1,2,3,4", {1, 2, 3}},
        {"   ", {0, 0, 0}},
        {"", {0, 0, 0}},
        {" 1.5 , -2 , 10 ", {1.5f, -2, 10}},
        {"1.5,-2,10", {1.5f, -2, 10}},
        {"1E-5,2e3,0", {1e-5f, 2000, 0}},
    };
    for (const Read& r : reads) {
        // A start value that no case expects, so a call that writes nothing cannot pass.
        TPoint3 p{9, 9, 9};
        TextToPoint(r.Text, p);
        EXPECT_EQ(p, r.P) << '"' << r.Text << '"';
    }
    // "1;2;3" fails as a single piece that is no number. "1,2,1e39" fails only at the third value,
    // after two good ones, and so shows that nothing is written early.
    for (const char* bad : {"1,2", "1,x,3", "1,,3", "1;2;3", "1,2,1e39", "nan,0,0"}) {
        TPoint3 p{9, 9, 9};
        EXPECT_THROW(TextToPoint(bad, p), vcl::EConvertError) << '"' << bad << '"';
        EXPECT_EQ(p, (TPoint3{9, 9, 9})) << "a bad text changed the point";
    }
    // What is written reads back as the same singles.
    const TPoint3 odd{0.1f, -1234.5678f, 3.4e38f};
    TPoint3 back{};
    TextToPoint(PointToText(odd), back);
    EXPECT_EQ(back, odd);
}

TEST(CoordinateText, WritesAndReadsThreeValuesJoinedByCommas) {
    ExpectCoordinateTexts();
}

TEST(CoordinateText, TheDecimalPointStaysAPointUnderALocaleWithADecimalComma) {
    CommaLocale comma;
    // The two probes prove that printf and the streams really write "1,5" now. Without them the
    // test could pass under an unchanged locale and show nothing.
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    ASSERT_STREQ(probe, "1,5") << "the C locale did not take";
    // A stream takes the global C++ locale when it is constructed, so it has to be made after
    // CommaLocale.
    std::ostringstream stream;
    stream << 1.5;
    ASSERT_EQ(stream.str(), "1,5") << "the C++ locale did not take";
    ExpectCoordinateTexts();
}

// --- the host's lights -------------------------------------------------------------------------------

class LightRows : public ::testing::Test, public testing::UserDataHost {
public:
    glscene::TGLScene Scene;
    // Declared after Scene, so the scene exists when the manager takes its address.
    std::unique_ptr<TLightManager> Manager = std::make_unique<TLightManager>(0, Server(), &Scene);

    ~LightRows() override { Manager.reset(); }

    // The stored light with that id, from the file as a new host reads it; false when there is none.
    bool Stored(int32_t Id, TLightInfo& Out) const {
        vcl::TClientDataSet t;
        // FindRow leaves t on the matching row, which the reads below rely on. Out is untouched
        // when the row is missing.
        if (!testing::FindRow(t, Reread().Lights, "LightId", {Id})) return false;
        Out.LightId = Id;
        Out.LightName = t.FieldByName("LightName").AsString();
        Out.LightDisplayName = t.FieldByName("LightDisplayName").AsString();
        Out.LightPosition = t.FieldByName("LightPosition").AsString();
        Out.LightDirection = t.FieldByName("LightDirection").AsString();
        Out.LightType = static_cast<uint8_t>(t.FieldByName("LightType").AsInteger());
        Out.LightColor = t.FieldByName("LightColor").AsInteger();
        return true;
    }
    // Display names in list order, so a comparison checks the order and the number of lines along
    // with the texts.
    std::vector<std::string> Lines() const {
        std::vector<std::string> l;
        for (int32_t i = 0; i < Manager->Lights.Count(); ++i)
            l.push_back(Manager->Lights.Strings(i));
        return l;
    }
};

// Compares everything but UserID, which Stored does not fill in.
void ExpectLight(const TLightInfo& L, int32_t Id, const std::string& Name, const std::string& Display,
                 const std::string& Position, const std::string& Direction, uint8_t Type, int32_t Color) {
    EXPECT_EQ(L.LightId, Id);
    EXPECT_EQ(L.LightName, Name);
    EXPECT_EQ(L.LightDisplayName, Display);
    EXPECT_EQ(L.LightPosition, Position);
    EXPECT_EQ(L.LightDirection, Direction);
    EXPECT_EQ(L.LightType, Type);
    EXPECT_EQ(L.LightColor, Color);
}

TEST_F(LightRows, TheHostsLightsAreLoadedAndFoundByNameInAnyLetterCase) {
    // The sample host starts with this one light, id 1 and colour 0; the ids and counts in the
    // other tests build on it.
    ASSERT_EQ(Lines(), std::vector<std::string>{"原始光源"});
    ExpectLight(*Manager->Light(0), 1, "LightOrigin", "原始光源", "0,0,100", "0,0,-1", 1, 0);
    EXPECT_EQ(Manager->Light(0)->UserID, 0);
    EXPECT_TRUE(Manager->LightExists("lightorigin"));
    // The whole name has to match: a name that merely begins with a stored one is not found.
    EXPECT_FALSE(Manager->LightExists("LightOrigin2"));
    EXPECT_EQ(Manager->GetMaxLightId(), 1);
}

TEST_F(LightRows, ALightAddedUpdatedAndRemovedReachesTheFileEachTime) {
    // Drops the calls made while the fixture loaded, so the next check sees those of AddLight
    // alone.
    User->Calls.clear();
    Manager->AddLight("Lamp", "台灯", "1.5,-2,10", "0,0,-1", glscene::lsOmni, 0x0000FF);
    // The id is asked for before the light is sent, and nothing is reloaded afterwards.
    EXPECT_EQ(User->Calls, (std::vector<std::string>{"GetMaxLightId", "Add3DLights"}));
    EXPECT_EQ(Lines(), (std::vector<std::string>{"原始光源", "台灯"}));
    // The highest id was 1, so the new light gets 2 and goes to the end of the list.
    ExpectLight(*Manager->Light(1), 2, "Lamp", "台灯", "1.5,-2,10", "0,0,-1", 1, 0x0000FF);
    TLightInfo stored;
    ASSERT_TRUE(Stored(2, stored));
    ExpectLight(stored, 2, "Lamp", "台灯", "1.5,-2,10", "0,0,-1", 1, 0x0000FF);

    // Every value differs from the old one, so a field left out of the update would show in the
    // list or in the file.
    Manager->UpdateLight(2, "Sun", "太阳", "0,0,50", "1,0,-1", glscene::lsParallel, 0xFFFFFF);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"原始光源", "太阳"}));
    ExpectLight(*Manager->Light(1), 2, "Sun", "太阳", "0,0,50", "1,0,-1", 2, 0xFFFFFF);
    ASSERT_TRUE(Stored(2, stored));
    ExpectLight(stored, 2, "Sun", "太阳", "0,0,50", "1,0,-1", 2, 0xFFFFFF);

    Manager->RemoveLight(2);
    EXPECT_EQ(Lines(), std::vector<std::string>{"原始光源"});
    EXPECT_FALSE(Stored(2, stored));
    EXPECT_TRUE(Stored(1, stored));
    // Writes lists only the calls that change the host's data; GetMaxLightId was called as well
    // but does not appear.
    EXPECT_EQ(User->Writes(), (std::vector<std::string>{"Add3DLights", "Update3DLights", "DeleteLight"}));

    // Ids that are not in the list ask nothing of the host and change nothing.
    User->Calls.clear();
    Manager->UpdateLight(99, "X", "X", "0,0,0", "0,0,0", 0, 0);
    Manager->RemoveLight(99);
    EXPECT_TRUE(User->Calls.empty());
    EXPECT_EQ(Lines(), std::vector<std::string>{"原始光源"});
}

TEST_F(LightRows, ARefusedOrFailedCallRaisesAndLeavesListAndFileAsTheyWere) {
    // Gets id 2, the light that the update and delete cases aim at.
    Manager->AddLight("Lamp", "台灯", "1,1,1", "0,0,-1", 0, 255);
    // The whole file is compared byte by byte, so a partial write would show even if the rows
    // still read the same.
    const std::string before = FileBytes();
    struct Case {
        const char* Op;
        TCallFault::TMode Mode;
        const char* Text;
    };
    const Case cases[] = {
        {"Add3DLights", TCallFault::cfFalse, "光源太多"}, {"Add3DLights", TCallFault::cfFail, "断开"},
        {"GetMaxLightId", TCallFault::cfFail, "断开"},    {"Update3DLights", TCallFault::cfFalse, ""},
        {"Update3DLights", TCallFault::cfFail, "断开"},   {"DeleteLight", TCallFault::cfFalse, ""},
        {"DeleteLight", TCallFault::cfFail, "断开"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Op) + (c.Mode == TCallFault::cfFalse ? " False" : " fails"));
        // Clears the fault of the previous case first, so each case runs with its own alone.
        NoFaults();
        Fault(c.Op, c.Mode, c.Text);
        try {
            const std::string op = c.Op;
            // One AddLight serves both operations, as it asks for the highest id and then sends
            // the light; the fault decides which of the two breaks.
            if (op == "Add3DLights" || op == "GetMaxLightId")
                Manager->AddLight("New", "新", "0,0,1", "0,0,-1", 1, 0);
            else if (op == "Update3DLights")
                Manager->UpdateLight(2, "Other", "别的", "5,5,5", "0,0,-1", 2, 0);
            else
                Manager->RemoveLight(2);
            // Reached only when nothing was raised. ADD_FAILURE records the failure without
            // throwing, so the checks after the handlers still run.
            ADD_FAILURE() << "the call reported success";
        } catch (const EHostRefused& e) {
            // The two modes must arrive as different exceptions: an answer of False as
            // EHostRefused, a failed call as ComError.
            EXPECT_EQ(c.Mode, TCallFault::cfFalse);
            EXPECT_EQ(e.Call, c.Op);
            EXPECT_NE(e.Message.find(*c.Text ? c.Text : c.Op), std::string::npos) << e.Message;
        } catch (const win32::ComError& e) {
            EXPECT_EQ(c.Mode, TCallFault::cfFail);
        }
        // Checked after every case: a change that slipped through would show at once and not be
        // blamed on a later case.
        EXPECT_EQ(Lines(), (std::vector<std::string>{"原始光源", "台灯"}));
        ExpectLight(*Manager->Light(1), 2, "Lamp", "台灯", "1,1,1", "0,0,-1", 0, 255);
        EXPECT_EQ(FileBytes(), before);
    }
}

TEST_F(LightRows, TheListMirrorsTheHostEvenWhenTheHostHasNoLightsLeft) {
    {
        // A second manager on the same host takes the light away behind the back of Manager, whose
        // list still shows it until it reloads.
        TLightManager other(0, Server(), &Scene);
        other.RemoveLight(1);
    }
    // The host holds no light now: the list empties, so the default light would be registered again.
    EXPECT_FALSE(Manager->LightExists("LightOrigin"));
    EXPECT_EQ(Manager->Lights.Count(), 0);

    // A load that fails leaves the list as it was.
    Manager->AddLight("Lamp", "台灯", "1,1,1", "0,0,-1", 0, 255);
    // Set after AddLight, so the list holds one known line when the load fails.
    Fault("Get3DLights", TCallFault::cfFail, "断开");
    EXPECT_THROW(Manager->Load(), win32::ComError);
    EXPECT_EQ(Lines(), std::vector<std::string>{"台灯"});
}

// --- the light sources of the scene ------------------------------------------------------------------

std::vector<TGLLightSource*> RootLights(glscene::TGLScene& Scene) {
    std::vector<TGLLightSource*> l;
    for (int32_t i = 0; i < Scene.Objects()->Count(); ++i)
        if (auto* light = dynamic_cast<TGLLightSource*>(Scene.Objects()->Children(i))) l.push_back(light);
    return l;
}

TEST_F(LightRows, ApplyReplacesTheLightsUnderTheRootWithTheListsInOrder) {
    TGLBaseSceneObject* root = Scene.Objects();
    // The cube comes before the foreign lights and the sphere after them, so the checks show that
    // the remaining children keep their order.
    auto* cube = root->AddNewChild<glscene::TGLDummyCube>();
    // Two adjacent lights of someone else's under the root, and one deeper in the tree.
    auto* foreign1 = root->AddNewChild<TGLLightSource>();
    auto* foreign2 = root->AddNewChild<TGLLightSource>();
    auto* deep = cube->AddNewChild<TGLLightSource>();
    auto* sphere = root->AddNewChild<glscene::TGLSphere>();
    // The direction is stored with the light, but the checks below expect the scene's default
    // SpotDirection.
    Manager->AddLight("Red", "红", "1.5,-2,10", "0,0,-1", glscene::lsSpot, 0x0000FF);
    Manager->AddLight("White", "白", "", "0,0,-1", glscene::lsParallel, 0xFFFFFF);

    Manager->Apply();
    // The foreign lights are detached, not freed: they are their maker's again.
    std::unique_ptr<TGLLightSource> own1(foreign1), own2(foreign2);
    EXPECT_EQ(foreign1->Parent(), nullptr);
    EXPECT_EQ(foreign2->Parent(), nullptr);
    EXPECT_EQ(deep->Parent(), cube);
    // Cube and sphere, then the three lights of the list: five children.
    ASSERT_EQ(root->Count(), 5);
    EXPECT_EQ(root->Children(0), cube);
    EXPECT_EQ(root->Children(1), sphere);

    struct Want {
        const char* Name;
        glscene::TVector3 Position;
        glscene::TColorVector Diffuse;
        glscene::TLightStyle Style;
    };
    // White is (255, 255, 255) with length 255 times the root of 3, so each channel becomes about
    // 0.577.
    const float third = static_cast<float>(1 / std::sqrt(3.0));
    const Want want[] = {
        {"LightOrigin", {0, 0, 100}, {0, 0, 0, 1}, glscene::lsOmni}, // black stays black
        {"Red", {1.5, -2, 10}, {1, 0, 0, 1}, glscene::lsSpot},
        {"White", {0, 0, 0}, {third, third, third, 1}, glscene::lsParallel},
    };
    // The first pass checks the Apply above, the second the one that ends the first pass. Applying
    // again must give the same three lights and not add to them.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "first Apply" : "second Apply");
        const std::vector<TGLLightSource*> lights = RootLights(Scene);
        ASSERT_EQ(lights.size(), 3u);
        for (size_t i = 0; i < 3; ++i) {
            const TGLLightSource& l = *lights[i];
            // The lights start at index 2, after the cube and the sphere.
            EXPECT_EQ(root->IndexOfChild(&l), static_cast<int32_t>(2 + i));
            EXPECT_EQ(l.Name, want[i].Name);
            EXPECT_EQ(l.Position, want[i].Position);
            EXPECT_NEAR(l.Diffuse.R, want[i].Diffuse.R, 1e-6) << l.Name;
            EXPECT_NEAR(l.Diffuse.G, want[i].Diffuse.G, 1e-6) << l.Name;
            EXPECT_NEAR(l.Diffuse.B, want[i].Diffuse.B, 1e-6) << l.Name;
            EXPECT_EQ(l.Diffuse.A, 1.0f) << l.Name;
            EXPECT_EQ(l.LightStyle, want[i].Style);
            EXPECT_TRUE(l.Shining);
            EXPECT_EQ(l.ConstAttenuation, 1.0f);
            EXPECT_EQ(l.SpotDirection, (glscene::TVector3{0, 0, -1})); // the direction is not applied
        }
        Manager->Apply(); // frees the lights of the first (ASan sees a leak otherwise)
    }

    // The manager frees what it made when it goes; the rest of the scene stays.
    Manager.reset();
    EXPECT_TRUE(RootLights(Scene).empty());
    // Only the cube and the sphere are left under the root.
    EXPECT_EQ(root->Count(), 2);
    EXPECT_EQ(deep->Parent(), cube);
}

TEST_F(LightRows, ABadPositionRaisesBeforeTheSceneChanges) {
    Manager->Apply();
    const std::vector<TGLLightSource*> before = RootLights(Scene);
    ASSERT_EQ(before.size(), 1u);
    // AddLight takes the incomplete position, as coordinate texts are not parsed until Apply.
    Manager->AddLight("Bad", "坏", "1,2", "0,0,-1", glscene::lsOmni, 0xFFFFFF);
    EXPECT_THROW(Manager->Apply(), vcl::EConvertError);
    // Compares pointers: the light of the first Apply is still the same object, neither freed nor
    // made anew.
    EXPECT_EQ(RootLights(Scene), before);
}

TEST_F(LightRows, TheSceneMayGoFirst) {
    auto scene = std::make_unique<glscene::TGLScene>();
    // Uses a scene of its own, as the fixture's has to outlive this test's body.
    TLightManager manager(0, Server(), scene.get());
    manager.Apply();
    ASSERT_EQ(RootLights(*scene).size(), 1u);
    scene.reset(); // frees the light with the root; the manager must not free it again
    // The manager is not told when a scene goes, only when its lights do, so whoever frees the
    // scene clears the pointer.
    manager.Scene = nullptr;
}

// --- pictures ----------------------------------------------------------------------------------------

// A white sphere without emission under a perspective camera looking down at it, lit only by the lights
// the manager applies. The scene's ambient light is off, so what shows is the lights' doing.
class LitSphere : public win32::testing::HeadlessTest {
public:
    static constexpr int32_t Size = 160;
    glscene::TGLScene Scene;
    glscene::TGLCamera* Camera = Scene.Cameras()->AddNewChild<glscene::TGLCamera>();
    // Made in SetUp, after the headless base is ready, and freed in TearDown before the base goes.
    std::unique_ptr<glscene::TGLSceneViewer> Viewer;

    void SetUp() override {
        HeadlessTest::SetUp();
        auto* sphere = Scene.Objects()->AddNewChild<glscene::TGLSphere>();
        sphere->SetRadius(1);
        sphere->SetSlices(32);
        sphere->SetStacks(32);
        // A white diffuse reflects each channel of a light alike, and zero ambient and emission
        // leave black where no light falls.
        sphere->EditMaterial()->FrontProperties.Diffuse = {1, 1, 1, 1};
        sphere->EditMaterial()->FrontProperties.Ambient = {0, 0, 0, 1};
        sphere->EditMaterial()->FrontProperties.Emission = {0, 0, 0, 1};
        // The camera stands at z = 8 and looks down the z axis, so the centre of the picture shows
        // the sphere's nearest point, z = 1.
        Camera->Position = {0, 0, 8};
        Camera->Direction = {0, 0, -1};
        Camera->Up = {0, 1, 0};
        Viewer = std::make_unique<glscene::TGLSceneViewer>(Size, Size);
        Viewer->SetCamera(Camera);
        // A grey that differs from an unlit black sphere, so the two can be told apart in the
        // picture.
        Viewer->SetBackgroundColor(0x00404040);
        Viewer->Buffer().Lighting = true;
        Viewer->Buffer().AmbientColor = {0, 0, 0, 1};
    }
    void TearDown() override {
        Viewer.reset();
        HeadlessTest::TearDown();
    }
    Picture Draw(const std::string& Name) {
        Viewer->Render();
        Picture p = Viewer->Capture();
        // The picture is also kept in the test's temporary folder, where a failed run can be
        // looked at.
        WritePng(::testing::TempDir() + "/" + Name + ".png", p);
        return p;
    }
};

// Pixels hold red in bits 16 to 23, the reverse of the Windows colour values given to the manager,
// where red is the low byte.
uint8_t R(uint32_t px) {
    return static_cast<uint8_t>(px >> 16);
}
uint8_t G(uint32_t px) {
    return static_cast<uint8_t>(px >> 8);
}
uint8_t B(uint32_t px) {
    return static_cast<uint8_t>(px);
}

TEST_F(LitSphere, ARedLightLightsTheSphereRedAndABlackOneLeavesItBlack) {
    testing::UserDataHost host;
    TLightManager manager(0, host.Server(), &Scene);
    // The middle of the 160 pixel square, 80, in both directions.
    const int32_t c = Size / 2;
    const uint32_t background = PixelRGB(0x40, 0x40, 0x40);

    // The host's own light is black: the sphere stays black, the background shows round it.
    manager.Apply();
    Picture p = Draw("light-black");
    EXPECT_EQ(p.Pixel(c, c), PixelRGB(0, 0, 0));
    EXPECT_EQ(p.Pixel(2, 2), background);

    // The light sits at z = 10, behind the camera, so it falls straight on the point that the
    // centre pixel shows.
    manager.UpdateLight(1, "LightOrigin", "原始光源", PointToText({0, 0, 10}), "0,0,-1", glscene::lsOmni,
                        0x0000FF);
    // UpdateLight changes only the host and the list; the scene keeps the black light until this
    // call.
    manager.Apply();
    p = Draw("light-red");
    const uint32_t top = p.Pixel(c, c);
    // The bounds leave room for shading and rounding, yet still tell red from grey or white.
    EXPECT_GT(R(top), 200);
    EXPECT_LT(G(top), 10);
    EXPECT_LT(B(top), 10);
    EXPECT_EQ(p.Pixel(2, 2), background);
    // Away from the light the sphere turns darker, still red.
    const uint32_t side = p.Pixel(c + 12, c);
    // Twelve pixels off the centre the surface is tilted away from the light, so red may drop but
    // must not vanish.
    EXPECT_GT(R(side), 0);
    EXPECT_LE(R(side), R(top));
    EXPECT_EQ(G(side), 0);
}

} // namespace
} // namespace rebarscope
