// The factory's command target opens the 3D UI options sheet here once the sheet is part of the library;
// until then the command changes nothing.
#include "fieldscope/view/Editor3DFactory.h"

void CEditor3DFactoryCmdTarget::On3DUIOptions() {}
