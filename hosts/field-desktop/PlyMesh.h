// Triangle meshes with scalar fields per vertex, read from PLY files (README.md in this folder documents
// what is read). The file is outside input: every count, type, index and value is checked against the file,
// and a file that fails any check gives a message naming the element and the line (text files) or the byte
// offset (binary files), and no mesh.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct PlyMesh {
    // x, y, z of each vertex.
    std::vector<float> positions;
    // The vertex properties beyond x, y and z, in file order, one value per vertex each.
    std::vector<std::string> fieldNames;
    std::vector<std::vector<float>> fields;
    // Three vertex indices per triangle; faces of more corners are split into a fan.
    std::vector<uint32_t> triangles;

    size_t VertexCount() const { return positions.size() / 3; }
    size_t TriangleCount() const { return triangles.size() / 3; }
    // The index of the field of that name, -1 when there is none.
    int FieldIndex(const std::string& name) const;
    // The smallest and largest value of a field.
    void FieldRange(int field, float& min, float& max) const;
    void Extent(double min[3], double max[3]) const;
};

// False with a message when the bytes are not a mesh this reader takes; the mesh is then left empty.
bool ParsePly(std::string_view bytes, PlyMesh& mesh, std::string& error);
// Reads the file; the message then starts with the file's name.
bool ReadPly(const std::string& path, PlyMesh& mesh, std::string& error);
// Writes the mesh, as text or as binary little-endian; false when the file cannot be written.
bool WritePly(const std::string& path, const PlyMesh& mesh, bool binary);
