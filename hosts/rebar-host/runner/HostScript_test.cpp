// Scripts of the sample host: their reading, and the host program opening the viewer through the library
// and playing them.
#include "hosts/rebar-host/runner/HostScript.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "platform/win32/Picture.h"

namespace rebarhost {
namespace {

TEST(HostScriptReading, StepsArgumentsAndNestedModalForms) {
    const auto steps = ParseScript("# a comment\n"
                                   "\n"
                                   "click 10 20 right\n"
                                   "modal 请选择\n"
                                   "  click 1 2\n"
                                   "  modal\n"
                                   "    box 1 yes\n"
                                   "  end\n"
                                   "end\n"
                                   "capture a/b.png\n");
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps[0].Verb, "click");
    EXPECT_EQ(steps[0].Args, (std::vector<std::string>{"10", "20", "right"}));
    EXPECT_EQ(steps[0].Line, 3);
    EXPECT_EQ(steps[1].Verb, "modal");
    ASSERT_EQ(steps[1].Nested.size(), 2u);
    ASSERT_EQ(steps[1].Nested[1].Nested.size(), 1u);
    EXPECT_EQ(steps[1].Nested[1].Nested[0].Verb, "box");
    EXPECT_EQ(steps[2].Args, (std::vector<std::string>{"a/b.png"}));
}

TEST(HostScriptReading, FaultsNameTheirLine) {
    const struct {
        const char* Text;
        const char* Message;
    } cases[] = {
        {"click 1 2\nfly 3\n", "s: line 2: unknown step \"fly\""},
        {"click 1 2 left 4\n", "s: line 1: \"click\" at a point takes 2 or 3 arguments"},
        {"capture a.png window\n",
         "s: line 1: \"capture\" takes \"client\" or \"screen\" after the file, not \"window\""},
        {"close now\n", "s: line 1: \"close\" takes 0 to 0 arguments"},
        {"end\n", "s: line 1: \"end\" without \"modal\""},
        {"modal\nclick 1 2\n", "s: \"modal\" without \"end\""},
    };
    for (const auto& c : cases) {
        try {
            ParseScript(c.Text, "s");
            ADD_FAILURE() << c.Text;
        } catch (const EScriptError& e) {
            EXPECT_EQ(std::string(e.what()), c.Message);
        }
    }
    std::string deep;
    for (int i = 0; i < 20; ++i)
        deep += "modal\n";
    EXPECT_THROW(ParseScript(deep, "s"), EScriptError);
}

// The host program run as a user runs it; its exit code, standard output and errors.
struct TRun {
    int Code = -1;
    std::string Out, Err;
    // The run's folder: the model, the script and the pictures below out/.
    std::filesystem::path Dir;
};

TRun RunHost(const std::string& Script, const std::string& Name) {
    // Of this process: test programs of other build folders may run the same tests at the same time.
    const std::filesystem::path dir =
        std::filesystem::path(::testing::TempDir()) / ("host-" + Name + "-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // The model beside its own user-data file, so that runs do not share one.
    const std::string source = std::string(std::getenv("PROJECT_SOURCE_DIR")) + "/samples/building.json";
    std::filesystem::copy_file(source, dir / "building.json");
    std::ofstream(dir / "run.script") << Script;
    const std::string command = std::string(REBAR_HOST_PROGRAM) + " " + (dir / "building.json").string() +
                                " --script " + (dir / "run.script").string() + " --out " +
                                (dir / "out").string() + " >" + (dir / "stdout").string() + " 2>" +
                                (dir / "stderr").string();
    TRun run;
    run.Dir = dir;
    const int status = std::system(command.c_str());
    run.Code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    const auto read = [](const std::filesystem::path& p) {
        std::ifstream in(p);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    };
    run.Out = read(dir / "stdout");
    run.Err = read(dir / "stderr");
    return run;
}

TEST(HostProgram, OpensTheViewerThroughTheLibraryCapturesItAndTheCloseAnswersFalse) {
    const TRun run = RunHost("capture shot.png\nclose\n", "open");
    EXPECT_EQ(run.Code, 0) << run.Err;
    EXPECT_NE(run.Out.find("Execute3D: False"), std::string::npos) << run.Out;
    EXPECT_EQ(run.Err, "");
    const std::filesystem::path shot = run.Dir / "out/shot.png";
    const Picture picture = ReadPng(shot.string());
    // The window is maximised over the screen.
    EXPECT_GE(picture.Width, 800);
    EXPECT_GE(picture.Height, 600);
}

// Pixels within a shading's reach of a colour (0xRRGGBB) in a picture.
int32_t Count(const Picture& P, uint32_t Colour) {
    const auto near = [](int a, int b) { return std::abs(a - b) <= 40; };
    int32_t n = 0;
    for (uint32_t p : P.Pixels)
        n += near(PixelRed(p), PixelRed(Colour)) && near(PixelGreen(p), PixelGreen(Colour)) &&
                     near(PixelBlue(p), PixelBlue(Colour))
                 ? 1
                 : 0;
    return n;
}

TEST(HostProgram, ViewButtonsPrintAndTheWholeBuildingThroughNamedParts) {
    const TRun run = RunHost("expect tbxsbInfo.0 显示楼层：\n"
                             "expect tbxsbInfo.2 32个3D图元\n"
                             "click tbiTop\ncapture top.png\n"
                             "click tbiSW\ncapture sw.png\n"
                             "click acPrint\n"
                             "click acTotalBuilding\n"
                             "expect tbxsbInfo.0 显示楼层: 整楼\n"
                             "click acClose\n",
                             "views");
    ASSERT_EQ(run.Code, 0) << run.Err;
    const std::filesystem::path out = run.Dir / "out";
    const Picture top = ReadPng((out / "top.png").string());
    const Picture sw = ReadPng((out / "sw.png").string());
    // The columns are red and the walls blue in both views, and the two views differ.
    EXPECT_GT(Count(top, 0xFF0000), 100);
    EXPECT_GT(Count(sw, 0x0000FF), 100);
    EXPECT_NE(top, sw);
    const Picture print = ReadPng((out / "print.png").string());
    EXPECT_EQ(print.Pixel(0, print.Height - 1) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(print.Pixel(print.Width - 1, 0) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_GT(Count(print, 0xFFFFFF), print.Width * print.Height / 20);
}

TEST(HostProgram, ARoamingWalkShowsTheWalkerOfTheSupportFolderAndEndsInTheTopView) {
    // A walk through the south-east room, two seconds long; the picture is taken while the box at the
    // path's end shows.
    const TRun run = RunHost("box 1 请设置照相机的路径\n"
                             "modal 设定漫游速度\n"
                             "  click 确定\n"
                             "end\n"
                             "click acSetCamera\n"
                             "click 700 780\n"
                             "click 900 780\n"
                             "box 6 是否结束设定路径\n"
                             "box 7 再来一次？ walk.png client\n"
                             "click 900 780 right\n"
                             "wait 5000\n"
                             "capture after.png client\n"
                             "close\n",
                             "roaming");
    ASSERT_EQ(run.Code, 0) << run.Err;
    const std::filesystem::path out = run.Dir / "out";
    const Picture walk = ReadPng((out / "walk.png").string());
    const Picture after = ReadPng((out / "after.png").string());
    // The sample walker's coat stands in front of the camera; back in the top view it is gone and the
    // columns show again.
    EXPECT_GT(Count(walk, 0xFF8000), walk.Width * walk.Height / 20);
    EXPECT_EQ(Count(after, 0xFF8000), 0);
    EXPECT_GT(Count(after, 0xFF0000), 100);
}

TEST(HostProgram, AWaitLongerThanAMinuteIsAFault) {
    const TRun run = RunHost("wait 60001\n", "long-wait");
    EXPECT_EQ(run.Code, 1);
    EXPECT_NE(run.Err.find("line 1: a wait lasts 0 to 60000 milliseconds"), std::string::npos) << run.Err;
}

bool IsRed(uint32_t P) {
    return PixelRed(P) > 200 && PixelGreen(P) < 60 && PixelBlue(P) < 60;
}
bool IsYellow(uint32_t P) {
    return PixelRed(P) > 200 && PixelGreen(P) > 200 && PixelBlue(P) < 60;
}

// Points well inside red (column) areas of a picture, at least Apart pixels from each other, top to bottom.
std::vector<std::pair<int32_t, int32_t>> RedSpots(const Picture& P, int32_t Apart) {
    std::vector<std::pair<int32_t, int32_t>> spots;
    for (int32_t y = 6; y < P.Height - 6; y += 3)
        for (int32_t x = 6; x < P.Width - 6; x += 3) {
            bool solid = true;
            for (int32_t d = -5; d <= 5 && solid; ++d)
                solid = IsRed(P.Pixel(x + d, y)) && IsRed(P.Pixel(x, y + d));
            const bool far = std::all_of(spots.begin(), spots.end(), [&](const auto& s) {
                return std::abs(s.first - x) + std::abs(s.second - y) >= Apart;
            });
            if (solid && far) spots.emplace_back(x, y);
        }
    return spots;
}

// The bounds of the pixels of exactly that colour; left > right when there are none.
RECT BoundsOf(const Picture& P, uint32_t Colour) {
    RECT r{P.Width, P.Height, -1, -1};
    for (int32_t y = 0; y < P.Height; ++y)
        for (int32_t x = 0; x < P.Width; ++x)
            if ((P.Pixel(x, y) & 0xFFFFFF) == Colour)
                r = {std::min<LONG>(r.left, x), std::min<LONG>(r.top, y), std::max<LONG>(r.right, x + 1),
                     std::max<LONG>(r.bottom, y + 1)};
    return r;
}

TEST(HostProgram, AClickedColumnIsYellowWhileItsBoxShowsAndModeTwelveHintsFollowThePointer) {
    const TRun first = RunHost("click tbiSW\ncapture sw.png client\n", "columns");
    ASSERT_EQ(first.Code, 0) << first.Err;
    const Picture sw = ReadPng((first.Dir / "out/sw.png").string());
    const auto spots = RedSpots(sw, 150);
    ASSERT_GE(spots.size(), 2u) << "two columns in view from the south-west";
    const auto [x1, y1] = spots.front();
    const auto [x2, y2] = spots.back();
    const auto at = [](int32_t x, int32_t y) { return std::to_string(x) + " " + std::to_string(y); };

    const TRun run = RunHost("click tbiSW\n"
                             "box 1 构件属性 picked.png client\n"
                             "click " +
                                 at(x1, y1) + "\n" +
                                 "capture after.png client\n"
                                 "click acShowProp\n"
                                 "move " +
                                 at(x1, y1) + "\n" +
                                 "capture hint1.png screen\n"
                                 "move " +
                                 at(x2, y2) + "\n" + "capture hint2.png screen\n",
                             "pick");
    ASSERT_EQ(run.Code, 0) << run.Err;
    const std::filesystem::path out = run.Dir / "out";
    const Picture picked = ReadPng((out / "picked.png").string());
    const Picture after = ReadPng((out / "after.png").string());
    // While the box shows, the column is yellow where it was red, and nothing else turned yellow.
    EXPECT_TRUE(IsYellow(picked.Pixel(x1, y1)));
    int32_t yellow = 0, elsewhere = 0;
    for (int32_t y = 0; y < picked.Height; ++y)
        for (int32_t x = 0; x < picked.Width; ++x)
            if (IsYellow(picked.Pixel(x, y)) && !IsYellow(sw.Pixel(x, y)))
                ++(IsRed(sw.Pixel(x, y)) ? yellow : elsewhere);
    EXPECT_GT(yellow, 200);
    EXPECT_LT(elsewhere, yellow / 10);
    // Once the box is answered the column has its own colour back.
    int32_t back = 0;
    for (int32_t y = 0; y < picked.Height; ++y)
        for (int32_t x = 0; x < picked.Width; ++x)
            back += IsYellow(picked.Pixel(x, y)) && IsRed(sw.Pixel(x, y)) && IsRed(after.Pixel(x, y)) ? 1 : 0;
    EXPECT_EQ(back, yellow);

    // In mode 12 a hint box comes up below the pointer over each column, also over the one just picked,
    // and moves with the pointer.
    const uint32_t info = 0xFFFFE1;
    const RECT h1 = BoundsOf(ReadPng((out / "hint1.png").string()), info);
    const RECT h2 = BoundsOf(ReadPng((out / "hint2.png").string()), info);
    ASSERT_LT(h1.left, h1.right) << "no hint over the first column";
    ASSERT_LT(h2.left, h2.right) << "no hint over the second column";
    EXPECT_EQ(h2.left - h1.left, x2 - x1);
    EXPECT_EQ(h2.top - h1.top, y2 - y1);
    EXPECT_GT(h1.right - h1.left, 20);
    EXPECT_GT(h1.bottom - h1.top, 10);
}

TEST(HostProgram, TheFloorDialogTicksStoreysByTheirNames) {
    const TRun run = RunHost("modal 楼层\n"
                             "  click 当前楼层- 首层\n"
                             "  tick 首层\n"
                             "  tick 标准层\n"
                             "  click 确定\n"
                             "end\n"
                             "click acSelectFloor\n"
                             "expect tbxsbInfo.0 显示楼层: 第 1~3 层\n",
                             "floors");
    EXPECT_EQ(run.Code, 0) << run.Err;
    // The tree is disabled while the current floor is ticked: its nodes cannot be ticked then, and the
    // fault inside the dialog is the one the run reports, not a later step's.
    const TRun locked = RunHost(
        "modal 楼层\n  tick 首层\nend\nclick acSelectFloor\nexpect tbxsbInfo.0 别的\n", "floors-locked");
    EXPECT_EQ(locked.Code, 1);
    EXPECT_NE(locked.Err.find("line 2: \"首层\" is disabled"), std::string::npos) << locked.Err;
    EXPECT_EQ(locked.Err.find("别的"), std::string::npos) << locked.Err;
}

TEST(HostProgram, AStepOnAPartThatIsNotThereOrDisabledEndsTheScript) {
    const TRun missing = RunHost("click acNothing\ncapture never.png\n", "missing");
    EXPECT_EQ(missing.Code, 1);
    EXPECT_NE(missing.Err.find("no part \"acNothing\" is shown"), std::string::npos) << missing.Err;
    EXPECT_NE(missing.Out.find("Execute3D: False"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(missing.Dir / "out/never.png"));
    const TRun disabled = RunHost("click acLightSet\n", "disabled");
    EXPECT_EQ(disabled.Code, 1);
    const TRun wrong = RunHost("expect tbxsbInfo.0 别的\n", "wrong-text");
    EXPECT_EQ(wrong.Code, 1);
    EXPECT_NE(wrong.Err.find("not \"别的\""), std::string::npos) << wrong.Err;
}

TEST(HostProgram, AScriptThatLeavesTheWindowOpenIsClosedForIt) {
    const TRun run = RunHost("# nothing\n", "left-open");
    EXPECT_EQ(run.Code, 0) << run.Err;
    EXPECT_NE(run.Out.find("Execute3D: False"), std::string::npos);
}

TEST(HostProgram, AFaultyScriptIsRefusedBeforeTheViewerOpens) {
    const TRun run = RunHost("click 1 2\nfly here\n", "faulty");
    EXPECT_EQ(run.Code, 1);
    EXPECT_EQ(run.Out.find("Execute3D"), std::string::npos);
    const TRun bad = RunHost("click 1 x\n", "bad-number");
    EXPECT_EQ(bad.Code, 1);
    EXPECT_NE(bad.Err.find("is not a whole number"), std::string::npos) << bad.Err;
}

} // namespace
} // namespace rebarhost
