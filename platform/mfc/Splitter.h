// A splitter window: the pane of a frame divided into at most 2 x 2 views of one document. A dynamic
// splitter starts with one pane; SplitRow and SplitColumn add panes as new views of the first pane's
// document, made from the creation context's view class. Panes are laid out over the splitter's client
// area with a bar between them and follow the splitter's size.
#pragma once

#include "platform/mfc/DocView.h"
#include "platform/mfc/Frame.h"

constexpr DWORD SPLS_DYNAMIC_SPLIT = 0x0001;

class CSplitterWnd : public CWnd {
    DECLARE_DYNAMIC(CSplitterWnd)
public:
    CSplitterWnd() = default;
    ~CSplitterWnd() override;

    // Width of the bar between panes, in pixels.
    static constexpr int kBarSize = 6;

    BOOL Create(CWnd* pParentWnd, int nMaxRows, int nMaxCols, SIZE sizeMin, CCreateContext* pContext,
                DWORD dwStyle = WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL | SPLS_DYNAMIC_SPLIT,
                UINT nID = AFX_IDW_PANE_FIRST);
    // Split at a pane height (width) from the top (left); false when the splitter has all its rows
    // (columns) already or the space left would be under the minimum pane size.
    virtual BOOL SplitRow(int cyBefore);
    virtual BOOL SplitColumn(int cxBefore);
    CWnd* GetPane(int row, int col) const;
    int GetRowCount() const { return m_nRows; }
    int GetColumnCount() const { return m_nCols; }
    int IdFromRowCol(int row, int col) const { return static_cast<int>(AFX_IDW_PANE_FIRST) + row * 16 + col; }
    void RecalcLayout();

    CRuntimeClass* m_pDynamicViewClass = nullptr;

    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

protected:
    // A pane of the context's view class at (row, col).
    CWnd* MakePane(int row, int col, CCreateContext& context);
    // A new pane showing the first pane's document, given its initial update.
    CWnd* CreatePane(int row, int col);
    BOOL Split(bool bRow, int before);

    int m_nMaxRows = 1;
    int m_nMaxCols = 1;
    int m_nRows = 0;
    int m_nCols = 0;
    CSize m_sizeMin;
    int m_splitY = 0; // height of the top row
    int m_splitX = 0; // width of the left column
};
