// Roaming in the viewer window on the sample host, driven as a user does it: the toolbar button, the boxes
// and the speed dialog answered through the responder, the path clicked into the top view, the walk moved
// on by the virtual clock and looked at in its perspective pictures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "hosts/rebar-host/RebarHost.h"
#include "hosts/rebar-host/walker/WalkerModel.h"
#include "platform/win32/Capture.h"
#include "platform/win32/Clock.h"
#include "platform/win32/Input.h"
#include "platform/win32/Picture.h"
#include "platform/win32/Responder.h"
#include "platform/win32/System.h"
#include "platform/win32/WindowParts.h"
#include "platform/win32/testing/HeadlessTest.h"
#include "rebarscope/viewer/CameraPathHeightSetFrm.h"
#include "rebarscope/viewer/Viewer3DFrm.h"
#include "rebarscope/viewer/testing/TestFolder.h"
#include "rebarscope/viewer/testing/ViewerHost.h"

namespace rebarscope {
namespace {

namespace fs = std::filesystem;
using glscene::TVector3;

fs::path SourceDir() {
    return fs::path(std::getenv("PROJECT_SOURCE_DIR"));
}

void Pump() {
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
}

// Moves the virtual clock on in the cadencer's steps, pumping each one.
void Walk(int32_t Milliseconds) {
    for (int32_t t = 0; t < Milliseconds; t += 10) {
        win32::Advance(10);
        Pump();
    }
}

void ClickPart(TViewer3DForm& F, const std::string& Name) {
    const std::optional<win32::FoundPart> part = win32::FindWindowPart(F.Handle(), Name);
    ASSERT_TRUE(part) << Name;
    ASSERT_TRUE(part->Part.Enabled) << Name;
    const RECT& r = part->Part.Rect;
    win32::Click(part->Window, win32::MouseButton::Left, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    Pump();
}

void Press(vcl::TWinControl* Control, int32_t X, int32_t Y) {
    win32::Click(Control->Handle(), win32::MouseButton::Left, X, Y);
    Pump();
}

// The skin's colours as the lit walker shows them: near the skin's own colour or a darker shade of it.
bool LooksLike(uint32_t Pixel, uint32_t Skin) {
    const double r = PixelRed(Pixel), g = PixelGreen(Pixel), b = PixelBlue(Pixel);
    const double sr = (Skin >> 16) & 0xFF, sg = (Skin >> 8) & 0xFF, sb = Skin & 0xFF;
    const double k = (r * sr + g * sg + b * sb) / (sr * sr + sg * sg + sb * sb);
    if (k < 0.25) return false;
    return std::abs(r - k * sr) < 24 && std::abs(g - k * sg) < 24 && std::abs(b - k * sb) < 24;
}

// Pixels of the colour within Radius of the picture's centre.
int32_t CountNearCentre(const Picture& P, int32_t Radius, const std::function<bool(uint32_t)>& Is) {
    int32_t n = 0;
    for (int32_t y = P.Height / 2 - Radius; y <= P.Height / 2 + Radius; ++y)
        for (int32_t x = P.Width / 2 - Radius; x <= P.Width / 2 + Radius; ++x)
            if (x >= 0 && y >= 0 && x < P.Width && y < P.Height && Is(P.Pixel(x, y))) ++n;
    return n;
}

bool IsWalker(uint32_t P) {
    return LooksLike(P, rebarhost::WalkerCoatColor) || LooksLike(P, rebarhost::WalkerLegColor) ||
           LooksLike(P, rebarhost::WalkerHeadColor);
}

// The arrow's emission $800000: dark blue, whatever little light falls on it.
[[maybe_unused]] bool IsArrow(uint32_t P) {
    return PixelRed(P) < 48 && PixelGreen(P) < 48 && PixelBlue(P) > 100 && PixelBlue(P) < 176;
}

Picture Shot(TEdo3DViewer* V, const std::string& Name) {
    V->Render();
    Picture p = V->Capture();
    if (const char* dir = std::getenv("ROAMING_PICTURES"))
        WritePng(std::string(dir) + "/" + Name + ".png", p);
    return p;
}

// The sample host's viewer with the program in a folder beside a support folder; ModelFiles fills its
// "3DModel" folder (nothing: no model folder).
class Roaming : public win32::testing::HeadlessTest {
public:
    std::unique_ptr<rebarhost::TRebarHost> Host;
    fs::path Root;

    void SetUp() override {
        HeadlessTest::SetUp();
        Root = testing::TestFolder("roaming-host");
        fs::create_directories(Root);
        Host = rebarhost::TRebarHost::Load((SourceDir() / "samples" / "building.json").string(),
                                           (Root / "roaming.user.json").string());
        fs::create_directories(Root / "bin");
        win32::Services().ProgramPath = [this] { return (Root / "bin" / "rebar-host").string(); };
    }
    void TearDown() override {
        win32::Services().ProgramPath = nullptr;
        if (Host) {
            EXPECT_TRUE(Host->Teardown().empty());
        }
        Host.reset();
        HeadlessTest::TearDown();
    }
    // The sample walker as the host's build stages it.
    void StageSampleWalker() {
        fs::create_directories(Root / "Support");
        fs::copy(SourceDir() / "samples" / "support" / "3DModel", Root / "Support" / "3DModel",
                 fs::copy_options::recursive);
    }
    bool Open(std::function<void(TViewer3DForm&)> Script) {
        return testing::OpenViewer(*Host, std::move(Script));
    }
    // The roaming button, its instruction box and the speed dialog set to Position and confirmed.
    static void StartRoaming(TViewer3DForm& F, int32_t Position) {
        win32::GetResponder().AnswerMessageBox(IDOK, "请设置照相机的路径");
        win32::GetResponder().DriveModal(
            [Position] {
                ASSERT_NE(CameraPathHeightSetForm, nullptr);
                TCameraPathHeightSetForm& D = *CameraPathHeightSetForm;
                Press(D.tbSpeed, D.tbSpeed->PositionToPixel(Position), D.tbSpeed->Height() / 2);
                EXPECT_EQ(D.tbSpeed->Position(), Position);
                EXPECT_EQ(D.lblSpeed->Caption(), "当前速度： " + std::to_string(Position));
                if (const char* dir = std::getenv("ROAMING_PICTURES"))
                    WritePng(std::string(dir) + "/speed.png", win32::CaptureWindow(D.Handle()));
                Press(D.btOk, D.btOk->Width() / 2, D.btOk->Height() / 2);
            },
            "设定漫游速度");
        ClickPart(F, "acSetCamera");
    }
    // Every command with something to do is enabled, or disabled.
    static void ExpectCommands(TViewer3DForm& F, bool Enabled, const std::string& When) {
        for (int32_t i = 0; i < F.ActionList1->ActionCount(); ++i) {
            auto* a = dynamic_cast<vcl::TCustomAction*>(F.ActionList1->Actions(i));
            if (a && a != F.acPlayPause && a->OnExecute) {
                EXPECT_EQ(a->Enabled(), Enabled) << a->Name() << When;
            }
        }
        for (int32_t i = 0; i < F.tbViewPort->Count(); ++i)
            EXPECT_EQ(F.tbViewPort->Items(i)->Enabled(), Enabled) << i << When;
    }
};

// The point a walk at Speed has reached after Distance metres along the nodes.
TVector3 PointAlong(const std::vector<TVector3>& Nodes, double Distance) {
    for (size_t i = 0; i + 1 < Nodes.size(); ++i) {
        const double l = glscene::Length(Nodes[i + 1] - Nodes[i]);
        if (Distance <= l) return Nodes[i] + (Nodes[i + 1] - Nodes[i]) * (Distance / l);
        Distance -= l;
    }
    return Nodes.back();
}

TEST_F(Roaming, AWalkOnOneFloorFollowsTheClickedPathBehindTheWalkerAndEndsInTheTopView) {
    StageSampleWalker();
    Open([&](TViewer3DForm& F) {
        TEdo3DViewer* v = F.Viewer();
        ASSERT_EQ(F.FShowFloors.size(), 1u);
        ASSERT_TRUE(v->Camera->HasModel) << "the sample walker loads from the support folder";
        StartRoaming(F, 20);
        ASSERT_EQ(v->Mode, vmRoaming);
        EXPECT_DOUBLE_EQ(v->Speed, 2.0);
        const double height = GlobalAppInfo->GetFloorElevation(GlobalAppInfo->ViewFloorNo) + 1;
        EXPECT_DOUBLE_EQ(v->PathHeight, height);
        ExpectCommands(F, false, " while the path is set");
        EXPECT_FALSE(F.acPlayPause->Enabled());
        EXPECT_EQ(v->Camera->CameraStyle, glscene::csOrthogonal);

        // East, then a left turn to the north, in the top view: through the south-east room of the plan.
        const int32_t w = v->Width(), hh = v->Height(), cx = w / 2, cy = hh / 2;
        const HWND h = v->Handle();
        for (const auto& [x, y] : {std::pair{w * 56 / 100, hh * 80 / 100},
                                   {w * 80 / 100, hh * 80 / 100},
                                   {w * 80 / 100, hh * 56 / 100}}) {
            win32::Click(h, win32::MouseButton::Left, x, y);
            Pump();
        }
        ASSERT_EQ(v->Path->NodeCount(), 3);
        std::vector<TVector3> nodes;
        for (int32_t i = 0; i < 3; ++i)
            nodes.push_back(v->Path->Nodes(i)->Position);
        for (const TVector3& n : nodes)
            EXPECT_DOUBLE_EQ(n.Z, height);
        EXPECT_GT(nodes[1].X - nodes[0].X, 0.5);
        EXPECT_NEAR(nodes[1].Y, nodes[0].Y, 1e-6);
        EXPECT_GT(nodes[2].Y - nodes[1].Y, 0.5);

        win32::GetResponder().AnswerMessageBox(IDYES, "是否结束设定路径？");
        win32::Click(h, win32::MouseButton::Right, cx, cy);
        Pump();
        ASSERT_TRUE(v->Walking);
        EXPECT_TRUE(F.acPlayPause->Enabled());
        EXPECT_EQ(v->PopupMenu, nullptr);
        EXPECT_EQ(v->Camera->CameraStyle, glscene::csPerspective);

        // A second of the clock is two of the walk: four metres at speed 2.
        const double first = glscene::Length(nodes[1] - nodes[0]);
        const int32_t toMiddle = static_cast<int32_t>(std::lround(first / 2 / 4 * 1000 / 10) * 10);
        Walk(toMiddle);
        const TVector3 at = v->Camera->TargetCube->Position;
        const TVector3 expected = PointAlong(nodes, toMiddle / 1000.0 * 4);
        EXPECT_NEAR(glscene::Length(at - expected), 0, 0.05) << at.X << " " << at.Y;
        EXPECT_DOUBLE_EQ(at.Z, height);
        const Picture east = Shot(v, "east");
        EXPECT_GT(CountNearCentre(east, 10, IsWalker), 200) << "the walker stands in front of the camera";

        // Past the left turn the camera has turned with the walker and still looks at its back.
        const int32_t pastTurn = static_cast<int32_t>(std::lround((first + 1.0) / 4 * 1000 / 10) * 10);
        Walk(pastTurn - toMiddle);
        const TVector3 turned = v->Camera->TargetCube->Position;
        EXPECT_NEAR(glscene::Length(turned - PointAlong(nodes, pastTurn / 1000.0 * 4)), 0, 0.05);
        const TVector3 look = v->Camera->TargetCube->AbsolutePosition() - v->Camera->AbsolutePosition();
        EXPECT_NEAR(look.X, 0, 1e-6);
        EXPECT_NEAR(look.Y, 1, 1e-6) << "the camera looks north, along the second leg";
        const Picture north = Shot(v, "north");
        EXPECT_GT(CountNearCentre(north, 10, IsWalker), 200);

        // A pause lets the element hints show; the walk stands still meanwhile.
        ClickPart(F, "tbxiPause");
        EXPECT_FALSE(v->Cadencer->Enabled());
        EXPECT_TRUE(v->HintManager->Active());
        EXPECT_TRUE(F.acShowProp->Enabled());
        EXPECT_EQ(F.acPlayPause->ImageIndex(), 35);
        EXPECT_EQ(F.acPlayPause->Hint(), "继续");
        ClickPart(F, "acShowProp");
        EXPECT_EQ(v->Mode, vmShowProp);
        // The pointer over the standing picture finds the elements' hints.
        bool hinted = false;
        for (int32_t y = hh / 8; y < hh && !hinted; y += hh / 8)
            for (int32_t x = w / 16; x < w && !hinted; x += w / 8) {
                win32::MouseMove(h, x, y);
                Pump();
                vcl::THintWindow* hint = v->HintManager->HintWindow;
                hinted = !v->LastHint.empty() && hint && hint->HandleAllocated() &&
                         IsWindowVisible(hint->Handle());
            }
        EXPECT_TRUE(hinted);
        Walk(500);
        EXPECT_EQ(v->Camera->TargetCube->Position, turned);

        ClickPart(F, "tbxiPause");
        EXPECT_TRUE(v->Cadencer->Enabled());
        EXPECT_FALSE(v->HintManager->Active());
        EXPECT_FALSE(F.acShowProp->Enabled());
        EXPECT_EQ(F.acPlayPause->Hint(), "暂停");

        // The end of the path asks for once more; No ends roaming.
        win32::GetResponder().AnswerMessageBox(IDNO, "再来一次？");
        const double total = first + glscene::Length(nodes[2] - nodes[1]);
        Walk(static_cast<int32_t>(total / 4 * 1000) + 200);
        EXPECT_EQ(win32::GetResponder().Pending(), 0u);
        EXPECT_FALSE(v->Walking);
        EXPECT_EQ(v->Mode, vmSelect);
        EXPECT_TRUE(F.acSelect->Checked());
        EXPECT_EQ(v->Camera->CameraStyle, glscene::csOrthogonal);
        EXPECT_EQ(v->Camera->Parent(), v->Camera->Scene()->Cameras());
        EXPECT_EQ(v->Camera->Direction, (TVector3{0, 0, -1}));
        EXPECT_FALSE(v->Camera->Walker->Visible);
        EXPECT_EQ(v->Path, nullptr);
        EXPECT_EQ(v->Movement->PathCount(), 0);
        EXPECT_FALSE(v->Cadencer->Enabled());
        EXPECT_EQ(v->PopupMenu, F.pmViewer);
        ExpectCommands(F, true, " after roaming");
        EXPECT_FALSE(F.acPlayPause->Enabled());
        Shot(v, "after");
    });
}

TEST_F(Roaming, AWindowClosedDuringAWalkGoesWithoutHarm) {
    StageSampleWalker();
    const bool result = Open([&](TViewer3DForm& F) {
        TEdo3DViewer* v = F.Viewer();
        StartRoaming(F, 10);
        const int32_t w = v->Width(), hh = v->Height();
        win32::Click(v->Handle(), win32::MouseButton::Left, w * 56 / 100, hh * 80 / 100);
        win32::Click(v->Handle(), win32::MouseButton::Left, w * 80 / 100, hh * 80 / 100);
        Pump();
        win32::GetResponder().AnswerMessageBox(IDYES, "是否结束设定路径？");
        win32::Click(v->Handle(), win32::MouseButton::Right, w / 2, hh / 2);
        Pump();
        ASSERT_TRUE(v->Walking);
        Walk(300);
        // The window goes with the walk under way; the cadencer's timer must not outlive it.
    });
    EXPECT_FALSE(result);
    Walk(300);
    EXPECT_EQ(Viewer3DForm, nullptr);
}

TEST_F(Roaming, RoamingRefusesTwoShownFloorsAndLeavesTheCommandsAlone) {
    Open([&](TViewer3DForm& F) {
        F.acTotalBuilding->Execute();
        ASSERT_GT(F.FShowFloors.size(), 1u);
        win32::GetResponder().AnswerMessageBox(IDOK, "请选择显示单层楼层, 然后再使用漫游功能。");
        ClickPart(F, "acSetCamera");
        EXPECT_EQ(win32::GetResponder().Log().back().Request.Caption, "提示");
        EXPECT_EQ(F.Viewer()->Mode, vmSelect);
        ExpectCommands(F, true, " after the refusal");
    });
}

} // namespace
} // namespace rebarscope
