// The status bar: a strip at the bottom of its parent split into panels, each with a text, a width and an
// alignment; panels that stretch share what the fixed ones leave. A control can sit inside a panel (a
// progress bar): it is kept on the panel's rectangle.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/vcl/Controls.h"

namespace tbx {

class TStatusBar;

class TStatusPanel {
public:
    const std::string& Caption() const { return FCaption; }
    void SetCaption(const std::string& v);
    int32_t Size() const { return FSize; }
    void SetSize(int32_t v);
    vcl::TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(vcl::TAlignment v);
    // Above 0: the panel takes a share of the free width (its Size is then the least it gets).
    int32_t StretchPriority() const { return FStretchPriority; }
    void SetStretchPriority(int32_t v);
    vcl::TControl* Control() const { return FControl; }
    // The control is made a child of the status bar and kept on the panel.
    void SetControl(vcl::TControl* control);
    int32_t Index() const;

private:
    friend class TStatusBar;
    explicit TStatusPanel(TStatusBar* owner) : FOwner(owner) {}
    void Changed(bool layout);

    TStatusBar* FOwner;
    std::string FCaption;
    int32_t FSize = 50;
    vcl::TAlignment FAlignment = vcl::taLeftJustify;
    int32_t FStretchPriority = 0;
    vcl::TControl* FControl = nullptr;
};

class TStatusBar : public vcl::TCustomControl {
public:
    explicit TStatusBar(vcl::TComponent* AOwner);
    ~TStatusBar() override;

    int32_t PanelCount() const { return static_cast<int32_t>(FPanels.size()); }
    TStatusPanel* Panels(int32_t index) const;
    TStatusPanel* AddPanel();
    void DeletePanel(int32_t index);
    // The panel's rectangle in the bar's client area.
    vcl::TRect PanelRect(int32_t index) const;
    bool SizeGrip = true;
    static constexpr int32_t GripWidth = 14;

    // Used by the panels.
    void PanelChanged(bool layout);
    void BeforeDestruction() override;

protected:
    void CreateParams(vcl::TCreateParams& params) override;
    void AlignControls(vcl::TControl* control, vcl::TRect& rect) override;
    void Paint() override;

private:
    void PlaceControls();
    std::vector<std::unique_ptr<TStatusPanel>> FPanels;
};

} // namespace tbx
