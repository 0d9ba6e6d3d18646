#include "contours/Profile.h"

#include <cmath>
#include <vector>

#include "geometry/Arc_type.h"
#include "geometry/ElemJoin.h"
#include "geometry/Geometrie.h"
#include "geometry/Matrix44.h"
#include "geometry/PointSet.h"
#include "geometry/Polyline_type.h"
#include "geometry/Spline_type.h"

IMPLEMENT_DYNAMIC(CProfile, CGrElemTree)

namespace {

CGeometrie* Geom(CGraphicElem* e)
{
    return dynamic_cast<CGeometrie*>(e);
}

CVector StartOf(CGraphicElem* e)
{
    CVector p(0, 0, 0);
    if (CGeometrie* g = Geom(e))
        g->GetStartPoint(p.x, p.y, p.z);
    return p;
}

CVector EndOf(CGraphicElem* e)
{
    CVector p(0, 0, 0);
    if (CGeometrie* g = Geom(e))
        g->GetEndPoint(p.x, p.y, p.z);
    return p;
}

bool IsSingleFullCircle(const CGraphicElemList& l)
{
    if (l.GetCount() != 1)
        return false;
    CArc_type* a = dynamic_cast<CArc_type*>(l.GetHead());
    return a && a->IsFullCircle();
}

}

CProfile::CProfile() : m_BoxMin(0, 0, 0), m_BoxMax(0, 0, 0) {}

CProfile::~CProfile()
{
    DeleteAll();
}

void CProfile::DeleteCompanion()
{
    delete m_Companion;
    m_Companion = nullptr;
}

void CProfile::DeleteAll()
{
    CGrElemTree::DeleteAll();
    m_Length = 0.0;
    m_BoxValid = 0;
    DeleteCompanion();
}

void CProfile::Detach()
{
    RemoveAll();
    m_Length = 0.0;
    m_BoxValid = 0;
    DeleteCompanion();
}

void CProfile::SetOpenFlag()
{
    m_Open = 0;
    if (IsEmpty())
        return;
    if (StartOf(GetHead()).Dist(EndOf(GetTail())) > GEOM_TOL && !IsSingleFullCircle(*this))
        m_Open = 1;
}

void CProfile::Assign(const CGraphicElemList& source)
{
    if (source.IsEmpty())
        return;
    DeleteCompanion();
    for (POSITION pos = source.GetHeadPosition(); pos;)
        AddTail(source.GetNext(pos));
    SetOpenFlag();
    m_BoxValid = 0;
    m_Length = 0.0;
    ComputeOrientation();
}

signed char CProfile::UpdateFlags()
{
    DeleteCompanion();
    m_Length = 0.0;
    if (IsEmpty())
        return 0;
    SetOpenFlag();
    m_BoxValid = 0;
    return ComputeOrientation();
}

bool CProfile::CheckOpen()
{
    if (Chain_Is_Connected(nullptr, *this)
        && (IsSingleFullCircle(*this) || StartOf(GetHead()).Dist(EndOf(GetTail())) <= GEOM_TOL)) {
        m_Open = 0;
        return false;
    }
    m_Open = 1;
    return true;
}

signed char CProfile::ComputeOrientation()
{
    const signed char turn = GetListRunBox(*this, 0, GetCount(), &m_BoxMin, &m_BoxMax);
    m_Orientation = m_Open ? 1 : turn;
    return m_Orientation;
}

void CProfile::ComputeBox()
{
    m_BoxMin.Set(1e12, 1e12, 1e12);
    m_BoxMax.Set(-1e12, -1e12, -1e12);
    Chain_Box(*this, &m_BoxMin, &m_BoxMax, nullptr);
    m_BoxValid = 1;
}

void CProfile::GetBox(CVector* min, CVector* max)
{
    if (!m_BoxValid)
        ComputeBox();
    *min = m_BoxMin;
    *max = m_BoxMax;
}

double CProfile::GetLength()
{
    if (m_Length >= GEOM_TOL)
        return m_Length;
    m_Length = Chain_Elems_Length(*this);
    return m_Length;
}

void CProfile::Transform(const CMatrix44& m)
{
    Chain_Transform(*this, m);
    ReindexAll();
    if (m_Companion)
        m_Companion->Transform(m);
    m_Length = 0.0;
    m_BoxValid = 0;
    ComputeBox();
}

bool CProfile::AnyEndBelow(int axis) const
{
    return Chain_Goes_Below(*this, axis);
}

// ---------------------------------------------------------------------------------------
// Chain queries

int Chain_Is_Connected(POSITION* out, const CGraphicElemList& list)
{
    if (list.IsEmpty())
        return 0;
    POSITION pos = list.GetHeadPosition();
    CVector prev = EndOf(list.GetNext(pos));
    while (pos) {
        POSITION here = pos;
        CGraphicElem* e = list.GetNext(pos);
        if (StartOf(e).Dist(prev) > GEOM_TOL) {
            if (out)
                *out = here;
            return 0;
        }
        prev = EndOf(e);
    }
    return 1;
}

double Chain_Elems_Length(const CGraphicElemList& list)
{
    double sum = 0.0;
    for (POSITION pos = list.GetHeadPosition(); pos;)
        if (CGeometrie* g = Geom(list.GetNext(pos)))
            sum += g->GetLength();
    return sum;
}

void Chain_Box(const CGraphicElemList& list, CVector* min, CVector* max, const CMatrix44* m)
{
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        CVector lo, hi;
        list.GetNext(pos)->GetBoundingBox(&lo, &hi, m);
        min->Set(std::fmin(min->x, lo.x), std::fmin(min->y, lo.y), std::fmin(min->z, lo.z));
        max->Set(std::fmax(max->x, hi.x), std::fmax(max->y, hi.y), std::fmax(max->z, hi.z));
    }
}

void Chain_Transform(const CGraphicElemList& list, const CMatrix44& m)
{
    for (POSITION pos = list.GetHeadPosition(); pos;)
        list.GetNext(pos)->Transform(m);
}

bool Chain_Goes_Below(const CGraphicElemList& list, int axis)
{
    if (axis < 0 || axis > 2)
        return false;
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        const CVector e = EndOf(list.GetNext(pos));
        const double v = axis == 0 ? e.x : (axis == 1 ? e.y : e.z);
        if (v < -GEOM_TOL)
            return true;
    }
    return false;
}

int Chain_Fit_Plane(const CGraphicElemList& list, CVector* point, CVector* normal)
{
    constexpr size_t kMax = 1000;
    std::vector<CVector> s;
    auto sampleEvery = [&](const CVector* pts, size_t k) {
        const size_t n = std::min<size_t>(k, 10);
        if (n == 0 || s.size() >= kMax - n)
            return;
        const size_t step = k / n;
        for (size_t i = 0; i < n; ++i)
            s.push_back(pts[i * step]);
    };
    for (POSITION pos = list.GetHeadPosition(); pos && s.size() < kMax;) {
        CGraphicElem* e = list.GetNext(pos);
        switch (e->GetType()) {
        case 1:
            s.push_back(StartOf(e));
            break;
        case 2:
            if (s.size() <= 998) {
                s.push_back(StartOf(e));
                s.push_back(EndOf(e));
            }
            break;
        case 3:
            if (s.size() <= 997) {
                CVector p[3];
                static_cast<CArc_type*>(e)->FillPoints(p, 3);
                s.insert(s.end(), p, p + 3);
            }
            break;
        case 4: {
            CPolyline_type* pl = static_cast<CPolyline_type*>(e);
            sampleEvery(pl->GetPointArray(), pl->GetCount());
            break;
        }
        case 8: {
            CSpline_type* sp = static_cast<CSpline_type*>(e);
            const int k = sp->GetPoleCount();
            if (k > 0) {
                std::vector<CVector> poles;
                for (int i = 0; i < k; ++i) {
                    const C4dVector* p = sp->GetPole(i);
                    poles.emplace_back(p->x, p->y, p->z);
                }
                sampleEvery(poles.data(), poles.size());
            } else if (const CPolyline_type* pl = sp->GetPolyline()) {
                sampleEvery(pl->GetPointArray(), pl->GetCount());
            }
            break;
        }
        default:
            break;
        }
    }
    if (s.size() > kMax)
        s.resize(kMax);
    if (s.empty())
        return 1;
    double plane[4] = {0, 0, 0, 0};
    const bool fitted = PlaneFromPoints(static_cast<unsigned>(s.size()), &s[0].x, sizeof(CVector), nullptr, 0, plane);
    if (fitted) {
        normal->Set(plane[0], plane[1], plane[2]);
        // The plane is n.x + d = 0: its point on the normal through the origin is -d n.
        *point = *normal * -plane[3];
    }
    bool allOn = true;
    for (const CVector& p : s)
        if ((p - *point).Dot(*normal) > GEOM_TOL)
            allOn = false;
    if (fitted)
        return allOn ? 3 : 2;
    return allOn ? 1 : 0;
}
