// Writers of small MD2 and MD3 files, for tests and for sample models: a model of frames over one vertex
// list, triangles and one texture coordinate per vertex (T from the top of the skin).
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/glscene/GLVectorGeometry.h"

namespace glscene::testing {

// All frames must have as many vertices as the first, since both writers take the vertex count
// from it. Triangles index that shared list and are written without a range check; vertices beyond
// the end of TexCoords get (0, 0).
struct TActorModel {
    std::vector<std::vector<TVector3>> Frames; // the vertices of each frame
    std::vector<std::array<int32_t, 3>> Triangles;
    std::vector<std::array<float, 2>> TexCoords; // per vertex, 0..1
    int32_t SkinWidth = 64, SkinHeight = 64;
    std::string SkinName = "skin.jpg";
};

// Appends values to a growing buffer in little-endian order, whatever the byte order of the host.
class TByteWriter {
public:
    std::vector<uint8_t> Bytes;
    size_t Size() const { return Bytes.size(); }
    void Int(int32_t v) {
        for (int i = 0; i < 4; ++i)
            Bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
    }
    // Keeps the low 16 bits in two's complement, so -2 becomes FE FF; a value outside 16 bits
    // wraps silently.
    void Short(int32_t v) {
        Bytes.push_back(static_cast<uint8_t>(v & 0xFF));
        Bytes.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
    }
    // Writes the bit pattern, not a converted number: 1.0f is 0x3F800000 and comes out as 00 00 80
    // 3F.
    void Float(float f) {
        uint32_t u = 0;
        std::memcpy(&u, &f, 4);
        Int(static_cast<int32_t>(u));
    }
    // Takes exactly n bytes: a longer string is cut, a shorter one padded with zeros. A string of
    // n or more characters gets no terminator.
    void Name(const std::string& s, size_t n) {
        for (size_t i = 0; i < n; ++i)
            Bytes.push_back(i < s.size() ? static_cast<uint8_t>(s[i]) : 0);
    }
    // Overwrites four bytes that are already in the buffer; at + 4 must not exceed Size().
    void PutInt(size_t at, int32_t v) {
        for (int i = 0; i < 4; ++i)
            Bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
    }
};

// Frame vertices are stored as bytes over each frame's bounds, so positions come back within 1/255 of
// the frame's extent (exactly for coordinates on that grid).
inline std::vector<uint8_t> WriteMD2(const TActorModel& m) {
    const auto verts = static_cast<int32_t>(m.Frames.empty() ? 0 : m.Frames[0].size());
    // 24 bytes of scale and translation, 16 of name, then four per vertex: 52 for three vertices.
    const int32_t frameSize = 40 + 4 * verts;
    const auto tris = static_cast<int32_t>(m.Triangles.size());
    // The header is the 4-byte tag and 16 ints, 68 bytes. With three vertices, one triangle and
    // one frame, the offsets are 132 for texture coordinates, 144 for triangles, 156 for frames
    // and 208 for the end. The blocks below must be written in this order and size.
    const int32_t ofsSkins = 68, ofsSt = ofsSkins + 64, ofsTris = ofsSt + 4 * verts;
    const int32_t ofsFrames = ofsTris + 12 * tris;
    const int32_t ofsEnd = ofsFrames + frameSize * static_cast<int32_t>(m.Frames.size());
    TByteWriter w;
    w.Name("IDP2", 4);
    // There are no GL commands: their count is 0 and their offset is the end of the file.
    for (int32_t v :
         {8, m.SkinWidth, m.SkinHeight, frameSize, 1, verts, verts, tris, 0,
          static_cast<int32_t>(m.Frames.size()), ofsSkins, ofsSt, ofsTris, ofsFrames, ofsEnd, ofsEnd})
        w.Int(v);
    w.Name(m.SkinName, 64);
    for (int32_t v = 0; v < verts; ++v) {
        const auto st = v < static_cast<int32_t>(m.TexCoords.size()) ? m.TexCoords[static_cast<size_t>(v)]
                                                                     : std::array<float, 2>{0, 0};
        // MD2 keeps texture coordinates in whole skin pixels, so 0.5 on a skin 64 wide is stored
        // as 32.
        w.Short(static_cast<int32_t>(std::lround(st[0] * static_cast<float>(m.SkinWidth))));
        w.Short(static_cast<int32_t>(std::lround(st[1] * static_cast<float>(m.SkinHeight))));
    }
    for (const auto& t : m.Triangles) {
        for (int32_t i : t)
            w.Short(i);
        // The same indices again, now for texture coordinates, as there is one for each vertex.
        for (int32_t i : t)
            w.Short(i);
    }
    for (size_t f = 0; f < m.Frames.size(); ++f) {
        // Seeding the bounds from the first vertex requires every frame to have at least one.
        TVector3 lo = m.Frames[f][0], hi = lo;
        for (const TVector3& p : m.Frames[f]) {
            lo = {std::min(lo.X, p.X), std::min(lo.Y, p.Y), std::min(lo.Z, p.Z)};
            hi = {std::max(hi.X, p.X), std::max(hi.Y, p.Y), std::max(hi.Z, p.Z)};
        }
        const TVector3 scale{(hi.X - lo.X) / 255, (hi.Y - lo.Y) / 255, (hi.Z - lo.Z) / 255};
        for (double s : {scale.X, scale.Y, scale.Z})
            w.Float(static_cast<float>(s));
        for (double t : {lo.X, lo.Y, lo.Z})
            w.Float(static_cast<float>(t));
        w.Name("frame" + std::to_string(f), 16);
        for (const TVector3& p : m.Frames[f]) {
            auto q = [](double v, double l, double s) {
                // An axis without extent has scale 0; storing 0 avoids the division and reads back
                // as the lower bound. With l = 0 and s = 2, a coordinate of 101 gives 50.5, is
                // stored as 51 and reads back as 102.
                return static_cast<uint8_t>(s > 0 ? std::lround((v - l) / s) : 0);
            };
            w.Bytes.push_back(q(p.X, lo.X, scale.X));
            w.Bytes.push_back(q(p.Y, lo.Y, scale.Y));
            w.Bytes.push_back(q(p.Z, lo.Z, scale.Z));
            w.Bytes.push_back(0);
        }
    }
    return w.Bytes;
}

// Vertices in 1/64 units; every normal packed as +Z.
inline std::vector<uint8_t> WriteMD3(const TActorModel& m) {
    const auto frames = static_cast<int32_t>(m.Frames.size());
    const auto verts = static_cast<int32_t>(m.Frames.empty() ? 0 : m.Frames[0].size());
    const auto tris = static_cast<int32_t>(m.Triangles.size());
    TByteWriter w;
    w.Name("IDP3", 4);
    w.Int(15);
    w.Name("walker", 64);
    // File header: tag, version, 64-byte name and nine ints make 108 bytes. A frame record is ten
    // floats and a 16-byte name, 56 bytes. With no tags, the tag and surface offsets coincide.
    const int32_t ofsFrames = 108, ofsTags = ofsFrames + 56 * frames, ofsSurfaces = ofsTags;
    // These offsets count from the start of the surface, not of the file. Three vertices, one
    // triangle and one frame give 176, 188 and 212, with the surface ending at 236.
    const int32_t ofsShaders = 108, ofsTris = ofsShaders + 68, ofsSt = ofsTris + 12 * tris;
    const int32_t ofsXyz = ofsSt + 8 * verts, surfaceEnd = ofsXyz + 8 * verts * frames;
    for (int32_t v : {0, frames, 0, 1, 0, ofsFrames, ofsTags, ofsSurfaces, ofsSurfaces + surfaceEnd})
        w.Int(v);
    for (int32_t f = 0; f < frames; ++f) {
        // The bounds, origin and radius of each frame are left at zero.
        for (int i = 0; i < 10; ++i)
            w.Float(0);
        w.Name("frame" + std::to_string(f), 16);
    }
    w.Name("IDP3", 4);
    w.Name("body", 64);
    for (int32_t v : {0, frames, 1, verts, tris, ofsTris, ofsShaders, ofsSt, ofsXyz, surfaceEnd})
        w.Int(v);
    w.Name(m.SkinName, 64);
    w.Int(0);
    for (const auto& t : m.Triangles)
        for (int32_t i : t)
            w.Int(i);
    for (int32_t v = 0; v < verts; ++v) {
        const auto st = v < static_cast<int32_t>(m.TexCoords.size()) ? m.TexCoords[static_cast<size_t>(v)]
                                                                     : std::array<float, 2>{0, 0};
        // Stored as fractions of the skin, unlike the whole pixels of MD2.
        w.Float(st[0]);
        w.Float(st[1]);
    }
    for (const auto& frame : m.Frames)
        for (const TVector3& p : frame) {
            // 1.5 becomes 96. Short keeps only 16 bits, so coordinates must stay between -512 and
            // just under 512.
            w.Short(static_cast<int32_t>(std::lround(p.X * 64)));
            w.Short(static_cast<int32_t>(std::lround(p.Y * 64)));
            w.Short(static_cast<int32_t>(std::lround(p.Z * 64)));
            w.Short(0); // latitude 0, longitude 0: +Z
        }
    return w.Bytes;
}

} // namespace glscene::testing
