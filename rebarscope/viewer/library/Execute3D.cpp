// The library's export: the host's raw interfaces become references of the call's own.
#include "rebarscope/viewer/Execute3D.h"

#include "rebarscope/viewer/Viewer3DFrm.h"

// Hands a host's call on to TViewer3DForm::Execute and returns its bool unchanged. C linkage keeps
// the exported name unmangled, so the name carries no parameter types and a host built against a
// different parameter list would still link. The ComPtr temporaries last through the whole Execute
// call. AReserved does get passed on, in the position where the test helper OpenViewer puts its
// UserID.
extern "C" __attribute__((visibility("default"))) bool
Execute3D(HWND AHandle, rebarscope::IEntContainer* ABaseEnts, rebarscope::IEDOContainer* ABaseEdos,
          rebarscope::IEntContainer* AFloorEnts, rebarscope::IEDOContainer* AFloorEdos,
          rebarscope::IFloors* AFloors, rebarscope::IProjDataSvr* AProjDataSvr,
          rebarscope::ISysDataSvr* ASysDataSvr, rebarscope::IUserDataSvr* AUserDataSvr, int32_t AReserved,
          rebarscope::IEntGroupDicts* AEntGroupDicts, int64_t AExtra, rebarscope::TPrintEvent AOnPrint) {
    // A reference on each interface from entry to return.
    return rebarscope::TViewer3DForm::Execute(
        AHandle, win32::ComPtr<rebarscope::IEntContainer>(ABaseEnts),
        win32::ComPtr<rebarscope::IEDOContainer>(ABaseEdos),
        win32::ComPtr<rebarscope::IEntContainer>(AFloorEnts),
        win32::ComPtr<rebarscope::IEDOContainer>(AFloorEdos), win32::ComPtr<rebarscope::IFloors>(AFloors),
        win32::ComPtr<rebarscope::IProjDataSvr>(AProjDataSvr),
        win32::ComPtr<rebarscope::ISysDataSvr>(ASysDataSvr),
        win32::ComPtr<rebarscope::IUserDataSvr>(AUserDataSvr), AReserved,
        win32::ComPtr<rebarscope::IEntGroupDicts>(AEntGroupDicts), AExtra, AOnPrint);
}
