/*
 * Turns an IGES file into drawing elements appended to a tree. ReadIgesFile first gathers the file
 * into an IgesDirectory: a D pair creates an entry and the P lines fill its values, so an entry
 * must be declared before its parameters arrive. It then hands the visible, independent entries to
 * IgesConvertEntity, which multiplies the matrices, chooses by type and calls itself through the
 * pointers between entries. The values are read in order through Params, whose remaining length is
 * checked before loops and allocations depend on a count from the file. Damaged or left-out
 * entities are counted in the optional report and the import goes on.
 */
#include "cad_io/Iges.h"

#include <sisl.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/CString.h"
#include "cad_io/ImportReport.h"
#include "expressions/NumberText.h"
#include "geometry/Arc_type.h"
#include "geometry/GrElemTree.h"
#include "geometry/Point_type.h"
#include "geometry/Segment_type.h"
#include "geometry/SislCurve.h"
#include "geometry/Spline_type.h"

namespace {

// The user's word for an entity type that the reader leaves out (Windows-1252).
const char* IgesKindName(int type)
{
    // The literals are cut after some escapes because a hexadecimal escape takes every hexadecimal
    // digit that follows: "\xE9" "e" written in one piece would be read as the single escape
    // \xE9e.
    static const struct {
        int type;
        const char* word;
    } names[] = {
        {102, "courbe compos\xE9" "e"}, {104, "conique"}, {106, "donn\xE9" "es copi\xE9" "es"},
        {108, "plan"}, {112, "courbe param\xE9trique"}, {114, "surface param\xE9trique"},
        {118, "surface r\xE9gl\xE9" "e"}, {120, "surface de r\xE9volution"}, {122, "cylindre tabul\xE9"},
        {123, "direction"}, {124, "matrice de transformation"}, {125, "flash"},
        {128, "surface B-spline"}, {130, "courbe d\xE9" "cal\xE9" "e"}, {132, "point de connexion"},
        {134, "n\x9C" "ud"}, {136, "\xE9l\xE9ment fini"}, {138, "d\xE9placement nodal"},
        {140, "surface d\xE9" "cal\xE9" "e"}, {141, "fronti\xE8re"}, {142, "courbe sur surface"},
        {143, "surface born\xE9" "e"}, {144, "surface d\xE9" "coup\xE9" "e"}, {146, "r\xE9sultats nodaux"},
        {148, "r\xE9sultats d'\xE9l\xE9ment"}, {150, "bloc"}, {152, "coin droit"}, {154, "cylindre"},
        {156, "c\xF4ne"}, {158, "sph\xE8re"}, {160, "tore"}, {162, "solide de r\xE9volution"},
        {164, "solide extrud\xE9"}, {168, "ellipso\xEF" "de"}, {180, "arbre bool\xE9" "en"},
        {182, "solide choisi"}, {184, "assemblage de solides"}, {186, "solide B-rep"},
        {190, "surface plane"}, {192, "surface cylindrique"}, {194, "surface conique"},
        {196, "surface sph\xE9rique"}, {198, "surface torique"}, {202, "cote angulaire"},
        {204, "cote curviligne"}, {206, "cote de diam\xE8tre"}, {208, "note \xE0 rep\xE8re"},
        {210, "texte g\xE9n\xE9ral"}, {212, "note g\xE9n\xE9rale"}, {213, "note"}, {214, "fl\xE8" "che"},
        {216, "cote lin\xE9" "aire"}, {218, "cote d'ordonn\xE9" "e"}, {220, "cote de point"},
        {222, "cote de rayon"}, {228, "symbole"}, {230, "zone hachur\xE9" "e"},
        {302, "d\xE9" "finition d'attribut"}, {304, "type de trait"}, {306, "macro"},
        {308, "d\xE9" "finition de sous-figure"}, {310, "police de texte"}, {312, "gabarit de texte"},
        {314, "couleur"}, {316, "propri\xE9t\xE9"}, {320, "d\xE9" "finition de r\xE9seau"},
        {322, "table d'attributs"}, {402, "groupe"}, {404, "dessin"}, {406, "propri\xE9t\xE9"},
        {408, "sous-figure"}, {410, "vue"}, {412, "r\xE9seau rectangulaire"}, {414, "r\xE9seau circulaire"},
        {416, "r\xE9" "f\xE9rence externe"}, {418, "charge nodale"}, {420, "r\xE9seau"},
        {422, "r\xE9seau de fichier"}, {430, "solide"}, {502, "liste de sommets"},
        {504, "liste d'ar\xEAtes"}, {508, "boucle"}, {510, "face"}, {514, "coque"},
    };
    for (const auto& n : names)
        if (n.type == type)
            return n.word;
    // The caller must handle null: it then writes the bare type number.
    return nullptr;
}

constexpr double kIgesPi = 3.14159265358979323846;

// By-value form of the global function, for use inside expressions. The leading :: is needed
// because the name declared here hides the global one from ordinary lookup.
CVector TransformPoint(const CVector& p, const CMatrix44& m)
{
    CVector out(0, 0, 0);
    ::TransformPoint(p, m, out);
    return out;
}

// The integer at the field's first column: blanks skipped, an optional sign, digits.
int Field(const std::string& line, size_t from, size_t to)
{
    // A line too short to hold the field reads as 0, the same as a blank field; callers cannot
    // tell the two apart.
    if (from >= line.size())
        return 0;
    const std::string f = line.substr(from, to - from);
    size_t i = 0;
    while (i < f.size() && f[i] == ' ')
        ++i;
    bool neg = false;
    if (i < f.size() && (f[i] == '+' || f[i] == '-'))
        neg = f[i++] == '-';
    long long v = 0;
    // The bound is tested before each digit, so the largest result is 999999999, which fits an
    // int. Reading stops at the first character that is not a digit.
    while (i < f.size() && f[i] >= '0' && f[i] <= '9' && v < 100000000)
        v = 10 * v + (f[i++] - '0');
    return static_cast<int>(neg ? -v : v);
}

// One parameter as text or number. An H marks a counted string, of which the part after the H is
// kept: "4HBOLT" gives "BOLT". Otherwise blanks are dropped and a D exponent becomes E, so "1.5D2"
// is converted as "1.5E2", that is 150.
IgesValue ParseValue(const std::string& text)
{
    IgesValue v;
    const size_t h = text.find('H');
    if (h != std::string::npos) {
        v.isText = true;
        v.text = text.substr(h + 1);
        return v;
    }
    std::string t;
    for (char c : text)
        if (c != ' ')
            t += (c == 'D' || c == 'd') ? 'E' : c;
    v.real = CAtof(t.c_str());
    return v;
}

// False means that no character was left. An empty line gives true with an empty string, and a
// last line without a line end is still delivered.
bool ReadLine(FILE* f, std::string* line)
{
    line->clear();
    int c = std::getc(f);
    if (c == EOF)
        return false;
    while (c != EOF && c != '\n') {
        line->push_back(static_cast<char>(c));
        c = std::getc(f);
    }
    // The file is opened in binary mode, so the carriage return of a CR LF line end arrives here
    // and would otherwise stay in the text.
    if (!line->empty() && line->back() == '\r')
        line->pop_back();
    return true;
}

// Records the entry under its sequence number and type. It stops nothing: the caller has to leave
// the conversion itself.
void Damaged(IgesDirectory& dir, const IgesDirEntry& e)
{
    if (!dir.report)
        return;
    CString place;
    place.Format("entit\xE9 %d (type %d)", e.sequence, e.type);
    dir.report->CountDamaged(place);
}

// Reads the values of an entry in order, the type number skipped; a read past the list marks
// the entry short.
struct Params {
    // A reference, not a copy: the entry must outlive the reader. Reading starts at index 1
    // because value 0 is the type number.
    const IgesDirEntry& e;
    size_t next = 1;
    bool shortList = false;
    double Real()
    {
        // Reading past the end yields 0 and still advances, so the position stays in step with the
        // number of reads, and Has then refuses even a request for zero values.
        if (next >= e.values.size()) {
            shortList = true;
            ++next;
            return 0.0;
        }
        return e.values[next++].real;
    }
    // Truncates toward zero. Magnitudes from 2e9 up, and NaN, become 0, because casting a double
    // outside the range of int is undefined.
    int Int()
    {
        const double v = Real();
        return std::fabs(v) < 2e9 ? static_cast<int>(v) : 0;
    }
    // At least n more values.
    bool Has(long long n) const { return n >= 0 && static_cast<long long>(e.values.size()) - static_cast<long long>(next) >= n; }
};

// Lets the result of an element builder be passed on directly: a null adds nothing.
void Add(CGrElemTree* out, CGraphicElem* e)
{
    if (e)
        out->AddTail(e);
}

// Follows a pointer to another entry, with the caller's hierarchy, blank flag and accumulated
// matrix. A pointer that matches no entry is passed over without being counted as damage.
void Convert(int pointer, IgesDirectory& dir, CGrElemTree* out, int hierarchy, int blank, const CMatrix44& m)
{
    if (const IgesDirEntry* c = IgesFindEntry(pointer, dir))
        IgesConvertEntity(*c, dir, out, hierarchy, blank, m);
}

// Arc given by a height, then centre, start and end in its own plane, run counterclockwise. It is
// rebuilt from three transformed points, so the matrix acts on positions and no radius or angle
// has to be transformed.
void CircularArc(const IgesDirEntry& e, IgesDirectory& dir, CGrElemTree* out, const CMatrix44& m)
{
    Params p{e};
    if (!p.Has(7)) {
        Damaged(dir, e);
        return;
    }
    const double zt = p.Real(), x1 = p.Real(), y1 = p.Real(), x2 = p.Real(), y2 = p.Real(), x3 = p.Real(), y3 = p.Real();
    const double r = std::hypot(x2 - x1, y2 - y1);
    // Written as a negation so that a NaN radius is refused along with zero.
    if (!(r > 0) || !std::isfinite(r)) {
        Damaged(dir, e);
        return;
    }
    // The start angle is brought into 0 to 2 pi and the end angle raised above it, so the sweep is
    // positive and at most one turn. A start at 270 degrees comes out of atan2 as -90 and becomes
    // 270; an end at 0 becomes 360, and the middle is 315. Equal angles give a whole turn.
    double a1 = std::atan2(y2 - y1, x2 - x1), a2 = std::atan2(y3 - y1, x3 - x1);
    if (a1 < 0)
        a1 += 2 * kIgesPi;
    while (a2 <= a1)
        a2 += 2 * kIgesPi;
    auto at = [&](double a) { return TransformPoint(CVector(x1 + r * std::cos(a), y1 + r * std::sin(a), zt), m); };
    // A full circle cannot be fixed by three points whose first and last coincide, so it is added
    // as two halves, right-top-left and then left-bottom-right.
    if (std::fabs(a2 - a1 - 2 * kIgesPi) < 0.0005) {
        const CVector A = TransformPoint(CVector(x1 + r, y1, zt), m), B = TransformPoint(CVector(x1, y1 + r, zt), m),
                      C = TransformPoint(CVector(x1 - r, y1, zt), m), D = TransformPoint(CVector(x1, y1 - r, zt), m);
        Add(out, Arc_From_3Points(A, B, C));
        Add(out, Arc_From_3Points(C, D, A));
        return;
    }
    // The point at the middle angle selects which of the two arcs between start and end is drawn.
    Add(out, Elem_From_3Points(TransformPoint(CVector(x2, y2, zt), m), at((a1 + a2) / 2),
                           TransformPoint(CVector(x3, y3, zt), m)));
}

// Conic arc from the equation Ax2 + Bxy + Cy2 + Dx + Ey + F = 0, a height and two end points. The
// whole ellipse is built as a SISL curve in the entity's own plane, cut between the end points,
// and transformed last.
void ConicArc(const IgesDirEntry& e, IgesDirectory& dir, CGrElemTree* out, const CMatrix44& m)
{
    Params p{e};
    if (!p.Has(11)) {
        Damaged(dir, e);
        return;
    }
    const double A = p.Real(), B = p.Real(), C = p.Real(), D = p.Real(), E = p.Real(), F = p.Real();
    const double zt = p.Real(), xs = p.Real(), ys = p.Real(), xe = p.Real(), ye = p.Real();
    // Halved cross terms make the equation a symmetric matrix: delta is the determinant of its
    // quadratic part, Delta that of the whole 3 by 3 matrix. A real ellipse needs delta positive
    // and Delta opposite in sign to A + C.
    const double h = B / 2, g = D / 2, f = E / 2;
    const double delta = A * C - h * h;
    const double Delta = A * (C * F - f * f) - h * (h * F - f * g) + g * (h * f - C * g);
    if (!(delta > 1e-32 && (A + C) * Delta < 0)) {
        // Hyperbolas and parabolas are not ellipses: skipped, never drawn as one.
        if (dir.report)
            dir.report->CountSkipped("104 (conique non elliptique)");
        return;
    }
    // Centre, then the eigenvalues of the quadratic part, then the half axes. For x2 + 4y2 - 4 =
    // 0, delta is 4, Delta is -16 and R is 3, so l1 = 1 and l2 = 4, giving a = 2 and b = 1.
    const double x0 = (h * f - C * g) / delta, y0 = (g * h - A * f) / delta;
    const double R = std::sqrt((A - C) * (A - C) + B * B);
    const double l1 = (A + C - R) / 2, l2 = (A + C + R) / 2;  // l1 <= l2: l1 gives the longer axis
    const double a = std::sqrt(-Delta / (delta * l1)), b = std::sqrt(-Delta / (delta * l2));
    // Eigenvector of l1, the direction of the half axis a. Without a cross term that formula can
    // shrink to a zero vector, so the coordinate axis whose coefficient is nearer l1 is taken: X
    // in the example above.
    CVector axis = std::fabs(h) > 1e-300 ? CVector(h, l1 - A, 0) : (std::fabs(A - l1) < std::fabs(C - l1) ? CVector(1, 0, 0) : CVector(0, 1, 0));
    if (!(axis.Length() > 0) || !std::isfinite(a) || !std::isfinite(b) || !(b > 0)) {
        Damaged(dir, e);
        return;
    }
    axis.SetLength(a);
    double normal[3] = {0, 0, 1}, centre[3] = {x0, y0, zt}, major[3] = {axis.x, axis.y, 0};
    CSislCurve full;
    int st = 0;
    s1522(normal, centre, major, a / b, 3, full.Out(), &st);
    if (st < 0 || !full)
        return;
    double t1 = 0, t2 = 0, dist = 0;
    double ps[3] = {xs, ys, zt}, pe[3] = {xe, ye, zt};
    // Finds the curve parameter nearest to each end point. The points are left untransformed
    // because the curve is still in the entity's plane too.
    s1957(full.Get(), ps, 3, 0.0, 0.0005, &t1, &dist, &st);
    if (st < 0)
        return;
    s1957(full.Get(), pe, 3, 0.0, 0.0005, &t2, &dist, &st);
    if (st < 0)
        return;
    if (std::fabs(t2 - t1) < 1e-12)
        t2 = t1 + (full.EndParam() - full.StartParam());  // start and end coincide: the whole ellipse
    // A raw SISL curve, freed by hand on the failing path. Once given to the spline it is no
    // longer touched here.
    SISLCurve* part = nullptr;
    s1713(full.Get(), t1, t2 > full.EndParam() ? full.EndParam() : t2, &part, &st);
    if (st < 0 || !part) {
        if (part)
            freeCurve(part);
        return;
    }
    CSpline_type* s = new CSpline_type();
    s->SetDefinition(part);
    s->Transform(m);
    // Comes after the matrix so that the polyline follows the transformed curve.
    s->UpdatePolyline();
    Add(out, s);
}

// Rational B-spline: K is the last pole index and M the degree, followed by four flags that are
// skipped, the knots, the weights, the poles and the two trim parameters.
void Bspline(const IgesDirEntry& e, IgesDirectory& dir, CGrElemTree* out, const CMatrix44& m)
{
    Params p{e};
    if (!p.Has(6)) {
        Damaged(dir, e);
        return;
    }
    const int K = p.Int(), M = p.Int();
    for (int i = 0; i < 4; ++i)
        p.Real();
    // The announced sizes are checked against the values present before anything is allocated.
    // With K = 3 and M = 3 that is 8 knots, 4 weights, 12 coordinates and 2 trim values, 26 in
    // all. The sum is made in long long so that a huge K cannot overflow it.
    if (K < 1 || M < 1 || M > 30 || !p.Has(static_cast<long long>(K) + M + 2 + 4LL * (K + 1) + 2)) {
        Damaged(dir, e);
        return;
    }
    const int n = K + 1;
    std::vector<double> knots(static_cast<size_t>(K + M + 2));
    for (double& k : knots)
        k = p.Real();
    std::vector<double> w(static_cast<size_t>(n));
    for (double& x : w)
        x = p.Real();
    std::vector<CVector> pts(static_cast<size_t>(n));
    // The matrix is applied to the poles, which moves the whole curve; the spline built below
    // needs no further transformation.
    for (CVector& q : pts) {
        q.x = p.Real();
        q.y = p.Real();
        q.z = p.Real();
        q.Transform(m);
    }
    double v0 = p.Real(), v1 = p.Real();
    // Repeated knots are accepted, falling ones are not. The negated comparison also refuses NaN.
    for (size_t i = 1; i < knots.size(); ++i)
        if (!(knots[i] >= knots[i - 1]) || !std::isfinite(knots[i])) {
            Damaged(dir, e);
            return;
        }
    // If either trim value lies outside the knots, both are replaced: knots 0 to 1 with a trim of
    // 0 to 2 give 0 to 1.
    if (v1 > knots.back() || v0 < knots.front()) {
        v0 = knots.front();
        v1 = knots.back();
    }
    // Degree 1 with two poles is a straight line and becomes a plain segment, trimmed by linear
    // interpolation between the two middle knots. Knots 0 0 1 1, poles at x = 0 and 10 and a trim
    // of 0.25 to 0.75 give a segment from 2.5 to 7.5.
    if (e.form != 1 && n == 2 && M == 1) {
        const double t1 = knots[1], t2 = knots[2];
        if (!(std::fabs(t2 - t1) > 0)) {
            Damaged(dir, e);  // a trim that divides by zero
            return;
        }
        const CVector d = pts[1] - pts[0];
        Add(out, new CSegment_type(pts[0] + d * ((v0 - t1) / (t2 - t1)), pts[0] + d * ((v1 - t1) / (t2 - t1))));
        return;
    }
    // A curve of degree M needs at least M + 1 poles.
    if (n <= M) {
        Damaged(dir, e);
        return;
    }
    // Packed as x, y, z, weight so that the buffer can be passed as rows of four doubles. The
    // coordinates are not multiplied by the weight.
    std::vector<double> poles(4 * static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        poles[4 * i] = pts[static_cast<size_t>(i)].x;
        poles[4 * i + 1] = pts[static_cast<size_t>(i)].y;
        poles[4 * i + 2] = pts[static_cast<size_t>(i)].z;
        poles[4 * i + 3] = w[static_cast<size_t>(i)];
    }
    Add(out, new CSpline_type(reinterpret_cast<const double(*)[4]>(poles.data()), n, knots.data(),
                              static_cast<BYTE>(M), v0, v1));
}

}  // namespace

// The result points into dir.entries, so it holds only while no entry is added; conversion
// therefore starts after the reading is over.
const IgesDirEntry* IgesFindEntry(int sequence, const IgesDirectory& dir)
{
    auto it = dir.bySequence.find(sequence);
    return it == dir.bySequence.end() ? nullptr : &dir.entries[it->second];
}

// Matrix of a type 124 entry. Pointer 0, an unknown entry, another type or fewer than twelve
// coefficients after the type number give a default-constructed matrix, with no damage counted.
CMatrix44 IgesReadMatrix(int pointer, const IgesDirectory& dir)
{
    CMatrix44 m;
    if (pointer == 0)
        return m;
    const IgesDirEntry* e = IgesFindEntry(pointer, dir);
    if (!e || e->type != 124 || e->values.size() < 13)
        return m;
    auto v = [&](int i) { return e->values[static_cast<size_t>(i)].real; };
    // R11 R12 R13 T1 R21 R22 R23 T2 R31 R32 R33 T3
    m(0, 0) = v(1), m(1, 0) = v(2), m(2, 0) = v(3), m(3, 0) = v(4);
    // The file lists the matrix row by row, while here the first index is the file's column and
    // the second its row; the translation therefore lands in m(3, 0) to m(3, 2).
    m(0, 1) = v(5), m(1, 1) = v(6), m(2, 1) = v(7), m(3, 1) = v(8);
    m(0, 2) = v(9), m(1, 2) = v(10), m(2, 2) = v(11), m(3, 2) = v(12);
    m(0, 3) = 0, m(1, 3) = 0, m(2, 3) = 0, m(3, 3) = 1;
    return m;
}

// Converts one entry and, through its pointers, those it contains. hierarchy and blank come from
// the entry that led here, and given is the matrix accumulated so far.
void IgesConvertEntity(const IgesDirEntry& e, IgesDirectory& dir, CGrElemTree* out, int hierarchy, int blank,
                       const CMatrix44& given)
{
    // An independent entry obeys its own blank flag; the blank flag handed down counts when
    // hierarchy is not 0. A dependent entry blanked by itself but reached with hierarchy 0 is thus
    // still drawn.
    if ((e.subordinate == 0 && e.blank != 0) || (hierarchy != 0 && blank != 0))
        return;
    // active holds the entries on the current path of calls, not all those seen: an entry shared
    // by two parents is converted for each, but one that leads back to itself stops here. Without
    // this the recursion would not end.
    if (dir.active.count(&e)) {
        if (dir.cycleReported.insert(&e).second && dir.report) {
            CString r;
            r.Format("L'entit\xE9 %d se contient elle-m\xEAme : convertie une fois", e.sequence);
            dir.report->AddRemark(r);
        }
        return;
    }
    // Removes the mark on every way out. It is made after the cycle test, so a refused inner call
    // does not erase the mark of the outer one.
    struct Guard {
        IgesDirectory& d;
        const IgesDirEntry* e;
        ~Guard() { d.active.erase(e); }
    } guard{dir, &e};
    dir.active.insert(&e);
    // The entry's own matrix is combined with its parent's, and the product goes down to the
    // members, so nested placements accumulate.
    const CMatrix44 m = IgesReadMatrix(e.matrixPointer, dir) * given;
    Params p{e};
    // Tests a count from the file before a loop relies on it. Reads past the end return 0 rather
    // than stop, so a false count could otherwise run for up to two thousand million rounds. Zero
    // or less is accepted, and the loops then do nothing.
    auto members = [&](long long count) {
        if (count <= 0)
            return true;
        if (!p.Has(count)) {
            Damaged(dir, e);
            return false;
        }
        return true;
    };
    switch (e.type) {
    case 100:
        CircularArc(e, dir, out, m);
        break;
    case 102: {
        const int n = p.Int();
        if (!members(n))
            break;
        for (int i = 0; i < n; ++i) {
            // Unlike Convert, this passes the member's own hierarchy and the blank flag of the
            // composite curve, instead of those received from above.
            const int ptr = p.Int();
            if (const IgesDirEntry* c = IgesFindEntry(ptr, dir))
                IgesConvertEntity(*c, dir, out, c->hierarchy, e.blank, m);
        }
        break;
    }
    case 104:
        ConicArc(e, dir, out, m);
        break;
    case 106: {
        const int ip = p.Int(), n = p.Int();
        // Kind 1 has one common height and then pairs, kind 2 has triples; others draw nothing.
        // Three points of kind 1 need 1 + 6 = 7 values.
        if (ip != 1 && ip != 2)
            break;
        if (!members(ip == 1 ? 1 + 2LL * n : 3LL * n))
            break;
        const double zt = ip == 1 ? p.Real() : 0.0;
        CVector prev(0, 0, 0);
        for (int i = 0; i < n; ++i) {
            CVector q;
            q.x = p.Real();
            q.y = p.Real();
            q.z = ip == 1 ? zt : p.Real();
            q = TransformPoint(q, m);
            // The first point merely opens the polyline: n points make n - 1 segments.
            if (i > 0)
                Add(out, new CSegment_type(prev, q));
            prev = q;
        }
        break;
    }
    case 110: {
        if (!p.Has(6)) {
            Damaged(dir, e);
            break;
        }
        CVector a, b;
        a.x = p.Real(), a.y = p.Real(), a.z = p.Real();
        b.x = p.Real(), b.y = p.Real(), b.z = p.Real();
        Add(out, new CSegment_type(TransformPoint(a, m), TransformPoint(b, m)));
        break;
    }
    case 116: {
        if (!p.Has(3)) {
            Damaged(dir, e);
            break;
        }
        CVector a;
        a.x = p.Real(), a.y = p.Real(), a.z = p.Real();
        a = TransformPoint(a, m);
        Add(out, new CPoint_type(a.x, a.y, a.z));
        break;
    }
    case 118: {
        if (!p.Has(2)) {
            Damaged(dir, e);
            break;
        }
        // The surface is represented by its two boundary curves.
        const int a = p.Int(), b = p.Int();
        Convert(a, dir, out, hierarchy, blank, m);
        Convert(b, dir, out, hierarchy, blank, m);
        break;
    }
    case 126:
        Bspline(e, dir, out, m);
        break;
    case 141: {
        if (!p.Has(4)) {
            Damaged(dir, e);
            break;
        }
        p.Int(), p.Int(), p.Int();
        const int n = p.Int();
        // Items vary in length, so their total cannot be checked beforehand: each is tested as it
        // comes, and the first short one ends the loop. Its member count is tested before its
        // curve is converted, so a cut item adds nothing.
        for (int i = 0; i < n; ++i) {
            if (!p.Has(3)) {
                Damaged(dir, e);
                break;
            }
            const int crv = p.Int();
            p.Int();
            const int k = p.Int();
            if (!members(k))
                break;
            Convert(crv, dir, out, hierarchy, blank, m);
            for (int j = 0; j < k; ++j)
                Convert(p.Int(), dir, out, hierarchy, blank, m);
        }
        break;
    }
    case 142: {
        if (!p.Has(4)) {
            Damaged(dir, e);
            break;
        }
        p.Int(), p.Int();
        const int bptr = p.Int(), cptr = p.Int();
        // The second pointer is preferred; the first serves when the second matches no entry.
        Convert(IgesFindEntry(cptr, dir) ? cptr : bptr, dir, out, hierarchy, blank, m);
        break;
    }
    case 143: {
        if (!p.Has(3)) {
            Damaged(dir, e);
            break;
        }
        // These two values are read just to reach the count of boundaries; the boundaries alone
        // are converted.
        p.Int(), p.Int();
        const int n = p.Int();
        if (!members(n))
            break;
        for (int i = 0; i < n; ++i)
            Convert(p.Int(), dir, out, hierarchy, blank, m);
        break;
    }
    case 144: {
        if (!p.Has(4)) {
            Damaged(dir, e);
            break;
        }
        p.Int(), p.Int();
        const int n2 = p.Int(), pto = p.Int();
        if (!members(n2))
            break;
        // Outer boundary first, then the n2 inner ones. A pto that matches no entry, such as 0
        // usually, adds nothing.
        Convert(pto, dir, out, hierarchy, blank, m);
        for (int i = 0; i < n2; ++i)
            Convert(p.Int(), dir, out, hierarchy, blank, m);
        break;
    }
    case 308: {
        if (!p.Has(3)) {
            Damaged(dir, e);
            break;
        }
        p.Int();
        p.Real();  // the name
        const int n = p.Int();
        if (!members(n))
            break;
        // A pointer repeated immediately is converted once: 5, 5, 7, 5 converts 5, 7, 5. Starting
        // from 0 also drops a leading null pointer.
        int before = 0;
        for (int i = 0; i < n; ++i) {
            const int ptr = p.Int();
            if (ptr != before)
                Convert(ptr, dir, out, hierarchy, blank, m);
            before = ptr;
        }
        break;
    }
    case 408: {
        if (!p.Has(1)) {
            Damaged(dir, e);
            break;
        }
        Convert(p.Int(), dir, out, hierarchy, blank, m);
        break;
    }
    case 410: {
        // A shorter list is left without being counted as damaged.
        if (!p.Has(8))
            break;
        p.Int(), p.Real();
        for (int i = 0; i < 6; ++i)
            Convert(p.Int(), dir, out, hierarchy, blank, m);
        break;
    }
    case 504: {
        const int n = p.Int();
        // Each edge takes five values, of which the first, its curve, is used; the other four are
        // read to stay aligned. The product is made in long long because 5n can exceed an int.
        if (n > 0 && !p.Has(5LL * n)) {
            Damaged(dir, e);
            break;
        }
        for (int i = 0; i < n; ++i) {
            const int crv = p.Int();
            p.Int(), p.Int(), p.Int(), p.Int();
            Convert(crv, dir, out, hierarchy, blank, m);
        }
        break;
    }
    // Types that draw nothing by themselves, kept out of the default so that they are not reported
    // as skipped.
    case 108: case 112: case 114: case 120: case 122: case 123: case 124: case 125: case 128: case 130:
    case 140: case 314: case 508: case 510:
        break;
    default: {
        std::fprintf(stderr, "unsupported entity: type %i\n", e.type);
        if (dir.report) {
            CString kind;
            if (const char* word = IgesKindName(e.type))
                kind.Format("%s (%d)", word, e.type);
            else
                kind.Format("type %d", e.type);
            dir.report->CountSkipped(kind);
        }
        break;
    }
    }
}

// False means that the file could not be opened, and the tree is then emptied. Otherwise elements
// are appended to what the tree holds, and even a corrupt file returns true with remarks in the
// report.
bool ReadIgesFile(const char* path, CGrElemTree* out, CImportReport* report)
{
    if (report)
        report->Reset(path);
    FILE* f = path ? std::fopen(path, "rb") : nullptr;
    if (!f) {
        out->DeleteAll();
        if (report)
            report->Fail(IMPORT_CANNOT_OPEN);
        return false;
    }
    IgesDirectory dir;
    dir.report = report;
    // Lines met in each section, compared at the end with the totals on the T line.
    int counts[4] = {0, 0, 0, 0};  // S, G, D, P
    std::string line, last, value;
    bool terminated = false;
    bool corruptReported = false;
    while (ReadLine(f, &line)) {
        if (line.empty())
            continue;
        last = line;
        // The section letter stands in column 73. A shorter line gets 0 and falls into the corrupt
        // branch.
        const char section = line.size() > 72 ? line[72] : 0;
        if (section == 'S') {
            ++counts[0];
        } else if (section == 'G') {
            ++counts[1];
        } else if (section == 'D') {
            // A directory entry takes two lines; empty ones between them are passed over. If the
            // file ends first, second is empty and the form reads as 0.
            std::string second;
            while (ReadLine(f, &second) && second.empty()) {
            }
            IgesDirEntry e;
            e.type = Field(line, 0, 8);
            e.matrixPointer = Field(line, 48, 56);
            e.blank = Field(line, 64, 66);
            e.subordinate = Field(line, 66, 68);
            e.use = Field(line, 68, 70);
            e.hierarchy = Field(line, 70, 72);
            e.sequence = Field(line, 73, 80);
            e.form = Field(second, 32, 40);
            // An index is stored because the vector may move its entries as it grows. With a
            // duplicate sequence number emplace keeps the first, so pointers lead to that one.
            dir.bySequence.emplace(e.sequence, dir.entries.size());
            dir.entries.push_back(std::move(e));
            counts[2] += 2;
        } else if (section == 'P') {
            ++counts[3];
            // Columns 65 to 72 of a parameter line name the directory entry it belongs to.
            auto it = dir.bySequence.find(Field(line, 64, 72));
            if (it == dir.bySequence.end())
                continue;
            IgesDirEntry& e = dir.entries[it->second];
            // Data fills the first 64 columns. value lives outside the line loop, so a parameter
            // cut at the end of one line is completed by the next; a semicolon closes the record
            // and the rest of its line is ignored.
            for (size_t i = 0; i < 64 && i < line.size(); ++i) {
                const char c = line[i];
                if (c == ',' || c == ';') {
                    e.values.push_back(ParseValue(value));
                    value.clear();
                    if (c == ';')
                        break;
                } else {
                    value += c;
                }
            }
        } else if (section == 'T') {
            terminated = true;
            break;
        } else {
            std::fputs("corrupt file\n", stderr);
            if (report && !corruptReported) {
                corruptReported = true;
                report->AddRemark("corrupt file");
            }
        }
    }
    std::fclose(f);
    // The T line has groups of eight columns, a letter and then a count. Six entities, at two
    // lines each, must show 12 in the D group. A disagreement only adds remarks; conversion still
    // follows.
    const bool countsAgree = terminated && Field(last, 1, 8) == counts[0] && Field(last, 9, 16) == counts[1] &&
                             Field(last, 17, 24) == counts[2] && Field(last, 25, 32) == counts[3];
    if (!countsAgree) {
        std::fputs("corrupt file\n", stderr);
        std::fputs("\tinput file has corrupt Terminate Section\n", stderr);
        std::fputs("\ttry to proceed anyway\n", stderr);
        if (report) {
            report->AddRemark("corrupt file");
            report->AddRemark("\tinput file has corrupt Terminate Section");
            report->AddRemark("\ttry to proceed anyway");
        }
    }
    CMatrix44 base;
    base.Scale(1.0);
    const int before = out->GetCount();
    for (const IgesDirEntry& e : dir.entries) {
        // Subordinate values 1 and 3 mark entries that belong physically to a parent; they are
        // reached through its pointers and would be drawn twice if started here. Edge lists (504)
        // pass whatever their flags, but still meet the blank test of IgesConvertEntity.
        if (!((e.blank == 0 && e.subordinate != 1 && e.subordinate != 3) || e.type == 504))
            continue;
        IgesConvertEntity(e, dir, out, e.hierarchy, e.blank, base);
    }
    if (report)
        report->m_Elements = out->GetCount() - before;
    return true;
}
