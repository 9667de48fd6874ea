// The builders of piles: one sub-builder per pile kind, the circular kinds as bodies of revolution from a
// profile, every pile hanging down from its top elevation.
#pragma once

#include <vector>

#include "rebarscope/model/Factory3D.h"

namespace rebarscope {

class TPile_FactroyManager : public T3DFactory {
public:
    // The sub-builder of the last pile built.
    std::unique_ptr<T3DFactory> SubFactory;

    SceneObjectPtr CreateObject(const ComPtr<IEntDrawObj>& Edo, const T3DFloorInfo& Floor) override;
};

// A rectangular shaft of P1 x P2 and length P3 over a pyramid tip of length P4, both parts of a holder that
// draws nothing itself.
class TRectPile_Factory : public T3DExtend_Factory {
public:
    SceneObjectPtr CreateObject(const ComPtr<IEntDrawObj>& Edo, const T3DFloorInfo& Floor) override;
    std::unique_ptr<glscene::TGLExtrusionSolid> NewSolid(const ComPtr<IEntDrawObj>& Edo) override;
};

// A round shaft of diameter P1 and length P2 over a cone tip of length P3.
class TCirclePile_Factory : public TExtendPath_Factroy {
public:
    double PileLength = 0; // metres, set by the profile

    void BuildProfile(const ComPtr<IEntDrawObj>& Edo, glscene::TGLRevolutionSolid& Solid) override;
    void AfterCreate(const ComPtr<IEntDrawObj>& Edo, const T3DFloorInfo& Floor,
                     glscene::TGLRevolutionSolid& Solid) override;

protected:
    // The profile's (radius, height) nodes in metres from the tip up; sets PileLength.
    virtual void AddProfile(const std::vector<double>& P, glscene::TGLRevolutionSolid& Solid);
};

// A bored pile with an enlarged base under a cone bottom.
class TWellPile_Factory1 : public TCirclePile_Factory {
protected:
    void AddProfile(const std::vector<double>& P, glscene::TGLRevolutionSolid& Solid) override;
};

// A bored pile with an enlarged base over a flat bottom of the shaft's diameter.
class TWellPile_Factory2 : public TCirclePile_Factory {
protected:
    void AddProfile(const std::vector<double>& P, glscene::TGLRevolutionSolid& Solid) override;
};

// A round shaft over a quarter-circle tip.
class TCirclePile_Factory2 : public TCirclePile_Factory {
protected:
    void AddProfile(const std::vector<double>& P, glscene::TGLRevolutionSolid& Solid) override;
};

// The numbers of a pile's shape text (millimetres); a missing or broken number reads 0.
std::vector<double> PileShapeNumbers(const ComPtr<IEntDrawObj>& Edo, size_t Count);

void InitializePile_3DFactory();

} // namespace rebarscope
