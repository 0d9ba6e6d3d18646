/*
 * Provides the dimension editor and two read-only windows, for measurements and element
 * information. For the editor, CDimensionShared::Compare first finds which settings the dimensions
 * have in common, Load fills the fields from one dimension and the annotation settings, and after
 * OK ApplyTo writes the ticked groups to a dimension while ApplyStyle writes the general settings.
 * A tolerance symbol is turned into two deviations through the table of fits. The read-only
 * windows work the other way round: their lines are computed before the dialog opens, because
 * BuildTemplate makes one row of each line.
 */
#include "drawing/DimensionDialogs.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "base/strtable.h"
#include "expressions/FormulaDDX.h"
#include "geometry/AnnotationSettings.h"
#include "geometry/Arc_type.h"
#include "geometry/Dimension_type.h"
#include "geometry/ElemDistance.h"
#include "geometry/Geometrie.h"
#include "geometry/Referentiel.h"
#include "geometry/Segment_type.h"
#include "ui/Controls.h"

namespace {

constexpr double kPi = 3.141592653589793;

CString Ansi(const char* utf8) { return CString(Utf8ToCp1252(utf8).c_str()); }

// Values that would round to zero are replaced by a plain zero, so that -0.00003 reads "0.0000"
// and not "-0.0000".
CString Number(double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.4f", std::fabs(v) < 5e-5 ? 0.0 : v);
    return CString(buf);
}

CString PointText(const CVector& p) { return "X " + Number(p.x) + "  Y " + Number(p.y) + "  Z " + Number(p.z); }

// Six decimals for a text that is read back with atof: 12.5 becomes "12.500000". A value that goes
// through a field and back is thus rounded to the sixth decimal.
CString Fixed(double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%f", v);
    return CString(buf);
}

// Adds the entries in the order given. For the lists exchanged by index that position is the value
// stored in the dimension, so entries must not be reordered or inserted in the middle.
void Fill(CWnd* dialog, int id, std::initializer_list<const char*> items)
{
    if (auto* combo = dynamic_cast<CComboBox*>(dialog->GetDlgItem(id)))
        for (const char* text : items)
            combo->AddString(Ansi(text));
}

// One row per line: its label and its value (a static of its own, for reading back).
void BuildLines(CDialogTemplate& t, const CInfoLines& lines, UINT firstValue)
{
    // Values get consecutive ids, the third line firstValue + 2 for instance, while the labels
    // share 0xFFFF because nobody looks them up.
    UINT id = firstValue;
    for (const auto& [label, value] : lines)
        t.Row().Static(0xFFFF, label, 110).Static(id++, value, 260);
    t.Row().Stretch().DefButton(IDOK, "OK", 70);
}

// ISO 286-2 limit deviations in micrometres, upper and lower, by nominal size range: up to 3, 6,
// 10, 18, 30, 50, 80, 120 and 180 mm (the last range also serves the larger sizes).
struct FitRow {
    // Upper and lower case are different fits: at 15 mm H7 is 18 and 0, h7 is 0 and -18.
    const char* name;
    // First index the size range from SizeRange, second index 0 for the upper and 1 for the lower
    // deviation, both signed.
    float dev[9][2];
};
// Searched from the top by exact name, so the order of the rows is free but a name may appear only
// once.
const FitRow kFits[] = {
    {"D10", {{60.f, 20.f}, {78.f, 30.f}, {98.f, 40.f}, {120.f, 50.f}, {149.f, 65.f}, {180.f, 80.f}, {220.f, 100.f}, {260.f, 120.f}, {305.f, 145.f}}},
    {"F7", {{16.f, 6.f}, {22.f, 10.f}, {28.f, 13.f}, {34.f, 16.f}, {41.f, 20.f}, {50.f, 25.f}, {60.f, 30.f}, {71.f, 36.f}, {83.f, 43.f}}},
    {"G6", {{8.f, 2.f}, {12.f, 4.f}, {14.f, 5.f}, {17.f, 6.f}, {20.f, 7.f}, {25.f, 9.f}, {29.f, 10.f}, {34.f, 12.f}, {39.f, 14.f}}},
    {"H6", {{6.f, 0.f}, {8.f, 0.f}, {9.f, 0.f}, {11.f, 0.f}, {13.f, 0.f}, {16.f, 0.f}, {19.f, 0.f}, {22.f, 0.f}, {25.f, 0.f}}},
    {"H7", {{10.f, 0.f}, {12.f, 0.f}, {15.f, 0.f}, {18.f, 0.f}, {21.f, 0.f}, {25.f, 0.f}, {30.f, 0.f}, {35.f, 0.f}, {40.f, 0.f}}},
    {"H8", {{14.f, 0.f}, {18.f, 0.f}, {22.f, 0.f}, {27.f, 0.f}, {33.f, 0.f}, {39.f, 0.f}, {46.f, 0.f}, {54.f, 0.f}, {63.f, 0.f}}},
    {"H9", {{25.f, 0.f}, {30.f, 0.f}, {36.f, 0.f}, {43.f, 0.f}, {52.f, 0.f}, {62.f, 0.f}, {74.f, 0.f}, {87.f, 0.f}, {100.f, 0.f}}},
    {"H11", {{60.f, 0.f}, {75.f, 0.f}, {90.f, 0.f}, {110.f, 0.f}, {130.f, 0.f}, {160.f, 0.f}, {190.f, 0.f}, {220.f, 0.f}, {250.f, 0.f}}},
    {"H12", {{100.f, 0.f}, {120.f, 0.f}, {150.f, 0.f}, {180.f, 0.f}, {210.f, 0.f}, {250.f, 0.f}, {300.f, 0.f}, {350.f, 0.f}, {400.f, 0.f}}},
    {"H13", {{140.f, 0.f}, {180.f, 0.f}, {220.f, 0.f}, {270.f, 0.f}, {330.f, 0.f}, {390.f, 0.f}, {460.f, 0.f}, {540.f, 0.f}, {630.f, 0.f}}},
    {"JS5", {{2.f, -2.f}, {2.5f, -2.5f}, {3.f, -3.f}, {4.f, -4.f}, {4.5f, -4.5f}, {5.5f, -5.5f}, {6.5f, -6.5f}, {7.5f, -7.5f}, {9.f, -9.f}}},
    {"JS6", {{3.f, -3.f}, {4.f, -4.f}, {4.5f, -4.5f}, {5.5f, -5.5f}, {6.5f, -6.5f}, {8.f, -8.f}, {9.5f, -9.5f}, {11.f, -11.f}, {12.5f, -12.5f}}},
    {"JS9", {{12.f, -12.f}, {15.f, -15.f}, {18.f, -18.f}, {21.f, -21.f}, {26.f, -26.f}, {31.f, -31.f}, {37.f, -37.f}, {43.f, -43.f}, {50.f, -50.f}}},
    {"JS11", {{30.f, -30.f}, {37.f, -37.f}, {45.f, -45.f}, {55.f, -55.f}, {65.f, -65.f}, {80.f, -80.f}, {95.f, -95.f}, {110.f, -110.f}, {125.f, -125.f}}},
    {"JS13", {{70.f, -70.f}, {90.f, -90.f}, {110.f, -110.f}, {135.f, -135.f}, {165.f, -165.f}, {195.f, -195.f}, {230.f, -230.f}, {270.f, -270.f}, {315.f, -315.f}}},
    {"N7", {{-4.f, -14.f}, {-4.f, -16.f}, {-4.f, -19.f}, {-5.f, -23.f}, {-7.f, -28.f}, {-8.f, -33.f}, {-9.f, -39.f}, {-10.f, -45.f}, {-12.f, -52.f}}},
    {"N9", {{-4.f, -29.f}, {0.f, -30.f}, {0.f, -36.f}, {0.f, -43.f}, {0.f, -52.f}, {0.f, -62.f}, {0.f, -74.f}, {0.f, -87.f}, {0.f, -100.f}}},
    {"P6", {{-6.f, -12.f}, {-9.f, -17.f}, {-12.f, -21.f}, {-15.f, -26.f}, {-18.f, -31.f}, {-21.f, -37.f}, {-26.f, -45.f}, {-30.f, -52.f}, {-36.f, -61.f}}},
    {"P7", {{-6.f, -16.f}, {-8.f, -20.f}, {-9.f, -24.f}, {-11.f, -29.f}, {-14.f, -35.f}, {-17.f, -42.f}, {-21.f, -51.f}, {-24.f, -59.f}, {-28.f, -68.f}}},
    {"P9", {{-6.f, -31.f}, {-12.f, -42.f}, {-15.f, -51.f}, {-18.f, -61.f}, {-22.f, -74.f}, {-26.f, -88.f}, {-32.f, -106.f}, {-37.f, -124.f}, {-43.f, -143.f}}},
    {"d9", {{-20.f, -45.f}, {-30.f, -60.f}, {-40.f, -76.f}, {-50.f, -93.f}, {-65.f, -117.f}, {-80.f, -142.f}, {-100.f, -174.f}, {-120.f, -207.f}, {-145.f, -245.f}}},
    {"d11", {{-20.f, -80.f}, {-30.f, -105.f}, {-40.f, -130.f}, {-50.f, -160.f}, {-65.f, -195.f}, {-80.f, -240.f}, {-100.f, -290.f}, {-120.f, -340.f}, {-145.f, -395.f}}},
    {"e7", {{-14.f, -24.f}, {-20.f, -32.f}, {-25.f, -40.f}, {-32.f, -50.f}, {-40.f, -61.f}, {-50.f, -75.f}, {-60.f, -90.f}, {-72.f, -107.f}, {-85.f, -125.f}}},
    {"e8", {{-14.f, -28.f}, {-20.f, -38.f}, {-25.f, -47.f}, {-32.f, -59.f}, {-40.f, -73.f}, {-50.f, -89.f}, {-60.f, -106.f}, {-72.f, -126.f}, {-85.f, -148.f}}},
    {"e9", {{-14.f, -39.f}, {-20.f, -50.f}, {-25.f, -61.f}, {-32.f, -75.f}, {-40.f, -92.f}, {-50.f, -112.f}, {-60.f, -134.f}, {-72.f, -159.f}, {-85.f, -185.f}}},
    {"f6", {{-6.f, -12.f}, {-10.f, -18.f}, {-13.f, -22.f}, {-16.f, -27.f}, {-20.f, -33.f}, {-25.f, -41.f}, {-30.f, -49.f}, {-36.f, -58.f}, {-43.f, -68.f}}},
    {"f7", {{-6.f, -16.f}, {-10.f, -22.f}, {-13.f, -28.f}, {-16.f, -34.f}, {-20.f, -41.f}, {-25.f, -50.f}, {-30.f, -60.f}, {-36.f, -71.f}, {-43.f, -83.f}}},
    {"f8", {{-6.f, -20.f}, {-10.f, -28.f}, {-13.f, -35.f}, {-16.f, -43.f}, {-20.f, -53.f}, {-25.f, -64.f}, {-30.f, -76.f}, {-36.f, -90.f}, {-43.f, -106.f}}},
    {"g5", {{-2.f, -6.f}, {-4.f, -9.f}, {-5.f, -11.f}, {-6.f, -14.f}, {-7.f, -16.f}, {-9.f, -20.f}, {-10.f, -23.f}, {-12.f, -27.f}, {-14.f, -32.f}}},
    {"g6", {{-2.f, -8.f}, {-4.f, -12.f}, {-5.f, -14.f}, {-6.f, -17.f}, {-7.f, -20.f}, {-9.f, -25.f}, {-10.f, -29.f}, {-12.f, -34.f}, {-14.f, -39.f}}},
    {"h5", {{0.f, -4.f}, {0.f, -5.f}, {0.f, -6.f}, {0.f, -8.f}, {0.f, -9.f}, {0.f, -11.f}, {0.f, -13.f}, {0.f, -15.f}, {0.f, -18.f}}},
    {"h6", {{0.f, -6.f}, {0.f, -8.f}, {0.f, -9.f}, {0.f, -11.f}, {0.f, -13.f}, {0.f, -16.f}, {0.f, -19.f}, {0.f, -22.f}, {0.f, -25.f}}},
    {"h7", {{0.f, -10.f}, {0.f, -12.f}, {0.f, -15.f}, {0.f, -18.f}, {0.f, -21.f}, {0.f, -25.f}, {0.f, -30.f}, {0.f, -35.f}, {0.f, -40.f}}},
    {"h8", {{0.f, -14.f}, {0.f, -18.f}, {0.f, -22.f}, {0.f, -27.f}, {0.f, -33.f}, {0.f, -39.f}, {0.f, -46.f}, {0.f, -54.f}, {0.f, -63.f}}},
    {"h9", {{0.f, -25.f}, {0.f, -30.f}, {0.f, -36.f}, {0.f, -43.f}, {0.f, -52.f}, {0.f, -62.f}, {0.f, -74.f}, {0.f, -87.f}, {0.f, -100.f}}},
    {"h10", {{0.f, -40.f}, {0.f, -48.f}, {0.f, -58.f}, {0.f, -70.f}, {0.f, -84.f}, {0.f, -100.f}, {0.f, -120.f}, {0.f, -140.f}, {0.f, -160.f}}},
    {"h11", {{0.f, -60.f}, {0.f, -75.f}, {0.f, -90.f}, {0.f, -110.f}, {0.f, -130.f}, {0.f, -160.f}, {0.f, -190.f}, {0.f, -220.f}, {0.f, -250.f}}},
    {"k5", {{4.f, 0.f}, {6.f, 1.f}, {7.f, 1.f}, {9.f, 1.f}, {11.f, 2.f}, {13.f, 2.f}, {15.f, 2.f}, {18.f, 3.f}, {21.f, 3.f}}},
    {"m6", {{8.f, 2.f}, {12.f, 4.f}, {15.f, 6.f}, {18.f, 7.f}, {21.f, 8.f}, {25.f, 9.f}, {30.f, 11.f}, {35.f, 13.f}, {40.f, 15.f}}},
    {"n6", {{10.f, 4.f}, {16.f, 8.f}, {19.f, 10.f}, {23.f, 12.f}, {28.f, 15.f}, {33.f, 17.f}, {39.f, 20.f}, {45.f, 23.f}, {52.f, 27.f}}},
    {"p6", {{12.f, 6.f}, {20.f, 12.f}, {24.f, 15.f}, {29.f, 18.f}, {35.f, 22.f}, {42.f, 26.f}, {51.f, 32.f}, {59.f, 37.f}, {68.f, 43.f}}},
};

// Each limit belongs to the range below it: 10 gives range 2, 10.01 gives range 3, and anything
// above 120 gives range 8. A size of zero falls in range 0.
int SizeRange(double size)
{
    static const double limits[] = {3, 6, 10, 18, 30, 50, 80, 120};
    int range = 0;
    // The count is tested first, since limits has eight entries and range 8 has none.
    while (range < 8 && size > limits[range])
        ++range;
    return range;
}

}  // namespace

// ---- dimension edit ----

void CDimensionShared::Compare(const CDimension_type& r, const CDimension_type& d)
{
    // A flag can only fall from true to false here, so the flags must be true before the first
    // call. Comparing one reference with each dimension of a selection then leaves true just what
    // they all share.
    decimals = decimals && r.m_Decimals == d.m_Decimals;
    extensions = extensions && r.m_Ext1Shown == d.m_Ext1Shown && r.m_Ext2Shown == d.m_Ext2Shown;
    arrows = arrows && r.m_Arrow1 == d.m_Arrow1 && r.m_Arrow2 == d.m_Arrow2;
    // Only the kind of tolerance is compared. Dimensions with the same kind but other deviations
    // still count as sharing it.
    tolerance = tolerance && r.m_TolKind == d.m_TolKind;
    angleUnit = angleUnit && r.m_AngleUnit == d.m_AngleUnit;
    kind = kind && r.m_Prefix == d.m_Prefix;
    text = text && r.m_Template == d.m_Template;
}

CEditDimension::CEditDimension() : CDialog(IDD) {}

// A setting the dimensions do not share starts unticked and with a neutral value, so ApplyTo
// leaves it alone unless the user ticks it. If the decimals are 2 and 3, for example, the box is
// clear and the list shows 0.
void CEditDimension::Load(const CDimension_type& r, const CDimensionShared& s)
{
    applyDecimals = s.decimals;
    applyExtensions = s.extensions;
    applyArrows = s.arrows;
    applyTolerance = s.tolerance;
    applyAngleUnit = s.angleUnit;
    applyKind = s.kind;
    applyText = s.text;
    decimals = s.decimals ? r.m_Decimals : 0;
    ext1 = s.extensions ? r.m_Ext1Shown : 0;
    ext2 = s.extensions ? r.m_Ext2Shown : 0;
    arrow1 = s.arrows ? r.m_Arrow1 : 0;
    arrow2 = s.arrows ? r.m_Arrow2 : 0;
    tolerance = s.tolerance ? r.m_TolKind : 0;
    angleUnit = s.angleUnit ? r.m_AngleUnit : 0;
    kind = s.kind ? r.m_Prefix : 0;
    text = s.text ? r.m_Template : CString("@DIM");
    // The deviations and the symbol come from the reference dimension even when the tolerance kind
    // is not shared.
    tolUpper = Fixed(r.m_TolUpper);
    tolLower = Fixed(r.m_TolLower);
    fit = r.m_FitText;
    // Kept for ParseFit, which needs a size without sign to find the range.
    nominalSize = Fixed(std::fabs(r.GetValue()));
    // From here on the values belong to the general annotation settings and not to the dimension.
    const CAnnotationSettings& style = GetAnnotationSettings();
    radiusPrefix = style.radiusPrefix;
    diameterPrefix = style.diameterPrefix;
    decimalChar = CString(style.decimalChar);
    font = style.fontFace;
    arrowLength.SetValue(style.arrowLength);
    // The settings hold radians and the dialog shows degrees: 0.2617994 appears as 15. ApplyStyle
    // converts back.
    arrowAngle.SetValue(style.arrowAngle * 180.0 / kPi);
    extDistance.SetValue(style.extensionOvershoot);
    textHeight.SetValue(style.textHeight);
}

// Changes nothing in the dialog, so it can be called for one dimension after another with the same
// result.
void CEditDimension::ApplyTo(CDimension_type& d) const
{
    if (applyDecimals)
        d.m_Decimals = static_cast<signed char>(decimals);
    if (applyExtensions) {
        // Entry 1 is "On"; any other index, including -1 for no selection, stores 0.
        d.m_Ext1Shown = ext1 == 1 ? 1 : 0;
        d.m_Ext2Shown = ext2 == 1 ? 1 : 0;
    }
    if (applyArrows) {
        d.m_Arrow1 = static_cast<signed char>(arrow1);
        d.m_Arrow2 = static_cast<signed char>(arrow2);
    }
    if (applyTolerance) {
        d.m_TolKind = static_cast<signed char>(tolerance);
        // Text that is no number, an empty field included, is stored as 0. Signs are kept, so a
        // lower deviation of -0.021 stays negative.
        d.m_TolUpper = std::atof(tolUpper.GetString());
        d.m_TolLower = std::atof(tolLower.GetString());
        d.m_FitText = fit;
    }
    if (applyAngleUnit)
        d.m_AngleUnit = static_cast<signed char>(angleUnit);
    if (applyKind)
        d.m_Prefix = static_cast<signed char>(kind);
    if (applyText)
        d.m_Template = text;
}

// Takes no account of the apply boxes, which concern dimensions only: each call writes these
// settings, changed or not.
void CEditDimension::ApplyStyle() const
{
    CAnnotationSettings& style = GetAnnotationSettings();
    style.radiusPrefix = radiusPrefix;
    style.diameterPrefix = diameterPrefix;
    style.fontFace = font;
    // An empty string has no first character; the previous decimal character then stays.
    if (!decimalChar.IsEmpty())
        style.decimalChar = decimalChar[0];
    style.extensionOvershoot = extDistance.GetValue();
    style.arrowLength = arrowLength.GetValue();
    style.arrowAngle = arrowAngle.GetValue() * kPi / 180.0;
    style.textHeight = textHeight.GetValue();
}

void CEditDimension::BuildTemplate(CDialogTemplate& t)
{
    // Lists with this style accept nothing but their own entries. The font combo is built with
    // CBS_DROPDOWN instead, so it can hold a name that is not in its list.
    const DWORD list = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
    t.Caption("Edition de cotes").Font("MS Sans Serif", 8);
    t.Row().Check(IDC_APPLY_DECIMALS, Ansi("Nombre de décimales")).Combo(IDC_DECIMALS, list, 50);
    t.Row().Check(IDC_APPLY_EXTENSIONS, "Lignes de rappel").Combo(IDC_EXT1, list, 50).Combo(IDC_EXT2, list, 50);
    t.Row().Check(IDC_APPLY_ARROWS, "Fleches de rappel").Combo(IDC_ARROW1, list, 50).Combo(IDC_ARROW2, list, 50);
    t.Row().Check(IDC_APPLY_TOLERANCE, Ansi("Tolérance")).Combo(IDC_TOLERANCE, list, 80);
    t.Row().Static(0xFFFF, "+", 12).Edit(IDC_TOL_UPPER, 60).Static(0xFFFF, "-", 12).Edit(IDC_TOL_LOWER, 60)
        .Static(0xFFFF, "DIN", 24).Edit(IDC_FIT, 50);
    t.Row().Check(IDC_APPLY_ANGLE, Ansi("Unité d'angle")).Combo(IDC_ANGLE_UNIT, list, 110);
    t.Row().Check(IDC_APPLY_KIND, "Type de cote").Combo(IDC_KIND, list, 80);
    t.Row().Check(IDC_APPLY_TEXT, "Texte").Edit(IDC_TEXT, 150);
    t.Row().Static(0xFFFF, "Prefixe rayon", 90).Edit(IDC_RADIUS_PREFIX, 40)
        .Static(0xFFFF, Ansi("Prefixe diamètre"), 90).Edit(IDC_DIAMETER_PREFIX, 40);
    t.Row().Static(0xFFFF, Ansi("Charactère décimal"), 100).Combo(IDC_DECIMAL_CHAR, list, 40)
        .Static(0xFFFF, "Police", 40).Combo(IDC_FONT, CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP, 140);
    t.Row().Static(0xFFFF, "Longueur fleches", 90).Edit(IDC_ARROW_LENGTH, 60)
        .Static(0xFFFF, "Angles fleches", 90).Edit(IDC_ARROW_ANGLE, 60);
    t.Row().Static(0xFFFF, "Dist Ref/rappel", 90).Edit(IDC_EXT_DISTANCE, 60)
        .Static(0xFFFF, "Hauteur textes", 90).Edit(IDC_TEXT_HEIGHT, 60);
    t.Row().Stretch().DefButton(IDOK, "OK", 70).Button(IDCANCEL, "Annuler", BS_PUSHBUTTON | WS_TABSTOP, 70);
}

void CEditDimension::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_APPLY_DECIMALS, applyDecimals);
    DDX_Check(pDX, IDC_APPLY_EXTENSIONS, applyExtensions);
    DDX_Check(pDX, IDC_APPLY_ARROWS, applyArrows);
    DDX_Check(pDX, IDC_APPLY_TOLERANCE, applyTolerance);
    DDX_Check(pDX, IDC_APPLY_ANGLE, applyAngleUnit);
    DDX_Check(pDX, IDC_APPLY_KIND, applyKind);
    DDX_Check(pDX, IDC_APPLY_TEXT, applyText);
    // Moves list positions, not texts. They are the numbers ApplyTo stores, which ties them to the
    // order used by Fill in OnInitDialog.
    DDX_CBIndex(pDX, IDC_DECIMALS, decimals);
    DDX_CBIndex(pDX, IDC_EXT1, ext1);
    DDX_CBIndex(pDX, IDC_EXT2, ext2);
    DDX_CBIndex(pDX, IDC_ARROW1, arrow1);
    DDX_CBIndex(pDX, IDC_ARROW2, arrow2);
    DDX_CBIndex(pDX, IDC_TOLERANCE, tolerance);
    DDX_CBIndex(pDX, IDC_ANGLE_UNIT, angleUnit);
    DDX_CBIndex(pDX, IDC_KIND, kind);
    DDX_Text(pDX, IDC_TOL_UPPER, tolUpper);
    DDX_Text(pDX, IDC_TOL_LOWER, tolLower);
    DDX_Text(pDX, IDC_FIT, fit);
    DDX_Text(pDX, IDC_TEXT, text);
    DDX_Text(pDX, IDC_RADIUS_PREFIX, radiusPrefix);
    DDX_Text(pDX, IDC_DIAMETER_PREFIX, diameterPrefix);
    DDX_CBString(pDX, IDC_DECIMAL_CHAR, decimalChar);
    // The combo is attached to fonts here, which is what lets OnInitDialog fill it after the base
    // call.
    DDX_Control(pDX, IDC_FONT, fonts);
    DDX_CBString(pDX, IDC_FONT, font);
    DDX_Formula(pDX, IDC_ARROW_LENGTH, arrowLength);
    DDX_Formula(pDX, IDC_ARROW_ANGLE, arrowAngle);
    DDX_Formula(pDX, IDC_EXT_DISTANCE, extDistance);
    DDX_Formula(pDX, IDC_TEXT_HEIGHT, textHeight);
}

BOOL CEditDimension::OnInitDialog()
{
    // The lists must have their entries before the base call transfers the indexes, otherwise
    // there is nothing to select.
    Fill(this, IDC_DECIMALS, {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"});
    Fill(this, IDC_EXT1, {"Off", "On"});
    Fill(this, IDC_EXT2, {"Off", "On"});
    Fill(this, IDC_ARROW1, {"In", "Out", "Off"});
    Fill(this, IDC_ARROW2, {"In", "Out", "Off"});
    Fill(this, IDC_TOLERANCE, {"Aucune", "+ et -", "+ ou -", "Limites", "Symbol"});
    Fill(this, IDC_ANGLE_UNIT, {"Deg-Min-Sec", "Degrée decimaux", "Radian", "grades"});
    Fill(this, IDC_KIND, {"Aucun", "Rayon", "Diametre"});
    Fill(this, IDC_DECIMAL_CHAR, {".", ","});
    // Raised around the transfer because setting the symbol's text can itself trigger OnChangeFit.
    // Without the flag, a dimension with an empty or unlisted symbol would have its deviations
    // overwritten with 0.000 on opening.
    m_Loading = true;
    CDialog::OnInitDialog();
    // The symbol loaded gives the deviations (the edit reports no change when it stays empty).
    OnChangeFit();
    m_Loading = false;
    // The screen's families; the style's font stays shown even when it is not installed.
    fonts.FillFonts(nullptr);
    // The transfer ran while the font list was still empty, so the selection is made by hand now.
    const int i = fonts.FindStringExact(-1, font);
    if (i >= 0)
        fonts.SetCurSel(i);
    else
        fonts.SetWindowText(font);
    return TRUE;
}

void CEditDimension::OnOK()
{
    // A formula that does not evaluate keeps the dialog open on it.
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

// Turns a symbol and a nominal size into deviations in millimetres. "H7" with "25.000000" falls in
// range 4 (above 18, up to 30), whose 21 and 0 micrometres give 0.021 and 0. The name must match
// exactly, case included.
bool CEditDimension::ParseFit(const CString& fitText, const CString& nominal, double& upper, double& lower)
{
    // Cleared first, so that an unknown symbol returns false with two defined values, which
    // OnChangeFit then displays.
    upper = lower = 0.0;
    const FitRow* row = nullptr;
    for (const FitRow& r : kFits)
        if (fitText == r.name) {
            row = &r;
            break;
        }
    if (!row)
        return false;
    const int range = SizeRange(std::atof(nominal.GetString()));
    upper = row->dev[range][0] / 1000.0;
    lower = row->dev[range][1] / 1000.0;
    return true;
}

// Runs at each change of the symbol. Typing "H7" into an empty field passes through "H", which is
// not in the table and shows 0.000 twice; the 7 then brings the real deviations.
void CEditDimension::OnChangeFit()
{
    CWnd* edit = GetDlgItem(IDC_FIT);
    if (!edit)
        return;
    // Reads this one control directly. The members, fit among them, are not touched and follow at
    // the next UpdateData.
    CString text;
    edit->GetWindowText(text);
    double upper = 0.0, lower = 0.0;
    // While the dialog loads, a symbol outside the list keeps the dimension's own deviations.
    if (!ParseFit(text, nominalSize, upper, lower) && m_Loading)
        return;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.3f", upper);
    // Writing these two fields does not call this method again, since the handler is registered
    // for IDC_FIT alone.
    SetDlgItemText(IDC_TOL_UPPER, buf);
    std::snprintf(buf, sizeof buf, "%.3f", lower);
    SetDlgItemText(IDC_TOL_LOWER, buf);
}

void CEditDimension::RegisterHandlers(CHandlerTable& table)
{
    CDialog::RegisterHandlers(table);
    table.OnControl(EN_CHANGE, IDC_FIT, [this]() { OnChangeFit(); });
}

// Load overwrites the fields it shows, so it has to be called before each use if the values of the
// previous one are not wanted.
CEditDimension& EditDimensionDialog()
{
    static CEditDimension* dialog = new CEditDimension;
    return *dialog;
}

// ---- measurements ----

CMesureElem::CMesureElem() : CDialog(IDD) {}

// Has to run before the dialog is created, since the rows are made from m_Lines. The list is
// emptied first, so a second call does not add to the earlier result.
void CMesureElem::SetPicks(const ElPick& first, const ElPick& second, CReferentiel* plane)
{
    m_First.Copy(first);
    m_Second.Copy(second);
    m_Lines.clear();
    // A picked point element gives its own position in the plane; with anything else the place of
    // the pick is used.
    auto pointOf = [plane](ElPick& r) {
        if (auto* p = dynamic_cast<CPoint_type*>(r.GetPlacedGeometry(plane)))
            return p->GetPosition();
        return r.GetPickPoint().GetPosition();
    };
    const CVector a = pointOf(m_First), b = pointOf(m_Second);
    m_Lines.push_back({"Point 1", PointText(a)});
    m_Lines.push_back({"Point 2", PointText(b)});
    m_Lines.push_back({"Distance", Number(a.Dist(b))});
    // Signed, from the first pick to the second: from (10, 0, 0) to (10, 5, 0) the Y line shows
    // 5.0000, and swapping the picks shows -5.0000.
    m_Lines.push_back({"Delta X", Number(b.x - a.x)});
    m_Lines.push_back({"Delta Y", Number(b.y - a.y)});
    m_Lines.push_back({"Delta Z", Number(b.z - a.z)});
    // The angle is that of the projection on XY, between -180 and 180 degrees. Points one above
    // the other in Z have no direction there, so the line is left out.
    if (std::hypot(b.x - a.x, b.y - a.y) > 1e-9)
        m_Lines.push_back({Ansi("Angle (°)"), Number(std::atan2(b.y - a.y, b.x - a.x) * 180.0 / kPi)});
    // A pick may have no element, and then only the lines between the two points are shown.
    CGraphicElem* e1 = m_First.GetElement() ? m_First.GetPlacedElem(plane) : nullptr;
    CGraphicElem* e2 = m_Second.GetElement() ? m_Second.GetPlacedElem(plane) : nullptr;
    // Two picks on the same element are left out: its distance to itself would tell nothing.
    if (e1 && e2 && m_First.GetElement() != m_Second.GetElement()) {
        CVector pair[2];
        const double d = Elem_Distance(*e1, *e2, pair);
        // Results of 1e11 and more are treated as no distance and get no line.
        if (d < 1e11)
            m_Lines.push_back({"Distance mini", Number(d)});
        auto* s1 = dynamic_cast<CSegment_type*>(e1);
        auto* s2 = dynamic_cast<CSegment_type*>(e2);
        if (s1 && s2) {
            // Directions run from start to end in space, so the angle goes from 0 to 180 degrees:
            // reversing one of two segments at 30 degrees gives 150.
            const CVector u = s1->GetEnd() - s1->GetStart(), v = s2->GetEnd() - s2->GetStart();
            const double n = u.Length() * v.Length();
            // A segment without length would make this product zero and the division below
            // meaningless.
            if (n > 1e-18) {
                // Rounding can push the cosine of parallel segments slightly past 1, where acos
                // returns NaN; hence the limits.
                const double c = std::max(-1.0, std::min(1.0, (u.x * v.x + u.y * v.y + u.z * v.z) / n));
                m_Lines.push_back({Ansi("Angle entre segments (°)"), Number(std::acos(c) * 180.0 / kPi)});
            }
        }
    }
}

void CMesureElem::BuildTemplate(CDialogTemplate& t)
{
    t.Caption("Mesures").Font("MS Sans Serif", 8);
    BuildLines(t, m_Lines, IDC_FIRST_VALUE);
}

// ---- element information ----

namespace {

// Called by the constructor of CInfoElem, because SetElements loads its title from these strings
// and they must be registered by then. The flag makes later calls do nothing.
void RegisterInfoTitles()
{
    static const StringTableRow rows[] = {
        {550, "Informations point"}, {551, "Informations arc"}, {552, "Informations spline"},
        {553, "Informations origine"}, {554, "Informations polyligne"}, {555, "Type inconu"},
        {556, "Informations segment"},
    };
    static bool done = false;
    if (!done) {
        done = true;
        RegisterStringTableUtf8(nullptr, rows, sizeof rows / sizeof rows[0]);
    }
}

// Types 6 and 8 share the spline title. Any type not listed, and the 0 that SetElements uses for a
// pick without element, gets 555.
UINT TitleOf(int type)
{
    switch (type) {
    case 1: return 550;
    case 2: return 556;
    case 3: return 551;
    case 4: return 554;
    case 6:
    case 8: return 552;
    case 110: return 553;
    default: return 555;
    }
}

// The pointer must not be null; SetElements tests it before each call.
CVector StartOf(CGeometrie* g)
{
    CVector p;
    g->GetStartPoint(p.x, p.y, p.z);
    return p;
}

CVector EndOf(CGeometrie* g)
{
    CVector p;
    g->GetEndPoint(p.x, p.y, p.z);
    return p;
}

CString IntText(int v)
{
    CString s;
    s.Format("%d", v);
    return s;
}

}  // namespace

CInfoElem::CInfoElem() : CDialog(IDD) { RegisterInfoTitles(); }

// Like SetPicks, has to run before the dialog is created, here for the title as well as the rows.
// The type is read from the picked element, the coordinates mostly from its placed form.
void CInfoElem::SetElements(const ElPick& record, CReferentiel* plane)
{
    m_Record.Copy(record);
    m_Lines.clear();
    CGraphicElem* elem = m_Record.GetElement();
    const int type = elem ? elem->GetType() : 0;
    m_Title = LoadString(TitleOf(type));
    // Without an element the window has a title and an OK button but no rows.
    if (!elem)
        return;
    // When there is no placed form, the element itself is described, in its own coordinates.
    CGraphicElem* placed = m_Record.GetPlacedElem(plane);
    if (!placed)
        placed = elem;
    // Null for elements that are not geometry; the blocks that need coordinates test it and are
    // skipped.
    auto* g = dynamic_cast<CGeometrie*>(placed);
    // An origin is read from the picked element and not from the placed one, and the geometry
    // block further down excludes it.
    if (type == 110) {
        if (auto* ref = dynamic_cast<CReferentiel*>(elem)) {
            m_Lines.push_back({Ansi("Numéro"), IntText(ref->GetNumber())});
            m_Lines.push_back({"Origine", PointText(ref->GetOrigin())});
        }
    } else if (auto* arc = dynamic_cast<CArc_type*>(placed)) {
        double x = 0, y = 0, z = 0;
        arc->GetCenter(x, y, z);
        m_Lines.push_back({"Centre", PointText(CVector(x, y, z))});
        m_Lines.push_back({"Rayon", Number(arc->GetRadius())});
        m_Lines.push_back({Ansi("Diamètre"), Number(2 * arc->GetRadius())});
        if (arc->IsFullCircle())
            m_Lines.push_back({"Cercle", "complet"});
    } else if (type == 1 && g) {
        m_Lines.push_back({"Position", PointText(StartOf(g))});
    }
    // Comes in addition to the lines above: an arc shows centre, radius and diameter first, then
    // start, end and length. Points are excluded because their position already says everything.
    if (g && type != 1 && type != 110) {
        m_Lines.push_back({Ansi("Début"), PointText(StartOf(g))});
        m_Lines.push_back({"Fin", PointText(EndOf(g))});
        m_Lines.push_back({"Longueur", Number(g->GetLength())});
        if (type == 2) {
            const CVector a = StartOf(g), b = EndOf(g);
            // A segment parallel to Z has no direction in XY and therefore gets no angle line.
            if (std::hypot(b.x - a.x, b.y - a.y) > 1e-9)
                m_Lines.push_back({Ansi("Angle (°)"), Number(std::atan2(b.y - a.y, b.x - a.x) * 180.0 / kPi)});
        }
        // For arcs the "Cercle" line above already tells whether the curve is closed.
        if (type != 3)
            m_Lines.push_back({Ansi("Fermé"), g->IsClosed() ? "Oui" : "Non"});
    }
    if (type == 10)
        if (auto* dim = dynamic_cast<CDimension_type*>(elem)) {
            m_Lines.push_back({"Valeur", Number(dim->GetValue())});
            m_Lines.push_back({"Texte", dim->GetDisplayText()});
        }
    // The element is known to exist from the return above, so these three lines end the list for
    // every type, even one that gave no geometry.
    const CAttributes& att = elem->GetAttributes();
    m_Lines.push_back({"Couleur", IntText(att.GetColor())});
    m_Lines.push_back({"Calque", IntText(att.GetLayer())});
    m_Lines.push_back({"Style de trait", IntText(att.GetLineStyle())});
}

// Depends on SetElements for both title and rows; the ids of the values run on from
// IDC_FIRST_VALUE in the order the lines were added.
void CInfoElem::BuildTemplate(CDialogTemplate& t)
{
    t.Caption(m_Title).Font("MS Sans Serif", 8);
    BuildLines(t, m_Lines, IDC_FIRST_VALUE);
}
