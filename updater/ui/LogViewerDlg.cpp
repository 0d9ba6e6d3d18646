#include "updater/ui/LogViewerDlg.h"

#include "updater/ui/UpdaterUiText.h"
#include "updater/UpdaterLanguage.h"
#include "updater/UpdaterLog.h"
#include "updater/UpdaterPaths.h"
#include "updater/UpdaterSettings.h"

#include "ui/DC.h"
#include "ui/Resources.h"

#include <fcntl.h>
#include <unistd.h>

namespace {
constexpr int IDS_GENERAL_OK = 10001, IDS_LOGVIEWER_TITLE = 10167, IDS_LOGVIEWER_NOLOG = 10168;
}  // namespace

CLogViewerDlg::CLogViewerDlg(CWnd* parent) : CDialog(IDD, parent) {}

CLogViewerDlg::~CLogViewerDlg()
{
    if (m_icon)
        DestroyIcon(m_icon);
}

void CLogViewerDlg::RegisterResources()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // A sheet with its corner folded and lines of text, on the transparent magenta.
    RegisterIconResource(nullptr, IDI_LOGVIEWER, 32, 32, [](CDC& dc, int w, int h) {
        dc.FillSolidRect(0, 0, w, h, RGB(255, 0, 255));
        const int left = w / 6, right = w - w / 6, top = h / 16, bottom = h - h / 16, fold = w / 4;
        CBrush paper(RGB(255, 255, 255));
        CPen edge(PS_SOLID, 1, RGB(60, 60, 60));
        CBrush* oldBrush = dc.SelectObject(&paper);
        CPen* oldPen = dc.SelectObject(&edge);
        const POINT sheet[] = {{left, top}, {right - fold, top}, {right, top + fold}, {right, bottom}, {left, bottom}};
        dc.Polygon(sheet, 5);
        dc.MoveTo(right - fold, top);
        dc.LineTo(right - fold, top + fold);
        dc.LineTo(right, top + fold);
        CPen ink(PS_SOLID, 1, RGB(30, 90, 170));
        dc.SelectObject(&ink);
        for (int y = top + fold + 3, i = 0; y < bottom - 2; y += 3, ++i) {
            dc.MoveTo(left + 3, y);
            dc.LineTo(right - 3 - (i % 3 == 2 ? w / 5 : 0), y);
        }
        dc.SelectObject(oldPen);
        dc.SelectObject(oldBrush);
    });
}

std::string CLogViewerDlg::LogFilePath()
{
    return Utf16ToUtf8(CUpdaterPaths::Instance().GetTempFolder()) +
           CUpdaterLog::LogFileName(CUpdaterSettings::Instance().GetAppName());
}

std::u16string CLogViewerDlg::ReadLogText(const std::string& path)
{
    // A plain read: the writer keeps its own descriptor and appends beside it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    std::string bytes;
    bool ok = fd >= 0;
    if (ok) {
        char buf[65536];
        for (;;) {
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n < 0) {
                ok = false;
                break;
            }
            if (n == 0)
                break;
            bytes.append(buf, static_cast<size_t>(n));
        }
        ::close(fd);
    }
    if (!ok)
        return FillFormat(CUpdaterLanguage::Instance().GetString(IDS_LOGVIEWER_NOLOG), {CUpdaterSettings::Instance().GetAppName()});
    std::u16string text;
    text.reserve(bytes.size() / 2);
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const char16_t c = static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                                 (static_cast<unsigned char>(bytes[i + 1]) << 8));
        if (c == 0)
            break;
        text += c;
    }
    if (!text.empty() && text[0] == 0xFEFF)
        text.erase(0, 1);
    return text;
}

void CLogViewerDlg::BuildTemplate(CDialogTemplate& t)
{
    t.Caption("Updater log viewer").Font("Microsoft Sans Serif", 8);
    t.Style(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX);
    t.UnitSize(372, 226).PlacedByCode().MinSize(kMinWidth, kMinHeight);
    t.Place(CDlgItem{"EDIT", IDC_LOG, "", WS_VISIBLE | ES_MULTILINE | ES_READONLY | WS_VSCROLL | WS_BORDER | WS_TABSTOP},
            RECT{7, 7, 365, 198});
    t.Place(CDlgItem{"BUTTON", IDC_OK, "OK", WS_VISIBLE | BS_DEFPUSHBUTTON | WS_TABSTOP}, RECT{315, 205, 365, 219});
}

BOOL CLogViewerDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    RegisterResources();
    if (!m_icon)
        m_icon = LoadIconResource(IDI_LOGVIEWER);
    SetIcon(m_icon, TRUE);
    SetIcon(m_icon, FALSE);
    const std::string path = LogFilePath();
    SetWindowText(ToUiText(CUpdaterLanguage::Instance().GetString(IDS_LOGVIEWER_TITLE) + u" - " + Utf8ToUtf16(path)));
    SetDlgItemText(IDC_OK, UpdText(IDS_GENERAL_OK));
    std::u16string text = ReadLogText(path);
    // The edit control's lines end in CR LF.
    std::u16string lines;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\n' && (i == 0 || text[i - 1] != u'\r'))
            lines += u'\r';
        lines += text[i];
    }
    m_log.SubclassDlgItem(IDC_LOG, this);
    SetDlgItemText(IDC_LOG, ToUiText(lines));
    m_font.CreateFont(15, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, FIXED_PITCH, "Courier New");
    if (CWnd* log = GetDlgItem(IDC_LOG))
        log->SetFont(&m_font);
    CRect client;
    GetClientRect(&client);
    PostMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.Width(), client.Height()));
    // The focus on OK: the log is read, not selected.
    if (CWnd* ok = GetDlgItem(IDC_OK))
        GotoDlgCtrl(ok);
    return FALSE;
}

void CLogViewerDlg::OnSize(UINT, int cx, int cy)
{
    if (CWnd* ok = GetDlgItem(IDC_OK))
        ok->MoveWindow(cx - 82, cy - 33, 72, 23);
    if (CWnd* log = GetDlgItem(IDC_LOG))
        log->MoveWindow(10, 10, cx - 20, cy - 53);
}

void CLogViewerDlg::RegisterHandlers(CHandlerTable& table)
{
    CDialog::RegisterHandlers(table);
    table.OnSize([this](UINT type, int cx, int cy) { OnSize(type, cx, cy); });
    table.OnCommand(IDC_OK, [this] { EndDialog(IDOK); });
}
