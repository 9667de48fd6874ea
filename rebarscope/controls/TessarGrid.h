// The base grid of the control family: a windowed control that shows a table of cells with fixed (header)
// rows and columns and scrolls the rest. It keeps the sizes of rows and columns, the current cell and its
// anchor, a list of selections (ranges, whole rows, whole columns), merged blocks of cells and a fixed-edit
// band (the last fixed rows and columns, which behave as ordinary cells); it holds no cell data, which
// subclasses and events supply. TTessarDrawGrid publishes it and turns its steps into events.
//
// Cell rectangles (TGridRect) hold indices with both ends inclusive; screen rectangles (TRect) are pixels
// with right and bottom exclusive.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/vcl/Classes.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Filer.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/TreeNodes.h"

namespace rebarscope {

using vcl::TCanvas;
using vcl::TColor;
using vcl::TComponent;
using vcl::TObject;
using vcl::TPoint;
using vcl::TRect;

class TTessarCustomGrid;
class TInplaceEdit;
class TGridEditorFactory;

class EInvalidGridOperation : public vcl::Exception {
public:
    using vcl::Exception::Exception;
};

[[noreturn]] void RaiseGridError(const std::string& Msg);

// Texts of the errors the grid raises.
extern const char* const SIndexOutOfRange;
extern const char* const STooManyDeleted;
extern const char* const SGridTooLarge;
extern const char* const SFixedColTooBig;
extern const char* const SFixedRowTooBig;
extern const char* const SFixedEditColTooBig;
extern const char* const SFixedEditRowTooBig;

struct TGridCoord {
    int32_t X = 0; // column
    int32_t Y = 0; // row
    bool operator==(const TGridCoord&) const = default;
};

// Left/Right columns and Top/Bottom rows, both ends inclusive.
using TGridRect = TRect;
TGridRect GridRect(TGridCoord A, TGridCoord B);

enum class TGridOption {
    goFixedVertLine,
    goFixedHorzLine,
    goVertLine,
    goHorzLine,
    goRangeSelect,
    goDrawFocusSelected,
    goRowSizing,
    goColSizing,
    goRowMoving,
    goColMoving,
    goEditing,
    goTabs,
    goRowSelect,
    goMultiSelection,
    goAlwaysShowEditor,
    goThumbTracking,
    goColDblClickMaxWidth,
    goCellMerge,
    goShowRowNo,
    goShowColNo,
    goRowSplit,
    goAdjustLiberty,
    goFixedColorExtent,
    goAutoThemeAdapt,
    goAllowCheckBoxGrayed,
    goBoolClickBoxSwitch,
};
using TGridOptions = vcl::TSet<TGridOption>;
using enum TGridOption;
constexpr TGridOptions DefaultGridOptions = TGridOptions::FromBits(0x3818EBF);

enum class TGridOptionEx {
    goAllowSelectRow,
    goAllowSelectCol,
    goAllowSelectAll,
    goHideEditOnExit,
    goReturnKeyAsTab
};
using TGridOptionExs = vcl::TSet<TGridOptionEx>;
using enum TGridOptionEx;

enum class TGridDrawStateItem { gdSelected, gdFocused, gdFixed };
using TGridDrawState = vcl::TSet<TGridDrawStateItem>;
using enum TGridDrawStateItem;

enum class TRowStyle { rsNormal, rsFixed, rsSplit };
using enum TRowStyle;
enum class TMoveReason { mrKey, mrMouse, mrProgram };
using enum TMoveReason;
enum class TSelectoinNotification { snAdded, snDeleted };
using enum TSelectoinNotification;
enum class TGridState {
    gsNormal,
    gsSelecting,
    gsRowSizing,
    gsColSizing,
    gsRowMoving,
    gsColMoving,
    gsColSelecting,
    gsRowSelecting
};
using enum TGridState;

// The look of the in-place editor for one cell.
struct TEditProperty {
    TColor FontColor = vcl::clWindowText;
    TColor Color = vcl::clWindow; // the editor's background
    std::string FontName;
    int32_t FontSize = 9;
    vcl::TFontStyles FontStyle;
};

// What the in-place editor offers for a cell besides its text: a button at its right edge and, for some
// styles, a drop-down.
enum class TEditStyle {
    esSimple,           // plain text
    esEllipsis,         // text and a "..." button
    esDropDown,         // text, a pick list and completion from its items
    esDropDownList,     // a value from a pick list only
    esEllipsisReadOnly, // a "..." button, the text is not typed
    esMonthCalendar,    // a date from a calendar
    esColorList,        // a colour number from the colour list, shown as a swatch
    esTreeView,         // text or a node of a tree
    esDropDownWindow,   // an arrow button that only tells the owner
    esCustom,           // the drop-down of an editor from the grid's editor factory
};
using enum TEditStyle;

// One axis of the layout; all pixels in client coordinates.
struct TGridAxisDrawInfo {
    int32_t EffectiveLineWidth = 0;
    int32_t FixedBoundary = 0;  // the pixel after the fixed cells
    int32_t FixedEditStart = 0; // where the fixed-edit cells begin
    int32_t GridBoundary = 0;   // the pixel after the last shown cell, at most GridExtent
    int32_t GridExtent = 0;     // client width or height
    int32_t LastFullVisibleCell = 0;
    int32_t FullVisBoundary = 0;
    int32_t FixedCellCount = 0;
    int32_t FixedEditCount = 0;
    int32_t FirstGridCell = 0; // first scrolling cell shown
    int32_t GridCellCount = 0;
    std::function<int32_t(int32_t)> GetExtent;
};

struct TGridDrawInfo {
    TGridAxisDrawInfo Horz;
    TGridAxisDrawInfo Vert;
};

// ---- Selections -------------------------------------------------------------------------------------------
class TSelections;

class TGridSelection {
public:
    virtual ~TGridSelection() = default;
    virtual void GetRect(TGridRect& Rect) const = 0;
    virtual bool ContainsCell(TGridCoord Cell) const;
    virtual std::unique_ptr<TGridSelection> Clone() const { return nullptr; }
    TSelections* Owner() const { return FOwner; }
    TGridRect Rect() const {
        TGridRect r;
        GetRect(r);
        return r;
    }

protected:
    friend class TSelections;
    TSelections* FOwner = nullptr;
};

// Whole rows Top to Bottom, every column.
class TRowSelection : public TGridSelection {
public:
    TRowSelection(int32_t A, int32_t B);
    void GetRect(TGridRect& Rect) const override;
    std::unique_ptr<TGridSelection> Clone() const override;
    int32_t Top, Bottom;
};

// Whole columns Left to Right, every row.
class TColSelection : public TGridSelection {
public:
    TColSelection(int32_t A, int32_t B);
    void GetRect(TGridRect& Rect) const override;
    std::unique_ptr<TGridSelection> Clone() const override;
    int32_t Left, Right;
};

// A rectangle of cells, widened to every merged block it touches when it is read.
class TRangeSelection : public TGridSelection {
public:
    explicit TRangeSelection(const TGridRect& R);
    void GetRect(TGridRect& Rect) const override;
    std::unique_ptr<TGridSelection> Clone() const override;
    TGridRect Range;
};

// The grid's selections in order; the last one is the one the user extends. Adding and deleting are told
// to the grid.
class TSelections {
public:
    explicit TSelections(TTessarCustomGrid* Grid) : FGrid(Grid) {}
    virtual ~TSelections() = default;
    TSelections(const TSelections&) = delete;
    TSelections& operator=(const TSelections&) = delete;

    void Add(std::unique_ptr<TGridSelection> Selection, bool ClearFirst);
    void Delete(int32_t Index);
    void Clear();
    // An empty list simply gets the selection.
    void ReplaceLast(std::unique_ptr<TGridSelection> Selection);
    int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
    TGridSelection* Items(int32_t Index) const;
    TGridSelection* Last() const { return FItems.empty() ? nullptr : FItems.back().get(); }
    bool ContainsCell(TGridCoord Cell) const;
    // Copies of every selection for the same grid, announced to no one.
    std::unique_ptr<TSelections> Clone() const;
    TTessarCustomGrid* Grid() const { return FGrid; }

protected:
    virtual void Notify(TGridSelection* Selection, TSelectoinNotification Action);

private:
    TTessarCustomGrid* FGrid;
    std::vector<std::unique_ptr<TGridSelection>> FItems;
};

// ---- Extents arrays ---------------------------------------------------------------------------------------
// The sizes of a grid's columns or rows; empty means every index has the default.
using TExtents = std::vector<int32_t>;
void ModifyExtents(TExtents& Extents, int32_t Index, int32_t Amount, int32_t Default);
void UpdateExtents(TExtents& Extents, int32_t NewSize, int32_t Default);
// Indices count from 1, as the callers of the stored layout pass them.
void MoveExtent(TExtents& Extents, int32_t FromIndex, int32_t ToIndex);
bool CompareExtents(const TExtents& A, const TExtents& B);

// ---- Unit routines ----------------------------------------------------------------------------------------
// Both edges inclusive.
bool PointInRect(int32_t X, int32_t Y, const TRect& R);
// The parts of the union of two rectangles that lie in only one of them, as up to four rectangles (the
// zero rectangle where there is none).
void XorRects(const TRect& R1, const TRect& R2, TRect (&Rects)[4]);
// W is a percentage below 100 and per mille from 100 on; channels are kept within 0..255.
TColor Blend(TColor C1, TColor C2, int32_t W);
// Takes one pending message of that number off the window's queue (a quit message is posted again).
void KillMessage(HWND Wnd, UINT Msg);

// ---- Events -----------------------------------------------------------------------------------------------
using TQueryEditorModeEvent =
    std::function<void(TObject* Sender, int32_t ACol, int32_t ARow, bool& ACanShow, uint16_t AChar)>;
using TQuerySpecRegionEvent = std::function<void(TObject* Sender, int32_t X, int32_t Y, bool& ASpec)>;
using TEditButtonClickEvent = std::function<void(TObject* Sender, int32_t ACol, int32_t ARow)>;
using TMoveCurrentEvent = std::function<void(TObject* Sender, TGridCoord AOldCurrent, TGridCoord ANewCurrent,
                                             TMoveReason AMoveReason)>;
using TColWidthsChangedEvent = std::function<void(TObject* Sender, int32_t ACol)>;
using TRowHeightsChangedEvent = std::function<void(TObject* Sender, int32_t ARow)>;
using TQueryEditPropertyEvent =
    std::function<void(TObject* Sender, int32_t ACol, int32_t ARow, TEditProperty& AEditProperty)>;
using TQueryEditHideEvent = std::function<void(TObject* Sender, int32_t ACol, int32_t ARow,
                                               const std::string& AEditText, bool& ACanHide)>;
using TQueryRowChangeEvent = std::function<void(TObject* Sender, int32_t ARow, bool& ACanChange)>;
using TGridMessageEvent = std::function<void(TObject* Sender, vcl::TMessage& Msg)>;
using TQueryReadOnlyEvent = std::function<void(TObject* Sender, int32_t ACol, int32_t ARow, bool& AReadOnly)>;
using TQueryCellSizeEvent = std::function<void(TObject* Sender, int32_t ACol, int32_t ARow, int32_t& ASize)>;

using TMovedEvent = std::function<void(TObject* Sender, int32_t FromIndex, int32_t ToIndex)>;
using TGetEditEvent = std::function<void(TObject* Sender, int32_t ACol, int32_t ARow, std::string& Value)>;
using TSelectCellEvent = std::function<void(TObject* Sender, int32_t ACol, int32_t ARow, bool& CanSelect)>;
using TDrawCellEvent = std::function<void(TObject* Sender, TCanvas* ACanvas, int32_t ACol, int32_t ARow,
                                          TRect ARect, TGridDrawState AState, bool& AHandled)>;
using TQueryDragEvent = std::function<void(TObject* Sender, int32_t& AOrigin, int32_t& ADestination,
                                           TPoint AMousePt, bool& ACanDrag)>;
using TQuerySizingEvent =
    std::function<void(TObject* Sender, int32_t AIndex, TPoint AMousePt, bool& ACanSizing)>;
using TQueryExtentChangeEvent = std::function<void(TObject* Sender, int32_t AIndex, int32_t AOldSize,
                                                   int32_t ANewSize, bool& ACanChange)>;
using TSizingLineEvent = std::function<void(TObject* Sender, int32_t APos)>;
using TQueryEditStyleEvent =
    std::function<void(TObject* Sender, int32_t ACol, int32_t ARow, TEditStyle& AEditStyle)>;
using TGetDropDownListEvent = std::function<void(TObject* Sender, int32_t ACol, int32_t ARow,
                                                 vcl::TStrings* AItems, uint32_t& ADropDownRows)>;
using TBeforeDropDownListSelectedEvent = std::function<void(TObject* Sender, int32_t ACol, int32_t ARow,
                                                            vcl::TStrings* AItems, std::string& ASelItem)>;
using TDropDownListSelectedEvent =
    std::function<void(TObject* Sender, int32_t ACol, int32_t ARow, const std::string& ASelItem)>;
using TDrawListItemEvent =
    std::function<void(TObject* Sender, TCanvas* ACanvas, int32_t ACol, int32_t ARow, int32_t AIndex,
                       const TRect& ARect, vcl::TOwnerDrawState AState)>;
using TMeasureListItemEvent = std::function<void(TObject* Sender, TCanvas* ACanvas, int32_t ACol,
                                                 int32_t ARow, int32_t AIndex, int32_t& AHeight)>;
using TGetTreeViewListEvent =
    std::function<void(TObject* Sender, int32_t ACol, int32_t ARow, vcl::TTreeNodes* AItems)>;
using TQueryListStyleEvent = std::function<void(TObject* Sender, int32_t ACol, int32_t ARow,
                                                vcl::TListBoxStyle& AListStyle, int32_t& AItemHeight)>;
using TTreeViewListSelectedEvent = std::function<void(TObject* Sender, int32_t ACol, int32_t ARow,
                                                      vcl::TTreeNode* ASelected, std::string& ADisplayText)>;

// The grid's own messages for stepping through rows (the grid never sends them itself).
constexpr UINT GM_ROWUP = 2024;
constexpr UINT GM_ROWDOWN = 2025;
constexpr UINT GM_FIRSTROW = 2026;
constexpr UINT GM_LASTROW = 2027;
// Directions of TimedScroll.
constexpr unsigned sdLeft = 1, sdRight = 2, sdUp = 4, sdDown = 8;
// The identifier and period of the timer that drives drags past the edges.
constexpr UINT_PTR GridDragTimer = 1;
constexpr UINT GridDragTimerPeriod = 60;

// ---- The grid ---------------------------------------------------------------------------------------------
class TTessarCustomGrid : public vcl::TCustomControl {
public:
    explicit TTessarCustomGrid(TComponent* AOwner);
    ~TTessarCustomGrid() override;

    // ---- State (the class library publishes some of these through TTessarDrawGrid) ------------------------
    bool EditHideQueryActive = false;
    TGridCoord Anchor;
    TGridCoord Current;
    TGridCoord TopLeft;
    int32_t SizingIndex = 0, SizingPos = 0, SizingOfs = 0;
    int32_t MoveIndex = 0, MovePos = 0;
    TGridCoord MoveHitCell;
    TPoint HitTest;
    TInplaceEdit* InplaceEdit = nullptr;
    int32_t InplaceCol = -1, InplaceRow = -1;
    int32_t ColOffset = 0;
    bool DefaultDrawing = true;
    // The register of custom editors; the grid makes and frees it.
    TGridEditorFactory* EditorFactory = nullptr;
    TMoveReason MoveReason = mrProgram;
    TGridOptionExs OptionExs{goReturnKeyAsTab};
    bool ReadOnly = false;
    int32_t MovedBlockFirst = 0, MovedBlockLast = 0, MoveRangeFirst = 0, MoveRangeLast = 0,
            MoveConstraintRow = 0;
    TGridState GridState = gsNormal;
    bool DoubleBuffered = false;
    // Three-dimensional faces of fixed cells.
    bool Ctl3D = true;

    TSelections* Selections() const { return FSelections.get(); }

    // ---- Properties with setters --------------------------------------------------------------------------
    vcl::TBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(vcl::TBorderStyle v);
    bool CanEditModifyField = true;
    int32_t ColCount() const { return FColCount; }
    virtual void SetColCount(int32_t Value);
    int32_t RowCount() const { return FRowCount; }
    virtual void SetRowCount(int32_t Value);
    int32_t Col() const { return Current.X; }
    void SetCol(int32_t Value);
    int32_t Row() const { return Current.Y; }
    void SetRow(int32_t Value);
    int32_t LeftCol() const { return TopLeft.X; }
    int32_t TopRow() const { return TopLeft.Y; }
    int32_t DefaultColWidth() const { return FDefaultColWidth; }
    void SetDefaultColWidth(int32_t Value);
    int32_t DefaultRowHeight() const { return FDefaultRowHeight; }
    void SetDefaultRowHeight(int32_t Value);
    int32_t FixedCols() const { return FFixedCols; }
    void SetFixedCols(int32_t Value);
    int32_t FixedRows() const { return FFixedRows; }
    void SetFixedRows(int32_t Value);
    int32_t FixedEditCols() const { return FFixedEditCols; }
    void SetFixedEditCols(int32_t Value);
    int32_t FixedEditRows() const { return FFixedEditRows; }
    void SetFixedEditRows(int32_t Value);
    TColor FixedColor() const { return FFixedColor; }
    void SetFixedColor(TColor Value);
    int32_t GridLineWidth() const { return FGridLineWidth; }
    void SetGridLineWidth(int32_t Value);
    TColor GridLineColor() const { return FGridLineColor; }
    void SetGridLineColor(TColor Value);
    TColor BoundLineColor() const { return FBoundLineColor; }
    void SetBoundLineColor(TColor Value);
    TGridOptions Options() const { return FOptions; }
    void SetOptions(TGridOptions Value);
    vcl::TScrollStyle ScrollBars() const { return FScrollBars; }
    void SetScrollBars(vcl::TScrollStyle Value);
    bool Flat() const { return FFlat; }
    void SetFlat(bool Value);
    int32_t VisibleColCount();
    int32_t VisibleRowCount();

    int32_t ColWidths(int32_t Index) const;
    void SetColWidths(int32_t Index, int32_t Value);
    int32_t RowHeights(int32_t Index) const { return GetRowHeights(Index); }
    void SetRowHeights(int32_t Index, int32_t Value);
    const TExtents& ColWidthsArray() const { return FColWidths; }
    const TExtents& RowHeightsArray() const { return FRowHeights; }

    // ---- Layout -------------------------------------------------------------------------------------------
    void CalcDrawInfo(TGridDrawInfo& DrawInfo);
    void CalcDrawInfoXY(TGridDrawInfo& DrawInfo, int32_t UseWidth, int32_t UseHeight);
    void CalcFixedInfo(TGridDrawInfo& DrawInfo);
    TGridCoord CalcMaxTopLeft(const TGridCoord& Coord, const TGridDrawInfo& DrawInfo);
    TRect CellRect(int32_t ACol, int32_t ARow);
    TRect BoxRect(int32_t ALeft, int32_t ATop, int32_t ARight, int32_t ABottom);
    TGridCoord MouseCoord(int32_t X, int32_t Y);
    void MouseToCell(int32_t X, int32_t Y, int32_t& ACol, int32_t& ARow);
    // The left (top) pixel of a cell, 0 when it is not shown.
    static int32_t LinePos(const TGridAxisDrawInfo& AxisInfo, int32_t Line);
    static int32_t CellAt(const TGridAxisDrawInfo& AxisInfo, int32_t Pos);
    void GridRectToScreenRect(const TGridRect& AGridRect, TRect& AScreenRect, bool AIncludeLine);
    TGridRect CalcGridRect(const TRect& AScreenRect) const;

    // ---- Current cell, selections, merges -----------------------------------------------------------------
    void FocusCell(int32_t ACol, int32_t ARow, bool AMoveAnchor);
    void MoveCurrent(int32_t ACol, int32_t ARow, bool AMoveAnchor, bool AShow, bool AQueryRow,
                     bool ANewSelection);
    void MoveAnchor(const TGridCoord& NewAnchor);
    TGridRect GetSelection();
    virtual bool IsCellSelected(int32_t ACol, int32_t ARow);
    virtual void SelectionChanged(TGridSelection* ASelection, TSelectoinNotification AAction);
    virtual bool AllRowSelections();
    virtual int32_t GetMergeID(int32_t ACol, int32_t ARow);
    virtual void SetMergeID(int32_t ACol, int32_t ARow, int32_t AMergeID);
    TGridCoord MergeTopLeft(int32_t ACol, int32_t ARow);
    TGridCoord MergeBottomRight(int32_t ACol, int32_t ARow);
    TGridRect MergeRect(int32_t ACol, int32_t ARow);
    bool IsMergeOrigin(int32_t ACol, int32_t ARow);
    TGridRect ExpandToMerges(const TGridRect& R);
    // Tells the grid that GetMergeID answers otherwise than before. The paint keeps a range selection's
    // widening to merged blocks (found by walking the range's edges, which for a long range costs far more
    // than the visible cells) until the range, the counts or the options change, a column or row moves, a
    // merge id is written through the view grid's attributes, or this is called; a repaint alone keeps it.
    // Whoever changes merge answers in another way (an owner whose data changed, a grid that stores ids of
    // its own) calls this, then repaints.
    void MergesChanged() { ++FMergeStamp; }
    int32_t MergedWidth(int32_t ACol, int32_t ARow);
    int32_t MergedHeight(int32_t ACol, int32_t ARow);
    int32_t ColsWidth(int32_t First, int32_t Last, bool TrailingLine);
    int32_t RowsHeight(int32_t First, int32_t Last, bool TrailingLine);

    // ---- Invalidation (nothing happens before the window exists) ------------------------------------------
    void InvalidateCell(int32_t ACol, int32_t ARow);
    void InvalidateRow(int32_t ARow);
    void InvalidateCol(int32_t ACol);
    void InvalidateGridRect(const TGridRect& AGridRect);
    void InvalidateSelectionChange(const TGridRect& OldGridRect, const TGridRect& NewGridRect);
    void InvalidateSelection(const TGridRect& OldGridRect);
    void InvalidateSelections(const TSelections* ASelections);
    void InvalidateFocus();
    void InvalidateGrid();

    // ---- Overridable steps with their base answers --------------------------------------------------------
    virtual int32_t GetRowHeights(int32_t ARow) const;
    virtual void ChangeSize(int32_t NewColCount, int32_t NewRowCount);
    virtual void CountsChanged(int32_t, int32_t, int32_t, int32_t) {}
    virtual bool IsVectorGraphCell(int32_t, int32_t) { return false; }
    virtual int32_t GetSubPartCount(int32_t, int32_t) { return 0; }
    virtual int32_t GetSubPartIndex(int32_t, int32_t) { return 0; }
    virtual void SetSubPartIndex(int32_t, int32_t, int32_t) {}
    virtual bool GetSubPartRect(int32_t, int32_t, int32_t, std::string&, TRect&, int32_t& AHeight) {
        AHeight = 0;
        return false;
    }
    virtual int32_t GetVectorGraphCellHeight(int32_t ACol, int32_t ARow);
    virtual int32_t GetVectorGraphCellWidth(int32_t ACol, int32_t ARow);
    // The editor the grid shows over its cells; owned by the grid.
    virtual TInplaceEdit* CreateEditor();
    virtual bool CanEditShow();
    virtual bool IsSpecRegion(int32_t X, int32_t Y);
    virtual bool IsDirectEditCell(int32_t, int32_t) { return false; }
    virtual TColor GetSelectedColor(int32_t ACol, int32_t ARow);
    virtual void ColWidthChanged(int32_t ACol);
    virtual void RowHeightChanged(int32_t ARow);
    virtual void GetCellContentRect(int32_t ACol, int32_t ARow, const TRect& ACellRect, TRect& AContentRect);
    virtual void AfterDrawCell(int32_t, int32_t, TGridDrawState, const TRect&) {}
    virtual bool SelectCell(int32_t, int32_t) { return true; }
    virtual void DrawCellOverlay(int32_t, int32_t, const TRect&, TGridDrawState) {}
    virtual void PaintGrid(TCanvas* ACanvas);
    virtual void FixedRowsChanged(int32_t, int32_t) {}

    virtual bool CanEditAcceptKey(char) { return true; }
    virtual bool CanGridAcceptKey(uint16_t Key, vcl::TShiftState Shift);
    virtual bool CanEditModify() { return CanEditModifyField; }
    virtual std::string GetEditText(int32_t, int32_t) { return {}; }
    virtual void SetEditText(int32_t, int32_t, const std::string&) {}
    virtual std::string GetEditMask(int32_t, int32_t) { return {}; }
    virtual int32_t GetEditLimit() { return 0; }
    virtual void HideEditor();
    virtual void ShowEditor(uint16_t AChar = ' ');
    virtual void UpdateEdit();
    virtual bool QueryEditHide();
    virtual bool IsReadOnly(int32_t ACol, int32_t ARow);
    virtual void ColumnMoved(int32_t, int32_t) {}
    virtual bool AllowEditLineBreak() { return true; }
    virtual void EditButtonClick();
    virtual void DoMoveCurrent(const TGridCoord& AOldCurrent, TMoveReason AReason);
    virtual void QueryEditProperty(TEditProperty& AEditProperty);
    virtual bool QueryRowChange();
    virtual void EditorModeChanged();
    virtual TRowStyle GetRowStyle(int32_t) { return rsNormal; }
    virtual void RowMoved(int32_t, int32_t) {}
    virtual void DrawCellBackground(int32_t ACol, int32_t ARow, TGridDrawState AState, const TRect& ARect);
    virtual void DrawCell(int32_t ACol, int32_t ARow, TGridDrawState AState, const TRect& ARect);
    virtual void DrawCellsOverlay(int32_t ACol, int32_t ARow, int32_t StartX, int32_t StartY, int32_t StopX,
                                  int32_t StopY, const TGridDrawInfo& DrawInfo);
    virtual void SizeChanged(int32_t, int32_t) {}
    // Puts an open editor back over its cell.
    virtual void TopLeftChanged();
    virtual bool BeginColumnDrag(int32_t&, int32_t&, const TPoint&) { return true; }
    virtual bool BeginRowDrag(int32_t&, int32_t&, const TPoint&) { return true; }
    virtual bool CheckColumnDrag(int32_t& Origin, int32_t& Destination, const TPoint& MousePt);
    virtual bool CheckRowDrag(int32_t&, int32_t&, const TPoint&) { return true; }
    virtual bool EndColumnDrag(int32_t&, int32_t&, const TPoint&) { return true; }
    virtual bool EndRowDrag(int32_t&, int32_t&, const TPoint&) { return true; }
    virtual void ColWidthsChanged();
    virtual void RowHeightsChanged();
    virtual bool QueryRowSizing(int32_t, const TPoint&) { return true; }
    virtual bool QueryColSizing(int32_t, const TPoint&) { return true; }
    virtual void CancelEditor();
    // Brings the cell into view by scrolling as little as needed.
    virtual void ClampInView(const TGridCoord& Coord);

    // ---- Editor mode --------------------------------------------------------------------------------------
    bool EditorMode() const { return FEditorMode; }
    void SetEditorMode(bool Value);
    // The editor's text while it is shown for the current cell, else empty.
    std::string GetEditorText();
    void SetEditorText(const std::string& Value);
    // The grid is the control the keys go to (the form's active control, or the focus lies inside it).
    bool IsActiveControl();
    virtual void QueryEditorMode(bool& ACanShow, uint16_t AChar);
    // Opens the editor and hands it the typed character.
    void ShowEditorChar(uint16_t AChar);
    // Writes the text back (when the editor holds a cell) and hides the editor.
    void HideEdit();
    void UpdateText();
    // Binds the editor to the current cell and loads it.
    void UpdateEditor();
    // The editor's place for the current cell: the content rectangle, or the line of a vector-graph part
    // (whose width is measured on PartText when one is given, else on the editor's text).
    bool EditorRect(TRect& ARect, bool APartText);
    // The sub-part of a vector-graph cell under a client point, -1 when none.
    int32_t SubPartAt(int32_t ACol, int32_t ARow, int32_t X, int32_t Y);
    // Hooks the editor asks about the current cell.
    virtual TEditStyle GetEditStyle();
    void GetEditProperty(TEditProperty& AProperty);
    virtual void GetDropDownList(vcl::TStrings* AItems, uint32_t& ADropDownRows);
    virtual void BeforeDropDownListSelected(TObject* ASender, vcl::TStrings* AItems, std::string& ASelItem);
    virtual void DropDownListSelected(TObject* ASender, const std::string& ASelItem);
    void DrawListItem(vcl::TWinControl* Control, int32_t Index, const TRect& Rect,
                      vcl::TOwnerDrawState State);
    void MeasureListItem(vcl::TWinControl* Control, int32_t Index, int32_t& Height);
    virtual void GetTreeViewList(vcl::TTreeNodes* AItems);
    virtual void TreeViewListSelected(int32_t ACol, int32_t ARow, vcl::TTreeNode* ASelected,
                                      std::string& ADisplayText);

    // ---- Scrolling, sizing and moving ---------------------------------------------------------------------
    void MoveTopLeft(int32_t ALeft, int32_t ATop);
    void TopLeftMoved(const TGridCoord& OldTopLeft);
    void ScrollData(int32_t DX, int32_t DY);
    void ModifyScrollBar(UINT ScrollBar, UINT ScrollCode, UINT Pos, bool UseRightToLeft);
    void UpdateScrollPos();
    void UpdateScrollRange();
    virtual void AdjustSize(int32_t Index, int32_t Amount, bool Rows);
    virtual void CalcSizingState(int32_t X, int32_t Y, TGridState& State, int32_t& Index, int32_t& ASizingPos,
                                 int32_t& ASizingOfs, TGridDrawInfo& DrawInfo);
    void DrawSizingLine(const TGridDrawInfo& DrawInfo);
    void DrawMove();
    virtual void MoveColumn(int32_t FromIndex, int32_t ToIndex);
    virtual void MoveRow(int32_t FromIndex, int32_t ToIndex);
    virtual void DeleteColumn(int32_t ACol);
    virtual void DeleteRow(int32_t ARow);
    virtual void InsertRow(int32_t ARow);
    virtual void TimedScroll(unsigned Direction);
    // Ends any mouse operation.
    void CancelMode();
    virtual void ColBorderDblClick(int32_t, int32_t) {}
    // Ends a drag of the control: erases a move line, stops the timer, back to normal.
    virtual void DoEndDrag();
    void WndProc(vcl::TMessage& Message) override;
    // The row message 2026 would choose (or -1 when every row is hidden), and 2027's.
    int32_t FirstVisibleEditableRow();
    int32_t LastVisibleEditableRow();

    // ---- Lifecycle ----------------------------------------------------------------------------------------
    void Initialize();
    void Loaded() override;
    // Streams "ColWidths" and "RowHeights" when they were written (or differ from the ancestor's).
    virtual void DefineProperties(vcl::TFiler* Filer);

    // ---- Events -------------------------------------------------------------------------------------------
    TQueryEditorModeEvent OnQueryEditorMode;
    TQuerySpecRegionEvent OnQuerySpecRegion;
    TEditButtonClickEvent OnEditButtonClick;
    TMoveCurrentEvent OnMoveCurrent;
    TColWidthsChangedEvent OnColWidthsChanged;
    TRowHeightsChangedEvent OnRowHeightsChanged;
    TQueryEditPropertyEvent OnQueryEditProperty;
    TQueryEditHideEvent OnQueryEditHide;
    TQueryRowChangeEvent OnQueryRowChange;
    vcl::TNotifyEvent OnEditorModeChanged;
    TGridMessageEvent OnGridMessage;
    TQueryReadOnlyEvent OnQueryReadOnly;
    TQueryCellSizeEvent OnQueryVectorGraphCellHeight;
    TQueryCellSizeEvent OnQueryVectorGraphCellWidth;
    TQueryExtentChangeEvent OnQueryColWidthsChanged;
    TQueryExtentChangeEvent OnQueryRowHeightsChanged;
    TSizingLineEvent OnDrawColSizingLine;
    TSizingLineEvent OnDrawRowSizingLine;
    TQueryEditStyleEvent OnQueryEditStyle;
    TGetDropDownListEvent OnGetDropDownList;
    TBeforeDropDownListSelectedEvent OnBeforeDropDownListSelected;
    TDropDownListSelectedEvent OnDropDownListSelected;
    TDrawListItemEvent OnDrawListItem;
    TMeasureListItemEvent OnMeasureListItem;
    TGetTreeViewListEvent OnGetTreeViewList;
    TTreeViewListSelectedEvent OnTreeViewListSelected;
    TQueryListStyleEvent OnQueryListStyle;

protected:
    // The editor hands the grid its keys.
    friend class TInplaceEdit;
    void KeyDown(uint16_t& Key, vcl::TShiftState Shift) override;
    void KeyPress(char& Key) override;
    void MouseDown(vcl::TMouseButton Button, vcl::TShiftState Shift, int32_t X, int32_t Y) override;
    void MouseMove(vcl::TShiftState Shift, int32_t X, int32_t Y) override;
    void MouseUp(vcl::TMouseButton Button, vcl::TShiftState Shift, int32_t X, int32_t Y) override;
    bool DoMouseWheelDown(vcl::TShiftState Shift, TPoint MousePos) override;
    bool DoMouseWheelUp(vcl::TShiftState Shift, TPoint MousePos) override;
    void DoExit() override;

    void CreateParams(vcl::TCreateParams& Params) override;
    void Paint() override;
    // The canvas the paint in progress draws on.
    TCanvas* DrawCanvas() const { return FDrawCanvas; }
    int32_t FirstEditableCol() const { return FFixedCols - FFixedEditCols; }
    int32_t FirstEditableRow() const { return FFixedRows - FFixedEditRows; }
    // Draws the lines of one cell (bottom and right) in the colour given.
    void DrawCellLines(int32_t ACol, int32_t ARow, TGridDrawState AState, const TRect& ARect,
                       TColor ALineColor);
    void DrawCells(int32_t ACol, int32_t ARow, int32_t StartX, int32_t StartY, int32_t StopX, int32_t StopY,
                   TGridDrawState IncludeState, const TGridDrawInfo& DrawInfo);

    TExtents FColWidths;
    TExtents FRowHeights;

private:
    void CalcAxis(TGridAxisDrawInfo& Axis, int32_t Extent) const;
    void CalcFixedAxis(TGridAxisDrawInfo& Axis, bool Rows);
    bool InvalidationPossible() const;
    void InvalidateScreenRect(const TRect& R);
    bool MergingOn() const { return FOptions.Contains(goCellMerge); }
    // A selection's cells as painted: a range widened to merged blocks is kept until the merges or the
    // range change.
    TGridRect ShownRect(const TGridSelection* Selection);
    // Whether the cell of a merged block paints the block in the area that starts at (AreaCol, AreaRow).
    bool PaintsBlock(int32_t ACol, int32_t ARow, int32_t AreaCol, int32_t AreaRow, const TGridRect& Block);
    void DrawRaisedFrame(int32_t ACol, int32_t ARow, TGridDrawState AState, const TRect& ARect,
                         const TGridDrawInfo& DrawInfo);
    // Input helpers.
    void ChangeStep(int32_t OldTopLeftX, int32_t OldTopLeftY, const TGridDrawInfo* OldInfo);
    void PixelScroll(UINT ScrollCode, UINT Pos);
    void UpdateHorzRange(int32_t Width, int32_t Height);
    void UpdateVertRange(int32_t Width, int32_t Height);
    void SizingDrop(const TPoint& MousePt);
    void MoveStep(int32_t X, int32_t Y);
    void MoveDrop(const TPoint& MousePt);
    void BeginMove(const TGridCoord& Cell, const TPoint& MousePt);
    bool HeaderSelection(vcl::TShiftState Shift, const TGridCoord& Cell);
    void DragTimerTick();
    void StartDragTimer();
    void StopDragTimer();
    // Runs a drawing on a canvas over the window (outside a paint); nothing without a window.
    void WithWindowCanvas(const std::function<void(TCanvas*)>& Draw);
    bool IsEditorWindow(HWND Wnd) const;
    // Whether a cell is passed over by key and wheel moves, down a column or along a row.
    bool SkippableInColumn(int32_t ACol, int32_t ARow);
    bool SkippableInRow(int32_t ACol, int32_t ARow);
    void LimitKeyTarget(uint16_t Key, vcl::TShiftState Shift, TGridCoord& NewCurrent);
    void TabStep(vcl::TShiftState Shift, TGridCoord& NewCurrent);
    bool FTimerRunning = false;
    bool FEditorMode = false;
    bool FScrollRangePending = true;

    vcl::TBorderStyle FBorderStyle = vcl::bsSingle;
    int32_t FColCount = 5;
    int32_t FRowCount = 5;
    int32_t FDefaultColWidth = 64;
    int32_t FDefaultRowHeight = 18;
    int32_t FFixedCols = 1;
    int32_t FFixedRows = 1;
    int32_t FFixedEditCols = 0;
    int32_t FFixedEditRows = 0;
    TColor FFixedColor = vcl::clBtnFace;
    int32_t FGridLineWidth = 1;
    TColor FGridLineColor = 0xC0C0C0;
    TColor FBoundLineColor = 0;
    TGridOptions FOptions = DefaultGridOptions;
    vcl::TScrollStyle FScrollBars = vcl::ssBoth;
    bool FFlat = false;
    std::unique_ptr<TSelections> FSelections;
    TCanvas* FDrawCanvas = nullptr;
    bool FPainting = false;
    std::vector<TGridRect> FPaintSelectionRects;
    uint64_t FMergeStamp = 0;
    uint64_t FWidenedStamp = 0;
    std::vector<std::pair<TGridRect, TGridRect>> FWidened; // range, widened
    UINT FFrameFlags1 = 0;
    UINT FFrameFlags2 = 0;
};

// The publishing grid: its steps fire its events.
class TTessarDrawGrid : public TTessarCustomGrid {
public:
    using TTessarCustomGrid::TTessarCustomGrid;

    TMovedEvent OnColumnMoved;
    TMovedEvent OnRowMoved;
    TGetEditEvent OnGetEditMask;
    TGetEditEvent OnGetEditText;
    TSelectCellEvent OnSelectCell;
    TDrawCellEvent OnDrawCell;
    vcl::TNotifyEvent OnTopLeftChanged;
    TQueryDragEvent OnQueryBeginColumnDrag;
    TQueryDragEvent OnQueryBeginRowDrag;
    TQueryDragEvent OnQueryCheckColumnDrag;
    TQueryDragEvent OnQueryCheckRowDrag;
    TQueryDragEvent OnQueryEndColumnDrag;
    TQueryDragEvent OnQueryEndRowDrag;
    TQuerySizingEvent OnQueryColSizing;
    TQuerySizingEvent OnQueryRowSizing;

    void ColumnMoved(int32_t FromIndex, int32_t ToIndex) override;
    void RowMoved(int32_t FromIndex, int32_t ToIndex) override;
    std::string GetEditMask(int32_t ACol, int32_t ARow) override;
    std::string GetEditText(int32_t ACol, int32_t ARow) override;
    bool SelectCell(int32_t ACol, int32_t ARow) override;
    void DrawCell(int32_t ACol, int32_t ARow, TGridDrawState AState, const TRect& ARect) override;
    virtual bool DoDrawCell(int32_t ACol, int32_t ARow, TGridDrawState AState, const TRect& ARect);
    void TopLeftChanged() override;
    bool BeginColumnDrag(int32_t& Origin, int32_t& Destination, const TPoint& MousePt) override;
    bool BeginRowDrag(int32_t& Origin, int32_t& Destination, const TPoint& MousePt) override;
    bool CheckColumnDrag(int32_t& Origin, int32_t& Destination, const TPoint& MousePt) override;
    bool CheckRowDrag(int32_t& Origin, int32_t& Destination, const TPoint& MousePt) override;
    bool EndColumnDrag(int32_t& Origin, int32_t& Destination, const TPoint& MousePt) override;
    bool EndRowDrag(int32_t& Origin, int32_t& Destination, const TPoint& MousePt) override;
    bool QueryColSizing(int32_t AIndex, const TPoint& MousePt) override;
    bool QueryRowSizing(int32_t AIndex, const TPoint& MousePt) override;
};

} // namespace rebarscope
