// The progress window: what it shows as the work steps, a Cancel pressed by the person's script while the
// work runs, the callback's veto, and that only the window's own messages run in the middle of the work.
#include "platform/talmek/ProgressMonitor.h"

#include <gtest/gtest.h>

#include "platform/talmek/Frame3DData.h"
#include "platform/win32/Dialog.h"
#include "platform/win32/Input.h"
#include "platform/win32/Message.h"
#include "platform/win32/testing/HeadlessTest.h"

namespace {

class ProgressMonitorTest : public win32::testing::HeadlessTest {};

// Presses the window's Cancel button with the mouse, as the person would.
void PressCancel(const CProgressMonitor& monitor) {
    HWND button = GetDlgItem(monitor.GetWindow(), IDCANCEL);
    RECT r;
    GetClientRect(button, &r);
    win32::Click(button, win32::MouseButton::Left, r.right / 2, r.bottom / 2);
}

} // namespace

TEST_F(ProgressMonitorTest, TheWindowShowsTheTitleMessageAndStepsAndGoesWithTheMonitor) {
    HWND window = nullptr;
    {
        CProgressMonitor monitor(nullptr, L"Creating frames", nullptr, 5);
        window = monitor.GetWindow();
        ASSERT_TRUE(IsWindow(window));
        EXPECT_TRUE(IsWindowVisible(window));
        EXPECT_EQ(win32::GetWindowText(window), "Creating frames");
        EXPECT_EQ(win32::GetDlgItemText(window, CProgressMonitor::kProgressId), "0 of 5");
        monitor.SetMessage(L"Frame 1");
        EXPECT_TRUE(monitor.Step());
        EXPECT_TRUE(monitor.Step());
        EXPECT_EQ(win32::GetDlgItemText(window, CProgressMonitor::kMessageId), "Frame 1");
        EXPECT_EQ(win32::GetDlgItemText(window, CProgressMonitor::kProgressId), "2 of 5");
        EXPECT_TRUE(monitor.Step(9)); // never past the count
        EXPECT_EQ(monitor.GetPosition(), 5u);
        monitor.SetCount(0);
        EXPECT_EQ(monitor.GetProgressText(), AString(L"5"));
        EXPECT_FALSE(monitor.IsCancelled());
    }
    EXPECT_FALSE(IsWindow(window));
    // Without a queued answer the wait is logged and the work runs to its end.
    const auto& log = win32::GetResponder().Log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].Request.Kind, win32::WaitKind::ModalLoop);
    EXPECT_EQ(log[0].Request.Caption, "Creating frames");
    EXPECT_EQ(log[0].Request.Detail, "progress");
    EXPECT_FALSE(log[0].Answered);
}

TEST_F(ProgressMonitorTest, CancelPressedWhileTheWorkRunsStopsItAtThatStep) {
    CProgressMonitor* seen = nullptr;
    win32::GetResponder().DriveModal([&] { PressCancel(*seen); }, "Creating frames");
    CProgressMonitor monitor(nullptr, L"Creating frames", nullptr, 4);
    seen = &monitor;
    unsigned made = 0;
    while (made < 4) {
        ++made;
        if (!monitor.Step()) break;
    }
    EXPECT_EQ(made, 1u);
    EXPECT_TRUE(monitor.IsCancelled());
    EXPECT_FALSE(monitor.Step()); // stays cancelled
}

TEST_F(ProgressMonitorTest, TheCallbackSeesEachStepAndItsFalseCancels) {
    std::vector<std::pair<unsigned, unsigned>> calls;
    CProgressMonitor monitor(
        nullptr, L"Work",
        [&](unsigned done, unsigned count) {
            calls.emplace_back(done, count);
            return done < 2;
        },
        3);
    EXPECT_TRUE(monitor.Step());
    EXPECT_FALSE(monitor.Step());
    EXPECT_TRUE(monitor.IsCancelled());
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1], std::make_pair(2u, 3u));
}

TEST_F(ProgressMonitorTest, OtherWindowsMessagesWaitUntilTheWorkIsDone) {
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "ProgressOther";
    RegisterClass(&wc);
    HWND other = CreateWindow("ProgressOther", "other", WS_OVERLAPPEDWINDOW, 0, 0, 50, 50, nullptr, nullptr,
                              nullptr, nullptr);
    PostMessage(other, WM_USER + 5, 0, 0);
    {
        CProgressMonitor monitor(nullptr, L"Work", nullptr, 2);
        // Esc goes to the window with the focus: the monitor's own window takes it as Cancel.
        SetFocus(GetDlgItem(monitor.GetWindow(), IDCANCEL));
        win32::KeyPress(VK_ESCAPE);
        EXPECT_FALSE(monitor.Step());
    }
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, other, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_USER + 5u);
    DestroyWindow(other);
}

TEST(Frame3DData, AFreshRecordWidensNothing) {
    CFrame3DData record;
    EXPECT_FALSE(record.HasValueRange());
    EXPECT_FALSE(record.HasBox());
    EXPECT_EQ(record.m_frame, nullptr);
    record.m_valueMin = record.m_valueMax = 2;
    EXPECT_TRUE(record.HasValueRange());
}
