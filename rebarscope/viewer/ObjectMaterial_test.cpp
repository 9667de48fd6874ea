// The element materials: the four properties and their checks, the host round trips of one type's row,
// the support folder, and the rows applied to the sample building as it is drawn.
#include "rebarscope/viewer/ObjectMaterial.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include <unistd.h>

#include "hosts/rebar-host/picture/BuildingPicture.h"
#include "platform/vcl/Forms.h"
#include "platform/win32/CodePage.h"
#include "platform/win32/System.h"
#include "platform/win32/testing/HeadlessTest.h"
#include "rebarscope/model/PropCodes.h"
#include "rebarscope/model/testing/UserDataHost.h"
#include "rebarscope/viewer/SupportDir.h"

namespace rebarscope {
namespace {

namespace fs = std::filesystem;
using rebarhost::TCallFault;

// A folder of the test's own, removed afterwards; names are given in the system code page.
class TempTree {
public:
    // The process id and the test's name keep parallel runs and different tests apart. The name
    // comes from the running test, so a TempTree can be built only while one runs.
    const fs::path Root =
        fs::path(::testing::TempDir()) / ("materials-" + std::to_string(getpid()) + "-" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    TempTree() {
        // A folder left behind by an earlier run with the same process id could supply files the
        // test expects to be missing.
        fs::remove_all(Root);
        fs::create_directories(Root);
    }
    ~TempTree() { fs::remove_all(Root); }
    // The folder path in the system code page, ending with "/".
    std::string Dir(const std::string& Relative = "") const {
        // Asking for a path also creates the folder, and several tests call Dir for that effect
        // alone.
        fs::create_directories(Root / win32::AnsiToUtf8(Relative));
        std::string s = win32::Utf8ToAnsi((Root / win32::AnsiToUtf8(Relative)).string());
        // Callers append file names directly, so the slash must be there. An empty Relative
        // already yields one, and the test keeps it from being doubled.
        if (s.back() != '/') s += '/';
        return s;
    }
    void File(const std::string& Relative) const {
        const fs::path p = Root / win32::AnsiToUtf8(Relative);
        fs::create_directories(p.parent_path());
        // Two bytes are enough: the code under test looks at whether the file exists and never
        // loads an image from it.
        std::ofstream(p) << "BM";
    }
};

// The process's program path, for the time of one scope.
class ProgramAt {
public:
    explicit ProgramAt(const std::string& Path) {
        // The path is captured by value, because the argument may be a temporary that is gone when
        // the service is asked.
        win32::Services().ProgramPath = [Path] { return Path; };
    }
    // This clears the override instead of bringing back an earlier one, so two of these scopes
    // must not overlap.
    ~ProgramAt() { win32::Services().ProgramPath = nullptr; }
};

// --- the four properties -----------------------------------------------------------------------------

class MaterialProps : public ::testing::Test, public testing::UserDataHost {
public:
    // The user number 7 is passed on purpose, to show that it is ignored. Server() comes from a
    // base class, which is already built when this initialiser runs.
    std::unique_ptr<TMaterialProp> Prop = std::make_unique<TMaterialProp>(Server(), 7, nullptr, nullptr);
    ~MaterialProps() override { Prop.reset(); }

    TPropInfo Info(int32_t Index) {
        TPropInfo i;
        Prop->GetPropInfo(Index, i);
        return i;
    }
    std::vector<std::string> Values() {
        std::vector<std::string> v;
        for (int32_t i = 0; i < Prop->GetCount(); ++i)
            v.push_back(Info(i).Value);
        return v;
    }
    // The type's row as a new host reads it from the user-data file: material, colours, fineness, visible.
    std::vector<std::string> Stored(int32_t EntType) const {
        vcl::TClientDataSet t;
        // No row gives an empty vector, which the tests compare against to show that the host
        // stored nothing for the type.
        if (!testing::FindRow(t, Reread().Materials, "EntId", {EntType})) return {};
        std::vector<std::string> v;
        for (const char* f : {"MaterialId", "ForegroundColor", "BackgroundColor", "Slice", "Visible"})
            v.push_back(t.FieldByName(f).AsString());
        return v;
    }
};

// Checks what the constructor leaves behind: one read per entity type, no writes, and four
// properties with blank values until a type is loaded.
TEST_F(MaterialProps, FourPropertiesWithTheirCaptionsKindsAndTheBuiltInMaterials) {
    EXPECT_EQ(Prop->UserID, 0) << "every material row belongs to user 0";
    EXPECT_EQ(User->Writes(), std::vector<std::string>{});
    // One request for each type from 0 to 255, whether or not the type has a row.
    EXPECT_EQ(std::count(User->Calls.begin(), User->Calls.end(), "Get3DEntMaterial"), 256);
    ASSERT_EQ(Prop->GetCount(), 4);
    struct Row {
        const char* Field;
        const char* Caption;
        uint8_t Kind;
        bool ReadOnly;
    };
    const Row rows[] = {{"MaterialId", "材质", 1, true},
                        {"ForegroundColor", "前景色", 7, false},
                        {"BackgroundColor", "后景色", 7, false},
                        {"Slice", "细度", 0, false}};
    for (int32_t i = 0; i < 4; ++i) {
        const TPropInfo p = Info(i);
        EXPECT_EQ(Prop->Props.Strings(i), rows[i].Field);
        EXPECT_EQ(p.Id, i);
        EXPECT_EQ(p.Caption, rows[i].Caption);
        EXPECT_EQ(p.Kind, rows[i].Kind);
        EXPECT_EQ(p.ReadOnly, rows[i].ReadOnly);
        EXPECT_EQ(p.Extra, 2);
        EXPECT_EQ(p.Level, 0);
        EXPECT_EQ(Prop->GetLevel(i), 0);
        EXPECT_TRUE(p.Shown);
        EXPECT_TRUE(p.Expanded);
        EXPECT_EQ(p.NameColor, 0);
        EXPECT_EQ(p.Value, "");
        EXPECT_EQ(p.PickList, i == 0 ? MaterialPickList : "");
    }
    // Index 4 is the first one past the four properties.
    EXPECT_THROW(Info(4), vcl::EStringListError);

    // One "number:name" line per material, carriage returns between them.
    std::vector<std::string> lines;
    std::string line;
    // The list ends without a carriage return, so one is added here to close the last line;
    // without it the loop would collect 31 lines instead of 32.
    for (char c : MaterialPickList + "\r") {
        if (c != '\r') {
            line += c;
            continue;
        }
        lines.push_back(line);
        line.clear();
    }
    ASSERT_EQ(lines.size(), 32u);
    EXPECT_EQ(lines[0], "0:无材质");
    EXPECT_EQ(lines[10], "10:钢铁");
    EXPECT_EQ(lines[15], "15:海棉");
    EXPECT_EQ(lines[31], "31:砖墙粗");
    EXPECT_EQ(MaterialPickList.find('\n'), std::string::npos);

    // The property interface is offered; the object counts no references.
    IProp* viaQuery = nullptr;
    ASSERT_EQ(Prop->QueryInterface(IProp::uuid, reinterpret_cast<void**>(&viaQuery)), S_OK);
    EXPECT_EQ(viaQuery, static_cast<IProp*>(Prop.get()));
    // Prop still owns the object and goes on using it after this call, so Release must not destroy
    // it.
    viaQuery->Release();
    // The pointer starts out non-null so that the reset to null on a refused interface can be
    // seen.
    void* none = reinterpret_cast<void*>(1);
    EXPECT_EQ(Prop->QueryInterface(IUserDataSvr::uuid, &none), E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);
}

// The cases cover blank text, signed and hexadecimal integers, surrounding spaces, a fraction,
// plain letters, and the indexes just outside the range, 4 and -1.
TEST_F(MaterialProps, ValuesAreCheckedAsBlankOrIntegerAndStoredOnlyForAProperty) {
    struct Case {
        int32_t Index;
        const char* Value;
        bool Ok;
    };
    const Case cases[] = {
        {0, "", true},     {0, "10", true},   {1, "16777215", true}, {2, "-16777211", true}, {2, "$FF", true},
        {3, "1.5", false}, {3, "abc", false}, {3, " 7 ", true},      {4, "1", false},        {-1, "1", false},
    };
    for (const Case& c : cases) {
        std::string err;
        EXPECT_EQ(Prop->CheckValue(c.Index, c.Value, err), c.Ok) << c.Index << " '" << c.Value << "'";
        EXPECT_EQ(err, "");
    }
    EXPECT_TRUE(Prop->SetValue(3, "250"));
    EXPECT_FALSE(Prop->SetValue(7, "1"));
    EXPECT_FALSE(Prop->SetValue(-1, "1"));
    // The two refused calls left the other values blank; only index 3 took its text.
    EXPECT_EQ(Values(), (std::vector<std::string>{"", "", "", "250"}));
    Prop->EditProp(0);
    Prop->SetExpanded(0, false);
    // SetExpanded was asked for false and the flag is still true: the properties do not fold.
    EXPECT_TRUE(Info(0).Expanded);
}

// "32" is one past the last material, and "010" would equal 10 as a number but fails because the
// lookup compares text.
TEST(MaterialNames, TheFileOfAMaterialIsItsNameFollowedByBmp) {
    const std::pair<const char*, const char*> cases[] = {
        {"0", "无材质.bmp"}, {"10", "钢铁.bmp"}, {"31", "砖墙粗.bmp"}, {"32", ""}, {"", ""},
        {"-1", ""},          {"abc", ""},        {"010", ""},
    };
    for (const auto& [id, file] : cases)
        EXPECT_EQ(MaterialFileName(id), file) << id;
    EXPECT_EQ(NoMaterialFileName, "无材质.bmp");
}

// --- one type's row at the host ----------------------------------------------------------------------

TEST_F(MaterialProps, ATypeWithoutARowGetsTheDefaultRowAtTheHostAndLoadsIt) {
    // The case means something only if the host has no row for beams yet, so that is made sure of
    // first.
    ASSERT_EQ(Stored(EntType::Beam), std::vector<std::string>{});
    EXPECT_TRUE(Prop->LoadType(EntType::Beam));
    // Loading wrote exactly once, to add the row; no update follows the addition.
    EXPECT_EQ(User->Writes(), std::vector<std::string>{"Add3DEntMaterial"});
    EXPECT_EQ(Values(), (std::vector<std::string>{"0", "16777215", std::to_string(vcl::clWindow), "100"}));
    EXPECT_EQ(Stored(EntType::Beam),
              (std::vector<std::string>{"0", "16777215", std::to_string(vcl::clWindow), "100", "True"}));
    EXPECT_FALSE(Prop->Materials.Filtered());

    // The row is there now: loading it again asks the host nothing.
    User->Calls.clear();
    EXPECT_TRUE(Prop->LoadType(EntType::Beam));
    // The second load is served from the table alone, without even a read at the host.
    EXPECT_EQ(User->Calls, std::vector<std::string>{});
}

TEST_F(MaterialProps, SavedValuesReachTheFileAndBlankOnesTakeTheDefaults) {
    Prop->LoadType(EntType::Column);
    Prop->SetValue(0, "10");
    // The spaces are there to be trimmed: the file must hold "255".
    Prop->SetValue(1, " 255 ");
    Prop->SetValue(2, "");
    Prop->SetValue(3, "");
    Prop->SaveType(EntType::Column, false);
    // The sample already has a row for columns, so loading added nothing and the save is the
    // single write.
    EXPECT_EQ(User->Writes(), std::vector<std::string>{"Update3DEntMaterial"});
    EXPECT_EQ(Stored(EntType::Column),
              (std::vector<std::string>{"10", "255", std::to_string(vcl::clWindow), "100", "False"}));
    // LoadType answers the row's visibility, here the false that was just saved.
    EXPECT_FALSE(Prop->LoadType(EntType::Column));
    EXPECT_EQ(Values(), (std::vector<std::string>{"10", "255", std::to_string(vcl::clWindow), "100"}));

    // Only the visibility changes; the values stay as stored.
    Prop->SetVisible(EntType::Column, true);
    EXPECT_EQ(Stored(EntType::Column),
              (std::vector<std::string>{"10", "255", std::to_string(vcl::clWindow), "100", "True"}));
    EXPECT_TRUE(Prop->LoadType(EntType::Column));
}

// Three kinds of failure are tried in turn: a value that cannot be converted, a host that answers
// False, and a host call that fails.
TEST_F(MaterialProps, ABadValueOrARefusingHostLeavesHostAndTableAsTheyWere) {
    Prop->LoadType(EntType::Column);
    const std::vector<std::string> before = Stored(EntType::Column);
    User->Calls.clear();
    Prop->SetValue(3, "1.5");
    EXPECT_THROW(Prop->SaveType(EntType::Column, false), vcl::EConvertError);
    // The conversion raises before the host is asked, so not even an attempted write is recorded.
    EXPECT_EQ(User->Writes(), std::vector<std::string>{});

    // The value is made valid first, so that the next exception comes from the host's refusal and
    // not from the conversion.
    Prop->SetValue(3, "120");
    Fault("Update3DEntMaterial", TCallFault::cfFalse, "只读");
    EXPECT_THROW(Prop->SaveType(EntType::Column, false), EHostRefused);
    EXPECT_THROW(Prop->SetVisible(EntType::Column, false), EHostRefused);
    Fault("Add3DEntMaterial", TCallFault::cfFail, "断开");
    EXPECT_ANY_THROW(Prop->LoadType(EntType::Beam));
    NoFaults();
    EXPECT_EQ(Stored(EntType::Column), before);
    EXPECT_EQ(Stored(EntType::Beam), std::vector<std::string>{});
    // Loading again replaces the rejected 120 by the table's 100: the edit had lived in the
    // property alone and never reached the row.
    EXPECT_TRUE(Prop->LoadType(EntType::Column));
    EXPECT_EQ(Values()[3], "100");
    // The guard in LoadType lifts the filter on the failing path as well.
    EXPECT_FALSE(Prop->Materials.Filtered());
}

TEST(MaterialLoad, AFailingReadEndsTheConstructor) {
    // The host is built locally rather than through the fixture, whose Prop would already be
    // constructed before the fault could be set.
    testing::UserDataHost host;
    host.Fault("Get3DEntMaterial", TCallFault::cfFail, "断开");
    EXPECT_ANY_THROW(TMaterialProp(host.Server(), 0, nullptr, nullptr));
}

// --- the entity-type tree -----------------------------------------------------------------------------

class MaterialTree : public win32::testing::HeadlessTest, public testing::UserDataHost {
public:
    vcl::TOwnedPtr<vcl::TForm> Form;
    TRichTreeView* Tree = nullptr;
    std::unique_ptr<TMaterialProp> Prop;
    std::vector<std::string> Changed;

    void SetUp() override {
        HeadlessTest::SetUp();
        Prop = std::make_unique<TMaterialProp>(Server(), 0, Host->EntGroupDicts(), nullptr);
        Form = vcl::CreateOwned<vcl::TForm>(nullptr);
        Tree = new TRichTreeView(Form.get());
        Tree->SetParent(Form.get());
        Tree->SetBounds(0, 0, 240, 400);
        Tree->SetAllowGrayed(true);
        Tree->SetAuto3DCheck(true);
        Tree->SetCheckboxes(true);
        Form->Show();
        // The tree is filled before OnStateChanged is attached, so Changed records nothing from
        // the filling.
        Prop->FillTree(Tree);
        Tree->OnStateChanged = [this](vcl::TObject*, vcl::TTreeNode* n) { Changed.push_back(n->Text); };
    }
    void TearDown() override {
        // The form and its tree go first, while the material object and the host behind it still
        // exist.
        Form.reset();
        Prop.reset();
        HeadlessTest::TearDown();
    }
    vcl::TTreeNode* NodeOf(int32_t Type) {
        for (vcl::TTreeNode* n = Tree->Items().GetFirstNode(); n; n = n->GetNext())
            if (n->Level() == 1 && reinterpret_cast<intptr_t>(n->Data) == Type) return n;
        // Raising here ends a test that asks for an absent type with a clear message instead of a
        // null pointer.
        throw std::out_of_range("no node of type " + std::to_string(Type));
    }
    bool StoredVisible(int32_t Type) const {
        vcl::TClientDataSet t;
        // EXPECT is used because ASSERT returns without a value and cannot stand in a function
        // that returns one.
        EXPECT_TRUE(testing::FindRow(t, Reread().Materials, "EntId", {Type})) << Type;
        return t.FieldByName("Visible").AsBoolean();
    }
};

TEST_F(MaterialTree, TheHostFillsTheTreeAndTheTicksFollowTheRows) {
    vcl::TTreeNode* root = Tree->Items().GetFirstNode();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->Text, "所有构件");
    EXPECT_GT(root->Count(), 10);
    EXPECT_EQ(NodeOf(EntType::Beam)->ImageIndex, EntType::Beam);

    // The sample's user data holds a visible row for columns only; the others keep their state.
    Prop->LoadType(EntType::Slab);
    // Loading gave slabs a visible default row and this hides it, so the three cases are a visible
    // row, a hidden row and none at all.
    Prop->SetVisible(EntType::Slab, false);
    Changed.clear();
    Prop->SetTreeChecks(Tree);
    // Columns go from unticked to ticked. Slabs were unticked already and beams have no row, so
    // neither raises an event.
    EXPECT_EQ(Changed, std::vector<std::string>{"柱"}) << "only a change is told";
    EXPECT_TRUE(Tree->IsNodeChecked(NodeOf(EntType::Column)));
    EXPECT_FALSE(Tree->IsNodeChecked(NodeOf(EntType::Slab)));
    EXPECT_FALSE(Tree->IsNodeChecked(NodeOf(EntType::Beam)));
    // One ticked type among unticked ones turns the root grey.
    EXPECT_EQ(Tree->GetNodeState(root), rcGrayed);
    EXPECT_FALSE(Prop->Materials.Filtered());
}

TEST_F(MaterialTree, ANodeLoadsItsRowAndSavesItsValuesAndTick) {
    vcl::TTreeNode* beam = NodeOf(EntType::Beam);
    Prop->LoadNode(beam);
    EXPECT_EQ(User->Writes(), std::vector<std::string>{"Add3DEntMaterial"});
    EXPECT_TRUE(Tree->IsNodeChecked(beam)) << "a new row is visible";
    // The tick went through the tree's normal path, so the handler heard of it once.
    EXPECT_EQ(Changed, std::vector<std::string>{"梁"});
    TPropInfo info;
    Prop->GetPropInfo(3, info);
    EXPECT_EQ(info.Value, "100");

    // Unticked by the user's click, then saved: the file holds it hidden with the new fineness.
    Prop->SetValue(3, "80");
    Tree->SetNodeState(beam, rcUnchecked);
    // SaveNode takes the tick from the node but the values from the properties, which still hold
    // the beam's row with the new 80.
    Prop->SaveNode(beam);
    EXPECT_FALSE(StoredVisible(EntType::Beam));
    Prop->LoadNode(beam);
    Prop->GetPropInfo(3, info);
    EXPECT_EQ(info.Value, "80");
    EXPECT_FALSE(Tree->IsNodeChecked(beam));

    // A grey tick is no tick.
    Tree->BeginStateUpdate();
    // Set between Begin and End, the grey state does not reach the handler.
    Tree->SetNodeState(beam, rcGrayed);
    Tree->EndStateUpdate();
    Prop->LoadType(EntType::Beam);
    // The stored row is made visible first; otherwise a false result after saving the grey tick
    // could be left over from the earlier save.
    Prop->SetVisible(EntType::Beam, true);
    Prop->SaveNode(beam);
    EXPECT_FALSE(StoredVisible(EntType::Beam));

    // The root and nil send nothing.
    User->Calls.clear();
    // The root carries type 0, which SaveNode passes over.
    Prop->SaveNode(Tree->Items().GetFirstNode());
    Prop->SaveNode(nullptr);
    Prop->LoadNode(nullptr);
    EXPECT_EQ(User->Calls, std::vector<std::string>{});
}

TEST_F(MaterialTree, WithoutTheGroupDictionaryTheTreeStaysEmpty) {
    TMaterialProp bare(Server(), 0, nullptr, nullptr);
    // The fixture's host has already filled the tree. Emptying it first makes the final count of
    // zero show that nothing was added.
    Tree->Items().Clear();
    bare.FillTree(Tree);
    bare.FillTree(nullptr);
    bare.SetTreeChecks(nullptr);
    EXPECT_EQ(Tree->Items().Count(), 0);
}

// --- the support folder ------------------------------------------------------------------------------

TEST(SupportFolder, IsBesideTheProgramFolderWhateverItsNameAndMatchedInAnyCase) {
    // Folder "a" holds the name in other letter case, "b" lacks it, "c" has both spellings and "d"
    // has a file of that name. Case "c" needs a file system that tells upper from lower case.
    TempTree t;
    const std::string root = t.Dir();
    t.Dir("a/Bin");
    t.Dir("a/SUPPORT/3DMaterial");
    t.Dir("b/HostProgram");
    t.Dir("c/程序");
    t.Dir("c/Support");
    t.Dir("c/support");
    t.File("d/support");
    t.Dir("d/x");
    struct Case {
        std::string AppDir, Name, Support;
    };
    const Case cases[] = {
        {root + "a/Bin/", "support", root + "a/SUPPORT/"},
        {root + "a/Bin", "Support", root + "a/SUPPORT/"},
        // A folder name longer than three letters still gives its parent.
        {root + "b/HostProgram/", "support", root + "b/support/"},
        // Both spellings present: the one asked for.
        {root + "c/程序/", "Support", root + "c/Support/"},
        {root + "c/程序/", "support", root + "c/support/"},
        // A file of that name is not the folder.
        {root + "d/x/", "support", root + "d/support/"},
        {"/", "support", "/support/"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SupportDirOf(c.AppDir, c.Name), c.Support) << c.AppDir;

    // The service takes the path of the program file; its folder, a/Bin, is the one whose sibling
    // is looked up.
    ProgramAt program(root + "a/Bin/host");
    EXPECT_EQ(GetSupportDir(), root + "a/SUPPORT/");
    EXPECT_EQ(GetMaterialDir(), root + "a/SUPPORT/3DMaterial/");
    t.File("a/SUPPORT/3DMaterial/钢铁.bmp");
    EXPECT_TRUE(FileExists(GetMaterialDir() + "钢铁.bmp"));
    EXPECT_FALSE(FileExists(GetMaterialDir() + "无材质.bmp"));
    EXPECT_FALSE(FileExists(GetMaterialDir())) << "a folder is no file";
    EXPECT_FALSE(FileExists(""));
}

// --- the rows applied to the sample building ---------------------------------------------------------

std::string SampleModelPath() {
    // Without the environment variable the sample is looked for below the current folder.
    const char* root = std::getenv("PROJECT_SOURCE_DIR");
    return std::string(root ? root : ".") + "/samples/building.json";
}

class AppliedMaterials : public ::testing::Test {
public:
    // The sample model in a folder of its own, so its user-data file is written there and not beside the
    // sample; the host program runs from "bin" beside the "Support" folder.
    TempTree Tree;
    // The order of these members matters: the paths are made from Tree, so it is declared first
    // and, being destroyed last, removes the folder after the rest is gone.
    std::string ModelPath = Tree.Dir("model") + "building.json";
    ProgramAt Program{Tree.Dir("bin") + "host"};
    std::unique_ptr<rebarhost::TBuildingPicture> P;
    std::unique_ptr<TMaterialProp> Prop;

    AppliedMaterials() {
        // The material folder starts empty, so material 0's texture counts as missing until a test
        // puts the file there.
        Tree.Dir("Support/3DMaterial");
        fs::copy_file(SampleModelPath(), win32::AnsiToUtf8(ModelPath));
        P = std::make_unique<rebarhost::TBuildingPicture>(ModelPath);
        Prop = std::make_unique<TMaterialProp>(P->Host().UserDataSvr(), 0, P->Host().EntGroupDicts(),
                                               P->Container().FloorObjects.get());
    }
    ~AppliedMaterials() override {
        // Prop holds the host's server and a plain pointer to the floor objects, so it goes before
        // the picture that provides them.
        Prop.reset();
        EXPECT_TRUE(P->Close().empty());
    }

    T3DObjects* Objects(int32_t FloorNo, uint8_t Type) {
        T3DObjects* objs = P->Container().FloorObjects->GetObjects(FloorNo, Type);
        // A missing object list fails the test by an exception, so callers can use the answer
        // without testing it.
        if (!objs) throw std::out_of_range("no objects of type " + std::to_string(Type));
        return objs;
    }
    // Every object of the type on every storey, with its descendants.
    std::vector<glscene::TGLBaseSceneObject*> All(uint8_t Type) {
        std::vector<glscene::TGLBaseSceneObject*> all;
        // A std::function is used so that the lambda can call itself for the children.
        std::function<void(glscene::TGLBaseSceneObject*)> add = [&](glscene::TGLBaseSceneObject* o) {
            all.push_back(o);
            for (int32_t i = 0; i < o->Count(); ++i)
                add(o->Children(i));
        };
        T3DFloorObjects& f = *P->Container().FloorObjects;
        for (int32_t i = 0; i < f.GetCount(); ++i)
            if (T3DObjects* objs = f.GetObjects(f.GetFloorNo(i), Type))
                for (int32_t k = 0; k < objs->GetCount(); ++k)
                    add(objs->Items(k));
        return all;
    }
    void SetRow(uint8_t Type, int32_t Material, bool Visible) {
        // Loading first makes the colours and fineness sent back the type's own, so a save changes
        // just the material and the visibility.
        Prop->LoadType(Type);
        Prop->SetValue(0, std::to_string(Material));
        Prop->SaveType(Type, Visible);
    }
    // The nearest column of the top storey (south-west), half way up, in the picture.
    std::pair<int32_t, int32_t> NearestColumnPixel() {
        T3DObjects* cols = Objects(3, EntType::Column);
        glscene::TVector3 best = rebarhost::WorldBoxOf(*cols->Items(0)).Centre();
        for (int32_t i = 1; i < cols->GetCount(); ++i) {
            const glscene::TVector3 c = rebarhost::WorldBoxOf(*cols->Items(i)).Centre();
            // The smallest sum of X and Y marks the south-west corner: a centre at (1, 2) with sum
            // 3 beats one at (4, 0) with sum 4.
            if (c.X + c.Y < best.X + best.Y) best = c;
        }
        return P->PixelOf(best);
    }
};

bool IsRed(uint32_t Pixel) {
    // The limits leave room for shading: (180, 40, 40) counts as red, while (140, 40, 40) is too
    // dark.
    return PixelRed(Pixel) > 150 && PixelGreen(Pixel) < 60 && PixelBlue(Pixel) < 60;
}

TEST_F(AppliedMaterials, AnInvisibleTypeVanishesFromThePictureWithItsChildren) {
    ASSERT_TRUE(P->Built());
    const Picture before = P->Render(480, 360);
    // The pixel is worked out once and used for all three pictures, so they are compared at the
    // same spot.
    const auto [x, y] = NearestColumnPixel();
    // If the column were not visible here, its absence later would prove nothing.
    ASSERT_TRUE(IsRed(before.Pixel(x, y))) << std::hex << before.Pixel(x, y);

    SetRow(EntType::Column, 0, false);
    SetRow(EntType::Window, 0, false);
    // Walls have no row: whatever their objects show stays.
    glscene::TGLBaseSceneObject* wall = Objects(1, EntType::Wall)->Items(0);
    // The wall is hidden by hand as a marker: had Apply treated walls as visible by default, it
    // would show again.
    wall->Visible = false;
    Prop->Apply(nullptr, false);

    const Picture after = P->Render(480, 360);
    WritePng("materials-columns-hidden.png", after);
    EXPECT_FALSE(IsRed(after.Pixel(x, y))) << std::hex << after.Pixel(x, y);
    for (glscene::TGLBaseSceneObject* o : All(EntType::Column))
        EXPECT_FALSE(o->Visible);
    // Windows are groups: the group keeps its own switch, every piece below it is hidden.
    size_t pieces = 0;
    for (glscene::TGLBaseSceneObject* o : All(EntType::Window)) {
        if (dynamic_cast<glscene::TGLDummyCube*>(o)) {
            EXPECT_TRUE(o->Visible);
            continue;
        }
        ++pieces;
        EXPECT_FALSE(o->Visible);
    }
    // Without at least one piece the checks in the loop would have passed without testing
    // anything.
    EXPECT_GT(pieces, 0u);
    EXPECT_FALSE(wall->Visible);
    EXPECT_TRUE(Objects(1, EntType::Wall)->Items(1)->Visible);

    // Forced, every type with a row shows again; the picture has its column back.
    Prop->Apply(nullptr, true);
    // ForceVisible overrides the stored false without changing the row, so a later plain Apply
    // would hide the columns again.
    for (glscene::TGLBaseSceneObject* o : All(EntType::Column))
        EXPECT_TRUE(o->Visible);
    const Picture forced = P->Render(480, 360);
    EXPECT_TRUE(IsRed(forced.Pixel(x, y))) << std::hex << forced.Pixel(x, y);
    EXPECT_FALSE(Prop->Materials.Filtered());
}

TEST_F(AppliedMaterials, TexturesFollowMaterialZerosFileAndAreOnForAnyOtherMaterial) {
    // Grouping cubes are left out because ApplyRow does not touch their texture switch.
    auto textures = [&](uint8_t Type) {
        std::vector<bool> on;
        for (glscene::TGLBaseSceneObject* o : All(Type))
            if (auto* c = dynamic_cast<glscene::TGLCustomSceneObject*>(o))
                if (!dynamic_cast<glscene::TGLDummyCube*>(o)) on.push_back(c->Material().Texture.Enabled);
        return on;
    };
    auto all = [](const std::vector<bool>& v, bool b) {
        // An empty list counts as a failure, so a type without objects cannot pass by accident.
        return !v.empty() && std::all_of(v.begin(), v.end(), [b](bool x) { return x == b; });
    };
    SetRow(EntType::Column, 0, true);
    SetRow(EntType::Beam, 10, true);
    SetRow(EntType::Slab, 99, true); // no such material: the texture is on
    // The columns' textures are switched on beforehand, so finding them off afterwards shows that
    // Apply did it.
    for (glscene::TGLBaseSceneObject* o : All(EntType::Column))
        if (auto* c = dynamic_cast<glscene::TGLCustomSceneObject*>(o))
            c->EditMaterial()->Texture.Enabled = true;

    Prop->Apply(nullptr, false);
    EXPECT_TRUE(all(textures(EntType::Column), false));
    EXPECT_TRUE(all(textures(EntType::Beam), true));
    EXPECT_TRUE(all(textures(EntType::Slab), true));

    // Material 0's file present: its texture is switched on too, and no image is loaded from it.
    Tree.File("Support/3DMaterial/无材质.bmp");
    // The file is looked for anew in each Apply, so the same rows now give a different result.
    Prop->Apply(nullptr, false);
    EXPECT_TRUE(all(textures(EntType::Column), true));

    // An enabled texture without an image leaves the element its colour.
    const Picture pic = P->Render(480, 360);
    const auto [x, y] = NearestColumnPixel();
    EXPECT_TRUE(IsRed(pic.Pixel(x, y))) << std::hex << pic.Pixel(x, y);
}

// Three runs are followed: a full one, one stopped by its own progress handler, and one with no
// floor objects.
TEST_F(AppliedMaterials, ProgressRunsFromStartToEndOneStepPerTopLevelObjectAndEndsOnAFailure) {
    SetRow(EntType::Column, 0, true);
    SetRow(EntType::Beam, 0, true);
    std::vector<std::string> events;
    // The number is deliberately unrelated to the model: Apply announces Total as it stands and
    // does not count the objects beforehand.
    Prop->Total = 42;
    Prop->OnProgressStart = [&](int32_t Max) { events.push_back("start " + std::to_string(Max)); };
    Prop->OnSetProgress = [&](int32_t Pos) { events.push_back(std::to_string(Pos)); };
    Prop->OnProgressEnd = [&] { events.push_back("end"); };
    Prop->OnGetProgress = [&] {
        // Apply reports progress but never asks for it, so a call to this handler is a failure.
        ADD_FAILURE() << "not asked";
        return 0;
    };
    Prop->Apply(nullptr, false);
    const size_t expected = All(EntType::Column).size(); // columns have no children
    size_t beams = 0;
    T3DFloorObjects& f = *P->Container().FloorObjects;
    // Beams are counted at the top level only, in the same way as the progress count, which leaves
    // children out.
    for (int32_t i = 0; i < f.GetCount(); ++i)
        if (T3DObjects* objs = f.GetObjects(f.GetFloorNo(i), EntType::Beam)) beams += objs->GetCount();
    // The two extra events are the start and the end.
    ASSERT_EQ(events.size(), expected + beams + 2);
    EXPECT_EQ(events.front(), "start 42");
    EXPECT_EQ(events.back(), "end");
    // The start takes position 0 and the count begins at 1, so the event at position i must read
    // i.
    for (size_t i = 1; i + 1 < events.size(); ++i)
        EXPECT_EQ(events[i], std::to_string(i));

    // A handler that raises half way: the end is still announced and the table unfiltered.
    events.clear();
    Prop->OnSetProgress = [&](int32_t Pos) {
        if (Pos == 3) throw vcl::Exception("stop");
    };
    EXPECT_THROW(Prop->Apply(nullptr, false), vcl::Exception);
    // This handler records nothing itself, so the list holds just the start and the end that
    // EndApply announces before the exception goes on.
    EXPECT_EQ(events, (std::vector<std::string>{"start 42", "end"}));
    EXPECT_FALSE(Prop->Materials.Filtered());

    // Without floor objects nothing is walked, and the events still come.
    events.clear();
    TMaterialProp bare(P->Host().UserDataSvr(), 0, nullptr, nullptr);
    // The copied handlers still write to the same list, which was cleared above.
    bare.OnProgressStart = Prop->OnProgressStart;
    bare.OnProgressEnd = Prop->OnProgressEnd;
    bare.Apply(nullptr, false);
    // Total was never set on this object, so its initial 0 is announced.
    EXPECT_EQ(events, (std::vector<std::string>{"start 0", "end"}));
}

} // namespace
} // namespace rebarscope
