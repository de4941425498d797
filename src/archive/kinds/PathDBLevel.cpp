/*
 * Gives path-backed nodes their disk side: matching nodes by a case-insensitive path key, picking
 * free directory and measurement file names, finding files, and removing a node's directory tree.
 * Free-name searches read the directory once into an EntryKeys set and test every candidate
 * against it in memory. PathKey makes spellings that differ only in case or a trailing separator
 * meet, though FindChildByPath still prefers an exact spelling. DeleteDirectoryTree runs its
 * checks in order and removes nothing unless all of them pass.
 */
#include "archive/kinds/PathDBLevel.hpp"

#include <algorithm>
#include <cstdio>
#include <system_error>
#include <unordered_set>

#include "common/codec/Codepage.hpp"
#include "common/codec/DayCount.hpp"
#include "common/io/Paths.hpp"

namespace velmar::archive {

namespace fs = std::filesystem;

namespace {

constexpr int kMaxUniqueDirNumber = 998;
// Far beyond what a directory ever holds; a bound so that an unreadable directory cannot loop for long.
constexpr int kMaxFileSequence = 99999;

// The names in `dir` under the key FindEntryNoCase compares with, read in one pass: free-name searches try
// up to a thousand candidates, and a directory scan per candidate would make them quadratic.
class EntryKeys {
  public:
    // A directory that cannot be opened ends the loop at once, leaving an empty set in which every
    // candidate counts as free.
    explicit EntryKeys(const fs::path& dir) {
        std::error_code ec;
        for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
            keys_.insert(common::UpperCase(it->path().filename().string()));
        }
    }
    // The candidate is upper-cased the same way, so "st001" and "ST001" are one key.
    bool Contains(std::string_view name) const { return keys_.count(common::UpperCase(name)) != 0; }

  private:
    std::unordered_set<std::string> keys_;
};

// `inner` lies below `outer` (not equal to it), after resolving what can be resolved.
bool LiesStrictlyInside(const fs::path& inner, const fs::path& outer) {
    std::error_code ec;
    // Both paths are compared after links and ".." in their existing parts are resolved; a failure
    // to resolve counts as not inside.
    const fs::path a = fs::weakly_canonical(inner, ec);
    if (ec) {
        return false;
    }
    const fs::path b = fs::weakly_canonical(outer, ec);
    if (ec) {
        return false;
    }
    // Inner /arc/st1 under outer /arc gives "st1", which is true. Equal paths give ".", a path
    // outside gives "../x", and unrelated roots give an empty result; all three are false.
    const fs::path relative = a.lexically_relative(b);
    return !relative.empty() && relative != "." && *relative.begin() != "..";
}

}  // namespace

std::string PathKey(const fs::path& path) {
    // "Arch/St1/" normalizes to "Arch/St1/", the loop drops the slash and the key is "ARCH/ST1"; a
    // lone "/" is kept.
    std::string text = path.lexically_normal().generic_string();
    while (text.size() > 1 && text.back() == '/') {
        text.pop_back();
    }
    return common::UpperCase(text);
}

TPathDBLevel::TPathDBLevel(ArchiveContext& context, TDBLevel* parent, fs::path path, std::string_view name)
    : TNamedDBLevel(context, parent, name), path_(std::move(path)) {}

bool TPathDBLevel::ShowInfo(int infoNumber) {
    // Info number 2 is the expert-system dialog; every other number goes to the named base.
    if (infoNumber == 2) {
        return ShowExpertSystemInfo();
    }
    return TNamedDBLevel::ShowInfo(infoNumber);
}

bool TPathDBLevel::ShowExpertSystemInfo() {
    return true;
}

bool TPathDBLevel::DiffersFrom(const TDBLevel& other) const {
    // The path matters only once the named base sees a difference: two path nodes with the same
    // non-empty path key count as the same node, whatever else differs.
    if (!TNamedDBLevel::DiffersFrom(other)) {
        return false;
    }
    const auto* otherPath = dynamic_cast<const TPathDBLevel*>(&other);
    if (otherPath != nullptr && !path_.empty() && !otherPath->path_.empty() &&
        PathKey(path_) == PathKey(otherPath->path_)) {
        return false;
    }
    return true;
}

bool TPathDBLevel::SameStorageAs(const TDBLevel& other) const {
    if (!TNamedDBLevel::SameStorageAs(other)) {
        return false;
    }
    const auto* otherPath = dynamic_cast<const TPathDBLevel*>(&other);
    // A node that is no path node never shares storage.
    return otherPath != nullptr && PathKey(path_) == PathKey(otherPath->path_);
}

Clash TPathDBLevel::FindNameOrPathClash(const TDBLevel* skip, std::string_view name, const fs::path& path) {
    EnsureChildren();
    // An empty path gives an empty key, which turns the path test off; an empty name likewise
    // skips the name test.
    const std::string pathKey = path.empty() ? std::string() : PathKey(path);
    for (int i = 0; i < ChildCount(); ++i) {
        const TDBLevel* child = ChildAt(i);
        if (child == nullptr || child == skip) {
            continue;
        }
        // Each child is tested by name before path, so the first clashing child in order decides
        // which clash is reported; `skip` lets a node ignore itself.
        if (!name.empty() && common::EqualsNoCase(name, child->GetName())) {
            return Clash::NameExists;
        }
        if (!pathKey.empty()) {
            const auto* pathChild = dynamic_cast<const TPathDBLevel*>(child);
            if (pathChild != nullptr && !pathChild->path_.empty() && PathKey(pathChild->path_) == pathKey) {
                return Clash::PathExists;
            }
        }
    }
    return Clash::None;
}

std::string TPathDBLevel::MakeUniqueDirName(std::string_view prefix) {
    const EntryKeys taken(path_);
    for (int i = 1; i <= kMaxUniqueDirNumber; ++i) {
        char number[8];
        // Prefix "ST" and i = 7 give "ST007".
        std::snprintf(number, sizeof number, "%03d", i);
        std::string candidate = std::string(prefix) + number;
        if (!taken.Contains(candidate)) {
            return candidate;
        }
    }
    return "_001";
}

fs::path TPathDBLevel::MakeMeasurementFileName(char kindLetter, double moment) {
    const common::CivilTime t = common::DecodeDayCount(moment);
    char stem[16];
    // Letter 'M' and 7 May 2023 give the stem "M3230507."; the first free number then makes
    // "M3230507.001".
    std::snprintf(stem, sizeof stem, "%c%c%02d%02d%02d.", kindLetter, t.year >= 2000 ? '3' : '2',
                  t.year % 100, t.month, t.day);
    const EntryKeys taken(path_);
    for (int n = 1; n <= kMaxFileSequence; ++n) {
        char number[8];
        // Numbers past 999 are written without padding, as in "M3230507.1000".
        std::snprintf(number, sizeof number, n <= 999 ? "%03d" : "%d", n);
        const std::string name = std::string(stem) + number;
        // An unacceptable name ends the search at once with an empty path; no further numbers are
        // tried.
        if (!common::IsSafeChildName(name)) {
            return {};
        }
        if (!taken.Contains(name)) {
            return path_ / name;
        }
    }
    return {};
}

fs::path TPathDBLevel::MakeMeasurementFileName(char kindLetter) {
    return MakeMeasurementFileName(kindLetter, common::EncodeDayCount(common::LocalNow()));
}

void TPathDBLevel::BeforeRename(std::string_view) {}

DeleteResult TPathDBLevel::DeleteChildByPath(const fs::path& path, int levelKind) {
    TPathDBLevel* child = FindChildByPath(path, levelKind);
    if (child == nullptr) {
        return DeleteResult::NotFound;
    }
    return ConfirmDeleteChild(*child);
}

TPathDBLevel* TPathDBLevel::FindChildByPath(const fs::path& path, int levelKind) {
    EnsureChildren();
    TPathDBLevel* sameIgnoringCase = nullptr;
    const std::string key = PathKey(path);
    for (int i = 0; i < ChildCount(); ++i) {
        auto* child = dynamic_cast<TPathDBLevel*>(ChildAt(i));
        if (child == nullptr || child->GetLevelKind() != levelKind) {
            continue;
        }
        // An exact spelling returns at once, even when a case-insensitive match came earlier in
        // the list.
        if (child->path_ == path) {
            return child;
        }
        // Only the first case-insensitive match is kept as the fallback.
        if (sameIgnoringCase == nullptr && PathKey(child->path_) == key) {
            sameIgnoringCase = child;
        }
    }
    return sameIgnoringCase;
}

bool TPathDBLevel::FileExistsHere(std::string_view fileName) const {
    std::error_code ec;
    // A directory node looks in its own directory, a file node in the directory holding its file.
    // An error in the test counts as not a directory.
    const fs::path dir = fs::is_directory(path_, ec) ? path_ : path_.parent_path();
    const auto found = common::FindEntryNoCase(dir, fileName);
    // An entry of that name that is a directory does not count.
    return found.has_value() && fs::is_regular_file(*found, ec);
}

bool TPathDBLevel::DeleteDirectoryTree() {
    if (path_.empty() || readOnly_) {
        return false;
    }
    std::error_code ec;
    // symlink_status does not follow a link, so a link to a directory reads as a link and is
    // refused below.
    const fs::file_status status = fs::symlink_status(path_, ec);
    if (status.type() == fs::file_type::not_found) {
        return true;
    }
    if (ec || status.type() != fs::file_type::directory) {
        return false;
    }
    // The archive root is the path of the topmost path node; a directory elsewhere is never removed.
    const TPathDBLevel* top = nullptr;
    // The loop does not stop at the first match: `top` ends as the farthest ancestor with a
    // non-empty path. A node with no such ancestor is refused.
    for (TDBLevel* node = Parent(); node != nullptr; node = node->Parent()) {
        if (const auto* pathNode = dynamic_cast<const TPathDBLevel*>(node);
            pathNode && !pathNode->path_.empty()) {
            top = pathNode;
        }
    }
    if (top == nullptr || !LiesStrictlyInside(path_, top->path_)) {
        return false;
    }
    // Read-only anywhere in the tree keeps the whole tree: half a machine is worse than none deleted.
    if (common::IsReadOnly(path_)) {
        return false;
    }
    // The whole tree is walked before anything is removed. An error or a read-only entry at any
    // depth refuses the delete; linked directories are not entered, and links themselves skip the
    // read-only test.
    for (fs::recursive_directory_iterator it(path_, fs::directory_options::none, ec), end; it != end;
         it.increment(ec)) {
        if (ec) {
            return false;
        }
        const fs::file_status entry = it->symlink_status(ec);
        if (ec) {
            return false;
        }
        if (entry.type() != fs::file_type::symlink && common::IsReadOnly(it->path())) {
            return false;
        }
    }
    // An error opening the tree yields an end iterator with ec set, so the loop makes no pass and
    // ec must be tested here.
    if (ec) {
        return false;
    }
    fs::remove_all(path_, ec);
    return !ec;
}

}  // namespace velmar::archive
