// The viewport on a form: standard views and fitting checked at computed pixels, the mouse modes driven by
// injected input, the rubber band's exclusive-or pixels, the cursors of the modes and the lifetimes of the
// camera's target cube and the viewports.
#include "rebarscope/viewer/Viewers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "platform/glscene/GLGeomObjects.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/win32/Capture.h"
#include "platform/win32/Input.h"
#include "platform/win32/Message.h"
#include "platform/win32/Picture.h"
#include "platform/win32/System.h"
#include "platform/win32/testing/HeadlessTest.h"
#include "rebarscope/model/Common3D.h"
#include "rebarscope/model/ModelUnits.h"
#include "rebarscope/viewer/CameraPathHeightSetFrm.h"
#include "rebarscope/viewer/testing/TestFolder.h"

namespace rebarscope {
namespace {

using glscene::TColorVector;
using glscene::TVector3;

constexpr uint32_t Black = PixelRGB(0, 0, 0);
constexpr uint32_t Red = PixelRGB(255, 0, 0), Green = PixelRGB(0, 255, 0), Blue = PixelRGB(0, 0, 255);

void Pump() {
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
}

// A form that keeps the viewport's messages to it (back to select mode, commands on, roaming on or off).
struct TRecordingForm : vcl::TForm {
    using vcl::TForm::TForm;
    std::vector<std::pair<UINT, WPARAM>> Got;
    void Dispatch(vcl::TMessage& M) override {
        if (M.Msg >= WM_RESETMODE && M.Msg <= WM_ROAMING) Got.emplace_back(M.Msg, M.WParam);
        vcl::TForm::Dispatch(M);
    }
};

// Answers the instruction box and the speed dialog of a roaming start: Key pressed on the track bar (0:
// none), then OK, or Escape when not Ok.
void AnswerRoamingStart(bool Ok, uint16_t Key = 0) {
    win32::GetResponder().AnswerMessageBox(IDOK, "请设置照相机的路径");
    win32::GetResponder().DriveModal(
        [Ok, Key] {
            ASSERT_NE(CameraPathHeightSetForm, nullptr);
            TCameraPathHeightSetForm& D = *CameraPathHeightSetForm;
            SetFocus(D.tbSpeed->Handle());
            if (Key) win32::KeyPress(Key);
            Pump();
            if (Ok)
                win32::Click(D.btOk->Handle(), win32::MouseButton::Left, 10, 10);
            else
                win32::KeyPress(VK_ESCAPE);
            Pump();
        },
        "设定漫游速度");
}

// A viewport filling a form of Width x Height client pixels, showing a scene of emission-coloured cubes on
// black with lighting off; the window's part (camera and target cube in the scene) is done here.
struct ViewportFixture : win32::testing::HeadlessTest {
    int32_t Width = 200, Height = 200;
    glscene::TGLScene Scene;
    vcl::TOwnedPtr<TRecordingForm> Form;
    std::unique_ptr<TEdo3DViewers> Viewers;
    TEdo3DViewer* V = nullptr;

    void SetUp() override {
        HeadlessTest::SetUp();
        InitializeModelUnits();
        Open();
    }
    void Open() {
        Form = vcl::CreateOwned<TRecordingForm>(nullptr);
        Form->SetClientWidth(Width);
        Form->SetClientHeight(Height);
        Viewers = std::make_unique<TEdo3DViewers>(Form.get());
        V = Viewers->AddViewer();
        Scene.Cameras()->AddChild(V->Camera.get());
        Scene.Objects()->AddChild(V->TargetObject);
        V->SetBackgroundColor(0);
        V->Buffer().Lighting = false;
        Form->Show();
        Pump();
    }
    void TearDown() override {
        Viewers.reset();
        Form.reset();
        FinalizeModelUnits();
        HeadlessTest::TearDown();
    }
    glscene::TGLCube* Cube(const TVector3& at, const TColorVector& c, double size = 1) {
        auto* cube = Scene.Objects()->AddNewChild<glscene::TGLCube>();
        cube->Position = at;
        cube->SetSize({size, size, size});
        cube->EditMaterial()->FrontProperties.Emission = c;
        cube->EditMaterial()->BackProperties.Emission = c;
        return cube;
    }
    // The extent in millimetres.
    void Extent(double x1, double y1, double x2, double y2) { V->SetExtent(TWRect{x1, y1, x2, y2}); }
    Picture Draw() {
        V->Render();
        return V->Capture();
    }
    Picture Screen() {
        Pump();
        return win32::CaptureClient(V->Handle());
    }
};

// ---- fitting and standard views
// ----------------------------------------------------------------------------

// Red, green and blue cubes 2 m out on +X, +Y and +Z, the extent 8 m square round the origin: 25 pixels
// per metre, so each cube's middle lies 50 pixels (or less, seen at a slant) from the view's centre.
TEST_F(ViewportFixture, TheThreeAxisCubesLandWhereEachStandardViewPutsThem) {
    Cube({2, 0, 0}, {1, 0, 0, 1});
    Cube({0, 2, 0}, {0, 1, 0, 1});
    Cube({0, 0, 2}, {0, 0, 1, 1});
    Extent(-4000, -4000, 4000, 4000);
    struct Case {
        int32_t View;
        int32_t RedX, RedY, GreenX, GreenY, BlueX, BlueY; // offsets from the centre, Y down
    };
    // The diagonals look from (-+sqrt(2)/2, -+1/2, 1/2): right = d x up / |.|, picture up = right x forward.
    const Case cases[] = {
        {0, 50, 0, 0, -50, 0, 0},       // top: X right, Y up
        {1, -50, 0, 0, -50, 0, 0},      // bottom: X left, Y up
        {2, 0, 0, -50, 0, 0, -50},      // left: Y to the left, Z up
        {3, 0, 0, 50, 0, 0, -50},       // right: Y to the right
        {4, 50, 0, 0, 0, 0, -50},       // front: looking along +Y, X right
        {5, -50, 0, 0, 0, 0, -50},      // back: looking along -Y, X left
        {6, 29, -20, -41, -14, 0, -43}, // south-west
        {7, 29, 20, 41, -14, 0, -43},   // south-east
        {8, -29, 20, 41, 14, 0, -43},   // north-east
        {9, -29, -20, -41, 14, 0, -43}, // north-west
    };
    for (const Case& c : cases) {
        V->Camera->SetStandardView(c.View);
        EXPECT_NEAR(V->Camera->SceneScale, 0.5, 1e-9) << "25 pixels per metre at focal length 50";
        const Picture p = Draw();
        EXPECT_EQ(p.Pixel(100 + c.RedX, 100 + c.RedY), Red) << StandardViewNames[c.View];
        EXPECT_EQ(p.Pixel(100 + c.GreenX, 100 + c.GreenY), Green) << StandardViewNames[c.View];
        EXPECT_EQ(p.Pixel(100 + c.BlueX, 100 + c.BlueY), Blue) << StandardViewNames[c.View];
        EXPECT_EQ(p.Pixel(3, 3), Black);
    }
    // The diagonal directions are the single-precision rotations of the straight-down view.
    const TVector3 sw = TSmartCamera::ViewOffset(6);
    EXPECT_NEAR(sw.X, -std::sqrt(0.5), 1e-6);
    EXPECT_NEAR(sw.Y, -0.5, 1e-6);
    EXPECT_NEAR(sw.Z, 0.5, 1e-6);
    EXPECT_NEAR(Length(V->Camera->Position - V->TargetObject->Position), 1000000.0 / 3000, 1e-4);
}

TEST_F(ViewportFixture, ASlabOfTheExtentsSizeFillsTheViewportAlongItsTighterSide) {
    auto* slab = Cube({0, 0, 0}, {1, 1, 0, 1});
    Width = 200, Height = 100;
    Viewers.reset();
    Form.reset();
    Open();
    struct Case {
        double W, H; // metres
        bool Sides;  // touches the left and right edges (else top and bottom)
    };
    for (const Case c : {Case{8, 2, true}, Case{2, 8, false}, Case{2, 2, false}, Case{4, 1, true}}) {
        slab->SetSize({c.W, c.H, 0.1});
        slab->Position = {10 + c.W / 2, 20 + c.H / 2, 0};
        Extent(10000, 20000, 10000 + c.W * 1000, 20000 + c.H * 1000);
        V->Camera->SetStandardView(0);
        const Picture p = Draw();
        const uint32_t yellow = PixelRGB(255, 255, 0);
        if (c.Sides) {
            EXPECT_EQ(p.Pixel(0, 50), yellow) << c.W << " x " << c.H;
            EXPECT_EQ(p.Pixel(199, 50), yellow) << c.W << " x " << c.H;
            EXPECT_EQ(p.Pixel(100, 0), Black) << c.W << " x " << c.H;
        } else {
            EXPECT_EQ(p.Pixel(100, 0), yellow) << c.W << " x " << c.H;
            EXPECT_EQ(p.Pixel(100, 99), yellow) << c.W << " x " << c.H;
            EXPECT_EQ(p.Pixel(0, 50), Black) << c.W << " x " << c.H;
        }
    }
}

TEST_F(ViewportFixture, AnExtentWithoutWidthOrHeightFitsByTheOtherSideOrKeepsTheDefaultScale) {
    EXPECT_NEAR(V->Camera->GetUnitScale(), 50, 1e-9) << "pixels per metre at scene scale 1";
    struct Case {
        TWRect Extent;
        double Scale;
    };
    for (const Case& c : {Case{{0, 0, 8000, 0}, 200 / 8.0 / 50}, Case{{0, 0, 0, 4000}, 200 / 4.0 / 50},
                          Case{{5000, 5000, 5000, 5000}, 0.05}}) {
        V->SetExtent(c.Extent);
        V->Camera->FitToExtent();
        EXPECT_NEAR(V->Camera->SceneScale, c.Scale, 1e-12);
        EXPECT_TRUE(std::isfinite(V->Camera->Position.X));
    }
    // Without a window there is no render buffer: the default scale, and a unit scale of 1.
    TSmartCamera loose;
    EXPECT_EQ(loose.GetUnitScale(), 1);
}

// The unit scale as a frame drawn at scene scale 1 measures it: the world points of the top corners.
double MeasuredUnitScale(TEdo3DViewer& V) {
    V.Camera->SceneScale = 1;
    V.Render();
    const double d = Length(V.WorldPoint(V.Width(), 0) - V.WorldPoint(0, 0));
    return V.Width() / d / V.Camera->SceneScale;
}

// Read without a frame, the unit scale is exactly what a frame at scale 1 measures, for either camera
// style, any focal length and wherever the camera looks from; and the window keeps the picture it had.
TEST_F(ViewportFixture, TheUnitScaleIsThatOfAFrameAtScaleOneAndDrawsNone) {
    auto* cube = Cube({0, 0, 0}, {1, 0, 0, 1}, 2);
    Extent(-4000, -4000, 4000, 4000);
    V->Camera->SetStandardView(0);
    ASSERT_EQ(Draw().Pixel(100, 100), Red);
    struct Case {
        glscene::TGLCameraStyle Style;
        double Focal;
        int32_t View;
    };
    for (const Case c : {Case{glscene::csOrthogonal, 50, 0}, Case{glscene::csOrthogonal, 35.5, 6},
                         Case{glscene::csPerspective, 50, 0}, Case{glscene::csPerspective, 120, 8}}) {
        V->Camera->CameraStyle = c.Style;
        V->Camera->FocalLength = c.Focal;
        V->Camera->SetStandardView(c.View);
        {
            auto m = cube->EditMaterial();
            m->FrontProperties.Emission = m->BackProperties.Emission = {0, 1, 0, 1};
        }
        const double read = V->Camera->GetUnitScale();
        EXPECT_EQ(V->Capture().Pixel(100, 100), Red) << "the unit scale drew a frame";
        EXPECT_EQ(read, MeasuredUnitScale(*V)) << c.Focal;
        EXPECT_EQ(V->Capture().Pixel(100, 100), Green);
        {
            auto m = cube->EditMaterial();
            m->FrontProperties.Emission = m->BackProperties.Emission = {1, 0, 0, 1};
        }
        Draw();
    }
}

TEST_F(ViewportFixture, SetExtentDeepensTheViewForALongDiagonal) {
    Extent(0, 0, 3000, 4000);
    EXPECT_EQ(V->Camera->DepthOfView, 1000000) << "a 5 m diagonal changes nothing";
    Extent(0, 0, 3000000, 4000000);
    EXPECT_EQ(V->Camera->DepthOfView, 5000000 + 100);
}

// ---- modes and cursors
// -------------------------------------------------------------------------------------

TEST_F(ViewportFixture, EachModeSetsItsCursorAndTheHintWindowOnlyLivesInModeTwelve) {
    Extent(-4000, -4000, 4000, 4000);
    V->Camera->SetStandardView(6);
    struct Case {
        uint8_t Mode;
        vcl::TCursor Cursor;
        uint8_t After;
    };
    const Case cases[] = {
        {vmSelect, vcl::crDefault, vmSelect},       {vmZoomIn, vcl::crDefault, vmSelect},
        {vmZoomOut, vcl::crDefault, vmSelect},      {vmRoll, vcl::crSizeWE, vmRoll},
        {vmTurn, vcl::crSizeNESW, vmTurn},          {vmPitch, vcl::crSizeNS, vmPitch},
        {vmPan, vcl::crHandPoint, vmPan},           {vmZoomWindow, vcl::crDefault, vmZoomWindow},
        {vmZoomFree, crZoomRuntime, vmZoomFree},    {vmZoomAll, vcl::crDefault, vmSelect},
        {vmRotateFree, crRotateFree, vmRotateFree}, {vmRoaming, vcl::crDefault, vmRoaming},
        {vmShowProp, vcl::crDefault, vmShowProp}};
    for (const Case& c : cases) {
        if (c.Mode == vmRoaming) AnswerRoamingStart(true);
        V->SetMode(c.Mode);
        EXPECT_EQ(V->Mode, c.After) << int(c.Mode);
        EXPECT_EQ(vcl::Screen->Cursor(), c.Cursor) << int(c.Mode);
        EXPECT_EQ(V->HintManager->Active(), c.Mode == vmShowProp) << int(c.Mode);
        EXPECT_EQ(V->HintManager->HintWindow != nullptr, c.Mode == vmShowProp) << int(c.Mode);
    }
    // The two cursors of their own come from the library's resources.
    EXPECT_EQ(win32::CursorName(vcl::Screen->Cursors(crZoomRuntime)), "resource ZOOMRUNTIME");
    EXPECT_EQ(win32::CursorName(vcl::Screen->Cursors(crRotateFree)), "resource ROTATEFREE");
    ICONINFO info;
    ASSERT_TRUE(GetIconInfo(vcl::Screen->Cursors(crZoomRuntime), &info));
    DeleteObject(info.hbmMask);
    V->SetMode(vmSelect);
}

TEST_F(ViewportFixture, ZoomInThenOutReturnsTheScaleAndTheRotationAxesFollowTheView) {
    Extent(-4000, -4000, 4000, 4000);
    V->Camera->SetStandardView(0);
    const double scale = V->Camera->SceneScale;
    V->SetMode(vmZoomIn);
    EXPECT_NEAR(V->Camera->SceneScale, scale / 1.1, 1e-12);
    V->SetMode(vmZoomOut);
    EXPECT_NEAR(V->Camera->SceneScale, scale, 1e-12);

    // Top view: the screen's vertical axis runs down the picture (-Y), the horizontal one along +X, the
    // viewing axis up +Z.
    V->SetMode(vmRoll);
    EXPECT_NEAR(Normalized(V->RotationAxis).Y, -1, 1e-9);
    V->SetMode(vmPitch);
    EXPECT_NEAR(Normalized(V->RotationAxis).X, 1, 1e-9);
    V->SetMode(vmTurn);
    EXPECT_NEAR(Normalized(V->RotationAxis).Z, 1, 1e-9);
    // A point on the axis stays; a quarter turn by the right-hand rule's minus takes +X to -Y.
    const TVector3 r = V->RotateAboutAxis({1, 0, 0}, M_PI / 2);
    EXPECT_NEAR(r.X, 0, 1e-12);
    EXPECT_NEAR(r.Y, -1, 1e-12);
    const TVector3 on = V->RotateAboutAxis({0, 0, 7}, 1.3);
    EXPECT_NEAR(on.Z, 7, 1e-12);
    EXPECT_NEAR(Length(on - TVector3{0, 0, 7}), 0, 1e-12);
}

// ---- injected mouse
// -----------------------------------------------------------------------------------------

TEST_F(ViewportFixture, TheWheelKeepsTheWorldPointUnderAnOffCentrePointerOnItsPixel) {
    Cube({1, 1, 0}, {1, 0, 0, 1}, 0.2);
    Extent(-4000, -4000, 4000, 4000);
    V->Camera->SetStandardView(0);
    // World (1, 1) is at pixel (125, 75); the pointer stands 2 pixels into the cube's corner.
    V->SetFocus();
    const TVector3 before = V->WorldPoint(125, 75);
    for (int delta : {WHEEL_DELTA, WHEEL_DELTA * 3, -WHEEL_DELTA * 2}) {
        const double scale = V->Camera->SceneScale;
        win32::MouseWheel(V->Handle(), delta, 125, 75);
        Pump();
        EXPECT_NEAR(V->Camera->SceneScale, scale * std::pow(1.1, delta / 120.0), 1e-12);
        const TVector3 after = V->WorldPoint(125, 75);
        EXPECT_NEAR(after.X, before.X, 1e-9);
        EXPECT_NEAR(after.Y, before.Y, 1e-9);
        EXPECT_EQ(Screen().Pixel(125, 75), Red);
    }
    EXPECT_GT(V->Camera->SceneScale, 0.5 * 1.1 * 1.1) << "the notches add up";
}

TEST_F(ViewportFixture, AZoomWindowRoundOneCubeMakesItFillTheViewThroughAGreenDottedBand) {
    Cube({2, 0, 0}, {1, 0, 0, 1});
    Cube({0, 2, 0}, {0, 1, 0, 1});
    Extent(-4000, -4000, 4000, 4000);
    V->Camera->SetStandardView(0);
    V->SetMode(vmZoomWindow);
    const Picture clean = Screen();
    // The red cube covers pixels 138..162 both ways (round (150, 100)).
    const HWND h = V->Handle();
    win32::MouseDown(h, win32::MouseButton::Left, 137, 87);
    win32::MouseMove(h, 150, 95);
    win32::MouseMove(h, 163, 113);
    Pump();
    ASSERT_TRUE(V->RubberBandShown());
    const Picture band = Screen();
    int green = 0, untouched = 0;
    for (int x = 137; x <= 163; ++x) {
        const uint32_t p = band.Pixel(x, 87); // the top edge runs over black
        if (p == PixelRGB(0, 128, 0)) ++green;
        if (p == clean.Pixel(x, 87)) ++untouched;
    }
    EXPECT_GT(green, 5) << "dots";
    EXPECT_GT(untouched, 5) << "and gaps";
    EXPECT_EQ(green + untouched, 27);
    // A paint while the band shows is skipped, so the band stays whole.
    V->Invalidate();
    EXPECT_EQ(Screen().Pixel(137, 87), band.Pixel(137, 87));
    // Drawing the same band again takes it away exactly.
    V->DrawRubberBand(137, 87, 163, 113);
    const Picture erased = win32::CaptureClient(h);
    EXPECT_EQ(erased.Pixels, clean.Pixels);
    V->DrawRubberBand(137, 87, 163, 113);
    // Over the cube the dots are the exclusive-or of red and green.
    V->DrawRubberBand(140, 90, 160, 110);
    const Picture overCube = win32::CaptureClient(h);
    int mixed = 0;
    for (int x = 140; x <= 160; ++x) {
        const uint32_t p = overCube.Pixel(x, 90);
        EXPECT_TRUE(p == Red || p == (Red ^ PixelRGB(0, 128, 0))) << x;
        mixed += p != Red;
    }
    EXPECT_GT(mixed, 5);
    V->DrawRubberBand(140, 90, 160, 110);

    win32::MouseUp(h, win32::MouseButton::Left, 163, 113);
    Pump();
    EXPECT_FALSE(V->RubberBandShown());
    EXPECT_NEAR(V->Camera->SceneScale, 0.5 / (26 / 200.0), 1e-9);
    const Picture zoomed = Screen();
    for (auto [x, y] : {std::pair{4, 100}, {195, 100}, {100, 4}, {100, 195}, {100, 100}})
        EXPECT_EQ(zoomed.Pixel(x, y), Red) << x << "," << y;
}

TEST_F(ViewportFixture, AZoomWindowWithoutWidthOrHeightChangesNothing) {
    Extent(-4000, -4000, 4000, 4000);
    V->Camera->SetStandardView(0);
    V->SetMode(vmZoomWindow);
    const TVector3 pos = V->Camera->Position;
    const HWND h = V->Handle();
    // Dragged away and back to the press column: the final rectangle has no width.
    win32::MouseDown(h, win32::MouseButton::Left, 50, 50);
    win32::MouseMove(h, 90, 80);
    win32::MouseMove(h, 50, 120);
    win32::MouseUp(h, win32::MouseButton::Left, 50, 120);
    win32::MouseDown(h, win32::MouseButton::Left, 60, 70);
    win32::MouseUp(h, win32::MouseButton::Left, 140, 70);
    Pump();
    EXPECT_EQ(V->Camera->SceneScale, 0.5);
    EXPECT_EQ(V->Camera->Position, pos);
    EXPECT_FALSE(V->RubberBandShown());
}

TEST_F(ViewportFixture, AMiddlePressPansAndItsReleaseRestoresTheModeAndAMiddleDoubleClickFitsTheTopView) {
    Extent(-4000, -4000, 4000, 4000);
    V->Camera->SetStandardView(0);
    V->SetMode(vmRoll);
    const HWND h = V->Handle();
    const TVector3 cam = V->Camera->Position, target = V->TargetObject->Position;
    win32::MouseDown(h, win32::MouseButton::Middle, 100, 100);
    Pump();
    EXPECT_EQ(V->Mode, vmPan);
    EXPECT_EQ(vcl::Screen->Cursor(), vcl::crHandPoint);
    win32::MouseMove(h, 120, 90);
    Pump();
    // 20 pixels right and 10 up are 0.8 m and 0.4 m at 25 pixels per metre: the view follows the pointer.
    EXPECT_NEAR(V->Camera->Position.X, cam.X - 0.8, 1e-9);
    EXPECT_NEAR(V->Camera->Position.Y, cam.Y - 0.4, 1e-9);
    EXPECT_NEAR(V->TargetObject->Position.X, target.X - 0.8, 1e-9);
    win32::MouseUp(h, win32::MouseButton::Middle, 120, 90);
    Pump();
    EXPECT_EQ(V->Mode, vmRoll);

    V->Camera->SetStandardView(4);
    win32::Click(h, win32::MouseButton::Middle, 30, 30);
    win32::DoubleClick(h, win32::MouseButton::Middle, 30, 30);
    Pump();
    EXPECT_EQ(V->Mode, vmSelect);
    EXPECT_EQ(V->Camera->Up, (TVector3{0, 1, 0}));
    EXPECT_NEAR(V->Camera->Position.Z - V->TargetObject->Position.Z, 1000000.0 / 3000, 1e-6);
    EXPECT_NEAR(V->Camera->Position.X, 0, 1e-9);
}

// A building 1 km from the origin stays in the middle of the view while it is rolled, pitched and orbited.
TEST_F(ViewportFixture, RotationsOfABuildingFarFromTheOriginKeepItInView) {
    Cube({1000, 500, 0}, {1, 0, 0, 1}, 4);
    Extent(998000, 498000, 1002000, 502000);
    const HWND h = V->Handle();
    for (uint8_t mode : {vmRoll, vmPitch, vmTurn, vmRotateFree}) {
        V->Camera->SetStandardView(6);
        V->SetMode(mode);
        win32::MouseDown(h, win32::MouseButton::Left, 100, 100);
        for (int i = 1; i <= 6; ++i)
            win32::MouseMove(h, 100 + 10 * i, 100 - 7 * i);
        win32::MouseUp(h, win32::MouseButton::Left, 160, 58);
        const Picture p = Screen();
        EXPECT_EQ(p.Pixel(100, 100), Red) << int(mode);
        EXPECT_GT(Length(V->Camera->Position - (TVector3{1000, 500, 0})), 300) << int(mode);
        EXPECT_NEAR(V->Camera->DistanceToTarget(), 1000000.0 / 3000, 1e-4) << int(mode);
    }
    V->SetMode(vmSelect);
}

// ---- lifetimes
// -------------------------------------------------------------------------------------------------

TEST_F(ViewportFixture, TheTargetCubeIsKeptWhileTheCameraLivesAndTheCollectionSwitchesViewports) {
    ASSERT_NE(KeptObjects, nullptr);
    EXPECT_EQ(*KeptObjects, (TKeptObjects{V->TargetObject}));
    EXPECT_EQ(V->TargetObject->Name, "TargetObject");
    ASSERT_EQ(V->TargetObject->Count(), 1);
    EXPECT_EQ(V->TargetObject->Children(0)->Name, "QuartoArrow");
    EXPECT_FALSE(V->TargetObject->Children(0)->Visible);
    EXPECT_EQ(V->Camera->CameraStyle, glscene::csOrthogonal);
    EXPECT_EQ(V->DefaultLight->LightStyle, glscene::lsOmni);

    glscene::TGLLightSource other;
    V->SetDefaultLight(&other);
    EXPECT_EQ(V->DefaultLight, &other);

    TEdo3DViewer* second = Viewers->AddViewer();
    EXPECT_EQ(KeptObjects->size(), 2u);
    Viewers->SetActiveViewer(second);
    EXPECT_EQ(second->Parent(), Form.get());
    EXPECT_EQ(V->Parent(), nullptr);
    EXPECT_TRUE(second->IsActive);
    Viewers->SetActiveViewer(V);
    EXPECT_EQ(second->Parent(), nullptr);
    EXPECT_EQ(V->Parent(), Form.get());

    Viewers.reset();
    EXPECT_TRUE(KeptObjects->empty());
    EXPECT_EQ(Scene.Objects()->Count(), 0) << "the target cube left the scene with its camera";
    EXPECT_EQ(Scene.Cameras()->Count(), 0);
}

// ---- roaming
// -------------------------------------------------------------------------------------------------

void Walk(int32_t Milliseconds) {
    for (int32_t t = 0; t < Milliseconds; t += 10) {
        win32::Advance(10);
        Pump();
    }
}

using TClicks = std::vector<std::pair<int32_t, int32_t>>;

// Roaming started on the 8 m square round the origin (25 pixels per metre in the top view, the middle at
// (0, 0)) and the path clicked in.
struct RoamingFixture : ViewportFixture {
    void Start(const TClicks& Clicks) {
        Extent(-4000, -4000, 4000, 4000);
        // A right press of roaming never brings the context menu, also when its answer ends roaming (no
        // answer is queued for a menu).
        if (!V->PopupMenu) {
            V->PopupMenu = new vcl::TPopupMenu(Form.get());
            V->PopupMenu->Items()->Add(new vcl::TMenuItem(Form.get()));
        }
        Form->Got.clear();
        AnswerRoamingStart(true);
        V->SetMode(vmRoaming);
        ASSERT_EQ(V->Mode, vmRoaming);
        for (const auto& [x, y] : Clicks)
            win32::Click(V->Handle(), win32::MouseButton::Left, x, y);
        Pump();
    }
    void RightPress(int Answer, const std::string& Question) {
        win32::GetResponder().AnswerMessageBox(Answer, Question);
        win32::Click(V->Handle(), win32::MouseButton::Right, 100, 100);
        Pump();
    }
    void WalkPath(const TClicks& Clicks) {
        Start(Clicks);
        RightPress(IDYES, "是否结束设定路径？");
        ASSERT_TRUE(V->Walking);
    }
    // Roaming has ended: select mode in the top view, the three messages in their order.
    void ExpectEnded(const std::string& Why) {
        EXPECT_EQ(V->Mode, vmSelect) << Why;
        EXPECT_FALSE(V->Walking) << Why;
        EXPECT_EQ(V->Path, nullptr) << Why;
        EXPECT_FALSE(V->Cadencer->Enabled()) << Why;
        EXPECT_EQ(V->Camera->CameraStyle, glscene::csOrthogonal) << Why;
        EXPECT_EQ(V->Camera->Direction, (TVector3{0, 0, -1})) << Why;
        const std::vector<std::pair<UINT, WPARAM>> ended = {
            {WM_ENABLECOMMANDS, 0}, {WM_RESETMODE, reinterpret_cast<WPARAM>(V->Handle())}, {WM_ROAMING, 0}};
        ASSERT_GE(Form->Got.size(), 3u) << Why;
        EXPECT_EQ(std::vector(Form->Got.end() - 3, Form->Got.end()), ended) << Why;
    }
};

TEST_F(RoamingFixture, ThePathFollowsTheClicksAndItsHeadingTurnsWithThem) {
    struct Case {
        const char* Name;
        TClicks Clicks;
        std::vector<double> Rolls;
    };
    const Case cases[] = {
        {"east then north", {{100, 100}, {150, 100}, {150, 50}}, {0, 90, 90}},
        {"east then south", {{100, 100}, {150, 100}, {150, 150}}, {0, -90, -90}},
        {"east, north, west", {{100, 100}, {150, 100}, {150, 50}, {100, 50}}, {0, 90, 180, 180}},
        {"back the same way", {{100, 100}, {150, 100}, {100, 100}}, {0, 180, 180}},
        {"a click repeated", {{100, 100}, {150, 100}, {150, 100}, {150, 50}}, {0, 0, 90, 90}},
        {"the first click repeated", {{100, 100}, {100, 100}, {150, 100}, {150, 50}}, {0, 0, 90, 90}},
    };
    for (const Case& c : cases) {
        Start(c.Clicks);
        ASSERT_EQ(V->Path->NodeCount(), static_cast<int32_t>(c.Clicks.size())) << c.Name;
        for (size_t i = 0; i < c.Clicks.size(); ++i) {
            const glscene::TGLPathNode* n = V->Path->Nodes(static_cast<int32_t>(i));
            EXPECT_NEAR(n->Position.X, (c.Clicks[i].first - 100) / 25.0, 1e-6) << c.Name << " " << i;
            EXPECT_NEAR(n->Position.Y, (100 - c.Clicks[i].second) / 25.0, 1e-6) << c.Name << " " << i;
            EXPECT_EQ(n->Position.Z, 1.0) << "a metre above the floor";
            EXPECT_NEAR(n->Rotation.Z, c.Rolls[i], 1e-9) << c.Name << " " << i;
            EXPECT_EQ(n->Rotation.X, 0);
            EXPECT_EQ(n->Rotation.Y, 0);
            EXPECT_EQ(n->Speed, 1.0);
        }
        RightPress(IDCANCEL, "是否结束设定路径？");
        ExpectEnded(c.Name);
        EXPECT_EQ(V->Heading, 0);
    }
}

TEST_F(RoamingFixture, TheSpeedDialogSetsTheSpeedAndItsEscapeEndsRoaming) {
    Extent(-4000, -4000, 4000, 4000);
    const struct {
        uint16_t Key;
        double Speed;
    } cases[] = {{0, 1.0}, {VK_HOME, 0.1}, {VK_END, 2.0}, {VK_RIGHT, 1.1}, {VK_NEXT, 1.1}};
    for (const auto& c : cases) {
        AnswerRoamingStart(true, c.Key);
        V->SetMode(vmRoaming);
        EXPECT_DOUBLE_EQ(V->Speed, c.Speed) << c.Key;
        ASSERT_NE(V->Path, nullptr);
        EXPECT_TRUE(V->Path->ShowPath());
        EXPECT_FALSE(V->Cadencer->Enabled());
        EXPECT_EQ(V->Cadencer->SleepLength(), 10);
        EXPECT_EQ(V->Cadencer->TimeMultiplier, 2.0);
        RightPress(IDNO, "还没有设定路径");
        ExpectEnded("after the speed " + std::to_string(c.Speed));
        EXPECT_EQ(V->Movement->PathCount(), 0);
    }
    Form->Got.clear();
    AnswerRoamingStart(false);
    V->SetMode(vmRoaming);
    EXPECT_EQ(CameraPathHeightSetForm, nullptr) << "the dialog is freed";
    EXPECT_EQ(V->Path, nullptr);
    ExpectEnded("after Escape");
    EXPECT_EQ(Form->Got.size(), 3u);
}

TEST_F(RoamingFixture, ARightPressAsksWhatComesNext) {
    struct Case {
        TClicks Clicks;
        const char* Question;
        int Answer;
        bool Ends, Walks;
    };
    const Case cases[] = {
        {{}, "还没有设定路径,是否结继续？", IDYES, false, false},
        {{}, "还没有设定路径", IDNO, true, false},
        {{{100, 100}, {150, 100}}, "是否结束设定路径？", IDNO, false, false},
        {{{100, 100}, {150, 100}}, "点取消--退出漫游功能。", IDCANCEL, true, false},
        {{{100, 100}, {150, 100}}, "点是--进入漫游状态", IDYES, false, true},
    };
    for (const Case& c : cases) {
        Start(c.Clicks);
        RightPress(c.Answer, c.Question);
        EXPECT_EQ(win32::GetResponder().Log().back().Request.Caption, "提示");
        if (c.Ends) {
            ExpectEnded(c.Question);
            continue;
        }
        EXPECT_EQ(V->Mode, vmRoaming) << c.Question;
        EXPECT_EQ(V->Walking, c.Walks) << c.Question;
        if (!c.Walks) {
            // Setting goes on: one more click is one more node.
            win32::Click(V->Handle(), win32::MouseButton::Left, 120, 120);
            Pump();
            EXPECT_EQ(V->Path->NodeCount(), static_cast<int32_t>(c.Clicks.size()) + 1) << c.Question;
            RightPress(IDCANCEL, "是否结束设定路径？");
            ExpectEnded(c.Question);
            continue;
        }
        // A walk in progress takes no presses; paused, a right press asks whether to end, and No walks
        // again from the start.
        win32::Click(V->Handle(), win32::MouseButton::Left, 120, 120);
        win32::Click(V->Handle(), win32::MouseButton::Right, 120, 120);
        Pump();
        EXPECT_EQ(V->Path->NodeCount(), 2);
        Walk(200);
        V->TogglePause();
        EXPECT_FALSE(V->Cadencer->Enabled());
        EXPECT_GT(V->Camera->TargetCube->Position.X, 0.3);
        RightPress(IDNO, "是否结束漫游？");
        EXPECT_TRUE(V->Cadencer->Enabled());
        EXPECT_EQ(V->Camera->TargetCube->Position.X, 0) << "back at the first node";
        V->TogglePause();
        RightPress(IDYES, "是否结束漫游？");
        ExpectEnded("the end of a walk");
    }
}

TEST_F(RoamingFixture, AWalkCarriesTheCameraBehindTheArrowAndRunsOnTheClock) {
    WalkPath({{100, 100}, {150, 100}, {150, 50}});
    glscene::TGLDummyCube* cube = V->Camera->TargetCube;
    EXPECT_EQ(V->Camera->Parent(), cube);
    EXPECT_FALSE(V->Path->ShowPath());
    EXPECT_EQ(Form->Got.back(), (std::pair<UINT, WPARAM>{WM_ROAMING, 1}));
    // East: the camera a metre behind the cube looking east, the arrow a metre ahead and half a metre down.
    const TVector3 eye = V->Camera->AbsolutePosition(), target = cube->AbsolutePosition();
    EXPECT_NEAR(Length(eye - TVector3{-1, 0, 1}), 0, 1e-9);
    EXPECT_NEAR(Length(target - TVector3{0, 0, 1}), 0, 1e-9);
    ASSERT_FALSE(V->Camera->HasModel);
    glscene::TGLArrowLine* arrow = V->Camera->Arrow;
    EXPECT_TRUE(arrow->Visible);
    EXPECT_NEAR(Length(arrow->AbsolutePosition() - TVector3{1, 0, 0.5}), 0, 1e-9);
    EXPECT_EQ(arrow->Height(), 0.3);
    EXPECT_EQ(arrow->TopArrowHeadRadius(), 0.1);
    EXPECT_EQ(arrow->Material().FrontProperties.Emission, glscene::ColorFromWin(0x800000));
    const Picture shot = Draw();
    int32_t blue = 0;
    for (int32_t y = 100; y < 200; ++y)
        for (int32_t x = 80; x < 120; ++x)
            if (shot.Pixel(x, y) == PixelRGB(0, 0, 128)) ++blue;
    EXPECT_GT(blue, 20) << "the arrow below the middle of the view";

    // Speed 1 at twice the clock: a quarter second is half a metre.
    Walk(250);
    EXPECT_NEAR(cube->Position.X, 0.5, 0.03);
    // Stopped by the message, the hints show; it runs on when told so.
    SendMessage(V->Handle(), WM_ROAMRUN, 0, 0);
    EXPECT_FALSE(V->Cadencer->Enabled());
    EXPECT_TRUE(V->HintManager->Active());
    Walk(500);
    EXPECT_NEAR(cube->Position.X, 0.5, 0.03);
    SendMessage(V->Handle(), WM_ROAMRUN, 1, 0);
    EXPECT_TRUE(V->Cadencer->Enabled());
    EXPECT_FALSE(V->HintManager->Active());
    // Past the corner the cube has turned left with the path: the camera is south of it, looking north.
    Walk(1250);
    EXPECT_NEAR(cube->Position.X, 2, 1e-6);
    EXPECT_NEAR(cube->Position.Y, 1, 0.03);
    const TVector3 look = cube->AbsolutePosition() - V->Camera->AbsolutePosition();
    EXPECT_NEAR(look.X, 0, 1e-6);
    EXPECT_NEAR(look.Y, 1, 1e-6);
    EXPECT_NEAR(Length(arrow->AbsolutePosition() - cube->AbsolutePosition() - TVector3{0, 1, -0.5}), 0, 1e-6);

    // The end asks for once more: Yes walks again from the start, No ends.
    win32::GetResponder().AnswerMessageBox(IDYES, "再来一次？");
    Walk(900);
    EXPECT_TRUE(V->Walking);
    EXPECT_NEAR(cube->Position.X, 0.8, 0.03);
    EXPECT_NEAR(cube->Position.Y, 0, 1e-9);
    win32::GetResponder().AnswerMessageBox(IDNO, "再来一次？");
    Walk(2100);
    ExpectEnded("no once more");
    EXPECT_FALSE(arrow->Visible);
    EXPECT_EQ(V->Camera->Parent(), Scene.Cameras());
}

TEST_F(RoamingFixture, AWalkWhoseFirstNodesCoincideLooksNorthAndPausesOnlyInItsModes) {
    WalkPath({{100, 100}, {100, 100}, {150, 100}});
    const TVector3 eye = V->Camera->AbsolutePosition();
    for (double c : {eye.X, eye.Y, eye.Z})
        EXPECT_TRUE(std::isfinite(c));
    EXPECT_NEAR(Length(eye - TVector3{0, -1, 1}), 0, 1e-9) << "behind the cube, looking north";
    EXPECT_NEAR(Length(V->Camera->Arrow->AbsolutePosition() - TVector3{0, 1, 0.5}), 0, 1e-9);
    // Play and pause belongs to roaming and hints: in a camera mode it does nothing.
    V->Mode = vmPan;
    V->TogglePause();
    EXPECT_TRUE(V->Cadencer->Enabled());
    SendMessage(V->Handle(), WM_ROAMRUN, 0, 0);
    EXPECT_TRUE(V->Cadencer->Enabled());
    V->Mode = vmRoaming;
    V->TogglePause();
    EXPECT_FALSE(V->Cadencer->Enabled());
    RightPress(IDYES, "是否结束漫游？");
    ExpectEnded("a walk from two clicks on one point");
}

// A viewport whose program has a support folder beside it, with the model folder Stage leaves there.
struct WalkerFixture : RoamingFixture {
    std::filesystem::path Root;
    void Reopen(const std::function<void(const std::filesystem::path&)>& Stage) {
        Root = testing::TestFolder("walker-host");
        std::filesystem::create_directories(Root / "bin");
        std::filesystem::create_directories(Root / "Support");
        Stage(Root / "Support" / "3DModel");
        win32::Services().ProgramPath = [this] { return (Root / "bin" / "host").string(); };
        Viewers.reset();
        Form.reset();
        Open();
    }
    void TearDown() override {
        win32::Services().ProgramPath = nullptr;
        RoamingFixture::TearDown();
    }
};

void StageSample(const std::filesystem::path& Folder) {
    std::filesystem::copy(std::filesystem::path(std::getenv("PROJECT_SOURCE_DIR")) / "samples" / "support" /
                              "3DModel",
                          Folder, std::filesystem::copy_options::recursive);
}

int32_t CountBelowMiddle(const Picture& P, const std::function<bool(uint32_t)>& Is) {
    int32_t n = 0;
    for (int32_t y = 100; y < 200; ++y)
        for (int32_t x = 60; x < 140; ++x)
            if (Is(P.Pixel(x, y))) ++n;
    return n;
}

TEST_F(WalkerFixture, AWalkerThatCannotBeLoadedLeavesTheWalkToTheArrow) {
    struct Case {
        const char* Name;
        std::function<void(const std::filesystem::path&)> Stage;
        bool Model;
    };
    const Case cases[] = {
        {"no model folder", [](const std::filesystem::path&) {}, false},
        {"a parameter file naming ../x",
         [](const std::filesystem::path& f) {
             StageSample(f);
             std::ofstream(f / "Params.txt", std::ios::binary)
                 << "ModelName=../"
                    "x\r\nSkinName=walker.jpg\r\nScale=0.012\r\nAnimationFileName=animation.cfg\r\n";
             std::filesystem::copy_file(f / "walker.md3", f.parent_path() / "x");
         },
         false},
        {"a corrupt mesh",
         [](const std::filesystem::path& f) {
             StageSample(f);
             std::filesystem::resize_file(f / "walker.md3", 200);
         },
         false},
        {"the sample walker", StageSample, true},
    };
    const auto arrowBlue = [](uint32_t p) { return p == PixelRGB(0, 0, 128); };
    const auto coat = [](uint32_t p) {
        return std::abs(PixelRed(p) - 255) < 8 && std::abs(PixelGreen(p) - 128) < 8 && PixelBlue(p) < 8;
    };
    for (const Case& c : cases) {
        Reopen(c.Stage);
        EXPECT_EQ(V->Camera->HasModel, c.Model) << c.Name;
        EXPECT_EQ(V->TargetObject->Count(), 1) << c.Name;
        EXPECT_EQ(V->TargetObject->Children(0)->Name, c.Model ? "Trovak" : "QuartoArrow") << c.Name;
        WalkPath({{100, 100}, {150, 100}});
        const Picture p = Draw();
        EXPECT_EQ(CountBelowMiddle(p, arrowBlue) > 20, !c.Model) << c.Name;
        EXPECT_EQ(CountBelowMiddle(p, coat) > 500, c.Model) << c.Name;
        V->TogglePause();
        RightPress(IDYES, "是否结束漫游？");
        ExpectEnded(c.Name);
        EXPECT_FALSE(V->TargetObject->Children(0)->Visible) << c.Name;
    }
}

TEST_F(WalkerFixture, TheWalkerFacesTheWayItWalks) {
    Reopen(StageSample);
    ASSERT_TRUE(V->Camera->HasModel);
    const struct {
        TClicks Clicks;
        TVector3 Way;
    } cases[] = {{{{100, 100}, {150, 100}}, {1, 0, 0}},
                 {{{100, 100}, {100, 50}}, {0, 1, 0}},
                 {{{100, 100}, {50, 100}}, {-1, 0, 0}},
                 {{{100, 100}, {100, 150}}, {0, -1, 0}},
                 {{{100, 100}, {150, 50}}, {std::sqrt(0.5), std::sqrt(0.5), 0}}};
    for (const auto& c : cases) {
        WalkPath(c.Clicks);
        V->TogglePause();
        // The figure's mesh looks along its +X.
        const TVector3 forward = glscene::Normalized(V->Camera->Walker->AbsoluteMatrix().Column(0));
        EXPECT_NEAR(Length(forward - c.Way), 0, 1e-6) << c.Way.X << " " << c.Way.Y;
        EXPECT_NEAR(
            Length(V->Camera->Walker->AbsolutePosition() - TVector3{0, 0, 1} - c.Way - TVector3{0, 0, -0.5}),
            0, 1e-6);
        RightPress(IDYES, "是否结束漫游？");
        ExpectEnded("a walk");
    }
}

} // namespace
} // namespace rebarscope
