// Any bytes as a mesh file: the reader either refuses them with a message or gives a mesh whose every
// index names one of its vertices and whose fields have a value per vertex.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "hosts/field-desktop/PlyMesh.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PlyMesh mesh;
    std::string error;
    const bool ok = ParsePly(std::string_view(reinterpret_cast<const char*>(data), size), mesh, error);
    if (!ok) {
        if (error.empty() || !mesh.positions.empty() || !mesh.triangles.empty()) std::abort();
        return 0;
    }
    if (mesh.VertexCount() == 0 || mesh.triangles.size() % 3 != 0) std::abort();
    for (uint32_t index : mesh.triangles)
        if (index >= mesh.VertexCount()) std::abort();
    for (float v : mesh.positions)
        if (!std::isfinite(v)) std::abort();
    if (mesh.fields.size() != mesh.fieldNames.size()) std::abort();
    for (const auto& field : mesh.fields)
        if (field.size() != mesh.VertexCount()) std::abort();
    return 0;
}
