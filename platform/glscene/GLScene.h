// The scene graph of the scene library: the scene with its object and camera roots, the base scene object
// (tree, frame and orientation), materials, and the three non-geometric object kinds every scene has: the
// dummy cube, the light source and the camera.
//
// Orientation: an object's frame is its Position P, Direction D (local +Z) and Up U (local +Y); its right
// vector R = U x D is local +X. The local matrix has the columns R, U, D (made orthonormal, D kept) and P.
// Pitch(a), Turn(a) and Roll(a) rotate the frame right-handedly by -a degrees about R, U and D; they never
// move P.
//
// The angle setters are absolute: SetPitchAngle(a) pitches the frame by the difference to the angle last set
// or accumulated by Pitch, so that setting the same angle twice changes nothing.
//
// Behaviours (the movement of GLMovement.h) belong to their object and are freed before its children.
// Time moves through TGLScene::Progress: each object progresses its behaviours, then its children.
//
// Ownership: a parent owns its children and frees them with itself. AddChild takes ownership of an object
// (re-parenting it when it had a parent); Remove detaches a child without freeing it, and the caller then
// owns it.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/glscene/GLEmitter.h"
#include "platform/glscene/GLGraphics.h"
#include "platform/glscene/GLVectorGeometry.h"

namespace vcl {
class TObject;
}

namespace glscene {

class TGLScene;
class TGLCamera;
class TGLBaseSceneObject;

// A count of the changes to every scene's trees and geometry (objects added, removed or moved to another
// parent, geometry to be built again, behaviours added or freed). A viewer that finds it where it was on
// its last frame knows the scene's structure is as it drew it.
uint64_t SceneChangeStamp();
void NoteSceneChange();

// One step of time: the seconds since the last step and the cadenced time now.
struct TProgressTimes {
    double deltaTime = 0;
    double newTime = 0;
};

// Something an object does over time, owned by the object.
class TGLBehaviour {
public:
    explicit TGLBehaviour(TGLBaseSceneObject* owner) : FOwner(owner) {}
    virtual ~TGLBehaviour() = default;
    TGLBehaviour(const TGLBehaviour&) = delete;
    TGLBehaviour& operator=(const TGLBehaviour&) = delete;

    TGLBaseSceneObject* OwnerBaseSceneObject() const { return FOwner; }
    virtual void DoProgress(const TProgressTimes& /*times*/) {}
    // Lines the behaviour shows in the scene, in the frame of its object's parent: one polyline each,
    // drawn unlit in the given colour and never picked.
    struct TDecoration {
        std::vector<TVector3> Points;
        TColorVector Color{1, 1, 1, 1};
    };
    virtual void Decorations(std::vector<TDecoration>& /*out*/) const {}

private:
    TGLBaseSceneObject* FOwner;
};

// What an object's render step gets: the emitter its geometry goes through.
struct TGLRenderContextInfo {
    TGLEmitter& Emitter;
};

enum TGLBlendingMode : uint8_t { bmOpaque, bmTransparency };

struct TGLFaceProperties {
    TColorVector Ambient{0.2f, 0.2f, 0.2f, 1};
    TColorVector Diffuse{0.8f, 0.8f, 0.8f, 1};
    TColorVector Specular{0, 0, 0, 1};
    TColorVector Emission{0, 0, 0, 1};
    float Shininess = 0;
    bool operator==(const TGLFaceProperties&) const = default;
};

enum TGLTextureMode : uint8_t { tmDecal, tmModulate, tmReplace };
enum TGLMinFilter : uint8_t { miNearest, miLinear };
enum TGLMagFilter : uint8_t { maNearest, maLinear };

// A material's texture switch, image and settings. An enabled texture without an image draws as no
// texture. The image's top row is at texture coordinate t = 1, its bottom row at t = 0. Textured objects
// are drawn on their own with their texture coordinates (never merged with others of their material).
struct TGLTexture {
    TGLPicture Image;
    bool Enabled = false;
    TGLTextureMode TextureMode = tmModulate;
    TGLMinFilter MinFilter = miLinear;
    TGLMagFilter MagFilter = maLinear;
    bool Shows() const { return Enabled && !Image.Empty(); }
    bool operator==(const TGLTexture&) const = default;
};

struct TGLMaterial {
    TGLFaceProperties FrontProperties;
    TGLFaceProperties BackProperties;
    TGLBlendingMode BlendingMode = bmOpaque;
    TGLTexture Texture;
    bool operator==(const TGLMaterial&) const = default;
};

// A hash of a material that equal materials share (-0 and +0 alike), for tables of materials.
struct TGLMaterialHash {
    size_t operator()(const TGLMaterial& m) const;
};

// An object's material, held as a pointer to one block shared by every object with an equal material: a
// building has a few dozen materials over a hundred thousand objects. Blocks never change while shared;
// setting a material finds the block of an equal one (or makes one) and lets the old one go, so objects
// that shared it keep theirs. The default material needs no block.
class TGLSharedMaterial {
public:
    TGLSharedMaterial() = default;
    ~TGLSharedMaterial();
    TGLSharedMaterial(const TGLSharedMaterial&) = delete;
    TGLSharedMaterial& operator=(const TGLSharedMaterial&) = delete;

    // Valid until the material is next set.
    const TGLMaterial& Get() const;
    void Set(const TGLMaterial& m);
    // Takes the block other holds: a caller that knows the two materials equal need not look it up.
    void ShareWith(const TGLSharedMaterial& other) noexcept;

    struct TBlock;

private:
    friend class TGLMaterialEdit;
    // The block of m, found or taken over from spare (which is then consumed); spare may be null only
    // when m is the default material. Makes no allocation.
    void Adopt(const TGLMaterial& m, TBlock*& spare) noexcept;
    TBlock* FBlock = nullptr;
};

// A copy of an object's material to change member by member; the object takes the result when the edit
// ends, at the end of the statement that made it or of the scope that holds it:
//   obj->EditMaterial()->FrontProperties.Emission = c;
//   auto m = obj->EditMaterial(); m->BlendingMode = bmTransparency; m->FrontProperties.Diffuse.A = 0.5f;
// Whatever the end needs is allocated when the edit starts, so that ending it cannot fail.
class TGLMaterialEdit {
public:
    explicit TGLMaterialEdit(TGLSharedMaterial& target);
    ~TGLMaterialEdit();
    TGLMaterialEdit(const TGLMaterialEdit&) = delete;
    TGLMaterialEdit& operator=(const TGLMaterialEdit&) = delete;

    TGLMaterial* operator->() { return &FMaterial; }
    TGLMaterial& operator*() { return FMaterial; }

private:
    TGLMaterial FMaterial;
    TGLSharedMaterial& FTarget;
    TGLSharedMaterial::TBlock* FSpare;
};

// A short text of an object (its name, its hint) in the room of one pointer: most objects of a large scene
// have no name, and a hint is set once and read when the mouse rests on its object. Reads as a string.
class TGLObjectText {
public:
    TGLObjectText() = default;
    TGLObjectText(std::string_view s) { Assign(s); }
    TGLObjectText(const char* s) { Assign(s); }
    TGLObjectText(const std::string& s) { Assign(s); }
    TGLObjectText(const TGLObjectText& other) { Assign(other.View()); }
    TGLObjectText(TGLObjectText&& other) noexcept : FData(other.FData) { other.FData = nullptr; }
    ~TGLObjectText() { delete[] FData; }
    TGLObjectText& operator=(std::string_view s) {
        Assign(s);
        return *this;
    }
    TGLObjectText& operator=(const char* s) { return *this = std::string_view(s); }
    TGLObjectText& operator=(const std::string& s) { return *this = std::string_view(s); }
    TGLObjectText& operator=(const TGLObjectText& other) { return *this = other.View(); }
    TGLObjectText& operator=(TGLObjectText&& other) noexcept {
        std::swap(FData, other.FData);
        return *this;
    }

    std::string_view View() const {
        return FData ? std::string_view(FData + sizeof(uint32_t), Length()) : std::string_view();
    }
    operator std::string_view() const { return View(); }
    operator std::string() const { return std::string(View()); }
    std::string str() const { return std::string(View()); }
    const char* c_str() const { return FData ? FData + sizeof(uint32_t) : ""; }
    size_t size() const { return FData ? Length() : 0; }
    bool empty() const { return FData == nullptr; }

    friend bool operator==(const TGLObjectText& a, std::string_view b) { return a.View() == b; }
    friend bool operator==(const TGLObjectText& a, const char* b) { return a.View() == b; }
    friend bool operator==(const TGLObjectText& a, const std::string& b) { return a.View() == b; }
    friend bool operator==(const TGLObjectText& a, const TGLObjectText& b) { return a.View() == b.View(); }
    friend std::ostream& operator<<(std::ostream& os, const TGLObjectText& t);
    friend std::string operator+(const TGLObjectText& a, std::string_view b) {
        return std::string(a.View()).append(b);
    }
    friend std::string operator+(std::string_view a, const TGLObjectText& b) {
        return std::string(a).append(b.View());
    }

private:
    uint32_t Length() const;
    void Assign(std::string_view s);
    // The length, then the characters and a closing zero; null for the empty text.
    char* FData = nullptr;
};

class TGLBaseSceneObject {
public:
    TGLBaseSceneObject() = default;
    // Frees the children and detaches the object from its parent.
    virtual ~TGLBaseSceneObject();
    TGLBaseSceneObject(const TGLBaseSceneObject&) = delete;
    TGLBaseSceneObject& operator=(const TGLBaseSceneObject&) = delete;

    // Tree.
    TGLBaseSceneObject* Parent() const { return FParent; }
    int32_t Count() const { return FChildren ? static_cast<int32_t>(FChildren->size()) : 0; }
    // Throws std::out_of_range for a bad index.
    TGLBaseSceneObject* Children(int32_t index) const;
    TGLBaseSceneObject* operator[](int32_t index) const { return Children(index); }
    int32_t IndexOfChild(const TGLBaseSceneObject* child) const;
    // Appends child (taking ownership) and returns it. Throws std::invalid_argument for null, for the object
    // itself and for one of its ancestors.
    TGLBaseSceneObject* AddChild(TGLBaseSceneObject* child);
    template <class T> T* AddChild(std::unique_ptr<T> child) {
        T* raw = child.get();
        AddChild(static_cast<TGLBaseSceneObject*>(raw));
        child.release();
        return raw;
    }
    template <class T, class... Args> T* AddNewChild(Args&&... args) {
        return AddChild(std::make_unique<T>(std::forward<Args>(args)...));
    }
    // Inserts child (taking ownership) before position index (clamped to 0..Count).
    void Insert(int32_t index, TGLBaseSceneObject* child);
    // Detaches child, with its own children, without freeing it; nothing when it is not a child.
    void Remove(TGLBaseSceneObject* child);
    // Moves the object under newParent (appended), keeping its local frame.
    void MoveTo(TGLBaseSceneObject* newParent);
    // Frees every child.
    void DeleteChildren();
    // The scene whose tree holds the object, or nullptr.
    TGLScene* Scene() const;

    TGLObjectText Name;
    TGLObjectText Hint;
    // Not owned; whoever sets it frees it.
    vcl::TObject* TagObject = nullptr;
    int32_t Tag = 0;
    bool Visible = true;
    // Draws the three unit axes of the object's frame (X red, Y green, Z blue), unlit.
    bool ShowAxes = false;

private:
    // Beside the flags above, in room the object has anyway.
    bool FGeometryChanged = true;
    bool FMergeable = false;

public:
    // Frame, relative to the parent.
    TVector3 Position{0, 0, 0};
    TVector3 Direction{0, 0, 1};
    TVector3 Up{0, 1, 0};
    TVector3 Right() const;
    void Translate(double dx, double dy, double dz) { Position += TVector3{dx, dy, dz}; }
    void Pitch(double angle);
    void Turn(double angle);
    void Roll(double angle);
    double PitchAngle() const { return FPitchAngle; }
    double TurnAngle() const { return FTurnAngle; }
    double RollAngle() const { return FRollAngle; }
    void SetPitchAngle(double angle) { Pitch(angle - FPitchAngle); }
    void SetTurnAngle(double angle) { Turn(angle - FTurnAngle); }
    void SetRollAngle(double angle) { Roll(angle - FRollAngle); }

    // Behaviours, owned by the object.
    int32_t BehaviourCount() const { return FRare ? static_cast<int32_t>(FRare->Behaviours.size()) : 0; }
    TGLBehaviour* Behaviours(int32_t index) const;
    // The object's behaviour of class T, made when it has none.
    template <class T> T* GetOrCreateBehaviour() {
        for (int32_t i = 0; i < BehaviourCount(); ++i)
            if (auto* t = dynamic_cast<T*>(Behaviours(i))) return t;
        auto& behaviours = Rare().Behaviours;
        behaviours.push_back(std::make_unique<T>(this));
        NoteSceneChange();
        return static_cast<T*>(behaviours.back().get());
    }
    // Frees the behaviour; nothing when it is not the object's.
    void DeleteBehaviour(TGLBehaviour* behaviour);
    // Progresses the behaviours, then the children (a handler may change the tree meanwhile).
    virtual void DoProgress(const TProgressTimes& times);
    // Rotates the frame by -angle degrees about axis, given in the parent's frame (normalised here).
    void RotateAbsolute(const TVector3& axis, double angle);
    void RotateAbsolute(double x, double y, double z, double angle) { RotateAbsolute({x, y, z}, angle); }

    // Local to parent, and local to world (the scene's roots are the world frame).
    TMatrix4 LocalMatrix() const;
    TMatrix4 AbsoluteMatrix() const;
    TVector3 AbsolutePosition() const { return AbsoluteMatrix().Column(3); }
    TVector3 AbsoluteDirection() const { return Normalized(AbsoluteMatrix().Column(2)); }
    TVector3 AbsoluteUp() const { return Normalized(AbsoluteMatrix().Column(1)); }

    // The object's geometry must be built again before it is drawn next.
    virtual void StructureChanged() {
        FGeometryChanged = true;
        FGeometry.reset();
        NoteSceneChange();
    }
    bool GeometryChanged() const { return FGeometryChanged; }

    // The object's own geometry, in its local frame, through rci's emitter. Overridable: the drawing of the
    // geometry objects is here, compiled once and replayed until StructureChanged.
    virtual void BuildList(TGLRenderContextInfo& rci);
    // True for objects that draw geometry of their own (and can therefore be picked).
    virtual bool HasGeometry() const { return false; }
    // True for objects whose shape changes as they play: never merged with still objects.
    virtual bool DrawnAlone() const { return false; }

    // The geometry as BuildList emits it, captured in local coordinates (no GL needed).
    TGLCaptureEmitter CaptureGeometry();
    // The same in compact form, made once and shared by whoever needs the object's shape (its extent, a
    // camera fit, the drawing) until StructureChanged. The drawing keeps it for merged objects and lets the
    // others' go once it has taken their box. Objects whose shapes hold the same numbers share one.
    const TGLGeometry& Geometry();

private:
    friend class TGLSceneBuffer;
    friend class TGLCamera;
    void Detach();

    // What few objects of a large scene have, kept apart so that the many others do without the room:
    // behaviours, the cameras aimed at the object and a display list.
    struct TRare {
        std::vector<TGLCamera*> TargetedBy;
        std::vector<std::unique_ptr<TGLBehaviour>> Behaviours;
        uint32_t ListHandle = 0;
        bool ListFromTriangles = false;
        // The geometry revision the display list was compiled from (lists are made only for objects drawn
        // on their own).
        uint64_t ListRevision = 0;
        // The box of the last compiled geometry when its shape was let go (not triangles alone).
        TVector3 BoxMin{0, 0, 0}, BoxMax{0, 0, 0};
        bool HasBox = false;
    };
    // Made when first needed.
    TRare& Rare();
    // The box of the last compiled geometry, in the object's frame; false when it had nothing.
    bool Box(TVector3& lo, TVector3& hi) const {
        const bool kept = FMergeable ? FGeometry && FGeometry->HasBox : FRare && FRare->HasBox;
        if (!kept) return false;
        lo = FMergeable ? FGeometry->BoxMin : FRare->BoxMin;
        hi = FMergeable ? FGeometry->BoxMax : FRare->BoxMax;
        return true;
    }

    TGLBaseSceneObject* FParent = nullptr;
    // Made with the first child: most objects of a large scene have none.
    std::unique_ptr<std::vector<TGLBaseSceneObject*>> FChildren;
    std::unique_ptr<TRare> FRare;
    // Kept after the geometry is compiled when it is triangles alone (FMergeable), for drawing with others of
    // the same material.
    std::shared_ptr<const TGLGeometry> FGeometry;
    // Unique across all objects, so a freed object's revision is never mistaken for a new one's.
    uint64_t FGeometryRevision = 0;
    double FPitchAngle = 0, FTurnAngle = 0, FRollAngle = 0;

protected:
    // Set on the two roots of a scene.
    TGLScene* FOwnerScene = nullptr;
};

// The root of a scene's object or camera tree.
class TGLSceneRootObject : public TGLBaseSceneObject {
public:
    explicit TGLSceneRootObject(TGLScene* scene) { FOwnerScene = scene; }
    // The scene's progress, reported while a render builds the geometry of the top-level objects: the
    // number of top-level objects done so far.
    std::function<void(int32_t)> OnProgress;
};

// An object with a material (shared with the objects whose material is equal).
class TGLCustomSceneObject : public TGLBaseSceneObject {
public:
    // Valid until the material is next set or edited.
    const TGLMaterial& Material() const { return FMaterial.Get(); }
    TGLMaterialEdit EditMaterial() { return TGLMaterialEdit(FMaterial); }
    void SetMaterial(const TGLMaterial& m) { FMaterial.Set(m); }
    // The material other has, taken without a look-up.
    void ShareMaterial(const TGLCustomSceneObject& other) { FMaterial.ShareWith(other.FMaterial); }
    // Where the material lives, for whoever reads it again over several frames.
    const TGLSharedMaterial& SharedMaterial() const { return FMaterial; }

private:
    TGLSharedMaterial FMaterial;
};

class TGLSceneObject : public TGLCustomSceneObject {};

// A grouping node; it draws its edges only when VisibleAtRunTime is set.
class TGLDummyCube : public TGLCustomSceneObject {
public:
    double CubeSize = 1;
    void SetVisibleAtRunTime(bool v) {
        FVisibleAtRunTime = v;
        StructureChanged();
    }
    bool VisibleAtRunTime() const { return FVisibleAtRunTime; }
    void BuildList(TGLRenderContextInfo& rci) override;
    bool HasGeometry() const override { return FVisibleAtRunTime; }

private:
    bool FVisibleAtRunTime = false;
};

enum TLightStyle { lsSpot, lsOmni, lsParallel };

// A light at the object's position (w = 1; a parallel light shines along SpotDirection from infinity).
class TGLLightSource : public TGLBaseSceneObject {
public:
    TLightStyle LightStyle = lsSpot;
    bool Shining = true;
    TColorVector Ambient{0, 0, 0, 1};
    TColorVector Diffuse{1, 1, 1, 1};
    TColorVector Specular{0, 0, 0, 1};
    float ConstAttenuation = 1;
    float LinearAttenuation = 0;
    float QuadraticAttenuation = 0;
    // Degrees; 180 lights every direction.
    float SpotCutOff = 180;
    float SpotExponent = 0;
    // In the light's own frame.
    TVector3 SpotDirection{0, 0, -1};
};

enum TGLCameraStyle { csPerspective, csOrthogonal };

// The eye of a viewer. It looks along its absolute direction, or at its target object when it has one, with
// its absolute up vector as the picture's up. Projection at scene scale s and focal length f:
// - orthogonal: s * f pixels per world unit;
// - perspective: the picture's height spans 2 * 12 / (f * s) world units per unit of distance (a vertical
//   angle of about 27 degrees at f = 50, s = 1).
// Objects from the near plane to DepthOfView in front of the camera are drawn.
class TGLCamera : public TGLBaseSceneObject {
public:
    ~TGLCamera() override;

    TGLCameraStyle CameraStyle = csPerspective;
    double SceneScale = 1;
    double FocalLength = 50;
    double DepthOfView = 100;

    TGLBaseSceneObject* TargetObject() const { return FTargetObject; }
    // The target is not owned; it is cleared when the target object is freed.
    void SetTargetObject(TGLBaseSceneObject* target);

    // Orbits the camera round its target (or, without one, round the point FocalLength ahead): turnDelta
    // degrees about the camera's up vector (positive moves the camera to its right), then pitchDelta degrees
    // about its horizontal axis (positive moves it up), keeping the distance. The camera then faces the
    // target and its up vector follows the orbit.
    void MoveAroundTarget(double pitchDelta, double turnDelta);
    double DistanceToTarget() const;

    // The camera's eye frame in world coordinates: eye point, viewing direction, picture up and picture
    // right (all unit vectors, mutually perpendicular).
    struct TEyeFrame {
        TVector3 Eye, Forward, Up, Right;
    };
    TEyeFrame EyeFrame() const;
    double NearPlane() const;
    // Projection for a viewport of width x height pixels, and the world-to-eye matrix.
    TMatrix4 ProjectionMatrix(int32_t width, int32_t height) const;
    // The same with the depth range zNear..zFar in front of the eye (a viewer fits it to its scene).
    TMatrix4 ProjectionMatrix(int32_t width, int32_t height, double zNear, double zFar) const;
    TMatrix4 ViewMatrix() const;
    // World length of one pixel at distance d in front of the camera.
    double WorldPerPixel(int32_t height, double d) const;

private:
    friend class TGLBaseSceneObject;
    TVector3 OrbitCentre() const;
    TGLBaseSceneObject* FTargetObject = nullptr;
};

// The scene: an object tree and a camera tree, both roots owned by the scene.
class TGLScene {
public:
    TGLScene();
    ~TGLScene();
    TGLScene(const TGLScene&) = delete;
    TGLScene& operator=(const TGLScene&) = delete;

    TGLSceneRootObject* Objects() const { return FObjects.get(); }
    TGLSceneRootObject* Cameras() const { return FCameras.get(); }

    // Progress of a render that builds geometry (see TGLSceneRootObject::OnProgress): the number of
    // top-level objects at the start, then the object root's OnProgress, then the end. Reported by the next
    // render after BUpdateProgress is set, which clears it.
    std::function<void(int32_t)> OnProgressStart;
    std::function<void()> OnProgressEnd;
    std::function<int32_t()> OnGetProgress;
    std::function<void(int32_t)> OnSetProgress;
    bool BUpdateProgress = false;

    // Moves the scene's time on: every object and camera progresses.
    void Progress(double deltaTime, double newTime);

private:
    std::unique_ptr<TGLSceneRootObject> FObjects;
    std::unique_ptr<TGLSceneRootObject> FCameras;
};

// Makes the shapes (Geometry) of finished objects and of their children on a few helper threads while
// the caller goes on with other work, such as building the next floor of a building. Whoever hands an
// object over must neither change it, nor ask for its shape, nor free it until Wait has returned (the
// destructor waits too). A shape that cannot be made is left unmade: it is made, and fails as before, on
// the thread that first asks for it. Objects whose shape changes as they play are not made here.
class TGLGeometryMaker {
public:
    // At most Helpers threads besides the caller's, started only once there is enough to share out.
    explicit TGLGeometryMaker(unsigned Helpers = DefaultHelpers());
    ~TGLGeometryMaker();
    TGLGeometryMaker(const TGLGeometryMaker&) = delete;
    TGLGeometryMaker& operator=(const TGLGeometryMaker&) = delete;

    void Add(std::vector<TGLBaseSceneObject*> objects);
    // Makes what is still waiting on this thread too, and returns once every shape handed over is made.
    void Wait();
    static unsigned DefaultHelpers();

private:
    struct TShared;
    std::unique_ptr<TShared> FShared;
};

// Display lists of freed objects, deleted by the next render (a list can only be deleted with a context of
// its share group current, and an object may be freed with none).
void ReleaseDisplayList(uint32_t handle);
std::vector<uint32_t> TakeReleasedDisplayLists();
// Buffer objects of freed render buffers, deleted by the next render the same way.
void ReleaseBufferObject(uint32_t handle);
std::vector<uint32_t> TakeReleasedBufferObjects();

// The process-wide switch that makes rendering ignore OpenGL errors; when it is off, an error reported by
// OpenGL after a render raises EOpenGLError.
extern bool vIgnoreOpenGLErrors;

class EOpenGLError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace glscene
