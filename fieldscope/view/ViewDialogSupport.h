// What the view's dialogs share: their templates built item by item, the editor document's views that
// follow a change made in one view, and colours that go back to a view exactly as they came.
#pragma once

#include "platform/mfc/Dialog.h"
#include "platform/win32/WinTypes.h"

class CFieldscope;

// A dialog template in "MS Sans Serif": a popup with a caption and a system menu unless told otherwise.
class DialogTemplateBuilder {
public:
    DialogTemplateBuilder(const char* caption, short cx, short cy, WORD pointSize,
                          DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT);
    // An item in dialog units; id 0xFFFF for one nobody asks for.
    DialogTemplateBuilder& Add(const char* className, const char* text, int id, short x, short y, short cx,
                               short cy, DWORD style);
    const DLGTEMPLATE& Template() const { return m_template; }

private:
    DLGTEMPLATE m_template;
};

// When the view's document is an editor document: with updateLighting every 3D view of it takes the
// lighting model again, then all its views are invalidated. Answers whether the document is one.
bool InvalidateEditorDocumentViews(CFieldscope* view, bool updateLighting);

// The view's own floats when they still make the colour (nobody changed it), else the colour's bytes: a
// COLORREF holds only whole bytes.
void ExactColour(COLORREF colour, const float exact[3], float rgb[3]);
