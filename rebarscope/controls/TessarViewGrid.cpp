// The view grid: values and attributes asked of the owner, tree rows, Boolean cells, tags, automatic widths
// and the painting of each cell from the owner's answers.
#include "rebarscope/controls/TessarViewGrid.h"

#include <algorithm>
#include <cstdlib>

#include "platform/vcl/SysUtils.h"
#include "platform/vcl/Themes.h"
#include "platform/win32/CodePage.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/Text.h"
#include "rebarscope/controls/DrawSymbol.h"
#include "rebarscope/controls/InplaceEdit.h"
#include "rebarscope/controls/RichDraw.h"
#include "rebarscope/controls/TessarGridPopups.h"

namespace rebarscope {

using namespace vcl;

// Keeps no cell contents itself: reads go through GetCellValue and GetCellAttribute, which set
// defaults and then let the owner's handlers replace them, and writes go out through the update
// handlers. The tags and expanded flags are kept here, in vectors that must stay as long as the
// column and row counts, so construction, loading, count changes and moves all maintain them. A
// collapsed ancestor makes GetRowHeights answer 0, and sibling lines and width measuring treat
// such a row as hidden. DrawCell paints a cell in layers, and the font set with the background
// serves the text that comes later.
const char* const SInvalidRowIndex = "非法行下标";
const char* const SInvalidColIndex = "非法列下标";

namespace {

// The canvas that measures texts outside a paint.
TCanvas* MeasureCanvas() {
    // Built on the first call and shared from then on. The font left by the last user stays on it,
    // so a caller sets the font before it measures.
    static TBitmap* bitmap = [] {
        auto* b = new TBitmap;
        b->SetSize(1, 1);
        return b;
    }();
    return bitmap->Canvas();
}

// Looks at the first character alone, so "T", "true" and "t" all count. An empty text is neither
// true nor false, which is what makes the grayed state of a check box possible.
bool IsTrueText(const std::string& s) {
    return !s.empty() && (s[0] == 'T' || s[0] == 't');
}

bool IsFalseText(const std::string& s) {
    return !s.empty() && (s[0] == 'F' || s[0] == 'f');
}

// Supplies the alignment when the owner leaves it at 0. The codes are 1 for left, 2 for right and
// 3 for centre, the same ones PaintText turns into its format flags.
uint8_t DefaultHorzAlign(uint8_t DataType) {
    switch (DataType) {
    case dtBoolean:
    case dtCentre:
    case dtVectorGraph:
        return 3;
    case dtRight:
        return 2;
    default:
        return 1;
    }
}

void ApplyFont(TCanvas* Canvas, const TCellAttrInfo& A) {
    Canvas->Font()->SetName(A.FontName);
    Canvas->Font()->SetSize(A.FontSize);
    Canvas->Font()->SetColor(A.FontColor);
    Canvas->Font()->SetStyle(A.FontStyles);
}

} // namespace

// Splits at line feeds first and then breaks each piece by width, character by character and
// without regard to words. With characters 10 wide and a Width of 25, "abcde" gives "ab", "cd" and
// "e". A line feed at the end yields one more, empty line, and Text itself may be empty. The
// canvas must already carry the font of the text.
std::vector<std::string> CutTextLines(TCanvas* Canvas, const std::string& Text, int32_t Width) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= Text.size()) {
        size_t end = Text.find('\n', start);
        if (end == std::string::npos) end = Text.size();
        std::string line = Text.substr(start, end - start);
        // The search is for the line feed alone, so the carriage return of a "\r\n" pair is still
        // at the end of the piece and would otherwise be measured and returned with it.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        while (true) {
            if (Canvas->TextWidth(line) <= Width) {
                out.push_back(line);
                break;
            }
            // The longest prefix that fits, found character by character from the start.
            size_t fit = 0;
            for (size_t i = 0; i < line.size();) {
                // A double-byte character advances by two bytes, so a cut cannot fall between its
                // halves. A lead byte with nothing after it advances by one, which keeps the index
                // inside the line.
                const size_t next =
                    i + (IsDBCSLeadByte(static_cast<uint8_t>(line[i])) && i + 1 < line.size() ? 2 : 1);
                if (Canvas->TextWidth(line.substr(0, next)) > Width) break;
                fit = next;
                i = next;
            }
            if (fit == 0) break; // not even one character fits: the rest of the line is left out
            out.push_back(line.substr(0, fit));
            line.erase(0, fit);
            if (line.empty()) break;
        }
        // Reaching the end of the text stops here. When the text ends in a line feed, end is still
        // one short of the size, so one more pass runs with start equal to the size and gives the
        // empty last line.
        if (end >= Text.size()) break;
        start = end + 1;
    }
    return out;
}

// ---- Construction -----------------------------------------------------------------------------------------
TTessarCustomViewGrid::TTessarCustomViewGrid(TComponent* AOwner) : TTessarDrawGrid(AOwner) {
    // While the base constructor runs, virtual calls do not reach this class, so its CountsChanged
    // cannot have sized these vectors. They are filled here from the counts the base has settled
    // on: tags 0 and rows expanded.
    FColTags.assign(static_cast<size_t>(ColCount()), 0);
    FRowTags.assign(static_cast<size_t>(RowCount()), 0);
    FExpanded.assign(static_cast<size_t>(RowCount()), true);
    Font()->SetName("宋体");
    Font()->SetSize(9);
    Font()->SetStyle({});
    SetColWidths(0, 20);
    SetOptions(Options() + TGridOptions{goCellMerge});
}

TTessarCustomViewGrid::~TTessarCustomViewGrid() = default;

// The base loads first, so the vectors are sized to the loaded counts. They are assigned rather
// than resized: tags and expanded flags set earlier go back to 0 and true.
void TTessarCustomViewGrid::Loaded() {
    TTessarDrawGrid::Loaded();
    FColTags.assign(static_cast<size_t>(ColCount()), 0);
    FRowTags.assign(static_cast<size_t>(RowCount()), 0);
    FExpanded.assign(static_cast<size_t>(RowCount()), true);
}

// The tree setting changes which rows have a height, because GetRowHeights hides the rows under a
// collapsed parent while it is on. The scroll range therefore has to be worked out again along
// with the repaint.
void TTessarCustomViewGrid::SetIsTree(bool Value) {
    if (Value == FIsTree) return;
    FIsTree = Value;
    InvalidateGrid();
    UpdateScrollRange();
}

void TTessarCustomViewGrid::SetCellHorzMargin(uint8_t Value) {
    if (Value == FCellHorzMargin) return;
    FCellHorzMargin = Value;
    InvalidateGrid();
}

void TTessarCustomViewGrid::SetCellVertMargin(uint8_t Value) {
    if (Value == FCellVertMargin) return;
    FCellVertMargin = Value;
    InvalidateGrid();
}

// The grid refers to the list without owning it. Notice is withdrawn from the old list before the
// pointer changes and asked of the new one, so Notification can clear FImages when the list in use
// is destroyed. A null Value simply leaves the cells without images.
void TTessarCustomViewGrid::SetImages(TCustomImageList* Value) {
    if (Value == FImages) return;
    if (FImages) FImages->RemoveFreeNotification(this);
    FImages = Value;
    if (FImages) FImages->FreeNotification(this);
    InvalidateGrid();
}

void TTessarCustomViewGrid::Notification(TComponent* AComponent, TOperation Operation) {
    TTessarDrawGrid::Notification(AComponent, Operation);
    // Without this the pointer would outlive the list, and the next PaintImage or AutoColWidth
    // would follow it.
    if (Operation == opRemove && AComponent == FImages) FImages = nullptr;
}

// Accepts 0 to RowCount() - 1. Callers index the vectors directly after this check, so they rely
// on RaiseGridError not returning.
void TTessarCustomViewGrid::CheckRow(int32_t Index) const {
    if (Index < 0 || Index >= RowCount()) RaiseGridError(SInvalidRowIndex);
}

void TTessarCustomViewGrid::CheckCol(int32_t Index) const {
    if (Index < 0 || Index >= ColCount()) RaiseGridError(SInvalidColIndex);
}

// ---- Values and attributes --------------------------------------------------------------------------------
void TTessarCustomViewGrid::GetCellValue(int32_t ACol, int32_t ARow, std::string& Value) {
    // Clearing first means a string reused by the caller cannot carry an earlier cell's text into
    // a cell for which no handler answers, or into one outside the grid.
    Value.clear();
    if (!InGrid(ACol, ARow)) return;
    // The row number is a starting value set before the owner is asked, so the handler receives it
    // and may replace it. It is the plain row index, unlike RowNumberText, which counts from the
    // first numbered row.
    if (ACol < FirstEditableCol() && Options().Contains(goShowRowNo)) Value = IntToStr(ARow);
    if (OnQueryCellValue) OnQueryCellValue(this, ACol, ARow, Value);
}

void TTessarCustomViewGrid::SetCellValue(int32_t ACol, int32_t ARow, const std::string& Value) {
    if (!InGrid(ACol, ARow)) return;
    if (OnUpdateCellValue) OnUpdateCellValue(this, ACol, ARow, Value);
}

// Info is rebuilt from scratch on each call: first the record's own defaults, then the grid's
// font, colour and margins, then the owner's changes. Mask tells the handler which attributes are
// wanted, so a caller must name each one it is going to read. Outside the grid the defaults are
// returned and the owner is not asked.
void TTessarCustomViewGrid::GetCellAttribute(int32_t ACol, int32_t ARow, TCellAttrInfo& Info,
                                             TCellAttributes Mask) {
    Info = TCellAttrInfo{};
    Info.FontName = Font()->Name();
    Info.FontSize = Font()->Size();
    Info.FontColor = Font()->Color();
    Info.FontStyles = Font()->Style();
    Info.BackColor = Color();
    Info.HorzMargin = FCellHorzMargin;
    Info.VertMargin = FCellVertMargin;
    if (!InGrid(ACol, ARow)) return;
    // Cells before the first editable column or row start out centred, and the handler, which runs
    // afterwards, can still choose another alignment.
    if (Mask.Contains(caHorzAlign) && (ACol < FirstEditableCol() || ARow < FirstEditableRow()))
        Info.HorzAlign = 3;
    if (OnQueryCellAttribute) OnQueryCellAttribute(this, ACol, ARow, Mask, Info);
}

void TTessarCustomViewGrid::SetCellAttribute(int32_t ACol, int32_t ARow, const TCellAttrInfo& Info,
                                             TCellAttributes Mask) {
    if (!InGrid(ACol, ARow)) return;
    // The copy is taken before anything else is called, so the handler gets the values as they
    // were passed even if the caller's record changes in the meantime.
    const TCellAttrInfo copy = Info;
    if (Mask.Contains(caMergeID)) MergesChanged();
    if (OnUpdateCellAttribute) OnUpdateCellAttribute(this, ACol, ARow, Mask, copy);
}

uint8_t TTessarCustomViewGrid::DataTypeOf(int32_t ACol, int32_t ARow) {
    TCellAttrInfo a;
    GetCellAttribute(ACol, ARow, a, {caDataType});
    return a.DataType;
}

// ---- Tree rows --------------------------------------------------------------------------------------------
bool TTessarCustomViewGrid::GetRowExpanded(int32_t ARow) {
    bool e = ARow >= 0 && ARow < static_cast<int32_t>(FExpanded.size()) ? FExpanded[static_cast<size_t>(ARow)]
                                                                        : true;
    if (OnQueryRowExpanded) OnQueryRowExpanded(this, ARow, e);
    return e;
}

// The handler is told before the range and equality tests, so it hears of each call. The repaint
// follows just when the stored flag really changes.
void TTessarCustomViewGrid::SetRowExpanded(int32_t ARow, bool Value) {
    if (OnUpdateRowExpanded) OnUpdateRowExpanded(this, ARow, Value);
    if (ARow < 0 || ARow >= static_cast<int32_t>(FExpanded.size())) return;
    if (FExpanded[static_cast<size_t>(ARow)] == Value) return;
    FExpanded[static_cast<size_t>(ARow)] = Value;
    InvalidateGrid();
}

void TTessarCustomViewGrid::SetRowExpandedChecked(int32_t ARow, bool Value) {
    CheckRow(ARow);
    SetRowExpanded(ARow, Value);
}

// Levels count from 0 at the top. Fixed rows, rows outside the grid, a grid that is not a tree and
// a missing handler all give 0, which lets the tree walks ask about a row without checking it
// first.
uint8_t TTessarCustomViewGrid::GetRowLevel(int32_t ARow) {
    uint8_t level = 0;
    if (FIsTree && ARow >= FixedRows() && ARow < RowCount() && OnQueryRowLevel)
        OnQueryRowLevel(this, ARow, level);
    return level;
}

bool TTessarCustomViewGrid::IsTreeColumn(int32_t ACol) {
    return ACol == FirstEditableCol();
}

// An OnQueryRowParent handler decides alone if there is one. Otherwise the parent is the nearest
// row above whose level is one less. With levels 0, 1, 2, 2 in rows 1 to 4, row 4 passes row 3 and
// finds row 2. The answer -1 means no parent.
int32_t TTessarCustomViewGrid::GetParentRow(int32_t ARow) {
    if (OnQueryRowParent) {
        int32_t parent = -1;
        OnQueryRowParent(this, ARow, parent);
        return parent;
    }
    if (ARow < 0 || !FIsTree) return -1;
    const int32_t level = GetRowLevel(ARow);
    int32_t last = level;
    // The walk ends at the first row of level 0, since no parent can lie beyond it. A level 2 row
    // directly under a level 0 row therefore has no parent. A row that is itself at level 0 does
    // not enter the loop.
    for (int32_t r = ARow; last > 0 && r > FixedRows();) {
        --r;
        last = GetRowLevel(r);
        if (last == level - 1) return r;
    }
    return -1;
}

// Only the next row matters, because children follow their parent directly. It must be exactly one
// level deeper: a jump from level 0 to level 2 gives no children and so no button.
bool TTessarCustomViewGrid::HasChildren(int32_t ARow) {
    return FIsTree && ARow < RowCount() - 1 && GetRowLevel(ARow + 1) == GetRowLevel(ARow) + 1;
}

// Counts the unbroken run of deeper rows below ARow, grandchildren included and collapsed rows
// too. With levels 0, 1, 2, 1, 0 the first row has 3 descendants.
int32_t TTessarCustomViewGrid::DescendantCount(int32_t ARow) {
    if (!FIsTree) return 0;
    const int32_t level = GetRowLevel(ARow);
    int32_t n = 0;
    for (int32_t r = ARow + 1; r < RowCount() && GetRowLevel(r) > level; ++r)
        ++n;
    return n;
}

// Tells the painter whether the vertical tree line must go on below this row. Visible means a
// height above 0, so a later sibling that is hidden does not keep the line alive. Level 0 rows
// have no connecting line and answer false.
bool TTessarCustomViewGrid::HasLaterVisibleSibling(int32_t ARow) {
    const int32_t level = GetRowLevel(ARow);
    if (level == 0) return false;
    for (int32_t r = ARow + 1; r < RowCount(); ++r) {
        const int32_t l = GetRowLevel(r);
        // A shallower row ends the parent's children.
        if (l < level) return false;
        if (l == level && GetRowHeights(r) > 0) return true;
    }
    return false;
}

// Returns the row whose expand button lies under the point, or -1. Its centre moves 10 to the
// right per level, and the strict limits accept the centre and 5 pixels on either side across: for
// a centre of 30, X from 26 to 35.
int32_t TTessarCustomViewGrid::TreeButtonAt(int32_t X, int32_t Y) {
    if (!FIsTree) return -1;
    const TGridCoord cell = MouseCoord(X, Y);
    if (cell.X < 0 || cell.Y <= 0 || !IsTreeColumn(cell.X) || !HasChildren(cell.Y)) return -1;
    const TRect r = CellRect(cell.X, cell.Y);
    const int32_t cx = r.Left + 10 * GetRowLevel(cell.Y) + 10, cy = (r.Top + r.Bottom) / 2;
    return X > cx - 5 && X < cx + 6 && Y > cy - 5 && Y < cy + 6 ? cell.Y : -1;
}

// A row under a collapsed ancestor reports 0 while its stored height stays untouched, so expanding
// the ancestor brings the old height back. One collapsed row anywhere up the chain is enough. A
// stored height of 0 is returned without asking the owner.
int32_t TTessarCustomViewGrid::GetRowHeights(int32_t ARow) const {
    const int32_t h = TTessarDrawGrid::GetRowHeights(ARow);
    if (h == 0 || !FIsTree) return h;
    // Asking the owner is not a change of the grid's state.
    auto* self = const_cast<TTessarCustomViewGrid*>(this);
    // Each parent lies above its child; an answer that does not ends the walk.
    for (int32_t child = ARow, p = self->GetParentRow(ARow); p >= 0 && p < child;
         child = p, p = self->GetParentRow(p))
        if (!self->GetRowExpanded(p)) return 0;
    return h;
}

// ---- Tags -------------------------------------------------------------------------------------------------
int32_t TTessarCustomViewGrid::GetColTag(int32_t Index) const {
    CheckCol(Index);
    return FColTags[static_cast<size_t>(Index)];
}

void TTessarCustomViewGrid::SetColTag(int32_t Index, int32_t Value) {
    CheckCol(Index);
    FColTags[static_cast<size_t>(Index)] = Value;
}

int32_t TTessarCustomViewGrid::GetRowTag(int32_t Index) const {
    CheckRow(Index);
    return FRowTags[static_cast<size_t>(Index)];
}

void TTessarCustomViewGrid::SetRowTag(int32_t Index, int32_t Value) {
    CheckRow(Index);
    FRowTags[static_cast<size_t>(Index)] = Value;
}

void TTessarCustomViewGrid::CountsChanged(int32_t OldColCount, int32_t NewColCount, int32_t OldRowCount,
                                          int32_t NewRowCount) {
    // Resizing keeps the entries of the remaining leading rows and columns and gives new ones a
    // tag of 0 and the expanded state. A negative count is raised to 0 before the cast, which
    // would otherwise turn it into a huge size.
    TTessarDrawGrid::CountsChanged(OldColCount, NewColCount, OldRowCount, NewRowCount);
    FColTags.resize(static_cast<size_t>(std::max(0, NewColCount)), 0);
    FRowTags.resize(static_cast<size_t>(std::max(0, NewRowCount)), 0);
    FExpanded.resize(static_cast<size_t>(std::max(0, NewRowCount)), true);
}

// Both indexes are checked before anything is changed, so a bad one leaves the tags as they were.
// ToIndex is the position after the move: taking a from a, b, c, d to index 2 leaves b, c, d and
// then gives b, c, a, d.
void TTessarCustomViewGrid::MoveColumn(int32_t FromIndex, int32_t ToIndex) {
    CheckCol(FromIndex);
    CheckCol(ToIndex);
    const int32_t tag = FColTags[static_cast<size_t>(FromIndex)];
    FColTags.erase(FColTags.begin() + FromIndex);
    FColTags.insert(FColTags.begin() + ToIndex, tag);
    TTessarDrawGrid::MoveColumn(FromIndex, ToIndex);
}

void TTessarCustomViewGrid::MoveRow(int32_t FromIndex, int32_t ToIndex) {
    CheckRow(FromIndex);
    CheckRow(ToIndex);
    const int32_t tag = FRowTags[static_cast<size_t>(FromIndex)];
    FRowTags.erase(FRowTags.begin() + FromIndex);
    FRowTags.insert(FRowTags.begin() + ToIndex, tag);
    // The expanded flag travels with its row in the same way as the tag. If one of the two vectors
    // were left out, its entries between the two indexes would belong to the wrong rows.
    const bool e = FExpanded[static_cast<size_t>(FromIndex)];
    FExpanded.erase(FExpanded.begin() + FromIndex);
    FExpanded.insert(FExpanded.begin() + ToIndex, e);
    TTessarDrawGrid::MoveRow(FromIndex, ToIndex);
}

// ---- Numbering --------------------------------------------------------------------------------------------
std::string TTessarCustomViewGrid::RowNumberText(int32_t ARow) const {
    const int32_t first = FixedRows() - FixedEditRows();
    return ARow < first ? std::string() : IntToStr(ARow - first + 1);
}

// Letters as in a spreadsheet, with column 1 as A. Column 26 is Z; column 28 gives 27 / 26 = 1 and
// 27 % 26 = 1, hence AB. Column 0 and columns above 255 get an empty text.
std::string TTessarCustomViewGrid::ColumnLetters(int32_t ACol) {
    if (ACol < 1 || ACol > 255) return {};
    std::string letters;
    if (ACol > 26) letters.push_back(static_cast<char>('A' + (ACol - 1) / 26 - 1));
    letters.push_back(static_cast<char>('A' + (ACol - 1) % 26));
    return letters;
}

// True means the cell belongs to the numbering and Text replaces the owner's value, even when it
// is empty. Column 0 is tested first, so the top left corner follows the row rule when both
// options are on.
bool TTessarCustomViewGrid::NumberingText(int32_t ACol, int32_t ARow, std::string& Text) const {
    if (Options().Contains(goShowRowNo) && FixedCols() >= 1 && ACol == 0) {
        Text = RowNumberText(ARow);
        return true;
    }
    if (Options().Contains(goShowColNo) && FixedRows() >= 1 && ARow == 0 && ACol > 0) {
        Text = ColumnLetters(ACol);
        return true;
    }
    return false;
}

// ---- Overrides --------------------------------------------------------------------------------------------
int32_t TTessarCustomViewGrid::GetMergeID(int32_t ACol, int32_t ARow) {
    if (!InGrid(ACol, ARow)) return 0;
    TCellAttrInfo a;
    GetCellAttribute(ACol, ARow, a, {caMergeID});
    return a.MergeID;
}

// The record carries nothing but the merge ID, and the rest are bare defaults. The mask is what
// tells the owner to leave the cell's other attributes alone.
void TTessarCustomViewGrid::SetMergeID(int32_t ACol, int32_t ARow, int32_t AMergeID) {
    TCellAttrInfo a;
    a.MergeID = AMergeID;
    SetCellAttribute(ACol, ARow, a, {caMergeID});
}

bool TTessarCustomViewGrid::IsVectorGraphCell(int32_t ACol, int32_t ARow) {
    return DataTypeOf(ACol, ARow) == dtVectorGraph;
}

namespace {
struct LineWidths {
    int32_t Right = 0, Bottom = 0, Diagonal = 0, AntiDiagonal = 0;
};
} // namespace

// Gives the line widths to use for a cell, taking a merged area as one cell. It looks right along
// ARow and down along ACol as far as the merge ID stays the same, then takes the right line of the
// last column and the bottom line of the last row. The diagonals remain those of the cell itself.
static LineWidths CellLineWidths(TTessarCustomViewGrid* G, int32_t ACol, int32_t ARow) {
    TCellAttrInfo a;
    G->GetCellAttribute(ACol, ARow, a, {caRightLine, caBottomLine, caDiagonal, caAntiDiagonal, caMergeID});
    LineWidths w{a.RightLine, a.BottomLine, a.Diagonal, a.AntiDiagonal};
    if (G->Options().Contains(goCellMerge) && a.MergeID != 0) {
        // A merged area's right and bottom lines are those of its last cells.
        int32_t c = ACol, r = ARow;
        while (c + 1 < G->ColCount() && G->GetMergeID(c + 1, ARow) == a.MergeID)
            ++c;
        while (r + 1 < G->RowCount() && G->GetMergeID(ACol, r + 1) == a.MergeID)
            ++r;
        TCellAttrInfo b;
        if (c != ACol) {
            G->GetCellAttribute(c, ARow, b, {caRightLine});
            w.Right = b.RightLine;
        }
        if (r != ARow) {
            G->GetCellAttribute(ACol, r, b, {caBottomLine});
            w.Bottom = b.BottomLine;
        }
    }
    return w;
}

// The cell rectangle already leaves room for the grid line, so just the part of a line that is
// thicker takes space from the contents. With a right line of 3 and a grid line of 1, the right
// side moves in by 2.
void TTessarCustomViewGrid::GetCellContentRect(int32_t ACol, int32_t ARow, const TRect& ACellRect,
                                               TRect& AContentRect) {
    const LineWidths w = CellLineWidths(this, ACol, ARow);
    AContentRect = ACellRect;
    AContentRect.Right -= std::max(0, w.Right - GridLineWidth());
    AContentRect.Bottom -= std::max(0, w.Bottom - GridLineWidth());
}

std::string TTessarCustomViewGrid::GetEditText(int32_t ACol, int32_t ARow) {
    // The text of a merged area is that of its top left cell, so an edit begun in any of its cells
    // is redirected there. SetEditText does the same, which makes reading and writing meet in one
    // cell.
    if (Options().Contains(goCellMerge) && GetMergeID(ACol, ARow) != 0) {
        const TGridCoord o = MergeTopLeft(ACol, ARow);
        ACol = o.X;
        ARow = o.Y;
    }
    std::string v;
    GetCellValue(ACol, ARow, v);
    if (OnGetEditText) OnGetEditText(this, ACol, ARow, v);
    return v;
}

void TTessarCustomViewGrid::SetEditText(int32_t ACol, int32_t ARow, const std::string& Value) {
    if (Options().Contains(goCellMerge) && GetMergeID(ACol, ARow) != 0) {
        const TGridCoord o = MergeTopLeft(ACol, ARow);
        ACol = o.X;
        ARow = o.Y;
    }
    std::string current;
    GetCellValue(ACol, ARow, current);
    // A Boolean value may be stored as "true" or left empty, while the toggle passes "T" or "F".
    // Bringing the current value to one letter first means "T" over "true" is not taken for a
    // change and the owner is not called for it.
    if (DataTypeOf(ACol, ARow) == dtBoolean) {
        const char normal = IsTrueText(current) ? 'T' : 'F';
        current.assign(1, normal);
    }
    if (Value != current) SetCellValue(ACol, ARow, Value);
    TTessarDrawGrid::SetEditText(ACol, ARow, Value);
}

// Anything that is not true becomes "T", so an empty or grayed cell turns true on the first
// toggle. SetEditText runs after the value is stored: it reads the value back, and an owner that
// has taken it is not asked to store it again.
void TTessarCustomViewGrid::ToggleBool(int32_t ACol, int32_t ARow) {
    std::string v;
    GetCellValue(ACol, ARow, v);
    const std::string flipped = IsTrueText(v) ? "F" : "T";
    SetCellValue(ACol, ARow, flipped);
    SetEditText(ACol, ARow, flipped);
    InvalidateCell(ACol, ARow);
}

void TTessarCustomViewGrid::QueryEditorMode(bool& ACanShow, uint16_t AChar) {
    TTessarDrawGrid::QueryEditorMode(ACanShow, AChar);
    if (!ACanShow || DataTypeOf(Col(), Row()) != dtBoolean) return;
    // A Boolean cell does not open an editor at all. The space key toggles it in place, and other
    // keys are refused without changing anything.
    ACanShow = false;
    // A cell the owner made read-only keeps its value.
    if (AChar == ' ' && !IsReadOnly(Col(), Row())) ToggleBool(Col(), Row());
}

// The area left for a cell's contents once thick lines and margins are taken off. PaintCell steps
// and the hit test in IsSpecRegion both start from it, so the check box is sought where it is
// drawn.
TRect TTessarCustomViewGrid::CellContent(int32_t ACol, int32_t ARow, const TRect& ACellRect) {
    TRect r;
    GetCellContentRect(ACol, ARow, ACellRect, r);
    TCellAttrInfo a;
    GetCellAttribute(ACol, ARow, a, {caHorzMargin, caVertMargin});
    r.Left += a.HorzMargin;
    r.Right -= a.HorzMargin;
    // Tree cells keep their full height, because the connecting lines run from the top to the
    // bottom of the row and a vertical margin would leave gaps between rows.
    const bool tree = FIsTree && IsTreeColumn(ACol) && ARow >= FirstEditableRow();
    if (!tree) {
        r.Top += a.VertMargin;
        r.Bottom -= a.VertMargin;
    }
    return r;
}

// A square of at most 13, smaller in a low cell, centred in R. For an area 40 wide and 20 high,
// left is (40 - 13) / 2 + 1 = 14 and top is (20 - 13) / 2 + 1 = 4, counted from its corner.
TRect TTessarCustomViewGrid::CheckBoxRect(const TRect& R) const {
    const int32_t s = std::min(13, R.Height() + 1);
    const int32_t left = (R.Left + R.Right - s) / 2 + 1, top = (R.Top + R.Bottom - s) / 2 + 1;
    return {left, top, left + s, top + s};
}

// True over a tree button and, with goBoolClickBoxSwitch, over the part of a Boolean cell that
// lies outside its check box. A point inside the box answers false.
bool TTessarCustomViewGrid::IsSpecRegion(int32_t X, int32_t Y) {
    if (TreeButtonAt(X, Y) >= 0) return true;
    if (!Options().Contains(goBoolClickBoxSwitch)) return false;
    TGridCoord cell = MouseCoord(X, Y);
    if (cell.X < 0 || cell.Y < 0) return false;
    // The box of a merged area belongs to its top left cell, so the type and the rectangle are
    // taken from there whichever part the mouse is over.
    if (Options().Contains(goCellMerge)) cell = MergeTopLeft(cell.X, cell.Y);
    if (DataTypeOf(cell.X, cell.Y) != dtBoolean) return false;
    return !CheckBoxRect(CellContent(cell.X, cell.Y, CellRect(cell.X, cell.Y))).Contains({X, Y});
}

bool TTessarCustomViewGrid::IsDirectEditCell(int32_t X, int32_t Y) {
    const TGridCoord cell = MouseCoord(X, Y);
    return cell.X >= 0 && cell.Y >= 0 && !Options().Contains(goAlwaysShowEditor) && DirectEditBool &&
           DataTypeOf(cell.X, cell.Y) == dtBoolean;
}

void TTessarCustomViewGrid::SelectionChanged(TGridSelection* ASelection, TSelectoinNotification AAction) {
    TTessarDrawGrid::SelectionChanged(ASelection, AAction);
    if (AAction == snAdded && FIsTree)
        if (auto* rows = dynamic_cast<TRowSelection*>(ASelection)) {
            // Selecting a parent row takes in its whole subtree. The largest end is collected over
            // the rows as first selected, and Bottom is written after the loop. Rows 3 to 4, where
            // row 3 has 5 descendants, become 3 to 8. The owner's handler then sees the widened
            // range.
            int32_t bottom = rows->Bottom;
            for (int32_t r = rows->Bottom; r >= rows->Top; --r)
                bottom = std::max(bottom, r + DescendantCount(r));
            rows->Bottom = bottom;
        }
    if (OnSelectionChanged) OnSelectionChanged(this, ASelection, AAction);
}

TRowStyle TTessarCustomViewGrid::GetRowStyle(int32_t ARow) {
    TRowStyle style = rsNormal;
    if (OnQueryRowStyle) OnQueryRowStyle(this, ARow, style);
    return style;
}

void TTessarCustomViewGrid::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
    if (EditorMode()) {
        // An editor that may not close yet stops the click completely: no tree button reacts and
        // the base does not see it.
        if (!QueryEditHide()) return;
        HideEditor();
    }
    // The second press of a double click arrives with ssDouble and is left out, so a double click
    // on a tree button toggles the row once and not back again.
    if (Button == mbLeft && !Shift.Contains(ssDouble))
        if (const int32_t row = TreeButtonAt(X, Y); row >= 0) {
            SetRowExpanded(row, !GetRowExpanded(row));
            // Expanding or collapsing changes row heights without a real resize. Sending the size
            // message makes the grid handle it like one, and WndProc closes an open pick list on
            // the way.
            Perform(WM_SIZE, 0, 0);
        }
    TTessarDrawGrid::MouseDown(Button, Shift, X, Y);
    // GridState is set by the base during the call above, so whether a column or row sizing has
    // begun can be told only afterwards.
    if (FSizingHints && (GridState == gsColSizing || GridState == gsRowSizing)) {
        PlaceSizingHint(X, Y);
        FHintBox->SetHintText(SizingHintText());
    }
}

void TTessarCustomViewGrid::WndProc(TMessage& Message) {
    if (Message.Msg == CM_MOUSELEAVE) HideHints();
    if (Message.Msg == WM_SIZE && InplaceEdit && InplaceEdit->ListVisible() &&
        InplaceEdit->ActiveList() == InplaceEdit->PickList())
        // The pick list would stay where the cell no longer is; it closes without a value.
        InplaceEdit->CloseList(false);
    TTessarDrawGrid::WndProc(Message);
}

// ---- Automatic column width -------------------------------------------------------------------------------
void TTessarCustomViewGrid::ColBorderDblClick(int32_t X, int32_t Y) {
    const TGridCoord cell = MouseCoord(X, Y);
    if (cell.X < 0 || cell.Y < 0 || cell.X < FirstEditableCol()) return;
    const TRect r = CellRect(cell.X, cell.Y);
    int32_t col = cell.X;
    if (X - r.Left <= 4) {
        // Columns of no width are stepped over, because the border seen there belongs to the
        // nearest visible column on the left.
        do
            --col;
        while (col >= 0 && ColWidths(col) <= 0);
    } else if (r.Right - X > 3)
        return;
    // Running out of visible columns ends at -1. Column 0 is excluded as well, so it keeps its
    // width.
    if (col <= 0) return;
    SetColWidths(col, AutoColWidth(col));
}

// The widest need among the visible rows, and at least 10. A text 50 wide with an image of 16 and
// margins of 2 needs 20 + 50 + 4 = 74. Rows of no height, those under a collapsed parent included,
// do not count.
int32_t TTessarCustomViewGrid::AutoColWidth(int32_t ACol) {
    CheckCol(ACol);
    TCanvas* canvas = MeasureCanvas();
    int32_t widest = 10;
    const bool treeColumn = FIsTree && IsTreeColumn(ACol);
    for (int32_t r = 0; r < RowCount(); ++r) {
        if (GetRowHeights(r) <= 0) continue;
        TCellAttrInfo a;
        GetCellAttribute(ACol, r, a,
                         {caFontName, caFontSize, caFontColor, caFontStyles, caHorzMargin, caImageIndex,
                          caImageLayout, caDataType});
        int32_t image = 0;
        // An image above or below the text, layouts 2 and 3, shares the width with it and so adds
        // nothing.
        if (FImages && a.ImageIndex != -1 && a.ImageLayout != 2 && a.ImageLayout != 3)
            image = FImages->Width() + 2 * a.HorzMargin;
        std::string text;
        // While this cell is being edited its text comes from the editor, so the width fits what
        // has been typed but not yet stored.
        if (EditorMode() && InplaceEdit && InplaceCol == ACol && InplaceRow == r)
            text = InplaceEdit->Text();
        else if (!NumberingText(ACol, r, text))
            GetCellValue(ACol, r, text);
        ApplyFont(canvas, a);
        int32_t textWidth = 0;
        // The huge width means that lines are cut just at their line feeds, so the longest written
        // line sets the width.
        for (const std::string& line : CutTextLines(canvas, text, INT32_MAX / 2))
            textWidth = std::max(textWidth, canvas->TextWidth(line));
        int32_t content = textWidth;
        // Room for the indent of 10 per level and the space of the button before the text. The
        // tree column is tested first because its cells are painted as text whatever their data
        // type.
        if (treeColumn)
            content = textWidth + 10 * GetRowLevel(r) + 20;
        else if (a.DataType == dtBoolean)
            content = 13 + 2 * a.HorzMargin;
        else if (a.DataType == dtVectorGraph)
            content = GetVectorGraphCellWidth(ACol, r);
        widest = std::max(widest, image + content + 2 * a.HorzMargin);
    }
    return widest;
}

// ---- Painting ---------------------------------------------------------------------------------------------
TColor TTessarCustomViewGrid::CellBackColor(int32_t ACol, int32_t ARow, TGridDrawState AState) {
    TColor colour = FixedColor();
    if (!AState.Contains(gdFixed)) {
        TCellAttrInfo a;
        GetCellAttribute(ACol, ARow, a, {caBackColor});
        colour = a.BackColor;
    }
    // The focused cell stands out from the rest of a selection by keeping its own colour, unless
    // goDrawFocusSelected or goRowSelect asks for it to be coloured like the others.
    const bool keep = AState.Contains(gdFocused) && !Options().Contains(goDrawFocusSelected) &&
                      !Options().Contains(goRowSelect);
    if (AState.Contains(gdSelected) && !keep) {
        // During editing the keyboard focus is in the editor and not in the grid, so both are
        // asked. Otherwise the selection would change to its unfocused colour as soon as an editor
        // opened.
        const bool focused = Focused() || (InplaceEdit && InplaceEdit->Focused());
        colour = Blend(clHighlight, colour, focused ? 30 : 100);
    }
    return colour;
}

// Draws directly with GDI so that thick lines get flat ends: they stop at the given points instead
// of running into the next cell by half their width. LineTo leaves out the last pixel of a thin
// line, so callers pass an end one past it.
void TTessarCustomViewGrid::DrawLine(TColor AColor, int32_t AWidth, int32_t X1, int32_t Y1, int32_t X2,
                                     int32_t Y2) {
    const HDC dc = DrawCanvas()->Handle();
    HPEN pen;
    if (AWidth > 1) {
        LOGBRUSH lb{BS_SOLID, ColorToRGB(AColor), 0};
        pen = ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_FLAT | PS_JOIN_MITER,
                           static_cast<DWORD>(AWidth), &lb, 0, nullptr);
    } else
        pen = CreatePen(PS_SOLID, 1, ColorToRGB(AColor));
    const HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, X1, Y1, nullptr);
    LineTo(dc, X2, Y2);
    // The old pen goes back before the delete, since GDI does not delete an object that is still
    // selected into a device context.
    SelectObject(dc, old);
    DeleteObject(pen);
}

void TTessarCustomViewGrid::PaintBackground(int32_t ACol, int32_t ARow, TGridDrawState AState, const TRect& R,
                                            bool ASplit) {
    TCanvas* canvas = DrawCanvas();
    TCellAttrInfo a;
    // The font is set before either early return, as PaintText and the rich text drawing later
    // rely on the canvas having the cell's font.
    GetCellAttribute(ACol, ARow, a, {caFontName, caFontSize, caFontColor, caFontStyles});
    ApplyFont(canvas, a);
    const int32_t gl = GridLineWidth();
    if (ASplit) {
        TCellAttrInfo b;
        GetCellAttribute(ACol, ARow, b, {caBottomLine});
        TRect r = R;
        r.Bottom -= std::max(0, b.BottomLine - gl);
        // A split row is filled across the grid line on its right, and PaintLines draws no right
        // line for it, so its cells join into one band.
        r.Right += gl;
        canvas->Brush()->SetColor(FixedColor());
        canvas->FillRect(r);
        const HDC dc = canvas->Handle();
        if (!Flat()) {
            RECT e{r.Left, r.Top, r.Right, r.Bottom};
            DrawEdge(dc, &e, BDR_RAISEDINNER, BF_BOTTOM);
        }
        RECT e{r.Left, r.Top, r.Right, r.Bottom};
        if (Flat()) {
            if (ARow == 0) --e.top;
            if (ACol == 0) --e.left;
        }
        DrawEdge(dc, &e, BDR_RAISEDINNER, BF_TOP);
        return;
    }
    const bool fixed = AState.Contains(gdFixed);
    // The themed frame of a fixed cell has been drawn already and is its whole face.
    if (fixed && Options().Contains(goAutoThemeAdapt) && ThemeServices()->ThemesEnabled()) return;
    canvas->Brush()->SetColor(CellBackColor(ACol, ARow, AState));
    canvas->FillRect(R);
}

void TTessarCustomViewGrid::PaintLines(int32_t ACol, int32_t ARow, TGridDrawState AState, const TRect& R,
                                       bool ASplit) {
    const int32_t gl = GridLineWidth();
    // R ends before the grid line. R2 and B2 include it, and the lines are placed against these
    // outer edges.
    const int32_t L = R.Left, T = R.Top, R2 = R.Right + gl, B2 = R.Bottom + gl;
    const LineWidths w = CellLineWidths(this, ACol, ARow);
    const bool fixed = ACol < FixedCols() || ARow < FixedRows();
    // Fixed cells have one line colour whatever the width. Elsewhere a width given by the owner
    // selects the bound line colour, and 0 falls back to the grid line colour.
    auto colourOf = [&](int32_t width) {
        if (AState.Contains(gdFixed)) return Flat() ? static_cast<TColor>(0x99A8AC) : clBlack;
        return width > 0 ? BoundLineColor() : GridLineColor();
    };
    const TColor bottom = colourOf(w.Bottom);
    // A line in the grid's own background colour would not show and is skipped. Fixed cells get
    // their lines even when goHorzLine is off.
    if (bottom != Color() && (fixed || Options().Contains(goHorzLine))) {
        const int32_t pw = std::max(w.Bottom, gl);
        // The line is placed so that it grows inwards from the outer edge. For a width of 1 the
        // centre is B2 - 1, for a width of 3 it is B2 - 2, which covers the last three pixels and
        // none beyond.
        const int32_t y = B2 - (pw + 1) / 2;
        DrawLine(bottom, pw, L, y, R2, y);
    }
    const TColor right = colourOf(w.Right);
    if (!ASplit && right != Color() && (fixed || Options().Contains(goVertLine))) {
        const int32_t pw = std::max(w.Right, gl);
        const int32_t x = R2 - (pw + 1) / 2;
        DrawLine(right, pw, x, T, x, B2);
    }
    if (w.Diagonal > 0 && BoundLineColor() != Color()) DrawLine(BoundLineColor(), w.Diagonal, L, T, R2, B2);
    if (w.AntiDiagonal > 0 && BoundLineColor() != Color())
        DrawLine(BoundLineColor(), w.AntiDiagonal, R2, T, L, B2);
    // Thick lines of the neighbours meet in the corner without a gap.
    if (ACol < ColCount() - 1 && ARow < RowCount() - 1) {
        TCellAttrInfo n;
        GetCellAttribute(ACol + 1, ARow, n, {caBottomLine});
        const int32_t rightBottom = n.BottomLine;
        GetCellAttribute(ACol, ARow + 1, n, {caRightLine});
        const int32_t lowerRight = n.RightLine;
        // The two neighbours are the cell to the right, for its bottom line, and the cell below,
        // for its right line. With widths of 3 and 2 a block 2 wide and 3 high is filled at this
        // cell's lower right corner. Thin lines need no block.
        if (rightBottom > 1 && lowerRight > 1) {
            TCanvas* canvas = DrawCanvas();
            canvas->Brush()->SetColor(BoundLineColor());
            canvas->FillRect({R2 - lowerRight, B2 - rightBottom, R2, B2});
        }
    }
}

// Draws the image at one side of R and then takes that strip off R, so the caller places its text
// in what remains. Layout 1 is right, 2 above, 3 below and the rest left. With a width of 16 and a
// margin of 2, the text area starts 20 further right. An index outside the list leaves R as it
// was.
void TTessarCustomViewGrid::PaintImage(int32_t ACol, int32_t ARow, TRect& R) {
    if (!FImages) return;
    TCellAttrInfo a;
    GetCellAttribute(ACol, ARow, a, {caHorzMargin, caVertMargin, caImageIndex, caImageLayout});
    if (a.ImageIndex < 0 || a.ImageIndex >= FImages->Count()) return;
    const int32_t w = FImages->Width() + 2 * a.HorzMargin, h = FImages->Height() + 2 * a.VertMargin;
    TRect box = R;
    switch (a.ImageLayout) {
    case 1:
        box.Left = std::max(R.Left, R.Right - w);
        break;
    case 2:
        box.Bottom = std::min(R.Top + h, R.Bottom);
        break;
    case 3:
        box.Top = std::max(R.Top, R.Bottom - h);
        break;
    default:
        box.Right = std::min(R.Left + w, R.Right);
        break;
    }
    TCanvas* canvas = DrawCanvas();
    const HDC dc = canvas->Handle();
    // Clipping is set just when the strip is smaller than the image with its margins. The saved
    // state is restored straight after the drawing, so the text that follows is not clipped to the
    // strip.
    const bool clip = box.Width() < w || box.Height() < h;
    const int saved = clip ? SaveDC(dc) : 0;
    if (clip) IntersectClipRect(dc, box.Left, box.Top, box.Right, box.Bottom);
    FImages->Draw(canvas, (box.Left + box.Right - w) / 2 + a.HorzMargin,
                  (box.Top + box.Bottom - h) / 2 + a.VertMargin, a.ImageIndex, true);
    if (clip) RestoreDC(dc, saved);
    switch (a.ImageLayout) {
    case 1:
        R.Right = std::max(R.Left, R.Right - w);
        break;
    case 2:
        R.Top = std::min(R.Top + h, R.Bottom);
        break;
    case 3:
        R.Bottom = std::max(R.Top, R.Bottom - h);
        break;
    default:
        R.Left = std::min(R.Left + w, R.Right);
        break;
    }
}

void TTessarCustomViewGrid::PaintCheckBox(const std::string& Text, const TRect& R) {
    // A text that starts with neither T nor F, the empty one included, is the grayed state.
    // Without goAllowCheckBoxGrayed such a cell shows no box at all.
    const bool checked = IsTrueText(Text), unchecked = IsFalseText(Text);
    const bool grayed = !checked && !unchecked;
    if (grayed && !Options().Contains(goAllowCheckBoxGrayed)) return;
    const TRect box = CheckBoxRect(R);
    const HDC dc = DrawCanvas()->Handle();
    if (ThemeServices()->ThemesEnabled()) {
        const TThemedButton state = checked  ? tbCheckBoxCheckedNormal
                                    : grayed ? tbCheckBoxMixedNormal
                                             : tbCheckBoxUncheckedNormal;
        ThemeServices()->DrawElement(dc, ThemeServices()->GetElementDetails(state), box);
        return;
    }
    RECT r{box.Left, box.Top, box.Right, box.Bottom};
    UINT flags = DFCS_BUTTONCHECK;
    if (checked) flags |= DFCS_CHECKED;
    if (grayed) flags |= DFCS_CHECKED | DFCS_BUTTON3STATE;
    DrawFrameControl(dc, &r, DFC_BUTTON, flags);
}

void TTessarCustomViewGrid::PaintText(int32_t ACol, int32_t ARow, const std::string& Text, uint8_t AHorzAlign,
                                      const TRect& R) {
    if (Text.empty()) return;
    TCanvas* canvas = DrawCanvas();
    TCellAttrInfo a;
    GetCellAttribute(ACol, ARow, a, {caHandleSymbol});
    if (a.HandleSymbol) {
        bool handled = false;
        // The symbol manager numbers alignments from 0, with left 0, right 1 and centre 2, so the
        // grid's 2 becomes 1 and its 3 becomes 2. If it reports the text as not handled, the
        // ordinary drawing below takes over.
        const uint8_t align = AHorzAlign == 2 ? 1 : AHorzAlign == 3 ? 2 : 0;
        DrawSymbolManager()->Draw(canvas, GetSymbolScale(ACol, ARow), handled, R, align, Text);
        if (handled) return;
    }
    std::string lines;
    // The breaks are fixed here at the width of R, so that a long run without spaces is also
    // divided. DT_NOPREFIX below keeps an ampersand in the text from becoming an underline.
    for (const std::string& line : CutTextLines(canvas, Text, R.Width())) {
        if (!lines.empty()) lines += "\r\n";
        lines += line;
    }
    TRect r = R;
    UINT format = DT_WORDBREAK | DT_NOPREFIX | DT_EDITCONTROL;
    if (AHorzAlign == 2) format |= DT_RIGHT;
    if (AHorzAlign == 3) format |= DT_CENTER;
    canvas->DrawText(r, lines, format);
}

void TTessarCustomViewGrid::PaintTreeCell(int32_t ACol, int32_t ARow, const std::string& Text,
                                          const TRect& R) {
    TCanvas* canvas = DrawCanvas();
    const int32_t n = GetRowLevel(ARow);
    const int32_t top = R.Top, bottom = R.Bottom, left = R.Left;
    // The centre of the button at level n. One level up the centre is 10 further left, so x - 10
    // is the column in which the parent's line comes down.
    const int32_t y = (top + bottom) / 2, x = left + 10 * n + 5;
    const int32_t gl = GridLineWidth();
    // Text is drawn with a clear brush so that it does not cover the background or the back image.
    // The solid style is set again at the end.
    canvas->Brush()->SetStyle(bsClear);
    TRect text{x + 10, top + 2, R.Right, bottom};
    PaintImage(ACol, ARow, text);
    text.Top = y - canvas->TextHeight("Tg") / 2;
    PaintText(ACol, ARow, Text, 1, text);
    const TColor pen = GridLineColor() == Color() ? static_cast<TColor>(0xC0C0C0) : GridLineColor();
    auto line = [&](int32_t x1, int32_t y1, int32_t x2, int32_t y2) { DrawLine(pen, 1, x1, y1, x2, y2); };
    if (n > 0) {
        // A child hangs from its parent by a line from the top of the row to the middle and a
        // short branch to the right. The vertical part reaches the bottom just when another
        // visible sibling follows.
        line(x - 10, top, x - 10, y);
        line(x - 10, y, x - 5, y);
        if (HasLaterVisibleSibling(ARow)) line(x - 10, y, x - 10, bottom + gl);
    }
    if (HasChildren(ARow)) {
        line(x - 5, y - 5, x + 5, y - 5);
        line(x + 5, y - 5, x + 5, y + 5);
        line(x + 5, y + 5, x - 5, y + 5);
        line(x - 5, y + 5, x - 5, y - 5);
        line(x - 3, y, x + 4, y);
        // The horizontal stroke is already drawn. A vertical one turns it into a plus for a
        // collapsed row, while an expanded row gets a line from the button down to its children.
        if (!GetRowExpanded(ARow))
            line(x, y - 3, x, y + 4);
        else
            line(x, y + 5, x, bottom + gl);
    } else if (n > 0)
        line(x - 5, y, x + 6, y);
    // Each ancestor that has a later visible sibling needs its line carried through this row. An
    // ancestor at level 2 has it at left + 15, the same column its own row uses as x - 10. The
    // test that the parent lies above ends the walk if the owner's answers do not lead upwards.
    for (int32_t child = ARow, p = GetParentRow(ARow); p >= 0 && p < child; child = p, p = GetParentRow(p)) {
        const int32_t m = GetRowLevel(p);
        if (HasLaterVisibleSibling(p)) line(left + 10 * m - 5, top, left + 10 * m - 5, bottom);
        if (m == 0) break;
    }
    canvas->Brush()->SetStyle(bsSolid);
}

void TTessarCustomViewGrid::PaintCommentMark(int32_t ACol, int32_t ARow, const TRect& R) {
    TCellAttrInfo a;
    GetCellAttribute(ACol, ARow, a, {caShowComment});
    if (!a.ShowComment || !FCommentMarks) return;
    // Builds a triangle in the upper right corner from horizontal lines of 5, 4, 3, 2 and 1
    // pixels. A cell smaller than that gets fewer or shorter lines, so the mark stays within it.
    const int32_t rows = std::min(R.Height(), 5);
    for (int32_t i = 0; i < rows; ++i)
        DrawLine(static_cast<TColor>(0x0000FF), 1, R.Right - 1, R.Top + i,
                 R.Right - std::min(R.Width(), 5 - i) - 1, R.Top + i);
}

void TTessarCustomViewGrid::DrawCell(int32_t ACol, int32_t ARow, TGridDrawState AState, const TRect& ARect) {
    if (!DefaultDrawing) return;
    TCanvas* canvas = DrawCanvas();
    // The canvas's font and pen are the grid's again whatever step ends the cell.
    TFont savedFont;
    savedFont.Assign(canvas->Font());
    const TColor savedPen = canvas->Pen()->Color();
    struct Restore {
        TCanvas* C;
        TFont& F;
        TColor P;
        ~Restore() {
            C->Font()->Assign(&F);
            C->Pen()->SetColor(P);
            C->Brush()->SetStyle(bsSolid);
        }
    } restore{canvas, savedFont, savedPen};

    const bool split = GetRowStyle(ARow) == rsSplit;
    PaintBackground(ACol, ARow, AState, ARect, split);
    // Comes between the background and the lines, so an image drawn by the owner covers the cell's
    // colour but not its borders.
    if (OnDrawCellBackImage) OnDrawCellBackImage(this, canvas, ACol, ARow, ARect, AState);
    PaintLines(ACol, ARow, AState, ARect, split);
    // A true answer means the contents have been drawn, and the cell ends here with its background
    // and lines already in place.
    if (DoDrawCell(ACol, ARow, AState, ARect)) return;

    std::string text;
    // Numbering cells stay centred both ways with these values, since the owner is asked for
    // alignments just for the other cells. An answer of 0 there means unset: the data type then
    // decides across, and centre applies down.
    uint8_t ha = 3, va = 3;
    if (!NumberingText(ACol, ARow, text)) {
        GetCellValue(ACol, ARow, text);
        TCellAttrInfo a;
        GetCellAttribute(ACol, ARow, a, {caHorzAlign, caVertAlign, caDataType});
        ha = a.HorzAlign ? a.HorzAlign : DefaultHorzAlign(a.DataType);
        va = a.VertAlign ? a.VertAlign : 3;
    }
    TRect r = CellContent(ACol, ARow, ARect);
    if (FIsTree && IsTreeColumn(ACol) && ARow >= FirstEditableRow()) {
        PaintTreeCell(ACol, ARow, text, r);
    } else {
        PaintImage(ACol, ARow, r);
        if (r.Width() <= 0 || r.Height() <= 0) return;
        const uint8_t type = DataTypeOf(ACol, ARow);
        if (type == dtBoolean)
            PaintCheckBox(text, r);
        else if (type == dtRichText) {
            // Made when the first rich text cell is painted and kept for the later ones, so its
            // font, alignment and background have to be set again for each cell.
            if (!FRichDraw) FRichDraw = new TRichSymbolDraw(this);
            TCellAttrInfo a;
            GetCellAttribute(ACol, ARow, a, {caHorzAlign});
            FRichDraw->Alignment = a.HorzAlign == 2   ? taRightJustify
                                   : a.HorzAlign == 3 ? taCenter
                                                      : taLeftJustify;
            FRichDraw->SetFont(canvas->Font());
            FRichDraw->BackColor = CellBackColor(ACol, ARow, AState);
            FRichDraw->SuperscriptUnits = false;
            FRichDraw->Draw(canvas, text, {r.Left, r.Top - 2, r.Right, r.Bottom});
        } else if (!text.empty()) {
            // Placing text at the bottom (2) or in the middle (3) needs its wrapped height,
            // measured on the separate canvas with the same font. With 30 available and 12 needed,
            // 18 are spare: the top moves down by 18 or by 9. Text that is too high starts at the
            // top, so its beginning stays readable.
            if (va == 2 || va == 3) {
                TCanvas* m = MeasureCanvas();
                m->Font()->Assign(canvas->Font());
                TRect calc{0, 0, r.Width(), 0};
                m->DrawText(calc, text, DT_CALCRECT | DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX);
                const int32_t spare = r.Height() - calc.Height();
                if (spare > 0) r.Top += va == 2 ? spare : spare / 2;
            }
            canvas->Brush()->SetStyle(bsClear);
            TCellAttrInfo a;
            GetCellAttribute(ACol, ARow, a, {caFontColor});
            canvas->Pen()->SetColor(a.FontColor);
            PaintText(ACol, ARow, text, ha, r);
        }
    }
    PaintCommentMark(ACol, ARow, ARect);
}

} // namespace rebarscope
