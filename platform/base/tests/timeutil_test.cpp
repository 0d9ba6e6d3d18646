/*
 * Tests the clocks against a real sleep of 120 ms and the two date classes against known values,
 * converting in both directions. No clock hook is set here, so the readings come from the real
 * clocks and are checked against limits, not exact values. Refused input is tested too, through
 * return codes, status and the values that stand for failure.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>

#include "base/timeutil.h"

namespace {

TEST(Clocks, CountWallTimeInMilliseconds)
{
    const DWORD tick0 = GetTickCount();
    const long clock0 = mivo_clock();
    const std::clock_t cpu0 = std::clock();
    Sleep(120);
    const DWORD tick1 = GetTickCount();
    const long clock1 = mivo_clock();
    // Sleeping uses no CPU: a CPU-time clock would hardly move.
    // Milliseconds: a clock in microseconds would count 120 000, one in centiseconds 12.
    EXPECT_GE(tick1 - tick0, 115u);
    // A full minute leaves room for a busy machine and still fails a clock that counts
    // microseconds.
    EXPECT_LT(tick1 - tick0, 60000u);
    EXPECT_GE(clock1 - clock0, 115);
    EXPECT_LT(clock1 - clock0, 60000);
    // std::clock counts CPU time here, so this shows that Sleep waits without spinning.
    EXPECT_LT(static_cast<double>(std::clock() - cpu0) / CLOCKS_PER_SEC, 0.1);
    EXPECT_GE(clock0, 0);
    EXPECT_EQ(MIVO_CLOCKS_PER_SEC, 1000);
    // Zero takes the yield branch of Sleep; the test asks only that it returns.
    Sleep(0);
}

TEST(OleDateTime, DaysSince18991230)
{
    struct Case {
        int y, mo, d, h, mi, s;
        double value;
    };
    const Case cases[] = {
        {1899, 12, 30, 0, 0, 0, 0.0},
        {1899, 12, 31, 0, 0, 0, 1.0},
        {1900, 1, 1, 0, 0, 0, 2.0},
        {1900, 3, 1, 0, 0, 0, 61.0},  // 1900 is no leap year
        {1899, 12, 29, 6, 0, 0, -1.25},  // before day 0 the time still runs forwards
        {1899, 12, 30, 18, 0, 0, 0.75},
        {1970, 1, 1, 0, 0, 0, 25569.0},
        {2000, 2, 29, 12, 0, 0, 36585.5},
        {100, 1, 1, 0, 0, 0, -657434.0},
        {9999, 12, 31, 0, 0, 0, 2958465.0},
    };
    // Each row is tested both ways against the fixed number, so an error shared by the two
    // conversions cannot cancel out.
    for (const Case& c : cases) {
        COleDateTime t(c.y, c.mo, c.d, c.h, c.mi, c.s);
        EXPECT_EQ(t.GetStatus(), COleDateTime::valid);
        EXPECT_DOUBLE_EQ(t.m_dt, c.value) << c.y << "-" << c.mo << "-" << c.d;
        const COleDateTime back(c.value);
        EXPECT_EQ(back.GetYear(), c.y) << c.value;
        EXPECT_EQ(back.GetMonth(), c.mo) << c.value;
        EXPECT_EQ(back.GetDay(), c.d) << c.value;
        EXPECT_EQ(back.GetHour(), c.h) << c.value;
        EXPECT_EQ(back.GetMinute(), c.mi) << c.value;
        EXPECT_EQ(back.GetSecond(), c.s) << c.value;
    }
    // A value a hair below midnight rounds to the next day, not to 23:59:60.
    const COleDateTime almost(36585.0 - 1e-9);
    // Day 36585 is 29 February 2000, although the value itself still lies in the 28th.
    EXPECT_EQ(almost.GetDay(), 29);
    EXPECT_EQ(almost.GetHour(), 0);
    EXPECT_EQ(almost.GetSecond(), 0);
    const COleDateTime t(2000, 1, 1, 13, 5, 9);
    EXPECT_EQ(t.GetDayOfWeek(), 7);  // a Saturday
    EXPECT_EQ(COleDateTime(2000, 12, 31, 0, 0, 0).GetDayOfYear(), 366);
    EXPECT_EQ(COleDateTime(-1.25).GetDayOfWeek(), 6);  // 1899-12-29, a Friday
    EXPECT_EQ(t.Format("%Y-%m-%d %H:%M:%S"), CString("2000-01-01 13:05:09"));
    // %y has no # and keeps its zero, giving 00, while the flagged day and month lose theirs.
    EXPECT_EQ(t.Format("%#d/%#m/%y %#H"), CString("1/1/00 13"));
    EXPECT_EQ(t.Format(""), CString(""));
}

TEST(OleDateTime, ImpossibleDatesAreInvalid)
{
    // One object goes through failures and then a success, so SetDateTime must also clear an
    // earlier invalid status.
    COleDateTime t;
    EXPECT_EQ(t.SetDateTime(2001, 2, 29, 0, 0, 0), 1);
    EXPECT_EQ(t.GetStatus(), COleDateTime::invalid);
    EXPECT_EQ(t.GetYear(), -1);
    EXPECT_EQ(t.Format("%Y"), CString(""));
    EXPECT_EQ(t.SetDateTime(2001, 13, 1, 0, 0, 0), 1);
    // Years start at 100, so 99 is refused and not read as 1999.
    EXPECT_EQ(t.SetDateTime(99, 1, 1, 0, 0, 0), 1);
    EXPECT_EQ(t.SetDateTime(2001, 1, 1, 24, 0, 0), 1);
    EXPECT_EQ(t.SetDateTime(2004, 2, 29, 23, 59, 59), 0);
    EXPECT_EQ(t.GetStatus(), COleDateTime::valid);
    // A constructor cannot return a code, so the status carries the failure.
    EXPECT_EQ(COleDateTime(1e9).GetStatus(), COleDateTime::invalid);
    EXPECT_EQ(COleDateTime(std::nan("")).GetStatus(), COleDateTime::invalid);
}

TEST(OleDateTime, CurrentTimeAgreesWithTheSystemClock)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const COleDateTime t = COleDateTime::GetCurrentTime();
    EXPECT_EQ(t.GetYear(), local.tm_year + 1900);
    EXPECT_EQ(t.GetDayOfYear(), local.tm_yday + 1);
    const CTime c = CTime::GetCurrentTime();
    // c is read after now, so the seconds may have moved on a little.
    EXPECT_LE(std::llabs(static_cast<long long>(c.GetTime() - now)), 2);
}

TEST(Time, LocalFieldsAndFormat)
{
    const CTime t(2021, 3, 4, 5, 6, 7);
    EXPECT_EQ(t.GetYear(), 2021);
    EXPECT_EQ(t.GetMonth(), 3);
    EXPECT_EQ(t.GetDay(), 4);
    EXPECT_EQ(t.GetHour(), 5);
    EXPECT_EQ(t.GetMinute(), 6);
    EXPECT_EQ(t.GetSecond(), 7);
    EXPECT_EQ(t.GetDayOfWeek(), 5);  // a Thursday
    EXPECT_EQ(t.Format("%04Y-%m-%d/%H:%M:%S"), CString("2021-03-04/05:06:07"));
    EXPECT_EQ(t.Format("%#m/%#d"), CString("3/4"));
    // UTC is used because the local text for time 0 depends on the time zone.
    EXPECT_EQ(CTime(0).FormatGmt("%Y-%m-%d %H:%M:%S"), CString("1970-01-01 00:00:00"));
    // mktime alone would carry these two over, to 1 March and to 01:00.
    EXPECT_EQ(CTime(2021, 2, 29, 0, 0, 0).GetTime(), -1);
    EXPECT_EQ(CTime(2021, 1, 1, 0, 60, 0).GetTime(), -1);
    EXPECT_LT(CTime(2021, 1, 1, 0, 0, 0), t);
}

}  // namespace
