// Auxiliary functions between two operations reach the plug-in in machining order.
#include "PpDocTestUtil.h"

#include <algorithm>

#include "operations/FctAux.h"
#include "shapes/FonctionsAuxiliairesDlg.h"
#include "tools/FctAuxDefUsi.h"

namespace {

using PpFctAuxTest = PpDocTest;

// Starts from the rows BuildRows gives for the kind and overwrites their values from the first row
// on. The loop stops at the shorter of the two lists: surplus values are dropped, and rows without
// a value keep what BuildRows gave. {"M100"} for kind 5 touches row 0 alone.
CFctAuxDefUsi* PpAuxDef(int kind, const std::vector<const char*>& values)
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

}  // namespace

TEST_F(PpFctAuxTest, FunctionsBetweenTwoOperationsInMachiningOrder)
{
    AddFourTools();
    PpTestOperation* contour = AddOp(0, 5);
    Segment(contour, CVector(0, 0, 0), CVector(10, 0, 0));
    auto* record = new CFonctionsAuxiliairesDlg;
    auto* head = new CFctAux(record, 7);
    // The group's head goes into m_Usinages only, while each function below goes into both lists.
    // ClearOps deletes through m_Usinages and merely empties m_SortedUsinages, so an operation has
    // to be in the first list to be freed.
    doc.m_Usinages.AddTail(head);
    // The kinds are deliberately not in numeric order: 1, 2, 3, 0, 5, 4 must come out as the six
    // entry points of `expected`, position by position.
    const std::vector<CFctAuxDefUsi*> defs = {
        PpAuxDef(1, {"Normal"}), PpAuxDef(2, {"Lateral"}), PpAuxDef(3, {"Marche Sens Anti-Horaire", "1500"}),
        PpAuxDef(0, {"RETOURNER PIECE"}), PpAuxDef(5, {"M100"}), PpAuxDef(4, {"Absolu", "mm/mn", "", "", "", "50", ""})};
    int order = 1;
    for (CFctAuxDefUsi* def : defs) {
        record->Append(def);
        auto* f = new CFctAux(record, def, 7, order++, *head);
        f->ComputeToolpath();
        doc.m_Usinages.AddTail(f);
        doc.m_SortedUsinages.AddTail(f);
    }
    PpTestOperation* pocket = AddOp(1, 1);
    Segment(pocket, CVector(0, 0, -1), CVector(0, 10, -1));
    Run();
    const std::vector<std::string> names = Names();
    std::vector<std::string> seen;
    bool afterContour = false;
    for (const std::string& n : names) {
        // The first Pp_Segment is the contour's and opens the window, the second is the pocket's
        // and closes it. Calls made before the contour's cut are therefore not collected.
        if (n == "Pp_Segment") {
            if (afterContour)
                break;
            afterContour = true;
        }
        if (afterContour && (n == "Pp_Stop" || n == "Pp_Set_Coolant" || n == "Pp_Set_Spindle" || n == "Pp_Comment" ||
                             n == "Pp_Func" || n == "Pp_Goto"))
            seen.push_back(n);
    }
    // Between the contour's segment and the pocket's, in the group's order.
    const std::vector<std::string> expected = {"Pp_Stop", "Pp_Set_Coolant", "Pp_Set_Spindle",
                                               "Pp_Comment", "Pp_Func", "Pp_Goto"};
    // Must be an ASSERT: the next line advances an iterator by expected.size(), which would run
    // past the end of a shorter list.
    ASSERT_GE(seen.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(seen.begin(), seen.begin() + static_cast<long>(expected.size())), expected);
    for (size_t i = expected.size(); i < seen.size(); ++i)
        EXPECT_EQ(seen[i], "Pp_Goto");   // the pocket's approach
    const std::vector<RecPpCall> spindles = CallsOf("Pp_Set_Spindle");
    ASSERT_FALSE(spindles.empty());
    bool found = false;
    for (const RecPpCall& c : spindles)
        found = found || c.spindleSpeed == 1500;
    EXPECT_TRUE(found);
    // With a single segment in the log the loop above would have collected up to the end of the
    // run, so the count confirms where the window closed.
    EXPECT_EQ(std::count(names.begin(), names.end(), "Pp_Segment"), 2);
}
