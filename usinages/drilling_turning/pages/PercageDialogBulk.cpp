// The hole dialog's changes of many positions: the ordering methods, transformations, the
// editing of several positions, the positions files and the cycle library.
#include <algorithm>
#include <cmath>

#include "base/CArchive.h"
#include "base/CFile.h"
#include "base/timeutil.h"
#include "document/AppState.h"
#include "document/UsinagesDoc.h"
#include "drilling_turning/holes/HolePolar.h"
#include "drilling_turning/holes_dialog/EditHolePosition.h"
#include "drilling_turning/holes_dialog/HoleCycleLibrary.h"
#include "drilling_turning/holes_dialog/HoleForms.h"
#include "drilling_turning/holes_dialog/HolePositionFiles.h"
#include "drilling_turning/holes_dialog/Transformation.h"
#include "drilling_turning/holes_ordering/HoleOrdering.h"
#include "drilling_turning/pages/PercageDialogWnd.h"
#include "tools/DefUsi.h"
#include "tools/Tool.h"
#include "ui/CommonDialogs.h"

// Receives the texts that SetSortText and SortOptimal compose, even while the button has no
// window. Null means nobody listens and the calls are skipped.
void (*PercageDialog_SortTextHook)(const char* text) = nullptr;

namespace {

// Empties the list without deleting the positions: from here on the returned vector holds the only
// pointers. The caller must hand them to PutOrder or delete them, otherwise they leak and the rows
// no longer have positions behind them.
CPositionOrder TakeOrder(CPositionList& list)
{
    CPositionOrder v;
    for (POSITION pos = list.GetHeadPosition(); pos;)
        v.push_back(list.GetNext(pos));
    list.RemoveAll();
    return v;
}

// Appends to whatever the list holds, so it must follow TakeOrder; on a list that was not emptied
// each position would be entered twice and later deleted twice.
void PutOrder(CPositionList& list, const CPositionOrder& v)
{
    for (CPosition* p : v)
        list.AddTail(p);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Ordering.

void CPercageDialogWnd::SetSortText(int method)
{
    CString text;
    // Method 3 gives "Trier (3)"; a negative number gives the bare label.
    if (method >= 0)
        text.Format("Trier (%d)", method);
    else
        text = "Trier";
    if (SortButton.m_hWnd)
        SortButton.SetWindowText(text);
    if (PercageDialog_SortTextHook)
        PercageDialog_SortTextHook(text.GetString());
}

// Each method has a variant that keeps the first row as the start and one that chooses the start
// itself. Those variants carry the numbers shown on the button: 0 and 1 for nearest, 2 for angle,
// 3 and 4 for the spirals, 5 and 6 for optimal.
void CPercageDialogWnd::OnSort()
{
    const CHolesSortOptions& o = m_Rec.SortOptions;
    const bool autoFirst = o.AutoFirstPosition != 0;
    switch (o.SortMethod) {
    case CHolesSortOptions::METHOD_NEAREST:
        if (autoFirst)
            SortNearestAutoFirst();
        else
            SortNearestFirst();
        break;
    case CHolesSortOptions::METHOD_ANGLE:
        // The parameter says keep the first, the reverse of autoFirst, hence 0 when the start is
        // chosen automatically.
        SortByAngle(autoFirst ? 0 : 1);
        break;
    case CHolesSortOptions::METHOD_SPIRAL_IN:
        if (autoFirst)
            SortSpiralIn();
        else
            SortSpiralInKeepFirst();
        break;
    case CHolesSortOptions::METHOD_SPIRAL_OUT:
        if (autoFirst)
            SortSpiralOut();
        else
            SortSpiralOutKeepFirst();
        break;
    case CHolesSortOptions::METHOD_OPTIMAL:
        if (autoFirst)
            SortOptimalAutoFirst();
        else
            SortOptimalKeepFirst();
        break;
    // An unknown method changes neither the order nor the undo history.
    default:
        break;
    }
}

// Common start of the orderings except the optimal one. After true the record's list is empty and
// order holds the positions, so the caller must refill the list on every path; after false nothing
// was moved. The row test spares the callers an empty vector before they use v.front().
bool CPercageDialogWnd::BeginOrdering(int method, CPositionOrder& order)
{
    m_Rec.UpdateData(TRUE);
    if (RowCount() < 2)
        return false;
    SetSortText(method);
    // Undo records name positions by row number, and a new order makes those numbers point at
    // other positions.
    ClearUndo(false);
    order = TakeOrder(m_Rec.WorkPositions);
    return true;
}

// Chains from the first row's point, on the coordinates as they are listed. The number of rows
// does not change, so rewriting their texts is enough.
void CPercageDialogWnd::SortNearestFirst()
{
    CPositionOrder v;
    if (!BeginOrdering(0, v))
        return;
    Hole_ChainNearest(v, v.front()->point);
    PutOrder(m_Rec.WorkPositions, v);
    RefreshPositionRows();
}

// Works on cartesian points, unlike SortNearestFirst, and therefore rebuilds the rows instead of
// rewriting them. Every position passes through AddOrUpdatePosition again, which merges equal
// ones, so fewer rows may come back than went in.
void CPercageDialogWnd::SortNearestAutoFirst()
{
    CPositionOrder v;
    if (!BeginOrdering(1, v))
        return;
    for (CPosition* p : v)
        p->point = Hole_ToCartesian(p->point, m_Rec.EntryForm, false);
    const size_t f = Hole_HighestFirst(v);
    CPosition* first = v[f];
    // Taking the element out and putting it in front keeps the order of the others, which a swap
    // would not: with f = 2, A B C D becomes C A B D.
    v.erase(v.begin() + static_cast<long>(f));
    v.insert(v.begin(), first);
    Hole_ChainNearest(v, first->point);
    PositionList.DeleteItems(0);
    // The rows must go before the loop, because it counts from RowCount() and inserts a row for
    // each position; the old rows would otherwise remain in the list.
    PositionList.DeleteAllItems();
    for (CPosition* p : v) {
        const CVector shown = Hole_FromCartesian(p->point, m_Rec.FormChoice, false);
        AddOrUpdatePosition(RowCount() + 1, 0, shown.x, shown.y, shown.z, p->diameter, p->depth);
        // AddOrUpdatePosition stores a copy of its own, so the object taken out by BeginOrdering
        // is freed here.
        delete p;
    }
    RefreshPreview();
}

// SortValue belongs to the chosen method: here it goes to the angle sort, while SortOptimal uses
// the same field as its limit.
void CPercageDialogWnd::SortByAngle(int keepFirst)
{
    CPositionOrder v;
    if (!BeginOrdering(2, v))
        return;
    Hole_SortByAngle(v, m_Rec.SortOptions.SortValue.GetValue(), m_Rec.SortOptions.AlignmentTolerance.GetValue(),
                     keepFirst != 0);
    PutOrder(m_Rec.WorkPositions, v);
    RefreshPositionRows();
}

void CPercageDialogWnd::SortSpiral(bool outward, bool keepFirst)
{
    CPositionOrder v;
    if (!BeginOrdering(outward ? 4 : 3, v))
        return;
    // Copied before the sort, because afterwards v.front() is another position and StartAtPosition
    // needs the one that stood in the first row.
    const CPosition first = *v.front();
    Hole_SpiralIn(v, m_Rec.SortOptions.AlignmentTolerance.GetValue());
    if (outward && !keepFirst)
        std::reverse(v.begin(), v.end());
    PutOrder(m_Rec.WorkPositions, v);
    if (keepFirst) {
        // StartAtPosition takes the list out again, so it has to be refilled by PutOrder before
        // this call. It also rewrites the rows.
        StartAtPosition(first);
        return;
    }
    RefreshPositionRows();
    RefreshPreview();
}

void CPercageDialogWnd::SortSpiralIn()
{
    SortSpiral(false, false);
}

void CPercageDialogWnd::SortSpiralOut()
{
    SortSpiral(true, false);
}

void CPercageDialogWnd::SortSpiralInKeepFirst()
{
    SortSpiral(false, true);
}

void CPercageDialogWnd::SortSpiralOutKeepFirst()
{
    SortSpiral(true, true);
}

// Looks for the start by the position's value, not by its row, so it can be called after the order
// has changed.
void CPercageDialogWnd::StartAtPosition(const CPosition& position)
{
    CPositionOrder v = TakeOrder(m_Rec.WorkPositions);
    Hole_StartAt(v, position);
    PutOrder(m_Rec.WorkPositions, v);
    RefreshPositionRows();
}

namespace {

// Does not go through BeginOrdering: the list keeps its entries while v holds the same pointers,
// and v is not put back afterwards. The rows thus show a change only where the sort writes through
// those pointers. With fewer than three rows it returns before touching the label or the undo
// history.
void SortOptimal(CPercageDialogWnd& w, bool autoFirst)
{
    CPercage_dialog& rec = w.Record();
    const int n = w.RowCount();
    if (n < 3)
        return;
    // The clock value goes to the sort together with the limit; read here, it also counts the time
    // spent on gathering the positions.
    const long start = mivo_clock();
    const double limit = rec.SortOptions.SortValue.GetValue();
    CPositionOrder v;
    for (POSITION pos = rec.WorkPositions.GetHeadPosition(); pos;)
        v.push_back(rec.WorkPositions.GetNext(pos));
    // Leaves out positions that have no row. The minimum means the vector can only shrink, since
    // growing it would add null pointers: 5 positions and 4 rows give 4.
    v.resize(std::min(v.size(), static_cast<size_t>(n)));
    auto progress = [&](const char* step) {
        CString text = "Tri en cours";
        text += step;
        if (w.SortButton.m_hWnd) {
            w.SortButton.SetWindowText(text);
            // No message is processed during the sort: the button paints its
            // new text at once.
            w.SortButton.UpdateWindow();
        }
        if (PercageDialog_SortTextHook)
            PercageDialog_SortTextHook(text.GetString());
        // An empty step text is the signal to drop the undo history; progress reports with a text
        // leave it alone.
        if (!*step)
            w.ClearUndo(false);
    };
    if (!Hole_SortOptimal(v, limit, start, autoFirst, progress))
        return;
    w.RefreshPositionRows();
    rec.Invalidate();
    w.PositionList.SetRedraw(TRUE);
    CString text;
    // Continues the numbers 0 to 4 that the other orderings pass to BeginOrdering.
    text.Format("Trier (%d)", autoFirst ? 6 : 5);
    if (w.SortButton.m_hWnd)
        w.SortButton.SetWindowText(text);
    if (PercageDialog_SortTextHook)
        PercageDialog_SortTextHook(text.GetString());
    w.RefreshPreview();
}

} // namespace

void CPercageDialogWnd::SortOptimalKeepFirst()
{
    SortOptimal(*this, false);
}

void CPercageDialogWnd::SortOptimalAutoFirst()
{
    SortOptimal(*this, true);
}

// ---------------------------------------------------------------------------------------------
// Transformations and the editing of several positions.

void CPercageDialogWnd::OnTransformations()
{
    m_Rec.UpdateData(TRUE);
    // Kept as numbers, because the change of form below rebuilds the list and loses the selection.
    const std::vector<int> rows = SelectedRows();
    if (rows.empty()) {
        AfxMessageBox("Erreur: Selectionnez des positions \xE0 transformer...");
        return;
    }
    CTransformation t(&m_Rec);
    if (t.DoModal() != IDOK)
        return;
    // Vectors, angles and mirrors are applied to cartesian coordinates, so a polar or spherical
    // list is converted first and converted back at the end.
    const int rememberedForm = m_Rec.EntryForm;
    if (rememberedForm != HOLE_FORM_CARTESIAN) {
        m_Rec.FormChoice = HOLE_FORM_CARTESIAN;
        // The button has to move as well: OnEntryFormChange starts by reading FormChoice from the
        // radio buttons, and with the old button still checked it would see no change and convert
        // nothing.
        m_Rec.CheckRadioButton(IDC_HOLE_CARTESIAN, IDC_HOLE_SPHERICAL, IDC_HOLE_CARTESIAN);
        OnEntryFormChange();
        // The conversion rebuilt the rows: the same rows are selected again.
        for (int r : rows)
            PositionList.SetItemState(r, LVIS_SELECTED, LVIS_SELECTED);
    }
    const int kind = t.GetType();
    CVector V1 = t.GetFirstVector();
    const CVector V2 = t.GetSecondVector();
    if (kind == CTransformation::KIND_SYMMETRY) {
        if (!t.IsMirrorX())
            V1.x = 0;
        if (!t.IsMirrorY())
            V1.y = 0;
        if (!t.IsMirrorZ())
            V1.z = 0;
    }
    const double angle = DegToRad(t.GetAngle());
    // Radial holes hold polar values even in the cartesian form. Their points are converted before
    // the calculation and back after it.
    const bool radial = m_Rec.IsRadial() != 0;
    // Turns about the vertical line through V1 and keeps z. With V1 at (10, 0), the point (15, 0)
    // turned by 90 degrees lands on (10, 5).
    auto turn = [&](const CVector& p, double a) {
        return CVector(V1.x + (p.x - V1.x) * std::cos(a) - (p.y - V1.y) * std::sin(a),
                       V1.y + (p.x - V1.x) * std::sin(a) + (p.y - V1.y) * std::cos(a), p.z);
    };
    // Reflects each marked coordinate through V1: with V1.x = 10, x = 4 becomes 16. Unmarked
    // coordinates stay.
    auto mirror = [&](CVector p) {
        if (t.IsMirrorX())
            p.x = 2 * V1.x - p.x;
        if (t.IsMirrorY())
            p.y = 2 * V1.y - p.y;
        if (t.IsMirrorZ())
            p.z = 2 * V1.z - p.z;
        return p;
    };
    m_RecordingFailed = false;
    // A first count of zero moves the selected positions themselves; any other value leaves them
    // and adds copies.
    const int N1 = static_cast<int>(t.FirstCount);
    const int m = kind == CTransformation::KIND_REPETITION ? static_cast<int>(t.SecondCount) : 1;
    // The selected positions as they stand before any copy is added.
    std::vector<CPosition> sources;
    // Copies by value also give RecordModified the old state of each position further down.
    for (int r : rows)
        sources.push_back(*WorkAt(r));
    if (N1 != 0) {
        // One step for the whole command, so that a single undo takes back all copies.
        if (BeginUndoStep())
            RecordFailed();
        for (const CPosition& src : sources) {
            const CVector p = radial ? PolarToCartesian(src.point) : src.point;
            for (int i = 0; i < m; ++i)
                for (int j = 0; j < N1; ++j) {
                    CVector c;
                    switch (kind) {
                    // j + 1 because the source itself stays: a shift of 10 with three copies gives
                    // 10, 20 and 30.
                    case CTransformation::KIND_TRANSLATION: c = p + V1 * (j + 1); break;
                    case CTransformation::KIND_ROTATION: c = turn(p, angle * (j + 1)); break;
                    // The image does not depend on j, so a second copy equals the first and is
                    // merged by AddOrUpdatePosition.
                    case CTransformation::KIND_SYMMETRY: c = mirror(p); break;
                    // The grid starts at the source itself. Counts of 3 and 2 with steps 10 in x
                    // and 20 in y give six points; for holes that are not radial the first equals
                    // the source and is merged, which leaves five new rows.
                    default: c = p + V1 * j + V2 * i; break;
                    }
                    if (radial)
                        c = CartesianToPolar(c);
                    // Only a result of 0 means that a position was added, and then it is the tail.
                    // A merged copy must not be recorded, or undo would remove a position that was
                    // there before.
                    if (AddOrUpdatePosition(RowCount() + 1, 0, c.x, c.y, c.z, src.diameter, src.depth) == 0 &&
                        !m_RecordingFailed && RecordAdded(*m_Rec.WorkPositions.GetTail()))
                        RecordFailed();
                }
        }
    } else {
        if (BeginUndoStep())
            RecordFailed();
        for (size_t k = 0; k < rows.size(); ++k) {
            const CPosition& src = sources[k];
            const CVector p = radial ? PolarToCartesian(src.point) : src.point;
            CVector c = p;
            switch (kind) {
            case CTransformation::KIND_TRANSLATION: c = p + V1; break;
            case CTransformation::KIND_ROTATION: c = turn(p, angle); break;
            case CTransformation::KIND_SYMMETRY: c = mirror(p); break;
            default: break;
            }
            if (radial)
                c = CartesianToPolar(c);
            // Recorded from src, the values before the move, since undo writes back what the
            // record holds.
            if (!m_RecordingFailed && RecordModified(src, rows[k]))
                RecordFailed();
            AddOrUpdatePosition(rows[k] + 1, 1, c.x, c.y, c.z, src.diameter, src.depth);
        }
    }
    // A step that lacks some of its changes would undo only part of the command, so the whole
    // history is dropped.
    if (m_RecordingFailed)
        ClearUndo(false);
    if (rememberedForm != HOLE_FORM_CARTESIAN) {
        m_Rec.FormChoice = rememberedForm;
        // Counts on the three button ids being consecutive and in the order of the form values.
        m_Rec.CheckRadioButton(IDC_HOLE_CARTESIAN, IDC_HOLE_SPHERICAL, IDC_HOLE_CARTESIAN + rememberedForm);
        OnEntryFormChange();
    }
}

void CPercageDialogWnd::OnEditPositions()
{
    m_Rec.UpdateData(TRUE);
    const std::vector<int> rows = SelectedRows();
    CEDitHolePosition e(&m_Rec);
    const bool variable = m_Rec.VariableDiamsDepths != 0;
    // values, flags and the output of parts() share one order: x, y, z, diameter, depth. The index
    // i means the same quantity in all loops below.
    CFormulaValue* values[5] = {&e.ValueX, &e.ValueY, &e.ValueZ, &e.ValueDiameter, &e.ValueDepth};
    int* flags[5] = {&e.ApplyX, &e.ApplyY, &e.ApplyZ, &e.ApplyDiameter, &e.ApplyDepth};
    auto parts = [](const CPosition& p, double out[5]) {
        out[0] = p.point.x;
        out[1] = p.point.y;
        out[2] = p.point.z;
        out[3] = p.diameter;
        out[4] = p.depth;
    };
    double first[5] = {0, 0, 0, 0, 0};
    for (size_t k = 0; k < rows.size(); ++k) {
        double v[5];
        parts(*WorkAt(rows[k]), v);
        if (k == 0) {
            // The first selected row proposes its values, and the rows after it can only withdraw
            // them.
            for (int i = 0; i < 5; ++i) {
                values[i]->SetValue(v[i]);
                *flags[i] = 1;
                first[i] = v[i];
            }
            continue;
        }
        // Compared with the first row, not with the previous one, so small differences cannot add
        // up along the selection. 12.0000 and 12.0004 count as equal; 12.0006 clears the field and
        // its flag.
        for (int i = 0; i < (variable ? 5 : 3); ++i)
            if (*flags[i] && std::fabs(v[i] - first[i]) >= 0.0005) {
                *flags[i] = 0;
                values[i]->SetText("");
            }
    }
    e.OfferDiameterDepth = m_Rec.VariableDiamsDepths;
    if (e.DoModal() == IDOK) {
        m_RecordingFailed = false;
        if (!rows.empty() && BeginUndoStep())
            RecordFailed();
        // Diameter and depth keep their flags when they are not variable, so this bound is what
        // keeps them from being written.
        const int count = variable ? 5 : 3;
        for (int r : rows) {
            CPosition* p = WorkAt(r);
            const CPosition kept = *p;
            double v[5];
            parts(kept, v);
            bool any = false;
            for (int i = 0; i < count; ++i)
                if (*flags[i]) {
                    v[i] = values[i]->GetValue();
                    any = true;
                }
            // The flags are the same for all rows: with none set, each row is skipped and the step
            // just begun stays empty.
            if (!any)
                continue;
            // Replacing does not look for equal positions, so two rows edited to the same values
            // remain two rows.
            AddOrUpdatePosition(r + 1, 1, v[0], v[1], v[2], v[3], v[4]);
            if (!m_RecordingFailed && RecordModified(kept, r))
                RecordFailed();
        }
        if (m_RecordingFailed)
            ClearUndo(false);
    }
    RefreshPreview();
}

// ---------------------------------------------------------------------------------------------
// Positions files and the cycle library.

namespace {

const DWORD kFileFlags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_ENABLESIZING;

CString DefaultPath(const CString& folder, const char* name)
{
    CString path;
    path.Format("%s\\%s", folder.GetString(), name);
    return path;
}

// The file dialog of a positions file or a cycle library; the chosen path is remembered in the
// record. False when cancelled.
bool ChooseFile(CPercage_dialog& rec, bool open, bool library, CString& path)
{
    const char* filter = library ? "Fichiers Cyc (*.CYC)|*.cyc|Tous les fichiers (*.*)|*.*||"
                                 : "Fichiers Pts (*.PTS)|*.pts|Csv (*.csv)|*.csv|Tous les fichiers (*.*)|*.*||";
    CFileDialog dlg(open ? TRUE : FALSE, library ? "cyc" : "pts",
                    library ? DefaultPath(MivoSettings().cyclesFolder, "cycles.cyc")
                            : DefaultPath(MivoSettings().positionsFolder, "positions.pts"),
                    kFileFlags, filter, &rec);
    if (dlg.DoModal() != IDOK)
        return false;
    path = dlg.GetPathName();
    // One field serves both kinds of file and holds the path chosen last.
    rec.m_LibraryPath = path;
    return true;
}

} // namespace

void CPercageDialogWnd::OnSavePositions()
{
    if (RowCount() == 0)
        return;
    CString path;
    if (!ChooseFile(m_Rec, false, false, path))
        return;
    CString ext = path.Mid(path.ReverseFind('.') + 1);
    ext.MakeLower();
    // Without a dot ReverseFind gives -1 and ext becomes the whole path. The first test keeps a
    // name such as csvholes, which has no extension, from being taken for a csv file.
    const bool csv = path.ReverseFind('.') >= 0 && ext.Find("csv") >= 0;
    CStdioFile file;
    if (!file.Open(path, CFile::modeCreate | CFile::modeWrite | CFile::typeText))
        return;
    // Brings in the state of the variable diameters box, which is passed on with every line
    // written below.
    m_Rec.UpdateData(TRUE);
    int row = 0;
    for (POSITION pos = m_Rec.WorkPositions.GetHeadPosition(); pos && row < RowCount(); ++row)
        file.WriteString(Hole_PositionLine(*m_Rec.WorkPositions.GetNext(pos), csv, m_Rec.VariableDiamsDepths != 0) +
                         "\n");
    file.Close();
}

void CPercageDialogWnd::OnReadPositions()
{
    CString path;
    if (!ChooseFile(m_Rec, true, false, path))
        return;
    CStdioFile file;
    if (!file.Open(path, CFile::modeRead | CFile::typeText))
        return;
    // Row numbers count from 1 here, so the lines read are added after the rows already listed.
    int k = RowCount();
    CString line;
    // Whole lines, however long.
    while (file.ReadString(line)) {
        double v[5];
        if (!Hole_ReadPositionLine(line.GetString(), v))
            continue;
        ++k;
        AddOrUpdatePosition(k, 0, v[0], v[1], v[2], v[3], v[4]);
        // A line equal to a listed position is merged and adds no row. With 3 rows, k goes to 4
        // and back to 3, and the next line aims at row 4 again.
        k = std::min(k, RowCount());
    }
    file.Close();
}

void CPercageDialogWnd::OnSaveCycles()
{
    if (MachiningList.GetItemCount() == 0)
        return;
    CString path;
    if (!ChooseFile(m_Rec, false, true, path))
        return;
    CFile file;
    if (!file.Open(path, CFile::modeCreate | CFile::modeReadWrite | CFile::shareExclusive)) {
        if (CUsinagesDoc* doc = Doc())
            doc->ReportFileError(path, true);
        return;
    }
    CWaitCursor wait;
    CArchive ar(&file, CArchive::store, 4096);
    HoleLibrary_Write(ar, m_Rec.m_DefUsiList);
    // The archive is closed before the file because closing it writes out what is still in its
    // buffer.
    ar.Close();
    file.Close();
}

void CPercageDialogWnd::OnReadCycles()
{
    CString path;
    if (!ChooseFile(m_Rec, true, true, path))
        return;
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite)) {
        if (CUsinagesDoc* doc = Doc())
            doc->ReportFileError(path, false);
        return;
    }
    CWaitCursor wait;
    CArchive ar(&file, CArchive::load, 4096);
    std::vector<CDefUsi*> read;
    // Every other result adds whatever definitions were read. They belong to the record's list
    // from then on.
    if (HoleLibrary_Read(ar, read) != HOLE_LIBRARY_NOT_A_LIBRARY) {
        for (CDefUsi* def : read) {
            // The cast is not checked: each definition in a library must carry a drilling cycle.
            auto* cycle = static_cast<CCycles_percages*>(def->cycle);
            // Row and list entry are both appended, because the machining handlers use the row
            // number as the index into m_DefUsiList.
            const int row = MachiningList.InsertItem(MachiningList.GetItemCount(), Drill_Cycle_Name(cycle->cycle_type));
            FillMachiningRow(row, def);
            m_Rec.m_DefUsiList.AddTail(def);
            LibraryIconFilled = 1;
        }
        if (CUsinagesDoc* doc = Doc())
            doc->UpdateToolLinks(&m_Rec.m_DefUsiList);
    }
    ar.Close();
    file.Close();
}
