// The builder of isolated footings: either an extruded outline or one of six parametric shapes stacked from
// rectangular blocks and frustums, grouped, turned with the footing's section and placed at its bottom.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "rebarscope/model/Factory3D.h"

namespace rebarscope {

// The numbers of a parametric footing's parameter text and the parts its shape makes of them.
class T3DIFDParam {
public:
    virtual ~T3DIFDParam() = default;

    std::vector<int32_t> Params;

    // Numbers separated by ";" (a trailing ";" optional); an empty or broken piece reads 0.
    void Parse(const std::string& Text);
    // Number I (from 0, millimetres); one the text does not give reads 0.
    int32_t P(size_t I) const { return I < Params.size() ? Params[I] : 0; }
    // Stacks the shape's parts on Group from height Z (metres) upwards; Z ends on top of the last part.
    virtual void MakeParts(glscene::TGLBaseSceneObject& Group, double& Z) const;

    // The parameter object of a shape code; nothing for a code without a shape.
    static std::unique_ptr<T3DIFDParam> ForShape(int32_t Shape);

protected:
    // A W x L block (along X and Y) of height H, centred on the axis (millimetres).
    static void Block(glscene::TGLBaseSceneObject& Group, double& Z, double W, double L, double H);
    // A frustum from W1 x L1 at its foot to W2 x L2 at its head, H high (millimetres).
    static void Frustum(glscene::TGLBaseSceneObject& Group, double& Z, double W1, double L1, double W2,
                        double L2, double H);
};

class T3DIFDParamForPrism : public T3DIFDParam {
public:
    void MakeParts(glscene::TGLBaseSceneObject& Group, double& Z) const override;
};
class T3DIFDParamForCup : public T3DIFDParam {
public:
    void MakeParts(glscene::TGLBaseSceneObject& Group, double& Z) const override;
};
class T3DIFDParamFor3Stairs : public T3DIFDParam {
public:
    void MakeParts(glscene::TGLBaseSceneObject& Group, double& Z) const override;
};
class T3DIFDParamFor3StairsWithCup : public T3DIFDParam {
public:
    void MakeParts(glscene::TGLBaseSceneObject& Group, double& Z) const override;
};
class T3DIFDParamFor2StairsWithGradient : public T3DIFDParam {
public:
    void MakeParts(glscene::TGLBaseSceneObject& Group, double& Z) const override;
};
class T3DIFDParamForPrismWithColumn : public T3DIFDParam {
public:
    void MakeParts(glscene::TGLBaseSceneObject& Group, double& Z) const override;
};

// The rectangle (0, 0), (W, 0), (W, L), (0, L) moved so that its centre lies at the origin.
TWXPoly MakeCenteredRect(double W, double L);

class T3DIFD_Factory : public T3DExtend_Factory {
public:
    SceneObjectPtr CreateObject(const ComPtr<IEntDrawObj>& Edo, const T3DFloorInfo& Floor) override;
    // Turns and places the footing's group.
    void AfterCreate(const ComPtr<IEntDrawObj>& Edo, const T3DFloorInfo& Floor,
                     glscene::TGLBaseSceneObject& Group);
    using T3DExtend_Factory::AfterCreate;
};

void InitializeIFD_3DFactory();

} // namespace rebarscope
