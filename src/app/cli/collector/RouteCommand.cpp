// velmar-cli route: route files as JSON, and new routes over machines of an archive, written exactly as the
// route editor writes them.

#include "app/cli/collector/RouteCommand.hpp"

#include <cstdio>
#include <exception>
#include <string>

#include "app/cli/Commands.hpp"

namespace velmar::cli {
namespace {

// Subcommands are matched by exact name in this order and the first match runs, so a new
// subcommand needs a descriptor listed here.
constexpr const RouteSubcommand* kSubcommands[] = {&kRouteShow, &kRouteCreate};

void PrintRouteUsage(std::FILE* out) {
    std::fputs(
        "usage:\n"
        "  velmar-cli route show FILE\n"
        "      the route's name and records as JSON, levels as the program numbers them\n"
        "  velmar-cli route create STATION_DIR --name NAME --machine MACHINE_DIR [--machine ...]\n"
        "        [--kind K --quantity Q --lines L --f0 HZ --fn HZ --averages A --tacho 0|1] [--home BASE]\n"
        "      a new route file in STATION_DIR over the machines (each with its stations and channels);\n"
        "      kind 2 signal or 4 spectrum, quantity 4, 2 or 1, averages 1, 2, 4 or 8; prints {\"file\"}\n",
        out);
}

}  // namespace

int RunRouteCommand(std::span<const std::string_view> args) {
    // With no arguments the usage goes to stderr and the command fails with kExitUsage; an
    // explicit help request prints it to stdout and succeeds.
    if (args.empty() || args[0] == "help" || args[0] == "--help") {
        PrintRouteUsage(args.empty() ? stderr : stdout);
        return args.empty() ? kExitUsage : kExitOk;
    }
    const std::string_view command = args[0];
    try {
        for (const RouteSubcommand* sub : kSubcommands) {
            if (sub->name == command) {
                // The subcommand name is dropped and the rest is split with that subcommand's own
                // lists of valued options and flags.
                return sub->run(SplitArguments(args.subspan(1), sub->withValue, sub->flags));
            }
        }
        // Thrown inside the try, so an unknown name takes the same usage path as a subcommand's
        // UsageError.
        throw UsageError("unknown route command '" + std::string(command) + "'");
    } catch (const UsageError& e) {
        std::fprintf(stderr, "velmar-cli route: %s\n", e.what());
        PrintRouteUsage(stderr);
        return kExitUsage;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "velmar-cli route: %s\n", e.what());
    }
    return kExitFailure;
}

}  // namespace velmar::cli
