// COM basics: GUID texts, the interface holder's reference counting and its empty-call guard, queries.
#include "platform/win32/Com.h"

#include <gtest/gtest.h>

namespace {

// Checks the COM helpers against Square, a small object offering two interfaces, with ISound as
// the one it lacks. Square counts its references from zero and keeps a caller's alive counter, so
// the tests can see both the count at each step and whether the object was deleted once at the
// end. The remaining tests cover GUID texts and the exceptions made from failed HRESULTs.
struct IShape : IUnknown {
    static constexpr GUID uuid = MakeGuid("{3F2504E0-4F89-11D3-9A0C-0305E82C3301}");
    virtual int Corners() = 0;
};

struct IColour : IUnknown {
    // Lower case without braces, the parser's other accepted form, checked at compile time.
    static constexpr GUID uuid = MakeGuid("3f2504e0-4f89-11d3-9a0c-0305e82c3302");
    virtual int Rgb() = 0;
};

struct ISound : IUnknown {
    static constexpr GUID uuid = MakeGuid("{3F2504E0-4F89-11D3-9A0C-0305E82C3303}");
};

class Square final : public IShape, public IColour {
public:
    explicit Square(int* alive) : FAlive(alive) { ++*FAlive; }
    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (!object) return E_POINTER;
        *object = nullptr;
        // Both bases derive from IUnknown, so one must be chosen; answering with the IShape part
        // each time gives the object a single identity.
        if (iid == IUnknown::uuid || iid == IShape::uuid)
            *object = static_cast<IShape*>(this);
        else if (iid == IColour::uuid)
            *object = static_cast<IColour*>(this);
        else
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    uint32_t AddRef() override { return ++FRefs; }
    uint32_t Release() override {
        const uint32_t left = --FRefs;
        if (left == 0) delete this;
        return left;
    }
    int Corners() override { return 4; }
    int Rgb() override { return 0xFF; }
    uint32_t Refs() const { return FRefs; }

private:
    // Private, so outside code cannot delete a Square or put one on the stack; Release is the way
    // out.
    ~Square() { --*FAlive; }
    uint32_t FRefs = 0;
    int* FAlive;
};

TEST(Guid, ParsesAndPrintsRegistryTexts) {
    constexpr GUID unknown = IUnknown::uuid;
    static_assert(unknown.Data1 == 0 && unknown.Data4[0] == 0xC0 && unknown.Data4[7] == 0x46);
    EXPECT_EQ(win32::GuidToString(IShape::uuid), "{3F2504E0-4F89-11D3-9A0C-0305E82C3301}");
    EXPECT_EQ(win32::ParseGuid("{3f2504e0-4f89-11d3-9a0c-0305e82c3302}"), IColour::uuid);
    GUID g;
    // The first three fail on length (0, 37 and 37 characters), the fourth on the plus sign where
    // a dash belongs, the last on the digit G.
    for (const char* bad :
         {"", "{3F2504E0-4F89-11D3-9A0C-0305E82C330}", "{3F2504E0-4F89-11D3-9A0C-0305E82C3301",
          "3F2504E0+4F89-11D3-9A0C-0305E82C3301", "{3F2504E0-4F89-11D3-9A0C-0305E82C33G1}"})
        EXPECT_FALSE(win32::TryParseGuid(bad, g)) << bad;
    EXPECT_THROW(win32::ParseGuid("nope"), win32::ComError);
    // The two ids differ only in their last byte, 01 against 02, so the comparison has to run
    // through all of Data4.
    EXPECT_TRUE(IShape::uuid < IColour::uuid);
}

TEST(ComPtr, CountsReferencesAndFreesTheObjectOnce) {
    int alive = 0;
    {
        auto* raw = new Square(&alive);
        win32::ComPtr<IShape> a(static_cast<IShape*>(raw));
        EXPECT_EQ(raw->Refs(), 1u);
        win32::ComPtr<IShape> b = a;
        EXPECT_EQ(raw->Refs(), 2u);
        // A move hands the reference over: b is left empty and the count stays at 2.
        win32::ComPtr<IShape> c = std::move(b);
        EXPECT_FALSE(b);
        EXPECT_EQ(raw->Refs(), 2u);
        c = nullptr;
        EXPECT_EQ(raw->Refs(), 1u);
        EXPECT_EQ(a->Corners(), 4);
        // Assignment copies first and swaps afterwards, so the count goes to 2 and back to 1
        // without touching zero.
        a = a; // self-assignment keeps the object
        EXPECT_EQ(raw->Refs(), 1u);
    }
    EXPECT_EQ(alive, 0);
}

TEST(ComPtr, CallingThroughAnEmptyHolderThrows) {
    win32::ComPtr<IShape> empty;
    EXPECT_THROW(empty->Corners(), win32::NullInterfaceError);
    // Dereferencing goes through operator->, which makes the same check.
    EXPECT_THROW(*empty, win32::NullInterfaceError);
}

TEST(ComPtr, SupportsAndAsQueryInterfaces) {
    int alive = 0;
    {
        win32::ComPtr<IShape> shape(static_cast<IShape*>(new Square(&alive)));
        win32::ComPtr<IColour> colour;
        EXPECT_TRUE(win32::Supports(shape, colour));
        EXPECT_EQ(colour->Rgb(), 0xFF);
        EXPECT_FALSE(win32::Supports<ISound>(shape));
        EXPECT_EQ(win32::As<IColour>(shape)->Rgb(), 0xFF);
        try {
            win32::As<ISound>(shape);
            FAIL();
        } catch (const win32::InterfaceCastError& e) {
            EXPECT_EQ(e.Code, E_NOINTERFACE);
            EXPECT_NE(std::string(e.what()).find("{3F2504E0-4F89-11D3-9A0C-0305E82C3303}"),
                      std::string::npos);
        }
        IShape* none = nullptr;
        EXPECT_FALSE(win32::As<IColour>(none)); // nothing asked of nothing
        EXPECT_FALSE(win32::Supports<IColour>(none));
    }
    EXPECT_EQ(alive, 0);
}

TEST(OleCheck, TurnsFailuresIntoExceptionsWithTheServersText) {
    EXPECT_NO_THROW(win32::OleCheck(S_OK));
    // S_FALSE is 1, and any code that is not negative passes, even with a text given.
    EXPECT_NO_THROW(win32::OleCheck(S_FALSE, "fine"));
    try {
        win32::OleCheck(DISP_E_EXCEPTION, "Floor 3 has no data");
        FAIL();
    } catch (const win32::ComError& e) {
        EXPECT_EQ(e.Code, DISP_E_EXCEPTION);
        EXPECT_STREQ(e.what(), "Floor 3 has no data");
    }
    try {
        win32::OleCheck(E_FAIL);
        FAIL();
    } catch (const win32::ComError& e) {
        EXPECT_STREQ(e.what(), "Call failed with HRESULT 0x80004005");
    }
}

} // namespace
