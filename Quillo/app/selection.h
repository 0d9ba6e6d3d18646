// The hover item and the ordered selection that the drawing highlights and the texts describe;
// the picking and the selection commands of the mouse tools fill them.
#pragma once

#include <cstdint>
#include <vector>

#include "Quillo/layers.h"
#include "Quillo/selection.h"

bool SameItem(const SelectionItem& a, const SelectionItem& b);
// 1 appended, 0 removed (or nothing hovered).
int ToggleHoverInSelection();
bool IsPointSelected(uint32_t pointId);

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
bool IsLayerShown(uint32_t layer);
// A sketch without layers gets layer 1 "Layer00000001"; the active layer is one that exists.
void EnsureActiveLayer();
