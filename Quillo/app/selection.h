// The hover item and the ordered selection that the drawing highlights and the texts describe;
// the picking and the selection commands of the mouse tools fill them.
#pragma once

#include <cstdint>
#include <vector>

#include "Quillo/layers.h"
#include "Quillo/selection.h"
#include "Quillo/app/tools.h"

bool SameItem(const SelectionItem& a, const SelectionItem& b);
// 1 appended, 0 removed (or nothing hovered). An entity item that names a piece is equal to
// the hover item when the hover position lies on the piece.
int ToggleHoverInSelection();
bool IsPointSelected(uint32_t pointId);

// Pick flags of PickAt.
constexpr int PICK_POINTS = 0x01;
constexpr int PICK_CONSTRAINTS = 0x02;
constexpr int PICK_ENTITIES = 0x04;
constexpr int PICK_LINES = 0x08;
constexpr int PICK_CIRCLES = 0x10;
constexpr int PICK_ALL = -1;
// Fills hoverItem with what lies under the centred pixel position (points, dimension labels,
// entities, construction lines, circles, in that order); invalidates the view on a change.
void PickAt(int px, int py, int flags);
// The click of the delete command: toggles the piece of the hovered entity between its
// neighbours' intersections.
void PickPieceAt(int px, int py);
// Extends the selection along the chain of segments and arcs joined to the entity.
void SelectChain(hEntity id);

constexpr int SEL_DELETE = 0x2000;
constexpr int SEL_CANCEL_TOOL = 0x2002;
constexpr int SEL_COMPLEMENT_ARCS = 0x2007;
constexpr int SEL_DYNAMIC_EDIT = 0x2008;
constexpr int SEL_TRIM_TO_INTERSECTION = 0x2009;
void SelectionCommand(int code);
// The three selection operations that StartTool runs.
void ToggleConstructionOfSelection();
void MirrorSelection();
// The entity the information command shows: the last point, line or entity of the selection
// (a point or line gives its entity), the datum passed over; 0 for none.
hEntity EntityForInformation();

bool IsLayerShown(uint32_t layer);
// A sketch without layers gets layer 1 "Layer00000001"; the active layer is one that exists.
void EnsureActiveLayer();

extern const char* const kToggleConstructionRefused;
extern const char* const kMirrorNeedsAxis;
