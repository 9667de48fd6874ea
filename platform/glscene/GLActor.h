// The animated actor: a mesh of frames (from an MD2 or MD3 file) shown at its current frame, or between
// it and the next one, as time moves on through the cadencer. Its material's texture is the skin.
//
// Frames: without a chosen animation the actor plays all its frames; SwitchToAnimation limits it to one
// animation's frames. Every Interval milliseconds the frame moves on by one; at the animation's end a
// looping actor starts over at its first frame and an actor that plays once stays on its last. With linear
// interpolation the shape between two frame steps lies that fraction of the way to the next frame.
// Texture coordinates put the top of the skin at t = 1. The actor is drawn on its own, never merged with
// other objects of its material, since its shape changes as it plays.
#pragma once

#include <cstdint>
#include <string>

#include "platform/glscene/GLActorFiles.h"
#include "platform/glscene/GLScene.h"

namespace glscene {

enum TActorAnimationMode { aamNone, aamPlayOnce, aamLoop };
enum TActorFrameInterpolation { afpNone, afpLinear };

class TGLActor : public TGLCustomSceneObject {
public:
    // By the file's extension (".md2" or ".md3", any case). Throws EGLActorError and keeps the mesh it had.
    void LoadFromFile(const std::string& fileName);
    // Takes a mesh read elsewhere (it must have a frame).
    void SetMesh(TGLActorMesh mesh);
    const TGLActorMesh& Mesh() const { return FMesh; }
    int32_t FrameCount() const { return FMesh.FrameCount(); }

    TGLActorAnimations Animations;
    TActorAnimationMode AnimationMode = aamLoop;
    TActorFrameInterpolation FrameInterpolation = afpLinear;
    // Milliseconds per frame.
    int32_t Interval = 100;
    // The mesh's units per scene unit on each axis.
    TVector3 Scale() const { return FScale; }
    void SetScale(const TVector3& scale) {
        FScale = scale;
        StructureChanged();
    }

    int32_t CurrentFrame() const { return FCurrentFrame; }
    void SetCurrentFrame(int32_t frame);
    // How far the shape is on its way to the next frame, 0..1.
    double CurrentFrameDelta() const { return FDelta; }
    // The frames being played.
    int32_t StartFrame() const { return FStartFrame; }
    int32_t EndFrame() const { return FEndFrame; }
    // The frame after the current one within the frames being played.
    int32_t NextFrameIndex() const;
    // Plays the named animation (found without regard to case; an unknown name changes nothing). Smooth: the
    // shape moves from where it is to the animation's first frame over one interval; otherwise it jumps.
    void SwitchToAnimation(const std::string& name, bool smooth = false);
    // The name of the animation being played, empty while all frames play.
    const std::string& CurrentAnimation() const { return FAnimation; }

    void DoProgress(const TProgressTimes& times) override;
    void BuildList(TGLRenderContextInfo& rci) override;
    bool HasGeometry() const override { return !FMesh.Triangles.empty(); }
    bool DrawnAlone() const override { return true; }

private:
    TGLActorMesh FMesh;
    TVector3 FScale{1, 1, 1};
    int32_t FCurrentFrame = 0, FStartFrame = 0, FEndFrame = 0;
    double FDelta = 0;
    double FElapsedMs = 0;
    // A smooth switch: the next step goes to the animation's first frame.
    bool FToStart = false;
    std::string FAnimation;
};

} // namespace glscene
