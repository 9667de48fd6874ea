// The 3D view in a frame on the headless window system: construction and the OpenGL layer, the window
// class, the first-update camera and lights, the settings the setters write, the background and the paint
// passes checked on captured pixels, abandoned refreshes, stereo eye pictures, the draw list, the sub-view
// grouping and its rectangle cache, and the desktop messages.
#include "fieldscope/view/Fieldscope.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cfloat>
#include <cmath>
#include <functional>

#include "fieldscope/render/FieldscopeDefaults.h"
#include "fieldscope/render/GDI3DDevice.h"
#include "fieldscope/render/RendBuf3DDevice.h"
#include "fieldscope/render/VkiPosition.h"
#include "fieldscope/view/testing/FixtureColorKey.h"
#include "fieldscope/view/testing/FixtureDrawing.h"
#include "fieldscope/view/testing/ViewHost.h"
#include "platform/mfc/Module.h"
#include "platform/talmek/I18n.h"
#include "platform/vki/FBuffer.h"
#include "platform/vki/IActor.h"
#include "platform/vki/OpenGLDev.h"
#include "platform/vki/RendBuf.h"
#include "platform/win32/Message.h"
#include "platform/win32/Paint.h"
#include "platform/win32/System.h"
#include "platform/win32/testing/MemoryCanvas.h"
#include "platform/zorvik/Assert.h"
#include "platform/zorvik/DebugLog.h"
#include "platform/zorvik/Ids.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using namespace testing_view;

namespace testing_view {
IMPLEMENT_DYNCREATE(CViewTestDoc, CDocument)
} // namespace testing_view

namespace {

// A view that shows what the tests look at: its drawing function, the sub-view grouping and the cache.
class CProbeView : public CFieldscope {
    DECLARE_DYNCREATE(CProbeView)
public:
    using CFieldscope::GetDrawFun;
    using CFieldscope::GetSubViewRenderControllerAt;
    using CFieldscope::GetSubViewVisibleDrawingMap;
    using CFieldscope::NotifyOnSubviewScreenLayoutChange;
    void CustomOnDrawListChanged(const DrawingList* added, const DrawingList* removed) override {
        notices.push_back({added ? *added : DrawingList{}, removed ? *removed : DrawingList{}});
    }
    struct Notice {
        DrawingList added, removed;
    };
    std::vector<Notice> notices;
};
IMPLEMENT_DYNCREATE(CProbeView, CFieldscope)

class CStereoView : public CProbeView {
    DECLARE_DYNCREATE(CStereoView)
public:
    bool GetStereoMode() const override { return true; }
};
IMPLEMENT_DYNCREATE(CStereoView, CProbeView)

// A sub-view controller over a fixed part of the window (y up, as sub-views give it).
class FakeController : public ISubViewRenderController {
public:
    explicit FakeController(CRect viewport) : m_viewport(viewport) {}
    void* QueryInterface(int) override { return nullptr; }
    long GetSubViewID() const override { return 7; }
    std::unique_ptr<IVtlContext> SetupDrawFun(IDraw3DDevice&) override {
        ++setups;
        return nullptr;
    }
    void GetMaxProjectionLimits(float&, float&, float&, float&, float&, float&) const override {}
    void GetCurrentProjectionLimits(float&, float&, float&, float&, float&, float&) const override {}
    void GetViewportOfSubView(CRect& viewport, const IDraw3DDevice&) const override { viewport = m_viewport; }
    bool MaintainProjectionAspectRatioWhileInteracting() const override { return true; }
    bool SupportsDynamicViewInteraction() const override { return true; }
    void SetProjectionIntersectWithBounds(float, float, float, float, float, float) override {}
    void UpdateProjectionLimitsToFitAllDrawings() override {}
    void UpdateCameraSettingsFrom(vgl_DrawFun*) override {}
    void SyncVisualContentWithProjection(const IFieldscopeContext*) override {}
    CRect m_viewport;
    int setups = 0;
};

bool HasLine(const CDebugLogCapture& log, const wchar_t* text) {
    for (const auto& line : log.Lines())
        if (line.text == AString(text)) return true;
    return false;
}

class FieldscopeTest : public ViewTest {
protected:
    CProbeView* Open(int width = 200, int height = 200, CRuntimeClass* viewClass = nullptr) {
        host = std::make_unique<ViewHost>(viewClass ? viewClass : RUNTIME_CLASS(CProbeView), width, height);
        auto* view = dynamic_cast<CProbeView*>(host->view);
        EXPECT_NE(view, nullptr);
        return view;
    }
    void TearDown() override {
        host.reset();
        ViewTest::TearDown();
    }
    static void SetPlain(CFieldscope* view, float r, float g, float b) {
        float rgb[3] = {r, g, b};
        view->SetPlainBakColor(rgb);
    }

    std::unique_ptr<ViewHost> host;
    std::vector<std::string> log;
};

// ---- Construction and window

TEST_F(FieldscopeTest, FirstViewConnectsTheOpenGLLayerAndTheLastDisconnects) {
    ASSERT_FALSE(vgl_OpenGLDevIsConnected());
    auto first = std::make_unique<ViewHost>(RUNTIME_CLASS(CProbeView), 100, 100);
    EXPECT_TRUE(vgl_OpenGLDevIsConnected());
    auto second = std::make_unique<ViewHost>(RUNTIME_CLASS(CProbeView), 100, 100);
    EXPECT_THAT(CFieldscope::views_list, ElementsAre(first->view, second->view));
    first.reset();
    EXPECT_TRUE(vgl_OpenGLDevIsConnected()) << "another view still draws";
    EXPECT_THAT(CFieldscope::views_list, ElementsAre(second->view));
    second.reset();
    EXPECT_FALSE(vgl_OpenGLDevIsConnected());
}

TEST_F(FieldscopeTest, ViewWindowsHaveTheirOwnDeviceContextAndClipChildren) {
    CProbeView* view = Open();
    char name[32] = {};
    GetClassName(view->m_hWnd, name, sizeof name);
    EXPECT_STREQ(name, "FIELDSCOPE");
    WNDCLASSEX wc;
    ASSERT_TRUE(GetClassInfoEx(AfxGetInstanceHandle(), "FIELDSCOPE", &wc));
    EXPECT_TRUE(wc.style & CS_OWNDC);
    const DWORD style = static_cast<DWORD>(GetWindowLong(view->m_hWnd, GWL_STYLE));
    EXPECT_EQ(style & (WS_CLIPCHILDREN | WS_CLIPSIBLINGS), DWORD(WS_CLIPCHILDREN | WS_CLIPSIBLINGS));
    EXPECT_TRUE(CFieldscope::s_classRegistered);
    EXPECT_STREQ(RUNTIME_CLASS(CFieldscope)->m_lpszClassName, "CFieldscope");
}

TEST_F(FieldscopeTest, AFailedOpenGLConnectionShowsTheMessageAndMakesNoWindow) {
    CProbeView* first = Open(100, 100);
    ASSERT_NE(first, nullptr);
    vgl_OpenGLDevDisconnect(); // the next view's window cannot take OpenGL
    win32::GetResponder().AnswerMessageBox(IDOK, "Failed to initialize an OpenGL view.");
    CDebugLogCapture debug;
    ViewHost failed(RUNTIME_CLASS(CProbeView), 100, 100);
    EXPECT_EQ(failed.view, nullptr);
    ASSERT_FALSE(win32::GetResponder().Log().empty());
    const win32::WaitRequest& box = win32::GetResponder().Log().back().Request;
    EXPECT_EQ(box.Flags & 0xF0, 0x30u);
    EXPECT_NE(box.Text.find("Minimum requirements\nfor OpenGL are listed in the Online Help."),
              std::string::npos);
    EXPECT_TRUE(HasLine(debug, L"Fieldscope Creation: Starting...\n"));
    EXPECT_TRUE(HasLine(debug, L"Fieldscope Creation: Connecting VKI to hWnd\n"));
    EXPECT_TRUE(HasLine(debug, L"Fieldscope Creation: VKI connection FAILED!!\n"));
    failed.Close();
    EXPECT_THAT(CFieldscope::views_list, ElementsAre(first)) << "the failed view went with its window";
}

TEST_F(FieldscopeTest, FirstUpdateSetsTheProjectionDepthModesAndLights) {
    CProbeView* view = Open(800, 400);
    vgl_DrawFun* df = view->GetDrawFun();
    float limits[6];
    df->GetFloat(VGL_PROJLIMITS, limits);
    EXPECT_THAT(limits, ElementsAre(-2, 2, -1, 1, 4.8f, 10));
    int32_t type = -1;
    df->GetInteger(VGL_PROJTYPE, &type);
    EXPECT_EQ(type, VGL_PROJ_ORTHO);
    EXPECT_EQ(df->GetMode(VGL_ZBUFFER), 1);
    EXPECT_EQ(df->GetMode(VGL_POLYGONOFFSET), 1);
    float depth[2];
    df->GetFloat(VGL_DEPTHRANGE, depth);
    EXPECT_THAT(depth, ElementsAre(0, 1));
    EXPECT_EQ(view->GetDragMode(), 41000u);
    EXPECT_EQ(vgl_IActorGetParami(view->GetInteractor(), 8), 2);
    EXPECT_EQ(view->GetInteractor()->refresh, &CFieldscope::IActorNeedsRefresh);
    EXPECT_NE(view->GetScreenDevice(), nullptr);

    // The stored distant lights (0.2, 0.4, 1) and (-0.2, -0.4, -1) shine towards the origin.
    df->MakeCurrent();
    float position[4];
    glGetLightfv(GL_LIGHT1, GL_POSITION, position);
    EXPECT_THAT(position, ElementsAre(-0.2f, -0.4f, -1.0f, 0.0f));
    glGetLightfv(GL_LIGHT2, GL_POSITION, position);
    EXPECT_THAT(position, ElementsAre(0.2f, 0.4f, 1.0f, 0.0f));
    EXPECT_TRUE(glIsEnabled(GL_LIGHT1));
    EXPECT_FALSE(glIsEnabled(GL_LIGHT3));
    EXPECT_EQ(df->GetMode(VGL_LIGHTING), 1);
}

TEST_F(FieldscopeTest, InteractorIsTiedToTheViewsDrawingFunction) {
    CProbeView* view = Open();
    vgl_IActor* iactor = view->GetInteractor();
    EXPECT_EQ(vgl_IActorGetDrawFun(iactor), view->GetDrawFun());
    for (auto [type, value] : {std::pair{1, 0}, {22, 1}, {23, 1}, {18, 1}})
        EXPECT_EQ(vgl_IActorGetParami(iactor, type), value) << type;
    float nine = 0;
    EXPECT_TRUE(vgl_IActorGetParamfv(iactor, 9, &nine, 1));
    EXPECT_EQ(nine, 1.0f);
    EXPECT_EQ(CFieldscope::ID_IactorMap.at(41013), 10);
    EXPECT_EQ(CFieldscope::ID_IactorMap.at(41003), 29);
}

// ---- Lights and the settings store

TEST_F(FieldscopeTest, SetDistantLightAppendsAtTheCountAndRefusesBeyond) {
    CProbeView* view = Open();
    const short n = view->GetNumDistantLights();
    float colour[3] = {0.1f, 0.2f, 0.3f}, position[3] = {1, 2, 3};
    view->SetDistantLight(n, colour, position);
    EXPECT_EQ(view->GetNumDistantLights(), n + 1);
    float c[3], p[3];
    view->GetDistantLight(n, c, p);
    EXPECT_THAT(c, ElementsAre(0.1f, 0.2f, 0.3f));
    EXPECT_THAT(p, ElementsAre(1, 2, 3));

    CAssertCapture asserts;
    float other[3] = {9, 9, 9};
    view->SetDistantLight(static_cast<short>(n + 2), other, other);
    EXPECT_TRUE(asserts.Has("false"));
    EXPECT_EQ(view->GetNumDistantLights(), n + 1);
}

TEST_F(FieldscopeTest, WhichSettersWriteTheSettingsStore) {
    CProbeView* view = Open();
    float rgb[3] = {0.2f, 0.3f, 0.4f}, rgb2[3] = {0.5f, 0.6f, 0.7f};
    struct Row {
        const char* setter;
        std::function<void()> call;
        int saves;
    };
    const Row rows[] = {
        {"SetAmbientLight", [&] { view->SetAmbientLight(rgb); }, 1},
        {"SetNumDistantLights", [&] { view->SetNumDistantLights(1); }, 1},
        {"SetPlainBakColor", [&] { view->SetPlainBakColor(rgb); }, 1},
        {"SetGradientBakColor", [&] { view->SetGradientBakColor(rgb, rgb2); }, 1},
        {"SetDistantLight existing", [&] { view->SetDistantLight(0, rgb, rgb2); }, 1},
        {"SetDistantLight appended", [&] { view->SetDistantLight(view->GetNumDistantLights(), rgb, rgb2); },
         2},
        {"SetSpecularIntensity", [&] { view->SetSpecularIntensity(0.5f); }, 0},
        {"SetSpecularShininess", [&] { view->SetSpecularShininess(20); }, 0},
        {"SetNeedLights", [&] { view->SetNeedLights(false); }, 0},
    };
    for (const Row& row : rows) {
        const int before = desktop.Saves();
        row.call();
        EXPECT_EQ(desktop.Saves() - before, row.saves) << row.setter;
    }
    EXPECT_EQ(view->GetSpecularIntensity(), 0.5f);
    EXPECT_FALSE(view->GetNeedLights());
    // The lighting switch reaches the store when a view window goes, whether or not anything changed.
    const int before = desktop.Saves();
    host->Close();
    EXPECT_EQ(desktop.Saves() - before, 1);
    EXPECT_EQ(desktop.ReadIntSetting(0, CFieldscopeDefaults::GetDefaultRegistryPath(), L"UseLighting", -1),
              0);
}

// ---- Background and passes on pixels

TEST_F(FieldscopeTest, PlainBackgroundFillsTheCornersAndGradientRunsBottomToTop) {
    CProbeView* view = Open(160, 120);
    SetPlain(view, 0, 0.5f, 1);
    host->Paint();
    Picture shot = host->Capture();
    for (auto [x, y] : {std::pair{0, 0}, {159, 0}, {0, 119}, {159, 119}})
        EXPECT_TRUE(Near(At(shot, x, y), Rgb(0, 128, 255))) << x << "," << y;

    float lower[3] = {1, 0, 0}, upper[3] = {0, 0, 1};
    view->SetGradientBakColor(lower, upper);
    ASSERT_FALSE(view->IsPlainBakColor());
    host->Paint();
    shot = host->Capture();
    EXPECT_TRUE(Near(At(shot, 5, 0), Rgb(255, 0, 0)));
    EXPECT_TRUE(Near(At(shot, 5, 119), Rgb(0, 0, 255)));
    EXPECT_TRUE(Near(At(shot, 80, 60), Rgb(128, 0, 127), 3)) << std::hex << At(shot, 80, 60);

    // A render-buffer picture gets the gradient too, not the window.
    CRendBuf3DDevice rendBuf(view);
    view->InitializeDeviceAttributesFromScreen(rendBuf.GetDrawFun());
    view->DrawBackground(rendBuf.GetDrawFun());
    rendBuf.GetDrawFun()->Flush();
    const Picture picture = vgl_FBufferPixels(rendBuf.GetFBuffer());
    EXPECT_TRUE(Near(At(picture, 5, 0), Rgb(255, 0, 0)));
    EXPECT_TRUE(Near(At(picture, 150, 119), Rgb(0, 0, 255)));
}

TEST_F(FieldscopeTest, ALitCubeChangesWhenLightingIsSwitchedOff) {
    CProbeView* view = Open();
    SetPlain(view, 0, 0, 0);
    FixtureDrawing cube("cube", &log);
    cube.shape = FixtureDrawing::Shape::Cube;
    cube.colour[0] = cube.colour[1] = cube.colour[2] = 0.8f;
    view->AddDrawObject(&cube, true);
    host->Paint();
    const Picture lit = host->Capture();
    view->SetNeedLights(false);
    host->Paint();
    const Picture flat = host->Capture();
    EXPECT_NE(At(lit, 100, 100), 0u) << "the cube covers the centre";
    int differing = 0;
    for (int y = 40; y < 160; y += 4)
        for (int x = 40; x < 160; x += 4)
            if (!Near(At(lit, x, y), At(flat, x, y), 4)) ++differing;
    EXPECT_GT(differing, 50);
    EXPECT_TRUE(Near(At(flat, 100, 100), Rgb(204, 204, 204))) << "unlit faces keep their colour";
}

TEST_F(FieldscopeTest, TranslucentQuadBlendsOnTheScreenButNotOnAGDIDevice) {
    CProbeView* view = Open();
    SetPlain(view, 1, 1, 1);
    view->SetNeedLights(false);
    FixtureDrawing red("red", &log), blue("blue", &log);
    red.z = -8;
    blue.colour[0] = 0;
    blue.colour[2] = 1;
    blue.transparency = 0.5f;
    blue.z = -6;
    view->AddDrawObject(&red, false);
    view->AddDrawObject(&blue, false);
    host->Paint();
    const Picture screen = host->Capture();
    EXPECT_TRUE(Near(At(screen, 100, 100), Rgb(128, 0, 127), 3)) << std::hex << At(screen, 100, 100);
    EXPECT_TRUE(Near(At(screen, 10, 10), Rgb(255, 255, 255)));

    win32::testing::MemoryCanvas canvas(200, 200, Rgb(0, 255, 0));
    CGDI3DDevice gdi(CDC::FromHandle(canvas.Dc), view);
    view->InitializeDeviceAttributesFromScreen(gdi.GetDrawFun());
    view->DrawBackground(gdi.GetDrawFun());
    log.clear();
    EXPECT_TRUE(view->RefreshTo(&gdi));
    gdi.GetDrawFun()->Flush();
    EXPECT_EQ(canvas.At(100, 100) & 0xFFFFFF, Rgb(255, 0, 0)) << "no blended pass on GDI";
    EXPECT_THAT(log, ElementsAre("red:opaque", "blue:opaque", "red:2d", "blue:2d"));
}

TEST_F(FieldscopeTest, PassOrderAndTheBlendModesOfEachPass) {
    CProbeView* view = Open();
    FixtureDrawing a("a", &log), b("b", &log);
    view->AddDrawObject(&a, false);
    view->AddDrawObject(&b, false);
    host->Paint();
    EXPECT_THAT(
        log, ElementsAre("a:opaque", "b:opaque", "a:blended", "b:blended", "a:2d", "b:2d", "a:gdi", "b:gdi"));
    EXPECT_EQ(a.m_modesInOpaque, std::make_pair(0, 1));
    EXPECT_EQ(a.m_modesInBlended, std::make_pair(1, 0));
    vgl_DrawFun* df = view->GetDrawFun();
    EXPECT_EQ(df->GetMode(VGL_ALPHABLEND), 0);
    EXPECT_EQ(df->GetMode(VGL_ZBUFFERWRITE), 1);
    EXPECT_FALSE(GetUpdateRect(view->m_hWnd, nullptr, FALSE))
        << "a completed refresh leaves nothing to paint";
    EXPECT_FALSE(view->IsFitZDepthPending());
    EXPECT_EQ(view->GetInteractor()->refresh, &CFieldscope::IActorNeedsRefresh)
        << "given back after the paint";
}

// Each way of abandoning the opaque pass: the rest of the 3D and 2D work is skipped, the partial picture is
// still shown, the GDI pass still runs and a new paint is pending.
TEST_F(FieldscopeTest, AnAbandonedRefreshSkipsTheRestButSwapsAndRunsTheGDIPass) {
    struct Row {
        const char* what;
        std::function<void(FixtureDrawing&, CFieldscope&)> arrange;
        const wchar_t* line;
        // An abort flag that stays set also ends the GDI pass after its first drawing.
        bool flagStaysSet = true;
    };
    const Row rows[] = {
        {"drawing answers false", [](FixtureDrawing& d, CFieldscope&) { d.answerFalse = true; },
         L"Refresh to Dev3D is aborted\n", false},
        {"device aborted", [](FixtureDrawing& d, CFieldscope&) { d.setAbort = true; },
         L"Dev3D returns that refresh is aborted\n"},
        {"a click queued during a long drag",
         [](FixtureDrawing& d, CFieldscope& v) {
             v.GetScreenDevice()->SetIsDragging(true);
             d.takesMs = 500;
             PostMessage(v.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
         },
         L"Dev3D returns that refresh is aborted\n"},
    };
    CProbeView* view = Open();
    SetPlain(view, 1, 1, 1);
    view->SetNeedLights(false);
    for (const Row& row : rows) {
        FixtureDrawing first("first", &log), second("second", &log);
        row.arrange(first, *view);
        view->AddDrawObject(&first, false);
        view->AddDrawObject(&second, false);
        ValidateRect(view->m_hWnd, nullptr);
        log.clear();
        CDebugLogCapture debug;
        host->Paint();
        if (row.flagStaysSet)
            EXPECT_THAT(log, ElementsAre("first:opaque", "first:gdi")) << row.what;
        else
            EXPECT_THAT(log, ElementsAre("first:opaque", "first:gdi", "second:gdi")) << row.what;
        EXPECT_TRUE(HasLine(debug, row.line)) << row.what;
        EXPECT_TRUE(HasLine(debug, L"CFieldscope::RefreshMono aborted!\n")) << row.what;
        EXPECT_TRUE(GetUpdateRect(view->m_hWnd, nullptr, FALSE)) << row.what;
        EXPECT_TRUE(Near(At(host->Capture(), 100, 100), Rgb(255, 0, 0))) << row.what << ": swapped";
        MSG msg;
        while (PeekMessage(&msg, nullptr, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_REMOVE)) {
        }
        view->GetScreenDevice()->SetIsDragging(false);
        view->RemoveAllDrawObjects(false);
        ValidateRect(view->m_hWnd, nullptr);
    }
}

TEST_F(FieldscopeTest, APaintWithoutAScreenDeviceIsReportedAndDrawsNothing) {
    CProbeView* view = Open();
    view->DeleteScreenDevice(view->GetScreenDevice());
    EXPECT_EQ(view->GetScreenDevice(), nullptr);
    FixtureDrawing a("a", &log);
    view->AddDrawObject(&a, false);
    CAssertCapture asserts;
    host->Paint();
    EXPECT_TRUE(asserts.Has("pScrDev"));
    EXPECT_TRUE(log.empty());
}

// Pixels that differ between two pictures of the same size.
int Differing(const Picture& a, const Picture& b) {
    int n = 0;
    for (int y = 0; y < a.Height; ++y)
        for (int x = 0; x < a.Width; ++x)
            if (a.Pixel(x, y) != b.Pixel(x, y)) ++n;
    return n;
}

TEST_F(FieldscopeTest, TheLanternShowsOnlyAfterACompletedRefresh) {
    CProbeView* view = Open();
    SetPlain(view, 0, 0, 0);
    FixtureDrawing quad("quad", &log);
    quad.x0 = quad.y0 = -0.1f;
    quad.x1 = quad.y1 = 0.1f;
    view->AddDrawObject(&quad, false);
    host->Paint();
    const Picture without = host->Capture();

    VkiPosition lantern;
    view->StartPositioningLantern(&lantern);
    EXPECT_TRUE(view->IsShowingLantern());
    host->Paint();
    EXPECT_GT(Differing(host->Capture(), without), 20) << "the lantern is drawn";

    quad.answerFalse = true;
    host->Paint();
    EXPECT_EQ(Differing(host->Capture(), without), 0) << "no lantern over an abandoned refresh";
    quad.answerFalse = false;

    view->StopPositioningLantern();
    host->Paint();
    EXPECT_EQ(Differing(host->Capture(), without), 0);
    CAssertCapture asserts;
    view->StartPositioningLantern(nullptr);
    EXPECT_TRUE(asserts.Has("pos"));
    EXPECT_FALSE(view->IsShowingLantern());
    host->Paint();
}

// Keys are drawn in the 2D pass and only while the host lets them and one of their drawings is shown.
TEST_F(FieldscopeTest, ColourKeysShowWhileTheirDrawingsShow) {
    CProbeView* view = Open(240, 200);
    SetPlain(view, 0, 0, 0);
    FixtureDrawing quad("quad", nullptr), other("other", nullptr);
    quad.x0 = quad.y0 = 0.8f;
    quad.x1 = quad.y1 = 0.9f;
    view->AddDrawObject(&quad, false);
    host->Paint();
    const Picture bare = host->Capture();

    FixtureColorKey key(AString(L"Stress"));
    key.drawings = {&other};
    view->AddColorKey(&key);
    host->Paint();
    EXPECT_EQ(Differing(host->Capture(), bare), 0) << "none of its drawings is shown";

    key.drawings = {&other, &quad};
    host->Paint();
    const Picture shown = host->Capture();
    EXPECT_GT(Differing(shown, bare), 100);
    WritePng("fieldscope-view-colour-key.png", shown);
    // The key's box stands at its position (0, 0), the window's top-left corner.
    int inkRows = 0;
    for (int y = 150; y < 200; ++y)
        if (At(shown, 10, y) != 0) ++inkRows;
    EXPECT_GT(inkRows, 10);

    key.displayable = false;
    host->Paint();
    EXPECT_EQ(Differing(host->Capture(), bare), 0) << "the host hides it";
    key.displayable = true;

    view->RemoveColorKey(&key);
    host->Paint();
    EXPECT_EQ(Differing(host->Capture(), bare), 0);
}

// ---- Stereo

// The column of the first pixel, from the left, that is not the background on the middle row.
int LeftEdge(const Picture& picture, int y, uint32_t background) {
    for (int x = 0; x < picture.Width; ++x)
        if (!Near(At(picture, x, y), background, 8)) return x;
    return -1;
}

TEST_F(FieldscopeTest, StereoDrawsTwoEyePicturesShiftedByTheEyeSeparation) {
    CProbeView* view = Open(400, 400, RUNTIME_CLASS(CStereoView));
    ASSERT_TRUE(view->GetStereoMode());
    SetPlain(view, 0, 0, 0);
    view->SetNeedLights(false);
    vgl_DrawFun* df = view->GetDrawFun();
    int32_t type = -1;
    df->GetInteger(VGL_PROJTYPE, &type);
    EXPECT_EQ(type, VGL_PROJ_PERSPEC) << "a stereo view starts in perspective";

    // Near 1 and far 9: focal length 5, eye separation 0.125, frustum shift 0.025. A quad edge at x = 0 and
    // depth 1.25 lands 2·1·0.125·(1/5 − 1/1.25)/2 = −0.075 of the half width away: 15 pixels each way.
    df->ProjFrustum(-1, 1, -1, 1, 1, 9);
    FixtureDrawing quad("quad", &log);
    quad.x0 = 0;
    quad.x1 = 0.5f;
    quad.y0 = -0.2f;
    quad.y1 = 0.2f;
    quad.z = -1.25f;
    quad.colour[0] = quad.colour[1] = quad.colour[2] = 1;
    view->AddDrawObject(&quad, false);
    host->Paint();
    const Picture right = host->Capture();
    const Picture left = view->GetOpenGLDevice()->LeftEyePixels();
    EXPECT_NEAR(LeftEdge(right, 200, 0), 185, 1);
    EXPECT_NEAR(LeftEdge(left, 200, 0), 215, 1);
    EXPECT_EQ(df->GetMode(VGL_LEFTBUFFER), 1) << "the left buffer stays selected";
    float limits[6];
    df->GetFloat(VGL_PROJLIMITS, limits);
    EXPECT_THAT(limits, ElementsAre(-1, 1, -1, 1, 1, 9)) << "the camera is as it was";
    EXPECT_THAT(
        log, ElementsAre("quad:opaque", "quad:blended", "quad:2d", "quad:opaque", "quad:blended", "quad:2d"))
        << "no GDI pass in stereo";
}

TEST_F(FieldscopeTest, StereoWithoutAFocalPlaneInFrontPaintsOnePicture) {
    CProbeView* view = Open(200, 200, RUNTIME_CLASS(CStereoView));
    SetPlain(view, 0, 0, 0);
    view->SetNeedLights(false);
    view->GetDrawFun()->ProjOrtho(-1, 1, -1, 1, -10, 5);
    FixtureDrawing quad("quad", &log);
    quad.z = 0;
    view->AddDrawObject(&quad, false);
    CAssertCapture asserts;
    host->Paint();
    EXPECT_TRUE(asserts.Has("focallength > 0"));
    EXPECT_TRUE(Near(At(host->Capture(), 100, 100), Rgb(255, 0, 0)));
    EXPECT_EQ(At(view->GetOpenGLDevice()->LeftEyePixels(), 100, 100), 0u);
    EXPECT_THAT(log, ElementsAre("quad:opaque", "quad:blended", "quad:2d", "quad:gdi"));
}

// ---- Draw list

TEST_F(FieldscopeTest, DrawListKeepsDuplicatesRemovesEveryCopyAndReplacesAtTheEnd) {
    CProbeView* view = Open();
    FixtureDrawing a("a", nullptr), b("b", nullptr), c("c", nullptr);
    host->Paint(); // clears the pending depth fit
    ASSERT_FALSE(view->IsFitZDepthPending());

    view->AddDrawObject(&a, false);
    view->AddDrawObject(std::list<const IDrawing3D*>{&b, &a}, false);
    EXPECT_THAT(view->GetVisibleDrawings(), ElementsAre(&a, &b, &a));
    EXPECT_TRUE(view->IsFitZDepthPending());
    EXPECT_FALSE(GetUpdateRect(view->m_hWnd, nullptr, FALSE)) << "not asked to invalidate";

    host->Paint();
    view->RemoveDrawObject(&a, true);
    EXPECT_THAT(view->GetVisibleDrawings(), ElementsAre(&b));
    EXPECT_FALSE(view->IsFitZDepthPending()) << "removing needs no depth fit";
    EXPECT_TRUE(GetUpdateRect(view->m_hWnd, nullptr, FALSE));

    view->RemoveDrawObject(&c, false);
    EXPECT_FALSE(view->ReplaceDrawObject(&c, &a, false));
    view->AddDrawObject(&c, false);
    EXPECT_TRUE(view->ReplaceDrawObject(&b, &a, false));
    EXPECT_THAT(view->GetVisibleDrawings(), ElementsAre(&c, &a));
    EXPECT_TRUE(view->IsDisplayed(&a));
    EXPECT_FALSE(view->IsDisplayed(&b));
    view->AddDrawObject(std::list<const IDrawing3D*>{}, false);
    view->RemoveAllDrawObjects(false);
    EXPECT_TRUE(view->GetVisibleDrawings().empty());

    using L = std::list<const IDrawing3D*>;
    ASSERT_EQ(view->notices.size(), 7u) << "the empty add and the failed replace notify nobody";
    const std::pair<L, L> expected[] = {{{&a}, {}}, {{&b, &a}, {}}, {{}, {&a}},    {{}, {&c}},
                                        {{&c}, {}}, {{&a}, {&b}},   {{}, {&c, &a}}};
    for (size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(view->notices[i].added, expected[i].first) << i;
        EXPECT_EQ(view->notices[i].removed, expected[i].second) << i;
    }
}

TEST_F(FieldscopeTest, ChangedDrawingsAskForADepthFitAndAnErasingPaint) {
    CProbeView* view = Open();
    FixtureDrawing a("a", nullptr);
    host->Paint();
    view->OnDrawingHasChanged(&a, false);
    EXPECT_TRUE(view->IsFitZDepthPending());
    EXPECT_FALSE(GetUpdateRect(view->m_hWnd, nullptr, FALSE));
    view->OnDrawingHasChanged(std::vector<IDrawing3D*>{&a}, true);
    EXPECT_TRUE(GetUpdateRect(view->m_hWnd, nullptr, FALSE));
    CAssertCapture asserts;
    view->OnDrawingHasChanged(nullptr, false);
    view->OnDrawingHasChanged(std::vector<IDrawing3D*>{}, false);
    EXPECT_TRUE(asserts.Has("drawObj"));
    EXPECT_TRUE(asserts.Has("drawVec.size()"));
}

// ---- Sub-views

TEST_F(FieldscopeTest, DrawingsAreGroupedByControllerInListOrder) {
    CProbeView* view = Open();
    FakeController one(CRect(0, 200, 100, 0)), two(CRect(100, 200, 200, 0));
    FixtureDrawing a("a", &log), b("b", &log), c("c", &log), d("d", &log);
    b.controller = &one;
    c.controller = &two;
    d.controller = &one;
    view->AddDrawObject(std::list<const IDrawing3D*>{&a, &b, &c, &d}, false);
    CFieldscope::SubViewDrawingMap map;
    view->GetSubViewVisibleDrawingMap(map);
    ASSERT_EQ(map.size(), 3u);
    EXPECT_THAT(map[view], ElementsAre(&a));
    EXPECT_THAT(map[&one], ElementsAre(&b, &d));
    EXPECT_THAT(map[&two], ElementsAre(&c));
    host->Paint();
    EXPECT_EQ(one.setups, 2) << "once per 3D pass";
    // Controllers come in pointer order; drawings of one controller keep list order.
    std::vector<ISubViewRenderController*> order;
    for (auto& [controller, drawings] : map)
        order.push_back(controller);
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
}

TEST_F(FieldscopeTest, SubViewCacheFlipsRectanglesAndFindsHalfOpen) {
    CProbeView* view = Open(200, 100);
    FakeController lower(CRect(0, 40, 50, 0)), upper(CRect(50, 100, 200, 60));
    FixtureDrawing a("a", nullptr), b("b", nullptr), plain("plain", nullptr);
    a.controller = &lower;
    b.controller = &upper;
    view->AddDrawObject(std::list<const IDrawing3D*>{&a, &b, &plain}, false);
    EXPECT_FALSE(view->GetSubViewCache().IsCacheValid());
    struct Row {
        int x, y;
        ISubViewRenderController* expected;
    };
    const Row rows[] = {
        {0, 60, &lower}, {49, 99, &lower},  {50, 60, nullptr},  {0, 100, nullptr},  {0, 59, nullptr},
        {50, 0, &upper}, {199, 39, &upper}, {199, 40, nullptr}, {100, 50, nullptr},
    };
    for (const Row& row : rows)
        EXPECT_EQ(view->GetSubViewRenderControllerAt(CPoint(row.x, row.y)), row.expected)
            << row.x << "," << row.y;
    ASSERT_TRUE(view->GetSubViewCache().IsCacheValid());
    EXPECT_EQ(view->GetSubViewCache().Rectangles().size(), 2u) << "only controllers that drawings name";
    EXPECT_EQ(view->GetSubViewCache().Rectangles().at(&lower), CRect(0, 60, 50, 100));

    // A moved sub-view is seen only after the layout change is told.
    lower.m_viewport = CRect(0, 100, 50, 0);
    EXPECT_EQ(view->GetSubViewRenderControllerAt(CPoint(10, 10)), nullptr);
    view->NotifyOnSubviewScreenLayoutChange();
    EXPECT_EQ(view->GetSubViewRenderControllerAt(CPoint(10, 10)), &lower);
    view->RemoveDrawObject(&b, false);
    EXPECT_FALSE(view->GetSubViewCache().IsCacheValid()) << "every draw-list change invalidates";

    CAssertCapture asserts;
    SubViewRenderControllerCache orphan(nullptr);
    orphan.Update({&lower});
    EXPECT_TRUE(asserts.Has("m_ownerFieldscope"));
    EXPECT_FALSE(orphan.IsCacheValid());
    EXPECT_EQ(orphan.Find(CPoint(1, 1)), nullptr);
    EXPECT_TRUE(asserts.Has("IsCacheValid() == true"));
    view->GetSubViewRenderControllerAt(CPoint(1, 1));
    const_cast<SubViewRenderControllerCache&>(view->GetSubViewCache()).Update({&lower});
    EXPECT_TRUE(asserts.Has("!ACHAR(\"Cache is already valid. No need for an update\")"));
}

TEST_F(FieldscopeTest, TheViewAnswersAsItsOwnController) {
    CProbeView* view = Open(200, 100);
    ISubViewRenderController& self = *view;
    EXPECT_EQ(self.GetSubViewID(), id::invalidID);
    EXPECT_EQ(self.SetupDrawFun(*view->GetScreenDevice()), nullptr);
    CRect viewport;
    self.GetViewportOfSubView(viewport, *view->GetScreenDevice());
    EXPECT_EQ(viewport, CRect(0, 100, 200, 0));
    float l, r, b, t, n, f;
    self.GetCurrentProjectionLimits(l, r, b, t, n, f);
    EXPECT_EQ(r, 2.0f);
    EXPECT_EQ(n, 4.8f);
    CAssertCapture asserts;
    self.UpdateProjectionLimitsToFitAllDrawings();
    EXPECT_TRUE(asserts.Has("0"));
    self.UpdateCameraSettingsFrom(nullptr);
    EXPECT_TRUE(asserts.Has("this->m_dfdv == df"));
    EXPECT_EQ(view->GetViewID(), 0);
}

// ---- File-level helpers

TEST_F(FieldscopeTest, NormalizeFloat3LeavesAVectorWithoutLengthAsItIs) {
    struct Row {
        float in[3];
        float out[3];
        bool reported;
    };
    const Row rows[] = {
        {{3, 0, 4}, {0.6f, 0, 0.8f}, false},
        {{0, -2, 0}, {0, -1, 0}, false},
        {{0, 0, 0}, {0, 0, 0}, true},
        {{1e-39f, 0, 0}, {1, 0, 0}, false}, // a denormal length is above DBL_MIN in double
    };
    for (const Row& row : rows) {
        CAssertCapture asserts;
        float v[3] = {row.in[0], row.in[1], row.in[2]};
        NormalizeFloat3(v);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(v[i], row.out[i], 1e-6) << row.in[0] << " " << i;
        EXPECT_EQ(asserts.Has("len >= DBL_MIN"), row.reported);
    }
}

TEST_F(FieldscopeTest, DesktopMessagesCarryTheTextAndUpdateTheMessageWindow) {
    PostDesktopMessage(2, AString(L"switched session"));
    SetLastError(ERROR_INVALID_HANDLE);
    PostLastWindowsError(AString(L"GetCursorPos"), 1);
    const auto& messages = GetGlobalIMessageManager()->GetMessages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0]->GetSeverity(), 2);
    EXPECT_EQ(messages[0]->GetMessageId(), 24464);
    EXPECT_EQ(messages[0]->GetElementType(), 6);
    EXPECT_EQ(messages[0]->GetArgText(), AString(L"switched session"));
    EXPECT_EQ(messages[1]->GetSeverity(), 1);
    AString systemText;
    i18n::FormatAStringMessage(i18n::kFormatMessageFromSystem, nullptr, ERROR_INVALID_HANDLE, 0, systemText);
    EXPECT_EQ(messages[1]->GetArgText(),
              AString(L"Error message returned from call to 'GetCursorPos': ") + systemText);
    EXPECT_EQ(desktop.Updates(), 2);
}

TEST_F(FieldscopeTest, ViewDirectionsAndUpVectors) {
    CProbeView* view = Open();
    struct Row {
        float direction[3];
        float up[3];
    };
    const Row rows[] = {{{0, 0, -1}, {-1, 0, 0}},
                        {{0, 0, 1}, {1, 0, 0}},
                        {{-1, 0, 0}, {0, 0, 1}},
                        {{0.1f, 0, 0.995f}, {1, 0, 0}},
                        {{0.2f, 0, 0.98f}, {0, 0, 1}}};
    for (const Row& row : rows) {
        float up[3];
        view->GetUpDirection(row.direction, up);
        EXPECT_THAT(up, ElementsAreArray(row.up)) << row.direction[2];
    }
    float d[3];
    view->GetRightTopViewDirection(d, 2.7f);
    EXPECT_THAT(d, ElementsAre(-2.7f, -1, -1));
    view->GetLeftViewDirection(d);
    EXPECT_THAT(d, ElementsAre(0, 1, 0));
}

// ---- The picture of a lit cube on a gradient, for the eye

TEST_F(FieldscopeTest, PictureOfALitCubeOnAGradient) {
    CProbeView* view = Open(320, 240);
    float lower[3] = {0.15f, 0.15f, 0.3f}, upper[3] = {0.75f, 0.8f, 0.95f};
    view->SetGradientBakColor(lower, upper);
    FixtureDrawing cube("cube", nullptr);
    cube.shape = FixtureDrawing::Shape::Cube;
    cube.colour[0] = 0.9f;
    cube.colour[1] = 0.55f;
    cube.colour[2] = 0.1f;
    view->AddDrawObject(&cube, false);
    host->Paint();
    const Picture shot = host->Capture();
    WritePng("fieldscope-view-cube.png", shot);
    EXPECT_TRUE(Near(At(shot, 0, 0), Rgb(38, 38, 77)));
    EXPECT_TRUE(Near(At(shot, 0, 239), Rgb(191, 204, 242)));
    const uint32_t centre = At(shot, 160, 120);
    EXPECT_GT((centre >> 16) & 0xFF, (centre & 0xFF) + 40) << "the orange cube covers the centre";
}

} // namespace
