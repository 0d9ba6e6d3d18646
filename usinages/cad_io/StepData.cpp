/*
 * Reads the DATA section of a STEP file into a table of records keyed by entity number, and takes
 * single records apart. StepLoadData must run first; the StepRead functions then follow references
 * such as #12 through the table, mostly by way of Params, which finds a record and splits its
 * parameters. Parsing is plain text search, without a grammar or a check of entity types. Many
 * readers leave their outputs untouched when a record is absent or too short, so callers preset
 * them, while the list readers append to the vectors they are given.
 */
#include "cad_io/StepData.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/CArchive.h"
#include "expressions/NumberText.h"

namespace {

std::string NoSpaces(const std::string& s)
{
    std::string out;
    out.reserve(s.size());
    for (char c : s)
        if (c != ' ')
            out += c;
    return out;
}

// Reads leading digits and stops at anything else: "12.5" gives 12, empty text gives 0. As records
// are numbered from 1, 0 serves as "no entity".
long long ToEntityNumber(const CString& text)
{
    const char* s = text;
    long long v = 0;
    for (; *s >= '0' && *s <= '9'; ++s) {
        // Tested before multiplying, so that 10 * v + 9 still fits; a longer number saturates at
        // LLONG_MAX.
        if (v > (LLONG_MAX - 9) / 10)
            return LLONG_MAX;
        v = 10 * v + (*s - '0');
    }
    return v;
}

// The reference number that a parameter such as #12 names.
long long RefOf(const std::string& param)
{
    return ToEntityNumber(StepGetEntityNumber(param.c_str()));
}

// The pieces of a list: the text after the first "(" cut at each ",", the last piece ending
// at the next ")".
std::vector<std::string> ListPieces(const char* text)
{
    // For flat lists only, as the first ")" ends the text. "(1,2,3)" gives three pieces, "()"
    // gives one empty piece, and text without "(" gives none.
    std::vector<std::string> pieces;
    const std::string s = text ? text : "";
    const size_t open = s.find('(');
    if (open == std::string::npos)
        return pieces;
    std::string rest = s.substr(open + 1);
    const size_t close = rest.find(')');
    if (close != std::string::npos)
        rest.resize(close);
    size_t a = 0;
    while (true) {
        const size_t c = rest.find(',', a);
        pieces.push_back(rest.substr(a, c == std::string::npos ? std::string::npos : c - a));
        if (c == std::string::npos)
            break;
        a = c + 1;
    }
    return pieces;
}

std::vector<double> RealsOf(const char* text)
{
    std::vector<double> v;
    for (const std::string& p : ListPieces(text))
        v.push_back(CAtof(p.c_str()));
    return v;
}

// Index 0 is the first parameter inside the brackets, usually the name:
// #5=CARTESIAN_POINT('',(1.,2.,3.)) gives '' and (1.,2.,3.). Parameters are appended, so pass an
// empty vector. A number below 1, as from "$", gives false.
bool Params(const CStepTable& table, long long n, std::vector<CString>& params)
{
    const CString* rec = n >= 1 ? table.Find(n) : nullptr;
    if (!rec)
        return false;
    StepSplitParams(*rec, params);
    return true;
}

}  // namespace

// The pointer leads into the table itself, so it is good only while that record stays there.
const CString* CStepTable::Find(long long n) const
{
    auto it = m_Records.find(n);
    return it == m_Records.end() ? nullptr : &it->second;
}

void StepLoadData(CStepTable& table, CArchive& ar)
{
    bool data = false;
    std::string current;
    CString line;
    while (ar.ReadString(line)) {
        std::string s = static_cast<const char*>(line);
        while (!s.empty() && (s.back() == '\r' || s.back() == '\n'))
            s.pop_back();
        // The whole line holding a section mark is dropped, together with anything else on it.
        if (s.find("DATA;") != std::string::npos) {
            data = true;
            continue;
        }
        if (s.find("ENDSEC;") != std::string::npos) {
            data = false;
            continue;
        }
        if (!data)
            continue;
        // An unfinished record waits here for the next line: "#7=LINE('',#8," followed by "#9);"
        // becomes one record. The inner loop handles several records on one line.
        current += s;
        size_t semi;
        while ((semi = current.find(';')) != std::string::npos) {
            const CString record(current.substr(0, semi + 1).c_str());
            current.erase(0, semi + 1);
            const long long n = ToEntityNumber(StepGetEntityNumber(record));
            // Text without an entity number reads as 0 and is not stored.
            if (n >= 1)
                table.Set(n, record);
        }
    }
}

CString StepGetEntityText(const CStepTable& table, long long index)
{
    // The index counts from 0 while entities count from 1, so index 0 fetches #1. The upper bound
    // keeps index + 1 from overflowing.
    const CString* rec = index >= 0 && index < LLONG_MAX ? table.Find(index + 1) : nullptr;
    return rec ? *rec : CString();
}

// Works on whole records and on bare references: "#12 = LINE(...)" and "#12" both give "12". The
// cut at "=" comes first, so that a "#" among the parameters is not taken for the record's own.
CString StepGetEntityNumber(const char* record)
{
    std::string s = record ? record : "";
    const size_t eq = s.find('=');
    if (eq != std::string::npos)
        s.resize(eq);
    s = NoSpaces(s);
    const size_t hash = s.find('#');
    if (hash != std::string::npos)
        s.erase(0, hash + 1);
    size_t k = 0;
    // strchr also finds the zero that ends its set, hence the extra test of s[k].
    while (k < s.size() && std::strchr("0123456789.", s[k]) && s[k])
        ++k;
    return CString(s.substr(0, k).c_str());
}

// Takes the text between the first "=" and the next "(". A complex record, which opens its bracket
// right after "=", gives an empty type.
CString StepGetEntityType(const char* record)
{
    const std::string s = record ? record : "";
    const size_t eq = s.find('=');
    if (eq == std::string::npos)
        return CString();
    const size_t open = s.find('(', eq);
    if (open == std::string::npos)
        return CString();
    return CString(NoSpaces(s.substr(eq + 1, open - eq - 1)).c_str());
}

// Splits at commas outside nested brackets: "#1=A('',(1.,2.),#3)" gives '', (1.,2.) and #3. Inner
// brackets are kept, so a list can go on to ListPieces or StepReadReals.
void StepSplitParams(const char* record, std::vector<CString>& params)
{
    const std::string s = record ? record : "";
    const size_t open = s.find('(');
    if (open == std::string::npos)
        return;
    int depth = 0;
    std::string cur;
    for (size_t i = open + 1; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '(') {
            ++depth;
        } else if (c == ')') {
            // The bracket that closes the record ends the split; what follows is ignored.
            if (depth == 0) {
                params.emplace_back(NoSpaces(cur).c_str());
                return;
            }
            --depth;
        } else if (c == ',' && depth == 0) {
            params.emplace_back(NoSpaces(cur).c_str());
            cur.clear();
            continue;
        }
        cur += c;
    }
    // Reached when the closing bracket is missing: the text so far still counts as a parameter.
    params.emplace_back(NoSpaces(cur).c_str());
}

// Returns how many of the three values were set. "(1.,2.)" gives 2 and leaves z alone, so the
// caller's preset stands.
int StepReadReals(const char* text, double* x, double* y, double* z)
{
    const std::string s = text ? text : "";
    const size_t open = s.find('(');
    if (open == std::string::npos)
        return 0;
    const std::string rest = s.substr(open + 1);
    auto upToClose = [](const std::string& t) { return t.substr(0, t.find(')')); };
    const size_t c1 = rest.find(',');
    if (c1 == std::string::npos) {
        *x = CAtof(upToClose(rest).c_str());
        return 1;
    }
    *x = CAtof(rest.substr(0, c1).c_str());
    const std::string r2 = rest.substr(c1 + 1);
    const size_t c2 = r2.find(',');
    if (c2 == std::string::npos) {
        *y = CAtof(upToClose(r2).c_str());
        return 2;
    }
    *y = CAtof(r2.substr(0, c2).c_str());
    *z = CAtof(upToClose(r2.substr(c2 + 1)).c_str());
    return 3;
}

// Serves directions as well as points, since it looks only at the second parameter and not at the
// type.
void StepReadPoint(long long n, const CStepTable& table, CVector* point)
{
    std::vector<CString> p;
    if (!Params(table, n, p) || p.size() < 2)
        return;
    double x = 0, y = 0, z = 0;
    StepReadReals(p[1], &x, &y, &z);
    point->Set(x, y, z);
}

// Follows one more step than StepReadPoint: the second parameter of the placement names its
// location point.
void StepReadPlacement(long long n, const CStepTable& table, CVector* point)
{
    std::vector<CString> p;
    if (!Params(table, n, p) || p.size() < 2)
        return;
    StepReadPoint(RefOf(static_cast<const char*>(p[1])), table, point);
}

void StepReadRefList(const char* text, std::vector<long long>& refs)
{
    for (const std::string& piece : ListPieces(text))
        refs.push_back(RefOf(piece));
}

void StepReadPointList(const CStepTable& table, std::vector<CVector>& points, const char* text)
{
    std::vector<long long> refs;
    StepReadRefList(text, refs);
    for (long long r : refs) {
        // A point that cannot be read stays at the origin, so points keep the order and number of
        // the references.
        CVector p(0, 0, 0);
        StepReadPoint(r, table, &p);
        points.push_back(p);
    }
}

void StepReadIntList(std::vector<int>& list, const char* text)
{
    for (const std::string& piece : ListPieces(text))
        list.push_back(CAtoi(piece.c_str()));
}

// Expands knots by their multiplicities: values (0.,1.) with (4,4) give 0 0 0 0 1 1 1 1. Surplus
// values or multiplicities are ignored.
bool StepReadRealList(std::vector<double>& out, const char* text, const std::vector<int>& multiplicities,
                      size_t maxCount)
{
    const std::vector<double> values = RealsOf(text);
    const size_t n = std::min(values.size(), multiplicities.size());
    size_t total = 0;
    for (size_t j = 0; j < n; ++j) {
        if (multiplicities[j] < 0)
            return false;
        total += static_cast<size_t>(multiplicities[j]);
        // Checked at each step and before anything is inserted, so a huge multiplicity from the
        // file neither overflows the sum nor allocates memory, and out is unchanged on failure.
        if (total > maxCount)
            return false;
    }
    out.reserve(out.size() + total);
    for (size_t j = 0; j < n; ++j)
        out.insert(out.end(), static_cast<size_t>(multiplicities[j]), values[j]);
    return true;
}

void StepReadWeights(const char* text, std::vector<double>& weights, int count)
{
    const std::vector<double> values = RealsOf(text);
    // A short list: the missing weights are 1.
    for (int i = 0; i < count; ++i)
        weights.push_back(static_cast<size_t>(i) < values.size() ? values[static_cast<size_t>(i)] : 1.0);
}

// Accepts the two members of a trim in either order. "(#21,PARAMETER_VALUE(0.5))" is cut at the
// comma and swapped, giving value 0.5 and reference 21. A missing member gives 0.
void StepReadParameterValue(const char* text, double* value, long long* reference)
{
    const std::string s = NoSpaces(text ? text : "");
    const size_t comma = s.find(',');
    std::string first = comma == std::string::npos ? s : s.substr(0, comma);
    std::string second = comma == std::string::npos ? std::string() : s.substr(comma + 1);
    if (comma == std::string::npos) {
        // One member: a point reference when it holds "#", a parameter value otherwise.
        if (first.find('#') != std::string::npos)
            std::swap(first, second);
    } else if (first.find("PARAMETER_VALUE") == std::string::npos && second.find('#') == std::string::npos) {
        std::swap(first, second);
    }
    // Skips the keyword and bracket up to the first character that can begin a number.
    const size_t v = first.find_first_of("0123456789.+-");
    *value = v == std::string::npos ? 0.0 : CAtof(first.c_str() + v);
    const size_t d = second.find_first_of("0123456789");
    *reference = d == std::string::npos ? 0 : ToEntityNumber(CString(second.c_str() + d));
}

bool StepIsTrue(const char* text)
{
    return text && std::strchr(text, 'T') != nullptr;
}

// Goes from the conic to its placement, then to the location, axis and reference direction. The
// placement must have four parameters; one written as "$" leaves the matching output as the caller
// set it.
void StepReadConicPlacement(CVector* location, CVector* axis, CVector* reference, long long n,
                            const CStepTable& table)
{
    std::vector<CString> p, q;
    if (!Params(table, n, p) || p.size() < 2)
        return;
    if (!Params(table, RefOf(static_cast<const char*>(p[1])), q) || q.size() < 4)
        return;
    StepReadPoint(RefOf(static_cast<const char*>(q[1])), table, location);
    StepReadPoint(RefOf(static_cast<const char*>(q[2])), table, axis);
    StepReadPoint(RefOf(static_cast<const char*>(q[3])), table, reference);
}

// The start point is the centre moved by the radius along the reference direction: centre
// (10,0,0), radius 5 and direction X give (15,0,0). Outputs are written at the end, so an early
// return changes none.
void StepReadCircle(const CStepTable& table, CVector* centre, CVector* axis, long long n, CVector* start)
{
    std::vector<CString> p, q;
    if (!Params(table, n, p) || p.size() < 3)
        return;
    if (!Params(table, RefOf(static_cast<const char*>(p[1])), q) || q.size() < 3)
        return;
    const double r = CAtof(p[2]);
    CVector loc(0, 0, 0), ax(0, 0, 1), ref(0, 0, 0);
    StepReadPoint(RefOf(static_cast<const char*>(q[1])), table, &loc);
    StepReadPoint(RefOf(static_cast<const char*>(q[2])), table, &ax);
    if (q.size() >= 4)
        StepReadPoint(RefOf(static_cast<const char*>(q[3])), table, &ref);
    // A direction of no length could not be stretched to the radius below.
    if (!(ref.Length() > 1e-12)) {
        // No reference direction ($): the X axis of the plane by the arbitrary axis rule.
        CVector n = ax;
        n.Normalize();
        // Z x n would nearly vanish for an axis close to Z, so Y is used there: axis (0,0,1) gives
        // (1,0,0), while axis (1,0,0) gives (0,1,0). This n is the axis and hides the entity
        // number.
        ref = (std::fabs(n.x) < 1.0 / 64 && std::fabs(n.y) < 1.0 / 64) ? CVector(0, 1, 0).Cross(n)
                                                                        : CVector(0, 0, 1).Cross(n);
    }
    ref.SetLength(r);
    *centre = loc;
    *axis = ax;
    *start = loc + ref;
}

// Cuts a complex record into its partial entities: "#5=(A(1)B((2),3))" gives "#000=A(1)" and
// "#000=B((2),3)". The prefix supplies the "=" that StepGetEntityType searches for.
void StepReadHeaderRef(const char* record, std::vector<CString>& partials)
{
    const std::string s = record ? record : "";
    size_t pos = s.find('(');
    if (pos == std::string::npos)
        return;
    ++pos;
    long long depth = 0;
    size_t start = pos;
    while (true) {
        const size_t close = s.find(')', pos);
        if (close == std::string::npos)
            return;
        long long opens = 0;
        for (size_t i = pos; i < close; ++i)
            opens += s[i] == '(';
        // Each step ends at one ")", so depth changes by the brackets opened since, less one. At 0
        // a partial is complete; below 0 the outer bracket has closed.
        depth += opens - 1;
        pos = close + 1;
        if (depth == 0) {
            partials.emplace_back(("#000=" + s.substr(start, pos - start)).c_str());
            start = pos;
        }
        if (depth < 0)
            return;
    }
}

// Joins the partials cut by StepReadHeaderRef into one curve, whatever their order. The outputs
// are replaced only on success.
bool StepReadBSpline(const CStepTable& table, std::vector<C4dVector>& controlPoints, int* count, int* degree,
                     std::vector<double>& knots, const std::vector<CString>& partials)
{
    const CString* curve = nullptr;
    const CString* withKnots = nullptr;
    const CString* rational = nullptr;
    for (const CString& p : partials) {
        const CString type = StepGetEntityType(p);
        if (type == "B_SPLINE_CURVE")
            curve = &p;
        else if (type == "B_SPLINE_CURVE_WITH_KNOTS")
            withKnots = &p;
        else if (type == "RATIONAL_B_SPLINE_CURVE")
            rational = &p;
    }
    if (!curve)
        return false;
    std::vector<CString> cp;
    StepSplitParams(*curve, cp);
    if (cp.size() < 2)
        return false;
    // Partial entities carry no name, so the degree is parameter 0 and the control points
    // parameter 1.
    const int d = CAtoi(cp[0]);
    std::vector<long long> refs;
    StepReadRefList(cp[1], refs);
    const size_t n = refs.size();
    // A B-spline needs points + degree + 1 knots: 4 points of degree 3 need 8. A negative degree
    // is taken as 0 here, before the test below rejects it.
    const size_t knotCount = n + static_cast<size_t>(d < 0 ? 0 : d) + 1;
    bool ok = d >= 1 && d <= 30 && n > static_cast<size_t>(d);
    std::vector<CVector> points;
    for (size_t i = 0; ok && i < n; ++i) {
        // StepReadPoint would quietly leave such a point at the origin, so a dangling reference is
        // caught first.
        if (!table.Find(refs[i]) && refs[i] >= 1) {
            ok = false;
            break;
        }
        CVector p(0, 0, 0);
        StepReadPoint(refs[i], table, &p);
        points.push_back(p);
    }
    std::vector<double> k;
    if (ok && withKnots) {
        std::vector<CString> kp;
        StepSplitParams(*withKnots, kp);
        std::vector<int> mult;
        if (kp.size() >= 2)
            StepReadIntList(mult, kp[0]);
        // The expanded knots must match exactly: for 8 knots, multiplicities (4,4) pass, while
        // (4,3) makes the curve damaged.
        ok = kp.size() >= 2 && StepReadRealList(k, kp[1], mult, knotCount) && k.size() == knotCount;
    } else if (ok) {
        // Without given knots they are spaced evenly: 8 knots run from 0.125 to 1 in steps of
        // 0.125.
        for (size_t i = 0; i < knotCount; ++i)
            k.push_back(static_cast<double>(i + 1) / static_cast<double>(knotCount));
    }
    if (!ok) {
        table.m_Report.CountDamaged("B_SPLINE_CURVE");
        return false;
    }
    std::vector<double> w;
    // StepReadWeights delivers exactly n weights, so w[i] below stays in range even when the list
    // is short.
    if (rational) {
        std::vector<CString> rp;
        StepSplitParams(*rational, rp);
        StepReadWeights(rp.empty() ? "" : static_cast<const char*>(rp[0]), w, static_cast<int>(n));
    }
    controlPoints.clear();
    for (size_t i = 0; i < n; ++i)
        controlPoints.emplace_back(points[i].x, points[i].y, points[i].z, rational ? w[i] : 1.0);
    knots = k;
    *count = static_cast<int>(n);
    *degree = d;
    return true;
}
