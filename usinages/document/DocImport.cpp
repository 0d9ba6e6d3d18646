// The document's side of the importers: STEP wire geometry, meshes as facet models, the
// layers and line styles of a DXF drawing, and images through the outside converter.
#include <sys/stat.h>

#include <map>
#include <memory>
#include <vector>

#include "base/CArchive.h"
#include "base/CFile.h"
#include "base/filesys.h"
#include "base/msgbox.h"
#include "base/pathsplit.h"
#include "cad_io/FacetGroup.h"
#include "cad_io/MeshReader.h"
#include "cad_io/ImportReport.h"
#include "cad_io/Model3dm.h"
#include "cad_io/SkpImport.h"
#include "cad_io/StepData.h"
#include "document/AppState.h"
#include "document/DocumentHost.h"
#include "document/StepReader.h"
#include "document/UsinagesDoc.h"
#include "cad_io/DxfImport.h"
#include "geometry/GrElemTree.h"
#include "geometry/PenAndLStyles.h"
#include "shapes/ModelStl.h"
#include "shapes/ProfilsPSheet.h"
#include "shapes/ShapePages.h"
#include "ui/WinApp.h"
#include "ui/Wnd.h"
// After the window headers, whose show commands it defines too.
#include "base/process.h"

namespace {

// Texts of this file are written in UTF-8; the program's texts are Windows-1252.
CString ImportText(const char* utf8) { return CString(Utf8ToCp1252(utf8).c_str()); }

CDocumentHost& ImportHost()
{
    static CDocumentHost none;
    CDocumentHost* host = GetDocumentHost();
    return host ? *host : none;
}

// The modification time of a file in nanoseconds; -1 when there is none.
long long FileStamp(const CString& path)
{
    struct stat st{};
    if (::stat(ToPosixPath(path).c_str(), &st) != 0)
        return -1;
    return static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
}

}  // namespace

CString Img2VecPath()
{
    // The converter is a program of the installation, beside Mivo.
    return MivoSettings().programFolder + "/Img2Vec";
}

CString Img2VecAnswerPath()
{
    return MivoSettings().systemFilesFolder + "\\exchange.usi";
}

int RunImg2Vec(const CString& imagePath)
{
    const CString found = Img2VecPath();
    if (!PathFileExists(found))
        return IMG2VEC_MISSING;
    std::vector<CString> argv{found};
    if (!imagePath.IsEmpty()) {
        argv.push_back(imagePath);
        argv.push_back(MivoSettings().systemFilesFolder);
    } else {
        argv.push_back(MivoSettings().systemFilesFolder + "\\.");
    }
    HPROCESS process = StartProcess(argv);
    if (!process)
        return IMG2VEC_NOT_STARTED;
    CWnd* main = AfxGetMainWnd();
    if (main && main->m_hWnd)
        main->ShowWindow(SW_HIDE);
    WaitForProcess(process);
    CloseProcessHandle(process);
    if (main && main->m_hWnd)
        main->ShowWindow(SW_SHOW);
    return IMG2VEC_DONE;
}

bool CUsinagesDoc::ImportImage(const CString& imagePath)
{
    // Only an answer this run writes is read: one left by an earlier run is removed first, or,
    // when it cannot be, its time is noted.
    const CString answer = Img2VecAnswerPath();
    DeleteFile(answer);
    const long long before = FileStamp(answer);
    const int run = RunImg2Vec(imagePath);
    if (run == IMG2VEC_MISSING) {
        AfxMessageBox("Could not find Img2Vec", MB_OK);
        return false;
    }
    if (run == IMG2VEC_NOT_STARTED) {
        AfxMessageBox(ImportText("Le programme Img2Vec n'a pas pu être démarré."), MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    const long long after = FileStamp(answer);
    if (after < 0 || after == before)
        return false;
    CFile file;
    if (!file.Open(answer, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary))
        return false;
    CArchive ar(&file, CArchive::load | CArchive::bNoFlushOnDelete, 4096);
    ReadUsiDocument(ar, answer);
    ar.Abort();
    file.Close();
    return m_LastReadWasDocument;
}

bool CUsinagesDoc::ImportStep(CArchive& ar)
{
    CGrElemTree* pool = PoolGeometry();
    if (!pool)
        return false;
    CStepTable table;
    StepLoadData(table, ar);
    const int before = pool->GetCount();
    StepReadGeometry(table, pool);
    if (table.m_Report.HasNews()) {
        table.m_Report.m_FileName = ar.GetFile() ? ar.GetFile()->GetFilePath() : CString();
        table.m_Report.m_Elements = pool->GetCount() - before;
        ImportReport_Show(table.m_Report);
    }
    SetModifiedFlag(TRUE);
    ImportHost().PostZoomAll();
    UpdateAllViews(nullptr);
    return true;
}

bool CUsinagesDoc::ImportMeshes(const CString& path)
{
    auto reader = std::make_unique<CMeshReader>();
    const int code = reader->Read(path.GetString());
    // The report is kept: the reader (and the report it holds) is freed before the report shows.
    const CImportReport report = reader->GetReport();
    const int before = m_Usinages.GetCount();
    AddMeshesAsModels(reader->m_Groups, path);
    reader.reset();
    const bool added = m_Usinages.GetCount() > before;
    if (code != 0 || !added || report.HasNews())
        ImportReport_Show(report);
    if (added) {
        SetModifiedFlag(TRUE);
        ImportHost().PostZoomAll();
        UpdateAllViews(nullptr);
    }
    return code == 0 || added;
}

void CUsinagesDoc::AddMeshesAsModels(CPtrList& meshes, const CString& fileName)
{
    CString name;
    SplitPath(fileName, nullptr, nullptr, &name, nullptr);
    while (!meshes.IsEmpty()) {
        auto* mesh = static_cast<CFacetGroup*>(meshes.RemoveHead());
        if (!mesh || mesh->GetVertexCount() == 0 || mesh->GetFacetCount() == 0) {
            delete mesh;
            continue;
        }
        auto* sheet = new CProfils_PSheet(AfxGetMainWnd(), CString("**3**"));
        auto* model = new CModelStl(sheet, GetNewGroupNumber());
        if (auto* page = dynamic_cast<CDlgSTL*>(sheet->GetGeomPage())) {
            page->model = model;
            page->name = name;
        }
        sheet->SetProfile(model);
        model->SetFacets(mesh);
        model->attributes.SetReferential(GetCurrentRef());
        AppendUsinage(model);
        ShowInSidePanel(model);
    }
}

void CUsinagesDoc::MergeDxfLayersAndStyles(CDxfImport& import)
{
    CDocumentHost& host = ImportHost();
    host.RebuildLayerRowMap();
    CPenAndLStyles& styles = GetLineStyles();
    styles.ResetStyleMap();
    // The used layers, numbered from 0 in the order of the table, become user layers; the
    // number of each record's layer in the document follows.
    std::vector<int> layerOf(import.m_LayerRecords.size(), -1);
    int k = 0;
    for (size_t i = 0; i < import.m_LayerRecords.size(); ++i) {
        const CDxfLayerRecord* r = import.m_LayerRecords[i];
        if (!r || static_cast<INT_PTR>(i) >= import.m_LayerUsed.GetSize() || !import.m_LayerUsed[static_cast<INT_PTR>(i)])
            continue;
        layerOf[i] = host.AddImportedLayer(r->name, static_cast<int>(r->colour), r->visible);
        ++k;
    }
    // The used line styles enter the style map at 0, 1...
    std::vector<int> styleOf(import.m_LineTypeRecords.size(), -1);
    int j = 0;
    for (size_t i = 0; i < import.m_LineTypeRecords.size(); ++i) {
        const CDxfLineTypeRecord* r = import.m_LineTypeRecords[i];
        if (!r || static_cast<INT_PTR>(i) >= import.m_LineTypeUsed.GetSize()
            || static_cast<INT_PTR>(i) >= import.m_LineTypeNames.GetSize() || !import.m_LineTypeUsed[static_cast<INT_PTR>(i)])
            continue;
        styles.AddStyle(import.m_LineTypeNames[static_cast<INT_PTR>(i)], r->definition,
                        r->pattern.empty() ? nullptr : r->pattern.data(), static_cast<int>(r->pattern.size()), j);
        styleOf[i] = styles.GetStyleMapEntry(j);
        ++j;
    }
    for (POSITION pos = import.m_Elements.GetHeadPosition(); pos;) {
        CAttributes& a = import.m_Elements.GetNext(pos)->GetAttributes();
        const int l = a.GetLayer();
        if (l != -1)
            a.SetLayer(l >= 0 && static_cast<size_t>(l) < layerOf.size() ? layerOf[static_cast<size_t>(l)] : -1);
        const int s = a.GetLineStyle();
        if (s != -1)
            a.SetLineStyle(s >= 0 && static_cast<size_t>(s) < styleOf.size() ? styleOf[static_cast<size_t>(s)] : -1);
    }
    import.m_LayerNames.RemoveAll();
    import.m_LayerUsed.RemoveAll();
    import.m_LineTypeNames.RemoveAll();
    import.m_LineTypeUsed.RemoveAll();
    host.FillLayerCombo();
    host.FillLineStyleCombo();
    host.RefreshLayers();
    host.RebuildLayerRowMap();
}

namespace {

// The colour of an imported layer that brings none.
constexpr int kImportedLayerColour = static_cast<int>(RGB(96, 192, 200));

// Appends the imported elements to the pool; their number.
int AppendToPool(CGrElemTree& read, CGrElemTree* pool)
{
    int added = 0;
    for (POSITION pos = read.GetHeadPosition(); pos; ++added)
        pool->AddTail(read.GetNext(pos));
    read.RemoveAll();
    return added;
}

void AfterLayersAdded(CDocumentHost& host)
{
    host.FillLayerCombo();
    host.RefreshLayers();
    host.RebuildLayerRowMap();
}

}  // namespace

int CUsinagesDoc::Import3dm(const CString& path)
{
    CImportReport report;
    CGrElemTree read;
    const int result = Read3dmFile(path.GetString(), &read, &report);
    CGrElemTree* pool = PoolGeometry();
    if (!pool || result != MODEL3DM_OK) {
        DeleteElems(&read);
        ImportReport_Show(report);
        return -1;
    }
    // A layer number that the document does not name becomes a layer named by that number.
    CDocumentHost& host = ImportHost();
    host.RebuildLayerRowMap();
    std::map<int, int> made;  // model layer number -> the document's layer made for it
    for (POSITION pos = read.GetHeadPosition(); pos;) {
        CAttributes& a = read.GetNext(pos)->GetAttributes();
        const int l = a.GetLayer();
        if (l == -1)
            continue;
        const auto it = made.find(l);
        if (it != made.end()) {
            a.SetLayer(it->second);
            continue;
        }
        CString name;
        a.GetLayerName(name);
        if (!name.IsEmpty())
            continue;
        name.Format("%d", l);
        made[l] = host.AddImportedLayer(name, kImportedLayerColour, true);
        a.SetLayer(made[l]);
    }
    const int added = AppendToPool(read, pool);
    AfterLayersAdded(host);
    ImportReport_Show(report);
    if (added > 0) {
        SetModifiedFlag(TRUE);
        host.PostZoomAll();
        UpdateAllViews(nullptr);
    }
    return added;
}

bool CUsinagesDoc::ImportSkp(CArchive& ar)
{
    CGrElemTree read;
    std::vector<SkpLayerRecord> layers;
    if (ImportSkpFile(ar, &read, &layers, MivoSettings().units == 1 ? 1 : 0) != 0) {
        DeleteElems(&read);
        return false;
    }
    CGrElemTree* pool = PoolGeometry();
    if (!pool) {
        DeleteElems(&read);
        return false;
    }
    CDocumentHost& host = ImportHost();
    host.RebuildLayerRowMap();
    // The layers that hold imported elements, with their colour or the default one.
    std::vector<int> layerOf(layers.size(), -1);
    for (size_t i = 0; i < layers.size(); ++i) {
        const SkpLayerRecord& r = layers[i];
        if (r.count != 0)
            layerOf[i] = host.AddImportedLayer(r.name, r.color == -1 ? kImportedLayerColour : r.color, r.visible != 0);
    }
    for (POSITION pos = read.GetHeadPosition(); pos;) {
        CAttributes& a = read.GetNext(pos)->GetAttributes();
        const int l = a.GetLayer();
        if (l == -1)
            continue;
        a.Set(a.GetColor(), l >= 0 && static_cast<size_t>(l) < layerOf.size() ? layerOf[static_cast<size_t>(l)] : -1, -1,
              GetCurrentRef());
    }
    const int added = AppendToPool(read, pool);
    AfterLayersAdded(host);
    SetModifiedFlag(TRUE);
    host.PostZoomAll();
    UpdateAllViews(nullptr);
    return added >= 0;
}
