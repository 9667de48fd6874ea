// The walker models: the MD3 kind from its parameter file, the MD2 kind from its fixed files, and every
// way a model folder can be wrong giving no model and a reason instead of a crash or a file read elsewhere.
#include "rebarscope/viewer/AnimationModel.h"
#include "rebarscope/viewer/testing/TestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "platform/glscene/testing/ActorFiles.h"
#include "platform/glscene/testing/ImageFiles.h"
#include "platform/win32/System.h"
#include "platform/win32/testing/HeadlessTest.h"

namespace rebarscope {
namespace {

namespace fs = std::filesystem;

void WriteAll(const fs::path& p, const std::vector<uint8_t>& bytes) {
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before a loader opens it.
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}
void WriteText(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

// A square of two triangles in two frames, 64 units wide.
glscene::testing::TActorModel Square() {
    // The second frame lowers the top edge from 64 to 32, so the two frames differ. The triangles
    // share the diagonal from vertex 0 to vertex 2, and each vertex has one texture coordinate.
    glscene::testing::TActorModel m;
    m.Frames = {{{0, 0, 0}, {64, 0, 0}, {64, 0, 64}, {0, 0, 64}},
                {{0, 0, 0}, {64, 0, 0}, {64, 0, 32}, {0, 0, 32}}};
    m.Triangles = {{0, 1, 2}, {0, 2, 3}};
    m.TexCoords = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    return m;
}

using TParams = std::map<std::string, std::string>;

TParams GoodParams() {
    // Scale is 0.02 and not the fallback 0.01, so a test can tell a value that was read from one
    // that was replaced.
    return {{"ModelName", "figure.md3"},
            {"SkinName", "figure.jpg"},
            {"Scale", "0.02"},
            {"AnimationName1", "figure_"},
            {"AnimationFileName", "figure.cfg"}};
}

// The model folder lies one level below Root, which leaves room beside it for a file outside the
// folder and for a support folder.
class WalkerModels : public win32::testing::HeadlessTest {
public:
    fs::path Root;
    std::string Folder;

    void SetUp() override {
        HeadlessTest::SetUp();
        Root = testing::TestFolder("walker-models");
        fs::create_directories(Root / "model");
        // The code under test joins names straight onto Folder, so the separator must be there.
        Folder = (Root / "model").string() + "/";
    }
    void TearDown() override {
        // The last test installs a function that captures its fixture; left in place, it would
        // point to a destroyed object in later tests.
        win32::Services().ProgramPath = nullptr;
        HeadlessTest::TearDown();
    }
    // A folder of the MD3 kind with these parameters (a value of "-" leaves the line out).
    void WriteFolder(const TParams& Params) {
        // The three files keep these names whatever Params says, so a test that changes one
        // parameter has only that one wrong.
        WriteAll(Folder + "figure.md3", glscene::testing::WriteMD3(Square()));
        WriteAll(Folder + "figure.jpg",
                 glscene::testing::WriteJPEG(4, 4, std::vector<uint32_t>(16, 0x20C040)));
        // Each line gives first frame, frame count, looping frames and frames per second. The name
        // comes from the remark, so with the prefix "figure_" the first line becomes
        // "figure_walk".
        WriteText(Folder + "figure.cfg", "sex f\n0 2 2 10 // walk\n1 1 1 10 // stand\n");
        std::string text;
        for (const auto& [k, v] : Params)
            if (v != "-") text += k + "=" + v + "\r\n";
        WriteText(Folder + "Params.txt", text);
    }
};

TEST_F(WalkerModels, AFolderOfTheMd3KindGivesALoopingTexturedActorAtItsScale) {
    WriteFolder(GoodParams());
    // Filled beforehand to show that a successful load empties it.
    std::string error = "stale";
    const std::unique_ptr<TQuartoModel> model = LoadWalkerModel(Folder, &error);
    ASSERT_NE(model, nullptr) << error;
    EXPECT_TRUE(error.empty());
    EXPECT_NE(dynamic_cast<TQuake3Model*>(model.get()), nullptr);
    EXPECT_EQ(model->FrameCount(), 2);
    EXPECT_EQ(model->Scale(), (glscene::TVector3{0.02, 0.02, 0.02}));
    EXPECT_EQ(model->Up, (glscene::TVector3{0, 1, 0}));
    // CreateModel first sets 200; 40 shows that LoadModel ran afterwards and replaced it.
    EXPECT_EQ(model->Interval, 40);
    EXPECT_EQ(model->AnimationMode, glscene::aamLoop);
    EXPECT_EQ(model->FrameInterpolation, glscene::afpLinear);
    const glscene::TGLTexture& t = model->Material().Texture;
    EXPECT_TRUE(t.Enabled);
    EXPECT_EQ(t.TextureMode, glscene::tmModulate);
    EXPECT_EQ(t.MinFilter, glscene::miLinear);
    // The width of the JPEG that WriteFolder made, which shows that the picture itself was loaded.
    EXPECT_EQ(t.Image.Width(), 4);
    ASSERT_EQ(model->Animations.Count(), 2);
    EXPECT_NE(model->Animations.FindName("figure_walk"), nullptr);
    // The "stand" line starts at frame 1 of the two frames.
    EXPECT_EQ(model->Animations.FindName("figure_stand")->StartFrame, 1);
    EXPECT_EQ(ModelParams(), nullptr) << "the parameter list lives for the call only";
}

TEST_F(WalkerModels, AScaleThatIsNoNumberOrZeroIsAHundredth) {
    // An empty value writes "Scale=", while "-" writes no line at all; both read as empty.
    // 0.000001 is a number but lies under the limit of 0.00001, and 1e400 is beyond the range of a
    // double. The last case shows that a leading blank does no harm.
    const struct {
        const char* Value;
        double Scale;
    } cases[] = {{"", 0.01},         {"-", 0.01},     {"abc", 0.01}, {"0", 0.01},
                 {"0.000001", 0.01}, {"1e400", 0.01}, {"0.5", 0.5},  {" 0.25", 0.25}};
    for (const auto& c : cases) {
        TParams p = GoodParams();
        p["Scale"] = c.Value;
        WriteFolder(p);
        const std::unique_ptr<TQuartoModel> model = LoadWalkerModel(Folder);
        ASSERT_NE(model, nullptr) << c.Value;
        EXPECT_DOUBLE_EQ(model->Scale().X, c.Scale) << "\"" << c.Value << "\"";
        EXPECT_DOUBLE_EQ(model->Scale().Z, c.Scale) << "\"" << c.Value << "\"";
    }
}

TEST_F(WalkerModels, ABadFolderGivesNoModelAndSaysWhy) {
    // A model file outside the folder, for the names that would reach it.
    WriteAll(Root / "outside.md3", glscene::testing::WriteMD3(Square()));
    // Key and Value replace one good parameter, Spoil then damages the written folder, and Error
    // is a part of the message expected.
    struct Case {
        const char* Name;
        const char* Key;
        const char* Value;
        std::function<void(const std::string&)> Spoil;
        const char* Error;
    };
    const auto noSpoil = [](const std::string&) {};
    // The cases stop at different stages. The first six are refused by CanCreate, the next three
    // pass it and fail in the loaders by an exception, and the last two fail before the parameters
    // are in use. The mesh of another kind holds valid MD3 bytes under the name "figure.obj", so
    // it is the name that gets it refused.
    const Case cases[] = {
        {"a name up the tree", "ModelName", "../outside.md3", noSpoil, "ModelName \"../outside.md3\""},
        {"an absolute name", "ModelName", "/tmp/outside.md3", noSpoil, "is not a file name"},
        {"a name with a backslash", "SkinName", "sub\\figure.jpg", noSpoil, "SkinName"},
        {"a drive", "AnimationFileName", "C:figure.cfg", noSpoil, "AnimationFileName"},
        {"a name left out", "ModelName", "-", noSpoil, "ModelName \"\""},
        {"a missing skin", "SkinName", "other.jpg", noSpoil, "other.jpg does not exist"},
        {"a truncated mesh", "ModelName", "figure.md3",
         [](const std::string& f) {
             // Half of a valid file: it exists and has a plain name, so only the mesh loader can
             // notice the damage.
             auto bytes = glscene::testing::WriteMD3(Square());
             bytes.resize(bytes.size() / 2);
             WriteAll(f + "figure.md3", bytes);
         },
         "MD3"},
        {"a mesh of another kind", "ModelName", "figure.obj",
         [](const std::string& f) { WriteAll(f + "figure.obj", glscene::testing::WriteMD3(Square())); },
         "neither an MD2 nor an MD3"},
        {"a skin that is no picture", "SkinName", "figure.jpg",
         [](const std::string& f) { WriteText(f + "figure.jpg", "not a picture"); }, "figure.jpg"},
        {"no parameter file", "ModelName", "figure.md3",
         [](const std::string& f) { fs::remove(f + "Params.txt"); }, "Params.txt does not exist"},
        {"a parameter file too large", "ModelName", "figure.md3",
         [](const std::string& f) { WriteText(f + "Params.txt", std::string(MaxParamsBytes + 1, 'x')); },
         "larger than"},
    };
    for (const Case& c : cases) {
        // Made anew for each case, or a file left by an earlier one, such as "figure.obj", would
        // still be there.
        fs::remove_all(Root / "model");
        fs::create_directories(Root / "model");
        TParams p = GoodParams();
        p[c.Key] = c.Value;
        WriteFolder(p);
        // Must follow WriteFolder, which would otherwise write good files over the damage.
        c.Spoil(Folder);
        std::string error;
        EXPECT_EQ(LoadWalkerModel(Folder, &error), nullptr) << c.Name;
        // Checking the reason as well shows that the folder was refused for the fault meant, not
        // for some other one.
        EXPECT_NE(error.find(c.Error), std::string::npos) << c.Name << ": " << error;
        EXPECT_EQ(ModelParams(), nullptr) << c.Name;
    }
}

TEST_F(WalkerModels, PlainFileNamesAreNamesOfFilesInTheFolderOnly) {
    // "a..b" would stay inside the folder but is refused by the plain search for two dots; the
    // single dot of ".hidden" and the blank in "a b.jpg" are accepted.
    const struct {
        const char* Name;
        bool Plain;
    } cases[] = {{"walker.md3", true}, {"a b.jpg", true}, {"", false},      {"..", false},
                 {"a..b", false},      {"../x", false},   {"x/y", false},   {"x\\y", false},
                 {"/x", false},        {"C:x", false},    {".hidden", true}};
    for (const auto& c : cases)
        EXPECT_EQ(IsPlainFileName(c.Name), c.Plain) << c.Name;
}

// The parameter list is there while the factory makes its model.
class TWatchingFactory : public TQuake3ModelFactory {
public:
    // A copy taken during the call, as the list is gone once CreateModel returns. It stays empty
    // if NewModel finds no list, and the test then fails.
    std::string SeenSkin;
    std::unique_ptr<TQuartoModel> NewModel() override {
        if (ModelParams()) SeenSkin = ModelParams()->Values("SkinName");
        return TQuake3ModelFactory::NewModel();
    }
};

TEST_F(WalkerModels, TheParameterListIsSharedForTheTimeOfOneCall) {
    WriteFolder(GoodParams());
    TWatchingFactory factory;
    EXPECT_NE(factory.CreateModel(Folder), nullptr);
    EXPECT_EQ(factory.SeenSkin, "figure.jpg");
    EXPECT_EQ(ModelParams(), nullptr);
}

TEST_F(WalkerModels, TheMd2KindHasFixedFilesAndPlaysTheNamedAnimation) {
    WriteAll(Folder + "QuartoModel.md2", glscene::testing::WriteMD2(Square()));
    WriteAll(Folder + "QuartoModel.jpg",
             glscene::testing::WriteJPEG(4, 4, std::vector<uint32_t>(16, 0xFF0000)));
    // This kind takes only the animation name from the file, so no file names are needed here.
    WriteText(Folder + "Params.txt", "AnimationName1=walk\r\n");
    TQuake2ModelFactory factory;
    // Everything but the animation list is in place, so the refusal must name that file.
    EXPECT_EQ(factory.CreateModel(Folder), nullptr);
    EXPECT_NE(factory.LastError().find("Animations.aaf does not exist"), std::string::npos)
        << factory.LastError();
    // Each line gives a name, a first frame and a last frame; "walk" covers both frames of the
    // square.
    WriteText(Folder + "Animations.aaf", "walk,0,1\nstand,1,1\n");
    // The same factory is used again after its failure, as each call starts with an empty reason.
    std::unique_ptr<TQuartoModel> model = factory.CreateModel(Folder);
    ASSERT_NE(model, nullptr) << factory.LastError();
    EXPECT_NE(dynamic_cast<TQuake2Model*>(model.get()), nullptr);
    EXPECT_EQ(model->Scale(), (glscene::TVector3{0.02, 0.02, 0.02}));
    EXPECT_EQ(model->CurrentAnimation(), "walk");
    // The value CreateModel sets for both kinds; LoadModel of this kind leaves it alone.
    EXPECT_EQ(model->Interval, 200);
    // Without an animation to play there is no model of this kind.
    WriteText(Folder + "Params.txt", "ModelName=x\r\n");
    // All the files are still there, so loading gets as far as the empty animation name and
    // LoadModel answers false.
    EXPECT_EQ(factory.CreateModel(Folder), nullptr);
    EXPECT_NE(factory.LastError().find("no animation"), std::string::npos) << factory.LastError();
}

TEST_F(WalkerModels, TheWalkerComesFromTheSupportFolderBesideTheProgram) {
    fs::create_directories(Root / "bin");
    // Only the path is used to find the support folder, so no program file has to exist at it.
    win32::Services().ProgramPath = [this] { return (Root / "bin" / "host").string(); };
    EXPECT_EQ(LoadWalkerModel(), nullptr) << "no support folder";
    // Renaming does not create parent folders, so this one must exist before the model folder
    // moves into it.
    fs::create_directories(Root / "SUPPORT");
    fs::rename(Root / "model", Root / "SUPPORT" / "3DModel");
    // WriteFolder writes through Folder, which must follow the move.
    Folder = (Root / "SUPPORT" / "3DModel").string() + "/";
    WriteFolder(GoodParams());
    // Compared as text, so the closing separator has to match too.
    EXPECT_EQ(GetModelDir(), Folder);
    EXPECT_NE(LoadWalkerModel(), nullptr);
}

} // namespace
} // namespace rebarscope
