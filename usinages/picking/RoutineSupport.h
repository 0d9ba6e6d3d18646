// What the completion routines of the drawing and editing commands share: the document and
// its pick mode, the check marks, the restart, the common endings and the geometry pool's
// undo steps.
#pragma once

#include "base/wintypes.h"

class CGeom_pool;
class CGrElemTree;
class COneUsinage;
class CGraphicElem;
class CPick;
class CUsinagesDoc;
class ElPick;

namespace routine {

CUsinagesDoc* Doc();
// The document's pick mode, none without one.
CPick* PickOf(CUsinagesDoc* doc);
ElPick* Record(CPick* pick, int index);
// The check mark of a command's menu item.
void Check(UINT id, bool checked);
void ClearRoutine();
// Posts the command to the main window, which starts it again.
void Restart(UINT id);
// Too few picks: the pick mode deleted and the routine cleared, no restart.
bool EndCommand(CUsinagesDoc* doc);
// The new element (with the document's current attributes unless told otherwise) in its own
// undo step of the geometry pool, drawn at once; the document modified.
void Store(CUsinagesDoc* doc, CGraphicElem* elem, bool takeAttributes = true);
// The pick mode deleted; the new element stored (as Store does), or without one the failure
// shown; the routine cleared and the command posted again. True.
bool StoreAndRestart(CUsinagesDoc* doc, CGraphicElem* elem, const char* failText, UINT id);
// A message box with OK only (the text in UTF-8).
void Fail(const char* text);
// The active view repainted with its background.
void InvalidateView();
CGeom_pool* Pool(CUsinagesDoc* doc);
// The list of the geometry pool or of the first geometry item of the document that holds the
// element (its owner into owner when given), none when no list holds it.
CGrElemTree* ListHolding(CUsinagesDoc* doc, CGraphicElem* elem, COneUsinage** owner = nullptr);

// The document's pick mode when it holds records. None, answer false, without a pick mode;
// none, answer true, for a pick without records, which is ended (as EndCommand does).
CPick* PickWithRecords(CUsinagesDoc* doc, bool& answer);

}  // namespace routine
