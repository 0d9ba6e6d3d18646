#include "operations/SketchHandOver.h"

#include <cstdio>
#include <cstdlib>

#include "base/CArchive.h"
#include "base/CFile.h"
#include "base/filesys.h"
#include "contours/ChainElements.h"
#include "geometry/Chains.h"
#include "geometry/ElemRecords.h"
#include "geometry/Geometrie.h"
#include "operations/OneUsinage.h"
#include "operations/OperationDocument.h"

namespace {

CSketcherHost* g_Host = nullptr;

CVector StartOf(CGraphicElem* e)
{
    CVector p(0, 0, 0);
    if (auto* g = dynamic_cast<CGeometrie*>(e))
        g->GetStartPoint(p.x, p.y, p.z);
    return p;
}

CVector EndOf(CGraphicElem* e)
{
    CVector p(0, 0, 0);
    if (auto* g = dynamic_cast<CGeometrie*>(e))
        g->GetEndPoint(p.x, p.y, p.z);
    return p;
}

bool LiesOnAxis(CGeometrie* g)
{
    CVector m;
    g->GetPointAt(0.5, &m);
    return std::abs(StartOf(g).y) < 1e-12 && std::abs(m.y) < 1e-12 && std::abs(EndOf(g).y) < 1e-12;
}

bool BelowAxis(CGeometrie* g)
{
    CVector m;
    g->GetPointAt(0.5, &m);
    return StartOf(g).y < -1e-12 && m.y < -1e-12 && EndOf(g).y < -1e-12;
}

// Whole file into the operation's kept sketch; false when it cannot be read.
bool KeepSketch(COneUsinage& op, const CString& path)
{
    return op.LoadParametricsData(CString(ToPosixPath(path.GetString()).c_str()));
}

bool WriteSketch(const COneUsinage& op, const CString& path)
{
    FILE* f = std::fopen(ToPosixPath(path.GetString()).c_str(), "wb");
    if (!f)
        return false;
    const size_t n = std::fwrite(op.parametricsData, 1, op.parametricsSize, f);
    return std::fclose(f) == 0 && n == op.parametricsSize;
}

}  // namespace

CSketcherHost* GetSketcherHost() { return g_Host; }
void SetSketcherHost(CSketcherHost* host) { g_Host = host; }

CString ExchangeFilePath(const char* name)
{
    CString folder = g_Host ? g_Host->GetExchangeFolder() : CString();
    return folder + "\\" + name;
}

bool ReadExchangeUsi(CGrElemTree& list)
{
    CFile file;
    if (!file.Open(ExchangeFilePath("exchange.usi"), CFile::modeRead | CFile::typeBinary))
        return false;
    CArchive ar(&file, CArchive::load | CArchive::bNoFlushOnDelete, 4096);
    ReadElemList(ar, &list, "ENDOFFILE");
    ar.Close();
    file.Close();
    return true;
}

BYTE COneUsinage::EditInSketcher()
{
    if (!g_Host)
        return 0;
    const CString qilo = ExchangeFilePath("exchange.qilo");
    const CString usi = ExchangeFilePath("exchange.usi");
    const int kind = GetKind();
    const bool profile = kind == KIND_USER_PROFILE || kind == KIND_BUILT_PROFILE;
    const bool lathePlane = GetProfileMachType() == 1;
    CString file;
    if (parametricsData && parametricsSize > 0) {
        if (WriteSketch(*this, qilo))
            file = qilo;
    } else if (geometry && geometry->GetCount() > 1) {
        // The conversion of a profile into a sketch belongs to the sketch writer, not built
        // here: such a profile is not handed over.
        return 0;
    }
    // Only what this run writes is read back.
    DeleteFile(usi);
    g_Host->RunSketcher(file);
    if (PathFileExists(qilo)) {
        KeepSketch(*this, qilo);
        DeleteFile(qilo);
    }
    CGrElemTree read;
    if (!ReadExchangeUsi(read))
        return 1;
    DeleteFile(usi);
    if (read.IsEmpty())
        return 1;
    if (!geometry)
        geometry = new CGrElemTree;
    geometry->DeleteAll();
    Chain_Remove_Degenerate(read);
    CGrElemTreeList chains;
    Elems_To_Chains(&read, &chains);
    bool mirrored = false;
    bool offAxis = false;
    for (POSITION pos = chains.GetHeadPosition(); pos;) {
        CGrElemTree* chain = chains.GetNext(pos);
        const int n = static_cast<int>(chain->GetCount());
        if (profile && !lathePlane && n > 0) {
            const bool closed = StartOf(chain->GetHead()).Dist(EndOf(chain->GetTail())) < GEOM_TOL;
            CVector mn, mx;
            if (closed && GetListRunBox(*chain, 0, n, &mn, &mx) == -1)
                Elems_Reverse(*chain, 0, n, false);
        }
        while (!chain->IsEmpty()) {
            auto* g = dynamic_cast<CGeometrie*>(chain->RemoveHead());
            if (!g || g->GetLength() < GEOM_TOL) {
                delete g;
                continue;
            }
            if (lathePlane) {
                if (!offAxis) {
                    if (LiesOnAxis(g)) {
                        delete g;
                        continue;
                    }
                    offAxis = true;
                    mirrored = BelowAxis(g);
                }
                g->SetZ(0);
                g->RotateAxes();
                if (mirrored) {
                    CMatrix44 m;
                    m.SetIdentity();
                    m(0, 0) = -1;
                    g->Transform(m);
                }
            }
            geometry->AddTail(g);
        }
        delete chain;
    }
    chains.RemoveAll();
    ApplyReferences(0, 0, 0, 0, 0);
    PrepareLists();
    COperationDocument* doc = GetOperationDocument();
    if (doc) {
        for (POSITION pos = doc->GetUsinages().GetHeadPosition(); pos;) {
            COneUsinage* other = doc->GetUsinages().GetNext(pos);
            if (other == this || other->group != group)
                continue;
            if (other->dependence == 0) {
                other->ApplyReferences(0, 0, 0, 0, 0);
                other->PrepareLists();
            } else {
                other->UpdateAfterEdit();
            }
        }
        doc->SetModifiedFlag(TRUE);
        doc->RecomputeToolpaths();
        doc->RepaintViews();
    }
    return 1;
}
