// The hover item and the ordered selection that the drawing highlights and the texts describe;
// the picking and the selection commands of the mouse tools fill them.
#pragma once

#include <cstdint>
#include <vector>

enum PickKind { PICK_NONE = 0, PICK_POINT = 1, PICK_ENTITY = 2, PICK_LINE = 3, PICK_CONSTRAINT = 4, PICK_EDIT_FIELD = 5 };

struct SelectionItem {
    int kind = PICK_NONE;
    uint32_t pointId = 0;
    uint32_t entityId = 0;
    uint32_t lineId = 0;
    uint32_t constraintId = 0;
    double x = 0, y = 0;
    int isPiece = 0;
    double tLow = 0, tHigh = 1;
    uint32_t lowBoundEntity = 0, highBoundEntity = 0;
};

extern SelectionItem hoverItem;
extern std::vector<SelectionItem> selection;

bool SameItem(const SelectionItem& a, const SelectionItem& b);
// 1 appended, 0 removed (or nothing hovered).
int ToggleHoverInSelection();
const SelectionItem* FindSelectedEntity(uint32_t entityId);
bool IsLineSelected(uint32_t lineId);
bool IsConstraintSelected(uint32_t constraintId);
bool IsPointSelected(uint32_t pointId);
// Empties the selection and the hover item, repaints and describes the (empty) selection.
void ClearSelection();

constexpr int SEL_DELETE = 0x2000;
// SEL_DELETE: the selected constraints, then the selected entities, deleted as one undo step.
void SelectionCommand(int code);

// The mouse tools' state that the drawing and the texts read.
constexpr int MODE_NONE = 0;
constexpr int MODE_DYNAMIC_EDIT = 0x4016;
extern int mode;
extern int solvePending;
// The active tool's prompt (empty without a tool).
const char* GetToolPrompt();
void SetToolPrompt(const char* prompt);
// Hides the inconsistent-constraints list, says " Pas encore résolu." and clears the solver's
// marks of free parameters.
void MarkUnsolved();
// The active layer (the first layer until the layer functions choose another; 0 none).
uint32_t GetActiveLayer();
void SetActiveLayer(uint32_t layer);
bool IsLayerShown(uint32_t layer);
// A sketch without layers gets layer 1 "Layer00000001"; the active layer is one that exists.
void EnsureActiveLayer();
