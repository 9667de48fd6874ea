// Inline completion for edit windows through the shell's auto-complete object: a string enumerator over a
// string list, and the control that binds the shell object to an edit.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "platform/vcl/Classes.h"
#include "platform/vcl/Controls.h"
#include "platform/win32/ShellAutoComplete.h"

namespace rebarscope {

// The shell's enumerator over a string list it does not own; the strings go out as wide text converted from
// the system code page.
class TEnumString : public vcl::TObject, public IEnumString {
public:
    explicit TEnumString(vcl::TStrings* AStrings) : FStrings(AStrings) {}

    HRESULT QueryInterface(REFIID iid, void** object) override;
    uint32_t AddRef() override { return ++FRefCount; }
    uint32_t Release() override;

    HRESULT Next(ULONG Count, LPOLESTR* Strings, ULONG* Fetched) override;
    HRESULT Skip(ULONG Count) override;
    HRESULT Reset() override;
    HRESULT Clone(IEnumString** Enum) override;

    // Told before each reset, so that the list can be filled again.
    vcl::TNotifyEvent OnReset;
    int32_t CurrIndex() const { return FCurrIndex; }

private:
    std::atomic<uint32_t> FRefCount{0};
    int32_t FCurrIndex = 0;
    vcl::TStrings* FStrings;
};

enum class TAutoCompleteOption {
    acoAutoSuggest,
    acoAutoAppend,
    acoSearch,
    acoFilterPrefixes,
    acoUseTab,
    acoUpDownKeyDropsList,
    acoRtlReading
};
using TAutoCompleteOptions = vcl::TSet<TAutoCompleteOption>;
using enum TAutoCompleteOption;

// Binds the shell's auto-complete object to an edit. Without the shell object it stays disabled and does
// nothing.
class TAutoCompleteControl : public vcl::TObject {
public:
    // Over a string list of its own.
    explicit TAutoCompleteControl(vcl::TWinControl* Edit);
    TAutoCompleteControl(vcl::TWinControl* Control, vcl::TStrings* AStrings);
    ~TAutoCompleteControl() override;
    TAutoCompleteControl(const TAutoCompleteControl&) = delete;
    TAutoCompleteControl& operator=(const TAutoCompleteControl&) = delete;

    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    TAutoCompleteOptions Options() const { return FOptions; }
    void SetOptions(TAutoCompleteOptions Value);
    vcl::TStrings* Strings() const { return FStrings; }
    // The shell object, empty when there is none.
    const win32::ComPtr<IAutoComplete>& AutoComplete() const { return FAutoComplete; }

    // Asked when the shell starts a new completion: the list may be filled again.
    vcl::TNotifyEvent OnRefill;

private:
    void ApplyOptions(TAutoCompleteOptions Value);

    bool FOwnsStrings = false;
    bool FEnabled = false;
    win32::ComPtr<IAutoComplete> FAutoComplete;
    vcl::TStrings* FStrings = nullptr;
    win32::ComPtr<IUnknown> FEnum;
    TAutoCompleteOptions FOptions{acoAutoAppend};
    std::unique_ptr<vcl::TStringList> FOwnStrings;
    TEnumString* FEnumObject = nullptr;
};

} // namespace rebarscope
