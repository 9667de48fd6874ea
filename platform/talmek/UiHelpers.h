// Small pieces of the UI core used by every view: window titles, merged menus, session notices and the wait
// cursor.
#pragma once

#include "platform/mfc/AfxMenu.h"
#include "platform/mfc/DocView.h"
#include "platform/zorvik/AString.h"

// The title of a window about `text`: "<the view's window title> - <text>" when a view with a titled frame
// is given (the frame's title carries ":n" when its document has several windows), else the text. The
// project, design and editor are the host's and do not change the title.
AString GetFormattedWindowTitle(const AString& text, const void* project, const void* design,
                                const void* editor, const CView* view);

// Copies every item of pInsertMenu (sub-menus copied whole) into pBaseMenu before position `index` (past
// the end appends). False when either menu is missing.
bool InsertMenuItemsIntoBaseMenu(CMenu* pBaseMenu, CMenu* pInsertMenu, int index);

class TerminalServicesHelper {
public:
    // The window hears WM_WTSSESSION_CHANGE from now on.
    static bool RegisterForWTSNotification(HWND hWnd);
    static bool UnRegister(HWND hWnd);
    static bool IsRemoteTerminal();
};

// Shows the wait cursor for its scope and puts the former cursor back.
class CCursorRestorer {
public:
    CCursorRestorer();
    ~CCursorRestorer();
    CCursorRestorer(const CCursorRestorer&) = delete;
    CCursorRestorer& operator=(const CCursorRestorer&) = delete;

private:
    HCURSOR m_previous = nullptr;
};
