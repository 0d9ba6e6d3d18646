// What the pick-mode tests share: the real main frame with its document and a graphic view of
// 800 x 600 pixels, a known view (identity rotation, 10 pixels per millimetre, model (0, 0) at
// the pixel (400, 300)), mouse and key messages sent to the view's window, and a recording of
// what the records and modes draw at once in the view.
#pragma once

#include "../../document/tests/DocFixture.h"

#include <memory>
#include <string>
#include <vector>

#include "base/strtable.h"
#include "frame/Graphic.h"
#include "frame/MainFrame.h"
#include "geometry/ActiveView.h"
#include "geometry/GraphicElem.h"
#include "operations/GeomPool.h"
#include "picking/Pick.h"
#include "picking/PickFilter.h"
#include "ui/UiTest.h"

namespace pickfix {

using namespace docfix;

inline CView* MakeGraphic() { return new CGraphic; }

// What was drawn at once: elements and operations with their draw types, in order.
class RecordingView : public CActiveView {
public:
    struct Draw {
        CGraphicElem* elem;
        COneUsinage* op;
        int type;
    };
    void DrawElem(CGraphicElem* e, int type, COneUsinage*) override { draws.push_back({e, nullptr, type & 0xFF}); }
    void DrawUsinage(COneUsinage* op, int type) override { draws.push_back({nullptr, op, type}); }
    void UpdateNow() override { ++updates; }
    // The draws of one element (or operation) with that type.
    int Count(const void* what, int type) const
    {
        int n = 0;
        for (const Draw& d : draws)
            if ((d.elem == what || d.op == what) && d.type == type)
                ++n;
        return n;
    }
    std::vector<Draw> draws;
    int updates = 0;
};

// The completion routine of the tests: what it found.
struct RoutineLog {
    int calls = 0;
    bool hadTool = false;
    DWORD argument = 0;
    std::vector<CGraphicElem*> elements;
    std::vector<COneUsinage*> owners;
    std::vector<std::pair<double, double>> portions;
    bool answer = false;
    CUsinagesDoc* doc = nullptr;
};
inline RoutineLog& Log()
{
    static RoutineLog log;
    return log;
}
inline bool LogRoutine(DWORD argument)
{
    RoutineLog& l = Log();
    ++l.calls;
    l.argument = argument;
    auto* pick = l.doc ? dynamic_cast<CPick*>(l.doc->GetCurrentTool()) : nullptr;
    l.hadTool = pick != nullptr;
    l.elements.clear();
    l.owners.clear();
    l.portions.clear();
    if (pick)
        for (POSITION p = pick->GetPicked().GetHeadPosition(); p;) {
            const ElPick* r = pick->GetPicked().GetNext(p);
            l.elements.push_back(r->GetElement());
            l.owners.push_back(r->GetOwner());
            l.portions.push_back({r->m_StartParam, r->m_EndParam});
        }
    return l.answer;
}

inline void ResetFilter()
{
    CPickFilter& f = PickFilter();
    f.m_Arcs = f.m_Contours = f.m_Machinings = f.m_Points = f.m_Segments = f.m_DimensionsTexts = f.m_Splines =
        f.m_Pictures = 1;
    f.m_AllowedKinds = 0xFFFF;
    PickFilterActive() = false;
}

class PickViewTest : public DocTest {
protected:
    void SetUp() override
    {
        DocTest::SetUp();
        UiTestReset();
        SetDisplayMode(DISPLAY_GDI);
        Flash_SetPauseMs(0);
        tmpl = std::make_unique<CSingleDocTemplate>(132, RUNTIME_CLASS(CUsinagesDoc), &CMainFrame::Make, &MakeGraphic);
        ASSERT_NE(tmpl->OpenDocumentFile(nullptr), nullptr);
        frame = dynamic_cast<CMainFrame*>(tmpl->GetFrame());
        d = dynamic_cast<CUsinagesDoc*>(tmpl->GetDocument());
        ASSERT_TRUE(frame && d);
        UiTestProcessEvents();
        view = frame->GetGraphic();
        ASSERT_NE(view, nullptr);
        view->MoveWindow(0, 0, 800, 600);
        view->OnSize(800, 600);
        view->GetViewMatrix().SetIdentity();
        view->SetScale(10);
        pool = d->GetGeomPool();
        ASSERT_NE(pool, nullptr);
        SetActiveView(&recorder);
        Log() = RoutineLog();
        Log().doc = d;
        frame->SetCommandCallback(&LogRoutine);
        ResetFilter();
    }
    void TearDown() override
    {
        if (d)
            d->DeleteCurrentTool();
        if (frame)
            frame->SetCommandCallback(nullptr);
        ResetFilter();
        SetActiveView(nullptr);
        Flash_SetPauseMs(300);
        tmpl.reset();
        DocTest::TearDown();
    }

    // The pixel of a model point (current work plane: the default one).
    static CPoint Px(double x, double y) { return CPoint(static_cast<int>(400 + 10 * x), static_cast<int>(300 - 10 * y)); }
    void Mouse(UINT message, CPoint p, UINT flags = 0)
    {
        view->SendMessage(message, flags, MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y)));
    }
    void Click(double x, double y, UINT flags = 0)
    {
        Mouse(WM_LBUTTONDOWN, Px(x, y), flags | MK_LBUTTON);
        Mouse(WM_LBUTTONUP, Px(x, y), flags);
    }
    // A drawing element of the geometry pool (owned by the pool).
    template <class T>
    T* Draw(T* e)
    {
        pool->geometry->AddTail(e);
        return e;
    }
    // A machinable contour (a geometry item) of the document holding the elements.
    CTestOperation* Contour(std::initializer_list<CGraphicElem*> elems, int kind = 5, BYTE machinable = 1)
    {
        auto* op = new CTestOperation(d->GetNewGroupNumber(), kind);
        op->machinable = machinable;
        op->strategy = -1;
        for (CGraphicElem* e : elems)
            op->geometry->AddTail(e);
        d->m_Usinages.AddTail(op);
        return op;
    }
    std::string Prompt() { return Cp1252ToUtf8(frame->GetStatusBarNC().GetPaneText(0).GetString()); }

    std::unique_ptr<CSingleDocTemplate> tmpl;
    CMainFrame* frame = nullptr;
    CUsinagesDoc* d = nullptr;
    CGraphic* view = nullptr;
    COneUsinage* pool = nullptr;
    RecordingView recorder;
};

} // namespace pickfix
