#pragma once
// velmar-cli route: what its subcommands (show, create; one file each) share, as the zamer group does.

#include <span>
#include <string_view>

#include "app/cli/Cli.hpp"

namespace velmar::cli {

struct RouteSubcommand {
    std::string_view name;
    std::span<const std::string_view> withValue;
    std::span<const std::string_view> flags;
    int (*run)(const Arguments& args);
};

extern const RouteSubcommand kRouteShow;
extern const RouteSubcommand kRouteCreate;

}  // namespace velmar::cli
