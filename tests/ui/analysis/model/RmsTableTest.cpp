// The RMS table of demo measurements, laid out by a name set and by points and directions, with the values
// checked against the channel records read straight from the measurement file.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "archive/files/ZamerFile.hpp"
#include "archive/kinds/PathDBLevel.hpp"
#include "archive/kinds/measurement/ZamerDBLevel.hpp"
#include "common/Vocabulary.hpp"
#include "ui/UiTestSupport.hpp"
#include "ui/analysis/model/RmsTable.hpp"

namespace velmar::ui {
namespace {

using archive::TDBLevel;

// Checks BuildRmsTable on demo measurements, comparing every cell with the RMS stored in the
// measurement file, and checks the RmsCellText format and the lines RmsReportLines builds. SetUp
// opens a new program session for each test from the test home's base and archive directories.
// Newest walks the named child levels from the session root and takes the last child at
// measurement level. Expected reopens that measurement's file and formats channel k's RMS,
// multiplied by the display factor, with printf, giving an empty text for 0.
class RmsTableTest : public ::testing::Test {
  protected:
    void SetUp() override { session_ = session::ProgramSession::Open(home_.Base(), home_.Archive()); }

    // Each name selects one child level, and the result is the last child at measurement level
    // under the final node.
    archive::TZamerDBLevel& Newest(std::initializer_list<const char*> path) {
        TDBLevel* node = &session_->Root();
        for (const char* name : path) {
            node = test::ChildNamed(*node, name);
            EXPECT_NE(node, nullptr) << name;
        }
        auto* measurement =
            dynamic_cast<archive::TZamerDBLevel*>(test::LastChildAtLevel(*node, archive::kLevelMeasurement));
        EXPECT_NE(measurement, nullptr);
        return *measurement;
    }

    // The cell text of the RMS the file stores for channel k, worked out with printf.
    static std::string Expected(const archive::TZamerDBLevel& m, int k) {
        archive::TZamerFile file = archive::TZamerFile::OpenFile(m.GetPath());
        const double shown = file.GetChannel(k).rms * common::DisplayFactor(2, 2, {});
        if (shown == 0) {
            return "";
        }
        char text[64];
        std::snprintf(text, sizeof text, "%5.1f", shown);
        return text;
    }

    test::TestHome home_;
    std::unique_ptr<session::ProgramSession> session_;
};

// Row 0 holds the direction headers after an empty corner, column 0 holds the point names, and the
// 4 by 3 block below them holds the values.
TEST_F(RmsTableTest, WithoutNameSet_pointsDownDirectionsAcross) {
    archive::TZamerDBLevel& m = Newest({"Котельная", "К-1 воздушный"});
    const RmsTable table = BuildRmsTable(m, {});
    EXPECT_FALSE(table.byNameSet);
    EXPECT_EQ(table.description, m.GetName());
    EXPECT_EQ(table.unit, common::QuantityUnit(2, {}));
    // Four points of three directions each: channel 3(p-1)+d.
    ASSERT_EQ(table.cells.size(), 5u);
    ASSERT_EQ(table.cells[0].size(), 4u);
    EXPECT_EQ(table.cells[0][0], "");
    EXPECT_EQ(table.cells[1][0], "Точка 1");
    EXPECT_EQ(table.cells[4][0], "Точка 4");
    EXPECT_EQ(table.cells[0][1], "В");
    EXPECT_EQ(table.cells[0][3], "О");
    int filled = 0;
    for (int p = 1; p <= 4; ++p) {
        for (int d = 1; d <= 3; ++d) {
            const std::string cell = table.cells[static_cast<std::size_t>(p)][static_cast<std::size_t>(d)];
            EXPECT_EQ(cell, Expected(m, 3 * (p - 1) + d)) << p << " " << d;
            filled += cell.empty() ? 0 : 1;
        }
    }
    // More than eight of the twelve cells must hold a value, so the comparison cannot pass on
    // empty cells alone.
    EXPECT_GT(filled, 8);
}

// With a name set the table has one value column. Row r is named from the set and shows channel
// channels[r-1], and values holds a positive number behind each non-empty cell.
TEST_F(RmsTableTest, WithNameSet_oneRowPerDirectionChannelNamedByTheSet) {
    archive::TZamerDBLevel& m = Newest({"Насосная станция №1", "Цех водоподготовки", "Н-2 питательный"});
    const RmsTable table = BuildRmsTable(m, {});
    EXPECT_TRUE(table.byNameSet);
    // The set has 12 entries: four points, each followed by its two directions (channels 2, 3, 5, 6, ...).
    ASSERT_EQ(table.cells.size(), 9u);
    ASSERT_EQ(table.cells[0].size(), 2u);
    EXPECT_EQ(table.cells[1][0], "Двигатель, свободный конец, вертикально");
    EXPECT_EQ(table.cells[8][0], "Насос, свободный конец, поперечно");
    const int channels[] = {2, 3, 5, 6, 8, 9, 11, 12};
    for (std::size_t r = 1; r <= 8; ++r) {
        EXPECT_EQ(table.cells[r][1], Expected(m, channels[r - 1])) << r;
        if (!table.cells[r][1].empty()) {
            EXPECT_GT(table.values[r][1], 0.0);
        }
    }
}

// The format is one decimal, padded to at least five characters; wider values keep all their
// digits, and only exactly 0 gives an empty text.
TEST(RmsCellText, OneDecimalAtLeastFiveWideEmptyForZero) {
    EXPECT_EQ(RmsCellText(2.25), "  2.2") << "ties to even as printf rounds";
    EXPECT_EQ(RmsCellText(12.36), " 12.4");
    EXPECT_EQ(RmsCellText(123456.0), "123456.0");
    EXPECT_EQ(RmsCellText(0.0), "");
    EXPECT_EQ(RmsCellText(0.04), "  0.0") << "a small value is still a value";
}

// The description is padded to 64 characters, with each Cyrillic letter counted once. Every cell
// is right-aligned in 20 characters: "Точка 1" gets 13 leading blanks and "  1.5" gets 15. A blank
// line follows the description and another ends the report.
TEST(RmsReportLines, DescriptionTitleAndCellsPaddedTo20) {
    RmsTable table;
    table.description = "Замер";
    table.cells = {{"", "В"}, {"Точка 1", "  1.5"}};
    const auto lines = RmsReportLines(table, "СКЗ сигналов (мм/с)");
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], "Замер" + std::string(59, ' ')) << "64 characters, not bytes";
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2], "СКЗ сигналов (мм/с)");
    EXPECT_EQ(lines[3], std::string(20, ' ') + std::string(19, ' ') + "В");
    EXPECT_EQ(lines[4], std::string(13, ' ') + "Точка 1" + std::string(15, ' ') + "  1.5");
    EXPECT_EQ(lines[5], "");
}

}  // namespace
}  // namespace velmar::ui
