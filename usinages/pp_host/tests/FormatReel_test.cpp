#include <gtest/gtest.h>

#include "PpTestUtil.h"
#include "pp_host/BlocCache.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// A declaration that produced a format: a descriptor, or a word and format text
// with its decimal-forced flag.
struct Decl {
    const char* descriptor;
    const char* format;
    char forced;
};

const Decl kXDescriptor{"X|9999.999|1|N|N|1||", nullptr, 0};
const Decl kNoDecimals{"N|9999|1|No|N|1||||", nullptr, 0};
Decl Word(const char* format, char forced) { return {nullptr, format, forced}; }

struct ReelRow {
    Decl decl;
    double reelValue;  // given to Format_Reel
    double dllValue;   // in the plug-in's double when the block rounds it first
    const char* text;
    int flag;
    bool blockFails;   // the number loses integer digits: the block is refused
};

class FormatReelTest : public PpHostTest {
protected:
    double value = 0.0;
    VARPP* Declare(const Decl& d)
    {
        pp.Init();
        if (d.descriptor)
            EXPECT_EQ(pp.Init_Var("v", &value, d.descriptor, 1e12), 0);
        else
            EXPECT_EQ(pp.Init_Var("v", &value, CString("X"), CString(d.format), d.forced, 1e12), 0);
        return Var("v");
    }
};

TEST_F(FormatReelTest, NumbersOfTheFormatTable)
{
    const ReelRow rows[] = {
        {kXDescriptor, 12.5, 12.5, "12.5", 0, false},
        {kXDescriptor, 100, 100, "100.", 0, false},
        {kXDescriptor, -3.25, -3.25, "-3.25", 0, false},
        {kXDescriptor, 0, 0, "1", 0, false},
        {kXDescriptor, 12345.678, 12345.678, "12345.678", 1, false},
        {Word("+4.3", 0), 12.5, 12.5, "+12.5", 0, false},
        {Word("+4.3", 0), 100, 100, "+100", 0, false},
        {Word("04.3", 1), 12.5, 12.5, "0012.5", 0, false},
        {Word("04.3", 1), -3.25, -3.25, "-0003.25", 0, false},
        {Word("04.3", 1), 12345.678, 12345.678, ".678", 1, true},
        {Word("4.03", 0), 7, 7, "7.000", 0, false},
        {Word("4N03", 0), 12.5, 12.5, "12500", 0, false},
        {Word("4N03", 0), 0.5, 0.5, "500", 0, false},
        {Word("4,3", 1), 2, 2, "2,", 0, false},
        // The block rounds 1234.5 to no decimals; Format_Reel itself cuts.
        {kNoDecimals, 1235, 1234.5, "1235", 0, false},
        {Word("--4.3", 0), 5, 5, "-5", 0, false},
        {Word("--4.3", 0), -5, -5, "+5", 0, false},
        {Word("-4.3", 0), -5, -5, "5", 0, false},
    };
    for (const ReelRow& r : rows) {
        const VARPP* v = Declare(r.decl);
        ASSERT_NE(v, nullptr);
        const char* label = r.decl.descriptor ? r.decl.descriptor : r.decl.format;
        CString out("old");
        EXPECT_EQ(CPp::Format_Reel(r.reelValue, &out, v->Total_Digits, v->Decimals, v->Zero_Text, v->Lead_Zeros,
                                   v->Trail_Zeros, v->Sign_Mode, v->Decimal_Char, v->Decim_Forced),
                  r.flag)
            << label << " " << r.reelValue;
        EXPECT_EQ(out, CString(r.text)) << label << " " << r.reelValue;

        // The same number through a block: word, then the text.
        value = r.dllValue;
        const BYTE result = pp.Format_Bloc("[#v]");
        if (r.blockFails) {
            EXPECT_EQ(result, 1) << label << " " << r.dllValue;
            EXPECT_STREQ(pp.Bloc, "") << label;
        } else {
            EXPECT_EQ(result, 0) << label << " " << r.dllValue;
            EXPECT_EQ(CString(pp.Bloc), v->Word + r.text) << label << " " << r.dllValue;
        }
    }
}

TEST(FormatReel, OtherArguments)
{
    struct Row {
        double value;
        int total, decimals;
        const char* zero;
        char lead, trail, sign, decimalChar, forced;
        const char* text;
        int flag;
    };
    const Row rows[] = {
        // Zero formatted like any other number.
        {0, 8, 3, "-123456789", 'N', 'N', ' ', '.', 1, "0.", 0},
        {0, 8, 3, "-123456789", 'N', 'N', ' ', '.', 0, "0", 0},
        // Total 0 sizes the number from the value (dimension texts): cut, not rounded.
        {12.345, 0, 2, "0", 'N', 'Y', 0, '.', 0, "12.34", 0},
        {3, 0, 2, "0", 'N', 'Y', 0, ',', 0, "3,00", 0},
        // The levels list of the milling page: 'N' as decimal-forced is a set flag.
        {-5, 9, 3, "0", 'N', 'N', '+', '.', 'N', "-5.", 0},
        // Too many integer digits for negative values is reported too.
        {-12345.678, 8, 3, "1", 'N', 'N', ' ', '.', 1, "-12345.678", 1},
        {-12345.678, 8, 3, "1", 'Y', 'N', ' ', '.', 1, "-.678", 1},
        // A value of at most 1 is never too wide.
        {1, 1, 3, "0", 'N', 'N', ' ', '.', 0, "1", 0},
        // No decimals: the point and what follows go.
        {99.9, 4, -1, "0", 'N', 'N', ' ', 0, 0, "99", 0},
        // Trailing zeros up to the total.
        {1.5, 6, 3, "0", 'N', 'Y', '+', '.', 0, "+1.500", 0},
        // Leading zeros without a decimal character keep their zeros.
        {1.5, 7, 3, "0", 'Y', 'Y', ' ', 0, 0, "0001500", 0},
        // A decimal character 'N' reads as none.
        {2.25, 7, 3, "0", 'N', 'N', ' ', 'N', 0, "225", 0},
    };
    for (const Row& r : rows) {
        CString out;
        EXPECT_EQ(CPp::Format_Reel(r.value, &out, static_cast<char>(r.total), static_cast<char>(r.decimals), r.zero,
                                   r.lead, r.trail, r.sign, r.decimalChar, r.forced),
                  r.flag)
            << r.value << " " << r.text;
        EXPECT_EQ(out, CString(r.text)) << r.value;
    }
}

TEST(FormatReel, ExtremeValuesStayBounded)
{
    CString out;
    CPp::Format_Reel(1e300, &out, 8, 3, "0", 'Y', 'Y', '+', '.', 1);
    EXPECT_EQ(out.Left(2), CString("+."));
    CPp::Format_Reel(1e300, &out, 127, 127, "0", 'N', 'Y', ' ', '.', 1);
    EXPECT_GT(out.GetLength(), 300);
    CPp::Format_Reel(-1e-300, &out, 0, 3, "0", 'N', 'N', ' ', '.', 0);
    EXPECT_EQ(out, CString("-0"));
    EXPECT_EQ(CPp::Format_Reel(12.5, nullptr, 8, 3, "0", 'N', 'N', ' ', '.', 0), 0);
}

// The ten-decimal text under the number formatter against the library's own fixed
// conversion: exact halves (rounded to even), values next to them, negative values that
// round to zero, large and tiny values, and a sweep of decimal-looking values.
TEST(FormatReel, TenDecimalsAsTheFixedConversion)
{
    std::vector<double> values = {0.0, -0.0, 1.0, -1.0, 0.5, 1.0 / 2048, -1.0 / 2048, 3.0 / 2048, 5e-11, 1.5e-10,
                                  -4e-11, 1e-300, 5e-324, -5e-324, 123456.78912345, 4503599627370495.5,
                                  4503599627370496.0, 9007199254740993.0, 1e20, -1e300, 0.1, 0.7, 2.675,
                                  1.0000000000499999, 1.00000000005};
    for (int k = 1; k < 60; ++k) {
        const double h = std::ldexp(1.0, -k);
        values.push_back(h);
        values.push_back(std::nextafter(h, 0.0));
        values.push_back(std::nextafter(h, 1.0));
        values.push_back(std::ldexp(3.0, -k) + 1234.0);
    }
    for (int i = -200000; i <= 200000; i += 7) {
        values.push_back(i / 1000.0);
        values.push_back(i * 0.0001 - 0.00005);
        values.push_back(i * 12345.678901);
    }
    for (double x : values) {
        char expected[400];
        const auto r = std::to_chars(expected, expected + sizeof expected, x, std::chars_format::fixed, 10);
        ASSERT_EQ(r.ec, std::errc());
        char got[400];
        const size_t n = PpFixedTenDecimals(x, got);
        ASSERT_EQ(std::string(got, n), std::string(expected, r.ptr)) << std::hexfloat << x;
    }
}

// The formatter works from the value's digits where it can; the rules as written act on the
// "%+.10f" text. Every combination of the format's fields over values at the edges of the
// budget (padding, integer digits cut, zero, minus zero, halves, values that round to zero,
// the limit of 2^53, infinities) gives the same characters, flag and lost-digits answer.
TEST(FormatReel, DigitsGiveTheCharactersOfTheWrittenRules)
{
    std::vector<double> values = {0.0, -0.0, 1.0, -1.0, 0.5, -0.5, 0.05, -0.05, 1e-11, -1e-11, 4e-11, 0.0001,
                                  9.5, 10.5, -10.5, 99.999, 100.0, 999.9995, 1234.5678, -1234.5678, 12345.678,
                                  100000.0, 1e9, 123456789.123, 4503599627370495.5, 9007199254740991.0,
                                  4503599627370495.0, -4503599627370495.0, 4503599627370496.0, -123456789012.0,
                                  9007199254740992.0, 1e20, -1e300, 1e-300, 5e-324,
                                  std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                                  std::numeric_limits<double>::quiet_NaN()};
    for (int i = -2000; i <= 2000; i += 97) {
        values.push_back(i / 1000.0);
        values.push_back(i * 1.0001);
        values.push_back(i * 9876.54321);
    }
    const char totals[] = {0, 1, 3, 4, 6, 8, 12, 14, 30};
    const char decimals[] = {-1, 0, 1, 2, 3, 4, 10, 12};
    const char* zeros[] = {PP_ZERO_AS_NUMBER, "0", ""};
    const char yesNo[] = {'Y', 'N'};
    const char signs[] = {'+', '-', '0', ' '};
    const char points[] = {0, '.', ',', 'N'};
    for (char total : totals)
        for (char d : decimals)
            for (const char* zero : zeros)
                for (char lead : yesNo)
                    for (char trail : yesNo)
                        for (char sign : signs)
                            for (char point : points)
                                for (char forced : {0, 1})
                                    for (double x : values) {
                                        std::string got, expected;
                                        bool gotLost = true, expectedLost = false;
                                        const CString zeroText(zero);
                                        const BYTE a = PpFormatReal(x, got, total, d, zeroText, lead, trail, sign,
                                                                    point, forced, &gotLost);
                                        const BYTE b = PpFormatRealByText(x, expected, total, d, zeroText, lead, trail,
                                                                          sign, point, forced, &expectedLost);
                                        ASSERT_EQ(got, expected)
                                            << x << " total " << int(total) << " decimals " << int(d) << " zero \""
                                            << zero << "\" lead " << lead << " trail " << trail << " sign \'" << sign
                                            << "\' point " << int(point) << " forced " << int(forced);
                                        ASSERT_EQ(a, b) << x;
                                        ASSERT_EQ(gotLost, expectedLost) << x;
                                    }
}

} // namespace
