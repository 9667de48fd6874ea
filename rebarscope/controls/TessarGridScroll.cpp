// The base grid's scrolling (first cell, scroll bars, pixel scrolling of a one-column grid), its changes of
// row and column counts, sizing rows and columns with the mouse, and moving rows and columns.
#include <algorithm>
#include <climits>
#include <cstdlib>

#include "platform/vcl/Forms.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/Message.h"
#include "platform/win32/Paint.h"
#include "platform/win32/ScrollBar.h"
#include "platform/win32/System.h"
#include "rebarscope/controls/TessarGrid.h"

namespace rebarscope {

using namespace vcl;

namespace {

// Restores a value when the scope ends, however it ends.
template <typename T> class RestoreOnExit {
public:
    // The old value is saved in the initializer list, before the body overwrites it. The guard
    // holds a reference, so the variable must outlive the guard.
    RestoreOnExit(T& Ref, T Value) : FRef(Ref), FOld(Ref) { FRef = Value; }
    ~RestoreOnExit() { FRef = FOld; }
    // A copy would write the old value back a second time, when its own scope ended.
    RestoreOnExit(const RestoreOnExit&) = delete;
    RestoreOnExit& operator=(const RestoreOnExit&) = delete;

private:
    T& FRef;
    T FOld;
};

bool HasHorz(TScrollStyle s) {
    return s == ssHorizontal || s == ssBoth;
}
bool HasVert(TScrollStyle s) {
    return s == ssVertical || s == ssBoth;
}

// MulDiv that answers 0 where the divisor leaves nothing to scale.
int32_t Scale(int32_t A, int32_t B, int32_t C) {
    // MulDiv itself answers -1 for a zero divisor, which would count as a real position. It rounds
    // to the nearest, so Scale(5, 127, 10) is 63.5 and comes out as 64.
    return C <= 0 ? 0 : MulDiv(A, B, C);
}

// The pixels between two first cells of an axis, negative when the view moves forward; past Limit the
// exact figure does not matter (the whole view repaints), so the count stops there.
int32_t ScrollDistance(const TGridAxisDrawInfo& a, int32_t From, int32_t To, int32_t Limit) {
    // Sums the cells from the lower index up to, but not including, the higher one. From 2 to 5
    // with cells of 60 and a line of 1 gives 3 * 61 = 183, returned as -183. The loop stops only
    // after the sum has passed Limit, so a caller can still see that the limit was exceeded. A
    // hidden cell adds neither its extent nor a line.
    const int32_t lo = std::min(From, To), hi = std::max(From, To);
    int32_t d = 0;
    for (int32_t i = lo; i < hi && d <= Limit; ++i) {
        const int32_t e = a.GetExtent(i);
        if (e > 0) d += e + a.EffectiveLineWidth;
    }
    return To > From ? -d : d;
}

} // namespace

// Runs Draw on a canvas over the window's client area, outside a paint cycle. Without a window
// handle Draw is not called at all, so results it would deliver need a default beforehand, as
// digit has in PixelScroll.
void TTessarCustomGrid::WithWindowCanvas(const std::function<void(TCanvas*)>& Draw) {
    if (!HandleAllocated()) return;
    const HWND h = Handle();
    const HDC dc = GetDC(h);
    if (!dc) return;
    TCanvas canvas;
    canvas.SetHandle(dc);
    canvas.Font()->Assign(Font());
    Draw(&canvas);
    // The canvas lets go of the DC before it is released, so it no longer refers to it when it is
    // destroyed.
    canvas.SetHandle(nullptr);
    ReleaseDC(h, dc);
}

// ---- First cell
// ---------------------------------------------------------------------------------------------
void TTessarCustomGrid::MoveTopLeft(int32_t ALeft, int32_t ATop) {
    // Only the lower bound is enforced here, so that a fixed cell cannot become the first scrolled
    // one. The upper bound is up to the caller; ModifyScrollBar clamps to it before calling.
    const TGridCoord n{std::max(ALeft, FFixedCols), std::max(ATop, FFixedRows)};
    if (n == TopLeft) return;
    // Outstanding paints are done while TopLeft still has its old value, so that the pixels
    // ScrollData shifts afterwards are up to date.
    if (HandleAllocated()) Update();
    const TGridCoord old = TopLeft;
    TopLeft = n;
    TopLeftMoved(old);
}

// Brings the window in line with a TopLeft that has already been changed; the caller passes the
// former value. It shifts the existing pixels if the move is no larger than the scrolling area on
// both axes, and repaints everything otherwise. Moving the first column from 1 to 3 over columns
// of 64 with a line of 1 gives dx = -130.
void TTessarCustomGrid::TopLeftMoved(const TGridCoord& OldTopLeft) {
    UpdateScrollPos();
    TGridDrawInfo d;
    CalcDrawInfo(d);
    const int32_t areaX = d.Horz.GridBoundary - d.Horz.FixedBoundary;
    const int32_t areaY = d.Vert.GridBoundary - d.Vert.FixedBoundary;
    const int32_t dx = ScrollDistance(d.Horz, OldTopLeft.X, TopLeft.X, areaX);
    const int32_t dy = ScrollDistance(d.Vert, OldTopLeft.Y, TopLeft.Y, areaY);
    if (std::abs(dx) > areaX || std::abs(dy) > areaY)
        InvalidateGrid();
    else if (dx != 0 || dy != 0)
        ScrollData(dx, dy);
    // Called even when both distances are 0, as happens when the view moves over hidden cells
    // only.
    TopLeftChanged();
}

// Shifts the pixels of the scrolling area by DX and DY; positive values move the picture right and
// down. Fixed rows follow a horizontal move and fixed columns a vertical one, so that headers stay
// with their cells.
void TTessarCustomGrid::ScrollData(int32_t DX, int32_t DY) {
    if (!HandleAllocated()) return;
    TGridDrawInfo d;
    CalcDrawInfo(d);
    const HWND h = Handle();
    const auto& H = d.Horz;
    const auto& V = d.Vert;
    auto scroll = [&](int32_t dx, int32_t dy, RECT r) {
        // The same rectangle serves as scroll area and as clip, so nothing outside it is moved or
        // painted over.
        ScrollWindow(h, dx, dy, &r, &r);
        if (!DefaultDrawing) {
            // The uncovered strip is erased as well as invalidated.
            RECT u = r;
            // The strip lies on the side the picture moved away from. With dx = -50 and r from 40
            // to 400 it runs from 350 to 400. The min and max keep it inside r when the shift is
            // larger than r.
            if (dx > 0) u.right = std::min(r.right, r.left + dx);
            if (dx < 0) u.left = std::max(r.left, r.right + dx);
            if (dy > 0) u.bottom = std::min(r.bottom, r.top + dy);
            if (dy < 0) u.top = std::max(r.top, r.bottom + dy);
            InvalidateRect(h, &u, TRUE);
        }
    };
    if (DY == 0)
        scroll(DX, 0, {H.FixedBoundary, 0, H.GridExtent, V.GridExtent});
    else if (DX == 0)
        scroll(0, DY, {0, V.FixedBoundary, H.GridExtent, V.GridExtent});
    else {
        // A diagonal move takes three parts, since each moves differently: the fixed rows only
        // sideways, the fixed columns only up or down, the body both ways. The corner where the
        // fixed rows and columns meet stays put.
        scroll(DX, 0, {H.FixedBoundary, 0, H.GridExtent, V.FixedBoundary});
        scroll(0, DY, {0, V.FixedBoundary, H.FixedBoundary, V.GridExtent});
        scroll(DX, DY, {H.FixedBoundary, V.FixedBoundary, H.GridExtent, V.GridExtent});
    }
    if (FOptions.Contains(goRowSelect)) InvalidateSelection(GetSelection());
}

// Scrolls as far as needed to bring Coord into view, each axis on its own. A cell before the view
// becomes the first cell; one past the last fully visible cell takes the first cell that
// CalcMaxTopLeft works out for it.
void TTessarCustomGrid::ClampInView(const TGridCoord& Coord) {
    TGridDrawInfo d;
    CalcDrawInfo(d);
    TGridCoord c = Coord;
    // A fixed cell is on screen wherever the view stands, so on that axis the present first cell
    // takes its place and causes no scrolling.
    if (c.X < FFixedCols) c.X = LeftCol();
    if (c.Y < FFixedRows) c.Y = TopRow();
    if (c.X >= LeftCol() && c.X <= d.Horz.LastFullVisibleCell && c.Y >= TopRow() &&
        c.Y <= d.Vert.LastFullVisibleCell)
        return;
    if (HandleAllocated()) Update();
    const TGridCoord old = TopLeft;
    const TGridCoord maxTopLeft = CalcMaxTopLeft(c, d);
    if (c.X < LeftCol())
        TopLeft.X = c.X;
    else if (c.X > d.Horz.LastFullVisibleCell)
        TopLeft.X = maxTopLeft.X;
    if (c.Y < TopRow())
        TopLeft.Y = c.Y;
    else if (c.Y > d.Vert.LastFullVisibleCell)
        TopLeft.Y = maxTopLeft.Y;
    // Both axes are settled before this single call, so a diagonal move scrolls the window once.
    if (TopLeft != old) TopLeftMoved(old);
}

// ---- Scroll bars ------------------------------------------------------------------------------------------
void TTessarCustomGrid::UpdateScrollPos() {
    if (!HandleAllocated() || FScrollBars == ssNone) return;
    const HWND h = Handle();
    TGridDrawInfo d;
    CalcDrawInfo(d);
    const TGridCoord m = CalcMaxTopLeft({FColCount - 1, FRowCount - 1}, d);
    auto setPos = [&](int bar, int32_t pos) {
        // An unchanged position is not set again, which saves redrawing the bar.
        if (GetScrollPos(h, bar) != pos) SetScrollPos(h, bar, pos, TRUE);
    };
    if (HasHorz(FScrollBars)) {
        if (FColCount == 1) {
            const int32_t space = ClientWidth() - d.Horz.FixedBoundary;
            // The rest of the column no longer fills the view, so the offset is pulled back. With
            // a width of 300, a space of 200 and an offset of 150, PixelScroll is sent to 100 and
            // calls this method again; 300 - 100 is then not below 200, so the recursion ends
            // there. A column narrower than the view gives a negative target, which PixelScroll
            // clamps to 0.
            if (ColOffset > 0 && ColWidths(0) - ColOffset < space)
                ModifyScrollBar(SB_HORZ, SB_THUMBPOSITION, static_cast<UINT>(ColWidths(0) - space), false);
            else
                setPos(SB_HORZ, ColOffset);
        } else
            setPos(SB_HORZ, Scale(LeftCol() - FFixedCols, 127, m.X - FFixedCols));
    }
    if (HasVert(FScrollBars)) setPos(SB_VERT, Scale(TopRow() - FFixedRows, 127, m.Y - FFixedRows));
}

// Sets the range of the horizontal bar for a view of the given size, which need not be the present
// client size. An empty range, 0 to 0, makes Windows hide the bar.
void TTessarCustomGrid::UpdateHorzRange(int32_t Width, int32_t Height) {
    const HWND h = Handle();
    if (FColCount == 1) {
        SetScrollRange(h, SB_HORZ, 0, std::max(0, ColWidths(0) - ClientWidth()), TRUE);
        return;
    }
    TGridDrawInfo d;
    CalcDrawInfoXY(d, Width, Height);
    const TGridCoord m = CalcMaxTopLeft({FColCount - 1, FRowCount - 1}, d);
    SetScrollRange(h, SB_HORZ, 0, m.X > FFixedCols ? 127 : 0, TRUE);
    // The view stands further right than it can any longer, so it is drawn back. TopLeftMoved is
    // not called here: UpdateScrollRange compares TopLeft before and after and reports both axes
    // at once.
    if (m.X < LeftCol()) {
        Update();
        TopLeft.X = m.X;
    }
}

void TTessarCustomGrid::UpdateVertRange(int32_t Width, int32_t Height) {
    TGridDrawInfo d;
    CalcDrawInfoXY(d, Width, Height);
    const TGridCoord m = CalcMaxTopLeft({FColCount - 1, FRowCount - 1}, d);
    SetScrollRange(Handle(), SB_VERT, 0, m.Y > FFixedRows ? 127 : 0, TRUE);
    if (m.Y < TopRow()) {
        Update();
        TopLeft.Y = m.Y;
    }
}

// Decides which bars are needed and then places the thumbs. Each bar takes room from the other
// axis, so the order matters: columns are measured first, rows next against the height that is
// left, and columns again if the width changed.
void TTessarCustomGrid::UpdateScrollRange() {
    if (!HandleAllocated() || FScrollBars == ssNone) return;
    // A hidden grid only notes that the work is due. The flag is cleared as soon as the ranges are
    // really computed.
    if (!Showing()) {
        FScrollRangePending = true;
        return;
    }
    FScrollRangePending = false;
    const HWND h = Handle();
    // A copy is needed because FScrollBars reads ssNone while the guard below is alive.
    const TScrollStyle bars = FScrollBars;
    auto present = [&](int bar) {
        if (bar == SB_HORZ ? !HasHorz(bars) : !HasVert(bars)) return false;
        int lo = 0, hi = 0;
        GetScrollRange(h, bar, &lo, &hi);
        return hi > lo;
    };
    // The sizes are those of a window without bars: what a visible bar takes is added back. A
    // client height of 300 under a horizontal bar of 17 counts as 317.
    int32_t width = ClientWidth(), height = ClientHeight();
    if (present(SB_HORZ)) height += GetSystemMetrics(SM_CYHSCROLL);
    if (present(SB_VERT)) width += GetSystemMetrics(SM_CXVSCROLL);
    const TGridCoord old = TopLeft;
    {
        // The bars coming and going resize the window; the nested size messages must not start over.
        RestoreOnExit<TScrollStyle> quiet(FScrollBars, ssNone);
        if (HasHorz(bars)) UpdateHorzRange(width, height);
        // The height is read afresh, since the call above may have shown or hidden the horizontal
        // bar.
        if (HasVert(bars)) UpdateVertRange(width, ClientHeight());
        // The columns were measured against the width without a vertical bar; when the view is narrower
        // after all, they are measured again.
        if (HasHorz(bars) && ClientWidth() != width) UpdateHorzRange(ClientWidth(), ClientHeight());
    }
    // This has to come after the guard's scope, because UpdateScrollPos returns at once while
    // FScrollBars is ssNone. It is needed even if TopLeft stayed, as a new cell count alone shifts
    // the thumb.
    UpdateScrollPos();
    if (TopLeft != old) TopLeftMoved(old);
}

// Turns a scroll code into a new first cell on one axis and hands it to MoveTopLeft. The
// horizontal bar of a one-column grid goes to PixelScroll, since there is no other column to move
// to.
void TTessarCustomGrid::ModifyScrollBar(UINT ScrollBar, UINT ScrollCode, UINT Pos, bool) {
    if (Visible() && CanFocus() && TabStop && !ComponentState().Contains(csDesigning)) SetFocus();
    if (ScrollBar == SB_HORZ && FColCount == 1) {
        PixelScroll(ScrollCode, Pos);
        return;
    }
    TGridDrawInfo d;
    CalcDrawInfo(d);
    const bool horz = ScrollBar == SB_HORZ;
    const TGridCoord m = CalcMaxTopLeft({FColCount - 1, FRowCount - 1}, d);
    const int32_t lo = horz ? FFixedCols : FFixedRows;
    const int32_t hi = horz ? m.X : m.Y;
    const int32_t cur = horz ? LeftCol() : TopRow();
    const auto& axis = horz ? d.Horz : d.Vert;
    // Answers where the scroll code leads from a given cell. It is called again from its own
    // result to get past hidden cells, so the line and page codes count from the argument and not
    // from the current cell.
    auto step = [&](int32_t from) {
        switch (ScrollCode) {
        case SB_LINEUP:
            return from - 1;
        case SB_LINEDOWN:
            return from + 1;
        case SB_PAGEUP: {
            const TGridCoord back = CalcMaxTopLeft(TopLeft, d);
            return from - std::max(1, from - (horz ? back.X : back.Y));
        }
        case SB_PAGEDOWN:
            // The last fully visible cell becomes the first one: from 5 with 12 as the last, the
            // result is 12. The minimum of 1 gets past a cell that fills the whole view.
            return from + std::max(1, axis.LastFullVisibleCell - from);
        case SB_THUMBTRACK:
            if (!FOptions.Contains(goThumbTracking)) return from;
            [[fallthrough]];
        case SB_THUMBPOSITION:
            // The reverse of the scaling in UpdateScrollPos. With lo = 1 and hi = 11 a thumb at 64
            // gives 64 * 10 / 127, rounded to 5, and so cell 6.
            return lo + Scale(static_cast<int32_t>(Pos), hi - lo, 127);
        case SB_TOP:
            return lo;
        case SB_BOTTOM:
            return hi;
        default:
            return from;
        }
    };
    int32_t result = step(cur), previous = cur;
    // Hidden cells are stepped over in the direction of the scroll code. A thumb code gives the
    // same cell each time, and the comparison with previous ends the loop then.
    while (result > lo && result < hi && axis.GetExtent(result) <= 0 && result != previous) {
        previous = result;
        result = step(result);
    }
    // hi can lie below lo, and std::clamp requires its bounds in order, hence the inner max.
    result = std::clamp(result, lo, std::max(lo, hi));
    if (result == cur) return;
    if (horz)
        MoveTopLeft(result, TopRow());
    else
        MoveTopLeft(LeftCol(), result);
}

// Scrolls the single column by pixels, with ColOffset as the number of pixels hidden at its left.
// The cases may leave the range freely, as the clamp after the switch corrects them.
void TTessarCustomGrid::PixelScroll(UINT ScrollCode, UINT Pos) {
    TGridDrawInfo d;
    CalcDrawInfo(d);
    const int32_t w = ColWidths(0);
    const int32_t space = ClientWidth() - d.Horz.FixedBoundary;
    // A column narrower than the view has nowhere to go.
    const int32_t maxOffset = std::max(0, w - space);
    // The line step is the width of a zero in the grid's font; 8 stands in when there is no window
    // to measure on.
    int32_t digit = 8;
    WithWindowCanvas([&](TCanvas* c) { digit = std::max(1, c->TextWidth("0")); });
    int32_t n = ColOffset;
    switch (ScrollCode) {
    case SB_LINEUP:
        n -= digit;
        break;
    case SB_LINEDOWN:
        n += digit;
        break;
    case SB_PAGEUP:
        n -= space;
        break;
    case SB_PAGEDOWN:
        n += space;
        break;
    case SB_THUMBTRACK:
        if (FOptions.Contains(goThumbTracking)) n = static_cast<int32_t>(Pos);
        break;
    case SB_THUMBPOSITION:
        n = static_cast<int32_t>(Pos);
        break;
    case SB_TOP:
        n = 0;
        break;
    case SB_BOTTOM:
        n = w - space;
        break;
    default:
        break;
    }
    // With a width of 300, a space of 200 and an offset of 80, a page down asks for 280 and gets
    // 100. The picture then moves by 80 - 100 = -20.
    n = std::clamp(n, 0, maxOffset);
    if (n == ColOffset) return;
    const int32_t old = ColOffset;
    ColOffset = n;
    ScrollData(old - n, 0);
    // The bound is inclusive, so the row after the fixed ones is redrawn as well. The second
    // condition keeps a grid made up of fixed rows only within its count.
    for (int32_t r = 0; r <= FFixedRows && r < FRowCount; ++r)
        InvalidateCell(0, r);
    if (HandleAllocated()) Update();
    // This comes last, because UpdateScrollPos may call back into this method and has to find the
    // new ColOffset.
    UpdateScrollPos();
}

// ---- Counts
// -------------------------------------------------------------------------------------------------
void TTessarCustomGrid::ChangeStep(int32_t OldTopLeftX, int32_t OldTopLeftY, const TGridDrawInfo* OldInfo) {
    // An empty list means that no column has a size of its own, so there is nothing to resize.
    if (!FColWidths.empty()) UpdateExtents(FColWidths, FColCount, FDefaultColWidth);
    if (!FRowHeights.empty()) UpdateExtents(FRowHeights, FRowCount, FDefaultRowHeight);
    TGridCoord n = Current;
    // A current row that is gone moves to the last one and then back over hidden rows. Going from
    // 10 rows to 6 with row 5 hidden, row 8 becomes 5 and then 4. The search stops at row 0 even
    // if that is hidden.
    if (n.Y >= FRowCount) {
        n.Y = FRowCount - 1;
        while (n.Y > 0 && GetRowHeights(n.Y) == 0)
            --n.Y;
    }
    if (n.X >= FColCount) {
        n.X = FColCount - 1;
        while (n.X > 0 && ColWidths(n.X) == 0)
            --n.X;
    }
    n.X = std::max(0, n.X);
    n.Y = std::max(0, n.Y);
    if (n != Current) MoveCurrent(n.X, n.Y, true, true, false, true);
    // Checked after MoveCurrent, so that the anchor falls back on a cell that exists.
    if (Anchor.X >= FColCount || Anchor.Y >= FRowCount) Anchor = Current;
    if (Anchor != n && Anchor != Current) MoveAnchor(n);
    if (TopLeft.X != OldTopLeftX || TopLeft.Y != OldTopLeftY)
        InvalidateGrid();
    else if (OldInfo && HandleAllocated()) {
        TGridDrawInfo d;
        CalcDrawInfo(d);
        // With the view unmoved, only what lies from the smaller of the old and new last visible
        // cells to the window's edge can differ, so just these two strips are repainted.
        const int32_t col = std::min(OldInfo->Horz.LastFullVisibleCell, d.Horz.LastFullVisibleCell);
        const int32_t row = std::min(OldInfo->Vert.LastFullVisibleCell, d.Vert.LastFullVisibleCell);
        RECT r{LinePos(d.Horz, col), 0, Width(), Height()};
        InvalidateRect(Handle(), &r, FALSE);
        r = {0, LinePos(d.Vert, row), Width(), Height()};
        InvalidateRect(Handle(), &r, FALSE);
    }
}

// Sets both counts at once and brings the rest of the grid in line. If a step fails with an
// exception, the old counts return, the dependent state is adapted to them again, and the
// exception goes on to the caller.
void TTessarCustomGrid::ChangeSize(int32_t NewColCount, int32_t NewRowCount) {
    TGridDrawInfo oldInfo;
    const bool window = HandleAllocated();
    // The old layout has to be taken before the counts change, because ChangeStep compares it with
    // the new one.
    if (window) CalcDrawInfo(oldInfo);
    const int32_t oldCols = FColCount, oldRows = FRowCount;
    const TGridCoord oldTopLeft = TopLeft;
    FColCount = NewColCount;
    FRowCount = NewRowCount;
    MergesChanged();
    // Fixed cells may equal the count; only beyond it are they cut, to one less: 3 fixed columns
    // in a grid of 2 become 1.
    if (FFixedCols > NewColCount) FFixedCols = NewColCount - 1;
    if (FFixedRows > NewRowCount) FFixedRows = NewRowCount - 1;
    // Editable fixed cells are part of the fixed ones, so their number may not exceed them nor
    // drop below 0.
    FFixedEditCols = std::min(FFixedEditCols, std::max(0, FFixedCols));
    FFixedEditRows = std::min(FFixedEditRows, std::max(0, FFixedRows));
    try {
        CountsChanged(oldCols, NewColCount, oldRows, NewRowCount);
        ChangeStep(oldTopLeft.X, oldTopLeft.Y, window ? &oldInfo : nullptr);
        FSelections->Add(std::make_unique<TRangeSelection>(GetSelection()), true);
    } catch (...) {
        FColCount = oldCols;
        FRowCount = oldRows;
        ChangeStep(oldTopLeft.X, oldTopLeft.Y, nullptr);
        InvalidateGrid();
        throw;
    }
    UpdateScrollRange();
    SizeChanged(oldCols, oldRows);
}

void TTessarCustomGrid::SetColCount(int32_t Value) {
    if (Value < 1) Value = 1;
    if (Value == FColCount) return;
    // Unlike rows, columns keep at least one that is not fixed: going from 3 columns to 2 with 2
    // fixed leaves 1 fixed.
    if (FFixedCols >= Value) SetFixedCols(Value - 1);
    if (Col() >= Value) SetCol(Value - 1);
    ChangeSize(Value, FRowCount);
    if (FOptions.Contains(goRowSelect)) {
        // In row selection the selection reaches to the last column, which is now a different one.
        Anchor.X = FColCount - 1;
        InvalidateGrid();
    }
}

void TTessarCustomGrid::SetRowCount(int32_t Value) {
    if (Value < 1) Value = 1;
    if (Value == FRowCount) return;
    // Read before the change, since ChangeSize moves the current cell when it falls outside the
    // new counts.
    const int32_t oldRow = Row(), oldCol = Col();
    if (Value < FFixedRows) {
        // A grid may consist of fixed rows only.
        FFixedRows = Value;
        FFixedEditRows = std::min(FFixedEditRows, FFixedRows);
    }
    ChangeSize(FColCount, Value);
    const bool wasFixedOnly = FFixedRows >= FRowCount;
    Initialize();
    if (HandleAllocated()) {
        UpdateScrollPos();
        InvalidateGrid();
    }
    if (!wasFixedOnly) {
        SetRow(std::min(oldRow, FRowCount - 1));
        SetCol(std::min(oldCol, FColCount - 1));
    }
}

// Inserts Amount rows or columns at Index, or deletes -Amount of them when it is negative. The
// count is set directly, without ChangeSize, and the picture is scrolled where it can be.
void TTessarCustomGrid::AdjustSize(int32_t Index, int32_t Amount, bool Rows) {
    if (Amount == 0) return;
    const int32_t oldCols = FColCount, oldRows = FRowCount;
    const int32_t count = Rows ? FRowCount : FColCount;
    const int32_t newCount = count + Amount;
    // More cells are to go than there are from Index on: with 10 cells, Index 8 and Amount -3, the
    // new count of 7 is below 8.
    if (newCount < Index) RaiseGridError(STooManyDeleted);
    TExtents& extents = Rows ? FRowHeights : FColWidths;
    const int32_t def = Rows ? FDefaultRowHeight : FDefaultColWidth;
    int32_t distance = Amount * def;
    if (Amount < 0 && !extents.empty()) {
        distance = 0;
        for (int32_t i = Index; i <= Index - Amount - 1 && i < static_cast<int32_t>(extents.size()); ++i)
            distance += extents[static_cast<size_t>(i)];
        distance = -distance;
    }
    TRect before;
    const TGridRect area = Rows ? TGridRect{LeftCol(), Index, FColCount - 1, count - 1}
                                : TGridRect{Index, TopRow(), count - 1, FRowCount - 1};
    // The area is measured while the old count and sizes still apply, as those are the pixels now
    // on screen.
    GridRectToScreenRect(area, before, true);
    if (!extents.empty()) ModifyExtents(extents, Index, Amount, def);
    (Rows ? FRowCount : FColCount) = newCount;
    TGridCoord n = Current;
    int32_t& idx = Rows ? n.Y : n.X;
    // idx refers into n. For Index 3 and Amount -2, cell 4 is deleted itself and becomes 3, while
    // cell 7 follows the shift to 5.
    if (idx >= Index) idx = (Amount < 0 && idx < Index - Amount) ? Index : idx + Amount;
    idx = std::clamp(idx, 0, std::max(0, newCount - 1));
    if (HandleAllocated() && before.Right > before.Left && before.Bottom > before.Top) {
        RECT r{before.Left, before.Top, before.Right, before.Bottom};
        ScrollWindow(Handle(), Rows ? 0 : distance, Rows ? distance : 0, &r, &r);
        Update();
    }
    SizeChanged(oldCols, oldRows);
    if (n != Current) MoveCurrent(n.X, n.Y, true, true, false, true);
}

// ---- Sizing ---------------------------------------------------------------------------------------------
namespace {

// Finds the sizing line of one axis at mouse position N; Query says whether a cell may be sized.
template <typename QueryFn>
bool AxisSizingHit(const TGridAxisDrawInfo& a, int32_t N, QueryFn Query, int32_t& Index, int32_t& Pos,
                   int32_t& Ofs) {
    int32_t range = a.EffectiveLineWidth, back = 0;
    // A thin line is hard to hit, so the zone is widened to 7 and centred. For a line width of 1,
    // back is 3 and a line at 100 answers from 97 to 104.
    if (range < 7) {
        range = 7;
        back = (7 - a.EffectiveLineWidth) / 2;
    }
    int32_t first, last, line;
    // Near or before the end of the fixed cells only the editable fixed ones are searched. If
    // there are none, first is greater than last and the loop does not run.
    if (N < a.FixedBoundary + range) {
        first = a.FixedCellCount - a.FixedEditCount;
        last = a.FixedCellCount - 1;
        line = a.FixedEditStart;
    } else {
        first = a.FirstGridCell;
        last = a.GridCellCount - 1;
        line = a.FixedBoundary;
    }
    for (int32_t i = first; i <= last; ++i) {
        const int32_t e = a.GetExtent(i);
        // From here on line is the far edge of cell i, the edge that is dragged to size it.
        line += e;
        if (line > a.GridBoundary) break;
        if (line - back <= N && N <= line - back + range) {
            if (Query(i)) {
                Pos = line;
                // The distance from the mouse to the line, so that the line need not jump to the
                // mouse when the drag begins.
                Ofs = line - N;
                Index = i;
                return true;
            }
            // The first line hit settles the matter: if its cell may not be sized, no neighbour is
            // tried instead.
            return false;
        }
        if (e > 0) line += a.EffectiveLineWidth;
    }
    // When the grid fills the view, the far edge of a partly visible cell is out of reach. The
    // edge of the view then serves as the handle for the first cell that is not fully visible.
    if (a.GridBoundary == a.GridExtent && a.GridExtent - back <= N && N <= a.GridExtent) {
        const int32_t i = a.LastFullVisibleCell + 1;
        if (i < a.GridCellCount && Query(i)) {
            Pos = a.GridExtent;
            Ofs = a.GridExtent - N;
            Index = i;
            return true;
        }
    }
    return false;
}

} // namespace

// Finds out whether the mouse is on a sizing line. Index, position and offset are filled in on a
// hit; otherwise State is gsNormal and Index is -1. DrawInfo comes back with its extents set to
// the client size.
void TTessarCustomGrid::CalcSizingState(int32_t X, int32_t Y, TGridState& State, int32_t& Index,
                                        int32_t& ASizingPos, int32_t& ASizingOfs, TGridDrawInfo& DrawInfo) {
    State = gsNormal;
    Index = -1;
    // A copy, so that the designer can size cells without the grid's own options changing.
    TGridOptions opts = FOptions;
    if (ComponentState().Contains(csDesigning)) {
        opts.Include(goRowSizing);
        opts.Include(goColSizing);
    }
    const TPoint pt{X, Y};
    auto rowQuery = [&](int32_t i) {
        if (opts.Contains(goRowSplit) && GetRowStyle(i) == rsSplit) return false;
        return QueryRowSizing(i, pt);
    };
    auto colQuery = [&](int32_t i) { return QueryColSizing(i, pt); };
    auto testCols = [&] {
        if (AxisSizingHit(DrawInfo.Horz, X, colQuery, Index, ASizingPos, ASizingOfs)) State = gsColSizing;
    };
    auto testRows = [&] {
        if (AxisSizingHit(DrawInfo.Vert, Y, rowQuery, Index, ASizingPos, ASizingOfs)) State = gsRowSizing;
    };
    // With this option a line can be grabbed anywhere along its length, not just in the headers.
    // Rows are tested last, so where a row line and a column line cross, the row wins.
    if (opts.Contains(goAdjustLiberty)) {
        DrawInfo.Horz.GridExtent = ClientWidth();
        DrawInfo.Vert.GridExtent = ClientHeight();
        if (opts.Contains(goColSizing)) testCols();
        if (opts.Contains(goRowSizing)) testRows();
        return;
    }
    if (!opts.Contains(goRowSizing) && !opts.Contains(goColSizing)) return;
    DrawInfo.Horz.GridExtent = ClientWidth();
    DrawInfo.Vert.GridExtent = ClientHeight();
    // Otherwise columns are sized only in the header rows before FixedEditStart, and rows only in
    // the header columns before it.
    if (X > DrawInfo.Horz.FixedEditStart && opts.Contains(goColSizing)) {
        if (Y < DrawInfo.Vert.FixedEditStart) testCols();
    } else if (Y > DrawInfo.Vert.FixedEditStart && opts.Contains(goRowSizing) &&
               X < DrawInfo.Horz.FixedEditStart)
        testRows();
}

// Draws with an XOR pen, so a second call with the same SizingPos removes the line again. Calls
// must therefore come in pairs, with SizingPos unchanged between them. The handlers run on both
// calls.
void TTessarCustomGrid::DrawSizingLine(const TGridDrawInfo& DrawInfo) {
    const bool rows = GridState == gsRowSizing;
    if (rows && OnDrawRowSizingLine) OnDrawRowSizingLine(this, SizingPos);
    if (!rows && OnDrawColSizingLine) OnDrawColSizingLine(this, SizingPos);
    WithWindowCanvas([&](TCanvas* c) {
        c->Pen()->SetStyle(psDot);
        c->Pen()->SetMode(pmXor);
        c->Pen()->SetWidth(1);
        c->Pen()->SetColor(clWhite);
        if (rows && SizingPos >= 0 && SizingPos <= Height()) {
            c->MoveTo(0, SizingPos);
            c->LineTo(DrawInfo.Horz.GridExtent, SizingPos);
        } else if (!rows && SizingPos >= 0 && SizingPos <= Width()) {
            c->MoveTo(SizingPos, 0);
            c->LineTo(SizingPos, DrawInfo.Vert.GridExtent);
        }
    });
}

void TTessarCustomGrid::SizingDrop(const TPoint&) {
    TGridDrawInfo d;
    CalcDrawInfo(d);
    // Removes the line left by the drag, which is why it happens before GridState or the sizes
    // change.
    DrawSizingLine(d);
    const bool rows = GridState == gsRowSizing;
    const TGridAxisDrawInfo& a = rows ? d.Vert : d.Horz;
    int32_t start, line;
    if (SizingIndex < a.FixedCellCount) {
        start = a.FixedCellCount - a.FixedEditCount;
        line = a.FixedEditStart;
    } else {
        start = a.FirstGridCell;
        line = a.FixedBoundary;
    }
    // Adds up to the near edge of the sized cell, starting as AxisSizingHit does. With
    // FixedBoundary 41, first cell 1, cells of 60 and a line of 1, cell 2 starts at 102; a
    // SizingPos of 182 makes it 80 wide.
    for (int32_t i = start; i < SizingIndex; ++i) {
        const int32_t e = a.GetExtent(i);
        if (e > 0) line += e + a.EffectiveLineWidth;
    }
    const int32_t newSize = SizingPos - line;
    const int32_t oldSize = rows ? GetRowHeights(SizingIndex) : ColWidths(SizingIndex);
    bool can = true;
    const auto& query = rows ? OnQueryRowHeightsChanged : OnQueryColWidthsChanged;
    if (query) query(this, SizingIndex, oldSize, newSize, can);
    // A size of 1 or less is dropped, so dragging a line back onto its cell's start does not hide
    // the cell. The handler can refuse the change through can.
    if (newSize > 1 && can) {
        if (rows)
            SetRowHeights(SizingIndex, newSize);
        else
            SetColWidths(SizingIndex, newSize);
    }
    const int32_t stored = rows ? GetRowHeights(SizingIndex) : ColWidths(SizingIndex);
    if (stored == newSize || newSize < 0) InvalidateGrid();
    GridState = gsNormal;
}

// ---- Moving
// -------------------------------------------------------------------------------------------------
void TTessarCustomGrid::BeginMove(const TGridCoord& CellIn, const TPoint& MousePt) {
    TGridCoord cell = CellIn;
    if (FOptions.Contains(goRowMoving) && cell.X >= 0 && cell.X < FFixedCols && cell.Y >= FFixedRows &&
        !IsVectorGraphCell(cell.X, cell.Y)) {
        MoveIndex = MovePos = cell.Y;
        MoveHitCell = cell;
        if (BeginRowDrag(MoveIndex, MovePos, MousePt)) {
            GridState = gsRowMoving;
            // Pending paints are finished before the line is drawn. Painted over the line later,
            // they would leave the next XOR call to draw a line instead of removing it.
            Update();
            DrawMove();
            StartDragTimer();
        }
        return;
    }
    if (FOptions.Contains(goColMoving) && cell.Y >= 0 && cell.Y < FFixedRows && cell.X >= FFixedCols &&
        !IsVectorGraphCell(cell.X, cell.Y)) {
        // Any cell of a merged header stands for the whole, so the drag starts from the merge's
        // first cell.
        if (MergingOn()) cell = MergeTopLeft(cell.X, cell.Y);
        MoveIndex = MovePos = cell.X;
        MoveHitCell = cell;
        if (!BeginColumnDrag(MoveIndex, MovePos, MousePt)) return;
        const TGridRect b = MergeRect(cell.X, cell.Y);
        MovedBlockFirst = b.Left;
        MovedBlockLast = b.Right;
        const int32_t headers = FFixedRows - FFixedEditRows;
        // True when x lies within y and is strictly narrower, so a merge does not count as its own
        // parent.
        auto inside = [](const TGridRect& x, const TGridRect& y) {
            return y.Left <= x.Left && x.Right <= y.Right && (x.Right - x.Left) < (y.Right - y.Left);
        };
        TGridRect p = b;
        // First p grows to an enclosing header merge, and the second loop then narrows it to the
        // innermost one. With columns 2 to 9 merged in header 0 and 4 to 7 in header 1, dragging
        // column 5 in row 2 gives first 2 to 9, then 4 to 7. The column may then move within 4 to
        // 7, and the rows from 2 on are checked.
        for (int32_t i = 0; i < headers; ++i) {
            const TGridRect h = MergeRect(cell.X, i);
            if (inside(p, h)) p = h;
        }
        if (p.Left == b.Left && p.Right == b.Right) {
            MoveConstraintRow = 0;
            MoveRangeFirst = 0;
            MoveRangeLast = INT32_MAX;
        } else {
            for (int32_t i = 0; i < headers; ++i) {
                const TGridRect h = MergeRect(cell.X, i);
                if (inside(b, h) && inside(h, p)) p = h;
            }
            MoveConstraintRow = p.Bottom + 1;
            MoveRangeFirst = p.Left;
            MoveRangeLast = p.Right;
        }
        GridState = gsColMoving;
        Update();
        DrawMove();
        StartDragTimer();
    }
}

// Draws the drop mark with an XOR pen; a second call in the same state removes it. GridState must
// be set before the call, as any other state draws nothing.
void TTessarCustomGrid::DrawMove() {
    const TColor color = Color();
    TRect r;
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (GridState == gsRowMoving) {
        r = CellRect(MoveHitCell.X, MovePos);
        // A row moved down lands after the target and one moved up before it, so the mark goes on
        // that side.
        const int32_t y = MovePos > MoveIndex ? r.Bottom : r.Top;
        x1 = ClientWidth();
        y0 = y1 = y;
    } else if (GridState == gsColMoving) {
        r = CellRect(MovePos, MoveHitCell.Y);
        const TGridRect block = MergeRect(MovePos, MoveHitCell.Y);
        int32_t x;
        if (MovePos > MoveIndex) {
            x = r.Right;
            // The target is also moved to the far end of a merged block. From column 2, a target
            // of 5 in a block of 4 to 6 becomes 6, so the drop does not split the block.
            MovePos = block.Right;
        } else {
            x = r.Left;
            MovePos = block.Left;
        }
        x0 = x1 = x;
        y1 = ClientHeight();
    } else
        return;
    WithWindowCanvas([&](TCanvas* c) {
        c->Pen()->SetStyle(psDot);
        c->Pen()->SetMode(pmXor);
        c->Pen()->SetWidth(5);
        c->Pen()->SetColor(color);
        c->MoveTo(x0, y0);
        c->LineTo(x1, y1);
    });
}

// Follows the mouse during a move: removes the mark, scrolls by one cell if the mouse is past the
// edge, picks a new target and draws the mark again.
void TTessarCustomGrid::MoveStep(int32_t X, int32_t Y) {
    const bool rows = GridState == gsRowMoving;
    TGridDrawInfo d;
    CalcDrawInfo(d);
    // A pointer into d, so each CalcDrawInfo after a scroll refreshes what is read through it.
    const TGridAxisDrawInfo* a = rows ? &d.Vert : &d.Horz;
    const int32_t pos = rows ? Y : X;
    int32_t cell = CellAt(*a, pos);
    if (cell == MovePos) return;
    // The target is already the first or last possible one and the mouse is beyond it, so there is
    // nothing left to move or scroll.
    if (MovePos == a->FixedCellCount && pos < a->FixedBoundary) return;
    if (MovePos == a->GridCellCount - 1 && pos > a->GridBoundary) return;
    // The mark has to go before any scrolling, which would carry its pixels along and leave them
    // behind.
    DrawMove();
    const UINT bar = rows ? SB_VERT : SB_HORZ;
    if (pos < a->FixedBoundary) {
        if (MovePos > a->FixedCellCount) {
            ModifyScrollBar(bar, SB_LINEUP, 0, false);
            Update();
            CalcDrawInfo(d);
        }
        cell = a->FirstGridCell;
    } else if (pos >= a->FullVisBoundary) {
        // The mark first goes to the last fully visible cell, and only a further step from there
        // scrolls.
        if (MovePos == a->LastFullVisibleCell && MovePos < a->GridCellCount - 1) {
            ModifyScrollBar(bar, SB_LINEDOWN, 0, false);
            Update();
            CalcDrawInfo(d);
        }
        cell = a->LastFullVisibleCell;
    } else if (cell == -1)
        cell = MovePos;
    const TPoint pt{X, Y};
    // The check takes its origin by reference, so it gets a copy and MoveIndex stays as it was.
    int32_t origin = MoveIndex;
    if (rows ? CheckRowDrag(origin, cell, pt) : CheckColumnDrag(origin, cell, pt)) {
        MovePos = cell;
        MoveHitCell = MouseCoord(X, Y);
        if (MoveHitCell.X < 0) MoveHitCell = {rows ? 0 : cell, rows ? cell : 0};
    }
    // Drawn even if the target was refused, since the mark was removed above and the next call
    // expects it on screen.
    DrawMove();
}

// Allows a drop only within the range found by BeginMove and only where it does not cut through a
// merged header.
bool TTessarCustomGrid::CheckColumnDrag(int32_t& Origin, int32_t& Destination, const TPoint& MousePt) {
    if (Destination < MoveRangeFirst || Destination > MoveRangeLast) return false;
    TGridCoord c = MouseCoord(MousePt.X, MousePt.Y);
    if (c.X < 0) c = {Destination, 0};
    const TGridRect r = MergeRect(c.X, std::max(0, c.Y));
    const int32_t e = Origin < c.X ? r.Right : r.Left;
    const int32_t headers = FFixedRows - FFixedEditRows;
    for (int32_t row = MoveConstraintRow; row < headers; ++row) {
        // d is the column to the right of the gap where the block would land: after e when moving
        // right, before it when moving left. The same non-zero merge ID on both sides of the gap
        // means that a merge spans it.
        const int32_t d = Origin < Destination ? e + 1 : e;
        if (!MergingOn() || d <= 0 || d >= FColCount) continue;
        const int32_t id = GetMergeID(d, row);
        if (id != 0 && id == GetMergeID(d - 1, row)) return false;
    }
    return true;
}

void TTessarCustomGrid::MoveDrop(const TPoint& MousePt) {
    DrawMove();
    StopDragTimer();
    if (GridState == gsRowMoving) {
        if (EndRowDrag(MoveIndex, MovePos, MousePt) && MoveIndex != MovePos) MoveRow(MoveIndex, MovePos);
    } else if (EndColumnDrag(MoveIndex, MovePos, MousePt) && MoveIndex != MovePos) {
        // The block goes one column at a time, in an order that keeps the columns still waiting in
        // place. Moving left, 4 and 5 to target 2 go as 4 to 2, then 5 to 3. Moving right, 2 and 3
        // to target 6 go as 3 to 6, then 2 to 5.
        if (MovePos < MoveIndex)
            for (int32_t i = MovedBlockFirst; i <= MovedBlockLast; ++i)
                MoveColumn(i, MovePos + i - MovedBlockFirst);
        else
            for (int32_t i = MovedBlockLast; i >= MovedBlockFirst; --i)
                MoveColumn(i, MovePos + i - MovedBlockLast);
    }
    UpdateEdit();
    GridState = gsNormal;
}

namespace {

// Where an index lands when the entry at From moves to To.
int32_t FollowMove(int32_t I, int32_t From, int32_t To) {
    if (I == From) return To;
    // Entries between the two places shift by one to fill the gap. For a move from 2 to 5, 3
    // becomes 2 and 5 becomes 4, while 6 stays.
    if (I >= std::min(From, To) && I <= std::max(From, To)) return To < From ? I + 1 : I - 1;
    return I;
}

} // namespace

void TTessarCustomGrid::MoveColumn(int32_t FromIndex, int32_t ToIndex) {
    if (FromIndex == ToIndex) return;
    MergesChanged();
    if (FromIndex < 0 || ToIndex < 0 || FromIndex >= FColCount || ToIndex >= FColCount)
        RaiseGridError(SIndexOutOfRange);
    if (!FColWidths.empty()) MoveExtent(FColWidths, FromIndex + 1, ToIndex + 1);
    // The current cell, the anchor and the editor's column follow their content, so the same data
    // stays selected and edited after the move.
    Current.X = FollowMove(Current.X, FromIndex, ToIndex);
    Anchor.X = FollowMove(Anchor.X, FromIndex, ToIndex);
    if (InplaceCol >= 0) InplaceCol = FollowMove(InplaceCol, FromIndex, ToIndex);
    FSelections->Add(std::make_unique<TRangeSelection>(GridRect(Current, Anchor)), true);
    InvalidateGrid();
    ColumnMoved(FromIndex, ToIndex);
    if (!FColWidths.empty()) ColWidthsChanged();
    UpdateEdit();
}

void TTessarCustomGrid::MoveRow(int32_t FromIndex, int32_t ToIndex) {
    if (FromIndex == ToIndex) return;
    MergesChanged();
    if (FromIndex < 0 || ToIndex < 0 || FromIndex >= FRowCount || ToIndex >= FRowCount)
        RaiseGridError(SIndexOutOfRange);
    if (!FRowHeights.empty()) MoveExtent(FRowHeights, FromIndex + 1, ToIndex + 1);
    Current.Y = FollowMove(Current.Y, FromIndex, ToIndex);
    Anchor.Y = FollowMove(Anchor.Y, FromIndex, ToIndex);
    if (InplaceRow >= 0) InplaceRow = FollowMove(InplaceRow, FromIndex, ToIndex);
    FSelections->Add(std::make_unique<TRangeSelection>(GridRect(Current, Anchor)), true);
    RowMoved(FromIndex, ToIndex);
    if (!FRowHeights.empty()) RowHeightsChanged();
    UpdateEdit();
}

// The column is moved to the end first, because lowering the count cuts off the last one. A sole
// column stays, as SetColCount does not go below 1.
void TTessarCustomGrid::DeleteColumn(int32_t ACol) {
    MoveColumn(ACol, FColCount - 1);
    SetColCount(FColCount - 1);
}

// Deletes a row, with -1 for the current one; a fixed row or one out of range is ignored. It works
// as DeleteColumn does, and the row that followed then becomes the current one.
void TTessarCustomGrid::DeleteRow(int32_t ARow) {
    if (ARow == -1) ARow = Row();
    if (ARow < FFixedRows || ARow >= FRowCount) return;
    MoveRow(ARow, FRowCount - 1);
    SetRowCount(FRowCount - 1);
    SetRow(std::min(ARow, FRowCount - 1));
    InvalidateGrid();
}

// Adds a row at the end and moves it to ARow: with 5 rows and ARow 2, the new row 5 goes to 2. An
// ARow equal to the old count simply appends. For a place among the fixed rows, the new row stays
// at the end and becomes current there.
void TTessarCustomGrid::InsertRow(int32_t ARow) {
    if (ARow == -1) ARow = Row();
    if (ARow < 0 || ARow > FRowCount) return;
    SetRowCount(FRowCount + 1);
    if (ARow >= FFixedRows) {
        MoveRow(FRowCount - 1, ARow);
        SetRow(ARow);
    } else
        SetRow(FRowCount - 1);
    InvalidateGrid();
}

} // namespace rebarscope
