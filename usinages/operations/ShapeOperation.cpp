// The shapes' records: the geometry item owns its pocket record, machinings share it.
#include "operations/ShapeOperation.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "base/CArchive.h"
#include "contours/Attache.h"
#include "expressions/NumberText.h"
#include "expressions/ParamLine.h"
#include "expressions/RecordReaders.h"
#include "geometry/DoubleArray.h"
#include "geometry/ElemRecords.h"
#include "geometry/Geometrie.h"
#include "geometry/Matrix44.h"
#include "operations/OperationDocument.h"
#include "operations/ProfilsUser.h"
#include "operations/RecordGroups.h"
#include "operations/Strategies.h"
#include "shapes/ProfilsPSheet.h"
#include "tools/Cycles_fraisage.h"
#include "tools/DefUsi.h"
#include "tools/Pocket_dialog.h"
#include "tools/ToolList.h"

namespace {

// Matches the key anywhere in the line, so a key is also found inside a longer one; the order of
// the tests in Serialize decides which branch takes such a line.
bool Has(const CString& line, const char* key)
{
    return std::strstr(line.GetString(), key) != nullptr;
}

// Matches at the start of the line only, which Serialize uses for the lines that end a block.
bool Begins(const CString& line, const char* key)
{
    return std::strncmp(line.GetString(), key, std::strlen(key)) == 0;
}

// Writes one formatted line; text beyond 511 characters is cut by the buffer, and the format must
// bring its own line end.
void Line(CArchive& ar, const char* format, ...)
{
    char buffer[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    ar.WriteString(buffer);
}

// The group and order number are left out: a copy keeps those its constructor gave it.
void CopyPlacement(COneUsinage& to, const COneUsinage& from)
{
    to.materialSide = from.materialSide;
    to.colour = from.colour;
    to.dependence = from.dependence;
    to.placement = from.placement;
    to.state = from.state;
    to.attributes = from.attributes;
}

// Copies of the elements of a list into another.
void FillTree(CGrElemTree* to, const CGrElemTree* from)
{
    // Either list may be absent, as optional lists are passed here unchecked.
    if (!to || !from)
        return;
    for (POSITION pos = from->GetHeadPosition(); pos;)
        if (auto* g = dynamic_cast<CGeometrie*>(from->GetNext(pos)))
            to->AddTail(g->Duplicate());
}

// The draft arrays, the swept section and the tabs of an item copied into another.
void CopyItemExtras(COneUsinage& to, const COneUsinage& from)
{
    // The angles set the count. Types and overlaps go along by the same index and may be shorter:
    // with 3 angles and 2 types, the third angle is copied without a type.
    const int n = from.draftAngles ? from.draftAngles->GetCount() : 0;
    for (int i = 0; i < n; ++i) {
        if (to.draftAngles)
            to.draftAngles->Add(from.draftAngles->ElementAt(i));
        if (to.draftTypes && from.draftTypes && i < from.draftTypes->GetSize())
            to.draftTypes->Add(from.draftTypes->GetAt(i));
        if (to.draftOverlaps && from.draftOverlaps && i < from.draftOverlaps->GetSize())
            to.draftOverlaps->Add(from.draftOverlaps->GetAt(i));
    }
    if (from.sweptSection) {
        // The pointer is replaced without freeing, so the target must not own a swept section yet.
        to.sweptSection = new CGrElemTree;
        FillTree(to.sweptSection, from.sweptSection);
    }
    if (from.tabs && !from.tabs->IsEmpty()) {
        if (!to.tabs)
            to.tabs = new CAttacheList;
        for (POSITION pos = from.tabs->GetHeadPosition(); pos;)
            to.tabs->AddTail(static_cast<COneAttache*>(from.tabs->GetNext(pos)->Clone()));
    }
}

// The machinings of a group in the document's order (read before copies join the list).
std::vector<COneUsinage*> GroupMachinings(const COneUsinage& item)
{
    std::vector<COneUsinage*> out;
    if (COperationDocument* doc = GetOperationDocument())
        for (POSITION pos = doc->GetUsinages().GetHeadPosition(); pos;) {
            COneUsinage* op = doc->GetUsinages().GetNext(pos);
            // The group number alone decides, so dependent machinings are included; the pointers
            // still belong to the document.
            if (op != &item && op->group == item.group)
                out.push_back(op);
        }
    return out;
}

int NextGroup()
{
    COperationDocument* doc = GetOperationDocument();
    // Without a document there is nothing to number against, and copies get group 1.
    return doc ? doc->GetNewGroupNumber() : 1;
}

}  // namespace

CShapeOperation::CShapeOperation(CPocket_dialog* record, int groupNumber) : COneUsinage(groupNumber), m_Record(record)
{
    // -1 stands for no strategy, since a geometry item has no cycle of its own.
    strategy = -1;
}

// The record is borrowed: m_OwnsRecord is false so that destroying a machining leaves the item's
// record alive. The strategy follows the definition's cycle, or is -1 without one.
CShapeOperation::CShapeOperation(CPocket_dialog* record, CDefUsi* definition, int groupNumber, int order,
                                 CGrElemTree* geometryList,
                 CGrElemTree* wallList, CGrElemTree* secondContourList, CGrElemTree* machinedGeometryList,
                 CGrElemTree* machinedSecondContourList, CGrElemTree* sweptSectionList, CDoubleArray* angles,
                 CByteArray* types, CStringArray* overlaps, CAttacheList* tabList)
    : COneUsinage(groupNumber, order, geometryList, wallList, secondContourList, machinedGeometryList,
                  machinedSecondContourList, sweptSectionList, angles, types, overlaps, tabList),
      m_Record(record),
      m_OwnsRecord(false)
{
    defUsi = definition;
    strategy = definition && definition->cycle ? static_cast<signed char>(definition->cycle->strategy) : -1;
}

CShapeOperation::~CShapeOperation()
{
    // Machinings hold the same pointer as their item, so deleting it without this test would free
    // the record twice.
    if (m_OwnsRecord)
        delete m_Record;
    m_Record = nullptr;
}

// The list lives in the shared record, so the item and its machinings return the same one.
CDefUsiList* CShapeOperation::GetDefUsiList() { return m_Record ? &m_Record->m_DefUsiList : nullptr; }

void CShapeOperation::GetOriginName(CString* name)
{
    // Without a record the caller's string keeps its value.
    if (name && m_Record)
        *name = m_Record->m_OriginName;
}

void CShapeOperation::SetOriginName(const CString& name)
{
    if (m_Record)
        m_Record->SetOriginName(name);
}

// The five pointers are written unchecked and must not be null; without a record they receive 0.
void CShapeOperation::GetReferences(double* a, double* x, double* y, double* z, double* d)
{
    *a = m_Record ? m_Record->m_RefA.GetValue() : 0.0;
    *x = m_Record ? m_Record->m_RefX.GetValue() : 0.0;
    *y = m_Record ? m_Record->m_RefY.GetValue() : 0.0;
    *z = m_Record ? m_Record->m_RefZ.GetValue() : 0.0;
    *d = m_Record ? m_Record->m_RefD.GetValue() : 0.0;
}

// Changes the shared record, so a call on one machining also changes what its item and the other
// machinings return.
void CShapeOperation::SetReferences(double a, double x, double y, double z, double d)
{
    if (m_Record)
        m_Record->SetReferences(a, x, y, z, d);
}

int CShapeOperation::Edit()
{
    if (!m_Record)
        return IDCANCEL;
    // The dialog edits the live record that the whole group shares, so its values are saved first
    // and copied back on any answer but OK.
    std::unique_ptr<CPocket_dialog> backup(NewRecord());
    m_Record->SetOwner(this);
    CopyRecord(*backup, *m_Record);
    const int result = static_cast<int>(m_Record->DoModal());
    if (result != IDOK)
        CopyRecord(*m_Record, *backup);
    return result;
}

// Built on this operation's record, group and lists. The method itself enters neither the
// machining in the document nor the definition in the record's list; Clone does both for its
// copies.
COneUsinage* CShapeOperation::NewMachining(CDefUsi* definition, int order)
{
    CShapeOperation* m = MakeMachining(m_Record, definition, group, order, *this);
    // The referential has to be set before the update, which computes the path.
    m->attributes.SetReferential(attributes.GetReferential());
    Machining_Update_With_Tool(*m, definition);
    return m;
}

// A machining's copy stays in the same group and shares the record. An item's copy gets a new
// record and group, and its machinings are then copied onto the new item.
COneUsinage* CShapeOperation::Clone()
{
    COperationDocument* doc = GetOperationDocument();
    if (!IsGeometryItem()) {
        CDefUsi* def = defUsi ? defUsi->Clone() : nullptr;
        CDefUsiList* list = GetDefUsiList();
        if (def && list)
            list->AddTail(def);
        const int order = (list ? list->GetCount() : 0) + 1;
        CShapeOperation* copy = MakeMachining(m_Record, def, group, order, *this);
        CopyPlacement(*copy, *this);
        if (doc)
            doc->AddUsinage(copy);
        return copy;
    }
    const int newGroup = NextGroup();
    CPocket_dialog* record = NewRecord();
    if (m_Record)
        CopyRecord(*record, *m_Record);
    CShapeOperation* item = MakeItem(record, newGroup);
    CopyItemExtras(*item, *this);
    if (item->sweptSection)
        item->BuildSweep(0, 0, 0);
    CopyPlacement(*item, *this);
    // The sketch data gets a block of its own, so the two items never share a buffer.
    if (parametricsData && parametricsSize) {
        item->parametricsData = static_cast<BYTE*>(std::malloc(parametricsSize));
        std::memcpy(item->parametricsData, parametricsData, parametricsSize);
        item->parametricsSize = parametricsSize;
    }
    const std::vector<COneUsinage*> sources = GroupMachinings(*this);
    if (doc)
        doc->AppendUsinage(item);
    int order = 1;
    // Copies are numbered from 1 in document order, whatever the sources' numbers: sources 2 and 5
    // become 1 and 2.
    for (COneUsinage* src : sources) {
        CDefUsi* def = src->GetDefUsi() ? src->GetDefUsi()->Clone() : nullptr;
        if (def)
            record->m_DefUsiList.AddTail(def);
        // Made on the new item, so the copies use its lists and record and do not depend on the
        // source item's lifetime.
        CShapeOperation* m = MakeMachining(record, def, newGroup, order++, *item);
        CopyPlacement(*m, *src);
        if (doc)
            doc->AddUsinage(m);
    }
    return item;
}

COneUsinage* CShapeOperation::Duplicate()
{
    if (!IsGeometryItem())
        return nullptr;
    COperationDocument* doc = GetOperationDocument();
    const int newGroup = NextGroup();
    double A = 0, X = 0, Y = 0, Z = 0, D = 0;
    GetReferences(&A, &X, &Y, &Z, &D);
    auto* sheet = new CProfils_PSheet(nullptr, CString());
    auto* profile = new CProfils_user(sheet, newGroup);
    FillTree(profile->geometry, geometry);
    FillTree(profile->secondContour, secondContour);
    FillTree(profile->walls, walls);
    // The machined list is the same tree as the geometry unless the shape holds a separate one.
    // Keeping that sharing matters, since a change to the geometry must then show in both.
    profile->machinedGeometry = profile->geometry;
    if (machinedGeometry && machinedGeometry != geometry) {
        profile->machinedGeometry = new CGrElemTree;
        FillTree(profile->machinedGeometry, machinedGeometry);
    }
    profile->machinedSecondContour = profile->secondContour;
    if (machinedSecondContour && machinedSecondContour != secondContour) {
        profile->machinedSecondContour = new CGrElemTree;
        FillTree(profile->machinedSecondContour, machinedSecondContour);
    }
    CopyItemExtras(*profile, *this);
    // The profile has no rotation or X/Y shift of its own; D is kept and Z comes from the kind.
    profile->SetReferences(0, 0, 0, DuplicateZ(), D);
    profile->materialSide = materialSide;
    profile->colour = colour;
    profile->dependence = dependence;
    profile->placement = placement;
    if (doc)
        doc->AppendUsinage(profile);
    // The cycle points are held in the shape's frame, while the profile's angle, X and Y are zero,
    // so the placement is worked into the points. With A = 0, X = 10 and Y = 5, a fixed plunge
    // point (2, 1) becomes (12, 6).
    const CMatrix44 M = Shape_Placement(A, X, Y, Z);
    int order = 1;
    for (COneUsinage* src : GroupMachinings(*this)) {
        CDefUsi* def = src->GetDefUsi() ? src->GetDefUsi()->Clone() : nullptr;
        if (auto* mill = def ? dynamic_cast<CCycles_fraisage*>(def->cycle) : nullptr)
            Record_CycleToFrame(*mill, M);
        // A source without a definition still gives a machining, but adds nothing to the sheet's
        // list.
        if (def)
            sheet->GetDefinitions().AddTail(def);
        auto* m = new CProfils_user(sheet, def, newGroup, order++, profile->geometry, profile->walls,
                                    profile->secondContour, profile->machinedGeometry, profile->machinedSecondContour,
                                    profile->sweptSection, profile->draftAngles, profile->draftTypes,
                                    profile->draftOverlaps, profile->tabs);
        m->materialSide = src->materialSide;
        m->colour = src->colour;
        m->dependence = src->dependence;
        m->placement = src->placement;
        m->state = src->state;
        if (doc)
            doc->AddUsinage(m);
    }
    return profile;
}

bool CShapeOperation::ReadKept() const
{
    COperationDocument* doc = GetOperationDocument();
    // Looks for this very object in the document's list; without a document the answer is false.
    // The cast is needed because the list holds non-const pointers.
    return doc && doc->GetUsinages().Find(const_cast<CShapeOperation*>(this)) != nullptr;
}

// Storing writes format 4.0. Loading goes line by line and accepts older forms: below version 3
// one block holds the item and its cycles, from version 3 each operation has its own block.
void CShapeOperation::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteString(Form().opening);
        ar.WriteString("\n");
        ar.WriteString(" <VERSION = 4.0 />\n");
        Line(ar, " <CYCLE_TYPE = %d />\n", strategy);
        // The item writes the record for the group. A machining writes its definition, except a
        // dependent one, which takes its data from the repeated machining on loading.
        if (IsGeometryItem() && m_Record)
            m_Record->Serialize(ar);
        COneUsinage::Serialize(ar);
        if (!IsGeometryItem() && !IsDependent() && defUsi)
            defUsi->Serialize(ar);
        ar.WriteString(Form().closing);
        ar.WriteString("\n");
        return;
    }
    const BlockForm& form = Form();
    // Both key tables are read by the same index from 0 to 8, so their entries must stay in the
    // same order.
    const char* const kOld[] = {"CYCLE TYPE", "MATERIAL SIDE", "GROUP NUMBER", "ORDER NUMBER", "STATE",
                                "COLOR", "MACHINABLE", form.olderRecord, "CYCLE BEGIN"};
    const char* const kNew[] = {"CYCLE_TYPE", "MATERIAL_SIDE", "GROUP_NUMBER", "ORDER_NUMBER", "STATE",
                                "COLOR", "MACHINABLE", form.record, "<CYCLE>"};
    COperationDocument* doc = GetOperationDocument();
    double version = 1.0;
    // The older keys apply until a VERSION line is met, so a block without one is read as version
    // 1.0.
    const char* const* keys = kOld;
    const int N = doc ? doc->GetNewGroupNumber() : 0;
    int currentOrder = orderNumber;
    CString raw, line, value;
    bool ended = false;
    struct ReadDefinition {
        CShapeOperation& op;
        CDefUsi* def = nullptr;
        // Runs on whichever return is taken, so the definition read is settled according to
        // whether the operation entered the document.
        ~ReadDefinition() { op.SettleReadDefinition(def, op.ReadKept()); }
    } readDefinition{*this};
    while (!ended && ar.ReadString(raw)) {
        // Tested on the raw line, before it is split, because the elements that follow are read as
        // a list up to the closing tag. A repeated section replaces the former one.
        if (Has(raw, "<SWEPT_PROFILE")) {
            if (sweptSection) {
                DeleteElems(sweptSection);
                delete sweptSection;
            }
            sweptSection = new CGrElemTree;
            ReadElemList(ar, sweptSection, "</SWEPT_PROFILE>");
            continue;
        }
        if (!Split_Param_Line(raw.GetString(), line, value))
            continue;
        if (Has(line, "VERSION")) {
            version = std::atof(value.GetString());
            // Version 2.x still uses the older keys; 3.0 is the first with the new ones.
            keys = version >= 3.0 ? kNew : kOld;
        } else if (Has(line, keys[0])) {
            strategy = static_cast<signed char>(CAtoi(value.GetString()));
        } else if (Has(line, keys[1])) {
            materialSide = static_cast<signed char>(CAtoi(value.GetString()));
        } else if (Has(line, keys[2])) {
            group = Record_TakeGroup(CAtoi(value.GetString()), N, IsGeometryItem(), form.unknownGroupKept);
        } else if (Has(line, keys[3])) {
            // Below version 3 the number in the line is ignored: an item gets 0 and a machining 1.
            if (version < 3.0)
                orderNumber = IsGeometryItem() ? 0 : 1;
            else
                Read_Int(line.GetString(), orderNumber);
            currentOrder = orderNumber;
        } else if (Has(line, keys[4])) {
            state = static_cast<signed char>(CAtoi(value.GetString()));
            // A partial state is not restored; the operation loads as normal.
            if (state == USI_STATE_PARTIAL)
                state = USI_STATE_NORMAL;
        } else if (Has(line, keys[5])) {
            colour = static_cast<signed char>(CAtoi(value.GetString()));
        } else if (Has(line, keys[6])) {
            machinable = static_cast<BYTE>(CAtoi(value.GetString()));
        } else if (Has(line, keys[7])) {
            if (!m_Record) {
                m_Record = NewRecord();
                m_OwnsRecord = true;
            }
            m_Record->Serialize(ar);
            // The geometry is built from the record's values, so the record must have been read by
            // now.
            BuildGeometry();
            // A damaged block may repeat its record: the item enters the document once.
            if (version < 3.0 && doc && !ReadKept()) {
                // The item has to enter the document here, not at the end of the block: the cycles
                // that follow in an older block join only an item already in it.
                doc->AppendUsinage(this);
                doc->ShowInSidePanel(this);
            }
        } else if (Has(line, "<drafts modes and types>") || Has(line, "<common_parameters>")) {
            COneUsinage::Serialize(ar);
            // The base class may have read an order number too, so the running number is taken
            // again.
            currentOrder = orderNumber;
            PrepareLists();
        } else if (Has(line, keys[8]) || Has(line, "<machining_definition")) {
            auto* def = new CDefUsi;
            def->CreateStrategies(CStrategies::MODE_MILLING);
            auto* mill = new CCycles_fraisage(nullptr, 0, nullptr, 0, 0);
            def->SetCycle(mill);
            if (version < 3.0) {
                BYTE cycleState = 0;
                // The parameters are read before the test below, so the archive stands after the
                // cycle even when the cycle is dropped.
                mill->SerializeParams(ar, &cycleState);
                // A machining joins only an item that is in the document: an item the reader
                // drops must leave nothing on its record and lists.
                if (!doc || !m_Record || !ReadKept()) {
                    delete def;
                    continue;
                }
                // The item's number is the start: from 0, the first cycle of the block becomes
                // machining 1 and the next 2.
                currentOrder += 1;
                CShapeOperation* m = MakeMachining(m_Record, def, group, currentOrder, *this);
                double A = 0, X = 0, Y = 0, Z = 0, D = 0;
                GetReferences(&A, &X, &Y, &Z, &D);
                CMatrix44 M = Shape_Placement(A, X, Y, Z);
                // Older cycles store their points outside the shape's frame, hence the inverse of
                // the placement Duplicate applies: with A = 0, X = 10 and Y = 5, the point (12, 6)
                // becomes (2, 1).
                M.Invert();
                Record_CycleToFrame(*mill, M);
                m->state = static_cast<signed char>(cycleState);
                doc->AddUsinage(m);
                m_Record->m_DefUsiList.AddTail(def);
            } else {
                // A second definition in the block replaces the first. The guard's pointer must
                // change with it, or its destructor would settle a deleted object.
                delete defUsi;
                defUsi = def;
                readDefinition.def = def;
                // Version 3.x stores the cycle alone; from 4.0 the cycle comes within its
                // definition.
                if (version < 4.0)
                    mill->Serialize(ar);
                else if (Has(line, "<machining_definition"))
                    def->Serialize(ar);
            }
        } else if (Begins(line, form.olderEnd) || Begins(line, form.closing)) {
            ended = true;
        }
    }
    // Without its closing line, a block from version 3 on is not entered in the document, and
    // ReadKept tells the caller so.
    if (!ended)
        return;
    // Below version 2 these three take fixed values, whatever the lines of the block gave.
    if (version < 2.0) {
        state = USI_STATE_NORMAL;
        colour = 0;
        machinable = 1;
        return;
    }
    // An item of version 2.x entered the document at its record; entering it again would list it
    // twice.
    if (version < 3.0 || !doc || ReadKept())
        return;
    if (IsGeometryItem()) {
        BuildSweep(0, 0, 0);
        doc->AppendUsinage(this);
        doc->ShowInSidePanel(this);
        return;
    }
    COneUsinage* found = Record_FindGroupHead(group);
    // The kind is compared before the cast, because the group's first item may belong to another
    // kind with a different record.
    auto* head = found && found->GetKind() == GetKind() ? static_cast<CShapeOperation*>(found) : nullptr;
    // A machining without a matching item read before it stays out of the document.
    if (!head)
        return;
    COneUsinage::ClearPaths(false);
    // A record made while reading is freed before the item's one takes its place; clearing the
    // flag then keeps the destructor from deleting the item's record.
    if (m_OwnsRecord)
        delete m_Record;
    m_Record = head->m_Record;
    m_OwnsRecord = false;
    ShareItemLists(*head);
    // Puts back the number read for this block after the item's lists have been taken over.
    orderNumber = currentOrder;
    if (IsDependent()) {
        // The repeated machining must have been read already; when none is found, this one still
        // enters the document, without copied data.
        if (COneUsinage* repeated = Record_FindRepeated(&m_Record->m_DefUsiList, group, dependence))
            CopyAsDependent(repeated);
    } else if (auto* mill = defUsi ? dynamic_cast<CCycles_fraisage*>(defUsi->cycle) : nullptr) {
        // The cycle was created without a context, so it takes that of the item's record.
        mill->context = m_Record->m_Context;
    }
    doc->AddUsinage(this);
    // Added last, so the search for a repeated machining above runs on a list that does not yet
    // hold this definition.
    if (defUsi)
        m_Record->m_DefUsiList.AddTail(defUsi);
}
