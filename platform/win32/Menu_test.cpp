// Menus, popup tracking through the responder, accelerators and compiled-in resources.
#include "platform/win32/Menu.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/win32/Errors.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/Input.h"
#include "platform/win32/Message.h"
#include "platform/win32/ModuleResources.h"
#include "platform/win32/System.h"
#include "platform/win32/testing/HeadlessTest.h"
#include "platform/win32/testing/RecordingWindow.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using win32::testing::HeadlessTest;
using win32::testing::RecordingClass;

namespace {

// Exercises menus, popup tracking, accelerator tables and module resources through their public
// calls, with no real user present. The choice for a popup is queued on the responder before the
// call that would block, and keys are injected into the message queue. SampleMenu builds the tree
// that the lookup and tracking tests share, so its ids and positions are fixed points in their
// expectations. A RecordingClass window serves as owner or focus, and its OnMessage hook collects
// the commands that arrive.
class MenuTest : public HeadlessTest {};

// File / Edit { Copy, -, Paste, View { Grid } }.
HMENU SampleMenu() {
    HMENU bar = CreateMenu();
    HMENU edit = CreatePopupMenu();
    HMENU view = CreatePopupMenu();
    AppendMenu(bar, MF_STRING, 100, "&File");
    // AppendMenu adds at the end, so positions follow call order: in edit, Copy is 0, the
    // separator 1, Paste 2 and View 3.
    AppendMenu(edit, MF_STRING, 201, "&Copy");
    AppendMenu(edit, MF_SEPARATOR, 0, nullptr);
    AppendMenu(edit, MF_STRING, 202, "&Paste");
    AppendMenu(view, MF_STRING, 301, "Grid");
    // With MF_POPUP the id argument carries a menu handle. From here on view belongs to edit, and
    // edit to bar one call later, so destroying bar frees all three.
    AppendMenu(edit, MF_POPUP, reinterpret_cast<UINT_PTR>(view), "View");
    AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(edit), "&Edit");
    return bar;
}

TEST_F(MenuTest, ItemsAreFoundByPositionAndByCommandThroughSubMenus) {
    HMENU bar = SampleMenu();
    EXPECT_EQ(GetMenuItemCount(bar), 2);
    EXPECT_EQ(GetMenuItemID(bar, 0), 100u);
    // An item that opens a sub-menu has no command id and answers -1, the same value as a position
    // past the end.
    EXPECT_EQ(GetMenuItemID(bar, 1), static_cast<UINT>(-1));
    HMENU edit = GetSubMenu(bar, 1);
    ASSERT_TRUE(IsMenu(edit));
    EXPECT_EQ(GetMenuItemID(edit, 1), 0u); // separator
    EXPECT_EQ(GetMenuItemID(edit, 9), static_cast<UINT>(-1));

    // The calls name bar although 301 sits two levels down: a search by command descends into
    // sub-menus. Checking and enabling return the state before the change, so the second enable
    // call answers grayed.
    EXPECT_EQ(CheckMenuItem(bar, 301, MF_CHECKED), static_cast<DWORD>(MF_UNCHECKED));
    EXPECT_EQ(GetMenuState(bar, 301, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED);
    EXPECT_EQ(EnableMenuItem(bar, 202, MF_GRAYED), MF_ENABLED);
    EXPECT_EQ(EnableMenuItem(bar, 202, MF_ENABLED), static_cast<BOOL>(MF_GRAYED));
    EXPECT_EQ(CheckMenuItem(bar, 999, MF_CHECKED), static_cast<DWORD>(-1));
    EXPECT_EQ(GetMenuState(bar, 1, MF_BYPOSITION) >> 8, 4u); // the sub-menu's item count

    // The size counts the terminator: four bytes hold the three characters "&Co" and the zero. A
    // null buffer asks for the full length instead, 5 for "&Copy".
    char text[4];
    EXPECT_EQ(GetMenuString(bar, 201, text, sizeof text, MF_BYCOMMAND), 3);
    EXPECT_STREQ(text, "&Co");
    EXPECT_EQ(GetMenuString(bar, 201, nullptr, 0, MF_BYCOMMAND), 5);

    // Inserting by command puts the new item before 202 in the menu that holds it. Edit becomes
    // Copy, separator, Cut, Paste, View, so 203 lands at position 2, and removing it later brings
    // the count from 5 back to 4.
    ASSERT_TRUE(InsertMenu(bar, 202, MF_BYCOMMAND | MF_STRING, 203, "Cut"));
    EXPECT_EQ(GetMenuItemID(edit, 2), 203u);
    ASSERT_TRUE(ModifyMenu(bar, 203, MF_BYCOMMAND | MF_STRING | MF_CHECKED, 204, "Cut all"));
    EXPECT_EQ(GetMenuItemID(edit, 2), 204u);
    ASSERT_TRUE(RemoveMenu(bar, 204, MF_BYCOMMAND));
    EXPECT_EQ(GetMenuItemCount(edit), 4);

    // The handle is fetched first because the delete takes away the item it is looked up through.
    // DeleteMenu destroys the attached sub-menu as well, not just the item.
    HMENU view = GetSubMenu(edit, 3);
    ASSERT_TRUE(DeleteMenu(edit, 3, MF_BYPOSITION));
    EXPECT_FALSE(IsMenu(view));
    ASSERT_TRUE(DestroyMenu(bar));
    EXPECT_FALSE(IsMenu(edit));
    EXPECT_FALSE(DestroyMenu(bar));
}

TEST_F(MenuTest, TrackedPopupLetsTheOwnerUpdateItemsLogsThemAndPostsTheChoice) {
    RecordingClass cls;
    HWND owner = cls.Create("owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 200);
    HMENU bar = SampleMenu();
    HMENU edit = GetSubMenu(bar, 1);
    std::vector<HMENU> opened;
    std::vector<int> commands;
    cls.OnMessage = [&](HWND, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_COMMAND) commands.push_back(LOWORD(w));
        if (m == WM_INITMENUPOPUP) {
            opened.push_back(reinterpret_cast<HMENU>(w));
            // Runs once for edit and once for View. From edit, 301 is found through the sub-menu;
            // when View is the argument, 202 is not in it and the enable call below has nothing to
            // change.
            CheckMenuItem(reinterpret_cast<HMENU>(w), 301, MF_CHECKED);
            EnableMenuItem(reinterpret_cast<HMENU>(w), 202, MF_GRAYED);
        }
        return std::nullopt;
    };
    // The answer has to be queued first, since TrackPopupMenu does not return to the test until
    // the popup is settled.
    win32::GetResponder().AnswerPopupMenu(301);
    ASSERT_TRUE(TrackPopupMenu(edit, TPM_RIGHTBUTTON, 10, 10, 0, owner, nullptr));
    EXPECT_THAT(opened, ElementsAre(edit, GetSubMenu(edit, 3)));
    const win32::WaitRecord& wait = win32::GetResponder().Log().back();
    EXPECT_EQ(wait.Request.Kind, win32::WaitKind::PopupMenu);
    // The text shows the state after the owner's WM_INITMENUPOPUP changes, hence the marks on
    // Paste and Grid. Items of a sub-menu are indented by two spaces.
    EXPECT_EQ(wait.Request.Detail,
              "201\t&Copy\n-\n202\t&Paste [grayed]\npopup\tView\n  301\tGrid [checked]\n");

    EXPECT_TRUE(commands.empty()); // posted, not sent
    win32::ProcessMessages();
    EXPECT_THAT(commands, ElementsAre(301));

    // A grey item cannot be picked; TPM_RETURNCMD answers the id and posts nothing.
    win32::GetResponder().AnswerPopupMenu(202);
    EXPECT_THROW(TrackPopupMenu(edit, 0, 0, 0, 0, owner, nullptr), win32::UnansweredWaitError);
    win32::GetResponder().AnswerPopupMenu(201);
    EXPECT_EQ(TrackPopupMenuEx(edit, TPM_RETURNCMD | TPM_NONOTIFY, 0, 0, owner, nullptr), 201);
    EXPECT_EQ(win32::QueuedMessageCount(), 0u);
    DestroyMenu(bar);
}

TEST_F(MenuTest, AcceleratorsMatchTheExactModifiersAndCopy) {
    RecordingClass cls;
    HWND w = cls.Create("w", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 200);
    SetFocus(w);
    const ACCEL entries[] = {{FVIRTKEY | FCONTROL, 'D', 500},
                             {FVIRTKEY | FCONTROL | FSHIFT, 'D', 501},
                             {FVIRTKEY | FALT, VK_F2, 502},
                             {0, 'q', 503}};
    HACCEL table = CreateAcceleratorTable(entries, 4);
    std::vector<int> commands;
    cls.OnMessage = [&](HWND, UINT m, WPARAM wp, LPARAM) -> std::optional<LRESULT> {
        // The high word is 1 when a WM_COMMAND comes from an accelerator. Any other source is
        // recorded as -1, which matches no expected id.
        if (m == WM_COMMAND) commands.push_back(HIWORD(wp) == 1 ? LOWORD(wp) : -1);
        return std::nullopt;
    };
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(CopyAcceleratorTable(table, nullptr, 0), 4);
    ACCEL copy[2];
    // A buffer that is too short receives as many entries as fit, in table order.
    EXPECT_EQ(CopyAcceleratorTable(table, copy, 2), 2);
    EXPECT_EQ(copy[1].cmd, 501);

    struct Case {
        std::vector<int> Held;
        int Key;
        int Command; // 0: not translated
    };
    const Case cases[] = {
        {{VK_CONTROL}, 'D', 500}, {{VK_CONTROL, VK_SHIFT}, 'D', 501}, {{}, 'D', 0}, {{VK_SHIFT}, 'D', 0},
        {{VK_MENU}, VK_F2, 502},  {{VK_CONTROL, VK_MENU}, 'D', 0},
    };
    for (const Case& c : cases) {
        for (int vk : c.Held)
            win32::KeyDown(vk);
        win32::KeyDown(c.Key);
        int got = 0;
        MSG msg;
        // Held modifiers make key-down messages of their own, so the table is tried on those too,
        // and got changes only when one is translated. With VK_MENU held alone the key arrives as
        // WM_SYSKEYDOWN, so both kinds are tested.
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) {
                commands.clear();
                // The command is sent, not posted: after the clear above, the list must hold one
                // entry as soon as a nonzero result comes back.
                const int translated = TranslateAccelerator(w, table, &msg);
                EXPECT_EQ(translated != 0, commands.size() == 1);
                if (translated && commands.size() == 1) got = commands[0];
            } else {
                DispatchMessage(&msg);
            }
        }
        EXPECT_EQ(got, c.Command) << "key " << c.Key << " with " << c.Held.size() << " held";
        win32::KeyUp(c.Key);
        for (int vk : c.Held)
            win32::KeyUp(vk);
        // Reads the key-up messages now. The synchronous key state follows input as it is read, so
        // the next case starts with no modifier held and an empty queue.
        win32::ProcessMessages();
    }
    EXPECT_TRUE(DestroyAcceleratorTable(table));
    EXPECT_EQ(CopyAcceleratorTable(table, nullptr, 0), 0);
}

TEST_F(MenuTest, ResourcesLoadFromTheirOwnModuleOnly) {
    HINSTANCE lib = win32::CreateModuleHandle("lib");
    win32::ModuleResources& res = win32::Resources(lib);
    res.Strings[7] = L"seven \u4e2d";
    // The initializer order is flags, id, text, children, so the popup holds its two items inline.
    res.Menus[9] = {{MF_STRING, 0, L"&View", {{MF_STRING, 41, L"Grid", {}}, {MF_SEPARATOR, 0, L"", {}}}}};
    res.Accelerators[4] = {{FVIRTKEY | FCONTROL, 'D', 77}};
    res.Bitmaps[3] = {2, 1, {0x00FF0000, 0x000000FF}};

    wchar_t wide[16];
    EXPECT_EQ(LoadStringW(lib, 7, wide, 16), 7);
    EXPECT_EQ(std::wstring(wide), L"seven \u4e2d");
    // Six ASCII bytes plus two make eight, and the terminator fills the ninth. A buffer of eight
    // leaves seven for text, one short of the whole string, so the result stops at 6.
    char narrow[9];
    EXPECT_EQ(LoadString(lib, 7, narrow, 9), 8); // the GBK character is two bytes
    EXPECT_EQ(LoadString(lib, 7, narrow, 8), 6); // ... and never cut in half
    EXPECT_EQ(LoadString(GetModuleHandle(nullptr), 7, narrow, 9), 0);

    HMENU menu = LoadMenu(lib, MAKEINTRESOURCE(9));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(win32::DescribeMenu(menu), "popup\t&View\n  41\tGrid\n  -\n");
    DestroyMenu(menu);
    EXPECT_EQ(LoadMenu(lib, MAKEINTRESOURCE(10)), nullptr);

    HACCEL a = LoadAccelerators(lib, MAKEINTRESOURCE(4));
    // Loading the same table again gives back the first handle, so callers share one table.
    EXPECT_EQ(LoadAccelerators(lib, MAKEINTRESOURCE(4)), a);
    EXPECT_EQ(CopyAcceleratorTable(a, nullptr, 0), 1);
    // Module, id and type must all match: 3 is a bitmap in lib, but neither a menu there nor a
    // bitmap in the main module.
    EXPECT_TRUE(win32::FindModuleResource(lib, MAKEINTRESOURCE(3), RT_BITMAP));
    EXPECT_FALSE(win32::FindModuleResource(lib, MAKEINTRESOURCE(3), RT_MENU));
    EXPECT_FALSE(win32::FindModuleResource(GetModuleHandle(nullptr), MAKEINTRESOURCE(3), RT_BITMAP));
    HBITMAP bmp = win32::LoadModuleBitmap(lib, MAKEINTRESOURCE(3));
    EXPECT_NE(bmp, nullptr);
    DeleteObject(bmp);
}

} // namespace
