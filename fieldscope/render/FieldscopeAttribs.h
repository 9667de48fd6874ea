// All settings of one 3D view that are not geometry: background, lights, initial view direction,
// projection, axes and colour-key colours, key masks, selection emphasis, drag optimisation, zoom step,
// rotation centre, the logo in prints and the colour-key levels. They are kept in the host's settings
// store under one section; the process-wide defaults and every document build theirs on the same one.
#pragma once

#include "fieldscope/render/HostDesktop.h"
#include "platform/zorvik/AString.h"
#include "platform/zorvik/Streamio.h"

#include <cstdint>
#include <vector>

class CFieldscopeAttribs {
public:
    // Three floats streamed as x, y, z.
    class CVfloat3 : public io::CStreamio_object {
    public:
        CVfloat3() = default;
        CVfloat3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
        ~CVfloat3() override = default;
        void ReadFromStream(io::CAbstract_istream& in) override;
        void WriteToStream(io::CAbstract_ostream& out) const override;
        float x = 0, y = 0, z = 0;
    };

    // The centre of mouse rotation.
    enum RotationMode : int { kScreenCentre = 0, kCurrentAxis = 1, kModelCentre = 2 };

    static const uint16_t maxDistLights = 8;
    static uint16_t GetMaxDistantLights() { return maxDistLights; }

    explicit CFieldscopeAttribs(const AString& path);
    CFieldscopeAttribs(const CFieldscopeAttribs&) = default;
    CFieldscopeAttribs& operator=(const CFieldscopeAttribs&) = default;
    // Deleted only through its own class.
    virtual ~CFieldscopeAttribs() = default;

    virtual void SaveToRegistry() const;
    // False, changing nothing, without a desktop.
    virtual bool RestoreFromRegistry();
    virtual bool IsPlainBackground() const { return m_plainBackground; }
    virtual void GetAxes3DColor(float colors[3][3]) const;
    virtual int GetAxes3DLineWidth() const { return m_axesLineWidth; }
    virtual int GetAxes3DLabelSize() const { return m_axesLabelSize; }
    virtual void GetColorKeyColorSettings(float* background, float* text) const;
    virtual void GetPlainBakColor(float* rgb) const;
    virtual void GetGradientBakColor(float* lower, float* upper) const;
    virtual void GetAmbientLight(float* rgb) const;
    virtual short GetNumDistantLights() const { return m_numDistantLights; }
    // Outside the count: reported, and zeros.
    virtual void GetDistantLight(short whichLight, float* color, float* position) const;
    virtual void GetViewDirection(float* xyz) const;
    // (true, -1) with orthographic projection, (false, near clip distance) with perspective.
    virtual void GetProjectionType(bool& ortho, float& distance) const;
    virtual bool GetNeedLights() const { return m_useLighting; }
    virtual float GetSpecularIntensity() const { return m_specularIntensity; }
    virtual float GetSpecularShininess() const { return m_specularShininess; }
    virtual bool GetShowLogoInPrint() const { return m_showLogo; }
    virtual uint32_t GetRotateKeys() const { return m_rotateKeys; }
    virtual uint32_t GetZoomKeys() const { return m_zoomKeys; }
    virtual uint32_t GetPanKeys() const { return m_panKeys; }
    virtual bool GetIsEmphasizedSelection() const { return m_emphasizeSelection; }
    virtual float GetDeEmphasisTransparency() const { return float(m_deEmphasisTransparency); }
    virtual bool GetDragOptimization() const { return m_dragOptimization; }
    virtual bool GetIsSelectionVisible() const { return m_selectionVisible; }
    virtual uint32_t GetZoomStepHeightPercentage() const { return m_zoomStep; }
    virtual bool GetHasSelectionTransparency() const { return m_hasSelectionTransparency; }
    virtual float GetSelectionTransparency() const { return float(m_selectionTransparency); }
    virtual RotationMode GetRotationMode() const { return m_rotationMode; }
    virtual void SetAxes3DColor(const float colors[3][3]);
    virtual void SetAxes3DLineWidth(int width) { m_axesLineWidth = width; }
    virtual void SetAxes3DLabelSize(int size) { m_axesLabelSize = size; }
    virtual void SetColorKeyColorSettings(const float* background, const float* text);
    // Also makes the background plain.
    virtual void SetPlainBakColor(const float* rgb);
    // Also makes the background a gradient.
    virtual void SetGradientBakColor(const float* lower, const float* upper);
    // Stored normalised; a vector too short to normalise is reported and keeps the old direction.
    virtual void SetViewDirection(const float* xyz);
    virtual void SetNeedLights(bool on) { m_useLighting = on; }
    virtual void SetAmbientLight(const float* rgb);
    // 0 ... 8; the lists grow with zeros and never shrink, so lights above a lowered count come back.
    virtual void SetNumDistantLights(short numLights);
    // Index 0 ... 7; one at or above the count raises the count to index + 1.
    virtual void SetDistantLight(short whichLight, const float* color, const float* position);
    virtual void SetProjectionTypeToOrtho() { m_ortho = true; }
    virtual void SetProjectionTypeToPerspective(float distance);
    virtual void SetSpecularIntensity(float intensity);
    virtual void SetSpecularShininess(float shininess);
    virtual void SetShowLogoInPrint(bool on) { m_showLogo = on; }
    virtual void SetRotateKeys(uint32_t keys) { m_rotateKeys = keys; }
    virtual void SetZoomKeys(uint32_t keys) { m_zoomKeys = keys; }
    virtual void SetPanKeys(uint32_t keys) { m_panKeys = keys; }
    virtual void SetIsEmphasizedSelection(bool on) { m_emphasizeSelection = on; }
    virtual void SetDeEmphasisTransparency(float t) { m_deEmphasisTransparency = t; }
    virtual void SetDragOptimization(bool on) { m_dragOptimization = on; }
    virtual void SetIsSelectionVisible(bool on) { m_selectionVisible = on; }
    // At most 100.
    virtual void SetZoomStepHeightPercentage(uint32_t percent) { m_zoomStep = percent > 100 ? 100 : percent; }
    virtual void SetHasSelectionTransparency(bool on) { m_hasSelectionTransparency = on; }
    virtual void SetSelectionTransparency(float t) { m_selectionTransparency = t; }
    virtual void SetRotationMode(RotationMode mode) { m_rotationMode = mode; }

    // Binds the store and restores every value from it at once.
    void Initialize(IDesktop* desktop);
    void SetRegistryPath(const AString& path);
    AString GetRegistryPath() const { return m_path; }
    void SetDefaultNumLevels(int levels) { m_numLevels = levels; }
    int GetDefaultNumLevels() const { return m_numLevels; }

private:
    short m_numDistantLights = 0;
    bool m_plainBackground = true;
    float m_plainColor[3] = {1, 1, 1};
    float m_lowerColor[3] = {0.7f, 0.7f, 0.7f};
    float m_upperColor[3] = {0, 0, 0.4f};
    int m_axesLabelSize = 20;
    int m_axesLineWidth = 2;
    float m_axesColors[3][3] = {{0, 0.5f, 0}, {0, 0, 1}, {1, 0, 0}};
    float m_keyBackground[3] = {1, 1, 1};
    float m_keyText[3] = {0, 0, 0};
    float m_ambient[3] = {0.5f, 0.5f, 0.5f};
    float m_viewDirection[3] = {-0.9f, -0.3f, -0.6f};
    std::vector<CVfloat3> m_lightColors;
    std::vector<CVfloat3> m_lightPositions;
    int m_numLevels = 15;
    float m_specularIntensity = 0.5f;
    float m_specularShininess = 50;
    // Starts at 1 so that a perspective restored without its distance still has a sound near plane.
    float m_nearClip = 1.0f;
    bool m_ortho = true;
    bool m_useLighting = true;
    bool m_showLogo = false;
    AString m_path;
    IDesktop* m_desktop = nullptr;
    uint32_t m_rotateKeys = 0x10000;
    uint32_t m_zoomKeys = 0x10004;
    uint32_t m_panKeys = 0x4;
    bool m_emphasizeSelection = true;
    double m_deEmphasisTransparency = 0.9;
    bool m_dragOptimization = false;
    bool m_selectionVisible = true;
    bool m_hasSelectionTransparency = true;
    double m_selectionTransparency = 0.1;
    RotationMode m_rotationMode = kScreenCentre;
    uint32_t m_zoomStep = 5;
};
