/*
 * Checks how an item and its machinings follow a change of origin, a displacement, a turn or a
 * mirror, how a machining is edited through a working copy, how a binary parameter file is loaded
 * and how origin names fill a combo. The geometry cases build a small document holding an item, a
 * milling machining and a second machining that depends on it, call one operation and compare
 * reference values, placements and counters. The combo cases build a pool of named planes instead,
 * and run their checks inside a scripted dialog step, since the combo exists while its dialog is
 * shown. FillNamesList and Find_Referentiel_By_Name are given no document, so the one built by the
 * case must stay alive during the calls.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/dynlib.h"
#include "geometry/DoubleArray.h"
#include "geometry/Referentiel.h"
#include "geometry/Segment_type.h"
#include "operations/tests/OperationTestKind.h"
#include "operations/tests/TestDocument.h"
#include "tools/Cycles_fraisage.h"
#include "tools/DefUsi.h"
#include "ui/Controls.h"
#include "ui/Dialog.h"
#include "ui/UiTest.h"

namespace {

CReferentiel* NewPlane(const char* name, const CMatrix44& m)
{
    auto* r = new CReferentiel;
    r->GetDefinition().m_Name = name;
    r->SetPlacement(m);
    return r;
}

CMatrix44 Translation(double x, double y, double z)
{
    CMatrix44 m;
    m.SetTranslation(x, y, z);
    return m;
}

// An item with a milling machining on a page with fixed plunge, retract, entry and exit
// points, and a machining that repeats it.
struct Group {
    // Declared first, so the document is constructed before the operations created by the next
    // initialisers.
    CTestDocument doc;
    CTestOperation* item = new CTestOperation(4, 5);
    CTestOperation* machining;
    CTestOperation* dependent;
    // Kept as a member so that a case can read the cycle directly after an operation has changed
    // it.
    CCycles_fraisage* page = new CCycles_fraisage(nullptr, 0, nullptr, 0.0, 0.0);
    Group()
    {
        item->refs[3] = 0;
        doc.Add(item);
        auto* def = new CDefUsi;
        def->cycle = page;
        page->plunge_position = 0;
        page->retract_position = 0;
        // Entry and exit differ in X, 1 against 2, so a swap of the two can be told from a plain
        // change of frame.
        page->entry_point = CVector(1, 0, 0);
        page->exit_point = CVector(2, 0, 0);
        machining = static_cast<CTestOperation*>(item->NewMachining(def, 1));
        item->definitions.AddTail(def);
        doc.Add(machining);
        dependent = static_cast<CTestOperation*>(item->NewMachining(new CDefUsi, 2));
        // Listed before CopyAsDependent runs, so the item's list receives the definition the
        // machining holds at this moment.
        item->definitions.AddTail(dependent->GetDefUsi());
        dependent->CopyAsDependent(machining);
        doc.Add(dependent);
    }
};

} // namespace

TEST(Placement, AttachingToAnOriginNamesItAndUpdatesTheGroup)
{
    Group g;
    std::unique_ptr<CReferentiel> plane(NewPlane("Face1", Translation(0, 0, 10)));
    g.item->SetReferentiel(plane.get(), true);
    EXPECT_STREQ(g.item->originName.GetString(), "Face1");
    for (COneUsinage* op : {static_cast<COneUsinage*>(g.item), static_cast<COneUsinage*>(g.machining),
                            static_cast<COneUsinage*>(g.dependent)})
        EXPECT_EQ(op->attributes.GetReferential(), plane.get());
    // The origin reaches all three operations, but the computation runs once, on the milling
    // machining; the dependent one is not computed itself.
    EXPECT_EQ(g.machining->computed, 1);
    EXPECT_EQ(g.dependent->computed, 0);

    // With a null origin the item takes its name from the document's default, so that default must
    // be set before the call.
    g.doc.defaultName = "ORIGINE";
    g.item->SetReferentiel(nullptr, false);
    EXPECT_STREQ(g.item->originName.GetString(), "ORIGINE");
    EXPECT_EQ(g.machining->attributes.GetReferential(), nullptr);
    // Still 1: detaching the item with false did not compute the machining a second time.
    EXPECT_EQ(g.machining->computed, 1);
}

TEST(Placement, AMachiningMovedToAnotherOriginKeepsItsEntryAndExitUnlessTheAxisTurnsOver)
{
    struct Row {
        const char* name;
        CMatrix44 placement;
        bool exchanged;
    } rows[] = {
        {"same Z axis", Translation(0, 0, 10), false},
        {"Z axis turned over", [] {
             CMatrix44 m;
             // A half turn about X sends Z to -Z and leaves X coordinates unchanged, so the values
             // 1 and 2 still identify the points.
             m.SetRotation(0, GEOM_PI);
             return m;
         }(), true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Group g;
        std::unique_ptr<CReferentiel> plane(NewPlane("P", r.placement));
        g.machining->SetReferentiel(plane.get(), false);
        EXPECT_EQ(g.machining->computed, 1);
        const double entryX = g.page->entry_point.x, exitX = g.page->exit_point.x;
        // For the row turned over, the point with X 2 is now the entry and the one with X 1 the
        // exit. Absolute values make the check depend on which point is where, not on its sign.
        EXPECT_NEAR(std::fabs(r.exchanged ? exitX : entryX), 1.0, 1e-9);
        EXPECT_NEAR(std::fabs(r.exchanged ? entryX : exitX), 2.0, 1e-9);
    }
}

TEST(Placement, MovesTurnsMirrorsAndTransforms)
{
    Group g;
    // The values are the angle, X, Y, Z and depth, stored in that order in refs[0] to refs[4]; the
    // later steps build on each other's results.
    g.item->SetReferences(10, 1, 2, 3, 4);
    for (int i = 0; i < 4; ++i) {
        const CVector p[4] = {CVector(0, 0, 0), CVector(10, 0, 0), CVector(10, 10, 0), CVector(0, 10, 0)};
        // The modulo closes the square: the fourth side runs from (0, 10) back to (0, 0).
        g.item->geometry->AddTail(new CSegment_type(p[i], p[(i + 1) % 4]));
    }
    const CMatrix44 move = Translation(5, 6, 7);

    // A milling machining does not move; a geometry item moves only its reference point.
    g.machining->MoveBy(move);
    EXPECT_EQ(g.item->refs[1], 1.0);
    g.item->MoveBy(move);
    // 1+5, 2+6 and 3+7 give 6, 8 and 10, while the angle 10 and the depth 4 stay. The first side
    // still ends at X 10, which shows that the elements are held relative to the reference point.
    EXPECT_EQ(std::vector<double>(g.item->refs, g.item->refs + 5), std::vector<double>({10, 6, 8, 10, 4}));
    EXPECT_NEAR(Elem_EndPoint(*static_cast<CGeometrie*>(g.item->geometry->GetHead())).x, 10.0, 1e-12);
    // A dependent machining moves its placement.
    g.dependent->MoveBy(move);
    double x = 0, y = 0, z = 0;
    g.dependent->placement.GetTranslation(&x, &y, &z);
    EXPECT_EQ(CVector(x, y, z).Dist(CVector(5, 6, 7)), 0.0);

    CMatrix44 quarter;
    quarter.SetRotation(2, GEOM_PI_2);
    // The quarter turn about Z adds 90 to the angle, 10 becoming 100, and takes the point (6, 8)
    // to (-8, 6).
    g.item->RotateTo(quarter);
    EXPECT_NEAR(g.item->refs[0], 100.0, 1e-9);
    EXPECT_NEAR(g.item->refs[1], -8.0, 1e-9);
    EXPECT_NEAR(g.item->refs[2], 6.0, 1e-9);

    // The mirror keeps the first element first and reverses the others; the drafts follow.
    std::vector<CGraphicElem*> before;
    // The element pointers are recorded, so the comparison after the mirror is about order and
    // identity, not coordinates.
    for (POSITION pos = g.item->geometry->GetHeadPosition(); pos;)
        before.push_back(g.item->geometry->GetNext(pos));
    // Each draft value equals the index of its element, so the lists show directly where each
    // entry went.
    for (int i = 0; i < 4; ++i) {
        g.item->draftAngles->Add(i);
        g.item->draftTypes->Add(static_cast<BYTE>(i));
        g.item->draftOverlaps->Add(CString(std::to_string(i).c_str()));
    }
    CMatrix44 mirror;
    // Negating the first matrix entry flips X, which brings the reference from -8 back to 8.
    mirror.m[0] = -1;
    g.item->Mirror(mirror);
    std::vector<CGraphicElem*> after;
    for (POSITION pos = g.item->geometry->GetHeadPosition(); pos;)
        after.push_back(g.item->geometry->GetNext(pos));
    EXPECT_EQ(after, std::vector<CGraphicElem*>({before[0], before[3], before[2], before[1]}));
    for (int i = 0; i < 4; ++i) {
        // Entry 0 stays and entry i comes from 4 - i, so 0, 1, 2, 3 reads 0, 3, 2, 1, the same
        // order as the elements.
        const int expected = i == 0 ? 0 : 4 - i;
        EXPECT_EQ(g.item->draftAngles->ElementAt(i), expected);
        EXPECT_EQ(g.item->draftTypes->GetAt(i), expected);
        EXPECT_STREQ(g.item->draftOverlaps->GetAt(i).GetString(), std::to_string(expected).c_str());
    }
    EXPECT_NEAR(g.item->refs[1], 8.0, 1e-9);

    // Unlike MoveBy, Transform leaves the reference point at zero; the depth 4 is kept.
    g.item->Transform(move);
    EXPECT_EQ(std::vector<double>(g.item->refs + 1, g.item->refs + 4), std::vector<double>({0, 0, 0}));
    EXPECT_NEAR(g.item->refs[4], 4.0, 1e-12);
}

TEST(Placement, TheWorkingCopyRunsTheDialogAndLeavesNothingBehind)
{
    // Both answers go through the same steps; what differs is whether the edit reaches the
    // original page and whether the tool links are updated.
    for (int answer : {IDOK, IDCANCEL}) {
        SCOPED_TRACE(answer);
        Group g;
        g.page->comment = "avant";
        g.machining->onClone = [&](CTestOperation& op) -> COneUsinage* {
            // A clone registers itself as the kinds' copies do.
            CDefUsi* def = op.GetDefUsi()->Clone();
            // The copy takes the order number of its source and joins both the definitions list
            // and the document, so it raises the counts that must be back to their old values at
            // the end.
            auto* c = static_cast<CTestOperation*>(op.Record().NewMachining(def, op.orderNumber));
            op.Record().definitions.AddTail(def);
            g.doc.Add(c);
            return c;
        };
        // Taken before the copy exists, as the reference for the cleanup checks.
        const int operations = g.doc.usinages.GetCount(), order = g.doc.order.GetCount();
        const int definitions = g.item->definitions.GetCount();
        UiTestReset();
        // A value no check expects, so a dialog step that did not run shows up as a failure.
        int stateSeen = -1;
        UiTestPushDialogStep([&](CDialog& d) {
            stateSeen = g.machining->GetState();
            EXPECT_EQ(DefUsi_GetEdited(), g.machining->GetDefUsi());
            EXPECT_NE(DefUsi_GetWorkingOperation(), nullptr);
            // The edit is made on the dialog's own cycle; the original page shows it after OK and
            // keeps "avant" after Cancel.
            static_cast<CDefUsi&>(d).cycle->comment = "après";
            d.EndDialog(answer);
        });
        EXPECT_EQ(g.machining->MakeWorkingCopy(), answer);
        EXPECT_EQ(stateSeen, USI_STATE_PARTIAL);
        EXPECT_EQ(g.machining->GetState(), 0);
        EXPECT_STREQ(g.page->comment.GetString(), answer == IDOK ? "après" : "avant");
        EXPECT_EQ(g.doc.usinages.GetCount(), operations);
        EXPECT_EQ(g.doc.order.GetCount(), order);
        EXPECT_EQ(g.item->definitions.GetCount(), definitions);
        EXPECT_EQ(DefUsi_GetWorkingOperation(), nullptr);
        EXPECT_EQ(DefUsi_GetEdited(), nullptr);
        EXPECT_EQ(g.doc.toolLinks, answer == IDOK ? 1 : 0);
        // One repaint for either answer.
        EXPECT_EQ(g.doc.repaints, 1);
    }
}

TEST(Placement, ParametricDataAreTheFileBytes)
{
    CTestOperation op(1, 5);
    // A file that cannot be opened leaves the buffer null and the size 0.
    EXPECT_FALSE(op.LoadParametricsData("/nonexistent/parametrics.bin"));
    EXPECT_EQ(op.parametricsData, nullptr);
    EXPECT_EQ(op.parametricsSize, 0u);

    std::string bytes(1000, '\0');
    // Zeros, carriage returns and line feeds would be cut or changed by text handling, so a loader
    // that treats the data as text fails the comparison.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i % 3 == 0 ? 0 : (i % 3 == 1 ? '\r' : '\n'));
    bytes[500] = 'x';
    const std::string path = std::string(MIVO_BINARY_DIR) + "/parametrics_test.bin";
    // Binary mode, so that the line feeds reach the disk unchanged.
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    ASSERT_TRUE(op.LoadParametricsData(path.c_str()));
    ASSERT_EQ(op.parametricsSize, 1000u);
    // The length is given explicitly because the first byte is zero and would end a C string at
    // once.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(op.parametricsData), 1000), bytes);
    // A failed load after a good one keeps the 1000 bytes already held.
    EXPECT_FALSE(op.LoadParametricsData("/nonexistent/other.bin"));
    EXPECT_EQ(op.parametricsSize, 1000u);
    std::remove(path.c_str());
}

namespace {

enum { IDC_ORIGINS = 999 };

class COriginsDlg : public CDialog {
public:
    void BuildTemplate(CDialogTemplate& t) override
    {
        t.Caption("Origines");
        t.Row().Combo(IDC_ORIGINS);
        t.Row().Stretch().DefButton(IDOK, "OK");
    }
};

// The document's pool with origins of those names (the last two turned to face X).
struct Origins {
    CTestDocument doc;
    CTestOperation* pool = new CTestOperation(0, KIND_GEOMETRY_POOL);
    // The count facingX applies to the end of the list: with three names and 2, the planes at
    // index 1 and 2 are turned and the first keeps its Z axis.
    explicit Origins(const std::vector<const char*>& names, int facingX = 0)
    {
        doc.Add(pool);
        int i = 0;
        for (const char* n : names) {
            CMatrix44 m;
            if (i++ >= static_cast<int>(names.size()) - facingX)
                m.SetRotation(1, GEOM_PI_2);
            pool->geometry->AddTail(NewPlane(n, m));
        }
    }
};

std::vector<std::string> Entries(CComboBox& c)
{
    std::vector<std::string> v;
    for (int i = 0; i < c.GetCount(); ++i) {
        CString t;
        c.GetLBText(i, t);
        v.push_back(t.GetString());
    }
    return v;
}

// Runs the body on the combo of a shown dialog.
void WithCombo(const std::function<void(CComboBox&)>& body)
{
    UiTestReset();
    COriginsDlg dlg;
    // The step is queued before DoModal, which runs it once the controls exist; EndDialog then
    // lets DoModal return. The body is captured by reference, which holds because DoModal finishes
    // before this function does.
    UiTestPushDialogStep([&](CDialog& d) {
        body(*static_cast<CComboBox*>(d.GetDlgItem(IDC_ORIGINS)));
        d.EndDialog(IDOK);
    });
    dlg.DoModal();
}

} // namespace

TEST(Placement, FillNamesListListsAndSelects)
{
    // The rows give the expected list, selection and resulting name. "P1" picks its exact entry
    // though "P10" comes first, while "p1" has no exact entry and picks "P10", the name staying as
    // given. An unknown name falls back to DEFAULT and is rewritten. With an axis, DEFAULT is not
    // listed, and an empty list selects -1 and leaves the name alone.
    struct Row {
        const char* name;
        std::vector<const char*> origins;
        int facingX;
        bool axisX;
        const char* given;
        std::vector<std::string> listed;
        int selected;
        const char* nameAfter;
    } rows[] = {
        {"every origin", {"P10", "P1"}, 0, false, "P1", {"DEFAULT", "P10", "P1"}, 2, "P1"},
        {"an exact name before a longer one", {"P10", "P1"}, 0, false, "p1", {"DEFAULT", "P10", "P1"}, 1, "p1"},
        {"a name nobody has", {"A"}, 0, false, "Z", {"DEFAULT", "A"}, 0, "DEFAULT"},
        {"the default entry is found exactly", {"DEFAULT2"}, 0, false, "DEFAULT", {"DEFAULT", "DEFAULT2"}, 0, "DEFAULT"},
        {"an axis along X", {"A", "B", "C"}, 2, true, "B", {"B", "C"}, 0, "B"},
        {"nothing to list", {}, 0, true, "keep", {}, -1, "keep"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Origins o(r.origins, r.facingX);
        WithCombo([&](CComboBox& combo) {
            CString name = r.given;
            CVector x(1, 0, 0);
            // A null axis lists every origin; otherwise only those whose Z axis lies along it
            // remain.
            FillNamesList(combo, &name, r.axisX ? &x : nullptr);
            EXPECT_EQ(Entries(combo), r.listed);
            EXPECT_EQ(combo.GetCurSel(), r.selected);
            EXPECT_STREQ(name.GetString(), r.nameAfter);
        });
    }
    // Find_Referentiel_By_Name compares exactly.
    Origins o({"P10", "P1"});
    ASSERT_NE(Find_Referentiel_By_Name("P1"), nullptr);
    EXPECT_STREQ(Find_Referentiel_By_Name("P1")->GetDefinition().m_Name.GetString(), "P1");
    // Case counts here, unlike in the combo's selection, where "p1" finds an entry.
    EXPECT_EQ(Find_Referentiel_By_Name("p1"), nullptr);
}

TEST(Placement, APlugInCallsFillNamesListThroughTheProgramsExport)
{
    Origins o({"Face1", "Face2"});
    HMODULE lib = LoadLibrary(MIVO_NAMES_TEST_PLUGIN);
    ASSERT_NE(lib, nullptr) << GetLastErrorText().GetString();
    // The cast is not checked by the compiler, so this signature must match the plug-in's function
    // exactly.
    auto fill = reinterpret_cast<void (*)(CComboBox*, CString*)>(GetProcAddress(lib, "Plugin_FillOrigins"));
    ASSERT_NE(fill, nullptr);
    WithCombo([&](CComboBox& combo) {
        CString name = "Face2";
        fill(&combo, &name);
        EXPECT_EQ(Entries(combo), std::vector<std::string>({"DEFAULT", "Face1", "Face2"}));
        EXPECT_EQ(combo.GetCurSel(), 2);
    });
    // Released after the dialog has closed, since the function pointer is valid only while the
    // library is loaded.
    FreeLibrary(lib);
}
