// The profile property sheet: the editor and the parameter record of every profile
// operation. Its first page is the geometry page (the shape's name, placement references,
// machining type, origin), its second the machining page with the machining definitions.
// The sheet also holds the shape's elements: the plug-in page's element records, or the
// program's own elements when a profile is built from picked or drawn geometry.
#pragma once

#include "base/CString.h"
#include "base/collections.h"
#include "expressions/FormulaValue.h"
#include "operations/OneUsinage.h"
#include "base/dynlib.h"
#include "ui/PropertySheet.h"

class CArchive;
struct CPROFILS_USER_ELEMENT;

// The values every geometry page has.
class CGeomPage : public CPropertyPage {
public:
    CGeomPage();
    explicit CGeomPage(UINT templateId);
    ~CGeomPage() override;

    // Name, the five references (text and value), origin name, machining type, cylinder flag.
    virtual void CopyParams(const CGeomPage& other);
    // A whole page of the same class.
    virtual void CopyVars(const CGeomPage& other) { CopyParams(other); }
    // The page's own lines in the sheet's block; the base has none.
    virtual void Serialize(CArchive& ar);

    CString name;
    CFormulaValue a;  // degrees
    CFormulaValue d;
    CFormulaValue x;
    CFormulaValue y;
    CFormulaValue z;
    CString originName;
    int machType = 0;  // "MACH_TYPE": 0 milling, 1 turning, 2 3D profile
    int dispCyl = 1;   // "DISP_CYL"
    int overlapMode = 0;  // 0 no overlap check, 1 in plan, 2 in space
};

// The default geometry page: profiles built from picked or drawn elements, and plug-ins that
// cannot be used (then with a message).
class CProfils_Page_Geom_err : public CGeomPage {
public:
    enum { IDD = 107 };
    CProfils_Page_Geom_err(int unused, CPtrList* elements);
    void CopyVars(const CGeomPage& other) override;

    CString message;
    int swept = 0;
    CPtrList* elements;  // the sheet's, not used here
};

// The machining page's record: the machining definitions applied to the shape.
class CProfils_Page_Usi : public CPropertyPage {
public:
    CProfils_Page_Usi();

    // Each definition belongs to the machining made on it (the list only names them).
    CDefUsiList definitions;
    COneUsinage* operation = nullptr;  // the edited profile, not owned
    int shapeKind = 0;
    CString libraryPath;
};

class CProfils_PSheet : public CPropertySheet {
public:
    CProfils_PSheet(CWnd* parent, const CString& pluginPath);
    ~CProfils_PSheet() override;

    void SetProfile(COneUsinage* operation) { m_Usi.operation = operation; }
    COneUsinage* GetProfile() const { return m_Usi.operation; }
    // The pages for the plug-in path: the default page for an empty path, the built-in page
    // of a pseudo path ("**1**" to "**5**"), else the page that the plug-in library makes
    // (Create_Profils_Page_Geom), or the default page with the reason when it cannot. The
    // machining page follows, for a plug-in only when its path lies in a "formes" folder.
    void BuildPages();
    // The geometry page's values, the machining page's kind and path, the plug-in path and
    // its library; not the definitions.
    void CopyFrom(const CProfils_PSheet& other);
    // Deletes the element list's entries by the kind the flag names.
    void DeleteUserElements();
    // The " <PROFIL_USER_PARAMETERS>" block; reading starts after its opening line and ends
    // with its closing line (the older form's "PROFIL USER PARAMETERS END" too).
    void Serialize(CArchive& ar) override;

    CGeomPage* GetGeomPage() const { return m_Geom; }
    CDefUsiList& GetDefinitions() { return m_Usi.definitions; }
    CProfils_Page_Usi& GetUsiPage() { return m_Usi; }

    CString pluginPath;
    // 1: the element list holds the program's elements (CGraphicElem), 0 plug-in records.
    BYTE ownElements = 1;
    CPtrList elements;
    // 0 closed, 2 open, 5 three-dimensional.
    BYTE contourState = 0;

protected:
    BOOL OnInitDialog() override;

private:
    CGeomPage* m_Geom = nullptr;
    CProfils_Page_Usi m_Usi;
    // The plug-in library; never freed by the sheet once it made a page.
    HMODULE m_Module = nullptr;
};
