#include "Quillo/app/selection.h"

#include "Quillo/app/SketchDC.h"
#include "Quillo/app/status_texts.h"
#include "Quillo/constraint.h"
#include "Quillo/sketch.h"
#include "Quillo/solve.h"
#include "Quillo/undoredo.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

int mode = MODE_NONE;
int solvePending = 0;

namespace {
std::string g_prompt;

// The model tells its selection changes: the view repaints and the texts describe it.
void SelectionChanged()
{
    InvalidateSketchView();
    DescribeSelection();
}
struct InstallSelectionHook {
    InstallSelectionHook() { SetSelectionChangedHook(&SelectionChanged); }
} g_installSelectionHook;
}  // namespace

bool SameItem(const SelectionItem& a, const SelectionItem& b)
{
    if (a.kind != b.kind)
        return false;
    switch (a.kind) {
    case PICK_POINT: return a.pointId == b.pointId;
    case PICK_ENTITY:
        return a.entityId == b.entityId && a.isPiece == b.isPiece && (!a.isPiece || (a.tLow == b.tLow && a.tHigh == b.tHigh));
    case PICK_LINE: return a.lineId == b.lineId;
    case PICK_CONSTRAINT: return a.constraintId == b.constraintId;
    default: return false;
    }
}

int ToggleHoverInSelection()
{
    if (hoverItem.kind == PICK_NONE)
        return 0;
    for (auto it = selection.begin(); it != selection.end(); ++it)
        if (SameItem(*it, hoverItem)) {
            selection.erase(it);
            DescribeSelection();
            return 0;
        }
    selection.push_back(hoverItem);
    DescribeSelection();
    return 1;
}

bool IsPointSelected(uint32_t pointId)
{
    return std::any_of(selection.begin(), selection.end(), [&](const SelectionItem& s) {
        return (s.kind == PICK_POINT && s.pointId == pointId) ||
               (s.kind == PICK_ENTITY && s.entityId == EntityOf(pointId));
    });
}

void SelectionCommand(int code)
{
    if (code != SEL_DELETE || selection.empty() || !SK)
        return;
    std::vector<hConstraint> constraints;
    std::vector<hEntity> entities;
    for (const SelectionItem& s : selection) {
        if (s.kind == PICK_CONSTRAINT && SketchFindConstraint(s.constraintId))
            constraints.push_back(s.constraintId);
        else if (s.kind == PICK_ENTITY && s.entityId != REFERENCE_ENTITY)
            entities.push_back(s.entityId);
    }
    if (constraints.empty() && entities.empty())
        return;
    UndoRemember();
    for (hConstraint c : constraints)
        if (SketchFindConstraint(c))
            SketchDeleteConstraint(c);
    for (hEntity e : entities)
        if (SketchEntityById(e))
            SketchDeleteEntity(e);
    UndoCommit();
    ClearSelection();
    SolveAndRedraw();
}

const char* GetToolPrompt()
{
    return g_prompt.c_str();
}

void SetToolPrompt(const char* prompt)
{
    g_prompt = prompt ? prompt : "";
}

void MarkUnsolved()
{
    SketcherWindowHost().InconsistentListClear();
    SetStatusText(" Pas encore r\xe9solu.");
    if (!SK)
        return;
    for (int i = 0; i < SK->paramCount; ++i)
        SK->params[i].assumed = 0;
}

bool IsLayerShown(uint32_t layer)
{
    if (!SK)
        return true;
    for (int i = 0; i < SK->layerCount; ++i)
        if (SK->layers[i].id == layer)
            return SK->layers[i].shown != 0;
    return true;
}

void EnsureActiveLayer()
{
    if (!SK)
        return;
    if (SK->layerCount == 0) {
        SketchLayer& l = SK->layers[0];
        std::memset(&l, 0, sizeof l);
        l.id = 1;
        std::snprintf(l.name, sizeof l.name, "Layer%08x", 1u);
        l.shown = 1;
        SK->layerCount = 1;
    }
    SetActiveLayer(GetActiveLayer());
}
