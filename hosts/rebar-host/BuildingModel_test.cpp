// Reading the building-model file: the values it holds, and the rejection of files that are malformed or
// contradict themselves, each with a message that names the place.
#include "hosts/rebar-host/BuildingModel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace rebarhost {
namespace {

// Model texts are UTF-8 as files are, whatever the program's own literals are.
const std::string MinimalModel = reinterpret_cast<const char*>(u8R"({
  "format": "rebar-host building", "version": 1, "currentFloor": 1,
  "floors": [
    {"id": 1, "number": "2～3", "name": "标准层", "height": 3.0, "elevation": 3.0,
     "entities": [{"id": 1, "name": "KZ1", "type": 14},
                  {"id": 2, "name": "Q1", "type": 60, "values": {"float": {"2": 1.5}}}],
     "objects": [
       {"id": 10, "entity": 1, "texts": {"12": "3000"},
        "section": {"outline": [[0, 0], [400, 0], [400, 400], [0, 400]]}},
       {"id": 11, "entity": 2, "dispType": 1,
        "polyline": {"axis": [[0, 0, 0, 0], [6000, 0]], "width": 200, "oblique": [[0, 0, 0, 0, 0]]}}
     ],
     "subFloors": [{"id": 2, "number": "2", "height": 1.5, "elevation": 4.5}]}
  ]
})");

// The minimal model with one piece of text replaced.
std::string With(const std::string& from, const std::string& to) {
    std::string s = MinimalModel;
    const size_t at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) s.replace(at, from.size(), to);
    return s;
}

TEST(BuildingModel, ReadsFloorsEntitiesObjectsAndTexts) {
    const TBuildingModel m = ParseBuildingModel(MinimalModel, "m.json");
    ASSERT_EQ(m.Floors.size(), 1u);
    const TFloorData& f = m.Floors[0];
    EXPECT_EQ(f.NumberText, "2\xA1\xAB"
                            "3"); // the full-width tilde in GBK
    EXPECT_EQ(f.Name, "\xB1\xEA\xD7\xBC\xB2\xE3");
    EXPECT_EQ(f.Objects[0].Texts.at(12), "3000");
    EXPECT_EQ(f.Objects[0].Section->Outline.size(), 4u);
    EXPECT_EQ(f.Objects[1].DispType, 1);
    EXPECT_EQ(f.Objects[1].ParentID, -1);
    EXPECT_DOUBLE_EQ(f.Entities[1].Values.Floats.at(2), 1.5);
    ASSERT_TRUE(f.Objects[1].Polyline->Oblique.has_value());
    EXPECT_EQ(m.AllFloors().size(), 2u);
    EXPECT_EQ(m.FindFloor(2)->NumberText, "2");
    EXPECT_EQ(m.FindFloor(7), nullptr);
}

TEST(BuildingModel, RejectsMalformedAndInconsistentFilesNamingThePlace) {
    struct Case {
        std::string Text;
        std::string Message;
    };
    const Case cases[] = {
        {"{", "m.json: not JSON"},
        {With(R"("format": "rebar-host building")", R"("format": "x")"), "m.json: format: expected"},
        {With(R"("type": 14)", R"("type": 19)"), "floors[0].entities[0].type: unknown entity type 19"},
        {With(R"("type": 14)", R"("type": 300)"), "floors[0].entities[0].type: unknown entity type 300"},
        {With(R"("section": {"outline": [[0, 0], [400, 0], [400, 400], [0, 400]]})", R"("section": {})"),
         "floors[0].objects[0].section: missing outline"},
        {With(R"(, "texts": {"12": "3000"},
        "section": {"outline": [[0, 0], [400, 0], [400, 400], [0, 400]]})",
              ""),
         "floors[0].objects[0]: entity type 14 needs its outline or axis: missing section"},
        {With("[[0, 0, 0, 0], [6000, 0]]", "[[0, 0, 100, 9], [6000, 0]]"),
         "floors[0].objects[1].polyline.axis[0][3]: kind 9 is not an edge kind (0 to 5)"},
        {With("[[0, 0, 0, 0], [6000, 0]]", "[[0, 0, 0, 2], [6000, 0]]"),
         "polyline.axis[0][2]: an arc or circle needs a radius above 0"},
        {With("[[0, 0, 0, 0], [6000, 0]]", "[[0, 0]]"),
         "polyline.axis: a polyline needs at least two vertices"},
        {With(R"("entity": 2)", R"("entity": 5)"), "floors[0].objects[1].entity: no entity 5 on this floor"},
        {With(R"("entity": 2)", R"("entity": 2, "parent": 11)"),
         "objects[1].parent: no other drawing object 11"},
        {With(R"("id": 11)", R"("id": 10)"), "floors[0].objects[1].id: drawing object id 10 is used twice"},
        {With(R"("id": 2, "number")", R"("id": 1, "number")"), "floors: floor id 1 is used twice"},
        {With(R"("currentFloor": 1)", R"("currentFloor": 9)"), "currentFloor: no floor 9"},
        {With(R"("height": 3.0)", R"("height": "3")"), "floors[0].height: expected a number, found a text"},
        {With(R"("dispType": 1)", R"("dispType": 256)"), "objects[1].dispType: 256 is outside 0 to 255"},
        {With(R"("texts": {"12": "3000"})", R"("texts": {"x": "3000"})"),
         "texts.x: \"x\" is not a property code"},
        {With(R"("width": 200)", R"("widht": 200)"), "objects[1].polyline: unknown key \"widht\""},
        {With(R"("name": "KZ1")", R"("name": "KZ1\ud83d\ude00")"),
         "entities[0].name: the text has characters"},
        {With("[[0, 0, 0, 0, 0]]", "[[5, 0, 0, 0, 0], [1, 0, 0, 0, 0]]"),
         "polyline.oblique[1]: elevation points must run in axis order"},
        {With(R"("currentFloor": 1,)", R"("currentFloor": 1, "faults": {"Nope": []},)"),
         "faults.Nope: not a data-server operation"},
        {With(R"("currentFloor": 1,)",
              R"("currentFloor": 1, "faults": {"Get3DLights": [{"mode": "fail", "code": 5}]},)"),
         "faults.Get3DLights[0].code: a failure code has its severity bit set"},
        {With(R"("currentFloor": 1,)", R"("currentFloor": 1, "userData": {"lights": [{"LightId": 1}]},)"),
         "userData.lights[0]: missing LightName"},
    };
    for (const Case& c : cases) {
        try {
            ParseBuildingModel(c.Text, "m.json");
            ADD_FAILURE() << "accepted; expected: " << c.Message;
        } catch (const EModelFileError& e) {
            EXPECT_NE(std::string(e.what()).find(c.Message), std::string::npos) << e.what();
        }
    }
}

TEST(BuildingModel, UserDataFileWritesBackAndReadsTheSame) {
    const auto dir = std::filesystem::temp_directory_path() / "rebar-host-userdata-test";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "user.json").string();
    TUserData d{EmptyColourPacket(), EmptyMaterialPacket(), EmptyLightPacket()};
    d.Colours.AddRow({0, 14, 0, std::string("\xD6\xF9"), static_cast<int32_t>(0xFF000005)});
    d.Materials.AddRow({0, 14, 3, 0xFFFFFF, 0, 100, true});
    d.Lights.AddRow(
        {1, std::string("L"), std::string("\xB5\xC6"), std::string("0,0,1"), std::string(""), 1, 0});
    WriteUserDataFile(path, d);
    const TUserData back = ReadUserDataFile(path);
    EXPECT_EQ(back.Colours, d.Colours);
    EXPECT_EQ(back.Materials, d.Materials);
    EXPECT_EQ(back.Lights, d.Lights);
    std::filesystem::remove_all(dir);
}

TEST(BuildingModel, SampleBuildingReads) {
    const char* root = std::getenv("PROJECT_SOURCE_DIR");
    ASSERT_NE(root, nullptr);
    const TBuildingModel m = ReadBuildingModel(std::string(root) + "/samples/building.json");
    std::set<int> types;
    for (const TFloorData* f : m.AllFloors())
        for (const TEntityData& e : f->Entities)
            types.insert(e.EntType);
    for (int t : {2, 3, 5, 14, 15, 16, 17, 23, 24, 25, 27, 28, 42, 48, 60, 61, 62, 67})
        EXPECT_TRUE(types.count(t)) << "the sample has no element of type " << t;
}

} // namespace
} // namespace rebarhost
