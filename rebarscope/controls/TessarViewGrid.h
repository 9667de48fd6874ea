// The view grid: a grid that holds no cell contents. Every text and attribute of a cell is asked of the
// owner through events when it is needed, and every edit goes back through events. On top of the editable
// grid it has rows that form a tree, Boolean cells that toggle, a tag per row and column, automatic column
// widths, row numbers and column letters, and a red mark on commented cells. TTessarViewGrid publishes it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/vcl/ImgList.h"
#include "platform/vcl/StdCtrls.h"
#include "rebarscope/controls/TessarGrid.h"

namespace rebarscope {

class TRichSymbolDraw;
class TTessarCustomViewGrid;

// The text part of a comment's callout, inside a frame of 4 pixels: one black outside, three of the
// callout's colour within.
class TCustomCommentMemo : public vcl::TCustomMemo {
public:
    explicit TCustomCommentMemo(TComponent* AOwner);

protected:
    void Dispatch(vcl::TMessage& Message) override;
    void PaintWindow(HDC DC) override;
};

// A comment's callout beside its cell: a leader from the cell's corner, the memo with the text and a
// shadow. It lives on the grid.
class TCustomCommentBox : public vcl::TGraphicControl {
public:
    explicit TCustomCommentBox(TTessarCustomViewGrid* AGrid);
    // Shows the text with the box's top-left corner at Pos (grid client coordinates).
    void ShowAt(const std::string& Text, TPoint Pos);
    // Shows or hides the box and its memo together.
    void SetBoxVisible(bool Value);
    TCustomCommentMemo* Memo() const { return FMemo; }

protected:
    void Paint() override;

private:
    void PlaceMemo();
    TCustomCommentMemo* FMemo = nullptr;
    TPoint FLastPos;
    TPoint FLastMouse;
    TTessarCustomViewGrid* FGrid;
};

// The readout of a size while a border is dragged: a read-only popup the mouse passes through.
class TCustomHintBox : public vcl::TCustomEdit {
public:
    explicit TCustomHintBox(TComponent* AOwner);
    // The text, with the box as wide as the text and 10 pixels.
    void SetHintText(const std::string& Value);
    void ShowAt(TPoint ScreenPos);
    void HideHint();
    bool Shown() const;

protected:
    void CreateParams(vcl::TCreateParams& Params) override;
    void Dispatch(vcl::TMessage& Message) override;
    void PaintWindow(HDC DC) override;

private:
    TPoint FLastPos;
    TPoint FLastMouse;
};

enum class TCellAttribute {
    caFontName,
    caFontSize,
    caFontColor,
    caFontStyles,
    caBackColor,
    caRightLine,
    caBottomLine,
    caDiagonal,
    caAntiDiagonal,
    caHorzAlign,
    caVertAlign,
    caDataType,
    caMergeID,
    caStyle,
    caFormat,
    caHorzMargin,
    caVertMargin,
    caHandleSymbol,
    caImageIndex,
    caImageLayout,
    caShowComment,
    caComment,
};
using TCellAttributes = vcl::TSet<TCellAttribute>;
using enum TCellAttribute;

// Data types of cells.
constexpr uint8_t dtText = 0;
constexpr uint8_t dtBoolean = 1; // "T..." or "t..." true, "F..." or "f..." false, a check box
constexpr uint8_t dtRight = 2;
constexpr uint8_t dtCentre = 4;
constexpr uint8_t dtVectorGraph = 5;
constexpr uint8_t dtRichText = 6;

// Everything the owner may say about a cell; the grid fills the defaults before each query.
struct TCellAttrInfo {
    std::string FontName;
    int32_t FontSize = 9;
    TColor FontColor = vcl::clWindowText;
    vcl::TFontStyles FontStyles;
    TColor BackColor = vcl::clWindow;
    uint8_t RightLine = 0; // widths in pixels
    uint8_t BottomLine = 0;
    uint8_t Diagonal = 0;     // top-left to bottom-right
    uint8_t AntiDiagonal = 0; // top-right to bottom-left
    uint8_t HorzAlign = 0;    // 0 by data type, 1 left, 2 right, 3 centre
    uint8_t VertAlign = 3;    // 0 by data type, 1 top, 2 bottom, 3 centre
    uint8_t DataType = 0;
    int32_t MergeID = 0;
    int32_t Style = 1;
    std::string Format;
    uint8_t HorzMargin = 2;
    uint8_t VertMargin = 2;
    bool HandleSymbol = false;
    int32_t ImageIndex = -1;
    uint8_t ImageLayout = 0; // 0 left, 1 right, 2 top, 3 bottom
    bool ShowComment = false;
    std::string Comment;
    int32_t Reserved = 0;
};

using TQueryCellValueEvent =
    std::function<void(TObject* Sender, int32_t ACol, int32_t ARow, std::string& AValue)>;
using TUpdateCellValueEvent =
    std::function<void(TObject* Sender, int32_t ACol, int32_t ARow, const std::string& AValue)>;
using TQueryCellAttributeEvent = std::function<void(
    TObject* Sender, int32_t ACol, int32_t ARow, TCellAttributes ACellAttrs, TCellAttrInfo& ACellAttrInfo)>;
using TUpdateCellAttributeEvent =
    std::function<void(TObject* Sender, int32_t ACol, int32_t ARow, TCellAttributes ACellAttrs,
                       const TCellAttrInfo& ACellAttrInfo)>;
using TQueryRowLevelEvent = std::function<void(TObject* Sender, int32_t ARow, uint8_t& ALevel)>;
using TQueryRowParentEvent = std::function<void(TObject* Sender, int32_t ARow, int32_t& AParentRow)>;
using TQueryRowExpandedEvent = std::function<void(TObject* Sender, int32_t ARow, bool& AExpanded)>;
using TUpdateRowExpandedEvent = std::function<void(TObject* Sender, int32_t ARow, bool AExpanded)>;
using TQueryRowStyleEvent = std::function<void(TObject* Sender, int32_t ARow, TRowStyle& ARowStyle)>;
using TDrawCellBackImageEvent = std::function<void(TObject* Sender, TCanvas* ACanvas, int32_t ACol,
                                                   int32_t ARow, TRect ARect, TGridDrawState AState)>;
using TSelectionChangedEvent =
    std::function<void(TObject* Sender, TGridSelection* ASelection, TSelectoinNotification Action)>;

extern const char* const SInvalidRowIndex;
extern const char* const SInvalidColIndex;

class TTessarCustomViewGrid : public TTessarDrawGrid {
public:
    explicit TTessarCustomViewGrid(TComponent* AOwner);
    ~TTessarCustomViewGrid() override;

    // ---- Properties ---------------------------------------------------------------------------------------
    bool IsTree() const { return FIsTree; }
    void SetIsTree(bool Value);
    bool DirectEditBool = true;
    uint8_t CellHorzMargin() const { return FCellHorzMargin; }
    void SetCellHorzMargin(uint8_t Value);
    uint8_t CellVertMargin() const { return FCellVertMargin; }
    void SetCellVertMargin(uint8_t Value);
    vcl::TCustomImageList* Images() const { return FImages; }
    void SetImages(vcl::TCustomImageList* Value);
    bool ShowComment = true;

    // ---- Values and attributes ----------------------------------------------------------------------------
    virtual void GetCellValue(int32_t ACol, int32_t ARow, std::string& Value);
    virtual void SetCellValue(int32_t ACol, int32_t ARow, const std::string& Value);
    virtual void GetCellAttribute(int32_t ACol, int32_t ARow, TCellAttrInfo& Info, TCellAttributes Mask);
    virtual void SetCellAttribute(int32_t ACol, int32_t ARow, const TCellAttrInfo& Info,
                                  TCellAttributes Mask);
    bool InGrid(int32_t ACol, int32_t ARow) const {
        return ACol >= 0 && ARow >= 0 && ACol < ColCount() && ARow < RowCount();
    }
    uint8_t DataTypeOf(int32_t ACol, int32_t ARow);

    // ---- Tree rows ----------------------------------------------------------------------------------------
    virtual bool GetRowExpanded(int32_t ARow);
    virtual void SetRowExpanded(int32_t ARow, bool Value);
    bool RowExpanded(int32_t ARow) { return GetRowExpanded(ARow); }
    // Raises SInvalidRowIndex for a row outside the grid.
    void SetRowExpandedChecked(int32_t ARow, bool Value);
    virtual uint8_t GetRowLevel(int32_t ARow);
    virtual bool IsTreeColumn(int32_t ACol);
    // The parent row, -1 for none.
    int32_t GetParentRow(int32_t ARow);
    bool HasChildren(int32_t ARow);
    // The rows after ARow that lie deeper than it, one after the other.
    int32_t DescendantCount(int32_t ARow);
    // Whether a later row of the same parent has a height.
    bool HasLaterVisibleSibling(int32_t ARow);
    // The tree row whose button lies under a client point, -1 when none.
    int32_t TreeButtonAt(int32_t X, int32_t Y);

    // ---- Tags ---------------------------------------------------------------------------------------------
    int32_t GetColTag(int32_t Index) const;
    void SetColTag(int32_t Index, int32_t Value);
    int32_t GetRowTag(int32_t Index) const;
    void SetRowTag(int32_t Index, int32_t Value);
    virtual int32_t GetSymbolScale(int32_t, int32_t) { return 100; }

    // ---- Numbering ----------------------------------------------------------------------------------------
    // The number a cell of the row-number column shows ("" for none), and the letters of a column.
    std::string RowNumberText(int32_t ARow) const;
    static std::string ColumnLetters(int32_t ACol);
    // Whether the cell shows a row number or column letters instead of its value; the text to show.
    bool NumberingText(int32_t ACol, int32_t ARow, std::string& Text) const;

    // ---- Comments and the size readout --------------------------------------------------------------------
    TCustomCommentBox* CommentBox() const { return FCommentBox; }
    TCustomHintBox* HintBox() const { return FHintBox; }
    // The readout of the border drag in progress.
    std::string SizingHintText();
    void HideHints();

    // ---- The width a column needs for its widest cell -----------------------------------------------------
    int32_t AutoColWidth(int32_t ACol);

    // ---- Overrides of the base grid -----------------------------------------------------------------------
    int32_t GetMergeID(int32_t ACol, int32_t ARow) override;
    void SetMergeID(int32_t ACol, int32_t ARow, int32_t AMergeID) override;
    int32_t GetRowHeights(int32_t ARow) const override;
    bool IsVectorGraphCell(int32_t ACol, int32_t ARow) override;
    void GetCellContentRect(int32_t ACol, int32_t ARow, const TRect& ACellRect, TRect& AContentRect) override;
    std::string GetEditText(int32_t ACol, int32_t ARow) override;
    void SetEditText(int32_t ACol, int32_t ARow, const std::string& Value) override;
    void QueryEditorMode(bool& ACanShow, uint16_t AChar) override;
    bool IsSpecRegion(int32_t X, int32_t Y) override;
    bool IsDirectEditCell(int32_t X, int32_t Y) override;
    void SelectionChanged(TGridSelection* ASelection, TSelectoinNotification AAction) override;
    TRowStyle GetRowStyle(int32_t ARow) override;
    void MoveColumn(int32_t FromIndex, int32_t ToIndex) override;
    void MoveRow(int32_t FromIndex, int32_t ToIndex) override;
    void ColBorderDblClick(int32_t X, int32_t Y) override;
    void CountsChanged(int32_t OldColCount, int32_t NewColCount, int32_t OldRowCount,
                       int32_t NewRowCount) override;
    void DrawCell(int32_t ACol, int32_t ARow, TGridDrawState AState, const TRect& ARect) override;
    void DrawCellBackground(int32_t, int32_t, TGridDrawState, const TRect&) override {}
    void DrawCellsOverlay(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                          const TGridDrawInfo&) override {}
    void WndProc(vcl::TMessage& Message) override;
    void Loaded() override;

    // ---- Events -------------------------------------------------------------------------------------------
    TSelectionChangedEvent OnSelectionChanged;
    TQueryCellAttributeEvent OnQueryCellAttribute;
    TUpdateCellAttributeEvent OnUpdateCellAttribute;
    TQueryCellValueEvent OnQueryCellValue;
    TUpdateCellValueEvent OnUpdateCellValue;
    TQueryRowExpandedEvent OnQueryRowExpanded;
    TUpdateRowExpandedEvent OnUpdateRowExpanded;
    TQueryRowLevelEvent OnQueryRowLevel;
    TDrawCellBackImageEvent OnDrawCellBackImage;
    TQueryRowStyleEvent OnQueryRowStyle;
    TQueryRowParentEvent OnQueryRowParent;

protected:
    void MouseDown(vcl::TMouseButton Button, vcl::TShiftState Shift, int32_t X, int32_t Y) override;
    void MouseMove(vcl::TShiftState Shift, int32_t X, int32_t Y) override;
    void MouseUp(vcl::TMouseButton Button, vcl::TShiftState Shift, int32_t X, int32_t Y) override;
    void Notification(TComponent* AComponent, vcl::TOperation Operation) override;

private:
    void ToggleBool(int32_t ACol, int32_t ARow);
    void UpdateComment(int32_t X, int32_t Y);
    void PlaceSizingHint(int32_t X, int32_t Y);
    // The check box of a Boolean cell in its content rectangle.
    TRect CheckBoxRect(const TRect& AContent) const;
    TRect CellContent(int32_t ACol, int32_t ARow, const TRect& ACellRect);
    // Painting steps of one cell.
    void PaintBackground(int32_t ACol, int32_t ARow, TGridDrawState AState, const TRect& ARect, bool ASplit);
    void PaintLines(int32_t ACol, int32_t ARow, TGridDrawState AState, const TRect& ARect, bool ASplit);
    void PaintImage(int32_t ACol, int32_t ARow, TRect& ARect);
    void PaintCheckBox(const std::string& Text, const TRect& ARect);
    void PaintText(int32_t ACol, int32_t ARow, const std::string& Text, uint8_t AHorzAlign,
                   const TRect& ARect);
    void PaintTreeCell(int32_t ACol, int32_t ARow, const std::string& Text, const TRect& ARect);
    void PaintCommentMark(int32_t ACol, int32_t ARow, const TRect& ARect);
    TColor CellBackColor(int32_t ACol, int32_t ARow, TGridDrawState AState);
    // Line pen of a width through the grid's pen rule.
    void DrawLine(TColor AColor, int32_t AWidth, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2);
    void CheckRow(int32_t Index) const;
    void CheckCol(int32_t Index) const;

    std::vector<int32_t> FColTags;
    std::vector<int32_t> FRowTags;
    std::vector<bool> FExpanded;
    bool FIsTree = false;
    uint8_t FCellHorzMargin = 2;
    uint8_t FCellVertMargin = 2;
    TRichSymbolDraw* FRichDraw = nullptr; // owned as a component of the grid
    vcl::TCustomImageList* FImages = nullptr;
    bool FCommentMarks = true;
    TCustomCommentBox* FCommentBox = nullptr; // owned as components of the grid
    bool FSizingHints = true;
    TCustomHintBox* FHintBox = nullptr;
};

class TTessarViewGrid : public TTessarCustomViewGrid {
public:
    using TTessarCustomViewGrid::TTessarCustomViewGrid;
};

// Lines of a text as they fit a width in a font: split at line breaks, each line cut after the longest prefix
// that fits, never inside a double-byte character.
std::vector<std::string> CutTextLines(TCanvas* Canvas, const std::string& Text, int32_t Width);

} // namespace rebarscope
