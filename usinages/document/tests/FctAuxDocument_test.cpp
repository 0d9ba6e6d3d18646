// Auxiliary-function groups in a real document: made as the creation command makes them,
// saved and opened again byte for byte, copied, and read from damaged files.
#include "DocFixture.h"

#include <string>
#include <vector>

#include "geometry/Goto_type.h"
#include "geometry/Tech_infos_type.h"
#include "operations/FctAux.h"
#include "shapes/FonctionsAuxiliairesDlg.h"
#include "tools/FctAuxDefUsi.h"
#include "ui/Dialog.h"
#include "ui/UiTest.h"

namespace {

using docfix::Boxes;
using docfix::DocTest;
using docfix::ReadBytes;
using docfix::WithoutPreview;
using docfix::WriteBytes;

// The values replace the page's rows from the first one on: surplus values are dropped, and rows
// without a value keep what BuildRows gave them. For kind 3, "Marche Sens Anti-Horaire" and "1500"
// fill rows 0 and 1. The changed rows reach the page only through StoreRows.
CFctAuxDefUsi* AuxDef(int kind, const std::vector<const char*>& values)
{
    auto* def = new CFctAuxDefUsi;
    auto* page = new CCycleFctAuxiliaire;
    std::vector<CFctAuxRow> rows = page->BuildRows(kind);
    for (size_t i = 0; i < values.size() && i < rows.size(); ++i)
        rows[i].value = values[i];
    page->StoreRows(kind, rows);
    def->SetCycle(page);
    return def;
}

// The steps of the command "Fonctions Auxiliaires" after OK on a record holding the definitions.
CFctAux* MakeGroup(CUsinagesDoc& d, const std::vector<CFctAuxDefUsi*>& defs, const char* comment = nullptr)
{
    auto* record = static_cast<CFonctionsAuxiliairesDlg*>(FctAux_MakeDialog());
    if (comment)
        record->m_Comment = comment;
    record->SetOriginName("DEFAULT");   // what the dialog selects without an origin
    for (CFctAuxDefUsi* def : defs)
        record->Append(def);
    // The definitions must be in the record by now, since the loop below walks the head's
    // definition list and makes one operation for each entry.
    COneUsinage* head = FctAux_MakeOperation(record, d.GetNewGroupNumber());
    d.AppendUsinage(head);
    d.ShowInSidePanel(head);
    int number = 1;
    for (POSITION pos = head->GetDefUsiList()->GetHeadPosition(); pos;) {
        CDefUsi* def = head->GetDefUsiList()->GetNext(pos);
        def->tool_index = -1;
        d.AddUsinage(head->NewMachining(def, number++));
    }
    d.SetModifiedFlag(TRUE);
    d.RecomputeToolpaths();
    return static_cast<CFctAux*>(head);
}

// Heads and functions share one class and one kind number and stand in the same list, so
// IsGeometryItem parts them: true for a head, false for a function. The result keeps document
// order, which lets the tests match index i with order number i + 1. The pointers are not usable
// once the document is gone.
std::vector<CFctAux*> AuxOps(CUsinagesDoc& d, bool heads)
{
    std::vector<CFctAux*> out;
    for (POSITION pos = d.m_Usinages.GetHeadPosition(); pos;) {
        COneUsinage* op = d.m_Usinages.GetNext(pos);
        if (op->GetKind() == KIND_AUX_FUNCTION && op->IsGeometryItem() == heads)
            out.push_back(static_cast<CFctAux*>(op));
    }
    return out;
}

std::string Blocks(const std::string& file)
{
    std::string out;
    for (size_t at = file.find("<Fct_Aux>"); at != std::string::npos; at = file.find("<Fct_Aux>", at + 1)) {
        // The closing tag has 10 characters and its newline makes 11. A block that is never closed
        // is taken to the end of the text.
        const size_t end = file.find("</Fct_Aux>\n", at);
        out += file.substr(at, end == std::string::npos ? std::string::npos : end + 11 - at);
    }
    return out;
}

}  // namespace

// One function of each kind from 0 to 5 is built, saved, opened in a second document, recomputed
// and saved again. The links between objects are checked along with the values, because pointers
// have to be rebuilt from text.
TEST_F(DocTest, AuxiliaryFunctionGroupSurvivesSavingAndOpening)
{
    CUsinagesDoc& d = NewDoc();
    CFctAux* head = MakeGroup(d, {AuxDef(0, {"RETOURNER, PIECE #2"}), AuxDef(1, {"Optionnel"}),
                                  AuxDef(2, {"Lateral + Centre"}), AuxDef(3, {"Marche Sens Anti-Horaire", "1500"}),
                                  AuxDef(4, {"Incremental", "mm/tour", "0.2", "10", "", "", ""}),
                                  AuxDef(5, {"M100 P1"})},
                              "Retournement");
    head->SetReferences(30, 1, 2, 3, 0);
    std::vector<CFctAux*> functions = AuxOps(d, false);
    ASSERT_EQ(functions.size(), 6u);
    for (size_t i = 0; i < functions.size(); ++i) {
        EXPECT_EQ(functions[i]->orderNumber, static_cast<int>(i) + 1);
        EXPECT_EQ(functions[i]->group, head->group);
        EXPECT_EQ(functions[i]->GetRecord(), head->GetRecord());
        EXPECT_FALSE(functions[i]->path->IsEmpty());
    }
    // Seven operations were added, but the head has no place in the machining order.
    EXPECT_EQ(d.GetMachiningOrder().GetCount(), 6);
    const std::string first = Save(d, "aux.usi");
    EXPECT_NE(first.find(" <CYCLE_TYPE = -1 />\n"), std::string::npos);
    EXPECT_NE(first.find(" <COMMENT VALUE = \"Retournement\" />\n"), std::string::npos);
    EXPECT_NE(first.find("  <FCTAUX_PAR1 COOLANT_TYPE= \"3\" />\n"), std::string::npos);

    Boxes boxes;
    // This destroys the first document, so d, head and functions must not be used past this point.
    // Only the saved text in first is needed for the last comparison.
    doc.reset();
    CUsinagesDoc& e = NewDoc();
    ASSERT_TRUE(e.OnOpenDocument(Path("aux.usi").c_str()));
    EXPECT_TRUE(e.IsReadWhole());
    EXPECT_TRUE(boxes.texts.empty());
    std::vector<CFctAux*> heads = AuxOps(e, true);
    std::vector<CFctAux*> read = AuxOps(e, false);
    ASSERT_EQ(heads.size(), 1u);
    ASSERT_EQ(read.size(), 6u);
    CFonctionsAuxiliairesDlg* record = heads[0]->GetRecord();
    EXPECT_EQ(std::string(record->m_Comment.GetString()), "Retournement");
    EXPECT_EQ(record->m_RefA.GetValue(), 30.0);
    ASSERT_EQ(record->GetCount(), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(read[i]->GetRecord(), record);
        EXPECT_EQ(read[i]->orderNumber, i + 1);
        // Addresses are compared: the function must use the very definition held in the group's
        // list, not an equal copy of it.
        EXPECT_EQ(read[i]->GetDefUsi(), record->GetAt(i));
        EXPECT_EQ(read[i]->GetPage()->kind, i);
    }
    EXPECT_EQ(std::string(read[0]->GetPage()->fctComment.GetString()), "RETOURNER, PIECE #2");
    EXPECT_EQ(std::string(read[3]->GetPage()->summary.GetString()), "Marche Sens Anti-Horaire S1500");
    // The paths are computed again from what was read.
    e.RecomputeToolpaths();
    auto* spindle = dynamic_cast<CTech_infos_type*>(read[3]->path->GetHead());
    ASSERT_NE(spindle, nullptr);
    EXPECT_EQ(spindle->GetKind(), 8);
    EXPECT_EQ(spindle->GetValue(), 1500.0);
    // Saved again, the blocks are the same bytes.
    const std::string again = Save(e, "again.usi");
    // The blocks are compared by themselves first, so a failure shows whether they or another part
    // of the file changed.
    EXPECT_EQ(Blocks(again), Blocks(first));
    EXPECT_EQ(WithoutPreview(again), WithoutPreview(first));
}

TEST_F(DocTest, AuxiliaryFunctionCopies)
{
    CUsinagesDoc& d = NewDoc();
    CFctAux* head = MakeGroup(d, {AuxDef(0, {"A"}), AuxDef(1, {"Normal"}), AuxDef(2, {"Centre"})});
    // One function copied: a fourth definition, order number 5.
    std::vector<CFctAux*> functions = AuxOps(d, false);
    // Clone itself enters the copy in the record and the document; the test adds nothing by hand.
    // The functions had numbers 1 to 3 and the copy gets 5, so this group now has a gap at 4.
    COneUsinage* copy = functions[1]->Clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(head->GetRecord()->GetCount(), 4);
    EXPECT_EQ(copy->orderNumber, 5);
    EXPECT_EQ(copy->group, head->group);
    EXPECT_EQ(copy->path->GetCount(), 1);
    EXPECT_NE(copy->GetDefUsi(), functions[1]->GetDefUsi());

    // The head copied: a new group with copies of its four functions and their paths.
    const int next = d.GetNewGroupNumber();
    // The number in next was read before the copy was made. Asking for a number does not use it
    // up, so the copy must take the same one.
    auto* newHead = dynamic_cast<CFctAux*>(head->Clone());
    ASSERT_NE(newHead, nullptr);
    EXPECT_EQ(newHead->group, next);
    EXPECT_NE(newHead->GetRecord(), head->GetRecord());
    int members = 0;
    for (CFctAux* f : AuxOps(d, false))
        if (f->group == next) {
            // Raised before the comparison, the counter is also the expected order number. The
            // source's 1, 2, 3, 5 become 1, 2, 3, 4 in the new group.
            ++members;
            EXPECT_EQ(f->GetRecord(), newHead->GetRecord());
            EXPECT_EQ(f->orderNumber, members);
            EXPECT_EQ(f->path->GetCount(), 1);
        }
    EXPECT_EQ(members, 4);
    EXPECT_EQ(newHead->GetRecord()->GetCount(), 4);
    // Both groups are saved and read back whole.
    Save(d, "copies.usi");
    doc.reset();
    CUsinagesDoc& e = NewDoc();
    ASSERT_TRUE(e.OnOpenDocument(Path("copies.usi").c_str()));
    EXPECT_TRUE(e.IsReadWhole());
    EXPECT_EQ(AuxOps(e, true).size(), 2u);
    EXPECT_EQ(AuxOps(e, false).size(), 8u);
}

// Each case damages one thing in a good file and counts what survives. The TestOps before and
// after the group show whether reading picks up again behind the damage.
TEST_F(DocTest, DamagedAuxiliaryFunctionBlocksAreSkippedAndNamed)
{
    CUsinagesDoc& d = NewDoc();
    Add(d, new docfix::TestOp(1, -1, 0.5, "BEFORE"));
    MakeGroup(d, {AuxDef(0, {"A"}), AuxDef(1, {"Normal"}), AuxDef(2, {"Centre"})});
    Add(d, new docfix::TestOp(1, -1, 0.5, "AFTER"));
    const std::string good = Save(d, "good.usi");
    doc.reset();
    auto countTests = [](CUsinagesDoc& e) {
        int n = 0;
        for (POSITION pos = e.m_Usinages.GetHeadPosition(); pos;)
            n += dynamic_cast<docfix::TestOp*>(e.m_Usinages.GetNext(pos)) != nullptr;
        return n;
    };
    // The head was appended before its functions, so the first block is the head's, and searches
    // from headEnd start in the first function's block.
    const size_t headStart = good.find("<Fct_Aux>");
    const size_t headEnd = good.find("</Fct_Aux>\n", headStart) + 11;
    struct Case {
        const char* what;
        std::string text;
        size_t heads, functions;
        const char* message;
    };
    std::string unterminated = good;
    const size_t comment = unterminated.find("COMMENT= \"A\"");
    unterminated.replace(comment, 12, "COMMENT= \"A");
    std::string kind99 = good;
    kind99.replace(kind99.find("<FCTAUX TYPE = \"1\""), 18, "<FCTAUX TYPE = \"99\"");
    // A function's strategy byte 99 (any value but -1 is a function), and a head's.
    std::string cycle99 = good, headCycle99 = good;
    // The first function's line, after "<Fct_Aux>" and its version line.
    ASSERT_EQ(good.find(" <CYCLE_TYPE = 0 />", headEnd), good.find("<Fct_Aux>", headEnd) + 29);
    // The assertion above proves that the match is the line wanted and not a like one further
    // down: 10 characters for the opening tag and its newline, 19 for the line after it. The
    // function is still read as one with 99.
    cycle99.replace(good.find(" <CYCLE_TYPE = 0 />", headEnd), 19, " <CYCLE_TYPE = 99 />");
    // With -1 gone the head no longer counts as one, and its functions are left without a group,
    // as when its block is cut out.
    headCycle99.replace(good.find(" <CYCLE_TYPE = -1 />", headStart), 20, " <CYCLE_TYPE = 99 />");
    // A null message means that the case makes no demand on message boxes or on IsReadWhole. The
    // "cut short" text ends inside the first function's block, so the head is left with no
    // function.
    const Case cases[] = {
        {"head missing", good.substr(0, headStart) + good.substr(headEnd), 0, 0, "sans tête de groupe"},
        {"cut short", good.substr(0, good.find("</Fct_Aux>", headEnd) - 40), 1, 0, "interrompu"},
        {"unterminated quote", unterminated, 1, 3, nullptr},
        {"kind 99", kind99, 1, 3, nullptr},
        {"function's cycle type 99", cycle99, 1, 3, nullptr},
        {"head's cycle type 99", headCycle99, 0, 0, "sans tête de groupe"},
    };
    for (const Case& c : cases) {
        WriteBytes(Path("bad.usi"), c.text);
        Boxes boxes;
        CUsinagesDoc& e = NewDoc();
        e.OnOpenDocument(Path("bad.usi").c_str());
        EXPECT_EQ(AuxOps(e, true).size(), c.heads) << c.what;
        EXPECT_EQ(AuxOps(e, false).size(), c.functions) << c.what;
        if (c.message) {
            EXPECT_FALSE(e.IsReadWhole()) << c.what;
            EXPECT_TRUE(boxes.Any(c.message)) << c.what;
        }
        // The cut also takes the AFTER operation away, so that case cannot have two TestOps.
        if (std::string(c.what) != "cut short")
            EXPECT_EQ(countTests(e), 2) << c.what;
        e.RecomputeToolpaths();
        doc.reset();
    }
    // A function of kind 99 has an empty path; the others are there.
    WriteBytes(Path("bad.usi"), kind99);
    CUsinagesDoc& e = NewDoc();
    e.OnOpenDocument(Path("bad.usi").c_str());
    e.RecomputeToolpaths();
    std::vector<CFctAux*> f = AuxOps(e, false);
    ASSERT_EQ(f.size(), 3u);
    EXPECT_EQ(f[1]->path->GetCount(), 0);
    EXPECT_EQ(f[2]->path->GetCount(), 1);
}

// Even positions get kind 0 and odd ones kind 1; operations, last order number and definitions
// must all reach 10000 after reading.
TEST_F(DocTest, TenThousandAuxiliaryFunctionsInOneGroup)
{
    CUsinagesDoc& d = NewDoc();
    std::vector<CFctAuxDefUsi*> defs;
    for (int i = 0; i < 10000; ++i)
        defs.push_back(AuxDef(i % 2 ? 1 : 0, {i % 2 ? "Optionnel" : "C"}));
    MakeGroup(d, defs);
    Save(d, "many.usi");
    doc.reset();
    CUsinagesDoc& e = NewDoc();
    ASSERT_TRUE(e.OnOpenDocument(Path("many.usi").c_str()));
    EXPECT_TRUE(e.IsReadWhole());
    std::vector<CFctAux*> f = AuxOps(e, false);
    ASSERT_EQ(f.size(), 10000u);
    EXPECT_EQ(f.back()->orderNumber, 10000);
    EXPECT_EQ(AuxOps(e, true)[0]->GetRecord()->GetCount(), 10000);
}

// A dependence other than 0 makes a function borrow the definition of another, counted from 1.
// MakeGroup gives each function its own definition, so the saved text is altered to get this form.
TEST_F(DocTest, OlderDependentAuxiliaryFunctionsAreAttached)
{
    CUsinagesDoc& d = NewDoc();
    MakeGroup(d, {AuxDef(0, {"A"}), AuxDef(1, {"Normal"})});
    std::string text = Save(d, "dep.usi");
    doc.reset();
    // A third function repeating the first (dependence 1), without its own definition, and a
    // fourth naming a dependence beyond the list (taken as the list's count less one).
    const size_t last = text.rfind("<Fct_Aux>");
    const std::string block = text.substr(last, text.find("</Fct_Aux>\n", last) + 11 - last);
    auto dependent = [&](const char* order, const char* dep) {
        // Cutting at the definition also removes the end of the block, so the closing tag has to
        // be put back.
        std::string b = block.substr(0, block.find("<machining_definition>")) + "</Fct_Aux>\n";
        b.replace(b.find("<ORDER_NUMBER = \"2\" />"), 22, std::string("<ORDER_NUMBER = \"") + order + "\" />");
        b.replace(b.find("<dependance = \"0\" />"), 20, std::string("<dependance = \"") + dep + "\" />");
        return b;
    };
    text.insert(last + block.size(), dependent("3", "1") + dependent("4", "9"));
    WriteBytes(Path("dep.usi"), text);
    CUsinagesDoc& e = NewDoc();
    ASSERT_TRUE(e.OnOpenDocument(Path("dep.usi").c_str()));
    std::vector<CFctAux*> f = AuxOps(e, false);
    ASSERT_EQ(f.size(), 4u);
    EXPECT_EQ(f[2]->dependence, 1);
    EXPECT_EQ(f[2]->GetDefUsi(), f[0]->GetDefUsi());
    // The two functions hold one path list, not equal copies, so the recomputation below has to
    // cope with a shared list.
    EXPECT_EQ(f[2]->path, f[0]->path);
    // Lowered to 2 (the count of three definitions less one): the function of order 2.
    EXPECT_EQ(f[3]->GetDefUsi(), f[1]->GetDefUsi());
    e.RecomputeToolpaths();
}

// A pushed step runs while Edit shows its dialog, so it must be pushed before the call. The steps
// work on the group's live record, which Edit has to put back after a cancel.
TEST_F(DocTest, EditingAGroupDeletesARemovedFunctionOnlyAfterOk)
{
    UiTestReset();
    CUsinagesDoc& d = NewDoc();
    CFctAux* head = MakeGroup(d, {AuxDef(0, {"A"}), AuxDef(1, {"Normal"}), AuxDef(2, {"Centre"})});
    CFonctionsAuxiliairesDlg* record = head->GetRecord();
    // "Detruire" of the second row, a move and an added function, then "Annuler": all as it was.
    UiTestPushDialogStep([&](CDialog& dlg) {
        // Rows count from 0. The list becomes A, Centre, then Centre, A, then Centre, A, M0.
        record->RemoveRow(1);
        record->MoveDown(0);
        record->Append(AuxDef(5, {"M0"}));
        dlg.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(head->Edit(), IDCANCEL);
    // The cancelled edits also ended with three rows, so the count alone proves little; the
    // comparison of definitions below shows that the old list is back.
    ASSERT_EQ(record->GetCount(), 3);
    std::vector<CFctAux*> f = AuxOps(d, false);
    ASSERT_EQ(f.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(f[i]->GetDefUsi(), record->GetAt(i));
    // The same removal with OK: the function goes with its definition, the others renumbered.
    UiTestPushDialogStep([&](CDialog& dlg) {
        // A, Normal, Centre becomes A, Centre, M0: Centre moves from order 3 to 2 and the new
        // function takes 3.
        record->RemoveRow(1);
        record->Append(AuxDef(5, {"M0"}));
        dlg.EndDialog(IDOK);
    });
    EXPECT_EQ(head->Edit(), IDOK);
    // The list is fetched again because the removed function's pointer in the old one is no longer
    // valid.
    f = AuxOps(d, false);
    ASSERT_EQ(f.size(), 3u);
    EXPECT_EQ(record->GetCount(), 3);
    EXPECT_EQ(std::string(record->RowSummary(1).GetString()), "Centre");
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(f[i]->orderNumber, i + 1);
        EXPECT_EQ(f[i]->GetDefUsi(), record->GetAt(i));
    }
    EXPECT_EQ(f[2]->GetPage()->kind, 5);
    EXPECT_EQ(f[2]->path->GetCount(), 1);
}

TEST_F(DocTest, AuxiliaryFunctionFixtureReadAndSavedBackByteForByte)
{
    // Two groups written by hand in the file's form, every kind once: a comment holding "," and
    // "#", an optional stop, coolant 3; then, on turned references, the spindle counter-clockwise
    // at 1500, an incremental move and a post-processor text.
    const std::string fixture = ReadBytes(std::string(MIVO_TESTDATA_DIR) + "/documents/aux_functions.usi");
    ASSERT_FALSE(fixture.empty());
    // The document opens a copy of the fixture, so the original file is not the one being worked
    // on.
    WriteBytes(Path("fixture.usi"), fixture);
    Boxes boxes;
    CUsinagesDoc& d = NewDoc();
    ASSERT_TRUE(d.OnOpenDocument(Path("fixture.usi").c_str()));
    EXPECT_TRUE(d.IsReadWhole());
    EXPECT_TRUE(boxes.texts.empty());
    EXPECT_FALSE(boxes.Any("non pris en charge"));
    const std::vector<CFctAux*> heads = AuxOps(d, true), functions = AuxOps(d, false);
    ASSERT_EQ(heads.size(), 2u);
    ASSERT_EQ(functions.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        // There are three functions to a group, while the kinds run on over both: i = 4 is in the
        // second group, with order 2, kind 4 and definition index 1.
        CFctAux* head = heads[static_cast<size_t>(i / 3)];
        EXPECT_EQ(functions[i]->GetRecord(), head->GetRecord()) << i;
        EXPECT_EQ(functions[i]->orderNumber, i % 3 + 1) << i;
        EXPECT_EQ(functions[i]->GetPage()->kind, i) << i;
        EXPECT_EQ(head->GetRecord()->GetAt(i % 3), functions[i]->GetDefUsi()) << i;
    }
    EXPECT_EQ(std::string(functions[0]->GetPage()->fctComment.GetString()), "RETOURNER, PIECE #2");
    EXPECT_EQ(functions[3]->GetPage()->spindleMode, 2);
    EXPECT_EQ(std::string(heads[1]->GetRecord()->m_Comment.GetString()), "Degagement");
    EXPECT_EQ(d.GetMachiningOrder().GetCount(), 6);
    // The move turned by the group's angle 90: X 10 becomes Y 10.
    d.RecomputeToolpaths();
    ASSERT_EQ(functions[4]->path->GetCount(), 2);
    auto* move = dynamic_cast<CGoto_type*>(functions[4]->path->GetTail());
    ASSERT_NE(move, nullptr);
    // The tolerance is needed because the cosine of 90 degrees does not come out as exactly 0 in
    // floating point.
    EXPECT_NEAR(move->GetProgrammed().x, 0.0, 1e-9);
    EXPECT_NEAR(move->GetProgrammed().y, 10.0, 1e-9);
    const std::string saved = Save(d, "saved.usi");
    EXPECT_EQ(Blocks(saved), Blocks(fixture));
}
