// The floor selection dialog: the user takes the host's current floor, or ticks any floors and sub-floors
// in a tree; the chosen floor identifiers come back as lines of text, one decimal identifier each.
#pragma once

#include <cstdint>

#include "platform/vcl/Classes.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "rebarscope/controls/RichTreeView.h"
#include "rebarscope/model/FloorsIntf.h"

namespace rebarscope {

class TSelectFloorForm : public vcl::TForm {
public:
    explicit TSelectFloorForm(vcl::TComponent* AOwner);
    ~TSelectFloorForm() override;

    // Shows the dialog over the host's floors and answers its modal result (mrOk for OK). On OK, List
    // holds the chosen identifiers; on Cancel it is left as it was. The dialog lives for this call only.
    static int32_t Execute(ComPtr<IFloors> Floors, vcl::TStrings* List);

    vcl::TLabel* Label1 = nullptr;
    TRichTreeView* rtvFloor = nullptr;
    vcl::TButton* btnSelectAll = nullptr;
    vcl::TButton* btnUnSelect = nullptr;
    vcl::TCheckBox* cbCurFloor = nullptr;
    vcl::TButton* btnOk = nullptr;
    vcl::TButton* Button1 = nullptr;
    vcl::TPanel* Panel1 = nullptr;

    ComPtr<IFloors> HostFloors;
    vcl::TStrings* ResultList = nullptr; // the caller's, not owned
    ComPtr<IFloorInfo> CurFloor;

    void FormShow(vcl::TObject* Sender);
    void cbCurFloorClick(vcl::TObject* Sender);
    void btnSelectAllClick(vcl::TObject* Sender);
    void btnOkClick(vcl::TObject* Sender);

private:
    // Each floor of the host at the top level, its sub-floors under it; every node carries its floor's
    // identifier. A floor that offers no sub-floor interface has no sub-floors.
    void FillTree();
};

// The dialog while Execute runs; nullptr otherwise.
extern TSelectFloorForm* SelectFloorForm;

// The floor identifier a node of the floor tree carries.
int32_t FloorIdOf(const vcl::TTreeNode* Node);

} // namespace rebarscope
