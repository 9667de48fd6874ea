// The files an animated actor is made of: its mesh in the MD2 ("IDP2" version 8) or MD3 ("IDP3" version
// 15) format, and its list of named animations. The readers take outside input: every count, offset and
// index is checked against the file's size and the vertex counts before anything is allocated, and a bad
// magic, version, size or index raises EGLActorError naming the fault. Files over 64 MiB are refused.
//
// The animation list of our own (the format of "Animations.aaf") is a text of one animation per line,
// "name,start,end" with the first and last frame numbers (0-based, start <= end); blanks round the fields
// are ignored, and empty lines and lines starting with "#" or "//" are skipped.
//
// An MD3 animation configuration has one animation per line, "first count looping fps", optionally
// followed by "// name ..."; other lines (keywords such as "sex m", comments, empty lines) are skipped. An
// animation runs from frame first to first + count - 1 and is named the caller's prefix followed by the
// first word of its comment, or by its number from 1 when it has none.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/glscene/GLVectorGeometry.h"

namespace glscene {

class EGLActorError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

constexpr size_t MaxActorFileBytes = size_t{64} << 20;

// An animated mesh: every frame has the same vertices (positions and unit normals, in the file's units);
// the triangles' corners name a vertex and a texture coordinate (T counted from the top of the skin).
struct TGLActorMesh {
    struct TCorner {
        int32_t Vertex = 0;
        float S = 0, T = 0;
    };
    int32_t VertexCount = 0;
    std::vector<std::vector<TVector3>> Positions; // per frame
    std::vector<std::vector<TVector3>> Normals;   // per frame
    std::vector<std::array<TCorner, 3>> Triangles;
    std::vector<std::string> FrameNames;
    // The skin names of an MD2 file, the shader names of an MD3 file's surfaces.
    std::vector<std::string> Skins;
    int32_t FrameCount() const { return static_cast<int32_t>(Positions.size()); }
};

TGLActorMesh ReadMD2(const uint8_t* data, size_t size);
TGLActorMesh ReadMD3(const uint8_t* data, size_t size);
// The whole file, refused when it is larger than MaxActorFileBytes (or limit).
std::vector<uint8_t> ReadActorFile(const std::string& fileName, size_t limit = MaxActorFileBytes);

struct TGLActorAnimation {
    std::string Name;
    int32_t StartFrame = 0;
    int32_t EndFrame = 0;
};

class TGLActorAnimations {
public:
    int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
    // Throws std::out_of_range for a bad index.
    const TGLActorAnimation& Items(int32_t index) const;
    TGLActorAnimation& Add(const std::string& name, int32_t startFrame, int32_t endFrame);
    // By name, without regard to case; nullptr when there is none.
    const TGLActorAnimation* FindName(const std::string& name) const;
    void Clear() { FItems.clear(); }

    // Our list (see above); replaces the animations, or raises EGLActorError and keeps them.
    void LoadFromFile(const std::string& fileName);
    void LoadFromText(const std::string& text);
    // An MD3 animation configuration (see above); replaces the animations, or raises and keeps them.
    void LoadFromMD3Config(const std::string& fileName, const std::string& namePrefix);
    void LoadFromMD3ConfigText(const std::string& text, const std::string& namePrefix);

private:
    std::vector<TGLActorAnimation> FItems;
};

// Little-endian reads within a file's bytes for the readers; a read outside raises EGLActorError naming
// what was read.
class TGLActorBytes {
public:
    TGLActorBytes(const uint8_t* data, size_t size, const char* format)
        : FData(data), FSize(size), FFormat(format) {}
    size_t Size() const { return FSize; }
    // The range [offset, offset + count * each) lies in the file (no overflow).
    bool Holds(uint64_t offset, uint64_t count, uint64_t each) const {
        return offset <= FSize && (each == 0 || count <= (FSize - offset) / each);
    }
    void Need(uint64_t offset, uint64_t count, uint64_t each, const char* what) const {
        if (!Holds(offset, count, each)) Fail(std::string(what) + " lie outside the file");
    }
    int32_t Int(size_t at) const { return static_cast<int32_t>(U32(at)); }
    int16_t Short(size_t at) const {
        Need(at, 1, 2, "values");
        return static_cast<int16_t>(FData[at] | FData[at + 1] << 8);
    }
    uint8_t Byte(size_t at) const {
        Need(at, 1, 1, "values");
        return FData[at];
    }
    float Float(size_t at) const;
    // A zero-padded name of at most n bytes.
    std::string Name(size_t at, size_t n) const;
    [[noreturn]] void Fail(const std::string& what) const {
        throw EGLActorError(std::string(FFormat) + " file: " + what);
    }

private:
    uint32_t U32(size_t at) const {
        Need(at, 1, 4, "values");
        return uint32_t{FData[at]} | uint32_t{FData[at + 1]} << 8 | uint32_t{FData[at + 2]} << 16 |
               uint32_t{FData[at + 3]} << 24;
    }
    const uint8_t* FData;
    size_t FSize;
    const char* FFormat;
};

} // namespace glscene
