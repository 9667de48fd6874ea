// The render context's saving rule and the colour conversions.
#include "fieldscope/render/VKIRenderContext.h"

#include "platform/zorvik/Assert.h"

#include <cmath>

namespace {
const char* const kSource = "VKIRenderContext";
// Saved in place of a polygon mode that could not be set back.
constexpr int kNoPolygonMode = -1;
} // namespace

VKIRenderContext::VKIRenderContext(vgl_DrawFun* df) : m_pDf(df) {}

VKIRenderContext::~VKIRenderContext() {
    if (!m_pDf) return;
    // std::map keeps the modes in ascending order, the order they are put back in.
    for (const auto& [mode, value] : m_savedModes)
        m_pDf->SetMode(mode, value);
    if (m_transparencySaved) m_pDf->Trans(m_savedTransparency);
    if (m_depthRangeSaved) m_pDf->DepthRange(m_savedDepthRange[0], m_savedDepthRange[1]);
    if (m_polygonModeSaved && m_savedPolygonMode != kNoPolygonMode) m_pDf->PolygonMode(m_savedPolygonMode);
}

void VKIRenderContext::SetColor(const float rgb[3]) {
    if (m_pDf) m_pDf->Color(rgb);
}

void VKIRenderContext::SetColor(float r, float g, float b) {
    const float rgb[3] = {r, g, b};
    SetColor(rgb);
}

void VKIRenderContext::SetColor(const COLORREF& color) {
    float rgb[3];
    core_vki::COLORREFToVkiColor(color, rgb);
    SetColor(rgb);
}

void VKIRenderContext::SetLineWidth(int lWidth) {
    CORE_ASSERT_IN(kSource, lWidth > 0);
    if (m_pDf) m_pDf->LineWidth(lWidth);
}

void VKIRenderContext::SetLineStyle(int style) {
    if (m_pDf) m_pDf->LineStyle(style);
}

void VKIRenderContext::SetTransparency(float transparency) {
    if (!m_pDf) return;
    if (transparency < 0) transparency = 0;
    if (transparency > 1) transparency = 1;
    if (!m_transparencySaved) {
        float current = 0;
        m_pDf->GetFloat(VGL_TRANSPARENCY, &current);
        m_savedTransparency = current < 1e-10f ? 0.0f : current;
        m_transparencySaved = true;
    }
    m_pDf->Trans(transparency);
}

void VKIRenderContext::SetDepthRange(float normalizedNearZ, float normalizedFarZ) {
    CORE_ASSERT_IN(kSource, normalizedNearZ < normalizedFarZ);
    CORE_ASSERT_IN(kSource, normalizedNearZ >= 0.0f);
    CORE_ASSERT_IN(kSource, normalizedFarZ <= 1.0f);
    if (!m_pDf) return;
    // Only the range found at the first change is kept, so the context leaves the range it found.
    if (!m_depthRangeSaved) {
        m_pDf->GetFloat(VGL_DEPTHRANGE, m_savedDepthRange);
        m_depthRangeSaved = true;
    }
    m_pDf->DepthRange(normalizedNearZ, normalizedFarZ);
}

void VKIRenderContext::SetPolygonMode(int mode) {
    if (mode < 0 || mode > 3) {
        static bool ignored = false;
        if (!ignored && !IgnoreAllAsserts_G)
            ProcessAssertFailure_G(kSource, __LINE__, "Illegal arg to SetPolygonMode", ignored);
        return;
    }
    if (!m_pDf) return;
    if (!m_polygonModeSaved) {
        int32_t current = 0;
        m_pDf->GetInteger(VGL_POLYGONMODE, &current);
        // Only the mode found at the first call counts; one the kit does not know is never set back.
        m_savedPolygonMode = current >= 0 && current < 4 ? current : kNoPolygonMode;
        m_polygonModeSaved = true;
    }
    m_pDf->PolygonMode(mode);
}

void VKIRenderContext::SetStateSaveOld(int mode, int value) {
    if (!m_pDf) {
        CORE_ASSERT_IN(kSource, 0);
        return;
    }
    if (m_savedModes.find(mode) == m_savedModes.end()) m_savedModes.emplace(mode, m_pDf->GetMode(mode));
    m_pDf->SetMode(mode, value);
}

namespace core_vki {

COLORREF VkiColorToCOLORREF(const float rgb[3]) {
    COLORREF result = 0;
    for (int i = 0; i < 3; ++i) {
        const double scaled = std::trunc(double(rgb[i]) * 255);
        // Out-of-range and non-finite channels are held to the nearest end rather than wrapped.
        const uint32_t byte = scaled >= 255 ? 255u : (scaled > 0 ? uint32_t(scaled) : 0u);
        result |= byte << (8 * i);
    }
    return result;
}

void COLORREFToVkiColor(COLORREF color, float rgb[3]) {
    for (int i = 0; i < 3; ++i)
        rgb[i] = float(double((color >> (8 * i)) & 0xFF) / 255.0);
}

void GetProjectionLimits(float& left, float& right, float& bottom, float& top, float& nearZ, float& farZ,
                         vgl_DrawFun* df) {
    float limits[6] = {0, 0, 0, 0, 0, 0};
    if (df) df->GetFloat(VGL_PROJLIMITS, limits);
    left = limits[0], right = limits[1], bottom = limits[2], top = limits[3], nearZ = limits[4],
    farZ = limits[5];
}

} // namespace core_vki
