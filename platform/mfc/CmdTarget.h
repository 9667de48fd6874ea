// Message maps and command targets. A class's message map is a table of entries (a window message, a
// command id or id range, a control or notification code) with the member each calls; the map names its
// base class's map, and a lookup walks from the object's own class to the root. The entry macros unpack the
// message parameters into the handler's own arguments, so a handler reads `OnSize(nType, cx, cy)`, not
// wParam and lParam.
//
//   // header                               // source
//   class CMyView : public CWnd {            BEGIN_MESSAGE_MAP(CMyView, CWnd)
//       DECLARE_MESSAGE_MAP()                    ON_WM_SIZE()
//   protected:                                   ON_COMMAND(41005, OnFitall)
//       afx_msg void OnSize(UINT, int, int);     ON_UPDATE_COMMAND_UI(41005, OnUpdateFitall)
//       ...                                  END_MESSAGE_MAP()
//
// Commands (WM_COMMAND from menus, accelerators and controls) go through OnCmdMsg, which a class may
// override to route a command on to other targets (a view to its document, a frame to its view).
#pragma once

#include <vector>

#include "platform/mfc/CString.h"
#include "platform/mfc/RuntimeClass.h"
#include "platform/win32/WinTypes.h"
#include "platform/win32/WinUser.h"

#define afx_msg

class CCmdTarget;
class CCmdUI;
class CMenu;
class CWnd;

// Notification codes of OnCmdMsg: a command, or the request to update its user-interface item.
constexpr int CN_COMMAND = 0;
constexpr int CN_UPDATE_COMMAND_UI = -1;
// The code of a WM_NOTIFY notification in OnCmdMsg: MAKELONG(code, WM_NOTIFY) with the code's low word.
constexpr UINT AFX_NOTIFY_FLAG = WM_NOTIFY;

// What a map entry's thunk receives.
struct AFX_MSGCALL {
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    UINT nID = 0;
    void* pExtra = nullptr; // CCmdUI* for updates, the AFX_NOTIFY for notifications
};

using AFX_PMSG = LRESULT (*)(CCmdTarget* target, const AFX_MSGCALL& call);

enum class AfxEntryKind {
    Message,    // a window message (or a range of them)
    Registered, // a message whose id is registered at run time
    Command,    // WM_COMMAND with a control code (0: a menu or accelerator command)
    Update,     // the update of a command's user-interface item
    Notify,     // WM_NOTIFY with a notification code
};

struct AFX_MSGMAP_ENTRY {
    AfxEntryKind nKind = AfxEntryKind::Message;
    UINT nMessage = 0;     // Message: the first id; Command/Notify: the control or notification code
    UINT nLastMessage = 0; // Message: the last id of the range
    UINT nID = 0;          // Command, Update, Notify: the first id of the range
    UINT nLastID = 0;
    const UINT* pnRegistered = nullptr;
    AFX_PMSG pfn = nullptr;
};

struct AFX_MSGMAP {
    const AFX_MSGMAP* (*pfnGetBaseMap)() = nullptr;
    const std::vector<AFX_MSGMAP_ENTRY>* lpEntries = nullptr;
};

// Filled by OnCmdMsg when a caller only asks whether a handler exists.
struct AFX_CMDHANDLERINFO {
    CCmdTarget* pTarget = nullptr;
};

struct AFX_NOTIFY {
    LRESULT* pResult = nullptr;
    struct NMHDR* pNMHDR = nullptr;
};

class CCmdTarget : public CObject {
    DECLARE_DYNAMIC(CCmdTarget)
public:
    CCmdTarget() = default;
    ~CCmdTarget() override = default;

    // Runs the handler of the command id and code along this object's message map. With pHandlerInfo it
    // only answers whether there is one. Answers whether the command was handled.
    virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);

    static const AFX_MSGMAP* GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;

    void BeginWaitCursor();
    void EndWaitCursor();
    void RestoreWaitCursor();
};

// The user-interface item of a command being updated: a menu item (m_pMenu, m_nIndex) or another kind of
// item (m_pOther). A handler sets its state; an item nobody handles is greyed when no command handler
// exists for it either.
class CCmdUI {
public:
    CCmdUI() = default;
    virtual ~CCmdUI() = default;

    UINT m_nID = 0;
    UINT m_nIndex = 0;
    CMenu* m_pMenu = nullptr;
    CMenu* m_pSubMenu = nullptr;
    CWnd* m_pOther = nullptr;
    UINT m_nIndexMax = 0;
    bool m_bEnableChanged = false;
    bool m_bContinueRouting = false;

    virtual void Enable(BOOL bOn = TRUE);
    virtual void SetCheck(int nCheck = 1); // 0 off, 1 on
    virtual void SetRadio(BOOL bOn = TRUE);
    virtual void SetText(LPCTSTR lpszText);
    void ContinueRouting() { m_bContinueRouting = true; }

    // Asks the target (through its OnCmdMsg) to update the item. Answers whether a handler took it.
    BOOL DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler);
};

namespace afx {

template <class T, class F> LRESULT Invoke(CCmdTarget* target, const AFX_MSGCALL& call) {
    T* object = dynamic_cast<T*>(target);
    return object ? F{}(object, call) : 0;
}

template <class T, class F>
AFX_MSGMAP_ENTRY Entry(AfxEntryKind kind, UINT message, UINT lastMessage, UINT id, UINT lastId,
                       const UINT* registered, F) {
    return {kind, message, lastMessage, id, lastId, registered, &Invoke<T, F>};
}

} // namespace afx

// ---- Declaring and defining maps ----------------------------------------------------------------------
#define DECLARE_MESSAGE_MAP()                                                                                \
public:                                                                                                      \
    static const AFX_MSGMAP* GetThisMessageMap();                                                            \
    const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                               \
    const AFX_MSGMAP* theClass::GetMessageMap() const {                                                      \
        return GetThisMessageMap();                                                                          \
    }                                                                                                        \
    const AFX_MSGMAP* theClass::GetThisMessageMap() {                                                        \
        using ThisClass [[maybe_unused]] = theClass;                                                         \
        using TheBaseClass = baseClass;                                                                      \
        static const std::vector<AFX_MSGMAP_ENTRY> _messageEntries = {

#define END_MESSAGE_MAP()                                                                                    \
    }                                                                                                        \
    ;                                                                                                        \
    static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries};               \
    return &messageMap;                                                                                      \
    }

// The body sees `p` (the object) and `c` (the AFX_MSGCALL).
#define AFX_THUNK(body) [](ThisClass* p, [[maybe_unused]] const AFX_MSGCALL& c) -> LRESULT { body }

#define AFX_MSG_ENTRY(msg, body)                                                                             \
    afx::Entry<ThisClass>(AfxEntryKind::Message, msg, msg, 0, 0, nullptr, AFX_THUNK(body)),

// ---- Commands -------------------------------------------------------------------------------------------
#define ON_COMMAND(id, memberFxn)                                                                            \
    afx::Entry<ThisClass>(AfxEntryKind::Command, 0, 0, id, id, nullptr, AFX_THUNK(p->memberFxn(); return 0;)),
#define ON_COMMAND_RANGE(id, idLast, memberFxn)                                                              \
    afx::Entry<ThisClass>(AfxEntryKind::Command, 0, 0, id, idLast, nullptr,                                  \
                          AFX_THUNK(p->memberFxn(c.nID); return 0;)),
// A handler that answers whether it handled the command; false lets routing go on.
#define ON_COMMAND_EX(id, memberFxn)                                                                         \
    afx::Entry<ThisClass>(AfxEntryKind::Command, 0, 0, id, id, nullptr,                                      \
                          AFX_THUNK(return p->memberFxn(c.nID) ? 1 : -1;)),
#define ON_UPDATE_COMMAND_UI(id, memberFxn)                                                                  \
    afx::Entry<ThisClass>(AfxEntryKind::Update, 0, 0, id, id, nullptr,                                       \
                          AFX_THUNK(p->memberFxn(static_cast<CCmdUI*>(c.pExtra)); return 0;)),
#define ON_UPDATE_COMMAND_UI_RANGE(id, idLast, memberFxn)                                                    \
    afx::Entry<ThisClass>(AfxEntryKind::Update, 0, 0, id, idLast, nullptr,                                   \
                          AFX_THUNK(p->memberFxn(static_cast<CCmdUI*>(c.pExtra)); return 0;)),
// A control's notification code (BN_CLICKED, EN_CHANGE ...) through WM_COMMAND.
#define ON_CONTROL(wNotifyCode, id, memberFxn)                                                               \
    afx::Entry<ThisClass>(AfxEntryKind::Command, static_cast<UINT>(wNotifyCode), 0, id, id, nullptr,         \
                          AFX_THUNK(p->memberFxn(); return 0;)),
#define ON_CONTROL_RANGE(wNotifyCode, id, idLast, memberFxn)                                                 \
    afx::Entry<ThisClass>(AfxEntryKind::Command, static_cast<UINT>(wNotifyCode), 0, id, idLast, nullptr,     \
                          AFX_THUNK(p->memberFxn(c.nID); return 0;)),
// WM_NOTIFY: void memberFxn(NMHDR* pNotifyStruct, LRESULT* pResult).
#define ON_NOTIFY(wNotifyCode, id, memberFxn)                                                                \
    afx::Entry<ThisClass>(AfxEntryKind::Notify, static_cast<UINT>(wNotifyCode), 0, id, id, nullptr,          \
                          AFX_THUNK(auto* n = static_cast<AFX_NOTIFY*>(c.pExtra);                            \
                                    p->memberFxn(n->pNMHDR, n->pResult); return 0;)),
#define ON_NOTIFY_RANGE(wNotifyCode, id, idLast, memberFxn)                                                  \
    afx::Entry<ThisClass>(AfxEntryKind::Notify, static_cast<UINT>(wNotifyCode), 0, id, idLast, nullptr,      \
                          AFX_THUNK(auto* n = static_cast<AFX_NOTIFY*>(c.pExtra);                            \
                                    p->memberFxn(c.nID, n->pNMHDR, n->pResult); return 0;)),

// ---- Any message ----------------------------------------------------------------------------------------
// LRESULT memberFxn(WPARAM, LPARAM).
#define ON_MESSAGE(message, memberFxn) AFX_MSG_ENTRY(message, return p->memberFxn(c.wParam, c.lParam);)
// The id is read from the variable when a message arrives, as it is registered at run time.
#define ON_REGISTERED_MESSAGE(nMessageVariable, memberFxn)                                                   \
    afx::Entry<ThisClass>(AfxEntryKind::Registered, 0, 0, 0, 0, &(nMessageVariable),                         \
                          AFX_THUNK(return p->memberFxn(c.wParam, c.lParam);)),
