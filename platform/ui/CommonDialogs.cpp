#include "ui/CommonDialogs.h"

#include "ui/FontTable.h"
#include "ui/WinApp.h"
#include "ui/Wnd_p.h"
#include "base/filesys.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QFontInfo>
#include <QScreen>

#include <cstring>

bool UiTestTakeFileAnswer(const CFileDialog& dialog, CString& path, BOOL& ok);   // UiTest.cpp
bool UiTestTakeColorAnswer(COLORREF initial, COLORREF& color, BOOL& ok);
bool UiTestTakeFontAnswer(CString& face, int& size, BOOL& bold, BOOL& italic, BOOL& ok);

namespace {

QWidget* ParentWidget(CWnd* parent)
{
    CWnd* p = parent ? parent : AfxGetMainWnd();
    QWidget* w = WidgetOf(p);
    return w ? w->window() : nullptr;
}

// "Texte|*.txt;*.doc|Tout|*.*||" as the toolkit's filter list.
QStringList Filters(const CString& filter)
{
    QStringList out;
    const QStringList parts = ToQString(filter).split(QLatin1Char('|'));
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty() && parts[i + 1].isEmpty())
            break;
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        // Libraries written "*.dll" on Windows are this platform's "*.so" files.
        const QStringList list = patterns.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (list.contains(QLatin1String("*.dll"), Qt::CaseInsensitive) &&
            !list.contains(QLatin1String("*.so"), Qt::CaseInsensitive))
            patterns += QLatin1String(" *.so");
        out << parts[i] + QLatin1String(" (") + patterns + QLatin1Char(')');
    }
    return out;
}

QString ToolkitPath(const CString& p) { return QString::fromStdString(ToPosixPath(p)); }

CString SystemPath(const QString& p) { return PathFromPosix(p.toStdString()); }

CString WithDefaultExt(const CString& path, const CString& ext)
{
    if (ext.IsEmpty())
        return path;
    const int slash = std::max(path.ReverseFind('/'), path.ReverseFind('\\'));
    const int dot = path.ReverseFind('.');
    if (dot > slash)
        return path;
    CString p = path;
    p += ".";
    p += ext;
    return p;
}

} // namespace

CFileDialog::CFileDialog(BOOL open, LPCTSTR defExt, LPCTSTR fileName, DWORD flags, LPCTSTR filter, CWnd* parent)
    : CDialog(0, parent), m_bOpenFileDialog(open), m_strDefExt(defExt ? defExt : ""),
      m_strFileName(fileName ? fileName : ""), m_strFilter(filter ? filter : "")
{
    m_ofn.Flags = flags;
    if (m_strDefExt.GetLength() > 0 && m_strDefExt[0] == '.')
        m_strDefExt = m_strDefExt.Mid(1);
}

INT_PTR CFileDialog::DoModal()
{
    EnsureUiApplication();
    m_paths.clear();
    CString answer;
    BOOL ok = FALSE;
    if (UiTestTakeFileAnswer(*this, answer, ok)) {
        if (!ok)
            return IDCANCEL;
        m_paths.push_back(m_bOpenFileDialog ? answer : WithDefaultExt(answer, m_strDefExt));
        return IDOK;
    }
    QFileDialog dlg(ParentWidget(m_pParentWnd));
    dlg.setOption(QFileDialog::DontUseNativeDialog, true);
    dlg.setAcceptMode(m_bOpenFileDialog ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    if (m_bOpenFileDialog)
        dlg.setFileMode((m_ofn.Flags & OFN_ALLOWMULTISELECT) ? QFileDialog::ExistingFiles
                        : (m_ofn.Flags & OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    else
        dlg.setFileMode(QFileDialog::AnyFile);
    dlg.setOption(QFileDialog::DontConfirmOverwrite, !(m_ofn.Flags & OFN_OVERWRITEPROMPT));
    if (!m_ofn.strTitle.IsEmpty())
        dlg.setWindowTitle(ToQString(m_ofn.strTitle));
    if (!m_strDefExt.IsEmpty())
        dlg.setDefaultSuffix(ToQString(m_strDefExt));
    const QStringList filters = Filters(m_strFilter);
    if (!filters.isEmpty()) {
        dlg.setNameFilters(filters);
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
    m_ofn.nFilterIndex = static_cast<DWORD>(filters.indexOf(dlg.selectedNameFilter()) + 1);
    return m_paths.empty() ? IDCANCEL : IDOK;
}

CString CFileDialog::GetPathName() const { return m_paths.empty() ? CString() : m_paths.front(); }

CString CFileDialog::GetFileName() const
{
    const CString p = GetPathName();
    const int slash = std::max(p.ReverseFind('/'), p.ReverseFind('\\'));
    return p.Mid(slash + 1);
}

CString CFileDialog::GetFileExt() const
{
    const CString n = GetFileName();
    const int dot = n.ReverseFind('.');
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
    const CString p = GetPathName();
    const int slash = std::max(p.ReverseFind('/'), p.ReverseFind('\\'));
    return slash < 0 ? CString() : p.Left(slash);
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
        if (ok)
            m_cc.rgbResult = c;
        return ok ? IDOK : IDCANCEL;
    }
    QColorDialog dlg(QColor(GetRValue(m_cc.rgbResult), GetGValue(m_cc.rgbResult), GetBValue(m_cc.rgbResult)),
                     ParentWidget(m_pParentWnd));
    dlg.setOption(QColorDialog::DontUseNativeDialog, true);
    if (m_cc.lpCustColors)
        for (int i = 0; i < 16 && i < QColorDialog::customCount(); ++i) {
            const COLORREF k = m_cc.lpCustColors[i];
            QColorDialog::setCustomColor(i, QColor(GetRValue(k), GetGValue(k), GetBValue(k)));
        }
    if (dlg.exec() != QDialog::Accepted)
        return IDCANCEL;
    const QColor q = dlg.selectedColor();
    m_cc.rgbResult = RGB(static_cast<BYTE>(q.red()), static_cast<BYTE>(q.green()), static_cast<BYTE>(q.blue()));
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
    if (initial)
        m_lf = *initial;
    else
        std::strcpy(m_lf.lfFaceName, "Arial");
    if (!m_lf.lfWeight)
        m_lf.lfWeight = FW_NORMAL;
    m_cf.lpLogFont = &m_lf;
}

INT_PTR CFontDialog::DoModal()
{
    EnsureUiApplication();
    const int dpi = 96;
    CString face;
    int size = 0;
    BOOL bold = FALSE, italic = FALSE, ok = FALSE;
    if (UiTestTakeFontAnswer(face, size, bold, italic, ok)) {
        if (!ok)
            return IDCANCEL;
        std::strncpy(m_lf.lfFaceName, face.GetString(), LF_FACESIZE - 1);
        m_lf.lfFaceName[LF_FACESIZE - 1] = '\0';
        m_cf.iPointSize = size;
        m_lf.lfHeight = -((size * dpi + 360) / 720);
        m_lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
        m_lf.lfItalic = italic ? 1 : 0;
        if (m_cf.lpLogFont && m_cf.lpLogFont != &m_lf)
            *m_cf.lpLogFont = m_lf;
        return IDOK;
    }
    QFont initial(QString::fromStdString(FontFamilyForFace(m_lf.lfFaceName)));
    if (m_lf.lfHeight)
        initial.setPixelSize(std::abs(static_cast<int>(m_lf.lfHeight)));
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
    const double points = f.pointSizeF() > 0 ? f.pointSizeF() : f.pixelSize() * 72.0 / dpi;
    m_cf.iPointSize = static_cast<int>(points * 10 + 0.5);
    m_lf.lfHeight = -static_cast<LONG>(points * dpi / 72.0 + 0.5);
    m_lf.lfWeight = f.bold() ? FW_BOLD : FW_NORMAL;
    m_lf.lfItalic = f.italic() ? 1 : 0;
    m_lf.lfUnderline = f.underline() ? 1 : 0;
    m_lf.lfStrikeOut = f.strikeOut() ? 1 : 0;
    if (m_cf.lpLogFont && m_cf.lpLogFont != &m_lf)
        *m_cf.lpLogFont = m_lf;
    return IDOK;
}
