/*
 * Reads a 3DM model by running a Node script on it and turning the script's answer, one JSON
 * record per line, into drawing elements. Read3dmFile checks that the model and the script open,
 * runs the process and passes its text to Walk3dmOutput, which expects a header, then the objects,
 * then an end record. Each object goes through ConvertObject to the curve converters, where false
 * means a malformed record and refuses the whole answer. Elements gather in a private tree and
 * move to the caller's tree only once the answer proves complete. The converter settings are
 * shared by all reads through Model3dmConverter.
 */
#include "cad_io/Model3dm.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/filesys.h"
#include "base/process.h"
#include "cad_io/ImportReport.h"
#include "geometry/Arc_type.h"
#include "geometry/GrElemTree.h"
#include "geometry/Matrix44.h"
#include "geometry/Point_type.h"
#include "geometry/Polyline_type.h"
#include "geometry/Segment_type.h"
#include "geometry/Spline_type.h"

using nlohmann::json;

namespace {

constexpr double kCircleTol = 0.0005;    // the circle test
// The square of 0.0005, to be compared with Dist2 directly.
constexpr double kSamePoint2 = 2.5e-7;   // squared distance of coinciding end points
constexpr int kMaxOrder = 64;            // openNURBS curves of higher order are not met
constexpr int kMaxDepth = 32;            // poly curves nested deeper are damaged

// The output is written only on success, and a value that is not finite is refused before it can
// reach the geometry.
bool Number(const json& v, double* out)
{
    if (!v.is_number())
        return false;
    const double d = v.get<double>();
    if (!std::isfinite(d))
        return false;
    *out = d;
    return true;
}

// Only JSON integers pass: 3 is accepted, 3.0 is not. The range is checked in 64 bits before the
// narrowing cast.
bool Int(const json& o, const char* key, int* out)
{
    const auto it = o.find(key);
    if (it == o.end() || !it->is_number_integer())
        return false;
    const long long v = it->get<long long>();
    if (v < -2147483647LL || v > 2147483647LL)
        return false;
    *out = static_cast<int>(v);
    return true;
}

bool Bool(const json& o, const char* key, bool* out)
{
    const auto it = o.find(key);
    if (it == o.end() || !it->is_boolean())
        return false;
    *out = it->get<bool>();
    return true;
}

// n numbers (3 or 4) of an array.
bool Numbers(const json& v, size_t n, double* out)
{
    // The count must match exactly, so a point with a missing or extra coordinate is refused. On a
    // bad element, out may be partly filled.
    if (!v.is_array() || v.size() != n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (!Number(v[i], &out[i]))
            return false;
    return true;
}

// The coordinates go through a local array, so *p keeps its value when the record is refused.
bool Point(const json& o, const char* key, CVector* p)
{
    const auto it = o.find(key);
    double c[3];
    if (it == o.end() || !Numbers(*it, 3, c))
        return false;
    p->Set(c[0], c[1], c[2]);
    return true;
}

// The pointer returned refers into o and is valid only as long as that JSON value lives unchanged.
const json* Array(const json& o, const char* key)
{
    const auto it = o.find(key);
    return it != o.end() && it->is_array() ? &*it : nullptr;
}

// A missing type gives an empty string, which matches none of the known types and so ends in a
// refusal.
std::string Type(const json& o)
{
    const auto it = o.find("type");
    return it != o.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Hands the element over to the tree. Null is skipped, so a construction that yields no element
// can be passed straight in.
void Add(CGrElemTree* out, CGraphicElem* e, const C3dmAttributes& a)
{
    if (!e)
        return;
    e->GetAttributes().Set(a.color, a.layer, a.linetype, nullptr);
    out->AddTail(e);
}

// The spline of a NURBS record, or a straight or circular element in its place.
bool ConvertNurbs(const json& c, CGrElemTree* out, const C3dmAttributes& a)
{
    int dimension = 0, order = 0;
    bool rational = false;
    const json* points = Array(c, "points");
    const json* knots = Array(c, "knots");
    const json* domain = Array(c, "domain");
    double range[2];
    if (!Int(c, "dimension", &dimension) || !Int(c, "order", &order) || !Bool(c, "rational", &rational) ||
        !points || !knots || !domain || !Numbers(*domain, 2, range))
        return false;
    const size_t n = points->size();
    // The record carries order + n - 2 knots, the openNURBS convention: a cubic (order 4) with 4
    // points has 6. The order limit also keeps the degree within the BYTE it is cast to below.
    if ((dimension != 2 && dimension != 3) || order < 2 || order > kMaxOrder || n < static_cast<size_t>(order) ||
        knots->size() != static_cast<size_t>(order) + n - 2)
        return false;
    std::vector<double> poles(4 * n);
    for (size_t i = 0; i < n; ++i) {
        double h[4];
        if (!Numbers((*points)[i], 4, h))
            return false;
        double w = 1.0;
        // Rational points arrive multiplied by their weight, and the poles need the plain
        // position: (2, 4, 0) with weight 2 becomes (1, 2, 0). A weight of zero or less is refused
        // before the division. Without the rational flag the fourth number is ignored and the
        // weight is 1.
        if (rational) {
            w = h[3];
            if (!(w > 0))
                return false;
            h[0] /= w;
            h[1] /= w;
            h[2] /= w;
        }
        poles[4 * i] = h[0];
        poles[4 * i + 1] = h[1];
        // A planar curve lies at z = 0, whatever its third number holds.
        poles[4 * i + 2] = dimension == 2 ? 0.0 : h[2];
        poles[4 * i + 3] = w;
    }
    // The element's knot vector repeats the end knots once more.
    std::vector<double> k(knots->size() + 2);
    // The knots are copied one place to the right, leaving room at both ends, and must not
    // decrease.
    for (size_t i = 0; i < knots->size(); ++i) {
        if (!Number((*knots)[i], &k[i + 1]) || (i > 0 && k[i + 1] < k[i]))
            return false;
    }
    // Fills the two end places with their neighbours: 0 0 0 1 1 1 becomes 0 0 0 0 1 1 1 1, which
    // is the n + order knots of the full form.
    k.front() = k[1];
    k.back() = k[k.size() - 2];
    // An empty or reversed parameter range is refused.
    if (!(range[1] > range[0]))
        return false;
    // The flat pole array is passed as rows of four (x, y, z, weight), and the degree is the order
    // less one. The unique_ptr frees the spline on the paths below that put a simpler element in
    // its place.
    auto s = std::make_unique<CSpline_type>(reinterpret_cast<const double(*)[4]>(poles.data()), static_cast<int>(n),
                                            k.data(), static_cast<BYTE>(order - 1), range[0], range[1]);
    // The spline's polyline gives the points for the tests that follow and for the end points of
    // the replacement elements.
    const CPolyline_type* pl = s->GetPolyline();
    const UINT m = pl ? pl->GetCount() : 0;
    if (m < 2)
        return true;  // a curve of no extent: nothing
    const CVector first = pl->GetPoint(0), last = pl->GetPoint(m - 1);
    // Tested before the circle, so a straight curve becomes a segment.
    if (s->IsStraight()) {
        Add(out, new CSegment_type(first, last), a);
        return true;
    }
    CVector normal(0, 0, 0), centre(0, 0, 0);
    if (m >= 3 && s->IsCircle(&normal, &centre, nullptr, kCircleTol)) {
        // When the ends coincide, three points on the curve would not tell a full circle from an
        // arc, so the circle is built from its centre and normal.
        if (first.Dist2(last) < kSamePoint2) {
            auto* arc = new CArc_type();
            arc->SetCircle(first, centre, normal);
            Add(out, arc, a);
        } else {
            // The middle sample tells which way round the arc goes: with 9 points it is point 4.
            Add(out, Elem_From_3Points(first, pl->GetPoint(m / 2), last), a);
        }
        return true;
    }
    // The spline is kept as it is; release gives it to the tree, so the unique_ptr no longer
    // deletes it.
    Add(out, s.release(), a);
    return true;
}

// Returns false for a malformed record; true may also mean that nothing was added. Elements added
// before a failure stay in out, so the caller must discard them.
bool ConvertCurve(const json& c, CGrElemTree* out, const C3dmAttributes& a, int depth)
{
    // The top curve has depth 0, so 32 levels below it are followed and the next is refused. This
    // bounds the recursion on nested records.
    if (!c.is_object() || depth > kMaxDepth)
        return false;
    const std::string type = Type(c);
    if (type == "line") {
        CVector from, to;
        if (!Point(c, "from", &from) || !Point(c, "to", &to))
            return false;
        Add(out, new CSegment_type(from, to), a);
        return true;
    }
    if (type == "polyline") {
        const json* points = Array(c, "points");
        if (!points)
            return false;
        std::vector<CVector> p(points->size());
        for (size_t i = 0; i < p.size(); ++i) {
            double v[3];
            if (!Numbers((*points)[i], 3, v))
                return false;
            p[i].Set(v[0], v[1], v[2]);
        }
        // A polyline of fewer than two points draws nothing but does not fail the import.
        if (p.size() >= 2)
            Add(out, new CPolyline_type(static_cast<UINT>(p.size()), p.data()), a);
        return true;
    }
    if (type == "arc") {
        bool circle = false;
        CVector start, mid, end, centre, normal;
        // All fields must be present in either case, though a circle uses only start, centre and
        // normal and an arc only its three points.
        if (!Bool(c, "circle", &circle) || !Point(c, "start", &start) || !Point(c, "mid", &mid) ||
            !Point(c, "end", &end) || !Point(c, "center", &centre) || !Point(c, "normal", &normal))
            return false;
        if (circle) {
            auto* arc = new CArc_type();
            arc->SetCircle(start, centre, normal);
            Add(out, arc, a);
        } else {
            Add(out, Elem_From_3Points(start, mid, end), a);
        }
        return true;
    }
    if (type == "nurbs")
        return ConvertNurbs(c, out, a);
    if (type == "polycurve") {
        const json* segments = Array(c, "segments");
        if (!segments)
            return false;
        // The pieces become separate elements with the same attributes; they are not joined into
        // one. One bad piece fails the whole curve.
        for (const json& s : *segments)
            if (!ConvertCurve(s, out, a, depth + 1))
                return false;
        return true;
    }
    return type == "other";  // a curve class that is not handled adds nothing
}

// The extrusion's profile placed where the extrusion stands: its path start as origin, the
// profile plane's axes (Y the up direction, Z the path direction).
bool ConvertExtrusion(const json& g, CGrElemTree* out, const C3dmAttributes& a)
{
    CVector origin, x, y, z;
    const auto profile = g.find("profile");
    if (profile == g.end() || !Point(g, "origin", &origin) || !Point(g, "xaxis", &x) || !Point(g, "yaxis", &y) ||
        !Point(g, "zaxis", &z))
        return false;
    // The profile is converted into a tree of its own, because the placement below must move only
    // these elements and not those already in out.
    CGrElemTree local;
    if (!ConvertCurve(*profile, &local, a, 0)) {
        // A profile may fail after some of its pieces were made; these are deleted here, as out
        // never received them.
        DeleteElems(&local);
        return false;
    }
    CMatrix44 place;
    place.SetRows(x, y, z);
    place.SetTranslation(origin.x, origin.y, origin.z);
    // GetNext moves pos on before the element is handed to the other tree.
    for (POSITION pos = local.GetHeadPosition(); pos;) {
        CGraphicElem* e = local.GetNext(pos);
        e->Transform(place);
        out->AddTail(e);
    }
    // The elements now belong to out, so local drops its entries without deleting them.
    local.RemoveAll();
    return true;
}

// The attributes are read and checked first, whatever the geometry. False makes the caller refuse
// the whole answer.
bool ConvertObject(const json& o, CGrElemTree* out)
{
    C3dmAttributes a;
    if (!Int(o, "layer", &a.layer) || !Int(o, "linetype", &a.linetype) || !Int(o, "color", &a.color) ||
        !Bool(o, "visible", &a.visible))
        return false;
    const auto git = o.find("geometry");
    if (git == o.end() || !git->is_object())
        return false;
    const json& g = *git;
    const std::string type = Type(g);
    if (type == "point") {
        CVector p;
        if (!Point(g, "at", &p))
            return false;
        Add(out, new CPoint_type(p.x, p.y, p.z), a);  // a hidden point is still added
        return true;
    }
    // These kinds add no element but are valid records, and they still count towards the number of
    // objects the header declared.
    if (type == "mesh" || type == "other")
        return true;
    // A brep is drawn as its edge curves only; its faces are not converted.
    if (type == "brep") {
        const json* edges = Array(g, "edges");
        if (!edges)
            return false;
        for (const json& e : *edges)
            if (!Convert3dmCurve(e, out, a))
                return false;
        return true;
    }
    // A hidden extrusion is accepted without looking at its contents.
    if (type == "extrusion")
        return !a.visible || ConvertExtrusion(g, out, a);
    return Convert3dmCurve(g, out, a);
}

// Lines go to the caller's text when there is one, otherwise to standard output.
void Log(std::string* log, const char* line)
{
    if (log)
        *log += line;
    else
        std::fputs(line, stdout);
}

// The path set in the converter settings wins; when it is empty, the script is looked for in the
// program folder.
CString ConverterScript()
{
    const C3dmConverter& c = Model3dmConverter();
    return c.script.IsEmpty() ? GetProgramFolder() + "/mivo-3dm-read.js" : c.script;
}

CString Slashes(CString path)
{
    path.Replace('\\', '/');
    return path;
}

}  // namespace

// One object for the whole program, made on first use. It is returned by reference, so a change to
// it holds for later reads.
C3dmConverter& Model3dmConverter()
{
    static C3dmConverter converter;
    return converter;
}

// A hidden curve is accepted before its record is examined, so errors inside it do not fail the
// import.
bool Convert3dmCurve(const json& curve, CGrElemTree* out, const C3dmAttributes& attributes)
{
    if (!attributes.visible)
        return true;
    return ConvertCurve(curve, out, attributes, 0);
}

// Elements are collected in a local tree, so out stays untouched unless MODEL3DM_OK is returned.
// The loop stops at the first record that sets another result.
int Walk3dmOutput(const std::string& answer, CGrElemTree* out, CImportReport* report, std::string* log)
{
    CGrElemTree read;
    bool header = false, end = false, signature = false, readOk = false, valid = false;
    int declared = -1, seen = 0, result = MODEL3DM_OK;
    size_t start = 0;
    while (start < answer.size() && result == MODEL3DM_OK) {
        size_t stop = answer.find('\n', start);
        // The last line may lack its line end.
        if (stop == std::string::npos)
            stop = answer.size();
        const std::string_view line(answer.data() + start, stop - start);
        start = stop + 1;
        if (line.empty())
            continue;
        // With exceptions turned off, a line that is not JSON gives a discarded value, which is
        // not an object and is refused just below.
        const json r = json::parse(line.begin(), line.end(), nullptr, false);
        const auto kind = r.is_object() ? r.find("kind") : r.end();
        // The end flag is tested here as well, so any record following the end record makes the
        // answer invalid.
        if (!r.is_object() || kind == r.end() || !kind->is_string() || end) {
            result = MODEL3DM_BAD_OUTPUT;
            break;
        }
        const std::string k = kind->get<std::string>();
        // An error record is accepted even before the header. Its keys select the result, with
        // MODEL3DM_FAILED when neither is present.
        if (k == "error") {
            if (r.contains("missing"))
                result = MODEL3DM_NO_PACKAGE;
            else if (r.contains("cannotOpen"))
                result = MODEL3DM_CANNOT_OPEN;
            else
                result = MODEL3DM_FAILED;
        } else if (k == "header") {
            int version = 0;
            // A second header is refused, as it would reset the declared count in mid-answer.
            if (header || !Bool(r, "signature", &signature) || !Bool(r, "read", &readOk) || !Bool(r, "valid", &valid) ||
                !Int(r, "version", &version) || !Int(r, "objects", &declared) || declared < 0)
                result = MODEL3DM_BAD_OUTPUT;
            header = true;
        } else if (k == "object") {
            int index = -1;
            // The object is counted before it is converted, and one beyond the declared number is
            // refused: with 2 declared, the third fails. The index need only be present and not
            // negative.
            if (!header || !Int(r, "index", &index) || index < 0 || ++seen > declared || !ConvertObject(r, &read))
                result = MODEL3DM_BAD_OUTPUT;
        } else if (k == "end") {
            int count = -1;
            // The number in the end record and the number of objects seen must both equal the
            // header's, so a lost line is noticed.
            if (!header || !Int(r, "objects", &count) || count != declared || seen != declared)
                result = MODEL3DM_BAD_OUTPUT;
            end = true;
        } else {
            result = MODEL3DM_BAD_OUTPUT;
        }
    }
    // An answer cut off between two lines has only good records, but it lacks its end record.
    if (result == MODEL3DM_OK && (!header || !end))
        result = MODEL3DM_BAD_OUTPUT;
    // The signature is judged only once the answer is known to be complete.
    if (result == MODEL3DM_OK && !signature)
        result = MODEL3DM_NOT_3DM;
    if (result == MODEL3DM_OK) {
        // Both lines are logged before the read flag is judged, so an unreadable model leaves them
        // in the log too.
        Log(log, readOk ? "Successfully read.\n" : "Errors during reading.\n");
        Log(log, valid ? "Model is valid.\n" : "Model is not valid.\n");
        if (!readOk)
            result = MODEL3DM_UNREADABLE;
    }
    if (result != MODEL3DM_OK) {
        DeleteElems(&read);
    } else {
        // An invalid model that was read without errors is still imported, with a remark in the
        // report.
        if (!valid && report)
            report->AddRemark("openNURBS : le mod\xE8le n'est pas valide");
        for (POSITION pos = read.GetHeadPosition(); pos;)
            out->AddTail(read.GetNext(pos));
        // The entries are dropped without deleting the elements, which out holds from here on.
        read.RemoveAll();
    }
    return result;
}

int Read3dmFile(const char* path, CGrElemTree* out, CImportReport* report, std::string* log)
{
    if (report)
        report->Reset(path);
    int result = MODEL3DM_OK;
    // The file is opened only to learn whether it can be; a null or empty path ends as
    // MODEL3DM_CANNOT_OPEN.
    std::FILE* f = path && *path ? std::fopen(ToPosixPath(path).c_str(), "rb") : nullptr;
    if (!f) {
        result = MODEL3DM_CANNOT_OPEN;
    } else {
        std::fclose(f);
        const C3dmConverter& c = Model3dmConverter();
        const CString script = ConverterScript();
        // Testing the script beforehand lets its absence be told apart from a failure of the
        // process itself.
        std::FILE* s = std::fopen(ToPosixPath(script).c_str(), "rb");
        if (!s) {
            result = MODEL3DM_NO_PACKAGE;
        } else {
            std::fclose(s);
            std::string answer;
            DWORD code = 0;
            const int run = RunProcessForOutput({c.node, Slashes(script), Slashes(path)}, c.timeoutMs, c.maxOutput,
                                                &answer, &code);
            if (run == RUN_NOT_STARTED)
                result = MODEL3DM_NO_NODE;
            else if (run == RUN_TIMED_OUT)
                result = MODEL3DM_TIMED_OUT;
            else if (run == RUN_TOO_MUCH_OUTPUT)
                result = MODEL3DM_BAD_OUTPUT;
            else {
                // The caller's tree may already hold elements. This count marks where the ones of
                // this file begin.
                const int before = out->GetCount();
                result = Walk3dmOutput(answer, out, report, log);
                // The answer was whole but the process ended with an error code, so its elements
                // are taken back from the tail: with 5 before and 8 now, three are deleted.
                if (result == MODEL3DM_OK && code != 0) {
                    while (out->GetCount() > before)
                        delete out->RemoveTail();
                    result = MODEL3DM_FAILED;
                } else if (result == MODEL3DM_BAD_OUTPUT && code != 0) {
                    result = MODEL3DM_FAILED;  // it died before its answer was whole
                }
                // Only the elements of this file are counted, not those that out held before.
                if (report && result == MODEL3DM_OK)
                    report->m_Elements = out->GetCount() - before;
            }
        }
    }
    // Failures are put into the report in one place, after all paths have met, and the same result
    // code is still returned to the caller.
    if (report) {
        switch (result) {
        case MODEL3DM_CANNOT_OPEN:
            report->Fail(IMPORT_CANNOT_OPEN);
            break;
        case MODEL3DM_NOT_3DM:
            report->Fail(IMPORT_UNKNOWN_FORMAT, 0, "ce n'est pas un fichier 3DM");
            break;
        case MODEL3DM_UNREADABLE:
            report->Fail(IMPORT_DAMAGED, 0, "openNURBS : erreurs de lecture");
            break;
        case MODEL3DM_NO_NODE:
            report->Fail(IMPORT_UNSUPPORTED, 0, "le programme node (Node.js) est introuvable");
            break;
        case MODEL3DM_NO_PACKAGE:
            report->Fail(IMPORT_UNSUPPORTED, 0, "le paquet Node rhino3dm (openNURBS) ou le lecteur mivo-3dm-read.js est introuvable");
            break;
        case MODEL3DM_FAILED:
            report->Fail(IMPORT_DAMAGED, 0, "le lecteur 3DM s'est arr\xEAt\xE9 sans r\xE9ponse");
            break;
        case MODEL3DM_TIMED_OUT:
            report->Fail(IMPORT_DAMAGED, 0, "le lecteur 3DM a d\xE9pass\xE9 sa limite d'une minute");
            break;
        case MODEL3DM_BAD_OUTPUT:
            report->Fail(IMPORT_DAMAGED, 0, "r\xE9ponse illisible du lecteur 3DM");
            break;
        // Success reaches this case and leaves the report without a failure.
        default:
            break;
        }
    }
    return result;
}
