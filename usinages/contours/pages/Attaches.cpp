/*
 * Edits the tabs of a machining operation through a dialog and a pick mode in the view. A tab's
 * position is a fraction of the contour's length, and the operations of a group share one list of
 * tabs. The dialog changes that list directly and keeps clones of its first state, which Cancel
 * puts back and OK drops. For manual editing it hides itself, starts the pick mode and registers a
 * callback that shows it again. The lists do not free their tabs, so code that empties one must
 * delete them or hand them on.
 */
#include "contours/pages/Attaches.h"

#include <cfloat>
#include <cmath>

#include "base/msgbox.h"
#include "base/strtable.h"
#include "contours/Attache.h"
#include "contours/TabsClean.h"
#include "document/UsinagesDoc.h"
#include "expressions/FormulaDDX.h"
#include "frame/Graphic.h"
#include "frame/MainFrame.h"
#include "geometry/Arc_type.h"
#include "geometry/ElPick.h"
#include "geometry/Segment_type.h"
#include "picking/PickPoint.h"
#include "ui/Resources.h"

namespace {

constexpr double kTabTiny = 0.0005;

bool Zero(double v) { return std::fabs(v) < 1e-12; }

// The source text is UTF-8, so captions with accents are converted to code page 1252 for the
// controls.
CString TabText(const char* utf8) { return CString(Utf8ToCp1252(utf8).c_str()); }

CUsinagesDoc* TabsDoc()
{
    CMainFrame* frame = GetMainFrame();
    return frame ? frame->GetDoc() : nullptr;
}

void RedrawAll(CUsinagesDoc* doc)
{
    if (doc)
        doc->UpdateAllViews(nullptr);
    if (CMainFrame* frame = GetMainFrame())
        frame->RedrawView();
}

// The windows hidden while the tabs are picked.
struct TabsPickState {
    CAttaches* dialog = nullptr;
    std::vector<CWnd*> hidden;
};
// One shared state, because the completion callback is a plain function and gets no dialog
// pointer.
TabsPickState& TabsState()
{
    static TabsPickState s;
    return s;
}

// The contour's elements with their starts and lengths (millimetres).
struct ContourWalk {
    // Borrowed from the profile given to the constructor, which must outlive this object.
    std::vector<CGeometrie*> elems;
    std::vector<double> start, length;
    double total = 0;
    bool closed = false;

    explicit ContourWalk(CProfile& work)
    {
        for (POSITION pos = work.GetHeadPosition(); pos;)
            if (auto* g = dynamic_cast<CGeometrie*>(work.GetNext(pos))) {
                // Elements that are not geometry are left out, so an index here can differ from
                // the place in the profile.
                elems.push_back(g);
                start.push_back(total);
                length.push_back(g->GetLength());
                total += length.back();
            }
        closed = work.IsOpen() == 0;
    }
    int Count() const { return static_cast<int>(elems.size()); }
    // The element under the fraction u and the parameter there (0 start, 1 end).
    int At(double u, double* g) const
    {
        const double at = u * total;
        int k = 0;
        // A point on a joint belongs to the following element, and the last element takes whatever
        // remains. With lengths 100 and 50, u = 0.8 is 120, which gives element 1 and the
        // parameter 20 / 50 = 0.4. At least one element is required when g is asked for.
        while (k + 1 < Count() && at >= start[k] + length[k])
            ++k;
        if (g)
            *g = length[k] > 0 ? (at - start[k]) / length[k] : 0;
        return k;
    }
    bool IsSegment(int k) const { return dynamic_cast<CSegment_type*>(elems[k]) != nullptr; }
};

int IndexOf(CAttacheList& tabs, COneAttache* t)
{
    int i = 0;
    for (POSITION pos = tabs.GetHeadPosition(); pos; ++i)
        if (tabs.GetNext(pos) == t)
            return i;
    return -1;
}

COneAttache* TabAt(CAttacheList& tabs, int i)
{
    // A negative index, such as IndexOf gives for a tab not found, yields null like one past the
    // end.
    POSITION pos = i >= 0 ? tabs.FindIndex(i) : nullptr;
    return pos ? tabs.GetAt(pos) : nullptr;
}

}  // namespace

// Makes one list common to the whole group. The list held before is only dropped, not freed, so
// the caller must still have it or delete it. Without a document only op itself is changed.
void Tabs_SetGroupList(CUsinagesDoc* doc, COneUsinage* op, CAttacheList* list)
{
    if (!op)
        return;
    op->tabs = list;
    if (!doc)
        return;
    for (POSITION pos = doc->GetUsinages().GetHeadPosition(); pos;) {
        COneUsinage* other = doc->GetUsinages().GetNext(pos);
        if (other && other->group == op->group)
            other->tabs = list;
    }
}

void Tabs_DeleteGroupList(CUsinagesDoc* doc, COneUsinage* op)
{
    if (!op || !op->tabs)
        return;
    CAttacheList* list = op->tabs;
    // The pointers are cleared throughout the group before the list is freed, so that no operation
    // of the group keeps a dead one.
    Tabs_SetGroupList(doc, op, nullptr);
    for (POSITION pos = list->GetHeadPosition(); pos;)
        delete list->GetNext(pos);
    delete list;
}

// Returned by reference to the shared state; the pick mode reads the sizes of new tabs from this
// dialog, and null means that none is active.
CAttaches*& Tabs_ActiveDialog() { return TabsState().dialog; }

// ---------------------------------------------------------------------------------------------
// The dialog.

CAttaches::CAttaches(COneUsinage* op, CWnd* parent) : CDialog(IDD, parent), operation(op)
{
    height.SetValue(5);
    width.SetValue(10);
    slope.SetValue(0);
    value.SetValue(6);
    minRadius.SetValue(0);
    endDistance.SetValue(0);
}

CAttaches::~CAttaches()
{
    // The shared state must not keep pointing to a destroyed dialog.
    if (TabsState().dialog == this)
        TabsState().dialog = nullptr;
    // The backup still holds clones only when neither OK nor Cancel has dealt with them.
    if (backup)
        for (POSITION pos = backup->GetHeadPosition(); pos;)
            delete backup->GetNext(pos);
}

void CAttaches::BuildTemplate(CDialogTemplate& t)
{
    const DWORD push = BS_PUSHBUTTON | WS_TABSTOP;
    t.Caption("Gestion des attaches").Font("MS Sans Serif", 8);
    t.BeginGroup(0xFFFF, TabText("Caractéristiques"));
    t.Row().Static(0xFFFF, "Hauteur", 60).Edit(IDC_HEIGHT, 60).Static(0xFFFF, "Largeur", 60).Edit(IDC_WIDTH, 60);
    t.Row().Static(0xFFFF, "Pente", 60).Edit(IDC_SLOPE, 60).Radio(IDC_TYPE_0, "1", true).Radio(IDC_TYPE_1, "2", false);
    t.EndGroup();
    t.Row();
    t.BeginGroup(0xFFFF, "Placement automatique");
    // CBS_SORT orders the entries by name, so "Espacement" has index 0 and "Nombre" index 1, which
    // is what the tests on mode rely on, not the order in which the strings are added.
    t.Row().Combo(IDC_MODE, CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL | WS_TABSTOP, 110).Edit(IDC_VALUE, 60);
    t.Row().Static(0xFFFF, TabText("Pas d'attache sur arc de rayon inférieur à:"), 220).Edit(IDC_MIN_RADIUS, 60);
    t.Row().Static(0xFFFF, TabText("Distance mini / Extremités"), 220).Edit(IDC_END_DISTANCE, 60);
    t.Row().Stretch().Button(IDC_PLACE_AUTO, "Placer automatiquement", push, 160);
    t.EndGroup();
    t.Row();
    t.BeginGroup(0xFFFF, "Placement manuel");
    t.Row().Button(IDC_EDIT_POSITIONS, "Edition les positions", push, 140)
        .Button(IDC_REMOVE_ALL, "Enlever toutes les attaches", push, 160);
    t.EndGroup();
    t.Row().Stretch().DefButton(IDOK, "OK", 80).Button(IDCANCEL, "Annuler", push, 80);
}

void CAttaches::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Formula(dx, IDC_HEIGHT, height);
    DDX_Formula(dx, IDC_WIDTH, width);
    DDX_Formula(dx, IDC_SLOPE, slope);
    DDX_Radio(dx, IDC_TYPE_0, type);
    DDX_CBIndex(dx, IDC_MODE, mode);
    DDX_Formula(dx, IDC_VALUE, value);
    DDX_Formula(dx, IDC_MIN_RADIUS, minRadius);
    DDX_Formula(dx, IDC_END_DISTANCE, endDistance);
}

void CAttaches::RegisterHandlers(CHandlerTable& table)
{
    CDialog::RegisterHandlers(table);
    table.OnControl(BN_CLICKED, IDC_PLACE_AUTO, [this]() { OnPlaceAuto(); });
    table.OnControl(BN_CLICKED, IDC_REMOVE_ALL, [this]() { OnRemoveAll(); });
    table.OnControl(BN_CLICKED, IDC_EDIT_POSITIONS, [this]() { OnEditPositions(); });
}

BOOL CAttaches::OnInitDialog()
{
    // The entries go in before the base call, which loads the controls: selecting by index needs a
    // filled list.
    if (auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(IDC_MODE))) {
        combo->AddString("Nombre");
        combo->AddString("Espacement");
    }
    CDialog::OnInitDialog();
    const UINT icons[2] = {572, 573};
    const UINT buttons[2] = {IDC_TYPE_0, IDC_TYPE_1};
    for (int i = 0; i < 2; ++i)
        if (HICON icon = LoadIconResource(icons[i]))
            if (auto* b = dynamic_cast<CButton*>(GetDlgItem(buttons[i]))) {
                b->ModifyStyle(0, BS_ICON);
                b->SetIcon(icon);
            }
    // Cloned tab by tab, because the dialog and the pick mode change the live objects. An
    // operation without tabs gets no backup, and Cancel then removes whatever was added.
    if (operation && operation->tabs && !backup) {
        backup = std::make_unique<CAttacheList>();
        for (POSITION pos = operation->tabs->GetHeadPosition(); pos;)
            if (auto* copy = dynamic_cast<COneAttache*>(operation->tabs->GetNext(pos)->Clone()))
                backup->AddTail(copy);
    }
    return TRUE;
}

// Brings the sizes into a usable range and shows the result: a height of -3 becomes 3, a height of
// 0 becomes 0.01. A width of 0 is kept when there is a slope, and becomes 0.01 only when the slope
// is 0 too.
void CAttaches::CheckValues()
{
    if (Zero(height.GetValue()))
        height.SetValue(0.01);
    else if (height.GetValue() < 0)
        height.SetValue(std::fabs(height.GetValue()));
    if (Zero(width.GetValue()) && Zero(slope.GetValue()))
        width.SetValue(0.01);
    else if (width.GetValue() < 0)
        width.SetValue(std::fabs(width.GetValue()));
    if (m_hWnd)
        UpdateData(FALSE);
}

// Gives the number of tabs and their distance as a fraction of the length l. By number, a value of
// 6 gives 6 tabs and a step of 1/6; by spacing, 50 on a length of 320 gives 6 tabs (6.4 cut down)
// and a step of 0.15625. Both results are 0 when false is returned.
bool CAttaches::CountAndStep(int mode, double value, double l, int& count, double& step)
{
    count = 0;
    step = 0;
    // A value of 0 or below places nothing (it would divide by zero).
    if (value <= 0 || l <= 0)
        return false;
    if (mode == 1) {
        count = static_cast<int>(value);
        step = 1.0 / value;
    } else {
        count = static_cast<int>(l / value);
        step = value / l;
    }
    return true;
}

void CAttaches::OnPlaceAuto()
{
    if (!operation || !UpdateData(TRUE))
        return;
    CheckValues();
    CUsinagesDoc* doc = TabsDoc();
    CProfile work;
    // Without geometry the copy stays empty, its length is 0 and CountAndStep refuses, so
    // PlaceTabs can rely on a contour.
    if (operation->geometry)
        work.SetCopyOf(*operation->geometry, false);
    const double l = work.GetLength();
    CAttacheList* tabs = operation->tabs;
    const bool made = tabs == nullptr;
    if (made)
        tabs = new CAttacheList;
    int count = 0;
    double step = 0;
    // Tabs already there are kept and count towards the total: with 4 present and 6 wanted, at
    // most 2 are added.
    if (CountAndStep(mode, value.GetValue(), l, count, step) && tabs->GetCount() < count)
        PlaceTabs(work, *tabs, count, step);
    if (tabs->IsEmpty()) {
        if (made)
            delete tabs;
        else
            Tabs_DeleteGroupList(doc, operation);
    } else if (made) {
        // A new list is given to the group only once it holds a tab; an empty one is deleted above
        // without being shared.
        Tabs_SetGroupList(doc, operation, tabs);
    }
    RedrawAll(doc);
}

// Adds tabs one at a time until count is reached or no gap is left. Each round finds a gap between
// neighbours, proposes a place one step after the tab that opens it, and shifts it where it would
// overlap that tab or come too near an element end. Places are fractions of the length, sizes are
// lengths, hence the many divisions by L.
void CAttaches::PlaceTabs(CProfile& work, CAttacheList& tabs, int count, double step)
{
    ContourWalk c(work);
    const double L = c.total;
    if (c.Count() == 0 || L <= 0)
        return;
    const double e = endDistance.GetValue(), hw = width.GetValue() / 2, r = minRadius.GetValue();
    // Least distance from an element's end to the centre of a tab. With a width of 10 and an end
    // distance of 5 it is 10, so an element shorter than 20 is too short for a tab.
    const double m = e + hw;
    auto isShort = [&](int k) { return m > c.length[k] / 2; };
    auto isSmallArc = [&](int k) {
        auto* a = dynamic_cast<CArc_type*>(c.elems[k]);
        return a && std::fabs(a->GetRadius()) < r;
    };
    // On a closed contour a place past the end comes round to the start: 1.05 becomes 0.05.
    auto wrap = [&](double v) { return c.closed && v > 1 ? v - 1 : v; };
    COneAttache* placedLast = nullptr;
    // The gap after the tab at index from (or the first pair at or after it).
    auto findGap = [&](int from, COneAttache*& prev, COneAttache*& next) -> bool {
        const int n = static_cast<int>(tabs.GetCount());
        prev = next = nullptr;
        if (n == 0)
            return step < 0.5;
        for (int i = std::max(0, from); i + 1 < n; ++i) {
            COneAttache* A = TabAt(tabs, i);
            COneAttache* B = TabAt(tabs, i + 1);
            // The gap must exceed two steps, so that a tab one step after A stays more than a step
            // from B. With a step of 0.1, tabs at 0.2 and 0.45 leave room for one at 0.3. This
            // counts on list neighbours being contour neighbours.
            if (B->GetParam() - A->GetParam() > 2 * step) {
                prev = A;
                next = B;
                return true;
            }
        }
        COneAttache* last = TabAt(tabs, n - 1);
        COneAttache* first = TabAt(tabs, 0);
        if (!c.closed) {
            // After the last tab of an open contour there is no neighbour to keep clear of, so
            // more than one step is enough.
            if (1 - last->GetParam() > step) {
                prev = last;
                return true;
            }
            return false;
        }
        // The gap across the start adds both ends: a last tab at 0.9 and a first at 0.15 are 0.25
        // apart.
        const bool across = n == 1 ? step < 0.5 : (1 - last->GetParam() + first->GetParam() > 2 * step);
        if (across) {
            prev = last;
            next = first;
            return true;
        }
        return false;
    };
    int searchFrom = 0;
    // A round may move on to another gap without adding a tab, so the count alone would not bound
    // the loop.
    for (int guard = 0; static_cast<int>(tabs.GetCount()) < count && guard < 10000; ++guard) {
        COneAttache *P = nullptr, *next = nullptr;
        if (!findGap(searchFrom, P, next))
            break;
        // The candidate and the end of the previous tab.
        double u, t;
        if (P) {
            u = wrap(P->GetParam() + step);
            t = wrap(P->GetParam() + P->GetWidth() / (2 * L));
        } else {
            u = m / L;
            if (c.closed) {
                int chosen = 0;
                for (int k = 1; k < c.Count(); ++k) {
                    const bool segChosen = c.IsSegment(chosen), segK = c.IsSegment(k);
                    // The first tab of a closed contour goes on the longest segment, and a segment
                    // is preferred to another kind of element if it exceeds 2 * m. Once a segment
                    // is chosen, only a longer segment replaces it.
                    if ((!segChosen && segK && c.length[k] > 2 * m) || (segChosen == segK && c.length[k] > c.length[chosen]))
                        chosen = k;
                }
                u = c.start[chosen] / L + m / L;
            }
            t = u + m / L;
        }
        // The limit: the next tab's start, or the end.
        double lim;
        // The next tab's near edge, half its own width before its centre; its width may differ
        // from the dialog's.
        if (next)
            lim = next->GetParam() - next->GetWidth() / (2 * L);
        else if (!c.closed)
            lim = 1 - (2 * hw + e) / L;
        else {
            lim = t - 2 * hw / L;
            if (lim < t)
                lim += 1;
        }
        double pos = u;
        // The first tab stays at its starting place without the checks below, as there is no
        // neighbour yet.
        if (!tabs.IsEmpty()) {
            double G = 0;
            const int E = c.At(std::min(std::max(u, 0.0), 1.0), &G);
            const double w = c.length[E];
            // G * w is the distance into the element. With w = 100 and m = 10 the centre may lie
            // from 10 to 90, and the tab must also start after the previous one ends.
            const bool fits = t + hw / L <= u && m <= G * w + kTabTiny && w - m >= G * w - kTabTiny;
            if (!fits) {
                // Backward, in "Nombre" only.
                double B = -DBL_MAX;
                if (mode == 1) {
                    B = u - (w - m) / L;
                    for (int k = E, walk = 0; walk < c.Count(); ++walk) {
                        if ((isShort(k) && !isSmallArc(k)) || B <= t)
                            break;
                        if (k == 0) {
                            if (!c.closed) {
                                B = L;
                                break;
                            }
                            k = c.Count();
                        }
                        --k;
                        B -= (isShort(k) || isSmallArc(k) ? c.length[k] : c.length[k] - m) / L;
                        if (c.closed && B < 0)
                            B += 1;
                    }
                }
                // Forward.
                double F = u;
                // Only a candidate too near one end of its element is moved forward; otherwise F
                // stays at u.
                if (G < m / w || G > 1 - m / w) {
                    // First allowed place on this element. A candidate before it, near the start,
                    // is simply moved up to it.
                    F = c.start[E] / L + m / L;
                    int k = E;
                    // True for a candidate near the far end, which lies past F already; the first
                    // turn of the loop then leaves this element.
                    bool shortHere = u >= F;
                    for (int walk = 0; walk <= c.Count() && F < lim; ++walk) {
                        const bool passes = walk == 0 ? shortHere : (isShort(k) || isSmallArc(k));
                        if (!passes)
                            break;
                        // Adding a whole element length keeps F at the distance m from the start
                        // of the next element. With m = 10 and an element of 100 starting at 0, F
                        // goes from 10 to 110. Short elements and arcs of small radius are passed
                        // over the same way.
                        F += c.length[k] / L;
                        if (++k >= c.Count()) {
                            if (!c.closed)
                                break;
                            k = 0;
                        }
                        if (c.closed && F > 1)
                            F -= 1;
                    }
                }
                // The choice.
                if (B - hw / L > t && F + hw / L < lim) {
                    // Both places are free, so the nearer one wins; a B outside 0 to 1 leaves the
                    // candidate where it was.
                    if (B < 0 || B > 1)
                        pos = u;
                    else
                        pos = std::fabs(B - u) <= std::fabs(F - u) ? B : F;
                } else if (t < B - hw / L - step) {
                    pos = B;
                } else if (F + hw / L + step >= lim) {
                    // No room forward in this gap. Without a following tab there is no later gap
                    // to try either.
                    if (!next)
                        break;
                    // The gap from the last tab across the start is the final one. Going on from
                    // index 0 would search the same gaps again, hence the stop below.
                    searchFrom = IndexOf(tabs, next);
                    // The next tab is the previous one of the next gap.
                    if (next == TabAt(tabs, 0) && c.closed && P == TabAt(tabs, static_cast<int>(tabs.GetCount()) - 1))
                        break;
                    continue;
                } else {
                    pos = F;
                }
            }
        }
        auto* tab = new COneAttache(width.GetValue(), height.GetValue(), slope.GetValue(), type);
        tab->SetParam(pos);
        tab->SetElnum(0);
        if (P) {
            POSITION at = tabs.Find(P);
            // Inserted right after the tab that opens the gap, so that list neighbours stay
            // contour neighbours.
            tabs.InsertAfter(at, tab);
        } else {
            tabs.AddTail(tab);
        }
        tab->PlaceOnContours(operation->geometry, operation->secondContour);
        placedLast = tab;
        // The search goes on from the new tab, in what is left of the same gap.
        searchFrom = IndexOf(tabs, placedLast);
    }
}

void CAttaches::OnRemoveAll()
{
    if (!operation || !operation->tabs || operation->tabs->IsEmpty())
        return;
    if (AfxMessageBox(LoadStringOrRegister(30892, "Etes vous sur de vouloir enlever toutes les attaches ?"),
                      MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    CUsinagesDoc* doc = TabsDoc();
    // The list goes for the whole group, but the clones in the backup are untouched, so Cancel can
    // still bring the tabs back.
    Tabs_DeleteGroupList(doc, operation);
    RedrawAll(doc);
}

void CAttaches::OnEditPositions()
{
    // The sizes must be read and corrected first, because tabs added in the view take them from
    // this dialog.
    if (!operation || !UpdateData(TRUE))
        return;
    CheckValues();
    CUsinagesDoc* doc = TabsDoc();
    CMainFrame* frame = GetMainFrame();
    if (!doc || !frame)
        return;
    doc->DeleteCurrentTool();
    TabsPickState& s = TabsState();
    s.dialog = this;
    s.hidden.clear();
    // The dialog and its owners up to the main window.
    for (CWnd* w = this; w && w != frame && w->m_hWnd; w = w == this ? GetOwner() : w->GetParent()) {
        // Stored from the dialog outwards; Tabs_PickDone shows them in the reverse order, so
        // owners reappear first.
        s.hidden.push_back(w);
        w->ShowWindow(SW_HIDE);
    }
    const WORD prompts[5] = {10002, PICK_NO_PROMPT, PICK_NO_PROMPT, PICK_NO_PROMPT, PICK_NO_PROMPT};
    doc->SetCurrentTool(new CPickAttaches(doc, 4100, 1, 1, operation, prompts));
    // The main window is enabled because picking needs its input while the dialog is only hidden,
    // not closed.
    frame->EnableWindow(TRUE);
    frame->SetForegroundWindow();
    frame->SetCommandCallback(&Tabs_PickDone);
}

bool Tabs_PickDone(DWORD)
{
    TabsPickState& s = TabsState();
    // A window destroyed in the meantime has no handle and is passed over.
    for (auto it = s.hidden.rbegin(); it != s.hidden.rend(); ++it)
        if ((*it)->m_hWnd)
            (*it)->ShowWindow(SW_SHOW);
    s.hidden.clear();
    if (CUsinagesDoc* doc = TabsDoc())
        doc->DeleteCurrentTool();
    // Unregistered so that later commands do not end up here.
    if (CMainFrame* frame = GetMainFrame())
        frame->SetCommandCallback(nullptr);
    if (s.dialog && s.dialog->m_hWnd) {
        s.dialog->EnableWindow(TRUE);
        s.dialog->SetFocus();
    }
    return true;
}

void CAttaches::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    CUsinagesDoc* doc = TabsDoc();
    if (operation && operation->tabs) {
        Tabs_Remove_Duplicates(operation->tabs);
        // The list is attached again even if unchanged, so that each operation of the group ends
        // with the same pointer.
        if (operation->tabs->IsEmpty())
            Tabs_DeleteGroupList(doc, operation);
        else
            Tabs_SetGroupList(doc, operation, operation->tabs);
    }
    if (doc && operation)
        for (POSITION pos = doc->GetUsinages().GetHeadPosition(); pos;) {
            COneUsinage* other = doc->GetUsinages().GetNext(pos);
            // The edited operation itself is left out of this loop.
            if (other && other != operation && other->group == operation->group)
                other->UpdateAfterEdit();
        }
    if (backup) {
        // The edited tabs are accepted, so the clones of the former state are no longer needed.
        for (POSITION pos = backup->GetHeadPosition(); pos;)
            delete backup->GetNext(pos);
        backup.reset();
    }
    if (doc) {
        doc->SetModifiedFlag(TRUE);
        doc->RecomputeToolpaths();
    }
    RedrawAll(doc);
    EndDialog(IDOK);
}

// Frees the edited tabs and moves the clones into the live list. If there were no tabs at the
// start, the group is left without a list. This also undoes changes made in the view, since they
// were made in the same list.
void CAttaches::OnCancel()
{
    CUsinagesDoc* doc = TabsDoc();
    if (operation) {
        CAttacheList* list = operation->tabs;
        if (list)
            for (POSITION pos = list->GetHeadPosition(); pos;)
                delete list->GetNext(pos);
        if (backup && !backup->IsEmpty()) {
            if (!list)
                list = new CAttacheList;
            // The entries point to tabs just deleted and must go before the clones come in.
            list->RemoveAll();
            for (POSITION pos = backup->GetHeadPosition(); pos;)
                list->AddTail(backup->GetNext(pos));
            // The clones now belong to the live list; left here, the destructor would delete them
            // a second time.
            backup->RemoveAll();
            Tabs_SetGroupList(doc, operation, list);
        } else if (list) {
            list->RemoveAll();
            // Detached from the group first, then deleted.
            Tabs_SetGroupList(doc, operation, nullptr);
            delete list;
        }
        backup.reset();
    }
    RedrawAll(doc);
    CDialog::OnCancel();
}

// ---------------------------------------------------------------------------------------------
// The pick mode.

CPickAttaches::CPickAttaches(CUsinagesDoc* doc, DWORD flags, UINT minCount, UINT maxCount, COneUsinage* op,
                             const WORD* prompts)
    : CPick(doc, flags, minCount, maxCount, prompts), m_Op(op), m_Work(new COneAttache)
{
    ShowBar(true);
    EnableBarButton(CMainFrame::BAR_TABS, ID_TABS_ADD, true);
    EnableBarButton(CMainFrame::BAR_TABS, ID_TABS_VALIDATE, true);
    // A working copy with the same element order, which PlaceFromRecord needs to match elements by
    // index.
    if (m_Op && m_Op->geometry)
        m_Contour.SetCopyOf(*m_Op->geometry, false);
    SetFlags(ID_TABS_MOVE);
}

CPickAttaches::~CPickAttaches()
{
    ShowBar(false);
    // Must come before m_Work is released, because an unfinished move is undone from the values
    // stored there.
    FinishEdit();
    m_Contour.DeleteAll();
    m_Work.reset();
}

void CPickAttaches::ShowBar(bool show) { ShowFrameBar(CMainFrame::BAR_TABS, show, true); }

void CPickAttaches::Draw(CDC*, const CMatrix44&, int)
{
    for (COneAttache* t : m_Highlighted)
        PickDrawElem(t, 2, m_Op);
}

// Takes the command id of a bar button, not a set of bits, and switches the mode to it.
void CPickAttaches::SetFlags(int value)
{
    const bool any = Tabs() && !Tabs()->IsEmpty();
    EnableBarButton(CMainFrame::BAR_TABS, ID_TABS_DELETE, any);
    EnableBarButton(CMainFrame::BAR_TABS, ID_TABS_MOVE, any);
    for (UINT id : {ID_TABS_ADD, ID_TABS_DELETE, ID_TABS_MOVE})
        CheckBarButton(CMainFrame::BAR_TABS, id, false);
    switch (static_cast<UINT>(value)) {
    case ID_TABS_DELETE:
        CheckBarButton(CMainFrame::BAR_TABS, ID_TABS_DELETE, true);
        // Called before the mode changes, here and in the cases below, since FinishEdit decides by
        // the old mode what to undo.
        FinishEdit();
        m_SubMode = ID_TABS_DELETE;
        break;
    case ID_TABS_ADD:
        CheckBarButton(CMainFrame::BAR_TABS, ID_TABS_ADD, true);
        FinishEdit();
        m_SubMode = ID_TABS_ADD;
        // Adding follows the cursor at once; moving starts its picker only when a tab has been
        // clicked.
        StartPicker();
        break;
    case ID_TABS_MOVE:
        CheckBarButton(CMainFrame::BAR_TABS, ID_TABS_MOVE, true);
        FinishEdit();
        m_SubMode = ID_TABS_MOVE;
        break;
    case ID_TABS_VALIDATE:
        FinishEdit();
        // Ends the mode: the completion deletes it.
        if (CMainFrame* frame = GetMainFrame())
            frame->OnPickCancel();
        // The object may be gone by now, so no member may be touched after the cancel call.
        return;
    default:
        break;
    }
}

void CPickAttaches::StartPicker()
{
    const WORD prompts[5] = {10002, PICK_NO_PROMPT, PICK_NO_PROMPT, PICK_NO_PROMPT, PICK_NO_PROMPT};
    m_Picker = std::make_unique<CPickPoint>(m_Doc, 0xF7FF, 1, 1, nullptr, prompts);
    m_Picker->m_Restriction = 3;
    PointPickShared().restricting = m_Op;
}

// Turns a pick on the contour into a tab position. The picked element is found by pointer in the
// operation's contour, then by index in the copy. With elements of 100 and 50, a pick halfway
// along the second gives (100 + 25) / 150 = 0.833. On false the tab is unchanged.
bool CPickAttaches::PlaceFromRecord(ElPick* record, COneAttache& tab)
{
    if (!record || !m_Op || !m_Op->geometry)
        return false;
    // The element's index in the operation's contour: the same index in the working copy.
    int index = 0;
    bool found = false;
    for (POSITION pos = m_Op->geometry->GetHeadPosition(); pos; ++index)
        if (m_Op->geometry->GetNext(pos) == record->GetElement()) {
            found = true;
            break;
        }
    if (!found)
        return false;
    POSITION at = m_Contour.FindIndex(index);
    auto* g = at ? dynamic_cast<CGeometrie*>(m_Contour.GetAt(at)) : nullptr;
    const double total = m_Contour.GetLength();
    if (!g || total <= 0)
        return false;
    double before = 0;
    for (POSITION pos = m_Contour.GetHeadPosition(); pos;) {
        CGraphicElem* e = m_Contour.GetNext(pos);
        if (e == g)
            break;
        // The index counts all elements, but only geometry adds length.
        if (auto* eg = dynamic_cast<CGeometrie*>(e))
            before += eg->GetLength();
    }
    CVector p = record->GetPickPoint().GetPosition();
    // Clamped so that a pick beyond an end of the element stays on it.
    const double t = std::min(std::max(g->GetParameter(&p), 0.0), 1.0);
    tab.SetParam((before + t * g->GetLength()) / total);
    tab.SetElnum(0);
    return true;
}

void CPickAttaches::OnMouseMove(UINT flags, int x, int y)
{
    // While no tab is held, moving the cursor only shows which one a click would take.
    if (m_SubMode == ID_TABS_DELETE || (m_SubMode == ID_TABS_MOVE && !m_Edited)) {
        UpdateHighlight(x, y);
        return;
    }
    if (!m_Picker || !m_Op)
        return;
    m_Picker->OnMouseMove(flags, x, y);
    FollowRecord(m_Picker->GetPending().IsEmpty() ? nullptr : m_Picker->GetPending().GetHead());
}

void CPickAttaches::FollowRecord(ElPick* held)
{
    if (!m_Op)
        return;
    // The place is tried on a separate tab, so a failed pick does not disturb the one being
    // edited.
    COneAttache probe;
    if (!held || !PlaceFromRecord(held, probe)) {
        // Off the contour: a tab added at the head comes out again.
        if (m_Added && m_Edited && Tabs() && !Tabs()->IsEmpty() && Tabs()->GetHead() == m_Edited) {
            // The tab leaves the list but stays in m_Edited, and comes back at the next valid
            // place. While it is out, only m_Edited holds it.
            Tabs()->RemoveHead();
            m_Added = false;
        }
        return;
    }
    if (!m_Edited) {
        CAttaches* d = Tabs_ActiveDialog();
        m_Edited = d ? new COneAttache(d->width.GetValue(), d->height.GetValue(), d->slope.GetValue(), d->type)
                     : new COneAttache(10, 5, 0, 0);
    }
    // The first tab added to an operation without any creates the list for the whole group.
    if (!Tabs())
        Tabs_SetGroupList(m_Doc, m_Op, new CAttacheList);
    if (m_SubMode == ID_TABS_ADD && !m_Added) {
        // Kept at the head while it follows the cursor, which is how the click and FinishEdit
        // recognise it; its sorted place is found at the click.
        Tabs()->AddHead(m_Edited);
        m_Added = true;
    }
    m_Edited->SetParam(probe.GetParam());
    m_Edited->SetElnum(probe.GetElnum());
    m_Edited->PlaceOnContours(m_Op->geometry, m_Op->secondContour);
}

void CPickAttaches::UpdateHighlight(int x, int y)
{
    m_Highlighted.clear();
    CGraphic* view = View();
    if (!view || !Tabs())
        return;
    CMatrix44 screen;
    view->GetScreenMatrix(screen);
    const int cursor[2] = {x, y};
    for (POSITION pos = Tabs()->GetHeadPosition(); pos;) {
        COneAttache* t = Tabs()->GetNext(pos);
        CVector nearest;
        // The first tab closer than 5 is taken, in list order, so at most one is highlighted.
        if (t->PickDistance(cursor, &screen, &nearest, 5) < 5) {
            m_Highlighted.push_back(t);
            break;
        }
    }
}

void CPickAttaches::OnLButtonDown(UINT, int x, int y)
{
    CAttacheList* tabs = Tabs();
    if (m_SubMode == ID_TABS_DELETE) {
        // Searched again at the click position, so the deletion does not depend on an earlier
        // mouse move.
        UpdateHighlight(x, y);
        for (COneAttache* t : m_Highlighted)
            if (tabs)
                if (POSITION pos = tabs->Find(t)) {
                    tabs->RemoveAt(pos);
                    delete t;
                }
        // These pointers are dead after the deletion, and Draw would use them.
        m_Highlighted.clear();
        if (tabs && tabs->IsEmpty())
            Tabs_DeleteGroupList(m_Doc, m_Op);
    } else if (m_SubMode == ID_TABS_ADD) {
        if (m_Added && m_Edited && tabs && tabs->GetHead() == m_Edited) {
            // A single tab needs no sorting and stays where it is.
            if (tabs->GetCount() > 1) {
                tabs->RemoveHead();
                Tabs_Insert_Sorted(tabs, m_Edited);
            }
            // The list keeps the tab; the next mouse move creates a new one, so tabs can be added
            // one after another.
            m_Edited = nullptr;
            m_Added = false;
        }
    } else if (m_SubMode == ID_TABS_MOVE) {
        if (m_Edited) {
            if (tabs)
                if (POSITION pos = tabs->Find(m_Edited)) {
                    // The position along the contour has changed, so the tab is taken out and
                    // sorted in again.
                    tabs->RemoveAt(pos);
                    Tabs_Insert_Sorted(tabs, m_Edited);
                }
            m_Edited = nullptr;
            m_Picker.reset();
        } else {
            UpdateHighlight(x, y);
            if (!m_Highlighted.empty()) {
                m_Edited = m_Highlighted.front();
                // Values before the move, from which FinishEdit restores the tab if it is not set
                // down with a second click.
                m_Work->CopyValues(*m_Edited);
                m_Highlighted.clear();
                StartPicker();
            }
        }
    }
    if (CGraphic* v = View())
        v->RedrawNow();
}

// Ends an unfinished action: a tab not yet clicked into place is deleted, a tab being moved gets
// its old values back. With no tab held it only drops the picker, so it can be called repeatedly.
void CPickAttaches::FinishEdit()
{
    m_Picker.reset();
    CAttacheList* tabs = Tabs();
    if (m_Added && m_Edited) {
        if (tabs && !tabs->IsEmpty() && tabs->GetHead() == m_Edited)
            tabs->RemoveHead();
        // A tab still in the list belongs to it and is not deleted here.
        if (!tabs || !tabs->Find(m_Edited))
            delete m_Edited;
        m_Added = false;
        m_Edited = nullptr;
        // The list may have been created just for this tab.
        if (tabs && tabs->IsEmpty())
            Tabs_DeleteGroupList(m_Doc, m_Op);
    } else if (m_SubMode == ID_TABS_ADD && m_Edited) {
        // Taken out while off the contour.
        if (!tabs || !tabs->Find(m_Edited))
            delete m_Edited;
        m_Edited = nullptr;
    } else if (m_SubMode == ID_TABS_MOVE && m_Edited) {
        m_Edited->CopyValues(*m_Work);
        // The stored values are projected on the contours again, so the tab returns to its former
        // place.
        if (m_Op)
            m_Edited->PlaceOnContours(m_Op->geometry, m_Op->secondContour);
        m_Edited = nullptr;
    }
}

void CPickAttaches::OnKeyDown(UINT key, UINT, UINT)
{
    if (key == VK_ESCAPE) {
        // Undone before SetFlags, which checks whether there are tabs before its own FinishEdit
        // and enables the buttons accordingly.
        FinishEdit();
        SetFlags(ID_TABS_MOVE);
        m_Highlighted.clear();
        if (CGraphic* v = View())
            v->RedrawNow();
    } else if (key == VK_RETURN) {
        Validate(0, 0, 0);
    }
}

void CPickAttaches::Validate(UINT, int, int)
{
    // Posted, not called: validating ends the mode and deletes this object, so the running handler
    // must return first.
    if (CMainFrame* frame = GetMainFrame())
        frame->PostMessage(WM_COMMAND, ID_TABS_VALIDATE, 0);
}
