#include "Quillo/app/QuilloApp.h"
#include "ui/UiTest.h"
#include "Quillo/app/tools.h"
#include "Quillo/app/win32util.h"
#include "Quillo/layers.h"
#include "Quillo/utilgeom.h"

#include "Quillo/app/MainFrame.h"
#include "Quillo/app/QuilloDoc.h"
#include "Quillo/app/QuilloView.h"
#include "Quillo/app/SketchDC.h"
#include "Quillo/app/selection.h"
#include "Quillo/app/status_texts.h"
#include "Quillo/constraint.h"
#include "Quillo/solve.h"
#include "Quillo/undoredo.h"
#include "Quillo/view.h"

#include "controls/ColourPickerXP.h"
#include "controls/FlatToolBar.h"
#include "base/filesys.h"
#include "base/msgbox.h"
#include "base/strtable.h"
#include "base/timeutil.h"
#include "document/AppPaths.h"
#include "ui/Accel.h"
#include "ui/DC.h"
#include "ui/Resources.h"
#include "ui/SysUi.h"
#include "ui/WinApp.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {
CQuilloApp* g_app = nullptr;

CString U(const char* utf8) { return CString(Utf8ToCp1252(utf8).c_str()); }

void RegisterPicture()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    RegisterBitmapResource(nullptr, CAboutDlg::IDB_PICTURE, 320, 120, [](CDC& dc, int w, int h) {
        for (int y = 0; y < h; ++y) {
            const int k = y * 255 / h;
            const CRect r(0, y, w, y + 1);
            dc.FillSolidRect(&r, RGB(0, k / 4, 64 + k / 3));
        }
        CPen pen(PS_SOLID, 2, RGB(0, 255, 255));
        CPen* old = dc.SelectObject(&pen);
        dc.MoveTo(30, 90);
        dc.LineTo(110, 90);
        dc.LineTo(110, 40);
        dc.Arc(60, 15, 160, 115, 110, 40, 60, 65);
        dc.SelectObject(old);
        dc.SetBkMode(TRANSPARENT);
        CFont big;
        big.CreatePointFont(280, "Liberation Sans");
        CFont* oldFont = dc.SelectObject(&big);
        dc.SetTextColor(RGB(240, 240, 240));
        CRect title(120, 20, w, 100);
        dc.DrawText("QUILLO", &title, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        dc.SelectObject(oldFont);
    });
}

bool IsFolderArgument(const CString& arg)
{
    // "<dir>/." or a path without file name or without extension names no file.
    const int sep = std::max(arg.ReverseFind('/'), arg.ReverseFind('\\'));
    const CString name = arg.Mid(sep + 1);
    const int dot = name.ReverseFind('.');
    return name.IsEmpty() || dot <= 0 || dot == name.GetLength() - 1;
}
}  // namespace

CQuilloApp* QuilloApp() { return g_app; }

CAboutDlg::CAboutDlg(CWnd* parent) : CDialog(IDD, parent) {}

void CAboutDlg::BuildTemplate(CDialogTemplate& t)
{
    RegisterPicture();
    t.Caption(U(m_nMode == 1 ? "Quillo" : "A propos de Quillo")).Font("MS Sans Serif", 8);
    if (m_nMode == 1)
        t.Style(WS_POPUP | WS_BORDER);
    t.Row().Static(IDC_PICTURE, "", 0, SS_BITMAP).Stretch();
    t.Row().Static(0xFFFF, U("Quillo, le dessinateur paramétrique de Mivo"), 260).Grow();
    t.Row().Static(IDC_BUILD_CODE, m_strBuildCode, 160).Grow();
    if (m_nMode == 0)
        t.Row().Stretch().DefButton(IDOK, "OK", 80);
}

void CAboutDlg::CreateContents()
{
    auto* control = dynamic_cast<CStatic*>(GetDlgItem(IDC_PICTURE));
    if (!control)
        return;
    if (m_picture.GetSafeHandle() || LoadBitmapResource(IDB_PICTURE, m_picture)) {
        control->SetBitmap(m_picture);
        BITMAP bm{};
        m_picture.GetBitmap(&bm);
        control->SetWindowPos(nullptr, 0, 0, bm.bmWidth, bm.bmHeight, SWP_NOMOVE | SWP_NOZORDER);
    }
}

BOOL CAboutDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetDlgItemText(IDC_BUILD_CODE, m_strBuildCode);
    if (m_nMode == 1) {
        CRect r;
        GetWindowRect(&r);
        const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
        SetWindowPos(nullptr, (sw - r.Width()) / 2, (sh - r.Height()) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    } else
        CenterWindow(m_pParentWnd);
    return TRUE;
}

void CAboutDlg::RegisterHandlers(CHandlerTable& table)
{
    CDialog::RegisterHandlers(table);
    table.OnTimer([this](UINT_PTR id) {
        if (id == ID_TIMER && onTimer)
            onTimer();
    });
}

CQuilloApp::CQuilloApp(int argc, char** argv)
{
    g_app = this;
    m_strAppName = "Quillo";
    for (int i = 1; i < argc; ++i)
        m_args.emplace_back(argv[i]);
}

CQuilloApp::~CQuilloApp()
{
    m_pTemplate.reset();
    if (g_app == this)
        g_app = nullptr;
    if (CSketcherConfig::Current() == &m_config)
        CSketcherConfig::Current() = nullptr;
}

BOOL CQuilloApp::InitInstance()
{
    std::setlocale(LC_NUMERIC, "C");
    // The tests that start the program record the message boxes (answered by their default,
    // or by QUILLO_ANSWERS: one answer a line, "yes", "no", "cancel", "ok").
    if (std::getenv("QUILLO_STATE_FILE") && *std::getenv("QUILLO_STATE_FILE")) {
        SetMessageBoxHandler([this](const MessageBoxRequest& r) {
            m_messages.push_back(Cp1252ToUtf8(r.text.GetString()));
            m_lastState.clear();
            WriteStateFile();
            int answer = MessageBoxDefaultAnswer(r.type);
            if (const char* file = std::getenv("QUILLO_ANSWERS")) {
                std::ifstream in(file);
                std::string line;
                for (size_t i = 0; i < m_messages.size() && std::getline(in, line); ++i)
                    if (i + 1 == m_messages.size()) {
                        answer = line == "yes" ? IDYES : line == "no" ? IDNO : line == "cancel" ? IDCANCEL : IDOK;
                    }
            }
            return answer;
        });
    }
    // The sketcher's variants of the shared controls: palette buttons marked once picked, the
    // colour pop-up's owner kept from redrawing while it opens.
    CFlatToolBar::MarkPickedImages() = true;
    CColourPickerXP::OwnerRedrawAroundPopup() = true;
    SetSketchSolveHost(&SketcherWindowHost());
    SetSketchRedrawHook([] { InvalidateSketchView(); });
    // The mouse tools and the middle button's validation; the sketcher's build of the
    // geometry engine (fillet, join, pieces).
    InstallSketchTools();
    sketchTools.validate = &ValidatePending;
    SetLayerListHook(&RefillLayerList);
    SketchGeometryInit();
    // 3. The profile under the maker's key, four recent files.
    SetRegistryKey("KALDO");
    AfxSetAppName("Quillo");
    LoadStdProfileSettings(4);
    // 4. The document template.
    m_pTemplate = std::make_unique<CSingleDocTemplate>(128, RUNTIME_CLASS(CQuilloDoc), &CMainFrame::Make,
                                                       &CQuilloView::Make);
    m_pTemplate->SetFilter("Quillo Files (*.qilo)|*.qilo||", "qilo");
    // 6. The settings.
    CSketcherConfig::Current() = &m_config;
    m_config.ReadConfigFile();
    // 7, 8. The command line and the splash.
    CString file = m_args.empty() ? CString() : CString(m_args.front().c_str());
    m_splash.m_nMode = 1;
    m_splash.m_strBuildCode = m_strBuildCode;
    if (m_splash.Create(CAboutDlg::IDD, nullptr)) {
        if (file.IsEmpty())
            m_splashTime = 7000;
        else {
            m_splashTime = 50;
            m_strArgument = file;
            if (IsFolderArgument(file))
                file.Empty();
        }
    } else if (!file.IsEmpty()) {
        m_strArgument = file;
        if (IsFolderArgument(file))
            file.Empty();
    }
    // 9. The splash shown and painted at once.
    m_splashStart = GetTickCount();
    if (m_splash.m_hWnd) {
        m_splash.ShowWindow(SW_SHOW);
        m_splash.UpdateWindow();
        m_splash.onTimer = [this] {
            if (m_splash.m_hWnd && GetTickCount() - m_splashStart > m_splashTime) {
                m_splash.SendMessage(WM_CLOSE);
                CloseSplash();
            }
        };
        m_splash.SetTimer(CAboutDlg::ID_TIMER, 50, nullptr);
    }
    // 11. The new sketch, then the sketch of the command line.
    if (!m_pTemplate->OpenDocumentFile(nullptr))
        return FALSE;
    if (!file.IsEmpty())
        OpenDocumentFile(file);
    // 12, 13. The main window painted, the splash on top of it again.
    if (m_pMainWnd)
        m_pMainWnd->UpdateWindow();
    if (m_splash.m_hWnd) {
        m_splash.SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
        m_splash.BringWindowToTop();
    }
    // 14. The document type for the desktop; dropped files open.
    RegisterQuilloDocumentType(UserDataFolder(), m_strProgramPath);
    if (m_pMainWnd)
        m_pMainWnd->DragAcceptFiles(TRUE);
    // 15. The fit once the message loop runs.
    if (m_pMainWnd)
        m_pMainWnd->PostMessage(WM_COMMAND, ID_VIEW_FIT);
    DescribeSelection();
    WriteStateFile();
    return TRUE;
}

int CQuilloApp::ExitInstance()
{
    SetSketchSolveHost(nullptr);
    SetSketchRedrawHook(nullptr);
    SketchGeometryExit();
    return CKaldoApp::ExitInstance();
}

void CQuilloApp::CloseSplash()
{
    if (!m_splash.m_hWnd)
        return;
    m_splash.DestroyWindow();
    if (m_pMainWnd && m_pMainWnd->m_hWnd) {
        m_pMainWnd->Invalidate();
        m_pMainWnd->UpdateWindow();
    }
    WriteStateFile();
}

BOOL CQuilloApp::OnIdle(LONG count)
{
    BOOL more = CKaldoApp::OnIdle(count);
    if (auto* frame = dynamic_cast<CMainFrame*>(m_pMainWnd); frame && frame->m_hWnd)
        frame->UpdateCheckFromMenu();
    if (m_splash.m_hWnd) {
        if (GetTickCount() - m_splashStart <= m_splashTime)
            more = TRUE;
        else {
            m_splash.SendMessage(WM_CLOSE);
            CloseSplash();
        }
    }
    WriteStateFile();
    return more;
}

BOOL CQuilloApp::PreTranslateMessage(MSG* msg)
{
    if (msg && IsTextEntryBoxShown()) {
        if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) {
            if (CQuilloView* v = ActiveSketchView())
                v->SendMessage(msg->message, msg->wParam, msg->lParam);
            return TRUE;
        }
        if (msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE) {
            HideTextEntryBox();
            return TRUE;
        }
    }
    if (m_splash.m_hWnd && msg && IsKeyOrClickMessage(msg->message))
        CloseSplash();
    if (CKaldoApp::PreTranslateMessage(msg))
        return TRUE;
    // The frame's accelerators, for the frame and its windows; the in-place edit box keeps
    // its keys (Delete, Ctrl+Z, the clipboard's) while it has the focus.
    if (msg && (msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN) && m_pMainWnd && m_pMainWnd->m_hWnd) {
        CWnd* focus = CWnd::GetFocus();
        const bool inFrame = focus && (focus == m_pMainWnd || m_pMainWnd->IsChild(focus));
        const bool inBox = focus && sketchDC.entryBox && focus == sketchDC.entryBox;
        if (inFrame && !inBox)
            if (HACCEL table = LoadAccelerators(nullptr, MAKEINTRESOURCE(128)))
                if (TranslateAccelerator(m_pMainWnd->m_hWnd, table, msg))
                    return TRUE;
    }
    return FALSE;
}

CDocument* CQuilloApp::OpenDocumentFile(LPCTSTR path)
{
    if (!m_pTemplate)
        return nullptr;
    // A modified sketch is offered for saving first; Cancel keeps it and opens nothing.
    if (CDocument* doc = m_pTemplate->GetDocument())
        if (doc->IsModified() && !doc->SaveModified())
            return doc;
    if (!m_pTemplate->GetDocument() || !m_pMainWnd)
        m_pTemplate->OpenDocumentFile(nullptr);
    CDocument* doc = m_pTemplate->OpenDocumentFile(path);
    if (doc && path && *path)
        AddToRecentFileList(path);
    if (CQuilloView* v = ActiveSketchView())
        v->RedrawNow();
    WriteStateFile();
    return m_pTemplate->GetDocument();
}

void CQuilloApp::OnAppAbout()
{
    CAboutDlg about(m_pMainWnd);
    about.m_nMode = 0;
    about.m_strBuildCode = m_strBuildCode;
    about.DoModal();
}

void CQuilloApp::WriteStateFile()
{
    const char* path = std::getenv("QUILLO_STATE_FILE");
    if (!path || !*path)
        return;
    std::ostringstream s;
    s << "pid=" << getpid() << "\n";
    s << "splash=" << (m_splash.m_hWnd ? 1 : 0) << "\n";
    s << "splash_time=" << m_splashTime << "\n";
    s << "argument=" << m_strArgument.GetString() << "\n";
    if (CDocument* d = m_pTemplate ? m_pTemplate->GetDocument() : nullptr) {
        s << "document=" << d->GetPathName().GetString() << "\n";
        s << "modified=" << (d->IsModified() ? 1 : 0) << "\n";
        if (auto* q = dynamic_cast<CQuilloDoc*>(d))
            s << "sketch_folder=" << q->sketchFolder.GetString() << "\n";
    }
    s << "changed_since_load=" << sketchChangedSinceLoad << "\n";
    s << "entities=" << (SK ? SK->entityCount : -1) << "\n";
    s << "constraints=" << (SK ? SK->constraintCount : -1) << "\n";
    char scale[64];
    std::snprintf(scale, sizeof scale, "%.17g", viewScale);
    s << "scale=" << scale << "\n";
    std::snprintf(scale, sizeof scale, "%.17g %.17g", viewOriginX, viewOriginY);
    s << "origin=" << scale << "\n";
    s << "client=" << viewClientWidth << "x" << viewClientHeight << "\n";
    if (auto* frame = dynamic_cast<CMainFrame*>(m_pMainWnd); frame && frame->statusBar.m_hWnd)
        for (int i = 0; i < 3; ++i)
            s << "pane" << i << "=" << Cp1252ToUtf8(frame->statusBar.GetPaneText(i).GetString()) << "\n";
    s << "info=" << Cp1252ToUtf8(InfoPaneText().c_str()).substr(0, 40) << "\n";
    if (auto* frame = dynamic_cast<CMainFrame*>(m_pMainWnd); frame && frame->inconsistencyWindow.m_hWnd) {
        CInconsistentDlg& w = frame->inconsistencyWindow;
        s << "inconsistent=" << (w.IsWindowVisible() ? w.m_list.GetItemCount() : 0) << "\n";
    }
    s << "tooltip=" << Cp1252ToUtf8(GetShownToolTipText().GetString()) << "\n";
    // The toolbars' buttons, then those of the open palette: "command:x,y" at the centre of
    // each, on the screen.
    auto buttons = [&s](CToolBar* bar) { s << UiTestToolBarButtonCentres(bar); };
    if (auto* frame = dynamic_cast<CMainFrame*>(m_pMainWnd); frame && frame->m_hWnd) {
        s << "buttons=";
        buttons(&frame->mainToolBar);
        buttons(&frame->displayToolBar);
        buttons(&frame->geomToolBar);
        s << "\n";
    }
    s << "palette=";
    buttons(CFlatToolBar::OpenPalette());
    s << "\n";
    s << "config_path=" << m_config.m_strConfigPath.GetString() << "\n";
    s << "data_folder=" << m_config.data_folder.GetString() << "\n";
    char colours[64];
    std::snprintf(colours, sizeof colours, "%06lx %06lx", static_cast<unsigned long>(m_config.bkg_color_1),
                  static_cast<unsigned long>(m_config.bkg_color_2));
    s << "colours=" << colours << "\n";
    if (CQuilloView* v = ActiveSketchView()) {
        s << "show=" << v->showConstraints << v->showConstructions << "\n";
        CPoint corner(0, 0);
        if (v->m_hWnd)
            v->ClientToScreen(&corner);
        s << "view_screen=" << corner.x << " " << corner.y << "\n";
        s << "pending=" << static_cast<int>(v->pendingCommand) << "\n";
    }
    s << "selected=" << selection.size() << "\n";
    s << "mode=" << mode << "\n";
    s << "entry_box=" << (IsTextEntryBoxShown() ? 1 : 0) << "\n";
    for (const std::string& m : m_messages)
        s << "message=" << m << "\n";
    const std::string state = s.str();
    if (state == m_lastState)
        return;
    if (WriteFileReplacing(path, state))
        m_lastState = state;
}

