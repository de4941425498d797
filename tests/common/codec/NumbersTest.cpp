/*
 * Checks the number text helpers: FormatCompact and its padded variants, ParseReal, ReadIniReal
 * over an IniFile, and NormalizeAngle. Most tests are tables of inputs paired with exact expected
 * results. One test formats random values and parses them back, bounding the error by the rounding
 * the formatter may apply. The locale test switches LC_NUMERIC and sets it back to "C" at its end.
 */
#include "common/codec/Numbers.hpp"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <random>

#include <gtest/gtest.h>

#include "TestSupport.hpp"
#include "common/io/IniFile.hpp"

using namespace velmar::common;

// The width is the field the text must fit. The table shows when the formatter switches to
// exponent form: 123456789 has nine digits, too many for width 8, so it becomes "1.235e8" (seven
// characters). At width 6, 1234567 keeps only "1.23e6". Negative zero prints without a sign.
TEST(Numbers, FormatCompactTable) {
    struct Case {
        int width;
        double value;
        const char* expected;
    };
    const Case cases[] = {
        {8, 0.0, "0"},
        {8, -0.0, "0"},
        {8, -1.5, "-1.5"},
        {8, 1.23456, "1.235"},
        {8, 12.3456, "12.3456"},
        {8, 100.0, "100"},
        {8, 0.5, "0.5"},
        {8, 0.00123, "0.00123"},
        {8, 1.5e-10, "1.5e-10"},
        {8, 123456789.0, "1.235e8"},
        {6, 1234567.0, "1.23e6"},
        {3, 0.5, "0.5"},  // widths below 6 count as 6
        // Rounding the mantissa up to 10 must renormalise, not print "10e-5".
        {6, 9.9996e-5, "1e-4"},
        {8, 9.9996e-5, "0.0001"},
        {8, -250.0, "-250"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatCompact(c.width, c.value), c.expected) << c.width << " " << c.value;
    }
    // NaN and infinities are printed as fixed words rather than digits.
    EXPECT_EQ(FormatCompact(8, std::nan("")), "NaN");
    EXPECT_EQ(FormatCompact(8, -INFINITY), "-Inf");
}

// Each variant pads the compact text to exactly the width. Centring "1.5" in 7 leaves four spaces,
// two on each side. PadLeftZero turns 3e-10 into a padded "0", while PadLeft at width 6 keeps its
// exponent form.
TEST(Numbers, FormatCompactVariantsPad) {
    EXPECT_EQ(FormatCompactPadLeft(7, 1.5), "    1.5");
    EXPECT_EQ(FormatCompactPadRight(7, 1.5), "1.5    ");
    EXPECT_EQ(FormatCompactCentre(7, 1.5), "  1.5  ");
    EXPECT_EQ(FormatCompactPadLeftZero(7, 3e-10), "      0");
    EXPECT_EQ(FormatCompactPadLeft(6, 3e-10), " 3e-10");
}

TEST(Numbers, FormatCompactReadsBackWithinItsRounding) {
    // A fixed seed gives the same 2000 values on every run, so a failure can be reproduced.
    std::mt19937_64 rng(12345);
    std::uniform_real_distribution<double> mant(1.0, 10.0);
    std::uniform_int_distribution<int> exp(-12, 12);
    for (int i = 0; i < 2000; ++i) {
        // A mantissa in [1,10) times 10^-12 to 10^12, negated on odd iterations, covers both signs
        // and both the fixed and the exponent forms.
        const double v = mant(rng) * std::pow(10.0, exp(rng)) * (i % 2 ? -1 : 1);
        // Wide enough that the mantissa of a two-digit exponent is never cut.
        const std::string text = FormatCompact(10, v);
        double back = 0;
        // ASSERT ends the whole test at the first text ParseReal rejects, so no value is compared
        // against a stale result.
        ASSERT_TRUE(ParseReal(text, back)) << text;
        // Three significant decimals at worst; the fixed form of small values keeps width - 2 decimals
        // (one less for the sign).
        EXPECT_NEAR(back, v, std::max(std::fabs(v) * 6e-4, 0.5e-7)) << text;
    }
}

// ParseReal takes a comma as the decimal separator and skips spaces even inside the number. It
// refuses blank text, nan and inf, hex, a second separator, trailing letters, and 1e400, which
// overflows a double.
TEST(Numbers, ParseRealTable) {
    struct Case {
        const char* text;
        bool ok;
        double value;
    };
    const Case cases[] = {
        {"1,5", true, 1.5},  {" 1 . 5 ", true, 1.5}, {"-2.5e3", true, -2500}, {"+3", true, 3},
        {"0", true, 0},      {"abc", false, 0},      {"", false, 0},          {"   ", false, 0},
        {"nan", false, 0},   {"inf", false, 0},      {"0x10", false, 0},      {"1.5.2", false, 0},
        {"1e400", false, 0}, {"12abc", false, 0},    {"1,5,", false, 0},
    };
    for (const Case& c : cases) {
        // Starting from 42 lets the check below tell whether a failed parse left the output
        // untouched.
        double v = 42.0;
        EXPECT_EQ(ParseReal(c.text, v), c.ok) << c.text;
        EXPECT_EQ(v, c.ok ? c.value : 42.0) << "a failed parse leaves the value unchanged: " << c.text;
    }
}

// The Russian locale uses a comma as its decimal separator, so routines that follow the C
// library's locale would misread "2.75" or print "2,75".
TEST(Numbers, ParseRealIgnoresTheProcessLocale) {
    // setlocale returns null when the locale is not installed, and the test then skips instead of
    // failing.
    if (!std::setlocale(LC_NUMERIC, "ru_RU.UTF-8")) {
        GTEST_SKIP() << "no Russian locale here";
    }
    double v = 0;
    EXPECT_TRUE(ParseReal("2.75", v));
    EXPECT_EQ(v, 2.75);
    EXPECT_EQ(FormatCompact(8, 2.75), "2.75");
    // Sets the default numeric locale back so that later tests in the same process see "C".
    std::setlocale(LC_NUMERIC, "C");
}

// The lines end in CRLF. ReadIniReal cuts both "; " and "//" comments, accepts a comma, and trims
// the spaces around " -7 ". It returns the fallback for empty, unparsable or missing keys, and
// matches section and key names regardless of case.
TEST(Numbers, IniRealsDropCommentsAndFallBack) {
    velmar::test::TempDir dir;
    velmar::test::WriteBytes(dir / "a.ini",
                             "[S]\r\nA=12.5 ; comment\r\nB=3,25 // note\r\nC=\r\nD=x\r\nE= -7 \r\n");
    const IniFile ini(dir / "a.ini");
    EXPECT_EQ(ReadIniReal(ini, "S", "A", 0), 12.5);
    EXPECT_EQ(ReadIniReal(ini, "S", "B", 0), 3.25);
    EXPECT_EQ(ReadIniReal(ini, "S", "C", 9), 9);
    EXPECT_EQ(ReadIniReal(ini, "S", "D", 9), 9);
    EXPECT_EQ(ReadIniReal(ini, "s", "e", 9), -7);
    EXPECT_EQ(ReadIniReal(ini, "S", "Missing", 4), 4);
}

// Every result lands in [0,360). For example, -36090 becomes 270, because -36090 + 101·360 = 270,
// and 36090 = 100·360 + 90 becomes 90.
TEST(Numbers, NormalizeAngleTable) {
    struct Case {
        double in, out;
    };
    // The last case: a tiny negative angle must not come back as 360.
    // clang-format off
    const Case cases[] = {
        {-30, 330},    {36090, 90}, {4000000, 0},   {-4000000, 0}, {360, 0}, {720.5, 0.5},
        {-36090, 270}, {0, 0},      {359.5, 359.5}, {3600000, 0},  {-1e-14, 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        const double r = NormalizeAngle(c.in);
        EXPECT_NEAR(r, c.out, 1e-9) << c.in;
        EXPECT_GE(r, 0.0);
        EXPECT_LT(r, 360.0);
    }
    // NaN yields 0 rather than NaN.
    EXPECT_EQ(NormalizeAngle(std::nan("")), 0.0);
}
