// Documents and views. A document holds the data; each of its views shows it in a window and is a child of
// a frame. Commands reach a view first, then its document, then the frame and the application (the frame's
// OnCmdMsg does the routing). A view made with new goes with its window; a document with m_bAutoDelete goes
// when its last view goes.
#pragma once

#include <vector>

#include "platform/mfc/CmdTarget.h"
#include "platform/mfc/Dc.h"
#include "platform/mfc/Wnd.h"

class CDocTemplate;
class CDocument;
class CFrameWnd;
class CView;
struct CPrintInfo;

// What a frame needs to make its view: the view's class, the document it shows, the template, and for a
// new window the view and frame it copies.
struct CCreateContext {
    CRuntimeClass* m_pNewViewClass = nullptr;
    CDocument* m_pCurrentDoc = nullptr;
    CDocTemplate* m_pNewDocTemplate = nullptr;
    CView* m_pLastView = nullptr;
    CFrameWnd* m_pCurrentFrame = nullptr;
};

using POSITION = struct AfxPosition*;

namespace afx {
// The element at rPosition of a list walked by POSITION, moving rPosition on (null after the last).
template <class T> T* NextAt(const std::vector<T*>& list, POSITION& rPosition) {
    if (!rPosition) return nullptr;
    const size_t i = reinterpret_cast<uintptr_t>(rPosition) - 1;
    if (i >= list.size()) {
        rPosition = nullptr;
        return nullptr;
    }
    rPosition = i + 1 < list.size() ? reinterpret_cast<POSITION>(i + 2) : nullptr;
    return list[i];
}
template <class T> POSITION FirstOf(const std::vector<T*>& list) {
    return list.empty() ? nullptr : reinterpret_cast<POSITION>(uintptr_t{1});
}
} // namespace afx

// The message a frame sends every descendant once its first view and document are in place.
constexpr UINT WM_INITIALUPDATE = 0x0364;

class CDocument : public CCmdTarget {
    DECLARE_DYNAMIC(CDocument)
public:
    CDocument();
    ~CDocument() override;

    bool m_bAutoDelete = true;

    const CString& GetTitle() const { return m_strTitle; }
    // Also retitles the document's frames.
    virtual void SetTitle(LPCTSTR lpszTitle);
    CDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }

    void AddView(CView* pView);
    // With m_bAutoDelete the document closes when its last view leaves.
    void RemoveView(CView* pView);
    POSITION GetFirstViewPosition() const;
    CView* GetNextView(POSITION& rPosition) const;
    int GetViewCount() const { return static_cast<int>(m_viewList.size()); }
    void UpdateAllViews(CView* pSender, LPARAM lHint = 0, CObject* pHint = nullptr);
    // The frames that show the document, in the order of their first view.
    std::vector<CFrameWnd*> GetFrames() const;
    void UpdateFrameCounts();

    virtual BOOL OnNewDocument();
    // Destroys the document's frames (and with them its views), then the document when m_bAutoDelete.
    virtual void OnCloseDocument();
    virtual void DeleteContents() {}
    virtual void OnChangedViewList();
    // The accelerator table of the document's frames instead of the frame's own; null by default.
    virtual HACCEL GetDefaultAccelerator() { return nullptr; }
    // The document, then its template.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

    DECLARE_MESSAGE_MAP()

protected:
    friend class CDocTemplate;
    CString m_strTitle;
    CDocTemplate* m_pDocTemplate = nullptr;
    std::vector<CView*> m_viewList;
    bool m_bClosing = false;
};

class CView : public CWnd {
    DECLARE_DYNAMIC(CView)
public:
    CView() = default;
    ~CView() override;

    CDocument* GetDocument() const { return m_pDocument; }

    virtual void OnInitialUpdate();
    // Repaints by default.
    virtual void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint);
    virtual void OnDraw(CDC* pDC) = 0;
    // Before every paint and every printed or previewed page (pInfo is null for a paint). A document
    // whose page count nobody set prints its first page only.
    virtual void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = nullptr);

    // ---- Printing and preview (Print.cpp). The print loop runs OnPreparePrinting (which asks for the
    // printer through DoPreparePrinting), OnBeginPrinting, then for each page OnPrepareDC, OnPrint, and
    // OnEndPrinting once the document is out.
    virtual BOOL OnPreparePrinting(CPrintInfo* pInfo);
    virtual void OnBeginPrinting(CDC*, CPrintInfo*) {}
    // Draws the view onto the page by default.
    virtual void OnPrint(CDC* pDC, CPrintInfo* pInfo);
    virtual void OnEndPrinting(CDC*, CPrintInfo*) {}
    // The print dialog, or the default printer for a direct print or a preview; FALSE when cancelled.
    BOOL DoPreparePrinting(CPrintInfo* pInfo);
    // Print (ID_FILE_PRINT) and direct print (ID_FILE_PRINT_DIRECT) commands, for views that map them.
    afx_msg void OnFilePrint();
    // The print loop itself: on the last chosen printer without a dialog when bDirect.
    void DoFilePrint(BOOL bDirect);
    // Opens the print preview of the view (ID_FILE_PRINT_PREVIEW).
    afx_msg void OnFilePrintPreview();
    // The frame tells the view losing activation and the view gaining it.
    virtual void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView);
    virtual void OnActivateFrame(UINT, CFrameWnd*) {}

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void PostNcDestroy() override;
    // The view, then its document.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnDestroy();
    afx_msg void OnPaint();
    afx_msg LRESULT OnInitialUpdateMessage(WPARAM, LPARAM);
    afx_msg int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);
    DECLARE_MESSAGE_MAP()

protected:
    friend class CDocument;
    CDocument* m_pDocument = nullptr;
};
