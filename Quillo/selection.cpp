/*
 * Keeps the selected items in one ordered list and answers questions about it by scanning.
 * Appending and clearing call the change hook; the two removal functions do not, and report
 * through their result instead, so a caller that needs the hook's effect must see to it.
 * SelectionSummary reads the list once when built and does not follow later changes.
 */
#include "Quillo/selection.h"

#include <algorithm>

SelectionItem hoverItem;
std::vector<SelectionItem> selection;

namespace {

SelectionChangedHook g_Changed = nullptr;

void Changed()
{
    if (g_Changed)
        g_Changed();
}

// The items that stay keep their order, which the summary's lists depend on.
template <class Pred>
bool RemoveIf(Pred pred)
{
    auto& v = selection;
    const size_t before = v.size();
    v.erase(std::remove_if(v.begin(), v.end(), pred), v.end());
    return v.size() != before;
}

}  // namespace

void SetSelectionChangedHook(SelectionChangedHook hook) { g_Changed = hook; }

void SelectionAppend(const SelectionItem& item, bool atHead)
{
    if (atHead)
        selection.insert(selection.begin(), item);
    else
        selection.push_back(item);
    Changed();
}

void ClearSelection()
{
    selection.clear();
    // Only the kind is reset; the other hover fields keep old values and mean nothing while it is
    // PICK_NONE.
    hoverItem.kind = PICK_NONE;
    Changed();
}

bool SelectionRemoveEntity(hEntity id)
{
    return RemoveIf([id](const SelectionItem& s) {
        return (s.kind == PICK_ENTITY && s.entityId == id) || (s.kind == PICK_POINT && EntityOf(s.pointId) == id);
    });
}

bool SelectionRemoveConstraint(hConstraint id)
{
    return RemoveIf([id](const SelectionItem& s) { return s.kind == PICK_CONSTRAINT && s.constraintId == id; });
}

// The pointer leads into the vector, so it holds only until the list next changes.
const SelectionItem* FindSelectedEntity(hEntity id)
{
    for (const SelectionItem& s : selection)
        if (s.kind == PICK_ENTITY && s.entityId == id)
            return &s;
    return nullptr;
}

bool IsLineSelected(hLine id)
{
    return std::any_of(selection.begin(), selection.end(),
                       [id](const SelectionItem& s) { return s.kind == PICK_LINE && s.lineId == id; });
}

bool IsConstraintSelected(hConstraint id)
{
    return std::any_of(selection.begin(), selection.end(),
                       [id](const SelectionItem& s) { return s.kind == PICK_CONSTRAINT && s.constraintId == id; });
}

SelectionSummary::SelectionSummary()
{
    for (const SelectionItem& s : selection) {
        switch (s.kind) {
        case PICK_POINT: {
            ++itemCount;
            const hEntity owner = EntityOf(s.pointId);
            // The break leaves the switch, not the loop, so the next item is still counted.
            if (owner == REFERENCE_ENTITY)
                break;
            points.push_back(s.pointId);
            const SketchEntity* e = SketchEntityById(owner);
            if (!e)
                break;
            // The low 16 bits are the point's index in its entity: on a SPLINE of 4 points, 0 and
            // 3 count as directed, 1 and 2 do not.
            const int k = static_cast<int>(s.pointId & 0xffffu);
            if (e->kind == ENTITY_ARC || (e->kind == ENTITY_SPLINE && (k == 0 || k == e->pointCount - 1)))
                ++directedCount;
            break;
        }
        case PICK_ENTITY: {
            ++itemCount;
            entities.push_back(s.entityId);
            const SketchEntity* e = SketchEntityById(s.entityId);
            if (!e)
                break;
            if (e->kind == ENTITY_SEGMENT) {
                ++straightCount;
                ++directedCount;
            } else {
                ++otherEntityCount;
            }
            if (e->kind == ENTITY_CIRCLE || e->kind == ENTITY_ARC)
                ++roundCount;
            break;
        }
        case PICK_LINE:
            ++itemCount;
            lines.push_back(s.lineId);
            ++straightCount;
            ++directedCount;
            break;
        // Constraints and edit fields are left out of itemCount too.
        default:
            break;
        }
    }
}
