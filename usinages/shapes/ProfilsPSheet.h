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
#include "ui/Controls.h"
#include "ui/PropertySheet.h"

#include <vector>

class CArchive;
class CListCtrl;
class CUsinagesDoc;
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
    CComboBox originCombo;  // 999, on the pages that show it
    int machType = 0;  // "MACH_TYPE": 0 milling, 1 turning, 2 3D profile
    int dispCyl = 1;   // "DISP_CYL"
    int overlapMode = 0;  // 0 no overlap check, 1 in plan, 2 in space

    // The point pick of a page (the sheet hidden while the main window takes one click):
    // which of the page's buttons started it; the completion calls OnPointPicked.
    int pickTarget = 0;
    // A picked point in the document's current frame; picked FALSE when none was.
    virtual void OnPointPicked(BOOL /*picked*/, double /*x*/, double /*y*/, double /*z*/) {}

protected:
    // Hides the sheet, makes a one-point pick the document's tool with the prompt and
    // hands the main window the click; the sheet comes back when it ends.
    void StartPointPick(int target, DWORD flags, WORD prompt);
};

// The default geometry page: profiles built from picked or drawn elements, and plug-ins that
// cannot be used (then with a message).
class CProfils_Page_Geom_err : public CGeomPage {
public:
    enum { IDD = 107 };
    CProfils_Page_Geom_err(int unused, CPtrList* elements);
    void CopyVars(const CGeomPage& other) override;

    void BuildTemplate(CDialogTemplate& t) override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    void RegisterHandlers(CHandlerTable& table) override;
    void OnPointPicked(BOOL picked, double x, double y, double z) override;
    // The machining-type rules: depth, Z and picks for milling, the cylinder box for turning.
    void ApplyMachType();

    CString message;
    int swept = 0;
    CPtrList* elements;  // the sheet's, not used here
};

// The machining page's record: the machining definitions applied to the shape.
class CProfils_Page_Usi : public CPropertyPage {
public:
    enum { IDD = 108 };
    CProfils_Page_Usi();
    ~CProfils_Page_Usi() override;

    void BuildTemplate(CDialogTemplate& t) override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void RegisterHandlers(CHandlerTable& table) override;
    void OnAdd();
    void OnCopy();
    void OnDelete();
    void OnEdit();
    void OnUp();
    void OnDown();
    void OnReadLibrary();
    void OnSaveLibrary();
    // The definitions' rows, each as its cycle page fills it.
    void FillRow(int row, CDefUsi* def);
    CListCtrl* GetList() const { return m_List; }
    // The profile is turned (the geometry page's machining type 1), never with kind 3.
    bool IsTurning() const;
    // Writes the cycles library to path ("<CYCLES_POCHES>"... or "<CYCLES_TOUR>"...).
    BOOL WriteLibrary(const CString& path);
    // Reads the definitions of a cycles library of the profile's kind after the list's own.
    BOOL ReadLibrary(const CString& path);

    // Each definition belongs to the machining made on it (the list only names them).
    CDefUsiList definitions;
    COneUsinage* operation = nullptr;  // the edited profile, not owned
    CUsinagesDoc* document = nullptr;   // set when the sheet is shown
    int shapeKind = 0;
    CString libraryPath;

private:
    void SwapRows(int a, int b);
    void AppendRow(CDefUsi* def);
    CGeomPage* GeomPage() const;
    CListCtrl* m_List = nullptr;  // the window's list (1037), made with the window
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
    // The sheet's modal run; the previews of the pages leave the view with it.
    INT_PTR DoModal() override;
    // The specific lines of a plug-in that could not be loaded, kept as read and written
    // back unchanged.
    std::vector<CString> keptSpecifics;

    CString pluginPath;
    // 1: the element list holds the program's elements (CGraphicElem), 0 plug-in records.
    BYTE ownElements = 1;
    CPtrList elements;
    // 0 closed, 2 open, 5 three-dimensional.
    BYTE contourState = 0;

protected:
    BOOL OnInitDialog() override;

private:
    // The default page with "Impossible d'ouvrir:" and the path, no library loaded.
    void BuildPagesError();
    // A plug-in path whose library gave no page.
    bool PluginMissing() const;
    CGeomPage* m_Geom = nullptr;
    CProfils_Page_Usi m_Usi;
    // The plug-in library; never freed by the sheet once it made a page.
    HMODULE m_Module = nullptr;
};
