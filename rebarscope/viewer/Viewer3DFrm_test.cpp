// The viewer window opened through the entry point on the sample host, driven through the responder, and
// the library's single export.
#include "rebarscope/viewer/Viewer3DFrm.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "hosts/rebar-host/RebarHost.h"
#include "platform/win32/Clock.h"
#include "platform/win32/Input.h"
#include "platform/win32/Responder.h"
#include "platform/win32/WindowParts.h"
#include "platform/win32/testing/HeadlessTest.h"
#include "rebarscope/viewer/SelectFloorFrm.h"
#include "rebarscope/viewer/testing/ViewerHost.h"

namespace rebarscope {
namespace {

// Needs PROJECT_SOURCE_DIR in the environment: getenv answers null for an unset variable, and a
// std::string cannot be built from a null pointer.
std::string SamplePath() {
    return std::string(std::getenv("PROJECT_SOURCE_DIR")) + "/samples/building.json";
}

// Gives each test its own host, loaded from the sample building, on top of the headless window
// environment. The host is created after that environment and released before it.
class ViewerForm : public win32::testing::HeadlessTest {
public:
    std::unique_ptr<rebarhost::TRebarHost> Host;

    void SetUp() override {
        HeadlessTest::SetUp();
        Host = rebarhost::TRebarHost::Load(SamplePath(), ::testing::TempDir() + "/viewer.user.json");
    }
    void TearDown() override {
        if (Host) {
            // Whatever Teardown reports fails the test that has just run. The check on Host covers
            // a SetUp that ended before the host was loaded.
            EXPECT_TRUE(Host->Teardown().empty());
        }
        // The host goes first, while the headless environment it was created in is still up.
        Host.reset();
        HeadlessTest::TearDown();
    }

    // Opens the viewer with Script running in its modal loop; the answer of the call.
    bool Open(std::function<void(TViewer3DForm&)> Script, TPrintEvent OnPrint = {}) {
        return testing::OpenViewer(*Host, std::move(Script), OnPrint);
    }
    // Handles every message waiting for this thread and returns as soon as the queue is empty,
    // without waiting for more. The handlers run inside DispatchMessage, so their effects can be
    // checked right after the call. It is static and public so that the free helper functions
    // below can use it.
    static void Pump() {
        MSG m;
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
    }
};

TEST_F(ViewerForm, OpensOnTheCurrentFloorCountsItsObjectsAndAClosedWindowAnswersFalse) {
    std::string count, floors;
    int32_t shown = 0;
    bool holder = false;
    const bool result = Open([&](TViewer3DForm& F) {
        // The values are copied out here because the window exists only while the call runs. The
        // checks after Open work on the copies.
        count = F.tbxsbInfo->Panels(2)->Caption();
        floors = F.tbxsbInfo->Panels(0)->Caption();
        shown = static_cast<int32_t>(F.FShowFloors.size());
        holder = GlobalAppInfo != nullptr;
    });
    EXPECT_FALSE(result);
    EXPECT_TRUE(holder);
    EXPECT_EQ(GlobalAppInfo, nullptr);
    EXPECT_EQ(Viewer3DForm, nullptr);
    EXPECT_GE(shown, 1);
    // This is the caption before any floor command, with a full-width colon. The floor commands
    // write an ASCII colon and a space instead, so other tests compare with this exact text to
    // show that no floor command took effect.
    EXPECT_EQ(floors, "显示楼层：");
    // The count must be longer than its suffix. This keeps the unsigned subtraction below from
    // wrapping round and leaves at least one character for the number.
    ASSERT_GT(count.size(), std::string("个3D图元").size());
    EXPECT_EQ(count.substr(count.size() - std::string("个3D图元").size()), "个3D图元");
    // stoi reads the leading digits and stops at the first character of the suffix.
    EXPECT_GT(std::stoi(count), 0);
}

TEST_F(ViewerForm, TheWholeBuildingHasMoreObjectsAndTheCurrentFloorBringsTheFirstCountBack) {
    int32_t first = 0, whole = 0, back = 0;
    std::string wholeText, backText;
    Open([&](TViewer3DForm& F) {
        first = F.SceneObjectCount();
        F.acTotalBuilding->Execute();
        whole = F.SceneObjectCount();
        wholeText = F.tbxsbInfo->Panels(0)->Caption();
        // The whole building means one shown floor for each record of the floor store.
        EXPECT_EQ(F.FShowFloors.size(), F.FFloors->FloorArray.size());
        F.acCurFloor->Execute();
        back = F.SceneObjectCount();
        backText = F.tbxsbInfo->Panels(0)->Caption();
    });
    EXPECT_GT(whole, first);
    EXPECT_EQ(back, first);
    EXPECT_EQ(wholeText, "显示楼层: 整楼");
    // rfind with position 0 can match only at the very start, so this is a prefix test. The storey
    // number that follows depends on the sample and is left open.
    EXPECT_EQ(backText.rfind("显示楼层: 第 ", 0), 0u) << backText;
}

TEST_F(ViewerForm, FloorCommandsDoNothingWhileARebuildIsUnderWay) {
    Open([&](TViewer3DForm& F) {
        // A copy, so that a change to the shown floors during the test cannot change the value
        // compared with.
        const T3DFloorArray before = F.FShowFloors;
        const int32_t count = F.SceneObjectCount();
        // Setting the flag by hand puts the window in the state of a running rebuild, without
        // needing one to be in progress when the commands arrive.
        F.FBusy = true;
        F.acTotalBuilding->Execute();
        F.acSelectFloor->Execute(); // no dialog opens: the responder has no answer for one
        EXPECT_EQ(F.FShowFloors.size(), before.size());
        EXPECT_EQ(F.SceneObjectCount(), count);
        EXPECT_EQ(F.tbxsbInfo->Panels(0)->Caption(), "显示楼层：");
        F.FBusy = false;
    });
}

TEST_F(ViewerForm, FloorRangeTextWritesRunsOfNumbers) {
    // A run of two already gets a tilde, so 1, 2, 4, 5 becomes "1~2,4,5". A number without
    // neighbours stands alone, a gap as in 1, 3 gives a comma, and no floors give an empty text.
    const struct {
        std::vector<int32_t> Numbers;
        const char* Text;
    } cases[] = {{{1, 2, 3, 5}, "1~3,5"},   {{1, 2, 3}, "1~3"}, {{1, 3}, "1,3"},
                 {{1, 2, 4, 5}, "1~2,4,5"}, {{4}, "4"},         {{}, ""}};
    Open([&](TViewer3DForm& F) {
        for (const auto& c : cases) {
            // FloorRangeText takes no argument and reads the shown floors, so each case replaces
            // them. Only FloorNo is filled in, as the numbers are what the text is made of.
            F.FShowFloors.clear();
            for (int32_t n : c.Numbers) {
                T3DFloorInfo f;
                f.FloorNo = n;
                F.FShowFloors.push_back(f);
            }
            EXPECT_EQ(F.FloorRangeText(), c.Text);
        }
        F.FShowFloors.clear();
    });
}

TEST_F(ViewerForm, ASetUpFailureIsShownInABoxAndAnswersFalseWithTheHandleGivenBack) {
    const HWND before = vcl::Application->Handle();
    // No floor record carries an identifier nobody has: the viewer has nothing to show.
    win32::GetResponder().AnswerMessageBox(IDOK);
    // The sixth argument, the host's floor list, is null, while the other interfaces come from the
    // sample host. The answer for the message box has to be queued beforehand, because the box
    // opens and closes inside this call.
    const bool result = TViewer3DForm::Execute(
        nullptr, Host->BaseEnts(), Host->BaseEdos(), Host->FloorEnts(), Host->FloorEdos(), nullptr,
        Host->ProjDataSvr(), Host->SysDataSvr(), Host->UserDataSvr(), 0, Host->EntGroupDicts(), 0, {});
    EXPECT_FALSE(result);
    EXPECT_EQ(vcl::Application->Handle(), before);
    EXPECT_EQ(GlobalAppInfo, nullptr);
    // Nothing pending means the queued answer was used up, so a box really asked for it. The log
    // then shows that a message box was the last thing waited for.
    EXPECT_EQ(win32::GetResponder().Pending(), 0u);
    ASSERT_FALSE(win32::GetResponder().Log().empty());
    EXPECT_EQ(win32::GetResponder().Log().back().Request.Kind, win32::WaitKind::MessageBox);
}

TEST_F(ViewerForm, TheMemoryTimerTrimsTheWorkingSetEveryInterval) {
    int32_t trims = 0;
    // The hook holds a reference to the local counter, so it has to be removed again before this
    // test returns.
    win32::Services().TrimWorkingSet = [&] { ++trims; };
    Open([&](TViewer3DForm& F) {
        EXPECT_EQ(F.tmMemory->Interval(), 360000u);
        // The interval is 360000 ms, six minutes. Stopping one millisecond short and then adding
        // that one pins the first tick to the exact end of the interval, and a further full
        // interval shows that the timer repeats.
        win32::Advance(359999);
        // Timer ticks arrive as messages, so moving the clock has to be followed by handling the
        // queue before the count is checked.
        Pump();
        EXPECT_EQ(trims, 0);
        win32::Advance(1);
        Pump();
        EXPECT_EQ(trims, 1);
        win32::Advance(360000);
        Pump();
        EXPECT_EQ(trims, 2);
    });
    win32::Services().TrimWorkingSet = nullptr;
}

// A floor node of the dialog's tree by its floor identifier.
vcl::TTreeNode* FloorNode(TRichTreeView* Tree, int32_t FloorId) {
    // GetNext walks the whole tree depth first, collapsed branches included, so nested floor nodes
    // are found as well as top-level ones.
    for (vcl::TTreeNode* n = Tree->Items().GetFirstNode(); n; n = n->GetNext())
        if (FloorIdOf(n) == FloorId) return n;
    return nullptr;
}

void PressButton(vcl::TWinControl* Control) {
    // A second passes before each press, longer than the default double-click time of 500 ms, so
    // two presses in a row count as separate clicks.
    win32::Advance(1000);
    win32::Click(Control->Handle(), win32::MouseButton::Left, Control->Width() / 2, Control->Height() / 2);
    ViewerForm::Pump();
}

TEST_F(ViewerForm, TheFloorDialogShowsTheTickedStoreysAndTheirRange) {
    std::string text;
    std::vector<int32_t> storeys;
    Open([&](TViewer3DForm& F) {
        // The script has to be registered before the command runs: Execute returns only once the
        // dialog has closed, so nothing after it could press the buttons.
        win32::GetResponder().DriveModal(
            [] {
                // A failed ASSERT leaves only this lambda, not the test around it.
                ASSERT_NE(SelectFloorForm, nullptr);
                TSelectFloorForm& D = *SelectFloorForm;
                PressButton(D.cbCurFloor);
                D.rtvFloor->FullExpand();
                // The first storey (identifier 3) and the standard-floor group "2～3" (identifier 4).
                for (int32_t id : {3, 4}) {
                    vcl::TTreeNode* node = FloorNode(D.rtvFloor, id);
                    ASSERT_NE(node, nullptr) << id;
                    D.rtvFloor->SetNodeState(node, rcChecked);
                }
                PressButton(D.btnOk);
            },
            "楼层");
        F.acSelectFloor->Execute();
        text = F.tbxsbInfo->Panels(0)->Caption();
        for (const T3DFloorInfo& f : F.FShowFloors)
            storeys.push_back(f.FloorNo);
    });
    // Two ticked nodes give three storeys. Identifier 3 stands for storey 1 and identifier 4 for
    // storeys 2 and 3, since every floor record with a ticked identifier is shown. The numbers 1,
    // 2, 3 then form the single run "1~3".
    EXPECT_EQ(text, "显示楼层: 第 1~3 层");
    EXPECT_EQ(storeys, (std::vector<int32_t>{1, 2, 3}));
}

TEST_F(ViewerForm, ACancelledFloorDialogChangesNothing) {
    Open([&](TViewer3DForm& F) {
        const size_t shown = F.FShowFloors.size();
        const int32_t count = F.SceneObjectCount();
        win32::GetResponder().DriveModal(
            [] {
                ASSERT_NE(SelectFloorForm, nullptr);
                // Leaves the dialog by its other button instead of btnOk, so the shown floors, the
                // scene and the caption must all stay as they were.
                PressButton(SelectFloorForm->Button1);
            },
            "楼层");
        F.acSelectFloor->Execute();
        EXPECT_EQ(F.FShowFloors.size(), shown);
        EXPECT_EQ(F.SceneObjectCount(), count);
        EXPECT_EQ(F.tbxsbInfo->Panels(0)->Caption(), "显示楼层：");
    });
}

TEST_F(ViewerForm, AWholeBuildingCommandArrivingWhileTheSceneRendersIsIgnored) {
    Open([&](TViewer3DForm& F) {
        const size_t shown = F.FShowFloors.size();
        const std::optional<win32::FoundPart> whole = win32::FindWindowPart(F.Handle(), "acTotalBuilding");
        ASSERT_TRUE(whole);
        // The click waits in the queue; the render's progress pumps it while the window is busy.
        const RECT& r = whole->Part.Rect;
        // There is deliberately no Pump after this click. It must still be in the queue when the
        // render begins.
        win32::Click(whole->Window, win32::MouseButton::Left, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
        int32_t pumped = 0;
        // Wraps the progress handler: each report is counted and then passed on to SceneProgress,
        // so the window behaves as it would without the test.
        F.FContainer->Scene->Objects()->OnProgress = [&](int32_t p) {
            ++pumped;
            F.SceneProgress(p);
        };
        F.RebuildScene();
        F.Viewer()->Render();
        // Without a single progress report the queue would not have been handled during the
        // render, and the test would prove nothing.
        EXPECT_GT(pumped, 0);
        // A click still waiting would be handled here, with the window no longer busy, and would
        // switch to the whole building. The checks below therefore hold only if the click was
        // taken and ignored during the render.
        Pump();
        EXPECT_EQ(F.FShowFloors.size(), shown);
        EXPECT_FALSE(F.FBusy);
        EXPECT_EQ(F.tbxsbInfo->Panels(0)->Caption(), "显示楼层：");
    });
}

TEST_F(ViewerForm, EachViewButtonTurnsTheCameraToItsSide) {
    // The camera's direction from its target for each button: top, bottom, left, right, front, back, then
    // south-west, south-east, north-east, north-west (x east, y north, z up).
    const struct {
        // Each row gives the signs of the vector from the target to the camera. For tbiSW, -1, -1,
        // 1 means the camera stands west of, south of and above the target.
        const char* Button;
        int Sx, Sy, Sz;
    } views[] = {{"tbiTop", 0, 0, 1},   {"tbiBottom", 0, 0, -1}, {"tbiLeft", -1, 0, 0},
                 {"tbiRight", 1, 0, 0}, {"tbiFront", 0, -1, 0},  {"tbiBack", 0, 1, 0},
                 {"tbiSW", -1, -1, 1},  {"tbiSE", 1, -1, 1},     {"tbiNE", 1, 1, 1},
                 {"tbiNW", -1, 1, 1}};
    Open([&](TViewer3DForm& F) {
        std::vector<Picture> pictures;
        for (const auto& v : views) {
            const std::optional<win32::FoundPart> part = win32::FindWindowPart(F.Handle(), v.Button);
            ASSERT_TRUE(part) << v.Button;
            const RECT& r = part->Part.Rect;
            win32::Click(part->Window, win32::MouseButton::Left, (r.left + r.right) / 2,
                         (r.top + r.bottom) / 2);
            Pump();
            const glscene::TVector3 d =
                F.Viewer()->Camera->AbsolutePosition() - F.Viewer()->Camera->TargetCube->AbsolutePosition();
            // Components within a millionth of zero count as zero, so rounding in the camera
            // position does not turn an axis-aligned view into a slanted one.
            const auto sign = [](double x) { return x > 1e-6 ? 1 : x < -1e-6 ? -1 : 0; };
            EXPECT_EQ(sign(d.X), v.Sx) << v.Button;
            EXPECT_EQ(sign(d.Y), v.Sy) << v.Button;
            EXPECT_EQ(sign(d.Z), v.Sz) << v.Button;
            // The view is drawn anew before the capture, so that the picture belongs to the button
            // just clicked.
            F.Viewer()->Render();
            pictures.push_back(F.Viewer()->Capture());
        }
        // Each picture is compared with the one before it, which shows that every click after the
        // first changed what is drawn, and not only the camera's numbers.
        for (size_t i = 1; i < pictures.size(); ++i)
            EXPECT_NE(pictures[i], pictures[i - 1]) << views[i].Button;
    });
}

// Collects what the print callback receives. The test passes its address along with the callback
// and reads it once the window has closed.
struct TPrinted {
    Picture Image;
    int Calls = 0;
};

// Data is the pointer stored beside this function in the TPrintEvent, here a TPrinted. The pixels
// are copied one by one, so the picture stays usable whatever happens to Bitmap after the call.
void KeepPrint(void* Data, vcl::TBitmap* Bitmap) {
    auto* printed = static_cast<TPrinted*>(Data);
    ++printed->Calls;
    printed->Image = Picture(Bitmap->Width(), Bitmap->Height());
    for (int32_t y = 0; y < Bitmap->Height(); ++y)
        for (int32_t x = 0; x < Bitmap->Width(); ++x)
            printed->Image.SetPixel(x, y, Bitmap->ScanLine(y)[x]);
}

TEST_F(ViewerForm, APrintIsWhiteWithoutAxesAndEachAxisGetsItsOwnVisibilityBack) {
    TPrinted printed;
    bool hiddenStaysHidden = false, othersBack = false;
    int32_t background = 0, backgroundAfter = 0;
    Open(
        [&](TViewer3DForm& F) {
            // Gathers the scene objects of types 41, 42 and 43 in one list, each with its present
            // visibility. The pointers stay usable for checking the same objects after the print.
            auto axes = F.TypeVisibility(41);
            for (uint8_t type : {uint8_t{42}, uint8_t{43}}) {
                const auto more = F.TypeVisibility(type);
                axes.insert(axes.end(), more.begin(), more.end());
            }
            // Two objects are needed: the first is hidden before the print and must stay hidden,
            // the second is left alone and must be visible afterwards. Turning everything back on
            // after printing would fail the first check.
            ASSERT_GE(axes.size(), 2u) << "the sample has axes";
            // A material setting hid the first axis.
            axes[0].first->Visible = false;
            // Read before the print, which needs a white background, so that the viewport's own
            // colour can be compared afterwards.
            background = F.Viewer()->BackgroundColor();
            F.acPrint->Execute();
            hiddenStaysHidden = !axes[0].first->Visible;
            othersBack = axes[1].first->Visible;
            backgroundAfter = F.Viewer()->BackgroundColor();
        },
        TPrintEvent{&KeepPrint, &printed});
    ASSERT_EQ(printed.Calls, 1);
    ASSERT_FALSE(printed.Image.Empty());
    // The mask drops the top byte and leaves the 24 colour bits. Two opposite corners stand for
    // the background.
    EXPECT_EQ(printed.Image.Pixel(0, 0) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(printed.Image.Pixel(printed.Image.Width - 1, printed.Image.Height - 1) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_TRUE(hiddenStaysHidden);
    EXPECT_TRUE(othersBack);
    EXPECT_EQ(backgroundAfter, background);
}

TEST_F(ViewerForm, TheIconComesFromTheSupportFolderBesideTheProgramWhenItIsThere) {
    const std::filesystem::path root = std::filesystem::path(::testing::TempDir()) / "icon-host";
    // Leftovers of an earlier run would include a SUPPORT folder, and the first check needs it to
    // be absent.
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "bin");
    // The program is placed in bin, and the support folder created below is a sibling of bin, not
    // a folder inside it. The hook keeps its own copy of root.
    win32::Services().ProgramPath = [root] { return (root / "bin" / "host").string(); };
    // No support folder: the icon stays as it was.
    const std::string before = vcl::Application->Icon()->Bytes();
    TViewer3DForm::LoadAppIcon();
    EXPECT_EQ(vcl::Application->Icon()->Bytes(), before);
    // A damaged icon is no error either.
    std::filesystem::create_directories(root / "SUPPORT");
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the icon is loaded.
    std::ofstream(root / "SUPPORT" / "Ferrox.ico") << "not an icon";
    TViewer3DForm::LoadAppIcon();
    EXPECT_EQ(vcl::Application->Icon()->Bytes(), before);
    // The project's own icon, found in a folder of any letter case.
    std::filesystem::copy_file(
        std::string(std::getenv("PROJECT_SOURCE_DIR")) + "/hosts/rebar-host/Support/Ferrox.ico",
        root / "SUPPORT" / "Ferrox.ico", std::filesystem::copy_options::overwrite_existing);
    // The damaged file has the same name, which is why the copy above has to overwrite: by default
    // copy_file reports an existing target as an error. The width of 32 then shows that the new
    // icon was taken.
    TViewer3DForm::LoadAppIcon();
    EXPECT_EQ(vcl::Application->Icon()->Width(), 32);
    win32::Services().ProgramPath = nullptr;
}

// Clicks a toolbar button of the window by its name, as the user would.
void ClickPart(TViewer3DForm& F, const std::string& Name) {
    // The button is clicked at the centre of its rectangle, in the coordinates of the window that
    // contains it. If the name is not found, the ASSERT ends only this helper, and the calling
    // test goes on with a recorded failure.
    const std::optional<win32::FoundPart> part = win32::FindWindowPart(F.Handle(), Name);
    ASSERT_TRUE(part) << Name;
    const RECT& r = part->Part.Rect;
    win32::Click(part->Window, win32::MouseButton::Left, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    ViewerForm::Pump();
}

void Drag(HWND Window, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) {
    win32::MouseMove(Window, X1, Y1);
    win32::MouseDown(Window, win32::MouseButton::Left, X1, Y1);
    // The way is covered in four steps, each handled before the next is sent. From 100 to 220 the
    // pointer goes through 130, 160, 190 and 220. Multiplying before dividing keeps the rounding
    // small and makes the last step land exactly on the end point.
    for (int k = 1; k <= 4; ++k) {
        ViewerForm::Pump();
        win32::MouseMove(Window, X1 + (X2 - X1) * k / 4, Y1 + (Y2 - Y1) * k / 4);
    }
    win32::MouseUp(Window, win32::MouseButton::Left, X2, Y2);
    ViewerForm::Pump();
}

TEST_F(ViewerForm, ToolbarModesTurnZoomAndPanTheViewAndActAsOneRadioGroup) {
    Open([&](TViewer3DForm& F) {
        TEdo3DViewer* v = F.Viewer();
        ASSERT_NE(v, nullptr);
        EXPECT_TRUE(F.acSelect->Checked());
        const HWND h = v->Handle();
        const int32_t cx = v->Width() / 2, cy = v->Height() / 2;
        const glscene::TVector3 start = v->Camera->AbsolutePosition();

        ClickPart(F, "acRotateFree");
        EXPECT_EQ(v->Mode, vmRotateFree);
        EXPECT_TRUE(F.acRotateFree->Checked());
        EXPECT_FALSE(F.acSelect->Checked());
        Drag(h, cx, cy, cx + 120, cy + 40);
        const glscene::TVector3 turned = v->Camera->AbsolutePosition();
        EXPECT_GT(glscene::Length(turned - start), 1e-3) << "a drag in free rotation moves the camera";

        ClickPart(F, "acPan");
        EXPECT_EQ(v->Mode, vmPan);
        EXPECT_FALSE(F.acRotateFree->Checked());
        // Panning is judged by the camera's target, while the rotation above was judged by the
        // camera's own position.
        const glscene::TVector3 target = v->Camera->TargetCube->AbsolutePosition();
        Drag(h, cx, cy, cx - 80, cy);
        EXPECT_GT(glscene::Length(v->Camera->TargetCube->AbsolutePosition() - target), 1e-3);

        // The wheel zooms in the viewport, in whichever mode but roaming.
        const double scale = v->Camera->SceneScale, focal = v->Camera->FocalLength;
        // Windows sends wheel messages to the window with the focus, so the viewport must have it
        // first.
        SetFocus(h);
        win32::MouseWheel(h, WHEEL_DELTA, cx, cy);
        Pump();
        // A zoom may show in the scene scale or in the focal length, so a change in either is
        // enough.
        EXPECT_TRUE(v->Camera->SceneScale != scale || v->Camera->FocalLength != focal);

        // Zoom steps end in select mode, with select checked.
        ClickPart(F, "acZoomIn");
        EXPECT_EQ(v->Mode, vmSelect);
        EXPECT_TRUE(F.acSelect->Checked());
        EXPECT_FALSE(F.acZoomIn->Checked());
        // Puts the window in a mode other than select, so that the return to select mode after the
        // right press can be seen.
        ClickPart(F, "acShowProp");
        EXPECT_EQ(v->Mode, vmShowProp);
        // A right press outside roaming sends the window back to select mode.
        win32::Click(h, win32::MouseButton::Right, cx, cy);
        // The click is handled only in the Pump below, so the answer for a popup menu is still in
        // time here.
        win32::GetResponder().AnswerPopupMenu(0);
        Pump();
        EXPECT_EQ(v->Mode, vmSelect);
        EXPECT_TRUE(F.acSelect->Checked());
        EXPECT_FALSE(F.acShowProp->Checked());
        // Drops an answer that no menu asked for, so that nothing stays queued in the responder.
        win32::GetResponder().Clear();
    });
}

TEST(Library, ExportsOnlyTheEntryPoint) {
    // Lists the dynamic symbols that the built library defines itself, leaving out those it
    // imports.
    const std::string command = std::string("nm -D --defined-only ") + REBARSCOPE_LIBRARY;
    // The pipe is closed by pclose on every way out of the test. If popen fails, the pointer is
    // null and the deleter is not called.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    ASSERT_TRUE(pipe);
    std::array<char, 512> line{};
    std::vector<std::string> symbols;
    while (fgets(line.data(), line.size(), pipe.get())) {
        std::string s(line.data());
        // fgets keeps the line ending, which would otherwise become part of the symbol name.
        while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
            s.pop_back();
        // The name follows the last space, so "0000000000001130 T Execute3D" gives "Execute3D". In
        // a line without a space, rfind answers npos, and adding 1 wraps to 0, which keeps the
        // whole line.
        symbols.push_back(s.substr(s.rfind(' ') + 1));
    }
    // Comparing the whole list catches an extra export as well as a missing one. An nm that fails
    // and prints nothing gives an empty list, which fails too.
    EXPECT_EQ(symbols, std::vector<std::string>{"Execute3D"});
}

} // namespace
} // namespace rebarscope
