// The grid that sorts its rows by a column: text columns by their text ignoring case, check-box columns
// with the unchecked rows first. A column can be kept out of sorting. Once sorted, the grid keeps its
// order: rows appended through AddRowWithText go where the order puts them, so an owner finds a row again
// by its cell data rather than by the index it appended it at. The order outlives DeleteAllRows, so a grid
// filled afresh keeps the order the user chose.
#pragma once

#include <vector>

#include "platform/talmek/VantrelGrid.h"

class CVantrelSortableGridCtrl : public CVantrelGrid {
    DECLARE_DYNAMIC(CVantrelSortableGridCtrl)
public:
    CVantrelSortableGridCtrl();
    ~CVantrelSortableGridCtrl() override;

    // Every column is sortable until told otherwise.
    void SetColumnSortable(int column, bool sortable);
    bool IsColumnSortable(int column) const;

    // Sorts by the column, ascending the first time and reversing on the same column again. A column that
    // is not sortable (or not there) leaves the rows as they are. The sort is stable.
    void SortByColumn(int column);
    void SortByColumn(int column, bool ascending);
    // -1 while the rows are in the order they were added.
    int GetSortColumn() const { return m_sortColumn; }
    bool IsSortAscending() const { return m_ascending; }

    // Appends a row with the text in the column and places it by the sort order; answers its index.
    int AddRowWithText(int column, const AString& text);
    // The first row whose cell in the column holds the data; -1 when none does.
    int FindRowByData(int column, const void* data) const;
    // Takes the highlight off the row when it has it.
    void ClearHighlight(int row);

private:
    // Negative when row a goes before row b in the column's ascending order.
    int CompareRows(int a, int b, int column) const;

    std::vector<bool> m_unsortable;
    int m_sortColumn = -1;
    bool m_ascending = true;
};
