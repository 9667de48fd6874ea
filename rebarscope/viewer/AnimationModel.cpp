// The walker models and their factories.
#include "rebarscope/viewer/AnimationModel.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "platform/win32/CodePage.h"
#include "rebarscope/geometry/TextUtils.h"
#include "rebarscope/viewer/SupportDir.h"

namespace rebarscope {

namespace {

// Borrowed pointer to the list that CreateModel keeps on its stack. Through it CanCreate and
// LoadModel reach the parameters without an argument for them. It is one plain global with no
// lock, so CreateModel calls must not overlap or nest.
const vcl::TStringList* Params = nullptr;

const char* const ParamsFile = "Params.txt";
const char* const Md2Mesh = "QuartoModel.md2";
const char* const Md2Skin = "QuartoModel.jpg";
const char* const Md2Animations = "Animations.aaf";

class EModelFile : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::string Param(const std::string& Name) {
    // With no list every parameter reads as empty, so outside a CreateModel call ParamFile raises
    // instead of naming a file.
    return Params ? Params->Values(Name) : std::string();
}

// Folder + the file the parameter names; raises when the value is not a plain file name.
std::string ParamFile(const std::string& Folder, const std::string& Name) {
    // The name is tested again although CanCreate has done so: LoadModel is public, and a derived
    // factory may replace CanCreate. Folder must already end with its separator, as the two are
    // simply joined.
    const std::string value = Param(Name);
    if (!IsPlainFileName(value))
        throw EModelFile(std::string(ParamsFile) + ": " + Name + " \"" + value + "\" is not a file name");
    return Folder + value;
}

// The scene library opens files by their names on this system; the viewer's paths are in the code page.
std::string SystemPath(const std::string& Path) {
    return win32::AnsiToUtf8(Path);
}

void ReadParams(const std::string& Path, vcl::TStringList& List) {
    std::ifstream in(SystemPath(Path), std::ios::binary);
    if (!in) throw EModelFile(Path + " cannot be read");
    std::string text;
    // One byte over the limit is asked for, 65537 in all. A file of 65536 bytes passes, while a
    // longer one fills the extra byte and is refused without the rest being read.
    text.resize(MaxParamsBytes + 1);
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // A short file ends the read early; without this cut the text would keep a tail of zero bytes.
    text.resize(static_cast<size_t>(in.gcount()));
    if (text.size() > MaxParamsBytes)
        throw EModelFile(Path + " is larger than " + std::to_string(MaxParamsBytes) + " bytes");
    List.SetText(text);
}

} // namespace

const vcl::TStringList* ModelParams() {
    return Params;
}

bool IsPlainFileName(const std::string& Name) {
    // Two dots are refused anywhere, so "a..b" fails as well as "../x".
    if (Name.empty() || Name.find("..") != std::string::npos) return false;
    // Both separators count on every system. A zero byte would end the name early for functions
    // that take C strings, so the file opened would not be the one tested here.
    for (char c : Name)
        if (c == '/' || c == '\\' || c == ':' || c == '\0') return false;
    return true;
}

std::string GetModelDir() {
    return GetSupportDir() + "3DModel/";
}

// ---- models ---------------------------------------------------------------------------------------------

bool TQuake3Model::LoadModel(const std::string& Folder) {
    LoadFromFile(SystemPath(ParamFile(Folder, "ModelName")));
    EditMaterial()->Texture.Image.LoadFromFile(SystemPath(ParamFile(Folder, "SkinName")));
    double s = StrToFloatOrZero(Param("Scale"));
    // Text that is no number arrives as 0 and falls under the limit, as does 0.000001; both give
    // 0.01, while 0.5 stays. Only the size is tested, so -0.5 stays too.
    if (!std::isfinite(s) || std::abs(s) < 1e-5) s = 0.01;
    SetScale({s, s, s});
    Up = {0, 1, 0};
    Animations.LoadFromMD3Config(SystemPath(ParamFile(Folder, "AnimationFileName")), Param("AnimationName1"));
    Interval = 40;
    return true;
}

bool TQuake2Model::LoadModel(const std::string& Folder) {
    LoadFromFile(SystemPath(Folder + Md2Mesh));
    EditMaterial()->Texture.Image.LoadFromFile(SystemPath(Folder + Md2Skin));
    Animations.LoadFromFile(SystemPath(Folder + Md2Animations));
    SetScale({0.02, 0.02, 0.02});
    Up = {0, 1, 0};
    const std::string animation = Param("AnimationName1");
    // False makes CreateModel drop the loaded model and report that no animation is named.
    if (animation.empty()) return false;
    SwitchToAnimation(animation, true);
    return true;
}

// ---- factories ------------------------------------------------------------------------------------------

std::unique_ptr<TQuartoModel> TQuake2ModelFactory::CreateModel(const std::string& Folder) {
    // LastError speaks of this call alone, and the test for an empty reason further down relies on
    // it.
    FLastError.clear();
    const std::string paramsPath = Folder + ParamsFile;
    if (!FileExists(paramsPath)) {
        FLastError = paramsPath + " does not exist";
        return nullptr;
    }
    // Declared outside the try block so that it lives until Params is set back to null.
    vcl::TStringList list;
    std::unique_ptr<TQuartoModel> model;
    try {
        ReadParams(paramsPath, list);
        // Set only once the file is read. From here on nothing may return early, or Params would
        // point to a dead list.
        Params = &list;
        if (CanCreate(Folder)) {
            model = NewModel();
            model->AnimationMode = glscene::aamLoop;
            model->FrameInterpolation = glscene::afpLinear;
            // Set before LoadModel so that a kind can replace it: the MD3 kind changes it to 40,
            // the MD2 kind keeps 200.
            model->Interval = 200;
            {
                // The block ends the life of this handle before LoadModel asks for the material
                // again.
                auto material = model->EditMaterial();
                material->Texture.TextureMode = glscene::tmModulate;
                material->Texture.MinFilter = glscene::miLinear;
                material->Texture.Enabled = true;
                // The building shows its colours as they are, whatever the lights; so does the walker's skin.
                material->FrontProperties.Emission = {1, 1, 1, 1};
            }
            if (!model->LoadModel(Folder)) {
                model.reset();
                FLastError = Folder + ": the model names no animation to play";
            }
        } else if (FLastError.empty()) {
            // Used only when an override of CanCreate refuses the folder without giving a reason.
            FLastError = Folder + ": a file of the model is missing";
        }
    } catch (const std::exception& e) {
        // A damaged model is no reason to stop roaming: the arrow walks instead.
        model.reset();
        FLastError = e.what();
    } catch (...) {
        model.reset();
        FLastError = Folder + ": the model cannot be loaded";
    }
    Params = nullptr;
    return model;
}

bool TQuake2ModelFactory::CanCreate(const std::string& Folder) {
    // The first missing file in this order is the one reported.
    for (const char* name : {Md2Mesh, Md2Animations, Md2Skin})
        if (!FileExists(Folder + name)) {
            FLastError = Folder + name + " does not exist";
            return false;
        }
    return true;
}

std::unique_ptr<TQuartoModel> TQuake2ModelFactory::NewModel() {
    return std::make_unique<TQuake2Model>();
}

bool TQuake3ModelFactory::CanCreate(const std::string& Folder) {
    for (const char* name : {"ModelName", "AnimationFileName", "SkinName"}) {
        const std::string value = Param(name);
        // The name is tested before the disk is asked, so a path out of the folder is not even
        // looked up. Scale and AnimationName1 are not tested here: LoadModel has a default for the
        // first and passes the second on as it is.
        if (!IsPlainFileName(value)) {
            FLastError = std::string(ParamsFile) + ": " + name + " \"" + value + "\" is not a file name";
            return false;
        }
        if (!FileExists(Folder + value)) {
            FLastError = Folder + value + " does not exist";
            return false;
        }
    }
    return true;
}

std::unique_ptr<TQuartoModel> TQuake3ModelFactory::NewModel() {
    return std::make_unique<TQuake3Model>();
}

std::unique_ptr<TQuartoModel> LoadWalkerModel(const std::string& Folder, std::string* Error) {
    auto factory = std::make_unique<TQuake3ModelFactory>();
    std::unique_ptr<TQuartoModel> model = factory->CreateModel(Folder);
    // Written on success too, when it becomes empty, so an older message does not survive.
    if (Error) *Error = factory->LastError();
    return model;
}

std::unique_ptr<TQuartoModel> LoadWalkerModel() {
    return LoadWalkerModel(GetModelDir());
}

} // namespace rebarscope
