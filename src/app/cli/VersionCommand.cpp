// velmar-cli version: the version of the build, as the project declares it.

#include <cstdio>

#include "app/cli/Cli.hpp"
#include "app/cli/Commands.hpp"

#ifndef VELMAR_VERSION
#error "VELMAR_VERSION comes from the project version in CMakeLists.txt"
#endif

namespace velmar::cli {

int RunVersionCommand(std::span<const std::string_view>) {
    std::puts("velmar-cli " VELMAR_VERSION);
    return kExitOk;
}

}  // namespace velmar::cli
