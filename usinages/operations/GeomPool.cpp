#include "operations/GeomPool.h"

#include <cstring>

#include "base/CArchive.h"
#include "expressions/ParamLine.h"
#include "expressions/RecordReaders.h"
#include "geometry/ActiveDocument.h"
#include "geometry/DocDrawState.h"
#include "geometry/ElemRecords.h"
#include "geometry/GrElemTree.h"
#include "geometry/Layers.h"
#include "geometry/PenAndLStyles.h"
#include "geometry/Referentiel.h"
#include "geometry/Spline_type.h"

IMPLEMENT_DYNAMIC(CGeom_pool, COneUsinage)

namespace {

bool BeginsWith(const CString& s, const char* prefix)
{
    return std::strncmp(s.GetString(), prefix, std::strlen(prefix)) == 0;
}

// Layer and line-style numbers of the file being read, translated into the document's.
void MapReadAttributes(CAttributes& a)
{
    if (a.GetLayer() != -1)
        a.SetLayer(MapReadLayerNumber(a.GetLayer()));
    if (a.GetLineStyle() != -1)
        if (CDocDrawState* doc = GetCurrentUsinagesDoc())
            a.SetLineStyle(doc->GetLineStyles().GetStyleMapEntry(a.GetLineStyle()));
}

}  // namespace

CGeom_pool::CGeom_pool() : COneUsinage(0)
{
    machinable = 0;
    colour = 2;
}

void CGeom_pool::GetReferences(double* a, double* x, double* y, double* z, double* d)
{
    *a = m_Refs[0];
    *x = m_Refs[1];
    *y = m_Refs[2];
    *z = m_Refs[3];
    *d = m_Refs[4];
}

void CGeom_pool::SetReferences(double a, double x, double y, double z, double d)
{
    m_Refs[0] = a;
    m_Refs[1] = x;
    m_Refs[2] = y;
    m_Refs[3] = z;
    m_Refs[4] = d;
}

void CGeom_pool::ClearPaths(bool keepSweptSection)
{
    // The pool's geometry is the drawing: only the computed lists go.
    DeleteElems(secondContour);
    DeleteElems(walls);
    if (!keepSweptSection && sweptSection) {
        DeleteElems(sweptSection);
        delete sweptSection;
        sweptSection = nullptr;
    }
    DeleteGlList();
}

void CGeom_pool::Serialize(CArchive& ar)
{
    if (!ar.IsStoring()) {
        ReadRecord(ar);
        return;
    }
    ar.WriteString("<builded_geom>\n");
    ar.WriteString(" <VERSION = 4.0 />\n");
    ar.WriteString(" <CYCLE_TYPE = -1 />\n");
    ar.WriteString(" <GEOMETRY version=\"1.1\" />\n");
    CActiveDocument* doc = GetActiveDocument();
    if (CReferentiel* origin = doc ? doc->GetDefaultRef() : nullptr) {
        ar.WriteString(" <DEFAULT ORIGIN/>\n");
        origin->Serialize(ar);
    }
    // Work planes first, so that the attributes of the elements after them can name them.
    CGraphicElemList planes;
    for (POSITION pos = geometry->GetHeadPosition(); pos;) {
        const POSITION at = pos;
        CGraphicElem* e = geometry->GetNext(pos);
        if (dynamic_cast<CReferentiel*>(e)) {
            geometry->RemoveAt(at);
            planes.AddTail(e);
        }
    }
    for (POSITION pos = planes.GetHeadPosition(); pos;)
        geometry->AddHead(planes.GetNext(pos));
    for (POSITION pos = geometry->GetHeadPosition(); pos;) {
        CGraphicElem* e = geometry->GetNext(pos);
        e->Serialize(ar);
        e->GetAttributes().Serialize(ar);
    }
    ar.WriteString(" </GEOMETRY>\n");
    ar.WriteString("</builded_geom>\n");
}

bool CGeom_pool::ReadRecord(CArchive& ar)
{
    m_FailedLine = 0;
    CGrElemTree* target = nullptr;
    CGraphicElem* last = nullptr;
    bool defaultOrigin = false;
    int lineNumber = 0;
    CString raw, line, value;
    while (ar.ReadString(raw)) {
        ++lineNumber;
        if (Split_Param_Line(raw, line, value) == 0)
            continue;
        if (BeginsWith(line, "START GEOMETRY") || BeginsWith(line, "<GEOMETRY")) {
            target = geometry;
            continue;
        }
        if (line.Find("<ATTRIBUTES") >= 0) {
            CAttributes& a = last ? last->GetAttributes() : attributes;
            a.Reset();
            a.Serialize(ar);
            MapReadAttributes(a);
            last = nullptr;
            continue;
        }
        if (line.Find("<DEFAULT ORIGIN") >= 0) {
            defaultOrigin = true;
            continue;
        }
        if (line.Find("<REFERENTIEL DEFINITION") >= 0) {
            CActiveDocument* doc = GetActiveDocument();
            if (defaultOrigin && doc && doc->GetDefaultRef()) {
                doc->GetDefaultRef()->Serialize(ar);
                defaultOrigin = false;
                last = nullptr;
                continue;
            }
            auto* plane = new CReferentiel();
            Record_TakeFailed();
            plane->Serialize(ar);
            if (Record_TakeFailed() || !target) {
                delete plane;
                if (!target)
                    continue;
                m_FailedLine = lineNumber;
                return false;
            }
            target->AddHead(plane);
            last = plane;
            continue;
        }
        if (line == "END GEOMETRY" || BeginsWith(line, "</GEOMETRY>")) {
            target = nullptr;
            continue;
        }
        if (BeginsWith(line, "</builded_geom>") || BeginsWith(line, "PROFIL USER END"))
            return true;
        CGraphicElem* e = Record_CreateElement(line);
        if (!e)
            continue;
        Record_TakeFailed();
        e->Serialize(ar);
        if (Record_TakeFailed()) {
            delete e;
            m_FailedLine = lineNumber;
            return false;
        }
        if (auto* spline = dynamic_cast<CSpline_type*>(e); spline && spline->GetMark() == 1) {
            spline->SetRole(0);
            CGeometrie* reduced = spline->ReduceToPrimitive();
            if (reduced != spline) {
                delete spline;
                e = reduced;
            }
        }
        if (!e)
            continue;
        if (line.Find(" ID=") >= 0) {
            int id = 0;
            Read_Int(line, id);
            e->SetId(id);
        }
        if (!target) {
            delete e;
            continue;
        }
        target->AddTail(e);
        last = e;
    }
    m_FailedLine = lineNumber;
    return false;
}
