#include "tools/HoleMillPhase.h"

#include <cmath>
#include <cstring>
#include <memory>

#include "base/CArchive.h"
#include "base/msgbox.h"
#include "base/strtable.h"
#include "contours/AxisOffset.h"
#include "contours/ChainUtil.h"
#include "contours/Profile.h"
#include "expressions/ParamLine.h"
#include "expressions/NumberText.h"
#include "expressions/RecordReaders.h"
#include "expressions/RecordText.h"
#include "geometry/ElemDistance.h"
#include "geometry/ElemRecords.h"
#include "geometry/Geometrie.h"
#include "geometry/GrElemTree.h"
#include "geometry/GraphicElem.h"
#include "geometry/Predicates.h"
#include "geometry/Segment_type.h"
#include "milling/OffsetTrim.h"
#include "milling/PathContext.h"
#include "tools/Cycles_percages.h"
#include "tools/RecordValues.h"
#include "tools/Tool.h"

namespace {

const StringTableRow kMillStrings[] = {
    {29394, "Spirale"},
    {29395, "Contournage"},
    {29396, "Suivi de Trajectoire"},
    {69, "Erreur: Le Diametre ne peut pas être à zero !"},
    {77, "Attention, Le diametre de l'helice de plongée est probablement trop petit."},
    {78, "Attention, Le Diametre de l'helice de remonté est probablement trop petit."},
    {79, "Attention, Le Diametre de l'helice de plongé est probablement trop grand."},
    {80, "Attention, le Diametre de l'helice de remontée est probablement trop grand."},
    {81, "ERREUR:L'outil est plus grand que le trou à contourner."},
};

void RegisterMillStrings()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    CString probe;
    for (const StringTableRow& row : kMillStrings)
        if (!AfxLoadString(row.id, probe))
            RegisterStringTableUtf8(nullptr, &row, 1);
}

CString Enc(const CFormulaValue& f)
{
    return Record_EncodeText(f.text);
}

CString I(int v)
{
    CString t;
    t.Format("%d", v);
    return t;
}

bool HasAnyOf(const CString& text, const char* set)
{
    return std::strpbrk(text.GetString(), set) != nullptr;
}

bool OnlyOf(const CString& text, const char* set)
{
    return std::strspn(text.GetString(), set) == static_cast<size_t>(text.GetLength());
}

} // namespace

CCycles_percage_phases_mill::CCycles_percage_phases_mill(CWnd* parent) : CCycles_percage_phases(IDD, parent)
{
    RegisterMillStrings();
    start_altitude = "0";
    lateral_passes = "auto";
    lateral_overlap = "1%";
    depth_passes.SetValue(1);
    side_allowance = "0";
    bottom_allowance = "0";
    entry_radius = "0";
    exit_radius = "0";
    overlap = "0";
    entry_angle = "0";
    plunge_value = "0";
    plunge_slope = "auto";
    helix_diameter = "Auto";
    rise_value = "0";
    rise_slope = "10";
    rapid_approach = "2";
    precision.SetValue(0.005);
}

CCycles_percage_phases_mill::~CCycles_percage_phases_mill()
{
    SetSweptProfile(nullptr);
}

void CCycles_percage_phases_mill::SetSweptProfile(CGrElemTree* profile)
{
    if (swept_profile && swept_profile != profile) {
        swept_profile->DeleteAll();
        delete swept_profile;
    }
    swept_profile = profile;
}

void CCycles_percage_phases_mill::SetSketchData(const BYTE* data, UINT size)
{
    if (!data || size == 0)
        sketch_data.clear();
    else
        sketch_data.assign(data, data + size);
}

void CCycles_percage_phases_mill::InitFromPrevious(int islandFlag, BYTE chamferFlag, const CFormulaValue& diam,
                                                   const CFormulaValue& dep, const CFormulaValue& altitude)
{
    island = islandFlag;
    chamfer = chamferFlag;
    diameter = diam;
    depth = dep;
    start_altitude = altitude;
}

void CCycles_percage_phases_mill::CopyFrom(const CCycles_percage_phases& base)
{
    const auto* o = dynamic_cast<const CCycles_percage_phases_mill*>(&base);
    if (!o || o == this)
        return;
    cycle_type = o->cycle_type;
    diameter = o->diameter;
    depth = o->depth;
    start_altitude = o->start_altitude;
    type = o->type;
    correction = o->correction;
    direction = o->direction;
    feed_modulation = o->feed_modulation;
    entry_type = o->entry_type;
    lateral_passes = o->lateral_passes;
    lateral_overlap = o->lateral_overlap;
    depth_pass_type = o->depth_pass_type;
    lateral_pass_type = o->lateral_pass_type;
    depth_passes = o->depth_passes;
    side_allowance = o->side_allowance;
    bottom_allowance = o->bottom_allowance;
    entry_radius = o->entry_radius;
    exit_radius = o->exit_radius;
    overlap = o->overlap;
    entry_angle = o->entry_angle;
    plunge_type = o->plunge_type;
    rise_type = o->rise_type;
    plunge_value = o->plunge_value;
    plunge_slope = o->plunge_slope;
    helix_diameter = o->helix_diameter;
    rise_value = o->rise_value;
    rise_slope = o->rise_slope;
    rapid_approach = o->rapid_approach;
    island = o->island;
    plunge_value_type = o->plunge_value_type;
    rise_value_type = o->rise_value_type;
    chamfer = o->chamfer;
    type_name = o->type_name;
    if (o->swept_profile) {
        CGrElemTree* copy = new CGrElemTree;
        POSITION pos = o->swept_profile->GetHeadPosition();
        while (pos)
            if (CGraphicElem* e = o->swept_profile->GetNext(pos))
                copy->AddTail(e->Clone());
        SetSweptProfile(copy);
    } else {
        SetSweptProfile(nullptr);
    }
    sketch_data = o->sketch_data;
    precision = o->precision;
}

double CCycles_percage_phases_mill::GetDepth(const CTool* tool, double a, double b) const
{
    if (!tool)
        return 0;
    if (swept_profile)
        return GetProfileDepth(tool);
    CString t = depth.text;
    CString n;
    n.Format("%lf", tool->GetDiameter());
    t.Replace("$tooldiam", n.GetString());
    n.Format("%lf", a);
    t.Replace("$diam", n.GetString());
    n.Format("%lf", b);
    t.Replace("$depth", n.GetString());
    CFormulaValue f;
    f = t.GetString();
    const double d = f.GetValue();
    const double w = Drill_Eval_Formula_For_Hole(tool, diameter, a, b);
    return std::fabs(Tool_Height_At_Diameter(w, -d, *tool));
}

void CCycles_percage_phases_mill::GetRadialRange(double& smallest, double& largest) const
{
    smallest = 999999999999.0;
    largest = -999999999999.0;
    if (!swept_profile)
        return;
    CSegment_type axis(CVector(0, 999999999999.0, 0), CVector(0, -999999999999.0, 0));
    const CVector a(0, 999999999999.0, 0), b(0, -999999999999.0, 0);
    POSITION pos = swept_profile->GetHeadPosition();
    while (pos) {
        CGraphicElem* e = swept_profile->GetNext(pos);
        if (!e)
            continue;
        const double d = Elem_Distance(*e, axis, nullptr);
        if (d < smallest)
            smallest = d;
        CGeometrie* g = dynamic_cast<CGeometrie*>(e);
        if (!g)
            continue;
        // The end of the element nearest to the axis line.
        CVector s, t;
        g->GetStartPoint(s.x, s.y, s.z);
        g->GetEndPoint(t.x, t.y, t.z);
        const double ds = DistPointLine3D(s, a, b), dt = DistPointLine3D(t, a, b);
        const double far = ds <= dt ? ds : dt;
        if (far > largest)
            largest = far;
    }
}

namespace {

// The points where the elements of the profile meet the line of the segment, on the
// elements, in element order.
std::vector<CVector> ProfileCrossings(CProfile& p, CSegment_type& line)
{
    std::vector<CVector> on;
    for (POSITION pos = p.GetHeadPosition(); pos;) {
        CGeometrie* e = AsGeom(p.GetNext(pos));
        if (!e)
            continue;
        for (const CVector& h : ElemHits(*e, line))
            if (e->IsPointOn(&h, 1, GEOM_TOL))
                on.push_back(h);
    }
    return on;
}

}  // namespace

CProfile* CCycles_percage_phases_mill::ToolCentreProfile(const CTool* tool, double* cornerRadius) const
{
    const double R = tool ? tool->GetDiameter() / 2.0 : 0.0;
    const double rc = tool ? tool->GetCornerRadius() : 0.0;
    *cornerRadius = rc;
    if (!swept_profile)
        return nullptr;
    CProfileList chains;
    Chain_Offset_Uniform(chains, 1, rc, PATH_NO_CORNER_LIMIT, *swept_profile);
    if (chains.IsEmpty())
        return nullptr;
    CProfile* p = chains.RemoveHead();
    while (!chains.IsEmpty())
        delete chains.RemoveHead();
    if (std::fabs(R - rc) >= 0.0005) {
        if (island)
            p->Reverse();
        Profile_Axis_Offset(*p, true, 0, 1, (island ? 1.0 : -1.0) * (R - rc));
    }
    if (p->IsEmpty()) {
        delete p;
        return nullptr;
    }
    p->ComputeBox();
    return p;
}

double CCycles_percage_phases_mill::GetToolRadiusAt(const CTool* tool, double atDepth) const
{
    double rc = 0;
    std::unique_ptr<CProfile> p(ToolCentreProfile(tool, &rc));
    if (!p)
        return 0;
    CVector mn, mx;
    p->GetBox(&mn, &mx);
    const double h = atDepth + rc;
    if (h < mn.y - 0.0005 || h > mx.y + 0.0005)
        return 0;
    CSegment_type scan(CVector(mn.x - 1, h, 0), CVector(mx.x + 1, h, 0));
    double x = island ? mn.x : mx.x;
    for (const CVector& q : ProfileCrossings(*p, scan))
        if (island ? q.x > x : q.x < x)
            x = q.x;
    return x < 0 ? 0 : x;
}

double CCycles_percage_phases_mill::GetProfileDepth(const CTool* tool) const
{
    double rc = 0;
    std::unique_ptr<CProfile> p(ToolCentreProfile(tool, &rc));
    if (!p)
        return 0;
    CVector mn, mx;
    p->GetBox(&mn, &mx);
    if (mn.x > 0.0005)
        return mn.y;
    CSegment_type axis(CVector(0, mx.y + 1, 0), CVector(0, mn.y - 1, 0));
    // The last crossing in the profile's order.
    const std::vector<CVector> crossings = ProfileCrossings(*p, axis);
    const double y = crossings.empty() ? (island ? mn.y : mx.y) : crossings.back().y;
    return y - rc;
}

int CCycles_percage_phases_mill::CheckPhase(const CTool* tool)
{
    RegisterMillStrings();
    const double r = tool ? tool->GetDiameter() / 2.0 : 0.0;
    const double D = diameter.GetValue();
    double Dmin = D, Dmax = D;
    if (swept_profile)
        GetRadialRange(Dmin, Dmax);
    const CString& dt = diameter.text;
    if (dt.Find("$diam") < 0 && dt.Find("$depth") < 0 && dt.Find("$tooldiam") < 0) {
        if (std::fabs(D) < 0.0005) {
            AfxMessageBox(LoadString(69).GetString());
            return -1;
        }
        if (!island && 2 * r > D) {
            AfxMessageBox(LoadString(81).GetString());
            return -1;
        }
    }
    const double c = Drill_Eval_Formula(tool, nullptr, plunge_value);
    if (plunge_type == 1 && plunge_value_type == 0) {
        if (island && 2 * c - r < Dmax)
            AfxMessageBox(LoadString(77).GetString());
        else if (!island && 2 * c + r > Dmin)
            AfxMessageBox(LoadString(79).GetString());
    }
    if (rise_type == 1 && OnlyOf(rise_value.text, "0123456789.,")) {
        const double u = rise_value.GetValue();
        if (island && u - r < Dmax)
            AfxMessageBox(LoadString(78).GetString());
        else if (!island && u + r > Dmin)
            AfxMessageBox(LoadString(80).GetString());
    }
    return 0;
}

namespace {

// A swept profile that the offset code can work on: every element within the coordinates a
// drawing holds (no NaN, no infinity, nothing near 1e12 and beyond), and some length. Elements
// of no length (which have no direction for the offset) are taken out.
bool SweptProfileHolds(CGrElemTree& profile)
{
    double length = 0;
    int count = 0;
    for (POSITION pos = profile.GetHeadPosition(); pos;) {
        const POSITION at = pos;
        CGraphicElem* e = profile.GetNext(pos);
        if (!e)
            continue;
        ++count;
        CVector lo, hi;
        e->GetLocalBox(&lo, &hi);
        for (double c : {lo.x, lo.y, lo.z, hi.x, hi.y, hi.z})
            if (!(std::fabs(c) < GEOM_UNSET))
                return false;
        if (auto* g = dynamic_cast<CGeometrie*>(e)) {
            const double l = g->ComputeLength();
            if (!std::isfinite(l))
                return false;
            if (l <= 1e-9) {
                profile.RemoveAt(at);
                delete e;
                continue;
            }
            length += l;
        }
    }
    return count == 0 || length > GEOM_TOL;
}

}  // namespace

void CCycles_percage_phases_mill::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        auto line = [&](const CString& s) { ar.WriteString(s + "\n"); };
        line(" <PHASE_CONTOURNAGE>");
        line(" <version = \"1.5\"/>");
        line("  <TYPE = \"" + I(type) + "\", DIAM=\"" + Enc(diameter) + "\", DEPTH=\"" + Enc(depth) + "\", ALT=\"" +
             Enc(start_altitude) + "\", ISLAND=\"" + I(island) + "\"/>");
        line("  <MACH_DIR= \"" + I(direction) + "\", MACH_CORR=\"" + I(correction) + "\", MACH_FEED_MODULATION=\"" +
             I(feed_modulation) + "\", MACH_ENTRY_TYPE=\"" + I(entry_type) + "\"/>");
        line("  <PROF_PASS_TYPE= \"" + I(depth_pass_type) + "\", DOWN_TYPE=\"" + I(plunge_type) + "\", UP_TYPE=\"" +
             I(rise_type) + "\", DOWN_DIST_TYPE=\"" + I(plunge_value_type) + "\", UP_DIST_TYPE=\"" +
             I(rise_value_type) + "\", LAT_PROF_PASS_TYPE=\"" + I(lateral_pass_type) + "\"/>");
        line("  <LAT_PASS_NB= \"" + Enc(lateral_passes) + "\", LAT_PASS_VALUE=\"" + Enc(lateral_overlap) +
             "\", LAT_OFFSET=\"" + Enc(side_allowance) + "\"/>");
        line("  <PROF_PASS=\"" + Enc(depth_passes) + "\", PROF_OFFSET=\"" + Enc(bottom_allowance) +
             "\", RAPID_APPROACH=\"" + Enc(rapid_approach) + "\"/>");
        line("  <DOWN_DIAM=\"" + Enc(plunge_value) + "\", DOWN_ANGLE=\"" + Enc(plunge_slope) + "\", UP_DIAM=\"" +
             Enc(rise_value) + "\", UP_ANGLE=\"" + Enc(rise_slope) + "\", HELIC_DIAM=\"" + Enc(helix_diameter) +
             "\"\"/>");
        line("  <R_IN=\"" + Enc(entry_radius) + "\", R_OUT=\"" + Enc(exit_radius) + "\", OVERLAP=\"" + Enc(overlap) +
             "\", ENTRY_ANGLE=\"" + Enc(entry_angle) + "\", Precision=\"" + Enc(precision) + "\"/>");
        if (swept_profile) {
            line(" <SWEPT_PROFILE version=\"1.0\" />");
            POSITION pos = swept_profile->GetHeadPosition();
            while (pos)
                if (CGraphicElem* e = swept_profile->GetNext(pos))
                    e->Serialize(ar);
            line(" </SWEPT_PROFILE>");
        }
        if (!sketch_data.empty()) {
            line(" <PARAMETRICS_DATA version=\"1.0\">");
            const UINT n = static_cast<UINT>(sketch_data.size());
            const BYTE len[4] = {static_cast<BYTE>(n & 0xFF), static_cast<BYTE>((n >> 8) & 0xFF),
                                 static_cast<BYTE>((n >> 16) & 0xFF), static_cast<BYTE>((n >> 24) & 0xFF)};
            ar.Write(len, 4);
            ar.Write(sketch_data.data(), n);
            line("\n </PARAMETRICS_DATA>");
        }
        line(" </PHASE_CONTOURNAGE>");
        return;
    }

    double version = 0;
    CString q[8];
    CString raw, L, V;
    auto set = [&](CFormulaValue& f, int i) { f = q[i].GetString(); };
    while (ar.ReadString(raw)) {
        if (!Split_Param_Line(raw.GetString(), L, V))
            continue;
        auto texts = [&]() { Read_Record_Texts(raw.GetString(), L.GetString(), q, 8); };
        if (raw.Find("<version") >= 0) {
            Read_Double(L.GetString(), version);
        } else if (raw.Find("<TYPE") >= 0) {
            texts();
            // A type outside the three paths reads as the spiral.
            type = Record_IntInRange(CAtoi(q[0].GetString()), 0, 2, 0);
            set(diameter, 1);
            set(depth, 2);
            set(start_altitude, 3);
            island = CAtoi(q[4].GetString());
            RegisterMillStrings();
            type_name = LoadString(static_cast<UINT>(29394 + type));
            chamfer = cycle_type == 10 ? 1 : 0;
            if (chamfer && version < 1.5)
                depth.SetValue(depth.GetValue() - diameter.GetValue());
        } else if (raw.Find("<MACH_DIR") >= 0) {
            texts();
            direction = CAtoi(q[0].GetString());
            correction = CAtoi(q[1].GetString());
            feed_modulation = CAtoi(q[2].GetString());
            entry_type = CAtoi(q[3].GetString());
        } else if (raw.Find("<PROF_PASS_TYPE") >= 0) {
            texts();
            depth_pass_type = CAtoi(q[0].GetString());
            plunge_type = CAtoi(q[1].GetString());
            rise_type = CAtoi(q[2].GetString());
            plunge_value_type = CAtoi(q[3].GetString());
            rise_value_type = CAtoi(q[4].GetString());
            lateral_pass_type = version > 1.1 ? CAtoi(q[5].GetString()) : 0;
        } else if (raw.Find("<LAT_PASS_NB") >= 0) {
            texts();
            set(lateral_passes, 0);
            set(lateral_overlap, 1);
            set(side_allowance, 2);
        } else if (raw.Find("<PROF_PASS") >= 0) {
            texts();
            set(depth_passes, 0);
            set(bottom_allowance, 1);
            set(rapid_approach, 2);
        } else if (raw.Find("<DOWN_DIAM") >= 0) {
            texts();
            set(plunge_value, 0);
            set(plunge_slope, 1);
            set(rise_value, 2);
            set(rise_slope, 3);
            if (version < 1.5 && !HasAnyOf(plunge_value.text, "0123456789.,")) {
                plunge_value.SetValue(0);
                plunge_value_type = 1;
            }
            if (version < 1.1) {
                for (CFormulaValue* slope : {&plunge_slope, &rise_slope})
                    if (HasAnyOf(slope->text, "0123456789.,") && slope->text.Find('\xB0') < 0)
                        *slope = (slope->text + "\xB0").GetString();
            }
            if (version > 1.3)
                set(helix_diameter, 4);
            else
                helix_diameter = "Auto";
        } else if (raw.Find("<R_IN") >= 0) {
            texts();
            set(entry_radius, 0);
            set(exit_radius, 1);
            set(overlap, 2);
            set(entry_angle, 3);
            precision.SetValue(0.005);
            if (version > 1.2)
                set(precision, 4);
        } else if (raw.Find("<SWEPT_PROFILE") >= 0) {
            SetSweptProfile(new CGrElemTree);
            const bool damaged = ReadElemList(ar, swept_profile, "</SWEPT_PROFILE>") == ELEMLIST_BAD_RECORD;
            if (!SweptProfileHolds(*swept_profile)) {
                // Nothing of it is kept: the offset code would work on it. What a damaged list
                // read before its bad record is checked the same way.
                SetSweptProfile(nullptr);
                Record_SetFailed();
            } else if (damaged) {
                Record_SetFailed();
            }
        } else if (raw.Find("<PARAMETRICS_DATA") >= 0) {
            BYTE len[4] = {0, 0, 0, 0};
            sketch_data.clear();
            if (ar.Read(len, 4) != 4) {
                Record_SetFailed();
                continue;
            }
            const ULONGLONG n = static_cast<ULONGLONG>(len[0]) | (static_cast<ULONGLONG>(len[1]) << 8) |
                                (static_cast<ULONGLONG>(len[2]) << 16) | (static_cast<ULONGLONG>(len[3]) << 24);
            // A size beyond what the file still holds is a damaged block: nothing is kept.
            if (n > ar.GetBytesLeft()) {
                Record_SetFailed();
                continue;
            }
            sketch_data.resize(static_cast<size_t>(n));
            if (n && ar.Read(sketch_data.data(), static_cast<UINT>(n)) != n) {
                sketch_data.clear();
                Record_SetFailed();
                continue;
            }
            CString rest;
            ar.ReadString(rest);
        } else if (raw.Find("</PHASE_CONTOURNAGE>") >= 0) {
            break;
        }
    }
}
