// The rendering core of the scene viewer: draws a scene through a camera into the OpenGL context current on
// the calling thread, at a given size, and answers the questions a viewer asks of its picture (snapshot,
// window point to world point, the objects under a rectangle). It owns no context, so the window control
// and offscreen users share it.
//
// Geometry is captured once per object and taken again only after the object's StructureChanged; opaque
// objects that stay in place are drawn together from vertex arrays, the others from one display list each.
// Display lists live in the share group of SceneShareContext(): every context a buffer renders into must
// share lists with it (CreateSceneContext makes such contexts).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/glscene/GLScene.h"
#include "platform/win32/GLContext.h"
#include "platform/win32/Picture.h"

namespace glscene {

// The process-wide context whose display lists every scene context shares.
GLContext& SceneShareContext();
// A new offscreen context of width x height that shares the scene's display lists.
std::unique_ptr<GLContext> CreateSceneContext(int32_t width, int32_t height);

// A 32-bit picture of a viewer, top row first (0x00RRGGBB).
class TGLBitmap32 {
public:
    Picture Image;
    int32_t Width() const { return Image.Width; }
    int32_t Height() const { return Image.Height; }
};

// A rectangle in window coordinates: Y counts from the top, Right and Bottom are exclusive.
struct TGLRect {
    int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
};

class TGLSceneBuffer {
public:
    TGLSceneBuffer() = default;
    // Hands its buffer objects to the next render for deletion.
    ~TGLSceneBuffer();
    TGLSceneBuffer(const TGLSceneBuffer&) = delete;
    TGLSceneBuffer& operator=(const TGLSceneBuffer&) = delete;

    // The camera whose scene is drawn; not owned.
    TGLCamera* Camera = nullptr;
    TColorVector BackgroundColor{0, 0, 0, 1};
    // Off: no light shines and the scene's ambient light is black, so every object shows exactly its
    // emission colour.
    bool Lighting = true;
    // The scene's ambient light (added to every material's ambient colour).
    TColorVector AmbientColor{0.2f, 0.2f, 0.2f, 1};
    std::function<void()> BeforeRender;
    std::function<void()> PostRender;

    void SetSize(int32_t width, int32_t height);
    int32_t Width() const { return FWidth; }
    int32_t Height() const { return FHeight; }
    bool Rendering() const { return FRendering; }

    // Draws the scene into the current context's buffer (unless frozen). Throws EOpenGLError when OpenGL
    // reports an error and vIgnoreOpenGLErrors is off.
    void Render();
    // While frozen, Render puts back the picture taken at Freeze instead of drawing.
    void Freeze();
    void Melt();
    bool Frozen() const { return FFrozen; }

    // The current context's picture of the buffer.
    TGLBitmap32 CreateSnapShot() const;
    // The world point under window point (x, y) (Y from the top) on the plane FocalLength in front of the
    // camera.
    TVector3 ScreenToWorld(double x, double y) const;
    // The objects drawn inside rect, nearest first, at most maxCount of them (objects without geometry of
    // their own are never picked). Renders in selection mode into the current context.
    std::vector<TGLBaseSceneObject*> GetPickedObjects(const TGLRect& rect, int32_t maxCount = 64);
    // The nearest object under the 3 x 3 pixels round (x, y), or nullptr.
    TGLBaseSceneObject* GetPickedObject(int32_t x, int32_t y);

private:
    struct Pass;
    struct RenderList;
    void DrawScene(Pass& pass);
    void DrawObject(TGLBaseSceneObject* object, const TMatrix4& parent, Pass& pass);
    void DrawAxes(const TMatrix4& absolute, Pass& pass);
    // Takes the object's triangles and box from its geometry when the geometry changed.
    void Compile(TGLBaseSceneObject* object);
    // Draws the object's display list, compiled first when there is none of its present geometry: objects
    // drawn from the merged arrays never need one.
    void CallList(TGLBaseSceneObject* object, bool textured = false);
    // False when the object draws nothing at all (a holder whose parts are its children), so that the render
    // list need not keep it.
    bool DrawGeometry(TGLBaseSceneObject* object, const TMatrix4& absolute, Pass& pass);
    // The projection with its depth range fitted to what the scene draws (an orthogonal view also moves its
    // eye up to the scene; FView is the view matrix that goes with it).
    // A frame that replays the render list takes the depths it kept; one that records keeps them.
    TMatrix4 FitProjection(const Pass* pass = nullptr);
    void CollectDepths(TGLBaseSceneObject* object, const TMatrix4& parent, const TMatrix4& view, double& lo,
                       double& hi, RenderList* record);
    void DecorationDepths(TGLBaseSceneObject* object, const TMatrix4& parent, const TMatrix4& view,
                          double& lo, double& hi) const;
    // What the object's behaviours show (a movement's paths), in its parent's frame.
    void DrawDecorations(TGLBaseSceneObject* object, const TMatrix4& parent, Pass& pass);
    void SetupLights(const TMatrix4& view, Pass& pass);
    void CheckErrors() const;

    // Opaque objects whose geometry and place stay the same are drawn from world-space vertex arrays, one
    // per material, instead of one display list each: on a software renderer the per-object calls, not
    // the triangles, are what a large building costs. An object that moves is drawn on its own from then
    // on, so a walking figure does not make the arrays be built again every frame.
    // What a frame collects of each merged object, and where its triangles sit in the arrays: the record is
    // kept from one frame to the next, so that a large building holds each object's place once. An object
    // whose colour changes (hover, pick) has its triangles there folded to a point and is drawn on its own,
    // instead of every array being built again. The material is read where it lives, so that a frame
    // that replays the list draws a recoloured object in its new colour.
    static constexpr uint32_t NoGroup = ~0u;
    // An absolute matrix whose last row is exactly 0 0 0 1, as every object's that is merged: the row is
    // not kept.
    struct TPlacement {
        std::array<double, 12> M{};
        static bool Fits(const TMatrix4& m);
        static TPlacement Of(const TMatrix4& m);
        TMatrix4 Matrix() const;
        bool operator==(const TPlacement&) const = default;
    };
    struct FrameEntry {
        TGLBaseSceneObject* Object = nullptr;
        uint64_t Revision = 0; // of the geometry its triangles were made from
        TPlacement Absolute;
        const TGLSharedMaterial* Material = nullptr;
        uint32_t Group = NoGroup; // NoGroup: drawn on its own
        uint32_t Count = 0;       // its vertices in the group's arrays, from First on
        size_t First = 0;
    };
    // A run of a group's triangles drawn at once. Its corners count from its first vertex, so that most
    // runs take two bytes a corner; an object of more vertices than two bytes can number has a run of
    // four-byte corners to itself.
    struct DrawPiece {
        size_t Vertex = 0, Vertices = 0; // the run's vertices in the group's arrays
        size_t Offset = 0;               // bytes from the start of the group's corners
        size_t Corners = 0;
        bool Wide = false;
    };
    // The arrays live in a buffer object of the GL: positions, then normals, VertexCount of each, then the
    // corners of the triangles, CornerBytes of them. A vertex is kept once however many triangles meet there.
    struct BatchGroup {
        TGLMaterial Material;
        uint32_t Buffer = 0;
        size_t VertexCount = 0;
        size_t CornerBytes = 0;
        std::vector<DrawPiece> Pieces;
    };
    void DrawBatch(Pass& pass);
    // Whether the scene is still as the render list found it. recoloured gets the merged objects whose
    // colours alone have changed since.
    bool RenderListHolds(std::vector<TGLBaseSceneObject*>& recoloured);
    // Makes the arrays of every mergeable entry and notes in each where it went.
    void RebuildBatch(std::vector<FrameEntry>& entries);
    // Folds the entry of FFrameBatch out of its group's arrays; it is drawn on its own from then on.
    void TakeOutOfBatch(size_t entry);

    std::unordered_set<TGLBaseSceneObject*> FUnbatched; // moved, recoloured or not mergeable
    std::vector<BatchGroup> FBatchGroups;
    std::vector<FrameEntry> FFrameBatch; // the last full frame's merged objects, in its order
    std::vector<size_t> FAlone;          // the entries of FFrameBatch drawn on their own, in order

    // What the last full frame found while walking the scene, stamped with the scene's change count: while
    // the count stays and every object keeps its place, visibility and material, a frame replays it (the
    // depths, the lights, what is drawn on its own, then the merged groups) instead of walking the scene.
    // A large building has a node for every element: the record keeps a material by its place in the
    // list's table of the materials met, which a building shares among a few dozen, and the object's
    // direction and up the same way (its elements lie along a few directions); the position is its own.
    struct NodeState {
        TGLBaseSceneObject* Object = nullptr;
        TVector3 Position;
        uint32_t Orientation = 0; // the direction and up as they were then, in RenderList::Orientations
        uint32_t Material = 0;    // the material as it was then, in RenderList::Materials, when HasMaterial
        int32_t Behaviours = 0;
        bool HasMaterial : 1 = false; // the object is a TGLCustomSceneObject
        bool Visible : 1 = true;
        bool ShowAxes : 1 = false;
        bool HasGeometry : 1 = false;
        bool DrawnAlone : 1 = false;
        bool Merged : 1 = false;
        // Nothing of the node or its subtree was drawn (it was hidden, or held only hidden objects, lights
        // or empty groups), so its place decides no pixel.
        bool DrawsNothing : 1 = false;
    };
    NodeState NodeOf(TGLBaseSceneObject* o);
    enum class DrawKind { Geometry, Axes, Decorations };
    struct DrawStep {
        DrawKind Kind = DrawKind::Geometry;
        TGLBaseSceneObject* Object = nullptr;
        TMatrix4 Matrix; // absolute for geometry and axes, the parent's for decorations
    };
    struct DepthItem {
        TVector3 Centre; // in world coordinates
        double Radius = 0;
    };
    struct RenderList {
        bool Valid = false;
        uint64_t Stamp = 0;
        const TGLCamera* Camera = nullptr;
        const TGLSceneRootObject* Root = nullptr;
        std::vector<NodeState> Nodes;
        std::vector<TGLMaterial> Materials;
        std::unordered_map<TGLMaterial, uint32_t, TGLMaterialHash> MaterialIndex; // of Materials
        // The place of m in Materials, added when it is not there yet.
        uint32_t Remember(const TGLMaterial& m);
        uint32_t LastRemembered = ~0u; // the place Remember answered last
        // Direction and up, each pair once (equal to the last bit); the index is only needed while recording.
        struct TOrientation {
            TVector3 Direction, Up;
        };
        struct OrientationHash {
            size_t operator()(const TOrientation& o) const;
        };
        struct SameBits {
            bool operator()(const TOrientation& a, const TOrientation& b) const;
        };
        std::vector<TOrientation> Orientations;
        std::unordered_map<TOrientation, uint32_t, OrientationHash, SameBits> OrientationIndex;
        uint32_t RememberOrientation(const TVector3& direction, const TVector3& up);
        uint32_t LastOrientation = ~0u;
        std::vector<DepthItem> Depths;
        std::vector<std::pair<TGLBaseSceneObject*, TMatrix4>> Decorated; // objects with behaviours, parent
        std::vector<DrawStep> Steps;
        std::vector<const TGLLightSource*> Lights;
        bool LightsKnown = false;
    };
    RenderList FList;

    TMatrix4 FView;
    int32_t FWidth = 1, FHeight = 1;
    bool FRendering = false;
    bool FFrozen = false;
    Picture FFrozenPicture;
};

} // namespace glscene
