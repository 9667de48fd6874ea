// Any bytes given to a mesh reader (ACTOR_MESH_READER: ReadMD2 or ReadMD3) either make a mesh whose
// triangles name only its vertices or raise EGLActorError; nothing else may happen.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/glscene/GLActorFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        const glscene::TGLActorMesh mesh = glscene::ACTOR_MESH_READER(data, size);
        for (const auto& tri : mesh.Triangles)
            for (const auto& c : tri)
                if (c.Vertex < 0 || c.Vertex >= mesh.VertexCount) std::abort();
        for (const auto& frame : mesh.Positions)
            if (static_cast<int32_t>(frame.size()) != mesh.VertexCount) std::abort();
    } catch (const glscene::EGLActorError&) {
    }
    return 0;
}
