/*
 * Turns hatch lines into the ordered moves of a roughing cycle. One run object holds the state: a
 * position in the list of lines, a position in the current line and the end of the pass before.
 * Each turn of its loop chooses a crossing, takes it and its partner out of the line, and writes
 * link, pass, fillet and contour moves to the path. The lines shrink as they are used, while
 * snapshots taken at the start keep the full set for the link searches and hold the crossing
 * records until the run ends.
 */
#include "contours/TurnRough.h"

#include <algorithm>
#include <cstdlib>

#include "contours/ChainUtil.h"
#include "geometry/Arc_type.h"
#include "geometry/Fillet.h"
#include "geometry/Segment_type.h"
#include "geometry/Tech_infos_type.h"
#include "milling/BoundaryLinks.h"
#include "milling/ContourWalk.h"

namespace {

// Record kind of the direction of the pass that follows (1 forward, 0 backward).
constexpr signed char TECH_PASS_DIRECTION = 22;

// Works on the caller's lines by reference and empties them when destroyed, so one object serves
// one call. Copying is barred because two objects would free the same records.
class CRoughRun {
public:
    CRoughRun(CGrElemTree& path, const CGraphicElemList& contour, CSweepLineList& lines,
              int lineOrder, int passDirection, BYTE mode, int follow, int compensate,
              int compensationKind, int compensationValue, double band, double radius)
        : m_Path(path), m_Contour(contour), m_Lines(lines), m_Order(lineOrder ? 1 : 0),
          m_Dir(passDirection ? 1 : 0), m_Mode(mode), m_Follow(follow != 0),
          m_Compensate(compensate != 0), m_CompKind(compensationKind),
          m_CompValue(compensationValue), m_Band(band), m_Radius(radius)
    {
    }
    ~CRoughRun() { Release(); }
    CRoughRun(const CRoughRun&) = delete;
    CRoughRun& operator=(const CRoughRun&) = delete;

    void Run();

private:
    // Modes 0 and 1 are one-way; in mode 2 the direction flips after each pass.
    bool OneWay() const { return m_Mode != 2; }
    POSITION FirstLinePos() const
    {
        return m_Order == 1 ? m_Lines.GetHeadPosition() : m_Lines.GetTailPosition();
    }
    // Leaves pos null past the last line of the current order; TakeNewLine then starts again from
    // the first.
    void StepLine(POSITION& pos) const
    {
        if (m_Order == 1)
            m_Lines.GetNext(pos);
        else
            m_Lines.GetPrev(pos);
    }
    // One iteration of the main loop; false when the run stops.
    bool Iterate();
    // Takes the line at the next-line position (the first of the order when none); false
    // when the run stops.
    bool TakeNewLine();
    // The crossing position moves two crossings on in the pass direction.
    void SkipPair();
    bool Approach(POSITION at, double band);
    void TakePair(POSITION at);
    void WritePass();
    void FilletCorner(CGeometrie& g, bool moveContourElem);
    void Release();

    CGrElemTree& m_Path;
    const CGraphicElemList& m_Contour;
    CSweepLineList& m_Lines;
    int m_Order;
    int m_Dir;
    BYTE m_Mode;
    bool m_Follow;
    bool m_Compensate;
    int m_CompKind;
    double m_CompValue;
    double m_Band;
    double m_Radius;

    // The lines as they were at the start: new lists, but the same record pointers as in m_Lines.
    CSweepLineList m_Snapshots;
    // End of the pass before, where the next link along the contour starts.
    SweepCrossing m_Current{};
    SweepCrossing m_Start{};
    SweepCrossing m_End{};
    // Points into the path, which owns the segment; null until a pass has been written.
    CSegment_type* m_LastPass = nullptr;
    // Moves gathered for the next pass; they belong to the run until WritePass hands them to the
    // path.
    CGrElemTree m_Link;
    CGrElemTree m_FollowTree;
    CSweepLine* m_Line = nullptr;
    // Null means that a new line has to be taken.
    POSITION m_CrossPos = nullptr;
    POSITION m_NextLine = nullptr;
    POSITION m_LinePos = nullptr;
    POSITION m_Remembered = nullptr;
    // 1 after a pass; each new line that cannot be approached raises it, up to 3. At 2 the refused
    // line is remembered, and at 3 the run stops when the search comes round to that line again.
    int m_Failures = 1;
    bool m_Finished = false;
    BYTE m_ApproachSide = 0;
};

void CRoughRun::Run()
{
    // A line without records has no pair to machine.
    for (POSITION pos = m_Lines.GetHeadPosition(); pos;) {
        const POSITION here = pos;
        CSweepLine* line = m_Lines.GetNext(pos);
        if (!line || line->IsEmpty()) {
            m_Lines.RemoveAt(here);
            delete line;
        }
    }
    // Copied before any pair leaves its line, since the link searches need the machined lines too.
    for (POSITION pos = m_Lines.GetHeadPosition(); pos;) {
        const CSweepLine* line = m_Lines.GetNext(pos);
        CSweepLine* snap = new CSweepLine(10);
        for (POSITION q = line->GetHeadPosition(); q;)
            snap->AddTail(line->GetNext(q));
        m_Snapshots.AddTail(snap);
    }
    if (m_Lines.IsEmpty())
        return;
    m_Current = *m_Lines.GetAt(FirstLinePos())->GetHead();
    // With lineOrder 1 the side is the mode turned round (mode 0 gives 1, mode 1 gives 0); with
    // lineOrder 0 it is the mode itself. Mode 2 never calls Approach.
    if (OneWay())
        m_ApproachSide = m_Order == 1 ? (m_Mode == 0 ? 1 : 0) : m_Mode;
    while (Iterate()) {
    }
}

bool CRoughRun::TakeNewLine()
{
    // A null position opens a new round over the lines that still hold pairs.
    if (!m_NextLine) {
        if (m_Lines.IsEmpty())
            return false;
        m_NextLine = FirstLinePos();
        if (m_Failures == 3 && m_NextLine == m_Remembered)
            return false;
    }
    m_LinePos = m_NextLine;
    m_Line = m_Lines.GetAt(m_LinePos);
    // Stepped on before the line is used, because TakePair may remove that line and its position.
    StepLine(m_NextLine);
    m_CrossPos = nullptr;
    return true;
}

// The skipped pair stays in the line for a later round. Running off the end leaves m_CrossPos
// null, so the next iteration takes a new line.
void CRoughRun::SkipPair()
{
    for (int i = 0; i < 2 && m_CrossPos; ++i) {
        if (m_Dir == 1)
            m_Line->GetNext(m_CrossPos);
        else
            m_Line->GetPrev(m_CrossPos);
    }
}

bool CRoughRun::Approach(POSITION at, double band)
{
    const SweepCrossing candidate = *m_Line->GetAt(at);
    int flag = 0;
    return Turn_Link_Across(m_Snapshots, m_Lines, candidate, m_Link, m_Contour, &flag,
                            m_ApproachSide, band);
}

bool CRoughRun::Iterate()
{
    if (m_Failures == 2)
        m_Remembered = m_LinePos;
    if (m_Failures == 3 && m_NextLine == m_Remembered)
        return false;
    const bool hadPosition = m_CrossPos != nullptr;
    if (!hadPosition && !TakeNewLine())
        return false;

    POSITION take = nullptr;
    if (OneWay()) {
        // The first pass has no pass before it to link from, and an unlimited band needs no
        // search: in both cases the crossing is taken as it is.
        const bool unlimited = !m_LastPass || m_Band == TURN_UNLIMITED_BAND;
        if (!hadPosition) {
            m_CrossPos = m_Dir == 1 ? m_Line->GetHeadPosition() : m_Line->GetTailPosition();
            if (!unlimited) {
                if (!Approach(m_CrossPos, m_Band + 0.001)) {
                    SkipPair();
                    // Only a refusal on a freshly taken line counts towards the stop; one for a
                    // later pair of the same line does not.
                    m_Failures = std::min(m_Failures + 1, 3);
                    return true;
                }
                m_Failures = 0;
            }
            take = m_CrossPos;
        } else {
            // For the rest of the same line a link along the contour is tried first, an approach
            // only when that fails.
            POSITION pos = m_CrossPos;
            if (Turn_Link_Along_Contour(&pos, *m_Line, m_Contour, m_Link, m_Current, 2, m_Dir, 1,
                                        m_Band)) {
                take = pos;
            } else if (unlimited || Approach(m_CrossPos, m_Band)) {
                take = m_CrossPos;
            } else {
                SkipPair();
                return true;
            }
        }
    } else {
        DeleteElems(&m_Link);
        if (hadPosition) {
            // m_Dir was flipped after the last pass, so 1 - m_Dir is the direction in which that
            // pass ran.
            POSITION pos = m_CrossPos;
            if (Turn_Link_Along_Contour(&pos, *m_Line, m_Contour, m_Link, m_Current, 2,
                                        1 - m_Dir, m_Order, m_Band))
                take = pos;
            else if (!TakeNewLine())
                return false;
        }
        // A fresh line is tried from the end where m_Dir starts, then from the other: with m_Dir 0
        // the walks are 0, then 1.
        for (int scan = 0; scan < 2 && !take; ++scan) {
            const int walk = (scan == 0) == (m_Dir == 1) ? 1 : 0;
            POSITION pos = walk == 1 ? m_Line->GetHeadPosition() : m_Line->GetTailPosition();
            if (Turn_Link_Along_Contour(&pos, *m_Line, m_Contour, m_Link, m_Current, 0, walk,
                                        m_Order, m_Band + 0.0005))
                take = pos;
        }
        // Without a link along the contour the pass is still made, from the end where m_Dir
        // starts.
        if (!take)
            take = m_Dir == 1 ? m_Line->GetHeadPosition() : m_Line->GetTailPosition();
    }
    TakePair(take);
    WritePass();
    return !m_Finished;
}

// Crossings pair up from the head: 0 with 1, 2 with 3. An even place gives a forward pass to the
// next crossing, an odd one a backward pass to the one before, so place 3 runs from 3 to 2. The
// place decides m_Dir, whatever direction was asked for.
void CRoughRun::TakePair(POSITION at)
{
    int place = 0;
    for (POSITION p = m_Line->GetHeadPosition(); p && p != at; m_Line->GetNext(p))
        ++place;
    const bool forward = place % 2 == 0;
    m_Dir = forward ? 1 : 0;
    POSITION other = at;
    if (forward)
        m_Line->GetNext(other);
    else
        m_Line->GetPrev(other);
    if (!other)
        other = at;  // a crossing without its partner passes alone
    m_Start = *m_Line->GetAt(at);
    m_End = *m_Line->GetAt(other);
    // Found before the removal, since a removed position cannot be stepped from.
    POSITION beyond = other;
    if (forward)
        m_Line->GetNext(beyond);
    else
        m_Line->GetPrev(beyond);
    // Only the list entries go; the records stay reachable through the snapshots, which free them.
    m_Line->RemoveAt(at);
    if (other != at)
        m_Line->RemoveAt(other);
    m_CrossPos = beyond;
    if (m_Line->IsEmpty()) {
        // An emptied line leaves the list at once: the other methods count on a crossing in each
        // line.
        m_Lines.RemoveAt(m_LinePos);
        delete m_Line;
        m_Line = nullptr;
        m_LinePos = nullptr;
        m_CrossPos = nullptr;
        if (m_Lines.IsEmpty())
            m_Finished = true;
    }
}

void CRoughRun::FilletCorner(CGeometrie& g, bool moveContourElem)
{
    // The radius is capped by both neighbours: 2 between a pass of 10 and a contour element of 0.8
    // is tried as 0.8. If no fillet is found, the corner stays sharp.
    const double r = std::min({m_Radius, m_LastPass->GetLength(), g.GetLength()});
    CVector mp, mg;
    m_LastPass->GetPointAt(0.5, &mp);
    g.GetPointAt(0.5, &mg);
    CArc_type* arc = new CArc_type();
    if (!Elem_Fillet(*arc, *m_LastPass, g, r, 0.0, mp, mg, 0)) {
        delete arc;
        return;
    }
    const CVector s = ElemStart(arc), e = ElemEnd(arc);
    m_LastPass->SetEndPoint(s.x, s.y, s.z);
    m_Path.ReindexElem(m_LastPass);
    // The contour element is trimmed only when it will be written; otherwise the walk is deleted
    // after the fillet.
    if (moveContourElem) {
        g.SetStartPoint(e.x, e.y, e.z);
        m_FollowTree.ReindexElem(&g);
    }
    m_Path.AddTail(arc);
}

void CRoughRun::WritePass()
{
    const bool fillet = m_Radius >= GEOM_TOL;
    const CVector s(m_Start.x, m_Start.y, 0.0), e(m_End.x, m_End.y, 0.0);
    const bool apart = s.Dist2XY(e) >= GEOM_TOL2;

    if (m_Mode == 2) {
        m_Link.AddTail(new CTech_infos_type(TECH_PASS_DIRECTION, m_Dir));
        if (m_Compensate) {
            // A backward pass swaps the side: 9 becomes 10, and any other kind becomes 9.
            const int kind = m_Dir == 1 ? m_CompKind : (m_CompKind == 9 ? 10 : 9);
            m_Link.AddTail(new CTech_infos_type(static_cast<signed char>(kind), m_CompValue));
        }
    }
    if (!m_Link.IsEmpty() && (apart || m_Follow || fillet)) {
        m_Path.AddTail(new CTech_infos_type(TECH_BLOCK_BEGIN, 0.0));
        m_Path.AddTailList(&m_Link);
        m_Path.AddTail(new CTech_infos_type(TECH_BLOCK_END, 0.0));
        // The path holds these elements now; left in the list, they would be freed by the next
        // DeleteElems.
        m_Link.RemoveAll();
    } else {
        DeleteElems(&m_Link);
    }
    if (apart) {
        m_LastPass = new CSegment_type(s, e);
        m_Path.AddTail(m_LastPass);
    }
    // A fillet alone needs the walk too, for the element that forms the corner with the pass.
    if (m_Follow || fillet) {
        Contour_Walk_To_Line(m_End, m_Contour, m_FollowTree, m_Order, m_Dir, m_Snapshots,
                             m_Band);
        CGeometrie* first = nullptr;
        for (POSITION pos = m_FollowTree.GetHeadPosition(); pos && !first;) {
            CGraphicElem* el = m_FollowTree.GetNext(pos);
            if (el->IsContourElement())
                first = AsGeom(el);
        }
        // Done before the contour moves are appended, so that the arc lies between the pass and
        // those moves.
        if (fillet && first && m_LastPass)
            FilletCorner(*first, m_Follow);
        if (m_Follow) {
            m_Path.AddTailList(&m_FollowTree);
            m_FollowTree.RemoveAll();
        } else {
            DeleteElems(&m_FollowTree);
        }
    }
    m_Current = m_End;
    if (m_Mode == 2)
        m_Dir = 1 - m_Dir;
    // A pass made after two or more refused lines reverses the line order, provided a line lies
    // beyond the next one.
    if (m_Failures == 3 && m_NextLine) {
        POSITION further = m_NextLine;
        StepLine(further);
        if (further)
            m_Order = 1 - m_Order;
    }
    m_Failures = 1;
}

void CRoughRun::Release()
{
    // Records are freed here alone; the lines below share the pointers, so only their lists are
    // deleted.
    for (POSITION pos = m_Snapshots.GetHeadPosition(); pos;) {
        CSweepLine* snap = m_Snapshots.GetNext(pos);
        for (POSITION q = snap->GetHeadPosition(); q;)
            std::free(snap->GetNext(q));
        delete snap;
    }
    m_Snapshots.RemoveAll();
    for (POSITION pos = m_Lines.GetHeadPosition(); pos;)
        delete m_Lines.GetNext(pos);
    m_Lines.RemoveAll();
    DeleteElems(&m_Link);
    DeleteElems(&m_FollowTree);
}

}

void Turn_Rough_Passes(CGrElemTree& path, const CGraphicElemList& contour, CSweepLineList& lines,
                       int lineOrder, int passDirection, BYTE directionMode, int followContour,
                       int compensate, int compensationKind, int compensationValue,
                       double linkBand, double cornerRadius)
{
    CRoughRun run(path, contour, lines, lineOrder, passDirection, directionMode, followContour,
                  compensate, compensationKind, compensationValue, linkBand, cornerRadius);
    run.Run();
}
