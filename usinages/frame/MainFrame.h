// The main window: the splitter with the side view and the graphic view, the File menu with
// its accelerators, the status bar with the machining-time pane, the autosave timer. It is the
// document's host (layers, combos, previews) and the sink of long passes' progress.
#pragma once

#include <memory>

#include "frame/LayerListHost.h"
#include "geometry/ProgressSink.h"
#include "ui/DocView.h"
#include "ui/Menu.h"

class CGraphic;
class CMainSplitter;
class CUsinages_View;
class CUsinagesDoc;

// The status bar with the machining-time pane.
class CStatusBar_NC : public CStatusBar {
public:
    // The time pane: "%.1f min".
    void ShowMachiningTime(double minutes);
    void ShowPosition(double x, double y, double z, int units, int);
};

enum {
    ID_ZOOM_ALL = 30018,
    ID_AUTOSAVE_TIMER = 4,
    AUTOSAVE_PERIOD_MS = 300000,
    WM_SET_CURRENT_COLOUR = 2028,
    ID_INDICATOR_TIME = 59142,
};

class CMainFrame : public CFrameWnd, public CLayerListHost, public CProgressSink {
public:
    CMainFrame();
    ~CMainFrame() override;
    static CFrameWnd* Make() { return new CMainFrame; }

    BOOL LoadFrame(LPCTSTR title, CCreateContext* context, const RECT& rect) override;
    BOOL OnCreateClient(CCreateContext* context) override;
    void RegisterHandlers(CHandlerTable& table) override;
    void OnClose() override;

    CGraphic* GetGraphic() const { return m_Graphic; }
    CUsinages_View* GetSideView() const { return m_SideView; }
    CStatusBar_NC& GetStatusBarNC() { return *m_StatusBar; }
    CMainSplitter& GetSplitter() { return *m_Splitter; }
    CUsinagesDoc* GetDoc();
    // The autosave timer's work (id 4).
    void OnAutosaveTimer();

    void FillLineStyleCombo() override;
    void FillLayerCombo() override;

    // CDocumentHost (the layer services are the layers list's).
    void SetMainTitle(const char* text) override;
    void ShowMachiningTime(double minutes) override;
    bool RenderPreview(CFile& stream, int width, int height) override;
    void PostZoomAll() override;
    void RedrawView() override;

    // CProgressSink.
    void BeginProgress() override {}
    void SetProgress(int) override {}
    void EndProgress() override {}
    void SetMessageText(const char* text) override;

private:
    std::unique_ptr<CMainSplitter> m_Splitter;
    std::unique_ptr<CStatusBar_NC> m_StatusBar;
    CMenu m_Menu;
    CMenu m_FileMenu;
    CGraphic* m_Graphic = nullptr;
    CUsinages_View* m_SideView = nullptr;
    std::unique_ptr<CGraphic> m_OwnedGraphic;
    std::unique_ptr<CUsinages_View> m_OwnedSideView;
};
