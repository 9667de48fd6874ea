// The options sheet run modally over fresh view defaults: typed fields and their focus-loss checks, the keys
// the number fields keep from the sheet, the stereo test against the window system's pixel formats, and
// what OK and Cancel leave in the defaults and the store.
#include "fieldscope/view/OptionsDlg.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "fieldscope/render/FieldscopeDefaults.h"
#include "fieldscope/view/Editor3DFactory.h"
#include "fieldscope/view/testing/DocFixtures.h"
#include "fieldscope/view/testing/InputDriver.h"
#include "platform/win32/Input.h"
#include "platform/win32/Message.h"
#include "platform/win32/Wgl.h"

using namespace testing_view;

namespace {

// Steps that run one after another inside a modal loop, each once the loop has handled what the one
// before it queued: keys reach the sheet through the loop's message filter, as the user's do.
class Steps {
public:
    // The window exists only to receive WM_APP. Its procedure captures this, so the object has to
    // outlive the modal loop that delivers the messages.
    explicit Steps(std::vector<std::function<void()>> steps) : m_steps(steps.begin(), steps.end()) {
        WNDCLASSEX wc;
        wc.lpfnWndProc = [this](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
            if (m == WM_APP) Next();
            return ::DefWindowProc(h, m, w, l);
        };
        wc.lpszClassName = "OptionsTestSteps";
        RegisterClassEx(&wc);
        m_hwnd = CreateWindowEx(0, "OptionsTestSteps", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr,
                                nullptr);
    }
    // Runs one step and queues the call for the next. The message is posted after the step, so it
    // stands behind whatever the step queued; with no steps left the chain ends.
    void Next() {
        if (m_steps.empty()) return;
        // The step is copied and taken off the queue before it runs, so a nested call cannot run
        // it again.
        auto step = m_steps.front();
        m_steps.pop_front();
        step();
        PostMessage(m_hwnd, WM_APP, 0, 0);
    }

private:
    std::deque<std::function<void()>> m_steps;
    HWND m_hwnd = nullptr;
};

class OptionsTest : public DocTest {
protected:
    CFieldscopeDefaults& Defaults() { return CFieldscopeDefaults::GetDefaults(); }
    // Runs the sheet; the script acts on its page while it is up.
    INT_PTR Run(COptionsDlg& sheet, std::function<void(HWND page)> script) {
        // The script is handed over before DoModal, which does not return until the sheet closes.
        // Each script therefore has to end by pressing OK or Cancel.
        win32::GetResponder().DriveModal([&] {
            ASSERT_NE(sheet.Page().m_hWnd, nullptr);
            script(sheet.Page().m_hWnd);
        });
        return sheet.DoModal();
    }
    // Clicks into the field first, so the focus moves as it would for a user and the field left
    // behind runs its check. The old text is then selected and cleared, so that only the typed
    // text remains.
    static void Type(HWND page, int id, const std::string& text) {
        HWND field = GetDlgItem(page, id);
        RECT r;
        GetClientRect(field, &r);
        win32::Click(field, win32::MouseButton::Left, 2, r.bottom / 2);
        win32::ProcessMessages();
        win32::Advance(1000);
        SendMessage(field, EM_SETSEL, 0, -1);
        SendMessage(field, WM_CLEAR, 0, 0);
        win32::TypeText(text);
        win32::ProcessMessages();
    }
    // Leaves the field for another number field, as a click on it does.
    static void Leave(HWND page, int id) {
        // The height field is left for the de-emphasis field, and the others are left for the
        // height field. The target has to be enabled, or the click would not move the focus.
        const int other = id == IDC_OPTIONS_KEY_HEIGHT ? IDC_OPTIONS_DEEMPHASIS : IDC_OPTIONS_KEY_HEIGHT;
        HWND field = GetDlgItem(page, other);
        RECT r;
        GetClientRect(field, &r);
        win32::Click(field, win32::MouseButton::Left, 2, r.bottom / 2);
        win32::ProcessMessages();
        win32::Advance(1000);
    }
    static void Key(int vk) {
        win32::KeyPress(vk);
        win32::ProcessMessages();
    }
    static void Press(HWND window, int id) { testing_view::PressItem(window, id); }
    // The log also holds the wait of the sheet itself, so only the message boxes are counted, from
    // the last Clear on.
    std::size_t Boxes() const {
        std::size_t n = 0;
        for (const win32::WaitRecord& w : win32::GetResponder().Log())
            if (w.Request.Kind == win32::WaitKind::MessageBox) ++n;
        return n;
    }
    // The log must hold at least one entry, since back() on an empty one is undefined.
    const win32::WaitRecord& LastWait() const { return win32::GetResponder().Log().back(); }
};

// Follows the height through both conversions: 15 levels are shown as 16, and a typed 10 is stored
// as 9.
TEST_F(OptionsTest, TheSheetShowsTheDefaultsAndOKStoresThemWithTheHeightLessOne) {
    Defaults().SetDefaultNumLevels(15);
    Defaults().SetRotationMode(CFieldscopeAttribs::kModelCentre);
    COptionsDlg sheet;
    EXPECT_EQ(sheet.GetPageCount(), 1);
    EXPECT_NE(sheet.m_psh.dwFlags & PSH_NOAPPLYNOW, 0u);
    EXPECT_EQ(sheet.m_psh.dwFlags & PSH_HASHELP, 0u);
    EXPECT_EQ(sheet.Page().m_psp.dwFlags & PSP_HASHELP, 0u);
    // The page read the defaults when it was made.
    Defaults().SetDefaultNumLevels(20);
    const int saves = desktop.Saves();
    const bool drag = Defaults().GetDragOptimization();
    const INT_PTR result = Run(sheet, [&](HWND page) {
        char caption[64] = {};
        ::GetWindowText(sheet.m_hWnd, caption, sizeof caption);
        EXPECT_STREQ(caption, "3D UI Options");
        // PSH_NOAPPLYNOW has to remove the button itself, not just disable it.
        EXPECT_EQ(GetDlgItem(sheet.m_hWnd, ID_APPLY_NOW), nullptr);
        EXPECT_EQ(win32::GetDlgItemText(page, IDC_OPTIONS_KEY_HEIGHT), "16");
        EXPECT_EQ(IsDlgButtonChecked(page, IDC_OPTIONS_ROTATE_MODEL), BST_CHECKED);
        EXPECT_EQ(IsDlgButtonChecked(page, IDC_OPTIONS_ROTATE_SCREEN), BST_UNCHECKED);
        win32::ProcessMessages();
        // Leaves a picture of the sheet for a person to look at; no check depends on it.
        WritePng("/tmp/fl-options.png", win32::CaptureWindow(sheet.m_hWnd));
        Type(page, IDC_OPTIONS_KEY_HEIGHT, "10");
        Press(page, IDC_OPTIONS_DRAG_OPTIMIZATION);
        Press(page, IDC_OPTIONS_ROTATE_SCREEN);
        Press(sheet.m_hWnd, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    // A height of 10 is within the range, so neither the focus loss nor OK may warn.
    EXPECT_EQ(Boxes(), 0u);
    EXPECT_EQ(Defaults().GetDefaultNumLevels(), 9);
    EXPECT_EQ(Defaults().GetDragOptimization(), !drag);
    EXPECT_EQ(Defaults().GetRotationMode(), CFieldscopeAttribs::kScreenCentre);
    const AString path = CFieldscopeDefaults::GetDefaultRegistryPath();
    // Checks the stored settings as well as the object in memory, since the defaults could change
    // without being written.
    EXPECT_EQ(desktop.ReadIntSetting(0, path, L"NumLevels", -1), 9);
    EXPECT_EQ(desktop.ReadIntSetting(0, path, L"RotationMode", -1), 0);
    EXPECT_GT(desktop.Saves(), saves);
}

TEST_F(OptionsTest, OutOfRangeFieldsWarnOnFocusLossAndCannotPassOK) {
    struct Case {
        int field;
        const char* text;
        const char* message;
        const char* fixed;
    };
    const char* height = "Colorkey levels should be between 2 and 250";
    const char* transparency = "Transparency value should be between 0.0 and 1.0";
    // Each row gives a value outside the range and one that lies on its edge. The heights 1 and
    // 251 miss by one, and 2 and 250 are the ends themselves.
    const Case cases[] = {{IDC_OPTIONS_KEY_HEIGHT, "1", height, "2"},
                          {IDC_OPTIONS_KEY_HEIGHT, "251", height, "250"},
                          {IDC_OPTIONS_DEEMPHASIS, "1.5", transparency, "1"},
                          {IDC_OPTIONS_SELECTION_TRANSPARENCY, "1.5", transparency, "0"},
                          {IDC_OPTIONS_SELECTION_TRANSPARENCY, "-0.25", transparency, "0"}};
    // Both transparency fields are enabled only while their boxes are checked, and this test has
    // to click and type in them.
    Defaults().SetIsEmphasizedSelection(true);
    Defaults().SetHasSelectionTransparency(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Empties the log, so the box counts of 1 and 2 below hold for each row on its own.
        win32::GetResponder().Clear();
        const int saves = desktop.Saves();
        COptionsDlg sheet;
        const INT_PTR result = Run(sheet, [&](HWND page) {
            HWND field = GetDlgItem(page, c.field);
            Type(page, c.field, c.text);
            // Leaving the field warns with the error style and puts the user back in it, all selected.
            win32::GetResponder().AnswerMessageBox(IDOK, c.message);
            Leave(page, c.field);
            EXPECT_EQ(Boxes(), 1u);
            EXPECT_EQ(LastWait().Request.Text, c.message);
            // The value of the error icon together with a plain OK button.
            EXPECT_EQ(LastWait().Request.Flags, 0x10u);
            EXPECT_EQ(::GetFocus(), field);
            DWORD start = 0, end = 0;
            SendMessage(field, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
            EXPECT_EQ(start, 0u);
            // The selection runs to the end of the text, for example 0 to 3 for "1.5".
            EXPECT_EQ(end, std::string(c.text).size());
            // OK is refused with the same warning, once, and the sheet stays.
            win32::GetResponder().AnswerMessageBox(IDOK, c.message);
            // The count may rise by one only, from 1 to 2: a press of OK must not warn both for
            // the lost focus and for the refused apply.
            Press(sheet.m_hWnd, IDOK);
            EXPECT_TRUE(IsWindow(sheet.m_hWnd));
            EXPECT_EQ(Boxes(), 2u);
            EXPECT_EQ(::GetFocus(), field);
            EXPECT_EQ(desktop.Saves(), saves);
            // The end of the range is accepted.
            Type(page, c.field, c.fixed);
            Leave(page, c.field);
            // The count stays at 2, which shows that the edge value passed and also that the
            // earlier warning is over.
            EXPECT_EQ(Boxes(), 2u);
            Press(sheet.m_hWnd, IDCANCEL);
        });
        EXPECT_EQ(result, IDCANCEL);
        EXPECT_EQ(desktop.Saves(), saves) << "Cancel writes nothing";
    }
}

// Uses Steps and not Run, because the keys must pass through the modal loop's filter, where the
// page holds them back.
TEST_F(OptionsTest, EnterAndEscapeInANumberFieldNeitherCloseNorApply) {
    Defaults().SetDefaultNumLevels(15);
    const int saves = desktop.Saves();
    COptionsDlg sheet;
    // Declared outside the steps, since the first one sets it and the second one uses it.
    HWND page = nullptr;
    Steps steps({[&] {
                     page = sheet.Page().m_hWnd;
                     Type(page, IDC_OPTIONS_KEY_HEIGHT, "10");
                     // The keys are only queued here. The loop handles them before the next step,
                     // which would find the sheet gone if either had closed it.
                     win32::KeyPress(VK_RETURN);
                     win32::KeyPress(VK_ESCAPE);
                 },
                 [&] {
                     EXPECT_TRUE(IsWindow(sheet.m_hWnd));
                     EXPECT_EQ(desktop.Saves(), saves);
                     EXPECT_EQ(Defaults().GetDefaultNumLevels(), 15);
                     EXPECT_EQ(win32::GetDlgItemText(page, IDC_OPTIONS_KEY_HEIGHT), "10");
                     // Clearing the emphasis box turns its field off at once, and setting it on again.
                     const bool on = Defaults().GetIsEmphasizedSelection();
                     // Compared with the current default and not with a fixed state, so the test
                     // holds whichever way the box starts.
                     EXPECT_EQ(IsWindowEnabled(GetDlgItem(page, IDC_OPTIONS_DEEMPHASIS)) != FALSE, on);
                     Press(page, IDC_OPTIONS_DEEMPHASIZE);
                     EXPECT_EQ(IsWindowEnabled(GetDlgItem(page, IDC_OPTIONS_DEEMPHASIS)) != FALSE, !on);
                     Press(page, IDC_OPTIONS_DEEMPHASIZE);
                     EXPECT_EQ(IsWindowEnabled(GetDlgItem(page, IDC_OPTIONS_DEEMPHASIS)) != FALSE, on);
                     // Escape away from the number fields cancels.
                     ::SetFocus(GetDlgItem(page, IDC_OPTIONS_STEREO));
                     win32::KeyPress(VK_ESCAPE);
                 }});
    // Starts the first step only; the others follow through the messages that Next posts.
    win32::GetResponder().DriveModal([&] { steps.Next(); });
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
    EXPECT_EQ(Defaults().GetDefaultNumLevels(), 15);
    EXPECT_EQ(desktop.Saves(), saves);
}

TEST_F(OptionsTest, StereoIsRefusedWithoutAStereoPixelFormatAndKeptWithOne) {
    const char* refusal =
        "Stereo mode is not supported by this platform.\n\nPlease update your graphics card "
        "and/or libraries\nto support OpenGL stereo buffers.";
    {
        COptionsDlg sheet;
        // Set on the sheet and not in the defaults, because the page takes its value from the
        // member when the window is created.
        sheet.SetStereoMode(true);
        const INT_PTR result = Run(sheet, [&](HWND page) {
            EXPECT_EQ(IsDlgButtonChecked(page, IDC_OPTIONS_STEREO), BST_CHECKED);
            // Part of the text is enough to match the box; the full wording is compared after the
            // run.
            win32::GetResponder().AnswerMessageBox(IDOK, "Stereo mode is not supported");
            Press(sheet.m_hWnd, IDOK);
        });
        EXPECT_EQ(result, IDOK);
        EXPECT_EQ(LastWait().Request.Text, refusal);
        EXPECT_EQ(LastWait().Request.Flags, UINT(MB_OK));
        // The refusal shows in the member as well as in the defaults, though the sheet itself
        // ended with IDOK.
        EXPECT_FALSE(sheet.GetStereoMode());
        EXPECT_FALSE(Defaults().GetStereoMode());
    }
    win32::SetStereoAvailable(true);
    // The log still holds the refusal from the first run, so the second run is measured against
    // this count.
    const std::size_t boxes = Boxes();
    COptionsDlg sheet;
    const INT_PTR result = Run(sheet, [&](HWND page) {
        // The first run left the stored flag off, so this press turns the box on.
        Press(page, IDC_OPTIONS_STEREO);
        Press(sheet.m_hWnd, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(Boxes(), boxes);
    EXPECT_TRUE(sheet.GetStereoMode());
    EXPECT_TRUE(Defaults().GetStereoMode());
}

TEST_F(OptionsTest, AnUnknownRotationModeChecksNoRadioAndOKLeavesIt) {
    // The page has buttons for 0, 1 and 2 only, so 7 reaches the default branch both on showing
    // and on OK.
    Defaults().SetRotationMode(CFieldscopeAttribs::RotationMode(7));
    COptionsDlg sheet;
    const INT_PTR result = Run(sheet, [&](HWND page) {
        for (int id : {IDC_OPTIONS_ROTATE_SCREEN, IDC_OPTIONS_ROTATE_AXIS, IDC_OPTIONS_ROTATE_MODEL})
            EXPECT_EQ(IsDlgButtonChecked(page, id), BST_UNCHECKED) << id;
        Press(sheet.m_hWnd, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(int(Defaults().GetRotationMode()), 7);
}

TEST_F(OptionsTest, TheFactorysCommandHandsTheStereoFlagInAndTakesItBackOnOK) {
    win32::SetStereoAvailable(true);
    Defaults().SetStereoMode(true);
    CEditor3DFactoryCmdTarget target;
    // Each run expects the box checked and clears it. The second run can expect that again only
    // because Cancel left the stored flag alone.
    auto run = [&](int button) {
        win32::GetResponder().DriveModal(
            [button] {
                // The command creates the sheet itself, so the script has to find it as the active
                // window and then look for the child that holds the stereo box.
                HWND sheet = ::GetActiveWindow();
                HWND page = nullptr;
                for (HWND c = GetWindow(sheet, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
                    if (GetDlgItem(c, IDC_OPTIONS_STEREO)) page = c;
                ASSERT_NE(page, nullptr);
                EXPECT_EQ(IsDlgButtonChecked(page, IDC_OPTIONS_STEREO), BST_CHECKED);
                Press(page, IDC_OPTIONS_STEREO);
                Press(sheet, button);
            },
            "3D UI Options");
        // The command does not return until the sheet has closed. The number is a command id here,
        // while the page uses the same number for the text of the stereo refusal.
        EXPECT_TRUE(target.OnCmdMsg(41059, CN_COMMAND, nullptr, nullptr));
    };
    run(IDCANCEL);
    EXPECT_TRUE(Defaults().GetStereoMode()) << "Cancel keeps the flag";
    run(IDOK);
    EXPECT_FALSE(Defaults().GetStereoMode());
}

// Covers only the way from the document window's command to the sheet, so the script just cancels.
TEST_F(OptionsTest, TheDocumentViewsOptionsCommandRunsTheSheet) {
    FixtureDocView* view = OpenWindow();
    ASSERT_NE(view, nullptr);
    win32::GetResponder().DriveModal(
        [] {
            HWND sheet = ::GetActiveWindow();
            ASSERT_NE(sheet, nullptr);
            Press(sheet, IDCANCEL);
        },
        "3D UI Options");
    // A command id here; the page passes the same number to LoadAString for its transparency
    // warning.
    Command(frames[0], 41079);
    // Stops the test if nothing was logged, because the next line reads the first entry.
    ASSERT_FALSE(win32::GetResponder().Log().empty());
    EXPECT_EQ(win32::GetResponder().Log().front().Request.Caption, "3D UI Options");
}

} // namespace
