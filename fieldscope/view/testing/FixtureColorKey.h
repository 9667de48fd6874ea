// A colour key for view tests: a title, three levels from 0 to 1 over a red-green-blue colour map, the
// drawings it belongs to, whether the host lets it show, and how often the host was asked to modify it.
#pragma once

#include <vector>

#include "fieldscope/render/HostInterfaces.h"
#include "platform/vki/ColorMap.h"
#include "platform/vki/Levels.h"

namespace testing_view {

class FixtureColorKey : public IColorKey {
public:
    explicit FixtureColorKey(AString title) : m_title(std::move(title)) {}
    ~FixtureColorKey() override = default;

    std::vector<const IDrawing3D*> drawings;
    bool displayable = true;
    int modified = 0;

    AString GetName() const override { return m_title; }
    void GetLevelsAndColorMap(vis_Levels* levels, vis_ColorMap* colorMap) const override {
        levels->Define(VIS_LEVELS_LINEAR, 3);
        for (int32_t i = 1; i <= 3; ++i)
            levels->SetValue(i, 0.25f * float(i));
        levels->SetMinMax(0, 1);
        const float colours[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}};
        colorMap->Define(VIS_COLORMAP_RGB, 4);
        for (int32_t i = 0; i < 4; ++i) {
            const float rgb[1][3] = {{colours[i][0], colours[i][1], colours[i][2]}};
            colorMap->SetRGB(1, i, rgb);
        }
    }
    void GetDrawings(std::vector<const IDrawing3D*>& out) const override { out = drawings; }
    void Modify() override { ++modified; }
    bool IsDisplayable() const override { return displayable; }
    bool UsesAnimationRange() const override { return false; }
    void AdjustAnimationRange(double&, double&) const override {}

private:
    AString m_title;
};

} // namespace testing_view
