/*
 * Ties the application object to the module state and drives the message loop. The constructor
 * enters the object as the current application, which the free functions at the end look up, and
 * the destructor takes it out again. Run alternates between idle work and PumpMessage until
 * WM_QUIT arrives; PumpMessage offers each message to PreTranslateMessage before dispatching it.
 */
#include "platform/mfc/WinApp.h"

#include "platform/mfc/DocTemplate.h"
#include "platform/win32/Message.h"
#include "platform/win32/Responder.h"

IMPLEMENT_DYNAMIC(CWinApp, CCmdTarget)

CWinApp::CWinApp(LPCTSTR lpszAppName) : m_appName(lpszAppName ? lpszAppName : "") {
    AFX_MODULE_STATE* state = AfxGetModuleState();
    state->m_pCurrentWinApp = this;
    m_hInstance = state->m_hCurrentInstanceHandle;
    // Points into m_appName, and the module state shares the pointer, so that string must not
    // change while either is in use.
    m_pszAppName = lpszAppName ? m_appName.GetString() : nullptr;
    state->m_lpszCurrentAppName = m_pszAppName;
}

void CWinApp::AddDocTemplate(CDocTemplate* pTemplate) {
    if (pTemplate) m_templates.emplace_back(pTemplate);
}

void CWinApp::CloseAllDocuments() {
    for (auto& t : m_templates)
        t->CloseAllDocuments();
}

CWinApp::~CWinApp() {
    // Documents close while all templates still exist and the module state still names this
    // application.
    CloseAllDocuments();
    m_templates.clear();
    // An entry is cleared only while it names this object, so an application that took its place
    // stays.
    for (AFX_MODULE_STATE* state : {AfxGetModuleState(), AfxGetAppModuleState()})
        if (state->m_pCurrentWinApp == this) {
            state->m_pCurrentWinApp = nullptr;
            state->m_lpszCurrentAppName = nullptr;
        }
}

BOOL CWinApp::InitInstance() {
    return TRUE;
}

int CWinApp::ExitInstance() {
    // When Run ends, m_msgCur holds WM_QUIT, whose wParam is the exit code.
    return static_cast<int>(m_msgCur.wParam);
}

BOOL CWinApp::OnIdle(LONG) {
    return FALSE;
}

CWnd* CWinApp::GetMainWnd() {
    return m_pMainWnd;
}

BOOL CWinApp::PreTranslateMessage(MSG* pMsg) {
    CWnd* main = GetMainWnd();
    if (CWnd::WalkPreTranslateTree(main ? main->m_hWnd : nullptr, pMsg)) return TRUE;
    if (main && main->m_hWnd) {
        CWnd* wnd = CWnd::FromHandle(pMsg->hwnd);
        CWnd* top = wnd ? wnd->GetTopLevelParent() : nullptr;
        // The walk above has already reached main for windows inside it. Messages without a window
        // come here too, as top is then null.
        if (top != main) return main->PreTranslateMessage(pMsg);
    }
    return FALSE;
}

BOOL CWinApp::PumpMessage() {
    if (!GetMessage(&m_msgCur, nullptr, 0, 0)) return FALSE;
    if (!PreTranslateMessage(&m_msgCur)) {
        TranslateMessage(&m_msgCur);
        DispatchMessage(&m_msgCur);
    }
    return TRUE;
}

int CWinApp::Run() {
    LONG idleCount = 0;
    for (;;) {
        MSG peek;
        // The message stays queued for PumpMessage. OnIdle gets 0, 1, 2 and so on until it answers
        // FALSE; then GetMessage waits.
        while (!PeekMessage(&peek, nullptr, 0, 0, PM_NOREMOVE)) {
            if (!OnIdle(idleCount++)) break;
        }
        if (!PumpMessage()) return ExitInstance();
        idleCount = 0;
    }
}

CWinApp* AfxGetApp() {
    return AfxGetModuleState()->m_pCurrentWinApp ? AfxGetModuleState()->m_pCurrentWinApp
                                                 : AfxGetAppModuleState()->m_pCurrentWinApp;
}

CWnd* AfxGetMainWnd() {
    CWinApp* app = AfxGetApp();
    return app ? app->GetMainWnd() : nullptr;
}

LPCTSTR AfxGetAppName() {
    CWinApp* app = AfxGetApp();
    return app && app->m_pszAppName ? app->m_pszAppName : "";
}

int AfxMessageBox(LPCTSTR lpszText, UINT nType, UINT) {
    CWnd* main = AfxGetMainWnd();
    return ::MessageBoxW(main ? main->m_hWnd : nullptr, CString(lpszText).Wide().c_str(),
                         CString(AfxGetAppName()).Wide().c_str(), nType);
}

int AfxMessageBox(UINT nIDPrompt, UINT nType, UINT nIDHelp) {
    CString text;
    text.LoadString(nIDPrompt);
    return AfxMessageBox(text, nType, nIDHelp);
}
