/*
 * Turns elements picked in the drawing into hole positions. The constructor clones the pick
 * records into candidates; ApplySettings classifies them, fills the found list, then filters and
 * sorts it. The list text is the working data: Rows reads the cells back, a Pick_ function changes
 * the rows, and WriteRows writes them out again. OnTransfer copies selected rows to the retrieved
 * list, which OnOK turns into Result. Markers in the document follow the selection by row number,
 * so code that rewrites or deletes rows removes the markers first. During zoom/pan a file-level
 * pointer leads the frame's callbacks back to the dialog.
 */
#include "drilling_turning/pages/PercagesPickPositions.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "document/UsinagesDoc.h"
#include "drilling_turning/holes_dialog/HoleForms.h"
#include "frame/Graphic.h"
#include "frame/MainFrame.h"
#include "geometry/Arc_type.h"
#include "geometry/ElPick.h"
#include "geometry/Point_type.h"
#include "geometry/Polyline_type.h"
#include "geometry/Segment_type.h"
#include "geometry/Spline_type.h"
#include "expressions/NumberText.h"
#include "picking/PickPoint.h"
#include "ui/WinApp.h"

namespace {

// The frame's callbacks are plain functions without an instance, so they find the dialog here. Set
// by OnZoomPan, cleared by OnZoomPanEnd and by the destructor; null means that no zoom/pan is
// running.
CPercagesPickPositions* g_zoomDialog = nullptr;

bool ZoomPanEnded(DWORD)
{
    return g_zoomDialog ? g_zoomDialog->OnZoomPanEnd() : true;
}

// The six titles that the hole dialog gives the lists ("C" for radial holes is the caller's).
const char* const kTitles[6] = {"N\xB0", "X", "Y", "Z", "Diametre", "Profondeur"};

} // namespace

void CPickInfoWindow::BuildTemplate(CDialogTemplate& t)
{
    t.Caption("Infos Element").Font("MS Sans Serif", 8).Style(WS_POPUP | WS_CAPTION);
    t.Row().Static(IDC_INFO_TEXT, "", 260);
    t.Row().Static(0xFFFF, "", 260);
}

// On false, title and text are left as they were, so the caller must not show them. The position
// printed is p as given, and a spline's radius of curvature is taken at that same p.
bool PickInfo_Describe(CGraphicElem* e, const CVector& p, CString& title, CString& text)
{
    if (!e || !e->IsContourElement())
        return false;
    CString place;
    place.Format("X:%11.4f Y:%11.4f Z:%11.4f", p.x, p.y, p.z);
    if (dynamic_cast<CPoint_type*>(e)) {
        title = "Point";
        text = place;
    } else if (auto* s = dynamic_cast<CSegment_type*>(e)) {
        title = "Segment";
        text.Format("%s\n L:%f", place.GetString(), s->GetLength());
    } else if (auto* a = dynamic_cast<CArc_type*>(e)) {
        // The sign of the radius is dropped for display: -5 reads as R:5.000000.
        title = "Arc";
        text.Format("%s\n R:%f L:%f", place.GetString(), std::fabs(a->GetRadius()), a->GetLength());
    } else if (auto* sp = dynamic_cast<CSpline_type*>(e)) {
        title = "Spline";
        text.Format("%s\n RCourbure:%f Nb Poles:%d", place.GetString(), sp->GetRadiusAt(p), sp->GetPoleCount());
    } else if (auto* pl = dynamic_cast<CPolyline_type*>(e)) {
        title = "Polyline";
        text.Format("%s\n Nb Pts:%d", place.GetString(), pl->CountPoints(0));
    } else {
        return false;
    }
    return true;
}

// A null record still makes a candidate, with an empty pick; that is why FreeCandidateCaches tests
// the pointer.
void CPercagesPickPositions::AddCandidate(ElPick* record)
{
    CPickCandidate c;
    c.pick.reset(record ? record->Clone() : nullptr);
    Candidates.push_back(std::move(c));
}

void CPercagesPickPositions::EndCurrentTool()
{
    if (CUsinagesDoc* doc = Doc())
        doc->DeleteCurrentTool();
}

// The records are cloned before the tool is ended, so the candidates do not depend on what happens
// to the picked list afterwards.
CPercagesPickPositions::CPercagesPickPositions(CPickList& picked, CWnd* parent) : CDialog(IDD, parent)
{
    for (POSITION pos = picked.GetHeadPosition(); pos;)
        AddCandidate(picked.GetNext(pos));
    EndCurrentTool();
}

// The pointer is cleared so that a callback arriving later finds no dialog. The information window
// is heap-allocated by OnZoomPan and owned here: its window is destroyed first, then the object.
CPercagesPickPositions::~CPercagesPickPositions()
{
    if (g_zoomDialog == this)
        g_zoomDialog = nullptr;
    if (InfoWindow) {
        InfoWindow->DestroyWindow();
        delete InfoWindow;
    }
}

CUsinagesDoc* CPercagesPickPositions::Doc() const
{
    CMainFrame* frame = GetMainFrame();
    return frame ? frame->GetDoc() : nullptr;
}

// The work plane of the current attributes, in which rows are computed and markers placed. Null
// without a document.
CReferentiel* CPercagesPickPositions::Plane() const
{
    CUsinagesDoc* doc = Doc();
    return doc ? doc->m_CurrentAttributes.GetReferential() : nullptr;
}

void CPercagesPickPositions::BuildTemplate(CDialogTemplate& t)
{
    t.Caption("Filtre des positions de percages").Font("MS Sans Serif", 8);
    // The literals are split after \xE9 because a hex escape takes in every hex digit that
    // follows: the "e" of "es" would otherwise become part of the character code. The same holds
    // for the other split texts.
    t.Row().Static(0xFFFF, "Coordonn\xE9" "es trouv\xE9" "es", 300).Stretch()
        .Button(IDC_PICK_SETTINGS, "Reglages Calculs", BS_PUSHBUTTON | WS_TABSTOP, 130);
    CDlgItem list;
    list.className = WC_LISTVIEW;
    list.id = IDC_PICK_FOUND;
    list.style = LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP;
    list.width = 620;
    list.height = 170;
    t.Row().Add(list).Grow();
    // "all", "none" and "invert" of a list (three ids in a row), then the list's own button.
    auto selectionRow = [&t](UINT all, UINT last, const char* text, int width) {
        t.Row().Button(all, "S\xE9lectionne Tout", BS_PUSHBUTTON | WS_TABSTOP, 110)
            .Button(all + 1, "D\xE9-s\xE9lectionne Tout", BS_PUSHBUTTON | WS_TABSTOP, 120)
            .Button(all + 2, "Inverse S\xE9lection", BS_PUSHBUTTON | WS_TABSTOP, 110).Stretch()
            .Button(last, text, BS_PUSHBUTTON | WS_TABSTOP, width);
    };
    selectionRow(IDC_PICK_FOUND_ALL, IDC_PICK_TRANSFER, ">>", 50);
    t.Row().Static(0xFFFF, "Coordonn\xE9" "es r\xE9" "cup\xE9r\xE9" "es", 300);
    // The same item description serves both lists; id and height change here, while class, style
    // and width carry over.
    list.id = IDC_PICK_RETRIEVED;
    list.height = 140;
    t.Row().Add(list).Grow();
    selectionRow(IDC_PICK_RETRIEVED_ALL, IDC_PICK_DELETE, "Detruire", 70);
    t.Row().Button(IDC_PICK_ZOOM, "Zoom/pan", BS_PUSHBUTTON | WS_TABSTOP, 80).Stretch()
        .DefButton(IDOK, "OK", 80).Button(IDCANCEL, "Annuler", BS_PUSHBUTTON | WS_TABSTOP, 80);
}

BOOL CPercagesPickPositions::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Binds the two list controls to their members. This must come before ApplySettings, which
    // builds columns and rows through them.
    CDataExchange bind(this, FALSE);
    DDX_Control(&bind, IDC_PICK_FOUND, FoundList);
    DDX_Control(&bind, IDC_PICK_RETRIEVED, RetrievedList);
    FoundList.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    RetrievedList.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    // The template button merely reserves a place. Its rectangle, converted from screen to client
    // coordinates for Create, goes to a drop-down button with the same id, so the command handler
    // registered for that id serves the new button. The drop-down is given the same settings
    // object that ApplySettings reads.
    if (CWnd* placeholder = GetDlgItem(IDC_PICK_SETTINGS)) {
        CRect r;
        placeholder->GetWindowRect(&r);
        ScreenToClient(&r);
        placeholder->ShowWindow(SW_HIDE);
        SettingsButton.Create("Reglages Calculs", WS_CHILD | WS_VISIBLE | WS_TABSTOP, r, this, IDC_PICK_SETTINGS);
        SettingsButton.SetDropDown(&HolesOptims());
    }
    RetrievedMarkers.clear();
    FoundList.header.SetSortImages(nullptr);
    ApplySettings(true);
    // The hole dialog is hidden while its picks are filtered: the filter comes over the main
    // window, where the picks are, rather than over the screen's middle.
    if (CWnd* main = AfxGetMainWnd(); main && main->m_hWnd && main->IsWindowVisible())
        CenterWindow(main);
    return TRUE;
}

void CPercagesPickPositions::RegisterHandlers(CHandlerTable& t)
{
    CDialog::RegisterHandlers(t);
    t.OnCommand(IDC_PICK_TRANSFER, [this]() { OnTransfer(); });
    t.OnCommand(IDC_PICK_DELETE, [this]() { OnDeleteRetrieved(); });
    t.OnCommand(IDC_PICK_FOUND_ALL, [this]() { SelectRows(FoundList, 0); });
    t.OnCommand(IDC_PICK_FOUND_NONE, [this]() { SelectRows(FoundList, 1); });
    t.OnCommand(IDC_PICK_FOUND_INVERT, [this]() { SelectRows(FoundList, 2); });
    t.OnCommand(IDC_PICK_RETRIEVED_ALL, [this]() { SelectRows(RetrievedList, 0); });
    t.OnCommand(IDC_PICK_RETRIEVED_NONE, [this]() { SelectRows(RetrievedList, 1); });
    t.OnCommand(IDC_PICK_RETRIEVED_INVERT, [this]() { SelectRows(RetrievedList, 2); });
    t.OnCommand(IDC_PICK_SETTINGS, [this]() { ApplySettings(false); });
    t.OnCommand(IDC_PICK_ZOOM, [this]() { OnZoomPan(); });
    t.OnNotify(LVN_COLUMNCLICK, IDC_PICK_FOUND, [this](NMHDR* h, LRESULT*) {
        OnFoundColumnClick(reinterpret_cast<NMLISTVIEW*>(h)->iSubItem);
    });
    t.OnNotify(LVN_COLUMNCLICK, IDC_PICK_RETRIEVED, [this](NMHDR* h, LRESULT*) {
        OnRetrievedColumnClick(reinterpret_cast<NMLISTVIEW*>(h)->iSubItem);
    });
    t.OnNotify(LVN_ITEMCHANGED, IDC_PICK_FOUND, [this](NMHDR* h, LRESULT*) {
        auto* n = reinterpret_cast<NMLISTVIEW*>(h);
        OnFoundItemChanged(n->iItem, n->uOldState, n->uNewState);
    });
    t.OnNotify(LVN_ITEMCHANGED, IDC_PICK_RETRIEVED, [this](NMHDR* h, LRESULT*) {
        auto* n = reinterpret_cast<NMLISTVIEW*>(h);
        OnRetrievedItemChanged(n->iItem, n->uOldState, n->uNewState);
    });
    // The notification's data is ignored: OnFilterChange reads the filters of the found list's
    // columns afresh.
    t.OnNotify(HDN_FILTERCHANGE, 0, [this](NMHDR*, LRESULT*) { OnFilterChange(); });
}

// ---------------------------------------------------------------------------------------------

void CPercagesPickPositions::ApplySettings(bool first)
{
    // Runs at start-up (first) and on the settings button. Work is redone in stages: a new
    // tolerance classifies the candidates again, a new tolerance or mode rebuilds columns and
    // rows, while the two maximum filters and the sort run on every call.
    CHolesOptims& o = HolesOptims();
    CPickState& s = HolesPickState();
    const double tol = o.ArcTolerance.GetValue();
    // Changes under 0.0005 do not trigger a new classification: 0.0100 to 0.0103 does not, 0.010
    // to 0.011 does. The new value is stored in both cases.
    const bool tolChanged = std::fabs(tol - s.Tolerance) >= 0.0005;
    s.Tolerance = tol;
    // The flags must be stored before SetupColumns, FillFoundList and ComputeDepths run, since
    // WithDepth reads them to choose the column layout.
    s.PickFlags = HolesPick_Flags(o);
    if (first || tolChanged) {
        FreeCandidateCaches();
        ClassifyCandidates();
    }
    // The previous values start at -1 and are updated below on every call, so the comparison is
    // against the last settings applied.
    if (first || tolChanged || o.DepthMode != m_PreviousMode || o.KeepZMax != m_PreviousZMax ||
        o.KeepDMax != m_PreviousDMax || o.KeepChamfersOnly != m_PreviousChamfers) {
        SetupColumns();
        FillFoundList();
        ComputeDepths();
    }
    m_PreviousMode = o.DepthMode;
    m_PreviousZMax = o.KeepZMax;
    m_PreviousDMax = o.KeepDMax;
    m_PreviousChamfers = o.KeepChamfersOnly;
    KeepZMaxFilter();
    KeepDMaxFilter();
    // With -1 no sort key is toggled: the rows are sorted by the present keys and numbered again
    // after the filters.
    OnFoundColumnClick(-1);
}

void CPercagesPickPositions::FreeCandidateCaches()
{
    for (CPickCandidate& c : Candidates)
        if (c.pick)
            c.pick->FreeCache();
}

// Without a document the classification runs with default attributes and a null plane.
void CPercagesPickPositions::ClassifyCandidates()
{
    CUsinagesDoc* doc = Doc();
    CAttributes current;
    if (doc)
        current = doc->m_CurrentAttributes;
    Pick_ClassifyCandidates(Candidates, Plane(), HolesPickState().Tolerance, current);
}

// Rebuilds both lists for the present layout: seven columns with depths, six without. Both lists
// are emptied, so positions already transferred go as well.
void CPercagesPickPositions::SetupColumns()
{
    RemoveMarkers(FoundMarkers);
    const bool depth = WithDepth();
    for (CListCtrlEx* list : {&FoundList, &RetrievedList}) {
        while (list->GetColumnCount() > 0)
            list->DeleteColumn(0);
        CRect r;
        // Both lists take their widths from the found list, so their columns line up. With a
        // client width of 620 and a number column of 30, the others get (620 - 30 - 20) / 6 = 95
        // with depths, or 570 / 5 = 114 without. The floor of 10 keeps columns visible in a very
        // narrow list.
        FoundList.GetClientRect(&r);
        const int w0 = FoundList.GetStringWidth("9999");
        const int w = std::max(10, (r.Width() - w0 - 20) / (depth ? 6 : 5));
        list->InsertColumn(0, kTitles[0], LVCFMT_LEFT, w0);
        for (int c = 1; c <= 3; ++c)
            list->InsertColumn(c, kTitles[c], LVCFMT_RIGHT, w);
        if (depth) {
            list->InsertColumn(4, kTitles[4], LVCFMT_RIGHT, w);
            list->InsertColumn(5, kTitles[5], LVCFMT_RIGHT, w);
            list->InsertColumn(6, "  Types", LVCFMT_LEFT, w);
        } else {
            list->InsertColumn(4, list == &FoundList ? " Diametres     " : " Diametres       ", LVCFMT_RIGHT, w);
            list->InsertColumn(5, "  Types", LVCFMT_LEFT, w);
        }
        list->DeleteAllItems();
    }
    RemoveMarkers(RetrievedMarkers);
    // Eight sort keys are kept in the shared pick state and restored here; the header's remaining
    // columns get no key. StoreSortKeys is the counterpart.
    std::copy(HolesPickState().SortKeys, HolesPickState().SortKeys + 8, FoundList.header.sortKeys);
    std::fill(FoundList.header.sortKeys + 8, FoundList.header.sortKeys + CListCtrlExHeader::kMaxColumns,
              CListCtrlExHeader::kNoKey);
    FoundList.header.SetSortImages(nullptr);
    FoundList.header.SetFilterBar(1);
    for (int c = 0; c < CListCtrlExHeader::kMaxColumns; ++c)
        FoundList.header.filterChoice[c] = 2;
    // The type column has its own filter choice. It sits at index 6 with depths and at 5 without.
    FoundList.header.filterChoice[depth ? 6 : 5] = 0;
}

// Replaces the list's whole content, so any selection is lost. Redrawing is off while rows go in.
// The item data is the index in rows, and the first column stays empty unless numbered is set.
void CPercagesPickPositions::WriteRows(CListCtrlEx& list, const CFoundRows& rows, bool numbered)
{
    const bool depth = WithDepth();
    const int columns = depth ? 7 : 6;
    list.SetRedraw(FALSE);
    list.DeleteAllItems();
    for (size_t i = 0; i < rows.size(); ++i) {
        CString n;
        n.Format("%d", static_cast<int>(i) + 1);
        const int row = list.InsertItem(static_cast<int>(i), numbered ? n.GetString() : "");
        for (int c = 1; c < columns; ++c)
            list.SetItemText(row, c, rows[i].Cell(c, depth));
        list.SetItemUserData(row, i);
    }
    list.SetRedraw(TRUE);
}

// Must mirror the layout of SetupColumns: cell 5 holds the depth with depths on, the type
// otherwise. Values come back as displayed text, and data is the present row number, not what the
// row carried earlier.
CFoundRows CPercagesPickPositions::Rows(CListCtrlEx& list) const
{
    const bool depth = WithDepth();
    CFoundRows rows;
    for (int r = 0; r < list.GetItemCount(); ++r) {
        CFoundRow row;
        row.x = list.GetItemText(r, 1);
        row.y = list.GetItemText(r, 2);
        row.z = list.GetItemText(r, 3);
        row.diameter = list.GetItemText(r, 4);
        if (depth) {
            row.depth = list.GetItemText(r, 5);
            row.type = list.GetItemText(r, 6);
        } else {
            row.type = list.GetItemText(r, 5);
        }
        row.data = static_cast<DWORD_PTR>(r);
        rows.push_back(row);
    }
    return rows;
}

// Starts again from the candidates, which brings back rows that filters had removed.
void CPercagesPickPositions::FillFoundList()
{
    m_Found = Pick_FoundRows(Candidates, Plane());
    WriteRows(FoundList, m_Found, true);
}

// Does nothing when the layout has no depth column. Otherwise the rows make the round trip through
// the list, so it must follow FillFoundList.
void CPercagesPickPositions::ComputeDepths()
{
    if (!WithDepth())
        return;
    m_Found = Rows(FoundList);
    Pick_ComputeDepths(m_Found, HolesOptims().DepthSettings(), HolesPickState().Tolerance);
    WriteRows(FoundList, m_Found, true);
}

// Does nothing unless its flag is set. The filter is also told whether the maximum diameter filter
// is on, which runs after it.
void CPercagesPickPositions::KeepZMaxFilter()
{
    if (!(HolesPickState().PickFlags & PICKFLAG_KEEP_ZMAX))
        return;
    m_Found = Rows(FoundList);
    Pick_KeepZMaxFilter(m_Found, HolesOptims().KeepDMax != 0);
    WriteRows(FoundList, m_Found, true);
}

void CPercagesPickPositions::KeepDMaxFilter()
{
    if (!(HolesPickState().PickFlags & PICKFLAG_KEEP_DMAX))
        return;
    m_Found = Rows(FoundList);
    Pick_KeepDMaxFilter(m_Found, HolesPickState().Tolerance);
    WriteRows(FoundList, m_Found, true);
}

// Starts from the full candidate rows rather than the filtered list, so that shortening or
// clearing a filter text brings rows back. Depths, maximum filters and sort then run in the order
// of ApplySettings, and the column texts narrow the result one after another: a row must pass them
// all.
void CPercagesPickPositions::OnFilterChange()
{
    RemoveMarkers(FoundMarkers);
    FoundList.SetRedraw(FALSE);
    FillFoundList();
    ComputeDepths();
    KeepZMaxFilter();
    KeepDMaxFilter();
    OnFoundColumnClick(-1);
    CFoundRows rows = Rows(FoundList);
    const bool depth = WithDepth();
    CHeaderCtrl* header = FoundList.GetHeaderCtrl();
    for (int c = 0; header && c < header->GetItemCount(); ++c) {
        // The filter text, however long: the buffer grows until the text fits.
        std::vector<char> buffer(256);
        HDITEM hdi{};
        bool read = false;
        for (;;) {
            // Buffer, text filter and item are set up again on each pass because resize can move
            // the buffer and GetItem writes into the item.
            std::fill(buffer.begin(), buffer.end(), '\0');
            HD_TEXTFILTER tf{buffer.data(), static_cast<int>(buffer.size()) - 1};
            hdi = HDITEM{};
            hdi.mask = HDI_FILTER;
            hdi.type = HDFT_ISSTRING;
            hdi.pvFilter = &tf;
            read = header->GetItem(c, &hdi) != FALSE;
            // A text that nearly fills the buffer may have been cut, so it is read again with
            // twice the room. At 256 bytes a text of up to 253 characters is accepted; 254 or more
            // leads to 512.
            if (!read || std::strlen(buffer.data()) + 1 < buffer.size() - 1)
                break;
            buffer.resize(buffer.size() * 2);
        }
        // Columns whose filter is unreadable, unset or empty do not restrict the rows.
        if (!read || (hdi.type & HDFT_HASNOVALUE) || !buffer[0])
            continue;
        Pick_TextFilter(rows, c, CString(buffer.data()), depth);
    }
    WriteRows(FoundList, rows, true);
    m_Found = rows;
    FoundList.SetRedraw(TRUE);
}

void CPercagesPickPositions::Renumber(CListCtrlEx& list)
{
    for (int r = 0; r < list.GetItemCount(); ++r) {
        CString n;
        n.Format("%d", r + 1);
        list.SetItemText(r, 0, n);
        list.SetItemUserData(r, static_cast<DWORD_PTR>(r));
    }
}

void CPercagesPickPositions::StoreSortKeys()
{
    std::copy(FoundList.header.sortKeys, FoundList.header.sortKeys + 8, HolesPickState().SortKeys);
    FoundList.header.SetSortImages(nullptr);
}

// A column of 0 or more first toggles that column's key; -1 sorts with the keys as they are.
// Markers go first because they are tied to row numbers, which the sort changes. The keys are then
// stored for the next SetupColumns.
void CPercagesPickPositions::OnFoundColumnClick(int column)
{
    RemoveMarkers(FoundMarkers);
    if (column >= 0)
        FoundList.header.ToggleSortColumn(column);
    signed char keys[8];
    std::copy(FoundList.header.sortKeys, FoundList.header.sortKeys + 8, keys);
    CFoundRows rows = Rows(FoundList);
    Pick_SortByKeys(rows, keys, WithDepth());
    WriteRows(FoundList, rows, true);
    m_Found = rows;
    StoreSortKeys();
}

// Same course as for the found list, except that these keys stay in this list's header and are not
// stored in the shared state.
void CPercagesPickPositions::OnRetrievedColumnClick(int column)
{
    if (column >= 0)
        RetrievedList.header.ToggleSortColumn(column);
    signed char keys[8];
    std::copy(RetrievedList.header.sortKeys, RetrievedList.header.sortKeys + 8, keys);
    CFoundRows rows = Rows(RetrievedList);
    Pick_SortByKeys(rows, keys, WithDepth());
    RemoveMarkers(RetrievedMarkers);
    WriteRows(RetrievedList, rows, true);
}

void CPercagesPickPositions::OnTransfer()
{
    const bool depth = WithDepth();
    const int columns = depth ? 7 : 6;
    // The count is taken before anything is added, so selected rows are compared with earlier
    // transfers and not with each other: two equal rows selected together both go over, and a
    // second click adds neither.
    const int before = RetrievedList.GetItemCount();
    for (int r = FoundList.GetNextItem(-1, LVNI_SELECTED); r != -1; r = FoundList.GetNextItem(r, LVNI_SELECTED)) {
        bool present = false;
        for (int k = 0; k < before && !present; ++k) {
            bool same = true;
            // The comparison is on text. Cells 1 to 5 are coordinates, diameter and depth with
            // depths on, so the type does not count; without depths cell 5 is the type and does
            // count.
            for (int c = 1; c <= 5 && same; ++c)
                same = RetrievedList.GetItemText(k, c) == FoundList.GetItemText(r, c);
            present = same;
        }
        if (present)
            continue;
        CString n;
        n.Format("%d", RetrievedList.GetItemCount() + 1);
        const int row = RetrievedList.InsertItem(RetrievedList.GetItemCount(), n);
        for (int c = 1; c < columns; ++c)
            RetrievedList.SetItemText(row, c, FoundList.GetItemText(r, c));
        RetrievedList.SetItemUserData(row, static_cast<DWORD_PTR>(row));
    }
}

// Markers are removed first, while their row numbers still match the list.
void CPercagesPickPositions::OnDeleteRetrieved()
{
    RemoveMarkers(RetrievedMarkers);
    // The search restarts from the top after each deletion because the rows below move up: with
    // rows 2 and 3 selected, deleting row 2 turns row 3 into row 2, which a search continuing
    // after 2 would miss.
    for (int r = RetrievedList.GetNextItem(-1, LVNI_SELECTED); r != -1;
         r = RetrievedList.GetNextItem(-1, LVNI_SELECTED))
        RetrievedList.DeleteItem(r, FALSE);
    if (CUsinagesDoc* doc = Doc())
        doc->UpdateAllViews(nullptr);
}

// how is 0 to select all rows, 1 to select none, and any other value to invert. Each real change
// of state notifies the dialog, so the markers follow through ItemChanged.
void CPercagesPickPositions::SelectRows(CListCtrlEx& list, int how)
{
    for (int r = 0; r < list.GetItemCount(); ++r) {
        const bool selected = list.GetItemState(r, LVIS_SELECTED) != 0;
        const bool on = how == 0 ? true : how == 1 ? false : !selected;
        list.SetItemState(r, on ? LVIS_SELECTED : 0, LVIS_SELECTED);
    }
}

// With a document the markers are deleted through it, since AddElem handed them over; without one
// they are deleted directly. The vector ends up empty in both cases.
void CPercagesPickPositions::RemoveMarkers(std::vector<std::pair<int, CGraphicElem*>>& markers)
{
    CUsinagesDoc* doc = Doc();
    for (auto& m : markers)
        if (doc)
            doc->DeleteElem(m.second);
        else
            delete m.second;
    markers.clear();
}

// Keeps one marker per selected row. It acts on transitions: a row going from unselected to
// selected gains a point, the reverse removes it, and a notification about focus alone changes
// nothing.
void CPercagesPickPositions::ItemChanged(CListCtrlEx& list, std::vector<std::pair<int, CGraphicElem*>>& markers,
                                         BYTE kind, int row, UINT oldState, UINT newState)
{
    // The list view reports -1 when a change applies to all items at once; there is no single row
    // to mark.
    if (row == -1)
        return;
    CUsinagesDoc* doc = Doc();
    auto it = std::find_if(markers.begin(), markers.end(), [row](const auto& m) { return m.first == row; });
    const bool was = (oldState & LVIS_SELECTED) != 0, is = (newState & LVIS_SELECTED) != 0;
    // The check for an existing marker prevents a second point for the same row, which a later
    // deselection would leave in the drawing.
    if (is && !was && it == markers.end() && doc) {
        const double x = CAtof(list.GetItemText(row, 1).GetString()), y = CAtof(list.GetItemText(row, 2).GetString()),
                     z = CAtof(list.GetItemText(row, 3).GetString());
        auto* marker = new CPoint_type(x, y, z, kind);
        marker->GetAttributes().Set(-1, -1, -1, Plane());
        doc->AddElem(marker);
        markers.push_back({row, marker});
        doc->UpdateAllViews(nullptr);
    } else if (was && !is && it != markers.end()) {
        if (doc)
            doc->DeleteElem(it->second);
        markers.erase(it);
        if (doc)
            doc->UpdateAllViews(nullptr);
    }
}

// Each list has its own marker vector because both count rows from 0: row 0 here and row 0 of the
// retrieved list are different positions.
void CPercagesPickPositions::OnFoundItemChanged(int row, UINT oldState, UINT newState)
{
    ItemChanged(FoundList, FoundMarkers, 9, row, oldState, newState);
}

void CPercagesPickPositions::OnRetrievedItemChanged(int row, UINT oldState, UINT newState)
{
    ItemChanged(RetrievedList, RetrievedMarkers, 8, row, oldState, newState);
}

void CPercagesPickPositions::OnOK()
{
    // An empty retrieved list needs confirmation; any answer but OK keeps the dialog open with
    // nothing changed.
    if (RetrievedList.GetItemCount() == 0 &&
        AfxMessageBox("Attention, la liste de coordonn\xE9" "es r\xE9" "cup\xE9r\xE9" "es est vide, \xEAtes vous sur de "
                      "vouloir quitter ?",
                      MB_OKCANCEL | MB_ICONWARNING) != IDOK)
        return;
    // Result is built while the list and the candidates are still in place, before the document is
    // emptied and the dialog ends.
    Result = Pick_Result(Rows(RetrievedList), Candidates, Plane(), WithDepth());
    // The vectors are emptied without deleting their elements one by one, because DeleteAllElems
    // clears the document next and the stored pointers must not outlive that.
    FoundMarkers.clear();
    RetrievedMarkers.clear();
    if (CUsinagesDoc* doc = Doc()) {
        doc->DeleteAllElems();
        doc->UpdateAllViews(nullptr);
    }
    EndDialog(IDOK);
}

// Cleans up as OnOK does but leaves Result untouched.
void CPercagesPickPositions::OnCancel()
{
    FoundMarkers.clear();
    RetrievedMarkers.clear();
    if (CUsinagesDoc* doc = Doc()) {
        doc->DeleteAllElems();
        doc->UpdateAllViews(nullptr);
    }
    EndDialog(IDCANCEL);
}

// Hides the dialog without ending it, so its modal run goes on while the user works in the main
// window. OnZoomPanEnd undoes these steps.
void CPercagesPickPositions::OnZoomPan()
{
    CUsinagesDoc* doc = Doc();
    CMainFrame* frame = GetMainFrame();
    if (!doc || !frame)
        return;
    ShowWindow(SW_HIDE);
    doc->DeleteCurrentTool();
    frame->SetPointCallback(&CPercagesPickPositions::ShowPickedElementInfo);
    static const WORD prompts[5] = {10000, 10001, 0xFFFF, 0xFFFF, 0xFFFF};
    doc->SetCurrentTool(new CPickPoint(doc, 0xffff, 1, 1, nullptr, prompts));
    g_zoomDialog = this;
    // A modal dialog keeps the main window disabled; it must be enabled here or it would take no
    // mouse or keyboard input during the zoom/pan.
    frame->EnableWindow(TRUE);
    frame->SetForegroundWindow();
    frame->SetCommandCallback(&ZoomPanEnded);
    // Created on the first zoom/pan and reused: OnZoomPanEnd hides it, and the destructor destroys
    // it.
    if (!InfoWindow) {
        InfoWindow = new CPickInfoWindow;
        InfoWindow->Create(CPickInfoWindow::IDD, frame);
    }
    InfoWindow->ShowWindow(SW_SHOW);
}

// Ends the tool, disables the main window again so that the dialog is modal as before, and
// detaches both callbacks before the dialog reappears. The global pointer is released if it still
// names this dialog.
bool CPercagesPickPositions::OnZoomPanEnd()
{
    CUsinagesDoc* doc = Doc();
    CMainFrame* frame = GetMainFrame();
    if (doc)
        doc->DeleteCurrentTool();
    if (frame) {
        frame->EnableWindow(FALSE);
        frame->SetCommandCallback(nullptr);
        frame->SetPointCallback(nullptr);
    }
    ShowWindow(SW_SHOW);
    EnableWindow(TRUE);
    if (InfoWindow)
        InfoWindow->ShowWindow(SW_HIDE);
    if (g_zoomDialog == this)
        g_zoomDialog = nullptr;
    return true;
}

void CPercagesPickPositions::ShowPickedElementInfo(UINT, int x, int y, CVector point)
{
    CPercagesPickPositions* self = g_zoomDialog;
    CMainFrame* frame = GetMainFrame();
    CUsinagesDoc* doc = frame ? frame->GetDoc() : nullptr;
    CGraphic* view = frame ? frame->GetGraphic() : nullptr;
    // The callback does nothing outside a running zoom/pan or before the information window
    // exists.
    if (!self || !doc || !view || !self->InfoWindow)
        return;
    // The elements under the snap, searched as the pick modes search them: each shown
    // operation's elements near the point in the view.
    CMatrix44 screen;
    view->GetScreenMatrix(screen);
    const int cursor[2] = {x, y};
    CGraphicElemList found;
    bool first = true;
    // The search stops at the first operation that yields an element, so later operations are not
    // examined.
    for (POSITION pos = doc->m_Usinages.GetHeadPosition(); pos && found.IsEmpty();) {
        COneUsinage* op = doc->m_Usinages.GetNext(pos);
        const bool shown = PickOperationShown(op, first);
        // Cleared even when the operation is not shown: the flag marks the first operation of the
        // document, not the first one shown.
        first = false;
        if (!shown)
            continue;
        CElPickList* near = op->BuildPathList(cursor, screen, 5);
        if (!near)
            continue;
        // The list and its records belong to this function and are deleted here; the elements
        // themselves are merely referenced by found.
        while (!near->IsEmpty()) {
            ElPick* r = near->RemoveHead();
            if (r->GetElement())
                found.AddTail(r->GetElement());
            delete r;
        }
        delete near;
    }
    if (found.IsEmpty())
        return;
    CGraphicElem* e = found.GetHead();
    // The position shown is, by preference, the pick point of the tool's first picked record, then
    // the start point of the element if it is a geometry, and otherwise the point passed in.
    CVector at = point;
    if (auto* pick = dynamic_cast<CPick*>(doc->GetCurrentTool()); pick && !pick->GetPicked().IsEmpty())
        at = pick->GetPicked().GetHead()->GetPickPoint().GetPosition();
    else if (auto* g = dynamic_cast<CGeometrie*>(e))
        g->GetStartPoint(at.x, at.y, at.z);
    CString title, text;
    // For an element of another kind the window keeps its previous title and text.
    if (!PickInfo_Describe(e, at, title, text))
        return;
    self->InfoWindow->SetWindowText(title);
    self->InfoWindow->SetDlgItemText(IDC_INFO_TEXT, text);
}
