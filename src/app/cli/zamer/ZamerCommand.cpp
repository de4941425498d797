// velmar-cli zamer: a measurement file as JSON, one channel as CSV, and new measurement files from CSV.
// Thin over TZamerFile; everything about the file itself lives there.

#include "app/cli/zamer/ZamerCommand.hpp"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "analysis/engine/TransformTable.hpp"
#include "app/cli/CliTexts.hpp"
#include "app/cli/Commands.hpp"
#include "common/StringTable.hpp"
#include "session/ProgramSession.hpp"

namespace velmar::cli {
namespace {

namespace fs = std::filesystem;
using archive::TChannelRecord;
using archive::TZamerFile;

// RunZamerCommand searches this table in order and runs the first entry whose name matches. A new
// subcommand needs its entry here and its extern declaration in the header.
constexpr const ZamerSubcommand* kSubcommands[] = {
    &kZamerInfo, &kZamerExport, &kZamerRms, &kZamerImportCsv, &kZamerRmsTable, &kZamerNotes, &kZamerParams};

// Goes to stdout for help, and to stderr when there are no arguments or after a usage error.
void PrintZamerUsage(std::FILE* out) {
    // clang-format off
    std::fputs(
        "usage:\n"
        "  velmar-cli zamer info FILE\n"
        "  velmar-cli zamer export FILE --channel N [--csv|--json]\n"
        "        [--kind K --quantity Q] [--window hamming|hann|rect] "
            "[--t1 S --t2 S --f1 HZ --f2 HZ --df HZ]\n"
        "        [--bands octave|half|third|RATIO] [--home BASE]\n"
        "      kinds and quantities by code or three-letter code (Sig, Spc, Spf, Spo, Gar, Kep, Pwb, Env;\n"
        "      Acc, Vel, Dis, ...); the conversion table is BASE/INI/PREOBR.INI or the shipped one\n"
        "  velmar-cli zamer rms FILE --channel N [--calibration] [--home BASE]\n"
        "  velmar-cli zamer import-csv OUT --kind K --quantity Q --step S [--first-x X] [--home BASE]\n"
        "        DATA.csv...\n"
        "      kinds and quantities as for export; each channel keeps its velocity RMS (as zamer rms gives\n"
        "      it), 0 when it has no velocity spectrum\n"
        "  velmar-cli zamer rms-table FILE [--csv] [--archive DIR] [--home BASE]\n"
        "      the RMS table of a measurement of an archive (DIR: found above FILE when not given), laid out\n"
        "      as the program shows it: by the machine's name set or points x directions. JSON keys: file,\n"
        "      description, layout (\"name-set\"|\"points\"), unit, columns (headings), rows (names),\n"
        "      cells (texts as shown, \"\" where empty), values (full precision, null where empty).\n"
        "      --csv: \"RMS (unit)\" and the headings, then one line per row: name, values\n"
        "  velmar-cli zamer notes FILE [--set TEXT]\n"
        "      prints the long note; --set replaces it (refused when a character has no Windows-1251 byte)\n"
        "  velmar-cli zamer params FILE [--set ID=VALUE ...]\n"
        "      the technological parameters as JSON [{\"id\", \"value\", \"name\"}...]; --set writes them\n"
        "      (ID= removes one), all or nothing\n",
        out);
    // clang-format on
}

}  // namespace

int RunZamerCommand(std::span<const std::string_view> args) {
    // With no arguments the usage goes to stderr with kExitUsage; "help" or "--help" prints it to
    // stdout with kExitOk.
    if (args.empty() || args[0] == "help" || args[0] == "--help") {
        PrintZamerUsage(args.empty() ? stderr : stdout);
        return args.empty() ? kExitUsage : kExitOk;
    }
    const std::string_view command = args[0];
    const auto rest = args.subspan(1);
    std::string fileName;
    // The rest of the arguments is split by the matching subcommand's own option lists, so each
    // subcommand accepts only the options it declares.
    try {
        for (const ZamerSubcommand* sub : kSubcommands) {
            if (sub->name == command) {
                const Arguments a = SplitArguments(rest, sub->withValue, sub->flags);
                // fileName is declared outside the try and recorded before run, so the EAbort
                // handler can name the file. It is empty when there is no plain argument.
                fileName = a.plain.empty() ? "" : std::string(a.plain[0]);
                return sub->run(a);
            }
        }
        // This is reached only when no table entry has the given name.
        throw UsageError(common::FormatText(text::kUnknownZamerCommand, {command}));
    } catch (const UsageError& e) {
        std::fprintf(stderr, "velmar-cli zamer: %s\n", e.what());
        PrintZamerUsage(stderr);
        return kExitUsage;
    } catch (const archive::EFailOpenFile& e) {
        // The archive's message names the file and the reason itself.
        std::fprintf(stderr, "velmar-cli zamer: %s\n", e.what());
    } catch (const archive::EAbort&) {
        // The message is built from the recorded first plain argument, not from the exception.
        std::fprintf(stderr, "velmar-cli zamer: %s\n",
                     common::FormatText(text::kOldFormatNotWritten, {fileName}).c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "velmar-cli zamer: %s\n", e.what());
    }
    // Every failure other than a usage error falls through to here, after its message has been
    // printed.
    return kExitFailure;
}

}  // namespace velmar::cli
