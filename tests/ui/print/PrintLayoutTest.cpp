/*
 * Checks the printing layout functions on fixed numbers, with no window or painter involved. The
 * functions covered are passport formatting and footer assembly under the print bits, the page's
 * bands and drawing area with point mapping, the position box's start, placement and bounds, and
 * fitting a name line to a width.
 */
#include "ui/print/PrintLayout.hpp"

#include <gtest/gtest.h>

namespace velmar::ui::print {
namespace {

// The zeros after = give the field. "0000.0" is six wide with one decimal, so 1480 prints as
// 1480.0, and 12.6 under "000" rounds to " 13". A passport with no = or no unit gives no line.
TEST(PrintLayout, FormatTechParam_patternGivesWidthAndDecimals) {
    struct Case {
        const char* passport;
        double value;
        std::optional<std::string> line;
    };
    const Case cases[] = {
        {"Давление=0000.0 МПа", 1480, "Давление=1480.0 МПа"},
        {"Давление=0000.0 МПа", 2.25, "Давление=   2.2 МПа"},  // ties to even, as printf does
        {"Обороты=000 об/мин", 12.6, "Обороты= 13 об/мин"},
        {"T=00.00 C", -1.5, "T=-1.50 C"},
        {"Расход=0.0 ", 12345.67, "Расход=12345.7 "},  // a value wider than its pattern is not cut
        {"Без знака равенства 000.0 кг", 1, std::nullopt},
        {"Мощность=000000", 5, std::nullopt},  // the INI form of a passport has no unit
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatTechParam(c.passport, c.value), c.line) << c.passport;
    }
}

TEST(PrintLayout, FooterLines_byPrintParamBits) {
    MeasurementFooter f;
    f.techParamsReadable = true;
    f.passport[0] = "Давление=0000.0 МПа";
    f.values[0] = 1480;
    f.passport[1] = "Температура=000 C";
    f.values[1] = 0;  // not recorded: left out
    f.values[2] = 7;  // no passport text: left out
    f.comment = "после ремонта";
    f.longNote = "первая строка\r\nвторая\n";
    // Parameters come under a heading indented by four spaces, then the comment and a single-space
    // line. The note's lines follow under their own heading, split on CRLF and LF with the empty
    // tail dropped.
    const std::vector<std::string> tech = {"    ТП:", "Давление=1480.0 МПа", "после ремонта", " "};
    const std::vector<std::string> note = {"    ДП:", "первая строка", "вторая"};
    EXPECT_TRUE(FooterLines(f, 0, "ТП", "ДП").empty());
    EXPECT_EQ(FooterLines(f, print_bits::kTechParams, "ТП", "ДП"), tech);
    EXPECT_EQ(FooterLines(f, print_bits::kLongNote, "ТП", "ДП"), note);
    std::vector<std::string> both = tech;
    both.insert(both.end(), note.begin(), note.end());
    EXPECT_EQ(FooterLines(f, print_bits::kDefault, "ТП", "ДП"), both);
    f.techParamsReadable = false;
    EXPECT_EQ(FooterLines(f, print_bits::kDefault, "ТП", "ДП"), note) << "no passport: no parameters";
}

TEST(PrintLayout, LayOutPage_areaTakesClientProportions) {
    const PageLayout wide = LayOutPage(210, 297, 8, 1000, 500);
    // These are the expected figures for a 210×297 page with 8 as the third argument. The area is
    // 0.99 of the detail width and half as tall, because the client is 1000×500.
    EXPECT_DOUBLE_EQ(wide.header.left, 10);
    EXPECT_DOUBLE_EQ(wide.detail.top, 18);
    EXPECT_DOUBLE_EQ(wide.detail.width, 189);
    EXPECT_DOUBLE_EQ(wide.detail.height, 268);
    EXPECT_DOUBLE_EQ(wide.area.height, 189 * 0.5 * 0.99);
    EXPECT_DOUBLE_EQ(wide.area.width, 189 * 0.99);
    const PageLayout tall = LayOutPage(210, 297, 8, 500, 1000);
    EXPECT_DOUBLE_EQ(tall.area.height, 268 * 0.99) << "capped at the band";
    EXPECT_DOUBLE_EQ(tall.area.width, 268 * 0.99 / 2);
    // The expected fractions agree with 0.5×1 + 0.1 = 0.6 across the area and 2×0.5 + 0.2 = 1.2
    // down it.
    const PagePoint p = MapToPage(wide.area, {0.5, 2, 0.1, 0.2}, 1, 0.5);
    EXPECT_DOUBLE_EQ(p.x, wide.area.left + wide.area.width * 0.6);
    EXPECT_DOUBLE_EQ(p.y, wide.area.top + wide.area.height * 1.2);
}

TEST(PrintLayout, PositionBox_startAlignAndResults) {
    const BoxRect page{10, 10, 400, 566};
    // For a 2:1 client in a 400×566 page box, the inset of 5 gives a box 390 wide and 195 = 390/2
    // tall.
    const BoxRect start = StartingBox(page, 1000, 500);
    EXPECT_EQ(start.left, 15);
    EXPECT_EQ(start.top, 15);
    EXPECT_EQ(start.width, 390);
    EXPECT_EQ(start.height, 195);
    // A 1:4 client would need a box 1560 tall. Capped at 566 − 10 = 556, the width becomes 556/4 =
    // 139.
    const BoxRect tall = StartingBox(page, 500, 2000);
    EXPECT_EQ(tall.height, 556) << "at most the page less 10";
    EXPECT_EQ(tall.width, 139);

    const AreaPlacement a = PlacementOfBox(page, start, start);
    EXPECT_DOUBLE_EQ(a.sx, 390.0 / 400.0);
    EXPECT_DOUBLE_EQ(a.sy, 195.0 / 205.0);
    EXPECT_DOUBLE_EQ(a.ox, 5.0 / 400.0);
    EXPECT_DOUBLE_EQ(a.oy, 5.0 / 566.0 / (205.0 / 566.0));
    const AreaPlacement half = PlacementOfBox(page, {210, 10, 200, 100}, start);
    EXPECT_DOUBLE_EQ(half.sx, 0.5);
    EXPECT_DOUBLE_EQ(half.ox, 0.5);
    EXPECT_DOUBLE_EQ(half.oy, 0.0);

    EXPECT_TRUE(BoxInsidePage(page, start));
    EXPECT_TRUE(BoxInsidePage(page, {10, 10, 400, 566}));
    EXPECT_FALSE(BoxInsidePage(page, {9, 10, 100, 100}));
    // 300 + 111 = 411, which runs past the page's right edge at 410.
    EXPECT_FALSE(BoxInsidePage(page, {300, 500, 111, 10}));
    // 500 + 77 = 577, which runs past the page's bottom at 576.
    EXPECT_FALSE(BoxInsidePage(page, {300, 500, 100, 77}));
}

TEST(PrintLayout, FitNameLine_fullFirstPartOrSmaller) {
    // Width here is the byte count, so the full 8-wide line fits in 10 and falls back to its first
    // part in 5. A 6-wide first part in a width of 3 is scaled by 3/6 = 0.5.
    auto width = [](const std::string& s) { return static_cast<double>(s.size()); };
    EXPECT_EQ(FitNameLine("abc  def", "abc", 10, width).text, "abc  def");
    EXPECT_EQ(FitNameLine("abc  def", "abc", 5, width).text, "abc");
    const FittedText small = FitNameLine("abcdef  x", "abcdef", 3, width);
    EXPECT_EQ(small.text, "abcdef");
    EXPECT_DOUBLE_EQ(small.scale, 0.5);
}

}  // namespace
}  // namespace velmar::ui::print
