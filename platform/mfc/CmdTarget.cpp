/*
 * Routes commands, interface updates and control notifications to handlers by searching message
 * maps from the object's own class up to the root. OnCmdMsg does the search and either runs the
 * match or just reports it. CCmdUI::DoUpdate uses both forms: it first asks for an update handler,
 * then, if nothing decided the enabled state, checks whether the command itself has a handler. The
 * wait cursor calls share one stack across all targets and must be paired.
 */
#include "platform/mfc/CmdTarget.h"

#include <vector>

#include "platform/mfc/AfxMenu.h"
#include "platform/mfc/Wnd.h"
#include "platform/win32/Input.h"
#include "platform/win32/Menu.h"

namespace {

// Both ends are included; an entry for a single id has the same value in nID and nLastID.
bool InRange(UINT id, const AFX_MSGMAP_ENTRY& e) {
    return id >= e.nID && id <= e.nLastID;
}

bool Matches(const AFX_MSGMAP_ENTRY& e, UINT nID, int nCode) {
    if (!InRange(nID, e)) return false;
    switch (e.nKind) {
    case AfxEntryKind::Update:
        return nCode == CN_UPDATE_COMMAND_UI;
    case AfxEntryKind::Command:
        // Code 0 covers menu commands and BN_CLICKED alike, so ON_COMMAND also catches a button's
        // click.
        return nCode != CN_UPDATE_COMMAND_UI && HIWORD(static_cast<UINT>(nCode)) != AFX_NOTIFY_FLAG &&
               e.nMessage == static_cast<UINT>(nCode);
    case AfxEntryKind::Notify:
        // Only the low words are compared, because the high word of nCode carries the flag.
        // NM_CLICK is -2, so it arrives as 0x004EFFFE and matches an entry's 0xFFFFFFFE through
        // 0xFFFE.
        return nCode != CN_UPDATE_COMMAND_UI && HIWORD(static_cast<UINT>(nCode)) == AFX_NOTIFY_FLAG &&
               LOWORD(e.nMessage) == LOWORD(static_cast<UINT>(nCode));
    // Window message and registered message entries share the same tables but are not reached
    // through OnCmdMsg.
    default:
        return false;
    }
}

std::vector<HCURSOR>& WaitCursors() {
    static std::vector<HCURSOR> stack;
    return stack;
}

} // namespace

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() {
    // The root map is empty and has no base, which ends every walk up the chain.
    static const std::vector<AFX_MSGMAP_ENTRY> entries;
    static const AFX_MSGMAP map = {nullptr, &entries};
    return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const {
    return GetThisMessageMap();
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    for (const AFX_MSGMAP* map = GetMessageMap(); map;
         map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY& e : *map->lpEntries) {
            if (!Matches(e, nID, nCode)) continue;
            // A query stops before the handler runs, so an ON_COMMAND_EX handler counts as present
            // even if it would decline.
            if (pHandlerInfo) {
                pHandlerInfo->pTarget = this;
                return TRUE;
            }
            AFX_MSGCALL call;
            call.message = e.nKind == AfxEntryKind::Notify ? WM_NOTIFY : WM_COMMAND;
            call.nID = nID;
            // For a notification this must point to an AFX_NOTIFY, since the ON_NOTIFY thunks read
            // it without a null check.
            call.pExtra = pExtra;
            if (e.nKind == AfxEntryKind::Update) {
                auto* ui = static_cast<CCmdUI*>(pExtra);
                if (!ui) return FALSE;
                // Reset for each handler. One that calls ContinueRouting makes this return FALSE
                // at once, without trying the base maps, so the caller may go on to another
                // target.
                ui->m_bContinueRouting = false;
                e.pfn(this, call);
                return ui->m_bContinueRouting ? FALSE : TRUE;
            }
            // An extended handler that declines lets the search go on to the base maps.
            if (e.pfn(this, call) == -1) continue;
            return TRUE;
        }
    }
    return FALSE;
}

void CCmdTarget::BeginWaitCursor() {
    // The previous cursor is saved, so calls nest: after two Begins the first End restores the
    // wait cursor and the second the original.
    WaitCursors().push_back(SetCursor(LoadCursor(nullptr, IDC_WAIT)));
}

void CCmdTarget::EndWaitCursor() {
    if (WaitCursors().empty()) return;
    SetCursor(WaitCursors().back());
    WaitCursors().pop_back();
}

void CCmdTarget::RestoreWaitCursor() {
    // Shows the wait cursor again if something changed it meanwhile; the stack stays as it is, so
    // no extra End is needed.
    if (!WaitCursors().empty()) SetCursor(LoadCursor(nullptr, IDC_WAIT));
}

// ---- CCmdUI --------------------------------------------------------------------------------------------

void CCmdUI::Enable(BOOL bOn) {
    if (m_pMenu) {
        if (!m_pSubMenu)
            ::EnableMenuItem(m_pMenu->m_hMenu, m_nIndex, MF_BYPOSITION | (bOn ? MF_ENABLED : MF_GRAYED));
    } else if (m_pOther) {
        // Focus never stays on a window that is being disabled.
        if (!bOn && GetFocus() == m_pOther->m_hWnd) SetFocus(GetParent(m_pOther->m_hWnd));
        m_pOther->EnableWindow(bOn);
    }
    // Set even when a submenu item was left alone: it tells DoUpdate that the enabled state has
    // been decided.
    m_bEnableChanged = true;
}

void CCmdUI::SetCheck(int nCheck) {
    if (m_pMenu && !m_pSubMenu)
        ::CheckMenuItem(m_pMenu->m_hMenu, m_nIndex, MF_BYPOSITION | (nCheck ? MF_CHECKED : MF_UNCHECKED));
}

void CCmdUI::SetRadio(BOOL bOn) {
    if (!m_pMenu || m_pSubMenu) return;
    if (bOn)
        ::CheckMenuRadioItem(m_pMenu->m_hMenu, m_nIndex, m_nIndex, m_nIndex, MF_BYPOSITION);
    else
        ::CheckMenuItem(m_pMenu->m_hMenu, m_nIndex, MF_BYPOSITION | MF_UNCHECKED);
}

void CCmdUI::SetText(LPCTSTR lpszText) {
    const CString text(lpszText);
    if (m_pMenu) {
        if (m_pSubMenu) return;
        // ModifyMenuW replaces the item's flags along with its text, so the check, grey and
        // default states are read first and passed back in.
        const UINT state = ::GetMenuState(m_pMenu->m_hMenu, m_nIndex, MF_BYPOSITION) &
                           (MF_CHECKED | MF_GRAYED | MF_DISABLED | MFT_RADIOCHECK | MF_DEFAULT);
        ::ModifyMenuW(m_pMenu->m_hMenu, m_nIndex, MF_BYPOSITION | MF_STRING | state, m_nID,
                      text.Wide().c_str());
    } else if (m_pOther) {
        m_pOther->SetWindowText(text);
    }
}

BOOL CCmdUI::DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler) {
    if (!pTarget) return FALSE;
    m_bEnableChanged = false;
    const BOOL handled = pTarget->OnCmdMsg(m_nID, CN_UPDATE_COMMAND_UI, this, nullptr);
    // A handler that only set a check or text leaves the flag false, so the enabled state still
    // follows the command handler. With ON_COMMAND for 41005 and no update handler, the query
    // finds it and the item is enabled; with neither it is greyed.
    if (bDisableIfNoHndler && !m_bEnableChanged) {
        AFX_CMDHANDLERINFO info;
        Enable(pTarget->OnCmdMsg(m_nID, CN_COMMAND, this, &info));
    }
    return handled;
}
