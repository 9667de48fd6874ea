// The MD3 reader: every surface of the file becomes part of the one mesh (its vertices after those of the
// surfaces before it). Vertices are 1/64 units; normals are packed as two angles of a byte each.
#include <cmath>

#include "platform/glscene/GLActorFiles.h"

namespace glscene {

namespace {
// The last header field read is the int at byte 100, which lies within these 108 bytes.
constexpr size_t HeaderBytes = 108;
// The frame's name fills the last 16 of these bytes, from byte 40.
constexpr size_t FrameBytes = 56;
constexpr size_t TagBytes = 112;
// The last int, at byte 104, ends exactly at this size.
constexpr size_t SurfaceBytes = 108;
constexpr double Pi = 3.14159265358979323846;

// The high byte turns about Z and the low byte tilts away from +Z, with 255 standing for a full
// turn. A packed 0 gives (0, 0, 1); a low byte of 64 is about 90.4 degrees, so with a high byte of
// 0 the result is almost +X. The result has unit length, so no normalizing follows.
TVector3 UnpackNormal(int16_t packed) {
    const auto bits = static_cast<uint16_t>(packed);
    const double lat = ((bits >> 8) & 0xFF) * 2 * Pi / 255, lng = (bits & 0xFF) * 2 * Pi / 255;
    return {std::cos(lat) * std::sin(lng), std::sin(lat) * std::sin(lng), std::cos(lng)};
}
} // namespace

// Walks the surfaces as a chain, each giving the distance to the next, and appends them to one
// mesh. Offsets in the file header count from the start of the data, while those in a surface
// count from that surface.
TGLActorMesh ReadMD3(const uint8_t* data, size_t size) {
    const TGLActorBytes f(data, size, "MD3");
    if (data == nullptr || size < HeaderBytes) f.Fail("too short for its header");
    if (size > MaxActorFileBytes) f.Fail("larger than 64 MiB");
    if (f.Name(0, 4) != "IDP3") f.Fail("not an MD3 file (no IDP3 magic)");
    if (f.Int(4) != 15) f.Fail("version " + std::to_string(f.Int(4)) + " is not 15");
    const int32_t numFrames = f.Int(76), numTags = f.Int(80), numSurfaces = f.Int(84);
    const int32_t ofsFrames = f.Int(92), ofsTags = f.Int(96), ofsSurfaces = f.Int(100);
    if (numFrames <= 0 || numTags < 0 || numSurfaces <= 0) f.Fail("has a negative or empty count");
    if (ofsFrames < 0 || ofsTags < 0 || ofsSurfaces < 0) f.Fail("has a negative offset");
    f.Need(static_cast<uint64_t>(ofsFrames), static_cast<uint64_t>(numFrames), FrameBytes, "frames");
    // There is one set of tags per frame. The product is made in 64 bits so it cannot wrap; the
    // tags are range-checked but not stored.
    f.Need(static_cast<uint64_t>(ofsTags),
           uint64_t{static_cast<uint32_t>(numFrames)} * static_cast<uint32_t>(numTags), TagBytes, "tags");

    TGLActorMesh mesh;
    for (int32_t fr = 0; fr < numFrames; ++fr)
        mesh.FrameNames.push_back(
            f.Name(static_cast<size_t>(ofsFrames) + static_cast<size_t>(fr) * FrameBytes + 40, 16));
    // Every frame's lists must exist beforehand, because each surface appends its vertices to all
    // of them.
    mesh.Positions.resize(static_cast<size_t>(numFrames));
    mesh.Normals.resize(static_cast<size_t>(numFrames));

    size_t at = static_cast<size_t>(ofsSurfaces);
    for (int32_t s = 0; s < numSurfaces; ++s) {
        const std::string which = "surface " + std::to_string(s);
        // The surface header must fit before its fields are read.
        f.Need(at, 1, SurfaceBytes, "surfaces");
        if (f.Name(at, 4) != "IDP3") f.Fail(which + " has no IDP3 magic");
        const int32_t sFrames = f.Int(at + 72), numShaders = f.Int(at + 76), numVerts = f.Int(at + 80);
        const int32_t numTris = f.Int(at + 84), ofsTris = f.Int(at + 88), ofsShaders = f.Int(at + 92);
        const int32_t ofsSt = f.Int(at + 96), ofsXyz = f.Int(at + 100), ofsEnd = f.Int(at + 104);
        // A differing frame count would leave some frames with fewer vertices than the triangles
        // refer to.
        if (sFrames != numFrames) f.Fail(which + " has another number of frames than the file");
        if (numShaders < 0 || numVerts <= 0 || numTris < 0) f.Fail(which + " has a negative or empty count");
        // An end offset of at least 108 makes each step move past the surface's header, so the
        // walk cannot stand still.
        if (ofsTris < 0 || ofsShaders < 0 || ofsSt < 0 || ofsXyz < 0 ||
            ofsEnd < static_cast<int32_t>(SurfaceBytes))
            f.Fail(which + " has a bad offset");
        f.Need(at, 1, static_cast<uint64_t>(ofsEnd), "surfaces");
        // This reader ends with the surface, so the table checks below keep offsets from reaching
        // into the next one.
        const TGLActorBytes body(data + at, static_cast<size_t>(ofsEnd), "MD3");
        body.Need(static_cast<uint64_t>(ofsShaders), static_cast<uint64_t>(numShaders), 68, "shaders");
        body.Need(static_cast<uint64_t>(ofsTris), static_cast<uint64_t>(numTris), 12, "triangles");
        body.Need(static_cast<uint64_t>(ofsSt), static_cast<uint64_t>(numVerts), 8, "texture coordinates");
        body.Need(static_cast<uint64_t>(ofsXyz),
                  uint64_t{static_cast<uint32_t>(numVerts)} * static_cast<uint32_t>(numFrames), 8,
                  "vertices");
        // The limit of 16777216 vertices holds for the sum over all surfaces, and the addition is
        // made in 64 bits.
        if (int64_t{mesh.VertexCount} + numVerts > int64_t{1} << 24) f.Fail("has too many vertices");

        for (int32_t i = 0; i < numShaders; ++i)
            mesh.Skins.push_back(
                body.Name(static_cast<size_t>(ofsShaders) + static_cast<size_t>(i) * 68, 64));
        // Triangle indices count from the surface's own first vertex. With 100 vertices already in
        // the mesh, index 5 becomes 105.
        const int32_t base = mesh.VertexCount;
        // S and T alternate here, so vertex v has them at 2v and 2v + 1.
        std::vector<float> st(static_cast<size_t>(numVerts) * 2);
        for (int32_t v = 0; v < numVerts; ++v) {
            st[static_cast<size_t>(v) * 2] =
                body.Float(static_cast<size_t>(ofsSt) + static_cast<size_t>(v) * 8);
            st[static_cast<size_t>(v) * 2 + 1] =
                body.Float(static_cast<size_t>(ofsSt) + static_cast<size_t>(v) * 8 + 4);
        }
        for (int32_t t = 0; t < numTris; ++t) {
            std::array<TGLActorMesh::TCorner, 3> tri;
            for (int k = 0; k < 3; ++k) {
                // Indices here are signed 32-bit values, so both ends of the range need a check.
                const int32_t v = body.Int(static_cast<size_t>(ofsTris) + static_cast<size_t>(t) * 12 +
                                           4 * static_cast<size_t>(k));
                if (v < 0 || v >= numVerts)
                    f.Fail(which + " triangle " + std::to_string(t) + " names vertex " + std::to_string(v));
                tri[static_cast<size_t>(k)] = {base + v, st[static_cast<size_t>(v) * 2],
                                               st[static_cast<size_t>(v) * 2 + 1]};
            }
            mesh.Triangles.push_back(tri);
        }
        for (int32_t fr = 0; fr < numFrames; ++fr) {
            auto& positions = mesh.Positions[static_cast<size_t>(fr)];
            auto& normals = mesh.Normals[static_cast<size_t>(fr)];
            for (int32_t v = 0; v < numVerts; ++v) {
                // Vertices lie frame after frame. With 10 vertices, vertex 3 of frame 2 is record
                // 23, which starts 184 bytes into the table.
                const size_t va =
                    static_cast<size_t>(ofsXyz) +
                    (static_cast<size_t>(fr) * static_cast<size_t>(numVerts) + static_cast<size_t>(v)) * 8;
                positions.push_back(
                    {body.Short(va) / 64.0, body.Short(va + 2) / 64.0, body.Short(va + 4) / 64.0});
                normals.push_back(UnpackNormal(body.Short(va + 6)));
            }
        }
        // Raised only after the triangles have used the old count as their base; each frame's
        // position and normal lists now have this length again.
        mesh.VertexCount += numVerts;
        at += static_cast<size_t>(ofsEnd);
    }
    // A single surface may have no triangles, but the whole mesh may not.
    if (mesh.Triangles.empty()) f.Fail("has no triangles");
    return mesh;
}

} // namespace glscene
