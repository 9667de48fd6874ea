#include "fieldscope/view/ChildFrame3D.h"

IMPLEMENT_DYNCREATE(CChildFrame3D, CMDIChildWnd)

BOOL CChildFrame3D::OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext) {
    // The first pane is made from the frame's own creation context, so it becomes the document's view.
    return m_wndSplitter.Create(this, 2, 2, CSize(10, 10), pContext,
                                WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL | SPLS_DYNAMIC_SPLIT,
                                AFX_IDW_PANE_FIRST);
}
