#include "milling/FacetSweep.h"

#include <cmath>
#include <cstdio>
#include <memory>

#include "cad_io/FacetGroup.h"
#include "geometry/ActiveView.h"
#include "geometry/Chains.h"
#include "geometry/Matrix44.h"
#include "geometry/Polyline_type.h"
#include "geometry/ProgressSink.h"
#include "geometry/Segment_type.h"
#include "milling/FacetTree.h"
#include "milling/PathContext.h"
#include "milling/PathLink.h"
#include "milling/PathList.h"
#include "milling/PathRecords.h"
#include "operations/OneUsinage.h"
#include "shapes/GravuresImages.h"
#include "shapes/ShapePages.h"
#include "tools/Cycles_fraisage.h"
#include "tools/Tool.h"

namespace {

constexpr double TOL = 0.0005;
constexpr double FAR = 999999999999.0;
constexpr double PI = 3.14159265358979323846;
// The smallest sample step along a pass (millimetres): for a facet model, and for an image
// relief whose pixels are coarser than the model's facets need.
constexpr double MIN_STEP = 0.01;
constexpr double MIN_STEP_RELIEF = 0.1;

long long g_Drops = 0;

bool HasContact(const CFacetSample& s) { return std::fabs(s.position.z - FACET_NO_CONTACT) >= TOL; }

// The facet that gave the last drop its height: the next drop, a step away, tries it first,
// so that the lower facets around leave at their first test. Only the order of the calls
// changes (the height is the highest accepted candidate whatever the order).
const CFacet* g_Hint = nullptr;
// The highest vertex of every facet of the working copy, by its place in the copy (none
// outside a sweep): a facet below the current height less 0.001 cannot raise the tool, nor
// take its contact, whatever the routine.
const double* g_Tops = nullptr;
const CFacet* g_First = nullptr;

// The highest the tool can stand on a facet's whole plane at (x, y): the plane's height
// a + b x + c y at the axis plus the most that the plane's slope rises over the profile
// (k, from the tool's profile; infinite for a plane too steep to bound).
struct CPlaneBound {
    double a, b, c, k;
};
const CPlaneBound* g_Bounds = nullptr;

bool BelowTool(const CFacet* f, double x, double y, double z)
{
    if (!g_Tops)
        return false;
    const size_t i = static_cast<size_t>(f - g_First);
    if (g_Tops[i] < z - 2.0 * TOL)
        return true;
    const CPlaneBound& p = g_Bounds[i];
    return p.a + p.b * x + p.c * y + p.k < z - 2.0 * TOL;
}

// Upper bounds of max over rho of (slope rho - g(rho)) for the tool's profile g, by the
// slope's angle: for a profile that never falls, the value between two samples exceeds the
// lower sample's by at most slope times their spacing.
class CSlopeTable {
public:
    CSlopeTable(const CTool& tool, double reach)
    {
        const int nr = 1024;
        const double dr = reach / nr;
        std::vector<double> g(nr + 1, 0.0);
        for (int i = 0; i <= nr; ++i)
            if (!Facet_Profile_Height(tool, std::min(i * dr, reach), &g[static_cast<size_t>(i)]))
                g[static_cast<size_t>(i)] = i > 0 ? g[static_cast<size_t>(i - 1)] : 0.0;
        m_K.resize(ANGLES + 1);
        for (int a = 0; a <= ANGLES; ++a) {
            const double sigma = std::tan(MaxAngle() * a / ANGLES);
            double best = -FAR;
            for (int i = 0; i <= nr; ++i)
                best = std::max(best, sigma * i * dr - g[static_cast<size_t>(i)]);
            m_K[static_cast<size_t>(a)] = best + sigma * dr;
        }
    }
    // The bound for a plane of the slope (dz per unit of horizontal length).
    double K(double sigma) const
    {
        const double a = std::atan(sigma) / MaxAngle() * ANGLES;
        if (!(a < ANGLES))
            return FAR;
        return m_K[static_cast<size_t>(std::ceil(a))];
    }

private:
    static constexpr int ANGLES = 4096;
    static double MaxAngle() { return 89.0 * PI / 180.0; }
    std::vector<double> m_K;
};

CFacetSample Drop(double x, double y, const std::vector<const CFacet*>& candidates, const CFacetGroup& copy,
                  const CTool& tool, FacetContactRoutine routine)
{
    ++g_Drops;
    CFacetSample s{CVector(x, y, FACET_NO_CONTACT), CVector(x, y, FACET_NO_CONTACT)};
    const CFacet* hint = g_Tops ? g_Hint : nullptr;
    const CFacet* top = nullptr;
    if (hint) {
        routine(tool, copy, *hint, s.position, s.contact);
        if (HasContact(s))
            top = hint;
    }
    for (const CFacet* f : candidates) {
        const double z = s.position.z;
        if (f == hint || BelowTool(f, x, y, z))
            continue;
        routine(tool, copy, *f, s.position, s.contact);
        if (s.position.z != z)
            top = f;
    }
    if (top)
        g_Hint = top;
    return s;
}

// The height that the last contact's facet alone gives at (x, y): a height the drop reaches
// at least (FACET_NO_CONTACT without it).
double HintHeight(double x, double y, const CFacetGroup& copy, const CTool& tool, FacetContactRoutine routine)
{
    CFacetSample s{CVector(x, y, FACET_NO_CONTACT), CVector(x, y, FACET_NO_CONTACT)};
    if (g_Tops && g_Hint)
        routine(tool, copy, *g_Hint, s.position, s.contact);
    return s.position.z;
}

// The index's query of the sweep: the facets within the reach of a drop whose top lies at or
// above a floor (a facet below a height the drop reaches less 0.001 cannot change it).
struct CDropQuery {
    const CFacetTree* index = nullptr;
    double reach = 0.0;
};
const CDropQuery* g_Query = nullptr;

double QueryFloor(double lowerBound)
{
    return lowerBound <= FACET_NO_CONTACT + 1.0 ? -FAR : lowerBound - 2.0 * TOL;
}

void QueryAt(double x, double y, double floor, std::vector<const CFacet*>& out)
{
    const double R = g_Query->reach;
    const double qmin[3] = {x - R - 5e-7, y - R - 5e-7, floor};
    const double qmax[3] = {x + R + 5e-7, y + R + 5e-7, FAR};
    g_Query->index->Search(qmin, qmax, &out);
}

void Refine(const CVector& previous, const CFacetSample& current, std::vector<CFacetSample>& records,
            const std::vector<const CFacet*>& candidates, double floor, const CFacetGroup& copy, const CTool& tool,
            FacetContactRoutine routine, double tolerance)
{
    const CVector& C = current.position;
    const CVector M = previous + (C - previous) / 2.0;
    const std::vector<const CFacet*>* use = &candidates;
    std::vector<const CFacet*> own;
    if (g_Query && floor > -FAR) {
        // The candidates reach down to the floor: enough when the midpoint's drop lies above it.
        const double f = QueryFloor(HintHeight(M.x, M.y, copy, tool, routine));
        if (f < floor) {
            floor = f;
            QueryAt(M.x, M.y, floor, own);
            use = &own;
        }
    }
    const CFacetSample m = Drop(M.x, M.y, *use, copy, tool, routine);
    if (std::fabs(M.z - m.position.z) < tolerance)
        return;
    if (std::fabs(previous.x - C.x) >= tolerance) {
        Refine(previous, m, records, *use, floor, copy, tool, routine, tolerance);
        records.push_back(m);
        Refine(m.position, current, records, *use, floor, copy, tool, routine, tolerance);
    } else {
        records.push_back(m);
    }
}

// A progress bar that is only told when its percentage changes.
class CStepProgress {
public:
    explicit CStepProgress(CProgressPass& pass) : m_Pass(pass) {}
    void Phase(const char* text)
    {
        m_Pass.Phase(text);
        m_Last = 0;
    }
    void Set(long long done, long long total)
    {
        const int p = total > 0 ? static_cast<int>(done * 100 / total) : 0;
        if (p != m_Last) {
            m_Last = p;
            m_Pass.Set(p);
        }
    }

private:
    CProgressPass& m_Pass;
    int m_Last = 0;
};

// Trimming of a pass: no-contact records and the runs that touch the model at one x at both
// ends (the tool sliding down a wall) go, repeated until nothing changes.
void TrimPass(std::vector<CFacetSample>& r)
{
    for (bool changed = true; changed && !r.empty();) {
        changed = false;
        size_t lead = 0;
        while (lead < r.size() && !HasContact(r[lead]))
            ++lead;
        if (lead > 0) {
            r.erase(r.begin(), r.begin() + static_cast<long>(lead));
            changed = true;
        }
        if (r.size() >= 2 && std::fabs(r[0].contact.x - r[1].contact.x) < TOL) {
            const double x0 = r[0].contact.x;
            size_t k = 1;
            while (k + 1 < r.size() && std::fabs(r[k + 1].contact.x - x0) < TOL)
                ++k;
            r.erase(r.begin(), r.begin() + static_cast<long>(k));
            changed = true;
            if (r.size() == 1) {
                r.clear();
                break;
            }
        }
        size_t tail = 0;
        while (tail < r.size() && !HasContact(r[r.size() - 1 - tail]))
            ++tail;
        if (tail > 0) {
            r.resize(r.size() - tail);
            changed = true;
        }
        if (r.size() >= 2) {
            const double xl = r.back().contact.x;
            while (r.size() >= 2 && std::fabs(r[r.size() - 2].contact.x - xl) < TOL) {
                r.pop_back();
                changed = true;
            }
        }
    }
}

// Depth allowance on the contacts; a gap between contacts bridged at the lower of its two
// sides.
void PassHeights(std::vector<CFacetSample>& r, double depthOffset)
{
    double last = FACET_NO_CONTACT;
    for (size_t i = 0; i < r.size(); ++i) {
        if (HasContact(r[i])) {
            r[i].position.z += depthOffset;
            last = r[i].position.z;
            continue;
        }
        double next = FAR;
        for (size_t j = i + 1; j < r.size(); ++j)
            if (HasContact(r[j])) {
                next = r[j].position.z + depthOffset;
                break;
            }
        r[i].position.z = std::min(last, next);
    }
}

void DeleteElems(CGrElemTree& list)
{
    while (!list.IsEmpty())
        delete list.RemoveHead();
}

// The element's end and start points (contour elements only).
bool ElemEnds(CGraphicElem* e, CVector* start, CVector* end)
{
    if (!e->IsContourElement())
        return false;
    CGeometrie* g = static_cast<CGeometrie*>(e);
    g->GetStartPoint(start->x, start->y, start->z);
    g->GetEndPoint(end->x, end->y, end->z);
    return true;
}

}  // namespace

void Facet_Sweep_Refine(const CVector& previous, const CFacetSample& current, std::vector<CFacetSample>& records,
                        const std::vector<const CFacet*>& candidates, const CFacetGroup& copy, const CTool& tool,
                        FacetContactRoutine routine, double tolerance)
{
    Refine(previous, current, records, candidates, -FAR, copy, tool, routine, tolerance);
}

long long Facet_Sweep_Last_Drops() { return g_Drops; }

void Facet_Sweep_Path(CPathContext& c, CGrElemTree& path, const CApproachMoves* approach)
{
    CProgressPass pass;
    g_Drops = 0;
    g_Hint = nullptr;
    if (!c.tool || !c.cycle || !c.operation)
        return;

    // Set-up: the private tool grown by the depth allowance, its routine and reach.
    CTool tool;
    Tool_Copy(*c.tool, tool);
    const double depthOffset = c.cycle->depth_offset;
    Tool_Add_Allowance(tool, depthOffset);
    const FacetContactRoutine routine = Facet_Contact_For_Tool(tool);
    if (!routine)
        return;
    double r;
    if (tool.Family == TOOL_FAMILY_MILL && tool.type <= 3) {
        r = tool.GetDiameter() / 2.0;
    } else {
        const double cut = tool.cut_length.GetValue();
        r = Tool_Effective_Diameter(tool, &cut) / 2.0;
    }
    // The query must reach every facet the routine can touch (a centre drill's countersink
    // lies beyond its diameter at the cutting length).
    r = std::max(r, Facet_Contact_Reach(tool));

    const int kind = c.operation->GetKind();
    if (kind != KIND_FACET_MODEL && kind != KIND_IMAGE_ENGRAVING)
        return;
    CFacetGroup* model = c.operation->GetFacets();
    const bool relief = kind == KIND_IMAGE_ENGRAVING;
    double upper = FAR;
    CDlgGravuresImages* page = nullptr;
    if (relief) {
        if (auto* engraving = dynamic_cast<CGravuresImages*>(c.operation))
            page = engraving->GetImagePage();
        if (page)
            upper = c.topZ - page->minDepth.GetValue();
    }
    if (!model || model->IsEmpty())
        return;
    // A side step of zero never ends the pass loop; a negative one skips every pass but the
    // first.
    if (c.sideStep < TOL)
        return;
    CStepProgress progress(pass);

    // Rotation into the sweep frame (A) and back (B).
    const double angleDeg = c.cycle->contour_number;
    const double angle = angleDeg * PI / 180.0;
    const double ca = std::cos(angle), sa = std::sin(angle);
    CMatrix44 back;
    back(0, 0) = ca;
    back(0, 1) = -sa;
    back(1, 0) = sa;
    back(1, 1) = ca;

    // Step 1: the working copy, three vertices of its own per facet.
    progress.Phase("Etape 1 : COPY");
    const int sourceCount = model->GetFacetCount();
    CFacetGroup copy;
    copy.ReserveVertices(3 * sourceCount);
    copy.ReserveFacets(sourceCount);
    int kept = 0;
    for (int k = 0; k < sourceCount; ++k) {
        progress.Set(k, sourceCount);
        const CFacet& f = model->GetFacet(k);
        // A polygon is taken as the fan of triangles on its first vertex.
        for (int j = 1; j + 1 < f.GetCount(); ++j) {
            int ids[3];
            const int src[3] = {0, j, j + 1};
            for (int q = 0; q < 3; ++q) {
                const CVector& v = model->GetVertex(static_cast<int>(f.m_Ids[src[q]])).m_Position;
                ids[q] = copy.AddVertex(CVector(v.x * ca - v.y * sa, v.x * sa + v.y * ca, v.z));
            }
            if (copy.AddFacet(kept, ids[2], ids[1], ids[0]))
                ++kept;
        }
    }
    if (kept == 0)
        return;

    // Step 2: the box, widened by the tool radius, and the facet index.
    progress.Phase("Etape 2 : GRP-FAC");
    CVector lo, hi;
    copy.ComputeBox();
    copy.GetBox(&lo, &hi);
    lo.x -= r - TOL;
    lo.y -= r - TOL;
    hi.x += r - TOL;
    hi.y += r - TOL;
    CFacetTree index;
    std::vector<double> tops(static_cast<size_t>(kept));
    std::vector<CPlaneBound> bounds(static_cast<size_t>(kept));
    const CSlopeTable slopes(tool, Facet_Contact_Reach(tool));
    for (int k = 0; k < kept; ++k) {
        progress.Set(k, kept);
        CVector fmin, fmax;
        copy.GetFacetBox(k, &fmin, &fmax);
        const double bmin[3] = {fmin.x, fmin.y, fmin.z}, bmax[3] = {fmax.x, fmax.y, fmax.z};
        index.Insert(bmin, bmax, &copy.GetFacet(k));
        tops[static_cast<size_t>(k)] = fmax.z;
        const CFacet& f = copy.GetFacet(k);
        CVector n = f.m_Normal;
        if (n.z < 0.0)
            n = CVector(-n.x, -n.y, -n.z);
        CPlaneBound& b = bounds[static_cast<size_t>(k)];
        if (n.z < 1e-6) {
            b = CPlaneBound{0.0, 0.0, 0.0, FAR};
        } else {
            const CVector& v = copy.GetVertex(static_cast<int>(f.m_Ids[0])).m_Position;
            b.b = -n.x / n.z;
            b.c = -n.y / n.z;
            b.a = v.z - b.b * v.x - b.c * v.y;
            b.k = slopes.K(std::hypot(b.b, b.c));
        }
    }
    struct TopsScope {
        TopsScope(const double* tops, const CPlaneBound* planes, const CFacet* first)
        {
            g_Tops = tops;
            g_Bounds = planes;
            g_First = first;
        }
        ~TopsScope()
        {
            g_Tops = nullptr;
            g_Bounds = nullptr;
            g_First = nullptr;
            g_Hint = nullptr;
        }
    } topsScope(tops.data(), bounds.data(), &copy.GetFacet(0));
    CDropQuery query;
    query.index = &index;

    // Step 3: the passes.
    const double H = hi.y - lo.y;
    const double s = H < 0.0 ? -c.sideStep : c.sideStep;
    const long long N = static_cast<long long>(std::fabs(H / s + 1.0));
    double d = c.cycle->tolerance.GetValue();
    const double bound = relief ? MIN_STEP_RELIEF : MIN_STEP;
    if (!(d >= bound))
        d = bound;
    double t = d;
    if (relief && page && page->picture.HasPixels()) {
        const double a = std::fmod(std::fabs(angleDeg), 360.0);
        if (a == 0.0 || a == 180.0)
            t = page->lengthX.GetValue() / page->picture.m_Width;
        else if (a == 90.0 || a == 270.0)
            t = page->lengthY.GetValue() / page->picture.m_Height;
        if (!(t > 0.0))
            t = d;
    }
    query.reach = t + r;
    struct QueryScope {
        explicit QueryScope(const CDropQuery* q) { g_Query = q; }
        ~QueryScope() { g_Query = nullptr; }
    } queryScope(&query);
    progress.Phase("Etape 3 : STEP");

    std::vector<std::unique_ptr<CGrElemTree>> passes;
    std::vector<CFacetSample> records;
    std::vector<const CFacet*> candidates;
    CActiveView* view = GetActiveView();
    for (long long i = 0; i < N; ++i) {
        progress.Set(i, N);
        const double y = static_cast<double>(i) * s + lo.y;
        if (y < lo.y || y > hi.y)
            continue;
        const double L = hi.x - lo.x;
        const long long n = static_cast<long long>(L / t);
        records.clear();
        CVector previous;
        for (long long j = 0; j < n; ++j) {
            const double x = j == n - 1 ? hi.x : lo.x + static_cast<double>(j) * L / static_cast<double>(n);
            // The query reaches down to what the last contact's facet and the previous sample
            // guarantee (the midpoint before this sample uses the same candidates).
            double bound = HintHeight(x, y, copy, tool, routine);
            if (j > 0)
                bound = std::min(bound, previous.z);
            const double floor = QueryFloor(bound);
            QueryAt(x, y, floor, candidates);
            const CFacetSample sample = Drop(x, y, candidates, copy, tool, routine);
            if (j > 0)
                Refine(previous, sample, records, candidates, floor, copy, tool, routine, d);
            records.push_back(sample);
            previous = sample.position;
        }
        TrimPass(records);
        if (records.empty())
            continue;
        PassHeights(records, depthOffset);
        auto profile = std::make_unique<CGrElemTree>();
        if (records.size() >= 2) {
            std::vector<CVector> pts;
            pts.reserve(records.size());
            for (const CFacetSample& rec : records)
                pts.push_back(rec.position);
            auto* poly = new CPolyline_type(static_cast<UINT>(pts.size()), pts.data());
            poly->Simplify(TOL);
            poly->Transform(back);
            if (view)
                view->DrawElem(poly, 0, c.operation);
            profile->AddTail(poly);
        }
        passes.push_back(std::move(profile));
    }
    records = std::vector<CFacetSample>();

    // Hand-over: direction, the relief's upper limit, links.
    bool alternate = false;
    const double D = c.approachPoint.z;
    for (std::unique_ptr<CGrElemTree>& profile : passes) {
        if (!profile->IsEmpty()) {
            if (c.cycle->sens == 1 || (c.cycle->sens == 2 && alternate))
                Elems_Reverse(*profile, 0, profile->GetCount(), true);
        }
        if (upper < FAR) {
            CGrElemTree cut;
            while (!profile->IsEmpty()) {
                CGraphicElem* e = profile->RemoveHead();
                CGrElemTree* pieces = e->GetType() == 4 ? static_cast<CPolyline_type*>(e)->SplitByZ(&upper, nullptr)
                                                        : nullptr;
                if (!pieces) {
                    cut.AddTail(e);
                    continue;
                }
                delete e;
                while (!pieces->IsEmpty())
                    cut.AddTail(pieces->RemoveHead());
                delete pieces;
            }
            // Links across the parts that rose above the limit.
            CVector prevEnd;
            bool have = false;
            while (!cut.IsEmpty()) {
                CGraphicElem* e = cut.RemoveHead();
                CVector st, en;
                if (ElemEnds(e, &st, &en)) {
                    if (have && prevEnd.Dist(st) > TOL) {
                        Path_Link(nullptr, c, *profile, nullptr, prevEnd, st, -1.0);
                        Path_Set_Feed(*profile, FALSE, nullptr, c.feeds[FEED_WORK]);
                    }
                    prevEnd = en;
                    have = true;
                }
                profile->AddTail(e);
            }
        }
        CVector start;
        if (!Chain_First_Start(&start, profile.get())) {
            DeleteElems(*profile);
            continue;
        }
        alternate = !alternate;
        if (path.IsEmpty()) {
            if (approach)
                approach->MoveAbove(start.x, start.y);
            if (std::fabs(D) >= TOL) {
                Path_Set_Feed(path, FALSE, nullptr, c.feeds[FEED_PLUNGE]);
                path.AddTail(new CSegment_type(CVector(start.x, start.y, start.z + D), start));
            }
            Path_Set_Feed(path, FALSE, nullptr, c.feeds[FEED_WORK]);
        } else {
            CVector previousEnd;
            if (Chain_Last_End(&previousEnd, &path)) {
                Path_Link(nullptr, c, path, nullptr, previousEnd, start, -1.0);
                Path_Set_Feed(path, FALSE, nullptr, c.feeds[FEED_WORK]);
            }
        }
        while (!profile->IsEmpty())
            path.AddTail(profile->RemoveHead());
    }
}
