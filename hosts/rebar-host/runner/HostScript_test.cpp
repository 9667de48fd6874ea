// Scripts of the sample host: their reading, and the host program opening the viewer through the library
// and playing them.
#include "hosts/rebar-host/runner/HostScript.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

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
        {"click 1 2 left 4\n", "s: line 1: \"click\" takes 1 to 3 arguments"},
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
};

TRun RunHost(const std::string& Script, const std::string& Name) {
    const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / ("host-" + Name);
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
    const std::filesystem::path shot = std::filesystem::path(::testing::TempDir()) / "host-open/out/shot.png";
    const Picture picture = ReadPng(shot.string());
    // The window is maximised over the screen.
    EXPECT_GE(picture.Width, 800);
    EXPECT_GE(picture.Height, 600);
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
