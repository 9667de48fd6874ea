// The progress window of a long piece of work: its title, a line of what is being done, how far the work
// is, and a Cancel button. The work reports each step; every step shows the progress and lets the window's
// own messages through (paint, the click on Cancel) without running other windows' messages, so nothing
// else of the program runs in the middle of the work.
//
// The person's part goes through the responder like any other wait: when the window shows, it asks for a
// ModalLoop answer (caption: the title, detail "progress"); the script of such an answer runs once, at the
// first step, as the person acting on the window while the work goes on (pressing Cancel, say). Without a
// queued answer the work runs to its end.
#pragma once

#include <functional>

#include "platform/win32/WinTypes.h"
#include "platform/zorvik/AString.h"

class IDesktop;

class CProgressMonitor {
public:
    // Asked at every step with the steps done and the count; false stops the work as Cancel does.
    using Callback = std::function<bool(unsigned done, unsigned count)>;
    // Ids of the window's items.
    static constexpr int kMessageId = 1001;
    static constexpr int kProgressId = 1002;

    // Shows the window over the application's main window; a count of 0 means the count is not known yet.
    // The desktop is the host's, kept for the work's code; the monitor does not use it.
    CProgressMonitor(IDesktop* desktop, const AString& title, Callback callback, unsigned count);
    ~CProgressMonitor();
    CProgressMonitor(const CProgressMonitor&) = delete;
    CProgressMonitor& operator=(const CProgressMonitor&) = delete;

    void SetCount(unsigned count);
    unsigned GetCount() const { return m_count; }
    unsigned GetPosition() const { return m_position; }
    // What is being done, under the title.
    void SetMessage(const AString& text);
    // Advances by n steps (not past the count, when there is one); false once the work is cancelled.
    bool Step(unsigned n = 1);
    bool SetPosition(unsigned done);
    bool IsCancelled() const { return m_cancelled; }
    void Cancel() { m_cancelled = true; }

    IDesktop* GetDesktop() const { return m_desktop; }
    const AString& GetTitle() const { return m_title; }
    HWND GetWindow() const { return m_hWnd; }
    // The progress line as it shows ("2 of 5", or the steps done while the count is not known).
    AString GetProgressText() const;

private:
    // Shows the position, runs the person's script once, lets the window's messages through, asks the
    // callback.
    bool Update();
    void PumpOwnMessages();

    IDesktop* m_desktop;
    AString m_title;
    Callback m_callback;
    unsigned m_count;
    unsigned m_position = 0;
    bool m_cancelled = false;
    HWND m_hWnd = nullptr;
    std::function<void()> m_script;
};
