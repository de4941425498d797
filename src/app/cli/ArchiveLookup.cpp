/*
 * Path helpers that locate a machine in an archive. The upward climbs recognise stations by their
 * UNIT_D.INF and the archive by its PSP directory. FindArchiveMachine walks the loaded node tree
 * downward by comparing path keys.
 */
#include "app/cli/ArchiveLookup.hpp"

#include <string>

#include "archive/kinds/PathDBLevel.hpp"
#include "archive/kinds/plant/AgregatDBLevel.hpp"
#include "common/io/Paths.hpp"

namespace velmar::cli {

namespace fs = std::filesystem;

fs::path CanonicalPath(const fs::path& path) {
    std::error_code ec;
    fs::path result = fs::weakly_canonical(fs::absolute(path), ec);
    // When the canonical form cannot be had, the absolute path is normalised lexically instead.
    return ec ? fs::absolute(path).lexically_normal() : result;
}

bool IsStationDirectory(const fs::path& dir) {
    const auto inf = common::FindEntryNoCase(dir, "UNIT_D.INF");
    std::error_code ec;
    return inf && fs::is_regular_file(*inf, ec);
}

fs::path ArchiveAboveStation(const fs::path& station) {
    fs::path top = station;
    // The climb goes on while the parent is a station. For /a/S1/S2, with /a/S1 a station and /a
    // not, it stops at /a/S1 and returns /a. The root check ends the climb at the top.
    while (top.has_parent_path() && top.parent_path() != top && IsStationDirectory(top.parent_path())) {
        top = top.parent_path();
    }
    return top.parent_path();
}

std::optional<fs::path> ArchiveAboveMachine(const fs::path& machine) {
    // The search starts at the parent, so a PSP inside the machine directory itself is not
    // considered.
    for (fs::path dir = machine.parent_path(); !dir.empty(); dir = dir.parent_path()) {
        std::error_code ec;
        const std::optional<fs::path> psp = common::FindEntryNoCase(dir, "PSP");
        if (psp && fs::is_directory(*psp, ec)) {
            return dir;
        }
        if (dir == dir.root_path()) {
            break;
        }
    }
    return std::nullopt;
}

archive::TAgregatDBLevel* FindArchiveMachine(archive::TDBLevel& node, const fs::path& target) {
    node.EnsureChildren();
    const std::string t = archive::PathKey(target);
    for (int i = 0; i < node.ChildCount(); ++i) {
        auto* child = dynamic_cast<archive::TPathDBLevel*>(node.ChildAt(i));
        // Nodes whose level number lies beyond the machine level are skipped.
        if (child == nullptr || child->GetLevelNumber() > archive::kLevelMachine) {
            continue;
        }
        const std::string n = archive::PathKey(child->GetPath());
        // The prefix must end at a separator, so a station at /x/S1 does not lead to /x/S10.
        const bool leadsThere =
            t == n || (t.size() > n.size() && t.compare(0, n.size(), n) == 0 && t[n.size()] == '/');
        if (!leadsThere) {
            continue;
        }
        if (auto* machine = dynamic_cast<archive::TAgregatDBLevel*>(child)) {
            if (t == n) {
                return machine;
            }
            continue;
        }
        if (archive::TAgregatDBLevel* found = FindArchiveMachine(*child, target)) {
            return found;
        }
    }
    return nullptr;
}

}  // namespace velmar::cli
