#include "shapes/ProfilsPSheet.h"

#include "base/strtable.h"
#include "geometry/GraphicElem.h"
#include "shapes/ProfilsUserElement.h"

namespace {

constexpr UINT IDS_SHEET_CAPTION = 106;
constexpr UINT IDS_BUILT_PROFILE = 250;

CString Text(UINT id, const char* utf8)
{
    CString text;
    if (!AfxLoadString(id, text)) {
        const StringTableRow row = {id, utf8};
        RegisterStringTableUtf8(nullptr, &row, 1);
        AfxLoadString(id, text);
    }
    return text;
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

CProfils_Page_Geom_err::CProfils_Page_Geom_err(int, CPtrList* list) : CGeomPage(IDD), elements(list)
{
    name = Text(IDS_BUILT_PROFILE, "Profil Construit");
    machType = 0;
    dispCyl = 1;
}

void CProfils_Page_Geom_err::CopyVars(const CGeomPage& other)
{
    CopyParams(other);
    if (auto* o = dynamic_cast<const CProfils_Page_Geom_err*>(&other)) {
        elements = o->elements;
        message = o->message;
        swept = o->swept;
    }
}

CProfils_Page_Usi::CProfils_Page_Usi() : CPropertyPage(30115) {}

CProfils_PSheet::CProfils_PSheet(CWnd* parent, const CString& path)
    : CPropertySheet(Text(IDS_SHEET_CAPTION, "Définition de contours Utilisateurs").GetString(), parent, 0),
      pluginPath(path)
{
    BuildPages();
}

CProfils_PSheet::~CProfils_PSheet()
{
    DeleteUserElements();
    while (GetPageCount() > 0)
        RemovePage(0);
    delete m_Geom;
}

void CProfils_PSheet::BuildPages()
{
    while (GetPageCount() > 0)
        RemovePage(0);
    delete m_Geom;
    m_Geom = new CProfils_Page_Geom_err(106, nullptr);
    AddPage(m_Geom);
    AddPage(&m_Usi);
    if (pluginPath == "**1**" || pluginPath == "**3**")
        m_Usi.shapeKind = 3;
    else if (pluginPath == "**2**")
        m_Usi.shapeKind = 4;
    else if (pluginPath == "**4**" || pluginPath == "**5**")
        m_Usi.shapeKind = 0;
}

void CProfils_PSheet::CopyFrom(const CProfils_PSheet& other)
{
    if (m_Geom && other.m_Geom)
        m_Geom->CopyVars(*other.m_Geom);
    m_Usi.shapeKind = other.m_Usi.shapeKind;
    m_Usi.libraryPath = other.m_Usi.libraryPath;
    pluginPath = other.pluginPath;
}

void CProfils_PSheet::DeleteUserElements()
{
    while (!elements.IsEmpty()) {
        void* p = elements.RemoveHead();
        if (ownElements)
            delete static_cast<CGraphicElem*>(p);
        else
            delete static_cast<CPROFILS_USER_ELEMENT*>(p);
    }
}

BOOL CProfils_PSheet::OnInitDialog()
{
    const BOOL result = CPropertySheet::OnInitDialog();
    DeleteUserElements();
    return result;
}
