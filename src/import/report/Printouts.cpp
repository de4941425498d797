#include "import/report/Printouts.hpp"

namespace velmar::import::report {

namespace {

constexpr std::size_t kLineWidth = 64;
constexpr std::size_t kCellWidth = 20;

void WriteGrid(IReportSink& sink, const TableGrid& grid) {
    for (const auto& row : grid.rows) {
        sink.WriteLine(" ");
        for (const std::string& cell : row) {
            sink.WriteText(AlignRight(cell, kCellWidth));
        }
    }
}

}  // namespace

void WriteRmsTable(IReportSink& sink, const RmsTableDocument& table) {
    sink.WriteLine(PadRight(table.measurementName, kLineWidth));
    sink.WriteLine(" ");
    sink.WriteLine(table.rms.caption);
    sink.WriteLine(" ");
    WriteGrid(sink, table.rms);
    sink.WriteLine(" ");
    sink.WriteLine(" ");
    if (table.second.visible) {
        sink.WriteLine(table.second.caption);
        sink.WriteLine(" ");
        WriteGrid(sink, table.second);
    }
}

void WriteTechParams(IReportSink& sink, const TechParamsDocument& params, const std::string& title) {
    sink.WriteLine(PadRight(title, kLineWidth));
    if (params.ofMeasurement) {
        sink.WriteLine(PadRight(params.measurementName, kLineWidth));
    }
    sink.WriteLine(" ");
    for (std::size_t r = 1; r < params.rows.size(); ++r) {
        std::string joined;
        for (std::size_t c = 0; c < 3 && c < params.rows[r].size(); ++c) {
            joined += params.rows[r][c];
        }
        sink.WriteLine(PadRight(joined, kLineWidth));
    }
}

}  // namespace velmar::import::report
