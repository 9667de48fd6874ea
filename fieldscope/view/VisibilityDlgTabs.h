// The pages of the visibility dialog: a page of the drawings of one category and the page of colour keys.
// Each is a grid of names with a check box per row whose cell data is the drawing or key; a tick shows it
// in the view, clearing the tick hides it.
#pragma once

#include <list>
#include <string>
#include <vector>

#include "platform/brenvo/VantrelSortableGridCtrl.h"
#include "platform/mfc/AfxCtrls.h"
#include "platform/mfc/PropertySheet.h"
#include "platform/talmek/DlgItemResizer.h"
#include "platform/zorvik/AString.h"

class BasicDocBased3DView;
class CView;
class IColorKey;
class INamedDrawing3D;

// Ids of the pages' templates and controls.
constexpr UINT IDD_VISIBILITY_DRAWINGS = 4013;
constexpr UINT IDD_VISIBILITY_COLORKEYS = 4018;
constexpr int IDC_VISIBILITY_GRID = 4079;
constexpr int IDC_VISIBILITY_COLORKEY_GRID = 4081;
constexpr int IDC_VISIBILITY_NAME_LABEL = 4018;
constexpr int IDC_VISIBILITY_NOTE = 4019;
constexpr int IDC_VISIBILITY_PATTERN = 4085;
constexpr int IDC_VISIBILITY_SHOW = 4086;
constexpr int IDC_VISIBILITY_HIDE = 4087;

// The grids' columns.
constexpr int kVisibilityNameColumn = 0;
constexpr int kVisibilityCheckColumn = 1;

// What both pages share: the grid of names and boxes, the resizer that keeps the controls to the page's
// edges, and the view shown.
class CVisibilityTab : public CPropertyPage {
    DECLARE_DYNAMIC(CVisibilityTab)
public:
    ~CVisibilityTab() override;

    // The view goes: the page forgets it and empties its lists.
    void OnViewDestroyed(CView* view);

    BasicDocBased3DView* GetView() const { return m_pView; }
    CVantrelSortableGridCtrl& Grid() { return m_grid; }
    const CDlgItemResizer& Resizer() const { return m_resizer; }

protected:
    explicit CVisibilityTab(UINT nIDTemplate);

    // The grid's two columns and its events: a box the user changed comes to OnGridCheckChanged, a
    // heading clicked sorts by its column.
    void SetUpGrid();
    virtual void OnGridCheckChanged(int32_t row, int32_t column) = 0;
    virtual void ClearLists() = 0;
    // The page shows a refill at once.
    void Repaint();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    DECLARE_MESSAGE_MAP()

    CVantrelSortableGridCtrl m_grid;
    CDlgItemResizer m_resizer;
    BasicDocBased3DView* m_pView = nullptr;
    bool m_sortedOnce = false;
};

class CDrawingVisibilityTab : public CVisibilityTab {
    DECLARE_DYNCREATE(CDrawingVisibilityTab)
public:
    // Created by its run-time class: no title, not the default page.
    CDrawingVisibilityTab();
    // The category (UTF-8) is also the tab's title; the default page also lists drawings without one.
    CDrawingVisibilityTab(const std::string& category, bool isDefaultPage);
    ~CDrawingVisibilityTab() override;

    // Whether the page lists the drawing for the view: it can change visibility, its category is the
    // page's (or it has none and this is the default page) and it applies to the view's context.
    bool BelongsOnPage(const INamedDrawing3D& drawing, const BasicDocBased3DView& view) const;
    // Refills the grid from a document-based view (not while the page itself changes the view).
    void SetView(CView* view);

    const std::string& GetCategory() const { return m_category; }
    bool IsDefaultPage() const { return m_isDefaultPage; }

    BOOL OnInitDialog() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnGridCheckChanged(int32_t row, int32_t column) override;
    void ClearLists() override { m_drawings.clear(); }
    afx_msg void OnShow();
    afx_msg void OnHide();
    DECLARE_MESSAGE_MAP()

private:
    void ShowOrHideByPattern(bool show);
    void Fill();

    CEdit m_nameEdit;
    std::string m_category;
    AString m_categoryText;
    std::vector<INamedDrawing3D*> m_drawings;
    bool m_isDefaultPage = false;
    bool m_inGridUpdate = false;
};

class CColorkeyVisibilityTab : public CVisibilityTab {
    DECLARE_DYNCREATE(CColorkeyVisibilityTab)
public:
    CColorkeyVisibilityTab();
    ~CColorkeyVisibilityTab() override;

    // Keeps the view; fills the grid from it once the page's window is initialised.
    void SetView(CView* view);

    BOOL OnInitDialog() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnGridCheckChanged(int32_t row, int32_t column) override;
    void ClearLists() override { m_colorKeys.clear(); }

private:
    bool m_initialized = false;
    std::list<IColorKey*> m_colorKeys;
};
