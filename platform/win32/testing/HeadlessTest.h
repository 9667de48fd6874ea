// Test fixture for code that runs on the window system: every test starts from a fresh system on the
// virtual clock, and a test that leaves responder answers unused fails (the waits it expected never came).
#pragma once

#include <gtest/gtest.h>

#include "platform/win32/Clock.h"
#include "platform/win32/Responder.h"
#include "platform/win32/Window.h"

namespace win32::testing {

class HeadlessTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetWindowSystem();
        UseVirtualClock();
    }
    void TearDown() override {
        EXPECT_EQ(GetResponder().Pending(), 0u)
            << "answers never asked for: " << GetResponder().DescribePending();
        ResetWindowSystem();
    }
};

} // namespace win32::testing
