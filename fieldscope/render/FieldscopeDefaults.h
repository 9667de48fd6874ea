// The process-wide defaults of new 3D views: one set of view attributes on the section the documents
// share, plus the spin timer period and the stereo flag, which only the defaults carry and which never
// reach the settings store. Also the holder of the host's desktop, through which the library reaches the
// store outside a document.
#pragma once

#include "fieldscope/render/FieldscopeAttribs.h"

// Wraps one CFieldscopeAttribs and forwards nearly every call to it, adding only the spin period
// and the stereo flag as values of its own. GetDefaults builds the instance with the built-in
// values; Initialize then binds the desktop and loads the stored ones. After that, the setters
// fall into two kinds: many change the wrapped set and then write all of it to the store, while
// those for axes, colour key, specular values and the lighting switch wait for a later save. A
// reference obtained from GetDefaults dangles once ResetDefaultsForTests has deleted the instance.
class CFieldscopeDefaults {
public:
    // Made on first use; lives until the process ends.
    static CFieldscopeDefaults& GetDefaults();
    // Tests only: the next GetDefaults makes the instance anew, as a new process would.
    static void ResetDefaultsForTests();
    // "Fieldscope\Default Attributes".
    static AString GetDefaultRegistryPath();

    // A copy has its own values but shares the desktop pointer and the section path, so a saving
    // setter called on the copy writes to the same section as the original.
    CFieldscopeDefaults(const CFieldscopeDefaults&) = default;
    CFieldscopeDefaults& operator=(const CFieldscopeDefaults&) = default;
    virtual ~CFieldscopeDefaults() = default;

    virtual int GetAxes3DLineWidth() const { return m_attribs.GetAxes3DLineWidth(); }
    // Changes memory only, as does SetAxes3DLabelSize: call SaveToRegistry afterwards if the value
    // must outlive the process.
    virtual void SetAxes3DLineWidth(int width) { m_attribs.SetAxes3DLineWidth(width); }
    virtual int GetAxes3DLabelSize() const { return m_attribs.GetAxes3DLabelSize(); }
    virtual void SetAxes3DLabelSize(int size) { m_attribs.SetAxes3DLabelSize(size); }

    // Call this before changing any default: the restore it performs can overwrite values that
    // were set earlier.
    void Initialize(IDesktop* desktop) { m_attribs.Initialize(desktop); }
    void SaveToRegistry() const { m_attribs.SaveToRegistry(); }
    bool RestoreFromRegistry() { return m_attribs.RestoreFromRegistry(); }
    // Changes made through this reference bypass the saving setters below, so the caller has to
    // call SaveToRegistry itself.
    CFieldscopeAttribs& Attribs() { return m_attribs; }
    const CFieldscopeAttribs& Attribs() const { return m_attribs; }

    uint32_t GetRefreshFreqForSpin() const { return m_spinPeriod; }
    // Takes a period in milliseconds, not a frequency: the initial 40 corresponds to 25 ticks a
    // second, and a larger number means a slower spin. The value is stored as given, zero
    // included.
    void SetRefreshFreqForSpin(uint32_t ms) { m_spinPeriod = ms; }
    bool GetStereoMode() const { return m_stereo; }
    void SetStereoMode(bool on) { m_stereo = on; }
    int GetDefaultNumLevels() const { return m_attribs.GetDefaultNumLevels(); }
    // The count is stored without a range check, so the caller must validate it before it is
    // saved.
    void SetDefaultNumLevels(int levels) {
        m_attribs.SetDefaultNumLevels(levels);
        SaveToRegistry();
    }

    // Getters.
    bool IsPlainBackground() const { return m_attribs.IsPlainBackground(); }
    void GetPlainBakColor(float* rgb) const { m_attribs.GetPlainBakColor(rgb); }
    void GetGradientBakColor(float* lower, float* upper) const {
        m_attribs.GetGradientBakColor(lower, upper);
    }
    void GetViewDirection(float* xyz) const { m_attribs.GetViewDirection(xyz); }
    void GetAmbientLight(float* rgb) const { m_attribs.GetAmbientLight(rgb); }
    short GetNumDistantLights() const { return m_attribs.GetNumDistantLights(); }
    void GetDistantLight(short i, float* color, float* position) const {
        m_attribs.GetDistantLight(i, color, position);
    }
    void GetProjectionType(bool& ortho, float& distance) const {
        m_attribs.GetProjectionType(ortho, distance);
    }
    float GetSpecularIntensity() const { return m_attribs.GetSpecularIntensity(); }
    float GetSpecularShininess() const { return m_attribs.GetSpecularShininess(); }
    bool GetNeedLights() const { return m_attribs.GetNeedLights(); }
    bool GetShowLogoInPrint() const { return m_attribs.GetShowLogoInPrint(); }
    uint32_t GetRotateKeys() const { return m_attribs.GetRotateKeys(); }
    uint32_t GetZoomKeys() const { return m_attribs.GetZoomKeys(); }
    uint32_t GetPanKeys() const { return m_attribs.GetPanKeys(); }
    bool GetIsEmphasizedSelection() const { return m_attribs.GetIsEmphasizedSelection(); }
    float GetDeEmphasisTransparency() const { return m_attribs.GetDeEmphasisTransparency(); }
    bool GetDragOptimization() const { return m_attribs.GetDragOptimization(); }
    bool GetIsSelectionVisible() const { return m_attribs.GetIsSelectionVisible(); }
    bool GetHasSelectionTransparency() const { return m_attribs.GetHasSelectionTransparency(); }
    float GetSelectionTransparency() const { return m_attribs.GetSelectionTransparency(); }
    CFieldscopeAttribs::RotationMode GetRotationMode() const { return m_attribs.GetRotationMode(); }
    uint32_t GetZoomStepHeightPercentage() const { return m_attribs.GetZoomStepHeightPercentage(); }
    void GetAxes3DColor(float colors[3][3]) const { m_attribs.GetAxes3DColor(colors); }
    void GetColorKeyColorSettings(float* background, float* text) const {
        m_attribs.GetColorKeyColorSettings(background, text);
    }

    // Setters that save every default at once.
    void SetPlainBakColor(const float* rgb) {
        m_attribs.SetPlainBakColor(rgb);
        // The save has to follow the change, because it writes what the members hold at that
        // moment. Each setter in this group writes the full set, so applying ten settings one by
        // one makes ten full saves; going through Attribs() and saving once avoids that.
        SaveToRegistry();
    }
    void SetGradientBakColor(const float* lower, const float* upper) {
        m_attribs.SetGradientBakColor(lower, upper);
        SaveToRegistry();
    }
    void SetViewDirection(const float* xyz) {
        // A vector too short to normalise leaves the old direction in place, and the save below
        // still runs with it.
        m_attribs.SetViewDirection(xyz);
        SaveToRegistry();
    }
    void SetAmbientLight(const float* rgb) {
        m_attribs.SetAmbientLight(rgb);
        SaveToRegistry();
    }
    void SetNumDistantLights(short n) {
        m_attribs.SetNumDistantLights(n);
        SaveToRegistry();
    }
    void SetDistantLight(short i, const float* color, const float* position) {
        // This can change the number of lights too: with a count of 2, setting index 4 makes the
        // count 5, and indices 2 and 3 become active with whatever the lists hold for them, zeros
        // if they were never set.
        m_attribs.SetDistantLight(i, color, position);
        SaveToRegistry();
    }
    void SetProjectionTypeToOrtho() {
        // Only the projection flag changes; the near clip distance last set for perspective stays
        // in the member.
        m_attribs.SetProjectionTypeToOrtho();
        SaveToRegistry();
    }
    void SetProjectionTypeToPerspective(float distance) {
        m_attribs.SetProjectionTypeToPerspective(distance);
        SaveToRegistry();
    }
    void SetShowLogoInPrint(bool on) {
        m_attribs.SetShowLogoInPrint(on);
        SaveToRegistry();
    }
    void SetRotateKeys(uint32_t keys) {
        m_attribs.SetRotateKeys(keys);
        SaveToRegistry();
    }
    void SetZoomKeys(uint32_t keys) {
        m_attribs.SetZoomKeys(keys);
        SaveToRegistry();
    }
    void SetPanKeys(uint32_t keys) {
        m_attribs.SetPanKeys(keys);
        SaveToRegistry();
    }
    void SetIsEmphasizedSelection(bool on) {
        m_attribs.SetIsEmphasizedSelection(on);
        SaveToRegistry();
    }
    void SetDeEmphasisTransparency(float t) {
        // Stored as a double and cast back to float by the getter, so the caller reads back
        // exactly the float it passed. No range is enforced here.
        m_attribs.SetDeEmphasisTransparency(t);
        SaveToRegistry();
    }
    void SetDragOptimization(bool on) {
        m_attribs.SetDragOptimization(on);
        SaveToRegistry();
    }
    void SetIsSelectionVisible(bool on) {
        m_attribs.SetIsSelectionVisible(on);
        SaveToRegistry();
    }
    void SetHasSelectionTransparency(bool on) {
        m_attribs.SetHasSelectionTransparency(on);
        SaveToRegistry();
    }
    void SetSelectionTransparency(float t) {
        m_attribs.SetSelectionTransparency(t);
        SaveToRegistry();
    }
    void SetRotationMode(CFieldscopeAttribs::RotationMode mode) {
        m_attribs.SetRotationMode(mode);
        SaveToRegistry();
    }
    void SetZoomStepHeightPercentage(uint32_t percent) {
        // The limit is applied before the save, so 250 is both kept and stored as 100; 0 passes
        // unchanged.
        m_attribs.SetZoomStepHeightPercentage(percent);
        SaveToRegistry();
    }

    // Setters that change memory only; what belongs to stored values reaches the store at the next save.
    void SetNeedLights(bool on) { m_attribs.SetNeedLights(on); }
    void SetSpecularIntensity(float intensity) { m_attribs.SetSpecularIntensity(intensity); }
    void SetSpecularShininess(float shininess) { m_attribs.SetSpecularShininess(shininess); }
    void SetAxes3DColor(const float colors[3][3]) { m_attribs.SetAxes3DColor(colors); }
    void SetColorKeyColorSettings(const float* background, const float* text) {
        m_attribs.SetColorKeyColorSettings(background, text);
    }

private:
    // Private, so that a new set can come only from GetDefaults or from copying an existing one.
    // No desktop is bound yet at this point.
    CFieldscopeDefaults();

    uint32_t m_spinPeriod = 40;
    bool m_stereo = false;
    CFieldscopeAttribs m_attribs;
};

// The host's desktop, null until the editor factory has been initialised. The library never releases it.
IDesktop* GetFactoryDesktop();
// Keeps the bare pointer and nothing more: the defaults are not initialised by it, and the host
// must keep the desktop alive until another pointer or null is set here.
void SetFactoryDesktop(IDesktop* desktop);
