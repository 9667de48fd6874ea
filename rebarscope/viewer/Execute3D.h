// The library's one entry point as a host sees it: the host hands over its main window, its model
// interfaces, its data servers and a print callback, and the call returns when the user closes the viewer.
// A host that loads the library at run time looks the function up by name and calls it through
// TExecute3D.
#pragma once

#include <cstdint>

#include "platform/win32/WinTypes.h"
#include "rebarscope/model/DataSvr_TLB.h"
#include "rebarscope/model/EntDrawObjIntf.h"
#include "rebarscope/model/EntGroupDictsIntf.h"
#include "rebarscope/model/EntityIntf.h"
#include "rebarscope/model/FloorsIntf.h"

namespace vcl {
class TBitmap;
}

namespace rebarscope {
struct IEntContainer;
struct IEDOContainer;
struct IFloors;
struct IProjDataSvr;
struct ISysDataSvr;
struct IUserDataSvr;
struct IEntGroupDicts;

// The print callback: a code address and the data pointer it gets as its first argument. The bitmap lives
// only for the call; a host that wants the picture copies it.
struct TPrintEvent {
    void (*Code)(void* Data, vcl::TBitmap* Bitmap) = nullptr;
    void* Data = nullptr;
    bool Assigned() const { return Code != nullptr; }
    void operator()(vcl::TBitmap* Bitmap) const { Code(Data, Bitmap); }
};

} // namespace rebarscope

extern "C" {
// True only when the window closed with OK, which no command of the window does: a normal close answers
// False, and so does every failure.
bool Execute3D(HWND AHandle, rebarscope::IEntContainer* ABaseEnts, rebarscope::IEDOContainer* ABaseEdos,
               rebarscope::IEntContainer* AFloorEnts, rebarscope::IEDOContainer* AFloorEdos,
               rebarscope::IFloors* AFloors, rebarscope::IProjDataSvr* AProjDataSvr,
               rebarscope::ISysDataSvr* ASysDataSvr, rebarscope::IUserDataSvr* AUserDataSvr,
               int32_t AReserved, rebarscope::IEntGroupDicts* AEntGroupDicts, int64_t AExtra,
               rebarscope::TPrintEvent AOnPrint);
}

namespace rebarscope {
using TExecute3D = decltype(&Execute3D);
}
