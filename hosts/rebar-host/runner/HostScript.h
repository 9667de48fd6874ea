// The sample host's scripts: what a user does in the viewer, written one step a line, played through
// injected input and the responder only, each step once the message queue is idle.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/win32/WinTypes.h"
#include "platform/win32/WindowParts.h"

namespace rebarhost {

class EScriptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct TScriptStep {
    std::string Verb;
    std::vector<std::string> Args;
    int Line = 0;
    // The steps of a nested modal form ("modal" ... "end"): they run inside its modal loop.
    std::vector<TScriptStep> Nested;
};

// Reads a script; raises EScriptError naming the line of a fault. Blank lines and lines starting with
// "#" are skipped.
std::vector<TScriptStep> ParseScript(const std::string& Text, const std::string& Name = "script");
std::vector<TScriptStep> LoadScript(const std::string& Path);

class TScriptRunner {
public:
    // Pictures are written below OutDir.
    explicit TScriptRunner(std::string OutDir) : FOutDir(std::move(OutDir)) {}

    // Queues the steps to run inside the next modal loop whose caption contains Caption.
    void Drive(const std::vector<TScriptStep>& Steps, const std::string& Caption);
    // Runs the steps in the window that is active now (used inside a modal loop).
    void Run(const std::vector<TScriptStep>& Steps);

    // The first fault of a step; the rest of the script is skipped and the window closed.
    const std::string& Error() const { return FError; }
    const std::vector<std::string>& Written() const { return FWritten; }

private:
    void Step(const TScriptStep& S);
    win32::FoundPart FindPart(HWND Target, const TScriptStep& S) const;
    void CaptureTo(HWND Target, const std::string& File, const std::string& Kind);
    HWND Target() const;
    std::string OutPath(const std::string& Name);

    std::string FOutDir;
    std::string FError;
    std::vector<std::string> FWritten;
};

// Spins the queue until no message is waiting.
void WaitIdle();

} // namespace rebarhost
