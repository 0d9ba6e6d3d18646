// The machining document: the drawing geometry, the operations and their machining order,
// the copy of the active machine, the tool tables, the saved views, the program origin, the
// layers' pens, the line styles; its .usi file, the chaining of the tool paths and the
// machining time.
#pragma once

#include <memory>
#include <vector>

#include "base/collections.h"
#include "cad_io/FileTypes.h"
#include "fleetbank/MachineRecords.h"
#include "geometry/ActiveDocument.h"
#include "geometry/Attributes.h"
#include "geometry/BuildProfile.h"
#include "geometry/DocDrawState.h"
#include "geometry/Vector.h"
#include "milling/MillingDocument.h"
#include "document/SimulationState.h"
#include "operations/OperationDocument.h"
#include "pp_host/PpDocument.h"
#include "tools/DefUsi.h"
#include "tools/MachiningDocument.h"
#include "tools/ToolShape.h"
#include "ui/DocView.h"

class CAutosave;
class CDxfImport;
class CFleetbank;
struct CWorkPlaneMachine;
class CGrElemTree;
class CGraphicElem;
class CProgramOriginElem;
class CReferentiel;
class CSaveView;
class CToolListPage;
class CDefUsi;

// Command: offer to restore an autosaved document.
enum { ID_OFFER_RESTORE = 29092 };

// A running mode that wants the program's idle time while it is the document's current tool.
class CIdleTool {
public:
    virtual ~CIdleTool() = default;
    // Nonzero while it wants more idle time.
    virtual BOOL OnIdle(LONG count) = 0;
};

class CUsinagesDoc : public CDocument,
                     public CDocDrawState,
                     public CActiveDocument,
                     public CMachiningDocument,
                     public CPpDocument,
                     public CToolPens,
                     public COperationDocument,
                     public CMillingDocument,
                     public CBuildProfileHost,
                     private CFileTypeReader {
    DECLARE_DYNCREATE(CUsinagesDoc)
public:
    CUsinagesDoc();
    ~CUsinagesDoc() override;

    // ---- Framework overrides.
    void Serialize(CArchive& ar) override;
    BOOL IsModified() override;
    void SetModifiedFlag(BOOL modified = TRUE) override;
    BOOL OnNewDocument() override;
    // The path of a new document where no working folder says otherwise: "new.usi" in the
    // usi_folder setting, else in the "data" folder of the system files folder, else of the
    // program's folder; *folder (when given) takes the folder.
    static CString DataFolderOfNewDocuments(CString* folder);
    BOOL OnOpenDocument(LPCTSTR path) override;
    BOOL OnSaveDocument(LPCTSTR path) override;
    void OnCloseDocument() override;
    // A document that was not read whole is saved only under a new name.
    BOOL DoFileSave() override;
    BOOL OnCmdMsg(UINT id) override;
    virtual void SaveTemporaryCopy(const CString& path);

    // ---- The document's own operations.
    void UpdateTitle();
    void SetCopyUpToDate(int value) { m_CopyUpToDate = value; }
    int GetCopyUpToDate() const { return m_CopyUpToDate; }
    void ResetContents();
    // Command 29092: when an autosave copy exists, runs the restore dialog.
    void OnOfferRestore();
    // File Save (57603): a document still named "new.usi" asks for a name first. File Save
    // As (57604): by the chosen extension, without case, a DXF or STEP export of the visible
    // geometry and tool paths (name, path and modified flag unchanged) or the document saved
    // under that name; a failure shows message 54.
    void OnFileSave();
    void OnFileSaveAs();
    // Command 57601: the open dialog with its preview pane, the chosen file added to the
    // workspace by the application.
    void OnFileOpenAdd();
    // The open dialog's filter (string 402).
    static CString OpenFilter();
    // Transformed copies of the visible geometry items, then of the visible machinings in
    // machining order (their unset colours in the machinings' layer colour); the caller owns
    // and deletes them.
    void CollectExportElements(CGrElemTree& list, const CMatrix44& matrix);
    // The visible geometry and tool paths as an R10 DXF drawing in the XY view; false when
    // nothing is exported or the file cannot be written whole.
    bool WriteDxfFile(const CString& path);
    // The document's side of the importers: each mesh with vertices and facets becomes a
    // facet model named after the file (the list is emptied, empty meshes deleted); the used
    // layers and line styles of a DXF drawing join the document's tables and its elements
    // follow them.
    void AddMeshesAsModels(CPtrList& meshes, const CString& fileName);
    void MergeDxfLayersAndStyles(CDxfImport& import);
    // Readers of operation records: a line that is (wholeLine) or starts with text opens a
    // record of the operation that create makes; its Serialize reads the rest and adds it to
    // the document. The kinds of the operation subsystems register theirs as they come.
    // An operation whose reading may add more than itself says through kept whether the
    // document holds it (else the operation must end the list).
    typedef COneUsinage* (*OperationFactory)();
    typedef bool (*OperationKept)(const COneUsinage* operation);
    static void RegisterOperationBlock(const char* text, bool wholeLine, OperationFactory create,
                                       OperationKept kept = nullptr);
    // The same for a kind whose class is told by the record's next lines: read may look
    // ahead into the archive (without consuming) before it makes the operation.
    typedef COneUsinage* (*OperationReader)(CArchive& ar);
    static void RegisterOperationReader(const char* text, bool wholeLine, OperationReader read,
                                        OperationKept kept = nullptr);
    // The restore dialog (installed by the application); nothing without one.
    typedef void (*RestoreDialogFn)(CUsinagesDoc* doc, const CString& copyName);
    static void SetRestoreDialog(RestoreDialogFn fn);

    POSITION AddElem(CGraphicElem* e);
    bool RemoveElem(CGraphicElem* e);
    void DeleteElem(CGraphicElem* e);
    void DeleteAllElems();
    void RemoveAllElems();
    void DeleteListNodeAt(POSITION pos);
    CGrElemTree* GetElemTree() const { return m_Elems.get(); }

    void ResetElemNumbers();
    int AddElemNum(CGraphicElem* e) override;
    CReferentiel* GetElemByNum(int num) override;
    CReferentiel* GetDefaultRef() override;
    CReferentiel* GetCurrentRef() override;
    void SetCurrentRef(CReferentiel* ref);
    void DuplicateName(CString& name);
    // Simulation start: the state of m_Sim prepared for the operation's playback (the frame's
    // running simulation stopped first, the simulation bar shown, the tool and the start
    // point chosen); with the flag the view turns to the previous machining's work plane.
    void BeginSimulation(COneUsinage* op, bool changeWorkPlane);
    // The next (previous) enabled machining in the machining order; an operation not in the
    // list counts as its first (last) entry. None when none.
    COneUsinage* FindNextUsinage(COneUsinage* op);
    COneUsinage* FindPrevUsinage(COneUsinage* op);

    COneUsinage* FindGroupHead(int group) const;
    COneUsinage* FindUsinageByGroup(int group) const;
    COneUsinage* FindUsinageByDef(const CDefUsi* def) const;
    int GetNewGroupNumber() const override;
    void AddUsinage(COneUsinage* op) override;
    void RenameOrigin(const CString& oldName, const CString& newName);
    // The extents of the machinable geometry items measured in the window (frame description).
    void GetBoundingBox(CVector& min, CVector& max, CVector windowMin, CVector windowMax);
    void UpdateReferentials();
    // After the machine changed: every tool's shape made again and the paths of the machining
    // order rebuilt.
    void ReloadTools();
    // After a change of machine (its tool file read into the tool database): each machining
    // whose tool the machine does not hold in that pocket takes the machine's tool that can do
    // its work (Tool_SameCutter). The report names the tools replaced, the tools the machine
    // lacks and the holes left too small; empty when there is nothing to say.
    //
    // A tool that a change of machine put in place keeps, as long as the machining stays on it,
    // what the tool it replaced asked for (its cutting length and length): a later change
    // matches that, not the longer tool of the machine left (mill, router, mill again finds
    // the mill's own tools).
    CString MatchToolsToMachine();
    // The machine chosen in the machine database read into the document (the machine, its
    // mechanics, files, feeds and axes).
    void ReadMachine(const CFleetbank& bank);
    // The machine's tool file (its mechanics' tool file, "DEFAULT" or none tools.tls, in the
    // data folder's conf when it names no folder) read into the tool database, then the
    // machinings put on its tools: MatchToolsToMachine's report.
    CString TakeMachineTools();
    // The full path of the mechanics' tool file.
    CString MachineToolFilePath() const;
    // The hole sets whose machinings leave holes smaller than drawn (Hole_LeftSmallText).
    CString HolesLeftSmallText();
    // The geometry pool (the first operation), none before the first new document.
    COneUsinage* GetGeomPool() const;
    // Layer removal (neither can be undone): every operation and element on the layer
    // destroyed, or taken off the layer (its layer set to unset).
    void DeleteLayerEntities(int layer);
    void DetachLayerEntities(int layer);
    // Takes the operation out of the document and deletes it; a geometry item takes the
    // machinings of its group with it. The side trees are refreshed.
    void DestroyUsinages(COneUsinage* op);

    // ---- Tool-path chaining and machining time.
    int RecomputeToolpaths() override;
    // The layer table of the main frame (none without a host).
    int MergeUserLayer(const CString& name, int colour, int status) override;
    void RefreshLayers(bool shown) override;
    void RelinkPath(CGrElemTree* list, COneUsinage* op, CVector& position);
    double GetTotalMachiningTime();
    bool LinkHitsParts(const CVector& a, const CVector& b) override;
    void UpdateToolLinks(CTypedPtrList<CPtrList, CDefUsi*>* definitions) override;
    void GetDefinitions(CTypedPtrList<CPtrList, CDefUsi*>& definitions) const override;

    // ---- Position and feed while paths are built, drawn or simulated.
    void SetCurrentPosition(double x, double y, double z) override;
    const CVector& GetCurrentPosition() const { return m_CurrentPosition; }
    void SetCurrentFeed(double feed);

    // ---- Interfaces.
    int GetGroupRenumbering(const int** oldGroups, const int** newGroups) const override;
    // The working machining of the definition dialog.
    COneUsinage* GetEditedOperation() const override { return DefUsi_GetWorkingOperation(); }
    void ReportFileError(const char* path, bool saving) override;
    CString GetPpOptions() const override { return m_Meca.pp_options; }
    int GetMachineNumber() const override { return m_Machine.number; }
    CString GetDataFolder() const override;
    // ---- What the post-processing host reads (UsinagesDocPp.cpp).
    CPpUsinageList& GetUsinageList() override { return m_Usinages; }
    CPpUsinageList& GetMachiningOrder() override { return m_SortedUsinages; }
    const MachineProperties& GetMachineProperties() const override { return m_Machine; }
    const MachFilesProperties& GetFilesProperties() const override { return m_Files; }
    const MachAxisProperties& GetAxisProperties() const override { return m_Axes; }
    CToolListPage& GetToolTable() override { return *m_DocTools; }
    CVector GetProgramOrigin() const override;
    CString GetDocumentPath() const override { return GetPathName(); }
    CGrElemTree* GetCurrentPathList() const override { return m_CurrentPathList; }
    void SetCurrentPathList(CGrElemTree* list) override { m_CurrentPathList = list; }
    CString GetProgramFolder() const override;
    int GetUnitSetting() const override;
    void ResolveDataPath(CString& path) const override;
    bool RotaryAngles(const CVector& position, const CVector& toolAxis, double* angle1, double* angle2) override;
    // ---- The profile builder's host: the view's parts go to the document host; the chain
    // closed becomes a built profile with its machinings.
    bool HasMainWindow() const override;
    void GetScreenMatrix(CMatrix44& m) override;
    void FindElements(CPoint point, const CMatrix44& screen, int pickDistance, CGraphicElemList& found) override;
    void ShowMachiningTime(double minutes) override;
    void DrawElemInActiveView(CGraphicElem* e, int pen) override;
    bool IsTurningProfileMode() const override;
    CReferentiel* GetCurrentFrame() override { return GetCurrentRef(); }
    int CreateMachiningProfile(CGrElemTree* elements, const CProfileSheetData& sheet) override;
    void RotaryAxesMatrix(CMatrix44& matrix, double angle1, double angle2) override;
    // The machine's tool-change position and rotary axes, with the program origin.
    CWorkPlaneMachine GetKinematics() const;
    CPen* GetFirstToolPen() override;
    CPen* GetSecondToolPen() override;

    // ---- What the operations reach of the document (COperationDocument).
    const CUsinageList& GetUsinages() const override { return m_Usinages; }
    const CUsinageList& GetMachiningOrder() const override { return m_SortedUsinages; }
    void RemoveUsinage(COneUsinage* op) override;
    void AppendUsinage(COneUsinage* op) override { m_Usinages.AddTail(op); }
    void ShowInSidePanel(COneUsinage* op) override;
    CString GetDefaultOriginName() override { return m_DefaultOriginName; }
    CProgramOriginElem* GetProgramOriginElem() override { return m_ProgramOrigin.get(); }
    const MachMecaProperties& GetMecaProperties() const override { return m_Meca; }
    void GetBoundingBox(CVector* min, CVector* max) override;
    void RepaintViews() override { UpdateAllViews(nullptr); }

    // ---- What the milling strategies reach of the document (CMillingDocument; the
    // operation list and the machine's mechanics above serve them too).
    const MachFeedProperties& GetFeedProperties() const override { return m_Feeds; }

    // ---- State of the last reading.
    // Whether the last file read was read whole; else the first line that stopped a block.
    bool IsReadWhole() const { return m_ReadWhole; }
    // Made of imported drawings only, never saved as a machining document.
    bool IsImportedDrawingOnly() const { return m_HoldsImports && !m_HasOwnFile; }
    int GetReadStopLine() const { return m_ReadStopLine; }

    // ---- Members.
    CTypedPtrList<CObList, COneUsinage*> m_SortedUsinages;   // machining order
    CTypedPtrList<CObList, CSaveView*> m_SavedViews;
    MachineProperties m_Machine;
    MachMecaProperties m_Meca;
    MachFilesProperties m_Files;
    MachFeedProperties m_Feeds;
    MachAxisProperties m_Axes;
    std::unique_ptr<CAutosave> m_Autosave;
    std::unique_ptr<CToolListPage> m_ToolsDatabase;
    std::unique_ptr<CToolListPage> m_DocTools;
    std::unique_ptr<CProgramOriginElem> m_ProgramOrigin;
    CAttributes m_CurrentAttributes;
    // The running pick or drawing mode, owned; none when idle.
    CObject* GetCurrentTool() const { return m_CurrentTool; }
    void SetCurrentTool(CObject* tool) { m_CurrentTool = tool; }
    // Deletes the running mode, if any, and clears the slot.
    void DeleteCurrentTool();
    void DeleteInteractiveTool() override { DeleteCurrentTool(); }
    CString m_WorkingFolder;
    CString m_DefaultOriginName = "DEFAULT";
    BYTE m_CopyBeingWritten = 0;
    COneUsinage* m_SimulatedUsinage = nullptr;
    CSimulationState m_Sim;
    CString m_ToolFile;
    // The tools a change of machine put in place and what the tools they replaced asked for
    // (MatchToolsToMachine).
    struct PlacedTool {
        std::unique_ptr<CTool> tool;
        CFormulaValue cutLength, length;
    };
    std::vector<PlacedTool> m_PlacedTools;
    CObject* m_CurrentTool = nullptr;
    // The profile builder of the running contour construction, owned; none when idle.
    CBuildProfile* m_ProfileBuilder = nullptr;
    // Deletes the profile builder, if any, and clears the slot.
    void DeleteProfileBuilder();
    void ReleaseProfileBuilder(CBuildProfile* builder) override;
    // Centre of the dynamic rotation: 0 active origin, 1 screen centre, 2 picked point, 3 first
    // clicked point.
    int m_RotationCentreMode = 0;
    CVector m_RotationCentre;
    // Height of new drawing elements on a plane that faces the viewer.
    double m_DrawingHeight = 0;
    double GetDrawingHeight() const { return m_DrawingHeight; }

private:
    void AppendExportMachinings(CGrElemTree& list, const CMatrix44& matrix);
    // Writing and reading the .usi file.
    void WriteUsi(CArchive& ar);
    void ReadUsi(CArchive& ar, const CString& name);
    // The file read as a machining document (the group tables hold only its groups).
    void ReadUsiDocument(CArchive& ar, const CString& name);
    // The readers of the imported kinds of files (the table of file kinds calls them).
    bool ReadIso(CArchive& ar, const CString& path) override;
    bool ReadImage(CArchive& ar, const CString& path) override;
    bool Read3dm(CArchive& ar, const CString& path) override;
    bool ReadSkp(CArchive& ar, const CString& path) override;
    bool ReadStep(CArchive& ar, const CString& path) override;
    bool ReadIges(CArchive& ar, const CString& path) override;
    bool ReadDxf(CArchive& ar, const CString& path) override;
    bool ReadMeshes(CArchive& ar, const CString& path) override;
    // Importers of the reader, each false when nothing could be read.
    bool ImportImage(const CString& imagePath);
    bool ImportStep(CArchive& ar);
    bool ImportMeshes(const CString& path);
    // 3DM models and SketchUp models as wireframes, their layers into the layer table.
    int Import3dm(const CString& path);
    bool ImportSkp(CArchive& ar);
    // Adds the drawing's elements to the geometry, its used layers to the layer table, and shows
    // the import report; the number of elements added, -1 when the file could not be read.
    int ImportDxf(const CString& path);
    // ISO programs and IGES files into the geometry; the number of elements added, -1 when
    // the file could not be read.
    int ImportIsoProgram(const CString& path);
    int ImportIges(const CString& path);
    // The geometry pool's element tree, where imported drawings go.
    CGrElemTree* PoolGeometry() const;
    void ReadUsiLines(CArchive& ar, const CString& name, ULONGLONG length);
    void EndOfUsiReading();
    // A block that could not be read: reported with the file and the line.
    void ReportUnreadBlock(const CString& name, int line, const char* what);
    void LegacyOrdering(int p0);

    std::unique_ptr<CGrElemTree> m_Elems;
    std::unique_ptr<CReferentiel> m_DefaultRef;
    CGrElemTree* m_CurrentPathList = nullptr;  // the post-processing run's path list, not owned
    CReferentiel* m_CurrentRef = nullptr;
    std::vector<CReferentiel*> m_ElemNumbers;
    std::vector<int> m_ToolIndexes;
    std::vector<int> m_IndexArray2;
    CVector m_CurrentPosition;
    int m_CopyUpToDate = 0;
    bool m_Started = false;
    bool m_ReadWhole = true;
    bool m_LastReadWasDocument = true;
    // The kind of file the last read took it as; null for a machining document.
    const CFileType* m_LastReadType = nullptr;
    int m_ReadStopLine = 0;
    // The document was read from or saved to a machining document file of its own; drawings
    // were imported into it.
    bool m_HasOwnFile = false;
    bool m_HoldsImports = false;
};

// Number of "internal error" boxes shown by GetElemByNum in this run (at most three).
// The image-to-vector converter: its program ("Img2Vec" in the program folder)
// and its answer ("exchange.usi" in the data folder).
enum { IMG2VEC_NOT_STARTED = -1, IMG2VEC_MISSING = 0, IMG2VEC_DONE = 1 };
CString Img2VecPath();
CString Img2VecAnswerPath();
// Starts the converter on the image (none: a new drawing) with the main window hidden, and
// waits until it ends; IMG2VEC_MISSING without its program, IMG2VEC_NOT_STARTED when it could
// not be started.
int RunImg2Vec(const CString& imagePath);

int UsinagesDoc_InternalErrorCount();
void UsinagesDoc_ResetInternalErrorCount();
