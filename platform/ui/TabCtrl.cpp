// The tab control class "SysTabControl32" over a QTabBar above a display widget, and
// CTabCtrl. The display widget is the client widget: the pages made as children of the
// control go there, and resizing it sends WM_SIZE to the control.
#include "ui/TabCtrl.h"

#include "ui/DC.h"
#include "ui/DC_p.h"
#include "ui/Wnd_p.h"

#include <QPainter>
#include <QPixmap>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QLayout>
#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace {

// The area under the tabs: as large as the largest page it holds.
class TabDisplay : public QWidget
{
public:
    explicit TabDisplay(QWidget* parent) : QWidget(parent) {}
    std::function<void(int, int)> resized;

    QSize sizeHint() const override
    {
        QSize s(0, 0);
        for (QObject* o : children())
            if (auto* w = qobject_cast<QWidget*>(o))
                s = s.expandedTo(w->sizeHint());
        return s;
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void resizeEvent(QResizeEvent* e) override
    {
        QWidget::resizeEvent(e);
        if (resized)
            resized(e->size().width(), e->size().height());
    }
};

} // namespace

struct TabImpl : CWndImpl
{
    struct Item {
        CString text;
        int image = -1;
        LPARAM lParam = 0;
    };
    QWidget* frame = nullptr;
    QTabBar* bar = nullptr;
    TabDisplay* display = nullptr;
    std::vector<Item> items;
    HIMAGELIST imageList = nullptr;
    int programmatic = 0;

    static CWndImpl* Make(DWORD style, QWidget* parent)
    {
        auto* impl = new TabImpl;
        impl->style = style;
        impl->frame = new QWidget(parent);
        auto* lay = new QVBoxLayout(impl->frame);
        lay->setContentsMargins(0, 0, 0, 0);
        lay->setSpacing(0);
        impl->bar = new QTabBar(impl->frame);
        impl->bar->setDrawBase(true);
        impl->bar->setExpanding(false);
        impl->bar->setIconSize(QSize(16, 16));
        impl->display = new TabDisplay(impl->frame);
        impl->display->setAutoFillBackground(false);
        lay->addWidget(impl->bar);
        lay->addWidget(impl->display, 1);
        impl->widget = impl->frame;
        QObject::connect(impl->bar, &QTabBar::currentChanged, impl->bar, [impl](int) {
            if (impl->programmatic)
                return;
            NMHDR h{};
            impl->NotifyParent(&h, TCN_SELCHANGE);
        });
        impl->display->resized = [impl](int cx, int cy) {
            impl->Send(WM_SIZE, SIZE_RESTORED, MAKELPARAM(static_cast<WORD>(cx), static_cast<WORD>(cy)));
        };
        return impl;
    }

    QWidget* ClientWidget() const override { return display; }

    QIcon Icon(int image) const
    {
        CImageList* list = imageList ? CImageList::FromHandle(imageList) : nullptr;
        if (!list || image < 0 || image >= list->GetImageCount())
            return QIcon();
        int cx = 16, cy = 16;
        list->GetIconSize(&cx, &cy);
        QPixmap pm(cx, cy);
        pm.fill(Qt::transparent);
        {
            QPainter p(&pm);
            std::unique_ptr<CDC> dc = gdi::CreatePainterDC(&p, nullptr, nullptr);
            list->Draw(dc.get(), image, POINT{0, 0}, 0);
        }
        return QIcon(pm);
    }

    void ShowItem(int i)
    {
        const Item& it = items[static_cast<size_t>(i)];
        bar->setTabText(i, StripMnemonic(ToQString(it.text)));
        bar->setTabIcon(i, Icon(it.image));
    }

    void Apply(Item& it, const TCITEM* t)
    {
        if (t->mask & TCIF_TEXT)
            it.text = t->pszText ? t->pszText : "";
        if (t->mask & TCIF_IMAGE)
            it.image = t->iImage;
        if (t->mask & TCIF_PARAM)
            it.lParam = t->lParam;
    }

    LRESULT ClassProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        const int idx = static_cast<int>(static_cast<LONG_PTR>(wParam));
        const int count = static_cast<int>(items.size());
        switch (message) {
        case TCM_GETIMAGELIST:
            return reinterpret_cast<LRESULT>(imageList);
        case TCM_SETIMAGELIST: {
            const auto old = reinterpret_cast<LRESULT>(imageList);
            imageList = reinterpret_cast<HIMAGELIST>(lParam);
            for (int i = 0; i < count; ++i)
                ShowItem(i);
            return old;
        }
        case TCM_GETITEMCOUNT:
            return count;
        case TCM_GETITEM: {
            auto* t = reinterpret_cast<TCITEM*>(lParam);
            if (!t || idx < 0 || idx >= count)
                return FALSE;
            const Item& it = items[static_cast<size_t>(idx)];
            if ((t->mask & TCIF_TEXT) && t->pszText && t->cchTextMax > 0) {
                const int n = std::min(it.text.GetLength(), t->cchTextMax - 1);
                std::copy_n(it.text.GetString(), n, t->pszText);
                t->pszText[n] = 0;
            }
            if (t->mask & TCIF_IMAGE)
                t->iImage = it.image;
            if (t->mask & TCIF_PARAM)
                t->lParam = it.lParam;
            return TRUE;
        }
        case TCM_SETITEM: {
            auto* t = reinterpret_cast<const TCITEM*>(lParam);
            if (!t || idx < 0 || idx >= count)
                return FALSE;
            Apply(items[static_cast<size_t>(idx)], t);
            ShowItem(idx);
            return TRUE;
        }
        case TCM_INSERTITEM: {
            auto* t = reinterpret_cast<const TCITEM*>(lParam);
            if (!t || idx < 0)
                return -1;
            const int at = std::min(idx, count);
            Item it;
            Apply(it, t);
            items.insert(items.begin() + at, it);
            ++programmatic;
            bar->insertTab(at, QString());
            ShowItem(at);
            --programmatic;
            // The tabs keep their height; the pages made so far decide the display area's size.
            bar->setMinimumHeight(bar->sizeHint().height());
            display->updateGeometry();
            if (QLayout* l = frame->window()->layout())
                l->activate();
            return at;
        }
        case TCM_DELETEITEM:
            if (idx < 0 || idx >= count)
                return FALSE;
            items.erase(items.begin() + idx);
            ++programmatic;
            bar->removeTab(idx);
            --programmatic;
            return TRUE;
        case TCM_DELETEALLITEMS:
            items.clear();
            ++programmatic;
            while (bar->count() > 0)
                bar->removeTab(0);
            --programmatic;
            return TRUE;
        case TCM_GETITEMRECT: {
            auto* r = reinterpret_cast<RECT*>(lParam);
            if (!r || idx < 0 || idx >= count)
                return FALSE;
            const QRect q = bar->tabRect(idx).translated(bar->pos());
            *r = RECT{q.left(), q.top(), q.left() + q.width(), q.top() + q.height()};
            return TRUE;
        }
        case TCM_GETCURSEL:
            return count ? bar->currentIndex() : -1;
        case TCM_SETCURSEL: {
            const int old = count ? bar->currentIndex() : -1;
            if (idx < 0 || idx >= count)
                return -1;
            ++programmatic;
            bar->setCurrentIndex(idx);
            --programmatic;
            return old;
        }
        case TCM_ADJUSTRECT: {
            auto* r = reinterpret_cast<RECT*>(lParam);
            if (!r)
                return 0;
            // The display area in the coordinates of the child windows, whose origin is its
            // top-left corner; the window rectangle is the frame's.
            const int barHeight = bar->sizeHint().height();
            if (wParam) {
                r->top -= barHeight;
            } else {
                *r = RECT{0, 0, std::max(0, static_cast<int>(r->right - r->left)),
                          std::max(0, static_cast<int>(r->bottom - r->top) - barHeight)};
                if (display->width() > 0 && display->height() > 0)
                    *r = RECT{0, 0, display->width(), display->height()};
            }
            return 0;
        }
        default:
            return CWndImpl::ClassProc(message, wParam, lParam);
        }
    }
};

namespace {
struct TabClassRegistration {
    TabClassRegistration() { RegisterWndClass(WC_TABCONTROL, &TabImpl::Make); }
} g_tabClass;

LRESULT Msg(const CWnd* w, UINT m, WPARAM wp = 0, LPARAM lp = 0) { return const_cast<CWnd*>(w)->SendMessage(m, wp, lp); }
} // namespace

BOOL CTabCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create(WC_TABCONTROL, "", style, rect, parent, id);
}

CImageList* CTabCtrl::SetImageList(CImageList* list)
{
    auto old = reinterpret_cast<HIMAGELIST>(SendMessage(TCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(list ? list->GetSafeHandle() : nullptr)));
    return old ? CImageList::FromHandle(old) : nullptr;
}

CImageList* CTabCtrl::GetImageList() const
{
    auto h = reinterpret_cast<HIMAGELIST>(Msg(this, TCM_GETIMAGELIST));
    return h ? CImageList::FromHandle(h) : nullptr;
}

int CTabCtrl::GetItemCount() const { return static_cast<int>(Msg(this, TCM_GETITEMCOUNT)); }
BOOL CTabCtrl::GetItem(int item, TCITEM* t) const { return static_cast<BOOL>(Msg(this, TCM_GETITEM, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(t))); }
BOOL CTabCtrl::SetItem(int item, TCITEM* t) { return static_cast<BOOL>(SendMessage(TCM_SETITEM, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(t))); }

int CTabCtrl::InsertItem(int item, LPCTSTR text, int image)
{
    TCITEM t;
    t.mask = TCIF_TEXT | TCIF_IMAGE;
    t.pszText = const_cast<LPSTR>(text ? text : "");
    t.iImage = image;
    return InsertItem(item, &t);
}

int CTabCtrl::InsertItem(int item, TCITEM* t) { return static_cast<int>(SendMessage(TCM_INSERTITEM, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(t))); }
BOOL CTabCtrl::DeleteItem(int item) { return static_cast<BOOL>(SendMessage(TCM_DELETEITEM, static_cast<WPARAM>(item))); }
BOOL CTabCtrl::DeleteAllItems() { return static_cast<BOOL>(SendMessage(TCM_DELETEALLITEMS)); }
BOOL CTabCtrl::GetItemRect(int item, LPRECT rect) const { return static_cast<BOOL>(Msg(this, TCM_GETITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(rect))); }
int CTabCtrl::GetCurSel() const { return static_cast<int>(Msg(this, TCM_GETCURSEL)); }
int CTabCtrl::SetCurSel(int item) { return static_cast<int>(SendMessage(TCM_SETCURSEL, static_cast<WPARAM>(item))); }
void CTabCtrl::AdjustRect(BOOL larger, LPRECT rect) { SendMessage(TCM_ADJUSTRECT, larger, reinterpret_cast<LPARAM>(rect)); }
