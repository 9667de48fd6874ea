// COM basics for the host interfaces: GUIDs, HRESULTs, IUnknown, a reference-counted interface holder and
// the query helpers. An interface type names its id as a static member `uuid`:
//
//     struct IFloors : IUnknown {
//         static constexpr GUID uuid = MakeGuid("{...}");
//         ...
//     };
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "platform/win32/Errors.h"
#include "platform/win32/WinTypes.h"

using HRESULT = int32_t;

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001);
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003);
constexpr HRESULT E_ABORT = static_cast<HRESULT>(0x80004004);
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005);
constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFF);
constexpr HRESULT E_ACCESSDENIED = static_cast<HRESULT>(0x80070005);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000E);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057);
constexpr HRESULT DISP_E_EXCEPTION = static_cast<HRESULT>(0x80020009);
constexpr HRESULT CLASS_E_NOAGGREGATION = static_cast<HRESULT>(0x80040110);
constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = static_cast<HRESULT>(0x80040111);
constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154);

constexpr bool SUCCEEDED(HRESULT hr) {
    return hr >= 0;
}
constexpr bool FAILED(HRESULT hr) {
    return hr < 0;
}

struct GUID {
    uint32_t Data1 = 0;
    uint16_t Data2 = 0;
    uint16_t Data3 = 0;
    uint8_t Data4[8] = {};

    friend constexpr bool operator==(const GUID& a, const GUID& b) {
        if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
        for (int i = 0; i < 8; ++i)
            if (a.Data4[i] != b.Data4[i]) return false;
        return true;
    }
    friend constexpr bool operator<(const GUID& a, const GUID& b) {
        if (a.Data1 != b.Data1) return a.Data1 < b.Data1;
        if (a.Data2 != b.Data2) return a.Data2 < b.Data2;
        if (a.Data3 != b.Data3) return a.Data3 < b.Data3;
        for (int i = 0; i < 8; ++i)
            if (a.Data4[i] != b.Data4[i]) return a.Data4[i] < b.Data4[i];
        return false;
    }
};
using IID = GUID;
using CLSID = GUID;
using REFIID = const IID&;
using REFCLSID = const CLSID&;

namespace win32::detail {

constexpr int HexDigit(char c) {
    return c >= '0' && c <= '9'   ? c - '0'
           : c >= 'a' && c <= 'f' ? c - 'a' + 10
           : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                  : -1;
}

// Parses "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (braces optional); false for anything else.
constexpr bool ParseGuid(std::string_view s, GUID& g) {
    if (s.size() == 38) {
        if (s.front() != '{' || s.back() != '}') return false;
        s = s.substr(1, 36);
    }
    if (s.size() != 36 || s[8] != '-' || s[13] != '-' || s[18] != '-' || s[23] != '-') return false;
    uint8_t bytes[16] = {};
    int b = 0;
    for (size_t i = 0; i < 36;) {
        if (s[i] == '-') {
            ++i;
            continue;
        }
        const int hi = HexDigit(s[i]), lo = HexDigit(s[i + 1]);
        if (hi < 0 || lo < 0) return false;
        bytes[b++] = static_cast<uint8_t>(hi * 16 + lo);
        i += 2;
    }
    g.Data1 = (static_cast<uint32_t>(bytes[0]) << 24) | (static_cast<uint32_t>(bytes[1]) << 16) |
              (static_cast<uint32_t>(bytes[2]) << 8) | bytes[3];
    g.Data2 = static_cast<uint16_t>((bytes[4] << 8) | bytes[5]);
    g.Data3 = static_cast<uint16_t>((bytes[6] << 8) | bytes[7]);
    for (int i = 0; i < 8; ++i)
        g.Data4[i] = bytes[8 + i];
    return true;
}

} // namespace win32::detail

// A GUID from its registry text. In a constant expression a malformed text does not compile.
consteval GUID MakeGuid(std::string_view text) {
    GUID g;
    if (!win32::detail::ParseGuid(text, g)) throw "malformed GUID literal";
    return g;
}

namespace win32 {

// Run-time parsing of GUID texts (from files or hosts); false for a malformed text.
bool TryParseGuid(std::string_view text, GUID& guid);
// Throws ComError(E_INVALIDARG) for a malformed text.
GUID ParseGuid(std::string_view text);
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper case.
std::string GuidToString(const GUID& guid);

} // namespace win32

constexpr GUID GUID_NULL{};

struct IUnknown {
    static constexpr GUID uuid = MakeGuid("{00000000-0000-0000-C000-000000000046}");
    virtual HRESULT QueryInterface(REFIID iid, void** object) = 0;
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;

protected:
    ~IUnknown() = default;
};

template <class T> constexpr const GUID& uuidof() {
    return T::uuid;
}

namespace win32 {

// Holds one reference to an interface. Copying adds a reference, destruction releases it; calling through
// an empty holder throws NullInterfaceError instead of following a null pointer.
template <class T> class ComPtr {
public:
    ComPtr() = default;
    ComPtr(std::nullptr_t) {}
    // Takes a new reference of its own.
    explicit ComPtr(T* p) : FPtr(p) {
        if (FPtr) FPtr->AddRef();
    }
    ComPtr(const ComPtr& other) : ComPtr(other.FPtr) {}
    ComPtr(ComPtr&& other) noexcept : FPtr(std::exchange(other.FPtr, nullptr)) {}
    ~ComPtr() { reset(); }

    ComPtr& operator=(const ComPtr& other) {
        ComPtr(other).swap(*this);
        return *this;
    }
    ComPtr& operator=(ComPtr&& other) noexcept {
        ComPtr(std::move(other)).swap(*this);
        return *this;
    }
    ComPtr& operator=(std::nullptr_t) {
        reset();
        return *this;
    }

    // Adopts a reference the caller already owns (an out parameter filled by QueryInterface).
    static ComPtr Attach(T* p) {
        ComPtr c;
        c.FPtr = p;
        return c;
    }
    T* Detach() { return std::exchange(FPtr, nullptr); }

    void reset() {
        if (T* p = std::exchange(FPtr, nullptr)) p->Release();
    }
    void swap(ComPtr& other) noexcept { std::swap(FPtr, other.FPtr); }

    T* get() const { return FPtr; }
    T* operator->() const {
        if (!FPtr) throw NullInterfaceError("Interface call through an empty reference");
        return FPtr;
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const { return FPtr != nullptr; }

    // For out parameters: releases what is held and gives the slot to fill.
    T** put() {
        reset();
        return &FPtr;
    }
    void** put_void() { return reinterpret_cast<void**>(put()); }

    friend bool operator==(const ComPtr& a, const ComPtr& b) { return a.FPtr == b.FPtr; }
    friend bool operator==(const ComPtr& a, std::nullptr_t) { return a.FPtr == nullptr; }

private:
    T* FPtr = nullptr;
};

// Asks `object` for interface T. True (and `out` holds it) when the object offers it; a null object
// supports nothing.
template <class T, class U> bool Supports(U* object, ComPtr<T>& out) {
    out.reset();
    if (!object) return false;
    void* p = nullptr;
    if (FAILED(object->QueryInterface(uuidof<T>(), &p)) || !p) return false;
    out = ComPtr<T>::Attach(static_cast<T*>(p));
    return true;
}

template <class T, class U> bool Supports(const ComPtr<U>& object, ComPtr<T>& out) {
    return Supports<T>(object.get(), out);
}

template <class T, class U> bool Supports(U* object) {
    ComPtr<T> unused;
    return Supports<T>(object, unused);
}

template <class T, class U> bool Supports(const ComPtr<U>& object) {
    return Supports<T>(object.get());
}

// Interface T of `object`; an empty holder for a null object, InterfaceCastError when the object does not
// offer T.
template <class T, class U> ComPtr<T> As(U* object) {
    ComPtr<T> out;
    if (!object) return out;
    if (!Supports<T>(object, out))
        throw InterfaceCastError(E_NOINTERFACE, "Interface not supported: " + GuidToString(uuidof<T>()));
    return out;
}

template <class T, class U> ComPtr<T> As(const ComPtr<U>& object) {
    return As<T>(object.get());
}

// Turns a failed HRESULT into a ComError carrying the code and the server's error text (or a text made
// from the code when the server gave none). Success codes pass.
void OleCheck(HRESULT hr, const std::string& errorText = {});

} // namespace win32

// ---- Objects made by class -----------------------------------------------------------------------------
// Memory that one side of an interface allocates and the other frees.
void* CoTaskMemAlloc(size_t size);
void CoTaskMemFree(void* block);

constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
constexpr DWORD CLSCTX_INPROC_HANDLER = 0x2;
constexpr DWORD CLSCTX_INPROC = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER;
constexpr DWORD REGCLS_MULTIPLEUSE = 1;

struct IClassFactory : IUnknown {
    static constexpr GUID uuid = MakeGuid("{00000001-0000-0000-C000-000000000046}");
    virtual HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) = 0;
    virtual HRESULT LockServer(BOOL lock) = 0;

protected:
    ~IClassFactory() = default;
};

// Makes an object of a registered class and asks it for `iid`. REGDB_E_CLASSNOTREG for a class nobody
// registered (or that was revoked); the object's own answer when it lacks the interface.
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** object);
// Registers a class factory; `cookie` revokes it. A later registration of the same class wins until it is
// revoked.
HRESULT CoRegisterClassObject(REFCLSID clsid, IUnknown* factory, DWORD context, DWORD flags, DWORD* cookie);
HRESULT CoRevokeClassObject(DWORD cookie);

namespace win32 {

// Takes every registration of a class away, the system's own included (ResetWindowSystem brings the
// system's classes back).
void UnregisterComClass(REFCLSID clsid);

} // namespace win32
