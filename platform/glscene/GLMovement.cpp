// The movement behaviour: travel along paths of nodes.
#include "platform/glscene/GLMovement.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace glscene {

namespace {

// Seconds from node a to node b at a's speed.
double SegmentTime(const TGLPathNode& a, const TGLPathNode& b) {
    // Written as a negation so that a NaN speed is caught along with zero and negative ones; all
    // of them give a segment that takes no time.
    if (!(a.Speed > 0)) return 0;
    const double t = Length(b.Position - a.Position) / a.Speed;
    // Positions or speeds that give an infinite or NaN time count as no time, since one such
    // segment would spoil the sum in TotalTime and every later step in StateAt.
    return std::isfinite(t) ? t : 0;
}

} // namespace

TGLPathNode* TGLMovementPath::Nodes(int32_t index) const {
    if (index < 0 || index >= NodeCount()) throw std::out_of_range("movement path: node index out of range");
    return FNodes[static_cast<size_t>(index)].get();
}

TGLPathNode* TGLMovementPath::AddNode() {
    auto node = std::make_unique<TGLPathNode>();
    // Copies the values of the last node, not the pointer. Each node has its own allocation, so
    // pointers handed out earlier stay good when the vector grows.
    if (!FNodes.empty()) *node = *FNodes.back();
    FNodes.push_back(std::move(node));
    return FNodes.back().get();
}

void TGLMovementPath::DeleteNode(int32_t index) {
    if (index < 0 || index >= NodeCount()) return;
    FNodes.erase(FNodes.begin() + index);
}

void TGLMovementPath::ClearNodes() {
    FNodes.clear();
}

double TGLMovementPath::TotalTime() const {
    double total = 0;
    for (size_t i = 0; i + 1 < FNodes.size(); ++i)
        total += SegmentTime(*FNodes[i], *FNodes[i + 1]);
    if (Looped && FNodes.size() > 1) total += SegmentTime(*FNodes.back(), *FNodes.front());
    return total;
}

void TGLMovementPath::StateAt(double t, TVector3& position, TVector3& rotation) const {
    // Both outputs keep what the caller put in them; Place relies on this for a path without
    // nodes.
    if (FNodes.empty()) return;
    // Three nodes give two segments, or three when looped. A single node never loops, as its
    // closing segment would lead to itself.
    const size_t segments = FNodes.size() - 1 + (Looped && FNodes.size() > 1 ? 1 : 0);
    for (size_t i = 0; i < segments; ++i) {
        const TGLPathNode& a = *FNodes[i];
        const TGLPathNode& b = *FNodes[(i + 1) % FNodes.size()];
        const double d = SegmentTime(a, b);
        // The test d > 0 guards the division below. At exactly t == d the next segment takes over
        // with f = 0. With segments of 1 s and 2 s, t = 1.5 leaves 0.5 after the first, so f =
        // 0.25 in the second.
        if (d > 0 && t < d) {
            const double f = std::max(t, 0.0) / d;
            position = a.Position + (b.Position - a.Position) * f;
            rotation = a.Rotation + (b.Rotation - a.Rotation) * f;
            return;
        }
        t -= d;
    }
    // Reached when t is at or past the total, or when no segment takes time.
    const TGLPathNode& end = Looped && FNodes.size() > 1 ? *FNodes.front() : *FNodes.back();
    position = end.Position;
    rotation = end.Rotation;
}

TGLMovement::~TGLMovement() {
    OnAllPathTravelledOver = nullptr;
    FPaths.clear();
}

TGLMovementPath* TGLMovement::Paths(int32_t index) const {
    if (index < 0 || index >= PathCount()) throw std::out_of_range("movement: path index out of range");
    return FPaths[static_cast<size_t>(index)].get();
}

TGLMovementPath* TGLMovement::AddNewPath() {
    FPaths.push_back(std::make_unique<TGLMovementPath>(this));
    if (FActivePathIndex < 0) FActivePathIndex = 0;
    return FPaths.back().get();
}

void TGLMovement::DeletePath(int32_t index) {
    if (index < 0 || index >= PathCount()) return;
    // Travel ends silently here: unlike StopPathTravel, deleting the path calls no
    // OnTravellingStop.
    if (index == FActivePathIndex) FTravelling = false;
    // Out of the list before it is freed, so that nothing finds it half gone.
    std::unique_ptr<TGLMovementPath> gone = std::move(FPaths[static_cast<size_t>(index)]);
    FPaths.erase(FPaths.begin() + index);
    // Keeps the same path active when an earlier one goes: active 1 becomes 0 after path 0 is
    // deleted. If the active path itself goes, the index falls to its successor, or through the
    // next line to the new last path, or to -1 when none is left.
    if (index < FActivePathIndex) --FActivePathIndex;
    FActivePathIndex = std::min(FActivePathIndex, PathCount() - 1);
}

void TGLMovement::DeletePath(TGLMovementPath* path) {
    const auto it =
        std::find_if(FPaths.begin(), FPaths.end(), [&](const auto& p) { return p.get() == path; });
    if (it != FPaths.end()) DeletePath(static_cast<int32_t>(it - FPaths.begin()));
}

void TGLMovement::ClearPaths() {
    FTravelling = false;
    std::vector<std::unique_ptr<TGLMovementPath>> gone;
    // The paths are freed when gone leaves scope, after the list is empty and the index is -1.
    gone.swap(FPaths);
    FActivePathIndex = -1;
}

void TGLMovement::SetActivePathIndex(int32_t index) {
    if (index < -1 || index >= PathCount()) throw std::out_of_range("movement: path index out of range");
    // Choosing the path that is already active does not interrupt its travel.
    if (index == FActivePathIndex) return;
    FTravelling = false;
    FActivePathIndex = index;
}

TGLMovementPath* TGLMovement::ActivePath() const {
    return FActivePathIndex >= 0 && FActivePathIndex < PathCount() ? FPaths[FActivePathIndex].get() : nullptr;
}

void TGLMovement::StartPathTravel() {
    TGLMovementPath* path = ActivePath();
    if (path == nullptr || path->NodeCount() == 0) return;
    TGLBaseSceneObject* object = OwnerBaseSceneObject();
    // Place turns from this saved frame, not from the current one, so rotations do not pile up
    // from step to step. A restart takes the frame as it is then, including any turn left by the
    // last travel.
    FStartUp = object->Up;
    FStartDirection = object->Direction;
    FTravelling = true;
    FTravelTime = 0;
    Place(0);
    // The object is already placed when the handler runs. The local copy keeps the callable alive
    // if the handler replaces the event or deletes the path.
    if (const vcl::TNotifyEvent started = path->OnTravellingStart) started(path);
}

void TGLMovement::StopPathTravel() {
    if (!FTravelling) return;
    FTravelling = false;
    if (TGLMovementPath* path = ActivePath())
        if (const vcl::TNotifyEvent stopped = path->OnTravellingStop) stopped(path);
}

void TGLMovement::Place(double t) {
    const TGLMovementPath* path = ActivePath();
    if (path == nullptr) return;
    TGLBaseSceneObject* object = OwnerBaseSceneObject();
    TVector3 position = object->Position, rotation{0, 0, 0};
    path->StateAt(t, position, rotation);
    object->Position = position;
    // Rebuilds a right-angled frame, as Up need not be perpendicular to Direction. Up (0, 1, 0)
    // and direction (0, 0, 1) give r0 = (1, 0, 0) and u0 = (0, 1, 0).
    const TVector3 d0 = Normalized(FStartDirection), r0 = Normalized(Cross(FStartUp, FStartDirection));
    const TVector3 u0 = Cross(d0, r0);
    TVector3 up = u0, direction = d0;
    // The axes stay those of the starting frame, so the order of the three turns matters. A roll
    // of 90 alone takes up from (0, 1, 0) to (-1, 0, 0).
    const std::pair<TVector3, double> turns[] = {{r0, rotation.X}, {u0, rotation.Y}, {d0, rotation.Z}};
    for (const auto& [axis, angle] : turns) {
        if (angle == 0 || Length(axis) == 0) continue;
        up = RotateVector(up, axis, DegToRad(angle));
        direction = RotateVector(direction, axis, DegToRad(angle));
    }
    object->Up = up;
    object->Direction = direction;
}

void TGLMovement::DoProgress(const TProgressTimes& times) {
    if (!FTravelling) return;
    TGLMovementPath* path = ActivePath();
    if (path == nullptr) {
        FTravelling = false;
        return;
    }
    // A negative step counts as zero, so travel never runs backwards.
    FTravelTime += std::max(times.deltaTime, 0.0);
    const double total = path->TotalTime();
    if (path->Looped && path->NodeCount() > 1) {
        // The remainder drops all finished laps at once: 5.736 s on a path of 5.236 s leaves 0.5
        // s. A total of zero is kept out because fmod would return NaN.
        if (total > 0 && FTravelTime >= total) FTravelTime = std::fmod(FTravelTime, total);
        Place(FTravelTime);
        return;
    }
    if (FTravelTime < total) {
        Place(FTravelTime);
        return;
    }
    // The end: the state is final before anyone hears of it, so that handlers may start travel again.
    FTravelTime = total;
    // Time beyond the end is dropped, not carried into the next path, whose clock starts at zero.
    Place(total);
    FTravelling = false;
    if (const vcl::TNotifyEvent stopped = path->OnTravellingStop) stopped(path);
    if (FTravelling) return; // a handler started travel again
    // The handler may have deleted the path, so only the movement's own members are used from
    // here, with the index and count read afresh.
    if (AutoStartNextPath && FActivePathIndex + 1 < PathCount()) {
        SetActivePathIndex(FActivePathIndex + 1);
        StartPathTravel();
        return;
    }
    if (const vcl::TNotifyEvent over = OnAllPathTravelledOver) over(this);
}

void TGLMovement::Decorations(std::vector<TDecoration>& out) const {
    for (const auto& path : FPaths) {
        if (!path->ShowPath() || path->NodeCount() == 0) continue;
        TDecoration d;
        d.Color = path->PathLineColor;
        for (int32_t i = 0; i < path->NodeCount(); ++i)
            d.Points.push_back(path->Nodes(i)->Position);
        // Repeats the first point so that the line closes.
        if (path->Looped && path->NodeCount() > 1) d.Points.push_back(path->Nodes(0)->Position);
        out.push_back(std::move(d));
    }
}

TGLMovement* GetOrCreateMovement(TGLBaseSceneObject* object) {
    return object ? object->GetOrCreateBehaviour<TGLMovement>() : nullptr;
}

} // namespace glscene
