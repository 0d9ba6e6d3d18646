// Placement of operations on origins, their moves, turns, mirrors and transforms, dependence,
// the working copy of a machining definition, parametric data and the origin lists.
#include <cmath>
#include <cstring>
#include <utility>

#include "drilling_turning/Transformation.h"
#include "geometry/Chains.h"
#include "geometry/DoubleArray.h"
#include "geometry/Geometrie.h"
#include "geometry/Referentiel.h"
#include "operations/OneUsinage.h"
#include "operations/OperationDocument.h"
#include "tools/Cycles_fraisage.h"
#include "tools/Cycles_tournage.h"
#include "tools/DefUsi.h"
#include "tools/MachiningDocument.h"
#include "ui/Controls.h"

namespace {

// Changes the elements in place, so a list reachable through two pointers must be passed only
// once. Reindexing comes last, after both coordinates and order have changed.
void TransformTree(CGrElemTree* tree, const CMatrix44& m, bool reverse)
{
    if (!tree)
        return;
    for (POSITION pos = tree->GetHeadPosition(); pos;)
        tree->GetNext(pos)->Transform(m);
    if (reverse)
        Chains_Reverse(*tree);
    tree->ReindexAll();
}

// Items 1 to n - 1 in reverse order, the first kept in place.
template <typename Get, typename Set>
void ReverseAfterFirst(int n, Get get, Set set)
{
    // With n = 5 this swaps 1 with 4 and 2 with 3. With n of 2 or less nothing moves.
    for (int i = 1, j = n - 1; i < j; ++i, --j) {
        auto a = get(i);
        set(i, get(j));
        set(j, a);
    }
}

bool IsTurningProfile(COneUsinage& op)
{
    const int kind = op.GetKind();
    return (kind == KIND_USER_PROFILE || kind == KIND_BUILT_PROFILE) && op.GetProfileMachType() == 1;
}

// A cycle point whose coordinates are all set (unset points stay unset).
bool IsSetPoint(const CVector& p)
{
    // One coordinate at UNSET or above makes the whole point count as unset.
    return p.x < CCycles_fraisage::UNSET && p.y < CCycles_fraisage::UNSET && p.z < CCycles_fraisage::UNSET;
}

void TransformSetPoint(CVector& p, const CMatrix44& m)
{
    // Moving an unset point would turn its marker into an ordinary-looking coordinate, and the
    // point would then pass as set.
    if (IsSetPoint(p))
        p.Transform(m);
}

// The turning page's point of X and Z formulas, Y taken as 0, set by value.
void TransformXZ(CFormulaValue& x, CFormulaValue& z, const CMatrix44& m)
{
    CVector p(x.GetValue(), 0.0, z.GetValue());
    p.Transform(m);
    // The transformed Y is dropped, as the page holds only X and Z.
    x.SetValue(p.x);
    z.SetValue(p.z);
}

// Re-expresses the cycle page's points of an independent machining through f; with exchange,
// the entry and retract roles change places as a mirror reverses the travel.
void UpdateCyclePoints(CCyclesUsi* cycle, const CMatrix44& f, bool exchange)
{
    if (!cycle)
        return;
    // The dialog identifier tells which class the cycle is, and the static casts rely on it.
    // Cycles with neither identifier are left unchanged.
    if (cycle->GetDialogId() == CCyclesUsi::IDD_TURNING) {
        CCycles_tournage& t = static_cast<CCycles_tournage&>(*cycle);
        if (t.approach_type == 0)
            TransformXZ(t.approach_x, t.approach_z, f);
        if (t.retract_type == 0)
            TransformXZ(t.retract_x, t.retract_z, f);
        TransformSetPoint(t.start_point, f);
        TransformSetPoint(t.end_point, f);
        // The exchange follows the transforms, so the swapped values are already expressed in the
        // new frame.
        if (exchange) {
            // A retract of type 5 stays on its side and the approach keeps its own values; the
            // start and end points still change places.
            if (t.retract_type != 5) {
                std::swap(t.approach_type, t.retract_type);
                CFormulaValue_Swap(t.approach_x, t.retract_x);
                CFormulaValue_Swap(t.approach_z, t.retract_z);
            }
            std::swap(t.start_point, t.end_point);
        }
        return;
    }
    if (cycle->GetDialogId() != CCyclesUsi::IDD_MILLING)
        return;
    CCycles_fraisage& c = static_cast<CCycles_fraisage&>(*cycle);
    if (c.plunge_position == 0) {
        CVector p(c.plunge_x, c.plunge_y, c.plunge_z);
        p.Transform(f);
        c.plunge_x = p.x;
        c.plunge_y = p.y;
        if (!exchange)
            c.plunge_z = p.z;
    }
    if (c.retract_position == 0) {
        // The retract position has no Z here: 0 goes in and the resulting Z is dropped.
        CVector p(c.retract_x, c.retract_y, 0.0);
        p.Transform(f);
        c.retract_x = p.x;
        c.retract_y = p.y;
    }
    TransformSetPoint(c.entry_point, f);
    TransformSetPoint(c.exit_point, f);
    if (exchange) {
        // Retract position 3 blocks the exchange of the plunge and retract settings, but not that
        // of the entry and exit points.
        if (c.retract_position != 3) {
            std::swap(c.plunge_position, c.retract_position);
            std::swap(c.plunge_x, c.retract_x);
            std::swap(c.plunge_y, c.retract_y);
        }
        std::swap(c.entry_point, c.exit_point);
    }
}

// The frame of the references (turn about Z by the angle, then the reference point) times m.
CMatrix44 ReferenceFrame(COneUsinage& op, const CMatrix44& m)
{
    // A point goes through the turn, the reference shift and then m. With angle 0, reference (10,
    // 0, 0) and an identity m, (1, 2, 0) becomes (11, 2, 0). The depth is fetched but not used.
    double a = 0, x = 0, y = 0, z = 0, d = 0;
    op.GetReferences(&a, &x, &y, &z, &d);
    CMatrix44 f;
    f.SetRotation(2, DegToRad(a));
    f.AddTranslation(x, y, z);
    return f * m;
}

} // namespace

void COneUsinage::SetReferentiel(CReferentiel* origin, bool updateGroup)
{
    COperationDocument* doc = GetOperationDocument();
    CMatrix44 M;
    // The old matrix must be read before SetReferential replaces the origin. M then leads from old
    // local coordinates to new ones, keeping the place in the world. With unrotated origins at X
    // 100 and X 30, local X 5 is world 105 and becomes 75.
    attributes.GetRefMatrix(&M);
    if (origin) {
        SetOriginName(origin->GetDefinition().m_Name);
        M = M * origin->GetWorldToLocal();
    } else {
        SetOriginName(doc ? doc->GetDefaultOriginName() : CString("DEFAULT"));
    }
    attributes.SetReferential(origin);
    double a = 0, x = 0, y = 0, z = 0, d = 0;
    // RotateTo overwrites the references of a geometry item that is not dependent, so the old
    // values are kept here for ApplyReferences.
    GetReferences(&a, &x, &y, &z, &d);
    RotateTo(M);
    if (IsGeometryItem()) {
        ApplyReferences(a, x, y, z, d);
        PrepareLists();
        if (!doc)
            return;
        const CUsinageList& list = doc->GetUsinages();
        for (POSITION pos = list.GetHeadPosition(); pos;) {
            COneUsinage* op = list.GetNext(pos);
            // The list may hold null entries. The other members of the group receive the new
            // origin alone; their own coordinates are not converted here.
            if (!op || op == this || op->group != group)
                continue;
            op->attributes.SetReferential(origin);
            if (updateGroup && !op->IsDependent())
                op->UpdateAfterEdit();
        }
        return;
    }
    // A dependent machining has already taken M into its placement through RotateTo.
    if (IsDependent())
        return;
    // The cycle points follow the new origin; entry and exit change roles only when the
    // new origin's Z axis points against the old one.
    CVector zAxis(0, 0, 1);
    zAxis.TransformDir(M);
    // A half turn about X sends (0, 0, 1) to (0, 0, -1), the product is -1 and the roles are
    // exchanged. A perpendicular axis gives 0 and counts as a plain transform.
    if (zAxis.Dot(CVector(0, 0, 1)) < 0.0)
        COneUsinage::Mirror(M);
    else
        COneUsinage::Transform(M);
    UpdateAfterEdit();
}

// A geometry item other than a turning profile moves by its reference point, its elements staying
// as they are. An independent machining that is not a turning profile is left unchanged.
void COneUsinage::MoveBy(const CMatrix44& m)
{
    double tx = 0, ty = 0, tz = 0;
    m.GetTranslation(&tx, &ty, &tz);
    if (IsDependent()) {
        // Only the translation of m is used for a dependent machining; RotateTo is the one that
        // multiplies in the whole matrix.
        placement.AddTranslation(tx, ty, tz);
        return;
    }
    if (!IsGeometryItem()) {
        if (IsTurningProfile(*this))
            COneUsinage::Transform(m);
        return;
    }
    if (IsTurningProfile(*this)) {
        // The qualified name calls this class's own version even where a derived class overrides
        // it.
        COneUsinage::Transform(m);
        return;
    }
    double a = 0, x = 0, y = 0, z = 0, d = 0;
    GetReferences(&a, &x, &y, &z, &d);
    CVector p;
    TransformPoint(CVector(x, y, z), m, p);
    // The angle and the depth go back as they were read, because the setter takes all five values
    // together.
    SetReferences(a, p.x, p.y, p.z, d);
}

void COneUsinage::RotateTo(const CMatrix44& m)
{
    if (IsDependent()) {
        placement = placement * m;
        return;
    }
    // The first two entries hold the X and Y of the turned X axis. A quarter turn has 0 and 1
    // there, which gives pi / 2 and adds 90 to the reference angle.
    const double turn = std::atan2(m.m[1], m.m[0]);
    if (IsGeometryItem()) {
        double a = 0, x = 0, y = 0, z = 0, d = 0;
        GetReferences(&a, &x, &y, &z, &d);
        CVector p;
        TransformPoint(CVector(x, y, z), m, p);
        // The sum is passed on without being reduced to one turn: 300 plus 90 goes in as 390.
        SetReferences(a + RadToDeg(turn), p.x, p.y, p.z, d);
        return;
    }
    MoveBy(m);
}

// A dependent machining changes only its placement, an independent one only its cycle points, and
// a geometry item its lists, draft data and references.
void COneUsinage::Mirror(const CMatrix44& m)
{
    if (IsDependent()) {
        placement = placement * m;
        return;
    }
    if (!IsGeometryItem()) {
        UpdateCyclePoints(GetCycle(), ReferenceFrame(*this, m), true);
        return;
    }
    TransformTree(machinedGeometry, m, true);
    // Both pointers may name the same list, and a second pass would mirror and reverse it again.
    if (geometry != machinedGeometry)
        TransformTree(geometry, m, true);
    TransformTree(machinedSecondContour, m, true);
    if (secondContour != machinedSecondContour)
        TransformTree(secondContour, m, true);
    TransformTree(walls, m, true);
    // The draft arrays are addressed by element position, so they are reordered along with the
    // reversed lists. Angles 5, 1, 2, 3 become 5, 3, 2, 1.
    if (draftAngles)
        ReverseAfterFirst(draftAngles->GetCount(), [&](int i) { return draftAngles->ElementAt(i); },
                          [&](int i, double v) { draftAngles->ElementAt(i) = v; });
    if (draftTypes)
        ReverseAfterFirst(static_cast<int>(draftTypes->GetSize()), [&](int i) { return draftTypes->GetAt(i); },
                          [&](int i, BYTE v) { draftTypes->SetAt(i, v); });
    // The getter returns a string by value, so the first one of a pair survives being overwritten
    // during the swap.
    if (draftOverlaps)
        ReverseAfterFirst(static_cast<int>(draftOverlaps->GetSize()),
                          [&](int i) { return CString(draftOverlaps->GetAt(i)); },
                          [&](int i, const CString& v) { draftOverlaps->SetAt(i, v); });
    double a = 0, x = 0, y = 0, z = 0, d = 0;
    GetReferences(&a, &x, &y, &z, &d);
    // The depth is treated as a direction along Z, so its sign follows the matrix: if m flips Z, a
    // depth of 10 becomes -10.
    CVector depth(0, 0, d), p;
    depth.TransformDir(m);
    TransformPoint(CVector(x, y, z), m, p);
    SetReferences(a, p.x, p.y, p.z, depth.z);
    DeleteGlList();
}

// Takes the same three routes as Mirror but reverses nothing, so the draft arrays still match
// their elements and are not touched.
void COneUsinage::Transform(const CMatrix44& m)
{
    if (IsDependent()) {
        placement = placement * m;
        return;
    }
    if (!IsGeometryItem()) {
        UpdateCyclePoints(GetCycle(), ReferenceFrame(*this, m), false);
        return;
    }
    TransformTree(machinedGeometry, m, false);
    if (geometry != machinedGeometry)
        TransformTree(geometry, m, false);
    TransformTree(machinedSecondContour, m, false);
    if (secondContour != machinedSecondContour)
        TransformTree(secondContour, m, false);
    TransformTree(walls, m, false);
    double a = 0, x = 0, y = 0, z = 0, d = 0;
    GetReferences(&a, &x, &y, &z, &d);
    CVector depth(0, 0, d);
    depth.TransformDir(m);
    SetReferences(a, 0.0, 0.0, 0.0, depth.z);
    DeleteGlList();
}

// Runs the definition dialog on a clone and copies the definition back on OK. Returns the dialog's
// result, or 0 when there is no clone or the clone has no definition.
int COneUsinage::MakeWorkingCopy()
{
    COperationDocument* doc = GetOperationDocument();
    COneUsinage* clone = Clone();
    if (!clone)
        return 0;
    DefUsi_SetWorkingOperation(clone);
    // If the clone shared this list, appending while walking it would never end. Elements that are
    // not CGeometrie are not copied.
    if (path && clone->path && clone->path != path)
        for (POSITION pos = path->GetHeadPosition(); pos;)
            if (CGeometrie* g = dynamic_cast<CGeometrie*>(path->GetNext(pos)))
                clone->path->AddTail(g->Duplicate());
    if (!linkMoves.IsEmpty())
        for (POSITION pos = linkMoves.GetHeadPosition(); pos;)
            if (CGeometrie* g = dynamic_cast<CGeometrie*>(linkMoves.GetNext(pos)))
                clone->linkMoves.AddTail(g->Duplicate());
    if (secondPath && !clone->secondPath) {
        // Where both paths are one list, the clone keeps that sharing and gets no second copy.
        if (secondPath == path) {
            clone->secondPath = clone->path;
        } else {
            clone->secondPath = new CGrElemTree;
            for (POSITION pos = secondPath->GetHeadPosition(); pos;)
                if (CGeometrie* g = dynamic_cast<CGeometrie*>(secondPath->GetNext(pos)))
                    clone->secondPath->AddTail(g->Duplicate());
        }
    }
    // While the dialog is open this state makes PickGate and FindTouchingElems refuse the
    // operation. It is set back whatever the dialog returns.
    state = USI_STATE_PARTIAL;

    // The clone is no entry of the document: its registrations are taken back.
    CDefUsi* cloneDef = clone->GetDefUsi();
    // The tail is removed only when it is the clone's definition, so an entry belonging to another
    // operation is not lost.
    if (CDefUsiList* list = GetDefUsiList())
        if (!list->IsEmpty() && cloneDef && list->GetTail() == cloneDef)
            list->RemoveTail();
    if (doc)
        doc->RemoveUsinage(clone);
    DefUsi_SetEdited(defUsi);

    int result = 0;
    if (cloneDef) {
        // The cycle page of the clone is pointed at the real operation before the dialog starts.
        if (CCyclesUsi* cycle = cloneDef->cycle) {
            if (cycle->GetDialogId() == CCyclesUsi::IDD_MILLING)
                static_cast<CCycles_fraisage*>(cycle)->owner = this;
            else if (cycle->GetDialogId() == CCyclesUsi::IDD_TURNING)
                static_cast<CCycles_tournage*>(cycle)->operation = this;
        }
        result = static_cast<int>(cloneDef->DoModal());
    }
    state = USI_STATE_NORMAL;
    if (result == IDOK && defUsi && cloneDef) {
        // This must happen before the clone is deleted. The definition alone comes back; the
        // clone's paths and link moves are not copied.
        defUsi->CopyFrom(*cloneDef);
        if (CMachiningDocument* tools = GetMachiningDocument())
            tools->UpdateToolLinks(GetDefUsiList());
    }
    delete clone;
    // The working operation pointed to the clone, so it is cleared once that is gone.
    DefUsi_SetWorkingOperation(nullptr);
    DefUsi_SetEdited(nullptr);
    if (doc)
        doc->RepaintViews();
    return result;
}

// ---- origins ----

namespace {

// Relies on the pool being the first operation of the document. Null covers a missing document, an
// empty list and a head without elements.
CGrElemTree* PoolElements()
{
    COperationDocument* doc = GetOperationDocument();
    if (!doc || doc->GetUsinages().IsEmpty())
        return nullptr;
    COneUsinage* pool = doc->GetUsinages().GetHead();
    return pool ? pool->machinedGeometry : nullptr;
}

// Both directions pass: (0, 0, -1) gives -1, whose absolute value differs from 1 by 0. The vectors
// must have unit length. A tilt of up to about 0.01 radian still counts as parallel.
bool ParallelToZ(const CVector& axis, const CVector& z)
{
    return std::fabs(std::fabs(axis.Dot(z)) - 1.0) < 5e-05;
}

} // namespace

CReferentiel* Find_Referentiel_By_Name(CString name)
{
    CGrElemTree* pool = PoolElements();
    if (!pool)
        return nullptr;
    for (POSITION pos = pool->GetHeadPosition(); pos;) {
        CGraphicElem* e = pool->GetNext(pos);
        // Type 110 marks the elements that are CReferentiel, and the static cast depends on this
        // test.
        if (e->GetType() != 110)
            continue;
        CReferentiel* r = static_cast<CReferentiel*>(e);
        // The comparison is case-sensitive, and the first match in list order wins.
        if (std::strcmp(r->GetDefinition().m_Name.GetString(), name.GetString()) == 0)
            return r;
    }
    return nullptr;
}

// A null axis lists all origins; otherwise those whose Z is parallel to it in either sense. The
// name is both input and output.
void FillNamesList(CComboBox& combo, CString* name, CVector* axis)
{
    combo.ResetContent();
    COperationDocument* doc = GetOperationDocument();
    if (!axis || ParallelToZ(*axis, CVector(0, 0, 1)))
        combo.AddString(doc ? doc->GetDefaultOriginName().GetString() : "DEFAULT");
    if (CGrElemTree* pool = PoolElements())
        for (POSITION pos = pool->GetHeadPosition(); pos;) {
            CGraphicElem* e = pool->GetNext(pos);
            if (e->GetType() != 110)
                continue;
            CReferentiel* r = static_cast<CReferentiel*>(e);
            CVector z(0, 0, 1);
            z.TransformDir(r->GetLocalToWorld());
            if (!axis || ParallelToZ(*axis, z))
                combo.AddString(r->GetDefinition().m_Name.GetString());
        }
    // The axis filter can leave the list empty, and the name then stays as the caller passed it.
    const int count = combo.GetCount();
    if (count <= 0 || !name)
        return;
    // The entry of exactly that name first; only then the prefix search, which would take
    // another origin whose name begins with it.
    int found = -1;
    for (int i = 0; i < count && found < 0; ++i) {
        CString text;
        combo.GetLBText(i, text);
        if (std::strcmp(text.GetString(), name->GetString()) == 0)
            found = i;
    }
    // An empty name begins every entry: the first one.
    if (found < 0 && !name->IsEmpty())
        found = combo.FindString(0, name->GetString());
    if (found >= 0) {
        combo.SetCurSel(found);
        return;
    }
    // Nothing matched, so the first entry is selected and its text written back, which keeps the
    // caller's name in step with the selection.
    combo.SetCurSel(0);
    combo.GetLBText(0, *name);
}

// Moves the point in place to pattern step i; j is used only by type 3. An unknown type returns
// false and leaves the point unchanged.
bool Pattern_StepPoint(CTransformation& t, CVector* p, int i, int j)
{
    CVector& P = *p;
    const CVector V = t.GetFirstVector();
    switch (t.GetType()) {
    case 0:
        // With V = (10, 0, 0) and i = 3, (1, 2, 0) becomes (31, 2, 0).
        P = P + V * i;
        return true;
    case 1: {
        const double a = DegToRad(i * t.GetAngle());
        // Both offsets are taken before P.x is overwritten, since P.y needs the old one. About V =
        // (0, 0) with a 90 degree step and i = 1, (10, 0) becomes (0, 10); Z does not change.
        const double dx = P.x - V.x, dy = P.y - V.y;
        P.x = V.x + dx * std::cos(a) - dy * std::sin(a);
        P.y = V.y + dx * std::sin(a) + dy * std::cos(a);
        return true;
    }
    case 2:
        // V is the centre of the mirror: with V.x = 5, X 8 becomes 2. The step index plays no
        // part, so step 0 is mirrored too.
        if (t.IsMirrorX())
            P.x = 2 * V.x - P.x;
        if (t.IsMirrorY())
            P.y = 2 * V.y - P.y;
        if (t.IsMirrorZ())
            P.z = 2 * V.z - P.z;
        return true;
    case 3:
        // With V = (10, 0, 0), a second vector (0, 20, 0), i = 2 and j = 1, the point moves by
        // (20, 20, 0).
        P = P + V * i + t.GetSecondVector() * j;
        return true;
    default:
        return false;
    }
}
