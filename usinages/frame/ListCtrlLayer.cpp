/*
 * Holds the layer table as a vector of rows and mirrors it in a list control once a window exists.
 * The rows keep a fixed order that most loops rely on: rows 0 to 4 are predefined, then come the
 * user layers, the colours and the line styles. User layers are found by number through
 * m_LayerMap, which must be refilled whenever their rows move. Other modules reach the table
 * through callbacks and flags installed here. Edits change the rows first; RecomputeVisibility
 * then carries the check boxes over to the document's operations and elements.
 */
#include "frame/ListCtrlLayer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "base/CArchive.h"
#include "base/CFile.h"
#include "base/msgbox.h"
#include "cad_io/DxfColor.h"
#include "document/AppState.h"
#include "document/UsinagesDoc.h"
#include "expressions/NumberText.h"
#include "expressions/RecordReaders.h"
#include "geometry/Attributes.h"
#include "geometry/Dimension_type.h"
#include "geometry/GrElemTree.h"
#include "geometry/LayerColors.h"
#include "geometry/Layers.h"
#include "geometry/PenAndLStyles.h"
#include "geometry/Text_type.h"
#include "operations/OneUsinage.h"
#include "ui/DC.h"
#include "ui/GdiObjects.h"
#include "ui/Menu.h"
#include "ui/WinApp.h"

namespace {

CListCtrlLayer* g_List = nullptr;

// COLORREF values are 0x00BBGGRR, so 0xFFFF00 is cyan and 0x00FFFF is yellow. The order is that of
// kPredefinedNames.
constexpr COLORREF kDefaultColours[5] = {0xC8C060, 0xFFFFFF, 0x9A7BE2, 0xFFFF00, 0x00FFFF};
const char* const kPredefinedNames[5] = {"Geometrie", "Profils", "Usinages", "Déplacements entres usinages",
                                         "Cotes"};
// The index is the group id given to the control and stored in Row::group.
const char* const kGroupHeaders[4] = {"Calques prédéfinis", "Calques définis par l'utilisateur",
                                      "Couleurs utilisées dans le document",
                                      "Styles de lignes utilisés dans le document"};
constexpr COLORREF kNewLayerColour = 0xC8C060;

CString Cp(const char* utf8)
{
    return CString(Utf8ToCp1252(utf8).c_str());
}

// Null when there is no current document or it is of another class; callers test for it.
CUsinagesDoc* Doc()
{
    return dynamic_cast<CUsinagesDoc*>(GetCurrentUsinagesDoc());
}

}  // namespace

CListCtrlLayer* CListCtrlLayer::Get() { return g_List; }

// The rows must exist before the lookups are installed, since InstallLookups reads rows 0 to 4. No
// window is needed for either step.
CListCtrlLayer::CListCtrlLayer()
{
    g_List = this;
    InitRows();
    InstallLookups();
}

CListCtrlLayer::~CListCtrlLayer()
{
    // The installed callbacks hold this pointer, so they are removed with the list. If a later
    // list has taken over g_List, the callbacks are its own and stay.
    if (g_List == this) {
        g_List = nullptr;
        SetLayerNameLookup(nullptr);
        SetLayerColorLookup(nullptr);
        SetReadLayerMap(nullptr);
    }
}

void CListCtrlLayer::InitRows()
{
    m_Rows.clear();
    for (int i = 0; i < 5; ++i) {
        Row r;
        r.text = Cp(kPredefinedNames[i]);
        r.group = 0;
        // Kind 0 in the low word, the index in the high word: row 3 gets 0x00030000. These numbers
        // overlap those of the user layers, which also start at 0, so the kind has to tell them
        // apart.
        r.userValue = static_cast<DWORD>(i) << 16;
        r.checked = true;
        r.background1 = static_cast<int>(kDefaultColours[i]);
        m_Rows.push_back(r);
    }
    m_UserLayerCount = 0;
    m_ColourRowCount = 0;
    m_LayerMap.clear();
    ShowRows();
}

void CListCtrlLayer::InstallLookups()
{
    // The three callbacks read the table at each call, so a renamed or recoloured user layer needs
    // no new installation. The predefined colours and shown flags further down are copies and must
    // be pushed again when they change.
    SetLayerNameLookup([this](int layer, CString& name) {
        const int row = FindLayerRow(layer);
        if (row < 0)
            return false;
        name = m_Rows[row].text;
        return true;
    });
    SetLayerColorLookup([this](int layer, COLORREF& colour) {
        const int row = FindLayerRow(layer);
        // A background of -1 means no colour; the caller is told that nothing was found.
        if (row < 0 || m_Rows[row].background1 == -1)
            return false;
        colour = static_cast<COLORREF>(m_Rows[row].background1);
        return true;
    });
    SetReadLayerMap([this](int fileLayer) { return MapFileLayer(fileLayer); });
    for (int i = 0; i < 5 && i < GetRowCount(); ++i)
        SetPredefinedLayerColor(i, static_cast<COLORREF>(m_Rows[i].background1));
    SetGeometryLayerShown(m_Rows[0].checked);
    SetProfilesLayerShown(m_Rows[1].checked);
    SetMachiningsLayerShown(m_Rows[2].checked);
    SetLinkMovesLayerShown(m_Rows[3].checked);
    SetDimensionsLayerShown(m_Rows[4].checked);
}

void CListCtrlLayer::InsertRow(int at, const Row& r)
{
    at = std::clamp(at, 0, GetRowCount());
    m_Rows.insert(m_Rows.begin() + at, r);
    // Control items and rows share the same index, so both get the insertion at the same place.
    // Without a window the row alone is enough, as ShowRows fills the control later.
    if (m_hWnd) {
        InsertItem(at, r.text);
        ShowRow(at);
    }
}

void CListCtrlLayer::DeleteRow(int at)
{
    if (at < 0 || at >= GetRowCount())
        return;
    m_Rows.erase(m_Rows.begin() + at);
    if (m_Selected >= GetRowCount())
        m_Selected = -1;
    if (m_hWnd && at < GetItemCount())
        DeleteItem(at, FALSE);
}

void CListCtrlLayer::SetCheck(int row, bool checked)
{
    if (row < 0 || row >= GetRowCount())
        return;
    m_Rows[row].checked = checked;
    // A predefined row also drives a shown flag outside the list, hence the new push. The visible
    // flags of the document's elements do not change until RecomputeVisibility runs.
    if (row < 5)
        InstallLookups();
    ShowRow(row);
}

void CListCtrlLayer::SetRowText(int row, const CString& text)
{
    if (row >= 0 && row < GetRowCount()) {
        m_Rows[row].text = text;
        ShowRow(row);
    }
}

void CListCtrlLayer::SetLayerColour(int row, COLORREF colour)
{
    if (row < 0 || row >= GetRowCount())
        return;
    m_Rows[row].background1 = static_cast<int>(colour);
    if (row < 5)
        SetPredefinedLayerColor(row, colour);
    ShowRow(row);
}

// ---------------------------------------------------------------------------------------------
// Queries

int CListCtrlLayer::FindUserLayer(const CString& name) const
{
    // Relies on the user rows standing together from row 5: the first row of another kind ends the
    // search. The result is the layer number, not the row index.
    for (int i = 5; i < GetRowCount() && KindOf(m_Rows[i]) == KIND_USER; ++i)
        if (m_Rows[i].text == name)
            return NumberOf(m_Rows[i]);
    return -1;
}

// The map holds user layers alone, so a predefined layer is not found here. It is valid until user
// rows are added, removed or moved.
int CListCtrlLayer::FindLayerRow(int number) const
{
    auto it = m_LayerMap.find(number);
    return it == m_LayerMap.end() ? -1 : it->second;
}

void CListCtrlLayer::GetLayerName(int number, CString& out) const
{
    out.Empty();
    if (number == -1)
        return;
    const int row = FindLayerRow(number);
    if (row >= 0)
        out = m_Rows[row].text;
}

int CListCtrlLayer::GetUserLayerNumber(int index) const
{
    if (index < 0 || 5 + index >= GetRowCount())
        return -1;
    return NumberOf(m_Rows[5 + index]);
}

// Number -1, an unknown number and a layer without a colour all take the colour of row 0.
COLORREF CListCtrlLayer::GetLayerColor(int number) const
{
    const int row = number == -1 ? -1 : FindLayerRow(number);
    if (row < 0 || m_Rows[row].background1 == -1)
        return static_cast<COLORREF>(m_Rows[0].background1);
    return static_cast<COLORREF>(m_Rows[row].background1);
}

// An object is hidden as soon as one unchecked row matches it: its layer, its colour or its line
// style. For example, an element on a checked layer still disappears when the row of its colour is
// unchecked.
bool CListCtrlLayer::IsAttributesShown(const CAttributes& a, bool isOperation) const
{
    const int layer = a.GetLayer();
    int row = -1;
    if (layer >= 0) {
        row = FindLayerRow(layer);
        if (row >= 0 && !m_Rows[row].checked)
            return false;
    }
    // The colour to test is the object's own, or else its layer's. Without a layer an element
    // takes the colour of row 0, while an operation keeps -1 and skips the colour rows.
    int colour = a.GetColor();
    if (colour == -1) {
        if (layer != -1)
            colour = row >= 0 ? m_Rows[row].background1 : -1;
        else
            colour = isOperation ? -1 : m_Rows[0].background1;
    }
    const int firstColour = 5 + m_UserLayerCount;
    if (colour != -1) {
        for (int i = firstColour; i < GetRowCount() && KindOf(m_Rows[i]) == KIND_COLOUR; ++i)
            if (!m_Rows[i].checked && m_Rows[i].background0 == colour)
                return false;
    }
    // Style -1 counts as style 0, as it does when the style rows are built. The rows left after
    // the colour block are the style rows.
    const int style = a.GetLineStyle() == -1 ? 0 : a.GetLineStyle();
    for (int i = firstColour + m_ColourRowCount; i < GetRowCount(); ++i)
        if (!m_Rows[i].checked && NumberOf(m_Rows[i]) == style)
            return false;
    return true;
}

// ---------------------------------------------------------------------------------------------
// User layers

void CListCtrlLayer::ClearUserLayers()
{
    // Going backwards keeps the indexes of the rows still to be visited unchanged by a deletion.
    for (int i = GetRowCount() - 1; i >= 5; --i)
        if (KindOf(m_Rows[i]) == KIND_USER)
            DeleteRow(i);
    m_UserLayerCount = 0;
    RebuildLayerRowMap();
}

// Besides refilling the map, this ends the reading mode, after which MapFileLayer returns numbers
// unchanged. It must therefore not run in the middle of a load, and AddUserLayer refills the map
// by itself.
void CListCtrlLayer::RebuildLayerRowMap()
{
    m_LayerMap.clear();
    for (int i = 5; i < GetRowCount() && KindOf(m_Rows[i]) == KIND_USER; ++i)
        m_LayerMap[NumberOf(m_Rows[i])] = i;
    // The reading of a file is over: its numbers are the document's now.
    m_Reading = false;
    m_ReadMap.clear();
}

// Gives the lowest unused number: 0, 1, 3 gives 2, because position 2 holds 3; 0, 1, 2 gives 3; no
// user layer gives 0. The number has to fit the high 16 bits of userValue.
int CListCtrlLayer::NextFreeLayerNumber() const
{
    std::vector<int> numbers;
    for (int i = 5; i < GetRowCount() && KindOf(m_Rows[i]) == KIND_USER; ++i)
        numbers.push_back(NumberOf(m_Rows[i]));
    std::sort(numbers.begin(), numbers.end());
    for (size_t i = 0; i < numbers.size(); ++i)
        if (numbers[i] != static_cast<int>(i))
            return static_cast<int>(i);
    return numbers.empty() ? 0 : numbers.back() + 1;
}

// Returns true when a row was added, but records where fileNumber leads in all cases. If the file
// declares layer 4 under a name that the table already has as number 1, entities of file layer 4
// go to layer 1, and the existing colour and check state stay.
bool CListCtrlLayer::AddUserLayer(const CString& name, int colour, int status, int fileNumber)
{
    for (int i = 5; i < GetRowCount() && KindOf(m_Rows[i]) == KIND_USER; ++i) {
        if (m_Rows[i].text == name) {
            m_ReadMap[fileNumber] = NumberOf(m_Rows[i]);
            return false;
        }
    }
    // Name "0" gets no row: its file number leads to -1, which stands for no layer.
    if (name == "0") {
        m_ReadMap[fileNumber] = -1;
        return false;
    }
    const int number = NextFreeLayerNumber();
    Row r;
    r.text = name;
    r.group = 1;
    r.userValue = (static_cast<DWORD>(number) << 16) | KIND_USER;
    r.checked = status != 0;
    r.background1 = colour;
    // The new row goes right after the last user row and before the colours, which keeps the user
    // block in one piece.
    const int at = 5 + m_UserLayerCount;
    InsertRow(at, r);
    ++m_UserLayerCount;
    m_ReadMap[fileNumber] = number;
    // Rows below the user rows moved down: the row map follows.
    m_LayerMap.clear();
    for (int i = 5; i < GetRowCount() && KindOf(m_Rows[i]) == KIND_USER; ++i)
        m_LayerMap[NumberOf(m_Rows[i])] = i;
    return true;
}

int CListCtrlLayer::MapFileLayer(int fileNumber) const
{
    // Outside a load the numbers are already the document's and pass through.
    if (!m_Reading)
        return fileNumber;
    auto it = m_ReadMap.find(fileNumber);
    return it == m_ReadMap.end() ? -1 : it->second;
}

void CListCtrlLayer::SerializeLayers(CArchive& ar)
{
    CString line;
    if (ar.IsStoring()) {
        ar.WriteString("<Layers_Definitions>\n");
        ar.WriteString(" <VERSION = \"1.0\" />\n");
        for (int i = 5; i < 5 + m_UserLayerCount && i < GetRowCount(); ++i) {
            const Row& r = m_Rows[i];
            CString name = r.text;
            // The name is written between quotes, so a quote inside it would cut the field short.
            // It is stored as character 3 and turned back on reading.
            name.Replace('"', '\x03');
            line.Format(" <NAME = \"%s\", COLOR=\"%d\", STATUS=\"%d\", NB=\"%d\" />\n", name.GetString(), r.background1,
                        r.checked ? 1 : 0, NumberOf(r));
            ar.WriteString(line);
        }
        ar.WriteString("</Layers_Definitions>\n");
        return;
    }
    // This call switches the reading mode off, so it has to come before the mode is switched on.
    RebuildLayerRowMap();
    // The mode stays on after this method returns, so that layer numbers read later from the same
    // file are still translated. RebuildLayerRowMap ends it.
    m_Reading = true;
    m_ReadMap.clear();
    CString values[4];
    // Stops at the closing tag, or at the end of the archive if the tag is absent. Lines other
    // than VERSION and NAME are passed over.
    while (ar.ReadString(line)) {
        if (line.Find("</Layers_Definitions>") >= 0)
            break;
        const char* p = line.GetString();
        while (*p == ' ' || *p == '\t')
            ++p;
        if (std::strncmp(p, "<VERSION", 8) == 0) {
            double version = 1.0;
            Read_Double(line, version);
            continue;
        }
        if (std::strncmp(p, "<NAME", 5) != 0)
            continue;
        CString read[4];
        // The quoted values come in the order they were written: name, colour, status, number.
        const int n = Read_Quoted_List(line, read);
        for (int i = 0; i < n && i < 4; ++i)
            values[i] = read[i];
        CString name = values[0];
        name.Replace('\x03', '"');
        AddUserLayer(name, CAtoi(values[1].GetString()), CAtoi(values[2].GetString()),
                     CAtoi(values[3].GetString()));
    }
}

bool CListCtrlLayer::WriteDxfLayers(FILE* file) const
{
    WriteDxfTableHead(file, "LAYER", "2", m_UserLayerCount + 1);
    for (int i = 5; i < 5 + m_UserLayerCount && i < GetRowCount(); ++i) {
        const Row& r = m_Rows[i];
        WriteDxfTableRecordHead(file, "LAYER", "AcDbLayerTableRecord");
        // In DXF, group 2 is the name, 70 the flags and 62 a colour number, which is why the RGB
        // value is converted.
        std::fprintf(file, "2\n%s\n70\n0\n62\n%d\n", r.text.GetString(),
                     RgbToDxfColor(static_cast<COLORREF>(r.background1)));
    }
    std::fprintf(file, "0\nENDTAB\n");
    return true;
}

// ---------------------------------------------------------------------------------------------
// Commands

void CListCtrlLayer::AddLayer()
{
    CString name;
    // The search starts after the layer count and goes on past names in use: with layers "1" and
    // "3" it tries "3", then takes "4". The layer number is chosen separately, so name and number
    // may differ.
    for (int n = m_UserLayerCount + 1;; ++n) {
        name.Format("%d", n);
        if (FindUserLayer(name) == -1)
            break;
    }
    const int number = NextFreeLayerNumber();
    Row r;
    r.text = name;
    r.group = 1;
    r.userValue = (static_cast<DWORD>(number) << 16) | KIND_USER;
    r.checked = true;
    r.background1 = static_cast<int>(kNewLayerColour);
    InsertRow(5 + m_UserLayerCount, r);
    ++m_UserLayerCount;
    RebuildLayerRowMap();
}

void CListCtrlLayer::DeleteSelectedLayer()
{
    const int row = m_Selected;
    // Predefined, colour and style rows, and an empty selection, are refused here.
    if (row < 5 || row >= 5 + m_UserLayerCount)
        return;
    const int answer = AfxMessageBox(Cp("Souhaitez-vous aussi detruire les entités présente sur le calque ? "
                                        "(Attention cette action ne peut pas être annulée)"),
                                     MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer != IDYES && answer != IDNO)
        return;
    // Taken now because the row is gone by the time the document has been dealt with. Yes removes
    // the layer's entities, No detaches them from the layer, and any other answer has already
    // left.
    const int number = NumberOf(m_Rows[row]);
    if (CUsinagesDoc* doc = Doc()) {
        if (answer == IDYES)
            doc->DeleteLayerEntities(number);
        else
            doc->DetachLayerEntities(number);
    }
    DeleteRow(row);
    m_Selected = -1;
    --m_UserLayerCount;
    // The map must match the shifted rows before the visibility pass, which finds each layer's
    // check box through it.
    RebuildLayerRowMap();
    RecomputeVisibility();
}

void CListCtrlLayer::SetSelectedAsCurrentLayer()
{
    const int row = m_Selected;
    if (row < 5 || row >= GetRowCount() || KindOf(m_Rows[row]) != KIND_USER)
        return;
    if (CUsinagesDoc* doc = Doc())
        doc->m_CurrentAttributes.SetLayer(NumberOf(m_Rows[row]));
}

void CListCtrlLayer::SetSelectedAsCurrentColour()
{
    const int row = m_Selected;
    if (row < 5 + m_UserLayerCount || row >= GetRowCount() || KindOf(m_Rows[row]) != KIND_COLOUR)
        return;
    // Colour rows keep their colour in column 0, while layer rows keep theirs in column 1.
    const WPARAM c = static_cast<WPARAM>(m_Rows[row].background0);
    if (CWnd* main = AfxGetMainWnd())
        main->SendMessage(2028, c, static_cast<LPARAM>(c));
}

void CListCtrlLayer::UpdateColoursAndStyles()
{
    // The colour and style rows are dropped from the end and built anew from the document. New
    // rows start checked, so a colour or style that was unchecked comes back as shown at the next
    // visibility pass.
    while (GetRowCount() > 5 && KindOf(m_Rows.back()) > KIND_USER)
        DeleteRow(GetRowCount() - 1);
    m_ColourRowCount = 0;
    CUsinagesDoc* doc = Doc();
    auto add = [this, doc](const CAttributes& a) {
        // An object without a colour of its own is listed under its layer's colour, and several
        // objects of the same colour share one row.
        int colour = a.GetColor();
        if (colour == -1)
            colour = static_cast<int>(GetLayerColor(a.GetLayer()));
        bool found = false;
        for (int i = 5 + m_UserLayerCount; i < GetRowCount() && KindOf(m_Rows[i]) == KIND_COLOUR && !found; ++i)
            found = m_Rows[i].background0 == colour;
        if (!found) {
            Row r;
            r.group = 2;
            r.userValue = KIND_COLOUR;
            r.background0 = colour;
            InsertRow(5 + m_UserLayerCount, r);
            // The count must grow before the style search below, which uses it to find where the
            // style rows begin.
            ++m_ColourRowCount;
        }
        const int style = a.GetLineStyle() == -1 ? 0 : a.GetLineStyle();
        found = false;
        for (int i = 5 + m_UserLayerCount + m_ColourRowCount; i < GetRowCount() && !found; ++i)
            found = NumberOf(m_Rows[i]) == style;
        if (!found) {
            Row r;
            r.group = 3;
            r.userValue = (static_cast<DWORD>(style) << 16) | KIND_STYLE;
            CString name, definition;
            // A zero result from GetStyle is taken as success; otherwise the row keeps an empty
            // text and is identified by its number.
            if (doc && !doc->GetLineStyles().GetStyle(style, name, definition))
                r.text = name + " " + definition;
            InsertRow(5 + m_UserLayerCount + m_ColourRowCount, r);
        }
    };
    if (doc) {
        for (POSITION pos = doc->m_Usinages.GetHeadPosition(); pos;) {
            COneUsinage* op = doc->m_Usinages.GetNext(pos);
            if (!op->geometry)
                continue;
            // A machinable operation counts with its own attributes; for the others each element
            // of the geometry is taken.
            if (op->machinable) {
                add(op->attributes);
                continue;
            }
            for (POSITION e = op->geometry->GetHeadPosition(); e;)
                add(op->geometry->GetNext(e)->GetAttributes());
        }
    }
    // Colour rows in ascending COLORREF order: only the column-0 values change places.
    const int first = 5 + m_UserLayerCount;
    // Swapping the colour value is enough because these new rows are alike in everything else.
    // Blue is the highest byte, so pure red 0x0000FF comes before green 0x00FF00, and blue
    // 0xFF0000 comes last.
    for (int i = first; i < first + m_ColourRowCount; ++i)
        for (int j = i + 1; j < first + m_ColourRowCount; ++j)
            if (static_cast<unsigned>(m_Rows[j].background0) < static_cast<unsigned>(m_Rows[i].background0))
                std::swap(m_Rows[i].background0, m_Rows[j].background0);
    for (int i = first; i < first + m_ColourRowCount; ++i)
        ShowRow(i);
}

bool CListCtrlLayer::SaveConfig()
{
    if (AfxMessageBox(Cp("Etes vous sur de vouloir remplacer la configuration par defaut (layers.ini) ?"),
                      MB_YESNOCANCEL | MB_ICONQUESTION) != IDYES)
        return false;
    // The text goes to "layers.ini.tmp" and takes the real name after every step has succeeded, so
    // a failed write leaves the previous file as it was.
    const CString path = MivoSettings().systemFilesFolder + "/conf/layers.ini";
    const CString tmp = path + ".tmp";
    CFile file;
    bool ok = file.Open(tmp, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary) != FALSE;
    if (ok) {
        // With bNoFlushOnDelete the destructor does not write out the buffer, so the explicit
        // Close below is what completes the file and reports a failure.
        CArchive ar(&file, CArchive::store | CArchive::bNoFlushOnDelete, 4096);
        SerializeLayers(ar);
        ok = ar.Close() != FALSE;
        // The call stands before "&& ok" so that it runs even after an earlier failure; the file
        // is closed in both cases.
        ok = file.Flush() && ok;
        ok = file.Close() && ok;
        ok = ok && CFile::Rename(tmp, path);
        if (!ok)
            CFile::Remove(tmp);
    }
    if (!ok) {
        CString text;
        text.Format(Cp("Le fichier %s n'a pas pu être écrit.").GetString(), path.GetString());
        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    AfxMessageBox(Cp("Fichier layers.ini mis à jour"), MB_OK | MB_ICONINFORMATION);
    return true;
}

void CListCtrlLayer::OnCellEdited(int row, int column)
{
    if (row < 0 || row >= GetRowCount())
        return;
    // The edited value, from the window's cell.
    if (m_hWnd && row < GetItemCount()) {
        // Column 0 brings back the name and column 1 the colour. A cell background of -1 means no
        // colour and leaves the row's colour alone.
        if (column == 0)
            m_Rows[row].text = GetItemText(row, 0);
        else if (column == 1 && GetCellColors(row, 1).background != static_cast<COLORREF>(-1))
            m_Rows[row].background1 = static_cast<int>(GetCellColors(row, 1).background);
    }
    if (column == 1 && row < 5)
        SetPredefinedLayerColor(row, static_cast<COLORREF>(m_Rows[row].background1));
    if (column == 0 && KindOf(m_Rows[row]) == KIND_USER) {
        bool clash = true;
        // Layers are looked up by name, so two user layers must not share one. An underscore is
        // added until the name is free, and the scan restarts each time: "A" beside "A" and "A_"
        // ends as "A__".
        while (clash) {
            clash = false;
            for (int i = 5; i < GetRowCount() && KindOf(m_Rows[i]) == KIND_USER; ++i)
                if (i != row && m_Rows[i].text == m_Rows[row].text) {
                    m_Rows[row].text += "_";
                    clash = true;
                    break;
                }
        }
        ShowRow(row);
    }
    if (CUsinagesDoc* doc = Doc())
        doc->UpdateAllViews(nullptr);
}

void CListCtrlLayer::RecomputeVisibility()
{
    // The predefined shown flags are pushed before the document is tested, so they are current
    // even when there is none.
    InstallLookups();
    CUsinagesDoc* doc = Doc();
    if (!doc)
        return;
    for (POSITION pos = doc->m_Usinages.GetHeadPosition(); pos;) {
        COneUsinage* op = doc->m_Usinages.GetNext(pos);
        // A machinable operation carries one visible flag for the whole; its elements are not
        // visited.
        if (op->machinable) {
            op->attributes.SetVisible(IsAttributesShown(op->attributes, true));
            continue;
        }
        if (!op->geometry)
            continue;
        for (POSITION e = op->geometry->GetHeadPosition(); e;) {
            CGraphicElem* elem = op->geometry->GetNext(e);
            const BYTE type = elem->GetType();
            // Types 10 and 14 follow the check box of the "Cotes" row alone; their own layer,
            // colour and style are not consulted.
            const bool shown = (type == 10 || type == 14) ? m_Rows[4].checked
                                                          : IsAttributesShown(elem->GetAttributes(), false);
            elem->GetAttributes().SetVisible(shown);
        }
    }
    if (COneUsinage* pool = doc->GetGeomPool())
        pool->CollectSelected();
    doc->UpdateAllViews(nullptr);
}

// ---------------------------------------------------------------------------------------------
// The window: the extended list shows the rows; its edits come back into them.

BOOL CListCtrlLayer::CreateList(CWnd* parent, const RECT& rect, UINT id)
{
    if (!Create(WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_SHOWSELALWAYS | LVS_SINGLESEL, rect, parent, id))
        return FALSE;
    ModifyStyle(LVS_TYPEMASK, LVS_REPORT);
    SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES);
    InsertColumn(0, Cp("Nom"), LVCFMT_LEFT, 200);
    InsertColumn(1, Cp("Couleur"), LVCFMT_LEFT, 60);
    // The groups have to exist before ShowRows assigns items to them.
    EnableGroupView(TRUE);
    for (int g = 0; g < 4; ++g) {
        const CString header = Cp(kGroupHeaders[g]);
        LVGROUP group{};
        group.cbSize = sizeof group;
        group.mask = LVGF_HEADER | LVGF_GROUPID;
        group.pszHeader = const_cast<LPTSTR>(header.GetString());
        group.iGroupId = g;
        InsertGroup(-1, &group);
    }
    ShowRows();
    return TRUE;
}

void CListCtrlLayer::ShowRow(int i)
{
    // Callers may pass a row while there is no window, or before its item is inserted; the call
    // then does nothing.
    if (!m_hWnd || i < 0 || i >= GetRowCount() || i >= GetItemCount())
        return;
    const Row& r = m_Rows[i];
    const int kind = KindOf(r);
    SetItemText(i, 0, r.text);
    SetItemText(i, 1, "");
    SetItemUserData(i, r.userValue);
    SetItemGroup(i, r.group);
    SetItemCheck(i, r.checked);
    const COLORREF none = static_cast<COLORREF>(-1);
    // The name can be edited in user rows, and the colour in predefined and user rows. Colour and
    // style rows have no editor, as they are derived from the document.
    CListCellInfo c0{none, r.background0 == -1 ? none : static_cast<COLORREF>(r.background0),
                     static_cast<BYTE>(kind == KIND_USER ? kEditorText : kEditorNone), ""};
    CListCellInfo c1{none, r.background1 == -1 ? none : static_cast<COLORREF>(r.background1),
                     static_cast<BYTE>(kind <= KIND_USER ? kEditorColour : kEditorNone), ""};
    SetCellColors(i, 0, c0);
    SetCellColors(i, 1, c1);
}

void CListCtrlLayer::ShowRows()
{
    if (!m_hWnd)
        return;
    DeleteItems(1);
    for (int i = 0; i < GetRowCount(); ++i) {
        InsertItem(i, m_Rows[i].text);
        ShowRow(i);
    }
    // Emptying the control drops its selection, so the remembered row is selected again.
    if (m_Selected >= 0 && m_Selected < GetItemCount())
        SetItemState(m_Selected, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

void CListCtrlLayer::OnCheckChanged(int row)
{
    if (m_hWnd && row >= 0 && row < GetRowCount() && row < GetItemCount()) {
        // The control's box is the newer state here and is copied into the row before the
        // visibility pass reads it.
        m_Rows[row].checked = GetCheck(row) != FALSE;
        if (row < 5)
            InstallLookups();
    }
    RecomputeVisibility();
}

void CListCtrlLayer::OnRButtonDown(UINT flags, CPoint p)
{
    CListCtrlEx::OnRButtonDown(flags, p);
    const int row = HitTest(p);
    // The menu commands work on m_Selected, so the row under the pointer is selected first.
    // Outside the rows it becomes -1, and the entries that need a user or colour row are greyed.
    m_Selected = row;
    const int kind = row >= 0 ? KindOf(m_Rows[row]) : -1;
    CMenu menu;
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_STRING, ID_LAYER_ADD, "Ajouter Calque");
    menu.AppendMenu(MF_STRING | (kind == KIND_USER ? 0 : MF_GRAYED), ID_LAYER_DELETE, "Detruire Calque");
    menu.AppendMenu(MF_STRING | (kind == KIND_USER ? 0 : MF_GRAYED), ID_LAYER_SET_CURRENT,
                    "Choisir comme calque courant");
    menu.AppendMenu(MF_STRING | (kind == KIND_COLOUR ? 0 : MF_GRAYED), ID_LAYER_SET_COLOUR,
                    "Choisir comme couleur courante");
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_STRING, ID_LAYER_UPDATE_COLOURS, Cp("Mise à jour Couleurs et Styles"));
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_STRING, ID_LAYER_SAVE_CONFIG, "Sauver Config Calques");
    CPoint screen = p;
    ClientToScreen(&screen);
    // TPM_RETURNCMD makes the call return the chosen id instead of sending a command, and 0 when
    // the menu is dismissed, which falls to the default case. The position must be in screen
    // coordinates.
    const UINT chosen = static_cast<UINT>(menu.TrackPopupMenu(TPM_RETURNCMD | TPM_RIGHTBUTTON, screen.x, screen.y, this));
    switch (chosen) {
    case ID_LAYER_ADD: AddLayer(); break;
    case ID_LAYER_DELETE: DeleteSelectedLayer(); break;
    case ID_LAYER_SET_CURRENT: SetSelectedAsCurrentLayer(); break;
    case ID_LAYER_SET_COLOUR: SetSelectedAsCurrentColour(); break;
    case ID_LAYER_UPDATE_COLOURS: UpdateColoursAndStyles(); break;
    case ID_LAYER_SAVE_CONFIG: SaveConfig(); break;
    default: break;
    }
}

void CListCtrlLayer::RegisterHandlers(CHandlerTable& table)
{
    CListCtrlEx::RegisterHandlers(table);
    // This command can also arrive as a message from outside the context menu; the other entries
    // are run directly by the switch above.
    table.OnCommand(ID_LAYER_UPDATE_COLOURS, [this] { UpdateColoursAndStyles(); });
}
