// The UI core's grid control: a window of rows and columns of text (or colour swatches) under a heading
// row, with grid lines, a highlighted row, column colours and vertical scrolling. It paints itself; the user
// selects a row by click or arrow keys, asks for removal with Delete, for the row's use with Enter or a
// double click, sorts by clicking a heading and edits a cell (unless the grid is read-only) with F2 or a
// double click; a colour cell is edited in the colour dialog. A check-box cell toggles when the user clicks it
// (or presses Space on its row), which comes to the owner as a cell change.
//
// A dialog names the window class kClassName in its template and binds the object with DDX_Control; the
// class is registered by RegisterWindowClass (Create does it too). What the user does comes to the owner
// as events: a dispatch id and two 32-bit integers, given to the handler set for that id.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/mfc/AfxCtrls.h"
#include "platform/mfc/Wnd.h"
#include "platform/zorvik/AString.h"

// Dispatch ids of the grid's events and their two arguments.
constexpr int kGridEventCellChanged = 1;      // the user changed a cell's text or check box: row, column
constexpr int kGridEventRemoveRequest = 2;    // Delete on the selected row: selected row, 0
constexpr int kGridEventApplyRequest = 3;     // Enter or a double click on a row: selected row, 0
constexpr int kGridEventSelectionChanged = 4; // the user moved the selection: former row, new row
constexpr int kGridEventHeadingClicked = 12;  // a click on a column heading: column, 0

class CGridCellEditor;

class CVantrelGrid : public CWnd {
    DECLARE_DYNAMIC(CVantrelGrid)
public:
    static constexpr const char* kClassName = "VantrelGrid";
    using EventHandler = std::function<void(int32_t, int32_t)>;

    CVantrelGrid();
    ~CVantrelGrid() override;

    // Registers the window class with the window system once per window system; answers whether it exists.
    static bool RegisterWindowClass();
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    // ---- Columns
    void SetNumColumns(int count);
    int GetNumColumns() const { return static_cast<int>(m_columns.size()); }
    void SetColumnHeading(int column, const AString& text);
    AString GetColumnHeading(int column) const;
    void SetColumnWidth(int column, int width);
    int GetColumnWidth(int column) const;
    // The background of the column's cells; rows that are highlighted show the highlight instead.
    void SetColumnBkColor(int column, COLORREF colour);
    COLORREF GetColumnBkColor(int column) const;
    // Widths that fill the client width: the columns before firstColumn keep their widths, that one and
    // those after it share the rest in proportion to their widths (-1: every column shares). No column gets
    // less than minWidth.
    void FitColumnsInClientRect(int firstColumn, int minWidth);

    // ---- Rows and cells
    // Rows added get empty cells; rows removed take their cells with them. A selection past the end goes.
    void SetNumRows(int count);
    int GetNumRows() const { return static_cast<int>(m_rows.size()); }
    // Appends an empty row; answers its index.
    int AddRow();
    // Inserts an empty row above the selected one (appends when nothing is selected); answers its index.
    // The selection stays on the row it was on.
    int AddRowAboveSelectedRow();
    void DeleteRow(int row);
    void DeleteAllRows();
    // Cells outside the grid are ignored (set) or empty (get).
    void SetCellText(int row, int column, const AString& text);
    AString GetCellText(int row, int column) const;
    // A colour cell paints a swatch of its colour instead of text.
    void SetCellColor(int row, int column, COLORREF colour);
    bool GetCellColor(int row, int column, COLORREF& colour) const;

    // A check-box cell paints a box, ticked when checked, instead of text.
    void SetCellCheck(int row, int column, bool checked);
    bool IsCheckCell(int row, int column) const;
    bool GetCellCheck(int row, int column) const;
    // A value the owner keeps with a cell (not owned, never painted); null when none was set.
    void SetCellData(int row, int column, void* data);
    void* GetCellData(int row, int column) const;
    // A disabled column keeps its cells as the program sets them: the user neither edits nor toggles them.
    void EnableColumn(int column, bool enable);
    bool IsColumnEnabled(int column) const;

    // A read-only grid never opens its cell editor.
    void MakeReadOnly(bool readOnly = true);
    bool IsReadOnly() const { return m_readOnly; }
    // The cell editor's window while a cell is being edited, else null.
    HWND GetEditorWindow() const;

    // ---- Selection and scrolling
    // -1 when no row is selected.
    int GetSelectedRow() const { return m_selected; }
    // Selects and highlights the row (-1 clears). This is the program's choice, so it raises no event.
    void HighlightRow(int row);
    void ScrollToTop();
    // Scrolls as little as needed to show the whole row.
    void ScrollToRow(int row);
    int GetTopRow() const { return m_topRow; }

    // ---- Events
    void SetEventHandler(int dispatchId, EventHandler handler);

    // ---- Geometry, in client pixels
    int GetRowHeight() const;
    // The cell's rectangle (row -1 is the heading row); empty when the cell is scrolled out of sight or
    // outside the grid.
    CRect GetCellRect(int row, int column) const;
    // The row under a client point: -1 for the heading row, -2 outside the rows.
    int RowFromPoint(CPoint point) const;
    int ColumnFromPoint(CPoint point) const;
    int VisibleRowCount() const;

    // Colours of the parts it paints.
    static constexpr COLORREF kHeadingColor = RGB(212, 208, 200);
    static constexpr COLORREF kLineColor = RGB(160, 160, 160);
    static constexpr COLORREF kHighlightColor = RGB(10, 36, 106);
    static constexpr COLORREF kHighlightTextColor = RGB(255, 255, 255);
    static constexpr COLORREF kCellColor = RGB(255, 255, 255);

protected:
    // Puts the rows in a new order: row i becomes the row that was order[i] (a permutation of every row;
    // anything else is ignored). The selection stays with its row.
    void ReorderRows(const std::vector<int>& order);
    // The user toggles a check-box cell of an enabled column.
    void ToggleByUser(int row, int column);

    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
    afx_msg void OnDestroy();
    LRESULT OnSetFontMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnGetFontMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnGetDlgCode(WPARAM wParam, LPARAM lParam);

    DECLARE_MESSAGE_MAP()

private:
    struct Cell {
        AString text;
        bool isColour = false;
        COLORREF colour = 0;
        bool isCheck = false;
        bool checked = false;
        void* data = nullptr;
    };
    struct Column {
        AString heading;
        int width = 64;
        COLORREF background = kCellColor;
        bool enabled = true;
    };

    Cell* FindCell(int row, int column);
    const Cell* FindCell(int row, int column) const;
    // Moves the selection as the user did, scrolls it into view and raises the selection event.
    void SelectByUser(int row);
    void Raise(int dispatchId, int32_t a, int32_t b);
    void ClampTopRow();
    void OpenEditor(int row, int column);
    // Asks the colour dialog for a colour cell; a new colour is a change of the cell.
    void PickCellColour(int row, int column);
    void CloseEditor(bool commit);
    friend class CGridCellEditor;

    std::vector<Column> m_columns;
    std::vector<std::vector<Cell>> m_rows;
    std::map<int, EventHandler> m_handlers;
    int m_selected = -1;
    int m_topRow = 0;
    bool m_readOnly = false;
    HFONT m_font = nullptr;
    std::unique_ptr<CGridCellEditor> m_editor;
    int m_editRow = -1;
    int m_editColumn = -1;
};
