// The light management dialog: the lights of a viewport's light manager in a check list, created, edited
// (the selected line) and deleted (the ticked lines) through the light settings dialog and the manager.
#pragma once

#include "platform/vcl/CheckLst.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "rebarscope/model/Container3D.h"
#include "rebarscope/viewer/LightManage.h"

namespace rebarscope {

class TLightManageForm : public vcl::TForm {
public:
    // Neither the manager nor the container is owned.
    TLightManageForm(vcl::TComponent* AOwner, TLightManager* ALightManager, T3DContainer* AContainer);
    ~TLightManageForm() override;

    TLightManager* LightManager = nullptr;
    T3DContainer* Container = nullptr;

    vcl::TLabel* Label1 = nullptr;
    vcl::TCheckListBox* clbLights = nullptr;
    vcl::TButton* btNew = nullptr;
    vcl::TButton* btEdit = nullptr;
    vcl::TButton* btDelete = nullptr;
    vcl::TButton* btExit = nullptr;

    void FormCreate(vcl::TObject* Sender);
    // The manager's lights, one line each: the display name, with its record as the line's object.
    void FillList();
    void btNewClick(vcl::TObject* Sender);
    void btEditClick(vcl::TObject* Sender);
    void btDeleteClick(vcl::TObject* Sender);
};

// The dialog while it is open; nullptr otherwise.
extern TLightManageForm* LightManageForm;

} // namespace rebarscope
