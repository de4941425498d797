/*
 * Builds the table of velocity RMS values of one measurement and lays it out as report lines.
 * BuildRmsTable walks the measurement's archive levels into a Grid, which keeps its cells and
 * values rectangular as cells are set, then moves the finished table out with the unit and the
 * measurement's name. Rows come from the name set's direction channels when the machine has one,
 * otherwise from point numbers with direction numbers as columns. RmsReportLines prints that table
 * in columns of 20 characters.
 */
#include "ui/analysis/model/RmsTable.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <string>

#include "archive/kinds/measurement/NaprPreobrDBLevel.hpp"
#include "archive/kinds/measurement/PointDBLevel.hpp"
#include "archive/kinds/measurement/ZamerDBLevel.hpp"
#include "archive/kinds/plant/AgregatDBLevel.hpp"
#include "common/Vocabulary.hpp"

namespace velmar::ui {
namespace {

// Text widths count characters, not the bytes of their UTF-8 form.
std::size_t Characters(const std::string& text) {
    // A byte of the form 10xxxxxx continues a UTF-8 character, so only the other bytes are
    // counted.
    std::size_t n = 0;
    for (const char c : text) {
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
            ++n;
        }
    }
    return n;
}

// Returns the text up to the start of character count + 1; a shorter text comes back whole.
std::string CutToCharacters(const std::string& text, std::size_t count) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            if (n == count) {
                return text.substr(0, i);
            }
            ++n;
        }
    }
    return text;
}

class Grid {
  public:
    // The value is kept beside the text; BuildRmsTable stores 0 where the text is empty.
    void Set(std::size_t row, std::size_t column, std::string text, double value = 0) {
        Grow(row + 1, column + 1);
        table_.cells[row][column] = std::move(text);
        table_.values[row][column] = value;
    }
    const std::string& At(std::size_t row, std::size_t column) {
        // Reading a cell also grows the grid, so the header check in BuildRmsTable can ask for any
        // column.
        Grow(row + 1, column + 1);
        return table_.cells[row][column];
    }
    RmsTable& Table() { return table_; }
    std::size_t Rows() const { return table_.cells.size(); }

  private:
    void Grow(std::size_t rows, std::size_t columns) {
        // Every row is widened to the widest column seen, so cells and values stay rectangular and
        // equal in shape.
        columns = std::max(columns, table_.cells.empty() ? std::size_t{0} : table_.cells[0].size());
        if (table_.cells.size() < rows) {
            table_.cells.resize(rows);
            table_.values.resize(rows);
        }
        for (std::size_t r = 0; r < table_.cells.size(); ++r) {
            if (table_.cells[r].size() < columns) {
                table_.cells[r].resize(columns);
                table_.values[r].resize(columns, 0.0);
            }
        }
    }

    RmsTable table_;
};

}  // namespace

std::string RmsCellText(double shownRms) {
    if (shownRms == 0 || !std::isfinite(shownRms)) {
        return {};
    }
    std::array<char, 400> buffer{};
    const auto [end, ec] =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), shownRms, std::chars_format::fixed, 1);
    std::string text = ec == std::errc() ? std::string(buffer.data(), end) : std::string();
    // Example: 12.34 prints as 12.3 and is padded to " 12.3"; longer texts are left as they are.
    if (text.size() < 5) {
        text.insert(0, 5 - text.size(), ' ');
    }
    return text;
}

RmsTable BuildRmsTable(archive::TZamerDBLevel& measurement, const common::ViewSettings& view) {
    // Every cell is a velocity RMS times this display factor, and the unit is taken for the same
    // view.
    const double factor = common::DisplayFactor(common::kKindSignal, common::kQuantityVelocity, view);
    Grid grid;
    grid.Set(0, 0, "");
    const auto put = [&](std::size_t row, std::size_t column, const archive::TDBLevel& direction) {
        const double shown = direction.Rms() * factor;
        const std::string text = RmsCellText(shown);
        grid.Set(row, column, text, text.empty() ? 0.0 : shown);
    };
    archive::TAgregatDBLevel* machine = measurement.Machine();
    const bool byNameSet = machine != nullptr && machine->NameSet() != nullptr;
    if (byNameSet) {
        grid.Set(0, 1, "");
        const int channels = machine->GetChannelCount();
        for (int c = 1; c <= channels; ++c) {
            archive::TNaprPreobrDBLevel* direction = measurement.FindChannel(c);
            // Channels that are missing or not at the direction level give no row.
            if (direction == nullptr || direction->GetLevelNumber() != archive::kLevelDirection) {
                continue;
            }
            // Rows follow the channels that are directions; point entries of the set leave no empty row.
            const std::size_t row = grid.Rows();
            grid.Set(row, 0, direction->GetName());
            put(row, 1, *direction);
        }
    } else {
        for (archive::TDBLevel* point = measurement.FirstChild(); point != nullptr;
             point = measurement.NextChild(1)) {
            const auto* asPoint = dynamic_cast<const archive::TPointDBLevel*>(point);
            if (asPoint == nullptr || asPoint->PointNumber() < 1) {
                continue;
            }
            // The row is the point number, so gaps between point numbers stay as empty rows and
            // row 0 remains the header.
            const auto row = static_cast<std::size_t>(asPoint->PointNumber());
            grid.Set(row, 0, point->GetLevelName(archive::kLevelPoint));
            for (archive::TDBLevel* direction = point->FirstChild(); direction != nullptr;
                 direction = point->NextChild(1)) {
                if (direction->GetLevelNumber() != archive::kLevelDirection ||
                    direction->GetDirectionNumber() < 1) {
                    continue;
                }
                const auto column = static_cast<std::size_t>(direction->GetDirectionNumber());
                // The first direction met with a number names its column; later ones with the same
                // number keep that header.
                if (grid.At(0, column).empty()) {
                    grid.Set(0, column, direction->GetLevelName(12));
                }
                // Two directions of one point with the same number write one cell, and the later
                // one wins.
                put(row, column, *direction);
            }
        }
    }
    RmsTable table = std::move(grid.Table());
    table.byNameSet = byNameSet;
    table.unit = common::QuantityUnit(common::kQuantityVelocity, view);
    table.description = measurement.GetLevelName(archive::kLevelMeasurement);
    return table;
}

std::vector<std::string> RmsReportLines(const RmsTable& table, const std::string& title) {
    std::vector<std::string> lines;
    // The name is cut and padded to 64 characters, not bytes, so a name with multibyte characters
    // still fills one fixed-width field.
    std::string description = CutToCharacters(table.description, 64);
    description.append(64 - Characters(description), ' ');
    lines.push_back(description);
    lines.emplace_back();
    lines.push_back(title);
    for (const auto& row : table.cells) {
        std::string line;
        for (const std::string& cell : row) {
            const std::size_t n = Characters(cell);
            // Cells are right-aligned in 20 characters; a longer cell is not cut and pushes the
            // rest of the line right.
            if (n < 20) {
                line.append(20 - n, ' ');
            }
            line += cell;
        }
        lines.push_back(line);
    }
    lines.emplace_back();
    return lines;
}

import::report::RmsTableDocument RmsTableDocumentOf(const RmsTable& table, const std::string& title){
    import::report::RmsTableDocument document;
document.measurementName = table.description;
document.rms.caption = title;
document.rms.rows = table.cells;
// The table has no second grid: nothing is printed for it.
document.second.visible = false;
return document;
}  // namespace velmar::ui

}  // namespace velmar::ui
