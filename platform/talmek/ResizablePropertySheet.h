// A property sheet whose tab strip and pages follow its size: the tab strip keeps its margins to the sheet's
// edges, and every page that has a window fills the rectangle recorded by SetPageRect, grown or shrunk by
// as much as the sheet has changed since (the tab strip's page area until a rectangle is recorded).
#pragma once

#include "platform/mfc/PropertySheet.h"

class CResizablePropertySheet : public CPropertySheet {
    DECLARE_DYNAMIC(CResizablePropertySheet)
public:
    explicit CResizablePropertySheet(LPCTSTR pszCaption = "", CWnd* pParentWnd = nullptr,
                                     UINT iSelectPage = 0);
    ~CResizablePropertySheet() override;

    // The pages' rectangle in the sheet's client coordinates, for the sheet's client size now.
    void SetPageRect(const CRect& rect);
    bool HasPageRect() const { return m_hasPageRect; }
    // Where the pages go for the sheet's client size now.
    CRect GetPageRectNow() const;

protected:
    BOOL OnInitDialog() override;
    afx_msg void OnSize(UINT nType, int cx, int cy);
    DECLARE_MESSAGE_MAP()

private:
    void LayOut();

    bool m_initialized = false;
    // The tab strip's distances to the client edges: left, top, right, bottom.
    CRect m_tabMargins;
    bool m_hasPageRect = false;
    CRect m_pageRect;
    CSize m_pageClient;
};
