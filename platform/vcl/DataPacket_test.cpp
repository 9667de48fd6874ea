// Data packet values and their byte form: round trips, the fixed layout, and refusal of bad bytes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/vcl/DataPacket.h"
#include "platform/vcl/testing/SamplePackets.h"

using namespace vcl;

namespace {

// A delta with every status, nulls, a float and an extra field that readers do not know about.
TDataPacket MixedDelta() {
    TDataPacket p;
    p.AddField("Id", TFieldType::ftInteger);
    p.AddField("Name", TFieldType::ftString);
    p.AddField("On", TFieldType::ftBoolean);
    p.AddField("Weight", TFieldType::ftFloat);
    // Rows are pushed directly because AddRow can only append unmodified ones.
    p.Rows.push_back({TUpdateStatus::usModified,
                      {1, std::string("new"), true, 0.1},
                      {1, std::string("old"), false, -2.5}});
    p.Rows.push_back({TUpdateStatus::usInserted, {2, TPacketValue(), false, 1e300}, {}});
    // An empty string and a null are different values: the first is stored as tag 2 with length 0,
    // the second as tag 0 alone.
    p.Rows.push_back({TUpdateStatus::usDeleted, {3, std::string(""), TPacketValue(), TPacketValue()}, {}});
    return p;
}

// The fallback text contains none of the fragments the tests search for, so a bad packet that is
// accepted fails its test and shows why.
std::string ErrorOf(const std::vector<uint8_t>& bytes) {
    try {
        TDataPacket::FromBytes(bytes);
    } catch (const EDataPacketError& e) {
        return e.Message;
    }
    return "(no error)";
}

// Overwrites four bytes in place, low byte first, so everything after them keeps its offset. The
// caller must make sure that at + 3 lies inside the vector.
void PutU32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

} // namespace

TEST(DataPacket, HostPacketsRoundTrip) {
    // The last entry is the empty packet, which is still valid: signature, version and two zero
    // counts, 14 bytes in all.
    const TDataPacket packets[] = {samples::ColourPacket(), samples::MaterialPacket(15, 10, false),
                                   samples::LightPacket(), MixedDelta(), TDataPacket()};
    for (const TDataPacket& p : packets) {
        const std::vector<uint8_t> bytes = p.ToBytes();
        const TDataPacket back = TDataPacket::FromBytes(bytes);
        EXPECT_EQ(back, p);
        EXPECT_EQ(back.ToBytes(), bytes); // one encoding per packet
    }
    const TDataPacket colours = TDataPacket::FromBytes(samples::ColourPacket().ToBytes());
    EXPECT_EQ(colours.FieldIndex("entcolor"), 4);
    EXPECT_EQ(std::get<std::string>(colours.Rows[4].Values[3]), "背景");
    // 0xFF000005 does not fit a positive int32, so the cell holds the same bits as -16777211.
    EXPECT_EQ(std::get<int32_t>(colours.Rows[4].Values[4]), static_cast<int32_t>(0xFF000005));
}

// Stored packets (the host's user-data file) must stay readable, so the layout is pinned byte by byte.
TEST(DataPacket, ByteLayoutIsFixed) {
    TDataPacket p;
    p.AddField("A", TFieldType::ftInteger);
    p.AddField("Bc", TFieldType::ftBoolean);
    // -2 pins the sign and byte order of integers, and the null pins a value that is a tag with no
    // payload.
    p.Rows.push_back({TUpdateStatus::usModified, {-2, true}, {7, TPacketValue()}});
    const std::vector<uint8_t> expected = {
        'R', 'S', 'D', 'P', 1, 0,                            // signature, version 1
        2,   0,   0,   0,                                    // two fields
        1,   1,   0,   0,   0, 'A',                          // integer "A"
        3,   2,   0,   0,   0, 'B',  'c',                    // Boolean "Bc"
        1,   0,   0,   0,                                    // one row
        1,                                                   // modified
        2,   0,   0,   0,   1, 0xFE, 0xFF, 0xFF, 0xFF, 3, 1, // -2, True
        2,   0,   0,   0,   1, 7,    0,    0,    0,    0,    // originals 7, null
    };
    EXPECT_EQ(p.ToBytes(), expected);
}

TEST(DataPacket, EveryTruncationIsRefused) {
    const std::vector<uint8_t> full = MixedDelta().ToBytes();
    // Stops one short of the full length, which is valid. Every shorter prefix must fail, wherever
    // the cut falls.
    for (size_t n = 0; n < full.size(); ++n) {
        const std::vector<uint8_t> cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_THROW(TDataPacket::FromBytes(cut), EDataPacketError) << "length " << n;
    }
    // Five bytes hold the whole signature but only half of the version, so the error must be about
    // truncation.
    EXPECT_NE(ErrorOf({'R', 'S', 'D', 'P', 1}).find("truncated"), std::string::npos);
    EXPECT_THROW(TDataPacket::FromBytes(nullptr, 3), EDataPacketError);
}

TEST(DataPacket, MalformedBytesGiveClearErrors) {
    TDataPacket small;
    small.AddField("Id", TFieldType::ftInteger);
    small.AddField("Name", TFieldType::ftString);
    small.AddRow({5, std::string("x")});
    const std::vector<uint8_t> good = small.ToBytes();
    // Offsets in `good`: 6 field count, 10 first field type, 26 row count, 30 status, 31 value count,
    // 35 first tag, 40 second tag, 41 string length.
    struct Case {
        const char* name;
        // Not used by kind 2, which appends at the end.
        size_t at;
        int kind; // 0: set byte, 1: set uint32, 2: append a byte
        uint32_t value;
        const char* message;
    };
    // Each case damages one spot in a fresh copy. The two field counts reach different checks:
    // 0xFFFFFFFF breaks the limit of 4096, while 4000 passes it and then needs 24,000 bytes where
    // 36 remain.
    const Case cases[] = {
        {"signature", 0, 0, 'X', "bad signature"},
        {"newer version", 4, 0, 2, "version 2 is not supported"},
        {"field type", 10, 0, 9, "unknown type code 9"},
        {"absurd field count", 6, 1, 0xFFFFFFFF, "at most 4096"},
        {"field count beyond the bytes", 6, 1, 4000, "truncated"},
        {"wrong value count", 31, 1, 3, "row 1 has 3 values for 2 fields"},
        {"wrong value type", 35, 0, 2, "field 'Id' holds string, the field is integer"},
        {"unknown value tag", 40, 0, 7, "unknown type code 7"},
        {"absurd row count", 26, 1, 0xFFFFFFFF, "claims 4294967295 rows"},
        {"absurd string length", 41, 1, 0x7FFFFFFF, "truncated"},
        {"row status", 30, 0, 4, "unknown status 4"},
        {"trailing bytes", 0, 2, 0, "after its last row"},
    };
    // Guards the fixed offsets: 26 bytes up to the row count, 4 for it, 1 status, 4 value count, 5
    // for the integer and 6 for the string "x" make 46. If the layout moves, the test stops here
    // instead of patching the wrong bytes.
    ASSERT_EQ(good.size(), 46u);
    ASSERT_EQ(good[35], 1);
    ASSERT_EQ(good[40], 2);
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = good;
        if (c.kind == 0)
            bad[c.at] = static_cast<uint8_t>(c.value);
        else if (c.kind == 1)
            PutU32(bad, c.at, c.value);
        else
            bad.push_back(0);
        const std::string message = ErrorOf(bad);
        EXPECT_NE(message.find(c.message), std::string::npos) << c.name << ": " << message;
    }

    TDataPacket flag;
    flag.AddField("On", TFieldType::ftBoolean);
    flag.AddRow({true});
    std::vector<uint8_t> bad = flag.ToBytes();
    // The payload of the only Boolean is the packet's last byte, so its tag stays intact.
    bad.back() = 2;
    EXPECT_NE(ErrorOf(bad).find("Boolean byte 2"), std::string::npos);

    // Two names that differ only in letter case: offset 22 holds the second name.
    TDataPacket twice;
    twice.AddField("Id", TFieldType::ftInteger);
    twice.AddField("Xx", TFieldType::ftInteger);
    bad = twice.ToBytes();
    // The bytes are patched because AddField would refuse this name itself. The first field takes
    // 7 bytes from offset 10; the second has its type at 17 and its length at 18, which puts its
    // name at 22.
    bad[22] = 'I', bad[23] = 'D';
    EXPECT_NE(ErrorOf(bad).find("field 'ID' twice"), std::string::npos) << ErrorOf(bad);
}

TEST(DataPacket, ValuesMustFitTheirFields) {
    TDataPacket p;
    p.AddField("Id", TFieldType::ftInteger);
    EXPECT_THROW(p.AddField("id", TFieldType::ftString), EDataPacketError);
    EXPECT_THROW(p.AddField("", TFieldType::ftString), EDataPacketError);
    // The text "1" is not converted to an integer.
    EXPECT_THROW(p.AddRow({std::string("1")}), EDataPacketError);
    EXPECT_THROW(p.AddRow({1, 2}), EDataPacketError);
    // A null fits any field. This is also the first row to be accepted, and it is what makes the
    // AddField below fail.
    p.AddRow({TPacketValue()});
    EXPECT_THROW(p.AddField("Late", TFieldType::ftInteger), EDataPacketError);
    p.Rows.push_back({TUpdateStatus::usModified, {1}, {}}); // a change without its originals
    EXPECT_THROW(p.ToBytes(), EDataPacketError);
    // Replaces the faulty row, so the next error can only come from originals on an inserted row.
    p.Rows.back() = {TUpdateStatus::usInserted, {1}, {2}};
    EXPECT_THROW(p.ToBytes(), EDataPacketError);
}

// The fuzzer's seeds are packets in the current layout; each must read and write back unchanged.
TEST(DataPacket, FuzzSeedsReadBack) {
    const char* root = std::getenv("PROJECT_SOURCE_DIR");
    // Stops the test when the variable is not set, since a path cannot be built from a null
    // pointer.
    ASSERT_NE(root, nullptr);
    const std::filesystem::path dir = std::filesystem::path(root) / "platform/vcl/fuzz-seeds/datapacket";
    size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::ifstream in(entry.path(), std::ios::binary);
        // The extra parentheses around the first iterator keep this from being parsed as a
        // function declaration.
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
        EXPECT_EQ(TDataPacket::FromBytes(bytes).ToBytes(), bytes) << entry.path();
        ++count;
    }
    // Without a minimum, an empty directory would pass with nothing tested.
    EXPECT_GE(count, 4u);
}
