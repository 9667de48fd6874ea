// Dialogs of the class library on registered templates, driven by injected keys and mouse input inside the
// window system's modal loop: data exchange and its checks, a modeless dialog's slider, and the painted
// controls read back from the dialog's pixels.
#include "platform/mfc/Dialog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <deque>
#include <functional>

#include "platform/mfc/AfxCtrls.h"
#include "platform/mfc/Module.h"
#include "platform/win32/Capture.h"
#include "platform/win32/Input.h"
#include "platform/win32/Message.h"
#include "platform/win32/System.h"
#include "platform/win32/testing/DialogItems.h"
#include "platform/win32/testing/HeadlessTest.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

constexpr UINT IDD_SETTINGS = 3100;
constexpr int IDC_ALPHA = 1001;
constexpr int IDC_SHOW = 1002;
constexpr int IDC_NAMES = 1003;
constexpr int IDC_MODE = 1004;
constexpr int IDC_LEVEL = 1005;

using win32::testing::Item;

// The order of the items is the tab order that the injected Tab keys follow: edit, check box,
// list, combo box, slider, OK, Cancel.
DLGTEMPLATE SettingsTemplate() {
    DLGTEMPLATE t;
    t.Style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    t.cx = 200;
    t.cy = 120;
    t.Caption = "Settings";
    t.Items = {
        Item(WC_EDIT, "", IDC_ALPHA, 8, 8, 60, 12, WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL),
        Item(WC_BUTTON, "Show", IDC_SHOW, 80, 8, 60, 12, WS_TABSTOP | BS_AUTOCHECKBOX),
        Item(WC_LISTBOX, "", IDC_NAMES, 8, 26, 60, 40, WS_TABSTOP | WS_BORDER | LBS_NOTIFY | LBS_SORT),
        Item(WC_COMBOBOX, "", IDC_MODE, 80, 26, 60, 14, WS_TABSTOP | CBS_DROPDOWNLIST),
        Item(TRACKBAR_CLASS, "", IDC_LEVEL, 8, 72, 120, 20, WS_TABSTOP | TBS_HORZ),
        Item(WC_BUTTON, "OK", IDOK, 84, 100, 50, 14, WS_TABSTOP | BS_DEFPUSHBUTTON),
        Item(WC_BUTTON, "Cancel", IDCANCEL, 142, 100, 50, 14, WS_TABSTOP | BS_PUSHBUTTON),
    };
    return t;
}

// A dialog with one control for each kind of exchange under test. It also records what a refused
// OK leaves behind and what the slider reports, so that the tests can compare both afterwards.
class CSettingsDlg : public CDialog {
public:
    CSettingsDlg() : CDialog(IDD_SETTINGS) {}

    // The starting values matter: the cancel test expects them back, and the drag test starts from
    // level 40.
    float m_alpha = 0.5f;
    int m_show = 0;
    int m_name = -1;
    int m_mode = 0;
    int m_level = 40;
    std::vector<std::string> AfterOK;
    CListBox m_names;
    CComboBox m_modes;
    CSliderCtrl m_slider;
    std::vector<std::string> Scrolls;

protected:
    void DoDataExchange(CDataExchange* pDX) override {
        // OnInitDialog has already bound these three, so the DDX_Control calls find a window and
        // return at once.
        DDX_Control(pDX, IDC_NAMES, m_names);
        DDX_Control(pDX, IDC_MODE, m_modes);
        DDX_Control(pDX, IDC_LEVEL, m_slider);
        DDX_Text(pDX, IDC_ALPHA, m_alpha);
        // Stands right after the exchange of its field, so that a refusal goes back to the edit. A
        // refusal here also keeps the four members below from being read.
        DDV_MinMaxFloat(pDX, m_alpha, 0.0f, 1.0f);
        DDX_Check(pDX, IDC_SHOW, m_show);
        DDX_LBIndex(pDX, IDC_NAMES, m_name);
        DDX_CBIndex(pDX, IDC_MODE, m_mode);
        DDX_Slider(pDX, IDC_LEVEL, m_level);
    }
    BOOL OnInitDialog() override {
        // The lists are filled before the members are shown in them.
        m_names.SubclassDlgItem(IDC_NAMES, this);
        // Added out of order on purpose: the list has LBS_SORT and must show Alpha, alpha, beta,
        // gamma.
        for (const char* n : {"beta", "Alpha", "gamma", "alpha"})
            m_names.AddString(n);
        m_modes.SubclassDlgItem(IDC_MODE, this);
        // The combo box has no sort style, so Wire, Solid and Shaded keep the indexes 0, 1 and 2.
        for (const char* n : {"Wire", "Solid", "Shaded"})
            m_modes.AddString(n);
        m_slider.SubclassDlgItem(IDC_LEVEL, this);
        // Comes before the base call, which sets the slider to m_level.
        m_slider.SetRange(0, 100);
        // Called last because it loads the members, and a row or mode can be selected only once
        // its entry exists.
        return CDialog::OnInitDialog();
    }
    void OnOK() override {
        CDialog::OnOK();
        // After the base call, -1 in a modal run means that UpdateData refused and the dialog is
        // still open. The focus and selection are recorded now, before the next step types over
        // them.
        if (m_nModalResult == -1) {
            HWND edit = ::GetDlgItem(m_hWnd, IDC_ALPHA);
            // EM_GETSEL writes both ends of the selection through the two pointers.
            DWORD start = 0, end = 0;
            ::SendMessage(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
            AfterOK.push_back(std::string(::GetFocus() == edit ? "edit focused" : "focus elsewhere") +
                              ", selected " + std::to_string(start) + "-" + std::to_string(end) + " of '" +
                              win32::GetWindowText(edit) + "'");
        }
    }
    afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CWnd*) {
        Scrolls.push_back("scroll " + std::to_string(nSBCode) + " " + std::to_string(nPos));
    }
    afx_msg void OnReleased(NMHDR*, LRESULT* pResult) {
        // Reads the position from the control itself, as this notification carries none.
        Scrolls.push_back("released " + std::to_string(m_slider.GetPos()));
        *pResult = 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CSettingsDlg, CDialog)
ON_WM_HSCROLL()
ON_NOTIFY(NM_RELEASEDCAPTURE, IDC_LEVEL, OnReleased)
END_MESSAGE_MAP()

// Runs each step once the input of the step before it has been read, the way a person waits to see where
// the focus went before typing on (keys go to the window that has the focus when they are pressed).
class Steps {
public:
    explicit Steps(std::vector<std::function<void()>> steps) : FSteps(steps.begin(), steps.end()) {
        WNDCLASSEX wc;
        // The procedure holds this, so a Steps object has to stay in place until its window gets
        // no more messages.
        wc.lpfnWndProc = [this](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
            if (m == WM_APP) Next();
            return ::DefWindowProc(h, m, w, l);
        };
        wc.lpszClassName = "TestSteps";
        RegisterClassEx(&wc);
        // Made without WS_VISIBLE: the window exists just to receive WM_APP.
        FHwnd = CreateWindowEx(0, "TestSteps", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    }
    void Next() {
        if (FSteps.empty()) return;
        // Taken out of the queue before it runs, so a call that arrives while the step is still
        // running goes on to the next one and does not repeat it.
        auto step = FSteps.front();
        FSteps.pop_front();
        step();
        // Posted and not called directly, so control returns to the message loop between two
        // steps. After the last step one more message arrives and finds the queue empty.
        PostMessage(FHwnd, WM_APP, 0, 0);
    }

private:
    std::deque<std::function<void()>> FSteps;
    HWND FHwnd = nullptr;
};

class DialogTest : public win32::testing::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        // Runs before each test; registering the same id again simply replaces the template.
        CDialog::RegisterTemplate(AfxGetInstanceHandle(), IDD_SETTINGS, SettingsTemplate());
    }
};

// The first pass types 1.5, checks the box, moves to row 1 and mode 1 and steps the slider from 40
// to 41. Enter is then refused because 1.5 is above 1. The second pass types 0.25 over the
// selected text and is accepted.
TEST_F(DialogTest, ModalDialogKeepsAnOutOfRangeValueOutAndSavesTheFixedOne) {
    CSettingsDlg dlg;
    auto& responder = win32::GetResponder();
    // The edit has the focus first; Tab walks the other controls.
    Steps steps(
        {[] { win32::TypeText("1.5"), win32::KeyPress(VK_TAB); },
         [] { win32::KeyPress(VK_SPACE), win32::KeyPress(VK_TAB); },                          // check box
         [] { win32::KeyPress(VK_DOWN), win32::KeyPress(VK_DOWN), win32::KeyPress(VK_TAB); }, // 2nd row
         [] { win32::KeyPress(VK_DOWN), win32::KeyPress(VK_TAB); },                           // next mode
         [] { win32::KeyPress(VK_RIGHT), win32::KeyPress(VK_RETURN); }, // slider one step, OK
         // After the refusal the edit has the focus again with its text selected: typing replaces it.
         [] { win32::TypeText("0.25"), win32::KeyPress(VK_RETURN); }});
    // The steps have to start from inside the modal loop, as DoModal does not return until the
    // dialog has ended.
    responder.DriveModal([&] { steps.Next(); });
    // Arranged in advance, because the message box opens while DoModal is still running.
    responder.AnswerMessageBox(IDOK, "between 0 and 1");

    EXPECT_EQ(dlg.DoModal(), IDOK);
    // One entry, because only the first OK was refused; 0-3 covers all three characters of 1.5.
    EXPECT_THAT(dlg.AfterOK, ElementsAre("edit focused, selected 0-3 of '1.5'"));
    EXPECT_FLOAT_EQ(dlg.m_alpha, 0.25f);
    EXPECT_EQ(dlg.m_show, 1);
    // From no selection, the first Down chooses row 0 and the second row 1.
    EXPECT_EQ(dlg.m_name, 1);
    EXPECT_EQ(dlg.m_mode, 1);
    EXPECT_EQ(dlg.m_level, 41);
    // DoModal destroys the window before it returns, while the members keep their values.
    EXPECT_EQ(dlg.m_hWnd, nullptr);

    const auto& log = responder.Log();
    // Two waits were logged: the dialog's own loop and the message box opened inside it.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].Request.Kind, win32::WaitKind::ModalLoop);
    EXPECT_EQ(log[0].Request.Caption, "Settings");
    EXPECT_EQ(log[1].Request.Kind, win32::WaitKind::MessageBox);
    EXPECT_THAT(log[1].Request.Text, HasSubstr("Please enter a number between 0 and 1."));
}

// Changes the edit and the check box and then presses Escape. OnCancel ends the dialog without an
// exchange, so the members still hold their starting values.
TEST_F(DialogTest, EscapeCancelsWithNothingSaved) {
    CSettingsDlg dlg;
    Steps steps({[] { win32::TypeText("0.75"), win32::KeyPress(VK_TAB); },
                 [] { win32::KeyPress(VK_SPACE), win32::KeyPress(VK_ESCAPE); }});
    win32::GetResponder().DriveModal([&] { steps.Next(); });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_FLOAT_EQ(dlg.m_alpha, 0.5f);
    EXPECT_EQ(dlg.m_show, 0);
    EXPECT_EQ(dlg.m_level, 40);
}

TEST_F(DialogTest, TheSortedListOrdersIgnoringCaseAndKeepsEqualNamesInTheirOrder) {
    CSettingsDlg dlg;
    // Create runs OnInitDialog before it returns, so the list is already filled and no loop is
    // needed.
    ASSERT_TRUE(dlg.Create(IDD_SETTINGS));
    std::vector<std::string> rows;
    for (int i = 0; i < dlg.m_names.GetCount(); ++i) {
        CString s;
        dlg.m_names.GetText(i, s);
        rows.push_back(s.str());
    }
    // The two spellings compare as equal, and "Alpha" was added before "alpha".
    EXPECT_THAT(rows, ElementsAre("Alpha", "alpha", "beta", "gamma"));
    CString none;
    // The four rows are 0 to 3, so 7, 9, -2 and 4 all miss; 4 is the first index past the end.
    EXPECT_EQ(dlg.m_names.GetText(7, none), LB_ERR);
    EXPECT_EQ(dlg.m_names.SetCurSel(9), LB_ERR);
    EXPECT_EQ(dlg.m_names.SetItemData(-2, 5), LB_ERR);
    EXPECT_EQ(static_cast<LRESULT>(dlg.m_names.GetItemData(4)), LB_ERR);
    // Positions outside 0 to 100 are moved to the nearer end, 250 to 100 and -3 to 0.
    dlg.m_slider.SetPos(250);
    EXPECT_EQ(dlg.m_slider.GetPos(), 100);
    dlg.m_slider.SetPos(-3);
    EXPECT_EQ(dlg.m_slider.GetPos(), 0);
    // Destroyed while the control members still exist; left to the base destructor, the window
    // would go after them.
    dlg.DestroyWindow();
}

TEST_F(DialogTest, ARangeCheckNamesItsBoundsForEachType) {
    struct Case {
        const char* Text;
        // Called on a CDataExchange directly and not through UpdateData, which would catch the
        // exception that the test looks for.
        std::function<void(CDataExchange*, HWND)> Exchange;
        const char* Message; // empty: accepted
    };
    // Shared by the cases through reference captures. A range check sees the value its own case
    // has just read, as a failed DDX_Text throws before the check is reached.
    int i = 0;
    UINT u = 0;
    double d = 0;
    CString s;
    // Some cases fail in the parse and others in the check. "4294967296" is one above the largest
    // UINT and "2.5e400" overflows a double, while 12, 9 and -0.5 parse well and then miss their
    // bounds.
    const std::vector<Case> cases{
        {"12", [&](CDataExchange* dx, HWND) { DDX_Text(dx, IDC_ALPHA, i), DDV_MinMaxInt(dx, i, -5, 10); },
         "Please enter an integer between -5 and 10."},
        {"7", [&](CDataExchange* dx, HWND) { DDX_Text(dx, IDC_ALPHA, i), DDV_MinMaxInt(dx, i, -5, 10); }, ""},
        {"x7", [&](CDataExchange* dx, HWND) { DDX_Text(dx, IDC_ALPHA, i); }, "Please enter an integer."},
        {"-1", [&](CDataExchange* dx, HWND) { DDX_Text(dx, IDC_ALPHA, u); },
         "Please enter a positive integer."},
        {"4294967296", [&](CDataExchange* dx, HWND) { DDX_Text(dx, IDC_ALPHA, u); },
         "Please enter a positive integer."},
        {"9", [&](CDataExchange* dx, HWND) { DDX_Text(dx, IDC_ALPHA, u), DDV_MinMaxUInt(dx, u, 1, 8); },
         "Please enter an integer between 1 and 8."},
        {"2.5e400", [&](CDataExchange* dx, HWND) { DDX_Text(dx, IDC_ALPHA, d); }, "Please enter a number."},
        {"-0.5",
         [&](CDataExchange* dx, HWND) { DDX_Text(dx, IDC_ALPHA, d), DDV_MinMaxDouble(dx, d, 0, 2.5); },
         "Please enter a number between 0 and 2.5."},
        {"abcdef", [&](CDataExchange* dx, HWND) { DDX_Text(dx, IDC_ALPHA, s), DDV_MaxChars(dx, s, 4); },
         "Please enter no more than 4 characters."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        // A plain CDialog exchanges nothing by itself, so the text set below is the only input.
        CDialog dlg(IDD_SETTINGS);
        ASSERT_TRUE(dlg.Create(IDD_SETTINGS));
        HWND edit = ::GetDlgItem(dlg.m_hWnd, IDC_ALPHA);
        ::SetWindowText(edit, c.Text);
        // An answer is set up only for a case that is refused, since an accepted one opens no box.
        if (*c.Message) win32::GetResponder().AnswerMessageBox(IDOK, c.Message);
        CDataExchange dx(&dlg, TRUE);
        bool failed = false;
        try {
            c.Exchange(&dx, edit);
        } catch (const CUserException&) {
            failed = true;
        }
        EXPECT_EQ(failed, *c.Message != 0);
        if (failed) {
            // Fail has put the focus back in the refused field.
            EXPECT_EQ(::GetFocus(), edit);
        }
        dlg.DestroyWindow();
    }
}

TEST_F(DialogTest, AModelessSliderDraggedByTheMouseTellsEachPositionAndTheRelease) {
    CSettingsDlg dlg;
    ASSERT_TRUE(dlg.Create(IDD_SETTINGS));
    dlg.ShowWindow(SW_SHOW);
    HWND slider = dlg.m_slider.m_hWnd;
    CRect channel, thumb;
    dlg.m_slider.GetChannelRect(&channel);
    dlg.m_slider.GetThumbRect(&thumb);
    const int y = thumb.CenterPoint().y;
    // The right edge lies one past the last pixel, hence the -1 to find the middle one.
    const int x0 = (thumb.left + thumb.right - 1) / 2;
    // Turns a position into a pixel, and the 50 rounds to the nearest: in a channel 130 wide,
    // position 55 gives (7150 + 50) / 100 = 72 for an exact 71.5.
    auto xOf = [&](int pos) { return channel.left + (pos * channel.Width() + 50) / 100; };
    // Makes sure that the formula agrees with the control at the starting level 40 before the drag
    // relies on it.
    ASSERT_EQ(x0, xOf(40));

    // Moves waiting in the queue merge into the last one, so each is read before the next.
    win32::MouseDown(slider, win32::MouseButton::Left, x0, y);
    win32::MouseMove(slider, xOf(55), y);
    win32::ProcessMessages();
    win32::MouseMove(slider, xOf(70), y);
    win32::ProcessMessages();
    win32::MouseUp(slider, win32::MouseButton::Left, xOf(70), y);
    win32::ProcessMessages();

    // The entries with 55 and 70 follow the two moves, and the notification of the release comes
    // last with the final position.
    EXPECT_THAT(dlg.Scrolls,
                ElementsAre("scroll 5 55", "scroll 5 70", "scroll 4 70", "scroll 8 0", "released 70"));
    EXPECT_EQ(dlg.m_slider.GetPos(), 70);
    // The slider has to give up the mouse capture when the button is released.
    EXPECT_EQ(::GetCapture(), nullptr);
    dlg.DestroyWindow();
}

} // namespace

namespace {

// Converts a system colour to the pixel layout of the captured picture, so that the two can be
// compared directly.
uint32_t Pixel(COLORREF c) {
    return PixelRGB(GetRValue(c), GetGValue(c), GetBValue(c));
}

// Dark means a channel sum below 288, an average under 96: (100, 100, 80) sums to 280 and counts,
// (96, 96, 96) does not.
bool Dark(uint32_t p) {
    return PixelRed(p) + PixelGreen(p) + PixelBlue(p) < 3 * 96;
}

// The item's rectangle in the dialog's client coordinates.
CRect ItemRect(HWND dialog, int id) {
    // GetWindowRect answers in screen coordinates. A null source window means the screen, and the
    // rectangle is mapped as its two corner points.
    CRect r;
    ::GetWindowRect(::GetDlgItem(dialog, id), &r);
    ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// Right and bottom are excluded, as usual for rectangles, and each dark pixel adds 1.
int DarkPixels(const Picture& picture, const CRect& r) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            n += Dark(picture.Pixel(x, y));
    return n;
}

TEST_F(DialogTest, EachControlPaintsItsStateWhereItIs) {
    CSettingsDlg dlg;
    ASSERT_TRUE(dlg.Create(IDD_SETTINGS));
    HWND h = dlg.m_hWnd;
    dlg.m_alpha = 0.25f;
    dlg.m_name = 1;
    dlg.m_level = 40;
    // Create has already loaded the starting values, so the changed members need another exchange
    // to appear in the controls.
    dlg.UpdateData(FALSE);
    dlg.ShowWindow(SW_SHOW);
    win32::ProcessMessages();
    // Taken before the box is checked, to show that the dark pixels found later come from the
    // mark.
    const Picture unchecked = win32::CaptureClient(h);
    dlg.CheckDlgButton(IDC_SHOW, BST_CHECKED);
    win32::ProcessMessages();
    const Picture picture = win32::CaptureClient(h);
    WritePng(::testing::TempDir() + "settings_dialog.png", picture);

    const uint32_t face = Pixel(GetSysColor(COLOR_BTNFACE));
    // Buttons: the face round the text, the text dark in the middle.
    const CRect ok = ItemRect(h, IDOK);
    EXPECT_EQ(picture.Pixel(ok.left + 4, ok.CenterPoint().y), face);
    // The rectangle is shrunk to leave out the button's border, which could be dark too.
    EXPECT_GT(DarkPixels(picture, CRect(ok.left + 8, ok.top + 3, ok.right - 8, ok.bottom - 3)), 10);

    // The check mark appears in the box, which sits at the left of the check box.
    const CRect show = ItemRect(h, IDC_SHOW);
    // Centres a box 13 pixels high in the control: with a height of 21 it starts 4 pixels below
    // the top.
    const int boxTop = show.top + (show.Height() - 13) / 2;
    // The 7 by 7 pixels left when 3 are taken off each side of the box, so that its frame is not
    // counted.
    const CRect inside(show.left + 3, boxTop + 3, show.left + 10, boxTop + 10);
    EXPECT_EQ(DarkPixels(unchecked, inside), 0);
    EXPECT_GT(DarkPixels(picture, inside), 8);

    // The edit shows its text on white from the left.
    const CRect edit = ItemRect(h, IDC_ALPHA);
    EXPECT_GT(DarkPixels(picture, CRect(edit.left + 2, edit.top + 2, edit.left + 30, edit.bottom - 2)), 10);
    // Close to the right edge, beyond the short text 0.25, the background must show.
    EXPECT_EQ(picture.Pixel(edit.right - 4, edit.CenterPoint().y), Pixel(GetSysColor(COLOR_WINDOW)));

    // The chosen row is highlighted across the list, the others are not.
    const CRect list = ItemRect(h, IDC_NAMES);
    CRect client;
    ::GetClientRect(dlg.m_names.m_hWnd, &client);
    // The border is the same on both sides, so half the difference between window and client width
    // is its thickness.
    const int inset = (list.Width() - client.Width()) / 2;
    const int row = static_cast<int>(dlg.m_names.SendMessage(LB_GETITEMHEIGHT));
    // Near the right end of the row and past the short names, so the sample hits background and
    // not text.
    const int rx = list.left + inset + client.Width() - 3;
    // Samples the middle of row 1, one and a half row heights down; the next line samples row 0 at
    // half a height.
    EXPECT_EQ(picture.Pixel(rx, list.top + inset + row + row / 2), Pixel(GetSysColor(COLOR_HIGHLIGHT)));
    EXPECT_EQ(picture.Pixel(rx, list.top + inset + row / 2), Pixel(GetSysColor(COLOR_WINDOW)));

    // The slider's thumb stands where its position puts it, over the channel.
    const CRect slider = ItemRect(h, IDC_LEVEL);
    CRect thumb, channel;
    dlg.m_slider.GetThumbRect(&thumb);
    dlg.m_slider.GetChannelRect(&channel);
    const int centre = slider.left + channel.left + (40 * channel.Width() + 50) / 100;
    EXPECT_EQ(slider.left + thumb.CenterPoint().x, centre);
    // Where the thumb would stand at position 90, far enough from 40 for the bare channel to show.
    const int far = slider.left + channel.left + (90 * channel.Width() + 50) / 100;
    const int edgeY = slider.top + thumb.bottom - 1; // the thumb's shadowed lower edge
    EXPECT_TRUE(Dark(picture.Pixel(centre, edgeY)));
    EXPECT_EQ(picture.Pixel(far, edgeY), face);
    const int channelY = slider.top + channel.top;
    // The thumb covers the channel at its own position and shows the face colour there, while at
    // the far point the channel's edge is visible.
    EXPECT_EQ(picture.Pixel(centre, channelY), face);
    EXPECT_NE(picture.Pixel(far, channelY), face);
    dlg.DestroyWindow();
}

} // namespace
