/*
 * Builds and queries the import window's tree of instrument objects as a flat vector of nodes
 * linked by parent and child indexes, with the root at index 0 after Reset. Build turns an object
 * list into nodes by one of three layouts, and each node gets its caption from ImportNodeCaption.
 * Plan picks what a read covers, WithoutRead drops objects already read from it, MarkRead switches
 * a node's caption from "(-)" to "(+)", and TempFilePath names the file for a read object. Names
 * taken from the list pass through SafePathComponent before they become path parts.
 */
#include "ui/link/model/ImportTree.hpp"

#include <algorithm>
#include <cstdio>
#include <tuple>

#include "link/LinkVocabulary.hpp"

namespace velmar::ui {

namespace {

// Both prefixes are four bytes long; ReadCaption relies on that when it drops the first four
// characters.
constexpr const char* kUnread = "(-) ";
constexpr const char* kRead = "(+) ";
// The limit on a path component is in bytes, not characters; SafePathComponent shortens a name to
// it at the start of a UTF-8 character.
constexpr std::size_t kMaxComponentBytes = 64;

// Only spaces and tabs are dropped from the ends; a string of blanks alone gives an empty string.
std::string Trimmed(const std::string& s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return {};
    }
    const auto last = s.find_last_not_of(" \t");
    return s.substr(first, last - first + 1);
}

std::string TwoDigits(int v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", v);
    return buf;
}

std::string ThreeDigits(unsigned v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%03u", v);
    return buf;
}

// Gives ", <at> dd.mm.yyyy, <in> hh:mm:ss", with each field but the year padded to two digits (day
// 3 prints as "03"); the year is printed as it is.
std::string DatePart(const link::EntryDate& d, const ImportCaptionWords& w) {
    return ", " + w.at + " " + TwoDigits(d.day) + "." + TwoDigits(d.month) + "." + std::to_string(d.year) +
           ", " + w.in + " " + TwoDigits(d.hours) + ":" + TwoDigits(d.minutes) + ":" + TwoDigits(d.seconds);
}

// The shown number takes precedence and is padded to three digits (7 gives " №007"); otherwise the
// entry's own number is printed unpadded, and when both are zero no number part is added.
std::string NumberPart(const link::ListEntry& e) {
    if (e.shownNumber != 0) {
        return " №" + ThreeDigits(e.shownNumber);
    }
    if (e.Number() != 0) {
        return " №" + std::to_string(e.Number());
    }
    return {};
}

// Newest first: year, month, day, hours, minutes, seconds, hundredths.
bool Newer(const link::EntryDate& a, const link::EntryDate& b) {
    // std::tie compares field by field in this order, so the first field that differs decides;
    // hundredths only separate entries within the same second.
    return std::tie(a.year, a.month, a.day, a.hours, a.minutes, a.seconds, a.hundredths) >
           std::tie(b.year, b.month, b.day, b.hours, b.minutes, b.seconds, b.hundredths);
}

// Device entries and empty slots never become tree nodes; the root stands for the device.
bool Skipped(const link::ListEntry& e) {
    return e.TypeCode() == link::kDeviceEntryType || e.TypeCode() == link::kEmptySlotType;
}

}  // namespace

int ImportNodeImage(int t) {
    return ((t >= 0 && t <= 12) || t == 14 || t == 15 || t == 22) ? t : -1;
}

ImportCaptionWords ImportCaptionWords::From(const link::LinkTexts& texts) {
    return {texts.Get("MainForm", "AtStr"), texts.Get("MainForm", "InStr")};
}

std::string ImportNodeCaption(const link::ListEntry& e, const std::string& typeName,
                              const ImportCaptionWords& words) {
    // The name is trimmed first, so a blank name counts as empty and adds no quoted part for the
    // types where the name is optional.
    const std::string name = Trimmed(e.name);
    const std::string namePart = name.empty() ? std::string() : " \"" + name + "\"";
    const std::string date = DatePart(e.date, words);
    switch (e.TypeCode()) {
        case 1:
        case 11:
        case 18:
        case 23:
        case 24:
        case 25:
            return kUnread + typeName + namePart + NumberPart(e) + date;
        case 2:
            return kUnread + typeName + date;
        case 4:
        case 8:
        case 9:
            // Folder types show their trimmed name with no prefix, so ReadCaption leaves their
            // captions unchanged.
            return name;
        case 5:
            // Type 5 always quotes the name, which gives "" when the name is empty.
            return kUnread + typeName + " \"" + name + "\"" + date;
        default:
            return kUnread + typeName + NumberPart(e) + date;
    }
}

std::string ReadCaption(const std::string& caption) {
    // rfind at position 0 tests for a prefix; captions without the unread prefix, such as folder
    // names, are returned as they are.
    if (caption.rfind(kUnread, 0) == 0) {
        return kRead + caption.substr(4);
    }
    return caption;
}

std::string SafePathComponent(const std::string& name) {
    std::string out;
    out.reserve(name.size());
    for (const char c : name) {
        const auto u = static_cast<unsigned char>(c);
        // Control bytes, DEL, both separators and the characters Windows refuses in names are
        // replaced; bytes above 0x7F pass, so UTF-8 names survive.
        const bool bad = u < 0x20 || u == 0x7F || c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' ||
                         c == '"' || c == '<' || c == '>' || c == '|';
        out.push_back(bad ? '_' : c);
    }
    // Trimming after the replacement means a name of blanks alone ends up empty and becomes "_"
    // below.
    out = Trimmed(out);
    if (out.size() > kMaxComponentBytes) {
        std::size_t cut = kMaxComponentBytes;
        // Back up to the start of a UTF-8 character.
        while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) {
            --cut;
        }
        out.resize(cut);
    }
    // Checked after the cut and the trim, so a name reduced to nothing or to a dot name cannot
    // address the work folder itself or its parent.
    if (out.empty() || out == "." || out == "..") {
        return "_";
    }
    return out;
}

std::filesystem::path SafeWorkDir(const std::filesystem::path& workDir,
                                  const std::filesystem::path& baseDir) {
    const std::filesystem::path base = baseDir.lexically_normal();
    const std::filesystem::path fallback = base / "Temp";
    if (workDir.empty()) {
        return fallback;
    }
    std::error_code ec;
    // weakly_canonical resolves the part of each path that exists, so links and ".." cannot hide
    // that the work folder is the base or lies above it; on error the lexical forms are compared
    // instead.
    std::filesystem::path work = std::filesystem::weakly_canonical(workDir, ec);
    if (ec) {
        work = workDir.lexically_normal();
    }
    std::filesystem::path canonBase = std::filesystem::weakly_canonical(base, ec);
    if (ec) {
        canonBase = base;
    }
    // Trailing slashes are removed, except from a lone "/", so "/a/b/" and "/a/b" compare equal.
    const auto strip = [](std::filesystem::path p) {
        std::string s = p.string();
        while (s.size() > 1 && s.back() == '/') {
            s.pop_back();
        }
        return s;
    };
    const std::string w = strip(work);
    const std::string b = strip(canonBase);
    // The base folder itself or a folder that holds it: the settings and logs would live among the reads.
    if (w == b || b.rfind(w == "/" ? w : w + "/", 0) == 0) {
        return fallback;
    }
    // A folder that passes is returned as it was given, not in its canonical form.
    return workDir;
}

bool ImportSelectable(int t) {
    return t != link::kRouteType;
}

bool ImportLoadEnabled(int t) {
    return t == 0 || t == 2 || t == 3 || t == 4 || t == 7 || t == 8 || t == 9 || t == 11 || t == 12 ||
           t == 18 || t == 19 || (t >= 22 && t <= 28);
}

bool ReadGoesOn(ReadMode mode, int result) {
    if (mode == ReadMode::kFolder) {
        // In a folder read the next object is still tried after -81; a run stops at any result
        // other than 1.
        return result == 1 || result == -81;
    }
    return result == 1;
}

void ImportTree::Reset(std::string rootCaption) {
    nodes_.clear();
    ImportNode root;
    // The root carries the device entry type, the same type Build leaves out of the list.
    root.entry.dataType = link::kDeviceEntryType;
    root.caption = std::move(rootCaption);
    nodes_.push_back(std::move(root));
}

int ImportTree::Add(int parent, const link::ListEntry& entry, std::string caption) {
    // A parent index out of range attaches the node to the root.
    if (parent < 0 || parent >= Size()) {
        parent = 0;
    }
    ImportNode n;
    n.entry = entry;
    n.caption = std::move(caption);
    n.parent = parent;
    nodes_.push_back(std::move(n));
    const int index = Size() - 1;
    // Children keep the order in which they were added; Plan, RunLength and CollectReadable use
    // that order as the sibling order.
    nodes_[static_cast<std::size_t>(parent)].children.push_back(index);
    return index;
}

void ImportTree::Build(const std::vector<link::ListEntry>& entries, const std::vector<bool>& accepted,
                       std::uint32_t protocol, const link::LinkTexts& texts, std::int64_t deviceType) {
    // The root is created only for an empty tree; Build on a tree that has nodes appends to it and
    // keeps its root caption.
    if (nodes_.empty()) {
        Reset(link::DeviceName(texts, deviceType));
    }
    const ImportCaptionWords words = ImportCaptionWords::From(texts);
    const auto keep = [&](std::size_t i) {
        // Entries past the end of `accepted` are kept.
        return (i >= accepted.size() || accepted[i]) && !Skipped(entries[i]);
    };
    const auto caption = [&](const link::ListEntry& e) {
        return ImportNodeCaption(e, link::DataTypeName(texts, e.TypeCode(), deviceType), words);
    };
    // The newest node holding object number `low`, the root when there is none.
    const auto findByNumber = [&](std::uint16_t low) {
        // The search runs from the end, so it finds the most recently added node with that number;
        // index 0, the root, is never matched, so an unknown number places the entry under the
        // root.
        for (int i = Size() - 1; i > 0; --i) {
            if (nodes_[static_cast<std::size_t>(i)].entry.low == low) {
                return i;
            }
        }
        return 0;
    };

    if (protocol == 201 || protocol == 202) {
        std::vector<link::ListEntry> sorted;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (keep(i)) {
                sorted.push_back(entries[i]);
            }
        }
        // Sorting by the full parent value groups siblings, and stable_sort keeps list order among
        // entries with equal parent and date. A parent that this order places after its child is
        // not yet in the tree, so that child lands under the root.
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const link::ListEntry& a, const link::ListEntry& b) {
                             if (a.parent != b.parent) {
                                 return a.parent < b.parent;
                             }
                             return Newer(a.date, b.date);
                         });
        for (const link::ListEntry& e : sorted) {
            // Only the low 16 bits name the parent; 0 means the root.
            const auto low = static_cast<std::uint16_t>(e.parent & 0xFFFF);
            Add(low == 0 ? 0 : findByNumber(low), e, caption(e));
        }
    } else if (protocol == 108 || protocol == 109) {
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (!keep(i)) {
                continue;
            }
            const link::ListEntry& e = entries[i];
            // The parent field is a 1-based position in the whole list; 0, values out of range and
            // an entry pointing at itself all go to the root. The parent is then found by object
            // number among the nodes already added, so a parent that was left out or comes later
            // also leaves the entry under the root.
            const auto p = static_cast<std::size_t>(e.parent & 0xFFFF);
            int parent = 0;
            if (p >= 1 && p <= entries.size() && p - 1 != i) {
                parent = findByNumber(entries[p - 1].low);
            }
            Add(parent, e, caption(e));
        }
    } else {
        int current = 0;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (!keep(i)) {
                continue;
            }
            const link::ListEntry& e = entries[i];
            // A type 9 entry starts a new folder under the root; every other kept entry goes into
            // the latest folder, or into the root before the first folder, so folders do not nest
            // in this layout.
            if (e.TypeCode() == 9) {
                current = Add(0, e, caption(e));
            } else {
                Add(current, e, caption(e));
            }
        }
    }
}

void ImportTree::MarkRead(int index) {
    // at throws on an index out of range.
    ImportNode& n = nodes_.at(static_cast<std::size_t>(index));
    n.read = true;
    n.caption = ReadCaption(n.caption);
}

bool ImportTree::AnyRead() const {
    return std::any_of(nodes_.begin(), nodes_.end(), [](const ImportNode& n) { return n.read; });
}

void ImportTree::CollectReadable(int index, std::vector<int>& out) const {
    // Depth first in child order, so the read order follows the tree order; children that are
    // neither folders nor readable are passed over together with any nodes below them.
    for (const int child : Node(index).children) {
        const int t = Node(child).entry.TypeCode();
        if (link::IsFolderType(t)) {
            CollectReadable(child, out);
        } else if (link::IsReadableDataType(t)) {
            out.push_back(child);
        }
    }
}

int ImportTree::RunLength(int selected) const {
    if (selected < 0 || selected >= Size()) {
        return 0;
    }
    const ImportNode& n = Node(selected);
    // The root has no siblings and counts as one.
    if (n.parent < 0) {
        return 1;
    }
    const std::vector<int>& siblings = Node(n.parent).children;
    const auto at = std::find(siblings.begin(), siblings.end(), selected);
    // Counts the selected node and every sibling after it; a node missing from its parent's list
    // would give 0.
    return static_cast<int>(siblings.end() - at);
}

ReadPlan ImportTree::Plan(int selected, int limit) const {
    ReadPlan plan;
    if (selected < 0 || selected >= Size()) {
        return plan;
    }
    const ImportNode& n = Node(selected);
    const int t = n.entry.TypeCode();
    // Index 0 is read as a folder, whatever its type.
    if (selected == 0 || link::IsFolderType(t)) {
        plan.mode = ReadMode::kFolder;
        CollectReadable(selected, plan.nodes);
    } else if (link::IsReadableDataType(t)) {
        plan.mode = ReadMode::kRun;
        const std::vector<int>& siblings = Node(n.parent).children;
        auto at = std::find(siblings.begin(), siblings.end(), selected);
        // A limit below 1 is taken as 1, so a run always holds at least the selected object.
        for (; at != siblings.end() && static_cast<int>(plan.nodes.size()) < std::max(limit, 1); ++at) {
            plan.nodes.push_back(*at);
        }
    }
    for (const int i : plan.nodes) {
        plan.alreadyRead += Node(i).read ? 1 : 0;
    }
    // Also reached for a type that is neither a folder nor readable, and for a folder with nothing
    // readable below it.
    if (plan.nodes.empty()) {
        plan.mode = ReadMode::kNone;
    }
    return plan;
}

ReadPlan ImportTree::WithoutRead(const ReadPlan& plan, const ImportTree& tree) {
    ReadPlan out;
    out.mode = plan.mode;
    for (const int i : plan.nodes) {
        if (tree.Node(i).read) {
            // A run ends at the first object already read, even when unread ones follow it; a
            // folder read skips that object and goes on.
            if (plan.mode == ReadMode::kRun) {
                break;
            }
            continue;
        }
        out.nodes.push_back(i);
    }
    if (out.nodes.empty()) {
        out.mode = ReadMode::kNone;
    }
    return out;
}

std::filesystem::path ImportTree::TempFilePath(int index, const std::filesystem::path& workDir,
                                               const std::string& typeName) const {
    std::vector<std::string> folders;
    // Starts at the parent and stops before the root, collecting only ancestors of a folder type,
    // innermost first; the reversed walk below puts the outermost first.
    for (int p = Node(index).parent; p > 0; p = Node(p).parent) {
        if (link::IsFolderType(Node(p).entry.TypeCode())) {
            folders.push_back(SafePathComponent(Node(p).entry.name));
        }
    }
    std::filesystem::path path = workDir;
    for (auto it = folders.rbegin(); it != folders.rend(); ++it) {
        path /= *it;
    }
    const link::EntryDate& d = Node(index).entry.date;
    char stamp[64];
    // Example: shown number 5 gives "#005_" followed by the date and time digits; the whole file
    // name, type name included, then goes through SafePathComponent, so a separator in the type
    // name cannot add a directory.
    std::snprintf(stamp, sizeof stamp, "#%03u_%04d%02d%02d_%02d%02d%02d.msm", Node(index).entry.shownNumber,
                  d.year, d.month, d.day, d.hours, d.minutes, d.seconds);
    path /= SafePathComponent(typeName + stamp);
    return path;
}

}  // namespace velmar::ui
