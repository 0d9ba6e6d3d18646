// The hole operation in the document ("<drill_shape>" blocks, older forms included), its
// copies and the transformation command's steps.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/CArchive.h"
#include "drilling_turning/holes/Percage_dialog.h"
#include "drilling_turning/holes/Percages.h"
#include "drilling_turning/holes_dialog/Transformation.h"
#include "expressions/NumberText.h"
#include "expressions/ParamLine.h"
#include "geometry/ElemRecords.h"
#include "operations/OperationDocument.h"
#include "tools/Cycles_percages.h"
#include "tools/DefUsi.h"

namespace {

// Finds the key anywhere in the line, so the order of the tests in Read decides when a line
// contains several keys. A null or empty key never matches.
bool Has(const CString& line, const char* key)
{
    return key && *key && line.Find(key) >= 0;
}

// The wording of the keys that differ between the two block forms; keys common to both are written
// out in Read.
struct BlockKeys {
    const char* cycleType;
    const char* materialSide;
    const char* group;
    const char* order;
    const char* record;
    const char* cycle;
};

// Used below version 3, and also until a version line has been read.
const BlockKeys kOldKeys = {"CYCLE TYPE", "MATERIAL SIDE", "GROUP NUMBER", "ORDER NUMBER", "DRILL PARAMETERS BEGIN",
                            "CYCLE BEGIN"};
const BlockKeys kNewKeys = {"CYCLE_TYPE", "MATERIAL_SIDE", "GROUP_NUMBER", "ORDER_NUMBER", "DRILL_PARAMETERS",
                            "<CYCLE>"};

// The lengths cover each end mark exactly, 15 and 14 characters, so the line must begin with the
// mark but may continue after it.
bool IsEndLine(const CString& prepared)
{
    return std::strncmp(prepared.GetString(), "DRILL SHAPE END", 15) == 0 ||
           std::strncmp(prepared.GetString(), "</drill_shape>", 14) == 0;
}

} // namespace

// The group's geometry item (strategy -1): the hole set of a hole machining.
static COneUsinage* FindGroupHead(COperationDocument& doc, int group)
{
    for (POSITION pos = doc.GetUsinages().GetHeadPosition(); pos;) {
        COneUsinage* op = doc.GetUsinages().GetNext(pos);
        if (op->group == group && op->IsGeometryItem())
            return op;
    }
    return nullptr;
}

// Compares pointers, not contents. A null definition would match the first operation that has
// none.
static COneUsinage* FindUsinageByDef(COperationDocument& doc, const CDefUsi* def)
{
    for (POSITION pos = doc.GetUsinages().GetHeadPosition(); pos;) {
        COneUsinage* op = doc.GetUsinages().GetNext(pos);
        if (op->GetDefUsi() == def)
            return op;
    }
    return nullptr;
}

// A hole set goes into the operation list and the side panel, not the machining order.
static void AddHoleSet(COperationDocument& doc, COneUsinage* set)
{
    doc.AppendUsinage(set);
    doc.ShowInSidePanel(set);
}

// The reader of one block, with the document it adds to.
struct PercagesReader {
    CPercages& op;
    CArchive& ar;
    COperationDocument* doc;
    CDefUsi* definition = nullptr;  // the last one read for the machining itself

    void Read();
    void CloseVersion3(int newGroup);
};

// Writes the record with the hole set only; a machining finds it again through its group number
// when read. A dependent machining writes no definition of its own.
void CPercages::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        CString line;
        ar.WriteString("<drill_shape>\n");
        ar.WriteString(" <VERSION = 4.0 />\n");
        // Must come before the group and the record: the reader uses the strategy to tell a set
        // from a machining when it assigns the group and builds the points.
        line.Format(" <CYCLE_TYPE = %d />\n", static_cast<int>(strategy));
        ar.WriteString(line);
        if (IsGeometryItem() && m_Record)
            m_Record->Serialize(ar);
        COneUsinage::Serialize(ar);
        if (!IsGeometryItem() && !IsDependent() && defUsi)
            defUsi->Serialize(ar);
        ar.WriteString("</drill_shape>\n");
        return;
    }
    // Cleared first, because Read sets it once the document holds the operation, and the settling
    // of the definition below depends on the result.
    m_Kept = false;
    PercagesReader reader{*this, ar, GetOperationDocument()};
    reader.Read();
    SettleReadDefinition(reader.definition, m_Kept);
}

// Walks the block line by line and hands nested blocks to their own readers, which consume their
// lines from the same archive. Before version 3 one block holds the set and all its cycles; from
// version 3 each operation has its own block and is linked to its set at the end.
void PercagesReader::Read()
{
    const int newGroup = doc ? doc->GetNewGroupNumber() : 0;
    double version = 1.0;
    // The version line switches the keys, so it has to precede the lines whose wording depends on
    // it.
    const BlockKeys* keys = &kOldKeys;
    int counter = 0;
    bool ended = false;
    CString raw, L, V;
    while (ar.ReadString(raw)) {
        if (!Split_Param_Line(raw, L, V))
            continue;
        // The end lines first: no key may swallow them.
        if (IsEndLine(L)) {
            ended = true;
            break;
        }
        const int number = CAtoi(V.GetString());
        if (Has(L, "VERSION")) {
            version = CAtof(V.GetString());
            keys = version < 3.0 ? &kOldKeys : &kNewKeys;
        } else if (Has(L, keys->cycleType)) {
            op.strategy = static_cast<signed char>(number);
        } else if (Has(L, keys->materialSide)) {
            op.materialSide = static_cast<signed char>(number);
        } else if (Has(L, keys->group)) {
            // The document's group tables, as the common block keeps them: a hole set takes the
            // new number, a machining the one given to its stored group before.
            op.group = number;
            if (doc) {
                // Both tables grow by one entry per group line, so equal indexes belong together.
                // Example: a set stored as 3 receives 8, giving (3) and (8). A machining stored as
                // 3 then makes them (3, 3) and (8, -1), and the search finds 8 at index 0.
                doc->groupsRead.push_back(number);
                if (number == 0) {
                    doc->groupsGiven.push_back(newGroup);
                    op.group = 0;
                } else if (op.IsGeometryItem()) {
                    op.group = newGroup;
                    doc->groupsGiven.push_back(newGroup);
                } else {
                    doc->groupsGiven.push_back(-1);
                    // Stops before the last entry, which is the one just added for this machining.
                    // Without a match the stored number stays.
                    for (size_t i = 0; i + 1 < doc->groupsRead.size(); ++i)
                        if (doc->groupsRead[i] == number) {
                            op.group = doc->groupsGiven[i];
                            break;
                        }
                }
            }
        } else if (Has(L, keys->order)) {
            // Older blocks do not have their stored number used: a set gets 0 and a machining 1.
            op.orderNumber = version >= 3.0 ? number : (op.IsGeometryItem() ? 0 : 1);
            counter = op.orderNumber;
        } else if (Has(L, "STATE")) {
            op.state = static_cast<signed char>(number);
        } else if (Has(L, "COLOR")) {
            op.colour = static_cast<signed char>(number);
        } else if (Has(L, "MACHINABLE")) {
            op.machinable = static_cast<BYTE>(number);
        } else if (Has(L, keys->record)) {
            // The record must be read before the points can be built from its positions.
            op.m_Record->Serialize(ar);
            op.BuildGeometry();
            if (version < 3.0 && doc && !op.m_Kept) {
                // The old form's cycles follow in the same block and become machinings, so the set
                // enters the document before them. The kept flag prevents a second entry.
                AddHoleSet(*doc, &op);
                op.m_Kept = true;
            }
        } else if (Has(L, "<drafts modes and types>") || Has(L, "<common_parameters>")) {
            // The qualified name calls the base's reader directly; a virtual call would come back
            // to CPercages::Serialize and start a new block.
            op.COneUsinage::Serialize(ar);
            // The common block can change the order number, from which the numbering of old cycles
            // continues.
            counter = op.orderNumber;
        } else if (Has(L, keys->cycle) || Has(L, "<machining_definition")) {
            auto* definition = new CDefUsi;
            auto* cycle = new CCycles_percages;
            definition->SetCycle(cycle);
            // The edited definition is global state. It points at the new definition while the
            // cycle is read and is put back after either branch.
            CDefUsi* edited = DefUsi_GetEdited();
            DefUsi_SetEdited(definition);
            if (version < 3.0) {
                BYTE cycleState = 0;
                cycle->SerializeParams(ar, &cycleState);
                // With a set numbered 0, the first cycle becomes machining 1 and the second
                // machining 2.
                ++counter;
                auto* m = new CPercages(op.m_Record, definition, op.group, counter, op);
                m->state = static_cast<signed char>(cycleState);
                op.m_Record->m_DefUsiList.AddTail(definition);
                if (doc)
                    doc->AddUsinage(m);
                // Done after the machining is in the document and its definition in the record's
                // list.
                m->UpdateAfterEdit();
                if (!doc) {
                    // Nobody to hold it: the reading keeps nothing it cannot place.
                    op.m_Record->m_DefUsiList.RemoveTail();
                    // The list has let go of the definition first, because a machining owns its
                    // definition and the list would otherwise keep a dead pointer.
                    delete m;
                }
            } else {
                // A repeated cycle in the block replaces the earlier one, which is freed here.
                delete op.defUsi;
                op.defUsi = definition;
                this->definition = definition;
                if (version < 4.0)
                    cycle->SerializeParams(ar);
                else if (Has(L, "<machining_definition"))
                    definition->Serialize(ar);
            }
            DefUsi_SetEdited(edited);
        }
    }
    // Reaching the archive's end without an end line marks the reading as failed, but the steps
    // below still run on what was read.
    if (!ended)
        Record_SetFailed();
    // Blocks older than 2.0 get fixed values for these three, whatever their lines contained.
    if (version < 2.0) {
        op.state = 0;
        op.colour = 0;
        op.machinable = 1;
    }
    if (version >= 3.0 && op.group != 0)
        CloseVersion3(newGroup);
}

// Finishes a block of version 3 or later. A set rebuilds its points and enters the document; a
// machining gives up its own record and lists for those of its set, so the set must have been read
// before it.
void PercagesReader::CloseVersion3(int)
{
    if (op.IsGeometryItem()) {
        // The points were placed when the record was read: placed again, not twice.
        op.ClearPaths(false);
        op.BuildGeometry();
        if (doc && !op.m_Kept) {
            AddHoleSet(*doc, &op);
            op.m_Kept = true;
        }
        return;
    }
    auto* set = doc ? dynamic_cast<CPercages*>(FindGroupHead(*doc, op.group)) : nullptr;
    if (!set || set->GetKind() != KIND_HOLES) {
        // A machining without its hole set cannot be kept: the document is damaged.
        Record_SetFailed();
        return;
    }
    // The machining's own path is cleared while it still has its own lists, before the set's lists
    // take their place.
    op.ClearToolpath();
    op.ShareSet(*set);
    op.ShareItemLists(*set);
    CDefUsiList& definitions = set->m_Record->m_DefUsiList;
    if (op.IsDependent()) {
        // Looks for another machining of the group with the wanted order number; with anyOfGroup,
        // a dependence of 0 accepts the first one met.
        auto find = [&](bool anyOfGroup) -> COneUsinage* {
            for (POSITION pos = definitions.GetHeadPosition(); pos;) {
                COneUsinage* other = FindUsinageByDef(*doc, definitions.GetNext(pos));
                if (other && other != &op && other->group == op.group &&
                    (other->orderNumber == op.dependence || (anyOfGroup && op.dependence == 0)))
                    return other;
            }
            return nullptr;
        };
        COneUsinage* repeated = find(false);
        if (!repeated) {
            const int count = definitions.GetCount();
            // Brings a number beyond the list back into range: with 3 definitions, 5 becomes 2;
            // with 1 definition it becomes 0, and the second search then accepts any machining of
            // the group.
            if (op.dependence >= count - 1)
                op.dependence = count - 1 > 0 ? count - 1 : 0;
            repeated = find(true);
        }
        if (repeated) {
            op.CopyAsDependent(repeated);
        } else {
            // With nothing to repeat, the machining gets an empty list of its own.
            op.HoleShapes = new CGrElemTree;
        }
    } else {
        op.HoleShapes = new CGrElemTree;
    }
    doc->AddUsinage(&op);
    op.m_Kept = true;
    // Added last, so the searches and the count above see only the definitions of machinings read
    // earlier.
    if (op.defUsi)
        definitions.AddTail(op.defUsi);
}

// A cloned machining stays in its group, sharing the record and receiving a copy of the
// definition. A cloned set gets a new record and group, and the group's machinings are cloned with
// it.
COneUsinage* CPercages::Clone()
{
    COperationDocument* doc = GetOperationDocument();
    // The material side has its own source, because machinings cloned along with a set take the
    // set's side and not their own.
    auto copyLook = [](CPercages& to, const COneUsinage& from, const COneUsinage& sideFrom) {
        to.materialSide = sideFrom.materialSide;
        to.colour = from.colour;
        to.dependence = from.dependence;
        to.placement = from.placement;
        to.state = from.state;
        to.attributes = from.attributes;
    };
    if (!IsGeometryItem()) {
        CDefUsi* copy = defUsi ? defUsi->Clone() : new CDefUsi;
        m_Record->m_DefUsiList.AddTail(copy);
        auto* m = new CPercages(m_Record, copy, group, m_Record->m_DefUsiList.GetCount() + 1, *this);
        copyLook(*m, *this, *this);
        if (doc)
            doc->AddUsinage(m);
        return m;
    }
    // The new group number lies above every one in use: groups 1, 2 and 5 give 6.
    int highest = group;
    if (doc)
        for (POSITION pos = doc->GetUsinages().GetHeadPosition(); pos;)
            highest = std::max(highest, doc->GetUsinages().GetNext(pos)->group);
    const int newGroup = highest + 1;
    auto* record = new CPercage_dialog;
    record->CopyParams(*m_Record);
    auto* set = new CPercages(newGroup, record);
    copyLook(*set, *this, *this);
    // Without a document there is no list in which to find the group's machinings, so the set is
    // returned alone.
    if (!doc)
        return set;
    AddHoleSet(*doc, set);
    int order = 0;
    for (POSITION pos = doc->GetUsinages().GetHeadPosition(); pos;) {
        COneUsinage* other = doc->GetUsinages().GetNext(pos);
        // The loop adds to the document it is walking. Copies met on the way carry the new group
        // number and are passed over, so none is cloned again.
        if (other == this || other == set || other->group != group || other->IsGeometryItem())
            continue;
        CDefUsi* copy = other->GetDefUsi() ? other->GetDefUsi()->Clone() : new CDefUsi;
        record->m_DefUsiList.AddTail(copy);
        // Copies are numbered from 1 in the order of the document's list, whatever numbers the
        // originals had.
        auto* m = new CPercages(record, copy, newGroup, ++order, *set);
        copyLook(*m, *other, *this);
        doc->AddUsinage(m);
    }
    return set;
}

// Places one copy of a pattern, with i and j as its step numbers. Only the hole set changes; its
// machinings follow through the shared record, and acting on them too would apply the step several
// times.
void CPercages::ApplyPatternStep(CTransformation* t, int i, int j)
{
    if (!t || !m_Record)
        return;
    if (t->Kind == CTransformation::KIND_SYMMETRY) {
        // Only the hole set moves its holes: the positions take the mirror with the
        // references folded in, which the machinings share, so the group ends the same in
        // any order of visit.
        if (!IsGeometryItem())
            return;
        CMatrix44 m;
        const int flags[3] = {t->MirrorX, t->MirrorY, t->MirrorZ};
        const double centre[3] = {t->FirstX.GetValue(), t->FirstY.GetValue(), t->FirstZ.GetValue()};
        double shift[3] = {0, 0, 0};
        for (int k = 0; k < 3; ++k)
            if (flags[k]) {
                m(k, k) = -1.0;
                // Reflection in a plane at c sends x to 2c - x: with c at 10, x 4 becomes -4 + 20
                // = 16. Axes without a flag keep factor 1 and shift 0.
                shift[k] = 2.0 * centre[k];
            }
        m.SetTranslation(shift[0], shift[1], shift[2]);
        Mirror(m);
        return;
    }
    if (!IsGeometryItem())
        return;
    double a = m_Record->m_RefA.GetValue();
    CVector ref(m_Record->m_RefX.GetValue(), m_Record->m_RefY.GetValue(), m_Record->m_RefZ.GetValue());
    const CVector v1(t->FirstX.GetValue(), t->FirstY.GetValue(), t->FirstZ.GetValue());
    const CVector v2(t->SecondX.GetValue(), t->SecondY.GetValue(), t->SecondZ.GetValue());
    switch (t->Kind) {
    case CTransformation::KIND_TRANSLATION:
        // Step 0 leaves the reference point where it is.
        ref = ref + v1 * i;
        break;
    case CTransformation::KIND_ROTATION: {
        // Example: an angle of 30 and i 2 give 60 degrees. A reference at (20, 0) turned about
        // (10, 0) goes to (15, 8.66).
        const double turn = t->GetAngle() * i;
        const double r = DegToRad(turn);
        const double dx = ref.x - v1.x, dy = ref.y - v1.y;
        ref.x = v1.x + dx * std::cos(r) - dy * std::sin(r);
        ref.y = v1.y + dx * std::sin(r) + dy * std::cos(r);
        // The angle A grows by the same turn, so the pattern of holes rotates with its reference
        // point instead of only travelling along the arc. Z is unchanged.
        a += turn;
        break;
    }
    case CTransformation::KIND_REPETITION:
        // Steps along two directions add up: vectors (10, 0, 0) and (0, 20, 0) with i 2 and j 1
        // shift the point by (20, 20, 0).
        ref = ref + v1 * i + v2 * j;
        break;
    default:
        // An unknown kind leaves before the record is written.
        return;
    }
    // Only the references are written; the positions stay relative to them, and the set's points
    // are not placed again here.
    m_Record->m_RefA.SetValue(a);
    m_Record->m_RefX.SetValue(ref.x);
    m_Record->m_RefY.SetValue(ref.y);
    m_Record->m_RefZ.SetValue(ref.z);
}
