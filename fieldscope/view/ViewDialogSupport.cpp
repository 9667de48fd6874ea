#include "fieldscope/view/ViewDialogSupport.h"

#include "fieldscope/view/Basic3DDoc.h"
#include "fieldscope/view/Fieldscope.h"

namespace {

// The editor document class is found by name: the editor is an optional part of the library.
Basic3DDoc* EditorDocumentOf(CFieldscope* view) {
    if (!view) return nullptr;
    auto* doc = dynamic_cast<Basic3DDoc*>(view->GetDocument());
    const CRuntimeClass* editorClass = CRuntimeClass::FromName("CEditor3DDoc");
    if (!doc || !editorClass || !doc->IsKindOf(editorClass)) return nullptr;
    return doc;
}

} // namespace

bool InvalidateEditorDocumentViews(CFieldscope* view, bool updateLighting) {
    Basic3DDoc* doc = EditorDocumentOf(view);
    if (!doc) return false;
    if (updateLighting) {
        POSITION pos = doc->GetFirstViewPosition();
        while (pos)
            if (auto* other = dynamic_cast<CFieldscope*>(doc->GetNextView(pos)))
                other->UpdateLightingModel(nullptr);
    }
    doc->InvalidateAllViews(false);
    return true;
}
