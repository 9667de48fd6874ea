// The speed dialog of roaming: a track bar from slow (1) to fast (20) and the speed it gives, shown before
// the user clicks the path of a walk.
#pragma once

#include <cstdint>

#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

namespace rebarscope {

class TCameraPathHeightSetForm : public vcl::TForm {
public:
    explicit TCameraPathHeightSetForm(vcl::TComponent* AOwner);
    ~TCameraPathHeightSetForm() override;

    // The group "设置速度" and its caption.
    vcl::TPanel* gbSpeed = nullptr;
    vcl::TLabel* lblGroup = nullptr;
    vcl::TLabel* lblSlow = nullptr;
    vcl::TLabel* lblFast = nullptr;
    vcl::TTrackBar* tbSpeed = nullptr;
    vcl::TLabel* lblSpeed = nullptr;
    vcl::TButton* btOk = nullptr;
    vcl::TButton* btCancel = nullptr;

    void tbSpeedChange(vcl::TObject* Sender);
};

// The dialog while it is open; nullptr otherwise.
extern TCameraPathHeightSetForm* CameraPathHeightSetForm;

} // namespace rebarscope
