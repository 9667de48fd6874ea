// The kit scope contexts on a render-buffer device: every state changed through a context is back, in the
// kit and in OpenGL, when it dies; blending, depth range and viewport act on the picture while it lives;
// the colour conversions and the window viewport.
#include "fieldscope/render/VKIOrthoTransformationContext.h"
#include "fieldscope/render/VKIRenderContext.h"
#include "fieldscope/render/testing/DeviceFixture.h"
#include "platform/zorvik/Assert.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>

namespace {

using testing_devices::DeviceTest;

// The fixture keeps the drawing function of the render-buffer device in df and makes it current
// before the test body runs, because the direct glGet and glIsEnabled calls answer for the OpenGL
// context that is current at that moment.
class ContextTest : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        df = RendBuf().GetDrawFun();
        df->MakeCurrent();
    }
    // The whole buffer in pixels, one unit one pixel.
    void PixelProjection() {
        // With a model view of identity, the point (40, 30) is the lower left corner of pixel (40,
        // 30), y counting upward. The depth from -1 to 1 leaves Square's default z of 0 in the
        // middle of the range.
        df->ProjOrtho(0, float(kWidth), 0, float(kHeight), -1, 1);
        const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        df->XfmLoad(identity);
    }
    void Square(float x0, float y0, float x1, float y1, float z = 0) {
        const float quad[4][3] = {{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}};
        df->Polygon(VGL_POLYGON, 4, quad);
    }
    // This reads OpenGL itself and not the kit's record of the mode, so df has to be current when
    // it is called.
    static bool GlEnabled(GLenum cap) { return glIsEnabled(cap) == GL_TRUE; }
    vgl_DrawFun* df = nullptr;
};

TEST_F(ContextTest, ModesComeBackInTheKitAndInOpenGL) {
    // The start values are the opposite of what the context leaves in force (depth test on,
    // blending off, polygons filled), so a value that is not put back shows up below.
    df->SetMode(VGL_ZBUFFER, 1);
    df->SetMode(VGL_ALPHABLEND, 0);
    df->PolygonMode(VGL_POLYGON_FACE);
    {
        VKIRenderContext rc(df);
        // Off, on and off again: the last call decides what is in force, while the value owed at
        // the end is the 1 found before the first call.
        rc.Set_ZBuffering(false);
        rc.Set_ZBuffering(true);
        rc.Set_ZBuffering(false);
        rc.Set_AlphaBlendedTransparency(true);
        // Two polygon modes in a row: OpenGL has to show the later one, point. A context that
        // saved the mode anew at the second call would give back line instead of the filled mode
        // from before.
        rc.SetPolygonModeToLine();
        rc.SetPolygonModeToPoint();
        df->MakeCurrent();
        EXPECT_FALSE(GlEnabled(GL_DEPTH_TEST));
        EXPECT_TRUE(GlEnabled(GL_BLEND));
        // OpenGL answers this query with two values, one for front and one for back faces, so a
        // single GLint would be overrun.
        GLint mode[2] = {0, 0};
        glGetIntegerv(GL_POLYGON_MODE, mode);
        EXPECT_EQ(mode[0], GL_POINT);
    }
    EXPECT_EQ(df->GetMode(VGL_ZBUFFER), 1);
    EXPECT_EQ(df->GetMode(VGL_ALPHABLEND), 0);
    // Starting from -1, which is no polygon mode, keeps a query that writes nothing from passing
    // by chance.
    int32_t polygon = -1;
    df->GetInteger(VGL_POLYGONMODE, &polygon);
    EXPECT_EQ(polygon, VGL_POLYGON_FACE);
    // The kit's modes and OpenGL's state are checked separately, since one could be right while
    // the other still holds the context's values.
    df->MakeCurrent();
    EXPECT_TRUE(GlEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(GlEnabled(GL_BLEND));
    GLint mode[2] = {0, 0};
    glGetIntegerv(GL_POLYGON_MODE, mode);
    EXPECT_EQ(mode[0], GL_FILL);
}

// Every switch reaches its own mode and is put back.
TEST_F(ContextTest, EachSwitchSetsItsModeAndPutsItBack) {
    using Switch = void (VKIRenderContext::*)(bool);
    // Each row pairs a setter, called through a member pointer, with the number of the mode it has
    // to reach. A setter wired to another mode leaves its own row's number unchanged and fails
    // there.
    const struct {
        Switch set;
        int32_t mode;
    } table[] = {
        {&VKIRenderContext::Set_ZBuffering, 1},
        {&VKIRenderContext::Set_DoubleBuffering, 2},
        {&VKIRenderContext::Set_FrontBufferDrawing, 3},
        {&VKIRenderContext::Set_XORDrawMode, 4},
        {&VKIRenderContext::Set_LightingCalculations, 5},
        {&VKIRenderContext::Set_ColorDithering, 6},
        {&VKIRenderContext::Set_PolygonDepthAlteration, 7},
        {&VKIRenderContext::Set_ImageBufferDrawing, 8},
        {&VKIRenderContext::Set_BackFaceCulling, 9},
        {&VKIRenderContext::Set_ClippingRectangle, 10},
        {&VKIRenderContext::Set_FrontBufferReading, 11},
        {&VKIRenderContext::Set_ButtonAndKeyEvents, 12},
        {&VKIRenderContext::Set_LineDrawing, 13},
        {&VKIRenderContext::Set_AlphaBlendedTransparency, 14},
        {&VKIRenderContext::Set_TwoSidedLighting, 16},
        {&VKIRenderContext::Set_ZBufferWriting, 17},
        {&VKIRenderContext::Set_LeftBufferDrawing, 18},
        {&VKIRenderContext::Set_RasterFontDrawMode, 19},
        {&VKIRenderContext::Set_SelectIndexStackMode, 20},
        {&VKIRenderContext::Set_TextPixelSizeMode, 22},
        {&VKIRenderContext::Set_LinePtTextTransMode, 23},
    };
    for (const auto& row : table) {
        // The switch is set to the opposite of what is found, so the change is visible whatever
        // the mode starts as: a mode at 0 is switched on and read as 1, a mode at 1 is switched
        // off and read as 0.
        const int32_t before = df->GetMode(row.mode);
        {
            VKIRenderContext rc(df);
            (rc.*row.set)(before == 0);
            EXPECT_EQ(df->GetMode(row.mode), before == 0 ? 1 : 0) << "mode " << row.mode;
        }
        // Read after the inner scope has closed, when the context's destructor has run.
        EXPECT_EQ(df->GetMode(row.mode), before) << "mode " << row.mode;
    }
    {
        VKIRenderContext rc(df);
        rc.SetTextAnchorToTopLeft();
        rc.SetTextDirectionToTop();
        EXPECT_EQ(df->GetMode(VGL_TEXTANCHORMODE), VGL_TEXTANCHOR_TOPLEFT);
        EXPECT_EQ(df->GetMode(VGL_TEXTDIRECTION), VGL_TEXTDIRECTION_TOP);
        // A second anchor in the same context, so the destructor also runs with a text mode that
        // was changed twice.
        rc.SetTextAnchorToCenter();
    }
    EXPECT_EQ(df->GetMode(VGL_TEXTDIRECTION), VGL_TEXTDIRECTION_RIGHT);
}

TEST_F(ContextTest, TransparencyIsClampedAndTheFirstValueComesBack) {
    df->Trans(0.25f);
    float t = -1;
    {
        VKIRenderContext rc(df);
        // Values outside 0 to 1 are held at the nearer end: 1.5 becomes 1 here, and -0.2 becomes 0
        // below.
        rc.SetTransparency(1.5f);
        df->GetFloat(VGL_TRANSPARENCY, &t);
        EXPECT_FLOAT_EQ(t, 1.0f);
        rc.SetTransparency(-0.2f);
        df->GetFloat(VGL_TRANSPARENCY, &t);
        EXPECT_FLOAT_EQ(t, 0.0f);
        // Opacity is the complement of transparency: 1 - 0.75 = 0.25 is what the kit reports.
        rc.SetOpacity(0.75f);
        df->GetFloat(VGL_TRANSPARENCY, &t);
        EXPECT_FLOAT_EQ(t, 0.25f);
    }
    df->GetFloat(VGL_TRANSPARENCY, &t);
    EXPECT_FLOAT_EQ(t, 0.25f);
}

TEST_F(ContextTest, TwoDepthRangesPutBackTheRangeFoundFirst) {
    df->DepthRange(0.1f, 0.9f);
    {
        VKIRenderContext rc(df);
        rc.SetDepthRange(0.0f, 0.5f);
        // The second range finds 0 to 0.5 in force, yet what has to return is 0.1 to 0.9 from
        // before the first call. Saving again at the second call would bring back the wrong pair.
        rc.SetDepthRange(0.5f, 1.0f);
        float range[2] = {0, 0};
        df->GetFloat(VGL_DEPTHRANGE, range);
        EXPECT_FLOAT_EQ(range[0], 0.5f);
    }
    float range[2] = {0, 0};
    df->GetFloat(VGL_DEPTHRANGE, range);
    EXPECT_FLOAT_EQ(range[0], 0.1f);
    EXPECT_FLOAT_EQ(range[1], 0.9f);
    // The same range is asked of OpenGL, which needs the context current. The comparison allows a
    // small difference for rounding on the way there and back.
    df->MakeCurrent();
    GLfloat gl[2] = {0, 0};
    glGetFloatv(GL_DEPTH_RANGE, gl);
    EXPECT_NEAR(gl[0], 0.1f, 1e-6);
    EXPECT_NEAR(gl[1], 0.9f, 1e-6);
}

TEST_F(ContextTest, BadArgumentsAreReported) {
    // The capture collects the reports of failed checks, so the test can go on after them and look
    // for each by the text of its expression.
    CAssertCapture capture;
    {
        VKIRenderContext rc(df);
        // Both values lie within 0 to 1, so the order of near and far is the only rule broken.
        rc.SetDepthRange(0.8f, 0.2f);
        EXPECT_TRUE(capture.Has("normalizedNearZ < normalizedFarZ"));
        // Here the order is right but both ends are out of range. Both reports are expected from
        // one call, so the first failed check must not keep the second from being made.
        rc.SetDepthRange(-0.5f, 1.5f);
        EXPECT_TRUE(capture.Has("normalizedNearZ >= 0.0f"));
        EXPECT_TRUE(capture.Has("normalizedFarZ <= 1.0f"));
        rc.SetLineWidth(0);
        EXPECT_TRUE(capture.Has("lWidth > 0"));
    }
    // Walked through after the context is gone, so that reports made by its destructor are covered
    // too.
    for (const auto& report : capture.Reports())
        EXPECT_EQ(report.file, "VKIRenderContext");
}

TEST_F(ContextTest, PolygonModesOutsideZeroToThreeAreRefused) {
    // Line is set beforehand so that a refused value which still changed the mode would be
    // noticed.
    df->PolygonMode(VGL_POLYGON_LINE);
    // 4 and -1 are the nearest values outside 0 to 3, one beyond either end.
    for (int bad : {4, -1}) {
        // A capture for each value: with a shared one, the report for 4 would also satisfy the
        // check for -1.
        CAssertCapture capture;
        {
            VKIRenderContext rc(df);
            rc.SetPolygonMode(bad);
            EXPECT_TRUE(capture.Has("Illegal arg to SetPolygonMode")) << bad;
            int32_t mode = -1;
            df->GetInteger(VGL_POLYGONMODE, &mode);
            EXPECT_EQ(mode, VGL_POLYGON_LINE) << bad;
        }
    }
}

TEST_F(ContextTest, WithoutADrawingFunctionNothingChanges) {
    CAssertCapture capture;
    {
        // The setters below have to get by without a drawing function, and so does the destructor
        // at the end of the scope, which has no state to put back.
        VKIRenderContext rc(nullptr);
        rc.Set_ZBuffering(false);
        rc.SetTransparency(0.5f);
        rc.SetDepthRange(0.2f, 0.4f);
        rc.SetPolygonModeToLine();
        rc.SetColor(1, 0, 0);
        EXPECT_EQ(rc.GetDrawFun(), nullptr);
    }
    EXPECT_TRUE(capture.Has("0"));
    {
        VKIViewportContext vc(nullptr, CRect(0, 10, 10, 0));
        VKIViewportContext whole(nullptr);
        // Four different numbers, so that a rectangle that was cleared or had sides swapped would
        // not compare equal afterwards.
        CRect r(1, 2, 3, 4);
        VKIViewportContext::GetWindowViewport(r, nullptr);
        EXPECT_EQ(r, CRect(1, 2, 3, 4));
    }
    { VKIOrthoTransformationContext oc(nullptr, 0, 1, 0, 1, -1, 1); }
    EXPECT_TRUE(capture.Has("m_pDf"));
    // The ortho context was created last, so its report is the last in the list. That tells it
    // apart from the reports of the other contexts.
    EXPECT_EQ(capture.Reports().back().file, "VKIOrthoTransformationContext");
}

// A half-transparent blue square over red: each channel is the mean of the two at the square's pixels.
TEST_F(ContextTest, HalfTransparentSquareBlendsOverRed) {
    Clear(RendBuf(), 1, 0, 0);
    PixelProjection();
    {
        VKIRenderContext rc(df);
        // With the depth test off, the blended colour depends on the drawing order alone and not
        // on what the depth buffer holds.
        rc.Set_ZBuffering(false);
        rc.Set_AlphaBlendedTransparency(true);
        rc.SetTransparency(0.5f);
        rc.SetColor(0.0f, 0.0f, 1.0f);
        Square(40, 30, 80, 60);
    }
    // Drawn after the context died: opaque again.
    df->Color(0, 1, 0);
    // This square lies apart from the first one, over plain red. Pure green there shows that
    // neither the blending nor the transparency of 0.5 outlived the context.
    Square(100, 30, 120, 60);
    const Picture p = RendBufPixels();
    const uint32_t blended = At(p, 60, 45);
    // Half of 255 is 127.5, which may end as 127 or 128, hence the tolerance of 1. Green is 0 in
    // both colours and has to stay exactly 0.
    EXPECT_NEAR(PixelRed(blended), 128, 1);
    EXPECT_EQ(PixelGreen(blended), 0);
    EXPECT_NEAR(PixelBlue(blended), 128, 1);
    // The square from x = 40 to 80 covers pixels 40 to 79, so 39 and 80 are the first pixels
    // outside it and keep the background's red.
    EXPECT_EQ(At(p, 39, 45), PixelRGB(255, 0, 0));
    EXPECT_EQ(At(p, 80, 45), PixelRGB(255, 0, 0));
    EXPECT_EQ(At(p, 110, 45), PixelRGB(0, 255, 0));
}

TEST_F(ContextTest, ViewportContextLimitsDrawingToItsRectangle) {
    Clear(RendBuf(), 0, 0, 0);
    PixelProjection();
    {
        // y upward: the top is the larger y.
        VKIViewportContext vc(df, CRect(20, 70, 60, 40));
        // The kit answers in the order left, right, bottom, top, while CRect is given as left,
        // top, right, bottom. So CRect(20, 70, 60, 40) reads back as 20, 60, 40, 70.
        int32_t v[4];
        df->GetInteger(VGL_VIEWPORT, v);
        EXPECT_EQ(v[0], 20);
        EXPECT_EQ(v[1], 60);
        EXPECT_EQ(v[2], 40);
        EXPECT_EQ(v[3], 70);
        // The whole projection squeezed into the viewport: a square over everything fills only it.
        df->Color(1, 1, 1);
        Square(0, 0, float(kWidth), float(kHeight));
    }
    // Once the context is gone, the viewport reaches the buffer's right and top edges again.
    int32_t v[4];
    df->GetInteger(VGL_VIEWPORT, v);
    EXPECT_EQ(v[1], kWidth);
    EXPECT_EQ(v[3], kHeight);
    const Picture p = RendBufPixels();
    const uint32_t white = PixelRGB(255, 255, 255), black = PixelRGB(0, 0, 0);
    // (20, 40) and (59, 69) are the opposite corner pixels inside the rectangle. The four black
    // samples lie one pixel beyond the left, right, bottom and top sides, so an edge off by one is
    // caught.
    EXPECT_EQ(At(p, 20, 40), white);
    EXPECT_EQ(At(p, 59, 69), white);
    EXPECT_EQ(At(p, 19, 50), black);
    EXPECT_EQ(At(p, 60, 50), black);
    EXPECT_EQ(At(p, 40, 39), black);
    EXPECT_EQ(At(p, 40, 70), black);
}

TEST_F(ContextTest, WindowViewportIsTheWholeWindow) {
    CRect r;
    VKIViewportContext::GetWindowViewport(r, df);
    // With y upward the top is the window's height and the bottom is 0.
    EXPECT_EQ(r, CRect(0, kHeight, kWidth, 0));
    // A small viewport is set first. The context made without a rectangle then has something to
    // widen to the whole window, and its end has something particular to bring back.
    df->Viewport(10, 20, 10, 20);
    {
        VKIViewportContext whole(df);
        int32_t v[4];
        df->GetInteger(VGL_VIEWPORT, v);
        EXPECT_EQ(v[1], kWidth);
        EXPECT_EQ(v[3], kHeight);
    }
    int32_t v[4];
    df->GetInteger(VGL_VIEWPORT, v);
    EXPECT_EQ(v[0], 10);
    EXPECT_EQ(v[3], 20);
}

TEST_F(ContextTest, ModelViewIsTheContextsOwnProductAndComesBack) {
    float before[16];
    // A scaling by 2 with a translation of (5, 6, 7), which this layout keeps in elements 12 to
    // 14. None of these numbers can be mistaken for the ones the contexts produce.
    const float start[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 5, 6, 7, 1};
    df->XfmLoad(start);
    // The reference is read back from the kit instead of taken from start, so the final comparison
    // is between two answers of the same query.
    df->GetFloat(VGL_MODELVIEWMATRIX, before);
    {
        // With false the matrix is pushed but no identity is loaded, so the old scaling of 2 is
        // still there until the first Mult call.
        VKIModelViewContext mv(df, false);
        float m[16];
        df->GetFloat(VGL_MODELVIEWMATRIX, m);
        EXPECT_FLOAT_EQ(m[0], 2.0f); // pushed, not yet replaced
        mv.MultTranslate(1, 2, 3);
        mv.MultScale(10, 10, 10);
        df->GetFloat(VGL_MODELVIEWMATRIX, m);
        // translate * scale: the matrix before the context plays no part.
        EXPECT_FLOAT_EQ(m[0], 10.0f);
        // The translation stays 1 and does not become 10: points are scaled first and moved
        // afterwards. Had the earlier matrix taken part, the scale above would be 20 and not 10.
        EXPECT_FLOAT_EQ(m[12], 1.0f);
        EXPECT_FLOAT_EQ(m[13], 2.0f);
        EXPECT_FLOAT_EQ(m[14], 3.0f);
    }
    {
        // With true the context starts from identity at once, without waiting for a Mult call.
        VKIModelViewContext mv(df, true);
        float m[16];
        df->GetFloat(VGL_MODELVIEWMATRIX, m);
        EXPECT_FLOAT_EQ(m[0], 1.0f);
        EXPECT_FLOAT_EQ(m[12], 0.0f);
    }
    float after[16];
    df->GetFloat(VGL_MODELVIEWMATRIX, after);
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(after[i], before[i]);
}

TEST_F(ContextTest, OrthoContextLoadsItsProjectionAndPopsIt) {
    // A perspective projection is loaded first, so that its type tells at the end whether the
    // orthographic one was really popped.
    df->ProjFrustum(-1, 1, -1, 1, 1, 10);
    {
        VKIOrthoTransformationContext oc(df, 0, 100, 0, 50, -1, 1);
        int32_t type = -1;
        df->GetInteger(VGL_PROJTYPE, &type);
        EXPECT_EQ(type, VGL_PROJ_ORTHO);
        float l, r, b, t, n, f;
        core_vki::GetProjectionLimits(l, r, b, t, n, f, df);
        EXPECT_FLOAT_EQ(r, 100.0f);
        EXPECT_FLOAT_EQ(t, 50.0f);
        {
            // Made from the drawing function alone, the context pushes without loading a
            // projection. The ProjOrtho that follows belongs to the inner level and is dropped
            // with it, which brings the right limit back from 1 to 100.
            VKIOrthoTransformationContext pushOnly(df);
            df->ProjOrtho(0, 1, 0, 1, -1, 1);
        }
        core_vki::GetProjectionLimits(l, r, b, t, n, f, df);
        EXPECT_FLOAT_EQ(r, 100.0f);
    }
    int32_t type = -1;
    df->GetInteger(VGL_PROJTYPE, &type);
    EXPECT_EQ(type, VGL_PROJ_PERSPEC);
}

TEST(CoreVki, ColourConversions) {
    // Channels are cut to whole bytes, not rounded: 0.5 * 255 = 127.5 gives 127. Out-of-range
    // values are held at 0 or 255, infinities included, and a NaN counts as 0.
    const struct {
        float rgb[3];
        COLORREF expected;
    } table[] = {
        {{1, 0.5f, 0}, RGB(255, 127, 0)},
        {{1.2f, 0, 0}, RGB(255, 0, 0)}, // held to 255, never wrapped to 50
        {{-0.1f, 0, 2}, RGB(0, 0, 255)},
        {{0, 0, 0}, RGB(0, 0, 0)},
        {{NAN, INFINITY, -INFINITY}, RGB(0, 255, 0)},
    };
    for (const auto& row : table)
        EXPECT_EQ(core_vki::VkiColorToCOLORREF(row.rgb), row.expected) << row.rgb[0];

    float rgb[3];
    core_vki::COLORREFToVkiColor(RGB(255, 51, 0), rgb);
    EXPECT_FLOAT_EQ(rgb[0], 1.0f);
    // 51 / 255 = 0.2.
    EXPECT_FLOAT_EQ(rgb[1], 0.2f);
    EXPECT_FLOAT_EQ(rgb[2], 0.0f);
    // There and back must give the same bytes. As fractions are cut off, a product a hair below
    // 128 would come back as 127, which 1, 128 and 254 would reveal.
    for (COLORREF c : {RGB(0, 0, 0), RGB(1, 128, 254), RGB(255, 255, 255)}) {
        core_vki::COLORREFToVkiColor(c, rgb);
        EXPECT_EQ(core_vki::VkiColorToCOLORREF(rgb), c);
    }
}

} // namespace
