/*
 * Builds, draws, picks, edits and transforms the hole operation in both its roles. A hole set
 * turns its record's positions into points, while a machining borrows the set's record and lists
 * and shows its own hole shapes. Because the record is shared, a change made through the set
 * reaches the whole group, and a machining must not apply the same move again. The points are
 * derived data: after a change of the record they are stale until RebuildFromRecord or another
 * clearing and building follows. Edit keeps a backup of the record, so that a cancelled dialog can
 * be undone.
 */
#include "drilling_turning/holes/Percages.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/strtable.h"
#include "contours/Profile.h"
#include "drilling_turning/holes/Percage_dialog.h"
#include "geometry/DocDrawState.h"
#include "geometry/ElPick.h"
#include "geometry/Point_type.h"
#include "geometry/Referentiel.h"
#include "operations/OperationDocument.h"
#include "pp_host/PpInterface.h"
#include "tools/Cycles_percages.h"
#include "tools/DefUsi.h"
#include "tools/Tool.h"
#include "tools/ToolList.h"

namespace {

// Fallback texts, registered by HoleString when the string resources do not supply the id.
const StringTableRow kHoleStrings[] = {
    {29371, "Usinage de trous"},
    {29383, "Percages Radiaux"},
};

// Tries the resources first; on a failure it registers the matching row and loads again, so a
// later call for the same id can succeed at the first try.
CString HoleString(UINT id)
{
    CString text;
    if (!AfxLoadString(id, text)) {
        for (const StringTableRow& row : kHoleStrings)
            if (row.id == id)
                RegisterStringTableUtf8(nullptr, &row, 1);
        AfxLoadString(id, text);
    }
    return text;
}

// The matrix of the drawing and the box: the frame's and the placement of a dependent
// machining.
CMatrix44 OperationMatrix(const COneUsinage& op, const CMatrix44* given)
{
    // The product order is placement, frame, given matrix. Matrix products do not commute, so
    // Draw, BuildPathList and the box methods all take their matrix from here to agree on where a
    // hole lies.
    CMatrix44 m;
    if (CReferentiel* frame = op.attributes.GetReferential())
        m = given ? frame->GetLocalToWorld() * *given : frame->GetLocalToWorld();
    else if (given)
        m = *given;
    if (op.IsDependent())
        m = op.placement * m;
    return m;
}

// The size must be at least 1. strncpy writes no terminator when the text fills the space, hence
// the explicit last byte: with size 8, the eight letters of "Usinages" are cut to seven plus the
// terminator.
void CopyText(char* out, size_t size, const char* text)
{
    std::strncpy(out, text, size - 1);
    out[size - 1] = '\0';
}

} // namespace

// While null, Edit runs the record's own modal dialog.
int (*CPercages::EditHook)(CPercage_dialog& record) = nullptr;

// A null record is replaced by a new empty one, and the set owns the record in both cases.
CPercages::CPercages(int group, CPercage_dialog* record)
    : COneUsinage(group), m_Record(record ? record : new CPercage_dialog), m_OwnsRecord(true)
{
    // Set before BuildGeometry, which does nothing unless the operation already counts as a
    // geometry item.
    strategy = -1;
    BuildGeometry();
}

CPercages::CPercages(CPercage_dialog* record, CDefUsi* definition, int group, int order, COneUsinage& set)
    : COneUsinage(group, order, set.geometry, set.walls, set.secondContour, set.machinedGeometry,
                  set.machinedSecondContour, set.sweptSection, set.draftAngles, set.draftTypes, set.draftOverlaps,
                  set.tabs),
      m_Record(record),
      m_OwnsRecord(false)
{
    defUsi = definition;
    CCyclesUsi* page = definition ? definition->cycle : nullptr;
    // A missing definition or page gives 0 and not -1, so the object still counts as a machining.
    strategy = page ? static_cast<signed char>(page->strategy) : 0;  // a drilling page's cycle type, a milling page's strategy
    HoleShapes = new CGrElemTree;
}

CPercages::~CPercages()
{
    // A dependent machining points at the shapes of the machining it repeats; freeing them here
    // would free them twice.
    if (HoleShapes && !IsDependent()) {
        DeleteElems(HoleShapes);
        delete HoleShapes;
    }
    HoleShapes = nullptr;
    // Machinings hold the same pointer without owning it, so the set's record must outlive their
    // use of it.
    if (m_OwnsRecord)
        delete m_Record;
    m_Record = nullptr;
}

// Appends one point per position without emptying the list first; a second call without ClearPaths
// in between would double the points.
void CPercages::BuildGeometry()
{
    if (!IsGeometryItem() || !m_Record || !geometry)
        return;
    for (POSITION pos = m_Record->Positions.GetHeadPosition(); pos;) {
        const CVector at = Place(*m_Record->Positions.GetNext(pos));
        geometry->AddTail(new CPoint_type(at.x, at.y, at.z, 5));
    }
}

// A machining holds the same geometry list as its set, so emptying it through one empties it for
// both. The flag has no effect here.
void CPercages::ClearPaths(bool)
{
    if (geometry) {
        DeleteElems(geometry);
        geometry->ReindexAll();
    }
    DeleteGlList();
}

int CPercages::GetHoleModeFlag()
{
    return m_Record ? m_Record->GetModeFlag() : 0;
}

void CPercages::Draw(CDocDrawState* doc, CDC* dc, CMatrix44* view, int drawType)
{
    if (state != USI_STATE_NORMAL && state != USI_STATE_PARTIAL)
        return;
    CReferentiel* frame = attributes.GetReferential();
    if (frame && !frame->GetAttributes().IsVisible())
        return;
    CMatrix44 m = OperationMatrix(*this, view);
    // Draw types 0, 2 and 8 reach the elements unchanged; another one, such as 5, becomes 12.
    const int mode = (drawType == 0 || drawType == 2 || drawType == 8) ? drawType : 12;
    CGrElemTree* list = IsGeometryItem() ? geometry : HoleShapes;
    if (!list)
        return;
    for (POSITION pos = list->GetHeadPosition(); pos;)
        if (CGraphicElem* e = list->GetNext(pos))
            e->Draw(doc, dc, &m, mode);
}

void CPercages::ComputeBox(CVector* min, CVector* max, const CMatrix44* frame)
{
    // An independent machining leaves the caller's values and its own box as they were.
    if (!IsGeometryItem() && !IsDependent())
        return;
    // The box starts inverted, minimum high and maximum low, so the first element's box replaces
    // both ends. With no element the inverted box is what the caller receives.
    boxMin = CVector(GEOM_UNSET, GEOM_UNSET, GEOM_UNSET);
    boxMax = CVector(-GEOM_UNSET, -GEOM_UNSET, -GEOM_UNSET);
    const CMatrix44 m = OperationMatrix(*this, frame);
    if (geometry)
        for (POSITION pos = geometry->GetHeadPosition(); pos;) {
            CGraphicElem* e = geometry->GetNext(pos);
            CVector a, b;
            e->GetBoundingBox(&a, &b, &m);
            UpdateBox(a, b);
        }
    if (min)
        *min = boxMin;
    if (max)
        *max = boxMax;
}

// Widens the box passed in instead of starting a new one, so the caller must initialise it: a
// minimum x of 10 and an element starting at 4 give 4.
void CPercages::GetDrawnBox(CVector* min, CVector* max)
{
    CGrElemTree* list = IsGeometryItem() ? geometry : HoleShapes;
    if (!list || !min || !max)
        return;
    const CMatrix44 m = OperationMatrix(*this, nullptr);
    for (POSITION pos = list->GetHeadPosition(); pos;)
        if (CGraphicElem* e = list->GetNext(pos)) {
            CVector a, b;
            e->GetBoundingBox(&a, &b, &m);
            min->Set(std::min(min->x, a.x), std::min(min->y, a.y), std::min(min->z, a.z));
            max->Set(std::max(max->x, b.x), std::max(max->y, b.y), std::max(max->z, b.z));
        }
}

void CPercages::GetExtentsInFrame(CVector* min, CVector* max, CVector dirX, CVector dirY)
{
    if (!IsGeometryItem() || !machinable)
        return;
    COneUsinage::GetExtentsInFrame(min, max, dirX, dirY);
}

CString CPercages::GetListText()
{
    CString text = state == USI_STATE_DISABLED ? "XX " : "";
    // The user's comment wins over the standard names, and the radial name is used for a hole set
    // only.
    if (m_Record && !m_Record->Comment.IsEmpty())
        text += m_Record->Comment;
    else if (m_Record && m_Record->IsRadial() && IsGeometryItem())
        text += HoleString(29383);
    else
        text += HoleString(29371);
    const CString format = Tool_GetCoordFormat();
    const char* names[3] = {" X", " Y", " Z"};
    const double values[3] = {m_Record ? m_Record->m_RefX.GetValue() : 0.0, m_Record ? m_Record->m_RefY.GetValue() : 0.0,
                              m_Record ? m_Record->m_RefZ.GetValue() : 0.0};
    for (int i = 0; i < 3; ++i) {
        CString v;
        v.Format(format.GetString(), values[i]);
        // Removes any padding the format puts around the number, so that the value directly
        // follows its axis letter.
        v.Trim();
        text += names[i];
        text += v;
    }
    return text;
}

// A set keeps the base's picks; a machining adds those on its hole shapes. The caller receives the
// list and its entries, or null when a machining has no hit.
CElPickList* CPercages::BuildPathList(const int pick[2], const CMatrix44& view, int tolerance)
{
    CElPickList* list = COneUsinage::BuildPathList(pick, view, tolerance);
    if (IsGeometryItem())
        return list;
    CReferentiel* frame = attributes.GetReferential();
    if ((frame && !frame->GetAttributes().IsVisible()) || state != USI_STATE_NORMAL || !HoleShapes) {
        if (list) {
            // The base may already have found picks. The list holds plain pointers, so the entries
            // are deleted before the list itself.
            for (POSITION pos = list->GetHeadPosition(); pos;)
                delete list->GetNext(pos);
            delete list;
        }
        return nullptr;
    }
    if (!list)
        list = new CElPickList;
    const CMatrix44 m = OperationMatrix(*this, &view);
    for (POSITION pos = HoleShapes->GetHeadPosition(); pos;) {
        CGraphicElem* e = HoleShapes->GetNext(pos);
        CVector nearest;
        // The search limit is twice the tolerance, but the strict test below decides: with a
        // tolerance of 5, a distance of 4.9 is a hit and 5 is not.
        const double d = e->PickDistance(pick, &m, &nearest, 2 * tolerance);
        if (d < tolerance)
            list->AddTail(new ElPick(e, this, nearest.x, nearest.y, nearest.z));
    }
    if (list->IsEmpty()) {
        delete list;
        return nullptr;
    }
    return list;
}

int CPercages::GetTreeInfo(PP_Mivo_SHAPE_INFOS* record)
{
    if (!record)
        return 0;
    record->Kind = 3;
    CopyText(record->Text, sizeof record->Text, "Usinages de trous");
    record->Strategy = strategy;
    // Starts from the values already in the record, which stay in place when no path start is
    // found.
    double x = record->Ref_X, y = record->Ref_Y, z = record->Ref_Z;
    if (GetPathStart(&x, &y, &z)) {
        record->Ref_X = x;
        record->Ref_Y = y;
        record->Ref_Z = z;
    }
    GetOriginName(&record->Origin_Name);
    // Null when there is no cycle or it is not a drilling cycle; the cycle name and the drilling
    // fields are then left untouched.
    auto* cycle = dynamic_cast<CCycles_percages*>(GetCycle());
    if (cycle) {
        const CString comment = cycle->comment;
        record->Cycle_Name = comment.IsEmpty() ? Drill_Cycle_Name(cycle->cycle_type) : comment;
    }
    if (m_Record) {
        record->Pos_X = m_Record->m_RefX.GetValue();
        record->Pos_Y = m_Record->m_RefY.GetValue();
        record->Pos_Z = m_Record->m_RefZ.GetValue();
        record->Holes.Variable_Diams_Depths = m_Record->VariableDiamsDepths ? 1 : 0;
        record->Holes.Radial = m_Record->IsRadial() ? 1 : 0;
        record->Holes.Position_Count = m_Record->Positions.GetCount();
    }
    if (cycle) {
        record->Drill.Approach_Distance = cycle->approach_distance.GetValue();
        CToolListPage tools(CToolListPage::IDD_DOCUMENT);
        CCutConditions none;
        // Without a definition the lookup uses index -1, the tool's own cutting conditions and an
        // empty set of conditions.
        const CTool* tool = tools.GetToolOf(defUsi ? defUsi->tool_index : -1,
                                            defUsi ? defUsi->use_tool_cut_condition : TRUE,
                                            defUsi ? defUsi->cut_conditions : none);
        record->Drill.Coolant = static_cast<char>(tool->cut_conditions.coolant);
        record->Drill.Stop_Before = static_cast<char>(cycle->stop_before);
        record->Drill.Approach_Type = static_cast<char>(cycle->approach_distance_type);
        record->Drill.Phase_Count = static_cast<int>(cycle->GetPhaseCount());
    }
    return 0;
}

// Returns 1 for OK and 2, the value of IDCANCEL, when there is no record to edit.
int CPercages::Edit()
{
    if (!m_Record)
        return 2;
    m_Record->SetOwner(this);
    CPercage_dialog backup;
    // CopyParams copies the positions themselves, so the backup is unaffected by what the dialog
    // deletes or moves.
    backup.CopyParams(*m_Record);
    // Cleared before the run, so that the test after it sees only commits made during this run.
    m_Record->m_Committed = false;
    const int result = EditHook ? EditHook(*m_Record) : static_cast<int>(m_Record->DoModal());
    if (result != 1) {
        m_Record->CopyParams(backup);
        // Positions committed for a definition's preview were placed into the set and may
        // have been machined: both follow the restored record again.
        if (m_Record->m_Committed)
            RebuildFromRecord();
    }
    m_Record->m_Committed = false;
    return result;
}

// Places the set's points again, then updates every other machining in the document that holds the
// same record pointer. The pointer is the test of membership, not the group number.
void CPercages::RebuildFromRecord()
{
    double a = 0, x = 0, y = 0, z = 0, d = 0;
    GetReferences(&a, &x, &y, &z, &d);
    Rebuild(a, x, y, z, d);
    COperationDocument* doc = GetOperationDocument();
    if (!doc)
        return;
    for (POSITION pos = doc->GetUsinages().GetHeadPosition(); pos;) {
        COneUsinage* op = doc->GetUsinages().GetNext(pos);
        auto* m = dynamic_cast<CPercages*>(op);
        if (m && m != this && m->m_Record == m_Record && !m->IsGeometryItem())
            m->UpdateAfterEdit();
    }
}

CDefUsiList* CPercages::GetDefUsiList()
{
    return m_Record ? &m_Record->m_DefUsiList : nullptr;
}

COneUsinage* CPercages::NewMachining(CDefUsi* definition, int order)
{
    auto* m = new CPercages(m_Record, definition, group, order, *this);
    // The constructor takes the lists from the set but not its frame, which must be in place
    // before the path is computed.
    m->attributes.SetReferential(attributes.GetReferential());
    if (!definition)
        return m;
    CToolListPage page(CToolListPage::IDD_DOCUMENT);
    // Example: index 7 is not in the page and Add answers 3. The path is computed with index 3,
    // the added tool is removed, and the definition gets 7 back.
    if (!page.GetTool(definition->tool_index)) {
        // The definition's own tool stands in the page for the computation; the definition
        // keeps the index it had.
        const int previous = definition->tool_index;
        const int stored = page.Add(definition->GetDbTool());
        definition->tool_index = stored;
        m->UpdateAfterEdit();
        // An answer of -1 means that nothing was added; RemoveLast would then take out another
        // tool.
        if (stored != -1)
            page.RemoveLast();
        definition->tool_index = previous;
    } else {
        m->UpdateAfterEdit();
    }
    return m;
}

void CPercages::GetFingerprint(int* first, int* second)
{
    int a = 0, b = 0;
    if (m_Record)
        m_Record->GetFingerprint(a, b);
    if (first)
        *first = a;
    if (second)
        *second = b;
}

// Positions are relative to the reference point, so moving that point moves all the holes. An
// independent machining does nothing, since its shared record moves with the set.
void CPercages::MoveBy(const CMatrix44& m)
{
    if (IsDependent()) {
        COneUsinage::MoveBy(m);
        return;
    }
    if (!IsGeometryItem() || !m_Record)
        return;
    CVector p(m_Record->m_RefX.GetValue(), m_Record->m_RefY.GetValue(), m_Record->m_RefZ.GetValue());
    p.Transform(m);
    m_Record->m_RefX.SetValue(p.x);
    m_Record->m_RefY.SetValue(p.y);
    m_Record->m_RefZ.SetValue(p.z);
}

void CPercages::RotateTo(const CMatrix44& m)
{
    if (IsDependent()) {
        placement = placement * m;
        return;
    }
    if (!IsGeometryItem() || !m_Record)
        return;
    MoveBy(m);
    // Reads the turn about Z from the matrix's first two terms: with cosine 0 and sine 1 the turn
    // is 90 degrees, and an A of 30 becomes 120.
    m_Record->m_RefA.SetValue(m_Record->m_RefA.GetValue() + RadToDeg(std::atan2(m.m[1], m.m[0])));
}

// A reference point and an angle cannot express a reflection, so the references are worked into
// each position before the matrix is applied.
void CPercages::Mirror(const CMatrix44& m)
{
    if (IsDependent()) {
        placement = placement * m;
        return;
    }
    if (!IsGeometryItem() || !m_Record)
        return;
    // The displayed points are transformed directly, so they follow without a rebuild.
    if (CGrElemTree* list = machinedGeometry ? machinedGeometry : geometry)
        for (POSITION pos = list->GetHeadPosition(); pos;)
            list->GetNext(pos)->Transform(m);
    const double a = DegToRad(m_Record->m_RefA.GetValue());
    const double X = m_Record->m_RefX.GetValue(), Y = m_Record->m_RefY.GetValue();
    for (POSITION pos = m_Record->Positions.GetHeadPosition(); pos;) {
        CPosition* p = m_Record->Positions.GetNext(pos);
        // Example: X 10, Y 0, A 90 and a position (5, 0) give (10, 5). Z is the position's own,
        // because the reference Z stays in the record.
        CVector w(X + p->point.x * std::cos(a) - p->point.y * std::sin(a),
                  Y + p->point.x * std::sin(a) + p->point.y * std::cos(a), p->point.z);
        w.Transform(m);
        p->point = w;
    }
    // The positions now contain these values; leaving them set would apply them a second time at
    // the next placement.
    m_Record->m_RefA.SetValue(0);
    m_Record->m_RefX.SetValue(0);
    m_Record->m_RefY.SetValue(0);
    m_Record->m_RefD.SetValue(0);
}

void CPercages::GetOriginName(CString* name)
{
    if (name && m_Record)
        *name = m_Record->m_OriginName;
}

void CPercages::SetOriginName(const CString& name)
{
    if (m_Record)
        m_Record->SetOriginName(name);
}

// Without a record the outputs are not written, so callers preset them. All five pointers must be
// valid.
void CPercages::GetReferences(double* a, double* x, double* y, double* z, double* d)
{
    if (!m_Record)
        return;
    *a = m_Record->m_RefA.GetValue();
    *x = m_Record->m_RefX.GetValue();
    *y = m_Record->m_RefY.GetValue();
    *z = m_Record->m_RefZ.GetValue();
    *d = 0.0;
}

void CPercages::SetReferences(double a, double x, double y, double z, double d)
{
    if (m_Record)
        m_Record->SetReferences(a, x, y, z, d);
}

COneUsinage* CPercages::CopyAsDependent(COneUsinage* repeated)
{
    COneUsinage::CopyAsDependent(repeated);
    auto* other = dynamic_cast<CPercages*>(repeated);
    if (other && other != this) {
        // The machining's own shapes are freed before it takes the other's list, unless both
        // already share it. From then on the destructor relies on the dependent state to leave
        // that list alone.
        if (HoleShapes && HoleShapes != other->HoleShapes) {
            DeleteElems(HoleShapes);
            delete HoleShapes;
        }
        HoleShapes = other->HoleShapes;
    }
    return this;
}

// Frees the record this operation was created with, then borrows the set's; the set remains its
// only owner.
void CPercages::ShareSet(CPercages& set)
{
    if (m_OwnsRecord)
        delete m_Record;
    m_Record = set.m_Record;
    m_OwnsRecord = false;
}
