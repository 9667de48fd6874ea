// Edited copies of the sample building with values a hostile or careless model file may hold: every one
// either builds what can be built, leaving out the element that cannot be, or is refused with the file and
// the place; none crashes or passes a blank picture for the building. The command-line program's answers
// to each are checked as well.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <nlohmann/json.hpp>

#include "hosts/rebar-host/picture/BuildingPicture.h"
#include "platform/glscene/GLExtrusion.h"
#include "rebarscope/model/Edo3DObjectFerrox.h"
#include "rebarscope/model/Edo3DRelation.h"
#include "rebarscope/model/PropCodes.h"

namespace rebarhost {
namespace {

using nlohmann::json;
namespace EntType = rebarscope::EntType;
namespace fs = std::filesystem;

std::string SamplePath() {
    const char* root = std::getenv("PROJECT_SOURCE_DIR");
    return std::string(root ? root : ".") + "/samples/building.json";
}

json Sample() {
    std::ifstream in(SamplePath());
    return json::parse(in);
}

// The first storey's drawing object of this id.
json& Object(json& Model, int32_t Id) {
    for (json& floor : Model["floors"])
        if (floor.contains("objects"))
            for (json& o : floor["objects"])
                if (o["id"] == Id) return o;
    throw std::out_of_range("no object " + std::to_string(Id));
}

fs::path Folder() {
    // A folder of the process's own: test programs of other builds may run at the same time.
    const fs::path dir = fs::path(::testing::TempDir()) / ("hostile-models-" + std::to_string(getpid()));
    fs::create_directories(dir);
    return dir;
}

std::string Write(const std::string& Name, const std::string& Text) {
    const fs::path path = Folder() / (Name + ".json");
    std::ofstream(path) << Text;
    return path.string();
}

// The first storey's wall Q1, its window C1 and the storey's first column.
constexpr int32_t Storey = 1, WallQ1 = 3016, WindowC1 = 3019;

int32_t Pixels(const Picture& Pic) {
    int32_t n = 0;
    for (uint32_t p : Pic.Pixels)
        if (p != TBuildingPicture::BackgroundPixel) ++n;
    return n;
}

rebarscope::TPolyLineSideEx3DEDO* Wall() {
    return dynamic_cast<rebarscope::TPolyLineSideEx3DEDO*>(
        rebarscope::ObjRelations->FindObject(Storey, WallQ1, EntType::Wall));
}

int32_t SouthContours() {
    auto* body = dynamic_cast<glscene::TGLExtrusionSolid*>(Wall()->Children(0));
    return body ? body->Contours().Count() : -1;
}

TEST(HostileModels, WhatCannotBeBuiltIsLeftOutAndTheRestIsDrawn) {
    struct Case {
        const char* What;
        std::function<void(json&)> Edit;
        bool WallBuilt;
        bool WindowBuilt;
        int32_t SouthContours; // of the wall's south body when it is built (its outline and holes), or -1
    };
    const Case cases[] = {
        {"the sample as it is", [](json&) {}, true, true, 4},
        // Texts beyond a double read as 0, as every text that is not a number does.
        {"a window whose width is beyond a double",
         [](json& m) { Object(m, WindowC1)["texts"]["3"] = "1e400"; }, true, true, 4},
        {"a window 1e300 mm wide", [](json& m) { Object(m, WindowC1)["texts"]["3"] = "1e300"; }, true, false,
         3},
        {"a window 1e300 mm above its sill", [](json& m) { Object(m, WindowC1)["texts"]["5"] = "1e300"; },
         true, false, 3},
        {"a window wider than its wall",
         [](json& m) {
             json& w = Object(m, WindowC1);
             w["texts"]["3"] = "20000";
             w["hole"]["position"] = 10000;
             w["hole"]["planLine"] = {{0, 0}, {20000, 0}};
         },
         true, true, 4},
        {"a window of negative height", [](json& m) { Object(m, WindowC1)["texts"]["4"] = "-1500"; }, true,
         true, 4},
        {"a wall of no length",
         [](json& m) {
             Object(m, WallQ1)["polyline"]["axis"] = {{5000, 0}, {5000, 0}};
         },
         true, false, -1}, // its openings lie off its axis: none is placed
        {"a wall standing 1e300 mm up", [](json& m) { Object(m, WallQ1)["texts"]["6"] = "1e300"; }, false,
         false, 0},
        {"a wall of negative width", [](json& m) { Object(m, WallQ1)["polyline"]["width"] = -200; }, true,
         true, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        json model = Sample();
        c.Edit(model);
        TBuildingPicture P(Write("scene", model.dump()));
        EXPECT_TRUE(P.Built());
        EXPECT_FALSE(P.Blank());
        EXPECT_EQ(Wall() != nullptr, c.WallBuilt);
        glscene::TGLBaseSceneObject* window =
            rebarscope::ObjRelations->FindObject(Storey, WindowC1, EntType::Window);
        EXPECT_EQ(window != nullptr && window->Count() > 0, c.WindowBuilt);
        if (c.WallBuilt && Wall() && c.SouthContours >= 0) {
            EXPECT_EQ(SouthContours(), c.SouthContours);
        }
        const std::vector<std::string> left = P.Scene().LeftOut();
        EXPECT_EQ(std::count(left.begin(), left.end(), "storey 1 type 60 id 3016"), c.WallBuilt ? 0 : 1);
        // The rest of the building is drawn, the tessellator given only finite outlines.
        const Picture pic = P.Render(160, 120);
        EXPECT_GT(Pixels(pic), 160 * 120 / 10);
        EXPECT_TRUE(P.Close().empty());
    }
}

// Runs the program with these arguments: its exit code and what it wrote to its error stream.
std::pair<int, std::string> RunProgram(const std::string& Arguments) {
    const fs::path err = Folder() / "stderr.txt";
    const std::string command =
        std::string(REBAR_HOST_PROGRAM) + " " + Arguments + " >/dev/null 2>" + err.string();
    const int status = std::system(command.c_str());
    std::ifstream in(err);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text};
}

TEST(HostileModels, TheProgramAnswersEachWithItsExitCodeAndAMessage) {
    json huge = Sample();
    Object(huge, WallQ1)["polyline"]["axis"][1][0] = 1e308;
    json high = Sample();
    Object(high, WallQ1)["texts"]["6"] = "1e300";
    json nothing = Sample();
    const std::function<void(json&)> clear = [&](json& floors) {
        for (json& floor : floors) {
            floor["objects"] = json::array();
            if (floor.contains("subFloors")) clear(floor["subFloors"]);
        }
    };
    clear(nothing["floors"]);
    const std::string out = (Folder() / "picture.png").string();
    fs::remove(out);
    struct Case {
        const char* What;
        std::string Arguments;
        int Exit;
        std::string Says;
    };
    const Case cases[] = {
        {"no model", "", 2, "usage: rebar-picture MODEL.json"},
        {"an unknown option", SamplePath() + " --fast", 2, "unknown option --fast"},
        {"a bad size", SamplePath() + " --size 10", 2, "bad size \"10\""},
        {"a missing model", (Folder() / "missing.json").string(), 1, "missing.json: cannot be opened"},
        {"a coordinate of 1e308", Write("huge", huge.dump()), 1,
         "huge.json: floors[2].objects[15].polyline.axis[1][0]: the number 1e+308 is outside"},
        {"a number beyond a double",
         Write("overflow", R"({"format": "rebar-host building", "version": 1e999})"), 1,
         "overflow.json: the number 1e999 is out of range"},
        {"nothing that can be built", Write("nothing", nothing.dump()) + " --out " + out, 1,
         "nothing of the building could be built"},
        {"a wall standing 1e300 mm up", Write("high", high.dump()) + " --out " + out, 0,
         "rebar-picture: nothing drawn for storey 1 type 60 id 3016"},
        {"the sample", SamplePath() + " --out " + out + " --size 64x48", 0,
         "rebar-picture: nothing drawn for storey 0 type 28 id 1023\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        const auto [exit, says] = RunProgram(c.Arguments);
        EXPECT_EQ(exit, c.Exit) << says;
        EXPECT_NE(says.find(c.Says), std::string::npos) << says;
    }
    EXPECT_EQ(ReadPng(out).Width, 64);
}

} // namespace
} // namespace rebarhost
