// The base of the system's own classes that are handed out as interfaces while their owner decides when
// they are freed: reference counting is switched off.
#pragma once

#include "platform/vcl/Classes.h"
#include "platform/win32/Com.h"

namespace rebarscope {

// A derived class lists the interfaces it offers by overriding QueryInterface and asking the base for the
// rest. Releasing the last reference never frees the object; its owner does, once no reference is left.
class TQuartoInterfacedObject : public vcl::TObject, public IUnknown {
public:
    // The basic interface with success; anything else E_NOINTERFACE and no interface.
    HRESULT QueryInterface(REFIID iid, void** object) override;
    // Both answer -1 (as an unsigned count) and count nothing.
    uint32_t AddRef() override;
    uint32_t Release() override;
};

} // namespace rebarscope
