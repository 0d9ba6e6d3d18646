#include "frame/MainFrame.h"

#include "base/CFile.h"
#include "controls/MainSplitter.h"
#include "document/UsinagesDoc.h"
#include "frame/Graphic.h"
#include "frame/UsinagesView.h"

void CStatusBar_NC::ShowMachiningTime(double minutes)
{
    CString text;
    text.Format("%.1f min", minutes);
    const int i = CommandToIndex(ID_INDICATOR_TIME);
    SetPaneText(i >= 0 ? i : 0, text);
}

void CStatusBar_NC::ShowPosition(double x, double y, double z, int, int)
{
    CString text;
    text.Format("X:%+09.3f Y:%+09.3f Z:%+09.3f", x, y, z);
    SetPaneText(0, text);
}

CMainFrame::CMainFrame() : m_Splitter(new CMainSplitter), m_StatusBar(new CStatusBar_NC) {}

CMainFrame::~CMainFrame()
{
    if (GetDocumentHost() == this)
        SetDocumentHost(nullptr);
    SetProgressSink(nullptr);
    if (GetActiveGraphic() == m_Graphic)
        SetActiveGraphic(nullptr);
    if (m_hWnd)
        DestroyWindow();
}

CUsinagesDoc* CMainFrame::GetDoc()
{
    return dynamic_cast<CUsinagesDoc*>(GetActiveDocument());
}

BOOL CMainFrame::LoadFrame(LPCTSTR title, CCreateContext* context, const RECT& rect)
{
    SetDocumentHost(this);
    if (!CFrameWnd::LoadFrame(title, context, rect))
        return FALSE;
    SetProgressSink(this);
    const UINT indicators[] = {0, ID_INDICATOR_TIME};
    m_StatusBar->Create(this);
    m_StatusBar->SetIndicators(indicators, 2);
    m_StatusBar->SetPaneInfo(1, ID_INDICATOR_TIME, 0, 110);
    SetStatusBar(m_StatusBar.get());
    // Menu 132: the File entries.
    m_Menu.CreateMenu();
    m_FileMenu.CreatePopupMenu();
    m_FileMenu.AppendMenu(MF_STRING, ID_FILE_NEW, "&Nouveau\tCtrl+N");
    m_FileMenu.AppendMenu(MF_STRING, ID_FILE_OPEN, "&Ouvrir...\tCtrl+O");
    m_FileMenu.AppendMenu(MF_STRING, ID_FILE_SAVE, "&Enregistrer\tCtrl+S");
    m_FileMenu.AppendMenu(MF_STRING, ID_FILE_SAVE_AS, "Enregistrer &sous...");
    m_FileMenu.AppendMenu(MF_SEPARATOR);
    m_FileMenu.AppendMenu(MF_STRING, ID_FILE_PRINT, "&Imprimer...");
    m_FileMenu.AppendMenu(MF_SEPARATOR);
    m_FileMenu.AppendMenu(MF_STRING, ID_APP_EXIT, "&Quitter");
    m_Menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(m_FileMenu.GetSafeHmenu()), "&Fichier");
    SetMenu(&m_Menu);
    AddAccelerator('N', ID_FILE_NEW);
    AddAccelerator('O', ID_FILE_OPEN);
    AddAccelerator('S', ID_FILE_SAVE);
    SetTimer(ID_AUTOSAVE_TIMER, AUTOSAVE_PERIOD_MS);
    return TRUE;
}

BOOL CMainFrame::OnCreateClient(CCreateContext* context)
{
    if (!m_Splitter->CreateStatic(this, 1, 2))
        return FALSE;
    m_OwnedSideView.reset(new CUsinages_View);
    m_SideView = m_OwnedSideView.get();
    CView* view = context && context->m_pNewView ? context->m_pNewView() : new CGraphic;
    m_Graphic = dynamic_cast<CGraphic*>(view);
    if (!m_Graphic) {
        delete view;
        return FALSE;
    }
    m_OwnedGraphic.reset(m_Graphic);
    if (context && context->m_pCurrentDoc) {
        context->m_pCurrentDoc->AddView(m_SideView);
        context->m_pCurrentDoc->AddView(m_Graphic);
    }
    // The side view is made 130 x 50 and opened at a width where the layer names can be read.
    if (!m_Splitter->CreateView(0, 0, m_SideView, CSize(130, 50)) ||
        !m_Splitter->CreateView(0, 1, m_Graphic, CSize(100, 100)))
        return FALSE;
    m_Splitter->SetColumnInfo(0, 250, 30);
    SetActiveView(m_Graphic);
    SetActiveGraphic(m_Graphic);
    SetClientWindow(m_Splitter.get());
    return TRUE;
}

void CMainFrame::RegisterHandlers(CHandlerTable& table)
{
    CFrameWnd::RegisterHandlers(table);
    table.OnTimer([this](UINT_PTR id) {
        if (id == ID_AUTOSAVE_TIMER)
            OnAutosaveTimer();
    });
    table.OnCommand(ID_ZOOM_ALL, [this] {
        if (m_Graphic)
            m_Graphic->ZoomAll();
    });
    table.OnMessage(WM_SET_CURRENT_COLOUR, [this](WPARAM w, LPARAM) -> LRESULT {
        if (CUsinagesDoc* doc = GetDoc())
            doc->m_CurrentAttributes.SetColor(static_cast<int>(w));
        return 0;
    });
}

void CMainFrame::OnAutosaveTimer()
{
    KillTimer(ID_AUTOSAVE_TIMER);
    CUsinagesDoc* doc = GetDoc();
    if (doc && doc->IsModified()) {
        doc->SaveTemporaryCopy(doc->GetPathName());
        doc->SetModifiedFlag(TRUE);
        doc->SetCopyUpToDate(1);
    }
    SetTimer(ID_AUTOSAVE_TIMER, AUTOSAVE_PERIOD_MS);
}

void CMainFrame::OnClose()
{
    KillTimer(ID_AUTOSAVE_TIMER);
    CFrameWnd::OnClose();
}

// The attribute toolbar's combos come with the toolbars: nothing to fill before them.
void CMainFrame::FillLineStyleCombo() {}
void CMainFrame::FillLayerCombo() {}

void CMainFrame::SetMainTitle(const char* text)
{
    SetAppTitle(text);
}

void CMainFrame::ShowMachiningTime(double minutes)
{
    if (m_StatusBar->m_hWnd)
        m_StatusBar->ShowMachiningTime(minutes);
}

bool CMainFrame::RenderPreview(CFile& stream, int width, int height)
{
    return m_Graphic && m_Graphic->RenderToBitmap(&stream, "", "", width, height);
}

void CMainFrame::PostZoomAll()
{
    if (m_hWnd)
        PostMessage(WM_COMMAND, ID_ZOOM_ALL, 0);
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
