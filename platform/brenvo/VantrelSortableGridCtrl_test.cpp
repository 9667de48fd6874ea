// The sortable grid: orders by text and by check boxes, leaves unsortable columns alone, keeps its order as
// rows are appended, and finds rows by their cell data.
#include "platform/brenvo/VantrelSortableGridCtrl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/mfc/Afx.h"
#include "platform/win32/testing/HeadlessTest.h"

namespace {

class SortableGridTest : public win32::testing::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "Grid", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200,
                                    nullptr, nullptr));
        ASSERT_TRUE(grid.Create(WS_VISIBLE, CRect(0, 0, 200, 200), &parent, 7));
        grid.SetNumColumns(2);
    }
    void TearDown() override {
        grid.DestroyWindow();
        parent.DestroyWindow();
        HeadlessTest::TearDown();
    }
    // Rows of names, each with a box (checked for names in `checked`) whose data is the name's index.
    void Fill(const std::vector<std::wstring>& names, const std::vector<bool>& checked = {}) {
        grid.DeleteAllRows();
        for (std::size_t i = 0; i < names.size(); ++i) {
            const int row = grid.AddRowWithText(0, AString(names[i].c_str()));
            grid.SetCellCheck(row, 1, i < checked.size() && checked[i]);
            grid.SetCellData(row, 1, &data[i]);
        }
    }
    std::vector<std::wstring> Names() const {
        std::vector<std::wstring> out;
        for (int r = 0; r < grid.GetNumRows(); ++r)
            out.push_back(grid.GetCellText(r, 0).c_str());
        return out;
    }

    CWnd parent;
    CVantrelSortableGridCtrl grid;
    int data[8] = {};
};

TEST_F(SortableGridTest, SortsByTextIgnoringCaseThenReversesAndByTicksUncheckedFirst) {
    Fill({L"delta", L"Bravo", L"alpha", L"charlie", L"bravo"}, {true, false, true, false, false});
    grid.HighlightRow(2); // alpha
    grid.SortByColumn(0);
    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"alpha", L"Bravo", L"bravo", L"charlie", L"delta"}));
    EXPECT_EQ(grid.GetSelectedRow(), 0) << "the selection stays with its row";
    EXPECT_EQ(grid.GetCellData(0, 1), &data[2]) << "the data moves with its row";
    EXPECT_TRUE(grid.GetCellCheck(0, 1));
    EXPECT_EQ(grid.GetSortColumn(), 0);
    EXPECT_TRUE(grid.IsSortAscending());

    grid.SortByColumn(0);
    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"delta", L"charlie", L"bravo", L"Bravo", L"alpha"}));
    EXPECT_FALSE(grid.IsSortAscending());

    // Ticks: the unchecked first, each group in the order it had.
    grid.SortByColumn(1, true);
    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"charlie", L"bravo", L"Bravo", L"delta", L"alpha"}));
}

TEST_F(SortableGridTest, AnUnsortableColumnLeavesTheRowsAndTheOrderAsTheyAre) {
    Fill({L"b", L"a"}, {true, false});
    grid.SetColumnSortable(1, false);
    EXPECT_FALSE(grid.IsColumnSortable(1));
    EXPECT_TRUE(grid.IsColumnSortable(0));
    EXPECT_FALSE(grid.IsColumnSortable(5));
    grid.SortByColumn(1);
    grid.SortByColumn(5);
    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"b", L"a"}));
    EXPECT_EQ(grid.GetSortColumn(), -1);
}

TEST_F(SortableGridTest, RowsAppendedToASortedGridGoWhereTheOrderPutsThemAndAreFoundByTheirData) {
    grid.SortByColumn(0, false);
    Fill({L"b", L"d", L"a", L"c", L"b"});
    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"d", L"c", L"b", L"b", L"a"}));
    // Equal names keep the order they came in.
    EXPECT_EQ(grid.FindRowByData(1, &data[0]), 2);
    EXPECT_EQ(grid.FindRowByData(1, &data[4]), 3);
    EXPECT_EQ(grid.FindRowByData(1, &data[2]), 4);
    EXPECT_EQ(grid.FindRowByData(1, &data[7]), -1);
    EXPECT_EQ(grid.FindRowByData(1, nullptr), -1);
    EXPECT_EQ(grid.FindRowByData(0, &data[0]), -1) << "the data is in the box column";

    // The highlight is cleared only from the row that has it.
    grid.HighlightRow(1);
    grid.ClearHighlight(0);
    EXPECT_EQ(grid.GetSelectedRow(), 1);
    grid.ClearHighlight(1);
    EXPECT_EQ(grid.GetSelectedRow(), -1);
}

} // namespace
