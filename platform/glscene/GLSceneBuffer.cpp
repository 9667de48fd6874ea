// The rendering core: scene traversal, materials and lights, display lists, selection and read-back.
// Buffer objects are core since GL 1.5; the library exports them, the header declares them on request.
#define GL_GLEXT_PROTOTYPES 1
#include "platform/glscene/GLSceneBuffer.h"

#include <algorithm>
#include <bit>
#include <deque>
#include <limits>
#include <map>
#include <optional>
#include <system_error>
#include <thread>

#include "platform/glscene/GLGeomObjects.h"

namespace glscene {

GLContext& SceneShareContext() {
    static std::unique_ptr<GLContext> context = std::make_unique<GLContext>(1, 1);
    return *context;
}

std::unique_ptr<GLContext> CreateSceneContext(int32_t width, int32_t height) {
    return std::make_unique<GLContext>(width, height, &SceneShareContext());
}

namespace {

void SetColor(GLenum face, GLenum what, const TColorVector& c) {
    const GLfloat v[4] = {c.R, c.G, c.B, c.A};
    glMaterialfv(face, what, v);
}

void ApplyFace(GLenum face, const TGLFaceProperties& p) {
    SetColor(face, GL_AMBIENT, p.Ambient);
    SetColor(face, GL_DIFFUSE, p.Diffuse);
    SetColor(face, GL_SPECULAR, p.Specular);
    SetColor(face, GL_EMISSION, p.Emission);
    glMaterialf(face, GL_SHININESS, std::clamp(p.Shininess, 0.0f, 128.0f));
}

// d in single precision, as the arrays keep positions. The compiler at hand drops the rounding of a round
// trip through float when it puts two of them into one vector register, so the float goes through memory.
inline double Single(double d) {
    float f = static_cast<float>(d);
    asm("" : "+m"(f));
    return f;
}

// Texture objects of the images in use, shared by every scene context (they live in the share group). An
// image whose last picture has gone loses its texture with the next render.
struct TextureEntry {
    std::weak_ptr<const TGLImageData> Image;
    GLuint Name = 0;
};
std::unordered_map<const TGLImageData*, TextureEntry>& Textures() {
    static std::unordered_map<const TGLImageData*, TextureEntry> textures;
    return textures;
}

void PurgeTextures() {
    for (auto it = Textures().begin(); it != Textures().end();) {
        if (it->second.Image.expired()) {
            glDeleteTextures(1, &it->second.Name);
            it = Textures().erase(it);
        } else {
            ++it;
        }
    }
}

GLuint TextureOf(const std::shared_ptr<const TGLImageData>& image) {
    auto it = Textures().find(image.get());
    if (it != Textures().end() && it->second.Image.lock() == image) return it->second.Name;
    if (it != Textures().end()) { // an old image's address, used again
        glDeleteTextures(1, &it->second.Name);
        Textures().erase(it);
    }
    TextureEntry entry{image, 0};
    glGenTextures(1, &entry.Name);
    glBindTexture(GL_TEXTURE_2D, entry.Name);
    // Texture rows go bottom-up: the image's bottom row is t = 0.
    const size_t rowBytes = static_cast<size_t>(image->Width) * 4;
    std::vector<uint8_t> rows(image->Pixels.size());
    for (int32_t y = 0; y < image->Height; ++y)
        std::copy_n(image->Pixels.data() + static_cast<size_t>(y) * rowBytes, rowBytes,
                    rows.data() + static_cast<size_t>(image->Height - 1 - y) * rowBytes);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image->Width, image->Height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 rows.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    Textures()[image.get()] = entry;
    return entry.Name;
}

void BindTexture(const TGLTexture& t) {
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, TextureOf(t.Image.Data()));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, t.MinFilter == miNearest ? GL_NEAREST : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, t.MagFilter == maNearest ? GL_NEAREST : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    const GLint mode = t.TextureMode == tmDecal     ? GL_DECAL
                       : t.TextureMode == tmReplace ? GL_REPLACE
                                                    : GL_MODULATE;
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, mode);
}

void UnbindTexture() {
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
}

// Gives back the room a vector grew into beyond what it holds: the records of a large scene live as long as
// the scene stays, and a doubling vector would keep up to as much again unused.
template <class T> void FitStorage(std::vector<T>& v) {
    if (v.capacity() - v.size() > v.size() / 8 + 16) v.shrink_to_fit();
}

// Straight lines of at most this many nodes are sent afresh each frame: a display list costs the driver a
// block of several kilobytes whatever it holds, and a building has thousands of two-point grid axes.
constexpr int32_t SmallLineNodes = 8;

// The objects of the tree and those of them with geometry of their own.
void CountObjects(const TGLBaseSceneObject* o, size_t& objects, size_t& drawn) {
    ++objects;
    if (o->HasGeometry()) ++drawn;
    for (int32_t i = 0; i < o->Count(); ++i)
        CountObjects(o->Children(i), objects, drawn);
}

// The merged arrays are drawn in pieces of this many corners (whole triangles), each handed on to be drawn
// before the next: a software renderer otherwise holds all of a group's triangles sorted into its tiles at
// once, tens of bytes each.
constexpr size_t DrawPieceCorners = 3 * 65536;
// A run of the arrays drawn at once takes at most this many vertices, so that two bytes number its corners.
constexpr size_t PieceVertices = 65536;

// Sets the flag for as long as the scope lives, also when an exception leaves it.
struct FlagScope {
    explicit FlagScope(bool& flag) : Flag(flag) { Flag = true; }
    ~FlagScope() { Flag = false; }
    bool& Flag;
};

} // namespace

struct TGLSceneBuffer::Pass {
    // A software renderer keeps what each draw needs (its state, its triangles sorted into tiles) until
    // the frame is handed on; thousands of objects drawn one by one are handed on every so often, so
    // that it does not hold tens of kilobytes for each of them at once.
    void OneDrawn() {
        if (!Selection && ++Drawn % 256 == 0) HandOn();
    }
    // The renderer's own threads draw what is handed on while this one goes on. A large frame is handed on
    // faster than they draw it, and everything waiting holds its triangles sorted into tiles, so the peak
    // of a frame would depend on how far ahead this thread got: at most Waiting hand-ons wait, and this
    // thread waits for the oldest before it hands on another.
    void HandOn() {
        if (Selection) return;
        Handed.push_back(glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0));
        glFlush();
        if (Handed.size() > Waiting) {
            glClientWaitSync(Handed.front(), 0, WaitLimit);
            glDeleteSync(Handed.front());
            Handed.pop_front();
        }
    }
    Pass() = default;
    Pass(const Pass&) = delete;
    Pass& operator=(const Pass&) = delete;
    ~Pass() {
        for (GLsync fence : Handed)
            glDeleteSync(fence);
    }
    static constexpr size_t Waiting = 2;
    static constexpr GLuint64 WaitLimit = 10'000'000'000; // nanoseconds: a lost renderer must not hang us
    std::deque<GLsync> Handed;
    size_t Drawn = 0;
    bool Selection = false;
    TMatrix4 View;
    bool LightingOn = true;
    std::optional<TGLMaterial> Applied;
    // Selection: name i + 1 is Picked[i].
    std::vector<TGLBaseSceneObject*> Picked;
    // Transparent objects wait until every opaque one is drawn.
    std::vector<std::pair<TGLBaseSceneObject*, TMatrix4>> Deferred;
    bool DrawingDeferred = false;
    // Progress of geometry building over the top-level objects.
    TGLSceneRootObject* ProgressRoot = nullptr;
    // Opaque material objects of this frame, drawn together once the traversal is done.
    std::vector<FrameEntry> Batch;
    // Selection: projection times view of the pick, to pass over objects whose box lies outside it.
    std::optional<TMatrix4> PickClip;
    // A full frame records the render list as it walks; a frame of an unchanged scene replays it, taking
    // out of the merged groups the objects whose colours changed.
    RenderList* Recording = nullptr;
    bool Replay = false;
    std::vector<TGLBaseSceneObject*> Recoloured;
};

namespace {

// Whether the box, placed by the matrix into clip space, lies wholly beyond one side of the clip volume
// (then none of it can be picked).
bool OutsideClip(const TMatrix4& clip, const TVector3& lo, const TVector3& hi) {
    bool left = true, right = true, below = true, above = true, near = true, far = true;
    for (int i = 0; i < 8; ++i) {
        const double p[3] = {(i & 1) ? hi.X : lo.X, (i & 2) ? hi.Y : lo.Y, (i & 4) ? hi.Z : lo.Z};
        double c[4];
        for (int r = 0; r < 4; ++r)
            c[r] = clip.M[static_cast<size_t>(r)] * p[0] + clip.M[static_cast<size_t>(4 + r)] * p[1] +
                   clip.M[static_cast<size_t>(8 + r)] * p[2] + clip.M[static_cast<size_t>(12 + r)];
        left = left && c[0] < -c[3];
        right = right && c[0] > c[3];
        below = below && c[1] < -c[3];
        above = above && c[1] > c[3];
        near = near && c[2] < -c[3];
        far = far && c[2] > c[3];
    }
    return left || right || below || above || near || far;
}

} // namespace

TGLSceneBuffer::NodeState TGLSceneBuffer::NodeOf(TGLBaseSceneObject* o) {
    NodeState n;
    n.Object = o;
    n.Position = o->Position;
    n.Orientation = FList.RememberOrientation(o->Direction, o->Up);
    n.Behaviours = o->BehaviourCount();
    n.Visible = o->Visible;
    n.ShowAxes = o->ShowAxes;
    n.HasGeometry = o->HasGeometry();
    n.DrawnAlone = o->DrawnAlone();
    if (auto* custom = dynamic_cast<const TGLCustomSceneObject*>(o)) {
        n.HasMaterial = true;
        n.Material = FList.Remember(custom->Material());
    }
    return n;
}

size_t TGLSceneBuffer::RenderList::OrientationHash::operator()(const TOrientation& o) const {
    size_t h = 0;
    for (const TVector3* v : {&o.Direction, &o.Up})
        for (const double d : {v->X, v->Y, v->Z})
            h ^= std::bit_cast<uint64_t>(d) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    return h;
}

bool TGLSceneBuffer::RenderList::SameBits::operator()(const TOrientation& a, const TOrientation& b) const {
    // Bit for bit, so that what the table holds compares with an object's frame as the frame itself would.
    const auto same = [](const TVector3& p, const TVector3& q) {
        return std::bit_cast<uint64_t>(p.X) == std::bit_cast<uint64_t>(q.X) &&
               std::bit_cast<uint64_t>(p.Y) == std::bit_cast<uint64_t>(q.Y) &&
               std::bit_cast<uint64_t>(p.Z) == std::bit_cast<uint64_t>(q.Z);
    };
    return same(a.Direction, b.Direction) && same(a.Up, b.Up);
}

uint32_t TGLSceneBuffer::RenderList::RememberOrientation(const TVector3& direction, const TVector3& up) {
    const TOrientation o{direction, up};
    if (LastOrientation < Orientations.size() && SameBits{}(Orientations[LastOrientation], o))
        return LastOrientation;
    const auto [at, added] = OrientationIndex.try_emplace(o, static_cast<uint32_t>(Orientations.size()));
    if (added) Orientations.push_back(o);
    LastOrientation = at->second;
    return at->second;
}

bool TGLSceneBuffer::TPlacement::Fits(const TMatrix4& m) {
    // Bit for bit, so that the matrix made again from what is kept is the one the frame found.
    return std::bit_cast<uint64_t>(m.At(3, 0)) == 0 && std::bit_cast<uint64_t>(m.At(3, 1)) == 0 &&
           std::bit_cast<uint64_t>(m.At(3, 2)) == 0 &&
           std::bit_cast<uint64_t>(m.At(3, 3)) == std::bit_cast<uint64_t>(1.0);
}

TGLSceneBuffer::TPlacement TGLSceneBuffer::TPlacement::Of(const TMatrix4& m) {
    TPlacement p;
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 3; ++r)
            p.M[static_cast<size_t>(c * 3 + r)] = m.At(r, c);
    return p;
}

TMatrix4 TGLSceneBuffer::TPlacement::Matrix() const {
    TMatrix4 m;
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 3; ++r)
            m.At(r, c) = M[static_cast<size_t>(c * 3 + r)];
    return m;
}

uint32_t TGLSceneBuffer::RenderList::Remember(const TGLMaterial& m) {
    // The objects of one kind come one after the other with one material: the last one is asked first.
    if (LastRemembered < Materials.size() && Materials[LastRemembered] == m) return LastRemembered;
    const auto [at, added] = MaterialIndex.try_emplace(m, static_cast<uint32_t>(Materials.size()));
    if (added) Materials.push_back(m);
    LastRemembered = at->second;
    return at->second;
}

void TGLSceneBuffer::SetSize(int32_t width, int32_t height) {
    FWidth = std::max(width, 1);
    FHeight = std::max(height, 1);
}

void TGLSceneBuffer::SetupLights(const TMatrix4& view, Pass& pass) {
    GLint maxLights = 8;
    glGetIntegerv(GL_MAX_LIGHTS, &maxLights);
    for (GLint i = 0; i < maxLights; ++i)
        glDisable(GL_LIGHT0 + i);
    const TColorVector ambient = Lighting ? AmbientColor : TColorVector{0, 0, 0, 1};
    const GLfloat global[4] = {ambient.R, ambient.G, ambient.B, ambient.A};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, global);
    if (!Lighting || Camera == nullptr) return;
    TGLScene* scene = Camera->Scene();
    if (scene == nullptr) return;
    // Every light source of the tree, shining or not (the switch is read as the frame draws); the render
    // list keeps them while the tree stays.
    std::vector<const TGLLightSource*> found;
    const bool known = pass.Replay && FList.LightsKnown;
    if (!known) {
        std::function<void(const TGLBaseSceneObject*)> collect = [&](const TGLBaseSceneObject* o) {
            if (auto* l = dynamic_cast<const TGLLightSource*>(o)) found.push_back(l);
            for (int32_t i = 0; i < o->Count(); ++i)
                collect(o->Children(i));
        };
        collect(scene->Objects());
        if (pass.Recording) {
            pass.Recording->Lights = found;
            pass.Recording->LightsKnown = true;
        }
    }
    std::vector<const TGLLightSource*> lights;
    for (const TGLLightSource* l : known ? FList.Lights : found)
        if (l->Shining) lights.push_back(l);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixd(view.M.data());
    GLint index = 0;
    for (const TGLLightSource* l : lights) {
        if (index >= maxLights) break;
        const GLenum id = GL_LIGHT0 + index++;
        const TMatrix4 m = l->AbsoluteMatrix();
        auto color = [&](GLenum what, const TColorVector& c) {
            const GLfloat v[4] = {c.R, c.G, c.B, c.A};
            glLightfv(id, what, v);
        };
        color(GL_AMBIENT, l->Ambient);
        color(GL_DIFFUSE, l->Diffuse);
        color(GL_SPECULAR, l->Specular);
        const TVector3 p = m.Column(3);
        const TVector3 d = Normalized(m.TransformVector(l->SpotDirection));
        if (l->LightStyle == lsParallel) {
            const GLfloat pos[4] = {static_cast<GLfloat>(-d.X), static_cast<GLfloat>(-d.Y),
                                    static_cast<GLfloat>(-d.Z), 0};
            glLightfv(id, GL_POSITION, pos);
            glLightf(id, GL_SPOT_CUTOFF, 180);
        } else {
            const GLfloat pos[4] = {static_cast<GLfloat>(p.X), static_cast<GLfloat>(p.Y),
                                    static_cast<GLfloat>(p.Z), 1};
            glLightfv(id, GL_POSITION, pos);
            const float cutoff = l->LightStyle == lsSpot ? l->SpotCutOff : 180.0f;
            glLightf(id, GL_SPOT_CUTOFF, (cutoff >= 0 && cutoff <= 90) ? cutoff : 180.0f);
            const GLfloat dir[3] = {static_cast<GLfloat>(d.X), static_cast<GLfloat>(d.Y),
                                    static_cast<GLfloat>(d.Z)};
            glLightfv(id, GL_SPOT_DIRECTION, dir);
            glLightf(id, GL_SPOT_EXPONENT, std::clamp(l->SpotExponent, 0.0f, 128.0f));
        }
        glLightf(id, GL_CONSTANT_ATTENUATION, std::max(l->ConstAttenuation, 0.0f));
        glLightf(id, GL_LINEAR_ATTENUATION, std::max(l->LinearAttenuation, 0.0f));
        glLightf(id, GL_QUADRATIC_ATTENUATION, std::max(l->QuadraticAttenuation, 0.0f));
        glEnable(id);
    }
}

void TGLSceneBuffer::Compile(TGLBaseSceneObject* o) {
    if (!o->FGeometryChanged && o->FGeometryRevision != 0) return;
    const TGLGeometry& geometry = o->Geometry();
    o->FGeometryChanged = false;
    static uint64_t revisions = 0;
    o->FGeometryRevision = ++revisions;
    // Lines and points keep their own drawing, so only pure triangle geometry is merged; its shape is kept
    // for the arrays, the others' is made again only if asked for.
    o->FMergeable = geometry.Segments.empty() && geometry.Points.empty() && !geometry.Triangles.empty();
    if (!o->FMergeable) {
        if (geometry.HasBox) {
            TGLBaseSceneObject::TRare& rare = o->Rare();
            rare.BoxMin = geometry.BoxMin;
            rare.BoxMax = geometry.BoxMax;
            rare.HasBox = true;
        } else if (o->FRare)
            o->FRare->HasBox = false;
        o->FGeometry.reset();
    }
}

void TGLSceneBuffer::CallList(TGLBaseSceneObject* o, bool textured) {
    // Triangles alone are sent as the merged arrays hold them, so the geometry is not made again; texture
    // coordinates only come from the object itself.
    const bool fromTriangles = !textured && o->FMergeable;
    TGLBaseSceneObject::TRare& list = o->Rare();
    if (list.ListHandle == 0 || list.ListRevision != o->FGeometryRevision ||
        list.ListFromTriangles != fromTriangles) {
        if (list.ListHandle == 0) list.ListHandle = glGenLists(1);
        glNewList(list.ListHandle, GL_COMPILE);
        if (fromTriangles) {
            const TGLGeometry& shape = *o->FGeometry;
            glBegin(GL_TRIANGLES);
            for (const auto& t : shape.Triangles)
                for (const uint32_t k : t) {
                    const TVector3& p = shape.Vertices[k];
                    glNormal3fv(shape.Normals[shape.NormalOf[k]].data());
                    glVertex3f(static_cast<float>(p.X), static_cast<float>(p.Y), static_cast<float>(p.Z));
                }
            glEnd();
        } else {
            TGLImmediateEmitter emitter;
            TGLRenderContextInfo rci{emitter};
            try {
                o->BuildList(rci);
            } catch (...) {
                glEndList();
                list.ListRevision = 0;
                throw;
            }
        }
        glEndList();
        list.ListRevision = o->FGeometryRevision;
        list.ListFromTriangles = fromTriangles;
    }
    glCallList(list.ListHandle);
}

bool TGLSceneBuffer::DrawGeometry(TGLBaseSceneObject* o, const TMatrix4& absolute, Pass& pass) {
    Compile(o);
    // The matrix is loaded only for what is drawn here and now, not for what waits or is merged.
    const auto place = [&] {
        pass.OneDrawn();
        glLoadMatrixd((pass.View * absolute).M.data());
    };
    if (pass.Selection) {
        TVector3 lo, hi;
        if (pass.PickClip && o->Box(lo, hi) && OutsideClip(*pass.PickClip * absolute, lo, hi)) return true;
        place();
        pass.Picked.push_back(o);
        glLoadName(static_cast<GLuint>(pass.Picked.size()));
        // The driver replays a display list in selection mode through a loopback that crashes on the
        // merged primitives of large lists, so selection sends the geometry afresh.
        TGLImmediateEmitter emitter;
        TGLRenderContextInfo rci{emitter};
        o->BuildList(rci);
        return true;
    }
    if (auto* lines = dynamic_cast<TGLLines*>(o)) {
        place();
        glDisable(GL_LIGHTING);
        glColor4f(lines->LineColor.R, lines->LineColor.G, lines->LineColor.B, lines->LineColor.A);
        glLineWidth(std::max(lines->LineWidth, 1.0f));
        if (lines->SplineMode() == lsmLines && lines->Nodes.Count() <= SmallLineNodes) {
            TGLImmediateEmitter emitter;
            TGLRenderContextInfo rci{emitter};
            o->BuildList(rci);
        } else {
            CallList(o);
        }
        glLineWidth(1);
        if (pass.LightingOn) glEnable(GL_LIGHTING);
        return true;
    }
    if (auto* cube = dynamic_cast<TGLDummyCube*>(o)) {
        const TColorVector& c = cube->Material().FrontProperties.Diffuse;
        place();
        glDisable(GL_LIGHTING);
        glColor4f(c.R, c.G, c.B, c.A);
        CallList(o);
        if (pass.LightingOn) glEnable(GL_LIGHTING);
        return true;
    }
    if (auto* custom = dynamic_cast<TGLCustomSceneObject*>(o)) {
        const TGLMaterial& m = custom->Material();
        if (m.BlendingMode == bmTransparency && !pass.DrawingDeferred) {
            pass.Deferred.emplace_back(o, absolute);
            return true;
        }
        const bool textured = m.Texture.Shows();
        if (!pass.DrawingDeferred && !textured && !o->DrawnAlone()) {
            // A holder whose parts are its children draws nothing itself: neither a list of its own nor a
            // draw in the frame.
            TVector3 lo, hi;
            if (!o->Box(lo, hi)) return false;
            if (TPlacement::Fits(absolute)) {
                pass.Batch.push_back(
                    {o, o->FGeometryRevision, TPlacement::Of(absolute), &custom->SharedMaterial()});
                return true;
            }
        }
        place();
        if (!pass.Applied || !(*pass.Applied == m)) {
            ApplyFace(GL_FRONT, m.FrontProperties);
            ApplyFace(GL_BACK, m.BackProperties);
            pass.Applied = m;
        }
        if (textured) {
            BindTexture(m.Texture);
            CallList(o, true);
            UnbindTexture();
            return true;
        }
        CallList(o);
        return true;
    }
    place();
    CallList(o);
    return true;
}

TGLSceneBuffer::~TGLSceneBuffer() {
    for (const BatchGroup& g : FBatchGroups)
        ReleaseBufferObject(g.Buffer);
}

namespace {

// Writes the shape's vertices, placed by the matrix, as world positions at v and normals at n (three floats
// a vertex each).
void PlaceShape(const TGLGeometry& shape, const TMatrix4& m, float* v, float* n) {
    // A merged object's frame has the last row 0 0 0 1 (TPlacement), so it needs no division; the sums are
    // the same as TransformPoint's, term by term, so the pixels are too.
    const double m00 = m.At(0, 0), m01 = m.At(0, 1), m02 = m.At(0, 2), m03 = m.At(0, 3);
    const double m10 = m.At(1, 0), m11 = m.At(1, 1), m12 = m.At(1, 2), m13 = m.At(1, 3);
    const double m20 = m.At(2, 0), m21 = m.At(2, 1), m22 = m.At(2, 2), m23 = m.At(2, 3);
    size_t at = 0;
    for (size_t k = 0; k < shape.Vertices.size(); ++k) {
        // The shape is placed from the single-precision positions the arrays hold.
        const TVector3& p = shape.Vertices[k];
        const double x = Single(p.X), y = Single(p.Y), z = Single(p.Z);
        v[at] = static_cast<float>(m00 * x + m01 * y + m02 * z + m03);
        v[at + 1] = static_cast<float>(m10 * x + m11 * y + m12 * z + m13);
        v[at + 2] = static_cast<float>(m20 * x + m21 * y + m22 * z + m23);
        const std::array<float, 3>& nk = shape.Normals[shape.NormalOf[k]];
        const double a = nk[0], b = nk[1], c = nk[2];
        n[at] = static_cast<float>(m00 * a + m01 * b + m02 * c);
        n[at + 1] = static_cast<float>(m10 * a + m11 * b + m12 * c);
        n[at + 2] = static_cast<float>(m20 * a + m21 * b + m22 * c);
        at += 3;
    }
}

// Writes the shape's triangles' corners at at, numbered from first, in two bytes each or, wide, four.
void PlaceCorners(const TGLGeometry& shape, std::byte* at, bool wide, size_t first) {
    const auto write = [&](auto* corner) {
        using Corner = std::remove_reference_t<decltype(*corner)>;
        for (const auto& t : shape.Triangles)
            for (const uint32_t k : t)
                *corner++ = static_cast<Corner>(first + k);
    };
    if (wide)
        write(reinterpret_cast<uint32_t*>(at));
    else
        write(reinterpret_cast<uint16_t*>(at));
}

// Runs work(first, last) over the pieces of [0, count), the last piece on the calling thread, each other
// one on a thread of its own (or here, when no thread can be had).
void InPieces(size_t count, size_t pieces, const std::function<void(size_t, size_t)>& work) {
    std::vector<std::thread> threads;
    size_t first = 0;
    for (size_t p = 1; p < pieces; ++p) {
        const size_t last = count * p / pieces;
        try {
            threads.emplace_back(work, first, last);
        } catch (const std::system_error&) {
            work(first, last);
        }
        first = last;
    }
    const auto join = [&] {
        for (std::thread& t : threads)
            t.join();
    };
    try {
        work(first, count);
    } catch (...) {
        join(); // the threads write into what the caller owns
        throw;
    }
    join();
}

} // namespace

void TGLSceneBuffer::RebuildBatch(std::vector<FrameEntry>& entries) {
    // The records of the arrays made last speak of buffers about to be written again: they go first, and
    // their room with them; the old groups draw nothing until the new ones take their place.
    std::vector<FrameEntry>().swap(FFrameBatch);
    for (BatchGroup& g : FBatchGroups)
        g.Pieces.clear();
    std::vector<BatchGroup> groups;
    std::unordered_set<TGLBaseSceneObject*> unbatched;
    // Each merged entry's group, its place there and the run its corners join first, so that every group's
    // arrays are made at their size and the entries can be written in any order. cornerOf keeps where an
    // entry's corners go: bytes from the start of its group's corners, whether they take four bytes, and
    // the entry's first vertex counted from its run's.
    struct CornerPlace {
        uint64_t Offset : 47;
        uint64_t Wide : 1;
        uint64_t Base : 16;
    };
    std::vector<CornerPlace> cornerOf(entries.size(), CornerPlace{0, 0, 0});
    constexpr size_t none = ~size_t{0};
    size_t last = none;
    for (size_t i = 0; i < entries.size(); ++i) {
        FrameEntry& e = entries[i];
        e.Group = NoGroup;
        e.First = 0;
        e.Count = 0;
        const TGLGeometry* shape = e.Object->FMergeable ? e.Object->FGeometry.get() : nullptr;
        if ((!FUnbatched.empty() && FUnbatched.count(e.Object) != 0) || shape == nullptr ||
            shape->Vertices.size() > std::numeric_limits<uint32_t>::max()) {
            unbatched.insert(e.Object);
            continue;
        }
        // Entries of one kind come in runs of one material: the group of the last entry is tried first.
        auto group = last < groups.size() && groups[last].Material == e.Material->Get()
                         ? groups.begin() + static_cast<ptrdiff_t>(last)
                         : std::find_if(groups.begin(), groups.end(),
                                        [&](const BatchGroup& g) { return g.Material == e.Material->Get(); });
        if (group == groups.end()) {
            groups.push_back({e.Material->Get(), 0, 0, 0, {}});
            group = groups.end() - 1;
        }
        BatchGroup& g = *group;
        last = static_cast<size_t>(group - groups.begin());
        const size_t vertices = shape->Vertices.size(), corners = shape->Triangles.size() * 3;
        const bool wide = vertices > PieceVertices;
        if (g.Pieces.empty() || g.Pieces.back().Wide || wide ||
            g.Pieces.back().Vertices + vertices > PieceVertices ||
            g.Pieces.back().Corners + corners > DrawPieceCorners) {
            DrawPiece piece;
            piece.Vertex = g.VertexCount;
            piece.Offset = wide ? (g.CornerBytes + 3) / 4 * 4 : g.CornerBytes;
            piece.Wide = wide;
            g.Pieces.push_back(piece);
        }
        DrawPiece& piece = g.Pieces.back();
        const size_t size = wide ? 4 : 2;
        cornerOf[i] = {piece.Offset + piece.Corners * size, wide, wide ? 0 : g.VertexCount - piece.Vertex};
        e.Group = static_cast<uint32_t>(last);
        e.First = g.VertexCount;
        e.Count = static_cast<uint32_t>(vertices);
        piece.Vertices += vertices;
        piece.Corners += corners;
        g.VertexCount += vertices;
        g.CornerBytes = piece.Offset + piece.Corners * size;
    }
    FUnbatched = std::move(unbatched); // forget objects that are gone
    // Each group's buffer holds its positions, its normals and its corners; they are written straight into
    // it, so that millions of triangles are not first gathered in arrays of their own and then copied. A
    // group whose buffer cannot be mapped is written into an array and copied.
    const auto bytes = [](const BatchGroup& g) { return 6 * sizeof(float) * g.VertexCount + g.CornerBytes; };
    std::vector<std::byte*> target(groups.size(), nullptr);
    std::vector<std::vector<std::byte>> spare(groups.size());
    for (size_t g = 0; g < groups.size(); ++g) {
        GLuint buffer = g < FBatchGroups.size() ? FBatchGroups[g].Buffer : 0; // the old groups' used again
        if (buffer == 0) glGenBuffers(1, &buffer);
        groups[g].Buffer = buffer;
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes(groups[g])), nullptr, GL_STATIC_DRAW);
        if (bytes(groups[g]) == 0) continue;
        target[g] = static_cast<std::byte*>(glMapBuffer(GL_ARRAY_BUFFER, GL_WRITE_ONLY));
        if (target[g] == nullptr) {
            spare[g].assign(bytes(groups[g]), std::byte{0});
            target[g] = spare[g].data();
        }
    }
    const auto place = [&](size_t i) {
        const FrameEntry& e = entries[i];
        const BatchGroup& group = groups[e.Group];
        std::byte* at = target[e.Group];
        auto* v = reinterpret_cast<float*>(at);
        PlaceShape(*e.Object->FGeometry, e.Absolute.Matrix(), v + e.First * 3,
                   v + (group.VertexCount + e.First) * 3);
        PlaceCorners(*e.Object->FGeometry, at + 6 * sizeof(float) * group.VertexCount + cornerOf[i].Offset,
                     cornerOf[i].Wide != 0, cornerOf[i].Base);
    };
    // Large frames are written by several threads, each its own entries (the ranges never meet).
    size_t total = 0;
    for (const BatchGroup& g : groups)
        for (const DrawPiece& piece : g.Pieces)
            total += piece.Corners;
    const size_t pieces = total < 300000 ? 1 : std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 4);
    InPieces(entries.size(), pieces, [&](size_t first, size_t last) {
        for (size_t i = first; i < last; ++i)
            if (entries[i].Group != NoGroup) place(i);
    });
    for (size_t g = 0; g < groups.size(); ++g) {
        if (target[g] == nullptr) continue;
        glBindBuffer(GL_ARRAY_BUFFER, groups[g].Buffer);
        if (spare[g].empty()) {
            if (glUnmapBuffer(GL_ARRAY_BUFFER) == GL_TRUE) continue;
            // The mapped storage was lost: the group is written once more, by copy.
            spare[g].assign(bytes(groups[g]), std::byte{0});
            target[g] = spare[g].data();
            for (size_t i = 0; i < entries.size(); ++i)
                if (entries[i].Group == g) place(i);
        }
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(spare[g].size()), spare[g].data());
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    for (size_t g = groups.size(); g < FBatchGroups.size(); ++g) {
        const GLuint buffer = FBatchGroups[g].Buffer;
        if (buffer != 0) glDeleteBuffers(1, &buffer);
    }
    FBatchGroups = std::move(groups);
}

void TGLSceneBuffer::TakeOutOfBatch(size_t entry) {
    FrameEntry& e = FFrameBatch[entry];
    if (e.Group != NoGroup && e.Count > 0) {
        // Every vertex of its triangles at the origin: they cover no pixel.
        const std::vector<float> folded(size_t{e.Count} * 3, 0.0f);
        glBindBuffer(GL_ARRAY_BUFFER, FBatchGroups[e.Group].Buffer);
        glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(e.First * 3 * sizeof(float)),
                        static_cast<GLsizeiptr>(folded.size() * sizeof(float)), folded.data());
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
    e.Group = NoGroup;
    FUnbatched.insert(e.Object);
}

void TGLSceneBuffer::DrawBatch(Pass& pass) {
    if (pass.Replay) {
        // Nothing moved or came and went since the arrays were made: only recoloured objects leave them,
        // to be drawn on their own in their place of the frame's order.
        for (TGLBaseSceneObject* o : pass.Recoloured)
            for (size_t i = 0; i < FFrameBatch.size(); ++i) {
                if (FFrameBatch[i].Object != o) continue;
                if (FFrameBatch[i].Group != NoGroup) {
                    TakeOutOfBatch(i);
                    FAlone.insert(std::lower_bound(FAlone.begin(), FAlone.end(), i), i);
                }
                break;
            }
    } else {
        // The frame's entries against the last full frame's: a scene that kept its objects lists them in
        // the same order, so an entry is looked for in its own place first, and only among all once the
        // orders part.
        std::vector<FrameEntry>& entries = pass.Batch;
        const std::vector<FrameEntry>& old = FFrameBatch;
        size_t merged = 0;
        for (const FrameEntry& e : old)
            merged += e.Group != NoGroup;
        std::unordered_map<const TGLBaseSceneObject*, size_t> where;
        bool indexed = false;
        const auto previous = [&](size_t i, const TGLBaseSceneObject* o) -> const FrameEntry* {
            if (i < old.size() && old[i].Object == o) return old[i].Group != NoGroup ? &old[i] : nullptr;
            if (!indexed) {
                for (size_t k = 0; k < old.size(); ++k)
                    if (old[k].Group != NoGroup) where.emplace(old[k].Object, k);
                indexed = true;
            }
            const auto it = where.find(o);
            return it == where.end() ? nullptr : &old[it->second];
        };
        size_t matched = 0;
        bool changed = false;
        std::vector<size_t> recoloured;
        for (size_t i = 0; i < entries.size(); ++i) {
            FrameEntry& e = entries[i];
            if (FUnbatched.count(e.Object) != 0) continue;
            const FrameEntry* was = previous(i, e.Object);
            if (was != nullptr && was->Revision == e.Revision && was->Absolute == e.Absolute) {
                ++matched;
                e.Group = was->Group;
                e.First = was->First;
                e.Count = was->Count;
                // Only its material changed.
                if (!(FBatchGroups[was->Group].Material == e.Material->Get())) recoloured.push_back(i);
                continue;
            }
            if (was != nullptr && was->Revision == e.Revision)
                FUnbatched.insert(e.Object); // it moves: draw it on its own from now on
            changed = true;
        }
        if (changed || matched != merged) {
            for (size_t i : recoloured)
                FUnbatched.insert(entries[i].Object);
            RebuildBatch(entries);
            FFrameBatch.swap(entries);
        } else {
            FFrameBatch.swap(entries);
            for (size_t i : recoloured)
                TakeOutOfBatch(i);
        }
        std::vector<FrameEntry>().swap(entries);
        FAlone.clear();
        for (size_t i = 0; i < FFrameBatch.size(); ++i)
            if (FFrameBatch[i].Group == NoGroup) FAlone.push_back(i);
    }
    auto apply = [&](const TGLMaterial& m) {
        if (!pass.Applied || !(*pass.Applied == m)) {
            ApplyFace(GL_FRONT, m.FrontProperties);
            ApplyFace(GL_BACK, m.BackProperties);
            pass.Applied = m;
        }
    };
    for (size_t i : FAlone) {
        const FrameEntry& e = FFrameBatch[i];
        apply(e.Material->Get());
        pass.OneDrawn();
        glLoadMatrixd((pass.View * e.Absolute.Matrix()).M.data());
        CallList(e.Object);
    }
    if (FBatchGroups.empty()) return;
    glLoadMatrixd(pass.View.M.data());
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    // The runs are handed on in pieces of DrawPieceCorners corners, a run cut where a piece ends: every
    // hand-on costs the renderer a pass over the picture, every corner waiting costs it room.
    size_t room = DrawPieceCorners; // corners still drawn before the next hand-on
    for (const BatchGroup& g : FBatchGroups) {
        apply(g.Material);
        glBindBuffer(GL_ARRAY_BUFFER, g.Buffer);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.Buffer);
        const size_t corners = 6 * sizeof(float) * g.VertexCount;
        for (const DrawPiece& piece : g.Pieces) {
            // The arrays are pointed at the run's first vertex, which its corners count from.
            glVertexPointer(3, GL_FLOAT, 0, reinterpret_cast<const void*>(piece.Vertex * 3 * sizeof(float)));
            glNormalPointer(
                GL_FLOAT, 0,
                reinterpret_cast<const void*>((g.VertexCount + piece.Vertex) * 3 * sizeof(float)));
            const size_t size = piece.Wide ? sizeof(uint32_t) : sizeof(uint16_t);
            for (size_t first = 0; first < piece.Corners;) {
                const size_t count = std::min(room, piece.Corners - first);
                glDrawRangeElements(GL_TRIANGLES, 0, static_cast<GLuint>(piece.Vertices - 1),
                                    static_cast<GLsizei>(count),
                                    piece.Wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                                    reinterpret_cast<const void*>(corners + piece.Offset + first * size));
                first += count;
                room -= count;
                if (room == 0) {
                    pass.HandOn();
                    room = DrawPieceCorners;
                }
            }
        }
    }
    if (room < DrawPieceCorners) pass.HandOn();
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
}

bool TGLSceneBuffer::RenderListHolds(std::vector<TGLBaseSceneObject*>& recoloured) {
    recoloured.clear();
    if (!FList.Valid || FList.Stamp != SceneChangeStamp() || Camera == nullptr || FList.Camera != Camera)
        return false;
    TGLScene* scene = Camera->Scene();
    if (scene == nullptr || FList.Root != scene->Objects() || scene->BUpdateProgress) return false;
    for (NodeState& n : FList.Nodes) {
        const TGLBaseSceneObject* o = n.Object;
        // A node under which nothing is drawn (a camera's target, a hidden group, a light's holder) may move:
        // lights and cameras are placed afresh each frame.
        const RenderList::TOrientation& turn = FList.Orientations[n.Orientation];
        const bool moved =
            !(o->Position == n.Position) || !(o->Direction == turn.Direction) || !(o->Up == turn.Up);
        if (o->Visible != n.Visible || o->ShowAxes != n.ShowAxes || (moved && !n.DrawsNothing) ||
            o->BehaviourCount() != n.Behaviours || o->HasGeometry() != n.HasGeometry ||
            o->DrawnAlone() != n.DrawnAlone)
            return false;
        if (!n.HasMaterial) continue;
        // The node was recorded from this object, so it is one with a material.
        const TGLMaterial& live = static_cast<const TGLCustomSceneObject*>(o)->Material();
        const TGLMaterial& then = FList.Materials[n.Material];
        if (live == then) continue;
        // Blending or a texture decide how the object is drawn: the frame has to be walked again.
        if (live.BlendingMode != then.BlendingMode || !(live.Texture == then.Texture)) return false;
        if (n.Merged) recoloured.push_back(n.Object);
        n.Material = FList.Remember(live);
    }
    return true;
}

void TGLSceneBuffer::DrawAxes(const TMatrix4& absolute, Pass& pass) {
    if (pass.Selection) glLoadName(0);
    glLoadMatrixd((pass.View * absolute).M.data());
    glDisable(GL_LIGHTING);
    glBegin(GL_LINES);
    glColor3f(1, 0, 0), glVertex3d(0, 0, 0), glVertex3d(1, 0, 0);
    glColor3f(0, 1, 0), glVertex3d(0, 0, 0), glVertex3d(0, 1, 0);
    glColor3f(0, 0, 1), glVertex3d(0, 0, 0), glVertex3d(0, 0, 1);
    glEnd();
    if (pass.LightingOn) glEnable(GL_LIGHTING);
}

void TGLSceneBuffer::DrawObject(TGLBaseSceneObject* o, const TMatrix4& parent, Pass& pass) {
    RenderList* record = pass.Recording;
    const size_t node = record ? record->Nodes.size() : 0;
    if (record) {
        record->Nodes.push_back(NodeOf(o));
    }
    if (!o->Visible) {
        if (record) record->Nodes[node].DrawsNothing = true;
        return;
    }
    // Whatever the object and its subtree draw is a step of the list or an entry of the merged arrays.
    const size_t steps = record ? record->Steps.size() : 0, entries = pass.Batch.size();
    const TMatrix4 absolute = parent * o->LocalMatrix();
    if (o->HasGeometry()) {
        const size_t merged = pass.Batch.size();
        const bool draws = DrawGeometry(o, absolute, pass);
        if (record && pass.Batch.size() != merged)
            record->Nodes[node].Merged = true;
        else if (record && draws)
            record->Steps.push_back({DrawKind::Geometry, o, absolute});
    }
    if (o->ShowAxes) {
        DrawAxes(absolute, pass);
        if (record) record->Steps.push_back({DrawKind::Axes, o, absolute});
    }
    if (!pass.Selection && o->BehaviourCount() > 0) {
        DrawDecorations(o, parent, pass);
        if (record) record->Steps.push_back({DrawKind::Decorations, o, parent});
    }
    for (int32_t i = 0; i < o->Count(); ++i)
        DrawObject(o->Children(i), absolute, pass);
    if (record)
        record->Nodes[node].DrawsNothing = record->Steps.size() == steps && pass.Batch.size() == entries;
}

void TGLSceneBuffer::DrawDecorations(TGLBaseSceneObject* o, const TMatrix4& parent, Pass& pass) {
    std::vector<TGLBehaviour::TDecoration> lines;
    for (int32_t i = 0; i < o->BehaviourCount(); ++i)
        o->Behaviours(i)->Decorations(lines);
    if (lines.empty()) return;
    glLoadMatrixd((pass.View * parent).M.data());
    glDisable(GL_LIGHTING);
    for (const auto& line : lines) {
        glColor4f(line.Color.R, line.Color.G, line.Color.B, line.Color.A);
        glBegin(line.Points.size() == 1 ? GL_POINTS : GL_LINE_STRIP);
        for (const TVector3& p : line.Points)
            glVertex3d(p.X, p.Y, p.Z);
        glEnd();
    }
    if (pass.LightingOn) glEnable(GL_LIGHTING);
}

void TGLSceneBuffer::DrawScene(Pass& pass) {
    for (uint32_t list : TakeReleasedDisplayLists())
        glDeleteLists(list, 1);
    for (uint32_t buffer : TakeReleasedBufferObjects())
        glDeleteBuffers(1, &buffer);
    PurgeTextures();
    glViewport(0, 0, FWidth, FHeight);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glEnable(GL_NORMALIZE);
    glShadeModel(GL_SMOOTH);
    glDisable(GL_CULL_FACE);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_COLOR_MATERIAL);
    glDisable(GL_BLEND);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
    if (Camera == nullptr) return;
    TGLScene* scene = Camera->Scene();
    pass.View = FView;
    if (!pass.Selection) SetupLights(pass.View, pass);
    pass.LightingOn = !pass.Selection;
    if (pass.LightingOn)
        glEnable(GL_LIGHTING);
    else
        glDisable(GL_LIGHTING);
    glMatrixMode(GL_MODELVIEW);
    if (scene == nullptr) return;
    TGLSceneRootObject* root = scene->Objects();
    const bool progress = scene->BUpdateProgress && !pass.Selection;
    if (pass.Replay) {
        for (const DrawStep& step : FList.Steps)
            switch (step.Kind) {
            case DrawKind::Geometry:
                DrawGeometry(step.Object, step.Matrix, pass);
                break;
            case DrawKind::Axes:
                DrawAxes(step.Matrix, pass);
                break;
            case DrawKind::Decorations:
                DrawDecorations(step.Object, step.Matrix, pass);
                break;
            }
    } else {
        if (pass.Recording) // the root's own frame places every object
            pass.Recording->Nodes.push_back(NodeOf(root));
        const int32_t count = root->Count();
        if (progress && scene->OnProgressStart) scene->OnProgressStart(count);
        int32_t lastPercent = -1;
        const TMatrix4 world = root->LocalMatrix();
        for (int32_t i = 0; i < root->Count(); ++i) {
            DrawObject(root->Children(i), world, pass);
            const int32_t percent = static_cast<int32_t>(int64_t{i + 1} * 100 / std::max(count, 1));
            if (progress && root->OnProgress && percent != lastPercent) {
                lastPercent = percent;
                root->OnProgress(i + 1);
            }
        }
    }
    if (pass.Recording) {
        // The walk is over: what it recorded is kept at its size before the merged arrays are made.
        FitStorage(pass.Recording->Nodes);
        FitStorage(pass.Recording->Steps);
        FitStorage(pass.Recording->Depths);
        FitStorage(pass.Recording->Orientations);
        pass.Recording->OrientationIndex = {};
        FitStorage(pass.Batch);
    }
    if (!pass.Selection) DrawBatch(pass);
    if (!pass.Deferred.empty()) {
        // Back to front by the eye distance of each box centre, so that every blend sees what lies behind.
        const TVector3 eye = Camera->EyeFrame().Eye;
        std::vector<std::pair<double, size_t>> order;
        for (size_t i = 0; i < pass.Deferred.size(); ++i) {
            const auto& [object, absolute] = pass.Deferred[i];
            TVector3 lo, hi;
            const TVector3 centre =
                absolute.TransformPoint(object->Box(lo, hi) ? (lo + hi) * 0.5 : TVector3{});
            order.emplace_back(-Length(centre - eye), i);
        }
        std::stable_sort(order.begin(), order.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<std::pair<TGLBaseSceneObject*, TMatrix4>> sorted;
        for (const auto& [distance, i] : order)
            sorted.push_back(pass.Deferred[i]);
        pass.Deferred.swap(sorted);
        pass.DrawingDeferred = true;
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        for (auto& [object, absolute] : pass.Deferred)
            DrawGeometry(object, absolute, pass);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
    if (progress) {
        if (scene->OnProgressEnd) scene->OnProgressEnd();
        scene->BUpdateProgress = false;
    }
}

void TGLSceneBuffer::CollectDepths(TGLBaseSceneObject* o, const TMatrix4& parent, const TMatrix4& view,
                                   double& lo, double& hi, RenderList* record) {
    if (!o->Visible) return;
    const TMatrix4 absolute = parent * o->LocalMatrix();
    auto add = [&](const TMatrix4& frame, const TVector3& a, const TVector3& b) {
        // The box's centre and the radius of its corners: the frames are rigid, so that bounds the depths.
        const DepthItem item{frame.TransformPoint((a + b) * 0.5), Length(b - a) * 0.5};
        if (record) record->Depths.push_back(item);
        const TVector3 centre = view.TransformPoint(item.Centre);
        lo = std::min(lo, -centre.Z - item.Radius);
        hi = std::max(hi, -centre.Z + item.Radius);
    };
    if (o->HasGeometry()) {
        Compile(o);
        TVector3 lo, hi;
        if (o->Box(lo, hi)) add(absolute, lo, hi);
    }
    if (o->ShowAxes) add(absolute, {-1, -1, -1}, {1, 1, 1});
    if (o->BehaviourCount() > 0) {
        // What behaviours show may change from frame to frame: the list keeps the object, not the points.
        DecorationDepths(o, parent, view, lo, hi);
        if (record) record->Decorated.emplace_back(o, parent);
    }
    for (int32_t i = 0; i < o->Count(); ++i)
        CollectDepths(o->Children(i), absolute, view, lo, hi, record);
}

void TGLSceneBuffer::DecorationDepths(TGLBaseSceneObject* o, const TMatrix4& parent, const TMatrix4& view,
                                      double& lo, double& hi) const {
    std::vector<TGLBehaviour::TDecoration> lines;
    for (int32_t i = 0; i < o->BehaviourCount(); ++i)
        o->Behaviours(i)->Decorations(lines);
    for (const auto& line : lines)
        for (const TVector3& p : line.Points) {
            const TVector3 centre = view.TransformPoint(parent.TransformPoint(p));
            lo = std::min(lo, -centre.Z);
            hi = std::max(hi, -centre.Z);
        }
}

TMatrix4 TGLSceneBuffer::FitProjection(const Pass* pass) {
    FView = Camera != nullptr ? Camera->ViewMatrix() : TMatrix4{};
    if (Camera == nullptr) return {};
    double zNear = Camera->NearPlane(), zFar = Camera->DepthOfView;
    TGLScene* scene = Camera->Scene();
    if (scene != nullptr) {
        double lo = std::numeric_limits<double>::infinity(), hi = -lo;
        if (pass && pass->Replay) {
            for (const DepthItem& item : FList.Depths) {
                const TVector3 centre = FView.TransformPoint(item.Centre);
                lo = std::min(lo, -centre.Z - item.Radius);
                hi = std::max(hi, -centre.Z + item.Radius);
            }
            for (const auto& [object, parent] : FList.Decorated)
                DecorationDepths(object, parent, FView, lo, hi);
        } else {
            CollectDepths(scene->Objects(), TMatrix4{}, FView, lo, hi, pass ? pass->Recording : nullptr);
        }
        // A little room round the scene, so that faces on its bounds are not clipped by rounding.
        const double margin = std::max((hi - lo) * 1e-3, 1e-3);
        if (lo <= hi) {
            zNear = std::max(zNear, lo - margin);
            zFar = std::min(zFar, hi + margin);
        }
    }
    if (zFar <= zNear) return Camera->ProjectionMatrix(FWidth, FHeight);
    if (Camera->CameraStyle == csOrthogonal && zNear > 0) {
        // Moving an orthogonal eye along its view changes nothing in the picture, but keeps eye coordinates
        // small: a camera a thousand kilometres above its scene would otherwise leave single-precision
        // vertices no centimetres to tell apart.
        TMatrix4 shift;
        shift.At(2, 3) = zNear;
        FView = shift * FView;
        zFar -= zNear;
        zNear = 0;
    }
    return Camera->ProjectionMatrix(FWidth, FHeight, zNear, zFar);
}

void TGLSceneBuffer::CheckErrors() const {
    GLenum error = glGetError(), first = error;
    while (error != GL_NO_ERROR)
        error = glGetError();
    if (first != GL_NO_ERROR && !vIgnoreOpenGLErrors)
        throw EOpenGLError("OpenGL error " + std::to_string(first) + " while rendering");
}

void TGLSceneBuffer::Render() {
    if (FRendering) return; // an event handler asked for a render during one
    if (FFrozen) {
        if (FFrozenPicture.Width == FWidth && FFrozenPicture.Height == FHeight) {
            std::vector<uint32_t> rows(FFrozenPicture.Pixels.size());
            for (int32_t y = 0; y < FHeight; ++y)
                std::copy_n(FFrozenPicture.Row(FHeight - 1 - y), FWidth, rows.begin() + int64_t{y} * FWidth);
            glMatrixMode(GL_PROJECTION);
            glLoadIdentity();
            glMatrixMode(GL_MODELVIEW);
            glLoadIdentity();
            glRasterPos2f(-1, -1);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
            glDisable(GL_DEPTH_TEST);
            glDrawPixels(FWidth, FHeight, GL_BGRA, GL_UNSIGNED_BYTE, rows.data());
        }
        return;
    }
    FlagScope rendering(FRendering);
    if (BeforeRender) BeforeRender();
    glClearColor(BackgroundColor.R, BackgroundColor.G, BackgroundColor.B, BackgroundColor.A);
    glClearDepth(1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    Pass pass;
    // A replayed frame merges what the last full one did.
    pass.Replay = RenderListHolds(pass.Recoloured);
    if (!pass.Replay) {
        FList.Valid = false;
        FList.Stamp = SceneChangeStamp();
        FList.Camera = Camera;
        FList.Root = Camera != nullptr && Camera->Scene() != nullptr ? Camera->Scene()->Objects() : nullptr;
        FList.Nodes.clear();
        FList.Materials.clear();
        FList.MaterialIndex.clear();
        FList.LastRemembered = ~0u;
        FList.Orientations.clear();
        FList.OrientationIndex.clear();
        FList.LastOrientation = ~0u;
        FList.Depths.clear();
        FList.Decorated.clear();
        FList.Steps.clear();
        FList.Lights.clear();
        FList.LightsKnown = false;
        pass.Recording = &FList;
        // The walk's records are made at their size: grown by doubling, a large scene's would leave the room
        // they grew through behind them.
        if (FList.Root != nullptr) {
            size_t objects = 0, drawn = 0;
            CountObjects(FList.Root, objects, drawn);
            FList.Nodes.reserve(objects);
            FList.Depths.reserve(drawn);
            pass.Batch.reserve(drawn);
        }
    }
    try {
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixd(FitProjection(&pass).M.data());
        DrawScene(pass);
    } catch (...) {
        FList.Valid = false;
        throw;
    }
    FList.Valid = FList.Root != nullptr;
    glFlush();
    if (PostRender) PostRender();
    CheckErrors();
}

void TGLSceneBuffer::Freeze() {
    if (FFrozen) return;
    FFrozenPicture = CreateSnapShot().Image;
    FFrozen = true;
}

void TGLSceneBuffer::Melt() {
    FFrozen = false;
    FFrozenPicture = {};
}

TGLBitmap32 TGLSceneBuffer::CreateSnapShot() const {
    TGLBitmap32 bitmap;
    bitmap.Image = Picture(FWidth, FHeight);
    std::vector<uint32_t> rows(static_cast<size_t>(FWidth) * static_cast<size_t>(FHeight));
    glFinish();
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, FWidth, FHeight, GL_BGRA, GL_UNSIGNED_BYTE, rows.data());
    // OpenGL's rows run bottom-up; the picture's top-down.
    for (int32_t y = 0; y < FHeight; ++y) {
        const uint32_t* src = rows.data() + int64_t{FHeight - 1 - y} * FWidth;
        uint32_t* dst = bitmap.Image.Row(y);
        for (int32_t x = 0; x < FWidth; ++x)
            dst[x] = src[x] & 0x00FFFFFFu;
    }
    return bitmap;
}

TVector3 TGLSceneBuffer::ScreenToWorld(double x, double y) const {
    if (Camera == nullptr) return {x, y, 0};
    const TGLCamera::TEyeFrame f = Camera->EyeFrame();
    const double d = Camera->FocalLength;
    const double k = Camera->WorldPerPixel(FHeight, d);
    return f.Eye + f.Forward * d + f.Right * ((x - FWidth / 2.0) * k) + f.Up * ((FHeight / 2.0 - y) * k);
}

std::vector<TGLBaseSceneObject*> TGLSceneBuffer::GetPickedObjects(const TGLRect& rect, int32_t maxCount) {
    std::vector<TGLBaseSceneObject*> result;
    if (Camera == nullptr || maxCount <= 0 || FRendering) return result;
    FlagScope rendering(FRendering);
    const double w = std::max(rect.Right - rect.Left, 1), h = std::max(rect.Bottom - rect.Top, 1);
    const double cx = (rect.Left + rect.Right) / 2.0, cy = FHeight - (rect.Top + rect.Bottom) / 2.0;
    std::vector<GLuint> buffer(4096);
    for (;;) {
        Pass pass;
        pass.Selection = true;
        glSelectBuffer(static_cast<GLsizei>(buffer.size()), buffer.data());
        glRenderMode(GL_SELECT);
        glInitNames();
        glPushName(0);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        GLint viewport[4] = {0, 0, FWidth, FHeight};
        gluPickMatrix(cx, cy, w, h, viewport);
        glMultMatrixd(FitProjection().M.data());
        TMatrix4 projection;
        glGetDoublev(GL_PROJECTION_MATRIX, projection.M.data());
        pass.PickClip = projection * FView;
        DrawScene(pass);
        const GLint hits = glRenderMode(GL_RENDER);
        if (hits < 0) { // the buffer overflowed: try again with a larger one
            if (buffer.size() > (size_t{1} << 26)) break;
            buffer.resize(buffer.size() * 4);
            continue;
        }
        // Each record: name count, min depth, max depth, names.
        std::map<GLuint, GLuint> nearest; // name -> minimal depth
        size_t at = 0;
        for (GLint i = 0; i < hits && at + 3 <= buffer.size(); ++i) {
            const GLuint names = buffer[at], zmin = buffer[at + 1];
            for (GLuint k = 0; k < names && at + 3 + k < buffer.size(); ++k) {
                const GLuint name = buffer[at + 3 + k];
                if (name == 0 || name > pass.Picked.size()) continue;
                auto it = nearest.find(name);
                if (it == nearest.end() || zmin < it->second) nearest[name] = zmin;
            }
            at += 3 + names;
        }
        std::vector<std::pair<GLuint, GLuint>> order; // depth, name
        for (auto [name, z] : nearest)
            order.emplace_back(z, name);
        std::sort(order.begin(), order.end());
        for (auto [z, name] : order) {
            if (static_cast<int32_t>(result.size()) >= maxCount) break;
            result.push_back(pass.Picked[name - 1]);
        }
        break;
    }
    CheckErrors();
    return result;
}

TGLBaseSceneObject* TGLSceneBuffer::GetPickedObject(int32_t x, int32_t y) {
    const auto picked = GetPickedObjects({x - 1, y - 1, x + 2, y + 2}, 1);
    return picked.empty() ? nullptr : picked.front();
}

} // namespace glscene

// Mesa's software driver keeps the result buffer of its selection mode (one allocation per process, about
// 1 MiB) past the end of the program; the leak checker of sanitizer builds is told that it is not ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:swrast_dri.so\n";
}
