// The dialog in which the user ticks the entity types whose elements are shown. Every change of a tick
// goes to the host at once through the material manager; "设置(&S)" applies the rows to the scene. The
// four properties of the selected type sit in a property grid on a panel that stays hidden.
#pragma once

#include <memory>

#include "platform/vcl/ActnList.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrls.h"
#include "rebarscope/controls/RichTreeView.h"
#include "rebarscope/viewer/ObjectMaterial.h"
#include "rebarscope/viewer/PropGrid.h"

namespace rebarscope {

class TMaterialSettingForm : public vcl::TForm {
public:
    // The material manager is not owned.
    TMaterialSettingForm(vcl::TComponent* AOwner, TMaterialProp* AMaterialProp);
    ~TMaterialSettingForm() override;

    std::unique_ptr<TPropGrid> PropGrid;
    TMaterialProp* MaterialProp = nullptr;

    TRichTreeView* tvEntTree = nullptr;
    vcl::TPanel* Panel2 = nullptr;
    vcl::TPanel* Panel1 = nullptr;
    vcl::TLabel* lbHint = nullptr;
    vcl::TButton* btOk = nullptr;
    vcl::TPopupMenu* TBPopupMenu1 = nullptr;
    vcl::TActionList* acMain = nullptr;
    vcl::TAction* acExpandAll = nullptr;
    vcl::TAction* acUnExpandAll = nullptr;

    void FormCreate(vcl::TObject* Sender);
    void FormShow(vcl::TObject* Sender);
    void FormDestroy(vcl::TObject* Sender);
    void tvEntTreeChanging(vcl::TObject* Sender, vcl::TTreeNode* Node, bool& AllowChange);
    void tvEntTreeStateChanged(vcl::TObject* Sender, vcl::TTreeNode* Node);
    // The node's tick, and below the root every type's, set silently; a type's visibility goes to the host.
    void SetStateDeep(vcl::TTreeNode* Node, bool Checked);
    void btOkClick(vcl::TObject* Sender);
    void FormCloseQuery(vcl::TObject* Sender, bool& CanClose);
    void acExpandAllExecute(vcl::TObject* Sender);
    void acUnExpandAllExecute(vcl::TObject* Sender);
};

// The dialog while it is open; nullptr otherwise.
extern TMaterialSettingForm* MaterialSettingForm;

} // namespace rebarscope
