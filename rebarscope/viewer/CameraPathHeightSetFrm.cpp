// The speed dialog of roaming.
#include "rebarscope/viewer/CameraPathHeightSetFrm.h"

#include <string>

namespace rebarscope {

// This code builds a modal dialog in which a track bar picks a roaming speed from 1 to 20 and a
// label repeats the number. The constructor creates the controls, gives them their starting values
// and only then connects the change handler, which rewrites the label from the track bar. The
// buttons need no click handlers, since their ModalResult closes the form; the chosen speed stays
// in the track bar's position.
TCameraPathHeightSetForm* CameraPathHeightSetForm = nullptr;

namespace {

// Parent and Owner are separate because a control inside gbSpeed is shown by that panel but owned,
// and so freed, by the form.
template <class T>
T* Place(vcl::TWinControl* Parent, vcl::TComponent* Owner, int32_t Left, int32_t Top, int32_t Width,
         int32_t Height) {
    auto* c = new T(Owner);
    c->SetParent(Parent);
    c->SetBounds(Left, Top, Width, Height);
    return c;
}

} // namespace

TCameraPathHeightSetForm::TCameraPathHeightSetForm(vcl::TComponent* AOwner) : vcl::TForm(AOwner) {
    SetName("CameraPathHeightSetForm");
    SetCaption("设定漫游速度");
    Position = vcl::TPosition::poScreenCenter;
    BorderStyle = vcl::TFormBorderStyle::bsDialog;
    SetClientSize(363, 153);
    Font()->SetName("宋体");
    Font()->SetHeight(-12);
    Font()->SetCharset(GB2312_CHARSET);

    gbSpeed = Place<vcl::TPanel>(this, this, 8, 22, 347, 86);
    gbSpeed->SetName("gbSpeed");
    gbSpeed->BevelOuter = vcl::TPanelBevel::bvLowered;
    lblGroup = Place<vcl::TLabel>(this, this, 10, 6, 60, 12);
    lblGroup->SetCaption("设置速度");
    lblSlow = Place<vcl::TLabel>(gbSpeed, this, 10, 24, 12, 12);
    lblSlow->SetCaption("慢");
    lblFast = Place<vcl::TLabel>(gbSpeed, this, 325, 24, 12, 12);
    lblFast->SetCaption("快");
    tbSpeed = Place<vcl::TTrackBar>(gbSpeed, this, 28, 16, 291, 30);
    tbSpeed->SetName("tbSpeed");
    tbSpeed->SetRange(1, 20);
    // This start value and the "10" in lblSpeed's caption must be changed together: OnChange is
    // not connected yet, so nothing else brings them into line.
    tbSpeed->SetPosition(10);
    tbSpeed->PageSize = 1;
    lblSpeed = Place<vcl::TLabel>(gbSpeed, this, 28, 60, 120, 12);
    lblSpeed->SetName("lblSpeed");
    lblSpeed->SetCaption("当前速度： 10");

    btOk = Place<vcl::TButton>(this, this, 196, 118, 75, 25);
    btOk->SetName("btOk");
    btOk->SetCaption("确定");
    btOk->ModalResult = vcl::mrOk;
    btOk->Default = true;
    btCancel = Place<vcl::TButton>(this, this, 280, 118, 75, 25);
    btCancel->SetName("btCancel");
    btCancel->SetCaption("取消");
    btCancel->ModalResult = vcl::mrCancel;
    btCancel->Cancel = true;

    // Wired once the design values are set, as the designed form's events come after its properties.
    tbSpeed->OnChange = [this](vcl::TObject* s) { tbSpeedChange(s); };
    CameraPathHeightSetForm = this;
}

TCameraPathHeightSetForm::~TCameraPathHeightSetForm() {
    // A form constructed later replaces the pointer, so only the form it still names may clear it.
    if (CameraPathHeightSetForm == this) CameraPathHeightSetForm = nullptr;
}

void TCameraPathHeightSetForm::tbSpeedChange(vcl::TObject*) {
    lblSpeed->SetCaption("当前速度： " + std::to_string(tbSpeed->Position()));
}

} // namespace rebarscope
