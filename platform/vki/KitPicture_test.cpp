// A whole test picture drawn through the kit (shapes, lit cylinder, arrows, text, a triad) and saved as
// PNG for a person to look at; the checks pin the parts whose place the projection gives. Also the
// queries against what was set.
#include "platform/vki/Error.h"
#include "platform/vki/Glyph.h"
#include "platform/vki/Quadric.h"
#include "platform/vki/RendBuf.h"
#include "platform/vki/Triad.h"
#include "platform/vki/Xfm.h"
#include "platform/vki/Xfmstack.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {
constexpr int32_t W = 320, H = 240;

struct Kit {
    Kit() {
        rb = vgl_RendBufBegin();
        df = vgl_DrawFunBegin();
        vgl_RendBufDrawFun(rb, df);
        df->PositionWindow(0, 0, W, H);
        df->OpenWindow("Software Buffer");
        fb = vgl_RendBufGetFBuffer(rb);
        vgl_RasFont* font = vgl_RasFontBegin();
        for (int32_t index = 1; index <= 3; ++index) {
            vgl_RasFontLoad(font, 4 - index);
            df->RasFontDefine(index, font);
        }
        vgl_RasFontEnd(font);
    }
    ~Kit() {
        vgl_DrawFunEnd(df);
        vgl_RendBufEnd(rb);
    }
    // The window position (y up) where a world point lands.
    void Project(const float p[3], float& x, float& y) {
        vgl_Xfm* xfm = vgl_XfmBegin();
        vgl_Xfmstack* st = vgl_XfmstackBegin();
        df->GetFloat(VGL_MODELVIEWMATRIX, xfm->m);
        vgl_XfmstackLoad(st, xfm);
        df->GetFloat(VGL_PROJMATRIX, xfm->m);
        vgl_XfmstackSetProj(st, xfm);
        int32_t v[4];
        df->GetInteger(VGL_VIEWPORT, v);
        vgl_XfmstackSetViewport(st, v[0], v[1], v[2], v[3]);
        float z;
        vgl_XfmstackProject(st, p[0], p[1], p[2], &x, &y, &z);
        vgl_XfmstackEnd(st);
        vgl_XfmEnd(xfm);
    }
    uint32_t Px(int32_t x, int32_t y) {
        const Picture& p = vgl_FBufferPixels(fb);
        return p.Pixel(x, H - 1 - y);
    }
    vgl_RendBuf* rb = nullptr;
    vgl_DrawFun* df = nullptr;
    vgl_FBuffer* fb = nullptr;
};

std::string OutputPath(const char* name) {
    const char* dir = std::getenv("TEST_OUTPUT_DIR");
    return std::string(dir ? dir : ".") + "/" + name;
}

TEST(KitPicture, ShapesTextAndTriadLandWhereTheProjectionSays) {
    Kit kit;
    vgl_DrawFun* df = kit.df;
    const float bg[4] = {0.92f, 0.92f, 0.88f, 1};
    df->Background(bg);
    df->Clear();
    df->SetMode(VGL_ZBUFFER, 1);
    df->ProjFrustum(-0.4f, 0.4f, -0.3f, 0.3f, 1, 50);
    vgl_Xfm* view = vgl_XfmBegin();
    vgl_XfmLookAt(view, 6, -8, 5, 0, 0, 0.5f, 0, 0, 1);
    df->XfmLoad(view->m);

    // A floor square, a lit cylinder standing on it, a transparent pane in front.
    df->Color(0.55f, 0.6f, 0.65f);
    const float floor[4][3] = {{-2, -2, 0}, {2, -2, 0}, {2, 2, 0}, {-2, 2, 0}};
    df->Polygon(VGL_POLYGON, 4, floor);
    df->SetMode(VGL_LIGHTING, 1);
    const float white[3] = {1, 1, 1}, grey[3] = {0.25f, 0.25f, 0.25f}, sun[3] = {0.3f, -0.5f, 1};
    df->Light(0, VGL_LIGHT_AMBIENT, grey, sun);
    df->Light(1, VGL_LIGHT_DISTANT, white, sun);
    df->Specularity(0.6f, 40);
    df->Color(0.8f, 0.35f, 0.1f);
    vgl_Quadric* q = vgl_QuadricBegin();
    vgl_QuadricSetObject(q, VGL_DRAWFUN, df);
    vgl_QuadricSetParami(q, VGL_QUADRIC_NORMALS, 2);
    vgl_QuadricSetParami(q, VGL_QUADRIC_SLICES, 32);
    vgl_QuadricCylinder(q, 0.6f, 0.6f, 1.5f);
    vgl_QuadricEnd(q);
    df->SetMode(VGL_LIGHTING, 0);
    df->SetMode(VGL_ALPHABLEND, 1);
    df->Trans(0.5f);
    df->Color(0.1f, 0.3f, 0.9f);
    const float pane[4][3] = {{-1.8f, -1.5f, 0}, {0.2f, -1.5f, 0}, {0.2f, -1.5f, 1.2f}, {-1.8f, -1.5f, 1.2f}};
    df->Polygon(VGL_POLYGON, 4, pane);
    df->Trans(0);

    // Outline of the floor and an arrow glyph along the floor's diagonal.
    df->Color(0, 0, 0);
    df->LineWidth(2);
    df->PolyLine(VGL_LINELOOP, 4, floor);
    vis_Glyph* glyph = vis_GlyphBegin();
    vis_ColorMap* map = vis_ColorMapBegin();
    map->Define(VIS_COLORMAP_RGB, 3);
    const float axes[3][3] = {{0, 0.5f, 0}, {0, 0, 1}, {1, 0, 0}};
    map->SetRGB(3, 0, axes);
    vis_VisContext* ctx = vis_VisContextBegin();
    ctx->colorIndex = 1;
    ctx->refinement = 2;
    vis_GlyphSetObject(glyph, VIS_VISCONTEXT, ctx);
    vis_GlyphSetObject(glyph, VIS_COLORMAP, map);
    vis_GlyphSetObject(glyph, VGL_DRAWFUN, df);
    const float along[3][3] = {{0.7071f, -0.7071f, 0}, {0, 0, 1}, {0.7071f, 0.7071f, 0}};
    vis_GlyphSetOrientation(glyph, along);
    const float start[3] = {-1.5f, -1.5f, 0.02f};
    vis_GlyphArrow3D(glyph, start, 1.4f, 0.08f, 0.3f, 1.4f, 1, 0, 1, 0, 1);
    vis_GlyphEnd(glyph);

    // Text at a 3D point, in the large font.
    df->RasFontSelect(3);
    df->Color(0.1f, 0.1f, 0.1f);
    const float label[3] = {0, 0, 1.8f};
    df->Text(label, "Cylinder");
    float lx, ly;
    kit.Project(label, lx, ly);

    // The triad in a corner square, as the orientation decorations draw it.
    df->AttPush(VGL_ATT_VIEWPORT);
    df->ProjPush();
    df->Viewport(W - 100, W, 0, 100);
    df->ProjOrtho(-1.5f, 1.5f, -1.5f, 1.5f, -2, 2);
    df->SetMode(VGL_ZBUFFER, 0);
    df->XfmPush();
    vgl_Xfm* rot = vgl_XfmBegin();
    vgl_XfmCopy(rot, view);
    vgl_XfmPurge(rot, VGL_XFM_SCALING);
    vgl_XfmPurge(rot, VGL_XFM_TRANSLATION);
    df->XfmLoad(rot->m);
    vis_Triad* triad = vis_TriadBegin();
    ctx->size = 1;
    ctx->lineWidth = 2;
    vis_TriadSetObject(triad, VIS_VISCONTEXT, ctx);
    vis_TriadSetObject(triad, VIS_COLORMAP, map);
    vis_TriadSetObject(triad, VGL_DRAWFUN, df);
    df->RasFontSelect(2);
    const float origin[3] = {0, 0, 0};
    const float identity[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    vis_TriadDraw(triad, 1, origin, identity);
    // Where the z axis's middle lands inside the corner square.
    const float zMid[3] = {0, 0, 0.4f};
    float zx, zy;
    kit.Project(zMid, zx, zy);
    vis_TriadEnd(triad);
    df->XfmPop();
    df->ProjPop();
    df->AttPop();
    df->SetMode(VGL_ZBUFFER, 1);

    // 2D text in pixel coordinates.
    df->ProjPush();
    df->XfmPush();
    int32_t v[4];
    df->GetInteger(VGL_VIEWPORT, v);
    df->ProjOrtho(float(v[0]), float(v[1]), float(v[2]), float(v[3]), -1, 1);
    vgl_Xfm* id = vgl_XfmBegin();
    df->XfmLoad(id->m);
    df->SetMode(VGL_ZBUFFER, 0);
    df->RasFontSelect(2);
    df->Color(0.6f, 0, 0.3f);
    const float corner[3] = {8, H - 20.0f, 0};
    df->Text(corner, "Kit test picture");
    df->XfmPop();
    df->ProjPop();

    const Picture& picture = vgl_FBufferPixels(kit.fb);
    WritePng(OutputPath("vki_test_picture.png"), picture);

    // The cylinder's axis, seen from the front, is orange and lit.
    const float mid[3] = {0, 0, 0.75f};
    float mx, my;
    kit.Project(mid, mx, my);
    const uint32_t c = kit.Px(int32_t(mx), int32_t(my));
    EXPECT_GT(PixelRed(c), 150);
    EXPECT_LT(PixelBlue(c), 80);
    // The triad's z axis is red; the label starts at its point.
    EXPECT_EQ(kit.Px(int32_t(zx), int32_t(zy)), PixelRGB(255, 0, 0));
    bool labelInk = false;
    for (int32_t y = int32_t(ly); y < int32_t(ly) + 14; ++y)
        for (int32_t x = int32_t(lx); x < int32_t(lx) + 10; ++x)
            labelInk = labelInk || PixelRed(kit.Px(x, y)) < 40; // dark ink on the light background
    EXPECT_TRUE(labelInk);
    EXPECT_EQ(PixelRed(kit.Px(int32_t(lx) - 3, int32_t(ly) + 5)), 235); // nothing left of its point
    vis_VisContextEnd(ctx);
    vis_ColorMapEnd(map);
    for (vgl_Xfm* x : {view, rot, id})
        vgl_XfmEnd(x);
}

TEST(KitQueries, AnswerWhatWasSet) {
    Kit kit;
    vgl_DrawFun* df = kit.df;
    int32_t i[8];
    float f[16];
    df->GetInteger(VGL_VIEWPORT, i);
    EXPECT_EQ(i[0], 0);
    EXPECT_EQ(i[1], W);
    EXPECT_EQ(i[2], 0);
    EXPECT_EQ(i[3], H);
    df->GetInteger(VGL_NUMRASFONTS, i);
    EXPECT_EQ(i[0], 3);
    df->GetInteger(VGL_RASFONTINDICES, i);
    EXPECT_EQ(i[0], 1);
    EXPECT_EQ(i[2], 3);
    // Pixels per centimetre from the screen queries: 96 per inch.
    int32_t screen[2];
    df->GetInteger(VGL_SCREENSIZE, screen);
    df->GetFloat(VGL_SCREENSIZECM, f);
    EXPECT_EQ(int32_t(screen[0] / f[0]), 37);
    df->GetFloat(VGL_WINDOWSIZECM, f);
    EXPECT_NEAR(f[0], W * 2.54 / 96, 1e-4);

    struct Case {
        bool frustum;
        float l, r, b, t, n, fa;
    };
    const Case cases[] = {{false, -3, 5, -2, 4, -1, 9}, {true, -0.5f, 0.3f, -0.2f, 0.4f, 1.5f, 80}};
    for (const Case& c : cases) {
        if (c.frustum)
            df->ProjFrustum(c.l, c.r, c.b, c.t, c.n, c.fa);
        else
            df->ProjOrtho(c.l, c.r, c.b, c.t, c.n, c.fa);
        float m[16];
        df->GetFloat(VGL_PROJMATRIX, m);
        // Loading the same matrix gives back the same limits and type.
        df->ProjOrtho(-1, 1, -1, 1, -1, 1);
        df->ProjLoad(m);
        df->GetFloat(VGL_PROJLIMITS, f);
        const float expected[6] = {c.l, c.r, c.b, c.t, c.n, c.fa};
        for (int k = 0; k < 6; ++k)
            EXPECT_NEAR(f[k], expected[k], 1e-3f * (1 + std::abs(expected[k]))) << k;
        df->GetInteger(VGL_PROJTYPE, i);
        EXPECT_EQ(i[0], c.frustum ? VGL_PROJ_PERSPEC : VGL_PROJ_ORTHO);
    }
    df->SetMode(VGL_TEXTANCHORMODE, VGL_TEXTANCHOR_CENTER);
    EXPECT_EQ(df->GetMode(VGL_TEXTANCHORMODE), VGL_TEXTANCHOR_CENTER);
    df->Trans(1.5f);
    df->GetFloat(VGL_TRANSPARENCY, f);
    EXPECT_EQ(f[0], 1);
    df->ClearError();
    df->SetMode(21, 1);
    EXPECT_EQ(vgl_DrawFunError(df), VUT_EBADENUM);
    df->ClearError();
    df->DepthRange(0.8f, 0.2f);
    EXPECT_EQ(vgl_DrawFunError(df), VUT_EVALUE);
    df->GetFloat(VGL_DEPTHRANGE, f);
    EXPECT_EQ(f[0], 0);
    EXPECT_EQ(f[1], 1);
}
} // namespace
