/*
 * Connects CWnd objects with window handles and routes window messages to message maps. A handle
 * has at most one permanent object, entered by Attach; for other windows FromHandle makes a
 * temporary wrapper. AfxWndProc finds the object, records the message for Default and calls
 * WindowProc, which tries OnWndMsg and falls back to DefWindowProc; after WM_NCDESTROY it detaches
 * the object and calls PostNcDestroy. CreateEx leaves a pending pointer so that the first message
 * can attach the object before the handle is returned. The maps, that pointer and the message
 * stack are statics shared by all windows.
 */
#include "platform/mfc/Wnd.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/mfc/AfxMenu.h"
#include "platform/mfc/Dc.h"
#include "platform/mfc/Module.h"
#include "platform/mfc/WinApp.h"
#include "platform/win32/Clipboard.h"
#include "platform/win32/CodePage.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/Input.h"
#include "platform/win32/Paint.h"
#include "platform/win32/Responder.h"
#include "platform/win32/Text.h"

namespace {

// Permanent entries point to objects owned elsewhere. Temporary entries own their wrappers, so a
// pointer to one is good only until its entry is dropped.
struct HandleMaps {
    std::map<HWND, CWnd*> Permanent;
    std::map<HWND, std::unique_ptr<CWnd>> Temporary;
};

HandleMaps& Maps() {
    static HandleMaps maps;
    return maps;
}

// The object being created: it takes the first message of the new window.
CWnd*& PendingCreate() {
    static CWnd* pending = nullptr;
    return pending;
}

// The message each object is handling, innermost last, for Default().
struct Current {
    CWnd* Wnd;
    MSG Msg;
};
std::vector<Current>& CurrentMessages() {
    static std::vector<Current> stack;
    return stack;
}

void DropTemporary(HWND hWnd) {
    auto& temp = Maps().Temporary;
    auto it = temp.find(hWnd);
    if (it == temp.end()) return;
    // The wrapper leaves the map before it is destroyed, and with its handle cleared the
    // destructor has nothing to release.
    std::unique_ptr<CWnd> gone = std::move(it->second);
    temp.erase(it);
    gone->m_hWnd = nullptr;
}

CWnd* MakeTemporary(HWND hWnd) {
    auto wrapper = std::make_unique<CWnd>();
    wrapper->m_hWnd = hWnd;
    CWnd* p = wrapper.get();
    Maps().Temporary[hWnd] = std::move(wrapper);
    // The wrapper goes with its window: it watches the window's last message.
    WNDPROC former = win32::GetWindowProc(hWnd);
    // The former procedure runs first and its answer is kept, so watching the window changes
    // nothing for the sender. If Attach has dropped the wrapper in the meantime, this procedure
    // may still be in the chain; DropTemporary then finds no entry and returns.
    win32::SetWindowProc(hWnd, [former](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        const LRESULT r = former ? CallWindowProc(former, h, m, w, l) : ::DefWindowProc(h, m, w, l);
        if (m == WM_NCDESTROY) DropTemporary(h);
        return r;
    });
    return p;
}

std::string ToAnsi(LPCTSTR text) {
    return text ? win32::Utf8ToAnsi(text) : std::string();
}

} // namespace

namespace afx {
CWnd* WndOf(HWND hWnd) {
    return CWnd::FromHandle(hWnd);
}
CMenu* MenuOf(HMENU hMenu) {
    return CMenu::FromHandle(hMenu);
}
} // namespace afx

// ---- The procedure
// -----------------------------------------------------------------------------------------

LRESULT AfxWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
    CWnd* wnd = CWnd::FromHandlePermanent(hWnd);
    // Messages arrive before CreateWindowEx has returned the handle, so the first one for an
    // unknown window is taken to belong to the object in creation.
    if (!wnd && PendingCreate()) {
        wnd = PendingCreate();
        // Cleared at once, so that a window created by one of this object's handlers is not
        // mistaken for it. CreateEx also reads the change as a sign that the object is attached.
        PendingCreate() = nullptr;
        wnd->Attach(hWnd);
    }
    if (!wnd) return ::DefWindowProc(hWnd, nMsg, wParam, lParam);

    MSG msg;
    msg.hwnd = hWnd;
    msg.message = nMsg;
    msg.wParam = wParam;
    msg.lParam = lParam;
    // Handlers can send further messages, so entries nest; the guard below removes this one on
    // every way out, exceptions included.
    CurrentMessages().push_back({wnd, msg});
    struct Pop {
        ~Pop() { CurrentMessages().pop_back(); }
    } pop;

    const LRESULT result = wnd->WindowProc(nMsg, wParam, lParam);
    // A handler may have detached or deleted the object, and its destructor takes it out of the
    // map. The pointer is therefore compared with the map before it is used again.
    if (nMsg == WM_NCDESTROY && CWnd::FromHandlePermanent(hWnd) == wnd) {
        // The window is gone: the object lets go of it, then may delete itself.
        wnd->Detach();
        wnd->m_pfnSuper = WNDPROC();
        // This must stay the last use of wnd, since an override may delete the object.
        wnd->PostNcDestroy();
    }
    return result;
}

LPCTSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor, HBRUSH hbrBackground, HICON hIcon) {
    static std::set<std::string> names;
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "Afx:%p:%x:%p:%p:%p", static_cast<void*>(AfxGetInstanceHandle()),
                  nClassStyle, static_cast<void*>(hCursor), static_cast<void*>(hbrBackground),
                  static_cast<void*>(hIcon));
    // The name is built from the instance and all four arguments, so equal arguments share one
    // window class. Elements of a std::set do not move, so the returned pointer stays good when
    // more names are added.
    const std::string& name = *names.insert(buffer).first;
    WNDCLASSEX existing;
    // The window system is asked, not the set, so a name seen before is registered again if its
    // class no longer exists.
    if (!GetClassInfoEx(AfxGetInstanceHandle(), name.c_str(), &existing)) {
        WNDCLASSEX wc;
        wc.style = nClassStyle;
        wc.lpfnWndProc = &AfxWndProc;
        wc.hInstance = AfxGetInstanceHandle();
        wc.hCursor = hCursor;
        wc.hbrBackground = hbrBackground;
        wc.hIcon = hIcon;
        wc.lpszClassName = name.c_str();
        RegisterClassEx(&wc);
    }
    return name.c_str();
}

// ---- The handle map
// ----------------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

CWnd::~CWnd() {
    // Only the object in the permanent map destroys the window. A temporary wrapper, or a CWnd
    // that merely borrows a handle, leaves it alone.
    if (m_hWnd && ::IsWindow(m_hWnd) && FromHandlePermanent(m_hWnd) == this) {
        // Destroyed with its object; PostNcDestroy is this class's by now, so nothing deletes twice.
        ::DestroyWindow(m_hWnd);
    }
    // When the destroy above ran through AfxWndProc the handle is already null; this handles an
    // object that still carries one.
    if (m_hWnd) Detach();
}

CWnd* CWnd::FromHandlePermanent(HWND hWnd) {
    auto it = Maps().Permanent.find(hWnd);
    return it == Maps().Permanent.end() ? nullptr : it->second;
}

CWnd* CWnd::FromHandle(HWND hWnd) {
    if (!hWnd) return nullptr;
    // The permanent object is preferred, then an existing wrapper, so repeated calls give the same
    // object while its entry lasts. Only a live window without either gets a new wrapper.
    if (CWnd* p = FromHandlePermanent(hWnd)) return p;
    auto& temp = Maps().Temporary;
    auto it = temp.find(hWnd);
    if (it != temp.end()) return it->second.get();
    if (!::IsWindow(hWnd)) return nullptr;
    // Windows forgotten without their last message (a reset window system) leave stale wrappers.
    for (auto i = temp.begin(); i != temp.end();) {
        if (!::IsWindow(i->first)) {
            i->second->m_hWnd = nullptr;
            i = temp.erase(i);
        } else {
            ++i;
        }
    }
    return MakeTemporary(hWnd);
}

BOOL CWnd::Attach(HWND hWndNew) {
    // One object per handle and one handle per object: a second Attach on either side is refused
    // and changes nothing.
    if (m_hWnd || !hWndNew || FromHandlePermanent(hWndNew)) return FALSE;
    // Deletes the temporary wrapper, so pointers that FromHandle gave out for this window earlier
    // are dead from here on.
    DropTemporary(hWndNew);
    // Stale entries of windows that went without a message never block a new object.
    for (auto i = Maps().Permanent.begin(); i != Maps().Permanent.end();)
        i = ::IsWindow(i->first) ? std::next(i) : Maps().Permanent.erase(i);
    m_hWnd = hWndNew;
    Maps().Permanent[hWndNew] = this;
    return TRUE;
}

HWND CWnd::Detach() {
    HWND h = m_hWnd;
    if (h) {
        auto it = Maps().Permanent.find(h);
        // The entry goes only if it names this object; a wrapper with the same handle must not
        // unmap the permanent one.
        if (it != Maps().Permanent.end() && it->second == this) Maps().Permanent.erase(it);
    }
    m_hWnd = nullptr;
    return h;
}

BOOL CWnd::SubclassWindow(HWND hWnd) {
    // Attach comes before the procedure is exchanged. In the other order AfxWndProc could get a
    // message without finding an object, and the window's former procedure would be bypassed.
    if (!::IsWindow(hWnd) || !Attach(hWnd)) return FALSE;
    WNDPROC former = win32::SetWindowProc(hWnd, &AfxWndProc);
    m_pfnSuper = former;
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent) {
    if (!pParent) return FALSE;
    HWND item = ::GetDlgItem(pParent->m_hWnd, static_cast<int>(nID));
    return item ? SubclassWindow(item) : FALSE;
}

HWND CWnd::UnsubclassWindow() {
    // Only a window taken over by SubclassWindow has a former procedure. For one created on
    // AfxWndProc this answers null and leaves the object attached.
    if (!m_hWnd || !m_pfnSuper) return nullptr;
    // Detach clears m_hWnd, so the procedure must be put back first.
    win32::SetWindowProc(m_hWnd, m_pfnSuper);
    m_pfnSuper = WNDPROC();
    return Detach();
}

// ---- Creation
// ----------------------------------------------------------------------------------------------

BOOL CWnd::PreCreateWindow(CREATESTRUCT& cs) {
    if (!cs.lpszClass)
        cs.lpszClass =
            AfxRegisterWndClass(CS_DBLCLKS, LoadCursor(nullptr, IDC_ARROW),
                                reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_WINDOW + 1)));
    return TRUE;
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, int x,
                    int y, int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam) {
    if (m_hWnd) return FALSE;
    CREATESTRUCT cs;
    cs.dwExStyle = dwExStyle;
    cs.lpszClass = lpszClassName;
    cs.lpszName = lpszWindowName;
    cs.style = static_cast<LONG>(dwStyle);
    cs.x = x;
    cs.y = y;
    cs.cx = nWidth;
    cs.cy = nHeight;
    cs.hwndParent = hWndParent;
    cs.hMenu = nIDorHMenu;
    cs.hInstance = AfxGetInstanceHandle();
    cs.lpCreateParams = lpParam;
    if (!PreCreateWindow(cs)) {
        // A refused creation ends like a destroyed window, so that a class which deletes itself in
        // PostNcDestroy is freed here too. The caller must not use such an object after FALSE.
        PostNcDestroy();
        return FALSE;
    }
    // A named local, because the pointer passed below must stay good throughout the call. A null
    // title is passed on as null, not as an empty string.
    const std::string name = ToAnsi(cs.lpszName);
    // The former value is put back afterwards, so a creation that starts inside another does not
    // lose the outer object.
    CWnd* const previous = PendingCreate();
    PendingCreate() = this;
    HWND hWnd = ::CreateWindowEx(cs.dwExStyle, cs.lpszClass, cs.lpszName ? name.c_str() : nullptr,
                                 static_cast<DWORD>(cs.style), cs.x, cs.y, cs.cx, cs.cy, cs.hwndParent,
                                 cs.hMenu, cs.hInstance, cs.lpCreateParams);
    // AfxWndProc clears the pointer when it attaches the object. If it still names this object, no
    // message came through there, which means the window class has a procedure of its own.
    const bool tookFirstMessage = PendingCreate() != this;
    PendingCreate() = previous;
    // A failed creation may already have run PostNcDestroy and deleted the object, so up to this
    // return its address is only compared and no member is read.
    if (!hWnd) return FALSE;
    // A window class of someone else's: the object takes the window over once it exists.
    if (!tookFirstMessage && !m_hWnd) SubclassWindow(hWnd);
    // False also when the window exists but this object does not hold it, for example after a
    // refused Attach.
    return m_hWnd == hWnd;
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle,
                    const RECT& rect, CWnd* pParentWnd, UINT nID, LPVOID lpParam) {
    // Edges become a position and a size: (10, 20, 110, 70) is 100 by 50 at (10, 20). For a child
    // window the menu parameter carries the control id, hence the cast of nID.
    return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top,
                    rect.right - rect.left, rect.bottom - rect.top, pParentWnd ? pParentWnd->m_hWnd : nullptr,
                    reinterpret_cast<HMENU>(static_cast<uintptr_t>(nID)), lpParam);
}

BOOL CWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                  CWnd* pParentWnd, UINT nID, CCreateContext* pContext) {
    // The context travels as the creation parameter, so a WM_CREATE handler finds it in
    // lpCreateParams.
    return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect, pParentWnd, nID,
                    static_cast<LPVOID>(pContext));
}

BOOL CWnd::DestroyWindow() {
    if (!m_hWnd) return FALSE;
    return ::DestroyWindow(m_hWnd);
}

void CWnd::PostNcDestroy() {}

// ---- Messages
// ----------------------------------------------------------------------------------------------

BOOL CWnd::PreTranslateMessage(MSG*) {
    return FALSE;
}

BOOL CWnd::WalkPreTranslateTree(HWND hWndStop, MSG* pMsg) {
    if (!pMsg) return FALSE;
    // Goes from the message's own window towards the top, and the first object that answers TRUE
    // ends the walk. Windows without a permanent object are passed over.
    for (HWND h = pMsg->hwnd; h; h = ::GetParent(h)) {
        if (CWnd* wnd = FromHandlePermanent(h))
            if (wnd->PreTranslateMessage(pMsg)) return TRUE;
        // Tested after the window had its turn, so hWndStop itself is still asked. With a null
        // hWndStop the walk ends where no parent is left.
        if (h == hWndStop) break;
    }
    return FALSE;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result)) result = DefWindowProc(message, wParam, lParam);
    return result;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    LRESULT result = 0;
    // Commands and notifications are not looked up in the map here; they go through OnCommand and
    // OnNotify to OnCmdMsg. FALSE from either leads WindowProc to the default handling.
    if (message == WM_COMMAND) {
        if (!OnCommand(wParam, lParam)) return FALSE;
        if (pResult) *pResult = 1;
        return TRUE;
    }
    if (message == WM_NOTIFY) {
        if (!lParam || !OnNotify(wParam, lParam, &result)) return FALSE;
        if (pResult) *pResult = result;
        return TRUE;
    }
    // The search starts at the most derived class and the first hit ends it, so a derived handler
    // hides the base class's one. It has to call that one itself if both should run.
    for (const AFX_MSGMAP* map = GetMessageMap(); map;
         map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY& e : *map->lpEntries) {
            // A message entry covers a range with both ends included. A registered entry holds a
            // pointer to its number, which is known only at run time; while that number is 0 it
            // matches nothing.
            const bool hit =
                (e.nKind == AfxEntryKind::Message && message >= e.nMessage && message <= e.nLastMessage) ||
                (e.nKind == AfxEntryKind::Registered && e.pnRegistered && *e.pnRegistered == message &&
                 message != 0);
            if (!hit) continue;
            AFX_MSGCALL call;
            call.message = message;
            call.wParam = wParam;
            call.lParam = lParam;
            result = e.pfn(this, call);
            if (pResult) *pResult = result;
            return TRUE;
        }
    }
    return FALSE;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // A subclassed window keeps the behaviour of its former procedure for whatever the object does
    // not handle.
    if (m_pfnSuper) return CallWindowProc(m_pfnSuper, m_hWnd, message, wParam, lParam);
    return ::DefWindowProc(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::Default() {
    // Takes the innermost message of this object, passing over those of other windows. The
    // recorded parameters are used, so changes a handler makes to its own decoded arguments do not
    // reach the default handling.
    for (auto it = CurrentMessages().rbegin(); it != CurrentMessages().rend(); ++it)
        if (it->Wnd == this) return DefWindowProc(it->Msg.message, it->Msg.wParam, it->Msg.lParam);
    // Outside any message of this object there is nothing to pass on.
    return 0;
}

// The result points into the message stack. It is good only until another message is pushed, which
// may move the entries, or this one is finished.
const MSG* CWnd::GetCurrentMessage() const {
    for (auto it = CurrentMessages().rbegin(); it != CurrentMessages().rend(); ++it)
        if (it->Wnd == this) return &it->Msg;
    return nullptr;
}

namespace {
// The state an update handler gives a command, without a menu item behind it.
class CTestCmdUI : public CCmdUI {
public:
    // Starts true, so a command that no update handler disables counts as enabled.
    bool m_bEnabled = true;
    void Enable(BOOL bOn) override {
        m_bEnabled = bOn != FALSE;
        m_bEnableChanged = true;
    }
    void SetCheck(int) override {}
    void SetRadio(BOOL) override {}
    void SetText(LPCTSTR) override {}
};
} // namespace

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT nID = LOWORD(wParam);
    HWND hWndCtrl = reinterpret_cast<HWND>(lParam);
    // For a control this is its notification code. Menus send 0 and accelerators 1 here; both have
    // no control handle and are given CN_COMMAND below.
    int nCode = HIWORD(wParam);
    if (!hWndCtrl) {
        // A menu or accelerator command: only when its item would be enabled.
        CTestCmdUI state;
        state.m_nID = nID;
        // The query takes the same route as the command, so the handler that greys a menu item
        // also stops its accelerator, even if the menu was never opened.
        OnCmdMsg(nID, CN_UPDATE_COMMAND_UI, &state, nullptr);
        // TRUE reports the disabled command as handled, so no default handling follows.
        if (!state.m_bEnabled) return TRUE;
        nCode = CN_COMMAND;
    } else if (!::IsWindow(hWndCtrl)) {
        return FALSE;
    }
    return OnCmdMsg(nID, nCode, nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult) {
    auto* nmhdr = reinterpret_cast<NMHDR*>(lParam);
    if (!nmhdr || !nmhdr->hwndFrom) return FALSE;
    AFX_NOTIFY notify;
    notify.pResult = pResult;
    notify.pNMHDR = nmhdr;
    const UINT nID = static_cast<UINT>(nmhdr->idFrom);
    // The flag in the high word keeps notification codes apart from the codes of WM_COMMAND.
    // NM_CLICK, which is -2, goes out with 0xFFFE in the low word.
    return OnCmdMsg(nID, static_cast<int>(MAKELONG(LOWORD(nmhdr->code), AFX_NOTIFY_FLAG)), &notify, nullptr);
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
    return ::SendMessage(m_hWnd, message, wParam, lParam);
}
BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
    return ::PostMessage(m_hWnd, message, wParam, lParam);
}

void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep) {
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child;) {
        // Fetched before the message is sent, because the child may be destroyed by it and then
        // has no next sibling.
        HWND next = ::GetWindow(child, GW_HWNDNEXT);
        ::SendMessage(child, message, wParam, lParam);
        if (bDeep && ::IsWindow(child)) {
            // A local object borrows the handle for the recursion, so no wrapper is entered in the
            // map for each descendant. The handle is taken away again before the destructor runs.
            CWnd temp;
            temp.m_hWnd = child;
            temp.SendMessageToDescendants(message, wParam, lParam, TRUE);
            temp.m_hWnd = nullptr;
        }
        child = next;
    }
}

// ---- Window operations
// -------------------------------------------------------------------------------------

BOOL CWnd::ShowWindow(int nCmdShow) {
    return ::ShowWindow(m_hWnd, nCmdShow);
}
BOOL CWnd::IsWindowVisible() const {
    return ::IsWindowVisible(m_hWnd);
}
BOOL CWnd::IsIconic() const {
    return ::IsIconic(m_hWnd);
}
BOOL CWnd::IsZoomed() const {
    return ::IsZoomed(m_hWnd);
}
BOOL CWnd::EnableWindow(BOOL bEnable) {
    return ::EnableWindow(m_hWnd, bEnable);
}
BOOL CWnd::IsWindowEnabled() const {
    return ::IsWindowEnabled(m_hWnd);
}
void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint) {
    ::MoveWindow(m_hWnd, x, y, nWidth, nHeight, bRepaint);
}
void CWnd::MoveWindow(LPCRECT lpRect, BOOL bRepaint) {
    if (lpRect)
        ::MoveWindow(m_hWnd, lpRect->left, lpRect->top, lpRect->right - lpRect->left,
                     lpRect->bottom - lpRect->top, bRepaint);
}
BOOL CWnd::SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags) {
    return ::SetWindowPos(m_hWnd, pWndInsertAfter ? pWndInsertAfter->m_hWnd : nullptr, x, y, cx, cy, nFlags);
}
void CWnd::GetWindowRect(LPRECT lpRect) const {
    ::GetWindowRect(m_hWnd, lpRect);
}
void CWnd::GetClientRect(LPRECT lpRect) const {
    ::GetClientRect(m_hWnd, lpRect);
}
void CWnd::ClientToScreen(LPPOINT lpPoint) const {
    ::ClientToScreen(m_hWnd, lpPoint);
}
void CWnd::ClientToScreen(LPRECT lpRect) const {
    // Below, the rectangle is converted as two points, left-top and right-bottom.
    if (!lpRect) return;
    ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<POINT*>(lpRect), 2);
}
void CWnd::ScreenToClient(LPPOINT lpPoint) const {
    ::ScreenToClient(m_hWnd, lpPoint);
}
void CWnd::ScreenToClient(LPRECT lpRect) const {
    if (!lpRect) return;
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(lpRect), 2);
}
void CWnd::MapWindowPoints(CWnd* pwndTo, LPPOINT lpPoint, UINT nCount) const {
    ::MapWindowPoints(m_hWnd, pwndTo ? pwndTo->m_hWnd : nullptr, lpPoint, nCount);
}
void CWnd::MapWindowPoints(CWnd* pwndTo, LPRECT lpRect) const {
    if (lpRect)
        ::MapWindowPoints(m_hWnd, pwndTo ? pwndTo->m_hWnd : nullptr, reinterpret_cast<POINT*>(lpRect), 2);
}

void CWnd::SetWindowText(LPCTSTR lpszString) {
    ::SetWindowTextW(m_hWnd, CString(lpszString).Wide().c_str());
}
void CWnd::GetWindowText(CString& rString) const {
    const int n = ::GetWindowTextLength(m_hWnd);
    // A length of 4 gives room for 10 wide characters, terminator included. The count really
    // copied then trims the string, so no padding gets into rString.
    std::wstring text(static_cast<size_t>(n) * 2 + 2, L'\0');
    const int got = ::GetWindowTextW(m_hWnd, text.data(), static_cast<int>(text.size()));
    text.resize(static_cast<size_t>(got));
    rString = CString(text);
}
int CWnd::GetWindowTextLength() const {
    // Measures the converted text, not the system's count, because a CString holds UTF-8: a title
    // of the single character U+4E2D has length 3.
    CString text;
    GetWindowText(text);
    return text.GetLength();
}

DWORD CWnd::GetStyle() const {
    return static_cast<DWORD>(::GetWindowLong(m_hWnd, GWL_STYLE));
}
DWORD CWnd::GetExStyle() const {
    return static_cast<DWORD>(::GetWindowLong(m_hWnd, GWL_EXSTYLE));
}

namespace {
BOOL ModifyLong(HWND hWnd, int index, DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
    const DWORD style = static_cast<DWORD>(::GetWindowLong(hWnd, index));
    // Removal comes first, so a bit named in both masks ends up set: 0x6 with 0x2 removed and 0x3
    // added gives 0x7.
    const DWORD newStyle = (style & ~dwRemove) | dwAdd;
    // FALSE means that nothing had to change; the window is then not touched, whatever nFlags
    // says.
    if (style == newStyle) return FALSE;
    ::SetWindowLong(hWnd, index, static_cast<LONG>(newStyle));
    // The zeros for position and size are ignored because of the SWP_NO flags; the call serves to
    // apply the caller's flags, such as SWP_FRAMECHANGED.
    if (nFlags)
        ::SetWindowPos(hWnd, nullptr, 0, 0, 0, 0,
                       SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
    return TRUE;
}
} // namespace

BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
    return ModifyLong(m_hWnd, GWL_STYLE, dwRemove, dwAdd, nFlags);
}
BOOL CWnd::ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
    return ModifyLong(m_hWnd, GWL_EXSTYLE, dwRemove, dwAdd, nFlags);
}
int CWnd::GetDlgCtrlID() const {
    return ::GetDlgCtrlID(m_hWnd);
}
int CWnd::SetDlgCtrlID(int nID) {
    // Answers the id the window had before.
    return static_cast<int>(::SetWindowLong(m_hWnd, GWL_ID, nID));
}

CWnd* CWnd::GetParent() const {
    // Like the other lookups here this goes through FromHandle, so the result may be a temporary
    // wrapper that ends with its window or with an Attach. It should not be stored or deleted.
    return FromHandle(::GetParent(m_hWnd));
}
CWnd* CWnd::SetParent(CWnd* pWndNewParent) {
    return FromHandle(::SetParent(m_hWnd, pWndNewParent ? pWndNewParent->m_hWnd : nullptr));
}
CWnd* CWnd::GetOwner() const {
    return FromHandle(::GetWindow(m_hWnd, GW_OWNER));
}
CWnd* CWnd::GetTopLevelParent() const {
    if (!m_hWnd) return nullptr;
    HWND h = m_hWnd;
    // Climbs only while the window is a child. A popup is its own top level, although ::GetParent
    // would answer its owner.
    while (::GetWindowLong(h, GWL_STYLE) & WS_CHILD) {
        HWND parent = ::GetParent(h);
        if (!parent) break;
        h = parent;
    }
    return FromHandle(h);
}
CWnd* CWnd::GetWindow(UINT nCmd) const {
    return FromHandle(::GetWindow(m_hWnd, nCmd));
}
CWnd* CWnd::GetDlgItem(int nID) const {
    return FromHandle(::GetDlgItem(m_hWnd, nID));
}
CWnd* CWnd::GetDescendantWindow(int nID, BOOL bOnlyPerm) const {
    // Depth first: a child, then everything below it, then its next sibling. With bOnlyPerm a
    // matching id without a permanent object does not end the search.
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        if (::GetDlgCtrlID(child) == nID) {
            CWnd* wnd = bOnlyPerm ? FromHandlePermanent(child) : FromHandle(child);
            if (wnd) return wnd;
        }
        // Borrows the handle for the recursion; found comes from the handle maps and never points
        // to this local.
        CWnd temp;
        temp.m_hWnd = child;
        CWnd* found = temp.GetDescendantWindow(nID, bOnlyPerm);
        temp.m_hWnd = nullptr;
        if (found) return found;
    }
    return nullptr;
}
CWnd* CWnd::ChildWindowFromPoint(POINT point) const {
    return FromHandle(::ChildWindowFromPoint(m_hWnd, point));
}
BOOL CWnd::IsChild(const CWnd* pWnd) const {
    return pWnd ? ::IsChild(m_hWnd, pWnd->m_hWnd) : FALSE;
}
CWnd* CWnd::GetDesktopWindow() {
    return FromHandle(::GetDesktopWindow());
}
CWnd* CWnd::GetActiveWindow() {
    return FromHandle(::GetActiveWindow());
}
CWnd* CWnd::GetFocus() {
    return FromHandle(::GetFocus());
}
CWnd* CWnd::GetCapture() {
    return FromHandle(::GetCapture());
}
CWnd* CWnd::WindowFromPoint(POINT point) {
    return FromHandle(::WindowFromPoint(point));
}
CWnd* CWnd::SetFocus() {
    // Answers the window that had the focus before, or null if there was none.
    return FromHandle(::SetFocus(m_hWnd));
}
CWnd* CWnd::SetActiveWindow() {
    return FromHandle(::SetActiveWindow(m_hWnd));
}
BOOL CWnd::SetForegroundWindow() {
    return ::SetForegroundWindow(m_hWnd);
}
void CWnd::BringWindowToTop() {
    ::BringWindowToTop(m_hWnd);
}
CWnd* CWnd::SetCapture() {
    return FromHandle(::SetCapture(m_hWnd));
}

void CWnd::Invalidate(BOOL bErase) {
    ::InvalidateRect(m_hWnd, nullptr, bErase);
}
void CWnd::InvalidateRect(LPCRECT lpRect, BOOL bErase) {
    ::InvalidateRect(m_hWnd, lpRect, bErase);
}
void CWnd::ValidateRect(LPCRECT lpRect) {
    ::ValidateRect(m_hWnd, lpRect);
}
void CWnd::UpdateWindow() {
    ::UpdateWindow(m_hWnd);
}
BOOL CWnd::RedrawWindow(LPCRECT lpRectUpdate, HRGN hrgnUpdate, UINT flags) {
    return ::RedrawWindow(m_hWnd, lpRectUpdate, hrgnUpdate, flags);
}
BOOL CWnd::GetUpdateRect(LPRECT lpRect, BOOL bErase) {
    return ::GetUpdateRect(m_hWnd, lpRect, bErase);
}
void CWnd::SetRedraw(BOOL bRedraw) {
    ::SendMessage(m_hWnd, WM_SETREDRAW, static_cast<WPARAM>(bRedraw), 0);
}

UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer) {
    return ::SetTimer(m_hWnd, nIDEvent, nElapse, lpfnTimer);
}
BOOL CWnd::KillTimer(UINT_PTR nIDEvent) {
    return ::KillTimer(m_hWnd, nIDEvent);
}

CDC* CWnd::GetDC() {
    return CDC::FromHandle(::GetDC(m_hWnd));
}
CDC* CWnd::GetWindowDC() {
    return CDC::FromHandle(::GetWindowDC(m_hWnd));
}
int CWnd::ReleaseDC(CDC* pDC) {
    if (!pDC) return 0;
    // Read out first, because pDC may be a temporary wrapper that goes with DropTemporary. Callers
    // should not use pDC after this.
    HDC hdc = pDC->m_hDC;
    const int r = ::ReleaseDC(m_hWnd, hdc);
    CDC::DropTemporary(hdc);
    return r;
}
void CWnd::SetFont(CFont* pFont, BOOL bRedraw) {
    ::SendMessage(m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(pFont ? pFont->m_hObject : nullptr),
                  static_cast<LPARAM>(bRedraw));
}
CFont* CWnd::GetFont() const {
    return CFont::FromHandle(reinterpret_cast<HFONT>(::SendMessage(m_hWnd, WM_GETFONT, 0, 0)));
}
CMenu* CWnd::GetMenu() const {
    return CMenu::FromHandle(::GetMenu(m_hWnd));
}
BOOL CWnd::SetMenu(CMenu* pMenu) {
    return ::SetMenu(m_hWnd, pMenu ? pMenu->m_hMenu : nullptr);
}
BOOL CWnd::OpenClipboard() {
    return ::OpenClipboard(m_hWnd);
}
int CWnd::MessageBox(LPCTSTR lpszText, LPCTSTR lpszCaption, UINT nType) {
    // Only a null caption is replaced by the application's name; an empty one stays empty.
    const CString caption = lpszCaption ? CString(lpszCaption) : CString(AfxGetAppName());
    return ::MessageBoxW(m_hWnd, CString(lpszText).Wide().c_str(), caption.Wide().c_str(), nType);
}

// ---- Default handlers
// --------------------------------------------------------------------------------------

int CWnd::OnCreate(LPCREATESTRUCT) {
    // This and the following handlers ignore their arguments, since Default passes on the message
    // as it was recorded. An override gets the standard behaviour by calling its base version
    // while the message is being handled; at any other time Default does nothing and answers 0.
    return static_cast<int>(Default());
}
void CWnd::OnDestroy() {
    Default();
}
void CWnd::OnNcDestroy() {
    Default();
}
void CWnd::OnClose() {
    Default();
}
void CWnd::OnPaint() {
    Default();
}
BOOL CWnd::OnEraseBkgnd(CDC*) {
    return static_cast<BOOL>(Default());
}
void CWnd::OnSize(UINT, int, int) {
    Default();
}
void CWnd::OnMove(int, int) {
    Default();
}
void CWnd::OnShowWindow(BOOL, UINT) {
    Default();
}
void CWnd::OnActivate(UINT, CWnd*, BOOL) {
    Default();
}
int CWnd::OnMouseActivate(CWnd*, UINT, UINT) {
    return static_cast<int>(Default());
}
void CWnd::OnSetFocus(CWnd*) {
    Default();
}
void CWnd::OnKillFocus(CWnd*) {
    Default();
}
void CWnd::OnGetMinMaxInfo(MINMAXINFO*) {
    Default();
}
void CWnd::OnWindowPosChanged(WINDOWPOS*) {
    Default();
}
void CWnd::OnMouseMove(UINT, CPoint) {
    Default();
}
void CWnd::OnLButtonDown(UINT, CPoint) {
    Default();
}
void CWnd::OnLButtonUp(UINT, CPoint) {
    Default();
}
void CWnd::OnLButtonDblClk(UINT, CPoint) {
    Default();
}
void CWnd::OnRButtonDown(UINT, CPoint) {
    Default();
}
void CWnd::OnRButtonUp(UINT, CPoint) {
    Default();
}
void CWnd::OnRButtonDblClk(UINT, CPoint) {
    Default();
}
void CWnd::OnMButtonDown(UINT, CPoint) {
    Default();
}
void CWnd::OnMButtonUp(UINT, CPoint) {
    Default();
}
BOOL CWnd::OnMouseWheel(UINT, short, CPoint) {
    return static_cast<BOOL>(Default());
}
void CWnd::OnCaptureChanged(CWnd*) {
    Default();
}
void CWnd::OnKeyDown(UINT, UINT, UINT) {
    Default();
}
void CWnd::OnKeyUp(UINT, UINT, UINT) {
    Default();
}
void CWnd::OnChar(UINT, UINT, UINT) {
    Default();
}
void CWnd::OnSysKeyDown(UINT, UINT, UINT) {
    Default();
}
void CWnd::OnTimer(UINT_PTR) {
    Default();
}
void CWnd::OnContextMenu(CWnd*, CPoint) {
    Default();
}
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) {
    return static_cast<BOOL>(Default());
}
void CWnd::OnHScroll(UINT, UINT, CWnd*) {
    Default();
}
void CWnd::OnVScroll(UINT, UINT, CWnd*) {
    Default();
}
HBRUSH CWnd::OnCtlColor(CDC*, CWnd*, UINT) {
    // The brush handle travels as the message result, hence the cast.
    return reinterpret_cast<HBRUSH>(Default());
}

void CWnd::OnInitMenuPopup(CMenu* pPopupMenu, UINT, BOOL bSysMenu) {
    Default();
    // The window menu is left out, as its items are system commands and not commands of the
    // program.
    if (bSysMenu || !pPopupMenu) return;
    // One state object serves the whole popup; its index and id move on with each item.
    CCmdUI state;
    state.m_pMenu = pPopupMenu;
    state.m_nIndexMax = pPopupMenu->GetMenuItemCount();
    // The limit is a member that the body refreshes. With 5 items, a handler that removes one
    // lowers it to 4, and the loop does not run past the end.
    for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex) {
        state.m_nID = pPopupMenu->GetMenuItemID(static_cast<int>(state.m_nIndex));
        // Separators have no command; sub-menus are updated when they open.
        if (state.m_nID == 0 || state.m_nID == static_cast<UINT>(-1)) continue;
        state.m_pSubMenu = nullptr;
        state.DoUpdate(this, TRUE);
        // A handler may have removed items.
        state.m_nIndexMax = pPopupMenu->GetMenuItemCount();
    }
}

// CWnd's own map lists this one message. The other handlers above are reached once a derived class
// names them in its map.
BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
ON_WM_INITMENUPOPUP()
END_MESSAGE_MAP()
