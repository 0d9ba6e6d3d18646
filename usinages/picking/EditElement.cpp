/*
 * Opens the definition dialog of the work plane that the active pick mode holds first, and marks
 * the document modified when the dialog closes with OK.
 */
#include "picking/EditElement.h"

#include "document/UsinagesDoc.h"
#include "geometry/DialogReferentiel.h"
#include "geometry/ElPick.h"
#include "geometry/Referentiel.h"
#include "picking/Pick.h"

bool EditSelectedElement(CUsinagesDoc* doc)
{
    auto* pick = doc ? dynamic_cast<CPick*>(doc->GetCurrentTool()) : nullptr;
    if (!pick || pick->GetPicked().IsEmpty())
        return false;
    ElPick* first = pick->GetPicked().GetHead();
    auto* plane = first ? dynamic_cast<CReferentiel*>(first->GetElement()) : nullptr;
    if (!plane)
        return false;
    CDialogReferentiel& record = plane->GetDefinition();
    // The dialog works on the plane's own definition record, which must know its plane before it
    // opens; an owner already set is kept.
    if (!record.m_Owner)
        record.m_Owner = plane;
    if (record.DoModal() != IDOK)
        return false;
    doc->SetModifiedFlag(TRUE);
    doc->UpdateAllViews(nullptr);
    return true;
}
