// The class library's string list: lines of 8-bit text, each with an object slot that callers also use to
// carry a small integer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/vcl/SysUtils.h"

namespace vcl {

// Root of the class library's objects: what an untyped object slot holds (a string list's objects, a
// scene object's tag). Its owner frees it through the virtual destructor and asks for its class with
// dynamic_cast.
class TObject {
public:
    virtual ~TObject() = default;
};

// An index outside the list.
class EStringListError : public Exception {
public:
    using Exception::Exception;
};

class TStringList {
public:
    int32_t Count() const { return static_cast<int32_t>(FItems.size()); }

    const std::string& Strings(int32_t index) const;
    void SetStrings(int32_t index, const std::string& s);
    TObject* Objects(int32_t index) const;
    void SetObjects(int32_t index, TObject* object);

    int32_t Add(const std::string& s);
    int32_t AddObject(const std::string& s, TObject* object);
    void Insert(int32_t index, const std::string& s);
    void Delete(int32_t index);
    void Clear() { FItems.clear(); }
    int32_t IndexOf(const std::string& s) const;

    // Lines joined with CR LF; setting splits at CR LF, LF or CR and clears the objects.
    std::string Text() const;
    void SetText(const std::string& text);

private:
    struct Item {
        std::string Text;
        TObject* Object = nullptr;
    };
    void CheckIndex(int32_t index) const;

    std::vector<Item> FItems;
};

// The object slot as a small integer and back, for lists that store numbers there.
inline TObject* IntToObject(intptr_t value) { return reinterpret_cast<TObject*>(value); }
inline intptr_t ObjectToInt(TObject* object) { return reinterpret_cast<intptr_t>(object); }

} // namespace vcl
