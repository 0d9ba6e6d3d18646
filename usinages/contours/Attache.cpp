/*
 * Builds, stores, draws and picks the outline of a tab standing on a contour. The outline is a
 * list of elements owned by the tab: PlaceOnContours discards it and rebuilds it from the width,
 * height, slope and place along the contour, while drawing, picking, hit testing and the box just
 * run through that list. After a load or a changed dimension the outline therefore stays as it was
 * until PlaceOnContours runs again. The box is cached, so code that alters the outline has to
 * invalidate it, and TestBox recomputes it on demand. The stored record holds the numbers, not the
 * outline.
 */
#include "contours/Attache.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "base/CArchive.h"
#include "contours/Profile.h"
#include "expressions/RecordReaders.h"
#include "geometry/ElemDraw.h"
#include "geometry/ElemRecords.h"
#include "geometry/Geometrie.h"
#include "geometry/Matrix44.h"
#include "geometry/Predicates.h"
#include "geometry/Segment_type.h"
#include "gl/wgl.h"
#include "ui/DC.h"
#include "ui/GdiObjects.h"

IMPLEMENT_DYNAMIC(COneAttache, CGraphicElem)

COneAttache::COneAttache()
    : m_Width(0), m_Height(0), m_Param(0), m_Slope(0), m_Type(0), m_Elnum(0)
{
}

COneAttache::COneAttache(double width, double height, double slope, int type)
    : m_Width(width), m_Height(height), m_Param(0), m_Slope(slope), m_Type(type), m_Elnum(0)
{
}

COneAttache::~COneAttache() { DeleteOutline(); }

// The list holds plain pointers that the tab owns, so the elements are freed one by one. RemoveAll
// has to follow, since the list is filled again by PlaceOnContours and must not keep pointers to
// freed elements.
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

namespace {

// A type or element number of the record: truncated, or the record refused when it is no
// integer at all (NaN, beyond the int range).
bool WholeValue(double v, int& out)
{
    // Written as a negated "inside" test because NaN fails both comparisons and so lands in the
    // refusal. The bounds are one wider than the int range since truncation goes towards zero:
    // 2147483647.9 is accepted and gives 2147483647, while 2147483648 is refused.
    if (!(v > static_cast<double>(INT_MIN) - 1 && v < static_cast<double>(INT_MAX) + 1)) {
        Record_SetFailed();
        return false;
    }
    out = Record_TruncToInt(v);
    return true;
}

}  // namespace

// Writing puts the values in a fixed order and reading takes them back by position, not by
// attribute name, so the order in the two format strings and the indices of v have to change
// together. A refused type or element number ends the read at once, with the fields read before it
// already set.
void COneAttache::Serialize(CArchive& ar)
{
    char line[512];
    if (ar.IsStoring()) {
        ar.WriteString("<one_tab>\n");
        ar.WriteString(" <version =1.1 />\n");
        // Height comes before width here, unlike in the constructor. 18 significant digits are
        // enough to read a double back unchanged.
        std::snprintf(line, sizeof line, " <tab1 type=\"%d\",height=\"%.18g\",width=\"%.18g\",slope=\"%.18g\"/>\n",
                      m_Type, m_Height, m_Width, m_Slope);
        ar.WriteString(line);
        std::snprintf(line, sizeof line, " <tab2 elnum=\"%d\",param=\"%.18g\"/>\n", m_Elnum, m_Param);
        ar.WriteString(line);
        ar.WriteString("</one_tab>\n");
        return;
    }
    // Stays 1.0 when the record has no version line; the slope is then taken as 0, whatever the
    // tab1 line holds.
    double version = 1.0;
    CString text;
    while (ar.ReadString(text)) {
        if (text.Find("<one_tab>") >= 0)
            continue;
        // Has to come before the tab1 line in the record, because the slope is accepted or dropped
        // while tab1 is being read.
        if (text.Find("version") >= 0) {
            Read_Double(text.GetString(), version);
        } else if (text.Find("<tab1") >= 0) {
            double v[4] = {0, 0, 0, 0};
            // n is the count of numbers found. A short line sets just the fields it has values
            // for, and the others keep what they held, except the slope, which falls back to 0.
            const int n = Read_Doubles(text.GetString(), v);
            if (n > 0 && !WholeValue(v[0], m_Type))
                return;
            if (n > 1)
                m_Height = v[1];
            if (n > 2)
                m_Width = v[2];
            m_Slope = version > 1.0 && n > 3 ? v[3] : 0.0;
        } else if (text.Find("<tab2") >= 0) {
            double v[2] = {0, 0};
            const int n = Read_Doubles(text.GetString(), v);
            if (n > 0 && !WholeValue(v[0], m_Elnum))
                return;
            if (n > 1)
                m_Param = v[1];
        } else {
            // The closing tag ends the loop here, as does a line of no known kind; that line has
            // been consumed from the archive by then.
            break;
        }
    }
}

// ---------------------------------------------------------------------------------------
// Placement on the operation's contour

namespace {

// Length and height tolerance of the placement: elements shorter than this give no flank, and the
// second contour must start lower by more than this to be taken.
constexpr double kTabTol = 5e-7;

// The first element that is a CGeometrie; others in the tree are passed over. Null for a null tree
// or one without geometry.
CGeometrie* FirstGeom(const CGrElemTree* tree)
{
    if (!tree)
        return nullptr;
    for (POSITION pos = tree->GetHeadPosition(); pos;)
        if (CGeometrie* g = dynamic_cast<CGeometrie*>(tree->GetNext(pos)))
            return g;
    return nullptr;
}

// Moves every element of the profile to the tail of the outline.
void MoveInto(CGrElemTree& outline, CProfile& part)
{
    for (POSITION pos = part.GetHeadPosition(); pos;)
        outline.AddTail(part.GetNext(pos));
    // The outline now owns the elements, so the profile has to let go of them without deleting
    // them.
    part.Detach();
}

// Keeps the part of the profile between its points at the fractions a and b of its length
// (written to pa and pb); false, the profile unchanged, when a point is not found.
bool CutBetween(CProfile& part, double a, double b, CVector& pa, CVector& pb)
{
    // Both points are looked up before the cut, since the positions refer to the uncut profile.
    POSITION posA = nullptr, posB = nullptr;
    if (!Chain_Point_At_Ratio(&pa, &posA, part, a) || !Chain_Point_At_Ratio(&pb, &posB, part, b))
        return false;
    part.CutAtNearest(pa, pb, part.GetAt(posA), part.GetAt(posB));
    return true;
}

// Keeps the part of the profile between the fractions a and b of its length; empties it
// when nothing is left between them.
void KeepBetween(CProfile& part, double a, double b)
{
    const double l = part.GetLength();
    a = std::fmin(std::fmax(a, 0.0), 1.0);
    b = std::fmin(std::fmax(b, 0.0), 1.0);
    // Also catches a greater than b. With a length of 10 and runs of 6 at both ends, a is 0.6 and
    // b is 0.4, which gives -2 and an empty profile: the flanks meet before the top.
    if ((b - a) * l < GEOM_TOL) {
        part.DeleteAll();
        return;
    }
    if (a <= 0.0 && b >= 1.0)
        return;
    CVector pa, pb;
    if (!CutBetween(part, a, b, pa, pb))
        part.DeleteAll();
}

}

// Walks the foot's elements from one end until the run r is used up, and turns each into short
// segments whose height grows linearly with the distance walked. With r = 2, a tab height of 4 and
// elements of 1.5 and 0.5, the first climbs from z0 to z0 + 3 and the second to z0 + 4. The foot's
// own elements are left untouched, as the work is done on duplicates.
void COneAttache::AddFlank(const std::vector<CGeometrie*>& foot, bool fromEnd, double r, double z0)
{
    // Skips a flank that was clamped away and keeps r out of the divisor below.
    if (r < GEOM_TOL)
        return;
    double sum = 0.0;
    const size_t n0 = foot.size();
    for (size_t k = 0; k < n0 && sum < r; ++k) {
        CGeometrie* g = foot[fromEnd ? n0 - 1 - k : k];
        const double l = g->GetLength();
        if (l < kTabTol)
            continue;
        std::unique_ptr<CGeometrie> d(g->Duplicate());
        // Reversed, the duplicate starts at the foot's end, so the same climbing code serves both
        // sides.
        if (fromEnd)
            d->Reverse();
        const double run = std::fmin(l, r - sum);  // the part of the element the flank takes
        // Extending the end (side 0) by a negative length shortens the last element to what is
        // left of the run.
        if (run < l)
            d->Extend(0, run - l);
        int n = d->CountPoints(0.0);
        if (n < 2)
            n = 2;
        CVector* pts = nullptr;
        d->GetPoints(n, &pts);
        double chord = 0.0;
        for (int i = 1; pts && i < n; ++i)
            chord += std::sqrt(pts[i].Dist2(pts[i - 1]));
        // Stays 0 when no points came back or they all coincide, so the division by chord is never
        // reached with 0. The chords are a little shorter than an arc, and sharing run out over
        // their sum makes the last point reach the exact height.
        if (chord > 0.0) {
            // Distance from the tab's end: the element's run shared out along its chords.
            auto zAt = [&](double along) {
                return z0 + (sum + run * along / chord) * m_Height / r;
            };
            double along = 0.0;
            CVector prev(pts[0].x, pts[0].y, zAt(0.0));
            for (int i = 1; i < n; ++i) {
                along += std::sqrt(pts[i].Dist2(pts[i - 1]));
                const CVector p(pts[i].x, pts[i].y, zAt(along));
                m_Outline.AddTail(new CSegment_type(prev, p));
                prev = p;
            }
        }
        // GetPoints hands over a malloc-style array; free accepts null as well.
        std::free(pts);
        sum += run;
    }
}

// Rebuilds the outline in three stages: choose the contour and its height, cut out the stretch the
// foot covers, then make foot, top and flanks from it. Returning early at any stage leaves the tab
// with an empty outline, since the old one is already gone.
void COneAttache::PlaceOnContours(CGrElemTree* contour, CGrElemTree* secondContour)
{
    // The old outline goes; the tab stands on the second contour when that one starts lower.
    DeleteOutline();
    InvalidateBox();
    CGeometrie* first = FirstGeom(contour);
    if (!first)
        return;
    CVector start;
    first->GetStartPoint(start.x, start.y, start.z);
    if (CGeometrie* second = FirstGeom(secondContour)) {
        CVector s;
        second->GetStartPoint(s.x, s.y, s.z);
        if (s.z < start.z - kTabTol) {
            contour = secondContour;
            start = s;
        }
    }
    const double z0 = start.z;

    CProfile work;
    work.SetCopyOf(*contour, false);
    const double length = work.GetLength();
    if (work.IsEmpty() || length < GEOM_TOL)
        return;
    // Decides whether the foot may run over the contour's start or has to stop there.
    const bool closed = work.IsOpen() == 0;

    // The foot: the width and, with a slope, a flank run r at each side.
    m_Width = std::fabs(m_Width);
    double rStart = 0.0, rEnd = 0.0, foot = m_Width;
    if (!IsEqual(m_Slope, 0.0)) {
        // Width is measured at the top, so the foot is wider by one run at each side. Width 5,
        // height 2 and slope 45 degrees give a run of 2 and a foot of 9.
        rStart = rEnd = m_Height * std::tan(DegToRad(m_Slope));
        foot = std::fabs(m_Width + 2.0 * rStart);
    }

    // The foot's ends as fractions of the contour's length, centred on the tab's place;
    // around the start of a closed contour, clamped (and without flank there) on an open one.
    double u0 = 0.0, u1 = 1.0;
    // A foot as long as the contour or longer keeps the fractions 0 and 1, that is, the whole
    // contour.
    if (foot < length) {
        const double h = foot / (2.0 * length);
        u0 = m_Param - h;
        u1 = m_Param + h;
        if (closed) {
            // Wraps into 0..1. With length 100, foot 10 and place 0.02, the ends are -0.03 and
            // 0.07; the first becomes 0.97, and u0 greater than u1 means the foot crosses the
            // start.
            u0 -= std::floor(u0);
            u1 -= std::floor(u1);
        } else {
            if (u0 < 0.0 || u0 > 1.0) {
                u0 = u0 < 0.0 ? 0.0 : 1.0;
                rStart = 0.0;
            }
            if (u1 < 0.0 || u1 > 1.0) {
                u1 = u1 < 0.0 ? 0.0 : 1.0;
                rEnd = 0.0;
            }
        }
    }

    // The foot's part of the contour.
    CVector q0, q1;
    if (!CutBetween(work, u0, u1, q0, q1))
        return;

    // The foot at the contour's height, the top raised by the tab's height.
    CProfile base;
    // Copied after the cut, so foot and top begin as the same stretch at two heights: base is the
    // foot and work becomes the top.
    base.CopyFrom(work);
    base.SetZ(z0);
    work.SetZ(z0 + m_Height);

    if (IsEqual(m_Height, 0.0)) {
        MoveInto(m_Outline, base);
        return;
    }
    // Vertical flanks: an upright at each end of the foot.
    if (IsEqual(m_Slope, 0.0)) {
        MoveInto(m_Outline, base);
        MoveInto(m_Outline, work);
        const double top = z0 + m_Height;
        m_Outline.AddTail(new CSegment_type(CVector(q0.x, q0.y, z0), CVector(q0.x, q0.y, top)));
        m_Outline.AddTail(new CSegment_type(CVector(q1.x, q1.y, z0), CVector(q1.x, q1.y, top)));
        return;
    }
    // Sloped flanks over the run at each end; the top keeps what lies between them.
    std::vector<CGeometrie*> footElems;
    // Collected before MoveInto empties base. The pointers stay valid because the outline then
    // owns the same elements.
    for (POSITION pos = base.GetHeadPosition(); pos;)
        if (CGeometrie* g = dynamic_cast<CGeometrie*>(base.GetNext(pos)))
            footElems.push_back(g);
    MoveInto(m_Outline, base);
    AddFlank(footElems, false, rStart, z0);
    AddFlank(footElems, true, rEnd, z0);
    // The top still has the foot's full length here, so the runs turn into fractions of it: for a
    // foot of 9 and runs of 2, the stretch from 2/9 to 7/9 is kept, which is the width of 5.
    const double top = work.GetLength();
    if (top >= GEOM_TOL)
        KeepBetween(work, rStart / top, 1.0 - rEnd / top);
    else
        work.DeleteAll();
    MoveInto(m_Outline, work);
}

void COneAttache::CopyGeometry(const CGraphicElem&) {}

// Deep copy: the new tab gets its own outline elements, because each tab deletes its own in the
// destructor.
CGraphicElem* COneAttache::Clone()
{
    COneAttache* c = new COneAttache(m_Width, m_Height, m_Slope, m_Type);
    c->m_Elnum = m_Elnum;
    c->m_Param = m_Param;
    POSITION pos = m_Outline.GetHeadPosition();
    while (pos) {
        CGraphicElem* e = m_Outline.GetNext(pos);
        CGeometrie* g = dynamic_cast<CGeometrie*>(e);
        c->m_Outline.AddTail(g ? g->Duplicate() : e->Clone());
    }
    return c;
}

void COneAttache::Transform(const CMatrix44& m)
{
    POSITION pos = m_Outline.GetHeadPosition();
    while (pos)
        m_Outline.GetNext(pos)->Transform(m);
    // Width and height follow the scale of the first axis. Slope and place are an angle and a
    // fraction of the length, so they stay.
    const double s = m.GetAxisLength(0);
    m_Width *= s;
    m_Height *= s;
    InvalidateBox();
}

void COneAttache::DrawGDI(CDocDrawState* doc, CDC* dc, const CMatrix44* view, int drawType)
{
    if (!dc)
        return;
    // The low byte of drawType picks the colour: 2 gives red, other values green.
    CPen pen(PS_SOLID, 3, (drawType & 0xFF) == 2 ? RGB(255, 0, 0) : RGB(0, 255, 0));
    CPen* old = dc->SelectObject(&pen);
    POSITION pos = m_Outline.GetHeadPosition();
    while (pos)
        m_Outline.GetNext(pos)->DrawGDI(doc, dc, view, 8);
    // The old pen goes back before the local pen is destroyed, as a GDI object must not be deleted
    // while selected.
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
    // Line width is global GL state, so it is set back to 1 for whatever is drawn next.
    glLineWidth(1.0f);
}

void COneAttache::DrawAlt(const CMatrix44*, int) {}

double COneAttache::PickDistance(const int pick[2], const CMatrix44* view, CVector* nearest, int pickSize)
{
    // Returned unchanged for an empty outline, so such a tab loses against any real distance.
    double best = 999999999999.0;
    POSITION pos = m_Outline.GetHeadPosition();
    while (pos) {
        const double d = m_Outline.GetNext(pos)->PickDistance(pick, view, nearest, pickSize);
        if (d < best)
            best = d;
    }
    return best;
}

// The tab counts as hit when every outline element is hit; the first miss ends the test. An empty
// outline is never hit.
int COneAttache::HitTest(int selMode, const CVector* corners, const CMatrix44* view, CVector* point)
{
    if (!view || m_Outline.IsEmpty())
        return 0;
    // The elements are tested through the tab's own placement combined with the view, not through
    // the view alone.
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
    // Starts from a reset box, then takes in both corners of each element's box. With an empty
    // outline the reset box stays and is still marked valid.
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
