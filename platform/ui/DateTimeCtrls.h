// The month calendar ("SysMonthCal32") and the date-and-time picker ("SysDateTimePick32"),
// with their data exchange for COleDateTime and CTime values.
#pragma once

#include "ui/CommCtrl.h"
#include "ui/Dialog.h"
#include "base/timeutil.h"

// wDayOfWeek, 0 for Sunday, stands before wDay; a positional initialiser has to follow that order.
struct SYSTEMTIME
{
    WORD wYear;
    WORD wMonth;
    WORD wDayOfWeek;
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
};
typedef SYSTEMTIME* LPSYSTEMTIME;

inline constexpr const char* MONTHCAL_CLASS = "SysMonthCal32";
inline constexpr const char* DATETIMEPICK_CLASS = "SysDateTimePick32";

inline constexpr UINT MCM_FIRST = 0x1000;
inline constexpr UINT MCM_GETCURSEL = MCM_FIRST + 1;
inline constexpr UINT MCM_SETCURSEL = MCM_FIRST + 2;
inline constexpr UINT MCM_GETMINREQRECT = MCM_FIRST + 9;
// A negative code held in an unsigned type: adding 4 gives -746 for MCN_SELECT, wrapped into UINT,
// so compare codes as UINT.
inline constexpr UINT MCN_FIRST = static_cast<UINT>(-750);
inline constexpr UINT MCN_SELCHANGE = MCN_FIRST + 1;
inline constexpr UINT MCN_SELECT = MCN_FIRST + 4;

// The same base as MCM_FIRST: 0x1001 asks a calendar for its selection and a picker for its value,
// so the receiving class decides the meaning.
inline constexpr UINT DTM_FIRST = 0x1000;
inline constexpr UINT DTM_GETSYSTEMTIME = DTM_FIRST + 1;
inline constexpr UINT DTM_SETSYSTEMTIME = DTM_FIRST + 2;
// Success is 0 here; testing the answer for truth would turn it round.
inline constexpr DWORD GDT_VALID = 0;
inline constexpr DWORD GDT_NONE = 1;
inline constexpr DWORD GDT_ERROR = static_cast<DWORD>(-1);
inline constexpr UINT DTN_FIRST = static_cast<UINT>(-760);
inline constexpr UINT DTN_DATETIMECHANGE = DTN_FIRST + 1;

inline constexpr DWORD DTS_UPDOWN = 0x0001;
inline constexpr DWORD DTS_SHOWNONE = 0x0002;
inline constexpr DWORD DTS_SHORTDATEFORMAT = 0x0000;
inline constexpr DWORD DTS_LONGDATEFORMAT = 0x0004;
// Includes the DTS_UPDOWN bit, so test for it against the whole value.
inline constexpr DWORD DTS_TIMEFORMAT = 0x0009;
inline constexpr DWORD DTS_RIGHTALIGN = 0x0020;

// A month calendar's selection notice (MCN_SELECT, MCN_SELCHANGE).
struct NMSELCHANGE
{
    // First, so a pointer to the header is also a pointer to the whole notice.
    NMHDR nmhdr;
    SYSTEMTIME stSelStart;
    SYSTEMTIME stSelEnd;
};

// Conversions; FALSE for a value that is not a valid date.
BOOL SystemTimeFromOle(const COleDateTime& value, SYSTEMTIME& out);
BOOL OleFromSystemTime(const SYSTEMTIME& st, COleDateTime& out);

// The using declaration keeps CWnd's other Create overloads visible, which the Create declared
// here would otherwise hide.
class CMonthCalCtrl : public CWnd
{
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    using CWnd::Create;
    BOOL SetCurSel(const COleDateTime& date);
    BOOL SetCurSel(const SYSTEMTIME* date);
    BOOL GetCurSel(COleDateTime& date) const;
    BOOL GetCurSel(LPSYSTEMTIME date) const;
    // The smallest rectangle that shows one whole month.
    BOOL GetMinReqRect(RECT* rect) const;
    // Sizes the control to its smallest rectangle.
    BOOL SizeMinReq(BOOL repaint = TRUE);
};

class CDateTimeCtrl : public CWnd
{
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    using CWnd::Create;
    BOOL SetTime(const COleDateTime& value);
    BOOL SetTime(const CTime& value);
    BOOL SetTime(const SYSTEMTIME* value);
    // Answers TRUE for success, while the two overloads below answer GDT_VALID, which is 0.
    BOOL GetTime(COleDateTime& value) const;
    DWORD GetTime(CTime& value) const;
    DWORD GetTime(LPSYSTEMTIME value) const;
};

void DDX_DateTimeCtrl(CDataExchange* pDX, int id, COleDateTime& value);
void DDX_DateTimeCtrl(CDataExchange* pDX, int id, CTime& value);
void DDX_MonthCalCtrl(CDataExchange* pDX, int id, COleDateTime& value);
