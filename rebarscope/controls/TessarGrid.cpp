// The base grid: selections, size arrays, layout, the current cell and merged blocks, painting, and the
// draw grid's events.
#include "rebarscope/controls/TessarGrid.h"

#include "rebarscope/controls/InplaceEdit.h"
#include "rebarscope/controls/TessarGridPopups.h"

#include <algorithm>
#include <climits>

#include "platform/vcl/Forms.h"
#include "platform/vcl/Themes.h"
#include "platform/win32/Message.h"
#include "platform/win32/System.h"
#include "platform/win32/Windows.h"

namespace rebarscope {

using namespace vcl;

// These texts reach the user of the grid through EInvalidGridOperation, which RaiseGridError
// throws after a range check has failed.
const char* const SIndexOutOfRange = "Grid index out of range";
const char* const STooManyDeleted = "Too many rows or columns deleted";
const char* const SGridTooLarge = "Grid too large for operation";
const char* const SFixedColTooBig = "Fixed column count must be less than column count";
const char* const SFixedRowTooBig = "Fixed row count must be less than or equal to row count";
const char* const SFixedEditColTooBig = "FixedEdit column count must be less than fixed column count";
const char* const SFixedEditRowTooBig = "FixedEdit row count must be less than fixed row count";

// Does not return: it throws. Callers use it as a plain guard and go on to index arrays with the
// checked value, so turning it into a call that returns would let bad indices through.
void RaiseGridError(const std::string& Msg) {
    throw EInvalidGridOperation(Msg);
}

// Sorts the two corners, so callers may pass the current cell and the anchor in either order. The
// result includes its right column and bottom row: (5,2) and (3,7) give {3, 2, 5, 7}, which is
// three columns by six rows.
TGridRect GridRect(TGridCoord A, TGridCoord B) {
    return {std::min(A.X, B.X), std::min(A.Y, B.Y), std::max(A.X, B.X), std::max(A.Y, B.Y)};
}

// ---- Selections -------------------------------------------------------------------------------------------
bool TGridSelection::ContainsCell(TGridCoord Cell) const {
    // All four sides are inclusive, so a selection of a single cell has Left equal to Right and
    // Top equal to Bottom and still contains that cell.
    const TGridRect r = Rect();
    return r.Left <= Cell.X && Cell.X <= r.Right && r.Top <= Cell.Y && Cell.Y <= r.Bottom;
}

// The ends are sorted here, so a drag upwards gives the same selection as a drag downwards. The
// grid may widen Top and Bottom once more in SelectionChanged, when the selection is added to a
// list.
TRowSelection::TRowSelection(int32_t A, int32_t B) : Top(std::min(A, B)), Bottom(std::max(A, B)) {}

// The width is read from the grid on each call instead of being stored, so the selection still
// spans all columns after the column count changes. Without an owner or a grid it covers only
// column 0.
void TRowSelection::GetRect(TGridRect& Rect) const {
    const TTessarCustomGrid* grid = FOwner ? FOwner->Grid() : nullptr;
    Rect = {0, Top, grid ? grid->ColCount() - 1 : 0, Bottom};
}

// FOwner is copied by hand because the constructor leaves it unset, and without it GetRect could
// not find the grid. The copy points at the list of the selection it was made from, so it must not
// be asked for its rectangle after that list is gone.
std::unique_ptr<TGridSelection> TRowSelection::Clone() const {
    auto c = std::make_unique<TRowSelection>(Top, Bottom);
    c->FOwner = FOwner;
    return c;
}

TColSelection::TColSelection(int32_t A, int32_t B) : Left(std::min(A, B)), Right(std::max(A, B)) {}

// The counterpart of the row selection: the columns are stored and the height follows the current
// row count. A grid without rows gives a bottom of -1.
void TColSelection::GetRect(TGridRect& Rect) const {
    const TTessarCustomGrid* grid = FOwner ? FOwner->Grid() : nullptr;
    Rect = {Left, 0, Right, grid ? grid->RowCount() - 1 : 0};
}

std::unique_ptr<TGridSelection> TColSelection::Clone() const {
    auto c = std::make_unique<TColSelection>(Left, Right);
    c->FOwner = FOwner;
    return c;
}

// Stores the range as the user chose it, with its corners sorted but not widened to merged blocks.
// Keeping the raw range lets GetRect and ShownRect widen it again whenever the merges change.
TRangeSelection::TRangeSelection(const TGridRect& R)
    : Range{std::min(R.Left, R.Right), std::min(R.Top, R.Bottom), std::max(R.Left, R.Right),
            std::max(R.Top, R.Bottom)} {}

// The widening runs on each call and walks the edges of the range, which is slow for long ranges.
// Painting therefore goes through ShownRect, which remembers results.
void TRangeSelection::GetRect(TGridRect& Rect) const {
    TTessarCustomGrid* grid = FOwner ? FOwner->Grid() : nullptr;
    Rect = grid ? grid->ExpandToMerges(Range) : Range;
}

std::unique_ptr<TGridSelection> TRangeSelection::Clone() const {
    auto c = std::make_unique<TRangeSelection>(Range);
    c->FOwner = FOwner;
    return c;
}

// Takes ownership of the selection. A null selection is ignored before ClearFirst is looked at, so
// it leaves the list as it was.
void TSelections::Add(std::unique_ptr<TGridSelection> Selection, bool ClearFirst) {
    if (!Selection) return;
    if (ClearFirst) Clear();
    // The owner must be set before Notify: the grid's SelectionChanged asks a row selection for
    // its rectangle, and that needs the path from the owner to the grid.
    Selection->FOwner = this;
    FItems.push_back(std::move(Selection));
    Notify(FItems.back().get(), snAdded);
}

void TSelections::Delete(int32_t Index) {
    if (Index < 0 || Index >= Count()) RaiseGridError(SIndexOutOfRange);
    // The selection leaves the list first but lives until the end of this method, so the listener
    // gets a valid pointer while the list no longer counts the item.
    std::unique_ptr<TGridSelection> s = std::move(FItems[static_cast<size_t>(Index)]);
    FItems.erase(FItems.begin() + Index);
    Notify(s.get(), snDeleted);
}

void TSelections::Clear() {
    // Deletes from the end, so the indices still to come do not shift, and goes through Delete so
    // that each removal is notified.
    for (int32_t i = Count() - 1; i >= 0; --i)
        Delete(i);
}

// Used while a selection is dragged out: the last one is exchanged and the earlier ones stay. The
// listener sees a deletion followed by an addition; on an empty list this is a plain Add.
void TSelections::ReplaceLast(std::unique_ptr<TGridSelection> Selection) {
    if (!FItems.empty()) Delete(Count() - 1);
    Add(std::move(Selection), false);
}

// The list keeps ownership. The pointer is valid until that selection is deleted or replaced.
TGridSelection* TSelections::Items(int32_t Index) const {
    if (Index < 0 || Index >= Count()) RaiseGridError(SIndexOutOfRange);
    return FItems[static_cast<size_t>(Index)].get();
}

bool TSelections::ContainsCell(TGridCoord Cell) const {
    for (const auto& s : FItems)
        if (s->ContainsCell(Cell)) return true;
    return false;
}

// Makes a snapshot for later comparison. The copies are pushed directly and not through Add, so
// the grid is not notified and their owner stays the original list. MoveCurrent uses this to know
// what to repaint after the live list has changed.
std::unique_ptr<TSelections> TSelections::Clone() const {
    auto copy = std::make_unique<TSelections>(FGrid);
    for (const auto& s : FItems)
        if (auto c = s->Clone()) copy->FItems.push_back(std::move(c));
    return copy;
}

void TSelections::Notify(TGridSelection* Selection, TSelectoinNotification Action) {
    if (FGrid) FGrid->SelectionChanged(Selection, Action);
}

// ---- Extents ----------------------------------------------------------------------------------------------
namespace {
constexpr int64_t MaxExtentCount = 134217726;
}

// Changes the number of stored sizes by Amount and then sets the entries from Index to the end to
// Default; entries before Index keep their values. An Amount of 0 returns before the index is
// checked.
void ModifyExtents(TExtents& Extents, int32_t Index, int32_t Amount, int32_t Default) {
    if (Amount == 0) return;
    const int64_t oldCount = static_cast<int64_t>(Extents.size());
    if (Index < 0 || Index > oldCount) RaiseGridError(SIndexOutOfRange);
    // Worked out in 64 bits, so a large Amount cannot overflow before the two limit checks. The
    // upper limit itself is refused: the count has to stay below MaxExtentCount.
    const int64_t newCount = oldCount + Amount;
    if (newCount < 0) RaiseGridError(STooManyDeleted);
    if (newCount >= MaxExtentCount) RaiseGridError(SGridTooLarge);
    Extents.resize(static_cast<size_t>(newCount));
    for (int64_t i = Index; i < newCount; ++i)
        Extents[static_cast<size_t>(i)] = Default;
    // An empty array has a meaning of its own: all columns or rows have the default size. The swap
    // also gives the memory back.
    if (newCount == 0) TExtents().swap(Extents);
}

// Passes the old count as Index, so existing sizes survive. Going from 5 to 8 entries fills 5, 6
// and 7 with Default; going from 5 to 3 cuts the tail, and the filling loop, which would start at
// 5, does not run.
void UpdateExtents(TExtents& Extents, int32_t NewSize, int32_t Default) {
    const auto oldCount = static_cast<int32_t>(Extents.size());
    ModifyExtents(Extents, oldCount, NewSize - oldCount, Default);
}

// Both indices count from 1, and ToIndex is the place the value has afterwards. With {10, 20, 30,
// 40}, moving 1 to 3 takes out the 10 and inserts it at offset 2, which gives {20, 30, 10, 40}.
// Indices out of range and moves onto the same place are ignored.
void MoveExtent(TExtents& Extents, int32_t FromIndex, int32_t ToIndex) {
    if (Extents.empty()) return;
    const int32_t n = static_cast<int32_t>(Extents.size());
    const int32_t from = FromIndex - 1, to = ToIndex - 1;
    if (from < 0 || from >= n || to < 0 || to >= n || from == to) return;
    const int32_t v = Extents[static_cast<size_t>(from)];
    Extents.erase(Extents.begin() + from);
    Extents.insert(Extents.begin() + to, v);
}

bool CompareExtents(const TExtents& A, const TExtents& B) {
    return A == B;
}

// ---- Unit routines ----------------------------------------------------------------------------------------
bool PointInRect(int32_t X, int32_t Y, const TRect& R) {
    // The right and bottom edges count as inside, unlike in the Windows function PtInRect, which
    // leaves them out.
    return R.Left <= X && X <= R.Right && R.Top <= Y && Y <= R.Bottom;
}

namespace {
bool EmptyRect(const TRect& r) {
    return r.Right <= r.Left || r.Bottom <= r.Top;
}
// Rectangles that only touch have no common area and give an all-zero rectangle, not one with a
// side of length zero.
TRect Intersect(const TRect& a, const TRect& b) {
    const TRect r{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
                  std::min(a.Bottom, b.Bottom)};
    return EmptyRect(r) ? TRect{} : r;
}
} // namespace

// Splits the area covered by exactly one of the two rectangles into at most four pieces; unused
// entries stay zero. Equal rectangles give four empty pieces, so an unchanged selection causes no
// repainting.
void XorRects(const TRect& R1, const TRect& R2, TRect (&Rects)[4]) {
    for (TRect& r : Rects)
        r = {};
    const TRect inter = Intersect(R1, R2);
    if (EmptyRect(inter)) {
        // Without a common part both rectangles are returned whole. The band split below relies on
        // a non-empty common part.
        Rects[0] = R1;
        Rects[1] = R2;
        return;
    }
    // The union's bands above, below, left and right of the common part, each holding only one rectangle.
    const TRect u{std::min(R1.Left, R2.Left), std::min(R1.Top, R2.Top), std::max(R1.Right, R2.Right),
                  std::max(R1.Bottom, R2.Bottom)};
    auto owner = [&](const TRect& band) {
        // The part of the band that R1 or R2 covers; only one of them can reach outside the common rows or
        // columns on a side.
        const TRect a = Intersect(band, R1), b = Intersect(band, R2);
        return EmptyRect(a) ? b : a;
    };
    // With R1 = {0, 0, 10, 10} and R2 = {5, 5, 15, 15} the common part is {5, 5, 10, 10}. The
    // pieces are {0, 0, 10, 5} above and {5, 10, 15, 15} below, then {0, 5, 5, 10} at the left and
    // {10, 5, 15, 10} at the right. The upper and lower bands take the corners, so the side bands
    // are limited to the common rows and nothing is listed twice.
    Rects[0] = owner({u.Left, u.Top, u.Right, inter.Top});
    Rects[1] = owner({u.Left, inter.Bottom, u.Right, u.Bottom});
    Rects[2] = owner({u.Left, inter.Top, inter.Left, inter.Bottom});
    Rects[3] = owner({inter.Right, inter.Top, u.Right, inter.Bottom});
}

// Mixes the two colours channel by channel, with W as the share of C1. The scale depends on W
// itself: below 100 it is per cent, from 100 on it is per thousand. So 30 means 30 per cent, while
// 100 means 10 per cent and not all of C1.
TColor Blend(TColor C1, TColor C2, int32_t W) {
    // System colours such as clHighlight are not RGB values, so they are resolved before their
    // channels are taken apart.
    const uint32_t a = ColorToRGB(C1), b = ColorToRGB(C2);
    const int64_t d = W < 100 ? 100 : 1000;
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int64_t ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
        // Adding d / 2 rounds to the nearest value. For channels 0 and 255 with W = 30 this is (0
        // + 255 * 70 + 50) / 100 = 179. The clamp below catches a W outside its scale, which would
        // otherwise spill into the neighbouring channel.
        const int64_t v = (ca * W + cb * (d - W) + d / 2) / d;
        out |= static_cast<uint32_t>(std::clamp<int64_t>(v, 0, 255)) << shift;
    }
    return static_cast<TColor>(out);
}

// Removes at most one waiting message of the given kind. PeekMessage can return WM_QUIT whatever
// the filter says, so a quit message taken by accident is posted again; otherwise the application
// would not end.
void KillMessage(HWND Wnd, UINT Msg) {
    MSG m{};
    if (PeekMessage(&m, Wnd, Msg, Msg, PM_REMOVE) && m.message == WM_QUIT)
        PostQuitMessage(static_cast<int>(m.wParam));
}

// ---- Construction -----------------------------------------------------------------------------------------
TTessarCustomGrid::TTessarCustomGrid(TComponent* AOwner) : TCustomControl(AOwner) {
    // The grid is declared opaque, which means that it has to cover its whole client area itself;
    // PaintGrid fills the strips beyond the last cell for that reason.
    ControlStyle = {csCaptureMouse, csOpaque, csDoubleClicks, csNeedsBorderPaint};
    EditorFactory = new TGridEditorFactory(this);
    SetColor(clWindow);
    SetParentColor(false);
    TabStop = true;
    SetParentFont(false);
    Font()->SetName("宋体");
    Font()->SetSize(9);
    Font()->SetStyle({});
    FFlat = ThemeServices()->ThemesEnabled();
    SetBounds(Left(), Top(), FColCount * FDefaultColWidth, FRowCount * FDefaultRowHeight);
    // The list must exist before Initialize runs: Initialize leaves out the first selection when
    // there is no list, and other methods use FSelections without checking it.
    FSelections = std::make_unique<TSelections>(this);
    GridState = gsNormal;
    Initialize();
}

TTessarCustomGrid::~TTessarCustomGrid() {
    // The editor goes while the grid is whole, so that its last messages find a grid.
    delete InplaceEdit;
    delete EditorFactory;
    // The selections go without telling the grid, which is half gone by now.
    auto selections = std::move(FSelections);
}

// HandleAllocated is asked first because reading Handle in the VCL creates the window when there
// is none yet.
bool TTessarCustomGrid::IsEditorWindow(HWND Wnd) const {
    return Wnd && InplaceEdit && InplaceEdit->HandleAllocated() && InplaceEdit->Handle() == Wnd;
}

void TTessarCustomGrid::CreateParams(TCreateParams& Params) {
    TCustomControl::CreateParams(Params);
    // Scroll bars and border are window styles given at creation. This is why SetScrollBars and
    // SetBorderStyle recreate an existing window instead of repainting it.
    Params.Style |= WS_TABSTOP;
    if (FScrollBars == ssVertical || FScrollBars == ssBoth) Params.Style |= WS_VSCROLL;
    if (FScrollBars == ssHorizontal || FScrollBars == ssBoth) Params.Style |= WS_HSCROLL;
    // Windows sends double-click messages only to windows whose class has this style.
    Params.ClassStyle |= CS_DBLCLKS;
    if (FBorderStyle == bsSingle) {
        if (Ctl3D)
            Params.ExStyle |= WS_EX_CLIENTEDGE;
        else
            Params.Style |= WS_BORDER;
    }
    Params.WinClassName = "TTessarGrid";
}

// Puts the grid back to its start state: scrolled to the first cell after the fixed ones, with
// that cell as current cell and sole selection. The setters of the fixed counts call it, so
// changing those counts loses the user's selection and scroll position.
void TTessarCustomGrid::Initialize() {
    TopLeft = {FFixedCols, FFixedRows};
    // The current cell stays inside the grid, also when every row (or column) is fixed.
    Current = {std::clamp(FFixedCols, 0, std::max(0, FColCount - 1)),
               std::clamp(FFixedRows, 0, std::max(0, FRowCount - 1))};
    Anchor = Current;
    // In row selection the anchor stands in the last column, so the rectangle between current cell
    // and anchor covers the row.
    if (FOptions.Contains(goRowSelect)) Anchor.X = FColCount - 1;
    if (FSelections) FSelections->Add(std::make_unique<TRangeSelection>(GridRect(Current, Anchor)), true);
}

void TTessarCustomGrid::Loaded() {
    TCustomControl::Loaded();
    // Rebuilds the selection from Current and Anchor as they stand once all stored properties have
    // been read, and replaces whatever was selected in between.
    FSelections->Add(std::make_unique<TRangeSelection>(GetSelection()), true);
}

// Stores individual column widths and row heights as lists of integers. They are written only when
// they differ from those of the ancestor form's grid or, without an ancestor, when individual
// sizes exist, so a grid with default sizes stores nothing.
void TTessarCustomGrid::DefineProperties(TFiler* Filer) {
    auto* ancestor = dynamic_cast<TTessarCustomGrid*>(Filer->Ancestor);
    auto needed = [&](const TExtents& mine, const TExtents TTessarCustomGrid::*field) {
        return ancestor ? !CompareExtents(mine, ancestor->*field) : !mine.empty();
    };
    Filer->DefineProperty(
        "ColWidths",
        [this](TReader* r) {
            r->ReadListBegin();
            // A list shorter than the column count leaves the remaining widths alone. A longer one
            // must still be read to its end, as the loop below does, or the reader would lose its
            // place in the stream.
            for (int32_t i = 0; i < FColCount && !r->EndOfList(); ++i)
                SetColWidths(i, r->ReadInteger());
            while (!r->EndOfList())
                r->ReadInteger();
            r->ReadListEnd();
        },
        [this](TWriter* w) {
            w->WriteListBegin();
            // One number per column is written, including those at the default, because the
            // position in the list is what tells the columns apart on reading.
            for (int32_t i = 0; i < FColCount; ++i)
                w->WriteInteger(ColWidths(i));
            w->WriteListEnd();
        },
        needed(FColWidths, &TTessarCustomGrid::FColWidths));
    Filer->DefineProperty(
        "RowHeights",
        [this](TReader* r) {
            r->ReadListBegin();
            for (int32_t i = 0; i < FRowCount && !r->EndOfList(); ++i)
                SetRowHeights(i, r->ReadInteger());
            while (!r->EndOfList())
                r->ReadInteger();
            r->ReadListEnd();
        },
        [this](TWriter* w) {
            w->WriteListBegin();
            for (int32_t i = 0; i < FRowCount; ++i)
                w->WriteInteger(GetRowHeights(i));
            w->WriteListEnd();
        },
        needed(FRowHeights, &TTessarCustomGrid::FRowHeights));
}

// ---- Simple properties ------------------------------------------------------------------------------------
void TTessarCustomGrid::SetBorderStyle(TBorderStyle v) {
    if (v == FBorderStyle) return;
    FBorderStyle = v;
    if (HandleAllocated()) RecreateWnd();
}

void TTessarCustomGrid::SetScrollBars(TScrollStyle Value) {
    if (Value == FScrollBars) return;
    FScrollBars = Value;
    if (HandleAllocated()) RecreateWnd();
}

void TTessarCustomGrid::SetFlat(bool Value) {
    FFlat = Value;
    Invalidate();
}

void TTessarCustomGrid::SetFixedColor(TColor Value) {
    if (Value == FFixedColor) return;
    FFixedColor = Value;
    InvalidateGrid();
}

void TTessarCustomGrid::SetGridLineWidth(int32_t Value) {
    if (Value == FGridLineWidth) return;
    FGridLineWidth = Value;
    InvalidateGrid();
}

void TTessarCustomGrid::SetGridLineColor(TColor Value) {
    if (Value == FGridLineColor) return;
    FGridLineColor = Value;
    InvalidateGrid();
}

void TTessarCustomGrid::SetBoundLineColor(TColor Value) {
    if (Value == FBoundLineColor) return;
    FBoundLineColor = Value;
    InvalidateGrid();
}

void TTessarCustomGrid::SetDefaultColWidth(int32_t Value) {
    // Setting a default size discards all individual sizes. The array goes first and the default
    // is stored before ColWidthsChanged, so the editor update already sees the new widths.
    TExtents().swap(FColWidths);
    FDefaultColWidth = Value;
    ColWidthsChanged();
    InvalidateGrid();
}

void TTessarCustomGrid::SetDefaultRowHeight(int32_t Value) {
    // Same order as for the columns: drop the individual heights, store the default, then let the
    // editor follow.
    TExtents().swap(FRowHeights);
    FDefaultRowHeight = Value;
    RowHeightsChanged();
    InvalidateGrid();
}

// Counts the columns that fit completely, from the first scrolling one on. CalcAxis starts its
// last full cell at the first cell, so the result is 1 and not 0 when even the first column is
// wider than the window.
int32_t TTessarCustomGrid::VisibleColCount() {
    TGridDrawInfo d;
    CalcDrawInfo(d);
    return d.Horz.LastFullVisibleCell - LeftCol() + 1;
}

int32_t TTessarCustomGrid::VisibleRowCount() {
    TGridDrawInfo d;
    CalcDrawInfo(d);
    return d.Vert.LastFullVisibleCell - TopRow() + 1;
}

// An index outside the grid gives the default width and not an error, unlike in SetColWidths.
// Layout and painting call this for each cell, and the empty array is the usual case of a grid
// without individual widths.
int32_t TTessarCustomGrid::ColWidths(int32_t Index) const {
    if (!FColWidths.empty() && Index >= 0 && Index < FColCount &&
        Index < static_cast<int32_t>(FColWidths.size()))
        return FColWidths[static_cast<size_t>(Index)];
    return FDefaultColWidth;
}

int32_t TTessarCustomGrid::GetRowHeights(int32_t ARow) const {
    if (!FRowHeights.empty() && ARow >= 0 && ARow < FRowCount &&
        ARow < static_cast<int32_t>(FRowHeights.size()))
        return FRowHeights[static_cast<size_t>(ARow)];
    return FDefaultRowHeight;
}

void TTessarCustomGrid::SetColWidths(int32_t Index, int32_t Value) {
    // The array is created with the first individual width, filled with the default so that the
    // other columns keep their size. Later writes index it directly, so whoever changes the column
    // count has to keep the array at that length.
    if (FColWidths.empty()) UpdateExtents(FColWidths, FColCount, FDefaultColWidth);
    if (Index < 0 || Index >= FColCount) RaiseGridError(SIndexOutOfRange);
    if (FColWidths[static_cast<size_t>(Index)] == Value) {
        InvalidateGrid();
        return;
    }
    // The new width is stored before anything is told of it. The editor is updated next, and the
    // event comes last, so a handler sees a finished change.
    FColWidths[static_cast<size_t>(Index)] = Value;
    InvalidateGrid();
    ColWidthsChanged();
    ColWidthChanged(Index);
}

void TTessarCustomGrid::SetRowHeights(int32_t Index, int32_t Value) {
    if (FRowHeights.empty()) UpdateExtents(FRowHeights, FRowCount, FDefaultRowHeight);
    if (Index < 0 || Index >= FRowCount) RaiseGridError(SIndexOutOfRange);
    if (FRowHeights[static_cast<size_t>(Index)] == Value) return;
    FRowHeights[static_cast<size_t>(Index)] = Value;
    InvalidateGrid();
    RowHeightsChanged();
    RowHeightChanged(Index);
}

// The plural form runs after any change of widths and updates the editor. The singular
// ColWidthChanged names one column and fires the event; setting the default width calls only the
// plural one, so no event follows.
void TTessarCustomGrid::ColWidthsChanged() {
    UpdateEdit();
}

void TTessarCustomGrid::RowHeightsChanged() {
    UpdateEdit();
}

void TTessarCustomGrid::ColWidthChanged(int32_t ACol) {
    if (OnColWidthsChanged) OnColWidthsChanged(this, ACol);
}

void TTessarCustomGrid::RowHeightChanged(int32_t ARow) {
    if (OnRowHeightsChanged) OnRowHeightsChanged(this, ARow);
}

// Makes the options agree with each other before storing them, and then brings the merges, the
// editor and the selection in line with them.
void TTessarCustomGrid::SetOptions(TGridOptions Value) {
    if (Value == FOptions) return;
    // Merged cells work with lines one pixel wide, so a wider line is reduced when merging is
    // switched on.
    if (Value.Contains(goCellMerge) && FGridLineWidth != 1) FGridLineWidth = 1;
    // Options that exclude or need each other are settled here: row selection rules out the
    // permanently shown editor, and goAdjustLiberty stays only when rows or columns can be sized.
    if (Value.Contains(goRowSelect)) Value.Exclude(goAlwaysShowEditor);
    if (!Value.Contains(goRowSizing) && !Value.Contains(goColSizing)) Value.Exclude(goAdjustLiberty);
    FOptions = Value;
    // Called when FOptions has its new value and before the selection is rebuilt below, because
    // that selection is widened to the merged blocks.
    MergesChanged();
    // An editor that the user is working in is left alone; otherwise its visibility follows the
    // new options.
    if (!FEditorMode) {
        if (FOptions.Contains(goAlwaysShowEditor))
            ShowEditor(' ');
        else
            HideEditor();
    }
    // Moves the current cell onto its own place just to rebuild the selection: the anchor jumps to
    // the last column and Current to the first column after the fixed ones. The view is not
    // scrolled and the row-change question is not asked.
    if (FOptions.Contains(goRowSelect)) MoveCurrent(Col(), Row(), true, false, false, true);
    InvalidateGrid();
}

// ---- Overridable steps ------------------------------------------------------------------------------------
int32_t TTessarCustomGrid::GetVectorGraphCellHeight(int32_t ACol, int32_t ARow) {
    // Zero is the answer without a handler. The other query methods here follow the same pattern:
    // a base answer is set first, and the handler may overwrite it through the reference.
    int32_t h = 0;
    if (OnQueryVectorGraphCellHeight) OnQueryVectorGraphCellHeight(this, ACol, ARow, h);
    return h;
}

int32_t TTessarCustomGrid::GetVectorGraphCellWidth(int32_t ACol, int32_t ARow) {
    int32_t w = 0;
    if (OnQueryVectorGraphCellWidth) OnQueryVectorGraphCellWidth(this, ACol, ARow, w);
    return w;
}

bool TTessarCustomGrid::IsSpecRegion(int32_t X, int32_t Y) {
    bool spec = false;
    if (OnQuerySpecRegion) OnQuerySpecRegion(this, X, Y, spec);
    return spec;
}

TColor TTessarCustomGrid::GetSelectedColor(int32_t, int32_t) {
    // Blend reads 30 as per cent but 100 as per thousand, so the highlight has a share of 30 per
    // cent with the focus and 10 per cent without it.
    return Blend(clHighlight, clWindow, Focused() ? 30 : 100);
}

void TTessarCustomGrid::GetCellContentRect(int32_t, int32_t, const TRect& ACellRect, TRect& AContentRect) {
    // By default the content fills the cell. A class that overrides this moves both the focus
    // rectangle drawn by DrawCells and the rectangle handed to OnDrawCell.
    AContentRect = ACellRect;
}

bool TTessarCustomGrid::CanGridAcceptKey(uint16_t, TShiftState) {
    // The key itself does not matter here; the grid takes keys as long as there is a row below the
    // purely fixed ones.
    return FirstEditableRow() < FRowCount;
}

bool TTessarCustomGrid::IsReadOnly(int32_t ACol, int32_t ARow) {
    // The grid's own setting is the starting value, so a handler can open single cells of a
    // read-only grid as well as lock single cells of a writable one.
    bool ro = ReadOnly;
    if (OnQueryReadOnly) OnQueryReadOnly(this, ACol, ARow, ro);
    return ro;
}

void TTessarCustomGrid::EditButtonClick() {
    if (OnEditButtonClick) OnEditButtonClick(this, Col(), Row());
}

void TTessarCustomGrid::DoMoveCurrent(const TGridCoord& AOldCurrent, TMoveReason AReason) {
    // MoveCurrent calls this last. Current is already the new cell, which is why the old one has
    // to be passed in.
    if (OnMoveCurrent) OnMoveCurrent(this, AOldCurrent, Current, AReason);
}

void TTessarCustomGrid::QueryEditProperty(TEditProperty& AEditProperty) {
    if (OnQueryEditProperty) OnQueryEditProperty(this, Col(), Row(), AEditProperty);
}

bool TTessarCustomGrid::QueryRowChange() {
    bool can = true;
    // Row() is still the row being left, because MoveCurrent asks before it changes Current.
    // Without a handler the change is allowed.
    if (OnQueryRowChange) OnQueryRowChange(this, Row(), can);
    return can;
}

void TTessarCustomGrid::EditorModeChanged() {
    if (OnEditorModeChanged) OnEditorModeChanged(this);
}

// ---- Layout -----------------------------------------------------------------------------------------------
void TTessarCustomGrid::CalcFixedAxis(TGridAxisDrawInfo& a, bool rows) {
    // Room for lines is kept along the whole axis when either the fixed or the normal line option
    // is on. Fixed and scrolling cells thus step by the same amount, and DrawCellLines covers the
    // room where only one of the two options is set.
    const bool lines = rows ? (FOptions.Contains(goFixedHorzLine) || FOptions.Contains(goHorzLine))
                            : (FOptions.Contains(goFixedVertLine) || FOptions.Contains(goVertLine));
    a.EffectiveLineWidth = lines ? FGridLineWidth : 0;
    a.FixedCellCount = rows ? FFixedRows : FFixedCols;
    a.FixedEditCount = rows ? FFixedEditRows : FFixedEditCols;
    a.GridCellCount = rows ? FRowCount : FColCount;
    if (rows)
        a.GetExtent = [this](int32_t i) { return GetRowHeights(i); };
    else
        a.GetExtent = [this](int32_t i) { return ColWidths(i); };
    a.FixedBoundary = 0;
    a.FixedEditStart = 0;
    // The purely fixed cells come first and the editable fixed ones after them. With 3 fixed
    // columns of 40, 50 and 60 pixels, one of them editable, and a line of 1, pure is 2: the
    // boundary goes 41, 92, 153, so FixedEditStart is 92 and FixedBoundary 153.
    const int32_t pure = a.FixedCellCount - a.FixedEditCount;
    for (int32_t i = 0; i < a.FixedCellCount; ++i) {
        const int32_t e = a.GetExtent(i);
        // A hidden cell of size 0 takes no room and has no line either. The same rule holds in
        // CalcAxis, CellAt, LinePos and DrawCells, and they must agree on it or clicks would miss
        // the painted cells.
        if (e > 0) a.FixedBoundary += e + a.EffectiveLineWidth;
        if (i + 1 == pure) a.FixedEditStart = a.FixedBoundary;
    }
    if (a.FixedEditCount == 0) a.FixedEditStart = a.FixedBoundary;
    a.FirstGridCell = std::max(rows ? TopRow() : LeftCol(), pure);
}

void TTessarCustomGrid::CalcFixedInfo(TGridDrawInfo& DrawInfo) {
    CalcFixedAxis(DrawInfo.Horz, false);
    CalcFixedAxis(DrawInfo.Vert, true);
}

// Walks from the first scrolling cell until the window is full. With a fixed boundary of 41, an
// extent of 200 and cells of 60 plus a line of 1, the ends are 102, 163 and 224; the third passes
// 201, so the second cell is the last full one, FullVisBoundary is 163 and GridBoundary is cut to
// 200.
void TTessarCustomGrid::CalcAxis(TGridAxisDrawInfo& a, int32_t Extent) const {
    a.GridExtent = Extent;
    a.GridBoundary = a.FixedBoundary;
    a.FullVisBoundary = a.FixedBoundary;
    a.LastFullVisibleCell = a.FirstGridCell;
    for (int32_t i = a.FirstGridCell; i < a.GridCellCount; ++i) {
        const int32_t e = a.GetExtent(i);
        if (e > 0) a.GridBoundary += e + a.EffectiveLineWidth;
        // The extra line width lets a cell count as fully visible when only its closing line falls
        // outside the window.
        if (a.GridBoundary > a.GridExtent + a.EffectiveLineWidth) {
            a.GridBoundary = a.GridExtent;
            break;
        }
        a.LastFullVisibleCell = i;
        a.FullVisBoundary = a.GridBoundary;
    }
}

void TTessarCustomGrid::CalcDrawInfoXY(TGridDrawInfo& DrawInfo, int32_t UseWidth, int32_t UseHeight) {
    CalcFixedInfo(DrawInfo);
    CalcAxis(DrawInfo.Horz, UseWidth);
    CalcAxis(DrawInfo.Vert, UseHeight);
}

void TTessarCustomGrid::CalcDrawInfo(TGridDrawInfo& DrawInfo) {
    CalcDrawInfoXY(DrawInfo, ClientWidth(), ClientHeight());
}

// Finds the cell at a pixel position, or -1. A line belongs to the cell before it, since the line
// is added before the comparison. With a fixed boundary of 41, first cell 5 and cells of 60 plus
// 1, position 110 lies past 102 but before 163 and gives cell 6.
int32_t TTessarCustomGrid::CellAt(const TGridAxisDrawInfo& a, int32_t Pos) {
    if (Pos < 0) return -1;
    int32_t x = 0, i = 0;
    if (Pos >= a.FixedBoundary) {
        x = a.FixedBoundary;
        i = a.FirstGridCell;
    }
    const int32_t limit = Pos < a.FixedBoundary ? a.FixedCellCount : a.GridCellCount;
    // The search goes on past the window's edge when Pos lies there, so a captured mouse dragged
    // outside the grid still finds a cell.
    for (; i < limit && x <= std::max(Pos, a.GridExtent); ++i) {
        const int32_t e = a.GetExtent(i);
        if (e <= 0) continue;
        x += e + a.EffectiveLineWidth;
        if (Pos < x) return i;
    }
    return -1;
}

// Gives the pixel where a cell starts. Zero has two meanings: the start of the axis, and a cell
// that begins beyond the window. GridRectToScreenRect tests for the second one.
int32_t TTessarCustomGrid::LinePos(const TGridAxisDrawInfo& a, int32_t Line) {
    int32_t pos = 0, start = 0;
    if (Line >= a.FixedCellCount) {
        start = a.FirstGridCell;
        pos = (Line >= a.FirstGridCell || a.FixedEditCount != 0) ? a.FixedBoundary : 0;
    }
    for (int32_t i = start; i < Line; ++i) {
        const int32_t e = a.GetExtent(i);
        if (e > 0) pos += e + a.EffectiveLineWidth;
        if (pos > a.GridExtent) return 0;
    }
    return pos > a.GridExtent ? 0 : pos;
}

// Converts a range of cells to pixels, cut to what the window shows; S stays empty when nothing is
// visible. AIncludeLine adds the closing line, which repainting needs and cell contents do not.
void TTessarCustomGrid::GridRectToScreenRect(const TGridRect& R, TRect& S, bool AIncludeLine) {
    S = {};
    if (R.Left > R.Right || R.Top > R.Bottom) return;
    TGridDrawInfo d;
    CalcDrawInfo(d);
    if (R.Left > d.Horz.LastFullVisibleCell + 1 || R.Top > d.Vert.LastFullVisibleCell + 1) return;
    auto axis = [&](const TGridAxisDrawInfo& a, int32_t lo, int32_t hi, int32_t& from, int32_t& to) {
        // A range that starts among the cells scrolled out of view is shown from the first visible
        // one. With one fixed column ending at 41, first cell 5 and cells of 60 plus 1, the range
        // 3 to 6 becomes 5 to 6, or pixels 41 to 162.
        if (lo >= a.FixedCellCount && lo < a.FirstGridCell) {
            if (hi < a.FirstGridCell) return false;
            lo = a.FirstGridCell;
        }
        if (hi > a.LastFullVisibleCell) {
            // The far end is cut to the partly visible cell after the last full one, if the grid
            // has such a cell. When that cell starts outside the window, LinePos gives 0 and the
            // range ends one cell earlier.
            hi = a.LastFullVisibleCell + 1 < a.GridCellCount ? a.LastFullVisibleCell + 1
                                                             : a.LastFullVisibleCell;
            if (hi > lo && LinePos(a, hi) == 0) --hi;
        }
        from = LinePos(a, lo);
        const int32_t endStart = hi == lo || LinePos(a, hi) != 0 ? LinePos(a, hi) : from;
        to = std::min(endStart + std::max(0, a.GetExtent(hi)), a.GridExtent);
        if (AIncludeLine) to += a.EffectiveLineWidth;
        return true;
    };
    TRect out;
    if (!axis(d.Horz, R.Left, R.Right, out.Left, out.Right)) return;
    if (!axis(d.Vert, R.Top, R.Bottom, out.Top, out.Bottom)) return;
    // S is set only after both axes have a visible part, so callers do not see a half-filled
    // rectangle.
    S = out;
}

TGridRect TTessarCustomGrid::CalcGridRect(const TRect& AScreenRect) const {
    return AScreenRect;
}

// Finds the lowest first cell with which the cell at Coord is still completely visible. With an
// extent of 200, a fixed boundary of 41, cells of 60 plus a line of 1 and cell 10, the free
// position goes 201, 140, 79, 18; 18 is below 41, so the answer is cell 9.
TGridCoord TTessarCustomGrid::CalcMaxTopLeft(const TGridCoord& Coord, const TGridDrawInfo& DrawInfo) {
    auto axis = [](const TGridAxisDrawInfo& a, int32_t s) {
        if (s < a.FixedCellCount) return s;
        int32_t result = s;
        int32_t line = a.GridExtent + a.EffectiveLineWidth;
        for (int32_t i = s; i >= a.FixedCellCount; --i) {
            const int32_t e = a.GetExtent(i);
            if (e > 0) line -= e + a.EffectiveLineWidth;
            if (line < a.FixedBoundary) {
                // When the wanted cell is hidden and the cell before it is too large for the
                // window, that large cell is used, so the view does not start at a cell without
                // size.
                if (result == s && a.GetExtent(s) <= 0) result = i;
                break;
            }
            result = i;
        }
        return result;
    };
    return {axis(DrawInfo.Horz, Coord.X), axis(DrawInfo.Vert, Coord.Y)};
}

// For a cell inside a merged block this is the rectangle of the whole block, cut to the window; a
// cell out of view gives an empty rectangle.
TRect TTessarCustomGrid::CellRect(int32_t ACol, int32_t ARow) {
    TRect r;
    GridRectToScreenRect(MergeRect(ACol, ARow), r, false);
    return r;
}

TRect TTessarCustomGrid::BoxRect(int32_t ALeft, int32_t ATop, int32_t ARight, int32_t ABottom) {
    TRect r;
    GridRectToScreenRect({ALeft, ATop, ARight, ABottom}, r, false);
    return r;
}

TGridCoord TTessarCustomGrid::MouseCoord(int32_t X, int32_t Y) {
    TGridDrawInfo d;
    CalcDrawInfo(d);
    TGridCoord c{CellAt(d.Horz, X), CellAt(d.Vert, Y)};
    // A miss on one axis makes both coordinates -1, so callers can test either of them.
    if (c.X == -1 || c.Y == -1) c = {-1, -1};
    return c;
}

void TTessarCustomGrid::MouseToCell(int32_t X, int32_t Y, int32_t& ACol, int32_t& ARow) {
    const TGridCoord c = MouseCoord(X, Y);
    ACol = c.X;
    ARow = c.Y;
}

// ---- Current cell and selections --------------------------------------------------------------------------
void TTessarCustomGrid::SetCol(int32_t Value) {
    // Purely fixed columns and columns outside the grid are silently ignored.
    if (Value == Col() || Value < FirstEditableCol() || Value > FColCount - 1) return;
    FocusCell(Value, Row(), true);
    FSelections->Add(std::make_unique<TRangeSelection>(GetSelection()), true);
}

void TTessarCustomGrid::SetRow(int32_t Value) {
    // Unlike a column, a row out of range is not ignored but leads to the last row.
    if (Value < 0 || Value >= FRowCount) Value = FRowCount - 1;
    if (Value == Row()) return;
    FocusCell(Col(), Value, true);
    FSelections->Add(std::make_unique<TRangeSelection>(GetSelection()), true);
}

void TTessarCustomGrid::FocusCell(int32_t ACol, int32_t ARow, bool AMoveAnchor) {
    // The editor may refuse to close, for instance over its contents; the question comes first, so
    // nothing has moved when it does.
    if (FEditorMode && !QueryEditHide()) return;
    MoveCurrent(ACol, ARow, AMoveAnchor, true, true, true);
    UpdateEdit();
    Click();
}

// Moves the current cell in a fixed order: range check, permission of the cell, permission to
// leave the row, then the state, the editor, scrolling, the selection list, repainting and the
// event. A refusal returns before anything but the mouse state has changed.
void TTessarCustomGrid::MoveCurrent(int32_t ACol, int32_t ARow, bool AMoveAnchor, bool AShow, bool AQueryRow,
                                    bool ANewSelection) {
    if (ACol < 0 || ARow < 0 || ACol >= FColCount || ARow >= FRowCount) RaiseGridError(SIndexOutOfRange);
    if (!SelectCell(ACol, ARow)) return;
    if (AQueryRow && ARow != Row() && !QueryRowChange()) {
        // A refused row change also ends a running drag selection.
        if (GridState == gsSelecting) GridState = gsNormal;
        return;
    }
    const TGridCoord old = Current;
    // The old selections are copied now because the list is changed below, while the repainting at
    // the end needs both the old and the new rectangles.
    const std::unique_ptr<TSelections> oldSelections = FSelections->Clone();
    Current = {ACol, ARow};
    HideEditor();
    if (FOptions.Contains(goAlwaysShowEditor) && !IsVectorGraphCell(ACol, ARow)) ShowEditor(' ');
    // Without range selection the anchor follows the current cell whatever the caller asked for,
    // so no range can form.
    if (AMoveAnchor || !FOptions.Contains(goRangeSelect)) {
        Anchor = Current;
        if (FOptions.Contains(goRowSelect)) Anchor.X = FColCount - 1;
    }
    // In row selection the requested column counts only for the checks above; the current cell
    // then goes to the first column after the fixed ones, opposite the anchor in the last column.
    if (FOptions.Contains(goRowSelect)) Current.X = FFixedCols;
    if (AShow) ClampInView(Current);
    // When ANewSelection is false the earlier selections stay and this one is added to them.
    FSelections->Add(std::make_unique<TRangeSelection>(GetSelection()), ANewSelection);
    // Repaints the difference between the old and the new last selection. With a new selection the
    // others have vanished too, so their whole area is repainted afterwards.
    if (TGridSelection* last = oldSelections->Last()) InvalidateSelection(last->Rect());
    if (ANewSelection)
        InvalidateSelections(oldSelections.get());
    else
        InvalidateCell(ACol, ARow);
    DoMoveCurrent(old, MoveReason);
}

// Extends the selection to NewAnchor while the current cell stays where it is. Where extending is
// not allowed, it turns into a normal move of the current cell.
void TTessarCustomGrid::MoveAnchor(const TGridCoord& NewAnchorIn) {
    TGridCoord NewAnchor = NewAnchorIn;
    const int32_t er = FirstEditableRow();
    // Split rows act as walls: the nearest ones above and below the current row limit the anchor.
    // With split rows 4 and 9 and current row 6, an anchor at row 12 is pulled back to row 8.
    if (FOptions.Contains(goRowSplit)) {
        int32_t lo = -1, hi = -1;
        for (int32_t r = Row(); r >= er; --r)
            if (GetRowStyle(r) == rsSplit) {
                lo = r;
                break;
            }
        for (int32_t r = Row(); r <= FRowCount - 1; ++r)
            if (GetRowStyle(r) == rsSplit) {
                hi = r;
                break;
            }
        if (lo >= 0 && NewAnchor.Y <= lo) NewAnchor.Y = lo + 1;
        if (hi >= 0 && NewAnchor.Y >= hi) NewAnchor.Y = hi - 1;
    }
    // Dragging over row or column headers may extend a selection without goRangeSelect, provided
    // that multiple selection and the matching extra option are on.
    const bool headerDrag = FOptions.Contains(goMultiSelection) &&
                            ((GridState == gsRowSelecting && OptionExs.Contains(goAllowSelectRow)) ||
                             (GridState == gsColSelecting && OptionExs.Contains(goAllowSelectCol)));
    if (!FOptions.Contains(goRangeSelect) && !headerDrag) {
        MoveCurrent(NewAnchor.X, NewAnchor.Y, true, true, true, true);
        FSelections->Add(std::make_unique<TRangeSelection>(GetSelection()), true);
        return;
    }
    // Taken before ReplaceLast, which destroys the selection it is read from.
    const TGridRect old = FSelections->Last() ? FSelections->Last()->Rect() : GetSelection();
    Anchor = NewAnchor;
    if (FOptions.Contains(goRowSelect)) Anchor.X = FColCount - 1;
    ClampInView(NewAnchor);
    const TGridRect sel = GetSelection();
    // The mouse state decides the kind of selection. Column and row selections store only their
    // ends along one axis, and row selections are widened to merged blocks when they are added.
    if (GridState == gsColSelecting)
        FSelections->ReplaceLast(std::make_unique<TColSelection>(sel.Left, sel.Right));
    else if (GridState == gsRowSelecting)
        FSelections->ReplaceLast(std::make_unique<TRowSelection>(Row(), NewAnchor.Y));
    else
        FSelections->ReplaceLast(std::make_unique<TRangeSelection>(sel));
    InvalidateSelection(old);
}

TGridRect TTessarCustomGrid::GetSelection() {
    // Built from Current and Anchor alone, not from the selection list. The list can hold several
    // selections, while this is the one being worked on.
    return ExpandToMerges(GridRect(Current, Anchor));
}

bool TTessarCustomGrid::IsCellSelected(int32_t ACol, int32_t ARow) {
    // During painting the rectangles prepared by PaintGrid answer this question. It is asked for
    // each painted cell, and widening ranges each time would be slow.
    if (FPainting) {
        for (const TGridRect& r : FPaintSelectionRects)
            if (r.Left <= ACol && ACol <= r.Right && r.Top <= ARow && ARow <= r.Bottom) return true;
        return false;
    }
    return FSelections->ContainsCell({ACol, ARow});
}

// Only additions matter. Row selections are widened to the merged blocks here, once, and keep the
// result, whereas range selections keep the raw range and are widened when read.
void TTessarCustomGrid::SelectionChanged(TGridSelection* ASelection, TSelectoinNotification AAction) {
    if (AAction != snAdded) return;
    if (auto* rows = dynamic_cast<TRowSelection*>(ASelection)) {
        const TGridRect e = ExpandToMerges(rows->Rect());
        rows->Top = e.Top;
        rows->Bottom = e.Bottom;
    }
}

bool TTessarCustomGrid::AllRowSelections() {
    // Without any selection the answer is false, so callers do not treat an empty list as selected
    // rows.
    if (FSelections->Count() == 0) return false;
    for (int32_t i = 0; i < FSelections->Count(); ++i)
        if (!dynamic_cast<TRowSelection*>(FSelections->Items(i))) return false;
    return true;
}

// ---- Merged blocks ----------------------------------------------------------------------------------------
int32_t TTessarCustomGrid::GetMergeID(int32_t, int32_t) {
    // Zero means that the cell belongs to no block. The base grid knows no blocks; a class that
    // has them overrides this together with SetMergeID.
    return 0;
}

void TTessarCustomGrid::SetMergeID(int32_t, int32_t, int32_t) {}

// Walks left along the cell's row and up along its column while the number stays the same. This is
// enough because blocks are rectangles. For a block over columns 2 to 4 and rows 5 to 6, cell
// (4,6) leads to (2,5). Two touching blocks must have different numbers or they would be taken for
// one.
TGridCoord TTessarCustomGrid::MergeTopLeft(int32_t ACol, int32_t ARow) {
    TGridCoord c{ACol, ARow};
    if (!MergingOn()) return c;
    const int32_t id = GetMergeID(ACol, ARow);
    if (id == 0) return c;
    while (c.X > 0 && GetMergeID(c.X - 1, ARow) == id)
        --c.X;
    while (c.Y > 0 && GetMergeID(ACol, c.Y - 1) == id)
        --c.Y;
    return c;
}

TGridCoord TTessarCustomGrid::MergeBottomRight(int32_t ACol, int32_t ARow) {
    TGridCoord c{ACol, ARow};
    if (!MergingOn()) return c;
    const int32_t id = GetMergeID(ACol, ARow);
    if (id == 0) return c;
    while (c.X + 1 < FColCount && GetMergeID(c.X + 1, ARow) == id)
        ++c.X;
    while (c.Y + 1 < FRowCount && GetMergeID(ACol, c.Y + 1) == id)
        ++c.Y;
    return c;
}

// A cell outside any block gives a rectangle of just itself, so callers need no special case.
TGridRect TTessarCustomGrid::MergeRect(int32_t ACol, int32_t ARow) {
    const TGridCoord a = MergeTopLeft(ACol, ARow), b = MergeBottomRight(ACol, ARow);
    return {a.X, a.Y, b.X, b.Y};
}

// Looks only at the left and upper neighbours, which is cheaper than finding the whole block.
bool TTessarCustomGrid::IsMergeOrigin(int32_t ACol, int32_t ARow) {
    if (!MergingOn()) return true;
    const int32_t id = GetMergeID(ACol, ARow);
    if (id == 0) return true;
    if (ACol > 0 && GetMergeID(ACol - 1, ARow) == id) return false;
    if (ARow > 0 && GetMergeID(ACol, ARow - 1) == id) return false;
    return true;
}

// Widens a range until no merged block sticks out of it. One pass may not be enough, since a block
// taken in can bring the edge up to another one. The loop ends because the range only grows and
// the blocks lie inside the grid.
TGridRect TTessarCustomGrid::ExpandToMerges(const TGridRect& R) {
    if (!MergingOn()) return R;
    TGridRect cur = R;
    for (;;) {
        TGridRect e = cur;
        auto widen = [&](int32_t c, int32_t r) {
            // A range may reach past the current row or column count; such cells have no block and
            // are skipped.
            if (c < 0 || r < 0 || c >= FColCount || r >= FRowCount || GetMergeID(c, r) == 0) return;
            const TGridRect m = MergeRect(c, r);
            e = {std::min(e.Left, m.Left), std::min(e.Top, m.Top), std::max(e.Right, m.Right),
                 std::max(e.Bottom, m.Bottom)};
        };
        // Checking the edges is enough: a block that is partly inside and partly outside the range
        // has to cross one of them.
        for (int32_t r = cur.Top; r <= cur.Bottom; ++r) {
            widen(cur.Left, r);
            widen(cur.Right, r);
        }
        for (int32_t c = cur.Left; c <= cur.Right; ++c) {
            widen(c, cur.Top);
            widen(c, cur.Bottom);
        }
        if (e == cur) return cur;
        cur = e;
    }
}

// Gives the rectangle for painting. For ranges with merging on it is remembered together with the
// raw range, so a repaint does not walk the edges again.
TGridRect TTessarCustomGrid::ShownRect(const TGridSelection* Selection) {
    const auto* range = dynamic_cast<const TRangeSelection*>(Selection);
    if (!range || !MergingOn()) return Selection->Rect();
    const TGridRect& Range = range->Range;
    // A different stamp means that the remembered rectangles belong to older merges, so all of
    // them are dropped.
    if (FWidenedStamp != FMergeStamp) {
        FWidened.clear();
        FWidenedStamp = FMergeStamp;
    }
    for (const auto& [range, widened] : FWidened)
        if (range == Range) return widened;
    // Ranges that come and go while the user drags are not all worth keeping.
    if (FWidened.size() >= 16) FWidened.clear();
    FWidened.emplace_back(Range, ExpandToMerges(Range));
    // Returned by value, so the caller's rectangle survives a later clearing of the cache.
    return FWidened.back().second;
}

// Adds up widths and the lines between them. Columns of 40 and 50 with a line of 1 give 91, or 92
// with the trailing line. An empty span gives 0, which DrawCells relies on when a block starts at
// the cell being drawn.
int32_t TTessarCustomGrid::ColsWidth(int32_t First, int32_t Last, bool TrailingLine) {
    if (Last < First) return 0;
    int32_t w = 0;
    for (int32_t c = First; c <= Last; ++c) {
        const int32_t e = ColWidths(c);
        w += e;
        if (e != 0 && (c < Last || TrailingLine)) w += FGridLineWidth;
    }
    return w;
}

int32_t TTessarCustomGrid::RowsHeight(int32_t First, int32_t Last, bool TrailingLine) {
    if (Last < First) return 0;
    int32_t h = 0;
    for (int32_t r = First; r <= Last; ++r) {
        const int32_t e = GetRowHeights(r);
        h += e;
        if (e != 0 && (r < Last || TrailingLine)) h += FGridLineWidth;
    }
    return h;
}

int32_t TTessarCustomGrid::MergedWidth(int32_t ACol, int32_t ARow) {
    const TGridRect m = MergeRect(ACol, ARow);
    int32_t w = ColsWidth(m.Left, m.Right, false);
    // When the last column is hidden, the line after the column before it was counted as an inner
    // line although it closes the block. Widths 40, 50 and 0 add up to 92 and become 91.
    if (m.Right > m.Left && ColWidths(m.Right) == 0) w -= FGridLineWidth;
    return w;
}

int32_t TTessarCustomGrid::MergedHeight(int32_t ACol, int32_t ARow) {
    const TGridRect m = MergeRect(ACol, ARow);
    int32_t h = RowsHeight(m.Top, m.Bottom, false);
    if (m.Bottom > m.Top && GetRowHeights(m.Bottom) == 0) h -= FGridLineWidth;
    return h;
}

// ---- Fixed counts -----------------------------------------------------------------------------------------
void TTessarCustomGrid::SetFixedCols(int32_t Value) {
    if (Value < 0) RaiseGridError(SIndexOutOfRange);
    // At least one column must scroll, whereas SetFixedRows accepts a grid in which all rows are
    // fixed.
    if (Value >= FColCount) RaiseGridError(SFixedColTooBig);
    if (Value == FFixedCols) return;
    FFixedCols = Value;
    // The editable fixed columns are part of the fixed ones, so their number is lowered along with
    // them. Initialize must run after both counts are settled because it derives the current cell
    // from them.
    if (Value < FFixedEditCols) FFixedEditCols = Value;
    Initialize();
    InvalidateGrid();
}

void TTessarCustomGrid::SetFixedRows(int32_t Value) {
    if (Value < 0) RaiseGridError(SIndexOutOfRange);
    if (Value > FRowCount) RaiseGridError(SFixedRowTooBig);
    if (Value == FFixedRows) return;
    // The old counts are kept because FixedRowsChanged is told about them after the new ones are
    // in place.
    const int32_t oldRows = FFixedRows, oldEdit = FFixedEditRows;
    FFixedRows = Value;
    if (Value < FFixedEditRows) FFixedEditRows = Value;
    Initialize();
    FixedRowsChanged(oldRows, oldEdit);
    InvalidateGrid();
}

void TTessarCustomGrid::SetFixedEditCols(int32_t Value) {
    if (Value == FFixedEditCols) return;
    if (Value < 0) RaiseGridError(SIndexOutOfRange);
    if (Value > FFixedCols) RaiseGridError(SFixedEditColTooBig);
    FFixedEditCols = Value;
    // The boundary of the editable area has moved, so the current cell, the view and the selection
    // start afresh.
    Initialize();
    InvalidateGrid();
}

void TTessarCustomGrid::SetFixedEditRows(int32_t Value) {
    if (Value == FFixedEditRows) return;
    if (Value < 0) RaiseGridError(SIndexOutOfRange);
    if (Value > FFixedRows) RaiseGridError(SFixedEditRowTooBig);
    const int32_t oldRows = FFixedRows, oldEdit = FFixedEditRows;
    FFixedEditRows = Value;
    Initialize();
    FixedRowsChanged(oldRows, oldEdit);
    InvalidateGrid();
}

// ---- Invalidation -----------------------------------------------------------------------------------------
bool TTessarCustomGrid::InvalidationPossible() const {
    // Without a window there is nothing to repaint, and computing the layout would ask for the
    // client size of a window that does not exist yet.
    return HandleAllocated() && !ComponentState().Contains(csDestroying);
}

void TTessarCustomGrid::InvalidateScreenRect(const TRect& R) {
    if (EmptyRect(R)) return;
    const RECT rc{R.Left, R.Top, R.Right, R.Bottom};
    // The background is not erased, because the grid paints its whole area itself and erasing
    // would only flicker.
    InvalidateRect(FHandle, &rc, FALSE);
}

void TTessarCustomGrid::InvalidateGridRect(const TGridRect& AGridRect) {
    if (!InvalidationPossible()) return;
    TRect r;
    GridRectToScreenRect(AGridRect, r, true);
    // The empty test is needed: widening an empty rectangle would turn it into a patch of 8 x 8
    // pixels around the window's origin.
    if (MergingOn() && !EmptyRect(r)) r = {r.Left - 4, r.Top - 4, r.Right + 4, r.Bottom + 4};
    InvalidateScreenRect(r);
}

void TTessarCustomGrid::InvalidateCell(int32_t ACol, int32_t ARow) {
    if (!InvalidationPossible()) return;
    if (ACol < 0 || ARow < 0 || ACol >= FColCount || ARow >= FRowCount) return;
    InvalidateGridRect(MergeRect(ACol, ARow));
}

void TTessarCustomGrid::InvalidateRow(int32_t ARow) {
    if (!InvalidationPossible()) return;
    // The scrolling and the fixed part of a row are handled separately because scrolled-out
    // columns may lie between them. The span reaches past the partly visible column at the edge;
    // GridRectToScreenRect cuts off what is too much.
    InvalidateGridRect({LeftCol(), ARow, LeftCol() + VisibleColCount() + 1, ARow});
    if (FFixedCols > 0) InvalidateGridRect({0, ARow, FFixedCols - 1, ARow});
}

void TTessarCustomGrid::InvalidateCol(int32_t ACol) {
    if (!InvalidationPossible()) return;
    InvalidateGridRect({ACol, TopRow(), ACol, TopRow() + VisibleRowCount() + 1});
    if (FFixedRows > 0) InvalidateGridRect({ACol, 0, ACol, FFixedRows - 1});
}

// Repaints only what differs between two selections. Extending a range by one row thus repaints
// about that row and not the whole range.
void TTessarCustomGrid::InvalidateSelectionChange(const TGridRect& OldGridRect,
                                                  const TGridRect& NewGridRect) {
    if (!InvalidationPossible()) return;
    TRect a, b;
    GridRectToScreenRect(OldGridRect, a, true);
    GridRectToScreenRect(NewGridRect, b, true);
    TRect pieces[4];
    XorRects(a, b, pieces);
    for (TRect p : pieces) {
        if (EmptyRect(p)) continue;
        if (MergingOn()) p = {p.Left - 4, p.Top - 4, p.Right, p.Bottom};
        InvalidateScreenRect(p);
    }
}

void TTessarCustomGrid::InvalidateSelection(const TGridRect& OldGridRect) {
    // Compares with the last selection in the list, so the new selection has to be in place before
    // this is called.
    if (TGridSelection* last = FSelections->Last()) InvalidateSelectionChange(OldGridRect, last->Rect());
}

void TTessarCustomGrid::InvalidateSelections(const TSelections* ASelections) {
    if (!ASelections || ASelections->Count() == 0) return;
    // One rectangle around all selections is repainted, including the cells that lie between
    // separate ones.
    TGridRect bounds = ASelections->Items(0)->Rect();
    for (int32_t i = 1; i < ASelections->Count(); ++i) {
        const TGridRect r = ASelections->Items(i)->Rect();
        bounds = {std::min(bounds.Left, r.Left), std::min(bounds.Top, r.Top), std::max(bounds.Right, r.Right),
                  std::max(bounds.Bottom, r.Bottom)};
    }
    InvalidateGridRect(bounds);
}

void TTessarCustomGrid::InvalidateFocus() {
    if (ComponentState().Contains(csDestroying)) return;
    // Uses the remembered rectangle instead of Rect(), which would widen the range anew on each
    // change of focus.
    if (TGridSelection* last = FSelections->Last()) InvalidateGridRect(ShownRect(last));
}

void TTessarCustomGrid::InvalidateGrid() {
    if (InvalidationPossible()) TCustomControl::Invalidate();
}

// ---- Painting ---------------------------------------------------------------------------------------------
void TTessarCustomGrid::Paint() {
    PaintGrid(Canvas());
}

// Paints the grid on the given canvas. The drawing methods take the canvas from FDrawCanvas, which
// is set only while this runs.
void TTessarCustomGrid::PaintGrid(TCanvas* ACanvas) {
    FDrawCanvas = ACanvas;
    // Each selection's rectangle is taken once for the whole paint, and a range widened to merged blocks
    // is kept from paint to paint: the widening walks the range's edges, which for a long range costs far
    // more than the visible cells.
    FPaintSelectionRects.clear();
    for (int32_t i = 0; i < FSelections->Count(); ++i)
        FPaintSelectionRects.push_back(ShownRect(FSelections->Items(i)));
    FPainting = true;
    // Resets the painting state on leaving, also when a drawing handler throws. Otherwise
    // IsCellSelected would go on answering from old rectangles.
    struct PaintEnd {
        TTessarCustomGrid* Grid;
        ~PaintEnd() {
            Grid->FPainting = false;
            Grid->FDrawCanvas = nullptr;
        }
    } paintEnd{this};
    TGridDrawInfo d;
    CalcDrawInfo(d);
    // The frame of a fixed cell has an edge only on the sides whose fixed lines are on: the first
    // set is for right and bottom, the second for left and top.
    FFrameFlags1 = (FOptions.Contains(goFixedVertLine) ? BF_RIGHT : 0) |
                   (FOptions.Contains(goFixedHorzLine) ? BF_BOTTOM : 0);
    FFrameFlags2 = (FOptions.Contains(goFixedVertLine) ? BF_LEFT : 0) |
                   (FOptions.Contains(goFixedHorzLine) ? BF_TOP : 0);
    const auto& H = d.Horz;
    const auto& V = d.Vert;
    const TGridDrawState fixed{gdFixed};
    const bool rowsBelow = FFixedRows < FRowCount;
    // Without editable fixed cells the window has four areas: the corner, the column headers, the
    // row headers and the data. Only the last is painted without the fixed state.
    if (FFixedEditCols == 0 && FFixedEditRows == 0) {
        DrawCells(0, 0, 0, 0, H.FixedBoundary, V.FixedBoundary, fixed, d);
        DrawCells(LeftCol(), 0, H.FixedBoundary - ColOffset, 0, H.GridBoundary, V.FixedBoundary, fixed, d);
        if (rowsBelow) {
            DrawCells(0, TopRow(), 0, V.FixedBoundary, H.FixedBoundary, V.GridBoundary, fixed, d);
            DrawCells(LeftCol(), TopRow(), H.FixedBoundary - ColOffset, V.FixedBoundary, H.GridBoundary,
                      V.GridBoundary, {}, d);
        }
    } else {
        // Each axis now has three parts: purely fixed, editable fixed and scrolling, which makes
        // up to nine areas. An area is painted as fixed when it is purely fixed on at least one
        // axis; editable fixed cells look like data cells.
        const int32_t ec = FirstEditableCol(), er = FirstEditableRow();
        DrawCells(0, 0, 0, 0, H.FixedEditStart, V.FixedEditStart, fixed, d);
        if (FFixedEditCols > 0)
            DrawCells(ec, 0, H.FixedEditStart, 0, H.FixedBoundary, V.FixedEditStart, fixed, d);
        DrawCells(LeftCol(), 0, H.FixedBoundary - ColOffset, 0, H.GridBoundary, V.FixedEditStart, fixed, d);
        if (FFixedEditRows > 0)
            DrawCells(0, er, 0, V.FixedEditStart, H.FixedEditStart, V.FixedBoundary, fixed, d);
        if (rowsBelow) DrawCells(0, TopRow(), 0, V.FixedBoundary, H.FixedEditStart, V.GridBoundary, fixed, d);
        if (FFixedEditCols > 0 && FFixedEditRows > 0)
            DrawCells(ec, er, H.FixedEditStart, V.FixedEditStart, H.FixedBoundary, V.FixedBoundary, {}, d);
        if (FFixedEditRows > 0)
            DrawCells(LeftCol(), er, H.FixedBoundary - ColOffset, V.FixedEditStart, H.GridBoundary,
                      V.FixedBoundary, {}, d);
        if (FFixedEditCols > 0 && rowsBelow)
            DrawCells(ec, TopRow(), H.FixedEditStart, V.FixedBoundary, H.FixedBoundary, V.GridBoundary, {},
                      d);
        if (rowsBelow)
            DrawCells(LeftCol(), TopRow(), H.FixedBoundary - ColOffset, V.FixedBoundary, H.GridBoundary,
                      V.GridBoundary, {}, d);
    }
    // In row selection one focus rectangle surrounds the row; DrawCells leaves out the one of the
    // single cell in that case.
    if (FOptions.Contains(goRowSelect) && DefaultDrawing && Focused() &&
        !ComponentState().Contains(csDesigning)) {
        TRect r;
        GridRectToScreenRect(GetSelection(), r, false);
        ACanvas->DrawFocusRect(r);
    }
    ACanvas->Brush()->SetColor(FOptions.Contains(goFixedColorExtent) ? FFixedColor : Color());
    // Covers what the cells leave free. The right strip ends at the last row and the lower strip
    // runs over the full width, so the corner is filled once.
    if (H.GridBoundary < H.GridExtent) ACanvas->FillRect({H.GridBoundary, 0, H.GridExtent, V.GridBoundary});
    if (V.GridBoundary < V.GridExtent) ACanvas->FillRect({0, V.GridBoundary, H.GridExtent, V.GridExtent});
}

namespace {
// The active control of the form the control is on (or the focused control when there is no form).
bool HasFocusOnForm(TWinControl* control) {
    if (TCustomForm* form = control->ParentForm())
        return form->ActiveControl() == control && control->Focused();
    return control->Focused();
}
} // namespace

bool TTessarCustomGrid::PaintsBlock(int32_t ACol, int32_t ARow, int32_t AreaCol, int32_t AreaRow,
                                    const TGridRect& Block) {
    // A block is painted once: by its origin when that lies in the area, else by its first cell inside it.
    if (IsMergeOrigin(ACol, ARow)) return true;
    // An area can start in the middle of a block when the view is scrolled. For a block over
    // columns 2 to 4 and rows 5 to 6 in an area starting at column 3, row 1, cell (3,5) paints it
    // through fromLeft; (3,6) and (4,5) do not.
    const bool first = ACol == AreaCol && ARow == AreaRow;
    const bool fromLeft = Block.Left < AreaCol && ACol == AreaCol && (ARow == Block.Top || ARow == AreaRow);
    const bool fromTop = Block.Top < AreaRow && ARow == AreaRow && (ACol == AreaCol || ACol == Block.Left);
    return first || fromLeft || fromTop;
}

// Paints the cells from ACol, ARow on, starting at pixel StartX, StartY and going on until StopX,
// StopY or the end of the grid is reached. A merged block is painted whole by one of its cells,
// and the others only move the position on.
void TTessarCustomGrid::DrawCells(int32_t ACol, int32_t ARow, int32_t StartX, int32_t StartY, int32_t StopX,
                                  int32_t StopY, TGridDrawState IncludeState, const TGridDrawInfo& DrawInfo) {
    if (ACol < 0 || ARow < 0) return;
    TCanvas* canvas = FDrawCanvas;
    const HDC dc = canvas->Handle();
    const bool merge = MergingOn();
    // Blocks are drawn under their top left cell, so the focus is compared with the origin of the
    // block that holds the current cell.
    const TGridCoord focus = MergeTopLeft(Current.X, Current.Y);
    const bool focusEditable = Current.X >= FirstEditableCol() && Current.Y >= FirstEditableRow();
    const bool active = HasFocusOnForm(this);
    const int32_t hLine = DrawInfo.Horz.EffectiveLineWidth, vLine = DrawInfo.Vert.EffectiveLineWidth;
    int32_t y = StartY;
    for (int32_t row = ARow; y < StopY && row < FRowCount; ++row) {
        const int32_t rowHeight = GetRowHeights(row);
        // With merging on, a hidden row is still walked, because a block can have its painting
        // cell there and reach into visible rows.
        if (rowHeight <= 0 && !merge) continue;
        int32_t x = StartX;
        for (int32_t col = ACol; x < StopX && col < FColCount; ++col) {
            const int32_t colWidth = ColWidths(col);
            const auto advance = [&] {
                if (colWidth > 0) x += colWidth + hLine;
            };
            const int32_t id = merge ? GetMergeID(col, row) : 0;
            if ((!merge && colWidth <= 0) || (merge && id == 0 && (rowHeight <= 0 || colWidth <= 0))) {
                advance();
                continue;
            }
            TGridRect block{col, row, col, row};
            if (id != 0) {
                block = MergeRect(col, row);
                if (!PaintsBlock(col, row, ACol, ARow, block)) {
                    advance();
                    continue;
                }
            }
            TRect r;
            HRGN savedClip = nullptr;
            int hadClip = 0;
            if (id != 0) {
                // Works out the full rectangle of the block from the cell it was met at. With
                // columns of 40, a line of 1 and a block over columns 2 to 4 met at column 3 and x
                // = 100, the left side is 100 - 41 = 59 and the right side 100 + 81 = 181.
                r.Left = x - ColsWidth(block.Left, col - 1, true);
                r.Right = x + ColsWidth(col, block.Right, false);
                r.Top = y - RowsHeight(block.Top, row - 1, true);
                r.Bottom = y + RowsHeight(row, block.Bottom, false);
                // The cell is laid out over the whole block, so its text stays in place while
                // scrolling, but the clip keeps it from painting over the fixed cells beside it.
                if (r.Left < x || r.Top < y) {
                    // Only the part of the block from this cell on is shown.
                    savedClip = CreateRectRgn(0, 0, 0, 0);
                    // GetClipRgn returns 1 when a clip region was set and 0 when there was none;
                    // the restoring code needs to tell these apart.
                    hadClip = GetClipRgn(dc, savedClip);
                    IntersectClipRect(dc, x, y, r.Right + hLine, r.Bottom + vLine);
                }
            } else {
                r = {x, y, x + colWidth, y + rowHeight};
            }
            const RECT grown{r.Left - hLine, r.Top, r.Right + hLine, r.Bottom + vLine};
            // Skips cells outside the area being repainted. The test includes the lines around the
            // cell, since they may need repainting on their own.
            if (r.Right > r.Left && RectVisible(dc, &grown)) {
                TGridDrawState state = IncludeState;
                const TGridCoord cell{block.Left, block.Top};
                if (active && cell == focus && focusEditable) state.Include(gdFocused);
                if (IsCellSelected(cell.X, cell.Y)) state.Include(gdSelected);
                // With themes on, the frame can be a whole button face that would cover the
                // contents, so the cell is drawn after it. Without themes the frame consists of
                // edges only and goes on top of the cell.
                const bool themes = ThemeServices()->ThemesEnabled();
                DrawCellBackground(cell.X, cell.Y, state, r);
                if (!themes) DrawCell(cell.X, cell.Y, state, r);
                DrawRaisedFrame(cell.X, cell.Y, state, r, DrawInfo);
                if (themes) DrawCell(cell.X, cell.Y, state, r);
                if (DefaultDrawing && !ComponentState().Contains(csDesigning) && state.Contains(gdFocused) &&
                    !(FOptions.Contains(goEditing) && FOptions.Contains(goAlwaysShowEditor)) &&
                    !FOptions.Contains(goRowSelect)) {
                    TRect content;
                    GetCellContentRect(cell.X, cell.Y, r, content);
                    canvas->DrawFocusRect(content);
                }
                AfterDrawCell(cell.X, cell.Y, state, r);
            }
            if (savedClip) {
                // Selecting a null region removes the clip, which restores a device context that
                // had none. SelectClipRgn works on a copy, so the region can be deleted
                // afterwards.
                SelectClipRgn(dc, hadClip == 1 ? savedClip : nullptr);
                DeleteObject(savedClip);
            }
            advance();
        }
        if (rowHeight > 0) y += rowHeight + vLine;
    }
    // The overlay needs a second pass after all cells of the area, otherwise the background of a
    // later cell would cover what it draws over the edge of an earlier one.
    if (merge) DrawCellsOverlay(ACol, ARow, StartX, StartY, StopX, StopY, DrawInfo);
}

// Draws the raised look of fixed cells, either as a themed button or as classic edges. Rows of the
// split style are left without a frame.
void TTessarCustomGrid::DrawRaisedFrame(int32_t ACol, int32_t ARow, TGridDrawState AState, const TRect& ARect,
                                        const TGridDrawInfo& DrawInfo) {
    if (!DefaultDrawing || !AState.Contains(gdFixed) || !Ctl3D || (FFrameFlags1 | FFrameFlags2) == 0 ||
        GetRowStyle(ARow) == rsSplit)
        return;
    TRect frame = ARect;
    // On a side without a fixed line the frame also takes over the room of that line, so no gap
    // remains between neighbouring frames.
    if ((FFrameFlags1 & BF_RIGHT) == 0)
        frame.Right += DrawInfo.Horz.EffectiveLineWidth;
    else if ((FFrameFlags1 & BF_BOTTOM) == 0)
        frame.Bottom += DrawInfo.Vert.EffectiveLineWidth;
    const HDC dc = FDrawCanvas->Handle();
    if (FOptions.Contains(goAutoThemeAdapt) && ThemeServices()->ThemesEnabled()) {
        const bool hot = AState.Contains(gdSelected) && Row() >= FFixedRows;
        const int32_t g = hot ? 2 : 3;
        // The button is drawn larger than the cell and clipped to the frame, so its own border
        // falls outside and only the face is seen.
        const TRect element{frame.Left - g, frame.Top - g, frame.Right + g, frame.Bottom + g};
        ThemeServices()->DrawElement(
            dc, ThemeServices()->GetElementDetails(hot ? tbPushButtonHot : tbPushButtonNormal), element,
            &frame);
        return;
    }
    (void)ACol;
    RECT rc{frame.Left, frame.Top, frame.Right, frame.Bottom};
    // The flat look leaves out the right and bottom edges and keeps those at the left and top.
    if (!FFlat && FFrameFlags1) DrawEdge(dc, &rc, BDR_RAISEDINNER, FFrameFlags1);
    rc = {frame.Left, frame.Top, frame.Right, frame.Bottom};
    if (FFrameFlags2) DrawEdge(dc, &rc, BDR_RAISEDINNER, FFrameFlags2);
}

void TTessarCustomGrid::DrawCellBackground(int32_t, int32_t, TGridDrawState AState, const TRect& ARect) {
    if (!DefaultDrawing && !ComponentState().Contains(csDesigning)) return;
    TCanvas* canvas = FDrawCanvas;
    // The font is reset for each cell; otherwise the highlight colour set for a selected cell
    // would carry over to the next one.
    canvas->Font()->Assign(Font());
    const bool fixed = AState.Contains(gdFixed);
    // A focused cell keeps its normal background inside the selection unless the options ask for
    // the highlight. Selected fixed cells keep the fixed colour too.
    if (AState.Contains(gdSelected) &&
        (!AState.Contains(gdFocused) || FOptions.Contains(goDrawFocusSelected) ||
         FOptions.Contains(goRowSelect))) {
        if (fixed) {
            canvas->Brush()->SetColor(FFixedColor);
        } else {
            canvas->Brush()->SetColor(clHighlight);
            canvas->Font()->SetColor(clHighlightText);
        }
    } else {
        canvas->Brush()->SetColor(fixed ? FFixedColor : Color());
    }
    canvas->FillRect(ARect);
}

void TTessarCustomGrid::DrawCell(int32_t ACol, int32_t ARow, TGridDrawState AState, const TRect& ARect) {
    // Every cell draws its own lines, so no line pixel keeps what an earlier paint left there.
    DrawCellLines(ACol, ARow, AState, ARect, AState.Contains(gdFixed) ? FFixedColor : FGridLineColor);
}

void TTessarCustomGrid::DrawCellLines(int32_t ACol, int32_t ARow, TGridDrawState AState, const TRect& R,
                                      TColor ALineColor) {
    (void)AState;
    const int32_t w = FGridLineWidth;
    if (w <= 0) return;
    // A pen is centred on its coordinates, so the line is shifted by half its width to lie just
    // outside the cell. With a width of 3 the shift is 1, and the pixels from Bottom to Bottom + 2
    // are covered.
    const int32_t h = w / 2;
    // Editable fixed cells are fixed but not purely fixed: they follow the fixed-line options, yet
    // take the colour passed in instead of the dark header colour.
    const bool pureFixed = ARow < FirstEditableRow() || ACol < FirstEditableCol();
    const bool fixed = ACol < FFixedCols || ARow < FFixedRows;
    const TColor pen = pureFixed ? (FFlat ? static_cast<TColor>(0x99A8AC) : clBlack) : ALineColor;
    TCanvas* canvas = FDrawCanvas;
    const HDC dc = canvas->Handle();
    auto line = [&](TColor colour, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
        HPEN p;
        if (w > 1) {
            LOGBRUSH lb{BS_SOLID, ColorToRGB(colour), 0};
            // Wide lines use a geometric pen with flat ends, because the round ends of a plain
            // wide pen would reach into the neighbouring cells.
            p = ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_FLAT | PS_JOIN_MITER, static_cast<DWORD>(w),
                             &lb, 0, nullptr);
        } else {
            p = CreatePen(PS_SOLID, 1, ColorToRGB(colour));
        }
        HGDIOBJ old = SelectObject(dc, p);
        MoveToEx(dc, x1, y1, nullptr);
        LineTo(dc, x2, y2);
        // The old pen goes back first, since a pen must not be deleted while it is selected into a
        // device context.
        SelectObject(dc, old);
        DeleteObject(p);
    };
    const bool fixedHorz = FOptions.Contains(goFixedHorzLine), fixedVert = FOptions.Contains(goFixedVertLine);
    const bool rowLines = fixedHorz || FOptions.Contains(goHorzLine);
    const bool colLines = fixedVert || FOptions.Contains(goVertLine);
    // Lines of fixed cells follow the fixed-line options; the others are drawn only with their option on.
    // An axis without lines has no line pixels to draw into.
    if (rowLines && (fixed || FOptions.Contains(goHorzLine))) {
        // When only the normal lines are on, the room between fixed cells exists all the same; it
        // is drawn in the fixed colour, so the line blends into the cells.
        const TColor c = fixed && !fixedHorz ? FFixedColor : pen;
        line(c, R.Left, R.Bottom + h, R.Right + h, R.Bottom + h);
    }
    if (colLines && (fixed || FOptions.Contains(goVertLine))) {
        const TColor c = fixed && !fixedVert ? FFixedColor : pen;
        // LineTo leaves out its end point. With a width of 1 the line runs from Bottom up to Top,
        // with Top - 1 as the excluded end, and it supplies the corner pixel that the horizontal
        // line stops short of.
        line(c, R.Right + h, R.Bottom + h, R.Right + h, R.Top - (w + 1) / 2);
    }
}

// Repeats the walk of DrawCells with the same steps, so both must change together or the overlays
// would drift away from their cells. The overlay gets an empty state, without focus or selection.
void TTessarCustomGrid::DrawCellsOverlay(int32_t ACol, int32_t ARow, int32_t StartX, int32_t StartY,
                                         int32_t StopX, int32_t StopY, const TGridDrawInfo& DrawInfo) {
    const int32_t hLine = DrawInfo.Horz.EffectiveLineWidth, vLine = DrawInfo.Vert.EffectiveLineWidth;
    int32_t y = StartY;
    for (int32_t row = ARow; y < StopY && row < FRowCount; ++row) {
        const int32_t rowHeight = GetRowHeights(row);
        int32_t x = StartX;
        for (int32_t col = ACol; x < StopX && col < FColCount; ++col) {
            const int32_t colWidth = ColWidths(col);
            const int32_t id = GetMergeID(col, row);
            const bool hidden = id == 0 && (rowHeight <= 0 || colWidth <= 0);
            TGridRect block{col, row, col, row};
            bool paint = !hidden;
            if (paint && id != 0) {
                block = MergeRect(col, row);
                paint = PaintsBlock(col, row, ACol, ARow, block);
            }
            if (paint) {
                TRect r{x - ColsWidth(block.Left, col - 1, true), y - RowsHeight(block.Top, row - 1, true),
                        x + ColsWidth(col, block.Right, false), y + RowsHeight(row, block.Bottom, false)};
                // A block whose columns are all hidden has no width and is left out.
                if (r.Right > r.Left) DrawCellOverlay(block.Left, block.Top, r, {});
            }
            if (colWidth > 0) x += colWidth + hLine;
        }
        if (rowHeight > 0) y += rowHeight + vLine;
    }
}

// ---- The draw grid ----------------------------------------------------------------------------------------
void TTessarDrawGrid::ColumnMoved(int32_t FromIndex, int32_t ToIndex) {
    // The draw grid passes what happens in the base grid on to events. This one and RowMoved only
    // report a finished move and cannot refuse it.
    if (OnColumnMoved) OnColumnMoved(this, FromIndex, ToIndex);
}

void TTessarDrawGrid::RowMoved(int32_t FromIndex, int32_t ToIndex) {
    if (OnRowMoved) OnRowMoved(this, FromIndex, ToIndex);
}

std::string TTessarDrawGrid::GetEditMask(int32_t ACol, int32_t ARow) {
    // The base value is fetched first and handed to the handler, which may replace it; without a
    // handler it stays as it is.
    std::string v = TTessarCustomGrid::GetEditMask(ACol, ARow);
    if (OnGetEditMask) OnGetEditMask(this, ACol, ARow, v);
    return v;
}

std::string TTessarDrawGrid::GetEditText(int32_t ACol, int32_t ARow) {
    std::string v = TTessarCustomGrid::GetEditText(ACol, ARow);
    if (OnGetEditText) OnGetEditText(this, ACol, ARow, v);
    return v;
}

bool TTessarDrawGrid::SelectCell(int32_t ACol, int32_t ARow) {
    bool can = TTessarCustomGrid::SelectCell(ACol, ARow);
    // The handler sees the base decision and can turn it either way. MoveCurrent gives up the move
    // when the answer is false.
    if (OnSelectCell) OnSelectCell(this, ACol, ARow, can);
    return can;
}

void TTessarDrawGrid::DrawCell(int32_t ACol, int32_t ARow, TGridDrawState AState, const TRect& ARect) {
    // The base draws the lines first, so the handler's drawing ends up on top of them.
    TTessarCustomGrid::DrawCell(ACol, ARow, AState, ARect);
    DoDrawCell(ACol, ARow, AState, ARect);
}

bool TTessarDrawGrid::DoDrawCell(int32_t ACol, int32_t ARow, TGridDrawState AState, const TRect& ARect) {
    bool handled = false;
    if (!OnDrawCell) return handled;
    // The handler gets the content rectangle, which may be smaller than the cell. The return value
    // tells whether it reported the cell as handled; DrawCell above does not use it.
    TRect content;
    GetCellContentRect(ACol, ARow, ARect, content);
    OnDrawCell(this, DrawCanvas(), ACol, ARow, content, AState, handled);
    return handled;
}

void TTessarDrawGrid::TopLeftChanged() {
    TTessarCustomGrid::TopLeftChanged();
    if (OnTopLeftChanged) OnTopLeftChanged(this);
}

namespace {
// Shared by the six drag queries. The base class is asked while the arguments are evaluated, so
// the handler already sees the origin and destination as the base left them, and it may change
// them again through the references.
bool AskDrag(const TQueryDragEvent& e, TObject* sender, int32_t& o, int32_t& d, const TPoint& p, bool can) {
    if (e) e(sender, o, d, p, can);
    return can;
}
} // namespace

bool TTessarDrawGrid::BeginColumnDrag(int32_t& Origin, int32_t& Destination, const TPoint& MousePt) {
    return AskDrag(OnQueryBeginColumnDrag, this, Origin, Destination, MousePt,
                   TTessarCustomGrid::BeginColumnDrag(Origin, Destination, MousePt));
}

bool TTessarDrawGrid::BeginRowDrag(int32_t& Origin, int32_t& Destination, const TPoint& MousePt) {
    return AskDrag(OnQueryBeginRowDrag, this, Origin, Destination, MousePt,
                   TTessarCustomGrid::BeginRowDrag(Origin, Destination, MousePt));
}

bool TTessarDrawGrid::CheckColumnDrag(int32_t& Origin, int32_t& Destination, const TPoint& MousePt) {
    return AskDrag(OnQueryCheckColumnDrag, this, Origin, Destination, MousePt,
                   TTessarCustomGrid::CheckColumnDrag(Origin, Destination, MousePt));
}

bool TTessarDrawGrid::CheckRowDrag(int32_t& Origin, int32_t& Destination, const TPoint& MousePt) {
    return AskDrag(OnQueryCheckRowDrag, this, Origin, Destination, MousePt,
                   TTessarCustomGrid::CheckRowDrag(Origin, Destination, MousePt));
}

bool TTessarDrawGrid::EndColumnDrag(int32_t& Origin, int32_t& Destination, const TPoint& MousePt) {
    return AskDrag(OnQueryEndColumnDrag, this, Origin, Destination, MousePt,
                   TTessarCustomGrid::EndColumnDrag(Origin, Destination, MousePt));
}

bool TTessarDrawGrid::EndRowDrag(int32_t& Origin, int32_t& Destination, const TPoint& MousePt) {
    return AskDrag(OnQueryEndRowDrag, this, Origin, Destination, MousePt,
                   TTessarCustomGrid::EndRowDrag(Origin, Destination, MousePt));
}

bool TTessarDrawGrid::QueryColSizing(int32_t AIndex, const TPoint& MousePt) {
    // The sizing queries work like SelectCell: the base decides first and the handler has the last
    // word.
    bool can = TTessarCustomGrid::QueryColSizing(AIndex, MousePt);
    if (OnQueryColSizing) OnQueryColSizing(this, AIndex, MousePt, can);
    return can;
}

bool TTessarDrawGrid::QueryRowSizing(int32_t AIndex, const TPoint& MousePt) {
    bool can = TTessarCustomGrid::QueryRowSizing(AIndex, MousePt);
    if (OnQueryRowSizing) OnQueryRowSizing(this, AIndex, MousePt, can);
    return can;
}

} // namespace rebarscope
