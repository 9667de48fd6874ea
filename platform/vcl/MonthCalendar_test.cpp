// The month calendar on a virtual date: its page at computed cells, the hit codes the popups read, and
// clicks that turn the page or pick a day.
#include <gtest/gtest.h>

#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/win32/Capture.h"
#include "platform/win32/Input.h"
#include "platform/win32/Message.h"
#include "platform/win32/testing/HeadlessTest.h"

namespace vcl {
namespace {

uint32_t Pixel(COLORREF c) {
    return PixelRGB(GetRValue(c), GetGValue(c), GetBValue(c));
}

TPoint Middle(const TRect& r) {
    return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
}

class MonthCalendarTest : public win32::testing::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        SYSTEMTIME today;
        today.wYear = 2024;
        today.wMonth = 2;
        today.wDay = 10;
        today.wHour = 9;
        win32::SetVirtualLocalTime(today);
        form = CreateOwned<TForm>(nullptr);
        form->SetBounds(0, 0, 300, 300);
        cal = new TMonthCalendar(form.get());
        cal->SetParent(form.get());
        // The fixed-advance test face: cells of 20 x 16, a title of 24.
        cal->Font()->SetName("Test Fixed");
        cal->Font()->SetHeight(-12);
        RECT r{};
        MonthCal_GetMinReqRect(cal->Handle(), &r);
        cal->SetBounds(10, 10, r.right, r.bottom);
        form->Show();
        win32::ProcessMessages();
    }
    void TearDown() override {
        form.reset();
        HeadlessTest::TearDown();
    }
    UINT Hit(TPoint p) {
        MCHITTESTINFO info;
        info.pt = {p.X, p.Y};
        return MonthCal_HitTest(cal->Handle(), &info);
    }
    TOwnedPtr<TForm> form;
    TMonthCalendar* cal = nullptr;
};

TEST_F(MonthCalendarTest, FebruaryOfTheVirtualDateAtComputedCells) {
    EXPECT_EQ(DateToStr(cal->Date()), "2024-02-10");
    EXPECT_EQ(cal->ClientRect(), Rect(0, 0, 2 * 4 + 7 * 20, 24 + 16 + 2 + 6 * 16 + 4));
    const Picture p = win32::CaptureClient(cal->Handle());
    const uint32_t window = Pixel(GetSysColor(COLOR_WINDOW)),
                   caption = Pixel(GetSysColor(COLOR_ACTIVECAPTION));
    // The title band with its text in the middle ("2024年2月": five bytes of 6 pixels and two characters of
    // 12, 54 pixels from x = 74 - 27), each character a box from its second column.
    EXPECT_EQ(p.Pixel(30, 2), caption);
    EXPECT_NE(p.Pixel(74 - 27 + 1, 10), caption);
    EXPECT_EQ(p.Pixel(74 - 27 - 2, 10), caption);
    // February 2024 starts on a Thursday: the page starts on Sunday 28 January.
    EXPECT_EQ(DateToStr(cal->CellDate(0, 0)), "2024-01-28");
    for (int day = 1; day <= 29; ++day) {
        const int index = 4 + day - 1;
        const TRect cell = cal->DayCellRect(index / 7, index % 7);
        EXPECT_EQ(cal->CellDate(index / 7, index % 7), EncodeDate(2024, 2, day));
        EXPECT_EQ(cell, Rect(4 + (index % 7) * 20, 42 + (index / 7) * 16, 4 + (index % 7) * 20 + 20,
                             42 + (index / 7) * 16 + 16));
        // The number's first digit box: one digit (6 px) or two (12 px) centred in the cell.
        const int width = day < 10 ? 6 : 12;
        const int x = cell.Left + (20 - width) / 2 + 1, y = cell.Top + 2 + 3;
        if (day != 10) {
            EXPECT_EQ(p.Pixel(x, y), 0x000000u) << day;
            EXPECT_EQ(p.Pixel(cell.Left + 1, cell.Top + 1), window) << day;
        }
    }
    // The 10th is selected and today: highlight inside a red frame, its number in the highlight text.
    const TRect tenth = cal->DayCellRect(1, 6);
    EXPECT_EQ(p.Pixel(tenth.Left, tenth.Top), 0xFF0000u);
    EXPECT_EQ(p.Pixel(tenth.Left + 1, tenth.Top + 1), Pixel(GetSysColor(COLOR_HIGHLIGHT)));
    EXPECT_EQ(p.Pixel(tenth.Left + 5, tenth.Top + 5), 0xFFFFFFu);
    // Days of the months around in the grey text colour.
    const TRect jan28 = cal->DayCellRect(0, 0);
    EXPECT_EQ(p.Pixel(jan28.Left + 5, jan28.Top + 5), Pixel(GetSysColor(COLOR_GRAYTEXT)));
}

TEST_F(MonthCalendarTest, HitCodesOfEachPart) {
    struct Case {
        TPoint Point;
        UINT Code;
    } cases[] = {
        {Middle(cal->DayCellRect(1, 6)), 0x20001},   // a day of the month
        {Middle(cal->DayCellRect(0, 0)), 0x2020001}, // a day of the month before
        {Middle(cal->DayCellRect(5, 6)), 0x1020001}, // and after
        {Middle(cal->NextButtonRect()), 0x1010003},
        {Middle(cal->PrevButtonRect()), 0x2010003},
        {{74, 12}, 0x10000}, // the rest of the title
        {Middle(cal->DayNamesRect()), 0x20002},
        {{cal->DayNamesRect().Left + 3, 40}, 0}, // the line under the day names
        {{1, 60}, 0},                            // the margin
        {{300, 300}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Hit(c.Point), c.Code) << c.Point.X << "," << c.Point.Y;
    MCHITTESTINFO info;
    const TPoint p = Middle(cal->DayCellRect(2, 3));
    info.pt = {p.X, p.Y};
    MonthCal_HitTest(cal->Handle(), &info);
    EXPECT_EQ(info.st.wDay, 14);
    EXPECT_EQ(info.st.wMonth, 2);
}

TEST_F(MonthCalendarTest, ClicksTurnThePageOrPickADay) {
    const TPoint next = Middle(cal->NextButtonRect());
    win32::Click(cal->Handle(), win32::MouseButton::Left, next.X, next.Y);
    win32::ProcessMessages();
    EXPECT_EQ(cal->ViewMonth(), 3);
    EXPECT_EQ(DateToStr(cal->Date()), "2024-02-10"); // the date stays
    EXPECT_EQ(DateToStr(cal->CellDate(0, 0)), "2024-02-25");
    // March 2024 starts on a Friday: the 5th is a Tuesday in the first week.
    const TPoint fifth = Middle(cal->DayCellRect(1, 2));
    win32::Advance(1000);
    win32::Click(cal->Handle(), win32::MouseButton::Left, fifth.X, fifth.Y);
    win32::ProcessMessages();
    EXPECT_EQ(DateToStr(cal->Date()), "2024-03-05");
    const TPoint prev = Middle(cal->PrevButtonRect());
    for (int i = 0; i < 3; ++i) {
        win32::Advance(1000);
        win32::Click(cal->Handle(), win32::MouseButton::Left, prev.X, prev.Y);
        win32::ProcessMessages();
    }
    EXPECT_EQ(cal->ViewYear(), 2023);
    EXPECT_EQ(cal->ViewMonth(), 12);
    cal->SetFocus();
    win32::KeyPress(VK_NEXT);
    win32::KeyPress(VK_RIGHT);
    win32::ProcessMessages();
    EXPECT_EQ(DateToStr(cal->Date()), "2024-04-06");
    SYSTEMTIME t{};
    t.wYear = 2024;
    t.wMonth = 2;
    t.wDay = 30; // no such day
    EXPECT_FALSE(MonthCal_SetCurSel(cal->Handle(), &t));
    MonthCal_GetCurSel(cal->Handle(), &t);
    EXPECT_EQ(t.wDay, 6);
}

} // namespace
} // namespace vcl
