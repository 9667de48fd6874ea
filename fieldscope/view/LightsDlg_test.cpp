// The lighting dialog on a document view of a white sphere lit from the eye, driven through the view's
// command, clicks on its grid, buttons and colour button, and keys on its sliders; the pictures show what
// the ambient colour, the lighting switch and the lantern do, and that Cancel gives the first picture back.
#include "fieldscope/view/LightsDlg.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "fieldscope/render/FieldscopeDefaults.h"
#include "fieldscope/view/Editor3DDoc.h"
#include "fieldscope/view/ViewDialogHolder.h"
#include "fieldscope/view/testing/DocFixtures.h"
#include "fieldscope/view/testing/InputDriver.h"
#include "platform/talmek/I18n.h"
#include "platform/win32/Input.h"
#include "platform/win32/Message.h"
#include "platform/zorvik/Assert.h"

using namespace testing_view;

// Runs the lighting dialog as a user would and checks the outcome in several places: the grid's
// cells, the view's lighting values, the settings store and painted pictures. The fixture builds a
// lit sphere in a small window; Open sends the menu command and gets the dialog from the holder,
// and Press, ClickRow and SliderKey then act on whichever dialog the holder has at that moment. An
// answer to a modal box must be set up before the press that opens it. PrintTo lets a failed
// comparison show an AString as text.
static void PrintTo(const AString& text, std::ostream* out) {
    *out << '"' << text.ASCII() << '"';
}

namespace {

// A white sphere of radius 1 around the origin, in triangles with their normals.
class LitSphere : public IDrawing3D {
public:
    bool DrawOverlay(IDraw3DDevice*, CDC*, const IFieldscopeContext*, int) const override { return true; }
    bool Draw3D(IDraw3DDevice* device, const IFieldscopeContext*, bool opaquePass) const override {
        // The sphere is opaque, so it is drawn in that pass alone and the other pass reports
        // success with nothing drawn.
        if (!opaquePass) return true;
        vgl_DrawFun* df = device->GetDrawFun();
        const float white[3] = {1, 1, 1};
        df->Color(white);
        // Both directions step by 7.5 degrees: 180 / 24 from pole to pole and 360 / 48 around the
        // axis.
        const int stacks = 24, slices = 48;
        const double pi = 3.14159265358979323846;
        // Theta is measured from the +z axis and phi around it from +x: i = 0 is the pole (0, 0,
        // 1), and i = 12, j = 0 gives (1, 0, 0) on the equator.
        auto at = [&](int i, int j, float p[3]) {
            const double theta = pi * i / stacks, phi = 2 * pi * j / slices;
            p[0] = float(std::sin(theta) * std::cos(phi));
            p[1] = float(std::sin(theta) * std::sin(phi));
            p[2] = float(std::cos(theta));
        };
        for (int i = 0; i < stacks; ++i)
            for (int j = 0; j < slices; ++j) {
                // The corners run counter-clockwise seen from outside. In the first and last stack
                // two of them meet at the pole, so the patch there is really a triangle.
                float q[4][3];
                at(i, j, q[0]);
                at(i + 1, j, q[1]);
                at(i + 1, j + 1, q[2]);
                at(i, j + 1, q[3]);
                // The same array serves as corners and as normals: on a unit sphere around the
                // origin each point is its own outward unit normal. Another radius or centre would
                // need a separate array.
                df->Polygon(VGL_POLYGON, 4, q, q);
            }
        return true;
    }
    bool GetExtent(double min[3], double max[3], const IFieldscopeContext*) const override {
        for (int i = 0; i < 3; ++i) {
            min[i] = -1;
            max[i] = 1;
        }
        return true;
    }
    bool GetExtentForInstance(IDesignInstance*, double min[3], double max[3]) const override {
        // A null context will do here because GetExtent does not read it.
        return GetExtent(min, max, nullptr);
    }
    IAnimationSetup* HasFrames() const override { return nullptr; }
    ISubViewRenderController* GetSubViewRenderController(const IFieldscopeContext*) const override {
        return nullptr;
    }
};

// The in-memory desktop that also keeps the object settings (light colours and positions) it is given.
class StoringDesktop : public FakeDesktop {
public:
    // Only the number of writes per name is kept. The value itself is dropped and the call is not
    // passed on to FakeDesktop, so a test can ask whether a setting was written, but not what it
    // held.
    void WriteObjectSetting(int, const AString&, const AString& name, const io::CStreamio_object&) override {
        ++objects[name.ASCII()];
    }
    std::map<std::string, int> objects;
};

// The sum of the three colour bytes, 0 for black to 765 for white; the top byte is left out. The
// thresholds in the tests are on this scale, so a grey of 180 counts 540.
int Brightness(uint32_t c) {
    return int((c >> 16) & 0xFF) + int((c >> 8) & 0xFF) + int(c & 0xFF);
}

class LightsDlgTest : public DocTest {
protected:
    void SetUp() override {
        // The base comes first, since the lines below already use the document it provides.
        DocTest::SetUp();
        // The defaults write to a desktop that shows what reaches the store.
        CFieldscopeDefaults::GetDefaults().Initialize(&store);
        SetFactoryDesktop(&store);
        // The holder can make the lighting dialog only once its slot is filled, so this has to
        // come before any Open.
        CLightsDlg::Plug();
        // Black matters twice: the picture test expects 0 outside the sphere, and the lantern
        // takes its warm white from a dark background.
        float black[3] = {0, 0, 0};
        doc->SetPlainBakColor(black);
        doc->SetNeedLights(true);
        // 0.1 is deliberately no whole byte (0.1 * 255 = 25.5), so a restore that went through a
        // COLORREF would show as a changed value.
        float ambient[3] = {0.1f, 0.1f, 0.1f};
        doc->SetAmbientLight(ambient);
        doc->SetNumDistantLights(1);
        // The kit takes the negated stored position as the way to the light: (0, 0, -1) lights the side that
        // faces the eye.
        float grey[3] = {0.6f, 0.6f, 0.6f}, fromEye[3] = {0, 0, -1};
        doc->SetDistantLight(0, grey, fromEye);
        view = OpenWindow(120, 120);
        ASSERT_NE(view, nullptr);
        view->AddDrawObject(&sphere, false);
        view->FitDrawings();
        view->UpdateLightingModel(nullptr);
    }
    // The view is null when SetUp stopped at its assertion. The sphere and the store are members
    // of this fixture, so the view and the factory must let go of them before they are destroyed.
    // The lantern test has already taken the sphere out, so the removal also runs for an object
    // that is no longer there.
    void TearDown() override {
        if (view) view->RemoveDrawObject(&sphere, false);
        ViewDialogHolder::Instance().DestroyAll();
        SetFactoryDesktop(&desktop);
        DocTest::TearDown();
    }
    // Returns null when the holder has no lighting dialog after the command, so callers assert on
    // the result. The command goes to frames[0], the fixture's own window; a dialog for another
    // view has to be asked of the holder directly.
    CLightsDlg* Open() {
        Command(frames[0], 41008);
        auto* dlg =
            dynamic_cast<CLightsDlg*>(ViewDialogHolder::Instance().Dialog(ViewDialogHolder::Lighting));
        if (dlg) {
            // Only the position changes, and the messages this causes are handled before the test
            // goes on.
            dlg->SetWindowPos(nullptr, 300, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
            win32::ProcessMessages();
        }
        return dlg;
    }
    // Asked afresh each time, because Cancel and OK close the dialog and a later Open makes a new
    // one. The cast is unchecked, so the helpers built on it need an open dialog.
    CLightsDlg* Dlg() const {
        return static_cast<CLightsDlg*>(ViewDialogHolder::Instance().Dialog(ViewDialogHolder::Lighting));
    }
    HWND Item(int id) const { return GetDlgItem(Dlg()->m_hWnd, id); }
    void Press(int id) { testing_view::PressItem(Dlg()->m_hWnd, id); }
    // The row is scrolled into view first, as a click can only reach a visible cell. The time that
    // passes afterwards keeps the next click from being joined with this one into a double click,
    // which would open the cell's editor.
    void ClickRow(int row) {
        CVantrelGrid& grid = Dlg()->Grid();
        grid.ScrollToRow(row);
        const CRect cell = grid.GetCellRect(row, 0);
        win32::Click(grid.m_hWnd, win32::MouseButton::Left, cell.left + 3, cell.top + 3);
        win32::ProcessMessages();
        win32::Advance(1000);
    }
    // Keys go to the window with the focus, so the slider gets it first; it then moves itself and
    // tells the dialog through its scroll messages, as with a real key.
    void SliderKey(int id, int vk) {
        ::SetFocus(Item(id));
        win32::KeyPress(vk);
        win32::ProcessMessages();
    }
    Picture Shot() { return PaintAndCapture(view); }
    std::string Text(int id) const { return win32::GetDlgItemText(Dlg()->m_hWnd, id); }
    // Rows and columns count from 0. Columns 0 to 2 are x, y and z, 3 is the azimuth, 4 the
    // elevation, both in degrees, and 5 the colour, which is read with GetCellColor instead.
    AString Cell(int row, int column) const { return Dlg()->Grid().GetCellText(row, column); }

    StoringDesktop store;
    LitSphere sphere;
    // Not owned; null until SetUp has opened the window.
    FixtureDocView* view = nullptr;
};

TEST_F(LightsDlgTest, TheSliderArithmeticTruncatesAndHoldsToTheSlider) {
    CLightsDlg* dlg = Open();
    ASSERT_NE(dlg, nullptr);
    struct Case {
        int component;
        double value;
        int position;
    };
    // The position is the value's share of its range times 10000, cut to a whole number. For x,
    // -0.99995 lies 0.00005 above the low end of a range 2 wide: 0.25, so 0. Values beyond the
    // range, such as 5 or -7 for z, land on the nearer end, and a NaN gives 0.
    const Case toPosition[] = {{0, -0.99995, 0},    {0, 1, 10000},  {1, 0, 5000},
                               {3, 0, 5000},        {4, 90, 10000}, {2, 5, 10000},
                               {2, -7, 0},          {3, -180, 0},   {5, std::sqrt(3.0), 10000},
                               {0, std::nan(""), 0}};
    for (const Case& c : toPosition)
        EXPECT_EQ(dlg->SliderPosition(c.component, c.value), c.position) << c.component << " " << c.value;
    // The way back: azimuth at 5000 is -180 + 0.5 * 360 = 0. The radius ends at the square root of
    // 3, the length of (1, 1, 1), the longest direction that x, y and z within -1 ... 1 allow.
    EXPECT_FLOAT_EQ(dlg->ValueFromSlider(0, 10000), 1.0f);
    EXPECT_FLOAT_EQ(dlg->ValueFromSlider(3, 5000), 0.0f);
    EXPECT_FLOAT_EQ(dlg->ValueFromSlider(4, 0), -90.0f);
    EXPECT_FLOAT_EQ(dlg->ValueFromSlider(5, 10000), std::sqrt(3.0f));
}

TEST_F(LightsDlgTest, AmbientLightingSwitchAndLanternShowInTheSphereAndCancelGivesTheFirstPictureBack) {
    // Taken before the dialog opens, because opening selects the first light and the view then
    // draws its lantern.
    const Picture first = Shot();
    WritePng("/tmp/fl-lights-first.png", first);
    // Lit from the eye: bright in the middle, dim at the rim, black outside.
    const uint32_t middle = At(first, 60, 60), rim = At(first, 60, 60 + 52), outside = At(first, 2, 2);
    EXPECT_EQ(outside, 0u);
    EXPECT_GT(Brightness(middle), Brightness(rim) + 100) << std::hex << middle << " " << rim;

    CLightsDlg* dlg = Open();
    ASSERT_NE(dlg, nullptr);
    ASSERT_EQ(dlg->Grid().GetNumRows(), 1);
    EXPECT_EQ(Cell(0, 0), AString(L"0"));
    EXPECT_EQ(Cell(0, 2), AString(L"-1"));
    // The light points straight down the z axis, hence -90. The azimuth in column 3 is left
    // unchecked, since such a direction has none of its own.
    EXPECT_EQ(Cell(0, 4), AString(L"-90"));
    COLORREF colour = 0;
    EXPECT_TRUE(dlg->Grid().GetCellColor(0, 5, colour));
    // 0.6 * 255 = 153 in each channel.
    EXPECT_EQ(colour, RGB(153, 153, 153));
    EXPECT_EQ(dlg->Grid().GetSelectedRow(), 0);
    // Nothing differs from the restore point yet; the first change below enables the button.
    EXPECT_FALSE(IsWindowEnabled(Item(IDC_LIGHTS_RESET)));
    EXPECT_EQ(dlg->Grid().GetColumnBkColor(0), RGB(220, 230, 255));
    EXPECT_EQ(dlg->Grid().GetColumnBkColor(5), RGB(255, 230, 220));
    EXPECT_EQ(dlg->Grid().GetColumnHeading(5), AString(L"Color"));

    // A brighter ambient colour brightens the dim rim.
    win32::GetResponder().AnswerDialog(IDOK, {}, COLORREF(RGB(180, 180, 180)), "191919");
    // The colour dialog is modal, so its answer is set up before this press. The text 191919 is
    // the present ambient colour in hex: 25.5 cut to 25, which is 0x19.
    Press(IDC_LIGHTS_AMBIENT);
    EXPECT_TRUE(IsWindowEnabled(Item(IDC_LIGHTS_RESET)));
    const Picture ambient = Shot();
    // On white the ambient share rises from about 25 to 180 in each channel, some 460 over the
    // three, so 200 leaves a wide margin.
    EXPECT_GT(Brightness(At(ambient, 60, 60 + 52)), Brightness(rim) + 200)
        << std::hex << At(ambient, 60, 112);
    float rgb[3];
    view->GetAmbientLight(rgb);
    EXPECT_NEAR(rgb[0], 180 / 255.0f, 1e-6);

    // Without lighting the sphere is one flat colour.
    Press(IDC_LIGHTS_NO_LIGHTING);
    EXPECT_FALSE(view->GetNeedLights());
    const Picture flat = Shot();
    WritePng("/tmp/fl-lights-flat.png", flat);
    // These points have quite different normals, so equal colours mean that no shading is left.
    // The check against 0 below makes sure they are the sphere and not the background.
    EXPECT_EQ(At(flat, 60, 60 + 52), At(flat, 60 - 30, 60));
    EXPECT_EQ(At(flat, 60 + 20, 60 + 20), At(flat, 60, 60 + 52));
    EXPECT_NE(At(flat, 60, 112), 0u);
    EXPECT_TRUE(dlg->Grid().IsReadOnly());
    for (int id :
         {IDC_LIGHTS_ADD, IDC_LIGHTS_CLONE, IDC_LIGHTS_REMOVE, IDC_LIGHTS_SLIDER_X, IDC_LIGHTS_AMBIENT})
        EXPECT_FALSE(IsWindowEnabled(Item(id))) << id;

    // Two changes are pending here, the ambient colour and the switch, and Cancel has to undo
    // both.
    Press(IDCANCEL);
    EXPECT_FALSE(IsWindow(dlg->m_hWnd));
    EXPECT_TRUE(view->GetNeedLights());
    EXPECT_EQ(Shot(), first) << "Cancel gives back the first picture byte for byte";
    float ambientNow[3];
    view->GetAmbientLight(ambientNow);
    // Compared exactly on purpose: a value rebuilt from the byte 25 would be about 0.098.
    EXPECT_EQ(ambientNow[0], 0.1f) << "not the nearest whole byte";
    // The next show makes a fresh dialog on the view.
    CLightsDlg* again = Open();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetView(), view);
}

TEST_F(LightsDlgTest, TheSelectedLightsLanternIsDrawnUntilTheDialogCloses) {
    // Without the sphere, a pixel that differs from the empty picture can only come from the
    // lantern.
    view->RemoveDrawObject(&sphere, false);
    const Picture empty = Shot();
    CLightsDlg* dlg = Open();
    ASSERT_NE(dlg, nullptr);
    // The new light stands at (1, 1, 1), so its lantern runs across the picture, whereas that of
    // light 0 lies along the line of sight.
    Press(IDC_LIGHTS_ADD);
    ClickRow(1);
    ASSERT_EQ(dlg->Grid().GetSelectedRow(), 1);
    const Picture lantern = Shot();
    WritePng("/tmp/fl-lights-lantern.png", lantern);
    int lit = 0;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 120; ++x)
            if (At(lantern, x, y) != At(empty, x, y)) ++lit;
    EXPECT_GT(lit, 20) << "the lantern shows";
    // A light background gives a grey lantern, a dark one a warm white.
    const float* warm = dlg->GetLantern().GetContrastColor();
    EXPECT_FLOAT_EQ(warm[0], 1.0f);
    EXPECT_FLOAT_EQ(warm[2], 0.9f);
    Press(IDOK);
    // OK keeps the added light, but with nothing drawn for it to shine on, the picture can match
    // the empty one only if the lantern is gone.
    EXPECT_EQ(Shot(), empty) << "no lantern once the dialog is closed";
}

TEST_F(LightsDlgTest, SlidersTurnTheSelectedLightInEitherMode) {
    CLightsDlg* dlg = Open();
    ASSERT_NE(dlg, nullptr);
    win32::ProcessMessages();
    WritePng("/tmp/fl-lights-dialog.png", win32::CaptureWindow(dlg->m_hWnd));
    EXPECT_EQ(IsDlgButtonChecked(dlg->m_hWnd, IDC_LIGHTS_CARTESIAN), BST_CHECKED);
    EXPECT_EQ(Text(IDC_LIGHTS_LABEL_X), "Vx");
    EXPECT_EQ(Text(IDC_LIGHTS_LABEL_Z), "Vz");
    // The light (0, 0, -1) stands at the middle, the middle and the start.
    EXPECT_EQ(SendMessage(Item(IDC_LIGHTS_SLIDER_X), TBM_GETPOS, 0, 0), 5000);
    EXPECT_EQ(SendMessage(Item(IDC_LIGHTS_SLIDER_Z), TBM_GETPOS, 0, 0), 0);

    // x to its end: the row, the view's light and the lantern follow at once.
    SliderKey(IDC_LIGHTS_SLIDER_X, VK_END);
    EXPECT_EQ(Cell(0, 0), AString(L"1"));
    EXPECT_EQ(Cell(0, 3), AString(L"0"));
    // The light is now (1, 0, -1): azimuth 0, and as far down as it is out, so elevation -45. The
    // angle cells follow although only x was moved.
    EXPECT_EQ(Cell(0, 4), AString(L"-45"));
    float colour[3], position[3];
    view->GetDistantLight(0, colour, position);
    EXPECT_FLOAT_EQ(position[0], 1.0f);
    EXPECT_FLOAT_EQ(position[2], -1.0f);
    EXPECT_TRUE(IsWindowEnabled(Item(IDC_LIGHTS_RESET)));

    // Spherical: the third slider goes, the labels are phi and theta, position 5000 is azimuth 0.
    Press(IDC_LIGHTS_SPHERICAL);
    EXPECT_TRUE(dlg->IsSpherical());
    EXPECT_FALSE(IsWindowVisible(Item(IDC_LIGHTS_SLIDER_Z)));
    EXPECT_FALSE(IsWindowVisible(Item(IDC_LIGHTS_LABEL_Z)));
    // The labels are set in a symbol font, where the letters f and q appear as the Greek phi and
    // theta; the window text stays plain letters.
    EXPECT_EQ(Text(IDC_LIGHTS_LABEL_X), "f");
    EXPECT_EQ(Text(IDC_LIGHTS_LABEL_Y), "q");
    win32::ProcessMessages();
    WritePng("/tmp/fl-lights-spherical.png", win32::CaptureWindow(dlg->m_hWnd));
    // With a page of 5000, one Page Down from the start lands exactly on the middle of the slider.
    SendMessage(Item(IDC_LIGHTS_SLIDER_X), TBM_SETPAGESIZE, 0, 5000);
    SliderKey(IDC_LIGHTS_SLIDER_X, VK_HOME);
    // The slider that moved x now carries the azimuth, so its low end is -180.
    EXPECT_EQ(Cell(0, 3), AString(L"-180"));
    SliderKey(IDC_LIGHTS_SLIDER_X, VK_NEXT);
    EXPECT_EQ(SendMessage(Item(IDC_LIGHTS_SLIDER_X), TBM_GETPOS, 0, 0), 5000);
    EXPECT_NEAR(dlg->GetLantern().GetAzimuth(), 0.0, 1e-9);
    // Turning keeps the light's length and its elevation.
    EXPECT_NEAR(dlg->GetLantern().GetRadius(), std::sqrt(2.0), 1e-5);
    EXPECT_NEAR(dlg->GetLantern().GetElevation(), -45.0, 1e-4);
    Press(IDC_LIGHTS_CARTESIAN);
    EXPECT_TRUE(IsWindowVisible(Item(IDC_LIGHTS_SLIDER_Z)));
    EXPECT_EQ(Text(IDC_LIGHTS_LABEL_Y), "Vy");
}

TEST_F(LightsDlgTest, AddCloneRemoveAndTheCapOfEightLights) {
    CLightsDlg* dlg = Open();
    ASSERT_NE(dlg, nullptr);
    CVantrelGrid& grid = dlg->Grid();
    // One row is there from the start, so six presses make seven.
    for (int rows = 1; rows < 7; ++rows)
        Press(IDC_LIGHTS_ADD);
    ASSERT_EQ(grid.GetNumRows(), 7);
    EXPECT_EQ(view->GetNumDistantLights(), 7);
    // The eighth comes at (1, 1, 1) in white; a ninth does not.
    Press(IDC_LIGHTS_ADD);
    ASSERT_EQ(grid.GetNumRows(), 8);
    EXPECT_EQ(Cell(7, 0), AString(L"1"));
    EXPECT_EQ(Cell(7, 2), AString(L"1"));
    EXPECT_EQ(Cell(7, 3), AString(L"45"));
    COLORREF colour = 0;
    ASSERT_TRUE(grid.GetCellColor(7, 5, colour));
    EXPECT_EQ(colour, RGB(255, 255, 255));
    // Both ways of adding a light must stop at eight, in the grid as well as in the view.
    Press(IDC_LIGHTS_ADD);
    Press(IDC_LIGHTS_CLONE);
    EXPECT_EQ(grid.GetNumRows(), 8);
    EXPECT_EQ(view->GetNumDistantLights(), 8);

    // Remove asks first; No keeps the row.
    ClickRow(7);
    ASSERT_EQ(grid.GetSelectedRow(), 7);
    win32::GetResponder().AnswerMessageBox(IDNO, "delete selected distant light");
    Press(IDC_LIGHTS_REMOVE);
    EXPECT_EQ(grid.GetNumRows(), 8);
    const win32::WaitRecord& asked = win32::GetResponder().Log().back();
    EXPECT_EQ(asked.Request.Caption, "Fieldscope");
    EXPECT_EQ(asked.Request.Text, "Would you like to delete selected distant light?");
    // 0x24 is MB_YESNO (0x04) with MB_ICONQUESTION (0x20).
    EXPECT_EQ(asked.Request.Flags, 0x24u);
    win32::GetResponder().AnswerMessageBox(IDYES, "delete selected distant light");
    Press(IDC_LIGHTS_REMOVE);
    EXPECT_EQ(grid.GetNumRows(), 7);
    EXPECT_EQ(view->GetNumDistantLights(), 7);

    // Clone copies the selected light above it.
    ClickRow(0);
    // The removal above made room for this eighth row. Row 1 held an added light with z = 1
    // before, so -1 in both rows shows that the copy went in and the others moved down.
    Press(IDC_LIGHTS_CLONE);
    ASSERT_EQ(grid.GetNumRows(), 8);
    EXPECT_EQ(Cell(0, 2), AString(L"-1"));
    EXPECT_EQ(Cell(1, 2), AString(L"-1"));
    EXPECT_EQ(Cell(0, 0), AString(L"0"));
    EXPECT_EQ(view->GetNumDistantLights(), 8);
}

TEST_F(LightsDlgTest, TypedCellsAndPickedColoursReachTheView) {
    CLightsDlg* dlg = Open();
    ASSERT_NE(dlg, nullptr);
    CVantrelGrid& grid = dlg->Grid();
    // Kept for the second edit below as well, which goes to the same cell.
    const CRect x = grid.GetCellRect(0, 0);
    win32::DoubleClick(grid.m_hWnd, win32::MouseButton::Left, x.left + 3, x.top + 3);
    win32::ProcessMessages();
    ASSERT_NE(grid.GetEditorWindow(), nullptr);
    win32::TypeText("-1");
    win32::KeyPress(VK_RETURN);
    win32::ProcessMessages();
    // Time passes so that the next double click starts afresh.
    win32::Advance(1000);
    EXPECT_EQ(Cell(0, 0), AString(L"-1"));
    // (-1, 0, -1) points along -x and down, which gives azimuth 180 and elevation -45.
    EXPECT_EQ(Cell(0, 3), AString(L"180"));
    EXPECT_EQ(Cell(0, 4), AString(L"-45"));
    float colour[3], position[3];
    view->GetDistantLight(0, colour, position);
    EXPECT_FLOAT_EQ(position[0], -1.0f);

    // Text that is no number gives the row its light back.
    win32::DoubleClick(grid.m_hWnd, win32::MouseButton::Left, x.left + 3, x.top + 3);
    win32::ProcessMessages();
    win32::TypeText("abc");
    win32::KeyPress(VK_RETURN);
    win32::ProcessMessages();
    win32::Advance(1000);
    EXPECT_EQ(Cell(0, 0), AString(L"-1"));

    // The colour cell opens the colour dialog.
    const CRect swatch = grid.GetCellRect(0, 5);
    // 999999 is the light's present colour, 153 or 0x99 in each channel.
    win32::GetResponder().AnswerDialog(IDOK, {}, COLORREF(RGB(255, 0, 0)), "999999");
    win32::DoubleClick(grid.m_hWnd, win32::MouseButton::Left, swatch.left + 4, swatch.top + 4);
    win32::ProcessMessages();
    win32::Advance(1000);
    view->GetDistantLight(0, colour, position);
    EXPECT_FLOAT_EQ(colour[0], 1.0f);
    EXPECT_FLOAT_EQ(colour[1], 0.0f);
    const Picture red = Shot();
    WritePng("/tmp/fl-lights-red.png", red);
    // A point on the lit side, halfway out to the left. The light now adds red alone, so green has
    // only the dim ambient share of about 25 and red must stand clearly above it.
    const uint32_t side = At(red, 60 - 30, 60);
    EXPECT_GT(int((side >> 16) & 0xFF), int((side >> 8) & 0xFF) + 40) << std::hex << side;
}

TEST_F(LightsDlgTest, SaveAsDefaultWritesTheLightsAndWithLightingOffWritesNothing) {
    CLightsDlg* dlg = Open();
    ASSERT_NE(dlg, nullptr);
    Press(IDC_LIGHTS_ADD);
    // Counted after the Add, so that only the saves of the next press are measured.
    const int saves = store.Saves();
    Press(IDC_LIGHTS_SAVE_DEFAULT);
    // After the ambient colour, after the count and after each of the two lights.
    EXPECT_EQ(store.Saves(), saves + 4);
    const AString path = CFieldscopeDefaults::GetDefaultRegistryPath();
    // The fallback of -1 tells a missing setting from a stored one.
    EXPECT_EQ(store.ReadIntSetting(0, path, L"DistantLightsNumber", -1), 2);
    EXPECT_EQ(store.ReadIntSetting(0, path, L"UseLighting", -1), 1);
    // The lights are numbered from 0 in the names, so this is the second one.
    EXPECT_GT(store.objects["DistantLightPosition1"], 0);
    // Saving moves the restore point to the present lighting, which leaves nothing to reset.
    EXPECT_FALSE(IsWindowEnabled(Item(IDC_LIGHTS_RESET)));
    const CFieldscopeDefaults& defaults = CFieldscopeDefaults::GetDefaults();
    EXPECT_EQ(defaults.GetNumDistantLights(), 2);
    float colour[3], position[3];
    defaults.GetDistantLight(1, colour, position);
    EXPECT_FLOAT_EQ(position[1], 1.0f);
    // What was saved is what Cancel now comes back to.
    Press(IDC_LIGHTS_ADD);
    Press(IDCANCEL);
    // The third light is dropped, while the second, added before the save, stays.
    EXPECT_EQ(view->GetNumDistantLights(), 2);

    CLightsDlg* again = Open();
    ASSERT_NE(again, nullptr);
    Press(IDC_LIGHTS_NO_LIGHTING);
    // Both counts are taken after lighting was switched off, so they cover the save alone.
    const int before = store.Saves();
    const std::size_t objects = store.objects.size();
    Press(IDC_LIGHTS_SAVE_DEFAULT);
    EXPECT_EQ(store.Saves(), before);
    EXPECT_EQ(store.objects.size(), objects);
    EXPECT_FALSE(defaults.GetNeedLights()) << "the flag changes in memory only";
    // The store still holds the 1 of the first save, although the defaults in memory now say off.
    EXPECT_EQ(store.ReadIntSetting(0, path, L"UseLighting", -1), 1);
}

TEST_F(LightsDlgTest, EveryViewOfAnEditorDocumentTakesTheLighting) {
    // Two windows of an editor's document over the same lights as the fixture's.
    CEditor3DDoc editorDoc;
    editorDoc.Initialize(&desktop);
    float ambient[3] = {0.1f, 0.1f, 0.1f}, grey[3] = {0.6f, 0.6f, 0.6f}, fromEye[3] = {0, 0, -1};
    editorDoc.SetNeedLights(true);
    editorDoc.SetAmbientLight(ambient);
    editorDoc.SetDistantLight(0, grey, fromEye);
    FixtureDocView* views[2] = {};
    for (FixtureDocView*& v : views) {
        CFrameWnd* frame = OpenDocWindow(&editorDoc, 120, 120, RUNTIME_CLASS(FixtureDocView));
        ASSERT_NE(frame, nullptr);
        frames.push_back(frame);
        v = dynamic_cast<FixtureDocView*>(frame->GetActiveView());
        ASSERT_NE(v, nullptr);
        const float eye[3] = {0, 0, 7}, target[3] = {0, 0, 0}, up[3] = {0, 1, 0};
        // Both windows get the same eye on the +z side, so the light from the eye falls on the
        // sphere alike in each.
        v->SetLookAt(eye, target, up);
        v->AddDrawObject(&sphere, false);
        v->FitDrawings();
        v->UpdateLightingModel(nullptr);
    }
    // Measured in the second window, while the dialog is attached to the first: a change here can
    // only have come by way of the document.
    const uint32_t rim = At(PaintAndCapture(views[1]), 60, 60 + 52);
    // Open would send the command to the fixture's own window, so the holder is asked directly for
    // the first of the new views.
    auto* dlg = dynamic_cast<CLightsDlg*>(ViewDialogHolder::Instance().ShowLightingDialog(views[0]));
    ASSERT_NE(dlg, nullptr);
    win32::GetResponder().AnswerDialog(IDOK, {}, COLORREF(RGB(180, 180, 180)), "191919");
    Press(IDC_LIGHTS_AMBIENT);
    EXPECT_GT(Brightness(At(PaintAndCapture(views[1]), 60, 60 + 52)), Brightness(rim) + 100)
        << "the other window of the document follows";
    // The dialog goes first, while the view it is attached to still exists.
    ViewDialogHolder::Instance().DestroyAll();
    for (FixtureDocView* v : views)
        v->RemoveDrawObject(&sphere, false);
    // The document's windows go before the document; the fixture's own window stays for its tear-down.
    while (frames.size() > 1) {
        // The document is local to this test and is gone before TearDown runs, so its frames
        // cannot be left for that. They were added last, and popping from the back stops at
        // frames[0].
        if (IsWindow(frames.back()->m_hWnd)) frames.back()->DestroyWindow();
        frames.pop_back();
    }
}

TEST_F(LightsDlgTest, AViewWithoutLightingLoadsSwitchedOffAndANullViewIsReported) {
    // Set before the dialog opens, since the dialog takes the lighting as it is when the view is
    // attached.
    doc->SetNeedLights(false);
    CLightsDlg* dlg = Open();
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(IsDlgButtonChecked(dlg->m_hWnd, IDC_LIGHTS_NO_LIGHTING), BST_CHECKED);
    EXPECT_TRUE(dlg->Grid().IsReadOnly());
    for (int id : {IDC_LIGHTS_ADD, IDC_LIGHTS_CLONE, IDC_LIGHTS_REMOVE, IDC_LIGHTS_SLIDER_X,
                   IDC_LIGHTS_SLIDER_Y, IDC_LIGHTS_SLIDER_Z, IDC_LIGHTS_AMBIENT})
        EXPECT_FALSE(IsWindowEnabled(Item(id))) << id;
    // OK applies and closes.
    Press(IDOK);
    EXPECT_FALSE(IsWindow(dlg->m_hWnd));
    EXPECT_FALSE(view->GetNeedLights());

    CLightsDlg* again = Open();
    ASSERT_NE(again, nullptr);
    // Collects the reports made while it is in scope, so the one for the null view can be counted.
    CAssertCapture asserts;
    again->SetView(nullptr);
    ASSERT_EQ(asserts.Reports().size(), 1u);
    // The null was refused as a whole: the dialog stays attached to the view it had.
    EXPECT_EQ(again->GetView(), view);
}

} // namespace
