/*
 * Holds the browser's decisions about archive nodes that need no widget: the text and numbering of
 * items, the name path used to find the selection again, the default command, marks, the nodes a
 * view opens, hints, and which folders a refresh re-reads. Walks that only inspect marks use
 * ChildCount and ChildAt. Walks that collect viewable nodes use the LastChild and NextChild(-1)
 * iteration, which the header says reads unloaded children. Reading errors end in empty results:
 * NodeHint catches exceptions and returns an empty hint.
 */
#include "ui/browser/BrowserLogic.hpp"

#include <algorithm>
#include <functional>
#include <system_error>

#include "archive/files/ZamerFile.hpp"
#include "archive/kinds/PathDBLevel.hpp"
#include "archive/kinds/measurement/ZamerDBLevel.hpp"
#include "common/codec/Codepage.hpp"
#include "common/io/FileGateway.hpp"
#include "common/io/Paths.hpp"
#include "ui/browser/MenuManager.hpp"

namespace velmar::ui {

using archive::TDBLevel;

namespace {

// A long note can be long; a hint shows its beginning.
constexpr std::size_t kMaxHintBytes = 4096;

// The text is cut at the first NUL and then to kMaxHintBytes before conversion; CP1251 uses one
// byte per character, so neither cut splits a character.
std::string FromCp1251UpToNul(std::string_view bytes) {
    const std::size_t nul = bytes.find('\0');
    if (nul != std::string_view::npos) {
        bytes = bytes.substr(0, nul);
    }
    if (bytes.size() > kMaxHintBytes) {
        bytes = bytes.substr(0, kMaxHintBytes);
    }
    return common::Cp1251ToUtf8(bytes);
}

// CRLF or LF lines joined by "\n", without trailing empty lines.
std::string JoinLines(const std::string& text) {
    // Every carriage return is dropped, lone ones too, and then the trailing newlines go:
    // "a\r\nb\r\n\r\n" becomes "a\nb".
    std::string joined;
    joined.reserve(text.size());
    for (char c : text) {
        if (c != '\r') {
            joined.push_back(c);
        }
    }
    while (!joined.empty() && joined.back() == '\n') {
        joined.pop_back();
    }
    return joined;
}

template <typename Visit>
void ForEachLoaded(TDBLevel& node, Visit&& visit) {
    // Visits the node before its children, then each non-null ChildAt entry in index order, depth
    // first.
    visit(node);
    for (int i = 0; i < node.ChildCount(); ++i) {
        if (TDBLevel* child = node.ChildAt(i)) {
            ForEachLoaded(*child, visit);
        }
    }
}

// Children through the filtered iteration, last first; reads them when they are not loaded yet.
std::vector<TDBLevel*> ChildrenLastFirst(TDBLevel& node) {
    std::vector<TDBLevel*> children;
    // The whole list is gathered before the caller visits any child.
    for (TDBLevel* child = node.LastChild(); child != nullptr; child = node.NextChild(-1)) {
        children.push_back(child);
    }
    return children;
}

void TakeSubtree(TDBLevel& node, std::vector<TDBLevel*>& out) {
    // A node without the viewable flag is not taken, but its subtree is still walked. Each node
    // comes before its children, and the children go last to first.
    if ((node.GetFlags() & archive::kFlagViewable) != 0) {
        out.push_back(&node);
    }
    for (TDBLevel* child : ChildrenLastFirst(node)) {
        TakeSubtree(*child, out);
    }
}

void TakeMarked(TDBLevel& node, std::vector<TDBLevel*>& out) {
    // A marked node takes its whole subtree, unmarked descendants included, and no deeper marks
    // are looked for.
    if (node.IsMarked()) {
        TakeSubtree(node, out);
        return;
    }
    // Marks live only on nodes the user has seen: an unread branch holds none.
    if (!node.ChildrenLoaded()) {
        return;
    }
    std::vector<TDBLevel*> children;
    for (int i = node.ChildCount() - 1; i >= 0; --i) {
        if (TDBLevel* child = node.ChildAt(i)) {
            children.push_back(child);
        }
    }
    for (TDBLevel* child : children) {
        TakeMarked(*child, out);
    }
}

}  // namespace

bool IsNumberedMeasurement(const TDBLevel& node) {
    return node.GetLevelNumber() == archive::kLevelMeasurement &&
           node.GetLevelKind() == archive::kLevelKindPlain;
}

std::string BrowserItemText(const TDBLevel& node, int measurementNumber) {
    // For example, measurement "A" numbered 3 reads "  A  №3"; other nodes ignore the number.
    std::string text = "  " + node.GetName();
    if (IsNumberedMeasurement(node)) {
        text += "  №" + std::to_string(measurementNumber);
    }
    return text;
}

bool IsShownInTree(const TDBLevel& node) {
    return (node.GetFlags() & archive::kFlagShownInTree) != 0;
}

std::vector<std::string> NamePath(const TDBLevel* node, std::size_t maxDepth) {
    std::vector<std::string> names;
    for (const TDBLevel* at = node; at != nullptr; at = at->Parent()) {
        names.push_back(at->GetName());
    }
    // The names are gathered leaf first and then reversed, so cutting to maxDepth keeps the root
    // side: a 14-deep node keeps its 12 outermost names. A null node gives an empty path.
    std::reverse(names.begin(), names.end());
    if (names.size() > maxDepth) {
        names.resize(maxDepth);
    }
    return names;
}

int DefaultCommandOf(const TDBLevel& node, const std::vector<archive::MenuCommand>& visible) {
    // Levels numbered below the measurement level (stations, machines, the root) have no default
    // command.
    if (node.GetLevelNumber() < archive::kLevelMeasurement) {
        return 0;
    }
    const auto offers = [&visible](int command) {
        return std::any_of(visible.begin(), visible.end(),
                           [command](const archive::MenuCommand& entry) { return entry.command == command; });
    };
    // A route has no signals of its own; what a user opens it for is the download of its measurements.
    if (offers(archive::kCommandRouteDownload)) {
        return archive::kCommandRouteDownload;
    }
    // Route download wins when both commands are offered; with neither, 0 means nothing is run.
    return offers(kCommandViewSignals) ? kCommandViewSignals : 0;
}

bool AnyMarked(const TDBLevel& root) {
    if (root.IsMarked()) {
        return true;
    }
    for (int i = 0; i < root.ChildCount(); ++i) {
        const TDBLevel* child = root.ChildAt(i);
        if (child != nullptr && AnyMarked(*child)) {
            return true;
        }
    }
    return false;
}

void ClearMarks(TDBLevel& root) {
    ForEachLoaded(root, [](TDBLevel& node) { node.SetMarked(false); });
}

ViewWalk CollectViewNodes(TDBLevel& root, TDBLevel* selected) {
    ViewWalk walk;
    // Marks win over the selection; with no marks and no selection the walk is empty and fromMarks
    // stays false.
    if (AnyMarked(root)) {
        walk.fromMarks = true;
        TakeMarked(root, walk.nodes);
    } else if (selected != nullptr) {
        TakeSubtree(*selected, walk.nodes);
    }
    return walk;
}

std::vector<TDBLevel*> ViewableSubtree(TDBLevel& node) {
    std::vector<TDBLevel*> nodes;
    TakeSubtree(node, nodes);
    return nodes;
}

std::string NodeHint(TDBLevel& node) {
    try {
        if (auto* measurement = dynamic_cast<archive::TZamerDBLevel*>(&node)) {
            // Only the first kMaxHintBytes of the long note count, cut at its first NUL, and it is
            // appended after a line break only when some text remains.
            archive::TZamerFile file = archive::TZamerFile::OpenFile(measurement->GetPath());
            file.Hold();
            std::string hint = file.GetDescription().Comment();
            if (std::optional<std::vector<std::uint8_t>> note = file.ReadBlock(archive::kBlockLongNote)) {
                const std::string text = JoinLines(FromCp1251UpToNul(
                    std::string_view(reinterpret_cast<const char*>(note->data()), note->size())));
                if (!text.empty()) {
                    hint += "\n" + text;
                }
            }
            return hint;
        }
        const int level = node.GetLevelNumber();
        // Levels from the first station through the machine read lnotes.txt, its name matched
        // without regard to case, from their own directory; a node with no path gives no hint.
        if (level >= archive::kLevelFirstStation && level <= archive::kLevelMachine) {
            const auto* pathNode = dynamic_cast<const archive::TPathDBLevel*>(&node);
            if (pathNode == nullptr || pathNode->GetPath().empty()) {
                return {};
            }
            const std::optional<std::filesystem::path> notes =
                common::FindEntryNoCase(pathNode->GetPath(), "lnotes.txt");
            if (!notes) {
                return {};
            }
            // Read on every hover: only as much as the hint shows, and only from a regular file, so that
            // neither a note of gigabytes nor a FIFO under that name can hold the window.
            const common::RegularFile file = common::RegularFile::Open(*notes);
            const std::optional<std::string> bytes = file.ReadPrefix(kMaxHintBytes);
            if (!bytes) {
                return {};
            }
            return JoinLines(FromCp1251UpToNul(*bytes));
        }
    } catch (const std::exception&) {
        // A hint is a courtesy: a file that cannot be read gives none.
    }
    return {};
}

TDBLevel* RereadTarget(TDBLevel& node) {
    // Walks up from the node to the first level numbered at or above the machine (level number at
    // most kLevelMachine); null when no ancestor qualifies.
    for (TDBLevel* n = &node; n != nullptr; n = n->Parent()) {
        if (n->GetLevelNumber() <= archive::kLevelMachine) {
            return n;
        }
    }
    return nullptr;
}

bool RereadFolder(TDBLevel& node) {
    // The child's result is evaluated before changed, so every loaded folder is re-read even after
    // an earlier one already reported a change.
    bool changed = node.RereadChildren();
    for (int i = 0; i < node.ChildCount(); ++i) {
        TDBLevel* child = node.ChildAt(i);
        // Only folders whose children are loaded are descended, so unopened branches are not read
        // from the disk.
        if (child != nullptr && child->ChildrenLoaded() &&
            child->GetLevelNumber() <= archive::kLevelMachine) {
            changed = RereadFolder(*child) || changed;
        }
    }
    return changed;
}

}  // namespace velmar::ui
