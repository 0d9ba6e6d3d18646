/*
 * Implements the clocks, the sleep and two calendar classes on std::chrono and the C time
 * functions. CTime keeps a time_t and asks the C library for its fields, while COleDateTime keeps
 * a day count as a double and does its own calendar arithmetic through DaysFromCivil and
 * CivilFromDays. Both fill a std::tm, which FormatTm turns into text. Failures travel as values:
 * -1 from a getter, an empty string from a format. A hook, while set, takes the place of the real
 * clock.
 */
#include "base/timeutil.h"

#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

namespace {

const std::chrono::steady_clock::time_point g_programStart = std::chrono::steady_clock::now();

// strftime of the platform, after turning the "#" flag of the original
// ("%#d": no leading zero) into glibc's "-" flag.
CString FormatTm(const char* format, const std::tm& tm)
{
    if (!format || !*format)
        return CString();
    std::string fmt;
    for (const char* p = format; *p; ++p) {
        fmt += *p;
        if (*p != '%' || !p[1])
            continue;
        if (p[1] == '#' && p[2]) {
            // Codes that print a padded number and so take the "-" flag; for other codes the "#"
            // is dropped, so "%#x" becomes "%x".
            static const char noZero[] = "dHIjmMSUwWy";
            bool numeric = false;
            for (const char* c = noZero; *c; ++c)
                numeric = numeric || *c == p[2];
            if (numeric)
                fmt += '-';
            fmt += p[2];
            p += 2;
        } else {
            // Copying both characters at once keeps the second % of "%%" from starting a code:
            // "%%#d" stays as it is.
            fmt += p[1];
            ++p;
        }
    }
    // strftime returns 0 both for a buffer that is too small and for an empty text, so the size
    // doubles up to 65536 before the result is taken as empty.
    for (size_t size = 256; size <= 65536; size *= 2) {
        std::vector<char> buf(size);
        const size_t n = std::strftime(buf.data(), buf.size(), fmt.c_str(), &tm);
        if (n > 0)
            return CString(buf.data(), static_cast<int>(n));
    }
    return CString();
}

// Days since 1970-01-01 of a civil date, proleptic Gregorian calendar.
long long DaysFromCivil(long long y, unsigned m, unsigned d)
{
    // Years start in March here, which puts the leap day last. 1970-01-01 falls in year 1969: era
    // 4, yoe 369, doy 306, doe 135080, and 4 * 146097 + 135080 - 719468 = 0.
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

void CivilFromDays(long long z, int& year, int& month, int& day)
{
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes the leap days out before dividing by 365. The last term matters on the final day of an
    // era: doe 146096 gives 145999 / 365 = 399, where 146000 / 365 would give 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long y = static_cast<long long>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(y + (month <= 2));
}

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// m must be 1..12 because it indexes the table; callers test the month first and rely on ||
// stopping there.
int DaysInMonth(int y, int m)
{
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

// Day 0 of the OLE dates, 1899-12-30, counted from 1970-01-01.
constexpr long long kOleEpochUnixDays = -25569;
// Largest and smallest values of years 100..9999.
constexpr double kOleMax = 2958465.99999;
// The fraction admits every second of the outermost days: 23:59:59 is about 0.999988 of a day, and
// 0.99999 still rounds to second 86399, so the top value cannot carry into year 10000.
constexpr double kOleMin = -657434.99999;

}  // namespace

namespace {
TickCountHook g_tickHook = nullptr;
}

DWORD GetTickCount()
{
    if (TickCountHook hook = g_tickHook)
        return hook();
    return static_cast<DWORD>(GetTickCount64());
}

void mivo_set_tick_hook(TickCountHook hook) { g_tickHook = hook; }

// Counts from the steady clock's own epoch and ignores the tick hook, so use differences between
// readings, not the value itself.
ULONGLONG GetTickCount64()
{
    using namespace std::chrono;
    return static_cast<ULONGLONG>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void Sleep(DWORD milliseconds)
{
    if (milliseconds == 0)
        std::this_thread::yield();
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

namespace {
MivoClockHook g_clockHook = nullptr;
}

void mivo_set_clock_hook(MivoClockHook hook)
{
    g_clockHook = hook;
}

long mivo_clock()
{
    if (g_clockHook)
        return g_clockHook();
    using namespace std::chrono;
    return static_cast<long>(duration_cast<milliseconds>(steady_clock::now() - g_programStart).count());
}

// ---- CTime --------------------------------------------------------------

CTime::CTime(int year, int month, int day, int hour, int minute, int second, int dst)
{
    // mktime would turn 29 February 2021 into 1 March without an error, so impossible fields are
    // stopped before it.
    if (year < 1900 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || hour < 0
        || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) {
        m_time = -1;
        return;
    }
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    // -1 leaves it to mktime to find out whether summer time applies.
    tm.tm_isdst = dst < 0 ? -1 : (dst > 0 ? 1 : 0);
    m_time = std::mktime(&tm);
}

CTime CTime::GetCurrentTime()
{
    return CTime(std::time(nullptr));
}

bool CTime::Local(std::tm& out) const
{
    return localtime_r(&m_time, &out) != nullptr;
}

int CTime::GetYear() const { std::tm t{}; return Local(t) ? t.tm_year + 1900 : -1; }
int CTime::GetMonth() const { std::tm t{}; return Local(t) ? t.tm_mon + 1 : -1; }
int CTime::GetDay() const { std::tm t{}; return Local(t) ? t.tm_mday : -1; }
int CTime::GetHour() const { std::tm t{}; return Local(t) ? t.tm_hour : -1; }
int CTime::GetMinute() const { std::tm t{}; return Local(t) ? t.tm_min : -1; }
int CTime::GetSecond() const { std::tm t{}; return Local(t) ? t.tm_sec : -1; }
int CTime::GetDayOfWeek() const { std::tm t{}; return Local(t) ? t.tm_wday + 1 : -1; }

CString CTime::Format(const char* format) const
{
    std::tm t{};
    return Local(t) ? FormatTm(format, t) : CString();
}

CString CTime::FormatGmt(const char* format) const
{
    std::tm t{};
    return gmtime_r(&m_time, &t) ? FormatTm(format, t) : CString();
}

// ---- COleDateTime -------------------------------------------------------

COleDateTime::COleDateTime(double date) : m_dt(date)
{
    // A number out of range stays in m_dt and only the status marks it, whereas a failed
    // SetDateTime puts m_dt back to 0.
    m_status = (std::isfinite(date) && date <= kOleMax && date >= kOleMin) ? valid : invalid;
}

COleDateTime::COleDateTime(int year, int month, int day, int hour, int minute, int second)
{
    SetDateTime(year, month, day, hour, minute, second);
}

COleDateTime::COleDateTime(std::time_t t)
{
    std::tm tm{};
    if (!localtime_r(&t, &tm)) {
        m_dt = 0.0;
        m_status = invalid;
        return;
    }
    SetDateTime(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
}

COleDateTime COleDateTime::GetCurrentTime()
{
    return COleDateTime(std::time(nullptr));
}

int COleDateTime::SetDateTime(int year, int month, int day, int hour, int minute, int second)
{
    if (year < 100 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)
        || hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) {
        m_dt = 0.0;
        m_status = invalid;
        return 1;
    }
    const long long days = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day))
        - kOleEpochUnixDays;
    const double time = (hour * 3600.0 + minute * 60.0 + second) / 86400.0;
    // The time of day moves the number away from zero on both sides: 1899-12-29 06:00 is day -1
    // and 0.25, stored as -1.25 and not -0.75.
    m_dt = days >= 0 ? static_cast<double>(days) + time : static_cast<double>(days) - time;
    m_status = valid;
    return 0;
}

bool COleDateTime::Split(std::tm& out) const
{
    // m_dt is public and SetStatus can change the status alone, so the range is tested again
    // before the casts below rely on it.
    if (m_status != valid || !std::isfinite(m_dt) || m_dt > kOleMax || m_dt < kOleMin)
        return false;
    // trunc and not floor: -1.25 must give day -1 with 0.25 left over, where floor would give -2.
    long long days = static_cast<long long>(std::trunc(m_dt));
    const double frac = std::fabs(m_dt - static_cast<double>(days));
    // Rounded because a time such as 13:05:09 has no exact binary fraction; cutting off could show
    // a second too few.
    long long secs = std::llround(frac * 86400.0);
    // For negative values the fraction runs forwards from midnight of the day
    // -n, so both signs give the calendar day "days" at "secs".
    if (secs >= 86400) {
        secs = 0;
        days += 1;
    }
    int y = 0, m = 0, d = 0;
    const long long unixDays = days + kOleEpochUnixDays;
    CivilFromDays(unixDays, y, m, d);
    out = std::tm{};
    out.tm_year = y - 1900;
    out.tm_mon = m - 1;
    out.tm_mday = d;
    out.tm_hour = static_cast<int>(secs / 3600);
    out.tm_min = static_cast<int>(secs / 60 % 60);
    out.tm_sec = static_cast<int>(secs % 60);
    // Day 0, 1970-01-01, was a Thursday, hence the 4. The remainder can be negative, hence the
    // first 7: day -25570 leaves -6, which becomes 5, a Friday.
    out.tm_wday = static_cast<int>(((unixDays % 7) + 7 + 4) % 7);
    out.tm_yday = static_cast<int>(unixDays - DaysFromCivil(y, 1, 1));
    out.tm_isdst = 0;
    return true;
}

// Each getter splits the value afresh, so a change to m_dt or the status shows at once.
int COleDateTime::GetYear() const { std::tm t{}; return Split(t) ? t.tm_year + 1900 : -1; }
int COleDateTime::GetMonth() const { std::tm t{}; return Split(t) ? t.tm_mon + 1 : -1; }
int COleDateTime::GetDay() const { std::tm t{}; return Split(t) ? t.tm_mday : -1; }
int COleDateTime::GetHour() const { std::tm t{}; return Split(t) ? t.tm_hour : -1; }
int COleDateTime::GetMinute() const { std::tm t{}; return Split(t) ? t.tm_min : -1; }
int COleDateTime::GetSecond() const { std::tm t{}; return Split(t) ? t.tm_sec : -1; }
int COleDateTime::GetDayOfWeek() const { std::tm t{}; return Split(t) ? t.tm_wday + 1 : -1; }
int COleDateTime::GetDayOfYear() const { std::tm t{}; return Split(t) ? t.tm_yday + 1 : -1; }

CString COleDateTime::Format(const char* format) const
{
    std::tm t{};
    return Split(t) ? FormatTm(format, t) : CString();
}
