// Offscreen contexts rendered through Mesa and checked pixel by pixel.
#include "platform/win32/GLContext.h"

#include <gtest/gtest.h>

namespace {

// Draws small scenes with fixed-function GL into offscreen contexts, copies each result out as a
// Picture and compares its pixels with packed colours worked out by hand. The drawing helpers act
// on whichever context is current, so MakeCurrent has to come before them. ReadPixels is also
// called on contexts that are not current, and the tests check that this leaves the current one
// alone. The last cases cover resizing, destruction and rejected requests.
constexpr uint32_t Red = PixelRGB(255, 0, 0);
constexpr uint32_t Green = PixelRGB(0, 255, 0);
constexpr uint32_t Blue = PixelRGB(0, 0, 255);

// The alpha of 1 does not show in a Picture: cleared black compares equal to 0u. An enabled
// scissor box limits this clear too, which the band test relies on.
void Clear(float r, float g, float b) {
    glClearColor(r, g, b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

// Window coordinates with y down, one unit per pixel, as a picture is addressed.
void PixelProjection(int32_t width, int32_t height) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Passing height as bottom and 0 as top turns y downwards, so pixel (0, 0) is the top left.
    // The range -10 to 10 leaves room for the quads at z = 5 and z = -5.
    glOrtho(0, width, height, 0, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// With PixelProjection, whole-number corners cover the pixels x0 to x1 - 1, since pixel centres
// lie at halves. The corners wind clockwise on screen there but counterclockwise under identity
// matrices, so face culling has to stay off, as it is by default.
void Quad(float x0, float y0, float x1, float y1, float z) {
    glBegin(GL_QUADS);
    glVertex3f(x0, y0, z);
    glVertex3f(x1, y0, z);
    glVertex3f(x1, y1, z);
    glVertex3f(x0, y1, z);
    glEnd();
}

class GLContextTest : public ::testing::Test {
protected:
    // Contexts are locals of the test bodies and are destroyed before this runs, so it is also
    // called when none is current.
    void TearDown() override { GLContext::ReleaseCurrent(); }
};

} // namespace

TEST_F(GLContextTest, IsACompatibilityContext) {
    GLContext context(8, 8);
    context.MakeCurrent();
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    ASSERT_NE(version, nullptr);
    GLint mask = 0;
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &mask);
    // The other tests need glBegin, matrix stacks and display lists, which a core profile lacks.
    // The mask starts at 0, so a context that does not know the query passes as well.
    EXPECT_EQ(mask & GL_CONTEXT_CORE_PROFILE_BIT, 0) << version;
    EXPECT_NE(GLSharedDisplay(), EGL_NO_DISPLAY);
}

TEST_F(GLContextTest, ClearReadsBackTopDown) {
    GLContext context(17, 9);
    context.MakeCurrent();
    EXPECT_TRUE(context.IsCurrent());
    EXPECT_EQ(GLContext::Current(), &context);
    Clear(0.0f, 0.0f, 1.0f);
    // A red band over the top three rows of the picture (the top of GL's window coordinates).
    glEnable(GL_SCISSOR_TEST);
    // GL counts rows from the bottom: rows 6 to 8 of 9 become picture rows 8 - 6 = 2 up to 0.
    glScissor(0, 6, 17, 3);
    Clear(1.0f, 0.0f, 0.0f);
    glDisable(GL_SCISSOR_TEST);

    const Picture picture = context.ReadPixels();
    ASSERT_EQ(picture.Width, 17);
    ASSERT_EQ(picture.Height, 9);
    for (int32_t y = 0; y < 9; ++y)
        for (int32_t x = 0; x < 17; ++x)
            ASSERT_EQ(picture.Pixel(x, y), y < 3 ? Red : Blue) << x << "," << y;
    // GL keeps an error until it is read, so one check here covers the calls since the last read.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GLContextTest, TriangleCoversComputedPixels) {
    const int32_t width = 64;
    const int32_t height = 48;
    GLContext context(width, height);
    context.MakeCurrent();
    Clear(0.0f, 0.0f, 0.0f);
    PixelProjection(width, height);
    // A right triangle with its right angle at the top left: inside where x + y < 40.
    glColor3f(0.0f, 1.0f, 0.0f);
    glBegin(GL_TRIANGLES);
    glVertex2f(0, 0);
    glVertex2f(40, 0);
    glVertex2f(0, 40);
    glEnd();

    const Picture picture = context.ReadPixels();
    // Written before the comparisons, so the image exists even when an assertion ends the test.
    WritePng("glcontext_triangle.png", picture);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            // The slanted edge passes through x + y = 40, and rounding may decide pixels on it
            // either way, so sums from 39 to 41 are not checked. Pixel (19, 18) gives 38 and must
            // be green; (21, 20) gives 42 and must be background.
            const float sum = (x + 0.5f) + (y + 0.5f); // pixel centres
            if (sum < 39.0f) {
                ASSERT_EQ(picture.Pixel(x, y), Green) << x << "," << y;
            } else if (sum > 41.0f) {
                ASSERT_EQ(picture.Pixel(x, y), 0u) << x << "," << y;
            }
        }
}

TEST_F(GLContextTest, DepthBufferHidesFarQuad) {
    GLContext context(32, 32);
    context.MakeCurrent();
    Clear(0.0f, 0.0f, 0.0f);
    PixelProjection(32, 32);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    // glOrtho looks down -z: z = 5 is nearer than z = -5. The near quad is drawn first.
    glColor3f(1.0f, 0.0f, 0.0f);
    // With this projection z = 5 lands at depth 0.25 and z = -5 at 0.75. Where the quads overlap,
    // 0.75 < 0.25 fails and the later blue quad is dropped.
    Quad(0, 0, 20, 32, 5.0f);
    glColor3f(0.0f, 0.0f, 1.0f);
    Quad(10, 0, 32, 32, -5.0f);

    const Picture picture = context.ReadPixels();
    EXPECT_EQ(picture.Pixel(5, 16), Red);
    EXPECT_EQ(picture.Pixel(15, 16), Red); // overlap: the near one wins
    EXPECT_EQ(picture.Pixel(25, 16), Blue);

    GLint depthBits = 0;
    GLint stencilBits = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
    EXPECT_EQ(depthBits, 24);
    EXPECT_EQ(stencilBits, 8);
}

TEST_F(GLContextTest, ContextsKeepTheirOwnPictures) {
    // The sizes differ so that comparing whole pictures also catches one context reading the
    // other's surface.
    GLContext first(10, 10);
    GLContext second(6, 4);
    first.MakeCurrent();
    Clear(1.0f, 0.0f, 0.0f);
    second.MakeCurrent();
    Clear(0.0f, 1.0f, 0.0f);

    // Reading one while the other is current leaves the current one current.
    const Picture a = first.ReadPixels();
    EXPECT_TRUE(second.IsCurrent());
    EXPECT_EQ(a, Picture(10, 10, Red));
    EXPECT_EQ(second.ReadPixels(), Picture(6, 4, Green));
    GLContext::ReleaseCurrent();
    EXPECT_EQ(GLContext::Current(), nullptr);
    EXPECT_EQ(first.ReadPixels(), Picture(10, 10, Red));
    EXPECT_EQ(GLContext::Current(), nullptr);
}

TEST_F(GLContextTest, SharedListsReplayInTheOtherContext) {
    GLContext owner(16, 16);
    GLContext sharer(16, 16, &owner);
    GLContext later(16, 16);
    // This joins the sharing after construction, before any list exists, while sharer joined in
    // its constructor. Both ways must give the same result.
    later.ShareListsWith(owner);
    GLContext alone(16, 16);

    owner.MakeCurrent();
    const GLuint list = glGenLists(1);
    // GL_COMPILE records without drawing, so the blue pictures below come from replaying the list.
    glNewList(list, GL_COMPILE);
    glColor3f(0.0f, 0.0f, 1.0f);
    // The matrices are still identity in these contexts, so a quad from -1 to 1 fills the
    // viewport.
    Quad(-1, -1, 1, 1, 0);
    glEndList();

    for (GLContext* context : {&sharer, &later}) {
        context->MakeCurrent();
        EXPECT_EQ(glIsList(list), GL_TRUE);
        Clear(0.0f, 0.0f, 0.0f);
        glCallList(list);
        EXPECT_EQ(context->ReadPixels(), Picture(16, 16, Blue));
    }
    alone.MakeCurrent();
    EXPECT_EQ(glIsList(list), GL_FALSE);
}

TEST_F(GLContextTest, ResizeChangesThePicture) {
    GLContext context(8, 8);
    context.MakeCurrent();
    glColor3f(1.0f, 0.0f, 0.0f);
    context.Resize(20, 12);
    EXPECT_TRUE(context.IsCurrent());
    // GL takes the viewport from the surface when a context is first made current and not again,
    // so without this line drawing would still be scaled to 8 by 8.
    glViewport(0, 0, 20, 12);
    Clear(0.0f, 1.0f, 0.0f);
    PixelProjection(20, 12);
    GLfloat colour[4] = {};
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_EQ(colour[0], 1.0f); // the GL state survived
    Quad(10, 0, 20, 12, 0);

    const Picture picture = context.ReadPixels();
    ASSERT_EQ(picture.Width, 20);
    ASSERT_EQ(picture.Height, 12);
    EXPECT_EQ(picture.Pixel(0, 0), Green);
    // Columns 9 and 10 lie on either side of the quad's left edge and catch an error of one pixel.
    EXPECT_EQ(picture.Pixel(9, 11), Green);
    EXPECT_EQ(picture.Pixel(10, 0), Red);
    EXPECT_EQ(picture.Pixel(19, 11), Red);

    EXPECT_THROW(context.Resize(0, 5), GLContextError);
    // A refused resize must leave the old size in place.
    EXPECT_EQ(context.Width(), 20);
}

TEST_F(GLContextTest, DestroyingTheCurrentContextLeavesNoneCurrent) {
    auto context = std::make_unique<GLContext>(4, 4);
    context->MakeCurrent();
    Clear(1.0f, 1.0f, 1.0f);
    context.reset();
    EXPECT_EQ(GLContext::Current(), nullptr);

    GLContext other(4, 4);
    auto doomed = std::make_unique<GLContext>(4, 4);
    other.MakeCurrent();
    doomed.reset(); // a context that is not current goes without disturbing the current one
    EXPECT_TRUE(other.IsCurrent());
    Clear(0.0f, 0.0f, 1.0f);
    EXPECT_EQ(other.ReadPixels(), Picture(4, 4, Blue));
}

TEST_F(GLContextTest, BadRequestsGiveClearErrors) {
    try {
        // A try block rather than EXPECT_THROW, because the code and message are examined.
        // ADD_FAILURE is reached just when the constructor does not throw.
        GLContext context(0, 10);
        ADD_FAILURE() << "a zero-width context was made";
    } catch (const GLContextError& error) {
        EXPECT_EQ(error.Code(), EGL_BAD_PARAMETER);
        EXPECT_NE(std::string(error.what()).find("(error 0x300C)"), std::string::npos) << error.what();
    }
    EXPECT_THROW(GLContext(1 << 20, 4), GLContextError);
    GLContext context(4, 4);
    EXPECT_THROW(context.ShareListsWith(context), GLContextError);
}
