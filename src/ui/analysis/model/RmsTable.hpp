#pragma once
// The RMS table of a measurement: the velocity RMS of every channel laid out as the machine names its
// channels, by its name set (one row per direction channel, in channel order) or by points (rows, at the
// point's number) and directions (columns, at the direction's number). No Qt: the
// command line prints the same table.

#include <string>
#include <vector>

#include "import/report/Printouts.hpp"

namespace velmar::common {
struct ViewSettings;
}

namespace velmar::archive {
class TZamerDBLevel;
}

namespace velmar::ui {

struct RmsTable {
    bool byNameSet = false;
    // Grid cells, row 0 the column headings, column 0 the row names; every row as wide as the grid.
    std::vector<std::vector<std::string>> cells;
    // The RMS shown in each cell (velocity, display unit); 0 where the cell is empty.
    std::vector<std::vector<double>> values;
    std::string unit;         // the velocity unit of the values
    std::string description;  // the measurement's description
};

// The RMS text of a cell: rms × the velocity display factor, fixed with one decimal in at least 5
// characters; empty for an RMS of 0 (and for values that are not numbers).
std::string RmsCellText(double shownRms);

// The table of `measurement` (its points and directions are read as needed).
RmsTable BuildRmsTable(archive::TZamerDBLevel& measurement, const common::ViewSettings& view);

// The text report of the table: the description padded or cut to 64 characters, an empty line, `title`,
// one line per grid row with every cell padded on the left to 20 characters, an empty line.
std::vector<std::string> RmsReportLines(const RmsTable& table, const std::string& title);

// The table as the reports print it: the description as the measurement's name, `title` as the caption of
// the one grid, every row of cells (headings included). The program and velmar-cli both print from this, so
// the two printouts cannot drift apart.
import::report::RmsTableDocument RmsTableDocumentOf(const RmsTable& table, const std::string& title);

}  // namespace velmar::ui
