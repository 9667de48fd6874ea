// The sample walker's mesh, skin and texts.
#include "hosts/rebar-host/walker/WalkerModel.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "platform/glscene/testing/ImageFiles.h"

namespace rebarhost {

namespace {

using glscene::TVector3;

// The T of each part's band of the skin, counted from the top.
constexpr float HeadT = 0.125f, CoatT = 0.5f, LegT = 0.875f;

// An axis-aligned box in mesh units; T is the one skin coordinate that all eight of its corners
// share, so the whole box takes a single colour.
struct TBox {
    TVector3 Min, Max;
    float T;
};

// The parts in one frame: the legs swing forward and back by Swing units, opposite to each other.
std::vector<TBox> Parts(double Swing) {
    // The order of the parts must be the same for every Swing, since triangles and skin
    // coordinates are made once and refer to vertices by position. The legs reach up to z = 22,
    // past the coat's hem at 18, so no gap opens between them.
    return {{{-5, -6, 62}, {5, 6, 80}, HeadT},
            {{-6, -12, 18}, {6, 12, 62}, CoatT},
            {{-3 + Swing, -9, 0}, {3 + Swing, -2, 22}, LegT},
            {{-3 - Swing, 2, 0}, {3 - Swing, 9, 22}, LegT}};
}

// Vertex k of a box: bit 0 picks x, bit 1 y, bit 2 z.
TVector3 Corner(const TBox& B, int k) {
    // For example k = 5 (binary 101) gives Max.X, Min.Y, Max.Z.
    return {k & 1 ? B.Max.X : B.Min.X, k & 2 ? B.Max.Y : B.Min.Y, k & 4 ? B.Max.Z : B.Min.Z};
}

} // namespace

glscene::testing::TActorModel MakeWalker() {
    glscene::testing::TActorModel m;
    m.SkinWidth = m.SkinHeight = WalkerSkinSize;
    m.SkinName = "walker.jpg";
    for (int32_t f = 0; f < WalkerFrames; ++f) {
        // Frames 0 to 3 swing by 0, 6, 0 and -6, so the cycle closes on itself; in frame 1 the
        // first leg spans x 3 to 9 and the second -9 to -3.
        const double swing = 6 * std::sin(f * M_PI / 2);
        std::vector<TVector3> frame;
        for (const TBox& b : Parts(swing))
            for (int k = 0; k < 8; ++k)
                frame.push_back(Corner(b, k));
        m.Frames.push_back(std::move(frame));
    }
    // The six faces of each box, counter-clockwise seen from outside.
    static const int32_t faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                        {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    // Swing does not matter here: only the number of parts and their T are used.
    const std::vector<TBox> parts = Parts(0);
    for (size_t p = 0; p < parts.size(); ++p) {
        // Each part owns eight consecutive vertices in a frame, so the third part's start at 16.
        const auto base = static_cast<int32_t>(p * 8);
        for (const auto& q : faces) {
            // Both triangles run along the diagonal from q[0] to q[2] and keep the winding of the
            // face.
            m.Triangles.push_back({base + q[0], base + q[1], base + q[2]});
            m.Triangles.push_back({base + q[0], base + q[2], base + q[3]});
        }
        for (int k = 0; k < 8; ++k)
            m.TexCoords.push_back({0.5f, parts[p].T});
    }
    return m;
}

std::vector<uint32_t> WalkerSkin() {
    std::vector<uint32_t> pixels;
    // With 64 rows the bands are 0 to 15, 16 to 47 and 48 to 63; HeadT, CoatT and LegT fall on
    // rows 8, 32 and 56, at the middle of each, away from colours blending at the edges.
    for (int32_t y = 0; y < WalkerSkinSize; ++y)
        for (int32_t x = 0; x < WalkerSkinSize; ++x)
            pixels.push_back(y < WalkerSkinSize / 4       ? WalkerHeadColor
                             : y < WalkerSkinSize * 3 / 4 ? WalkerCoatColor
                                                          : WalkerLegColor);
    return pixels;
}

// The file names recur in Params.txt and in the mesh's SkinName, and the walk line's 4 frames
// match WalkerFrames, so these change together.
std::vector<TWalkerFile> WalkerFiles() {
    const auto text = [](const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); };
    return {
        {"walker.md3", glscene::testing::WriteMD3(MakeWalker())},
        {"walker.jpg", glscene::testing::WriteJPEG(WalkerSkinSize, WalkerSkinSize, WalkerSkin())},
        {"animation.cfg", text("// the sample walker\r\n"
                               "sex m\r\n"
                               "0\t4\t4\t8\t\t// walk\r\n"
                               "0\t1\t1\t1\t\t// stand\r\n")},
        {"Params.txt", text("ModelName=walker.md3\r\n"
                            "SkinName=walker.jpg\r\n"
                            "Scale=0.012\r\n"
                            "AnimationName1=walker_\r\n"
                            "AnimationFileName=animation.cfg\r\n")},
    };
}

void WriteWalkerFolder(const std::string& Folder) {
    std::filesystem::create_directories(Folder);
    for (const TWalkerFile& f : WalkerFiles()) {
        const std::filesystem::path path = std::filesystem::path(Folder) / f.Name;
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(f.Bytes.data()),
                  static_cast<std::streamsize>(f.Bytes.size()));
        // Flushing brings buffered write errors out before the destructor would swallow them; a
        // failed open ends here too. Files written earlier stay in the folder.
        if (!out.flush()) throw std::runtime_error(path.string() + " cannot be written");
    }
}

} // namespace rebarhost
