// The dimension texts' numbers in a program that links the post-processing host: the host's
// number format (digits cut, not rounded; zero written "0"), which the host installs for the
// geometry when the program starts.
#include <gtest/gtest.h>

#include "geometry/Dimension_type.h"

TEST(DimensionText, NumbersTakeTheHostsFormat)
{
    const struct {
        double value;
        int decimals;
        char decimalChar;
        const char* text;
    } rows[] = {
        {-12.3456, 2, ',', "-12,34"}, {2.675, 0, '.', "2"},     {0.0, 3, ',', "0"},        {-0.0, 2, '.', "0"},
        {-0.0004, 2, '.', "-0.00"},   {0.5, 2, '.', "0.50"},    {1e6, 1, ',', "1000000,0"}, {123456789.125, 3, ',', "123456789,125"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(Format_Real_Text(r.value, r.decimals, r.decimalChar), CString(r.text))
            << r.value << " with " << r.decimals << " decimals";
}
