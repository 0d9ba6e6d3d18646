/*
 * Builds gear-tooth outlines and a rounded rectangle from arcs and segments and appends them to a
 * caller's element tree. The involute build makes half a tooth on the +Y side of the X axis,
 * rounds the tip, then the root, mirrors the half across X and copies the finished tooth about Z.
 * That order matters: the root arc starts where the trimmed flank starts, and mirroring must see
 * elements already cut by the fillets. Until delivery the elements are raw owning pointers in
 * lists. The second gear build works the same way, with flank arcs about successive roller
 * centres.
 */
#include "operations/GearOutline.h"

#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "geometry/Arc_type.h"
#include "geometry/Chains.h"
#include "geometry/CurveApprox.h"
#include "geometry/Fillet.h"
#include "geometry/Geometrie.h"
#include "geometry/GrElemTree.h"
#include "geometry/Intersect.h"
#include "geometry/Matrix44.h"
#include "geometry/Segment_type.h"
#include "milling/RadialWrap.h"

namespace {

constexpr double kPointTol = 0.0005;
constexpr double kFitTol = 0.005;
constexpr double kAxisTol = 5e-7;
// Slightly over one half, so that a fillet landing exactly on the middle of a tip or root arc
// still counts as lying on the near half despite rounding.
constexpr double kHalfWay = 0.5000005;
constexpr double kCosGuard = 1.000000000001;
constexpr int kFlankPoints = 100;

using Elems = std::vector<CGeometrie*>;

CVector StartOf(CGeometrie& e) { return Elem_StartPoint(e); }
CVector EndOf(CGeometrie& e) { return Elem_EndPoint(e); }

CVector MiddleOf(CGeometrie& e)
{
    CVector m;
    e.GetPointAt(0.5, &m);
    return m;
}

void MoveStart(CGeometrie& e, const CVector& p) { e.SetStartPoint(p.x, p.y, p.z); }
void MoveEnd(CGeometrie& e, const CVector& p) { e.SetEndPoint(p.x, p.y, p.z); }

CVector FlipY(CVector p)
{
    p.y = -p.y;
    return p;
}

CMatrix44 TurnZ(double angle)
{
    CMatrix44 m;
    m.SetRotation(2, angle);
    return m;
}

CVector Turned(CVector p, const CMatrix44& m)
{
    p.Transform(m);
    return p;
}

bool Lies(CGeometrie& e, const CVector& p) { return e.IsPointOn(&p, 1, kPointTol) != 0; }

bool FirstCrossing(CGeometrie& a, CGeometrie& b, CVector* p)
{
    CVector* points = nullptr;
    if (Elem_Intersect(a, b, &points) <= 0)
        return false;
    *p = points[0];
    return true;
}

void DeleteAll(Elems& list)
{
    for (CGeometrie* e : list)
        delete e;
    list.clear();
}

// Deletes the elements from index i to the end.
void DeleteFrom(Elems& list, size_t i)
{
    for (size_t k = i; k < list.size(); ++k)
        delete list[k];
    // An index at or past the end changes nothing, so callers can pass i + 1 for the last element.
    if (i < list.size())
        list.resize(i);
}

// Deletes the elements before index i.
void DeleteBefore(Elems& list, size_t i)
{
    for (size_t k = 0; k < i && k < list.size(); ++k)
        delete list[k];
    list.erase(list.begin(), list.begin() + static_cast<long>(std::min(i, list.size())));
}

CGeometrie* Geom(CGraphicElem* e) { return dynamic_cast<CGeometrie*>(e); }

// Takes the tree's elements into the list (the tree keeps none).
void TakeAll(CGrElemTree& tree, Elems& list)
{
    for (POSITION pos = tree.GetHeadPosition(); pos;) {
        CGraphicElem* e = tree.GetNext(pos);
        if (CGeometrie* g = Geom(e))
            list.push_back(g);
        else
            delete e;
    }
    tree.RemoveAll();
}

// Appends the teeth after the first: copies of the tooth turned by -i times the step.
void RepeatTeeth(Elems& out, int count, double step)
{
    // The first tooth is copied aside because out grows inside the loop; a count of 1 or less adds
    // nothing. With a step of 18 degrees and a count of 3 the copies stand at -18 and -36 degrees.
    // The turns are negative because a tooth runs from its +Y side to its -Y side, so the next one
    // carries on where it stops.
    const Elems tooth = out;
    for (int i = 1; i < count; ++i) {
        const CMatrix44 m = TurnZ(-i * step);
        for (CGeometrie* e : tooth) {
            CGeometrie* copy = e->Duplicate();
            copy->Transform(m);
            out.push_back(copy);
        }
    }
}

void Deliver(Elems& list, CGrElemTree* out)
{
    for (CGeometrie* e : list)
        out->AddTail(e);
    // Clearing the list keeps the ToothBuild destructor from freeing elements that now belong to
    // the output.
    list.clear();
}

// The working state of one involute tooth; everything not handed to the output is deleted
// when the build ends.
struct ToothBuild {
    // At first the half tooth on the +Y side, ordered from root to tip; AssembleTooth turns it
    // into the whole tooth.
    Elems out;
    // Mirrors matched to out by index, mir[i] facing out[i]. While the pairs are still in use, a
    // cut at the root end has to be made in both lists.
    Elems mir;
    // These four pointers own their arcs. Code that moves one into a list must set it to null, or
    // the destructor would free the arc a second time.
    CArc_type* tip = nullptr;      // T
    CArc_type* root = nullptr;     // B
    CArc_type* tipFillet = nullptr;   // R_t
    CArc_type* rootFillet = nullptr;  // R_r

    ~ToothBuild()
    {
        DeleteAll(out);
        DeleteAll(mir);
        delete tip;
        delete root;
        delete tipFillet;
        delete rootFillet;
    }
};

// Candidate fillet of radius r between a and b near pa and pb; none when there is none.
CArc_type* FilletOf(CGeometrie& a, CGeometrie& b, double r, const CVector& pa, const CVector& pb)
{
    auto* f = new CArc_type;
    if (!Elem_Fillet(*f, a, b, r, 0.0, pa, pb, 0)) {
        delete f;
        return nullptr;
    }
    return f;
}

// The automatic fillet through v tangent to e and to its partner: the arc from the partner's
// side of the crossing through v to the crossing on e, or none.
CArc_type* TangentThrough(CGeometrie& e, CGeometrie& partner, const CVector& v, const CMatrix44* partnerTurn,
                          CVector* crossing)
{
    // The candidate only serves to find the touching point p on e. The arc returned is rebuilt
    // from p, v and the mirror image of p, so it is symmetrical about the tooth or gap axis and
    // passes exactly through v.
    CArc_type* candidate = FilletArcBetween(e, partner, v, MiddleOf(e), MiddleOf(partner));
    if (!candidate)
        return nullptr;
    CVector p;
    const bool found = FirstCrossing(*candidate, e, &p) && Lies(e, p);
    delete candidate;
    if (!found)
        return nullptr;
    *crossing = p;
    CVector q = FlipY(p);
    q.z = 0.0;
    if (partnerTurn)
        q = Turned(q, *partnerTurn);
    return Arc_From_3Points(q, v, p);
}

// Steps of the tip: the fillet (automatic or of a radius). False when a radius fits nowhere.
bool TipFillet(ToothBuild& t, double rt, bool autoTip)
{
    if (autoTip) {
        // The rounding has to pass through the top of the tooth: the tip arc's point on the X
        // axis, or the flank's end when there is no tip arc.
        const CVector v = t.tip ? CVector(std::fabs(t.tip->GetRadius()), 0, 0) : EndOf(*t.out.back());
        while (!t.out.empty() && !t.tipFillet) {
            CGeometrie* last = t.out.back();
            CGeometrie* mirrored = Mirror_Element_X(*last);
            CVector p;
            t.tipFillet = TangentThrough(*last, *mirrored, v, nullptr, &p);
            delete mirrored;
            if (t.tipFillet) {
                delete t.tip;
                t.tip = nullptr;
            } else {
                // An element that takes no fillet is given up and the next one towards the root is
                // tried. If the whole flank is used up the function still returns true, which is
                // why the caller also tests that out is not empty.
                delete last;
                t.out.pop_back();
            }
        }
        return true;
    }
    if (rt <= kFitTol)
        return true;
    if (t.tip) {
        const CVector v = MiddleOf(*t.tip);
        for (size_t i = t.out.size(); i-- > 0 && !t.tipFillet;) {
            CGeometrie* e = t.out[i];
            CArc_type* f = FilletOf(*t.tip, *e, rt, v, MiddleOf(*e));
            if (!f)
                continue;
            const CVector s = f->GetStart(), en = f->GetEnd();
            // The fillet must start on the near half of the tip arc, since its mirror image takes
            // the other half. A start at parameter 0.3 leaves the tip from 0.3 to 0.7; a start at
            // 0.6 would make the two fillets cross.
            if (Lies(*t.tip, s) && t.tip->GetParameter(&s) < kHalfWay && Lies(*e, en)) {
                t.tipFillet = f;
                DeleteFrom(t.out, i + 1);
                // Keeps mir as long as out, for the index pairs that RootFillet uses.
                DeleteFrom(t.mir, t.out.size());
            } else {
                delete f;
            }
        }
        if (t.tipFillet)
            return true;
    }
    // A pointed tooth, or no place on the tip arc: the fillet joins the flank to its mirror.
    for (size_t i = std::min(t.out.size(), t.mir.size()); i-- > 0;) {
        CArc_type* f = FilletOf(*t.mir[i], *t.out[i], rt, MiddleOf(*t.mir[i]), MiddleOf(*t.out[i]));
        if (!f)
            continue;
        const CVector en = f->GetEnd();
        if (Lies(*t.out[i], en)) {
            t.tipFillet = f;
            DeleteFrom(t.out, i + 1);
            DeleteFrom(t.mir, i + 1);
            // This single fillet closes the tooth by itself. The null tip also tells AssembleTooth
            // not to mirror the fillet.
            delete t.tip;
            t.tip = nullptr;
            return true;
        }
        delete f;
    }
    return false;
}

// The root fillet in the gap after the tooth (step: the next tooth's turn).
bool RootFillet(ToothBuild& t, double rr, bool autoRoot, const CMatrix44& next)
{
    if (autoRoot) {
        const CVector v = MiddleOf(*t.root);
        while (!t.out.empty() && !t.rootFillet) {
            CGeometrie* first = t.out.front();
            CGeometrie* partner = Mirror_Element_X(*first);
            // The mirrored flank turned by one step is the flank of the next tooth that faces this
            // one across the gap.
            partner->Transform(next);
            CVector p;
            t.rootFillet = TangentThrough(*first, *partner, v, &next, &p);
            delete partner;
            if (t.rootFillet) {
                delete t.root;
                t.root = nullptr;
            } else {
                delete first;
                t.out.erase(t.out.begin());
            }
        }
        return true;
    }
    if (rr <= kFitTol)
        return true;
    const CVector v = MiddleOf(*t.root);
    for (size_t i = 0; i < t.out.size() && !t.rootFillet; ++i) {
        CGeometrie* e = t.out[i];
        CArc_type* f = FilletOf(*t.root, *e, rr, v, MiddleOf(*e));
        if (!f)
            continue;
        const CVector s = f->GetStart(), en = f->GetEnd();
        // A sweep of half a turn or more is refused as the arc on the wrong way round. As at the
        // tip, the start must lie on the near half, because the other half belongs to the mirrored
        // fillet.
        if (f->GetSweepAngle() < GEOM_PI && Lies(*t.root, s) && t.root->GetParameter(&s) < kHalfWay &&
            Lies(*e, en)) {
            t.rootFillet = f;
            DeleteBefore(t.out, i);
        } else {
            delete f;
        }
    }
    if (t.rootFillet)
        return true;
    // No element took a fillet with the root arc, so the mirrors move to the next tooth and the
    // fillet is sought straight across the gap. This leaves mir turned for good; AssembleTooth
    // discards it and makes new mirrors.
    for (CGeometrie* m : t.mir)
        m->Transform(next);
    for (size_t i = 0; i < t.out.size() && i < t.mir.size(); ++i) {
        CArc_type* f = FilletOf(*t.mir[i], *t.out[i], rr, MiddleOf(*t.mir[i]), MiddleOf(*t.out[i]));
        if (!f)
            continue;
        const CVector en = f->GetEnd();
        // A parameter below 0 is accepted as well: the contact then lies before the element's
        // start, and AssembleTooth moves that start back to it.
        if (Lies(*t.out[i], en) || t.out[i]->GetParameter(&en) < 0.0) {
            t.rootFillet = f;
            DeleteBefore(t.out, i);
            DeleteBefore(t.mir, i);
            delete t.root;
            t.root = nullptr;
            return true;
        }
        delete f;
    }
    return false;
}

// Puts one tooth together: the gap, the flank, the tip, the mirrored flank. False when the
// root fillet turned the first flank element round.
bool AssembleTooth(ToothBuild& t, const CMatrix44& next)
{
    DeleteAll(t.mir);
    // The elements to mirror at the end. The copy shares its pointers with out, so cuts made below
    // through out also show in the mirrors; w itself owns nothing.
    Elems w = t.out;
    if (CArc_type* rt = t.tipFillet) {
        t.tipFillet = nullptr;
        const CVector st = rt->GetStart();
        if (t.tip) {
            MoveStart(*t.tip, st);
            MoveEnd(*t.tip, FlipY(st));
        }
        if (!t.out.empty())
            MoveEnd(*t.out.back(), rt->GetEnd());
        // The fillet was built from tip to flank, but the tooth is listed from root to tip, so it
        // is turned round. Its start and end must be read before this.
        rt->Reverse();
        t.out.push_back(rt);
        // With a tip arc left, both sides need their own fillet. Without one the fillet already
        // spans the tooth, and a mirrored copy would lie on top of it.
        if (t.tip)
            w.push_back(rt);
    }
    if (t.tip) {
        t.out.push_back(t.tip);
        t.tip = nullptr;
    }
    if (CArc_type* rr = t.rootFillet) {
        t.rootFillet = nullptr;
        const CVector sr = rr->GetStart();
        if (t.root) {
            MoveStart(*t.root, sr);
            // The far end is the near contact mirrored across X and turned by one step, which puts
            // it beside the next tooth's flank.
            MoveEnd(*t.root, Turned(FlipY(sr), next));
        }
        if (!t.out.empty()) {
            CGeometrie* f = t.out.front();
            CGeometrie* before = f->Duplicate();
            MoveStart(*f, rr->GetEnd());
            const bool turned = Elem_IsParallel(*f, *before);
            delete before;
            if (turned) {
                delete rr;
                return false;
            }
        }
        t.out.insert(t.out.begin(), rr);
        if (t.root)
            w.insert(w.begin(), rr);
    }
    if (t.root) {
        // The root arc was built from this flank towards the next tooth; reversed, it leads into
        // the flank as the first element.
        t.root->Reverse();
        t.out.insert(t.out.begin(), t.root);
        t.root = nullptr;
    }
    // Walking backwards gives the mirrored side from tip to root, and each mirrored element also
    // runs the opposite way, so the outline stays head to tail.
    for (size_t i = w.size(); i-- > 0;)
        t.out.push_back(Mirror_Element_X(*w[i]));
    return true;
}

}  // namespace

// Mirrors a segment or partial arc across the X axis and swaps its ends: a segment from (1, 2) to
// (3, 4) becomes one from (3, -4) to (1, -2). Other types and full circles come back as plain
// duplicates. The caller owns the copy; result, when given, receives the same pointer, not a
// second copy.
CGeometrie* Mirror_Element_X(CGeometrie& source, CGeometrie** result)
{
    CGeometrie* copy = source.Duplicate();
    if (source.GetType() == 2) {
        const CVector s = StartOf(source), e = EndOf(source);
        static_cast<CSegment_type*>(copy)->SetPoints(FlipY(e), FlipY(s));
    } else if (source.GetType() == 3 && !static_cast<CArc_type&>(source).IsFullCircle()) {
        const CVector s = StartOf(source), e = EndOf(source), m = MiddleOf(source);
        static_cast<CArc_type*>(copy)->SetBy3Points(FlipY(e), FlipY(m), FlipY(s));
    }
    if (result)
        *result = copy;
    return copy;
}

int Gear_Involute_Flank(double z, double m, double de, double ds, double alpha, double x, double s,
                        CGrElemTree* out)
{
    if (!out || std::fabs(m) < kPointTol || std::fabs(z) < kPointTol || std::fabs(ds / 2.0) < kPointTol ||
        std::fabs((de - ds) / 2.0) < kPointTol)
        return 0;
    // Half the tooth's angle at the base circle. With z = 20, alpha = 20 degrees and x = s = 0 it
    // is 0.0785 + 0.0149 = 0.0934 rad. At radius z * m / 2 the involute takes off 0.0149, leaving
    // 0.0785 rad or 4.5 degrees: a 9 degree tooth in an 18 degree step.
    const double psiB = (GEOM_PI / 2.0 + 2.0 * (x * std::tan(alpha) - s / std::cos(alpha))) / z + std::tan(alpha) - alpha;
    const double rb = z * m * std::cos(alpha) / 2.0;
    // One less than the point count, so the first point falls on ds / 2 and the last on de / 2.
    // For ds = 90 and de = 110 the step is 10 / 99.
    const double step = (de / 2.0 - ds / 2.0) / (kFlankPoints - 1);
    auto* points = static_cast<CVector*>(std::malloc(sizeof(CVector) * kFlankPoints));
    for (int i = 0; i < kFlankPoints; ++i) {
        const double r = ds / 2.0 + i * step;
        double c = rb / r;
        if (c > 1.0)
            c = 1.0;  // below the base circle the flank is radial
        // Values below -1 by more than rounding have no arc cosine and end the build with 0;
        // smaller overshoots are set to -1 below.
        if (c < -kCosGuard) {
            std::free(points);
            return 0;
        }
        if (c < -1.0)
            c = -1.0;
        const double ar = std::acos(c);
        const double theta = (std::tan(ar) - ar) - psiB;
        points[i] = CVector(r * std::cos(theta), -r * std::sin(theta), 0.0);
    }
    FitArcsToPoints(kFlankPoints, points, kFitTol, false, 0, out);
    return kFlankPoints;
}

void Gear_Build_Profile(double z, double n, BYTE, double m, double de, double ds, double alpha, double x,
                        double s, double rt, double rr, bool autoTip, bool autoRoot, CGrElemTree* out)
{
    if (!out)
        return;
    ToothBuild t;
    {
        CGrElemTree flank;
        Gear_Involute_Flank(z, m, de, ds, alpha, x, s, &flank);
        TakeAll(flank, t.out);
    }
    // A fitted arc that reaches the X axis ends the flank there: a pointed tooth.
    bool pointed = false;
    for (size_t i = 0; i < t.out.size() && !pointed; ++i) {
        if (t.out[i]->GetType() != 3)
            continue;
        auto* arc = static_cast<CArc_type*>(t.out[i]);
        arc->Update();
        const CVector c = arc->GetCentre();
        const CVector onAxis(c.x + std::fabs(arc->GetRadius()), 0, 0);
        if (Lies(*arc, onAxis)) {
            MoveEnd(*arc, onAxis);
            DeleteFrom(t.out, i + 1);
            pointed = true;
        }
    }
    if (t.out.empty())
        return;
    const CVector e = EndOf(*t.out.back());
    if (!pointed) {
        // The flank ends above the axis, so an arc through (de / 2, 0) joins it to its mirror.
        // Otherwise the flank has reached or passed the axis, and it is cut at its first crossing
        // there, leaving a pointed tooth without a tip arc.
        if (e.y >= kAxisTol) {
            t.tip = Arc_From_3Points(e, CVector(de / 2.0, 0, 0), CVector(e.x, -e.y, e.z));
        } else {
            CSegment_type axis(0, 0, 0, 10000, 0, 0);
            for (size_t i = 0; i < t.out.size() && !pointed; ++i) {
                CVector* points = nullptr;
                const int count = Elem_Intersect(*t.out[i], axis, &points);
                for (int k = 0; k < count; ++k) {
                    const CVector p = points[k];
                    if (t.out[i]->IsPointOnXY(&p, 1, kPointTol)) {
                        MoveEnd(*t.out[i], p);
                        DeleteFrom(t.out, i + 1);
                        pointed = true;
                        break;
                    }
                }
            }
        }
    }
    for (CGeometrie* g : t.out)
        t.mir.push_back(Mirror_Element_X(*g));
    const double step = 2.0 * GEOM_PI / z;
    const CMatrix44 next = TurnZ(step);
    // The tip comes first because it may delete flank elements, and the root arc below needs the
    // start of a flank that still exists.
    bool built = TipFillet(t, rt, autoTip) && !t.out.empty();
    if (built) {
        const CVector start = StartOf(*t.out.front());
        const CVector opposite = Turned(CVector(start.x, -start.y, start.z), next);
        t.root = Arc_From_3Points(start, CVector(ds / 2.0, 0, start.z), opposite);
        // Through (ds / 2, 0) the three points describe the long way round. With flank starts at
        // 4.5 and 13.5 degrees the arc covers 351 degrees, and its complement is the 9 degree gap
        // that is wanted.
        if (t.root)
            t.root->MakeComplementary();
        built = t.root && RootFillet(t, rr, autoRoot, next) && !t.out.empty();
    }
    // Has to be read before AssembleTooth, which moves the root arc into the list and clears the
    // pointer.
    const bool rootArc = built && t.root;
    if (!built || !AssembleTooth(t, next))
        return;  // the tooth's elements go with the working state
    const int k = static_cast<int>(n);
    RepeatTeeth(t.out, k, step);
    if (n < z && rootArc) {
        CGeometrie* first = t.out.front();
        // A partial gear begins and ends in the middle of a gap. This runs after the copying, so
        // just the first gap arc is halved and the gaps between teeth stay whole.
        MoveStart(*first, MiddleOf(*first));
        CGeometrie* end = Mirror_Element_X(*first);
        // The closing half gap belongs to the last tooth: with k = 3 and an 18 degree step it is
        // turned by -36 degrees.
        if (k > 1)
            end->Transform(TurnZ(-(k - 1) * step));
        t.out.push_back(end);
    }
    Deliver(t.out, out);
}

// Builds the outline from roller seats of diameter dr spaced p apart. The half tooth is worked out
// on the -Y side here, unlike the involute build, and the run is reversed before it is repeated.
// Unusable sizes return early with the output untouched.
void Gear_Build_Profile_Alt(double z, double n, BYTE, double p, double dt, double dr, double, double rt,
                            bool autoTip, CGrElemTree* out)
{
    if (!out || z < 2.0 || dr < kPointTol || p - kPointTol < dr)
        return;
    // The radius at which z chords of length p close a circle. For z = 6 and p = 10 it is 5 / 0.5
    // = 10, and phi comes to 60 degrees.
    const double rp = (p / 2.0) / std::sin(GEOM_PI / z);
    if (dt - kPointTol < rp)
        return;
    const double phi = 2.0 * std::asin((p / 2.0) / rp);
    const double rho = dr / 2.0;
    const double tipR = dt / 2.0;
    const CMatrix44 turn = TurnZ(phi);
    Elems outList, mir;
    // The seat of the roller below the first tooth.
    const CVector c0 = Turned(CVector(rp, 0, 0), TurnZ(-phi / 2.0));
    const CVector p1 = c0 + CVector(0, rho, 0);
    const CVector pa = c0 + CVector(-std::sin(phi), -std::cos(phi), 0) * rho;
    outList.push_back(new CArc_type(pa, p1, -1, c0));
    // The flank: arcs about the successive roller centres, each tangent to the one before.
    CVector c(c0.x, -c0.y, c0.z);
    double radius = p - rho;
    CVector q = p1;
    CArc_type* tip = nullptr;
    auto flankEnd = [&]() {
        CVector v = q - c;
        v.TransformDir(turn);
        return c + v;
    };
    CVector e = flankEnd();
    bool toTipCircle = false;
    for (int guard = 0; guard < 4 * static_cast<int>(z) + 8; ++guard) {
        if (e.y < 0.0) {
            if (e.x >= tipR) {
                toTipCircle = true;
                break;
            }
            outList.push_back(new CArc_type(q, e, 1, c));
            // The old centre lies on the line from e to the new one, p away from it. Adding p to
            // the radius therefore keeps the arc passing through e and tangent to the previous
            // arc; 7 becomes 17 in the example above.
            c = Turned(c, turn);
            q = e;
            radius += p;
            e = flankEnd();
            continue;
        }
        // The arc crosses the X axis in this round. If the crossing lies inside the tip circle the
        // tooth is pointed and ends there; in the example it is at 8.66 + 4.90 = 13.56, so a tip
        // radius of 12 cuts the flank first.
        const double onAxis = c.x + std::sqrt(std::max(0.0, radius * radius - c.y * c.y));
        if (onAxis < tipR)
            outList.push_back(new CArc_type(q, CVector(onAxis, 0, 0), 1, c));
        else
            toTipCircle = true;
        break;
    }
    if (toTipCircle) {
        CArc_type tipCircle, flankCircle;
        tipCircle.SetCircle(CVector(tipR, 0, 0), CVector(0, 0, 0), CVector(0, 0, 1));
        flankCircle.SetCircle(c + CVector(radius, 0, 0), c, CVector(0, 0, 1));
        CVector cut[2];
        const int count = tipCircle.IntersectCircle(flankCircle, cut);
        if (count > 0) {
            // Two circles can cross twice; the lower crossing is on this flank's side of the axis.
            const CVector end = count > 1 && cut[1].y < cut[0].y ? cut[1] : cut[0];
            outList.push_back(new CArc_type(q, end, 1, c));
            tip = Arc_From_3Points(end, CVector(tipR, 0, 0), CVector(end.x, -end.y, end.z));
            if (tip) {
                tip->SetRole(1);
                outList.push_back(tip);
            }
        }
    }
    // Starts at 1 because the seat is not mirrored: the neighbouring tooth brings its own.
    // Inserting at the front makes mir run from tip to root, so mir[0] mirrors the last flank
    // element.
    for (size_t i = 1; i < outList.size(); ++i)
        if (outList[i]->GetMark() == 0)
            mir.insert(mir.begin(), Mirror_Element_X(*outList[i]));
    const bool endsWithTip = tip && outList.back() == tip;
    if (autoTip && endsWithTip) {
        const CVector v(rp, 0, 0);
        const size_t last = outList.size() - 1;
        for (size_t k = 0; k < mir.size() && k + 1 <= last; ++k) {
            // The last index is the tip, so k = 0 pairs the flank element just below it with its
            // mirror, and each step moves both one element towards the root. Index 0 is the seat
            // and ends the search.
            const size_t i = last - 1 - k;
            if (i == 0)
                break;
            CGeometrie* en = outList[i];
            CGeometrie* partner = mir[k];
            CArc_type* candidate = FilletArcBetween(*en, *partner, v, MiddleOf(*en), MiddleOf(*partner));
            if (!candidate)
                continue;
            CVector at;
            if (FirstCrossing(*candidate, *en, &at) && Lies(*en, at)) {
                CVector mirrored = FlipY(at);
                mirrored.z = 0.0;
                MoveEnd(*candidate, mirrored);
                MoveEnd(*en, at);
                MoveStart(*partner, mirrored);
                DeleteBefore(mir, k);
                DeleteFrom(outList, i + 1);
                // The tip arc was deleted with the elements after en, so the pointer must not be
                // used again. If no pair takes a fillet, the tip arc stays as it is.
                tip = nullptr;
                outList.push_back(candidate);
                break;
            }
            delete candidate;
        }
    } else if (rt > kFitTol) {
        // The tip is held apart so that the indices below count just seat and flank. From here the
        // tip pointer alone keeps it until it is put back or deleted.
        if (endsWithTip)
            outList.pop_back();
        bool done = false;
        if (endsWithTip) {
            for (size_t i = outList.size(); i-- > 1 && !done;) {
                CGeometrie* en = outList[i];
                CArc_type* f = FilletOf(*en, *tip, rt, MiddleOf(*en), MiddleOf(*tip));
                if (!f)
                    continue;
                const CVector fs = f->GetStart(), fe = f->GetEnd();
                if (Lies(*tip, fe) && tip->GetParameter(&fe) < kHalfWay && Lies(*en, fs)) {
                    MoveStart(*tip, fe);
                    MoveEnd(*tip, FlipY(fe));
                    // The mirrors of the elements after en head the mirror list.
                    const size_t after = outList.size() - 1 - i;
                    DeleteBefore(mir, after);
                    DeleteFrom(outList, i + 1);
                    MoveEnd(*en, fs);
                    if (!mir.empty())
                        MoveStart(*mir.front(), FlipY(fs));
                    // The mirrored fillet goes to the head of mir, giving the order flank, fillet,
                    // tip, mirrored fillet, mirrored flank.
                    mir.insert(mir.begin(), Mirror_Element_X(*f));
                    outList.push_back(f);
                    done = true;
                } else {
                    delete f;
                }
            }
        }
        // Straight from the flank to its mirror (also the pointed tooth's fillet).
        for (size_t k = 0; !done && k < mir.size() && k + 1 < outList.size(); ++k) {
            const size_t i = outList.size() - 1 - k;
            CGeometrie* en = outList[i];
            CGeometrie* partner = mir[k];
            CArc_type* f = FilletOf(*en, *partner, rt, MiddleOf(*en), MiddleOf(*partner));
            if (!f)
                continue;
            const CVector fs = f->GetStart(), fe = f->GetEnd();
            if (Lies(*partner, fe) && Lies(*en, fs)) {
                MoveStart(*partner, fe);
                DeleteFrom(outList, i + 1);
                DeleteBefore(mir, k);
                MoveEnd(*en, fs);
                outList.push_back(f);
                delete tip;
                tip = nullptr;
                done = true;
            } else {
                delete f;
            }
        }
        // The tip goes back whether or not it was trimmed. A radius that fits nowhere thus leaves
        // a tooth with its plain tip, whereas the involute build then outputs nothing.
        if (tip)
            outList.push_back(tip);
    }
    for (CGeometrie* g : mir)
        outList.push_back(g);
    mir.clear();
    {
        CGraphicElemList run;
        for (CGeometrie* g : outList)
            run.AddTail(g);
        // The run goes from the -Y side to the +Y side, but RepeatTeeth places the copies at
        // negative angles. Reversing it first lets each tooth lead into the next.
        Elems_Reverse(run, 0, run.GetCount(), true);
        outList.clear();
        for (POSITION pos = run.GetHeadPosition(); pos;)
            outList.push_back(Geom(run.GetNext(pos)));
    }
    RepeatTeeth(outList, static_cast<int>(n), phi);
    Deliver(outList, out);
}

// Draws a closed rectangle, counter-clockwise, spanning x from -d - a to -d and y from -b / 2 to b
// / 2. For a = 40, b = 20, d = 5 and r = 3 the first edge runs from (-8, 10) to (-42, 10).
void Build_Radial_Rectangle(double a, double b, double, double r, double, double d, double e, double, int mode,
                            CGrElemTree* out)
{
    if (!out)
        return;
    const double h = b / 2.0;
    const double z0 = mode == 1 ? 0.0 : e / 2.0;
    const bool corners = r > kPointTol;
    CGrElemTree list;
    auto at = [z0](double x, double y) { return CVector(x, y, z0); };
    auto edge = [&](const CVector& from, const CVector& to) {
        // The limit is 0.0005 squared. It drops sides with no length, such as the two short ones
        // when b equals 2 * r and the corner arcs meet.
        if (from.Dist2(to) >= 2.5e-7)
            list.AddTail(new CSegment_type(from, to));
    };
    auto corner = [&](const CVector& from, const CVector& to, const CVector& centre) {
        if (corners)
            list.AddTail(new CArc_type(from, to, 1, centre));
    };
    const double nearX = -d, farX = -d - a;
    edge(at(nearX - r, h), at(farX + r, h));
    corner(at(farX + r, h), at(farX, h - r), at(farX + r, h - r));
    edge(at(farX, h - r), at(farX, -(h - r)));
    corner(at(farX, -(h - r)), at(farX + r, -h), at(farX + r, -(h - r)));
    edge(at(farX + r, -h), at(nearX - r, -h));
    corner(at(nearX - r, -h), at(nearX, -(h - r)), at(nearX - r, -(h - r)));
    edge(at(nearX, -(h - r)), at(nearX, h - r));
    corner(at(nearX, h - r), at(nearX - r, h), at(nearX - r, h - r));
    // In mode 1 the value e goes to the wrapping about the Z axis; in the other modes it sets the
    // height, e / 2. Mode 1 with e near zero has nothing to wrap round and takes the flat branch.
    if (mode == 1 && e > kPointTol) {
        Wrap_Elements(list, CVector(0, 0, 0), CVector(0, 0, 1), e, 0.0, true);
    } else {
        for (POSITION pos = list.GetHeadPosition(); pos;)
            if (CGeometrie* g = Geom(list.GetNext(pos)))
                g->RotateAxes();
    }
    for (POSITION pos = list.GetHeadPosition(); pos;)
        out->AddTail(list.GetNext(pos));
    // The elements now belong to out, so the local tree must let go of them before it is
    // destroyed.
    list.RemoveAll();
}
