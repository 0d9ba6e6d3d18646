// The auxiliary-function operation: its group, its paths and its "<Fct_Aux>" block.
#include "operations/FctAux.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "base/CArchive.h"
#include "drilling_turning/Transformation.h"
#include "drilling_turning/holes_dialog/Transformation.h"
#include "expressions/ParamLine.h"
#include "expressions/RecordReaders.h"
#include "expressions/RecordText.h"
#include "geometry/Geometrie.h"
#include "geometry/Goto_type.h"
#include "geometry/Matrix44.h"
#include "geometry/Tech_infos_type.h"
#include "operations/OperationDocument.h"
#include "operations/RecordGroups.h"
#include "pp_host/PpInterface.h"
#include "shapes/FonctionsAuxiliairesDlg.h"
#include "tools/DefUsi.h"
#include "tools/FctAuxDefUsi.h"

namespace {

// A substring test, so the order of the tests in Serialize counts: the first keyword found
// anywhere in the key part wins.
bool FaOpHas(const CString& line, const char* key) { return std::strstr(line.GetString(), key) != nullptr; }

// Cuts the line at its first quote, so that a keyword typed inside a quoted comment or origin name
// can't select a branch in Serialize. A line without a quote is returned whole.
CString FaOpKeyPart(const CString& line)
{
    const int q = line.Find('"');
    return q < 0 ? line : line.Left(q);
}

// Called after the machining constructor, which takes its referential from the source operation:
// the attributes copied here replace that one.
void FaCopyPlacement(COneUsinage& to, const COneUsinage& from)
{
    to.materialSide = from.materialSide;
    to.colour = from.colour;
    to.dependence = from.dependence;
    to.placement = from.placement;
    to.attributes = from.attributes;
}

// Appends to whatever the target path already holds. Entries that are not CGeometrie are skipped,
// and the others are duplicated so that the two operations do not share path elements.
void FaCopyPath(COneUsinage& to, const COneUsinage& from)
{
    if (!to.path || !from.path)
        return;
    for (POSITION pos = from.path->GetHeadPosition(); pos;)
        if (auto* g = dynamic_cast<CGeometrie*>(from.path->GetNext(pos)))
            to.path->AddTail(g->Duplicate());
}

// Compared both with an angle in degrees and with coordinates in ComputeToolpath.
const double kFaTurnTolerance = 0.0005;

}  // namespace

// Builds the head of a group. It takes over the record, which the destructor deletes; the
// functions of the group work on the same record through a plain pointer.
CFctAux::CFctAux(CFonctionsAuxiliairesDlg* record, int groupNumber)
    : COneUsinage(groupNumber), m_Record(record), m_OwnsRecord(true)
{
    strategy = -1;
    machinable = 1;
    if (m_Record)
        m_Record->SetOwner(this);
}

// Builds one function of a group. The base receives the item lists of the source, and the record
// stays the property of the head.
CFctAux::CFctAux(CFonctionsAuxiliairesDlg* record, CDefUsi* definition, int groupNumber, int order,
                 COneUsinage& source)
    : COneUsinage(groupNumber, order, source.geometry, source.walls, source.secondContour, source.machinedGeometry,
                  source.machinedSecondContour, source.sweptSection, source.draftAngles, source.draftTypes,
                  source.draftOverlaps, source.tabs),
      m_Record(record)
{
    defUsi = definition;
    // Without a definition or a cycle the strategy is -1, the value a head also has. The narrowing
    // to signed char matches the bounds -128 to 127 used when the strategy is read back.
    strategy = definition && definition->cycle ? static_cast<signed char>(definition->cycle->strategy) : -1;
    attributes.SetReferential(source.attributes.GetReferential());
}

CFctAux::~CFctAux()
{
    // A function stops at the ownership test and does not touch the shared record here. The head
    // empties the list before deleting the record, so the record goes away without reaching the
    // definitions.
    if (m_OwnsRecord && m_Record) {
        // The functions own the definitions of the list.
        m_Record->m_DefUsiList.RemoveAll();
        delete m_Record;
    }
    m_Record = nullptr;
}

// Null when there is no definition or when its cycle is of another type, so callers have to test
// the result.
CCycleFctAuxiliaire* CFctAux::GetPage() const
{
    return defUsi ? dynamic_cast<CCycleFctAuxiliaire*>(defUsi->cycle) : nullptr;
}

// A disabled operation is marked by a prefix: the comment "Pause" is listed as "XX Pause". An
// empty comment gives way to the default label.
CString CFctAux::GetListText()
{
    CString text = state == USI_STATE_DISABLED ? "XX " : "";
    const CString comment = m_Record ? m_Record->m_Comment : CString();
    text += comment.IsEmpty() ? CString("Fonctions Auxiliaires") : comment;
    text.Trim();
    return text;
}

CString CFctAux::GetCycleText(int markFlag)
{
    CCycleFctAuxiliaire* page = GetPage();
    return page ? page->GetDescription(markFlag, 0) : CString();
}

CDefUsiList* CFctAux::GetDefUsiList() { return m_Record ? &m_Record->m_DefUsiList : nullptr; }

// Without a record the caller's string is left as it was.
void CFctAux::GetOriginName(CString* name)
{
    if (name && m_Record)
        *name = m_Record->m_OriginName;
}

void CFctAux::SetOriginName(const CString& name)
{
    if (m_Record)
        m_Record->SetOriginName(name);
}

// The five pointers are written without a test and must be valid. The angle is in degrees, and
// without a record all five values are 0.
void CFctAux::GetReferences(double* a, double* x, double* y, double* z, double* d)
{
    *a = m_Record ? m_Record->m_RefA.GetValue() : 0.0;
    *x = m_Record ? m_Record->m_RefX.GetValue() : 0.0;
    *y = m_Record ? m_Record->m_RefY.GetValue() : 0.0;
    *z = m_Record ? m_Record->m_RefZ.GetValue() : 0.0;
    *d = m_Record ? m_Record->m_RefD.GetValue() : 0.0;
}

void CFctAux::SetReferences(double a, double x, double y, double z, double d)
{
    if (m_Record)
        m_Record->SetReferences(a, x, y, z, d);
}

// The matrix is the identity whatever the references are; ComputeToolpath applies them to the
// coordinates itself.
void CFctAux::GetMatrix(CMatrix44* out)
{
    if (out)
        *out = CMatrix44();
}

// Adds to the two sums instead of setting them, so the caller must have initialised both.
void CFctAux::GetFingerprint(int* first, int* second)
{
    *first += strategy + group;
    *second += materialSide + orderNumber;
}

// The definition is used as given, not cloned. The new operation is neither put in the document
// nor its definition in the list; that is left to the caller, as Edit does.
COneUsinage* CFctAux::NewMachining(CDefUsi* definition, int order)
{
    auto* m = new CFctAux(m_Record, definition, group, order, *this);
    m->UpdateAfterEdit();
    return m;
}

// Translates the page into path entries. It appends without emptying the path, so an earlier
// result must be cleared first or the entries would be doubled.
void CFctAux::ComputeToolpath()
{
    CCycleFctAuxiliaire* page = GetPage();
    if (IsGeometryItem() || !path || !page)
        return;
    double A = 0, X = 0, Y = 0, Z = 0, D = 0;
    GetReferences(&A, &X, &Y, &Z, &D);
    switch (page->kind) {
    case CCycleFctAuxiliaire::FCT_COMMENT:
        path->AddTail(new CTech_infos_type(23, page->fctComment));
        break;
    case CCycleFctAuxiliaire::FCT_STOP:
        path->AddTail(new CTech_infos_type(24, static_cast<double>(page->stopType)));
        break;
    case CCycleFctAuxiliaire::FCT_COOLANT:
        path->AddTail(new CTech_infos_type(25, static_cast<double>(page->coolantType)));
        break;
    case CCycleFctAuxiliaire::FCT_SPINDLE:
        // Modes 1 and 2 carry the speed; any other mode sends 0 and ignores the speed field of the
        // page.
        if (page->spindleMode == 1)
            path->AddTail(new CTech_infos_type(7, page->spindleSpeed.GetValue()));
        else if (page->spindleMode == 2)
            path->AddTail(new CTech_infos_type(8, page->spindleSpeed.GetValue()));
        else
            path->AddTail(new CTech_infos_type(6, 0.0));
        break;
    case CCycleFctAuxiliaire::FCT_MOVE: {
        // Placed ahead of the move, so that whoever walks the path in order meets the feed unit
        // before the feed value.
        path->AddTail(new CTech_infos_type(1, static_cast<double>(page->feedUnit)));
        // An empty field counts as 0 for the rotation, but its emptiness is tested again below,
        // since an absolute move distinguishes "not programmed" from 0.
        const double x = page->x.GetText().IsEmpty() ? 0.0 : page->x.GetValue();
        const double y = page->y.GetText().IsEmpty() ? 0.0 : page->y.GetValue();
        const double z = page->z.GetText().IsEmpty() ? 0.0 : page->z.GetValue();
        // Turns the point about the origin before the reference point is added. With A = 90, X = 5
        // and Y = 2, the input (10, 0) becomes (0, 10) and then (5, 12).
        const double r = A * M_PI / 180.0;
        double px = x * std::cos(r) - y * std::sin(r);
        double py = x * std::sin(r) + y * std::cos(r);
        double pz = z;
        // An incremental move is a distance: it is turned by A but not shifted by the reference
        // point, and its empty fields stay 0 instead of becoming unset.
        if (page->moveType == 1) {
            path->AddTail(new CGoto_type(GOTO_INCREMENTAL, px, py, pz, page->feed.GetValue()));
            break;
        }
        px += X;
        py += Y;
        pz += Z;
        const bool noAngle = std::fabs(A) < kFaTurnTolerance;
        // The rotation leaves Z alone, so an empty field is enough to leave that axis out.
        if (page->z.GetText().IsEmpty())
            pz = GEOM_UNSET;
        // An empty X or Y may still have to move once the axes are turned. With y = 20 and X =
        // 100, an empty x stays unset for A = 0, but for A = 90 it gives -20 + 100 = 80 and is
        // programmed.
        if (page->x.GetText().IsEmpty() && (std::fabs(px) < kFaTurnTolerance || noAngle))
            px = GEOM_UNSET;
        if (page->y.GetText().IsEmpty() && (std::fabs(py) < kFaTurnTolerance || noAngle))
            py = GEOM_UNSET;
        path->AddTail(new CGoto_type(0, px, py, pz, page->feed.GetValue()));
        break;
    }
    case CCycleFctAuxiliaire::FCT_PP_FUNCTION:
        path->AddTail(new CTech_infos_type(15, page->ppFunction));
        break;
    default:
        break;
    }
}

// Cloning a function adds one function to the same group, on the same record. Cloning a head
// creates a new group with its own record and a copy of each operation of the old group.
COneUsinage* CFctAux::Clone()
{
    COperationDocument* doc = GetOperationDocument();
    if (!IsGeometryItem()) {
        CDefUsi* def = defUsi ? defUsi->Clone() : nullptr;
        CDefUsiList* list = GetDefUsiList();
        if (def && list)
            list->AddTail(def);
        const int order = (list ? list->GetCount() : 0) + 1;
        // The item lists come from the head of the group when it is found, otherwise from this
        // function.
        COneUsinage* head = Record_FindGroupHead(group);
        auto* copy = new CFctAux(m_Record, def, group, order, head ? *head : static_cast<COneUsinage&>(*this));
        // The constructor took its context from the head, so the function's own placement and path
        // are copied over afterwards.
        FaCopyPlacement(*copy, *this);
        FaCopyPath(*copy, *this);
        if (doc)
            doc->AddUsinage(copy);
        return copy;
    }
    const int newGroup = doc ? doc->GetNewGroupNumber() : group + 1;
    auto* record = new CFonctionsAuxiliairesDlg;
    if (m_Record)
        record->CopyParams(*m_Record);
    auto* head = new CFctAux(record, newGroup);
    FaCopyPlacement(*head, *this);
    // The block is copied into a buffer of its own, so that the two heads do not point to the same
    // memory.
    if (parametricsData && parametricsSize) {
        head->parametricsData = static_cast<BYTE*>(std::malloc(parametricsSize));
        std::memcpy(head->parametricsData, parametricsData, parametricsSize);
        head->parametricsSize = parametricsSize;
    }
    // The operations to copy are gathered before anything is added, so the document's list is not
    // walked while it grows.
    std::vector<COneUsinage*> sources;
    if (doc)
        for (POSITION pos = doc->GetUsinages().GetHeadPosition(); pos;) {
            COneUsinage* op = doc->GetUsinages().GetNext(pos);
            if (op != this && op->group == group)
                sources.push_back(op);
        }
    if (doc)
        doc->AppendUsinage(head);
    int order = 1;
    for (COneUsinage* src : sources) {
        CDefUsi* def = src->GetDefUsi() ? src->GetDefUsi()->Clone() : nullptr;
        // A source without a definition still gives an operation and still uses an order number;
        // only the definition list is not extended.
        if (def)
            record->m_DefUsiList.AddTail(def);
        // Built from the new head, so the copy works with the lists of the new group and not with
        // those of its source.
        auto* m = new CFctAux(record, def, newGroup, order++, *head);
        FaCopyPlacement(*m, *src);
        FaCopyPath(*m, *src);
        if (doc)
            doc->AddUsinage(m);
    }
    return head;
}

int CFctAux::GetTreeInfo(PP_Mivo_SHAPE_INFOS* r)
{
    if (!r)
        return 0;
    r->Kind = KIND_AUX_FUNCTION;
    const CString comment = m_Record ? m_Record->m_Comment : CString();
    // The precision limits the label to 99 characters, and the buffer size bounds it as well.
    std::snprintf(r->Text, sizeof r->Text, "%.99s", comment.IsEmpty() ? "Fonctions Auxiliaires" : comment.GetString());
    r->Strategy = strategy;
    GetOriginName(&r->Origin_Name);
    CCycleFctAuxiliaire* page = GetPage();
    r->Cycle_Name = page ? CCycleFctAuxiliaire::KindName(page->kind) : CString();
    // The position reported is the low corner of the box; both corners start at zero.
    CVector lo(0, 0, 0), hi(0, 0, 0);
    ComputeBox(&lo, &hi);
    r->Pos_X = lo.x;
    r->Pos_Y = lo.y;
    r->Pos_Z = lo.z;
    return 0;
}

// Edits the whole group and is refused with IDCANCEL on a single function. The dialog works
// directly on the live record, so cancelling has to restore it, and OK has to bring the operations
// in line with the edited list.
int CFctAux::Edit()
{
    if (!m_Record || !IsGeometryItem())
        return IDCANCEL;
    CFonctionsAuxiliairesDlg backup;
    backup.CopyParams(*m_Record);
    // Keeps the identity and order of the definitions; comparing pointers with this list later
    // tells which ones the dialog added.
    const std::vector<CDefUsi*> before = [&] {
        std::vector<CDefUsi*> v;
        for (POSITION pos = m_Record->m_DefUsiList.GetHeadPosition(); pos;)
            v.push_back(m_Record->m_DefUsiList.GetNext(pos));
        return v;
    }();
    // The pages as they were, for "Annuler".
    std::vector<std::unique_ptr<CCyclesUsi>> pages;
    // A definition without a cycle stores a null entry, which keeps the indexes of the pages equal
    // to those of the definitions.
    for (CDefUsi* def : before)
        pages.emplace_back(def->cycle ? def->cycle->Clone() : nullptr);
    m_Record->SetOwner(this);
    const int result = static_cast<int>(m_Record->DoModal());
    // Taken for both outcomes: removed definitions have left the list but still exist, and must be
    // either put back or deleted.
    std::vector<CFctAuxDefUsi*> removed = m_Record->TakeRemoved();
    if (result != IDOK) {
        m_Record->CopyParams(backup);
        // The list as it was: additions deleted, removals and moves undone, pages restored.
        std::vector<CDefUsi*> added;
        for (POSITION pos = m_Record->m_DefUsiList.GetHeadPosition(); pos;) {
            CDefUsi* def = m_Record->m_DefUsiList.GetNext(pos);
            if (std::find(before.begin(), before.end(), def) == before.end())
                added.push_back(def);
        }
        // Catches what was added and removed again within the same dialog. From A, B, if B is
        // removed, C added, and D added then removed, the list holds A, C and the removals B, D; C
        // and D are deleted, and A, B come back.
        for (CFctAuxDefUsi* def : removed)
            if (std::find(before.begin(), before.end(), def) == before.end())
                added.push_back(def);
        m_Record->m_DefUsiList.RemoveAll();
        for (size_t i = 0; i < before.size(); ++i) {
            m_Record->m_DefUsiList.AddTail(before[i]);
            // The saved values are copied into the existing page, so the operations that refer to
            // this definition keep valid pointers.
            if (before[i]->cycle && pages[i])
                before[i]->cycle->CopyFrom(*pages[i]);
        }
        // Done once the list has been rebuilt, so it holds no pointer to a deleted definition.
        for (CDefUsi* def : added)
            delete def;
        return result;
    }
    // OK: the group follows the list.
    COperationDocument* doc = GetOperationDocument();
    std::vector<COneUsinage*> functions;
    if (doc)
        for (POSITION pos = doc->GetUsinages().GetHeadPosition(); pos;) {
            COneUsinage* op = doc->GetUsinages().GetNext(pos);
            if (op != this && op->group == group && op->GetKind() == KIND_AUX_FUNCTION)
                functions.push_back(op);
        }
    // The link to the definition is cut before the operation is deleted, because the definition is
    // deleted separately after the loop. That last deletion also covers definitions that had no
    // operation yet. The loop must stop after the erase, which invalidates its iterators.
    for (CFctAuxDefUsi* def : removed) {
        for (COneUsinage* op : functions)
            if (op->GetDefUsi() == def) {
                if (doc)
                    doc->RemoveUsinage(op);
                op->SetDefUsi(nullptr);
                functions.erase(std::find(functions.begin(), functions.end(), op));
                delete op;
                break;
            }
        delete def;
    }
    // Orders restart at 1 and follow the list: if A, B, C loses B and gains D, the result is A =
    // 1, C = 2, D = 3.
    int order = 1;
    for (POSITION pos = m_Record->m_DefUsiList.GetHeadPosition(); pos; ++order) {
        CDefUsi* def = m_Record->m_DefUsiList.GetNext(pos);
        COneUsinage* carrier = nullptr;
        for (COneUsinage* op : functions)
            if (op->GetDefUsi() == def)
                carrier = op;
        // No operation carries this definition yet, so it was added in the dialog and needs one in
        // the document.
        if (!carrier) {
            def->tool_index = -1;
            carrier = NewMachining(def, order);
            if (doc)
                doc->AddUsinage(carrier);
        }
        carrier->orderNumber = order;
        // Existing functions are refreshed too, because the references in the shared record may
        // have changed. The path is emptied first since ComputeToolpath appends.
        carrier->ClearToolpath();
        carrier->UpdateAfterEdit();
    }
    return result;
}

// Runs the page's dialog on a copy of the definition and copies it back on OK, so a cancelled
// dialog leaves the definition and the path as they were.
int CFctAux::MakeWorkingCopy()
{
    CCycleFctAuxiliaire* page = GetPage();
    if (!page || !defUsi)
        return IDCANCEL;
    CFctAuxDefUsi copy;
    auto* clone = static_cast<CCycleFctAuxiliaire*>(page->Clone());
    copy.SetCycle(clone);
    copy.CopyFrom(*defUsi);
    // Names the real definition, not the copy, as the edited one while the dialog is open; it is
    // reset whatever the result.
    DefUsi_SetEdited(defUsi);
    const int result = static_cast<int>(clone->DoModal());
    DefUsi_SetEdited(nullptr);
    if (result == IDOK) {
        defUsi->CopyFrom(copy);
        ClearToolpath();
        UpdateAfterEdit();
    }
    return result;
}

// Acts on the head alone: the functions read their references from the same record, so moving its
// reference point moves them when their paths are computed again.
void CFctAux::ApplyPatternStep(CTransformation* t, int i, int j)
{
    if (!t || !IsGeometryItem() || !m_Record)
        return;
    double A = 0, X = 0, Y = 0, Z = 0, D = 0;
    GetReferences(&A, &X, &Y, &Z, &D);
    CVector P(X, Y, Z);
    Pattern_StepPoint(*t, &P, i, j);
    // For this type the angle is reversed before the step is added: A = 30 becomes 330, and with i
    // = 2 and a step angle of 10 the record receives 350. The index j has no part in the angle.
    if (t->GetType() == 2)
        A = 360.0 - A;
    m_Record->m_RefX.SetValue(P.x);
    m_Record->m_RefY.SetValue(P.y);
    m_Record->m_RefZ.SetValue(P.z);
    m_Record->m_RefA.SetValue(A + i * t->GetAngle());
}

void CFctAux::Transform(const CMatrix44& m)
{
    // A dependent operation accumulates the transformation in its placement; its page is left
    // alone.
    if (IsDependent()) {
        placement = placement * m;
        return;
    }
    // The functions write the already referenced coordinates of their path back into their pages,
    // so the references must become 0 or they would be added a second time.
    if (IsGeometryItem()) {
        SetReferences(0, 0, 0, 0, 0);
        return;
    }
    CCycleFctAuxiliaire* page = GetPage();
    if (!page || page->kind != CCycleFctAuxiliaire::FCT_MOVE)
        return;
    CFormulaValue* axes[] = {&page->x, &page->y, &page->z};
    CVector v;
    if (page->moveType == 1) {
        v = CVector(page->x.GetText().IsEmpty() ? 0.0 : page->x.GetValue(),
                    page->y.GetText().IsEmpty() ? 0.0 : page->y.GetValue(),
                    page->z.GetText().IsEmpty() ? 0.0 : page->z.GetValue());
        // The fields of an incremental move are a displacement, so they are transformed as a
        // direction and not as a point.
        v.TransformDir(m);
    } else {
        CGoto_type* move = nullptr;
        // Takes the first move of the path, which already includes the references. Without a
        // computed path the page can't be updated and stays as it is.
        for (POSITION pos = path ? path->GetHeadPosition() : nullptr; pos && !move;)
            move = dynamic_cast<CGoto_type*>(path->GetNext(pos));
        if (!move)
            return;
        move->Transform(m);
        v = move->GetProgrammed();
    }
    const double values[] = {v.x, v.y, v.z};
    // A coordinate left unset in the path does not overwrite its field, so an axis that was not
    // programmed stays empty.
    for (int i = 0; i < 3; ++i)
        if (!IsUnsetCoord(values[i]))
            axes[i]->SetValue(values[i]);
    page->RebuildMoveSummary();
}

// Tells whether this operation is in the document, which is how Serialize decides if a read
// operation was kept.
bool CFctAux::ReadKept() const
{
    COperationDocument* doc = GetOperationDocument();
    return doc && doc->GetUsinages().Find(const_cast<CFctAux*>(this)) != nullptr;
}

// The head writes the record, while a function writes its definition unless it is dependent.
// Reading fills the object first and attaches it to the document and its group only once the
// closing tag has been met.
void CFctAux::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        char line[64];
        ar.WriteString("<Fct_Aux>\n");
        ar.WriteString(" <VERSION = 1.0 />\n");
        std::snprintf(line, sizeof line, " <CYCLE_TYPE = %d />\n", strategy);
        ar.WriteString(line);
        if (IsGeometryItem() && m_Record)
            m_Record->Serialize(ar);
        COneUsinage::Serialize(ar);
        if (!IsGeometryItem() && !IsDependent() && defUsi)
            defUsi->Serialize(ar);
        ar.WriteString("</Fct_Aux>\n");
        return;
    }
    // Gives the reader somewhere to store the values before it is known whether this is a head or
    // a function. A function exchanges this record for that of its head at the end.
    if (!m_Record) {
        m_Record = new CFonctionsAuxiliairesDlg;
        m_OwnsRecord = true;
        m_Record->SetOwner(this);
    }
    m_ReadProblem.Empty();
    COperationDocument* doc = GetOperationDocument();
    CString raw, line, value;
    bool ended = false;
    // Its destructor runs on every way out of the reading, early returns included, and settles the
    // definition according to whether the operation reached the document.
    struct ReadDefinition {
        CFctAux& op;
        CDefUsi* def = nullptr;
        ~ReadDefinition() { op.SettleReadDefinition(def, op.ReadKept()); }
    } readDefinition{*this};
    while (!ended && ar.ReadString(raw)) {
        if (!Split_Param_Line(raw.GetString(), line, value))
            continue;
        const CString key = FaOpKeyPart(line);
        if (FaOpHas(key, "VERSION")) {
            // Version 1.0 is the only form.
        } else if (FaOpHas(key, "<REFERENCES")) {
            double v[5] = {0, 0, 0, 0, 0};
            const int n = Read_Doubles(line.GetString(), v);
            // The stored order is X, Y, Z, A, D, unlike that of GetReferences, which starts with
            // A. If fewer values are read, the remaining references are not changed.
            CFormulaValue* refs[5] = {&m_Record->m_RefX, &m_Record->m_RefY, &m_Record->m_RefZ, &m_Record->m_RefA,
                                      &m_Record->m_RefD};
            for (int i = 0; i < n && i < 5; ++i)
                refs[i]->SetValue(v[i]);
        } else if (FaOpHas(key, "<ORIGINE NAME")) {
            CString name;
            Read_Quoted(raw.GetString(), name);
            m_Record->m_OriginName = Record_DecodeText(name);
        } else if (FaOpHas(key, "<COMMENT")) {
            CString text;
            Read_Quoted(raw.GetString(), text);
            m_Record->m_Comment = Record_DecodeText(text);
        } else if (FaOpHas(key, "CYCLE_TYPE")) {
            strategy = static_cast<signed char>(Record_IntInRange(std::atof(value.GetString()), -128, 127, -1));
        } else if (FaOpHas(key, "<common_parameters>")) {
            COneUsinage::Serialize(ar);
        } else if (FaOpHas(key, "<machining_definition")) {
            auto* def = new CFctAuxDefUsi;
            // The page must be in place before the definition is read, so that there is an
            // auxiliary page to receive its values.
            def->SetCycle(new CCycleFctAuxiliaire);
            DefUsi_SetEdited(def);
            def->Serialize(ar);
            DefUsi_SetEdited(nullptr);
            // If the block occurs twice, the last one replaces the earlier definition.
            delete defUsi;
            defUsi = def;
            readDefinition.def = def;
        } else if (FaOpHas(key, "</Fct_Aux>")) {
            ended = true;
        }
    }
    // A block cut short is reported and the operation is not attached to the document.
    if (!ended) {
        m_ReadProblem = "bloc \"<Fct_Aux>\" interrompu";
        return;
    }
    // An operation already in the document has simply been refreshed in place; going on would
    // register it twice.
    if (!doc || ReadKept())
        return;
    if (IsGeometryItem()) {
        doc->AppendUsinage(this);
        doc->ShowInSidePanel(this);
        return;
    }
    // A function needs its head in the document already, so the head has to be read first. The
    // kind is checked before the cast because the group number alone does not prove the type.
    COneUsinage* found = Record_FindGroupHead(group);
    auto* head = found && found->GetKind() == KIND_AUX_FUNCTION ? static_cast<CFctAux*>(found) : nullptr;
    if (!head || !head->m_Record) {
        m_ReadProblem = "fonction auxiliaire sans tête de groupe";
        return;
    }
    COneUsinage::ClearPaths(false);
    // The temporary record is deleted if it belongs to this operation. Clearing the flag after the
    // exchange keeps the destructor from deleting the head's record.
    if (m_OwnsRecord)
        delete m_Record;
    m_Record = head->m_Record;
    m_OwnsRecord = false;
    ShareItemLists(*head);
    attributes.SetReferential(head->attributes.GetReferential());
    // A dependent function is written without a definition and takes its content from the
    // operation it repeats. The search comes before this one is registered, so it can't find
    // itself.
    if (IsDependent()) {
        if (COneUsinage* repeated = Record_FindRepeated(&m_Record->m_DefUsiList, group, dependence))
            CopyAsDependent(repeated);
    }
    doc->AddUsinage(this);
    // Tested after the dependent copy, so the list receives the definition the function finally
    // holds.
    if (defUsi)
        m_Record->m_DefUsiList.AddTail(defUsi);
}

CDialog* FctAux_MakeDialog() { return new CFonctionsAuxiliairesDlg; }

// On success the operation takes over the dialog as its record and will delete it. For a dialog of
// another type the result is null and the dialog remains with the caller.
COneUsinage* FctAux_MakeOperation(CDialog* dialog, int group)
{
    auto* record = dynamic_cast<CFonctionsAuxiliairesDlg*>(dialog);
    return record ? new CFctAux(record, group) : nullptr;
}
