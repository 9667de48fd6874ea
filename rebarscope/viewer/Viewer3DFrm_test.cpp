// The viewer window opened through the entry point on the sample host, driven through the responder, and
// the library's single export.
#include "rebarscope/viewer/Viewer3DFrm.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "hosts/rebar-host/RebarHost.h"
#include "platform/win32/Clock.h"
#include "platform/win32/Input.h"
#include "platform/win32/Responder.h"
#include "platform/win32/testing/HeadlessTest.h"

namespace rebarscope {
namespace {

std::string SamplePath() {
    return std::string(std::getenv("PROJECT_SOURCE_DIR")) + "/samples/building.json";
}

class ViewerForm : public win32::testing::HeadlessTest {
public:
    std::unique_ptr<rebarhost::TRebarHost> Host;

    void SetUp() override {
        HeadlessTest::SetUp();
        Host = rebarhost::TRebarHost::Load(SamplePath(), ::testing::TempDir() + "/viewer.user.json");
    }
    void TearDown() override {
        if (Host) {
            EXPECT_TRUE(Host->Teardown().empty());
        }
        Host.reset();
        HeadlessTest::TearDown();
    }

    // Opens the viewer with Script running in its modal loop; the answer of the call.
    bool Open(std::function<void(TViewer3DForm&)> Script) {
        win32::GetResponder().DriveModal(
            [Script] {
                ASSERT_NE(Viewer3DForm, nullptr);
                Script(*Viewer3DForm);
                if (Viewer3DForm) Viewer3DForm->Close();
            },
            "三维显示");
        return TViewer3DForm::Execute(nullptr, Host->BaseEnts(), Host->BaseEdos(), Host->FloorEnts(),
                                      Host->FloorEdos(), Host->Floors(), Host->ProjDataSvr(), Host->SysDataSvr(),
                                      Host->UserDataSvr(), 12345, Host->EntGroupDicts(), -1, TPrintEvent{});
    }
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
    EXPECT_EQ(floors, "显示楼层：");
    ASSERT_GT(count.size(), std::string("个3D图元").size());
    EXPECT_EQ(count.substr(count.size() - std::string("个3D图元").size()), "个3D图元");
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
        EXPECT_EQ(F.FShowFloors.size(), F.FFloors->FloorArray.size());
        F.acCurFloor->Execute();
        back = F.SceneObjectCount();
        backText = F.tbxsbInfo->Panels(0)->Caption();
    });
    EXPECT_GT(whole, first);
    EXPECT_EQ(back, first);
    EXPECT_EQ(wholeText, "显示楼层: 整楼");
    EXPECT_EQ(backText.rfind("显示楼层: 第 ", 0), 0u) << backText;
}

TEST_F(ViewerForm, FloorCommandsDoNothingWhileARebuildIsUnderWay) {
    Open([&](TViewer3DForm& F) {
        const T3DFloorArray before = F.FShowFloors;
        const int32_t count = F.SceneObjectCount();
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
    const struct {
        std::vector<int32_t> Numbers;
        const char* Text;
    } cases[] = {{{1, 2, 3, 5}, "1~3,5"}, {{1, 2, 3}, "1~3"}, {{1, 3}, "1,3"},
                 {{1, 2, 4, 5}, "1~2,4,5"}, {{4}, "4"},      {{}, ""}};
    Open([&](TViewer3DForm& F) {
        for (const auto& c : cases) {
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
    const bool result = TViewer3DForm::Execute(
        nullptr, Host->BaseEnts(), Host->BaseEdos(), Host->FloorEnts(), Host->FloorEdos(), nullptr,
        Host->ProjDataSvr(), Host->SysDataSvr(), Host->UserDataSvr(), 0, Host->EntGroupDicts(), 0, {});
    EXPECT_FALSE(result);
    EXPECT_EQ(vcl::Application->Handle(), before);
    EXPECT_EQ(GlobalAppInfo, nullptr);
    EXPECT_EQ(win32::GetResponder().Pending(), 0u);
    ASSERT_FALSE(win32::GetResponder().Log().empty());
    EXPECT_EQ(win32::GetResponder().Log().back().Request.Kind, win32::WaitKind::MessageBox);
}

TEST_F(ViewerForm, TheMemoryTimerTrimsTheWorkingSetEveryInterval) {
    int32_t trims = 0;
    win32::Services().TrimWorkingSet = [&] { ++trims; };
    Open([&](TViewer3DForm& F) {
        EXPECT_EQ(F.tmMemory->Interval(), 360000u);
        win32::Advance(359999);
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

TEST(Library, ExportsOnlyTheEntryPoint) {
    const std::string command = std::string("nm -D --defined-only ") + REBARSCOPE_LIBRARY;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    ASSERT_TRUE(pipe);
    std::array<char, 512> line{};
    std::vector<std::string> symbols;
    while (fgets(line.data(), line.size(), pipe.get())) {
        std::string s(line.data());
        while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
            s.pop_back();
        symbols.push_back(s.substr(s.rfind(' ') + 1));
    }
    EXPECT_EQ(symbols, std::vector<std::string>{"Execute3D"});
}

} // namespace
} // namespace rebarscope
