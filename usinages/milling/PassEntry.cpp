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
    const POSITION attackEnd = FindRecord(pass, TECH_BLOCK_END);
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
    const double h = std::fabs(P.z - z);
    DescentMode mode = LENGTH;
    double D = 0.0;
    if (raText.Find('%') >= 0) {
        mode = SLOPE;
        D = TextValue(raText) * h / 100.0;
    } else if (!HasNumberChars(raText)) {
        mode = ANGLE;
        D = tool.cut_conditions.z_angle.GetValue();
    } else {
        mode = raText.Find(DEGREE_SIGN) >= 0 ? ANGLE : LENGTH;
        D = TextValue(raText);
    }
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
        const POSITION to = FindRecord(pass, TECH_EXIT_BEGIN, from);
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
        const int rounds = hz > d && vPercent && vNumber == 100.0
            ? static_cast<int>(std::ceil(hz / d))
            : 1;
        CGrElemTree copies;
        bool firstCopy = true;
        for (int r = 0; r < rounds; ++r)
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
        Path_Ramp_Start(copies, static_cast<BYTE>(shape), nullptr, vText, z, z - P.z);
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
