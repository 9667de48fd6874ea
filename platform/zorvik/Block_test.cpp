// Blocks: every item kind through bytes and back, lookups and their status, and malformed bytes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "platform/zorvik/Block.h"

using namespace io;

namespace {

// Builds one tree that holds each value, element and container kind, with an empty value, an empty
// block and empty nested containers among them, so the round trip and the lookups share one input.
CBlock SampleBlock() {
    CBlock prefs(L"Editor3D Doc Preferences");
    prefs << CBlock_named_value(L"Plane Background", CBlock_value(true))
          << CBlock_named_value(L"BackgroundColor1", CBlock_value(0x00FF8040ul))
          << CBlock_named_value(L"Num Lights", CBlock_value(short(-2))) << CBlock_named_value(L"Nothing");
    CBlock_vec light(L"Light0");
    // The first value needs 40 bits, so a cut to 32 would show. Minus zero equals plain zero under
    // ==, so only its sign bit tells them apart. The string is three UTF-16 units, since U+1F600
    // takes a surrogate pair.
    light << 0xFFFFFFFFFFul << 1.5 << -0.0 << AString(L"\u00E9\U0001F600");
    prefs << light;

    CBlock_func orientation(L"OrientationMatrix");
    for (int i = 0; i < 16; ++i)
        orientation << double(i) / 3.0;
    orientation << int32_t(-7);
    CBlock_list list;
    list << int32_t(1) << 2.5 << CBlock_list() << CBlock_func(L"inner");
    orientation << list << CBlock_vec(L"Drawings");
    CBlock_func view(L"View");
    view << orientation;

    CBlock root(L"Root");
    root << prefs << view << CBlock(L"Empty");
    return root;
}

} // namespace

TEST(Block, EveryKindRoundTripsThroughBytes) {
    CBlock root = SampleBlock();
    std::vector<uint8_t> bytes = root.ToBytes();
    CBlock back = CBlock::FromBytes(bytes);
    EXPECT_EQ(back, root);
    // Comparing bytes as well catches what == hides, such as minus zero coming back as plain zero.
    EXPECT_EQ(back.ToBytes(), bytes);
    EXPECT_EQ(std::memcmp(bytes.data(), "ZBLK\x01\x00", 6), 0);
}

TEST(Block, LookupsFillTargetsAndSetStatus) {
    CBlock root = CBlock::FromBytes(SampleBlock().ToBytes());
    CBlock prefs(L"Editor3D Doc Preferences");
    root >> prefs;
    ASSERT_TRUE(root.GetStatus());

    // Destinations must be initialised, because the manipulator's constructor reads the current
    // value through the pointer before any lookup.
    bool plane = false;
    unsigned long colour = 0;
    short count = 0;
    prefs >> CNamed_value_manip<bool>(L"Plane Background", &plane);
    EXPECT_TRUE(prefs.GetStatus());
    // Each link of the chain sets the status anew, so afterwards it speaks only for Num Lights;
    // the colour is checked by its value.
    prefs >> CNamed_value_manip<unsigned long>(L"BackgroundColor1", &colour) >>
        CNamed_value_manip<short>(L"Num Lights", &count);
    EXPECT_TRUE(plane);
    EXPECT_EQ(colour, 0x00FF8040ul);
    EXPECT_EQ(count, -2);

    // Absent, wrongly typed and empty values leave the destination alone and clear the status.
    short s = 9;
    prefs >> CNamed_value_manip<short>(L"Missing", &s);
    EXPECT_FALSE(prefs.GetStatus());
    // The name is found here, but Query wants exactly the stored type: the unsigned long is not
    // narrowed to short, and the failed conversion clears the status the lookup had set.
    prefs >> CNamed_value_manip<short>(L"BackgroundColor1", &s);
    EXPECT_FALSE(prefs.GetStatus());
    prefs >> CNamed_value_manip<short>(L"Nothing", &s);
    EXPECT_FALSE(prefs.GetStatus());
    EXPECT_EQ(s, 9);

    CBlock_value v(short(3));
    short q = 0;
    unsigned long u = 5;
    bool b = false;
    EXPECT_TRUE(v.Query(q));
    EXPECT_FALSE(v.Query(u));
    EXPECT_FALSE(v.Query(b));
    EXPECT_EQ(u, 5ul);
    EXPECT_EQ(v, CBlock_value(short(3)));
    EXPECT_FALSE(v == CBlock_value(3ul));

    CBlock_vec light(L"Light0");
    prefs >> light;
    ASSERT_TRUE(prefs.GetStatus());
    unsigned long packed = 0;
    double x = 0, y = 1;
    AString name;
    light >> packed >> x >> y;
    EXPECT_EQ(packed, 0xFFFFFFFFFFul);
    EXPECT_EQ(x, 1.5);
    EXPECT_TRUE(std::signbit(y));
    double notThere = 4;
    light >> notThere; // the next element is a string
    EXPECT_FALSE(light.GetStatus());
    EXPECT_EQ(notThere, 4);
    // The failed read did not advance, so the same string is still next, and reading it as its own
    // kind sets the status again.
    light >> name;
    EXPECT_TRUE(light.GetStatus());
    EXPECT_EQ(name, L"\u00E9\U0001F600");

    CBlock_func view(L"View"), orientation(L"OrientationMatrix"), absent(L"Absent");
    root >> view;
    view >> orientation;
    ASSERT_TRUE(view.GetStatus());
    double m[16];
    for (double& d : m)
        orientation >> d;
    int32_t type = 0;
    orientation >> type;
    EXPECT_TRUE(orientation.GetStatus());
    EXPECT_EQ(m[15], 5.0);
    EXPECT_EQ(type, -7);
    CBlock_list list;
    orientation >> list;
    int32_t one = 0;
    double twoAndHalf = 0;
    list >> one >> twoAndHalf;
    EXPECT_EQ(one, 1);
    EXPECT_EQ(twoAndHalf, 2.5);
    CBlock_vec drawings(L"Drawings");
    orientation >> drawings;
    EXPECT_TRUE(orientation.GetStatus());
    view >> absent;
    EXPECT_FALSE(view.GetStatus());
    EXPECT_EQ(absent.size(), 0u);
}

TEST(Block, MalformedBytesAreClearErrors) {
    const std::vector<uint8_t> good = SampleBlock().ToBytes();
    // Every truncation is refused.
    for (std::size_t n = 0; n < good.size(); ++n) {
        // Counts come before the items they promise, so a shorter prefix ends with something still
        // owed; a length of 0 lacks even the magic.
        EXPECT_THROW(CBlock::FromBytes(good.data(), n), CFormatError) << n;
    }
    // Passes only when FromBytes throws CFormatError with text in its message, so bytes refused
    // for a different reason also fail the test.
    auto expectError = [](std::vector<uint8_t> bytes, const char* text) {
        try {
            CBlock::FromBytes(bytes);
            ADD_FAILURE() << "accepted: " << text;
        } catch (const CFormatError& e) {
            EXPECT_NE(std::string(e.what()).find(text), std::string::npos) << e.what();
        }
    };
    std::vector<uint8_t> head = {'Z', 'B', 'L', 'K', 1, 0};
    auto with = [&](std::vector<uint8_t> tail) {
        std::vector<uint8_t> b = head;
        b.insert(b.end(), tail.begin(), tail.end());
        return b;
    };
    expectError({'X', 'B', 'L', 'K', 1, 0}, "not a block stream");
    expectError({'Z', 'B', 'L', 'K', 2, 0, 0x13}, "version 2");
    expectError(with({0x12, 0, 0, 0, 0, 0, 0, 0, 0}), "does not start with a block");
    // A block claiming 4 billion items, a name claiming 2 billion units.
    expectError(with({0x13, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}), "exceeds");
    expectError(with({0x13, 0xFF, 0xFF, 0xFF, 0x7F}), "exceeds");
    // An int directly in a block; a named value in a function entry; a bool that is 2; an unknown tag.
    expectError(with({0x13, 0, 0, 0, 0, 1, 0, 0, 0, 0x01, 1, 2, 3, 4}), "cannot be held by a block");
    // The outer block has an empty name and one item, a function entry that also has an empty name
    // and one item, whose tag 0x10 is the misplaced one.
    expectError(with({0x13, 0, 0, 0, 0, 1, 0, 0, 0, 0x12, 0, 0, 0, 0, 1, 0, 0, 0, 0x10, 0, 0, 0, 0, 0x0F}),
                "cannot be held by a function");
    expectError(with({0x13, 0, 0, 0, 0, 1, 0, 0, 0, 0x10, 0, 0, 0, 0, 0x06, 2}), "0 or 1");
    expectError(with({0x13, 0, 0, 0, 0, 1, 0, 0, 0, 0x77}), "unexpected");
    expectError(with({0x13, 0, 0, 0, 0, 1, 0, 0, 0, 0x11, 0, 0, 0, 0, 1, 0, 0, 0, 0x01, 0, 0, 0, 0}),
                "vector cannot hold a int");
    // The name is one unit, D800 with its low byte first: a high surrogate with no partner.
    expectError(with({0x13, 1, 0, 0, 0, 0x00, 0xD8, 0, 0, 0, 0}), "surrogate");
    std::vector<uint8_t> trailing = good;
    trailing.push_back(0);
    expectError(trailing, "after the end");

    // Nesting beyond the limit is refused instead of exhausting the stack.
    std::vector<uint8_t> deep = head;
    // Each level is nine bytes: block tag, empty name and a count of one. The limit of 64 is
    // passed long before the input runs out, so the error is about nesting, not truncation.
    for (int i = 0; i < 100000; ++i) {
        std::vector<uint8_t> level = {0x13, 0, 0, 0, 0, 1, 0, 0, 0};
        deep.insert(deep.end(), level.begin(), level.end());
    }
    expectError(deep, "nested deeper");
}
