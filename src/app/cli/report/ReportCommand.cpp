// velmar-cli report rms|params MEASUREMENT_FILE --format txt|odt|docx --out FILE: the RMS table or the
// technological parameters of a measurement written as the program's reports write them. txt is the plain
// report's bytes (Windows-1251, every line ended by LF CR), odt and docx the documents the program hands to
// Writer and Word. The tables come from the same models as the dialogs, read through the archive that holds
// the file, so that the printouts of the program and of a script are the same.
//
// OUT is a new file: an existing one is refused, and nothing is left behind when the command fails.
// JSON on stdout: {"file": OUT, "format": "txt"|"odt"|"docx", "rows": the table's rows below its headings}.

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "app/cli/Cli.hpp"
#include "app/cli/CliTexts.hpp"
#include "app/cli/Commands.hpp"
#include "app/cli/MeasurementOptions.hpp"
#include "archive/files/TechParams.hpp"
#include "archive/kinds/attached/PspDBLevel.hpp"
#include "archive/kinds/measurement/ZamerDBLevel.hpp"
#include "archive/kinds/plant/AgregatDBLevel.hpp"
#include "common/StringTable.hpp"
#include "common/io/FileGateway.hpp"
#include "import/ImportTexts.hpp"
#include "import/TextIds.hpp"
#include "import/report/OfficeDocuments.hpp"
#include "import/report/PlainReport.hpp"
#include "import/report/Printouts.hpp"
#include "import/report/ReportDocument.hpp"
#include "session/ProgramSession.hpp"
#include "ui/analysis/model/RmsTable.hpp"
#include "ui/editors/details/TechParamModel.hpp"

namespace velmar::cli {
namespace {

namespace fs = std::filesystem;

void PrintReportUsage(std::FILE* out) {
    std::fputs(
        "usage: velmar-cli report rms MEASUREMENT_FILE --format txt|odt|docx --out FILE\n"
        "       velmar-cli report params MEASUREMENT_FILE --format txt|odt|docx --out FILE\n"
        "  the RMS table or the technological parameters of a measurement as the program's report\n",
        out);
}

// The report's bytes in the output `format` names.
std::string ReportBytes(const import::report::ReportDocument& document, std::string_view format) {
    if (format == "txt") {
        return import::report::PlainReportBytes(document);
    }
    const std::string title = import::ImportText(import::text::kReportCaption);
    return format == "odt" ? import::report::BuildOdt(document.Paragraphs(), title)
                           : import::report::BuildDocx(document.Paragraphs(), title);
}

int Report(const Arguments& args) {
    if (args.plain.size() != 2) {
        throw UsageError(common::LoadText(text::kReportUsage));
    }
    const std::string_view what = args.plain[0];
    if (what != "rms" && what != "params") {
        throw UsageError(common::FormatText(text::kUnknownReport, {what}));
    }
    const std::optional<std::string_view> format = args.Get("--format");
    if (!format || (*format != "txt" && *format != "odt" && *format != "docx")) {
        throw UsageError(common::LoadText(text::kReportFormat));
    }
    const std::optional<std::string_view> outArg = args.Get("--out");
    if (!outArg || outArg->empty()) {
        throw UsageError(common::LoadText(text::kOutRequired));
    }
    const fs::path out = fs::absolute(fs::path(std::string(*outArg)));
    std::error_code ec;
    // Checked before any work: a report never replaces a file, and a taken name is told at once.
    if (fs::exists(fs::symlink_status(out, ec))) {
        throw CommandError(common::FormatText(text::kOutExists, {out.string()}));
    }
    const fs::path file = fs::absolute(fs::path(std::string(args.plain[1])));
    if (!fs::is_regular_file(file, ec)) {
        throw CommandError(common::FormatText(text::kNoMeasurementFile, {file.string()}));
    }
    session::ProgramSessionOptions options;
    options.baseDir = SettingsBase(std::nullopt);
    options.archiveDirectory = MeasurementArchiveRoot(file);
    session::ProgramSession session(std::move(options));
    archive::TZamerDBLevel* measurement = FindArchiveMeasurement(session.OpenArchive(), file);
    if (measurement == nullptr) {
        throw CommandError(common::FormatText(text::kNotInAnyArchive, {file.string()}));
    }

    import::report::ReportDocument document;
    std::size_t rows = 0;
    if (what == "rms") {
        const ui::RmsTable table = ui::BuildRmsTable(*measurement, session.Program().view);
        // The dialog's caption: the table's title and the unit of its values.
        const std::string title =
            import::ImportText(import::text::kRmsTableCaption) + " (" + table.unit + ")";
        import::report::WriteRmsTable(document, ui::RmsTableDocumentOf(table, title));
        rows = table.cells.empty() ? 0 : table.cells.size() - 1;
    } else {
        const archive::TAgregatDBLevel* machine = measurement->Machine();
        std::vector<std::string> names;
        if (machine != nullptr && machine->Passport() != nullptr) {
            names = machine->Passport()->TechParamNames();
        }
        if (names.empty()) {
            throw CommandError(common::FormatText(text::kNoTechParamNames, {file.string()}));
        }
        const std::optional<archive::TechParamSheet> sheet = archive::ReadTechParamSheet(file, names);
        if (!sheet) {
            throw CommandError(common::FormatText(text::kTechParamsNotRead, {file.string()}));
        }
        const ui::TechParamModel model(sheet->names, sheet->values, sheet->comment);
        import::report::TechParamsDocument params = ui::TechParamsReport(model, {});
        params.ofMeasurement = true;
        params.measurementName = measurement->GetLevelName(archive::kLevelMeasurement);
        import::report::WriteTechParams(document, params,
                                        import::ImportText(import::text::kTechnologicalParameters));
        rows = static_cast<std::size_t>(model.RowCount());
    }

    const std::string bytes = ReportBytes(document, *format);
    try {
        common::PendingNewFile pending(out);
        pending.Write(bytes);
        pending.Publish();
    } catch (const std::system_error& e) {
        if (e.code() == std::errc::file_exists) {
            throw CommandError(common::FormatText(text::kOutExists, {out.string()}));
        }
        throw CommandError(e.what());
    }

    JsonWriter json;
    json.BeginObject();
    json.Field("file", ValidUtf8(out.string()));
    json.Field("format", *format);
    json.Field("rows", rows);
    json.EndObject();
    std::printf("%s\n", json.Text().c_str());
    return kExitOk;
}

}  // namespace

int RunReportCommand(std::span<const std::string_view> argv) {
    static constexpr std::string_view kWithValue[] = {"--format", "--out"};
    static constexpr std::string_view kFlags[] = {"--help"};
    try {
        const Arguments args = SplitArguments(argv, kWithValue, kFlags);
        if (args.Has("--help")) {
            PrintReportUsage(stdout);
            return kExitOk;
        }
        return Report(args);
    } catch (const UsageError& e) {
        std::fprintf(stderr, "velmar-cli report: %s\n", e.what());
        PrintReportUsage(stderr);
        return kExitUsage;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "velmar-cli report: %s\n", e.what());
        return kExitFailure;
    }
}

}  // namespace velmar::cli
