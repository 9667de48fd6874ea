// Modal loops over the queue, with their watchdog.
#include "platform/win32/EventLoop.h"

#include "platform/win32/Clock.h"
#include "platform/win32/Errors.h"
#include "platform/win32/Message.h"
#include "platform/win32/WindowSystem.h"

namespace win32 {

namespace {

// Takes messages off the queue until a condition holds, WM_QUIT arrives or the watchdog finds that
// the loop cannot or did not end. RunModal asks the responder first, then runs the answer's script
// from the loop's first test of its condition. The limit is shared and read on each pass, so a
// change also reaches loops already running.
uint32_t Limit = 300000;

} // namespace

void SetWatchdogLimit(uint32_t ms) {
    Limit = ms;
}

uint32_t WatchdogLimit() {
    return Limit;
}

LoopEnd SpinUntil(const std::function<bool()>& done, const LoopOptions& options) {
    const int64_t start = NowMicroseconds();
    for (;;) {
        if (done()) return LoopEnd::Done;
        MSG msg;
        if (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                // PM_REMOVE took the message away, so it is posted again with its exit code;
                // otherwise the loop beneath would never see it.
                PostQuitMessage(static_cast<int>(msg.wParam));
                return LoopEnd::Quit;
            }
            if (!(options.PreTranslate && options.PreTranslate(msg))) {
                TranslateMessage(&msg);
                DispatchMessage(&msg);
            }
        } else if (!detail::WaitForWork()) {
            throw WatchdogError(options.Name +
                                " cannot end: nothing is queued, no window needs painting and no timer runs");
        }
        // The product is 64-bit because limits above 4294967 ms would overflow 32 bits in
        // microseconds.
        if (NowMicroseconds() - start > static_cast<int64_t>(Limit) * 1000)
            throw WatchdogError(options.Name + " was still running after its watchdog limit of " +
                                std::to_string(Limit) + " ms");
    }
}

LoopEnd RunModal(const WaitRequest& request, const std::function<bool()>& done, const LoopOptions& options) {
    WaitRequest r = request;
    r.Kind = WaitKind::ModalLoop;
    std::optional<Answer> answer = GetResponder().TryAsk(r);
    LoopOptions o = options;
    if (o.Name == LoopOptions{}.Name) o.Name = DescribeWait(r);
    bool started = false;
    return SpinUntil(
        [&] {
            if (!started) {
                // The script acts once the loop runs, as a user acts on a window that is already up.
                started = true;
                if (answer && answer->Script) answer->Script();
            }
            return done();
        },
        o);
}

} // namespace win32
