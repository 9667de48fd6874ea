// Fixtures for animation tests: a setup of N frame values, a play panel that counts what the view asks of
// it, frames that each draw a quad of one colour, named drawings that can be animated, and a frame generator
// that fills every record it is handed (frame k in colour k, a box and a value range per frame), or fails,
// or is cancelled through its progress monitor's window.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "fieldscope/view/AnimationFrames.h"
#include "fieldscope/view/testing/DocFixtures.h"
#include "platform/talmek/ProgressMonitor.h"
#include "platform/zorvik/VariableValues.h"

namespace testing_view {

class FixtureSetup : public IAnimationSetup {
public:
    explicit FixtureSetup(int frames) : values(size_t(frames)) {
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = double(i) * 0.5;
    }
    std::vector<double> GetFrameValues() const override { return values; }
    std::vector<double> values;
};

class FixturePlayPanel : public IAnimationPlayPanel {
public:
    int GetFrameIndex() const override { return frameIndex; }
    int GetNumFrames() const override { return numFrames; }
    double GetFrameRate() const override { return rate; }
    void RefreshFrame() override { ++refreshes; }
    void Pause() override { log.push_back("pause"); }
    void Resume() override { log.push_back("resume"); }
    void OnViewDestroyed() override { log.push_back("view destroyed"); }

    int frameIndex = 0, numFrames = 5, refreshes = 0;
    double rate = 5;
    std::vector<std::string> log;
};

// Frame k of a drawing: a quad over most of the window in the frame's colour.
class FixtureFrame : public IFrame3D {
public:
    FixtureFrame(const float rgb[3], std::vector<std::string>* discards, std::string name)
        : m_discards(discards), m_name(std::move(name)) {
        for (int i = 0; i < 3; ++i)
            colour[i] = rgb[i];
    }
    void DrawFrame(IDraw3DDevice* device, const IFieldscopeContext*, bool opaquePass) override {
        if (!opaquePass) return;
        vgl_DrawFun* df = device->GetDrawFun();
        df->Color(colour);
        const float quad[4][3] = {{-0.8f, -0.8f, 0}, {0.8f, -0.8f, 0}, {0.8f, 0.8f, 0}, {-0.8f, 0.8f, 0}};
        const float n[4][3] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
        df->Polygon(VGL_POLYGON, 4, quad, n);
    }
    void Discard() override {
        if (m_discards) m_discards->push_back(m_name);
        delete this;
    }
    float colour[3];

private:
    ~FixtureFrame() override = default;
    std::vector<std::string>* m_discards;
    std::string m_name;
};

// A named drawing whose animation object is its setup (null: not animated).
class AnimatedDrawing : public NamedFixture {
public:
    AnimatedDrawing(std::string name, IAnimationSetup* setup)
        : NamedFixture(std::move(name)), animation(setup) {}
    IAnimationSetup* HasFrames() const override { return animation; }
    IAnimationSetup* animation;
};

// The colours of the frames the generator makes: frame k in colour k (k modulo 5).
inline const float (&FrameColour(int k))[3] {
    static const float colours[5][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {1, 0, 1}};
    return colours[k % 5];
}

class FixtureFrameGenerator : public FrameGenerator {
public:
    bool GenerateFrames(IDesignInstance*, IAnimationSetup*,
                        const std::vector<std::vector<INamedDrawing3D*>>& g, CDrawingFramesMap& records,
                        CProgressMonitor& progress) override {
        groups.push_back({});
        for (const auto& group : g) {
            groups.back().push_back({});
            for (INamedDrawing3D* d : group)
                groups.back().back().push_back(d->GetName().OEM());
        }
        double time = -1;
        if (const VariableValues* current = VariableValues::GetCurrent()) current->GetValue(L"time", time);
        timesSeen.push_back(time);
        progress.SetCount(unsigned(records.size()));
        for (auto& [drawing, frames] : records) {
            recordCounts.push_back(frames.size());
            for (size_t k = 0; k < frames.size(); ++k) {
                CFrame3DData* r = frames[k];
                r->m_frame = new FixtureFrame(FrameColour(int(k)), &discards,
                                              drawing->GetName().OEM() + std::to_string(k));
                r->m_valueMin = valueBase + double(k);
                r->m_valueMax = valueBase + double(k) + 0.5;
                for (int a = 0; a < 3; ++a) {
                    r->m_boxMin[a] = -1.0 - double(k);
                    r->m_boxMax[a] = 1.0 + double(k) * (a + 1);
                }
            }
            if (!progress.Step()) return false;
        }
        return !fail;
    }

    bool fail = false;
    double valueBase = 10;
    std::vector<std::vector<std::vector<std::string>>> groups; // per call, per group, the drawings' names
    std::vector<size_t> recordCounts;
    std::vector<double> timesSeen;
    std::vector<std::string> discards;
};

} // namespace testing_view
