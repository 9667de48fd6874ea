// Building the model into the container's scene, lighting it and fitting an orthogonal camera that looks
// at it from the south-west and above.
#include "hosts/rebar-host/picture/BuildingPicture.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/glscene/GLGeomObjects.h"
#include "platform/glscene/GLSceneViewer.h"
#include "rebarscope/model/Common3D.h"

namespace rebarhost {

using glscene::TVector3;

namespace {

// From the south-west (the camera looks north-east) and about 30 degrees from above.
const TVector3 ViewDirection = glscene::Normalized(TVector3{1, 1, -0.8});
// The sun stands behind the viewer's left shoulder, so the two faces turned to the camera differ.
const TVector3 SunDirection = glscene::Normalized(TVector3{0.35, 0.9, -1.1});
// Picture margin round the building, as a share of each side.
constexpr double Margin = 0.06;

template <class F> void ForEachVertex(glscene::TGLBaseSceneObject& Obj, const F& Visit) {
    const glscene::TMatrix4 m = Obj.AbsoluteMatrix();
    // The object's shape is made once for the extent, the camera fit and the drawing.
    // Each vertex is visited once however many triangles meet there: the extent and the fit are the same.
    const glscene::TGLGeometry& g = Obj.Geometry();
    for (const auto& v : g.Vertices)
        Visit(m.TransformPoint(v));
    for (const auto& s : g.Segments)
        for (const auto& v : s)
            Visit(m.TransformPoint(v));
    for (const auto& v : g.Points)
        Visit(m.TransformPoint(v));
    for (int32_t i = 0; i < Obj.Count(); ++i)
        ForEachVertex(*Obj.Children(i), Visit);
}

// The colour table paints emission only, which shows every face of a body alike. Under a light the
// colour moves to the diffuse and ambient parts and a little emission stays, so that faces turned away
// from the sun keep their hue.
void LightMaterials(glscene::TGLBaseSceneObject& Obj) {
    if (auto* custom = dynamic_cast<glscene::TGLCustomSceneObject*>(&Obj)) {
        auto material = custom->EditMaterial();
        for (glscene::TGLFaceProperties* f : {&material->FrontProperties, &material->BackProperties}) {
            const glscene::TColorVector c = f->Emission;
            if (c.R == 0 && c.G == 0 && c.B == 0) continue;
            f->Diffuse = {c.R * 0.75f, c.G * 0.75f, c.B * 0.75f, c.A};
            f->Ambient = c;
            f->Emission = {c.R * 0.25f, c.G * 0.25f, c.B * 0.25f, c.A};
        }
    }
    for (int32_t i = 0; i < Obj.Count(); ++i)
        LightMaterials(*Obj.Children(i));
}

} // namespace

void TWorldBox::Add(const TVector3& P) {
    if (Empty) {
        Min = Max = P;
        Empty = false;
        return;
    }
    Min = {std::min(Min.X, P.X), std::min(Min.Y, P.Y), std::min(Min.Z, P.Z)};
    Max = {std::max(Max.X, P.X), std::max(Max.Y, P.Y), std::max(Max.Z, P.Z)};
}

TWorldBox WorldBoxOf(const glscene::TGLBaseSceneObject& Obj) {
    TWorldBox b;
    ForEachVertex(const_cast<glscene::TGLBaseSceneObject&>(Obj), [&](const TVector3& v) { b.Add(v); });
    return b;
}

TBuildingPicture::TBuildingPicture(const std::string& ModelPath) : FScene(TRebarHost::Load(ModelPath)) {
    try {
        FScene.Build();
        PrepareScene();
    } catch (...) {
        Close();
        throw;
    }
}

TBuildingPicture::~TBuildingPicture() {
    Close();
}

std::vector<std::string> TBuildingPicture::Close() {
    FCamera = nullptr;
    return FScene.Close();
}

void TBuildingPicture::PrepareScene() {
    glscene::TGLScene& scene = *Container().Scene;
    FExtent = WorldBoxOf(*scene.Objects());
    FBlank = FExtent.Empty;
    if (FExtent.Empty) FExtent.Add({0, 0, 0});
    LightMaterials(*scene.Objects());

    auto* sun = scene.Objects()->AddNewChild<glscene::TGLLightSource>();
    sun->LightStyle = glscene::lsParallel;
    sun->SpotDirection = SunDirection;
    sun->Diffuse = {0.85f, 0.85f, 0.85f, 1};
    // A weak light from the opposite side keeps the shaded faces from going flat.
    auto* fill = scene.Objects()->AddNewChild<glscene::TGLLightSource>();
    fill->LightStyle = glscene::lsParallel;
    fill->SpotDirection = glscene::Normalized(TVector3{-0.6, -0.3, -0.4});
    fill->Diffuse = {0.3f, 0.3f, 0.3f, 1};

    FCamera = scene.Cameras()->AddNewChild<glscene::TGLCamera>();
    FCamera->CameraStyle = glscene::csOrthogonal;
    FitCamera(ViewDirection, nullptr);
}

void TBuildingPicture::SetView(const TVector3& Direction, const TWorldBox* Focus) {
    if (FScene.Closed()) throw std::logic_error("the building picture is closed");
    const double length = glscene::Length(Direction);
    if (length == 0 || std::hypot(Direction.X, Direction.Y) < 1e-6 * length)
        throw std::invalid_argument("a view direction must not be vertical or zero");
    if (Focus && Focus->Empty) throw std::invalid_argument("the focus of a view is empty");
    FitCamera(glscene::Normalized(Direction), Focus);
}

void TBuildingPicture::FitCamera(const TVector3& Direction, const TWorldBox* Focus) {
    // The camera stands outside the whole building, so that nothing before the focus is clipped away.
    const double diagonal = std::max(glscene::Length(FExtent.Max - FExtent.Min), 1.0);
    FCamera->Position = FExtent.Centre() - Direction * diagonal;
    FCamera->Direction = Direction;
    FCamera->Up = {0, 0, 1};
    FCamera->DepthOfView = diagonal * 2.5;

    // Aim at the middle of the outline in the picture, which a box would overstate.
    const auto f = FCamera->EyeFrame();
    FViewRight = {1e300, -1e300};
    FViewUp = {1e300, -1e300};
    const auto fit = [&](const TVector3& v) {
        const double r = glscene::Dot(v - f.Eye, f.Right), u = glscene::Dot(v - f.Eye, f.Up);
        FViewRight = {std::min(FViewRight[0], r), std::max(FViewRight[1], r)};
        FViewUp = {std::min(FViewUp[0], u), std::max(FViewUp[1], u)};
    };
    if (Focus) {
        for (int32_t k = 0; k < 8; ++k)
            fit({k & 1 ? Focus->Max.X : Focus->Min.X, k & 2 ? Focus->Max.Y : Focus->Min.Y,
                 k & 4 ? Focus->Max.Z : Focus->Min.Z});
    } else {
        ForEachVertex(*Container().Scene->Objects(), fit);
    }
    if (FViewRight[0] > FViewRight[1]) FViewRight = FViewUp = {0, 0};
    FCamera->Position +=
        f.Right * ((FViewRight[0] + FViewRight[1]) / 2) + f.Up * ((FViewUp[0] + FViewUp[1]) / 2);
    const double dr = (FViewRight[1] - FViewRight[0]) / 2, du = (FViewUp[1] - FViewUp[0]) / 2;
    FViewRight = {-dr, dr};
    FViewUp = {-du, du};
}

Picture TBuildingPicture::Render(int32_t Width, int32_t Height) {
    if (Width < 16 || Height < 16 || Width > 8192 || Height > 8192)
        throw std::invalid_argument("picture size " + std::to_string(Width) + "x" + std::to_string(Height) +
                                    " is outside 16x16 to 8192x8192");
    if (FScene.Closed()) throw std::logic_error("the building picture is closed");
    const double halfW = std::max(FViewRight[1] - FViewRight[0], 1e-3) / 2;
    const double halfH = std::max(FViewUp[1] - FViewUp[0], 1e-3) / 2;
    const double usable = 1 - 2 * Margin;
    const double ppm = std::min(Width * usable / (2 * halfW), Height * usable / (2 * halfH));
    FCamera->SceneScale = ppm / FCamera->FocalLength;
    FWidth = Width;
    FHeight = Height;

    glscene::TGLSceneViewer viewer(Width, Height);
    viewer.SetCamera(FCamera);
    viewer.SetBackgroundColor(static_cast<int32_t>(
        PixelRGB(PixelBlue(BackgroundPixel), PixelGreen(BackgroundPixel), PixelRed(BackgroundPixel))));
    viewer.Buffer().AmbientColor = {0.35f, 0.35f, 0.35f, 1};
    viewer.Render();
    return viewer.CreateSnapShot().Image;
}

std::pair<int32_t, int32_t> TBuildingPicture::PixelOf(const TVector3& P) const {
    const auto f = FCamera->EyeFrame();
    const double ppm = FCamera->SceneScale * FCamera->FocalLength;
    const double x = FWidth / 2.0 + ppm * glscene::Dot(P - f.Eye, f.Right);
    const double y = FHeight / 2.0 - ppm * glscene::Dot(P - f.Eye, f.Up);
    return {static_cast<int32_t>(std::floor(x)), static_cast<int32_t>(std::floor(y))};
}

} // namespace rebarhost
