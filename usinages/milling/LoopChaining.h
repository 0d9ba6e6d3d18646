// The chaining of the offset loops of a pocket into as few continuous paths as possible: a
// loop is travelled until a linked loop of the right kind comes within one step-over; the
// traversal then leaves it, travels that loop (and the loops reached from it), comes back and
// completes the loop; a loop that offers no crossing is travelled once round and the search
// goes on from its end. Every loop is used once.
#pragma once

#include "geometry/ElemJoin.h"
#include "geometry/GrElemTree.h"

class CPathContext;

// Modes of the crossing search: towards inner outer-type loops and outer island-type loops
// (mode -1), or the other way (mode -2).
enum { CROSSING_INWARDS = -1, CROSSING_OUTWARDS = -2 };

// A crossing from loop P to loop Q: where P is left and where Q is entered (element indices
// within each loop).
struct CLoopCrossing {
    int loop = -1;           // Q; -1 when none was found
    int entryElement = 0;
    CVector entryPoint{0, 0, 0};
    int leaveElement = 0;
    CVector leavePoint{0, 0, 0};
};

// The loops of the context's profile set as new paths (element trees of copies of loop
// elements, transitions and feed records) appended to paths, starting on the loop nearest
// the start point: with startMode 1 the start of the first linked loop (from the outside for
// "Escargot Sens Inverse", from the inside otherwise), else the plunge position. With the
// cycle's automatic plunge position (POS 1) the loops that no crossing reaches start paths of
// their own. A loop linked to nothing and from nothing is held by the first source (the
// settling left it out) unless rootUnlinked is false: in a later round over the same loops
// such a loop is one already walked, which would be cut again while the loops still linked
// are left. False when the set holds no loop.
bool Loops_Chain_Paths(int startMode, CPathContext& context, CGrElemTreeList& paths,
                       bool rootUnlinked = true);

// The cycle's plunge position held at another value while it lives (the chaining above reads
// it: with the automatic position it goes on from path to path), always given back.
class CPlungePositionHold {
public:
    CPlungePositionHold(CPathContext& context, int position);
    ~CPlungePositionHold();
    CPlungePositionHold(const CPlungePositionHold&) = delete;
    CPlungePositionHold& operator=(const CPlungePositionHold&) = delete;

private:
    CPathContext& c;
    int own;
};
// One step of the traversal on the last path of paths, from the point on the loop's element;
// 1 when another step follows (the context's traversal state says where), 0 at the end.
int Loops_Chain_Step(CPathContext& context, CGrElemTreeList& paths, int loop, int element,
                     CVector point);
// The crossing from loop P in the mode, searched along P from the point on its element over
// at most limit elements (all of them for a negative limit).
CLoopCrossing Loops_Find_Crossing(CPathContext& context, int P, int mode, int element,
                                  CVector point, int limit = -1);
// The transition from the path's end to the point, then the loop once round from there.
void Loops_Emit_Loop(CPathContext& context, CGrElemTree& path, int loop, int element,
                     CVector point);
// The loop from the point up to the crossing, the traversal of the crossing loop, the way
// back and the rest of the loop, depth first; the step's answer.
int Loops_Emit_To_Crossing(CPathContext& context, CGrElemTreeList& paths, int P, int element,
                           CVector point, const CLoopCrossing& crossing);
// Copies of the loop's elements from first to last (both included, wrapping, at most once
// round) after the pass feed.
void Loops_Emit_Range(CPathContext& context, CGrElemTree& path, int loop, int first, int last);
// Splits the loop's element at the point, keeping the set's runs in step: 1 when it was
// split (made tells) or could not be, 2 at its start, 3 at its end, 5 at both.
int Loop_Split_At(CPathContext& context, CVector point, int loop, int element,
                  bool* made = nullptr);
// Splits the element at pos of the list at the point, the second part inserted after it:
// 0 split, 2 the point is at its start, 3 at its end, 5 at both, 1 not split.
int Elem_Split_At(CGrElemTree& list, POSITION pos, CVector point);
