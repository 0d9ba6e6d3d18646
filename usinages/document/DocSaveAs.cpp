// Save and Save As, the collection of the elements to export and the DXF export.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/pathsplit.h"
#include "cad_io/StepData.h"
#include "document/DocumentHost.h"
#include "document/GlobalOrigin.h"
#include "document/UsinagesDoc.h"
#include "geometry/DxfWrite.h"
#include "geometry/LayerColors.h"
#include "geometry/PenAndLStyles.h"
#include "geometry/ProgramOriginElem.h"
#include "ui/CommonDialogs.h"

namespace {

const char kSaveAsFilter[] =
    "Fichiers tornvale (*.USI)|*.usi|Fichiers DXF (*.DXF)|*.dxf|Fichiers STEP (*.STP,*.STEP)|*.stp;*.step|"
    "Tous les fichiers (*.*)|*.*||";
const char kSaveError[] = "Erreur durant la sauvegarde (Disque plein ?)";

// The extension (without its dot) begins with the given one, compared without case (a name "part.DXF" is a DXF
// export as the filter's "*.DXF" says, not a machining document under a DXF name).
bool ExtensionIs(const CString& ext, const char* wanted)
{
    const int n = static_cast<int>(std::strlen(wanted));
    return ext.GetLength() >= n && ext.Left(n).CompareNoCase(wanted) == 0;
}

}  // namespace

void CUsinagesDoc::OnFileSave()
{
    if (GetTitle().Left(7) == "new.usi") {
        SetPathName("*.usi");
        DoSave(nullptr, TRUE);
        return;
    }
    DoFileSave();
}

void CUsinagesDoc::OnFileSaveAs()
{
    CString drive, folder, name, ext;
    SplitPath(GetPathName(), &drive, &folder, &name, &ext);
    // A document made from imported drawings only is proposed in the data folder, not in the
    // drawing's folder (which may be a package's system folder).
    CString where = m_WorkingFolder;
    if (where.IsEmpty() || IsImportedDrawingOnly())
        DataFolderOfNewDocuments(&where);
    CString initial;
    if (name.CompareNoCase("new") != 0)
        initial.Format("%s\\%s.usi", where.GetString(), name.GetString());
    else
        initial.Format("%s\\*.usi", where.GetString());
    CFileDialog dlg(FALSE, ".usi", initial, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_ENABLESIZING, kSaveAsFilter,
                    nullptr);
    if (dlg.DoModal() != IDOK)
        return;
    const CString path = dlg.GetPathName();
    SplitPath(path, &drive, &folder, &name, &ext);
    m_WorkingFolder = drive + folder;
    if (!m_WorkingFolder.IsEmpty()
        && (m_WorkingFolder[m_WorkingFolder.GetLength() - 1] == '\\'
            || m_WorkingFolder[m_WorkingFolder.GetLength() - 1] == '/'))
        m_WorkingFolder = m_WorkingFolder.Left(m_WorkingFolder.GetLength() - 1);
    bool ok;
    if (ExtensionIs(ext, "dxf")) {
        ok = WriteDxfFile(path);
    } else if (ExtensionIs(ext, "stp") || ExtensionIs(ext, "step")) {
        CGrElemTree list;
        CMatrix44 identity;
        CollectExportElements(list, identity);
        ok = WriteStepFile(path, &list);
        list.DeleteAll();
    } else {
        ok = DoSave(path, TRUE) != FALSE;
    }
    if (!ok)
        AfxMessageBox(kSaveError, MB_OK);
}

void CUsinagesDoc::CollectExportElements(CGrElemTree& list, const CMatrix44& matrix)
{
    list.RemoveAll();
    for (POSITION pos = m_Usinages.GetHeadPosition(); pos;) {
        COneUsinage* op = m_Usinages.GetNext(pos);
        if (op->attributes.IsVisible())
            op->DrawGeometry(&list, &matrix);
    }
    AppendExportMachinings(list, matrix);
}

void CUsinagesDoc::AppendExportMachinings(CGrElemTree& list, const CMatrix44& matrix)
{
    if (m_SortedUsinages.IsEmpty())
        return;
    CVector O(0, 0, 0);
    if (m_ProgramOrigin)
        m_ProgramOrigin->GetStartPoint(O.x, O.y, O.z);
    const CVector P0(O.x + m_Meca.start_X, O.y + m_Meca.start_Y, O.z + m_Meca.start_Z);
    SetCurrentPosition(P0.x, P0.y, P0.z);
    SetGlobalOrigin(P0.x, P0.y, P0.z);
    for (POSITION pos = m_SortedUsinages.GetHeadPosition(); pos;) {
        COneUsinage* op = m_SortedUsinages.GetNext(pos);
        if (!op->attributes.IsVisible())
            continue;
        SetCurrentFeed(0.12345);
        CGrElemTree copies;
        op->ForEachElemTransformed(&copies, &matrix);
        SetGlobalOrigin(O.x + m_Meca.tl_chge_X, O.y + m_Meca.tl_chge_Y, O.z + m_Meca.tl_chge_Z);
        for (POSITION c = copies.GetHeadPosition(); c;) {
            CAttributes& a = copies.GetNext(c)->GetAttributes();
            // SetColor also sets the has-own flag unless colour, layer and style are unset.
            a.SetColor(a.GetColor() == -1 ? static_cast<int>(GetMachiningsLayerColor()) : a.GetColor());
        }
        while (!copies.IsEmpty())
            list.AddTail(copies.RemoveHead());
    }
}

bool CUsinagesDoc::WriteDxfFile(const CString& path)
{
    CDocumentHost* host = GetDocumentHost();
    if (host)
        host->ShowXYView();
    CGrElemTree list;
    CMatrix44 matrix;
    if (host)
        host->GetViewMatrix(matrix);
    matrix.SetTranslation(0, 0, 0);
    matrix.Scale(1.0);
    CVector lo(GEOM_UNSET, GEOM_UNSET, GEOM_UNSET), hi(-GEOM_UNSET, -GEOM_UNSET, -GEOM_UNSET);
    for (POSITION pos = m_Usinages.GetHeadPosition(); pos;) {
        COneUsinage* op = m_Usinages.GetNext(pos);
        if (!op->attributes.IsVisible())
            continue;
        op->DrawGeometry(&list, &matrix);
        // Only what the geometry adds has a box here: a machining's stored box would pull the
        // extents to the origin, and its path comes with the machining order below.
        if (!op->IsGeometryItem())
            continue;
        CVector a, b;
        op->ComputeBox(&a, &b, &matrix);
        lo.Set(std::min(lo.x, a.x), std::min(lo.y, a.y), std::min(lo.z, a.z));
        hi.Set(std::max(hi.x, b.x), std::max(hi.y, b.y), std::max(hi.z, b.z));
    }
    AppendExportMachinings(list, matrix);
    FILE* f = list.IsEmpty() ? nullptr : std::fopen(path, "w");
    if (!f) {
        list.DeleteAll();
        return false;
    }
    std::fprintf(f, "999\ntornvale DXF\n");
    std::fprintf(f, "0\nSECTION\n2\nHEADER\n");
    std::fprintf(f, "9\n$ACADVER\n1\n%s\n", DXF_VERSION);
    // Handles that a reader gives start above those of the tables (2 and 5).
    std::fprintf(f, "9\n$HANDSEED\n5\n%s\n", DXF_HANDSEED);
    std::fprintf(f, "9\n$INSBASE\n10\n0.0\n20\n0.0\n30\n0.0\n");
    std::fprintf(f, "9\n$EXTMIN\n10\n%lf\n20\n%lf\n", lo.x, lo.y);
    std::fprintf(f, "9\n$EXTMAX\n10\n%lf\n20\n%lf\n", hi.x, hi.y);
    std::fprintf(f, "0\nENDSEC\n");
    std::fprintf(f, "0\nSECTION\n2\nTABLES\n");
    GetLineStyles().WriteDxfLineTypes(f);
    if (host)
        host->WriteDxfLayers(f);
    std::fprintf(f, "0\nENDSEC\n");
    std::fprintf(f, "0\nSECTION\n2\nENTITIES\n");
    while (!list.IsEmpty()) {
        CGraphicElem* e = list.RemoveHead();
        e->WriteDXF(&GetLineStyles(), f);
        delete e;
    }
    std::fprintf(f, "0\nENDSEC\n");
    std::fprintf(f, "0\nEOF\n");
    // A write that failed on the way (a full disk) is a failed export, not a written file.
    const bool written = std::ferror(f) == 0;
    const bool closed = std::fclose(f) == 0;
    return written && closed;
}
