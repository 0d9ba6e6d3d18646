/*
 * Runs the life of a profile operation: construction on a parameter sheet, editing, cloning,
 * pattern steps, tool path and the record filled for the operation tree. A geometry item and its
 * machinings point to the same sheet and the same contour lists, so a change made through one of
 * them is seen by the others. References, origin name and machining type are read from the sheet's
 * geometry page, and the accessors fall back to neutral values when there is none. Cloning a
 * geometry item breaks this sharing with a new sheet, new lists and a new group number, then
 * remakes each machining of the group on the copy. Path computation branches on the cycle: turning
 * cycles go to the turning code, the others go through a milling context that collects closed
 * contours first.
 */
#include "operations/ProfilsUser.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include "base/msgbox.h"
#include "base/strtable.h"
#include "cad_io/FacetGroup.h"
#include "contours/Attache.h"
#include "contours/Profile.h"
#include "drilling_turning/Transformation.h"
#include "drilling_turning/turning/TurningPath.h"
#include "geometry/ActiveDocument.h"
#include "geometry/Arc_type.h"
#include "geometry/DoubleArray.h"
#include "geometry/Geometrie.h"
#include "geometry/Matrix44.h"
#include "geometry/Segment_type.h"
#include "milling/PathContext.h"
#include "operations/OperationDocument.h"
#include "operations/RecordGroups.h"
#include "pp_host/PpInterface.h"
#include "shapes/ProfilsPSheet.h"
#include "tools/Cycles_fraisage.h"
#include "tools/Cycles_tournage.h"
#include "tools/DefUsi.h"
#include "tools/Tool.h"
#include "tools/ToolList.h"

namespace {

constexpr UINT IDS_NO_CLOSED_CONTOUR = 50;
// The one strategy that ComputeToolpath lets run without machined geometry and without a closed
// contour.
constexpr int STRATEGY_PARALLEL_PLANES = 11;
constexpr int TURN_CYCLE_THREAD = 5;
constexpr int TURN_CYCLE_GROOVE = 6;

CString Text(UINT id, const char* utf8)
{
    return LoadStringOrRegister(id, utf8);
}

// Gives null for an element that is not a CGeometrie, which the loops below use to skip such
// elements.
CGeometrie* Geom(CGraphicElem* e)
{
    return dynamic_cast<CGeometrie*>(e);
}

int Hash(double v)
{
    std::uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    return static_cast<int>(static_cast<std::uint32_t>(bits) ^ static_cast<std::uint32_t>(bits >> 32));
}

// A copy of a list's elements (with their attributes) into a new tree.
CGrElemTree* CopyTree(const CGrElemTree* from)
{
    // A null source still gives a new, empty tree, so the result is never null and belongs to the
    // caller.
    auto* to = new CGrElemTree;
    if (from)
        for (POSITION pos = from->GetHeadPosition(); pos;)
            if (CGeometrie* g = Geom(from->GetNext(pos)))
                to->AddTail(g->Clone());
    return to;
}

// Appends clones to a list that already exists; what the list held before stays in front. A null
// on either side does nothing.
void FillTree(CGrElemTree* to, const CGrElemTree* from)
{
    if (!from || !to)
        return;
    for (POSITION pos = from->GetHeadPosition(); pos;)
        if (CGeometrie* g = Geom(from->GetNext(pos)))
            to->AddTail(g->Clone());
}

// The highest group number of the document's operations plus one.
int NextGroup()
{
    if (COperationDocument* doc = GetOperationDocument())
        return doc->GetNewGroupNumber();
    // Without a document there are no groups to avoid, so numbering starts at 1.
    return 1;
}

// Without a document nothing is added and the operation stays with the caller alone.
void AddToDocument(COneUsinage* op)
{
    if (COperationDocument* doc = GetOperationDocument())
        doc->AddUsinage(op);
}

// The cycle's dialog number decides, not its class. A missing definition or cycle counts as not
// turning.
bool IsTurningCycle(const CDefUsi* def)
{
    return def && def->cycle && def->cycle->GetDialogId() == CCyclesUsi::IDD_TURNING;
}

}  // namespace

// ---- CProfils_user ----

CProfils_user::CProfils_user(int group) : COneUsinage(group)
{
    strategy = -1;
}

// The sheet must be set before BuildGeometry. Called from a constructor, BuildGeometry resolves to
// this class's version even when a derived object is being made, so a derived class has to build
// its own geometry in its own constructor.
CProfils_user::CProfils_user(CProfils_PSheet* record, int group) : COneUsinage(group)
{
    strategy = -1;
    m_Sheet = record;
    BuildGeometry();
}

// The lists are passed on as pointers, not cloned. The sheet stays the property of the geometry
// item, hence the cleared ownership flag, without which the sheet would be deleted once per
// machining. Without a definition or a cycle the strategy is -1.
CProfils_user::CProfils_user(CProfils_PSheet* record, CDefUsi* definition, int group, int order,
                             CGrElemTree* geometryList, CGrElemTree* wallList, CGrElemTree* secondContourList,
                             CGrElemTree* machinedGeometryList, CGrElemTree* machinedSecondContourList,
                             CGrElemTree* sweptSectionList, CDoubleArray* angles, CByteArray* types,
                             CStringArray* overlaps, CAttacheList* tabList)
    : COneUsinage(group, order, geometryList, wallList, secondContourList, machinedGeometryList,
                  machinedSecondContourList, sweptSectionList, angles, types, overlaps, tabList)
{
    m_Sheet = record;
    m_OwnsSheet = false;
    defUsi = definition;
    strategy = definition && definition->cycle ? static_cast<signed char>(definition->cycle->strategy) : -1;
}

CProfils_user::~CProfils_user()
{
    // The machining form shares its item's record, also when it was made without a definition.
    if (m_OwnsSheet)
        delete m_Sheet;
    m_Sheet = nullptr;
}

CGeomPage* CProfils_user::GetPage() const
{
    return m_Sheet ? m_Sheet->GetGeomPage() : nullptr;
}

// A disabled operation is marked by the prefix "XX ". The page's name comes first; the plug-in
// path stands in only when the sheet has no geometry page.
CString CProfils_user::GetListText()
{
    CString text = state == USI_STATE_DISABLED ? "XX " : "";
    if (CGeomPage* page = GetPage())
        text += page->name;
    else if (m_Sheet)
        text += m_Sheet->pluginPath;
    return text;
}

// The dialog works directly on the shared sheet, so a copy is taken before it opens. Any result
// but OK, a failure to open included, puts the old values back. Without a sheet the call reports a
// cancel.
int CProfils_user::Edit()
{
    if (!m_Sheet)
        return IDCANCEL;
    CProfils_PSheet backup(nullptr, m_Sheet->pluginPath);
    m_Sheet->SetProfile(this);
    backup.CopyFrom(*m_Sheet);
    const int result = static_cast<int>(m_Sheet->DoModal());
    if (result != IDOK)
        m_Sheet->CopyFrom(backup);
    return result;
}

// The list lives inside the sheet and is the same one for the item and its machinings; the caller
// must not delete it.
CDefUsiList* CProfils_user::GetDefUsiList()
{
    return m_Sheet ? &m_Sheet->GetDefinitions() : nullptr;
}

void CProfils_user::GetOriginName(CString* name)
{
    if (name && GetPage())
        *name = GetPage()->originName;
}

// The name is written to the shared page, so setting it on one machining sets it for the item and
// its other machinings too.
void CProfils_user::SetOriginName(const CString& name)
{
    if (CGeomPage* page = GetPage())
        page->originName = name;
}

// The five pointers are written without a test and must all be valid. Without a page each receives
// 0.
void CProfils_user::GetReferences(double* a, double* x, double* y, double* z, double* d)
{
    CGeomPage* p = GetPage();
    *a = p ? p->a.GetValue() : 0.0;
    *x = p ? p->x.GetValue() : 0.0;
    *y = p ? p->y.GetValue() : 0.0;
    *z = p ? p->z.GetValue() : 0.0;
    *d = p ? p->d.GetValue() : 0.0;
}

void CProfils_user::ReleaseShapePage()
{
    if (!m_Sheet || m_Sheet->pluginPath.IsEmpty() || m_Sheet->pluginPath.Find("**") >= 0)
        return;
    double a = 0, x = 0, y = 0, z = 0, d = 0;
    // The values are read while the old page is still there. SetReferences looks the page up again
    // afterwards, so it writes to the page that exists once BuildPages has run.
    GetReferences(&a, &x, &y, &z, &d);
    m_Sheet->pluginPath.Empty();
    m_Sheet->BuildPages();
    SetReferences(a, x, y, z, d);
}

void CProfils_user::AnalyseProfile()
{
    if (!m_Sheet || !geometry)
        return;
    for (CGrElemTree* t : {secondContour, walls})
        if (t && t != geometry)
            t->DeleteAll();
    m_Sheet->contourState = 0;
    BuildDepthContour();
}

void CProfils_user::SetReferences(double a, double x, double y, double z, double d)
{
    if (CGeomPage* p = GetPage()) {
        p->a.SetValue(a);
        p->x.SetValue(x);
        p->y.SetValue(y);
        p->z.SetValue(z);
        p->d.SetValue(d);
    }
}

int CProfils_user::GetProfileMachType()
{
    CGeomPage* page = GetPage();
    return page ? page->machType : 0;
}

CString CProfils_user::GetSourceFileName() const
{
    return m_Sheet ? m_Sheet->pluginPath : CString();
}

// Two XOR sums over the operation's settings and the end point of each geometry element: y goes
// into the first, x and z into the second. XOR makes the result independent of the order of the
// elements. Either pointer may be null.
void CProfils_user::GetFingerprint(int* first, int* second)
{
    int a = static_cast<int>(strategy) ^ group;
    int b = static_cast<int>(materialSide) ^ orderNumber;
    if (geometry)
        for (POSITION pos = geometry->GetHeadPosition(); pos;)
            if (CGeometrie* g = Geom(geometry->GetNext(pos))) {
                double x = 0, y = 0, z = 0;
                g->GetEndPoint(x, y, z);
                b ^= Hash(x);
                a ^= Hash(y);
                b ^= Hash(z);
            }
    if (first)
        *first = a;
    if (second)
        *second = b;
}

// The result is the identity unless a machining has page type 1 and a turning cycle with side 1.
// Kinds other than parting-off must also have an empty plug-in path.
void CProfils_user::GetMatrix(CMatrix44* out)
{
    out->SetIdentity();
    if (IsGeometryItem() || GetProfileMachType() != 1)
        return;
    const int kind = GetKind();
    if (!(GetSourceFileName().IsEmpty() || kind == KIND_PARTING_OFF))
        return;
    auto* turning = defUsi ? dynamic_cast<CCycles_tournage*>(defUsi->cycle) : nullptr;
    if (!turning || turning->side != 1)
        return;
    // A groove cycle turns by -pi about axis 1, for parting-off as well. With side 1, a thread
    // cycle (5) on a user profile turns by -pi/2, while the same cycle on a parting-off keeps the
    // identity.
    if (turning->cycle_type == TURN_CYCLE_GROOVE)
        out->SetRotation(1, -GEOM_PI);
    else if (kind != KIND_PARTING_OFF)
        out->SetRotation(1, -GEOM_PI / 2.0);
}

void CProfils_user::ClearPaths(bool keepSweptSection)
{
    if (m_Sheet && !m_Sheet->elements.IsEmpty())
        COneUsinage::ClearPaths(keepSweptSection);
}

// The destination comes first and the source second. Lists, paths and definition are left alone,
// since the constructors or Clone have already settled who shares or owns them.
void CProfils_user::CopyPlacementFrom(COneUsinage& to, const COneUsinage& from)
{
    to.materialSide = from.materialSide;
    to.colour = from.colour;
    to.dependence = from.dependence;
    to.placement = from.placement;
    to.state = from.state;
    to.attributes = from.attributes;
}

// The new machining gets this operation's sheet and list pointers, so it is valid only as long as
// they are. Being virtual, it lets Clone and NewMachining produce the derived kind without knowing
// it.
COneUsinage* CProfils_user::MakeMachining(CDefUsi* definition, int groupNumber, int order)
{
    return new CProfils_user(m_Sheet, definition, groupNumber, order, geometry, walls, secondContour,
                             machinedGeometry, machinedSecondContour, sweptSection, draftAngles, draftTypes,
                             draftOverlaps, tabs);
}

CProfils_user* CProfils_user::MakeItem(CProfils_PSheet* record, int groupNumber)
{
    // This constructor builds no geometry, unlike the one that takes a record. Clone relies on
    // that: it appends copied elements to the item's lists, and a contour already built there
    // would be doubled.
    auto* item = new CProfils_user(groupNumber);
    item->m_Sheet = record;
    return item;
}

COneUsinage* CProfils_user::Clone()
{
    COperationDocument* doc = GetOperationDocument();
    // A machining is copied inside its own group: it gets a clone of the definition, which also
    // joins the shared sheet's list, and keeps using the same contour.
    if (!IsGeometryItem()) {
        CDefUsi* def = defUsi ? defUsi->Clone() : nullptr;
        CDefUsiList* list = GetDefUsiList();
        if (def && list)
            list->AddTail(def);
        const int order = (list ? list->GetCount() : 0) + 1;
        COneUsinage* copy = MakeMachining(def, group, order);
        CopyPlacementFrom(*copy, *this);
        AddToDocument(copy);
        return copy;
    }
    // The group number is taken before the copy enters the document, so that it is computed from
    // the existing operations only.
    const int newGroup = NextGroup();
    auto* sheet = new CProfils_PSheet(nullptr, m_Sheet ? m_Sheet->pluginPath : CString());
    if (m_Sheet)
        sheet->CopyFrom(*m_Sheet);
    // The copy owns lists of its own, filled with copies of the elements.
    CProfils_user* item = MakeItem(sheet, newGroup);
    FillTree(item->geometry, geometry);
    FillTree(item->walls, walls);
    FillTree(item->secondContour, secondContour);
    // When the machined geometry is the same list as the geometry, no second copy is made and the
    // item keeps what its constructor set. The same holds for the second contour below.
    if (machinedGeometry && machinedGeometry != geometry)
        item->machinedGeometry = CopyTree(machinedGeometry);
    if (machinedSecondContour && machinedSecondContour != secondContour)
        item->machinedSecondContour = CopyTree(machinedSecondContour);
    if (draftAngles && item->draftAngles)
        item->draftAngles->CopyFrom(*draftAngles);
    if (draftTypes && item->draftTypes)
        item->draftTypes->Copy(*draftTypes);
    if (draftOverlaps && item->draftOverlaps)
        item->draftOverlaps->Copy(*draftOverlaps);
    if (sweptSection)
        item->sweptSection = CopyTree(sweptSection);
    if (tabs && !tabs->IsEmpty()) {
        if (!item->tabs)
            item->tabs = new CAttacheList;
        for (POSITION pos = tabs->GetHeadPosition(); pos;)
            item->tabs->AddTail(static_cast<COneAttache*>(tabs->GetNext(pos)->Clone()));
    }
    CopyPlacementFrom(*item, *this);
    if (parametricsData && parametricsSize) {
        // The block is duplicated byte for byte, so source and copy do not point to the same
        // memory.
        item->parametricsData = static_cast<BYTE*>(std::malloc(parametricsSize));
        std::memcpy(item->parametricsData, parametricsData, parametricsSize);
        item->parametricsSize = parametricsSize;
    }
    item->ToBeReversed = ToBeReversed;
    // A kind with facets (a model, a picture's relief): the copy's store, which its
    // machinings will share, takes a copy of this one's.
    if (CFacetGroup* facets = GetFacets())
        if (CFacetGroup* store = item->GetFacets())
            store->CopyFrom(*facets);
    if (doc)
        doc->AppendUsinage(item);
    // Copies are numbered from 1 in document order, whatever numbers the sources had: sources 2, 5
    // and 7 met in that order become 1, 2 and 3. Without a document there is no list to search,
    // and the item is returned without machinings.
    int order = 1;
    if (doc) {
        // The source's machinings, in list order (the list is read before the copies join it).
        std::vector<COneUsinage*> sources;
        for (POSITION pos = doc->GetUsinages().GetHeadPosition(); pos;) {
            COneUsinage* op = doc->GetUsinages().GetNext(pos);
            // Machinings belong to an item through the group number alone, so this test finds all
            // those of the source.
            if (op != this && op->group == group && !op->IsGeometryItem())
                sources.push_back(op);
        }
        for (COneUsinage* src : sources) {
            CDefUsi* def = src->GetDefUsi() ? src->GetDefUsi()->Clone() : nullptr;
            if (def)
                sheet->GetDefinitions().AddTail(def);
            // Called on the copy, so the machining takes the new sheet and the new lists, not
            // those of the source.
            COneUsinage* m = item->MakeMachining(def, newGroup, order++);
            CopyPlacementFrom(*m, *src);
            doc->AddUsinage(m);
        }
    }
    return item;
}

void Machining_Update_With_Tool(COneUsinage& m, CDefUsi* definition)
{
    CToolListPage tools(CToolListPage::IDD_DOCUMENT);
    if (!definition || tools.GetTool(definition->tool_index)) {
        m.UpdateAfterEdit();
        return;
    }
    // The definition's own tool stands in the list while the path is built; the definition
    // then names its previous tool again, not a tool that is no longer in the list.
    const int previous = definition->tool_index;
    // A definition without a tool of its own gets index -1 for the time of the update; nothing was
    // added then, so RemoveLast is skipped below.
    definition->tool_index = definition->GetTool() ? tools.Add(definition->GetTool()) : -1;
    m.UpdateAfterEdit();
    // RemoveLast takes off the end of the list, so UpdateAfterEdit must leave the added tool in
    // last place.
    if (definition->tool_index != -1)
        tools.RemoveLast();
    definition->tool_index = previous;
}

COneUsinage* CProfils_user::NewMachining(CDefUsi* definition, int order)
{
    COneUsinage* m = MakeMachining(definition, group, order);
    // The second contour and the referential are set before the update, because the path is built
    // during that call. The caller receives the machining and has to add it to the document
    // itself.
    m->machinedSecondContour = secondContour;
    m->attributes.SetReferential(attributes.GetReferential());
    Machining_Update_With_Tool(*m, definition);
    return m;
}

void CProfils_user::ComputeToolpath()
{
    if (IsGeometryItem())
        return;
    const int strategyIndex = defUsi && defUsi->cycle ? defUsi->cycle->strategy : -1;
    if ((!machinedGeometry || machinedGeometry->IsEmpty()) && strategyIndex != STRATEGY_PARALLEL_PLANES)
        return;
    if (IsTurningCycle(defUsi)) {
        // The path list is also the operation's alternate list: with two correctors the first
        // run goes into it and the second into the second path list. A cycle that cuts nothing
        // says why.
        CString reason;
        Turning_Path(*this, *path, path, &reason);
        if (!reason.IsEmpty())
            AfxMessageBox(reason.GetString(), MB_OK);
        return;
    }
    double A = 0, X = 0, Y = 0, Z = 0, D = 0;
    GetReferences(&A, &X, &Y, &Z, &D);
    auto* mill = defUsi ? dynamic_cast<CCycles_fraisage*>(defUsi->cycle) : nullptr;
    const CVector plunge = mill ? CVector(mill->plunge_x, mill->plunge_y, mill->plunge_z) : CVector(0, 0, 0);
    auto context = std::make_unique<CPathContext>(this, defUsi, plunge, D, Z);
    // For parallel planes the test stops at its first half and AddClosedRuns is not called at all.
    // For the other strategies the call both fills the context's profile set and tells whether a
    // closed contour was found; without one the user gets a message and no path is computed.
    if (strategyIndex != STRATEGY_PARALLEL_PLANES && !context->profileSet.AddClosedRuns(*context)) {
        AfxMessageBox(Text(IDS_NO_CLOSED_CONTOUR, "Impossible de trouver un contour fermé...").GetString(), MB_OK);
        return;
    }
    Compute_Strategy_Path(path, *context, &linkMoves, &secondPath);
}

// Moves this operation to position i, j of a pattern. Types 0, 1 and 3 only prepare the matrix M,
// which the end of the method applies; the mirror applies its own matrix and returns early. An
// unknown type or a null record changes nothing.
void CProfils_user::ApplyPatternStep(CTransformation* record, int i, int j)
{
    if (!record)
        return;
    const CVector v1 = record->GetFirstVector(), v2 = record->GetSecondVector();
    CMatrix44 M;
    switch (record->GetType()) {
    case 0:
        // A row: with a first vector of (10, 0, 0) and i = 3 the shift is (30, 0, 0).
        M.SetTranslation(i * v1.x, i * v1.y, i * v1.z);
        break;
    case 1: {
        // The turn is about the point v1: that point is moved to the origin, the turn made there,
        // and the point moved back. The angle is in degrees, so 45 with i = 2 gives pi/2.
        CMatrix44 to, turn, back;
        to.SetTranslation(-v1.x, -v1.y, -v1.z);
        turn.SetRotation(2, i * record->GetAngle() * GEOM_PI / 180.0);
        back.SetTranslation(v1.x, v1.y, v1.z);
        M = to * turn * back;
        break;
    }
    case 2: {
        const bool mx = record->IsMirrorX(), my = record->IsMirrorY(), mz = record->IsMirrorZ();
        // Without an axis the three points define no plane: the step changes nothing.
        if (!mx && !my && !mz)
            return;
        // P keeps only the coordinates of the mirrored axes, since the plane's position along the
        // others has no effect. S and T, with the origin, span the plane: for X alone they become
        // (0, 1, 0) and (0, 1, 1), which is the plane x = 0, and P then shifts it to x = v1.x.
        const CVector P(mx ? v1.x : 0.0, my ? v1.y : 0.0, mz ? v1.z : 0.0);
        CVector S(0, 0, 0), T(0, 0, 0);
        if (mx) {
            S.y += 1;
            T = S;
            T.z += 1;
        }
        if (my) {
            S.x += 1;
            T = S;
            T.z += 1;
        }
        if (mz) {
            S.x += 1;
            T = S;
            T.y += 1;
        }
        CMatrix44 to, mirror, back;
        to.SetTranslation(-P.x, -P.y, -P.z);
        mirror.SetMirror(CVector(0, 0, 0), S, T);
        back.SetTranslation(P.x, P.y, P.z);
        M = to * mirror * back;
        Mirror(M);
        if (!IsGeometryItem()) {
            double A = 0, X = 0, Y = 0, Z = 0, D = 0;
            GetReferences(&A, &X, &Y, &Z, &D);
            SetReferences(0, 0, 0, Z, D);
        }
        return;
    }
    case 3:
        // A grid: with vectors (10, 0, 0) and (0, 5, 0), i = 2 and j = 1 give a shift of (20, 5,
        // 0).
        M.SetTranslation(i * v1.x + j * v2.x, i * v1.y + j * v2.y, i * v1.z + j * v2.z);
        break;
    default:
        return;
    }
    // For the geometry item the step changes the sheet's references and not the elements. The
    // position goes through M and the angle grows with i: A = 15 with a record angle of 30 and i =
    // 2 becomes 75. D is kept.
    if (IsGeometryItem()) {
        double A = 0, X = 0, Y = 0, Z = 0, D = 0;
        GetReferences(&A, &X, &Y, &Z, &D);
        CVector p(X, Y, Z);
        p.Transform(M);
        SetReferences(A + i * record->GetAngle(), p.x, p.y, p.z, D);
    } else if (auto* mill = defUsi ? dynamic_cast<CCycles_fraisage*>(defUsi->cycle) : nullptr) {
        // UNSET marks a point that was not given, and x alone carries the mark. Transforming such
        // a point could turn the marker into what looks like a real coordinate.
        if (mill->entry_point.x < CCycles_fraisage::UNSET)
            mill->entry_point.Transform(M);
        if (mill->exit_point.x < CCycles_fraisage::UNSET)
            mill->exit_point.Transform(M);
    }
}

// Fills the caller's record and returns 0 in every case, also for a null record, so the result
// does not tell whether anything was written.
int CProfils_user::GetTreeInfo(PP_Mivo_SHAPE_INFOS* r)
{
    if (!r)
        return 0;
    const bool turning = IsTurningCycle(defUsi);
    r->Kind = turning ? 9 : 5;
    std::snprintf(r->Text, sizeof r->Text, "%s", turning ? "Turn Profile" : "User Profile");
    r->Strategy = strategy;
    double x = 0, y = 0, z = 0;
    // Without a path start the three reference coordinates stay as the caller left them.
    if (GetPathStart(&x, &y, &z)) {
        r->Ref_X = x;
        r->Ref_Y = y;
        r->Ref_Z = z;
    }
    GetOriginName(&r->Origin_Name);
    CCyclesUsi* cycle = defUsi ? defUsi->cycle : nullptr;
    // The user's comment on the cycle takes precedence; the strategy's name, from the turning or
    // the milling table, is used only when there is none.
    if (cycle)
        r->Cycle_Name = !cycle->comment.IsEmpty() ? cycle->comment
                        : turning                 ? Turn_Cycle_Name(cycle->strategy)
                                                  : Strategy_Name(cycle->strategy);
    double A = 0, X = 0, Y = 0, Z = 0, D = 0;
    GetReferences(&A, &X, &Y, &Z, &D);
    r->Pos_X = X;
    r->Pos_Y = Y;
    r->Pos_Z = Z;
    r->Profile.Angle_A = A;
    r->Profile.Depth_D = D;
    CToolListPage tools(CToolListPage::IDD_DOCUMENT);
    // The tool may be null, and the fields taken from it below then become 0.
    CTool* tool = defUsi ? tools.GetToolOf(defUsi->tool_index, defUsi->use_tool_cut_condition, defUsi->cut_conditions)
                         : nullptr;
    if (auto* t = dynamic_cast<CCycles_tournage*>(cycle)) {
        PP_Mivo_SHAPE_TURN_TECH& u = r->Turn;
        u.Contour_Number = static_cast<int>(t->pass_count);
        u.Max_Back_Angle = t->MAX_BACK_ANGLE.GetValue();
        u.Mach_Angle = t->MACH_ANGLE.GetValue();
        u.Offset_Z = t->OFFSETZ.GetValue();
        u.Coolant = tool ? static_cast<char>(tool->cut_conditions.coolant) : 0;
        u.Side = static_cast<char>(t->side);
        u.Sens = static_cast<char>(t->direction);
        u.Corrector = static_cast<char>(t->CORRECTOR);
        u.Feed_2 = tool ? tool->cut_conditions.feed_values[1] : 0.0;
        u.Start_Ext_Distance = t->start_ext_distance;
        u.Start_Ext_Angle = t->start_ext_angle.GetValue();
        u.End_Ext_Distance = t->end_ext_distance;
        u.End_Ext_Angle = t->end_ext_angle.GetValue();
        const double diameter = tool ? tool->GetDiameter() : 0.0;
        const CString pass = t->Z_PROF_PASS.GetText();
        // The pass text is converted to a step using the tool's diameter. For a thread that step
        // is subtracted from the diameter: with a diameter of 16 and a step of 4, Pass is 12,
        // where another cycle would give 4.
        if (t->cycle_type == TURN_CYCLE_THREAD)
            u.Pass = diameter - Overlap_To_Step_D(pass, tool ? tool->cut_conditions.DSD.GetText().GetString() : "",
                                                  diameter);
        else
            u.Pass = Overlap_To_Step_D(pass, tool ? tool->cut_conditions.DLD.GetText().GetString() : "", diameter);
        u.Approach_X = t->approach_x.GetValue();
        u.Approach_Y = 0.0;
        u.Approach_Z = t->approach_z.GetValue();
        u.Thread_Angle = t->thread_angle.GetValue();
        u.Thread_Count = t->NB_FILETS.GetValue();
        u.Thread_Depth = t->DEPTH.GetValue();
        u.Thread_Step = t->STEP.GetValue();
        u.Thread_Step_2 = t->STEP2.GetValue();
        u.Thread_Variable = t->VARIABLE;
    } else if (dynamic_cast<CCycles_fraisage*>(cycle)) {
        Shape_FillMillTech(r->Mill, defUsi);
    }
    // Replaces the default text written at the start. This comes last so that a page name wins,
    // cut to 99 characters; an empty name leaves the default.
    if (CGeomPage* page = GetPage(); page && !page->name.IsEmpty())
        std::snprintf(r->Text, sizeof r->Text, "%.99s", page->name.GetString());
    return 0;
}
