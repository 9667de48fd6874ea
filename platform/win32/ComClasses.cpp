// Objects made by class: the task allocator, the register of class factories, and the system's own classes
// (the shell's auto-complete object).
#include <atomic>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "platform/win32/CodePage.h"
#include "platform/win32/ControlMessages.h"
#include "platform/win32/Message.h"
#include "platform/win32/ShellAutoComplete.h"
#include "platform/win32/Window.h"
#include "platform/win32/WindowSystem.h"

// Creates COM objects through one table of class factories. CoCreateInstance takes the newest
// registration of a class and lets its factory make the object; registering adds an entry under a
// cookie, and revoking or unregistering removes entries. The built-in auto-complete object hooks
// an edit's window procedure, lets the edit handle each typed character first, then appends the
// rest of the first matching string from its enumerator. Strings from the enumerator come from the
// task allocator and are freed here.
void* CoTaskMemAlloc(size_t size) {
    return std::malloc(size ? size : 1);
}

void CoTaskMemFree(void* block) {
    std::free(block);
}

namespace win32 {
namespace {

// A reference count and IUnknown over one interface chain.
template <class... Interfaces> class ComObject : public Interfaces... {
public:
    // Release deletes through this base, so the destructor must be virtual to reach
    // ShellAutoComplete's, which unhooks the edit.
    virtual ~ComObject() = default;
    uint32_t AddRef() override { return ++FRefs; }
    uint32_t Release() override {
        const uint32_t left = --FRefs;
        if (left == 0) delete this;
        return left;
    }

private:
    // Starts at zero: a new object belongs straight in a ComPtr, whose constructor takes the first
    // reference. An AddRef and Release pair before that would delete it.
    std::atomic<uint32_t> FRefs{0};
};

// ---- The shell's auto-complete object -------------------------------------------------------------------
bool StartsWithText(const std::string& item, const std::string& text) {
    if (item.size() < text.size()) return false;
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        // Double-byte characters must match exactly. A trail byte can have the value of an ASCII
        // letter, and folding its case would make different characters equal.
        if (IsDBCSLeadByte(c) && i + 1 < text.size()) {
            if (item[i] != text[i] || item[i + 1] != text[i + 1]) return false;
            i += 2;
            continue;
        }
        const auto d = static_cast<unsigned char>(item[i]);
        const auto lower = [](unsigned char x) { return x >= 'A' && x <= 'Z' ? x + 32 : x; };
        if (lower(c) != lower(d)) return false;
        ++i;
    }
    return true;
}

// Whether the prefix ends between two characters of the item, so the rest starts with a whole character.
bool EndsOnCharacter(const std::string& item, size_t at) {
    size_t i = 0;
    // Needs at to be no more than item.size(). With a two-byte character at 0 and at = 1, i jumps
    // from 0 to 2 and the prefix is refused.
    while (i < at)
        i += IsDBCSLeadByte(static_cast<unsigned char>(item[i])) && i + 1 < item.size() ? 2 : 1;
    return i == at;
}

class ShellAutoComplete final : public ComObject<IAutoComplete2> {
public:
    ~ShellAutoComplete() override { Unbind(); }

    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (!object) return E_POINTER;
        *object = nullptr;
        if (iid == IUnknown::uuid || iid == IAutoComplete::uuid || iid == IAutoComplete2::uuid) {
            *object = static_cast<IAutoComplete2*>(this);
            AddRef();
            return S_OK;
        }
        return E_NOINTERFACE;
    }

    HRESULT Init(HWND edit, IUnknown* strings, LPCOLESTR, LPCOLESTR) override {
        if (!IsWindow(edit) || !strings) return E_INVALIDARG;
        ComPtr<IEnumString> e;
        if (!Supports<IEnumString>(strings, e)) return E_INVALIDARG;
        // Comes after the argument checks, so a failed Init leaves an earlier binding working.
        Unbind();
        FStrings = e;
        FEdit = edit;
        // The hook captures a bare this and takes no reference, so completion lasts only while
        // somebody holds the object; the destructor puts the old procedure back.
        FOldProc =
            SetWindowProc(edit, [this](HWND h, UINT m, WPARAM w, LPARAM l) { return Proc(h, m, w, l); });
        return S_OK;
    }
    HRESULT Enable(BOOL enable) override {
        FEnabled = enable != FALSE;
        return S_OK;
    }
    HRESULT SetOptions(DWORD flags) override {
        FOptions = flags;
        return S_OK;
    }
    HRESULT GetOptions(DWORD* flags) override {
        if (!flags) return E_POINTER;
        *flags = FOptions;
        return S_OK;
    }

private:
    void Unbind() {
        if (FEdit && IsWindow(FEdit) && FOldProc) SetWindowProc(FEdit, FOldProc);
        FEdit = nullptr;
        FOldProc = nullptr;
        FStrings.reset();
    }

    LRESULT Proc(HWND h, UINT msg, WPARAM w, LPARAM l) {
        // A local copy, because handling the message can clear or replace FOldProc.
        const WNDPROC old = FOldProc;
        // The window is going away: clearing FEdit keeps a later Unbind from touching its handle.
        if (msg == WM_NCDESTROY) {
            FEdit = nullptr;
            FOldProc = nullptr;
            SetWindowProc(h, old);
            return CallWindowProc(old, h, msg, w, l);
        }
        if (msg != WM_CHAR) return CallWindowProc(old, h, msg, w, l);
        // The edit's handling may let go of this object; it stays until the character is done.
        AddRef();
        const LRESULT result = CallWindowProc(old, h, msg, w, l);
        // The old procedure has run, so the text read back already contains the character. The
        // edit may also have been destroyed or another one bound meanwhile, hence the comparison.
        if (FEdit == h) AfterChar(h, static_cast<unsigned char>(w));
        Release();
        return result;
    }

    void AfterChar(HWND h, unsigned char c) {
        if (c < 0x20) {
            FPendingLead = false; // Backspace and the control characters complete nothing
            return;
        }
        // Kept up before the options are looked at, so a trail byte is not taken for a lead byte
        // when completion is switched on between the two.
        if (FPendingLead)
            FPendingLead = false;
        else if (IsDBCSLeadByte(c)) {
            FPendingLead = true; // the character is whole only with its trail byte
            return;
        }
        // The starting options lack ACO_AUTOAPPEND, so nothing is appended until SetOptions asks
        // for it.
        if (!FEnabled || !(FOptions & ACO_AUTOAPPEND) || !FStrings) return;
        DWORD start = 0, end = 0;
        SendMessage(h, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        const int length = GetWindowTextLength(h);
        std::string text(static_cast<size_t>(length) + 1, '\0');
        GetWindowText(h, text.data(), length + 1);
        text.resize(static_cast<size_t>(length));
        // Completes only with the caret at the very end and nothing selected; elsewhere the rest
        // would land inside the text.
        if (start != end || end != static_cast<DWORD>(length) || text.empty()) return;
        // A holder of its own keeps the enumerator alive even if a call into it rebinds this
        // object.
        const ComPtr<IEnumString> strings = FStrings;
        strings->Reset();
        std::string rest;
        for (;;) {
            LPOLESTR s = nullptr;
            ULONG fetched = 0;
            if (strings->Next(1, &s, &fetched) != S_OK || fetched != 1 || !s) {
                if (s) CoTaskMemFree(s);
                break;
            }
            const std::string item = FromWide(s);
            CoTaskMemFree(s);
            // An item equal to the text has nothing to add, so the search goes on: for "Lo", the
            // item "Lo" is passed over and "London" gives "ndon".
            if (item.size() > text.size() && StartsWithText(item, text) &&
                EndsOnCharacter(item, text.size())) {
                rest = item.substr(text.size());
                break;
            }
        }
        if (rest.empty()) return;
        SendMessage(h, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(rest.c_str()));
        // Selects what was appended, so the next typed character replaces it. For "Lo" and "ndon"
        // the selection runs from 2 to 6.
        SendMessage(h, EM_SETSEL, static_cast<WPARAM>(length), static_cast<LPARAM>(length + rest.size()));
    }

    HWND FEdit = nullptr;
    WNDPROC FOldProc;
    ComPtr<IEnumString> FStrings;
    bool FEnabled = true;
    DWORD FOptions = ACO_AUTOSUGGEST;
    bool FPendingLead = false;
};

template <class T> class Factory final : public ComObject<IClassFactory> {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (!object) return E_POINTER;
        *object = nullptr;
        if (iid == IUnknown::uuid || iid == IClassFactory::uuid) {
            *object = static_cast<IClassFactory*>(this);
            AddRef();
            return S_OK;
        }
        return E_NOINTERFACE;
    }
    HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
        if (!object) return E_POINTER;
        *object = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        // The holder's reference makes the count 1 and a successful query makes it 2, leaving the
        // caller's 1. When the query fails, the holder's release deletes the object.
        ComPtr<T> made(new T);
        return made->QueryInterface(iid, object);
    }
    HRESULT LockServer(BOOL) override { return S_OK; }
};

// ---- The register ---------------------------------------------------------------------------------------
struct Registration {
    DWORD Cookie = 0;
    CLSID Class;
    ComPtr<IClassFactory> Factory;
};

struct ClassTable {
    std::vector<Registration> Items; // searched from the back: the latest registration of a class wins
    DWORD NextCookie = 1;

    DWORD Register(REFCLSID clsid, ComPtr<IClassFactory> factory) {
        const DWORD cookie = NextCookie++;
        Items.push_back({cookie, clsid, std::move(factory)});
        return cookie;
    }
};

// The system's own classes.
ClassTable SystemClasses() {
    ClassTable t;
    t.Register(CLSID_AutoComplete, ComPtr<IClassFactory>(new Factory<ShellAutoComplete>));
    return t;
}

ClassTable& Table() {
    static ClassTable table = SystemClasses();
    return table;
}

} // namespace

void UnregisterComClass(REFCLSID clsid) {
    auto& items = Table().Items;
    std::erase_if(items, [&](const Registration& r) { return r.Class == clsid; });
}

namespace detail {

void ResetComClasses() {
    // Replaces the cookie counter too: the system class takes cookie 1 again and the next
    // registration gets 2, so cookies from before the reset must not be used any more.
    Table() = SystemClasses();
}

} // namespace detail
} // namespace win32

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD, REFIID iid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    auto& t = win32::Table();
    for (auto it = t.Items.rbegin(); it != t.Items.rend(); ++it)
        if (it->Class == clsid) {
            // Keeps the factory alive through the call, even if CreateInstance revokes this very
            // registration.
            const win32::ComPtr<IClassFactory> factory = it->Factory;
            return factory->CreateInstance(outer, iid, object);
        }
    return REGDB_E_CLASSNOTREG;
}

HRESULT CoRegisterClassObject(REFCLSID clsid, IUnknown* factory, DWORD, DWORD, DWORD* cookie) {
    if (!factory || !cookie) return E_INVALIDARG;
    win32::ComPtr<IClassFactory> f;
    if (!win32::Supports<IClassFactory>(factory, f)) return E_INVALIDARG;
    *cookie = win32::Table().Register(clsid, f);
    return S_OK;
}

HRESULT CoRevokeClassObject(DWORD cookie) {
    auto& items = win32::Table().Items;
    const auto before = items.size();
    std::erase_if(items, [&](const win32::Registration& r) { return r.Cookie == cookie; });
    // An unchanged size means the cookie matched nothing, as when it is revoked a second time.
    return items.size() == before ? E_INVALIDARG : S_OK;
}
