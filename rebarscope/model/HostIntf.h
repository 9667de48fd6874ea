// What every host interface declaration leans on: the COM basics and the holder that the callers keep
// host references in. An out interface is a holder filled by the host; an empty one means "none".
#pragma once

#include <cstdint>
#include <string>

#include "platform/win32/Com.h"

namespace rebarscope {

using win32::ComPtr;

} // namespace rebarscope
