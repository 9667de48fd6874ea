// The order in which the scene-construction units make and free their process-wide objects.
#include "rebarscope/model/ModelUnits.h"

#include "rebarscope/model/StandardFloor.h"

namespace rebarscope {

void InitializeModelUnits() {
    InitializeStandardFloor();
}

void FinalizeModelUnits() {
    FinalizeStandardFloor();
}

} // namespace rebarscope
