// The process-wide holder of the four modeless dialogs that follow the active 3D view: lighting, projection,
// orientations and visibility. Each dialog is made without a parent window on first show, kept while its
// window lives, and made afresh when the user closed it. Every view hands itself to the open dialogs when
// its camera or attributes change, and tells them when it goes, so no dialog keeps a destroyed view.
//
// A dialog class joins its slot once at start-up with Plug<Dialog>(slot). The class needs a default
// constructor that makes its modeless window, SetView(CFieldscope*) and OnViewDestroyed(CFieldscope*).
#pragma once

#include <array>
#include <functional>
#include <memory>

#include "platform/mfc/Dialog.h"

class CFieldscope;

class ViewDialogHolder {
public:
    enum Slot { Lighting, Projection, Orientations, Visibility, SlotCount };

    static ViewDialogHolder& Instance();

    ViewDialogHolder(const ViewDialogHolder&) = delete;
    ViewDialogHolder& operator=(const ViewDialogHolder&) = delete;

    template <class Dialog> void Plug(Slot slot) {
        Kind& kind = m_kinds[slot];
        kind.make = [] { return std::unique_ptr<CDialog>(new Dialog); };
        kind.setView = [](CDialog& d, CFieldscope* view) { static_cast<Dialog&>(d).SetView(view); };
        kind.viewGone = [](CDialog& d, CFieldscope* view) { static_cast<Dialog&>(d).OnViewDestroyed(view); };
    }
    // Whether a dialog class joined the slot.
    bool IsPlugged(Slot slot) const { return static_cast<bool>(m_kinds[slot].make); }

    // The slot's dialog (null when it has none); its window may be gone.
    CDialog* Dialog(Slot slot) const { return m_dialogs[slot].get(); }

    // A dialog whose window is gone is deleted; a missing one is made; then it is attached to the view and
    // shown. Answers the dialog, or null when the slot has no dialog class or its window could not be made.
    CDialog* Show(Slot slot, CFieldscope* view);
    CDialog* ShowLightingDialog(CFieldscope* view) { return Show(Lighting, view); }
    CDialog* ShowProjectionDialog(CFieldscope* view) { return Show(Projection, view); }
    CDialog* ShowOrientationsDialog(CFieldscope* view) { return Show(Orientations, view); }
    CDialog* ShowVisibilityDialog(CFieldscope* view) { return Show(Visibility, view); }

    // Attaches each dialog that has a window to the view: projection, lighting, orientations, visibility.
    void RefreshAll(CFieldscope* view);
    // Tells every dialog the view goes.
    void OnViewDestroyed(CFieldscope* view);

    // Destroys the window when it exists, deletes the dialog and forgets it.
    void Destroy(Slot slot);
    void DestroyLightingDialog() { Destroy(Lighting); }
    void DestroyOrientationsDialog() { Destroy(Orientations); }
    void DestroyVisibilityDialog() { Destroy(Visibility); }
    // Projection, lighting, orientations, visibility.
    void DestroyAll();

    // The order RefreshAll and DestroyAll walk the slots in.
    static constexpr std::array<Slot, SlotCount> kOrder = {Projection, Lighting, Orientations, Visibility};

private:
    ViewDialogHolder() = default;
    ~ViewDialogHolder();

    struct Kind {
        std::function<std::unique_ptr<CDialog>()> make;
        std::function<void(CDialog&, CFieldscope*)> setView;
        std::function<void(CDialog&, CFieldscope*)> viewGone;
    };
    std::array<Kind, SlotCount> m_kinds;
    std::array<std::unique_ptr<CDialog>, SlotCount> m_dialogs;
};
