// velmar-cli: the archive and its measurements from the command line, for scripts and batch work.
// Results go to stdout as JSON or CSV; errors to stderr with a non-zero exit code.

#include <string_view>
#include <vector>

#include "app/cli/Commands.hpp"

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    return velmar::cli::RunCli(args);
}
