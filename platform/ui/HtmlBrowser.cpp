/*
 * Shows local HTML files in a QTextBrowser attached to a CWnd, and previews or prints them through
 * Qt's dialogs. Create has to succeed first; until then the other calls return FALSE or an empty
 * text. In UI test mode the dialogs are replaced by numbers appended to a list that
 * UiTestBrowserCommands exposes.
 */
#include "ui/HtmlBrowser.h"

#include <QFile>
#include <QPageSetupDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTextBrowser>
#include <QUrl>

#include <vector>

#include "ui/Wnd_p.h"

bool UiTestModeActive();

namespace {

std::vector<int> g_BrowserCommands;

}  // namespace

const std::vector<int>& UiTestBrowserCommands() { return g_BrowserCommands; }

struct CHtmlBrowser::Impl {
    QTextBrowser* browser = nullptr;
    // Shared by PageSetup and PrintPreview, so the chosen page settings carry over to the next
    // preview.
    QPrinter printer;
};

CHtmlBrowser::CHtmlBrowser() = default;

CHtmlBrowser::~CHtmlBrowser()
{
    delete m_Impl;
}

BOOL CHtmlBrowser::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    auto* browser = new QTextBrowser(parent ? WidgetOf(parent) : nullptr);
    // A click on a link does not load its target; the page changes through Navigate.
    browser->setOpenLinks(false);
    if (!AttachWidget(this, browser, parent, id, style | WS_CHILD))
        return FALSE;
    if (!m_Impl)
        m_Impl = new Impl;
    m_Impl->browser = browser;
    MoveWindow(&rect);
    return TRUE;
}

BOOL CHtmlBrowser::Navigate(const CString& path)
{
    if (!m_hWnd || !m_Impl || !m_Impl->browser)
        return FALSE;
    CString file = path;
    if (file.Left(7) == "file://")
        file = file.Mid(7);
    const QString name = QString::fromLocal8Bit(file.GetString());
    if (!QFile::exists(name))
        return FALSE;
    m_Impl->browser->setSource(QUrl::fromLocalFile(name));
    m_Location = file;
    return TRUE;
}

CString CHtmlBrowser::GetText() const
{
    if (!m_Impl || !m_Impl->browser)
        return CString();
    const std::string utf8 = m_Impl->browser->toPlainText().toUtf8().toStdString();
    return CString(Utf8ToCp1252(utf8).c_str());
}

BOOL CHtmlBrowser::PrintPreview()
{
    if (!m_Impl || !m_Impl->browser)
        return FALSE;
    // A modal dialog would halt an unattended run, so the request is recorded and answered as if
    // cancelled.
    if (UiTestModeActive()) {
        g_BrowserCommands.push_back(7);
        return FALSE;
    }
    QPrintPreviewDialog preview(&m_Impl->printer, m_Impl->browser);
    QTextBrowser* browser = m_Impl->browser;
    // The preview emits paintRequested whenever it needs its pages, and the document is printed to
    // the printer it passes.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, [browser](QPrinter* p) { browser->print(p); });
    return preview.exec() == QDialog::Accepted;
}

BOOL CHtmlBrowser::PageSetup()
{
    if (!m_Impl || !m_Impl->browser)
        return FALSE;
    if (UiTestModeActive()) {
        g_BrowserCommands.push_back(8);
        return FALSE;
    }
    QPageSetupDialog setup(&m_Impl->printer, m_Impl->browser);
    return setup.exec() == QDialog::Accepted;
}
