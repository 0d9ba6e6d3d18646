// The rectangular shape (kind 1, "Contour Rectangulaire"): a rectangle of given sizes with
// sharp, rounded or chamfered corners, centred on the record's reference point, turned by its
// angle, from the start altitude Z down by the depth D. The geometry item owns its record and
// builds the lower contour, the upper one and the walls; its machinings share them.
#pragma once

#include "operations/ShapeOperation.h"
#include "tools/Pocket_dialog.h"

struct HELPINFO;

// The record and dialog 134 "DEFINITION DE POCHES", with its " <RECTANGULAR_SHAPE_PARAMETERS>"
// block.
class CPoches_dialog : public CPocket_dialog {
public:
    enum {
        IDD = 134,
        IDC_SIZE_X = 1015,
        IDC_SIZE_Y = 1016,
        IDC_RADIUS = 1011,
        IDC_CHAMFER_X = 1022,
        IDC_CHAMFER_Y = 1021,
        IDC_RADII = 1030,
        IDC_CHAMFERS = 1031,
        IDC_PICTURE = 1499,
        IDB_SHAPE = 154,
    };
    enum { CORNERS_RADIUS = 0, CORNERS_CHAMFER = 1 };

    CPoches_dialog(CWnd* parent, COneUsinage* owner);
    ~CPoches_dialog() override;

    // The corner type, the pocket record's part, then the chamfers, sizes and radius.
    CPoches_dialog& CopyParams(const CPoches_dialog& other);
    void GetFingerprint(int* out) const { *out = m_CornerType; }

    // Storing writes the block; loading starts after its opening line and reads up to its
    // end line (or the end of the archive). The version-2.0 lines, else the older keys.
    void Serialize(CArchive& ar) override;
    void DoDataExchange(CDataExchange* pDX) override;
    void BuildTemplate(CDialogTemplate& t) override;
    void RegisterHandlers(CHandlerTable& table) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnRadiusCorners();
    void OnChamferCorners();
    // A value edit lost the focus: a wrong formula is reported at once.
    void OnValueKillFocus();
    // F1: the help topic "000134" handed to the application's help (SetHoleHelpHandler).
    BOOL OnHelpInfo(HELPINFO* info);
    // Whether the corner values fit the sizes (message 48 or 49 shown otherwise).
    bool CheckCorners();

    CFormulaValue m_SizeX;
    CFormulaValue m_SizeY;
    CFormulaValue m_Radius;
    int m_CornerType = CORNERS_RADIUS;
    CFormulaValue m_ChamferX;
    CFormulaValue m_ChamferY;
};

class CPoches : public CShapeOperation {
public:
    // The geometry item on the record (taken over); its geometry is built at once.
    CPoches(CPoches_dialog* record, int group);
    // A machining on an item's record and lists, owning its definition.
    using CShapeOperation::CShapeOperation;

    int GetKind() const override { return KIND_POCKET; }
    CString GetListText() override;
    int GetTreeInfo(PP_Mivo_SHAPE_INFOS* record) override;
    void GetFingerprint(int* first, int* second) override;
    void ApplyPatternStep(CTransformation* record, int i, int j) override;
    void MoveBy(const CMatrix44& m) override { COneUsinage::MoveBy(m); }
    void RotateTo(const CMatrix44& m) override { COneUsinage::RotateTo(m); }
    void Mirror(const CMatrix44& m) override { COneUsinage::Mirror(m); }
    void Transform(const CMatrix44& m) override { COneUsinage::Transform(m); }
    void BuildGeometry() override;
    void ComputeToolpath() override;

    CPoches_dialog* GetRecord() const { return static_cast<CPoches_dialog*>(m_Record); }

protected:
    const BlockForm& Form() const override;
    CPocket_dialog* NewRecord() override;
    void CopyRecord(CPocket_dialog& to, const CPocket_dialog& from) override;
    CShapeOperation* MakeItem(CPocket_dialog* record, int group) override;
    CShapeOperation* MakeMachining(CPocket_dialog* record, CDefUsi* definition, int group, int order,
                                   COneUsinage& item) override;
    double DuplicateZ() override;
};
