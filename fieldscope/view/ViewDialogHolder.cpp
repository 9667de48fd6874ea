/*
 * Makes, shows, refreshes and destroys one dialog per slot through the functions plugged in for
 * that slot. A dialog object can outlive its window, so the window is tested as well as the
 * pointer.
 */
#include "fieldscope/view/ViewDialogHolder.h"

namespace {

bool HasWindow(const CDialog* dialog) {
    return dialog && dialog->m_hWnd && ::IsWindow(dialog->m_hWnd);
}

} // namespace

ViewDialogHolder& ViewDialogHolder::Instance() {
    static ViewDialogHolder holder;
    return holder;
}

ViewDialogHolder::~ViewDialogHolder() {
    DestroyAll();
}

CDialog* ViewDialogHolder::Show(Slot slot, CFieldscope* view) {
    std::unique_ptr<CDialog>& dialog = m_dialogs[slot];
    // The user closed it: the object stayed, its window did not.
    if (dialog && !HasWindow(dialog.get())) dialog.reset();
    const Kind& kind = m_kinds[slot];
    if (!dialog) {
        if (!kind.make) return nullptr;
        dialog = kind.make();
        if (!HasWindow(dialog.get())) {
            dialog.reset();
            return nullptr;
        }
    }
    kind.setView(*dialog, view);
    dialog->ShowWindow(SW_SHOW);
    return dialog.get();
}

void ViewDialogHolder::RefreshAll(CFieldscope* view) {
    for (Slot slot : kOrder)
        if (HasWindow(m_dialogs[slot].get())) m_kinds[slot].setView(*m_dialogs[slot], view);
}

// No window test here: a dialog whose window was closed may still hold the view's pointer.
void ViewDialogHolder::OnViewDestroyed(CFieldscope* view) {
    for (Slot slot : kOrder)
        if (m_dialogs[slot]) m_kinds[slot].viewGone(*m_dialogs[slot], view);
}

void ViewDialogHolder::Destroy(Slot slot) {
    // The slot is emptied first, so code running during DestroyWindow finds it null. The object is
    // deleted on return.
    std::unique_ptr<CDialog> dialog = std::move(m_dialogs[slot]);
    if (HasWindow(dialog.get())) dialog->DestroyWindow();
}

void ViewDialogHolder::DestroyAll() {
    for (Slot slot : kOrder)
        Destroy(slot);
}
