/*
 * Offsets the picked geometry a number of times and previews the copies until OK moves them into
 * the drawing. Data runs from the pick records through TakeSelection, which builds the chains, to
 * ComputeCopies, which fills m_Result from the chains and the kept settings. While shown, the same
 * elements are listed in m_Result and in the document's temporary tree, so they must leave the
 * tree before either list deletes them. Changed parameters go through ApplyParameters, whereas OK
 * and a flip of the side recompute directly.
 */
#include "drawing/OffsetElemsPage.h"

#include <cmath>

#include "base/strtable.h"
#include "contours/AxisOffset.h"
#include "document/UsinagesDoc.h"
#include "frame/GeomStarterHosts.h"
#include "frame/MainFrame.h"
#include "geometry/Chains.h"
#include "geometry/ElPick.h"
#include "geometry/Geometrie.h"
#include "geometry/Point_type.h"
#include "geometry/Spline_type.h"
#include "operations/GeomPool.h"
#include "picking/PickElem.h"
#include "ui/ToolTip.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kJoinTol = 0.0005;

CString OffsetPageText(const char* utf8) { return CString(Utf8ToCp1252(utf8).c_str()); }

void CheckOffsetCommand(bool checked)
{
    if (CMainFrame* f = GetMainFrame())
        f->GetMainMenu().CheckMenuItem(30105, MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
}

// Null both without a document and when its pool is of another type; OnOK then adds nothing.
CGeom_pool* OffsetPagePool(CUsinagesDoc* doc)
{
    return doc ? dynamic_cast<CGeom_pool*>(doc->GetGeomPool()) : nullptr;
}

}  // namespace

CUViewPageOffsetElems::Settings& CUViewPageOffsetElems::Kept()
{
    static Settings settings;
    return settings;
}

CUViewPageOffsetElems::CUViewPageOffsetElems()
{
    m_Attributes.Set(-1, -1, -1, nullptr);
}

// Unlike ClearPreview, this takes only the page's own copies out of the document's tree and leaves
// other temporary elements there.
CUViewPageOffsetElems::~CUViewPageOffsetElems()
{
    // The copies shown belong to the document's temporary elements until they are cleared.
    if (CUsinagesDoc* doc = Doc(); doc && !m_Result.IsEmpty())
        if (CGrElemTree* shown = doc->GetElemTree())
            for (POSITION pos = m_Result.GetHeadPosition(); pos;)
                if (POSITION at = shown->Find(m_Result.GetNext(pos)))
                    shown->RemoveAt(at);
    m_Result.DeleteAll();
    DeletePicks();
    DeleteChains();
}

void CUViewPageOffsetElems::DeletePicks()
{
    while (!m_Picks.IsEmpty())
        delete m_Picks.RemoveHead();
}

// The chains own their elements, so these are deleted before the tree that lists them.
void CUViewPageOffsetElems::DeleteChains()
{
    while (!m_Chains.IsEmpty()) {
        CGrElemTree* chain = m_Chains.RemoveHead();
        chain->DeleteAll();
        delete chain;
    }
}

void CUViewPageOffsetElems::DoDataExchange(CDataExchange* dx)
{
    CUviewPageEdit::DoDataExchange(dx);
    // The radios are created in OnInitDialog; before that there is no window to exchange with.
    if (m_Round.m_hWnd)
        DDX_Radio(dx, IDC_ROUND, Kept().corner);
}

BOOL CUViewPageOffsetElems::OnInitDialog()
{
    // Only a starting size: LayoutButtons places the buttons.
    const RECT r{0, 0, 25, 25};
    m_Select.Create(LoadStringOrRegister(140, "Selection entités"),
                    WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX | BS_PUSHLIKE, r, this, IDC_SELECT);
    m_Round.Create("(", WS_CHILD | WS_VISIBLE | WS_GROUP | WS_TABSTOP | BS_AUTORADIOBUTTON | BS_PUSHLIKE, r, this,
                   IDC_ROUND);
    m_Sharp.Create("<", WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON | BS_PUSHLIKE, r, this, IDC_SHARP);
    m_Flip.Create("<>", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, r, this, IDC_FLIP);
    m_Round.SetCheck(1);
    CUviewPageEdit::OnInitDialog();
    if (toolTip) {
        toolTip->AddTool(&m_Round, "Coins arrondis");
        toolTip->AddTool(&m_Sharp, "Coins angles vifs");
        toolTip->AddTool(&m_Flip, "Inverse direction");
    }
    m_Select.SetFocus();
    m_Select.SetCheck(1);
    StartSelection();
    return 1;
}

// Keeps the item numbers that ApplyParameters later reads back. The angle can be edited only with
// sharp corners.
void CUViewPageOffsetElems::FillGrid(CPropertyGrid* g, CGrElemTree*)
{
    const Settings& s = Kept();
    const int props = g->AddSection(OffsetPageText("Propriétés"));
    itemOffset = g->AddDoubleItem(props, OffsetPageText("Valeur du décalage"), s.offset, "", true, false, 1, 0, 100);
    itemCopies = g->AddIntegerItem(props, "Nbre de copies", s.copies);
    itemAngle = g->AddDoubleItem(props, "Valeur max angle vifs", s.maxAngle, "", s.corner == 1, false, 1, 0, 180);
    const int attrs = g->AddSection("Attributs des copies");
    // Set together with the combo's first entry; unlike the kept settings, this choice starts
    // again at "Originaux" on each fill.
    attributesChoice = 0;
    itemAttributes = g->AddComboItem(attrs, "Attributs", {"Originaux", "Courants"}, 0);
}

void CUViewPageOffsetElems::LayoutButtons(UINT type, int cx, int cy)
{
    CUviewPageEdit::LayoutButtons(type, cx, cy);
    // A resize may come before the windows exist.
    if (!grid.m_hWnd || !m_Select.m_hWnd)
        return;
    // The grid's place after the base layout is the origin for the buttons, and the grid then
    // moves down by two rows of 25 + 4, 58 in all.
    CRect g;
    grid.GetWindowRect(&g);
    ScreenToClient(&g);
    const int top = g.top, width = g.Width();
    m_Select.MoveWindow(g.left, top, width, 25);
    const int row = top + 25 + 4;
    m_Round.MoveWindow(g.left, row, 25, 25);
    m_Sharp.MoveWindow(g.left + 29, row, 25, 25);
    m_Flip.MoveWindow(g.left + width - 25, row, 25, 25);
    const int gridTop = row + 25 + 4;
    // The grid takes its content's height or the room left, whichever is smaller. With top 30 and
    // cy 400, gridTop is 88 and the room 307, so a content of 200 gives a height of 202; a panel
    // too small gives 0, not a negative height.
    grid.MoveWindow(g.left, gridTop, width, std::max(0, std::min(grid.GetContentHeight() + 2, cy - gridTop - 5)));
}

void CUViewPageOffsetElems::RegisterHandlers(CHandlerTable& table)
{
    CUviewPageEdit::RegisterHandlers(table);
    table.OnControl(BN_CLICKED, IDC_SELECT, [this]() { OnSelect(); });
    table.OnControl(BN_CLICKED, IDC_ROUND, [this]() { ApplyParameters(); RepaintView(); });
    table.OnControl(BN_CLICKED, IDC_SHARP, [this]() { ApplyParameters(); RepaintView(); });
    table.OnControl(BN_CLICKED, IDC_FLIP, [this]() { FlipSide(); });
}

void CUViewPageOffsetElems::OnSelect()
{
    // The auto check box has already toggled when the click arrives, so this is the new state:
    // pressed starts a selection, released ends it.
    if (m_Select.GetCheck())
        StartSelection();
    else
        OnPickEnded(0, 0);
}

void CUViewPageOffsetElems::StartSelection()
{
    CUsinagesDoc* doc = Doc();
    if (!doc)
        return;
    ClearPreview();
    doc->DeleteCurrentTool();
    const WORD prompts[5] = {10007, PICK_NO_PROMPT, PICK_NO_PROMPT, PICK_NO_PROMPT, PICK_NO_PROMPT};
    auto* pick = new CPickElem(doc, 58350, 0, static_cast<UINT>(-1), prompts);
    // The tool gets clones of the earlier records, so the selection continues from them while the
    // page keeps its own until TakeSelection replaces them.
    for (POSITION pos = m_Picks.GetHeadPosition(); pos;)
        pick->GetPicked().AddTail(m_Picks.GetNext(pos)->Clone());
    doc->SetCurrentTool(pick);
    if (CMainFrame* frame = GetMainFrame())
        frame->SetCommandCallback(&EditPagePickDone);
    m_Selecting = true;
    RepaintView();
}

LRESULT CUViewPageOffsetElems::OnPickEnded(WPARAM w, LPARAM l)
{
    CUviewPageEdit::OnPickEnded(w, l);
    // Cleared by hand because OnOK also ends a selection this way, without a click on the button.
    if (m_Select.m_hWnd)
        m_Select.SetCheck(0);
    CUsinagesDoc* doc = Doc();
    // The records must be taken before DeleteCurrentTool destroys the tool that holds them. If the
    // current tool is not a pick, the previous picks and chains stay.
    if (auto* pick = doc ? dynamic_cast<CPick*>(doc->GetCurrentTool()) : nullptr)
        TakeSelection(pick->GetPicked());
    m_Selecting = false;
    if (doc)
        doc->DeleteCurrentTool();
    CheckOffsetCommand(true);
    if (CMainFrame* frame = GetMainFrame())
        frame->SetCommandCallback(nullptr);
    ApplyParameters();
    RepaintView();
    return 0;
}

// Moves the records out of the given list, which ends up empty, and builds new chains from the
// elements they create.
void CUViewPageOffsetElems::TakeSelection(CPickList& picked)
{
    DeletePicks();
    while (!picked.IsEmpty())
        m_Picks.AddTail(picked.RemoveHead());
    CGrElemTree elems;
    for (POSITION pos = m_Picks.GetHeadPosition(); pos;) {
        CGraphicElem* e = m_Picks.GetNext(pos)->CreateResultElem();
        if (!e)
            continue;
        elems.AddTail(e);
        // A closed spline is cut in halves, so that it chains as a closed contour.
        if (auto* spline = dynamic_cast<CSpline_type*>(e)) {
            CVector a, b, mid;
            spline->GetPointAt(0.0, &a);
            spline->GetPointAt(1.0, &b);
            // The ends are compared in all three coordinates, so a spline that closes only in plan
            // but not in height stays whole.
            const CVector d = a - b;
            if (std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) < kJoinTol) {
                spline->GetPointAt(0.5, &mid);
                if (CGeometrie* second = spline->SplitAtPoint(&mid, kJoinTol)) {
                    // The second half is given the attributes of the first, so that copies with
                    // "Originaux" look alike on both.
                    second->GetAttributes() = spline->GetAttributes();
                    elems.AddTail(second);
                }
            }
        }
    }
    // The old chains go even when the new selection is empty, so no copies of a former selection
    // remain possible.
    DeleteChains();
    Elems_To_Chains(&elems, &m_Chains);
}

bool CUViewPageOffsetElems::ApplyParameters()
{
    Settings& s = Kept();
    if (m_Round.m_hWnd)
        s.corner = m_Sharp.GetCheck() ? 1 : 0;
    if (grid.m_hWnd) {
        double v = 0;
        int n = 0;
        // An unreadable or non-finite entry leaves the last valid setting in force.
        if (grid.GetDoubleValue(itemOffset, v) && std::isfinite(v))
            s.offset = v;
        // Negative counts become 0, which is a valid choice meaning replacement: -3 is kept as 0.
        if (grid.GetIntValue(itemCopies, n))
            s.copies = n < 0 ? 0 : n;
        if (grid.GetIntValue(itemAttributes, n))
            attributesChoice = n;
        const bool sharp = s.corner == 1;
        if (grid.IsItemEnabled(itemAngle) != sharp) {
            grid.EnableItem(itemAngle, sharp);
            grid.Invalidate();
        }
        // Read only with sharp corners, so the angle set earlier survives a change to rounded and
        // back.
        if (sharp && grid.GetDoubleValue(itemAngle, v) && std::isfinite(v))
            s.maxAngle = v;
    }
    // In manual mode the settings are stored but the preview is left alone until UpdatePreview
    // runs.
    if (autoUpdate) {
        ClearPreview();
        ComputeCopies();
        ShowPreview();
    }
    return true;
}

// Callers run ClearPreview first: the DeleteAll below would otherwise leave deleted elements
// listed in the document's tree.
void CUViewPageOffsetElems::ComputeCopies()
{
    m_Result.DeleteAll();
    const Settings& s = Kept();
    CUsinagesDoc* doc = Doc();
    // The limit is passed in radians: 80 degrees becomes about 1.396. Rounded corners ignore the
    // kept angle and pass a value beyond a full turn.
    const double limit = s.corner == 0 ? kTwoPi + 1 : s.maxAngle * kTwoPi / 360.0;
    // With 0 copies one is still computed, the one that replaces the picked elements in OnOK.
    const int n = s.copies < 1 ? 1 : s.copies;
    // More copies than this would only stall the page.
    const int copies = n > 1000 ? 1000 : n;
    for (int i = 1; i <= copies && !m_Chains.IsEmpty(); ++i) {
        CGrElemTreeList out;
        // Each copy is offset from the original chains, not from the previous copy: an offset of
        // 1.5 with 3 copies gives 1.5, 3 and 4.5, all negated on the other side.
        Chains_Offset(m_Chains, false, i * s.offset * (m_Side < -1e-12 ? -1.0 : 1.0), out, limit);
        while (!out.IsEmpty()) {
            CGrElemTree* chain = out.RemoveHead();
            while (!chain->IsEmpty()) {
                CGraphicElem* e = chain->RemoveHead();
                if (attributesChoice == 1 && doc)
                    e->GetAttributes() = doc->m_CurrentAttributes;
                // The element now belongs to m_Result, so only the emptied chain is deleted below.
                m_Result.AddTail(e);
            }
            delete chain;
        }
    }
}

// The order matters: the page's copies are unlinked first, then the rest of the temporary tree is
// deleted, then the copies. Without the unlinking they would be deleted twice.
void CUViewPageOffsetElems::ClearPreview()
{
    if (CUsinagesDoc* doc = Doc())
        if (CGrElemTree* shown = doc->GetElemTree()) {
            for (POSITION pos = m_Result.GetHeadPosition(); pos;)
                if (POSITION at = shown->Find(m_Result.GetNext(pos)))
                    shown->RemoveAt(at);
            shown->DeleteAll();
        }
    m_Result.DeleteAll();
}

// The tree receives the same pointers, not clones; m_Result keeps them too, which is why
// ClearPreview has to unlink them.
void CUViewPageOffsetElems::ShowPreview()
{
    CUsinagesDoc* doc = Doc();
    CGrElemTree* shown = doc ? doc->GetElemTree() : nullptr;
    if (!shown || m_Result.IsEmpty())
        return;
    for (POSITION pos = m_Result.GetHeadPosition(); pos;)
        shown->AddTail(m_Result.GetNext(pos));
    RepaintView();
}

void CUViewPageOffsetElems::UpdatePreview()
{
    ClearPreview();
    ComputeCopies();
    ShowPreview();
}

void CUViewPageOffsetElems::SetAutoUpdate()
{
    CUviewPageEdit::SetAutoUpdate();
    ApplyParameters();
}

void CUViewPageOffsetElems::SetManualUpdate()
{
    CUviewPageEdit::SetManualUpdate();
    ClearPreview();
    RepaintView();
}

// Recomputes even in manual mode, since it calls UpdatePreview without looking at autoUpdate.
void CUViewPageOffsetElems::FlipSide()
{
    m_Side = m_Side < -1e-12 ? 1.0 : -1.0;
    UpdatePreview();
    RepaintView();
}

void CUViewPageOffsetElems::OnViewLButtonDown(UINT, int, int)
{
    CUsinagesDoc* doc = Doc();
    // While a tool is active the click is the tool's, so the side flips only without one.
    if (doc && !doc->GetCurrentTool())
        FlipSide();
}

void CUViewPageOffsetElems::OnViewKeyDown(UINT key, UINT, LPARAM)
{
    if (key == 27)
        OnCancel();
}

// Draws one arrow per chain, at the middle of its first element. The marker direction is shared by
// all points, so it is saved here and put back at the end.
void CUViewPageOffsetElems::DrawFeedback(CDocDrawState* doc, CDC* dc, CMatrix44* view, int drawType)
{
    CVector& direction = Point_MarkerDirection();
    const CVector kept = direction;
    for (POSITION pos = m_Chains.GetHeadPosition(); pos;) {
        CGrElemTree* chain = m_Chains.GetNext(pos);
        auto* g = chain->IsEmpty() ? nullptr : dynamic_cast<CGeometrie*>(chain->GetHead());
        if (!g)
            continue;
        CVector p, t;
        g->GetPointAt(0.5, &p);
        g->GetTangentAt(&p, &t);
        // The tangent turned by a quarter: for a tangent (1, 0), side 1 points to (0, -1) and side
        // -1 to (0, 1).
        direction = m_Side < -1e-12 ? CVector(-t.y, t.x, t.z) : CVector(t.y, -t.x, t.z);
        CPoint_type arrow(p.x, p.y, p.z, 6);
        arrow.GetAttributes() = g->GetAttributes();
        arrow.Draw(doc, dc, view, drawType);
    }
    direction = kept;
}

void CUViewPageOffsetElems::OnOK()
{
    CUsinagesDoc* doc = Doc();
    // A selection still running is ended first, so that its picks count in the result.
    if (m_Selecting)
        OnPickEnded(0, 0);
    ClearPreview();
    // Computed again because in manual mode the preview may be missing or out of date.
    ComputeCopies();
    if (doc)
        doc->DeleteCurrentTool();
    CGeom_pool* pool = OffsetPagePool(doc);
    // With an empty result nothing is removed either, so 0 copies cannot lose the picked elements.
    if (pool && !m_Result.IsEmpty()) {
        // One undo step: the copies and, with 0 copies, the picked elements they replace.
        pool->NewUndoStep();
        if (Kept().copies == 0) {
            // The records lead to the elements to remove, so they are deleted only afterwards.
            for (POSITION pos = m_Picks.GetHeadPosition(); pos;)
                if (CGraphicElem* e = m_Picks.GetNext(pos)->GetElement())
                    pool->RemoveElem(e);
            DeletePicks();
        }
        while (!m_Result.IsEmpty()) {
            CGraphicElem* e = m_Result.RemoveHead();
            pool->AddElem(e);
            PickDrawElem(e, 254, nullptr);
        }
        doc->SetModifiedFlag(TRUE);
    }
    // Copies given to the pool have left the list; this frees those that found no pool.
    m_Result.DeleteAll();
    CheckOffsetCommand(false);
    CUviewPageEdit::OnOK();
}

// Drops the copies and the selection, but not the settings already written to Kept().
void CUViewPageOffsetElems::OnCancel()
{
    ClearPreview();
    CheckOffsetCommand(false);
    if (CUsinagesDoc* doc = Doc())
        doc->DeleteCurrentTool();
    DeletePicks();
    DeleteChains();
    CUviewPageEdit::OnCancel();
}

void OffsetElemsPage_Install()
{
    // The first function makes the page, the second tells whether a given page is this one.
    EditPages_Register(
        30105, []() -> CUviewPageEdit* { return new CUViewPageOffsetElems; },
        [](CUviewPageEdit* page) { return dynamic_cast<CUViewPageOffsetElems*>(page) != nullptr; });
}
