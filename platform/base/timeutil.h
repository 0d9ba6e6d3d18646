// Clocks, sleeping and calendar times.
#pragma once

#include <ctime>

#include "base/CString.h"
#include "base/wintypes.h"

// Milliseconds of a steady clock (wall time, never CPU time); wraps after
// about 49.7 days like the original.
DWORD GetTickCount();
ULONGLONG GetTickCount64();
// Tests replace the clock that GetTickCount reads (nullptr restores the real one); the
// programs never set it.
using TickCountHook = DWORD (*)();
void mivo_set_tick_hook(TickCountHook hook);
void Sleep(DWORD milliseconds);

// clock() as the original platform gives it: wall-clock milliseconds since
// the program started (the C library's clock() here counts CPU time in
// microseconds). Model code calls mivo_clock wherever it uses clock().
#define MIVO_CLOCKS_PER_SEC 1000
long mivo_clock();
// Tests replace the clock that mivo_clock reads (nullptr restores the real one);
// the programs never set it.
using MivoClockHook = long (*)();
void mivo_set_clock_hook(MivoClockHook hook);

// A point in time in whole seconds, shown in local time.
class CTime {
public:
    CTime() = default;
    CTime(std::time_t t) : m_time(t) {}
    // Local time; an impossible date gives the time -1.
    CTime(int year, int month, int day, int hour, int minute, int second, int dst = -1);

    static CTime GetCurrentTime();

    std::time_t GetTime() const { return m_time; }
    int GetYear() const;
    int GetMonth() const;      // 1..12
    int GetDay() const;        // 1..31
    int GetHour() const;
    int GetMinute() const;
    int GetSecond() const;
    int GetDayOfWeek() const;  // 1 = Sunday .. 7 = Saturday

    // strftime codes, in local time / UTC. "%#d" and the other "#" flags of
    // the original platform (no leading zero) are accepted.
    CString Format(const char* format) const;
    CString FormatGmt(const char* format) const;

    friend bool operator==(const CTime& a, const CTime& b) { return a.m_time == b.m_time; }
    friend bool operator!=(const CTime& a, const CTime& b) { return a.m_time != b.m_time; }
    friend bool operator<(const CTime& a, const CTime& b) { return a.m_time < b.m_time; }
    friend bool operator>(const CTime& a, const CTime& b) { return a.m_time > b.m_time; }
    friend bool operator<=(const CTime& a, const CTime& b) { return a.m_time <= b.m_time; }
    friend bool operator>=(const CTime& a, const CTime& b) { return a.m_time >= b.m_time; }

private:
    bool Local(std::tm& out) const;
    std::time_t m_time = 0;
};

// A date and time as days since 1899-12-30 00:00 (the fraction is the time of
// day; for dates before that day the fraction still counts forwards from
// midnight: -1.25 is 1899-12-29 06:00). Years 100..9999.
class COleDateTime {
public:
    enum DateTimeStatus { valid = 0, invalid = 1, null = 2 };

    COleDateTime() = default;
    COleDateTime(double date);
    COleDateTime(int year, int month, int day, int hour, int minute, int second);
    // From a time_t, in local time.
    COleDateTime(std::time_t t);

    static COleDateTime GetCurrentTime();

    // 0 on success; an impossible date makes the value invalid and gives 1.
    int SetDateTime(int year, int month, int day, int hour, int minute, int second);
    int SetDate(int year, int month, int day) { return SetDateTime(year, month, day, 0, 0, 0); }
    int SetTime(int hour, int minute, int second) { return SetDateTime(1899, 12, 30, hour, minute, second); }
    void SetStatus(DateTimeStatus s) { m_status = s; }
    DateTimeStatus GetStatus() const { return m_status; }

    // -1 when the value is not valid.
    int GetYear() const;
    int GetMonth() const;
    int GetDay() const;
    int GetHour() const;
    int GetMinute() const;
    int GetSecond() const;
    int GetDayOfWeek() const;  // 1 = Sunday .. 7 = Saturday
    int GetDayOfYear() const;  // 1 = 1 January

    // strftime codes; an invalid value gives an empty text.
    CString Format(const char* format) const;

    operator double() const { return m_dt; }

    friend bool operator==(const COleDateTime& a, const COleDateTime& b) { return a.m_dt == b.m_dt; }
    friend bool operator!=(const COleDateTime& a, const COleDateTime& b) { return a.m_dt != b.m_dt; }
    friend bool operator<(const COleDateTime& a, const COleDateTime& b) { return a.m_dt < b.m_dt; }
    friend bool operator>(const COleDateTime& a, const COleDateTime& b) { return a.m_dt > b.m_dt; }

    double m_dt = 0.0;
    DateTimeStatus m_status = valid;

private:
    bool Split(std::tm& out) const;
};
