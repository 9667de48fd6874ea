// The walker figure of roaming: an animated actor loaded from the model folder ("3DModel/" in the support
// folder beside the host program). Two kinds of model exist: one in the MD2 format under fixed file names
// and one in the MD3 format described by the parameter file "Params.txt" (lines name=value: ModelName,
// SkinName, Scale, AnimationName1, AnimationFileName). A factory checks that a folder holds the files of
// its kind and makes the model; whatever is missing or damaged gives no model, and the viewport shows an
// arrow instead.
//
// The parameter file is outside input: it is read only up to MaxParamsBytes, and the file names it gives
// must be plain names of files in the model folder (no folder part, no "..", no drive), so that it can never
// make the loaders read files elsewhere.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "platform/glscene/GLActor.h"
#include "platform/vcl/Classes.h"

namespace rebarscope {

constexpr size_t MaxParamsBytes = 64 * 1024;

class TQuartoModel : public glscene::TGLActor {
public:
    // Loads the mesh, skin and animations from Folder (ending with its separator). False, or an exception,
    // when the model cannot be shown.
    virtual bool LoadModel(const std::string& Folder) = 0;
};

// "QuartoModel.md2", its skin "QuartoModel.jpg" and the animation list "Animations.aaf"; it plays the
// animation named by AnimationName1.
class TQuake2Model : public TQuartoModel {
public:
    bool LoadModel(const std::string& Folder) override;
};

// The mesh ModelName, the skin SkinName, the MD3 animation configuration AnimationFileName (animations
// named with the prefix AnimationName1), at the scale Scale (0.01 when it is no number or 0).
class TQuake3Model : public TQuartoModel {
public:
    bool LoadModel(const std::string& Folder) override;
};

class TQuartoModelFactory {
public:
    virtual ~TQuartoModelFactory() = default;
    // The model of the folder, or null.
    virtual std::unique_ptr<TQuartoModel> CreateModel(const std::string& Folder) = 0;
    // Why the last CreateModel gave no model (empty when it gave one).
    const std::string& LastError() const { return FLastError; }

protected:
    std::string FLastError;
};

class TQuake2ModelFactory : public TQuartoModelFactory {
public:
    // Reads Folder + "Params.txt" into the parameter list for the time of the call; no file, no model.
    std::unique_ptr<TQuartoModel> CreateModel(const std::string& Folder) override;
    // Whether the folder holds every file of the model.
    virtual bool CanCreate(const std::string& Folder);
    virtual std::unique_ptr<TQuartoModel> NewModel();
};

class TQuake3ModelFactory : public TQuake2ModelFactory {
public:
    // ModelName, AnimationFileName and SkinName are plain file names of existing files, tested in that order.
    bool CanCreate(const std::string& Folder) override;
    std::unique_ptr<TQuartoModel> NewModel() override;
};

// The parameter list while a CreateModel call runs; null otherwise.
const vcl::TStringList* ModelParams();

// Whether Name names a file inside a folder and nothing else: not empty, no separator, no "..", no drive.
bool IsPlainFileName(const std::string& Name);

// The model folder: "3DModel/" in the support folder beside the host program.
std::string GetModelDir();

// The walker of the model folder (MD3 kind only), or null.
std::unique_ptr<TQuartoModel> LoadWalkerModel();
std::unique_ptr<TQuartoModel> LoadWalkerModel(const std::string& Folder, std::string* Error = nullptr);

} // namespace rebarscope
