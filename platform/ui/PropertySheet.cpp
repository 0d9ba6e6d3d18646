/*
 * Runs a dialog made of pages, as a tabbed sheet or a wizard, on top of Qt widgets behind a
 * Windows-style interface. CreateContents builds the tab widget with one empty holder per page,
 * and ShowPage makes a page's own window in its holder the first time it is turned to. A page's
 * index in m_pages is also its tab's index, so code that changes one changes the other, with the
 * tab widget's signals blocked. Page turns by tab click, key, wizard button or SetActivePage go
 * through ShowPage, which lets the old page refuse to leave and the new one refuse to appear. The
 * sheet does not own its pages: each side clears its pointer to the other when it goes first.
 */
#include "ui/PropertySheet.h"

#include "ui/WinApp.h"
#include "ui/Wnd_p.h"
#include "ui/DC_p.h"
#include "ui/GdiObjects.h"

#include <QBoxLayout>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

enum : UINT { ID_APPLY_NOW = 0x3021 };

namespace {
// The class keeps its toolkit objects as void*, so the cast must name the very type that was
// stored: CreateContents puts a QTabWidget* in m_tabs.
QTabWidget* Tabs(void* p) { return static_cast<QTabWidget*>(p); }

// Keeps two buttons at the edges of their window: the left one margin pixels from the left
// edge, the right one margin pixels from the right edge, on the row's height.
class EdgeButtons : public QObject
{
public:
    // The window is the parent, so this object lives as long as the window and needs no owner. The
    // buttons and the row may go earlier; their QPointers then read null and Place skips them.
    EdgeButtons(QWidget* window, QWidget* left, QWidget* right, QLayout* row, int margin)
        : QObject(window), m_window(window), m_left(left), m_right(right), m_row(row), m_margin(margin)
    {
        window->installEventFilter(this);
        Place();
    }
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (watched == m_window && (e->type() == QEvent::Resize || e->type() == QEvent::Show ||
                                    e->type() == QEvent::LayoutRequest))
            Place();
        // The event is only watched: false lets the window handle it as well.
        return false;
    }
    void Place()
    {
        if (!m_window || !m_row)
            return;
        // The buttons are centred on the row's height. With a row at top 200, height 30, a window
        // 300 wide, a margin of 10 and a button of 80 by 24, the right button goes to x = 300 - 10
        // - 80 = 210 and y = 200 + (30 - 24) / 2 = 203.
        const QRect row = m_row->geometry();
        if (m_left)
            m_left->move(m_margin, row.top() + (row.height() - m_left->height()) / 2);
        if (m_right)
            m_right->move(m_window->width() - m_margin - m_right->width(),
                          row.top() + (row.height() - m_right->height()) / 2);
    }

private:
    QPointer<QWidget> m_window, m_left, m_right;
    QPointer<QLayout> m_row;
    int m_margin;
};

// A page's template made into a window of its own, hidden, to know the size the page takes
// before the page itself is made.
class PageProbe : public CDialog
{
public:
    explicit PageProbe(CPropertyPage* page) : m_page(page) { m_lpDialogTemplate = page->m_lpDialogTemplate; }
    // Asks the real page for its template, so a page that builds its template in code is measured
    // like one that has it as a resource.
    void BuildTemplate(CDialogTemplate& t) override { m_page->BuildTemplate(t); }
    // Returns an invalid size when the window can't be made; expandedTo in CreateContents then
    // leaves the running maximum as it was. A page with a layout counts the larger of its hint and
    // its size, a page placed by coordinates just its size.
    QSize Measure(CWnd* sheet)
    {
        if (!CreateDialogWindow(sheet, false, true))
            return QSize();
        QWidget* w = WidgetOf(this);
        w->hide();
        const QSize size = w->layout() ? w->sizeHint().expandedTo(w->size()) : w->size();
        DestroyWindow();
        return size;
    }

private:
    CPropertyPage* m_page;
};
// The wizard's header band: the page's title (bold) and subtitle over a white band or the
// sheet's picture, drawn from its top left corner.
class WizardHeader : public QWidget
{
public:
    explicit WizardHeader(QWidget* parent) : QWidget(parent)
    {
        setFixedHeight(58);
        auto* lay = new QVBoxLayout(this);
        lay->setContentsMargins(20, 8, 80, 6);
        lay->setSpacing(3);
        title = new QLabel(this);
        QFont f = title->font();
        f.setBold(true);
        title->setFont(f);
        subtitle = new QLabel(this);
        subtitle->setWordWrap(true);
        subtitle->setContentsMargins(15, 0, 0, 0);
        lay->addWidget(title);
        lay->addWidget(subtitle, 1);
        title->setObjectName("wizardHeaderTitle");
        subtitle->setObjectName("wizardHeaderSubtitle");
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        // The source rectangle is the band's own size, so a larger picture is cropped at the right
        // and bottom, not scaled.
        if (picture && !picture->isNull())
            p.drawImage(QPoint(0, 0), *picture, QRect(0, 0, width(), height()));
    }
    QLabel* title;
    QLabel* subtitle;
    // Not owned: it points at the image obtained from the sheet's header bitmap, which must stay
    // alive while the band can paint.
    const QImage* picture = nullptr;
};
} // namespace

// ---------------------------------------------------------------------------------------------

CPropertyPage::CPropertyPage() = default;
// The caption id is not used; the tab's text comes from m_strCaption or from the template.
CPropertyPage::CPropertyPage(UINT templateId, UINT) : CDialog(templateId) {}
// The sheet pointer is not copied: the copy starts outside any sheet, so its destructor won't take
// the original out of its sheet.
CPropertyPage::CPropertyPage(const CPropertyPage& other) : CDialog(other), m_strCaption(other.m_strCaption) {}
// The page assigned to stays in the sheet it is in; m_pSheet is left alone.
CPropertyPage& CPropertyPage::operator=(const CPropertyPage& other)
{
    if (this != &other) {
        CDialog::operator=(other);
        m_strCaption = other.m_strCaption;
    }
    return *this;
}

// A page that dies before its sheet (a member of a derived sheet) leaves it first, so the
// sheet never reaches a destroyed page.
CPropertyPage::~CPropertyPage()
{
    // The window goes first, while its holder still exists, because ForgetPage deletes the holder
    // along with the tab.
    if (m_pSheet) {
        if (m_hWnd)
            DestroyWindow();
        m_pSheet->ForgetPage(m_pSheet->GetPageIndex(this));
    }
}

BOOL CPropertyPage::OnSetActive() { return TRUE; }
// The result of reading the controls decides: when UpdateData fails, ShowPage, Apply and OnOK all
// stop and the page stays shown.
BOOL CPropertyPage::OnKillActive() { return UpdateData(TRUE); }
// Left empty so that CDialog's own OK handling does not run for a page; it is the sheet that ends.
void CPropertyPage::OnOK() {}
void CPropertyPage::OnCancel() {}
// An override that skips this base version must run the OK step and clear m_bModified itself, or
// the next PageChanged enables the Apply button again.
BOOL CPropertyPage::OnApply()
{
    OnOK();
    m_bModified = FALSE;
    return TRUE;
}

LRESULT CPropertyPage::OnWizardBack() { return 0; }
LRESULT CPropertyPage::OnWizardNext() { return 0; }
BOOL CPropertyPage::OnWizardFinish() { return TRUE; }

// The sheet looks at all its pages again, so clearing one page's mark leaves Apply enabled while
// another page is still modified.
void CPropertyPage::SetModified(BOOL changed)
{
    m_bModified = changed;
    if (m_pSheet)
        m_pSheet->PageChanged();
}

// ---------------------------------------------------------------------------------------------

CPropertySheet::CPropertySheet(LPCTSTR caption, CWnd* parent, UINT selectPage)
    : CDialog(0, parent), m_caption(caption ? caption : ""), m_startPage(selectPage)
{
}

CPropertySheet::~CPropertySheet()
{
    if (m_hWnd)
        DestroyWindow();
    // A tab widget that outlives the sheet (its parent window still up) no longer reports here.
    if (m_tabs)
        QObject::disconnect(Tabs(m_tabs), &QObject::destroyed, nullptr, nullptr);
    m_tabs = nullptr;
    // Pages that live longer than the sheet must not call ForgetPage on it from their destructor.
    for (CPropertyPage* p : m_pages)
        p->m_pSheet = nullptr;
}

// A null page or one already in the sheet is ignored. The sheet keeps the bare pointer and does
// not delete the page.
void CPropertySheet::AddPage(CPropertyPage* page)
{
    if (!page || std::find(m_pages.begin(), m_pages.end(), page) != m_pages.end())
        return;
    page->m_pSheet = this;
    m_pages.push_back(page);
    if (m_tabs) {
        auto* holder = new QWidget;
        new QVBoxLayout(holder);
        holder->layout()->setContentsMargins(0, 0, 0, 0);
        // The first tab added to an empty tab widget becomes current and emits currentChanged,
        // which would show the page from inside AddPage.
        QSignalBlocker block(Tabs(m_tabs));
        Tabs(m_tabs)->addTab(holder, ToQString(page->m_strCaption));
    }
}

// A page that isn't in the sheet gives index -1, which the other overload ignores.
void CPropertySheet::RemovePage(CPropertyPage* page) { RemovePage(GetPageIndex(page)); }

void CPropertySheet::RemovePage(int index)
{
    if (index < 0 || index >= GetPageCount())
        return;
    CPropertyPage* page = m_pages[static_cast<size_t>(index)];
    if (page->m_hWnd)
        page->DestroyWindow();
    // Must be read before ForgetPage, which sets m_active to -1 for the active page. ShowPage then
    // finds no old page and asks no OnKillActive of the removed one. The page that moved into the
    // freed index is shown, or the last one: removing active page 2 of three shows min(2, 1) = 1.
    const bool wasActive = m_active == index;
    ForgetPage(index);
    if (wasActive && !m_pages.empty())
        ShowPage(std::min(index, GetPageCount() - 1));
}

void CPropertySheet::ForgetPage(int index)
{
    if (index < 0 || index >= GetPageCount())
        return;
    m_pages[static_cast<size_t>(index)]->m_pSheet = nullptr;
    m_pages.erase(m_pages.begin() + index);
    if (m_tabs) {
        // Removing the current tab makes Qt choose another; blocked, that choice does not reach
        // ShowPage while m_active still has its old value.
        QSignalBlocker block(Tabs(m_tabs));
        QWidget* holder = Tabs(m_tabs)->widget(index);
        Tabs(m_tabs)->removeTab(index);
        // removeTab only detaches the holder, it does not delete it.
        delete holder;
    }
    // Keeps m_active on the same page after the indexes shift: with page 2 active, removing page 0
    // makes it 1.
    if (m_active == index)
        m_active = -1;
    else if (m_active > index)
        --m_active;
}

CPropertyPage* CPropertySheet::GetPage(int index) const
{
    return (index >= 0 && index < GetPageCount()) ? m_pages[static_cast<size_t>(index)] : nullptr;
}

int CPropertySheet::GetPageIndex(CPropertyPage* page) const
{
    auto it = std::find(m_pages.begin(), m_pages.end(), page);
    return it == m_pages.end() ? -1 : static_cast<int>(it - m_pages.begin());
}

CPropertyPage* CPropertySheet::GetActivePage() const { return GetPage(m_active); }

void CPropertySheet::SetTitle(LPCTSTR title)
{
    m_caption = title ? title : "";
    if (m_hWnd)
        SetWindowText(m_caption);
}

void CPropertySheet::BuildTemplate(CDialogTemplate& t)
{
    // Without buttons the sheet is built as a child, to sit inside another window.
    t.Caption(m_caption);
    if (!m_withButtons)
        t.Style(WS_CHILD);
}

void CPropertySheet::CreateContents()
{
    QWidget* w = WidgetOf(this);
    auto* tabs = new QTabWidget(w);
    m_tabs = tabs;
    // The pages outlive the window: a page added or removed later has no tab to touch.
    QObject::connect(tabs, &QObject::destroyed, [this, tabs] {
        // The comparison matters when the sheet has made a new window meanwhile: the end of an old
        // tab widget must not clear the pointer to the new one.
        if (m_tabs == tabs)
            m_tabs = nullptr;
    });
    // The cast relies on the dialog window having a box layout; the insertWidget calls below
    // depend on it.
    auto* lay = static_cast<QBoxLayout*>(w->layout());
    if (!m_withButtons)
        lay->setContentsMargins(0, 0, 0, 0);
    lay->insertWidget(0, tabs, 1);
    ApplyTabStyle();
    if (m_wizard) {
        // The pages stacked without tabs, under the header band and its divider.
        tabs->tabBar()->hide();
        // The hidden tab bar never takes the focus (the tab widget hands it its own): the
        // focus stays with the pages' controls and the buttons. Given to the hidden bar, Qt
        // would keep it as a bare pointer for the bar's next showing.
        tabs->setFocusProxy(nullptr);
        tabs->setFocusPolicy(Qt::NoFocus);
        tabs->setDocumentMode(true);
        auto* header = new WizardHeader(w);
        m_header = header;
        QObject::connect(header, &QObject::destroyed, [this, header] {
            if (m_header == header)
                m_header = nullptr;
        });
        if (m_headerBitmap)
            header->picture = gdi::BitmapImage(m_headerBitmap);
        lay->setContentsMargins(0, 0, 0, lay->contentsMargins().bottom());
        // The tabs were at position 0. The header goes in at 0 and the divider at 1, which pushes
        // the tabs to 2, so the bottom line at 3 falls just below them and above the button row
        // added later.
        lay->insertWidget(0, header);
        auto* impl = MakeWndImpl("STATIC", WS_CHILD | WS_VISIBLE | SS_ETCHEDHORZ, w);
        CWnd* obj = MakeWndObject("STATIC");
        impl->tempWnd.reset(obj);
        if (AttachWidgetImpl(obj, impl, this, ID_WIZHEADERLINE, WS_CHILD | WS_VISIBLE | SS_ETCHEDHORZ, 0)) {
            impl->widget->setFixedHeight(2);
            lay->insertWidget(1, impl->widget);
        }
        auto* bottomLine = new QFrame(w);
        bottomLine->setFrameShape(QFrame::HLine);
        bottomLine->setFrameShadow(QFrame::Sunken);
        lay->insertWidget(3, bottomLine);
    }
    // Tabs are added in the order of m_pages, which makes the two indexes agree. The template is
    // built here just to read its caption for a page without a text of its own; the page's window
    // waits for ShowPage.
    for (CPropertyPage* p : m_pages) {
        auto* holder = new QWidget;
        auto* hl = new QVBoxLayout(holder);
        hl->setContentsMargins(0, 0, 0, 0);
        CDialogTemplate pt;
        p->BuildTemplate(pt);
        const CString caption = p->m_strCaption.IsEmpty() ? pt.m_caption : p->m_strCaption;
        tabs->addTab(holder, ToQString(caption));
    }
    // As a property sheet opens: its display area as large as its largest page needs, so that
    // turning to another page never resizes the sheet.
    QSize largest;
    // Width and height grow separately: pages of 300 by 200 and 250 by 260 give 300 by 260. With
    // no page, or none measured, the size stays invalid and no minimum is set.
    for (CPropertyPage* p : m_pages) {
        PageProbe probe(p);
        largest = largest.expandedTo(probe.Measure(this));
    }
    if (largest.isValid())
        for (int i = 0; i < tabs->count(); ++i)
            tabs->widget(i)->setMinimumSize(largest);
    if (m_withButtons) {
        auto* row = new QHBoxLayout;
        row->addStretch(1);
        lay->addLayout(row);
        m_buttonRow = row;
        struct ButtonDef { UINT id; const char* text; };
        // The literals are broken after \xE9 because the next letter, c or d, is itself a
        // hexadecimal digit and would be read as part of the escape.
        const std::vector<ButtonDef> buttons =
            m_wizard ? std::vector<ButtonDef>{{ID_WIZBACK, "< &Pr\xE9""c\xE9""dent"}, {ID_WIZNEXT, "&Suivant >"},
                                              {ID_WIZFINISH, "Terminer"}, {IDCANCEL, "Annuler"}}
                     : std::vector<ButtonDef>{{IDOK, "OK"}, {IDCANCEL, "Annuler"}, {ID_APPLY_NOW, "&Appliquer"}};
        if (m_wizard)
            lay->setContentsMargins(11, 0, 11, 11);
        for (const auto& b : buttons) {
            auto* impl = MakeWndImpl("BUTTON", WS_CHILD | WS_VISIBLE | WS_TABSTOP | (b.id == IDOK ? BS_DEFPUSHBUTTON : 0), w);
            CWnd* obj = MakeWndObject("BUTTON");
            impl->tempWnd.reset(obj);
            impl->ClassProc(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(b.text));
            QWidget* bw = impl->widget;
            bw->setFixedWidth(80);
            if (AttachWidgetImpl(obj, impl, this, b.id, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0))
                row->addWidget(bw);
        }
        // Nothing is modified yet; PageChanged enables the button. A wizard has no such button, so
        // the lookup finds none.
        if (CWnd* apply = GetDlgItem(ID_APPLY_NOW))
            apply->EnableWindow(FALSE);
        if (m_wizard)
            ApplyWizardButtons();
    }
    const HWND h = m_hWnd;
    // Connected last, after the tabs are in, so that the signal from the first addTab doesn't show
    // a page before OnInitDialog picks the starting one. By the time a click arrives here Qt has
    // already turned the tab, so a refusal turns it back, with signals blocked to avoid asking
    // again.
    QObject::connect(tabs, &QTabWidget::currentChanged, tabs, [this, h, tabs](int index) {
        if (!IsWindow(h))
            return;
        const int old = m_active;
        if (!ShowPage(index)) {
            QSignalBlocker block(tabs);
            tabs->setCurrentIndex(old);
        }
    });
}

// Makes the page at index the active one; true also when it already is, without calling its
// handlers. The old page is asked first, then the new window is made if needed, then the new page
// is asked. m_active changes only after both agree, so a refusal leaves it as it was, though the
// old page's OnKillActive has run by then.
bool CPropertySheet::ShowPage(int index)
{
    if (!m_tabs || index < 0 || index >= GetPageCount())
        return false;
    if (index == m_active)
        return true;
    if (CPropertyPage* old = GetActivePage())
        if (old->m_hWnd && !old->OnKillActive())
            return false;
    CPropertyPage* page = m_pages[static_cast<size_t>(index)];
    QTabWidget* tabs = Tabs(m_tabs);
    if (!page->m_hWnd) {
        QWidget* holder = tabs->widget(index);
        if (!page->CreateDialogWindow(this, false, true))
            return false;
        // The page's window goes in its tab; a page laid out by coordinates keeps its size.
        QWidget* pw = WidgetOf(page);
        if (!pw->layout())
            pw->setMinimumSize(pw->size());
        holder->layout()->addWidget(pw);
        // The sheet grows when the new page needs more room and does not shrink.
        QWidget* sw = WidgetOf(this);
        const QSize want = sw->sizeHint().expandedTo(sw->size());
        if (want != sw->size())
            sw->resize(want);
        // Sent once per page window, after it is in its tab and before OnSetActive. If OnSetActive
        // then refuses, the window is kept and a later try does not initialise it again.
        page->SendMessage(WM_INITDIALOG);
    }
    if (!page->OnSetActive())
        return false;
    // A focus on the page left goes to the new page's first control, as a Windows sheet turns
    // its pages (the toolkit's stack would leave it on the page's holder, the page not shown
    // yet), unless the new page took it (OnSetActive).
    QWidget* focused = tabs->window()->focusWidget();
    const bool focusOnPage = focused && tabs->isAncestorOf(focused);
    m_active = index;
    {
        QSignalBlocker block(tabs);
        tabs->setCurrentIndex(index);
    }
    page->ShowWindow(SW_SHOW);
    QWidget* now = tabs->window()->focusWidget();
    if (focusOnPage && !(now && now->isVisible() && WidgetOf(page)->isAncestorOf(now)))
        FocusActivePage();
    UpdateHeader();
    return true;
}

void CPropertySheet::UpdateHeader()
{
    if (!m_header)
        return;
    auto* header = static_cast<WizardHeader*>(m_header);
    CPropertyPage* page = GetActivePage();
    // With no active page the band and its divider are hidden, and the labels keep their last
    // texts.
    const bool shown = page && !page->m_bHideHeader;
    header->setVisible(shown);
    if (CWnd* line = GetDlgItem(ID_WIZHEADERLINE))
        line->ShowWindow(shown ? SW_SHOW : SW_HIDE);
    if (page) {
        header->title->setText(ToQString(page->m_strHeaderTitle));
        header->subtitle->setText(ToQString(page->m_strHeaderSubTitle));
    }
    header->update();
}

void CPropertySheet::SetWizardMode() { m_wizard = true; }

void CPropertySheet::SetHeaderBitmap(CBitmap* bitmap)
{
    // Remembered even without a window: CreateContents gives it to the header it makes later.
    m_headerBitmap = bitmap;
    if (m_header) {
        static_cast<WizardHeader*>(m_header)->picture = bitmap ? gdi::BitmapImage(bitmap) : nullptr;
        static_cast<WizardHeader*>(m_header)->update();
    }
}

BOOL CPropertySheet::GetHeaderRect(LPRECT rect) const
{
    if (!m_header || !rect)
        return FALSE;
    auto* header = static_cast<WizardHeader*>(m_header);
    if (!header->isVisible())
        return FALSE;
    // QRect's right() is left + width - 1, while a RECT's right edge lies just outside, so the
    // edges are computed: left 0 and width 400 give 400, not 399.
    const QRect r = header->geometry();
    *rect = RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    return TRUE;
}

void CPropertySheet::SetWizardButtons(DWORD flags)
{
    m_wizButtons = flags;
    ApplyWizardButtons();
}

void CPropertySheet::ApplyWizardButtons()
{
    if (!m_hWnd || !m_wizard)
        return;
    // Either finish flag puts Finish in Next's place, and only PSWIZB_FINISH enables it. Flags 1 |
    // 4 = 5 show Back and Finish enabled; 1 | 8 = 9 show Back enabled and Finish greyed. The
    // default button follows whichever of the two is shown.
    const bool finish = (m_wizButtons & (PSWIZB_FINISH | PSWIZB_DISABLEDFINISH)) != 0;
    if (CWnd* back = GetDlgItem(ID_WIZBACK))
        back->EnableWindow((m_wizButtons & PSWIZB_BACK) ? TRUE : FALSE);
    if (CWnd* next = GetDlgItem(ID_WIZNEXT)) {
        next->ShowWindow(finish ? SW_HIDE : SW_SHOW);
        next->EnableWindow((m_wizButtons & PSWIZB_NEXT) ? TRUE : FALSE);
    }
    if (CWnd* fin = GetDlgItem(ID_WIZFINISH)) {
        fin->ShowWindow(finish ? SW_SHOW : SW_HIDE);
        fin->EnableWindow((m_wizButtons & PSWIZB_FINISH) ? TRUE : FALSE);
    }
    SetDefID(finish ? ID_WIZFINISH : ID_WIZNEXT);
}

void CPropertySheet::PressButton(int button)
{
    switch (button) {
    case PSBTN_BACK: WizardCommand(ID_WIZBACK); break;
    case PSBTN_NEXT: WizardCommand(ID_WIZNEXT); break;
    case PSBTN_FINISH: WizardCommand(ID_WIZFINISH); break;
    // Sent as the command a click would give, so it takes the dialog's ordinary command route.
    case PSBTN_CANCEL: SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0); break;
    default: break;
    }
}

void CPropertySheet::WizardCommand(UINT id)
{
    CPropertyPage* page = GetActivePage();
    if (!page)
        return;
    // Finish calls neither OnKillActive nor OnApply here, so a page that needs its controls read
    // does that in OnWizardFinish. A modeless wizard records the result and its window is not
    // closed here.
    if (id == ID_WIZFINISH) {
        if (!page->OnWizardFinish())
            return;
        if (m_bModal)
            EndDialog(ID_WIZFINISH);
        else
            m_nResult = ID_WIZFINISH;
        return;
    }
    const LRESULT r = id == ID_WIZNEXT ? page->OnWizardNext() : page->OnWizardBack();
    // The page's handler may have closed the sheet, hence the second test. Only -1 stays; another
    // answer moves on.
    if (r == -1 || !m_hWnd)
        return;
    // Counted from m_active after the handler has run: from page 1, Next goes to 2 and Back to 0.
    // A step past either end does nothing.
    const int to = m_active + (id == ID_WIZNEXT ? 1 : -1);
    if (to >= 0 && to < GetPageCount())
        ShowPage(to);
}

BOOL CPropertySheet::SetActivePage(int index)
{
    // Before the window exists no page is asked; the index is kept for OnInitDialog.
    if (!m_hWnd) {
        if (index < 0 || index >= GetPageCount())
            return FALSE;
        m_startPage = static_cast<UINT>(index);
        return TRUE;
    }
    return ShowPage(index) ? TRUE : FALSE;
}

BOOL CPropertySheet::OnInitDialog()
{
    // A start index past the end falls back to the last page: 5 with three pages gives 2. With no
    // pages it is -1, which ShowPage refuses.
    ShowPage(std::min<int>(static_cast<int>(m_startPage), GetPageCount() - 1));
    // As a Windows sheet opens: the keyboard on the page, not on the sheet's buttons, so that
    // the first key a user types (a value, Ctrl+Tab) goes to the page. A sheet inside another
    // window (Create) leaves the keyboard where it is.
    if (m_wizard)
        ApplyWizardButtons();
    // FALSE tells the dialog code that the focus has been set already, so it leaves it there.
    if (m_withButtons && FocusActivePage())
        return FALSE;
    return TRUE;
}

bool CPropertySheet::FocusActivePage()
{
    CPropertyPage* page = GetActivePage();
    if (!page || !page->m_hWnd)
        return false;
    CWndImpl* impl = ImplOf(page->m_hWnd);
    if (!impl)
        return false;
    QWidget* pw = WidgetOf(page);
    // Goes through the page's direct children in order. isVisibleTo(pw) asks whether a control
    // would show once the page does; isVisible would reject them all while the sheet is still
    // hidden, as it may be in OnInitDialog. An edit control has all its text selected (0 to -1),
    // so typing replaces it.
    for (CWndImpl* c : impl->children)
        if ((c->style & WS_TABSTOP) && c->widget && c->wnd && c->widget->isEnabled() &&
            c->widget->isVisibleTo(pw)) {
            c->wnd->SetFocus();
            if (c->className == "EDIT")
                c->Send(EM_SETSEL, 0, static_cast<LPARAM>(-1));
            return true;
        }
    return false;
}

BOOL CPropertySheet::PreTranslateMessage(MSG* msg)
{
    if (msg && msg->message == WM_KEYDOWN && m_tabs && GetPageCount() > 1 && GetKeyState(VK_CONTROL) < 0) {
        int step = 0;
        if (msg->wParam == VK_TAB)
            step = GetKeyState(VK_SHIFT) < 0 ? -1 : 1;
        else if (msg->wParam == VK_NEXT)
            step = 1;
        else if (msg->wParam == VK_PRIOR)
            step = -1;
        if (step) {
            const int n = GetPageCount();
            // Adding n keeps the sum from going negative, so the pages wrap round: with three
            // pages, back from 0 is (0 - 1 + 3) % 3 = 2, forward from 2 is (2 + 1 + 3) % 3 = 0.
            // The key is consumed even when a page refuses to turn.
            if (ShowPage(((m_active < 0 ? 0 : m_active) + step + n) % n))
                FocusActivePage();
            return TRUE;
        }
    }
    return CDialog::PreTranslateMessage(msg);
}

void CPropertySheet::RegisterHandlers(CHandlerTable& table)
{
    CDialog::RegisterHandlers(table);
    table.OnCommand(ID_APPLY_NOW, [this]() { Apply(); });
    // The id is captured by value, as the loop variable is gone when the button is pressed.
    for (UINT id : {ID_WIZBACK, ID_WIZNEXT, ID_WIZFINISH})
        table.OnCommand(id, [this, id]() { WizardCommand(id); });
    table.OnMessage(PSM_SETWIZBUTTONS, [this](WPARAM, LPARAM flags) -> LRESULT {
        SetWizardButtons(static_cast<DWORD>(flags));
        return 0;
    });
    table.OnMessage(PSM_PRESSBUTTON, [this](WPARAM button, LPARAM) -> LRESULT {
        PressButton(static_cast<int>(button));
        return 0;
    });
}

BOOL CPropertySheet::Apply()
{
    // The shown page is read as if it were being left, but stays active. Pages without a window
    // were not opened and are skipped. The first refusal stops the loop: pages before it have
    // already applied, and the button stays as it was.
    if (CPropertyPage* a = GetActivePage())
        if (!a->OnKillActive())
            return FALSE;
    for (CPropertyPage* p : m_pages)
        if (p->m_hWnd && !p->OnApply())
            return FALSE;
    if (CWnd* apply = GetDlgItem(ID_APPLY_NOW))
        apply->EnableWindow(FALSE);
    return TRUE;
}

void CPropertySheet::PageChanged()
{
    bool any = false;
    for (CPropertyPage* p : m_pages)
        any = any || p->m_bModified;
    if (CWnd* apply = GetDlgItem(ID_APPLY_NOW))
        apply->EnableWindow(any ? TRUE : FALSE);
}

void CPropertySheet::OnOK()
{
    // A second OK (a double click, Return pressed again) queued behind the one that ended the
    // sheet would run the pages' OK steps twice.
    if (m_bEnded)
        return;
    if (CPropertyPage* a = GetActivePage())
        if (!a->OnKillActive())
            return;
    // A page whose OK step refuses (OnApply FALSE) keeps the sheet open.
    for (CPropertyPage* p : m_pages)
        if (p->m_hWnd && !p->OnApply())
            return;
    EndDialog(IDOK);
}

void CPropertySheet::OnCancel()
{
    if (m_bEnded)
        return;
    // Cancel reaches each page that has a window; no page is asked to validate and none can
    // refuse.
    for (CPropertyPage* p : m_pages)
        if (p->m_hWnd)
            p->OnCancel();
    EndDialog(IDCANCEL);
}

INT_PTR CPropertySheet::DoModal()
{
    // Create may have turned the buttons off on the same object.
    m_withButtons = true;
    return CDialog::DoModal();
}

void CPropertySheet::SetTabStyle(bool atBottom, int tabWidth)
{
    // The values are stored first, since ApplyTabStyle does nothing without a tab widget;
    // CreateContents calls it again for a new window. A negative width becomes 0.
    m_tabsAtBottom = atBottom;
    m_tabWidth = std::max(0, tabWidth);
    ApplyTabStyle();
}

void CPropertySheet::ApplyTabStyle()
{
    if (!m_tabs)
        return;
    QTabWidget* tabs = Tabs(m_tabs);
    tabs->setTabPosition(m_tabsAtBottom ? QTabWidget::South : QTabWidget::North);
    tabs->tabBar()->setExpanding(false);
    tabs->setUsesScrollButtons(true);
    // An empty style sheet removes a width set earlier and gives the tabs back their natural
    // width.
    tabs->tabBar()->setStyleSheet(m_tabWidth > 0 ? QString("QTabBar::tab { width: %1px; }").arg(m_tabWidth) : QString());
}

BOOL CPropertySheet::GetTabRect(int index, LPRECT rect) const
{
    if (!m_tabs || !rect || index < 0 || index >= Tabs(m_tabs)->count())
        return FALSE;
    QTabBar* bar = Tabs(m_tabs)->tabBar();
    QWidget* w = WidgetOf(this);
    const QRect r = bar->tabRect(index).translated(bar->mapTo(w, QPoint(0, 0)));
    *rect = RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    return TRUE;
}

BOOL CPropertySheet::GetPageArea(LPRECT rect) const
{
    if (!m_tabs || !rect)
        return FALSE;
    // This is the page's holder, which fills the display area, and not the page's own window,
    // which may not exist yet.
    QWidget* page = Tabs(m_tabs)->currentWidget();
    if (!page)
        return FALSE;
    const QRect r(page->mapTo(WidgetOf(this), QPoint(0, 0)), page->size());
    *rect = RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    return TRUE;
}

void CPropertySheet::PlaceButtonsAtEdges(int margin)
{
    if (!m_hWnd || !m_buttonRow)
        return;
    auto* row = static_cast<QHBoxLayout*>(m_buttonRow);
    for (UINT id : {UINT(ID_APPLY_NOW), UINT(9) /* IDHELP */})
        if (CWnd* b = GetDlgItem(id))
            b->ShowWindow(SW_HIDE);
    QWidget* placed[2] = {nullptr, nullptr};
    int height = 0;
    const UINT ids[2] = {IDCANCEL, IDOK};
    for (int i = 0; i < 2; ++i)
        if (CWnd* b = GetDlgItem(ids[i])) {
            QWidget* bw = WidgetOf(b);
            // Taken out of the layout, the button remains a child of the window and can be moved
            // freely; left in, the layout would put it back at each pass.
            row->removeWidget(bw);
            height = std::max(height, bw->sizeHint().height());
            bw->resize(bw->width(), bw->sizeHint().height());
            placed[i] = bw;
        }
    // The row keeps its height for the buttons, which sit over it.
    row->addStrut(height);
    // A wizard has no OK button, so placed[1] is null there and only Cancel is kept at its edge.
    new EdgeButtons(WidgetOf(this), placed[0], placed[1], row, margin);
}

BOOL CPropertySheet::Create(CWnd* parent, DWORD style, DWORD)
{
    // A wizard made modeless keeps its buttons: a window of its own.
    m_withButtons = m_wizard;
    // WS_CHILD in the style is disregarded for a wizard.
    if (!CreateDialogWindow(parent, false, !m_wizard && (style & WS_CHILD) != 0))
        return FALSE;
    // The handle is kept in a local because a page or the sheet may destroy the window while
    // handling WM_INITDIALOG; the result then is FALSE and nothing is shown.
    const HWND h = m_hWnd;
    SendMessage(WM_INITDIALOG);
    if (IsWindow(h) && (style & WS_VISIBLE))
        ShowWindow(SW_SHOW);
    return IsWindow(h);
}
