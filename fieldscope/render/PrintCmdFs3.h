// The print command a 3D view hands to the host when it prepares printing: the host records it and a
// script replays it as "Print". The printing itself is the view's; running the command does nothing more.
#pragma once

#include "platform/talmek/Commands.h"

class CPrintCmdFs3 : public NonUndoableCommand {
public:
    CPrintCmdFs3() { SetIsUndoable(false); }
    ~CPrintCmdFs3() override = default;

    bool DoIt() override { return true; }
    AString GetScriptCommand() const override { return L"Print"; }
    void GetScriptArguments(std::vector<AString>&) const override {}
};
