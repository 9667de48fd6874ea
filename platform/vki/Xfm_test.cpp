// Transform maths: the elementary transforms, purge, and project / unproject against GLU as an oracle.
#include "platform/vki/ColorMap.h"
#include "platform/vki/Error.h"
#include "platform/vki/Levels.h"
#include "platform/vki/Xfm.h"
#include "platform/vki/Xfmstack.h"

#include <GL/glu.h>
#include <gtest/gtest.h>

namespace {
// Checks the transform maths by moving known points and comparing the results with hand-worked
// values, and checks projection against GLU. Further tests cover error reporting, level generation
// and the range checks of the colour map. The transform tests share this helper, which allows 1e-5
// per component because rotations go through sine and cosine and do not land exactly on whole
// numbers. Each test makes and frees its own objects.
void ExpectPoint(const vgl_Xfm* xfm, std::array<float, 3> in, std::array<float, 3> expected) {
    float out[3];
    vgl_XfmPoint(xfm, in.data(), out);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(out[i], expected[i], 1e-5f) << "component " << i;
}

TEST(Xfm, ElementaryTransformsMovePointsAsStated) {
    // One object serves all the steps because each setter replaces the whole transform, so nothing
    // carries over from the step before.
    vgl_Xfm* x = vgl_XfmBegin();
    ExpectPoint(x, {1, 2, 3}, {1, 2, 3});
    vgl_XfmTranslate(x, 1, -2, 3);
    ExpectPoint(x, {1, 1, 1}, {2, -1, 4});
    vgl_XfmScale(x, 2, 3, 4);
    ExpectPoint(x, {1, 1, 1}, {2, 3, 4});
    vgl_XfmRotate(x, 90, 'z');
    ExpectPoint(x, {1, 0, 0}, {0, 1, 0});
    vgl_XfmRotate(x, 90, 'X');
    ExpectPoint(x, {0, 1, 0}, {0, 0, 1});
    vgl_XfmRotate(x, 90, 'y');
    ExpectPoint(x, {0, 0, 1}, {1, 0, 0});
    // A turn of 120 degrees about the diagonal sends x to y, y to z and z to x.
    vgl_XfmRotateVector(x, 120, 1, 1, 1); // cycles the axes
    ExpectPoint(x, {1, 0, 0}, {0, 1, 0});
    vgl_XfmLookAt(x, 0, 0, 5, 0, 0, 0, 0, 1, 0);
    ExpectPoint(x, {0, 0, 0}, {0, 0, -5});
    ExpectPoint(x, {1, 1, 0}, {1, 1, -5});
    // The viewer's right is then +y, which is why (0, 1, 0) lands on x = 1 below, and the distance
    // of 5 becomes z = -5.
    vgl_XfmLookAt(x, 5, 0, 0, 0, 0, 0, 0, 0, 1); // looking down -x with z up
    ExpectPoint(x, {0, 0, 1}, {0, 1, -5});
    ExpectPoint(x, {0, 1, 0}, {1, 0, -5});
    vgl_XfmEnd(x);
}

TEST(Xfm, MultAppliesTheArgumentFirst) {
    vgl_Xfm* t = vgl_XfmBegin();
    vgl_Xfm* r = vgl_XfmBegin();
    vgl_XfmTranslate(t, 10, 0, 0);
    vgl_XfmRotate(r, 90, 'z');
    vgl_XfmMult(t, r); // t * r: rotate, then translate
    // The rotation takes (1, 0, 0) to (0, 1, 0) and the translation adds 10 to x. The opposite
    // order would give (0, 11, 0).
    ExpectPoint(t, {1, 0, 0}, {10, 1, 0});
    float m[16];
    vgl_XfmGetMatrix(t, m);
    EXPECT_FLOAT_EQ(m[12], 10);
    vgl_XfmSetMatrix(r, m);
    ExpectPoint(r, {1, 0, 0}, {10, 1, 0});
    vgl_XfmEnd(t);
    vgl_XfmEnd(r);
}

TEST(Xfm, PurgeRemovesOnePartOfTRS) {
    vgl_Xfm* t = vgl_XfmBegin();
    vgl_Xfm* r = vgl_XfmBegin();
    vgl_Xfm* s = vgl_XfmBegin();
    vgl_XfmTranslate(t, 1, 2, 3);
    vgl_XfmRotate(r, 90, 'z');
    vgl_XfmScale(s, 2, 3, 4);
    vgl_Xfm* trs = vgl_XfmBegin();
    // trs starts as the identity, and each product appends on the right, so the three calls build
    // T * R * S.
    vgl_XfmMult(trs, t);
    vgl_XfmMult(trs, r);
    vgl_XfmMult(trs, s);
    struct Case {
        int32_t type;
        std::array<float, 3> in, out;
    };
    // Worked by hand: R * S scales x to 2 and turns it to (0, 2, 0); T * R turns x to (0, 1, 0)
    // and adds (1, 2, 3); T * S scales to (2, 3, 4) and adds (1, 2, 3).
    const Case cases[] = {
        {VGL_XFM_TRANSLATION, {1, 0, 0}, {0, 2, 0}}, // R * S
        {VGL_XFM_SCALING, {1, 0, 0}, {1, 3, 3}},     // T * R
        {VGL_XFM_ROTATION, {1, 1, 1}, {3, 5, 7}},    // T * S
    };
    for (const Case& c : cases) {
        vgl_Xfm* x = vgl_XfmBegin();
        // Purging changes the transform in place, so each case works on a fresh copy.
        vgl_XfmCopy(x, trs);
        vgl_XfmPurge(x, c.type);
        SCOPED_TRACE(c.type);
        ExpectPoint(x, c.in, c.out);
        vgl_XfmEnd(x);
    }
    // Purging scaling and translation leaves the pure rotation.
    vgl_XfmPurge(trs, VGL_XFM_SCALING);
    vgl_XfmPurge(trs, VGL_XFM_TRANSLATION);
    ExpectPoint(trs, {1, 0, 0}, {0, 1, 0});
    for (vgl_Xfm* x : {t, r, s, trs})
        vgl_XfmEnd(x);
}

TEST(Xfm, ErrorsGoToTheHandler) {
    // Static variables can be used by the lambda without a capture, which keeps it convertible to
    // a plain function pointer.
    static int32_t lastFlag = 0;
    static std::string lastFunction;
    vut_ErrorHandler previous = vut_ErrorSetHandler([](const char* function, int32_t flag, const char*) {
        lastFunction = function;
        lastFlag = flag;
    });
    vgl_XfmIdentity(nullptr);
    EXPECT_EQ(lastFlag, VUT_ENULLOBJECT);
    EXPECT_EQ(lastFunction, "vgl_XfmIdentity");
    vgl_Xfm* x = vgl_XfmBegin();
    vgl_XfmPurge(x, 7);
    EXPECT_EQ(lastFlag, VUT_EBADENUM);
    // The last error is recorded even while a custom handler is installed.
    EXPECT_EQ(vut_ErrorLast(), VUT_EBADENUM);
    EXPECT_STREQ(vut_ErrorString(VUT_EBADENUM), "unknown enumeration value");
    vgl_XfmEnd(x);
    // The handler is global state; putting the old one back keeps later tests from reaching this
    // one.
    vut_ErrorSetHandler(previous);
}

TEST(Xfmstack, ProjectMatchesGluAndUnprojectInvertsIt) {
    vgl_Xfm* mv = vgl_XfmBegin();
    vgl_XfmLookAt(mv, 3, 4, 10, 0.5f, 0, 0, 0, 1, 0);
    vgl_Xfm* rot = vgl_XfmBegin();
    vgl_XfmRotateVector(rot, 33, 1, 2, 0.5f);
    vgl_XfmMult(mv, rot);
    vgl_Xfm* proj = vgl_XfmBegin();
    // A frustum (-1, 1, -0.75, 0.75, 2, 50), written out.
    const float n = 2, f = 50;
    float p[16] = {};
    // With width 2 and height 1.5 at the near plane, p[0] is 4 / 2 = 2 and p[5] is 4 / 1.5, about
    // 2.667.
    p[0] = 2 * n / 2;
    p[5] = 2 * n / 1.5f;
    p[10] = -(f + n) / (f - n);
    p[11] = -1;
    p[14] = -2 * f * n / (f - n);
    vgl_XfmSetMatrix(proj, p);

    vgl_Xfmstack* st = vgl_XfmstackBegin();
    vgl_XfmstackLoad(st, mv);
    vgl_XfmstackSetProj(st, proj);
    // The stack takes the viewport as left, right, bottom, top, while GLU below takes x, y, width,
    // height: 650 - 10 = 640 and 500 - 20 = 480.
    vgl_XfmstackSetViewport(st, 10, 650, 20, 500);

    double mvd[16], pd[16];
    // GLU wants doubles in the same column-major order, so the elements are copied one to one.
    for (int i = 0; i < 16; ++i) {
        mvd[i] = mv->m[i];
        pd[i] = p[i];
    }
    const GLint vp[4] = {10, 20, 640, 480};
    const float points[][3] = {{0, 0, 0}, {1, -2, 0.5f}, {-3, 1, 2}, {0.1f, 0.2f, -4}};
    for (const auto& pt : points) {
        float px, py, pz;
        ASSERT_TRUE(vgl_XfmstackProject(st, pt[0], pt[1], pt[2], &px, &py, &pz));
        double gx, gy, gz;
        ASSERT_TRUE(gluProject(pt[0], pt[1], pt[2], mvd, pd, vp, &gx, &gy, &gz));
        EXPECT_NEAR(px, gx, 1e-3);
        EXPECT_NEAR(py, gy, 1e-3);
        EXPECT_NEAR(pz, gz, 1e-5);
        float x, y, z;
        ASSERT_TRUE(vgl_XfmstackUnproject(st, px, py, pz, &x, &y, &z));
        // The tolerance is wider than for projecting because the window coordinates were already
        // rounded to float before going back.
        EXPECT_NEAR(x, pt[0], 2e-3);
        EXPECT_NEAR(y, pt[1], 2e-3);
        EXPECT_NEAR(z, pt[2], 2e-3);
    }
    // The near and far planes map to depth 0 and 1.
    vgl_Xfm* id = vgl_XfmBegin();
    // With an identity model-view the points are in eye space, so z = -2 lies on the near plane
    // and z = -50 on the far plane. The projection and viewport set earlier still apply.
    vgl_XfmstackLoad(st, id);
    float px, py, pz;
    vgl_XfmstackProject(st, 0, 0, -2, &px, &py, &pz);
    EXPECT_NEAR(pz, 0, 1e-6);
    // A point on the view axis lands in the viewport's centre: 10 + 640 / 2 = 330 and 20 + 480 / 2
    // = 260.
    EXPECT_NEAR(px, 330, 1e-3);
    EXPECT_NEAR(py, 260, 1e-3);
    vgl_XfmstackProject(st, 0, 0, -50, &px, &py, &pz);
    EXPECT_NEAR(pz, 1, 1e-6);
    // An empty viewport cannot be unprojected.
    vgl_XfmstackSetViewport(st, 5, 5, 0, 10);
    float x, y, z;
    EXPECT_FALSE(vgl_XfmstackUnproject(st, 5, 5, 0.5f, &x, &y, &z));
    for (vgl_Xfm* xf : {mv, rot, proj, id})
        vgl_XfmEnd(xf);
    vgl_XfmstackEnd(st);
}

TEST(Levels, GenerateSpacesValuesStrictlyInsideTheRange) {
    vis_Levels* l = vis_LevelsBegin();
    l->Define(VIS_LEVELS_LINEAR, 3);
    l->SetMinMax(0, 8);
    // Three values split the range into four equal steps of 8 / 4 = 2, leaving out the ends 0 and
    // 8.
    l->Generate(1);
    EXPECT_FLOAT_EQ(l->GetValue(1), 2);
    EXPECT_FLOAT_EQ(l->GetValue(2), 4);
    EXPECT_FLOAT_EQ(l->GetValue(3), 6);
    l->SetMinMax(1, 10000);
    // This spacing multiplies instead of adding: the factor is the fourth root of 10000 / 1, which
    // is 10, giving 10, 100 and 1000.
    l->Generate(2);
    EXPECT_NEAR(l->GetValue(1), 10, 1e-3);
    EXPECT_NEAR(l->GetValue(3), 1000, 1e-1);
    int32_t type, count;
    l->Inq(&type, &count);
    // The type is still the one given to Define, although the last Generate used the other
    // spacing.
    EXPECT_EQ(type, VIS_LEVELS_LINEAR);
    EXPECT_EQ(count, 3);
    vut_ErrorClear();
    // Levels are numbered from 1, so with three of them both 0 and 4 are out of range.
    EXPECT_EQ(l->GetValue(0), 0);
    EXPECT_EQ(vut_ErrorLast(), VUT_EVALUE);
    l->SetValue(4, 1);
    EXPECT_EQ(vut_ErrorLast(), VUT_EVALUE);
    vis_LevelsEnd(l);
}

TEST(ColorMap, SetAndGetAreRangeChecked) {
    vis_ColorMap* m = vis_ColorMapBegin();
    m->Define(VIS_COLORMAP_RGB, 3);
    const float c[2][3] = {{1, 0, 0}, {0, 0.5f, 1}};
    // The arguments are count, then first entry: this fills entries 1 and 2 and leaves entry 0 at
    // 0.
    m->SetRGB(2, 1, c);
    float out[3][3] = {};
    m->GetRGB(3, 0, out);
    EXPECT_EQ(out[0][0], 0);
    EXPECT_EQ(out[1][0], 1);
    EXPECT_EQ(out[2][1], 0.5f);
    vut_ErrorClear();
    // Two entries from index 2 would need entry 3, but the map holds 0 to 2.
    m->SetRGB(2, 2, c); // would run past the end
    EXPECT_EQ(vut_ErrorLast(), VUT_EVALUE);
    m->GetRGB(1, 2, out);
    // A partly applied call would have put the blue value 0 of c[0] here; 1 shows that the whole
    // call was refused.
    EXPECT_EQ(out[0][2], 1); // unchanged by the refused call
    vis_ColorMapEnd(m);
}
} // namespace
