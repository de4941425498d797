// The rows of the harmonics list from a marker table.

#include <gtest/gtest.h>

#include <vector>

#include "ui/analysis/model/HarmonicsRows.hpp"

namespace velmar::ui {
namespace {

std::vector<SignalMarker> Table() {
    std::vector<SignalMarker> markers(24);
    markers[0] = {false, "", 0, 128, 0, 10, 1, 0};               // second cursor, hidden
    markers[1] = {false, "", 255, 0, 0, 24.75, 3.5, 271.6};      // main cursor: shown even when not visible
    markers[2] = {true, "2", 0, 0, 255, 49.5, 0.123456, -12.5};  // -12.5 rounds to even
    markers[3] = {true, "3", 0, 255, 0, 74.25, 0.000005, 30};    // below the noise: no value, no phase
    markers[4] = {false, "4", 1, 2, 3, 99, 2, 0};                // hidden harmonic
    markers[5] = {true, "5", 1, 2, 3, 123.75, 1234567.0, 0};     // a phase of 0 is left out
    return markers;
}

TEST(HarmonicsRowsOf, MarkerTable_cellsColoursAndWhatIsLeftOut) {
    const auto rows = HarmonicsRowsOf(Table(), true);
    EXPECT_FALSE(rows[0].coloured);
    EXPECT_EQ(rows[0].cells, (std::array<std::string, 4>{}));

    EXPECT_TRUE(rows[1].coloured);
    EXPECT_EQ(rows[1].red, 255);
    EXPECT_EQ(rows[1].cells[1], "  24.75");
    EXPECT_EQ(rows[1].cells[2], "    3.5");
    EXPECT_EQ(rows[1].cells[3], "  272");

    EXPECT_EQ(rows[2].cells[0], "2");
    EXPECT_EQ(rows[2].cells[1].size(), 7u);
    EXPECT_EQ(rows[2].cells[3], "  -12");

    EXPECT_TRUE(rows[3].coloured);
    EXPECT_EQ(rows[3].cells[1], "  74.25");
    EXPECT_EQ(rows[3].cells[2], "");
    EXPECT_EQ(rows[3].cells[3], "");

    EXPECT_FALSE(rows[4].coloured);
    EXPECT_EQ(rows[4].cells[0], "");

    EXPECT_NE(rows[5].cells[2], "");
    EXPECT_EQ(rows[5].cells[3], "");
    EXPECT_FALSE(rows[23].coloured);
}

TEST(HarmonicsRowsOf, NotShownOrShortTable_emptyRows) {
    for (const auto& row : HarmonicsRowsOf(Table(), false)) {
        EXPECT_FALSE(row.coloured);
        EXPECT_EQ(row.cells, (std::array<std::string, 4>{}));
    }
    const auto rows = HarmonicsRowsOf({}, true);
    EXPECT_FALSE(rows[1].coloured) << "a window without markers shows nothing";
}

}  // namespace
}  // namespace velmar::ui
