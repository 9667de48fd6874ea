// Writes the sample meshes: field-samples FOLDER gives FOLDER/plate.ply (text) and FOLDER/elbow.ply
// (binary little-endian).
#include <cstdio>
#include <string>

#include "hosts/field-desktop/SampleMeshes.h"

// Builds both meshes in memory, then writes them in table order and prints each path once its file
// is written; the first failure ends the run with code 1 and leaves any earlier file in place,
// while a wrong argument count gives 2.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: field-samples FOLDER\n", stderr);
        return 2;
    }
    const std::string folder = argv[1];
    const struct {
        const char* name;
        PlyMesh mesh;
        bool binary;
    } files[] = {{"plate.ply", samples::MakePlateWithHole(), false},
                 {"elbow.ply", samples::MakePipeElbow(), true}};
    for (const auto& f : files) {
        const std::string path = folder + "/" + f.name;
        if (!WritePly(path, f.mesh, f.binary)) {
            std::fprintf(stderr, "%s: cannot be written\n", path.c_str());
            return 1;
        }
        std::printf("%s\n", path.c_str());
    }
    return 0;
}
