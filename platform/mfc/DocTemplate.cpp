/*
 * Builds the document, frame and view of one kind of window from three runtime classes, and closes
 * the documents again. OpenDocumentFile makes the document, then a frame whose creation context
 * carries the document and the view class down to the view, then fills the document and sends the
 * first update. CMultiDocTemplate adds the list of open documents, which a document leaves from
 * its own destructor through RemoveDocument. The menu and accelerators are loaded in the
 * constructor and lent to the frames.
 */
#include "platform/mfc/DocTemplate.h"

#include <algorithm>

#include "platform/mfc/WinApp.h"
#include "platform/win32/ModuleResources.h"

IMPLEMENT_DYNAMIC(CDocTemplate, CCmdTarget)
IMPLEMENT_DYNAMIC(CMultiDocTemplate, CDocTemplate)

CDocTemplate::CDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                           CRuntimeClass* pViewClass)
    : m_nIDResource(nIDResource), m_pDocClass(pDocClass), m_pFrameClass(pFrameClass),
      m_pViewClass(pViewClass) {
    LoadTemplate();
}

CDocTemplate::~CDocTemplate() {
    // Frames keep this same handle in m_hMenuDefault, so they have to be gone first;
    // ~CMultiDocTemplate sees to that by closing its documents before this destructor runs.
    if (m_hMenuShared) ::DestroyMenu(m_hMenuShared);
}

void CDocTemplate::LoadTemplate() {
    LPCSTR name = MAKEINTRESOURCE(static_cast<WORD>(m_nIDResource));
    if (!m_hMenuShared) m_hMenuShared = ::LoadMenu(AfxFindResourceHandle(name, RT_MENU), name);
    if (!m_hAccelTable) m_hAccelTable = ::LoadAccelerators(AfxFindResourceHandle(name, RT_ACCELERATOR), name);
}

CDocument* CDocTemplate::CreateNewDocument() {
    auto* doc = afx::CreateObjectAs<CDocument>(m_pDocClass);
    if (!doc) return nullptr;
    AddDocument(doc);
    return doc;
}

CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* pDoc, CFrameWnd* pOther) {
    if (!m_pFrameClass) return nullptr;
    CCreateContext context;
    context.m_pCurrentFrame = pOther;
    context.m_pCurrentDoc = pDoc;
    context.m_pNewViewClass = m_pViewClass;
    context.m_pNewDocTemplate = this;
    context.m_pLastView = pOther ? pOther->GetActiveView() : nullptr;
    auto* frame = afx::CreateObjectAs<CFrameWnd>(m_pFrameClass);
    if (!frame) return nullptr;
    // A frame that fails to load has deleted itself (its PostNcDestroy) unless no window was ever made.
    if (!frame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, AfxGetMainWnd(), &context)) {
        if (!frame->m_hWnd) delete frame;
        return nullptr;
    }
    // The template's menu replaces the frame's default, while an accelerator table the frame
    // already has wins over the template's.
    if (m_hMenuShared) frame->m_hMenuDefault = m_hMenuShared;
    if (!frame->m_hAccelTable) frame->m_hAccelTable = m_hAccelTable;
    return frame;
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible) {
    if (pFrame) pFrame->InitialUpdateFrame(pDoc, bMakeVisible);
}

CDocument* CDocTemplate::OpenDocumentFile(LPCTSTR, BOOL bMakeVisible) {
    CDocument* doc = CreateNewDocument();
    if (!doc) return nullptr;
    const bool autoDelete = doc->m_bAutoDelete;
    doc->m_bAutoDelete = false; // a frame that fails must not take the document with it yet
    CFrameWnd* frame = CreateNewFrame(doc, nullptr);
    doc->m_bAutoDelete = autoDelete;
    if (!frame) {
        delete doc;
        return nullptr;
    }
    // The views are already attached here, and their first update comes after this, so it finds
    // the document filled. On FALSE, destroying the frame removes the last view, which frees a
    // document with m_bAutoDelete.
    if (!doc->OnNewDocument()) {
        frame->DestroyWindow();
        return nullptr;
    }
    InitialUpdateFrame(frame, doc, bMakeVisible);
    return doc;
}

void CDocTemplate::AddDocument(CDocument* pDoc) {
    if (pDoc) pDoc->m_pDocTemplate = this;
}

void CDocTemplate::RemoveDocument(CDocument* pDoc) {
    if (pDoc && pDoc->m_pDocTemplate == this) pDoc->m_pDocTemplate = nullptr;
}

void CDocTemplate::CloseAllDocuments() {
    // The walk starts afresh each time because closing a document takes it off the list and shifts
    // the positions. It ends only if every document really leaves, hence the forced m_bAutoDelete.
    for (POSITION pos = GetFirstDocPosition(); pos; pos = GetFirstDocPosition()) {
        CDocument* doc = GetNextDoc(pos);
        doc->m_bAutoDelete = true; // the template closes it for good
        doc->OnCloseDocument();
    }
}

CMultiDocTemplate::CMultiDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                                     CRuntimeClass* pViewClass)
    : CDocTemplate(nIDResource, pDocClass, pFrameClass, pViewClass) {}

CMultiDocTemplate::~CMultiDocTemplate() {
    // Documents still open when the template goes are freed with it.
    while (!m_docList.empty()) {
        CDocument* doc = m_docList.front();
        doc->m_bAutoDelete = true;
        doc->OnCloseDocument();
        // The document's destructor normally has it off the list by now; this covers one that
        // stayed, so that the loop still ends.
        if (!m_docList.empty() && m_docList.front() == doc) m_docList.erase(m_docList.begin());
    }
}

void CMultiDocTemplate::AddDocument(CDocument* pDoc) {
    CDocTemplate::AddDocument(pDoc);
    if (pDoc && std::find(m_docList.begin(), m_docList.end(), pDoc) == m_docList.end())
        m_docList.push_back(pDoc);
}

void CMultiDocTemplate::RemoveDocument(CDocument* pDoc) {
    CDocTemplate::RemoveDocument(pDoc);
    m_docList.erase(std::remove(m_docList.begin(), m_docList.end(), pDoc), m_docList.end());
}

POSITION CMultiDocTemplate::GetFirstDocPosition() const {
    return afx::FirstOf(m_docList);
}

CDocument* CMultiDocTemplate::GetNextDoc(POSITION& rPos) const {
    return afx::NextAt(m_docList, rPos);
}
