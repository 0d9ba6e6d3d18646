// The print preview: the view's printed pages drawn into images, each when it is first shown,
// in a window over the main frame's client area until "Fermer" or "Imprimer".
#include "ui/DocView.h"

#include "ui/Controls.h"
#include "ui/DC.h"
#include "ui/DC_p.h"
#include "ui/PrintDialog.h"
#include "ui/Wnd_p.h"

#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

namespace {

constexpr int kPreviewDpi = 100;
constexpr int kPrintDpi = 300;   // as PrintPages prints
constexpr int kBarHeight = 30;

// Open numbers the buttons ID_PREVIEW_PRINT + i, so this order, the captions there and the buttons
// array must stay the same. UpdateButtons relies on it too, with 1 for previous and 2 for next.
enum : UINT {
    ID_PREVIEW_PRINT = 1,
    ID_PREVIEW_PREV,
    ID_PREVIEW_NEXT,
    ID_PREVIEW_ZOOM,
    ID_PREVIEW_CLOSE,
};

// Created with new by CView::PrintPreview. Once Open has succeeded the window owns itself, and
// Close deletes it.
class CPrintPreviewWnd : public CWnd
{
public:
    // The copied m_pPD may point to a dialog local to PrintPreview, which is gone once that
    // returns, so it is cleared.
    CPrintPreviewWnd(CView* v, CFrameWnd* f, const CPrintInfo& i) : view(v), frame(f), info(i) { info.m_pPD = nullptr; }

    CView* view;
    CFrameWnd* frame;
    CPrintInfo info;
    // The pages drawn last, by page number (1 to info.m_nMaxPage); a few only, a long text
    // has thousands.
    std::map<UINT, std::unique_ptr<CBitmap>> pages;
    static constexpr size_t kKeptPages = 8;
    UINT current = 1;
    bool zoomed = false;
    CButton buttons[5];

    // At least 1, so the bounds used for clamping current are always in order.
    UINT LastPage() const { return std::max(1u, info.m_nMaxPage); }
    // The page drawn by the print virtuals, once.
    const QImage* Page(UINT n)
    {
        auto it = pages.find(n);
        if (it == pages.end()) {
            auto page = std::make_unique<CBitmap>();
            // The view's print virtuals learn from info which page to draw, so this must be set
            // before rendering.
            info.m_nCurPage = n;
            if (!view || !view->RenderPrintPage(&info, kPreviewDpi, *page))
                return nullptr;
            it = pages.emplace(n, std::move(page)).first;
            // Drops the page farthest from n: with 1 to 8 kept, asking for 9 removes 1. Page n
            // itself is at distance 0 and stays, and erasing another map entry leaves 'it' valid.
            // The comparisons avoid subtracting below zero in unsigned numbers.
            while (pages.size() > kKeptPages) {
                auto far = pages.begin();
                for (auto p = pages.begin(); p != pages.end(); ++p)
                    if ((p->first > n ? p->first - n : n - p->first) > (far->first > n ? far->first - n : n - far->first))
                        far = p;
                pages.erase(far);
            }
        }
        return gdi::BitmapImage(it->second.get());
    }
    BOOL Open()
    {
        if (!Create(nullptr, ToCp1252("Aperçu avant impression"), WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 100), frame, 0))
            return FALSE;
        static const char* const texts[5] = {"Imprimer", "Page précédente", "Page suivante", "Zoom", "Fermer"};
        int x = 4;
        for (int i = 0; i < 5; ++i) {
            const int w = i == 1 || i == 2 ? 110 : 80;
            if (!buttons[i].Create(ToCp1252(texts[i]), WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(x, 3, x + w, kBarHeight - 3),
                                   this, ID_PREVIEW_PRINT + static_cast<UINT>(i)))
                return FALSE;
            x += w + 4;
        }
        // Set before RecalcLayout, so the frame already knows of the preview when it lays out its
        // windows.
        frame->m_pPreview = this;
        frame->RecalcLayout();   // over the bars and the views
        UpdateButtons();
        return TRUE;
    }
    static CString ToCp1252(const char* utf8) { return FromQString(QString::fromUtf8(utf8)); }
    void UpdateButtons()
    {
        buttons[1].EnableWindow(current > 1);
        buttons[2].EnableWindow(current < LastPage());
        Invalidate();
    }
    // Closed after the event being handled (a button of this window may be the one closing).
    void Close(bool thenPrint)
    {
        ShowWindow(SW_HIDE);
        // Cleared before RecalcLayout below, so the frame lays out without the preview.
        if (frame->m_pPreview == this)
            frame->m_pPreview = nullptr;
        CView* v = view;
        CFrameWnd* f = frame;
        // Tells the view which page was showing when the preview ended.
        info.m_nCurPage = current;
        info.m_bPreview = TRUE;
        if (v)
            v->OnEndPrintPreview(&info);
        // v and this copy are locals because the object may be deleted during PrintPages, should
        // that run an event loop, which lets the timer below fire.
        CPrintInfo again = info;
        f->OnSetPreviewMode(FALSE);
        f->RecalcLayout();
        QTimer::singleShot(0, [this] {
            DestroyWindow();
            delete this;
        });
        if (thenPrint && v) {
            again.m_bPreview = FALSE;
            // Printing starts from the first page, whichever one was on show.
            again.m_nCurPage = 1;
            v->PrintPages(&again);
        }
    }
    void RegisterHandlers(CHandlerTable& t) override
    {
        CWnd::RegisterHandlers(t);
        t.OnCommand(ID_PREVIEW_PRINT, [this] { Close(true); });
        t.OnCommand(ID_PREVIEW_CLOSE, [this] { Close(false); });
        t.OnCommand(ID_PREVIEW_PREV, [this] {
            if (current > 1)
                --current;
            UpdateButtons();
        });
        t.OnCommand(ID_PREVIEW_NEXT, [this] {
            if (current < LastPage())
                ++current;
            UpdateButtons();
        });
        t.OnCommand(ID_PREVIEW_ZOOM, [this] {
            zoomed = !zoomed;
            Invalidate();
        });
        t.OnPaint([this] {
            QPainter* p = PaintPainterOf(this);
            QWidget* w = WidgetOf(this);
            if (!p || !w)
                return;
            p->fillRect(w->rect(), QColor(128, 128, 128));
            p->fillRect(QRect(0, 0, w->width(), kBarHeight), gdi::ToQColor(GetSysColor(COLOR_BTNFACE)));
            p->setPen(Qt::black);
            // The five buttons start at x = 4, 88, 202, 316 and 400, so the last ends at 480 and
            // the text begins just after it. Changing a button's width means moving this too.
            p->drawText(QRect(482, 0, 200, kBarHeight), Qt::AlignVCenter | Qt::AlignLeft,
                        QString("Page %1 / %2").arg(current).arg(LastPage()));
            // A page not kept is rendered here, inside the paint. If that fails, only the bar and
            // the grey background show.
            const QImage* page = Page(current);
            if (!page || page->isNull())
                return;
            // The whole page fitted in the window, or (zoomed) its width.
            const QRect area(8, kBarHeight + 8, w->width() - 16, w->height() - kBarHeight - 16);
            // A page of 800 x 1100 in an area of 1000 x 550 gives 1.25 by width and 0.5 by height.
            // Fitted, it is drawn at 400 x 550, centred across; zoomed, it is 1000 wide and runs
            // past the bottom.
            double scale = static_cast<double>(area.width()) / page->width();
            if (!zoomed)
                scale = std::min(scale, static_cast<double>(area.height()) / page->height());
            const QSize size(static_cast<int>(page->width() * scale), static_cast<int>(page->height() * scale));
            const QRect target(area.left() + (area.width() - size.width()) / 2, area.top(), size.width(), size.height());
            // The shadow goes first, so the page covers all but its right and bottom edges.
            p->fillRect(target.translated(3, 3), Qt::black);
            p->setRenderHint(QPainter::SmoothPixmapTransform);
            p->drawImage(target, *page);
        });
        t.OnSize([this](UINT, int, int) { Invalidate(); });
    }
};

// The outermost frame: the main frame of a view in a child frame.
CFrameWnd* FrameOfView(CWnd* w)
{
    CFrameWnd* frame = nullptr;
    // Starts at the parent and goes on to the top, so a later match replaces an inner frame.
    for (CWnd* p = w ? w->GetParent() : nullptr; p; p = p->GetParent())
        if (auto* f = dynamic_cast<CFrameWnd*>(p))
            frame = f;
    return frame;
}

} // namespace

// Each call runs the whole sequence from OnBeginPrinting to OnEndPrinting for the one page in
// m_nCurPage. The view may change info meanwhile, which PrintPreview uses to learn the page count
// and opening page.
BOOL CView::RenderPrintPage(CPrintInfo* info, int dpi, CBitmap& page)
{
    if (!info || dpi <= 0)
        return FALSE;
    // Drawn at the resolution PrintPages prints at, on the whole sheet with the printable area
    // at the printer's margins, then scaled down to 'dpi': the page breaks, the places and the
    // device's size are those of the printed page.
    QPrinter printer(QPrinter::HighResolution);
    printer.setResolution(kPrintDpi);
    const QRect sheet = printer.pageLayout().fullRectPixels(kPrintDpi);
    const QRect printable = printer.pageLayout().paintRectPixels(kPrintDpi);
    // A sheet 2480 pixels wide at 300 dpi becomes 827 at 100 dpi.
    const QSize paper(static_cast<int>(std::lround(sheet.width() * static_cast<double>(dpi) / kPrintDpi)),
                      static_cast<int>(std::lround(sheet.height() * static_cast<double>(dpi) / kPrintDpi)));
    if (sheet.isEmpty() || printable.isEmpty() || paper.isEmpty())
        return FALSE;
    QImage full(sheet.size(), QImage::Format_RGB32);
    if (full.isNull())
        return FALSE;
    full.fill(Qt::white);
    {
        // The block ends the DC and then the painter before 'full' is read for scaling.
        QPainter painter(&full);
        // Puts the view's origin at the corner of the printable area, leaving the margins white.
        painter.translate(printable.topLeft() - sheet.topLeft());
        info->m_rectDraw.SetRect(0, 0, printable.width(), printable.height());
        info->m_nResolution = kPrintDpi;
        std::unique_ptr<CDC> dc = gdi::CreatePainterDC(&painter, nullptr, nullptr);
        dc->m_bPrinting = TRUE;
        OnBeginPrinting(dc.get(), info);
        OnPrepareDC(dc.get(), info);
        OnPrint(dc.get(), info);
        OnEndPrinting(dc.get(), info);
    }
    // Frees what the caller's bitmap may already hold, so it can be created anew.
    page.DeleteObject();
    if (!page.CreateBitmap(paper.width(), paper.height(), 1, 32, nullptr))
        return FALSE;
    QImage* image = gdi::BitmapImage(&page);
    if (!image)
        return FALSE;
    QPainter out(image);
    out.drawImage(0, 0, full.scaled(paper, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    return TRUE;
}

// Refuses when the view has no frame with a window or when that frame already shows a preview.
// TRUE means the preview is open, not that it has ended.
BOOL CView::PrintPreview(CPrintInfo* info)
{
    CFrameWnd* frame = FrameOfView(this);
    if (!frame || !frame->m_hWnd || frame->m_pPreview)
        return FALSE;
    CPrintInfo local;
    if (!info)
        info = &local;
    CPrintDialog dialog(FALSE);
    const bool ownDialog = info->m_pPD == nullptr;
    // The dialog is only lent to info for OnPreparePrinting and the first rendering; the pointer
    // is taken back below, before the local goes away.
    if (ownDialog)
        info->m_pPD = &dialog;
    info->m_bPreview = TRUE;
    info->m_nCurPage = 1;
    // The first page drawn tells the page count and, when the view moves it, the opening page.
    auto page = std::make_unique<CBitmap>();
    // OnPreparePrinting comes first and can cancel; nothing is drawn then.
    const bool ok = OnPreparePrinting(info) && RenderPrintPage(info, kPreviewDpi, *page);
    auto* preview = ok ? new CPrintPreviewWnd(this, frame, *info) : nullptr;
    info->m_bPreview = FALSE;
    if (ownDialog)
        info->m_pPD = nullptr;
    if (!preview)
        return FALSE;
    // If the view asks for page 12 of 10, the preview opens at 10. The image already drawn is then
    // not kept under that number, and Page renders the right one at the first paint.
    preview->current = std::clamp(preview->info.m_nCurPage, 1u, preview->LastPage());
    if (preview->current == preview->info.m_nCurPage)
        preview->pages.emplace(preview->current, std::move(page));
    frame->OnSetPreviewMode(TRUE);
    if (!preview->Open()) {
        // Open can fail before or after it registers itself with the frame, so the pointer is
        // cleared in both cases. No handler of the window is running here, so it can be deleted at
        // once, unlike in Close.
        frame->m_pPreview = nullptr;
        preview->DestroyWindow();
        delete preview;
        OnEndPrintPreview(info);
        frame->OnSetPreviewMode(FALSE);
        return FALSE;
    }
    frame->m_pPreview = preview;
    return TRUE;
}
