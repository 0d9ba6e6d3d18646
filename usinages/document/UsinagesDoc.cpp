/*
 * Holds one machining document: its operations, tools, work planes and program origin, and reads,
 * saves, imports into and recomputes them. Two lists carry the operations: m_Usinages owns them,
 * with the geometry pool at its head, and m_SortedUsinages keeps the machining order with the same
 * pointers. Opening runs OnOpenDocument, Serialize and ReadUsi, which hands the file to an
 * importer filling the pool or reads .usi blocks line by line. Tool indexes and order are settled
 * after the records, then RecomputeToolpaths chains the moves. The window side is reached through
 * one shared CDocumentHost.
 */
#include "document/UsinagesDoc.h"

#include <algorithm>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "base/CArchive.h"
#include "base/CFile.h"
#include "base/filesys.h"
#include "base/msgbox.h"
#include "cad_io/DxfImport.h"
#include "contours/ChainOverlap.h"
#include "cad_io/Gcode.h"
#include "cad_io/Iges.h"
#include "cad_io/MeshReader.h"
#include "cad_io/Model3dm.h"
#include "cad_io/SkpImport.h"
#include "cad_io/StepData.h"
#include "document/AppState.h"
#include "document/Autosave.h"
#include "document/DocumentHost.h"
#include "document/SaveView.h"
#include "drilling_turning/holes/Percage_dialog.h"
#include "drilling_turning/holes/Percages.h"
#include "expressions/RecordReaders.h"
#include "fleetbank/Fleetbank.h"
#include "geometry/ElemRecords.h"
#include "geometry/GlobalOrigin.h"
#include "geometry/Goto_type.h"
#include "geometry/GrElemTree.h"
#include "geometry/Spline_type.h"
#include "geometry/Arc_type.h"
#include "geometry/Segment_type.h"
#include "geometry/PenAndLStyles.h"
#include "geometry/ProgramOriginElem.h"
#include "geometry/Referentiel.h"
#include "geometry/RotarySolver.h"
#include "geometry/Tech_infos_type.h"
#include "operations/GeomPool.h"
#include "operations/OneUsinage.h"
#include "operations/FctAux.h"
#include "operations/GearProfile.h"
#include "cad_io/FileTypes.h"
#include "operations/Gravures.h"
#include "operations/Poches.h"
#include "tools/Gravure_dialog.h"
#include "operations/ProfilsUser.h"
#include "operations/TurnTronconnage.h"
#include "milling/StrategyMessages.h"
#include "shapes/GravuresImages.h"
#include "shapes/ModelStl.h"
#include "pp_host/PpInterface.h"
#include "tools/DefUsi.h"
#include "tools/Tool.h"
#include "tools/ToolList.h"
#include "ui/GdiObjects.h"

IMPLEMENT_DYNCREATE(CUsinagesDoc, CDocument)

namespace {

// Stays null until SetDocumentHost is called. Code that merely forwards a call uses Host(); code
// that must act differently without a window, such as the layer blocks of the .usi file, tests
// this pointer itself.
CDocumentHost* g_Host = nullptr;
// Counts the error boxes shown by GetElemByNum, which falls silent at 3 until the count is reset.
int g_InternalErrors = 0;
CUsinagesDoc::RestoreDialogFn g_RestoreDialog = nullptr;

// Texts of this file are written in UTF-8; the program's texts are Windows-1252.
CString Cp(const char* utf8)
{
    return CString(Utf8ToCp1252(utf8).c_str());
}

CDocumentHost& Host()
{
    // A plain CDocumentHost stands in while no host is set, so callers can use the result without
    // a null test.
    static CDocumentHost none;
    return g_Host ? *g_Host : none;
}

bool BeginsWith(const CString& s, const char* prefix)
{
    // A line shorter than the prefix does not match, because the comparison meets its terminating
    // zero first.
    return std::strncmp(s.GetString(), prefix, std::strlen(prefix)) == 0;
}


// The line (from 1) of the file that holds the byte at offset.
int LineAtOffset(const CString& path, ULONGLONG offset)
{
    CFile f;
    if (!f.Open(path, CFile::modeRead | CFile::typeBinary))
        return 0;
    int line = 1;
    char buf[4096];
    ULONGLONG done = 0;
    while (done < offset) {
        // The last read is cut to end exactly at offset, so newlines beyond it are not counted.
        // For the bytes "ab", newline, "cd" and offset 3, three bytes are read, one newline is
        // counted and the result is 2.
        const UINT want = static_cast<UINT>(std::min<ULONGLONG>(sizeof buf, offset - done));
        const UINT n = f.Read(buf, want);
        if (n == 0)
            break;
        for (UINT i = 0; i < n; ++i)
            if (buf[i] == '\n')
                ++line;
        done += n;
    }
    return line;
}

COneUsinage* UsinageAt(const CTypedPtrList<CObList, COneUsinage*>& list, int index)
{
    // The index counts down to 0 as the list is walked: 2 becomes 1, then 0 at the third
    // operation, which is returned. A negative index or one past the tail gives null.
    if (index < 0)
        return nullptr;
    for (POSITION pos = list.GetHeadPosition(); pos; --index) {
        COneUsinage* op = list.GetNext(pos);
        if (index == 0)
            return op;
    }
    return nullptr;
}


// Kinds of the operation records whose classes are read by their own subsystems.
struct BlockStart {
    // The line that opens the record, compared as the test field says.
    const char* text;
    int test;   // 0 is (whole line), 1 starts with
    // Serves twice: as the key looked up by ClassOfBlock and as the text shown in a report, after
    // conversion by Cp.
    const char* what;
};
// Consulted when no registered block matches the line. The class is then created by its name, and
// a name that yields no operation makes the block reported as unsupported.
const BlockStart kOperationBlocks[] = {
    {"RECTANGULAR SHAPE BEGIN V1.0", 0, "poche rectangulaire"},
    {"<rectangular_shape>", 1, "poche rectangulaire"},
    {"TEXT SHAPE BEGIN", 1, "gravure de texte"},
    {"<text_shape>", 1, "gravure de texte"},
    {"PROFIL USER BEGIN", 0, "profil utilisateur"},
    {"<profil_user>", 1, "profil utilisateur"},
    {"<facettes>", 0, "modèle facettisé"},
    {"<Turn_tronconnage>", 1, "tronçonnage"},
    {"<image_engraving>", 1, "gravure d'image"},
    {"<Fct_Aux>", 0, "fonction auxiliaire"},
    {"<pignon>", 0, "pignon"},
};

// Class names of the operation kinds, created by name once their subsystem has landed.
const char* ClassOfBlock(const char* what)
{
    // The match is on the full text, accents included, so the wording here and in kOperationBlocks
    // has to stay identical byte for byte.
    struct Pair {
        const char* what;
        const char* cls;
    };
    static const Pair pairs[] = {
        {"poche rectangulaire", "CPoches"}, {"gravure de texte", "CGravures"},
        {"profil utilisateur", "CProfils_user"}, {"modèle facettisé", "CModelStl"},
        {"tronçonnage", "CTurnTronconnage"}, {"gravure d'image", "CGravuresImages"},
        {"fonction auxiliaire", "CFctAux"}, {"pignon", "CGearProfile"},
    };
    for (const Pair& p : pairs)
        if (std::strcmp(p.what, what) == 0)
            return p.cls;
    return nullptr;
}

// One way of turning an opening line into an operation. A read function takes precedence over
// create and receives the archive. Without a kept function, ReadUsiLines accepts the operation if
// it has become the new tail of m_Usinages.
struct RegisteredBlock {
    CString text;
    bool wholeLine;
    CUsinagesDoc::OperationFactory create;
    CUsinagesDoc::OperationKept kept;
    CUsinagesDoc::OperationReader read = nullptr;
};

// A hole operation: its reading adds the hole set or the machinings it makes itself.
COneUsinage* NewHoleOperation() { return new CPercages(0, new CPercage_dialog); }
// The cast holds because this test is registered together with NewHoleOperation, which makes a
// CPercages. The other kept functions that cast depend on the same pairing.
bool HoleOperationKept(const COneUsinage* op) { return static_cast<const CPercages*>(op)->ReadKept(); }

std::vector<RegisteredBlock>& RegisteredBlocks()
{
    // Being local to the function, the table is built at its first use, so a registration made
    // from another file's static initialiser finds it ready.
    static std::vector<RegisteredBlock> blocks = {
        {"DRILL SHAPE BEGIN V1.0", true, &NewHoleOperation, &HoleOperationKept},
        {"<drill_shape>", false, &NewHoleOperation, &HoleOperationKept},
    };
    return blocks;
}

// The profile family's records: the kind read from the record decides what the profile is.
COneUsinage* NewProfileRecord() { return new CProfils_builded(0); }

COneUsinage* NewFacetModelRecord() { return new CModelStl(0); }

COneUsinage* NewImageEngravingRecord() { return new CGravuresImages(0); }

COneUsinage* NewPartingOffRecord() { return new CTurnTronconnage(0); }

COneUsinage* NewAuxFunctionRecord() { return new CFctAux(nullptr, 0); }
bool AuxFunctionKept(const COneUsinage* op) { return static_cast<const CFctAux*>(op)->ReadKept(); }

// An older profile block adds its item and the machinings it holds.
bool OlderProfileKept(const COneUsinage* op)
{
    // A search of the whole list replaces the usual tail test, since the machinings of the block
    // may have been added behind the item itself. Without a current operation document nothing
    // counts as kept.
    COperationDocument* doc = GetOperationDocument();
    return doc && doc->GetUsinages().Find(const_cast<COneUsinage*>(op)) != nullptr;
}

COneUsinage* NewRectangleRecord() { return new CPoches(new CPoches_dialog(nullptr, nullptr), 0); }
bool RectangleKept(const COneUsinage* op) { return static_cast<const CPoches*>(op)->ReadKept(); }

COneUsinage* NewTextRecord() { return new CGravures(new CGravure_dialog(nullptr, nullptr), 0); }
bool TextKept(const COneUsinage* op) { return static_cast<const CGravures*>(op)->ReadKept(); }

// Runs once per process, from the constructor of the first document. ReadUsiLines tries registered
// blocks before kOperationBlocks, so these factories win over creation by class name.
void RegisterProfileBlocks()
{
    CUsinagesDoc::RegisterOperationBlock("TEXT SHAPE BEGIN", false, &NewTextRecord, &TextKept);
    CUsinagesDoc::RegisterOperationBlock("<text_shape>", false, &NewTextRecord, &TextKept);
    CUsinagesDoc::RegisterOperationBlock("RECTANGULAR SHAPE BEGIN V1.0", true, &NewRectangleRecord, &RectangleKept);
    CUsinagesDoc::RegisterOperationBlock("<rectangular_shape>", false, &NewRectangleRecord, &RectangleKept);
    CUsinagesDoc::RegisterOperationBlock("<profil_user>", false, &NewProfileRecord);
    CUsinagesDoc::RegisterOperationBlock("PROFIL USER BEGIN", true, &NewProfileRecord, &OlderProfileKept);
    CUsinagesDoc::RegisterOperationBlock("<facettes>", true, &NewFacetModelRecord);
    CUsinagesDoc::RegisterOperationBlock("<image_engraving>", false, &NewImageEngravingRecord);
    CUsinagesDoc::RegisterOperationBlock("<Turn_tronconnage>", false, &NewPartingOffRecord);
    CUsinagesDoc::RegisterOperationReader("<pignon>", true, &Gear_NewRecordOperation);
    CUsinagesDoc::RegisterOperationBlock("<Fct_Aux>", true, &NewAuxFunctionRecord, &AuxFunctionKept);
}

}  // namespace

void CUsinagesDoc::RegisterOperationBlock(const char* text, bool wholeLine, OperationFactory create,
                                          OperationKept kept)
{
    // The text and the wholeLine flag together form the key. Registering the same pair again
    // replaces the entry in place, which keeps its rank; rank matters because the first matching
    // entry is taken.
    for (RegisteredBlock& b : RegisteredBlocks())
        if (b.text == text && b.wholeLine == wholeLine) {
            b.create = create;
            b.kept = kept;
            // A reader left from an earlier registration would otherwise still be preferred to the
            // new create function.
            b.read = nullptr;
            return;
        }
    RegisteredBlocks().push_back({text, wholeLine, create, kept});
}

void CUsinagesDoc::RegisterOperationReader(const char* text, bool wholeLine, OperationReader read,
                                           OperationKept kept)
{
    // This call guarantees that an entry with this key exists and has no factory; the loop then
    // finds it and gives it the reader.
    RegisterOperationBlock(text, wholeLine, nullptr, kept);
    for (RegisteredBlock& b : RegisteredBlocks())
        if (b.text == text && b.wholeLine == wholeLine)
            b.read = read;
}

CDocumentHost* GetDocumentHost() { return g_Host; }
void SetDocumentHost(CDocumentHost* host) { g_Host = host; }

CMivoSettings& MivoSettings()
{
    // One set of settings for the whole process. The document's constructor reads folders, units,
    // machine and colours from it, so it has to be filled before a document is made.
    static CMivoSettings settings;
    return settings;
}

int UsinagesDoc_InternalErrorCount() { return g_InternalErrors; }
void UsinagesDoc_ResetInternalErrorCount() { g_InternalErrors = 0; }

void CUsinagesDoc::SetRestoreDialog(RestoreDialogFn fn) { g_RestoreDialog = fn; }

// ---------------------------------------------------------------------------------------------
// Construction and destruction

CUsinagesDoc::CUsinagesDoc()
    : m_Autosave(new CAutosave),
      m_ToolsDatabase(new CToolListPage(CToolListPage::IDD_DATABASE)),
      m_DocTools(new CToolListPage(CToolListPage::IDD_DOCUMENT)),
      m_ProgramOrigin(new CProgramOriginElem),
      m_Elems(new CGrElemTree),
      m_DefaultRef(new CReferentiel)
{
    // The order matters here: the machine is read ahead of the calls further down that pass on
    // m_Meca and the kinematics, and the tool pages are loaded after the machine's tool file is
    // known.
    const CMivoSettings& s = MivoSettings();
    // The machine database library must be there.
    if (!Fleetbank_GetModule()) {
        // Ends the program: no document goes on without the machine library.
        AfxMessageBox("Impossible d'ouvrir:fleetbank", MB_OK | MB_ICONSTOP);
        std::exit(1);
    }
    {
        CFleetbank bank;
        bank.SetDataBaseName(s.machineDatabase);
        bank.ActiveMachine(s.activeMachine);
        ReadMachine(bank);
    }
    // The tool file of the machine.
    m_ToolFile = MachineToolFilePath();
    // The file path is set on the class, not on a page, so both pages share it and each Load must
    // follow its own setting: empty for the document's tools, the machine's file for the database.
    CToolListPage::SetToolFilePath("");
    m_DocTools->DeleteAll();
    m_DocTools->Load(TRUE);
    m_ToolsDatabase->DeleteAll();
    CToolListPage::SetToolFilePath(m_ToolFile);
    m_ToolsDatabase->Load(FALSE);
    // What the tool, drawing and post-processing code reach of the document.
    Tool_SetUnits(s.units, s.units);
    Tool_SetMachineMechanics(m_Meca.type, m_Meca.h_mini);
    SetWorkPlaneMachine(GetKinematics());
    SetMinimumFeed(m_Meca.min_feed_rate);
    SetBackgroundColors(s.bkgColor1, s.bkgColor2);

    // The default work plane is resolved like the planes read from a file.
    m_DefaultRef->GetDefinition().ComputeFrame(nullptr, nullptr);
    // No operation is being simulated and the position starts at the origin; RecomputeToolpaths
    // later puts it at the machine's start point.
    m_SimulatedUsinage = nullptr;
    m_CurrentAttributes.Reset();
    m_CurrentPosition.Set(0, 0, 0);
    // The newest document takes over these process-wide slots. OnNewDocument claims several of
    // them again, and the destructor empties a slot of this group if it still points to this
    // document.
    SetCurrentUsinagesDoc(this);
    SetActiveDocument(this);
    SetMachiningDocument(this);
    SetOperationDocument(this);
    SetMillingDocument(this);
    Pp.Set_Handle(static_cast<CPpDocument*>(this));
    // The static initialiser makes the registration run for the first document constructed and not
    // for later ones, so a block registered by other code afterwards is not overwritten by a new
    // document.
    static const bool profileBlocks = (RegisterProfileBlocks(), true);
    (void)profileBlocks;
}

void CUsinagesDoc::DeleteCurrentTool()
{
    // The member is cleared before the delete, so code reached from the tool's destructor does not
    // find a pointer to an object being destroyed. DeleteProfileBuilder follows the same order.
    CObject* tool = m_CurrentTool;
    m_CurrentTool = nullptr;
    delete tool;
}

void CUsinagesDoc::DeleteProfileBuilder()
{
    CBuildProfile* builder = m_ProfileBuilder;
    m_ProfileBuilder = nullptr;
    delete builder;
}

void CUsinagesDoc::ReleaseProfileBuilder(CBuildProfile* builder)
{
    // Compares pointers without dereferencing them. A null builder or one the document does not
    // hold is left alone, so a late call for a builder already replaced has no effect.
    if (builder && builder == m_ProfileBuilder)
        DeleteProfileBuilder();
}

CUsinagesDoc::~CUsinagesDoc()
{
    DeleteCurrentTool();
    DeleteProfileBuilder();
    // This list owns the operations; taking each off before its deletion keeps a dying pointer out
    // of the list.
    while (!m_Usinages.IsEmpty())
        delete m_Usinages.RemoveHead();
    // Emptied without deleting, since its entries are the operations just deleted through
    // m_Usinages.
    m_SortedUsinages.RemoveAll();
    while (!m_SavedViews.IsEmpty())
        delete m_SavedViews.RemoveHead();
    m_DocTools->DeleteAll();
    m_ToolsDatabase->DeleteAll();
    DeleteAllElems();
    // Another document may have become current since this one was built; its registration is kept
    // by testing the slot first.
    if (GetCurrentUsinagesDoc() == this)
        SetCurrentUsinagesDoc(nullptr);
    if (GetActiveDocument() == this)
        SetActiveDocument(nullptr);
    if (GetMachiningDocument() == this)
        SetMachiningDocument(nullptr);
    if (GetOperationDocument() == this)
        SetOperationDocument(nullptr);
    if (GetMillingDocument() == this)
        SetMillingDocument(nullptr);
    Pp.Set_Handle(nullptr);
}

// ---------------------------------------------------------------------------------------------
// Modified flag and title

BOOL CUsinagesDoc::IsModified() { return m_bModified; }

void CUsinagesDoc::SetModifiedFlag(BOOL modified)
{
    // Setting the flag also marks the autosave copy as out of date, so the next SaveTemporaryCopy
    // writes again. Clearing the flag leaves that mark as it is.
    m_bModified = modified;
    if (modified)
        m_CopyUpToDate = 0;
    UpdateTitle();
}

void CUsinagesDoc::UpdateTitle()
{
    // A document without a path keeps its title unmarked.
    if (m_strPathName.IsEmpty())
        return;
    CString title = m_strTitle;
    // Testing for the star keeps it from being added twice: "part.usi" becomes "part.usi*" at the
    // first change, stays so at the next, and loses the star when the flag is cleared.
    const bool star = !title.IsEmpty() && title[title.GetLength() - 1] == '*';
    if (m_bModified && !star)
        title += "*";
    else if (!m_bModified && star)
        title = title.Left(title.GetLength() - 1);
    if (title != m_strTitle)
        SetTitle(title);
}

// ---------------------------------------------------------------------------------------------
// New, open, save, close

CString CUsinagesDoc::DataFolderOfNewDocuments(CString* folder)
{
    const CMivoSettings& s = MivoSettings();
    CString path, dir;
    if (!s.usiFolder.IsEmpty()) {
        path = s.usiFolder + "\\new.usi";
        dir = s.usiFolder;
    } else if (!s.systemFilesFolder.IsEmpty()) {
        path = s.systemFilesFolder + "\\data\\new.usi";
        dir = s.systemFilesFolder + "/data";
    } else {
        path = s.programFolder + "\\data\\new.usi";
        dir = s.programFolder;
        // Trailing separators go, since OnNewDocument appends "/new.usi" to the folder the next
        // time.
        while (!dir.IsEmpty() && (dir[dir.GetLength() - 1] == '\\' || dir[dir.GetLength() - 1] == '/'))
            dir = dir.Left(dir.GetLength() - 1);
    }
    // The folder is optional; a caller that needs the path alone passes null.
    if (folder)
        *folder = dir;
    return path;
}

BOOL CUsinagesDoc::OnNewDocument()
{
    if (!CDocument::OnNewDocument())
        return FALSE;
    m_Started = true;
    // The cleared state here and below belongs to the previous contents. The shared slots are then
    // claimed again, as another document may have taken them in the meantime.
    m_PlacedTools.clear();
    SetCurrentUsinagesDoc(this);
    SetActiveDocument(this);
    SetOperationDocument(this);
    SetMillingDocument(this);
    m_HasOwnFile = false;
    m_HoldsImports = false;
    const CMivoSettings& s = MivoSettings();
    CString path;
    // A working folder already known is kept. Otherwise the settings give the path, and the same
    // call stores the folder in m_WorkingFolder for the next new document.
    if (!m_WorkingFolder.IsEmpty())
        path = m_WorkingFolder + "/new.usi";
    else
        path = DataFolderOfNewDocuments(&m_WorkingFolder);
    SetPathName(path, FALSE);
    MakeDisplayPens();
    // Empties the list first, so the pool added next is the sole operation.
    ResetContents();
    // The geometry pool heads the operation list.
    auto* pool = new CGeom_pool;
    pool->colour = 2;
    // GetGeomPool returns the head of this list without looking further, so the pool has to stay
    // first. It does not enter m_SortedUsinages because it is not a machining.
    m_Usinages.AddHead(pool);
    Host().AddUsinageToSideView(pool);
    Host().RefreshSideTrees();
    m_ProgramOrigin->SetStartPoint(0, 0, 0);
    m_CurrentRef = nullptr;
    m_ProgramOrigin->SetActiveFrame(nullptr);
    m_ProgramOrigin->GetAttributes().SetColor(static_cast<int>(RGB(255, 255, 0)));
    Host().SetMainTitle("Tornvale V11");
    // Line styles from the installation's file, else the one solid style.
    GetLineStyles().RemoveAll();
    {
        CFile file;
        // The files are optional. Without the styles file one continuous style is added, so the
        // list is not left empty; without the layers file the user layers stay cleared.
        if (file.Open(s.systemFilesFolder + "/conf/mivo.lin", CFile::modeRead | CFile::typeBinary)) {
            CArchive ar(&file, CArchive::load | CArchive::bNoFlushOnDelete, 4096);
            GetLineStyles().Serialize(ar);
        } else {
            GetLineStyles().AddStyle("Forts", "______________", nullptr, 0, -1);
        }
    }
    Host().FillLineStyleCombo();
    m_CurrentAttributes.SetLineStyle(-1);
    // Layers from the installation's file.
    Host().ClearUserLayers();
    {
        CFile file;
        if (file.Open(s.systemFilesFolder + "/conf/layers.ini", CFile::modeRead | CFile::typeBinary)) {
            CArchive ar(&file, CArchive::load | CArchive::bNoFlushOnDelete, 4096);
            Host().SerializeLayers(ar);
            Host().RebuildLayerRowMap();
            Host().FillLayerCombo();
        }
    }
    Host().RefreshLayers();
    // The copies go when the last one still matches the document, meaning no change has been
    // flagged since. With a change not yet copied they stay on disk.
    if (m_CopyUpToDate == 1 && !m_Autosave->FindAutosaveFile().IsEmpty())
        m_Autosave->DeleteDocumentCopies();
    // A new document has no unread part, so DoFileSave may again write to its own path.
    m_ReadWhole = true;
    m_ReadStopLine = 0;
    return TRUE;
}

void CUsinagesDoc::ResetContents()
{
    // A simulation under way ends before its operation goes.
    if (m_SimulatedUsinage)
        Host().StopSimulation();
    // Both simulation pointers are cleared before what they refer to goes: simTool points to a
    // tool of the document's table, and that table is emptied just below.
    m_SimulatedUsinage = nullptr;
    simTool = nullptr;
    footprints = false;
    m_DocTools->DeleteAll();
    // The side trees show the operations, so they are emptied before the operations are deleted.
    Host().EmptySideTrees();
    while (!m_Usinages.IsEmpty())
        delete m_Usinages.RemoveHead();
    m_SortedUsinages.RemoveAll();
    m_SimulatedUsinage = nullptr;
    // With no operation left this leaves the tool table empty, and RecomputeToolpaths then does no
    // more than show the total time, which is 0.
    UpdateToolLinks(nullptr);
    RecomputeToolpaths();
    GetLineStyles().GetPen().DeleteObject();
}

BOOL CUsinagesDoc::OnOpenDocument(LPCTSTR path)
{
    // A file is added to what the document holds. OnNewDocument runs here when there is no
    // operation yet, because the readers need the geometry pool in place.
    if (m_Usinages.IsEmpty() && !OnNewDocument())
        return FALSE;
    // A file that adds nothing leaves the document as it was, its modified flag included.
    const BOOL wasModified = IsModified();
    // Two counts are needed to tell whether a failed read added something: a .usi file adds
    // operations, while a drawing adds elements to the pool and leaves the operation count alone.
    const INT_PTR operationsBefore = m_Usinages.GetCount();
    const INT_PTR elementsBefore = GetGeomPool() && GetGeomPool()->geometry ? GetGeomPool()->geometry->GetCount() : 0;
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary)) {
        ReportSaveLoadException(path, FALSE);
        SetModifiedFlag(wasModified);
        return FALSE;
    }
    m_ReadWhole = true;
    m_ReadStopLine = 0;
    // Raised for the duration of the read, so a read that stops halfway leaves the document marked
    // as modified. The success and nothing-added cases put it right below.
    SetModifiedFlag(TRUE);
    bool document = true;
    {
        CArchive ar(&file, CArchive::load | CArchive::bNoFlushOnDelete, 4096);
        // Assumed true before reading; an importer's result or the absence of a machining header
        // turns it false.
        m_LastReadWasDocument = true;
        Serialize(ar);
        document = m_LastReadWasDocument;
        // The archive lets go of the file here, and the file is closed separately below.
        ar.Abort();
    }
    file.Close();
    if (!document) {
        const INT_PTR elementsAfter = GetGeomPool() && GetGeomPool()->geometry ? GetGeomPool()->geometry->GetCount() : 0;
        // A reader can fail after adding elements, as ImportIges does when it returns -1 with a
        // part of the drawing in the pool. The flag then stays raised, so the user is asked about
        // those elements.
        if (m_Usinages.GetCount() == operationsBefore && elementsAfter == elementsBefore)
            SetModifiedFlag(wasModified);
        return FALSE;
    }
    // An imported drawing leaves the document modified: it is not saved yet.
    if (!m_LastReadType) {
        // A null type means the file was read as a .usi document, so memory and file agree and a
        // later save may go to that file.
        SetModifiedFlag(FALSE);
        m_HasOwnFile = true;
    } else {
        m_HoldsImports = true;
    }
    return TRUE;
}

BOOL CUsinagesDoc::OnSaveDocument(LPCTSTR path)
{
    const BOOL ok = CDocument::OnSaveDocument(path);
    if (ok) {
        // The copies are deleted after a successful save. When it fails they remain, as they may
        // be the latest state on disk.
        m_HasOwnFile = true;
        m_Autosave->DeleteDocumentCopies();
        UpdateTitle();
    }
    return ok;
}

// ReportUnreadBlock clears m_ReadWhole. The null path then makes the framework ask for a name, so
// a file read in part is not overwritten by the part that was understood.
BOOL CUsinagesDoc::DoFileSave()
{
    // What could not be read is not in the document: the file it came from is kept.
    if (!m_ReadWhole)
        return DoSave(nullptr);
    return CDocument::DoFileSave();
}

void CUsinagesDoc::OnCloseDocument()
{
    // The contents and copies go before the framework's own closing, since that call may delete
    // this object and no member can be used after it.
    ResetContents();
    m_Autosave->DeleteDocumentCopies();
    CDocument::OnCloseDocument();
}

BOOL CUsinagesDoc::OnCmdMsg(UINT id)
{
    // Handles the four commands below and answers FALSE for others, which lets the framework look
    // for another handler.
    if (id == ID_OFFER_RESTORE) {
        OnOfferRestore();
        return TRUE;
    }
    if (id == ID_FILE_OPEN) {
        OnFileOpenAdd();
        return TRUE;
    }
    if (id == ID_FILE_SAVE) {
        OnFileSave();
        return TRUE;
    }
    if (id == ID_FILE_SAVE_AS) {
        OnFileSaveAs();
        return TRUE;
    }
    return FALSE;
}

void CUsinagesDoc::OnOfferRestore()
{
    // Nothing is offered unless a copy exists and a dialog function has been installed with
    // SetRestoreDialog.
    const CString copy = m_Autosave->FindAutosaveFile();
    if (!copy.IsEmpty() && g_RestoreDialog)
        g_RestoreDialog(this, copy);
}

void CUsinagesDoc::SaveTemporaryCopy(const CString& path)
{
    // The first test stops a second copy from starting while one is being written; the second
    // skips the work when nothing was flagged as changed since the last copy. The path serves to
    // form the copy's name.
    if (m_CopyBeingWritten || m_CopyUpToDate == 1)
        return;
    // WriteUsi looks at this mark and leaves the preview picture out of a temporary copy.
    m_CopyBeingWritten = 1;
    // The previous copy is set aside by its own name: another document's copy in the folder
    // (a crash's, or a second program's) is never taken for it.
    const CString previous = m_Autosave->GetDocumentCopy();
    m_Autosave->MakeAutosaveName(path);
    const CString name = CAutosave::GetCurrentCopyName();
    // The old copy is renamed, not deleted, so it is still on disk if writing the new one fails. A
    // new name "x" sets the old copy aside as "tmp_x".
    m_Autosave->RenameLatest("tmp_" + name);
    const CString aside = m_Autosave->GetDocumentCopy();
    // The plain saving of the framework: no title or path change, no purge of the copies.
    const BOOL ok = CDocument::OnSaveDocument(CAutosave::GetFolder() + "/" + name);
    if (ok) {
        // Runs once the new copy is complete. The comparison with the new name keeps the file just
        // written from being deleted when the document's copy already goes by that name.
        if (!aside.IsEmpty() && aside != name)
            DeleteFile(CAutosave::GetFolder() + "/" + aside);
        m_Autosave->SetDocumentCopy(name);
    } else if (!previous.IsEmpty()) {
        // The previous copy back under its own name.
        m_Autosave->RenameLatest(previous);
    }
    m_CopyUpToDate = 1;
    m_Autosave->savedSinceChange = 1;
    m_CopyBeingWritten = 0;
}

// ---------------------------------------------------------------------------------------------
// The element tree and the work-plane numbers

POSITION CUsinagesDoc::AddElem(CGraphicElem* e)
{
    // A null element or one already in the tree is refused with null, so an element stands in the
    // tree once and is not deleted twice when the tree is emptied.
    if (!e || m_Elems->Find(e))
        return nullptr;
    return m_Elems->AddTail(e);
}

// Takes the element off without deleting it: on true the caller owns it. Null or an element not in
// the tree gives false.
bool CUsinagesDoc::RemoveElem(CGraphicElem* e)
{
    POSITION pos = e ? m_Elems->Find(e) : nullptr;
    if (!pos)
        return false;
    m_Elems->RemoveAt(pos);
    return true;
}

void CUsinagesDoc::DeleteElem(CGraphicElem* e)
{
    if (!e)
        return;
    // The result is ignored on purpose of the next line: the element is deleted whether or not it
    // was in the tree.
    RemoveElem(e);
    delete e;
}

void CUsinagesDoc::DeleteAllElems() { m_Elems->DeleteAll(); }
void CUsinagesDoc::RemoveAllElems() { m_Elems->RemoveAll(); }

void CUsinagesDoc::DeleteListNodeAt(POSITION pos)
{
    if (!pos)
        return;
    // The element is fetched before RemoveAt, after which the position can no longer be used. The
    // position has to belong to this tree.
    CGraphicElem* e = m_Elems->GetAt(pos);
    m_Elems->RemoveAt(pos);
    delete e;
}

void CUsinagesDoc::ResetElemNumbers()
{
    m_ElemNumbers.clear();
    // Number 0 stands for the default work plane, so numbers given while a file is read or written
    // start behind it. Serialize resets the table before and after each pass.
    m_ElemNumbers.push_back(m_DefaultRef.get());
    m_DefaultRef->SetNumber(0);
}

int CUsinagesDoc::AddElemNum(CGraphicElem* e)
{
    // An element that is not a work plane still takes a slot, holding null, so the numbers of the
    // elements after it stay in step.
    auto* ref = dynamic_cast<CReferentiel*>(e);
    m_ElemNumbers.push_back(ref);
    return static_cast<int>(m_ElemNumbers.size());
}

CReferentiel* CUsinagesDoc::GetElemByNum(int num)
{
    // A slot in range may hold null, which is returned without a report. An out-of-range number
    // gives null as well, but with a box for the first three cases, so a damaged file does not
    // produce an endless row of boxes.
    if (num >= 0 && num < static_cast<int>(m_ElemNumbers.size()))
        return m_ElemNumbers[num];
    if (g_InternalErrors < 3) {
        ++g_InternalErrors;
        CString text;
        text.Format("Erreur interne dans le fichier .\\usinagesDoc ligne %d", 795);
        AfxMessageBox(text, MB_OK | MB_ICONSTOP);
        std::fprintf(stderr, "dans le fichier .\\usinagesDoc ligne %d\n", 795);
    }
    return nullptr;
}

CReferentiel* CUsinagesDoc::GetDefaultRef() { return m_DefaultRef.get(); }
CReferentiel* CUsinagesDoc::GetCurrentRef() { return m_CurrentRef; }

void CUsinagesDoc::SetCurrentRef(CReferentiel* ref)
{
    // The program origin follows the active plane, so both are changed together here; null means
    // no active plane.
    m_CurrentRef = ref;
    m_ProgramOrigin->SetActiveFrame(ref);
}

namespace {

CString NextCopyName(const CString& n)
{
    // Looks for the first "_COPY" in the name. "A" becomes "A_COPY", then "A_COPY2", then
    // "A_COPY3".
    const int at = n.Find("_COPY");
    if (at < 0)
        return n + "_COPY";
    // The marker is five characters long, so this is the place where a number may follow. For
    // "A_COPY" it equals the length, and a "2" is appended.
    const int after = at + 5;
    if (after >= n.GetLength())
        return n + "2";
    const CString rest = n.Mid(after);
    if (rest[0] >= '0' && rest[0] <= '9') {
        CString out;
        // The number is read up to the first non-digit and raised by one, and the text behind it
        // is dropped: "A_COPY9" gives "A_COPY10" and "A_COPY3b" gives "A_COPY4".
        out.Format("%s%d", n.Left(after).GetString(), std::atoi(rest.GetString()) + 1);
        return out;
    }
    // Text without a leading digit is kept behind the new number: "A_COPYb" gives "A_COPY2b".
    return n + "2" + rest;
}

}  // namespace

void CUsinagesDoc::DuplicateName(CString& name)
{
    // The result differs from the name passed in even if no plane uses that name. Without a pool
    // there is nothing to compare with and the first candidate is taken.
    CString candidate = NextCopyName(name);
    COneUsinage* pool = GetGeomPool();
    if (!pool || !pool->geometry) {
        name = candidate;
        return;
    }
    // At most one pass per work plane: each match derives a new candidate from its name.
    for (int guard = 0; guard <= pool->geometry->GetCount() + 1; ++guard) {
        CReferentiel* clash = nullptr;
        // Ends at the first plane bearing the candidate. With planes "A" and "A_COPY", duplicating
        // "A" tries "A_COPY", meets the clash, derives "A_COPY2" from it and finds that free on
        // the next pass.
        for (POSITION pos = pool->geometry->GetHeadPosition(); pos && !clash;) {
            auto* plane = dynamic_cast<CReferentiel*>(pool->geometry->GetNext(pos));
            if (plane && plane->GetDefinition().m_Name == candidate)
                clash = plane;
        }
        if (!clash)
            break;
        candidate = NextCopyName(clash->GetDefinition().m_Name);
    }
    name = candidate;
}

// ---------------------------------------------------------------------------------------------
// Finders

CGrElemTree* CUsinagesDoc::PoolGeometry() const
{
    COneUsinage* pool = GetGeomPool();
    return pool ? pool->geometry : nullptr;
}

COneUsinage* CUsinagesDoc::GetGeomPool() const
{
    // Relies on OnNewDocument placing the pool at the head and AddUsinage appending at the tail.
    // Before the first new document the list is empty and the answer is null.
    return m_Usinages.IsEmpty() ? nullptr : m_Usinages.GetHead();
}

COneUsinage* CUsinagesDoc::FindGroupHead(int group) const
{
    // Returns the first geometry item of the group in list order; FindUsinageByGroup accepts the
    // group's first operation of either sort.
    for (POSITION pos = m_Usinages.GetHeadPosition(); pos;) {
        COneUsinage* op = m_Usinages.GetNext(pos);
        if (op->group == group && op->IsGeometryItem())
            return op;
    }
    return nullptr;
}

COneUsinage* CUsinagesDoc::FindUsinageByGroup(int group) const
{
    for (POSITION pos = m_Usinages.GetHeadPosition(); pos;) {
        COneUsinage* op = m_Usinages.GetNext(pos);
        if (op->group == group)
            return op;
    }
    return nullptr;
}

COneUsinage* CUsinagesDoc::FindUsinageByDef(const CDefUsi* def) const
{
    // A dependent machining shares its definition with the one it repeats, so several operations
    // can match; the first in list order is returned.
    for (POSITION pos = m_Usinages.GetHeadPosition(); pos;) {
        COneUsinage* op = m_Usinages.GetNext(pos);
        if (op->GetDefUsi() == def)
            return op;
    }
    return nullptr;
}

int CUsinagesDoc::GetNewGroupNumber() const
{
    if (m_Usinages.IsEmpty())
        return 0;
    // Groups 0, 3 and 5 give 6: gaps are not filled. Starting from the lowest int lets negative
    // groups count too, so a list holding just group -1 gives 0.
    int highest = INT_MIN;
    for (POSITION pos = m_Usinages.GetHeadPosition(); pos;)
        highest = std::max(highest, m_Usinages.GetNext(pos)->group);
    return highest + 1;
}

void CUsinagesDoc::AddUsinage(COneUsinage* op)
{
    // The document owns the operation from here on. Appending keeps the pool at the head, and the
    // new operation comes last in the machining order.
    m_Usinages.AddTail(op);
    m_SortedUsinages.AddTail(op);
    Host().AddUsinageToSideView(op);
}

void CUsinagesDoc::ShowInSidePanel(COneUsinage* op)
{
    Host().AddUsinageToSideView(op);
}

void CUsinagesDoc::RenameOrigin(const CString& oldName, const CString& newName)
{
    for (POSITION pos = m_Usinages.GetHeadPosition(); pos;) {
        COneUsinage* op = m_Usinages.GetNext(pos);
        // A fresh string for each operation, so a name left from the previous one cannot cause a
        // match. The comparison is on the whole name.
        CString name;
        op->GetOriginName(&name);
        if (name == oldName)
            op->SetOriginName(newName);
    }
}

void CUsinagesDoc::GetBoundingBox(CVector& min, CVector& max, CVector windowMin, CVector windowMax)
{
    // The corners start crossed, and if no operation contributes they stay so: a caller can
    // recognise an empty box by min being greater than max.
    min.Set(1e12, 1e12, 1e12);
    max.Set(-1e12, -1e12, -1e12);
    for (POSITION pos = m_Usinages.GetHeadPosition(); pos;) {
        CVector lo(1e12, 1e12, 1e12), hi(-1e12, -1e12, -1e12);
        m_Usinages.GetNext(pos)->GetExtentsInFrame(&lo, &hi, windowMin, windowMax);
        // An operation that contributes nothing leaves its corners crossed.
        if (lo.x > hi.x || lo.y > hi.y || lo.z > hi.z)
            continue;
        min.Set(std::min(min.x, lo.x), std::min(min.y, lo.y), std::min(min.z, lo.z));
        max.Set(std::max(max.x, hi.x), std::max(max.y, hi.y), std::max(max.z, hi.z));
    }
}

// ---- What the operations reach of the document.

void CUsinagesDoc::GetBoundingBox(CVector* min, CVector* max)
{
    // The window is as wide as the starting corners, so it does not cut the box of a drawing
    // within that range.
    GetBoundingBox(*min, *max, CVector(-1e12, -1e12, -1e12), CVector(1e12, 1e12, 1e12));
}

void CUsinagesDoc::RemoveUsinage(COneUsinage* op)
{
    // The operation is taken off the lists but not deleted; the caller deletes it or keeps it. The
    // lists are searched separately, since the geometry pool, for one, stands in m_Usinages alone.
    if (POSITION pos = m_Usinages.Find(op))
        m_Usinages.RemoveAt(pos);
    if (POSITION pos = m_SortedUsinages.Find(op))
        m_SortedUsinages.RemoveAt(pos);
    Host().RefreshSideTrees();
}

void CUsinagesDoc::UpdateReferentials()
{
    COneUsinage* pool = GetGeomPool();
    if (!pool || !pool->geometry)
        return;
    for (POSITION pos = pool->geometry->GetHeadPosition(); pos;) {
        auto* plane = dynamic_cast<CReferentiel*>(pool->geometry->GetNext(pos));
        if (!plane)
            continue;
        // The steps build on each other: the definition's frame, the matrix made from it, then the
        // plane's own matrices refreshed after that matrix has been set.
        CDialogReferentiel& def = plane->GetDefinition();
        def.ComputeFrame(nullptr, nullptr);
        CMatrix44 m;
        def.ComputeMatrix(m);
        plane->SetDefinitionMatrix(m);
        plane->UpdateMatrices();
    }
}

void CUsinagesDoc::ReloadTools()
{
    // The simulation stops first because the tool shapes it shows are cleared next. The shapes of
    // the whole table are cleared before an operation is updated, so no update meets the old shape
    // of another tool.
    if (m_SimulatedUsinage)
        Host().StopSimulation();
    for (int i = 0; i < m_DocTools->GetCount(); ++i)
        if (CTool* tool = m_DocTools->GetTool(i))
            Tool_Clear_Shape(*tool);
    for (POSITION pos = m_SortedUsinages.GetHeadPosition(); pos;)
        m_SortedUsinages.GetNext(pos)->UpdateAfterEdit();
}

// ---------------------------------------------------------------------------------------------
// Position and feed

void CUsinagesDoc::SetCurrentPosition(double x, double y, double z)
{
    // An unset coordinate keeps its current value: from (1, 2, 3), a call with just y set to 5
    // gives (1, 5, 3).
    if (!IsUnsetCoord(x))
        m_CurrentPosition.x = x;
    if (!IsUnsetCoord(y))
        m_CurrentPosition.y = y;
    if (!IsUnsetCoord(z))
        m_CurrentPosition.z = z;
}

void CUsinagesDoc::SetCurrentFeed(double feed)
{
    // The minimum is passed on ahead of the feed itself, so a change of m_Meca after construction
    // is taken into account.
    SetMinimumFeed(m_Meca.min_feed_rate);
    CDocDrawState::SetCurrentFeed(feed);
}

// ---------------------------------------------------------------------------------------------
// Interfaces

int CUsinagesDoc::GetGroupRenumbering(const int** oldGroups, const int** newGroups) const
{
    // This document has no renumbering to offer: the tables are null and the count is 0. Either
    // pointer may be null when the caller does not want that table.
    if (oldGroups)
        *oldGroups = nullptr;
    if (newGroups)
        *newGroups = nullptr;
    return 0;
}

bool CUsinagesDoc::HasMainWindow() const { return g_Host != nullptr; }

void CUsinagesDoc::GetScreenMatrix(CMatrix44& m) { Host().GetScreenMatrix(m); }

void CUsinagesDoc::FindElements(CPoint point, const CMatrix44& screen, int pickDistance, CGraphicElemList& found)
{
    Host().FindElements(point, screen, pickDistance, found);
}

void CUsinagesDoc::ShowMachiningTime(double minutes) { Host().ShowMachiningTime(minutes); }

void CUsinagesDoc::DrawElemInActiveView(CGraphicElem* e, int pen) { Host().DrawElemInActiveView(e, pen); }

bool CUsinagesDoc::IsTurningProfileMode() const { return Host().IsTurningProfileMode(); }

int CUsinagesDoc::CreateMachiningProfile(CGrElemTree* elements, const CProfileSheetData& sheet)
{
    return Profile_Create_From_Chain(elements, sheet.state, sheet.kind, sheet.a.GetValue(), sheet.d.GetValue(),
                              sheet.x.GetValue(), sheet.y.GetValue(), sheet.z.GetValue());
}

void CUsinagesDoc::ReportFileError(const char* path, bool saving)
{
    ReportSaveLoadException(path, saving ? TRUE : FALSE);
}

CString CUsinagesDoc::GetDataFolder() const { return MivoSettings().systemFilesFolder; }
CPen* CUsinagesDoc::GetFirstToolPen() { return &GetToolOutlinePen(); }
CPen* CUsinagesDoc::GetSecondToolPen() { return &GetLightGreenPen(); }

// ---------------------------------------------------------------------------------------------
// Tool-path chaining and machining time

int CUsinagesDoc::MergeUserLayer(const CString& name, int colour, int status)
{
    CDocumentHost* host = GetDocumentHost();
    // Without a host there is no layer to add to, and -1 tells the importer so.
    return host ? host->AddImportedLayer(name.GetString(), colour, status != 0) : -1;
}

void CUsinagesDoc::RefreshLayers(bool shown)
{
    CDocumentHost* host = GetDocumentHost();
    if (!host)
        return;
    // The row map is rebuilt even when nothing is to be shown, while the combos and the display
    // are refreshed on request.
    host->RebuildLayerRowMap();
    if (!shown)
        return;
    host->FillLayerCombo();
    host->FillLineStyleCombo();
    host->RefreshLayers();
}

int CUsinagesDoc::RecomputeToolpaths()
{
    // The openings are made again: a simulation playing one of them ends first.
    if (m_SimulatedUsinage)
        Host().StopSimulation();
    if (!m_SortedUsinages.IsEmpty()) {
        // Set to 1 while moves are chained and back to 0 around RebuildOpening and GetPathEnd, and
        // left at 0 when the loop is done.
        ResolveMoves = 1;
        const CVector O = m_ProgramOrigin->GetPosition();
        // The start is the machine's start offset measured from the program origin: origin (10, 0,
        // 0) with start (0, 0, 50) gives (10, 0, 50).
        const CVector S(O.x + m_Meca.start_X, O.y + m_Meca.start_Y, O.z + m_Meca.start_Z);
        SetCurrentPosition(S.x, S.y, S.z);
        SetGlobalOrigin(S.x, S.y, S.z);
        CVector R;
        // R keeps the global origin as it was stored, to be put back after each operation.
        GetGlobalOrigin(R.x, R.y, R.z);
        // P is the running position: where the tool stands when the next operation begins.
        CVector P = S;
        for (POSITION pos = m_SortedUsinages.GetHeadPosition(); pos;) {
            COneUsinage* op = m_SortedUsinages.GetNext(pos);
            SetCurrentFeed(0.12345);
            ResolveMoves = 0;
            // The opening is rebuilt before linking, because RelinkPath below sets the start
            // points of the moves it finds in linkMoves.
            op->RebuildOpening();
            ResolveMoves = 1;
            if (op->state == 1) {
                // An operation in state 1 is linked from the origin with a throwaway position. P
                // does not change, so the next operation starts where the last one in another
                // state ended.
                CVector copy = R;
                RelinkPath(&op->linkMoves, op, copy);
                if (op->GetKind() == 12)
                    RelinkPath(op->path, op, copy);
            } else {
                // P is passed by reference and leaves the call at the end of the linking moves.
                // For kind 12 the operation's own path is chained on from there.
                RelinkPath(&op->linkMoves, op, P);
                if (op->GetKind() == 12)
                    RelinkPath(op->path, op, P);
                ResolveMoves = 0;
                double x, y, z;
                // The end of the cutting path, when there is one, replaces the end of the linking
                // moves. It is given without the placement of a dependent operation, which is
                // therefore applied before the next operation starts from it.
                if (op->GetPathEnd(&x, &y, &z)) {
                    P.Set(x, y, z);
                    if (op->dependence != 0)
                        P.Transform(op->placement);
                }
                ResolveMoves = 1;
            }
            // RelinkPath can leave a global origin turned by the table moves it met, so the common
            // one is put back for the next operation.
            SetGlobalOrigin(R.x, R.y, R.z);
        }
        ResolveMoves = 0;
    }
    // Also reached with no operation, so the display falls back to 0 after the contents are
    // cleared.
    Host().ShowMachiningTime(GetTotalMachiningTime());
    return 0;
}

void CUsinagesDoc::RelinkPath(CGrElemTree* list, COneUsinage* op, CVector& position)
{
    if (!list)
        return;
    // F is the frame of the work plane in force and changes as the list is walked; M is the
    // placement of a dependent operation and stays fixed. For an independent operation M keeps its
    // default value.
    CMatrix44 F;
    CMatrix44 M;
    if (op && op->dependence != 0)
        M = op->placement;
    CMatrix44 Mi = M;
    Mi.Invert();
    double mx, my, mz;
    Mi.GetTranslation(&mx, &my, &mz);
    CVector R;
    GetGlobalOrigin(R.x, R.y, R.z);
    // Filled by a record of kind 26 and used by a later one of kind 28 or 37, so the order of the
    // list matters. Before such a record the values are 0.
    double tableValue = 0;
    CVector tablePos(0, 0, 0);
    for (POSITION pos = list->GetHeadPosition(); pos;) {
        CGraphicElem* e = list->GetNext(pos);
        if (auto* tech = dynamic_cast<CTech_infos_type*>(e)) {
            const int kind = tech->GetKind();
            if (kind == 26) {
                tableValue = tech->GetValue();
                tablePos = tech->GetPosition();
            } else if (kind == 27) {
                CReferentiel* plane = tech->GetLinkedFrame();
                // A plane change without a plane is passed over and F stays in force.
                if (!plane)
                    continue;
                // F first receives the plane's rotary matrix, used to turn the origin R, and is
                // then overwritten with the plane's own frame. The two lines around the transform
                // cannot be swapped.
                plane->GetDefinition().ApplyRotaryAngles(F, nullptr);
                R.Transform(F);
                F = plane->GetLocalToWorld();
            } else if (kind == 28 || kind == 37) {
                CMatrix44 C;
                // The arguments are differences between stored values: with tableValue 10 and
                // tablePos (20, 40, 50) they are 40 - 10 = 30 and 50 - 20 = 30. The inverse of the
                // resulting matrix is then applied.
                ApplyRotaryAxes(C, nullptr, tablePos.y - tableValue, tablePos.z - tablePos.x);
                C.Invert();
                R.Transform(C);
                // The position is turned along with the origin, so the next move starts from where
                // the tool stands once the table has turned.
                position.Transform(C);
                CReferentiel* plane = tech->GetLinkedFrame();
                // Without a plane, F returns to the default matrix it had at the start of the
                // walk.
                F = plane ? plane->GetLocalToWorld() : CMatrix44();
            }
            continue;
        }
        // Elements other than moves leave the position unchanged.
        auto* move = dynamic_cast<CGoto_type*>(e);
        if (!move)
            continue;
        // The running position is kept in common coordinates, while the move stores its points in
        // the plane's frame. The inverse of F brings the position, and the origin with it, into
        // that frame.
        CMatrix44 Fi = F;
        Fi.Invert();
        CVector p = position;
        p.Transform(Fi);
        CVector ref = R;
        ref.Transform(Fi);
        ref.Set(ref.x + mx, ref.y + my, ref.z + mz);
        // The shifted origin is in place before the move is given its start and asked for its end,
        // and the common one returns once the move is done.
        SetGlobalOrigin(ref.x, ref.y, ref.z);
        if (op && op->dependence != 0)
            p.Transform(Mi);
        // The start is stored before the end is read back into the same variable; the end is then
        // taken out of the plane's frame through F and, for a dependent operation, through M.
        move->SetStartPoint(p.x, p.y, p.z);
        move->GetEndPoint(p.x, p.y, p.z);
        p.Transform(F);
        if (op && op->dependence != 0)
            p.Transform(M);
        // The end of this move is the start of the next: with default matrices, a move ending at
        // (5, 0, 0) gives the next one that start.
        position = p;
        SetGlobalOrigin(R.x, R.y, R.z);
        SetCurrentPosition(position.x, position.y, position.z);
    }
    SetGlobalOrigin(R.x, R.y, R.z);
}

double CUsinagesDoc::GetTotalMachiningTime()
{
    double total = 0;
    int last = -1;
    for (POSITION pos = m_SortedUsinages.GetHeadPosition(); pos;) {
        COneUsinage* op = m_SortedUsinages.GetNext(pos);
        // Operations in a state other than 0 add no time, and they do not count as a tool change
        // either.
        if (op->state != 0)
            continue;
        const int t = op->GetToolIndex();
        // The first tool is taken as already mounted. With tools 2, 2, 5, 2 and a change of 30
        // seconds, two changes are counted, 60 / 60 = 1 minute on top of the machining times.
        if (t != last && last != -1)
            total += m_Meca.tool_chge_time / 60.0;
        last = t;
        total += op->GetMachiningTime();
    }
    return total;
}

bool CUsinagesDoc::LinkHitsParts(const CVector& a, const CVector& b)
{
    // Points closer than 0.0005 are taken as the same point, and no link is tested between them.
    if (a.Dist(b) < 0.0005)
        return false;
    for (POSITION pos = m_Usinages.GetHeadPosition(); pos;) {
        COneUsinage* op = m_Usinages.GetNext(pos);
        const int kind = op->GetKind();
        if (!op->IsGeometryItem() || kind == 7 || kind == 12)
            continue;
        // Fresh copies for each item, because the points are taken into that item's own plane,
        // where its geometry is tested.
        CVector A = a, B = b;
        if (CReferentiel* plane = op->attributes.GetReferential()) {
            A.Transform(plane->GetWorldToLocal());
            B.Transform(plane->GetWorldToLocal());
        }
        if (kind == 5 || kind == 6) {
            // For these two kinds, an item read from a file is tested if the file's path contains
            // "formes"; an item without a source file is tested as well.
            const CString source = op->GetSourceFileName();
            if (!source.IsEmpty() && source.Find("formes") < 0)
                continue;
        }
        if (op->SegmentHitsGeometry(A, B))
            return true;
    }
    return false;
}

void CUsinagesDoc::UpdateToolLinks(CTypedPtrList<CPtrList, CDefUsi*>* definitions)
{
    CToolListPage& T = *m_DocTools;
    // With a list, its tools are found or added and the table keeps its other tools. Without one,
    // the table is rebuilt from the operations, which drops tools no longer used.
    if (definitions) {
        for (POSITION pos = definitions->GetHeadPosition(); pos;) {
            CDefUsi* def = definitions->GetNext(pos);
            if (def)
                def->tool_index = T.FindOrAdd(def->GetTool());
        }
        return;
    }
    // The simulation's tool in the spindle is a tool of the table: it is found again in the
    // table rebuilt (none when no operation uses it any more).
    std::unique_ptr<CTool> spindle;
    // The tool is copied by value before DeleteAll, because simTool points to an object that this
    // call deletes.
    if (simTool) {
        spindle = std::make_unique<CTool>();
        Tool_Copy(*simTool, *spindle);
        simTool = nullptr;
    }
    T.DeleteAll();
    for (POSITION pos = m_Usinages.GetHeadPosition(); pos;) {
        COneUsinage* op = m_Usinages.GetNext(pos);
        if (CDefUsi* def = op->GetDefUsi())
            def->tool_index = T.FindOrAdd(def->GetTool());
    }
    // The first tool equal to the copy becomes the spindle tool again. If none is equal, simTool
    // stays null.
    for (int i = 0; spindle && i < T.GetCount() && !simTool; ++i)
        if (CTool* t = T.GetTool(i); t && Tool_Equal(*t, *spindle))
            simTool = t;
}

void CUsinagesDoc::GetDefinitions(CTypedPtrList<CPtrList, CDefUsi*>& definitions) const
{
    for (POSITION pos = m_Usinages.GetHeadPosition(); pos;) {
        COneUsinage* op = m_Usinages.GetNext(pos);
        // The definitions are appended in operation order to whatever the caller's list holds
        // already.
        CDefUsi* def = op ? op->GetDefUsi() : nullptr;
        // A dependent machining shares the definition of the one it repeats.
        if (def && !definitions.Find(def))
            definitions.AddTail(def);
    }
}

// ---------------------------------------------------------------------------------------------
// The .usi file

void CUsinagesDoc::Serialize(CArchive& ar)
{
    // Element numbers and tool indexes have a meaning within one pass over one file. They are
    // reset before it, so nothing from an interrupted pass is used, and again after it.
    ResetElemNumbers();
    m_ToolIndexes.clear();
    m_IndexArray2.clear();
    if (ar.IsStoring()) {
        WriteUsi(ar);
    } else {
        CFile* f = ar.GetFile();
        // An archive without a file gives an empty name, so the readers that open the file by its
        // path have nothing to open.
        ReadUsi(ar, f ? f->GetFilePath() : CString());
    }
    ResetElemNumbers();
    m_ToolIndexes.clear();
    m_IndexArray2.clear();
}

void CUsinagesDoc::WriteUsi(CArchive& ar)
{
    // The reader takes the version from the last three characters of this line and ignores lines
    // that come before it, so it has to be written first.
    ar.WriteString("Mivo MACHINING FILE V1.1\n");
    if (!m_CopyBeingWritten) {
        CMemFile image;
        Host().RenderPreview(image, 350, 350);
        const ULONGLONG n = image.GetLength();
        // ReadUsiLines refuses a length above 32 bits, so a picture of that size is left out
        // altogether.
        if (n < 0xFFFFFFFFULL) {
            ar.WriteString("<PREVIEW_DATA version=\"1.0\">\n");
            // The length is written low byte first, whatever the processor: 300 is 1 * 256 + 44
            // and gives the bytes 44, 1 and six zeros. The reader puts it together in the same
            // order.
            unsigned char len[8];
            for (int i = 0; i < 8; ++i)
                len[i] = static_cast<unsigned char>(n >> (8 * i));
            ar.Write(len, 8);
            image.SeekToBegin();
            char buf[1024];
            for (ULONGLONG done = 0; done < n;) {
                const UINT got = image.Read(buf, sizeof buf);
                if (got == 0)
                    break;
                ar.Write(buf, got);
                done += got;
            }
            // The newline in front ends the binary data, so the reader can step over the rest with
            // two line reads: the empty remainder and the closing tag.
            ar.WriteString("\n</PREVIEW_DATA>\n");
        }
    }
    // Without a host an empty layer block is written, which keeps the shape of the file the same;
    // the reader skips up to its closing tag.
    if (g_Host) {
        g_Host->SerializeLayers(ar);
    } else {
        ar.WriteString("<Layers_Definitions>\n <VERSION = \"1.0\" />\n</Layers_Definitions>\n");
    }
    GetLineStyles().Serialize(ar);
    ToolList_Serialize(ar, FALSE, m_DocTools.get(), nullptr);
    CString line;
    line.Format("<Machine Active=\"%d\"/>\n", m_Machine.number);
    ar.WriteString(line);
    // An operation being simulated is stored in its normal state.
    BYTE savedState = 0;
    // The state is changed in the operation itself for the time of the writing and put back after
    // the loop.
    if (m_SimulatedUsinage) {
        savedState = m_SimulatedUsinage->state;
        m_SimulatedUsinage->state = 0;
    }
    for (POSITION pos = m_Usinages.GetHeadPosition(); pos;)
        m_Usinages.GetNext(pos)->Serialize(ar);
    if (m_SimulatedUsinage)
        m_SimulatedUsinage->state = savedState;
    for (POSITION pos = m_SavedViews.GetHeadPosition(); pos;)
        m_SavedViews.GetNext(pos)->Serialize(ar);
    const CVector& o = m_ProgramOrigin->GetPosition();
    line.Format("<PP_Origin X=\"%f\" Y=\"%f\" Z=\"%f\"/>\n", o.x, o.y, o.z);
    ar.WriteString(line);
    ar.WriteString("<sort order v=1.0>\n");
    line = "<operation index=";
    for (POSITION pos = m_SortedUsinages.GetHeadPosition(); pos;) {
        // The order is stored as positions in m_Usinages, where the pool is 0. With pool, A, B in
        // that list and the order B, A, the line is "<operation index= 2 1>".
        COneUsinage* op = m_SortedUsinages.GetNext(pos);
        int index = 0;
        for (POSITION p = m_Usinages.GetHeadPosition(); p; ++index)
            if (m_Usinages.GetNext(p) == op)
                break;
        CString n;
        n.Format(" %d", index);
        line += n;
    }
    line += ">\n";
    ar.WriteString(line);
    ar.WriteString("</sort order v=1.0>\n");
}

void CUsinagesDoc::ReportUnreadBlock(const CString& name, int line, const char* what)
{
    // The first unread place is the one remembered, while a box is shown for each. Clearing
    // m_ReadWhole is what makes DoFileSave ask for another name.
    if (m_ReadWhole) {
        m_ReadWhole = false;
        m_ReadStopLine = line;
    }
    CString text;
    text.Format(Cp("Le fichier %s n'a pas pu être lu en entier : %s à la ligne %d.\n"
                   "Le document devra être enregistré sous un autre nom.").GetString(),
                name.GetString(), what, line);
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

// The moves of an ISO program as drawing elements: linear moves become segments, arcs three-point
// arcs, arcs that change the coordinate along their plane's normal splines; rapid moves only move.
int CUsinagesDoc::ImportIsoProgram(const CString& path)
{
    // The report is shown on failure as well as on success. A document without a pool takes the
    // same way out as a file that cannot be opened, with -1.
    CImportReport report;
    report.Reset(path.GetString());
    CGrElemTree* pool = PoolGeometry();
    FILE* program = pool ? std::fopen(path.GetString(), "rb") : nullptr;
    if (!program) {
        report.Fail(IMPORT_CANNOT_OPEN);
        ImportReport_Show(report);
        return -1;
    }
    GcodeState state;
    state.report = &report;
    // The start point of the next move. The program is followed from (0, 0, 0), and s moves on
    // with the rapid moves too, which add no element.
    CVector s(0, 0, 0);
    int added = 0;
    // The pool owns an element as soon as it is added, and the count feeds both the report and the
    // returned value.
    auto add = [&](CGraphicElem* e) {
        pool->AddTail(e);
        ++added;
    };
    std::string line;
    while (!state.stopped && GcodeReadLine(program, &line)) {
        GcodeTokenList tokens;
        GcodeTokenizeLine(tokens, line.c_str());
        GcodeInterpretBlock(tokens, state, program);
        const CVector t = GcodeTargetPosition(s, state);
        switch (state.motion) {
        case GC_G92:
            // The block moves nothing: s is unchanged, and following blocks that give no motion of
            // their own are read as linear moves.
            state.motion = GC_G1;
            break;
        case GC_G0:
            s = t;
            break;
        case GC_G1:
            // A block without a coordinate word, or a move of 0.0005 or less, adds no segment.
            if (GcodeAnyWordSet(state) && s.Dist(t) > 0.0005)
                add(new CSegment_type(s, t));
            s = t;
            break;
        case GC_G2:
        case GC_G3: {
            const CVector n = GcodePlaneNormal(state);
            CVector e = t;
            // True when start and end differ along the plane's normal, so the move climbs while it
            // turns.
            const bool helix = std::fabs(s.Dot(n) - t.Dot(n)) > 0;
            // Brings the end down to the level of the start, for the centre to be found in one
            // plane. With normal (0, 0, 1), start (10, 0, 0) and target (0, 10, -5), e is (0, 10,
            // 0).
            if (helix)
                e = t - n * (t.Dot(n) - s.Dot(n));
            const CVector o(0, 0, 0);
            // Compared with squared distances: 2.5e-7 is 0.0005 times 0.0005.
            const double near = 2.5e-7;
            if (s.Dist2(e) <= near && s.Dist2(o) <= near)
                break;
            bool invalid = false;
            const CVector c = GcodeArcCenter(state, s, e, &invalid);
            // An arc without a valid centre adds nothing, yet s still moves to the target so the
            // following moves start in the right place.
            if (!invalid) {
                const signed char sense = state.motion == GC_G2 ? -1 : 1;
                if (helix) {
                    add(new CSpline_type(s, t, sense, c));
                } else {
                    // Finds the middle point of the arc on the line through the centre square to
                    // the chord. From (10, 0, 0) to (0, 10, 0) about the origin with normal z, u
                    // is (0.707, 0.707, 0): G3 passes through (7.07, 7.07, 0) and G2 through the
                    // opposite point, the long way round.
                    CVector u = n.Cross(s - e);
                    u.Normalize();
                    const double r = (c - s).Length();
                    const CVector m = sense < 0 ? c - u * r : c + u * r;
                    if (CGeometrie* arc = Elem_From_3Points(s, m, e))
                        add(arc);
                }
            }
            s = t;
            break;
        }
        default:
            break;
        }
    }
    std::fclose(program);
    report.m_Elements = added;
    ImportReport_Show(report);
    // A program that adds nothing does not mark the document as changed.
    if (added > 0)
        SetModifiedFlag(TRUE);
    UpdateAllViews(nullptr);
    return added;
}

int CUsinagesDoc::ImportIges(const CString& path)
{
    CImportReport report;
    // The elements are gathered in a tree of their own, so overlaps are looked for among them and
    // not against the drawing already there.
    CGrElemTree read;
    CGrElemTree* pool = PoolGeometry();
    const bool ok = ReadIgesFile(path.GetString(), &read, &report) && pool;
    if (!pool)
        DeleteElems(&read);
    else
        Chain_Check_Overlap_3D(read);
    // Counted after the overlap check, so merged elements are not included.
    const int added = pool ? read.GetCount() : 0;
    if (pool)
        pool->AddTailList(&read);
    // The pool holds these elements now; the temporary tree lets go of them without deleting them.
    read.RemoveAll();
    ImportReport_Show(report);
    if (added > 0) {
        SetModifiedFlag(TRUE);
        if (g_Host)
            g_Host->PostZoomAll();
        UpdateAllViews(nullptr);
    }
    // A file read in part returns -1 although its elements stay in the pool; OnOpenDocument
    // notices them by its element count.
    return ok ? added : -1;
}

int CUsinagesDoc::ImportDxf(const CString& path)
{
    CDxfImport import;
    // The result is kept for the end and does not stop the import, so the elements gathered before
    // a failure still reach the pool.
    const bool read = ReadDxfFile(&import, path.GetString()) == 1;
    CGrElemTree* pool = PoolGeometry();
    if (!pool) {
        // With no pool to take them over, the elements read so far are deleted here.
        DeleteElems(&import.m_Elements);
        return -1;
    }
    // Elements drawn over each other are merged before they join the drawing.
    Chain_Check_Overlap_3D(import.m_Elements);
    // Done before the elements join the pool, while the import still holds them.
    MergeDxfLayersAndStyles(import);
    // Into an empty drawing the pool's index is packed at once.
    const int added = import.m_Elements.GetCount();
    pool->AddTailList(&import.m_Elements);
    import.m_Elements.RemoveAll();
    ImportReport_Show(import.m_Report);
    if (added > 0) {
        SetModifiedFlag(TRUE);
        Host().PostZoomAll();
        UpdateAllViews(nullptr);
    }
    // Unlike ImportIges, a failed reading that still gave elements counts as a success; -1 is
    // returned when it gave none.
    return read || added > 0 ? added : -1;
}

void CUsinagesDoc::ReadUsi(CArchive& ar, const CString& name)
{
    // The table of file kinds chooses the reader: by the name, first kind first, else by the
    // file's first bytes; any other file is read as a machining document. A drawing that was
    // read opens like a document (named after it, with ".usi").
    m_LastReadType = FileTypeToOpen(name.GetString());
    // A null type, meaning no known kind, leads to the machining document. OnOpenDocument uses the
    // same member to decide whether the file is the document's own.
    if (!m_LastReadType) {
        ReadUsiDocument(ar, name);
        return;
    }
    // The table stores member functions of the CFileTypeReader base, so the call goes through a
    // reference to that base and lands in one of the small readers below.
    CFileTypeReader& readers = *this;
    m_LastReadWasDocument = (readers.*(m_LastReadType->read))(ar, name);
}

// Zero elements still counts as read; a negative result is the failure. The readers that take a
// path open the file themselves, while those for SKP and STEP consume the archive.
bool CUsinagesDoc::ReadIso(CArchive&, const CString& path) { return ImportIsoProgram(path) >= 0; }
bool CUsinagesDoc::ReadImage(CArchive&, const CString& path) { return ImportImage(path); }
bool CUsinagesDoc::Read3dm(CArchive&, const CString& path) { return Import3dm(path) >= 0; }
bool CUsinagesDoc::ReadSkp(CArchive& ar, const CString&) { return ImportSkp(ar); }
bool CUsinagesDoc::ReadStep(CArchive& ar, const CString&) { return ImportStep(ar); }
bool CUsinagesDoc::ReadIges(CArchive&, const CString& path) { return ImportIges(path) >= 0; }
bool CUsinagesDoc::ReadDxf(CArchive&, const CString& path) { return ImportDxf(path) >= 0; }
bool CUsinagesDoc::ReadMeshes(CArchive&, const CString& path) { return ImportMeshes(path); }

void CUsinagesDoc::ReadUsiDocument(CArchive& ar, const CString& name)
{
    CFile* f = ar.GetFile();
    // The group tables hold only the groups of this read.
    groupsRead.clear();
    groupsGiven.clear();
    // Without a file behind the archive, the bytes still to be read stand for the length.
    ReadUsiLines(ar, name, f ? f->GetLength() : ar.GetBytesLeft());
    groupsRead.clear();
    groupsGiven.clear();
}

void CUsinagesDoc::ReadUsiLines(CArchive& ar, const CString& name, ULONGLONG length)
{
    // The paths computed while the document is read tell what they refused in one box.
    CStrategyMessagesGathered gathered;
    bool headerSeen = false;
    bool orderClosed = false;
    double version = 1.0;
    // K0 and P0 record what the document held before the read: order entries from K0 on belong to
    // this file, and P0 shifts the file's operation positions behind those already present.
    const int K0 = m_SortedUsinages.GetCount();
    const int P0 = m_Usinages.GetCount() - 1;
    static const char* const kHeaders[] = {"MIVO MACHINING FILE V", "BRASK MACHINING FILE V", "Mivo MACHINING FILE V"};
    // The position is worked out from the bytes left. Limiting them to the length keeps the
    // unsigned difference from wrapping round.
    auto offsetNow = [&]() -> ULONGLONG { return length - std::min(length, ar.GetBytesLeft()); };
    CString line;
    // A line that a block reader handed back is read again by this loop.
    CString pending;
    bool hasPending = false;
    // Kept with the line handed back, because the archive has already moved past it and the
    // current offset would give a wrong line number in a report.
    ULONGLONG pendingStart = 0;
    while (true) {
        ULONGLONG lineStart = offsetNow();
        if (hasPending) {
            line = pending;
            lineStart = pendingStart;
            hasPending = false;
        } else if (!ar.ReadString(line)) {
            break;
        }
        for (const char* h : kHeaders) {
            if (BeginsWith(line, h)) {
                // Until a header is met the lines are skipped, so a file without one adds nothing.
                // The version is the line's last three characters: "Mivo MACHINING FILE V1.1"
                // gives 1.1.
                headerSeen = true;
                if (line.GetLength() >= 3)
                    version = std::atof(line.Right(3).GetString());
            }
        }
        if (!headerSeen)
            continue;
        if (line.Find("<PREVIEW_DATA") >= 0) {
            // The picture is binary and may contain newlines or text that looks like a block, so
            // it is stepped over by its length and not by lines.
            unsigned char len[8] = {};
            if (ar.Read(len, 8) != 8)
                continue;
            // Rebuilds the length from its highest byte down: 44, 1 and six zeros give 1 * 256 +
            // 44 = 300.
            ULONGLONG n = 0;
            for (int i = 7; i >= 0; --i)
                n = (n << 8) | len[i];
            if (n > 0xFFFFFFFFULL || n > length)
                continue;   // the bytes that follow are read as lines
            char buf[4096];
            for (ULONGLONG done = 0; done < n;) {
                const UINT want = static_cast<UINT>(std::min<ULONGLONG>(sizeof buf, n - done));
                const UINT got = ar.Read(buf, want);
                if (got == 0)
                    break;
                done += got;
            }
            // Steps over the end of the data line and the closing tag that WriteUsi puts behind
            // the picture.
            CString skip;
            ar.ReadString(skip);
            ar.ReadString(skip);
            continue;
        }
        if (line.Find("<Layers_Definitions") >= 0) {
            if (g_Host) {
                g_Host->SerializeLayers(ar);
            } else {
                // Without a host the block is read to its closing tag, so its lines are not
                // mistaken for other records.
                CString l;
                while (ar.ReadString(l) && l.Find("</Layers_Definitions>") < 0) {
                }
            }
            continue;
        }
        if (line.Find("<LinesStyles_Definition") >= 0) {
            GetLineStyles().Serialize(ar);
            continue;
        }
        if (line.Find("<tool_list") >= 0) {
            // Also fills m_ToolIndexes, which gives for a tool's number in the file its place in
            // the document's table. It is used once the order block closes.
            ToolList_Serialize(ar, FALSE, m_DocTools.get(), &m_ToolIndexes);
            continue;
        }
        // An operation record: its class reads it and adds the operation to the document.
        COneUsinage* op = nullptr;
        bool operationBlock = false;
        CUsinagesDoc::OperationKept kept = nullptr;
        CString what;
        // The first match wins and ends the search, so a broad prefix registered early hides a
        // later, longer one.
        for (const RegisteredBlock& b : RegisteredBlocks()) {
            if (b.wholeLine ? line == b.text : BeginsWith(line, b.text)) {
                operationBlock = true;
                // With neither a reader nor a factory the operation stays null, and the block is
                // reported as unsupported below.
                op = b.read ? b.read(ar) : b.create ? b.create() : nullptr;
                kept = b.kept;
                break;
            }
        }
        for (const BlockStart& b : kOperationBlocks) {
            if (operationBlock)
                break;
            if (!(b.test == 0 ? line == b.text : BeginsWith(line, b.text)))
                continue;
            operationBlock = true;
            what = Cp(b.what);
            const char* cls = ClassOfBlock(b.what);
            CObject* obj = cls ? CRuntimeClass::CreateObject(cls) : nullptr;
            op = dynamic_cast<COneUsinage*>(obj);
            // An object of another class than an operation is deleted here; the null op then leads
            // to the report.
            if (!op)
                delete obj;
        }
        if (operationBlock) {
            // The line number is counted only for a report: counting it for every block made
            // reading a document with many operations quadratic.
            auto lineNoAt = [&, start = lineStart] { return LineAtOffset(name, start); };
            // The lines of the unsupported record are then read by the main loop and match nothing
            // unless one opens a known block.
            if (!op) {
                CString text;
                text.Format(Cp("bloc \"%s\" (%s) non pris en charge").GetString(), line.GetString(),
                            what.GetString());
                ReportUnreadBlock(name, lineNoAt(), text);
                continue;
            }
            const int before = m_Usinages.GetCount();
            // Called for its effect of clearing a failure left by earlier reading, so that the
            // second call tells about this record alone.
            Record_TakeFailed();
            op->Serialize(ar);
            const bool refused = Record_TakeFailed();
            // Without a kept function the record counts as taken if the list grew and the
            // operation is its tail.
            if (kept ? !kept(op) : (m_Usinages.GetCount() == before || m_Usinages.GetTail() != op)) {
                const auto* aux = op->GetKind() == KIND_AUX_FUNCTION ? dynamic_cast<CFctAux*>(op) : nullptr;
                const CString why = aux && !aux->ReadProblem().IsEmpty() ? Cp(aux->ReadProblem().GetString())
                                                                         : Cp("enregistrement refusé");
                // What the block's reading placed in the document goes with it: an older hole
                // set adds its machinings as it reads them, and they share its record.
                while (m_Usinages.GetCount() > before) {
                    // Works from the tail back to the earlier count. The operation itself is taken
                    // off the lists here but deleted after the loop, whether or not it had been
                    // added, so it is deleted once.
                    COneUsinage* added = m_Usinages.GetTail();
                    RemoveUsinage(added);
                    if (added != op)
                        delete added;
                }
                delete op;
                ReportUnreadBlock(name, lineNoAt(), why);
                continue;
            }
            // The operation was accepted with a part refused: it stays in the document, but the
            // file counts as read in part and is protected from being overwritten.
            if (refused)
                ReportUnreadBlock(name, lineNoAt(), Cp("enregistrement incomplet"));
            CString originName;
            op->GetOriginName(&originName);
            // An operation that names no origin gets the document's default one.
            if (originName.IsEmpty())
                op->SetOriginName(m_DefaultOriginName);
            continue;
        }
        if (BeginsWith(line, "<builded_geom>")) {
            const int lineNo = LineAtOffset(name, lineStart);
            // The geometry of the file goes into the pool the document has already, so adding a
            // file does not create a second pool.
            auto* pool = dynamic_cast<CGeom_pool*>(GetGeomPool());
            if (!pool) {
                ReportUnreadBlock(name, lineNo, Cp("géométrie sans document"));
                continue;
            }
            if (!pool->ReadRecord(ar)) {
                // Reports the line where the reading stopped, not the one where the block began.
                ReportUnreadBlock(name, LineAtOffset(name, offsetNow()), Cp("bloc de géométrie interrompu"));
                continue;
            }
            pool->CollectSelected();
            continue;
        }
        if (BeginsWith(line, "SAVED VIEW BEGIN")) {
            auto* view = new CSaveView;
            if (!view->ReadBlock(ar, &pending, &hasPending)) {
                // The start of the returned line is found by going back its length plus one for
                // the newline: at offset 500 with 20 characters it is 479. The limit keeps it from
                // going below 0.
                if (hasPending)
                    pendingStart = offsetNow() - std::min<ULONGLONG>(offsetNow(), pending.GetLength() + 1);
                ReportUnreadBlock(name, LineAtOffset(name, lineStart), Cp("vue sauvegardée sans fin de bloc"));
            }
            // View names are unique: when the name exists already, the earlier view stays and the
            // new one is deleted, since no list took it over.
            bool taken = false;
            for (POSITION pos = m_SavedViews.GetHeadPosition(); pos && !taken;)
                taken = m_SavedViews.GetNext(pos)->name == view->name;
            if (taken)
                delete view;
            else
                m_SavedViews.AddTail(view);
            continue;
        }
        if (BeginsWith(line, "<PP_Origin")) {
            // The origin is taken when the document had no machining before this read. Adding a
            // file to existing work leaves the origin those paths were computed from.
            if (K0 == 0) {
                double v[3] = {0, 0, 0};
                Read_Doubles(line, v);
                m_ProgramOrigin->SetStartPoint(v[0], v[1], v[2]);
                m_ProgramOrigin->SetActiveFrame(m_CurrentRef);
            }
            continue;
        }
        if (BeginsWith(line, "<sort order v=1.0>")) {
            // Files older than 1.1 have their dependences renumbered first; the order line that
            // follows is read in the same way for both.
            if (version < 1.1 && !m_Usinages.IsEmpty())
                LegacyOrdering(P0);
            continue;
        }
        if (BeginsWith(line, "<operation index=")) {
            // The operations entered the order as their records were read. Those of this file are
            // taken out and put back as the line tells, while the first K0 entries stay.
            while (m_SortedUsinages.GetCount() > K0)
                m_SortedUsinages.RemoveTail();
            const char* s = line.GetString();
            // The opening text is 17 characters and a space follows, so the first digit is at 18.
            // In "<operation index= 2 1>" the loop reads 2 at 18 and 1 at 20, then reaches the
            // end.
            int i = 18;
            const int len = line.GetLength();
            while (i < len) {
                int j = i;
                while (j < len && s[j] >= '0' && s[j] <= '9')
                    ++j;
                // Anything but a digit here ends the list, which covers the closing bracket and a
                // damaged line.
                if (j == i)
                    break;
                // The low 16 bits of the number are kept, so 65537 is read as 1.
                const unsigned v = static_cast<unsigned>(std::atol(CString(s + i, j - i).GetString())) & 0xFFFFu;
                // With just the pool present before the read, P0 is 0 and 2 means the third
                // operation. With three more present, P0 is 3 and 1 means position 4, the first
                // one added.
                const int index = static_cast<int>(v) + P0;
                // A position outside the list gives null and is passed over, as are geometry
                // items, which have no place in the machining order.
                if (COneUsinage* op = UsinageAt(m_Usinages, index))
                    if (!op->IsGeometryItem())
                        m_SortedUsinages.AddTail(op);
                i = j + 1;
            }
            // Machinings that the line leaves out are added at the end, so none is lost from the
            // order.
            for (POSITION pos = m_Usinages.GetHeadPosition(); pos;) {
                COneUsinage* op = m_Usinages.GetNext(pos);
                if (!op->IsGeometryItem() && !m_SortedUsinages.Find(op))
                    m_SortedUsinages.AddTail(op);
            }
            continue;
        }
        if (BeginsWith(line, "</sort order v=1.0>")) {
            // Remembered for the check after the loop: a file of 1.1 or later that ends without
            // this tag is reported as cut short.
            orderClosed = true;
            int k = 0;
            for (POSITION pos = m_SortedUsinages.GetHeadPosition(); pos; ++k) {
                COneUsinage* op = m_SortedUsinages.GetNext(pos);
                // Entries from before this read have their tool links and paths already.
                if (k < K0)
                    continue;
                if (CDefUsi* def = op->GetDefUsi()) {
                    const int i = def->tool_index;
                    if (i >= 0 && i < static_cast<int>(m_ToolIndexes.size())) {
                        // The number stored in the file becomes the place in the document's table:
                        // tool 0 of the file may stand at 3 there. The table's tool is then copied
                        // into the definition so the two agree.
                        def->tool_index = m_ToolIndexes[i];
                        if (CTool* t = m_DocTools->GetTool(def->tool_index))
                            if (def->GetTool())
                                Tool_Copy(*t, *def->GetTool());
                    }
                }
                // Both calls come before the path is looked at; an operation whose path came with
                // the file keeps it, and one without is computed.
                op->NotifyCycle();
                op->ReattachTabs();
                CGrElemTree* path = op->path;
                if (!path || path->IsEmpty())
                    op->UpdateAfterEdit();
            }
            continue;
        }
    }
    if (!headerSeen) {
        CString text;
        text.Format(Cp("Le fichier %s n'est pas un document d'usinage : il n'a pas été lu.").GetString(), name.GetString());
        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
        // Makes OnOpenDocument answer FALSE and, as nothing was added, restore the earlier
        // modified flag.
        m_LastReadWasDocument = false;
        return;
    }
    // A file written by this version always ends with the machining order.
    if (version >= 1.1 && !orderClosed)
        ReportUnreadBlock(name, LineAtOffset(name, length), "fin de fichier inattendue");
    Host().RefreshLayers();
    EndOfUsiReading();
}

void CUsinagesDoc::EndOfUsiReading()
{
    Host().FillLineStyleCombo();
    Host().FillLayerCombo();
    Host().RebuildLayerRowMap();
    // Done after the whole file is in, since the start of each operation's linking moves depends
    // on the operation before it and on the final order.
    RecomputeToolpaths();
    Host().RefreshSideTrees();
    UpdateAllViews(nullptr);
    Host().PostZoomAll();
    ResetElemNumbers();
    m_ToolIndexes.clear();
    m_IndexArray2.clear();
}

void CUsinagesDoc::LegacyOrdering(int p0)
{
    // Moves the starting position p0 entries on from the head; both passes below begin there.
    POSITION start = m_Usinages.GetHeadPosition();
    for (int i = 0; i < p0 && start; ++i)
        m_Usinages.GetNext(start);
    // The definitions of each independent item are numbered 1, 2... in list order (a definition
    // met again keeps its first number); the operation owning each takes that number.
    for (POSITION pos = start; pos;) {
        COneUsinage* op = m_Usinages.GetNext(pos);
        if (!op->IsGeometryItem())
            continue;
        CDefUsiList* defs = op->GetDefUsiList();
        if (!defs)
            continue;
        std::vector<CDefUsi*> seen;
        for (POSITION d = defs->GetHeadPosition(); d;) {
            CDefUsi* def = defs->GetNext(d);
            // A definition found earlier gives its first place, and a new one the place behind the
            // last: D1, D2, D1 are numbered 1, 2, 1.
            auto it = std::find(seen.begin(), seen.end(), def);
            int number = static_cast<int>(it - seen.begin()) + 1;
            if (it == seen.end())
                seen.push_back(def);
            if (COneUsinage* owner = FindUsinageByDef(def))
                owner->orderNumber = number;
        }
    }
    // A second pass is needed because an operation's dependence is replaced by the number given to
    // the owner of its definition, and those numbers are complete only after the first pass.
    // Independent operations, with dependence 0, are left alone.
    for (POSITION pos = start; pos;) {
        COneUsinage* op = m_Usinages.GetNext(pos);
        if (op->IsGeometryItem() || op->dependence == 0)
            continue;
        if (COneUsinage* owner = FindUsinageByDef(op->GetDefUsi()))
            op->dependence = owner->orderNumber;
    }
}
