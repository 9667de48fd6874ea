// The memo of the entity types of the drawing object being built: the host is asked once for the object's
// own type and once for its parent's, other objects are always asked, and a failed question keeps nothing.
#include "rebarscope/model/EntTypeMemo.h"
#include "rebarscope/model/FloorMemo.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace rebarscope {
namespace {

// The pointers are made-up addresses, 0x1010 for 1 and 0x1020 for 2. They must not be
// dereferenced; the memo only compares them, so it is enough that they differ and are not null.
const IEntDrawObj* Fake(int n) {
    return reinterpret_cast<const IEntDrawObj*>(static_cast<uintptr_t>(0x1000 + 16 * n));
}

TEST(EntTypeMemo, AsksOncePerObjectBeingBuiltAndAlwaysForOthers) {
    int ownAsks = 0, parentAsks = 0;
    // The answers count up from 41, so a second ask under the memo would show as 42.
    const auto own = [&] { return uint8_t(++ownAsks + 40); };
    // The first ask says -1 and later ones 60, so the value itself tells a kept answer from a
    // fresh one.
    const auto parent = [&] { return ++parentAsks == 1 ? -1 : 60; };
    EXPECT_EQ(TEntTypeMemo::ParentOf(Fake(1), parent), -1)
        << "without a memo every question goes to the host";
    EXPECT_EQ(TEntTypeMemo::ParentOf(Fake(1), parent), 60);
    // Back to zero, so that the first ask under the memo is the one that gives -1.
    parentAsks = 0;
    {
        const TEntTypeMemo memo(Fake(1));
        // The memo stores the answer only after the ask has returned. This throw therefore leaves
        // it empty, and the loop below still reaches the host once.
        EXPECT_THROW(TEntTypeMemo::ParentOf(Fake(1), [] { return (throw std::runtime_error("host"), 0); }),
                     std::runtime_error);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(TEntTypeMemo::ParentOf(Fake(1), parent), -1) << "no parent is an answer too";
            EXPECT_EQ(TEntTypeMemo::Of(Fake(1), own), 41);
        }
        EXPECT_EQ(parentAsks, 1);
        EXPECT_EQ(ownAsks, 1);
        EXPECT_EQ(TEntTypeMemo::ParentOf(Fake(2), parent), 60);
        EXPECT_EQ(TEntTypeMemo::ParentOf(Fake(2), parent), 60);
        EXPECT_EQ(parentAsks, 3) << "another object's parent is asked each time";
        {
            // The inner memo becomes the thread's current one and puts the outer back when it is
            // destroyed. Its two questions cost one ask, 3 to 4.
            const TEntTypeMemo inner(Fake(2));
            EXPECT_EQ(TEntTypeMemo::ParentOf(Fake(2), parent), 60);
            EXPECT_EQ(TEntTypeMemo::ParentOf(Fake(2), parent), 60);
            EXPECT_EQ(parentAsks, 4);
        }
        EXPECT_EQ(TEntTypeMemo::ParentOf(Fake(1), parent), -1) << "the outer memo is back";
        EXPECT_EQ(parentAsks, 4);
    }
}

TEST(EntTypeMemo, AnObliqueWalkIsTakenOnceForTheObjectBeingBuilt) {
    int walks = 0;
    // The distance carries the walk's number, 1000 for the first and 2000 for the second.
    const auto walk = [&] {
        ++walks;
        return TKObqPArray{{1000.0 * walks, 3, 0, 4, 0}};
    };
    // A null pointer equals the memo's initial one, so only its separate flag can tell that
    // nothing has been walked yet.
    const ComPtr<IObliqueElevIntf> none;
    TKObqPArray own;
    EXPECT_EQ(TEntTypeMemo::ObliqueWalk(none, own, walk).front().Dist, 1000);
    EXPECT_EQ(TEntTypeMemo::ObliqueWalk(none, own, walk).front().Dist, 2000) << "no memo: walked each time";
    walks = 0;
    {
        const TEntTypeMemo memo(Fake(1));
        EXPECT_THROW(
            TEntTypeMemo::ObliqueWalk(none, own, []() -> TKObqPArray { throw std::runtime_error("host"); }),
            std::runtime_error);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(TEntTypeMemo::ObliqueWalk(none, own, walk).front().Dist, 1000);
        EXPECT_EQ(walks, 1);
    }
    EXPECT_EQ(TEntTypeMemo::ObliqueWalk(none, own, walk).front().Dist, 2000)
        << "the memo's walk went with it";
}

TEST(FloorMemo, TheRaftsAreWalkedOncePerFloorAndAFailedWalkKeepsNothing) {
    int walks = 0;
    const auto walk = [&] {
        ++walks;
        return std::vector<TFloorMemo::TRaft>{{walks, {}}};
    };
    std::vector<TFloorMemo::TRaft> own;
    EXPECT_EQ(TFloorMemo::Rafts(own, walk).front().ID, 1);
    EXPECT_EQ(TFloorMemo::Rafts(own, walk).front().ID, 2) << "outside a floor's build every sump walks";
    walks = 0;
    // Each pass makes a new memo: three sumps on floor 1 all see walk 1, those on floor 2 all see
    // walk 2.
    for (int floor = 1; floor <= 2; ++floor) {
        const TFloorMemo memo;
        EXPECT_THROW(TFloorMemo::Rafts(
                         own, []() -> std::vector<TFloorMemo::TRaft> { throw std::runtime_error("host"); }),
                     std::runtime_error);
        for (int sump = 0; sump < 3; ++sump)
            EXPECT_EQ(TFloorMemo::Rafts(own, walk).front().ID, floor);
    }
    EXPECT_EQ(walks, 2);
}

} // namespace
} // namespace rebarscope
