// Pictures of the scene viewer rendered offscreen through Mesa, checked at computed pixels.
#include "platform/glscene/GLSceneViewer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "platform/glscene/GLCadencer.h"
#include "platform/glscene/GLExtrusion.h"
#include "platform/glscene/GLGeomObjects.h"
#include "platform/glscene/GLMovement.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/win32/Capture.h"
#include "platform/win32/Input.h"
#include "platform/win32/Message.h"
#include "platform/win32/Paint.h"
#include "platform/win32/WindowSystem.h"
#include "platform/win32/testing/HeadlessTest.h"

namespace glscene {
namespace {

constexpr int32_t Size = 200;

// 255ths, so that a colour survives the trip through 8-bit channels exactly.
TColorVector Rgb(int r, int g, int b) {
    return {r / 255.0f, g / 255.0f, b / 255.0f, 1};
}
uint32_t Px(int r, int g, int b) {
    return PixelRGB(uint8_t(r), uint8_t(g), uint8_t(b));
}

// A top view: orthogonal camera at z = 10 looking down, 50 pixels per metre (scale 1, focal length 50), so
// world (x, y, 0) lies at window point (100 + 50 x, 100 - 50 y). Lighting off: objects show their emission.
struct SceneFixture : ::testing::Test {
    TGLScene Scene;
    TGLCamera* Camera = Scene.Cameras()->AddNewChild<TGLCamera>();
    TGLSceneViewer Viewer{Size, Size};

    SceneFixture() {
        Camera->CameraStyle = csOrthogonal;
        Camera->Position = {0, 0, 10};
        Camera->Direction = {0, 0, -1};
        Camera->Up = {0, 1, 0};
        Camera->DepthOfView = 100;
        Viewer.SetCamera(Camera);
        Viewer.SetBackgroundColor(0x00302010); // RGB(16, 32, 48)
        Viewer.Buffer().Lighting = false;
    }

    static TGLMaterial Emissive(const TColorVector& c) {
        TGLMaterial m;
        m.FrontProperties.Emission = c;
        m.BackProperties.Emission = c;
        return m;
    }
    TGLCube* Box(const TVector3& at, const TVector3& size, const TColorVector& color) {
        auto* box = Scene.Objects()->AddNewChild<TGLCube>();
        box->Position = at;
        box->SetSize(size);
        box->SetMaterial(Emissive(color));
        return box;
    }
    Picture Draw() {
        Viewer.Render();
        return Viewer.Capture();
    }
    const uint32_t Background = Px(16, 32, 48);
};

TEST_F(SceneFixture, EmissionColouredBoxShowsItsExactColourWithLightingOff) {
    Box({0, 0, 0}, {1, 1, 1}, Rgb(200, 60, 30));
    const Picture p = Draw();
    EXPECT_EQ(p.Pixel(100, 100), Px(200, 60, 30));
    EXPECT_EQ(p.Pixel(76, 124), Px(200, 60, 30)); // just inside the 50 x 50 pixel square
    EXPECT_EQ(p.Pixel(70, 100), Background);
    EXPECT_EQ(p.Pixel(5, 5), Background);
}

// Lines of two and of many nodes show in their colour and place, in the first frame and in those that replay
// it, and a colour change shows.
TEST_F(SceneFixture, LinesOfFewAndOfManyNodesShowInTheirColourAndPlace) {
    auto* few = Scene.Objects()->AddNewChild<TGLLines>();
    few->Nodes.AddNode(-1.5, 1.01, 0); // window row 49
    few->Nodes.AddNode(1.5, 1.01, 0);
    few->LineColor = Rgb(250, 40, 40);
    auto* many = Scene.Objects()->AddNewChild<TGLLines>();
    for (int i = 0; i <= 40; ++i)
        many->Nodes.AddNode(-1.5 + 3.0 * i / 40, -0.99, 0); // window row 149
    many->LineColor = Rgb(40, 250, 40);
    for (TGLLines* l : {few, many})
        l->SetNodesAspect(lnaInvisible);
    for (int frame = 0; frame < 2; ++frame) {
        const Picture p = Draw();
        for (int x : {40, 100, 160}) {
            EXPECT_EQ(p.Pixel(x, 49), Px(250, 40, 40)) << "frame " << frame << " x " << x;
            EXPECT_EQ(p.Pixel(x, 149), Px(40, 250, 40)) << "frame " << frame << " x " << x;
        }
        EXPECT_EQ(p.Pixel(100, 52), Background);
        EXPECT_EQ(p.Pixel(100, 146), Background);
    }
    few->LineColor = Rgb(40, 40, 250);
    many->LineColor = Rgb(250, 250, 40);
    const Picture p = Draw();
    EXPECT_EQ(p.Pixel(100, 49), Px(40, 40, 250));
    EXPECT_EQ(p.Pixel(100, 149), Px(250, 250, 40));
}

TEST_F(SceneFixture, OrthogonalScalePutsAWorldPointAtItsPixelAndScreenToWorldInvertsIt) {
    Camera->SceneScale = 2; // 100 pixels per metre
    Box({0.5, -0.25, 0}, {0.02, 0.02, 0.02}, Rgb(255, 255, 255));
    const Picture p = Draw();
    // (0.5, -0.25) -> (100 + 50, 100 + 25); the 2 x 2 pixel box covers pixels 149..150 and 124..125.
    EXPECT_EQ(p.Pixel(150, 125), Px(255, 255, 255));
    EXPECT_EQ(p.Pixel(149, 124), Px(255, 255, 255));
    EXPECT_EQ(p.Pixel(152, 125), Background);
    EXPECT_EQ(p.Pixel(150, 127), Background);

    const TVector3 w = Viewer.ScreenToWorld(150, 125);
    EXPECT_NEAR(w.X, 0.5, 1e-12);
    EXPECT_NEAR(w.Y, -0.25, 1e-12);
    EXPECT_NEAR(w.Z, 10 - Camera->FocalLength, 1e-12); // on the plane FocalLength ahead
    // The unit scale the viewer measures: pixels per metre at scene scale 1.
    Camera->SceneScale = 1;
    const double span = Length(Viewer.ScreenToWorld(Size, 0) - Viewer.ScreenToWorld(0, 0));
    EXPECT_NEAR(Size / span / Camera->SceneScale, Camera->FocalLength, 1e-9);
}

TEST_F(SceneFixture, ExtrusionWithAHoleShowsTheBackgroundThroughTheHole) {
    auto* solid = Scene.Objects()->AddNewChild<TGLExtrusionSolid>();
    solid->SetParts(espOutside | espStartPolygon | espStopPolygon);
    solid->SetHeight(1);
    solid->SetMaterial(Emissive(Rgb(0, 200, 0)));
    TGLContour* outer = solid->Contours().Add();
    for (const TVector3 v : {TVector3{-1.5, -1.5, 0}, {1.5, -1.5, 0}, {1.5, 1.5, 0}, {-1.5, 1.5, 0}})
        outer->Nodes.AddNode(v);
    Picture p = Draw();
    EXPECT_EQ(p.Pixel(100, 100), Px(0, 200, 0));
    // A hole added after the first render: the geometry is rebuilt.
    TGLContour* hole = solid->Contours().Add();
    for (const TVector3 v : {TVector3{-0.5, -0.5, 0}, {0.5, -0.5, 0}, {0.5, 0.5, 0}, {-0.5, 0.5, 0}})
        hole->Nodes.AddNode(v);
    p = Draw();
    EXPECT_EQ(p.Pixel(100, 100), Background);
    EXPECT_EQ(p.Pixel(100, 100 - 50), Px(0, 200, 0)); // (0, 1) lies in the ring
    EXPECT_EQ(p.Pixel(100 + 60, 100), Px(0, 200, 0));
    EXPECT_EQ(p.Pixel(100 + 80, 100), Background); // beyond x = 1.5
}

// A holder whose parts are its children draws nothing itself; its parts show and are picked, follow it
// when it moves, and it shows once it is given an outline of its own.
TEST_F(SceneFixture, AHolderOfPartsShowsItsPartsAndItselfOnceItHasAnOutline) {
    auto* holder = Scene.Objects()->AddNewChild<TGLExtrusionSolid>();
    holder->SetParts(espOutside | espStartPolygon | espStopPolygon);
    holder->SetMaterial(Emissive(Rgb(0, 200, 0)));
    auto* left = holder->AddNewChild<TGLCube>();
    left->Position = {-1, 0, 0};
    left->SetMaterial(Emissive(Rgb(200, 0, 0)));
    auto* right = holder->AddNewChild<TGLCube>();
    right->Position = {1, 0, 0};
    right->SetMaterial(Emissive(Rgb(0, 0, 200)));
    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame);
        const Picture p = Draw();
        EXPECT_EQ(p.Pixel(100 - 50, 100), Px(200, 0, 0));
        EXPECT_EQ(p.Pixel(100 + 50, 100), Px(0, 0, 200));
        EXPECT_EQ(p.Pixel(100, 100), Background);
    }
    EXPECT_EQ(Viewer.GetPickedObject(100 - 50, 100), left);
    EXPECT_EQ(Viewer.GetPickedObject(100, 100), nullptr);
    holder->Position = {0, 1, 0};
    Picture p = Draw();
    EXPECT_EQ(p.Pixel(100 - 50, 100 - 50), Px(200, 0, 0));
    EXPECT_EQ(p.Pixel(100 - 50, 100), Background);
    // An outline between the parts, lower than they are, so they stay in front.
    TGLContour* outline = holder->Contours().Add();
    for (const TVector3 v : {TVector3{-0.3, -0.3, 0}, {0.3, -0.3, 0}, {0.3, 0.3, 0}, {-0.3, 0.3, 0}})
        outline->Nodes.AddNode(v);
    holder->SetHeight(-1);
    p = Draw();
    EXPECT_EQ(p.Pixel(100, 100 - 50), Px(0, 200, 0));
    EXPECT_EQ(p.Pixel(100 - 50, 100 - 50), Px(200, 0, 0));
    EXPECT_EQ(Viewer.GetPickedObject(100, 100 - 50), holder);
}

TEST_F(SceneFixture, PickingReturnsTheSolidsUnderThePointNearestFirst) {
    auto* low = Box({0, 0, 0}, {1, 1, 1}, Rgb(255, 0, 0));
    auto* high = Box({0.8, 0, 2}, {1, 1, 1}, Rgb(0, 0, 255));
    low->Name = "low";
    high->Name = "high";
    Viewer.Render();
    // (1, 0) is only in the high box; (0, 0) only in the low one; (0.4, 0) in both, the high one nearer.
    EXPECT_EQ(Viewer.GetPickedObject(100 + 50, 100), high);
    EXPECT_EQ(Viewer.GetPickedObject(100, 100), low);
    const auto both = Viewer.GetPickedObjects({118, 98, 122, 102});
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[0], high);
    EXPECT_EQ(both[1], low);
    EXPECT_EQ(Viewer.GetPickedObjects({118, 98, 122, 102}, 1), std::vector<TGLBaseSceneObject*>{high});
    EXPECT_EQ(Viewer.GetPickedObject(10, 10), nullptr);
    high->Visible = false;
    EXPECT_EQ(Viewer.GetPickedObject(100 + 50, 100), nullptr);
    // Picking draws nothing into the picture.
    EXPECT_EQ(Viewer.Capture(), (Viewer.Render(), Viewer.Capture()));
}

TEST_F(SceneFixture, SnapshotEqualsThePictureAndFrozenPicturesAreNotRedrawn) {
    auto* box = Box({0, 0, 0}, {1, 1, 1}, Rgb(10, 100, 250));
    const Picture before = Draw();
    EXPECT_EQ(Viewer.CreateSnapShot().Image, before);
    EXPECT_EQ(Viewer.CreateSnapShot().Width(), Size);

    Viewer.Freeze();
    box->SetMaterial(Emissive(Rgb(250, 250, 0)));
    Viewer.SetBackgroundColor(0x00FFFFFF);
    EXPECT_EQ(Draw(), before);
    Viewer.Melt();
    const Picture after = Draw();
    EXPECT_EQ(after.Pixel(100, 100), Px(250, 250, 0));
    EXPECT_EQ(after.Pixel(5, 5), Px(255, 255, 255));
}

TEST_F(SceneFixture, TwoViewersShareOneSceneAndCamera) {
    Box({0, 0, 0}, {1, 1, 1}, Rgb(90, 80, 70));
    TGLSceneViewer second(Size, Size);
    second.SetCamera(Camera);
    second.SetBackgroundColor(Viewer.BackgroundColor());
    second.Buffer().Lighting = false;
    const Picture first = Draw();
    second.Render();
    EXPECT_EQ(second.Capture(), first);
    // A camera move shows in both.
    Camera->Position.X = 1;
    second.Render();
    EXPECT_EQ(second.Capture().Pixel(100, 100), Background);
    EXPECT_EQ(Draw(), second.Capture());
}

TEST_F(SceneFixture, EventsFrameEveryRenderAndSystemColoursResolve) {
    std::vector<std::string> log;
    Viewer.BeforeRender = [&](vcl::TObject*) {
        log.push_back(Viewer.IsRendering() ? "before:rendering" : "before:idle");
    };
    Viewer.PostRender = [&](vcl::TObject*) {
        log.push_back(Viewer.IsRendering() ? "post:rendering" : "post:idle");
        Viewer.Render(); // ignored: already rendering
    };
    Viewer.SetBackgroundColor(static_cast<int32_t>(0xFF000005)); // the window colour: white
    EXPECT_TRUE(Viewer.Invalidated());
    Viewer.Paint();
    EXPECT_FALSE(Viewer.Invalidated());
    Viewer.Paint(); // nothing to do
    EXPECT_EQ(log, (std::vector<std::string>{"before:rendering", "post:rendering"}));
    EXPECT_FALSE(Viewer.IsRendering());
    EXPECT_EQ(Viewer.Capture().Pixel(0, 0), Px(255, 255, 255));
}

TEST_F(SceneFixture, OpenGLErrorsRaiseUnlessTheProcessSwitchIgnoresThem) {
    Viewer.BeforeRender = [](vcl::TObject*) { glEnable(0x7FFF); }; // not a capability: GL_INVALID_ENUM
    EXPECT_THROW(Viewer.Render(), EOpenGLError);
    EXPECT_FALSE(Viewer.IsRendering());
    vIgnoreOpenGLErrors = true;
    EXPECT_NO_THROW(Viewer.Render());
    vIgnoreOpenGLErrors = false;
}

TEST_F(SceneFixture, LightsShineOnDiffuseMaterials) {
    auto* box = Box({0, 0, 0}, {1, 1, 1}, Rgb(0, 0, 0));
    box->EditMaterial()->FrontProperties.Diffuse = Rgb(255, 255, 255);
    box->EditMaterial()->FrontProperties.Ambient = Rgb(0, 0, 0);
    auto* light = Scene.Objects()->AddNewChild<TGLLightSource>();
    light->LightStyle = lsOmni;
    light->Position = {0, 0, 1000}; // far enough for every corner of the top face to see it straight on
    light->Diffuse = Rgb(255, 128, 0);
    Viewer.Buffer().Lighting = true;
    Viewer.Buffer().AmbientColor = {0, 0, 0, 1};
    // The top face looks straight at the light: full diffuse colour.
    EXPECT_EQ(Draw().Pixel(100, 100), Px(255, 128, 0));
    light->LightStyle = lsParallel;
    light->SpotDirection = {0, 0, -1}; // shining down
    EXPECT_EQ(Draw().Pixel(100, 100), Px(255, 128, 0));
    light->Shining = false;
    EXPECT_EQ(Draw().Pixel(100, 100), Px(0, 0, 0));
}

// A solid whose render step is its own, built from the cap and side-stripe helpers, counting its builds.
struct CustomSolid : TGLExtrusionSolid {
    int Builds = 0;
    void BuildList(TGLRenderContextInfo& rci) override {
        ++Builds;
        DrawCaps(rci);
        ResetSideStripes();
        const auto pts = ContourOutline(0);
        for (size_t i = 0; i < pts.size(); ++i)
            DrawSideStripe(rci.Emitter, pts[i], pts[(i + 1) % pts.size()], Height(), 0, 0, 1, false);
    }
};

TEST_F(SceneFixture, GeometryIsBuiltOnceAndAgainOnlyAfterAChange) {
    auto* solid = Scene.Objects()->AddNewChild<CustomSolid>();
    solid->SetParts(espStopPolygon);
    solid->SetMaterial(Emissive(Rgb(255, 0, 255)));
    TGLContour* c = solid->Contours().Add();
    c->Nodes.AddXYArc(1, 1, 0, 360, 32, {});
    Draw();
    Draw();
    EXPECT_EQ(solid->Builds, 1);
    solid->Position.X = 0.5; // moving is not a change of geometry
    EXPECT_EQ(Draw().Pixel(100 + 25, 100), Px(255, 0, 255));
    EXPECT_EQ(solid->Builds, 1);
    solid->SetHeight(2);
    Draw();
    EXPECT_EQ(solid->Builds, 2);
    // Freeing an object frees its display list with the next render.
    delete solid;
    EXPECT_EQ(Draw().Pixel(100 + 25, 100), Background);
}

TEST_F(SceneFixture, StillObjectsDrawnTogetherShowEveryMoveMaterialChangeAndDeletion) {
    // Box i's centre is at pixel (25 + 50 i, 100); 0.5 m is 25 pixels.
    std::vector<TGLCube*> boxes;
    for (int i = 0; i < 4; ++i)
        boxes.push_back(Box({-1.5 + i, 0, 0}, {0.5, 0.5, 0.5}, i % 2 ? Rgb(255, 0, 0) : Rgb(0, 255, 0)));
    const uint32_t green = Px(0, 255, 0), red = Px(255, 0, 0);
    Draw();
    Picture p = Draw();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(p.Pixel(25 + 50 * i, 100), i % 2 ? red : green) << i;

    boxes[0]->Position.Y = 1; // leaves the shared arrays
    p = Draw();
    EXPECT_EQ(p.Pixel(25, 100), Background);
    EXPECT_EQ(p.Pixel(25, 50), green);
    boxes[0]->Position.Y = 0.5; // and keeps moving on its own
    p = Draw();
    EXPECT_EQ(p.Pixel(25, 75), green);
    EXPECT_EQ(p.Pixel(25, 50), Background);

    boxes[1]->SetMaterial(Emissive(Rgb(0, 0, 255)));
    EXPECT_EQ(Draw().Pixel(75, 100), Px(0, 0, 255));
    boxes[2]->Visible = false;
    EXPECT_EQ(Draw().Pixel(125, 100), Background);
    delete boxes[3];
    EXPECT_EQ(Draw().Pixel(175, 100), Background);
    boxes[2]->Visible = true;
    boxes[2]->SetSize({1, 1, 1}); // new geometry
    p = Draw();
    EXPECT_EQ(p.Pixel(125, 100), green);
    EXPECT_EQ(p.Pixel(125, 80), green); // inside the larger box only
    EXPECT_EQ(Viewer.GetPickedObject(125, 100), boxes[2]);
}

TEST_F(SceneFixture, AStillObjectChangingColourShowsEachColourWhileItsNeighboursKeepTheirs) {
    // Box i's centre is at pixel (50 + 50 i, 100), as hovering over the middle one would colour it.
    std::vector<TGLCube*> boxes;
    for (int i = 0; i < 3; ++i)
        boxes.push_back(Box({-1.0 + i, 0, 0}, {0.5, 0.5, 0.5}, Rgb(0, 255, 0)));
    const uint32_t green = Px(0, 255, 0);
    Draw();
    for (const auto& [colour, pixel] : {std::pair{Rgb(0, 0, 255), Px(0, 0, 255)},
                                        {Rgb(255, 0, 0), Px(255, 0, 0)},
                                        {Rgb(0, 255, 0), green},
                                        {Rgb(0, 0, 255), Px(0, 0, 255)}}) {
        boxes[1]->SetMaterial(Emissive(colour));
        const Picture p = Draw();
        EXPECT_EQ(p.Pixel(100, 100), pixel);
        EXPECT_EQ(p.Pixel(50, 100), green);
        EXPECT_EQ(p.Pixel(150, 100), green);
        EXPECT_EQ(p.Pixel(100, 60), Background);
    }
    // Picking passes over boxes outside the pick and still finds the one under it, among its neighbours.
    EXPECT_EQ(Viewer.GetPickedObject(100, 100), boxes[1]);
    EXPECT_EQ(Viewer.GetPickedObject(150, 100), boxes[2]);
    EXPECT_EQ(Viewer.GetPickedObject(75, 100), nullptr);
    EXPECT_EQ(Viewer.GetPickedObjects({40, 90, 160, 110}).size(), 3u);
}

// Enough still boxes that their arrays are written in pieces side by side: every hundredth box, spread
// over the whole order, lies in view, on a grid, in one of four colours; the others lie outside it.
TEST_F(SceneFixture, ManyStillBoxesEachShowInTheirPlaceAndColour) {
    const TColorVector colours[4] = {Rgb(255, 0, 0), Rgb(0, 255, 0), Rgb(0, 0, 255), Rgb(255, 255, 0)};
    const uint32_t pixels[4] = {Px(255, 0, 0), Px(0, 255, 0), Px(0, 0, 255), Px(255, 255, 0)};
    // Shown box j sits at grid column j % 10, row j / 10; its centre is at pixel (20 + 17.5 col, ...).
    const auto at = [](int j) { return TVector3{-1.6 + 0.35 * (j % 10), 1.6 - 0.35 * (j / 10), 0}; };
    std::vector<TGLCube*> shown;
    for (int i = 0; i < 10000; ++i) {
        if (i % 100 == 0) {
            const int j = i / 100;
            shown.push_back(Box(at(j), {0.2, 0.2, 0.2}, colours[(j + j / 10) % 4]));
        } else {
            Box({10.0 + i % 100, 10.0 + i / 100, 0}, {0.2, 0.2, 0.2}, colours[i % 4]);
        }
    }
    const auto centre = [&](int j) {
        const TVector3 p = at(j);
        return std::pair{static_cast<int>(100 + 50 * p.X), static_cast<int>(100 - 50 * p.Y)};
    };
    const auto check = [&](const Picture& p, int recoloured) {
        int wrong = 0;
        for (int j = 0; j < 100; ++j) {
            const auto [x, y] = centre(j);
            const uint32_t want = j == recoloured ? Px(255, 255, 255) : pixels[(j + j / 10) % 4];
            wrong += p.Pixel(x, y) != want;
            wrong += p.Pixel(x + 8, y) != Background; // between the boxes
        }
        return wrong;
    };
    Draw();
    EXPECT_EQ(check(Draw(), -1), 0);
    // One box late in the order changes colour: it leaves the arrays, its neighbours there stay.
    shown[87]->SetMaterial(Emissive(Rgb(255, 255, 255)));
    EXPECT_EQ(check(Draw(), 87), 0);
    EXPECT_EQ(check(Draw(), 87), 0);
}

// Still objects of one material, enough that their vertices run past what two-byte corners can number:
// the boxes on either side of where one run of the arrays ends, a triangle of an odd number of corners,
// and a sphere of more vertices than any run takes, each show in its place, and each keeps doing so while
// the others, one after the other, change colour.
TEST_F(SceneFixture, StillObjectsOnBothSidesOfTheEndOfARunOfTheArraysShowInTheirPlace) {
    const TColorVector green = Rgb(0, 255, 0);
    auto* first = Box({20, 20, 0}, {0.2, 0.2, 0.2}, green);
    const size_t perBox = first->Geometry().Vertices.size();
    ASSERT_GT(perBox, 0u);
    const int boxes = static_cast<int>(65536 / perBox) + 3;
    // Shown objects and where their centres lie in the picture.
    std::vector<std::pair<TGLCustomSceneObject*, std::pair<int, int>>> shown;
    const auto show = [&](TGLCustomSceneObject* o, double x, double y) {
        shown.push_back({o, {static_cast<int>(100 + 50 * x), static_cast<int>(100 - 50 * y)}});
    };
    for (int i = 1; i < boxes; ++i) {
        const int k = i - (boxes - 6); // the last six boxes lie in view, on a row
        if (k < 0)
            Box({20.0 + i % 50, 20.0 + i / 50, 0}, {0.2, 0.2, 0.2}, green);
        else
            show(Box({-1.5 + 0.6 * k, 1.4, 0}, {0.3, 0.3, 0.3}, green), -1.5 + 0.6 * k, 1.4);
    }
    auto* triangle = Scene.Objects()->AddNewChild<TGLPolygon>();
    for (const TVector3 v : {TVector3{-1.8, -0.2, 0}, {-1.2, -0.2, 0}, {-1.5, 0.3, 0}})
        triangle->Nodes.AddNode(v);
    triangle->SetMaterial(Emissive(green));
    show(triangle, -1.5, 0);
    auto* sphere = Scene.Objects()->AddNewChild<TGLSphere>();
    sphere->SetSlices(300);
    sphere->SetStacks(300);
    sphere->SetRadius(0.2);
    sphere->SetMaterial(Emissive(green));
    ASSERT_GT(sphere->Geometry().Vertices.size(), 65536u);
    show(sphere, 0, 0);
    for (const double x : {-1.0, 1.0})
        show(Box({x, -1.4, 0}, {0.3, 0.3, 0.3}, green), x, -1.4);
    const auto check = [&](const Picture& p, size_t whiteUpTo) {
        std::string wrong;
        for (size_t j = 0; j < shown.size(); ++j) {
            const auto [x, y] = shown[j].second;
            if (p.Pixel(x, y) != (j < whiteUpTo ? Px(255, 255, 255) : Px(0, 255, 0)))
                wrong += " object " + std::to_string(j);
            if (p.Pixel(x + 14, y) != Background) wrong += " beside " + std::to_string(j);
        }
        return wrong;
    };
    Draw();
    EXPECT_EQ(check(Draw(), 0), "");
    for (size_t j = 0; j < shown.size(); ++j) {
        shown[j].first->SetMaterial(Emissive(Rgb(255, 255, 255)));
        EXPECT_EQ(check(Draw(), j + 1), "") << "after recolouring object " << j;
    }
}

// A still object placed at a point that is not a number, or infinitely far, draws nothing, whether it is
// merged or not; its neighbours keep showing, and once placed in view it shows there.
TEST_F(SceneFixture, AStillObjectPlacedNowhereDrawsNothingAndShowsOncePlaced) {
    const double inf = std::numeric_limits<double>::infinity();
    for (const TVector3 nowhere : {TVector3{std::nan(""), 0, 0}, {inf, 0, 0}, {0, -inf, 0}}) {
        TGLScene scene;
        TGLCamera* camera = scene.Cameras()->AddNewChild<TGLCamera>();
        camera->CameraStyle = csOrthogonal;
        camera->Position = {0, 0, 10};
        camera->Direction = {0, 0, -1};
        camera->DepthOfView = 100;
        Viewer.SetCamera(camera);
        const auto box = [&](const TVector3& at, const TColorVector& c) {
            auto* b = scene.Objects()->AddNewChild<TGLCube>();
            b->Position = at;
            b->SetSize({0.5, 0.5, 0.5});
            b->SetMaterial(Emissive(c));
            return b;
        };
        box({-1, 0, 0}, Rgb(0, 255, 0));
        TGLCube* lost = box(nowhere, Rgb(255, 0, 0));
        box({1, 0, 0}, Rgb(0, 255, 0));
        for (int frame = 0; frame < 2; ++frame) {
            const Picture p = Draw();
            EXPECT_EQ(p.Pixel(50, 100), Px(0, 255, 0)) << nowhere.X << " frame " << frame;
            EXPECT_EQ(p.Pixel(150, 100), Px(0, 255, 0)) << nowhere.X << " frame " << frame;
            EXPECT_EQ(p.Pixel(100, 100), Background) << nowhere.X << " frame " << frame;
        }
        lost->Position = {0, 0, 0};
        EXPECT_EQ(Draw().Pixel(100, 100), Px(255, 0, 0)) << nowhere.X;
        Viewer.SetCamera(Camera);
    }
}

// A viewer that drew an unchanged scene draws the next frames from what it kept; each change below, made
// after such frames, must show exactly as a viewer that draws the scene for the first time shows it.
TEST_F(SceneFixture, AChangeAfterUnchangedFramesShowsAsInAFreshViewer) {
    Viewer.Buffer().Lighting = true;
    auto* group = Scene.Objects()->AddNewChild<TGLDummyCube>();
    auto* hidden = Scene.Objects()->AddNewChild<TGLDummyCube>();
    hidden->Visible = false;
    // The light hangs from a group of its own, which draws nothing but places the light.
    auto* holder = Scene.Objects()->AddNewChild<TGLDummyCube>();
    auto* light = holder->AddNewChild<TGLLightSource>();
    light->LightStyle = lsParallel;
    light->SpotDirection = {0.2, 0.3, -1};
    std::vector<TGLCube*> boxes;
    for (int i = 0; i < 3; ++i) {
        boxes.push_back(group->AddNewChild<TGLCube>());
        boxes[i]->Position = {-1.0 + i, 0, 0};
        boxes[i]->SetSize({0.5, 0.5, 0.5});
        boxes[i]->EditMaterial()->FrontProperties.Diffuse = Rgb(40 + 80 * i, 200, 90);
        boxes[i]->EditMaterial()->FrontProperties.Emission = Rgb(20, 20, 20);
    }
    auto* spare = hidden->AddNewChild<TGLCube>();
    spare->Position = {0, 1, 0};
    spare->SetMaterial(Emissive(Rgb(250, 250, 0)));
    // A camera's target: an empty group whose only child is hidden.
    auto* target = Scene.Objects()->AddNewChild<TGLDummyCube>();
    target->AddNewChild<TGLCube>()->Visible = false;
    struct Change {
        const char* What;
        std::function<void()> Make;
        bool Shows = true; // whether the picture changes
    };
    const std::vector<Change> changes = {
        {"the group moves", [&] { group->Position.Y = -0.5; }},
        {"the group turns", [&] { group->Turn(30); }},
        {"the target moves",
         [&] {
             target->Position = {1.2, 1.2, 1};
         },
         false},
        {"the target turns", [&] { target->Pitch(40); }, false},
        {"the hidden group moves", [&] { hidden->Position.X = -0.6; }, false},
        {"a hidden group is shown", [&] { hidden->Visible = true; }},
        {"the light's holder turns", [&] { holder->Pitch(25); }},
        {"the target's child is shown", [&] { target->Children(0)->Visible = true; }},
        {"the target moves with a shown child",
         [&] {
             target->Position = {1.4, -1.2, 0};
         }},
        {"the light goes out", [&] { light->Shining = false; }},
        {"the light comes back", [&] { light->Shining = true; }},
        {"lighting is switched off", [&] { Viewer.Buffer().Lighting = false; }},
        {"lighting is switched on", [&] { Viewer.Buffer().Lighting = true; }},
        {"a box is recoloured", [&] { boxes[1]->EditMaterial()->FrontProperties.Diffuse = Rgb(255, 0, 0); }},
        {"a box becomes see-through",
         [&] {
             boxes[2]->EditMaterial()->BlendingMode = bmTransparency;
             boxes[2]->EditMaterial()->FrontProperties.Diffuse.A = 0.5f;
         }},
        {"a box shows its axes", [&] { boxes[0]->ShowAxes = true; }},
        {"a box is added",
         [&] {
             group->AddNewChild<TGLCube>()->Position = {0, -1.2, 0};
         }},
        {"a box grows",
         [&] {
             boxes[1]->SetSize({0.9, 0.9, 0.9});
         }},
        {"the camera moves",
         [&] {
             Camera->Position = {0.5, 0.5, 10};
         }},
        {"a box goes", [&] { delete boxes[0]; }},
    };
    Draw();
    Picture before = Draw();
    for (const auto& [what, change, shows] : changes) {
        change();
        const Picture kept = Draw();
        TGLSceneViewer fresh{Size, Size};
        fresh.SetCamera(Camera);
        fresh.SetBackgroundColor(0x00302010);
        fresh.Buffer().Lighting = Viewer.Buffer().Lighting;
        fresh.Render();
        EXPECT_TRUE(kept == fresh.Capture()) << what;
        EXPECT_EQ(!(kept == before), shows) << what << (shows ? " shows no change" : " shows a change");
        EXPECT_TRUE(Draw() == kept) << what << ": the frame after it differs";
        before = kept;
    }
}

TEST_F(SceneFixture, AShownPathIsDrawnAsLinesUntilShowPathGoesOffAndTheCadencerInvalidates) {
    auto* walker = Scene.Objects()->AddNewChild<TGLDummyCube>();
    walker->Position = {0, 0.5, 0}; // the path lies in the walker's parent frame, not its own
    TGLMovementPath* path = GetOrCreateMovement(walker)->AddNewPath();
    // Through pixel centres: 1.01 m is 150.5 pixels.
    for (const TVector3 v : {TVector3{-1.01, -1.01, 0}, {1.01, -1.01, 0}, {1.01, 1.01, 0}})
        path->AddNode()->Position = v;
    path->PathLineColor = Rgb(255, 255, 0);
    path->SetShowPath(true);
    Picture p = Draw();
    EXPECT_EQ(p.Pixel(100, 150), Px(255, 255, 0)); // (0, -1) on the first leg
    EXPECT_EQ(p.Pixel(150, 100), Px(255, 255, 0)); // (1, 0) on the second
    EXPECT_EQ(p.Pixel(100, 100), Background);
    EXPECT_EQ(Viewer.GetPickedObject(100, 150), nullptr) << "path lines are not picked";
    path->SetShowPath(false);
    p = Draw();
    EXPECT_EQ(p.Pixel(100, 150), Background);
    EXPECT_EQ(p.Pixel(150, 100), Background);

    // A cadencer step of the scene asks the viewer for a new picture and reports its times.
    auto cadencer = vcl::CreateOwned<TGLCadencer>(nullptr);
    cadencer->SetScene(&Scene);
    std::vector<double> times;
    cadencer->OnProgress = [&](vcl::TObject*, double delta, double now) { times = {delta, now}; };
    EXPECT_FALSE(Viewer.Invalidated());
    cadencer->Progress(0.25);
    EXPECT_TRUE(Viewer.Invalidated());
    EXPECT_EQ(times, (std::vector<double>{0.25, 0.25}));
}

TEST_F(SceneFixture, ProgressIsReportedByTheFirstRenderAfterABuild) {
    for (int i = 0; i < 5; ++i)
        Box({i * 0.1, 0, 0}, {0.05, 0.05, 0.05}, Rgb(1, 2, 3));
    std::vector<std::string> log;
    Scene.OnProgressStart = [&](int32_t max) { log.push_back("start " + std::to_string(max)); };
    Scene.OnProgressEnd = [&] { log.push_back("end"); };
    Scene.Objects()->OnProgress = [&](int32_t pos) { log.push_back(std::to_string(pos)); };
    Draw();
    EXPECT_TRUE(log.empty());
    Scene.BUpdateProgress = true;
    Draw();
    EXPECT_EQ(log, (std::vector<std::string>{"start 5", "1", "2", "3", "4", "5", "end"}));
    EXPECT_FALSE(Scene.BUpdateProgress);
}

TEST_F(SceneFixture, PerspectiveCameraLooksAtItsTarget) {
    auto* target = Scene.Objects()->AddNewChild<TGLDummyCube>();
    target->Position = {3, 3, 0};
    Box({3, 3, 0}, {0.5, 0.5, 0.5}, Rgb(0, 255, 0));
    Camera->CameraStyle = csPerspective;
    Camera->SetTargetObject(target);
    Camera->Position = {3, -5, 6};
    Camera->Up = {0, 0, 1};
    EXPECT_EQ(Draw().Pixel(100, 100), Px(0, 255, 0));
    Camera->MoveAroundTarget(10, 45);
    EXPECT_EQ(Draw().Pixel(100, 100), Px(0, 255, 0));
    EXPECT_NEAR(Camera->DistanceToTarget(), 10, 1e-9);
}

// A small test scene, written as a PNG for people to look at: a lit box, an extrusion with a hole, a
// revolution solid and lines, seen from the south-west.
TEST(ScenePicture, SmallTestSceneLooksRight) {
    TGLScene scene;
    auto* camera = scene.Cameras()->AddNewChild<TGLCamera>();
    auto* target = scene.Objects()->AddNewChild<TGLDummyCube>();
    target->Position = {0, 0, 0.5};
    camera->CameraStyle = csPerspective;
    camera->SetTargetObject(target);
    camera->Position = {-6, -8, 6};
    camera->Up = {0, 0, 1};
    camera->FocalLength = 25;
    auto* light = scene.Objects()->AddNewChild<TGLLightSource>();
    light->LightStyle = lsOmni;
    light->Position = {-5, -10, 12};

    auto colour = [](TGLCustomSceneObject* o, float r, float g, float b) {
        o->EditMaterial()->FrontProperties.Diffuse = {r, g, b, 1};
        o->EditMaterial()->FrontProperties.Ambient = {r * 0.4f, g * 0.4f, b * 0.4f, 1};
    };
    auto* box = scene.Objects()->AddNewChild<TGLCube>();
    box->Position = {-2, 1, 0.5};
    colour(box, 0.8f, 0.3f, 0.2f);

    auto* slab = scene.Objects()->AddNewChild<TGLExtrusionSolid>();
    slab->SetParts(espOutside | espStartPolygon | espStopPolygon);
    slab->SetHeight(0.4);
    TGLContour* outer = slab->Contours().Add();
    for (const TVector3 v : {TVector3{-1, -3, 0}, {2, -3, 0}, {2, 0, 0}, {-1, 0, 0}})
        outer->Nodes.AddNode(v);
    TGLContour* hole = slab->Contours().Add();
    hole->Nodes.AddXYArc(0.7, 0.7, 0, 360, 40, {0.5, -1.5, 0});
    colour(slab, 0.6f, 0.6f, 0.65f);

    auto* column = scene.Objects()->AddNewChild<TGLRevolutionSolid>();
    column->Up = {0, 0, 1};
    column->Direction = {0, -1, 0};
    column->Position = {2, 2, 0};
    column->SetSlices(48);
    column->Nodes.AddNode(0, 0, 0);
    column->Nodes.AddNode(0.6, 0, 0);
    column->Nodes.AddNode(0.4, 0.3, 0);
    column->Nodes.AddNode(0.4, 2, 0);
    column->Nodes.AddNode(0, 2, 0);
    colour(column, 0.3f, 0.5f, 0.9f);

    auto* axis = scene.Objects()->AddNewChild<TGLLines>();
    axis->SetNodesAspect(lnaInvisible);
    axis->LineColor = {1, 0, 0, 1};
    axis->LineWidth = 2;
    axis->Nodes.AddNode(-3, -3.5, 0);
    axis->Nodes.AddNode(3, -3.5, 0);
    auto* curve = scene.Objects()->AddNewChild<TGLLines>();
    curve->SetNodesAspect(lnaCube);
    curve->SetNodeSize(0.12);
    curve->LineColor = {1, 1, 0, 1};
    curve->SetSplineMode(lsmCubicSpline);
    curve->Nodes.AddXYArc(3, 3, 90, 180, 4, {0, 0, 0.02});

    TGLSceneViewer viewer(480, 360);
    viewer.SetCamera(camera);
    viewer.SetBackgroundColor(0x00604020);
    viewer.Render();
    const Picture p = viewer.Capture();
    WritePng("glscene_test_scene.png", p);
    // The hole shows the background, the box its lit red.
    int background = 0;
    for (uint32_t px : p.Pixels)
        background += px == Px(0x20, 0x40, 0x60);
    EXPECT_GT(background, p.Width * p.Height / 3);
    EXPECT_LT(background, p.Width * p.Height);
}

// The viewer as a window: WM_PAINT renders, invalidation goes through the window, the size follows it and
// the picture lands in the window's pixels.
struct ViewerWindowFixture : win32::testing::HeadlessTest {
    TGLScene Scene;
    TGLCamera* Camera = Scene.Cameras()->AddNewChild<TGLCamera>();
    HWND Frame = nullptr;
    std::unique_ptr<TGLSceneViewer> Viewer;
    int Renders = 0;

    void SetUp() override {
        HeadlessTest::SetUp();
        WNDCLASSEX wc;
        wc.lpszClassName = "ViewerFrame";
        wc.lpfnWndProc = DefWindowProc;
        RegisterClassEx(&wc);
        Frame = CreateWindowEx(0, "ViewerFrame", "frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 30, 400, 320,
                               nullptr, nullptr, nullptr, nullptr);
        Camera->CameraStyle = csOrthogonal;
        Camera->Position = {0, 0, 10};
        Camera->Direction = {0, 0, -1};
        Camera->Up = {0, 1, 0};
        Camera->DepthOfView = 100;
        auto* box = Scene.Objects()->AddNewChild<TGLCube>();
        box->SetSize({1, 1, 1});
        box->EditMaterial()->FrontProperties.Emission = Rgb(200, 20, 20);
        Viewer = std::make_unique<TGLSceneViewer>(Size, Size, Frame);
        Viewer->SetCamera(Camera);
        Viewer->SetBackgroundColor(0x00302010);
        Viewer->Buffer().Lighting = false;
        Viewer->PostRender = [this](vcl::TObject*) { ++Renders; };
    }
    void TearDown() override {
        Viewer.reset();
        HeadlessTest::TearDown();
    }
    static void Pump() {
        MSG m;
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE))
            DispatchMessage(&m);
    }
    const uint32_t Background = Px(16, 32, 48);
    const uint32_t BoxColour = Px(200, 20, 20);
};

TEST_F(ViewerWindowFixture, WmPaintRendersTheSceneIntoTheWindow) {
    ASSERT_TRUE(IsWindow(Viewer->Handle()));
    EXPECT_EQ(GetParent(Viewer->Handle()), Frame);
    EXPECT_EQ(win32::CaptureWindow(Viewer->Handle()).Pixel(Size / 2, Size / 2), Px(255, 255, 255))
        << "nothing is drawn before the window paints";
    EXPECT_TRUE(Viewer->Invalidated());
    Pump();
    EXPECT_EQ(Renders, 1);
    EXPECT_FALSE(Viewer->Invalidated());
    const Picture p = win32::CaptureWindow(Viewer->Handle());
    ASSERT_EQ(p.Width, Size);
    EXPECT_EQ(p.Pixel(100, 100), BoxColour);
    EXPECT_EQ(p.Pixel(76, 76), BoxColour);
    EXPECT_EQ(p.Pixel(70, 100), Background);
    EXPECT_EQ(p.Pixel(0, Size - 1), Background);
    EXPECT_EQ(p, Viewer->Capture()) << "the window shows the context's picture";

    // In the frame's picture the view sits at the frame's client origin.
    POINT origin{0, 0};
    ClientToScreen(Frame, &origin);
    RECT fr;
    GetWindowRect(Frame, &fr);
    const Picture frame = win32::CaptureWindow(Frame);
    EXPECT_EQ(frame.Pixel(origin.x - fr.left + 100, origin.y - fr.top + 100), BoxColour);
    EXPECT_EQ(frame.Pixel(origin.x - fr.left + Size + 10, origin.y - fr.top + 100), Px(255, 255, 255));
    WritePng("glscene_viewer_window.png", frame);
}

TEST_F(ViewerWindowFixture, InvalidateAndUpdateWindowRepaint) {
    Pump();
    ASSERT_EQ(Renders, 1);
    UpdateWindow(Viewer->Handle());
    EXPECT_EQ(Renders, 1) << "nothing to paint";

    Viewer->SetBackgroundColor(0x00000080); // invalidates: RGB(128, 0, 0)
    EXPECT_EQ(win32::CaptureWindow(Viewer->Handle()).Pixel(5, 5), Background) << "not repainted yet";
    UpdateWindow(Viewer->Handle());
    EXPECT_EQ(Renders, 2);
    EXPECT_EQ(win32::CaptureWindow(Viewer->Handle()).Pixel(5, 5), Px(128, 0, 0));

    Viewer->Invalidate();
    Pump();
    EXPECT_EQ(Renders, 3);

    // An uncovered window that needs no new picture shows the last one again without rendering.
    win32::detail::Find(Frame)->Surface = Picture(400, 320, 0);
    InvalidateRect(Viewer->Handle(), nullptr, FALSE);
    UpdateWindow(Viewer->Handle());
    EXPECT_EQ(Renders, 3);
    EXPECT_EQ(win32::CaptureWindow(Viewer->Handle()).Pixel(100, 100), BoxColour);
}

TEST_F(ViewerWindowFixture, ThePictureFollowsTheWindowSize) {
    Pump();
    SetWindowPos(Viewer->Handle(), nullptr, 0, 0, 300, 120, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(Viewer->Width(), 300);
    EXPECT_EQ(Viewer->Height(), 120);
    EXPECT_EQ(Viewer->Context().Width(), 300);
    EXPECT_EQ(Viewer->Context().Height(), 120);
    EXPECT_TRUE(Viewer->Invalidated());
    Pump();
    Picture p = win32::CaptureWindow(Viewer->Handle());
    ASSERT_EQ(p.Width, 300);
    ASSERT_EQ(p.Height, 120);
    EXPECT_EQ(p.Pixel(150, 60), BoxColour) << "the view stays centred";
    EXPECT_EQ(p.Pixel(100, 60), Background);
    EXPECT_EQ(p.Pixel(299, 119), Background);

    Viewer->SetSize(150, 180);
    RECT c;
    GetClientRect(Viewer->Handle(), &c);
    EXPECT_EQ(c.right, 150);
    EXPECT_EQ(c.bottom, 180);
    Pump();
    p = win32::CaptureWindow(Viewer->Handle());
    ASSERT_EQ(p.Width, 150);
    EXPECT_EQ(p.Pixel(75, 90), BoxColour);
}

TEST_F(ViewerWindowFixture, AViewerWhoseWindowIsGoneRendersOffscreen) {
    DestroyWindow(Frame);
    EXPECT_FALSE(Viewer->HandleAllocated());
    Viewer->Render();
    EXPECT_EQ(Viewer->Capture().Pixel(100, 100), BoxColour);
    Viewer->SetSize(100, 100);
    Viewer->Render();
    EXPECT_EQ(Viewer->Capture().Width, 100);
    EXPECT_EQ(Viewer->Capture().Pixel(50, 50), BoxColour);
}

// The viewer as a control of the class library: on a form, aligned to fill it, with the mouse, wheel and
// keys reaching a derived viewport's handlers with their shift state, a popup menu and its cursor.
class ProbeViewer : public TGLSceneViewer {
public:
    using TGLSceneViewer::TGLSceneViewer;
    std::vector<std::string> Log;

protected:
    void MouseDown(vcl::TMouseButton button, vcl::TShiftState shift, int32_t x, int32_t y) override {
        Log.push_back(std::string("down ") + (button == vcl::mbLeft ? "left" : "other") +
                      (shift.Contains(vcl::ssShift) ? " shift" : "") +
                      (shift.Contains(vcl::ssLeft) ? " L" : "") + " " + std::to_string(x) + "," +
                      std::to_string(y));
        TGLSceneViewer::MouseDown(button, shift, x, y);
    }
};

struct ViewerControlFixture : win32::testing::HeadlessTest {
    TGLScene Scene;
    TGLCamera* Camera = Scene.Cameras()->AddNewChild<TGLCamera>();
    vcl::TOwnedPtr<vcl::TForm> Form;
    ProbeViewer* Viewer = nullptr;

    void SetUp() override {
        HeadlessTest::SetUp();
        Camera->CameraStyle = csOrthogonal;
        Camera->Position = {0, 0, 10};
        Camera->Direction = {0, 0, -1};
        auto* box = Scene.Objects()->AddNewChild<TGLCube>();
        box->EditMaterial()->FrontProperties.Emission = Rgb(20, 200, 20);
        Form = vcl::CreateOwned<vcl::TForm>(nullptr);
        Form->SetClientWidth(240);
        Form->SetClientHeight(160);
        Viewer = new ProbeViewer(Form.get());
        Viewer->SetParent(Form.get());
        Viewer->SetAlign(vcl::alClient);
        Viewer->SetCamera(Camera);
        Viewer->SetBackgroundColor(0x00302010);
        Viewer->Buffer().Lighting = false;
        Form->Show();
    }
    void TearDown() override {
        Form.reset();
        HeadlessTest::TearDown();
    }
    static void Pump() {
        MSG m;
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
    }
};

TEST_F(ViewerControlFixture, AnAlignedViewerFillsItsFormAndPaintsTheSceneThere) {
    ASSERT_TRUE(Viewer->HandleAllocated());
    EXPECT_EQ(GetParent(Viewer->Handle()), Form->Handle());
    EXPECT_EQ(Viewer->ClientWidth(), 240);
    EXPECT_EQ(Viewer->ClientHeight(), 160);
    Pump();
    Picture p = win32::CaptureWindow(Viewer->Handle());
    ASSERT_EQ(p.Width, 240);
    EXPECT_EQ(p.Pixel(120, 80), Px(20, 200, 20)); // the unit cube is 50 pixels wide round the centre
    EXPECT_EQ(p.Pixel(120 + 30, 80), Px(16, 32, 48));

    Form->SetClientWidth(300);
    Pump();
    EXPECT_EQ(Viewer->Width(), 300);
    EXPECT_EQ(Viewer->Buffer().Width(), 300);
    p = win32::CaptureWindow(Viewer->Handle());
    ASSERT_EQ(p.Width, 300);
    EXPECT_EQ(p.Pixel(150, 80), Px(20, 200, 20)) << "the view stays centred in the larger window";

    // Taken off its form the viewer loses its window; put back, it draws through the same context again.
    const HGLRC rc = Viewer->RenderingContext();
    Viewer->SetParent(nullptr);
    EXPECT_FALSE(Viewer->HandleAllocated());
    Viewer->SetParent(Form.get());
    ASSERT_TRUE(Viewer->HandleAllocated());
    EXPECT_EQ(Viewer->RenderingContext(), rc);
    Pump();
    EXPECT_EQ(win32::CaptureWindow(Viewer->Handle()).Pixel(150, 80), Px(20, 200, 20));
}

TEST_F(ViewerControlFixture, MouseWheelAndKeysReachTheHandlersWithTheirShiftState) {
    Pump();
    std::vector<std::string> log;
    Viewer->OnMouseMove = [&](vcl::TObject*, vcl::TShiftState shift, int32_t x, int32_t y) {
        if (shift.Contains(vcl::ssCtrl)) // injected presses bring moves of their own
            log.push_back("move ctrl " + std::to_string(x) + "," + std::to_string(y));
    };
    Viewer->OnMouseUp = [&](vcl::TObject*, vcl::TMouseButton, vcl::TShiftState, int32_t x, int32_t y) {
        log.push_back("up " + std::to_string(x) + "," + std::to_string(y));
    };
    Viewer->OnMouseWheel = [&](vcl::TObject*, vcl::TShiftState, int32_t delta, vcl::TPoint, bool& handled) {
        log.push_back("wheel " + std::to_string(delta));
        handled = true;
    };
    Viewer->OnKeyDown = [&](vcl::TObject*, uint16_t& key, vcl::TShiftState shift) {
        log.push_back("key " + std::to_string(key) + (shift.Contains(vcl::ssShift) ? " shift" : ""));
    };
    const HWND h = Viewer->Handle();
    win32::KeyDown(VK_SHIFT);
    win32::MouseDown(h, win32::MouseButton::Left, 30, 40);
    win32::MouseUp(h, win32::MouseButton::Left, 31, 41);
    win32::KeyUp(VK_SHIFT);
    Pump();
    EXPECT_EQ(Viewer->Log, std::vector<std::string>{"down left shift L 30,40"});
    win32::KeyDown(VK_CONTROL);
    win32::MouseMove(h, 50, 60);
    win32::KeyUp(VK_CONTROL);
    Viewer->SetFocus();
    win32::MouseWheel(h, -WHEEL_DELTA, 50, 60);
    win32::KeyDown(VK_SHIFT);
    win32::KeyPress('A');
    win32::KeyUp(VK_SHIFT);
    Pump();
    ASSERT_GE(log.size(), 4u);
    EXPECT_EQ(log[0], "up 31,41");
    EXPECT_EQ(log[1], "move ctrl 50,60");
    EXPECT_EQ(log[2], "wheel -120");
    EXPECT_NE(std::find(log.begin(), log.end(), "key 65 shift"), log.end());
}

TEST_F(ViewerControlFixture, RightClickShowsThePopupMenuAndTheCursorIsTheViewers) {
    Pump();
    auto* menu = new vcl::TPopupMenu(Form.get());
    auto* item = new vcl::TMenuItem(Form.get());
    item->SetCaption("Top view");
    int clicks = 0;
    item->OnClick = [&](vcl::TObject*) { ++clicks; };
    menu->Items()->Add(item);
    Viewer->PopupMenu = menu;
    win32::GetResponder().AnswerPopupMenu(static_cast<int>(item->Command()));
    win32::Click(Viewer->Handle(), win32::MouseButton::Right, 70, 20);
    Pump();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(menu->PopupPoint, Viewer->ClientToScreen({70, 20}));

    Viewer->Cursor = vcl::crHandPoint;
    win32::MouseMove(Viewer->Handle(), 80, 30);
    Pump();
    EXPECT_EQ(GetCursor(), vcl::Screen->Cursors(vcl::crHandPoint));
}

} // namespace
} // namespace glscene
