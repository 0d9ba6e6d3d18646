// The fit lookup of the dimension dialog: the tolerance classes against the ISO 286 system
// (tolerance grades and fundamental deviations), and the dialog filling its deviation fields.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "drawing/DimensionDialogs.h"
#include "geometry/Dimension_type.h"
#include "geometry/Segment_type.h"
#include "ui/UiTest.h"

namespace {

// ISO 286-1: standard tolerance grades IT5..IT13 (µm) for the ranges up to 3, 6, 10, 18, 30,
// 50, 80, 120 and 180 mm, and the fundamental deviations of the shafts used.
const std::map<int, std::vector<int>> kIT = {
    {5, {4, 5, 6, 8, 9, 11, 13, 15, 18}},           {6, {6, 8, 9, 11, 13, 16, 19, 22, 25}},
    {7, {10, 12, 15, 18, 21, 25, 30, 35, 40}},      {8, {14, 18, 22, 27, 33, 39, 46, 54, 63}},
    {9, {25, 30, 36, 43, 52, 62, 74, 87, 100}},     {10, {40, 48, 58, 70, 84, 100, 120, 140, 160}},
    {11, {60, 75, 90, 110, 130, 160, 190, 220, 250}}, {12, {100, 120, 150, 180, 210, 250, 300, 350, 400}},
    {13, {140, 180, 220, 270, 330, 390, 460, 540, 630}}};
// Upper deviation es of shafts d..h, lower deviation ei of shafts k..p.
const std::map<char, std::vector<int>> kShaft = {
    {'d', {-20, -30, -40, -50, -65, -80, -100, -120, -145}}, {'e', {-14, -20, -25, -32, -40, -50, -60, -72, -85}},
    {'f', {-6, -10, -13, -16, -20, -25, -30, -36, -43}},     {'g', {-2, -4, -5, -6, -7, -9, -10, -12, -14}},
    {'h', {0, 0, 0, 0, 0, 0, 0, 0, 0}},                       {'k', {0, 1, 1, 1, 2, 2, 2, 3, 3}},
    {'m', {2, 4, 6, 7, 8, 9, 11, 13, 15}},                   {'n', {4, 8, 10, 12, 15, 17, 20, 23, 27}},
    {'p', {6, 12, 15, 18, 22, 26, 32, 37, 43}}};

// The limit deviations (µm) of a class in a range by the rules of ISO 286-1.
std::pair<double, double> Iso286(const std::string& name, int r)
{
    size_t digits = name.find_first_of("0123456789");
    const std::string letters = name.substr(0, digits);
    const int grade = std::stoi(name.substr(digits));
    const double it = kIT.at(grade)[r];
    if (std::islower(static_cast<unsigned char>(letters[0]))) {
        const char c = letters[0];
        const double f = kShaft.at(c)[r];
        return c <= 'h' ? std::make_pair(f, f - it) : std::make_pair(f + it, f);
    }
    if (letters == "JS") {
        // From grade 7 on an odd grade value is rounded down to the even one below.
        const double half = grade < 7 ? it / 2 : std::floor(it / 2);
        return {half, -half};
    }
    if (letters == "D" || letters == "F" || letters == "G" || letters == "H") {
        const double ei = -kShaft.at(static_cast<char>(std::tolower(letters[0])))[r];
        return {ei + it, ei};
    }
    // N and P: ES = -ei of the shaft + delta (the grade minus the grade below) up to IT8 for N,
    // IT7 for P; N below 3 mm is -4; N above IT8 is 0.
    const double delta = r == 0 ? 0 : it - kIT.at(grade - 1)[r];
    double es = 0;
    if (letters == "N")
        es = r == 0 ? -4 : grade <= 8 ? -kShaft.at('n')[r] + delta : 0;
    else
        es = -kShaft.at('p')[r] + (grade <= 7 ? delta : 0);
    return {es, es - it};
}

const char* const kClasses[] = {"D10", "F7",  "G6", "H6", "H7", "H8", "H9", "H11", "H12", "H13", "JS5",
                                "JS6", "JS9", "JS11", "JS13", "N7", "N9", "P6", "P7", "P9",  "d9",  "d11",
                                "e7",  "e8",  "e9", "f6", "f7", "f8", "g5", "g6", "h5", "h6",  "h7",  "h8",
                                "h9",  "h10", "h11", "k5", "m6", "n6", "p6"};
// A size inside each range, and its upper bound (which still belongs to it).
const double kInside[] = {2, 5, 8, 15, 25, 40, 65, 100, 150};
const double kBound[] = {3, 6, 10, 18, 30, 50, 80, 120, 180};

CString Text(double v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return CString(buf);
}

}  // namespace

TEST(DimensionFit, EveryClassAndRangeMatchesTheIso286System)
{
    for (const char* name : kClasses)
        for (int r = 0; r < 9; ++r)
            for (double size : {kInside[r], kBound[r]}) {
                double up = 99, low = 99;
                ASSERT_TRUE(CEditDimension::ParseFit(name, Text(size), up, low)) << name;
                const auto [es, ei] = Iso286(name, r);
                EXPECT_NEAR(up, es / 1000.0, 1e-9) << name << " at " << size;
                EXPECT_NEAR(low, ei / 1000.0, 1e-9) << name << " at " << size;
            }
}

TEST(DimensionFit, TabulatedValuesCaseBlanksAndSizes)
{
    // Rows read from the ISO 286-2 tables, and texts that are no class.
    struct Case { const char* fit; const char* size; bool known; double up, low; } const cases[] = {
        {"H7", "10", true, 0.015, 0.0},     {"h7", "10", true, 0.0, -0.015},   {"H7", "2", true, 0.010, 0.0},
        {"h7", "3", true, 0.0, -0.010},     {"k5", "4", true, 0.006, 0.001},   {"JS9", "1", true, 0.012, -0.012},
        {"JS6", "150", true, 0.0125, -0.0125}, {"H7", "250", true, 0.040, 0.0}, {"H7", "180", true, 0.040, 0.0},
        {"g6", "25", true, -0.007, -0.020}, {"p6", "25", true, 0.035, 0.022},  {"n6", "12", true, 0.023, 0.012},
        {"N7", "25", true, -0.007, -0.028}, {"P7", "12", true, -0.011, -0.029}, {"D10", "12", true, 0.120, 0.050},
        {"H7", "abc", true, 0.010, 0.0},    {"H7", "", true, 0.010, 0.0},
        {"js5", "10", false, 0, 0},         {"H7 ", "10", false, 0, 0},        {"", "10", false, 0, 0},
        {"h12", "10", false, 0, 0},
    };
    for (const Case& c : cases) {
        double up = 99, low = 99;
        EXPECT_EQ(CEditDimension::ParseFit(c.fit, c.size, up, low), c.known) << c.fit;
        EXPECT_NEAR(up, c.up, 1e-9) << "'" << c.fit << "' at " << c.size;
        EXPECT_NEAR(low, c.low, 1e-9) << "'" << c.fit << "' at " << c.size;
    }
}

TEST(DimensionFitDialog, TheFieldFillsTheDeviationsFromTheMeasuredSize)
{
    UiTestReset();
    // A 10 mm dimension that carries "H7" with other deviations: loading shows the fit's.
    CSegment_type s(CVector(0, 0, 0), CVector(10, 0, 0));
    CDimension_type dim(&s, CVector(5, 0, 0), CVector(5, 3, 0));
    dim.Compute(CVector(5, 3, 0), true);
    ASSERT_NEAR(dim.GetValue(), 10.0, 1e-9);
    dim.m_TolKind = 4;
    dim.m_FitText = "H7";
    dim.m_TolUpper = 0.5;
    dim.m_TolLower = 0.25;
    CEditDimension dlg;
    dlg.Load(dim, CDimensionShared());
    std::vector<std::pair<CString, CString>> shown;
    auto fields = [&](CDialog& w) {
        CString up, low;
        w.GetDlgItemText(CEditDimension::IDC_TOL_UPPER, up);
        w.GetDlgItemText(CEditDimension::IDC_TOL_LOWER, low);
        shown.emplace_back(up, low);
    };
    UiTestPushDialogStep([&](CDialog& w) {
        fields(w);
        for (const char* typed : {"h7", "js5", "H7 ", "k5"}) {
            UiTestTypeText(&w, CEditDimension::IDC_FIT, typed);
            fields(w);
        }
        UiTestClickButton(&w, IDOK);
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    const std::vector<std::pair<CString, CString>> expected = {
        {"0.015", "0.000"}, {"0.000", "-0.015"}, {"0.000", "0.000"}, {"0.000", "0.000"}, {"0.007", "0.001"}};
    EXPECT_EQ(shown, expected);
    dlg.ApplyTo(dim);
    EXPECT_EQ(dim.m_FitText, "k5");
    EXPECT_NEAR(dim.m_TolUpper, 0.007, 1e-12) << "k5 over 6 up to 10 mm";
    EXPECT_NEAR(dim.m_TolLower, 0.001, 1e-12);

    // A symbol outside the list keeps the dimension's own deviations when the dialog opens.
    dim.m_FitText = "X9";
    dim.m_TolKind = 1;
    dim.m_TolUpper = 0.1;
    dim.m_TolLower = 0.05;
    dlg.Load(dim, CDimensionShared());
    shown.clear();
    UiTestPushDialogStep([&](CDialog& w) {
        fields(w);
        UiTestClickButton(&w, IDOK);
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].first, "0.100000");
    EXPECT_EQ(shown[0].second, "0.050000");
    UiTestReset();
}
