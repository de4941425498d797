// velmar-cli help: what the program does, one entry per command; each command has its own help.

#include <cstdio>

#include "app/cli/Cli.hpp"
#include "app/cli/Commands.hpp"

namespace velmar::cli {

// The whole text is one literal, since adjacent literals join at compile time; the #ifdef adds the
// plot entry only when VELMAR_CLI_PLOT is defined, and the comma after #endif keeps `out` as the
// second argument of fputs in both builds.
void PrintUsage(std::FILE* out) {
    // fputs writes the text as it is, with no formatting and nothing added, so every line of the
    // literal carries its own \n. Each entry gives the command's form and then its description at
    // a fixed column; a form too long for that column puts its description on the next line, and
    // continuation lines such as diagnose's --bearing are indented under the form.
    std::fputs(
        "usage: velmar-cli COMMAND [ARGS]\n"
        "\n"
        "commands:\n"
        "  help                 this text\n"
        "  version              the program version\n"
        "  zamer info|export|import-csv ...\n"
        "                       a measurement file as JSON, a channel as CSV, a new file from CSV\n"
        "  zamer rms-table FILE [--csv]\n"
        "                       the RMS table of a measurement (JSON keys: file, description, layout,\n"
        "                       unit, columns, rows, cells, values; see zamer help)\n"
        "  archive tree DIR [--json] [--depth N] [--home BASE]\n"
        "                       the archive tree as the browser shows it\n"
        "  archive pack NODE OUT.7z\n"
        "                       a measurement, machine, station or archive into a new 7z file\n"
        "  zamer notes FILE [--set TEXT]\n"
        "                       a measurement's long note\n"
        "  zamer params FILE [--set ID=VALUE ...]\n"
        "                       its technological parameters as JSON\n"
        "  demo-archive DIR [--seed N]\n"
        "                       writes the demo archive into DIR (new or empty)\n"
        "  link identify|list|read|delete ... [--home BASE | --port tcp:HOST[:PORT] | --port serial:DEV]\n"
        "                       the instrument: identification, its list, objects into files, deletes\n"
        "  sim instrument [--tcp PORT | --pty] [--device-type T] [--demo classic|pump]\n"
        "                       a simulated instrument with demo data, until interrupted\n"
        "  runup show FILE      a run-up or coast-down record (*.VIB) as JSON\n"
        "  archive trend MACHINE_DIR --channel N [--csv]\n"
        "                       RMS and state of one channel over the measurements of a machine\n"
        "  route show|create ...\n"
        "                       a route file as JSON, a new route over machines of an archive\n"
        "  import records FILE --device-type T\n"
        "                       the import records an instrument object file gives\n"
        "  import object FILE --device-type T --machine MACHINE_DIR [--channels C1,C2,...] [--auto]\n"
        "                       an instrument object written into a machine as a new measurement\n"
        "  import instrument N [N ...] --machine MACHINE_DIR [--channels C1,C2,...] [--port PORT]\n"
        "                       objects read from the instrument written into a machine\n"
        "  report rms|params MEASUREMENT_FILE --format txt|odt|docx --out FILE\n"
        "                       the RMS table or the technological parameters as the program's report\n"
        "  collector upload|download ROUTE_FILE --device vantor --port serial:DEVICE ...\n"
        "                       a route into a collector, its measurements back into the archive\n"
        "  sim collector --device vantor [--pty]\n"
        "                       a simulated collector on a pty, until interrupted\n"
        "  diagnose MEASUREMENT_FILE [--rpm RPM] [--group 1|2] [--foundation rigid|flexible]\n"
        "           [--bearing Z,ROLLER_MM,PITCH_MM,ANGLE_DEG]\n"
        "                       severity zones and faults of a measurement as JSON (see diagnose help)\n"
#ifdef VELMAR_CLI_PLOT
        "  plot FILE --channel N [--kind K --quantity Q] --pdf OUT.pdf|--png OUT.png [--dpi N]\n"
        "                       one channel's graph on an A4 page, as printed\n"
#endif
        ,
        out);
}

// Anything after "help" is ignored: "velmar-cli help zamer" still answers, and "zamer help" is the way to
// a command's own text.
int RunHelpCommand(std::span<const std::string_view>) {
    // Always stdout, because help was asked for; the same text goes to stderr only after a wrong
    // command line.
    PrintUsage(stdout);
    // The result of fputs is not looked at: the exit code is 0 in every case, whatever arguments
    // follow.
    return kExitOk;
}

}  // namespace velmar::cli
