// The month calendar on the toolkit's calendar, the picker on its date-and-time edit.
#include "ui/DateTimeCtrls.h"
#include "ui/Wnd_p.h"

#include <QCalendarWidget>
#include <QDateTimeEdit>
#include <QKeyEvent>

#include <cmath>

// Leaves out as it was when the status is not valid, so a caller has to test the answer before it
// reads the structure. The milliseconds come out as 0.
BOOL SystemTimeFromOle(const COleDateTime& value, SYSTEMTIME& out)
{
    if (value.GetStatus() != COleDateTime::valid)
        return FALSE;
    out = SYSTEMTIME{};
    out.wYear = static_cast<WORD>(value.GetYear());
    out.wMonth = static_cast<WORD>(value.GetMonth());
    out.wDay = static_cast<WORD>(value.GetDay());
    // COleDateTime counts weekdays from 1 for Sunday and SYSTEMTIME from 0, so a Saturday goes
    // from 7 to 6.
    out.wDayOfWeek = static_cast<WORD>(value.GetDayOfWeek() - 1);
    out.wHour = static_cast<WORD>(value.GetHour());
    out.wMinute = static_cast<WORD>(value.GetMinute());
    out.wSecond = static_cast<WORD>(value.GetSecond());
    return TRUE;
}

BOOL OleFromSystemTime(const SYSTEMTIME& st, COleDateTime& out)
{
    // SetDateTime answers 0 for success, the reverse of a BOOL, hence the comparison. The weekday
    // and the milliseconds of st play no part.
    return out.SetDateTime(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond) == 0 ? TRUE : FALSE;
}

namespace {

QDateTime ToQDateTime(const SYSTEMTIME& st)
{
    return QDateTime(QDate(st.wYear, st.wMonth, st.wDay), QTime(st.wHour, st.wMinute, st.wSecond));
}

SYSTEMTIME FromQDateTime(const QDateTime& dt)
{
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(dt.date().year());
    st.wMonth = static_cast<WORD>(dt.date().month());
    st.wDay = static_cast<WORD>(dt.date().day());
    // Qt numbers Monday 1 to Sunday 7. The remainder turns Sunday's 7 into the 0 of SYSTEMTIME and
    // leaves 1 to 6 alone.
    st.wDayOfWeek = static_cast<WORD>(dt.date().dayOfWeek() % 7);
    st.wHour = static_cast<WORD>(dt.time().hour());
    st.wMinute = static_cast<WORD>(dt.time().minute());
    st.wSecond = static_cast<WORD>(dt.time().second());
    return st;
}

// Turns MCM_ messages into calls on the QCalendarWidget, and the widget's signals into notices to
// the parent window. The calendar holds the selection; no copy of it is kept here.
struct MonthCalImpl : CWndImpl
{
    QCalendarWidget* cal = nullptr;
    // Above zero while MCM_SETCURSEL is changing the date. setSelectedDate emits selectionChanged
    // before it returns, and the handler drops the notice then, so the parent hears of the user's
    // changes and not of its own.
    int programmatic = 0;

    static CWndImpl* Make(DWORD style, QWidget* parent)
    {
        auto* impl = new MonthCalImpl;
        impl->style = style;
        impl->cal = new QCalendarWidget(parent);
        impl->cal->setGridVisible(false);
        impl->cal->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        impl->widget = impl->cal;
        // The calendar is also the context object: the connection ends with it, so the lambda
        // cannot run with impl after the widget has gone.
        QObject::connect(impl->cal, &QCalendarWidget::selectionChanged, impl->cal, [impl]() {
            if (!impl->programmatic)
                impl->Notify(MCN_SELCHANGE);
        });
        // A day clicked or chosen with Enter: the selection is made.
        QObject::connect(impl->cal, &QCalendarWidget::activated, impl->cal, [impl](QDate) { impl->Notify(MCN_SELECT); });
        // A double-click raises activated as well as clicked, so a parent may get MCN_SELECT more
        // than once for one choice.
        QObject::connect(impl->cal, &QCalendarWidget::clicked, impl->cal, [impl](QDate) { impl->Notify(MCN_SELECT); });
        return impl;
    }

    void Notify(UINT code)
    {
        NMSELCHANGE nm{};
        // One day is selected at a time, so both ends of the range hold the same date, with the
        // time at midnight.
        nm.stSelStart = nm.stSelEnd = FromQDateTime(QDateTime(cal->selectedDate(), QTime(0, 0)));
        // The parent gets the address of the header, the first member, and can cast it back to
        // NMSELCHANGE. The structure is a local, so a handler copies what it wants to keep.
        NotifyParent(&nm.nmhdr, code);
    }

    LRESULT ClassProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message) {
        case MCM_GETCURSEL: {
            auto* st = reinterpret_cast<SYSTEMTIME*>(lParam);
            if (!st)
                return FALSE;
            *st = FromQDateTime(QDateTime(cal->selectedDate(), QTime(0, 0)));
            return TRUE;
        }
        case MCM_SETCURSEL: {
            auto* st = reinterpret_cast<const SYSTEMTIME*>(lParam);
            // A null pointer or an impossible day such as 30 February is refused and the present
            // selection stays. The time fields are not looked at.
            if (!st || !QDate(st->wYear, st->wMonth, st->wDay).isValid())
                return FALSE;
            ++programmatic;
            cal->setSelectedDate(QDate(st->wYear, st->wMonth, st->wDay));
            --programmatic;
            return TRUE;
        }
        case MCM_GETMINREQRECT: {
            auto* r = reinterpret_cast<RECT*>(lParam);
            if (!r)
                return FALSE;
            const QSize s = cal->minimumSizeHint();
            *r = RECT{0, 0, s.width(), s.height()};
            return TRUE;
        }
        default:
            return CWndImpl::ClassProc(message, wParam, lParam);
        }
    }
};

// Same pattern as the month calendar, on a QDateTimeEdit that holds the value. Success is
// GDT_VALID, which is 0, for reading but TRUE for setting.
struct DateTimePickImpl : CWndImpl
{
    QDateTimeEdit* edit = nullptr;
    int programmatic = 0;

    static CWndImpl* Make(DWORD style, QWidget* parent)
    {
        auto* impl = new DateTimePickImpl;
        impl->style = style;
        impl->edit = new QDateTimeEdit(parent);
        // DTS_TIMEFORMAT is 0x0009 and contains the DTS_UPDOWN bit, 0x0001. The whole mask is
        // compared, since a date picker with DTS_UPDOWN alone would pass a plain test for
        // non-zero.
        const bool timeOnly = (style & DTS_TIMEFORMAT) == DTS_TIMEFORMAT;
        impl->edit->setDisplayFormat(timeOnly ? QStringLiteral("HH:mm:ss") : QStringLiteral("dd/MM/yyyy"));
        impl->edit->setCalendarPopup(!timeOnly && !(style & DTS_UPDOWN));
        // Years 100 to 9999 are the range of COleDateTime. The edit's own default minimum lies in
        // 1752, and it would pull earlier dates up to that.
        impl->edit->setDateTimeRange(QDateTime(QDate(100, 1, 1), QTime(0, 0)), QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59)));
        // Set before the signal is connected, so filling in the current time sends no notice.
        impl->edit->setDateTime(QDateTime(QDate::currentDate(), QTime::currentTime()));
        if (style & DTS_RIGHTALIGN)
            impl->edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        impl->widget = impl->edit;
        QObject::connect(impl->edit, &QDateTimeEdit::dateTimeChanged, impl->edit, [impl](const QDateTime&) {
            if (impl->programmatic)
                return;
            NMHDR nm{};
            impl->NotifyParent(&nm, DTN_DATETIMECHANGE);
        });
        return impl;
    }

    LRESULT ClassProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message) {
        case DTM_GETSYSTEMTIME: {
            auto* st = reinterpret_cast<SYSTEMTIME*>(lParam);
            if (!st)
                return GDT_ERROR;
            *st = FromQDateTime(edit->dateTime());
            return GDT_VALID;
        }
        case DTM_SETSYSTEMTIME: {
            auto* st = reinterpret_cast<const SYSTEMTIME*>(lParam);
            // GDT_NONE or a null pointer leaves the edit's value as it is and still answers TRUE.
            if (wParam == GDT_NONE || !st)
                return TRUE;
            const QDateTime dt = ToQDateTime(*st);
            if (!dt.isValid())
                return FALSE;
            ++programmatic;
            edit->setDateTime(dt);
            --programmatic;
            return TRUE;
        }
        default:
            return CWndImpl::ClassProc(message, wParam, lParam);
        }
    }
};

LRESULT Msg(const CWnd* w, UINT m, WPARAM wp = 0, LPARAM lp = 0) { return const_cast<CWnd*>(w)->SendMessage(m, wp, lp); }

} // namespace

// Ties the class names to the factories. The Create methods below ask for a control by the same
// names, so this has to run before a control is made.
void RegisterDateControls()
{
    RegisterWndClass(MONTHCAL_CLASS, &MonthCalImpl::Make);
    RegisterWndClass(DATETIMEPICK_CLASS, &DateTimePickImpl::Make);
}

BOOL CMonthCalCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create(MONTHCAL_CLASS, "", style, rect, parent, id);
}
BOOL CMonthCalCtrl::SetCurSel(const COleDateTime& date)
{
    SYSTEMTIME st;
    // The && stops at a failed conversion, so the unfilled st is not sent.
    return SystemTimeFromOle(date, st) && SetCurSel(&st);
}
BOOL CMonthCalCtrl::SetCurSel(const SYSTEMTIME* date) { return static_cast<BOOL>(SendMessage(MCM_SETCURSEL, 0, reinterpret_cast<LPARAM>(date))); }
BOOL CMonthCalCtrl::GetCurSel(COleDateTime& date) const
{
    SYSTEMTIME st;
    if (!GetCurSel(&st))
        return FALSE;
    st.wHour = st.wMinute = st.wSecond = 0;
    return OleFromSystemTime(st, date);
}
BOOL CMonthCalCtrl::GetCurSel(LPSYSTEMTIME date) const { return static_cast<BOOL>(Msg(this, MCM_GETCURSEL, 0, reinterpret_cast<LPARAM>(date))); }
BOOL CMonthCalCtrl::GetMinReqRect(RECT* rect) const { return static_cast<BOOL>(Msg(this, MCM_GETMINREQRECT, 0, reinterpret_cast<LPARAM>(rect))); }
BOOL CMonthCalCtrl::SizeMinReq(BOOL repaint)
{
    RECT r;
    if (!GetMinReqRect(&r))
        return FALSE;
    // SWP_NOMOVE and SWP_NOZORDER make the zero position and the null window count for nothing;
    // the size alone changes.
    SetWindowPos(nullptr, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER | (repaint ? 0 : SWP_NOREDRAW));
    return TRUE;
}

BOOL CDateTimeCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create(DATETIMEPICK_CLASS, "", style, rect, parent, id);
}
BOOL CDateTimeCtrl::SetTime(const COleDateTime& value)
{
    SYSTEMTIME st;
    if (!SystemTimeFromOle(value, st))
        return static_cast<BOOL>(SendMessage(DTM_SETSYSTEMTIME, GDT_NONE, 0));
    return SetTime(&st);
}
BOOL CDateTimeCtrl::SetTime(const CTime& value)
{
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(value.GetYear());
    st.wMonth = static_cast<WORD>(value.GetMonth());
    st.wDay = static_cast<WORD>(value.GetDay());
    st.wHour = static_cast<WORD>(value.GetHour());
    st.wMinute = static_cast<WORD>(value.GetMinute());
    st.wSecond = static_cast<WORD>(value.GetSecond());
    return SetTime(&st);
}
BOOL CDateTimeCtrl::SetTime(const SYSTEMTIME* value)
{
    return static_cast<BOOL>(SendMessage(DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(value)));
}
BOOL CDateTimeCtrl::GetTime(COleDateTime& value) const
{
    SYSTEMTIME st;
    if (GetTime(&st) != GDT_VALID)
        return FALSE;
    return OleFromSystemTime(st, value);
}
DWORD CDateTimeCtrl::GetTime(CTime& value) const
{
    SYSTEMTIME st;
    const DWORD r = GetTime(&st);
    if (r == GDT_VALID)
        value = CTime(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond);
    return r;
}
DWORD CDateTimeCtrl::GetTime(LPSYSTEMTIME value) const
{
    return static_cast<DWORD>(Msg(this, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(value)));
}

namespace {
// PrepareCtrl also notes the control as the last one and marks the exchange failed when the dialog
// lacks it; null then tells the caller to skip.
CWnd* Control(CDataExchange* pDX, int id)
{
    HWND h = pDX->PrepareCtrl(id);
    return h ? CWnd::FromHandle(h) : nullptr;
}
} // namespace

// Through the controls' messages, whatever object stands for the control.
void DDX_DateTimeCtrl(CDataExchange* pDX, int id, COleDateTime& value)
{
    CWnd* c = Control(pDX, id);
    if (!c)
        return;
    SYSTEMTIME st{};
    if (pDX->m_bSaveAndValidate) {
        // GDT_VALID is 0, so the answer is compared and not used as a truth value. With another
        // answer, value stays as it was.
        if (c->SendMessage(DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&st)) == GDT_VALID)
            OleFromSystemTime(st, value);
    } else if (SystemTimeFromOle(value, st)) {
        c->SendMessage(DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&st));
    } else {
        c->SendMessage(DTM_SETSYSTEMTIME, GDT_NONE, 0);
    }
}

void DDX_DateTimeCtrl(CDataExchange* pDX, int id, CTime& value)
{
    CWnd* c = Control(pDX, id);
    if (!c)
        return;
    SYSTEMTIME st{};
    if (pDX->m_bSaveAndValidate) {
        if (c->SendMessage(DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&st)) == GDT_VALID)
            value = CTime(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond);
    } else {
        st.wYear = static_cast<WORD>(value.GetYear());
        st.wMonth = static_cast<WORD>(value.GetMonth());
        st.wDay = static_cast<WORD>(value.GetDay());
        st.wHour = static_cast<WORD>(value.GetHour());
        st.wMinute = static_cast<WORD>(value.GetMinute());
        st.wSecond = static_cast<WORD>(value.GetSecond());
        c->SendMessage(DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&st));
    }
}

// An invalid value sends nothing, and the calendar keeps its selection.
void DDX_MonthCalCtrl(CDataExchange* pDX, int id, COleDateTime& value)
{
    CWnd* c = Control(pDX, id);
    if (!c)
        return;
    SYSTEMTIME st{};
    if (pDX->m_bSaveAndValidate) {
        // Here non-zero means success, unlike DTM_GETSYSTEMTIME above.
        if (c->SendMessage(MCM_GETCURSEL, 0, reinterpret_cast<LPARAM>(&st)))
            OleFromSystemTime(st, value);
    } else if (SystemTimeFromOle(value, st)) {
        c->SendMessage(MCM_SETCURSEL, 0, reinterpret_cast<LPARAM>(&st));
    }
}
