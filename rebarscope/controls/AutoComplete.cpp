// The string enumerator and the auto-complete control.
#include "rebarscope/controls/AutoComplete.h"

#include <cstring>
#include <string>

#include "platform/win32/CodePage.h"

namespace rebarscope {

using namespace vcl;

// Feeds a string list to the shell's auto-complete object and switches that object on and off. The
// control creates the shell object, wraps the list in an enumerator and binds both to the edit's
// window; strings are then pulled through Next, and Reset lets the owner refill the list before
// reading starts again. The enumerator counts its references from zero and deletes itself at the
// last release, so it can outlive the control, which therefore unhooks its callback before letting
// go.
HRESULT TEnumString::QueryInterface(REFIID iid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (iid == IUnknown::uuid || iid == IEnumString::uuid) {
        *object = static_cast<IEnumString*>(this);
        AddRef();
        return S_OK;
    }
    return E_NOINTERFACE;
}

uint32_t TEnumString::Release() {
    const uint32_t left = --FRefCount;
    if (left == 0) delete this;
    return left;
}

// Hands out up to Count strings from the current position. S_FALSE means fewer were copied,
// because the list ended or memory ran out; the position has then moved past the copied strings
// only. A null Strings passes only with a Count of 0.
HRESULT TEnumString::Next(ULONG Count, LPOLESTR* Strings, ULONG* Fetched) {
    ULONG copied = 0;
    if (!Strings && Count > 0) return E_POINTER;
    while (copied < Count && FCurrIndex < FStrings->Count()) {
        // The list holds system code-page text; each character goes out whole.
        const std::wstring wide = win32::ToWide(FStrings->Strings(FCurrIndex), CP_ACP);
        const size_t bytes = (wide.size() + 1) * sizeof(OLECHAR);
        // By COM convention the caller frees each block with CoTaskMemFree, so it must come from
        // this allocator.
        auto* block = static_cast<LPOLESTR>(CoTaskMemAlloc(bytes));
        if (!block) break;
        // Zeroing the whole block also writes the terminator, as the copy below leaves the last
        // character untouched.
        std::memset(block, 0, bytes);
        std::memcpy(block, wide.data(), wide.size() * sizeof(OLECHAR));
        Strings[copied++] = block;
        ++FCurrIndex;
    }
    if (Fetched) *Fetched = copied;
    return copied == Count ? S_OK : S_FALSE;
}

HRESULT TEnumString::Skip(ULONG Count) {
    FCurrIndex += static_cast<int32_t>(Count);
    if (FCurrIndex < FStrings->Count()) return S_OK;
    FCurrIndex = 0;
    return S_FALSE;
}

HRESULT TEnumString::Reset() {
    // The callback runs first, so a list it refills is read from its first string.
    if (OnReset) OnReset(this);
    FCurrIndex = 0;
    return S_OK;
}

HRESULT TEnumString::Clone(IEnumString** Enum) {
    if (!Enum) return E_POINTER;
    auto* copy = new TEnumString(FStrings);
    copy->FCurrIndex = FCurrIndex;
    // A new enumerator has no references yet; this one belongs to the caller. The copy continues
    // at the same position over the same list.
    copy->AddRef();
    *Enum = copy;
    return S_OK;
}

// ---- TAutoCompleteControl ---------------------------------------------------------------------------------
TAutoCompleteControl::TAutoCompleteControl(TWinControl* Edit) : TAutoCompleteControl(Edit, nullptr) {}

TAutoCompleteControl::TAutoCompleteControl(TWinControl* Control, TStrings* AStrings) {
    if (!AStrings) {
        FOwnStrings = std::make_unique<TStringList>();
        AStrings = FOwnStrings.get();
        FOwnsStrings = true;
    }
    FStrings = AStrings;
    void* shell = nullptr;
    if (FAILED(CoCreateInstance(CLSID_AutoComplete, nullptr, CLSCTX_INPROC_SERVER, IAutoComplete::uuid,
                                &shell)) ||
        !shell) {
        FEnabled = false;
        return;
    }
    FAutoComplete = win32::ComPtr<IAutoComplete>::Attach(static_cast<IAutoComplete*>(shell));
    FEnumObject = new TEnumString(FStrings);
    // The lambda holds a bare pointer to the control, so it must be cleared before the control
    // dies.
    FEnumObject->OnReset = [this](TObject*) {
        if (OnRefill) OnRefill(this);
    };
    FEnum = win32::ComPtr<IUnknown>(static_cast<IEnumString*>(FEnumObject));
    FEnabled = true;
    if (Control && Control->HandleAllocated()) {
        FAutoComplete->Init(Control->Handle(), FEnum.get(), nullptr, nullptr);
        SetOptions({acoAutoAppend});
    }
}

TAutoCompleteControl::~TAutoCompleteControl() {
    if (FAutoComplete) FAutoComplete->Enable(FALSE);
    FEnabled = false;
    // The shell may keep the enumerator a little longer; it must not call back into this object.
    if (FEnumObject) FEnumObject->OnReset = nullptr;
    FEnum.reset();
    FAutoComplete.reset();
}

void TAutoCompleteControl::SetEnabled(bool Value) {
    if (Value == FEnabled || !FAutoComplete) return;
    FEnabled = Value;
    FAutoComplete->Enable(Value ? -1 : 0);
    // Switched off the shell gets no options, but the chosen ones stay for switching on again.
    ApplyOptions(Value ? FOptions : TAutoCompleteOptions{});
}

void TAutoCompleteControl::SetOptions(TAutoCompleteOptions Value) {
    if (!FAutoComplete) return;
    FOptions = Value;
    ApplyOptions(Value);
}

// The mask keeps the seven declared options: {acoAutoAppend} is option 1 and gives 2.
void TAutoCompleteControl::ApplyOptions(TAutoCompleteOptions Value) {
    win32::ComPtr<IAutoComplete2> second;
    if (win32::Supports<IAutoComplete2>(FAutoComplete, second))
        // Option i is the flag 2^i.
        second->SetOptions(static_cast<DWORD>(Value.Bits() & 0x7F));
    else
        FAutoComplete->Enable(Value.Contains(acoAutoSuggest) ? TRUE : FALSE);
}

} // namespace rebarscope
