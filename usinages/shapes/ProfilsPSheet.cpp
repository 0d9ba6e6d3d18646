/*
 * Builds the pages of a profile's property sheet from a plug-in path, copies one sheet's values to
 * another, and stores them as a text block. The path decides the geometry page: the default page,
 * a built-in shape, or a page made by a loaded library. On reading, the DLL NAME line sets the
 * path and rebuilds the pages, and the lines after it fill the new page, so that line has to come
 * first. A page's own lines are left to its virtual Serialize; when the library is missing they
 * are held as text in keptSpecifics and written back.
 */
#include "shapes/ProfilsPSheet.h"

#include <algorithm>

#include <cstring>

#include "base/CArchive.h"
#include "base/dynlib.h"
#include "base/msgbox.h"
#include "base/filesys.h"
#include "base/strtable.h"
#include "expressions/ParamLine.h"
#include "expressions/RecordReaders.h"
#include "geometry/GraphicElem.h"
#include "shapes/ProfilsUserElement.h"
#include "ui/ListCtrl.h"
#include "shapes/ShapePages.h"

namespace {

constexpr UINT IDS_SHEET_CAPTION = 106;
constexpr UINT IDS_BUILT_PROFILE = 250;
constexpr UINT IDS_CANNOT_OPEN = 111;

CString Text(UINT id, const char* utf8)
{
    return LoadStringOrRegister(id, utf8);
}

}  // namespace

CGeomPage::CGeomPage() = default;

CGeomPage::CGeomPage(UINT templateId) : CPropertyPage(templateId)
{
    a.SetValue(0.0);
    d.SetValue(0.0);
    x.SetValue(0.0);
    y.SetValue(0.0);
    z.SetValue(0.0);
}

CGeomPage::~CGeomPage() = default;

// Takes over the values alone: originCombo belongs to the page's window and pickTarget to a pick
// in progress, so both stay as they are.
void CGeomPage::CopyParams(const CGeomPage& o)
{
    name = o.name;
    a = o.a;
    d = o.d;
    x = o.x;
    y = o.y;
    z = o.z;
    originName = o.originName;
    machType = o.machType;
    dispCyl = o.dispCyl;
    overlapMode = o.overlapMode;
}

void CGeomPage::Serialize(CArchive&) {}

// The first argument is ignored: the sheet passes 106, yet the dialog template is IDD, 107.
CProfils_Page_Geom_err::CProfils_Page_Geom_err(int, CPtrList* list) : CGeomPage(IDD), elements(list)
{
    name = Text(IDS_BUILT_PROFILE, "Profil Construit");
    machType = 0;
    dispCyl = 1;
}

// Copies the shared values from any geometry page, and the rest when the other page is of this
// class too. Of the element list just the pointer is taken.
void CProfils_Page_Geom_err::CopyVars(const CGeomPage& other)
{
    CopyParams(other);
    if (auto* o = dynamic_cast<const CProfils_Page_Geom_err*>(&other)) {
        elements = o->elements;
        message = o->message;
        swept = o->swept;
    }
}

CProfils_Page_Usi::CProfils_Page_Usi() : CPropertyPage(IDD) {}

// The definitions belong to the machinings made on them.
CProfils_Page_Usi::~CProfils_Page_Usi()
{
    definitions.RemoveAll();
    // The list's window has to go before its object. Without a window there is nothing to destroy,
    // and deleting a null pointer does nothing.
    if (m_List && m_List->GetSafeHwnd())
        m_List->DestroyWindow();
    delete m_List;
}

CProfils_PSheet::CProfils_PSheet(CWnd* parent, const CString& path)
    : CPropertySheet(Text(IDS_SHEET_CAPTION, "Définition de contours Utilisateurs").GetString(), parent, 0),
      pluginPath(path)
{
    BuildPages();
}

CProfils_PSheet::~CProfils_PSheet()
{
    DeleteUserElements();
    // The pages leave the sheet before m_Geom is deleted, so that the sheet holds no pointer to a
    // dead page. A plug-in page's destructor lies in its library, which must therefore still be
    // loaded here.
    while (GetPageCount() > 0)
        RemovePage(0);
    delete m_Geom;
}

void CProfils_PSheet::BuildPages()
{
    // Rebuilding starts from an empty sheet, because the old geometry page is deleted next and
    // m_Usi may be added again below.
    while (GetPageCount() > 0)
        RemovePage(0);
    delete m_Geom;
    m_Geom = nullptr;
    if (pluginPath.IsEmpty()) {
        m_Module = nullptr;
        m_Geom = new CProfils_Page_Geom_err(106, nullptr);
        AddPage(m_Geom);
        AddPage(&m_Usi);
        return;
    }
    if (CGeomPage* page = Shape_NewBuiltInPage(pluginPath)) {
        m_Module = nullptr;
        m_Geom = page;
        AddPage(m_Geom);
        AddPage(&m_Usi);
        // "**1**" and "**3**" give kind 3, "**2**" gives 4, and the remaining "**4**" and "**5**"
        // give 0.
        m_Usi.shapeKind = (pluginPath == "**1**" || pluginPath == "**3**") ? 3 : pluginPath == "**2**" ? 4 : 0;
        return;
    }
    // A profile plug-in: its library (normally loaded by the main frame's scan) makes the page.
    const CString cannotOpen = Text(IDS_CANNOT_OPEN, "Impossible d'ouvrir:") + pluginPath;
    if (!m_Module)
        m_Module = LoadLibrary(pluginPath);
    if (!m_Module) {
        auto* page = new CProfils_Page_Geom_err(106, nullptr);
        page->message = cannotOpen;
        m_Geom = page;
    } else {
        typedef CGeomPage* (*CreatePageFn)(CPtrList* elements);
        // The export is looked up by its exact name, and the cast fixes the contract: it gets the
        // sheet's element list and hands back a page that the sheet later deletes.
        auto create = reinterpret_cast<CreatePageFn>(GetProcAddress(m_Module, "Create_Profils_Page_Geom"));
        if (!create) {
            AfxMessageBox("Bad DLL, Routine not found", MB_OK);
            FreeLibrary(m_Module);
            m_Module = nullptr;
            auto* page = new CProfils_Page_Geom_err(106, nullptr);
            page->message = cannotOpen;
            m_Geom = page;
        } else {
            // While the plug-in constructs its page, resources are looked up in its library, so
            // that its own dialog template is found; a non-null earlier handle is put back right
            // after.
            HMODULE previous = AfxGetResourceHandle();
            AfxSetResourceHandle(m_Module);
            m_Geom = create(&elements);
            if (previous)
                AfxSetResourceHandle(previous);
            if (!m_Geom) {
                // A page is always there, also when the plug-in makes none.
                auto* page = new CProfils_Page_Geom_err(106, nullptr);
                page->message = cannotOpen;
                m_Geom = page;
            }
        }
    }
    AddPage(m_Geom);
    // Only the installation's shape plug-ins are machined.
    if (pluginPath.Find("formes") >= 0)
        AddPage(&m_Usi);
}

// Used when a name from a record is refused: the sheet gets the geometry page alone, without
// m_Usi. m_Module must be null here, since PluginMissing relies on it to keep the shape's lines.
void CProfils_PSheet::BuildPagesError()
{
    while (GetPageCount() > 0)
        RemovePage(0);
    delete m_Geom;
    m_Module = nullptr;
    auto* page = new CProfils_Page_Geom_err(106, nullptr);
    page->message = Text(IDS_CANNOT_OPEN, "Impossible d'ouvrir:") + pluginPath;
    m_Geom = page;
    AddPage(m_Geom);
}

// An empty path and the built-in "**" paths answer false, although their m_Module is null too.
bool CProfils_PSheet::PluginMissing() const
{
    return !pluginPath.IsEmpty() && pluginPath.Left(2) != "**" && !m_Module &&
           dynamic_cast<const CProfils_Page_Geom_err*>(m_Geom) != nullptr;
}

// This sheet's page is filled, not rebuilt, so both sheets should stand on the same kind of page:
// between different classes the default and built-in pages pass on just the shared values. The
// element list stays behind, and the library handle is shared without loading it again.
void CProfils_PSheet::CopyFrom(const CProfils_PSheet& other)
{
    if (m_Geom && other.m_Geom)
        m_Geom->CopyVars(*other.m_Geom);
    m_Usi.shapeKind = other.m_Usi.shapeKind;
    m_Usi.libraryPath = other.m_Usi.libraryPath;
    pluginPath = other.pluginPath;
    m_Module = other.m_Module;
    keptSpecifics = other.keptSpecifics;
}

void CProfils_PSheet::DeleteUserElements()
{
    // The list stores bare void pointers, so ownElements is the sole clue to the real type; a
    // wrong flag would run the wrong destructor. Change the flag only while the list is empty.
    while (!elements.IsEmpty()) {
        void* p = elements.RemoveHead();
        if (ownElements)
            delete static_cast<CGraphicElem*>(p);
        else
            delete static_cast<CPROFILS_USER_ELEMENT*>(p);
    }
}

namespace {

bool Begins(const CString& line, const char* key)
{
    return std::strncmp(line.GetString(), key, std::strlen(key)) == 0;
}

// The file name and extension of a path (both separators).
CString FileNameOf(const CString& path)
{
    // ReverseFind answers -1 for a missing separator, so the larger index is the last separator of
    // either kind: "C:\conf/a.dll" gives 7 and the name "a.dll".
    const int slash = std::max(path.ReverseFind('/'), path.ReverseFind('\\'));
    return slash >= 0 ? path.Mid(slash + 1) : path;
}

// A plug-in named in a record: a plain file name, nothing that leads out of the folder.
bool PlainFileName(const CString& name)
{
    // The colon test also refuses a drive-relative name such as "C:x.dll", which holds no
    // separator.
    return !name.IsEmpty() && name.Find('/') < 0 && name.Find('\\') < 0 && name.Find(':') < 0 &&
           name != "." && name != "..";
}

}  // namespace

void CProfils_PSheet::Serialize(CArchive& ar)
{
    CGeomPage* page = m_Geom;
    if (ar.IsStoring()) {
        CString line;
        ar.WriteString(" <PROFIL_USER_PARAMETERS>\n");
        // The folder is dropped, since reading looks the name up in the installation's own
        // folders; the record does not depend on where the program is installed.
        const CString name = pluginPath.Left(2) == "**" ? pluginPath : FileNameOf(pluginPath);
        line.Format("  DLL NAME = %s\n", name.GetString());
        ar.WriteString(line);
        line.Format("  DESCRIPTION = %s\n", page ? page->name.GetString() : "");
        ar.WriteString(line);
        if (page) {
            line.Format("  <REFERENCES X=\"%s\" Y=\"%s\" Z=\"%s\" A=\"%s\" D=\"%s\" MACH_TYPE=\"%d\" DISP_CYL=\"%d\" />\n",
                        page->x.GetText().GetString(), page->y.GetText().GetString(), page->z.GetText().GetString(),
                        page->a.GetText().GetString(), page->d.GetText().GetString(), page->machType, page->dispCyl);
            ar.WriteString(line);
            line.Format("  <ORIGINE NAME=\"%s\" />\n", page->originName.GetString());
            ar.WriteString(line);
        }
        ar.WriteString(" PROFIL SPECIFICS PARAMETERS BEGIN\n");
        // The default page has no lines for the shape, so the ones kept from reading go out in its
        // place; otherwise saving would lose them.
        if (PluginMissing() && !keptSpecifics.empty()) {
            for (const CString& kept : keptSpecifics) {
                ar.WriteString(kept);
                ar.WriteString("\n");
            }
        } else if (page) {
            page->Serialize(ar);
        }
        ar.WriteString(" PROFIL SPECIFICS PARAMETERS END\n");
        ar.WriteString(" </PROFIL_USER_PARAMETERS>\n");
        return;
    }
    CString raw, line, value;
    while (ar.ReadString(raw)) {
        if (Split_Param_Line(raw, line, value) == 0)
            continue;
        // Fetched anew for each line, because rebuilding the pages deletes the page this pointer
        // named before.
        page = m_Geom;
        if (Begins(line, "DLL NAME")) {
            pluginPath = value;
            keptSpecifics.clear();
            if (!value.IsEmpty() && value.Left(2) != "**") {
                // Only a library of the installation's conf or formes folder is loaded.
                const CString folder = GetProgramFolder();
                const CString conf = folder + "/conf/" + value;
                const CString formes = folder + "/formes/" + value;
                if (!PlainFileName(value)) {
                    pluginPath = value;
                    BuildPagesError();
                    continue;
                }
                // The conf folder wins when both hold the file. With the file in neither, the
                // formes path stands and is the one a failed load reports.
                pluginPath = PathFileExists(conf) ? conf : formes;
            }
            BuildPages();
        } else if (line.Find("<REFERENCES") >= 0) {
            // The order is that of writing: X, Y, Z, A, D, MACH_TYPE, DISP_CYL. The starting
            // values serve for numbers the line lacks: with five numbers, machType becomes 0 and
            // dispCyl 1.
            double v[7] = {0, 0, 0, 0, 0, 0, 1};
            const int n = Read_Doubles(line, v);
            if (page && n > 0) {
                page->x.SetValue(v[0]);
                page->y.SetValue(v[1]);
                page->z.SetValue(v[2]);
                page->a.SetValue(v[3]);
                page->d.SetValue(v[4]);
                page->machType = Record_TruncToInt(v[5]);
                page->dispCyl = Record_TruncToInt(v[6]);
            }
        } else if (line.Find("<ORIGINE NAME") >= 0) {
            if (page)
                Read_Quoted(raw, page->originName);
        } else if (Begins(line, "DESCRIPTION")) {
            if (page)
                page->name = value;
        } else if (page && (Read_Param_Formula("REF X", line, value, page->x) ||
                            Read_Param_Formula("REF Y", line, value, page->y) ||
                            Read_Param_Formula("REF Z", line, value, page->z) ||
                            Read_Param_Formula("DEPTH", line, value, page->d) ||
                            Read_Param_Formula("SLANT ANGLE", line, value, page->a))) {
        } else if (Begins(line, "PROFIL USER PARAMETERS END") || Begins(line, "</PROFIL_USER_PARAMETERS>")) {
            // Either closing form stops the reading right after the block, where the caller goes
            // on; without one, the loop would run to the end of the archive.
            return;
        } else if (Begins(line, "PROFIL SPECIFICS PARAMETERS BEGIN")) {
            if (PluginMissing()) {
                // The shape's own lines stay as they are until its plug-in is back.
                keptSpecifics.clear();
                CString kept, keyOf, valueOf;
                while (ar.ReadString(kept)) {
                    // The split serves just to recognise the end; the line itself is kept as read,
                    // blank ones included.
                    Split_Param_Line(kept, keyOf, valueOf);
                    if (Begins(keyOf, "PROFIL SPECIFICS PARAMETERS END"))
                        break;
                    // Without the inner end line, the block's closing line ends everything, so the
                    // lines of the next record are not swallowed.
                    if (Begins(keyOf, "</PROFIL_USER_PARAMETERS>") || Begins(keyOf, "PROFIL USER PARAMETERS END"))
                        return;
                    keptSpecifics.push_back(kept);
                }
            } else if (page) {
                // A built-in page consumes the inner end line itself, as the first line without
                // one of its tags. The default page reads nothing, so that line comes back to this
                // loop and is passed over.
                page->Serialize(ar);
            }
        }
    }
}
