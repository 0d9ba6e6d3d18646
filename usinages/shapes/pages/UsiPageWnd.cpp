// The machining page's window (template 108): the machining definitions of the shape, their
// dialog with a preview machining in the view, their order, and the cycles library
// ("poches.cyc").
#include "shapes/ProfilsPSheet.h"

#include <algorithm>
#include <utility>

#include "base/CArchive.h"
#include "base/CFile.h"
#include "base/strtable.h"
#include "controls/ListCtrlEx.h"
#include "document/AppState.h"
#include "document/UsinagesDoc.h"
#include "geometry/Referentiel.h"
#include "tools/Cycles_fraisage.h"
#include "tools/Cycles_tournage.h"
#include "tools/DefUsi.h"
#include "tools/Tool.h"
#include "tools/ToolFile.h"
#include "tools/ToolList.h"
#include "ui/CommCtrl.h"
#include "ui/CommonDialogs.h"
#include "ui/Resources.h"
#include "ui/WinApp.h"

namespace {

enum : UINT {
    IDC_LIST = 1037, IDC_ADD = 1032, IDC_COPY = 1062, IDC_DELETE = 1033, IDC_DOWN = 136, IDC_UP = 155,
    IDC_EDIT = 1034, IDC_READ = 1114, IDC_SAVE = 1126
};

const char* const kColumns[10] = {"Cycle     ", " X  ", " Y  ", " Z  ", "Nb ou Prof passes", "Off Z",
                                  "Off contour", "Outil", "Diametre", "N° de Poche"};
// Parallel to kColumns: the string resource of each header, with the text above as its default. 0
// means no resource, so " X  " is used as it stands.
const UINT kColumnStrings[10] = {5014, 0, 0, 0, 5016, 0, 0, 5017, 5018, 5019};

const char* const kLibraryFilter = "Fichiers Cyc (*.CYC)|*.cyc|Tous les fichiers (*.*)|*.*||";

// Lets a cycle write its cells through CDefinitionListCells without knowing the list control. It
// holds a reference, so it must not outlive the list; FillRow makes one for a single call.
class ListCells : public CDefinitionListCells {
public:
    explicit ListCells(CListCtrl& list) : m_List(list) {}
    void SetItemText(int row, int column, const char* text) override { m_List.SetItemText(row, column, text); }

private:
    CListCtrl& m_List;
};

// The lines up to and with the one holding the end tag, into the memory file (rewound).
bool TakeBlock(CArchive& ar, const char* endTag, CMemFile& into)
{
    CString l;
    while (ar.ReadString(l)) {
        // ReadString drops the line end, so it is put back to let the block be read line by line
        // again.
        const CString out = l + "\n";
        into.Write(out.GetString(), static_cast<UINT>(out.GetLength()));
        if (l.Find(endTag) >= 0) {
            into.SeekToBegin();
            return true;
        }
    }
    // The archive ended before the tag was found. What was read is then left in the memory file
    // without being rewound, and the caller must not use it.
    return false;
}

// The name first proposed by both file dialogs: a folder "C:\cyc" gives "C:\cyc\poches.cyc".
CString LibraryDefaultPath()
{
    CString path;
    path.Format("%s\\poches.cyc", MivoSettings().cyclesFolder.GetString());
    return path;
}

} // namespace

// The sheet's page 0, which holds the shape's values. Null for shape kind 3, outside a sheet, or
// when page 0 is of another type, so callers test the result.
CGeomPage* CProfils_Page_Usi::GeomPage() const
{
    if (shapeKind == 3 || !GetSheet())
        return nullptr;
    return dynamic_cast<CGeomPage*>(GetSheet()->GetPage(0));
}

// Without a geometry page the answer is false, and the definitions are then made, written and read
// as milling ones.
bool CProfils_Page_Usi::IsTurning() const
{
    CGeomPage* g = GeomPage();
    return g && g->machType == 1;
}

void CProfils_Page_Usi::BuildTemplate(CDialogTemplate& t)
{
    // The literal is split after \xE9 because a hexadecimal escape takes in every hex digit that
    // follows: joined, the "f" of "finition" would become part of the character code.
    t.Caption("D\xE9" "finition des usinages").Font("MS Sans Serif", 8).PlacedByCode();
    CDlgItem list;
    list.className = WC_LISTVIEW;
    list.id = IDC_LIST;
    list.style = LVS_REPORT | LVS_SHOWSELALWAYS | LVS_SINGLESEL | WS_BORDER | WS_TABSTOP;
    list.width = 560;
    list.height = 220;
    t.Row().Add(list).Grow();
    t.Row().Button(IDC_ADD, "Ajouter", BS_PUSHBUTTON | WS_TABSTOP, 64)
        .Button(IDC_COPY, "Copier", BS_PUSHBUTTON | WS_TABSTOP, 64)
        .Button(IDC_DELETE, "Detruire", BS_PUSHBUTTON | WS_TABSTOP, 64)
        .Button(IDC_DOWN, "Descendre", BS_PUSHBUTTON | WS_TABSTOP, 72)
        .Button(IDC_UP, "Monter", BS_PUSHBUTTON | WS_TABSTOP, 64)
        .Button(IDC_EDIT, "Editer", BS_PUSHBUTTON | WS_TABSTOP, 64)
        .Button(IDC_READ, "Lire fichier", BS_PUSHBUTTON | WS_TABSTOP, 84)
        .Button(IDC_SAVE, "Sauvegarder", BS_PUSHBUTTON | WS_TABSTOP, 84)
        .Stretch();
}

void CProfils_Page_Usi::DoDataExchange(CDataExchange* pDX)
{
    CPropertyPage::DoDataExchange(pDX);
    // The exchange runs again at each UpdateData, so the control object is made only once. The
    // base OnInitDialog runs the first exchange, which is why m_List can be used right after it.
    if (!m_List)
        m_List = new CListCtrlEx;
    DDX_Control(pDX, IDC_LIST, *m_List);
}

BOOL CProfils_Page_Usi::OnInitDialog()
{
    const BOOL result = CPropertyPage::OnInitDialog();
    CListCtrl& list = *m_List;
    list.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    // Column 0 is deleted until the call fails, so the columns inserted below start from an empty
    // header.
    while (list.DeleteColumn(0)) {
    }
    list.DeleteAllItems();
    // The list fills the sheet's display area but for its template margins, the buttons in
    // one row under it, each keeping its x and width.
    CRect r;
    list.GetWindowRect(&r);
    ScreenToClient(&r);
    // The template's margins: the list's top, the left of the list and of the buttons under it.
    int left = std::max(0, static_cast<int>(r.left));
    const int top = std::max(0, static_cast<int>(r.top));
    if (CWnd* first = GetDlgItem(IDC_ADD)) {
        CRect b;
        first->GetWindowRect(&b);
        ScreenToClient(&b);
        left = std::min(left, std::max(0, static_cast<int>(b.left)));
    }
    CRect area;
    GetClientRect(&area);
    RECT sheetArea{};
    // Only the size of the sheet's page area is wanted, so it is moved to the origin. Without it,
    // the page's own client area serves.
    if (GetSheet() && GetSheet()->GetPageArea(&sheetArea))
        area = CRect(0, 0, sheetArea.right - sheetArea.left, sheetArea.bottom - sheetArea.top);
    int buttonHeight = 0;
    if (CWnd* read = GetDlgItem(IDC_READ)) {
        CRect b;
        read->GetWindowRect(&b);
        buttonHeight = static_cast<int>(b.Height());
    }
    const int areaWidth = static_cast<int>(area.Width()), areaHeight = static_cast<int>(area.Height());
    // Three top margins are taken off the height: above the list, between list and buttons, and
    // below the buttons. With an area 400 high, a margin of 7 and buttons of 23, the list is 356
    // high and ends at 363, the buttons start at 370 and end at 393.
    list.MoveWindow(left, top, std::max(0, areaWidth - 2 * left), std::max(0, areaHeight - buttonHeight - 3 * top));
    for (UINT id : {UINT(IDC_ADD), UINT(IDC_COPY), UINT(IDC_DELETE), UINT(IDC_DOWN), UINT(IDC_UP), UINT(IDC_EDIT),
                    UINT(IDC_READ), UINT(IDC_SAVE)})
        if (CWnd* b = GetDlgItem(id)) {
            CRect br;
            b->GetWindowRect(&br);
            ScreenToClient(&br);
            b->MoveWindow(br.left, areaHeight - buttonHeight - top, br.Width(), buttonHeight);
        }
    // The columns share the list's width (inside its border).
    list.GetClientRect(&r);
    const int width = std::max(1, static_cast<int>(r.Width()));
    CString headers[10];
    int sum = 0, t[10];
    for (int i = 0; i < 10; ++i) {
        headers[i] = kColumnStrings[i] ? LoadStringOrRegister(kColumnStrings[i], kColumns[i]) : CString(kColumns[i]);
        // The natural width of a column is its header's text plus 15 pixels; these widths serve
        // below only as proportions.
        t[i] = list.GetStringWidth(headers[i]) + 15;
        sum += t[i];
    }
    for (int i = 0; i < 10; ++i) {
        const int format = i == 0 ? LVCFMT_LEFT : (i == 4 || i == 7) ? LVCFMT_CENTER : LVCFMT_RIGHT;
        // Each column takes its share of the list's width. A natural width of 60 in a sum of 800,
        // for a list of 1200, gives 90. The division rounds down, so the columns together never
        // pass the list's width.
        list.InsertColumn(i, headers[i], format, sum > 0 ? t[i] * width / sum : 50);
    }
    // The definitions can exist before the window does, for instance when ReadLibrary ran without
    // a list; their rows are made here, in list order.
    for (POSITION pos = definitions.GetHeadPosition(); pos;)
        AppendRow(definitions.GetNext(pos));
    return result;
}

void CProfils_Page_Usi::RegisterHandlers(CHandlerTable& table)
{
    CPropertyPage::RegisterHandlers(table);
    table.OnCommand(IDC_ADD, [this]() { OnAdd(); });
    table.OnCommand(IDC_COPY, [this]() { OnCopy(); });
    table.OnCommand(IDC_DELETE, [this]() { OnDelete(); });
    table.OnCommand(IDC_EDIT, [this]() { OnEdit(); });
    table.OnCommand(IDC_UP, [this]() { OnUp(); });
    table.OnCommand(IDC_DOWN, [this]() { OnDown(); });
    table.OnCommand(IDC_READ, [this]() { OnReadLibrary(); });
    table.OnCommand(IDC_SAVE, [this]() { OnSaveLibrary(); });
    // A double click edits the selected row as the "Editer" button does, and reports the
    // notification as handled.
    table.OnNotify(NM_DBLCLK, IDC_LIST, [this](NMHDR*, LRESULT* result) {
        OnEdit();
        if (result)
            *result = 1;
    });
}

// Writes the cells of one row from the definition's cycle. A definition without a cycle leaves the
// row as it is. The tool shown is the document's at tool_index, or the definition's own when that
// index finds none.
void CProfils_Page_Usi::FillRow(int row, CDefUsi* def)
{
    if (!m_List || !def || !def->cycle)
        return;
    CToolListPage tools(CToolListPage::IDD_DOCUMENT);
    const CTool* tool = tools.GetTool(def->tool_index);
    if (!tool)
        tool = def->GetTool();
    ListCells cells(*m_List);
    def->cycle->FillListRow(cells, tool, row);
}

// Adds the row at the end. Row n must stand for the nth entry of definitions, as the other
// handlers go from one to the other with FindIndex, so callers add the definition at the list's
// tail as well.
void CProfils_Page_Usi::AppendRow(CDefUsi* def)
{
    const int row = m_List->InsertItem(m_List->GetItemCount(), "");
    FillRow(row, def);
}

// Builds a turning or milling definition, gives it a temporary machining as preview if there is an
// operation, and runs its dialog with the sheet hidden. The definition joins the list on OK and is
// deleted otherwise; the preview is deleted in both cases.
void CProfils_Page_Usi::OnAdd()
{
    UpdateData(TRUE);
    auto* def = new CDefUsi;
    const bool turning = IsTurning();
    if (turning) {
        def->CreateStrategies(1);
        if (CTool* tool = def->GetTool())
            tool->Family = TOOL_FAMILY_TURN;
        def->SetCycle(new CCycles_tournage(nullptr, static_cast<BYTE>(shapeKind), operation));
    } else {
        def->CreateStrategies(0);
        if (CTool* tool = def->GetTool())
            tool->Family = TOOL_FAMILY_MILL;
        def->SetCycle(new CCycles_fraisage(nullptr, static_cast<BYTE>(shapeKind), operation, 0, 0.0));
    }
    const int strategyIndex = def->cycle->strategy;
    // The strategy is held at -1 while the preview machining is made, and its number is put back
    // before the dialog opens.
    def->cycle->strategy = -1;
    DefUsi_SetEdited(def);
    if (operation) {
        // The operation is rebuilt from the values now in the geometry page, so the preview
        // follows what the user has typed there.
        if (CGeomPage* g = GeomPage())
            operation->Rebuild(g->a.GetValue(), g->x.GetValue(), g->y.GetValue(), g->z.GetValue(), g->d.GetValue());
        CString name;
        operation->GetOriginName(&name);
        // The operation is moved to the referential its origin names, but only if that one exists
        // and is not already the document's current one.
        if (CReferentiel* named = Find_Referentiel_By_Name(name);
            named && document && named != document->GetCurrentRef())
            operation->SetReferentiel(named, false);
        DefUsi_SetWorkingOperation(operation->NewMachining(def, 0));
    }
    def->cycle->strategy = strategyIndex;
    CWnd* sheet = GetSheet();
    if (sheet)
        sheet->ShowWindow(SW_HIDE);
    const bool ok = def->DoModal() == IDOK;
    if (sheet)
        sheet->ShowWindow(SW_SHOW);
    if (COneUsinage* preview = DefUsi_GetWorkingOperation()) {
        preview->strategy = static_cast<signed char>(def->cycle ? def->cycle->strategy : 0);
        // The definition outlives the preview: it goes into the list or is deleted below. It is
        // therefore detached before the preview is deleted.
        preview->SetDefUsi(nullptr);
        DefUsi_SetWorkingOperation(nullptr);
        delete preview;
    }
    if (!ok) {
        // The edited definition is a shared pointer outside this page, so it is cleared before the
        // object it names is deleted.
        if (DefUsi_GetEdited() == def)
            DefUsi_SetEdited(nullptr);
        delete def;
        if (document)
            document->UpdateAllViews(nullptr);
        return;
    }
    AppendRow(def);
    definitions.AddTail(def);
    if (document)
        document->UpdateToolLinks(&definitions);
    // The row is written a second time because UpdateToolLinks has run since AppendRow, and
    // FillRow looks the tool up again from the definition.
    FillRow(m_List->GetItemCount() - 1, def);
    UpdateData(FALSE);
    if (document)
        document->UpdateAllViews(nullptr);
}

// Edits the selected definition through a temporary machining made on it. The row is rewritten
// only when MakeWorkingCopy returns IDOK, while the preview is removed and the sheet shown again
// in either case.
void CProfils_Page_Usi::OnEdit()
{
    const int row = m_List ? m_List->GetNextItem(-1, LVNI_SELECTED) : -1;
    POSITION pos = row >= 0 ? definitions.FindIndex(row) : nullptr;
    if (!pos)
        return;
    CDefUsi* def = definitions.GetAt(pos);
    CWnd* sheet = GetSheet();
    if (sheet)
        sheet->ShowWindow(SW_HIDE);
    DefUsi_SetWorkingOperation(nullptr);
    if (operation) {
        COneUsinage* preview = operation->NewMachining(def, 0);
        DefUsi_SetWorkingOperation(preview);
        if (CGeomPage* g = GeomPage())
            operation->Rebuild(g->a.GetValue(), g->x.GetValue(), g->y.GetValue(), g->z.GetValue(), g->d.GetValue());
        CString name;
        operation->GetOriginName(&name);
        if (CReferentiel* named = Find_Referentiel_By_Name(name);
            named && document && named != document->GetCurrentRef())
            operation->SetReferentiel(named, false);
        if (preview && preview->MakeWorkingCopy() == IDOK) {
            FillRow(row, preview->GetDefUsi() ? preview->GetDefUsi() : def);
            // A machining already made in the document from this definition is updated too, so
            // that it follows the edit.
            if (document)
                if (COneUsinage* existing = document->FindUsinageByDef(def))
                    existing->UpdateAfterEdit();
        }
        if (preview) {
            preview->strategy = static_cast<signed char>(def->cycle ? def->cycle->strategy : 0);
            preview->SetDefUsi(nullptr);
            DefUsi_SetWorkingOperation(nullptr);
            delete preview;
        }
    }
    if (sheet)
        sheet->ShowWindow(SW_SHOW);
    if (document)
        document->UpdateAllViews(nullptr);
}

// The clone goes to the end, not beside its source: with four rows, a copy of row 1 becomes row 4.
// The selection is not moved.
void CProfils_Page_Usi::OnCopy()
{
    const int row = m_List ? m_List->GetNextItem(-1, LVNI_SELECTED) : -1;
    POSITION pos = row >= 0 ? definitions.FindIndex(row) : nullptr;
    if (!pos)
        return;
    CDefUsi* copy = definitions.GetAt(pos)->Clone();
    AppendRow(copy);
    definitions.AddTail(copy);
}

void CProfils_Page_Usi::OnDelete()
{
    const int row = m_List ? m_List->GetNextItem(-1, LVNI_SELECTED) : -1;
    POSITION pos = row >= 0 ? definitions.FindIndex(row) : nullptr;
    if (!pos)
        return;
    // The two-argument DeleteItem needs the CListCtrlEx type; the cast relies on DoDataExchange
    // having created the control as one.
    static_cast<CListCtrlEx*>(m_List)->DeleteItem(row, FALSE);
    CDefUsi* def = definitions.GetAt(pos);
    // The entry leaves the list before the object is deleted, so that UpdateToolLinks below meets
    // no deleted definition.
    definitions.RemoveAt(pos);
    if (DefUsi_GetEdited() == def)
        DefUsi_SetEdited(nullptr);
    delete def;
    if (document)
        document->UpdateToolLinks(&definitions);
}

// Exchanges two rows and the matching list entries together, which keeps row n on entry n. Both
// indexes must be valid; OnUp and OnDown check them.
void CProfils_Page_Usi::SwapRows(int a, int b)
{
    CListCtrl& list = *m_List;
    for (int c = 0; c < 10; ++c) {
        const CString ta = list.GetItemText(a, c).Left(29), tb = list.GetItemText(b, c).Left(29);
        list.SetItemText(a, c, tb);
        list.SetItemText(b, c, ta);
    }
    POSITION pa = definitions.FindIndex(a), pb = definitions.FindIndex(b);
    // GetAt gives a reference to the stored pointer, so the two pointers change places and no list
    // node is removed or added.
    std::swap(definitions.GetAt(pa), definitions.GetAt(pb));
    list.SetItemState(a, 0, LVIS_SELECTED | LVIS_FOCUSED);
    // The selection follows the definition to its new row, so pressing the same button again moves
    // the same one further.
    list.SetItemState(b, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    list.SetFocus();
}

void CProfils_Page_Usi::OnUp()
{
    const int row = m_List ? m_List->GetNextItem(-1, LVNI_SELECTED) : -1;
    // Covers both no selection (-1) and the first row (0), which has nothing above it.
    if (row <= 0)
        return;
    SwapRows(row, row - 1);
}

void CProfils_Page_Usi::OnDown()
{
    const int row = m_List ? m_List->GetNextItem(-1, LVNI_SELECTED) : -1;
    // With three rows, row 2 is the last and stops here; row 1 still moves down.
    if (row < 0 || row >= m_List->GetItemCount() - 1)
        return;
    SwapRows(row, row + 1);
}

// Writes the opening tag of the machining kind, then a tool block followed by a definition block
// for each entry, and the closing tag. The tool must come first, since ReadLibrary gives a
// definition the last tool read before it.
BOOL CProfils_Page_Usi::WriteLibrary(const CString& path)
{
    CFile file;
    if (!file.Open(path, CFile::modeCreate | CFile::modeReadWrite | CFile::shareExclusive)) {
        if (document)
            document->ReportFileError(path, true);
        return FALSE;
    }
    CWaitCursor wait;
    CArchive ar(&file, CArchive::store, 4096);
    const bool turning = IsTurning();
    ar.WriteString(turning ? "<CYCLES_TOUR>\n" : "<CYCLES_POCHES>\n");
    CToolListPage tools(CToolListPage::IDD_DOCUMENT);
    for (POSITION pos = definitions.GetHeadPosition(); pos;) {
        CDefUsi* def = definitions.GetNext(pos);
        // A definition whose index names no document tool goes with its own tool.
        CTool* tool = tools.GetTool(def->tool_index);
        if (!tool)
            tool = def->GetTool();
        if (tool)
            Tool_Serialize(*tool, ar);
        def->Serialize(ar);
    }
    ar.WriteString(turning ? "</CYCLES_TOUR>\n" : "</CYCLES_POCHES>");
    // The archive is closed before the file because it still holds buffered text that has to be
    // written out.
    ar.Close();
    file.Close();
    return TRUE;
}

// Appends the file's definitions to those present. The result tells only whether the file could be
// opened: a file of the other machining kind adds nothing and still returns TRUE.
BOOL CProfils_Page_Usi::ReadLibrary(const CString& path)
{
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite)) {
        if (document)
            document->ReportFileError(path, false);
        return FALSE;
    }
    CWaitCursor wait;
    CArchive ar(&file, CArchive::load, 4096);
    CString line;
    const bool turning = IsTurning();
    bool kindOk = false;
    if (ar.ReadString(line)) {
        if (line.Find("<CYCLES_POCHES>") >= 0)
            kindOk = !turning;
        else if (line.Find("<CYCLES_TOUR>") >= 0)
            kindOk = turning;
    }
    if (kindOk) {
        CToolListPage tools(CToolListPage::IDD_DOCUMENT);
        // The last tool read and its index in the document stay valid from block to block, so
        // several definitions may follow one tool. Until a first tool is read the index is -1.
        CTool scratch;
        bool haveTool = false;
        int toolIndex = -1;
        while (ar.ReadString(line)) {
            if (line.Find("<Tool>") >= 0) {
                CMemFile block;
                // The opening tag's line has already been consumed, so the block starts just after
                // it. A block without its end tag stops the reading; the definitions read before
                // it are kept.
                if (!TakeBlock(ar, "</Tool>", block))
                    break;
                CArchive in(&block, CArchive::load);
                CTool tool;
                Tool_Serialize(tool, in);
                Tool_Copy(tool, scratch);
                toolIndex = tools.FindOrAdd(&scratch);
                haveTool = true;
            } else if (line.Find("<machining_definition>") >= 0) {
                CMemFile block;
                if (!TakeBlock(ar, "</machining_definition>", block))
                    break;
                CArchive in(&block, CArchive::load);
                auto* def = new CDefUsi;
                // The strategies and the cycle must exist before Serialize, and their kind follows
                // the page, which the header check has matched with the file.
                if (turning) {
                    def->CreateStrategies(1);
                    def->SetCycle(new CCycles_tournage(nullptr, 0, nullptr));
                } else {
                    def->CreateStrategies(0);
                    def->SetCycle(new CCycles_fraisage(nullptr, 0, nullptr, 0, 0.0));
                }
                DefUsi_SetEdited(def);
                def->Serialize(in);
                DefUsi_SetEdited(nullptr);
                // Set after Serialize, so that the index is the tool's place in this document
                // whatever the block contained.
                def->tool_index = toolIndex;
                if (haveTool && def->GetTool())
                    Tool_Copy(scratch, *def->GetTool());
                // Rows are added only if the list window exists; otherwise OnInitDialog makes them
                // when the page opens.
                if (m_List && m_List->GetSafeHwnd())
                    AppendRow(def);
                definitions.AddTail(def);
            }
        }
        if (document)
            document->UpdateToolLinks(&definitions);
    }
    ar.Close();
    file.Close();
    return TRUE;
}

void CProfils_Page_Usi::OnReadLibrary()
{
    CFileDialog dlg(TRUE, "cyc", LibraryDefaultPath(), OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_ENABLESIZING,
                    LoadStringOrRegister(266, kLibraryFilter), this);
    if (dlg.DoModal() != IDOK)
        return;
    libraryPath = dlg.GetPathName();
    ReadLibrary(libraryPath);
}

void CProfils_Page_Usi::OnSaveLibrary()
{
    // An empty list opens no dialog, so no file is chosen or written.
    if (!m_List || m_List->GetItemCount() == 0)
        return;
    CFileDialog dlg(FALSE, "cyc", LibraryDefaultPath(), OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_ENABLESIZING,
                    LoadStringOrRegister(266, kLibraryFilter), this);
    if (dlg.DoModal() != IDOK)
        return;
    libraryPath = dlg.GetPathName();
    WriteLibrary(libraryPath);
}
