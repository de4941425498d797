#pragma once
// Finding a machine of an archive from its directory, for the commands that take MACHINE_DIR.

#include <filesystem>
#include <optional>

namespace velmar::archive {
class TDBLevel;
class TAgregatDBLevel;
}  // namespace velmar::archive

namespace velmar::cli {

// The absolute form of a path given on the command line, with links resolved where they exist.
std::filesystem::path CanonicalPath(const std::filesystem::path& path);

// A station directory holds its UNIT_D.INF (found whatever its case).
bool IsStationDirectory(const std::filesystem::path& dir);

// The archive root above a station directory: the directory that holds the outermost station above it.
std::filesystem::path ArchiveAboveStation(const std::filesystem::path& station);

// The archive a machine directory belongs to: the nearest directory above it that holds the passports.
std::optional<std::filesystem::path> ArchiveAboveMachine(const std::filesystem::path& machine);

// The machine node whose directory is `target`, found by walking down the stations whose directories lead
// there (names compared as the archive compares them); nothing when the archive does not hold it.
archive::TAgregatDBLevel* FindArchiveMachine(archive::TDBLevel& node, const std::filesystem::path& target);

}  // namespace velmar::cli
