/*
 * Builds the list of files and directories that a pack of one archive node will hold, with the
 * names they take inside the pack. PlanPack makes the paths absolute and normal, classifies the
 * node with ScopeOf, checks that it lies in the root and hands it to a Planner. The Planner walks
 * the tree depth first in sorted order and adds each machine's attachments, found through its
 * UNIT_A.INF in the root's PSP directory. Its set of entry names is shared across the whole walk,
 * so an entry already added, such as a passport two machines name, is not added again.
 * FindArchiveRoot and ProposedPackName help choose what to pack and under which file name.
 */
#include "archive/files/pack/PackPlan.hpp"

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <set>
#include <stdexcept>
#include <system_error>

#include "archive/TextIds.hpp"
#include "common/StringTable.hpp"
#include "common/TextIds.hpp"
#include "common/codec/Codepage.hpp"
#include "common/io/FileError.hpp"
#include "common/io/IniFile.hpp"
#include "common/io/Paths.hpp"

namespace velmar::archive {

namespace fs = std::filesystem;

namespace {

constexpr const char* kStationInf = "UNIT_D.INF";
constexpr const char* kMachineInf = "UNIT_A.INF";
// Directory under the archive root that holds passports and name sets; it is looked up in any
// case.
constexpr const char* kPassportDirectory = "PSP";

// True only for a regular file found in any case; because symlink_status is used, a link carrying
// the INF's name does not count.
bool HasFileNoCase(const fs::path& directory, const char* name) {
    const std::optional<fs::path> found = common::FindEntryNoCase(directory, name);
    std::error_code ec;
    return found && fs::is_regular_file(fs::symlink_status(*found, ec));
}

// Tells UTF-8 from cp1251. Lead bytes C0, C1 and anything above F4 are refused, and every
// continuation byte must be 10xxxxxx. For example, cp1251 "Д" is the single byte C4: that is a
// two-byte lead, and it fails whether it ends the string or is followed by an ASCII letter.
bool IsValidUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t extra = 0;
        if (c < 0x80) {
            extra = 0;
        } else if ((c & 0xE0) == 0xC0 && c >= 0xC2) {
            extra = 1;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
        } else if ((c & 0xF8) == 0xF0 && c <= 0xF4) {
            extra = 3;
        } else {
            return false;
        }
        // A sequence cut short by the end of the string is invalid. For a one-byte character i <
        // size already holds, so this test never fires.
        if (i + extra >= s.size()) {
            return false;
        }
        for (std::size_t k = 1; k <= extra; ++k) {
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) {
                return false;
            }
        }
        i += extra + 1;
    }
    return true;
}

// Each component is judged on its own, so a path that mixes UTF-8 and cp1251 components still
// gives an all-UTF-8 name.
std::string EntryComponent(const fs::path& component) {
    const std::string raw = component.string();
    return IsValidUtf8(raw) ? raw : common::Cp1251ToUtf8(raw);
}

// Example: root /arc and path /arc/S1/M2/x.dat give "S1/M2/x.dat". The root itself is "." relative
// to itself, which is skipped, so its name is empty.
std::string EntryName(const fs::path& root, const fs::path& path) {
    std::string name;
    for (const fs::path& part : path.lexically_relative(root)) {
        if (part == ".") {
            continue;
        }
        if (!name.empty()) {
            name += '/';
        }
        name += EntryComponent(part);
    }
    return name;
}

// Purely lexical, so both paths must already be absolute and normal. An empty relative path
// (different roots) or a leading ".." means outside; "." means the root itself, which does not
// count as inside.
bool IsInside(const fs::path& root, const fs::path& path) {
    const fs::path relative = path.lexically_relative(root);
    return !relative.empty() && *relative.begin() != ".." && relative != ".";
}

// Fills the plan it holds by reference, so it must not outlive that plan.
class Planner {
  public:
    Planner(fs::path root, fs::path exclude, PackPlan& plan)
        : root_(std::move(root)), exclude_(std::move(exclude)), plan_(plan) {}

    // The name is claimed before the size is read, so a second path with the same entry name is
    // dropped without touching the disk. A size that cannot be read aborts the whole plan.
    void AddFile(const fs::path& path) {
        std::string name = EntryName(root_, path);
        if (!names_.insert(name).second) {
            return;
        }
        std::error_code ec;
        const std::uintmax_t size = fs::file_size(path, ec);
        if (ec) {
            throw std::runtime_error(
                common::FormatText(common::text::kCantReadFile, {path.string(), common::ErrorCodeText(ec)}));
        }
        plan_.entries.push_back({path, std::move(name), false, size});
        plan_.totalBytes += size;
    }

    // The root gets no entry of its own because its name is empty. The listing is completed before
    // any recursion, and a listing error aborts the plan with the directory's path.
    void AddDirectory(const fs::path& directory) {
        std::string name = EntryName(root_, directory);
        if (!name.empty() && names_.insert(name).second) {
            plan_.entries.push_back({directory, std::move(name), true, 0});
        }
        std::vector<fs::path> children;
        std::error_code ec;
        for (fs::directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec)) {
            children.push_back(it->path());
        }
        if (ec) {
            throw std::runtime_error(common::FormatText(common::text::kCantReadFile,
                                                        {directory.string(), common::ErrorCodeText(ec)}));
        }
        // Sorted, so that the same tree always gives the same pack.
        std::sort(children.begin(), children.end());
        for (const fs::path& child : children) {
            const std::string file = child.filename().string();
            // Names starting with "." are hidden, directories included. The exclusion is compared
            // as an absolute normal path, which is what the children of the absolute node are.
            if (file.empty() || file[0] == '.' || child == exclude_) {
                continue;
            }
            const fs::file_status status = fs::symlink_status(child, ec);
            if (ec) {
                throw std::runtime_error(common::FormatText(common::text::kCantReadFile,
                                                            {child.string(), common::ErrorCodeText(ec)}));
            }
            // Links are recorded in skipped and not followed; devices, sockets and other special
            // files go to skipped as well.
            if (fs::is_symlink(status)) {
                plan_.skipped.push_back(EntryName(root_, child));
            } else if (fs::is_directory(status)) {
                AddDirectory(child);
                // A machine's attachments come after the entries of its own directory.
                if (HasFileNoCase(child, kMachineInf)) {
                    AddAttachments(child);
                }
            } else if (fs::is_regular_file(status)) {
                AddFile(child);
            } else {
                plan_.skipped.push_back(EntryName(root_, child));
            }
        }
    }

    void AddAttachments(const fs::path& machine) {
        // Names the INF gives that cannot be found add up in plan_.missing over all machines of
        // the walk.
        for (const fs::path& file : MachineAttachments(machine, root_, &plan_.missing)) {
            AddFile(file);
        }
    }

  private:
    fs::path root_;
    fs::path exclude_;
    PackPlan& plan_;
    // Entry names added so far in this walk; this set is what lets a shared passport go in once.
    std::set<std::string> names_;
};

}  // namespace

fs::path FindArchiveRoot(const fs::path& target) {
    std::error_code ec;
    // A trailing separator leaves an empty filename, so the parent path is taken to name the
    // directory itself. A measurement file is then replaced by its directory.
    fs::path dir = fs::absolute(target, ec).lexically_normal();
    if (!dir.has_filename()) {
        dir = dir.parent_path();
    }
    if (!fs::is_directory(dir, ec)) {
        dir = dir.parent_path();
    }
    // Climbs while the directory is a station or a machine. Example: /arc/S1/M2/x.dat goes to M2,
    // then S1, then /arc, which holds neither INF and is returned. The file-system root stops the
    // climb.
    while (dir.has_parent_path() && dir != dir.root_path() &&
           (HasFileNoCase(dir, kStationInf) || HasFileNoCase(dir, kMachineInf))) {
        dir = dir.parent_path();
    }
    return dir;
}

std::optional<PackScope> ScopeOf(const fs::path& target) {
    std::error_code ec;
    // fs::status follows links, unlike the walk; a missing path is neither kind of entry and gives
    // nothing.
    const fs::file_status status = fs::status(target, ec);
    if (fs::is_regular_file(status)) {
        return PackScope::kMeasurement;
    }
    if (!fs::is_directory(status)) {
        return std::nullopt;
    }
    // The machine test comes first, so a directory holding both INF files is a machine.
    if (HasFileNoCase(target, kMachineInf)) {
        return PackScope::kMachine;
    }
    if (HasFileNoCase(target, kStationInf)) {
        return PackScope::kStation;
    }
    return PackScope::kRoot;
}

namespace {

std::vector<fs::path> NamedAttachments(const fs::path& machineDirectory, const fs::path& archiveRoot,
                                       std::initializer_list<const char*> keys,
                                       std::vector<std::string>* missing) {
    std::vector<fs::path> files;
    const std::optional<fs::path> inf = common::FindEntryNoCase(machineDirectory, kMachineInf);
    if (!inf) {
        return files;
    }
    const common::IniFile ini(*inf);
    const std::optional<fs::path> pspDir = common::FindEntryNoCase(archiveRoot, kPassportDirectory);
    std::set<std::string> seen;
    // Every section is scanned, so a key counts in any section.
    for (const std::string& section : ini.ReadSections()) {
        for (const char* key : keys) {
            const std::string name = common::TrimSpaces(ini.ReadString(section, key, ""));
            // Duplicates are judged after upper-casing, across sections and across both keys, so a
            // file named twice is listed or reported once.
            if (name.empty() || !seen.insert(common::UpperCase(name)).second) {
                continue;
            }
            // A plain file name only: a value naming a path elsewhere is not followed.
            std::optional<fs::path> found;
            // Without a PSP directory, every name is reported missing. So is any name with a
            // separator, or "." or "..".
            if (pspDir && name.find_first_of("/\\") == std::string::npos && name != "." && name != "..") {
                found = common::FindEntryNoCase(*pspDir, name);
            }
            std::error_code ec;
            if (found && fs::is_regular_file(fs::symlink_status(*found, ec))) {
                files.push_back(*found);
            } else if (missing != nullptr) {
                missing->push_back(name);
            }
        }
    }
    return files;
}

}  // namespace

std::vector<fs::path> MachineAttachments(const fs::path& machineDirectory, const fs::path& archiveRoot,
                                         std::vector<std::string>* missing) {
    return NamedAttachments(machineDirectory, archiveRoot, {"Psp", "Names"}, missing);
}

std::optional<fs::path> MachinePassport(const fs::path& machineDirectory, const fs::path& archiveRoot) {
    // With no missing list the lookup is silent; the first Psp value in section order wins.
    std::vector<fs::path> found = NamedAttachments(machineDirectory, archiveRoot, {"Psp"}, nullptr);
    if (found.empty()) {
        return std::nullopt;
    }
    return found.front();
}

PackPlan PlanPack(const fs::path& archiveRoot, const fs::path& target, const fs::path& exclude) {
    std::error_code ec;
    // Root, node and exclusion are all made absolute and normal, so the walk's paths, IsInside and
    // the exclusion test compare like with like.
    const fs::path root = fs::absolute(archiveRoot, ec).lexically_normal();
    fs::path node = fs::absolute(target, ec).lexically_normal();
    if (!node.has_filename()) {
        node = node.parent_path();
    }
    const fs::path excluded = exclude.empty() ? fs::path() : fs::absolute(exclude, ec).lexically_normal();
    const std::optional<PackScope> scope = ScopeOf(node);
    if (!scope) {
        throw std::runtime_error(common::FormatText(text::kPackNoNode, {target.string()}));
    }
    if (node != root && !IsInside(root, node)) {
        throw std::runtime_error(
            common::FormatText(text::kPackOutsideArchive, {target.string(), archiveRoot.string()}));
    }
    PackPlan plan;
    // Packing the root itself is always root scope, whatever INF file it holds.
    plan.scope = node == root ? PackScope::kRoot : *scope;
    Planner planner(root, excluded, plan);
    if (plan.scope == PackScope::kMeasurement) {
        planner.AddFile(node);
        return plan;
    }
    planner.AddDirectory(node);
    // AddDirectory adds attachments only for machines below the node, so a machine node's own
    // attachments are added here.
    if (plan.scope == PackScope::kMachine) {
        planner.AddAttachments(node);
    }
    return plan;
}

std::string ProposedPackName(std::string_view rootName, const common::CivilTime& t) {
    std::string name;
    for (const char c : rootName) {
        // Control characters and those Windows forbids in file names become "_". Bytes of UTF-8
        // letters are all 0x80 or above and pass unchanged.
        const bool bad = c == '/' || c == '\\' || (static_cast<unsigned char>(c) < 0x20) || c == ':' ||
                         c == '*' || c == '?' || c == '"' || c == '<' || c == '>' || c == '|';
        name += bad ? '_' : c;
    }
    // "." or ".." before the stamp would make a name starting with a dot, which the planner treats
    // as hidden, so a fixed word replaces them.
    if (name.empty() || name == "." || name == "..") {
        name = "archive";
    }
    char stamp[32];
    // Example: year 2024, day 15, month 1 and 10:20:30 give "_20241501_102030.7z", 19 characters,
    // which fits the buffer.
    std::snprintf(stamp, sizeof stamp, "_%04d%02d%02d_%02d%02d%02d.7z", t.year, t.day, t.month, t.hour,
                  t.minute, t.second);
    return name + stamp;
}

}  // namespace velmar::archive
