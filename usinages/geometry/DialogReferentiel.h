// Work-plane definition record ("Edition de l'origine", dialog 270): the definition of a
// work plane that every CReferentiel embeds, its "<REFERENTIEL DEFINITION>" block, the
// placement matrix built from it and its resolution against the active machine. The object
// lives without a window inside its frame; the dialog that edits it derives its window from
// the same class.
#pragma once

#include <memory>

#include "base/CString.h"
#include "expressions/FormulaValue.h"
#include "ui/Dialog.h"

class CArchive;
class CMatrix44;
class CReferentiel;
class CDialogReferentiel;

// The window of the dialog stands on the document, the view and the picks: the application
// makes one for each run of the dialog on a record (SetWorkPlaneWindowMaker). Without a
// maker the dialog has no controls.
class CWorkPlaneWindow {
public:
    virtual ~CWorkPlaneWindow() = default;
    virtual void BuildTemplate(CDialogTemplate& t) = 0;
    virtual void DoDataExchange(CDataExchange* pDX) = 0;
    virtual BOOL OnInitDialog() = 0;
    virtual void RegisterHandlers(CHandlerTable& table) = 0;
    virtual void OnOK() = 0;
};
typedef CWorkPlaneWindow* (*WorkPlaneWindowMaker)(CDialogReferentiel& record);
void SetWorkPlaneWindowMaker(WorkPlaneWindowMaker maker);

// Definition types (how the rows give the orientation).
enum {
    REFDEF_TOOL_AXIS = 0,  // "Axe outil (Z) seul": third row
    REFDEF_ANGLES = 1,     // "Angles XYZ": first row, degrees about X, Y and Z
    REFDEF_VECTORS_XY = 2, // "Direction vecteurs XY": first and second rows
    REFDEF_VECTORS_XZ = 3, // "Direction vecteurs XZ": first and third rows
    REFDEF_VECTORS_YZ = 4, // "Direction vecteurs YZ": second and third rows
};

class CDialogReferentiel : public CDialog {
public:
    enum { IDD = 270 };

    // The defaults of a new work plane.
    explicit CDialogReferentiel(CWnd* parent = nullptr);
    ~CDialogReferentiel() override;
    CDialogReferentiel(const CDialogReferentiel&) = delete;
    CDialogReferentiel& operator=(const CDialogReferentiel&) = delete;

    // Copies the whole definition (not the owner, the window state or the two frames).
    void CopyDefinition(const CDialogReferentiel& other);
    // The placement matrix of the definition: rows the X, Y, Z axes, translation the origin.
    // False (out partly set) for a zero-length defining vector.
    bool ComputeMatrix(CMatrix44& out) const;
    // Resolves the definition against the active machine: safety positions, rotary angles,
    // automatic orientation. Either count may be null.
    void ComputeFrame(int* solutions, int* candidates);
    // Applies the solution-0 angles through the machine's rotary axes.
    void ApplyRotaryAngles(CMatrix44& matrix, CMatrix44* second) const;
    // The "<REFERENTIEL DEFINITION>" block; loading starts after its opening line.
    void Serialize(CArchive& ar);

    // The dialog "Edition de l'origine" run on the record through the installed window.
    INT_PTR DoModal() override;
    void BuildTemplate(CDialogTemplate& t) override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void RegisterHandlers(CHandlerTable& table) override;
    void OnOK() override;
    CWorkPlaneWindow* GetWindowPart() const { return m_Window.get(); }

    CReferentiel* m_Owner = nullptr;       // not stored
    CReferentiel* m_WorkFrame = nullptr;   // dialog only, owned
    CReferentiel* m_BackupFrame = nullptr; // dialog only, owned
    CString m_Name;
    CString m_ParentName;
    CFormulaValue m_Origin[3];
    int m_DefType = REFDEF_TOOL_AXIS;
    CFormulaValue m_Row1[3];
    CFormulaValue m_Row2[3];
    CFormulaValue m_Row3[3];
    CFormulaValue m_OrigNumber;
    CFormulaValue m_PosStart[3];
    CFormulaValue m_PosEnd[3];
    int m_UsePosStart = 0;
    int m_UsePosEnd = 0;
    int m_WorkplaneType = 0;
    CString m_Comment;
    // Axis 1 solution 0, axis 1 solution 1, axis 2 solution 0, axis 2 solution 1 (radians).
    double m_RotAngles[4] = {0.0, 0.0, 0.0, 0.0};
    int m_SelSolution = 0;
    int m_EntitiesFollow = 0;
    bool m_SolutionExists = true;

private:
    std::unique_ptr<CWorkPlaneWindow> m_Window;   // dialog only
};

// The name, "(", the origin-number text and ")": "Face2(G55)", "Face2()".
CString FormatWorkPlaneLabel(const CDialogReferentiel& record);
