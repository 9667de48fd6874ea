// The visibility dialog over real document-based views: opened by the view's command, driven by clicks on
// its grids' boxes, its buttons and its tabs and by typed patterns, checked in the views' pixels, followed
// from view to view (the windows of an editor too, whose design names the categories), and dragged larger by
// its frame.
#include "fieldscope/view/VisibilityDlg.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "fieldscope/view/Editor3DView.h"
#include "fieldscope/view/ViewDialogHolder.h"
#include "fieldscope/view/ViewMenus.h"
#include "fieldscope/view/testing/DocFixtures.h"
#include "fieldscope/view/testing/EditorHost.h"
#include "fieldscope/view/testing/FixtureColorKey.h"
#include "platform/mfc/WinApp.h"
#include "platform/talmek/I18n.h"
#include "platform/win32/Capture.h"
#include "platform/win32/Input.h"
#include "platform/win32/Message.h"
#include "platform/win32/Picture.h"
#include "platform/win32/Window.h"
#include "platform/zorvik/Assert.h"

using testing::ElementsAre;
using testing::Pair;
using namespace testing_view;

namespace testing_view {

// A drawing of a category of its own choosing.
class CategoryFixture : public NamedFixture {
public:
    // Differs from the plain fixture just in the category it reports, which decides the dialog
    // page that lists it.
    CategoryFixture(std::string name, const wchar_t* category)
        : NamedFixture(std::move(name)), m_category(category) {}
    AString GetCategory() const override { return m_category; }

private:
    AString m_category;
};

// A view of the fixture document whose drawings fall into the categories "Meshes" (also taking those
// without one) and "Loads", and which may refuse colour-key changes.
class CategoryDocView : public FixtureDocView {
    DECLARE_DYNCREATE(CategoryDocView)
public:
    // Counts its calls so that a test can prove how often the dialog asks a view for its
    // categories. The counter is mutable because the method is const.
    void GetDrawingCategoryNames(AString& category, std::vector<AString>& more) const override {
        ++categoryCalls;
        category = AString(L"Meshes");
        more = {AString(L"Loads")};
    }
    // False by default, which leaves the colour-key page out of the sheet; a test sets allowKeys
    // to get it.
    bool AllowColorKeyVisibilityChanges() const override { return allowKeys; }

    bool allowKeys = false;
    mutable int categoryCalls = 0;
};

IMPLEMENT_DYNCREATE(CategoryDocView, FixtureDocView)

} // namespace testing_view

namespace {

// Gives rows in the grid's current order, as "Red +" for a ticked box and "Red -" for a clear one,
// so one comparison checks names, ticks and sorting together.
std::vector<std::wstring> Rows(CVantrelSortableGridCtrl& grid) {
    std::vector<std::wstring> rows;
    for (int r = 0; r < grid.GetNumRows(); ++r)
        rows.push_back(std::wstring(grid.GetCellText(r, kVisibilityNameColumn).c_str()) +
                       (grid.GetCellCheck(r, kVisibilityCheckColumn) ? L" +" : L" -"));
    return rows;
}

// Titles come in page order, so a comparison also proves where the colour-key page stands.
std::vector<std::string> Titles(CPropertySheet& sheet) {
    std::vector<std::string> titles;
    for (int i = 0; i < sheet.GetPageCount(); ++i)
        titles.push_back(sheet.GetPage(i)->GetTitle().str());
    return titles;
}

// The window rectangle is in screen coordinates; converting both corners to the parent's client
// area lets positions be compared before and after a resize, wherever the dialog stands.
CRect RectIn(HWND parent, HWND child) {
    CRect r;
    ::GetWindowRect(child, &r);
    POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
    ::ScreenToClient(parent, &corners[0]);
    ::ScreenToClient(parent, &corners[1]);
    return CRect(corners[0].x, corners[0].y, corners[1].x, corners[1].y);
}

// Keeps the top-left corner and moves the other one: what a control anchored to opposite edges
// should do. Moved shifts both corners and keeps the size.
CRect Grown(const CRect& r, int dx, int dy) {
    return CRect(r.left, r.top, r.right + dx, r.bottom + dy);
}
CRect Moved(const CRect& r, int dx, int dy) {
    return CRect(r.left + dx, r.top + dy, r.right + dx, r.bottom + dy);
}
// Turns a rectangle into text such as "7,7 259,119", so that a failed comparison prints readable
// numbers.
std::string Text(const CRect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

void Settle() {
    win32::ProcessMessages();
    // The next click is never the second of a double click.
    win32::Advance(1000);
}
// The point is in the client coordinates of the window clicked. Settling afterwards lets the
// handlers run before the test looks at the result.
void ClickIn(HWND hwnd, CPoint p) {
    win32::Click(hwnd, win32::MouseButton::Left, p.x, p.y);
    Settle();
}
// Clicks the box of the row of that name.
void ClickBox(CVantrelSortableGridCtrl& grid, const wchar_t* name) {
    // Starts at -1 so that a missing name fails the assertion below. That assertion leaves just
    // this helper; the calling test goes on.
    int row = -1;
    for (int r = 0; r < grid.GetNumRows(); ++r)
        if (grid.GetCellText(r, kVisibilityNameColumn) == AString(name)) row = r;
    ASSERT_GE(row, 0) << "no row";
    // Scrolling comes first, so that the rectangle asked for next is that of a row in sight.
    grid.ScrollToRow(row);
    ClickIn(grid.m_hWnd, grid.GetCellRect(row, kVisibilityCheckColumn).CenterPoint());
}
// Clicks the middle of the control's client area, found by its id on the page given.
void Press(CWnd& page, int id) {
    RECT r;
    ::GetClientRect(::GetDlgItem(page.m_hWnd, id), &r);
    ClickIn(::GetDlgItem(page.m_hWnd, id), CPoint(r.right / 2, r.bottom / 2));
}
// The click gives the field the focus that typed text needs. The old text is selected and cleared,
// so the new pattern does not join the previous one.
void TypePattern(CWnd& page, const std::string& text) {
    HWND edit = ::GetDlgItem(page.m_hWnd, IDC_VISIBILITY_PATTERN);
    ClickIn(edit, CPoint(3, 3));
    ::SendMessage(edit, EM_SETSEL, 0, -1);
    ::SendMessage(edit, WM_CLEAR, 0, 0);
    win32::TypeText(text);
    win32::ProcessMessages();
}
// The index counts the sheet's tabs in page order, the colour-key page included.
void ClickTab(CPropertySheet& sheet, int index) {
    CRect r;
    sheet.GetTabControl()->GetItemRect(index, &r);
    ClickIn(sheet.GetTabControl()->m_hWnd, r.CenterPoint());
}

// The index counts drawing pages alone, so it can differ from the tab index: with the keys' page
// second, drawing page 1 is tab 2. An index past the end throws.
CDrawingVisibilityTab& DrawingTab(CVisibilityDlg& dialog, std::size_t i = 0) {
    return *dialog.GetSheet()->GetDrawingTabs().at(i);
}

const uint32_t kWhite = Rgb(255, 255, 255), kRed = Rgb(255, 0, 0), kGreen = Rgb(0, 255, 0);

class VisibilityDlgTest : public DocTest {
protected:
    // Joining the holder's visibility slot is what lets the view's command make the dialog in
    // these tests.
    void SetUp() override {
        DocTest::SetUp();
        CVisibilityDlg::Plug();
    }
    // The dialogs go before the base fixture's own teardown, because they hold bare pointers to
    // views and drawings.
    void TearDown() override {
        ViewDialogHolder::Instance().DestroyAll();
        DocTest::TearDown();
    }

    // A white, unlit view; the red quad stands in front of the green one in its middle.
    template <class View = FixtureDocView>
    View* OpenView(CRuntimeClass* viewClass = RUNTIME_CLASS(FixtureDocView)) {
        // The template argument and the run-time class must name matching types: the cast below
        // gives null otherwise, and the calls after it go through that pointer.
        CFrameWnd* frame = OpenDocWindow(doc.get(), 200, 160, viewClass);
        EXPECT_NE(frame, nullptr);
        if (!frame) return nullptr;
        frames.push_back(frame);
        auto* view = dynamic_cast<View*>(frame->GetActiveView());
        // The eye stands on the z axis at 7 and looks at the origin, so a quad with a larger z
        // covers one behind it.
        const float eye[3] = {0, 0, 7}, target[3] = {0, 0, 0}, up[3] = {0, 1, 0};
        view->SetLookAt(eye, target, up);
        float white[3] = {1, 1, 1};
        view->SetPlainBakColor(white);
        // With lighting off a quad keeps its plain colour, which lets the tests compare pixels
        // with pure red or green.
        view->SetNeedLights(false);
        return view;
    }
    // The fixture owns the drawing while the document lists a bare pointer. That pointer is taken
    // before the move, which empties the unique pointer.
    NamedFixture* Own(std::unique_ptr<NamedFixture> drawing, float r, float g, float b) {
        NamedFixture* d = drawing.get();
        d->quad.colour[0] = r;
        d->quad.colour[1] = g;
        d->quad.colour[2] = b;
        owned.push_back(std::move(drawing));
        doc->drawings.push_back(d);
        return d;
    }
    // Green spans -3 to 3 at z -1, behind red, so the middle pixel tells the state: red while red
    // is shown, green once red alone is hidden, white with neither. The mixed case of the names
    // also shows whether sorting ignores case.
    void AddRedAndGreen() {
        red = AddDrawing("Red", 1, 0, 0);
        green = AddDrawing("green", 0, 1, 0);
        green->quad.x0 = green->quad.y0 = -3;
        green->quad.x1 = green->quad.y1 = 3;
        green->quad.z = -1;
    }
    // The dialog the view's command shows, beside the views so that clicks find it.
    CVisibilityDlg* ShowFor(std::size_t frameIndex) {
        Command(frames[frameIndex], 41054);
        auto* dialog =
            dynamic_cast<CVisibilityDlg*>(ViewDialogHolder::Instance().Dialog(ViewDialogHolder::Visibility));
        EXPECT_NE(dialog, nullptr);
        if (!dialog) return nullptr;
        dialog->SetWindowPos(nullptr, 300, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        win32::ProcessMessages();
        return dialog;
    }
    // What the user sees of the dialog once everything in it has painted.
    static Picture Shot(CWnd& dialog) {
        dialog.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        win32::ProcessMessages();
        return win32::CaptureWindow(dialog.m_hWnd);
    }
    // The point 100, 80 is half of the 200 by 160 that OpenView asks for. The view is painted anew
    // before the pixel is read.
    static uint32_t Middle(CView* view) { return At(PaintAndCapture(view), 100, 80); }

    NamedFixture* red = nullptr;
    NamedFixture* green = nullptr;
};

// Covers the first fill: which drawings and keys get rows, their order and ticks, and how the grid
// is set up.
TEST_F(VisibilityDlgTest, APlainViewGetsTheDrawingsAndTheColourKeysPagesListingOnlyWhatMayChange) {
    FixtureDocView* view = OpenView();
    ASSERT_NE(view, nullptr);
    AddRedAndGreen();
    // This drawing and the next two each fail one condition of BelongsOnPage: another category,
    // visibility that may not change, and a context that does not apply. None may appear among the
    // rows.
    Own(std::make_unique<CategoryFixture>("load case", L"Loads"), 0, 0, 1);
    AddDrawing("fixed", 0, 0, 1)->changeable = false;
    AddDrawing("elsewhere", 0, 0, 1)->inContext = false;
    view->ShowDrawing(red);
    FixtureColorKey stress(AString(L"Stress")), hidden(AString(L"Hidden")), area(AString(L"Area"));
    // Of the three keys this one is not displayable and gets no row; of the other two just "Area"
    // is added to the view, so one tick and one clear box are expected.
    hidden.displayable = false;
    view->colorKeys = {&stress, &hidden, &area};
    view->AddColorKey(&area);
    Activate(view);

    CVisibilityDlg* dialog = ShowFor(0);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->IsWindowVisible());
    EXPECT_EQ(dialog->GetView(), view);
    EXPECT_EQ(win32::GetWindowText(dialog->m_hWnd),
              i18n::CStr(view->GetVisibilityDialogWindowTitle(AString(L"Active View Visibility"))).str());
    CVisibilityDlgPropSheet& sheet = *dialog->GetSheet();
    EXPECT_THAT(Titles(sheet), ElementsAre("3D Drawings", "Color Keys"));
    EXPECT_EQ(sheet.GetTabControl()->GetItemCount(), 2);
    EXPECT_EQ(sheet.GetActiveIndex(), 0);
    EXPECT_TRUE(DrawingTab(*dialog).IsDefaultPage());

    // Sorted by name; a tick for each drawing the view shows.
    CVantrelSortableGridCtrl& grid = DrawingTab(*dialog).Grid();
    // Ignoring case puts "green" before "Red"; a comparison by character code would put the
    // capital first.
    EXPECT_THAT(Rows(grid), ElementsAre(L"green -", L"Red +"));
    EXPECT_FALSE(grid.IsColumnEnabled(kVisibilityNameColumn));
    EXPECT_FALSE(grid.IsColumnSortable(kVisibilityCheckColumn));
    EXPECT_EQ(grid.GetSelectedRow(), -1);
    // Red was added first but now stands in row 1, so this proves that the cell data moved with
    // its row.
    EXPECT_EQ(grid.GetCellData(1, kVisibilityCheckColumn), red);
    EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(DrawingTab(*dialog).m_hWnd, IDC_VISIBILITY_NOTE)));
    EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(DrawingTab(*dialog).m_hWnd, IDC_VISIBILITY_SHOW)));
    // The columns fill the grid.
    CRect client;
    grid.GetClientRect(&client);
    EXPECT_EQ(grid.GetColumnWidth(0) + grid.GetColumnWidth(1), client.Width());
    EXPECT_GT(grid.GetColumnWidth(0), grid.GetColumnWidth(1));

    ASSERT_NE(sheet.GetColorKeyTab(), nullptr);
    EXPECT_THAT(Rows(sheet.GetColorKeyTab()->Grid()), ElementsAre(L"Area +", L"Stress -"));

    // Not a document-based view: nothing changes.
    ViewHost plain(RUNTIME_CLASS(CFieldscope), 40, 40);
    // The cast to a document-based view fails for this one, so the dialog must keep the view and
    // rows it had.
    dialog->SetView(plain.view);
    EXPECT_EQ(dialog->GetView(), view);
    EXPECT_THAT(Rows(grid), ElementsAre(L"green -", L"Red +"));
}

// Two views share one document. A tick must change the view the dialog is attached to and leave
// the other alone, which is checked through the views' state and their pixels.
TEST_F(VisibilityDlgTest, UncheckingADrawingHidesAndDeselectsItInTheActiveViewOnly) {
    FixtureDocView* first = OpenView();
    FixtureDocView* second = OpenView();
    ASSERT_TRUE(first && second);
    AddRedAndGreen();
    for (FixtureDocView* v : {first, second}) {
        v->ShowDrawing(std::vector<const INamedDrawing3D*>{red, green});
        // Forgets the updates made by the setup, so that the check at the end of the test sees
        // just what the dialog caused.
        v->updates.clear();
        EXPECT_TRUE(Near(Middle(v), kRed));
    }
    // Selected on purpose: clearing the tick has to deselect the drawing as well as hide it.
    red->selected = true;
    Activate(first);
    CVisibilityDlg* dialog = ShowFor(0);
    ASSERT_NE(dialog, nullptr);
    CVantrelSortableGridCtrl& grid = DrawingTab(*dialog).Grid();
    ASSERT_THAT(Rows(grid), ElementsAre(L"green +", L"Red +"));

    ClickBox(grid, L"Red");
    EXPECT_THAT(Rows(grid), ElementsAre(L"green +", L"Red -"));
    EXPECT_FALSE(first->IsDisplayed(red));
    EXPECT_FALSE(red->selected) << "a hidden drawing does not stay in sight as a selection";
    EXPECT_TRUE(Near(Middle(first), kGreen)) << std::hex << Middle(first);
    EXPECT_TRUE(second->IsDisplayed(red));
    EXPECT_TRUE(Near(Middle(second), kRed)) << "the other view keeps it";

    // With red hidden already, hiding green leaves nothing in the middle but the white background.
    ClickBox(grid, L"green");
    EXPECT_TRUE(Near(Middle(first), kWhite));
    ClickBox(grid, L"Red");
    EXPECT_THAT(Rows(grid), ElementsAre(L"green -", L"Red +"));
    EXPECT_TRUE(Near(Middle(first), kRed));
    // After three clicks in the first view's dialog, the second view has recorded no update at
    // all.
    EXPECT_TRUE(second->updates.empty());
}

TEST_F(VisibilityDlgTest, APatternShowsEveryMatchInOneCallAndHideDeselectsWhatItHides) {
    FixtureDocView* view = OpenView();
    ASSERT_NE(view, nullptr);
    AddRedAndGreen();
    // Stands at z -2, behind both others, so it does not change the middle pixel while they are
    // shown. Its name shares the start of "Red", for the pattern tried later.
    AddDrawing("reddish", 1, 0.5f, 0)->quad.z = -2;
    Activate(view);
    CVisibilityDlg* dialog = ShowFor(0);
    ASSERT_NE(dialog, nullptr);
    CDrawingVisibilityTab& page = DrawingTab(*dialog);
    EXPECT_THAT(Rows(page.Grid()), ElementsAre(L"green -", L"Red -", L"reddish -"));
    EXPECT_TRUE(Near(Middle(view), kWhite));

    TypePattern(page, "*");
    Press(page, IDC_VISIBILITY_SHOW);
    EXPECT_THAT(Rows(page.Grid()), ElementsAre(L"green +", L"Red +", L"reddish +"));
    // Each entry pairs the number of drawings in a call with whether they were shown. Three
    // separate calls would leave three entries instead of this single one.
    EXPECT_THAT(view->updates, ElementsAre(Pair(3u, true))) << "one call of the list form";
    EXPECT_TRUE(Near(Middle(view), kRed));

    // Both are selected, but the next pattern matches just red of the two, so green's selection
    // must outlast the hide.
    red->selected = green->selected = true;
    view->updates.clear();
    // The capital R has to match "reddish" too, which proves that case is ignored; "green" does
    // not match and keeps its tick.
    TypePattern(page, "R*");
    Press(page, IDC_VISIBILITY_HIDE);
    EXPECT_THAT(Rows(page.Grid()), ElementsAre(L"green +", L"Red -", L"reddish -"));
    EXPECT_THAT(view->updates, ElementsAre(Pair(2u, false)));
    EXPECT_FALSE(red->selected);
    EXPECT_TRUE(green->selected) << "only what it hides";
    EXPECT_TRUE(Near(Middle(view), kGreen));
    // The field keeps the focus with its text selected, ready for the next pattern.
    HWND edit = ::GetDlgItem(page.m_hWnd, IDC_VISIBILITY_PATTERN);
    EXPECT_EQ(::GetFocus(), edit);
    // Both start at 9, a value the field's short text cannot give, so a message that wrote nothing
    // would fail the checks. The expected end of 2 is the length of "R*".
    DWORD start = 9, end = 9;
    ::SendMessage(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, 2u);

    // A pattern that matches nothing changes nothing.
    view->updates.clear();
    // No row matches, so the list handed to the view is empty, and the view must record no update
    // for it.
    TypePattern(page, "blue");
    Press(page, IDC_VISIBILITY_SHOW);
    EXPECT_TRUE(view->updates.empty());
}

// Follows one key through both clicks and checks the view's list of visible keys, the grid's tick
// and the pixels drawn.
TEST_F(VisibilityDlgTest, AColourKeysBoxAddsAndRemovesItFromTheView) {
    FixtureDocView* view = OpenView();
    ASSERT_NE(view, nullptr);
    AddRedAndGreen();
    view->ShowDrawing(red);
    FixtureColorKey stress(AString(L"Stress"));
    stress.drawings = {red};
    view->colorKeys = {&stress};
    Activate(view);
    // Taken before the key is shown, as the picture that later captures are compared with.
    const Picture bare = PaintAndCapture(view);
    CVisibilityDlg* dialog = ShowFor(0);
    ASSERT_NE(dialog, nullptr);
    CVisibilityDlgPropSheet& sheet = *dialog->GetSheet();
    ClickTab(sheet, 1);
    ASSERT_EQ(sheet.GetActivePage(), sheet.GetColorKeyTab());
    CVantrelSortableGridCtrl& grid = sheet.GetColorKeyTab()->Grid();
    ASSERT_THAT(Rows(grid), ElementsAre(L"Stress -"));

    // The key's box stands at the window's top-left corner.
    auto inkInCorner = [&](const Picture& picture) {
        // Counts the pixels that differ from the bare picture in a 40 by 40 square, x 0 to 39 and
        // y 120 to 159. That this is the top-left corner means y counts upwards in these captures.
        int ink = 0;
        for (int y = 120; y < 160; ++y)
            for (int x = 0; x < 40; ++x)
                ink += At(picture, x, y) != At(bare, x, y);
        return ink;
    };
    ClickBox(grid, L"Stress");
    std::list<IColorKey*> keys;
    view->GetVisibleColorKeys(keys);
    EXPECT_THAT(keys, ElementsAre(&stress));
    EXPECT_THAT(Rows(grid), ElementsAre(L"Stress +"));
    EXPECT_GT(inkInCorner(PaintAndCapture(view)), 50);

    ClickBox(grid, L"Stress");
    // The list still holds the key from the first call; finding it empty shows that the view
    // replaces what the list held and does not add to it.
    view->GetVisibleColorKeys(keys);
    EXPECT_TRUE(keys.empty());
    EXPECT_EQ(inkInCorner(PaintAndCapture(view)), 0);
}

// Tells a refill from a rebuild by the address of the drawing page: the same pointer means that
// the page was kept. The user's sort order lasts through a refill and is lost with a rebuild.
TEST_F(VisibilityDlgTest, TheSameCategoriesRefillThePagesOtherCategoriesRebuildThemAndRowsSortOnce) {
    FixtureDocView* first = OpenView();
    FixtureDocView* second = OpenView();
    auto* meshes = OpenView<CategoryDocView>(RUNTIME_CLASS(CategoryDocView));
    ASSERT_TRUE(first && second && meshes);
    AddRedAndGreen();
    NamedFixture* load = Own(std::make_unique<CategoryFixture>("load", L"Loads"), 0, 0, 1);
    NamedFixture* mesh = Own(std::make_unique<CategoryFixture>("mesh", L"Meshes"), 0, 0, 1);
    first->ShowDrawing(red);
    second->ShowDrawing(green);
    Activate(first);
    CVisibilityDlg* dialog = ShowFor(0);
    ASSERT_NE(dialog, nullptr);
    CVisibilityDlgPropSheet& sheet = *dialog->GetSheet();
    CDrawingVisibilityTab* page = &DrawingTab(*dialog);
    EXPECT_THAT(Rows(page->Grid()), ElementsAre(L"green -", L"Red +"));

    // The user turns the order round by the name's heading.
    ClickIn(page->Grid().m_hWnd, page->Grid().GetCellRect(-1, kVisibilityNameColumn).CenterPoint());
    EXPECT_THAT(Rows(page->Grid()), ElementsAre(L"Red +", L"green -"));
    // The check column does not sort.
    ClickIn(page->Grid().m_hWnd, page->Grid().GetCellRect(-1, kVisibilityCheckColumn).CenterPoint());
    EXPECT_THAT(Rows(page->Grid()), ElementsAre(L"Red +", L"green -"));

    // Another view of the same categories: the same pages, refilled, in the order the user chose.
    Activate(second);
    second->RefreshView();
    EXPECT_EQ(dialog->GetView(), second);
    EXPECT_EQ(&DrawingTab(*dialog), page);
    // The order is still the reversed one, while the ticks are now those of the second view. A
    // second sort by the fill would have put "green" first again.
    EXPECT_THAT(Rows(page->Grid()), ElementsAre(L"Red -", L"green +"));
    EXPECT_EQ(page->Grid().GetCellData(1, kVisibilityCheckColumn), green) << "each tick on its drawing's row";

    // Other categories: the pages are made afresh, one per category, the keys' page left out.
    Activate(meshes);
    // The drawing is shown after the view was activated, so the tick on "load" proves that the
    // dialog took in the change too.
    meshes->ShowDrawing(load);
    EXPECT_EQ(dialog->GetView(), meshes);
    EXPECT_THAT(Titles(sheet), ElementsAre("Meshes", "Loads"));
    EXPECT_EQ(sheet.GetColorKeyTab(), nullptr);
    ASSERT_EQ(sheet.GetDrawingTabs().size(), 2u);
    EXPECT_TRUE(DrawingTab(*dialog, 0).IsDefaultPage());
    EXPECT_FALSE(DrawingTab(*dialog, 1).IsDefaultPage());
    // Red and green have no category and therefore fall to the default page, next to "mesh". The
    // names run upwards again because the new page has not been sorted before.
    EXPECT_THAT(Rows(DrawingTab(*dialog, 0).Grid()), ElementsAre(L"green -", L"mesh -", L"Red -"));
    EXPECT_THAT(Rows(DrawingTab(*dialog, 1).Grid()), ElementsAre(L"load +"));
    EXPECT_EQ(sheet.GetActiveIndex(), 0);
    (void)mesh;

    // Back to the plain categories: rebuilt again, with the keys' page second.
    Activate(first);
    // The categories differ from those of the view shown just before, so going back builds new
    // pages, even though this view was shown earlier.
    first->RefreshView();
    EXPECT_THAT(Titles(sheet), ElementsAre("3D Drawings", "Color Keys"));
    EXPECT_THAT(Rows(DrawingTab(*dialog).Grid()), ElementsAre(L"green -", L"Red +"));
}

// A closed view must leave no pointer behind in the dialog, and the categories remembered from it
// must still be enough to decide whether the next view can use the same pages.
TEST_F(VisibilityDlgTest,
       ClosingTheShownViewLeavesTheDialogEmptyAndItFollowsTheNextWithoutAskingTheClosedOne) {
    FixtureDocView* first = OpenView();
    auto* closing = OpenView<CategoryDocView>(RUNTIME_CLASS(CategoryDocView));
    auto* last = OpenView<CategoryDocView>(RUNTIME_CLASS(CategoryDocView));
    ASSERT_TRUE(first && closing && last);
    // Both views must agree on this, so that the colour-key page made for the first also suits the
    // second.
    closing->allowKeys = last->allowKeys = true;
    AddRedAndGreen();
    last->ShowDrawing(red);
    Activate(closing);
    CVisibilityDlg* dialog = ShowFor(1);
    ASSERT_NE(dialog, nullptr);
    CVisibilityDlgPropSheet& sheet = *dialog->GetSheet();
    EXPECT_THAT(Titles(sheet), ElementsAre("Meshes", "Color Keys", "Loads"));
    EXPECT_THAT(Rows(DrawingTab(*dialog).Grid()), ElementsAre(L"green -", L"Red -"));

    // Index 1 is the frame of the closing view, the second one opened. Its entry is removed as
    // well, so that no destroyed frame stays in the list.
    frames[1]->DestroyWindow();
    frames.erase(frames.begin() + 1);
    EXPECT_EQ(dialog->GetView(), nullptr);
    // The rows must go along with the view: their cell data points to drawings, and a click on one
    // left behind would have no view to act on.
    for (CDrawingVisibilityTab* tab : sheet.GetDrawingTabs()) {
        EXPECT_EQ(tab->GetView(), nullptr);
        EXPECT_EQ(tab->Grid().GetNumRows(), 0);
    }
    EXPECT_EQ(sheet.GetColorKeyTab()->GetView(), nullptr);
    ASSERT_TRUE(IsWindow(dialog->m_hWnd)) << "other views still live";

    // The next view has the categories the closed one had: the pages stay and are refilled from it.
    CDrawingVisibilityTab* page = &DrawingTab(*dialog);
    Activate(last);
    last->RefreshView();
    EXPECT_EQ(dialog->GetView(), last);
    EXPECT_EQ(&DrawingTab(*dialog), page);
    EXPECT_THAT(Rows(page->Grid()), ElementsAre(L"green -", L"Red +"));
    // The view was activated and refreshed, yet counts one call: the dialog compares its answer
    // with the categories it kept, not with a fresh answer from the closed view.
    EXPECT_EQ(last->categoryCalls, 1) << "asked once, for itself";

    // A check box clicked now reaches the live view.
    ClickBox(page->Grid(), L"green");
    EXPECT_TRUE(last->IsDisplayed(green));
    // Both views show the same document, so a click sent to the wrong one would turn up here.
    EXPECT_FALSE(first->IsDisplayed(green));
}

// The button captioned "Done" carries the id IDCANCEL, so it closes the dialog by the same route
// as the Escape key. The command must then open a window again for the same view.
TEST_F(VisibilityDlgTest, DoneClosesTheDialogAndTheCommandMakesItAfresh) {
    FixtureDocView* view = OpenView();
    ASSERT_NE(view, nullptr);
    Activate(view);
    CVisibilityDlg* dialog = ShowFor(0);
    ASSERT_NE(dialog, nullptr);
    RECT r;
    HWND done = ::GetDlgItem(dialog->m_hWnd, IDCANCEL);
    EXPECT_EQ(win32::GetWindowText(done), "Done");
    ::GetClientRect(done, &r);
    ClickIn(done, CPoint(r.right / 2, r.bottom / 2));
    EXPECT_FALSE(IsWindow(dialog->m_hWnd));
    CVisibilityDlg* again = ShowFor(0);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(IsWindow(again->m_hWnd));
    EXPECT_EQ(again->GetView(), view);
}

TEST_F(VisibilityDlgTest,
       DraggingTheDialogLargerMovesTheSheetOntoTheFrameAndThePageControlsAsTheyAreAnchored) {
    FixtureDocView* view = OpenView();
    ASSERT_NE(view, nullptr);
    AddRedAndGreen();
    view->ShowDrawing(red);
    Activate(view);
    CVisibilityDlg* dialog = ShowFor(0);
    ASSERT_NE(dialog, nullptr);
    CVisibilityDlgPropSheet& sheet = *dialog->GetSheet();
    CDrawingVisibilityTab& page = DrawingTab(*dialog);
    HWND frame = ::GetDlgItem(dialog->m_hWnd, IDC_VISIBILITY_FRAME);
    HWND done = ::GetDlgItem(dialog->m_hWnd, IDCANCEL);
    // The frame is a hidden placeholder: it follows the dialog's size, and the sheet is laid over
    // its rectangle, so the two must coincide before and after the drag.
    EXPECT_FALSE(::IsWindowVisible(frame));
    EXPECT_EQ(Text(RectIn(dialog->m_hWnd, sheet.m_hWnd)), Text(RectIn(dialog->m_hWnd, frame)));
    auto item = [&](int id) { return RectIn(page.m_hWnd, ::GetDlgItem(page.m_hWnd, id)); };
    const CRect frameRect = RectIn(dialog->m_hWnd, frame), doneRect = RectIn(dialog->m_hWnd, done);
    const CRect pageRect = RectIn(sheet.m_hWnd, page.m_hWnd);
    // Measured before the drag; the expected positions below are worked out from these by adding
    // dx and dy.
    const CRect grid = item(IDC_VISIBILITY_GRID), label = item(IDC_VISIBILITY_NAME_LABEL),
                pattern = item(IDC_VISIBILITY_PATTERN), show = item(IDC_VISIBILITY_SHOW),
                hide = item(IDC_VISIBILITY_HIDE);
    // The page fills the tab's area, its controls inside it.
    EXPECT_LE(show.right, pageRect.Width());
    EXPECT_LE(hide.bottom, pageRect.Height());
    WritePng("fieldscope-visibility-dialog.png", Shot(*dialog));

    CRect window;
    dialog->GetWindowRect(&window);
    const int dx = 90, dy = 70;
    // The right and bottom of a window rectangle lie just outside it, so the last pixel of the
    // corner is one less each way. The drag takes this pixel by dx and dy with the button held
    // down.
    win32::MouseButtonScreen(win32::MouseButton::Left, true, window.right - 1, window.bottom - 1);
    win32::ProcessMessages();
    win32::MouseMoveScreen(window.right - 1 + dx, window.bottom - 1 + dy);
    win32::ProcessMessages();
    win32::MouseButtonScreen(win32::MouseButton::Left, false, window.right - 1 + dx, window.bottom - 1 + dy);
    Settle();
    CRect after;
    dialog->GetWindowRect(&after);
    // Stops here if the drag did not resize the dialog by the full amount, since each comparison
    // after this relies on it.
    ASSERT_EQ(after.Width(), window.Width() + dx);
    ASSERT_EQ(after.Height(), window.Height() + dy);

    EXPECT_EQ(Text(RectIn(dialog->m_hWnd, frame)), Text(Grown(frameRect, dx, dy)));
    EXPECT_EQ(Text(RectIn(dialog->m_hWnd, sheet.m_hWnd)), Text(Grown(frameRect, dx, dy)));
    EXPECT_EQ(Text(RectIn(dialog->m_hWnd, done)), Text(Moved(doneRect, dx, dy)));
    EXPECT_EQ(Text(RectIn(sheet.m_hWnd, page.m_hWnd)), Text(Grown(pageRect, dx, dy)));
    EXPECT_EQ(Text(item(IDC_VISIBILITY_GRID)), Text(Grown(grid, dx, dy)));
    EXPECT_EQ(Text(item(IDC_VISIBILITY_NAME_LABEL)), Text(Moved(label, 0, dy)));
    // Anchored left, right and bottom: the field widens by 90 and moves down by 70 but gets no
    // taller. The label, without the right anchor, just moves down.
    EXPECT_EQ(Text(item(IDC_VISIBILITY_PATTERN)), Text(Moved(Grown(pattern, dx, 0), 0, dy)));
    EXPECT_EQ(Text(item(IDC_VISIBILITY_SHOW)), Text(Moved(show, dx, dy)));
    EXPECT_EQ(Text(item(IDC_VISIBILITY_HIDE)), Text(Moved(hide, dx, dy)));
    // The page that was not shown follows too, and so do the grid's columns.
    ClickTab(sheet, 1);
    // This page was not the active one during the drag, so its window must have been resized
    // either then or on being shown.
    CColorkeyVisibilityTab& keys = *sheet.GetColorKeyTab();
    EXPECT_EQ(Text(RectIn(sheet.m_hWnd, keys.m_hWnd)), Text(Grown(pageRect, dx, dy)));
    CRect client;
    page.Grid().GetClientRect(&client);
    // Fitting the columns again on a resize leaves no gap: their widths still add up to the client
    // width.
    EXPECT_EQ(page.Grid().GetColumnWidth(0) + page.Grid().GetColumnWidth(1), client.Width());
    ClickTab(sheet, 0);
    WritePng("fieldscope-visibility-dialog-larger.png", Shot(*dialog));
}

// Takes the data from a row's box and clicks it. The handler must report the missing drawing and
// return before it touches the view.
TEST_F(VisibilityDlgTest, ARowWithoutItsDrawingIsReported) {
    FixtureDocView* view = OpenView();
    ASSERT_NE(view, nullptr);
    AddRedAndGreen();
    Activate(view);
    CVisibilityDlg* dialog = ShowFor(0);
    ASSERT_NE(dialog, nullptr);
    CVantrelSortableGridCtrl& grid = DrawingTab(*dialog).Grid();
    grid.SetCellData(0, kVisibilityCheckColumn, nullptr);
    CAssertCapture asserts;
    ClickIn(grid.m_hWnd, grid.GetCellRect(0, kVisibilityCheckColumn).CenterPoint());
    ASSERT_EQ(asserts.Reports().size(), 1u);
    // The report carries the text of the asserted expression, so renaming that variable in
    // OnGridCheckChanged means changing this line too.
    EXPECT_EQ(asserts.Reports()[0].expression, "drawing");
    EXPECT_TRUE(view->GetVisibleDrawings().empty());
}

// ---- The windows of an editor
// ------------------------------------------------------------------------------

// An editor of a design whose category service names further categories, with windows of design instances
// in an MDI main frame.
class VisibilityEditorTest : public ViewTest, protected EditorWorkbench {
protected:
    // The category service and its names are in place before the editor starts on the design, so
    // its windows find them from the beginning.
    void SetUp() override {
        ViewTest::SetUp();
        CVisibilityDlg::Plug();
        design.categories = &categories;
        categories.names = {AString(L"Loads"), AString(L"Results")};
        ASSERT_EQ(StartEditor(&design), "");
    }
    // The dialogs close before the editor stops, because they point at its views and at the
    // drawings in them.
    void TearDown() override {
        ViewDialogHolder::Instance().DestroyAll();
        StopEditor();
        ViewTest::TearDown();
    }
    // The test keeps ownership and the editor gets a bare pointer. An empty category leaves the
    // drawing to the default page.
    NamedFixture* Add(const char* name, const wchar_t* category) {
        owned.push_back(std::make_unique<CategoryFixture>(name, category));
        NamedFixture* d = owned.back().get();
        EXPECT_TRUE(editor->AddDrawing(d, nullptr, true, k_AllViews));
        return d;
    }
    // Gives the window active at this moment, so a test must ask right after opening a window to
    // get hold of that one.
    CEditor3DView* Active() const { return editor->GetDocument()->GetActiveEditor3DView(); }
    // Sends the command straight to the view, so the dialog is asked for by that window whichever
    // one is active.
    CVisibilityDlg* ShowFor(CEditor3DView* view) {
        view->SendMessage(WM_COMMAND, 41054, 0);
        auto* dialog =
            dynamic_cast<CVisibilityDlg*>(ViewDialogHolder::Instance().Dialog(ViewDialogHolder::Visibility));
        EXPECT_NE(dialog, nullptr);
        if (!dialog) return nullptr;
        dialog->SetWindowPos(nullptr, 400, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        win32::ProcessMessages();
        return dialog;
    }

    // Declared in this order because each takes the address of an earlier one: the design that of
    // the project, the instances that of the design. They are destroyed the other way round.
    TestProject project{AString(L"Bridge")};
    TestDesign design{AString(L"Deck"), &project};
    TestCategoryService categories{&log};
    TestInstance a{"A", &design, &log}, b{"B", &design, &log};
    std::vector<std::unique_ptr<NamedFixture>> owned;
};

// The first page is named after the editor's type and the rest after the design's categories, with
// the keys' page put second.
TEST_F(VisibilityEditorTest, AnEditorsWindowGetsAPagePerCategoryOfItsDesignAndTicksReachTheDesign) {
    editor->OpenWindow(&a);
    CEditor3DView* view = Active();
    ASSERT_NE(view, nullptr);
    NamedFixture* mesh = Add("mesh", L"");
    NamedFixture* load = Add("load", L"Loads");
    Add("result", L"Results");
    // Its category is neither the first page's nor one the design names, and it is not empty, so
    // no page may list it.
    Add("stray", L"Other");
    FixtureColorKey stress(AString(L"Stress"));
    stress.drawings = {mesh};
    EXPECT_TRUE(editor->AddColorKey(&stress, k_AllViews));

    CVisibilityDlg* dialog = ShowFor(view);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetView(), view);
    EXPECT_EQ(win32::GetWindowText(dialog->m_hWnd),
              i18n::CStr(view->GetVisibilityDialogWindowTitle(AString(L"Active View Visibility"))).str());
    CVisibilityDlgPropSheet& sheet = *dialog->GetSheet();
    const std::string type = i18n::CStr(editor->GetEditorTypeName()).str();
    EXPECT_THAT(Titles(sheet), ElementsAre(type, "Color Keys", "Loads", "Results"));
    EXPECT_THAT(Rows(DrawingTab(*dialog, 0).Grid()), ElementsAre(L"mesh +"));
    EXPECT_THAT(Rows(DrawingTab(*dialog, 1).Grid()), ElementsAre(L"load +"));
    EXPECT_THAT(Rows(DrawingTab(*dialog, 2).Grid()), ElementsAre(L"result +"));
    EXPECT_THAT(Rows(sheet.GetColorKeyTab()->Grid()), ElementsAre(L"Stress +"));

    // A tick cleared on the "Loads" page hides the drawing in the window and tells the design.
    log.clear();
    // Tab 2 is the "Loads" page, which is drawing page 1, because the colour-key page takes tab 1.
    ClickTab(sheet, 2);
    ASSERT_EQ(sheet.GetActivePage(), &DrawingTab(*dialog, 1));
    ClickBox(DrawingTab(*dialog, 1).Grid(), L"load");
    EXPECT_FALSE(view->IsDisplayed(load));
    EXPECT_THAT(log, testing::Contains("hidden load"));
    EXPECT_THAT(Rows(DrawingTab(*dialog, 1).Grid()), ElementsAre(L"load -"));
}

TEST_F(VisibilityEditorTest, AnotherWindowOfTheDesignRefillsThePagesAndNewCategoriesRebuildThem) {
    editor->OpenWindow(&a);
    CEditor3DView* first = Active();
    NamedFixture* load = Add("load", L"Loads");
    editor->OpenWindow(&b);
    CEditor3DView* second = Active();
    ASSERT_TRUE(first && second && first != second);
    // Hidden in the second window alone, so the same row must show a tick for one window and none
    // for the other.
    second->HideDrawing(load);
    CVisibilityDlg* dialog = ShowFor(first);
    ASSERT_NE(dialog, nullptr);
    CDrawingVisibilityTab* loads = &DrawingTab(*dialog, 1);
    EXPECT_THAT(Rows(loads->Grid()), ElementsAre(L"load +"));

    // Hands over the view directly, without activating its window, to test the choice between
    // refill and rebuild by itself.
    dialog->SetView(second);
    EXPECT_EQ(&DrawingTab(*dialog, 1), loads) << "the same categories keep the pages";
    EXPECT_THAT(Rows(loads->Grid()), ElementsAre(L"load -"));

    // The same two names in another order count as different categories, since the pages follow
    // the order given; "Loads" therefore moves from drawing page 1 to 2.
    categories.names = {AString(L"Results"), AString(L"Loads")};
    dialog->SetView(first);
    EXPECT_THAT(Titles(*dialog->GetSheet()),
                ElementsAre(i18n::CStr(editor->GetEditorTypeName()).str(), "Color Keys", "Results", "Loads"));
    EXPECT_THAT(Rows(DrawingTab(*dialog, 2).Grid()), ElementsAre(L"load +"));
}

} // namespace
