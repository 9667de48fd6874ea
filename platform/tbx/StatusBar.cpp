// The status bar and its panels.
#include "platform/tbx/StatusBar.h"

#include "platform/win32/WindowParts.h"

#include <algorithm>

namespace tbx {

using namespace vcl;

// ---- TStatusPanel ----------------------------------------------------------------------------------------

void TStatusPanel::Changed(bool layout) {
    // With layout true the controls in the panels are placed again before the repaint; otherwise a
    // repaint is enough.
    FOwner->PanelChanged(layout);
}

void TStatusPanel::SetCaption(const std::string& v) {
    if (v == FCaption) return;
    FCaption = v;
    Changed(false);
}

void TStatusPanel::SetSize(int32_t v) {
    // Limited before the comparison. A negative size would take away from the sum of fixed widths
    // in PanelRect.
    v = std::max(v, 0);
    if (v == FSize) return;
    FSize = v;
    Changed(true);
}

void TStatusPanel::SetAlignment(TAlignment v) {
    if (v == FAlignment) return;
    FAlignment = v;
    Changed(false);
}

void TStatusPanel::SetStretchPriority(int32_t v) {
    // A negative priority becomes 0, which means no stretching, so the total that PanelRect
    // divides by stays right.
    v = std::max(v, 0);
    if (v == FStretchPriority) return;
    FStretchPriority = v;
    Changed(true);
}

// The panel keeps a plain pointer and does not own the control. Null empties the panel, whose
// caption is then drawn again; the former control stays a child of the bar.
void TStatusPanel::SetControl(TControl* control) {
    FControl = control;
    if (control) control->SetParent(FOwner);
    Changed(true);
}

int32_t TStatusPanel::Index() const {
    for (int32_t i = 0; i < FOwner->PanelCount(); ++i)
        if (FOwner->Panels(i) == this) return i;
    return -1;
}

// ---- TStatusBar ------------------------------------------------------------------------------------------

TStatusBar::TStatusBar(TComponent* AOwner) : TCustomControl(AOwner) {
    FColor = clBtnFace;
    ControlStyle.Include(csAcceptsControls);
    SetBoundsFields(0, 0, 150, 23);
    SetAlign(alBottom);
    // The panels are published as NAME.INDEX with their texts.
    win32::PublishWindowParts(this, {[this]() -> HWND { return HandleAllocated() ? Handle() : nullptr; },
                                     [this] {
                                         // Built anew at each request, so the parts carry the
                                         // present texts and rectangles. A bar named "Status"
                                         // gives "Status.0", "Status.1" and so on.
                                         std::vector<win32::WindowPart> parts;
                                         for (int32_t k = 0; k < PanelCount(); ++k) {
                                             win32::WindowPart p;
                                             p.Name = Name() + "." + std::to_string(k);
                                             p.Text = FPanels[k]->Caption();
                                             const TRect r = PanelRect(k);
                                             p.Rect = RECT{r.Left, r.Top, r.Right, r.Bottom};
                                             parts.push_back(std::move(p));
                                         }
                                         return parts;
                                     }});
}

TStatusBar::~TStatusBar() {
    win32::WithdrawWindowParts(this);
}

void TStatusBar::BeforeDestruction() {
    // The published functions hold a pointer to this bar, so they go before it is torn down. The
    // panels then drop their controls, so a realignment during the base's teardown finds nothing
    // to place.
    win32::WithdrawWindowParts(this);
    for (auto& p : FPanels)
        p->FControl = nullptr;
    TCustomControl::BeforeDestruction();
}

void TStatusBar::CreateParams(TCreateParams& params) {
    TCustomControl::CreateParams(params);
    // Keeps Paint from drawing over the controls that sit in panels.
    params.Style |= WS_CLIPCHILDREN;
    params.WinClassName = "TStatusBar";
}

TStatusPanel* TStatusBar::Panels(int32_t index) const {
    if (index < 0 || index >= PanelCount())
        throw EListError("Panel index out of bounds (" + IntToStr(index) + ")");
    return FPanels[index].get();
}

// The bar owns the panel. The returned pointer stays good until DeletePanel or the end of the bar,
// even as the vector grows, since growth moves the unique_ptrs and not the panels.
TStatusPanel* TStatusBar::AddPanel() {
    FPanels.push_back(std::unique_ptr<TStatusPanel>(new TStatusPanel(this)));
    PanelChanged(true);
    return FPanels.back().get();
}

void TStatusBar::DeletePanel(int32_t index) {
    // Called for its range check: a bad index throws before the erase.
    Panels(index);
    FPanels.erase(FPanels.begin() + index);
    PanelChanged(true);
}

// Walks from the left, adding up sizes and shares of the spare width. With a client width of 200
// and 14 kept for the grip, 186 is usable; a fixed panel of 50 and a stretching one of 50 leave 86
// spare, so the second spans 50 to 186.
TRect TStatusBar::PanelRect(int32_t index) const {
    Panels(index);
    const TRect client = ClientRect();
    const int32_t usable = std::max(0, client.Width() - (SizeGrip ? GripWidth : 0));
    int32_t fixed = 0;
    int32_t priorities = 0;
    for (const auto& p : FPanels) {
        fixed += p->FSize;
        priorities += p->FStretchPriority;
    }
    const int32_t spare = std::max(0, usable - fixed);
    int32_t x = 0;
    int32_t given = 0;
    int32_t seenPriority = 0;
    for (int32_t i = 0; i < PanelCount(); ++i) {
        const TStatusPanel& p = *FPanels[i];
        int32_t width = p.FSize;
        if (p.FStretchPriority > 0 && priorities > 0) {
            // Shares by priority; the rounding remainder goes to the last stretching panel.
            seenPriority += p.FStretchPriority;
            // Taking the share of the running total and subtracting what was already given keeps
            // the sum exact: 100 spare over three panels of priority 1 gives 33, 33 and 34. The
            // product is formed in 64 bits because it can exceed 32.
            const int32_t share =
                static_cast<int32_t>(static_cast<int64_t>(spare) * seenPriority / priorities) - given;
            given += share;
            width += share;
        }
        if (i == index) return Rect(x, client.Top, std::min(x + width, usable), client.Bottom);
        x += width;
    }
    return {};
}

void TStatusBar::PlaceControls() {
    for (int32_t i = 0; i < PanelCount(); ++i) {
        TControl* c = FPanels[i]->FControl;
        if (!c) continue;
        bool child = false;
        // Compares addresses and does not read through c, because the control may no longer exist.
        for (int32_t k = 0; k < ControlCount(); ++k)
            child = child || Controls(k) == c;
        if (!child) {
            // The control was moved away or freed: the panel lets go of it.
            FPanels[i]->FControl = nullptr;
            continue;
        }
        const TRect r = PanelRect(i);
        c->SetBounds(r.Left + 2, r.Top + 2, std::max(0, r.Width() - 4), std::max(0, r.Height() - 4));
    }
}

void TStatusBar::AlignControls(TControl* control, TRect& rect) {
    // The base goes first, so the panels' rectangles have the last word on the controls inside
    // them.
    TCustomControl::AlignControls(control, rect);
    PlaceControls();
}

void TStatusBar::PanelChanged(bool layout) {
    if (layout) PlaceControls();
    Invalidate();
}

void TStatusBar::Paint() {
    TCanvas* c = Canvas();
    const TRect client = ClientRect();
    c->FillRect(client);
    for (int32_t i = 0; i < PanelCount(); ++i) {
        const TStatusPanel& p = *FPanels[i];
        TRect r = PanelRect(i);
        // Panels past the usable width come out empty or negative: with 136 usable, a fourth panel
        // of size 50 starts at 150 but is cut at 136.
        if (r.Width() <= 0) continue;
        DrawBorder(c, r, true, false);
        // The control covers the panel, so no caption is drawn beneath it.
        if (p.FControl) continue;
        // DT_NOPREFIX draws an ampersand as it stands, and a caption too long for its panel ends
        // in an ellipsis.
        UINT format = DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS;
        format |= p.FAlignment == taCenter ? DT_CENTER : p.FAlignment == taRightJustify ? DT_RIGHT : DT_LEFT;
        DrawCaption(c, {r.Left + 2, r.Top, r.Right - 2, r.Bottom}, p.FCaption, format, FEnabled);
    }
    if (SizeGrip) {
        // The size grip: diagonal ridges in the bottom-right corner.
        TPen* pen = c->Pen();
        for (int32_t k = 0; k < 3; ++k) {
            // The ridges lie 4, 8 and 12 pixels from the corner, within the 14 that PanelRect
            // leaves free. Each is one light line followed by two dark ones.
            const int32_t d = 4 + k * 4;
            pen->SetColor(clBtnHighlight);
            c->MoveTo(client.Right - d, client.Bottom - 1);
            c->LineTo(client.Right, client.Bottom - d - 1);
            pen->SetColor(clBtnShadow);
            c->MoveTo(client.Right - d + 1, client.Bottom - 1);
            c->LineTo(client.Right, client.Bottom - d);
            c->MoveTo(client.Right - d + 2, client.Bottom - 1);
            c->LineTo(client.Right, client.Bottom - d + 1);
        }
    }
}

} // namespace tbx
