/*
 * Builds the application's main window and routes the user's commands and keys to the document,
 * the running pick, the simulation or an open edit page. LoadFrame installs the dialogs and pick
 * routines, then OnCreate makes the status bar, toolbars, menu and command table in that order,
 * since later steps use the earlier ones. Commands pass through the filters of OnCommand before
 * their registered handler runs, and keys go through PreTranslateMessage. The frame holds the
 * menu, bars, snap bits and the callback that a pick answers to; operations, saved views and the
 * current tool live in the document. The destructor takes back the hooks and handlers that refer
 * to the frame.
 */
#include "frame/MainFrame.h"

#include "ui/Accel.h"

#include "base/timeutil.h"
#include "picking/PickPoint.h"
#include "contours/pages/Transformations.h"
#include "drilling_turning/holes_dialog/HolesOptims.h"
#include "tools/pages/GravureDialogUi.h"

#include "frame/Bom.h"
#include "frame/FrameBars.h"
#include "tools/ToolShape.h"

#include <cmath>
#include <cstdlib>

#include "base/CFile.h"
#include "base/dynlib.h"
#include "base/filesys.h"
#include "base/msgbox.h"
#include "base/strtable.h"
#include "ui/WinApp.h"
#include "controls/MainSplitter.h"
#include "document/AppPaths.h"
#include "document/AppState.h"
#include "document/Astuces.h"
#include "document/KaldoApp.h"
#include "document/SaveView.h"
#include "document/UsinagesDoc.h"
#include "drawing/CoordBar.h"
#include "frame/DlgOrientation.h"
#include "frame/FrameMenus.h"
#include "picking/ConstructionDone.h"
#include "picking/CornerDone.h"
#include "picking/DimensionDone.h"
#include "picking/EditDone.h"
#include "picking/TrimDone.h"
#include "picking/PickElem.h"
#include "frame/Graphic.h"
#include "frame/ListCtrlLayer.h"
#include "frame/TreeCtrlKALDO.h"
#include "frame/UsinagesView.h"
#include "frame/UviewPageEdit.h"
#include "frame/WorkPlaneDlg.h"
#include "geometry/DisplayState.h"
#include "geometry/GrElemTree.h"
#include "geometry/PenAndLStyles.h"
#include "geometry/SelRectElem.h"
#include "operations/GeomPool.h"
#include "operations/OneUsinage.h"
#include "ui/CmdUI.h"
#include "ui/DC.h"
#include "ui/PaintDC.h"

namespace {

// Set by the constructor and cleared by the destructor, so GetMainFrame gives null outside the
// frame's life and its callers have to test it.
CMainFrame* g_MainFrame = nullptr;

// The literals here are UTF-8 and the interface texts are in code page 1252; without the
// conversion an accented menu text such as "Contour Paramétré" would not be found.
CString Cp(const char* utf8) { return CString(Utf8ToCp1252(utf8).c_str()); }

// Texts of the string table that the frame shows.
void RegisterFrameStrings()
{
    static const StringTableRow rows[] = {
        {30503, "TIME"},
        {30502, "XYZ"},
        {59138, "NUM"},
        {10020, "Sélectionnez le premier coin de la fenêtre"},
        {44, "Erreur : Ce nom existe déjà. Remplacer ?"},
        {45, "Erreur : Impossible de stocker plus de 10 vues"},
        {30851, "Copie la fenètre graphique dans le presse papier\nCopier la fenêtre graphique"},
    };
    // OnSaveView loads 44 and 45 from this table and OnZoomWindow loads 10020, so it has to be
    // registered before the commands can run; OnCreate does it first.
    RegisterStringTableUtf8(nullptr, rows, sizeof rows / sizeof rows[0]);
}

// The simulation command of a key, 0 for none.
UINT SimulationKeyCommand(UINT key, bool shift)
{
    // Shift changes the command of Tab alone. Apart from 30078, the commands lie between 29100 and
    // 29112, the range that OnCommand refuses while the simulation bar is hidden.
    switch (key) {
    case VK_TAB: return shift ? 29111 : 29106;
    case VK_CLEAR: case VK_DELETE: return 29105;
    case VK_RETURN: case VK_RIGHT: case VK_PLAY: return 29101;
    case VK_PAUSE: case VK_SPACE: return 29100;
    case VK_ESCAPE: case VK_END: return 29107;
    case VK_PRIOR: return 29110;
    case VK_NEXT: return 29109;
    case VK_HOME: return 29112;
    case VK_LEFT: return 29102;
    case VK_UP: return 29103;
    case VK_DOWN: case VK_SUBTRACT: return 29104;
    case VK_MULTIPLY: return 30078;
    default: return 0;
    }
}

bool InRanges(UINT id, const UINT (*ranges)[2], size_t count)
{
    // Both ends of a range belong to it, so a single command is written as a pair of equal
    // numbers, such as {29034, 29034}.
    for (size_t i = 0; i < count; ++i)
        if (id >= ranges[i][0] && id <= ranges[i][1])
            return true;
    return false;
}

// The snap commands and their bits.
const struct { UINT id; DWORD bit; } kSnaps[] = {
    {30888, SNAP_HORIZONTAL_VERTICAL}, {30883, SNAP_PERPENDICULAR_TANGENT}, {30884, SNAP_MIDDLE},
    {30885, SNAP_END_POINT}, {30890, SNAP_PARALLEL}, {30889, SNAP_VALUES}};

// OnCommand lets these through without closing an open pull-out or ending a zoom window, so that
// coordinates can be typed in between.
bool IsCoordEntryCommand(UINT id) { return id == 1 || (id >= 30827 && id <= 30832) || id == 30844 || id == 30863; }

// Framework commands handled below the frame (File commands, printing, leaving).
bool IsFrameworkCommand(UINT id)
{
    // UpdatePopupItems keeps these enabled although the frame's command table holds no handler for
    // them.
    switch (id) {
    case ID_FILE_NEW: case ID_FILE_OPEN: case ID_FILE_SAVE: case ID_FILE_SAVE_AS:
    case ID_FILE_PRINT: case ID_FILE_PRINT_DIRECT: case ID_FILE_PRINT_PREVIEW: case ID_APP_EXIT:
        return true;
    default:
        return false;
    }
}

// The popups of the main menu whose items the run-time rules act on, by their texts.
CMenu* MainPopup(CMenu& menu, const char* utf8) { return FindPopup(menu, Cp(utf8)); }

// Each item of the popup and its popups: the update request of its handler, or gray when
// no handler has landed.
void UpdatePopupItems(CMenu* popup)
{
    for (int i = 0; i < popup->GetMenuItemCount(); ++i) {
        if (CMenu* sub = popup->GetSubMenu(i)) {
            UpdatePopupItems(sub);
            continue;
        }
        const UINT id = popup->GetMenuItemID(i);
        // Separators have the id 0, and -1 is the id reported for an item that opens a popup;
        // neither has a state to update.
        if (id == 0 || id == static_cast<UINT>(-1))
            continue;
        CCmdUI ui;
        ui.m_nID = id;
        ui.m_nIndex = static_cast<UINT>(i);
        ui.m_pMenu = popup;
        const CFrameCommand* c = FrameCommands_Find(id);
        // A handler with an update function decides its item's state itself. A handler without one
        // leaves the item enabled, and without any handler only the framework commands stay
        // enabled.
        if (c && c->update)
            c->update(&ui);
        else
            ui.Enable(c != nullptr || IsFrameworkCommand(id));
    }
}

// The first checked item of the id range in the menu and its popups, 0 without.
UINT FirstChecked(CMenu& menu, UINT first, UINT last)
{
    // Walks the menu depth first, so the result is the first checked item as the menu reads from
    // top to bottom. The state is asked by position, because i counts inside this popup only.
    for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
        if (CMenu* sub = menu.GetSubMenu(i)) {
            if (UINT id = FirstChecked(*sub, first, last))
                return id;
            continue;
        }
        const UINT id = menu.GetMenuItemID(i);
        if (id >= first && id <= last && (menu.GetMenuState(static_cast<UINT>(i), MF_BYPOSITION) & MF_CHECKED))
            return id;
    }
    return 0;
}

void UncheckRange(CMenu& menu, UINT first, UINT last)
{
    for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
        if (CMenu* sub = menu.GetSubMenu(i)) {
            UncheckRange(*sub, first, last);
            continue;
        }
        const UINT id = menu.GetMenuItemID(i);
        if (id >= first && id <= last)
            menu.CheckMenuItem(static_cast<UINT>(i), MF_BYPOSITION | MF_UNCHECKED);
    }
}

}  // namespace

CMainFrame* GetMainFrame() { return g_MainFrame; }

namespace {

// Null until SetTipsDialog is called; as long as it is, OnTipOfTheDay does nothing and command
// 30904 is gray.
CMainFrame::TipsDialogFn g_TipsDialog = nullptr;
const char kTipsKey[] = "SOFTWARE\\KALDO\\Mivo";

// A decimal value of the tips key, the default when missing.
int ReadTipsValue(const char* name, int missing)
{
    // The buffer is zeroed and one byte less than its size is offered, so the text stays
    // terminated even when the value fills it. A text that does not begin with a number reads as
    // 0, not as the default.
    char buffer[64] = {};
    if (ReadRegistryString(HKEY_CURRENT_USER, kTipsKey, buffer, sizeof buffer - 1, name) != ERROR_SUCCESS)
        return missing;
    return std::atoi(buffer);
}

}  // namespace

void CMainFrame::SetTipsDialog(TipsDialogFn fn) { g_TipsDialog = fn; }

void CMainFrame::OnTipOfTheDay(bool atStart)
{
    if (!g_TipsDialog)
        return;
    // A missing value reads as 1, so the tips appear at start until the user turns them off. The
    // dialog changes both numbers through the pointers, and they are stored only when it returns
    // IDOK.
    int show = ReadTipsValue("DisplayAstuces", 1);
    int number = ReadTipsValue("AstucesNb", 0);
    const int result = g_TipsDialog(&number, &show);
    // An empty tips folder is reported only when the user asked for a tip; at start it stays
    // silent.
    if (result == TIPS_NONE && !atStart) {
        CString text;
        text.Format(Cp("Aucune astuce du jour n'est installée : le dossier %s ne contient aucune page "
                       "d'astuce (*.html).").GetString(),
                    CAstuces::TipsFolder().GetString());
        AfxMessageBox(text, MB_OK | MB_ICONINFORMATION);
    }
    if (result != IDOK)
        return;
    // A key that does not exist is not created.
    CString text;
    text.Format("%d", show);
    WriteRegistryString(HKEY_CURRENT_USER, kTipsKey, "DisplayAstuces", text);
    text.Format("%d", number);
    WriteRegistryString(HKEY_CURRENT_USER, kTipsKey, "AstucesNb", text);
}

void CMainFrame::OnStartupTip()
{
    // The start shows a tip only for the exact value 1.
    if (ReadTipsValue("DisplayAstuces", 1) == 1)
        OnTipOfTheDay(true);
}

CMainFrame::CMainFrame() : m_Splitter(new CMainSplitter), m_StatusBar(new CStatusBar_NC), m_CoordBar(new CCoordBar)
{
    g_MainFrame = this;
    SetCommandCallback(nullptr);
    // 27 is 16 + 8 + 2 + 1, so four bits of the snap mask are on at the start. The snap commands
    // flip one bit each, and LoadSnapMenu shows the mask as check marks.
    m_SnapOptions = 27;
}

CMainFrame::~CMainFrame()
{
    // The document host, the active graphic and g_MainFrame are cleared only while they still name
    // this frame, so that destroying it does not disconnect another one that has taken its place.
    if (GetDocumentHost() == this)
        SetDocumentHost(nullptr);
    SetProgressSink(nullptr);
    if (GetActiveGraphic() == m_Graphic)
        SetActiveGraphic(nullptr);
    // The window is destroyed while the object is still a complete CMainFrame: in the base class
    // destructor, virtual calls would no longer reach this class.
    if (m_hWnd)
        DestroyWindow();
    RemoveToolDialogs();
    // The handlers captured this pointer, so leaving them in the global command table would let a
    // later command call into a destroyed frame.
    for (const auto& r : m_Registered)
        FrameCommands_Unregister(r.first, r.second);
    if (g_MainFrame == this)
        g_MainFrame = nullptr;
}

CUsinagesDoc* CMainFrame::GetDoc()
{
    // Null without an active document and also for a document of another class; callers test the
    // result before using it.
    return dynamic_cast<CUsinagesDoc*>(GetActiveDocument());
}

BOOL CMainFrame::LoadFrame(LPCTSTR title, CCreateContext* context, const RECT& rect)
{
    // The document host and the pick routines are installed before the base class creates the
    // window, so they are in place when the first document or command needs them.
    SetDocumentHost(this);
    InstallToolDialogs();
    WorkPlaneDialog_Install();
    ConstructionRoutines_Install();
    TrimRoutines_Install();
    Transformations_Install();
    Gravure_InstallRoutines();
    EditRoutines_Install();
    CornerRoutines_Install();
    DimensionRoutines_Install();
    if (!CFrameWnd::LoadFrame(title, context, rect))
        return FALSE;
    // OnCreate is called by hand after the base class has succeeded. It returns 0 for success and
    // -1 for a part that could not be made, which makes the whole load fail.
    return OnCreate() == 0;
}

int CMainFrame::OnCreate()
{
    RegisterFrameStrings();
    // The screen size check does not stop the creation.
    int width = 0, height = 0;
    GetScreenSize(width, height);
    // One dimension is enough for the warning: 1024 x 500 gives it because of the height.
    if (width < 800 || height < 600) {
        CString text;
        text.Format(Cp("Votre résolution d'ecran actuelle %dX%d est insuffisante, Pour votre confort "
                       "d'utilisation, la résolution minimum conseillée est de 800X600...").GetString(),
                    width, height);
        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
    }
    SetProgressSink(this);
    // Status bar: the message pane, the time and position panes measured in the bar's font.
    const UINT indicators[] = {0, ID_INDICATOR_TIME, ID_INDICATOR_XYZ, ID_INDICATOR_NUM};
    if (!m_StatusBar->Create(this) || !m_StatusBar->SetIndicators(indicators, 4))
        return -1;
    {
        CClientDC dc(m_StatusBar.get());
        // The panes are measured in the status bar's own font. The previous font is selected again
        // before the device context goes away, as GDI requires.
        CFont* old = dc.SelectObject(m_StatusBar->GetFont());
        // The pane's own text, seconds mark included.
        const int timeWidth = dc.GetTextExtent(StatusBar_TimeText(0.0)).cx;
        // The sample sets the width for a sign, four digits and three decimals on each axis.
        const int xyzWidth = dc.GetTextExtent(CString("X:+0000.000 Y:+0000.000 Z:+0000.000")).cx;
        if (old)
            dc.SelectObject(old);
        m_StatusBar->SetPaneInfo(1, ID_INDICATOR_TIME, 0, timeWidth);
        m_StatusBar->SetPaneInfo(2, ID_INDICATOR_XYZ, 0, xyzWidth);
        m_StatusBar->SetPaneInfo(3, ID_INDICATOR_NUM, 0, 40);
    }
    SetStatusBar(m_StatusBar.get());
    if (!CreateBars())
        return -1;
    // Menu 132 with its saved-view popups and run-time entries, and the snap menu.
    m_Menu.CreateMenu();
    BuildMainMenu(m_Menu);
    // The menu holds these two as plain items. Each is turned into a popup under its own text,
    // which is read before ModifyMenu replaces the item; FillSavedViewMenus fills the popups
    // whenever "&Affichage" opens.
    for (UINT id : {static_cast<UINT>(ID_RECALL_VIEW), static_cast<UINT>(ID_DELETE_VIEW)}) {
        CString text;
        m_Menu.GetMenuString(id, text, MF_BYCOMMAND);
        CMenu popup;
        popup.CreatePopupMenu();
        if (CMenu* view = MainPopup(m_Menu, "&Affichage")) {
            const int at = FindItem(*view, id);
            view->ModifyMenu(static_cast<UINT>(at), MF_BYPOSITION | MF_POPUP,
                             reinterpret_cast<UINT_PTR>(popup.GetSafeHmenu()), text);
        }
        // With MF_POPUP the handle belongs to the menu. Without Detach, the destructor of popup
        // would destroy the submenu just attached.
        popup.Detach();
    }
    RegisterSnapMenu();
    RegisterOperationMenu();
    // Comes after BuildMainMenu, because the plug-ins, reports and sketch shapes are appended to
    // popups that must already exist.
    FillRuntimeMenus();
    SetMenu(&m_Menu);
    AddAccelerator('N', ID_FILE_NEW);
    AddAccelerator('O', ID_FILE_OPEN);
    AddAccelerator('S', ID_FILE_SAVE);
    AddAccelerator('Z', ID_EDIT_UNDO);
    AddAccelerator('Y', ID_EDIT_REDO);
    // 29042 is the post-processing command that RegisterMachiningCommands registers.
    AddAccelerator('E', 29042);
    AddAccelerator(0, VK_F1, 57670);
    AddAccelerator(FSHIFT, VK_F1, 57669);
    RegisterFrameCommands();
    // The progress bar over pane 0, hidden until a long pass begins.
    if (!m_Progress.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), m_StatusBar.get(), 1))
        return -1;
    m_Progress.ShowWindow(SW_HIDE);
    // The bar was created with a placeholder rectangle; this puts it in its real place over the
    // message pane.
    PlaceProgressBar();
    SetTimer(ID_AUTOSAVE_TIMER, AUTOSAVE_PERIOD_MS);
    RegisterDropping();
    return 0;
}

void CMainFrame::LoadPlugins(const char* folder, const char* popupText)
{
    CString pattern;
    pattern.Format("%s/%s/*.so", MivoSettings().programFolder.GetString(), folder);
    CFileFind find;
    BOOL more = find.FindFile(pattern);
    CMenu* popup = MainPopup(m_Menu, popupText);
    // The limit of 20 is shared by the calls, since m_PluginCount runs on: 12 libraries in "conf"
    // leave 8 places for "formes".
    while (more && m_PluginCount < 20) {
        // FindNextFile has to be called before the entry can be read. Its result says whether
        // another one follows, so the last file is still handled in the round where more becomes
        // false.
        more = find.FindNextFile();
        if (find.IsDirectory())
            continue;
        CString path;
        path.Format("%s/%s/%s", MivoSettings().programFolder.GetString(), folder, find.GetFileName().GetString());
        // Libraries stay loaded for the life of the process.
        HMODULE lib = LoadLibrary(path);
        if (!lib)
            continue;
        typedef void (*GetMenuNameFn)(char* menuText, char* prompt);
        auto fn = reinterpret_cast<GetMenuNameFn>(GetProcAddress(lib, "GetMenuName"));
        // A library without GetMenuName is passed over and takes no slot, so the plug-in ids stay
        // consecutive.
        if (!fn)
            continue;
        char text[256] = {};
        char prompt[260] = {};
        fn(text, prompt);
        // The plug-in writes into both buffers without being told their size, so the last byte of
        // each is set to zero again before the text is used.
        text[255] = 0;
        prompt[259] = 0;
        // The slot ties everything together: the path is run by the plug-in command, the prompt is
        // shown by GetMessageString, and the menu item has the id ID_PLUGIN_FIRST + n. Path and
        // prompt are kept even when the popup was not found.
        const int n = m_PluginCount++;
        m_PluginPaths[n] = path;
        m_PluginPrompts[n] = prompt;
        if (popup)
            popup->AppendMenu(MF_STRING, ID_PLUGIN_FIRST + n, text);
    }
}

void CMainFrame::FillRuntimeMenus()
{
    // "conf" is loaded first, so its plug-ins take the lower slots and command ids.
    LoadPlugins("conf", "&Géometrie");
    LoadPlugins("formes", "&Fraisage");
    const CString data = MivoSettings().systemFilesFolder;
    // Report templates.
    if (CMenu* docs = MainPopup(m_Menu, "&Documents")) {
        CFileFind find;
        BOOL more = find.FindFile(data + "/conf/Templates_docs_HTML/*.html");
        while (more && m_ReportCount < 20) {
            more = find.FindNextFile();
            // The same number indexes m_Reports and the command id, and the report handler uses
            // the stored file name as its template.
            const int n = m_ReportCount++;
            m_Reports[n] = find.GetFileName();
            docs->AppendMenu(MF_STRING, ID_REPORT_FIRST + n, m_Reports[n]);
        }
    }
    // Sketch shapes, each list numbered from 0.
    struct Shapes {
        const char* folder;
        const char* popup;
        UINT first;
        int most;
    } const shapes[] = {
        {"qilo_fraisage", "Contour Paramétré", ID_MILLING_SHAPE_FIRST, 48},
        {"qilo_bruts_tournage", "Création brut", ID_STOCK_SHAPE_FIRST, 49},
        {"qilo_tournage", "Profils pièces paramétrés", ID_TURNING_SHAPE_FIRST, 49},
    };
    for (const Shapes& s : shapes) {
        CMenu* popup = MainPopup(m_Menu, s.popup);
        if (!popup)
            continue;
        CFileFind find;
        BOOL more = find.FindFile(data + "/formes/" + s.folder + "/*.qilo");
        // The position in the folder listing is the only link between a menu item and its shape:
        // the third file found gets first + 2. Files beyond the list's limit are not offered.
        for (int n = 0; more && n < s.most; ++n) {
            more = find.FindNextFile();
            popup->AppendMenu(MF_STRING, s.first + static_cast<UINT>(n), find.GetFileName());
        }
    }
}

BOOL CMainFrame::OnCreateClient(CCreateContext* context)
{
    if (!m_Splitter->CreateStatic(this, 1, 2))
        return FALSE;
    // m_SideView and m_Graphic are plain pointers for everyday use; the owning pointers beside
    // them free the views.
    m_OwnedSideView.reset(new CUsinages_View);
    m_SideView = m_OwnedSideView.get();
    // The creation context may supply its own view. It must be a CGraphic: any other class is
    // deleted and the creation fails.
    CView* view = context && context->m_pNewView ? context->m_pNewView() : new CGraphic;
    m_Graphic = dynamic_cast<CGraphic*>(view);
    if (!m_Graphic) {
        delete view;
        return FALSE;
    }
    m_OwnedGraphic.reset(m_Graphic);
    // The views join the document before their windows are created, so they already have it when
    // CreateView runs.
    if (context && context->m_pCurrentDoc) {
        context->m_pCurrentDoc->AddView(m_SideView);
        context->m_pCurrentDoc->AddView(m_Graphic);
    }
    // The side view is made 130 x 50 and opened at a width where both columns of the layers
    // list can be read.
    if (!m_Splitter->CreateView(0, 0, m_SideView, CSize(130, 50)) ||
        !m_Splitter->CreateView(0, 1, m_Graphic, CSize(100, 100)))
        return FALSE;
    m_Splitter->SetColumnInfo(0, 285, 30);
    SetActiveView(m_Graphic);
    SetActiveGraphic(m_Graphic);
    SetClientWindow(m_Splitter.get());
    return TRUE;
}

void CMainFrame::RecalcLayout()
{
    // The base class moves the status bar first; the progress bar lies over one of its panes and
    // has to be placed after it.
    CFrameWnd::RecalcLayout();
    TidyFloatingBars();
    PlaceProgressBar();
}

void CMainFrame::PlaceProgressBar()
{
    // Layouts already run while the toolbars are being docked, before the progress bar exists, so
    // both windows are tested.
    if (!m_Progress.m_hWnd || !m_StatusBar->m_hWnd)
        return;
    CRect pane;
    m_StatusBar->GetItemRect(0, &pane);
    // For a pane from 0 to 400 the bar runs from 100 to 390, leaving the start of the pane free
    // for its text. A pane narrower than 110 gives a width of 0 instead of a negative one.
    m_Progress.MoveWindow(pane.left + 100, pane.top, std::max(0, pane.Width() - 110), pane.Height());
}

void CMainFrame::BeginProgress()
{
    if (!m_Progress.m_hWnd)
        return;
    m_Progress.SetRange32(0, 100);
    m_Progress.SetStep(1);
    m_Progress.SetPos(0);
    // -1 means that nothing has been shown in this pass, which lets the first value through the
    // delay in SetProgress.
    m_ProgressShownAt = -1;
    PlaceProgressBar();
    m_Progress.ShowWindow(SW_SHOW);
}

void CMainFrame::SetProgress(int percent)
{
    if (!m_Progress.m_hWnd)
        return;
    // The bar repaints itself at once for each new value, which a pass of many short steps
    // pays for (the check after a large import: about 90 repaints in 0.05 s). A rising
    // value waits until 50 ms have passed since the last one shown; the pass's first value,
    // a value going back and the end show at once.
    const long now = mivo_clock();
    // With 10 shown at 1000 ms, a value of 11 at 1030 is skipped and one of 12 at 1050 is shown. A
    // skipped value is not kept; the next call brings a newer one.
    if (m_ProgressShownAt >= 0 && percent < 100 && percent > m_Progress.GetPos() && now - m_ProgressShownAt < 50)
        return;
    m_ProgressShownAt = now;
    m_Progress.SetPos(percent);
}

void CMainFrame::EndProgress()
{
    if (m_Progress.m_hWnd)
        m_Progress.ShowWindow(SW_HIDE);
}

// ---------------------------------------------------------------------------------------------
// The frame's commands

void CMainFrame::RegisterFrameCommands()
{
    // Every range is recorded so that the frame takes its handlers away when it goes.
    const auto FrameCommands_Register = [this](UINT first, UINT last, std::function<void(UINT)> run,
                                               std::function<void(CCmdUI*)> update = nullptr) {
        ::FrameCommands_Register(first, last, std::move(run), std::move(update));
        // The local function hides the global one of the same name, which is why the line above
        // calls it with a leading ::. Commands registered below through this name are recorded
        // without further care.
        m_Registered.push_back({first, last});
    };
    // The view is tested when the command runs, not when it is registered, so the handler does
    // nothing if there is no graphic view then.
    auto graphic = [this](std::function<void(CGraphic&)> f) {
        return [this, f](UINT) {
            if (m_Graphic)
                f(*m_Graphic);
        };
    };
    FrameCommands_Register(30000, 30000, graphic([](CGraphic& g) { g.RedrawNow(); }));
    // The bar toggles, checked while their bar shows.
    const auto shown = [this](int bar) {
        return [this, bar](CCmdUI* ui) { ui->SetCheck(m_Bars[bar] && m_Bars[bar]->IsWindowVisible() ? 1 : 0); };
    };
    // Goes through ShowSimulationBar and not ToggleBar, because m_SimulationMode has to follow the
    // bar's visibility. The argument 0 makes it a toggle.
    FrameCommands_Register(30001, 30001, [this](UINT) { ShowSimulationBar(0); }, shown(BAR_SIMULATION));
    FrameCommands_Register(30019, 30019, [this](UINT) { ToggleBar(m_Bars[BAR_VIEW].get()); }, shown(BAR_VIEW));
    FrameCommands_Register(59392, 59392, [this](UINT) { ToggleBar(m_Bars[BAR_STANDARD].get()); }, shown(BAR_STANDARD));
    FrameCommands_Register(29027, 29027, [this](UINT) { ToggleBar(m_Bars[BAR_CONSTRUCTION].get()); }, shown(BAR_CONSTRUCTION));
    for (UINT id : {30024u, 30020u, 30021u, 30012u, 30011u, 30013u, 30726u})
        FrameCommands_Register(id, id, [this](UINT i) { OnStandardView(i); });
    FrameCommands_Register(30017, 30017, [this](UINT) { OnZoomOut(); });
    FrameCommands_Register(ID_ZOOM_WINDOW, ID_ZOOM_WINDOW, [this](UINT) { OnZoomWindow(); });
    FrameCommands_Register(ID_ZOOM_ALL, ID_ZOOM_ALL, graphic([](CGraphic& g) { g.ZoomAll(); }));
    FrameCommands_Register(30014, 30014, [this](UINT) { OnOrientation(); });
    FrameCommands_Register(ID_SHADED, ID_SHADED, [this](UINT) { OnShadedMode(); },
                           [](CCmdUI* ui) { ui->SetCheck(GetShadedMode() ? 1 : 0); });
    FrameCommands_Register(30015, 30015, [this](UINT) { OnSaveView(); });
    const auto centreCheck = [this](CCmdUI* ui) {
        CUsinagesDoc* doc = GetDoc();
        // Indexed by the document's rotation centre mode: 30704 stands for mode 0 and 30703 for
        // mode 1, in agreement with OnRotationCentre. A mode outside 0 to 3 leaves the four items
        // unchecked.
        static const UINT byMode[4] = {30704, 30703, 30705, 30706};
        const int mode = doc ? doc->m_RotationCentreMode : 0;
        ui->SetCheck(mode >= 0 && mode < 4 && byMode[mode] == ui->m_nID);
    };
    for (UINT id : {30703u, 30704u, 30706u})
        FrameCommands_Register(id, id, [this](UINT i) { OnRotationCentre(i); }, centreCheck);
    FrameCommands_Register(30705, 30705, [this](UINT) { OnPickRotationCentre(); }, centreCheck);
    FrameCommands_Register(ID_SNAP_MENU, ID_SNAP_MENU, [this](UINT) { OnSnapMenu(); });
    for (const auto& s : kSnaps) {
        // Copied out so that each handler captures its own bit. The exclusive or turns the snap on
        // when it is off and off when it is on.
        const DWORD bit = s.bit;
        FrameCommands_Register(s.id, s.id, [this, bit](UINT) { m_SnapOptions ^= bit; },
                               [this, bit](CCmdUI* ui) { ui->SetCheck((m_SnapOptions & bit) ? 1 : 0); });
    }
    FrameCommands_Register(29025, 29025, [this](UINT) { OnPickCancel(); });
    // The coordinate-entry bar's buttons.
    FrameCommands_Register(ID_COORD_UNDO, ID_COORD_UNDO, [this](UINT) { m_CoordBar->OnUndoLastPoint(); },
                           [this](CCmdUI* ui) { ui->Enable(m_CoordBar->CanUndoLastPoint()); });
    FrameCommands_Register(ID_COORD_CANCEL, ID_COORD_CANCEL, [this](UINT) { m_CoordBar->OnCancelButton(); });
    FrameCommands_Register(ID_COORD_VALIDATE, ID_COORD_VALIDATE, [this](UINT) { m_CoordBar->OnValidate(); },
                           [this](CCmdUI* ui) { ui->Enable(m_CoordBar->complete); });
    // Undo and redo of the drawing.
    auto pool = [this]() -> CGeom_pool* {
        // Null without a document or when its pool is of another class; undo and redo are then
        // both gray.
        CUsinagesDoc* doc = GetDoc();
        return doc ? dynamic_cast<CGeom_pool*>(doc->GetGeomPool()) : nullptr;
    };
    FrameCommands_Register(ID_EDIT_UNDO, ID_EDIT_UNDO, [this](UINT) { OnEditUndo(); }, [pool](CCmdUI* ui) {
        CGeom_pool* p = pool();
        // The cursor is the place in the list of drawing steps. With 3 steps, a cursor at 3 offers
        // undo alone, at 0 redo alone, and at 1 or 2 both.
        ui->Enable(p && p->GetCursor() > 0);
    });
    FrameCommands_Register(ID_EDIT_REDO, ID_EDIT_REDO, [this](UINT) { OnEditRedo(); }, [pool](CCmdUI* ui) {
        CGeom_pool* p = pool();
        ui->Enable(p && static_cast<int>(p->GetCursor()) < p->GetStepCount());
    });
    FrameCommands_Register(ID_EDIT_COPY, ID_EDIT_COPY, [this](UINT) { OnEditCopy(); });
    FrameCommands_Register(29035, 29035, [this](UINT) { OnToolList(); });
    FrameCommands_Register(29036, 29036, [this](UINT) { OnOperationList(); });
    FrameCommands_Register(30851, 30851, [this](UINT) { OnCopyWindow(); });
    FrameCommands_Register(29067, 29067, [this](UINT) { OnExportGraphic(); });
    // The pick options act on the running pick mode.
    FrameCommands_Register(29024, 29024, [this](UINT) {
        if (CPick* pick = GetCurrentPick())
            pick->CheckComplete();
    });
    FrameCommands_Register(29034, 29034, [this](UINT) {
        // Steps back one picked element at a time; once nothing is picked any more, the same
        // command cancels the pick.
        CPick* pick = GetCurrentPick();
        if (pick && !pick->GetPicked().IsEmpty())
            pick->UndoLast();
        else if (pick)
            OnPickCancel();
    });
    FrameCommands_Register(29020, 29020, [this](UINT) {
        if (CPick* pick = GetCurrentPick())
            pick->OpenFilter();
    });
    auto optionCheck = [this](CCmdUI* ui) {
        CPick* pick = GetCurrentPick();
        if (pick && pick->GetOption() == static_cast<int>(ui->m_nID))
            ui->SetCheck(1);
    };
    auto setOption = [this](UINT id) {
        if (CPick* pick = GetCurrentPick())
            pick->SetFlags(static_cast<int>(id));
    };
    for (UINT id : {29038u, 29039u, 30727u, 30728u, 30729u, 30894u, 30896u, 30897u, 30898u}) {
        // Only these four options show a check mark. The others are registered without an update
        // function, so their items are simply enabled.
        const bool checked = id == 29038 || id == 29039 || id == 30727 || id == 30729;
        FrameCommands_Register(id, id, setOption, checked ? std::function<void(CCmdUI*)>(optionCheck) : nullptr);
    }
    // The tips: grey until the tips dialog is there.
    FrameCommands_Register(30904, 30904, [this](UINT) { OnTipOfTheDay(); },
                           [](CCmdUI* ui) { ui->Enable(g_TipsDialog != nullptr); });
    FrameCommands_Register(29093, 29093, [this](UINT) { OnStartupTip(); });
    // The recent files of "&Fichier".
    FrameCommands_Register(
        ID_FILE_MRU_FILE1, ID_FILE_MRU_LAST,
        [](UINT id) {
            if (CWinApp* app = AfxGetApp())
                app->OnOpenRecentFile(id);
        },
        [](CCmdUI* ui) {
            const CWinApp* app = AfxGetApp();
            // The id less the first one is the index of the recent file, so an item is enabled
            // only when the list has a file at that index.
            ui->Enable(app && ui->m_nID - ID_FILE_MRU_FILE1 < app->GetRecentFiles().size());
        });
    // The machinings report of each template listed in "&Documents".
    FrameCommands_Register(ID_REPORT_FIRST, ID_REPORT_FIRST + 49, [this](UINT id) {
        // The registered range is wider than the list of reports, so the number is checked against
        // m_ReportCount before it is used as an index.
        const int n = static_cast<int>(id - ID_REPORT_FIRST);
        if (n < 0 || n >= m_ReportCount)
            return;
        CBom bom(this);
        bom.m_TemplateName = m_Reports[n];
        bom.DoModal();
    });
    // Saved views: recall and delete.
    FrameCommands_Register(ID_VIEW_RECALL_FIRST, ID_VIEW_RECALL_FIRST + 9, [this](UINT id) {
        CUsinagesDoc* doc = GetDoc();
        // The id gives the view's position in the document's list, the same numbering
        // FillSavedViewMenus uses for the items. FindIndex gives null when there is no view at
        // that position.
        POSITION pos = doc ? doc->m_SavedViews.FindIndex(static_cast<int>(id - ID_VIEW_RECALL_FIRST)) : nullptr;
        if (!pos || !m_Graphic)
            return;
        const CSaveView* v = doc->m_SavedViews.GetAt(pos);
        // GetViewMatrix returns a reference, so the assignment replaces the view's own matrix; the
        // redraw then shows it together with the restored scale.
        m_Graphic->GetViewMatrix() = v->rotation;
        m_Graphic->SetScale(v->scale);
        m_Graphic->RedrawNow();
    });
    FrameCommands_Register(ID_VIEW_DELETE_FIRST, ID_VIEW_DELETE_FIRST + 9, [this](UINT id) {
        CUsinagesDoc* doc = GetDoc();
        POSITION pos = doc ? doc->m_SavedViews.FindIndex(static_cast<int>(id - ID_VIEW_DELETE_FIRST)) : nullptr;
        if (!pos)
            return;
        CSaveView* v = doc->m_SavedViews.GetAt(pos);
        CString text;
        text.Format("Destruction de la vue %s, Etes vous sur ?", v->name.GetString());
        if (AfxMessageBox(text, MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
            return;
        // Taken out of the list before it is deleted, so that the list never holds a freed view.
        doc->m_SavedViews.RemoveAt(pos);
        delete v;
    });
    // These calls add the other groups of commands; RegisterMachiningCommands records its ranges
    // in m_Registered in the same way.
    RegisterGeomCommands();
    RegisterMachiningCommands();
    RegisterSimulationCommands();
    RegisterLinkCommands();
}

// The new view starts from the inverse of the current reference frame, so the standard directions
// are those of that frame and not of the world. A rotation is added for the chosen view, and then
// the translation is set. Depending on the view, it comes from the present display or from the
// frame.
void CMainFrame::OnStandardView(UINT id)
{
    CUsinagesDoc* doc = GetDoc();
    if (!doc || !m_Graphic)
        return;
    CMatrix44& view = m_Graphic->GetViewMatrix();
    double x, y, z;
    // The present translation is read before the matrix is replaced; the plane views XY, XZ and
    // X-Z use it to stay where the user has moved the drawing.
    view.GetTranslation(&x, &y, &z);
    CMatrix44 m;
    doc->m_CurrentAttributes.GetRefInverse(&m);
    double rx, ry, rz;
    // Read before the rotations below, which can change the matrix; the ZY, -ZY and ISO views set
    // exactly this translation.
    m.GetTranslation(&rx, &ry, &rz);
    switch (id) {
    case 30024:   // XY
        m.SetTranslation(x, y, 0);
        break;
    case 30021:   // X-Z
        m.Rotate(0, M_PI / 2);
        m.SetTranslation(x, y, z);
        break;
    case 30020:   // XZ
        m.Rotate(0, -M_PI / 2);
        m.SetTranslation(x, y, z);
        break;
    case 30012:   // ZY
        m.Rotate(0, M_PI);
        m.Rotate(1, M_PI / 2);
        m.SetTranslation(rx, ry, rz);
        break;
    case 30011:   // -ZY
        m.Rotate(0, M_PI);
        m.Rotate(1, -M_PI / 2);
        m.SetTranslation(rx, ry, rz);
        break;
    case 30013:   // ISO
        // Each angle is -54 degrees (0.3 x 180). The order of the two turns matters, as turns
        // about different axes do not commute.
        m.Rotate(2, -0.3 * M_PI);
        m.Rotate(0, -0.3 * M_PI);
        m.SetTranslation(rx, ry, rz);
        break;
    case 30726:   // turning
        m.Rotate(1, M_PI / 2);
        m.Rotate(0, M_PI / 2);
        // Keeps the horizontal position and the depth but sets the second coordinate to 0.
        m.SetTranslation(x, 0, z);
        break;
    default:
        // An unknown command leaves before the assignment below, so the view stays as it was and
        // is not redrawn.
        return;
    }
    view = m;
    m_Graphic->RedrawNow();
}

void CMainFrame::OnZoomOut()
{
    if (!m_Graphic)
        return;
    // Each call keeps 70 % of the scale, so two calls in a row leave 49 %.
    m_Graphic->SetScale(m_Graphic->GetScale() * 0.7);
    m_Graphic->RedrawNow();
}

void CMainFrame::OnZoomWindow()
{
    if (!m_Graphic)
        return;
    m_Graphic->SetZoomWindowState(1);
    SetMessageText(LoadString(10020));
}

void CMainFrame::OnOrientation()
{
    if (!m_Graphic)
        return;
    // A copy, not a reference: the dialog is given the live view, and Cancel has to bring back the
    // matrix and scale from before it opened.
    const CMatrix44 matrix = m_Graphic->GetViewMatrix();
    const double scale = m_Graphic->GetScale();
    aff_orientation dlg(this, m_Graphic);
    if (dlg.DoModal() == IDCANCEL) {
        m_Graphic->GetViewMatrix() = matrix;
        m_Graphic->SetScale(scale);
        m_Graphic->RedrawNow();
    }
}

void CMainFrame::OnShadedMode()
{
    // Switched first, because the resources freed below and the button's state both depend on the
    // new mode.
    ToggleShadedMode();
    // The image engravings and facet models make their textures and lists again.
    if (CUsinagesDoc* doc = GetDoc())
        for (POSITION pos = doc->m_Usinages.GetHeadPosition(); pos;) {
            COneUsinage* op = doc->m_Usinages.GetNext(pos);
            if (op && (op->GetKind() == KIND_IMAGE_ENGRAVING || op->GetKind() == KIND_FACET_MODEL))
                op->FreeGlResources();
        }
    if (CFlatToolBar* bar = m_Bars[BAR_VIEW].get()) {
        // The index is negative when the bar has no shading button, which happens when CreateBars
        // has removed it. Otherwise only the checked bit changes and the button's other style bits
        // are kept.
        const int i = bar->CommandToIndex(ID_SHADED);
        if (i >= 0)
            bar->SetButtonStyle(i, GetShadedMode() ? bar->GetButtonStyle(i) | TBBS_CHECKED
                                                   : bar->GetButtonStyle(i) & ~TBBS_CHECKED);
    }
    if (m_Graphic)
        m_Graphic->Invalidate(FALSE);
}

void CMainFrame::OnSaveView()
{
    // The dialog object is itself the view that gets stored. The unique_ptr frees it on every way
    // out except the two where release hands it to the document's list.
    auto view = std::make_unique<CSaveView>(this);
    while (true) {
        if (view->DoModal() == IDCANCEL)
            return;
        CUsinagesDoc* doc = GetDoc();
        if (!doc || !m_Graphic)
            return;
        // Taken after the dialog has closed, and again on each round, so the stored view is the
        // one on the screen when the name is accepted.
        view->rotation = m_Graphic->GetViewMatrix();
        view->scale = m_Graphic->GetScale();
        POSITION same = nullptr;
        for (POSITION pos = doc->m_SavedViews.GetHeadPosition(); pos && !same;) {
            // GetNext moves pos on, so the position of the entry being compared has to be kept
            // beforehand.
            POSITION at = pos;
            if (doc->m_SavedViews.GetNext(pos)->name == view->name)
                same = at;
        }
        if (same) {
            if (AfxMessageBox(LoadString(44), MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
                continue;   // back to the dialog with the typed name
            // The new view takes the old one's place in the list, so its number in the recall and
            // delete menus does not change. This comes before the limit of 10, so an existing name
            // can still be replaced when the list is full.
            delete doc->m_SavedViews.GetAt(same);
            doc->m_SavedViews.SetAt(same, view.release());
            return;
        }
        if (doc->m_SavedViews.GetCount() >= 10) {
            AfxMessageBox(LoadString(45), MB_OK | MB_ICONEXCLAMATION);
            return;
        }
        doc->m_SavedViews.AddTail(view.release());
        return;
    }
}

void CMainFrame::OnRotationCentre(UINT id)
{
    CUsinagesDoc* doc = GetDoc();
    if (!doc)
        return;
    // 30703 stores 1, 30704 stores 0 and 30706 stores 3, matching the table that sets the check
    // marks. 30705 is handled by a pick instead.
    doc->m_RotationCentreMode = id == 30703 ? 1 : id == 30704 ? 0 : 3;
    for (UINT item : {30703u, 30704u, 30705u, 30706u})
        m_Menu.CheckMenuItem(item, MF_BYCOMMAND | (item == id ? MF_CHECKED : MF_UNCHECKED));
}

// 30705: a point pick whose routine stores the rotation centre.
void CMainFrame::OnPickRotationCentre()
{
    CUsinagesDoc* doc = GetDoc();
    CommandCallback routine = FrameCommands_RoutineNamed("PickRotationCentreDone");
    // Without the routine the command does nothing and the running tool stays, since a picked
    // point would have nowhere to go.
    if (!doc || !routine)
        return;
    // The previous tool is removed before the new pick is installed, and the callback is set after
    // that, so the routine belongs to this pick and not to the one just ended.
    doc->DeleteCurrentTool();
    const WORD prompts[5] = {10002, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    doc->SetCurrentTool(new CPickPoint(doc, 61439, 1, 1, nullptr, prompts));
    SetCommandCallback(routine);
}

bool CMainFrame::LoadSnapMenu(CMenu& menu) const
{
    if (!menu.LoadMenu(ID_MENU_SNAP))
        return false;
    CMenu* popup = menu.GetSubMenu(0);
    if (!popup)
        return false;
    // The menu is loaded afresh for each use, so its check marks are set here from the snap mask
    // and need no upkeep elsewhere.
    for (const auto& s : kSnaps)
        popup->CheckMenuItem(s.id, MF_BYCOMMAND | ((m_SnapOptions & s.bit) ? MF_CHECKED : MF_UNCHECKED));
    return true;
}

void CMainFrame::OnSnapMenu()
{
    CMenu menu;
    if (!LoadSnapMenu(menu))
        return;
    POINT at;
    GetCursorPos(&at);
    // LoadSnapMenu has already made sure that the first submenu exists. GetCursorPos gives screen
    // coordinates, which TrackPopupMenu expects.
    menu.GetSubMenu(0)->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_NONOTIFY, at.x, at.y, this);
}

// ---------------------------------------------------------------------------------------------
// Routing

bool CMainFrame::IsEditSafe(UINT id)
{
    // Commands that may run while an edit page is open or a pick is running, such as the redraw
    // (30000), the standard views and the pick's own options. OnCommand asks about the open page,
    // or ends the pick, for any id missing here: choosing 30705 therefore ends a running pick
    // first.
    static const UINT ranges[][2] = {
        {1, 2}, {29015, 29025}, {29030, 29031}, {29034, 29034}, {29038, 29039}, {30000, 30000},
        {30010, 30021}, {30024, 30024}, {30047, 30068}, {30073, 30073}, {30076, 30077}, {30726, 30727},
        {30729, 30729}, {30760, 30763}, {30786, 30786}, {30827, 30832}, {30843, 30844}, {30860, 30860},
        {30863, 30863}, {30883, 30885}, {30888, 30890}, {30894, 30894}, {30896, 30898}};
    return InRanges(id, ranges, sizeof ranges / sizeof ranges[0]);
}

bool CMainFrame::IsSimulationSafe(UINT id)
{
    // The simulation's own commands from 29100 to 29112 except 29108, together with the redraw and
    // the standard views, which are also in the list of IsEditSafe.
    static const UINT ranges[][2] = {
        {1203, 1203}, {1205, 1210}, {29089, 29089}, {29100, 29107}, {29109, 29112}, {30000, 30000},
        {30010, 30021}, {30024, 30024}, {30047, 30068}, {30073, 30073}, {30078, 30078}, {30726, 30726},
        {30786, 30786}, {30924, 30924}};
    return InRanges(id, ranges, sizeof ranges / sizeof ranges[0]);
}

BOOL CMainFrame::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // The low word is the command. The high word is 0 for a menu and 1 for an accelerator; larger
    // values are control notifications.
    const UINT id = LOWORD(wParam);
    // The help commands: "Rubriques de l'aide" (57667), Shift+F1 (57669) and F1 (57670), which a
    // dialog sends with its help number (the page of that number, else the help's first page).
    if ((id == 57667 || id == 57669 || id == 57670) && HIWORD(wParam) <= 1) {
        // The help number must fit in 16 bits and be positive; anything else opens the general
        // help. Help is handled before the document is tested, so it also works without one.
        if (id == 57670 && lParam > 0 && lParam < 0x10000)
            WinHelp(static_cast<DWORD_PTR>(lParam), 0);
        else
            MainFrame_ShowHelp(CString());
        return TRUE;
    }
    // Controls' notifications take the ordinary way.
    if (HIWORD(wParam) > 1 || !GetDoc() || !m_Graphic)
        return CFrameWnd::OnCommand(wParam, lParam);
    // An open pull-out closes (not for the coordinate-entry commands).
    if (!IsCoordEntryCommand(id))
        CFlatToolBar::CancelDrag();
    // The simulation commands act only while their bar is shown.
    if (!m_SimulationMode && id >= 29100 && id <= 29112)
        return FALSE;
    // The command that led to the question is dropped whatever the answer. Yes posts command 1 to
    // the page and No posts 2, while Cancel leaves the page as it is; the user then has to choose
    // the command again.
    if (CUviewPageEdit* page = CGraphic::GetOpenEditPage(); page && !IsEditSafe(id)) {
        const int answer = AfxMessageBox(Cp("Valider la fonction en cours d'édition ?"), MB_YESNOCANCEL | MB_ICONQUESTION);
        if (answer == IDYES)
            page->PostMessage(WM_COMMAND, 1, 0);
        else if (answer == IDNO)
            page->PostMessage(WM_COMMAND, 2, 0);
        return TRUE;
    }
    // Any other command ends the running pick mode; a routine answering true drops it.
    if (GetDoc()->GetCurrentTool() && !IsEditSafe(id) && OnPickCancel())
        return TRUE;
    if (m_Graphic->GetZoomWindowState() != 0 && id != ID_ZOOM_WINDOW && !IsCoordEntryCommand(id))
        m_Graphic->CancelZoomWindow();
    // 29091 and 30765 carry an operation posted earlier: it is used only while it is still one
    // of the document's operations (one deleted in between is never touched).
    if ((id == ID_OPERATION_SIDE_PICK || id == ID_EDIT_IN_SKETCHER) && lParam) {
        // The pointer may be out of date, so it is only compared by Find and not followed until
        // the document's list is known to contain it.
        auto* op = reinterpret_cast<COneUsinage*>(lParam);
        const CFrameCommand* c = FrameCommands_Find(id);
        if (GetDoc()->m_Usinages.Find(op) && c && c->run) {
            // Set just for the duration of the call, so a handler reached in another way finds
            // null here.
            m_CommandOperation = op;
            c->run(id);
            m_CommandOperation = nullptr;
        }
        return FALSE;
    }
    // Reached only after the filters above, so a registered handler need not check for an open
    // edit page or a hidden simulation bar itself.
    if (const CFrameCommand* c = FrameCommands_Find(id); c && c->run) {
        c->run(id);
        return TRUE;
    }
    return CFrameWnd::OnCommand(wParam, lParam);
}

BOOL CMainFrame::PreTranslateMessage(MSG* msg)
{
    if (!msg)
        return CFrameWnd::PreTranslateMessage(msg);
    // Null until the bar has a window, which spares the tests below a separate check.
    CCoordBar* coord = m_CoordBar->m_hWnd ? m_CoordBar.get() : nullptr;
    // Characters typed while the coordinate-entry bar shows go to its focused field.
    if (msg->message == WM_CHAR) {
        if (coord && coord->IsWindowVisible()) {
            coord->OnBarChar(static_cast<UINT>(msg->wParam));
            return TRUE;
        }
        return CFrameWnd::PreTranslateMessage(msg);
    }
    if (msg->message != WM_KEYDOWN)
        return CFrameWnd::PreTranslateMessage(msg);
    const UINT key = static_cast<UINT>(msg->wParam);
    // Escape while the zoom window is being drawn ends it; the key goes on.
    if (key == VK_ESCAPE && m_Graphic && m_Graphic->GetZoomWindowState() == 2)
        m_Graphic->CancelZoomWindow();
    // The pick bars: Escape cancels the pick (an element pick's box drag ends first), Return
    // validates an element pick.
    auto barShown = [this](int i) { return m_Bars[i] && m_Bars[i]->m_hWnd && m_Bars[i]->IsWindowVisible(); };
    if (key == VK_ESCAPE && (barShown(BAR_MATERIAL_SIDE) || barShown(BAR_ISLANDS))) {
        // Posted, so the pick is cancelled from the message loop through OnCommand and not in the
        // middle of handling the key. 29025 is in the list of IsEditSafe and passes its filters.
        PostMessage(WM_COMMAND, 29025, 0);
        return TRUE;
    }
    if (barShown(BAR_SELECTION) && (key == VK_ESCAPE || key == VK_RETURN)) {
        auto* elements = dynamic_cast<CPickElem*>(GetCurrentPick());
        // Escape works in two steps: while a selection box is being drawn (state 2) it ends the
        // box only, and the next Escape cancels the pick.
        if (key == VK_RETURN && elements)
            elements->Validate(0, 0, 0);
        else if (key == VK_ESCAPE && elements && elements->GetBoxState() == 2)
            elements->EndBox();
        else if (key == VK_ESCAPE)
            PostMessage(WM_COMMAND, 29025, 0);
        // Return without an element pick is not used up here and goes on to the handlers below.
        if (key == VK_ESCAPE || elements)
            return TRUE;
    }
    // A tab placement takes the keys itself.
    CPick* pick = GetCurrentPick();
    if (pick && pick->GetKind() == PICK_KIND_TABS) {
        pick->OnKeyDown(key, key, static_cast<UINT>(msg->lParam));
        // FALSE lets the message continue to the focused window after the pick has seen the key.
        return FALSE;
    }
    // The coordinate-entry bar: while it shows, while a dimension is placed, and while it
    // picks its reference point for an interrupted command.
    if (coord && (coord->IsWindowVisible() || m_FieldSet == CoordFieldSet::Dimension || coord->referencePick))
        return coord->OnBarKeyDown(key, (GetKeyState(VK_SHIFT) & 0x8000) != 0);
    // With the simulation bar shown, the keys drive the simulation.
    if (m_SimulationMode) {
        // A key without a simulation command gives 0 and takes the ordinary way, so accelerators
        // still work during a simulation.
        if (UINT command = SimulationKeyCommand(key, (GetKeyState(VK_SHIFT) & 0x8000) != 0)) {
            PostMessage(WM_COMMAND, command, 0);
            return TRUE;
        }
        return CFrameWnd::PreTranslateMessage(msg);
    }
    // The open edit page has the keys.
    if (CUviewPageEdit* page = CGraphic::GetOpenEditPage()) {
        page->OnViewKeyDown(key, key, msg->lParam);
        return FALSE;
    }
    return CFrameWnd::PreTranslateMessage(msg);
}

void CMainFrame::RemoveSelectionBox()
{
    CUsinagesDoc* doc = GetDoc();
    CGrElemTree* elems = doc ? doc->GetElemTree() : nullptr;
    // Only the head of the list is looked at: an element of another class there is left alone, and
    // no box is searched for further down.
    if (elems && !elems->IsEmpty())
        if (auto* box = dynamic_cast<CSelRectElem*>(elems->GetHead()))
            doc->DeleteElem(box);
}

void CMainFrame::GetMessageString(UINT id, CString& text) const
{
    if (id >= ID_PLUGIN_FIRST && id <= ID_PLUGIN_LAST) {
        const int n = static_cast<int>(id - ID_PLUGIN_FIRST);
        // A slot that no plug-in filled gives an empty text, not the prompt of another command.
        text = n < m_PluginCount ? m_PluginPrompts[n] : CString();
        return;
    }
    CFrameWnd::GetMessageString(id, text);
}

void CMainFrame::OnInitMenuPopup(CMenu* popup, UINT, BOOL sysMenu)
{
    // The system menu and a frame without a document keep their items as they are.
    if (!popup || sysMenu)
        return;
    CUsinagesDoc* doc = GetDoc();
    if (!doc)
        return;
    // Three commands are never offered.
    static const struct { const char* popup; UINT id; } hidden[] = {
        {"&Tournage", ID_RADIAL_RECTANGLES}, {"&Géometrie", ID_CONTOUR_START}, {"&Fraisage", ID_REPETITIONS}};
    // Runs at each opening; once the item has been deleted, the later calls find nothing and
    // change nothing.
    for (const auto& h : hidden)
        if (popup == MainPopup(m_Menu, h.popup))
            popup->DeleteMenu(h.id, MF_BYCOMMAND);
    if (popup == MainPopup(m_Menu, "&Affichage"))
        FillSavedViewMenus();
    if (popup == MainPopup(m_Menu, "&Fichier"))
        if (CWinApp* app = AfxGetApp())
            app->UpdateRecentFileMenu(popup);
    // Comes after the saved views and recent files have been filled in, so that the new items get
    // their state too.
    UpdatePopupItems(popup);
    if (popup == MainPopup(m_Menu, "&Edition")) {
        // Offered when the side panel's tree has a machining chosen (both trees live on
        // the panel's pages, the first one included).
        bool machining = false;
        // This must follow UpdatePopupItems: the simulation command is registered without an
        // update function, so the general pass has just enabled it, and the choice in the tree
        // decides here.
        if (m_SideView) {
            CUsinagePtrList chosen;
            m_SideView->GetActiveTree().GetSelectedUsinages(chosen, 0);
            for (POSITION pos = chosen.GetHeadPosition(); pos && !machining;) {
                const COneUsinage* op = chosen.GetNext(pos);
                machining = op && !op->IsGeometryItem();
            }
        }
        popup->EnableMenuItem(ID_SIMULATION, MF_BYCOMMAND | (machining ? MF_ENABLED : MF_GRAYED));
    }
}

void CMainFrame::FillSavedViewMenus()
{
    CUsinagesDoc* doc = GetDoc();
    CMenu* recall = MainPopup(m_Menu, "&Appel vue");
    CMenu* remove = MainPopup(m_Menu, "&Detruire vue");
    // The popups are emptied before the document is tested, so without a document no old view
    // names remain. Position 0 is removed again and again because the remaining items move up.
    for (CMenu* m : {recall, remove})
        while (m && m->GetMenuItemCount() > 0)
            m->RemoveMenu(0, MF_BYPOSITION);
    if (!doc)
        return;
    int n = 0;
    // The number becomes part of the command id and must match the list position that the recall
    // and delete handlers look up; ten views fill their ranges exactly.
    for (POSITION pos = doc->m_SavedViews.GetHeadPosition(); pos && n < 10; ++n) {
        const CSaveView* v = doc->m_SavedViews.GetNext(pos);
        if (recall)
            recall->AppendMenu(MF_STRING, ID_VIEW_RECALL_FIRST + n, v->name);
        if (remove)
            remove->AppendMenu(MF_STRING, ID_VIEW_DELETE_FIRST + n, v->name);
    }
}

void CMainFrame::SetCommandCallback(CommandCallback routine)
{
    // A null routine only clears the callback: the field set and the coordinate bar are left as
    // they are.
    m_Callback = routine;
    if (!routine)
        return;
    // The starter has checked its item: the construction bar shows it.
    MirrorGeomChecks();
    m_FieldSet = FrameCommands_FieldSetOf(routine);
    CCoordBar& bar = *m_CoordBar;
    bar.focusedField = ID_COORD_LENGTH;
    // The default covers the field sets None and Dimension, which have no drawing command of their
    // own in the bar.
    CDrawCmd* cmd = &bar.cmdNone;
    switch (m_FieldSet) {
    case CoordFieldSet::Length: cmd = &bar.cmdLength; break;
    case CoordFieldSet::Segment: cmd = &bar.cmdSegment; break;
    case CoordFieldSet::ThreePoints: cmd = &bar.cmd3Points; break;
    case CoordFieldSet::Centre: cmd = &bar.cmdCentre; break;
    case CoordFieldSet::Spline: cmd = &bar.cmdSpline; break;
    case CoordFieldSet::Point: cmd = &bar.cmdPoint; break;
    case CoordFieldSet::None: case CoordFieldSet::Dimension: break;
    }
    bar.SetCurrentCommand(cmd);
    // A dimension gets Begin(1) on the empty command first; Begin(0) then follows for every field
    // set.
    if (m_FieldSet == CoordFieldSet::Dimension)
        cmd->Begin(1);
    cmd->Begin(0);
    // The bar is hidden for a routine that takes no typed fields. A dimension falls under this as
    // well, which is why PreTranslateMessage tests for it separately before sending keys to the
    // bar.
    if (bar.m_hWnd)
        ShowControlBar(&bar, cmd != &bar.cmdNone, FALSE);
}

CPick* CMainFrame::GetCurrentPick()
{
    CUsinagesDoc* doc = GetDoc();
    // Null when no tool is running and also when the current tool is not a pick.
    return doc ? dynamic_cast<CPick*>(doc->GetCurrentTool()) : nullptr;
}

// Ends the running tool and tells its routine. The answer matters to OnCommand: true makes it drop
// the command that caused the cancellation, false lets that command go on.
bool CMainFrame::OnPickCancel()
{
    CUsinagesDoc* doc = GetDoc();
    // With nothing to cancel, the routine is still told, with the argument 0; without a routine
    // the answer is true.
    if (!doc || !doc->GetCurrentTool())
        return m_Callback ? m_Callback(0) : true;
    // The routine finds no tool: it tells cancellation from completion by that.
    CPick* pick = GetCurrentPick();
    if (pick && pick->m_SelectState == 2)
        RemoveSelectionBox();
    // Argument and object are read now, because DeleteCurrentTool on the line after takes the pick
    // away.
    const DWORD argument = pick ? pick->m_Argument : 0;
    void* object = pick ? pick->m_Object : nullptr;
    doc->DeleteCurrentTool();
    if (!m_Callback)
        return false;
    // The routine frees what the pick handed over to it.
    void* outer = m_CancelledObject;
    m_CancelledObject = object;
    const bool answer = m_Callback(argument);
    m_CancelledObject = outer;
    return answer;
}

void UncheckGeomCommands()
{
    if (CMainFrame* f = GetMainFrame()) {
        // The menu holds the check marks of the construction commands, so they are cleared there
        // first and then copied to the toolbar.
        UncheckRange(f->GetMainMenu(), 30099, 30200);
        UncheckRange(f->GetMainMenu(), 29041, 29041);
        f->MirrorGeomChecks();
    }
}

void CMainFrame::MirrorGeomChecks()
{
    CFlatToolBar* bar = m_Bars[BAR_CONSTRUCTION].get();
    if (!bar)
        return;
    for (int i = 0; i < bar->GetCount(); ++i) {
        const UINT id = bar->GetItemID(i);
        if (id < 30099 || id > 30200)
            continue;
        // The menu is the reference and the button follows it. The style is written only when the
        // checked bit differs, so an unchanged button is left alone.
        const bool checked = (m_Menu.GetMenuState(id, MF_BYCOMMAND) & MF_CHECKED) != 0;
        const UINT style = bar->GetButtonStyle(i);
        const UINT wanted = checked ? style | TBBS_CHECKED : style & ~TBBS_CHECKED;
        if (wanted != style)
            bar->SetButtonStyle(i, wanted);
    }
}

UINT GetActiveGeomCommandId()
{
    CMainFrame* f = GetMainFrame();
    if (!f)
        return 0;
    // The running construction command is known by its check mark in the menu, so
    // UncheckGeomCommands also resets this answer. 29041 lies outside the main range and is asked
    // for separately; 0 means that none is checked.
    if (UINT id = FirstChecked(f->GetMainMenu(), 30099, 30200))
        return id;
    return FirstChecked(f->GetMainMenu(), 29041, 29041);
}

// ---------------------------------------------------------------------------------------------

void CMainFrame::RegisterHandlers(CHandlerTable& table)
{
    // The base class registers its handlers first, and those of this frame are added to the same
    // table.
    CFrameWnd::RegisterHandlers(table);
    table.OnMessage(WM_DROPFILES, [this](WPARAM w, LPARAM) -> LRESULT {
        OnDropFiles(reinterpret_cast<HDROP>(w));
        return 0;
    });
    table.OnTimer([this](UINT_PTR id) {
        // The frame's timers share one handler, so the id decides between the temporary copy and
        // the simulation step.
        if (id == ID_AUTOSAVE_TIMER)
            OnAutosaveTimer();
        else if (id == ID_SIMULATION_TIMER)
            Simulation_TimerProc(nullptr, WM_TIMER, id, 0);
    });
    table.OnMessage(WM_INITMENUPOPUP, [this](WPARAM w, LPARAM l) -> LRESULT {
        // For this message the low word of lParam is the popup's position and the high word tells
        // whether it is the system menu.
        OnInitMenuPopup(CMenu::FromHandle(reinterpret_cast<HMENU>(w)), static_cast<UINT>(LOWORD(l)), HIWORD(l));
        return 0;
    });
    table.OnMessage(WM_SET_CURRENT_COLOUR, [this](WPARAM w, LPARAM) -> LRESULT {
        if (CUsinagesDoc* doc = GetDoc())
            doc->m_CurrentAttributes.SetColor(static_cast<int>(w));
        return 0;
    });
}

void CMainFrame::OnAutosaveTimer()
{
    // Stopped while the copy is written and started again at the end, so a long save cannot
    // overlap with the next tick and a full period follows it.
    KillTimer(ID_AUTOSAVE_TIMER);
    CUsinagesDoc* doc = GetDoc();
    if (!doc)
        return;
    if (doc->IsModified()) {
        doc->SaveTemporaryCopy(doc->GetPathName());
        // The temporary copy does not replace a save by the user, so the document is marked as
        // modified again and still asks to be saved on closing.
        doc->SetModifiedFlag(TRUE);
        doc->SetCopyUpToDate(1);
    }
    SetTimer(ID_AUTOSAVE_TIMER, AUTOSAVE_PERIOD_MS);
}

void CMainFrame::OnClose()
{
    // The layout is stored even when the close is then cancelled.
    StoreLayout();
    KillTimer(ID_AUTOSAVE_TIMER);
    CFrameWnd::OnClose();
}

// The attributes bar's lists come with the toolbars: the document's calls fill none yet.
void CMainFrame::FillLineStyleCombo() { FillLineStyleCombo(nullptr, nullptr); }
// Passes no list, so the full version returns at its first test.
void CMainFrame::FillLayerCombo() { FillLayerCombo(nullptr, nullptr); }

void CMainFrame::FillLineStyleCombo(CComboBox* list, CUsinagesDoc* doc)
{
    if (!doc)
        doc = GetDoc();
    if (!list || !list->m_hWnd || !doc)
        return;
    list->ResetContent();
    const CPenAndLStyles& styles = doc->GetLineStyles();
    for (int i = 0; i < styles.GetCount(); ++i) {
        CString name, definition;
        if (!styles.GetStyle(i, name, definition))
            list->AddString(name + " " + definition);
    }
    list->SetCurSel(0);
}

void CMainFrame::FillLayerCombo(CComboBox* list, CUsinagesDoc* doc)
{
    if (!doc)
        doc = GetDoc();
    if (!list || !list->m_hWnd || !doc)
        return;
    // Read before ResetContent, which clears the selection along with the entries.
    const int selected = list->GetCurSel();
    list->ResetContent();
    list->AddString("Aucun");
    const CListCtrlLayer* layers = CListCtrlLayer::Get();
    const int count = layers ? layers->GetUserLayerCount() : 0;
    // The user's layers start at row 5 of the layer list, so entry i + 1 of the combo box shows
    // row 5 + i.
    for (int i = 0; i < count; ++i)
        list->AddString(layers->GetRow(5 + i).text);
    // "Aucun" is entry 0, so the valid entries run from 0 to count. With 3 layers left, a former
    // selection of 4 falls back to 0, and so does the -1 of an empty selection.
    list->SetCurSel(selected >= 0 && selected <= count ? selected : 0);
}

void CMainFrame::SetMainTitle(const char* text)
{
    SetAppTitle(text);
}

void CMainFrame::ShowMachiningTime(double minutes)
{
    // The frame may be asked before the status bar has a window; the time is then not shown.
    if (m_StatusBar->m_hWnd)
        m_StatusBar->ShowMachiningTime(minutes);
}

bool CMainFrame::RenderPreview(CFile& stream, int width, int height)
{
    // False without a graphic view, as when the drawing itself fails.
    return m_Graphic && m_Graphic->RenderToBitmap(&stream, "", "", width, height);
}

void CMainFrame::GetViewMatrix(CMatrix44& m)
{
    if (m_Graphic)
        m = m_Graphic->GetViewMatrix();
}

void CMainFrame::PostZoomAll()
{
    // Posted, so the zoom runs after the caller has finished its own work. It passes through
    // OnCommand like a click on the menu item.
    if (m_hWnd)
        PostMessage(WM_COMMAND, ID_ZOOM_ALL, 0);
}

void CMainFrame::StopSimulation()
{
    // Sent, not posted, so the simulation has been told to stop when this returns. While the
    // simulation bar is hidden, OnCommand refuses 29105 and nothing happens.
    if (m_hWnd)
        SendMessage(WM_COMMAND, 29105, 0);
}

void CMainFrame::FitSimulationPane()
{
    m_StatusBar->FitSimulationPane();
}

void CMainFrame::ShowToolPosition(const char* tool, int inch, const CVector& position, double feed)
{
    m_StatusBar->ShowToolPosition(tool, inch, position, feed);
}

void CMainFrame::ActivateRef(CReferentiel* from, CReferentiel* to)
{
    // The graphic view carries out the change when there is one; otherwise the document's current
    // frame is set directly.
    if (m_Graphic)
        m_Graphic->ActivateRef(from, to, true);
    else if (CUsinagesDoc* doc = GetDoc())
        doc->SetCurrentRef(to);
}

void CMainFrame::InvalidateView()
{
    // Only asks for a later repaint, background included, whereas RedrawView draws at once.
    if (m_Graphic && m_Graphic->m_hWnd)
        m_Graphic->Invalidate(TRUE);
}

void CMainFrame::RedrawView()
{
    if (m_Graphic)
        m_Graphic->RedrawNow();
}

void CMainFrame::SetMessageText(const char* text)
{
    if (m_StatusBar->m_hWnd)
        m_StatusBar->SetPaneText(0, text);
}

// ---------------------------------------------------------------------------------------------
// Bars.

bool CMainFrame::CreateBars()
{
    RegisterFrameToolBars();
    const DWORD barStyle = WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC | CBRS_GRIPPER;
    auto make = [&](int index, CFlatToolBar* bar, UINT id, UINT resource, bool shown, DWORD align = CBRS_TOP) {
        // The array owns the bar before its window is created, so a bar whose creation fails is
        // freed with the frame.
        m_Bars[index].reset(bar);
        // The top alignment and the visible bit are taken out of the common style and then added
        // again as asked, since a bar must not carry two alignments. The construction bar, for
        // example, ends with CBRS_RIGHT alone.
        const DWORD style = (barStyle & ~(CBRS_TOP | WS_VISIBLE)) | align | (shown ? WS_VISIBLE : 0);
        return bar->CreateEx(this, TBSTYLE_FLAT, style, CRect(0, 0, 0, 0), id) && bar->LoadFlatToolBar(resource);
    };
    // Standard: without 57635 (button 4) and the last two buttons.
    if (!make(BAR_STANDARD, new CFlatToolBar, 59521, IDR_MAINFRAME_BAR, true))
        return false;
    CFlatToolBar& standard = *m_Bars[BAR_STANDARD];
    // Button 4 goes first, while its index still holds. The count is read again for each of the
    // last two, because every deletion shortens the bar.
    standard.DeleteButton(4);
    standard.DeleteButton(standard.GetCount() - 1);
    standard.DeleteButton(standard.GetCount() - 1);
    // View: its last two buttons (the separator and the shading) only with OpenGL.
    if (!make(BAR_VIEW, new CFlatToolBar, 59535, IDR_VIEW_BAR, true))
        return false;
    if (Tool_GetGraphicLibrary() == 0) {
        m_Bars[BAR_VIEW]->DeleteButton(m_Bars[BAR_VIEW]->GetCount() - 1);
        m_Bars[BAR_VIEW]->DeleteButton(m_Bars[BAR_VIEW]->GetCount() - 1);
    }
    auto* simulation = new CFlatToolBarSlider;
    if (!make(BAR_SIMULATION, simulation, 59600, IDR_SIMULATION_BAR, false) || !simulation->CreateControls())
        return false;
    auto* attributes = new CFlatToolBarAttribute;
    // Set before the window is created, so the bar already knows its frame while it is being
    // built.
    attributes->frame = this;
    if (!make(BAR_ATTRIBUTES, attributes, 59929, IDR_ATTRIBUTES_BAR, true, CBRS_BOTTOM))
        return false;
    attributes->SetBarStyle(attributes->GetBarStyle() | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC);
    attributes->SetWindowText("Attributs");
    attributes->EnableDocking(CBRS_ALIGN_ANY);
    if (!attributes->CreateControls())
        return false;
    // The coordinate-entry bar, shown by the commands that take typed points.
    CCoordBar& coord = *m_CoordBar;
    if (!coord.CreateEx(this, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, CRect(0, 0, 0, 0), 59966) ||
        !coord.LoadFlatToolBar(IDR_COORD_BAR))
        return false;
    coord.SetBarStyle(coord.GetBarStyle() | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC | CBRS_BORDER_TOP |
                      CBRS_BORDER_BOTTOM | CBRS_GRIPPER);
    coord.SetWindowText("Select Point");
    coord.EnableDocking(CBRS_ALIGN_ANY);
    if (!coord.CreateControls())
        return false;
    if (!make(BAR_SELECTION, new CFlatToolBar, 59985, IDR_SELECTION_BAR, false) ||
        !make(BAR_ISLANDS, new CFlatToolBar, 59657, IDR_ISLANDS_BAR, false) ||
        !make(BAR_TABS, new CFlatToolBar, 59999, IDR_TABS_BAR, false) ||
        !make(BAR_MATERIAL_SIDE, new CFlatToolBar, 59830, IDR_MATERIAL_SIDE_BAR, false) ||
        !make(BAR_CONSTRUCTION, new CFlatToolBar, 59629, IDR_CONSTRUCTION_BAR, true, CBRS_RIGHT))
        return false;
    // Construction: the pull-outs; button 3 runs 30149 with the circle pull-out's first picture.
    CFlatToolBar& construction = *m_Bars[BAR_CONSTRUCTION];
    const auto& pullOuts = ConstructionPullOuts();
    for (size_t i = 0; i < 2; ++i)
        construction.AddPalette(pullOuts[i].first, pullOuts[i].second);
    {
        // A temporary bar, made only to lend its first picture to the construction bar. It is
        // destroyed as soon as the picture has been copied.
        CFlatToolBar circle;
        if (!circle.Create(this, WS_CHILD) || !circle.LoadFlatToolBar(600))
            return false;
        circle.CopyImageTo(0, construction, 3);
        UINT id = 0, style = 0;
        int image = 0;
        // Style and image are read so that they can be written back unchanged; only the command of
        // the button is replaced.
        construction.GetButtonInfo(3, id, style, image);
        construction.SetButtonInfo(3, 30149, style, image);
        construction.Invalidate();
        circle.DestroyWindow();
    }
    for (size_t i = 2; i < pullOuts.size(); ++i)
        construction.AddPalette(pullOuts[i].first, pullOuts[i].second);
    // Titles and docking.
    static const char* const titles[BAR_COUNT] = {
        "Standard", "Outils Visualisation et gestion usinages", "Simulation", "Attributs", "Selection Elements",
        "Selection Ilots", "Gestion des attaches", "Selection Coté Matière", "Construction Geometrie"};
    // The titles are indexed by the BAR_ constants, so a new bar needs its title at the matching
    // place. Accented titles go through Cp.
    for (int i = 0; i < BAR_COUNT; ++i) {
        m_Bars[i]->SetWindowText(Cp(titles[i]));
        m_Bars[i]->EnableDocking(i == BAR_ATTRIBUTES ? CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM : CBRS_ALIGN_ANY);
    }
    // The frame must accept docking before a bar can be docked. The order below matters too: each
    // bar is placed relative to one that is already docked.
    EnableDocking(CBRS_ALIGN_ANY);
    DockControlBar(m_Bars[BAR_STANDARD].get(), AFX_IDW_DOCKBAR_TOP);
    DockBarBeside(m_Bars[BAR_VIEW].get(), m_Bars[BAR_STANDARD].get());
    DockBarBeside(m_Bars[BAR_SIMULATION].get(), m_Bars[BAR_VIEW].get());
    DockControlBar(m_Bars[BAR_CONSTRUCTION].get(), AFX_IDW_DOCKBAR_RIGHT);
    // These bars are hidden but get their place now, so that they appear below the construction
    // bar when a pick shows them.
    for (int i : {BAR_SELECTION, BAR_ISLANDS, BAR_TABS, BAR_MATERIAL_SIDE})
        DockBarBelow(m_Bars[i].get(), m_Bars[BAR_CONSTRUCTION].get());
    DockControlBar(m_Bars[BAR_ATTRIBUTES].get(), AFX_IDW_DOCKBAR_BOTTOM);
    // Narrows the sides allowed above to top and bottom.
    coord.EnableDocking(CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM);
    DockBarBeside(&coord, m_Bars[BAR_ATTRIBUTES].get());
    // Stays hidden until SetCommandCallback shows it for a routine that takes typed fields.
    ShowControlBar(&coord, FALSE, FALSE);
    // The simulation bar's first three buttons form a check group.
    for (int i = 0; i < 3; ++i)
        simulation->SetButtonStyle(i, simulation->GetButtonStyle(i) | TBBS_CHECKGROUP);
    return true;
}

CFlatToolBar* CMainFrame::GetBar(int index) const
{
    // Null for an index out of range and for a bar that has not been created yet.
    return index >= 0 && index < BAR_COUNT ? m_Bars[index].get() : nullptr;
}

CFlatToolBarSlider* CMainFrame::GetSimulationBar() const
{
    // The static cast relies on CreateBars putting a CFlatToolBarSlider, and nothing else, at this
    // index.
    return static_cast<CFlatToolBarSlider*>(m_Bars[BAR_SIMULATION].get());
}

CFlatToolBarAttribute* CMainFrame::GetAttributesBar() const
{
    return static_cast<CFlatToolBarAttribute*>(m_Bars[BAR_ATTRIBUTES].get());
}

void CMainFrame::ShowSimulationBar(int show)
{
    CFlatToolBar* bar = m_Bars[BAR_SIMULATION].get();
    if (!bar || !bar->m_hWnd)
        return;
    // The argument 1 always shows the bar; any other value toggles it.
    const bool visible = show == 1 ? true : !bar->IsWindowVisible();
    ShowControlBar(bar, visible, FALSE);
    // This flag opens the commands 29100 to 29112 in OnCommand and sends the keys to the
    // simulation in PreTranslateMessage, so it has to change together with the bar.
    m_SimulationMode = visible;
    RecalcLayout();
}

void CMainFrame::ToggleBar(CControlBar* bar)
{
    if (!bar || !bar->m_hWnd)
        return;
    ShowControlBar(bar, !bar->IsWindowVisible(), FALSE);
    RecalcLayout();
}

void CMainFrame::DockBarAt(CControlBar* bar, CControlBar* other, int dx, int dy)
{
    if (!bar || !other)
        return;
    // The other bar may have been docked just before; without a new layout its window rectangle
    // would still be the old one.
    RecalcLayout();
    CRect r;
    other->GetWindowRect(&r);
    // Shifting the rectangle by one pixel tells the docking code where the bar belongs: one to the
    // right puts it in the same row, one down puts it below.
    r.OffsetRect(dx, dy);
    const DWORD style = other->GetBarStyle();
    UINT side = AFX_IDW_DOCKBAR_TOP;
    // The bar goes to the side where the other one is docked, and to the top when the style names
    // no side.
    if (style & CBRS_ALIGN_TOP)
        side = AFX_IDW_DOCKBAR_TOP;
    else if (style & CBRS_ALIGN_BOTTOM)
        side = AFX_IDW_DOCKBAR_BOTTOM;
    else if (style & CBRS_ALIGN_LEFT)
        side = AFX_IDW_DOCKBAR_LEFT;
    else if (style & CBRS_ALIGN_RIGHT)
        side = AFX_IDW_DOCKBAR_RIGHT;
    DockControlBar(bar, side, &r);
}

void CMainFrame::DockBarBeside(CControlBar* bar, CControlBar* other) { DockBarAt(bar, other, 1, 0); }
void CMainFrame::DockBarBelow(CControlBar* bar, CControlBar* other) { DockBarAt(bar, other, 0, 1); }

void CMainFrame::SetViewButtonState(UINT id, UINT state)
{
    CFlatToolBar* bar = m_Bars[BAR_VIEW].get();
    if (!bar)
        return;
    const int i = bar->CommandToIndex(id);
    // The disabled bit is taken out of the given state, so this call can check or uncheck a button
    // but not disable it. An id that the bar does not have is ignored.
    if (i >= 0)
        bar->SetButtonStyle(i, state & ~TBBS_DISABLED);
}
