// velmar-cli: the archive and its measurements from the command line, for scripts and batch work.
// Results go to stdout as JSON or CSV; errors to stderr with a non-zero exit code.

#include <cstdio>
#include <span>
#include <string_view>
#include <vector>

#include "app/cli/Cli.hpp"
#include "app/cli/CliTexts.hpp"
#include "app/cli/Commands.hpp"
#include "common/StringTable.hpp"

namespace {

// Ties a command word to its handler, which receives only the arguments after that word.
struct Entry {
    std::string_view name;
    int (*run)(std::span<const std::string_view> args);
};

// Looked up from the start, first match wins. Aliases such as help, --help and -h share one
// handler, and plot exists only when VELMAR_CLI_PLOT is defined.
constexpr Entry kCommands[] = {
    {"help", velmar::cli::RunHelpCommand},
    {"--help", velmar::cli::RunHelpCommand},
    {"-h", velmar::cli::RunHelpCommand},
    {"version", velmar::cli::RunVersionCommand},
    {"--version", velmar::cli::RunVersionCommand},
    {"zamer", velmar::cli::RunZamerCommand},
    {"archive", velmar::cli::RunArchiveCommand},
    {"demo-archive", velmar::cli::RunDemoArchiveCommand},
    {"link", velmar::cli::RunLinkCommand},
    {"sim", velmar::cli::RunSimCommand},
    {"runup", velmar::cli::RunRunupCommand},
    {"route", velmar::cli::RunRouteCommand},
    {"import", velmar::cli::RunImportCommand},
    {"report", velmar::cli::RunReportCommand},
#ifdef VELMAR_CLI_PLOT
    {"plot", velmar::cli::RunPlotCommand},
#endif
    {"collector", velmar::cli::RunCollectorCommand},
    {"diagnose", velmar::cli::RunDiagnoseCommand},
};

}  // namespace

int main(int argc, char** argv) {
    // argv[0], the program name, is left out.
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    if (args.empty()) {
        velmar::cli::PrintUsage(stderr);
        return velmar::cli::kExitUsage;
    }
    const std::string_view command = args.front();
    for (const Entry& entry : kCommands) {
        if (entry.name == command) {
            // subspan(1) drops the command word before the handler sees the arguments.
            return entry.run(std::span<const std::string_view>(args).subspan(1));
        }
    }
    // The unknown word is put into a message from the text table, followed by the usage and
    // kExitUsage.
    std::fprintf(stderr, "velmar-cli: %s\n",
                 velmar::common::FormatText(velmar::cli::text::kUnknownCommand, {command}).c_str());
    velmar::cli::PrintUsage(stderr);
    return velmar::cli::kExitUsage;
}
