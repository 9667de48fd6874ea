#include "platform/zorvik/Units.h"

#include <gtest/gtest.h>

#include "platform/zorvik/LocalVersion.h"

namespace {

class App : public IVantrelApplication {
public:
    // Takes a plain int so that a test can pass a number outside the enumeration.
    explicit App(int system) : m_system(system) {}
    UnitSystem GetUnitSystem() const override { return static_cast<UnitSystem>(m_system); }

private:
    int m_system;
};

TEST(Units, TheApplicationsSystemChoosesTheLengthUnit) {
    struct Case {
        int system;
        const wchar_t* unit;
        double displayOfOneMetre;
    };
    // System 7 is unknown and must give the same results as metric.
    const Case cases[] = {{0, L"mm", 1000.0}, {1, L"in", 1.0 / 0.0254}, {7, L"mm", 1000.0}};
    for (const Case& c : cases) {
        App app(c.system);
        Units::InitializeUnits(&app);
        EXPECT_TRUE(Units::IsInitialized());
        EXPECT_EQ(Units::GetApplication(), &app);
        EXPECT_EQ(Units::GetLengthUnitName(), AString(c.unit)) << c.system;
        EXPECT_DOUBLE_EQ(Units::ToDisplayLength(1.0), c.displayOfOneMetre);
        EXPECT_DOUBLE_EQ(Units::FromDisplayLength(Units::ToDisplayLength(2.5)), 2.5);
    }
    // Units still holds the address of the last App, which ended with the loop; the reset drops
    // it.
    Units::ResetUnits();
    EXPECT_FALSE(Units::IsInitialized());
}

TEST(LocalVersion, EntryRoundTripAndMissingNumbers) {
    io::CBlock block(AString(L"Factory"));
    block << LocalVersion(5, 6).ToEntry();
    // Starts from numbers other than 5 and 6, so equality proves that both were read.
    LocalVersion read(1, 2);
    EXPECT_TRUE(read.ReadFrom(io::CBlock::FromBytes(block.ToBytes())));
    EXPECT_EQ(read, LocalVersion(5, 6));

    LocalVersion untouched(1, 2);
    EXPECT_FALSE(untouched.ReadFrom(io::CBlock(AString(L"Factory"))));
    EXPECT_EQ(untouched, LocalVersion(1, 2));
    io::CBlock doubles(AString(L"Factory"));
    io::CBlock_func entry(LocalVersion::kVersionKeyword);
    // The entry is there but holds a double and an int32. ReadFrom still answers true, so its
    // answer does not tell whether the numbers were taken.
    entry << 3.5 << int32_t(8);
    doubles << entry;
    EXPECT_TRUE(untouched.ReadFrom(doubles));
    EXPECT_EQ(untouched, LocalVersion(1, 2)) << "a number of another kind is not taken";
}

} // namespace
