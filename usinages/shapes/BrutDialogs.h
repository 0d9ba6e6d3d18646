// The stock outline dialogs "Definition Brut Rectangulaire" and "Définition Brut Circulaire":
// the allowances around the box of picked geometry (and around its enclosing circle), the
// lock of the four XY allowances and "Creer profil". The stock commands hand over the box
// (and the circle) and read the grown box back.
#pragma once

#include "expressions/FormulaValue.h"
#include "geometry/Vector.h"
#include "ui/Dialog.h"

class CArc_type;

class CBrutRectangulaire : public CDialog {
public:
    enum { IDD = 633 };
    enum {
        IDC_XPLUS = 1517, IDC_XMINUS = 1518, IDC_YPLUS = 1808, IDC_YMINUS = 1722, IDC_ZPLUS = 1538,
        IDC_ZMINUS = 1723, IDC_LOCK = 1458, IDC_PROFILE = 1707,
        IDC_SPIN_XPLUS = 1392, IDC_SPIN_XMINUS = 1393, IDC_SPIN_YPLUS = 1394, IDC_SPIN_YMINUS = 1395,
        IDC_SPIN_ZPLUS = 1396, IDC_SPIN_ZMINUS = 1397,
    };
    explicit CBrutRectangulaire(CWnd* parent = nullptr);

    // The box grown by the allowances; with the lock on, X+ serves for the four XY sides (its
    // text and value are copied into them first).
    void GetBox(CVector* min, CVector* max);

    void BuildTemplate(CDialogTemplate& t) override;
    void DoDataExchange(CDataExchange* pDX) override;

    CFormulaValue m_XPlus, m_XMinus, m_YPlus, m_YMinus, m_ZPlus, m_ZMinus;
    int m_Lock = 0;
    int m_CreateProfile = 0;
    CVector m_BoxMin, m_BoxMax;
};

class CBrutCirculaire : public CDialog {
public:
    enum { IDD = 634 };
    enum { IDC_INCREMENT = 1517, IDC_ZPLUS = 1538, IDC_ZMINUS = 1723, IDC_PROFILE = 1707, IDC_DIAMETER = 1799 };
    explicit CBrutCirculaire(CWnd* parent = nullptr);

    // The box grown by the increment in XY and by the Z allowances.
    void GetBox(CVector* min, CVector* max);
    // On OK the increment enlarges the stock circle's radius.
    void OnOK() override;

    void BuildTemplate(CDialogTemplate& t) override;
    void DoDataExchange(CDataExchange* pDX) override;

    CFormulaValue m_Increment, m_ZPlus, m_ZMinus;
    int m_CreateProfile = 0;
    CVector m_BoxMin, m_BoxMax;
    double m_Radius = 0;             // of the enclosing circle
    CArc_type* m_Circle = nullptr;   // the stock circle, not owned
};
