// The light management and light settings dialogs opened by the viewer's light command on the sample
// building, driven by injected input and the responder: picking a position on the sphere, the arrow of a
// parallel light, the sphere's scale, cancelling, a new light that lights the building, deleting, the
// messages, and what the dialogs leave in the scene and the camera.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "hosts/rebar-host/RebarHost.h"
#include "platform/win32/CodePage.h"
#include "platform/win32/Input.h"
#include "platform/win32/Responder.h"
#include "platform/win32/testing/HeadlessTest.h"
#include "rebarscope/viewer/LightManageFrm.h"
#include "rebarscope/viewer/LightSettingFrm.h"
#include "rebarscope/viewer/Viewer3DFrm.h"
#include "rebarscope/viewer/testing/ViewerHost.h"

namespace rebarscope {
namespace {

using glscene::TVector3;

// Drives the light dialogs the way a user would: injected clicks and keys go through the message
// queue, and answers for menus and message boxes are queued in the responder before the click that
// needs them. The fixture gives each test a host with its own user file. Scripts nest: Open runs
// one with the viewer, LightCommand runs one inside the management dialog's loop, and NewLight
// runs one inside the settings dialog's loop. Checks placed after such a call therefore see the
// state once that dialog has closed.
void Pump() {
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
}

// Clicks the middle of a control and pumps, so its handlers have run on return. If the click opens
// a modal dialog, Press comes back only after that dialog has closed. The clock is moved on first
// so that two presses in a row are not taken for a double click.
void Press(vcl::TWinControl* Control) {
    win32::Advance(1000);
    win32::Click(Control->Handle(), win32::MouseButton::Left, Control->Width() / 2, Control->Height() / 2);
    Pump();
}

// X and Y are client coordinates of the viewer, the same ones its WorldPoint takes, so a test can
// work out the expected place from the numbers it clicks.
void CtrlClick(TEdo3DViewer* V, int32_t X, int32_t Y) {
    win32::Advance(1000);
    win32::KeyDown(VK_CONTROL);
    win32::Click(V->Handle(), win32::MouseButton::Left, X, Y);
    win32::KeyUp(VK_CONTROL);
    Pump();
}

// Pixels that differ between two pictures of one size by more than a shading step.
int32_t Changed(const Picture& A, const Picture& B) {
    // The loops run over the size of A, so B must be at least as large.
    int32_t n = 0;
    for (int32_t y = 0; y < A.Height; ++y)
        for (int32_t x = 0; x < A.Width; ++x) {
            const uint32_t a = A.Pixel(x, y), b = B.Pixel(x, y);
            // The three channel differences are added before the comparison: 4 + 4 + 4 = 12 does
            // not count as changed, 5 + 4 + 4 = 13 does.
            n += std::abs(PixelRed(a) - PixelRed(b)) + std::abs(PixelGreen(a) - PixelGreen(b)) +
                             std::abs(PixelBlue(a) - PixelBlue(b)) >
                         12
                     ? 1
                     : 0;
        }
    return n;
}

class LightForms : public win32::testing::HeadlessTest {
public:
    std::unique_ptr<rebarhost::TRebarHost> Host;
    std::string UserFile;

    void SetUp() override {
        HeadlessTest::SetUp();
        // One file a test and process: tests, also of other build folders, may run side by side.
        UserFile = ::testing::TempDir() + "/lights-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-" +
                   std::to_string(getpid()) + ".user.json";
        // A file left by an earlier run under the same name would bring its lights into this test.
        std::filesystem::remove(UserFile);
        // PROJECT_SOURCE_DIR must be set in the environment, because getenv otherwise returns
        // null, which std::string cannot take.
        Host = rebarhost::TRebarHost::Load(
            std::string(std::getenv("PROJECT_SOURCE_DIR")) + "/samples/building.json", UserFile);
    }
    void TearDown() override {
        // TearDown also runs after a SetUp that failed, and then there may be no host to take
        // down.
        if (Host) {
            EXPECT_TRUE(Host->Teardown().empty());
        }
        Host.reset();
        HeadlessTest::TearDown();
    }
    void Open(std::function<void(TViewer3DForm&)> Script) { testing::OpenViewer(*Host, std::move(Script)); }
    // The light command with Manage in the management dialog's loop; the dialog is closed after it.
    static void LightCommand(TViewer3DForm& F, std::function<void(TLightManageForm&)> Manage) {
        // The script is queued before Execute, which stays in the dialog's own loop until the
        // dialog closes; queued afterwards it would come too late.
        win32::GetResponder().DriveModal(
            [Manage] {
                // An ASSERT here leaves only this lambda, not the test, so the code after the
                // dialog still runs.
                ASSERT_NE(LightManageForm, nullptr);
                Manage(*LightManageForm);
                // The global is looked at again because Manage may have closed the dialog itself,
                // and then there is no Exit button to press.
                if (LightManageForm) Press(LightManageForm->btExit);
            },
            "光源管理");
        F.acLightSet->Execute();
    }
    // The settings dialog of a new light, with Edit in its loop; Edit ends it (OK or Cancel).
    static void NewLight(TLightManageForm& M, std::function<void(TLightSetForm&)> Edit) {
        win32::GetResponder().DriveModal(
            [Edit] {
                ASSERT_NE(LightSetForm, nullptr);
                Edit(*LightSetForm);
            },
            "光源信息");
        // Returns only when the settings dialog has gone, so a caller can check the management
        // list on its next line. An Edit that presses neither button leaves the dialog open.
        Press(M.btNew);
    }
    // A file that does not exist yet reads as an empty string, so before and after can be compared
    // even if nothing has been saved.
    std::string UserFileText() const {
        std::ifstream in(UserFile);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

// Viewport pixels per metre on the focal plane.
double PixelsPerMetre(TEdo3DViewer* V) {
    // Measures the world distance that 100 pixels cover to the right of the centre. If the two
    // points are 5 metres apart, the result is 20. The value holds only until the next zoom.
    const int32_t cx = V->Width() / 2, cy = V->Height() / 2;
    return 100 / glscene::Length(V->WorldPoint(cx + 100, cy) - V->WorldPoint(cx, cy));
}

// Where a Ctrl+click at (X, Y) puts the light: on the near surface of the sphere of the form's radius.
TVector3 Expected(TLightSetForm& S, int32_t X, int32_t Y) {
    TEdo3DViewer* v = S.Viewport;
    // The click's offset from the view centre, measured in the focal plane. The centre is rounded
    // with nearbyint, which takes halves to the even number: a width of 403 gives 202, where
    // integer division would give 201.
    const TVector3 d =
        v->WorldPoint(X, Y) - v->WorldPoint(static_cast<int32_t>(std::nearbyint(v->Width() / 2.0)),
                                            static_cast<int32_t>(std::nearbyint(v->Height() / 2.0)));
    const TVector3 target = S.TargetPosition();
    const TVector3 n = glscene::Normalized(S.SharedCamera()->AbsolutePosition() - target);
    // d lies across the view direction n, so Pythagoras gives the height towards the camera: with
    // radius 5 and an offset of 3 the light stands 4 in front of the plane. The offset must not
    // exceed the radius, or the root is of a negative number and the result is NaN.
    return target + d + n * std::sqrt(S.Radius * S.Radius - glscene::Length(d) * glscene::Length(d));
}

// Walks one settings dialog through picking, changing the type and scaling the sphere. The steps
// build on each other: the zoom fixes ppm, the first pick gives the marker that carries the arrow,
// and the pictures taken on the way are the base for later comparisons.
TEST_F(LightForms, ACtrlClickInsideTheSpherePlacesTheLightOnItAndAParallelLightShowsItsArrow) {
    Open([&](TViewer3DForm& F) {
        LightCommand(F, [&](TLightManageForm& M) {
            NewLight(M, [&](TLightSetForm& S) {
                EXPECT_EQ(S.Caption(), "新建光源信息");
                EXPECT_EQ(S.cbType->Items()->Strings(S.cbType->ItemIndex()), "点光源");
                EXPECT_FALSE(S.rbPosition->Enabled());
                EXPECT_FALSE(S.rbDirection->Enabled());
                EXPECT_EQ(S.Marker, nullptr);
                ASSERT_NE(S.Sphere, nullptr);
                TEdo3DViewer* v = S.Viewport;
                ASSERT_TRUE(v->SharesCamera());
                EXPECT_GE(S.Radius, 1.0);
                const int32_t cx = v->Width() / 2, cy = v->Height() / 2;
                // The wheel over the dialog zooms the preview out until the sphere's outline is in view.
                for (int k = 0; k < 40 && (cx - 4) / PixelsPerMetre(v) < 1.3 * S.Radius; ++k) {
                    win32::MouseWheel(v->Handle(), -WHEEL_DELTA, cx, cy);
                    Pump();
                }
                const double ppm = PixelsPerMetre(v);
                // Stops the test if 40 wheel steps were not enough, as the point at 1.2 radii used
                // next might then fall outside the viewport.
                ASSERT_GE((cx - 4) / ppm, 1.3 * S.Radius);

                // Outside the outline nothing happens.
                const int32_t outX =
                    std::min(v->Width() - 2, cx + static_cast<int32_t>(1.2 * S.Radius * ppm));
                // The min above could have pulled the point back inside the sphere, so its
                // distance is checked before the click is expected to do nothing.
                ASSERT_GT(glscene::Length(v->WorldPoint(outX, cy) - v->WorldPoint(cx, cy)), S.Radius);
                CtrlClick(v, outX, cy);
                EXPECT_EQ(S.Marker, nullptr);
                EXPECT_EQ(S.Light.LightPosition, "");
                // A click without Ctrl orbits the view and places nothing.
                win32::Advance(1000);
                win32::Click(v->Handle(), win32::MouseButton::Left, cx, cy);
                Pump();
                EXPECT_EQ(S.Marker, nullptr);

                // Inside: the marker sits where the sphere's near surface is under the pointer.
                const int32_t x = cx + static_cast<int32_t>(0.5 * S.Radius * ppm), y = cy - 7;
                // The expected point is worked out before the click, from the view the click will
                // meet. At about half a radius from the centre the point is well inside the
                // outline.
                const TVector3 want = Expected(S, x, y);
                CtrlClick(v, x, y);
                ASSERT_NE(S.Marker, nullptr);
                EXPECT_NEAR(glscene::Length(S.Marker->Position - want), 0, 1e-6);
                EXPECT_NEAR(glscene::Length(S.Marker->Position - S.TargetPosition()), S.Radius, 1e-3);
                // The light keeps its position as text, so the value read back is compared more
                // loosely than the marker's own.
                TPoint3 stored;
                TextToPoint(S.Light.LightPosition, stored);
                EXPECT_NEAR(stored[0], want.X, 1e-3);
                EXPECT_NEAR(stored[2], want.Z, 1e-3);
                // The marker is a fiftieth of the sphere's radius but at least 0.2: a radius of 5
                // gives 0.2, a radius of 20 gives 0.4.
                EXPECT_NEAR(S.Marker->Radius(), std::max(0.2, S.Radius / 50), 1e-12);

                // "平行光源" chosen from the list adds the red arrow; another type takes it away.
                v->Render();
                // Taken with the marker but no arrow. It serves twice: to find the arrow's pixels,
                // and to show that removing the arrow restores the picture.
                const Picture plain = v->Capture();
                win32::GetResponder().AnswerPopupMenu(3); // the list counts from 1: "平行光源"
                Press(S.cbType);
                ASSERT_NE(S.Arrow, nullptr);
                EXPECT_EQ(S.Arrow->Parent(), S.Marker);
                EXPECT_TRUE(S.rbDirection->Enabled());
                v->Render();
                const Picture arrow = v->Capture();
                int32_t red = 0;
                for (int32_t py = 0; py < arrow.Height; ++py)
                    for (int32_t px = 0; px < arrow.Width; ++px) {
                        const uint32_t p = arrow.Pixel(px, py), q = plain.Pixel(px, py);
                        // Only pixels that changed and are now strongly red count, so red that was
                        // already in the building is left out.
                        red += p != q && PixelRed(p) > 200 && PixelGreen(p) < 80 && PixelBlue(p) < 80 ? 1 : 0;
                    }
                EXPECT_GT(red, 20);
                win32::GetResponder().AnswerPopupMenu(2); // "整体光源"
                Press(S.cbType);
                // The menu answer counts from 1 and LightType from 0, so answer 2 gives type 1.
                EXPECT_EQ(S.Light.LightType, 1);
                EXPECT_EQ(S.Arrow, nullptr);
                EXPECT_FALSE(S.rbDirection->Enabled());
                v->Render();
                EXPECT_EQ(Changed(v->Capture(), plain), 0);

                // The track bar at 50 draws the sphere half as large again; picking keeps the radius.
                S.Sphere->Visible = false;
                // The view without the sphere is the base for the tint checks below. The sphere is
                // shown again before the track bar moves.
                v->Render();
                const Picture bare = v->Capture();
                S.Sphere->Visible = true;
                const double radius = S.Radius;
                S.tbSphereScale->SetPosition(50);
                ASSERT_NE(S.Sphere, nullptr);
                double widest = 0;
                // The largest X among the sphere's nodes stands for its drawn radius. At 50 the
                // factor is 1.5, so a sphere of radius 10 would reach 15.
                for (int32_t i = 0; i < S.Sphere->Nodes.Count(); ++i)
                    widest = std::max(widest, S.Sphere->Nodes[i].X);
                EXPECT_NEAR(widest, 1.5 * radius, 1e-9);
                EXPECT_EQ(S.Radius, radius);
                v->Render();
                const Picture scaled = v->Capture();
                // Tinted where the larger sphere reaches past the old outline, over the picture behind it.
                const int32_t ring = cx + static_cast<int32_t>(1.25 * radius * ppm);
                // 1.25 radii lies between the old outline at 1 and the new one at 1.5, so only the
                // enlarged sphere can have tinted this pixel.
                if (ring < v->Width()) {
                    EXPECT_NE(scaled.Pixel(ring, cy), bare.Pixel(ring, cy));
                }
                // Expected reads S.Radius, which the track bar must leave alone. Had picking used
                // the drawn size, the marker would stand off this point.
                const TVector3 again = Expected(S, x - 20, y + 10);
                CtrlClick(v, x - 20, y + 10);
                EXPECT_NEAR(glscene::Length(S.Marker->Position - again), 0, 1e-6);
                EXPECT_NEAR(glscene::Length(S.Marker->Position - S.TargetPosition()), radius, 1e-3);

                // The building behind the sphere shows through it: changed, yet close to its own colour.
                int32_t tinted = 0, hidden = 0;
                // Every third pixel in both directions is enough for the proportions tested here.
                for (int32_t py = 0; py < bare.Height; py += 3)
                    for (int32_t px = 0; px < bare.Width; px += 3) {
                        const uint32_t b = bare.Pixel(px, py), s = scaled.Pixel(px, py);
                        if (PixelBlue(b) < 200 || PixelRed(b) > 60) continue; // a blue wall behind
                        // An unchanged pixel has no sphere over it. Of the changed ones, those
                        // with blue still above 120 count as seen through and the rest as covered.
                        if (b == s) continue;
                        (PixelBlue(s) > 120 ? tinted : hidden) += 1;
                    }
                EXPECT_GT(tinted, 50);
                // Allows a few covered pixels at edges: with 200 tinted ones, at most 9 may be
                // hidden.
                EXPECT_LT(hidden, tinted / 20);
                Press(S.btCancel);
            });
        });
    });
}

// Records the list, the user file, the camera and the scene's children, changes what it can in the
// settings dialog, then cancels and compares. The name, marker and orbit matter because cancelling
// an untouched dialog would prove little.
TEST_F(LightForms, CancelLeavesListHostCameraAndSceneAsTheyWere) {
    Open([&](TViewer3DForm& F) {
        LightCommand(F, [&](TLightManageForm& M) {
            const int32_t lines = M.clbLights->Items()->Count();
            const std::string file = UserFileText();
            TSmartCamera* camera = F.Viewer()->Camera.get();
            const TVector3 position = camera->Position, up = camera->Up, direction = camera->Direction;
            const double scale = camera->SceneScale;
            glscene::TGLBaseSceneObject* root = F.FContainer->Scene->Objects();
            // The children are kept as pointers in order, so an object replaced by an equal one,
            // or moved, is noticed as well as one added or lost.
            std::vector<glscene::TGLBaseSceneObject*> children;
            for (int32_t i = 0; i < root->Count(); ++i)
                children.push_back(root->Children(i));
            NewLight(M, [&](TLightSetForm& S) {
                TEdo3DViewer* v = S.Viewport;
                Press(S.edtName);
                win32::TypeText("Lamp");
                Pump();
                CtrlClick(v, v->Width() / 2 + 10, v->Height() / 2);
                ASSERT_NE(S.Marker, nullptr);
                // Orbiting the preview turns the shared camera.
                const int32_t cx = v->Width() / 2, cy = v->Height() / 2;
                win32::MouseDown(v->Handle(), win32::MouseButton::Left, cx, cy);
                win32::MouseMove(v->Handle(), cx + 40, cy + 30);
                win32::MouseUp(v->Handle(), win32::MouseButton::Left, cx + 40, cy + 30);
                Pump();
                // Shows that the drag really moved the camera; without this the comparisons after
                // Cancel could pass although nothing had to be restored.
                EXPECT_GT(glscene::Length(camera->Up - up) + glscene::Length(camera->Position - position),
                          1e-6);
                Press(S.btCancel);
            });
            EXPECT_EQ(M.clbLights->Items()->Count(), lines);
            EXPECT_EQ(UserFileText(), file);
            // Compared exactly, not within a tolerance: the camera must get its old values back,
            // not be turned back to nearly the same place.
            EXPECT_EQ(camera->Position, position);
            EXPECT_EQ(camera->Up, up);
            EXPECT_EQ(camera->Direction, direction);
            EXPECT_EQ(camera->SceneScale, scale);
            ASSERT_EQ(root->Count(), static_cast<int32_t>(children.size()));
            for (int32_t i = 0; i < root->Count(); ++i)
                EXPECT_EQ(root->Children(i), children[i]) << i;
        });
        // Checked once the management dialog has closed too: the viewer must be live again and
        // back on its select command.
        EXPECT_FALSE(F.Viewer()->Frozen());
        EXPECT_TRUE(F.acSelect->Checked());
    });
}

TEST_F(LightForms, ANewLightIsStoredByTheHostAndLightsTheBuildingOnceTheManagerCloses) {
    Open([&](TViewer3DForm& F) {
        TEdo3DViewer* main = F.Viewer();
        F.acZoomAll->Execute();
        main->Render();
        // The picture without the new light, taken after zooming to the whole building so that the
        // light has plenty of surface to change.
        const Picture before = main->Capture();
        LightCommand(F, [&](TLightManageForm& M) {
            const int32_t lines = M.clbLights->Items()->Count();
            NewLight(M, [&](TLightSetForm& S) {
                Press(S.edtName);
                win32::TypeText("Lamp");
                Pump();
                EXPECT_EQ(S.Light.LightDisplayName, "Lamp");
                // The colour answer has to be waiting before the press, since the colour dialog
                // opens within that press.
                win32::GetResponder().AnswerDialog(IDOK, "", uint32_t{0xFFFFFF});
                Press(S.btColor);
                EXPECT_EQ(S.Light.LightColor, 0xFFFFFF);
                // Above the building's middle, on the sphere.
                CtrlClick(S.Viewport, S.Viewport->Width() / 2 + 3, S.Viewport->Height() / 2 + 2);
                Press(S.btOk);
            });
            // Checked while the manager is still open: the new line must be there, at the end, and
            // the host's file written as soon as the settings dialog is accepted.
            ASSERT_EQ(M.clbLights->Items()->Count(), lines + 1);
            EXPECT_EQ(M.clbLights->Items()->Strings(lines), "Lamp");
            EXPECT_NE(UserFileText().find("Lamp"), std::string::npos);
            EXPECT_EQ(LightSetForm, nullptr);
        });
        main->Render();
        EXPECT_GT(Changed(main->Capture(), before), 1000) << "the new light shines on the building";
    });
}

TEST_F(LightForms, DeletingAsksOnceForTheTickedLinesAndTheFormsSayWhatIsMissing) {
    Open([&](TViewer3DForm& F) {
        TLightManager& lights = *F.Viewer()->LightManager;
        // Added straight to the manager before the dialog opens, so the three lights fill the last
        // three lines, count - 3 to count - 1.
        lights.AddLight("", "一号", "1,2,3", "", 0, 0xFFFFFF);
        lights.AddLight("", "二号", "4,5,6", "", 0, 0xFFFFFF);
        lights.AddLight("", "三号", "7,8,9", "", 0, 0xFFFFFF);
        const int32_t count = lights.Lights.Count();
        LightCommand(F, [&](TLightManageForm& M) {
            ASSERT_EQ(M.clbLights->Items()->Count(), count);
            // Nothing ticked: no question.
            Press(M.btDelete);
            EXPECT_EQ(win32::GetResponder().Pending(), 0u);
            // Tick the first two new lines through their boxes.
            for (int32_t line : {count - 3, count - 2}) {
                win32::Advance(1000);
                win32::Click(M.clbLights->Handle(), win32::MouseButton::Left,
                             vcl::TCheckListBox::CheckWidth / 2,
                             line * M.clbLights->ItemHeight + M.clbLights->ItemHeight / 2);
                Pump();
                EXPECT_TRUE(M.clbLights->Checked(line)) << line;
            }
            // Answering No must leave the lines and their ticks alone, because the second press
            // relies on the same two ticks.
            win32::GetResponder().AnswerMessageBox(IDNO, "你确实要删除选中的光源吗？");
            Press(M.btDelete);
            EXPECT_EQ(M.clbLights->Items()->Count(), count);
            // The log length is taken before the second press, so one more entry means one
            // question for both lines and not one for each.
            const size_t boxes = win32::GetResponder().Log().size();
            win32::GetResponder().AnswerMessageBox(IDYES, "你确实要删除选中的光源吗？");
            Press(M.btDelete);
            EXPECT_EQ(win32::GetResponder().Log().size(), boxes + 1) << "one question for both";
            ASSERT_EQ(M.clbLights->Items()->Count(), count - 2);
            EXPECT_EQ(M.clbLights->Items()->Strings(count - 3), "三号");
            const std::string file = UserFileText();
            // The names in the program are in the ANSI code page while the file holds UTF-8, so
            // they are converted before the search. Unconverted, the two absence checks would pass
            // whatever the file held.
            EXPECT_EQ(file.find(win32::AnsiToUtf8("一号")), std::string::npos);
            EXPECT_EQ(file.find(win32::AnsiToUtf8("二号")), std::string::npos);
            EXPECT_NE(file.find(win32::AnsiToUtf8("三号")), std::string::npos);

            NewLight(M, [&](TLightSetForm& S) {
                // OK reports one missing thing at a time, the name first. Only once a name is
                // typed does the next press complain about the position.
                win32::GetResponder().AnswerMessageBox(IDOK, "请填写光源名称。");
                Press(S.btOk);
                Press(S.edtName);
                win32::TypeText("Lamp");
                Pump();
                win32::GetResponder().AnswerMessageBox(IDOK, "请设置光源位置。");
                Press(S.btOk);
                // A parallel light without a position has no direction to set yet.
                win32::GetResponder().AnswerPopupMenu(3); // the list counts from 1: "平行光源"
                Press(S.cbType);
                win32::GetResponder().AnswerMessageBox(IDOK, "请先设置光源位置。");
                Press(S.rbDirection);
                // The refused choice must fall back: the position button is ticked again and its
                // page is still the one shown.
                EXPECT_TRUE(S.rbPosition->Checked());
                EXPECT_EQ(S.nbPosAndDirect->ActivePage(), "Position");
                EXPECT_EQ(LightSetForm, &S) << "the form stays open";
                Press(S.btCancel);
            });
        });
    });
}

// Needs a position first and then the parallel type, as the direction page is refused or disabled
// otherwise.
TEST_F(LightForms, TheDirectionPageTurnsTheLightAndAStillDragKeepsIt) {
    Open([&](TViewer3DForm& F) {
        LightCommand(F, [&](TLightManageForm& M) {
            NewLight(M, [&](TLightSetForm& S) {
                CtrlClick(S.Viewport, S.Viewport->Width() / 2, S.Viewport->Height() / 2 - 5);
                ASSERT_NE(S.Marker, nullptr);
                win32::GetResponder().AnswerPopupMenu(3); // the list counts from 1: "平行光源"
                Press(S.cbType);
                ASSERT_NE(S.Arrow, nullptr);
                Press(S.rbDirection);
                EXPECT_EQ(S.nbPosAndDirect->ActivePage(), "Direction");
                const HWND h = S.glsvSetDirection->Handle();
                // The pointer is brought to the press point beforehand, so the second move to (50,
                // 50) covers no distance while the button is down. Such a move must not store a
                // direction.
                win32::MouseMove(h, 50, 50);
                win32::MouseDown(h, win32::MouseButton::Left, 50, 50);
                win32::MouseMove(h, 50, 50);
                Pump();
                EXPECT_EQ(S.Light.LightDirection, "") << "no move, no direction";
                win32::MouseMove(h, 70, 40);
                Pump();
                win32::MouseUp(h, win32::MouseButton::Left, 70, 40);
                Pump();
                TPoint3 d;
                TextToPoint(S.Light.LightDirection, d);
                // The direction is stored as text with unit length. The small tolerance covers the
                // rounding, and the arrow must point the same way.
                EXPECT_NEAR(std::hypot(d[0], d[1], d[2]), 1, 1e-5) << S.Light.LightDirection;
                EXPECT_NEAR(glscene::Length(S.Arrow->Direction - TVector3{d[0], d[1], d[2]}), 0, 1e-5);
                Press(S.btCancel);
            });
        });
    });
}

TEST_F(LightForms, OpeningTheSettingsTwiceThenRebuildingLeavesKeptObjectsAndTheSceneAsARebuildDoes) {
    Open([&](TViewer3DForm& F) {
        // Rebuilding before counting makes the base a state just after a rebuild, the same kind of
        // state that is measured at the end.
        F.RebuildScene();
        // KeptObjects may be null, which counts as nothing kept.
        const size_t kept = KeptObjects ? KeptObjects->size() : 0;
        const int32_t children = F.FContainer->Scene->Objects()->Count();
        const int32_t cameras = F.FContainer->Scene->Cameras()->Count();
        LightCommand(F, [&](TLightManageForm& M) {
            // Opened twice so that anything each opening leaves behind adds up and shows in the
            // counts.
            for (int k = 0; k < 2; ++k)
                NewLight(M, [&](TLightSetForm& S) {
                    CtrlClick(S.Viewport, S.Viewport->Width() / 2, S.Viewport->Height() / 2);
                    Press(S.btCancel);
                });
        });
        F.RebuildScene();
        EXPECT_EQ(KeptObjects ? KeptObjects->size() : 0, kept);
        EXPECT_EQ(F.FContainer->Scene->Objects()->Count(), children);
        EXPECT_EQ(F.FContainer->Scene->Cameras()->Count(), cameras);
        F.Viewer()->Render();
    });
}

void Empty(std::vector<rebarhost::TFloorData>& Floors) {
    // Works in place and goes down through the sub-floors until a floor has none. The floors
    // themselves stay, so the model keeps its structure but has no contents and no height.
    for (rebarhost::TFloorData& f : Floors) {
        f.Objects.clear();
        f.Entities.clear();
        f.Height = 0;
        Empty(f.SubFloors);
    }
}

TEST_F(LightForms, ABuildingWithNothingInItStillGetsASphereOfAMetreAndAFiniteScale) {
    rebarhost::TBuildingModel model = rebarhost::ReadBuildingModel(
        std::string(std::getenv("PROJECT_SOURCE_DIR")) + "/samples/building.json");
    Empty(model.Floors);
    // The host made by SetUp is taken down before its successor is built on the same user file.
    // TearDown later does the same for the new one.
    EXPECT_TRUE(Host->Teardown().empty());
    Host = std::make_unique<rebarhost::TRebarHost>(std::move(model), UserFile);
    Open([&](TViewer3DForm& F) {
        LightCommand(F, [&](TLightManageForm& M) {
            NewLight(M, [&](TLightSetForm& S) {
                // With no extent to measure, the radius must come from the lower limit of 1, not
                // be zero.
                EXPECT_EQ(S.Radius, 1.0);
                const double scale = S.SharedCamera()->SceneScale;
                // A scale derived from a size of zero could become infinite or NaN, and then
                // neither the view nor a pick in it would be usable.
                EXPECT_TRUE(std::isfinite(scale) && scale > 0) << scale;
                CtrlClick(S.Viewport, S.Viewport->Width() / 2, S.Viewport->Height() / 2);
                ASSERT_NE(S.Marker, nullptr);
                EXPECT_NEAR(glscene::Length(S.Marker->Position - S.TargetPosition()), 1.0, 1e-6);
                // A NaN in the coordinates would show up as text in the stored position, so the
                // text itself is searched for it.
                EXPECT_EQ(S.Light.LightPosition.find("nan"), std::string::npos) << S.Light.LightPosition;
                Press(S.btCancel);
            });
        });
    });
}

} // namespace
} // namespace rebarscope
