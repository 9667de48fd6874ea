// A building model file built into a 3D scene through the scene container, with the sample host serving
// it, and drawn offscreen from the south-west: the picture that the command-line program writes and that
// the end-to-end tests check.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "hosts/rebar-host/RebarHost.h"
#include "hosts/rebar-host/picture/BuildingScene.h"
#include "platform/glscene/GLScene.h"
#include "platform/win32/Picture.h"
#include "rebarscope/model/Common3D.h"
#include "rebarscope/model/Container3D.h"

namespace rebarhost {

// An axis-aligned box in world metres.
struct TWorldBox {
    glscene::TVector3 Min{0, 0, 0}, Max{0, 0, 0};
    bool Empty = true;
    void Add(const glscene::TVector3& P);
    glscene::TVector3 Centre() const { return (Min + Max) * 0.5; }
};

// Every vertex the object and its children draw, in the world frame.
TWorldBox WorldBoxOf(const glscene::TGLBaseSceneObject& Obj);

class TBuildingPicture {
public:
    // A light grey-blue that every element colour of the colour table stands out against.
    static constexpr uint32_t BackgroundPixel = PixelRGB(226, 232, 238);

    // Loads the model (ReadBuildingModel's errors pass through), registers the element builders and
    // builds every storey, the host's current floor first as the viewer's entry point hands them over.
    explicit TBuildingPicture(const std::string& ModelPath);
    // Tears down as Close does when Close was not called.
    ~TBuildingPicture();
    TBuildingPicture(const TBuildingPicture&) = delete;
    TBuildingPicture& operator=(const TBuildingPicture&) = delete;

    // Draws the building into a Width x Height picture, seen from the south-west and above, with the
    // camera fitted to the building's extent. Throws std::invalid_argument for a size outside 16..8192.
    Picture Render(int32_t Width, int32_t Height);
    // Later pictures look along Direction (Z up; it must not be vertical), fitted to Focus, a part of the
    // building to show close up, or with no Focus to the whole building. The default view looks from the
    // south-west and above. Throws std::invalid_argument for a vertical or zero direction or an empty focus.
    void SetView(const glscene::TVector3& Direction, const TWorldBox* Focus = nullptr);
    // Window pixel (x from the left, y from the top) of a world point in the last Render.
    std::pair<int32_t, int32_t> PixelOf(const glscene::TVector3& P) const;

    rebarscope::T3DContainer& Container() { return FScene.Container(); }
    TRebarHost& Host() { return FScene.Host(); }
    TBuildingScene& Scene() { return FScene; }
    // True when no storey failed to build.
    bool Built() const { return FScene.Built(); }
    // The extent of what was built.
    const TWorldBox& Extent() const { return FExtent; }
    // True when nothing of the building was built: the picture would show the background alone.
    bool Blank() const { return FBlank; }

    // Frees the scene and everything that holds the host's interfaces, then the host's own references.
    // Returns the host's audit: one line per host object still referenced, empty when all came back.
    std::vector<std::string> Close();

private:
    void PrepareScene();
    void FitCamera(const glscene::TVector3& Direction, const TWorldBox* Focus);

    TBuildingScene FScene;
    glscene::TGLCamera* FCamera = nullptr;
    TWorldBox FExtent;
    bool FBlank = true;
    // The building's outline in the picture plane round the camera's axis, in metres: {least, most}.
    std::array<double, 2> FViewRight{0, 0}, FViewUp{0, 0};
    int32_t FWidth = 0, FHeight = 0;
};

} // namespace rebarhost
