// The sample desktop's animation: a field that grows over time, played in an editor window by a play
// panel of the desktop's own and exported as an animated GIF through the window's export command. Frame k
// of n shows the field's values drawn toward its smallest one, min + (value - min) * (k + 1) / n, in the
// colours of the field's key, so the bands creep out from the low end until the last frame shows the field.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "fieldscope/view/AnimationFrames.h"
#include "fieldscope/view/Editor3D.h"
#include "fieldscope/view/Editor3DFactory.h"
#include "hosts/field-desktop/app/DesktopObjects.h"

class IDesktop;

namespace desktop {

class FieldAnimation : public IAnimationSetup {
public:
    explicit FieldAnimation(int frames);
    std::vector<double> GetFrameValues() const override { return m_values; }

private:
    std::vector<double> m_values; // the share of the field each frame shows
};

// The mesh drawing that the animation plays; it draws the field itself when not animated.
class AnimatedMeshDrawing : public MeshDrawing {
public:
    AnimatedMeshDrawing(std::string name, const PlyMesh& mesh, int field, const FieldKey& key, bool lit,
                        FieldAnimation* animation)
        : MeshDrawing(std::move(name), mesh, field, key, lit), m_animation(animation) {}
    IAnimationSetup* HasFrames() const override { return m_animation; }

private:
    FieldAnimation* m_animation;
};

// Plays the frames on the window system's timer, at its frame rate, through the editor.
class DesktopPlayPanel : public IAnimationPlayPanel {
public:
    DesktopPlayPanel(int frames, double rate) : m_frames(frames), m_rate(rate) {}
    void Bind(CEditor3D* editor, long view) { m_editor = editor, m_view = view; }
    // Shows every frame once, one timer tick apart; false when a frame could not be shown.
    bool PlayOnce();

    int GetFrameIndex() const override { return m_index; }
    int GetNumFrames() const override { return m_frames; }
    double GetFrameRate() const override { return m_rate; }
    void RefreshFrame() override;
    void Pause() override { m_paused = true; }
    void Resume() override { m_paused = false; }
    void OnViewDestroyed() override { m_editor = nullptr, m_view = 0; }

private:
    CEditor3D* m_editor = nullptr;
    long m_view = 0;
    int m_frames, m_index = 0;
    double m_rate;
    bool m_paused = false;
};

// The road of the animation: a factory and an editor of the desktop's kind, one design with one instance
// whose window shows the mesh and its key, and the design's frame generator.
class DesktopAnimationRoad {
public:
    DesktopAnimationRoad(IDesktop* desktop, const PlyMesh& mesh, int field, bool lit, int frames,
                         double rate);
    ~DesktopAnimationRoad();
    DesktopAnimationRoad(const DesktopAnimationRoad&) = delete;
    DesktopAnimationRoad& operator=(const DesktopAnimationRoad&) = delete;

    // Opens the window (its client area width x height), starts the animation with the window's animate
    // command, plays it once, exports it to the GIF file through the export command as a user would
    // (the file dialog and the options answered with it and OK), and ends it. False with a message.
    bool Run(int width, int height, const float direction[3], const std::string& gif, std::string& error);

    struct Parts;

private:
    std::unique_ptr<Parts> m_parts;
};

} // namespace desktop
