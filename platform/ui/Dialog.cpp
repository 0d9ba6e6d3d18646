/*
 * Builds dialogs from templates, composed in code or read from a binary block, runs them modal or
 * modeless, and moves values between their controls and variables. CreateDialogWindow makes the
 * window and BuildControls its children in template order, which tab movement and radio groups
 * later go by. DoModal and Create then send WM_INITDIALOG, whose default handler loads the
 * controls, and OnOK reads them back before EndDialog. EndDialog sets m_bEnded and m_nResult,
 * which RunModalLoopOn watches. The exchange functions share one CDataExchange, and once its
 * m_bFailed is set the remaining ones here do nothing.
 */
#include "ui/Dialog.h"

#include "ui/Controls.h"
#include "ui/FontTable.h"
#include "ui/WinApp.h"
#include "ui/Wnd_p.h"
#include "base/misuse.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QBoxLayout>
#include <QEventLoop>
#include <QFontMetrics>
#include <QGroupBox>
#include <QTimer>
#include <QWidget>

#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <functional>

// Test support (UiTest.cpp).
bool UiTestTakeModalStep(std::function<void(CDialog&)>& step);
bool UiTestModeActive();
void UiTestRecordUnanswered(const CString& caption);
bool UiQuitRequested(int* code);

// ---------------------------------------------------------------------------------------------
// Template.

CDialogTemplate& CDialogTemplate::Caption(LPCTSTR caption) { m_caption = caption; return *this; }
CDialogTemplate& CDialogTemplate::Font(LPCTSTR face, int pointSize) { m_fontFace = face; m_fontSize = pointSize; return *this; }
CDialogTemplate& CDialogTemplate::Style(DWORD style) { m_style = style; return *this; }
CDialogTemplate& CDialogTemplate::MinSize(int width, int height) { m_minWidth = width; m_minHeight = height; return *this; }

// The builder methods just record entries in order; BuildControls makes the widgets later. A row
// opens when its first entry arrives, so two Row calls running leave no empty line.
CDialogTemplate& CDialogTemplate::Row()
{
    m_entries.push_back({Kind::Row, {}, 0});
    return *this;
}

CDialogTemplate& CDialogTemplate::Add(const CDlgItem& item)
{
    m_entries.push_back({Kind::Item, item, 0});
    return *this;
}

// The rectangle stays in dialog units here, because pixels depend on the dialog's font, which is
// not known until the window exists.
CDialogTemplate& CDialogTemplate::Place(const CDlgItem& item, const RECT& dialogUnits)
{
    Entry e{Kind::Placed, item, 0};
    e.item.units = dialogUnits;
    m_entries.push_back(e);
    return *this;
}

CDialogTemplate& CDialogTemplate::UnitSize(int cx, int cy)
{
    m_unitWidth = cx;
    m_unitHeight = cy;
    return *this;
}

static CDlgItem MakeItem(const char* cls, UINT id, LPCTSTR text, DWORD style, int width = 0, int height = 0)
{
    CDlgItem it;
    it.className = cls;
    it.id = id;
    it.text = text ? text : "";
    it.style = style;
    it.width = width;
    it.height = height;
    return it;
}

// The layouts still place the controls once; CreateDialogWindow then deletes them and lifts the
// size limits, and the code moves the controls freely.
CDialogTemplate& CDialogTemplate::PlacedByCode()
{
    m_placedByCode = true;
    return *this;
}
CDialogTemplate& CDialogTemplate::KeepHiddenPlaces()
{
    m_keepHiddenPlaces = true;
    return *this;
}
CDialogTemplate& CDialogTemplate::Static(UINT id, LPCTSTR text, int width, DWORD style)
{
    return Add(MakeItem("STATIC", id, text, style, width));
}
CDialogTemplate& CDialogTemplate::Edit(UINT id, int width, DWORD style)
{
    CDlgItem it = MakeItem("EDIT", id, "", style, width);
    it.exStyle = WS_EX_CLIENTEDGE;
    return Add(it);
}
CDialogTemplate& CDialogTemplate::Button(UINT id, LPCTSTR text, DWORD style, int width)
{
    return Add(MakeItem("BUTTON", id, text, style, width));
}
CDialogTemplate& CDialogTemplate::DefButton(UINT id, LPCTSTR text, int width)
{
    return Add(MakeItem("BUTTON", id, text, BS_DEFPUSHBUTTON | WS_TABSTOP, width));
}
CDialogTemplate& CDialogTemplate::Check(UINT id, LPCTSTR text, DWORD style)
{
    return Add(MakeItem("BUTTON", id, text, style));
}
// The first button of a group carries WS_GROUP. DDX_Radio counts from there and stops at the next
// control with that style, so a missing flag would join two groups.
CDialogTemplate& CDialogTemplate::Radio(UINT id, LPCTSTR text, bool firstOfGroup)
{
    return Add(MakeItem("BUTTON", id, text, BS_AUTORADIOBUTTON | (firstOfGroup ? (WS_GROUP | WS_TABSTOP) : 0)));
}
CDialogTemplate& CDialogTemplate::Combo(UINT id, DWORD style, int width)
{
    return Add(MakeItem("COMBOBOX", id, "", style, width));
}
CDialogTemplate& CDialogTemplate::List(UINT id, DWORD style, int width, int height)
{
    return Add(MakeItem("LISTBOX", id, "", style, width, height));
}
CDialogTemplate& CDialogTemplate::Slider(UINT id, DWORD style, int width)
{
    return Add(MakeItem("msctls_trackbar32", id, "", style, width));
}
CDialogTemplate& CDialogTemplate::Spin(UINT id, DWORD style)
{
    return Add(MakeItem("msctls_updown32", id, "", style));
}
CDialogTemplate& CDialogTemplate::Progress(UINT id, int width)
{
    return Add(MakeItem("msctls_progress32", id, "", 0, width));
}
CDialogTemplate& CDialogTemplate::Stretch()
{
    m_entries.push_back({Kind::Stretch, {}, 0});
    return *this;
}
CDialogTemplate& CDialogTemplate::Space(int pixels)
{
    m_entries.push_back({Kind::Space, {}, pixels});
    return *this;
}
CDialogTemplate& CDialogTemplate::BeginGroup(UINT id, LPCTSTR caption)
{
    m_entries.push_back({Kind::BeginGroup, MakeItem("BUTTON", id, caption, BS_GROUPBOX), 0});
    return *this;
}
CDialogTemplate& CDialogTemplate::EndGroup()
{
    m_entries.push_back({Kind::EndGroup, {}, 0});
    return *this;
}
CDialogTemplate& CDialogTemplate::Grow(int stretch)
{
    // Goes back to the latest plain control, past spaces, rows and group entries. With no such
    // control the call does nothing.
    for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it) {
        if (it->kind == Kind::Item) {
            it->item.stretch = stretch;
            break;
        }
    }
    return *this;
}

// ---------------------------------------------------------------------------------------------
// Dialog window.

// A dialog's window offers its paint to the dialog's object (a preview pane drawn by the
// program), then paints as any widget.
class DialogWidget : public QWidget
{
public:
    using QWidget::QWidget;
protected:
    void paintEvent(QPaintEvent* e) override
    {
        if (!PaintThroughWindow(this, e))
            QWidget::paintEvent(e);
    }
};

// Default behaviour of a dialog window: keys and closing become WM_COMMAND messages, so the table
// filled in CDialog::RegisterHandlers answers a click, Enter and Escape alike.
struct CDialogImpl : CWndImpl
{
    CDialog* dialog = nullptr;
    // The button Enter presses. CreateDialogWindow replaces IDOK by the id of a default push
    // button if the template has one, and DM_SETDEFID changes it later.
    UINT defId = IDOK;

    LRESULT ClassProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message) {
        case WM_CLOSE: {
            // A disabled Cancel button blocks closing, and Escape with it. A dialog without one
            // still gets the command, with a null handle.
            CWnd* cancel = wnd ? wnd->GetDlgItem(IDCANCEL) : nullptr;
            if (cancel && !cancel->IsWindowEnabled())
                return 0;
            Send(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel ? cancel->m_hWnd : nullptr));
            return 0;
        }
        case WM_KEYDOWN:
            if (wParam == VK_ESCAPE) {
                return ClassProc(WM_CLOSE, 0, 0);
            }
            if (wParam == VK_RETURN) {
                CWnd* def = wnd ? wnd->GetDlgItem(static_cast<int>(defId)) : nullptr;
                if (def && !def->IsWindowEnabled())
                    return 0;
                // Sent even when no control has the default id, so a dialog without an OK button
                // still answers Enter with IDOK.
                Send(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(defId), BN_CLICKED),
                     reinterpret_cast<LPARAM>(def ? def->m_hWnd : nullptr));
                return 0;
            }
            if (wParam == VK_F1) {
                HELPINFO hi{};
                hi.cbSize = sizeof hi;
                CWnd* f = CWnd::GetFocus();
                hi.iCtrlId = f ? f->GetDlgCtrlID() : 0;
                hi.hItemHandle = f ? f->m_hWnd : hwnd;
                Send(WM_HELP, 0, reinterpret_cast<LPARAM>(&hi));
                return 0;
            }
            return 0;
        case WM_NEXTDLGCTL:
            // Non-zero lParam means wParam is the handle of the control to focus; zero makes
            // wParam a direction, with non-zero for backwards.
            if (lParam) {
                if (CWnd* c = CWnd::FromHandle(reinterpret_cast<HWND>(wParam)))
                    c->SetFocus();
            } else if (dialog) {
                if (wParam)
                    dialog->PrevDlgCtrl();
                else
                    dialog->NextDlgCtrl();
            }
            return 0;
        case DM_GETDEFID:
            // The id sits in the low word and DC_HASDEFID in the high one, so 16 bits of the id
            // survive.
            return static_cast<LRESULT>(MAKELONG(static_cast<WORD>(defId), DC_HASDEFID));
        case DM_SETDEFID:
            defId = static_cast<UINT>(wParam);
            return TRUE;
        // Answering 0 says there is no idle work left, and RunModalLoopOn then sleeps until the
        // next event.
        case WM_KICKIDLE:
            return 0;
        case WM_HELP:
            return 0;
        default:
            return CWndImpl::ClassProc(message, wParam, lParam);
        }
    }
};

void RegisterDialogClass() {}

namespace {

// Creates the controls of a template into the dialog, in order.
void BuildControls(CDialog* dlg, CWndImpl* dlgImpl, const CDialogTemplate& t)
{
    QWidget* top = dlgImpl->widget;
    auto* rootLayout = new QVBoxLayout(top);
    rootLayout->setContentsMargins(10, 10, 10, 10);
    rootLayout->setSpacing(6);
    // Innermost open container at the back. The first entry, the dialog itself, stays for good:
    // the size test below ignores a surplus EndGroup.
    std::vector<std::pair<QWidget*, QVBoxLayout*>> stack{{top, rootLayout}};
    QHBoxLayout* row = nullptr;
    // Makes the row on first use, in the innermost container. Setting row to null is therefore
    // enough to start a new line.
    auto currentRow = [&]() {
        if (!row) {
            row = new QHBoxLayout;
            row->setSpacing(6);
            stack.back().second->addLayout(row);
        }
        return row;
    };
    for (const CDialogTemplate::Entry& e : t.m_entries) {
        switch (e.kind) {
        case CDialogTemplate::Kind::Row:
            row = nullptr;
            break;
        case CDialogTemplate::Kind::Stretch:
            currentRow()->addStretch(1);
            break;
        case CDialogTemplate::Kind::Space:
            currentRow()->addSpacing(e.size);
            break;
        case CDialogTemplate::Kind::EndGroup:
            if (stack.size() > 1)
                stack.pop_back();
            row = nullptr;
            break;
        case CDialogTemplate::Kind::Placed: {
            const CDlgItem& it = e.item;
            // Unlike the laid-out controls below, a placed one is not given WS_VISIBLE; the
            // template's own style decides.
            const DWORD style = it.style | WS_CHILD;
            CWndImpl* impl = MakeWndImpl(it.className.c_str(), style, top);
            if (!impl) {
                ReportMisuse("dialog template: unknown control class");
                continue;
            }
            CWnd* obj = MakeWndObject(it.className.c_str());
            impl->tempWnd.reset(obj);
            impl->style = style;
            impl->ClassProc(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(it.text.GetString()));
            if (!AttachWidgetImpl(obj, impl, dlg, it.id, style, it.exStyle))
                continue;
            RECT r = it.units;
            // Needs the dialog's font to be set already, as CreateDialogWindow does before it
            // calls here.
            dlg->MapDialogRect(&r);
            if (QWidget* w = impl->widget) {
                w->setMinimumSize(0, 0);
                w->setGeometry(r.left, r.top, std::max(0, static_cast<int>(r.right - r.left)),
                               std::max(0, static_cast<int>(r.bottom - r.top)));
            }
            break;
        }
        case CDialogTemplate::Kind::Item:
        case CDialogTemplate::Kind::BeginGroup: {
            const CDlgItem& it = e.item;
            const bool group = e.kind == CDialogTemplate::Kind::BeginGroup;
            const DWORD style = it.style | WS_CHILD | WS_VISIBLE;
            QWidget* container = stack.back().first;
            CWndImpl* impl = MakeWndImpl(it.className.c_str(), style, container);
            if (!impl) {
                ReportMisuse("dialog template: unknown control class");
                continue;
            }
            CWnd* obj = MakeWndObject(it.className.c_str());
            impl->tempWnd.reset(obj);
            impl->style = style;
            impl->ClassProc(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(it.text.GetString()));
            QWidget* w = impl->widget;
            if (it.width > 0)
                w->setFixedWidth(it.width);
            if (it.height > 0)
                w->setFixedHeight(it.height);
            if (!AttachWidgetImpl(obj, impl, dlg, it.id, style, it.exStyle))
                continue;
            if (t.m_keepHiddenPlaces) {
                QSizePolicy policy = w->sizePolicy();
                policy.setRetainSizeWhenHidden(true);
                w->setSizePolicy(policy);
            }
            currentRow()->addWidget(w, it.stretch);
            // The box is now in its row; its own column goes on the stack, and clearing row makes
            // the next control open a line inside it.
            if (group) {
                auto* inner = new QVBoxLayout(w);
                inner->setSpacing(6);
                stack.push_back({w, inner});
                row = nullptr;
            }
            break;
        }
        }
    }
    if (t.m_minWidth > 0 || t.m_minHeight > 0)
        top->setMinimumSize(t.m_minWidth, t.m_minHeight);
}

} // namespace

CDialog::CDialog() = default;

CDialog::CDialog(UINT templateId, CWnd* parent) : m_nIDTemplate(templateId), m_nIDHelp(templateId), m_pParentWnd(parent) {}

CDialog::CDialog(const CDialog& other)
    : CWnd(other), m_nIDTemplate(other.m_nIDTemplate), m_nIDHelp(other.m_nIDHelp), m_pParentWnd(other.m_pParentWnd)
{
}

CDialog& CDialog::operator=(const CDialog& other)
{
    if (this != &other) {
        CWnd::operator=(other);
        m_nIDTemplate = other.m_nIDTemplate;
        m_nIDHelp = other.m_nIDHelp;
        m_pParentWnd = other.m_pParentWnd;
    }
    return *this;
}

CDialog::~CDialog()
{
    // The derived parts are gone: the window must not call into them any more.
    if (m_pImpl) {
        // The registered lambdas hold this and would call handlers of the derived class. They are
        // cleared before DestroyWindow, which may still send messages, and only if the
        // implementation still belongs to this object.
        if (m_pImpl->wnd == this)
            m_pImpl->handlers.Clear();
        DestroyWindow();
    }
}

void CDialog::BuildTemplate(CDialogTemplate&) {}

void CDialog::RegisterHandlers(CHandlerTable& table)
{
    CWnd::RegisterHandlers(table);
    table.OnMessage(WM_INITDIALOG, [this](WPARAM, LPARAM) { return LRESULT(OnInitDialog()); });
    table.OnCommand(IDOK, [this]() { OnOK(); });
    table.OnCommand(IDCANCEL, [this]() { OnCancel(); });
}

// Neither shows the window nor sends WM_INITDIALOG; DoModal and Create do that afterwards. A
// template block set by InitModalIndirect or CreateIndirect takes the place of BuildTemplate.
BOOL CDialog::CreateDialogWindow(CWnd* parent, bool modal, bool child)
{
    EnsureUiApplication();
    CDialogTemplate t;
    if (m_lpDialogTemplate)
        ReadDialogTemplateBlock(m_lpDialogTemplate, t);
    else
        BuildTemplate(t);
    QWidget* parentWidget = nullptr;
    if (CWnd* top = parent ? parent->GetTopLevelParent() : nullptr)
        parentWidget = WidgetOf(top);
    // A dialog without a shown owner (none, or a program's hidden main window) is a window of its
    // own, transient for nothing: window managers that leave transient windows undecorated give
    // it its title bar.
    const bool standalone = !child && (!parentWidget || !parentWidget->isVisible());
    if (standalone)
        parentWidget = nullptr;
    auto* impl = new CDialogImpl;
    impl->dialog = this;
    QWidget* w = nullptr;
    if (child) {
        QWidget* container = (parent && parent->Impl()) ? parent->Impl()->ClientWidget() : nullptr;
        if (!container) {
            delete impl;
            return FALSE;
        }
        w = new DialogWidget(container);
    } else {
        w = new DialogWidget(parentWidget, standalone ? Qt::Window : Qt::Dialog);
    }
    impl->widget = w;
    w->setWindowTitle(ToQString(t.m_caption));
    impl->text = t.m_caption;
    if (!t.m_fontFace.IsEmpty() || t.m_fontSize > 0 || t.m_fontPixels > 0) {
        QFont f = w->font();
        if (!t.m_fontFace.IsEmpty())
            f.setFamily(QString::fromStdString(FontFamilyForFace(t.m_fontFace)));
        if (t.m_fontSize > 0)
            f.setPointSize(t.m_fontSize);
        else if (t.m_fontPixels > 0)
            f.setPixelSize(t.m_fontPixels);
        w->setFont(f);
    }
    // WS_VISIBLE is held back while the window is built and put back in the stored style near the
    // end, where Create reads it. A template style of 0 means an ordinary captioned popup.
    DWORD style = (t.m_style ? t.m_style : (WS_POPUP | WS_CAPTION | WS_SYSMENU)) & ~WS_VISIBLE;
    if (child)
        style = (style & ~(WS_POPUP | WS_CAPTION | WS_SYSMENU)) | WS_CHILD;
    m_bModal = modal;
    // Cleared before the window is attached, so an object used a second time does not carry the
    // end and result of its last run.
    m_bEnded = false;
    m_nResult = 0;
    if (!AttachWidgetImpl(this, impl, parent, 0, style, 0))
        return FALSE;
    // Child windows of a dialog are reached by their identifiers only.
    BuildControls(this, impl, t);
    // Button types are numbers within BS_TYPEMASK, not separate bits, so the masked comparison
    // decides. With several default buttons the last one wins.
    for (CWndImpl* c : impl->children)
        if (c->style & BS_DEFPUSHBUTTON && c->className == "BUTTON" && (c->style & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
            impl->defId = c->id;
    CreateContents();
    if (!m_pImpl)
        return FALSE;
    w->adjustSize();
    // The controls in their places before the dialog's initialisation measures them (a hidden
    // window's layouts would wait for it to show), the group boxes' rows after their boxes.
    std::vector<QWidget*> owners{w};
    // The dialog comes first, then its boxes in creation order: an outer layout has to size a box
    // before the box can arrange its own contents.
    for (CWndImpl* c : impl->children)
        if (c->widget && c->widget->layout())
            owners.push_back(c->widget);
    for (QWidget* o : owners) {
        if (QLayout* l = o->layout()) {
            l->activate();
            l->setGeometry(o->contentsRect());
        }
    }
    if (t.m_unitWidth > 0 || t.m_unitHeight > 0) {
        // Laid out by coordinates: the client area is the template's, in dialog units.
        RECT r{0, 0, t.m_unitWidth, t.m_unitHeight};
        MapDialogRect(&r);
        // Deleting a layout leaves the widgets where they are; from here on the coordinates alone
        // count.
        delete w->layout();
        w->resize(std::max(1, static_cast<int>(r.right)), std::max(1, static_cast<int>(r.bottom)));
    } else if (t.m_placedByCode) {
        // The layouts have placed the controls: they go, and the controls keep their places.
        for (QWidget* o : owners)
            delete o->layout();
        // Sized by the code from now on: the template's sizes no longer bind.
        for (CWndImpl* c : impl->children) {
            if (c->widget) {
                c->widget->setMinimumSize(0, 0);
                c->widget->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
            }
        }
        w->setMinimumSize(std::max(0, t.m_minWidth), std::max(0, t.m_minHeight));
    }
    if (t.m_style & WS_VISIBLE)
        m_pImpl->style |= WS_VISIBLE;
    return TRUE;
}

namespace {

// Works on a shown dialog alone, since isVisible is false for the children of a hidden one;
// callers show the window first. The text of an edit is selected so that typing replaces it.
void FocusFirstTabStop(CWndImpl* impl)
{
    for (CWndImpl* c : impl->children) {
        if ((c->style & WS_TABSTOP) && c->widget && c->widget->isEnabled() && c->widget->isVisible()) {
            c->wnd->SetFocus();
            if (c->className == "EDIT")
                c->Send(EM_SETSEL, 0, static_cast<LPARAM>(-1));
            return;
        }
    }
}

void ScheduleModalStep(HWND h);

// Runs one scripted test step on a modal dialog, or ends the dialog when none is left. Takes a
// handle because the dialog may be gone before the timer fires.
void RunModalStep(HWND h)
{
    auto* dlg = dynamic_cast<CDialog*>(CWnd::FromHandle(h));
    if (!dlg || !dlg->IsModal())
        return;
    std::function<void(CDialog&)> step;
    if (UiTestTakeModalStep(step)) {
        step(*dlg);
        // A step may close the dialog for good, so the handle is tested again before the next one
        // is queued.
        if (IsWindow(h))
            ScheduleModalStep(h);
        return;
    }
    if (UiTestModeActive()) {
        // A test left this dialog without an answer: end it instead of waiting forever.
        CString caption;
        dlg->GetWindowText(caption);
        UiTestRecordUnanswered(caption);
        dlg->EndDialog(-1);
    }
}

void ScheduleModalStep(HWND h)
{
    QTimer::singleShot(0, qApp, [h]() { RunModalStep(h); });
}

} // namespace

// Answers the value given to EndDialog, or -1 if the dialog is already modal, cannot be created or
// is destroyed without an answer. The window is gone by the return, so results have to be in
// member variables by then.
INT_PTR CDialog::DoModal()
{
    if (m_hWnd) {
        // A window made modeless (and shown) runs its modal loop as it stands.
        if (m_bModal)
            return -1;
        m_bModal = true;
        m_bEnded = false;
        m_pImpl->widget->setWindowModality(Qt::ApplicationModal);
        ShowWindow(SW_SHOW);
        if (UiTestModeActive())
            ScheduleModalStep(m_hWnd);
        return RunModalLoopOn(m_hWnd, m_pParentWnd ? m_pParentWnd : AfxGetMainWnd());
    }
    EnsureUiApplication();
    CWnd* parent = m_pParentWnd ? m_pParentWnd : AfxGetMainWnd();
    if (!CreateDialogWindow(parent, true)) {
        m_bModal = false;
        return -1;
    }
    // Kept apart from m_hWnd: a handler may destroy the window, and the tests below need the old
    // handle to see it.
    const HWND h = m_hWnd;
    QWidget* w = m_pImpl->widget;
    w->setWindowModality(Qt::ApplicationModal);
    // WA_Moved set before initialisation cannot show that OnInitDialog placed the window. Centring
    // is skipped just when the flag turns on during WM_INITDIALOG.
    const bool placed = w->testAttribute(Qt::WA_Moved);
    const LRESULT focusDefault = SendMessage(WM_INITDIALOG, 0, 0);
    // EndDialog inside OnInitDialog sets m_bEnded: the dialog is then not shown, and the loop
    // below returns its result at once.
    if (IsWindow(h) && !m_bEnded) {
        // A dialog its initialisation placed stays where it was put.
        if (placed || !w->testAttribute(Qt::WA_Moved))
            CenterWindow();
        ShowWindow(SW_SHOW);
        if (focusDefault && IsWindow(h))
            FocusFirstTabStop(m_pImpl);
    }
    if (IsWindow(h) && !m_bEnded && (UiTestModeActive()))
        ScheduleModalStep(h);
    return RunModalLoopOn(h, parent);
}

// Handles events until EndDialog, the destruction of the window or a quit request. Handlers run
// inside several calls here, so the window and m_bEnded are tested again after them.
INT_PTR CDialog::RunModalLoopOn(HWND h, CWnd* parent)
{
    // Noted at the start, because only an owner that was enabled then is enabled again at the end.
    const bool parentEnabled = parent && parent->m_hWnd && parent->IsWindowEnabled();
    // Our own loop: it ends by EndDialog only, whether the dialog is shown or hidden.
    QEventLoop loop;
    LONG idleCount = 0;
    while (IsWindow(h) && !m_bEnded && !UiQuitRequested(nullptr)) {
        if (loop.processEvents(QEventLoop::AllEvents)) {
            idleCount = 0;
            continue;
        }
        if (!IsWindow(h) || m_bEnded)
            break;
        // Once per idle spell: idleCount is above 0 on further rounds until events arrive.
        if (idleCount == 0 && parent && parent->m_hWnd)
            parent->SendMessage(WM_ENTERIDLE, 0, reinterpret_cast<LPARAM>(h));
        if (!IsWindow(h) || m_bEnded)
            break;
        // The count passed goes 0, 1, 2 while the answer is non-zero. An answer of 0 ends the idle
        // work and waits for events, which spares the processor; EndDialog wakes this wait.
        if (SendMessage(WM_KICKIDLE, 0, idleCount++) == 0) {
            if (IsWindow(h) && !m_bEnded)
                loop.processEvents(QEventLoop::WaitForMoreEvents);
            idleCount = 0;
        }
    }
    // A result from EndDialog goes before a quit request, which counts as Cancel; -1 means the
    // window was destroyed without either.
    const int result = m_bEnded ? m_nResult : (UiQuitRequested(nullptr) ? IDCANCEL : -1);
    if (IsWindow(h))
        DestroyWindow();
    // As the end of a modal dialog does, an owner that took input when the dialog began takes it
    // again: a pick started from the dialog disables the main window when it resumes the
    // dialog, and with it (a Qt parent) every window it owns, such as the sheet the dialog was
    // opened from.
    if (parentEnabled && IsWindow(parent->m_hWnd) && !parent->IsWindowEnabled())
        parent->EnableWindow(TRUE);
    m_bModal = false;
    m_bEnded = false;
    return result;
}

BOOL CDialog::Create(UINT templateId, CWnd* parent)
{
    if (m_hWnd)
        return FALSE;
    if (templateId)
        m_nIDTemplate = templateId;
    if (parent)
        m_pParentWnd = parent;
    if (!CreateDialogWindow(m_pParentWnd ? m_pParentWnd : AfxGetMainWnd(), false))
        return FALSE;
    const HWND h = m_hWnd;
    const bool visible = (m_pImpl->style & WS_VISIBLE) != 0;
    const LRESULT focusDefault = SendMessage(WM_INITDIALOG, 0, 0);
    if (!IsWindow(h))
        return FALSE;
    if (visible) {
        ShowWindow(SW_SHOW);
        if (focusDefault)
            FocusFirstTabStop(m_pImpl);
    }
    return TRUE;
}

BOOL CDialog::InitModalIndirect(LPCDLGTEMPLATE block, CWnd* parent)
{
    if (!block)
        return FALSE;
    // Keeps the pointer, not a copy, so the block has to outlive DoModal, which reads it.
    m_lpDialogTemplate = block;
    if (parent)
        m_pParentWnd = parent;
    return TRUE;
}

BOOL CDialog::CreateIndirect(LPCDLGTEMPLATE block, CWnd* parent)
{
    if (!block || m_hWnd)
        return FALSE;
    m_lpDialogTemplate = block;
    const BOOL ok = Create(0, parent);
    // Cleared so that a later Create on this object goes back to BuildTemplate and does not read a
    // block the caller may have freed.
    m_lpDialogTemplate = nullptr;
    return ok;
}

namespace {

// The dialog base units of a font: the average width of the letters and the height.
QSize DialogBaseUnits(const QFont& font)
{
    const QFontMetrics fm(font);
    const int width = fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // Average width over 52 letters, rounded: 364 pixels give 364 / 26 = 14, then (14 + 1) / 2 =
    // 7.
    return QSize((width / 26 + 1) / 2, fm.height());
}

int Scale(int v, int unit, int per)
{
    // Rounds to the nearest, halves away from zero: 7 units at 6 pixels per 4 give 42 / 4 = 10.5
    // and so 11, and -7 gives -11. The product is 64 bits wide so that it cannot overflow.
    const long long p = static_cast<long long>(v) * unit;
    return static_cast<int>(p >= 0 ? (p + per / 2) / per : -((-p + per / 2) / per));
}

} // namespace

// Horizontal values are quarters of the base width, vertical ones eighths of the base height. With
// a base of 6 by 13, 50 units across make 75 pixels and 14 down make 23. The result follows the
// font now set on the dialog.
BOOL CDialog::MapDialogRect(LPRECT rect) const
{
    if (!rect || !m_pImpl || !m_pImpl->widget)
        return FALSE;
    const QSize base = DialogBaseUnits(m_pImpl->widget->font());
    rect->left = Scale(rect->left, base.width(), 4);
    rect->right = Scale(rect->right, base.width(), 4);
    rect->top = Scale(rect->top, base.height(), 8);
    rect->bottom = Scale(rect->bottom, base.height(), 8);
    return TRUE;
}

namespace {

// Reads a zero-ended UTF-16 text, or 0xFFFF and an ordinal (answered in 'ordinal').
const WORD* ReadSzOrOrd(const WORD* p, CString& text, int* ordinal)
{
    // -1 marks a text; ReadDialogTemplateBlock tells a class atom from a class name by it.
    if (ordinal)
        *ordinal = -1;
    if (*p == 0xFFFF) {
        if (ordinal)
            *ordinal = p[1];
        return p + 2;
    }
    std::u16string u;
    for (; *p; ++p)
        u.push_back(static_cast<char16_t>(*p));
    text = CString(Utf16ToCp1252(u).c_str());
    // Steps over the closing zero. An empty text is that one word, as for a dialog without a menu.
    return p + 1;
}

const WORD* AlignDword(const WORD* p, const void* base)
{
    // Aligned by the distance from the start of the block, not by the address: an offset of 18
    // becomes 20, and 20 stays.
    const auto offset = reinterpret_cast<const char*>(p) - static_cast<const char*>(base);
    return reinterpret_cast<const WORD*>(static_cast<const char*>(base) + ((offset + 3) & ~3));
}

const char* AtomClass(int atom)
{
    switch (atom) {
    case 0x80: return "BUTTON";
    case 0x81: return "EDIT";
    case 0x82: return "STATIC";
    case 0x83: return "LISTBOX";
    case 0x84: return "SCROLLBAR";
    case 0x85: return "COMBOBOX";
    default: return nullptr;
    }
}

} // namespace

// Walks the block with one pointer, since its parts vary in length and follow one another without
// an index. FALSE means a null block or a control class that was left out; in the latter case the
// rest has still been placed.
BOOL ReadDialogTemplateBlock(LPCDLGTEMPLATE block, CDialogTemplate& out)
{
    if (!block)
        return FALSE;
    BOOL known = TRUE;
    out.m_style = block->style;
    out.UnitSize(block->cx, block->cy);
    const WORD* p = reinterpret_cast<const WORD*>(reinterpret_cast<const char*>(block) + sizeof(DLGTEMPLATE));
    CString menu, cls, caption;
    p = ReadSzOrOrd(p, menu, nullptr);
    p = ReadSzOrOrd(p, cls, nullptr);
    p = ReadSzOrOrd(p, caption, nullptr);
    out.m_caption = caption;
    if (block->style & DS_SETFONT) {
        // A negative size is a character height in pixels.
        const short size = static_cast<short>(*p++);
        CString face;
        p = ReadSzOrOrd(p, face, nullptr);
        out.m_fontFace = face;
        if (size > 0)
            out.m_fontSize = size;
        else if (size < 0)
            out.m_fontPixels = -size;
    }
    for (int i = 0; i < block->cdit; ++i) {
        // Items begin on 4-byte boundaries, while the texts before them may end halfway.
        p = AlignDword(p, block);
        const auto* item = reinterpret_cast<const DLGITEMTEMPLATE*>(p);
        p = reinterpret_cast<const WORD*>(reinterpret_cast<const char*>(item) + sizeof(DLGITEMTEMPLATE));
        CString className, title;
        int atom = -1;
        p = ReadSzOrOrd(p, className, &atom);
        p = ReadSzOrOrd(p, title, nullptr);
        const WORD extra = *p++;
        p = reinterpret_cast<const WORD*>(reinterpret_cast<const char*>(p) + extra);
        if (atom >= 0) {
            const char* name = AtomClass(atom);
            if (!name) {
                known = FALSE;
                // p already stands behind this item, so the next one is read from the right place.
                continue;
            }
            className = name;
        }
        CDlgItem it;
        it.className = className.GetString();
        it.id = item->id;
        it.text = title;
        it.style = item->style;
        it.exStyle = item->dwExtendedStyle;
        out.Place(it, RECT{item->x, item->y, item->x + item->cx, item->y + item->cy});
    }
    return known;
}

// Fills the controls from the variables. TRUE leaves the first focus to the dialog; an override
// that sets the focus itself answers FALSE.
BOOL CDialog::OnInitDialog()
{
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK()
{
    // Data that UpdateData refuses keeps the dialog open, with the variables not yet accepted as a
    // result.
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

// Records the end and hides the window without destroying it. RunModalLoopOn destroys a modal one;
// a modeless one stays hidden until its owner destroys it.
void CDialog::EndDialog(int result)
{
    if (!m_hWnd)
        return;
    if (m_bModal) {
        m_bEnded = true;
        m_nResult = result;
        // Without this the loop could stay asleep in WaitForMoreEvents with the end already
        // recorded.
        if (QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance())
            d->wakeUp();
    }
    ShowWindow(SW_HIDE);
}

void CDialog::GotoDlgCtrl(CWnd* control)
{
    if (control && control->m_hWnd)
        SendMessage(WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control->m_hWnd), TRUE);
}

namespace {
// Walks the controls in creation order, wrapping round, until one with WS_TABSTOP is enabled and
// visible. If none is, the focus stays.
void MoveFocus(const CWnd* dlg, bool backwards)
{
    CWndImpl* impl = dlg->Impl();
    if (!impl || impl->children.empty())
        return;
    const auto& kids = impl->children;
    CWnd* focus = CWnd::GetFocus();
    int start = -1;
    for (size_t i = 0; i < kids.size(); ++i)
        if (focus && kids[i]->wnd == focus)
            start = static_cast<int>(i);
    const int n = static_cast<int>(kids.size());
    for (int k = 1; k <= n; ++k) {
        // The added multiples of n keep the dividend from going negative. With 5 controls,
        // backwards from 0 gives (0 - 1 + 10) % 5 = 4, and forwards from 4 gives (4 + 1 + 5) % 5 =
        // 0.
        int i = backwards ? (start - k + 2 * n) % n : (start + k + n) % n;
        CWndImpl* c = kids[static_cast<size_t>(i)];
        if ((c->style & WS_TABSTOP) && c->widget && c->widget->isEnabled() && c->widget->isVisible()) {
            c->wnd->SetFocus();
            return;
        }
    }
}
} // namespace

void CDialog::NextDlgCtrl() const { MoveFocus(this, false); }
void CDialog::PrevDlgCtrl() const { MoveFocus(this, true); }

void CDialog::SetDefID(UINT id) { SendMessage(DM_SETDEFID, id); }

// The answer still has DC_HASDEFID in its high word; take the low word for the id.
DWORD CDialog::GetDefID() const { return static_cast<DWORD>(const_cast<CDialog*>(this)->SendMessage(DM_GETDEFID)); }

// ---------------------------------------------------------------------------------------------
// Data exchange.

CDataExchange::CDataExchange(CWnd* dialog, BOOL saveAndValidate) : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog) {}

// Comes before a control is read or written. It notes the control for Fail and DDV_MaxChars, so a
// DDV call belongs directly after the DDX call for its control.
HWND CDataExchange::PrepareCtrl(int id)
{
    CWnd* c = m_pDlgWnd ? m_pDlgWnd->GetDlgItem(id) : nullptr;
    if (!c) {
        ReportMisuse("data exchange with a control that the dialog does not have");
        m_bFailed = TRUE;
        return nullptr;
    }
    m_hWndLastControl = c->m_hWnd;
    m_bEditLastControl = FALSE;
    return c->m_hWnd;
}

HWND CDataExchange::PrepareEditCtrl(int id)
{
    HWND h = PrepareCtrl(id);
    m_bEditLastControl = h != nullptr;
    return h;
}

// Stops the rest of the pass through m_bFailed. When saving, the last prepared control gets the
// focus, with an edit's text selected for retyping.
void CDataExchange::Fail()
{
    m_bFailed = TRUE;
    if (!m_bSaveAndValidate)
        return;
    if (CWnd* c = CWnd::FromHandle(m_hWndLastControl)) {
        c->SetFocus();
        if (m_bEditLastControl)
            c->SendMessage(EM_SETSEL, 0, static_cast<LPARAM>(-1));
    }
}

namespace {

CWnd* Ctrl(CDataExchange*, HWND h) { return h ? CWnd::FromHandle(h) : nullptr; }

// The control of an exchange still going on; null once the exchange has failed.
CWnd* ExchangeCtrl(CDataExchange* pDX, int id)
{
    return pDX->m_bFailed ? nullptr : Ctrl(pDX, pDX->PrepareCtrl(id));
}

// Accepts the text only if the whole of it is a decimal number: 12 passes, 12a stops at the a and
// fails, and so do an empty text and one beyond long long.
bool ParseLong(const CString& text, long long& out)
{
    CString s = text;
    s.Trim();
    if (s.IsEmpty())
        return false;
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it, so an old ERANGE would fail a good
    // number.
    errno = 0;
    out = std::strtoll(s.GetString(), &end, 10);
    return end && *end == '\0' && errno != ERANGE;
}

bool ParseDouble(const CString& text, double& out)
{
    CString s = text;
    s.Trim();
    if (s.IsEmpty())
        return false;
    char* end = nullptr;
    errno = 0;
    out = std::strtod(s.GetString(), &end);
    // strtod also reads inf and nan; isfinite turns them away.
    return end && *end == '\0' && errno != ERANGE && std::isfinite(out);
}

// The limits are those of T, so the cast loses nothing: 300 for a BYTE is refused instead of
// becoming 44. After a refusal value keeps what it had.
template <typename T>
void TextInteger(CDataExchange* pDX, int id, T& value, long long lo, long long hi, bool isSigned)
{
    if (pDX->m_bFailed)
        return;
    CWnd* c = Ctrl(pDX, pDX->PrepareEditCtrl(id));
    if (!c)
        return;
    if (pDX->m_bSaveAndValidate) {
        CString s;
        c->GetWindowText(s);
        long long v = 0;
        if (!ParseLong(s, v) || v < lo || v > hi) {
            AfxMessageBox("Entrez un nombre entier.", MB_ICONEXCLAMATION);
            pDX->Fail();
            return;
        }
        value = static_cast<T>(v);
    } else {
        CString s;
        if (isSigned)
            s.Format("%lld", static_cast<long long>(value));
        else
            s.Format("%llu", static_cast<unsigned long long>(value));
        AfxSetWindowText(c->m_hWnd, s);
    }
}

template <typename T>
void TextReal(CDataExchange* pDX, int id, T& value, int digits)
{
    if (pDX->m_bFailed)
        return;
    CWnd* c = Ctrl(pDX, pDX->PrepareEditCtrl(id));
    if (!c)
        return;
    if (pDX->m_bSaveAndValidate) {
        CString s;
        c->GetWindowText(s);
        double v = 0;
        if (!ParseDouble(s, v)) {
            AfxMessageBox("Entrez un nombre.", MB_ICONEXCLAMATION);
            pDX->Fail();
            return;
        }
        value = static_cast<T>(v);
    } else {
        CString s;
        // Shows the digits the type is sure to hold: 0.1 appears as 0.1 with DBL_DIG, not as
        // 0.10000000000000001. A float has 6, so 1234567 appears as 1.23457e+06.
        s.Format("%.*g", digits, static_cast<double>(value));
        AfxSetWindowText(c->m_hWnd, s);
    }
}

} // namespace

// Leaves an equal text alone, so refreshing a dialog does not reset controls that already show the
// value. Null counts as empty.
void AfxSetWindowText(HWND hwnd, LPCTSTR text)
{
    CWnd* w = CWnd::FromHandle(hwnd);
    if (!w)
        return;
    CString old;
    w->GetWindowText(old);
    if (!(old == CString(text ? text : "")))
        w->SetWindowText(text);
}

void DDX_Text(CDataExchange* pDX, int id, CString& value)
{
    if (pDX->m_bFailed)
        return;
    CWnd* c = Ctrl(pDX, pDX->PrepareEditCtrl(id));
    if (!c)
        return;
    if (pDX->m_bSaveAndValidate)
        c->GetWindowText(value);
    else
        AfxSetWindowText(c->m_hWnd, value);
}

void DDX_Text(CDataExchange* pDX, int id, int& v) { TextInteger(pDX, id, v, INT_MIN, INT_MAX, true); }
void DDX_Text(CDataExchange* pDX, int id, UINT& v) { TextInteger(pDX, id, v, 0, UINT_MAX, false); }
void DDX_Text(CDataExchange* pDX, int id, long& v) { TextInteger(pDX, id, v, LONG_MIN, LONG_MAX, true); }
void DDX_Text(CDataExchange* pDX, int id, short& v) { TextInteger(pDX, id, v, SHRT_MIN, SHRT_MAX, true); }
void DDX_Text(CDataExchange* pDX, int id, BYTE& v) { TextInteger(pDX, id, v, 0, 255, false); }
void DDX_Text(CDataExchange* pDX, int id, double& v) { TextReal(pDX, id, v, DBL_DIG); }
void DDX_Text(CDataExchange* pDX, int id, float& v) { TextReal(pDX, id, v, FLT_DIG); }

// States run from 0 to 2, with 2 for the undetermined one; a value outside is loaded as 0.
void DDX_Check(CDataExchange* pDX, int id, int& value)
{
    CWnd* c = ExchangeCtrl(pDX, id);
    if (!c)
        return;
    if (pDX->m_bSaveAndValidate)
        value = static_cast<int>(c->SendMessage(BM_GETCHECK));
    else
        c->SendMessage(BM_SETCHECK, static_cast<WPARAM>(value < 0 || value > 2 ? 0 : value));
}

// The unnamed bool serves to pick this overload. An undetermined box, state 2, is saved as FALSE.
void DDX_Check(CDataExchange* pDX, int id, BOOL& value, bool)
{
    int v = value ? 1 : 0;
    DDX_Check(pDX, id, v);
    if (pDX->m_bSaveAndValidate && !pDX->m_bFailed)
        value = v == 1 ? TRUE : FALSE;
}

// value is the position of the checked button among the radio buttons of the group that id starts,
// or -1 for none. Loading -1 therefore unchecks the whole group.
void DDX_Radio(CDataExchange* pDX, int id, int& value)
{
    if (pDX->m_bFailed)
        return;
    CWnd* first = Ctrl(pDX, pDX->PrepareCtrl(id));
    if (!first || !pDX->m_pDlgWnd->Impl())
        return;
    const auto& kids = pDX->m_pDlgWnd->Impl()->children;
    auto it = std::find(kids.begin(), kids.end(), first->Impl());
    if (it == kids.end())
        return;
    if (pDX->m_bSaveAndValidate)
        value = -1;
    int index = 0;
    for (auto k = it; k != kids.end(); ++k) {
        if (k != it && ((*k)->style & WS_GROUP))
            break;
        const DWORD type = (*k)->style & BS_TYPEMASK;
        // Other controls between the buttons are passed over without using up an index.
        if ((*k)->className != "BUTTON" || (type != BS_RADIOBUTTON && type != BS_AUTORADIOBUTTON))
            continue;
        if (pDX->m_bSaveAndValidate) {
            if ((*k)->Send(BM_GETCHECK) == BST_CHECKED)
                value = index;
        } else {
            (*k)->Send(BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED);
        }
        ++index;
    }
}

void DDX_CBIndex(CDataExchange* pDX, int id, int& index)
{
    CWnd* c = ExchangeCtrl(pDX, id);
    if (!c)
        return;
    if (pDX->m_bSaveAndValidate)
        index = static_cast<int>(c->SendMessage(CB_GETCURSEL));
    else
        c->SendMessage(CB_SETCURSEL, static_cast<WPARAM>(index));
}

// CB_SELECTSTRING takes an entry that begins with the text, so Ab may select Abc;
// DDX_CBStringExact wants the whole. Text that begins no entry is set as the control's own text.
void DDX_CBString(CDataExchange* pDX, int id, CString& value)
{
    CWnd* c = ExchangeCtrl(pDX, id);
    if (!c)
        return;
    if (pDX->m_bSaveAndValidate) {
        c->GetWindowText(value);
    } else if (c->SendMessage(CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(value.GetString())) ==
               CB_ERR) {
        c->SetWindowText(value);
    }
}

void DDX_CBStringExact(CDataExchange* pDX, int id, CString& value)
{
    CWnd* c = ExchangeCtrl(pDX, id);
    if (!c)
        return;
    if (pDX->m_bSaveAndValidate) {
        c->GetWindowText(value);
    } else {
        const LRESULT i = c->SendMessage(CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                         reinterpret_cast<LPARAM>(value.GetString()));
        if (i == CB_ERR)
            c->SetWindowText(value);
        else
            c->SendMessage(CB_SETCURSEL, static_cast<WPARAM>(i));
    }
}

void DDX_LBIndex(CDataExchange* pDX, int id, int& index)
{
    CWnd* c = ExchangeCtrl(pDX, id);
    if (!c)
        return;
    if (pDX->m_bSaveAndValidate)
        index = static_cast<int>(c->SendMessage(LB_GETCURSEL));
    else
        c->SendMessage(LB_SETCURSEL, static_cast<WPARAM>(index));
}

void DDX_LBString(CDataExchange* pDX, int id, CString& value)
{
    CWnd* c = ExchangeCtrl(pDX, id);
    if (!c)
        return;
    if (pDX->m_bSaveAndValidate) {
        const LRESULT i = c->SendMessage(LB_GETCURSEL);
        value.Empty();
        if (i != LB_ERR) {
            const LRESULT n = c->SendMessage(LB_GETTEXTLEN, static_cast<WPARAM>(i));
            // One more for the closing zero; the maximum turns an error answer of -1 into a length
            // of 0.
            std::string buf(static_cast<size_t>(std::max<LRESULT>(n, 0)) + 1, '\0');
            c->SendMessage(LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buf.data()));
            value = buf.c_str();
        }
    } else {
        c->SendMessage(LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(value.GetString()));
    }
}

void DDX_Slider(CDataExchange* pDX, int id, int& value)
{
    CWnd* c = ExchangeCtrl(pDX, id);
    if (!c)
        return;
    if (pDX->m_bSaveAndValidate)
        value = static_cast<int>(c->SendMessage(TBM_GETPOS));
    else
        c->SendMessage(TBM_SETPOS, TRUE, value);
}

// Attaches control on the first exchange; later ones find m_hWnd set and return.
void DDX_Control(CDataExchange* pDX, int id, CWnd& control)
{
    if (pDX->m_bFailed || control.m_hWnd)
        return;
    if (!pDX->PrepareCtrl(id))
        return;
    control.SubclassDlgItem(static_cast<UINT>(id), pDX->m_pDlgWnd);
}

namespace {
void RangeFailure(CDataExchange* pDX, const CString& text)
{
    AfxMessageBox(text, MB_ICONEXCLAMATION);
    pDX->Fail();
}
} // namespace

// Checks while saving alone, after the DDX call has written the variable, so a refused number is
// already in it.
void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal)
{
    if (!pDX->m_bSaveAndValidate || pDX->m_bFailed)
        return;
    if (value < minVal || value > maxVal) {
        CString s;
        s.Format("Entrez un nombre entier compris entre %d et %d.", minVal, maxVal);
        RangeFailure(pDX, s);
    }
}

void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal)
{
    if (!pDX->m_bSaveAndValidate || pDX->m_bFailed)
        return;
    if (value < minVal || value > maxVal) {
        CString s;
        s.Format("Entrez un nombre entier compris entre %u et %u.", minVal, maxVal);
        RangeFailure(pDX, s);
    }
}

void DDV_MinMaxLong(CDataExchange* pDX, long value, long minVal, long maxVal)
{
    if (!pDX->m_bSaveAndValidate || pDX->m_bFailed)
        return;
    if (value < minVal || value > maxVal) {
        CString s;
        s.Format("Entrez un nombre entier compris entre %ld et %ld.", minVal, maxVal);
        RangeFailure(pDX, s);
    }
}

void DDV_MinMaxDouble(CDataExchange* pDX, double const& value, double minVal, double maxVal)
{
    if (!pDX->m_bSaveAndValidate || pDX->m_bFailed)
        return;
    // Written as a negation so that NaN, for which both comparisons are false, is refused as well.
    if (!(value >= minVal && value <= maxVal)) {
        CString s;
        s.Format("Entrez un nombre compris entre %.*g et %.*g.", DBL_DIG, minVal, DBL_DIG, maxVal);
        RangeFailure(pDX, s);
    }
}

void DDV_MinMaxFloat(CDataExchange* pDX, float const& value, float minVal, float maxVal)
{
    const double v = value;
    DDV_MinMaxDouble(pDX, v, minVal, maxVal);
}

// Loading sets a limit on typing in the control prepared last; saving checks the length, since
// text set by code may be longer.
void DDV_MaxChars(CDataExchange* pDX, CString const& value, int maxChars)
{
    if (pDX->m_bFailed)
        return;
    if (pDX->m_bSaveAndValidate) {
        if (value.GetLength() > maxChars) {
            CString s;
            s.Format("Entrez au plus %d caract\xE8res.", maxChars);
            RangeFailure(pDX, s);
        }
    } else if (CWnd* c = CWnd::FromHandle(pDX->m_hWndLastControl)) {
        c->SendMessage(EM_LIMITTEXT, static_cast<WPARAM>(maxChars));
    }
}
