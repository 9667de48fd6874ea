// The base grid's input: keys, mouse presses, moves, releases and the wheel, the drag timer that scrolls
// while the mouse is held past an edge, and the window messages the grid answers itself.
#include <algorithm>

#include "platform/vcl/Forms.h"
#include "platform/win32/Input.h"
#include "platform/win32/Message.h"
#include "platform/win32/ScrollBar.h"
#include "platform/win32/Window.h"
#include "rebarscope/controls/InplaceEdit.h"
#include "rebarscope/controls/TessarGrid.h"

namespace rebarscope {

using namespace vcl;

namespace {

// Puts MoveReason back to "by program" when an input handler returns, so that a later move made by code
// is not reported as the user's.
class InputReason {
public:
    InputReason(TMoveReason& Ref, TMoveReason Reason) : FRef(Ref) { FRef = Reason; }
    // Sets mrProgram, not the value found on entry. Copying is disabled because a copy's
    // destructor would end the reason too early.
    ~InputReason() { FRef = mrProgram; }
    InputReason(const InputReason&) = delete;
    InputReason& operator=(const InputReason&) = delete;

private:
    TMoveReason& FRef;
};

// The numbers 2034 to 2037 are left out of the ranges because WndProc answers them itself. WM_CUT
// to WM_CLEAR covers cut, copy, paste and clear.
bool IsOwnerMessage(UINT Msg) {
    return (Msg >= 2028 && Msg <= 2033) || (Msg >= 2038 && Msg <= 2048) || (Msg >= 2050 && Msg <= 2057) ||
           (Msg >= WM_CUT && Msg <= WM_CLEAR) || Msg == 177; // the edit-selection message
}

} // namespace

void TTessarCustomGrid::StartDragTimer() {
    if (!HandleAllocated()) return;
    // With no callback given, the ticks arrive as WM_TIMER in WndProc, which passes them to
    // DragTimerTick. Starting again with the same id replaces the running timer instead of adding
    // a second one.
    SetTimer(Handle(), GridDragTimer, GridDragTimerPeriod, nullptr);
    FTimerRunning = true;
}

void TTessarCustomGrid::StopDragTimer() {
    if (HandleAllocated()) KillTimer(Handle(), GridDragTimer);
    FTimerRunning = false;
}

// Tells whether a vertical move must pass over this cell. Split rows count here but not in
// SkippableInRow, since a sideways move does not change the row.
bool TTessarCustomGrid::SkippableInColumn(int32_t ACol, int32_t ARow) {
    return IsReadOnly(ACol, ARow) || GetRowStyle(ARow) == rsSplit || GetRowHeights(ARow) == 0;
}

bool TTessarCustomGrid::SkippableInRow(int32_t ACol, int32_t ARow) {
    return IsReadOnly(ACol, ARow) || ColWidths(ACol) == 0;
}

// Tests the height alone, so a read-only row still counts. -1 means that every editable row is
// hidden or that there is none.
int32_t TTessarCustomGrid::FirstVisibleEditableRow() {
    for (int32_t r = FirstEditableRow(); r < FRowCount; ++r)
        if (GetRowHeights(r) != 0) return r;
    return -1;
}

int32_t TTessarCustomGrid::LastVisibleEditableRow() {
    for (int32_t r = FRowCount - 1; r >= FirstEditableRow(); --r)
        if (GetRowHeights(r) != 0) return r;
    return -1;
}

// ---- Keys -----------------------------------------------------------------------------------------------
void TTessarCustomGrid::TabStep(TShiftState Shift, TGridCoord& NewCurrent) {
    const int32_t ec = FirstEditableCol(), er = FirstEditableRow();
    if (IsVectorGraphCell(Col(), Row())) {
        const int32_t part = GetSubPartIndex(Col(), Row());
        // Tab leaves a vector graph cell only from its outer sub-part: with three parts, from
        // index 2 going forward or index 0 going back. Elsewhere NewCurrent stays as it was.
        const bool edge = Shift.Contains(ssShift) ? part == 0 : part + 1 == GetSubPartCount(Col(), Row());
        if (!edge) return;
    }
    const int32_t m = GetMergeID(Col(), Row());
    TGridCoord c = Current;
    // With five columns, the first editable one being 1, a step forward from column 4 of row 2
    // goes to column 1 of row 3. From the last row it goes on to the first editable row.
    auto step = [&] {
        if (Shift.Contains(ssShift)) {
            if (--c.X < ec) {
                c.X = FColCount - 1;
                if (--c.Y < er) c.Y = FRowCount - 1;
            }
        } else if (++c.X > FColCount - 1) {
            c.X = ec;
            if (++c.Y > FRowCount - 1) c.Y = er;
        }
    };
    auto stop = [&] {
        return ColWidths(c.X) > 0 && GetRowHeights(c.Y) > 0 && GetRowStyle(c.Y) != rsSplit &&
               !IsReadOnly(c.X, c.Y);
    };
    // Bounded by the number of cells, so a grid with nothing to stop at ends where it began.
    const int64_t cells = static_cast<int64_t>(FColCount) * FRowCount;
    for (int64_t n = 0; n <= cells; ++n) {
        step();
        if (c == Current) break;
        // The other cells of the merged block being left are passed over, or Tab would appear to
        // stand still inside it.
        if (m != 0 && MergingOn() && GetMergeID(c.X, c.Y) == m) continue;
        if (stop()) break;
    }
    NewCurrent = c;
}

// Turns the raw target from KeyDown into a cell that can be entered. It searches on in the key's
// direction, then back, and as a last resort keeps the current row or column.
void TTessarCustomGrid::LimitKeyTarget(uint16_t Key, TShiftState Shift, TGridCoord& n) {
    const int32_t ec = FirstEditableCol(), er = FirstEditableRow();
    // Page steps may overshoot freely before this: with 100 rows, a target of row 115 becomes row
    // 99.
    n.X = std::clamp(n.X, ec, FColCount - 1);
    n.Y = std::clamp(n.Y, er, FRowCount - 1);
    auto down = [&] {
        while (n.Y < FRowCount - 1 && SkippableInColumn(n.X, n.Y))
            ++n.Y;
    };
    auto up = [&] {
        while (n.Y > er && SkippableInColumn(n.X, n.Y))
            --n.Y;
    };
    // Does nothing when the target column is usable. Otherwise it looks to the left, and if it
    // finds nothing down to the first editable column, it gives back the current column.
    auto leftPass = [&] {
        if (!SkippableInRow(n.X, n.Y)) return;
        while (n.X > ec && SkippableInRow(n.X, n.Y))
            --n.X;
        if (SkippableInRow(n.X, n.Y)) n.X = Col();
    };
    auto rightPass = [&] {
        if (!SkippableInRow(n.X, n.Y)) return;
        while (n.X < FColCount - 1 && SkippableInRow(n.X, n.Y))
            ++n.X;
        if (SkippableInRow(n.X, n.Y)) n.X = Col();
    };
    const bool ctrl = Shift.Contains(ssCtrl);
    bool finalCheck = false;
    switch (Key) {
    case VK_DOWN:
    case VK_NEXT:
        // With ten rows, row 7 current and rows 8 and 9 read-only, Down moves the target from 8 to
        // 9, finds that skippable too, and the way back ends on row 7, so there is no move.
        down();
        if (SkippableInColumn(n.X, n.Y)) up();
        finalCheck = true;
        break;
    case VK_UP:
    case VK_PRIOR:
        up();
        if (GetRowHeights(n.Y) == 0) down();
        finalCheck = true;
        break;
    case VK_LEFT:
        while (n.X > ec && SkippableInRow(n.X, n.Y))
            --n.X;
        rightPass();
        break;
    case VK_RIGHT:
        // If the last column is reached and is skippable as well, leftPass turns the search round.
        // With columns 4 and 5 hidden at the end, Right from column 3 comes back to 3.
        while (n.X < FColCount - 1 && SkippableInRow(n.X, n.Y))
            ++n.X;
        leftPass();
        break;
    case VK_END:
        leftPass();
        // Without Ctrl, End searches along the row only. With Ctrl the row may be unusable as
        // well, so the search goes up from the bottom and the final check applies.
        if (ctrl) up();
        finalCheck = ctrl;
        break;
    case VK_HOME:
        rightPass();
        if (ctrl) down();
        finalCheck = ctrl;
        break;
    default:
        break;
    }
    // No usable row was found in either direction, so the current row is kept.
    if (finalCheck && SkippableInColumn(n.X, n.Y)) n.Y = Row();
}

// Works out two results, the new current cell n and the new top-left cell tl, and applies them
// only at the end. The view scrolls first, then the focus moves. A handler or CanGridAcceptKey can
// stop the key by leaving it zero.
void TTessarCustomGrid::KeyDown(uint16_t& Key, TShiftState Shift) {
    InputReason reason(MoveReason, mrKey);
    TCustomControl::KeyDown(Key, Shift);
    if (!CanGridAcceptKey(Key, Shift)) Key = 0;
    if (Key == 0) return;
    if (OptionExs.Contains(goReturnKeyAsTab) && Key == VK_RETURN) {
        bool canShow = true;
        QueryEditorMode(canShow, Key);
        // Enter acts as Tab only where the editor may not open. Elsewhere it keeps its own
        // meaning, and KeyPress opens the editor with it.
        if (!canShow) Key = VK_TAB;
    }
    TGridDrawInfo d;
    CalcDrawInfo(d);
    // A page is one less than the number of fully visible cells, so one stays in sight: with top
    // row 10 and last full row 29 the step is 19, and row 29 becomes the top. The minimum of 1
    // keeps paging going when a single cell fills the window.
    const int32_t pageWidth = std::max(1, d.Horz.LastFullVisibleCell - LeftCol());
    const int32_t pageHeight = std::max(1, d.Vert.LastFullVisibleCell - TopRow());
    const int32_t ec = FirstEditableCol(), er = FirstEditableRow();
    const bool rowSelect = FOptions.Contains(goRowSelect);
    TGridCoord n = Current, tl = TopLeft;
    if (Shift.Contains(ssCtrl)) {
        switch (Key) {
        case VK_PRIOR:
            n.Y = TopRow();
            break;
        case VK_NEXT:
            n.Y = d.Vert.LastFullVisibleCell;
            break;
        case VK_END:
            n = {FColCount - 1, FRowCount - 1};
            break;
        case VK_HOME:
            n = {ec, er};
            tl = {FFixedCols, FFixedRows};
            break;
        case VK_LEFT:
            if (!rowSelect) {
                n.X -= pageWidth;
                tl.X -= pageWidth;
            }
            break;
        case VK_RIGHT:
            if (!rowSelect) {
                n.X += pageWidth;
                tl.X += pageWidth;
            }
            break;
        case VK_UP:
            // Ctrl with Up or Down scrolls by one row and leaves the current cell alone, unlike
            // the plain arrow.
            tl.Y -= 1;
            break;
        case VK_DOWN:
            tl.Y += 1;
            break;
        default:
            break;
        }
    } else {
        // 0 stands for a cell outside any merged block. From inside a block the arrows walk on
        // while the id stays the same, so one press leaves it: in a block over columns 2 to 4,
        // Right from column 2 gives column 5.
        const int32_t m = MergingOn() ? GetMergeID(n.X, n.Y) : 0;
        auto id = [&](int32_t c, int32_t r) { return GetMergeID(c, r); };
        switch (Key) {
        case VK_TAB:
            if (!Shift.Contains(ssAlt)) TabStep(Shift, n);
            break;
        case VK_ESCAPE:
            // Drops the typed text; the paths through HideEditor write it back.
            CancelEditor();
            break;
        case VK_PRIOR:
            n.Y -= pageHeight;
            tl.Y -= pageHeight;
            break;
        case VK_NEXT:
            n.Y += pageHeight;
            tl.Y += pageHeight;
            break;
        case VK_END:
            if (rowSelect)
                n.Y = FRowCount - 1;
            else
                n.X = FColCount - 1;
            break;
        case VK_HOME:
            if (rowSelect)
                n.Y = FFixedRows;
            else
                n.X = ec;
            break;
        case VK_LEFT:
            if (m == 0) {
                // When whole rows are selected, Left and Right move by rows, since a column step
                // would show nothing.
                if (rowSelect)
                    --n.Y;
                else
                    --n.X;
            } else if (rowSelect)
                while (n.Y >= FFixedRows && id(n.X, n.Y) == m)
                    --n.Y;
            else
                while (n.X >= FFixedCols && id(n.X, n.Y) == m)
                    --n.X;
            break;
        case VK_RIGHT:
            if (m == 0) {
                if (rowSelect)
                    ++n.Y;
                else
                    ++n.X;
            } else if (rowSelect)
                while (n.Y <= FRowCount - 1 && id(n.X, n.Y) == m)
                    ++n.Y;
            else
                while (n.X <= FColCount - 1 && id(n.X, n.Y) == m)
                    ++n.X;
            break;
        case VK_UP:
            --n.Y;
            if (m != 0)
                while (n.Y >= FFixedRows && id(n.X, n.Y) == m)
                    --n.Y;
            break;
        case VK_DOWN:
            ++n.Y;
            if (m != 0)
                while (n.Y <= FRowCount - 1 && id(n.X, n.Y) == m)
                    ++n.Y;
            break;
        case VK_F2:
            SetEditorMode(true);
            break;
        default:
            break;
        }
    }
    const TGridCoord limit = CalcMaxTopLeft({FColCount - 1, FRowCount - 1}, d);
    // The inner max keeps the upper bound from falling below the lower one when everything fits
    // and the computed limit lies inside the fixed cells.
    tl.X = std::clamp(tl.X, FFixedCols, std::max(FFixedCols, limit.X));
    tl.Y = std::clamp(tl.Y, FFixedRows, std::max(FFixedRows, limit.Y));
    // A hidden column cannot stand at the left edge, so the next visible one is taken, or the
    // present one if none follows. Rows are treated the same way below.
    while (tl.X < FColCount - 1 && ColWidths(tl.X) == 0)
        ++tl.X;
    if (ColWidths(tl.X) == 0) tl.X = LeftCol();
    while (tl.Y < FRowCount - 1 && GetRowHeights(tl.Y) == 0)
        ++tl.Y;
    if (GetRowHeights(tl.Y) == 0) tl.Y = TopRow();
    if (tl != TopLeft) {
        if (FEditorMode) {
            // A refusal to close the editor drops the whole key, including the move of the current
            // cell, so the view does not scroll away from text that was not accepted.
            if (!QueryEditHide()) return;
            HideEditor();
        }
        MoveTopLeft(tl.X, tl.Y);
    }
    if (n != Current) LimitKeyTarget(Key, Shift, n);
    // With Tab, Shift only gave the direction, which TabStep has already used. Left set, it would
    // make FocusCell treat the step like a shifted arrow.
    if (Key == VK_TAB) Shift = {};
    if (n != Current) FocusCell(n.X, n.Y, !Shift.Contains(ssShift));
}

// Tab and Enter switch the editor: closed, it opens; open, it closes after asking. The key is
// cleared even when closing is refused, so it has no further effect.
void TTessarCustomGrid::KeyPress(char& Key) {
    TCustomControl::KeyPress(Key);
    if (Key != '\t' && Key != '\r') return;
    if (!FEditorMode)
        ShowEditor(static_cast<uint8_t>(Key));
    else if (QueryEditHide()) {
        // The text is written back while the old sub-part is still chosen; only then does the
        // index move on. It wraps at the end: with three parts, index 2 gives 3, which becomes 0,
        // and the editor opens again there.
        HideEditor();
        if (IsVectorGraphCell(Col(), Row())) {
            const int32_t count = GetSubPartCount(Col(), Row());
            int32_t part = GetSubPartIndex(Col(), Row()) + 1;
            if (part >= count) part = 0;
            SetSubPartIndex(Col(), Row(), part);
            ShowEditor(' ');
        }
    }
    Key = 0;
}

// ---- Mouse ------------------------------------------------------------------------------------------------
bool TTessarCustomGrid::HeaderSelection(TShiftState Shift, const TGridCoord& Cell) {
    const int32_t ec = FirstEditableCol(), er = FirstEditableRow();
    const bool multi = FOptions.Contains(goMultiSelection);
    const TGridRect oldRect = FSelections->Last() ? FSelections->Last()->Rect() : GetSelection();
    // A plain press replaces every selection, and finish compares only the last one, so with more
    // than one the whole grid is repainted.
    bool replace = true, repaintAll = FSelections->Count() > 1;
    if (Shift.Contains(ssShift) || Shift.Contains(ssCtrl)) {
        replace = !multi;
        repaintAll = false;
    }
    auto finish = [&] {
        if (repaintAll)
            InvalidateGrid();
        else if (FSelections->Last() && FSelections->Last()->Rect() != oldRect)
            InvalidateSelectionChange(oldRect, FSelections->Last()->Rect());
    };
    if (OptionExs.Contains(goAllowSelectAll) && Cell.X < ec && Cell.Y < er) {
        SetEditorMode(false);
        SetRow(TopRow());
        SetCol(LeftCol());
        FSelections->Add(std::make_unique<TRowSelection>(er, FRowCount - 1), true);
        InvalidateGrid();
        return true;
    }
    if (OptionExs.Contains(goAllowSelectRow) && Cell.X < ec && Cell.Y >= er) {
        SetEditorMode(false);
        GridState = gsRowSelecting;
        if (multi) StartDragTimer();
        // Shift stretches the last selection between the current row and the pressed one, in
        // either direction: current row 8 and a press on 3 give rows 3 to 8. The current row
        // itself does not move.
        if (Shift.Contains(ssShift) && multi)
            FSelections->ReplaceLast(
                std::make_unique<TRowSelection>(std::min(Row(), Cell.Y), std::max(Row(), Cell.Y)));
        else {
            InvalidateCell(Col(), Row());
            if (Cell.Y != Row() && !QueryRowChange()) {
                // The selecting state and the timer were set above, before the question was asked,
                // so a refusal has to undo both.
                GridState = gsNormal;
                StopDragTimer();
                return false;
            }
            // DoMoveCurrent is told the old position after Current has changed, so it must be
            // saved first.
            const TGridCoord old = Current;
            Current.Y = Cell.Y;
            Anchor = Current;
            FSelections->Add(std::make_unique<TRowSelection>(Cell.Y, Cell.Y), replace);
            DoMoveCurrent(old, mrMouse);
        }
        finish();
        return true;
    }
    if (OptionExs.Contains(goAllowSelectCol) && Cell.Y < er && Cell.X >= ec) {
        SetEditorMode(false);
        GridState = gsColSelecting;
        if (multi) StartDragTimer();
        if (Shift.Contains(ssShift) && multi)
            FSelections->ReplaceLast(
                std::make_unique<TColSelection>(std::min(Col(), Cell.X), std::max(Col(), Cell.X)));
        else {
            const TGridCoord old = Current;
            Current = {Cell.X, TopRow()};
            Anchor = Current;
            FSelections->Add(std::make_unique<TColSelection>(Cell.X, Cell.X), replace);
            if (old != Current) DoMoveCurrent(old, mrMouse);
        }
        finish();
        return true;
    }
    if (Cell.X >= ec && Cell.Y >= er) {
        // MouseDown has already moved the anchor for a shifted press, so GetSelection returns the
        // stretched block and only the stored copy needs replacing.
        if (Shift.Contains(ssShift))
            FSelections->ReplaceLast(std::make_unique<TRangeSelection>(GetSelection()));
        else if (FOptions.Contains(goRowSelect))
            FSelections->Add(std::make_unique<TRangeSelection>(TGridRect{ec, Cell.Y, FColCount - 1, Cell.Y}),
                             replace);
        else {
            // With Ctrl the move of the current cell has already added this cell's selection; it is not
            // added a second time.
            const TGridRect block = MergingOn() ? MergeRect(Cell.X, Cell.Y) : GridRect(Cell, Cell);
            if (replace || !FSelections->Last())
                FSelections->Add(std::make_unique<TRangeSelection>(block), true);
            else
                FSelections->ReplaceLast(std::make_unique<TRangeSelection>(block));
        }
        finish();
    }
    return true;
}

// Sorts a press in a fixed order: focus, closing the editor, double click, border sizing, then the
// cell itself. Each stage may end the handling, and only presses that get through all of them
// reach the selection code at the end.
void TTessarCustomGrid::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
    InputReason reason(MoveReason, mrMouse);
    const bool designing = ComponentState().Contains(csDesigning);
    if (!designing && (CanFocus() || !ParentForm())) {
        SetFocus();
        // Another control may have refused to give up the focus. The mouse capture is then
        // released and the press ignored, so that no drag begins.
        if (TCustomForm* form = ParentForm(); form && form->ActiveControl() != this) {
            SetMouseCapture(false);
            return;
        }
    }
    if (FEditorMode && !QueryEditHide()) return;
    if (Button == mbLeft && Shift.Contains(ssDouble)) {
        if (FOptions.Contains(goColSizing) && FOptions.Contains(goColDblClickMaxWidth))
            ColBorderDblClick(X, Y);
        DblClick();
        TCustomControl::MouseDown(Button, Shift, X, Y);
        return;
    }
    // Stays at -1 for the other buttons, which sends them past the selection code to the inherited
    // handler.
    TGridCoord cell{-1, -1};
    if (Button == mbLeft) {
        TGridDrawInfo d;
        CalcDrawInfo(d);
        TGridState state;
        CalcSizingState(X, Y, state, SizingIndex, SizingPos, SizingOfs, d);
        // A press on a border starts sizing and ends here, so the current cell and the selection
        // stay as they are.
        if (state != gsNormal) {
            GridState = state;
            DrawSizingLine(d);
            return;
        }
        cell = MouseCoord(X, Y);
        // Any cell of a merged block stands for its top-left cell, so a press anywhere in the
        // block on the current cell counts as a press on it.
        if (MergingOn() && cell.X >= 0) cell = MergeTopLeft(cell.X, cell.Y);
        if (cell.X >= 0) {
            const bool pf = cell.X < FirstEditableCol() || cell.Y < FirstEditableRow();
            const bool sp = GetRowStyle(cell.Y) == rsSplit;
            const bool ro = IsReadOnly(cell.X, cell.Y);
            const bool vg = IsVectorGraphCell(cell.X, cell.Y);
            const bool partly =
                cell.X == d.Horz.LastFullVisibleCell + 1 || cell.Y == d.Vert.LastFullVisibleCell + 1;
            // Starts a drag selection and moves the current cell, or only the anchor with Shift.
            // False means that the move did not take place and the inherited handler has already
            // run, so the caller must return without calling it again.
            auto selectOrMove = [&](bool withEditor) {
                // No drag starts from the cut-off cell at the right or bottom edge, nor from a
                // plain cell while the editor is open.
                if (!partly && (!withEditor || !FEditorMode || vg)) {
                    GridState = gsSelecting;
                    StartDragTimer();
                }
                if (Shift.Contains(ssShift)) {
                    if (withEditor && FEditorMode) HideEditor();
                    MoveAnchor(cell);
                    return true;
                }
                const TGridCoord before = Current;
                const bool add = FOptions.Contains(goMultiSelection) && Shift.Contains(ssCtrl);
                MoveCurrent(cell.X, cell.Y, true, true, true, !add);
                if (withEditor && Current == before && cell != before) {
                    UpdateEdit();
                    TCustomControl::MouseDown(Button, Shift, X, Y);
                    return false;
                }
                return true;
            };
            if (!pf && !sp && !ro && !vg) {
                if (FOptions.Contains(goEditing)) {
                    // A press on the cell that is already current opens the editor; a press on
                    // another cell first only moves there, unless IsDirectEditCell asks for the
                    // editor at once.
                    if (cell == Current) {
                        if (!IsSpecRegion(X, Y)) ShowEditor();
                        Click();
                        TCustomControl::MouseDown(Button, Shift, X, Y);
                        return;
                    }
                    if (!selectOrMove(true)) return;
                    UpdateEdit();
                    if (IsDirectEditCell(X, Y)) {
                        if (!IsSpecRegion(X, Y)) ShowEditor();
                        TCustomControl::MouseDown(Button, Shift, X, Y);
                        return;
                    }
                } else
                    selectOrMove(false);
            } else if (vg && !pf && !sp && !ro) {
                if (FOptions.Contains(goEditing)) {
                    if (const int32_t part = SubPartAt(cell.X, cell.Y, X, Y); cell == Current && part != -1) {
                        // The editor closes before the sub-part changes, so its text goes back
                        // while the old part is still the chosen one.
                        HideEditor();
                        SetSubPartIndex(cell.X, cell.Y, part);
                        if (!IsSpecRegion(X, Y)) ShowEditor(' ');
                        Click();
                        TCustomControl::MouseDown(Button, Shift, X, Y);
                        return;
                    }
                    if (!selectOrMove(true)) return;
                    UpdateEdit();
                } else
                    selectOrMove(false);
            } else if ((ro || sp) && !vg) {
                // Read-only cells and split rows do not become current through a press. An open
                // editor is closed, and the selection stays as it was.
                if (FEditorMode) HideEditor();
                TCustomControl::MouseDown(Button, Shift, X, Y);
                return;
            } else
                BeginMove(cell, {X, Y});
        }
    }
    // While sizing or moving is under way, the press must not change the selection as well.
    const bool busy = GridState == gsRowSizing || GridState == gsColSizing || GridState == gsRowMoving ||
                      GridState == gsColMoving;
    if (busy || cell.X < 0 || Button != mbLeft) {
        TCustomControl::MouseDown(Button, Shift, X, Y);
        return;
    }
    if (FOptions.Contains(goMultiSelection) || OptionExs.Contains(goAllowSelectRow) ||
        OptionExs.Contains(goAllowSelectCol)) {
        if (!HeaderSelection(Shift, cell)) return;
        TCustomControl::MouseDown(Button, Shift, X, Y);
        return;
    }
    FSelections->Add(std::make_unique<TRangeSelection>(GetSelection()), true);
    TCustomControl::MouseDown(Button, Shift, X, Y);
    Click();
}

void TTessarCustomGrid::MouseMove(TShiftState Shift, int32_t X, int32_t Y) {
    if (GridState == gsRowSizing || GridState == gsColSizing) {
        TGridDrawInfo d;
        CalcDrawInfo(d);
        // Drawn once more at the old position before SizingPos changes, then at the new one. The
        // order matters, since the first call still needs the old value.
        DrawSizingLine(d);
        SizingPos = (GridState == gsRowSizing ? Y : X) + SizingOfs;
        DrawSizingLine(d);
        TCustomControl::MouseMove(Shift, X, Y);
        return;
    }
    // Row and column selections are not extended here; DragTimerTick does that from the cursor
    // position.
    if (GridState != gsSelecting && GridState != gsRowMoving && GridState != gsColMoving) {
        TCustomControl::MouseMove(Shift, X, Y);
        return;
    }
    TGridDrawInfo d;
    CalcDrawInfo(d);
    TGridCoord cell = MouseCoord(X, Y);
    if (cell.X >= FirstEditableCol() && cell.Y >= FirstEditableRow() &&
        cell.X <= d.Horz.LastFullVisibleCell + 1 && cell.Y <= d.Vert.LastFullVisibleCell + 1) {
        if (GridState == gsSelecting) {
            if (Col() >= FFixedCols && Row() >= FFixedRows) {
                if (cell.X <= FFixedCols && LeftCol() > FFixedCols) cell.X = LeftCol() - 1;
                if (cell.Y <= FFixedRows && TopRow() > FFixedRows) cell.Y = TopRow() - 1;
            }
            if (cell != Anchor) MoveAnchor(cell);
        } else
            MoveStep(X, Y);
    } else if (GridState != gsSelecting)
        MoveStep(X, Y);
    TCustomControl::MouseMove(Shift, X, Y);
}

void TTessarCustomGrid::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
    switch (GridState) {
    case gsSelecting:
        // Takes in the release position as the last step of the drag. It needs GridState still at
        // gsSelecting, which is why the state is reset only after the switch.
        MouseMove(Shift, X, Y);
        StopDragTimer();
        UpdateEdit();
        Click();
        break;
    case gsRowSizing:
    case gsColSizing:
        SizingDrop({X, Y});
        break;
    case gsRowMoving:
    case gsColMoving:
        MoveDrop({X, Y});
        break;
    case gsColSelecting:
    case gsRowSelecting:
        StopDragTimer();
        UpdateEdit();
        break;
    default:
        UpdateEdit();
        break;
    }
    GridState = gsNormal;
    TCustomControl::MouseUp(Button, Shift, X, Y);
}

// The wheel moves the current row instead of the view. Skippable rows are passed over, then
// searched backwards, and if nothing fits the row stays: from row 4 with rows 5 and 6 hidden it
// goes to row 7. True is returned even at the last row.
bool TTessarCustomGrid::DoMouseWheelDown(TShiftState Shift, TPoint MousePos) {
    if (TCustomControl::DoMouseWheelDown(Shift, MousePos)) return true;
    InputReason reason(MoveReason, mrMouse);
    const int32_t er = FirstEditableRow();
    if (Row() < FRowCount - 1) {
        int32_t r = Row() + 1;
        while (r < FRowCount - 1 && SkippableInColumn(Col(), r))
            ++r;
        while (r > er && SkippableInColumn(Col(), r))
            --r;
        if (SkippableInColumn(Col(), r)) r = Row();
        SetRow(r);
    }
    return true;
}

bool TTessarCustomGrid::DoMouseWheelUp(TShiftState Shift, TPoint MousePos) {
    if (TCustomControl::DoMouseWheelUp(Shift, MousePos)) return true;
    InputReason reason(MoveReason, mrMouse);
    const int32_t er = FirstEditableRow();
    if (Row() > er) {
        int32_t r = Row() - 1;
        // If the search upwards ends on a skippable row, it turns round and goes down again; with
        // no usable row the current one is kept.
        while (r > er && SkippableInColumn(Col(), r))
            --r;
        if (GetRowHeights(r) == 0 || SkippableInColumn(Col(), r))
            while (r < FRowCount - 1 && SkippableInColumn(Col(), r))
                ++r;
        if (SkippableInColumn(Col(), r)) r = Row();
        SetRow(r);
    }
    return true;
}

// ---- Drag timer -------------------------------------------------------------------------------------------
void TTessarCustomGrid::TimedScroll(unsigned Direction) {
    TGridCoord n = Anchor;
    if ((Direction & sdLeft) && Anchor.X > FFixedCols) {
        --n.X;
        while (n.X > FFixedCols && ColWidths(n.X) == 0)
            --n.X;
    }
    if ((Direction & sdRight) && Anchor.X < FColCount - 1) {
        ++n.X;
        while (n.X < FColCount - 1 && ColWidths(n.X) == 0)
            ++n.X;
    }
    if ((Direction & sdUp) && Anchor.Y > FFixedRows) {
        --n.Y;
        while (n.Y > FFixedRows && GetRowHeights(n.Y) == 0)
            --n.Y;
        n.Y = std::max(n.Y, FFixedRows);
    }
    if ((Direction & sdDown) && Anchor.Y < FRowCount - 1) {
        ++n.Y;
        while (n.Y < FRowCount - 1 && GetRowHeights(n.Y) == 0)
            ++n.Y;
        n.Y = std::min(n.Y, FRowCount - 1);
    }
    // Once the view is scrolled fully back, the anchor is kept out of the columns and rows in
    // front of the first editable ones.
    if (n.X < FirstEditableCol() && LeftCol() == FFixedCols && Col() >= FFixedCols) n.X = FirstEditableCol();
    if (n.Y < FirstEditableRow() && TopRow() == FFixedRows && Row() >= FFixedRows) n.Y = FirstEditableRow();
    if (n != Anchor) MoveAnchor(n);
}

void TTessarCustomGrid::DragTimerTick() {
    // Sizing follows mouse moves alone, and a tick that arrives after the drag has ended has
    // nothing to do.
    if (GridState == gsNormal || GridState == gsRowSizing || GridState == gsColSizing) return;
    POINT sp{};
    // A timer message does not say where the mouse is over the grid, so the cursor is read now and
    // turned into client coordinates. This keeps scrolling going while the mouse is held still.
    GetCursorPos(&sp);
    const TPoint p = ScreenToClient({sp.x, sp.y});
    TGridDrawInfo d;
    CalcDrawInfo(d);
    TGridCoord cell = MouseCoord(p.X, p.Y);
    if (MergingOn() && cell.X >= 0) cell = MergeTopLeft(cell.X, cell.Y);
    unsigned horz = 0, vert = 0;
    if (p.X < d.Horz.FixedBoundary) horz |= sdLeft;
    if (p.X > d.Horz.FullVisBoundary) horz |= sdRight;
    if (p.Y < d.Vert.FixedBoundary) vert |= sdUp;
    if (p.Y > d.Vert.FullVisBoundary) vert |= sdDown;
    const int32_t ec = FirstEditableCol(), er = FirstEditableRow();
    switch (GridState) {
    case gsSelecting:
        if (horz | vert) TimedScroll(horz | vert);
        break;
    case gsRowMoving:
    case gsColMoving:
        MoveStep(p.X, p.Y);
        break;
    case gsColSelecting: {
        if (horz) TimedScroll(horz);
        // -1 means the pointer is on no cell and is taken as the last column. The selection runs
        // between the current column and the pointer: current 4 with the pointer on 7 gives 4 to
        // 7, on 2 gives 2 to 4.
        const int32_t read = cell.X == -1 ? FColCount - 1 : cell.X;
        int32_t left = std::min(read, Col());
        // Over the fixed columns of a scrolled view, the selection reaches only as far as the
        // first column in sight, and grows as the timer scrolls.
        if (read < FFixedCols && LeftCol() > FFixedCols) left = LeftCol();
        if (left < ec) left = std::max(ec, read);
        const int32_t right = std::max(read, Col());
        TGridSelection* last = FSelections->Last();
        auto* cs = dynamic_cast<TColSelection*>(last);
        // Replaced and repainted only when the range has changed, since the timer keeps ticking
        // while the mouse rests.
        if (!cs || cs->Left != left || cs->Right != right) {
            const TGridRect old = last ? last->Rect() : GetSelection();
            FSelections->ReplaceLast(std::make_unique<TColSelection>(left, right));
            InvalidateSelectionChange(old, FSelections->Last()->Rect());
        }
        break;
    }
    case gsRowSelecting: {
        if (vert) TimedScroll(vert);
        // The same steps as for columns, taken downwards. The comparison uses the whole rectangle
        // across all columns, so a last selection of another shape is replaced too.
        const int32_t read = cell.Y == -1 ? FRowCount - 1 : cell.Y;
        int32_t top = std::min(read, Row());
        if (read < FFixedRows && TopRow() > FFixedRows) top = TopRow();
        if (top < er) top = std::max(er, read);
        const int32_t bottom = std::max(read, Row());
        TGridSelection* last = FSelections->Last();
        const TGridRect want{0, top, FColCount - 1, bottom};
        if (!last || last->Rect() != want) {
            const TGridRect old = last ? last->Rect() : GetSelection();
            FSelections->ReplaceLast(std::make_unique<TRowSelection>(top, bottom));
            InvalidateSelectionChange(old, FSelections->Last()->Rect());
        }
        break;
    }
    default:
        break;
    }
}

void TTessarCustomGrid::CancelMode() {
    switch (GridState) {
    case gsSelecting:
    case gsColSelecting:
    case gsRowSelecting:
        StopDragTimer();
        break;
    case gsRowSizing:
    case gsColSizing: {
        TGridDrawInfo d;
        CalcDrawInfo(d);
        // Drawn again at its last position while GridState still says sizing; the state is reset
        // after the switch.
        DrawSizingLine(d);
        break;
    }
    case gsRowMoving:
    case gsColMoving:
        DrawMove();
        StopDragTimer();
        break;
    default:
        break;
    }
    GridState = gsNormal;
}

void TTessarCustomGrid::DoEndDrag() {
    if (GridState == gsRowMoving || GridState == gsColMoving) DrawMove();
    StopDragTimer();
    GridState = gsNormal;
}

void TTessarCustomGrid::DoExit() {
    TCustomControl::DoExit();
    // Goes through HideEditor, so the text is written back without asking OnQueryEditHide.
    if (OptionExs.Contains(goHideEditOnExit)) HideEditor();
}

// ---- Window procedure -----------------------------------------------------------------------------------
void TTessarCustomGrid::WndProc(TMessage& M) {
    // With a handler assigned, these messages end here and reach neither the switch nor the base
    // class. Without one they are treated like any other message.
    if (IsOwnerMessage(M.Msg) && OnGridMessage) {
        OnGridMessage(this, M);
        return;
    }
    switch (M.Msg) {
    case GM_ROWUP:
    case GM_ROWDOWN: {
        // Goes through KeyDown, so merged blocks, skippable rows and the key checks apply as for a
        // real arrow key. The local variable is needed because KeyDown takes the key by reference.
        uint16_t key = M.Msg == GM_ROWUP ? VK_UP : VK_DOWN;
        KeyDown(key, {});
        return;
    }
    case GM_FIRSTROW:
    case GM_LASTROW: {
        InputReason reason(MoveReason, mrKey);
        const int32_t r = M.Msg == GM_FIRSTROW ? FirstVisibleEditableRow() : LastVisibleEditableRow();
        if (r >= 0) SetRow(r);
        return;
    }
    case 2034:
    case 2036: {
        const int32_t r = FirstVisibleEditableRow();
        // The answer is 1 while the current row is not the first visible editable one: with row 2
        // first, row 5 gives 1 and row 2 gives 0.
        M.Result = (r < 0 ? FRowCount : r) != Row() ? 1 : 0;
        return;
    }
    case 2035:
    case 2037: {
        const int32_t r = LastVisibleEditableRow();
        M.Result = (r < 0 ? FirstEditableRow() - 1 : r) != Row() ? 1 : 0;
        return;
    }
    case WM_GETDLGCODE:
        // Without these flags a dialog would use the keys to move between its controls. Arrows are
        // always claimed; Tab and characters only when whole rows are not selected.
        M.Result = DLGC_WANTARROWS;
        if (!FOptions.Contains(goRowSelect)) {
            if (FOptions.Contains(goTabs)) M.Result |= DLGC_WANTTAB;
            if (FOptions.Contains(goEditing)) M.Result |= DLGC_WANTCHARS;
        }
        return;
    case WM_CHAR:
        if (FirstEditableRow() >= FRowCount) return;
        // Backspace and printable characters open the editor and are passed on to it. Other
        // control characters, Tab and Enter among them, go to the base class.
        if (FOptions.Contains(goEditing) && (M.WParam == VK_BACK || M.WParam >= 0x20)) {
            ShowEditorChar(static_cast<uint16_t>(M.WParam));
            return;
        }
        break;
    case WM_TIMER:
        if (M.WParam == GridDragTimer) DragTimerTick();
        return;
    case CM_CANCELMODE:
        if (InplaceEdit) InplaceEdit->Perform(CM_CANCELMODE, M.WParam, M.LParam);
        CancelMode();
        break;
    case WM_CANCELMODE:
        CancelMode();
        break;
    case WM_LBUTTONDOWN:
        TCustomControl::WndProc(M);
        // The editor takes a quick second press as a double click.
        if (InplaceEdit) InplaceEdit->ClickTime = static_cast<uint32_t>(GetMessageTime());
        return;
    case CM_FONTCHANGED:
        // Replaces any height that EditorRect has set for a sub-part with that of the grid's font.
        if (InplaceEdit) InplaceEdit->Font()->Assign(Font());
        break;
    case WM_NCHITTEST: {
        TCustomControl::WndProc(M);
        // The halves are read as signed numbers because a screen left of or above the main one has
        // negative coordinates: 0xFFF6 is -10, not 65526. The point is kept for WM_SETCURSOR,
        // which carries no position.
        const auto x = static_cast<int16_t>(LOWORD(static_cast<uintptr_t>(M.LParam)));
        const auto y = static_cast<int16_t>(HIWORD(static_cast<uintptr_t>(M.LParam)));
        HitTest = ScreenToClient({x, y});
        return;
    }
    case WM_SETCURSOR:
        if (reinterpret_cast<HWND>(M.WParam) == Handle() &&
            LOWORD(static_cast<uintptr_t>(M.LParam)) == HTCLIENT) {
            // Hovering is worked out in local variables, so the fields that belong to a running
            // sizing drag are not touched.
            TGridState state = GridState;
            TGridDrawInfo d;
            CalcDrawInfo(d);
            if (state == gsNormal) {
                int32_t index = 0, pos = 0, ofs = 0;
                CalcSizingState(HitTest.X, HitTest.Y, state, index, pos, ofs, d);
            }
            const bool sizing = GridState == gsRowSizing || GridState == gsColSizing;
            TCursor cursor = crDefault;
            // Between FixedEditStart and FixedBoundary the sizing cursor is held back, except
            // during a real drag, when the pointer may pass over that area.
            if (state == gsRowSizing &&
                (sizing || !(HitTest.X > d.Horz.FixedEditStart && HitTest.X < d.Horz.FixedBoundary)))
                cursor = crVSplit;
            else if (state == gsColSizing &&
                     (sizing || !(HitTest.Y > d.Vert.FixedEditStart && HitTest.Y < d.Vert.FixedBoundary)))
                cursor = crHSplit;
            if (cursor != crDefault) {
                ::SetCursor(Screen->Cursors(cursor));
                // TRUE tells Windows that the cursor is set; going on to the base class could
                // replace it.
                M.Result = TRUE;
                return;
            }
        }
        break;
    case WM_HSCROLL:
    case WM_VSCROLL:
        ModifyScrollBar(M.Msg == WM_HSCROLL ? SB_HORZ : SB_VERT, LOWORD(static_cast<uint32_t>(M.WParam)),
                        HIWORD(static_cast<uint32_t>(M.WParam)), true);
        return;
    case WM_SETFOCUS:
        TCustomControl::WndProc(M);
        // WParam names the window that lost the focus. When it belongs to the editor, there is
        // nothing to show again.
        if (!IsEditorWindow(reinterpret_cast<HWND>(M.WParam))) {
            InvalidateFocus();
            UpdateEdit();
        }
        return;
    case WM_KILLFOCUS:
        TCustomControl::WndProc(M);
        InvalidateFocus();
        // HideEdit writes the text back but leaves FEditorMode on, so UpdateEdit can bring the
        // editor back when the focus returns. Focus going to the editor's own window must not
        // close it.
        if (InplaceEdit && !IsEditorWindow(reinterpret_cast<HWND>(M.WParam))) HideEdit();
        return;
    case WM_SIZE:
        // The base class handles the new size first, and the scroll range is worked out after
        // that.
        TCustomControl::WndProc(M);
        UpdateScrollRange();
        return;
    case WM_PAINT:
        // A range set while the grid was hidden waits for the first paint, when the grid shows.
        if (FScrollRangePending && Showing()) UpdateScrollRange();
        break;
    case CM_SHOWINGCHANGED:
        TCustomControl::WndProc(M);
        if (Showing()) UpdateScrollRange();
        return;
    default:
        break;
    }
    TCustomControl::WndProc(M);
}

} // namespace rebarscope
