/*
 * Turns a node and its shown descendants into ArchiveTreeEntry values. DescribeTree first finds
 * the archive directory from the topmost path node above the start node. Describe then recurses,
 * reading each node's children before taking its own fields, and gives each path relative to that
 * directory. NodeKindWord names a node by testing its dynamic type in a fixed order.
 */
#include "archive/ArchiveTree.hpp"

#include <filesystem>

#include "archive/kinds/attached/NameSetDBLevel.hpp"
#include "archive/kinds/attached/PspDBLevel.hpp"
#include "archive/kinds/attached/RazgonVibegDBLevel.hpp"
#include "archive/kinds/measurement/NaprDBLevel.hpp"
#include "archive/kinds/measurement/PointDBLevel.hpp"
#include "archive/kinds/measurement/ZamerDBLevel.hpp"
#include "archive/kinds/plant/AgregatDBLevel.hpp"
#include "archive/kinds/plant/ProgDBLevel.hpp"
#include "archive/kinds/plant/StantionDBLevel.hpp"

namespace velmar::archive {

namespace fs = std::filesystem;

namespace {

// The archive directory: the path of the topmost path node.
fs::path ArchiveDirectory(const TDBLevel& node) {
    // The walk goes upward and overwrites top at each path node with a non-empty path, so the
    // highest one wins. A chain with no such node gives an empty path.
    fs::path top;
    for (const TDBLevel* n = &node; n != nullptr; n = n->Parent()) {
        if (const auto* pathNode = dynamic_cast<const TPathDBLevel*>(n);
            pathNode && !pathNode->GetPath().empty()) {
            top = pathNode->GetPath();
        }
    }
    return top;
}

std::string RelativePath(const TDBLevel& node, const fs::path& archive) {
    const auto* pathNode = dynamic_cast<const TPathDBLevel*>(&node);
    // Nodes that are not path nodes, or whose path is empty, get an empty path string.
    if (pathNode == nullptr || pathNode->GetPath().empty()) {
        return {};
    }
    // With no archive directory known, the node's own path is given whole, with "/" separators.
    if (archive.empty()) {
        return pathNode->GetPath().generic_string();
    }
    // Equal paths give "."; an empty result means no relative form exists, and then the full path
    // is used instead.
    const fs::path relative = pathNode->GetPath().lexically_relative(archive);
    return relative.empty() ? pathNode->GetPath().generic_string() : relative.generic_string();
}

ArchiveTreeEntry Describe(TDBLevel& node, const fs::path& archive, int depthLeft) {
    // Children first: reading them can change the node (a machine's state follows its measurements).
    std::vector<TDBLevel*> shown;
    // A negative depth never reaches zero, so the whole subtree is read; zero stops here and the
    // entry gets no children.
    if (depthLeft != 0) {
        // Only children whose flag word has kFlagShownInTree are kept, in the order the node hands
        // them out.
        for (TDBLevel* child = node.FirstChild(); child != nullptr; child = node.NextChild(1)) {
            if ((child->GetFlags() & kFlagShownInTree) != 0) {
                shown.push_back(child);
            }
        }
    }
    ArchiveTreeEntry entry;
    entry.level = node.GetLevelNumber();
    entry.kind = NodeKindWord(node);
    entry.name = node.GetName();
    entry.path = RelativePath(node, archive);
    entry.state = node.GetState();
    entry.enabled = node.IsEnabled();
    if (const auto* napr = dynamic_cast<const TNaprPreobrDBLevel*>(&node)) {
        entry.channel = napr->ChannelNumber();
    }
    for (TDBLevel* child : shown) {
        // A negative depth is passed down unchanged; a positive one loses one per level, e.g. 2
        // shows children and grandchildren.
        entry.children.push_back(Describe(*child, archive, depthLeft < 0 ? depthLeft : depthLeft - 1));
    }
    return entry;
}

}  // namespace

std::string NodeKindWord(const TDBLevel& node) {
    // The first matching test decides, so a node matching several types gets the earliest word. A
    // node whose level number is kLevelDerived counts as derived whatever its type.
    if (dynamic_cast<const TProgDBLevel*>(&node) != nullptr) {
        return "root";
    }
    if (dynamic_cast<const TStantionDBLevel*>(&node) != nullptr) {
        return "station";
    }
    if (dynamic_cast<const TAgregatDBLevel*>(&node) != nullptr) {
        return "machine";
    }
    if (dynamic_cast<const TZamerDBLevel*>(&node) != nullptr) {
        return "measurement";
    }
    if (dynamic_cast<const TPointDBLevel*>(&node) != nullptr) {
        return "point";
    }
    if (dynamic_cast<const TNaprDBLevel*>(&node) != nullptr) {
        return "direction";
    }
    if (dynamic_cast<const TNaprPreobrDBLevel*>(&node) != nullptr || node.GetLevelNumber() == kLevelDerived) {
        return "derived";
    }
    if (dynamic_cast<const TPspDBLevel*>(&node) != nullptr) {
        return "passport";
    }
    if (dynamic_cast<const TNameSetDBLevel*>(&node) != nullptr) {
        return "nameset";
    }
    if (dynamic_cast<const TRazgonVibegDBLevel*>(&node) != nullptr) {
        return "runup";
    }
    return "node";
}

ArchiveTreeEntry DescribeTree(TDBLevel& node, int maxDepth) {
    return Describe(node, ArchiveDirectory(node), maxDepth);
}

}  // namespace velmar::archive
