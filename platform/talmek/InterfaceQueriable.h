// The UI core's base of every object that hands out further interfaces of itself by a numeric id.
#pragma once

class IInterfaceQueriable {
public:
    virtual ~IInterfaceQueriable() = default;
    // The object's interface of that id, null when it has none.
    virtual void* QueryInterface(int interfaceId) = 0;
};
