#include "tools/pages/PageControls.h"

#include "base/strtable.h"
#include "document/UsinagesDoc.h"
#include "frame/MainFrame.h"
#include "geometry/ElPick.h"
#include "picking/Pick.h"
#include "operations/OneUsinage.h"
#include "picking/PickPoint.h"
#include "shapes/MenuButton.h"
#include "ui/Controls.h"
#include "ui/Resources.h"

CComboBox* PageCombo(CWnd* page, int id) { return static_cast<CComboBox*>(page->GetDlgItem(id)); }

void FillCombo(CComboBox* combo, std::initializer_list<CString> entries)
{
    if (!combo)
        return;
    combo->ResetContent();
    for (const CString& e : entries)
        combo->AddString(e);
}

void EnableControl(CWnd* page, int id, bool on)
{
    if (CWnd* w = page->GetDlgItem(id))
        w->EnableWindow(on ? TRUE : FALSE);
}

void ShowControl(CWnd* page, int id, bool on)
{
    if (CWnd* w = page->GetDlgItem(id))
        w->ShowWindow(on ? SW_SHOW : SW_HIDE);
}

void EnableControls(CWnd* page, std::initializer_list<int> ids, bool on)
{
    for (int id : ids)
        EnableControl(page, id, on);
}

void ShowControls(CWnd* page, std::initializer_list<int> ids, bool on)
{
    for (int id : ids)
        ShowControl(page, id, on);
}

void SetButtonIcon(CWnd* page, int id, UINT icon)
{
    if (auto* b = static_cast<CButton*>(page->GetDlgItem(id)))
        if (HICON h = LoadIconResource(icon)) {
            b->SetIcon(h);
            b->SetWindowText("");
        }
}

bool ReplaceByMenuButton(CWnd* page, int id, CMenuButton& button, const CString& text)
{
    if (button.m_hWnd || !page->GetDlgItem(id))
        return false;
    if (!button.SubclassDlgItem(static_cast<UINT>(id), page))
        return false;
    button.notifyWindow = page;
    button.SetWindowText(text);
    button.ShowWindow(SW_HIDE);
    return true;
}

bool PagePick_Begin(CWnd* page, CWnd*& hidden, CUsinagesDoc*& doc, CMainFrame*& frame)
{
    frame = GetMainFrame();
    doc = frame ? frame->GetDoc() : nullptr;
    if (!doc || !frame)
        return false;
    doc->DeleteCurrentTool();
    hidden = page->GetTopLevelParent();
    if (!hidden)
        hidden = page;
    hidden->ShowWindow(SW_HIDE);
    frame->UpdateWindow();
    return true;
}

void PagePick_Run(CUsinagesDoc* doc, CMainFrame* frame, CPick* tool, CommandCallback done)
{
    if (tool)
        doc->SetCurrentTool(tool);
    frame->EnableWindow(TRUE);
    frame->SetForegroundWindow();
    frame->UpdateWindow();
    frame->SetCommandCallback(done);
}

CPick* PagePick_PointTool(CUsinagesDoc* doc, DWORD filter, WORD prompt, CTool* tool)
{
    LoadStringOrRegister(10000, "D\xC3\xA9" "finir le point de d\xC3\xA9" "but");
    LoadStringOrRegister(10001, "D\xC3\xA9" "finir le point de fin");
    LoadStringOrRegister(10002, "D\xC3\xA9" "finir la position pour le point");
    const WORD prompts[5] = {prompt, PICK_NO_PROMPT, PICK_NO_PROMPT, PICK_NO_PROMPT, PICK_NO_PROMPT};
    return new CPickPoint(doc, filter, 1, 1, tool, prompts);
}

CPick* PagePick_Resume(CWnd* hidden, CUsinagesDoc*& doc, CMainFrame*& frame)
{
    if (hidden)
        hidden->ShowWindow(SW_SHOW);
    frame = GetMainFrame();
    doc = frame ? frame->GetDoc() : nullptr;
    return doc ? dynamic_cast<CPick*>(doc->GetCurrentTool()) : nullptr;
}

bool PagePick_Point(CPick* pick, COneUsinage* operation, CUsinagesDoc* doc, CVector& point)
{
    if (!pick || pick->GetPicked().IsEmpty())
        return false;
    CPoint_type& picked = pick->GetPicked().GetHead()->GetPickPoint();
    CReferentiel* ref = operation ? operation->attributes.GetReferential() : nullptr;
    picked.GetAttributes().SetReferential(ref ? ref : doc->GetCurrentRef());
    point = picked.GetPosition();
    return true;
}

void PagePick_End(CWnd* hidden, CMainFrame* frame, CUsinagesDoc* doc)
{
    if (doc)
        doc->DeleteCurrentTool();
    if (frame) {
        frame->SetCommandCallback(nullptr);
        frame->EnableWindow(FALSE);
    }
    if (hidden)
        hidden->EnableWindow(TRUE);
}

void CPagePointMarkers::Place(CUsinagesDoc* doc, bool first, bool onContour, const CVector& at)
{
    if (!onContour) {
        Unplace(doc, first);
        return;
    }
    CPoint_type& marker = Marker(first);
    Placed(first) = true;
    marker.Set(at.x, at.y, at.z, marker.GetKind());
    if (doc) {
        doc->AddElem(&marker);
        doc->DrawElemInActiveView(&marker, 1);
    }
}

void CPagePointMarkers::Unplace(CUsinagesDoc* doc, bool first)
{
    Placed(first) = false;
    if (doc)
        doc->RemoveElem(&Marker(first));
}

namespace {

void Repaint(CUsinagesDoc* doc, int redraw, bool changed)
{
    if (redraw == 1 || (redraw == -1 && changed))
        doc->RepaintViews();
}

} // namespace

void CPagePointMarkers::Show(CUsinagesDoc* doc, int redraw)
{
    if (!doc)
        return;
    bool added = false;
    for (bool first : {true, false}) {
        if (!Placed(first))
            continue;
        if (doc->AddElem(&Marker(first)))
            added = true;
        doc->DrawElemInActiveView(&Marker(first), 1);
    }
    Repaint(doc, redraw, added);
}

void CPagePointMarkers::Hide(CUsinagesDoc* doc, int redraw)
{
    if (!doc)
        return;
    const bool a = doc->RemoveElem(&start);
    const bool b = doc->RemoveElem(&end);
    Repaint(doc, redraw, a || b);
}
