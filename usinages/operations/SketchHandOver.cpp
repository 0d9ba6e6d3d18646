#include "operations/SketchHandOver.h"

#include <cstdio>
#include <cstdlib>

#include "base/CArchive.h"
#include "base/CFile.h"
#include "base/filesys.h"
#include "contours/ChainElements.h"
#include "geometry/Arc_type.h"
#include "geometry/Chains.h"
#include "geometry/ElemRecords.h"
#include "geometry/Geometrie.h"
#include "operations/OneUsinage.h"
#include "operations/OperationDocument.h"
#include "tools/Cycles_fraisage.h"
#include "tools/Cycles_tournage.h"
#include "tools/CyclesUsi.h"
#include "tools/DefUsi.h"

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

// Ends within 0.0005 (a full circle at the end included).
bool IsClosed(CGrElemTree& chain)
{
    if (chain.IsEmpty())
        return false;
    if (auto* arc = dynamic_cast<CArc_type*>(chain.GetTail()); arc && arc->IsFullCircle())
        return true;
    return StartOf(chain.GetHead()).Dist(EndOf(chain.GetTail())) < GEOM_TOL;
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

// Copies of the elements with their numbers.
void CopyElements(CGrElemTree* from, CGrElemTree& to)
{
    if (!from)
        return;
    for (POSITION pos = from->GetHeadPosition(); pos;)
        if (auto* g = dynamic_cast<CGeometrie*>(from->GetNext(pos))) {
            CGeometrie* c = g->Duplicate();
            c->SetId(g->GetId());
            to.AddTail(c);
        }
}

// The nearest point of the list, the element holding it and its distance; false for an
// empty list.
bool NearestOn(CGrElemTree& list, const CVector& p, CVector* at, CGeometrie** elem, double* dist)
{
    *dist = 1e300;
    *elem = nullptr;
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        auto* g = dynamic_cast<CGeometrie*>(list.GetNext(pos));
        if (!g)
            continue;
        CVector q;
        g->NearestPoint(&p, &q);
        const double d = q.Dist(p);
        if (d < *dist) {
            *dist = d;
            *at = q;
            *elem = g;
        }
    }
    return *elem != nullptr;
}

// The element at the position of `of` in `from`, taken at the same position of `in`.
CGraphicElem* SamePosition(CGrElemTree& from, CGraphicElem* of, CGrElemTree* in)
{
    if (!in)
        return nullptr;
    int index = 0;
    for (POSITION pos = from.GetHeadPosition(); pos; ++index)
        if (from.GetNext(pos) == of) {
            POSITION at = in->FindIndex(index);
            return at ? in->GetAt(at) : nullptr;
        }
    return nullptr;
}

bool IsSet(const CVector& p)
{
    return p.x < CCycles_fraisage::UNSET && p.y < CCycles_fraisage::UNSET && p.z < CCycles_fraisage::UNSET;
}

// A dependent machining's point follows the element that held it in the previous geometry
// (or its second list), by number and at the same parameter; the nearest point of the new
// geometry when that number is gone. A point on neither stays.
void CarryPoint(CVector& p, CGrElemTree& oldGeometry, CGrElemTree& oldSecond, CGrElemTree* second,
                CGrElemTree* geometry)
{
    if (!IsSet(p) || !geometry || geometry->IsEmpty())
        return;
    CVector at;
    CGeometrie* holder = nullptr;
    double dist = 0;
    int number = 0;
    if (NearestOn(oldGeometry, p, &at, &holder, &dist) && dist < GEOM_TOL) {
        number = holder->GetId();
    } else if (NearestOn(oldSecond, p, &at, &holder, &dist) && dist < GEOM_TOL) {
        CGraphicElem* same = SamePosition(oldSecond, holder, second);
        number = same ? same->GetId() : 0;
    } else {
        return;
    }
    const double t = holder->GetParameter(&at);
    if (auto* g = dynamic_cast<CGeometrie*>(FindElemByNumber(geometry, number))) {
        g->GetPointAt(t, &p);
        return;
    }
    CGeometrie* nearest = nullptr;
    if (NearestOn(*geometry, p, &at, &nearest, &dist))
        p = at;
}

// The two stored points of a dependent milling or turning machining carried over; the turning
// page's points are worked in a frame turned by -90 degrees about Z.
void CarryCyclePoints(COneUsinage& op, CGrElemTree& oldGeometry, CGrElemTree& oldSecond, CGrElemTree* second,
                      CGrElemTree* geometry)
{
    CCyclesUsi* cycle = op.GetDefUsi() ? op.GetDefUsi()->cycle : nullptr;
    if (!cycle)
        return;
    if (cycle->GetDialogId() == CCyclesUsi::IDD_MILLING) {
        auto& c = static_cast<CCycles_fraisage&>(*cycle);
        CarryPoint(c.entry_point, oldGeometry, oldSecond, second, geometry);
        CarryPoint(c.exit_point, oldGeometry, oldSecond, second, geometry);
    } else if (cycle->GetDialogId() == CCyclesUsi::IDD_TURNING) {
        auto& t = static_cast<CCycles_tournage&>(*cycle);
        CMatrix44 turn, back;
        turn.SetIdentity();
        back.SetIdentity();
        turn.SetRotation(2, -GEOM_PI / 2);
        back.SetRotation(2, GEOM_PI / 2);
        for (CVector* p : {&t.start_point, &t.end_point}) {
            if (!IsSet(*p))
                continue;
            p->Transform(turn);
            CarryPoint(*p, oldGeometry, oldSecond, second, geometry);
            p->Transform(back);
        }
    }
}

}  // namespace

CGraphicElem* FindElemByNumber(CGrElemTree* elements, int number)
{
    if (!elements)
        return nullptr;
    for (POSITION pos = elements->GetHeadPosition(); pos;) {
        CGraphicElem* e = elements->GetNext(pos);
        if (e && e->GetId() == number)
            return e;
    }
    return nullptr;
}

CSketcherHost* GetSketcherHost() { return g_Host; }
void SetSketcherHost(CSketcherHost* host) { g_Host = host; }

CString ExchangeFilePath(const char* name)
{
    CString folder = g_Host ? g_Host->GetExchangeFolder() : CString();
    return folder + "\\" + name;
}

namespace {

// A list without end marker is taken only as the sketcher writes it: text lines of printable
// characters, the last one ended (a cut or damaged file is not taken for a whole one).
bool WholeTextLines(const CString& path)
{
    FILE* f = std::fopen(ToPosixPath(path.GetString()).c_str(), "rb");
    if (!f)
        return false;
    int c, last = '\n';
    bool ok = true;
    while (ok && (c = std::fgetc(f)) != EOF) {
        ok = c == '\r' || c == '\n' || c == '\t' || (c >= 0x20 && c < 0x7f);
        last = c;
    }
    std::fclose(f);
    return ok && last == '\n';
}

}  // namespace

bool ReadExchangeUsi(CGrElemTree& list)
{
    const CString path = ExchangeFilePath("exchange.usi");
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::typeBinary))
        return false;
    CArchive ar(&file, CArchive::load | CArchive::bNoFlushOnDelete, 4096);
    // The sketcher writes no end marker (older files close with "ENDOFFILE"); a record that
    // does not read, or a file that is not whole, gives nothing, so the geometry is not
    // replaced by a part of the drawing.
    const int result = ReadElemList(ar, &list, "ENDOFFILE");
    if (result == ELEMLIST_BAD_RECORD || (result == ELEMLIST_END_OF_FILE && !WholeTextLines(path)))
        list.DeleteAll();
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
        // Only profiles are converted into a sketch.
        if (!profile)
            return 0;
        if (g_Host->WriteProfileSketch(geometry, lathePlane ? 1 : 0, qilo))
            file = qilo;
        // The new sketch is drawn as the geometry runs now.
        ToBeReversed = 0;
    }
    // Only what this run writes is read back: files left by an earlier hand-over go, the
    // sketch handed over now excepted.
    DeleteFile(usi);
    if (file.IsEmpty())
        DeleteFile(qilo);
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
    // The geometry and the second list as they were, for the dependent machinings' points.
    CGrElemTree oldGeometry, oldSecond;
    CopyElements(geometry, oldGeometry);
    CopyElements(secondContour, oldSecond);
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
            CVector mn, mx;
            if (IsClosed(*chain) && GetListRunBox(*chain, 0, n, &mn, &mx) == -1)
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
        // A mirror state other than the one the sketch was made with turns the whole geometry
        // round, so that it keeps its direction.
        if (!geometry->IsEmpty() && (mirrored ? 1 : 0) != (ToBeReversed ? 1 : 0))
            Elems_Reverse(*geometry, 0, static_cast<int>(geometry->GetCount()), !IsClosed(*geometry));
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
                // A machining of the profile follows the new geometry: its path is made again.
                if (!other->IsGeometryItem())
                    other->UpdateAfterEdit();
            } else {
                CarryCyclePoints(*other, oldGeometry, oldSecond, secondContour, geometry);
                other->UpdateAfterEdit();
            }
        }
        doc->SetModifiedFlag(TRUE);
        doc->RecomputeToolpaths();
        doc->RepaintViews();
    }
    oldGeometry.DeleteAll();
    oldSecond.DeleteAll();
    return 1;
}
