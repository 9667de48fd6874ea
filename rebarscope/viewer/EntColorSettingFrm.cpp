// The element colour dialog.
#include "rebarscope/viewer/EntColorSettingFrm.h"

#include <algorithm>

#include "platform/vcl/SysUtils.h"
#include "rebarscope/geometry/UIUtils.h"
#include "rebarscope/model/EntColorTable.h"
#include "rebarscope/viewer/FormLayout.h"

namespace rebarscope {

// The dialog edits a private copy of the colour table. Execute fills Rows from the caller's data
// set, sizes the grid to them and runs the form modally. The grid stores no text of its own: its
// callbacks read and write Rows directly, with grid row n showing Rows[n - 1] below the header. OK
// copies differing colours into the data set and sends it to the user data server, while Cancel
// leaves both untouched. Reset only reloads Rows from the system defaults, so it too takes effect
// on OK.
TEntColorSettingForm* EntColorSettingForm = nullptr;

// The type is compared at full width, so 263 is not taken for 7 although both share the same low
// byte. A type outside 0 to 255 is never excluded.
bool IsExcludedColorType(int32_t EntTypeID) {
    static constexpr int32_t excluded[] = {7,  9,  19, 22, 35, 36, 37, 38, 39, 40, 41,
                                           43, 46, 47, 49, 63, 64, 66, 68, 69, 70, 71};
    return EntTypeID >= 0 && EntTypeID < 256 &&
           std::find(std::begin(excluded), std::end(excluded), EntTypeID) != std::end(excluded);
}

namespace {

// The hint is taken from the caption, so the caption must be set before this is called.
void SetButtonFont(vcl::TButton* Button) {
    Button->Font()->SetName("宋体");
    Button->Font()->SetHeight(-12);
    Button->Font()->SetCharset(GB2312_CHARSET);
    Button->Hint = Button->Caption();
    Button->ShowHint = true;
}

} // namespace

TEntColorSettingForm::TEntColorSettingForm(vcl::TComponent* AOwner) : vcl::TForm(AOwner) {
    SetCaption("设置颜色");
    Position = vcl::TPosition::poScreenCenter;
    BorderStyle = vcl::TFormBorderStyle::bsDialog;
    SetClientWidth(335);
    SetClientHeight(417);
    Font()->SetName("MS Sans Serif");

    // With a client height of 417 the lower panel starts at 375 and the upper one ends at 373,
    // which leaves the 2 pixels between them.
    const int32_t w = ClientWidth(), h = ClientHeight();
    // The buttons' panel at the bottom, a 2-pixel splitter above it, the grid's panel over the rest.
    Panel1 = Place<vcl::TPanel>(this, 0, h - 42, w, 42);
    btnReset = Place<vcl::TButton>(Panel1, 6, 11, 75, 25);
    btnReset->SetCaption("恢复默认值");
    btnOK = Place<vcl::TButton>(Panel1, 176, 11, 74, 25);
    btnOK->SetCaption("确定");
    btnCancel = Place<vcl::TButton>(Panel1, 254, 11, 74, 25);
    btnCancel->SetCaption("取消");
    for (vcl::TButton* b : {btnReset, btnOK, btnCancel})
        SetButtonFont(b);
    Panel2 = Place<vcl::TPanel>(this, 0, 0, w, h - 44);
    gvgColorSetGrid = new TTessarViewGrid(Panel2);
    gvgColorSetGrid->SetParent(Panel2);
    gvgColorSetGrid->SetAlign(vcl::alClient);
    gvgColorSetGrid->Font()->SetName("宋体");
    gvgColorSetGrid->Font()->SetHeight(-12);
    gvgColorSetGrid->Font()->SetCharset(GB2312_CHARSET);
    gvgColorSetGrid->SetColCount(3);
    gvgColorSetGrid->SetColWidths(0, 20);
    gvgColorSetGrid->SetColWidths(1, 150);
    gvgColorSetGrid->SetColWidths(2, 128);
    gvgColorSetGrid->ReadOnly = false;
    gvgColorSetGrid->SetOptions({goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect,
                                 goDrawFocusSelected, goColSizing, goColMoving, goEditing, goTabs,
                                 goThumbTracking, goColDblClickMaxWidth, goCellMerge, goAutoThemeAdapt,
                                 goAllowCheckBoxGrayed, goBoolClickBoxSwitch});

    // Row 0 gives the headings and row n gives Rows[n - 1]; column 0 shows the row number. A cell
    // beyond the rows gets an empty string, so the grid may ask while its row count and Rows
    // differ.
    gvgColorSetGrid->OnQueryCellValue = [this](vcl::TObject*, int32_t ACol, int32_t ARow,
                                               std::string& Value) {
        Value.clear();
        if (ARow == 0) {
            Value = ACol == 1 ? "构件类型" : ACol == 2 ? "构件颜色" : "";
        } else if (ARow <= static_cast<int32_t>(Rows.size())) {
            const T3DEntColor& r = *Rows[static_cast<size_t>(ARow - 1)];
            Value = ACol == 0   ? std::to_string(ARow)
                    : ACol == 1 ? r.Description
                    : ACol == 2 ? std::to_string(r.EntColor)
                                : "";
        }
    };
    // Only the colour column of an existing row is stored. The edit changes the dialog's copy, not
    // the data set.
    gvgColorSetGrid->OnUpdateCellValue = [this](vcl::TObject*, int32_t ACol, int32_t ARow,
                                                const std::string& Value) {
        if (ACol != 2 || ARow < 1 || ARow > static_cast<int32_t>(Rows.size())) return;
        // Not a number: the conversion error says so and the row keeps its colour.
        Rows[static_cast<size_t>(ARow - 1)]->EntColor = vcl::StrToInt(vcl::Trim(Value));
    };
    gvgColorSetGrid->OnQueryEditStyle = [](vcl::TObject*, int32_t ACol, int32_t, TEditStyle& AStyle) {
        if (ACol == 2) AStyle = esColorList;
    };
    // This limits editing to column 2 below the header, although the grid as a whole is editable.
    gvgColorSetGrid->OnQueryReadOnly = [](vcl::TObject*, int32_t ACol, int32_t ARow, bool& AReadOnly) {
        AReadOnly = !(ACol == 2 && ARow >= 1);
    };
    // Colour cells are painted as a black-framed swatch instead of their number. Other cells
    // return with AHandled unchanged, which leaves them to the grid.
    gvgColorSetGrid->OnDrawCell = [this](vcl::TObject*, TCanvas* Canvas, int32_t ACol, int32_t ARow,
                                         TRect ARect, TGridDrawState, bool& AHandled) {
        if (ACol != 2 || ARow < 1 || ARow > static_cast<int32_t>(Rows.size())) return;
        // The canvas belongs to the grid, so its pen and brush are remembered here and put back
        // after the swatch is drawn.
        const TColor pen = Canvas->Pen()->Color(), brush = Canvas->Brush()->Color();
        const int32_t width = Canvas->Pen()->Width();
        Canvas->Pen()->SetColor(vcl::clBlack);
        Canvas->Pen()->SetWidth(1);
        // The cast to 32 bits drops the sign extension of the stored value: -1 becomes 0xFFFFFFFF.
        Canvas->Brush()->SetColor(
            static_cast<TColor>(static_cast<uint32_t>(Rows[static_cast<size_t>(ARow - 1)]->EntColor)));
        Canvas->Rectangle(SwatchRect(ARect));
        Canvas->Pen()->SetColor(pen);
        Canvas->Pen()->SetWidth(width);
        Canvas->Brush()->SetColor(brush);
        AHandled = true;
    };
    btnOK->OnClick = [this](vcl::TObject* s) { btnOKClick(s); };
    btnCancel->OnClick = [this](vcl::TObject* s) { btnCancelClick(s); };
    btnReset->OnClick = [this](vcl::TObject* s) { btnResetClick(s); };
    EntColorSettingForm = this;
}

TEntColorSettingForm::~TEntColorSettingForm() {
    // A newer form may have taken over the pointer, and then it must stay.
    if (EntColorSettingForm == this) EntColorSettingForm = nullptr;
}

TRect TEntColorSettingForm::SwatchRect(const TRect& Cell) {
    return {Cell.Left + 4, Cell.Top + 2, Cell.Right - 4, Cell.Bottom - 2};
}

// The form lives only for this call and is freed on return. Colors is borrowed and must outlive
// the call; when it is null the grid shows just its header and OK has nothing to write.
int32_t TEntColorSettingForm::Execute(ComPtr<ISysDataSvr> SysDataSvr, ComPtr<IUserDataSvr> UserDataSvr,
                                      int32_t UserID, vcl::TClientDataSet* Colors) {
    auto form = vcl::CreateOwned<TEntColorSettingForm>(nullptr);
    form->SysDataSvr = std::move(SysDataSvr);
    form->UserDataSvr = std::move(UserDataSvr);
    form->UserID = UserID;
    form->Colors = Colors;
    if (Colors) form->LoadRows(*Colors);
    // This must come after LoadRows, because the grid's row count is taken from Rows.
    form->SetupGrid();
    return static_cast<int32_t>(form->ShowModal());
}

// Replaces all rows, so colour edits not yet confirmed are lost. The data set's cursor is moved,
// but no record is changed.
void TEntColorSettingForm::LoadRows(vcl::TClientDataSet& DataSet) {
    Rows.clear();
    for (DataSet.First(); !DataSet.Eof(); DataSet.Next()) {
        const int32_t type = DataSet.FieldByName("EntTypeID").AsInteger();
        if (IsExcludedColorType(type)) continue;
        auto row = std::make_unique<T3DEntColor>();
        row->EntTypeID = type;
        row->EDODispType = DataSet.FieldByName("EDODispType").AsInteger();
        row->Description = DataSet.FieldByName("Description").AsString();
        row->EntColor = DataSet.FieldByName("EntColor").AsInteger();
        Rows.push_back(std::move(row));
    }
    DataSet.First();
}

// Runs at opening and again after a reset, since the defaults may hold a different number of rows.
void TEntColorSettingForm::SetupGrid() {
    TTessarViewGrid* g = gvgColorSetGrid;
    g->SetColCount(3);
    // One more than the data rows, for the header: 30 colours make 31 grid rows.
    g->SetRowCount(static_cast<int32_t>(Rows.size()) + 1);
    g->SetRowHeights(0, 25);
    g->SetColWidths(1, 150);
    g->SetColWidths(2, 128);
    // With no data rows only the header exists, and row 1 could not be selected.
    if (g->RowCount() > 1) g->SetRow(1);
    g->SetCol(2);
    g->SetCellHorzMargin(2);
    g->SetCellVertMargin(2);
    for (int32_t r = 1; r < g->RowCount(); ++r)
        g->SetRowHeights(r, 20);
    g->Invalidate();
}

// Walks the data set rather than Rows, so a record whose pair is not in the dialog keeps its
// colour. The form closes only if both the update and the write-back finish without an exception.
void TEntColorSettingForm::btnOKClick(vcl::TObject*) {
    for (auto& r : Rows)
        r->Changed = false;
    try {
        if (Colors) {
            for (Colors->First(); !Colors->Eof(); Colors->Next()) {
                const int32_t type = Colors->FieldByName("EntTypeID").AsInteger();
                const int32_t disp = Colors->FieldByName("EDODispType").AsInteger();
                // Both keys must agree, since one entity type can occur with several display
                // types. If Rows held a pair twice, the later row would win.
                T3DEntColor* match = nullptr;
                for (auto& r : Rows)
                    if (r->EntTypeID == type && r->EDODispType == disp) match = r.get();
                // Excluded types end up here, as do pairs that the defaults lacked after a reset.
                if (!match) continue;
                match->Changed = true;
                // Equal colours are skipped, so unchanged records are never put into edit mode.
                if (static_cast<int64_t>(Colors->FieldByName("EntColor").AsInteger()) != match->EntColor) {
                    Colors->Edit();
                    Colors->FieldByName("EntColor").SetAsInteger(static_cast<int32_t>(match->EntColor));
                    Colors->Post();
                }
            }
            Colors->First();
            // Called even when no record differed. After a failed attempt the table already holds
            // the new colours, so the next OK finds no differences but must still send them.
            if (UserDataSvr) WriteBackColors(*Colors, *UserDataSvr, UserID);
        }
    } catch (const std::exception& e) {
        // The host did not store the colours: the dialog stays, and the table keeps them to send again.
        for (auto& r : Rows)
            r->Changed = false;
        ShowErrorBox(e.what());
        // Returning before ModalResult is set keeps the dialog open.
        return;
    }
    for (auto& r : Rows)
        r->Changed = false;
    ModalResult = vcl::mrOk;
}

void TEntColorSettingForm::btnCancelClick(vcl::TObject*) {
    ModalResult = vcl::mrCancel;
}

// The defaults go into a local data set and from there into Rows; Colors is not touched, so Cancel
// still discards a reset. The fetch comes before LoadRows, so if it throws, the current rows
// remain.
void TEntColorSettingForm::btnResetClick(vcl::TObject*) {
    if (!SysDataSvr) return;
    vcl::TClientDataSet defaults;
    defaults.SetIndexFieldNames("EntTypeID;EDODispType");
    defaults.SetData(SysDataSvr->GetDef3DEntColor());
    LoadRows(defaults);
    SetupGrid();
}

} // namespace rebarscope
