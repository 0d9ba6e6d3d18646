#include "contours/Attache.h"

#include <cstdio>

#include "base/CArchive.h"
#include "expressions/RecordReaders.h"
#include "geometry/ElemDraw.h"
#include "geometry/Matrix44.h"
#include "geometry/Predicates.h"
#include "gl/wgl.h"
#include "ui/DC.h"
#include "ui/GdiObjects.h"

IMPLEMENT_DYNAMIC(COneAttache, CGraphicElem)

COneAttache::COneAttache()
    : m_Width(0), m_Height(0), m_Param(0), m_Slope(0), m_Type(0), m_Elnum(0)
{
}

COneAttache::COneAttache(double width, double height, double slope, int type)
    : m_Width(width < 0 ? 0 : width), m_Height(height), m_Param(0), m_Slope(slope), m_Type(type), m_Elnum(0)
{
}

COneAttache::~COneAttache() { DeleteOutline(); }

void COneAttache::DeleteOutline()
{
    POSITION pos = m_Outline.GetHeadPosition();
    while (pos)
        delete m_Outline.GetNext(pos);
    m_Outline.RemoveAll();
}

void COneAttache::CopyValues(const COneAttache& other)
{
    m_Type = other.m_Type;
    m_Width = other.m_Width;
    m_Height = other.m_Height;
    m_Param = other.m_Param;
    m_Elnum = other.m_Elnum;
}

void COneAttache::AddOutlineCopies(CGrElemTree* target, const CMatrix44* m)
{
    POSITION pos = m_Outline.GetHeadPosition();
    while (pos)
        m_Outline.GetNext(pos)->AddTransformedCopy(target, m);
}

void COneAttache::Serialize(CArchive& ar)
{
    char line[512];
    if (ar.IsStoring()) {
        ar.WriteString("<one_tab>\n");
        ar.WriteString(" <version =1.1 />\n");
        std::snprintf(line, sizeof line, " <tab1 type=\"%d\",height=\"%.18g\",width=\"%.18g\",slope=\"%.18g\"/>\n",
                      m_Type, m_Height, m_Width, m_Slope);
        ar.WriteString(line);
        std::snprintf(line, sizeof line, " <tab2 elnum=\"%d\",param=\"%.18g\"/>\n", m_Elnum, m_Param);
        ar.WriteString(line);
        ar.WriteString("</one_tab>\n");
        return;
    }
    double version = 1.0;
    CString text;
    while (ar.ReadString(text)) {
        if (text.Find("<one_tab>") >= 0)
            continue;
        if (text.Find("version") >= 0) {
            Read_Double(text.GetString(), version);
        } else if (text.Find("<tab1") >= 0) {
            double v[4] = {0, 0, 0, 0};
            const int n = Read_Doubles(text.GetString(), v);
            if (n > 0)
                m_Type = static_cast<int>(v[0]);
            if (n > 1)
                m_Height = v[1];
            if (n > 2)
                m_Width = v[2] < 0 ? 0 : v[2];
            m_Slope = version > 1.0 && n > 3 ? v[3] : 0.0;
        } else if (text.Find("<tab2") >= 0) {
            double v[2] = {0, 0};
            const int n = Read_Doubles(text.GetString(), v);
            if (n > 0)
                m_Elnum = static_cast<int>(v[0]);
            if (n > 1)
                m_Param = v[1];
        } else {
            break;
        }
    }
}

void COneAttache::CopyGeometry(const CGraphicElem&) {}

CGraphicElem* COneAttache::Clone()
{
    COneAttache* c = new COneAttache(m_Width, m_Height, m_Slope, m_Type);
    c->m_Elnum = m_Elnum;
    c->m_Param = m_Param;
    POSITION pos = m_Outline.GetHeadPosition();
    while (pos)
        c->m_Outline.AddTail(m_Outline.GetNext(pos)->Clone());
    return c;
}

void COneAttache::Transform(const CMatrix44& m)
{
    POSITION pos = m_Outline.GetHeadPosition();
    while (pos)
        m_Outline.GetNext(pos)->Transform(m);
    const double s = m.GetAxisLength(0);
    m_Width *= s;
    m_Height *= s;
    InvalidateBox();
}

void COneAttache::DrawGDI(CUsinagesDoc* doc, CDC* dc, const CMatrix44* view, int drawType)
{
    if (!dc)
        return;
    CPen pen(PS_SOLID, 3, (drawType & 0xFF) == 2 ? RGB(255, 0, 0) : RGB(0, 255, 0));
    CPen* old = dc->SelectObject(&pen);
    POSITION pos = m_Outline.GetHeadPosition();
    while (pos)
        m_Outline.GetNext(pos)->DrawGDI(doc, dc, view, 8);
    dc->SelectObject(old);
}

void COneAttache::DrawGL(const CMatrix44* view, int drawType)
{
    if ((drawType & 0xFF) == 2)
        glColor3d(1, 0, 0);
    else
        glColor3d(0, 1, 0);
    glLineWidth(3.0f);
    POSITION pos = m_Outline.GetHeadPosition();
    while (pos)
        m_Outline.GetNext(pos)->DrawGL(view, 8);
    glLineWidth(1.0f);
}

void COneAttache::DrawAlt(const CMatrix44*, int) {}

double COneAttache::PickDistance(const int pick[2], const CMatrix44* view, CVector* nearest, int pickSize)
{
    double best = 999999999999.0;
    POSITION pos = m_Outline.GetHeadPosition();
    while (pos) {
        const double d = m_Outline.GetNext(pos)->PickDistance(pick, view, nearest, pickSize);
        if (d < best)
            best = d;
    }
    return best;
}

int COneAttache::HitTest(int selMode, const CVector* corners, const CMatrix44* view, CVector* point)
{
    if (!view || m_Outline.IsEmpty())
        return 0;
    const CMatrix44 m = ElemPlacement(m_Attributes, *view);
    POSITION pos = m_Outline.GetHeadPosition();
    while (pos)
        if (!m_Outline.GetNext(pos)->HitTest(selMode, corners, &m, point))
            return 0;
    return 1;
}

BYTE COneAttache::GetType() { return 52; }
int COneAttache::IsContourElement() { return 0; }

BYTE COneAttache::TestBox(const CVector& min, const CVector& max)
{
    if (!IsBoxValid())
        ComputeBox();
    return static_cast<BYTE>(BoxesOverlap(m_BoxMin, m_BoxMax, min, max));
}

void COneAttache::ComputeBox()
{
    ResetBox();
    POSITION pos = m_Outline.GetHeadPosition();
    while (pos) {
        CVector mn, mx;
        m_Outline.GetNext(pos)->GetLocalBox(&mn, &mx);
        ExtendBox(mn.x, mn.y, mn.z);
        ExtendBox(mx.x, mx.y, mx.z);
    }
    m_BoxValid = 1;
}
