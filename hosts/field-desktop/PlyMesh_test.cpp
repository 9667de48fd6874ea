/*
 * Checks the PLY reader and writer through their public calls, with meshes written by hand as
 * strings and with the generated sample meshes. Accepted text is compared value by value with what
 * its rows say, and the samples go through WritePly and ReadPly in both encodings. The plate
 * sample is also checked against known stress values round a hole. Refused input runs through one
 * table that pairs bytes with part of the expected message, so the wording, line numbers and byte
 * offsets of the reader's errors are fixed here too.
 */
#include "hosts/field-desktop/PlyMesh.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>

#include "hosts/field-desktop/SampleMeshes.h"

namespace {

using ::testing::HasSubstr;

// The name alone picks the file, so tests that pass the same name share one file and a later write
// replaces the earlier one.
std::string TempPath(const char* name) {
    return (std::filesystem::temp_directory_path() / name).string();
}

// Little-endian bytes of values, for binary files written by hand.
template <class T> std::string Bytes(std::initializer_list<T> values) {
    // T sets the width of each value in the file, so callers name it: Bytes<uint8_t>({3}) is one
    // byte, Bytes<int32_t>({0, 1}) is eight. The copy keeps the host's byte order, so the result
    // is little-endian only on a little-endian host.
    std::string out;
    for (T v : values) {
        char b[sizeof(T)];
        std::memcpy(b, &v, sizeof(T));
        out.append(b, sizeof(T));
    }
    return out;
}

const char* const kHeader3 =
    "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\n"
    "property float z\nelement face 1\nproperty list uchar int vertex_indices\nend_header\n";

TEST(PlyMesh, ReadsTextWithFieldsOfEveryTypeCommentsQuadsAndOtherElements) {
    // The extra properties sit between and after x, y and z, so a reader that assumes the
    // coordinates come first fails. Row "0 4 1 0.5 8" is x 0, grade 4, y 1, z 0.5, t 8. In the
    // face row the 9 is flags and the 4 is the list's length. The edge row must be read past, list
    // included, for the file to end cleanly.
    const std::string text = "ply\r\nformat ascii 1.0\ncomment a hand-made file\nobj_info nothing\n"
                             "element vertex 4\nproperty double x\nproperty uchar grade\nproperty float y\n"
                             "property float z\nproperty short t\n"
                             "element face 1\nproperty uchar flags\nproperty list uchar uint vertex_index\n"
                             "element edge 1\nproperty int a\nproperty list int int others\nend_header\n"
                             "0 1 0 0 -5\n1 2 0 0 6\n1 3 1 0 7\n0 4 1 0.5 8\n"
                             "9 4 0 1 2 3\n"
                             "1 2 10 11\n";
    PlyMesh mesh;
    std::string error;
    ASSERT_TRUE(ParsePly(text, mesh, error)) << error;
    EXPECT_EQ(mesh.VertexCount(), 4u);
    // Index 11 is 3 * 3 + 2, the z of the last vertex.
    EXPECT_EQ(mesh.positions[11], 0.5f);
    EXPECT_EQ(mesh.fieldNames, (std::vector<std::string>{"grade", "t"}));
    EXPECT_EQ(mesh.fields[0], (std::vector<float>{1, 2, 3, 4}));
    EXPECT_EQ(mesh.fields[1], (std::vector<float>{-5, 6, 7, 8}));
    // The quad is a fan of two triangles.
    EXPECT_EQ(mesh.triangles, (std::vector<uint32_t>{0, 1, 2, 0, 2, 3}));
    // Indices count the extra fields only: grade is 0 and t is 1, while x is a position and so not
    // found.
    EXPECT_EQ(mesh.FieldIndex("t"), 1);
    EXPECT_EQ(mesh.FieldIndex("x"), -1);
}

TEST(PlyMesh, AnElementWithoutPropertiesTakesNoDataWhateverItsCount) {
    // The marker element has no rows, so the vertex data follows the header directly. Its count
    // far exceeds the file's size, which would refuse an element that has properties, and a loop
    // over it would not end in reasonable time.
    const std::string text = "ply\nformat ascii 1.0\nelement marker 44422222222222220\nelement vertex 3\n"
                             "property float x\nproperty float y\nproperty float z\nelement face 1\n"
                             "property list uchar int vertex_indices\nend_header\n"
                             "0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n";
    PlyMesh mesh;
    std::string error;
    ASSERT_TRUE(ParsePly(text, mesh, error)) << error;
    EXPECT_EQ(mesh.VertexCount(), 3u);
    EXPECT_EQ(mesh.triangles, (std::vector<uint32_t>{0, 1, 2}));
}

TEST(PlyMesh, TheSampleMeshesComeBackFromTextAndBinaryFiles) {
    for (const PlyMesh& made : {samples::MakePlateWithHole(), samples::MakePipeElbow()})
        for (bool binary : {false, true}) {
            // Both samples use the same two names, so each file has to be read back before the
            // next sample overwrites it.
            const std::string path = TempPath(binary ? "sample.bin.ply" : "sample.txt.ply");
            ASSERT_TRUE(WritePly(path, made, binary));
            PlyMesh read;
            std::string error;
            ASSERT_TRUE(ReadPly(path, read, error)) << error;
            EXPECT_EQ(read.triangles, made.triangles);
            EXPECT_EQ(read.fieldNames, made.fieldNames);
            // Stops the test on a size mismatch, since the loop below indexes the read positions
            // by the made mesh's size.
            ASSERT_EQ(read.positions.size(), made.positions.size());
            for (size_t i = 0; i < made.positions.size(); ++i)
                ASSERT_NEAR(read.positions[i], made.positions[i], binary ? 0 : 1e-6) << i;
            for (size_t f = 0; f < made.fields.size(); ++f)
                for (size_t i = 0; i < made.fields[f].size(); ++i)
                    ASSERT_NEAR(read.fields[f][i], made.fields[f][i], binary ? 0 : 1e-4);
        }
}

TEST(PlyMesh, ThePlatesStressPeaksAtTheTopOfTheHole) {
    const PlyMesh plate = samples::MakePlateWithHole();
    const int stress = plate.FieldIndex("stress_xx");
    // A missing field gives -1, which must not reach the indexing below.
    ASSERT_GE(stress, 0);
    float lo, hi;
    plate.FieldRange(stress, lo, hi);
    // For a unit pull along x, the classic solution for a hole in a wide plate gives three times
    // the pull at the top and bottom of the hole.
    EXPECT_NEAR(hi, 3.0f, 1e-3);
    EXPECT_LT(lo, 0.0f);
    // At the side of the hole the stress runs round it: none along x, a compression of one across.
    EXPECT_NEAR(plate.positions[0], samples::kHoleRadius, 1e-6);
    EXPECT_NEAR(plate.fields[stress][0], 0.0f, 1e-5);
    // With a single non-zero stress, von Mises is its absolute value, so the compression of one
    // shows as plus one.
    EXPECT_NEAR(plate.fields[plate.FieldIndex("von_mises")][0], 1.0f, 1e-5);
    // The largest value sits on the hole at its top or bottom.
    for (size_t v = 0; v < plate.VertexCount(); ++v)
        if (plate.fields[stress][v] == hi) {
            // The absolute value accepts the top and the bottom alike, as the peak may occur at
            // both.
            EXPECT_NEAR(std::fabs(plate.positions[v * 3 + 1]), samples::kHoleRadius, 1e-5);
            EXPECT_NEAR(plate.positions[v * 3], 0, 1e-5);
        }
    double min[3], max[3];
    plate.Extent(min, max);
    EXPECT_NEAR(max[0], samples::kPlateHalfWidth, 1e-6);
    EXPECT_NEAR(min[1], -samples::kPlateHalfHeight, 1e-6);
}

// The bytes are a std::string because binary cases hold zero bytes, which would cut a C string
// short. The message need only be a part of the reader's error.
struct BadCase {
    std::string bytes;
    const char* message;
};

TEST(PlyMesh, MalformedFilesAreRefusedWithTheirPlace) {
    const std::string h3 = kHeader3;
    // This header is 169 bytes long and the three vertices take 36, so the face's count byte is at
    // offset 205 and its indices are at 206, 210 and 214. The y of vertex 1 is at 169 + 16 = 185,
    // and a byte after the whole face is at 218.
    const std::string binHeader = "ply\nformat binary_little_endian 1.0\nelement vertex 3\nproperty float x\n"
                                  "property float y\nproperty float z\nelement face 1\n"
                                  "property list uchar int vertex_indices\nend_header\n";
    const std::string binVertices = Bytes<float>({0, 0, 0, 1, 0, 0, 0, 1, 0});
    const float nan = std::nanf("");
    // A list that runs past the end is reported at its count, a bad index at the index itself.
    // Several cases sit just past a limit: 300 does not fit a uchar, 1e39 is finite as a double
    // but not as a float, index 3 is one too many for three vertices, and 18446744073709551615 is
    // the largest 64-bit count, where adding one wraps to zero.
    const BadCase cases[] = {
        {"", "line 1: the header has no end_header"},
        {"PLY\n", "line 1: not a PLY file"},
        {"ply\nformat binary_big_endian 1.0\nend_header\n", "line 2: format 'binary_big_endian' is not read"},
        {"ply\nformat ascii 1.0\nproperty float x\nend_header\n", "line 3: a property before any element"},
        {"ply\nformat ascii 1.0\nelement vertex many\n",
         "line 3: element vertex: count 'many' is not a number"},
        {"ply\nformat ascii 1.0\nelement vertex 1\nproperty float64x x\n",
         "line 4: element vertex: type 'float64x'"},
        {"ply\nformat ascii 1.0\nelement vertex 1\nproperty float x\nproperty float x\n",
         "line 5: element vertex: property x appears twice"},
        {"ply\nformat ascii 1.0\nelement vertex 1\nproperty float x\nproperty float y\nelement face 1\n"
         "property list uchar int vertex_indices\nend_header\n0 0\n3 0 0 0\n",
         "line 3: element vertex: there is no property z"},
        {"ply\nformat ascii 1.0\nelement vertex 1\nproperty float x\nproperty float y\nproperty float z\n"
         "end_header\n0 0 0\n",
         "there is no face element"},
        {"ply\nelement vertex 3\nend_header\n", "line 3: the header has no format line"},
        {"ply\nformat ascii 1.0\nbogus\n", "line 3: 'bogus' is not a header keyword"},
        // Truncated data.
        {h3 + "0 0 0\n1 0 0\n0 1 0\n3 0 1",
         "line 13: face 0: property vertex_indices: the list of 3 entries runs past"},
        {binHeader + binVertices.substr(0, 30), "element vertex: count 3 is more than"},
        {binHeader + binVertices + Bytes<uint8_t>({3}) + Bytes<int32_t>({0, 1}),
         "offset 205: face 0: property vertex_indices: the list of 3 entries runs past the end"},
        // Absurd counts are refused before anything is made.
        {"ply\nformat binary_little_endian 1.0\nelement vertex 4000000000\nproperty float x\nproperty float "
         "y\n"
         "property float z\nelement face 1\nproperty list uchar int vertex_indices\nend_header\n" +
             binVertices,
         "line 3: element vertex: count 4000000000 is more than the file's 36 bytes"},
        {"ply\nformat ascii 1.0\nelement vertex 18446744073709551615\nproperty float x\nproperty float y\n"
         "property float z\nelement face 1\nproperty list uchar int vertex_indices\nend_header\n0 0 0\n",
         "count 18446744073709551615 is more than"},
        {binHeader + binVertices + Bytes<uint8_t>({255}), "face 0: property vertex_indices: the list of 255"},
        // Indices.
        {h3 + "0 0 0\n1 0 0\n0 1 0\n3 0 1 7\n",
         "line 13: face 0: property vertex_indices: index 7 is out of range (3 vertices)"},
        {h3 + "0 0 0\n1 0 0\n0 1 0\n3 0 -1 2\n", "index -1 is out of range"},
        {binHeader + binVertices + Bytes<uint8_t>({3}) + Bytes<int32_t>({0, 1, 3}),
         "offset 214: face 0: property vertex_indices: index 3 is out of range"},
        {h3 + "0 0 0\n1 0 0\n0 1 0\n2 0 1\n", "face 0: property vertex_indices: 2 corners"},
        {h3 + "0 0 0\n1 0 0\n0 1 0\n3 0 1 1.5\n", "'1.5' is not an integer"},
        {h3 + "0 0 0\n1 0 0\n0 1 0\n300 0 1 2\n",
         "line 13: face 0: property vertex_indices: the value 300 does not fit"},
        // Values.
        {h3 + "0 0 0\n1 nan 0\n0 1 0\n3 0 1 2\n",
         "line 11: vertex 1: property y: the value is not a finite number"},
        {h3 + "0 0 0\n1 0 inf\n0 1 0\n3 0 1 2\n", "vertex 1: property z: the value is not a finite number"},
        {h3 + "0 0 0\n1 0 1e39\n0 1 0\n3 0 1 2\n", "not a finite number"},
        {h3 + "0 0 0\n1 0 abc\n0 1 0\n3 0 1 2\n", "line 11: vertex 1: property z: 'abc' is not a number"},
        {binHeader + Bytes<float>({0, 0, 0, 1, nan, 0, 0, 1, 0}) + Bytes<uint8_t>({3}) +
             Bytes<int32_t>({0, 1, 2}),
         "offset 185: vertex 1: property y: the value is not a finite number"},
        {h3 + "0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n3 0 1 2\n", "line 14: there is data after the last element"},
        {binHeader + binVertices + Bytes<uint8_t>({3}) + Bytes<int32_t>({0, 1, 2}) + "x",
         "offset 218: there is data after the last element"},
    };
    for (const BadCase& c : cases) {
        PlyMesh mesh;
        // Starts with a vertex in place, so the check for an empty mesh fails if the reader merely
        // leaves its output untouched.
        mesh.positions = {1, 2, 3};
        std::string error;
        // The expectations do not stop the loop, so one failing case does not hide the rest; the
        // streamed message tells which case it was.
        EXPECT_FALSE(ParsePly(c.bytes, mesh, error)) << c.message;
        EXPECT_THAT(error, HasSubstr(c.message));
        EXPECT_TRUE(mesh.positions.empty() && mesh.triangles.empty()) << "nothing is kept of a refused file";
    }
}

TEST(PlyMesh, AFileThatCannotBeReadIsNamed) {
    PlyMesh mesh;
    std::string error;
    EXPECT_FALSE(ReadPly("/nonexistent/mesh.ply", mesh, error));
    EXPECT_EQ(error, "/nonexistent/mesh.ply: the file cannot be opened");
    const std::string path = TempPath("bad.ply");
    ASSERT_TRUE(WritePly(path, samples::MakePipeElbow(4, 3), false));
    // Cuts the text off before its end, so the file opens but fails in parsing. The message must
    // then carry both the path and the parser's line number.
    std::filesystem::resize_file(path, std::filesystem::file_size(path) - 5);
    EXPECT_FALSE(ReadPly(path, mesh, error));
    EXPECT_THAT(error, ::testing::StartsWith(path + ": line "));
}

} // namespace
