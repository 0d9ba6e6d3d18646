/*
 * Translates between a Qt window's state and geometry and the WINDOWPLACEMENT structure. The state
 * and the normal rectangle are read from the widget; the minimised and maximised positions come
 * from a table keyed by the widget's address, which SetWindowPlacement fills and
 * GetWindowPlacement reads.
 */
#include "ui/WindowPlacement.h"

#include <QWidget>

#include <map>

#include "ui/Wnd.h"
#include "ui/Wnd_p.h"

namespace {

constexpr UINT kShowMinimized = 2;
constexpr UINT kShowMinNoActive = 7;

struct Positions {
    POINT minimised{-1, -1};
    POINT maximised{-1, -1};
};

std::map<const QWidget*, Positions>& Stored()
{
    static std::map<const QWidget*, Positions> stored;
    return stored;
}

}  // namespace

BOOL GetWindowPlacement(CWnd* wnd, WINDOWPLACEMENT* placement)
{
    QWidget* w = wnd ? WidgetOf(wnd) : nullptr;
    if (!w || !placement || placement->length != sizeof(WINDOWPLACEMENT))
        return FALSE;
    const Qt::WindowStates state = w->windowState();
    placement->flags = (state & Qt::WindowMinimized) && (state & Qt::WindowMaximized) ? WPF_RESTORETOMAXIMIZED : 0;
    placement->showCmd = (state & Qt::WindowMinimized) ? kShowMinimized
                         : (state & Qt::WindowMaximized) ? UINT(SW_SHOWMAXIMIZED)
                                                         : UINT(SW_SHOWNORMAL);
    const auto it = Stored().find(w);
    // A window whose placement has not been set answers with the default positions (-1, -1).
    const Positions p = it == Stored().end() ? Positions() : it->second;
    placement->ptMinPosition = p.minimised;
    placement->ptMaxPosition = p.maximised;
    // The normal rectangle with the frame's margins as the window has them now.
    const QRect normal = (state & (Qt::WindowMinimized | Qt::WindowMaximized)) && w->normalGeometry().isValid()
                             ? w->normalGeometry()
                             : w->geometry();
    const QRect frame = w->frameGeometry(), inner = w->geometry();
    // The frame's present margins widen the normal rectangle. With the frame at 100, the inner
    // edge at 108 and a normal left of 58, the result is 58 - 8 = 50. QRect's right and bottom are
    // the last pixels inside, hence the + 1 for a RECT's exclusive edges.
    placement->rcNormalPosition = RECT{normal.left() - (inner.left() - frame.left()),
                                       normal.top() - (inner.top() - frame.top()),
                                       normal.right() + 1 + (frame.right() - inner.right()),
                                       normal.bottom() + 1 + (frame.bottom() - inner.bottom())};
    return TRUE;
}

BOOL SetWindowPlacement(CWnd* wnd, const WINDOWPLACEMENT* placement)
{
    QWidget* w = wnd ? WidgetOf(wnd) : nullptr;
    if (!w || !placement)
        return FALSE;
    Stored()[w] = Positions{placement->ptMinPosition, placement->ptMaxPosition};
    // The window leaves its special state first, so that the move below acts on the normal
    // rectangle; the switch then applies the state asked for.
    if (w->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized))
        w->showNormal();
    wnd->MoveWindow(&placement->rcNormalPosition, TRUE);
    switch (placement->showCmd) {
    case UINT(SW_HIDE):
        wnd->ShowWindow(SW_HIDE);
        break;
    case kShowMinimized:
    case UINT(SW_MINIMIZE):
    case kShowMinNoActive:
        wnd->ShowWindow(SW_MINIMIZE);
        break;
    case UINT(SW_SHOWMAXIMIZED):
        wnd->ShowWindow(SW_SHOWMAXIMIZED);
        break;
    default:
        wnd->ShowWindow(SW_SHOWNORMAL);
        break;
    }
    return TRUE;
}
