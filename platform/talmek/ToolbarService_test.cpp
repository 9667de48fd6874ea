/*
 * Drives one registry through a fixed sequence of accepted and refused calls, then inspects what
 * it holds. The cases share that registry, so each depends on the state left by those before it.
 * The checks after the loop confirm that the refused calls added nothing.
 */
#include "platform/talmek/ToolbarService.h"

#include <gtest/gtest.h>

namespace {

// Three button rows, the middle one a separator, and the end row, which ToolbarRows leaves out;
// hence the size of 3 below.
const ToolBarIDs kTable[] = {{41002, 4029, 4, 0}, {-1, -1, 4, 0}, {41013, 4032, 4, 0}, {0, 0, 0, 0}};
const ToolBarIDs kOther[] = {{41002, 4029, 4, 0}, {0, 0, 0, 0}};

TEST(ToolbarRegistry, KeepsCreatedToolbarsAndRegistersOnlyWhatWasCreated) {
    CToolbarRegistry registry;
    const AString owner(L"Owner"), title(L"Owner View");
    EXPECT_EQ(talmek::ToolbarRows(kTable).size(), 3u);
    EXPECT_TRUE(talmek::IsSeparator(talmek::ToolbarRows(kTable)[1]));
    EXPECT_TRUE(talmek::ToolbarRows(nullptr).empty());

    struct Case {
        const char* what;
        bool answer;
        bool create;
        const wchar_t* owner;
        const wchar_t* title;
        const ToolBarIDs* table;
    };
    // Order matters: the first case needs an empty registry, and the mismatch cases need the
    // toolbar created by the second one.
    const Case cases[] = {
        {"register before create", false, false, L"Owner", L"Owner View", kTable},
        {"create", true, true, L"Owner", L"Owner View", kTable},
        {"create again", false, true, L"Owner", L"Owner View", kTable},
        {"create without buttons", false, true, L"Owner", L"Other", nullptr},
        {"create without title", false, true, L"Owner", L"", kTable},
        {"register other buttons", false, false, L"Owner", L"Owner View", kOther},
        {"register another owner", false, false, L"Else", L"Owner View", kTable},
        {"register", true, false, L"Owner", L"Owner View", kTable},
    };
    for (const Case& c : cases) {
        const bool answer =
            c.create ? registry.CreateToolbar(AString(c.title), c.table, AString(c.owner), nullptr, 1)
                     : registry.RegisterToolbar(AString(c.owner), AString(c.title), c.table);
        EXPECT_EQ(answer, c.answer) << c.what;
    }
    // Only one create case succeeds, so exactly one toolbar may exist.
    ASSERT_EQ(registry.Toolbars().size(), 1u);
    const CToolbarRegistry::Toolbar* toolbar = registry.Find(owner, title);
    ASSERT_NE(toolbar, nullptr);
    EXPECT_EQ(toolbar->buttons.size(), 3u);
    EXPECT_EQ(toolbar->kind, 1);
    ASSERT_EQ(registry.TitlesOf(owner).size(), 1u);
    EXPECT_EQ(registry.TitlesOf(owner)[0], title);
    // The refused registration for this owner must not have left a title behind.
    EXPECT_TRUE(registry.TitlesOf(AString(L"Else")).empty());
}

} // namespace
