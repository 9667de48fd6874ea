// Timers, panels and notebooks.
#include "platform/vcl/ExtCtrls.h"

#include <algorithm>

#include "platform/vcl/Forms.h"
#include "platform/win32/Errors.h"

namespace vcl {

// ---- TTimer ----------------------------------------------------------------------------------------------

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner) {}

TTimer::~TTimer() {
    KillIt();
}

// The window procedure holds this, so the window goes before the component begins to come apart.
// The destructor calls KillIt again, which finds FWindow null and does nothing more.
void TTimer::BeforeDestruction() {
    KillIt();
    TComponent::BeforeDestruction();
}

// The window may already be gone by other means, hence IsWindow. Clearing FWindow lets a later
// UpdateTimer create a new one.
void TTimer::KillIt() {
    if (FWindow && IsWindow(FWindow)) {
        KillTimer(FWindow, 1);
        DestroyWindow(FWindow);
    }
    FWindow = nullptr;
    FRunning = false;
}

void TTimer::SetEnabled(bool v) {
    if (v == FEnabled) return;
    FEnabled = v;
    UpdateTimer();
}

// A new interval restarts the wait from zero; setting the same value again returns early and
// leaves the running period alone.
void TTimer::SetInterval(uint32_t v) {
    if (v == FInterval) return;
    FInterval = v;
    UpdateTimer();
}

// The handler is stored first because UpdateTimer looks at OnTimer to decide whether to run. An
// empty handler therefore stops the timer.
void TTimer::SetOnTimer(TNotifyEvent handler) {
    OnTimer = std::move(handler);
    UpdateTimer();
}

// Stops the timer, then starts it again only if it is enabled, has an interval and a handler, and
// is not being destroyed. FEnabled is what was asked for, FRunning what is in effect. A stopped
// timer keeps its window for the next start.
void TTimer::UpdateTimer() {
    if (FWindow && IsWindow(FWindow)) KillTimer(FWindow, 1);
    FRunning = false;
    if (!FEnabled || FInterval == 0 || !OnTimer || ComponentState().Contains(csDestroying)) return;
    if (!FWindow || !IsWindow(FWindow)) {
        const std::string cls = RegisterControlClass("TTimerWindow", 0);
        // The window is never shown; it exists to receive WM_TIMER.
        FWindow =
            CreateWindowEx(0, cls.c_str(), "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
        win32::SetWindowProc(FWindow, [this](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
            if (m == WM_TIMER && w == 1) {
                // KillTimer does not take back a WM_TIMER already in the queue, so a late one is
                // dropped here when the timer has stopped.
                if (FRunning && OnTimer) {
                    try {
                        OnTimer(this);
                    } catch (const win32::Error&) {
                        throw;
                    } catch (const Exception& e) {
                        Application->HandleException(this, e);
                    }
                }
                return 0;
            }
            return DefWindowProc(h, m, w, l);
        });
    }
    if (!SetTimer(FWindow, 1, FInterval, nullptr)) throw EOutOfResources("Not enough timers available");
    // Set only once SetTimer has succeeded; after the throw above FRunning stays false although
    // FEnabled is true.
    FRunning = true;
}

// ---- TPanel ----------------------------------------------------------------------------------------------

TPanel::TPanel(TComponent* AOwner) : TCustomControl(AOwner) {
    ControlStyle = {csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csOpaque, csDoubleClicks};
    SetBoundsFields(0, 0, 185, 41);
    FColor = clBtnFace;
}

void TPanel::CreateParams(TCreateParams& params) {
    TCustomControl::CreateParams(params);
    // Keeps the fill in Paint from drawing over the child windows.
    params.Style |= WS_CLIPCHILDREN;
    params.WinClassName = "TPanel";
}

// The inset must match the steps in Paint, or aligned children would cover the bevels. With
// BorderWidth 2, BevelWidth 1 and only an outer bevel it is 3, so a client area of 185 by 41
// leaves 179 by 35.
void TPanel::AdjustClientRect(TRect& rect) {
    int32_t inset = BorderWidth;
    if (BevelOuter != TPanelBevel::bvNone) inset += BevelWidth;
    if (BevelInner != TPanelBevel::bvNone) inset += BevelWidth;
    rect.Left += inset;
    rect.Top += inset;
    rect.Right -= inset;
    rect.Bottom -= inset;
}

void TPanel::Paint() {
    TCanvas* c = Canvas();
    TRect r = ClientRect();
    c->FillRect(r);
    if (BevelOuter != TPanelBevel::bvNone) {
        // bvSpace draws nothing but still takes up its BevelWidth.
        if (BevelOuter != TPanelBevel::bvSpace)
            DrawBevel(c, r, BevelOuter == TPanelBevel::bvRaised, BevelWidth);
        r = {r.Left + BevelWidth, r.Top + BevelWidth, r.Right - BevelWidth, r.Bottom - BevelWidth};
    }
    r = {r.Left + BorderWidth, r.Top + BorderWidth, r.Right - BorderWidth, r.Bottom - BorderWidth};
    if (BevelInner != TPanelBevel::bvNone) {
        if (BevelInner != TPanelBevel::bvSpace)
            DrawBevel(c, r, BevelInner == TPanelBevel::bvRaised, BevelWidth);
        r = {r.Left + BevelWidth, r.Top + BevelWidth, r.Right - BevelWidth, r.Bottom - BevelWidth};
    }
    // DT_VCENTER works only together with DT_SINGLELINE.
    UINT format = DT_VCENTER | DT_SINGLELINE;
    format |= Alignment == taCenter ? DT_CENTER : Alignment == taRightJustify ? DT_RIGHT : DT_LEFT;
    DrawCaption(c, r, FText, format, FEnabled);
}

// ---- TNotebook -------------------------------------------------------------------------------------------

TPage::TPage(TNotebook* notebook, const std::string& caption) : TCustomControl(notebook) {
    // Pages start hidden; SetPageIndex shows the one selected.
    FVisible = false;
    FText = caption;
    SetAlign(alClient);
    ControlStyle.Include(csAcceptsControls);
    SetParentColor(true);
}

void TPage::CreateParams(TCreateParams& params) {
    TCustomControl::CreateParams(params);
    params.Style |= WS_CLIPCHILDREN;
    params.WinClassName = "TPage";
}

TNotebook::TNotebook(TComponent* AOwner) : TCustomControl(AOwner) {
    SetBoundsFields(0, 0, 150, 150);
    FColor = clBtnFace;
    // Controls go on the pages, which include this style, and not on the notebook itself.
    ControlStyle.Exclude(csAcceptsControls);
}

void TNotebook::CreateParams(TCreateParams& params) {
    TCustomControl::CreateParams(params);
    params.Style |= WS_CLIPCHILDREN;
    params.WinClassName = "TNotebook";
}

TPage* TNotebook::Pages(int32_t index) const {
    if (index < 0 || index >= PageCount())
        throw EListError("Page index out of bounds (" + IntToStr(index) + ")");
    return FPages[index];
}

TPage* TNotebook::AddPage(const std::string& caption) {
    auto* page = new TPage(this, caption);
    page->SetParent(this);
    FPages.push_back(page);
    // The first page is selected at once, which also fires OnPageChanged. It has to be in FPages
    // by then, because SetPageIndex shows it from there.
    if (FPageIndex < 0) SetPageIndex(0);
    return page;
}

// An index out of range is ignored here, where Pages throws. The new page is shown in front before
// the old one is hidden, so one page is up throughout, and OnPageChanged already sees the new
// index.
void TNotebook::SetPageIndex(int32_t index) {
    if (index < 0 || index >= PageCount() || index == FPageIndex) return;
    const int32_t old = FPageIndex;
    FPageIndex = index;
    FPages[index]->Show();
    FPages[index]->BringToFront();
    if (old >= 0) FPages[old]->Hide();
    if (OnPageChanged) OnPageChanged(this);
}

std::string TNotebook::ActivePage() const {
    return FPageIndex >= 0 ? FPages[FPageIndex]->Caption() : std::string();
}

// The comparison ignores case, and the first of several pages with the same caption wins. If none
// matches, the current page stays and the call throws.
void TNotebook::SetActivePage(const std::string& caption) {
    for (int32_t i = 0; i < PageCount(); ++i)
        if (SameText(FPages[i]->Caption(), caption)) {
            SetPageIndex(i);
            return;
        }
    throw EListError("The notebook has no page " + caption);
}

} // namespace vcl
