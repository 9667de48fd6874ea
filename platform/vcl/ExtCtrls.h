// Timers, panels and notebooks. A timer is a timer of the window system on a hidden window of its own, so
// it fires on the system's clock (virtual in tests) whenever a message loop runs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/vcl/Controls.h"

namespace vcl {

class TTimer : public TComponent {
public:
    explicit TTimer(TComponent* AOwner);
    ~TTimer() override;

    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool v);
    // Milliseconds; 0 stops the timer.
    uint32_t Interval() const { return FInterval; }
    void SetInterval(uint32_t v);
    TNotifyEvent OnTimer;
    void SetOnTimer(TNotifyEvent handler);

    void BeforeDestruction() override;

private:
    void UpdateTimer();
    void KillIt();

    bool FEnabled = true;
    uint32_t FInterval = 1000;
    HWND FWindow = nullptr;
    bool FRunning = false;
};

enum class TPanelBevel { bvNone, bvLowered, bvRaised, bvSpace };

// A plain container with an optional bevel and a caption in the middle.
class TPanel : public TCustomControl {
public:
    explicit TPanel(TComponent* AOwner);

    TPanelBevel BevelOuter = TPanelBevel::bvRaised;
    TPanelBevel BevelInner = TPanelBevel::bvNone;
    int32_t BevelWidth = 1;
    int32_t BorderWidth = 0;
    TAlignment Alignment = taCenter;

protected:
    void CreateParams(TCreateParams& params) override;
    void AdjustClientRect(TRect& rect) override;
    void Paint() override;
};

class TNotebook;

// One page of a notebook: a container shown only while it is the notebook's active page.
class TPage : public TCustomControl {
public:
    TPage(TNotebook* notebook, const std::string& caption);

protected:
    void CreateParams(TCreateParams& params) override;
};

// Pages on top of each other, one shown at a time.
class TNotebook : public TCustomControl {
public:
    explicit TNotebook(TComponent* AOwner);

    int32_t PageCount() const { return static_cast<int32_t>(FPages.size()); }
    TPage* Pages(int32_t index) const;
    TPage* AddPage(const std::string& caption);
    int32_t PageIndex() const { return FPageIndex; }
    void SetPageIndex(int32_t index);
    std::string ActivePage() const;
    // Raises for a name that no page has.
    void SetActivePage(const std::string& caption);
    TNotifyEvent OnPageChanged;

protected:
    void CreateParams(TCreateParams& params) override;

private:
    std::vector<TPage*> FPages;
    int32_t FPageIndex = -1;
};

} // namespace vcl
