/*
 * Ties one editor document to its editor: selection and drawing questions are passed on to the
 * CEditor3D that Initialize stores, and without one the selection queries answer false. The active
 * view is looked up afresh through the application's main window rather than cached. The template
 * gives a new window the view it is copied from before the base class builds the frame.
 */
#include "fieldscope/view/Editor3DDoc.h"

#include "fieldscope/view/Editor3D.h"
#include "fieldscope/view/Editor3DFactory.h"
#include "fieldscope/view/Editor3DView.h"
#include "platform/mfc/Module.h"
#include "platform/mfc/WinApp.h"
#include "platform/zorvik/Assert.h"

IMPLEMENT_DYNCREATE(CEditor3DDoc, Basic3DDoc)
IMPLEMENT_DYNAMIC(CEditor3DDocTemplate, CMultiDocTemplate)

BEGIN_MESSAGE_MAP(CEditor3DDoc, Basic3DDoc)
END_MESSAGE_MAP()

namespace {
constexpr const char* kDocSource = "Editor3DDoc";
constexpr const char* kTemplateSource = "Editor3DDocTemplate";

// A null view is fine here, since dynamic_cast of null gives null; callers pass GetActiveView()
// straight in.
CEditor3DView* EditorViewOf(CView* view) {
    auto* editorView = dynamic_cast<IEditor3DView*>(view);
    return editorView ? editorView->GetEditor3DView() : nullptr;
}
} // namespace

void CEditor3DDoc::Initialize(CEditor3D* editor) {
    m_pEditor3D = editor;
    // A null editor unbinds the document and leaves the attributes as they are.
    if (!editor) return;
    Editor3DFactory* factory = editor->GetFactory();
    Basic3DDoc::Initialize(factory ? factory->GetDesktopCallbacks() : static_cast<IDesktop*>(nullptr));
}

HACCEL CEditor3DDoc::GetDefaultAccelerator() {
    Editor3DFactory* factory = m_pEditor3D ? m_pEditor3D->GetFactory() : nullptr;
    return factory ? factory->GetBaseAccelerator() : nullptr;
}

BasicDocBased3DView* CEditor3DDoc::GetActive3DView() {
    // AfxGetMainWnd depends on the current module state, so the application's state must be in
    // force before it is asked.
    AFX_MANAGE_STATE(AfxGetAppModuleState());
    auto* mainFrame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
    if (!mainFrame) return nullptr;
    CFrameWnd* active = mainFrame->GetActiveFrame();
    CEditor3DView* view = EditorViewOf(active ? active->GetActiveView() : nullptr);
    if (!view) return nullptr;
    // The active window may belong to another document, so its view counts only when it is in this
    // document's own list.
    for (auto it = view_begin(); it != view_end(); ++it)
        if (*it == view) return view;
    return nullptr;
}

CEditor3DView* CEditor3DDoc::GetActiveEditor3DView() {
    return EditorViewOf(GetActive3DView());
}

bool CEditor3DDoc::IsAnythingSelected() const {
    return m_pEditor3D && m_pEditor3D->IsAnythingSelected();
}

bool CEditor3DDoc::IsAnythingSelectedInAnyView() const {
    return m_pEditor3D && m_pEditor3D->IsAnythingSelectedInAnyView();
}

void CEditor3DDoc::GetAllDrawings(std::vector<INamedDrawing3D*>& drawings) const {
    // A missing editor is reported, and the list is then left untouched.
    CORE_ASSERT_IN(kDocSource, m_pEditor3D);
    if (m_pEditor3D) m_pEditor3D->GetAllDrawings(drawings);
}

void CEditor3DDoc::DeselectAll() {
    CORE_ASSERT_IN(kDocSource, m_pEditor3D);
    if (m_pEditor3D) m_pEditor3D->DeselectAll();
}

CFrameWnd* CEditor3DDocTemplate::CreateNewFrame(CDocument* pDoc, CFrameWnd* pOther) {
    auto* pEditorDoc = dynamic_cast<CEditor3DDoc*>(pDoc);
    CORE_ASSERT_IN(kTemplateSource, pEditorDoc);
    if (pOther && pEditorDoc) {
        CEditor3DView* pView = EditorViewOf(pOther->GetActiveView());
        CORE_ASSERT_IN(kTemplateSource, pView);
        // The new window's view copies this one's instance and settings when it initialises.
        if (pView) pEditorDoc->SetReferenceView(pView);
    }
    return CMultiDocTemplate::CreateNewFrame(pDoc, pOther);
}
