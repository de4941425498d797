#include "import/report/Printouts.hpp"

#include <algorithm>
#include <vector>

namespace velmar::import::report {

namespace {

constexpr std::size_t kLineWidth = 64;
constexpr std::size_t kCellWidth = 20;

// A column is as wide as its longest cell, 20 characters at least. Cutting a long cell to 20 made row
// names such as "Двигатель, свободный конец, вертикально" and "..., поперечно" print alike, so a reader could
// no longer tell which value belongs to which channel.
void WriteGrid(IReportSink& sink, const TableGrid& grid) {
    std::vector<std::size_t> widths;
    for (const auto& row : grid.rows) {
        widths.resize(std::max(widths.size(), row.size()), kCellWidth);
        for (std::size_t c = 0; c < row.size(); ++c) {
            std::size_t characters = 0;
            for (const char ch : row[c]) {
                characters += (static_cast<unsigned char>(ch) & 0xC0) != 0x80 ? 1 : 0;
            }
            widths[c] = std::max(widths[c], characters);
        }
    }
    for (const auto& row : grid.rows) {
        sink.WriteLine(" ");
        for (std::size_t c = 0; c < row.size(); ++c) {
            sink.WriteText(AlignRight(row[c], widths[c]));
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
