#include "milling/ChainLoops.h"

#include "contours/ChainElements.h"

void Chain_Loops_From_Elems(CGraphicElemList& elements, CProfileList& profiles, int pass,
                            int parent, int keepOpen, signed char orientation)
{
    // The contour chainer, with ends compared in space and loops closing at any element.
    ChainRules rules;
    rules.spatial = true;
    rules.closeAtLast = true;
    Chain_Elements_By(rules, elements, profiles, pass, parent, keepOpen, orientation, 0);
}
