// velmar-cli help: what the program does, one entry per command; each command has its own help.

#include <cstdio>

#include "app/cli/Cli.hpp"
#include "app/cli/Commands.hpp"

namespace velmar::cli {

void PrintUsage(std::FILE* out) {
    std::fputs(
        "usage: velmar-cli COMMAND [ARGS]\n"
        "\n"
        "commands:\n"
        "  help                 this text\n"
        "  version              the program version\n"
        "  zamer info|export|import-csv ...\n"
        "                       a measurement file as JSON, a channel as CSV, a new file from CSV\n"
        "  archive tree DIR [--json] [--depth N] [--home BASE]\n"
        "                       the archive tree as the browser shows it\n"
        "  demo-archive DIR [--seed N]\n"
        "                       writes the demo archive into DIR (new or empty)\n"
        "  link identify|list|read|delete ... [--home BASE | --port tcp:HOST[:PORT] | --port serial:DEV]\n"
        "                       the instrument: identification, its list, objects into files, deletes\n"
        "  sim instrument [--tcp PORT | --pty]\n"
        "                       a simulated instrument with demo data, until interrupted\n"
        "  import records FILE --device-type T\n"
        "                       the import records an instrument object file gives\n",
        out);
}

// Anything after "help" is ignored: "velmar-cli help zamer" still answers, and "zamer help" is the way to
// a command's own text.
int RunHelpCommand(std::span<const std::string_view>) {
    PrintUsage(stdout);
    return kExitOk;
}

}  // namespace velmar::cli
