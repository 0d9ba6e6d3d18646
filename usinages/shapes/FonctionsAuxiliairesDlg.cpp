// The auxiliary-functions record: its list, its library file and its lines in the document.
#include "shapes/FonctionsAuxiliairesDlg.h"

#include <cstring>

#include "base/CArchive.h"
#include "base/CFile.h"
#include "tools/DefUsi.h"
#include "tools/FctAuxDefUsi.h"
#include "tools/MachiningDocument.h"
#include "ui/ListCtrl.h"

CFonctionsAuxiliairesDlg::CFonctionsAuxiliairesDlg(CWnd* parent)
    : CUsiDialog(IDD, parent), m_Comment("Fonctions Auxiliaires")
{
}

CFonctionsAuxiliairesDlg::~CFonctionsAuxiliairesDlg()
{
    // RemoveRow moves a definition from one list to the other, so each is deleted once here.
    for (CDefUsiList* list : {&m_DefUsiList, &m_Removed})
        while (!list->IsEmpty())
            delete list->RemoveHead();
}

CFonctionsAuxiliairesDlg& CFonctionsAuxiliairesDlg::CopyParams(const CFonctionsAuxiliairesDlg& other)
{
    if (&other != this) {
        m_Comment = other.m_Comment;
        CUsiDialog::CopyParams(other);
    }
    return *this;
}

CFctAuxDefUsi* CFonctionsAuxiliairesDlg::GetAt(int i) const
{
    // The range test makes -1 a valid question, answered with null; NewFunction relies on this for
    // an empty list. The cast also gives null for a definition of another class, so callers test
    // the result.
    if (i < 0 || i >= m_DefUsiList.GetCount())
        return nullptr;
    return dynamic_cast<CFctAuxDefUsi*>(m_DefUsiList.GetAt(m_DefUsiList.FindIndex(i)));
}

CString CFonctionsAuxiliairesDlg::RowKind(int i) const
{
    CFctAuxDefUsi* def = GetAt(i);
    CCycleFctAuxiliaire* page = def ? def->GetPage() : nullptr;
    return page ? CCycleFctAuxiliaire::KindName(page->kind) : CString();
}

CString CFonctionsAuxiliairesDlg::RowSummary(int i) const
{
    CFctAuxDefUsi* def = GetAt(i);
    CCycleFctAuxiliaire* page = def ? def->GetPage() : nullptr;
    return page ? page->summary : CString();
}

// The page is attached before the defaults are copied. With an empty list, or a last definition
// without a page, the new page keeps its own initial values.
CFctAuxDefUsi* CFonctionsAuxiliairesDlg::NewFunction() const
{
    auto* def = new CFctAuxDefUsi;
    auto* page = new CCycleFctAuxiliaire;
    def->SetCycle(page);
    if (CFctAuxDefUsi* last = GetAt(GetCount() - 1))
        if (CCycleFctAuxiliaire* from = last->GetPage()) {
            page->kind = from->kind;
            page->feedUnit = from->feedUnit;
            page->feed = from->feed;
            page->spindleSpeed = from->spindleSpeed;
        }
    return def;
}

void CFonctionsAuxiliairesDlg::Append(CFctAuxDefUsi* def)
{
    if (def)
        m_DefUsiList.AddTail(def);
}

bool CFonctionsAuxiliairesDlg::CopyRow(int i)
{
    CFctAuxDefUsi* def = GetAt(i);
    if (!def)
        return false;
    // The clone goes to the end of the list, not behind row i.
    m_DefUsiList.AddTail(def->Clone());
    return true;
}

bool CFonctionsAuxiliairesDlg::RemoveRow(int i)
{
    if (i < 0 || i >= m_DefUsiList.GetCount())
        return false;
    // The entry is handled through its base pointer, so this also works for a row where GetAt
    // gives null.
    POSITION pos = m_DefUsiList.FindIndex(i);
    m_Removed.AddTail(m_DefUsiList.GetAt(pos));
    m_DefUsiList.RemoveAt(pos);
    return true;
}

std::vector<CFctAuxDefUsi*> CFonctionsAuxiliairesDlg::TakeRemoved()
{
    // Emptying m_Removed is what hands over ownership: the destructor no longer finds these
    // definitions.
    std::vector<CFctAuxDefUsi*> out;
    while (!m_Removed.IsEmpty())
        out.push_back(static_cast<CFctAuxDefUsi*>(m_Removed.RemoveHead()));
    return out;
}

int CFonctionsAuxiliairesDlg::MoveUp(int i)
{
    if (i <= 0 || i >= m_DefUsiList.GetCount())
        return i;
    // The two list nodes stay in place and only their pointers are exchanged. For i = 2 the
    // definitions of rows 1 and 2 change places and the result is 1, the row to select next.
    POSITION a = m_DefUsiList.FindIndex(i - 1), b = m_DefUsiList.FindIndex(i);
    CDefUsi* t = m_DefUsiList.GetAt(a);
    m_DefUsiList.SetAt(a, m_DefUsiList.GetAt(b));
    m_DefUsiList.SetAt(b, t);
    return i - 1;
}

int CFonctionsAuxiliairesDlg::MoveDown(int i)
{
    if (i < 0 || i + 1 >= m_DefUsiList.GetCount())
        return i;
    // Moving row i down is moving row i + 1 up. MoveUp returns i when that exchange took place,
    // and the definition that was at i is then at i + 1.
    return MoveUp(i + 1) == i ? i + 1 : i;
}

void CFonctionsAuxiliairesDlg::SaveLibrary(CArchive& ar) const
{
    ar.WriteString("<FCT_AUXILIAIRES>\n");
    for (POSITION pos = m_DefUsiList.GetHeadPosition(); pos;)
        m_DefUsiList.GetNext(pos)->Serialize(ar);
    ar.WriteString("</FCT_AUXILIAIRES>");
}

int CFonctionsAuxiliairesDlg::LoadLibrary(CArchive& ar)
{
    CString line;
    if (!ar.ReadString(line) || line.Find("<FCT_AUXILIAIRES>") < 0)
        return 0;
    int added = 0;
    // Each opening tag starts one definition, whose Serialize reads on from the line after it.
    // Lines without that tag, the closing one of the library included, are skipped, and the loop
    // runs to the end of the archive.
    while (ar.ReadString(line)) {
        if (line.Find("<machining_definition>") < 0)
            continue;
        auto* def = new CFctAuxDefUsi;
        def->SetCycle(new CCycleFctAuxiliaire);
        // The definition is registered as the edited one only while it reads itself; clearing it
        // afterwards leaves no pointer to it behind. Its page is already attached at this point.
        DefUsi_SetEdited(def);
        def->Serialize(ar);
        DefUsi_SetEdited(nullptr);
        m_DefUsiList.AddTail(def);
        ++added;
    }
    return added;
}

bool CFonctionsAuxiliairesDlg::ReadLibraryFile(const char* path)
{
    // The path is remembered even if the open fails, with null stored as an empty path.
    m_LibraryPath = path ? path : "";
    CFile file;
    if (!file.Open(m_LibraryPath.GetString(), CFile::modeRead | CFile::shareDenyWrite)) {
        if (CMachiningDocument* doc = GetMachiningDocument())
            doc->ReportFileError(m_LibraryPath.GetString(), false);
        return false;
    }
    {
        // The block ends the archive's life before the file under it is closed. The number of
        // functions is not passed on: true means that the file was opened, even if it added none.
        CArchive ar(&file, CArchive::load);
        LoadLibrary(ar);
        ar.Close();
    }
    file.Close();
    return true;
}

bool CFonctionsAuxiliairesDlg::WriteLibraryFile(const char* path) const
{
    CFile file;
    if (!file.Open(path ? path : "", CFile::modeCreate | CFile::modeReadWrite | CFile::shareExclusive)) {
        if (CMachiningDocument* doc = GetMachiningDocument())
            doc->ReportFileError(path ? path : "", true);
        return false;
    }
    // Buffered text may reach the disk only when the archive or file closes, so both results
    // count. Both closes run before either is tested, so a failed archive close still closes the
    // file.
    BOOL written = TRUE;
    {
        CArchive ar(&file, CArchive::store);
        SaveLibrary(ar);
        written = ar.Close();
    }
    const BOOL closed = file.Close();
    if (!written || !closed) {
        if (CMachiningDocument* doc = GetMachiningDocument())
            doc->ReportFileError(path ? path : "", true);
        return false;
    }
    return true;
}

void CFonctionsAuxiliairesDlg::Serialize(CArchive& ar)
{
    CUsiDialog::Serialize(ar);
    if (ar.IsStoring())
        ar.WriteString(" <COMMENT VALUE = \"" + m_Comment + "\" />\n");
}
