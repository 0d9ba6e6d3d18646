// Helpers of the opening-sequence tests: machinings on a document tool table, their passes,
// and a one-line description of every record of a path list.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "geometry/Goto_IJK_type.h"
#include "geometry/Goto_type.h"
#include "geometry/PolylineIJK_type.h"
#include "geometry/Referentiel.h"
#include "geometry/Tech_infos_type.h"
#include "operations/tests/OperationTestKind.h"
#include "operations/tests/TestDocument.h"
#include "tools/Cycles_fraisage.h"
#include "tools/Cycles_percages.h"
#include "tools/DefUsi.h"
#include "tools/Tool.h"
#include "tools/ToolList.h"

// "x" or "-" for an unset coordinate, three decimals.
inline std::string Coord(double v)
{
    if (IsEqual(v, GEOM_UNSET))
        return "-";
    char b[32];
    std::snprintf(b, sizeof b, "%.3f", std::fabs(v) < 5e-4 ? 0.0 : v);
    return b;
}

inline std::string Triple(const CVector& p)
{
    return Coord(p.x) + " " + Coord(p.y) + " " + Coord(p.z);
}

inline std::string FrameName(const CReferentiel* r)
{
    return r ? std::string(r->GetDefinition().m_Name.GetString()) : std::string("-");
}

// One record: T<kind> [values], M<type> x y z, J<type> x y z (with the tool axis), P<value>
// (a polyline with tool axes).
inline std::string Describe(CGraphicElem* e)
{
    switch (e->GetType()) {
    case 5: {
        auto* t = static_cast<CTech_infos_type*>(e);
        const int k = t->GetKind();
        std::string s = "T" + std::to_string(k);
        if (k == 27 || k == 28 || k == 37)
            s += " " + FrameName(t->GetLinkedFrame());
        else if (k == 14)
            s += " " + Coord(t->GetPosition().x) + " " + Coord(t->GetPosition().y);
        else if (k == 26)
            s += " " + Coord(t->GetValue()) + " " + Triple(t->GetPosition());
        return s;
    }
    case 7:
    case 12: {
        auto* g = static_cast<CGoto_type*>(e);
        std::string s = (e->GetType() == 12 ? "J" : "M") + std::to_string(g->GetMoveType()) + " " + Triple(g->GetProgrammed());
        if (g->GetSpeed() != 0.0)
            s += " feed";
        return s;
    }
    case 11:
        return "P" + std::to_string(static_cast<CPolylineIJK_type*>(e)->GetInterpolation());
    default:
        return "E" + std::to_string(e->GetType());
    }
}

inline std::vector<std::string> Describe(CGrElemTree& list)
{
    std::vector<std::string> out;
    for (POSITION pos = list.GetHeadPosition(); pos;)
        out.push_back(Describe(list.GetNext(pos)));
    return out;
}

// The document tool table holds tools of the given diameters.
struct ToolTable {
    explicit ToolTable(std::initializer_list<double> diameters)
    {
        Tool_DocumentList().DeleteTools();
        for (double d : diameters) {
            CTool* t = new CTool;
            t->Family = 1;
            t->diameter.SetValue(d);
            Tool_DocumentList().AddTail(t);
        }
    }
    ~ToolTable() { Tool_DocumentList().DeleteTools(); }
};

// A machining on its own geometry item's record, with a milling page (or the given page), a
// tool and passes that start at `first` (in its work plane) and end at `last`.
inline CTestOperation* MakeMachining(CTestDocument& doc, CTestOperation*& item, int tool, const CVector& first,
                                     const CVector& last, int kind = 5, CCyclesUsi* page = nullptr,
                                     CReferentiel* plane = nullptr)
{
    item = new CTestOperation(static_cast<int>(doc.usinages.GetCount()) + 1, kind);
    item->attributes.SetReferential(plane);
    doc.Add(item);
    CDefUsi* def = new CDefUsi;
    def->cycle = page ? page : new CCycles_fraisage(nullptr, 0, nullptr, 0.0, 0.0);
    def->tool_index = tool;
    auto* m = static_cast<CTestOperation*>(item->NewMachining(def, 1));
    m->strategy = 0;
    m->attributes.SetReferential(plane);
    m->path->AddTail(new CTech_infos_type(TECH_FEED, 500.0));
    m->path->AddTail(new CGoto_type(0, first.x, first.y, first.z, 500.0));
    m->path->AddTail(new CGoto_type(0, last.x, last.y, last.z, 500.0));
    doc.Add(m);
    return m;
}

// A work plane of that name turned by the matrix, with optional safety positions.
inline void SetupPlane(CReferentiel& r, const char* name, const CMatrix44& placement)
{
    r.GetDefinition().m_Name = name;
    r.SetPlacement(placement);
}

inline void SetSafety(CFormulaValue v[3], int& use, const CVector& p)
{
    use = 1;
    v[0].SetValue(p.x);
    v[1].SetValue(p.y);
    v[2].SetValue(p.z);
}
