// The UI core's scope object: what it set up is put back when it goes. Views, devices and sub-views hand
// them out so a caller can hold a prepared state for exactly as long as it draws.
#pragma once

class IVtlContext {
public:
    virtual ~IVtlContext() = default;
};
