#pragma once
// What the two report commands write: the RMS table and the technological parameters. Both are pure
// functions of what their dialogs show, handed over as table documents, so that the dialogs (and tests)
// only fill a table and the layout of the printout is decided here once.

#include <string>
#include <vector>

#include "import/report/ReportDocument.hpp"

namespace velmar::import::report {

// A grid as a dialog shows it: row 0 is the header row when the grid has one.
struct TableGrid {
    std::string caption;  // the caption of the tab page that holds it
    bool visible = true;
    std::vector<std::vector<std::string>> rows;
};

// The RMS table dialog's content: the measurement's name, the RMS grid and the optional second grid.
struct RmsTableDocument {
    std::string measurementName;
    TableGrid rms;
    TableGrid second;
};

// The technological parameters dialog's content: a header row then rows of three texts.
struct TechParamsDocument {
    bool ofMeasurement = false;
    std::string measurementName;
    std::vector<std::vector<std::string>> rows;  // row 0 is the header row and is not printed
};

// The measurement's name in 64 characters; the caption of the RMS grid and a line of one blank; then every
// row (header included) as a line of one blank followed by each cell right-aligned in its column (20
// characters, or the column's longest cell when that is longer), so that every row's cells end with the next
// row's blank line; two lines of one blank; the second grid the same way
// when it is visible.
void WriteRmsTable(IReportSink& sink, const RmsTableDocument& table);

// The title (string 9051) and, for a measurement, its name, each in 64 characters; a line of one blank; then
// the columns 0, 1 and 2 of every row after the header joined and put in 64 characters.
void WriteTechParams(IReportSink& sink, const TechParamsDocument& params, const std::string& title);

}  // namespace velmar::import::report
