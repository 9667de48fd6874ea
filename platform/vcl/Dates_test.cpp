// Dates: the calendar arithmetic, the short date format both ways, and today's date on the virtual clock.
#include <gtest/gtest.h>

#include "platform/vcl/SysUtils.h"
#include "platform/win32/Clock.h"
#include "platform/win32/testing/HeadlessTest.h"

namespace vcl {
namespace {

// Day 0 is 1899-12-30, which puts 1900-01-01 at 2.
TEST(Dates, EncodeAndDecodeAgree) {
    EXPECT_EQ(EncodeDate(1899, 12, 30), 0.0);
    EXPECT_EQ(EncodeDate(1900, 1, 1), 2.0);
    EXPECT_EQ(EncodeDate(2024, 2, 10), 45332.0);
    // The last two values are the ends of the range, 9999-12-31 and 0001-01-01; days before day 0
    // are negative.
    for (const TDateTime d : {1.0, 45332.0, 45351.0, 2958465.0, -693593.0}) {
        int32_t y, m, day;
        DecodeDate(d, y, m, day);
        EXPECT_EQ(EncodeDate(y, m, day), d);
    }
    // DayOfWeek counts from Sunday as 1, while wDayOfWeek in the clock test below counts from 0,
    // so the same Saturday is 7 here and 6 there.
    EXPECT_EQ(DayOfWeek(EncodeDate(2024, 2, 10)), 7); // a Saturday
    EXPECT_EQ(DayOfWeek(EncodeDate(2024, 2, 1)), 5);  // a Thursday
    EXPECT_EQ(DaysInAMonth(2024, 2), 29);
    // A century year is a leap year only when 400 divides it: 1900 is not, 2000 is.
    EXPECT_EQ(DaysInAMonth(1900, 2), 28);
    EXPECT_EQ(DaysInAMonth(2000, 2), 29);
    EXPECT_THROW(EncodeDate(2023, 2, 29), EConvertError);
}

TEST(Dates, TheShortDateFormatReadsOnlyRealDates) {
    // The time is the fraction of the day, so 12:00 adds 0.5 and 06:00:00 adds 0.25. Value is read
    // only for valid rows.
    struct Case {
        const char* Text;
        bool Valid;
        double Value;
    } cases[] = {
        {"2024-02-10", true, 45332.0},
        {" 2024-02-29 ", true, 45351.0},
        {"2024-02-10 12:00", true, 45332.5},
        {"2024-02-10 06:00:00", true, 45332.25},
        {"2023-02-29", false, 0},
        {"1900-02-29", false, 0},
        {"2024-13-01", false, 0},
        {"2024-04-31", false, 0},
        {"2024-2-10", false, 0},
        {"2024/02/10", false, 0},
        {"2024-02-10x", false, 0},
        {"2024-02-10 24:00", false, 0},
        {"", false, 0},
        {"日期", false, 0},
    };
    for (const Case& c : cases) {
        TDateTime v = -1;
        EXPECT_EQ(TryStrToDateTime(c.Text, v), c.Valid) << c.Text;
        if (c.Valid) {
            EXPECT_DOUBLE_EQ(v, c.Value) << c.Text;
            EXPECT_DOUBLE_EQ(StrToDateTime(c.Text), c.Value);
        } else {
            EXPECT_THROW(StrToDateTime(c.Text), EConvertError) << c.Text;
        }
    }
    // 0.75 of a day is 18 hours; DateToStr leaves the fraction out.
    EXPECT_EQ(DateToStr(45332.75), "2024-02-10");
    EXPECT_EQ(DateTimeToStr(45332.75), "2024-02-10 18:00:00");
    EXPECT_EQ(DateToStr(EncodeDate(33, 1, 2)), "0033-01-02");
    // StrToDate refuses the time part that StrToDateTime takes above.
    EXPECT_THROW(StrToDate("2024-02-10 12:00"), EConvertError);
}

class DateClockTest : public win32::testing::HeadlessTest {};

TEST_F(DateClockTest, TodayFollowsTheVirtualClockFromTheDateATestSets) {
    SYSTEMTIME start;
    start.wYear = 2024;
    start.wMonth = 2;
    start.wDay = 10;
    start.wHour = 23;
    start.wMinute = 59;
    win32::SetVirtualLocalTime(start);
    EXPECT_EQ(Date(), 45332.0);
    SYSTEMTIME t;
    GetLocalTime(&t);
    EXPECT_EQ(t.wDayOfWeek, 6);
    EXPECT_EQ(t.wMinute, 59);
    // One minute carries 23:59 over midnight. A minute is 1/1440 of a day, which has no exact
    // binary form, hence the tolerance on Now().
    win32::Advance(60 * 1000);
    EXPECT_EQ(DateToStr(Date()), "2024-02-11");
    EXPECT_NEAR(Now(), 45333.0, 1e-9);
    // The date set above does not outlive a reset: the virtual clock begins again at 2000-01-01.
    win32::ResetWindowSystem();
    win32::UseVirtualClock();
    EXPECT_EQ(DateToStr(Date()), "2000-01-01");
}

} // namespace
} // namespace vcl
