// The movement behaviour: an object travels along paths of nodes, each node a position, a rotation and a
// speed, as time moves on (see TGLCadencer).
//
// The travel rule:
// - A segment from node i to node i + 1 takes its length / node i's speed seconds (a node whose speed is
//   not positive is passed at once). A looped path has a last segment back to its first node and starts
//   over when it is done.
// - Within a segment the position and the rotation (pitch, turn, roll, degrees) go linearly from the start
//   node's values to the end node's.
// - The rotation turns the object from its frame at the start of travel: pitch about that frame's right
//   vector, then turn about its up vector, then roll about its direction, each right-handedly for a
//   positive angle (about an up vector pointing up, a positive roll or turn turns the object left).
// - At the end the object stands at the last node; the path's OnTravellingStop, then either the next path
//   (AutoStartNextPath) or the movement's OnAllPathTravelledOver follows. The events come after the
//   movement's state is final, so a handler may start travel again, delete paths or wait in a modal box.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/glscene/GLScene.h"
#include "platform/vcl/Classes.h"

namespace glscene {

class TGLMovement;

class TGLPathNode {
public:
    TVector3 Position{0, 0, 0};
    // Pitch, turn and roll in degrees.
    TVector3 Rotation{0, 0, 0};
    double Speed = 1;
};

class TGLMovementPath : public vcl::TObject {
public:
    explicit TGLMovementPath(TGLMovement* movement) : FMovement(movement) {}

    TGLMovement* Movement() const { return FMovement; }
    int32_t NodeCount() const { return static_cast<int32_t>(FNodes.size()); }
    // Throws std::out_of_range for a bad index.
    TGLPathNode* Nodes(int32_t index) const;
    // A new last node, a copy of the one before it when there is one.
    TGLPathNode* AddNode();
    void DeleteNode(int32_t index);
    void ClearNodes();

    bool Looped = false;
    // While set, the path is drawn as lines in the scene.
    bool ShowPath() const { return FShowPath; }
    void SetShowPath(bool v) { FShowPath = v; }
    TColorVector PathLineColor{1, 1, 0, 1};

    vcl::TNotifyEvent OnTravellingStart;
    vcl::TNotifyEvent OnTravellingStop;

    // Seconds the whole path takes (the loop's closing segment included when looped).
    double TotalTime() const;
    // Where the object is after t seconds of travel: position and rotation.
    void StateAt(double t, TVector3& position, TVector3& rotation) const;

private:
    TGLMovement* FMovement;
    std::vector<std::unique_ptr<TGLPathNode>> FNodes;
    bool FShowPath = false;
};

class TGLMovement : public TGLBehaviour, public vcl::TObject {
public:
    explicit TGLMovement(TGLBaseSceneObject* owner) : TGLBehaviour(owner) {}
    ~TGLMovement() override;

    int32_t PathCount() const { return static_cast<int32_t>(FPaths.size()); }
    // Throws std::out_of_range for a bad index.
    TGLMovementPath* Paths(int32_t index) const;
    TGLMovementPath* AddNewPath();
    // Frees the path (stopping travel when it is the one travelled); nothing for a path of another movement.
    void DeletePath(TGLMovementPath* path);
    void DeletePath(int32_t index);
    void ClearPaths();

    // -1 when there is no path.
    int32_t ActivePathIndex() const { return FActivePathIndex; }
    void SetActivePathIndex(int32_t index);
    TGLMovementPath* ActivePath() const;
    bool AutoStartNextPath = true;

    // Puts the object on the active path's first node and starts the clock of the path; nothing without an
    // active path with nodes.
    void StartPathTravel();
    // Stops where the object is.
    void StopPathTravel();
    bool Travelling() const { return FTravelling; }
    // Seconds travelled on the active path.
    double TravelTime() const { return FTravelTime; }

    vcl::TNotifyEvent OnAllPathTravelledOver;

    void DoProgress(const TProgressTimes& times) override;
    void Decorations(std::vector<TDecoration>& out) const override;

private:
    void Place(double t);

    std::vector<std::unique_ptr<TGLMovementPath>> FPaths;
    int32_t FActivePathIndex = -1;
    bool FTravelling = false;
    double FTravelTime = 0;
    // The object's frame when travel started.
    TVector3 FStartUp{0, 1, 0}, FStartDirection{0, 0, 1};
};

// The movement of an object, made (and owned by the object) when it has none.
TGLMovement* GetOrCreateMovement(TGLBaseSceneObject* object);

} // namespace glscene
