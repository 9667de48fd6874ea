// The cadencer: real-time progress of a scene from a window-system timer.
#include "platform/glscene/GLCadencer.h"

#include <algorithm>

#include "platform/glscene/GLSceneViewer.h"
#include "platform/win32/Clock.h"

namespace glscene {

namespace {

// Sets the flag for as long as the scope lives, also when an exception leaves it.
struct BusyScope {
    explicit BusyScope(bool& flag) : Flag(flag) { Flag = true; }
    ~BusyScope() { Flag = false; }
    bool& Flag;
};

} // namespace

TGLCadencer::TGLCadencer(vcl::TComponent* AOwner) : vcl::TComponent(AOwner) {
    FTimer = vcl::CreateOwned<vcl::TTimer>(nullptr);
    FTimer->SetEnabled(false);
    FTimer->OnTimer = [this](vcl::TObject*) {
        if (TimeReference != cmExternal) Progress();
    };
    UpdateTimer();
}

TGLCadencer::~TGLCadencer() {
    FEnabled = false;
    OnProgress = nullptr;
    FTimer.reset();
}

void TGLCadencer::SetEnabled(bool v) {
    if (v == FEnabled) return;
    FEnabled = v;
    if (v) Reset();
    UpdateTimer();
}

void TGLCadencer::SetSleepLength(int32_t ms) {
    FSleepLength = std::max(ms, 0);
    UpdateTimer();
}

void TGLCadencer::UpdateTimer() {
    if (!FTimer) return;
    FTimer->SetInterval(static_cast<uint32_t>(std::max(FSleepLength, 1)));
    FTimer->SetEnabled(FEnabled && TimeReference != cmExternal);
}

void TGLCadencer::Reset() {
    FLastMicroseconds = win32::NowMicroseconds();
}

void TGLCadencer::Progress() {
    if (FProgressing || !FEnabled) return;
    const int64_t now = win32::NowMicroseconds();
    const double elapsed = std::max<int64_t>(now - FLastMicroseconds, 0) / 1e6;
    FLastMicroseconds = now;
    Step(elapsed * TimeMultiplier);
    // Whatever the step's handlers waited for is not the scene's time.
    FLastMicroseconds = std::max(FLastMicroseconds, win32::NowMicroseconds());
}

void TGLCadencer::Progress(double deltaTime) {
    if (FProgressing) return;
    Step(deltaTime);
}

void TGLCadencer::Step(double deltaTime) {
    BusyScope busy(FProgressing);
    FCurrentTime += deltaTime;
    const double now = FCurrentTime;
    if (FScene) FScene->Progress(deltaTime, now);
    if (OnProgress) OnProgress(this, deltaTime, now);
    if (FScene) InvalidateViewersOf(FScene);
}

} // namespace glscene
