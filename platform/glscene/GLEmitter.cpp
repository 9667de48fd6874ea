// The two back ends of the geometry emitter.
#include "platform/glscene/GLEmitter.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <mutex>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace glscene {

void TGLImmediateEmitter::Begin(GLenum mode) {
    glBegin(mode);
}
void TGLImmediateEmitter::Normal(double x, double y, double z) {
    glNormal3d(x, y, z);
}
void TGLImmediateEmitter::TexCoord(double s, double t) {
    glTexCoord2d(s, t);
}
void TGLImmediateEmitter::Vertex(double x, double y, double z) {
    glVertex3d(x, y, z);
}
void TGLImmediateEmitter::End() {
    glEnd();
}

void TGLCaptureEmitter::Begin(GLenum mode) {
    if (FOpen) throw std::logic_error("TGLCaptureEmitter: Begin inside Begin/End");
    FMode = mode;
    FOpen = true;
    FRun.clear();
}

void TGLCaptureEmitter::Vertex(double x, double y, double z) {
    if (!FOpen) throw std::logic_error("TGLCaptureEmitter: Vertex outside Begin/End");
    FRun.push_back({{x, y, z}, FNormal});
}

namespace {

// The triangles, segments and points that n vertices of a primitive of the given mode make, in the order
// OpenGL draws them: tri(a, b, c), seg(a, b) and point(a) take indices of the vertices.
template <class Tri, class Seg, class Point>
void SplitPrimitive(GLenum mode, size_t n, const char* who, const Tri& tri, const Seg& seg,
                    const Point& point) {
    switch (mode) {
    case GL_TRIANGLES:
        for (size_t i = 0; i + 2 < n; i += 3)
            tri(i, i + 1, i + 2);
        break;
    case GL_TRIANGLE_STRIP:
        for (size_t i = 0; i + 2 < n; ++i)
            if (i % 2 == 0)
                tri(i, i + 1, i + 2);
            else
                tri(i + 1, i, i + 2);
        break;
    case GL_TRIANGLE_FAN:
    case GL_POLYGON:
        for (size_t i = 1; i + 1 < n; ++i)
            tri(0, i, i + 1);
        break;
    case GL_QUADS:
        for (size_t i = 0; i + 3 < n; i += 4) {
            tri(i, i + 1, i + 2);
            tri(i, i + 2, i + 3);
        }
        break;
    case GL_QUAD_STRIP:
        for (size_t i = 0; i + 3 < n; i += 2) {
            tri(i, i + 1, i + 3);
            tri(i, i + 3, i + 2);
        }
        break;
    case GL_LINES:
        for (size_t i = 0; i + 1 < n; i += 2)
            seg(i, i + 1);
        break;
    case GL_LINE_STRIP:
    case GL_LINE_LOOP:
        for (size_t i = 0; i + 1 < n; ++i)
            seg(i, i + 1);
        if (mode == GL_LINE_LOOP && n > 2) seg(n - 1, 0);
        break;
    case GL_POINTS:
        for (size_t i = 0; i < n; ++i)
            point(i);
        break;
    default:
        throw std::invalid_argument(std::string(who) + ": unknown primitive");
    }
}

} // namespace

void TGLCaptureEmitter::End() {
    if (!FOpen) throw std::logic_error("TGLCaptureEmitter: End without Begin");
    FOpen = false;
    const auto& v = FRun;
    SplitPrimitive(
        FMode, v.size(), "TGLCaptureEmitter",
        [&](size_t a, size_t b, size_t c) {
            Triangles.push_back({v[a], v[b], v[c]});
        },
        [&](size_t a, size_t b) {
            Segments.push_back({v[a].Position, v[b].Position});
        },
        [&](size_t a) { Points.push_back(v[a].Position); });
    FRun.clear();
}

void TGLGeometryEmitter::Begin(GLenum mode) {
    if (FOpen) throw std::logic_error("TGLGeometryEmitter: Begin inside Begin/End");
    FMode = mode;
    FOpen = true;
    FRun.clear();
}

void TGLGeometryEmitter::Vertex(double x, double y, double z) {
    if (!FOpen) throw std::logic_error("TGLGeometryEmitter: Vertex outside Begin/End");
    FRun.push_back({{x, y, z}, FNormal});
}

namespace {

constexpr uint32_t NoCorner = ~uint32_t{0};

uint64_t HashOf(const TGLCapturedVertex& v) {
    uint64_t words[6];
    static_assert(sizeof(words) == sizeof(TGLCapturedVertex));
    std::memcpy(words, &v, sizeof words);
    uint64_t h = 0x9e3779b97f4a7c15u;
    for (uint64_t w : words)
        h = (h ^ w) * 0x100000001b3u + (h >> 29);
    return h ^ (h >> 32);
}

} // namespace

// The place in Vertices of the run's vertex, shared with an earlier vertex of the run with the very same
// bits of position and normal.
uint32_t TGLGeometryEmitter::Corner(size_t runIndex) {
    if (FRunIndex[runIndex] != NoCorner) return FRunIndex[runIndex];
    const TGLCapturedVertex& v = FRun[runIndex];
    const size_t mask = FSlots.size() - 1;
    size_t slot = HashOf(v) & mask;
    for (; FSlots[slot] != 0; slot = (slot + 1) & mask) {
        const uint32_t other = FSlots[slot] - 1;
        if (std::memcmp(&FRun[other], &v, sizeof v) == 0) return FRunIndex[runIndex] = FRunIndex[other];
    }
    if (FShape.Vertices.size() >= NoCorner) throw std::length_error("TGLGeometryEmitter: too many vertices");
    FSlots[slot] = static_cast<uint32_t>(runIndex + 1);
    FRunIndex[runIndex] = static_cast<uint32_t>(FShape.Vertices.size());
    FShape.Vertices.push_back(v.Position);
    FShape.NormalOf.push_back(NormalIndex(
        {static_cast<float>(v.Normal.X), static_cast<float>(v.Normal.Y), static_cast<float>(v.Normal.Z)}));
    return FRunIndex[runIndex];
}

// The place of the normal in Normals, added when it is new. Faces set a normal for several vertices in a
// row, so the last one is tried first.
uint32_t TGLGeometryEmitter::NormalIndex(const std::array<float, 3>& normal) {
    std::vector<std::array<float, 3>>& normals = FShape.Normals;
    if (!normals.empty() && std::memcmp(&normals[FLastNormal], &normal, sizeof normal) == 0)
        return FLastNormal;
    const auto hash = [](const std::array<float, 3>& n) {
        uint32_t words[3];
        std::memcpy(words, n.data(), sizeof words);
        uint64_t h = 0x9e3779b97f4a7c15u;
        for (uint32_t w : words)
            h = (h ^ w) * 0x100000001b3u + (h >> 29);
        return h ^ (h >> 32);
    };
    if (FNormalSlots.size() < 2 * (normals.size() + 1)) {
        size_t size = 16;
        while (size < 4 * (normals.size() + 1))
            size *= 2;
        FNormalSlots.assign(size, 0);
        for (uint32_t i = 0; i < normals.size(); ++i) {
            size_t slot = hash(normals[i]) & (size - 1);
            while (FNormalSlots[slot] != 0)
                slot = (slot + 1) & (size - 1);
            FNormalSlots[slot] = i + 1;
        }
    }
    const size_t mask = FNormalSlots.size() - 1;
    size_t slot = hash(normal) & mask;
    for (; FNormalSlots[slot] != 0; slot = (slot + 1) & mask)
        if (std::memcmp(&normals[FNormalSlots[slot] - 1], &normal, sizeof normal) == 0)
            return FLastNormal = FNormalSlots[slot] - 1;
    FLastNormal = static_cast<uint32_t>(normals.size());
    FNormalSlots[slot] = FLastNormal + 1;
    normals.push_back(normal);
    return FLastNormal;
}

void TGLGeometryEmitter::End() {
    if (!FOpen) throw std::logic_error("TGLGeometryEmitter: End without Begin");
    FOpen = false;
    const size_t n = FRun.size();
    if (n >= NoCorner) throw std::length_error("TGLGeometryEmitter: too many vertices");
    FRunIndex.assign(n, NoCorner);
    size_t slots = 8;
    while (slots < 2 * n)
        slots *= 2;
    FSlots.assign(slots, 0);
    const auto& v = FRun;
    SplitPrimitive(
        FMode, n, "TGLGeometryEmitter",
        [&](size_t a, size_t b, size_t c) {
            const uint32_t ia = Corner(a), ib = Corner(b), ic = Corner(c);
            FShape.Triangles.push_back({ia, ib, ic});
        },
        [&](size_t a, size_t b) {
            FShape.Segments.push_back({v[a].Position, v[b].Position});
        },
        [&](size_t a) { FShape.Points.push_back(v[a].Position); });
    FRun.clear();
}

void TGLGeometryEmitter::Clear() {
    FOpen = false;
    FNormal = {0, 0, 1};
    FRun.clear();
    FShape.Vertices.clear();
    FShape.NormalOf.clear();
    FShape.Normals.clear();
    FNormalSlots.clear();
    FLastNormal = 0;
    FShape.Triangles.clear();
    FShape.Segments.clear();
    FShape.Points.clear();
}

TGLGeometry TGLGeometryEmitter::Take() {
    if (FOpen) throw std::logic_error("TGLGeometryEmitter: Take inside Begin/End");
    // The arrays of 8-byte numbers first, then those of 4-byte ones, so that each starts aligned.
    static_assert(alignof(TVector3) == 8 && sizeof(TVector3) % 8 == 0);
    static_assert(alignof(std::array<float, 3>) <= 4 && alignof(std::array<uint32_t, 3>) <= 4);
    const auto bytes = [](const auto& v) { return v.size() * sizeof(v[0]); };
    const size_t total = bytes(FShape.Vertices) + bytes(FShape.Segments) + bytes(FShape.Points) +
                         bytes(FShape.NormalOf) + bytes(FShape.Normals) + bytes(FShape.Triangles);
    TGLGeometry g;
    if (total > 0) g.FStorage.reset(new std::byte[total]);
    std::byte* at = g.FStorage.get();
    const auto place = [&at](const auto& from, auto& to) {
        using T = typename std::decay_t<decltype(from)>::value_type;
        if (from.empty()) return;
        T* first = std::uninitialized_copy(from.begin(), from.end(), reinterpret_cast<T*>(at)) - from.size();
        to = {first, from.size()};
        at += from.size() * sizeof(T);
    };
    place(FShape.Vertices, g.Vertices);
    place(FShape.Segments, g.Segments);
    place(FShape.Points, g.Points);
    place(FShape.NormalOf, g.NormalOf);
    place(FShape.Normals, g.Normals);
    place(FShape.Triangles, g.Triangles);
    const auto add = [&g](const TVector3& p) {
        if (!g.HasBox) {
            g.BoxMin = g.BoxMax = p;
            g.HasBox = true;
            return;
        }
        g.BoxMin = {std::min(g.BoxMin.X, p.X), std::min(g.BoxMin.Y, p.Y), std::min(g.BoxMin.Z, p.Z)};
        g.BoxMax = {std::max(g.BoxMax.X, p.X), std::max(g.BoxMax.Y, p.Y), std::max(g.BoxMax.Z, p.Z)};
    };
    for (const TVector3& p : g.Vertices)
        add(p);
    for (const auto& seg : g.Segments)
        add(seg[0]), add(seg[1]);
    for (const TVector3& p : g.Points)
        add(p);
    Clear();
    // A rare very large shape does not keep its room for the rest of the thread's life.
    if (FShape.Vertices.capacity() > (size_t{1} << 20)) FShape = TParts{};
    if (FRun.capacity() > (size_t{1} << 20)) FRun = {};
    return g;
}

namespace {

template <class T> std::string_view BytesOf(std::span<const T> items) {
    return {reinterpret_cast<const char*>(items.data()), items.size_bytes()};
}

// The shapes alive that TakeShared handed out, by a hash of their numbers. Each entry is taken out by its
// shape's deleter, so the table only ever holds live shapes. It is never freed: a shape may be let go
// while the program's statics are being destroyed.
struct TShapeTable {
    std::mutex Lock;
    struct TEntry {
        const TGLGeometry* Shape;
        std::weak_ptr<const TGLGeometry> Holder;
    };
    std::unordered_multimap<uint64_t, TEntry> Shapes;
};

TShapeTable& ShapeTable() {
    static TShapeTable* table = new TShapeTable;
    return *table;
}

} // namespace

std::shared_ptr<const TGLGeometry> TGLGeometryEmitter::TakeShared() {
    if (FOpen) throw std::logic_error("TGLGeometryEmitter: Take inside Begin/End");
    const auto view = [](const auto& items) { return BytesOf(std::span(items)); };
    // Compared as bytes, so that shapes differing only in the sign of a zero stay apart.
    using TNumbers = std::array<std::string_view, 6>;
    const auto numbersOf = [&view](const auto& g) {
        return TNumbers{view(g.Vertices),  view(g.NormalOf), view(g.Normals),
                        view(g.Triangles), view(g.Segments), view(g.Points)};
    };
    const TNumbers numbers = numbersOf(FShape);
    const std::hash<std::string_view> hash;
    uint64_t key = 0;
    for (const std::string_view part : numbers)
        key = (key ^ hash(part)) * 0x100000001b3ull + part.size();

    TShapeTable& table = ShapeTable();
    // Shapes looked at are let go only once the table is unlocked (declared before each lock below): the
    // deleter of a last holder locks it.
    std::vector<std::shared_ptr<const TGLGeometry>> seen;
    const auto find = [&](const TNumbers& wanted) -> std::shared_ptr<const TGLGeometry> {
        const auto [first, last] = table.Shapes.equal_range(key);
        for (auto it = first; it != last; ++it) {
            seen.push_back(it->second.Holder.lock());
            // An empty holder is a shape on its way out, whose deleter waits for the lock.
            if (seen.back() && numbersOf(*seen.back()) == wanted) return seen.back();
        }
        return nullptr;
    };
    {
        std::lock_guard<std::mutex> held(table.Lock);
        if (auto found = find(numbers)) {
            Clear();
            return found;
        }
    }
    // Copied out unlocked, so that threads making different shapes do not wait for each other.
    std::shared_ptr<const TGLGeometry> made(new TGLGeometry(Take()), [key](const TGLGeometry* gone) {
        TShapeTable& shapes = ShapeTable();
        {
            std::lock_guard<std::mutex> held(shapes.Lock);
            const auto [first, last] = shapes.Shapes.equal_range(key);
            for (auto it = first; it != last; ++it)
                if (it->second.Shape == gone) {
                    shapes.Shapes.erase(it);
                    break;
                }
        }
        delete gone;
    });
    std::lock_guard<std::mutex> held(table.Lock);
    // Another thread may have brought the same shape meanwhile.
    if (auto found = find(numbersOf(*made))) {
        seen.push_back(std::move(made));
        return found;
    }
    table.Shapes.emplace(key, TShapeTable::TEntry{made.get(), made});
    return made;
}

} // namespace glscene
