// The element pick of the hole dialog: the points, circles and arcs of the drawing and of the
// shapes that give hole positions. A click over a drawn circle takes the circle, even where
// tool paths are drawn over it, and a circle drawn in pieces (a DXF circle comes as two half
// circles) is taken whole: the other pieces of that circle join the picks.
#pragma once

#include <vector>

#include "picking/PickElem.h"

class CArc_type;

class CPickHolePositions : public CPickElem {
public:
    explicit CPickHolePositions(CUsinagesDoc* doc);

    void OnLButtonDown(UINT flags, int x, int y) override;
    void Validate(UINT flags, int x, int y) override;

    // Every picked arc of a drawing or a shape brings the arcs that continue it, end to end,
    // round the same circle in the same operation; they are drawn picked. Answers how many
    // joined.
    int TakeWholeCircles();

protected:
    // Drawing and shape elements under the cursor win over the tool paths of machinings, and
    // the pieces of one circle are one candidate.
    void NarrowCandidates() override;
};

// The arcs of the list that continue the arc end to end round its circle (same centre, radius
// and plane within 0.0005), in order from its end, then from its start; the arc itself is not
// among them.
void Hole_CircleContinuations(CArc_type* arc, CGrElemTree* list, std::vector<CArc_type*>& out);
