// Variable values and the nesting of the scopes that make a set current.
#include <gtest/gtest.h>

#include "platform/zorvik/Assert.h"
#include "platform/zorvik/VariableValues.h"

namespace {
// Checks lookup by name and how nested scopes change the current set. The sets made here carry
// L"time", whose value tells one set from another, so reading it back through GetCurrent shows
// which scope is in force. The scope tests end with no living scope, because the stack of scopes
// is shared by the whole process.
VariableValues Values(double time) {
    VariableValues v;
    v.SetValue(L"time", time);
    return v;
}
// Gives -1 both when no set is current and when the current one has no L"time", so test values
// must differ from -1.
double CurrentTime() {
    double t = -1;
    const VariableValues* current = VariableValues::GetCurrent();
    return current && current->GetValue(L"time", t) ? t : -1;
}
} // namespace

TEST(VariableValues, ValuesByNameAndAbsentOnesLeaveTheOutputAlone) {
    VariableValues v = Values(2.5);
    v.SetValue(L"load", 7);
    v.SetValue(L"time", 3);
    double x = 99;
    EXPECT_TRUE(v.GetValue(L"time", x));
    EXPECT_EQ(x, 3);
    EXPECT_FALSE(v.GetValue(L"Time", x));
    EXPECT_EQ(x, 3);
    EXPECT_EQ(v.GetCount(), 2u);
    v.RemoveValue(L"load");
    EXPECT_FALSE(v.HasValue(L"load"));
}

TEST(VariableValues, ScopesNestAndPutBackTheFormerSetAlsoWhenTheCallerChangesItsOwnCopy) {
    EXPECT_EQ(VariableValues::GetCurrent(), nullptr);
    VariableValues outerValues = Values(1);
    {
        VariableValuesContext outer(outerValues);
        outerValues.SetValue(L"time", 50); // the scope holds its own copy
        EXPECT_EQ(CurrentTime(), 1);
        {
            VariableValuesContext inner(Values(2));
            EXPECT_EQ(CurrentTime(), 2);
        }
        EXPECT_EQ(CurrentTime(), 1);
    }
    EXPECT_EQ(VariableValues::GetCurrent(), nullptr);
}

TEST(VariableValues, AScopeEndedOutOfOrderIsReportedAndOnlyLeavesTheStack) {
    CAssertCapture capture;
    {
        auto* outer = new VariableValuesContext(Values(1));
        VariableValuesContext inner(Values(2));
        // The inner scope is at the back of the stack here, so the destructor's check fails; the
        // outer entry is then taken out from below and 2 stays current.
        delete outer;
        EXPECT_TRUE(capture.Has("!scopes.empty() && scopes.back() == this"));
        EXPECT_EQ(CurrentTime(), 2);
    }
    EXPECT_EQ(VariableValues::GetCurrent(), nullptr);
}
