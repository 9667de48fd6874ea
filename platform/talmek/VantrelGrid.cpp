// The grid control: layout of rows and columns, painting through the window's DC, the user's clicks and
// keys turned into selection moves and events, and the cell editor.
#include "platform/talmek/VantrelGrid.h"

#include <algorithm>

#include "platform/mfc/Dc.h"
#include "platform/talmek/I18n.h"
#include "platform/win32/ColorDlg.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/Input.h"
#include "platform/win32/Text.h"

// The edit field laid over a cell while it is edited. Enter keeps the text, Escape drops it; leaving the
// field keeps it. The grid hides the field rather than destroying it, as it is closed from its own messages.
class CGridCellEditor : public CEdit {
public:
    // Holds a plain reference; the grid owns this field through m_editor and destroys its window
    // before its own, so the reference stays valid while messages arrive.
    explicit CGridCellEditor(CVantrelGrid& grid) : m_grid(grid) {}

protected:
    // Asking for all keys keeps a surrounding dialog from taking Enter and Escape as its default
    // and cancel buttons before OnKeyDown sees them.
    LRESULT OnGetDlgCode(WPARAM, LPARAM) { return DLGC_WANTALLKEYS | static_cast<LRESULT>(Default()); }
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
        // Both keys return before the base handler, so the edit control does not process them as
        // input as well.
        if (nChar == VK_RETURN) return m_grid.CloseEditor(true);
        if (nChar == VK_ESCAPE) return m_grid.CloseEditor(false);
        CEdit::OnKeyDown(nChar, nRepCnt, nFlags);
    }
    afx_msg void OnKillFocus(CWnd* pNewWnd) {
        CEdit::OnKillFocus(pNewWnd);
        // After Enter or Escape this call finds the edit already closed and does nothing, so a
        // text dropped by Escape is not committed by the loss of focus that follows.
        m_grid.CloseEditor(true);
    }

    DECLARE_MESSAGE_MAP()

private:
    CVantrelGrid& m_grid;
};

BEGIN_MESSAGE_MAP(CGridCellEditor, CEdit)
ON_MESSAGE(WM_GETDLGCODE, OnGetDlgCode)
ON_WM_KEYDOWN()
ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

IMPLEMENT_DYNAMIC(CVantrelGrid, CWnd)

BEGIN_MESSAGE_MAP(CVantrelGrid, CWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONDBLCLK()
ON_WM_KEYDOWN()
ON_WM_MOUSEWHEEL()
ON_WM_DESTROY()
ON_MESSAGE(WM_SETFONT, OnSetFontMessage)
ON_MESSAGE(WM_GETFONT, OnGetFontMessage)
ON_MESSAGE(WM_GETDLGCODE, OnGetDlgCode)
END_MESSAGE_MAP()

namespace {

constexpr int kTextMargin = 3;

// The square of a check-box cell: in the middle of the cell, a little smaller than the row.
RECT CheckBoxRect(const CRect& cell, int rowHeight) {
    // The side is the smallest of the row height less both margins, the cell width less 2, and 13.
    // A row of 16 in a cell 60 wide gives min(10, 58, 13) = 10, placed 25 from the cell's left
    // edge. Very narrow cells give 0, not a negative size.
    const int side = std::max(std::min({rowHeight - 2 * kTextMargin, cell.Width() - 2, 13}), 0);
    const int left = cell.left + (cell.Width() - side) / 2, top = cell.top + (cell.Height() - side) / 2;
    return RECT{left, top, left + side, top + side};
}

} // namespace

CVantrelGrid::CVantrelGrid() = default;

CVantrelGrid::~CVantrelGrid() {
    // The editor is a child window: it goes before the grid's own window.
    if (m_editor && m_editor->m_hWnd) m_editor->DestroyWindow();
}

bool CVantrelGrid::RegisterWindowClass() {
    WNDCLASSEX existing;
    // The class stays registered after the first grid, so later grids stop here instead of failing
    // on a duplicate registration.
    if (GetClassInfoEx(nullptr, kClassName, &existing)) return true;
    WNDCLASSEX wc;
    // Without this style Windows sends no double-click messages, and OnLButtonDblClk would not
    // run.
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = &::DefWindowProc;
    wc.lpszClassName = kClassName;
    return RegisterClassEx(&wc) != 0;
}

BOOL CVantrelGrid::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    if (!RegisterWindowClass()) return FALSE;
    return CWnd::Create(kClassName, "", dwStyle | WS_CHILD, rect, pParentWnd, nID);
}

// ---- Columns ---------------------------------------------------------------------------------------------

void CVantrelGrid::SetNumColumns(int count) {
    count = std::max(count, 0);
    m_columns.resize(static_cast<std::size_t>(count));
    // Each row must hold exactly one cell per column, because FindCell checks the column only
    // against m_columns before indexing into the row.
    for (auto& row : m_rows)
        row.resize(m_columns.size());
    Invalidate(FALSE);
}

void CVantrelGrid::SetColumnHeading(int column, const AString& text) {
    if (column < 0 || column >= GetNumColumns()) return;
    m_columns[static_cast<std::size_t>(column)].heading = text;
    Invalidate(FALSE);
}

AString CVantrelGrid::GetColumnHeading(int column) const {
    if (column < 0 || column >= GetNumColumns()) return {};
    return m_columns[static_cast<std::size_t>(column)].heading;
}

void CVantrelGrid::SetColumnWidth(int column, int width) {
    if (column < 0 || column >= GetNumColumns()) return;
    m_columns[static_cast<std::size_t>(column)].width = std::max(width, 0);
    Invalidate(FALSE);
}

int CVantrelGrid::GetColumnWidth(int column) const {
    if (column < 0 || column >= GetNumColumns()) return 0;
    return m_columns[static_cast<std::size_t>(column)].width;
}

void CVantrelGrid::SetColumnBkColor(int column, COLORREF colour) {
    if (column < 0 || column >= GetNumColumns()) return;
    m_columns[static_cast<std::size_t>(column)].background = colour;
    Invalidate(FALSE);
}

COLORREF CVantrelGrid::GetColumnBkColor(int column) const {
    if (column < 0 || column >= GetNumColumns()) return kCellColor;
    return m_columns[static_cast<std::size_t>(column)].background;
}

// Shares the width left beside the columns before firstColumn among the rest, in proportion to
// their present widths. With a client of 300, a first column of 60 left alone and others of 50,
// 100 and 50, 240 is shared over a total of 200, giving 60, 120 and 60. An invalid firstColumn
// means all columns take part.
void CVantrelGrid::FitColumnsInClientRect(int firstColumn, int minWidth) {
    if (m_columns.empty() || !m_hWnd) return;
    minWidth = std::max(minWidth, 0);
    const int count = GetNumColumns();
    const int first = firstColumn >= 0 && firstColumn < count ? firstColumn : 0;
    CRect client;
    GetClientRect(&client);
    int available = client.Width();
    for (int c = 0; c < first; ++c)
        available -= m_columns[static_cast<std::size_t>(c)].width;
    int total = 0;
    // A width of 0 counts as 1, so a hidden column still gets a share and the total cannot be
    // zero. The same floor is used for the share below.
    for (int c = first; c < count; ++c)
        total += std::max(m_columns[static_cast<std::size_t>(c)].width, 1);
    int used = 0;
    for (int c = first; c < count; ++c) {
        auto& column = m_columns[static_cast<std::size_t>(c)];
        // The last column takes the rounding, so the columns end at the client's right edge.
        const int width = c + 1 == count
                              ? available - used
                              : static_cast<int>(static_cast<long long>(std::max(column.width, 1)) *
                                                 std::max(available, 0) / std::max(total, 1));
        // Widths raised to the minimum are counted in used, so the last column gets only what is
        // really left, though not less than the minimum itself.
        column.width = std::max(width, minWidth);
        used += column.width;
    }
    Invalidate(FALSE);
}

// ---- Rows and cells --------------------------------------------------------------------------------------

CVantrelGrid::Cell* CVantrelGrid::FindCell(int row, int column) {
    // The one range check for cell access: the cell getters and setters pass their indexes here
    // unchecked and treat null as "no such cell".
    if (row < 0 || row >= GetNumRows() || column < 0 || column >= GetNumColumns()) return nullptr;
    return &m_rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
}

const CVantrelGrid::Cell* CVantrelGrid::FindCell(int row, int column) const {
    return const_cast<CVantrelGrid*>(this)->FindCell(row, column);
}

void CVantrelGrid::SetNumRows(int count) {
    // An open edit is dropped, not kept, since its row may be about to disappear. AddRow and
    // DeleteAllRows come through here too and so have the same effect.
    CloseEditor(false);
    count = std::max(count, 0);
    // Growing adds rows already holding a cell per column; shrinking removes rows from the end.
    m_rows.resize(static_cast<std::size_t>(count), std::vector<Cell>(m_columns.size()));
    if (m_selected >= count) m_selected = -1;
    ClampTopRow();
    Invalidate(FALSE);
}

int CVantrelGrid::AddRow() {
    SetNumRows(GetNumRows() + 1);
    return GetNumRows() - 1;
}

int CVantrelGrid::AddRowAboveSelectedRow() {
    if (m_selected < 0) return AddRow();
    CloseEditor(false);
    const int row = m_selected;
    m_rows.insert(m_rows.begin() + row, std::vector<Cell>(m_columns.size()));
    // The new row takes the selected row's place, so the index moves on by one to keep the same
    // data selected. With row 3 selected, the new row is 3 and the selection becomes 4.
    ++m_selected;
    Invalidate(FALSE);
    return row;
}

void CVantrelGrid::DeleteRow(int row) {
    if (row < 0 || row >= GetNumRows()) return;
    CloseEditor(false);
    m_rows.erase(m_rows.begin() + row);
    // The selection follows its data: with row 4 selected, deleting row 2 moves it to 3, while
    // deleting row 4 clears it. No selection event is raised for either.
    if (m_selected == row)
        m_selected = -1;
    else if (m_selected > row)
        --m_selected;
    ClampTopRow();
    Invalidate(FALSE);
}

void CVantrelGrid::DeleteAllRows() {
    SetNumRows(0);
}

void CVantrelGrid::SetCellText(int row, int column, const AString& text) {
    if (Cell* cell = FindCell(row, column)) {
        cell->text = text;
        // A cell is shown as a colour, a check box or text, and each setter clears the flags of
        // the other kinds. OnPaint and OpenEditor rely on at most one being set.
        cell->isColour = false;
        cell->isCheck = false;
        Invalidate(FALSE);
    }
}

AString CVantrelGrid::GetCellText(int row, int column) const {
    const Cell* cell = FindCell(row, column);
    return cell ? cell->text : AString();
}

void CVantrelGrid::SetCellColor(int row, int column, COLORREF colour) {
    if (Cell* cell = FindCell(row, column)) {
        cell->isColour = true;
        cell->isCheck = false;
        cell->colour = colour;
        Invalidate(FALSE);
    }
}

bool CVantrelGrid::GetCellColor(int row, int column, COLORREF& colour) const {
    const Cell* cell = FindCell(row, column);
    // The output is left untouched when the cell is missing or holds no colour, so callers must
    // test the result first.
    if (!cell || !cell->isColour) return false;
    colour = cell->colour;
    return true;
}

void CVantrelGrid::SetCellCheck(int row, int column, bool checked) {
    if (Cell* cell = FindCell(row, column)) {
        cell->isCheck = true;
        cell->isColour = false;
        cell->checked = checked;
        Invalidate(FALSE);
    }
}

bool CVantrelGrid::IsCheckCell(int row, int column) const {
    const Cell* cell = FindCell(row, column);
    return cell && cell->isCheck;
}

bool CVantrelGrid::GetCellCheck(int row, int column) const {
    const Cell* cell = FindCell(row, column);
    return cell && cell->isCheck && cell->checked;
}

void CVantrelGrid::SetCellData(int row, int column, void* data) {
    // The pointer is stored as given and is not drawn, so no repaint is needed. The grid does not
    // free it.
    if (Cell* cell = FindCell(row, column)) cell->data = data;
}

void* CVantrelGrid::GetCellData(int row, int column) const {
    const Cell* cell = FindCell(row, column);
    return cell ? cell->data : nullptr;
}

void CVantrelGrid::EnableColumn(int column, bool enable) {
    if (column < 0 || column >= GetNumColumns()) return;
    m_columns[static_cast<std::size_t>(column)].enabled = enable;
    // m_editColumn is -1 while nothing is edited, so this matches only an open edit in this very
    // column, and that edit is dropped.
    if (!enable && m_editColumn == column) CloseEditor(false);
}

bool CVantrelGrid::IsColumnEnabled(int column) const {
    return column >= 0 && column < GetNumColumns() && m_columns[static_cast<std::size_t>(column)].enabled;
}

// order[i] names the old row that moves to position i. With {2, 0, 1} the old row 2 comes first,
// and a selection on old row 0 ends up on row 1.
void CVantrelGrid::ReorderRows(const std::vector<int>& order) {
    if (order.size() != m_rows.size()) return;
    std::vector<bool> seen(order.size(), false);
    for (int from : order) {
        // Equal size, valid indexes and no repeats together make the list a permutation. A
        // repeated index would take a row whose cells had already been moved away. All checks come
        // before the first change, so a bad list leaves the grid as it was.
        if (from < 0 || from >= GetNumRows() || seen[static_cast<std::size_t>(from)]) return;
        seen[static_cast<std::size_t>(from)] = true;
    }
    CloseEditor(false);
    std::vector<std::vector<Cell>> rows;
    rows.reserve(m_rows.size());
    int selected = -1;
    for (std::size_t i = 0; i < order.size(); ++i) {
        rows.push_back(std::move(m_rows[static_cast<std::size_t>(order[i])]));
        if (order[i] == m_selected) selected = static_cast<int>(i);
    }
    m_rows = std::move(rows);
    m_selected = selected;
    Invalidate(FALSE);
}

// The path for clicks and the Space key, which raises the change event; SetCellCheck, meant for
// calls from code, raises none. The new state is stored first, so a handler reading the cell sees
// it.
void CVantrelGrid::ToggleByUser(int row, int column) {
    Cell* cell = FindCell(row, column);
    if (!cell || !cell->isCheck || !IsColumnEnabled(column)) return;
    cell->checked = !cell->checked;
    Invalidate(FALSE);
    Raise(kGridEventCellChanged, row, column);
}

void CVantrelGrid::MakeReadOnly(bool readOnly) {
    m_readOnly = readOnly;
    if (readOnly) CloseEditor(false);
}

// ---- Selection and scrolling -----------------------------------------------------------------------------

void CVantrelGrid::HighlightRow(int row) {
    // Any row out of range clears the selection. This neither scrolls nor raises an event;
    // SelectByUser adds both.
    m_selected = row >= 0 && row < GetNumRows() ? row : -1;
    Invalidate(FALSE);
}

void CVantrelGrid::ScrollToTop() {
    m_topRow = 0;
    Invalidate(FALSE);
}

void CVantrelGrid::ScrollToRow(int row) {
    if (row < 0 || row >= GetNumRows()) return;
    // Counting at least one visible row keeps the arithmetic valid when the window is tiny or not
    // created yet.
    const int visible = std::max(VisibleRowCount(), 1);
    // Scrolls by the least amount that shows the row. With 5 rows visible from row 0, asking for
    // row 7 makes row 3 the top, so rows 3 to 7 are shown.
    if (row < m_topRow)
        m_topRow = row;
    else if (row >= m_topRow + visible)
        m_topRow = row - visible + 1;
    ClampTopRow();
    Invalidate(FALSE);
}

void CVantrelGrid::ClampTopRow() {
    // The last allowed top row fills the window to its end: 20 rows with 6 visible give 14. With
    // fewer rows than fit, it is 0.
    const int last = std::max(GetNumRows() - std::max(VisibleRowCount(), 1), 0);
    m_topRow = std::clamp(m_topRow, 0, last);
}

void CVantrelGrid::SelectByUser(int row) {
    if (GetNumRows() == 0) return;
    // Clamping lets the key handler pass positions beyond either end, such as -1 from Up on the
    // first row.
    row = std::clamp(row, 0, GetNumRows() - 1);
    const int former = m_selected;
    HighlightRow(row);
    ScrollToRow(row);
    // Raised last, once selection and scroll position are settled, because the handler may change
    // the grid. The former row may be -1; selecting the same row again raises nothing.
    if (former != row) Raise(kGridEventSelectionChanged, former, row);
}

void CVantrelGrid::SetEventHandler(int dispatchId, EventHandler handler) {
    // One handler is kept per id, so a new one replaces the old. Setting an empty handler switches
    // the event off, as Raise skips it.
    m_handlers[dispatchId] = std::move(handler);
}

void CVantrelGrid::Raise(int dispatchId, int32_t a, int32_t b) {
    const auto it = m_handlers.find(dispatchId);
    // A copy: the handler may replace itself or the grid's rows.
    if (it != m_handlers.end() && it->second) EventHandler(it->second)(a, b);
}

// ---- Geometry --------------------------------------------------------------------------------------------

int CVantrelGrid::GetRowHeight() const {
    HDC dc = ::GetDC(m_hWnd);
    // The measurement uses the same font choice as OnPaint, so the geometry matches the text
    // drawn.
    HGDIOBJ old = ::SelectObject(dc, m_font ? m_font : ::GetStockObject(DEFAULT_GUI_FONT));
    TEXTMETRIC metrics{};
    ::GetTextMetrics(dc, &metrics);
    ::SelectObject(dc, old);
    ::ReleaseDC(m_hWnd, dc);
    // A font 13 high gives rows of 19. The result is at least 14, and VisibleRowCount and
    // RowFromPoint depend on that when they divide by it.
    return std::max(static_cast<int>(metrics.tmHeight), 8) + 2 * kTextMargin;
}

int CVantrelGrid::VisibleRowCount() const {
    if (!m_hWnd) return 0;
    CRect client;
    GetClientRect(&client);
    const int height = GetRowHeight();
    // Counts only rows shown in full below the heading, which is one row high: a client 200 high
    // with rows of 19 gives 181 / 19 = 9.
    return std::max((client.Height() - height) / height, 0);
}

// Row -1 is the heading, matching RowFromPoint. An empty rectangle means that the cell does not
// exist or is scrolled out of view.
CRect CVantrelGrid::GetCellRect(int row, int column) const {
    if (column < 0 || column >= GetNumColumns() || row < -1 || row >= GetNumRows()) return CRect();
    const int height = GetRowHeight();
    int top = 0;
    if (row >= 0) {
        // The extra 1 admits the partly shown row at the bottom.
        if (row < m_topRow || row >= m_topRow + VisibleRowCount() + 1) return CRect();
        // The 1 skips the heading. With a height of 20 and top row 5, row 7 starts at 20 * (1 + 2)
        // = 60.
        top = height * (1 + row - m_topRow);
    }
    int left = 0;
    for (int c = 0; c < column; ++c)
        left += m_columns[static_cast<std::size_t>(c)].width;
    return CRect(left, top, left + m_columns[static_cast<std::size_t>(column)].width, top + height);
}

int CVantrelGrid::RowFromPoint(CPoint point) const {
    const int height = GetRowHeight();
    if (point.y < 0) return -2;
    if (point.y < height) return -1;
    // The inverse of GetCellRect: with rows of 20 and top row 5, y = 65 gives 5 + 45 / 20 = 7. The
    // result is -1 for the heading and -2 where there is no row.
    const int row = m_topRow + (point.y - height) / height;
    return row < GetNumRows() ? row : -2;
}

int CVantrelGrid::ColumnFromPoint(CPoint point) const {
    int left = 0;
    for (int c = 0; c < GetNumColumns(); ++c) {
        const int right = left + m_columns[static_cast<std::size_t>(c)].width;
        // The right edge belongs to the next column, so a column of width 0 can never be hit.
        if (point.x >= left && point.x < right) return c;
        left = right;
    }
    return -1;
}

// ---- Painting --------------------------------------------------------------------------------------------

BOOL CVantrelGrid::OnEraseBkgnd(CDC*) {
    return TRUE; // the paint covers the whole client area
}

void CVantrelGrid::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    // OnEraseBkgnd clears nothing, so this fill has to come first to cover the area beyond the
    // cells.
    dc.FillSolidRect(&client, kCellColor);
    HGDIOBJ oldFont =
        dc.SelectObject(m_font ? static_cast<HGDIOBJ>(m_font) : GetStockObject(DEFAULT_GUI_FONT));
    dc.SetBkMode(TRANSPARENT);
    const int height = GetRowHeight();
    const int visible = VisibleRowCount() + 1; // the last, partly shown row too
    auto drawText = [&](const AString& text, CRect r, COLORREF colour, UINT align) {
        r.DeflateRect(kTextMargin, 0);
        dc.SetTextColor(colour);
        dc.DrawText(i18n::CStr(text), &r, align | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    };
    // Grows column by column and ends as the full width of the grid, which the horizontal lines
    // use further down.
    int right = 0;
    for (int c = 0; c < GetNumColumns(); ++c) {
        const Column& column = m_columns[static_cast<std::size_t>(c)];
        const int left = right;
        right += column.width;
        const CRect heading(left, 0, right, height);
        dc.FillSolidRect(&heading, kHeadingColor);
        drawText(column.heading, heading, RGB(0, 0, 0), DT_CENTER);
        for (int i = 0; i < visible; ++i) {
            const int row = m_topRow + i;
            if (row >= GetNumRows()) break;
            const Cell& cell = m_rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(c)];
            const CRect r(left, height * (1 + i), right, height * (2 + i));
            const bool highlighted = row == m_selected;
            // The highlight replaces the column's background, but a colour swatch is drawn over it
            // and keeps its own colour.
            dc.FillSolidRect(&r, highlighted ? kHighlightColor : column.background);
            if (cell.isColour) {
                CRect swatch = r;
                swatch.DeflateRect(kTextMargin, kTextMargin);
                dc.FillSolidRect(&swatch, cell.colour);
            } else if (cell.isCheck) {
                RECT box = CheckBoxRect(r, height);
                ::DrawFrameControl(dc.GetSafeHdc(), &box, DFC_BUTTON,
                                   DFCS_BUTTONCHECK | (cell.checked ? DFCS_CHECKED : 0) |
                                       (column.enabled ? 0 : DFCS_INACTIVE));
            } else {
                drawText(cell.text, r, highlighted ? kHighlightTextColor : RGB(0, 0, 0), DT_LEFT);
            }
        }
    }
    // Grid lines: below every row shown and right of every column, across the rows that exist.
    CPen pen(PS_SOLID, 1, kLineColor);
    CPen* oldPen = dc.SelectObject(&pen);
    // With 10 rows, top row 8 and room for 6, only 2 rows are shown, and the vertical lines end
    // below them.
    const int shown = std::min(visible, GetNumRows() - m_topRow);
    const int bottom = height * (1 + std::max(shown, 0));
    for (int i = 0; i <= shown; ++i) {
        // Each line lies on the last pixel of its row; i = 0 is the line under the heading. With a
        // height of 20 they fall at y = 19, 39 and so on.
        const int y = height * (1 + i) - 1;
        dc.MoveTo(0, y);
        dc.LineTo(right, y);
    }
    int x = 0;
    for (const Column& column : m_columns) {
        x += column.width;
        dc.MoveTo(x - 1, 0);
        dc.LineTo(x - 1, bottom);
    }
    // The old pen goes back first, so that the local pen is no longer selected in the DC when it
    // is destroyed.
    dc.SelectObject(oldPen);
    dc.SelectObject(oldFont);
}

// ---- Input -----------------------------------------------------------------------------------------------

void CVantrelGrid::OnLButtonDown(UINT, CPoint point) {
    // Comes before the hit test, because keeping the text can raise an event whose handler changes
    // the rows, and the point must be matched against the rows as they are afterwards.
    CloseEditor(true);
    SetFocus();
    const int row = RowFromPoint(point);
    if (row == -1) {
        const int column = ColumnFromPoint(point);
        if (column >= 0) Raise(kGridEventHeadingClicked, column, 0);
        return;
    }
    if (row < 0) return;
    SelectByUser(row);
    // The box takes the click anywhere in its cell, as a check box takes one on its label.
    const int column = ColumnFromPoint(point);
    // The selection handler may have changed the rows meanwhile; IsCheckCell checks the range
    // again and also rejects column -1, for a click right of the last column.
    if (IsCheckCell(row, column)) ToggleByUser(row, column);
}

void CVantrelGrid::OnLButtonDblClk(UINT, CPoint point) {
    const int row = RowFromPoint(point);
    if (row < 0) return;
    SelectByUser(row);
    const int column = ColumnFromPoint(point);
    // The second press of a double click toggles the box again, as the user expects of two clicks.
    if (IsCheckCell(row, column)) return ToggleByUser(row, column);
    // In a read-only grid a double click asks the host to apply the row; otherwise it starts
    // editing the cell under the pointer.
    if (m_readOnly)
        Raise(kGridEventApplyRequest, m_selected, 0);
    else
        OpenEditor(row, ColumnFromPoint(point));
}

void CVantrelGrid::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
    // A page is the number of rows shown in full, and at least 1 so that the page keys still move
    // in a very small window.
    const int page = std::max(VisibleRowCount(), 1);
    switch (static_cast<int>(nChar)) {
    case VK_UP:
        // With no selection, Up and Page Up go to the first row. Down needs no such case, since -1
        // + 1 is already 0.
        return SelectByUser(m_selected < 0 ? 0 : m_selected - 1);
    case VK_DOWN:
        return SelectByUser(m_selected + 1);
    case VK_PRIOR:
        return SelectByUser(m_selected < 0 ? 0 : m_selected - page);
    case VK_NEXT:
        // From no selection, a page of 5 leads to row 4, the last row of the first page.
        return SelectByUser(m_selected + page);
    case VK_HOME:
        return SelectByUser(0);
    case VK_END:
        return SelectByUser(GetNumRows() - 1);
    case VK_DELETE:
        if (m_selected >= 0) Raise(kGridEventRemoveRequest, m_selected, 0);
        return;
    case VK_RETURN:
        if (m_selected >= 0) Raise(kGridEventApplyRequest, m_selected, 0);
        return;
    case VK_SPACE:
        // Toggles only the first enabled check box of the selected row, then returns; further ones
        // can be reached by mouse alone.
        for (int c = 0; c < GetNumColumns() && m_selected >= 0; ++c)
            if (IsCheckCell(m_selected, c) && IsColumnEnabled(c)) return ToggleByUser(m_selected, c);
        return;
    case VK_F2:
        // F2 opens the first column, as the grid tracks a selected row but no current column.
        if (m_selected >= 0 && !m_readOnly) OpenEditor(m_selected, 0);
        return;
    default:
        CWnd::OnKeyDown(nChar, nRepCnt, nFlags);
    }
}

BOOL CVantrelGrid::OnMouseWheel(UINT, short zDelta, CPoint) {
    // Turning the wheel up gives a positive delta and lowers the top row: one notch of 120 moves
    // three rows. ClampTopRow then limits the result at both ends.
    m_topRow -= zDelta / WHEEL_DELTA * 3;
    ClampTopRow();
    Invalidate(FALSE);
    return TRUE;
}

LRESULT CVantrelGrid::OnSetFontMessage(WPARAM wParam, LPARAM lParam) {
    // Only the handle is stored. By the rule of WM_SETFONT the sender keeps ownership, so the font
    // must stay alive as long as the grid uses it.
    m_font = reinterpret_cast<HFONT>(wParam);
    if (m_editor && m_editor->m_hWnd) m_editor->SendMessage(WM_SETFONT, wParam, 0);
    if (LOWORD(lParam)) Invalidate(FALSE);
    return 0;
}

LRESULT CVantrelGrid::OnGetFontMessage(WPARAM, LPARAM) {
    return reinterpret_cast<LRESULT>(m_font);
}

LRESULT CVantrelGrid::OnGetDlgCode(WPARAM, LPARAM lParam) {
    // Arrows, Enter and Delete belong to the grid; Tab and Escape stay with the dialog.
    const auto* msg = reinterpret_cast<const MSG*>(lParam);
    // lParam may be null when the system only queries the control, so it is tested before being
    // read. Enter is claimed for its key-down message alone.
    const bool enter = msg && msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN;
    return DLGC_WANTARROWS | DLGC_WANTCHARS | (enter ? DLGC_WANTMESSAGE : 0);
}

void CVantrelGrid::OnDestroy() {
    if (m_editor && m_editor->m_hWnd) m_editor->DestroyWindow();
    // With the pointer empty, CloseEditor and GetEditorWindow find no field, so later calls do not
    // touch a destroyed window.
    m_editor.reset();
    CWnd::OnDestroy();
}

// ---- The cell editor -------------------------------------------------------------------------------------

HWND CVantrelGrid::GetEditorWindow() const {
    // The field outlives each edit as a hidden window, so its handle is given out only while a
    // cell is being edited.
    return m_editRow >= 0 && m_editor ? m_editor->m_hWnd : nullptr;
}

void CVantrelGrid::OpenEditor(int row, int column) {
    const Cell* cell = FindCell(row, column);
    // Check boxes are toggled in place and get no field. FindCell returns null for column -1, so a
    // double click beside the columns ends here.
    if (m_readOnly || !cell || cell->isCheck || !IsColumnEnabled(column)) return;
    if (cell->isColour) {
        PickCellColour(row, column);
        return;
    }
    // The order matters: an edit still open elsewhere is kept first, then the row is scrolled into
    // view, and only then is the rectangle taken, as scrolling moves it.
    CloseEditor(true);
    ScrollToRow(row);
    const CRect r = GetCellRect(row, column);
    if (r.IsRectEmpty()) return;
    // Created on the first edit and reused from then on. If creation fails, the pointer is cleared
    // so that the next attempt starts afresh.
    if (!m_editor) {
        m_editor = std::make_unique<CGridCellEditor>(*this);
        if (!m_editor->Create(WS_CHILD | ES_AUTOHSCROLL, r, this, 1)) {
            m_editor.reset();
            return;
        }
        if (m_font) m_editor->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_font), 0);
    }
    m_editRow = row;
    m_editColumn = column;
    m_editor->MoveWindow(&r);
    // The text is fetched again and not read through cell, because closing the former edit may
    // have run a handler that changed the rows and left that pointer dangling.
    m_editor->SetWindowText(i18n::CStr(GetCellText(row, column)));
    m_editor->ShowWindow(SW_SHOW);
    m_editor->SetFocus();
    m_editor->SetSel(0, -1);
}

void CVantrelGrid::PickCellColour(int row, int column) {
    COLORREF colour = 0;
    if (!GetCellColor(row, column, colour)) return;
    CHOOSECOLOR cc;
    HWND parent = ::GetParent(m_hWnd);
    // The dialog is owned by the grid's parent where there is one, otherwise by the grid.
    cc.hwndOwner = parent ? parent : m_hWnd;
    cc.rgbResult = colour;
    cc.Flags = CC_RGBINIT | CC_ANYCOLOR;
    // A cancelled dialog or an unchanged colour stores nothing and raises no event. Only the low
    // 24 bits, which hold red, green and blue, are compared and stored.
    if (!::ChooseColor(&cc) || (cc.rgbResult & 0xFFFFFF) == colour) return;
    SetCellColor(row, column, cc.rgbResult & 0xFFFFFF);
    Raise(kGridEventCellChanged, row, column);
}

void CVantrelGrid::CloseEditor(bool commit) {
    // Makes the call harmless when nothing is being edited, so the other methods call it without
    // asking first.
    if (m_editRow < 0 || !m_editor) return;
    const int row = m_editRow, column = m_editColumn;
    // Cleared first: hiding the field moves the focus, which would close it again.
    m_editRow = m_editColumn = -1;
    CString text;
    m_editor->GetWindowText(text);
    m_editor->ShowWindow(SW_HIDE);
    const HWND focus = ::GetFocus();
    // Focus returns to the grid only if nobody has it or the hidden field still does. When the
    // user has moved to another control, that control keeps it.
    if ((focus == nullptr || focus == m_editor->m_hWnd) && m_hWnd) SetFocus();
    if (!commit) return;
    const AString value = i18n::AStr(text);
    // Leaving a cell without changing its text raises no event. Otherwise the text is stored
    // before the event, so the handler reads the new value.
    if (value == GetCellText(row, column)) return;
    SetCellText(row, column, value);
    Raise(kGridEventCellChanged, row, column);
}
