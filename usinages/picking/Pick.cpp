/*
 * Holds the pick mode, which collects pick records until a command has enough of them, along with
 * the shared rules on what can be picked. Hits under the cursor or in a window first enter the
 * pending list, pass the filters and the duplicate checks, and then move to the picked list. When
 * the picks suffice, they are normalised and the main frame's command callback is run. The mode
 * owns the records in both lists and deletes them in its destructor. The last click, the last
 * picked point and the filter switch are shared by the whole program and outlive any single mode.
 */
#include "picking/Pick.h"

#include <cmath>
#include <functional>
#include <vector>

#include "base/strtable.h"
#include "document/UsinagesDoc.h"
#include "frame/Graphic.h"
#include "controls/FlatToolBar.h"
#include "frame/MainFrame.h"
#include "frame/UsinagesView.h"
#include "geometry/Geometrie.h"
#include "geometry/ActiveView.h"
#include "geometry/Attributes.h"
#include "geometry/LayerColors.h"
#include "geometry/GraphicElem.h"
#include "geometry/Matrix44.h"
#include "geometry/Referentiel.h"
#include "operations/OneUsinage.h"
#include "picking/PickFilter.h"

namespace {

// Prompt texts of the pick steps.
void RegisterPickStrings()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    static const StringTableRow rows[] = {
        {10000, "Définir le point de début"},
        {10001, "Définir le point de fin"},
        {10002, "Définir la position pour le point"},
        {10003, "Définir le point du milieu"},
        {10004, "Définir le point de centre"},
        {10005, "Sélectionnez une entité tangente"},
        {10006, "Sélectionnez un arc"},
        {10007, "Sélectionnez des elements (Bt Gauche Select - Bt Droit Dé-Select - Bt Mileu=Fin Selection)"},
        {10008, "Sélectionnez un élément"},
        {10009, "Sélectionnez la première entité"},
        {10010, "Sélectionnez la seconde entité"},
        {10011, "Montrez une entité d'un contour d'usinage"},
        {10012, "Montrez la 2nd entité ou Bt du milieu (Tous les éléments entre les 2 selections en sens horaire seront sélectionnés)"},
        {10013, "Sélectionnez des entités délimitants un contour fermé"},
        {10014, "Montrez un point à l'interieur du contour que vous souhaitez creer"},
        {10015, "Sélectionnez un contour d'usinage"},
        {10016, "Sélectionnez d'abrod la limite d'extention (élément ou point)"},
        {10017, "Sélectionnez le point d'intersection des éléments"},
        {10018, "Sélectionnez les ilôts (Bt Gauche=Select, Bt Droit=Dé-select, Bt Milieu=Fin de Sel)"},
        {10019, "Sélectionnez un point ou une entité"},
        {10020, "Sélectionnez le premier coin de la fenêtre"},
        {10022, "Selectionnez des éléments pour former un contour fermé"},
        {10023, "Selectionnez des éléments pour former un ou plusieurs profils ouverts"},
        {10024, "Selectionnez des éléments pour former un profil ouvert + optionnellement un point de référence"},
        {10025, "Sélectionnez une origine"},
        {10026, "Définition du coté matière (Bt Gauche: Inverser, Bt Milieu Valider)"},
        {10027, "Sélectionnez un ou plusieurs contours d'usinages"},
        {10028, "Selectionnez la direction de balayage."},
        {10029, "Selectionnez une entité pour définir la direction."},
        {10043, "Point de debut de la portion sélectionnée"},
        {10044, "Point de fin de la portion sélectionnée"},
        {10046, "Selectionnez points, elements, cotes..."},
        {10047, "Selectionnez des cotes à editer..."},
        {10048, "Selectionnez les éléments à englober..."},
        {29084, "Selectionnez une spline"},
    };
    RegisterStringTableUtf8(nullptr, rows, sizeof rows / sizeof rows[0]);
}

// These limits apply to parameters that run from 0 to 1 along an element. kSameParam also serves
// as a distance in drawing units when records are looked up by point.
constexpr double kParamEps = 1e-12;
constexpr double kSameParam = 0.0005;
constexpr double kAdjacent = 5e-7;

// A portion may run through the start of a closed element, in which case its end parameter is not
// above its start. From 0.2 to 0.7 the length is 0.5; from 0.8 to 0.1 it is 0.1 + 1 - 0.8 = 0.3.
// Equal parameters give 1, the full turn.
double PortionLength(const ElPick* p)
{
    return p->m_EndParam > p->m_StartParam ? p->m_EndParam - p->m_StartParam
                                           : p->m_EndParam + 1 - p->m_StartParam;
}

// The portion is left out of the comparison: two different parts of one element are the same
// element here.
bool SameElement(const ElPick* a, const ElPick* b)
{
    return a->GetOwner() == b->GetOwner() && a->GetElement() == b->GetElement() &&
           a->GetSecondElement() == b->GetSecondElement();
}

std::vector<ElPick*> Take(CPickList& list)
{
    // The records now belong to the vector, so the caller must put each one back in a list or
    // delete it.
    std::vector<ElPick*> v;
    while (!list.IsEmpty())
        v.push_back(list.RemoveHead());
    return v;
}

} // namespace

bool& PickFilterActive()
{
    static bool active = false;
    return active;
}

// The filter can only take kinds away. A kind that the command did not ask for stays refused even
// if the filter allows it.
DWORD FilterModeFlags(DWORD flags)
{
    if (!PickFilterActive())
        return flags;
    const CPickFilter& f = PickFilter();
    if (!f.m_Points)
        flags &= ~DWORD(PICK_POINTS);
    if (!f.m_Segments)
        flags &= ~DWORD(PICK_SEGMENTS);
    if (!f.m_Arcs)
        flags &= ~DWORD(PICK_ARCS);
    if (!f.m_Splines)
        flags &= ~DWORD(PICK_SPLINES);
    if (!f.m_DimensionsTexts)
        flags &= ~DWORD(PICK_DIMENSIONS | PICK_TEXTS);
    if (!f.m_Pictures)
        flags &= ~DWORD(PICK_PICTURES);
    if (!f.m_Contours)
        flags &= ~DWORD(PICK_WHOLE_CONTOURS);
    if (!f.m_Machinings)
        flags &= ~DWORD(PICK_MACHININGS);
    return flags;
}

bool PickAcceptsOperation(const COneUsinage* op, DWORD flags)
{
    if (!op)
        return false;
    const bool machinable = op->machinable != 0;
    // The three conditions must hold together. An item that is not machinable needs PICK_GEOMETRY.
    // A machinable one needs a contour or machining flag, and if its strategy is not -1 that flag
    // must be PICK_MACHININGS. With PICK_CONTOUR_ELEMENTS alone, a machinable item of strategy -1
    // passes and one of strategy 4 is refused.
    return ((flags & PICK_GEOMETRY) || machinable) &&
           ((flags & (PICK_WHOLE_CONTOURS | PICK_CONTOUR_ELEMENTS | PICK_MACHININGS)) || !machinable) &&
           ((flags & PICK_MACHININGS) || !machinable || op->strategy == -1);
}

bool PickAcceptsKind(CGraphicElem* elem, DWORD flags)
{
    if (!elem)
        return true;
    static const struct { BYTE type; DWORD bit; } kinds[] = {
        {1, PICK_POINTS}, {2, PICK_SEGMENTS}, {3, PICK_ARCS}, {10, PICK_DIMENSIONS}, {8, PICK_SPLINES},
        {110, PICK_WORK_PLANES}, {14, PICK_TEXTS}, {13, PICK_PICTURES}};
    const BYTE type = elem->GetType();
    for (const auto& k : kinds)
        if (k.type == type)
            return (flags & k.bit) != 0;
    // A type that is not in the table has no flag to refuse it, so it is accepted, as is a missing
    // element.
    return true;
}

bool PickOperationShown(const COneUsinage* op, bool first)
{
    if (!op || !op->attributes.IsVisible())
        return false;
    // The caller passes first for the head of the document's list, which follows the geometry
    // layer switch whatever its strategy is.
    if (first)
        return IsGeometryLayerShown();
    return op->strategy == -1 ? IsProfilesLayerShown() : IsMachiningsLayerShown();
}

bool PickWholeContour(DWORD flags, const ElPick* record)
{
    // Asking for contour elements as well turns this off, since single elements must then stay
    // distinguishable.
    return (flags & PICK_WHOLE_CONTOURS) && !(flags & PICK_CONTOUR_ELEMENTS) && record && record->GetOwner() &&
           record->GetOwner()->machinable;
}

void PickFlash(DWORD flags, ElPick* record, bool picked)
{
    // The record must exist: the test accepts a null one, but both branches call it.
    if (PickWholeContour(flags, record))
        record->FlashOwner(picked ? 2 : 1);
    else
        record->Flash(picked ? 0 : -2);
}

void PickDrawElem(CGraphicElem* e, int drawType, COneUsinage* placing)
{
    if (CActiveView* v = GetActiveView(); v && e)
        v->DrawElem(e, drawType, placing);
}

void PickDrawUsinage(COneUsinage* op, int drawType)
{
    if (CActiveView* v = GetActiveView(); v && op)
        v->DrawUsinage(op, drawType);
}

void PickSelectInTree(COneUsinage* op, bool select)
{
    CMainFrame* frame = GetMainFrame();
    if (CUsinages_View* v = frame ? frame->GetSideView() : nullptr; v && v->m_PickFlag)
        v->SetUsinageSelected(op, select, 0);
}

ElPick* PickRecordAtStart(CGraphicElem* elem, COneUsinage* owner)
{
    // An element that is not a CGeometrie has no start point to give, so its record is placed at
    // 0, 0, 0. The caller owns the new record.
    CVector s(0, 0, 0);
    if (auto* g = dynamic_cast<CGeometrie*>(elem))
        g->GetStartPoint(s.x, s.y, s.z);
    return new ElPick(elem, owner, s.x, s.y, s.z);
}

bool PickInThirdList(const COneUsinage* op, CGraphicElem* elem)
{
    return op && op->walls && elem && op->walls->Find(elem);
}

CPickClick& LastPickClick()
{
    static CPickClick click;
    return click;
}

CVector& LastPickedPoint()
{
    static CVector point;
    return point;
}

// ---------------------------------------------------------------------------------------------

CPick::CPick(CUsinagesDoc* doc, DWORD flags, UINT minCount, UINT maxCount, const WORD* prompts)
    : m_Doc(doc), m_Flags(flags), m_MaxCount(maxCount), m_MinCount(minCount)
{
    // The texts have to be in the string table before ShowPrompt loads the first one. Registering
    // is done once for the program, however many modes are created.
    RegisterPickStrings();
    // When given, prompts must point to five entries, since five are read whatever the number of
    // picks.
    for (int i = 0; i < 5; ++i)
        m_Prompts[i] = prompts ? prompts[i] : PICK_NO_PROMPT;
    ShowPrompt(m_Prompts[0]);
    if (CGraphic* view = View())
        view->SetSelectionBoxState(0);
}

CGraphic* CPick::View()
{
    return GetMainFrame() ? GetActiveGraphic() : nullptr;
}

void CPick::ShowFrameBar(int bar, bool show, bool recalc)
{
    CMainFrame* frame = GetMainFrame();
    CFlatToolBar* b = frame ? frame->GetBar(bar) : nullptr;
    if (!b || !b->m_hWnd)
        return;
    frame->ShowControlBar(b, show, FALSE);
    if (recalc)
        frame->RecalcLayout();
}

namespace {

// A button's bar and index on one of the main frame's bars; none (index -1) without them.
CFlatToolBar* FrameBarButton(int bar, UINT id, int* index)
{
    CMainFrame* frame = GetMainFrame();
    CFlatToolBar* b = frame ? frame->GetBar(bar) : nullptr;
    *index = b ? b->CommandToIndex(id) : -1;
    return *index >= 0 ? b : nullptr;
}

// Sets or clears the style bits of a button of one of the main frame's bars.
void SetBarButtonBits(int bar, UINT id, UINT bits, bool set)
{
    int i = -1;
    if (CFlatToolBar* b = FrameBarButton(bar, id, &i)) {
        // The present style is read first so that bits other than the given ones keep their state.
        // Disabling a checked button leaves it checked.
        const UINT style = b->GetButtonStyle(i);
        b->SetButtonStyle(i, set ? style | bits : style & ~bits);
    }
}

} // namespace

void CPick::EnableBarButton(int bar, UINT id, bool enable) { SetBarButtonBits(bar, id, TBBS_DISABLED, !enable); }

void CPick::CheckBarButton(int bar, UINT id, bool checked) { SetBarButtonBits(bar, id, TBBS_CHECKED, checked); }

bool CPick::IsBarButtonChecked(int bar, UINT id)
{
    int i = -1;
    CFlatToolBar* b = FrameBarButton(bar, id, &i);
    return b && (b->GetButtonStyle(i) & TBBS_CHECKED) != 0;
}

bool CPick::IsCurrent(CUsinagesDoc* doc, const CPick* mode)
{
    // The mode is only compared by address and not read, so the question can be asked about a mode
    // that may have been deleted meanwhile.
    return doc && doc->GetCurrentTool() == mode;
}

CPick::~CPick()
{
    CMainFrame* frame = GetMainFrame();
    if (frame) {
        UncheckGeomCommands();
        frame->SetMessageText("");
    }
    // Records still waiting and records already picked both belong to the mode. A routine that
    // wants to keep one must take it out of the list before the mode ends.
    while (!m_Pending.IsEmpty())
        delete m_Pending.RemoveHead();
    while (!m_Picked.IsEmpty())
        delete m_Picked.RemoveHead();
    SetViewCursor(VIEW_CURSOR_DEFAULT);
    if (frame)
        if (CGraphic* view = GetActiveGraphic())
            view->Invalidate(TRUE);
}

void CPick::ShowPrompt(WORD id)
{
    CMainFrame* frame = GetMainFrame();
    if (!frame)
        return;
    frame->SetMessageText(id == PICK_NO_PROMPT ? CString() : LoadString(id));
}

void CPick::UpdatePrompt(int)
{
    // The step is the number of picks, at most 4, taken back to the nearest step that has a
    // prompt. With prompts for steps 0 and 1 only, three picks go 3, 2, 1 and show the second
    // prompt again. Step 0 is used even if it has none, which empties the message.
    int step = m_Picked.GetCount() < 4 ? static_cast<int>(m_Picked.GetCount()) : 4;
    while (step > 0 && m_Prompts[step] == PICK_NO_PROMPT)
        --step;
    ShowPrompt(m_Prompts[step]);
}

void CPick::OnLButtonDown(UINT, int x, int y)
{
    UpdatePrompt(0);
    LastPickClick().x = x;
    LastPickClick().y = y;
}

void CPick::ClearPending(bool ownersAsOperations)
{
    while (!m_Pending.IsEmpty()) {
        ElPick* p = m_Pending.RemoveHead();
        // Each record is redrawn before it is deleted, to undo its highlight. A record on a
        // machinable item is redrawn as a whole operation when the caller highlighted whole
        // operations.
        if (ownersAsOperations && p->GetOwner() && p->GetOwner()->machinable)
            PickDrawUsinage(p->GetOwner(), 1);
        else
            p->Draw(254);
        delete p;
    }
}

// Takes over both the list and its records: each record ends up pending or deleted, and the list
// object itself is deleted. The caller must not touch found afterwards.
void CPick::TakeFound(COneUsinage* op, CPickList* found, DWORD f)
{
    while (!found->IsEmpty()) {
        ElPick* t = found->RemoveHead();
        bool keep = true;
        // The kind of element does not matter when a whole machinable contour is wanted, since the
        // element only stands for its owner.
        if (t->GetOwner() && (!t->GetOwner()->machinable || !(f & PICK_WHOLE_CONTOURS)))
            keep = PickAcceptsKind(t->GetElement(), f);
        // Hits already picked or lying in the operation's walls are dropped. When neither geometry
        // nor contour elements are wanted, one record per owner is enough: a window over three
        // elements of one contour leaves one pending record.
        if (keep && (FindRecord(m_Picked, t, false) || PickInThirdList(op, t->GetElement()) ||
                     (!(f & (PICK_GEOMETRY | PICK_CONTOUR_ELEMENTS)) && FindByOwner(m_Pending, t->GetOwner()))))
            keep = false;
        if (keep)
            m_Pending.AddTail(t);
        else
            delete t;
    }
    delete found;
}

void CPick::Validate(UINT, int x, int y)
{
    // The count is taken before the list is emptied, because the decisions further down depend on
    // how many candidates the click had.
    const INT_PTR pending = m_Pending.GetCount();
    if (!m_Pending.IsEmpty()) {
        ElPick* first = m_Pending.RemoveHead();
        // Validating something already picked removes it from the picks. The pending record then
        // goes back to its list so that ClearPending redraws the element without highlight and
        // deletes the record. Otherwise the first candidate joins the picks and only the remaining
        // ones are cleared.
        if (POSITION at = FindRecord(m_Picked, first, false)) {
            delete m_Picked.GetAt(at);
            m_Picked.RemoveAt(at);
            m_Pending.AddHead(first);
        } else {
            m_Picked.AddTail(first);
        }
        ClearPending(false);
    }
    const bool atMaximum = static_cast<UINT>(m_Picked.GetCount()) >= m_MaxCount;
    if (pending < 2 || atMaximum) {
        CGraphic* view = GetActiveGraphic();
        if (m_Doc && view) {
            CMatrix44 ref, screen;
            m_Doc->m_CurrentAttributes.GetRefMatrix(&ref);
            view->GetScreenMatrix(screen);
            // The product leads from the current work plane to the screen, so its inverse takes
            // the clicked pixel back into that plane. The height is then forced to 0, to give a
            // point lying in the plane itself.
            CMatrix44 toModel = ref * screen;
            toModel.Invert();
            TransformPoint(CVector(x, y, 0), toModel, m_ValidationPoint);
            m_ValidationPoint.z = 0;
        }
    }
    // Where several candidates lay under the click, the command is not completed yet unless the
    // maximum is reached. With three candidates and room left, the pick is kept and the mode goes
    // on.
    if (pending > 1 && !atMaximum)
        return;
    CheckComplete();
}

void CPick::StopTimer(UINT_PTR event)
{
    if (event != 5 || !m_TimerId)
        return;
    if (CGraphic* view = GetActiveGraphic())
        view->KillTimer(m_TimerId);
}

BYTE CPick::CheckComplete()
{
    // Normalising comes before the count because it can merge records: two touching portions of
    // one element become one pick, which no longer satisfies a minimum of two.
    if (!(m_Flags & PICK_AS_PICKED))
        Normalize();
    if (static_cast<UINT>(m_Picked.GetCount()) < m_MinCount)
        return 0;
    CMainFrame* frame = GetMainFrame();
    // The callback may delete this very mode, as the completion routines do through
    // DeleteCurrentTool. No member may be used after it returns, and callers of CheckComplete
    // should make it their last step too.
    if (frame && frame->GetCommandCallback())
        return frame->GetCommandCallback()(m_Argument) ? 1 : 0;
    return 1;
}

void CPick::UndoLast()
{
    if (m_Picked.IsEmpty())
        return;
    delete m_Picked.RemoveTail();
    if (m_Picked.IsEmpty())
        return;
    ElPick* last = m_Picked.GetTail();
    CReferentiel* target = m_Doc ? m_Doc->GetCurrentRef() : nullptr;
    // The last picked point goes back to the previous pick, converted from the plane it was picked
    // in to the current one. When no pick is left, the point keeps its value.
    Ref2Ref_Point(last->GetPickPoint().GetPosition(), last->GetPickPoint().GetAttributes().GetReferential(),
                  target, &LastPickedPoint());
}

// Rewrites the picked list so that an element appears once as a whole or as distinct portions in
// running order. The records leave the list for a vector, pass through four steps that depend on
// the order set by the one before, and return at the end. Pointers to picked records held
// elsewhere may be stale afterwards, since merged records are deleted.
void CPick::Normalize()
{
    std::vector<ElPick*> v = Take(m_Picked);

    // 1. Whole-element records first, then the portions by their start parameters.
    for (size_t i = 0; i < v.size(); ++i)
        for (size_t j = i + 1; j < v.size(); ++j) {
            ElPick* a = v[i];
            ElPick* b = v[j];
            if (a->GetOwner() != b->GetOwner() || a->GetElement() != b->GetElement())
                continue;
            const bool ta = a->HasTrim(), tb = b->HasTrim();
            // std::less is used because the plain comparison of pointers to unrelated objects has
            // no guaranteed order. Only records of the same owner and element are exchanged, so
            // other picks keep their places.
            if (std::less<const CGraphicElem*>()(b->GetSecondElement(), a->GetSecondElement()) || (ta && !tb) ||
                (ta && tb && a->m_StartParam > b->m_StartParam))
                std::swap(v[i], v[j]);
        }

    // 2. Repeats of a whole element go; portions covering the element become it.
    for (size_t i = 0; i < v.size(); ++i) {
        ElPick* a = v[i];
        double total = PortionLength(a);
        size_t j = i + 1;
        while (j < v.size() && SameElement(a, v[j])) {
            if (a->HasTrim() && v[j]->HasTrim()) {
                total += PortionLength(v[j]);
                ++j;
            } else {
                delete v[j];
                v.erase(v.begin() + static_cast<long>(j));
            }
        }
        // Portions 0.25 to 0.75 and 0.75 to 0.25 have lengths of 0.5 each and add up to 1, so the
        // first record becomes 0 to 1 and the second is deleted.
        if (std::fabs(total - 1.0) <= kParamEps) {
            a->m_StartParam = 0.0;
            a->m_EndParam = 1.0;
            for (size_t k = i + 1; k < j; ++k)
                delete v[k];
            v.erase(v.begin() + static_cast<long>(i + 1), v.begin() + static_cast<long>(j));
        }
    }

    // 3. Each portion followed by the one that starts where it ends. The passes are bounded:
    // portions chained round a closed element must not swap places for ever.
    size_t guard = v.size() * v.size() + v.size();
    for (size_t i = 0; i < v.size() && guard; ++i) {
        for (size_t j = i + 1; j < v.size(); ++j) {
            ElPick* a = v[i];
            ElPick* b = v[j];
            if (!SameElement(a, b) || !a->HasTrim() || !b->HasTrim())
                continue;
            const bool follows = std::fabs(a->m_EndParam - b->m_StartParam) <= kAdjacent;
            if (follows && j == i + 1)
                continue;
            if (follows) {
                v.erase(v.begin() + static_cast<long>(j));
                v.insert(v.begin() + static_cast<long>(i + 1), b);
                break;
            }
            // Sorting by start parameter puts 0.1 to 0.3 ahead of 0.8 to 0.1, although the second
            // runs into the first. The swap puts 0.8 to 0.1 in front, which lets the next step
            // join them. Each swap uses up one unit of guard.
            if (std::fabs(a->m_StartParam - b->m_EndParam) <= kAdjacent && --guard) {
                std::swap(v[i], v[j]);
                j = i;  // again from the record now in this place
            }
        }
    }

    // 4. Touching or overlapping portions merge; anything after a whole element goes.
    for (size_t i = 0; i < v.size(); ++i) {
        ElPick* a = v[i];
        // A record with a second element refers to two elements together, so its parameters are
        // not merged with those of a neighbour.
        if (a->GetSecondElement())
            continue;
        while (i + 1 < v.size()) {
            ElPick* b = v[i + 1];
            if (b->GetElement() != a->GetElement() || b->GetOwner() != a->GetOwner() || b->GetSecondElement())
                break;
            if (!a->HasTrim() || !b->HasTrim()) {
                // keeps a
            } else if (std::fabs(a->m_EndParam - b->m_StartParam) <= kSameParam) {
                // The first portion is stretched to the end of the next one: 0.8 to 0.1 followed
                // by 0.1 to 0.3 gives 0.8 to 0.3. The index stays on it, so a third touching
                // portion is joined in the same way.
                a->m_EndParam = b->m_EndParam;
            } else if (a->m_EndParam <= b->m_StartParam) {
                break;
            }
            delete b;
            v.erase(v.begin() + static_cast<long>(i + 1));
        }
    }

    for (ElPick* p : v)
        m_Picked.AddTail(p);
}

POSITION CPick::FindRecord(CPickList& list, const ElPick* r, bool anyPortion)
{
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        // GetNext moves pos on to the following record, so the position to return is saved
        // beforehand.
        POSITION at = pos;
        const ElPick* p = list.GetNext(pos);
        if (p->GetElement() != r->GetElement() || p->GetSecondElement() != r->GetSecondElement() ||
            p->GetOwner() != r->GetOwner() || p->GetSecondOwner() != r->GetSecondOwner())
            continue;
        if (anyPortion)
            return at;
        if (p->HasTrim() != r->HasTrim())
            continue;
        // With anyPortion off, a whole element matches only a whole one, and a portion needs both
        // ends within 0.0005. A portion from 0.2 to 0.5 is thus found again by 0.2003 to 0.5, but
        // not by 0.2 to 0.6.
        if (!r->HasTrim() || (std::fabs(p->m_StartParam - r->m_StartParam) <= kSameParam &&
                              std::fabs(p->m_EndParam - r->m_EndParam) <= kSameParam))
            return at;
    }
    return nullptr;
}

POSITION CPick::FindByOwner(CPickList& list, const COneUsinage* op)
{
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        POSITION at = pos;
        const ElPick* p = list.GetNext(pos);
        // A record made from two elements is found through either of its owners.
        if (p->GetOwner() == op || p->GetSecondOwner() == op)
            return at;
    }
    return nullptr;
}

POSITION CPick::FindRecordAtPoint(CPickList& list, const CVector& pt)
{
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        POSITION at = pos;
        // The stored position is compared as it stands, without conversion between work planes, so
        // pt must be given in the plane of the records.
        const CVector& q = list.GetNext(pos)->GetPickPoint().GetPosition();
        const double dx = q.x - pt.x, dy = q.y - pt.y, dz = q.z - pt.z;
        if (std::sqrt(dx * dx + dy * dy + dz * dz) <= kSameParam)
            return at;
    }
    return nullptr;
}

// Window selection adds everything it finds, without the toggling that a single click does: hits
// already picked are filtered out in TakeFound and stay picked. The user's filter applies here on
// top of the mode's own flags.
void CPick::SelectInWindow(double x1, double y1, double x2, double y2)
{
    const CVector corners[2] = {CVector(x1, y1, 0), CVector(x2, y2, 0)};
    CGraphic* view = View();
    if (!m_Doc || !view)
        return;
    const DWORD f = FilterModeFlags(m_Flags);
    ClearPending((f & PICK_WHOLE_CONTOURS) && !(f & PICK_CONTOUR_ELEMENTS));
    CMatrix44 screen;
    view->GetScreenMatrix(screen);
    bool first = true;
    for (POSITION pos = m_Doc->m_Usinages.GetHeadPosition(); pos;) {
        COneUsinage* op = m_Doc->m_Usinages.GetNext(pos);
        const bool shown = PickOperationShown(op, first);
        // The flag falls after the first item whether that item is shown or not, so the next one
        // is judged by its own layer.
        first = false;
        if (!shown || !PickAcceptsOperation(op, f))
            continue;
        CElPickList* found = op->PickElements(m_Option, corners, screen);
        if (!found)
            continue;
        TakeFound(op, found, f);
    }
    // Moving a record between the lists passes it on without copying, so nothing is deleted here.
    while (!m_Pending.IsEmpty())
        m_Picked.AddTail(m_Pending.RemoveHead());
    // The picks show at once: the view's overlay repainted over the drawing that the last
    // repaint kept, or, without such a copy, the picks drawn over the picture on screen and
    // the view repainted when the program is next idle (the picks under the work planes'
    // symbols, as the scene orders them).
    if (!view->RepaintOverlayNow()) {
        view->ShowPicksNow();
        view->InvalidateOverlay();
    }
    // A window completes the command only at the maximum; below it, the picks wait for a
    // validation even if the minimum is met. The call comes last because it may end this mode.
    if (static_cast<UINT>(m_Picked.GetCount()) >= m_MaxCount)
        CheckComplete();
}
