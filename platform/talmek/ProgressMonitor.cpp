// The progress window and the steps of the work it shows.
#include "platform/talmek/ProgressMonitor.h"

#include <string>

#include "platform/mfc/WinApp.h"
#include "platform/win32/CodePage.h"
#include "platform/win32/Dialog.h"
#include "platform/win32/Message.h"
#include "platform/win32/Responder.h"
#include "platform/win32/Window.h"

namespace {

// Positions and sizes are dialog units, scaled by the font. Both text lines leave 7 at either side
// of the 200 (7 + 186 + 7), and the button is centred (75 + 50 + 75).
DLGTEMPLATE MakeTemplate(const AString& title) {
    DLGTEMPLATE t;
    t.Style = WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT | DS_CENTER;
    t.cx = 200;
    t.cy = 64;
    t.Caption = win32::FromWide(title.wstr());
    t.FontFace = "MS Sans Serif";
    t.PointSize = 8;
    auto add = [&](const char* cls, const char* text, int id, short x, short y, short cx, short cy,
                   DWORD style) { t.Items.push_back(win32::DialogItem(cls, text, id, x, y, cx, cy, style)); };
    add("STATIC", "", CProgressMonitor::kMessageId, 7, 7, 186, 9, SS_LEFT);
    add("STATIC", "", CProgressMonitor::kProgressId, 7, 21, 186, 9, SS_LEFT);
    add("BUTTON", "Cancel", IDCANCEL, 75, 40, 50, 14, WS_TABSTOP | BS_DEFPUSHBUTTON);
    return t;
}

} // namespace

CProgressMonitor::CProgressMonitor(IDesktop* desktop, const AString& title, Callback callback, unsigned count)
    : m_desktop(desktop), m_title(title), m_callback(std::move(callback)), m_count(count) {
    const DLGTEMPLATE t = MakeTemplate(title);
    CWnd* main = AfxGetMainWnd();
    HWND owner = main ? main->m_hWnd : nullptr;
    m_hWnd = CreateDialogIndirectParam(
        nullptr, &t, owner,
        [this](HWND, UINT msg, WPARAM wParam, LPARAM) -> INT_PTR {
            // Records the cancel and leaves the window open; the work learns of it from the next
            // result of Update, and the destructor takes the window down. The procedure holds
            // this, so the window must not outlive the monitor.
            if (msg == WM_COMMAND && LOWORD(wParam) == IDCANCEL) {
                m_cancelled = true;
                return TRUE;
            }
            return msg == WM_INITDIALOG ? TRUE : FALSE;
        },
        0);
    if (m_hWnd) {
        // The template has no WS_VISIBLE, so the window stays hidden until this call.
        ShowWindow(m_hWnd, SW_SHOW);
        SetDlgItemText(m_hWnd, kProgressId, win32::FromWide(GetProgressText().wstr()).c_str());
    }
    win32::WaitRequest request;
    request.Kind = win32::WaitKind::ModalLoop;
    request.Caption = win32::FromWide(title.wstr());
    request.Owner = owner;
    request.Detail = "progress";
    // The script is kept for Update and not run here, where the caller has no finished monitor to
    // act on yet.
    if (std::optional<win32::Answer> answer = win32::GetResponder().TryAsk(request))
        m_script = std::move(answer->Script);
}

CProgressMonitor::~CProgressMonitor() {
    // The window may already be gone, since Windows destroys an owned window along with its owner.
    if (m_hWnd && IsWindow(m_hWnd)) DestroyWindow(m_hWnd);
}

void CProgressMonitor::SetCount(unsigned count) {
    m_count = count;
    // At position 5 a new count of 3 gives "3 of 3", while a count of 0 keeps the position and
    // shows "5".
    if (m_count && m_position > m_count) m_position = m_count;
    // The result is dropped, but this is a full update: it can run the script, ask the callback
    // and cancel. The caller sees that in IsCancelled or at the next step.
    Update();
}

void CProgressMonitor::SetMessage(const AString& text) {
    if (m_hWnd) SetDlgItemText(m_hWnd, kMessageId, win32::FromWide(text.wstr()).c_str());
}

bool CProgressMonitor::Step(unsigned n) {
    return SetPosition(m_position + n);
}

bool CProgressMonitor::SetPosition(unsigned done) {
    // With a count of 5 at position 2, Step(9) asks for 11 and lands on 5.
    m_position = m_count && done > m_count ? m_count : done;
    return Update();
}

AString CProgressMonitor::GetProgressText() const {
    AString text;
    if (m_count)
        text.Format(L"%u of %u", m_position, m_count);
    else
        text.Format(L"%u", m_position);
    return text;
}

bool CProgressMonitor::Update() {
    if (m_hWnd && IsWindow(m_hWnd))
        SetDlgItemText(m_hWnd, kProgressId, win32::FromWide(GetProgressText().wstr()).c_str());
    if (m_script) {
        // Taken first: the script may step the work itself.
        std::function<void()> script = std::move(m_script);
        m_script = nullptr;
        script();
    }
    // Comes before the callback, so that a Cancel click already waiting counts for this very step
    // and the callback is not asked any more.
    PumpOwnMessages();
    if (!m_cancelled && m_callback && !m_callback(m_position, m_count)) m_cancelled = true;
    return !m_cancelled;
}

void CProgressMonitor::PumpOwnMessages() {
    if (!m_hWnd || !IsWindow(m_hWnd)) return;
    // The window first, then its items; a click on an item reaches the window as a command.
    bool any = true;
    while (any) {
        any = false;
        for (HWND h = m_hWnd; h;
             h = h == m_hWnd ? ::GetWindow(m_hWnd, GW_CHILD) : ::GetWindow(h, GW_HWNDNEXT)) {
            MSG msg;
            while (IsWindow(h) && PeekMessage(&msg, h, 0, 0, PM_REMOVE)) {
                any = true;
                // Turns Esc into the Cancel command and handles the dialog's other keys; a message
                // it has handled must not be dispatched a second time.
                if (!IsDialogMessage(m_hWnd, &msg)) {
                    TranslateMessage(&msg);
                    DispatchMessage(&msg);
                }
            }
            // A handler may have destroyed the window, and the walk over its items cannot go on
            // from there.
            if (!IsWindow(m_hWnd)) return;
        }
    }
}
