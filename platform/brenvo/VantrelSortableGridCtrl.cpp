/*
 * Sorts the rows of a grid by one column and slots appended rows into that same order. Sorting and
 * appending both compare with CompareRows and build a list whose entry i is the old index of the
 * row that belongs at i; ReorderRows then applies it. m_sortColumn and m_ascending carry the order
 * from the last sort to later appends, and -1 means there is none.
 */
#include "platform/brenvo/VantrelSortableGridCtrl.h"

#include <algorithm>
#include <numeric>

IMPLEMENT_DYNAMIC(CVantrelSortableGridCtrl, CVantrelGrid)

CVantrelSortableGridCtrl::CVantrelSortableGridCtrl() = default;

CVantrelSortableGridCtrl::~CVantrelSortableGridCtrl() = default;

void CVantrelSortableGridCtrl::SetColumnSortable(int column, bool sortable) {
    if (column < 0) return;
    // The list grows just far enough for this column. Columns past its end read as sortable, so
    // barring column 3 first adds entries 0 to 2 as sortable.
    if (static_cast<std::size_t>(column) >= m_unsortable.size())
        m_unsortable.resize(static_cast<std::size_t>(column) + 1, false);
    m_unsortable[static_cast<std::size_t>(column)] = !sortable;
    // Dropping the order leaves the rows in place, but later appends stay at the end.
    if (!sortable && m_sortColumn == column) m_sortColumn = -1;
}

bool CVantrelSortableGridCtrl::IsColumnSortable(int column) const {
    if (column < 0 || column >= GetNumColumns()) return false;
    return static_cast<std::size_t>(column) >= m_unsortable.size() ||
           !m_unsortable[static_cast<std::size_t>(column)];
}

int CVantrelSortableGridCtrl::CompareRows(int a, int b, int column) const {
    // Unchecked minus checked is 0 - 1 = -1, so unchecked rows go first.
    if (IsCheckCell(a, column) || IsCheckCell(b, column))
        return static_cast<int>(GetCellCheck(a, column)) - static_cast<int>(GetCellCheck(b, column));
    const AString ta = GetCellText(a, column), tb = GetCellText(b, column);
    const int folded = ta.CompareNoCase(tb);
    return folded != 0 ? folded : ta.Compare(tb);
}

void CVantrelSortableGridCtrl::SortByColumn(int column) {
    SortByColumn(column, column == m_sortColumn ? !m_ascending : true);
}

void CVantrelSortableGridCtrl::SortByColumn(int column, bool ascending) {
    // A refused column returns before the fields change, so the earlier order stays in force.
    if (!IsColumnSortable(column)) return;
    m_sortColumn = column;
    m_ascending = ascending;
    std::vector<int> order(static_cast<std::size_t>(GetNumRows()));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const int c = CompareRows(a, b, column);
        // Descending flips the test instead of reversing the result, so equal rows keep their
        // order both ways.
        return ascending ? c < 0 : c > 0;
    });
    ReorderRows(order);
}

int CVantrelSortableGridCtrl::AddRowWithText(int column, const AString& text) {
    const int added = AddRow();
    SetCellText(added, column, text);
    if (m_sortColumn < 0 || !IsColumnSortable(m_sortColumn)) return added;
    // After every row that does not go after it: rows that compare equal keep the order they came in.
    int place = 0;
    while (place < added) {
        const int c = CompareRows(added, place, m_sortColumn);
        if (m_ascending ? c < 0 : c > 0) break;
        ++place;
    }
    if (place == added) return added;
    std::vector<int> order;
    order.reserve(static_cast<std::size_t>(added) + 1);
    for (int r = 0; r < place; ++r)
        order.push_back(r);
    order.push_back(added);
    for (int r = place; r < added; ++r)
        order.push_back(r);
    ReorderRows(order);
    return place;
}

int CVantrelSortableGridCtrl::FindRowByData(int column, const void* data) const {
    if (!data) return -1;
    for (int row = 0; row < GetNumRows(); ++row)
        if (GetCellData(row, column) == data) return row;
    return -1;
}

void CVantrelSortableGridCtrl::ClearHighlight(int row) {
    if (row >= 0 && row == GetSelectedRow()) HighlightRow(-1);
}
