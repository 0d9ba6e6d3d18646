// The hole dialog's test fixture: the real main frame and document, offscreen, the document
// tool list holding one drill, and helpers that run the dialog and fill its list.
#pragma once
#undef MIVO_TEST_SOURCE_DIR
// Set before DocFixture.h is included, so that a use of the macro in that header expands to the
// frame tests' directory. The undefinition above is needed because a macro that already has
// another value cannot simply be defined again.
#define MIVO_TEST_SOURCE_DIR MIVO_FRAME_TEST_DIR
#include "../../../document/tests/DocFixture.h"

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../../holes_dialog/tests/DrillingDefinition.h"
#include "drilling_turning/holes/Percages.h"
#include "drilling_turning/holes_dialog/HoleForms.h"
#include "frame/GetOneValue.h"
#include "drilling_turning/holes_dialog/Transformation.h"
#include "drilling_turning/pages/PercageDialogWnd.h"
#include "frame/Graphic.h"
#include "frame/MainFrame.h"
#include "geometry/DisplayState.h"
#include "geometry/ElPick.h"
#include "geometry/GrElemTree.h"
#include "geometry/Point_type.h"
#include "geometry/Referentiel.h"
#include "geometry/Segment_type.h"
#include "operations/GeomPool.h"
#include "picking/Pick.h"
#include "tools/Cycles_percages.h"
#include "tools/DefUsi.h"
#include "tools/DrillPhase.h"
#include "tools/HoleMillPhase.h"
#include "tools/Tool.h"
#include "tools/ToolList.h"
#include "ui/UiTest.h"

using namespace docfix;

namespace {

CView* MakeView() { return new CGraphic; }

std::vector<std::string> g_sortTexts;
// The hook in the dialog is a plain function pointer and can carry no state, so the texts go to a
// global vector. SetUp empties it, which keeps the texts of one test out of the next.
void RecordSortText(const char* t) { g_sortTexts.push_back(t); }

CString g_helpTopic;
void RecordHelp(const CString& topic) { g_helpTopic = topic; }

// SetUp builds the document through a real template, and TearDown undoes it in reverse: hooks
// first, then the running tool, the document and the tool list. Tests push the answers to coming
// dialogs first and then call Run, because a modal call does not return until an answer has ended
// it.
class HoleDialogTest : public DocTest {
protected:
    void SetUp() override
    {
        DocTest::SetUp();
        UiTestReset();
        SetDisplayMode(DISPLAY_GDI);
        PercageDialog_Install();
        tmpl = std::make_unique<CSingleDocTemplate>(132, RUNTIME_CLASS(CUsinagesDoc), &CMainFrame::Make, &MakeView);
        // A null file name makes the template create a new empty document with its frame, so the
        // frame and document pointers can be fetched only after this call.
        ASSERT_NE(tmpl->OpenDocumentFile(nullptr), nullptr);
        frame = dynamic_cast<CMainFrame*>(tmpl->GetFrame());
        d = dynamic_cast<CUsinagesDoc*>(tmpl->GetDocument());
        ASSERT_TRUE(frame && d);
        UiTestProcessEvents();
        // Emptying the list first gives the drill added below index 0, the index that
        // AnswerDefinition writes into a definition.
        Tool_DocumentList().DeleteTools();
        auto* t = new CTool;
        t->Family = TOOL_FAMILY_DRILL;
        t->type = 1;
        t->diameter.SetValue(8);
        t->end_angle.SetValue(118);
        t->cut_conditions.spindle.SetValue(1000);
        t->cut_conditions.feed_values[FEED_WORK] = 200;
        Tool_DocumentList().AddTail(t);
        g_sortTexts.clear();
        PercageDialog_SortTextHook = &RecordSortText;
    }
    void TearDown() override
    {
        PercageDialog_SortTextHook = nullptr;
        SetHoleHelpHandler(nullptr);
        // The pointer is still null when an assertion stopped SetUp early. The tool is ended while
        // its document exists, since the template reset below releases the document.
        if (d)
            d->DeleteCurrentTool();
        tmpl.reset();
        Tool_DocumentList().DeleteTools();
        DocTest::TearDown();
    }

    // Runs the dialog on the record with body inside its modal loop; a body that does not
    // end the dialog leaves it to end with -1 (no step left).
    INT_PTR Run(CPercage_dialog& rec, const std::function<void(CPercageDialogWnd&)>& body)
    {
        // The step runs later, inside DoModal, so the body is copied. The record is held by
        // reference, which holds because it outlives the modal call. The window part is likewise
        // asked for inside the step and not before the dialog runs.
        UiTestPushDialogStep([&rec, body](CDialog&) {
            auto* w = static_cast<CPercageDialogWnd*>(rec.GetWindowPart());
            body(*w);
        });
        return rec.DoModal();
    }

    // Fills the entry fields without adding a row. The array follows the order of EntryValues:
    // three coordinates, diameter, depth. UpdateData(FALSE) then copies the values from the record
    // to the controls.
    static void Entry(CPercageDialogWnd& w, double x, double y, double z, double dd = 0, double p = 0)
    {
        CPercage_dialog& r = w.Record();
        const double v[5] = {x, y, z, dd, p};
        for (int i = 0; i < 5; ++i)
            r.EntryValues[i].SetValue(v[i]);
        r.UpdateData(FALSE);
    }
    static void Add(CPercageDialogWnd& w, double x, double y, double z, double dd = 0, double p = 0)
    {
        Entry(w, x, y, z, dd, p);
        w.OnAddPosition();
    }
    // Clears every row before selecting, so the result never depends on the earlier selection; an
    // empty list of rows leaves nothing selected.
    static void Select(CPercageDialogWnd& w, std::initializer_list<int> rows)
    {
        for (int r = 0; r < w.RowCount(); ++r)
            w.PositionList.SetItemState(r, 0, LVIS_SELECTED);
        for (int r : rows)
            w.PositionList.SetItemState(r, LVIS_SELECTED, LVIS_SELECTED);
    }
    // "x,y,z" of every working position, in list order.
    static std::string Points(const CPositionList& list)
    {
        std::string s;
        char buf[96];
        for (POSITION pos = list.GetHeadPosition(); pos;) {
            const CPosition* p = list.GetNext(pos);
            // Rounded to three decimals to hide floating-point noise from rotations and form
            // changes. A smaller difference is lost too: 0.0015 becomes 1.5, rounds to 2 and
            // prints as 0.002.
            std::snprintf(buf, sizeof buf, "%s(%g,%g,%g)", s.empty() ? "" : " ", std::round(p->point.x * 1000) / 1000,
                          std::round(p->point.y * 1000) / 1000, std::round(p->point.z * 1000) / 1000);
            s += buf;
        }
        return s;
    }
    static std::string Numbers(CPercageDialogWnd& w)
    {
        std::string s;
        for (int r = 0; r < w.RowCount(); ++r)
            s += (r ? " " : "") + std::string(w.PositionList.GetItemText(r, 0).GetString());
        return s;
    }
    // A drilling definition with one phase to depth 10 and the document tool.
    static CDefUsi* Drilling(double approach = 2, int approachType = 0, const char* rapid = "1")
    {
        return TestDrillingDefinition(approach, approachType, rapid);
    }
    // Answers the next definition dialog: the definition becomes a "Percage" one.
    static void AnswerDefinition(int result = IDOK)
    {
        UiTestPushDialogStep([result](CDialog& dlg) {
            auto* def = dynamic_cast<CDefUsi*>(&dlg);
            ASSERT_NE(def, nullptr);
            auto* c = static_cast<CCycles_percages*>(def->cycle);
            c->cycle_type = 1;
            def->tool_index = 0;
            // A phase is added just to a definition that has none, so an existing definition
            // opened for editing keeps its own phases.
            if (c->GetPhaseCount() == 0) {
                auto* p = static_cast<CCycles_percage_phases_drill*>(c->AddPhase());
                p->SetNewPhaseDefaults();
                p->depth = "10";
                p->passes = "1";
            }
            // Comes after the phase has its depth text, as the total is worked out from the phases
            // and the tool at the head of the list.
            c->ComputeTotalDepth(Tool_DocumentList().GetHead());
            dlg.EndDialog(result);
        });
    }

    std::unique_ptr<CSingleDocTemplate> tmpl;
    CMainFrame* frame = nullptr;
    CUsinagesDoc* d = nullptr;
};

} // namespace
