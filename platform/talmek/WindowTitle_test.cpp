// Tool-window captions: the text alone, then the owners' names that are given, widest first.
#include "platform/talmek/WindowTitle.h"

#include <gtest/gtest.h>

namespace {

TEST(WindowTitle, NamesThatAreGivenFollowTheText) {
    const AString project(L"Bridge"), design(L"Deck"), empty(L""), view(L"Front");
    struct Case {
        const AString *project, *design, *editor, *view;
        const wchar_t* expected;
    } cases[] = {
        {nullptr, nullptr, nullptr, nullptr, L"Visibility"},
        {&project, &design, nullptr, nullptr, L"Visibility - Bridge - Deck"},
        {&project, nullptr, &empty, &view, L"Visibility - Bridge - Front"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetFormattedWindowTitle(AString(L"Visibility"), c.project, c.design, c.editor, c.view),
                  AString(c.expected));
}

} // namespace
