// The scene graph: tree, frames, cameras and the scene.
#include "platform/glscene/GLScene.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <iterator>
#include <mutex>
#include <ostream>
#include <system_error>
#include <thread>
#include <utility>

namespace glscene {

bool vIgnoreOpenGLErrors = false;

namespace {
uint64_t SceneChanges = 0;

std::vector<uint32_t>& ReleasedLists() {
    static std::vector<uint32_t> lists;
    return lists;
}

std::vector<uint32_t>& ReleasedBuffers() {
    static std::vector<uint32_t> buffers;
    return buffers;
}

// An orthonormal frame from a direction and an up hint: D kept, R = U x D, U = D x R.
void OrthonormalFrame(const TVector3& direction, const TVector3& up, TVector3& r, TVector3& u, TVector3& d) {
    d = Normalized(direction);
    if (Length(d) == 0) d = {0, 0, 1};
    r = Normalized(Cross(up, d));
    if (Length(r) == 0) {
        // Up parallel to the direction: any perpendicular right vector keeps the frame usable.
        r = Normalized(Cross(std::fabs(d.Y) < 0.9 ? TVector3{0, 1, 0} : TVector3{1, 0, 0}, d));
    }
    u = Cross(d, r);
}
} // namespace

uint64_t SceneChangeStamp() {
    return SceneChanges;
}

void NoteSceneChange() {
    ++SceneChanges;
}

void ReleaseDisplayList(uint32_t handle) {
    if (handle != 0) ReleasedLists().push_back(handle);
}

std::vector<uint32_t> TakeReleasedDisplayLists() {
    std::vector<uint32_t> out;
    out.swap(ReleasedLists());
    return out;
}

void ReleaseBufferObject(uint32_t handle) {
    if (handle != 0) ReleasedBuffers().push_back(handle);
}

std::vector<uint32_t> TakeReleasedBufferObjects() {
    std::vector<uint32_t> out;
    out.swap(ReleasedBuffers());
    return out;
}

// --- Object texts ---

uint32_t TGLObjectText::Length() const {
    uint32_t n;
    std::memcpy(&n, FData, sizeof n);
    return n;
}

std::ostream& operator<<(std::ostream& os, const TGLObjectText& t) {
    return os << t.View();
}

void TGLObjectText::Assign(std::string_view s) {
    if (s.size() > UINT32_MAX) throw std::length_error("scene object: text too long");
    char* data = nullptr;
    if (!s.empty()) {
        const auto n = static_cast<uint32_t>(s.size());
        data = new char[sizeof n + s.size() + 1];
        std::memcpy(data, &n, sizeof n);
        std::memcpy(data + sizeof n, s.data(), s.size());
        data[sizeof n + s.size()] = 0;
    }
    delete[] FData;
    FData = data;
}

// --- Shared materials ---

struct TGLSharedMaterial::TBlock {
    TGLMaterial Material;
    size_t Hash = 0;
    size_t Refs = 0;
    TBlock* Next = nullptr; // in its bucket of the pool
};

namespace {

const TGLMaterial& DefaultMaterial() {
    static const TGLMaterial m;
    return m;
}

} // namespace

size_t TGLMaterialHash::operator()(const TGLMaterial& m) const {
    // Two numbers to a word: an edit of a large scene's object hashes its material once.
    uint64_t h = 14695981039346656037ull;
    const auto mix = [&h](uint64_t v) { h = (h ^ v) * 0x9E3779B97F4A7C15ull; };
    const auto bits = [](float f) {
        f += 0.0f; // -0 and +0 are equal, so they must hash alike
        uint32_t b;
        std::memcpy(&b, &f, sizeof b);
        return static_cast<uint64_t>(b);
    };
    const auto pair = [&](float a, float b) { mix(bits(a) << 32 | bits(b)); };
    for (const TGLFaceProperties* face : {&m.FrontProperties, &m.BackProperties}) {
        for (const TColorVector* c : {&face->Ambient, &face->Diffuse, &face->Specular, &face->Emission}) {
            pair(c->R, c->G);
            pair(c->B, c->A);
        }
        mix(bits(face->Shininess));
    }
    mix(uint64_t{m.BlendingMode} | uint64_t{m.Texture.Enabled} << 8 | uint64_t{m.Texture.TextureMode} << 16 |
        uint64_t{m.Texture.MinFilter} << 24 | uint64_t{m.Texture.MagFilter} << 32);
    mix(reinterpret_cast<uintptr_t>(m.Texture.Image.Data().get()));
    return static_cast<size_t>(h ^ (h >> 29));
}

namespace {

// Every shared material block, found by hash. The buckets are chained through the blocks themselves, so that
// putting a block in allocates nothing: the buckets grow when a block is made, before it is needed.
class MaterialPool {
public:
    using TBlock = TGLSharedMaterial::TBlock;

    static MaterialPool& Instance() {
        // Never freed: objects of static scenes may let their materials go after the statics are gone.
        static MaterialPool* pool = new MaterialPool;
        return *pool;
    }

    // A block for an edit to end in: the one this thread kept from an edit that needed none, or a new one.
    // Only making one grows the buckets, so that they stay as many as the blocks put in.
    TBlock* Spare() {
        if (KeptSpare()) return KeptSpare().release();
        auto block = std::make_unique<TBlock>();
        std::lock_guard<std::mutex> held(FLock);
        if (FCount + 1 > FBuckets.size()) Grow();
        return block.release();
    }

    // A spare the edit did not need, kept for the thread's next edit (most edits find their block).
    static void KeepSpare(TBlock* spare) noexcept {
        if (spare == nullptr) return;
        if (!KeptSpare())
            KeptSpare().reset(spare);
        else
            delete spare;
    }

    // The block of m with one more user, in place of old with one fewer; null for the default material.
    // The block is an equal one, or spare, which is then taken (set to null).
    TBlock* Exchange(TBlock* old, const TGLMaterial& m, TBlock*& spare) noexcept {
        const bool plain = m == DefaultMaterial();
        const size_t hash = plain ? 0 : TGLMaterialHash{}(m);
        TBlock* next = nullptr;
        bool oldGone = false;
        {
            std::lock_guard<std::mutex> held(FLock);
            if (!plain) next = Find(m, hash);
            if (next != nullptr) {
                ++next->Refs;
            } else if (!plain) {
                next = std::exchange(spare, nullptr);
                next->Material = m;
                next->Hash = hash;
                next->Refs = 1;
                TBlock*& bucket = FBuckets[hash & (FBuckets.size() - 1)];
                next->Next = bucket;
                bucket = next;
                ++FCount;
            }
            if (old != nullptr) oldGone = Drop(old);
        }
        if (oldGone) delete old; // a texture's image may go with it: outside the lock
        return next;
    }

    // The block next with one more user, in place of old with one fewer.
    TBlock* Share(TBlock* old, TBlock* next) noexcept {
        if (old == next) return next;
        bool oldGone = false;
        {
            std::lock_guard<std::mutex> held(FLock);
            if (next != nullptr) ++next->Refs;
            if (old != nullptr) oldGone = Drop(old);
        }
        if (oldGone) delete old;
        return next;
    }

    void Release(TBlock* block) noexcept { Share(block, nullptr); }

private:
    static std::unique_ptr<TBlock>& KeptSpare() {
        thread_local std::unique_ptr<TBlock> spare;
        return spare;
    }

    // The lock is held for these.
    TBlock* Find(const TGLMaterial& m, size_t hash) const {
        for (TBlock* b = FBuckets[hash & (FBuckets.size() - 1)]; b != nullptr; b = b->Next)
            if (b->Hash == hash && b->Material == m) return b;
        return nullptr;
    }
    // One user fewer; true when that was the last and the block is out of the pool.
    bool Drop(TBlock* block) {
        if (--block->Refs > 0) return false;
        // By identity: a material holding a NaN equals no other, not even itself.
        TBlock** link = &FBuckets[block->Hash & (FBuckets.size() - 1)];
        while (*link != block)
            link = &(*link)->Next;
        *link = block->Next;
        --FCount;
        return true;
    }

    void Grow() {
        std::vector<TBlock*> buckets(std::max<size_t>(64, FBuckets.size() * 2), nullptr);
        for (TBlock* head : FBuckets)
            while (head != nullptr) {
                TBlock* next = head->Next;
                TBlock*& bucket = buckets[head->Hash & (buckets.size() - 1)];
                head->Next = bucket;
                bucket = head;
                head = next;
            }
        FBuckets.swap(buckets);
    }

    std::mutex FLock;
    std::vector<TBlock*> FBuckets; // a power of two of them
    size_t FCount = 0;
};

} // namespace

TGLSharedMaterial::~TGLSharedMaterial() {
    if (FBlock != nullptr) MaterialPool::Instance().Release(FBlock);
}

const TGLMaterial& TGLSharedMaterial::Get() const {
    return FBlock != nullptr ? FBlock->Material : DefaultMaterial();
}

void TGLSharedMaterial::Set(const TGLMaterial& m) {
    if (Get() == m) return;
    TBlock* spare = m == DefaultMaterial() ? nullptr : MaterialPool::Instance().Spare();
    Adopt(m, spare);
    MaterialPool::KeepSpare(spare);
}

void TGLSharedMaterial::ShareWith(const TGLSharedMaterial& other) noexcept {
    FBlock = MaterialPool::Instance().Share(FBlock, other.FBlock);
}

void TGLSharedMaterial::Adopt(const TGLMaterial& m, TBlock*& spare) noexcept {
    if (Get() == m) return; // unchanged: the object keeps its block
    FBlock = MaterialPool::Instance().Exchange(FBlock, m, spare);
}

TGLMaterialEdit::TGLMaterialEdit(TGLSharedMaterial& target)
    : FMaterial(target.Get()), FTarget(target), FSpare(MaterialPool::Instance().Spare()) {}

TGLMaterialEdit::~TGLMaterialEdit() {
    FTarget.Adopt(FMaterial, FSpare);
    MaterialPool::KeepSpare(FSpare);
}

TGLBaseSceneObject::~TGLBaseSceneObject() {
    if (FRare) FRare->Behaviours.clear();
    DeleteChildren();
    Detach();
    if (FRare) {
        for (TGLCamera* camera : FRare->TargetedBy)
            camera->FTargetObject = nullptr;
        ReleaseDisplayList(FRare->ListHandle);
    }
}

TGLBaseSceneObject::TRare& TGLBaseSceneObject::Rare() {
    if (!FRare) FRare = std::make_unique<TRare>();
    return *FRare;
}

TGLBehaviour* TGLBaseSceneObject::Behaviours(int32_t index) const {
    if (index < 0 || index >= BehaviourCount())
        throw std::out_of_range("scene object: behaviour index out of range");
    return FRare->Behaviours[static_cast<size_t>(index)].get();
}

void TGLBaseSceneObject::DeleteBehaviour(TGLBehaviour* behaviour) {
    if (!FRare) return;
    auto& behaviours = FRare->Behaviours;
    const auto it = std::find_if(behaviours.begin(), behaviours.end(),
                                 [&](const auto& b) { return b.get() == behaviour; });
    if (it == behaviours.end()) return;
    // Out of the list first, so that the behaviour's destructor finds its object consistent.
    std::unique_ptr<TGLBehaviour> gone = std::move(*it);
    behaviours.erase(it);
    NoteSceneChange();
}

void TGLBaseSceneObject::DoProgress(const TProgressTimes& times) {
    // By index and with the counts read again: a handler may add or remove behaviours and children.
    for (int32_t i = 0; i < BehaviourCount(); ++i)
        FRare->Behaviours[static_cast<size_t>(i)]->DoProgress(times);
    for (int32_t i = 0; i < Count(); ++i)
        (*FChildren)[static_cast<size_t>(i)]->DoProgress(times);
}

TGLBaseSceneObject* TGLBaseSceneObject::Children(int32_t index) const {
    if (index < 0 || index >= Count()) throw std::out_of_range("scene object: child index out of range");
    return (*FChildren)[static_cast<size_t>(index)];
}

int32_t TGLBaseSceneObject::IndexOfChild(const TGLBaseSceneObject* child) const {
    if (!FChildren) return -1;
    const auto it = std::find(FChildren->begin(), FChildren->end(), child);
    return it == FChildren->end() ? -1 : static_cast<int32_t>(it - FChildren->begin());
}

TGLBaseSceneObject* TGLBaseSceneObject::AddChild(TGLBaseSceneObject* child) {
    Insert(Count(), child);
    return child;
}

void TGLBaseSceneObject::Insert(int32_t index, TGLBaseSceneObject* child) {
    if (child == nullptr) throw std::invalid_argument("scene object: null child");
    for (const TGLBaseSceneObject* p = this; p != nullptr; p = p->FParent)
        if (p == child)
            throw std::invalid_argument("scene object: an object cannot become its own descendant");
    if (!FChildren) FChildren = std::make_unique<std::vector<TGLBaseSceneObject*>>();
    child->Detach();
    index = std::clamp(index, 0, Count());
    FChildren->insert(FChildren->begin() + index, child);
    child->FParent = this;
    NoteSceneChange();
}

void TGLBaseSceneObject::Remove(TGLBaseSceneObject* child) {
    if (child != nullptr && child->FParent == this) child->Detach();
}

void TGLBaseSceneObject::Detach() {
    if (FParent == nullptr) return;
    auto& siblings = *FParent->FChildren;
    // A child is held once (Insert detaches it first). Searching from the end makes freeing a large scene,
    // which deletes children last first, linear rather than quadratic.
    const auto it = std::find(siblings.rbegin(), siblings.rend(), this);
    if (it != siblings.rend()) siblings.erase(std::next(it).base());
    FParent = nullptr;
    NoteSceneChange();
}

void TGLBaseSceneObject::MoveTo(TGLBaseSceneObject* newParent) {
    if (newParent == nullptr)
        Detach();
    else
        newParent->AddChild(this);
}

void TGLBaseSceneObject::DeleteChildren() {
    while (Count() > 0)
        delete FChildren->back(); // each child detaches itself
}

TGLScene* TGLBaseSceneObject::Scene() const {
    const TGLBaseSceneObject* p = this;
    while (p->FParent != nullptr)
        p = p->FParent;
    return p->FOwnerScene;
}

TVector3 TGLBaseSceneObject::Right() const {
    TVector3 r, u, d;
    OrthonormalFrame(Direction, Up, r, u, d);
    return r;
}

void TGLBaseSceneObject::Pitch(double angle) {
    TVector3 r, u, d;
    OrthonormalFrame(Direction, Up, r, u, d);
    Up = RotateVector(u, r, -DegToRad(angle));
    Direction = RotateVector(d, r, -DegToRad(angle));
    FPitchAngle += angle;
}

void TGLBaseSceneObject::Turn(double angle) {
    TVector3 r, u, d;
    OrthonormalFrame(Direction, Up, r, u, d);
    Up = u;
    Direction = RotateVector(d, u, -DegToRad(angle));
    FTurnAngle += angle;
}

void TGLBaseSceneObject::Roll(double angle) {
    TVector3 r, u, d;
    OrthonormalFrame(Direction, Up, r, u, d);
    Up = RotateVector(u, d, -DegToRad(angle));
    Direction = d;
    FRollAngle += angle;
}

void TGLBaseSceneObject::RotateAbsolute(const TVector3& axis, double angle) {
    if (Length(axis) == 0) return;
    TVector3 r, u, d;
    OrthonormalFrame(Direction, Up, r, u, d);
    Up = RotateVector(u, axis, -DegToRad(angle));
    Direction = RotateVector(d, axis, -DegToRad(angle));
}

TMatrix4 TGLBaseSceneObject::LocalMatrix() const {
    TVector3 r, u, d;
    OrthonormalFrame(Direction, Up, r, u, d);
    TMatrix4 m;
    const TVector3 cols[4] = {r, u, d, Position};
    for (int c = 0; c < 4; ++c) {
        m.At(0, c) = cols[c].X;
        m.At(1, c) = cols[c].Y;
        m.At(2, c) = cols[c].Z;
    }
    return m;
}

TMatrix4 TGLBaseSceneObject::AbsoluteMatrix() const {
    TMatrix4 m = LocalMatrix();
    for (const TGLBaseSceneObject* p = FParent; p != nullptr; p = p->FParent)
        m = p->LocalMatrix() * m;
    return m;
}

void TGLBaseSceneObject::BuildList(TGLRenderContextInfo&) {}

TGLCaptureEmitter TGLBaseSceneObject::CaptureGeometry() {
    TGLCaptureEmitter capture;
    TGLRenderContextInfo rci{capture};
    BuildList(rci);
    return capture;
}

const TGLGeometry& TGLBaseSceneObject::Geometry() {
    if (!FGeometry) {
        // The objects of a large scene are made one after the other into one emitter, whose storage is then
        // ready at the size they need. An object that makes another's shape while it draws gets its own.
        thread_local TGLGeometryEmitter shared;
        thread_local bool sharedBusy = false;
        TGLGeometryEmitter own;
        const bool useShared = !sharedBusy;
        TGLGeometryEmitter& emitter = useShared ? shared : own;
        struct Release {
            bool Held;
            ~Release() {
                if (Held) sharedBusy = false;
            }
        } release{useShared};
        sharedBusy = true;
        emitter.Clear();
        TGLRenderContextInfo rci{emitter};
        BuildList(rci);
        FGeometry = emitter.TakeShared();
    }
    return *FGeometry;
}

// --- TGLGeometryMaker ---

namespace {

// The shapes of an object and of its children; one that fails is left for whoever asks for it.
void MakeShapes(TGLBaseSceneObject& obj) {
    if (obj.HasGeometry() && !obj.DrawnAlone()) try {
            obj.Geometry();
        } catch (...) {
        }
    for (int32_t i = 0; i < obj.Count(); ++i)
        MakeShapes(*obj.Children(i));
}

// Objects are handed out in runs: one at a time would make the lock cost more than most shapes.
constexpr size_t RunLength = 32;
// A helper is started for each this many objects waiting, up to the maker's number.
constexpr size_t ObjectsPerHelper = 256;

} // namespace

struct TGLGeometryMaker::TShared {
    std::mutex Lock;
    std::condition_variable WorkCame, AllDone;
    std::deque<TGLBaseSceneObject*> Waiting;
    size_t Unfinished = 0; // waiting or being made
    bool Stopping = false;
    unsigned Helpers = 0;
    std::vector<std::thread> Threads;

    // Takes a run of waiting objects; the lock is held.
    std::vector<TGLBaseSceneObject*> TakeRun() {
        const size_t n = std::min(RunLength, Waiting.size());
        std::vector<TGLBaseSceneObject*> run(Waiting.begin(), Waiting.begin() + static_cast<ptrdiff_t>(n));
        Waiting.erase(Waiting.begin(), Waiting.begin() + static_cast<ptrdiff_t>(n));
        return run;
    }

    void Make(std::unique_lock<std::mutex>& held, const std::vector<TGLBaseSceneObject*>& run) {
        held.unlock();
        for (TGLBaseSceneObject* obj : run)
            MakeShapes(*obj);
        held.lock();
        Unfinished -= run.size();
        if (Unfinished == 0) AllDone.notify_all();
    }

    void Help() {
        std::unique_lock<std::mutex> held(Lock);
        for (;;) {
            WorkCame.wait(held, [this] { return Stopping || !Waiting.empty(); });
            if (Waiting.empty()) return;
            std::vector<TGLBaseSceneObject*> run = TakeRun();
            // Each helper wakes the next while work is left, so that the thread handing work over pays
            // for one wake-up only.
            if (!Waiting.empty()) WorkCame.notify_one();
            Make(held, run);
        }
    }
};

TGLGeometryMaker::TGLGeometryMaker(unsigned Helpers) : FShared(std::make_unique<TShared>()) {
    FShared->Helpers = Helpers;
}

TGLGeometryMaker::~TGLGeometryMaker() {
    Wait();
    {
        std::lock_guard<std::mutex> held(FShared->Lock);
        FShared->Stopping = true;
    }
    FShared->WorkCame.notify_all();
    for (std::thread& t : FShared->Threads)
        t.join();
}

unsigned TGLGeometryMaker::DefaultHelpers() {
    const unsigned cores = std::thread::hardware_concurrency();
    return cores > 1 ? std::min(cores - 1, 4u) : 0;
}

void TGLGeometryMaker::Add(std::vector<TGLBaseSceneObject*> objects) {
    TShared& s = *FShared;
    {
        std::lock_guard<std::mutex> held(s.Lock);
        s.Waiting.insert(s.Waiting.end(), objects.begin(), objects.end());
        s.Unfinished += objects.size();
        // Waking a helper costs more than making a few shapes: less than a run is left for the next Add or
        // for Wait, which makes what is still waiting itself.
        if (s.Waiting.size() < RunLength) return;
        while (s.Threads.size() < s.Helpers && s.Waiting.size() >= ObjectsPerHelper * s.Threads.size()) {
            try {
                s.Threads.emplace_back([&s] { s.Help(); });
            } catch (const std::system_error&) {
                // No more threads to be had: the ones there are, and Wait, make the rest.
                s.Helpers = static_cast<unsigned>(s.Threads.size());
            }
        }
    }
    s.WorkCame.notify_one();
}

void TGLGeometryMaker::Wait() {
    TShared& s = *FShared;
    std::unique_lock<std::mutex> held(s.Lock);
    while (!s.Waiting.empty())
        s.Make(held, s.TakeRun());
    s.AllDone.wait(held, [&s] { return s.Unfinished == 0; });
}

void TGLDummyCube::BuildList(TGLRenderContextInfo& rci) {
    if (!FVisibleAtRunTime) return;
    const double h = CubeSize / 2;
    auto& e = rci.Emitter;
    e.Begin(GL_LINES);
    for (int axis = 0; axis < 3; ++axis)
        for (int i = 0; i < 4; ++i) {
            // The four edges parallel to each axis.
            double a = (i & 1) ? h : -h, b = (i & 2) ? h : -h;
            TVector3 p0, p1;
            if (axis == 0) p0 = {-h, a, b}, p1 = {h, a, b};
            if (axis == 1) p0 = {a, -h, b}, p1 = {a, h, b};
            if (axis == 2) p0 = {a, b, -h}, p1 = {a, b, h};
            e.Vertex(p0);
            e.Vertex(p1);
        }
    e.End();
}

TGLCamera::~TGLCamera() {
    SetTargetObject(nullptr);
}

void TGLCamera::SetTargetObject(TGLBaseSceneObject* target) {
    if (FTargetObject == target) return;
    if (FTargetObject != nullptr) {
        auto& v = FTargetObject->Rare().TargetedBy;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
    }
    FTargetObject = target;
    if (target != nullptr) target->Rare().TargetedBy.push_back(this);
}

TGLCamera::TEyeFrame TGLCamera::EyeFrame() const {
    // Direction and Up are taken as set (through the parent's frame), not through the orthonormal local
    // frame: a camera aimed at a target may have an up vector along its unused direction.
    const TMatrix4 parent = Parent() != nullptr ? Parent()->AbsoluteMatrix() : TMatrix4{};
    TEyeFrame f;
    f.Eye = parent.TransformPoint(Position);
    TVector3 forward = Normalized(parent.TransformVector(Direction));
    if (FTargetObject != nullptr) {
        const TVector3 toTarget = FTargetObject->AbsolutePosition() - f.Eye;
        if (Length(toTarget) > 0) forward = Normalized(toTarget);
    }
    if (Length(forward) == 0) forward = {0, 0, -1};
    const TVector3 up = Normalized(parent.TransformVector(Up));
    TVector3 right = Normalized(Cross(forward, up));
    if (Length(right) == 0)
        right =
            Normalized(Cross(forward, std::fabs(forward.Z) < 0.9 ? TVector3{0, 0, 1} : TVector3{0, 1, 0}));
    f.Forward = forward;
    f.Right = right;
    f.Up = Cross(right, forward);
    return f;
}

double TGLCamera::NearPlane() const {
    return CameraStyle == csOrthogonal ? 0.0 : 0.05;
}

double TGLCamera::WorldPerPixel(int32_t height, double d) const {
    const double scale = SceneScale > 0 ? SceneScale : 1;
    const double focal = FocalLength > 0 ? FocalLength : 50;
    if (CameraStyle == csOrthogonal) return 1.0 / (scale * focal);
    return 2.0 * d * 12.0 / (focal * scale) / std::max(height, 1);
}

TMatrix4 TGLCamera::ProjectionMatrix(int32_t width, int32_t height) const {
    return ProjectionMatrix(width, height, NearPlane(), DepthOfView);
}

TMatrix4 TGLCamera::ProjectionMatrix(int32_t width, int32_t height, double zNear, double zFar) const {
    width = std::max(width, 1);
    height = std::max(height, 1);
    const double n = CameraStyle == csOrthogonal ? zNear : std::max(zNear, 1e-6);
    const double f = std::max(zFar, n + 1e-3);
    TMatrix4 p;
    if (CameraStyle == csOrthogonal) {
        const double k = WorldPerPixel(height, 1);
        const double r = width / 2.0 * k, t = height / 2.0 * k;
        p.At(0, 0) = 1 / r;
        p.At(1, 1) = 1 / t;
        p.At(2, 2) = -2 / (f - n);
        p.At(2, 3) = -(f + n) / (f - n);
    } else {
        const double t = WorldPerPixel(height, n) * height / 2.0, r = t * width / height;
        p.At(0, 0) = n / r;
        p.At(1, 1) = n / t;
        p.At(2, 2) = -(f + n) / (f - n);
        p.At(2, 3) = -2 * f * n / (f - n);
        p.At(3, 2) = -1;
        p.At(3, 3) = 0;
    }
    return p;
}

TMatrix4 TGLCamera::ViewMatrix() const {
    const TEyeFrame f = EyeFrame();
    TMatrix4 v;
    const TVector3 rows[3] = {f.Right, f.Up, -f.Forward};
    for (int r = 0; r < 3; ++r) {
        v.At(r, 0) = rows[r].X;
        v.At(r, 1) = rows[r].Y;
        v.At(r, 2) = rows[r].Z;
        v.At(r, 3) = -Dot(rows[r], f.Eye);
    }
    return v;
}

TVector3 TGLCamera::OrbitCentre() const {
    if (FTargetObject != nullptr) return FTargetObject->AbsolutePosition();
    const TEyeFrame f = EyeFrame();
    return f.Eye + f.Forward * FocalLength;
}

double TGLCamera::DistanceToTarget() const {
    return Length(EyeFrame().Eye - OrbitCentre());
}

void TGLCamera::MoveAroundTarget(double pitchDelta, double turnDelta) {
    const TEyeFrame f = EyeFrame();
    const TVector3 centre = OrbitCentre();
    TVector3 offset = f.Eye - centre;
    TVector3 up = f.Up;
    offset = RotateVector(offset, f.Up, DegToRad(turnDelta));
    const TVector3 right = RotateVector(f.Right, f.Up, DegToRad(turnDelta));
    offset = RotateVector(offset, -right, DegToRad(pitchDelta));
    up = RotateVector(up, -right, DegToRad(pitchDelta));
    // Back into the parent's frame.
    const TMatrix4 parentInv = Parent() != nullptr ? Parent()->AbsoluteMatrix().Inverted() : TMatrix4{};
    const TVector3 eye = centre + offset;
    Position = parentInv.TransformPoint(eye);
    Direction = Normalized(parentInv.TransformVector(centre - eye));
    Up = Normalized(parentInv.TransformVector(up));
}

TGLScene::TGLScene()
    : FObjects(std::make_unique<TGLSceneRootObject>(this)),
      FCameras(std::make_unique<TGLSceneRootObject>(this)) {
    FObjects->Name = "ObjectRoot";
    FCameras->Name = "CameraRoot";
}

TGLScene::~TGLScene() {
    // Objects first: cameras may target them, and freeing a target clears the camera's link.
    FObjects.reset();
    FCameras.reset();
}

void TGLScene::Progress(double deltaTime, double newTime) {
    const TProgressTimes times{deltaTime, newTime};
    FObjects->DoProgress(times);
    FCameras->DoProgress(times);
}

} // namespace glscene
