// The editor road through the test host: factory, editor, windows of design instances in an MDI main
// frame, drawings and keys reaching the windows they belong in (checked in each window's pixels), titles,
// menus, the window layout through bytes, activation and category notices, and deleting an editor whose
// windows are still open.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "fieldscope/view/Editor3DView.h"
#include "fieldscope/view/ViewMenus.h"
#include "fieldscope/view/testing/DocFixtures.h"
#include "fieldscope/view/testing/EditorHost.h"
#include "fieldscope/view/testing/FixtureColorKey.h"
#include "platform/mfc/WinApp.h"
#include "platform/vki/DrawFun.h"
#include "platform/win32/Input.h"
#include "platform/win32/Responder.h"
#include "platform/zorvik/Assert.h"

using namespace testing_view;
using ::testing::ElementsAre;

namespace {

// How many pixels of the window are within a small tolerance of the colour.
int CountNear(const Picture& picture, uint32_t rgb) {
    int n = 0;
    for (int y = 0; y < picture.Height; ++y)
        for (int x = 0; x < picture.Width; ++x)
            if (Near(picture.Pixel(x, y) & 0xFFFFFF, rgb, 70)) ++n;
    return n;
}

// Two of these differ by 255 in at least one channel, and each has a channel 191 away from the
// 0x404040 background (255 - 64), both well above the tolerance of 70 in CountNear.
constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kYellow = 0xFFFF00;

// Gives each test an editor on the design Deck of the project Bridge, with three instances and a
// category service writing to one shared log, so the order of notices across them can be checked.
// Tests open windows themselves; none is open after SetUp.
class EditorTest : public ViewTest, protected EditorWorkbench {
protected:
    // The background setting and the category service must be in place before StartEditor.
    // Clearing the log last keeps the notices of starting up out of what a test compares.
    void SetUp() override {
        ViewTest::SetUp();
        // A grey background from the settings store shows that the factory read the defaults.
        host.WriteIntSetting(0, CFieldscopeDefaults::GetDefaultRegistryPath(), L"PlainBakColor", 0x404040);
        design.categories = &categories;
        ASSERT_EQ(StartEditor(&design), "");
        log.clear();
    }
    // Stops the editor first, while the design, instances and drawings it refers to still exist;
    // these are members and go only after TearDown.
    void TearDown() override {
        StopEditor();
        ViewTest::TearDown();
    }

    // Makes a square 0.4 wide around x, coloured from 0xRRGGBB: kYellow becomes 1, 1, 0. Squares
    // at -0.7, 0 and 0.7 span -0.9 to -0.5, -0.2 to 0.2 and 0.5 to 0.9, so they do not overlap.
    // The fixture keeps ownership, and the returned pointer stays valid when owned grows, since
    // only the unique_ptr moves.
    NamedFixture* Drawing(const char* name, uint32_t rgb, float x) {
        owned.push_back(std::make_unique<NamedFixture>(name));
        NamedFixture* d = owned.back().get();
        d->quad.colour[0] = float((rgb >> 16) & 0xFF) / 255.0f;
        d->quad.colour[1] = float((rgb >> 8) & 0xFF) / 255.0f;
        d->quad.colour[2] = float(rgb & 0xFF) / 255.0f;
        d->quad.x0 = x - 0.2f;
        d->quad.x1 = x + 0.2f;
        d->quad.y0 = -0.2f;
        d->quad.y1 = 0.2f;
        return d;
    }
    // Keeps the order of the document's view list, which the layout test relies on when it indexes
    // the windows of A.
    std::vector<CEditor3DView*> Views() const {
        std::vector<CEditor3DView*> views;
        CEditor3DDoc* doc = editor->GetDocument();
        for (auto it = doc->view_begin(); it != doc->view_end(); ++it)
            if (auto* v = dynamic_cast<CEditor3DView*>(*it)) views.push_back(v);
        return views;
    }
    std::vector<CEditor3DView*> ViewsOf(IDesignInstance* instance) const {
        std::vector<CEditor3DView*> views = Views();
        std::erase_if(views, [&](CEditor3DView* v) { return v->GetDesignInstance() != instance; });
        return views;
    }
    CEditor3DView* Active() const { return editor->GetDocument()->GetActiveEditor3DView(); }
    // Brings the window to the front (windows of the main frame overlap), paints it and reads it back.
    Picture Capture(CEditor3DView* view) const {
        // Activating the frame is a side effect that tests must reckon with: it changes the active
        // window and can add activation notices to the log.
        if (auto* frame = dynamic_cast<CMDIChildWnd*>(view->GetParentFrame())) main->MDIActivate(frame);
        view->InvalidateRect(nullptr, FALSE);
        // Paints at once instead of waiting for the message loop, so the pixels read next are
        // current.
        view->UpdateWindow();
        return win32::CaptureClient(view->m_hWnd);
    }
    // Puts the camera on the z axis at 7, looking at the origin with y up, so x runs across the
    // window. This replaces the window's camera; use Capture alone where the current camera
    // matters, as the layout test does for restored windows.
    Picture Paint(CEditor3DView* view) const {
        const float eye[3] = {0, 0, 7}, target[3] = {0, 0, 0}, up[3] = {0, 1, 0};
        view->SetLookAt(eye, target, up);
        return Capture(view);
    }
    // Which of the colours the window shows, as letters in the order asked.
    std::string Shows(CEditor3DView* view, std::initializer_list<std::pair<char, uint32_t>> colours) {
        // A colour counts as shown from 41 matching pixels on, which keeps a few stray ones from
        // adding a letter.
        const Picture picture = Paint(view);
        std::string shown;
        for (const auto& [letter, rgb] : colours)
            if (CountNear(picture, rgb) > 40) shown += letter;
        return shown;
    }

    // Declared in the order of use: design refers to project and the instances to design, so
    // destruction in reverse order takes the dependants first.
    TestProject project{AString(L"Bridge")};
    TestDesign design{AString(L"Deck"), &project};
    TestCategoryService categories{&log};
    TestInstance a{"A", &design, &log}, b{"B", &design, &log}, c{"C", &design, &log};
    std::vector<std::unique_ptr<NamedFixture>> owned;
};

TEST_F(EditorTest, DrawingsPaintOnlyInTheWindowsTheirOptionAndInstanceReach) {
    editor->OpenWindow(&a);
    editor->OpenWindow(&b);
    ASSERT_EQ(Views().size(), 2u);
    ASSERT_EQ(Active(), ViewsOf(&b).front());
    CEditor3DView* viewA = ViewsOf(&a).front();
    CEditor3DView* viewB = ViewsOf(&b).front();

    NamedFixture* common = Drawing("common", kRed, -0.7f);
    NamedFixture* ofA = Drawing("ofA", kGreen, 0);
    NamedFixture* activeOnly = Drawing("active", kBlue, 0.7f);
    NamedFixture* listed = Drawing("listed", kYellow, 0);
    // Raised to 0.4 to 0.7, the yellow quad stays clear of the green one, which also sits at x =
    // 0.
    listed->quad.y0 = 0.4f, listed->quad.y1 = 0.7f;
    EXPECT_TRUE(editor->AddDrawing(common, nullptr, true, k_AllViews));
    EXPECT_TRUE(editor->AddDrawing(ofA, &a, true, k_AllViews));
    EXPECT_TRUE(editor->AddDrawing(activeOnly, nullptr, true, k_ActiveView));
    EXPECT_TRUE(editor->AddDrawing(listed, nullptr, true, k_NoView));

    const std::initializer_list<std::pair<char, uint32_t>> colours = {
        {'r', kRed}, {'g', kGreen}, {'b', kBlue}, {'y', kYellow}, {'k', 0x404040}};
    // A gets the common red quad and its own green one; blue went only to B, the active window,
    // and yellow to neither. The k is the background grey.
    EXPECT_EQ(Shows(viewA, colours), "rgk");
    EXPECT_EQ(Shows(viewB, colours), "rbk");

    // A window opened later shows what is shown by default: the listed drawing too.
    editor->OpenWindow(&c);
    CEditor3DView* viewC = ViewsOf(&c).front();
    EXPECT_EQ(Shows(viewC, colours), "rbyk");

    // A drawing outside a window's context never reaches it.
    NamedFixture* outside = Drawing("outside", kGreen, 0.7f);
    outside->inContext = false;
    EXPECT_TRUE(editor->AddDrawing(outside, &b, true, k_AllViews));
    EXPECT_FALSE(viewB->IsDisplayed(outside));

    std::vector<INamedDrawing3D*> all;
    editor->GetAllDrawings(all);
    EXPECT_EQ(all.size(), 5u);
    EXPECT_EQ(all[0], common);
}

// Follows the window count through each call: 1 after A, 2 after B, still 2 when either is opened
// again, 1 after closing A and 0 after closing the rest.
TEST_F(EditorTest, OpenWindowOnTheActiveAnInactiveAndANewInstance) {
    editor->OpenWindow(&a);
    ASSERT_EQ(Views().size(), 1u);
    CFrameWnd* frameA = ViewsOf(&a).front()->GetParentFrame();
    EXPECT_TRUE(frameA->IsZoomed()) << "the first window opens maximised";
    CString title;
    frameA->GetWindowText(title);
    // The title is made of project, design and editor name; SetWindowTextA below replaces the last
    // part with Plan.
    EXPECT_EQ(title, "Bridge - Deck - Test Editor");
    EXPECT_TRUE(editor->IsWindowOpen(&a));
    EXPECT_FALSE(editor->IsWindowOpen(&b));

    editor->OpenWindow(&b);
    ASSERT_EQ(Views().size(), 2u);
    CFrameWnd* frameB = ViewsOf(&b).front()->GetParentFrame();
    EXPECT_EQ(Active()->GetDesignInstance(), &b);

    editor->SetWindowTextA(AString(L"Plan"));
    frameB->GetWindowText(title);
    EXPECT_THAT(std::string(title.GetString()), ::testing::StartsWith("Bridge - Deck - Plan"));

    // The active instance: only the title is refreshed.
    editor->OpenWindow(&b);
    EXPECT_EQ(Views().size(), 2u);
    EXPECT_EQ(Active()->GetDesignInstance(), &b);
    // An inactive instance: its window comes to the front, no new one.
    editor->OpenWindow(&a);
    EXPECT_EQ(Views().size(), 2u);
    EXPECT_EQ(Active()->GetDesignInstance(), &a);
    EXPECT_EQ(main->MDIGetActive(), frameA);

    editor->CloseWindow(&a);
    EXPECT_EQ(ViewsOf(&a).size(), 0u);
    EXPECT_EQ(Views().size(), 1u);
    editor->CloseAllWindows();
    EXPECT_FALSE(editor->DoesEditorHaveAnyView());
    EXPECT_NE(editor->GetDocument(), nullptr) << "the document lives as long as the editor";
}

TEST_F(EditorTest, ColourKeysFollowTheirOptionAndDisplayability) {
    editor->OpenWindow(&a);
    editor->OpenWindow(&b);
    CEditor3DView* viewA = ViewsOf(&a).front();
    CEditor3DView* viewB = ViewsOf(&b).front();
    FixtureColorKey all(AString(L"all")), active(AString(L"active")), hidden(AString(L"hidden"));
    // Set before the key is added, so the editor lists the key but neither window shows it.
    hidden.displayable = false;
    EXPECT_TRUE(editor->AddColorKey(&all, k_AllViews));
    EXPECT_TRUE(editor->AddColorKey(&active, k_ActiveView));
    EXPECT_TRUE(editor->AddColorKey(&hidden, k_AllViews));
    // The qualified call uses the CFieldscope version directly, whatever the view class may
    // override.
    auto keys = [](CEditor3DView* v) {
        std::list<IColorKey*> k;
        v->CFieldscope::GetVisibleColorKeys(k);
        return std::vector<IColorKey*>(k.begin(), k.end());
    };
    EXPECT_THAT(keys(viewA), ElementsAre(&all));
    EXPECT_THAT(keys(viewB), ElementsAre(&all, &active));
    EXPECT_TRUE(editor->IsVisibleInActiveView(&active));
    editor->HideInActiveView(&active);
    EXPECT_FALSE(editor->IsVisibleInActiveView(&active));
    editor->ShowInActiveView(&active);
    EXPECT_TRUE(editor->IsVisibleInActiveView(&active));

    std::list<IColorKey*> listed;
    editor->GetAllColorKeys(listed);
    EXPECT_THAT(std::vector<IColorKey*>(listed.begin(), listed.end()), ElementsAre(&all, &active, &hidden));
    // Removal reaches the windows too: A is left with no key and B with the active one.
    EXPECT_TRUE(editor->RemoveColorKey(&all));
    EXPECT_TRUE(keys(viewA).empty());
    EXPECT_THAT(keys(viewB), ElementsAre(&active));
}

TEST_F(EditorTest, RemovingReplacingAndEmptyingAnswerWhetherTheyWereDone) {
    editor->OpenWindow(&a);
    CEditor3DView* viewA = ViewsOf(&a).front();
    NamedFixture* d1 = Drawing("d1", kRed, -0.7f);
    NamedFixture* d2 = Drawing("d2", kGreen, 0);
    NamedFixture* d3 = Drawing("d3", kBlue, 0.7f);
    editor->AddDrawing(d1, &a, true, k_AllViews);
    editor->AddDrawing(d2, &a, true, k_AllViews);

    EXPECT_TRUE(editor->ReplaceDrawing(d1, d3, &a, true));
    std::vector<INamedDrawing3D*> all;
    editor->GetAllDrawings(all);
    EXPECT_THAT(all, ElementsAre(d2, d3)) << "the replacement goes last";
    EXPECT_TRUE(viewA->IsDisplayed(d3));
    EXPECT_FALSE(viewA->IsDisplayed(d1));

    // Collects assertion texts from here on, so failed checks can be expected. Has looks for the
    // source text of the condition, so rewording such a condition in the editor breaks the test.
    CAssertCapture asserts;
    EXPECT_FALSE(editor->RemoveDrawing(d1, &a, true)) << "not listed any more";
    EXPECT_TRUE(asserts.Has("draw3DList && ::DrawingAlreadyExists(drawObj, *draw3DList) == true"));
    EXPECT_FALSE(editor->RemoveAllDrawings(&b, true)) << "B never had a list";
    EXPECT_TRUE(editor->RemoveDrawing(d2, &a, true));
    EXPECT_FALSE(viewA->IsDisplayed(d2));
    EXPECT_TRUE(editor->RemoveAllDrawings(&a, true));
    EXPECT_TRUE(viewA->GetVisibleDrawings().empty());
    all.clear();
    editor->GetAllDrawings(all);
    EXPECT_TRUE(all.empty());

    // The same drawing twice is reported and listed twice.
    editor->AddDrawing(d1, nullptr, false, k_NoView);
    editor->AddDrawing(d1, nullptr, false, k_NoView);
    EXPECT_TRUE(asserts.Has("::DrawingAlreadyExists(namDrawObj, m_commonDrawObjs) == false"));
    all.clear();
    editor->GetAllDrawings(all);
    EXPECT_EQ(all.size(), 2u);
}

TEST_F(EditorTest, MenusByType) {
    // One row asks for one menu; import is copied to the editor before the call and decides
    // whether the Import item comes ahead of Export.
    struct Case {
        MenuType type;
        bool import;
        const char* description;
    };
    const Case cases[] = {
        {k_EditMenu, false, "popup\t&Edit\n  41062\t&Copy Image\n"},
        {k_EditorMenu, false, "popup\tEdit&3D\n  41061\t&Export...\n"},
        {k_EditorMenu, true, "popup\tEdit&3D\n  41063\t&Import...\n  41061\t&Export...\n"},
    };
    std::vector<CCmdTarget*> targets;
    for (const Case& c : cases) {
        editor->importSupported = c.import;
        CMenu menu;
        ASSERT_TRUE(editor->GetMenu(c.type, &a, menu, targets)) << c.type;
        EXPECT_EQ(win32::DescribeMenu(menu.m_hMenu), c.description);
    }
    CMenu view;
    ASSERT_TRUE(editor->GetMenu(k_ViewMenu, &a, view, targets));
    EXPECT_THAT(win32::DescribeMenu(view.m_hMenu), ::testing::HasSubstr("41079\tOp&tions..."));
    CMenu none;
    EXPECT_FALSE(editor->GetMenu(k_InsertMenu, &a, none, targets));
    EXPECT_EQ(none.m_hMenu, nullptr);
    EXPECT_TRUE(targets.empty());

    // The last active window of the instance gets the commands while it lives.
    editor->OpenWindow(&a);
    CEditor3DView* viewA = ViewsOf(&a).front();
    // Commands go to the recorded window only while it exists; after CloseWindow the same request
    // must give no target. The targets are emptied in between, so a leftover of the earlier call
    // cannot be taken for a new answer.
    editor->SetLastActiveView(&a, viewA);
    CMenu again;
    editor->GetMenu(k_EditMenu, &a, again, targets);
    EXPECT_THAT(targets, ElementsAre(viewA));
    editor->CloseWindow(&a);
    targets.clear();
    CMenu gone;
    editor->GetMenu(k_EditMenu, &a, gone, targets);
    EXPECT_TRUE(targets.empty());
}

// Writes the windows of A to bytes, deletes the editor, reads the bytes into a new one and
// compares cameras, visibility and pixels. B's window is not written, so two windows come back out
// of three.
TEST_F(EditorTest, LayoutThroughBytesGivesTheSameWindowsInAFreshEditor) {
    NamedFixture* common = Drawing("common", kRed, -0.7f);
    NamedFixture* ofA = Drawing("ofA", kGreen, 0);
    NamedFixture* hidden = Drawing("hidden", kBlue, 0.7f);
    editor->AddDrawing(common, nullptr, false, k_AllViews);
    editor->AddDrawing(ofA, &a, false, k_AllViews);
    editor->AddDrawing(hidden, &a, false, k_AllViews);
    editor->OpenWindow(&a);
    editor->OpenWindow(&b);
    // A second window of A, as the main frame's new-window command makes it.
    editor->OpenWindow(&a);
    // The command copies the active window, which is why A was brought to the front just before;
    // with B active, B would have got the second window.
    main->SendMessage(WM_COMMAND, ID_WINDOW_NEW, 0);
    ASSERT_EQ(ViewsOf(&a).size(), 2u);
    ASSERT_EQ(ViewsOf(&b).size(), 1u);
    std::vector<CEditor3DView*> viewsA = ViewsOf(&a);
    // Two different cameras, so windows restored in the wrong order would fail the comparison.
    const float eyes[2][3] = {{1, 2, 6}, {-3, 0.5f, 4}};
    for (int i = 0; i < 2; ++i) {
        const float target[3] = {0, 0, 0}, up[3] = {0, 1, 0};
        viewsA[i]->SetLookAt(eyes[i], target, up);
    }
    viewsA[1]->HideDrawing(hidden);

    io::CBlock_func out(AString(L"Instance A"));
    ASSERT_TRUE(editor->WriteWindowPositions(out, &a));
    io::CBlock root(AString(L"Project"));
    root << out;
    const std::vector<uint8_t> bytes = root.ToBytes();
    // The camera as the layout keeps it: model-view matrix, projection type and the limits across; the
    // depth range is fitted again on the next paint.
    auto matrix = [](CEditor3DView* view) {
        vgl_DrawFun* df = view->GetScreenDevice()->GetDrawFun();
        std::vector<float> m(16), limits(6);
        df->GetFloat(VGL_MODELVIEWMATRIX, m.data());
        df->GetFloat(VGL_PROJLIMITS, limits.data());
        int32_t type = 0;
        df->GetInteger(VGL_PROJTYPE, &type);
        // Only the first four limits join the 16 matrix values; with the projection type that
        // makes 21 floats per window.
        m.insert(m.end(), limits.begin(), limits.begin() + 4);
        m.push_back(float(type));
        return m;
    };
    // Read now, because the views go with the editor below.
    const std::vector<float> before0 = matrix(viewsA[0]), before1 = matrix(viewsA[1]);

    // The first editor goes with its windows still open; a fresh one reads the layout.
    delete editor;
    editor = dynamic_cast<TestEditor*>(factory->CreateEditor(&design));
    ASSERT_NE(editor, nullptr);
    // The new editor starts without drawings, so they are added again before the layout is opened
    // and can show or hide them.
    editor->AddDrawing(common, nullptr, false, k_AllViews);
    editor->AddDrawing(ofA, &a, false, k_AllViews);
    editor->AddDrawing(hidden, &a, false, k_AllViews);
    const io::CBlock read = io::CBlock::FromBytes(bytes);
    io::CBlock_func in(AString(L"Instance A"));
    read >> in;
    ASSERT_TRUE(read.GetStatus());
    editor->OpenWindow(in, &a);
    const std::vector<CEditor3DView*> restored = ViewsOf(&a);
    ASSERT_EQ(restored.size(), 2u);
    EXPECT_EQ(Views().size(), 2u);
    // Bit-exact: the same floats come back through the stored doubles.
    const std::vector<float> after0 = matrix(restored[0]), after1 = matrix(restored[1]);
    // Compares the bytes of all 21 floats, 84 in each window, so even a difference in the last bit
    // fails.
    EXPECT_EQ(std::memcmp(before0.data(), after0.data(), before0.size() * sizeof(float)), 0);
    EXPECT_EQ(std::memcmp(before1.data(), after1.data(), before1.size() * sizeof(float)), 0);
    EXPECT_TRUE(restored[0]->IsDisplayed(hidden));
    EXPECT_FALSE(restored[1]->IsDisplayed(hidden));
    EXPECT_TRUE(restored[1]->IsDisplayed(ofA));
    EXPECT_TRUE(restored[1]->IsDisplayed(common));
    // The pictures follow: the hidden blue quad is gone from the second window only.
    EXPECT_GT(CountNear(Capture(restored[0]), kBlue), 40);
    EXPECT_EQ(CountNear(Capture(restored[1]), kBlue), 0);
    EXPECT_GT(CountNear(Capture(restored[1]), kGreen), 40);

    // An instance without windows writes an empty layout, and that makes no window.
    io::CBlock_func empty(AString(L"Instance C"));
    ASSERT_TRUE(editor->WriteWindowPositions(empty, &c));
    // The block for the layout is present but holds nothing; the call further down passes a block
    // without even that, and neither opens a window.
    io::CBlock_func layout(CEditor3D::kEditor3dFunc);
    empty >> layout;
    ASSERT_TRUE(empty.GetStatus());
    EXPECT_EQ(layout.size(), 0u);
    editor->OpenWindow(empty, &c);
    editor->OpenWindow(io::CBlock_func(AString(L"nothing")), &c);
    EXPECT_TRUE(ViewsOf(&c).empty());
}

TEST_F(EditorTest, ANewWindowCopiedFromAnotherShowsItsInstance) {
    editor->OpenWindow(&a);
    editor->OpenWindow(&b);
    ASSERT_EQ(Active()->GetDesignInstance(), &b);
    main->SendMessage(WM_COMMAND, ID_WINDOW_NEW, 0);
    ASSERT_EQ(ViewsOf(&b).size(), 2u);
    EXPECT_EQ(ViewsOf(&a).size(), 1u);
}

TEST_F(EditorTest, ActivationReachesTheInstanceOnlyWhenLeavingTheEditor) {
    editor->OpenWindow(&a);
    editor->OpenWindow(&b);
    CFrameWnd* frameA = ViewsOf(&a).front()->GetParentFrame();
    // Opening the windows may have logged activations of its own, which are dropped here. Going
    // from B to A then gives one notice: OnActivateVantrelView reports no deactivation when the
    // window taking over is a CEditor3DView.
    log.clear();
    main->MDIActivate(frameA);
    EXPECT_THAT(log, ElementsAre("A activated"));

    // A window of another kind takes over: the editor window hears it lost the user.
    log.clear();
    CCreateContext context;
    context.m_pNewViewClass = RUNTIME_CLASS(FixtureDocView);
    // Lives on the stack, so the frame that shows it must be destroyed before the test returns, as
    // the last call does.
    FixtureDoc other;
    context.m_pCurrentDoc = &other;
    // Allocated with new and not deleted here, because an MFC frame window deletes itself once it
    // is destroyed.
    auto* otherFrame = new CMDIChildWnd;
    ASSERT_TRUE(otherFrame->Create(nullptr, "Other", WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW,
                                   CFrameWnd::rectDefault, main, &context));
    otherFrame->InitialUpdateFrame(&other, TRUE);
    main->MDIActivate(otherFrame);
    EXPECT_THAT(log, ElementsAre("A deactivated"));
    EXPECT_EQ(Active(), nullptr) << "the active window is not one of this editor's";
    EXPECT_FALSE(editor->DoesEditorHaveActiveView());
    otherFrame->DestroyWindow();
}

TEST_F(EditorTest, ShowingAndHidingTellTheDesignsCategoryService) {
    categories.names = {AString(L"Beams"), AString(L"Cables")};
    editor->OpenWindow(&a);
    CEditor3DView* view = ViewsOf(&a).front();
    NamedFixture* d1 = Drawing("d1", kRed, -0.7f);
    NamedFixture* d2 = Drawing("d2", kGreen, 0);
    editor->AddDrawing(d1, &a, true, k_NoView);
    editor->AddDrawing(d2, &a, true, k_NoView);
    log.clear();
    // The second call finds d1 displayed and logs nothing, the list adds only d2, and hiding both
    // gives a single notice that names them together.
    view->ShowDrawing(d1);
    view->ShowDrawing(d1);
    view->ShowDrawing(std::vector<const INamedDrawing3D*>{d1, d2});
    view->HideDrawing(std::vector<const INamedDrawing3D*>{d1, d2});
    EXPECT_THAT(log, ElementsAre("shown d1", "shown d2", "hidden d1 d2"));

    AString category;
    std::vector<AString> names;
    view->GetDrawingCategoryNames(category, names);
    EXPECT_EQ(category, AString(L"Test"));
    EXPECT_THAT(names, ElementsAre(AString(L"Beams"), AString(L"Cables")));

    // A design without the service: no notices, no names (and the missing service is reported).
    design.categories = nullptr;
    CAssertCapture asserts;
    log.clear();
    // Showing passes over the missing service silently; GetDrawingCategoryNames is the one that
    // reports it. The text ptr1 looked for below is the variable asserted there, so renaming that
    // variable breaks this test.
    view->ShowDrawing(d1);
    view->GetDrawingCategoryNames(category, names);
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(names.empty());
    EXPECT_TRUE(asserts.Has("ptr1"));

    // The context menu asks the instance first.
    a.menuItemId = 45000;
    CMenu menu;
    menu.CreatePopupMenu();
    log.clear();
    // The instance adds its item before the base class gets the menu, hence position 0 for 45000.
    view->UpdateContextMenu(&menu);
    EXPECT_THAT(log, ElementsAre("A context menu"));
    EXPECT_EQ(menu.GetMenuItemID(0), 45000u);
}

TEST_F(EditorTest, DeletingAnEditorWithOpenWindowsClosesThemFirst) {
    NamedFixture* d = Drawing("d", kRed, 0);
    editor->AddDrawing(d, &a, true, k_AllViews);
    editor->OpenWindow(&a);
    editor->OpenWindow(&b);
    main->SendMessage(WM_COMMAND, ID_WINDOW_NEW, 0);
    // One window of A and two of B, since the new-window command copied the active one.
    ASSERT_EQ(main->GetChildFrames().size(), 3u);
    delete editor;
    // Keeps the teardown from meeting a pointer to the deleted editor.
    editor = nullptr;
    EXPECT_TRUE(main->GetChildFrames().empty());
    EXPECT_TRUE(CFieldscope::views_list.empty());
    // Messages still queued for the gone windows find nothing to follow.
    win32::ProcessMessages();
}

TEST_F(EditorTest, ViewDirectionFitsAndSelectionReachTheWindows) {
    NamedFixture* d = Drawing("d", kRed, 0);
    // Gives the drawing a box from -1 to 1 on each axis, so fitting the selection has an extent to
    // work with.
    d->quad.hasExtent = true;
    for (int i = 0; i < 3; ++i)
        d->quad.extentMin[i] = -1, d->quad.extentMax[i] = 1;
    editor->AddDrawing(d, nullptr, true, k_AllViews);
    editor->OpenWindow(&a);
    editor->OpenWindow(&b);
    std::vector<IFieldscope*> views;
    editor->GetAllViews(views);
    EXPECT_EQ(views.size(), 2u);
    // The view has several base classes, so its pointer is converted to IFieldscope before
    // addresses are compared.
    EXPECT_EQ(editor->GetActiveView(), static_cast<const IFieldscope*>(ViewsOf(&b).front()));
    EXPECT_TRUE(editor->IsVisibleInAnyView(d));
    editor->HideInAllViews(d);
    EXPECT_FALSE(editor->IsVisibleInAnyView(d));
    editor->ShowInActiveView(d);
    EXPECT_TRUE(editor->IsVisibleInActiveView(d));
    EXPECT_FALSE(ViewsOf(&a).front()->IsDisplayed(d));
    editor->ShowInAllViews(d);
    EXPECT_TRUE(ViewsOf(&a).front()->IsDisplayed(d));

    EXPECT_FALSE(editor->IsAnythingSelected());
    d->selected = true;
    EXPECT_TRUE(editor->IsAnythingSelected());
    EXPECT_TRUE(editor->IsAnythingSelectedInAnyView());
    EXPECT_TRUE(editor->FitSelection(true));
    // The document's hide command deselects through the host's editor.
    log.clear();
    ::SendMessage(ViewsOf(&b).front()->GetParentFrame()->m_hWnd, WM_COMMAND, 41072, 0);
    EXPECT_THAT(log, ::testing::Contains("deselect all"));
    EXPECT_FALSE(d->selected);
    EXPECT_FALSE(ViewsOf(&b).front()->IsDisplayed(d));
    EXPECT_FALSE(editor->IsActiveViewAnimating());
}

TEST_F(EditorTest, TheDocumentAnswersThroughItsEditorAndTheFactory) {
    CEditor3DDoc* doc = editor->GetDocument();
    EXPECT_EQ(doc->GetEditor(), editor);
    EXPECT_EQ(doc->GetDefaultAccelerator(), factory->GetBaseAccelerator());
    // A document without an editor must answer with null or false instead of following its null
    // pointer; listing the drawings is reported as well.
    CEditor3DDoc loose;
    EXPECT_EQ(loose.GetDefaultAccelerator(), nullptr);
    EXPECT_FALSE(loose.IsAnythingSelected());
    CAssertCapture asserts;
    std::vector<INamedDrawing3D*> none;
    loose.GetAllDrawings(none);
    EXPECT_TRUE(asserts.Has("m_pEditor3D"));
}

TEST_F(EditorTest, TheMessageForSelectionsAndThePlacementReport) {
    // The answer is queued before the call, because the message box is modal and the call returns
    // only once it is answered.
    win32::GetResponder().AnswerMessageBox(IDOK, "What is the meaning of SetSelections for a 3d editor!");
    editor->SetSelectionsAndRefresh(nullptr, nullptr, nullptr);
    ASSERT_FALSE(win32::GetResponder().Log().empty());
    EXPECT_EQ(win32::GetResponder().Log().back().Request.Caption, "Field test");
    CAssertCapture asserts;
    editor->PlaceComponent(AString(L"x"));
    EXPECT_TRUE(asserts.Has("0"));
    EXPECT_EQ(editor->GetEditorDisplayName(), AString(L"Test"));
}

// Writes the panel's notices to the fixture's log, so they can be ordered against those of the
// category service. Its numbers are fixed: index 2 of 4 frames, which agrees with the four values
// FourFrames gives.
class RecordingPanel : public IAnimationPlayPanel {
public:
    explicit RecordingPanel(CallLog* log) : m_log(log) {}
    int GetFrameIndex() const override { return 2; }
    int GetNumFrames() const override { return 4; }
    double GetFrameRate() const override { return 5; }
    void RefreshFrame() override { m_log->push_back("refresh frame"); }
    void Pause() override { m_log->push_back("pause"); }
    void Resume() override { m_log->push_back("resume"); }
    void OnViewDestroyed() override { m_log->push_back("view destroyed"); }

private:
    CallLog* m_log;
};

class FourFrames : public IAnimationSetup {
public:
    std::vector<double> GetFrameValues() const override { return {0, 1, 2, 3}; }
};

// Begins on B, the active window, and follows the log through showing, hiding, selection and
// export, then ends that animation and closes A in the middle of another.
TEST_F(EditorTest, AnAnimatingWindowRefreshesItsFrameShowsOnlyAnimationExportAndTellsThePanelWhenItGoes) {
    editor->OpenWindow(&a);
    editor->OpenWindow(&b);
    CEditor3DView* viewA = ViewsOf(&a).front();
    CEditor3DView* viewB = ViewsOf(&b).front();
    NamedFixture* d = Drawing("d", kRed, 0);
    editor->AddDrawing(d, nullptr, true, k_AllViews);
    RecordingPanel panel(&log);
    FourFrames setup;
    const long handle = editor->BeginAnimation(&setup, &panel, 0);
    ASSERT_EQ(handle, reinterpret_cast<long>(viewB)) << "no handle: the active window";
    EXPECT_TRUE(viewB->IsAnimating());
    EXPECT_FALSE(viewA->IsAnimating());
    EXPECT_TRUE(editor->IsActiveViewAnimating());
    EXPECT_EQ(viewB->GetAnimationPlayPanel(), &panel);
    EXPECT_EQ(viewB->GetIAnimationSetup(), &setup);

    // Showing a list redraws the frame even when everything was shown; hiding never does.
    log.clear();
    // Nothing is new in this list, so only the frame is redrawn. Hiding the list logs one notice,
    // hiding d again nothing, and showing d gives the notice before the frame is redrawn, which
    // makes the four entries below.
    viewB->ShowDrawing(std::vector<const INamedDrawing3D*>{d});
    viewB->HideDrawing(std::vector<const INamedDrawing3D*>{d});
    viewB->HideDrawing(d);
    viewB->ShowDrawing(d);
    EXPECT_THAT(log, ElementsAre("refresh frame", "hidden d", "shown d", "refresh frame"));

    // A selection change redraws the animation frame when the selection is shown, the window otherwise.
    log.clear();
    editor->OnSelectionChanged(true);
    EXPECT_THAT(log, ElementsAre("refresh frame"));
    log.clear();
    editor->OnSelectionChanged(false);
    EXPECT_TRUE(log.empty());

    // While animating the export offers the two animation types, the first one's extension by default,
    // and the panel pauses around the dialog even when it is cancelled.
    EXPECT_THAT(viewB->EditorExportFileTypes(),
                ElementsAre(FileExtension::k_AnimatedGIFFile, FileExtension::k_AVIFile));
    log.clear();
    // Queued first, since SendMessage does not return until the handler has finished with the
    // modal dialog.
    win32::GetResponder().AnswerDialog(IDCANCEL);
    viewB->SendMessage(WM_COMMAND, 41061, 0);
    EXPECT_THAT(log, ElementsAre("pause", "resume"));
    const win32::WaitRequest& request = win32::GetResponder().Log().back().Request;
    EXPECT_THAT(request.Text, ::testing::StartsWith("Animated GIF"));
    EXPECT_THAT(request.Text, ::testing::HasSubstr("*.avi"));
    EXPECT_THAT(request.Text, ::testing::Not(::testing::HasSubstr("*.jpg")));
    EXPECT_EQ(request.Caption, "Export File");

    EXPECT_TRUE(editor->EndAnimation(handle));
    EXPECT_FALSE(viewB->IsAnimating());
    EXPECT_EQ(viewB->GetAnimationPlayPanel(), nullptr);
    EXPECT_EQ(viewB->GetCurrentFrameIndex(), 0);
    EXPECT_EQ(viewB->EditorExportFileTypes(), viewB->ExportFileTypes());

    // A window that goes while it animates tells its panel, and its handle leads nowhere afterwards.
    const long handleA = editor->BeginAnimation(&setup, &panel, reinterpret_cast<long>(viewA));
    ASSERT_EQ(handleA, reinterpret_cast<long>(viewA));
    log.clear();
    // Closing runs OnDestroy in the view, which tells the panel and then the editor. From then on
    // the old handle is refused: ending and refreshing answer false and a new start answers 0.
    editor->CloseWindow(&a);
    EXPECT_THAT(log, ::testing::Contains("view destroyed"));
    EXPECT_FALSE(editor->EndAnimation(handleA));
    EXPECT_FALSE(editor->RefreshAnimation(handleA, 1));
    EXPECT_EQ(editor->BeginAnimation(&setup, &panel, handleA), 0);
    EXPECT_FALSE(editor->CreateAllFrames(0));
}

// The minimum and maximum are read before the animation and again after the update. Exact float
// comparison fits here, because the call must leave the levels untouched rather than compute
// nearly equal ones.
TEST_F(EditorTest, ColourKeyLevelsStayTheKeysOwnOutsideAnAnimationRange) {
    editor->OpenWindow(&a);
    CEditor3DView* view = ViewsOf(&a).front();
    FixtureColorKey key(AString(L"k"));
    vis_Levels levels;
    vis_ColorMap map;
    key.GetLevelsAndColorMap(&levels, &map);
    float before[2] = {0, 0};
    levels.GetMinMax(&before[0], &before[1]);
    RecordingPanel panel(&log);
    FourFrames setup;
    editor->BeginAnimation(&setup, &panel, 0);
    view->UpdateColorKeyLevels(&key, &levels);
    float after[2] = {0, 0};
    levels.GetMinMax(&after[0], &after[1]);
    EXPECT_EQ(before[0], after[0]);
    EXPECT_EQ(before[1], after[1]);
    // Ended before panel and setup go out of scope; the window still exists then, and its
    // OnDestroy would call the panel it is bound to.
    editor->EndAnimation(reinterpret_cast<long>(view));
}

TEST_F(EditorTest, TheBaseAcceleratorsReachTheActiveWindow) {
    NamedFixture* d = Drawing("d", kRed, 0);
    editor->AddDrawing(d, nullptr, true, k_AllViews);
    editor->OpenWindow(&a);
    CEditor3DView* view = ViewsOf(&a).front();
    Paint(view);
    // The camera: model-view matrix and projection limits (an orthographic zoom changes the limits).
    auto eyeDistance = [&] {
        // The result is 20 floats, 16 of the matrix and four limits, not a distance; the test only
        // compares such lists for inequality.
        std::vector<float> m(16), limits(6);
        view->GetScreenDevice()->GetDrawFun()->GetFloat(VGL_MODELVIEWMATRIX, m.data());
        view->GetScreenDevice()->GetDrawFun()->GetFloat(VGL_PROJLIMITS, limits.data());
        m.insert(m.end(), limits.begin(), limits.begin() + 4);
        return m;
    };
    auto pump = [&] {
        // PeekMessage only looks, and PumpMessage removes the message and offers it to the
        // accelerator tables before dispatching it. A plain dispatch would not turn the keys into
        // commands.
        MSG msg;
        while (::PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE))
            app->PumpMessage();
    };
    const std::vector<float> before = eyeDistance();
    // Keyboard messages go to the window with the focus, and Ctrl has to be down while the letter
    // is pressed for the accelerator to match.
    view->SetFocus();
    win32::KeyDown(VK_CONTROL);
    win32::KeyPress('E');
    win32::KeyUp(VK_CONTROL);
    pump();
    const std::vector<float> zoomedIn = eyeDistance();
    EXPECT_NE(zoomedIn, before) << "Ctrl+E zooms in one step";
    win32::KeyDown(VK_CONTROL);
    win32::KeyPress('F');
    win32::KeyUp(VK_CONTROL);
    pump();
    // Compared with the zoomed view, not the first one, because zooming out may well lead back to
    // where the test began.
    EXPECT_NE(eyeDistance(), zoomedIn) << "Ctrl+F zooms out one step";
}

} // namespace
