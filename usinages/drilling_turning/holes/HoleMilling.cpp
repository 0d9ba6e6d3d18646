/*
 * Turns the milling phases of a hole cycle into tool moves appended to a path: plunge, lead-in,
 * lateral passes, exit from the wall and rise. The path builder sets up one shared state per call
 * and refills it for a phase and then for a depth pass, so the passes and exits depend on values
 * left by the steps before them. Moves of a stage are collected in a temporary list, often from
 * its end backwards, and then flushed to the path, while records and lead-ins go straight to the
 * path; the order of these calls is therefore the order of machining. Radii are measured from the
 * hole axis and a sign of +1 or -1 lets the same formulas serve a hole and an island. The helpers
 * at the top read angles and slopes from user texts and build the helix that follows a swept
 * profile.
 */
#include "drilling_turning/holes/HoleMilling.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "contours/AxisOffset.h"
#include "contours/ChainUtil.h"
#include "contours/Profile.h"
#include "expressions/FormulaValue.h"
#include "geometry/Arc_type.h"
#include "geometry/Matrix44.h"
#include "geometry/Polyline_type.h"
#include "geometry/Predicates.h"
#include "geometry/Segment_type.h"
#include "geometry/Spline_type.h"
#include "geometry/Tech_infos_type.h"
#include "milling/HoleEntry.h"
#include "milling/OffsetTrim.h"
#include "milling/PathList.h"
#include "milling/PathRecords.h"
#include "tools/Cycles_fraisage.h"
#include "tools/HoleMillPhase.h"
#include "tools/Tool.h"
#include "tools/ToolContact.h"

namespace {

constexpr double kTol = 0.0005;
// The square of kTol (0.0005 * 0.0005), for comparison with the squared distances of SqXY and Sq3.
// Changing one of the two means changing the other.
constexpr double kSq = 2.5e-7;
// Stands for "no value": the profile bottom not looked up yet, and, negated, no height found on
// the tool.
constexpr double kNone = 999999999999.0;

double DistXY(const CVector& a, const CVector& b) { return std::hypot(a.x - b.x, a.y - b.y); }
double SqXY(const CVector& a, const CVector& b)
{
    const double dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}
double Sq3(const CVector& a, const CVector& b)
{
    const CVector d = a - b;
    return d.x * d.x + d.y * d.y + d.z * d.z;
}
// Zero stays 0 here but counts as positive in Dir below, so an arc gets a direction of 1 or -1 in
// any case while a feed modulation can receive 0.
int SignOf(double t) { return t > 0 ? 1 : (t < 0 ? -1 : 0); }
signed char Dir(double v) { return v < 0 ? -1 : 1; }

bool HasAny(const CString& t, const char* chars) { return std::strpbrk(t.GetString(), chars) != nullptr; }
bool HasText(const CString& t, const char* part) { return std::strstr(t.GetString(), part) != nullptr; }
// True for digits, points and commas alone, and also for an empty text. "2,5" passes; "-2", "2 mm"
// and "10%" do not.
bool WhollyNumber(const CString& t)
{
    const char* s = t.GetString();
    return std::strspn(s, "0123456789.,") == std::strlen(s);
}
// The number a text holds (its first numeric run, a comma read as a point).
double TextNumber(const CString& t)
{
    // Works on a copy, so the user's text keeps its comma. "R-2,5" becomes "R-2.5" and is read
    // from the minus sign as -2.5; a text without a digit, sign or point gives 0.
    std::string s = t.GetString();
    std::replace(s.begin(), s.end(), ',', '.');
    const size_t p = s.find_first_of("-+0123456789.");
    return p == std::string::npos ? 0.0 : std::atof(s.c_str() + p);
}

// Gives the XY direction of v the length len, with Z 0. A negative len turns the vector round, and
// a vector of no length comes back as it is instead of dividing by zero.
CVector Rescaled(const CVector& v, double len)
{
    CVector r(v.x, v.y, 0.0);
    const double l = r.LengthXY();
    if (l < 1e-12)
        return r;
    return CVector(r.x * len / l, r.y * len / l, 0.0);
}

void AddArc(CGrElemTree& list, const CVector& a, const CVector& b, double dir, const CVector& centre, bool head = false)
{
    // The centre takes the Z of the start point, so callers may pass a centre at any height, such
    // as the hole axis at Z 0, and still get a flat arc.
    auto* arc = new CArc_type(a, b, Dir(dir), CVector(centre.x, centre.y, a.z));
    if (head)
        list.AddHead(arc);
    else
        list.AddTail(arc);
}
void AddSegment(CGrElemTree& list, const CVector& a, const CVector& b, bool head = false)
{
    auto* s = new CSegment_type(a, b);
    if (head)
        list.AddHead(s);
    else
        list.AddTail(s);
}

// Falls back on the given point when the list yields no last end, for example while the path holds
// no move yet.
CVector LastPoint(const CGrElemTree& list, const CVector& otherwise)
{
    CVector p;
    return Chain_Last_End(&p, &list) ? p : otherwise;
}

// A move (the records are geometric elements too).
bool IsMove(CGraphicElem* e) { return dynamic_cast<CGeometrie*>(e) && !dynamic_cast<CTech_infos_type*>(e); }

// The X extent of an element (sampled along it).
std::pair<double, double> XRange(CGeometrie& e)
{
    // Takes 65 points with both ends included, so the extent of a curve is approximate between
    // samples.
    double lo = 1e300, hi = -1e300;
    for (int i = 0; i <= 64; ++i) {
        CVector p;
        e.GetPointAt(i / 64.0, &p);
        lo = std::min(lo, p.x);
        hi = std::max(hi, p.x);
    }
    return {lo, hi};
}

// Feed modulation on the arc that follows (at the tail, or before pos).
void Modulate(const CTool& tool, CGrElemTree& list, double dir, POSITION pos, double radius)
{
    // Has to be called before the arc is appended when pos is null, because the modulation applies
    // to what follows it. The sign of the radius is dropped, which lets callers pass values
    // computed for either side.
    Path_Modulate_Feed(tool, list, SignOf(dir), 0, pos, std::fabs(radius));
}

// The quantities of one phase and depth pass, shared by the passes and exits.
struct MillState {
    const CTool& tool;
    CGrElemTree& path;
    CGrElemTree temp;
    CCycles_percage_phases_mill* phase = nullptr;
    // cur is where the tool stands. C is the hole axis with Z 0, so it goes through At() before it
    // is used as a point of a move.
    CVector cur, C;
    // s is 1 for a hole and -1 for an island, d the direction of travel, and d * s the direction
    // of the cutting circles. theta is the entry angle, phi the angle in use and alpha the overlap
    // as an angle, all in radians.
    double s = 1, d = 1, theta = 0, phi = 0, alpha = 0;
    // R is the radius of the wall to reach and Rt the tool radius taken off it, so R - s * Rt is
    // the radius of the tool centre. Rt is 0 where R already describes the tool centre. Rin0 keeps
    // the entry radius for the exits.
    double R = 0, Rt = 0, Rin = 0, Rin0 = 0, Dexit = 0, Wd = 0, D = 0;
    CVector Q;
    // k is the depth pass out of N and g the number of lateral passes; the exits compare them to
    // find out whether another pass follows.
    int k = 0, N = 0, g = 0;
    // pi0 holds pi or 0 and tells on which side of the axis the tool is; the exits test it with >=
    // 1.
    double delta = 0, pi0 = 0;
    bool exitOnPath = false, singleSwept = false, single = false;
    signed char kind = 0;
    // 1 while a compensation record is active in the path. It prevents a second switch-on and lets
    // the code that adds the switch-off know that one is due.
    BYTE comp = 0;
    double corrector = 0;
    int type = 0, entry = 0, feedMod = 0, downDist = 0, upType = 0, upDist = 0;
    double overlap = 0;
    int correction = 0;

    explicit MillState(const CTool& t, CGrElemTree& p) : tool(t), path(p) {}
    double Feed(int i) const { return tool.cut_conditions.feed_values[i]; }
    CVector U() const { return CVector(std::cos(phi), std::sin(phi), 0.0); }
    CVector At(const CVector& v) const { return CVector(v.x, v.y, cur.z); }
    void Flush()
    {
        // The list is emptied right after the transfer, otherwise the next flush would append the
        // same elements again.
        path.AddTail(&temp);
        temp.RemoveAll();
    }
    void Spiral();
    void Concentric();
    void DepthExit();
};

// Clears the pocket with half circles whose radial position grows by delta per half turn, then
// cuts a full circle on the wall. It builds temp backwards, from the wall inwards with insertions
// at the head, so that the finishing circle is exact and any remainder falls near the entry. A
// step of nothing leaves the path untouched.
void MillState::Spiral()
{
    if (std::fabs(delta) < kTol)
        return;
    if (g == 0) {
        // Rounds the number of steps up unless it is whole within tolerance: R 10, Rt 3 and delta
        // 2 give 3.5 and so 4 passes.
        const double w = (R - Rt) / delta;
        const int iw = static_cast<int>(w);
        g = std::fabs(w - iw) < kTol ? iw : static_cast<int>(w + 1);
    }
    const CVector S0 = cur;
    // After a swept helix the angle comes from where the helix really ended, since the profile
    // decides that point, not the entry angle.
    if (singleSwept)
        phi = CVector(S0.x - C.x, S0.y - C.y, 0).AngleXY() + theta - alpha;
    else
        phi = std::fabs(overlap) < kTol ? theta : theta - alpha;
    const double rho = singleSwept ? DistXY(C, S0) : std::fabs(R - s * Rt);
    const CVector u = U();
    const CVector Cz = At(C);
    const CVector X1 = At(C + u * rho), X2 = At(C - u * rho);
    const double ds = d * s;
    // The full circle is stored as two halves because its start and end coincide. Both go to the
    // head, so the later insertion, X1 to X2, is machined first and the circle starts and ends at
    // X1. Circles too small to have distinct points are left out.
    if (Sq3(X1, X2) >= kSq && Sq3(X1, Cz) >= kSq && Sq3(X2, Cz) >= kSq) {
        AddArc(temp, X2, X1, ds, Cz, true);
        AddArc(temp, X1, X2, ds, Cz, true);
    }
    double uu = -1, t = std::max(R - s * Rt - delta * s, 0.0);
    CVector last = X1, computed = X2;
    const double L = entry == 1 ? Wd : Rin + Wd;
    int halves = 0;
    // Walks inwards, changing side at each step. With R 10, Rt 3, delta 2 and an inner limit of 1
    // the ends lie at 7, then 5 on the far side, 3 and 1, giving half circles of radius 6, 4 and
    // 2. The limit L keeps the spiral outside the zone already covered by the plunge and entry;
    // for an island the comparison is reversed.
    for (int i = 1; i < g && ((t + kTol > L && s > 0) || (t - kTol < L && s < 0)); ++i) {
        const CVector Y = At(C + u * (uu * t));
        const CVector K = (Y + last) * 0.5;
        if (Sq3(Y, last) >= kSq && Sq3(Y, K) >= kSq && Sq3(last, K) >= kSq) {
            AddArc(temp, Y, last, ds, K, true);
            ++halves;
        }
        last = Y;
        computed = Y;
        t -= delta * s;
        uu = -uu;
    }
    // Goes to the path directly, ahead of the moves still waiting in temp, so that compensation is
    // on before the entry move.
    if (correction >= 1 && !comp) {
        path.AddTail(new CTech_infos_type(kind, corrector));
        comp = 1;
    }
    Path_Set_Feed(path, FALSE, nullptr, Feed(FEED_WORK));
    CVector Yn = last;
    // No entry is needed when a single swept helix already ended on the wall or when the spiral
    // begins where the tool stands.
    const bool noEntry = (single && singleSwept && g < 2) || SqXY(Yn, S0) < kSq;
    if (!noEntry) {
        if (entry == 1) {
            // The two points differ here only if the loop made no step; a half circle from X2 to
            // X1 then takes the place of the spiral.
            if (Sq3(computed, Yn) >= kSq) {
                AddArc(temp, computed, Yn, ds, (computed + Yn) * 0.5, true);
                Yn = computed;
            }
            if (SqXY(S0, Yn) >= kSq) {
                // A half circle joins the plunge point to the spiral when that point lies between
                // the axis and the spiral's start; otherwise a straight move does.
                if (PointOnSegmentXY(S0, C, Yn, 1, kTol) != 0)
                    AddArc(temp, S0, Yn, d, (S0 + Yn) * 0.5, true);
                else
                    AddSegment(temp, S0, Yn, true);
            }
        } else if (!temp.IsEmpty()) {
            auto* F = dynamic_cast<CGeometrie*>(temp.GetHead());
            // The entry arc before an odd number of half circles (or none), the first half
            // circle's second half after an even number.
            if (F && (halves == 0 || halves % 2 == 1)) {
                CVector Sf;
                F->GetStartPoint(Sf.x, Sf.y, Sf.z);
                // M lies halfway between the axis and the start of the first element. The quarter
                // arc about M begins beside it, at MN, and arrives at that start, so a start 6
                // from the axis gets an entry arc of radius 3.
                const CVector T((Sf.x - C.x) / 2, (Sf.y - C.y) / 2, 0.0);
                const CVector M = Sf - T;
                const CVector Nv = CVector(T.y, -T.x, 0.0) * (s * d);
                const CVector MN = M + Nv;
                AddArc(temp, MN, Sf, ds, M, true);
                if (SqXY(S0, MN) >= kSq)
                    AddSegment(temp, S0, MN, true);
            } else if (F) {
                CVector h;
                // The midpoint is read before the start is moved, since moving it changes the arc.
                // The list has to be told of the changed element through ReindexElem.
                F->GetPointAt(0.5, &h);
                F->SetStartPoint(h.x, h.y, h.z);
                temp.ReindexElem(F);
                if (SqXY(S0, h) >= kSq)
                    AddSegment(temp, S0, h, true);
            }
        }
    }
    if (feedMod == 1 && !path.IsEmpty()) {
        // The path's last element moves to the head of temp so that the first arc has it in front
        // when the modulation is placed before that arc; the flush brings it back in the same
        // order.
        temp.AddHead(path.RemoveTail());
        // Positions are gathered first because Modulate works on the same list and would otherwise
        // change it during the walk.
        std::vector<POSITION> arcs;
        for (POSITION pos = temp.GetHeadPosition(); pos;) {
            POSITION here = pos;
            if (dynamic_cast<CArc_type*>(temp.GetNext(pos)))
                arcs.push_back(here);
        }
        for (POSITION p : arcs)
            Modulate(tool, temp, ds, p, static_cast<CArc_type*>(temp.GetAt(p))->GetRadius());
    }
    Flush();
    cur = LastPoint(path, cur);
    if (correction >= 1 && comp) {
        path.AddTail(new CTech_infos_type(TECH_CUTCOM_OFF, corrector));
        comp = 0;
    }
    // uu changed sign at each step of the loop. For a hole, an even number of steps, none
    // included, leaves it at -1 and gives pi; an odd number gives 0. For an island it is the
    // reverse.
    pi0 = ((s < 0 && uu > 0) || (s > 0 && uu < 0)) ? M_PI : 0.0;
}

// Cuts g full circles from the innermost to the wall, with a lead-in and an exit for each circle
// cut, unlike Spiral, which stays in the material. Because the exits are made here, DepthExit adds
// nothing after the last depth for these types.
void MillState::Concentric()
{
    const double ds = d * s;
    for (int i = 0; i < g; ++i) {
        // R 20, g 3 and delta 4 give 12, 16 and 20 for a hole. The last radius is taken as R
        // itself so that rounding cannot shift the wall.
        const double rho = i == g - 1 ? R : R - (g - i - 1) * delta * s;
        if (std::fabs(rho) < kTol)
            continue;
        // The overlap is a length along the circle, turned into a signed angle: 2 on a radius of
        // 16 is 0.125 rad. The circle starts this angle before the entry angle and runs on to the
        // same angle after it.
        const double ai = overlap * d * s / rho;
        Path_Set_Feed(path, FALSE, nullptr, Feed(FEED_APPROACH));
        if (singleSwept)
            phi = CVector(cur.x - C.x, cur.y - C.y, 0).AngleXY() - ai;
        else if (std::fabs(overlap) >= kTol)
            phi = theta - ai;
        const CVector A = At(C + U() * (rho - s * Rt));
        Hole_Milling_Lead_In(kind, cur, type, entry, comp, feedMod, tool, path, A, corrector, Rin, d, s,
                             std::cos(phi), std::sin(phi), C, R);
        cur = A;
        // Where the tool radius uses up the circle, no circle is added, but the exit below still
        // runs from A.
        if (rho - Rt > kTol) {
            Path_Set_Feed(path, FALSE, nullptr, Feed(FEED_WORK));
            if (feedMod == 1)
                Modulate(tool, path, ds, nullptr, R);
            const CVector B = At(C - (cur - C));
            AddArc(path, cur, B, ds, C);
            AddArc(path, B, cur, ds, C);
            if (std::fabs(overlap) >= kTol) {
                CVector v(cur.x - C.x, cur.y - C.y, 0.0);
                // Twice the angle, because the start was set back by one: from theta - ai the
                // extra arc ends at theta + ai. phi follows so that the exit leaves from the new
                // end.
                v.RotateXY(std::cos(2 * ai), std::sin(2 * ai));
                const CVector V = At(C + v);
                AddArc(path, cur, V, ds, C);
                phi = v.AngleXY();
                cur = V;
            }
        }
        Path_Set_Feed(path, FALSE, nullptr, Feed(FEED_RETRACT));
        // True for the last circle of the last depth. The others return towards the start of the
        // next lead-in instead of using the rise settings.
        const bool lastOfAll = !(i + 1 < g || k + 1 < N);
        CVector E;
        if (!lastOfAll) {
            if (entry == 1 && std::fabs(overlap) >= kTol)
                E = C + U() * std::min(DistXY(C, cur), D / 2);
            else
                E = Q;
        } else if (upType == 1) {
            if (exitOnPath) {
                E = cur;
            } else {
                // Distance from the axis along phi, either measured back from the wall or given
                // directly: rho 20, Rt 5 and Dexit 2 measured from the wall give 13.
                double G = upDist == 1 ? rho - (Dexit + Rt) * s : Dexit;
                if (pi0 >= 1)
                    G = -G;
                E = C + U() * G;
            }
        } else {
            double G;
            if (exitOnPath && entry == 0)
                G = rho - (Rin0 + Rt) * s;
            else if (exitOnPath)
                G = rho - (2 * Rin0 + Rt) * s;
            else if (upDist == 1)
                G = rho - (Rin0 + Dexit + Rt) * s;
            else
                G = Dexit;
            E = C + U() * G;
        }
        const CVector Ep = At(E);
        if (entry == 1) {
            // The exit is a half circle about the midpoint, in direction d and not d * s, so it
            // curves the same way for a hole and an island.
            const CVector K = (cur + Ep) * 0.5;
            if (DistXY(Ep, cur) > kTol) {
                if (feedMod == 1)
                    Modulate(tool, path, d, nullptr, Rin0);
                AddArc(path, cur, Ep, d, K);
                cur = Ep;
                Path_Set_Feed(path, FALSE, nullptr, Feed(FEED_RETRACT));
            }
        } else {
            const double c = std::cos(phi), sn = std::sin(phi);
            double J = 0;
            if (std::fabs(Rin0) >= kTol) {
                // A quarter arc of radius Rin0 leaves the wall tangentially. With rho 20, Rt 5 and
                // Rin0 3 the tool is at 15, the centre at 12, and the arc ends at 12 along phi and
                // 3 to the side.
                const double G = rho - (Rin0 + Rt) * s;
                J = Rin0 * d * s;
                const CVector centre = At(C + CVector(G * c, G * sn, 0));
                const CVector X = At(C + CVector(G * c - J * sn, G * sn + J * c, 0));
                if (feedMod == 1)
                    Modulate(tool, path, d, nullptr, Rin0);
                AddArc(path, cur, X, d, centre);
                cur = X;
                Path_Set_Feed(path, FALSE, nullptr, Feed(FEED_RETRACT));
            }
            const double m = DistXY(C, E);
            // Runs parallel to phi and keeps the sideways offset J of the quarter arc, down to the
            // distance of E from the axis. The move across to E itself follows for rise type 0
            // alone.
            const CVector Z1 = At(C + CVector(m * c - J * sn, J * c + m * sn, 0));
            if (std::sqrt(Sq3(Z1, cur)) > kTol) {
                AddSegment(path, cur, Z1);
                cur = Z1;
            }
            if (DistXY(Ep, cur) > kTol && upType == 0) {
                AddSegment(path, cur, Ep);
                cur = Ep;
            }
        }
        if (correction >= 1 && comp) {
            // Skips the records at the tail to find the last move and puts the switch-off in front
            // of it, so that compensation is cancelled during that move. If this move is the head
            // of the path nothing is inserted and the flag stays set.
            POSITION pos = path.GetTailPosition();
            while (pos && !IsMove(path.GetAt(pos)))
                path.GetPrev(pos);
            if (pos && pos != path.GetHeadPosition()) {
                path.InsertBefore(pos, new CTech_infos_type(TECH_CUTCOM_OFF, corrector));
                comp = 0;
            }
        }
    }
}

// Takes the tool off the wall after a depth pass. Before another depth it heads for Q, the start
// of the next lead-in; after the last one it applies the rise value, for spiral passes that do not
// exit on the path. When the target equals the current point it adds nothing.
void MillState::DepthExit()
{
    CVector X = cur;
    if (k + 1 < N) {
        X = downDist == 1 && entry == 1 ? cur : Q;
    } else if (!exitOnPath && type == 0) {
        if (upDist != 1) {
            const double G = pi0 >= 1 ? -Dexit : Dexit;
            X = C + U() * G;
        } else {
            const CVector v(cur.x - C.x, cur.y - C.y, 0.0);
            // Shortens the distance from the axis for a hole and lengthens it for an island: a
            // tool at 15 with Rin0 2, Dexit 3 and Rt 5 goes to 5.
            X = C + Rescaled(v, v.LengthXY() - (Rin0 + Dexit + Rt) * s);
        }
    }
    X = At(X);
    if (DistXY(X, cur) <= kTol)
        return;
    const CVector K = (cur + X) * 0.5;
    Path_Set_Feed(path, FALSE, nullptr, Feed(FEED_RETRACT));
    const double dir = (type >= 1 || PointOnSegmentXY(X, C, cur, 1, kTol) == 0) ? d : d * s;
    if (feedMod == 1)
        Modulate(tool, path, dir, nullptr, DistXY(X, cur) / 2);
    auto* arc = new CArc_type(cur, X, Dir(dir), K);
    path.AddTail(arc);
    if (entry == 0) {
        // A tangential entry type keeps the first half of the arc and finishes with a straight
        // move to X. The midpoint must be read before the end is changed.
        CVector Pm;
        arc->GetPointAt(0.5, &Pm);
        arc->SetEndPoint(Pm.x, Pm.y, Pm.z);
        path.ReindexElem(arc);
        if ((k + 1 >= N || downDist == 0) && SqXY(X, Pm) >= kSq)
            AddSegment(path, Pm, X);
    }
    cur = X;
}

}  // namespace

// Returns degrees. The text may hold an angle, a percentage or a drop per turn; without any digit
// or separator, as in "auto", the tool's own angle is used. A drop of 2 on a helix of diameter 10
// with millimetre units is atan(2 / 31.416), about 3.64 degrees.
double Hole_Milling_Plunge_Angle(const CString& t, const CTool& tool, double Dh, double Wd)
{
    const double v = TextNumber(t);
    const bool inch = Tool_GetDrawingUnits() != 0;
    if (!HasAny(t, "0123456789.,"))
        return tool.cut_conditions.z_angle.GetValue();
    // The degree sign is accepted as a single byte and as the two bytes of UTF-8.
    if (HasText(t, "\xb0") || HasText(t, "\xc2\xb0"))
        return v;
    if (HasText(t, "%"))
        return std::atan((Dh * M_PI * v / 100.0) / (2 * M_PI * Wd)) * 180.0 / M_PI;
    const double c = Dh * M_PI;
    if (HasText(t, "in")) {
        double a = std::atan(v / c) * 180.0 / M_PI;
        return inch ? a : a / 25.4;
    }
    const double a = std::atan(v / c) * 180.0 / M_PI;
    return inch ? a * 25.4 : a;
}

// Returns degrees, with the text forms of the plunge angle but another fallback: a text without a
// number means a flat rise, 0. "10%" is atan(0.1), about 5.71 degrees.
double Hole_Milling_Rise_Angle(const CString& t, double radius)
{
    if (!HasAny(t, "0123456789.,"))
        return 0.0;
    const double v = TextNumber(t);
    const bool inch = Tool_GetDrawingUnits() != 0;
    if (HasText(t, "\xb0"))
        return v;
    if (HasText(t, "%"))
        return std::atan(v / 100.0) * 180.0 / M_PI;
    if (HasText(t, "in")) {
        const double a = std::atan(v / (radius * 2 * M_PI)) * 180.0 / M_PI;
        return inch ? a : a / 25.4;
    }
    // The factor is 2 * pi * 25.4, so with inch drawing units the circumference is expressed in
    // millimetres before the plain value is divided by it.
    const double c = inch ? radius * 159.59290680236148 : radius * 2 * M_PI;
    return std::atan(v / c) * 180.0 / M_PI;
}

// Width of a circle of radius r at height h above its lowest point, divided by the cosine of a: r
// 5 and h 1 give 6. At a right angle the cosine would be 0, so the plain chord is returned. The
// swept path passes pi / 2 for that reason.
double Chord_At_Depth(double r, double h, double a)
{
    const double c = 2.0 * std::sqrt(std::max(r * r - (r - h) * (r - h), 0.0));
    if (std::fabs(std::fabs(a) - M_PI / 2) < 5e-7)
        return c;
    return std::fabs(c / std::cos(std::fabs(a)));
}

// Brings the tool from current to A and updates current. Compensation is switched on at most once,
// through the flag shared with the caller. Rin is a copy, so the radius chosen here does not reach
// the caller's state.
void Hole_Milling_Lead_In(signed char kind, CVector& current, int passType, int entryType, BYTE& compensation,
                          int feedModulation, const CTool& tool, CGrElemTree& list, CVector A, double corrector,
                          double Rin, double d, double s, double cosPhi, double sinPhi, CVector C, double R)
{
    if (kind > 0 && !compensation) {
        list.AddTail(new CTech_infos_type(kind, corrector));
        compensation = 1;
    }
    const double dist = DistXY(current, A);
    // Too close for an arc of radius Rin: a straight move, or nothing when the points coincide. A
    // compensation record added above stays in the list either way.
    if (dist <= Rin + kTol) {
        if (SqXY(current, A) < kSq)
            return;
        AddSegment(list, current, A);
        current = A;
        return;
    }
    if (entryType == 0) {
        // Spiral passes have their arc sized by the distance to cover, not by the entry radius.
        if (passType == 0)
            Rin = dist / 2;
        const CVector P0 = current;
        // The side of the approach measured along the entry direction (the x difference only
        // for an entry along +x: along -x it put the arc on the wrong side, three quarters).
        const double along = (A.x - P0.x) * cosPhi + (A.y - P0.y) * sinPhi;
        const double t = s == 1.0 ? along : -along;
        const double sigma = SignOf(t) * s;
        const double u = -sigma * Rin * d;
        // Perpendicular to the entry direction, Rin long, on the side from which the arc in
        // direction d reaches A. With phi 0, s 1, d 1, the tool at (0,0), A at (15,0) and Rin 3, V
        // is (0,-3), the arc centre (12,0) and the arc start (12,-3).
        const CVector V(-u * sinPhi, u * cosPhi, 0.0);
        const CVector M = P0 + V;
        if (SqXY(M, P0) >= kSq) {
            const double m = DistXY(C, M);
            // The sidestep is made if it stays inside the wall radius of a hole or outside that of
            // an island; otherwise the tool goes straight from where it is to the arc start.
            if ((s == 1.0 && m < R) || (s == -1.0 && m > R)) {
                AddSegment(list, P0, M);
                current = M;
            }
        }
        // The arc's centre Rin from A on the pass's radius (the pass circle's tangent at A),
        // which is the point Rin short of A on the approach line when the approach runs along
        // the entry direction; off it that point let the arc bulge past the pass.
        const CVector T(A.x - s * Rin * cosPhi, A.y - s * Rin * sinPhi, A.z);
        const CVector M2 = T + V;
        if (SqXY(M2, current) >= kSq) {
            AddSegment(list, current, M2);
            current = M2;
        }
        if (std::fabs(Rin) < kTol)
            return;
        if (feedModulation == 1)
            Modulate(tool, list, d, nullptr, Rin);
        list.AddTail(new CArc_type(current, A, Dir(d), CVector(T.x, T.y, current.z)));
        current = A;
        return;
    }
    const CVector K = (current + A) * 0.5;
    if (dist <= kTol) {
        current = A;
        return;
    }
    if (feedModulation == 1)
        Modulate(tool, list, d, nullptr, DistXY(current, K));
    list.AddTail(new CArc_type(current, A, Dir(d), CVector(K.x, K.y, current.z)));
    current = A;
}

// Builds one continuous helix down the phase's swept profile, whose X is a radius and Y a height,
// and leaves current at its end. It works around an axis at the origin and moves the result to X,
// Y last. Without a usable profile it returns with out and current unchanged.
void Hole_Milling_Swept_Path(const CCycles_percage_phases_mill& phase, CGrElemTree& out, CVector& current,
                             BYTE positive, double X, double Y, double top, double bottomAllowance,
                             const CTool& tool)
{
    CGrElemTree* profile = phase.GetSweptProfile();
    if (!profile || profile->IsEmpty())
        return;
    const double D = tool.GetDiameter();
    const double corner = tool.GetCornerRadius();
    const double rc = corner + bottomAllowance;
    const double tol = std::max(phase.precision.GetValue(), 0.0001);
    const CString& t = phase.plunge_slope.GetText();
    const double v = TextNumber(t);
    double l;
    bool scallop = false;
    // l is the advance along the profile. A percentage, or a value marked in degrees, is taken of
    // the tool diameter: "20%" on a 12 tool is 2.4. No number means the tool's own value, and a
    // positive number is a length. The lower limit keeps the advance above zero, since it divides
    // further down.
    if (HasText(t, "%") || HasText(t, "\xb0"))
        l = std::max(v * D / 100.0, 0.0001);
    else if (!HasAny(t, "0123456789.,"))
        l = std::max(tool.cut_conditions.z_angle.GetValue(), 0.0001);
    else if (v > 0)
        l = std::max(v, 0.0001);
    else {
        // Zero or a negative number is a scallop height instead. It has to stay below rc, the
        // radius of the ball whose chord gives the advance: -0.1 with rc 3 gives about 1.54.
        scallop = true;
        l = std::min(std::max(-v, 0.0001), rc - kTol);
    }
    const double E = scallop ? Chord_At_Depth(rc, l, M_PI / 2) : l;
    const double A = std::min(std::max(E, l), D);

    CProfileList chains;
    Chain_Offset_Uniform(chains, 1, rc, 7.283185307179586, *profile);
    if (chains.IsEmpty())
        return;
    // The first offset chain is followed and the others are deleted here; the pointer owns the
    // chain until the function returns.
    std::unique_ptr<CProfile> o(chains.RemoveHead());
    while (!chains.IsEmpty())
        delete chains.RemoveHead();
    if (phase.island == 1)
        o->Reverse();
    // The offset by rc gives the path of the corner's centre. This second offset, along the axis
    // direction, adds what remains up to the tool radius and is skipped for a ball end, where
    // nothing remains.
    if (std::fabs(D / 2 - corner) >= kTol)
        Profile_Axis_Offset(*o, true, 0, 1, (D / 2 - corner) * (phase.island == 1 ? 1.0 : -1.0));
    o->ComputeBox();
    CVector mn, mx;
    o->GetBox(&mn, &mx);
    if (!o->IsEmpty() && mn.x < kTol) {
        // The offset curve may reach or cross the hole axis, where a radius would turn negative.
        // It is cut at X 0 with a line that passes its box by 1 at both ends, so that hits at the
        // extremes are found.
        CSegment_type axis(CVector(0, mx.y + 1, 0), CVector(0, mn.y - 1, 0));
        auto lowest = [&](CGeometrie& e, CVector* hit) {
            bool found = false;
            for (const CVector& h : ElemHits(e, axis))
                if (e.IsPointOn(&h, 1, kTol) && (!found || h.y < hit->y)) {
                    *hit = h;
                    found = true;
                }
            return found;
        };
        if (phase.island == 1) {
            while (!o->IsEmpty()) {
                auto* e = dynamic_cast<CGeometrie*>(o->GetHead());
                // An island is machined from the axis outwards, so the elements wholly on or
                // beyond the axis are removed from the front before the start is trimmed.
                if (!e || XRange(*e).second < kTol) {
                    delete o->RemoveHead();
                    continue;
                }
                break;
            }
            for (POSITION pos = o->GetHeadPosition(); pos;) {
                auto* e = dynamic_cast<CGeometrie*>(o->GetNext(pos));
                CVector hit;
                if (e && lowest(*e, &hit)) {
                    e->SetStartPoint(hit.x, hit.y, hit.z);
                    o->ReindexElem(e);
                }
            }
        } else {
            for (POSITION pos = o->GetHeadPosition(); pos;) {
                auto* e = dynamic_cast<CGeometrie*>(o->GetNext(pos));
                if (!e)
                    continue;
                CVector hit;
                if (XRange(*e).first <= kTol && lowest(*e, &hit)) {
                    e->SetEndPoint(hit.x, hit.y, hit.z);
                    o->ReindexElem(e);
                    // For a hole the profile ends at the axis, so what follows the trimmed element
                    // is removed. The position is saved before GetNext moves on, because RemoveAt
                    // needs it.
                    while (pos) {
                        POSITION at = pos;
                        CGraphicElem* rest = o->GetNext(pos);
                        o->RemoveAt(at);
                        delete rest;
                    }
                    break;
                }
            }
        }
    }
    std::vector<CGeometrie*> elems;
    for (POSITION pos = o->GetHeadPosition(); pos;)
        if (auto* e = dynamic_cast<CGeometrie*>(o->GetNext(pos)))
            elems.push_back(e);
    double total = 0;
    for (CGeometrie* e : elems)
        total += e->ComputeLength();
    if (elems.empty() || total < kTol)
        return;

    CGrElemTree local;
    CVector S;
    elems.front()->GetStartPoint(S.x, S.y, S.z);
    double z = current.z;
    const signed char sense = positive ? 1 : -1;
    // Above the top, half turns at the profile's starting radius bring the tool down to its first
    // point. A profile starting on the axis has no radius to turn on and skips this.
    if (current.z - kTol > top && S.x > kTol) {
        const double drop = std::fabs(current.z - (S.y + top - rc));
        int n = static_cast<int>(std::ceil(drop / A - 1e-12));
        // An even number of half turns ends on the side where the helix below starts. A drop of 5
        // with an advance of 2 needs 3 halves, is made with 4, and each falls 1.25.
        if (n % 2)
            ++n;
        const double step = n > 0 ? drop / n : 0.0;
        const CVector a(S.x, 0, 0), b(-S.x, 0, 0), o0(0, 0, 0);
        for (int i = 0; i < n; ++i) {
            const CVector& from = i % 2 ? b : a;
            const CVector& to = i % 2 ? a : b;
            local.AddTail(new CSpline_type(CVector(from.x, 0, z), CVector(to.x, 0, z - step), sense,
                                           CVector(0, 0, z)));
            z -= step;
        }
        // From here z is the reference height of the profile, not the tool's height; the points
        // below add the profile's Y to it and take off rc.
        z = top;
    }
    // The helix down the profile.
    std::vector<CVector> points;
    const double q = positive ? 1.0 : -1.0;
    size_t idx = 0;
    // h is the position within the current element from 0 to 1 and L its length, so an advance in
    // length is divided by L.
    double h = 0, L = elems[0]->ComputeLength();
    bool done = false;
    while (!done) {
        CVector p;
        elems[idx]->GetPointAt(h, &p);
        const double r = std::max(p.x, 0.0);
        // The angular step follows the radius to respect the precision. Near the axis, or when no
        // usable step comes back, half a turn is used.
        double step = r > tol ? ArcStepAngle(tol, r, 2 * M_PI) : M_PI;
        if (!(step > 0) || step > M_PI)
            step = M_PI;
        const double dphi = q * step;
        int m = static_cast<int>(std::lround(std::fabs(2 * M_PI / dphi))) + 1;
        if (m <= 2)
            m = 2;
        if (idx + 1 < elems.size())
            m -= 1;
        double phi = 0;
        for (int j = 0; j < m && !done; ++j) {
            elems[idx]->GetPointAt(h, &p);
            points.emplace_back(p.x * std::cos(phi), p.x * std::sin(phi), p.y + z - rc);
            // One round of m points advances A along the profile: A 2, L 10 and m 4 give 0.05 per
            // point. An element of no length is passed in one step.
            const double adv = L > 1e-12 ? A / L / m : 1.0;
            if (h + adv <= 1) {
                h += adv;
                phi += dphi;
            } else if (idx + 1 < elems.size()) {
                // The length left over is carried into the next element, limited to its end, so
                // the advance does not restart at a joint.
                const double excess = (h + adv - 1) * L;
                ++idx;
                L = elems[idx]->ComputeLength();
                h = L > 1e-12 ? std::min(excess / L, 1.0) : 1.0;
                phi += dphi;
            } else {
                // The last step is shortened, and its angle in the same proportion, so that the
                // helix ends exactly on the profile's end.
                phi += dphi * ((1 - h) / adv);
                h = 1;
                elems[idx]->GetPointAt(h, &p);
                points.emplace_back(p.x * std::cos(phi), p.x * std::sin(phi), p.y + z - rc);
                done = true;
            }
        }
    }
    if (!points.empty())
        local.AddTail(new CPolyline_type(static_cast<UINT>(points.size()), points.data()));
    CMatrix44 place;
    place.SetIdentity();
    const double turn = phase.entry_angle.GetValue();
    // The rotation is about the origin, so it has to come before the translation to the hole. Z
    // needs no shift because the points were built at their final heights.
    if (std::fabs(turn) >= kTol)
        place.SetRotation(2, turn * M_PI / 180.0);
    place.AddTranslation(X, Y, 0);
    for (POSITION pos = local.GetHeadPosition(); pos;)
        local.GetNext(pos)->Transform(place);
    out.AddTail(&local);
    // The elements now belong to out, so the local list is emptied before it goes out of scope.
    local.RemoveAll();
    Chain_Last_End(&current, &out);
}

// Goes through the milling phases in order and skips phases of other kinds. A phase runs its depth
// passes, which are plunge, lead-in, lateral passes and exit, followed by one rise. current gives
// the hole axis on entry and the last tool position on return.
void Hole_Milling_Path(CCycles_percages& cycle, const CTool& tool, CGrElemTree& path, CVector& current,
                       BYTE partContour, BYTE radial, CPosition position)
{
    if (cycle.GetPhaseCount() == 0)
        return;
    MillState st(tool, path);
    st.cur = current;
    const double retractFeed = st.Feed(FEED_RETRACT);
    const double top = radial ? std::hypot(position.point.x, position.point.y) : position.point.z;
    st.C = CVector(current.x, current.y, 0.0);
    const CVector& C = st.C;
    st.corrector = tool.cor_radius.GetValue();
    double Zs = 0;
    bool first = true;
    double bottom = kNone;
    for (size_t pi = 0; pi < cycle.GetPhaseCount(); ++pi) {
        auto* m = dynamic_cast<CCycles_percage_phases_mill*>(cycle.GetPhase(pi));
        if (!m)
            continue;
        st.phase = m;
        st.D = tool.GetDiameter();
        const double RA = m->GetRapidApproach();
        // The start height comes from the first milling phase and is kept for the later ones,
        // which also rise back to it.
        if (first)
            Zs = m->start_altitude.GetValue() + RA + top;
        first = false;
        const double s = m->island == 0 ? 1.0 : -1.0;
        double d = m->direction;
        // A direction of zero would cancel the sign products below, so it is taken as -1.
        if (std::fabs(d) < kTol)
            d = -1;
        st.s = s;
        st.d = d;
        st.theta = m->entry_angle.GetValue() * M_PI / 180.0;
        double latOff = m->side_allowance.GetValue();
        const double profOff = m->bottom_allowance.GetValue();
        st.correction = m->correction;
        st.kind = 0;
        // The side depends on both signs: a positive direction is left in a hole and right around
        // an island.
        if (m->correction >= 1)
            st.kind = ((m->island == 0 && d > 0) || (m->island == 1 && d < 0)) ? TECH_CUTCOM_LEFT : TECH_CUTCOM_RIGHT;
        st.type = m->type;
        st.entry = m->entry_type;
        st.feedMod = m->feed_modulation;
        st.downDist = m->plunge_value_type;
        st.upType = m->rise_type;
        st.upDist = m->rise_value_type;
        st.overlap = m->overlap.GetValue();
        st.Dexit = m->rise_value.GetValue();
        // H is passed on by address, so the lines below use the value it holds after the call.
        double H = std::fabs(m->GetDepth(&tool, position.diameter, position.depth)) - profOff;
        st.Rt = Tool_Effective_Diameter(tool, &H) / 2.0;
        st.Rin = m->entry_radius.GetValue();
        if (partContour && st.Rin > kTol)
            st.Rin += st.Rt;
        // An entry by half circle has no entry radius. This comes after the addition for a part
        // contour so that the radius ends at 0 there too.
        if (m->entry_type == 1)
            st.Rin = 0;
        st.Rin0 = st.Rin;
        const bool swept = m->GetSweptProfile() != nullptr;
        const double diam = Drill_Eval_Formula(&tool, &position, m->diameter);
        double Rx;
        if (st.upDist != 1) {
            Rx = st.Dexit * d;
        } else {
            const double c = swept ? m->GetToolRadiusAt(&tool, Zs - RA - H - top) : diam / 2 - latOff * s;
            const double e = c - (st.Rin + st.Dexit + st.Rt) * s;
            Rx = e > 0 ? 0 : e;
        }
        // Changes the phase's own text, so that the search for "auto" further down finds it in any
        // case.
        m->helix_diameter.text.MakeLower();
        st.R = diam / 2 - latOff * s;
        // Chamfers: the radii and depth from the tool's contact point.
        CVector n(0, 0, 0);
        if (m->chamfer) {
            const double c = m->depth.GetValue();
            CVector contact;
            CVector dirn(1, 0, 0);
            double limit = c, beta = 0;
            Tool_Contact_Point(tool, contact, &dirn, &limit, &beta, m->lateral_overlap);
            const double gamma = M_PI - (dirn.AngleXY() + beta);
            const double rho = contact.x;
            n = dirn;
            n.y = -n.y;
            if (m->island == 1)
                n.x = -n.x;
            n.z = 0;
            double len;
            // The general formula divides by the sine of gamma, which vanishes at 0 and pi; the
            // cosine form covers those two angles.
            if (std::fabs(gamma) < kTol || std::fabs(gamma - M_PI) < kTol)
                len = c / std::cos(gamma);
            else
                len = std::sin(beta) * c / std::sin(gamma);
            n.SetLength(len);
            st.D = 2 * rho;
            const double w = m->island == 1 ? st.R + rho : st.R - rho;
            const CVector chamferPoint(w + n.x, -contact.y + n.y, 0);
            // In a hole too small for the contact point the tool goes down on the axis, R 0, and
            // the depth comes from the height at which the tool reaches the hole's diameter. If no
            // such height is found the chamfer depth itself is used.
            if (chamferPoint.x < 0 && m->island == 0) {
                const double r = Tool_Height_At_Diameter(2 * st.R, -kNone, tool);
                if (std::fabs(r + kNone) < kTol)
                    H = c;
                else if (std::fabs(r) < kTol)
                    H = 0;
                else
                    H = c - r;
                st.R = 0;
            } else {
                st.R = chamferPoint.x;
                H = -chamferPoint.y;
            }
            // R now describes the tool axis, so no tool radius may be taken off again.
            st.Rt = 0;
        }
        // The number of depth passes; a step of nothing gives one pass.
        int N;
        if (Is_Auto_Text(m->depth_passes)) {
            const double step = tool.cut_conditions.DSD.GetValue();
            // The small subtraction keeps a quotient such as 4.0000000001 from giving a fifth
            // pass. A depth of 10 with steps of 2.5 gives 4 passes, with steps of 3 also 4.
            N = step > 0 ? static_cast<int>(std::ceil(H / step - 1e-9)) : 1;
        } else if (m->depth_pass_type != 1) {
            N = static_cast<int>(TextNumber(m->depth_passes.GetText()));
        } else {
            const double step = m->depth_passes.GetValue();
            N = step > 0 ? static_cast<int>(std::ceil(H / step - 1e-9)) : 1;
        }
        st.N = N;
        const double Ztop = Zs - RA;
        const bool helical = m->plunge_type == 1;
        const bool autoHelix = m->helix_diameter.text.Find("auto") >= 0;
        double r1 = 0;
        for (int k = 0; k < N; ++k) {
            st.k = k;
            double Wd = Drill_Eval_Formula(&tool, &position, m->plunge_value);
            // Equal slices, the last set to the exact bottom: H 10 in 4 passes from 0 gives -2.5,
            // -5, -7.5 and -10.
            double z = k == N - 1 ? Ztop - H : Ztop - H / N * (k + 1);
            if (swept) {
                const double c = m->GetToolRadiusAt(&tool, z - top);
                // A radius of zero can mean that the pass lies below the profile. The height is
                // then limited to the profile's bottom and k set to the last pass, which ends the
                // loop after this one. The bottom is looked up once and reused.
                if (std::fabs(c) < kTol) {
                    if (std::fabs(bottom - kNone) < kTol)
                        bottom = m->GetProfileDepth(&tool);
                    if (z - top < bottom) {
                        k = N - 1;
                        st.k = k;
                        z = top + bottom;
                    }
                }
                if (c < st.Rin || c < st.Rin0)
                    st.Rin = st.Rin0 = 0;
                st.Rt = 0;
                latOff = 0;
                if (st.upDist == 1)
                    Rx = c - (st.Rin0 + st.Dexit) * s;
                st.R = c;
            }
            const double R = st.R;
            int g = static_cast<int>(m->lateral_passes.GetValue());
            const double step = Overlap_To_Step(m->lateral_overlap.GetText().GetString(),
                                                tool.cut_conditions.DLD.GetText().GetString(), 2 * st.Rt,
                                                tool.GetCornerRadius());
            // A half circle of the spiral moves out by delta, so a whole turn moves out by the
            // full step.
            double delta = step / 2;
            if (m->type >= 1 && g == 0)
                g = 1;
            if (m->type == 0 && g == 0 && m->island == 1)
                g = 1;
            double Dh = 0;
            if (helical && !autoHelix)
                Dh = Drill_Eval_Formula(&tool, &position, m->helix_diameter);
            if ((Is_Auto_Text(m->lateral_passes) || m->lateral_passes.GetValue() == 0) && m->island == 0) {
                const double mm = helical ? R - std::fabs(Dh / 2) : R;
                const double e0 = m->entry_type == 0 ? st.Rin : 0;
                // The width left between the helix or axis and the wall, divided by the step and
                // rounded up: R 20, Rt 5, delta 4 and no allowance or entry radius give 15 / 4 and
                // so 4 passes. With a helix of diameter 10 it is 10 / 4 and so 3.
                g = delta > kTol ? static_cast<int>(std::ceil((mm - latOff - st.Rt - e0) / delta - 1e-9)) : 1;
            }
            if (k == 0)
                r1 = 0;
            if (g < 1) {
                // No room for a lateral pass. A delta of zero makes Spiral return at once, and
                // Concentric has no circle to cut.
                delta = 0;
            } else {
                if (m->chamfer)
                    delta = n.Length() / g;
                // The innermost radius of the first depth is kept for the deeper ones, which use
                // it or their own if that is smaller.
                if (k == 0)
                    r1 = R - (g - 1) * delta * s;
            }
            if (helical && autoHelix) {
                const double t = std::min(R - (g - 1) * delta * s, r1);
                // The automatic helix runs on the innermost pass: R 20 with 4 passes of 4 and Rt 5
                // gives a pass radius of 8 and a diameter of 6. It has to be computed before Rt
                // may be cleared below.
                Dh = 2 * (t - s * st.Rt);
            }
            if (m->type == 2 || partContour)
                st.Rt = 0;
            const double Rt = st.Rt;
            double alpha = 0;
            if (std::fabs(std::min(R, r1)) >= kTol) {
                const double t = std::min(R - (g - 1) * delta * s, r1);
                if (std::fabs(t) >= 1e-12)
                    alpha = st.overlap * d * s / t;
            }
            st.alpha = alpha;
            st.phi = std::fabs(st.overlap) < kTol ? st.theta : st.theta - alpha;
            // With one pass and an automatic diameter the helix itself runs at the final radius,
            // so it needs no spiral outwards.
            st.single = helical && g == 1 && autoHelix;
            st.singleSwept = st.single && swept;
            double h;
            if (st.single) {
                const double t = std::min(R, r1) - s * Rt;
                Dh = 2 * t;
                if (m->type >= 1) {
                    h = t;
                    st.pi0 = M_PI;
                } else {
                    h = R - Rt * s;
                    st.pi0 = (k > 0 && st.cur.x < C.x) ? 0.0 : M_PI;
                }
                if (std::fabs(st.pi0) < kTol)
                    h = -h;
            } else if (!helical) {
                h = Wd;
                if (st.downDist == 1) {
                    // Measured from the wall, R 20, Rin 2, Rt 5 and Wd 3 place the plunge 10 from
                    // the axis. Wd then becomes that distance, which the spiral uses as its inner
                    // limit.
                    h = R - (st.Rin + Rt + Wd) * s;
                    Wd = std::fabs(h);
                }
            } else if (m->type >= 1) {
                h = Dh / 2 * s;
                st.pi0 = M_PI;
            } else {
                h = -(Dh / 2 * s);
                st.pi0 = 0;
            }
            const CVector P = st.At(C + st.U() * h);
            const CVector PC(P.x - C.x, P.y - C.y, 0);
            CVector Q = C + Rescaled(PC, st.downDist == 0 ? Wd : PC.LengthXY() - Wd);
            // Compensation needs a move to take effect, so if the lead-in would have no length its
            // start is pulled back by Rt + 1, at most to the axis.
            if (m->correction >= 1 && SqXY(Q, P) < kSq)
                Q = P - Rescaled(PC, std::min(PC.LengthXY(), Rt + 1));
            st.cur = CVector(Q.x, Q.y, st.cur.z);
            const double Aangle = Hole_Milling_Plunge_Angle(m->plunge_slope.GetText(), tool, Dh, Wd);
            st.exitOnPath = (std::fabs(m->rise_value.GetValue()) < kTol && st.upDist == 1) ||
                            !WhollyNumber(m->rise_value.GetText());
            st.Wd = Wd;
            st.g = g;
            st.delta = delta;
            // Plunge and lead.
            Path_Set_Feed(path, FALSE, nullptr, st.Feed(FEED_PLUNGE));
            // The tool still stands at the previous height. If that is below the new pass it is
            // raised before moving across.
            if (Sq3(st.cur, CVector(P.x, P.y, z)) >= kSq && z > st.cur.z) {
                const CVector up(st.cur.x, st.cur.y, z);
                AddSegment(path, st.cur, up);
                st.cur = up;
            }
            // Where the plunge starts from (the lead-in's start when the path holds no move).
            const CVector before = st.cur;
            CVector end = st.cur;
            if (!helical) {
                st.cur = CVector(P.x, P.y, st.cur.z);
                Hole_Entry_Moves(st.temp, &end, 0, st.cur, 0, 0, 0, z, st.Feed(FEED_PLUNGE), st.Feed(FEED_APPROACH));
            } else {
                st.cur = CVector(C.x, C.y, st.cur.z);
                if (st.singleSwept) {
                    Hole_Milling_Swept_Path(*m, st.temp, st.cur, d * s >= 0 ? 1 : 0, position.point.x,
                                            position.point.y, top, profOff, tool);
                    // The swept helix ends at a radius set by the profile, and the lateral passes
                    // go on from there.
                    st.R = Wd = DistXY(C, st.cur);
                    st.Wd = Wd;
                } else {
                    // The sign of the diameter carries the direction of rotation, and the start
                    // angle is converted to degrees.
                    const double W = st.single ? 2 * PC.LengthXY() * d * s : d * s * Dh;
                    const double start = (st.phi - M_PI + st.pi0) * 180.0 / M_PI;
                    Hole_Entry_Moves(st.temp, &end, 3, st.cur, W, Aangle, start, z, st.Feed(FEED_PLUNGE),
                                     st.Feed(FEED_APPROACH));
                }
            }
            CVector Pp = P;
            // The real start of the plunge replaces the computed point when temp holds a move, so
            // that the lead-in meets it.
            Chain_First_Start(&Pp, &st.temp);
            if (helical && st.downDist == 1) {
                double W = st.Rin + Wd;
                if (m->correction >= 1)
                    W = std::max(W, st.D / 2 + 1);
                Q = Pp - Rescaled(CVector(Pp.x - C.x, Pp.y - C.y, 0), W);
            }
            // On the first depth the approach already in the path leads to the axis. Among its
            // last seven elements, segment ends lying on the axis are moved to Q, keeping their Z,
            // so that the approach arrives at the start of the lead-in.
            if (k == 0 && SqXY(Q, C) >= kSq) {
                POSITION pos = path.GetTailPosition();
                for (int i = 0; i < 7 && pos; ++i) {
                    CGraphicElem* e = path.GetPrev(pos);
                    auto* seg = dynamic_cast<CSegment_type*>(e);
                    if (!seg)
                        continue;
                    CVector a, b;
                    seg->GetStartPoint(a.x, a.y, a.z);
                    seg->GetEndPoint(b.x, b.y, b.z);
                    bool moved = false;
                    if (SqXY(a, C) < kSq) {
                        seg->SetStartPoint(Q.x, Q.y, a.z);
                        moved = true;
                    }
                    if (SqXY(b, C) < kSq) {
                        seg->SetEndPoint(Q.x, Q.y, b.z);
                        moved = true;
                    }
                    if (moved)
                        path.ReindexElem(seg);
                }
            }
            st.Q = Q;
            if (helical) {
                // The lead-in is written to the path before temp is flushed, so it precedes the
                // plunge moves. It uses a local point because st.cur already describes the end of
                // the plunge.
                CVector from = LastPoint(path, before);
                Hole_Milling_Lead_In(st.kind, from, m->type, m->entry_type, st.comp, st.feedMod, tool, path,
                                     CVector(Pp.x, Pp.y, from.z), st.corrector, st.Rin, d, s, std::cos(st.phi),
                                     std::sin(st.phi), C, st.R);
            }
            st.Flush();
            st.cur = LastPoint(path, st.cur);
            // The lateral passes and the exit from the wall.
            if (m->type == 0)
                st.Spiral();
            else
                st.Concentric();
            st.DepthExit();
        }
        // The rise.
        Path_Set_Feed(path, FALSE, nullptr, st.Feed(FEED_RISE));
        const double B = Hole_Milling_Rise_Angle(m->rise_slope.GetText(), st.R - latOff - st.Rt);
        if (st.upType != 2) {
            // The rise helix starts from where the tool is when the exit stays on the path, and
            // otherwise uses the exit radius found above; the sign gives the direction. Rise type
            // 2 adds no helix and leaves the tool at its last position.
            const double W = st.upType == 1 && st.exitOnPath ? 2 * DistXY(C, st.cur) * d * s : 2 * Rx;
            CVector end = st.cur;
            Hole_Helix_Moves(st.temp, &end, st.upType == 1 ? 1 : 0, st.cur, C, Zs, W, B, retractFeed);
            st.Flush();
            st.cur = end;
        }
    }
    current = st.cur;
}
