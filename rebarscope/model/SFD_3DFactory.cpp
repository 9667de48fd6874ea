// Strip footings: the height is a typed value of the drawing object, the bottom a property text.
#include "rebarscope/model/SFD_3DFactory.h"

#include "rebarscope/model/PropCodes.h"

namespace rebarscope {

double T3DSFD_Factory::GetHeight(const ComPtr<IEntDrawObj>& Edo) {
    ComPtr<IPropValues> values;
    Edo->GetPropValues(values);
    return values->GetFloat(PropCode::StripFootingHeightFloat) / 1000;
}

double T3DSFD_Factory::GetBottom(const ComPtr<IEntDrawObj>& Edo) {
    return LenientPropFloat(Edo, PropCode::StripFootingBottom) / 1000;
}

void InitializeSFD_3DFactory() {
    if (!FactoryTable[EntType::StripFooting])
        RegisterFactory(EntType::StripFooting, std::make_unique<T3DSFD_Factory>());
}

} // namespace rebarscope
