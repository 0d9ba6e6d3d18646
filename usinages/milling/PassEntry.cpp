#include "milling/PassEntry.h"

#include <cmath>
#include <vector>

#include "contours/ChainUtil.h"
#include "expressions/FormulaValue.h"
#include "geometry/Arc_type.h"
#include "geometry/Segment_type.h"
#include "geometry/Spline_type.h"
#include "geometry/Tech_infos_type.h"
#include "milling/PathList.h"
#include "milling/PathRamps.h"
#include "milling/PathRecords.h"
#include "milling/ToolRoom.h"
#include "tools/Tool.h"

namespace {

constexpr char DEGREE_SIGN = '\xB0';  // Windows-1252

// How the descent value reads.
enum DescentMode { SLOPE, ANGLE, LENGTH };

bool IsRecord(CGraphicElem* e, int kind)
{
    return e->GetType() == 5 && static_cast<CTech_infos_type*>(e)->GetKind() == kind;
}

bool HasNumberChars(const CString& text)
{
    for (int i = 0; i < text.GetLength(); ++i) {
        const char c = text[i];
        if ((c >= '0' && c <= '9') || c == '.' || c == ',')
            return true;
    }
    return false;
}

bool IsAuto(const CString& text)
{
    CString t = text;
    t.MakeLower();
    return t.Find("auto") >= 0;
}

double TextValue(CString text)
{
    text.Remove('%');
    text.Remove(DEGREE_SIGN);
    CFormulaValue f;
    f = text.GetString();
    return f.GetValue();
}

double ContourLength(const CGraphicElemList& list, POSITION from, POSITION to)
{
    double total = 0.0;
    for (POSITION p = from; p && p != to;) {
        CGraphicElem* e = list.GetNext(p);
        if (e->IsContourElement())
            total += AsGeom(e)->GetLength();
    }
    return total;
}

POSITION FindRecord(const CGraphicElemList& list, int kind, POSITION from = nullptr)
{
    for (POSITION p = from ? from : list.GetHeadPosition(); p;) {
        POSITION here = p;
        if (IsRecord(list.GetNext(p), kind))
            return here;
    }
    return nullptr;
}

// The XY unit vector at an angle (radians).
CVector UnitAt(double a)
{
    return CVector(std::cos(a), std::sin(a), 0.0);
}

// A straight move between two points with a feed before it.
void AddSegment(CGrElemTree& list, const CVector& a, const CVector& b)
{
    list.AddTail(new CSegment_type(a, b));
}

// The vertical plunge of type 0.
void DirectPlunge(CGrElemTree& moves, const CVector& P, double z, double L, double feed)
{
    if (std::fabs(z - L) < GEOM_TOL)
        return;
    Path_Set_Feed(moves, FALSE, nullptr, feed);
    AddSegment(moves, CVector(P.x, P.y, z), CVector(P.x, P.y, L));
}

// Moves every element of a container to the end of another.
void MoveAll(CGrElemTree& from, CGrElemTree& to)
{
    std::vector<CGraphicElem*> v;
    for (POSITION p = from.GetHeadPosition(); p;)
        v.push_back(from.GetNext(p));
    from.RemoveAll();
    for (CGraphicElem* e : v)
        to.AddTail(e);
}

// Takes the elements from pos to the end of the pass into out, in order.
void TakeTail(CGrElemTree& pass, POSITION pos, CGrElemTree& out)
{
    while (pos) {
        POSITION here = pos;
        CGraphicElem* e = pass.GetNext(pos);
        pass.RemoveAt(here);
        out.AddTail(e);
    }
}

bool IsFlat(CGeometrie* g)
{
    return std::fabs(Elem_StartPoint(*g).z - Elem_EndPoint(*g).z) < GEOM_TOL;
}

// The kind-30 record that ends the attack part of the pass: the first one, unless the
// lead-in block it closes stands after contour elements of the pass (a pass run backwards
// keeps its lead-in block at its tail): ramping the pass up to it would leave the cut of the
// whole pass above the level.
POSITION AttackEnd(const CGraphicElemList& pass)
{
    bool cut = false;
    for (POSITION p = pass.GetHeadPosition(); p;) {
        const POSITION here = p;
        CGraphicElem* e = pass.GetNext(p);
        if (IsRecord(e, TECH_BLOCK_BEGIN) && cut)
            return nullptr;
        if (IsRecord(e, TECH_BLOCK_END))
            return here;
        cut = cut || e->IsContourElement();
    }
    return nullptr;
}

// The descent value D of the text RA and how it reads, for a descent h.
DescentMode Descent(const CString& raText, const CTool& tool, double h, double* D)
{
    if (raText.Find('%') >= 0) {
        *D = TextValue(raText) * h / 100.0;
        return SLOPE;
    }
    if (!HasNumberChars(raText)) {
        *D = tool.cut_conditions.z_angle.GetValue();
        return ANGLE;
    }
    *D = TextValue(raText);
    return raText.Find(DEGREE_SIGN) >= 0 ? ANGLE : LENGTH;
}

}  // namespace

void Pass_Add_Plunge(double& z, CGrElemTree& pass, CGrElemTree& entry, int type, int shape,
                     const CTool& tool, CVector P, double d0, const CFormulaValue& V,
                     const CFormulaValue& RA, const CFormulaValue& AA, double L,
                     double plungeFeed, double approachFeed)
{
    DeleteElems(&entry);
    CGrElemTree moves;
    CGraphicElem* firstElem = nullptr;
    POSITION firstPos = nullptr;
    const bool hasElem = Path_First_Elem(nullptr, pass, &firstElem, &firstPos);
    CGeometrie* first = hasElem ? AsGeom(firstElem) : nullptr;
    const double toolD = tool.GetDiameter();

    // The pass's lengths: the whole, and its entry stretch before the kind-30 record (without
    // one the whole counts twice).
    const POSITION attackEnd = AttackEnd(pass);
    double A = ContourLength(pass, pass.GetHeadPosition(), nullptr);
    const double B = attackEnd ? ContourLength(pass, pass.GetHeadPosition(), attackEnd) : 0.0;
    if (!attackEnd)
        A *= 2.0;

    // X from V (and AA for the legs).
    CString vText = V.GetText(), raText = RA.GetText();
    bool vPercent = false;
    double vNumber = Path_Text_Number(vText, &vPercent);
    double X = V.GetValue();
    if (type == ENTRY_ZIGZAG) {
        bool aaPercent = false;
        const double aa = Path_Text_Number(AA.GetText(), &aaPercent);
        X = aaPercent ? aa * toolD / 100.0 : AA.GetValue();
    } else if (vPercent) {
        if (type == ENTRY_RAMP_ATTACK) {
            if (vNumber > 100.0) {
                vNumber = 100.0;
                vText = "100%";
            }
            X = vNumber * B / 100.0;
        } else if (type == ENTRY_RAMP_PATH) {
            X = vNumber * A / 100.0;
            if (vNumber != 100.0)
                raText = vText;
        } else {
            X = vNumber * toolD / 100.0;
        }
    }
    if (type == ENTRY_RAMP_ATTACK)
        X = std::min(X, B);
    if (type == ENTRY_RAMP_PATH)
        X = std::min(X, A);

    // The descent value D and how it reads.
    double D = 0.0;
    const DescentMode mode = Descent(raText, tool, std::fabs(P.z - z), &D);
    const double rad = D * M_PI / 180.0;

    bool direct = type == ENTRY_DIRECT || !first;
    switch (direct ? ENTRY_DIRECT : type) {
    case ENTRY_RAMP_BEFORE: {
        if (std::fabs(D) < GEOM_TOL) {
            direct = true;
            break;
        }
        double Lr = D;
        if (mode == SLOPE)
            Lr = (z - P.z) / std::sin(std::atan(D / 100.0));
        else if (mode == ANGLE)
            Lr = std::fabs(std::fabs(D) - 90.0) < GEOM_TOL ? 0.0 : (z - P.z) / std::tan(rad);
        const CVector S0 = Elem_StartPoint(*first);
        CVector u(0, 0, 0);
        if (IsAuto(V.GetText())) {
            first->GetStartDirection(u.x, u.y, u.z);
            u = u * -1.0;
        } else {
            u = UnitAt(V.GetValue() * M_PI / 180.0);
        }
        CVector R = S0 + u * Lr;
        R.z = z;
        if (R.Dist2(S0) >= GEOM_TOL2) {
            Path_Set_Feed(moves, FALSE, nullptr, plungeFeed);
            AddSegment(moves, R, S0);
        }
        break;
    }
    case ENTRY_RAMP_ATTACK: {
        if (std::fabs(X) < GEOM_TOL) {
            direct = true;
            break;
        }
        CGrElemTree attack;
        POSITION p = pass.GetHeadPosition();
        while (p) {
            POSITION here = p;
            CGraphicElem* e = pass.GetNext(p);
            pass.RemoveAt(here);
            attack.AddTail(e);
            if (IsRecord(e, TECH_BLOCK_END))
                break;
        }
        Path_Ramp_Start(attack, static_cast<BYTE>(shape), nullptr, vText, z, z - P.z);
        pass.AddHeadList(&attack);
        attack.RemoveAll();
        break;
    }
    case ENTRY_RAMP_PATH: {
        // The path part: after the kind-30 record up to the kind-31 record.
        POSITION from = attackEnd;
        if (from)
            pass.GetNext(from);
        else
            from = pass.GetHeadPosition();
        POSITION to = FindRecord(pass, TECH_EXIT_BEGIN, from);
        // The path part ends where the pass stops running on at its level: a transition (a
        // gap, a lift) between its passes is no path to ramp along.
        {
            bool started = false;
            CVector end(0, 0, 0);
            double level = 0.0;
            for (POSITION p = from; p && p != to;) {
                const POSITION here = p;
                CGraphicElem* e = pass.GetNext(p);
                if (!e->IsContourElement())
                    continue;
                CGeometrie* g = AsGeom(e);
                const CVector a = Elem_StartPoint(*g), b = Elem_EndPoint(*g);
                if (!started) {
                    level = a.z;
                    started = true;
                } else if (a.Dist(end) >= GEOM_TOL || std::fabs(a.z - level) >= GEOM_TOL || std::fabs(b.z - level) >= GEOM_TOL) {
                    to = here;
                    break;
                }
                end = b;
            }
        }
        const double partLength = ContourLength(pass, from, to);
        double d = D;
        if (mode == SLOPE)
            d = std::fabs(std::sin(std::atan(D / 100.0)) * partLength);
        else if (mode == ANGLE)
            d = std::sin(rad) * partLength;
        // A part without length (or a descent of nothing per round) would need rounds
        // without end.
        if (std::fabs(X) < GEOM_TOL || D == 0.0 || d < GEOM_TOL) {
            direct = true;
            break;
        }
        const double hz = std::fabs(z - P.z);
        int rounds = hz > d && vPercent && vNumber == 100.0
            ? static_cast<int>(std::ceil(hz / d))
            : 1;
        // An open part (the passes of a sweep) is run there and back, an even number of
        // times, so that each round starts where the one before ended and the last ends at
        // the pass's start (rounds run on one way left gaps as long as the part).
        std::vector<CGeometrie*> part;
        for (POSITION p = from; p && p != to;) {
            CGraphicElem* e = pass.GetNext(p);
            if (e->IsContourElement())
                part.push_back(AsGeom(e));
        }
        const bool openPart = !part.empty()
            && Elem_StartPoint(*part.front()).DistXY(Elem_EndPoint(*part.back())) >= GEOM_TOL;
        if (openPart && rounds % 2)
            ++rounds;
        CGrElemTree copies;
        bool firstCopy = true;
        for (int r = 0; r < rounds; ++r) {
            if (openPart && r % 2) {
                for (auto it = part.rbegin(); it != part.rend(); ++it) {
                    CGeometrie* copy = (*it)->Duplicate();
                    copy->Reverse();
                    copies.AddTail(copy);
                }
                continue;
            }
            for (POSITION p = from; p && p != to;) {
                CGraphicElem* e = pass.GetNext(p);
                if (r > 0 && IsRecord(e, TECH_FEED))
                    continue;
                CGeometrie* copy = AsGeom(e)->Duplicate();
                if (firstCopy && copy->IsContourElement()) {
                    firstCopy = false;
                    const double len = copy->GetLength();
                    if (std::fabs(d0) >= GEOM_TOL && len > d0) {
                        CVector s(0, 0, 0);
                        copy->GetPointAt(d0 / len, &s);
                        copy->SetStartPoint(s.x, s.y, s.z);
                    }
                }
                copies.AddTail(copy);
            }
        }
        Path_Ramp_Start(copies, static_cast<BYTE>(shape), nullptr, vText, z, z - P.z);
        // The rounds end where the path part starts; the pass starts at its attack part (the
        // way onto the path from P): back along it at the level, or straight there.
        CVector roundsEnd(0, 0, 0), passStart(0, 0, 0);
        if (Chain_Last_End(&roundsEnd, &copies) && first && (passStart = Elem_StartPoint(*first), true)
            && roundsEnd.DistXY(passStart) >= GEOM_TOL) {
            std::vector<CGeometrie*> attack;
            if (attackEnd)
                for (POSITION p = pass.GetHeadPosition(); p && p != attackEnd;) {
                    CGraphicElem* e = pass.GetNext(p);
                    if (e->IsContourElement())
                        attack.push_back(AsGeom(e));
                }
            if (!attack.empty() && Elem_EndPoint(*attack.back()).DistXY(roundsEnd) < GEOM_TOL) {
                for (auto it = attack.rbegin(); it != attack.rend(); ++it) {
                    CGeometrie* back = (*it)->Duplicate();
                    back->Reverse();
                    back->SetZ(L);
                    copies.AddTail(back);
                }
            } else {
                copies.AddTail(new CSegment_type(CVector(roundsEnd.x, roundsEnd.y, L), CVector(passStart.x, passStart.y, L)));
            }
        }
        MoveAll(copies, moves);
        break;
    }
    case ENTRY_HELIX: {
        double pitch = D;
        if (mode == SLOPE)
            pitch = M_PI * X * D / 100.0;
        else if (mode == ANGLE)
            pitch = M_PI * X * std::sin(rad);
        // A descent of nothing per turn would need turns without end.
        if (std::fabs(X) < GEOM_TOL || std::fabs(D) < GEOM_TOL || std::fabs(pitch) < GEOM_TOL) {
            direct = true;
            break;
        }
        CVector tangent(0, 0, 0);
        first->GetStartDirection(tangent.x, tangent.y, tangent.z);
        tangent = tangent * -1.0;
        const double a0 = tangent.AngleXY() - M_PI / 2.0;
        const signed char s = X < 0.0 ? -1 : 1;
        const CVector u = UnitAt(a0);
        int n = static_cast<int>(std::ceil(std::fabs((L - z) / pitch)));
        if (n % 2)
            ++n;
        const double step = n > 0 ? (L - z) / n : 0.0;
        const CVector Pz(P.x, P.y, z);
        const CVector Q1 = Pz + u * (X / 2.0), Q0 = Pz - u * (X / 2.0);
        Path_Set_Feed(moves, FALSE, nullptr, approachFeed);
        moves.AddTail(new CArc_type(Pz, Q1, s, Pz + u * (X / 4.0)));
        if (n > 0)
            Path_Set_Feed(moves, FALSE, nullptr, plungeFeed);
        double zi = z;
        for (int i = 0; i < n; ++i) {
            const CVector a = i % 2 ? Q0 : Q1, b = i % 2 ? Q1 : Q0;
            const double ze = i + 1 == n ? L : zi + step;
            moves.AddTail(new CSpline_type(CVector(a.x, a.y, zi), CVector(b.x, b.y, ze), s, Pz));
            zi = ze;
        }
        const CVector end(Q1.x, Q1.y, L), start(P.x, P.y, L);
        Path_Set_Feed(moves, FALSE, nullptr, approachFeed);
        moves.AddTail(new CArc_type(end, start, s, (end + start) * 0.5));
        break;
    }
    case ENTRY_ZIGZAG: {
        double leg = D;
        if (mode == SLOPE)
            leg = D * X / 100.0;
        else if (mode == ANGLE)
            leg = std::sin(rad) * X;
        // A descent of nothing per leg would need legs without end.
        if (std::fabs(X) < GEOM_TOL || std::fabs(D) < GEOM_TOL || std::fabs(leg) < GEOM_TOL) {
            direct = true;
            break;
        }
        int n = static_cast<int>(std::ceil(std::fabs((L - z) / leg)));
        if (n % 2)
            ++n;
        const double step = n > 0 ? (L - z) / n : 0.0;
        const CVector u = UnitAt(V.GetValue() * M_PI / 180.0);
        const CVector out = CVector(P.x, P.y, 0) + u * X;
        if (n > 0)
            Path_Set_Feed(moves, FALSE, nullptr, plungeFeed);
        CVector at(P.x, P.y, z);
        for (int i = 0; i < n; ++i) {
            const double ze = i + 1 == n ? L : z + (i + 1) * step;
            const CVector next = i % 2 ? CVector(P.x, P.y, ze) : CVector(out.x, out.y, ze);
            AddSegment(moves, at, next);
            at = next;
        }
        break;
    }
    default:
        direct = true;
        break;
    }
    if (direct)
        DirectPlunge(moves, P, z, L, plungeFeed);
    MoveAll(moves, entry);
    z = L;
}

int Pass_Add_Retract(CGrElemTree& pass, int type, int shape, double workFeed, double retractFeed,
                     double liftFeed, double rampLength, double toZ)
{
    if (type == EXIT_RAMP_PATH) {
        // The flat tail back to the kind-30 record.
        POSITION from = nullptr;
        for (POSITION p = pass.GetTailPosition(); p;) {
            POSITION here = p;
            CGraphicElem* e = pass.GetPrev(p);
            if (IsRecord(e, TECH_BLOCK_END))
                break;
            if (e->IsContourElement() && !IsFlat(AsGeom(e)))
                break;
            from = here;
        }
        CGrElemTree tail;
        TakeTail(pass, from, tail);
        Path_Ramp_End(tail, static_cast<BYTE>(shape), rampLength, toZ);
        for (POSITION p = tail.GetHeadPosition(); p;) {
            POSITION here = p;
            CGraphicElem* e = tail.GetNext(p);
            if (e->IsContourElement() && !IsFlat(AsGeom(e))) {
                Path_Set_Feed(tail, FALSE, here, workFeed);
                break;
            }
        }
        MoveAll(tail, pass);
    } else if (type == EXIT_RAMP_RETRACT) {
        POSITION from = nullptr;
        for (POSITION p = pass.GetTailPosition(); p && !from;) {
            POSITION here = p;
            if (IsRecord(pass.GetPrev(p), TECH_EXIT_BEGIN))
                from = here;
        }
        if (!from)
            return type;
        CGrElemTree tail;
        TakeTail(pass, from, tail);
        Path_Ramp_End(tail, static_cast<BYTE>(shape), rampLength, toZ);
        Path_Set_Feed(tail, FALSE, tail.GetHeadPosition(), retractFeed);
        MoveAll(tail, pass);
    } else {
        CVector E(0, 0, 0);
        if (Chain_Last_End(&E, &pass) && std::fabs(E.z - toZ) >= GEOM_TOL) {
            Path_Set_Feed(pass, FALSE, nullptr, liftFeed);
            AddSegment(pass, E, CVector(E.x, E.y, toZ));
        }
    }
    return type;
}

namespace {

// Legs back and forth on the segment from P along u of length leg, from height z down to L,
// each descending at most perLeg; an even count, the last ending at P.
void BuildLegs(CGrElemTree& moves, const CVector& P, const CVector& u, double leg, double z, double L,
               double perLeg, double plungeFeed)
{
    int n = static_cast<int>(std::ceil(std::fabs(L - z) / perLeg - 1e-9));
    if (n % 2)
        ++n;
    if (n == 0)
        return;
    const double step = (L - z) / n;
    const CVector out = CVector(P.x, P.y, 0) + u * leg;
    Path_Set_Feed(moves, FALSE, nullptr, plungeFeed);
    CVector at(P.x, P.y, z);
    for (int i = 0; i < n; ++i) {
        const double ze = i + 1 == n ? L : z + (i + 1) * step;
        const CVector next = i % 2 ? CVector(P.x, P.y, ze) : CVector(out.x, out.y, ze);
        AddSegment(moves, at, next);
        at = next;
    }
}

// A helix of radius R about C through P (C beside the pass's start, so that the circle runs
// along the pass there), turning in the sense s, from z down to L in an even number of half
// turns of at most perHalf each, ending at P.
void BuildTangentHelix(CGrElemTree& moves, const CVector& P, const CVector& C, signed char s, double z, double L,
                       double perHalf, double plungeFeed)
{
    int n = static_cast<int>(std::ceil(std::fabs(L - z) / perHalf - 1e-9));
    if (n % 2)
        ++n;
    if (n == 0)
        return;
    const double step = (L - z) / n;
    const CVector Q(2 * C.x - P.x, 2 * C.y - P.y, 0);
    Path_Set_Feed(moves, FALSE, nullptr, plungeFeed);
    double zi = z;
    for (int i = 0; i < n; ++i) {
        const CVector a = i % 2 ? Q : P, b = i % 2 ? P : Q;
        const double ze = i + 1 == n ? L : zi + step;
        moves.AddTail(new CSpline_type(CVector(a.x, a.y, zi), CVector(b.x, b.y, ze), s, CVector(C.x, C.y, z)));
        zi = ze;
    }
}

// The tool stands above P at z: an entry that starts elsewhere (a ramp before the attack
// comes down from its far end) is reached at that height.
void ReachEntryStart(CGrElemTree& entry, const CVector& P, double z, double feed)
{
    CVector first(0, 0, 0);
    if (!Chain_First_Start(&first, &entry) || first.DistXY(P) < GEOM_TOL)
        return;
    CGrElemTree head;
    Path_Set_Feed(head, FALSE, nullptr, feed);
    head.AddTail(new CSegment_type(CVector(P.x, P.y, z), CVector(first.x, first.y, z)));
    while (!head.IsEmpty())
        entry.AddHead(head.RemoveTail());
}

// The flat circle of radius R about C, as two half arcs, lies in the room.
bool CircleInRoom(const CToolRoom& room, const CVector& C, const CVector& P, signed char s)
{
    const CVector a(P.x, P.y, 0), b(2 * C.x - P.x, 2 * C.y - P.y, 0), c(C.x, C.y, 0);
    CArc_type first(a, b, s, c), second(b, a, s, c);
    return room.HoldsMove(first) && room.HoldsMove(second);
}

}  // namespace

int Pass_Add_Plunge_In_Room(const CToolRoom& room, double& z, CGrElemTree& pass, CGrElemTree& entry, int type,
                            int shape, const CTool& tool, CVector P, double d0, const CFormulaValue& V,
                            const CFormulaValue& RA, const CFormulaValue& AA, double L, double plungeFeed,
                            double approachFeed)
{
    const double z0 = z;
    // The attack part that a ramp on the attack changes, to give back when it does not fit.
    std::vector<CGeometrie*> kept;
    if (type == ENTRY_RAMP_ATTACK)
        for (POSITION p = pass.GetHeadPosition(); p;)
            kept.push_back(AsGeom(pass.GetNext(p))->Duplicate());
    auto restorePass = [&] {
        if (type != ENTRY_RAMP_ATTACK)
            return;
        DeleteElems(&pass);
        for (CGeometrie* g : kept)
            pass.AddTail(g->Duplicate());
    };
    auto freeKept = [&] {
        for (CGeometrie* g : kept)
            delete g;
        kept.clear();
    };
    Pass_Add_Plunge(z, pass, entry, type, shape, tool, P, d0, V, RA, AA, L, plungeFeed, approachFeed);
    bool fits = room.HoldsMoves(entry);
    if (fits && type == ENTRY_RAMP_ATTACK)
        fits = room.HoldsMoves(pass);
    if (fits || type == ENTRY_DIRECT) {
        freeKept();
        ReachEntryStart(entry, P, z0, approachFeed);
        return type;
    }
    restorePass();
    freeKept();
    DeleteElems(&entry);
    z = z0;

    // The pass's start and its direction there.
    CGraphicElem* firstElem = nullptr;
    POSITION firstPos = nullptr;
    CGeometrie* first = Path_First_Elem(nullptr, pass, &firstElem, &firstPos) ? AsGeom(firstElem) : nullptr;
    CVector t(1, 0, 0);
    if (first) {
        first->GetStartDirection(t.x, t.y, t.z);
        t = t * -1.0;  // the start direction points back along the element
        t.z = 0.0;
        if (t.Length() < 1e-12)
            t = CVector(1, 0, 0);
        t.SetLength(1.0);
    }
    const CVector S0 = first ? Elem_StartPoint(*first) : P;
    const CVector left(-t.y, t.x, 0);
    const double toolD = tool.GetDiameter();
    const double h = std::fabs(z0 - L);
    double D = 0.0;
    const DescentMode mode = Descent(RA.GetText(), tool, std::fabs(P.z - z0), &D);
    const double rad = D * M_PI / 180.0;
    CGrElemTree moves;
    bool built = false;

    if (type == ENTRY_HELIX && std::fabs(D) >= GEOM_TOL) {
        bool percent = false;
        const double v = Path_Text_Number(V.GetText(), &percent);
        const double X = std::fabs(percent ? v * toolD / 100.0 : V.GetValue());
        // Smaller down to a quarter of the size asked for, each side of the start.
        for (double dia = X; !built && dia >= X * 0.25 - 1e-9 && dia >= GEOM_TOL; dia *= 0.8) {
            double perHalf = D;
            if (mode == SLOPE)
                perHalf = M_PI * dia * D / 100.0;
            else if (mode == ANGLE)
                perHalf = M_PI * dia * std::sin(rad);
            if (std::fabs(perHalf) < GEOM_TOL)
                break;
            for (int side : {1, -1}) {
                const CVector C = CVector(P.x, P.y, 0) + left * (side * dia / 2.0);
                const signed char s = side > 0 ? 1 : -1;
                if (!CircleInRoom(room, C, P, s))
                    continue;
                BuildTangentHelix(moves, P, C, s, z0, L, std::fabs(perHalf), plungeFeed);
                built = true;
                break;
            }
        }
    } else if ((type == ENTRY_RAMP_BEFORE || type == ENTRY_ZIGZAG) && std::fabs(D) >= GEOM_TOL) {
        // The ramp's length and slope as asked; its ways: the one asked for, against it, along
        // and against the pass's start, across it.
        double length = 0.0, perLength = 0.0;
        CVector asked(1, 0, 0);
        if (type == ENTRY_RAMP_BEFORE) {
            length = D;
            if (mode == SLOPE)
                length = (z0 - P.z) / std::sin(std::atan(D / 100.0));
            else if (mode == ANGLE)
                length = std::fabs(std::fabs(D) - 90.0) < GEOM_TOL ? 0.0 : (z0 - P.z) / std::tan(rad);
            length = std::fabs(length);
            perLength = length > GEOM_TOL ? h / length : 0.0;
            asked = IsAuto(V.GetText()) ? t : UnitAt(V.GetValue() * M_PI / 180.0);
        } else {
            bool percent = false;
            const double aa = Path_Text_Number(AA.GetText(), &percent);
            length = std::fabs(percent ? aa * toolD / 100.0 : AA.GetValue());
            double perLeg = D;
            if (mode == SLOPE)
                perLeg = D * length / 100.0;
            else if (mode == ANGLE)
                perLeg = std::sin(rad) * length;
            perLength = length > GEOM_TOL ? std::fabs(perLeg) / length : 0.0;
            asked = UnitAt(V.GetValue() * M_PI / 180.0);
        }
        const CVector ways[] = {asked, asked * -1.0, t, t * -1.0, left, left * -1.0};
        const CVector at = type == ENTRY_RAMP_BEFORE ? S0 : P;
        const double shortest = std::max(0.5, 0.25 * toolD);
        if (length >= GEOM_TOL && perLength > 1e-9) {
            // One straight ramp the whole length along one of the ways.
            if (type == ENTRY_RAMP_BEFORE)
                for (const CVector& w : ways) {
                    CSegment_type ramp(CVector(at.x, at.y, 0) + w * length, CVector(at.x, at.y, 0));
                    if (!room.HoldsMove(ramp))
                        continue;
                    Path_Set_Feed(moves, FALSE, nullptr, plungeFeed);
                    CVector R = at + w * length;
                    R.z = z0;
                    AddSegment(moves, R, CVector(at.x, at.y, L));
                    built = true;
                    break;
                }
            // Else legs back and forth at the same slope, as long as they fit.
            for (double leg = std::min(length, type == ENTRY_RAMP_BEFORE ? length / 2.0 : length);
                 !built && leg >= shortest; leg *= 0.7)
                for (const CVector& w : ways) {
                    CSegment_type way(CVector(at.x, at.y, 0), CVector(at.x, at.y, 0) + w * leg);
                    if (!room.HoldsMove(way))
                        continue;
                    BuildLegs(moves, CVector(at.x, at.y, z0), w, leg, z0, L, leg * perLength, plungeFeed);
                    built = true;
                    break;
                }
        }
    }
    if (!built) {
        DirectPlunge(moves, P, z0, L, plungeFeed);
        type = ENTRY_DIRECT;
    }
    MoveAll(moves, entry);
    ReachEntryStart(entry, P, z0, approachFeed);
    z = L;
    return type;
}
