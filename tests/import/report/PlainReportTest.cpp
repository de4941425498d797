/*
 * Checks how a ReportDocument becomes the plain-text report. It pins the exact Windows-1251 bytes
 * of an RMS printout with LF-then-CR line ends. Names are cut to 64 characters, while long cells
 * widen their columns. It also covers how pseudo-graphic rules are converted, which lines the
 * preview keeps, and how BASE/report.txt is replaced on each write.
 */
#include "import/report/PlainReport.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestSupport.hpp"
#include "common/codec/Codepage.hpp"
#include "import/report/Printouts.hpp"

namespace velmar::import::report {
namespace {

std::string Spaces(std::size_t n) {
    return std::string(n, ' ');
}

TEST(PlainReport, RmsPrintout_bytesAsLaidOutWithLineFeedThenCarriageReturn) {
    RmsTableDocument table;
    table.measurementName = "Замер 1";
    table.rms.caption = "СКЗ";
    table.rms.rows = {{"f", "v"}, {"1", "-2.5"}};
    table.second.visible = false;
    ReportDocument doc;
    WriteRmsTable(doc, table);

    const std::string eol = "\x0A\x0D";
    std::string expected;
    // 'Замер 1' is 7 characters, so 57 blanks pad it to 64.
    expected += "\xC7\xE0\xEC\xE5\xF0 1" + Spaces(57) + eol;  // the name in 64 characters, Windows-1251
    expected += " " + eol;
    // The caption is written bare, without the 64-character padding the name gets.
    expected += "\xD1\xCA\xC7" + eol;
    expected += " " + eol;
    // Every row starts with a line of one blank, so its cells end on the next row's blank line.
    expected += " " + eol + Spaces(19) + "f" + Spaces(19) + "v";
    // '-2.5' is 4 characters, so 16 blanks fill its 20-character column.
    expected += " " + eol + Spaces(19) + "1" + Spaces(16) + "-2.5";
    expected += " " + eol;
    expected += " " + eol;
    EXPECT_EQ(PlainReportBytes(doc), expected);
}

TEST(PlainReport, Printouts_cutLongCellsAndNames) {
    RmsTableDocument table;
    table.measurementName = std::string(70, 'N');
    table.rms.rows = {{"123456789012345678901234"}};
    table.second.caption = "AF";
    table.second.rows = {{"x"}};
    ReportDocument doc;
    WriteRmsTable(doc, table);
    ASSERT_GE(doc.Lines().size(), 8u);
    EXPECT_EQ(doc.Lines()[0], std::string(64, 'N'));
    EXPECT_EQ(doc.Lines()[5], "123456789012345678901234 ") << "a long cell widens its column, never cut";
    EXPECT_EQ(doc.Lines()[7], "AF") << "the second grid follows when it is visible";
    // OpenText holds the last row, whose line has not been closed yet: 'x' right-aligned in 20
    // characters.
    EXPECT_EQ(doc.OpenText(), Spaces(19) + "x");

    TechParamsDocument params;
    params.ofMeasurement = true;
    params.measurementName = "M";
    params.rows = {
        {"Параметр", "Значение", "Ед."}, {"Давление", "= 1.5", " МПа"}, {std::string(70, 'p'), "", ""}};
    ReportDocument tech;
    WriteTechParams(tech, params, "Технологические параметры");
    // The 25-character title is padded to 64, and the header row does not appear. Name, value and
    // unit join into one 17-character line padded to 64, and the 70-character name is cut to 64.
    const std::vector<std::string> expected = {"Технологические параметры" + Spaces(64 - 25),
                                               "M" + Spaces(63), " ", "Давление= 1.5 МПа" + Spaces(64 - 17),
                                               std::string(64, 'p')};
    EXPECT_EQ(tech.Lines(), expected);
    // Every parameter line is closed, so no open text is left.
    EXPECT_TRUE(tech.OpenText().empty());
}

TEST(PlainReport, PseudoGraphics_rulesConvertedNumbersAndNamesKept) {
    struct Case {
        std::string in;
        std::string out;
    };
    const std::string d = "\x97";
    // In Windows-1251, \x97 is the em dash that draws a horizontal rule. Rule characters become
    // dashes or '|' only inside a ruling, so number signs, hyphenated names and '+5' pass through,
    // while a lone '+' between blanks becomes '|'.
    const Case cases[] = {
        {"+---+", "|" + d + d + d + "|"},
        {"+--+--+", "|" + d + d + d + d + d + "|"},  // a junction between rules becomes a rule
        {"L---", d + d + d + d},
        {" T--", " " + d + d + d},
        {"\xA6 a \xA6", "| a |"},
        {"x\xACy", "x" + d + "y"},
        {"-12.5", "-12.5"},  // a negative number keeps its sign
        {"   -0.003   -7", "   -0.003   -7"},
        {"TL-2", "TL-2"},  // a name with a hyphen
        {"L-1", "L-1"},
        {"+5", "+5"},
        {"a + b", "a | b"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ConvertPseudoGraphics(c.in), c.out) << "input '" << c.in << "'";
    }
}

TEST(PlainReport, PreviewLines_dropEmptyAndFormFeedLinesKeepBlankLine) {
    // Lines may end in LF-CR, CRLF, a lone CR or a lone LF. Empty lines and lines starting with a
    // form feed are dropped. The 300-character line is cut to 255, and each kept line gets a
    // three-blank indent, with Windows-1251 decoded to UTF-8.
    const std::string bytes = std::string("first\x0A\x0D") + " \x0A\x0D" + "\x0A\x0D" + "\x0Cpage\x0A\x0D" +
                              "a\r\nb\rc\n" + std::string(300, 'x') + "\x0A\x0D" + "+--+ \xC0\xE1";
    const std::vector<std::string> expected = {
        "   first", "    ",  // a line of one blank stays, as four blanks
        "   a",     "   b", "   c", "   " + std::string(255, 'x'), "   |\u2014\u2014| Аб"};
    EXPECT_EQ(PreviewLines(bytes), expected);
    // Input that is empty or holds only line breaks gives no lines at all.
    EXPECT_TRUE(PreviewLines("").empty());
    EXPECT_TRUE(PreviewLines("\r\n\n\r").empty());
}

TEST(PlainReport, WritePlainReport_replacesLastReportAndMakesBase) {
    velmar::test::TempDir dir;
    // The report always goes to BASE/report.txt under the given root.
    const auto path = PlainReportPath(dir.path());
    EXPECT_EQ(path, dir / "BASE" / "report.txt");
    ReportDocument first;
    first.WriteLine("one");
    first.WriteLine("two");
    WritePlainReport(path, first);
    ReportDocument second;
    second.WriteText("x");
    // The second write replaces the first file's content entirely instead of appending to it.
    WritePlainReport(path, second);
    EXPECT_EQ(velmar::test::ReadBytes(path), "x");
    // Only report.txt: no hidden leftovers beside it.
    int files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(path.parent_path())) {
        ++files;
    }
    EXPECT_EQ(files, 1);
}

}  // namespace
}  // namespace velmar::import::report
