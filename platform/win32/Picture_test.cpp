// PNG round trips and the refusal of bad files.
#include "platform/win32/Picture.h"

#include <gtest/gtest.h>

#include <bit>
#include <fstream>

namespace {

// Checks pixel layout, a lossless PNG round trip and the errors for unusable files. Gradient makes
// the sample pictures; it divides by width - 1 and height - 1, so both sides must be at least 2.
// The refusal test saves a good file, derives broken variants from its bytes with the helpers, and
// reads each back. The files are written to the current directory.
Picture Gradient(int32_t width, int32_t height) {
    Picture picture(width, height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            picture.SetPixel(x, y,
                             PixelRGB(static_cast<uint8_t>(x * 255 / (width - 1)),
                                      static_cast<uint8_t>(y * 255 / (height - 1)),
                                      static_cast<uint8_t>((x * 7 + y * 13) & 0xFF)));
    return picture;
}

std::vector<char> FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::string& path, const std::vector<char>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The CRC-32 that PNG stores after each chunk, worked out bit by bit. The subtraction makes a mask
// of all ones when the low bit is set and zero otherwise, so the polynomial is applied only then.
uint32_t Crc32(const char* data, size_t size) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= static_cast<uint8_t>(data[i]);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// PNG numbers have the high byte first: 40000 is 0x9C40 and becomes 00 00 9C 40. The four bytes
// must already exist.
void PutBigEndian(std::vector<char>& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + static_cast<size_t>(i)] = static_cast<char>(value >> (24 - 8 * i));
}

} // namespace

TEST(Picture, PixelsAreTopDownDibPixels) {
    Picture picture(3, 2, PixelRGB(1, 2, 3));
    picture.SetPixel(2, 1, PixelRGB(0x12, 0x34, 0x56));
    // Column 2 of row 1 in a picture 3 wide is index 1 * 3 + 2 = 5.
    EXPECT_EQ(picture.Pixels[5], 0x00123456u);
    EXPECT_EQ(picture.Row(1)[2], 0x00123456u);
    const auto* bytes = reinterpret_cast<const uint8_t*>(&picture.Pixels[5]);
    if constexpr (std::endian::native == std::endian::little) {
        EXPECT_EQ(bytes[0], 0x56); // blue first, as in a DIB
        EXPECT_EQ(bytes[2], 0x12);
    }
    EXPECT_THROW(picture.Pixel(3, 0), std::out_of_range);
    EXPECT_THROW(picture.SetPixel(0, -1, 0), std::out_of_range);
    EXPECT_THROW(Picture(-1, 2), std::invalid_argument);
}

TEST(Png, RoundTripIsLossless) {
    // A row of 37 pixels takes 111 bytes, not a multiple of four, so a mistaken row padding would
    // show.
    const Picture picture = Gradient(37, 21);
    WritePng("picture_gradient.png", picture);
    const Picture back = ReadPng("picture_gradient.png");
    EXPECT_EQ(back.Width, 37);
    EXPECT_EQ(back.Height, 21);
    EXPECT_EQ(back, picture);
}

TEST(Png, BadFilesAreRefusedWithClearErrors) {
    WritePng("picture_whole.png", Gradient(64, 64));
    const std::vector<char> whole = FileBytes("picture_whole.png");
    // Stops the test here if the file is too short, as the slices and edits below reach up to byte
    // 32.
    ASSERT_GT(whole.size(), 100u);

    struct Case {
        const char* name;
        std::vector<char> bytes;
    };
    // The 20-byte cut keeps the signature, the chunk's length and type, and the width, so it ends
    // inside the header.
    std::vector<Case> cases = {
        {"truncated_in_data", {whole.begin(), whole.begin() + static_cast<long>(whole.size() / 2)}},
        {"truncated_in_header", {whole.begin(), whole.begin() + 20}},
        {"empty", {}},
        {"not_png", {'B', 'M', 0x36, 0, 0, 0, 'h', 'e', 'l', 'l', 'o'}},
    };
    // A well-formed header (valid checksum) claiming a 40000 x 40000 picture.
    std::vector<char> huge = whole;
    PutBigEndian(huge, 16, 40000); // IHDR width, after signature, length and type
    PutBigEndian(huge, 20, 40000);
    // The sum covers 4 type bytes and 13 data bytes from offset 12, and is stored right after them
    // at 29. With a stale sum libpng would reject the header before ReadPng's own size check is
    // reached.
    PutBigEndian(huge, 29, Crc32(huge.data() + 12, 17)); // over type and data
    cases.push_back({"huge_header", huge});

    for (const Case& c : cases) {
        const std::string path = std::string("picture_") + c.name + ".png";
        WriteBytes(path, c.bytes);
        try {
            ReadPng(path);
            // Records the failure without ending the loop, so the remaining cases still run.
            ADD_FAILURE() << c.name << " was accepted";
        } catch (const PngError& error) {
            const std::string message = error.what();
            EXPECT_NE(message.find(path), std::string::npos) << message;
            // The prefix and separator take 11 characters besides the path, so this asks for a
            // reason of at least two.
            EXPECT_GT(message.size(), path.size() + 12) << c.name << ": " << message;
            // The empty file also expects "truncated", the wording Reason gives for libpng's bare
            // read error.
            const std::string expected = std::string(c.name) == "huge_header" ? "unsupported size 40000x40000"
                                         : std::string(c.name) == "not_png"   ? "Not a PNG file"
                                                                              : "truncated";
            EXPECT_NE(message.find(expected), std::string::npos) << message;
        }
    }
    EXPECT_THROW(ReadPng("picture_no_such_file.png"), PngError);
    EXPECT_THROW(WritePng("no_such_folder/x.png", Gradient(4, 4)), PngError);
    EXPECT_THROW(WritePng("picture_empty_picture.png", Picture()), PngError);
}
