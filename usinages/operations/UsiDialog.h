// The shape parameter record of an operation (base of the operations' dialogs): the origin
// the operation is placed in, its reference position (X, Y, Z, angle A and diameter D), the
// owning operation, the machining definitions it lists and the library path.
#pragma once

#include "base/CString.h"
#include "base/collections.h"
#include "expressions/FormulaValue.h"
#include "operations/OneUsinage.h"
#include "ui/Controls.h"
#include "ui/Dialog.h"

class CArchive;

class CUsiDialog : public CDialog {
public:
    enum {
        IDC_REF_X = 1000,
        IDC_REF_Y = 1001,
        IDC_REF_Z = 1002,
        IDC_REF_A = 1003,
        IDC_REF_D = 1020,
        IDC_ORIGIN = 999,
    };

    CUsiDialog(UINT templateId, CWnd* parent = nullptr);
    ~CUsiDialog() override;
    CUsiDialog(const CUsiDialog&) = delete;
    CUsiDialog& operator=(const CUsiDialog&) = delete;

    // Copies the references, the library path, the origin name and the owner.
    CUsiDialog& CopyParams(const CUsiDialog& other);

    // The setters of the operation protocol: the origin's name (copied); the five
    // references set as numbers, in the order angle A, X, Y, Z, D; the owning operation
    // (not owned), set before the record is edited.
    void SetOriginName(const CString& name) { m_OriginName = name; }
    void SetReferences(double a, double x, double y, double z, double d);
    void SetOwner(COneUsinage* owner) { m_Owner = owner; }

    virtual void Serialize(CArchive& ar);
    // A "<REFERENCES" line read back: X, Y, Z, A and D take the quoted texts as formulas (a
    // plain number reads as before; a missing text leaves its value). The texts are taken
    // from the raw line when both are given it, so a formula keeps its commas.
    void ReadReferences(const char* rawLine, const char* preparedLine);
    void DoDataExchange(CDataExchange* pDX) override;
    // The origin the shape really uses selected in the origin list: the owner's origin, the
    // program origin's name for an owner without one, the current drawing origin without an
    // owner; the list holds the origins whose Z axis is that frame's.
    BOOL OnInitDialog() override;

    CFormulaValue m_RefX;
    CFormulaValue m_RefY;
    CFormulaValue m_RefZ;
    CFormulaValue m_RefA;
    CFormulaValue m_RefD;
    CComboBox m_OriginCombo;
    CString m_OriginName;
    COneUsinage* m_Owner = nullptr;
    CDefUsiList m_DefUsiList;
    CString m_LibraryPath;
};
