// The selection: the item under the cursor and the ordered list of selected items, with the
// sorted summary of the selection that the constraint commands and the information pane use.
// Picking fills them (the window's tools); the model removes what it deletes.
#pragma once

#include <cstdint>
#include <vector>

#include "Quillo/sketch.h"

enum PickKind {
    PICK_NONE = 0,
    PICK_POINT = 1,
    PICK_ENTITY = 2,
    PICK_LINE = 3,
    PICK_CONSTRAINT = 4,
    PICK_EDIT_FIELD = 5,
};

struct SelectionItem {
    int kind = PICK_NONE;
    hPoint pointId = 0;
    hEntity entityId = 0;
    hLine lineId = 0;
    hConstraint constraintId = 0;
    double x = 0, y = 0;   // the cursor in model units when picked
    int isPiece = 0;       // an entity item naming only the piece [tLow, tHigh]
    double tLow = 0, tHigh = 1;
    hEntity lowBoundEntity = 0, highBoundEntity = 0;
};

extern SelectionItem hoverItem;
// Ordered, owning; new items at the tail.
extern std::vector<SelectionItem> selection;

// Told after the selection changed (the window invalidates its view and refreshes the
// information text).
using SelectionChangedHook = void (*)();
void SetSelectionChangedHook(SelectionChangedHook hook);

// Appends a copy at the tail (or at the head).
void SelectionAppend(const SelectionItem& item, bool atHead = false);
// Empties the list, clears the hover item and tells the window.
void ClearSelection();
// Removes every item that selects the entity or one of its points; every item that selects
// the constraint. True when something was removed.
bool SelectionRemoveEntity(hEntity id);
bool SelectionRemoveConstraint(hConstraint id);
// The first entity item of that entity, or null.
const SelectionItem* FindSelectedEntity(hEntity id);
bool IsLineSelected(hLine id);
bool IsConstraintSelected(hConstraint id);

// The selection sorted by kind, in list order: points, entities, lines, with the counts the
// commands test. A point of the datum counts in itemCount only.
struct SelectionSummary {
    std::vector<hPoint> points;
    std::vector<hEntity> entities;
    std::vector<hLine> lines;
    int32_t itemCount = 0;         // points, lines and entities
    int32_t straightCount = 0;     // lines and SEGMENT entities
    int32_t otherEntityCount = 0;  // entities that are not SEGMENT
    int32_t roundCount = 0;        // CIRCLE and ARC entities
    int32_t directedCount = 0;     // lines, SEGMENT entities, points of an ARC, the first or
                                   // last point of a SPLINE
    SelectionSummary();
};
inline SelectionSummary SummarizeSelection() { return SelectionSummary(); }
