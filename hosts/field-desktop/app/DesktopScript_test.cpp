/*
 * Checks the script parser on text held in memory: one script of valid steps is read back field by
 * field, then a table of bad scripts is matched against error messages. Both go through
 * ParseScript; LoadScript is tried only on a path that cannot be opened.
 */
#include "hosts/field-desktop/app/DesktopScript.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/win32/WinUser.h"

namespace {

TEST(DesktopScript, ReadsEveryStepWithItsNumbersAndFlags) {
    std::vector<desktop::ScriptStep> steps;
    std::string error;
    // The first command ends in \r\n, so a carriage return must not spoil its last number.
    ASSERT_TRUE(
        desktop::ParseScript("# a comment\n\ncommand 41001\r\ndrag 1 2 3 4 shift alt\ndblclick 5 6 right\n"
                             "click 7 8 ctrl\nkey Escape\nkey F5\nkey D\nmenu 10 20 41062\nwait 250\n"
                             "capture out/a.png\n",
                             steps, error))
        << error;
    // Twelve lines give ten steps: the comment and the blank line yield none.
    ASSERT_EQ(steps.size(), 10u);
    EXPECT_EQ(steps[0].numbers, std::vector<int>{41001});
    EXPECT_EQ(steps[0].line, 3);
    EXPECT_EQ(steps[1].numbers, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_TRUE(steps[1].shift && steps[1].alt && !steps[1].ctrl && !steps[1].right);
    EXPECT_TRUE(steps[2].right);
    EXPECT_TRUE(steps[3].ctrl);
    EXPECT_EQ(steps[4].numbers, std::vector<int>{VK_ESCAPE});
    EXPECT_EQ(steps[5].numbers, std::vector<int>{VK_F5});
    // A letter key's virtual-key code equals its uppercase character.
    EXPECT_EQ(steps[6].numbers, std::vector<int>{'D'});
    EXPECT_EQ(steps[7].numbers, (std::vector<int>{10, 20, 41062}));
    EXPECT_EQ(steps[9].args, std::vector<std::string>{"out/a.png"});
}

TEST(DesktopScript, RefusesWhatItDoesNotTakeNamingTheLine) {
    const std::pair<const char*, const char*> cases[] = {
        {"spin 3", "line 1: 'spin' is not a step"},
        {"wait\n", "line 1: wait: needs 1 numbers"},
        {"\ndrag 1 2 3 x", "line 2: drag: 'x' is not a number of 0 or more"},
        {"drag 1 2 3 -4", "'-4' is not a number of 0 or more"},
        {"dblclick 1 2 twice", "line 1: dblclick: 'twice' is not taken here"},
        {"command 41001 shift", "command: 'shift' is not taken here"},
        {"key Hyper", "line 1: key: 'Hyper' is not a key"},
        {"capture", "capture: needs one argument"},
        {"capture a b", "capture: needs one argument"},
        {"wait 99999999999", "is not a number"},
    };
    for (const auto& [text, message] : cases) {
        std::vector<desktop::ScriptStep> steps;
        std::string error;
        EXPECT_FALSE(desktop::ParseScript(text, steps, error)) << text;
        // A substring match lets some rows omit the line prefix.
        EXPECT_THAT(error, ::testing::HasSubstr(message)) << text;
    }
    std::vector<desktop::ScriptStep> steps;
    std::string error;
    EXPECT_FALSE(desktop::LoadScript("/nonexistent.script", steps, error));
    EXPECT_EQ(error, "/nonexistent.script: the script cannot be opened");
}

} // namespace
