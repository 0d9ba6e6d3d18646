#include "ui/ToolBar.h"

#include "ui/DC_p.h"
#include "ui/Resources.h"
#include "ui/Wnd_p.h"

#include <QPainter>
#include <QWidget>

#include <memory>

BOOL CToolBar::Create(CWnd* parent, DWORD style, UINT id)
{
    const CRect r(0, 0, 100, 29);
    return CWnd::Create(nullptr, "", style | WS_CHILD, r, parent, id);
}

BOOL CToolBar::LoadToolBar(UINT resourceId)
{
    const ToolBarResource* res = FindToolBarResource(resourceId);
    if (!res)
        return FALSE;
    CBitmap images;
    if (!LoadMappedBitmapResource(res->bitmapId, images))
        return FALSE;
    m_images.DeleteObject();
    m_images.Attach(images.Detach());
    m_size = CSize(res->width, res->height);
    m_buttons.clear();
    int image = 0;
    for (UINT c : res->commands)
        m_buttons.push_back(c == 0 ? Button{0, TBBS_SEPARATOR, -1} : Button{c, TBBS_BUTTON, image++});
    if (m_hWnd)
        Invalidate();
    return TRUE;
}

UINT CToolBar::GetItemID(int index) const
{
    return index >= 0 && index < GetCount() ? m_buttons[index].id : 0;
}

int CToolBar::CommandToIndex(UINT id) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (m_buttons[i].id == id && !(m_buttons[i].style & TBBS_SEPARATOR))
            return i;
    return -1;
}

void CToolBar::GetItemRect(int index, LPRECT rect) const
{
    *rect = CRect(0, 0, 0, 0);
    if (index < 0 || index >= GetCount())
        return;
    int x = 2;
    for (int i = 0; i <= index; ++i) {
        const int w = (m_buttons[i].style & TBBS_SEPARATOR) ? 8 : GetButtonSize().cx;
        if (i == index)
            *rect = CRect(x, 2, x + w, 2 + GetButtonSize().cy);
        x += w;
    }
}

UINT CToolBar::GetButtonStyle(int index) const
{
    return index >= 0 && index < GetCount() ? m_buttons[index].style : 0;
}

void CToolBar::SetButtonStyle(int index, UINT style)
{
    if (index < 0 || index >= GetCount())
        return;
    m_buttons[index].style = style;
    if (m_hWnd)
        Invalidate();
}

void CToolBar::GetButtonInfo(int index, UINT& id, UINT& style, int& image) const
{
    id = GetItemID(index);
    style = GetButtonStyle(index);
    image = index >= 0 && index < GetCount() ? m_buttons[index].image : -1;
}

void CToolBar::SetButtonInfo(int index, UINT id, UINT style, int image)
{
    if (index < 0 || index >= GetCount())
        return;
    m_buttons[index] = Button{id, style, image};
    if (m_hWnd)
        Invalidate();
}

int CToolBar::HitTest(CPoint point) const
{
    for (int i = 0; i < GetCount(); ++i) {
        CRect r;
        GetItemRect(i, &r);
        if (r.PtInRect(point))
            return (m_buttons[i].style & TBBS_SEPARATOR) ? -1 : i;
    }
    return -1;
}

void CToolBar::RegisterHandlers(CHandlerTable& table)
{
    CWnd::RegisterHandlers(table);
    table.OnMouse(WM_LBUTTONDOWN, [this](UINT, CPoint p) {
        const int i = HitTest(p);
        if (i < 0 || (m_buttons[i].style & TBBS_DISABLED))
            return;
        m_pressed = i;
        m_buttons[i].style |= TBBS_PRESSED;
        SetCapture();
        Invalidate();
    });
    table.OnMouse(WM_LBUTTONUP, [this](UINT, CPoint p) {
        const int i = m_pressed;
        if (i < 0)
            return;
        m_pressed = -1;
        ReleaseCapture();
        if (i < GetCount()) {
            m_buttons[i].style &= ~TBBS_PRESSED;
            Invalidate();
            if (HitTest(p) == i) {
                if (m_buttons[i].style & TBBS_CHECKBOX)
                    m_buttons[i].style ^= TBBS_CHECKED;
                if (CWnd* parent = GetParent())
                    parent->SendMessage(WM_COMMAND, m_buttons[i].id, 0);
            }
        }
    });
    table.OnPaint([this] {
        QPainter* p = PaintPainterOf(this);
        QWidget* w = WidgetOf(this);
        CWndImpl* impl = ImplOf(m_hWnd);
        if (!p || !w || !impl)
            return;
        const HWND self = m_hWnd;
        p->fillRect(w->rect(), gdi::ToQColor(GetSysColor(COLOR_BTNFACE)));
        std::unique_ptr<CDC> dc = gdi::CreatePainterDC(p, w, this);
        NMTBCUSTOMDRAW cd{};
        cd.nmcd.dwDrawStage = CDDS_PREPAINT;
        cd.nmcd.hdc = dc->m_hDC;
        cd.nmcd.rc = CRect(0, 0, w->width(), w->height());
        const LRESULT barFlags = impl->NotifyParent(&cd.nmcd.hdr, NM_CUSTOMDRAW);
        if (!ImplOf(self))
            return;
        const QImage* img = gdi::BitmapImage(&m_images);
        for (int i = 0; i < GetCount(); ++i) {
            const Button b = m_buttons[i];
            CRect r;
            GetItemRect(i, &r);
            const QRect q(r.left, r.top, r.Width(), r.Height());
            if (b.style & TBBS_SEPARATOR) {
                p->setPen(gdi::ToQColor(GetSysColor(COLOR_BTNSHADOW)));
                p->drawLine(q.center().x(), q.top() + 2, q.center().x(), q.bottom() - 2);
                continue;
            }
            cd.nmcd.dwItemSpec = b.id;
            cd.nmcd.rc = r;
            cd.nmcd.uItemState = ((b.style & TBBS_PRESSED) ? CDIS_SELECTED : 0) |
                                 ((b.style & TBBS_CHECKED) ? CDIS_CHECKED : 0) |
                                 ((b.style & TBBS_DISABLED) ? CDIS_DISABLED : 0);
            LRESULT itemFlags = CDRF_DODEFAULT;
            if (barFlags & CDRF_NOTIFYITEMDRAW) {
                cd.nmcd.dwDrawStage = CDDS_ITEMPREPAINT;
                itemFlags = impl->NotifyParent(&cd.nmcd.hdr, NM_CUSTOMDRAW);
                if (!ImplOf(self))
                    return;
            }
            if (!(itemFlags & CDRF_SKIPDEFAULT)) {
                if (b.style & (TBBS_PRESSED | TBBS_CHECKED)) {
                    p->setPen(gdi::ToQColor(GetSysColor(COLOR_BTNSHADOW)));
                    p->drawRect(q.adjusted(0, 0, -1, -1));
                }
                if (img && b.image >= 0) {
                    const int shift = (b.style & (TBBS_PRESSED | TBBS_CHECKED)) ? 1 : 0;
                    const QRect src(b.image * m_size.cx, 0, m_size.cx, m_size.cy);
                    p->setOpacity((b.style & TBBS_DISABLED) ? 0.4 : 1.0);
                    p->drawImage(QPoint(r.left + 3 + shift, r.top + 3 + shift), *img, src);
                    p->setOpacity(1.0);
                }
            }
            if (itemFlags & CDRF_NOTIFYPOSTPAINT) {
                cd.nmcd.dwDrawStage = CDDS_ITEMPOSTPAINT;
                impl->NotifyParent(&cd.nmcd.hdr, NM_CUSTOMDRAW);
                if (!ImplOf(self))
                    return;
            }
        }
    });
}
