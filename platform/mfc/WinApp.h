// The application object: one per program, made before anything else runs. Run pumps the message queue:
// each message first goes up the window tree through PreTranslateMessage (where frames translate their
// accelerators), then is translated and dispatched; OnIdle runs while the queue is empty.
#pragma once

#include <memory>
#include <vector>

#include "platform/mfc/CmdTarget.h"
#include "platform/mfc/Module.h"
#include "platform/mfc/Wnd.h"

class CDocTemplate;

class CWinApp : public CCmdTarget {
    DECLARE_DYNAMIC(CWinApp)
public:
    // Becomes the module's application (AfxGetApp) until it is destroyed.
    explicit CWinApp(LPCTSTR lpszAppName = nullptr);
    ~CWinApp() override;

    CWnd* m_pMainWnd = nullptr;
    const char* m_pszAppName = nullptr;
    HINSTANCE m_hInstance = nullptr;
    MSG m_msgCur;

    virtual BOOL InitInstance();
    virtual int ExitInstance();
    // Pumps until WM_QUIT and answers ExitInstance's code. A test posts WM_QUIT (or its main window
    // closes) to end it.
    virtual int Run();
    // One message: false when it was WM_QUIT.
    virtual BOOL PumpMessage();
    // True asks for more idle time.
    virtual BOOL OnIdle(LONG lCount);
    // The window tree of the message up to the main window, then the main window itself for messages of
    // other top-level windows.
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    virtual CWnd* GetMainWnd();

    // The application owns its templates and frees them (after their documents) with itself.
    void AddDocTemplate(CDocTemplate* pTemplate);
    const std::vector<std::unique_ptr<CDocTemplate>>& GetDocTemplates() const { return m_templates; }
    void CloseAllDocuments();

private:
    CString m_appName;
    std::vector<std::unique_ptr<CDocTemplate>> m_templates;
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
LPCTSTR AfxGetAppName();
// Through the window system's message box (the responder answers it); the caption is the application's name.
int AfxMessageBox(LPCTSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
int AfxMessageBox(UINT nIDPrompt, UINT nType = MB_OK, UINT nIDHelp = 0);
