// The projection dialog on a document view of two equal cubes at different depths, driven through the
// view's command and the slider's keys; the pictures show what each projection does to their sizes.
#include "fieldscope/view/ProjectionTypeDlg.h"

#include <gtest/gtest.h>

#include <cmath>

#include "fieldscope/view/ViewDialogHolder.h"
#include "fieldscope/view/testing/DocFixtures.h"
#include "fieldscope/view/testing/InputDriver.h"
#include "platform/win32/Input.h"
#include "platform/win32/Message.h"

using namespace testing_view;

namespace {

TEST(ProjectionArithmetic, AnglesAndSliderPositions) {
    // A top limit equal to the near distance is a right angle, the slider's wide end.
    EXPECT_FLOAT_EQ(ProjectionTypeDlg::CameraAngle(2.0f, 2.0f), 90.0f);
    EXPECT_EQ(ProjectionTypeDlg::SliderFromAngle(ProjectionTypeDlg::CameraAngle(2.0f, 2.0f)), 10000);
    struct Case {
        float angle;
        int position;
    };
    const Case cases[] = {{10.0f, 0}, {90.0f, 10000},  {50.0f, 5000}, {30.0f, 2500},
                          {5.0f, 0},  {120.0f, 10000}, {10.00079f, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(ProjectionTypeDlg::SliderFromAngle(c.angle), c.position) << c.angle;
    // A near distance of 0 is a half turn; a NaN stands at the narrow end.
    EXPECT_EQ(ProjectionTypeDlg::SliderFromAngle(ProjectionTypeDlg::CameraAngle(1.0f, 0.0f)), 10000);
    EXPECT_EQ(ProjectionTypeDlg::SliderFromAngle(std::nanf("")), 0);
    EXPECT_FLOAT_EQ(ProjectionTypeDlg::AngleFromSlider(5000), 50.0f);
    EXPECT_FLOAT_EQ(ProjectionTypeDlg::AngleFromSlider(0), 10.0f);
    EXPECT_FLOAT_EQ(ProjectionTypeDlg::NearFromAngle(3.0f, 50.0f),
                    static_cast<float>(3.0 / std::tan(25.0 * 3.14159265358979323846 / 180.0)));
}

class ProjectionDlgTest : public DocTest {
protected:
    void SetUp() override {
        DocTest::SetUp();
        ProjectionTypeDlg::Plug();
        float black[3] = {0, 0, 0};
        doc->SetPlainBakColor(black);
        doc->SetNeedLights(false);
        near_ = AddCube("near", 1, 0, 0, -1.2f, 0);
        far_ = AddCube("far", 0, 1, 0, 1.2f, -3);
        view = OpenWindow(200, 120);
        ASSERT_NE(view, nullptr);
        view->ShowDrawing(near_);
        view->ShowDrawing(far_);
        // Views open orthographic whatever their document says.
        view->SetProjectionTypeToPerspective(4.8f);
    }
    void TearDown() override {
        ViewDialogHolder::Instance().DestroyAll();
        DocTest::TearDown();
    }
    NamedFixture* AddCube(const char* name, float r, float g, float b, float x, float z) {
        NamedFixture* d = AddDrawing(name, r, g, b);
        FixtureDrawing& cube = d->quad;
        cube.shape = FixtureDrawing::Shape::Cube;
        cube.turned = false;
        cube.half = 0.5f;
        // Looking down z, the view's up is +x: side by side is along y.
        cube.cy = x;
        cube.z = z;
        cube.hasExtent = true;
        const double c[3] = {0, x, z};
        for (int i = 0; i < 3; ++i) {
            cube.extentMin[i] = c[i] - 0.5;
            cube.extentMax[i] = c[i] + 0.5;
        }
        return d;
    }
    ProjectionTypeDlg* Open() {
        Command(frames[0], 41009);
        auto* dlg = dynamic_cast<ProjectionTypeDlg*>(
            ViewDialogHolder::Instance().Dialog(ViewDialogHolder::Projection));
        if (dlg) {
            dlg->SetWindowPos(nullptr, 400, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
            win32::ProcessMessages();
        }
        return dlg;
    }
    HWND Item(int id) const {
        return GetDlgItem(ViewDialogHolder::Instance().Dialog(ViewDialogHolder::Projection)->m_hWnd, id);
    }
    void Press(int id) {
        testing_view::PressItem(ViewDialogHolder::Instance().Dialog(ViewDialogHolder::Projection)->m_hWnd,
                                id);
    }
    void SliderKey(int vk) {
        ::SetFocus(Item(IDC_PROJECTION_ANGLE));
        win32::KeyPress(vk);
        win32::ProcessMessages();
    }
    // The widths, in pixels, of the near (red) and far (green) cubes on the row through the picture's middle.
    std::pair<int, int> Widths() {
        const Picture p = PaintAndCapture(view);
        int red = 0, green = 0;
        const int y = p.Height / 2;
        for (int x = 0; x < p.Width; ++x) {
            const uint32_t c = p.Pixel(x, y) & 0xFFFFFF;
            if (Near(c, Rgb(255, 0, 0), 8)) ++red;
            if (Near(c, Rgb(0, 255, 0), 8)) ++green;
        }
        return {red, green};
    }
    bool Ortho() const {
        bool ortho = false;
        view->QueryProjectionType(ortho);
        return ortho;
    }

    NamedFixture* near_ = nullptr;
    NamedFixture* far_ = nullptr;
    FixtureDocView* view = nullptr;
};

TEST_F(ProjectionDlgTest, PerspectiveMakesTheFartherCubeNarrowerAndOrthographicMakesThemEqual) {
    // The cubes look along -z, side by side, one 3 units behind the other.
    const float down[3] = {0, 0, -1};
    view->SetViewDirection(const_cast<float*>(down));
    ProjectionTypeDlg* dlg = Open();
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->GetView(), view);
    ASSERT_FALSE(Ortho());
    EXPECT_EQ(IsDlgButtonChecked(dlg->m_hWnd, IDC_PROJECTION_PERSPECTIVE), BST_CHECKED);
    EXPECT_TRUE(IsWindowEnabled(Item(IDC_PROJECTION_ANGLE)));
    EXPECT_FALSE(IsWindowEnabled(Item(IDC_PROJECTION_RESET)));
    EXPECT_FALSE(IsWindowVisible(Item(IDC_PROJECTION_APPLY)));
    EXPECT_EQ(dlg->Slider().GetRangeMax(), 10000);
    // The slider stands at the view's camera angle.
    float l, r, b, t, n, f;
    view->QueryProjectionLimits(l, r, b, t, n, f);
    EXPECT_EQ(dlg->Slider().GetPos(),
              ProjectionTypeDlg::SliderFromAngle(ProjectionTypeDlg::CameraAngle(t, std::fabs(n))));

    const auto [nearWidth, farWidth] = Widths();
    EXPECT_GT(nearWidth, 5);
    EXPECT_LT(farWidth, nearWidth - 2) << nearWidth << " " << farWidth;

    Press(IDC_PROJECTION_ORTHOGRAPHIC);
    EXPECT_TRUE(Ortho());
    EXPECT_FALSE(IsWindowEnabled(Item(IDC_PROJECTION_ANGLE)));
    EXPECT_TRUE(IsWindowEnabled(Item(IDC_PROJECTION_RESET)));
    const auto [orthoNear, orthoFar] = Widths();
    EXPECT_GT(orthoNear, 5);
    EXPECT_LE(std::abs(orthoNear - orthoFar), 1) << orthoNear << " " << orthoFar;
    bool stored = false;
    float distance = 0;
    view->GetProjectionType(stored, distance);
    EXPECT_TRUE(stored) << "the document keeps the projection";

    // Reset goes back to the perspective of the attach and turns itself off.
    Press(IDC_PROJECTION_RESET);
    EXPECT_FALSE(Ortho());
    float l3, r3, b3, t3, n3, f3;
    view->QueryProjectionLimits(l3, r3, b3, t3, n3, f3);
    EXPECT_NEAR(ProjectionTypeDlg::CameraAngle(t3, std::fabs(n3)),
                ProjectionTypeDlg::CameraAngle(t, std::fabs(n)), 1e-3);
    EXPECT_EQ(IsDlgButtonChecked(dlg->m_hWnd, IDC_PROJECTION_PERSPECTIVE), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(dlg->m_hWnd, IDC_PROJECTION_ORTHOGRAPHIC), BST_UNCHECKED);
    EXPECT_FALSE(IsWindowEnabled(Item(IDC_PROJECTION_RESET)));
    EXPECT_EQ(Widths(), std::make_pair(nearWidth, farWidth));
}

TEST_F(ProjectionDlgTest, TheCameraAngleSliderSetsTheNearDistanceAndWidensThePerspective) {
    const float down[3] = {0, 0, -1};
    view->SetViewDirection(const_cast<float*>(down));
    ProjectionTypeDlg* dlg = Open();
    ASSERT_NE(dlg, nullptr);
    float l, r, b, top, n, f;
    view->QueryProjectionLimits(l, r, b, top, n, f);
    const int attachPosition = dlg->Slider().GetPos();

    // Position 5000 is a 50 degree angle: the near distance is the top limit over tan 25 degrees.
    dlg->Slider().SetPageSize(5000);
    SliderKey(VK_HOME);
    SliderKey(VK_NEXT);
    ASSERT_EQ(dlg->Slider().GetPos(), 5000);
    EXPECT_TRUE(IsWindowEnabled(Item(IDC_PROJECTION_RESET)));
    // The fit that follows moves the camera and its planes but keeps the angle.
    float l2, r2, b2, t2, n2, f2;
    view->QueryProjectionLimits(l2, r2, b2, t2, n2, f2);
    EXPECT_NEAR(ProjectionTypeDlg::CameraAngle(t2, std::fabs(n2)), 50.0f, 1e-3);

    // From narrow to wide the far cube shrinks against the near one, step by step.
    double last = 2.0;
    for (int step = 0; step <= 2; ++step) {
        SliderKey(step == 0 ? VK_HOME : VK_NEXT);
        const auto [nearWidth, farWidth] = Widths();
        WritePng("/tmp/fl-projection-" + std::to_string(step) + ".png", win32::CaptureClient(view->m_hWnd));
        ASSERT_GT(nearWidth, 0) << step;
        const double ratio = double(farWidth) / nearWidth;
        EXPECT_LT(ratio, last) << "position " << dlg->Slider().GetPos();
        last = ratio;
    }
    EXPECT_EQ(dlg->Slider().GetPos(), 10000);

    // Reset brings back the attach's near distance but leaves the slider where it is.
    Press(IDC_PROJECTION_RESET);
    view->QueryProjectionLimits(l2, r2, b2, t2, n2, f2);
    EXPECT_NEAR(ProjectionTypeDlg::CameraAngle(t2, std::fabs(n2)),
                ProjectionTypeDlg::CameraAngle(top, std::fabs(n)), 1e-3);
    EXPECT_EQ(dlg->Slider().GetPos(), 10000);
    EXPECT_NE(attachPosition, 10000);
}

TEST_F(ProjectionDlgTest, AnOrthographicViewOpensWithTheSliderOffAndCloseKeepsWhatWasApplied) {
    view->SetProjectionTypeToOrtho();
    ProjectionTypeDlg* dlg = Open();
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(IsDlgButtonChecked(dlg->m_hWnd, IDC_PROJECTION_ORTHOGRAPHIC), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(dlg->m_hWnd, IDC_PROJECTION_PERSPECTIVE), BST_UNCHECKED);
    EXPECT_FALSE(IsWindowEnabled(Item(IDC_PROJECTION_ANGLE)));
    Press(IDC_PROJECTION_PERSPECTIVE);
    EXPECT_FALSE(Ortho());
    EXPECT_TRUE(IsWindowEnabled(Item(IDC_PROJECTION_ANGLE)));
    win32::ProcessMessages();
    WritePng("/tmp/fl-projection-dialog.png", win32::CaptureWindow(dlg->m_hWnd));
    // No view, or the same view again, changes nothing.
    dlg->SetView(nullptr);
    dlg->SetView(view);
    EXPECT_TRUE(IsWindowEnabled(Item(IDC_PROJECTION_RESET)));
    Press(IDCANCEL);
    EXPECT_FALSE(IsWindow(dlg->m_hWnd));
    EXPECT_FALSE(Ortho());
}

} // namespace
