// Movement along paths, driven by the cadencer on the virtual clock of the window system.
#include "platform/glscene/GLMovement.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/glscene/GLCadencer.h"
#include "platform/win32/Clock.h"
#include "platform/win32/Message.h"
#include "platform/win32/testing/HeadlessTest.h"

namespace glscene {
namespace {

void ExpectNear(const TVector3& a, const TVector3& b, const char* what) {
    EXPECT_NEAR(a.X, b.X, 1e-9) << what;
    EXPECT_NEAR(a.Y, b.Y, 1e-9) << what;
    EXPECT_NEAR(a.Z, b.Z, 1e-9) << what;
}

// A cube facing up (direction +Z, up +Y, as the viewer's target cube walks) on three nodes: one metre east
// with the roll going from 0 to 90, then two metres north at roll 90. Speed 1: 1 s and 2 s of cadenced
// time; at twice real time 0.5 s and 1 s on the clock.
struct MovementFixture : win32::testing::HeadlessTest {
    TGLScene Scene;
    TGLDummyCube* Cube = Scene.Objects()->AddNewChild<TGLDummyCube>();
    TGLMovement* Movement = nullptr;
    TGLMovementPath* Path = nullptr;
    vcl::TOwnedPtr<TGLCadencer> Cadencer;

    void SetUp() override {
        HeadlessTest::SetUp();
        Cube->Up = {0, 1, 0};
        Cube->Direction = {0, 0, 1};
        Movement = GetOrCreateMovement(Cube);
        Movement->AutoStartNextPath = false;
        Path = Movement->AddNewPath();
        TGLPathNode* n0 = Path->AddNode();
        n0->Speed = 1;
        TGLPathNode* n1 = Path->AddNode();
        n1->Position = {1, 0, 0};
        n1->Rotation = {0, 0, 90};
        TGLPathNode* n2 = Path->AddNode(); // a copy of n1: speed 1, roll 90
        n2->Position = {1, 2, 0};
        Cadencer = vcl::CreateOwned<TGLCadencer>(nullptr);
        Cadencer->SetScene(&Scene);
        Cadencer->SetSleepLength(10);
        Cadencer->TimeMultiplier = 2;
    }
    void TearDown() override {
        Cadencer.reset();
        HeadlessTest::TearDown();
    }
    // The cube's frame after rolling by a degrees from up +Y about +Z, right-handedly.
    static TVector3 RolledUp(double a) { return {-std::sin(DegToRad(a)), std::cos(DegToRad(a)), 0}; }
};

TEST_F(MovementFixture, TheCadencedCubeIsWhereTheTravelRuleSaysAfterEachAdvanceAndStopsWhenStopped) {
    Movement->StartPathTravel();
    Cadencer->SetEnabled(true);
    ExpectNear(Cube->Position, {0, 0, 0}, "start");
    struct Step {
        uint32_t Ms;
        TVector3 Position;
        double Roll;
    };
    // Clock time 0.25 s: 0.5 s cadenced, half-way east; 0.75 s: 1.5 s, a quarter of the way north.
    for (const Step& s : {Step{250, {0.5, 0, 0}, 45}, Step{500, {1, 0.5, 0}, 90}}) {
        win32::Advance(s.Ms);
        ExpectNear(Cube->Position, s.Position, "position");
        ExpectNear(Cube->Up, RolledUp(s.Roll), "up");
        ExpectNear(Cube->Direction, {0, 0, 1}, "direction");
    }
    EXPECT_NEAR(Cadencer->CurrentTime(), 1.5, 1e-9);
    EXPECT_NEAR(Movement->TravelTime(), 1.5, 1e-9);

    Movement->StopPathTravel();
    win32::Advance(300);
    ExpectNear(Cube->Position, {1, 0.5, 0}, "stopped");
    // A stopped cadencer moves nothing either, and its time does not run on while it is off.
    Movement->StartPathTravel();
    Cadencer->SetEnabled(false);
    win32::Advance(300);
    ExpectNear(Cube->Position, {0, 0, 0}, "cadencer off");
    Cadencer->SetEnabled(true);
    win32::Advance(100);
    ExpectNear(Cube->Position, {0.2, 0, 0}, "on again");
}

TEST_F(MovementFixture, AHandlerRestartingThePathFromTheEndOfTravelRunsOncePerEnd) {
    int ends = 0;
    Movement->OnAllPathTravelledOver = [&](vcl::TObject* sender) {
        EXPECT_EQ(sender, static_cast<vcl::TObject*>(Movement));
        EXPECT_FALSE(Movement->Travelling()) << "the state is final before the event";
        ExpectNear(Cube->Position, {1, 2, 0}, "at the end");
        ++ends;
        // The viewer asks in a modal box whether to walk again; the answer restarts the walk.
        if (MessageBox(nullptr, "Again?", "Walk", MB_YESNO) == IDYES) {
            Cube->Up = {0, 1, 0};
            Cube->Direction = {0, 0, 1};
            Movement->StartPathTravel();
        }
    };
    win32::GetResponder().AnswerMessageBox(IDYES, "Again?");
    win32::GetResponder().AnswerMessageBox(IDNO, "Again?");
    Movement->StartPathTravel();
    Cadencer->SetEnabled(true);
    win32::Advance(1500); // 3 s cadenced: the end
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(Movement->Travelling());
    ExpectNear(Cube->Position, {0, 0, 0}, "restarted");
    win32::Advance(250);
    ExpectNear(Cube->Position, {0.5, 0, 0}, "walking again");
    win32::Advance(1250);
    EXPECT_EQ(ends, 2);
    EXPECT_FALSE(Movement->Travelling());
    win32::Advance(1000);
    EXPECT_EQ(ends, 2);
    ExpectNear(Cube->Position, {1, 2, 0}, "stays at the end");
}

TEST_F(MovementFixture, PathsNodesAndTheActivePathKeepTheirBookkeeping) {
    // A new node copies the one before it.
    EXPECT_EQ(Path->Nodes(2)->Speed, 1);
    ExpectNear(Path->Nodes(2)->Rotation, {0, 0, 90}, "copied rotation");
    EXPECT_EQ(GetOrCreateMovement(Cube), Movement) << "one movement per object";
    EXPECT_EQ(Movement->ActivePathIndex(), 0);

    // Two paths one after the other with AutoStartNextPath; events in order, the last one at the end.
    Movement->AutoStartNextPath = true;
    TGLMovementPath* second = Movement->AddNewPath();
    second->AddNode()->Position = {1, 2, 0};
    second->AddNode()->Position = {1, 2, 1};
    std::vector<std::string> log;
    Path->OnTravellingStart = [&](vcl::TObject*) { log.push_back("start 1"); };
    Path->OnTravellingStop = [&](vcl::TObject*) { log.push_back("stop 1"); };
    second->OnTravellingStart = [&](vcl::TObject*) { log.push_back("start 2"); };
    Movement->OnAllPathTravelledOver = [&](vcl::TObject*) { log.push_back("all"); };
    Movement->StartPathTravel();
    for (int i = 0; i < 5; ++i)
        Cadencer->Progress(1.0);
    EXPECT_EQ(log, (std::vector<std::string>{"start 1", "stop 1", "start 2", "all"}));
    ExpectNear(Cube->Position, {1, 2, 1}, "end of the second path");
    EXPECT_EQ(Movement->ActivePathIndex(), 1);

    // Deleting paths keeps the active index on a path that exists.
    Movement->DeletePath(Path);
    EXPECT_EQ(Movement->PathCount(), 1);
    EXPECT_EQ(Movement->ActivePathIndex(), 0);
    EXPECT_EQ(Movement->ActivePath(), second);
    Movement->ClearPaths();
    EXPECT_EQ(Movement->ActivePathIndex(), -1);
    Movement->StartPathTravel(); // no path: nothing
    EXPECT_FALSE(Movement->Travelling());
    EXPECT_THROW(Movement->SetActivePathIndex(3), std::out_of_range);
}

TEST_F(MovementFixture, LoopedPathsWrapAndZeroSpeedsOrRepeatedNodesGiveNoNaN) {
    Path->Looped = true; // back from (1, 2) to the start: sqrt(5) s more
    Movement->StartPathTravel();
    Cadencer->Progress(3 + std::sqrt(5.0) + 0.5);
    ExpectNear(Cube->Position, {0.5, 0, 0}, "second lap");
    EXPECT_TRUE(Movement->Travelling());

    Path->Looped = false;
    Path->Nodes(1)->Position = {0, 0, 0}; // a repeated node
    Path->Nodes(0)->Speed = 0;            // and a node that does not move
    Movement->StartPathTravel();
    Cadencer->Progress(1);
    // One second along the only real segment, (0, 0) to (1, 2).
    ExpectNear(Cube->Position, TVector3{1, 2, 0} * (1 / std::sqrt(5.0)), "on the only real segment");
    EXPECT_FALSE(std::isnan(Cube->Up.X));
}

TEST_F(MovementFixture, FreeingTheObjectFreesItsMovement) {
    int ends = 0;
    Movement->OnAllPathTravelledOver = [&](vcl::TObject*) { ++ends; };
    Movement->StartPathTravel();
    Cadencer->SetEnabled(true);
    delete Cube;
    win32::Advance(2000);
    EXPECT_EQ(ends, 0);
    EXPECT_EQ(Scene.Objects()->Count(), 0);
}

TEST(PathAngles, AbsoluteAngleSettersAddUpWithTheRelativeRotations) {
    TGLDummyCube cube;
    cube.SetRollAngle(-180);
    cube.SetRollAngle(-180); // the same angle again changes nothing
    EXPECT_NEAR(cube.Up.X, 0, 1e-12);
    EXPECT_NEAR(cube.Up.Y, -1, 1e-12);
    EXPECT_EQ(cube.RollAngle(), -180);
    cube.Roll(90);
    EXPECT_EQ(cube.RollAngle(), -90);
    cube.SetRollAngle(0);
    EXPECT_NEAR(cube.Up.Y, 1, 1e-12);
    cube.SetPitchAngle(30);
    cube.SetTurnAngle(20);
    EXPECT_EQ(cube.PitchAngle(), 30);
    EXPECT_EQ(cube.TurnAngle(), 20);
}

} // namespace
} // namespace glscene
