// A child frame whose client area is a dynamic splitter: a 3D window can be split into up to four panes,
// each a view of the same document. Hosts name it as the frame class of their editors.
#pragma once

#include "platform/mfc/Frame.h"
#include "platform/mfc/Splitter.h"

class CChildFrame3D : public CMDIChildWnd {
    DECLARE_DYNCREATE(CChildFrame3D)
public:
    CChildFrame3D() = default;
    ~CChildFrame3D() override = default;

    BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override;
    CSplitterWnd& GetSplitter() { return m_wndSplitter; }

protected:
    CSplitterWnd m_wndSplitter;
};
