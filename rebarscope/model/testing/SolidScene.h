// A scene for the solids' pictures: an orthogonal camera that looks at a point from a direction, drawn
// offscreen, with the world-to-pixel mapping that tests need to pick the pixels they check.
#pragma once

#include <cmath>
#include <string>

#include "platform/glscene/GLScene.h"
#include "platform/glscene/GLSceneViewer.h"
#include "platform/win32/Picture.h"

namespace rebarscope::testing {

class SolidScene {
public:
    static constexpr int32_t Size = 240;
    glscene::TGLScene Scene;
    glscene::TGLCamera* Camera = Scene.Cameras()->AddNewChild<glscene::TGLCamera>();
    glscene::TGLSceneViewer Viewer{Size, Size};
    // Windows colour of the background: RGB(16, 32, 48).
    static constexpr int32_t BackgroundColor = 0x00302010;

    SolidScene() {
        Camera->CameraStyle = glscene::csOrthogonal;
        Camera->DepthOfView = 200;
        Viewer.SetCamera(Camera);
        Viewer.SetBackgroundColor(BackgroundColor);
        Viewer.Buffer().Lighting = false;
    }

    // The camera stands Distance back from Target against Direction, Z up in the picture; scale pixels
    // per metre.
    void LookAt(const glscene::TVector3& Target, const glscene::TVector3& Direction, double PixelsPerMetre) {
        const glscene::TVector3 d = glscene::Normalized(Direction);
        Camera->Position = Target - d * 50.0;
        Camera->Direction = d;
        Camera->Up = {0, 0, 1};
        Camera->SceneScale = PixelsPerMetre / Camera->FocalLength;
    }

    // Window pixel (x from the left, y from the top) of a world point.
    std::pair<int32_t, int32_t> PixelOf(const glscene::TVector3& P) const {
        const auto f = Camera->EyeFrame();
        const double ppm = Camera->SceneScale * Camera->FocalLength;
        const double x = Size / 2.0 + ppm * glscene::Dot(P - f.Eye, f.Right);
        const double y = Size / 2.0 - ppm * glscene::Dot(P - f.Eye, f.Up);
        return {static_cast<int32_t>(std::floor(x)), static_cast<int32_t>(std::floor(y))};
    }

    Picture Draw() {
        Viewer.Render();
        return Viewer.Capture();
    }
    uint32_t At(const Picture& P, const glscene::TVector3& W) const {
        const auto [x, y] = PixelOf(W);
        return P.Pixel(x, y);
    }

    static glscene::TGLMaterial Emissive(int r, int g, int b) {
        glscene::TGLMaterial m;
        const glscene::TColorVector c{r / 255.0f, g / 255.0f, b / 255.0f, 1};
        m.FrontProperties.Emission = c;
        m.BackProperties.Emission = c;
        return m;
    }
    static uint32_t Px(int r, int g, int b) { return PixelRGB(uint8_t(r), uint8_t(g), uint8_t(b)); }
    static uint32_t Background() { return Px(16, 32, 48); }

    // Pictures land in the build folder, for a person to look at.
    static void Save(const Picture& P, const std::string& Name) { WritePng(Name + ".png", P); }
};

} // namespace rebarscope::testing
