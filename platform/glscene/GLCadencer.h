// The cadencer: moves a scene's time on in real time, read from the window system's clock (the virtual
// clock in tests, so win32::Advance drives it). Its progress steps run on the UI thread from a timer of the
// window system, SleepLength milliseconds apart: each advances every behaviour and actor of the scene by
// the elapsed real time x TimeMultiplier, raises OnProgress and invalidates the viewers showing the scene.
// Time spent inside a step (a handler waiting in a modal box) is not cadenced, and a step asked for while
// one runs is skipped.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/glscene/GLScene.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/ExtCtrls.h"

namespace glscene {

// Every reference reads the window system's clock; cmExternal leaves the stepping to Progress calls.
enum TGLCadencerTimeReference { cmRTC, cmPerformanceCounter, cmExternal };

using TGLProgressEvent = std::function<void(vcl::TObject* Sender, double deltaTime, double newTime)>;

class TGLCadencer : public vcl::TComponent {
public:
    explicit TGLCadencer(vcl::TComponent* AOwner);
    ~TGLCadencer() override;

    // Not owned.
    TGLScene* Scene() const { return FScene; }
    void SetScene(TGLScene* scene) { FScene = scene; }
    // On: steps run from the timer, starting from now. Off: time stands still.
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool v);
    // Milliseconds between two progress steps (at least 1 is waited).
    int32_t SleepLength() const { return FSleepLength; }
    void SetSleepLength(int32_t ms);
    double TimeMultiplier = 1;
    TGLCadencerTimeReference TimeReference = cmRTC;
    // Seconds of cadenced time so far.
    double CurrentTime() const { return FCurrentTime; }
    void SetCurrentTime(double t) { FCurrentTime = t; }
    // True while a progress step runs.
    bool IsBusy() const { return FProgressing; }
    TGLProgressEvent OnProgress;

    // One step now, by the real time since the last one (nothing while disabled with a clock reference).
    void Progress();
    // One step by deltaTime seconds of cadenced time, whatever the clock says.
    void Progress(double deltaTime);
    // Forgets the time elapsed since the last step.
    void Reset();

private:
    void Step(double deltaTime);
    void UpdateTimer();

    TGLScene* FScene = nullptr;
    bool FEnabled = false;
    int32_t FSleepLength = 0;
    double FCurrentTime = 0;
    int64_t FLastMicroseconds = 0;
    bool FProgressing = false;
    // Not a component of the cadencer, so that it is still there while the cadencer goes.
    vcl::TOwnedPtr<vcl::TTimer> FTimer;
};

} // namespace glscene
