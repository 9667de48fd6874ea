// The shell's inline completion of edit windows: a string enumerator the caller supplies, and the shell's
// auto-complete object made under CLSID_AutoComplete. Bound to an edit by Init, with ACO_AUTOAPPEND it
// resets the enumerator after each typed character that leaves the caret at the end of the text and
// appends, selected, the rest of the first item that starts with the text (case-insensitive for letters,
// never splitting a double-byte character). Backspace and Delete append nothing. The suggestion list of
// the other options is not offered.
#pragma once

#include "platform/win32/Com.h"
#include "platform/win32/WinTypes.h"

using OLECHAR = WCHAR;
using LPOLESTR = OLECHAR*;
using LPCOLESTR = const OLECHAR*;

struct IEnumString : IUnknown {
    static constexpr GUID uuid = MakeGuid("{00000101-0000-0000-C000-000000000046}");
    // Each string is a block of the task allocator, ending in a zero character, that the caller frees.
    virtual HRESULT Next(ULONG count, LPOLESTR* strings, ULONG* fetched) = 0;
    virtual HRESULT Skip(ULONG count) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumString** enumerator) = 0;

protected:
    ~IEnumString() = default;
};

struct IAutoComplete : IUnknown {
    static constexpr GUID uuid = MakeGuid("{00BB2762-6A77-11D0-A535-00C04FD7D062}");
    virtual HRESULT Init(HWND edit, IUnknown* strings, LPCOLESTR registryPath, LPCOLESTR quickComplete) = 0;
    virtual HRESULT Enable(BOOL enable) = 0;

protected:
    ~IAutoComplete() = default;
};

constexpr DWORD ACO_NONE = 0;
constexpr DWORD ACO_AUTOSUGGEST = 0x1;
constexpr DWORD ACO_AUTOAPPEND = 0x2;
constexpr DWORD ACO_SEARCH = 0x4;
constexpr DWORD ACO_FILTERPREFIXES = 0x8;
constexpr DWORD ACO_USETAB = 0x10;
constexpr DWORD ACO_UPDOWNKEYDROPSLIST = 0x20;
constexpr DWORD ACO_RTLREADING = 0x40;

struct IAutoComplete2 : IAutoComplete {
    static constexpr GUID uuid = MakeGuid("{EAC04BC0-3791-11D2-BB95-0060977B464C}");
    virtual HRESULT SetOptions(DWORD flags) = 0;
    virtual HRESULT GetOptions(DWORD* flags) = 0;

protected:
    ~IAutoComplete2() = default;
};

constexpr CLSID CLSID_AutoComplete = MakeGuid("{00BB2763-6A77-11D0-A535-00C04FD7D062}");
