// The viewer window opened through the entry point on the sample host, with a script that runs in its
// modal loop as the user would act there and closes the window at its end.
#pragma once

#include <functional>

#include <gtest/gtest.h>

#include "hosts/rebar-host/RebarHost.h"
#include "platform/win32/Responder.h"
#include "rebarscope/viewer/Viewer3DFrm.h"

namespace rebarscope::testing {

// The answer of the call. The sample's colours belong to user 0.
inline bool OpenViewer(rebarhost::TRebarHost& Host, std::function<void(TViewer3DForm&)> Script,
                       TPrintEvent OnPrint = {}, int32_t UserID = 12345) {
    win32::GetResponder().DriveModal(
        [Script] {
            ASSERT_NE(Viewer3DForm, nullptr);
            Script(*Viewer3DForm);
            if (Viewer3DForm) Viewer3DForm->Close();
        },
        "三维显示");
    return TViewer3DForm::Execute(nullptr, Host.BaseEnts(), Host.BaseEdos(), Host.FloorEnts(),
                                  Host.FloorEdos(), Host.Floors(), Host.ProjDataSvr(), Host.SysDataSvr(),
                                  Host.UserDataSvr(), UserID, Host.EntGroupDicts(), -1, OnPrint);
}

} // namespace rebarscope::testing
