// The scene graph: ownership, the orientation rules the element builders rely on, cameras.
#include "platform/glscene/GLScene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>

namespace glscene {
namespace {

void ExpectVec(const TVector3& actual, const TVector3& expected, const char* what) {
    EXPECT_NEAR(actual.X, expected.X, 1e-9) << what;
    EXPECT_NEAR(actual.Y, expected.Y, 1e-9) << what;
    EXPECT_NEAR(actual.Z, expected.Z, 1e-9) << what;
}

// Counts its own destruction, to check who frees what.
struct Counted : TGLBaseSceneObject {
    explicit Counted(int* deaths) : Deaths(deaths) {}
    ~Counted() override { ++*Deaths; }
    int* Deaths;
};

TEST(SceneTree, ParentsOwnChildrenAndRemoveOnlyDetaches) {
    int deaths = 0;
    {
        TGLScene scene;
        auto* a = scene.Objects()->AddNewChild<Counted>(&deaths);
        auto* b = a->AddNewChild<Counted>(&deaths);
        auto* c = scene.Objects()->AddNewChild<Counted>(&deaths);
        EXPECT_EQ(scene.Objects()->Count(), 2);
        EXPECT_EQ(b->Scene(), &scene);
        EXPECT_EQ(scene.Objects()->IndexOfChild(c), 1);

        scene.Objects()->Remove(a); // a and its child b leave the scene, nothing is freed
        EXPECT_EQ(deaths, 0);
        EXPECT_EQ(a->Parent(), nullptr);
        EXPECT_EQ(b->Scene(), nullptr);
        EXPECT_EQ(a->Count(), 1);

        scene.Objects()->Insert(0, a);
        EXPECT_EQ(scene.Objects()->Children(0), a);
        b->MoveTo(c); // re-parenting moves, never copies
        EXPECT_EQ(a->Count(), 0);
        EXPECT_EQ(c->Children(0), b);
        EXPECT_THROW(b->AddChild(c), std::invalid_argument); // a cycle
        EXPECT_THROW(scene.Objects()->Children(5), std::out_of_range);

        delete c; // a child freed directly leaves its parent
        EXPECT_EQ(deaths, 2);
        EXPECT_EQ(scene.Objects()->Count(), 1);
    }
    EXPECT_EQ(deaths, 3);
}

TEST(SceneTree, FreeingATargetClearsTheCameraLink) {
    TGLScene scene;
    auto* camera = scene.Cameras()->AddNewChild<TGLCamera>();
    auto* target = scene.Objects()->AddNewChild<TGLDummyCube>();
    camera->SetTargetObject(target);
    EXPECT_EQ(camera->TargetObject(), target);
    delete target;
    EXPECT_EQ(camera->TargetObject(), nullptr);
}

// Each rotation of a default frame: where local X, Y and Z end up in the parent's frame.
TEST(SceneOrientation, SingleRotationsTurnByMinusTheAngle) {
    struct Case {
        const char* Name;
        void (*Rotate)(TGLBaseSceneObject&);
        TVector3 X, Y, Z;
    };
    const Case cases[] = {
        // Pitch(-90) is +90 about right (X): Y goes to +Z, Z to -Y.
        {"Pitch(-90)", [](TGLBaseSceneObject& o) { o.Pitch(-90); }, {1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
        {"Pitch(90)", [](TGLBaseSceneObject& o) { o.Pitch(90); }, {1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
        // Turn(-90) is +90 about up (Y): Z goes to +X... and X to -Z.
        {"Turn(-90)", [](TGLBaseSceneObject& o) { o.Turn(-90); }, {0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
        // Roll(-90) is +90 about direction (Z): counter-clockwise in XY.
        {"Roll(-90)", [](TGLBaseSceneObject& o) { o.Roll(-90); }, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}},
        {"RotateAbsolute(Z,-90)",
         [](TGLBaseSceneObject& o) { o.RotateAbsolute(0, 0, 3, -90); },
         {0, 1, 0},
         {-1, 0, 0},
         {0, 0, 1}},
        {"RotateAbsolute(X,-90)",
         [](TGLBaseSceneObject& o) { o.RotateAbsolute(2, 0, 0, -90); },
         {1, 0, 0},
         {0, 0, 1},
         {0, -1, 0}},
    };
    for (const auto& c : cases) {
        TGLBaseSceneObject o;
        o.Position = {1, 2, 3};
        c.Rotate(o);
        const TMatrix4 m = o.LocalMatrix();
        ExpectVec(m.TransformVector({1, 0, 0}), c.X, c.Name);
        ExpectVec(m.TransformVector({0, 1, 0}), c.Y, c.Name);
        ExpectVec(m.TransformVector({0, 0, 1}), c.Z, c.Name);
        ExpectVec(o.Position, {1, 2, 3}, c.Name); // rotations never move the position
        ExpectVec(o.Right(), c.X, c.Name);        // right = up x direction is local X
    }
}

TEST(SceneOrientation, WallBodyRunsAlongItsSegmentAndExtrudesToTheRight) {
    // A wall body: Pitch(-90) then Turn(-theta): the profile's X along the segment, Y up, Z (extrusion) to
    // the right of travel.
    for (double theta : {0.0, 30.0, 90.0, 135.0, -60.0}) {
        TGLBaseSceneObject o;
        o.Pitch(-90);
        o.Turn(-theta);
        const TMatrix4 m = o.LocalMatrix();
        const double t = DegToRad(theta);
        const TVector3 along{std::cos(t), std::sin(t), 0};
        ExpectVec(m.TransformVector({1, 0, 0}), along, "X along the segment");
        ExpectVec(m.TransformVector({0, 1, 0}), {0, 0, 1}, "Y up");
        ExpectVec(m.TransformVector({0, 0, 1}), {std::sin(t), -std::cos(t), 0}, "Z to the right");
    }
}

TEST(SceneOrientation, BeamPieceSectionPointsLeftAndTiltsUp) {
    // Pitch(-90), Turn(-90 - theta), Pitch(alpha): extrusion (Z) along travel tilted up by alpha, section X
    // to the left of travel.
    for (double theta : {0.0, 45.0, 200.0})
        for (double alpha : {0.0, 10.0, -20.0}) {
            TGLBaseSceneObject o;
            o.Pitch(-90);
            o.Turn(-90 - theta);
            o.Pitch(alpha);
            const TMatrix4 m = o.LocalMatrix();
            const double t = DegToRad(theta), a = DegToRad(alpha);
            ExpectVec(m.TransformVector({0, 0, 1}),
                      {std::cos(t) * std::cos(a), std::sin(t) * std::cos(a), std::sin(a)}, "extrusion");
            ExpectVec(m.TransformVector({1, 0, 0}), {-std::sin(t), std::cos(t), 0}, "section X left");
        }
}

TEST(SceneOrientation, RollAndAbsoluteRotationBringAHingeBackOntoItsEdge) {
    // A slab rolled by -EdgeAngle and then pitched about its right axis: the hinge lies along the edge.
    const double edge = 37;
    TGLBaseSceneObject slab;
    slab.Roll(-edge);
    slab.Pitch(12);
    const TVector3 hinge = slab.LocalMatrix().TransformVector({1, 0, 0});
    ExpectVec(hinge, {std::cos(DegToRad(edge)), std::sin(DegToRad(edge)), 0}, "XJ slab hinge");

    TGLBaseSceneObject yz;
    yz.Pitch(-12);
    yz.RotateAbsolute(0, 0, 3, -edge);
    ExpectVec(yz.LocalMatrix().TransformVector({1, 0, 0}),
              {std::cos(DegToRad(edge)), std::sin(DegToRad(edge)), 0}, "YZ slab hinge");

    // A footing rolled by -Angle turns counter-clockwise by Angle.
    TGLBaseSceneObject footing;
    footing.Roll(-28.65);
    ExpectVec(footing.LocalMatrix().TransformVector({1, 0, 0}),
              {std::cos(DegToRad(28.65)), std::sin(DegToRad(28.65)), 0}, "footing");
}

TEST(SceneOrientation, RevolutionFrameMapsProfileHeightToWorldZ) {
    TGLBaseSceneObject o;
    o.Up = {0, 0, 1};
    o.Direction = {0, -1, 0};
    const TMatrix4 m = o.LocalMatrix();
    ExpectVec(m.TransformVector({1, 0, 0}), {1, 0, 0}, "X");
    ExpectVec(m.TransformVector({0, 1, 0}), {0, 0, 1}, "Y");
}

TEST(SceneOrientation, AbsoluteMatrixChainsParents) {
    TGLScene scene;
    auto* group = scene.Objects()->AddNewChild<TGLDummyCube>();
    group->Position = {10, 0, 0};
    group->Roll(-90); // child X becomes world Y
    auto* child = group->AddNewChild<TGLSceneObject>();
    child->Position = {1, 0, 0};
    ExpectVec(child->AbsolutePosition(), {10, 1, 0}, "position");
    ExpectVec(child->AbsoluteMatrix().TransformPoint({0, 2, 0}), {8, 1, 0}, "point");
    // A degenerate frame (up along direction) still gives finite, orthonormal axes.
    TGLBaseSceneObject bad;
    bad.Up = {0, 0, 1};
    const TMatrix4 m = bad.LocalMatrix();
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(Length(m.Column(c)), 1, 1e-12);
}

TEST(Camera, OrbitKeepsTheDistanceAndFacesTheTarget) {
    TGLScene scene;
    auto* target = scene.Objects()->AddNewChild<TGLDummyCube>();
    target->Position = {1, 1, 0};
    auto* camera = scene.Cameras()->AddNewChild<TGLCamera>();
    camera->Position = {1, 1, 10};
    camera->Up = {0, 1, 0};
    camera->SetTargetObject(target);
    ExpectVec(camera->EyeFrame().Forward, {0, 0, -1}, "looks at the target");
    ExpectVec(camera->EyeFrame().Right, {1, 0, 0}, "picture right");

    camera->MoveAroundTarget(0, 90); // positive turn: to the camera's right
    ExpectVec(camera->Position, {11, 1, 0}, "turned");
    EXPECT_NEAR(camera->DistanceToTarget(), 10, 1e-9);
    ExpectVec(camera->EyeFrame().Forward, {-1, 0, 0}, "still facing the target");

    camera->MoveAroundTarget(90, 0); // positive pitch: up
    ExpectVec(camera->Position, {1, 11, 0}, "pitched");
    ExpectVec(camera->EyeFrame().Forward, {0, -1, 0}, "facing down onto the target");
}

TEST(Camera, ProjectionAndViewPutPointsWhereTheScaleSays) {
    TGLCamera camera;
    camera.CameraStyle = csOrthogonal;
    camera.SceneScale = 2;
    camera.FocalLength = 50; // 100 pixels per unit
    camera.DepthOfView = 100;
    camera.Position = {0, 0, 10};
    camera.Direction = {0, 0, -1};
    const TMatrix4 pv = camera.ProjectionMatrix(400, 200) * camera.ViewMatrix();
    const TVector3 ndc = pv.TransformPoint({1, 0.5, 0});
    EXPECT_NEAR((ndc.X + 1) * 200, 300, 1e-9); // 100 px right of the centre
    EXPECT_NEAR((ndc.Y + 1) * 100, 150, 1e-9); // 50 px up
}

// --- Materials shared between objects ---

TGLMaterial Glowing(float r, float g, float b) {
    TGLMaterial m;
    m.FrontProperties.Emission = {r, g, b, 1};
    return m;
}

TEST(SharedMaterial, EqualMaterialsShareOneBlockAndAnEditChangesTheEditedObjectAlone) {
    TGLScene scene;
    std::vector<TGLSceneObject*> cubes;
    for (int i = 0; i < 4; ++i) {
        cubes.push_back(scene.Objects()->AddNewChild<TGLSceneObject>());
        cubes.back()->EditMaterial()->FrontProperties.Emission = {1, 0, 0, 1};
    }
    for (TGLSceneObject* c : cubes)
        EXPECT_EQ(&c->Material(), &cubes[0]->Material()) << "one block for every red object";

    cubes[1]->EditMaterial()->FrontProperties.Emission = {0, 0, 1, 1};
    EXPECT_EQ(cubes[1]->Material(), Glowing(0, 0, 1));
    for (int i : {0, 2, 3}) {
        EXPECT_EQ(cubes[i]->Material(), Glowing(1, 0, 0)) << i;
        EXPECT_EQ(&cubes[i]->Material(), &cubes[0]->Material()) << i;
    }
    // Made equal again, the object shares the others' block once more.
    cubes[1]->SetMaterial(Glowing(1, 0, 0));
    EXPECT_EQ(&cubes[1]->Material(), &cubes[0]->Material());
    // An edit that changes nothing keeps the block; the others' freeing keeps the last one's material.
    const TGLMaterial* block = &cubes[2]->Material();
    cubes[2]->EditMaterial()->FrontProperties.Emission = {1, 0, 0, 1};
    EXPECT_EQ(&cubes[2]->Material(), block);
    for (int i : {0, 1, 2})
        delete cubes[i];
    EXPECT_EQ(cubes[3]->Material(), Glowing(1, 0, 0));
    // Back to the default material: no block of its own.
    cubes[3]->SetMaterial(TGLMaterial{});
    EXPECT_EQ(cubes[3]->Material(), TGLMaterial{});
    EXPECT_EQ(&cubes[3]->Material(), &TGLSceneObject{}.Material());
}

TEST(SharedMaterial, AnEditHeldOverSeveralStatementsTakesEffectWhenItEnds) {
    TGLSceneObject cube, other;
    {
        auto m = cube.EditMaterial();
        m->BlendingMode = bmTransparency;
        m->FrontProperties.Diffuse.A = 0.5f;
        EXPECT_EQ(cube.Material(), TGLMaterial{}) << "not yet: the edit is still open";
        (*m).BackProperties.Shininess = 8;
    }
    TGLMaterial expected;
    expected.BlendingMode = bmTransparency;
    expected.FrontProperties.Diffuse.A = 0.5f;
    expected.BackProperties.Shininess = 8;
    EXPECT_EQ(cube.Material(), expected);
    EXPECT_EQ(other.Material(), TGLMaterial{});

    // A statement that throws half way still leaves the object with a whole material: what was changed
    // before the throw.
    try {
        auto m = cube.EditMaterial();
        m->FrontProperties.Emission = {0, 1, 0, 1};
        throw std::runtime_error("stop");
    } catch (const std::runtime_error&) {
    }
    expected.FrontProperties.Emission = {0, 1, 0, 1};
    EXPECT_EQ(cube.Material(), expected);
}

TEST(SharedMaterial, MaterialsThatCompareOddlyAreKeptApartOrTogetherAsTheyCompare) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* Name;
        TGLMaterial A, B;
        bool Shared;
    };
    const Case cases[] = {
        {"minus and plus zero are equal", Glowing(-0.0f, 0.5f, 0), Glowing(0.0f, 0.5f, 0), true},
        {"a NaN equals nothing, itself included", Glowing(nan, 0, 0), Glowing(nan, 0, 0), false},
        {"shininess alone differs", Glowing(1, 1, 1),
         [] {
             TGLMaterial m = Glowing(1, 1, 1);
             m.BackProperties.Shininess = 1;
             return m;
         }(),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        auto a = std::make_unique<TGLSceneObject>(), b = std::make_unique<TGLSceneObject>();
        a->SetMaterial(c.A);
        b->SetMaterial(c.B);
        EXPECT_EQ(&a->Material() == &b->Material(), c.Shared);
        EXPECT_EQ(std::isnan(a->Material().FrontProperties.Emission.R),
                  std::isnan(c.A.FrontProperties.Emission.R));
        // Freed in either order, each object lets its own block go (the sanitizer build sees a wrong one).
        a.reset();
        EXPECT_EQ(b->Material().FrontProperties.Emission.G, c.B.FrontProperties.Emission.G);
        b.reset();
    }
}

TEST(SharedMaterial, ATexturesImageGoesWithTheLastObjectShowingIt) {
    TGLPicture picture;
    TGLImageData data;
    data.Width = data.Height = 1;
    data.Pixels = {1, 2, 3, 255};
    picture.Assign(std::move(data));
    const std::weak_ptr<const TGLImageData> image = picture.Data();
    {
        TGLSceneObject a, b;
        for (TGLSceneObject* c : {&a, &b}) {
            auto m = c->EditMaterial();
            m->Texture.Enabled = true;
            m->Texture.Image = picture;
        }
        picture.Clear();
        EXPECT_EQ(&a.Material(), &b.Material());
        EXPECT_FALSE(image.expired());
        a.EditMaterial()->Texture.Image.Clear();
        EXPECT_FALSE(image.expired()) << "b still shows it";
        EXPECT_TRUE(b.Material().Texture.Shows());
    }
    EXPECT_TRUE(image.expired());
}

TEST(SharedMaterial, ObjectsEditedOnSeveralThreadsAtOnceEachEndWithTheirOwnMaterial) {
    constexpr int Threads = 4, PerThread = 2000;
    std::vector<std::unique_ptr<TGLSceneObject>> cubes(Threads * PerThread);
    for (auto& c : cubes)
        c = std::make_unique<TGLSceneObject>();
    const auto colour = [](int i) { return static_cast<float>(i % 7) / 7.0f; };
    std::vector<std::thread> workers;
    for (int t = 0; t < Threads; ++t)
        workers.emplace_back([&, t] {
            for (int round = 0; round < 3; ++round)
                for (int i = t * PerThread; i < (t + 1) * PerThread; ++i) {
                    cubes[static_cast<size_t>(i)]->EditMaterial()->FrontProperties.Emission = {
                        colour(i + round), 0, 0, 1};
                    if (i % 3 == 0)
                        cubes[static_cast<size_t>(i)] = std::make_unique<TGLSceneObject>(); // freed meanwhile
                }
        });
    for (std::thread& w : workers)
        w.join();
    for (int i = 0; i < Threads * PerThread; ++i) {
        const TColorVector expected =
            i % 3 == 0 ? TGLFaceProperties{}.Emission : TColorVector{colour(i + 2), 0, 0, 1};
        ASSERT_EQ(cubes[static_cast<size_t>(i)]->Material().FrontProperties.Emission, expected) << i;
    }
    EXPECT_EQ(&cubes[1]->Material(), &cubes[1 + 7 * 3]->Material());
}

TEST(ObjectText, HoldsAnyTextAsAStringWouldAndCopiesApart) {
    const std::string longer(300, 'x');
    for (const std::string& text :
         {std::string(), std::string("a"), std::string("墙 W1 (1023)"), longer, std::string("a\0b", 3)}) {
        SCOPED_TRACE(text.size());
        TGLSceneObject obj;
        obj.Hint = text;
        EXPECT_EQ(obj.Hint.size(), text.size());
        EXPECT_EQ(obj.Hint.empty(), text.empty());
        EXPECT_EQ(obj.Hint, text);
        EXPECT_EQ(std::string(obj.Hint), text);
        EXPECT_EQ(obj.Hint.c_str()[text.size()], '\0');
        EXPECT_EQ(obj.Hint + "!", text + "!");
        TGLObjectText copy = obj.Hint;
        obj.Hint = "other";
        EXPECT_EQ(copy, text) << "a copy keeps its own characters";
        copy = copy.View(); // from its own characters
        EXPECT_EQ(copy, text);
        TGLObjectText moved = std::move(copy);
        EXPECT_EQ(moved, text);
        obj.Hint = moved;
        EXPECT_TRUE(obj.Hint == moved && moved == obj.Hint);
    }
    TGLSceneObject named;
    named.Name = "Arrow";
    EXPECT_TRUE(named.Name == "Arrow");
    EXPECT_FALSE(named.Name == "Arrows");
    EXPECT_EQ(TGLScene().Objects()->Name, std::string("ObjectRoot"));
}

} // namespace
} // namespace glscene
