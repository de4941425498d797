#pragma once
// The commands of velmar-cli, one file each in the folder of the noun it acts on. Every one takes the
// arguments after its own name and returns the exit code (see Cli.hpp); Cli.cpp holds their table and help.

#include <cstdio>
#include <span>
#include <string_view>

namespace velmar::cli {

// The whole command line after the program's name: the command it names, run; the usage for anything else.
int RunCli(std::span<const std::string_view> args);

// velmar-cli help: the list of commands. PrintUsage writes it to `out` (stderr after a wrong command line).
void PrintUsage(std::FILE* out);
int RunHelpCommand(std::span<const std::string_view> args);

// velmar-cli version
int RunVersionCommand(std::span<const std::string_view> args);

// velmar-cli archive tree DIR [--json] [--depth N] [--home BASE]
int RunArchiveCommand(std::span<const std::string_view> args);

// velmar-cli archive pack NODE OUT.7z (reached through RunArchiveCommand)
int RunArchivePack(std::span<const std::string_view> args);

// velmar-cli demo-archive DIR [--seed N]
int RunDemoArchiveCommand(std::span<const std::string_view> args);

// velmar-cli zamer info|export|rms|import-csv ...
int RunZamerCommand(std::span<const std::string_view> args);

// velmar-cli link identify|list|read|delete [--home BASE | --port tcp:HOST[:PORT] | --port serial:DEV]
int RunLinkCommand(std::span<const std::string_view> args);

// velmar-cli sim instrument [--tcp PORT | --pty]
int RunSimCommand(std::span<const std::string_view> args);
// velmar-cli archive trend ... (reached through RunArchiveCommand)
int RunArchiveTrend(std::span<const std::string_view> args);

// velmar-cli runup show FILE
int RunRunupCommand(std::span<const std::string_view> args);
// velmar-cli route show|create ...
int RunRouteCommand(std::span<const std::string_view> args);
// velmar-cli plot FILE --channel N [--kind K --quantity Q] --pdf OUT.pdf|--png OUT.png [--dpi N]
// [--every-point] (only in builds with the user interface)
int RunPlotCommand(std::span<const std::string_view> args);

// velmar-cli import records FILE --device-type T
int RunImportCommand(std::span<const std::string_view> args);
// velmar-cli import object FILE --device-type T --machine MACHINE_DIR [--channels C1,C2,...] [--auto]
struct Arguments;
int ImportObject(const Arguments& args);
// velmar-cli import instrument N [N ...] --machine MACHINE_DIR [--channels C1,C2,...] [--port PORT]
int ImportInstrument(const Arguments& args);

// velmar-cli report rms|params MEASUREMENT_FILE --format txt|odt|docx --out FILE
int RunReportCommand(std::span<const std::string_view> args);

// velmar-cli collector upload|download ROUTE_FILE --device vantor --port serial:DEVICE ...
int RunCollectorCommand(std::span<const std::string_view> args);
// velmar-cli sim collector --device vantor [--pty] (reached through RunSimCommand)
int RunSimCollectorCommand(std::span<const std::string_view> args);

// velmar-cli diagnose MEASUREMENT_FILE [--rpm RPM] [--group 1|2] [--foundation rigid|flexible]
// [--bearing Z,ROLLER_MM,PITCH_MM,ANGLE_DEG]
int RunDiagnoseCommand(std::span<const std::string_view> args);

}  // namespace velmar::cli
