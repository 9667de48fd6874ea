// The animation road through the editor: the host binds a window to a setup and its play panel, has the
// frames made by the design's generator and plays them (each frame's colour checked in the window's pixels),
// exports them through the export command (the GIF read back, the AVI parsed), and ends the animation; the
// grouping of drawings by colour key, creations that fail or are cancelled and are made again, the frame
// stores that windows of one setup share, stale handles, and the animate command with its chooser.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "fieldscope/view/Editor3DView.h"
#include "fieldscope/view/ExportAnimation.h"
#include "fieldscope/view/SelectDrawingDlg.h"
#include "fieldscope/view/ViewMenus.h"
#include "fieldscope/view/testing/AnimationFixtures.h"
#include "fieldscope/view/testing/EditorHost.h"
#include "fieldscope/view/testing/FixtureColorKey.h"
#include "platform/avifile/testing/RiffReader.h"
#include "platform/avifile/testing/ScratchFolder.h"
#include "platform/mfc/WinApp.h"
#include "platform/vki/testing/PictureDecoders.h"
#include "platform/win32/Input.h"
#include "platform/win32/Responder.h"
#include "platform/zorvik/Assert.h"

using namespace testing_view;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Runs a real editor against a scripted host, with a design and an instance that log what they are
// asked for. Frames go from the design's generator into the stores and on to the window's pixels
// or an exported file, where they are recognised by the colour belonging to their number. The
// generator's logs of groups handed over and frames discarded show when stores are filled and
// released. Answers to dialogs are queued before the call that opens them, since that call does
// not return until the dialog closes.
uint32_t FrameRgb(int k) {
    const float(&c)[3] = FrameColour(k);
    // Scales components of 0 to 1 up to bytes and cuts off the fraction, so 0.5 becomes 127 rather
    // than 128. The comparisons therefore allow a small difference.
    return Rgb(int(c[0] * 255), int(c[1] * 255), int(c[2] * 255));
}

class AnimDesign : public TestDesign {
public:
    using TestDesign::TestDesign;
    // The result travels as void* and CreateFrames casts it back to FrameGenerator*, so it must be
    // converted to that base before its type is lost.
    void* GetService(int kind) override {
        if (kind == kFrameGeneratorService)
            return offerGenerator ? static_cast<FrameGenerator*>(&generator) : nullptr;
        return TestDesign::GetService(kind);
    }
    FixtureFrameGenerator generator;
    // Set to false, the design answers null for the service, as one without a generator would.
    bool offerGenerator = true;
};

class AnimInstance : public TestInstance {
public:
    using TestInstance::TestInstance;
    // The generator logs the time it sees; finding this instance's 7 there proves that the values
    // were current while the frames were made.
    void GetVariableValues(VariableValues& values) override { values.SetValue(L"time", time); }
    // Records the request without beginning an animation, so a test of the command can check the
    // setup, editor and context passed on.
    void StartAnimation(CEditor3D* editor, IAnimationSetup* animation,
                        const IFieldscopeContext* context) override {
        started.push_back(animation);
        startedBy = editor;
        startedIn = context;
    }
    double time = 7;
    std::vector<IAnimationSetup*> started;
    CEditor3D* startedBy = nullptr;
    const IFieldscopeContext* startedIn = nullptr;
};

// Remembers what the update handler made of the command.
class EnableProbe : public CCmdUI {
public:
    // Replaces the base handling, so no menu is needed behind the probe.
    void Enable(BOOL on) override { enabled = on != FALSE; }
    // Starts as true, so a false can only come from an update handler that ran.
    bool enabled = true;
};

class AnimationTest : public ViewTest, protected EditorWorkbench {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        // Written before the editor starts, so that the window is opened with this plain
        // background.
        host.WriteIntSetting(0, CFieldscopeDefaults::GetDefaultRegistryPath(), L"PlainBakColor", 0x404040);
        ASSERT_EQ(StartEditor(&design), "");
    }
    void TearDown() override {
        // The editor stops while the fixture's drawings, instances and design still exist; those
        // members are destroyed after TearDown, so the editor does not outlive what it points to.
        StopEditor();
        ViewTest::TearDown();
    }

    // Opens a window of the instance, looking down z at the origin, unlit.
    CEditor3DView* Open(IDesignInstance* instance) {
        editor->OpenWindow(instance);
        CEditor3DView* view = editor->GetDocument()->GetActiveEditor3DView();
        // Null when no window opened; the tests assert on it before going on.
        if (!view) return nullptr;
        const float eye[3] = {0, 0, 7}, target[3] = {0, 0, 0}, up[3] = {0, 1, 0};
        view->SetLookAt(eye, target, up);
        // Without lighting a pixel shows the frame's own colour and can be compared with FrameRgb.
        view->SetNeedLights(false);
        return view;
    }
    // An animated drawing of setup `s` with a small extent about the origin, added to the instance (null:
    // to no instance), or to instance A.
    AnimatedDrawing* Animated(const char* name, IAnimationSetup* s) { return Animated(name, s, &a); }
    AnimatedDrawing* Animated(const char* name, IAnimationSetup* s, IDesignInstance* instance) {
        // The fixture keeps the drawing and the editor gets a plain pointer. Drawings stay in the
        // order they were added, which lets a test name the first one as owned[0].
        owned.push_back(std::make_unique<AnimatedDrawing>(name, s));
        AnimatedDrawing* d = owned.back().get();
        d->quad.hasExtent = true;
        for (int i = 0; i < 3; ++i) {
            d->quad.extentMin[i] = -0.5;
            d->quad.extentMax[i] = 0.5;
        }
        editor->AddDrawing(d, instance, true, k_AllViews);
        return d;
    }
    Picture Capture(CEditor3DView* view) const {
        // Brings the window to the front of the other document windows first, so a test with two
        // windows reads the right one.
        if (auto* frame = dynamic_cast<CMDIChildWnd*>(view->GetParentFrame())) main->MDIActivate(frame);
        return win32::CaptureClient(view->m_hWnd);
    }
    // Drops the top byte, so 0xFF102030 compares as 0x102030.
    static uint32_t Centre(const Picture& p) { return p.Pixel(p.Width / 2, p.Height / 2) & 0xFFFFFF; }
    long Handle(CEditor3DView* view) const { return reinterpret_cast<long>(view); }

    // Declared in the order of use: the design takes the project's address and the instances take
    // the design's, so each is destroyed before what it points to.
    TestProject project{AString(L"Bridge")};
    AnimDesign design{AString(L"Deck"), &project};
    AnimInstance a{"A", &design, &log}, b{"B", &design, &log};
    // Five records per store. The discard counts in the tests follow from it: one store gives 5,
    // two give 10.
    FixtureSetup setup{5};
    FixturePlayPanel panel;
    std::vector<std::unique_ptr<AnimatedDrawing>> owned;
    avifile::testing::ScratchFolder scratch{"editor-animation"};
};

} // namespace

TEST_F(AnimationTest, APlayPanelPlaysFiveFramesEachInItsColourAndAFitFramesEveryFrame) {
    CEditor3DView* view = Open(&a);
    ASSERT_NE(view, nullptr);
    Animated("field", &setup);
    // Not 0, so the check below shows that the window takes its first frame from the panel.
    panel.frameIndex = 1;
    const long handle = editor->BeginAnimation(&setup, &panel, 0);
    EXPECT_EQ(handle, Handle(view));
    EXPECT_EQ(view->GetCurrentFrameIndex(), 1);
    ASSERT_EQ(view->GetFramesList().size(), 1u);
    // A successful creation updates the host's messages once, hence the one more expected below.
    const int updatesBefore = host.Updates();
    ASSERT_TRUE(editor->CreateAllFrames(handle));
    // The levels are creations, then the groups of a creation, then the names in a group: one
    // creation with one group of one drawing.
    EXPECT_THAT(design.generator.groups, ElementsAre(ElementsAre(ElementsAre("field"))));
    EXPECT_THAT(design.generator.timesSeen, ElementsAre(7.0)); // the instance's values were current
    EXPECT_EQ(host.Updates(), updatesBefore + 1);
    EXPECT_TRUE(view->IsAnimating());
    // The progress window showed while the frames were made, and went.
    const auto& waits = win32::GetResponder().Log();
    EXPECT_TRUE(std::any_of(waits.begin(), waits.end(), [](const win32::WaitRecord& w) {
        return w.Request.Caption == "Creating frames" && w.Request.Detail == "progress";
    }));

    for (int k = 0; k < 5; ++k) {
        // Goes through the host's call, which repaints before it returns, so the capture already
        // shows frame k.
        ASSERT_TRUE(editor->RefreshAnimation(handle, k));
        const Picture picture = Capture(view);
        EXPECT_TRUE(Near(Centre(picture), FrameRgb(k), 8))
            << "frame " << k << ": " << std::hex << Centre(picture);
    }

    // Frame k's box reaches from -1-k to 1+k(axis+1): every frame counts while animating.
    double min[3], max[3];
    view->GetBoundingBox(min, max);
    EXPECT_THAT(std::vector<double>(min, min + 3), ElementsAre(-5, -5, -5));
    // The last frame, k = 4, reaches furthest: 1+4*1 = 5, 1+4*2 = 9 and 1+4*3 = 13. Its lower
    // corner is -1-4 = -5 on each axis.
    EXPECT_THAT(std::vector<double>(max, max + 3), ElementsAre(5, 9, 13));

    EXPECT_TRUE(editor->EndAnimation(handle));
    EXPECT_FALSE(view->IsAnimating());
    view->GetBoundingBox(min, max);
    // With the animation over, the box falls back to the drawing's own extent of 0.5.
    EXPECT_THAT(std::vector<double>(max, max + 3), ElementsAre(0.5, 0.5, 0.5));
    EXPECT_EQ(design.generator.discards.size(), 5u); // the last window of the setup took its stores along
}

TEST_F(AnimationTest, DrawingsOfAKeyFormOneGroupEvenWhenHiddenThenSinglesAndMadeStoresAreSkipped) {
    CEditor3DView* view = Open(&a);
    ASSERT_NE(view, nullptr);
    FixtureColorKey keys[2] = {FixtureColorKey(L"first"), FixtureColorKey(L"second")};
    AnimatedDrawing* single = Animated("single", &setup);
    AnimatedDrawing* p = Animated("p", &setup);
    AnimatedDrawing* q = Animated("q", &setup);
    AnimatedDrawing* r = Animated("r", &setup);
    Animated("still", nullptr);
    // The first key lists q before p; q is hidden in the window.
    keys[0].drawings = {q, p};
    keys[1].drawings = {r};
    for (FixtureColorKey& key : keys)
        editor->AddColorKey(&key, k_AllViews);
    // Hidden, q would not start any work; it is made because p is visible and has the same key.
    view->HideDrawing(q);
    ASSERT_FALSE(view->IsDisplayed(q));

    const long handle = editor->BeginAnimation(&setup, &panel, 0);
    EXPECT_EQ(view->GetFramesList().size(), 4u); // every animated drawing of the editor, not the still one
    ASSERT_TRUE(editor->CreateAllFrames(handle));
    // Keys in the order of their addresses, then the singles.
    std::vector<std::vector<std::string>> expected = {{"q", "p"}, {"r"}};
    if (&keys[1] < &keys[0]) std::swap(expected[0], expected[1]);
    // Last although its store is first in the list, because groups of keys are handed over before
    // drawings without a key.
    expected.push_back({"single"});
    ASSERT_EQ(design.generator.groups.size(), 1u);
    EXPECT_EQ(design.generator.groups[0], expected);
    // Four drawings with five records each; a drawing entered twice would show up as a further
    // count.
    EXPECT_THAT(design.generator.recordCounts, ElementsAre(5u, 5u, 5u, 5u)); // each drawing's records once
    // The lowest and the highest value over the records of q and p together, so the hidden drawing
    // counts towards the range too.
    EXPECT_EQ(view->GetColorKeyRanges().at(&keys[0]), std::make_pair(10.0, 14.5));
    (void)single;

    // Everything is made: a second creation has nothing to hand over.
    ASSERT_TRUE(editor->CreateAllFrames(handle));
    // The stores are marked as made, so no group is gathered and the creation succeeds without
    // calling the generator.
    EXPECT_EQ(design.generator.groups.size(), 1u);
    editor->EndAnimation(handle);
}

TEST_F(AnimationTest, AFailedOrCancelledCreationLeavesNothingMadeAndARetryMakesTheFrames) {
    CEditor3DView* view = Open(&a);
    ASSERT_NE(view, nullptr);
    Animated("field", &setup);
    const long handle = editor->BeginAnimation(&setup, &panel, 0);

    design.generator.fail = true;
    EXPECT_FALSE(editor->CreateAllFrames(handle));
    // One store of five records was cleared after the failure, though the animation goes on.
    EXPECT_EQ(design.generator.discards.size(), 5u); // the frames it made before failing went
    EXPECT_FALSE(view->GetFramesList().front()->m_framesCreated);
    EXPECT_FALSE(view->IsCreatingFrames());

    // Cancel pressed in the progress window while the frames are made.
    design.generator.fail = false;
    // Queued first and run while the progress window is up, since CreateAllFrames returns only
    // after the window has gone.
    win32::GetResponder().DriveModal(
        [] {
            HWND progress = FindWindow(nullptr, "Creating frames");
            ASSERT_NE(progress, nullptr);
            SendMessage(GetDlgItem(progress, IDCANCEL), BM_CLICK, 0, 0);
        },
        "Creating frames");
    EXPECT_FALSE(editor->CreateAllFrames(handle));
    EXPECT_FALSE(view->GetFramesList().front()->m_framesCreated);

    // Without a generator nothing is made either.
    design.offerGenerator = false;
    // The groups are gathered, but there is nobody to hand them to; the creation fails and the
    // stores are cleared as after the other failures.
    EXPECT_FALSE(editor->CreateAllFrames(handle));
    design.offerGenerator = true;

    EXPECT_TRUE(editor->CreateAllFrames(handle));
    // Failed, cancelled and successful creation make three. The attempt without a generator never
    // reached it and left no entry.
    EXPECT_EQ(design.generator.groups.size(), 3u);
    EXPECT_TRUE(view->GetFramesList().front()->m_framesCreated);
    ASSERT_TRUE(editor->RefreshAnimation(handle, 2));
    EXPECT_TRUE(Near(Centre(Capture(view)), FrameRgb(2), 8));
    editor->EndAnimation(handle);
}

TEST_F(AnimationTest, AKeyWithoutFrameDataGetsNoRangeAndKeepsItsOwnLevels) {
    CEditor3DView* view = Open(&a);
    ASSERT_NE(view, nullptr);
    FixtureColorKey withData(L"with"), without(L"without");
    AnimatedDrawing* field = Animated("field", &setup);
    withData.drawings = {field};
    editor->AddColorKey(&withData, k_AllViews);
    // This key lists no drawings, so its minimum stays above its maximum and no range is stored.
    editor->AddColorKey(&without, k_AllViews);
    const long handle = editor->BeginAnimation(&setup, &panel, 0);
    ASSERT_TRUE(editor->CreateAllFrames(handle));
    EXPECT_EQ(view->GetColorKeyRanges().count(&withData), 1u);
    EXPECT_EQ(view->GetColorKeyRanges().count(&without), 0u);
    editor->EndAnimation(handle);
    EXPECT_TRUE(view->GetColorKeyRanges().empty());
}

TEST_F(AnimationTest, EndingOneOfTwoWindowsKeepsTheStoresAndEndingTheLastReleasesThem) {
    CEditor3DView* first = Open(&a);
    CEditor3DView* second = Open(&b);
    ASSERT_TRUE(first && second && first != second);
    // Belongs to no instance, so that the windows of both a and b show it.
    Animated("common", &setup, nullptr);
    FixturePlayPanel otherPanel;
    const long h1 = editor->BeginAnimation(&setup, &panel, Handle(first));
    const long h2 = editor->BeginAnimation(&setup, &otherPanel, Handle(second));
    ASSERT_EQ(first->GetFramesList().size(), 1u);
    // Compares the pointers: the second binding found a store for the drawing in the setup's list
    // and added none.
    EXPECT_EQ(first->GetFramesList(), second->GetFramesList()); // one store for both windows
    ASSERT_TRUE(editor->CreateAllFrames(h1));
    // Succeeds with nothing to do, since the first window's creation filled the shared store; the
    // generator log stays at one entry.
    EXPECT_TRUE(editor->CreateAllFrames(h2));
    EXPECT_EQ(design.generator.groups.size(), 1u);

    EXPECT_TRUE(editor->EndAnimation(h1));
    // The second window still plays the setup, so its frames must outlast the first window's end
    // and stay drawable.
    EXPECT_TRUE(design.generator.discards.empty());
    ASSERT_TRUE(editor->RefreshAnimation(h2, 4));
    EXPECT_TRUE(Near(Centre(Capture(second)), FrameRgb(4), 8));
    EXPECT_TRUE(editor->EndAnimation(h2));
    EXPECT_EQ(design.generator.discards.size(), 5u);
}

TEST_F(AnimationTest, AStaleHandleOfADestroyedWindowIsHarmlessAndItsStoresGoWithIt) {
    CEditor3DView* view = Open(&a);
    ASSERT_NE(view, nullptr);
    Animated("field", &setup);
    const long handle = editor->BeginAnimation(&setup, &panel, 0);
    ASSERT_TRUE(editor->CreateAllFrames(handle));
    editor->CloseWindow(&a);
    EXPECT_THAT(panel.log, ElementsAre("view destroyed"));
    // Closing the window unbinds it without a call to EndAnimation, and as the setup's last window
    // it releases the store.
    EXPECT_EQ(design.generator.discards.size(), 5u);
    // The handle is checked against the windows the editor knows before it is used, so the calls
    // below answer false and the export does nothing.
    EXPECT_FALSE(editor->CreateAllFrames(handle));
    EXPECT_FALSE(editor->RefreshAnimation(handle, 1));
    EXPECT_FALSE(editor->EndAnimation(handle));
    editor->OnExportAnimation(handle);
    // The stale handle is not 0, so the call refuses it instead of binding the active window.
    EXPECT_EQ(editor->BeginAnimation(&setup, &panel, handle), 0);
}

TEST_F(AnimationTest, BindingAWindowToAnotherSetupEndsTheFormerBindingFirst) {
    CEditor3DView* view = Open(&a);
    ASSERT_NE(view, nullptr);
    // A different number of frames, so the record count below tells which setup a store was made
    // for.
    FixtureSetup other(3);
    Animated("field", &setup);
    Animated("other", &other);
    const long handle = editor->BeginAnimation(&setup, &panel, 0);
    ASSERT_TRUE(editor->CreateAllFrames(handle));
    EXPECT_TRUE(design.generator.discards.empty());
    EXPECT_EQ(editor->BeginAnimation(&other, &panel, handle), handle);
    // Both animated drawings had a store under the first setup, including the one that names the
    // other setup: 2 * 5 = 10.
    EXPECT_EQ(design.generator.discards.size(), 10u); // the first setup's two stores of five frames
    ASSERT_EQ(view->GetFramesList().size(), 2u);
    EXPECT_EQ(view->GetFramesList().front()->m_setup, &other);
    EXPECT_EQ(view->GetFramesList().front()->m_numRecords, 3);
    // Ended while the local setup that these stores point to still exists.
    editor->EndAnimation(handle);
}

TEST_F(AnimationTest, RemovingAllDrawingsOfAnInstanceReleasesTheStoresOfExactlyThose) {
    CEditor3DView* view = Open(&a);
    ASSERT_NE(view, nullptr);
    // Without an instance, so removing the drawings of instance A must leave it and its store
    // alone.
    Animated("common", &setup, nullptr);
    Animated("ofA", &setup, &a);
    const long handle = editor->BeginAnimation(&setup, &panel, 0);
    ASSERT_TRUE(editor->CreateAllFrames(handle));
    editor->RemoveAllDrawings(&a, true);
    ASSERT_EQ(view->GetFramesList().size(), 1u);
    EXPECT_EQ(view->GetFramesList().front()->m_drawing, owned[0].get());
    // The five frames of the one removed drawing; the store of the common drawing is untouched.
    ASSERT_EQ(design.generator.discards.size(), 5u);
    // The log entry joins the drawing's name and the frame number, so it tells whose frames went.
    EXPECT_EQ(design.generator.discards.front(), "ofA0");
    editor->EndAnimation(handle);
}

TEST_F(AnimationTest, TheAnimateCommandStartsWithoutAChooserForOneDrawingAndAsksAmongSeveral) {
    CEditor3DView* view = Open(&a);
    ASSERT_NE(view, nullptr);
    auto enabled = [&] {
        EnableProbe probe;
        probe.m_nID = 41006;
        // FALSE keeps a command without a handler from being disabled automatically, so the answer
        // comes from the window's own update handler.
        probe.DoUpdate(view, FALSE);
        return probe.enabled;
    };
    Animated("still", nullptr);
    EXPECT_FALSE(enabled());
    // Sent straight to the window, past the disabled menu item, to show that the command itself
    // also starts nothing without an animated drawing.
    view->SendMessage(WM_COMMAND, 41006, 0);
    EXPECT_TRUE(a.started.empty());

    FixtureSetup other(2);
    Animated("zeta", &setup);
    EXPECT_TRUE(enabled());
    view->SendMessage(WM_COMMAND, 41006, 0);
    // No answer for a chooser was queued: with one candidate the command goes straight to the
    // instance.
    EXPECT_THAT(a.started, ElementsAre(&setup));
    EXPECT_EQ(a.startedBy, editor);
    EXPECT_EQ(a.startedIn, view->GetContext());

    // Added after zeta but listed before it, so choosing row 0 also checks the sorting of the
    // list.
    Animated("alpha", &other);
    win32::GetResponder().DriveModal(
        [&] {
            HWND list = GetDlgItem(FindWindow(nullptr, "Select Drawing"), IDC_SELECT_DRAWING_LIST);
            ASSERT_NE(list, nullptr);
            SendMessage(list, LB_SETCURSEL, 0, 0); // alpha, sorted first
            win32::KeyPress(VK_RETURN);
        },
        "Select Drawing");
    view->SendMessage(WM_COMMAND, 41006, 0);
    EXPECT_THAT(a.started, ElementsAre(&setup, &other));

    const long handle = editor->BeginAnimation(&setup, &panel, 0);
    // Two drawings could be animated, so the running animation alone disables the command.
    EXPECT_FALSE(enabled()) << "not while animating";
    editor->EndAnimation(handle);
}

namespace {

// Drives the "Animation Options" dialog: `act` on it, then the button pressed with the mouse.
void AnswerOptions(std::function<void(HWND)> act, int button = IDOK) {
    win32::GetResponder().DriveModal(
        [act, button] {
            HWND dialog = FindWindow(nullptr, "Animation Options");
            ASSERT_NE(dialog, nullptr);
            if (act) act(dialog);
            // The action may have closed the dialog itself, as when it ends the animation; then
            // there is no button left to press.
            if (!IsWindow(dialog) || !IsWindowVisible(dialog)) return;
            HWND pressed = GetDlgItem(dialog, button);
            RECT r;
            GetClientRect(pressed, &r);
            win32::Click(pressed, win32::MouseButton::Left, r.right / 2, r.bottom / 2);
        },
        "Animation Options");
}

void TypeInto(HWND dialog, int id, const char* text) {
    // Typed keys go to the control with the focus, so it has to be set first.
    SetFocus(GetDlgItem(dialog, id));
    // Selects the whole text, so that typing replaces the old value instead of adding to it.
    SendDlgItemMessage(dialog, id, EM_SETSEL, 0, -1);
    win32::TypeText(text);
}

} // namespace

TEST_F(AnimationTest, TheExportCommandWritesEveryFrameAsAGifAndAnAviAndPutsTheFrameShownBack) {
    CEditor3DView* view = Open(&a);
    ASSERT_NE(view, nullptr);
    Animated("field", &setup);
    // Four frames a second give a GIF delay of 100/4 = 25 hundredths and an AVI frame time of
    // 1000000/4 = 250000 microseconds.
    panel.rate = 4;
    const long handle = editor->BeginAnimation(&setup, &panel, 0);
    ASSERT_TRUE(editor->CreateAllFrames(handle));
    // Shows a frame in the middle: the export ends on frame 4, so finding 2 afterwards proves that
    // the index was put back.
    ASSERT_TRUE(editor->RefreshAnimation(handle, 2));

    const std::string gifPath = scratch.Path("field.gif");
    // Answers the file dialog, which comes before the options; the extension of the path decides
    // between GIF and AVI.
    win32::GetResponder().AnswerDialog(IDOK, gifPath);
    AnswerOptions([](HWND dialog) { TypeInto(dialog, IDC_ANIMATION_NUM_LOOPS, "3"); });
    editor->OnExportAnimation(handle);
    // The panel is stopped during the export, so that its own playing does not change the frame in
    // between.
    EXPECT_THAT(panel.log, ElementsAre("pause", "resume"));
    EXPECT_EQ(view->GetCurrentFrameIndex(), 2);
    const vki_testing::GifContent gif = vki_testing::DecodeGif(gifPath);
    ASSERT_TRUE(gif.ok);
    ASSERT_EQ(gif.frames.size(), 5u);
    EXPECT_EQ(gif.loops, 3);
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(gif.controls[size_t(k)].DelayTime, 25);
        EXPECT_TRUE(Near(Centre(gif.frames[size_t(k)]), FrameRgb(k), 8)) << "GIF frame " << k;
    }

    const std::string aviPath = scratch.Path("field.avi");
    win32::GetResponder().AnswerDialog(IDOK, aviPath);
    AnswerOptions(nullptr);
    editor->OnExportAnimation(handle);
    EXPECT_EQ(view->GetCurrentFrameIndex(), 2);
    avifile::testing::RiffReader avi(aviPath);
    const size_t avih = avifile::testing::RiffReader::Data(avi.Find("avih"));
    EXPECT_EQ(avi.U32(avih), 250000u);
    // The AVI main header starts with the microseconds per frame, and its total frame count is 16
    // bytes in.
    EXPECT_EQ(avi.U32(avih + 16), 5u);
    // A stream header starts with the stream type; the codec's tag comes 4 bytes later.
    EXPECT_EQ(avi.Tag(avifile::testing::RiffReader::Data(avi.Find("strh")) + 4), "MJPG");
    const auto index = avi.Index();
    ASSERT_EQ(index.size(), 5u);
    // Steps over the list's tag and size to the word movi, from which the index counts its
    // offsets.
    const size_t movi = avi.Find("movi").offset + 8;
    for (int k = 0; k < 5; ++k) {
        // The 8 bytes added last are the frame chunk's own tag and size, so the data starts at the
        // JPEG picture.
        const uint8_t* start = avi.Bytes.data() + movi + index[size_t(k)].offset + 8;
        const Picture frame =
            vki_testing::DecodeJpeg(std::vector<uint8_t>(start, start + index[size_t(k)].size));
        // Allows more than the GIF check because JPEG compression changes colours slightly.
        EXPECT_TRUE(Near(Centre(frame), FrameRgb(k), 12)) << "AVI frame " << k;
    }
    editor->EndAnimation(handle);
}

TEST_F(AnimationTest, CancelANoRateAnUnopenableFileAndAnEndWhileAskingWriteNothing) {
    CEditor3DView* view = Open(&a);
    ASSERT_NE(view, nullptr);
    Animated("field", &setup);
    long handle = editor->BeginAnimation(&setup, &panel, 0);
    ASSERT_TRUE(editor->CreateAllFrames(handle));

    // Cancel in the options: the panel is paused and resumed all the same.
    win32::GetResponder().AnswerDialog(IDOK, scratch.Path("cancelled.gif"));
    AnswerOptions(nullptr, IDCANCEL);
    editor->OnExportAnimation(handle);
    // The pause comes before the options are asked, so a cancelled export must resume the panel
    // too.
    EXPECT_THAT(panel.log, ElementsAre("pause", "resume"));

    // A rate of 0 is refused with a box.
    panel.rate = 0;
    win32::GetResponder().AnswerDialog(IDOK, scratch.Path("still.avi"));
    AnswerOptions(nullptr);
    // Matches part of the box's text, which shows that the export stopped because of the rate.
    win32::GetResponder().AnswerMessageBox(IDOK, "must be above 0");
    editor->OnExportAnimation(handle);
    panel.rate = 5;

    // A file that cannot be opened is named in the box.
    const std::string nowhere = scratch.Path("no/such/folder.avi");
    win32::GetResponder().AnswerDialog(IDOK, nowhere);
    AnswerOptions(nullptr);
    win32::GetResponder().AnswerMessageBox(IDOK, nowhere);
    editor->OnExportAnimation(handle);
    // Covers the three attempts so far: the cancelled one, the refused rate and the file that
    // could not be opened left nothing behind.
    EXPECT_EQ(scratch.Count(), 0u);

    // The host ends the animation while the options are asked: the dialog closes as with Cancel.
    win32::GetResponder().AnswerDialog(IDOK, scratch.Path("ended.gif"));
    // Runs inside the dialog's modal loop. Ending the animation closes the dialog with Cancel, so
    // AnswerOptions finds it gone and presses no button.
    AnswerOptions([&](HWND) { editor->EndAnimation(handle); });
    editor->OnExportAnimation(handle);
    EXPECT_FALSE(view->IsAnimating());
    // The export returned before any file was opened, although the host had already chosen a path.
    EXPECT_EQ(scratch.Count(), 0u);
}
