// A hole set on a test document with one drilling definition and the document tool D8, and
// a readable trace of a computed path.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/CArchive.h"
#include "base/CFile.h"
#include "drilling_turning/holes/Percage_dialog.h"
#include "drilling_turning/holes/Percages.h"
#include "geometry/Segment_type.h"
#include "geometry/Spline_type.h"
#include "geometry/Tech_infos_type.h"
#include "operations/tests/TestDocument.h"
#include "tools/Cycles_percages.h"
#include "tools/DefUsi.h"
#include "tools/DrillPhase.h"
#include "tools/HoleMillPhase.h"
#include "tools/Tool.h"
#include "tools/ToolList.h"

// The test document; it deletes the operations added to it, the machinings first (they
// share their hole set's record).
class CHoleTestDocument : public CTestDocument {
public:
    // Switches off the base class's ownership flag, because the destructor below deletes the
    // operations in its own order.
    CHoleTestDocument() { ownsOperations = false; }
    ~CHoleTestDocument() override
    {
        std::vector<COneUsinage*> sets;
        for (POSITION pos = usinages.GetHeadPosition(); pos;) {
            // GetNext moves pos on before op is deleted, and the list node itself stays, so the
            // walk remains valid.
            COneUsinage* op = usinages.GetNext(pos);
            if (op->IsGeometryItem())
                sets.push_back(op);
            else
                delete op;
        }
        for (COneUsinage* op : sets)
            delete op;
        // RemoveAll drops only the pointers, which are dangling by now, so that the base
        // destructor finds both lists empty.
        usinages.RemoveAll();
        order.RemoveAll();
    }
    // The document takes ownership: its destructor deletes the item after the machinings.
    void AddGeometryItem(COneUsinage* op) { usinages.AddTail(op); }
};

// What an object's Serialize writes.
template <class T>
std::string ArchiveText(T& object)
{
    CMemFile m;
    {
        // The archive buffers its output, so it is closed and destroyed in this inner block before
        // the file's length is read.
        CArchive ar(&m, CArchive::store);
        object.Serialize(ar);
        ar.Close();
    }
    std::string out(static_cast<size_t>(m.GetLength()), '\0');
    // Writing left the position at the end; without the rewind, Read would return nothing.
    m.SeekToBegin();
    m.Read(out.data(), static_cast<UINT>(out.size()));
    return out;
}

// One element of a path: a move (kind -1, its end), an arc-form move (kind -2) or a record.
struct PathStep {
    int kind;
    CVector start, end;
    // A record's value; 0 for moves. A record has its one position as both start and end.
    double value;
};

// Keeps the list's order. A null list gives an empty trace, and elements that are neither records
// nor geometry are skipped.
inline std::vector<PathStep> Trace(const CGrElemTree* list)
{
    std::vector<PathStep> out;
    if (!list)
        return out;
    for (POSITION pos = list->GetHeadPosition(); pos;) {
        CGraphicElem* e = list->GetNext(pos);
        if (auto* r = dynamic_cast<CTech_infos_type*>(e)) {
            out.push_back({r->GetKind(), r->GetPosition(), r->GetPosition(), r->GetValue()});
        } else if (auto* g = dynamic_cast<CGeometrie*>(e)) {
            // Only the end points are kept, so the shape between them is lost; tests that need it
            // sample the elements themselves.
            PathStep s{dynamic_cast<CSpline_type*>(e) ? -2 : -1, {}, {}, 0};
            g->GetStartPoint(s.start.x, s.start.y, s.start.z);
            g->GetEndPoint(s.end.x, s.end.y, s.end.z);
            out.push_back(s);
        }
    }
    return out;
}

// The records of the kinds given, as "kind(value)" joined by blanks.
inline std::string Records(const std::vector<PathStep>& steps, std::initializer_list<int> kinds)
{
    // The result follows the order of the path, not that of kinds: steps 9, -1, 11 with value 0
    // and kinds {11, 9} give "9(0) 11(0)". No match gives an empty string.
    std::string s;
    for (const PathStep& p : steps)
        for (int k : kinds)
            if (p.kind == k) {
                if (!s.empty())
                    s += " ";
                char buf[64];
                std::snprintf(buf, sizeof buf, "%d(%g)", p.kind, p.value);
                s += buf;
            }
    return s;
}

// The spindle and feeds of the test tools.
inline void SetTestCutConditions(CTool& t)
{
    // Every feed below has a different value, so a feed found in a trace points to one kind.
    t.cut_conditions.spindle.SetValue(1000);
    t.cut_conditions.sens = 1;
    t.cut_conditions.feed_values[FEED_RAPID] = 0;
    t.cut_conditions.feed_values[FEED_WORK] = 200;
    t.cut_conditions.feed_values[FEED_APPROACH] = 100;
    t.cut_conditions.feed_values[FEED_RETRACT] = 300;
    t.cut_conditions.feed_values[FEED_PLUNGE] = 50;
    t.cut_conditions.feed_values[FEED_RISE] = 400;
    t.cut_conditions.feed_values[FEED_STEPOVER] = 60;
}

// SetUp builds the tool, the hole set and an empty cycle. A test then adds holes and phases, and
// calls Machine() last, since it computes from what has been added so far.
class HoleFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The tool list is global, so tools left by another test would shift the index used by the
        // definition.
        Tool_DocumentList().DeleteTools();
        CTool* t = new CTool;
        t->Family = TOOL_FAMILY_DRILL;
        t->type = 1;
        t->diameter.SetValue(8);
        t->end_angle.SetValue(118);
        SetTestCutConditions(*t);
        t->cut_conditions.DSD.SetValue(4);
        tool = t;
        Tool_DocumentList().AddTail(t);
        record = new CPercage_dialog;
        // Moves the holes by (100, 50): a hole entered at (40, 0, 0) is machined at X 140, Y 50.
        record->SetReferences(0, 100, 50, 0, 0);
        set = new CPercages(1, record);
        doc.AddGeometryItem(set);
        definition = new CDefUsi;
        cycle = new CCycles_percages;
        definition->SetCycle(cycle);
        // Index 0 is the tool added above; a test that wants another tool empties the list and
        // adds its own first.
        definition->tool_index = 0;
        cycle->cycle_type = 1;
        cycle->approach_distance.SetValue(2);
        cycle->approach_distance_type = 0;
    }
    void TearDown() override
    {
        Tool_DocumentList().DeleteTools();
        // The cycle was handed to the definition and is not deleted here; the hole set is left to
        // doc, which is destroyed after TearDown.
        delete definition;
    }

    // Coordinates are relative to the references set in SetUp.
    void Hole(double x, double y, double z, double diam = 0, double depth = 0)
    {
        auto* p = new CPosition;
        p->point = CVector(x, y, z);
        p->diameter = diam;
        p->depth = depth;
        record->Positions.AddTail(p);
    }
    CCycles_percage_phases_drill* Phase(const char* depth)
    {
        // The cast relies on the cycle type 1 of SetUp. Tests that change the type to 9 call
        // AddPhase themselves and cast to the milling phase.
        auto* p = static_cast<CCycles_percage_phases_drill*>(cycle->AddPhase());
        // The defaults come first, otherwise they would overwrite the values set below.
        p->SetNewPhaseDefaults();
        p->depth = depth;
        p->passes = "1";
        p->rapid_approach = "1";
        p->work_feed = "auto";
        p->retract_feed = "RAPID";
        p->final_retract_feed = "RAPID";
        p->retract_distance.SetValue(0);
        p->spindle_down.SetValue(0);
        p->spindle_retract.SetValue(0);
        return p;
    }
    // A machining of a copy of the definition, computed and kept by the document.
    CPercages* Machine()
    {
        // Old paths are cleared and the geometry rebuilt, so holes added since the last call are
        // included.
        ClearPoints();
        set->BuildGeometry();
        // The machining gets a clone, so a test can go on editing definition without touching it.
        CDefUsi* copy = definition->Clone();
        record->m_DefUsiList.AddTail(copy);
        // The count is taken after the clone is added, so the first machining gets number 1.
        auto* m = static_cast<CPercages*>(set->NewMachining(copy, record->m_DefUsiList.GetCount()));
        doc.AddUsinage(m);
        return m;
    }
    void ClearPoints() { set->ClearPaths(false); }

    CHoleTestDocument doc;
    CTool* tool = nullptr;
    CPercage_dialog* record = nullptr;
    CPercages* set = nullptr;
    CDefUsi* definition = nullptr;
    CCycles_percages* cycle = nullptr;
};

// The tolerance applies to each axis separately, not to the distance between the points.
inline void ExpectNear(const CVector& a, const CVector& b, double tol = 0.0005)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}
