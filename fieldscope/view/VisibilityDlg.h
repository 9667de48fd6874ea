// "Active View Visibility": the modeless dialog in which the user shows and hides each drawing and each
// colour key of the active 3D view. A property sheet in it holds one page per drawing category (a grid of
// names with a check box each, a name pattern and Show and Hide buttons) and a page of colour keys. The
// view dialog holder hands it every view that becomes active or refreshes; everything it does to a view
// goes through the view's visibility operations.
#pragma once

#include <memory>
#include <vector>

#include "fieldscope/view/VisibilityDlgTabs.h"
#include "platform/talmek/ResizablePropertySheet.h"
#include "platform/talmek/ResizingDialog.h"
#include "platform/zorvik/AString.h"

class BasicDocBased3DView;
class CView;

// Ids of the dialog and its controls.
constexpr UINT IDD_VISIBILITY = 4021;
constexpr int IDC_VISIBILITY_FRAME = 4102;

class CVisibilityDlgPropSheet : public CResizablePropertySheet {
    DECLARE_DYNCREATE(CVisibilityDlgPropSheet)
public:
    // Holds a first colour-key page: a sheet needs a page before its window exists.
    CVisibilityDlgPropSheet();
    ~CVisibilityDlgPropSheet() override;

    // Removes and deletes every page, then makes one drawing page per category of the view (the first also
    // takes the drawings without one) with the colour-key page second when the view lets keys change.
    void RebuildPages(BasicDocBased3DView* view);
    // Refills every page from the view: the colour-key page, then the drawing pages in page order.
    void SetView(CView* view);
    // The view goes: no page keeps it.
    void OnViewDestroyed(CView* view);

    CColorkeyVisibilityTab* GetColorKeyTab() const { return m_pColorKeyTab; }
    const std::vector<CDrawingVisibilityTab*>& GetDrawingTabs() const { return m_drawingTabs; }

protected:
    BOOL OnInitDialog() override;
    afx_msg void OnSize(UINT nType, int cx, int cy);
    DECLARE_MESSAGE_MAP()

private:
    void DeletePages();

    bool m_pageRectRecorded = false;
    CColorkeyVisibilityTab* m_pColorKeyTab = nullptr;
    std::vector<CDrawingVisibilityTab*> m_drawingTabs;
};

class CVisibilityDlg : public CResizingDialog {
public:
    // Makes the modeless window at once (without a parent for the view dialog holder).
    explicit CVisibilityDlg(CWnd* pParent = nullptr);
    ~CVisibilityDlg() override;

    // Attaches the view when it is a document-based view: the pages are rebuilt when its categories differ
    // from those of the view shown before, else refilled.
    void SetView(CView* view);
    // The holder tells the dialog that a view goes; the dialog and its pages forget it when it is theirs.
    void OnViewDestroyed(CView* view);

    BasicDocBased3DView* GetView() const { return m_pView; }
    CVisibilityDlgPropSheet* GetSheet() const { return m_pSheet.get(); }

    BOOL OnInitDialog() override;
    void OnCancel() override;

    // Adds the templates of the dialog and its pages to the resources of the current module.
    static void RegisterTemplates();
    // Joins the visibility slot of the view's dialog holder, which then makes, attaches and shows it.
    static void Plug();

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    DECLARE_MESSAGE_MAP()

private:
    bool NeedsPageRebuild(const AString& category, const std::vector<AString>& more) const;
    // Puts the sheet where the frame is.
    void PlaceSheet();

    BasicDocBased3DView* m_pView = nullptr;
    std::unique_ptr<CVisibilityDlgPropSheet> m_pSheet;
    // The categories of the view shown last, kept so that a view that has gone is never asked again.
    bool m_hasCategories = false;
    AString m_category;
    std::vector<AString> m_moreCategories;
};
