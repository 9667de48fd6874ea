/*
 * Assembles dialog templates in memory, carries colours between floats and COLORREF, and spreads a
 * change made in one view to the rest of its document. The builder's Add returns the builder
 * itself, so items can be chained in the order they are to appear in the template.
 */
#include "fieldscope/view/ViewDialogSupport.h"

#include <algorithm>

#include "fieldscope/render/VKIRenderContext.h"

#include "fieldscope/view/Basic3DDoc.h"
#include "fieldscope/view/Editor3DDoc.h"
#include "fieldscope/view/Fieldscope.h"

namespace {

// The cast is the test: a null view and a document of another class both give null.
Basic3DDoc* EditorDocumentOf(CFieldscope* view) {
    return view ? dynamic_cast<CEditor3DDoc*>(view->GetDocument()) : nullptr;
}

} // namespace

DialogTemplateBuilder::DialogTemplateBuilder(const char* caption, short cx, short cy, WORD pointSize,
                                             DWORD style) {
    m_template.Style = style;
    m_template.cx = cx;
    m_template.cy = cy;
    m_template.Caption = caption;
    m_template.FontFace = "MS Sans Serif";
    m_template.PointSize = pointSize;
}

DialogTemplateBuilder& DialogTemplateBuilder::Add(const char* className, const char* text, int id, short x,
                                                  short y, short cx, short cy, DWORD style) {
    win32::DialogItemTemplate item;
    item.ClassName = className;
    item.Text = text;
    item.Id = static_cast<WORD>(id);
    item.x = x;
    item.y = y;
    item.cx = cx;
    item.cy = cy;
    item.Style = style;
    m_template.Items.push_back(item);
    return *this;
}

void ExactColour(COLORREF colour, const float exact[3], float rgb[3]) {
    // A channel of 0.5 falls between two bytes (0.5 * 255 = 127.5), so a trip through COLORREF
    // would shift it even if the user changed nothing.
    if (core_vki::VkiColorToCOLORREF(exact) == colour)
        std::copy(exact, exact + 3, rgb);
    else
        core_vki::COLORREFToVkiColor(colour, rgb);
}

bool InvalidateEditorDocumentViews(CFieldscope* view, bool updateLighting) {
    Basic3DDoc* doc = EditorDocumentOf(view);
    if (!doc) return false;
    if (updateLighting) {
        // Lighting is updated in all the 3D views before the invalidation below, so the repaint
        // shows the new model. Views of other classes are passed over.
        POSITION pos = doc->GetFirstViewPosition();
        while (pos)
            if (auto* other = dynamic_cast<CFieldscope*>(doc->GetNextView(pos)))
                other->UpdateLightingModel(nullptr);
    }
    doc->InvalidateAllViews(false);
    return true;
}
