// The dialog "设置颜色": the colour of each pair (entity type, display type) of the colour table, changed
// in a grid of the dialog's own copy of the rows, or reset to the host's defaults. The colour table, and
// through it the host, takes the colours only when the user confirms.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/vcl/DBClient.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "rebarscope/controls/TessarViewGrid.h"
#include "rebarscope/model/DataSvr_TLB.h"

namespace rebarscope {

// One row of the dialog. The types are kept whole: a host type of 256 or more must not land on another
// pair's record.
class T3DEntColor {
public:
    int32_t EntTypeID = 0;
    int32_t EDODispType = 0;
    std::string Description;
    int64_t EntColor = 0; // the packet's 32-bit colour, sign-extended
    bool Changed = false;
};

// Whether rows of an entity type are left out of the dialog (and never changed by it).
bool IsExcludedColorType(int32_t EntTypeID);

class TEntColorSettingForm : public vcl::TForm {
public:
    explicit TEntColorSettingForm(vcl::TComponent* AOwner);
    ~TEntColorSettingForm() override;

    // The dialog over the colour table, which the caller has indexed on "EntTypeID;EDODispType" with its
    // filter off. The modal result: mrOk or mrCancel.
    static int32_t Execute(ComPtr<ISysDataSvr> SysDataSvr, ComPtr<IUserDataSvr> UserDataSvr, int32_t UserID,
                           vcl::TClientDataSet* Colors);

    ComPtr<ISysDataSvr> SysDataSvr;
    ComPtr<IUserDataSvr> UserDataSvr;
    int32_t UserID = 0;
    vcl::TClientDataSet* Colors = nullptr;
    std::vector<std::unique_ptr<T3DEntColor>> Rows;

    vcl::TPanel* Panel1 = nullptr;
    vcl::TPanel* Panel2 = nullptr;
    TTessarViewGrid* gvgColorSetGrid = nullptr;
    vcl::TButton* btnReset = nullptr;
    vcl::TButton* btnOK = nullptr;
    vcl::TButton* btnCancel = nullptr;

    // The rows of DataSet's records, excluded types left out; DataSet is back on its first record after.
    void LoadRows(vcl::TClientDataSet& DataSet);
    void SetupGrid();
    void btnOKClick(vcl::TObject* Sender);
    void btnCancelClick(vcl::TObject* Sender);
    void btnResetClick(vcl::TObject* Sender);
    // The swatch of a colour cell: the cell less 4 pixels left and right and 2 top and bottom.
    static TRect SwatchRect(const TRect& Cell);
};

// The dialog while it is open; nullptr otherwise.
extern TEntColorSettingForm* EntColorSettingForm;

} // namespace rebarscope
