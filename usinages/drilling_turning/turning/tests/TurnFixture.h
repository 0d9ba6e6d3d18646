// A turning operation on a test profile with one turning definition and the document tool,
// the path read back in machine axes, and distances measured with code of the tests' own.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "drilling_turning/turning/TurningPath.h"
#include "geometry/Arc_type.h"
#include "geometry/Segment_type.h"
#include "geometry/Tech_infos_type.h"
#include "operations/ProfilsUser.h"
#include "operations/Strategies.h"
#include "tools/Cycles_tournage.h"
#include "tools/DefUsi.h"
#include "tools/Tool.h"
#include "tools/ToolList.h"

// One element of a path: a record (kind >= 0, value) or a move (kind -1 segment, -2 arc) with
// its ends, and for an arc its centre and radius, all in machine axes (X radius, Z axial).
struct TurnStep {
    int kind;
    double value;
    CVector a, b, centre;
    double radius;
    CVector middle;
};

inline std::vector<TurnStep> TurnSteps(const CGrElemTree& path)
{
    std::vector<TurnStep> out;
    for (POSITION pos = path.GetHeadPosition(); pos;) {
        CGraphicElem* e = path.GetNext(pos);
        if (auto* r = dynamic_cast<CTech_infos_type*>(e)) {
            out.push_back({r->GetKind(), r->GetValue(), {}, {}, {}, 0, {}});
        } else if (auto* s = dynamic_cast<CSegment_type*>(e)) {
            out.push_back({-1, 0, s->GetStart(), s->GetEnd(), {}, 0, {}});
        } else if (auto* c = dynamic_cast<CArc_type*>(e)) {
            // The circle through start, middle and end, computed here in the turning plane.
            const CVector a(c->GetStart().z, c->GetStart().x, 0), m(c->GetMiddle().z, c->GetMiddle().x, 0),
                b(c->GetEnd().z, c->GetEnd().x, 0);
            const double d = 2 * (a.x * (m.y - b.y) + m.x * (b.y - a.y) + b.x * (a.y - m.y));
            CVector centre = a;
            if (std::fabs(d) > 1e-12) {
                const double a2 = a.x * a.x + a.y * a.y, m2 = m.x * m.x + m.y * m.y, b2 = b.x * b.x + b.y * b.y;
                centre = CVector((a2 * (m.y - b.y) + m2 * (b.y - a.y) + b2 * (a.y - m.y)) / d,
                                 (a2 * (b.x - m.x) + m2 * (a.x - b.x) + b2 * (m.x - a.x)) / d, 0);
            }
            TurnStep step{-2, 0, c->GetStart(), c->GetEnd(), CVector(centre.y, 0, centre.x),
                          std::hypot(a.x - centre.x, a.y - centre.y), c->GetMiddle()};
            out.push_back(step);
        }
    }
    return out;
}

inline std::vector<TurnStep> TurnMovesOf(const std::vector<TurnStep>& steps)
{
    std::vector<TurnStep> out;
    for (const TurnStep& s : steps)
        if (s.kind < 0)
            out.push_back(s);
    return out;
}

// A point of the turning plane (x axial, y radial) from machine axes.
inline CVector FromMachine(const CVector& p)
{
    return CVector(p.z, p.x, p.y);
}

// Points along a move of the path, in the turning plane, from its own ends and centre.
inline std::vector<CVector> SampleMove(const TurnStep& s, int n = 48)
{
    std::vector<CVector> pts;
    const CVector a = FromMachine(s.a), b = FromMachine(s.b);
    if (s.kind == -1) {
        for (int i = 0; i <= n; ++i)
            pts.push_back(a + (b - a) * (static_cast<double>(i) / n));
        return pts;
    }
    const CVector c = FromMachine(s.centre);
    const CVector m = FromMachine(s.middle);
    const double r = std::hypot(a.x - c.x, a.y - c.y);
    const double a0 = std::atan2(a.y - c.y, a.x - c.x), a1 = std::atan2(b.y - c.y, b.x - c.x);
    const double am = std::atan2(m.y - c.y, m.x - c.x);
    // The way round that passes the middle point.
    auto norm = [](double x) {
        while (x < 0)
            x += 2 * M_PI;
        while (x >= 2 * M_PI)
            x -= 2 * M_PI;
        return x;
    };
    double sweep = norm(a1 - a0);
    if (norm(am - a0) > sweep)
        sweep -= 2 * M_PI;
    for (int i = 0; i <= n; ++i) {
        const double t = a0 + sweep * i / n;
        pts.push_back(CVector(c.x + r * std::cos(t), c.y + r * std::sin(t), 0));
    }
    return pts;
}

inline double DistPointSegment(const CVector& p, const CVector& a, const CVector& b)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double L2 = dx * dx + dy * dy;
    double t = L2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / L2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// A profile element drawn in the turning plane (x along the axis, y the radius), kept as a
// turning profile keeps its elements: in machine axes (X the radius, Z along the axis).
inline CGeometrie* TurnStored(CGeometrie* g)
{
    g->RotateAxes();
    return g;
}

class TurnFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        Tool_DocumentList().DeleteTools();
        tool = new CTool;
        tool->Family = TOOL_FAMILY_TURN;
        tool->type = 4;  // round insert
        tool->diameter.SetValue(0.8);
        tool->cor_radius.SetValue(1);
        tool->cor_radius2.SetValue(2);
        tool->cut_conditions.spindle.SetValue(1200);
        tool->cut_conditions.cut_speed.SetValue(180);
        tool->cut_conditions.DSD.SetValue(1.5);
        tool->cut_conditions.sens = 1;
        const double feeds[10] = {0, 200, 100, 300, 50, 400, 60, 70, 80, 0};
        for (int i = 0; i < 10; ++i)
            tool->cut_conditions.feed_values[i] = feeds[i];
        Tool_DocumentList().AddTail(tool);

        definition = new CDefUsi;
        cycle = new CCycles_tournage;
        definition->SetCycle(cycle);
        definition->CreateStrategies(1);
        definition->tool_index = 0;
        cycle->side = 0;
        cycle->direction = 0;
        cycle->pass_count = 1;
        cycle->OFFSETX.SetValue(0);
        cycle->OFFSETZ.SetValue(0);
        cycle->Z_PROF_PASS = "0.5";
        cycle->CORRECTOR = 1;
        cycle->Coupant = 0;
        cycle->approach_type = 3;
        cycle->approach_x.SetValue(2);
        cycle->approach2_type = 0;  // "Aucun"
        cycle->retract_type = 3;
        cycle->retract_x.SetValue(2);
        cycle->retract2_type = 0;  // "Aucun"
        cycle->retract_order = 2;
        op = new CProfils_user(1);
        op->strategy = 3;
        op->SetDefUsi(definition);
    }
    void TearDown() override
    {
        DeleteElems(&path);
        DeleteElems(&alternate);
        op->SetDefUsi(nullptr);
        delete op;
        delete definition;
        Tool_DocumentList().DeleteTools();
    }
    // The profile through the points (segments).
    void Profile(const std::vector<CVector>& pts)
    {
        for (size_t i = 1; i < pts.size(); ++i)
            op->machinedGeometry->AddTail(TurnStored(new CSegment_type(pts[i - 1], pts[i])));
    }
    std::vector<TurnStep> Run()
    {
        DeleteElems(&path);
        Turning_Path(*op, path);
        return TurnSteps(path);
    }

    CTool* tool = nullptr;
    CDefUsi* definition = nullptr;
    CCycles_tournage* cycle = nullptr;
    CProfils_user* op = nullptr;
    CGrElemTree path;
    CGrElemTree alternate;
};
