// The dialogs of the annotation and inquiry commands: "Edition de cotes" (the options of the
// picked dimensions and the shared dimension style), the measurements between two picks and
// the information page of one picked element.
#pragma once

#include <utility>
#include <vector>

#include "expressions/FormulaValue.h"
#include "frame/FontPreviewCombo.h"
#include "geometry/ElPick.h"
#include "ui/Dialog.h"

class CDimension_type;
class CReferentiel;

// Which option groups all the edited dimensions share with the reference.
struct CDimensionShared {
    bool decimals = true;
    bool extensions = true;
    bool arrows = true;
    bool tolerance = true;
    bool angleUnit = true;
    bool kind = true;
    bool text = true;
    // Clears the groups in which the dimension differs from the reference.
    void Compare(const CDimension_type& reference, const CDimension_type& other);
};

class CEditDimension : public CDialog {
public:
    enum { IDD = 30156 };
    enum {
        IDC_TEXT_HEIGHT = 1517, IDC_ARROW_LENGTH = 1518, IDC_ARROW_ANGLE = 1519, IDC_EXT_DISTANCE = 1520,
        IDC_DECIMALS = 1700,
        IDC_APPLY_DECIMALS = 1708, IDC_APPLY_ARROWS = 1709, IDC_APPLY_EXTENSIONS = 1710,
        IDC_APPLY_TOLERANCE = 1711, IDC_APPLY_ANGLE = 1712, IDC_APPLY_KIND = 1713, IDC_APPLY_TEXT = 1714,
        IDC_TOL_UPPER = 1722, IDC_TOL_LOWER = 1723, IDC_FIT = 1724,
        IDC_RADIUS_PREFIX = 1725, IDC_DIAMETER_PREFIX = 1726,
        IDC_ARROW1 = 1783, IDC_ARROW2 = 1784, IDC_EXT1 = 1785, IDC_EXT2 = 1786,
        IDC_KIND = 1787, IDC_ANGLE_UNIT = 1788, IDC_TOLERANCE = 1790, IDC_FONT = 1792,
        IDC_DECIMAL_CHAR = 1802, IDC_TEXT = 1808,
    };
    CEditDimension();

    // The groups from the reference where shared (else their first choice, the text "@DIM"),
    // each group ticked when shared; the style values from the shared dimension style.
    void Load(const CDimension_type& reference, const CDimensionShared& shared);
    // The ticked groups written into the dimension.
    void ApplyTo(CDimension_type& dim) const;
    // The shared dimension style from the dialog's values.
    void ApplyStyle() const;
    // The ISO 286 limit deviations, in mm, of a tolerance class ("H7", "k5": upper case holes,
    // lower case shafts) for a nominal size in mm given as text; 0 and 0 for an unknown class.
    // Returns whether the class is known.
    static bool ParseFit(const CString& fit, const CString& nominalSize, double& upper, double& lower);
    // The deviation fields from the fit field's class.
    void OnChangeFit();

    // Apply switches.
    int applyDecimals = 1, applyExtensions = 1, applyArrows = 1, applyTolerance = 1, applyAngleUnit = 1,
        applyKind = 1, applyText = 1;
    // Combo indexes.
    int decimals = 0, ext1 = 0, ext2 = 0, arrow1 = 0, arrow2 = 0, tolerance = 0, angleUnit = 0, kind = 0;
    CString tolUpper, tolLower, fit, text;
    // The size the fit lookup reads: the reference dimension's measured value.
    CString nominalSize;
    CString radiusPrefix, diameterPrefix, decimalChar, font;
    CFormulaValue arrowLength, arrowAngle, extDistance, textHeight;  // the angle in degrees
    CFontPreviewCombo fonts;

    void BuildTemplate(CDialogTemplate& t) override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void RegisterHandlers(CHandlerTable& table) override;

private:
    bool m_Loading = false;
};

// The dimension edit dialog, made at its first use and kept for the run.
CEditDimension& EditDimensionDialog();

// Label and value rows of the inquiry dialogs.
typedef std::vector<std::pair<CString, CString>> CInfoLines;

// The measurements between two picks, in the document's current work plane: the two points,
// their distance and its components, and between two elements their shortest distance (and
// the angle of two segments).
class CMesureElem : public CDialog {
public:
    enum { IDD = 30111, IDC_FIRST_VALUE = 2000 };
    CMesureElem();
    // Copies of the two records; the rows are computed in the plane.
    void SetPicks(const ElPick& first, const ElPick& second, CReferentiel* plane = nullptr);
    const CInfoLines& Lines() const { return m_Lines; }
    void BuildTemplate(CDialogTemplate& t) override;

private:
    ElPick m_First, m_Second;
    CInfoLines m_Lines;
};

// The information page of one picked element: its geometry in the document's current work
// plane and its attributes; the title by its type code.
class CInfoElem : public CDialog {
public:
    enum { IDD = 30110, IDC_FIRST_VALUE = 2000 };
    CInfoElem();
    void SetElements(const ElPick& record, CReferentiel* plane = nullptr);
    const CInfoLines& Lines() const { return m_Lines; }
    const CString& Title() const { return m_Title; }
    void BuildTemplate(CDialogTemplate& t) override;

private:
    ElPick m_Record;
    CInfoLines m_Lines;
    CString m_Title;
};
