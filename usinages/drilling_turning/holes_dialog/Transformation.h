// The transformation record and dialog "Transformations" (template 184): a translation,
// rotation, symmetry or repetition of hole positions, or of the operations that the
// duplicate command copies. The caller fills it, runs it modally and reads it after OK.
#pragma once

#include "base/CString.h"
#include "expressions/FormulaValue.h"
#include "geometry/Vector.h"
#include "ui/Controls.h"
#include "ui/Dialog.h"

class CTransformation : public CDialog {
public:
    enum { IDD = 184 };
    enum { KIND_TRANSLATION = 0, KIND_ROTATION = 1, KIND_SYMMETRY = 2, KIND_REPETITION = 3 };
    enum {
        IDC_FIRST_X = 1124, IDC_SECOND_X = 1125, IDC_FIRST_Y = 1126, IDC_FIRST_Z = 1127, IDC_SECOND_Y = 1128,
        IDC_FIRST_SPIN = 1129, IDC_FIRST_COUNT = 1130, IDC_SECOND_Z = 1131, IDC_SECOND_COUNT = 1132,
        IDC_SECOND_SPIN = 1133, IDC_ANGLE = 1134, IDC_VECTOR_LABEL = 1135, IDC_KIND = 1136, IDC_COUNT_LABEL = 1137,
        IDC_MIRROR_X = 1041, IDC_MIRROR_Y = 1042, IDC_MIRROR_Z = 1043,
    };

    // Both vectors 0, both counts 1, empty angle, no mirror axis, translation.
    explicit CTransformation(CWnd* parent = nullptr);

    // The angle text read as a number of degrees.
    double GetAngle() const;
    int GetType() const { return Kind; }
    CVector GetFirstVector() const { return CVector(FirstX.GetValue(), FirstY.GetValue(), FirstZ.GetValue()); }
    CVector GetSecondVector() const { return CVector(SecondX.GetValue(), SecondY.GetValue(), SecondZ.GetValue()); }
    bool IsMirrorX() const { return MirrorX != 0; }
    bool IsMirrorY() const { return MirrorY != 0; }
    bool IsMirrorZ() const { return MirrorZ != 0; }

    void BuildTemplate(CDialogTemplate& t) override;
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    void RegisterHandlers(CHandlerTable& table) override;

    CFormulaValue FirstY, FirstX, FirstZ;
    UINT FirstCount = 1;
    CFormulaValue SecondY, SecondX, SecondZ;
    UINT SecondCount = 1;
    CString AngleText;
    int MirrorX = 0, MirrorY = 0, MirrorZ = 0;
    BYTE Kind = KIND_TRANSLATION;

private:
    // The controls of the kind chosen in the list.
    void ApplyKind();
    void OnMirror();
    void Enable(int id, bool on);

    CComboBox* Combo() const;
    CSpinButtonCtrl m_FirstSpin, m_SecondSpin;
};

// The help of the hole dialogs: the topic goes to the application's help (a handler that the
// application installs; none: nothing happens).
typedef void (*HoleHelpHandler)(const CString& topic);
void SetHoleHelpHandler(HoleHelpHandler handler);
// The topic of a dialog template: its number printed with "%6d", the blanks made "0".
CString Hole_Help_Topic(UINT templateId);
void Hole_Show_Help(UINT templateId);
