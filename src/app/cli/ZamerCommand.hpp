#pragma once
// velmar-cli zamer: what its subcommands (info, export, rms, import-csv; one file each) share. The group
// parses each subcommand's options by the lists it declares, and turns failures into messages and exit
// codes in one place.

#include <filesystem>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "analysis/ChannelConversion.hpp"
#include "app/cli/Cli.hpp"
#include "archive/files/ZamerFile.hpp"

namespace velmar::session {
class ProgramSession;
}

namespace velmar::archive {
class TDBLevel;
class TZamerDBLevel;
}  // namespace velmar::archive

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

// One channel of the measurement file args.plain[0], as --channel names it.
struct LoadedChannel {
    archive::TChannelRecord record;
    std::vector<double> values;
};
// Raises CommandError for a channel that is not there, not in use or not readable, and what the file
// raises when it cannot be opened.
LoadedChannel LoadChannel(const Arguments& args);

// The target --kind and --quantity name (by code or three-letter code), into o; what is not given stays as
// it is. Raises UsageError for a word that is no code.
void ReadTargetOptions(const Arguments& args, analysis::ChannelConversionOptions& o);

// The program's settings for conversions: the base directory --home names, else $VELMAR_HOME, else the
// shipped settings. Raises CommandError when that base has no conversion table.
std::unique_ptr<session::ProgramSession> OpenConversions(const Arguments& args);

// The archive holding the measurement `file`: the nearest directory above it that is neither a station nor
// a machine.
std::filesystem::path MeasurementArchiveRoot(const std::filesystem::path& file);
// The measurement node of `file` below `top`; nothing when the archive does not hold it.
archive::TZamerDBLevel* FindArchiveMeasurement(archive::TDBLevel& top, const std::filesystem::path& file);

}  // namespace velmar::cli
