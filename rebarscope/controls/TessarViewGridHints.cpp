// The view grid's callout of cell comments and the readout of a column's or row's size while its border is
// dragged.
#include <cstdio>

#include "platform/vcl/Forms.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/Input.h"
#include "platform/win32/Window.h"
#include "rebarscope/controls/TessarViewGrid.h"

namespace rebarscope {

using namespace vcl;

namespace {

// The point starts at zero, so a failed GetCursorPos reads as the screen's corner (0, 0). Both
// ShowAt methods compare this value with the one kept from the last placement.
TPoint MouseOnScreen() {
    POINT p{};
    GetCursorPos(&p);
    return {p.x, p.y};
}

} // namespace

// ---- Comment callout --------------------------------------------------------------------------------------
TCustomCommentMemo::TCustomCommentMemo(TComponent* AOwner) : TCustomMemo(AOwner) {
    SetVisible(false);
    ReadOnly = true;
    SetBorderStyle(bsNone);
    SetColor(clInfoBk);
    TabStop = false;
}

void TCustomCommentMemo::Dispatch(TMessage& Message) {
    TCustomMemo::Dispatch(Message);
    // The frame lies outside the client area, so the text keeps clear of it.
    if (Message.Msg == WM_NCCALCSIZE && !Message.WParam && Message.LParam)
        InflateRect(reinterpret_cast<RECT*>(Message.LParam), -4, -4);
}

void TCustomCommentMemo::PaintWindow(HDC DC) {
    TCustomMemo::PaintWindow(DC);
    // The frame lies where the client DC cannot draw, so it takes the DC of the whole window,
    // whose origin is the window's own top left corner. The early return comes before the brushes
    // exist, so nothing leaks there.
    const HDC frame = GetWindowDC(Handle());
    if (!frame) return;
    const HBRUSH black = CreateSolidBrush(0), back = CreateSolidBrush(ColorToRGB(clInfoBk));
    RECT r{0, 0, Width(), Height()};
    FrameRect(frame, &r, black);
    for (int i = 0; i < 3; ++i) {
        InflateRect(&r, -1, -1);
        FrameRect(frame, &r, back);
    }
    DeleteObject(black);
    DeleteObject(back);
    ReleaseDC(Handle(), frame);
}

// The box is a graphic control without a window, painted on the grid, while the memo is a real
// child window. Both have the grid as parent, so PlaceMemo can place the memo in the box's
// coordinates.
TCustomCommentBox::TCustomCommentBox(TTessarCustomViewGrid* AGrid) : TGraphicControl(AGrid), FGrid(AGrid) {
    SetVisible(false);
    FMemo = new TCustomCommentMemo(AGrid);
    FMemo->SetParent(AGrid);
    SetParent(AGrid);
    SetBounds(0, 0, FMemo->ClientWidth() + 1, FMemo->ClientHeight() + 1);
}

void TCustomCommentBox::ShowAt(const std::string& Text, TPoint Pos) {
    // The text is set before the early return, so a box that stays where it is still takes the new
    // cell's text.
    if (FMemo->Text() != Text) FMemo->SetText(Text);
    const TPoint mouse = MouseOnScreen();
    // A box that moves while the mouse stands still follows a scroll, not the user: it stays.
    if (Pos != FLastPos && mouse == FLastMouse && Visible()) return;
    if (Pos != FLastPos) {
        FLastPos = Pos;
        FLastMouse = mouse;
        SetBounds(Pos.X, Pos.Y, Width(), Height());
    }
    SetBoxVisible(true);
}

void TCustomCommentBox::SetBoxVisible(bool Value) {
    // Box and memo each carry their own visible flag. Both are tested, so a pair that has fallen
    // out of step is still brought together.
    if (Visible() == Value && FMemo->Visible() == Value) return;
    SetVisible(Value);
    FMemo->SetVisible(Value);
    if (Value) PlaceMemo();
    if (FGrid->HandleAllocated()) FGrid->Invalidate();
}

void TCustomCommentBox::PlaceMemo() {
    // The memo leaves 15 pixels at the left for the pointer and 3 at the right and bottom for the
    // shadow. A box of 200 by 100 at (50, 20) gives a memo of 182 by 97 at (65, 20).
    const TRect want = Bounds(Left() + 15, Top(), Width() - 18, Height() - 3);
    if (FMemo->BoundsRect() != want) FMemo->SetBoundsRect(want);
}

void TCustomCommentBox::Paint() {
    PlaceMemo();
    TCanvas* c = Canvas();
    const int32_t w = Width(), h = Height();
    c->Pen()->SetColor(clBlack);
    c->Pen()->SetWidth(1);
    c->MoveTo(0, 10);
    c->LineTo(15, 0);
    c->Brush()->SetColor(clBlack);
    c->Polygon({{0, 10}, {3, 5}, {6, 10}});
    c->Brush()->SetColor(static_cast<TColor>(0x808080));
    // The memo ends at w - 3 and h - 3, so it covers the first pixel of each strip and three stay
    // visible. The lower strip starts at 19, four pixels in from the memo's left edge, which sets
    // the shadow off to the right.
    c->FillRect({w - 4, 4, w, h});
    c->FillRect({19, h - 4, w - 4, h});
}

// ---- Size readout -----------------------------------------------------------------------------------------
TCustomHintBox::TCustomHintBox(TComponent* AOwner) : TCustomEdit(AOwner) {
    SetVisible(false);
    ReadOnly = true;
    TabStop = false;
    SetBorderStyle(bsNone);
    SetColor(clInfoBk);
}

void TCustomHintBox::CreateParams(TCreateParams& Params) {
    TCustomEdit::CreateParams(Params);
    // Style and ExStyle are replaced, not extended, which drops the child style. As a popup the
    // readout is placed in screen coordinates and may reach beyond the grid.
    Params.Style = WS_POPUP | WS_BORDER | ES_READONLY;
    Params.ExStyle = WS_EX_TOOLWINDOW;
    Params.ClassStyle |= CS_SAVEBITS | CS_DROPSHADOW;
}

void TCustomHintBox::Dispatch(TMessage& Message) {
    // The mouse passes through to the grid under it.
    if (Message.Msg == WM_NCHITTEST) {
        Message.Result = HTTRANSPARENT;
        return;
    }
    TCustomEdit::Dispatch(Message);
}

void TCustomHintBox::PaintWindow(HDC DC) {
    TCustomEdit::PaintWindow(DC);
    TCanvas canvas;
    canvas.SetHandle(DC);
    canvas.Font()->Assign(Font());
    canvas.Pen()->SetColor(static_cast<TColor>(0x808080));
    canvas.Brush()->SetColor(clInfoBk);
    const TRect r = ClientRect();
    canvas.Rectangle(r);
    TRect inner{r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1};
    canvas.Brush()->SetStyle(bsClear);
    canvas.TextRect(inner, inner.Left + 3, inner.Top + 1, Text());
    // The DC belongs to the caller, so the local canvas lets go of it before it is destroyed.
    canvas.SetHandle(nullptr);
}

void TCustomHintBox::SetHintText(const std::string& Value) {
    SetText(Value);
    const TSize s = MeasureText(Font(), Value);
    SetBounds(Left(), Top(), s.cx + 10, s.cy + 6);
    if (HandleAllocated()) Invalidate();
}

void TCustomHintBox::ShowAt(TPoint ScreenPos) {
    const TPoint mouse = MouseOnScreen();
    // The rule is that of the comment box: a visible readout whose target moved while the mouse
    // stood still stays put.
    if (ScreenPos != FLastPos && mouse == FLastMouse && Shown()) return;
    const HWND h = Handle();
    if (ScreenPos != FLastPos) {
        ShowWindow(h, SW_HIDE);
        SetWindowPos(h, HWND_TOP, ScreenPos.X, ScreenPos.Y, Width(), Height(), SWP_NOACTIVATE);
        FLastPos = ScreenPos;
        FLastMouse = mouse;
    }
    // Position and size are ignored here because of the flags. The window is raised and shown
    // without activation, so the grid keeps the focus during the drag.
    SetWindowPos(h, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

void TCustomHintBox::HideHint() {
    if (HandleAllocated()) ShowWindow(Handle(), SW_HIDE);
}

bool TCustomHintBox::Shown() const {
    // ShowAt shows the window directly and leaves the Visible property false, so only the window
    // itself can tell. Reading FHandle does not create one.
    return FHandle && IsWindowVisible(FHandle);
}

// ---- The grid's side --------------------------------------------------------------------------------------
std::string TTessarCustomViewGrid::SizingHintText() {
    const int32_t gl = GridLineWidth();
    char buf[96];
    const bool cols = GridState == gsColSizing;
    int32_t edge = 0;
    const int32_t fixedCount = cols ? FixedCols() : FixedRows();
    const int32_t first = cols ? LeftCol() : TopRow();
    auto extent = [&](int32_t i) { return cols ? ColWidths(i) : RowHeights(i); };
    // The sum gives the near edge of the column or row being sized: the fixed ones before it, then
    // the scrolled ones from the first visible. With one fixed column, LeftCol 3, SizingIndex 4,
    // widths of 80 and lines of 1, the edge is 162. A SizingPos of 258 then reads 96 pixels, or
    // 25.4 mm at 96 pixels per inch.
    for (int32_t i = 0; i < std::min(fixedCount, SizingIndex); ++i)
        edge += extent(i) + gl;
    for (int32_t i = first; i < SizingIndex; ++i)
        edge += extent(i) + gl;
    const int32_t size = SizingPos - edge;
    const double mm = size / static_cast<double>(Screen->PixelsPerInch()) * 25.4;
    std::snprintf(buf, sizeof buf, cols ? "宽度: %d 象素 (%2.1f 毫米)" : "高度: %d 象素 (%2.1f 毫米)", size,
                  mm);
    return buf;
}

void TTessarCustomViewGrid::PlaceSizingHint(int32_t X, int32_t Y) {
    if (!FHintBox) {
        FHintBox = new TCustomHintBox(this);
        FHintBox->SetParent(this);
    }
    const TGridCoord cell = MouseCoord(X, Y);
    if (cell.X > FixedCols() && cell.Y > FixedRows()) {
        FHintBox->HideHint();
        return;
    }
    const TPoint at = GridState == gsColSizing ? TPoint{X - 15, Y + 10} : TPoint{X + 15, Y - 10};
    FHintBox->ShowAt(ClientToScreen(at));
}

void TTessarCustomViewGrid::UpdateComment(int32_t X, int32_t Y) {
    TGridCoord cell = MouseCoord(X, Y);
    if (cell.X >= FixedCols() && cell.Y >= FixedRows()) {
        const bool merged = Options().Contains(goCellMerge) && GetMergeID(cell.X, cell.Y) != 0;
        // The top left cell answers for the whole merged area, so hovering over any part of it
        // gives the same comment and the same place.
        if (merged) cell = MergeTopLeft(cell.X, cell.Y);
        TCellAttrInfo a;
        GetCellAttribute(cell.X, cell.Y, a, {caShowComment, caComment});
        if (a.ShowComment) {
            if (!FCommentBox) FCommentBox = new TCustomCommentBox(this);
            TRect r = CellRect(cell.X, cell.Y);
            if (merged) GridRectToScreenRect(MergeRect(cell.X, cell.Y), r, false);
            // Ten pixels above the top brings the tip of the pointer, drawn at (0, 10) in the box,
            // onto the cell's upper right corner.
            FCommentBox->ShowAt(a.Comment, {r.Right, r.Top - 10});
            return;
        }
    }
    if (FCommentBox) FCommentBox->SetBoxVisible(false);
}

void TTessarCustomViewGrid::MouseMove(TShiftState Shift, int32_t X, int32_t Y) {
    // The base call comes first, so the readout is worked out from the sizing state after this
    // move.
    TTessarDrawGrid::MouseMove(Shift, X, Y);
    if (GridState == gsColSizing || GridState == gsRowSizing) {
        if (FSizingHints && FHintBox) FHintBox->SetHintText(SizingHintText());
        return;
    }
    if (GridState == gsNormal && ShowComment) UpdateComment(X, Y);
}

void TTessarCustomViewGrid::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
    TTessarDrawGrid::MouseUp(Button, Shift, X, Y);
    if (FHintBox) FHintBox->HideHint();
}

void TTessarCustomViewGrid::HideHints() {
    if (FCommentBox) FCommentBox->SetBoxVisible(false);
    if (FHintBox) FHintBox->HideHint();
}

} // namespace rebarscope
