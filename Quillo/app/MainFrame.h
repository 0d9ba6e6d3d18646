// The sketcher's frame: the menus, the main, display and geometry toolbars, the three-pane
// status bar, the information pane, the stored window placement, and the routing of the edit
// and geometry commands.
#pragma once

#include "Quillo/sketch.h"

#include <memory>

#include "Quillo/app/InconsistentDlg.h"
#include "controls/FlatToolBar.h"

#include "ui/Controls.h"
#include "ui/DocView.h"
#include "ui/Menu.h"
#include "ui/WindowPlacement.h"

#include <functional>
#include <vector>

struct CLSID;

enum : UINT {
    ID_EDIT_UNDO_Q = 57643,
    ID_EDIT_REDO_Q = 57644,
    ID_APP_ABOUT_Q = 57664,
    ID_SAVE_AND_RETURN = 30791,
    ID_RETURN_WITHOUT_SAVING = 30792,
    ID_REDO_ACCEL = 30793,
    ID_DELETE_SELECTION = 30794,
    ID_MAIL_AUTHOR = 29052,
    ID_RECOMMEND = 29053,
    ID_VISIT_WEB = 29054,
    ID_LICENCE = 29057,
    ID_TOGGLE_VIEW_BAR = 30019,
    ID_TOGGLE_GEOMETRY_BAR = 29027,
    ID_SETTINGS = 29069,
    ID_SUPPLEMENTARY_ANGLE = 30854,
    ID_TOGGLE_CONSTRUCTION = 30300,
    ID_GEOMETRY_FIRST = 30100,
    ID_GEOMETRY_LAST = 30200,
};

// The geometry toolbar: the geometry commands 30100 to 30200 and the cancel 30795 come here
// (the frame re-posts them); the commands' handlers are installed by the tools.
class CGeomToolBar : public CFlatToolBar {
public:
    std::function<void(UINT)> onCommand;
    std::vector<UINT> received;
    void RegisterHandlers(CHandlerTable& table) override;
    // The handler of a geometry command (30100 to 30200).
    void RunCommand(UINT id);
};

// No pending command, every tool command of the main menu unchecked.
void UncheckToolCommands();
// Every geometry button of the toolbar checked exactly when its menu item is.
void UpdateCheckFromMenu();
// The view's middle button: applies the pending command to the selection.
void ValidatePending(int pending);
// The information window on the entity (nothing for 0).
void ShowEntityInformation(hEntity id);

class CMainFrame : public CFrameWnd {
public:
    CMainFrame();
    ~CMainFrame() override;
    static CFrameWnd* Make() { return new CMainFrame; }

    BOOL LoadFrame(LPCTSTR title, CCreateContext* context, const RECT& rect) override;
    // The view the client area made: the frame owns it.
    BOOL OnCreateClient(CCreateContext* context) override;
    void ActivateFrame(int showCommand = -1) override;
    void OnClose() override;
    void RegisterHandlers(CHandlerTable& table) override;
    void SetMessageText(LPCTSTR text) override;

    // "WindowPos" of "Settings": ten numbers "%u,%u,%d,%d,%d,%d,%d,%d,%d,%d".
    static bool LoadWindowPlacement(WINDOWPLACEMENT& wp);
    static void SaveWindowPlacement(const WINDOWPLACEMENT& wp);
    void DockControlBarLeftOf(CControlBar* bar, CControlBar* leftBar);
    static void DeleteToolBarButton(CToolBar& toolbar, int index);

    // Pane texts set straight on the status bar's control.
    void SetStatusPaneDirect(int pane, const char* text);
    void ShowInfoText(const char* text);
    void SetWaitCursorShown(bool shown);
    // The inconsistent-constraints window at the frame's top right corner, 20 pixels below its
    // top.
    void PlaceInconsistencyWindow();
    void OnSettings();
    void OnToggleViewBar();
    void OnToggleGeometryBar();
    void OnMailAuthor();
    void OnRecommend();
    void OnVisitWebSite();
    void OnShowLicenceAgreement();
    // The view's and the geometry bar's buttons shown checked exactly when their menu item's
    // state is "checked" (the solve commands, without menu items, never).
    void UpdateCheckFromMenu();
    // Whether a command of the frame is enabled now (undo and redo follow the ring).
    bool CommandEnabled(UINT id) const;

    CStatusBar statusBar;
    CInconsistentDlg inconsistencyWindow;
    CFlatToolBar mainToolBar;
    CFlatToolBar displayToolBar;
    CGeomToolBar geomToolBar;
    CMenu m_menu;
    CEdit m_infoPane;

private:
    bool CreateBars();

private:
    std::unique_ptr<CView> m_OwnedView;
};

// Whether the toolbars' button of the command has its picture in the program.
bool HasToolbarPicture(UINT id);
// The accelerators of resource 128.
void RegisterQuilloAccelerators();
// The menu of resource 128 (French texts, Windows-1252).
void BuildQuilloMenu(CMenu& menu);
// The index of the first image encoder of the MIME type, its class id copied; -1 when none.
int GetEncoderClsid(const char* mimeType, CLSID& clsid);
// The recommendation's mail target: subject "a propos de <web>", the support address in copy
// and the web address as body.
CString RecommendLink(const CString& web, const CString& support);
