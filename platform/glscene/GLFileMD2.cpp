// The MD2 reader. A frame's vertices are bytes scaled and moved by the frame's own factors; texture
// coordinates are skin pixels. The normal index of each vertex is checked, but the normals are made from
// the triangles of each frame (the file's index refers to a fixed table of directions it does not carry).
#include <cmath>

#include "platform/glscene/GLActorFiles.h"

namespace glscene {

namespace {
// The furthest header field read is the int at byte 56, so a buffer of 68 bytes covers every
// header read.
constexpr size_t HeaderBytes = 68;
// Valid normal indices run from 0 to 161.
constexpr int32_t NormalTableSize = 162;
// Twelve bytes of scale, twelve of move and a 16-byte name come before a frame's vertices.
constexpr size_t FrameHeaderBytes = 40;
} // namespace

// Checks every count, offset and table range first, then fills skins, triangles and frames in that
// order. Frames come last because their normals are summed over the finished triangle list. The
// code after each check relies on Fail not returning.
TGLActorMesh ReadMD2(const uint8_t* data, size_t size) {
    const TGLActorBytes f(data, size, "MD2");
    if (data == nullptr || size < HeaderBytes) f.Fail("too short for its header");
    if (size > MaxActorFileBytes) f.Fail("larger than 64 MiB");
    if (f.Name(0, 4) != "IDP2") f.Fail("not an MD2 file (no IDP2 magic)");
    if (f.Int(4) != 8) f.Fail("version " + std::to_string(f.Int(4)) + " is not 8");
    const int32_t skinWidth = f.Int(8), skinHeight = f.Int(12), frameSize = f.Int(16);
    const int32_t numSkins = f.Int(20), numXyz = f.Int(24), numSt = f.Int(28), numTris = f.Int(32);
    const int32_t numFrames = f.Int(40);
    const int32_t ofsSkins = f.Int(44), ofsSt = f.Int(48), ofsTris = f.Int(52), ofsFrames = f.Int(56);
    // Skins and texture coordinates may be absent, but a mesh needs at least one vertex, triangle
    // and frame.
    if (numSkins < 0 || numXyz <= 0 || numSt < 0 || numTris <= 0 || numFrames <= 0)
        f.Fail("has a negative or empty count");
    // Negative offsets must be refused before the casts below, which would turn -1 into a huge
    // unsigned value.
    if (ofsSkins < 0 || ofsSt < 0 || ofsTris < 0 || ofsFrames < 0) f.Fail("has a negative offset");
    f.Need(static_cast<uint64_t>(ofsSkins), static_cast<uint64_t>(numSkins), 64, "skins");
    f.Need(static_cast<uint64_t>(ofsSt), static_cast<uint64_t>(numSt), 4, "texture coordinates");
    f.Need(static_cast<uint64_t>(ofsTris), static_cast<uint64_t>(numTris), 12, "triangles");
    // The frame size is the stride between frames and may exceed the minimum: 10 vertices need at
    // least 40 + 4 * 10 = 80 bytes. The sum is made in 64 bits so that a large vertex count cannot
    // wrap.
    if (frameSize < 0 ||
        static_cast<uint64_t>(frameSize) < FrameHeaderBytes + uint64_t{4} * static_cast<uint64_t>(numXyz))
        f.Fail("frame size is too small for its vertices");
    f.Need(static_cast<uint64_t>(ofsFrames), static_cast<uint64_t>(numFrames),
           static_cast<uint64_t>(frameSize), "frames");
    // The skin size is a divisor below, but only when there are texture coordinates; without them
    // a zero size is accepted.
    if (numSt > 0 && (skinWidth <= 0 || skinHeight <= 0)) f.Fail("skin size is not positive");

    TGLActorMesh mesh;
    mesh.VertexCount = numXyz;
    for (int32_t i = 0; i < numSkins; ++i)
        mesh.Skins.push_back(f.Name(static_cast<size_t>(ofsSkins) + static_cast<size_t>(i) * 64, 64));
    mesh.Triangles.resize(static_cast<size_t>(numTris));
    for (int32_t t = 0; t < numTris; ++t) {
        const size_t at = static_cast<size_t>(ofsTris) + static_cast<size_t>(t) * 12;
        for (int k = 0; k < 3; ++k) {
            // Indices are unsigned 16-bit values. Without the cast, 0xFFFF would read as -1 and
            // pass the upper bound check instead of being refused as 65535.
            const int32_t v = static_cast<uint16_t>(f.Short(at + 2 * static_cast<size_t>(k)));
            const int32_t st = static_cast<uint16_t>(f.Short(at + 6 + 2 * static_cast<size_t>(k)));
            if (v >= numXyz) f.Fail("triangle " + std::to_string(t) + " names vertex " + std::to_string(v));
            TGLActorMesh::TCorner& c = mesh.Triangles[static_cast<size_t>(t)][static_cast<size_t>(k)];
            c.Vertex = v;
            // With no texture coordinates the file's index is ignored, not checked, and S and T
            // stay as the corner was created.
            if (numSt == 0) continue;
            if (st >= numSt)
                f.Fail("triangle " + std::to_string(t) + " names texture coordinate " + std::to_string(st));
            const size_t sa = static_cast<size_t>(ofsSt) + static_cast<size_t>(st) * 4;
            // Pixel 64 on a skin 256 wide becomes 0.25.
            c.S = static_cast<float>(f.Short(sa)) / static_cast<float>(skinWidth);
            c.T = static_cast<float>(f.Short(sa + 2)) / static_cast<float>(skinHeight);
        }
    }
    for (int32_t fr = 0; fr < numFrames; ++fr) {
        const size_t at =
            static_cast<size_t>(ofsFrames) + static_cast<size_t>(fr) * static_cast<size_t>(frameSize);
        const TVector3 scale{f.Float(at), f.Float(at + 4), f.Float(at + 8)};
        const TVector3 move{f.Float(at + 12), f.Float(at + 16), f.Float(at + 20)};
        mesh.FrameNames.push_back(f.Name(at + 24, 16));
        std::vector<TVector3> positions(static_cast<size_t>(numXyz));
        for (int32_t v = 0; v < numXyz; ++v) {
            const size_t va = at + FrameHeaderBytes + static_cast<size_t>(v) * 4;
            if (f.Byte(va + 3) >= NormalTableSize)
                f.Fail("vertex " + std::to_string(v) + " has a bad normal index");
            // A byte of 100 with scale 0.5 and move -20 gives 30.
            positions[static_cast<size_t>(v)] = {f.Byte(va) * scale.X + move.X,
                                                 f.Byte(va + 1) * scale.Y + move.Y,
                                                 f.Byte(va + 2) * scale.Z + move.Z};
        }
        // The cross product's length is twice the triangle's area, so large triangles weigh more
        // in a shared vertex's normal. Normalizing must wait until all triangles are added, or
        // that weighting would be lost.
        std::vector<TVector3> normals(static_cast<size_t>(numXyz));
        for (const auto& tri : mesh.Triangles) {
            const TVector3& a = positions[static_cast<size_t>(tri[0].Vertex)];
            const TVector3 n = Cross(positions[static_cast<size_t>(tri[1].Vertex)] - a,
                                     positions[static_cast<size_t>(tri[2].Vertex)] - a);
            for (const auto& c : tri)
                normals[static_cast<size_t>(c.Vertex)] += n;
        }
        for (TVector3& n : normals)
            n = Normalized(n);
        // Names, positions and normals each gain one entry per frame, so one frame index serves
        // all three.
        mesh.Positions.push_back(std::move(positions));
        mesh.Normals.push_back(std::move(normals));
    }
    return mesh;
}

} // namespace glscene
