// velmar-cli: the table of its commands and their help, and the dispatch from the command line to them.
// Each command lives in the folder of the noun it acts on (zamer/, archive/, link/, import/, collector/,
// sim/, report/, diagnose/) and takes the arguments after its own name; what they share is Cli.hpp.

#include "app/cli/Cli.hpp"

#include <cstdio>
#include <string>

#include "app/cli/CliTexts.hpp"
#include "app/cli/Commands.hpp"
#include "common/StringTable.hpp"

namespace velmar::cli {

namespace {

struct Command {
    std::string_view name;
    int (*run)(std::span<const std::string_view> args);
};

constexpr Command kCommands[] = {
    {"help", RunHelpCommand},
    {"--help", RunHelpCommand},
    {"-h", RunHelpCommand},
    {"version", RunVersionCommand},
    {"--version", RunVersionCommand},
    {"zamer", RunZamerCommand},
    {"archive", RunArchiveCommand},
    {"demo-archive", RunDemoArchiveCommand},
    {"link", RunLinkCommand},
    {"sim", RunSimCommand},
    {"runup", RunRunupCommand},
    {"route", RunRouteCommand},
    {"import", RunImportCommand},
    {"report", RunReportCommand},
#ifdef VELMAR_CLI_PLOT
    {"plot", RunPlotCommand},
#endif
    {"collector", RunCollectorCommand},
    {"diagnose", RunDiagnoseCommand},
};

// One entry of the command list: how a command is called, and what it does (continuation lines after "\n").
struct HelpEntry {
    std::string_view usage;
    std::string_view text;
};

constexpr HelpEntry kHelp[] = {
    {"help", "this text"},
    {"version", "the program version"},
    {"zamer info|export|import-csv ...", "a measurement file as JSON, a channel as CSV, a new file from CSV"},
    {"zamer rms-table FILE [--csv]",
     "the RMS table of a measurement (JSON keys: file, description, layout,\nunit, columns, rows, cells, "
     "values; see zamer help)"},
    {"archive tree DIR [--json] [--depth N] [--home BASE]", "the archive tree as the browser shows it"},
    {"archive pack NODE OUT.7z", "a measurement, machine, station or archive into a new 7z file"},
    {"zamer notes FILE [--set TEXT]", "a measurement's long note"},
    {"zamer params FILE [--set ID=VALUE ...]", "its technological parameters as JSON"},
    {"demo-archive DIR [--seed N]", "writes the demo archive into DIR (new or empty)"},
    {"link identify|list|read|delete ... [--home BASE | --port tcp:HOST[:PORT] | --port serial:DEV]",
     "the instrument: identification, its list, objects into files, deletes"},
    {"sim instrument [--tcp PORT | --pty] [--device-type T] [--demo classic|pump]",
     "a simulated instrument with demo data, until interrupted"},
    {"runup show FILE", "a run-up or coast-down record (*.VIB) as JSON"},
    {"archive trend MACHINE_DIR --channel N [--csv]",
     "RMS and state of one channel over the measurements of a machine"},
    {"route show|create ...", "a route file as JSON, a new route over machines of an archive"},
    {"import records FILE --device-type T", "the import records an instrument object file gives"},
    {"import object FILE --device-type T --machine MACHINE_DIR [--channels C1,C2,...] [--auto]",
     "an instrument object written into a machine as a new measurement"},
    {"import instrument N [N ...] --machine MACHINE_DIR [--channels C1,C2,...] [--port PORT]",
     "objects read from the instrument written into a machine"},
    {"report rms|params MEASUREMENT_FILE --format txt|odt|docx --out FILE",
     "the RMS table or the technological parameters as the program's report"},
    {"collector upload|download ROUTE_FILE --device vantor --port serial:DEVICE ...",
     "a route into a collector, its measurements back into the archive"},
    {"sim collector --device vantor [--pty]", "a simulated collector on a pty, until interrupted"},
    {"diagnose MEASUREMENT_FILE [--rpm RPM] [--group 1|2] [--foundation rigid|flexible]\n"
     "           [--bearing Z,ROLLER_MM,PITCH_MM,ANGLE_DEG]",
     "severity zones and faults of a measurement as JSON (see diagnose help)"},
#ifdef VELMAR_CLI_PLOT
    {"plot FILE --channel N [--kind K --quantity Q] --pdf OUT.pdf|--png OUT.png [--dpi N]",
     "one channel's graph on an A4 page, as printed"},
#endif
};

// Usages this long or longer put their text on the next line, under the column of the others.
constexpr std::size_t kTextColumn = 21;

}  // namespace

void PrintUsage(std::FILE* out) {
    std::string page = "usage: velmar-cli COMMAND [ARGS]\n\ncommands:\n";
    const std::string indent(2 + kTextColumn, ' ');
    for (const HelpEntry& entry : kHelp) {
        page += "  ";
        page += entry.usage;
        if (entry.usage.size() < kTextColumn) {
            page.append(kTextColumn - entry.usage.size(), ' ');
        } else {
            page += "\n" + indent;
        }
        for (const char c : entry.text) {
            page += c;
            if (c == '\n') {
                page += indent;
            }
        }
        page += '\n';
    }
    std::fputs(page.c_str(), out);
}

// Anything after "help" is ignored: "velmar-cli help zamer" still answers, and "zamer help" is the way to
// a command's own text.
int RunHelpCommand(std::span<const std::string_view>) {
    PrintUsage(stdout);
    return kExitOk;
}

int RunCli(std::span<const std::string_view> args) {
    if (args.empty()) {
        PrintUsage(stderr);
        return kExitUsage;
    }
    const std::string_view command = args.front();
    for (const Command& entry : kCommands) {
        if (entry.name == command) {
            return entry.run(args.subspan(1));
        }
    }
    std::fprintf(stderr, "velmar-cli: %s\n", common::FormatText(text::kUnknownCommand, {command}).c_str());
    PrintUsage(stderr);
    return kExitUsage;
}

}  // namespace velmar::cli
