// The profile family's record in the document: "<profil_user>", "<builded_geom>" and the
// kinds that share the format, in version 4.0 and the older forms.
#include <cstring>
#include <string>

#include "base/CArchive.h"
#include "expressions/NumberText.h"
#include "expressions/ParamLine.h"
#include "expressions/RecordReaders.h"
#include "geometry/DocDrawState.h"
#include "geometry/ElemRecords.h"
#include "geometry/Layers.h"
#include "geometry/Matrix44.h"
#include "geometry/PenAndLStyles.h"
#include "geometry/Referentiel.h"
#include "geometry/ActiveDocument.h"
#include "geometry/Spline_type.h"
#include "operations/OperationDocument.h"
#include "operations/ProfilsUser.h"
#include "operations/RecordGroups.h"
#include "operations/Strategies.h"
#include "shapes/ProfilsPSheet.h"
#include "tools/Cycles_fraisage.h"
#include "tools/Cycles_tournage.h"
#include "tools/DefUsi.h"

namespace {

bool Begins(const CString& line, const char* key)
{
    return std::strncmp(line.GetString(), key, std::strlen(key)) == 0;
}

bool Has(const CString& line, const char* key)
{
    return std::strstr(line.GetString(), key) != nullptr;
}

// Parting-off and gear records have opening lines of their own, while the remaining kinds are
// split by group: group 0 gives "<builded_geom>", any other group "<profil_user>".
const char* Opening(int kind, int group)
{
    switch (kind) {
    case KIND_PARTING_OFF: return "<Turn_tronconnage>\n";
    case KIND_IMAGE_ENGRAVING: return "<image_engraving>\n";
    case KIND_GEAR: return "<pignon>\n";
    case KIND_FACET_MODEL: return "<facettes>\n";
    default: return group == 0 ? "<builded_geom>\n" : "<profil_user>\n";
    }
}

// Parting-off and gear have no closing line of their own and fall to the group test. Each string
// returned here must stay among the closing lines that CProfils_user::Serialize tests, or the
// reading loop would run on into the next record.
const char* Closing(int kind, int group)
{
    switch (kind) {
    case KIND_IMAGE_ENGRAVING: return "</image_engraving>\n";
    case KIND_FACET_MODEL: return "</facettes>\n";
    default: return group == 0 ? "</builded_geom>\n" : "</profil_user>\n";
    }
}

// Translates the layer and line style numbers of the record into those of the current document. A
// value of -1 is left as it is, and without a current document the line style keeps the number
// read.
void MapAttributes(CAttributes& a)
{
    if (a.GetLayer() != -1)
        a.SetLayer(MapReadLayerNumber(a.GetLayer()));
    if (a.GetLineStyle() != -1)
        if (CDocDrawState* doc = GetCurrentUsinagesDoc())
            a.SetLineStyle(doc->GetLineStyles().GetStyleMapEntry(a.GetLineStyle()));
}

}  // namespace

// Returns the first geometry item holding the group, in list order, or null without a document or
// a match. Machinings of the same group are passed over.
COneUsinage* Record_FindGroupHead(int group)
{
    COperationDocument* doc = GetOperationDocument();
    if (!doc)
        return nullptr;
    for (POSITION pos = doc->GetUsinages().GetHeadPosition(); pos;) {
        COneUsinage* op = doc->GetUsinages().GetNext(pos);
        if (op->IsGeometryItem() && op->group == group)
            return op;
    }
    return nullptr;
}

// Matches by the address of the definition, not by its content, so the result is the operation
// that holds this very object.
COneUsinage* Record_FindByDef(const CDefUsi* def)
{
    COperationDocument* doc = GetOperationDocument();
    if (!doc || !def)
        return nullptr;
    for (POSITION pos = doc->GetUsinages().GetHeadPosition(); pos;) {
        COneUsinage* op = doc->GetUsinages().GetNext(pos);
        if (op->GetDefUsi() == def)
            return op;
    }
    return nullptr;
}

// Transforms the cycle's points in place, so a second call with the same matrix would move them
// again. The plunge and retract points are moved only when their position field is 0.
void Record_CycleToFrame(CCycles_fraisage& c, const CMatrix44& m)
{
    auto move = [&](double* x, double* y, double* z) {
        // One unset coordinate leaves the whole point alone, since the marker value would
        // otherwise be transformed into an ordinary number.
        if (*x == CCycles_fraisage::UNSET || *y == CCycles_fraisage::UNSET || (z && *z == CCycles_fraisage::UNSET))
            return;
        // A point without z, such as the retract point, is transformed as if z were 0 and the
        // resulting z is dropped.
        CVector p(*x, *y, z ? *z : 0.0);
        p.Transform(m);
        *x = p.x;
        *y = p.y;
        if (z)
            *z = p.z;
    };
    if (c.plunge_position == 0)
        move(&c.plunge_x, &c.plunge_y, &c.plunge_z);
    if (c.retract_position == 0)
        move(&c.retract_x, &c.retract_y, nullptr);
    move(&c.entry_point.x, &c.entry_point.y, &c.entry_point.z);
    move(&c.exit_point.x, &c.exit_point.y, &c.exit_point.z);
}


// Turns the group number read (G) into the one used in the document, N being the fresh number for
// this record. Example: an item read with G=3 and N=7 gets 7; a machining read later with G=3 and
// N=8 finds the pair 3/7 first and also gets 7.
int Record_TakeGroup(int G, int N, bool item, bool unknownKept)
{
    COperationDocument* doc = GetOperationDocument();
    if (!doc)
        return G;
    // Both lists grow together, even for group 0, because the search below pairs them by index.
    doc->groupsRead.push_back(G);
    doc->groupsGiven.push_back(N);
    if (G == 0)
        return 0;
    if (item)
        return N;
    // The pair just added is left out when unknown groups are kept, otherwise it would match
    // itself. With it included, an unknown G finds its own pair and gives N.
    const size_t searched = doc->groupsRead.size() - (unknownKept ? 1 : 0);
    for (size_t i = 0; i < searched; ++i)
        if (doc->groupsRead[i] == G)
            return doc->groupsGiven[i];
    return unknownKept ? G : N;
}

// Finds the machining that a dependent one repeats, first by an exact order number within the
// group. The result is null when the list is missing or empty, or when neither pass finds an
// operation of that group.
COneUsinage* Record_FindRepeated(CDefUsiList* defs, int group, int dependence)
{
    COneUsinage* repeated = nullptr;
    for (POSITION pos = defs ? defs->GetHeadPosition() : nullptr; pos && !repeated;) {
        COneUsinage* op = Record_FindByDef(defs->GetNext(pos));
        if (op && op->group == group && op->orderNumber == dependence)
            repeated = op;
    }
    if (!repeated && defs && defs->GetCount() > 0) {
        // The second pass clamps the number to the last index: with 3 definitions and a dependence
        // of 5, k is 2. The first operation whose order number or list position is 2 is then
        // taken.
        const int k = std::min(dependence, defs->GetCount() - 1);
        int i = 0;
        for (POSITION pos = defs->GetHeadPosition(); pos && !repeated; ++i) {
            COneUsinage* op = Record_FindByDef(defs->GetNext(pos));
            if (op && op->group == group && (op->orderNumber == k || i == k))
                repeated = op;
        }
    }
    return repeated;
}

// Sets the id only when the line carries one; an element without it keeps the id it already had.
void Read_Elem_Id(const CString& line, CGraphicElem* elem)
{
    if (!elem || line.Find(" ID=") < 0)
        return;
    int id = 0;
    Read_Int(line, id);
    elem->SetId(id);
}

void CProfils_user::Serialize(CArchive& ar)
{
    const int kind = GetKind();
    if (ar.IsStoring()) {
        CString line;
        ar.WriteString(Opening(kind, group));
        ar.WriteString(" <VERSION = 4.0 />\n");
        line.Format(" <CYCLE_TYPE = %d />\n", strategy);
        // The sheet is written for geometry items only; a machining takes its item's sheet again
        // at its closing line when read.
        ar.WriteString(line);
        if (IsGeometryItem() && m_Sheet)
            m_Sheet->Serialize(ar);
        COneUsinage::Serialize(ar);
        if (!IsGeometryItem()) {
            // A dependent machining writes no definition. Reading restores it from the group and
            // dependence through Record_FindRepeated.
            if (!IsDependent() && defUsi)
                defUsi->Serialize(ar);
        } else {
            ar.WriteString(" <GEOMETRY version=\"1.1\" />\n");
            if (geometry)
                for (POSITION pos = geometry->GetHeadPosition(); pos;) {
                    CGraphicElem* e = geometry->GetNext(pos);
                    e->Serialize(ar);
                    // Attributes follow their element directly, because the reader gives them to
                    // the last element read.
                    e->GetAttributes().Serialize(ar);
                }
            ar.WriteString(" </GEOMETRY>\n");
        }
        ar.WriteString(Closing(kind, group));
        return;
    }

    COperationDocument* doc = GetOperationDocument();
    float version = 1.0f;
    static const char* const kEmpty[9] = {"", "", "", "", "", "", "", "", ""};
    static const char* const kOld[9] = {"CYCLE TYPE", "MATERIAL SIDE", "GROUP NUMBER", "ORDER NUMBER", "STATE",
                                        "COLOR", "MACHINABLE", "PROFIL USER PARAMETERS BEGIN", "CYCLE BEGIN"};
    static const char* const kNew[9] = {"CYCLE_TYPE", "MATERIAL_SIDE", "GROUP_NUMBER", "ORDER_NUMBER", "STATE",
                                        "COLOR", "MACHINABLE", "PROFIL_USER_PARAMETERS", "<CYCLE>"};
    const char* const* keys = kEmpty;
    // Settles the definition on every way out of the reading loop, including the early returns
    // after a failure. It passes on the definition last read and whether the operation has entered
    // the document by then.
    struct ReadDefinition {
        CProfils_user& op;
        COperationDocument* doc;
        CDefUsi* def = nullptr;
        ~ReadDefinition() { op.SettleReadDefinition(def, doc && doc->GetUsinages().Find(&op)); }
    } readDefinition{*this, doc};
    const int N = doc ? doc->GetNewGroupNumber() : group;
    int rememberedOrder = orderNumber;
    // The list that receives the elements being read. While it is null, elements are still read
    // but then deleted.
    CGrElemTree* target = nullptr;
    CGraphicElem* last = nullptr;
    bool defaultOrigin = false;
    CString raw, line, value;
    while (ar.ReadString(raw)) {
        if (Split_Param_Line(raw, line, value) == 0)
            continue;
        // The test is case-sensitive, so the lower-case version on the "<GEOMETRY" line does not
        // replace the record's version.
        if (Has(line, "VERSION") && !Has(line, "<version")) {
            version = static_cast<float>(std::atof(value.GetString()));
            keys = version < 3.0f ? kOld : kNew;
            continue;
        }
        // Keys are searched anywhere in the line and the first match takes it, so the order of
        // these branches matters when a key is added.
        if (Has(line, keys[0])) {
            strategy = static_cast<signed char>(CAtoi(value.GetString()));
        } else if (Has(line, keys[1])) {
            materialSide = static_cast<signed char>(CAtoi(value.GetString()));
        } else if (Has(line, keys[2])) {
            group = Record_TakeGroup(CAtoi(value.GetString()), N, IsGeometryItem());
        } else if (Has(line, keys[3])) {
            // Before 3.0 the number in the file is ignored: an item gets 0 and anything else 1.
            if (version < 3.0f)
                orderNumber = IsGeometryItem() ? 0 : 1;
            else
                Read_Int(line, orderNumber);
            rememberedOrder = orderNumber;
        } else if (Has(line, keys[4])) {
            state = static_cast<signed char>(CAtoi(value.GetString()));
            if (state == USI_STATE_PARTIAL)
                state = USI_STATE_NORMAL;
        } else if (Has(line, keys[5])) {
            colour = static_cast<signed char>(CAtoi(value.GetString()));
        } else if (Has(line, keys[6])) {
            machinable = static_cast<BYTE>(CAtoi(value.GetString()));
        } else if (Has(line, keys[7])) {
            if (!m_Sheet) {
                // A sheet made here belongs to this operation, which is why the flag is set; the
                // closing line relies on it to decide whether to delete the sheet.
                m_Sheet = new CProfils_PSheet(nullptr, CString());
                m_OwnsSheet = true;
            }
            m_Sheet->Serialize(ar);
        } else if (Has(line, "<drafts modes and types>") || Has(line, "<common_parameters>")) {
            COneUsinage::Serialize(ar);
            // The common block may have set the order number, so the remembered copy is taken
            // again.
            rememberedOrder = orderNumber;
        } else if (Has(line, keys[8]) || Has(line, "<machining_definition")) {
            // The head is looked up by the translated group, so the group line has to come before
            // the cycle lines. Without a head no definition is created.
            COneUsinage* head = Record_FindGroupHead(group);
            // An older block is its own machinings' item, in the document or not yet.
            if (!head && version < 3.0f && IsGeometryItem())
                head = this;
            auto* def = head ? new CDefUsi : nullptr;
            if (def) {
                const int headType = head->GetProfileMachType();
                // A head with a source file name gets a milling page even when its machining type
                // is 1, except for parting-off, which can still get a turning page.
                const bool plugin = !head->GetSourceFileName().IsEmpty() && head->GetKind() != KIND_PARTING_OFF;
                if (!plugin && headType == 1) {
                    def->CreateStrategies(CStrategies::MODE_TURNING);
                    def->SetCycle(new CCycles_tournage(nullptr, 0, this));
                } else {
                    def->CreateStrategies(CStrategies::MODE_MILLING);
                    def->SetCycle(new CCycles_fraisage(nullptr, CCycles_fraisage::CONTEXT_PROFILE, this, 0, 0));
                }
                // The older cycle lines and the tool pages act on the definition being read.
                DefUsi_SetEdited(def);
            }
            if (version < 3.0f) {
                // One block held the shape and its machinings: each cycle makes a machining of
                // the item, its points moved from world coordinates into the profile's frame.
                auto* milling = def ? dynamic_cast<CCycles_fraisage*>(def->cycle) : nullptr;
                BYTE cycleState = 0;
                if (milling) {
                    milling->SerializeParams(ar, &cycleState);
                } else {
                    // No head, or a turning page that has no reader of these lines: the cycle
                    // is passed over.
                    CCycles_fraisage skipped(nullptr, CCycles_fraisage::CONTEXT_PROFILE, nullptr, 0, 0);
                    // Reading into a throwaway cycle consumes the block's lines, so the loop goes
                    // on after it.
                    skipped.SerializeParams(ar, &cycleState);
                    delete def;
                    def = nullptr;
                }
                if (def && doc) {
                    CMatrix44 frame;
                    double ra = 0, rx = 0, ry = 0, rz = 0, rd = 0;
                    GetReferences(&ra, &rx, &ry, &rz, &rd);
                    // The frame is built as profile to world and then inverted. With no rotation
                    // and an origin of (10, 5, 0), the world point (12, 5, 0) becomes (2, 0, 0).
                    frame.SetRotation(2, DegToRad(ra));
                    frame.AddTranslation(rx, ry, rz);
                    frame.Invert();
                    Record_CycleToFrame(*milling, frame);
                    // Counted up before use: an item of order 0 gives its machinings 1, 2, 3 in
                    // the order of their cycles.
                    rememberedOrder += 1;
                    auto* m = new CProfils_user(m_Sheet, def, group, rememberedOrder, geometry, walls, secondContour,
                                                machinedGeometry, machinedSecondContour, sweptSection, draftAngles,
                                                draftTypes, draftOverlaps, tabs);
                    m->state = static_cast<signed char>(cycleState);
                    doc->AddUsinage(m);
                    if (CDefUsiList* defs = GetDefUsiList())
                        defs->AddTail(def);
                } else {
                    // Without a document nothing takes the definition over, so it is released
                    // here.
                    delete def;
                }
            } else {
                // A record from 3.0 on holds one definition, so a further cycle line replaces the
                // earlier one. Only "<machining_definition" in 4.0 is read by the definition
                // itself.
                delete defUsi;
                defUsi = def;
                readDefinition.def = def;
                if (def && version >= 4.0f && Has(line, "<machining_definition"))
                    def->Serialize(ar);
            }
        } else if (Has(line, "<SWEPT_PROFILE")) {
            // A repeated section replaces the earlier one; its elements are deleted before the
            // list that holds them.
            if (sweptSection) {
                DeleteElems(sweptSection);
                delete sweptSection;
            }
            sweptSection = new CGrElemTree;
            target = sweptSection;
        } else if (Has(line, "</SWEPT_PROFILE>")) {
        } else if (Begins(line, "START GEOMETRY") || Begins(line, "<GEOMETRY")) {
            target = geometry;
        } else if (Has(line, "<ATTRIBUTES")) {
            // Attributes belong to the element just read, or to the operation itself when none is
            // waiting. Clearing the pointer afterwards keeps a second attribute line from
            // overwriting the element's.
            CAttributes& a = last ? last->GetAttributes() : attributes;
            a.Reset();
            a.Serialize(ar);
            if (machinable == 0) {
                MapAttributes(a);
                a.Set(a.GetColor(), a.GetLayer(), a.GetLineStyle(), a.GetReferential());
            }
            last = nullptr;
        } else if (Has(line, "<DEFAULT ORIGIN")) {
            defaultOrigin = true;
        } else if (Has(line, "<REFERENTIEL DEFINITION")) {
            CActiveDocument* active = GetActiveDocument();
            // After a default origin line, the next plane is read into the document's default
            // reference instead of the geometry. The flag is then cleared, so later planes are
            // ordinary elements.
            if (defaultOrigin && active && active->GetDefaultRef()) {
                active->GetDefaultRef()->Serialize(ar);
                defaultOrigin = false;
                continue;
            }
            auto* plane = new CReferentiel;
            // Discards any failure left from earlier reading, so that the test below concerns this
            // plane alone.
            Record_TakeFailed();
            plane->Serialize(ar);
            if (Record_TakeFailed() || !target) {
                delete plane;
                if (target) {
                    // The flag was cleared by the test, so it is raised again for the caller.
                    // Outside a geometry block a failed plane is simply dropped and reading
                    // continues.
                    Record_SetFailed();
                    return;
                }
                continue;
            }
            // Planes go to the front of the list, whereas the other elements are appended in file
            // order.
            target->AddHead(plane);
            last = plane;
        } else if (line == "END GEOMETRY" || Begins(line, "</GEOMETRY>")) {
            target = nullptr;
            // For a plugin path starting with "**" the geometry is built anew here, and the
            // display steps below are skipped.
            if (m_Sheet && m_Sheet->pluginPath.Left(2) == "**") {
                ClearPaths(false);
                BuildGeometry();
                continue;
            }
            if (machinable == 1) {
                if (GetProfileMachType() == 1)
                    BuildTurnDisplay();
                else
                    BuildDepthContour();
                PrepareLists();
                BuildSweep(0, 0, 0);
            }
            // A damaged record may repeat its geometry: the item enters the document once.
            if (version < 3.0f && group != 0 && doc && !doc->GetUsinages().Find(this)) {
                doc->AppendUsinage(this);
                doc->ShowInSidePanel(this);
            }
        } else if (Begins(line, "PROFIL USER END") || Begins(line, "</profil_user>") ||
                   Begins(line, "</builded_geom>") || Begins(line, "</image_engraving>") || Begins(line, "</facettes>")) {
            if (version < 2.0f) {
                state = USI_STATE_NORMAL;
                colour = 0;
                machinable = 1;
            } else if (version >= 3.0f && group != 0 && doc && !doc->GetUsinages().Find(this)) {
                // From 3.0 on, operations enter the document only at their closing line. An item
                // must therefore come before its machinings, as a machining whose head is not
                // found is not added.
                if (IsGeometryItem()) {
                    doc->AppendUsinage(this);
                    doc->ShowInSidePanel(this);
                } else if (auto* head = dynamic_cast<CProfils_user*>(Record_FindGroupHead(group))) {
                    COneUsinage::ClearPaths(false);
                    // The sheet read for this machining is deleted before the pointer is
                    // overwritten, and clearing the flag marks the item's sheet as borrowed.
                    if (m_OwnsSheet)
                        delete m_Sheet;
                    m_Sheet = head->m_Sheet;
                    m_OwnsSheet = false;
                    ShareItemLists(*head);
                    // An image engraving takes its item's relief, a facet model its facets.
                    if (Begins(line, "</facettes>") || Begins(line, "</image_engraving>"))
                        SetFacets(head->GetFacets(), false);
                    orderNumber = rememberedOrder;
                    // Done before this operation joins the document, so the search cannot return
                    // the operation itself.
                    if (IsDependent())
                        if (COneUsinage* repeated = Record_FindRepeated(head->GetDefUsiList(), group, dependence))
                            CopyAsDependent(repeated);
                    doc->AddUsinage(this);
                    // A dependent machining adds no definition to the item's list, so the
                    // positions used by Record_FindRepeated count independent ones only.
                    if (defUsi && !IsDependent())
                        if (CDefUsiList* defs = head->GetDefUsiList())
                            defs->AddTail(defUsi);
                }
            }
            return;
        } else if (CGraphicElem* e = Record_PathElement(ar, line)) {
            Record_TakeFailed();
            e->Serialize(ar);
            if (Record_TakeFailed()) {
                delete e;
                Record_SetFailed();
                return;
            }
            // A spline with mark 1 may be reduced to a simpler element. The reduction can return
            // the same object, so the spline is deleted only when the result differs, and a null
            // result is skipped below.
            if (auto* spline = dynamic_cast<CSpline_type*>(e); spline && spline->GetMark() == 1) {
                spline->SetRole(0);
                CGeometrie* reduced = spline->ReduceToPrimitive();
                if (reduced != spline) {
                    delete spline;
                    e = reduced;
                }
            }
            if (!e)
                continue;
            // The variable still holds the element's opening line, and setting the id after the
            // reduction gives it to the element that is kept.
            Read_Elem_Id(line, e);
            if (!target) {
                delete e;
                continue;
            }
            target->AddTail(e);
            last = e;
        }
    }
}
