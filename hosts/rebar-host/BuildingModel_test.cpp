// Reading the building-model file: the values it holds, and the rejection of files that are malformed or
// contradict themselves, each with a message that names the place.
#include "hosts/rebar-host/BuildingModel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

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
    // Works on a copy, so every case starts from the untouched minimal model and differs from it
    // in one place only.
    std::string s = MinimalModel;
    // Only the first match is replaced, so the searched text must be long enough to pick its
    // place: "id": 2 alone would hit entity 2, while "id": 2, "number" hits the sub-floor.
    const size_t at = s.find(from);
    // A fatal ASSERT cannot be used in a function that returns a value. The check is therefore
    // non-fatal, and the test below it keeps replace from throwing on npos.
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) s.replace(at, from.size(), to);
    return s;
}

TEST(BuildingModel, ReadsFloorsEntitiesObjectsAndTexts) {
    const TBuildingModel m = ParseBuildingModel(MinimalModel, "m.json");
    ASSERT_EQ(m.Floors.size(), 1u);
    const TFloorData& f = m.Floors[0];
    // The literal is split because a hex escape takes in every hex digit after it: "\xAB3" would
    // be one escape and not the byte AB followed by the digit 3.
    EXPECT_EQ(f.NumberText, "2\xA1\xAB"
                            "3"); // the full-width tilde in GBK
    EXPECT_EQ(f.Name, "\xB1\xEA\xD7\xBC\xB2\xE3");
    EXPECT_EQ(f.Objects[0].Texts.at(12), "3000");
    EXPECT_EQ(f.Objects[0].Section->Outline.size(), 4u);
    EXPECT_EQ(f.Objects[1].DispType, 1);
    // The file gives no parent for this object, so the field keeps its default of -1.
    EXPECT_EQ(f.Objects[1].ParentID, -1);
    // Property codes are JSON keys and so texts in the file; "2" has become the number 2 here.
    EXPECT_DOUBLE_EQ(f.Entities[1].Values.Floats.at(2), 1.5);
    ASSERT_TRUE(f.Objects[1].Polyline->Oblique.has_value());
    // Floors holds the one top floor, while AllFloors also counts the sub-floor inside it.
    EXPECT_EQ(m.AllFloors().size(), 2u);
    EXPECT_EQ(m.FindFloor(2)->NumberText, "2");
    EXPECT_EQ(m.FindFloor(7), nullptr);
}

// A drawing object keeps its parts apart from itself; a copied model (tests and hosts change copies) owns
// parts of its own.
TEST(BuildingModel, ACopiedModelOwnsItsObjectsParts) {
    const TBuildingModel m = ParseBuildingModel(MinimalModel, "m.json");
    TBuildingModel copy = m;
    TDrawObjData& column = copy.Floors[0].Objects[0];
    // Section is held through a pointer. Were the pointer shared by the copy, this would empty the
    // outline in m as well, and the size of 4 checked below would be 0.
    column.Section->Outline.clear();
    column.Hint = std::string("changed");
    column.Texts[12] = "1";
    // Nothing is stored for an empty set, so this insert first makes one, in the copy alone.
    column.Faults.NilOuts.insert("GetEntity");
    copy.Floors[0].Entities[1].Values.Floats[2] = 9;
    copy.Floors[0].Objects[1].Polyline.reset();
    EXPECT_EQ(m.Floors[0].Objects[0].Texts.at(12), "3000");
    EXPECT_TRUE(m.Floors[0].Objects[0].Faults.NilOuts.empty());
    EXPECT_EQ(copy.Floors[0].Objects[0].Faults.NilOuts.count("GetEntity"), 1u);
    EXPECT_DOUBLE_EQ(m.Floors[0].Entities[1].Values.Floats.at(2), 1.5);
    // Values the file does not give read as none.
    EXPECT_EQ(m.Floors[0].Objects[0].Values.Polys.count(5), 0u);
    // An absent map reads as an empty one that all such maps share, so at() throws as it does for
    // a missing key and never meets a null pointer.
    EXPECT_THROW(m.Floors[0].Objects[0].Values.Polys.at(5), std::out_of_range);
    EXPECT_EQ(m.Floors[0].Objects[0].Section->Outline.size(), 4u);
    EXPECT_FALSE(m.Floors[0].Objects[0].Hint.has_value());
    EXPECT_TRUE(m.Floors[0].Objects[1].Polyline.has_value());
    EXPECT_EQ(*column.Hint, "changed");
    EXPECT_FALSE(column.Line) << "a part the file does not give stays absent";
    // After this the objects are reached through copy again and not through column, as assigning a
    // vector may invalidate references to its elements.
    copy = m; // assigning brings the parts back
    EXPECT_EQ(copy.Floors[0].Objects[0].Section->Outline.size(), 4u);
    EXPECT_TRUE(copy.Floors[0].Objects[1].Polyline);
}

// Each case breaks the minimal model in one way, so the first fault the reader meets is the one
// the case is about.
TEST(BuildingModel, RejectsMalformedAndInconsistentFilesNamingThePlace) {
    // Text is a whole model file; Message is a piece that the error must contain, not the full
    // message.
    struct Case {
        std::string Text;
        std::string Message;
    };
    // Some numbers are chosen to catch a check made after narrowing to a byte: type 300 would
    // become 44 and dispType 256 would become 0, yet the messages must show the numbers as the
    // file gives them.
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
    // Failures in the loop are non-fatal, so one run reports every case that goes wrong.
    for (const Case& c : cases) {
        try {
            ParseBuildingModel(c.Text, "m.json");
            ADD_FAILURE() << "accepted; expected: " << c.Message;
        } catch (const EModelFileError& e) {
            // Only EModelFileError is caught; an exception of another type leaves the loop and
            // fails the test. On a mismatch the whole message is printed.
            EXPECT_NE(std::string(e.what()).find(c.Message), std::string::npos) << e.what();
        }
    }
}

TEST(BuildingModel, UserDataFileWritesBackAndReadsTheSame) {
    const auto dir = std::filesystem::temp_directory_path() / "rebar-host-userdata-test";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "user.json").string();
    TUserData d{EmptyColourPacket(), EmptyMaterialPacket(), EmptyLightPacket()};
    // Texts in memory are GBK and those in the file UTF-8, so the two bytes of this name pass
    // through both conversions. The colour has its top bit set and does not fit a signed 32-bit
    // number as written; the cast makes it -16777211, which tests that negative values survive
    // too.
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
    // The test run must set this variable to the source folder. The ASSERT stops the test before a
    // std::string is made from a null pointer.
    const char* root = std::getenv("PROJECT_SOURCE_DIR");
    ASSERT_NE(root, nullptr);
    const TBuildingModel m = ReadBuildingModel(std::string(root) + "/samples/building.json");
    std::set<int> types;
    // Sub-floors are walked as well, so an element type that occurs only on a sub-floor counts as
    // present.
    for (const TFloorData* f : m.AllFloors())
        for (const TEntityData& e : f->Entities)
            types.insert(e.EntType);
    for (int t : {2, 3, 5, 14, 15, 16, 17, 23, 24, 25, 27, 28, 42, 48, 60, 61, 62, 67})
        EXPECT_TRUE(types.count(t)) << "the sample has no element of type " << t;
}

// Sub-floors nested Depth levels below the minimal model's floor 1.
std::string NestedSubFloors(int Depth) {
    // Built from the inside out: with Depth 3 the text for floor 103 is made first, then wrapped
    // by 102 and that by 101. The ids start at 101 and so do not clash with floor 1.
    std::string inner;
    for (int d = Depth; d >= 1; --d) {
        const std::string id = std::to_string(100 + d);
        // On the first pass inner is still empty, so the deepest floor gets no subFloors key.
        inner = R"({"id": )" + id + R"(, "number": ")" + id + R"(", "height": 1, "elevation": 1)" +
                (inner.empty() ? "" : R"(, "subFloors": [)" + inner + "]") + "}";
    }
    return With(R"("subFloors": [{"id": 2, "number": "2", "height": 1.5, "elevation": 4.5}])",
                R"("subFloors": [)" + inner + "]");
}

TEST(BuildingModel, HostileFilesGiveAClearErrorNamingFileAndPlace) {
    struct Case {
        const char* What;
        std::string Text;
        std::string Message;
    };
    // The limits act at different stages. 1e308 fits a double and is refused by the range of its
    // field, with the field named; 1e309 fits no double and is refused while the text is parsed,
    // with a byte position instead. Likewise each sub-floor adds an array and an object: 40 levels
    // stay under the 256 of the parser and meet the limit of 32 floors, while 1000 levels fail in
    // the parser.
    const Case cases[] = {
        {"an arc whose radius squared overflows",
         With("[[0, 0, 0, 0], [6000, 0]]", "[[0, 0, 1e155, 1], [6000, 0]]"),
         "m.json: floors[0].objects[1].polyline.axis[0][2]: the number 1e+155 is outside -1e7 to 1e7"},
        {"a coordinate of 1e308", With("[400, 0]", "[1e308, 0]"),
         "floors[0].objects[0].section.outline[1][0]: the number 1e+308 is outside"},
        {"a floor height of 1e308", With(R"("height": 3.0)", R"("height": 1e308)"),
         "m.json: floors[0].height: the number 1e+308 is outside -1e5 to 1e5 metres"},
        {"a floor elevation of -1e308", With(R"("elevation": 3.0)", R"("elevation": -1e308)"),
         "floors[0].elevation: the number -1e+308 is outside"},
        {"a negative floor height", With(R"("height": 1.5)", R"("height": -1.5)"),
         "floors[0].subFloors[0].height: a floor height cannot be negative (-1.5)"},
        {"a number beyond a double", With(R"("width": 200)", R"("width": 1e309)"),
         "m.json: the number 1e309 is out of range (at byte"},
        {"a negative number beyond a double", With("[400, 0]", "[-1e400, 0]"),
         "m.json: the number -1e400 is out"},
        {"sub-floors nested deeper than the host reads", NestedSubFloors(40),
         "subFloors[0].subFloors: sub-floors nested more than 32 levels deep"},
        {"sub-floors nested a thousand deep", NestedSubFloors(1000),
         "m.json: values nested more than 256 levels"},
        {"arrays nested a million deep", std::string(1000000, '['),
         "m.json: values nested more than 256 levels"},
        {"a text longer than a name can be",
         With(R"("name": "KZ1")", R"("name": ")" + std::string(70000, 'x') + "\""),
         "floors[0].entities[0].name: a text of more than 65536 bytes"},
        {"a user-data file that climbs out",
         With(R"("currentFloor": 1,)", R"("currentFloor": 1, "userDataFile": "../u.json",)"),
         "m.json: userDataFile: \"../u.json\" is not a plain file name beside the model file"},
        {"a user-data file anywhere on the disk",
         With(R"("currentFloor": 1,)", R"("currentFloor": 1, "userDataFile": "/tmp/u.json",)"),
         "userDataFile: \"/tmp/u.json\" is not a plain file name"},
        {"a user-data file in a folder of its own",
         With(R"("currentFloor": 1,)", R"("currentFloor": 1, "userDataFile": "data\\u.json",)"),
         "is not a plain file name"},
        {"a user-data file with no name",
         With(R"("currentFloor": 1,)", R"("currentFloor": 1, "userDataFile": "..",)"),
         "userDataFile: \"..\" is not a plain file name"},
    };
    for (const Case& c : cases) {
        // Adds the description of the case to any failure reported in this round of the loop.
        SCOPED_TRACE(c.What);
        try {
            ParseBuildingModel(c.Text, "m.json");
            ADD_FAILURE() << "accepted; expected: " << c.Message;
        } catch (const EModelFileError& e) {
            EXPECT_NE(std::string(e.what()).find(c.Message), std::string::npos) << e.what();
        }
    }
    // The deepest nesting the host reads is read.
    EXPECT_EQ(ParseBuildingModel(NestedSubFloors(32), "m.json").AllFloors().size(), 33u);
    // The counterpart of the refused names above: a plain file name is accepted and kept as given.
    EXPECT_EQ(ParseBuildingModel(
                  With(R"("currentFloor": 1,)", R"("currentFloor": 1, "userDataFile": "u.json",)"), "m.json")
                  .UserDataFile,
              "u.json");
}

TEST(BuildingModel, FilesThatCannotBeReadAndBadUserDataNameTheFile) {
    const auto dir = std::filesystem::temp_directory_path() / "rebar-host-hostile-files";
    // Clears what an earlier, broken-off run may have left, so that missing.json is sure to be
    // missing.
    std::filesystem::remove_all(dir);
    // Makes a directory with a file's name, for the case where the path exists but is not a file.
    std::filesystem::create_directories(dir / "folder.json");
    const std::string user = (dir / "user.json").string();
    // The stream is a temporary, destroyed at the end of this statement, so the text is flushed
    // and the file closed before it is read below.
    std::ofstream(user) << R"({"lights": [{"LightId": 1e309}]})";
    struct Case {
        std::function<void()> Read;
        std::string Message;
    };
    // The lambdas capture dir and user by reference and run only inside this test, while both
    // still exist.
    const Case cases[] = {
        {[&] { ReadBuildingModel((dir / "missing.json").string()); },
         "missing.json: cannot be opened: No such file"},
        {[&] { ReadBuildingModel((dir / "folder.json").string()); }, "folder.json: is not a file"},
        {[&] { ReadUserDataFile(user); }, "user.json: the number 1e309 is out of range (at byte "},
    };
    for (const Case& c : cases) {
        try {
            c.Read();
            ADD_FAILURE() << "accepted; expected: " << c.Message;
        } catch (const EModelFileError& e) {
            EXPECT_NE(std::string(e.what()).find(c.Message), std::string::npos) << e.what();
        }
    }
    std::filesystem::remove_all(dir);
}

TEST(BuildingModel, FloorsAreFoundByIdAndAfterTheFloorListChanges) {
    // The floors form one chain: 1 holds 101, which holds 102, which holds 103.
    TBuildingModel m = ParseBuildingModel(NestedSubFloors(3), "m.json");
    ASSERT_NE(m.FindFloor(103), nullptr);
    EXPECT_EQ(m.FindFloor(103)->NumberText, "103");
    // Compares addresses: the look-up must give the floor in the model itself, not an equal one.
    EXPECT_EQ(m.FindFloor(1), &m.Floors[0]);
    // Floors added, moved and removed after the first look-up are found where they are now.
    TFloorData extra;
    extra.ID = 50;
    // The index keeps places, and this shifts them: floor 1 was at place 0, where floor 50 now
    // stands, and the path to 103 now begins with 1 instead of 0. A remembered place must be
    // checked before it is believed.
    m.Floors.insert(m.Floors.begin(), extra);
    EXPECT_EQ(m.FindFloor(50), &m.Floors[0]);
    EXPECT_EQ(m.FindFloor(1), &m.Floors[1]);
    EXPECT_EQ(m.FindFloor(103)->ID, 103);
    // Takes away 101 and with it 102 and 103, so their remembered paths lead nowhere and the
    // look-ups must answer nullptr.
    m.Floors[1].SubFloors.clear();
    EXPECT_EQ(m.FindFloor(103), nullptr);
    EXPECT_EQ(m.FindFloor(101), nullptr);
    // The index is copied along with the floors. As it holds places and not pointers, the copy
    // must find its own floor and not the one in m.
    const TBuildingModel copy = m;
    EXPECT_EQ(copy.FindFloor(1), &copy.Floors[1]);
}

TEST(BuildingModel, ObjectsEntitiesAndParentFloorsAreFoundAfterTheListsChange) {
    TBuildingModel m = ParseBuildingModel(MinimalModel, "m.json");
    // This reference stays valid because only the lists inside the floor change below, never
    // m.Floors.
    TFloorData& f = m.Floors[0];
    EXPECT_EQ(f.FindObject(11), &f.Objects[1]);
    EXPECT_EQ(f.FindEntity(2), &f.Entities[1]);
    EXPECT_EQ(f.FindObject(12), nullptr);
    // An id changed in place, an object added and one removed after the first look-ups.
    f.Objects[0].ID = 30;
    EXPECT_EQ(f.FindObject(30), &f.Objects[0]);
    EXPECT_EQ(f.FindObject(10), nullptr);
    f.Objects.push_back(f.Objects[1]);
    // The added object is a copy of object 11, so it gets an id of its own before the next
    // look-up.
    f.Objects.back().ID = 12;
    EXPECT_EQ(f.FindObject(12), &f.Objects[2]);
    // Moves object 11 from place 1 to 0 and leaves object 12 at place 1, where 11 was last found.
    f.Objects.erase(f.Objects.begin());
    EXPECT_EQ(f.FindObject(11), &f.Objects[0]);
    EXPECT_EQ(f.FindObject(30), nullptr);
    // Entity 2 was found at place 1, which is now past the end of the list, so a remembered place
    // needs a bounds check too.
    f.Entities.erase(f.Entities.begin());
    EXPECT_EQ(f.FindEntity(2), &f.Entities[0]);
    EXPECT_EQ(f.FindEntity(1), nullptr);

    EXPECT_EQ(m.ParentOf(m.FindFloor(2)), &m.Floors[0]);
    EXPECT_EQ(m.ParentOf(&m.Floors[0]), nullptr);
    EXPECT_EQ(m.ParentOf(nullptr), nullptr);
    // A copy with the same id, 2, as a real sub-floor. It has no parent in the model, so ParentOf
    // must go by the address of the floor and not by its id alone.
    const TFloorData stranger = m.Floors[0].SubFloors[0];
    EXPECT_EQ(m.ParentOf(&stranger), nullptr);
}

} // namespace
} // namespace rebarhost
