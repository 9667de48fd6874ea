// The light management dialog.
#include "rebarscope/viewer/LightManageFrm.h"

#include <vector>

#include "rebarscope/viewer/FormLayout.h"
#include "rebarscope/viewer/LightSettingFrm.h"

namespace rebarscope {

TLightManageForm* LightManageForm = nullptr;

TLightManageForm::TLightManageForm(vcl::TComponent* AOwner, TLightManager* ALightManager,
                                   T3DContainer* AContainer)
    : vcl::TForm(AOwner), LightManager(ALightManager), Container(AContainer) {
    SetCaption("光源管理");
    Position = vcl::TPosition::poScreenCenter;
    BorderStyle = vcl::TFormBorderStyle::bsSingle;
    BorderIcons = {vcl::biSystemMenu};
    SetClientWidth(311);
    SetClientHeight(268);
    Font()->SetName("宋体");
    Font()->SetHeight(-12);
    Font()->SetCharset(GB2312_CHARSET);

    Label1 = Place<vcl::TLabel>(this, 11, 8, 80, 12);
    Label1->SetCaption("光源列表：");
    clbLights = Place<vcl::TCheckListBox>(this, 8, 25, 185, 232);
    btNew = Place<vcl::TButton>(this, 202, 24, 100, 27);
    btNew->SetCaption("新建(&N)");
    btEdit = Place<vcl::TButton>(this, 202, 63, 100, 27);
    btEdit->SetCaption("编辑(&E)");
    btDelete = Place<vcl::TButton>(this, 202, 191, 100, 27);
    btDelete->SetCaption("删除(&D)");
    btExit = Place<vcl::TButton>(this, 202, 229, 100, 27);
    btExit->SetCaption("关闭");
    // A modal result on the button closes the dialog. There is nothing to confirm or cancel, as
    // each change has already gone through the manager.
    btExit->ModalResult = vcl::mrOk;

    btNew->OnClick = [this](vcl::TObject* s) { btNewClick(s); };
    btEdit->OnClick = [this](vcl::TObject* s) { btEditClick(s); };
    btDelete->OnClick = [this](vcl::TObject* s) { btDeleteClick(s); };
    // Called by hand once the controls exist, because FillList writes to clbLights.
    FormCreate(this);
    // Set last, so a constructor that raises leaves the global as it was.
    LightManageForm = this;
}

TLightManageForm::~TLightManageForm() {
    // The check keeps a dialog that closes late from clearing the pointer of one opened after it.
    if (LightManageForm == this) LightManageForm = nullptr;
}

void TLightManageForm::FormCreate(vcl::TObject*) {
    clbLights->MultiSelect = false;
    FillList();
}

void TLightManageForm::FillList() {
    // The lines borrow the manager's records, so the list is rebuilt after each operation that may
    // have freed some.
    clbLights->Items()->Clear();
    if (!LightManager) return;
    for (int32_t i = 0; i < LightManager->Lights.Count(); ++i)
        clbLights->Items()->AddObject(LightManager->Lights.Strings(i), LightManager->Lights.Objects(i));
}

void TLightManageForm::btNewClick(vcl::TObject*) {
    if (!LightManager) return;
    auto form = vcl::CreateOwned<TLightSetForm>(nullptr, LightManager->BuildingHeight, Container, true);
    if (form->ShowModal() == vcl::mrOk) {
        const TLightInfo& l = form->Light;
        // The id in the form's record is not passed on; the manager takes a new one from the host.
        LightManager->AddLight(l.LightName, l.LightDisplayName, l.LightPosition, l.LightDirection,
                               l.LightType, l.LightColor);
    }
    form.reset();
    FillList();
}

void TLightManageForm::btEditClick(vcl::TObject*) {
    const int32_t index = clbLights->ItemIndex();
    // With no line selected the index is -1 and the click does nothing.
    if (!LightManager || index < 0 || index >= clbLights->Items()->Count()) return;
    const auto* info = dynamic_cast<const TLightInfo*>(clbLights->Items()->Objects(index));
    if (!info) return;
    auto form = vcl::CreateOwned<TLightSetForm>(nullptr, LightManager->BuildingHeight, Container, false);
    // The form works on a copy, so cancelling leaves the manager's record alone, and info is not
    // needed after this line.
    form->Light = *info;
    if (form->ShowModal() == vcl::mrOk) {
        const TLightInfo& l = form->Light;
        LightManager->UpdateLight(l.LightId, l.LightName, l.LightDisplayName, l.LightPosition,
                                  l.LightDirection, l.LightType, l.LightColor);
    }
    form.reset();
    FillList();
}

void TLightManageForm::btDeleteClick(vcl::TObject*) {
    if (!LightManager) return;
    // The identifiers first: removing a light frees its record, the line's object.
    std::vector<int32_t> ticked;
    for (int32_t i = 0; i < clbLights->Items()->Count(); ++i)
        if (clbLights->Checked(i))
            if (const auto* info = dynamic_cast<const TLightInfo*>(clbLights->Items()->Objects(i)))
                ticked.push_back(info->LightId);
    if (ticked.empty()) return;
    if (vcl::Application->MessageBox("你确实要删除选中的光源吗？", "提示", MB_YESNO) != IDYES) return;
    try {
        // Each removal is a host call of its own. If the third of four is refused, the first two
        // are gone for good and the fourth is not tried.
        for (int32_t id : ticked)
            LightManager->RemoveLight(id);
    } catch (...) {
        // Some records may be freed already while their lines still point to them, so the list is
        // rebuilt before the error goes on.
        FillList();
        throw;
    }
    FillList();
}

} // namespace rebarscope
