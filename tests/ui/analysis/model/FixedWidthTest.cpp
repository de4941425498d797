// Fixed-width number texts: the decimals are cut, never rounded, and an integer part that does not fit
// turns the whole field into asterisks.

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "ui/analysis/model/FixedWidth.hpp"

namespace velmar::ui {
namespace {

TEST(FormatFixedWidth, Table_cutsDecimalsKeepsIntegerPartOrFillsAsterisks) {
    struct Case {
        int width;
        double value;
        const char* text;
    };
    const Case
        cases[] =
            {
                {7, 12.3456789, "12.3456"},
                {7, 123456.7, " 123456"},   // the point would be the last character: a blank goes in front
                {7, 1234567.8, "1234567"},  // the point falls just outside: the integer part alone
                {7, 12345678, "*******"},
                {7, 0.5, "0.50000"},
                {7, 2.675, "2.67499"},  // cut, not rounded: 2.675 is 2.67499999... as a double
                {7, -12.5, "-12.500"},
                {7, -123456.0, "-123456"},  // the sign counts as a character of the integer part
                {7, -1234567.0, "*******"},
                {5, 3.0, "3.000"},
                {1, 7.9, "7"},
                {3, 1e25, "***"},
                {7, 0.0, "0.00000"},
            };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatFixedWidth(c.width, c.value), c.text) << c.width << " " << c.value;
    }
}

TEST(FormatFixedWidth, NonNumbersAndNoWidth_giveAsterisksOrNothing) {
    EXPECT_EQ(FormatFixedWidth(7, std::numeric_limits<double>::quiet_NaN()), "*******");
    EXPECT_EQ(FormatFixedWidth(4, std::numeric_limits<double>::infinity()), "****");
    EXPECT_EQ(FormatFixedWidth(7, std::numeric_limits<double>::max()), "*******");
    EXPECT_EQ(FormatFixedWidth(0, 1.0), "");
    EXPECT_EQ(FormatFixedWidth(-3, 1.0), "");
}

}  // namespace
}  // namespace velmar::ui
