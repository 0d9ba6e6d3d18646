// The scroll-bar control on the toolkit's scroll bar.
#include "ui/Controls.h"
#include "ui/Wnd_p.h"

#include <QScrollBar>

#include <algorithm>

namespace {

// Holds range, page and position in the caller's units, while the Qt bar shows them counted from
// 0: with minimum 10, position 25 stands at 15 on the bar. User actions do not change pos. They go
// to the owner as scroll messages, and pos moves when the owner answers with SBM_SETPOS or
// SBM_SETSCROLLINFO.
struct ScrollBarImpl : CWndImpl
{
    QScrollBar* bar = nullptr;
    int minPos = 0;
    int maxPos = 100;
    UINT page = 0;
    int pos = 0;
    // The last thumb position in the caller's units, kept in full because the scroll message has
    // room for only 16 bits.
    int trackPos = 0;
    // Above zero while this code moves the bar itself, so the signals that causes are not taken
    // for the user's.
    int restoring = 0;

    static CWndImpl* Make(DWORD style, QWidget* parent)
    {
        auto* impl = new ScrollBarImpl;
        impl->style = style;
        impl->bar = new QScrollBar((style & SBS_VERT) ? Qt::Vertical : Qt::Horizontal, parent);
        impl->bar->setFocusPolicy(Qt::NoFocus);
        impl->widget = impl->bar;
        impl->Apply();
        // The bar is the context object of each connection, so the handlers, which use impl, stop
        // when the bar is destroyed.
        QObject::connect(impl->bar, &QAbstractSlider::actionTriggered, impl->bar, [impl](int action) { impl->OnAction(action); });
        QObject::connect(impl->bar, &QAbstractSlider::sliderMoved, impl->bar, [impl](int value) {
            if (!impl->restoring)
                impl->Notify(SB_THUMBTRACK, value + impl->minPos);
        });
        QObject::connect(impl->bar, &QAbstractSlider::sliderReleased, impl->bar, [impl]() {
            impl->Notify(SB_THUMBPOSITION, impl->trackPos);
            impl->Notify(SB_ENDSCROLL, 0);
        });
        return impl;
    }

    // The highest position that still shows a full page: range 0 to 100 with page 10 gives 100 - 9
    // = 91, and page 0 or 1 gives 100. It never falls below minPos, which the clamps below need.
    int Limit() const { return std::max(minPos, maxPos - std::max(0, static_cast<int>(page) - 1)); }

    // The toolkit's bar shows the state (the bar's values count from 0).
    void Apply()
    {
        ++restoring;
        // The range goes first, because Qt limits positions to the range in force. For 0 to 100
        // with page 10 the bar runs from 0 to 91.
        bar->setRange(0, std::max(0, Limit() - minPos));
        // A page of 0 means none was set, but the bar still needs a step of at least 1.
        bar->setPageStep(std::max(1, static_cast<int>(page)));
        bar->setSingleStep(1);
        bar->setSliderPosition(pos - minPos);
        bar->setValue(pos - minPos);
        --restoring;
    }

    // trackPos is stored before the message goes out, so a handler that asks for SIF_TRACKPOS gets
    // the full number. The message itself carries the low 16 bits: position 70000 arrives as 4464.
    void Notify(UINT code, int position)
    {
        if (code == SB_THUMBTRACK || code == SB_THUMBPOSITION)
            trackPos = position;
        // Without a target that has a window, nothing is sent and the action has no effect on pos.
        CWnd* target = wnd ? wnd->GetNotifyTarget() : nullptr;
        if (!target || !target->m_hWnd)
            return;
        const UINT msg = (style & SBS_VERT) ? WM_VSCROLL : WM_HSCROLL;
        ::SendMessage(target->m_hWnd, msg, MAKEWPARAM(static_cast<WORD>(code), static_cast<WORD>(static_cast<short>(position))),
                      reinterpret_cast<LPARAM>(hwnd));
    }

    void OnAction(int action)
    {
        if (restoring)
            return;
        UINT code = SB_ENDSCROLL;
        switch (action) {
        case QAbstractSlider::SliderSingleStepAdd: code = SB_LINEDOWN; break;
        case QAbstractSlider::SliderSingleStepSub: code = SB_LINEUP; break;
        case QAbstractSlider::SliderPageStepAdd: code = SB_PAGEDOWN; break;
        case QAbstractSlider::SliderPageStepSub: code = SB_PAGEUP; break;
        case QAbstractSlider::SliderToMinimum: code = SB_TOP; break;
        case QAbstractSlider::SliderToMaximum: code = SB_BOTTOM; break;
        default: return;   // the thumb: sliderMoved and sliderReleased tell
        }
        // The owner moves the bar: the toolkit's own step is undone first.
        ++restoring;
        // Qt raises actionTriggered after moving the slider position but before the value follows,
        // so setting it back here keeps the value too.
        bar->setSliderPosition(pos - minPos);
        --restoring;
        // The owner may destroy this control while handling the message. The handle is copied
        // first so that the check below does not touch a deleted object.
        const HWND h = hwnd;
        Notify(code, 0);
        if (ImplOf(h))
            Notify(SB_ENDSCROLL, 0);
    }

    LRESULT ClassProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message) {
        case SBM_SETSCROLLINFO: {
            auto* si = reinterpret_cast<SCROLLINFO*>(lParam);
            if (!si)
                return pos;
            if (si->fMask & SIF_RANGE) {
                minPos = si->nMin;
                // A maximum below the minimum collapses to the minimum, giving a range of one
                // position.
                maxPos = std::max(si->nMin, si->nMax);
            }
            // Capped at the number of positions, 101 for 0 to 100; with that page the limit is 0.
            // It uses the range just set, so it has to come after it.
            if (si->fMask & SIF_PAGE)
                page = std::min<UINT>(si->nPage, static_cast<UINT>(maxPos - minPos + 1));
            if (si->fMask & SIF_POS)
                pos = si->nPos;
            // Done whatever the mask says, since a new range or page can push pos out: at position
            // 95 in 0 to 100, setting page 10 alone moves it to 91.
            pos = std::clamp(pos, minPos, Limit());
            Apply();
            return pos;
        }
        case SBM_GETSCROLLINFO: {
            auto* si = reinterpret_cast<SCROLLINFO*>(lParam);
            if (!si)
                return FALSE;
            // Only the fields named in the mask are written; the others keep the caller's values.
            if (si->fMask & SIF_RANGE) {
                si->nMin = minPos;
                si->nMax = maxPos;
            }
            if (si->fMask & SIF_PAGE)
                si->nPage = page;
            if (si->fMask & SIF_POS)
                si->nPos = pos;
            if (si->fMask & SIF_TRACKPOS)
                si->nTrackPos = trackPos;
            return TRUE;
        }
        // Returns the position before the change, whereas SBM_SETSCROLLINFO returns the new one.
        // No scroll message is sent, so an owner can call this from its scroll handler without a
        // loop.
        case SBM_SETPOS: {
            const int old = pos;
            pos = std::clamp(static_cast<int>(wParam), minPos, Limit());
            Apply();
            return old;
        }
        case SBM_GETPOS:
            return pos;
        case SBM_SETRANGE:
            minPos = static_cast<int>(wParam);
            maxPos = std::max(minPos, static_cast<int>(lParam));
            pos = std::clamp(pos, minPos, Limit());
            Apply();
            return pos;
        case SBM_GETRANGE:
            if (wParam)
                *reinterpret_cast<int*>(wParam) = minPos;
            if (lParam)
                *reinterpret_cast<int*>(lParam) = maxPos;
            return 0;
        case SBM_ENABLE_ARROWS:
            // The bar is switched as a whole: only ESB_DISABLE_BOTH disables it, and other values
            // enable it.
            bar->setEnabled(wParam != ESB_DISABLE_BOTH);
            return TRUE;
        default:
            return CWndImpl::ClassProc(message, wParam, lParam);
        }
    }
};

// Lets the const getters send messages, which SendMessage does not allow on a const window.
LRESULT Msg(const CWnd* w, UINT m, WPARAM wp = 0, LPARAM lp = 0) { return const_cast<CWnd*>(w)->SendMessage(m, wp, lp); }

} // namespace

// Has to run before CScrollBar::Create, which asks for the class by this name.
void RegisterScrollBarClass() { RegisterWndClass("SCROLLBAR", &ScrollBarImpl::Make); }

BOOL CScrollBar::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create("SCROLLBAR", "", style, rect, parent, id);
}

BOOL CScrollBar::SetScrollInfo(LPSCROLLINFO info, BOOL)
{
    if (!info || !m_hWnd)
        return FALSE;
    SendMessage(SBM_SETSCROLLINFO, TRUE, reinterpret_cast<LPARAM>(info));
    return TRUE;
}

BOOL CScrollBar::GetScrollInfo(LPSCROLLINFO info, UINT mask) const
{
    if (!info || !m_hWnd)
        return FALSE;
    // The mask argument replaces whatever the caller had put in fMask.
    info->fMask = mask;
    return static_cast<BOOL>(Msg(this, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(info)));
}

int CScrollBar::SetScrollPos(int pos, BOOL) { return static_cast<int>(SendMessage(SBM_SETPOS, static_cast<WPARAM>(pos), TRUE)); }
int CScrollBar::GetScrollPos() const { return static_cast<int>(Msg(this, SBM_GETPOS)); }
void CScrollBar::SetScrollRange(int minPos, int maxPos, BOOL) { SendMessage(SBM_SETRANGE, static_cast<WPARAM>(minPos), maxPos); }
void CScrollBar::GetScrollRange(int* minPos, int* maxPos) const
{
    Msg(this, SBM_GETRANGE, reinterpret_cast<WPARAM>(minPos), reinterpret_cast<LPARAM>(maxPos));
}
// Works out the same limit as ScrollBarImpl::Limit from the values read back, so 0 to 100 with
// page 10 gives 91; without a window it is 0.
int CScrollBar::GetScrollLimit() const
{
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE, 0, 0, 0, 0, 0};
    if (!GetScrollInfo(&si, SIF_RANGE | SIF_PAGE))
        return 0;
    return std::max(si.nMin, si.nMax - std::max(0, static_cast<int>(si.nPage) - 1));
}
BOOL CScrollBar::EnableScrollBar(UINT arrows)
{
    SendMessage(SBM_ENABLE_ARROWS, arrows, 0);
    return TRUE;
}
void CScrollBar::ShowScrollBar(BOOL show) { ShowWindow(show ? SW_SHOW : SW_HIDE); }
