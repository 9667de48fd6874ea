// The animated actor: frames, animations and the shape between frames.
#include "platform/glscene/GLActor.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace glscene {

void TGLActor::LoadFromFile(const std::string& fileName) {
    // A name shorter than four characters gives an empty extension, which the test below refuses.
    std::string ext = fileName.size() >= 4 ? fileName.substr(fileName.size() - 4) : "";
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext != ".md2" && ext != ".md3")
        throw EGLActorError("Actor file " + fileName + " is neither an MD2 nor an MD3 file");
    const std::vector<uint8_t> bytes = ReadActorFile(fileName);
    try {
        // The reader finishes before SetMesh changes anything, so a damaged file leaves the old
        // mesh in place.
        SetMesh(ext == ".md2" ? ReadMD2(bytes.data(), bytes.size()) : ReadMD3(bytes.data(), bytes.size()));
    } catch (const EGLActorError& e) {
        throw EGLActorError(fileName + ": " + e.what());
    }
}

void TGLActor::SetMesh(TGLActorMesh mesh) {
    // With at least one frame, FEndFrame below is 0 or more and frame 0 can be indexed.
    if (mesh.FrameCount() == 0) throw EGLActorError("An actor's mesh needs a frame");
    FMesh = std::move(mesh);
    FAnimation.clear();
    FStartFrame = 0;
    FEndFrame = FMesh.FrameCount() - 1;
    FCurrentFrame = 0;
    FDelta = 0;
    FElapsedMs = 0;
    FToStart = false;
    StructureChanged();
}

void TGLActor::SetCurrentFrame(int32_t frame) {
    if (FrameCount() == 0) return;
    FCurrentFrame = std::clamp(frame, 0, FrameCount() - 1);
    FDelta = 0;
    FElapsedMs = 0;
    FToStart = false;
    StructureChanged();
}

// With frames 1..2 playing, frame 0 leads to 1 and 1 to 2; frame 2 leads back to 1 when looping
// and otherwise to itself. DoProgress takes an answer equal to the current frame as the sign that
// play has ended.
int32_t TGLActor::NextFrameIndex() const {
    if (FToStart) return FStartFrame;
    if (FCurrentFrame < FStartFrame || FCurrentFrame >= FEndFrame)
        return AnimationMode == aamLoop || FCurrentFrame < FStartFrame ? FStartFrame : FCurrentFrame;
    return FCurrentFrame + 1;
}

void TGLActor::SwitchToAnimation(const std::string& name, bool smooth) {
    const TGLActorAnimation* a = Animations.FindName(name);
    if (a == nullptr || FrameCount() == 0) return;
    FAnimation = a->Name;
    // The animation list is not tied to the mesh, so its frames are clamped: 5..9 on a three-frame
    // mesh becomes 2..2.
    FStartFrame = std::clamp(a->StartFrame, 0, FrameCount() - 1);
    FEndFrame = std::clamp(a->EndFrame, FStartFrame, FrameCount() - 1);
    FElapsedMs = 0;
    FDelta = 0;
    if (smooth) {
        // FCurrentFrame stays where it is; NextFrameIndex now answers the first frame, so
        // BuildList blends towards it.
        FToStart = true;
    } else {
        FToStart = false;
        FCurrentFrame = FStartFrame;
    }
    StructureChanged();
}

void TGLActor::DoProgress(const TProgressTimes& times) {
    // An Interval of 0 would make the loop below endless and divide by zero.
    if (AnimationMode != aamNone && FrameCount() > 0 && Interval > 0 && times.deltaTime > 0) {
        FElapsedMs += times.deltaTime * 1000;
        // A little slack, so that steps of the clock that add up to an interval make one.
        const double interval = Interval, slack = 1e-9;
        // A long pause (a debugger, a stopped clock) is not played frame by frame.
        if (FElapsedMs > interval * 100000) FElapsedMs = std::fmod(FElapsedMs, interval * FrameCount());
        // Time left over carries on: at 40 ms a frame, a step of 100 ms moves two frames and
        // leaves 20, a delta of 0.5.
        while (FElapsedMs + slack >= interval) {
            // The slack can let through slightly less than an interval, which would leave a
            // negative remainder.
            FElapsedMs = std::max(FElapsedMs - interval, 0.0);
            const int32_t next = NextFrameIndex();
            // A looping animation of one frame ends here too. A pending smooth switch must still
            // take its step, even onto the same frame, so that FToStart is cleared.
            if (next == FCurrentFrame && !FToStart) { // played once to the end
                FElapsedMs = 0;
                break;
            }
            FCurrentFrame = next;
            FToStart = false;
        }
        const bool atRest = NextFrameIndex() == FCurrentFrame && !FToStart;
        FDelta =
            FrameInterpolation == afpLinear && !atRest ? std::clamp(FElapsedMs / interval, 0.0, 1.0) : 0.0;
        StructureChanged();
    }
    TGLCustomSceneObject::DoProgress(times);
}

void TGLActor::BuildList(TGLRenderContextInfo& rci) {
    if (FMesh.Triangles.empty()) return;
    const auto& p0 = FMesh.Positions[static_cast<size_t>(FCurrentFrame)];
    const auto& n0 = FMesh.Normals[static_cast<size_t>(FCurrentFrame)];
    const int32_t next = NextFrameIndex();
    const auto& p1 = FMesh.Positions[static_cast<size_t>(next)];
    const auto& n1 = FMesh.Normals[static_cast<size_t>(next)];
    const double f = FDelta;
    const TVector3& scale = FScale;
    // An axis scaled to 0 gets an inverse of 0 instead of a division by zero.
    const TVector3 inverse{scale.X != 0 ? 1 / scale.X : 0, scale.Y != 0 ? 1 / scale.Y : 0,
                           scale.Z != 0 ? 1 / scale.Z : 0};
    TGLEmitter& e = rci.Emitter;
    e.Begin(GL_TRIANGLES);
    for (const auto& tri : FMesh.Triangles)
        for (const auto& c : tri) {
            const auto v = static_cast<size_t>(c.Vertex);
            const TVector3 n = n0[v] + (n1[v] - n0[v]) * f;
            const TVector3 p = p0[v] + (p1[v] - p0[v]) * f;
            // Normals go with the inverse scale, so that a stretched actor keeps its faces' normals.
            e.Normal(n.X * inverse.X, n.Y * inverse.Y, n.Z * inverse.Z);
            e.TexCoord(c.S, 1 - c.T);
            e.Vertex(p.X * scale.X, p.Y * scale.Y, p.Z * scale.Z);
        }
    e.End();
}

} // namespace glscene
