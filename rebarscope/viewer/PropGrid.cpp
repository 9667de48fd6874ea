// The property grid.
#include "rebarscope/viewer/PropGrid.h"

#include <cstdio>

#include "platform/vcl/Dialogs.h"
#include "platform/vcl/SysUtils.h"
#include "rebarscope/controls/InplaceEdit.h"
#include "rebarscope/geometry/TextUtils.h"
#include "rebarscope/geometry/UIUtils.h"

namespace rebarscope {

// Shows the properties of one IProp object as rows of a grid and carries edits back to it. The
// grid keeps no copy of the values: its events ask the object each time, and grid row r stands for
// property r - 1 because row 0 is the header. An edit passes through ConvertEditText twice, in
// CommitEdit, which only checks it, and in StoreValue, which writes it and reports what changed.
// The pick list members are scratch space that LoadPickList refills before each use. Refresh must
// run when the number of properties or their levels change, since it sets the row count and tree
// mode.
const char* const SPropNameCaption = "名称";
const char* const SInvalidPropValue = "属性值无效";

namespace {

constexpr int32_t HeaderHeight = 22;
constexpr int32_t NumberWidth = 20;
constexpr int32_t NameWidth = 100;
constexpr int32_t ValueWidth = 120;

// The lines of a pick list, which separates its choices by carriage returns, line feeds or both.
std::vector<std::string> PickLines(const std::string& Text) {
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < Text.size(); ++i) {
        const char c = Text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(line);
            line.clear();
            if (c == '\r' && i + 1 < Text.size() && Text[i + 1] == '\n') ++i;
        } else {
            line += c;
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

} // namespace

// The handlers capture this, so the grid must not outlive this object; the destructor deletes it.
TPropGrid::TPropGrid(vcl::TWinControl* Panel) {
    Grid = new TTessarViewGrid(Panel);
    Grid->SetParent(Panel);
    Grid->SetAlign(vcl::alClient);
    Grid->SetColCount(3);
    Grid->SetRowCount(2);
    Grid->SetRowHeights(0, HeaderHeight);
    Grid->SetColWidths(0, NumberWidth);
    Grid->SetColWidths(1, NameWidth);
    Grid->SetColWidths(2, ValueWidth);
    // The tag tells the drawing queries what a column holds, while other handlers compare the
    // column index itself. Both agree only while columns stay in place, which is why column moving
    // is switched off below.
    for (int32_t c = 0; c < 3; ++c)
        Grid->SetColTag(c, c);
    Grid->SetCol(PropColValue);
    TGridOptions options = Grid->Options();
    options.Exclude(goColMoving);
    Grid->SetOptions(options);

    Grid->OnQueryCellAttribute = [this](vcl::TObject* s, int32_t c, int32_t r, TCellAttributes m,
                                        TCellAttrInfo& i) { QueryCellAttribute(s, c, r, m, i); };
    Grid->OnQueryCellValue = [this](vcl::TObject* s, int32_t c, int32_t r, std::string& v) {
        QueryCellValue(s, c, r, v);
    };
    Grid->OnQueryRowLevel = [this](vcl::TObject*, int32_t ARow, uint8_t& ALevel) {
        ALevel = HasProps() && ARow >= 1 && ARow <= Prop->GetCount() ? Prop->GetLevel(ARow - 1) : 0;
    };
    Grid->OnUpdateCellValue = [this](vcl::TObject*, int32_t ACol, int32_t ARow, const std::string& Value) {
        if (ACol == PropColValue) StoreValue(ARow, Value);
    };
    // A failed check clears ACanHide; otherwise the flag keeps the value the grid passed in.
    Grid->OnQueryEditHide = [this](vcl::TObject*, int32_t, int32_t ARow, const std::string& Text,
                                   bool& ACanHide) { CommitEdit(ARow, Text, ACanHide); };
    Grid->OnQueryEditStyle = [this](vcl::TObject*, int32_t ACol, int32_t ARow, TEditStyle& AStyle) {
        if (ACol < PropColValue || !HasProps() || ARow < 1 || ARow > Prop->GetCount()) return;
        // Kinds without a case keep the style the grid passed in. Kind 1 takes a choice from its
        // list only, while kind 2 also accepts typed text.
        switch (Info(ARow - 1).Kind) {
        case 1:
            AStyle = esDropDownList;
            break;
        case 2:
            AStyle = esDropDown;
            break;
        case 4:
        case 8:
            AStyle = esEllipsisReadOnly;
            break;
        case 5:
            AStyle = esEllipsis;
            break;
        case 6:
            AStyle = esMonthCalendar;
            break;
        case 7:
            AStyle = esColorList;
            break;
        default:
            break;
        }
    };
    Grid->OnQueryEditorMode = [this](vcl::TObject* s, int32_t ACol, int32_t ARow, bool& ACanShow, uint16_t) {
        ACanShow = ACol == PropColValue && !Grid->ReadOnly && HasProps() && ARow >= 1 &&
                   ARow <= Prop->GetCount() && !Info(ARow - 1).ReadOnly;
        // The query itself raises OnStartEdit, so the handler runs each time the answer is yes.
        if (ACanShow && OnStartEdit) OnStartEdit(s);
    };
    Grid->OnUpdateRowExpanded = [this](vcl::TObject*, int32_t ARow, bool AExpanded) {
        if (!Grid->IsTree() || !HasProps() || ARow < 1 || ARow > Prop->GetCount()) return;
        // Comparing first means that Refresh, which sets rows to the state the object already has,
        // writes nothing back through this handler.
        if (Info(ARow - 1).Expanded != AExpanded) Prop->SetExpanded(ARow - 1, AExpanded);
    };
    Grid->OnGetDropDownList = [this](vcl::TObject*, int32_t, int32_t ARow, vcl::TStrings* AItems, uint32_t&) {
        if (!HasProps() || ARow < 1 || ARow > Prop->GetCount()) return;
        // For kind 1 the list shows only the captions; ConvertEditText later turns the chosen
        // caption back into its number.
        LoadPickList(Info(ARow - 1));
        AItems->Clear();
        for (int32_t i = 0; i < PickItems.Count(); ++i)
            AItems->Add(PickItems.Strings(i));
    };
    Grid->OnDropDownListSelected = [this](vcl::TObject*, int32_t, int32_t ARow, const std::string&) {
        // The choice is checked at once and a refusal shows its message. Nothing is stored here,
        // so the result is not needed.
        bool ok = true;
        CommitEdit(ARow, Grid->GetEditorText(), ok);
    };
    Grid->OnColWidthsChanged = [this](vcl::TObject*, int32_t ACol) {
        // Reacting to the name column alone keeps SizeValueColumn, which sets the width of the
        // value column, from calling itself through this event.
        if (ACol == PropColName) SizeValueColumn();
    };
    Grid->OnEditButtonClick = [this](vcl::TObject*, int32_t, int32_t ARow) { EditButtonClick(ARow); };
    Grid->OnMoveCurrent = [this](vcl::TObject*, TGridCoord Old, TGridCoord New, TMoveReason) {
        // The name cell's highlight depends on the current row, so both the row left and the row
        // entered must be redrawn.
        Grid->InvalidateRow(Old.Y);
        Grid->InvalidateRow(New.Y);
    };
    Grid->OnResize = [this](vcl::TObject*) { SizeValueColumn(); };
    Grid->OnQueryReadOnly = [this](vcl::TObject*, int32_t ACol, int32_t, bool& AReadOnly) {
        AReadOnly = Grid->ReadOnly || ACol == PropColName;
    };
    Grid->OnSelectCell = [this](vcl::TObject* s, int32_t, int32_t ARow, bool&) {
        // Grid->Row() is compared as the row being left, so a move between cells of one row raises
        // nothing.
        if (OnSelectRow && ARow != Grid->Row()) OnSelectRow(s, ARow);
    };
    Grid->OnClick = [this](vcl::TObject* s) {
        if (s != Grid) return;
        Grid->SetEditorMode(true);
        if (Grid->InplaceEdit) Grid->InplaceEdit->SelectAll();
    };
    Grid->SetCellHorzMargin(2);
    Grid->SetCellVertMargin(2);
    NumberRows();
    SizeValueColumn();
}

TPropGrid::~TPropGrid() {
    // Dropping the object first makes HasProps false for any handler that runs while the grid is
    // being deleted.
    Prop = nullptr;
    delete Grid;
}

bool TPropGrid::HasProps() {
    return Prop && Prop->GetCount() > 0;
}

TPropInfo TPropGrid::Info(int32_t Index) {
    TPropInfo info;
    Prop->GetPropInfo(Index, info);
    return info;
}

// Copies every property, so that ReportChanges can compare the state before an edit with the state
// after it.
std::vector<TPropInfo> TPropGrid::Snapshot() {
    std::vector<TPropInfo> all;
    const int32_t n = Prop ? Prop->GetCount() : 0;
    for (int32_t i = 0; i < n; ++i)
        all.push_back(Info(i));
    return all;
}

// Matches properties by Id rather than by index, since an edit may add, remove or reorder them.
// With Id 5 going from "10" to "12" and a new Id 6 appearing, only (5, "12") is reported. The loop
// runs over one copy taken at the start, so a handler that alters the object does not disturb it.
void TPropGrid::ReportChanges(const std::vector<TPropInfo>& Before) {
    for (const TPropInfo& after : Snapshot())
        for (const TPropInfo& before : Before)
            if (before.Id == after.Id) {
                if (before.Value != after.Value && OnPropValueChanged)
                    OnPropValueChanged(after.Id, after.Value);
                break;
            }
}

void TPropGrid::NumberRows() {
    for (int32_t r = 0; r < Grid->RowCount(); ++r)
        Grid->SetRowTag(r, r);
}

// Hidden properties keep their row at height 0, so row r still means property r - 1, and only
// shown rows are numbered. With three properties and the second hidden, the tags become 1, 0, 2.
// The test against count must come before Info, as the grid may have more rows than the object has
// properties.
void TPropGrid::UpdateRowHeights() {
    const int32_t count = Prop ? Prop->GetCount() : 0;
    int32_t shown = 0;
    for (int32_t r = 1; r < Grid->RowCount(); ++r)
        if (r <= count && Info(r - 1).Shown) {
            Grid->SetRowHeights(r, Grid->DefaultRowHeight());
            Grid->SetRowTag(r, ++shown);
        } else {
            Grid->SetRowHeights(r, 0);
            Grid->SetRowTag(r, 0);
        }
}

void TPropGrid::SizeValueColumn() {
    if (!AutoWidth) return;
    // With a client width of 300 and the starting widths, the value column gets 300 - 20 - 100 - 4
    // = 176. When nothing is left, it falls back to ValueWidth.
    const int32_t w = Grid->ClientWidth() - Grid->ColWidths(0) - Grid->ColWidths(1) - 4;
    Grid->SetColWidths(2, w >= 1 ? w : ValueWidth);
}

void TPropGrid::SetProp(const ComPtr<IProp>& AProp) {
    // The editor is closed before the object is replaced, so any handler this raises still works
    // on the object the text belongs to. AProp may be null, which leaves an empty grid.
    Grid->HideEditor();
    Prop = AProp;
    Grid->SetRowCount(Grid->FixedRows() + 1);
    Refresh();
    Grid->SetCol(PropColValue);
    if (Grid->RowCount() > 1) Grid->SetRow(1);
}

void TPropGrid::Refresh() {
    bool tree = false;
    const int32_t count = Prop ? Prop->GetCount() : 0;
    // One property above level 0 is enough to make the grid a tree, so the search stops there.
    for (int32_t i = 0; i < count && !tree; ++i)
        tree = Prop->GetLevel(i) > 0;
    NumberRows();
    // An open edit is cancelled here, not checked through CommitEdit; call ConfirmEdit first if
    // the text matters.
    if (Grid->EditorMode()) Grid->CancelEditor();
    if (Prop) {
        // There are always at least two rows, the header and one blank row, even without
        // properties.
        Grid->SetRowCount(count > 0 ? count + 1 : 2);
        if (count > 0) UpdateRowHeights();
        Grid->SetEditorMode(false);
    } else {
        Grid->SetRowCount(2);
    }
    if (Grid->IsTree() != tree) Grid->SetIsTree(tree);
    if (Grid->IsTree())
        for (int32_t i = 0; i < count && i + 1 < Grid->RowCount(); ++i)
            Grid->SetRowExpanded(i + 1, Info(i).Expanded);
    Grid->Invalidate();
    if (OnRefresh) OnRefresh(Grid);
}

// Returns false and leaves the editor open when the object refuses the text. With no editor open
// there is nothing to check, and the answer is true.
bool TPropGrid::ConfirmEdit() {
    if (!Grid->EditorMode()) return true;
    bool ok = true;
    CommitEdit(Grid->Row(), Grid->GetEditorText(), ok);
    if (!ok) return false;
    Grid->SetEditorMode(false);
    Grid->Invalidate();
    return true;
}

// Only kind 1 has numbered lines: "3:Round" gives the item "Round" and the number 3, split at the
// first colon. For other kinds the whole line is the item and PickNumbers stays empty, so it must
// not be indexed by item there.
void TPropGrid::LoadPickList(const TPropInfo& AInfo) {
    PickItems.Clear();
    PickNumbers.clear();
    for (const std::string& line : PickLines(AInfo.PickList)) {
        if (AInfo.Kind != 1) {
            PickItems.Add(line);
            continue;
        }
        const size_t colon = line.find(':');
        // A line without a number is a fault of the object's list: the conversion error says so.
        const int32_t number = vcl::StrToInt(line.substr(0, colon));
        PickItems.Add(colon == std::string::npos ? std::string() : line.substr(colon + 1));
        PickNumbers.push_back(number);
    }
}

// Turns editor text into the form the object stores. For kind 1 with the line "3:Round", "Round"
// becomes "3"; the number -1 becomes an empty string. Text that matches no item is passed on
// trimmed, leaving the verdict to CheckValue.
std::string TPropGrid::ConvertEditText(int32_t Index, const std::string& Text) {
    std::string value = vcl::Trim(Text);
    const TPropInfo info = Info(Index);
    if (info.Kind != 1) return value;
    LoadPickList(info);
    for (int32_t i = 0; i < PickItems.Count(); ++i)
        if (PickItems.Strings(i) == value) {
            const int32_t number = PickNumbers[static_cast<size_t>(i)];
            return number == -1 ? std::string() : std::to_string(number);
        }
    return value;
}

// The reverse of ConvertEditText for kind 1: "3" shows as "Round" and "(3)" as "(Round)", given
// the line "3:Round". An empty value is looked up as 0, a negative one shows blank, so "(-1)"
// gives "()", and a number missing from the list shows as it is.
std::string TPropGrid::DisplayValue(const TPropInfo& AInfo) {
    if (AInfo.Kind != 1) return AInfo.Value;
    std::string value = AInfo.Value.empty() ? std::string("0") : AInfo.Value;
    if (value == "?") return value;
    const bool bracketed = value.size() >= 2 && value.front() == '(' && value.back() == ')';
    if (bracketed) value = value.substr(1, value.size() - 2);
    std::string shown = value;
    // IsIntegerStr is tested first because StrToInt throws on text that is not a number.
    if (IsIntegerStr(value) && vcl::StrToInt(value) < 0) {
        shown.clear();
    } else {
        LoadPickList(AInfo);
        int32_t number = 0;
        if (vcl::TryStrToInt(value, number))
            for (size_t i = 0; i < PickNumbers.size(); ++i)
                if (PickNumbers[i] == number) {
                    shown = PickItems.Strings(static_cast<int32_t>(i));
                    break;
                }
    }
    return bracketed ? "(" + shown + ")" : shown;
}

void TPropGrid::GetColumnCaption(int32_t Kind, std::string& Caption) {
    Caption = Kind == PropColName ? "属性名称" : Kind == PropColValue ? "属性值" : "";
}

void TPropGrid::QueryCellValue(vcl::TObject*, int32_t ACol, int32_t ARow, std::string& Value) {
    Value.clear();
    if (ARow == 0) {
        GetColumnCaption(Grid->GetColTag(ACol), Value);
        return;
    }
    const int32_t kind = Grid->GetColTag(ACol);
    // Answered before the check for properties, so the number column is filled even when the grid
    // has no object. The number comes from the row tag, which skips hidden rows.
    if (kind == PropColNumber) {
        if (ARow >= Grid->FixedRows() - Grid->FixedEditRows()) Value = std::to_string(Grid->GetRowTag(ARow));
        return;
    }
    if (!HasProps() || ARow > Prop->GetCount()) return;
    const TPropInfo info = Info(ARow - 1);
    if (kind == PropColName)
        Value = info.Caption;
    else if (kind == PropColValue)
        Value = DisplayValue(info);
}

void TPropGrid::QueryCellAttribute(vcl::TObject*, int32_t ACol, int32_t ARow, TCellAttributes Mask,
                                   TCellAttrInfo& CellInfo) {
    if (!HasProps() || ACol == 0) return;
    if (ARow == 0) {
        if (Mask.Contains(caHorzAlign)) CellInfo.HorzAlign = 3;
        if (Mask.Contains(caVertAlign)) CellInfo.VertAlign = 3;
        return;
    }
    if (ARow > Prop->GetCount()) return;
    const TPropInfo info = Info(ARow - 1);
    const bool current = ARow == Grid->Row();
    if (Grid->GetColTag(ACol) == PropColName) {
        if (Mask.Contains(caFontColor))
            CellInfo.FontColor = current ? vcl::clWhite : info.ReadOnly ? vcl::clGray : info.NameColor;
        if (Mask.Contains(caBackColor) && current) CellInfo.BackColor = vcl::clHighlight;
        return;
    }
    if (Mask.Contains(caFontColor))
        CellInfo.FontColor = !current && info.ReadOnly ? vcl::clGray : vcl::clBlack;
    if (info.Kind == 7) {
        // The value is the colour: the cell shows it as a swatch, its number drawn in the same colour.
        const std::string v = vcl::Trim(info.Value);
        int32_t colour = static_cast<int32_t>(vcl::clWhite);
        // A value that is neither empty nor a number throws here; an empty one leaves the cell
        // white.
        if (!v.empty()) colour = vcl::StrToInt(v);
        if (Mask.Contains(caBackColor)) CellInfo.BackColor = static_cast<TColor>(colour);
        if (Mask.Contains(caFontColor)) CellInfo.FontColor = static_cast<TColor>(colour);
    }
}

void TPropGrid::FocusGrid() {
    if (Grid->Visible() && Grid->CanFocus()) Grid->SetFocus();
}

// Checks an edit without storing it. OK is only ever set to false, so callers must start it as
// true.
void TPropGrid::CommitEdit(int32_t ARow, const std::string& Text, bool& OK) {
    if (ARow < 1 || !HasProps() || ARow > Prop->GetCount()) return;
    const std::string value = ConvertEditText(ARow - 1, Text);
    const TPropInfo info = Info(ARow - 1);
    // An unchanged value, compared without regard to case, skips the check. The row captioned
    // SPropNameCaption is checked even when unchanged.
    if (info.Caption != SPropNameCaption && vcl::SameText(value, info.Value)) return;
    std::string error;
    if (!Prop->CheckValue(ARow - 1, value, error)) {
        OK = false;
        ShowErrorBox(error.empty() ? std::string(SInvalidPropValue) : error);
        FocusGrid();
    }
}

void TPropGrid::StoreValue(int32_t ARow, const std::string& Text) {
    // Updating drops a nested call, which could come from the object, the focus change or a change
    // handler while the first value is still being stored.
    if (ARow < 1 || !HasProps() || ARow > Prop->GetCount() || Updating) return;
    const std::string value = ConvertEditText(ARow - 1, Text);
    Updating = true;
    try {
        // Setting one property may change others, so all are copied beforehand and each difference
        // is reported, not just the edited row.
        const std::vector<TPropInfo> before = Snapshot();
        Prop->SetValue(ARow - 1, value);
        FocusGrid();
        ReportChanges(before);
    } catch (...) {
        // Without this reset, one exception from the object or a handler would make the grid
        // ignore every later edit.
        Updating = false;
        throw;
    }
    Updating = false;
    // The new value may show or hide other properties, so heights and numbers are worked out
    // again. OnChange comes last, once per store, after the reports for single properties.
    UpdateRowHeights();
    Grid->Invalidate();
    if (OnChange) OnChange(Grid);
}

void TPropGrid::EditButtonClick(int32_t ARow) {
    if (ARow < 1 || !HasProps() || ARow > Prop->GetCount()) return;
    try {
        const TPropInfo info = Info(ARow - 1);
        // These kinds are edited by the object itself, which may change several properties, hence
        // the comparison. The colour and font dialogs below only put text into the cell editor,
        // which still has to be committed.
        if (info.Kind == 4 || info.Kind == 5) {
            Grid->HideEditor();
            const std::vector<TPropInfo> before = Snapshot();
            Prop->EditProp(ARow - 1);
            ReportChanges(before);
            Grid->Invalidate();
        } else if (info.Kind == 7) {
            vcl::TColorDialog dialog(nullptr);
            if (dialog.Execute()) Grid->SetEditorText(std::to_string(static_cast<int32_t>(dialog.Color)));
        } else if (info.Kind == 8) {
            vcl::TFontDialog dialog(nullptr);
            if (dialog.Execute()) {
                vcl::TFont* f = dialog.Font();
                const vcl::TFontStyles st = f->Style();
                // The styles are packed as bits: bold and italic give 1 + 2 = 3, so the text might
                // read "Arial,10,0,3". A text too long for the buffer is cut off by snprintf.
                const int32_t bits =
                    (st.Contains(vcl::fsBold) ? 1 : 0) | (st.Contains(vcl::fsItalic) ? 2 : 0) |
                    (st.Contains(vcl::fsUnderline) ? 4 : 0) | (st.Contains(vcl::fsStrikeOut) ? 8 : 0);
                char text[512];
                std::snprintf(text, sizeof text, "%s,%d,%d,%d", f->Name().c_str(), f->Size(),
                              static_cast<int32_t>(f->Color()), bits);
                Grid->SetEditorText(text);
            }
        }
    } catch (const std::exception& e) {
        ShowErrorBox(e.what());
    }
}

} // namespace rebarscope
