// The 3D view in a frame on the headless window system: construction and the OpenGL layer, the window
// class, the first-update camera and lights, the settings the setters write, the background and the paint
// passes checked on captured pixels, abandoned refreshes, stereo eye pictures, the draw list, the sub-view
// grouping and its rectangle cache, and the desktop messages.
#include "fieldscope/view/Fieldscope.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <array>
#include <cfloat>
#include <cmath>
#include <functional>

#include "fieldscope/render/ColorKey.h"
#include "fieldscope/render/FieldscopeDefaults.h"
#include "fieldscope/render/GDI3DDevice.h"
#include "fieldscope/render/RendBuf3DDevice.h"
#include "fieldscope/render/VkiPosition.h"
#include "fieldscope/view/testing/FixtureColorKey.h"
#include "fieldscope/view/testing/FixtureDrawing.h"
#include "fieldscope/view/testing/InputDriver.h"
#include "fieldscope/view/testing/ViewHost.h"
#include "platform/mfc/Module.h"
#include "platform/talmek/I18n.h"
#include "platform/vki/FBuffer.h"
#include "platform/vki/IActor.h"
#include "platform/vki/OpenGLDev.h"
#include "platform/vki/RendBuf.h"
#include "platform/vki/Xfm.h"
#include "platform/win32/Message.h"
#include "platform/win32/Paint.h"
#include "platform/win32/System.h"
#include "platform/win32/testing/MemoryCanvas.h"
#include "platform/zorvik/Assert.h"
#include "platform/zorvik/Block.h"
#include "platform/zorvik/DebugLog.h"
#include "platform/zorvik/Ids.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using namespace testing_view;

namespace testing_view {
// The macro defines the static runtime data behind RUNTIME_CLASS, so it belongs in exactly one
// source file and in the namespace that declares the class; a second copy in the program would
// clash at link time.
IMPLEMENT_DYNCREATE(CViewTestDoc, CDocument)
} // namespace testing_view

namespace {

// A view that shows what the tests look at: its drawing function, the sub-view grouping and the cache.
class CProbeView : public CFieldscope {
    // ViewHost is given a CRuntimeClass and not an object, so each view class used here has to be
    // creatable by its runtime class. That needs this declaration together with the matching
    // IMPLEMENT_DYNCREATE below.
    DECLARE_DYNCREATE(CProbeView)
public:
    using CFieldscope::GetDrawFun;
    using CFieldscope::GetSubViewRenderControllerAt;
    using CFieldscope::GetSubViewVisibleDrawingMap;
    using CFieldscope::NotifyOnSubviewScreenLayoutChange;
    // Either pointer may be null, meaning nothing on that side, and is then recorded as an empty
    // list. The lists are copied, so a notice stays valid after the caller's own lists are gone
    // and can be compared at the end of a test.
    void CustomOnDrawListChanged(const DrawingList* added, const DrawingList* removed) override {
        notices.push_back({added ? *added : DrawingList{}, removed ? *removed : DrawingList{}});
    }
    struct Notice {
        DrawingList added, removed;
    };
    // Notices stand in the order in which they arrived, and nothing here clears them. The
    // draw-list test therefore checks their exact number as well as their contents.
    std::vector<Notice> notices;
};
IMPLEMENT_DYNCREATE(CProbeView, CFieldscope)

class CStereoView : public CProbeView {
    DECLARE_DYNCREATE(CStereoView)
public:
    // Answers true from the very first call, so the view's first update already meets a stereo
    // view. The stereo test depends on this when it expects a perspective projection straight
    // after opening.
    bool GetStereoMode() const override { return true; }
};
IMPLEMENT_DYNCREATE(CStereoView, CProbeView)

// A sub-view controller over a fixed part of the window (y up, as sub-views give it).
class FakeController : public ISubViewRenderController {
public:
    // The rectangle is given with y up, so its top is the larger number: CRect(0, 40, 50, 0) is 50
    // wide and covers the lowest 40 rows of the window.
    explicit FakeController(CRect viewport) : m_viewport(viewport) {}
    void* QueryInterface(int) override { return nullptr; }
    long GetSubViewID() const override { return 7; }
    // Counts the calls so that a test can tell how many 3D passes set the drawing function up for
    // this controller. The null result means there is no context to undo when the pass is over.
    std::unique_ptr<IVtlContext> SetupDrawFun(IDraw3DDevice&) override {
        ++setups;
        return nullptr;
    }
    // Neither limit getter writes its arguments, so a caller that reads them afterwards gets back
    // what it put in. Tests that need real limits ask the view itself instead.
    void GetMaxProjectionLimits(float&, float&, float&, float&, float&, float&) const override {}
    void GetCurrentProjectionLimits(float&, float&, float&, float&, float&, float&) const override {}
    void GetViewportOfSubView(CRect& viewport, const IDraw3DDevice&) const override { viewport = m_viewport; }
    bool MaintainProjectionAspectRatioWhileInteracting() const override { return true; }
    bool SupportsDynamicViewInteraction() const override { return true; }
    void SetProjectionIntersectWithBounds(float, float, float, float, float, float) override {}
    void UpdateProjectionLimitsToFitAllDrawings() override {}
    void UpdateCameraSettingsFrom(vgl_DrawFun*) override {}
    void SyncVisualContentWithProjection(const IFieldscopeContext*) override {}
    // Left public so that the cache test can move the sub-view without telling the view, which is
    // how it shows that a filled cache keeps answering with the old rectangle.
    CRect m_viewport;
    int setups = 0;
};

// Compares whole lines, so the expected text has to carry its trailing newline as well; a prefix
// or a part of a line does not match.
bool HasLine(const CDebugLogCapture& log, const wchar_t* text) {
    for (const auto& line : log.Lines())
        if (line.text == AString(text)) return true;
    return false;
}

class FieldscopeTest : public ViewTest {
protected:
    // Opens a window and points its camera down z. On failure it records the error and returns
    // null, because ASSERT macros cannot be used in a function that returns a value. Calling it
    // again while a host exists builds the new window before the old one is destroyed, since the
    // assignment comes last; a test that needs the old one gone first has to reset host itself.
    CProbeView* Open(int width = 200, int height = 200, CRuntimeClass* viewClass = nullptr) {
        host = std::make_unique<ViewHost>(viewClass ? viewClass : RUNTIME_CLASS(CProbeView), width, height);
        auto* view = dynamic_cast<CProbeView*>(host->view);
        EXPECT_NE(view, nullptr);
        if (view) LookDownZ(view);
        return view;
    }
    // The window goes before the base fixture is torn down, because closing a view still writes
    // the lighting switch to the settings store. It also drops the last view of the test, so the
    // next test starts with OpenGL disconnected.
    void TearDown() override {
        host.reset();
        ViewTest::TearDown();
    }
    // The eye at (0, 0, 7) looking at the origin, y up: world x and y are the window's, depth along z.
    static void LookDownZ(CFieldscope* view) {
        const float eye[3] = {0, 0, 7}, target[3] = {0, 0, 0}, up[3] = {0, 1, 0};
        view->SetLookAt(eye, target, up);
    }
    static void SetPlain(CFieldscope* view, float r, float g, float b) {
        float rgb[3] = {r, g, b};
        view->SetPlainBakColor(rgb);
    }

    // Owns the window and with it the view; the plain pointers that Open returns are good only
    // while this host lives.
    std::unique_ptr<ViewHost> host;
    // Fixture drawings that were given this vector append a line "name:pass" for each pass they
    // are called in. It grows over several paints, so a test that looks at a later paint clears it
    // first. Drawings built with nullptr keep no record.
    std::vector<std::string> log;
};

// ---- Construction and window

TEST_F(FieldscopeTest, FirstViewConnectsTheOpenGLLayerAndTheLastDisconnects) {
    // An assertion and not an expectation: if a view from elsewhere still held the layer, the
    // checks on connecting and disconnecting below would say nothing.
    ASSERT_FALSE(vgl_OpenGLDevIsConnected());
    auto first = std::make_unique<ViewHost>(RUNTIME_CLASS(CProbeView), 100, 100);
    EXPECT_TRUE(vgl_OpenGLDevIsConnected());
    auto second = std::make_unique<ViewHost>(RUNTIME_CLASS(CProbeView), 100, 100);
    EXPECT_THAT(CFieldscope::views_list, ElementsAre(first->view, second->view));
    // The older view, the one that made the connection, is closed first. A layer tied to its first
    // user and not to the number of living views would fail the next check.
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
    // An OpenGL context works with the pixel format of one device context. With CS_OWNDC the
    // window keeps the same device context for its whole life, so the format set on it is not lost
    // between paints.
    EXPECT_TRUE(wc.style & CS_OWNDC);
    const DWORD style = static_cast<DWORD>(GetWindowLong(view->m_hWnd, GWL_STYLE));
    // Windows requires both clip styles on a window that OpenGL draws into; without them the
    // drawing could run over child and sibling windows. The mask leaves the window's other styles
    // out of the comparison.
    EXPECT_EQ(style & (WS_CLIPCHILDREN | WS_CLIPSIBLINGS), DWORD(WS_CLIPCHILDREN | WS_CLIPSIBLINGS));
    EXPECT_TRUE(CFieldscope::s_classRegistered);
    EXPECT_STREQ(RUNTIME_CLASS(CFieldscope)->m_lpszClassName, "CFieldscope");
}

TEST_F(FieldscopeTest, AFailedOpenGLConnectionShowsTheMessageAndMakesNoWindow) {
    // This view stays open through the whole test, so the list at the end can show that only the
    // failed one was taken off.
    CProbeView* first = Open(100, 100);
    ASSERT_NE(first, nullptr);
    vgl_OpenGLDevDisconnect(); // the next view's window cannot take OpenGL
    // The answer has to be queued before the host is built, because the message box comes up
    // inside the construction. The debug capture below is made ahead of it for the same reason.
    win32::GetResponder().AnswerMessageBox(IDOK, "Failed to initialize an OpenGL view.");
    CDebugLogCapture debug;
    ViewHost failed(RUNTIME_CLASS(CProbeView), 100, 100);
    EXPECT_EQ(failed.view, nullptr);
    ASSERT_FALSE(win32::GetResponder().Log().empty());
    const win32::WaitRequest& box = win32::GetResponder().Log().back().Request;
    // 0xF0 masks the icon bits of the message box flags and 0x30 is the exclamation icon, so the
    // check does not depend on the buttons or other flags.
    EXPECT_EQ(box.Flags & 0xF0, 0x30u);
    EXPECT_NE(box.Text.find("Minimum requirements\nfor OpenGL are listed in the Online Help."),
              std::string::npos);
    EXPECT_TRUE(HasLine(debug, L"Fieldscope Creation: Starting...\n"));
    EXPECT_TRUE(HasLine(debug, L"Fieldscope Creation: Connecting VKI to hWnd\n"));
    EXPECT_TRUE(HasLine(debug, L"Fieldscope Creation: VKI connection FAILED!!\n"));
    // The failed host has no view, yet its window frame still exists. The list of views is looked
    // at after closing, when everything that belonged to the failed attempt has gone.
    failed.Close();
    EXPECT_THAT(CFieldscope::views_list, ElementsAre(first)) << "the failed view went with its window";
}

TEST_F(FieldscopeTest, FirstUpdateSetsTheProjectionDepthModesAndLights) {
    // The window is twice as wide as it is high, so with a half height of 1 the half width has to
    // be 2, which gives the limits -2, 2, -1, 1 expected below.
    CProbeView* view = Open(800, 400);
    vgl_DrawFun* df = view->GetDrawFun();
    float limits[6];
    df->GetFloat(VGL_PROJLIMITS, limits);
    // The window's aspect across, then the depth range fitted around the first update's middle of 4.8 and 10.
    EXPECT_THAT(std::vector<float>(limits, limits + 4), ElementsAre(-2, 2, -1, 1));
    // The middle of 4.8 and 10 is (4.8 + 10) / 2 = 7.4. The depth fit moves both planes but keeps
    // their middle, so the middle is compared and the planes themselves are checked just for their
    // order.
    EXPECT_NEAR((limits[4] + limits[5]) / 2, 7.4f, 1e-4);
    EXPECT_LT(limits[4], limits[5]);
    // Starts at a value that is no projection type, so a query that wrote nothing would fail the
    // comparison.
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
    // Plain gl calls address the context that is current on the thread, hence the MakeCurrent
    // before them. OpenGL returns the position in the eye coordinates that held when the light was
    // set; the fourth component 0 marks a directional light, so the first three are a direction.
    glGetLightfv(GL_LIGHT1, GL_POSITION, position);
    EXPECT_THAT(position, ElementsAre(-0.2f, -0.4f, -1.0f, 0.0f));
    glGetLightfv(GL_LIGHT2, GL_POSITION, position);
    EXPECT_THAT(position, ElementsAre(0.2f, 0.4f, 1.0f, 0.0f));
    EXPECT_TRUE(glIsEnabled(GL_LIGHT1));
    // Two stored lights take GL_LIGHT1 and GL_LIGHT2, so the next number must be off; a light
    // enabled beyond the stored count would show here.
    EXPECT_FALSE(glIsEnabled(GL_LIGHT3));
    EXPECT_EQ(df->GetMode(VGL_LIGHTING), 1);
}

TEST_F(FieldscopeTest, InteractorIsTiedToTheViewsDrawingFunction) {
    CProbeView* view = Open();
    vgl_IActor* iactor = view->GetInteractor();
    EXPECT_EQ(vgl_IActorGetDrawFun(iactor), view->GetDrawFun());
    // Only the first pair spells out its type; the braced ones after it take the type deduced from
    // it. The same form is used for the pixel lists further down.
    for (auto [type, value] : {std::pair{1, 0}, {22, 1}, {23, 1}, {18, 1}})
        EXPECT_EQ(vgl_IActorGetParami(iactor, type), value) << type;
    float nine = 0;
    EXPECT_TRUE(vgl_IActorGetParamfv(iactor, 9, &nine, 1));
    EXPECT_EQ(nine, 1.0f);
    // at() throws when the command is missing, so an absent entry fails the test instead of being
    // inserted. The two functions are the ones CheckMouseMode gives for a plain drag in these
    // modes, 10 for 41013 and 29 for 41003.
    EXPECT_EQ(CFieldscope::ID_IactorMap.at(41013), 10);
    EXPECT_EQ(CFieldscope::ID_IactorMap.at(41003), 29);
}

// ---- Lights and the settings store

TEST_F(FieldscopeTest, SetDistantLightAppendsAtTheCountAndRefusesBeyond) {
    CProbeView* view = Open();
    // Indices run from 0, so the count is also the index at which the next light is appended. The
    // count is read and not assumed, as the view starts with lights of its own.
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
    // After the append the count is n + 1, so index n + 1 would append again. n + 2 is the first
    // index that would leave a gap, and it has to be refused without changing the count.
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
        // How many times the desktop is asked to save during one call of the setter; 0 marks
        // setters that change the view alone.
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
    // The rows run in order and build on each other: SetNumDistantLights(1) comes first, so index
    // 0 exists for the "existing" row. The lambdas are evaluated here and not when the table is
    // made, so the "appended" row reads the count at that moment, 1, and appends. Each row
    // compares with the number of saves just before it, which keeps earlier writes out of the
    // result.
    for (const Row& row : rows) {
        const int before = desktop.Saves();
        row.call();
        EXPECT_EQ(desktop.Saves() - before, row.saves) << row.setter;
    }
    EXPECT_EQ(view->GetSpecularIntensity(), 0.5f);
    EXPECT_FALSE(view->GetNeedLights());
    // The lighting switch reaches the store when a view window goes, whether or not anything changed.
    const int before = desktop.Saves();
    // The last row switched lighting off, so the value written on closing is 0. Reading with a
    // default of -1 tells a stored 0 from an entry that was not written at all.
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
    // Captured pictures count rows from the bottom: the lower gradient colour is found at y 0 and
    // the upper one at y 119. Window messages count from the top, so a test that mixes the two has
    // to turn y over.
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
    // Row 60 of 120 is about half way up, where red has fallen and blue has risen to about half of
    // 255. The tolerance of 3 covers the rounding and the half row between the pixel's centre and
    // the exact middle.
    EXPECT_TRUE(Near(At(shot, 80, 60), Rgb(128, 0, 127), 3)) << std::hex << At(shot, 80, 60);

    // A render-buffer picture gets the gradient too, not the window.
    CRendBuf3DDevice rendBuf(view);
    // The buffer's drawing function takes over the screen's attributes before the background is
    // drawn, and Flush completes the drawing before the pixels are read; keep the order of these
    // steps.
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
    // The grid runs from 40 to 156 in steps of 4 both ways, 30 by 30 = 900 samples. More than 50
    // of them must differ by over 4, so a few edge pixels that shift are not enough to pass.
    int differing = 0;
    for (int y = 40; y < 160; y += 4)
        for (int x = 40; x < 160; x += 4)
            if (!Near(At(lit, x, y), At(flat, x, y), 4)) ++differing;
    EXPECT_GT(differing, 50);
    // Without lighting the face shows the colour as it was set: 0.8 * 255 = 204 in each channel.
    // With lighting on, the same pixel depends on the face's angle to the lights.
    EXPECT_TRUE(Near(At(flat, 100, 100), Rgb(204, 204, 204))) << "unlit faces keep their colour";
}

TEST_F(FieldscopeTest, TranslucentQuadBlendsOnTheScreenButNotOnAGDIDevice) {
    CProbeView* view = Open();
    SetPlain(view, 1, 1, 1);
    view->SetNeedLights(false);
    FixtureDrawing red("red", &log), blue("blue", &log);
    // The eye is at z 7, so red at -1 lies behind blue at 1. The translucent quad must be the
    // nearer one, or the depth test would hide it and there would be nothing to blend.
    red.z = -1;
    blue.colour[0] = 0;
    blue.colour[2] = 1;
    blue.transparency = 0.5f;
    blue.z = 1;
    view->AddDrawObject(&red, false);
    view->AddDrawObject(&blue, false);
    host->Paint();
    const Picture screen = host->Capture();
    // Half of blue over red gives 0.5 * 255 = 127.5 in both channels, hence 128 and 127 with a
    // tolerance of 3 for rounding.
    EXPECT_TRUE(Near(At(screen, 100, 100), Rgb(128, 0, 127), 3)) << std::hex << At(screen, 100, 100);
    EXPECT_TRUE(Near(At(screen, 10, 10), Rgb(255, 255, 255)));

    // The canvas starts green, a colour that neither the background nor the quads use, so a centre
    // that was not drawn could not be taken for red.
    win32::testing::MemoryCanvas canvas(200, 200, Rgb(0, 255, 0));
    CGDI3DDevice gdi(CDC::FromHandle(canvas.Dc), view);
    view->InitializeDeviceAttributesFromScreen(gdi.GetDrawFun());
    view->DrawBackground(gdi.GetDrawFun());
    // The screen paint has already filled the log; without clearing it the list below would hold
    // the passes of both devices.
    log.clear();
    EXPECT_TRUE(view->RefreshTo(&gdi));
    gdi.GetDrawFun()->Flush();
    // The mask drops the top byte, which is not part of the colour. The centre is pure red because
    // blue's share is drawn in the blended pass; the log shows that blue was called in the opaque
    // pass but that no blended pass ran.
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
    // Each pair holds alpha blending and then depth writing. Opaque surfaces write their depth
    // without blending; translucent ones blend with depth writing off, so that they do not hide
    // one another. The two modes read afterwards must be back at the opaque pair, or the next
    // paint would start in the wrong state.
    EXPECT_EQ(a.m_modesInOpaque, std::make_pair(0, 1));
    EXPECT_EQ(a.m_modesInBlended, std::make_pair(1, 0));
    vgl_DrawFun* df = view->GetDrawFun();
    EXPECT_EQ(df->GetMode(VGL_ALPHABLEND), 0);
    EXPECT_EQ(df->GetMode(VGL_ZBUFFERWRITE), 1);
    // The depth fit of the first paint asked for another; once the depth is fitted nothing is left to paint.
    host->Paint();
    // With a null rectangle GetUpdateRect just tells whether something is waiting to be painted;
    // it does not validate the window. A refresh that kept asking for another paint would make the
    // view repaint without end.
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
        // Prepares the first of the two drawings, and the view where needed, so that the refresh
        // is given up during the first drawing's opaque pass.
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
             // The abort needs all three conditions: the device knows that a drag is going on, the
             // drawing takes long enough, and a button press is waiting in the queue. PostMessage
             // only queues the press, so it is still unread while the paint runs.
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
        // Paint requests left from adding the drawings or from the round before are dropped, so
        // that they do not blur what is pending in this round.
        ValidateRect(view->m_hWnd, nullptr);
        log.clear();
        CDebugLogCapture debug;
        host->Paint();
        // "second:opaque" is missing in both cases, because the refresh ends with the first
        // drawing. The difference lies in the GDI pass: a flag that is still set stops it after
        // "first:gdi", while a drawing that merely answered false leaves no flag and lets
        // "second:gdi" follow.
        if (row.flagStaysSet)
            EXPECT_THAT(log, ElementsAre("first:opaque", "first:gdi")) << row.what;
        else
            EXPECT_THAT(log, ElementsAre("first:opaque", "first:gdi", "second:gdi")) << row.what;
        EXPECT_TRUE(HasLine(debug, row.line)) << row.what;
        EXPECT_TRUE(HasLine(debug, L"CFieldscope::RefreshMono aborted!\n")) << row.what;
        EXPECT_TRUE(GetUpdateRect(view->m_hWnd, nullptr, FALSE)) << row.what;
        // The first quad was drawn before the refresh was given up. Finding it red on the white
        // background shows that the buffers were swapped all the same; without the swap the
        // captured window would not show this partial picture.
        EXPECT_TRUE(Near(At(host->Capture(), 100, 100), Rgb(255, 0, 0))) << row.what << ": swapped";
        MSG msg;
        // Takes out the press that the third row posted. Left in the queue, it could count as a
        // waiting click in a later paint. The filter removes left-button presses and nothing else.
        while (PeekMessage(&msg, nullptr, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_REMOVE)) {
        }
        view->GetScreenDevice()->SetIsDragging(false);
        // Both drawings are locals of this loop round and the view holds their addresses, so they
        // must leave the draw list before the round ends.
        view->RemoveAllDrawObjects(false);
        ValidateRect(view->m_hWnd, nullptr);
    }
}

TEST_F(FieldscopeTest, APaintWithoutAScreenDeviceIsReportedAndDrawsNothing) {
    CProbeView* view = Open();
    // Leaves the view alive with a window but without a device to paint on. The paint must report
    // that through the assert on pScrDev and return before it calls any drawing, which the empty
    // log shows.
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
    // The loops run over the first picture's size and read the second at the same coordinates, so
    // the two must be equally large. The comparison is exact, with no tolerance, so 0 means
    // identical pictures.
    for (int y = 0; y < a.Height; ++y)
        for (int x = 0; x < a.Width; ++x)
            if (a.Pixel(x, y) != b.Pixel(x, y)) ++n;
    return n;
}

TEST_F(FieldscopeTest, TheLanternShowsOnlyAfterACompletedRefresh) {
    CProbeView* view = Open();
    SetPlain(view, 0, 0, 0);
    FixtureDrawing quad("quad", &log);
    // A quad of 0.2 by 0.2 covers little of the window, so the lantern stands out against the
    // black background in the pixel counts below.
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

    // The quad still draws itself before it answers false, so the partial picture equals the one
    // without a lantern. Any difference here would be the lantern drawn after a refresh that was
    // not completed.
    quad.answerFalse = true;
    host->Paint();
    EXPECT_EQ(Differing(host->Capture(), without), 0) << "no lantern over an abandoned refresh";
    quad.answerFalse = false;

    view->StopPositioningLantern();
    host->Paint();
    EXPECT_EQ(Differing(host->Capture(), without), 0);
    CAssertCapture asserts;
    // A null position is reported and the lantern stays off. The paint at the end then checks that
    // the refused start left nothing behind that a paint would trip over.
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
    // With limits of 1.2 across and 1 up, a quad from 0.8 to 0.9 lands in columns 200 to 210 and
    // rows 180 to 190 counted from the bottom. The key stands at the left edge, so the two do not
    // cover each other.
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

    // One shown drawing among those of the key is enough; "other" is still not in the view.
    key.drawings = {&other, &quad};
    host->Paint();
    const Picture shown = host->Capture();
    EXPECT_GT(Differing(shown, bare), 100);
    WritePng("fieldscope-view-colour-key.png", shown);
    // The key's box stands at its position (0, 0), the window's top-left corner.
    int inkRows = 0;
    // Rows count from the bottom, so 150 to 199 are the top 50 rows of the 200 high window. Column
    // 10 lies just inside the left edge, where the key's box has to leave marks.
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
    // The tolerance of 8 skips slight deviations from the background. A row without any other
    // colour gives -1, which is far from the columns expected by the callers and so fails their
    // checks.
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
    // The left edge lies at world x 0 and so projects to the window's middle, column 200 of 400.
    // Any offset found there comes from the eye shift alone.
    quad.x0 = 0;
    quad.x1 = 0.5f;
    quad.y0 = -0.2f;
    quad.y1 = 0.2f;
    // The eye is at z 7, so the quad's depth is 7 - 5.75 = 1.25, in front of the focal plane at 5.
    // Objects in front of it shift in opposite ways for the two eyes: the right eye sees the edge
    // at 200 - 15 = 185 and the left eye at 200 + 15 = 215.
    quad.z = 5.75f;
    quad.colour[0] = quad.colour[1] = quad.colour[2] = 1;
    view->AddDrawObject(&quad, false);
    host->Paint();
    const Picture right = host->Capture();
    // The window's capture holds the right eye's picture; the left one has to be asked from the
    // OpenGL device.
    const Picture left = view->GetOpenGLDevice()->LeftEyePixels();
    EXPECT_NEAR(LeftEdge(right, 200, 0), 185, 1);
    EXPECT_NEAR(LeftEdge(left, 200, 0), 215, 1);
    EXPECT_EQ(df->GetMode(VGL_LEFTBUFFER), 1) << "the left buffer stays selected";
    float limits[6];
    df->GetFloat(VGL_PROJLIMITS, limits);
    EXPECT_THAT(limits, ElementsAre(-1, 1, -1, 1, 1, 9)) << "the camera is as it was";
    // The three 3D and 2D passes run once for each eye, which makes six entries. A drawing with
    // side effects in these passes therefore sees every stereo paint twice.
    EXPECT_THAT(
        log, ElementsAre("quad:opaque", "quad:blended", "quad:2d", "quad:opaque", "quad:blended", "quad:2d"))
        << "no GDI pass in stereo";
}

TEST_F(FieldscopeTest, StereoWithoutAFocalPlaneInFrontPaintsOnePicture) {
    CProbeView* view = Open(200, 200, RUNTIME_CLASS(CStereoView));
    SetPlain(view, 0, 0, 0);
    view->SetNeedLights(false);
    // The focal length is the middle of the near and far planes. Here it is (-10 + 5) / 2 = -2.5,
    // which is not in front of the eye, so no eye pair can be set up and the view has to fall back
    // to one picture.
    view->GetDrawFun()->ProjOrtho(-1, 1, -1, 1, -10, 5);
    FixtureDrawing quad("quad", &log);
    quad.z = 7;
    view->AddDrawObject(&quad, false);
    // Taken before the paint, so that comparing it afterwards shows whether the fallback touched
    // the left buffer. The fallback also runs the GDI pass, which a real stereo paint leaves out,
    // as the log at the end shows.
    const Picture leftBefore = view->GetOpenGLDevice()->LeftEyePixels();
    CAssertCapture asserts;
    host->Paint();
    EXPECT_TRUE(asserts.Has("focallength > 0"));
    EXPECT_TRUE(Near(At(host->Capture(), 100, 100), Rgb(255, 0, 0)));
    EXPECT_EQ(Differing(view->GetOpenGLDevice()->LeftEyePixels(), leftBefore), 0)
        << "the left eye is left alone";
    EXPECT_THAT(log, ElementsAre("quad:opaque", "quad:blended", "quad:2d", "quad:gdi"));
}

// ---- Draw list

TEST_F(FieldscopeTest, DrawListKeepsDuplicatesRemovesEveryCopyAndReplacesAtTheEnd) {
    CProbeView* view = Open();
    FixtureDrawing a("a", nullptr), b("b", nullptr), c("c", nullptr);
    // A new view starts with a depth fit pending. It has to be used up first, or the checks on
    // which changes ask for a fit could not tell the old request from a new one.
    host->Paint(); // clears the pending depth fit
    ASSERT_FALSE(view->IsFitZDepthPending());

    view->AddDrawObject(&a, false);
    view->AddDrawObject(std::list<const IDrawing3D*>{&b, &a}, false);
    EXPECT_THAT(view->GetVisibleDrawings(), ElementsAre(&a, &b, &a));
    EXPECT_TRUE(view->IsFitZDepthPending());
    EXPECT_FALSE(GetUpdateRect(view->m_hWnd, nullptr, FALSE)) << "not asked to invalidate";

    host->Paint();
    // The list is a, b, a at this point; one call removes both copies of a. Passing true asks for
    // a repaint, in contrast to the adds above.
    view->RemoveDrawObject(&a, true);
    EXPECT_THAT(view->GetVisibleDrawings(), ElementsAre(&b));
    EXPECT_FALSE(view->IsFitZDepthPending()) << "removing needs no depth fit";
    EXPECT_TRUE(GetUpdateRect(view->m_hWnd, nullptr, FALSE));

    // c is not in the list. The removal is announced all the same, as the fourth notice shows,
    // while a replacement of something not in the list answers false and announces nothing.
    view->RemoveDrawObject(&c, false);
    EXPECT_FALSE(view->ReplaceDrawObject(&c, &a, false));
    view->AddDrawObject(&c, false);
    // The list is b, c before the call. The replacement does not take b's place: b is removed and
    // a goes to the end, giving c, a. One notice carries both sides of the change.
    EXPECT_TRUE(view->ReplaceDrawObject(&b, &a, false));
    EXPECT_THAT(view->GetVisibleDrawings(), ElementsAre(&c, &a));
    EXPECT_TRUE(view->IsDisplayed(&a));
    EXPECT_FALSE(view->IsDisplayed(&b));
    view->AddDrawObject(std::list<const IDrawing3D*>{}, false);
    view->RemoveAllDrawObjects(false);
    EXPECT_TRUE(view->GetVisibleDrawings().empty());

    using L = std::list<const IDrawing3D*>;
    // Seven notices: three adds, two removals, one replacement and the removal of everything. This
    // is an assertion because the loop below indexes up to 6.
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
    // The flag decides on repainting alone. A depth fit is asked for either way, since a changed
    // drawing may have a new extent; only with true does the window get something to paint.
    view->OnDrawingHasChanged(&a, false);
    EXPECT_TRUE(view->IsFitZDepthPending());
    EXPECT_FALSE(GetUpdateRect(view->m_hWnd, nullptr, FALSE));
    view->OnDrawingHasChanged(std::vector<IDrawing3D*>{&a}, true);
    EXPECT_TRUE(GetUpdateRect(view->m_hWnd, nullptr, FALSE));
    CAssertCapture asserts;
    // A null drawing and an empty vector are both reported, each with its own assert text, so a
    // caller that passes nothing is noticed.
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
    // Drawing a has no controller. It is filed under the view itself, which serves as the
    // controller of everything outside sub-views, so three groups come out of four drawings.
    CFieldscope::SubViewDrawingMap map;
    view->GetSubViewVisibleDrawingMap(map);
    // The size is checked first because operator[] on the map would add an empty entry for a
    // missing controller.
    ASSERT_EQ(map.size(), 3u);
    EXPECT_THAT(map[view], ElementsAre(&a));
    EXPECT_THAT(map[&one], ElementsAre(&b, &d));
    EXPECT_THAT(map[&two], ElementsAre(&c));
    host->Paint();
    // The opaque and the blended pass each set up the controller's drawing function. The count is
    // per controller and not per drawing: "one" has two drawings and is still set up only twice.
    EXPECT_EQ(one.setups, 2) << "once per 3D pass";
    // Controllers come in pointer order; drawings of one controller keep list order.
    std::vector<ISubViewRenderController*> order;
    for (auto& [controller, drawings] : map)
        order.push_back(controller);
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
}

TEST_F(FieldscopeTest, SubViewCacheFlipsRectanglesAndFindsHalfOpen) {
    CProbeView* view = Open(200, 100);
    // In y-up terms the lower sub-view covers heights 0 to 40 and the upper one 60 to 100. The
    // window is 100 high, so in mouse coordinates they become y 60 to 100 and y 0 to 40, with a
    // gap from 40 to 60.
    FakeController lower(CRect(0, 40, 50, 0)), upper(CRect(50, 100, 200, 60));
    FixtureDrawing a("a", nullptr), b("b", nullptr), plain("plain", nullptr);
    a.controller = &lower;
    b.controller = &upper;
    view->AddDrawObject(std::list<const IDrawing3D*>{&a, &b, &plain}, false);
    // Nothing has looked anything up yet. The cache is filled by the first lookup and not by
    // adding drawings, so controllers are not asked for their viewports on every change of the
    // list.
    EXPECT_FALSE(view->GetSubViewCache().IsCacheValid());
    struct Row {
        int x, y;
        ISubViewRenderController* expected;
    };
    // Left and top edges belong to a rectangle, right and bottom edges do not: (0, 60) and (49,
    // 99) hit the lower one, (50, 60) and (0, 100) miss it. Points in the gap or beyond give null
    // and not the view.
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
    // The sub-view now reaches to the top of the window, but the point is still looked up in the
    // old rectangle, which began at y 60. Whoever moves a sub-view has to announce it, or clicks
    // go by the old layout.
    EXPECT_EQ(view->GetSubViewRenderControllerAt(CPoint(10, 10)), nullptr);
    view->NotifyOnSubviewScreenLayoutChange();
    EXPECT_EQ(view->GetSubViewRenderControllerAt(CPoint(10, 10)), &lower);
    view->RemoveDrawObject(&b, false);
    EXPECT_FALSE(view->GetSubViewCache().IsCacheValid()) << "every draw-list change invalidates";

    CAssertCapture asserts;
    // A cache without an owner has no view to take the window's height from or to ask for a
    // device, so the update is reported and the cache stays invalid. Looking something up in an
    // invalid cache is reported too and gives null.
    SubViewRenderControllerCache orphan(nullptr);
    orphan.Update({&lower});
    EXPECT_TRUE(asserts.Has("m_ownerFieldscope"));
    EXPECT_FALSE(orphan.IsCacheValid());
    EXPECT_EQ(orphan.Find(CPoint(1, 1)), nullptr);
    EXPECT_TRUE(asserts.Has("IsCacheValid() == true"));
    // Removing b made the cache invalid; this lookup fills it again, so that the explicit update
    // after it meets a valid cache.
    view->GetSubViewRenderControllerAt(CPoint(1, 1));
    // The view hands out its cache as const. The cast lets the test call Update directly, which
    // the view's own lookup would not do on a valid cache.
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
    // The view's own viewport is the whole window in the y-up form that sub-views use, so the top
    // is the height 100 and the bottom is 0.
    EXPECT_EQ(viewport, CRect(0, 100, 200, 0));
    float l, r, b, t, n, f, limits[6];
    self.GetCurrentProjectionLimits(l, r, b, t, n, f);
    view->QueryProjectionLimits(limits[0], limits[1], limits[2], limits[3], limits[4], limits[5]);
    // Both ways of asking must give the same six numbers in the order left, right, bottom, top,
    // near, far. The right limit of 2 follows from the window of 200 by 100 with a half height of
    // 1.
    EXPECT_THAT(limits, ElementsAre(l, r, b, t, n, f));
    EXPECT_EQ(r, 2.0f);
    CAssertCapture asserts;
    self.UpdateProjectionLimitsToFitAllDrawings();
    EXPECT_TRUE(asserts.Has("0"));
    // The view accepts only its own drawing function here; null differs from it and is reported.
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
    // The first row has length 5, so 3 / 5 = 0.6 and 4 / 5 = 0.8. The last one is below the
    // smallest normal float but far above DBL_MIN; its square, about 1e-78, would vanish in float
    // arithmetic, so the length must be computed in double for the vector to come out as (1, 0,
    // 0).
    const Row rows[] = {
        {{3, 0, 4}, {0.6f, 0, 0.8f}, false},
        {{0, -2, 0}, {0, -1, 0}, false},
        {{0, 0, 0}, {0, 0, 0}, true},
        {{1e-39f, 0, 0}, {1, 0, 0}, false}, // a denormal length is above DBL_MIN in double
    };
    for (const Row& row : rows) {
        // A fresh capture for each row, since Has looks through all that was captured and one
        // reported row would make the later ones look reported too.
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
    // The error code is the thread's last one, so the call that reads it has to follow directly;
    // another system call in between could overwrite it.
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
    // The expected text is built from the same system message, so the check holds whatever
    // language the system texts come in.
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
    // Looking straight along z leaves no z component to serve as up, so x is used, with its sign
    // following the direction. The last two rows enclose the limit: 0.1 sideways, about 6 degrees
    // off the axis, still counts as vertical, while 0.2, about 12 degrees, goes back to z up.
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
    // The second argument stretches the x component, giving (-2.7, -1, -1). The direction is not
    // normalised, so a caller that needs unit length has to do that itself.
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
    // The stored colours scale by 255: 0.15 gives 38, 0.3 gives 77, and for the top row 0.75 gives
    // 191, 0.8 gives 204 and 0.95 gives 242.
    EXPECT_TRUE(Near(At(shot, 0, 0), Rgb(38, 38, 77)));
    EXPECT_TRUE(Near(At(shot, 0, 239), Rgb(191, 204, 242)));
    // Red is taken from bits 16 to 23 and blue from the lowest byte. The gradient has more blue
    // than red at every height, so red leading blue by more than 40 can only come from the cube.
    const uint32_t centre = At(shot, 160, 120);
    EXPECT_GT((centre >> 16) & 0xFF, (centre & 0xFF) + 40) << "the orange cube covers the centre";
}

// ==== Camera, bounding boxes, colour keys in the view, window position ====

// A selectable drawing: its selection box is given by the test.
class SelectableDrawing : public INamedDrawing3D {
public:
    // Decides both IsSelected and the result of GetSelectionExtent, so a test switches the
    // selection on and off with this one field.
    bool selected = true;
    double selMin[3] = {0, 0, 0}, selMax[3] = {0, 0, 0};
    bool DrawOverlay(IDraw3DDevice*, CDC*, const IFieldscopeContext*, int) const override { return true; }
    bool Draw3D(IDraw3DDevice*, const IFieldscopeContext*, bool) const override { return true; }
    // The overall extent is fixed at -4 to 4 on each axis, whatever the selection box is. Its
    // diagonal, sqrt(3 * 64) or about 13.86, is what the widening of a single-point selection is
    // measured by.
    bool GetExtent(double min[3], double max[3], const IFieldscopeContext*) const override {
        for (int i = 0; i < 3; ++i) {
            min[i] = -4;
            max[i] = 4;
        }
        return true;
    }
    bool GetExtentForInstance(IDesignInstance*, double min[3], double max[3]) const override {
        return GetExtent(min, max, nullptr);
    }
    IAnimationSetup* HasFrames() const override { return nullptr; }
    ISubViewRenderController* GetSubViewRenderController(const IFieldscopeContext*) const override {
        return nullptr;
    }
    AString GetName() const override { return AString(L"selectable"); }
    bool CanChangeVisibility() const override { return true; }
    bool IsSelected() const override { return selected; }
    void Deselect() override { selected = false; }
    bool IsShownByDefault() const override { return true; }
    bool CanRestoreVisibility() const override { return true; }
    AString GetCategory() const override { return AString(); }
    // The box is written even when nothing is selected; the result alone tells whether it counts.
    // The view has to look at that result and not at the numbers.
    bool GetSelectionExtent(double min[3], double max[3], const IFieldscopeContext*) const override {
        std::copy_n(selMin, 3, min);
        std::copy_n(selMax, 3, max);
        return selected;
    }
    bool IsInContext(const IFieldscopeContext*) const override { return true; }
};

// Sets only the box that the drawing reports. What it draws is not changed, so tests that compare
// pixels with a fit have to keep the shape and the box in agreement. The arrays are taken by value
// so that callers can write braced lists.
void SetExtent(FixtureDrawing& d, std::array<double, 3> min, std::array<double, 3> max) {
    d.hasExtent = true;
    std::copy(min.begin(), min.end(), d.extentMin);
    std::copy(max.begin(), max.end(), d.extentMax);
}

// The six values are the smaller corner first and then the larger one, x, y, z each. Starting from
// zeros, a parameter that was not delivered shows up as a box at the origin.
std::array<float, 6> FitBox(vgl_IActor* iactor) {
    std::array<float, 6> box{};
    vgl_IActorGetParamfv(iactor, VGL_IACTOR_FITBOX, box.data(), 6);
    return box;
}

// The order is left, right, bottom, top, near, far; the tests use index 1 for the half width and 4
// and 5 for the depth planes.
std::array<float, 6> Limits(CFieldscope* view) {
    std::array<float, 6> l{};
    view->QueryProjectionLimits(l[0], l[1], l[2], l[3], l[4], l[5]);
    return l;
}

// The matrix is in OpenGL's column order: elements 12 to 14 are the translation, and 2, 6 and 10
// form the third row, which is the eye's z axis in world coordinates.
std::array<float, 16> ModelView(CProbeView* view) {
    std::array<float, 16> m{};
    view->GetDrawFun()->GetFloat(VGL_MODELVIEWMATRIX, m.data());
    return m;
}

// The eye's position in the world: the inverse model-view applied to the origin.
std::array<double, 3> EyeOf(CProbeView* view) {
    const auto m = ModelView(view);
    double inverse[16];
    EXPECT_TRUE(vgl_MatInvert(m.data(), inverse));
    // The inverse takes eye coordinates to world coordinates. Applied to the eye's origin it
    // leaves just its translation, so no full multiplication is needed.
    return {inverse[12], inverse[13], inverse[14]};
}

TEST_F(FieldscopeTest, BoundingBoxesDefaultAndUnite) {
    CProbeView* view = Open();
    double min[3], max[3];
    // The default box from -1 to 1 is written although the result is false, so that a camera fit
    // has something to work with in an empty view. Its diagonal is sqrt(3 * 4) = sqrt(12).
    EXPECT_FALSE(view->GetBoundingBox(min, max));
    EXPECT_THAT(min, ElementsAre(-1, -1, -1));
    EXPECT_THAT(max, ElementsAre(1, 1, 1));
    EXPECT_DOUBLE_EQ(view->GetBoundingBoxDiag(), std::sqrt(12.0));

    FixtureDrawing none("none", nullptr), a("a", nullptr), b("b", nullptr);
    view->AddDrawObject(&none, false);
    EXPECT_FALSE(view->GetBoundingBox(min, max)) << "a drawing without a box leaves the default";
    // The box lies inside the default one on x and z. A result of 0.5 instead of -1 shows that the
    // default is replaced by the first real box and not united with it.
    SetExtent(a, {0.5, 0.5, 0.5}, {0.75, 2, 0.6});
    view->AddDrawObject(&a, false);
    EXPECT_TRUE(view->GetBoundingBox(min, max));
    EXPECT_THAT(min, ElementsAre(0.5, 0.5, 0.5)) << "one box alone is the result";
    EXPECT_THAT(max, ElementsAre(0.75, 2, 0.6));
    // Each axis is united separately: the smaller corner takes x from b and y and z from a, the
    // larger one takes x and y from a and z from b.
    SetExtent(b, {-3, 1, 0.55}, {0, 1.5, 9});
    view->AddDrawObject(&b, false);
    view->GetBoundingBox(min, max);
    EXPECT_THAT(min, ElementsAre(-3, 0.5, 0.5));
    EXPECT_THAT(max, ElementsAre(0.75, 2, 9));

    double lmin[3], lmax[3];
    // The form with a list looks only at the drawings given, although all three are in the view,
    // and falls back to the default box in the same way.
    EXPECT_TRUE(view->GetBoundingBox(lmin, lmax, {&b}));
    EXPECT_THAT(lmin, ElementsAre(-3, 1, 0.55));
    EXPECT_FALSE(view->GetBoundingBox(lmin, lmax, {&none}));
    EXPECT_THAT(lmax, ElementsAre(1, 1, 1));
}

TEST_F(FieldscopeTest, TheEyeStandsTenDiagonalsAwayAlongTheViewDirection) {
    CProbeView* view = Open();
    FixtureDrawing box("box", nullptr);
    SetExtent(box, {0, 0, 0}, {2, 4, 4}); // diagonal 6, centre (1, 2, 2)
    view->AddDrawObject(&box, false);
    const struct { float direction[3]; } rows[] = {{{-1, 0, 0}}, {{0, 0, -1}}, {{0, 1, 0}}, {{-2.7f, -1, 1}}};
    for (const auto& row : rows) {
        float d[3] = {row.direction[0], row.direction[1], row.direction[2]};
        // Normalising first keeps the distance right: the expected eye is the centre minus ten
        // diagonals, 10 * 6 = 60, times a unit vector. For (-1, 0, 0) and the centre (1, 2, 2) the
        // eye stands at (61, 2, 2).
        NormalizeFloat3(d);
        view->InitializeViewDirection(d, view->GetDrawFun());
        const auto eye = EyeOf(view);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(eye[i], (i == 0 ? 1 : 2) - 60 * d[i], 1e-3) << row.direction[0] << " " << i;
    }
}

TEST_F(FieldscopeTest, SetViewDirectionStoresAndRefusesAVectorWithoutDirection) {
    CProbeView* view = Open();
    // The length of 3 is deliberate: the setter normalises the caller's own array in place, and
    // the stored direction is the normalised one as well.
    float top[3] = {0, 0, -3};
    const int saves = desktop.Saves();
    view->SetViewDirection(top);
    EXPECT_THAT(top, ElementsAre(0, 0, -1));
    float stored[3];
    view->GetViewDirection(stored);
    EXPECT_THAT(stored, ElementsAre(0, 0, -1));
    EXPECT_EQ(desktop.Saves(), saves + 1);
    const auto camera = ModelView(view);
    CAssertCapture asserts;
    // A zero vector has no direction, and one with a NaN or infinite component cannot be
    // normalised. Each must leave the camera, the stored direction and the number of saves as they
    // were; comparing saves at the end catches a refusal that came after the write.
    for (float bad : {0.0f, NAN, INFINITY}) {
        float v[3] = {bad, 0, 0};
        view->SetViewDirection(v);
        EXPECT_EQ(ModelView(view), camera) << bad;
        view->GetViewDirection(stored);
        EXPECT_THAT(stored, ElementsAre(0, 0, -1)) << bad;
    }
    EXPECT_EQ(desktop.Saves(), saves + 1);
}

TEST_F(FieldscopeTest, DepthFitSpansFiveDiagonalsAroundTheMiddle) {
    CProbeView* view = Open();
    FixtureDrawing box("box", nullptr);
    SetExtent(box, {1, 1, 1}, {3, 2, 3}); // extended to the origin: (0,0,0)-(3,2,3), diagonal sqrt(22)
    view->AddDrawObject(&box, false);
    vgl_DrawFun* df = view->GetDrawFun();
    // The planes at 2 and 6 have their middle at 4. That middle is kept by the fit, and only the
    // distance between the planes is computed anew.
    df->ProjOrtho(-1, 1, -1, 1, 2, 6);
    float scale2[16];
    vgl_MatIdentity(scale2);
    scale2[0] = scale2[5] = scale2[10] = 2;
    df->XfmLoad(scale2);
    view->FitZDepth();
    const auto l = Limits(view);
    // The box's diagonal sqrt(22), about 4.69, is doubled by the model-view's scale to 9.38. Five
    // times that is the depth range, so each plane is about 23.45 from the middle: near -19.45 and
    // far 27.45.
    const double half = 0.5 * 5 * std::sqrt(22.0) * 2;
    EXPECT_NEAR(l[4], 4 - half, 1e-4);
    EXPECT_NEAR(l[5], 4 + half, 1e-4);
    EXPECT_THAT(std::vector<double>(view->GetBoxCentre(), view->GetBoxCentre() + 3),
                ElementsAre(1.5, 1, 1.5));

    // Recentring puts the box centre, in eye coordinates, in the middle and keeps the depth.
    float shifted[16];
    vgl_MatIdentity(shifted);
    shifted[14] = -20;
    df->XfmLoad(shifted);
    view->RecenterZDepth();
    // The centre has z 1.5 in the world and 1.5 - 20 = -18.5 in eye coordinates, which is a depth
    // of 18.5. The range stays at the earlier 2 * half although the scale of 2 is gone, because
    // recentring moves the planes without measuring the box again.
    const auto r = Limits(view);
    EXPECT_NEAR((r[4] + r[5]) / 2, 20 - 1.5, 1e-4);
    EXPECT_NEAR(r[5] - r[4], 2 * half, 1e-3);

    // Perspective keeps its planes.
    df->ProjFrustum(-1, 1, -1, 1, 2, 6);
    // Clears what the earlier steps left to paint, so the update region checked below comes from
    // the perspective fit itself.
    ValidateRect(view->m_hWnd, nullptr);
    view->FitZDepth();
    EXPECT_THAT(Limits(view), ElementsAre(-1, 1, -1, 1, 2, 6));
    EXPECT_TRUE(GetUpdateRect(view->m_hWnd, nullptr, FALSE)) << "but repaints";
}

TEST_F(FieldscopeTest, ZoomStepsDragAFractionOfTheWindowHeight) {
    CProbeView* view = Open(100, 100);
    const auto before = Limits(view);
    // Five percent of the 100 pixel height is a 5 pixel drag from the window's middle, so the
    // pointer goes from (50, 50) to (50, 55). Zooming out drags the same distance upwards, to 45.
    view->ZoomInOneStep(); // the defaults' 5 %
    vgl_IActor* iactor = view->GetInteractor();
    EXPECT_THAT(iactor->dragStart, ElementsAre(50, 50));
    EXPECT_THAT(iactor->dragCurrent, ElementsAre(50, 55));
    const auto in = Limits(view);
    // The scale is 2 to the power of twice the drag over the height: 2 * 5 / 100 = 0.1, a factor
    // of about 1.072. The limits shrink by it, so the old half width is divided by the new one.
    EXPECT_NEAR(before[1] / in[1], std::pow(2.0, 0.1), 1e-5);
    view->ZoomOutOneStep();
    EXPECT_THAT(iactor->dragCurrent, ElementsAre(50, 45));
    EXPECT_NEAR(Limits(view)[1], before[1], 1e-5);
    // The command goes to the frame and not to the view, so the frame's command routing is covered
    // too.
    host->frame->SendMessage(WM_COMMAND, 41084, 0);
    EXPECT_NEAR(Limits(view)[1], in[1], 1e-5) << "command 41084 zooms in";
}

TEST_F(FieldscopeTest, SelectionFitsWidenASinglePointAndSkipNothingSelected) {
    CProbeView* view = Open();
    SelectableDrawing sel;
    // Both corners are set to x 1 and stay 0 elsewhere, so the selection is the single point (1,
    // 0, 0), a box without any size to fit.
    sel.selMin[0] = sel.selMax[0] = 1;
    view->AddDrawObject(&sel, false);
    view->FitSelections();
    // The point is widened by 0.005 of the diagonal of everything shown: 0.005 * 13.86 is about
    // 0.069 to each side. The measure comes from the drawing's whole extent because the selection
    // itself has no diagonal.
    const double w = 0.005 * std::sqrt(3 * 64.0);
    const auto box = FitBox(view->GetInteractor());
    EXPECT_NEAR(box[0], 1 - w, 1e-6);
    EXPECT_NEAR(box[3], 1 + w, 1e-6);
    EXPECT_NEAR(box[5], w, 1e-6);
    sel.selected = false;
    const auto camera = ModelView(view);
    view->FitSelections();
    EXPECT_EQ(ModelView(view), camera) << "nothing selected: the camera stays";
    double min[3], max[3];
    EXPECT_FALSE(view->GetSelectionBoundingBox(min, max));
}

TEST_F(FieldscopeTest, TurningOntoADirectionWidensFlatBoxesAndHandlesParallelOnes) {
    CProbeView* view = Open();
    const double min[3] = {0, 0, 0}, max[3] = {3, 4, 0}; // flat in z, diagonal 5
    view->ZoomAndSetViewDirection(min, max, CVec3D_T<double>(0, 0, -1));
    auto box = FitBox(view->GetInteractor());
    // The flat z side is widened by a tenth of the diagonal 5 each way, to -0.5 and 0.5; the sides
    // with a real size are left as they are.
    EXPECT_THAT(box, ElementsAre(0, 0, -0.5f, 3, 4, 0.5f));
    auto m = ModelView(view);
    // The camera is turned onto the opposite of the argument: its viewing direction (the eye's -z axis,
    // the third row negated) is the world's +z.
    const double len = std::sqrt(m[2] * m[2] + m[6] * m[6] + m[10] * m[10]);
    EXPECT_NEAR(-m[10] / len, 1, 1e-5);

    // The same direction again turns by nothing; the opposite one by half a turn about the up vector.
    const auto before = ModelView(view);
    view->ZoomAndSetViewDirection(min, max, CVec3D_T<double>(0, 0, -1));
    m = ModelView(view);
    // Compares the upper three rows of the first three columns, the rotation with its scale.
    // Indices 3 and 7 belong to the bottom row and are skipped, and the translation starts at 12,
    // beyond the loop. Dividing by len takes out the zoom.
    for (int i = 0; i < 11; ++i) {
        if (i % 4 == 3) continue;
        EXPECT_NEAR(m[i] / len, before[i] / len, 1e-4) << i;
    }
    // For equal or opposite directions the cross product that would give the axis of rotation is
    // zero. The opposite case therefore needs an axis of its own, the up vector, or the camera
    // would not turn at all.
    view->ZoomAndSetViewDirection(min, max, CVec3D_T<double>(0, 0, 1));
    m = ModelView(view);
    EXPECT_NEAR(-m[10] / len, -1, 1e-4) << "looks along -z now";
    const double point[3] = {1, 1, 1};
    view->ZoomAndSetViewDirection(point, point, CVec3D_T<double>(0, 0, 1));
    box = FitBox(view->GetInteractor());
    EXPECT_THAT(box, ElementsAre(1, 1, 1, 1, 1, 1)) << "a point has no diagonal to widen by";
}

TEST_F(FieldscopeTest, OrthoSwitchFitsAgainAndPerspectiveTakesTheNearPlane) {
    CProbeView* view = Open(200, 100);
    // The argument becomes the near plane, which the check on Limits()[4] reads back. The flag
    // starts at the opposite of the expected answer, so a query that wrote nothing would be
    // noticed.
    view->SetVKIProjectionTypeToPerspective(3);
    bool ortho = true;
    view->QueryProjectionType(ortho);
    EXPECT_FALSE(ortho);
    EXPECT_EQ(Limits(view)[4], 3.0f);
    view->SetVKIProjectionTypeToOrtho();
    view->QueryProjectionType(ortho);
    EXPECT_TRUE(ortho);
    // Moves the camera away from the fitted position. Without it, a second switch that fitted and
    // one that did nothing would leave the same matrix.
    LookDownZ(view);
    const auto camera = ModelView(view);
    view->SetVKIProjectionTypeToOrtho();
    EXPECT_NE(ModelView(view), camera) << "already orthographic, still fitted";
    EXPECT_EQ(vgl_IActorGetParami(view->GetInteractor(), 8), 2);

    const int saves = desktop.Saves();
    // This setter records the choice in the settings store and is read back from there, while the
    // calls above act on the projection in use.
    view->SetProjectionTypeToPerspective(2.5f);
    bool storedOrtho = true;
    float distance = 0;
    view->GetProjectionType(storedOrtho, distance);
    EXPECT_FALSE(storedOrtho);
    EXPECT_EQ(distance, 2.5f);
    EXPECT_EQ(desktop.Saves(), saves + 1);
}

TEST_F(FieldscopeTest, WindowExtentsAreHalfTheVisibleWorld) {
    CProbeView* view = Open(200, 100);
    view->GetDrawFun()->ProjOrtho(-2, 2, -1, 1, 3, 13);
    float xmin, xmax, ymin, ymax, zmin, zmax;
    view->GetWindowExtents(xmin, xmax, ymin, ymax, zmin, zmax);
    EXPECT_NEAR(xmax, 2, 1e-4);
    EXPECT_NEAR(xmin, -2, 1e-4);
    EXPECT_NEAR(ymax, 1, 1e-4);
    // The planes at 3 and 13 are 10 apart, so half the visible depth is 5; the z extent is a
    // hundredth of it, 0.05.
    EXPECT_NEAR(zmax, 5 * 0.01, 1e-4);
}

// The pixels of the picture that are not the background: their bounding rectangle (x0, y0, x1, y1).
std::array<int, 4> Silhouette(const Picture& p, uint32_t background) {
    // Starts with the smaller corner beyond the picture and the larger one before it, so the first
    // foreign pixel sets both. A picture with background only keeps (width, height, -1, -1), which
    // callers can tell from a real rectangle. The bounds include their last column and row, hence
    // the + 1 where a width is computed, and y counts from the bottom.
    std::array<int, 4> r{p.Width, p.Height, -1, -1};
    for (int y = 0; y < p.Height; ++y)
        for (int x = 0; x < p.Width; ++x)
            if (!Near(At(p, x, y), background, 8)) {
                r[0] = std::min(r[0], x);
                r[1] = std::min(r[1], y);
                r[2] = std::max(r[2], x);
                r[3] = std::max(r[3], y);
            }
    return r;
}

TEST_F(FieldscopeTest, FitAllFramesTheBoxInOrthographicAndPerspective) {
    for (bool perspective : {false, true}) {
        CProbeView* view = Open(240, 160);
        SetPlain(view, 0, 0, 0);
        view->SetNeedLights(false);
        FixtureDrawing cube("cube", nullptr);
        cube.shape = FixtureDrawing::Shape::Cube;
        cube.turned = false;
        cube.half = 1;
        // The cube stands off the origin, around (2, 0, 1). A fit that aimed at the origin instead
        // of at the box would push it out of the window.
        cube.cx = 2;
        cube.z = 1;
        cube.colour[0] = cube.colour[1] = cube.colour[2] = 1;
        SetExtent(cube, {1, -1, 0}, {3, 1, 2});
        view->AddDrawObject(&cube, false);
        float d[3] = {-1, -0.6f, -0.8f};
        NormalizeFloat3(d);
        view->InitializeViewDirection(d, view->GetDrawFun());
        // The width to height ratio 1.5 to 1 is that of the 240 by 160 window. The frustum is set
        // before the fit, because the fit works on the projection that is in force.
        if (perspective) view->GetDrawFun()->ProjFrustum(-1.5f, 1.5f, -1, 1, 4.8f, 10);
        view->OnFitall();
        // Two paints: the first one fits the depth and asks for another, and the second shows the
        // settled picture. Tests that compare pixels after a camera change do the same.
        host->Paint();
        host->Paint();
        const Picture shot = host->Capture();
        const auto s = Silhouette(shot, 0);
        // The smallest distance from the silhouette to one of the four edges, with 239 and 159 as
        // the last column and row. A good fit leaves 0 or 1 on the tightest side. With nothing
        // drawn the distance would be 160, so an empty picture fails as well.
        const int gap = std::min({s[0], s[1], 239 - s[2], 159 - s[3]});
        EXPECT_GE(s[0], 0) << perspective;
        EXPECT_LE(gap, 1) << "touches an edge, perspective " << perspective;
        EXPECT_GE(gap, 0) << "stays inside, perspective " << perspective;
        if (perspective) WritePng("fieldscope-view-fit-perspective.png", shot);
        // Closes the window while the cube, a local of this round, still exists, and before the
        // next round opens its own.
        host.reset();
    }
}

TEST_F(FieldscopeTest, EachStandardDirectionShowsItsFace) {
    CProbeView* view = Open();
    SetPlain(view, 0, 0, 0);
    view->SetNeedLights(false);
    FixtureDrawing cube("cube", nullptr);
    cube.shape = FixtureDrawing::Shape::Cube;
    cube.turned = false;
    cube.faceColours = true;
    cube.half = 1;
    SetExtent(cube, {-1, -1, -1}, {1, 1, 1});
    view->AddDrawObject(&cube, false);
    struct Row {
        const char* name;
        // A pointer to the view's direction getter, so the table can name the getter and the loop
        // below can call it on the view at hand.
        void (CFieldscope::*direction)(float[3]) const;
        uint32_t face;
    };
    // The front direction looks along -x and so shows the +x face, which is red; each other row
    // has a face colour of its own. A direction with a wrong sign would show the opposite face and
    // fail.
    const Row rows[] = {
        {"front", &CFieldscope::GetFrontViewDirection, Rgb(255, 0, 0)},
        {"top", &CFieldscope::GetTopViewDirection, Rgb(0, 0, 255)},
        {"bottom", &CFieldscope::GetBottomViewDirection, Rgb(255, 255, 0)},
        {"right", &CFieldscope::GetRightViewDirection, Rgb(0, 255, 0)},
        {"left", &CFieldscope::GetLeftViewDirection, Rgb(255, 0, 255)},
    };
    for (const Row& row : rows) {
        float d[3];
        (view->*row.direction)(d);
        view->SetViewDirection(d);
        host->Paint();
        host->Paint();
        EXPECT_TRUE(Near(At(host->Capture(), 100, 100), row.face))
            << row.name << std::hex << " " << At(host->Capture(), 100, 100);
    }
}

TEST_F(FieldscopeTest, ScreenCentreRotationUsesTheDepthBuffer) {
    CProbeView* view = Open();
    SetPlain(view, 0, 0, 0);
    view->SetDragMode(41080);
    vgl_DrawFun* df = view->GetDrawFun();
    const auto centre = [&] {
        // The nines are not a centre that the test expects, so a parameter that was not delivered
        // is seen at once.
        std::array<float, 3> c{9, 9, 9};
        vgl_IActorGetParamfv(view->GetInteractor(), VGL_IACTOR_CENTER, c.data(), 3);
        return c;
    };
    // An empty window: depth 0, the point on the near plane.
    FixtureDrawing quad("quad", nullptr);
    view->AddDrawObject(&quad, false);
    host->Paint();
    view->RemoveAllDrawObjects(false);
    LookDownZ(view);
    df->ProjOrtho(-1, 1, -1, 1, 2, 12);
    host->Paint();
    // 2 is the function that CheckMouseMode gives for a rotating drag; the centre is picked at the
    // start of such a drag. In mode 41080 it comes from the depth under the middle of the window.
    view->SetRotationCenter(2);
    EXPECT_THAT(centre(), ElementsAre(0, 0, 5)) << "eye z -2 is world z 5";

    // A quad at eye depth 11 is at window depth 0.9: d = 0.8, eye z = -(2 + 10 * 0.8).
    quad.x0 = quad.y0 = -2;
    quad.x1 = quad.y1 = 2;
    // The eye is at z 7, so the quad at -4 is 11 away. Between the planes 2 and 12 that is (11 -
    // 2) / 10 = 0.9 in the depth buffer.
    quad.z = -4;
    view->AddDrawObject(&quad, false);
    host->Paint();
    df->ProjOrtho(-1, 1, -1, 1, 2, 12); // the paint fitted the depth; read with the planes drawn
    host->Paint();
    view->SetRotationCenter(2);
    const auto c = centre();
    // The window depth 0.9 becomes d = 2 * 0.9 - 1 = 0.8, and the eye z is -(2 + 10 * 0.8) = -10.
    // With the eye at 7 this is world z -3, the value the view sets as the centre.
    EXPECT_NEAR(c[2], -3, 1e-3);

    // In mode 41001 the centre is that of the model and the depth buffer is not used. The quad
    // reports no box, so the default box around the origin gives (0, 0, 0), although the picture
    // still shows the quad at -4.
    view->SetDragMode(41001);
    view->SetRotationCenter(2);
    EXPECT_THAT(centre(), ElementsAre(0, 0, 0)) << "the model centre";
    view->SetRotationCenter(27);
    EXPECT_THAT(centre(), ElementsAre(0, 0, 0)) << "only a rotation sets it";
}

// ---- Window position

TEST_F(FieldscopeTest, WindowPositionRestoresTheCameraExactly) {
    CProbeView* view = Open(200, 160);
    FixtureDrawing cube("cube", nullptr);
    cube.shape = FixtureDrawing::Shape::Cube;
    SetExtent(cube, {-0.5, -0.5, -0.5}, {0.5, 0.5, 0.5});
    view->AddDrawObject(&cube, false);
    float d[3] = {-1, 0.3f, -0.4f};
    view->SetViewDirection(d);
    host->Paint();
    host->Paint();
    const Picture first = host->Capture();
    io::CBlock_func parent(L"Layout");
    view->WriteWindowPosition(parent);
    // Read right after writing, as the values that the second view has to reproduce. The two
    // paints before have already settled the depth, so nothing moves between writing and reading.
    const auto written = ModelView(view);
    const auto limits = Limits(view);

    // Through the bytes of the project stream.
    io::CBlock root(L"Root");
    root << parent;
    const io::CBlock copy = io::CBlock::FromBytes(root.ToBytes());
    // The block has to carry the name it was written under, as blocks are looked up by name when
    // they are read from their parent.
    io::CBlock_func read(L"Layout");
    copy >> read;
    ASSERT_TRUE(copy.GetStatus());

    // Opened in another size on purpose. The stored position has to bring the window back to 200
    // by 160, or the comparison of the two pictures at the end could not come out at 0.
    ViewHost other(RUNTIME_CLASS(CProbeView), 300, 100);
    auto* second = dynamic_cast<CProbeView*>(other.view);
    second->AddDrawObject(&cube, false);
    second->ReadWindowPosition(read);
    // Exact equality is asked for, not closeness: reading may neither round the matrix nor fit the
    // view again.
    EXPECT_EQ(ModelView(second), written);
    bool ortho = false;
    second->QueryProjectionType(ortho);
    EXPECT_TRUE(ortho);
    // The window's change repaints at once, and that paint fits the depth again.
    EXPECT_FALSE(second->IsFitZDepthPending());
    const auto read4 = Limits(second);
    // The four side limits come straight from the block and must match exactly. The two depth
    // limits have been computed again by the repaint, so they are compared with a small tolerance.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(read4[i], limits[i]) << i;
    EXPECT_NEAR(read4[4], limits[4], 1e-4);
    EXPECT_NEAR(read4[5], limits[5], 1e-4);
    other.Paint();
    other.Paint();
    EXPECT_EQ(Differing(other.Capture(), first), 0) << "the same picture";
}

TEST_F(FieldscopeTest, DamagedOrMissingCameraBlocksGiveAFittedView) {
    CProbeView* view = Open();
    FixtureDrawing box("box", nullptr);
    SetExtent(box, {0, 0, 0}, {1, 1, 1});
    view->AddDrawObject(&box, false);
    view->OnFitall();
    const auto fitted = ModelView(view);
    const auto fittedLimits = Limits(view);
    // Moves the camera 5 along x before each read. If a refused block left the camera alone
    // instead of fitting it, the comparison with the fitted matrix would fail.
    const auto scramble = [&] {
        float m[16];
        vgl_MatIdentity(m);
        m[12] = 5;
        view->GetDrawFun()->XfmLoad(m);
    };
    // Blocks: none; limits with left > right; perspective with near 0; a non-finite limit.
    const auto block = [](int type, std::array<double, 6> l) {
        io::CBlock_func parent(L"Layout"), camera(CFieldscope::kOrientationMatrixBlock);
        // Indices 0, 5, 10 and 15 are the diagonal of a 4 by 4 matrix, so an identity is written.
        // The projection type and the six limits follow in this order; a change in how the view
        // writes its block has to be made here too.
        for (int i = 0; i < 16; ++i)
            camera << (i % 5 == 0 ? 1.0 : 0.0);
        camera << int32_t(type);
        for (double v : l)
            camera << v;
        parent << camera;
        return parent;
    };
    // The last block has equal near and far planes, a range without depth. All of them carry a
    // valid matrix, so the view must judge the whole block before it uses any part of it.
    const io::CBlock_func blocks[] = {io::CBlock_func(L"Layout"), block(0, {1, -1, -1, 1, 1, 5}),
                                      block(1, {-1, 1, -1, 1, 0, 5}), block(0, {-1, 1, -1, 1, 1, INFINITY}),
                                      block(0, {-1, 1, -1, 1, 5, 5})};
    for (size_t i = 0; i < std::size(blocks); ++i) {
        scramble();
        view->ReadWindowPosition(blocks[i]);
        EXPECT_EQ(ModelView(view), fitted) << i;
        const auto l = Limits(view);
        for (int k = 0; k < 6; ++k)
            EXPECT_NEAR(l[k], fittedLimits[k], 1e-4) << i << " " << k;
    }

    // A camera that is not finite writes no block.
    float bad[16];
    vgl_MatIdentity(bad);
    // Element 13 is the y translation. One entry that is not finite is enough for the view to
    // report it and leave the block out, so that no broken camera gets into a saved layout.
    bad[13] = NAN;
    view->GetDrawFun()->XfmLoad(bad);
    CAssertCapture asserts;
    io::CBlock_func parent(L"Layout");
    view->WriteWindowPosition(parent);
    io::CBlock_func camera(CFieldscope::kOrientationMatrixBlock);
    // Reading starts from the beginning of the parent after writing into it. The failed status
    // afterwards means that no block of this name was found.
    parent.Rewind();
    parent >> camera;
    EXPECT_FALSE(parent.GetStatus());
    EXPECT_TRUE(asserts.Has("VANTREL_FINITE(mv[i][j])"));
}

// ---- Colour keys in the view

TEST_F(FieldscopeTest, ColourKeysStackAndTheTopOneIsHit) {
    CProbeView* view = Open(300, 300);
    FixtureDrawing quad("quad", nullptr), hidden("hidden", nullptr);
    view->AddDrawObject(&quad, false);
    FixtureColorKey lower(AString(L"Lower")), upper(AString(L"Upper")), ghost(AString(L"Ghost"));
    lower.drawings = upper.drawings = {&quad};
    ghost.drawings = {&hidden};
    view->AddColorKey(&lower);
    view->AddColorKey(&upper);
    view->AddColorKey(&ghost);
    // The upper key is moved by less than the size of a key, so the two overlap and the order of
    // drawing decides which one is hit. Positions count from the window's top-left corner with y
    // down.
    view->SetColorKeyPosition(&upper, CPoint(40, 30));
    // Where the lower key's frame is drawn: its own layout at (0, 0).
    vis_Levels* levels = vis_LevelsBegin();
    vis_ColorMap* map = vis_ColorMapBegin();
    lower.GetLevelsAndColorMap(levels, map);
    // The frame's size depends on the text and the levels, so it is taken from a key laid out the
    // same way and not written as numbers. The levels and the colour map must live until the key
    // has been built, and each begin has its end.
    const CRect frame = CColorKey(lower.GetName(), 2, 1, view->GetDrawFun(), levels, map, 0, 0).GetRect();
    vis_ColorMapEnd(map);
    vis_LevelsEnd(levels);
    ASSERT_GT(frame.Width(), 40);

    EXPECT_EQ(view->GetColorKeyHit(CPoint(5, 5)), &lower);
    EXPECT_EQ(view->GetColorKeyHit(CPoint(45, 35)), &upper) << "the last one is on top";
    // The order is now upper, ghost, lower, and hits are searched from the last to the first. The
    // flag false moves the key without asking for a repaint.
    view->BringColorKeyToTop(&lower, false);
    EXPECT_EQ(view->GetColorKeyHit(CPoint(45, 35)), &lower);
    // The upper key stands at (40, 30), so its right and bottom edges are at frame.right + 40 and
    // frame.bottom + 30. The point one less in both is the last one inside; on the bottom edge
    // itself there is no hit.
    EXPECT_EQ(view->GetColorKeyHit(CPoint(frame.right + 39, frame.bottom + 29)), &upper);
    EXPECT_EQ(view->GetColorKeyHit(CPoint(frame.right + 39, frame.bottom + 30)), nullptr) << "half open";
    EXPECT_TRUE(view->IsMouseOn2DDrawing(CPoint(5, 5)));
    EXPECT_EQ(view->GetColorKeyHit(CPoint(frame.right + 45, 5)), nullptr);

    // A key whose drawings are hidden is never hit, even where nothing else is.
    view->SetColorKeyPosition(&ghost, CPoint(250, 250));
    EXPECT_EQ(view->GetColorKeyHit(CPoint(255, 255)), nullptr);
    std::list<IColorKey*> keys;
    // The list holds all keys added to the view, bottom to top. The ghost is among them although
    // its drawings are not shown, so a caller that wants only the drawn keys has to check further.
    view->GetVisibleColorKeys(keys);
    EXPECT_THAT(keys, ElementsAre(&upper, &ghost, &lower));

    // Twice added, once removed: gone with its position; bringing an unknown key changes nothing.
    view->AddColorKey(&upper);
    CPoint p;
    // Adding the key a second time neither moved it nor made a second entry, which is why a single
    // removal below is enough.
    EXPECT_TRUE(view->GetColorKeyPosition(&upper, p));
    EXPECT_EQ(p, CPoint(40, 30)) << "a known key keeps its place";
    view->RemoveColorKey(&upper);
    view->GetVisibleColorKeys(keys);
    EXPECT_THAT(keys, ElementsAre(&ghost, &lower));
    EXPECT_FALSE(view->GetColorKeyPosition(&upper, p));
    ValidateRect(view->m_hWnd, nullptr);
    // The key is no longer in the view. Even with the flag asking for a repaint nothing may
    // happen, and the window validated just before shows that.
    view->BringColorKeyToTop(&upper, true);
    EXPECT_FALSE(GetUpdateRect(view->m_hWnd, nullptr, FALSE));
}

TEST_F(FieldscopeTest, InitializeCopiesDrawingsKeysAndPositions) {
    CProbeView* view = Open();
    FixtureDrawing a("a", nullptr);
    FixtureColorKey key(AString(L"Key"));
    key.drawings = {&a};
    view->AddDrawObject(&a, false);
    view->AddColorKey(&key);
    view->SetColorKeyPosition(&key, CPoint(7, 8));
    // Declared after the drawing and the key that it takes over, so the second window is destroyed
    // before them. Initialize shares the same objects and does not copy them.
    ViewHost other(RUNTIME_CLASS(CProbeView), 100, 100);
    other.view->Initialize(view);
    EXPECT_THAT(other.view->GetVisibleDrawings(), ElementsAre(&a));
    CPoint p;
    EXPECT_TRUE(other.view->GetColorKeyPosition(&key, p));
    EXPECT_EQ(p, CPoint(7, 8));
    CAssertCapture asserts;
    other.view->Initialize(nullptr);
    EXPECT_TRUE(asserts.Has("pFieldscope"));
}

// ==== Interaction: drag modes, mouse, keys and spin ====

TEST_F(FieldscopeTest, MouseModeFromKeysAndDragModeWithItsCursor) {
    CProbeView* view = Open();
    // The MK_ values fit into the low 16 bits and have none for Alt, so the bit above them carries
    // it in these flags.
    constexpr unsigned L = MK_LBUTTON, S = MK_SHIFT, C = MK_CONTROL, A = 0x10000;
    struct Row {
        unsigned mode, flags;
        int function;
    };
    // Keys held down win over the mode: Alt with Shift zooms (29), Alt rotates (2), Shift pans
    // (27), even in a rectangle mode such as 41013. Ctrl changes nothing. Without a key each mode
    // gives its own function, and 0 in mode 41000 means that a plain drag moves nothing.
    const Row rows[] = {
        {41000, L, 0},      {41000, L | A | S, 29}, {41000, L | A, 2},  {41000, L | S, 27}, {41000, L | C, 0},
        {41002, L | C, 27}, {41003, L | A, 2},      {41013, L | S, 27}, {41013, L, 10},     {41014, L, 26},
        {41001, L, 2},      {41080, L | A | S, 29}, {41004, L, 2},      {41003, L, 29},
    };
    for (const Row& row : rows) {
        view->SetDragMode(row.mode);
        EXPECT_EQ(view->CheckMouseMode(row.flags), row.function) << row.mode << " " << std::hex << row.flags;
    }
    // Alt held down now counts even when the flags do not carry it.
    view->SetDragMode(41000);
    win32::SetKeyState(VK_MENU, true);
    EXPECT_EQ(view->CheckMouseMode(L), 2);
    win32::SetKeyState(VK_MENU, false);

    // A cleared zoom mask no longer zooms on Shift or Alt.
    CFieldscopeDefaults::GetDefaults().SetZoomKeys(0);
    // With the zoom keys cleared, Alt and Shift together fall through to the check for Alt alone
    // and rotate, and Shift alone still pans.
    EXPECT_EQ(view->CheckMouseMode(L | A | S), 2);
    EXPECT_EQ(view->CheckMouseMode(L | S), 27);

    const struct {
        unsigned mode;
        int cursor;
        const char* name;
    } cursors[] = {{41001, 5, "IDC_HAND"},    {41013, 3, "IDC_CROSS"},  {41014, 3, "IDC_CROSS"},
                   {41002, 4, "IDC_SIZEALL"}, {41003, 6, "IDC_SIZENS"}, {41000, 7, "IDC_ARROW"}};
    // The row for 41000 comes last, so the view ends in its normal mode, which the check after the
    // loop relies on.
    for (const auto& c : cursors) {
        view->SetDragMode(c.mode);
        view->SetScreenCursorShape(L, true);
        EXPECT_EQ(view->GetCursorShape(), c.cursor) << c.mode;
        EXPECT_EQ(win32::CursorName(win32::CurrentCursor()), c.name) << c.mode;
    }
    EXPECT_TRUE(view->IsInNormalState());
}

TEST_F(FieldscopeTest, ModeCommandsToggleAndEscapeLeavesTheMode) {
    CProbeView* view = Open();
    InputDriver input(view->m_hWnd);
    const UINT commands[] = {41001, 41080, 41081, 41002, 41003, 41013, 41014, 41004};
    // Each command is sent twice: the first enters the mode, the second returns to 41000. The
    // mode's number is the command's own id, so one value serves for both.
    for (UINT id : commands) {
        input.Command(id);
        EXPECT_EQ(view->GetDragMode(), id);
        input.Command(id);
        EXPECT_EQ(view->GetDragMode(), 41000u) << id;
    }
    input.Command(41002);
    EXPECT_TRUE(view->ProcessKey(VK_ESCAPE, 1, 0));
    EXPECT_EQ(view->GetDragMode(), 41000u);
    // Answering false lets the key go on to others, for instance a dialog that closes on Esc. The
    // view uses it up only when there is a mode to leave.
    EXPECT_FALSE(view->ProcessKey(VK_ESCAPE, 1, 0)) << "not handled in mode 41000";
    input.Command(41003);
    input.Command(41077);
    EXPECT_EQ(view->GetDragMode(), 41000u) << "the Esc command";
}

TEST_F(FieldscopeTest, PlusMinusAndKeypadKeysZoomOneStep) {
    CProbeView* view = Open(100, 100);
    InputDriver input(view->m_hWnd);
    const auto width = [&] { return Limits(view)[1] - Limits(view)[0]; };
    // One step is 5 percent of the height, giving 2 to the power of 2 * 0.05 = 0.1. Zooming in
    // divides the visible width by this factor and zooming out multiplies it.
    const double step = std::pow(2.0, 0.1);
    const struct {
        const char* what;
        std::function<void()> press;
        double factor;
    } rows[] = {
        {"+", [&] { input.Type("+"); }, 1 / step},
        {"=", [&] { input.Type("="); }, 1 / step},
        {"-", [&] { input.Type("-"); }, step},
        {"keypad +", [&] { input.Key(VK_ADD); }, 1 / step},
        {"keypad -", [&] { input.Key(VK_SUBTRACT); }, step},
    };
    for (const auto& row : rows) {
        const float before = width();
        row.press();
        EXPECT_NEAR(width() / before, row.factor, 1e-4) << row.what;
    }
    EXPECT_FALSE(view->ProcessKey('A', 1, 0));
    // With sub-views only Esc is the view's.
    FakeController sub(CRect(0, 100, 50, 0));
    FixtureDrawing d("d", nullptr);
    d.controller = &sub;
    // One shown drawing with a controller of its own is enough to make the view count as having
    // sub-views; zoom keys are then refused, since the view cannot tell which part is meant.
    view->AddDrawObject(&d, false);
    EXPECT_FALSE(view->ProcessKey(VK_ADD, 1, 0));
    view->SetDragMode(41002);
    EXPECT_TRUE(view->ProcessKey(VK_ESCAPE, 1, 0));
}

// A cube with a face per colour, seen from the front (+x faces the eye), filling part of the window.
struct FacedCube {
    explicit FacedCube(CProbeView* view) : cube("cube", nullptr) {
        cube.shape = FixtureDrawing::Shape::Cube;
        cube.turned = false;
        cube.faceColours = true;
        cube.half = 1;
        SetExtent(cube, {-1, -1, -1}, {1, 1, 1});
        view->AddDrawObject(&cube, false);
        float front[3];
        view->GetFrontViewDirection(front);
        view->SetViewDirection(front);
    }
    // The view lists this member by its address, so the struct must not be copied or moved, and it
    // has to outlive the paints of the view it was added to.
    FixtureDrawing cube;
};

TEST_F(FieldscopeTest, RotatePanAndZoomDragsMoveTheModel) {
    CProbeView* view = Open(200, 200);
    SetPlain(view, 0, 0, 0);
    view->SetNeedLights(false);
    FacedCube faced(view);
    InputDriver input(view->m_hWnd);
    host->Paint();
    host->Paint();
    EXPECT_TRUE(Near(At(host->Capture(), 100, 100), Rgb(255, 0, 0))) << "the front face";
    const auto before = Silhouette(host->Capture(), 0);

    // Pan with Shift: the silhouette follows the pointer (y down in the window, up in the picture).
    input.Modifiers(true, false, false);
    // 30 pixels to the right and 20 up. The modifiers are released straight after the drag, as
    // they would otherwise turn the plain drag that follows into another pan.
    input.Drag(100, 100, 130, 80);
    input.Modifiers(false, false, false);
    host->Paint();
    const auto panned = Silhouette(host->Capture(), 0);
    EXPECT_NEAR(panned[0] - before[0], 30, 1);
    EXPECT_NEAR(panned[1] - before[1], 20, 1);
    EXPECT_FALSE(view->IsDragging());
    input.Drag(130, 80, 100, 100); // a plain drag in mode 41000 moves nothing
    host->Paint();
    EXPECT_EQ(Silhouette(host->Capture(), 0), panned);
    input.Modifiers(true, false, false);
    // Goes back the same way as the first pan, so the cube is in the middle again for the zoom and
    // the rotation.
    input.Drag(130, 80, 100, 100);
    input.Modifiers(false, false, false);

    // Zoom with Alt+Shift, 60 pixels down: smaller by 2 to the power of -2 * 60 / 200.
    input.Modifiers(true, false, true);
    input.Drag(100, 120, 100, 180);
    input.Modifiers(false, false, false);
    host->Paint();
    const auto zoomed = Silhouette(host->Capture(), 0);
    // 2 to the power of -2 * 60 / 200 = -0.6 is about 0.66. The + 1 turns the inclusive bounds
    // into widths, and the tolerance allows for whole pixels.
    EXPECT_NEAR(double(zoomed[2] - zoomed[0] + 1) / (before[2] - before[0] + 1), std::pow(2.0, -0.6), 0.02);

    // Rotate about the model centre with Alt: 80 of 200 pixels turn by 72 degrees, another face forward.
    input.Modifiers(false, false, true);
    input.Drag(60, 100, 140, 100);
    input.Modifiers(false, false, false);
    host->Paint();
    host->Paint();
    const Picture turned = host->Capture();
    EXPECT_FALSE(Near(At(turned, 100, 100), Rgb(255, 0, 0))) << "another face towards the eye";
    const auto s = Silhouette(turned, 0);
    EXPECT_GE(s[0], 0);
    EXPECT_LT(s[2], 200);
    WritePng("fieldscope-view-rotated.png", turned);
}

TEST_F(FieldscopeTest, RectangleZoomFillsTheWindowAndATinyOneRestoresTheCamera) {
    CProbeView* view = Open(200, 200);
    SetPlain(view, 0, 0, 0);
    view->SetNeedLights(false);
    FacedCube faced(view);
    InputDriver input(view->m_hWnd);
    host->Paint();
    host->Paint();
    input.Command(41013);
    const auto camera = ModelView(view);
    const auto limits = Limits(view);

    // The rubber band during the drag: white in XOR over the picture (the red face turns cyan), solid.
    input.Press(20, 20);
    input.Move(60, 60);
    const Picture band = host->Capture();
    // A press at y 20 in the window is row 199 - 20 = 179 in the picture. Rows 177 to 181 are
    // searched, so the exact row and width of the line do not matter. Cyan is red with every
    // channel inverted by the XOR with white.
    const auto onBand = [&](const Picture& p, int x) {
        for (int y = 177; y <= 181; ++y)
            if (Near(At(p, x, y), Rgb(0, 255, 255), 8)) return true;
        return false;
    };
    for (int x = 25; x < 56; x += 3)
        EXPECT_TRUE(onBand(band, x)) << "top edge of the band, solid, at " << x;
    // The rectangle shrinks to 2 by 3 pixels before the button is released. That is too small to
    // be meant as a zoom, so the camera and the limits must come back exactly and not just nearly.
    input.Move(21, 22);
    input.Release(22, 23); // under 5 pixels
    EXPECT_EQ(ModelView(view), camera);
    EXPECT_EQ(Limits(view), limits);
    host->Paint();
    EXPECT_FALSE(onBand(host->Capture(), 40)) << "the band is gone";

    // A real rectangle around the middle: the front face fills the window.
    input.Drag(80, 80, 120, 120);
    host->Paint();
    // All four corners are sampled 2 pixels inside. Red everywhere means that the marked part of
    // the front face, 40 by 40 pixels around the middle, now covers the whole window.
    const Picture zoomed = host->Capture();
    for (auto [x, y] : {std::pair{2, 2}, {197, 2}, {2, 197}, {197, 197}, {100, 100}})
        EXPECT_TRUE(Near(At(zoomed, x, y), Rgb(255, 0, 0))) << x << "," << y;

    // Zooming out by a rectangle brings the whole cube back, smaller; its band is dashed.
    input.Command(41014);
    EXPECT_EQ(view->GetDragMode(), 41014u);
    input.Press(20, 20);
    input.Move(100, 60);
    // 76 columns are tested along the top edge. A dashed line hits some and misses others, so the
    // count has to lie well between none and all.
    int onEdge = 0;
    for (int x = 22; x < 98; ++x)
        if (onBand(host->Capture(), x)) ++onEdge;
    EXPECT_GT(onEdge, 10);
    EXPECT_LT(onEdge, 70) << "gaps between the dashes";
    // Released where it was pressed, so this rectangle is dropped as too small and the zoom that
    // follows starts from an unchanged camera.
    input.Release(20, 20);
    input.Drag(90, 90, 110, 110);
    host->Paint();
    const auto s = Silhouette(host->Capture(), 0);
    EXPECT_GT(s[0], 2);
}

TEST_F(FieldscopeTest, SpinKeepsTurningOnTheClockUntilAPressOrAModeChange) {
    CProbeView* view = Open(200, 200);
    SetPlain(view, 0, 0, 0);
    view->SetNeedLights(false);
    FacedCube faced(view);
    InputDriver input(view->m_hWnd);
    input.Command(41004);
    // The pointer moves by one pixel each way. A hand that trembles on release must not leave the
    // model turning.
    input.Drag(100, 100, 101, 101);
    EXPECT_FALSE(view->IsSpinning()) << "a release within 2 pixels starts no spin";
    input.Drag(100, 100, 110, 100);
    EXPECT_TRUE(view->IsSpinning());
    const auto m0 = ModelView(view);
    // Moves the clock on by one spin interval. The period is read from the defaults, so the test
    // follows a changed default, and two ticks in a row show that the timer goes on by itself.
    input.Tick(CFieldscopeDefaults::GetDefaults().GetRefreshFreqForSpin());
    const auto m1 = ModelView(view);
    EXPECT_NE(m1, m0) << "a tick turns the model";
    input.Tick(CFieldscopeDefaults::GetDefaults().GetRefreshFreqForSpin());
    EXPECT_NE(ModelView(view), m1);
    input.Press(50, 50);
    EXPECT_FALSE(view->IsSpinning()) << "a press stops it";
    input.Release(50, 50);

    input.Drag(100, 100, 110, 100);
    ASSERT_TRUE(view->IsSpinning());
    // Setting the mode does not end the spin at once; the next tick notices that the mode has
    // changed and stops. The last tick then checks that no timer is left that would still turn the
    // model.
    view->SetDragMode(41001);
    input.Tick(CFieldscopeDefaults::GetDefaults().GetRefreshFreqForSpin());
    EXPECT_FALSE(view->IsSpinning()) << "a tick after the mode changed stops it";
    const auto still = ModelView(view);
    input.Tick(200);
    EXPECT_EQ(ModelView(view), still);
}

TEST_F(FieldscopeTest, DoubleClicksInTheNineCellsGiveTheStandardViews) {
    CProbeView* view = Open(200, 200);
    SetPlain(view, 0, 0, 0);
    view->SetNeedLights(false);
    FacedCube faced(view);
    InputDriver input(view->m_hWnd);
    input.Command(41001);
    // The viewing direction after the click (the eye's -z axis in world coordinates).
    const auto looking = [&] {
        // The third row of the matrix is the eye's z axis and the eye looks along its negative.
        // The unit vector takes out the zoom's scale, so the result can be compared with the
        // normalised directions of the table.
        const auto m = ModelView(view);
        CVec3D_T<double> d(-m[2], -m[6], -m[10]);
        return CVec3D_T<double>(CUnitVector3D_T<double>(d));
    };
    const auto unit = [](double x, double y, double z) {
        return CVec3D_T<double>(CUnitVector3D_T<double>(x, y, z));
    };
    struct Row {
        int x, y;
        CVec3D_T<double> left, right;
    };
    // The window is 200 by 200 with y down, so (100, 10) is the top middle cell and looks down
    // along -z. In the middle cells the right button gives the opposite direction of the left one.
    // In the corners it looks from behind with x stretched to 2.7.
    const Row rows[] = {
        {100, 100, unit(-1, 0, 0), unit(1, 0, 0)},     {100, 10, unit(0, 0, -1), unit(0, 0, 1)},
        {100, 190, unit(0, 0, 1), unit(0, 0, -1)},     {190, 100, unit(0, -1, 0), unit(0, 1, 0)},
        {10, 100, unit(0, 1, 0), unit(0, -1, 0)},      {10, 10, unit(-1, 1, -1), unit(2.7, -1, 1)},
        {190, 10, unit(-1, -1, -1), unit(2.7, 1, 1)},  {10, 190, unit(-1, 1, 1), unit(2.7, -1, -1)},
        {190, 190, unit(-1, -1, 1), unit(2.7, 1, -1)},
    };
    for (const Row& row : rows) {
        input.DoubleClick(row.x, row.y);
        const auto d = looking();
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(d[i], row.left[i], 1e-4) << row.x << "," << row.y << " " << i;
        // Each release of the right button opens the context menu, which the user dismisses.
        win32::GetResponder().AnswerPopupMenu(0);
        win32::GetResponder().AnswerPopupMenu(0);
        input.DoubleClick(row.x, row.y, win32::MouseButton::Right);
        const auto r = looking();
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(r[i], row.right[i], 1e-4) << "right " << row.x << "," << row.y;
    }
    input.DoubleClick(100, 100);
    host->Paint();
    host->Paint();
    EXPECT_TRUE(Near(At(host->Capture(), 100, 100), Rgb(255, 0, 0))) << "the front face again";

    // With the zoom function a double click fits; with pan it centres the projection.
    input.Command(41003);
    // The limits are set far too wide first, so that the fitted half width of 1 in this square
    // window can only come from the double click.
    view->GetDrawFun()->ProjOrtho(-9, 9, -9, 9, 1, 30);
    input.DoubleClick(100, 100);
    EXPECT_EQ(Limits(view)[1], 1.0f) << "fitted: the first update's limits";
    input.Command(41002);
    // The window shows x 1 to 5 and y 2 to 4. Centring keeps the width 4 and the height 2 and puts
    // their middle at 0, giving -2 to 2 and -1 to 1; the depth planes stay.
    view->GetDrawFun()->ProjOrtho(1, 5, 2, 4, 1, 30);
    input.DoubleClick(100, 100);
    EXPECT_THAT(Limits(view), ElementsAre(-2, 2, -1, 1, 1, 30));
}

TEST_F(FieldscopeTest, APlainDragOnAColourKeyMovesIt) {
    CProbeView* view = Open(300, 300);
    FixtureDrawing quad("quad", nullptr);
    view->AddDrawObject(&quad, false);
    FixtureColorKey key(AString(L"Key"));
    key.drawings = {&quad};
    view->AddColorKey(&key);
    view->SetColorKeyPosition(&key, CPoint(10, 20));
    InputDriver input(view->m_hWnd);
    // The key is gripped 5 pixels inside its corner and moved by (40, 20), so its corner goes from
    // (10, 20) to (50, 40). The grip stays under the pointer instead of the corner jumping to it.
    input.Drag(15, 25, 55, 45);
    CPoint p;
    ASSERT_TRUE(view->GetColorKeyPosition(&key, p));
    EXPECT_EQ(p, CPoint(50, 40));
    // Removing the key in the middle of a move leaves nothing behind to touch.
    input.Press(55, 45);
    // The button is still down and the key has been gripped. Removing the key must also end the
    // move, or the next mouse message would place a key that the view no longer has.
    view->RemoveColorKey(&key);
    input.Move(70, 70);
    input.Release(70, 70);
    EXPECT_FALSE(view->GetColorKeyPosition(&key, p));
    input.DoubleClick(5, 5);
    EXPECT_EQ(key.modified, 0) << "a removed key is not modified";
    view->AddColorKey(&key);
    // The position was forgotten with the removal, so it is set again to bring the key back under
    // the point that is double-clicked.
    view->SetColorKeyPosition(&key, CPoint(10, 20));
    input.DoubleClick(15, 25);
    EXPECT_EQ(key.modified, 1) << "a double click on a key modifies it";
}

} // namespace
