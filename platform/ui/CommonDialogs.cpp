/*
 * Runs the file, colour, font and folder dialogs on Qt's non-native ones, translating flags,
 * paths, colours and font sizes on the way in and the results on the way out. Each first offers
 * the request to a test hook, except a file dialog with OFN_ENABLEHOOK. That one runs as a CDialog
 * of this layer, holding either an embedded QFileDialog or controls built here. While it runs, the
 * path getters read the live dialog, and afterwards they read m_paths. The folder browser returns
 * a malloc'ed block that SHGetPathFromIDList reads and CoTaskMemFree releases.
 */
#include "ui/CommonDialogs.h"

#include "ui/Controls.h"
#include "ui/FontTable.h"
#include "ui/WinApp.h"
#include "ui/Wnd_p.h"
#include "base/filesys.h"

#include <QAbstractButton>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QFontInfo>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

// These four return true when they supply the answer themselves, and ok then tells accept from
// cancel. On false the caller goes on to show the real dialog.
bool UiTestTakeFileAnswer(const CFileDialog& dialog, CString& path, BOOL& ok);   // UiTest.cpp
bool UiTestTakeColorAnswer(COLORREF initial, COLORREF& color, BOOL& ok);
bool UiTestTakeFontAnswer(CString& face, int& size, BOOL& bold, BOOL& italic, BOOL& ok);
bool UiTestTakeFolderAnswer(const CString& title, const CString& start, DWORD flags, CString& path, BOOL& ok);

namespace {

QWidget* ParentWidget(CWnd* parent)
{
    // Without a parent the main window serves. The dialog is attached to the top-level window
    // around the widget, not to a child control; null is returned when there is no widget.
    CWnd* p = parent ? parent : AfxGetMainWnd();
    QWidget* w = WidgetOf(p);
    return w ? w->window() : nullptr;
}

// "Texte|*.txt;*.doc|Tout|*.*||" as the toolkit's filter list.
QStringList Filters(const CString& filter)
{
    QStringList out;
    const QStringList parts = ToQString(filter).split(QLatin1Char('|'));
    // Captions and patterns alternate, so a last piece without a partner is dropped.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        // The closing "||" leaves empty pieces. The example above splits into six, and the pair at
        // index 4 is empty and ends the list.
        if (parts[i].isEmpty() && parts[i + 1].isEmpty())
            break;
        QString patterns = parts[i + 1];
        // The toolkit separates patterns by spaces inside parentheses: "Texte" with "*.txt;*.doc"
        // becomes "Texte (*.txt *.doc)".
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        // Libraries written "*.dll" on Windows are this platform's "*.so" files.
        const QStringList list = patterns.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (list.contains(QLatin1String("*.dll"), Qt::CaseInsensitive) &&
            !list.contains(QLatin1String("*.so"), Qt::CaseInsensitive))
            patterns += QLatin1String(" *.so");
        // Programs written "*.exe" on Windows have no extension here: every file is listed.
        if (list.contains(QLatin1String("*.exe"), Qt::CaseInsensitive) && !list.contains(QLatin1String("*")))
            patterns += QLatin1String(" *");
        out << parts[i] + QLatin1String(" (") + patterns + QLatin1Char(')');
    }
    return out;
}

// Paths keep the program's own form everywhere else. They are converted here on the way into the
// toolkit and by SystemPath on the way back.
QString ToolkitPath(const CString& p) { return QString::fromStdString(ToPosixPath(p)); }

CString SystemPath(const QString& p) { return PathFromPosix(p.toStdString()); }

CString WithDefaultExt(const CString& path, const CString& ext)
{
    if (ext.IsEmpty())
        return path;
    const int slash = std::max(path.ReverseFind('/'), path.ReverseFind('\\'));
    const int dot = path.ReverseFind('.');
    // A dot counts only in the last component. In "C:\data.v2\notes" the dot is at 7 and the last
    // separator at 10, so the extension is added. With neither present both are -1, and it is
    // added too.
    if (dot > slash)
        return path;
    CString p = path;
    p += ".";
    p += ext;
    return p;
}

// The folder to open in and the name to show: a name that carries a folder ("C:\data\*.usi")
// opens in it unless a folder is given; a name of wildcards leaves the name field empty.
void SplitStartName(const CString& initialDir, const CString& fileName, CString& start,
                    CString& name)
{
    start = initialDir;
    name = fileName;
    const int cut = std::max(name.ReverseFind('/'), name.ReverseFind('\\'));
    if (cut >= 0) {
        // A cut of 0 is a name directly under the root. Left(0) would give an empty string, which
        // reads as no folder at all, so the separator itself is kept.
        if (start.IsEmpty())
            start = cut == 0 ? name.Left(1) : name.Left(cut);
        name = name.Mid(cut + 1);
    }
    // Checked after the folder is cut off: "C:\data\*.usi" gives the folder "C:\data", then
    // "*.usi" is dropped.
    if (name.FindOneOf("*?") >= 0)
        name.Empty();
}

} // namespace

// The toolkit's file browser inside a hooked dialog with a template.
struct CFileDialog::Browser
{
    // The QFileDialog belongs to its parent widget and can go before this record does. The
    // QPointer then turns null, so test it before each use.
    QPointer<QFileDialog> dialog;
    // Kept exactly as given to the toolkit, because the chosen filter comes back as text and its
    // position here gives nFilterIndex.
    QStringList filters;
    QString current;   // the selected entry (file or folder), toolkit form
};

CFileDialog::CFileDialog(BOOL open, LPCTSTR defExt, LPCTSTR fileName, DWORD flags, LPCTSTR filter, CWnd* parent)
    : CDialog(0, parent), m_bOpenFileDialog(open), m_strDefExt(defExt ? defExt : ""),
      m_strFileName(fileName ? fileName : ""), m_strFilter(filter ? filter : "")
{
    m_ofn.Flags = flags;
    // Both ".txt" and "txt" are accepted. The dot is removed because WithDefaultExt puts in its
    // own.
    if (m_strDefExt.GetLength() > 0 && m_strDefExt[0] == '.')
        m_strDefExt = m_strDefExt.Mid(1);
}

// Deletes only the record. The QFileDialog it points to is left to its parent widget.
CFileDialog::~CFileDialog() { delete m_browser; }

INT_PTR CFileDialog::DoModal()
{
    EnsureUiApplication();
    // Emptied first, so that a cancelled run does not leave the paths of an earlier one.
    m_paths.clear();
    if (m_ofn.Flags & OFN_ENABLEHOOK) {
        // While this is set, the getters report what the open dialog shows and WM_SIZE moves the
        // controls. It must be cleared before the caller reads the result, which is in m_paths.
        m_running = true;
        const INT_PTR r = CDialog::DoModal();
        m_running = false;
        // Only now, since the getters and the toolkit's signals use the record as long as the
        // dialog runs.
        delete m_browser;
        m_browser = nullptr;
        return r;
    }
    CString answer;
    BOOL ok = FALSE;
    if (UiTestTakeFileAnswer(*this, answer, ok)) {
        if (!ok)
            return IDCANCEL;
        // A scripted answer does not pass through the toolkit's default suffix, so a saved name
        // gets its extension here.
        m_paths.push_back(m_bOpenFileDialog ? answer : WithDefaultExt(answer, m_strDefExt));
        return IDOK;
    }
    QFileDialog dlg(ParentWidget(m_pParentWnd));
    dlg.setOption(QFileDialog::DontUseNativeDialog, true);
    dlg.setAcceptMode(m_bOpenFileDialog ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    // Multiple selection is tested first and already demands existing files, so OFN_FILEMUSTEXIST
    // matters only for a single one. AnyFile lets the user type a new name.
    if (m_bOpenFileDialog)
        dlg.setFileMode((m_ofn.Flags & OFN_ALLOWMULTISELECT) ? QFileDialog::ExistingFiles
                        : (m_ofn.Flags & OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    else
        dlg.setFileMode(QFileDialog::AnyFile);
    // The sense is reversed: the toolkit asks before overwriting unless told not to, while here
    // the flag requests the question.
    dlg.setOption(QFileDialog::DontConfirmOverwrite, !(m_ofn.Flags & OFN_OVERWRITEPROMPT));
    if (!m_ofn.strTitle.IsEmpty())
        dlg.setWindowTitle(ToQString(m_ofn.strTitle));
    if (!m_strDefExt.IsEmpty())
        dlg.setDefaultSuffix(ToQString(m_strDefExt));
    const QStringList filters = Filters(m_strFilter);
    if (!filters.isEmpty()) {
        dlg.setNameFilters(filters);
        // nFilterIndex counts from 1, so 2 selects filters[1]. A 0 becomes -1, fails the range
        // test and leaves the toolkit's own choice.
        const int index = static_cast<int>(m_ofn.nFilterIndex) - 1;
        if (index >= 0 && index < filters.size())
            dlg.selectNameFilter(filters[index]);
    }
    if (!m_ofn.strInitialDir.IsEmpty())
        dlg.setDirectory(ToolkitPath(m_ofn.strInitialDir));
    if (!m_strFileName.IsEmpty())
        dlg.selectFile(ToolkitPath(m_strFileName));
    if (dlg.exec() != QDialog::Accepted)
        return IDCANCEL;
    for (const QString& f : dlg.selectedFiles())
        m_paths.push_back(SystemPath(f));
    // Back to counting from 1. A filter that is not found gives -1 and so 0, which is also the
    // result without any filters.
    m_ofn.nFilterIndex = static_cast<DWORD>(filters.indexOf(dlg.selectedNameFilter()) + 1);
    return m_paths.empty() ? IDCANCEL : IDOK;
}

CString CFileDialog::GetPathName() const
{
    // In the embedded browser this may be a folder as well as a file, and it is empty when nothing
    // is selected.
    if (m_running && m_browser)
        return m_browser->current.isEmpty() ? CString() : SystemPath(m_browser->current);
    if (m_running)
        return EditedPath();
    // After the run: the first path of a multiple selection, or an empty string when the dialog
    // was cancelled or has not run.
    return m_paths.empty() ? CString() : m_paths.front();
}

CString CFileDialog::GetFileName() const
{
    const CString p = GetPathName();
    const int slash = std::max(p.ReverseFind('/'), p.ReverseFind('\\'));
    // Without a separator slash is -1, and Mid(0) returns the whole text.
    return p.Mid(slash + 1);
}

CString CFileDialog::GetFileExt() const
{
    const CString n = GetFileName();
    const int dot = n.ReverseFind('.');
    // Without its dot, and from the last dot only: "archive.tar.gz" gives "gz" here and
    // "archive.tar" from GetFileTitle.
    return dot < 0 ? CString() : n.Mid(dot + 1);
}

CString CFileDialog::GetFileTitle() const
{
    const CString n = GetFileName();
    const int dot = n.ReverseFind('.');
    return dot < 0 ? n : n.Left(dot);
}

CString CFileDialog::GetFolderPath() const
{
    // The folder being browsed, which can differ from that of the selected entry. Only after the
    // run is it derived from the path.
    if (m_running && m_browser && m_browser->dialog)
        return SystemPath(m_browser->dialog->directory().absolutePath());
    if (m_running)
        return m_shownFolder;
    const CString p = GetPathName();
    const int slash = std::max(p.ReverseFind('/'), p.ReverseFind('\\'));
    return slash < 0 ? CString() : p.Left(slash);
}

// ---- the hooked dialog of this layer

namespace {
// The ids tie CreateControls, PlaceControls, ShowFolder and the handlers together. The literals
// 1089 and 1091, used for two captions, must likewise stay the same where they are created and
// placed.
constexpr UINT kLabelId = 1090, kNameId = 1152, kEntriesId = 1120, kFolderId = 1092, kTypeId = 1136;

bool IsSep(char c) { return c == '\\' || c == '/'; }

CString WithoutTrailingSep(CString s)
{
    // A root keeps its separator: "\" is stopped by the length and "C:\" by the colon test, since
    // "C:" alone would mean the drive's current folder. "C:\data\" becomes "C:\data".
    while (s.GetLength() > 1 && IsSep(s[s.GetLength() - 1]) && !(s.GetLength() == 3 && s[1] == ':'))
        s = s.Left(s.GetLength() - 1);
    return s;
}

bool IsAbsolute(const CString& s)
{
    // A drive prefix or a leading separator is enough, so such a name is not joined to the shown
    // folder by EditedPath.
    return (s.GetLength() >= 2 && s[1] == ':') || (!s.IsEmpty() && IsSep(s[0]));
}
} // namespace

void CFileDialog::BuildTemplate(CDialogTemplate& t)
{
    // The controls are placed by PlaceControls, so that a derived dialog can stand its own
    // controls in their places.
    t.Caption(m_ofn.strTitle.IsEmpty() ? (m_bOpenFileDialog ? "Ouvrir" : "Enregistrer sous") : m_ofn.strTitle.GetString());
    // These minimum sizes appear again as the floors used by OnInitDialog, so change both
    // together.
    t.MinSize(460, 320);
    if ((m_ofn.Flags & OFN_ENABLEHOOK) && (m_ofn.Flags & OFN_ENABLETEMPLATE))
        t.MinSize(700, 500);
}

void CFileDialog::CreateControls()
{
    auto add = [this](CWnd* w) {
        // The shared pointer takes ownership before Create is called, and m_controls keeps the
        // objects alive for as long as the dialog uses them.
        m_controls.push_back(std::shared_ptr<CWnd>(w));
        return w;
    };
    m_controls.clear();
    // A placeholder size; PlaceControls sets the real positions right after.
    const CRect none(0, 0, 10, 10);
    static_cast<CStatic*>(add(new CStatic))->Create("Regarder dans :", WS_CHILD | WS_VISIBLE | SS_LEFT, none, this, 1091);
    static_cast<CStatic*>(add(new CStatic))->Create("", WS_CHILD | WS_VISIBLE | SS_LEFT, none, this, kFolderId);
    static_cast<CListBox*>(add(new CListBox))->Create(LBS_NOTIFY | WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | WS_BORDER, none, this, kEntriesId);
    static_cast<CStatic*>(add(new CStatic))->Create("Nom du fichier :", WS_CHILD | WS_VISIBLE | SS_LEFT, none, this, kLabelId);
    static_cast<CEdit*>(add(new CEdit))->Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, none, this, kNameId);
    static_cast<CButton*>(add(new CButton))->Create("Ouvrir", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, none, this, IDOK);
    static_cast<CStatic*>(add(new CStatic))->Create("Type :", WS_CHILD | WS_VISIBLE | SS_LEFT, none, this, 1089);
    static_cast<CComboBox*>(add(new CComboBox))->Create(CBS_DROPDOWNLIST | WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP, none, this, kTypeId);
    static_cast<CButton*>(add(new CButton))->Create("Annuler", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, none, this, IDCANCEL);
    SetDefID(IDOK);
}

void CFileDialog::PlaceControls(int cx, int cy)
{
    // The embedded browser fills the whole client area, and none of the controls placed further
    // down exist then.
    if (m_browser) {
        if (QFileDialog* fd = m_browser->dialog) {
            fd->setGeometry(0, 0, std::max(0, cx), std::max(0, cy));
            // Laid out now, also while the dialog is hidden, so that its buttons can be measured.
            QList<QWidget*> owners{fd};
            owners += fd->findChildren<QWidget*>();
            for (QWidget* o : owners)
                if (QLayout* l = o->layout()) {
                    // An inactive layout would leave the buttons at stale positions, and
                    // GetButtonRect would report those. fd is first in the list, so its own layout
                    // works from the size it has just been given.
                    l->activate();
                    l->setGeometry(o->contentsRect());
                }
        }
        return;
    }
    auto place = [this](UINT id, int x, int y, int w, int h) {
        // A control that is not there is skipped, and a window too small for the margins gives
        // size 0 instead of a negative one.
        if (CWnd* c = GetDlgItem(static_cast<int>(id)))
            c->MoveWindow(x, y, std::max(0, w), std::max(0, h));
    };
    // 125 is kept on the left for the captions and 110 on the right for the buttons. At a width of
    // 460 the field is 225 wide and ends at 350, 10 before the buttons at 360.
    const int field = cx - 125 - 110;
    place(1091, 10, 12, 110, 20);
    place(kFolderId, 125, 12, cx - 135, 20);
    // The list takes the height left between the top line and the two bottom rows: at 320 it is
    // 202 high and ends at 240, with the name field starting at 252.
    place(kEntriesId, 10, 38, cx - 20, cy - 38 - 80);
    place(kLabelId, 10, cy - 66, 110, 22);
    place(kNameId, 125, cy - 68, field, 24);
    place(IDOK, cx - 100, cy - 68, 90, 26);
    place(1089, 10, cy - 34, 110, 22);
    place(kTypeId, 125, cy - 36, field, 24);
    place(IDCANCEL, cx - 100, cy - 36, 90, 26);
}

void CFileDialog::CreateBrowser()
{
    QWidget* host = WidgetOf(this);
    // m_browser stays null here, and OnInitDialog then falls back to the controls of this layer.
    if (!host || !m_pImpl)
        return;
    if (QWidget* client = m_pImpl->ClientWidget())
        host = client;
    m_browser = new Browser;
    // The host widget is the parent and so the owner; m_browser keeps only a weak pointer.
    auto* fd = new QFileDialog(host);
    m_browser->dialog = fd;
    // Drops the dialog's window flags, so that it sits inside the host as an ordinary child
    // instead of opening as a window.
    fd->setWindowFlags(Qt::Widget);
    // Required for the embedding, and because GetButtonRect and OnInitDialog look up "buttonBox"
    // and "fileNameEdit" among the toolkit's own child widgets.
    fd->setOption(QFileDialog::DontUseNativeDialog, true);
    fd->setSizeGripEnabled(false);
    fd->setViewMode(QFileDialog::Detail);
    fd->setAcceptMode(m_bOpenFileDialog ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    if (m_bOpenFileDialog)
        fd->setFileMode((m_ofn.Flags & OFN_ALLOWMULTISELECT) ? QFileDialog::ExistingFiles
                        : (m_ofn.Flags & OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    else
        fd->setFileMode(QFileDialog::AnyFile);
    fd->setOption(QFileDialog::DontConfirmOverwrite, !(m_ofn.Flags & OFN_OVERWRITEPROMPT));
    if (!m_strDefExt.IsEmpty())
        fd->setDefaultSuffix(ToQString(m_strDefExt));
    m_browser->filters = Filters(m_strFilter);
    if (!m_browser->filters.isEmpty()) {
        fd->setNameFilters(m_browser->filters);
        const int index = static_cast<int>(m_ofn.nFilterIndex) - 1;
        if (index >= 0 && index < m_browser->filters.size())
            fd->selectNameFilter(m_browser->filters[index]);
    }
    CString start, name;
    SplitStartName(m_ofn.strInitialDir, m_strFileName, start, name);
    QString folder = start.IsEmpty() ? QString() : QDir::cleanPath(ToolkitPath(start));
    // A start folder that is missing, or is a file, is replaced by the current folder.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::currentPath();
    fd->setDirectory(folder);
    if (!name.IsEmpty())
        fd->selectFile(ToQString(name));
    // Passing fd as context ends these connections with the browser. The test for m_browser covers
    // a signal that arrives after DoModal has dropped the record.
    QObject::connect(fd, &QFileDialog::currentChanged, fd, [this](const QString& path) {
        if (!m_browser)
            return;
        // Stored before the call, because an override of OnFileNameChange asks GetPathName, which
        // reads it.
        m_browser->current = QDir::cleanPath(path);
        OnFileNameChange();
    });
    QObject::connect(fd, &QFileDialog::directoryEntered, fd, [this](const QString&) {
        if (!m_browser)
            return;
        // The old selection belonged to the previous folder, so GetPathName is empty while
        // OnFolderChange runs.
        m_browser->current.clear();
        OnFolderChange();
    });
    // Both ways out of the browser arrive here, accepted or rejected, and the surrounding dialog
    // is closed to match. The window test covers a browser that ends when the dialog has no window
    // any more.
    QObject::connect(fd, &QFileDialog::finished, fd, [this](int result) {
        if (!m_browser || !m_browser->dialog || !m_hWnd)
            return;
        QFileDialog* d = m_browser->dialog;
        if (result != QDialog::Accepted || d->selectedFiles().isEmpty()) {
            // The browser hides itself when it ends: so does the dialog.
            EndDialog(IDCANCEL);
            return;
        }
        // The derived dialog gets one last OnFileNameChange with the final choice, with the path
        // and filter index already set. m_paths is filled only afterwards, just before the dialog
        // ends.
        m_browser->current = QDir::cleanPath(d->selectedFiles().front());
        m_ofn.nFilterIndex = static_cast<DWORD>(m_browser->filters.indexOf(d->selectedNameFilter()) + 1);
        OnFileNameChange();
        std::vector<CString> paths;
        for (const QString& f : d->selectedFiles())
            paths.push_back(SystemPath(QDir::cleanPath(f)));
        m_paths = paths;
        EndDialog(IDOK);
    });
    fd->show();
}

BOOL CFileDialog::GetButtonRect(int id, CRect* rect) const
{
    if (!rect)
        return FALSE;
    *rect = CRect(0, 0, 0, 0);
    if (m_browser && m_browser->dialog) {
        // Found by the name the toolkit gives its button row. The accept button is Open or Save
        // depending on the mode, and an id other than IDOK is taken as Cancel.
        auto* box = m_browser->dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        QWidget* host = m_browser->dialog->parentWidget();
        QPushButton* b = !box ? nullptr : box->button(id == IDOK ? (m_bOpenFileDialog ? QDialogButtonBox::Open : QDialogButtonBox::Save)
                                                                 : QDialogButtonBox::Cancel);
        if (!b || !host)
            return FALSE;
        // Relative to the host, so that a derived dialog can line up its own controls with the
        // button. The position is right only after PlaceControls has activated the layouts.
        const QPoint at = b->mapTo(host, QPoint(0, 0));
        *rect = CRect(at.x(), at.y(), at.x() + b->width(), at.y() + b->height());
        return TRUE;
    }
    CWnd* c = const_cast<CFileDialog*>(this)->GetDlgItem(id);
    if (!c)
        return FALSE;
    // Here the rectangle comes in screen coordinates and is converted, so both branches answer in
    // the dialog's client coordinates.
    c->GetWindowRect(rect);
    ScreenToClient(rect);
    return TRUE;
}

BOOL CFileDialog::OnInitDialog()
{
    if ((m_ofn.Flags & OFN_ENABLEHOOK) && (m_ofn.Flags & OFN_ENABLETEMPLATE)) {
        delete m_browser;
        m_browser = nullptr;
        CreateBrowser();
        if (m_browser) {
            CRect client;
            GetClientRect(&client);
            // Placed before the base class and OnInitDone run, so that a derived dialog can
            // already measure the buttons there. The floors cover a client area that is still
            // smaller than the minimum.
            PlaceControls(std::max(700, static_cast<int>(client.Width())), std::max(500, static_cast<int>(client.Height())));
            CDialog::OnInitDialog();
            OnInitDone();
            OnFolderChange();
            if (QFileDialog* fd = m_browser->dialog)
                if (auto* edit = fd->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                    edit->setFocus();
            // FALSE says the focus has been set here; TRUE would let the dialog move it to its
            // first control.
            return FALSE;
        }
    }
    // Reached by a hooked dialog without a template, and also when the browser could not be
    // created.
    CreateControls();
    CRect client;
    GetClientRect(&client);
    PlaceControls(std::max(460, static_cast<int>(client.Width())), std::max(320, static_cast<int>(client.Height())));
    CDialog::OnInitDialog();
    if (auto* type = static_cast<CComboBox*>(GetDlgItem(kTypeId))) {
        // Only the captions are listed, in the order of the pairs, so row t of the box belongs to
        // the pattern at 2 * t + 1. ShowFolder relies on this.
        const QStringList parts = ToQString(m_strFilter).split(QLatin1Char('|'));
        for (int i = 0; i + 1 < parts.size() && !parts[i].isEmpty(); i += 2)
            type->AddString(FromQString(parts[i]));
        // From counting at 1 to counting at 0; an index of 0 also selects the first row.
        type->SetCurSel(std::max(0, static_cast<int>(m_ofn.nFilterIndex) - 1));
    }
    CString start, name;
    SplitStartName(m_ofn.strInitialDir, m_strFileName, start, name);
    const DWORD a = start.IsEmpty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributes(start);
    if (a == INVALID_FILE_ATTRIBUTES || !(a & FILE_ATTRIBUTE_DIRECTORY)) {
        // A missing folder: the dialog opens in the current folder.
        char cwd[MAX_PATH] = {};
        GetCurrentDirectory(MAX_PATH, cwd);
        start = cwd;
    }
    // Must come after the type box is filled, because ShowFolder lists files by its selected row.
    ShowFolder(WithoutTrailingSep(start));
    SetDlgItemText(kNameId, name);
    OnInitDone();
    OnFolderChange();
    // Typing goes to the file name, as in the system's dialog.
    if (CWnd* edit = GetDlgItem(kNameId)) {
        edit->SetFocus();
        return FALSE;
    }
    return TRUE;
}

void CFileDialog::ShowFolder(const CString& folder)
{
    // Remembered even if the list is absent: EditedPath resolves relative names against it.
    m_shownFolder = folder;
    SetDlgItemText(kFolderId, folder);
    auto* entries = static_cast<CListBox*>(GetDlgItem(kEntriesId));
    if (entries) {
        entries->ResetContent();
        CString pattern = folder;
        // A root such as "C:\" already ends in a separator and must not get a second one.
        if (!pattern.IsEmpty() && !IsSep(pattern[pattern.GetLength() - 1]))
            pattern += "\\";
        CFileFind find;
        BOOL more = find.FindFile(pattern + "*");
        std::vector<CString> folders, files;
        while (more) {
            // FindNextFile loads the current entry and returns whether another follows. The entry
            // is therefore used even when the result is FALSE, or the last one would be lost.
            more = find.FindNextFile();
            if (find.IsDots())
                continue;
            (find.IsDirectory() ? folders : files).push_back(find.GetFileName());
        }
        // The brackets mark folders for the handlers, which recognise and strip them, so change
        // the form in both places. Folders come before files.
        for (const CString& f : folders)
            entries->AddString("[" + f + "]");
        // Files of the chosen type only.
        QStringList patterns;
        const QStringList parts = ToQString(m_strFilter).split(QLatin1Char('|'));
        auto* type = static_cast<CComboBox*>(GetDlgItem(kTypeId));
        // With no row selected GetCurSel is negative, and the first type is used.
        const int t = type ? std::max(0, type->GetCurSel()) : 0;
        // In "Texte|*.txt;*.doc|Tout|*.*" row 1 takes piece 3, "*.*".
        if (2 * t + 1 < parts.size())
            patterns = parts[2 * t + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (const CString& f : files)
            for (const QString& pat : patterns)
                if (WildcardMatch(f, FromQString(pat.trimmed()))) {
                    entries->AddString(f);
                    // One match is enough; without this a file fitting two patterns would be
                    // listed twice.
                    break;
                }
    }
}

CString CFileDialog::EditedPath() const
{
    CString text;
    if (m_hWnd)
        const_cast<CFileDialog*>(this)->GetDlgItemText(kNameId, text);
    // Empty text stays empty instead of becoming the folder's path, so OnOK can tell that nothing
    // was typed.
    if (text.IsEmpty() || IsAbsolute(text))
        return text;
    CString path = m_shownFolder;
    if (!path.IsEmpty() && !IsSep(path[path.GetLength() - 1]))
        path += "\\";
    // "a.txt" typed while "C:\data" is shown gives "C:\data\a.txt".
    return path + text;
}

void CFileDialog::OnOK()
{
    // The accept slot is protected in QFileDialog, hence the call by name. It runs at once, and
    // when the choice is accepted the finished handler fills m_paths and closes the dialog.
    if (m_browser) {
        // Open as the browser's own button does (it moves into a typed folder).
        if (QFileDialog* fd = m_browser->dialog)
            QMetaObject::invokeMethod(fd, "accept", Qt::DirectConnection);
        return;
    }
    const CString path = EditedPath();
    if (path.IsEmpty())
        return;
    const DWORD attributes = GetFileAttributes(path);
    // A folder is entered instead of returned, and the dialog stays open with an empty name. A
    // double click in the list relies on this as well.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        ShowFolder(WithoutTrailingSep(path));
        SetDlgItemText(kNameId, "");
        OnFolderChange();
        return;
    }
    // Returning without EndDialog keeps the dialog open, so the name can be corrected.
    if ((m_ofn.Flags & OFN_FILEMUSTEXIST) && attributes == INVALID_FILE_ATTRIBUTES) {
        MessageBox(path + "\nFichier introuvable.", m_ofn.strTitle, MB_OK);
        return;
    }
    // The file itself may be new, only its folder must exist. For "C:\data\new.txt" the name
    // starts at offset 8, so "C:\data\" is checked.
    if ((m_ofn.Flags & OFN_PATHMUSTEXIST) && attributes == INVALID_FILE_ATTRIBUTES) {
        const char* name = PathFindFileName(path);
        const CString parent = path.Left(static_cast<int>(name - path.GetString()));
        if (!parent.IsEmpty() && GetFileAttributes(parent) == INVALID_FILE_ATTRIBUTES) {
            MessageBox(path + "\nChemin introuvable.", m_ofn.strTitle, MB_OK);
            return;
        }
    }
    // m_running is still set, so GetPathName inside the override reads the edit and not m_paths.
    OnFileNameChange();
    m_paths = {path};
    EndDialog(IDOK);
}

void CFileDialog::RegisterHandlers(CHandlerTable& t)
{
    CDialog::RegisterHandlers(t);
    t.OnSize([this](UINT, int cx, int cy) {
        // Outside a hooked run there are no controls of this class to place.
        if (m_running)
            PlaceControls(cx, cy);
    });
    // The selected row of the list: false without one; folders are shown as "[name]".
    auto selected = [this](CString& e, bool& folder) {
        auto* entries = static_cast<CListBox*>(GetDlgItem(kEntriesId));
        const int i = entries ? entries->GetCurSel() : -1;
        if (i < 0)
            return false;
        entries->GetText(i, e);
        // More than two characters are required, so "[]" is not taken for a folder with an empty
        // name.
        folder = e.GetLength() > 2 && e[0] == '[' && e[e.GetLength() - 1] == ']';
        return true;
    };
    // A file chosen in the list goes into the edit.
    t.OnControl(LBN_SELCHANGE, kEntriesId, [selected, this]() {
        CString e;
        bool folder = false;
        // Selecting a folder leaves a name already typed untouched; it takes a double click to
        // enter it.
        if (!selected(e, folder) || folder)
            return;
        SetDlgItemText(kNameId, e);
        OnFileNameChange();
    });
    // A double click on a folder moves into it.
    t.OnControl(LBN_DBLCLK, kEntriesId, [selected, this]() {
        CString e;
        bool folder = false;
        if (selected(e, folder) && folder) {
            // "[data]" becomes "data", which OnOK joins to the shown folder, finds to be a folder
            // and opens.
            SetDlgItemText(kNameId, e.Mid(1, e.GetLength() - 2));
            OnOK();
        }
    });
}

// ---------------------------------------------------------------------------------------------

CColorDialog::CColorDialog(COLORREF initial, DWORD flags, CWnd* parent) : CDialog(0, parent)
{
    m_cc.Flags = flags;
    m_cc.rgbResult = initial;
}

INT_PTR CColorDialog::DoModal()
{
    EnsureUiApplication();
    COLORREF c = 0;
    BOOL ok = FALSE;
    if (UiTestTakeColorAnswer(m_cc.rgbResult, c, ok)) {
        // On cancel rgbResult keeps the initial colour, as it does with the real dialog below.
        if (ok)
            m_cc.rgbResult = c;
        return ok ? IDOK : IDCANCEL;
    }
    // COLORREF and QColor order their channels differently, so colours are converted channel by
    // channel in both directions.
    QColorDialog dlg(QColor(GetRValue(m_cc.rgbResult), GetGValue(m_cc.rgbResult), GetBValue(m_cc.rgbResult)),
                     ParentWidget(m_pParentWnd));
    dlg.setOption(QColorDialog::DontUseNativeDialog, true);
    // The caller's array must hold 16 entries. The toolkit's custom colours are shared by the
    // whole application, so what is loaded here is also seen by later colour dialogs.
    if (m_cc.lpCustColors)
        for (int i = 0; i < 16 && i < QColorDialog::customCount(); ++i) {
            const COLORREF k = m_cc.lpCustColors[i];
            QColorDialog::setCustomColor(i, QColor(GetRValue(k), GetGValue(k), GetBValue(k)));
        }
    if (dlg.exec() != QDialog::Accepted)
        return IDCANCEL;
    const QColor q = dlg.selectedColor();
    m_cc.rgbResult = RGB(static_cast<BYTE>(q.red()), static_cast<BYTE>(q.green()), static_cast<BYTE>(q.blue()));
    // Copied back only after acceptance; a cancelled dialog leaves the caller's array as it was.
    if (m_cc.lpCustColors)
        for (int i = 0; i < 16 && i < QColorDialog::customCount(); ++i) {
            const QColor k = QColorDialog::customColor(i);
            m_cc.lpCustColors[i] = RGB(static_cast<BYTE>(k.red()), static_cast<BYTE>(k.green()), static_cast<BYTE>(k.blue()));
        }
    return IDOK;
}

// ---------------------------------------------------------------------------------------------

CFontDialog::CFontDialog(const LOGFONT* initial, DWORD flags, void*, CWnd* parent) : CDialog(0, parent)
{
    m_cf.Flags = flags;
    // The caller's structure is copied, so it need not outlive the constructor.
    if (initial)
        m_lf = *initial;
    else
        std::strcpy(m_lf.lfFaceName, "Arial");
    // A weight of 0 means "don't care" and is made definite here.
    if (!m_lf.lfWeight)
        m_lf.lfWeight = FW_NORMAL;
    // Points at the dialog's own copy by default. If it is later set to another LOGFONT, DoModal
    // writes the result there too.
    m_cf.lpLogFont = &m_lf;
}

INT_PTR CFontDialog::DoModal()
{
    EnsureUiApplication();
    // Point sizes and pixel heights are converted at this fixed density, whatever the screen's own
    // is.
    const int dpi = 96;
    CString face;
    int size = 0;
    BOOL bold = FALSE, italic = FALSE, ok = FALSE;
    if (UiTestTakeFontAnswer(face, size, bold, italic, ok)) {
        if (!ok)
            return IDCANCEL;
        std::strncpy(m_lf.lfFaceName, face.GetString(), LF_FACESIZE - 1);
        // strncpy writes no terminator when the name fills the space, so the last place is set by
        // hand.
        m_lf.lfFaceName[LF_FACESIZE - 1] = '\0';
        m_cf.iPointSize = size;
        // size is in tenths of a point: 120 gives (11520 + 360) / 720 = 16, stored as -16. A
        // negative lfHeight is a character height, without the internal leading.
        m_lf.lfHeight = -((size * dpi + 360) / 720);
        m_lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
        m_lf.lfItalic = italic ? 1 : 0;
        if (m_cf.lpLogFont && m_cf.lpLogFont != &m_lf)
            *m_cf.lpLogFont = m_lf;
        return IDOK;
    }
    QFont initial(QString::fromStdString(FontFamilyForFace(m_lf.lfFaceName)));
    // The sign only selects how the height is measured, so the pixel size takes the absolute
    // value. A height of 0 keeps the toolkit's default size.
    if (m_lf.lfHeight)
        initial.setPixelSize(std::abs(static_cast<int>(m_lf.lfHeight)));
    // The weight is reduced to bold or not, and comes back as FW_BOLD or FW_NORMAL.
    initial.setBold(m_lf.lfWeight >= FW_SEMIBOLD);
    initial.setItalic(m_lf.lfItalic != 0);
    bool accepted = false;
    const QFont f = QFontDialog::getFont(&accepted, initial, ParentWidget(m_pParentWnd), QString(),
                                         QFontDialog::DontUseNativeDialog);
    if (!accepted)
        return IDCANCEL;
    const CString chosen = FromQString(f.family());
    std::strncpy(m_lf.lfFaceName, chosen.GetString(), LF_FACESIZE - 1);
    m_lf.lfFaceName[LF_FACESIZE - 1] = '\0';
    // A font set by pixel size reports no positive point size, so it is worked out: 16 pixels give
    // 16 * 72 / 96 = 12 points.
    const double points = f.pointSizeF() > 0 ? f.pointSizeF() : f.pixelSize() * 72.0 / dpi;
    m_cf.iPointSize = static_cast<int>(points * 10 + 0.5);
    // Rounded while still positive and negated afterwards: 12 points give 16.5, cut to 16, then
    // -16.
    m_lf.lfHeight = -static_cast<LONG>(points * dpi / 72.0 + 0.5);
    m_lf.lfWeight = f.bold() ? FW_BOLD : FW_NORMAL;
    m_lf.lfItalic = f.italic() ? 1 : 0;
    m_lf.lfUnderline = f.underline() ? 1 : 0;
    m_lf.lfStrikeOut = f.strikeOut() ? 1 : 0;
    // The second test avoids copying the structure onto itself.
    if (m_cf.lpLogFont && m_cf.lpLogFont != &m_lf)
        *m_cf.lpLogFont = m_lf;
    return IDOK;
}

// ---------------------------------------------------------------------------------------------
// Folder browser.

namespace {

// The browser's window as its callback sees it: it takes the starting folder.
class CFolderBrowserWnd : public CWnd
{
public:
    CString selection;
    void RegisterHandlers(CHandlerTable& table) override
    {
        CWnd::RegisterHandlers(table);
        table.OnMessage(BFFM_SETSELECTION, [this](WPARAM w, LPARAM l) {
            // Only the form with a non-zero w is taken, where l is a path as text. It is copied,
            // since the callback's buffer may not last beyond the call.
            if (w && l)
                selection = reinterpret_cast<LPCTSTR>(l);
            return LRESULT(TRUE);
        });
    }
};

// An item list in this layer is simply the path's characters with their closing zero, in memory
// from malloc. SHGetPathFromIDList depends on this layout and CoTaskMemFree on the allocation.
LPITEMIDLIST NewItemList(const CString& path)
{
    auto* block = static_cast<char*>(std::malloc(static_cast<size_t>(path.GetLength()) + 1));
    if (!block)
        return nullptr;
    std::memcpy(block, path.GetString(), static_cast<size_t>(path.GetLength()) + 1);
    return reinterpret_cast<LPITEMIDLIST>(block);
}

} // namespace

LPITEMIDLIST SHBrowseForFolder(BROWSEINFO* info)
{
    if (!info)
        return nullptr;
    EnsureUiApplication();
    CFolderBrowserWnd browser;
    // A tiny window without WS_VISIBLE that exists only so that the callback has a handle to send
    // BFFM_SETSELECTION to.
    browser.CreateEx(0, "", "", WS_POPUP, CRect(0, 0, 1, 1), CWnd::FromHandle(info->hwndOwner), 0);
    // The callback runs before the real dialog is built, so the folder it picks can serve as the
    // start. BFFM_INITIALIZED is the only message it gets from here.
    if (info->lpfn)
        info->lpfn(browser.m_hWnd, BFFM_INITIALIZED, 0, info->lParam);
    // Copied before the window goes; stays empty when there is no callback or it chose nothing.
    const CString start = browser.selection;
    browser.DestroyWindow();
    CString chosen;
    BOOL ok = FALSE;
    const CString title = info->lpszTitle ? info->lpszTitle : "";
    if (!UiTestTakeFolderAnswer(title, start, info->ulFlags, chosen, ok)) {
        QFileDialog dlg(ParentWidget(CWnd::FromHandle(info->hwndOwner)));
        dlg.setOption(QFileDialog::DontUseNativeDialog, true);
        dlg.setFileMode(QFileDialog::Directory);
        dlg.setOption(QFileDialog::ShowDirsOnly, true);
        if (!title.IsEmpty())
            dlg.setWindowTitle(ToQString(title));
        if (!start.IsEmpty())
            dlg.setDirectory(ToolkitPath(start));
        ok = dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty();
        if (ok)
            chosen = SystemPath(dlg.selectedFiles().front());
    }
    if (!ok)
        return nullptr;
    // Receives only the last component, "maps" for "C:\data\maps". The caller's buffer must have
    // room for MAX_PATH characters.
    if (info->pszDisplayName) {
        const int slash = std::max(chosen.ReverseFind('/'), chosen.ReverseFind('\\'));
        const CString name = chosen.Mid(slash + 1);
        std::strncpy(info->pszDisplayName, name.GetString(), MAX_PATH - 1);
        info->pszDisplayName[MAX_PATH - 1] = '\0';
    }
    // The caller owns the block and releases it with CoTaskMemFree. Null means cancelled, or no
    // memory.
    return NewItemList(chosen);
}

BOOL SHGetPathFromIDList(LPCITEMIDLIST list, LPTSTR path)
{
    if (!path)
        return FALSE;
    // Cleared first, so that a failed call leaves an empty string and not old contents. The buffer
    // must hold MAX_PATH characters.
    path[0] = '\0';
    if (!list)
        return FALSE;
    const char* text = reinterpret_cast<const char*>(list);
    std::strncpy(path, text, MAX_PATH - 1);
    path[MAX_PATH - 1] = '\0';
    // An empty path counts as failure.
    return path[0] ? TRUE : FALSE;
}

// Must stay paired with the malloc in NewItemList; null is accepted, as by free.
void CoTaskMemFree(void* memory) { std::free(memory); }

// ---------------------------------------------------------------------------------------------
// The browser of a running file dialog, for the layer's test support (UiTest.cpp).

struct FileBrowserAccess
{
    static QFileDialog* Of(CWnd* wnd)
    {
        // Another kind of window, or a file dialog without an embedded browser, gives null. So
        // does a browser whose widget has already been destroyed.
        auto* d = dynamic_cast<CFileDialog*>(wnd);
        return d && d->m_browser ? d->m_browser->dialog.data() : nullptr;
    }
};

QFileDialog* FileDialogBrowser(CWnd* wnd) { return FileBrowserAccess::Of(wnd); }
