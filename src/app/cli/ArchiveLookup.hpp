#pragma once
// Finding a machine of an archive from its directory, for the commands that take MACHINE_DIR.

#include <filesystem>
#include <optional>

namespace velmar::archive {
class TDBLevel;
class TAgregatDBLevel;
}  // namespace velmar::archive

namespace velmar::cli {

// The archive a machine directory belongs to: the nearest directory above it that holds the passports.
std::optional<std::filesystem::path> ArchiveAboveMachine(const std::filesystem::path& machine);

// The machine node whose directory is `target`, found by walking down the stations whose directories lead
// there (names compared as the archive compares them); nothing when the archive does not hold it.
archive::TAgregatDBLevel* FindArchiveMachine(archive::TDBLevel& node, const std::filesystem::path& target);

}  // namespace velmar::cli
