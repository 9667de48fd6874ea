// The sample walker: a small figure in a long coat that walks on the spot in four frames, its skin, its
// animation configuration and its parameter file, as the viewer's model folder holds them.
//
// The figure stands on the origin with its feet at z = 0, faces +X and is 80 mesh units tall (0.96 m at the
// parameter file's scale 0.012). Each part is one colour of the skin: the head at the top of the skin, the
// coat in the middle, the legs at the bottom.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/glscene/testing/ActorFiles.h"

namespace rebarhost {

// Skin colours (0xRRGGBB) of the head, the coat and the legs.
constexpr uint32_t WalkerHeadColor = 0xF0C090;
constexpr uint32_t WalkerCoatColor = 0xFF8000;
constexpr uint32_t WalkerLegColor = 0x3050C0;
constexpr int32_t WalkerSkinSize = 64;
constexpr int32_t WalkerFrames = 4;

glscene::testing::TActorModel MakeWalker();
// Pixels of the skin, row by row from the top.
std::vector<uint32_t> WalkerSkin();

// The files of the model folder, by name.
struct TWalkerFile {
    std::string Name;
    std::vector<uint8_t> Bytes;
};
std::vector<TWalkerFile> WalkerFiles();
// Writes them into Folder (made when missing); raises std::runtime_error when a file cannot be written.
void WriteWalkerFolder(const std::string& Folder);

} // namespace rebarhost
