#pragma once
// velmar-cli zamer: the table of its subcommands (one file each). The group
// parses each subcommand's options by the lists it declares, and turns failures into messages and exit
// codes in one place.

#include <span>
#include <string_view>

#include "app/cli/Cli.hpp"
#include "app/cli/MeasurementOptions.hpp"

namespace velmar::cli {

struct ZamerSubcommand {
    std::string_view name;
    std::span<const std::string_view> withValue;  // options followed by a value
    std::span<const std::string_view> flags;      // options standing alone
    int (*run)(const Arguments& args);
};

extern const ZamerSubcommand kZamerInfo;
extern const ZamerSubcommand kZamerExport;
extern const ZamerSubcommand kZamerRms;
extern const ZamerSubcommand kZamerImportCsv;
extern const ZamerSubcommand kZamerRmsTable;
extern const ZamerSubcommand kZamerNotes;
extern const ZamerSubcommand kZamerParams;

}  // namespace velmar::cli
