// velmar-cli zamer rms-table FILE [--csv] [--archive DIR] [--home BASE]: the RMS table of a measurement
// as the program's RMS dialog lays it out (rows, columns, names, unit), read through the archive so that
// the machine's name set and points name the channels.
//
// JSON (default):
//   {"file": FILE, "description": TEXT, "layout": "name-set"|"points", "unit": TEXT,
//    "columns": [heading of column 1, ...], "rows": [name of row 1, ...],
//    "cells": [[text as shown, ...], ...], "values": [[number or null, ...], ...]}
// rows × columns; "cells" holds the texts the dialog shows (one decimal, empty where there is no value),
// "values" the same values in full precision (null where empty). CSV (--csv): a heading line
// "RMS (unit)" then the column headings, then one line per row: its name and the values in full precision
// (empty where there is none); comma-separated, texts quoted.

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include "app/cli/CliTexts.hpp"
#include "app/cli/zamer/ZamerCommand.hpp"
#include "archive/kinds/PathDBLevel.hpp"
#include "archive/kinds/measurement/ZamerDBLevel.hpp"
#include "common/StringTable.hpp"
#include "common/io/Paths.hpp"
#include "session/ProgramSession.hpp"
#include "ui/analysis/model/RmsTable.hpp"

namespace velmar::cli {
namespace {

namespace fs = std::filesystem;

std::string CsvText(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        out += c;
        if (c == '"') {
            out += '"';
        }
    }
    return out + "\"";
}

std::string Trim(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? std::string()
                                      : text.substr(first, text.find_last_not_of(' ') - first + 1);
}

void PrintJson(const fs::path& file, const ui::RmsTable& table) {
    JsonWriter json;
    json.BeginObject();
    json.Field("file", ValidUtf8(file.string()));
    json.Field("description", ValidUtf8(table.description));
    json.Field("layout", table.byNameSet ? "name-set" : "points");
    json.Field("unit", ValidUtf8(table.unit));
    const std::size_t rows = table.cells.size();
    const std::size_t columns = rows > 0 ? table.cells[0].size() : 0;
    json.Key("columns");
    json.BeginArray(true);
    for (std::size_t c = 1; c < columns; ++c) {
        json.String(ValidUtf8(table.cells[0][c]));
    }
    json.EndArray();
    json.Key("rows");
    json.BeginArray(true);
    for (std::size_t r = 1; r < rows; ++r) {
        json.String(ValidUtf8(table.cells[r][0]));
    }
    json.EndArray();
    json.Key("cells");
    json.BeginArray();
    for (std::size_t r = 1; r < rows; ++r) {
        json.BeginArray(true);
        for (std::size_t c = 1; c < columns; ++c) {
            json.String(Trim(table.cells[r][c]));
        }
        json.EndArray();
    }
    json.EndArray();
    json.Key("values");
    json.BeginArray();
    for (std::size_t r = 1; r < rows; ++r) {
        json.BeginArray(true);
        for (std::size_t c = 1; c < columns; ++c) {
            // An empty cell has no value: NaN is written as null.
            json.Number(table.cells[r][c].empty() ? std::nan("") : table.values[r][c]);
        }
        json.EndArray();
    }
    json.EndArray();
    json.EndObject();
    std::printf("%s\n", json.Text().c_str());
}

void PrintCsv(const ui::RmsTable& table) {
    const std::size_t rows = table.cells.size();
    const std::size_t columns = rows > 0 ? table.cells[0].size() : 0;
    std::string line = CsvText("RMS (" + table.unit + ")");
    for (std::size_t c = 1; c < columns; ++c) {
        line += "," + CsvText(ValidUtf8(table.cells[0][c]));
    }
    std::printf("%s\n", line.c_str());
    for (std::size_t r = 1; r < rows; ++r) {
        line = CsvText(ValidUtf8(table.cells[r][0]));
        for (std::size_t c = 1; c < columns; ++c) {
            line += ",";
            if (!table.cells[r][c].empty()) {
                line += Real(table.values[r][c]);
            }
        }
        std::printf("%s\n", line.c_str());
    }
}

int RmsTable(const Arguments& args) {
    if (args.plain.size() != 1) {
        throw UsageError(common::LoadText(text::kRmsTableUsage));
    }
    const fs::path file = fs::absolute(fs::path(std::string(args.plain[0])));
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) {
        throw CommandError(common::FormatText(text::kNoMeasurementFile, {file.string()}));
    }
    const fs::path root = args.Has("--archive") ? fs::absolute(fs::path(std::string(*args.Get("--archive"))))
                                                : MeasurementArchiveRoot(file);
    session::ProgramSessionOptions options;
    options.baseDir = SettingsBase(args.Get("--home"));
    options.archiveDirectory = root;
    session::ProgramSession session(std::move(options));
    archive::TProgDBLevel& top = session.OpenArchive();
    archive::TZamerDBLevel* measurement = FindArchiveMeasurement(top, file);
    if (measurement == nullptr) {
        throw CommandError(common::FormatText(text::kNotInArchive, {file.string(), root.string()}));
    }
    const ui::RmsTable table = ui::BuildRmsTable(*measurement, session.Program().view);
    if (args.Has("--csv")) {
        PrintCsv(table);
    } else {
        PrintJson(file, table);
    }
    return kExitOk;
}

constexpr std::string_view kRmsTableWithValue[] = {"--archive", "--home"};
constexpr std::string_view kRmsTableFlags[] = {"--csv"};

}  // namespace

const ZamerSubcommand kZamerRmsTable{"rms-table", kRmsTableWithValue, kRmsTableFlags, RmsTable};

}  // namespace velmar::cli
