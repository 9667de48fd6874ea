#include "rebarscope/model/KindCast.h"

#include <gtest/gtest.h>

namespace rebarscope {
namespace {

struct TBase {
    virtual ~TBase() = default;
    int B = 0;
};
struct TOther {
    virtual ~TOther() = default;
    int O = 0;
};
struct TKind : TBase {
    int K = 0;
};
struct TDeeper : TKind {
    int D = 0;
};
// The base the casts start from lies behind another one, at an offset into the object.
struct TSecondBase : TOther, TBase {
    int S = 0;
};
struct TVirtualBase : virtual TBase {
    int V = 0;
};

// Every answer, the first one (made by dynamic_cast) and the later ones (from what was kept for the
// dynamic type), is the pointer dynamic_cast gives.
template <class TObject, class TKindOf> void ExpectAsDynamicCast(const char* Name) {
    for (int round = 0; round < 3; ++round) {
        TObject object;
        TBase* base = &object;
        EXPECT_EQ(KindCast<TKindOf>(base), dynamic_cast<TKindOf*>(base)) << Name << ", round " << round;
    }
}

TEST(KindCast, AnswersAsDynamicCastFirstAndLater) {
    ExpectAsDynamicCast<TKind, TKind>("down one level");
    ExpectAsDynamicCast<TDeeper, TKind>("down, the object deeper than the kind");
    ExpectAsDynamicCast<TKind, TDeeper>("not of the kind");
    ExpectAsDynamicCast<TBase, TKind>("a plain base object");
    ExpectAsDynamicCast<TSecondBase, TSecondBase>("from a base at an offset");
    ExpectAsDynamicCast<TSecondBase, TOther>("across to the other base");
    ExpectAsDynamicCast<TDeeper, TOther>("across, the other base missing");
    ExpectAsDynamicCast<TVirtualBase, TVirtualBase>("from a virtual base");
    EXPECT_EQ(KindCast<TKind>(static_cast<TBase*>(nullptr)), nullptr);
}

} // namespace
} // namespace rebarscope
