#pragma once
// What the commands that act on one measurement file share: the channel --channel names, the target kind and
// quantity, the conversion settings, and the archive that holds the file.

#include <filesystem>
#include <memory>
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
