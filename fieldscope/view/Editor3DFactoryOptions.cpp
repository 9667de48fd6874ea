// The factory's command target opens the 3D UI options sheet: the stereo flag goes in from the view
// defaults and comes back from the sheet when the user accepts it.
#include "fieldscope/view/Editor3DFactory.h"

#include "fieldscope/render/FieldscopeDefaults.h"
#include "fieldscope/view/OptionsDlg.h"

void CEditor3DFactoryCmdTarget::On3DUIOptions() {
    CFieldscopeDefaults& defaults = CFieldscopeDefaults::GetDefaults();
    COptionsDlg sheet(nullptr, 0);
    sheet.SetStereoMode(defaults.GetStereoMode());
    if (sheet.DoModal() == IDOK) defaults.SetStereoMode(sheet.GetStereoMode());
}
