// The modeless dialog "Lighting Properties": lighting on or off, the ambient colour and up to eight distant
// lights of the attached 3D view, each a direction and a colour. Every change goes to the view at once;
// "&Cancel" and "&Reset" go back to the lighting the view had when it was attached; "&Save as default"
// makes the dialog's lighting that of new views. While a light is selected the view draws the lantern
// along its direction, and three sliders turn it, as x, y and z or as azimuth and elevation.
#pragma once

#include <cstdint>
#include <memory>

#include "fieldscope/render/VkiPosition.h"
#include "platform/mfc/AfxCtrls.h"
#include "platform/mfc/Dc.h"
#include "platform/mfc/Dialog.h"
#include "platform/talmek/ColorPickerBtn.h"
#include "platform/talmek/VantrelGrid.h"

class CFieldscope;

constexpr UINT IDD_LIGHTS = 4006;
constexpr int IDC_LIGHTS_LABEL_X = 4018;
constexpr int IDC_LIGHTS_LABEL_Y = 4019;
constexpr int IDC_LIGHTS_LABEL_Z = 4020;
constexpr int IDC_LIGHTS_GRID = 4024;
constexpr int IDC_LIGHTS_ADD = 4025;
constexpr int IDC_LIGHTS_CLONE = 4026;
constexpr int IDC_LIGHTS_REMOVE = 4027;
constexpr int IDC_LIGHTS_SLIDER_Z = 4028;
constexpr int IDC_LIGHTS_SLIDER_X = 4029;
constexpr int IDC_LIGHTS_SLIDER_Y = 4030;
constexpr int IDC_LIGHTS_SPHERICAL = 4031;
constexpr int IDC_LIGHTS_CARTESIAN = 4032;
constexpr int IDC_LIGHTS_NO_LIGHTING = 4033;
constexpr int IDC_LIGHTS_AMBIENT = 4034;
constexpr int IDC_LIGHTS_APPLY = 4039;
constexpr int IDC_LIGHTS_RESET = 4040;
constexpr int IDC_LIGHTS_SAVE_DEFAULT = 4054;

// A view's lighting as the dialog edits it.
struct LightingSnapshot {
    static constexpr int kMaxLights = 8;

    bool m_useLighting = true;
    COLORREF m_ambient = 0;
    int m_numLights = 0;
    VkiPosition m_directions[kMaxLights];
    COLORREF m_colours[kMaxLights] = {};
    // The view's own values behind the COLORREFs, so that a colour nobody changed goes back to the view
    // exactly as it came (a COLORREF holds only whole bytes).
    float m_ambientRgb[3] = {0, 0, 0};
    float m_colourRgb[kMaxLights][3] = {};

    LightingSnapshot() = default;
    // The view's lighting; a count outside 0 ... 8 is held to it.
    explicit LightingSnapshot(const CFieldscope& view);

    // Sets the view's lighting (only the flag when lighting is off) and repaints it; the views of an
    // editor document all take it.
    void ApplyToView(CFieldscope* view) const;
    // Makes it the lighting of new views; with lighting on, every value is written to the store.
    void SaveAsDefaults() const;
    // Takes the exact colours and directions of `source` wherever this record shows the same values.
    void KeepExactValuesOf(const LightingSnapshot& source);
    void AmbientRgb(float rgb[3]) const;
    void ColourRgb(int light, float rgb[3]) const;
};

class CLightsDlg : public CDialog {
public:
    static constexpr int kSliderMax = 10000;

    // Makes the window, without a parent; the holder shows it and attaches a view.
    CLightsDlg();
    ~CLightsDlg() override;

    // Attaches the view (not owned); another view takes a new restore point. No view is reported and
    // changes nothing.
    void SetView(CFieldscope* view);
    void OnViewDestroyed(CFieldscope* view);
    CFieldscope* GetView() const { return m_pView; }

    // The slider component's value of a position, and the position (truncated, held to the slider) of the
    // lantern's value: 0 x, 1 y, 2 z, 3 azimuth, 4 elevation, 5 radius.
    float ValueFromSlider(int component, int position) const;
    int SliderPosition(int component, double value) const;

    // The lighting the dialog shows.
    LightingSnapshot SnapshotOfDialog() const;
    const LightingSnapshot* GetCurrent() const { return m_pCurrent.get(); }
    const LightingSnapshot* GetRestorePoint() const { return m_pRestorePoint.get(); }
    const VkiPosition& GetLantern() const { return m_lantern; }
    bool IsSpherical() const { return m_spherical != 0; }
    CVantrelGrid& Grid() { return m_grid; }

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    static void RegisterTemplate();
    // Joins the lighting slot of the view's dialog holder.
    static void Plug();

protected:
    void DoDataExchange(CDataExchange* pDX) override;

    // Saves the fields and applies the dialog's lighting; false when the fields do not save.
    bool ApplyDialog();
    afx_msg void OnApplyCommand() { ApplyDialog(); }
    void LoadIntoDialog(const LightingSnapshot& snapshot);
    void FillRow(int row, const VkiPosition& direction);
    // The direction in the row's x, y and z cells.
    VkiPosition RowDirection(int row) const;
    COLORREF RowColour(int row) const;
    void EnableRowControls(bool on);
    void EnableLightingControls(bool on);
    void UpdateSliders();
    void ApplyOneLight(int row);
    void StartLantern();
    void StopLantern();
    // Paints the view now, without erasing.
    void RepaintView();
    struct Range {
        double lo, hi;
    };
    // The values a slider runs over for the component; an empty range for no component.
    Range ComponentRange(int component) const;
    // The slider of the first, second or third place, and its component in the present mode.
    int ComponentOf(HWND slider) const;

    void OnRowSelected();
    void OnCellChanged(int32_t row, int32_t column);
    afx_msg void OnAdd();
    afx_msg void OnClone();
    afx_msg void OnRemove();
    afx_msg void OnUseLightingClicked();
    afx_msg void OnCartesian();
    afx_msg void OnSpherical();
    afx_msg void OnSaveAsDefault();
    afx_msg void OnReset();
    afx_msg void OnPaint();
    afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar);
    afx_msg void OnSliderReleased(NMHDR* pNotify, LRESULT* pResult);
    LRESULT OnColourChanged(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

    CVantrelGrid m_grid;
    CButton m_reset;
    CStatic m_labelZ, m_labelY, m_labelX;
    CSliderCtrl m_sliderZ, m_sliderY, m_sliderX;
    CButton m_remove;
    CButton m_noLighting;
    CButton m_clone;
    CButton m_add;
    int m_doNotUseLighting = 0;
    CColorPickerBtn m_ambient;
    CFieldscope* m_pView = nullptr;
    std::unique_ptr<LightingSnapshot> m_pRestorePoint;
    std::unique_ptr<LightingSnapshot> m_pCurrent;
    VkiPosition m_lantern;
    int m_spherical = 0;
    COLORREF m_backgroundColour = 0;
    float m_ranges[6] = {-1, 1, -1, 1, -1, 1};
    float m_radiusMax = 0;
    // The labels keep the font they are given, so it lives as long as the dialog.
    CFont m_symbolFont;
};
