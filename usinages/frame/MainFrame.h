// The main window: the splitter with the side view and the graphic view, the main menu with
// its run-time entries, the status bar with its time and position panes and the progress bar,
// the autosave timer; the command routing (tidying before a command, saved views, snap
// options, completion routines) and the view commands. It is the document's host (layers,
// combos, previews) and the sink of long passes' progress.
#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "base/dynlib.h"
#include "frame/FrameCommands.h"
#include "frame/LayerListHost.h"
#include "frame/StatusBar_NC.h"
#include "geometry/ElemJoin.h"
#include "geometry/ProgressSink.h"
#include "geometry/Vector.h"
#include "tools/pages/ToolDialogsFrame.h"
#include "ui/Controls.h"
#include "ui/DocView.h"
#include "ui/DropTarget.h"
#include "ui/EnhMetaFile.h"
#include "ui/Menu.h"
#include "ui/WindowPlacement.h"

class CCmdUI;
class CControlBar;
class CCoordBar;
class CFlatToolBar;
class CFlatToolBarAttribute;
class CFlatToolBarSlider;
class CGraphic;
class CPick;
class COneUsinage;
class CMainSplitter;
class CUsinages_View;
class CUsinagesDoc;
class CTool;


enum {
    ID_ZOOM_ALL = 30018,
    ID_AUTOSAVE_TIMER = 4,
    AUTOSAVE_PERIOD_MS = 300000,
    WM_SET_CURRENT_COLOUR = 2028,
    ID_SNAP_MENU = 30763,
    ID_SHADED = 30786,
    ID_ZOOM_WINDOW = 30016,
    ID_OPERATION_SIDE_PICK = 29091,
    ID_EDIT_IN_SKETCHER = 30765,
    // The simulation bar's commands and its timer.
    ID_SIMULATION_TIMER = 1,
    SIMULATION_PERIOD_MS = 50,
    ID_SIM_PAUSE = 29100,
    ID_SIM_PLAY = 29101,
    ID_SIM_BACK = 29102,
    ID_SIM_FASTER = 29103,
    ID_SIM_SLOWER = 29104,
    ID_SIM_STOP = 29105,
    ID_SIM_END_OF_ELEMENT = 29106,
    ID_SIM_END_OF_OPERATION = 29107,
    ID_SIM_NEXT = 29109,
    ID_SIM_PREVIOUS = 29110,
    ID_SIM_END_OF_ELEMENT_BACK = 29111,
    ID_SIM_RESTART = 29112,
    ID_SIM_FULL_TOOL = 30078,
};

// A point routine: key flags, cursor position in the window and the snapped point.
typedef void (*PointCallback)(UINT flags, int x, int y, CVector point);

// Snap option bits.
enum : DWORD {
    SNAP_HORIZONTAL_VERTICAL = 1,
    SNAP_PERPENDICULAR_TANGENT = 2,
    SNAP_MIDDLE = 4,
    SNAP_END_POINT = 8,
    SNAP_PARALLEL = 16,
    SNAP_VALUES = 32,
};

class CMainFrame : public CFrameWnd, public CLayerListHost, public CProgressSink {
public:
    CMainFrame();
    ~CMainFrame() override;
    static CFrameWnd* Make() { return new CMainFrame; }

    BOOL LoadFrame(LPCTSTR title, CCreateContext* context, const RECT& rect) override;
    // The creation after the framework's window: 0, or -1 when a part could not be made.
    int OnCreate();
    BOOL OnCreateClient(CCreateContext* context) override;
    void RegisterHandlers(CHandlerTable& table) override;
    void OnClose() override;
    void RecalcLayout() override;
    // Shown for the document: a hidden or minimised frame takes its stored layout (see
    // LoadLayoutSettings); -1 leaves a shown frame as it is.
    void ActivateFrame(int showCommand = -1) override;

    CGraphic* GetGraphic() const { return m_Graphic; }
    CUsinages_View* GetSideView() const { return m_SideView; }
    CStatusBar_NC& GetStatusBarNC() { return *m_StatusBar; }
    CMainSplitter& GetSplitter() { return *m_Splitter; }
    CMenu& GetMainMenu() { return m_Menu; }
    CProgressCtrl& GetProgressBar() { return m_Progress; }
    CUsinagesDoc* GetDoc();
    // The autosave timer's work (id 4).
    void OnAutosaveTimer();

    void FillLineStyleCombo() override;
    void FillLayerCombo() override;
    // The given list (else the attributes bar's) with the document's line styles ("name
    // pattern", the first selected), or with "Aucun" and the user layers (the selection kept
    // when it still names an entry, else "Aucun"); the active document when none is given.
    void FillLineStyleCombo(CComboBox* list, CUsinagesDoc* doc);
    void FillLayerCombo(CComboBox* list, CUsinagesDoc* doc);

    // CDocumentHost (the layer services are the layers list's).
    void SetMainTitle(const char* text) override;
    void ShowMachiningTime(double minutes) override;
    bool RenderPreview(CFile& stream, int width, int height) override;
    void PostZoomAll() override;
    void ShowXYView() override { OnStandardView(30024); }
    void GetViewMatrix(CMatrix44& m) override;
    void RedrawView() override;
    // The simulation services of the document.
    bool IsSimulationTimerRunning() const override { return m_SimulationTimer; }
    void StopSimulation() override;
    void ShowSimulationBar() override { ShowSimulationBar(1); }
    void FitSimulationPane() override;
    void ShowToolPosition(const char* tool, int inch, const CVector& position, double feed) override;
    void ActivateRef(CReferentiel* from, CReferentiel* to) override;
    // The side view's trees (UsinagesViewCommands.cpp).
    void AddUsinageToSideView(COneUsinage* op) override;
    void EmptySideTrees() override;
    void RefreshSideTrees() override;
    bool DestroyInSideView(COneUsinage* op) override;
    void InvalidateView() override;
    // The profile builder's turning question: 30159 carries its check mark.
    bool IsTurningProfileMode() const override;
    void SetSimulationTimerRunning(bool running) { m_SimulationTimer = running; }

    // CProgressSink: the progress bar over the message pane.
    void BeginProgress() override;
    void SetProgress(int percent) override;
    void EndProgress() override;
    void SetMessageText(const char* text) override;

    // ---- Routing.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // Keys: Escape ends a zoom window being drawn or the pick of the pick bars; then the
    // running tab placement, the coordinate-entry bar (which also takes the characters), the
    // simulation or the open edit page gets the key.
    BOOL PreTranslateMessage(MSG* msg) override;
    void GetMessageString(UINT id, CString& text) const override;
    void OnInitMenuPopup(CMenu* popup, UINT index, BOOL sysMenu);
    // The running command's completion routine; none clears it. Chooses the coordinate-entry
    // bar's object of the routine, begins it, and shows the bar unless it is the entry-less one.
    void SetCommandCallback(CommandCallback routine);
    CommandCallback GetCommandCallback() const { return m_Callback; }
    CoordFieldSet GetFieldSet() const { return m_FieldSet; }
    void SetPointCallback(PointCallback routine) { m_PointCallback = routine; }
    PointCallback GetPointCallback() const { return m_PointCallback; }
    // The construction bar's buttons from 30099 to 30200 checked as their menu items are.
    void MirrorGeomChecks();
    // 29025: the routine's answer (see the pick modes); true when the command is dropped.
    // Ends the running pick mode and asks the completion routine, which finds no tool then.
    bool OnPickCancel();
    // The document's current tool when it is a pick mode.
    CPick* GetCurrentPick();
    DWORD GetSnapOptions() const { return m_SnapOptions; }
    void SetSnapOptions(DWORD options) { m_SnapOptions = options; }
    // 30763: the snap menu at the cursor, its items checked from the snap options.
    void OnSnapMenu();
    bool LoadSnapMenu(CMenu& menu) const;
    // While 29091 or 30765 runs: the operation of the posted message, checked to be one of
    // the document's operations; none otherwise.
    COneUsinage* GetCommandOperation() const { return m_CommandOperation; }
    static bool IsEditSafe(UINT id);
    static bool IsSimulationSafe(UINT id);

    // While the completion routine of a cancelled pick runs: the object that pick handed to
    // it (CPick::m_Object); none otherwise.
    void* GetCancelledObject() const { return m_CancelledObject; }

    // ---- Geometry command starters (GeomStarters.cpp, SketchCommands.cpp).
    // The common sequence over the starter table's row of the command.
    void StartGeomCommand(UINT id);
    void OnDrafts() { StartGeomCommand(30102); }
    void OnTabs() { StartGeomCommand(30151); }
    void OnSweptFaces() { StartGeomCommand(30139); }
    void OnWallOpening() { StartGeomCommand(30141); }
    void OnBuildContour() { StartGeomCommand(30100); }
    void OnBuildOpenContours() { StartGeomCommand(30140); }
    void OnBuild3dContour() { StartGeomCommand(30144); }
    void OnBuildTurningProfile() { StartGeomCommand(30159); }
    void OnMedianProfile() { StartGeomCommand(30164); }
    void OnMachineSelectedContour() { StartGeomCommand(30023); }
    void OnDelete() { StartGeomCommand(30104); }
    void OnSetAttributes() { StartGeomCommand(30143); }
    void OnClean2d() { StartGeomCommand(30155); }
    void OnClean3d() { StartGeomCommand(30154); }
    void OnIntersection() { StartGeomCommand(30106); }
    void OnBreak() { StartGeomCommand(30103); }
    void OnSetLength() { StartGeomCommand(30108); }
    void OnBisector() { StartGeomCommand(30152); }
    void OnSegment() { StartGeomCommand(30099); }
    void OnConnectedSegments() { StartGeomCommand(30133); }
    void OnChamfer() { StartGeomCommand(30128); }
    void OnPoints() { StartGeomCommand(30129); }
    void OnFillet() { StartGeomCommand(30200); }
    void OnArc3Points() { StartGeomCommand(30115); }
    void OnArcCentreStartEnd() { StartGeomCommand(30150); }
    void OnComplementaryArc() { StartGeomCommand(30118); }
    void OnCircle3Points() { StartGeomCommand(30149); }
    void OnCircleCentrePoint() { StartGeomCommand(30148); }
    void OnSplineByPoints() { StartGeomCommand(30114); }
    void OnBoundingRectangle() { StartGeomCommand(30909); }
    void OnBoundingCircle() { StartGeomCommand(30910); }
    void OnCreateDimension() { StartGeomCommand(30127); }
    void OnEditDimensions() { StartGeomCommand(30156); }
    void OnTranslate() { StartGeomCommand(30122); }
    void OnRotate() { StartGeomCommand(30123); }
    void OnScale() { StartGeomCommand(30126); }
    void OnSymmetry() { StartGeomCommand(30125); }
    void OnRepeat() { StartGeomCommand(30124); }
    void OnSplineToArcs() { StartGeomCommand(30147); }
    void OnElementInfo() { StartGeomCommand(30110); }
    void OnMeasure() { StartGeomCommand(30111); }
    void OnEditRef() { StartGeomCommand(29045); }
    void OnActivateRef() { StartGeomCommand(30161); }
    void OnMoveToRef() { StartGeomCommand(30145); }
    void OnAssignRef() { StartGeomCommand(30162); }
    void OnPickProgramOrigin() { StartGeomCommand(29041); }
    // Follow-up picks. The chain list (CGrElemTreeList*) is taken over: its chains become the
    // contours of a material-side pick; Ex for a turning profile.
    void BeginMaterialSidePick(CGrElemTreeList* chains) { BeginSidePickOfChains(chains, 0); }
    void BeginMaterialSidePickEx(CGrElemTreeList* chains) { BeginSidePickOfChains(chains, 2); }
    int BeginOperationSidePick(COneUsinage* op);
    int EditOperationInSketcher(COneUsinage* op);
    // The point pick of a contour's inside point; the element list (CGrElemTree*) goes to
    // its completion routine, which owns it.
    void BeginInsidePointPick(CGrElemTree* elements);
    // The side panel's edit pages: 30163, 30105, 30160.
    void OnPointsAlongCurve();
    void OnCopyOffset();
    void OnTexts();
    void OnMathFunction();
    void OnAuxFunctions();
    void OnNewRef();
    // Sketcher-drawn geometry.
    void OnDrawWithSketcher();
    void OnNewSketchContour();
    void NewSketchContourFromShape(CString path);
    void OnNewParametricProfile();
    void NewParametricProfileFromShape(CString path);

    // ---- Machining commands (MachiningCommands.cpp).
    // New operations: the editor of each runs modally; on OK the shape and one machining per
    // definition join the document, on cancel nothing remains.
    void OnNewPocket();
    void OnNewHoles();
    void OnNewTextEngraving();
    void OnNewRepetitions();
    void OnNewTurningHoles();
    void OnNewRadialHoles();
    // A plug-in's shape page (the plug-in's path).
    void NewProfileMachining(const CString& path);
    void OnNewImageEngraving();
    void OnNewPartingOff();
    void OnNewFacetModel();
    void OnNewGear();
    void OnNewRadialRectangles();
    void OnToolDatabase();
    void OnMaterialDatabase();
    void OnMachineDatabase();
    void OnOrderByTool();
    void OnOrderByShape();
    void OnOrderByType();
    void OnOrderMultiCriteria();
    void OnPostProcess();
    // ---- Update and link commands (LinkCommands.cpp).
    void OnUpdateProgram();
    void OnUpdateCheckNow();
    void OnRestorePrevious();
    void OnMailAuthor();
    void OnWebSite();
    void OnLicenceAgreement();
    void OnRecommend();

    // ---- Simulation playback (SimulationPlayback.cpp), over the document's simulation state.
    // One step of the playback (the timer's work); a tick inside a tick does nothing.
    void SimulationTick();
    void OnSimPlay();
    void OnSimPlayBack();
    void OnSimPause();
    void OnSimStop();
    void OnSimRestart();
    void OnSimNextOperation();
    void OnSimPrevOperation();
    void OnSimEndOfOperation();
    void OnSimEndOfElement();
    void OnSimEndOfElementBack();
    void OnSimSpeed();
    void OnSimSlower();
    void OnSimFullTool();
    // The distance per tick (mm); the fraction per tick follows the current record.
    void SetSimulationSpeed(double speed);
    bool IsSimButtonPressed(UINT id) const;

    // ---- Tip of the day.
    // The tips dialog: shows the tip of that number with the show flag; IDOK gives both back;
    // TIPS_NONE (Astuces.h) when there is no tip to show.
    typedef int (*TipsDialogFn)(int* number, int* show);
    static void SetTipsDialog(TipsDialogFn fn);
    // 30904: the tip of the day with the values of the registry, written back on OK. Without
    // a tip file the menu command says so; the start's tip (atStart) shows nothing then.
    void OnTipOfTheDay(bool atStart = false);
    // 29093 (posted at start): the tip of the day when "DisplayAstuces" is 1.
    void OnStartupTip();

    // ---- View commands.
    // The standard views from the current work plane (ids 30024, 30020, 30021, 30012, 30011,
    // 30013, 30726).
    void OnStandardView(UINT id);
    void OnZoomOut();
    void OnZoomWindow();
    void OnOrientation();
    void OnShadedMode();
    void OnSaveView();
    // 30703, 30704, 30706: the rotation-centre mode and the check of its item.
    void OnRotationCentre(UINT id);
    // 30705: the rotation centre picked in the view.
    void OnPickRotationCentre();

    // ---- Bars.
    enum BarIndex {
        BAR_STANDARD, BAR_VIEW, BAR_SIMULATION, BAR_ATTRIBUTES, BAR_SELECTION, BAR_ISLANDS, BAR_TABS,
        BAR_MATERIAL_SIDE, BAR_CONSTRUCTION, BAR_COUNT
    };
    CFlatToolBar* GetBar(int index) const;
    CFlatToolBarSlider* GetSimulationBar() const;
    CFlatToolBarAttribute* GetAttributesBar() const;
    // The coordinate-entry bar (made with the frame, created with its window).
    CCoordBar* GetCoordBar() const { return m_CoordBar.get(); }
    // 1 shows the simulation bar, any other value toggles it; the simulation mode follows.
    void ShowSimulationBar(int show);
    bool IsSimulationMode() const { return m_SimulationMode; }
    // Shows a hidden bar, hides a shown one, at once.
    void ToggleBar(CControlBar* bar);
    // Docks the bar one pixel right of (below) the other bar, on the other bar's side.
    void DockBarBeside(CControlBar* bar, CControlBar* other);
    void DockBarBelow(CControlBar* bar, CControlBar* other);
    // A view-bar button's state (TBBS_*), enabled.
    void SetViewButtonState(UINT id, UINT state);

    // ---- Edit and list commands, the view's picture.
    // 57634: the side panel copies its selected operations.
    void OnEditCopy();
    // 57643 and 57644: a step of the drawing's history back or forth, then the side panel's
    // trees refreshed.
    void OnEditUndo();
    void OnEditRedo();
    // 29035 and 29036: the tab-separated lists of the job's tools and of its operations on the
    // clipboard, then the view's picture "tempo.wmf" in the temporary folder and the sheet
    // template of the installation opened.
    void OnToolList();
    void OnOperationList();
    static CString BuildToolList(CUsinagesDoc& doc);
    static CString BuildOperationList(CUsinagesDoc& doc);
    // The help call: the low 16 bits of the data as the six-digit topic.
    void WinHelp(DWORD_PTR data, UINT command = 0);
    // The graphic view as an enhanced metafile (kept in memory only without a path); the caller
    // deletes the handle. Null when the file could not be written.
    HENHMETAFILE CreateViewMetafile(LPCTSTR path, LPCTSTR description);
    // 30851: the view on the clipboard as an enhanced metafile.
    void OnCopyWindow();
    // 29067: the view into a picture file chosen by the user (BMP, GIF, JPEG, TIFF, PNG or
    // an enhanced metafile ".wmf").
    void OnExportGraphic();

    // ---- Layout from one run to the next (profile section "Settings").
    // Reads the section into the placement and the frame's values; false (the values read
    // before kept) at the first required value missing or malformed.
    bool LoadLayoutSettings(WINDOWPLACEMENT& placement);
    void SaveLayoutSettings(const WINDOWPLACEMENT& placement);
    // Whether the bar state stored under the name names only bars the frame has.
    bool VerifyBarState(LPCTSTR profileName);
    // The end of the print preview hides the six context bars.
    void OnSetPreviewMode(BOOL preview) override;
    // The side panel's width as last read (0 none) and the rectangles of the machining and tool
    // database dialogs, which they read when they open and set when they close.
    int m_SidePanelWidth = 0;
    CRect m_UsiWindowRect{0, 0, 0, 0};
    CRect m_BdToolWindowRect{0, 0, 0, 0};
    // The frame answers the tool dialogs for their rectangles from its creation on.
    void InstallToolDialogs();
    void RemoveToolDialogs();

    // ---- Dropped files.
    // From the desktop: the first file is opened (the application decides whether it replaces
    // the document or is added to it); the others are ignored.
    void OnDropFiles(HDROP drop);
    // Another program's virtual file: the drag shows the copy effect only when it offers both
    // "FileGroupDescriptor" and "FileContents"; the drop writes its first file.
    virtual DROPEFFECT OnDragEnter(COleDataObject* data, DWORD keyState, CPoint point);
    virtual DROPEFFECT OnDragOver(COleDataObject* data, DWORD keyState, CPoint point);
    virtual bool OnDrop(COleDataObject* data, DROPEFFECT effect, CPoint point);
    // Writes the stream to its end under the name's last component in the current folder; an
    // existing file is replaced only when the user says so, an empty result is removed, a
    // failure is shown. 0, or the error number.
    int SaveDroppedStream(CFile* stream, LPCTSTR name);

    // ---- Run-time menus.
    const CString& GetPluginPath(int n) const { return m_PluginPaths[n]; }
    const CString& GetPluginPrompt(int n) const { return m_PluginPrompts[n]; }
    int GetPluginCount() const { return m_PluginCount; }
    const CString& GetReportTemplate(int n) const { return m_Reports[n]; }
    int GetReportCount() const { return m_ReportCount; }

private:
    void RegisterFrameCommands();
    void RegisterMachiningCommands();
    void RegisterLinkCommands();
    void RegisterSimulationCommands();
    // The document, when a simulation runs with the bar shown.
    bool SimulationReady(CUsinagesDoc*& doc);
    void PressSimButton(UINT id, bool pressed);
    void StartSimulationTimer();
    void StopSimulationTimer();
    void ApplySimulationTech(CUsinagesDoc& doc, COneUsinage& op, class CTech_infos_type& tech);
    void SimulationTickAtInfiniteSpeed(struct CSimulationState& s);
    // The hole dialog shown before its operation exists (mode word, radial flag, each
    // machining's path made before it is added).
    void NewHolesFirst(int mode, bool radial, bool rebuildEach);
    // The profile sheet on a built-in page code or a plug-in's path.
    void NewSheetOperation(const CString& code, bool plugin);
    void AfterDatabaseDialog(CUsinagesDoc& doc, bool ok);
    void AfterOrderChange(CUsinagesDoc& doc);
    // The two formats of virtual files and the frame's drop target.
    void RegisterDropping();
    class DropTarget;
    std::unique_ptr<CDropTarget> m_DropTarget;
    std::unique_ptr<CToolDialogsFrame> m_ToolDialogs;
    UINT m_FileContentsFormat = 0;
    UINT m_FileGroupFormat = 0;
    bool m_AcceptDrop = false;
    // The placement, the section and the bar state written (closing).
    void StoreLayout();
    // The coordinate-entry, simulation, islands, material-side, tabs and selection bars.
    std::vector<CWnd*> ContextBars() const;
    void TidyFloatingBars();
    // Undo (back) or redo on the geometry pool, then the side panel's trees refreshed.
    void StepDrawingHistory(bool back);
    // Open, empty, give (the function), close; messages 30, 31 and 32 on failure.
    bool PutClipboard(const std::function<BOOL()>& give);
    void PutJobList(const CString& text, const char* sheet);
    // The geometry starters' commands (GeomStarters.cpp, SketchCommands.cpp).
    void RegisterGeomCommands();
    void BeginSidePickOfChains(CGrElemTreeList* chains, BYTE variant);
    void OnEditPageCommand(UINT id);
    void RegisterSketchCommands();
    // The four profile commands of the sketcher.
    void NewSketchProfile(bool turning, bool shape, const CString& path);
    void FillRuntimeMenus();
    void LoadPlugins(const char* folder, const char* popupText);
    void PlaceProgressBar();
    void FillSavedViewMenus();
    bool CreateBars();
    void DockBarAt(CControlBar* bar, CControlBar* other, int dx, int dy);
    // The element pick's temporary selection box at the head of the document's elements.
    void RemoveSelectionBox();

    std::unique_ptr<CMainSplitter> m_Splitter;
    std::unique_ptr<CStatusBar_NC> m_StatusBar;
    std::unique_ptr<CFlatToolBar> m_Bars[BAR_COUNT];
    std::unique_ptr<CCoordBar> m_CoordBar;
    CMenu m_Menu;
    CProgressCtrl m_Progress;
    // The clock (ms) at the bar's last new value; -1 until the pass's first.
    long m_ProgressShownAt = -1;
    CGraphic* m_Graphic = nullptr;
    CUsinages_View* m_SideView = nullptr;
    std::unique_ptr<CGraphic> m_OwnedGraphic;
    std::unique_ptr<CUsinages_View> m_OwnedSideView;

    DWORD m_SnapOptions = 27;
    CString m_PluginPaths[20];
    CString m_PluginPrompts[20];
    int m_PluginCount = 0;
    CString m_Reports[20];
    int m_ReportCount = 0;
    CommandCallback m_Callback = nullptr;
    PointCallback m_PointCallback = nullptr;
    CoordFieldSet m_FieldSet = CoordFieldSet::None;
    bool m_SimulationMode = false;
    bool m_SimulationTimer = false;
    COneUsinage* m_CommandOperation = nullptr;
    void* m_CancelledObject = nullptr;
    std::vector<std::pair<UINT, UINT>> m_Registered;
    // The machine database library, kept once found.
    HMODULE m_Fleetbank = nullptr;
};

// Clears the check of every main-menu item from 30099 to 30200 and of 29041.
void UncheckGeomCommands();
// The first checked main-menu item from 30099 to 30200, else 29041 when checked, else 0.
UINT GetActiveGeomCommandId();
// The file-dialog filter of the installed image encoders and the metafile entry last; the
// number of entries.
int AskImageFileName(CString& filter);
// The index of the installed encoder of the MIME type, its identifier into clsid; -1 when there
// is none.
struct CLSID;
int GetEncoderClsid(LPCTSTR mimeType, CLSID* clsid);
// Where the main window's help topics go (the application's help).
void MainFrame_SetHelp(std::function<void(const CString& topic)> help);
// Opens the topic through the handler set above; nothing without one.
void MainFrame_ShowHelp(const CString& topic);
// The process's main frame, none before it is created.
CMainFrame* GetMainFrame();
// How the machine database command finds the fleetbank library by its name (none: the one
// the process holds, else loaded).
void MachineDatabase_SetLibraryFinder(HMODULE (*finder)(const char* name));
// The window timer of the simulation (its arguments are not used).
void Simulation_TimerProc(HWND, UINT, UINT_PTR, DWORD);
// The tool-tip offset of a turning tool by its orientation type; none for other tools.
CVector Simulation_NoseOffset(const CTool* tool);

// Whether the machinings of the document's order suit its machine, asked before the program is
// written: turning on a machine that is no lathe is refused, milling on a lathe asked about.
bool Machinings_Suit_Machine(CUsinagesDoc& doc);
