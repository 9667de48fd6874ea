// Streamed objects: values in order through memory streams, packing, and reads that fail cleanly.
#include <gtest/gtest.h>

#include "platform/zorvik/Streamio.h"

using namespace io;

namespace {

// Both functions must name the members in the same order: the stream holds types but no names, so
// swapping x and y on one side would go unnoticed by the tag check.
struct Orientation : CStreamio_object {
    AString name;
    float x = 0, y = 0, z = 0;
    void ReadFromStream(CAbstract_istream& in) override { in >> name >> x >> y >> z; }
    void WriteToStream(CAbstract_ostream& out) const override { out << name << x << y << z; }
};

// The nested object sits between plain values, so keyword and scale come back right only if
// reading it ends exactly at its last byte.
struct Holder : CStreamio_object {
    int32_t count = 0;
    Orientation inner;
    CToken keyword;
    double scale = 0;
    void ReadFromStream(CAbstract_istream& in) override { in >> count >> inner >> keyword >> scale; }
    void WriteToStream(CAbstract_ostream& out) const override { out << count << inner << keyword << scale; }
};

} // namespace

TEST(Streamio, ValuesComeBackInTheOrderWritten) {
    Holder h;
    h.count = -3;
    h.inner.name = L"User \u00E9";
    h.inner.x = 0.25f;
    h.inner.y = -1.0f;
    h.inner.z = 1e30f;
    h.keyword = CToken(L"Version");
    // One third has no exact binary form, so the exact comparison below shows that the double's
    // bits survive unrounded.
    h.scale = 1.0 / 3.0;
    Holder back;
    ASSERT_TRUE(back.ReadFromBytesOrKeep(h.BinaryPack()));
    EXPECT_EQ(back.count, -3);
    EXPECT_EQ(back.inner.name, h.inner.name);
    EXPECT_EQ(back.inner.z, 1e30f);
    EXPECT_EQ(back.keyword, h.keyword);
    EXPECT_EQ(back.scale, h.scale);
    EXPECT_EQ(h.BinarySize(CMemory_ostream()), h.BinaryPack().size());

    Holder unpacked;
    ASSERT_TRUE(unpacked.Unpack(h.Pack(4, 8)));
    EXPECT_EQ(unpacked.BinaryPack(), h.BinaryPack());
    EXPECT_EQ(h.Pack().wstr().find(L' '), std::wstring::npos);
    // Four bytes make eight digits, so the first blank stands at index 8.
    EXPECT_EQ(h.Pack(4, 8).wstr().substr(8, 1), L" ");
}

TEST(Streamio, FailedReadLeavesTheObjectUntouched) {
    Orientation o;
    o.name = L"Keep";
    o.x = 1;
    o.y = 2;
    o.z = 3;
    Orientation other;
    other.name = L"Other";
    std::vector<uint8_t> good = other.BinaryPack();
    // Tries every cut from the empty stream to one byte short. The full length is left out because
    // it would read successfully.
    for (std::size_t n = 0; n < good.size(); ++n) {
        std::string error;
        ASSERT_FALSE(o.ReadFromBytesOrKeep(std::vector<uint8_t>(good.begin(), good.begin() + n), &error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(o.name, L"Keep");
        EXPECT_EQ(o.z, 3.0f);
    }
    // Wrong types: a stream of a float where the name should be.
    CMemory_ostream wrong;
    // The name is read first, so the failure comes at the first float's tag.
    wrong << 1.0f << 2.0f;
    std::string error;
    EXPECT_FALSE(o.ReadFromBytesOrKeep(wrong.Take(), &error));
    EXPECT_NE(error.find("expected a string, found a float"), std::string::npos) << error;
    EXPECT_EQ(o.name, L"Keep");
    // "0G" stops at a character that is no hexadecimal digit; "041" makes the byte 04 and leaves
    // the 1 without a partner.
    EXPECT_FALSE(o.Unpack(L"0G"));
    EXPECT_FALSE(o.Unpack(L"041"));
    EXPECT_EQ(o.x, 1.0f);
}
