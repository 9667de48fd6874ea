// The property grid over an object of in-memory properties, the colour dialog over a colour table of the
// sample host, and the entity-type dialog over the sample host's material rows: what they show, what they
// paint, what they send to the host, and what the viewer's two commands leave in the picture.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "platform/vcl/Forms.h"
#include "platform/win32/Capture.h"
#include "platform/win32/CodePage.h"
#include "platform/win32/Input.h"
#include "platform/win32/Picture.h"
#include "platform/win32/Responder.h"
#include "platform/win32/Window.h"
#include "platform/win32/testing/HeadlessTest.h"
#include "rebarscope/controls/InplaceEdit.h"
#include "rebarscope/model/EntColorTable.h"
#include "rebarscope/model/testing/UserDataHost.h"
#include "rebarscope/viewer/EntColorSettingFrm.h"
#include "rebarscope/viewer/HookTreeView.h"
#include "rebarscope/viewer/MaterialSettingFrm.h"
#include "rebarscope/viewer/PropGrid.h"
#include "rebarscope/viewer/Viewer3DFrm.h"
#include "rebarscope/viewer/testing/ViewerHost.h"

namespace rebarscope {
namespace {

void Pump() {
    win32::ProcessMessages();
}

// The messages are handled before returning, so the next line of a test already sees what the
// click did.
void Press(vcl::TWinControl* Control) {
    win32::Advance(1000);
    win32::Click(Control->Handle(), win32::MouseButton::Left, Control->Width() / 2, Control->Height() / 2);
    Pump();
}

// Properties held in memory; the check refuses "bad" with the text Refusal.
class MemoryProps : public TQuartoInterfacedObject, public IProp {
public:
    // The position in this vector is the Index of the IProp calls; at() throws for an index
    // outside it.
    std::vector<TPropInfo> Props;
    // Left empty, it makes the grid fall back to its own text, SInvalidPropValue.
    std::string Refusal;
    // Counts accepted and refused checks alike; a test sets it back to 0 before each case.
    int32_t Checks = 0;
    // A value stored into the first property is copied into the second as well.
    bool Linked = false;

    // This and the next two forward to the base class, so that calls arriving through IProp use
    // its single reference count.
    HRESULT QueryInterface(REFIID iid, void** object) override {
        return TQuartoInterfacedObject::QueryInterface(iid, object);
    }
    uint32_t AddRef() override { return TQuartoInterfacedObject::AddRef(); }
    uint32_t Release() override { return TQuartoInterfacedObject::Release(); }
    int32_t GetCount() override { return static_cast<int32_t>(Props.size()); }
    void GetPropInfo(int32_t Index, TPropInfo& Info) override { Info = Props.at(static_cast<size_t>(Index)); }
    // Stores without checking, as CheckValue is a separate call. With Linked set there must be at
    // least two properties, or at(1) throws.
    bool SetValue(int32_t Index, const std::string& Value) override {
        Props.at(static_cast<size_t>(Index)).Value = Value;
        if (Linked && Index == 0) Props.at(1).Value = Value;
        return true;
    }
    bool CheckValue(int32_t, const std::string& Value, std::string& ErrMsg) override {
        ++Checks;
        if (Value != "bad") return true;
        ErrMsg = Refusal;
        return false;
    }
    void EditProp(int32_t) override {}
    uint8_t GetLevel(int32_t Index) override { return Props.at(static_cast<size_t>(Index)).Level; }
    void SetExpanded(int32_t Index, bool Value) override {
        Props.at(static_cast<size_t>(Index)).Expanded = Value;
    }
};

// Fields not set here keep the defaults of TPropInfo; the tests rely on Shown being true by
// default. In the tests Kind 1 goes with a pick list and Kind 7 with a colour.
TPropInfo MakeProp(uint16_t Id, const std::string& Caption, const std::string& Value, uint8_t Kind = 0) {
    TPropInfo p;
    p.Id = Id;
    p.Caption = Caption;
    p.Value = Value;
    p.Kind = Kind;
    return p;
}

// Builds a real grid on a panel of a form and feeds it from Props. Tests fill Props, call Bind,
// then read cells or drive the editor; the form is shown only where painting, focus or typing
// matters.
class PropGridTest : public win32::testing::HeadlessTest {
public:
    vcl::TOwnedPtr<vcl::TForm> Form;
    vcl::TPanel* Panel = nullptr;
    std::unique_ptr<TPropGrid> Grid;
    MemoryProps Props;

    void SetUp() override {
        HeadlessTest::SetUp();
        Form = vcl::CreateOwned<vcl::TForm>(nullptr);
        Form->SetBounds(0, 0, 400, 300);
        Panel = new vcl::TPanel(Form.get());
        Panel->SetParent(Form.get());
        Panel->SetBounds(0, 0, 360, 260);
        Grid = std::make_unique<TPropGrid>(Panel);
    }
    void TearDown() override {
        // The grid goes first, since it was built on the panel that the form owns.
        Grid.reset();
        Form.reset();
        HeadlessTest::TearDown();
    }
    // The cast picks the IProp base among the two bases of MemoryProps. Bind is called again after
    // the list of properties is replaced; a changed Value shows without it, because cells ask for
    // their text when read.
    void Bind() { Grid->SetProp(ComPtr<IProp>(static_cast<IProp*>(&Props))); }
    // Row 0 is the header, so the property at index i is read from row i + 1.
    std::string Cell(int32_t ACol, int32_t ARow) {
        std::string v;
        Grid->QueryCellValue(Grid->Grid, ACol, ARow, v);
        return v;
    }
};

// A hidden property keeps its row at height 0, so grid row and property index stay one apart. Only
// the number column skips it: index 2 sits in row 3 and is numbered 2.
TEST_F(PropGridTest, HiddenPropertiesTakeNoSpaceAndTheShownOnesAreNumberedWithoutGaps) {
    Props.Props = {MakeProp(0, "长", "1"), MakeProp(1, "宽", "2"), MakeProp(2, "高", "3")};
    Props.Props[1].Shown = false;
    Bind();
    TTessarViewGrid* g = Grid->Grid;
    // Three properties and the header make four rows, the hidden one included.
    ASSERT_EQ(g->RowCount(), 4);
    EXPECT_EQ(g->RowHeights(0), 22);
    EXPECT_EQ(g->RowHeights(1), g->DefaultRowHeight());
    EXPECT_EQ(g->RowHeights(2), 0);
    EXPECT_EQ(g->RowHeights(3), g->DefaultRowHeight());
    EXPECT_EQ(Cell(0, 1), "1");
    EXPECT_EQ(Cell(0, 3), "2");
    EXPECT_EQ(Cell(1, 0), "属性名称");
    EXPECT_EQ(Cell(2, 0), "属性值");
    EXPECT_EQ(Cell(1, 3), "高");
    EXPECT_EQ(Cell(2, 3), "3");
    // The value column takes what the number and name columns leave.
    EXPECT_EQ(g->ColWidths(2), g->ClientWidth() - g->ColWidths(0) - g->ColWidths(1) - 4);
}

TEST_F(PropGridTest, PickListValuesShowTheirChoicesTextAndEditedTextsBecomeNumbers) {
    Props.Props = {MakeProp(0, "材质", "", 1)};
    // Each line is number:text, and both a lone carriage return and the pair with a line feed end
    // a line. The list mixes them on purpose.
    Props.Props[0].PickList = "0:无\r3:普通石\r\n-1:不用\r7:钢铁";
    Bind();
    // Brackets stay around the looked-up text, an empty value reads like 0, and the choice
    // numbered -1 shows as nothing. A value the list does not know, such as 5 or x, is shown as it
    // is.
    const struct {
        const char* Value;
        const char* Shown;
    } shown[] = {{"(3)", "(普通石)"}, {"3", "普通石"}, {"-1", ""}, {"?", "?"},
                 {"", "无"},          {"5", "5"},      {"x", "x"}};
    for (const auto& c : shown) {
        Props.Props[0].Value = c.Value;
        EXPECT_EQ(Cell(2, 1), c.Shown) << c.Value;
    }
    // The way back: blanks around the text are dropped before the lookup, the text of choice -1 is
    // stored as an empty value, and a text that is no choice passes through unchanged.
    const struct {
        const char* Text;
        const char* Value;
    } edited[] = {{" 普通石 ", "3"}, {"不用", ""}, {"钢铁", "7"}, {"12", "12"}};
    for (const auto& c : edited)
        EXPECT_EQ(Grid->ConvertEditText(0, c.Text), c.Value) << c.Text;
    // A line without a number is a fault of the list.
    Props.Props[0].PickList = "a:坏";
    EXPECT_THROW(Grid->ConvertEditText(0, "坏"), vcl::EConvertError);
}

TEST_F(PropGridTest, ColourValuesPaintTheirCellAndAnEmptyOnePaintsWhite) {
    // 16711935 is 0xFF00FF, full red and full blue, so it gives the same magenta whichever of the
    // two bytes comes first.
    Props.Props = {MakeProp(0, "名", "x"), MakeProp(1, "前景色", "", 7),
                   MakeProp(2, "后景色", "16711935", 7)};
    Bind();
    Form->Show();
    Pump();
    TTessarViewGrid* g = Grid->Grid;
    // The repaint is asked for and then pumped, so the capture below holds finished cells.
    g->Invalidate();
    Pump();
    const Picture pic = win32::CaptureClient(g->Handle());
    WritePng(::testing::TempDir() + "/propgrid-colours.png", pic);
    // The middle pixel of a row's value cell. Row 2 holds the empty colour and row 3 the magenta
    // one.
    const auto middle = [&](int32_t Row) {
        const TRect r = g->CellRect(2, Row);
        return pic.Pixel((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    };
    EXPECT_EQ(middle(2), PixelRGB(255, 255, 255));
    EXPECT_EQ(middle(3), PixelRGB(255, 0, 255));
    // Every pixel of the swatch is the colour: its number is written in the same colour.
    const TRect r = g->CellRect(2, 3);
    // Counts the pixels that differ, leaving out 2 at each side so that cell borders do not count.
    // A number written in any other colour would make it more than 0.
    int32_t other = 0;
    for (int32_t y = r.Top + 2; y < r.Bottom - 2; ++y)
        for (int32_t x = r.Left + 2; x < r.Right - 2; ++x)
            other += pic.Pixel(x, y) != PixelRGB(255, 0, 255);
    EXPECT_EQ(other, 0);
}

TEST_F(PropGridTest, AnEqualCommitIsNotCheckedUnlessItIsTheName) {
    // Equality ignores case: Abc to aBC skips the check and succeeds, while Abc to Abd is checked
    // once. A property captioned 名称 is checked even when its text is identical.
    const struct {
        const char* Caption;
        const char* Current;
        const char* Text;
        int32_t Checks;
        bool OK;
    } cases[] = {
        {"细度", "Abc", "aBC", 0, true},
        {"细度", "Abc", "Abd", 1, true},
        {"名称", "Abc", "Abc", 1, true},
        {"细度", "1", "bad", 1, false},
    };
    for (const auto& c : cases) {
        // A single property, so its row in the grid is 1.
        Props.Props = {MakeProp(0, c.Caption, c.Current)};
        Props.Checks = 0;
        Bind();
        bool ok = true;
        // Answered in advance because the box opens inside CommitEdit and would wait there. Only
        // the refused case gets an answer; a box in another case would find none.
        if (!c.OK) win32::GetResponder().AnswerMessageBox(IDOK, SInvalidPropValue);
        // Takes a grid row, unlike ConvertEditText, which is given the property's index. As ok
        // starts as true, only a refusal changes it.
        Grid->CommitEdit(1, c.Text, ok);
        EXPECT_EQ(Props.Checks, c.Checks) << c.Caption << " " << c.Text;
        EXPECT_EQ(ok, c.OK) << c.Caption << " " << c.Text;
    }
    // No answer is left over, so the refused case really showed its box.
    EXPECT_EQ(win32::GetResponder().Pending(), 0u);
    // The object's own text is shown when it gives one.
    Props.Refusal = "细度须为整数";
    win32::GetResponder().AnswerMessageBox(IDOK, "细度须为整数");
    bool ok = true;
    Grid->CommitEdit(1, "bad", ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(win32::GetResponder().Pending(), 0u);
}

TEST_F(PropGridTest, StoringTellsEveryChangedPropertyAndANewObjectClosesTheEditor) {
    Props.Props = {MakeProp(0, "长", "1"), MakeProp(1, "宽", "2"), MakeProp(2, "高", "3")};
    // Storing into index 0 now alters index 1 too, while index 2 stays as it was and must not be
    // reported.
    Props.Linked = true;
    Bind();
    Form->Show();
    Pump();
    std::vector<std::string> changed;
    // Records each report as Id=value, so both the order and the stored texts can be compared at
    // once.
    Grid->OnPropValueChanged = [&](uint16_t Id, const std::string& V) {
        changed.push_back(std::to_string(Id) + "=" + V);
    };
    int32_t changes = 0;
    Grid->OnChange = [&](vcl::TObject*) { ++changes; };
    TTessarViewGrid* g = Grid->Grid;
    g->SetRow(1);
    g->SetFocus();
    Pump();
    // Typed into the closed cell, the text opens the editor; Enter stores it.
    win32::TypeText(" 9 ");
    Pump();
    ASSERT_TRUE(g->EditorMode());
    win32::KeyPress(VK_RETURN);
    Pump();
    // The blanks typed around 9 are gone, and the linked property is reported although the user
    // never touched it.
    EXPECT_EQ(changed, (std::vector<std::string>{"0=9", "1=9"}));
    // One commit raises OnChange once, however many properties it altered.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(Props.Props[0].Value, "9");

    // The name column and a read-only grid never open the editor, whatever moves to them.
    g->SetEditorMode(false);
    // Column 1 holds the names and column 2 the values; only the latter can be edited.
    g->SetCol(1);
    g->SetEditorMode(true);
    EXPECT_FALSE(g->EditorMode());
    Grid->SetReadOnly(true);
    g->SetCol(2);
    g->SetEditorMode(true);
    EXPECT_FALSE(g->EditorMode());
    // Lifted again, since the next step needs an open editor.
    Grid->SetReadOnly(false);

    // Row 3 is chosen because the next object has two properties, hence rows 0 to 2. The editor
    // would be left on a row that no longer exists, so the grid has to close it and go back to row
    // 1.
    g->SetRow(3);
    g->SetEditorMode(true);
    ASSERT_TRUE(g->EditorMode());
    MemoryProps other;
    other.Props = {MakeProp(0, "甲", "a"), MakeProp(1, "乙", "b")};
    Grid->SetProp(ComPtr<IProp>(static_cast<IProp*>(&other)));
    EXPECT_FALSE(g->EditorMode());
    EXPECT_EQ(g->Row(), 1);
    EXPECT_EQ(g->Col(), 2);
    EXPECT_EQ(g->RowCount(), 3);
    // The grid must let go of other here, as it is a local that ends with the test.
    Grid->SetProp(nullptr);
}

// --- the colour dialog -------------------------------------------------------------------------------

vcl::TDataPacket ColourPacket(const std::vector<std::tuple<int32_t, int32_t, std::string, int32_t>>& Rows) {
    // The fields are added in the order in which AddRow below passes its values; the two must stay
    // in step.
    vcl::TDataPacket p;
    p.AddField("EntTypeID", vcl::TFieldType::ftInteger);
    p.AddField("EDODispType", vcl::TFieldType::ftInteger);
    p.AddField("Description", vcl::TFieldType::ftString);
    p.AddField("EntColor", vcl::TFieldType::ftInteger);
    for (const auto& [t, d, text, c] : Rows)
        p.AddRow({t, d, text, c});
    return p;
}

// Moves the table's cursor and leaves it on the match, or at the end. The result -2 stands for no
// such record, which the reset test uses to prove that one exists.
int32_t ColourOf(vcl::TClientDataSet& T, int32_t Type, int32_t Disp) {
    for (T.First(); !T.Eof(); T.Next())
        if (T.FieldByName("EntTypeID").AsInteger() == Type &&
            T.FieldByName("EDODispType").AsInteger() == Disp)
            return T.FieldByName("EntColor").AsInteger();
    return -2;
}

// Holds the colour table and the form, and takes host and user data from UserDataHost. The tests
// call the form's handlers directly instead of running it modally, so ModalResult shows what a
// click would have led to.
class ColourForm : public win32::testing::HeadlessTest, public testing::UserDataHost {
public:
    vcl::TClientDataSet Colors;
    vcl::TOwnedPtr<TEntColorSettingForm> Form;
    void SetUp() override {
        HeadlessTest::SetUp();
        Form = vcl::CreateOwned<TEntColorSettingForm>(nullptr);
    }
    void TearDown() override {
        // The form keeps a pointer to Colors and so is destroyed while the table still exists.
        Form.reset();
        HeadlessTest::TearDown();
    }
    // Fills the form by hand. Rows are loaded once the table is indexed, as they follow its order,
    // and the grid is set up last because its row count depends on them. Without a host the two
    // servers are not set, so OK works on the table alone. A test may call it repeatedly.
    void Open(vcl::TDataPacket Packet, bool WithHost) {
        Colors.SetData(Packet);
        Colors.SetIndexFieldNames("EntTypeID;EDODispType");
        if (WithHost) {
            Form->SysDataSvr = Host->SysDataSvr();
            Form->UserDataSvr = Server();
        }
        Form->UserID = 0;
        Form->Colors = &Colors;
        Form->LoadRows(Colors);
        Form->SetupGrid();
    }
    std::string Cell(int32_t ACol, int32_t ARow) {
        std::string v;
        Form->gvgColorSetGrid->GetCellValue(ACol, ARow, v);
        return v;
    }
    // Gives the grid row, one more than the index into Rows because of the header, or -1 if the
    // type is not listed.
    int32_t RowOf(int32_t Type) {
        for (size_t i = 0; i < Form->Rows.size(); ++i)
            if (Form->Rows[i]->EntTypeID == Type) return static_cast<int32_t>(i) + 1;
        return -1;
    }
};

TEST_F(ColourForm, ExcludedTypesAreLeftOutAndOKMatchesRecordsOnWholeTypes) {
    // Type 7 is one the dialog leaves out, so the wall is its only row and is numbered 1.
    Open(ColourPacket({{7, 0, "洞口", 1}, {60, 0, "墙", 2}}), false);
    ASSERT_EQ(Form->Rows.size(), 1u);
    EXPECT_EQ(Form->gvgColorSetGrid->RowCount(), 2);
    EXPECT_EQ(Cell(0, 1), "1");
    EXPECT_EQ(Cell(1, 1), "墙");
    EXPECT_EQ(Cell(2, 1), "2");
    EXPECT_EQ(Cell(1, 0), "构件类型");
    EXPECT_EQ(Cell(2, 0), "构件颜色");

    // In the table's order: 7, 44, 60, 300.
    Open(ColourPacket({{7, 0, "洞口", 1}, {60, 0, "墙", 2}, {300, 0, "新构件", 3}, {44, 0, "旧构件", 4}}),
         false);
    ASSERT_EQ(Form->Rows.size(), 3u);
    // Without type 7 the rows are 44, 60 and 300, so type 300 lands in row 3.
    ASSERT_EQ(RowOf(300), 3);
    // The type name is fixed; only the colour column can be changed.
    EXPECT_TRUE(Form->gvgColorSetGrid->IsReadOnly(1, 1));
    EXPECT_FALSE(Form->gvgColorSetGrid->IsReadOnly(2, 1));
    // A colour handed back by the grid's editor; a negative one is kept sign-extended.
    Form->gvgColorSetGrid->SetCellValue(2, 3, "65280");
    Form->gvgColorSetGrid->SetCellValue(2, 1, "-16777201");
    EXPECT_EQ(Form->Rows[0]->EntColor, -16777201);
    // The conversion fails before anything is stored, so the row still has its colour 2
    // afterwards.
    EXPECT_THROW(Form->gvgColorSetGrid->SetCellValue(2, 2, "红"), vcl::EConvertError);
    EXPECT_EQ(Form->Rows[1]->EntColor, 2);
    Form->btnOKClick(nullptr);
    EXPECT_EQ(Form->ModalResult, vcl::mrOk);
    // Type 300 took its own colour; type 44, which 300 cut to a byte would be, kept its own.
    EXPECT_EQ(ColourOf(Colors, 300, 0), 65280);
    // 300 - 256 = 44, so a match on the low byte alone would have put 65280 here.
    EXPECT_EQ(ColourOf(Colors, 44, 0), -16777201);
    // A type left out of the list keeps its record and colour through OK.
    EXPECT_EQ(ColourOf(Colors, 7, 0), 1);
    // The marks are cleared once the rows are taken over, so a second OK would not count them as
    // edits again.
    for (const auto& r : Form->Rows)
        EXPECT_FALSE(r->Changed);
}

TEST_F(ColourForm, AColourCellShowsItsSwatchInABlackFrame) {
    // Red is in the lowest byte, as in a Windows colour value, so 0xFF0000 is expected on the
    // screen as pure blue.
    Open(ColourPacket({{14, 0, "柱", 0x00FF00}, {15, 0, "梁", 0xFF0000}}), false);
    Form->Show();
    Pump();
    TTessarViewGrid* g = Form->gvgColorSetGrid;
    // Makes row 2 the current one while row 1 is not, so the swatch is checked in both states and
    // a selection must not tint it.
    g->SetRow(2);
    g->Invalidate();
    Pump();
    const Picture pic = win32::CaptureClient(g->Handle());
    WritePng(::testing::TempDir() + "/colour-dialog-swatches.png", pic);
    for (int32_t row : {1, 2}) {
        const TRect s = TEntColorSettingForm::SwatchRect(g->CellRect(2, row));
        const uint32_t want = row == 1 ? PixelRGB(0, 255, 0) : PixelRGB(0, 0, 255);
        // Matching pixels are counted beside the totals, so a failure tells how many pixels are
        // wrong instead of stopping at the first.
        int32_t frame = 0, inside = 0, frameCount = 0, insideCount = 0;
        for (int32_t y = s.Top; y < s.Bottom; ++y)
            for (int32_t x = s.Left; x < s.Right; ++x) {
                // The frame is one pixel wide. Right and Bottom lie just outside the rectangle,
                // hence the - 1.
                const bool edge = x == s.Left || y == s.Top || x == s.Right - 1 || y == s.Bottom - 1;
                (edge ? frameCount : insideCount)++;
                if (edge)
                    frame += pic.Pixel(x, y) == PixelRGB(0, 0, 0);
                else
                    inside += pic.Pixel(x, y) == want;
            }
        EXPECT_EQ(frame, frameCount) << row;
        EXPECT_EQ(inside, insideCount) << row;
    }
}

TEST_F(ColourForm, ResetTakesTheDefaultsButOnlyOKStoresThem) {
    // Reads the colours of user 0; their packet is then handed to the form as its table, this time
    // with the host's servers.
    LoadColorTable(Colors, *User, 0);
    Open(Colors.Data(), true);
    const int32_t beams = RowOf(15);
    // An edit made before the reset, which the default 65280 must overwrite.
    Form->gvgColorSetGrid->SetCellValue(2, beams, "123");
    Form->btnResetClick(nullptr);
    EXPECT_EQ(Form->Rows[static_cast<size_t>(beams - 1)]->EntColor, 65280);
    Form->btnCancelClick(nullptr);
    EXPECT_EQ(Form->ModalResult, vcl::mrCancel);
    // Edits and defaults live in Rows until OK, so after Cancel the table has no change and the
    // host has received no write.
    EXPECT_EQ(Colors.ChangeCount(), 0);
    EXPECT_EQ(User->Writes(), std::vector<std::string>{});

    // Defaults without the axis pair: its row goes from the list, and its colour stays on OK.
    auto& defs = Host->Model().DefaultColours.Rows;
    const int32_t typeField = Host->Model().DefaultColours.FieldIndex("EntTypeID");
    ASSERT_GE(typeField, 0);
    // Drops every default row of type 42. The reset below reads the defaults afresh and so sees
    // the shorter list.
    std::erase_if(defs, [&](const vcl::TPacketRow& r) {
        return r.Values[static_cast<size_t>(typeField)] == vcl::TPacketValue(42);
    });
    // The user's own table must still hold type 42, or the later check that its colour stays would
    // prove nothing.
    ASSERT_NE(ColourOf(Colors, 42, 0), -2);
    // Clears what Cancel left, so that mrOk below can only come from OK.
    Form->ModalResult = vcl::mrNone;
    Form->btnResetClick(nullptr);
    EXPECT_EQ(RowOf(42), -1);
    // The row is looked up again because the reset has changed the list, and a number from before
    // it could point to another type.
    Form->gvgColorSetGrid->SetCellValue(2, RowOf(14), "16711935");
    Form->btnOKClick(nullptr);
    EXPECT_EQ(Form->ModalResult, vcl::mrOk);
    EXPECT_EQ(User->Writes(), std::vector<std::string>{"Update3DEntColor"});
    ASSERT_EQ(User->Deltas.size(), 1u);
    // Only the record that differs is sent: taking the defaults for the other types did not change
    // their stored colours.
    EXPECT_EQ(User->Deltas[0].Rows.size(), 1u);
    EXPECT_EQ(ColourOf(Colors, 14, 0), 16711935);
    EXPECT_EQ(ColourOf(Colors, 42, 0), 255);
    // After a successful write the changes are merged into the table, which is why the next OK
    // finds nothing to send.
    EXPECT_EQ(Colors.ChangeCount(), 0);
    // Nothing changed: nothing is sent.
    Form->ModalResult = vcl::mrNone;
    Form->btnOKClick(nullptr);
    EXPECT_EQ(Form->ModalResult, vcl::mrOk);
    EXPECT_EQ(User->Deltas.size(), 1u);
}

TEST_F(ColourForm, ARefusedWriteKeepsTheDialogOpenWithTheHostsText) {
    LoadColorTable(Colors, *User, 0);
    Open(Colors.Data(), true);
    // Makes the write answer false with a text of its own, which the dialog has to show.
    Fault("Update3DEntColor", rebarhost::TCallFault::cfFalse, "颜色表已锁定");
    Form->gvgColorSetGrid->SetCellValue(2, RowOf(14), "16711935");
    win32::GetResponder().AnswerMessageBox(IDOK, "颜色表已锁定");
    Form->btnOKClick(nullptr);
    EXPECT_EQ(win32::GetResponder().Pending(), 0u);
    // With mrNone a modal dialog stays open, so the user can try again or cancel.
    EXPECT_EQ(Form->ModalResult, vcl::mrNone);
    EXPECT_GT(Colors.ChangeCount(), 0) << "kept to be sent again";
    NoFaults();
    // Pressed again without a new edit: the change kept from the refused attempt is what gets
    // written now.
    Form->btnOKClick(nullptr);
    EXPECT_EQ(Form->ModalResult, vcl::mrOk);
    EXPECT_EQ(Colors.ChangeCount(), 0);
}

// --- the entity-type dialog --------------------------------------------------------------------------

class MaterialForm : public win32::testing::HeadlessTest, public testing::UserDataHost {
public:
    // Made once per test and outlives the form of Run, which is given only a plain pointer to it.
    std::unique_ptr<TMaterialProp> Prop;
    void SetUp() override {
        HeadlessTest::SetUp();
        Prop = std::make_unique<TMaterialProp>(Server(), 0, Host->EntGroupDicts(), nullptr);
    }
    void TearDown() override {
        Prop.reset();
        HeadlessTest::TearDown();
    }
    // The dialog with its hook, as the viewer opens it, with Script in its loop; Script closes it.
    void Run(std::function<void(TMaterialSettingForm&)> Script) {
        auto form = vcl::CreateOwned<TMaterialSettingForm>(nullptr, Prop.get());
        // Declared after the form, so it is destroyed first and never outlives the tree it hooks.
        THookTreeView hook(form->tvEntTree, false, true);
        // The title limits the script to this dialog. Capturing by reference works because
        // ShowModal returns before Run does.
        win32::GetResponder().DriveModal([&] { Script(*form); }, "选择构件类型");
        form->ShowModal();
    }
    // Gives the first node with that text, or null, which the tests assert against before using
    // it.
    static vcl::TTreeNode* Node(TMaterialSettingForm& F, const std::string& Text) {
        for (vcl::TTreeNode* n = F.tvEntTree->Items().GetFirstNode(); n; n = n->GetNext())
            if (n->Text == Text) return n;
        return nullptr;
    }
    // Counts since the host was made; tests take the difference from an earlier count to judge a
    // single step.
    size_t Updates() const {
        return static_cast<size_t>(std::count(User->Calls.begin(), User->Calls.end(), "Update3DEntMaterial"));
    }
    // Presses Space on the selected node as the user switches its tick.
    static void Space(TMaterialSettingForm& F) {
        F.tvEntTree->SetFocus();
        win32::KeyPress(VK_SPACE);
        Pump();
    }
};

TEST_F(MaterialForm, TicksGoToTheHostAtOnceAndTheRootFollowsItsTypes) {
    // Every type of the host's groups with a visible row, so that every tick starts set.
    for (int32_t t : {14, 15, 16, 17, 60, 61, 62, 67, 2, 3, 5, 23, 24, 25, 27, 28, 48, 42})
        Prop->LoadType(t);
    // Counted inside the script and tested again after it, to prove that there was more than the
    // root to tick.
    size_t types = 0;
    Run([&](TMaterialSettingForm& F) {
        vcl::TTreeNode* root = F.tvEntTree->Items().GetFirstNode();
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->Text, "所有构件");
        // Item 0 is the root, so the dialog opens on the first type, whose properties fill the
        // grid at once.
        EXPECT_EQ(F.tvEntTree->Selected(), F.tvEntTree->Items().Item(1));
        EXPECT_FALSE(F.Panel2->Visible());
        // Four properties and the header row.
        EXPECT_EQ(F.PropGrid->Grid->RowCount(), 5) << "the four properties of the selected type";
        EXPECT_TRUE(F.tvEntTree->IsNodeChecked(root));
        for (vcl::TTreeNode* n = root->GetFirstChild(); n; n = n->GetNextSibling())
            ++types;
        F.tvEntTree->SetSelected(root);
        // Counted from here, so updates made while the dialog opened are left out.
        size_t before = Updates();
        Space(F);
        for (vcl::TTreeNode* n = root; n; n = n->GetNext())
            EXPECT_FALSE(F.tvEntTree->IsNodeChecked(n)) << n->Text;
        // One visibility update per type, and nothing else: the root has no row to save.
        EXPECT_EQ(Updates() - before, types);
        Space(F);
        for (vcl::TTreeNode* n = root; n; n = n->GetNext())
            EXPECT_TRUE(F.tvEntTree->IsNodeChecked(n)) << n->Text;
        // Unticking and ticking again cost one update per type each: with 3 types, 3 after the
        // first Space and 6 after the second.
        EXPECT_EQ(Updates() - before, 2 * types);

        vcl::TTreeNode* columns = Node(F, "柱");
        ASSERT_NE(columns, nullptr);
        F.tvEntTree->SetSelected(columns);
        before = Updates();
        Space(F);
        EXPECT_FALSE(F.tvEntTree->IsNodeChecked(columns));
        // One type unticked among ticked ones leaves the root in the third, grey state.
        EXPECT_EQ(F.tvEntTree->GetNodeState(root), rcGrayed);
        // The columns' visibility, and the selected type's row saved as the tree moves to the node.
        EXPECT_EQ(Updates() - before, 2u);
        EXPECT_EQ(F.tvEntTree->Selected(), columns);
        Press(F.btOk);
    });
    // With a single type the grey root and the counts above would say little.
    ASSERT_GT(types, 1u);
    vcl::TClientDataSet t;
    for (int32_t type : {14, 42}) {
        // Read back from what the host stored rather than from Prop, so it proves that the ticks
        // reached the user's data.
        ASSERT_TRUE(testing::FindRow(t, Reread().Materials, "EntId", {type}));
        EXPECT_EQ(t.FieldByName("Visible").AsBoolean(), type != 14) << type;
    }
}

TEST_F(MaterialForm, UntickingTheRootReachesTypesThatHadNoRowYet) {
    // Only the columns have a row in the sample.
    Run([&](TMaterialSettingForm& F) {
        vcl::TTreeNode* root = F.tvEntTree->Items().GetFirstNode();
        // Grey because only some of the types are ticked. Space on a grey root unticks everything
        // below it.
        ASSERT_EQ(F.tvEntTree->GetNodeState(root), rcGrayed);
        F.tvEntTree->SetSelected(root);
        Space(F);
        for (vcl::TTreeNode* n = root; n; n = n->GetNext())
            EXPECT_FALSE(F.tvEntTree->IsNodeChecked(n)) << n->Text;
        EXPECT_EQ(win32::GetResponder().Pending(), 0u);
        Press(F.btOk);
    });
    const rebarhost::TUserData data = Reread();
    vcl::TClientDataSet t;
    // Type 14 had its row before; 15 and 42 are in the data only because unticking created rows
    // for them, already hidden.
    for (int32_t type : {14, 15, 42}) {
        ASSERT_TRUE(testing::FindRow(t, data.Materials, "EntId", {type})) << type;
        EXPECT_FALSE(t.FieldByName("Visible").AsBoolean()) << type;
    }
}

TEST_F(MaterialForm, ARightClickSelectsItsNodeBeforeTheMenuAndCollapsingLeavesTheRootOpen) {
    Run([&](TMaterialSettingForm& F) {
        vcl::TTreeNode* beams = Node(F, "梁");
        ASSERT_NE(beams, nullptr);
        ASSERT_NE(F.tvEntTree->Selected(), beams);
        // Set by OnPopup at the moment the menu opens, so it proves that the selection moved
        // before the menu and not after it.
        vcl::TTreeNode* atPopup = nullptr;
        F.TBPopupMenu1->OnPopup = [&](vcl::TObject*) { atPopup = F.tvEntTree->Selected(); };
        const TRect r = F.tvEntTree->NodeRect(beams, true);
        // The responder's log holds earlier requests too; only entries from here on belong to the
        // click.
        const size_t logged = win32::GetResponder().Log().size();
        // The answer is ready before the click, as an open menu would otherwise wait for one.
        win32::GetResponder().AnswerPopupMenu(0, "全部折叠");
        win32::Click(F.tvEntTree->Handle(), win32::MouseButton::Right, r.Left + 4, (r.Top + r.Bottom) / 2);
        Pump();
        EXPECT_EQ(atPopup, beams);
        EXPECT_EQ(F.tvEntTree->Selected(), beams);
        size_t popups = 0;
        for (size_t i = logged; i < win32::GetResponder().Log().size(); ++i)
            popups += win32::GetResponder().Log()[i].Request.Kind == win32::WaitKind::PopupMenu;
        EXPECT_EQ(popups, 1u) << "one menu for one click";

        F.acUnExpandAll->Execute();
        vcl::TTreeNode* root = F.tvEntTree->Items().GetFirstNode();
        EXPECT_TRUE(root->Expanded());
        // Nodes without children are left out, since being expanded means nothing for them.
        for (vcl::TTreeNode* n = root->GetNext(); n; n = n->GetNext())
            EXPECT_FALSE(n->Expanded() && n->Count() > 0) << n->Text;
        F.acExpandAll->Execute();
        for (vcl::TTreeNode* n = root; n; n = n->GetNext())
            EXPECT_TRUE(n->Count() == 0 || n->Expanded()) << n->Text;
        Press(F.btOk);
    });
}

// --- the window's two commands on the sample host ----------------------------------------------------

bool IsColumnRed(uint32_t P) {
    // Limits instead of an exact colour, so shades pass: (200, 30, 30) counts, (200, 30, 200) does
    // not because of its blue.
    return PixelRed(P) > 150 && PixelGreen(P) < 60 && PixelBlue(P) < 60;
}
// Differs from the red test only in blue, above 150 against below 60, so no pixel can count as
// both.
bool IsMagenta(uint32_t P) {
    return PixelRed(P) > 150 && PixelGreen(P) < 60 && PixelBlue(P) > 150;
}
// Looks at every pixel; the test's true or false is added as 1 or 0.
int32_t Count(const Picture& Pic, bool (*Test)(uint32_t)) {
    int32_t n = 0;
    for (int32_t y = 0; y < Pic.Height; ++y)
        for (int32_t x = 0; x < Pic.Width; ++x)
            n += Test(Pic.Pixel(x, y));
    return n;
}

// Runs the viewer's commands from the menu action to the rendered picture. Each test has a host
// with its own user file; Open shows the window, Shot takes a picture before and after the
// command, and a script queued beforehand drives the dialog the command opens.
class ViewerSettings : public win32::testing::HeadlessTest {
public:
    std::unique_ptr<rebarhost::TRebarHost> Host;
    std::string UserFile;

    void SetUp() override {
        HeadlessTest::SetUp();
        // Test name and process number keep tests that run side by side from sharing a file.
        UserFile = ::testing::TempDir() + "/settings-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-" +
                   std::to_string(getpid()) + ".user.json";
        // A file left by an earlier run would bring its stored colours into this one.
        std::filesystem::remove(UserFile);
        Host = LoadHost();
    }
    void TearDown() override {
        // SetUp may have failed before the host was made, and TearDown still runs then.
        if (Host) {
            EXPECT_TRUE(Host->Teardown().empty());
        }
        Host.reset();
        std::filesystem::remove(UserFile);
        HeadlessTest::TearDown();
    }
    // Always uses the same UserFile, so a second host loaded in a test starts with what the first
    // one stored.
    std::unique_ptr<rebarhost::TRebarHost> LoadHost() const {
        return rebarhost::TRebarHost::Load(
            std::string(std::getenv("PROJECT_SOURCE_DIR")) + "/samples/building.json", UserFile);
    }
    // The window for user 0, whose colours the sample holds, with Script in its loop.
    static void Open(rebarhost::TRebarHost& H, std::function<void(TViewer3DForm&)> Script) {
        testing::OpenViewer(H, std::move(Script), {}, 0);
    }
    static Picture Shot(TViewer3DForm& F) {
        // Rendered explicitly, so the capture shows the present state and not the last painted
        // one.
        F.Viewer()->Render();
        return F.Viewer()->Capture();
    }
    // A file that cannot be opened gives an empty text, so two calls also compare equal if the
    // file never came into being.
    std::string FileText() const {
        std::ifstream in(UserFile, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // In the colour dialog: the columns' colour typed into their cell's editor and taken with Enter.
    static void NewColumnColour(TEntColorSettingForm& C, const std::string& Colour) {
        int32_t row = -1;
        for (size_t i = 0; i < C.Rows.size(); ++i)
            if (C.Rows[i]->EntTypeID == 14) row = static_cast<int32_t>(i) + 1;
        ASSERT_GT(row, 0);
        TTessarViewGrid* g = C.gvgColorSetGrid;
        // Focus and cell come before the editor is opened, because it opens on the current cell
        // and Enter goes to the focused window.
        g->SetFocus();
        g->SetRow(row);
        g->SetCol(2);
        g->SetEditorMode(true);
        ASSERT_TRUE(g->EditorMode());
        g->SetEditorText(Colour);
        win32::KeyPress(VK_RETURN);
        Pump();
        // Enter must already have put the number into the row; pressing OK only passes it on.
        EXPECT_EQ(C.Rows[static_cast<size_t>(row - 1)]->EntColor, vcl::StrToInt(Colour));
    }
};

TEST_F(ViewerSettings, ANewColumnColourIsDrawnStoredAndOpenedWithNextTime) {
    Open(*Host, [&](TViewer3DForm& F) {
        const Picture before = Shot(F);
        // Enough red to lose, and no magenta yet, so the change below can come only from the new
        // colour.
        ASSERT_GT(Count(before, IsColumnRed), 50);
        ASSERT_EQ(Count(before, IsMagenta), 0);
        // Queued before the command, which does not return until the dialog has closed.
        win32::GetResponder().DriveModal(
            [] {
                ASSERT_NE(EntColorSettingForm, nullptr);
                NewColumnColour(*EntColorSettingForm, "16711935");
                Press(EntColorSettingForm->btnOK);
            },
            "设置颜色");
        F.acEntColorSet->Execute();
        const Picture after = Shot(F);
        WritePng(::testing::TempDir() + "/settings-magenta-columns.png", after);
        EXPECT_GT(Count(after, IsMagenta), 50);
        // Some red may remain from things other than columns, so less than a quarter is asked for:
        // with 400 pixels before, at most 99 after.
        EXPECT_LT(Count(after, IsColumnRed), Count(before, IsColumnRed) / 4);
    });
    EXPECT_NE(FileText().find("16711935"), std::string::npos);
    // A second host on the same user file stands for the next start of the viewer.
    auto next = LoadHost();
    Open(*next, [&](TViewer3DForm& F) {
        EXPECT_EQ(GetEntColor(*F.FColorTable, 14, 0), 16711935);
        EXPECT_GT(Count(Shot(F), IsMagenta), 50);
    });
    // TearDown looks after Host only, so this one is ended here.
    EXPECT_TRUE(next->Teardown().empty());
}

TEST_F(ViewerSettings, ARefusedColourKeepsTheDialogOpenAndCancelLeavesThePicture) {
    // The same refusal as in the dialog's own test, now put into the host's model so that it acts
    // behind the whole window.
    rebarhost::TCallFault refused;
    refused.Mode = rebarhost::TCallFault::cfFalse;
    refused.Text = "颜色表已锁定";
    Host->Model().CallFaults["Update3DEntColor"] = {refused};
    // Taken before the window opens, to show at the end that the refused colour was not written.
    const std::string file = FileText();
    Open(*Host, [&](TViewer3DForm& F) {
        const Picture before = Shot(F);
        win32::GetResponder().DriveModal(
            [] {
                ASSERT_NE(EntColorSettingForm, nullptr);
                NewColumnColour(*EntColorSettingForm, "16711935");
                win32::GetResponder().AnswerMessageBox(IDOK, "颜色表已锁定");
                Press(EntColorSettingForm->btnOK);
                EXPECT_EQ(win32::GetResponder().Pending(), 0u);
                // The form pointer is null once the dialog has gone, so this shows that the
                // refusal did not close it.
                ASSERT_NE(EntColorSettingForm, nullptr);
                EXPECT_TRUE(EntColorSettingForm->Visible());
                Press(EntColorSettingForm->btnCancel);
            },
            "设置颜色");
        F.acEntColorSet->Execute();
        const Picture after = Shot(F);
        // Exactly the same count, as after Cancel nothing in the scene may have changed.
        EXPECT_EQ(Count(after, IsColumnRed), Count(before, IsColumnRed));
        EXPECT_EQ(Count(after, IsMagenta), 0);
    });
    EXPECT_EQ(FileText(), file);
}

TEST_F(ViewerSettings, UntickingTheColumnsAndSettingTakesThemOutOfThePicture) {
    Open(*Host, [&](TViewer3DForm& F) {
        const Picture before = Shot(F);
        ASSERT_GT(Count(before, IsColumnRed), 50);
        win32::GetResponder().DriveModal(
            [] {
                ASSERT_NE(MaterialSettingForm, nullptr);
                TRichTreeView* tree = MaterialSettingForm->tvEntTree;
                vcl::TTreeNode* columns = nullptr;
                for (vcl::TTreeNode* n = tree->Items().GetFirstNode(); n; n = n->GetNext())
                    if (n->Text == "柱") columns = n;
                ASSERT_NE(columns, nullptr);
                // The columns must start ticked, or Space would switch them on instead of off.
                ASSERT_TRUE(tree->IsNodeChecked(columns));
                tree->SetSelected(columns);
                tree->SetFocus();
                win32::KeyPress(VK_SPACE);
                Pump();
                EXPECT_FALSE(tree->IsNodeChecked(columns));
                Press(MaterialSettingForm->btOk);
            },
            "选择构件类型");
        F.acMaterialSet->Execute();
        // The command returns with its dialog already destroyed and the global pointer cleared.
        EXPECT_EQ(MaterialSettingForm, nullptr);
        const Picture after = Shot(F);
        WritePng(::testing::TempDir() + "/settings-no-columns.png", after);
        // The axis lines are red as well and stay.
        EXPECT_LT(Count(after, IsColumnRed), Count(before, IsColumnRed) / 2) << Count(before, IsColumnRed);
        // Some red must remain, which rules out an empty picture passing as one without columns.
        EXPECT_GT(Count(after, IsColumnRed), 0);
    });
}

} // namespace
} // namespace rebarscope
