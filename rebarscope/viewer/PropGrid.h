// The property grid: the properties of any object that offers IProp as rows of names and values under a
// header, with a narrow number column in front, edited in place (text, pick lists, drop-downs, colour
// lists, colour and font dialogs, dates). The view grid it builds holds nothing itself: every value and
// attribute is read from the object when painted, an edited value is checked by the object before it is
// stored, and the owner hears of each property whose value changed.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/vcl/ExtCtrls.h"
#include "rebarscope/controls/TessarViewGrid.h"
#include "rebarscope/model/QuartoInterfacedObj.h"
#include "rebarscope/viewer/PropGridIntf.h"

namespace rebarscope {

// The kinds of the three columns, kept as their tags.
inline constexpr int32_t PropColNumber = 0;
inline constexpr int32_t PropColName = 1;
inline constexpr int32_t PropColValue = 2;

// The property caption whose value is checked even when an edit leaves it as it was.
extern const char* const SPropNameCaption;
// Shown when the object refuses a value without saying why.
extern const char* const SInvalidPropValue;

class TPropGrid : public TQuartoInterfacedObject, public IPropGrid {
public:
    // Builds the grid on Panel (its owner and parent), filling it.
    explicit TPropGrid(vcl::TWinControl* Panel);
    ~TPropGrid() override;
    TPropGrid(const TPropGrid&) = delete;
    TPropGrid& operator=(const TPropGrid&) = delete;

    HRESULT QueryInterface(REFIID iid, void** object) override {
        return TQuartoInterfacedObject::QueryInterface(iid, object);
    }
    uint32_t AddRef() override { return TQuartoInterfacedObject::AddRef(); }
    uint32_t Release() override { return TQuartoInterfacedObject::Release(); }

    // IPropGrid.
    void Refresh() override;
    void GetProp(ComPtr<IProp>& AProp) override { AProp = Prop; }
    // Closes an open editor, shows the object's properties and selects the first value.
    void SetProp(const ComPtr<IProp>& AProp) override;

    void SetReadOnly(bool Value) { Grid->ReadOnly = Value; }
    // True when no editor is open, or when its text is valid (the editor is then closed).
    bool ConfirmEdit();
    bool IsEditing() const { return Grid->EditorMode(); }
    bool IsTree() const { return Grid->IsTree(); }

    // Trimmed; a pick-list choice's text becomes its number ("" for -1).
    std::string ConvertEditText(int32_t Index, const std::string& Text);
    // Clears OK when the object refuses the text for the row's property, after showing its error.
    void CommitEdit(int32_t ARow, const std::string& Text, bool& OK);
    // The text a value cell shows for a property.
    std::string DisplayValue(const TPropInfo& Info);

    virtual void QueryCellAttribute(vcl::TObject* Sender, int32_t ACol, int32_t ARow, TCellAttributes Mask,
                                    TCellAttrInfo& Info);
    virtual void QueryCellValue(vcl::TObject* Sender, int32_t ACol, int32_t ARow, std::string& Value);
    virtual void GetColumnCaption(int32_t Kind, std::string& Caption);

    vcl::TNotifyEvent OnStartEdit;
    vcl::TNotifyEvent OnChange;
    // The choices of the pick list loaded last, and for a numbered list each choice's number.
    vcl::TStringList PickItems;
    std::vector<int32_t> PickNumbers;
    ComPtr<IProp> Prop;
    TTessarViewGrid* Grid = nullptr;
    bool AutoWidth = true;
    bool Updating = false;
    std::function<void(uint16_t PropId, const std::string& Value)> OnPropValueChanged;
    std::function<void(vcl::TObject* Sender, int32_t ARow)> OnSelectRow;
    vcl::TNotifyEvent OnRefresh;

private:
    bool HasProps();
    TPropInfo Info(int32_t Index);
    std::vector<TPropInfo> Snapshot();
    void ReportChanges(const std::vector<TPropInfo>& Before);
    void UpdateRowHeights();
    void NumberRows();
    void SizeValueColumn();
    void LoadPickList(const TPropInfo& Info);
    void StoreValue(int32_t ARow, const std::string& Text);
    void EditButtonClick(int32_t ARow);
    void FocusGrid();
};

} // namespace rebarscope
