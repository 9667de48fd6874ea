// Event loops.
//
// An event loop is what keeps a user-interface program alive: it takes the next message from the queue
// (posted messages, input, paints, timers), hands it to the window it is for, and repeats. The program's
// main loop runs until WM_QUIT. At most one loop runs at a time on the thread; a modal window (a form shown
// modally, a dialog, a menu being tracked) stacks another loop on top of the running one that spins until
// its own condition holds, then returns control to the loop beneath. SpinUntil is that primitive; forms and
// dialogs build on it.
//
// Nothing here waits for a person. On the virtual clock, waiting moves time to the next timer; a loop that
// waits while nothing is queued and no timer runs can never end, and a loop that runs past its watchdog
// limit is stuck: both throw win32::WatchdogError naming the loop.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/win32/Responder.h"
#include "platform/win32/WinTypes.h"

namespace win32 {

struct LoopOptions {
    // Names the loop in watchdog messages ("modal form 'Options'").
    std::string Name = "modal loop";
    // Called for each message before it is translated and dispatched; true means it was handled (dialog
    // navigation, accelerators, hints).
    std::function<bool(MSG&)> PreTranslate;
};

enum class LoopEnd {
    Done, // the condition came true
    Quit, // WM_QUIT arrived; it stays posted for the loop beneath
};

// Runs the queue until `done()` is true.
LoopEnd SpinUntil(const std::function<bool()>& done, const LoopOptions& options = {});

// A modal wait: logs `request` with the responder, runs the script of a queued ModalLoop answer once the
// loop is running (if one is queued for it), and spins until `done()`.
LoopEnd RunModal(const WaitRequest& request, const std::function<bool()>& done,
                 const LoopOptions& options = {});

// Clock time (ms) a single loop may run before the watchdog ends it; default 300 000 (five minutes of
// virtual or real time).
void SetWatchdogLimit(uint32_t ms);
uint32_t WatchdogLimit();

} // namespace win32
