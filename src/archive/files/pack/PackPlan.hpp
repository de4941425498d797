#pragma once
// What goes into a 7z pack of a part of the archive, and under which names.
//
// A measurement is packed alone. A machine brings its whole directory, its passport and its name set. A
// station or the root brings its whole directory and the passports and name sets of every machine below; a
// file shared by several machines goes in once. Without the name set a restored archive would map the
// channels by the fixed scheme and give points and directions the wrong names, so it always travels with
// its machine.
//
// Entry names are relative to the archive root, "/" between components, in UTF-8: a name on disk that is
// not UTF-8 came from a cp1251 system and is read as cp1251. Hidden files (a file still being written under
// its temporary name) and symbolic links are left out; a link could lead out of the archive.
//
// The rules read only the file system (the machines' UNIT_A.INF), so that the program and velmar-cli pack
// the same node the same way.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/codec/DayCount.hpp"

namespace velmar::archive {

enum class PackScope { kMeasurement, kMachine, kStation, kRoot };

struct PackEntry {
    std::filesystem::path source;
    std::string name;  // UTF-8, relative to the archive root
    bool directory = false;
    std::uint64_t size = 0;
    bool operator==(const PackEntry&) const = default;
};

struct PackPlan {
    PackScope scope = PackScope::kRoot;
    std::vector<PackEntry> entries;
    std::uint64_t totalBytes = 0;
    // Files left out on purpose (links) and attachments a machine names that are not there.
    std::vector<std::string> skipped;
    std::vector<std::string> missing;
};

// The passport file a machine's UNIT_A.INF names (the first Psp key of any section), in the root's PSP
// directory ignoring case; nothing when it names none or the file is not there.
std::optional<std::filesystem::path> MachinePassport(const std::filesystem::path& machineDirectory,
                                                     const std::filesystem::path& archiveRoot);

// The archive root above `target`: the nearest directory, starting with the target itself (a measurement:
// its directory), that is neither a station nor a machine (holds no UNIT_D.INF or UNIT_A.INF).
std::filesystem::path FindArchiveRoot(const std::filesystem::path& target);

// A regular file is a measurement; a directory with UNIT_A.INF a machine, with UNIT_D.INF a station;
// any other directory the root. Nothing for anything else.
std::optional<PackScope> ScopeOf(const std::filesystem::path& target);

// The passport and name set a machine's UNIT_A.INF names (keys Psp and Names of any section), found in the
// root's PSP directory ignoring case. Names it gives that are not there go to *missing.
std::vector<std::filesystem::path> MachineAttachments(const std::filesystem::path& machineDirectory,
                                                      const std::filesystem::path& archiveRoot,
                                                      std::vector<std::string>* missing = nullptr);

// The plan for packing `target` of the archive at `archiveRoot`; `exclude` (the pack being written, when
// it lies inside) is left out. Throws std::runtime_error when the target is no part of the archive or cannot
// be listed.
PackPlan PlanPack(const std::filesystem::path& archiveRoot, const std::filesystem::path& target,
                  const std::filesystem::path& exclude = {});

// The name offered for a pack: the root's name, "_", year, day, month, "_", hours, minutes, seconds and
// ".7z" ("Завод_20241501_102030.7z"). Characters no file name may hold become "_".
std::string ProposedPackName(std::string_view rootName, const common::CivilTime& moment);

}  // namespace velmar::archive
