// The dialog manager and the standard controls at the window-system level: templates in dialog units,
// keyboard navigation, modal dialogs on the modal loop, and the controls' answers to input.
#include "platform/win32/Dialog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/win32/Gdi.h"
#include "platform/win32/Input.h"
#include "platform/win32/Message.h"
#include "platform/win32/ScrollBar.h"
#include "platform/win32/Text.h"
#include "platform/win32/testing/DialogItems.h"
#include "platform/win32/testing/HeadlessTest.h"

using ::testing::ElementsAre;

namespace {

// Builds one dialog from a C++ template, drives it with simulated keys and clicks, and checks
// focus, item state and the notifications that reach the dialog procedure. The fixture's procedure
// writes commands and scroll messages to a shared log as text, so a test compares both their order
// and their codes. Input helpers fill the queue and nothing happens until a test pumps it, through
// Key when dialog navigation matters and through ProcessMessages otherwise. Tests clear the log
// after set-up when earlier entries would spoil the comparison.
constexpr int IDC_NAME = 100;
constexpr int IDC_COUNT = 101;
constexpr int IDC_RED = 102;
constexpr int IDC_GREEN = 103;
constexpr int IDC_BLUE = 104;
constexpr int IDC_APPLY = 105;
constexpr int IDC_KIND = 106;
constexpr int IDC_BAR = 107;

using win32::testing::Item;

DLGTEMPLATE FormTemplate() {
    DLGTEMPLATE t;
    t.cx = 200;
    t.cy = 100;
    // The caption doubles as the name under which the modal test queues its script and later
    // searches for the window.
    t.Caption = "Form";
    // The order is part of the fixture: Tab follows it, and WS_GROUP on Red and on the label
    // bounds the radio group to Red, Green and Blue. Green and Blue have no WS_TABSTOP, so Tab
    // enters the group at Red.
    t.Items = {
        Item(WC_EDIT, "name", IDC_NAME, 4, 4, 80, 12, WS_TABSTOP | WS_BORDER),
        Item(WC_EDIT, "", IDC_COUNT, 4, 20, 40, 12, WS_TABSTOP | WS_BORDER | ES_NUMBER),
        Item(WC_BUTTON, "Red", IDC_RED, 100, 4, 50, 10, WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON),
        Item(WC_BUTTON, "Green", IDC_GREEN, 100, 16, 50, 10, BS_AUTORADIOBUTTON),
        Item(WC_BUTTON, "Blue", IDC_BLUE, 100, 28, 50, 10, BS_AUTORADIOBUTTON),
        Item(WC_STATIC, "Kind:", -1, 4, 40, 30, 10, WS_GROUP),
        Item(WC_COMBOBOX, "", IDC_KIND, 40, 40, 60, 14, WS_TABSTOP | CBS_DROPDOWNLIST),
        Item(WC_SCROLLBAR, "", IDC_BAR, 4, 60, 100, 10, SBS_HORZ),
        Item(WC_BUTTON, "Apply", IDC_APPLY, 90, 80, 50, 14, WS_TABSTOP | BS_PUSHBUTTON),
        Item(WC_BUTTON, "OK", IDOK, 146, 80, 50, 14, WS_TABSTOP | BS_DEFPUSHBUTTON),
    };
    return t;
}

class DialogManagerTest : public win32::testing::HeadlessTest {
protected:
    std::vector<std::string> Log;
    DLGTEMPLATE Template = FormTemplate();
    bool Ends = false; // whether IDOK and IDCANCEL end the dialog

    // A dialog procedure that writes down commands and scroll messages and ends on IDOK / IDCANCEL.
    DLGPROC Proc() {
        // The procedure captures the fixture itself, so a dialog must be gone before the fixture
        // is.
        return [this](HWND h, UINT m, WPARAM w, LPARAM l) -> INT_PTR {
            if (m == WM_INITDIALOG) {
                Log.push_back("init " + std::to_string(l));
                // TRUE asks for the first tab stop to be focused, which is why the navigation test
                // starts on IDC_NAME.
                return TRUE;
            }
            if (m == WM_COMMAND) {
                // The edits' focus notices only matter for the number edit.
                const WORD code = HIWORD(w);
                // Without this filter, each focus move through IDC_NAME would add entries and
                // upset the exact log comparisons.
                if ((code == EN_SETFOCUS || code == EN_KILLFOCUS) && LOWORD(w) != IDC_COUNT) return TRUE;
                Log.push_back("command " + std::to_string(LOWORD(w)) + " code " + std::to_string(HIWORD(w)));
                // With Ends false, Enter and Esc are logged but leave the dialog up, so one test
                // can press both.
                if (Ends && (LOWORD(w) == IDOK || LOWORD(w) == IDCANCEL)) EndDialog(h, LOWORD(w));
                return TRUE;
            }
            if (m == WM_HSCROLL) {
                Log.push_back(
                    "hscroll " + std::to_string(LOWORD(w)) +
                    (reinterpret_cast<HWND>(l) == GetDlgItem(h, IDC_BAR) ? " from bar" : " from ?"));
                return TRUE;
            }
            // FALSE leaves the message to the dialog's defaults, for example WM_CLOSE turning into
            // an IDCANCEL command.
            return FALSE;
        };
    }
    HWND Make() { return CreateDialogIndirectParam(nullptr, &Template, nullptr, Proc(), 77); }
    // Sends a key through the dialog's navigation, as a modal loop does.
    static void Key(HWND dialog, int vk) {
        win32::KeyPress(vk);
        MSG msg;
        // The dialog sees each message first, so Tab moves the focus instead of reaching the edit
        // as an ordinary key. What it declines is dispatched here.
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
            if (!IsDialogMessage(dialog, &msg)) {
                TranslateMessage(&msg);
                DispatchMessage(&msg);
            }
    }
};

TEST_F(DialogManagerTest, ItemsArePlacedInDialogUnitsOfTheTemplateFont) {
    HWND dialog = Make();
    ASSERT_NE(dialog, nullptr);
    EXPECT_THAT(Log, ElementsAre("init 77"));
    // This is IDC_COUNT's template rectangle written as corners: right is 4 + 40 = 44 and bottom
    // is 20 + 12 = 32.
    RECT units{4, 20, 44, 32};
    ASSERT_TRUE(MapDialogRect(dialog, &units));
    RECT count;
    GetWindowRect(GetDlgItem(dialog, IDC_COUNT), &count);
    // GetWindowRect answers in screen coordinates; mapping the two corners makes them comparable
    // with the dialog's client pixels.
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&count), 2);
    EXPECT_EQ(count.left, units.left);
    EXPECT_EQ(count.top, units.top);
    EXPECT_EQ(count.right, units.right);
    EXPECT_EQ(count.bottom, units.bottom);
    // One horizontal unit is a quarter of the font's average character width.
    RECT one{0, 0, 4, 8};
    // Eight vertical units make one font height, so the mapped bottom has to equal tmHeight.
    MapDialogRect(dialog, &one);
    HFONT font = reinterpret_cast<HFONT>(SendMessage(dialog, WM_GETFONT, 0, 0));
    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessage(GetDlgItem(dialog, IDC_NAME), WM_GETFONT, 0, 0)), font);
    HDC dc = GetDC(nullptr);
    SelectObject(dc, font);
    TEXTMETRICA tm;
    GetTextMetrics(dc, &tm);
    ReleaseDC(nullptr, dc);
    EXPECT_EQ(one.bottom, tm.tmHeight);
    EXPECT_GT(one.right, 2);
    EXPECT_EQ(win32::GetDlgItemText(dialog, IDC_NAME), "name");
    DestroyWindow(dialog);
}

TEST_F(DialogManagerTest, TabEnterAndEscapeNavigateAndPressTheButtons) {
    HWND dialog = Make();
    ShowWindow(dialog, SW_SHOW);
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, IDC_NAME));
    Key(dialog, VK_TAB);
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, IDC_COUNT));
    Key(dialog, VK_TAB);
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, IDC_RED));
    // Shift is a key state rather than a queued message, so it must stay down until Key has pumped
    // the Tab.
    win32::SetKeyState(VK_SHIFT, true);
    Key(dialog, VK_TAB);
    win32::SetKeyState(VK_SHIFT, false);
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, IDC_COUNT));
    // Tab selects the text of the edit it lands on.
    DWORD start = 9, end = 9;
    // An empty selection at 2 makes sure that the range 0 to 4 found later, the whole of "name",
    // comes from Tab.
    SendDlgItemMessage(dialog, IDC_NAME, EM_SETSEL, 2, 2);
    SetFocus(GetDlgItem(dialog, IDC_APPLY));
    Key(dialog, VK_TAB);
    Key(dialog, VK_TAB); // wraps round to the first edit
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, IDC_NAME));
    SendDlgItemMessage(dialog, IDC_NAME, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                       reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, 4u);

    Log.clear();
    // The focus is in an edit, so Enter goes to OK and logs "command 1 code 0".
    Key(dialog, VK_RETURN); // the default button
    SetFocus(GetDlgItem(dialog, IDC_APPLY));
    Key(dialog, VK_RETURN); // a focused push button is pressed itself
    // Moving the default also has to strip the default style from OK, and Enter in an edit now
    // presses Apply, which gives the second 105 entry.
    SendMessage(dialog, DM_SETDEFID, IDC_APPLY, 0);
    EXPECT_EQ(GetWindowLong(GetDlgItem(dialog, IDOK), GWL_STYLE) & BS_TYPEMASK, BS_PUSHBUTTON);
    SetFocus(GetDlgItem(dialog, IDC_NAME));
    Key(dialog, VK_RETURN);
    Key(dialog, VK_ESCAPE);
    SendMessage(dialog, WM_CLOSE, 0, 0);
    EXPECT_THAT(Log, ElementsAre("command 1 code 0", "command 105 code 0", "command 105 code 0",
                                 "command 2 code 0", "command 2 code 0"));
    DestroyWindow(dialog);
}

TEST_F(DialogManagerTest, AModalDialogDisablesItsOwnerUntilItEnds) {
    WNDCLASSEX wc;
    wc.lpfnWndProc = &DefWindowProc;
    wc.lpszClassName = "Owner";
    RegisterClassEx(&wc);
    HWND owner = CreateWindowEx(0, "Owner", "Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300, nullptr,
                                nullptr, nullptr, nullptr);
    bool ownerDisabled = false;
    Ends = true;
    // The script is queued before the dialog is made because DialogBoxIndirectParam does not
    // return until the dialog ends. It runs inside the modal loop, the only time the owner can be
    // seen disabled.
    win32::GetResponder().DriveModal(
        [&] {
            ownerDisabled = !IsWindowEnabled(owner);
            // Enter presses the default OK button, and with Ends true the procedure passes IDOK to
            // EndDialog, which becomes the call's result.
            win32::KeyPress(VK_RETURN);
        },
        "Form");
    EXPECT_EQ(DialogBoxIndirectParam(nullptr, &Template, owner, Proc(), 5), IDOK);
    EXPECT_TRUE(ownerDisabled);
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(FindWindow(DIALOG_CLASS_NAME, "Form"), nullptr);
    DestroyWindow(owner);
}

TEST_F(DialogManagerTest, NumbersOfItemsAreReadWholeAndWithinTheirType) {
    HWND dialog = Make();
    struct Case {
        const char* Text;
        BOOL Signed;
        BOOL Translated;
        UINT Value;
    };
    // The cases sit on the edges of the types: 4294967295 is the largest unsigned value and one
    // more is refused, while 2147483648 is one above the largest signed value.
    for (const Case& c : {Case{" 42 ", TRUE, TRUE, 42}, Case{"-3", TRUE, TRUE, static_cast<UINT>(-3)},
                          Case{"-3", FALSE, FALSE, 0}, Case{"4294967295", FALSE, TRUE, 4294967295u},
                          Case{"4294967296", FALSE, FALSE, 0}, Case{"2147483648", TRUE, FALSE, 0},
                          Case{"12a", TRUE, FALSE, 0}, Case{"", TRUE, FALSE, 0}}) {
        SCOPED_TRACE(c.Text);
        SetDlgItemText(dialog, IDC_NAME, c.Text);
        // Starting from the opposite of the expected answer proves that the call writes the flag
        // in each case.
        BOOL translated = !c.Translated;
        EXPECT_EQ(GetDlgItemInt(dialog, IDC_NAME, &translated, c.Signed), c.Value);
        EXPECT_EQ(translated, c.Translated);
    }
    // The unsigned argument holds 4294967284, which the signed flag turns back into -12.
    SetDlgItemInt(dialog, IDC_NAME, static_cast<UINT>(-12), TRUE);
    EXPECT_EQ(win32::GetDlgItemText(dialog, IDC_NAME), "-12");
    DestroyWindow(dialog);
}

TEST_F(DialogManagerTest, RadioButtonsOfAGroupClearEachOther) {
    HWND dialog = Make();
    ShowWindow(dialog, SW_SHOW);
    CheckRadioButton(dialog, IDC_RED, IDC_BLUE, IDC_GREEN);
    EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_GREEN), BST_CHECKED);
    // The button style and the group do the clearing here; the dialog procedure only logs the
    // command.
    win32::Click(GetDlgItem(dialog, IDC_BLUE), win32::MouseButton::Left, 3, 3);
    win32::ProcessMessages();
    EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_RED), BST_UNCHECKED);
    EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_GREEN), BST_UNCHECKED);
    EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_BLUE), BST_CHECKED);
    // CheckRadioButton adds no entry, so the one command comes from the click.
    EXPECT_THAT(Log, ElementsAre("init 77", "command 104 code 0"));
    DestroyWindow(dialog);
}

TEST_F(DialogManagerTest, ANumberEditRefusesLettersAndKeepsToItsLimit) {
    HWND dialog = Make();
    ShowWindow(dialog, SW_SHOW);
    HWND count = GetDlgItem(dialog, IDC_COUNT);
    SendMessage(count, EM_LIMITTEXT, 3, 0);
    SetFocus(count);
    Log.clear();
    // The beep count runs on across tests, so only the difference counts: one beep for the refused
    // letter, none for digits beyond the limit.
    const int beeps = win32::MessageBeepCount();
    win32::TypeText("1x2345");
    win32::ProcessMessages();
    EXPECT_EQ(win32::GetWindowText(count), "123");
    EXPECT_EQ(win32::MessageBeepCount(), beeps + 1);
    // Shift+Left selects back from the caret; a typed digit replaces the selection.
    win32::SetKeyState(VK_SHIFT, true);
    win32::KeyPress(VK_LEFT);
    win32::KeyPress(VK_LEFT);
    win32::ProcessMessages();
    // Shift is released only after the queued arrows are processed, or they would move the caret
    // without selecting. The two arrows select "23", and 9 replaces it to give "19".
    win32::SetKeyState(VK_SHIFT, false);
    win32::TypeText("9");
    win32::ProcessMessages();
    EXPECT_EQ(win32::GetWindowText(count), "19");
    SetFocus(GetDlgItem(dialog, IDC_NAME));
    std::vector<std::string> codes;
    for (const std::string& l : Log)
        if (l.rfind("command 101", 0) == 0) codes.push_back(l.substr(12));
    // Each accepted character changes the text; the cut digits hit the limit; leaving tells the dialog.
    EXPECT_EQ(std::count(codes.begin(), codes.end(), "code 768"), 4);
    // The digits 4 and 5 each hit the limit of three, while 1, 2, 3 and the later 9 make the four
    // changes counted above.
    EXPECT_EQ(std::count(codes.begin(), codes.end(), "code 1281"), 2);
    EXPECT_EQ(codes.back(), "code 512");
    DestroyWindow(dialog);
}

TEST_F(DialogManagerTest, ADropDownListOpensUnderTheMouseAndTakesTheRowClicked) {
    HWND dialog = Make();
    ShowWindow(dialog, SW_SHOW);
    HWND kind = GetDlgItem(dialog, IDC_KIND);
    for (const char* s : {"Wire", "Solid", "Shaded"})
        SendMessage(kind, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    EXPECT_EQ(SendMessage(kind, CB_SETCURSEL, 5, 0), CB_ERR);
    Log.clear();
    win32::Click(kind, win32::MouseButton::Left, 5, 5);
    win32::ProcessMessages();
    ASSERT_TRUE(SendMessage(kind, CB_GETDROPPEDSTATE, 0, 0));
    // The open list is a window of its own rather than a dialog item, so it is found by class.
    HWND list = FindWindow(WC_LISTBOX, nullptr);
    ASSERT_NE(list, nullptr);
    const int row = static_cast<int>(SendMessage(list, LB_GETITEMHEIGHT, 0, 0));
    // The point is half a row below two full rows, in the middle of the third row, which has index
    // 2.
    win32::Click(list, win32::MouseButton::Left, 5, 2 * row + row / 2);
    win32::ProcessMessages();
    EXPECT_FALSE(SendMessage(kind, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(SendMessage(kind, CB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(win32::GetWindowText(kind), "Shaded");
    // The list reports opening, then closing, and only then the changed selection.
    EXPECT_THAT(Log, ElementsAre("command 106 code 7", "command 106 code 8", "command 106 code 1"));
    DestroyWindow(dialog);
}

TEST_F(DialogManagerTest, AScrollBarControlKeepsItsStateAndTellsItsParent) {
    HWND dialog = Make();
    ShowWindow(dialog, SW_SHOW);
    HWND bar = GetDlgItem(dialog, IDC_BAR);
    SCROLLINFO si;
    si.fMask = SIF_RANGE | SIF_POS | SIF_PAGE;
    si.nMin = 0;
    si.nMax = 50;
    si.nPage = 10;
    // 70 lies beyond the range and is pulled back to 50 - 10 + 1 = 41.
    si.nPos = 70;
    SetScrollInfo(bar, SB_CTL, &si, TRUE);
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 41); // the last position a page of 10 allows
    Log.clear();
    RECT r;
    GetClientRect(bar, &r);
    // Two pixels from the right edge lies on the arrow button: pressing it sends a line step, and
    // releasing it sends the end of scrolling.
    win32::Click(bar, win32::MouseButton::Left, r.right - 2, r.bottom / 2);
    win32::ProcessMessages();
    EXPECT_THAT(Log, ElementsAre("hscroll 1 from bar", "hscroll 8 from bar"));
    DestroyWindow(dialog);
}

} // namespace
