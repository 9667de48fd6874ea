// Controls placed by code on their parent, where a form's design puts them.
#pragma once

#include <cstdint>

#include "platform/vcl/Controls.h"

namespace rebarscope {

// A new control of Parent's, shown on it at the given bounds.
template <class T>
T* Place(vcl::TWinControl* Parent, int32_t Left, int32_t Top, int32_t Width, int32_t Height) {
    auto* c = new T(Parent);
    c->SetParent(Parent);
    c->SetBounds(Left, Top, Width, Height);
    return c;
}

} // namespace rebarscope
