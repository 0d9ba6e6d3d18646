// The STEP wireframe export: one curve (or point) record per element, gathered in a curve set
// of a wireframe shape representation in millimetres.
#include <sys/stat.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "base/pathsplit.h"
#include "cad_io/StepData.h"
#include "geometry/Arc_type.h"
#include "geometry/DxfWrite.h"
#include "geometry/GrElemTree.h"
#include "geometry/Polyline_type.h"
#include "geometry/Spline_type.h"

namespace {

constexpr double kStepPi = 3.14159265358979323846;

// The next free entity number, shared by the record writers below. They find the records of one
// element by adding offsets to its first number, so a record put in between shifts the references
// after it. WriteStepFile sets it back to 1; WriteStepElement called by itself goes on from the
// last value.
int g_Counter = 1;
std::time_t (*g_Clock)() = nullptr;
std::string g_MakerAddress;

std::string Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// Tries a buffer of 512 bytes first. vsnprintf answers the length the whole text needs, so a
// longer one, say 600 characters, is printed again into a string of 601, the last for the closing
// zero, which is then cut off. The second pass needs its own copy of the arguments because the
// first has used them up.
std::string Format(const char* fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    char small[512];
    va_list ap2;
    va_copy(ap2, ap);
    const int n = std::vsnprintf(small, sizeof small, fmt, ap);
    va_end(ap);
    std::string s;
    if (n < static_cast<int>(sizeof small)) {
        s = small;
    } else {
        s.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(&s[0], s.size(), fmt, ap2);
        s.resize(static_cast<size_t>(n));
    }
    va_end(ap2);
    return s;
}

// A line and its CR LF.
void Line(FILE* f, const std::string& s)
{
    // The results of the writes are not looked at here: the stream keeps its error flag, and
    // WriteStepFile reads it once at the end.
    std::fputs(s.c_str(), f);
    std::fputs("\r\n", f);
}

// Answers the number of the record, to be referred to by later ones. pointElement changes only the
// blank after the semicolon.
int PointRecord(FILE* f, const CVector& p, bool pointElement = false)
{
    const int n = g_Counter++;
    Line(f, Format("#%d=CARTESIAN_POINT('',(%.18g,%.18g,%.18g));%s", n, p.x, p.y, p.z, pointElement ? " " : ""));
    return n;
}

int DirectionRecord(FILE* f, const CVector& d)
{
    const int n = g_Counter++;
    Line(f, Format("#%d=DIRECTION('',(%.18g,%.18g,%.18g));", n, d.x, d.y, d.z));
    return n;
}

// Holds only for records written one after the other: first 4 and count 3 give "#4,#5,#6".
std::string RefList(int first, int count)
{
    std::string s;
    for (int i = 0; i < count; ++i)
        s += Format(i ? ",#%d" : "#%d", first + i);
    return s;
}

// The points take the numbers from first on without a gap, which RefList counts on, and the curve
// takes the next one. No points: nothing is written and the answer is 0.
int WritePolyline(FILE* f, const CVector* pts, UINT count)
{
    if (count == 0)
        return 0;
    const int first = g_Counter;
    for (UINT i = 0; i < count; ++i)
        PointRecord(f, pts[i]);
    const int n = g_Counter++;
    Line(f, Format("#%d=POLYLINE('',(%s));", n, RefList(first, static_cast<int>(count)).c_str()));
    return n;
}

int WriteSpline(FILE* f, CSpline_type* s)
{
    if (s->IsPointDefined()) {
        // Only a polyline defines it: exported as that polyline.
        const CPolyline_type* pl = s->GetPolyline();
        return pl ? WritePolyline(f, pl->GetPointArray(), pl->GetCount()) : 0;
    }
    const int n = s->GetPoleCount(), d = s->GetDegree();
    const std::vector<double>& knots = s->GetKnots();
    // A B-spline needs poles + degree + 1 knots: 6 poles of degree 3 need 10. With fewer the
    // spline is given up before its first record; knots beyond that number are ignored.
    const size_t nk = static_cast<size_t>(n) + static_cast<size_t>(d) + 1;
    if (n == 0 || knots.size() < nk)
        return 0;
    CVector a(0, 0, 0), b(0, 0, 0);
    s->GetStartPoint(a.x, a.y, a.z);
    s->GetEndPoint(b.x, b.y, b.z);
    // The two ends take k and k + 1, to which the trimmed curve refers at the end, so they stay
    // together and ahead of the poles.
    const int k = PointRecord(f, a);
    PointRecord(f, b);
    const int firstPole = g_Counter;
    bool rational = false;
    for (int i = 0; i < n; ++i) {
        const C4dVector* p = s->GetPole(i);
        PointRecord(f, CVector(p->x, p->y, p->z));
        // One pole whose weight is off 1 by 1e-12 or more is enough to write the whole curve in
        // the rational form.
        rational = rational || std::fabs(p->w - 1.0) >= 1e-12;
    }
    // Runs of knots nearer than 0.0005 to the next one: their lengths and last values.
    std::string mult, values;
    // Each knot is compared with its neighbour, not with the start of its run: 0, 0.0004, 0.0008
    // become the single knot 0.0008 of multiplicity 3. Knots 0,0,0,0,0.5,1,1,1,1 give
    // multiplicities 4,1,4 and values 0,0.5,1. The last knot has no neighbour and so closes the
    // last run, which makes the multiplicities add up to nk.
    int run = 1;
    for (size_t i = 0; i < nk; ++i) {
        // "Nearer than 0.0005" in decimal terms: 1.0 and 1.0005 stay two knots.
        if (i + 1 < nk && std::fabs(knots[i + 1] - knots[i]) < 0.0005 - 1e-12) {
            ++run;
            continue;
        }
        mult += Format(mult.empty() ? "%d" : ",%d", run);
        values += Format(values.empty() ? "%.18g" : ",%.18g", knots[i]);
        run = 1;
    }
    const std::string refs = RefList(firstPole, n);
    const int curve = g_Counter++;
    if (!rational) {
        Line(f, Format("#%d=B_SPLINE_CURVE_WITH_KNOTS('',%d,(%s),.UNSPECIFIED.,.F.,.U.,(%s),(%s),.UNSPECIFIED.);",
                       curve, d, refs.c_str(), mult.c_str(), values.c_str()));
    } else {
        std::string w = "(";
        for (int i = 0; i < n; ++i)
            w += Format(i ? ",%.18g" : "%.18g", s->GetPole(i)->w);
        w += ")";
        // One record spread over five lines: only the first bears a number and only the last has
        // the semicolon. The weights follow the order of the poles.
        Line(f, Format("#%d=(BOUNDED_CURVE() ", curve));
        Line(f, Format("B_SPLINE_CURVE(%d,(%s),.UNSPECIFIED.,.F.,.F.)", d, refs.c_str()));
        Line(f, Format("B_SPLINE_CURVE_WITH_KNOTS((%s),(%s),.UNSPECIFIED.)", mult.c_str(), values.c_str()));
        Line(f, "CURVE()GEOMETRIC_REPRESENTATION_ITEM()");
        Line(f, Format("RATIONAL_B_SPLINE_CURVE(%s)REPRESENTATION_ITEM(''));", w.c_str()));
    }
    const int trim = g_Counter++;
    Line(f, Format("#%d=TRIMMED_CURVE('',#%d,(PARAMETER_VALUE (%.18g),#%d),(PARAMETER_VALUE (%.18g),#%d),.F.,.UNSPECIFIED.);",
                   trim, curve, s->GetStartParam(), k, s->GetEndParam(), k + 1));
    // The caller gets the trimmed curve, not the B-spline under it, so only the trimmed one enters
    // the curve set.
    return trim;
}

int WriteArc(FILE* f, CArc_type* arc)
{
    CVector s(0, 0, 0), e(0, 0, 0), c(0, 0, 0), m(0, 0, 0), n(0, 0, 1);
    arc->GetStartPoint(s.x, s.y, s.z);
    arc->GetEndPoint(e.x, e.y, e.z);
    arc->GetCenter(c.x, c.y, c.z);
    arc->GetMiddlePoint(m.x, m.y, m.z);
    arc->GetNormal(n);
    n.Normalize();
    // Unit directions from the centre to the start and to the middle point. The first is also the
    // reference direction of the circle, which puts parameter 0 at the start.
    CVector us = s - c, um = m - c;
    us.Normalize();
    um.Normalize();
    // The order fixes the references below: k end, k + 1 start, k + 2 centre, k + 3 normal, k + 4
    // direction to the start.
    const int k = PointRecord(f, e);
    PointRecord(f, s);
    PointRecord(f, c);
    DirectionRecord(f, n);
    DirectionRecord(f, us);
    const int place = g_Counter++;
    Line(f, Format("#%d=AXIS2_PLACEMENT_3D('',#%d,#%d,#%d);", place, k + 2, k + 3, k + 4));
    const int circle = g_Counter++;
    Line(f, Format("#%d=CIRCLE('',#%d,%.18g);", circle, place, std::fabs(arc->GetRadius())));
    // Points along the normal when the arc turns counter-clockwise about it. With start (1,0,0),
    // middle (0,1,0) and normal (0,0,1) the product with the normal is 1, hence .T.; with middle
    // (0,-1,0) it is -1, hence .F. On a full circle the two directions are opposite and the cross
    // product vanishes, so it cannot decide.
    const CVector x = us.Cross(um);
    // A full circle runs about its own normal (its middle point is opposite its start).
    const bool sense = arc->IsFullCircle() || x.x * n.x + x.y * n.y + x.z * n.z > 0;
    const double fraction = arc->IsFullCircle() ? 1.0 : arc->GetSweepAngle() / (2 * kStepPi);
    const int trim = g_Counter++;
    Line(f, Format("#%d=TRIMMED_CURVE('',#%d,(#%d, PARAMETER_VALUE (%.18g)),(#%d, PARAMETER_VALUE (%.18g)),%s,.CARTESIAN.);",
                   trim, circle, k + 1, 0.0, k, fraction, sense ? ".T." : ".F."));
    return trim;
}

}  // namespace

void StepExport_SetClock(std::time_t (*clock)())
{
    g_Clock = clock;
}

void StepExport_SetMakerAddress(const char* address)
{
    g_MakerAddress = address ? address : "";
}

int WriteStepElement(CGraphicElem* e, FILE* f)
{
    // printf takes its decimal sign from the locale, and a comma there would split one coordinate
    // into two parameters.
    CCLocaleScope locale;
    switch (e->GetType()) {
    case 1: {
        CVector p(0, 0, 0);
        static_cast<CGeometrie*>(e)->GetStartPoint(p.x, p.y, p.z);
        const int k = PointRecord(f, p, true);
        const int n = g_Counter++;
        Line(f, Format("#%d=POINT('',(#%d)); ", n, k));
        return n;
    }
    case 2: {
        CGeometrie* g = static_cast<CGeometrie*>(e);
        CVector s(0, 0, 0), t(0, 0, 0);
        g->GetStartPoint(s.x, s.y, s.z);
        g->GetEndPoint(t.x, t.y, t.z);
        CVector d = t - s;
        const double len = d.Length();
        // Written as a negation so that a length that is not a number is refused too. It comes
        // before the first record, so a refused line uses no entity numbers.
        if (!(len > 0.0) || !std::isfinite(len))
            return 0;  // no direction: no reader takes it
        d = d / len;
        // Eight records: k direction, k + 1 vector, k + 2 start, k + 3 line, k + 4 end, k + 5
        // vertex at the end, k + 6 vertex at the start, k + 7 edge. The vertex of the end comes
        // first, which is why the edge names k + 6 before k + 5.
        const int k = DirectionRecord(f, d);
        Line(f, Format("#%d=VECTOR ('',#%d,%.18g );", g_Counter++, k, g->GetLength()));
        PointRecord(f, s);
        Line(f, Format("#%d=LINE ('',#%d,#%d);", g_Counter++, k + 2, k + 1));
        PointRecord(f, t);
        Line(f, Format("#%d=VERTEX_POINT('',#%d);", g_Counter++, k + 4));
        Line(f, Format("#%d=VERTEX_POINT('',#%d);", g_Counter++, k + 2));
        const int n = g_Counter++;
        Line(f, Format("#%d=EDGE_CURVE('',#%d,#%d,#%d,.T.);", n, k + 6, k + 5, k + 3));
        return n;
    }
    case 3:
        return WriteArc(f, static_cast<CArc_type*>(e));
    case 4: {
        CPolyline_type* p = static_cast<CPolyline_type*>(e);
        return WritePolyline(f, p->GetPointArray(), p->GetCount());
    }
    case 8:
        return WriteSpline(f, static_cast<CSpline_type*>(e));
    default:
        return 0;
    }
}

bool WriteStepFile(const char* path, CGrElemTree* list)
{
    g_Counter = 1;
    if (!path || !list || list->IsEmpty())
        return false;
    struct stat st;
    // Asked before fopen, which would create the file. A path that is there but is no regular
    // file, such as a device, must not be removed after a failed write.
    const bool existed = stat(path, &st) == 0;
    const bool regular = !existed || S_ISREG(st.st_mode);
    // Binary mode, since Line writes its own CR LF.
    FILE* f = std::fopen(path, "wb");
    if (!f)
        return false;
    CCLocaleScope locale;
    Line(f, "ISO-10303-21;");
    Line(f, "HEADER;");
    Line(f, "FILE_DESCRIPTION(('STEP AP203'), '1');");
    CString name;
    SplitPath(path, nullptr, nullptr, &name, nullptr);
    const std::time_t now = g_Clock ? g_Clock() : std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char when[128];
    std::strftime(when, sizeof when, "%A, %B %d, %Y, %H:%M", &tm);
    Line(f, Format("FILE_NAME ('%s', '%s', (' '), (''), 'Tornvale_STEP 1.0', 'Tornvale V11', '%s'); ",
                   static_cast<const char*>(name), when, g_MakerAddress.c_str()));
    Line(f, "FILE_SCHEMA (('CONFIG_CONTROL_DESIGN'));");
    Line(f, "ENDSEC;");
    Line(f, "DATA;");
    std::string set;
    POSITION pos = list->GetHeadPosition();
    while (pos) {
        const int n = WriteStepElement(list->GetNext(pos), f);
        if (n)
            set += Format("#%d,", n);
    }
    // When no element wrote a curve, the DATA section stays empty and the file still counts as
    // written.
    if (!set.empty()) {
        set.pop_back();
        // Read without being advanced: the closing records are numbered by hand from c to c + 10,
        // and the counter catches up after them.
        const int c = g_Counter;
        std::string text = Format("#%d=GEOMETRIC_CURVE_SET('',(", c) + set + "));";
        // Breaks the long list after the first comma at position 75 or later, so that no reference
        // is cut in two. With that comma at position 78 the line has 79 characters. A rest without
        // such a comma goes out whole.
        while (!text.empty()) {
            size_t cut = text.size();
            if (text.size() > 75) {
                const size_t comma = text.find(',', 75);
                if (comma != std::string::npos)
                    cut = comma + 1;
            }
            Line(f, text.substr(0, cut));
            text.erase(0, cut);
        }
        Line(f, Format("#%d=( LENGTH_UNIT ( ) NAMED_UNIT ( * ) SI_UNIT ( .MILLI., .METRE. ) );", c + 1));
        Line(f, Format("#%d=( NAMED_UNIT ( * ) PLANE_ANGLE_UNIT ( ) SI_UNIT ( $, .RADIAN. ) );", c + 2));
        Line(f, Format("#%d=( NAMED_UNIT ( * ) SI_UNIT ( $, .STERADIAN. ) SOLID_ANGLE_UNIT ( ) );", c + 3));
        Line(f, Format("#%d=UNCERTAINTY_MEASURE_WITH_UNIT (LENGTH_MEASURE( 1.000000000000000100E-005 ), #%d, "
                       "'distance_accuracy_value', 'NONE');", c + 4, c + 1));
        Line(f, Format("#%d=( GEOMETRIC_REPRESENTATION_CONTEXT ( 3 ) GLOBAL_UNCERTAINTY_ASSIGNED_CONTEXT ( ( #%d ) ) "
                       "GLOBAL_UNIT_ASSIGNED_CONTEXT ( ( #%d, #%d, #%d))REPRESENTATION_CONTEXT ( 'NONE', 'WORKASPACE' ));",
                       c + 5, c + 4, c + 1, c + 2, c + 3));
        Line(f, Format("#%d=CARTESIAN_POINT ( 'NONE',  ( 0., 0., 0. ) ) ;", c + 6));
        Line(f, Format("#%d=DIRECTION ( 'NONE',  ( 1., 0., 0. ) ) ;", c + 7));
        Line(f, Format("#%d=DIRECTION ( 'NONE',  ( 0., 0., 1. ) ) ;", c + 8));
        // The axis comes before the reference direction, so the Z direction c + 8 precedes the X
        // direction c + 7.
        Line(f, Format("#%d=AXIS2_PLACEMENT_3D ( 'NONE', #%d, #%d, #%d ) ;", c + 9, c + 6, c + 8, c + 7));
        // Ties the export together: the curve set c and the placement c + 9 are its items, and c +
        // 5 is the context that brings in the units and the uncertainty.
        Line(f, Format("#%d=GEOMETRICALLY_BOUNDED_WIREFRAME_SHAPE_REPRESENTATION('', (#%d, #%d), #%d);", c + 10, c,
                       c + 9, c + 5));
        g_Counter = c + 11;
    }
    Line(f, "ENDSEC;");
    std::fputs("END-ISO-10303-21;", f);
    // A write that failed (a full disk) leaves no file behind.
    bool ok = std::fflush(f) == 0 && !std::ferror(f);
    // fclose stands first so that the file is closed even after an earlier failure; it can itself
    // fail while writing out the last data.
    ok = std::fclose(f) == 0 && ok;
    if (!ok && regular)
        std::remove(path);
    return ok;
}
