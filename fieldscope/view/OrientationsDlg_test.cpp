// The orientations dialog on a real view of a cube with a colour on each face, driven by clicks on its grid
// and buttons and by typed text; message boxes are answered by the window system's responder.
#include "fieldscope/view/OrientationsDlg.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "fieldscope/render/FieldscopeDefaults.h"
#include "fieldscope/view/Fieldscope.h"
#include "fieldscope/view/ViewDialogHolder.h"
#include "fieldscope/view/testing/FixtureDrawing.h"
#include "fieldscope/view/testing/InputDriver.h"
#include "fieldscope/view/testing/ViewHost.h"
#include "platform/talmek/I18n.h"
#include "platform/win32/Capture.h"
#include "platform/win32/Input.h"
#include "platform/win32/Message.h"
#include "platform/win32/Picture.h"

using namespace testing_view;

// Texts in failure messages.
static void PrintTo(const AString& text, std::ostream* out) {
    *out << '"' << text.ASCII() << '"';
}

namespace {

// The colour in the middle of the picture tells which way a view looks: looking along -z shows the
// +z face, so the pixel is blue.
const uint32_t kPlusX = Rgb(255, 0, 0), kPlusY = Rgb(0, 255, 0), kPlusZ = Rgb(0, 0, 255);

std::string Field(HWND dialog, int id) {
    return win32::GetDlgItemText(dialog, id);
}

// Works the dialog as a user would: Open makes a view and attaches the dialog, ClickRow, Type and
// Press send input, and the checks read the windows, the list and the log of message boxes. The
// orientation list is shared by the whole process, so it is reset before and after each test.
class OrientationsDlgTest : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        Orientations::ResetForTests();
        // The cube runs from -1 to 1 on each axis, so its diagonal is sqrt(4 + 4 + 4) = sqrt(12);
        // the first test checks the shortest accepted length against that.
        cube.shape = FixtureDrawing::Shape::Cube;
        cube.turned = false;
        cube.faceColours = true;
        cube.half = 1;
        cube.z = 0;
        cube.hasExtent = true;
        for (int i = 0; i < 3; ++i) {
            cube.extentMin[i] = -1;
            cube.extentMax[i] = 1;
        }
    }
    void TearDown() override {
        // The dialog goes before the views, since it keeps a bare pointer to the attached one.
        dlg.reset();
        second.reset();
        host.reset();
        Orientations::ResetForTests();
        ViewTest::TearDown();
    }

    std::unique_ptr<ViewHost> OpenView() {
        auto h = std::make_unique<ViewHost>(RUNTIME_CLASS(CFieldscope), 120, 120);
        float black[3] = {0, 0, 0};
        // A black background and no lights keep the picture to the plain face colours, so the
        // centre pixel can be compared with them.
        h->view->SetPlainBakColor(black);
        h->view->SetNeedLights(false);
        // The view gets the address of the fixture's own cube, so the views have to be gone before
        // the fixture is; TearDown sees to that.
        h->view->AddDrawObject(&cube, false);
        return h;
    }
    // A view looking along the direction, with the dialog attached to it.
    void Open(float x, float y, float z) {
        host = OpenView();
        float d[3] = {x, y, z};
        // The direction is set before the dialog is attached, because SetView takes the view's
        // direction at that moment as the reset direction.
        host->view->SetViewDirection(d);
        dlg = std::make_unique<OrientationsDlg>();
        ASSERT_TRUE(dlg->m_hWnd);
        dlg->SetView(host->view);
        // Beside the views, so that clicks find it.
        dlg->SetWindowPos(nullptr, 300, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        dlg->ShowWindow(SW_SHOW);
        win32::ProcessMessages();
    }
    HWND Item(int id) const { return GetDlgItem(dlg->m_hWnd, id); }
    void Press(int id) { testing_view::PressItem(dlg->m_hWnd, id); }
    // Picks the row by its text and clicks its cell on the screen, so the selection arrives
    // through the grid's own event. The last assertion catches a click that missed the row.
    void ClickRow(const wchar_t* name) {
        CVantrelGrid& grid = dlg->Grid();
        int row = -1;
        for (int r = 0; r < grid.GetNumRows(); ++r)
            if (grid.GetCellText(r, 0) == AString(name)) row = r;
        ASSERT_GE(row, 0) << "no row";
        grid.ScrollToRow(row);
        const CRect cell = grid.GetCellRect(row, 1);
        win32::Click(grid.m_hWnd, win32::MouseButton::Left, cell.left + 4, cell.top + 4);
        win32::ProcessMessages();
        // The second that passes keeps the next click from being joined to this one as a double
        // click, which on the grid would apply the row.
        win32::Advance(1000);
        ASSERT_EQ(grid.GetSelectedRow(), row);
    }
    // Replaces the field's text by typing, as the user does after selecting it.
    void Type(int id, const std::string& text) {
        RECT r;
        GetClientRect(Item(id), &r);
        // The click gives the field the focus, which the typing needs, as TypeText names no window
        // of its own.
        win32::Click(Item(id), win32::MouseButton::Left, 2, r.bottom / 2);
        win32::ProcessMessages();
        win32::Advance(1000);
        SendMessage(Item(id), EM_SETSEL, 0, -1);
        SendMessage(Item(id), WM_CLEAR, 0, 0);
        win32::TypeText(text);
        win32::ProcessMessages();
    }
    void Entry(const char* name, const char* a, const char* b, const char* c = nullptr) {
        Type(IDC_ORIENTATION_NAME, name);
        Type(IDC_ORIENTATION_VALUE1, a);
        Type(IDC_ORIENTATION_VALUE2, b);
        // In angles mode the third field is disabled, so callers leave c out and the field is not
        // touched.
        if (c) Type(IDC_ORIENTATION_VALUE3, c);
    }
    uint32_t Centre(ViewHost& h) {
        h.Paint();
        h.Paint();
        return At(h.Capture(), 60, 60);
    }
    void ExpectLooking(CFieldscope* view, float x, float y, float z) {
        // The 9s make the checks fail if the view leaves the array unfilled.
        float d[3] = {9, 9, 9};
        view->GetVkiViewDirection(d);
        EXPECT_NEAR(d[0], x, 1e-4);
        EXPECT_NEAR(d[1], y, 1e-4);
        EXPECT_NEAR(d[2], z, 1e-4);
    }
    // The last message box: its text and style.
    std::pair<std::string, UINT> LastBox() const {
        const auto& log = win32::GetResponder().Log();
        if (log.empty()) return {};
        return {log.back().Request.Text, log.back().Request.Flags};
    }
    std::size_t Boxes() const { return win32::GetResponder().Log().size(); }

    FixtureDrawing cube{"cube", nullptr};
    std::unique_ptr<ViewHost> host, second;
    std::unique_ptr<OrientationsDlg> dlg;
};

// Open looks along (0, 0, -1), which is the entry Top, so the reset direction carries that name.
// The fields are checked too: attaching the view fills them from the selected row 0, which is Top
// as well.
TEST_F(OrientationsDlgTest, OpensOnTheListWithTheViewsDirectionAsTheReset) {
    Open(0, 0, -1);
    CVantrelGrid& grid = dlg->Grid();
    ASSERT_EQ(grid.GetNumRows(), 6);
    // A row holds the name, azimuth, elevation and the three components: Right has the vector (0,
    // -1, 0), hence the azimuth -90 and the elevation 0.
    const wchar_t* rows[][6] = {
        {L"Top", L"0", L"-90", L"0", L"0", L"-1"},   {L"Bottom", L"0", L"90", L"0", L"0", L"1"},
        {L"Right", L"-90", L"0", L"0", L"-1", L"0"}, {L"Left", L"90", L"0", L"0", L"1", L"0"},
        {L"Front", L"180", L"0", L"-1", L"0", L"0"}, {L"Back", L"0", L"0", L"1", L"0", L"0"},
    };
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 6; ++c)
            EXPECT_EQ(grid.GetCellText(r, c), AString(rows[r][c])) << r << "," << c;
    EXPECT_EQ(grid.GetColumnHeading(0), AString(L"Name"));
    EXPECT_TRUE(grid.GetColumnHeading(1).empty());
    EXPECT_EQ(grid.GetColumnHeading(5), AString(L"Vz"));
    EXPECT_EQ(grid.GetColumnBkColor(0), RGB(230, 255, 255));
    EXPECT_EQ(grid.GetColumnBkColor(2), RGB(255, 230, 220));
    EXPECT_EQ(grid.GetColumnBkColor(4), RGB(220, 230, 255));
    EXPECT_TRUE(grid.IsReadOnly());
    EXPECT_EQ(grid.GetSelectedRow(), 0);
    EXPECT_EQ(dlg->GetResetOrientation().GetName(), AString(L"Top"));
    EXPECT_EQ(dlg->GetInputMode(), IDC_ORIENTATION_VECTOR);
    EXPECT_EQ(IsDlgButtonChecked(dlg->m_hWnd, IDC_ORIENTATION_VECTOR), BST_CHECKED);
    EXPECT_EQ(Field(dlg->m_hWnd, IDC_ORIENTATION_LABEL1), "Vx");
    EXPECT_EQ(Field(dlg->m_hWnd, IDC_ORIENTATION_LABEL3), "Vz");
    EXPECT_EQ(Field(dlg->m_hWnd, IDC_ORIENTATION_NAME), "Top");
    EXPECT_EQ(Field(dlg->m_hWnd, IDC_ORIENTATION_VALUE3), "-1");
    EXPECT_FALSE(IsWindowEnabled(Item(IDC_ORIENTATION_RESET)));

    // A direction that is no entry is the reset direction as it stands.
    dlg.reset();
    host.reset();
    // The view hands back a vector of unit length, so (1, 1, -1) returns with 1/sqrt(3), about
    // 0.577, in each component and the signs kept.
    Open(1, 1, -1);
    EXPECT_EQ(dlg->GetResetOrientation().GetName(), AString(L"FakeOrientation"));
    const float s = 1 / std::sqrt(3.0f);
    EXPECT_NEAR(dlg->GetResetOrientation().GetDirection()[0], s, 1e-5);
    EXPECT_NEAR(dlg->GetResetOrientation().GetDirection()[2], -s, 1e-5);
    // The shortest direction accepted follows the view's model: the cube's diagonal is sqrt(12).
    EXPECT_FLOAT_EQ(Orientations::GetInstance().m_minLength, static_cast<float>(1e-11 * std::sqrt(12.0)));
}

// Goes through three ways to apply, the button, Enter and a double click, and checks the view's
// direction or the face drawn in the middle. Reset comes after all three and still leads back to
// (0, 1, 0), the direction at the time of attaching.
TEST_F(OrientationsDlgTest, ApplyTurnsTheViewAndResetTurnsItBack) {
    Open(0, 1, 0);
    EXPECT_EQ(Centre(*host), Rgb(255, 0, 255)) << "looking along +y shows the -y face";
    ClickRow(L"Top");
    EXPECT_TRUE(IsWindowEnabled(Item(IDC_ORIENTATION_APPLY)));
    Press(IDC_ORIENTATION_APPLY);
    ExpectLooking(host->view, 0, 0, -1);
    EXPECT_TRUE(Near(Centre(*host), kPlusZ)) << std::hex << Centre(*host);
    EXPECT_FALSE(IsWindowEnabled(Item(IDC_ORIENTATION_APPLY))) << "until another row is selected";
    EXPECT_TRUE(IsWindowEnabled(Item(IDC_ORIENTATION_RESET)));
    EXPECT_EQ(dlg->GetCurrentOrientation().GetName(), AString(L"Top"));

    // Enter and a double click on the grid apply too.
    ClickRow(L"Front");
    EXPECT_TRUE(IsWindowEnabled(Item(IDC_ORIENTATION_APPLY)));
    win32::KeyPress(VK_RETURN);
    win32::ProcessMessages();
    EXPECT_TRUE(Near(Centre(*host), kPlusX));
    // Row 5 is Back, (1, 0, 0). It was not selected before, so the double click has to select the
    // row and apply it in one go.
    const CRect back = dlg->Grid().GetCellRect(5, 0);
    win32::DoubleClick(dlg->Grid().m_hWnd, win32::MouseButton::Left, back.left + 4, back.top + 4);
    win32::ProcessMessages();
    ExpectLooking(host->view, 1, 0, 0);

    Press(IDC_ORIENTATION_RESET);
    ExpectLooking(host->view, 0, 1, 0);
    EXPECT_TRUE(Near(Centre(*host), Rgb(255, 0, 255)));
    EXPECT_TRUE(IsWindowEnabled(Item(IDC_ORIENTATION_RESET))) << "reset keeps its state";
    EXPECT_EQ(Boxes(), 0u);
}

// Right is applied first so that the view looks along -y while the default becomes Top. Were both
// the same, the checks could not tell an untouched view from one that had been turned.
TEST_F(OrientationsDlgTest, MakeDefaultWritesTheDefaultsAndNewViewsLookThatWay) {
    Open(0, 1, 0);
    ClickRow(L"Right");
    Press(IDC_ORIENTATION_APPLY); // the view now looks along -y
    ClickRow(L"Top");
    const int saves = desktop.Saves();
    Press(IDC_ORIENTATION_DEFAULT);
    EXPECT_GT(desktop.Saves(), saves) << "saved at once";
    float d[3];
    CFieldscopeDefaults::GetDefaults().GetViewDirection(d);
    EXPECT_EQ(d[2], -1.0f);
    ExpectLooking(host->view, 0, -1, 0);
    EXPECT_TRUE(Near(Centre(*host), kPlusY)) << "the open view is not turned";
    second = OpenView();
    ExpectLooking(second->view, 0, 0, -1);
    EXPECT_TRUE(Near(Centre(*second), kPlusZ)) << "a new view opens looking down";
}

TEST_F(OrientationsDlgTest, RefusalsShowTheirTextsAndChangeNothing) {
    Open(0, 0, -1);
    CVantrelGrid& grid = dlg->Grid();
    // One refusal: act sends the input, answer and text go to the responder beforehand, and text
    // and style are compared with the box that came up.
    struct Case {
        const char* what;
        std::function<void()> act;
        int answer;
        std::string text;
        UINT style;
    };
    // The numbers sit close to the limits. atan(0.00698126) is 0.4 degrees, near enough to Top to
    // count as the same direction; 1e-11 is below the cube's limit of about 3.46e-11; 10000 is one
    // above the bound 9999; the long name has 26 letters against 25. The cases share one dialog
    // and one list, so a case that changed the list would upset those after it.
    const Case cases[] = {
        {"an empty name", [&] { Entry("   ", "1", "2", "3"), Press(IDC_ORIENTATION_ADDEDIT); }, IDOK,
         "The name cannot be empty.", 0x30},
        {"a default's name in another case",
         [&] { Entry("top", "1", "2", "3"), Press(IDC_ORIENTATION_ADDEDIT); }, IDOK,
         "This viewing direction cannot be edited.", 0x10},
        {"0.4 degrees from Top",
         [&] { Entry("New", "0.00698126", "0", "-1"), Press(IDC_ORIENTATION_ADDEDIT); }, IDOK,
         "This orientation is already in the list, named \"Top\".", 0x10},
        {"no length", [&] { Entry("New", "0", "0", "0"), Press(IDC_ORIENTATION_ADDEDIT); }, IDOK,
         "The length of the viewing direction vector cannot be 0.", 0x10},
        {"shorter than the model allows",
         [&] { Entry("New", "1e-11", "0", "0"), Press(IDC_ORIENTATION_ADDEDIT); }, IDOK,
         "The length of the viewing direction vector cannot be 0.", 0x10},
        {"a value out of bounds", [&] { Entry("New", "10000", "0", "0"), Press(IDC_ORIENTATION_ADDEDIT); },
         IDOK, "Please enter a number between -9999 and 9999.", MB_ICONEXCLAMATION},
        {"a long name",
         [&] {
             // The numbers are filled in validly first, because the exchange checks the first two
             // before the name and would stop there.
             Entry("x", "1", "2", "3");
             // Set directly and not typed, so that a limit on typing in the field cannot cut off
             // the 26th letter before the check.
             SetWindowText(Item(IDC_ORIENTATION_NAME), "abcdefghijklmnopqrstuvwxyz");
             Press(IDC_ORIENTATION_ADDEDIT);
         },
         IDOK, "Please enter no more than 25 characters.", MB_ICONEXCLAMATION},
        {"removing a default", [&] { ClickRow(L"Front"), Press(IDC_ORIENTATION_REMOVE); }, IDOK,
         "Default orientation cannot be removed from the list.", 0x20},
        {"Delete on a default",
         [&] { ClickRow(L"Back"), win32::KeyPress(VK_DELETE), win32::ProcessMessages(); }, IDOK,
         "Default orientation cannot be removed from the list.", 0x20},
        {"apply without a row", [&] { grid.HighlightRow(-1), Press(IDC_ORIENTATION_APPLY); }, IDOK,
         "Please select a viewing direction in the list", 0x30},
        {"make default without a row", [&] { grid.HighlightRow(-1), Press(IDC_ORIENTATION_DEFAULT); }, IDOK,
         "Please select a viewing direction in the list", 0x30},
        {"remove without a row", [&] { grid.HighlightRow(-1), Press(IDC_ORIENTATION_REMOVE); }, IDOK,
         "Please select a row in the list for deletion.", 0x30},
    };
    for (const Case& c : cases) {
        // Buttons a refusal may have disabled come back with a fresh selection.
        EnableWindow(Item(IDC_ORIENTATION_APPLY), TRUE);
        EnableWindow(Item(IDC_ORIENTATION_DEFAULT), TRUE);
        EnableWindow(Item(IDC_ORIENTATION_REMOVE), TRUE);
        const std::size_t before = Boxes();
        // The answer has to be waiting before the action, as the box comes up and is answered
        // inside it.
        win32::GetResponder().AnswerMessageBox(c.answer, c.text);
        c.act();
        ASSERT_EQ(Boxes(), before + 1) << c.what;
        EXPECT_EQ(LastBox().first, c.text) << c.what;
        // The low byte holds the buttons and the icon; higher flags are left out of the
        // comparison.
        EXPECT_EQ(LastBox().second & 0xFF, c.style) << c.what;
        EXPECT_EQ(Orientations::GetInstance().size(), 6u) << c.what;
        EXPECT_EQ(grid.GetNumRows(), 6) << c.what;
    }
    ExpectLooking(host->view, 0, 0, -1);
}

TEST_F(OrientationsDlgTest, AddEditAndRemoveUserOrientations) {
    Open(0, 0, -1);
    CVantrelGrid& grid = dlg->Grid();
    Entry("  Slant  ", "1", "1", "0");
    Press(IDC_ORIENTATION_ADDEDIT);
    ASSERT_EQ(grid.GetNumRows(), 7);
    EXPECT_EQ(grid.GetCellText(0, 0), AString(L"Slant")) << "stored without the blanks";
    EXPECT_EQ(Orientations::GetInstance().FindByName(L"Slant")->GetName(), AString(L"Slant"));
    EXPECT_EQ(grid.GetCellText(0, 1), AString(L"45"));
    // A new entry lands on top: after this one the rows begin with Other and Slant, so Slant is
    // row 1 in the checks that follow.
    Entry("Other", "-1", "1", "0");
    Press(IDC_ORIENTATION_ADDEDIT);
    ASSERT_EQ(grid.GetNumRows(), 8);
    EXPECT_EQ(grid.GetCellText(0, 0), AString(L"Other"));
    EXPECT_EQ(grid.GetCellText(1, 0), AString(L"Slant"));
    EXPECT_EQ(grid.GetSelectedRow(), 0) << "the new row is shown";

    // An edit to a direction near another entry, or its own, is refused with nothing lost.
    for (const auto& [x, y, named] : std::vector<std::tuple<const char*, const char*, const char*>>{
             {"-1", "1.001", "Other"}, {"2", "2", "Slant"}}) {
        win32::GetResponder().AnswerMessageBox(IDOK);
        // The lower-case name finds Slant, so these are edits. (-1, 1.001) is about 0.03 degrees
        // from Other at (-1, 1), and (2, 2) points the same way as Slant at (1, 1): directions are
        // compared, not lengths.
        Entry("slant", x, y, "0");
        Press(IDC_ORIENTATION_ADDEDIT);
        EXPECT_EQ(LastBox().first,
                  std::string("This orientation is already in the list, named \"") + named + "\".");
        EXPECT_EQ(LastBox().second & 0xFF, 0x10u);
        const Orientation* slant = Orientations::GetInstance().FindByName(L"Slant");
        ASSERT_NE(slant, nullptr);
        EXPECT_EQ(slant->GetDirection()[0], 1.0f);
        EXPECT_EQ(grid.GetCellText(1, 3), AString(L"1"));
    }
    // An edit that fits replaces the entry where it stands; the row shows the name as typed.
    Entry("SLANT", "1", "1", "1");
    Press(IDC_ORIENTATION_ADDEDIT);
    EXPECT_EQ(Orientations::GetInstance().size(), 8u);
    // The entry keeps its place and its stored spelling; just the row shows the name as typed,
    // until the next refill of the grid, which the removal below brings.
    EXPECT_EQ(Orientations::GetInstance()[1].GetName(), AString(L"Slant"));
    EXPECT_EQ(Orientations::GetInstance()[1].GetDirection()[2], 1.0f);
    EXPECT_EQ(grid.GetCellText(1, 0), AString(L"SLANT"));
    EXPECT_EQ(grid.GetCellText(1, 5), AString(L"1"));
    EXPECT_EQ(grid.GetSelectedRow(), 1);

    // Removing asks first; only Yes removes.
    ClickRow(L"Other");
    win32::GetResponder().AnswerMessageBox(IDNO);
    Press(IDC_ORIENTATION_REMOVE);
    EXPECT_EQ(LastBox().first, "Do you really want to remove this viewing direction from the list? This "
                               "operation cannot be undone.");
    // 0x24 is the question icon, 0x20, together with the Yes and No buttons, 0x04.
    EXPECT_EQ(LastBox().second & 0xFF, 0x24u);
    EXPECT_EQ(grid.GetNumRows(), 8);
    win32::GetResponder().AnswerMessageBox(IDYES);
    Press(IDC_ORIENTATION_REMOVE);
    ASSERT_EQ(grid.GetNumRows(), 7);
    EXPECT_EQ(grid.GetCellText(0, 0), AString(L"Slant")) << "the list's own name again";
    EXPECT_EQ(Field(dlg->m_hWnd, IDC_ORIENTATION_NAME), "Slant") << "the row now selected fills the fields";
    EXPECT_EQ(Orientations::GetInstance().FindByName(L"Other"), nullptr);
}

TEST_F(OrientationsDlgTest, AnglesModeTakesAzimuthAndElevation) {
    Open(0, 0, -1);
    ClickRow(L"Left");
    Press(IDC_ORIENTATION_ANGLES);
    EXPECT_EQ(dlg->GetInputMode(), IDC_ORIENTATION_ANGLES);
    EXPECT_EQ(Field(dlg->m_hWnd, IDC_ORIENTATION_LABEL1), "f");
    EXPECT_EQ(Field(dlg->m_hWnd, IDC_ORIENTATION_LABEL2), "q");
    EXPECT_EQ(Field(dlg->m_hWnd, IDC_ORIENTATION_LABEL3), "");
    EXPECT_EQ(Field(dlg->m_hWnd, IDC_ORIENTATION_VALUE1), "90");
    EXPECT_EQ(Field(dlg->m_hWnd, IDC_ORIENTATION_VALUE2), "0");
    EXPECT_EQ(Field(dlg->m_hWnd, IDC_ORIENTATION_VALUE3), "");
    EXPECT_FALSE(IsWindowEnabled(Item(IDC_ORIENTATION_VALUE3)));

    Entry("Tilt", "30", "45");
    Press(IDC_ORIENTATION_ADDEDIT);
    const Orientation* tilt = Orientations::GetInstance().FindByName(L"Tilt");
    ASSERT_NE(tilt, nullptr);
    EXPECT_FLOAT_EQ(tilt->GetLength(), 1.0f);
    // Azimuth 30 and elevation 45 make x = cos 30 * cos 45, about 0.612, and z = sin 45, about
    // 0.707.
    EXPECT_NEAR(tilt->GetDirection()[0], std::cos(M_PI / 6) * std::cos(M_PI / 4), 1e-6);
    EXPECT_NEAR(tilt->GetDirection()[2], std::sin(M_PI / 4), 1e-6);
    EXPECT_EQ(dlg->Grid().GetCellText(0, 1), AString(L"30"));

    // Back in vector mode the third field takes a component again.
    Press(IDC_ORIENTATION_VECTOR);
    EXPECT_TRUE(IsWindowEnabled(Item(IDC_ORIENTATION_VALUE3)));
    EXPECT_EQ(Field(dlg->m_hWnd, IDC_ORIENTATION_LABEL1), "Vx");
    // Tilt was selected when it was added, so the switch refills the fields from it, now as
    // components.
    EXPECT_EQ(Field(dlg->m_hWnd, IDC_ORIENTATION_VALUE3), i18n::CStr(tilt->GetZText()).GetString());
}

TEST_F(OrientationsDlgTest, CurrentViewDirectionFindsItsRowOrFillsTheComponents) {
    Open(0, -1, 0);
    // Opening has selected row 0, Top; the button has to move the selection to Right in row 2.
    Press(IDC_ORIENTATION_CURRENT);
    EXPECT_EQ(Field(dlg->m_hWnd, IDC_ORIENTATION_NAME), "Right");
    EXPECT_EQ(dlg->Grid().GetSelectedRow(), 2);
    // This direction lies near no built-in entry, and its length is 1, from 0.36 + 0.64, so the
    // components come back as they went in.
    float d[3] = {0, 0.6f, 0.8f};
    host->view->SetViewDirection(d);
    Press(IDC_ORIENTATION_CURRENT);
    EXPECT_EQ(Field(dlg->m_hWnd, IDC_ORIENTATION_NAME), "");
    EXPECT_EQ(GetFocus(), Item(IDC_ORIENTATION_NAME));
    EXPECT_EQ(std::stof(Field(dlg->m_hWnd, IDC_ORIENTATION_VALUE2)), 0.6f);
    EXPECT_EQ(std::stof(Field(dlg->m_hWnd, IDC_ORIENTATION_VALUE3)), 0.8f);
    // What the fields hold is added under a typed name.
    Type(IDC_ORIENTATION_NAME, "Mine");
    Press(IDC_ORIENTATION_ADDEDIT);
    EXPECT_NE(Orientations::GetInstance().FindByDirection(0, 0.6f, 0.8f), nullptr);
}

TEST_F(OrientationsDlgTest, ViewsComeAndGoAndCloseDestroysTheWindow) {
    Open(0, 0, -1);
    CFieldscope* first = host->view;
    dlg->SetView(nullptr);
    EXPECT_EQ(dlg->GetView(), first) << "a null view is ignored";
    second = OpenView();
    float d[3] = {0, 1, 0};
    second->view->SetViewDirection(d);
    dlg->SetView(second->view);
    EXPECT_EQ(dlg->GetView(), second->view);
    EXPECT_EQ(dlg->GetResetOrientation().GetName(), AString(L"Left"));
    dlg->OnViewDestroyed(first);
    EXPECT_EQ(dlg->GetView(), second->view) << "another view going changes nothing";
    // Reported by hand before the view is deleted, so the dialog holds no pointer to it when the
    // host goes.
    dlg->OnViewDestroyed(second->view);
    second.reset();
    EXPECT_EQ(dlg->GetView(), nullptr);
    // The list still works without a view: Apply and the current-direction button pass over the
    // missing view quietly, which the count of 0 boxes confirms.
    ClickRow(L"Top");
    Press(IDC_ORIENTATION_APPLY); // nothing to turn
    Press(IDC_ORIENTATION_CURRENT);
    EXPECT_EQ(Boxes(), 0u);
    Press(IDCANCEL);
    EXPECT_EQ(dlg->m_hWnd, nullptr) << "the close button destroys the window";
}

TEST_F(OrientationsDlgTest, TheViewsDialogHolderMakesAttachesAndShowsIt) {
    host = OpenView();
    float d[3] = {0, 0, 1};
    host->view->SetViewDirection(d);
    ViewDialogHolder& holder = ViewDialogHolder::Instance();
    OrientationsDlg::Plug();
    auto* shown = dynamic_cast<OrientationsDlg*>(holder.ShowOrientationsDialog(host->view));
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->IsWindowVisible());
    EXPECT_EQ(shown->GetView(), host->view);
    EXPECT_EQ(shown->GetResetOrientation().GetName(), AString(L"Bottom"));
    // Another view becomes active, then goes: the dialog follows and then forgets it.
    second = OpenView();
    holder.RefreshAll(second->view);
    EXPECT_EQ(shown->GetView(), second->view);
    holder.OnViewDestroyed(second->view);
    EXPECT_EQ(shown->GetView(), nullptr);
    // Closed by the user, it is made afresh on the next show.
    PostMessage(shown->m_hWnd, WM_COMMAND, IDCANCEL, 0);
    win32::ProcessMessages();
    // Closing destroys the window and not the object, so shown can still be read here. After the
    // next show the old pointer is not used again.
    EXPECT_EQ(shown->m_hWnd, nullptr);
    auto* again = dynamic_cast<OrientationsDlg*>(holder.ShowOrientationsDialog(host->view));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetView(), host->view);
    // This dialog belongs to the holder and not to dlg, so the fixture's TearDown does not delete
    // it; it has to go while the view it is attached to still exists.
    holder.DestroyAll();
}

TEST_F(OrientationsDlgTest, PictureOfTheOpenDialog) {
    Open(0, 0, -1);
    Entry("Corner", "-1", "-1", "-1");
    Press(IDC_ORIENTATION_ADDEDIT);
    Press(IDC_ORIENTATION_ANGLES);
    // Paints at once, so that OnPaint has run for angles mode and handed out the symbol font
    // before the picture is taken.
    dlg->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE | RDW_ALLCHILDREN);
    const Picture picture = win32::CaptureWindow(dlg->m_hWnd);
    WritePng("fieldscope-orientations-dialog.png", picture);
    // The grid inside the dialog: the highlighted row and the column colours where they should be.
    CVantrelGrid& grid = dlg->Grid();
    // The picture starts at the corner of the dialog's window, caption included, while cell
    // rectangles count from the grid's client area; both corners are taken in screen coordinates
    // to find the offset.
    RECT dialogWindow;
    GetWindowRect(dlg->m_hWnd, &dialogWindow);
    POINT origin{0, 0};
    ClientToScreen(grid.m_hWnd, &origin);
    auto pixel = [&](int row, int column) {
        const CRect cell = grid.GetCellRect(row, column);
        // Four pixels in from the right edge and three down from the top, the point lies in the
        // cell's background, clear of its text. The mask keeps the three colour bytes and drops
        // the top one.
        return picture.Pixel(origin.x - dialogWindow.left + cell.right - 4,
                             origin.y - dialogWindow.top + cell.top + 3) &
               0xFFFFFF;
    };
    ASSERT_EQ(grid.GetSelectedRow(), 0);
    EXPECT_EQ(pixel(0, 0), PixelRGB(10, 36, 106)) << "the new row is highlighted";
    // Row 1 is not highlighted, so the column colours show there: column 0 is the name, 1 an angle
    // and 4 a component.
    EXPECT_EQ(pixel(1, 0), PixelRGB(230, 255, 255));
    EXPECT_EQ(pixel(1, 1), PixelRGB(255, 230, 220));
    EXPECT_EQ(pixel(1, 4), PixelRGB(220, 230, 255));
    EXPECT_EQ(pixel(-1, 3), PixelRGB(212, 208, 200));
}

} // namespace
