/*
 * Holds a route as a tree of RouteNode, each owning its children through unique_ptr and pointing
 * back at its parent, and converts between that tree and the file's flat record list. LoadContent
 * rebuilds the tree from pre-order records by their child and sibling flags. Records and Bytes
 * flatten it again, taking the flags from the tree and the item names from the captions, so the
 * flags held in records are not kept current while editing. AddMachine, Apply and Remove change
 * the tree, SaveProblem decides whether it may be saved, and Write stores it.
 */
#include "routes/RouteTreeModel.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

#include "archive/kinds/PathDBLevel.hpp"
#include "common/StringTable.hpp"
#include "common/TextIds.hpp"
#include "common/UiPort.hpp"
#include "common/codec/Codepage.hpp"
#include "common/codec/DayCount.hpp"
#include "common/io/FileGateway.hpp"
#include "routes/RouteDBLevel.hpp"
#include "routes/RouteFile.hpp"
#include "routes/TextIds.hpp"

namespace velmar::routes {

namespace fs = std::filesystem;
using archive::TDBLevel;

namespace {

constexpr RouteParameters kNewChannel{};

// "12,5" becomes 12.5. A text that from_chars does not consume in full counts as 0: "", "12 Hz",
// "+5". "inf" and "nan" parse but are not finite and also give 0. "-5" stays -5 for ReadPanel to
// refuse.
double ParseFrequency(std::string_view text) {
    std::string value = common::TrimSpaces(text);
    std::replace(value.begin(), value.end(), ',', '.');
    double result = 0;
    const char* end = value.data() + value.size();
    const auto [ptr, ec] = std::from_chars(value.data(), end, result);
    if (ec != std::errc() || ptr != end || !std::isfinite(result)) {
        return 0;
    }
    return result;
}

// Each record is pushed before its children, which gives the pre-order that LoadContent reads. A
// child without a record is left out together with everything below it.
void CollectRecords(const RouteNode& node, std::vector<TRouteItem>& out) {
    for (std::size_t i = 0; i < node.children.size(); ++i) {
        const RouteNode& child = *node.children[i];
        if (!child.item) {
            continue;
        }
        TRouteItem item = *child.item;
        item.itemName = CutToShortString(child.caption);
        item.hasNext = i + 1 < node.children.size() ? 1 : 0;
        item.hasChildren = child.children.empty() ? 0 : 1;
        out.push_back(std::move(item));
        CollectRecords(child, out);
    }
}

void ApplyBelow(RouteNode& node, const RouteParameters& parameters) {
    for (auto& child : node.children) {
        if (child->item) {
            child->item->SetParameters(parameters);
        }
        ApplyBelow(*child, parameters);
    }
}

// The returned reference stays valid as more siblings are added: the vector holds pointers, and
// moving them on growth does not move the nodes.
RouteNode& Append(RouteNode& parent, TRouteItem item) {
    auto node = std::make_unique<RouteNode>();
    node->caption = item.itemName;
    node->item = std::move(item);
    node->parent = &parent;
    parent.children.push_back(std::move(node));
    return *parent.children.back();
}

}  // namespace

PanelReading ReadPanel(const PanelInput& input, bool withDefaults) {
    const auto fail = [](std::string text) { return PanelReading{std::nullopt, std::move(text)}; };
    RouteParameters p;
    p.kind = input.kind.value_or(withDefaults ? kNewChannel.kind : 0);
    p.quantity = input.quantity.value_or(withDefaults ? kNewChannel.quantity : 0);
    p.averages = input.averages.value_or(withDefaults ? kNewChannel.averages : 0);
    p.tacho = input.tacho;

    // The count must be a whole number and nothing else. "800" is read, but "8e2" and "800.5" stop
    // before the end, and a value beyond int32 fails as out of range; each gives kLinesNotWhole.
    // Without defaults, an empty text is refused here too.
    const std::string lines = common::TrimSpaces(input.lines);
    if (lines.empty() && withDefaults) {
        p.lines = kNewChannel.lines;
    } else {
        const char* end = lines.data() + lines.size();
        const auto [ptr, ec] = std::from_chars(lines.data(), end, p.lines);
        if (lines.empty() || ec != std::errc() || ptr != end) {
            return fail(common::FormatText(text::kLinesNotWhole, {lines}));
        }
    }
    const std::string f0 = common::TrimSpaces(input.f0);
    const std::string fn = common::TrimSpaces(input.fn);
    // Without defaults an empty text goes to ParseFrequency and becomes 0. An empty upper
    // frequency is then refused below, and an empty lower one means 0 Hz.
    p.f0 = f0.empty() && withDefaults ? kNewChannel.f0 : ParseFrequency(f0);
    p.fn = fn.empty() && withDefaults ? kNewChannel.fn : ParseFrequency(fn);

    // Only the first failing rule is reported. A line count of "0" parses and fails here; f0 "5"
    // with fn "5" passes the three checks before and fails as an empty band.
    if (p.lines <= 0) {
        return fail(common::LoadText(text::kLinesNotPositive));
    }
    if (p.fn <= 0) {
        return fail(common::LoadText(text::kUpperFrequencyNotPositive));
    }
    if (p.f0 < 0) {
        return fail(common::LoadText(text::kLowerFrequencyNegative));
    }
    if (p.f0 >= p.fn) {
        return fail(common::LoadText(text::kFrequencyRangeEmpty));
    }
    return PanelReading{p, {}};
}

std::string FormatFrequency(double hz) {
    char buffer[32];
    // Gives 7 significant digits in the shorter of fixed and exponent form: 1000 gives "1000", 0.5
    // gives "0.5", 12345678 gives "1.234568e+07".
    const auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, hz, std::chars_format::general, 7);
    return ec == std::errc() ? std::string(buffer, ptr) : std::string("0");
}

PanelInput ShowPanel(const RouteParameters& parameters) {
    PanelInput panel;
    panel.kind = parameters.kind;
    panel.quantity = parameters.quantity;
    panel.lines = std::to_string(parameters.lines);
    panel.f0 = FormatFrequency(parameters.f0);
    panel.fn = FormatFrequency(parameters.fn);
    panel.averages = parameters.averages;
    panel.tacho = parameters.tacho;
    return panel;
}

const RouteNode* MachineNodeOf(const RouteNode& node) {
    // The walk starts at the node itself, so a machine's node returns itself. The root has no
    // record and no parent, so the walk ends there with none.
    for (const RouteNode* at = &node; at != nullptr; at = at->parent) {
        if (at->item && at->item->level == kRouteLevelMachine) {
            return at;
        }
    }
    return nullptr;
}

RouteTreeModel::RouteTreeModel(archive::TPathDBLevel* station, fs::path file, common::UiPort* ui)
    : station_(station), file_(std::move(file)), ui_(ui) {
    root_.caption = common::LoadText(text::kRouteRoot);
    root_.expanded = true;
}

bool RouteTreeModel::Load() {
    // The tree and the name are cleared before anything is read, so every failure leaves them
    // empty. Only RouteFileError becomes false; other exceptions pass on.
    root_.children.clear();
    name_.clear();
    if (file_.empty()) {
        return false;
    }
    try {
        LoadContent(ReadRouteFile(file_));
    } catch (const RouteFileError&) {
        return false;
    }
    return true;
}

void RouteTreeModel::LoadContent(RouteFileContent content) {
    root_.children.clear();
    name_ = content.header.name;
    // The records are the tree in pre-order: a record's children follow it when it says it has some, and a
    // level ends with the record that has no next sibling. Read without recursion, so that a damaged file
    // that claims children again and again cannot exhaust the stack.
    std::vector<RouteNode*> parents{&root_};
    for (TRouteItem& item : content.items) {
        // The flags are taken before Append moves the record into the node.
        const bool hasChildren = item.hasChildren != 0;
        const bool hasNext = item.hasNext != 0;
        RouteNode& node = Append(*parents.back(), std::move(item));
        if (hasChildren) {
            // parents holds the root too, so its size equals the depth of the node just added.
            // Nodes down to depth 8 are kept; a node at depth 8 that claims children ends reading,
            // and the records after it are dropped.
            if (static_cast<int>(parents.size()) >= kMaxRouteDepth) {
                break;
            }
            parents.push_back(&node);
            continue;
        }
        if (hasNext) {
            continue;
        }
        // This level is complete; so is every enclosing one whose node had no next sibling.
        bool done = false;
        // For example, a channel with no next sibling under a machine that has one pops the
        // machine and breaks, so the next record becomes the machine's sibling. Reaching the root,
        // which is never popped, means the whole tree is read, and any records left are ignored.
        for (;;) {
            if (parents.size() == 1) {
                done = true;
                break;
            }
            RouteNode* finished = parents.back();
            parents.pop_back();
            if (finished->item->hasNext != 0) {
                break;
            }
        }
        if (done) {
            break;
        }
    }
}

const TRouteItem* RouteTreeModel::ShownChannel(const RouteNode& node) {
    // Only first children are followed. A machine whose first child is a channel shows that
    // channel; a node with no channel on that path shows none.
    for (const RouteNode* at = &node; at != nullptr;
         at = at->children.empty() ? nullptr : at->children.front().get()) {
        if (at->item && at->item->level >= kRouteLevelChannel) {
            return &*at->item;
        }
    }
    return nullptr;
}

RouteNode* RouteTreeModel::AddMachine(TDBLevel& machine, const RouteParameters& parameters) {
    if (station_ == nullptr || !IsArchiveMachine(&machine)) {
        return nullptr;
    }
    std::vector<TDBLevel*> chain;
    TDBLevel* at = &machine;
    // The chain leaves out the station itself. Nothing is added until the walk has reached the
    // station, so a machine of another station leaves the tree unchanged.
    while (at != nullptr && at != station_) {
        chain.push_back(at);
        at = at->Parent();
    }
    if (at == nullptr) {
        return nullptr;
    }
    std::reverse(chain.begin(), chain.end());

    TRouteItem model;
    model.SetParameters(parameters);
    // Each call starts a new chain under the root; station nodes that an earlier call added are
    // not reused.
    RouteNode* parent = &root_;
    for (TDBLevel* level : chain) {
        TRouteItem item = model;
        item.itemName = CutToShortString(level->GetLevelName(0));
        item.objectName = item.itemName;
        item.level = static_cast<std::uint8_t>(level->GetLevelNumber());
        for (int n = 0; n < 3; ++n) {
            item.stations[static_cast<std::size_t>(n)] = CutToShortString(level->GetLevelName(n + 2));
        }
        item.machine = CutToShortString(level->GetLevelName(archive::kLevelMachine));
        parent = &Append(*parent, std::move(item));
        parent->expanded = true;
    }
    RouteNode& machineNode = *parent;
    // Channels are numbered from 1. A channel whose info cannot be read, or that is only a point,
    // gets no record. Each channel record copies the machine's record, so it carries the same
    // station names, machine name and parameters, with its own number, name and level 10.
    for (int c = 1; c <= machine.GetChannelCount(); ++c) {
        archive::ChannelInfo info;
        if (!machine.GetChannelInfo(c, info) || info.pointOnly) {
            continue;
        }
        TRouteItem item = *machineNode.item;
        item.channel = c;
        item.itemName = CutToShortString(machine.GetChannelName(c, 14));
        item.objectName = item.itemName;
        item.level = kRouteLevelChannel;
        Append(machineNode, std::move(item));
    }
    return &machineNode;
}

void RouteTreeModel::Remove(RouteNode& node) {
    // The root cannot be removed. Erasing the unique_ptr destroys the node and its whole subtree,
    // so `node` and any pointer into it are invalid afterwards.
    if (!node.item || node.parent == nullptr) {
        return;
    }
    auto& siblings = node.parent->children;
    siblings.erase(
        std::remove_if(siblings.begin(), siblings.end(),
                       [&node](const std::unique_ptr<RouteNode>& each) { return each.get() == &node; }),
        siblings.end());
}

void RouteTreeModel::Apply(RouteNode& node, std::string_view itemName, const RouteParameters& parameters) {
    // When applied to the root, which has no record, the name is ignored, but every record of the
    // route gets the parameters through ApplyBelow.
    if (node.item) {
        const std::string name = CutToShortString(common::TrimSpaces(itemName));
        if (!name.empty()) {
            node.caption = name;
            node.item->itemName = name;
        }
        node.item->SetParameters(parameters);
    }
    ApplyBelow(node, parameters);
}

std::vector<TRouteItem> RouteTreeModel::Records() const {
    std::vector<TRouteItem> records;
    CollectRecords(root_, records);
    return records;
}

std::string RouteTreeModel::Bytes() const {
    const std::vector<TRouteItem> records = Records();
    return EncodeRouteFile(common::TrimSpaces(name_), records);
}

std::string RouteTreeModel::SaveProblem() const {
    const std::string name = common::TrimSpaces(name_);
    if (name.empty()) {
        return common::LoadText(text::kRouteNameEmpty);
    }
    std::string misfits = common::Cp1251Misfits(name);
    // Only the first source of misfits is reported: the name if it has any, otherwise the first
    // record in file order that has any.
    for (const TRouteItem& record : Records()) {
        if (misfits.empty()) {
            misfits = common::Cp1251Misfits(record.itemName);
        }
    }
    if (!misfits.empty()) {
        return common::FormatText(common::text::kCharactersNotInCp1251, {misfits});
    }
    return {};
}

void RouteTreeModel::Report(int textId) const {
    if (ui_ != nullptr) {
        ui_->MessageDialog(common::LoadText(textId), common::DialogType::Error, common::kButtonOk);
    }
}

bool RouteTreeModel::Write(double moment) {
    const std::string bytes = Bytes();
    if (file_.empty()) {
        const fs::path target =
            station_ != nullptr ? station_->MakeMeasurementFileName('R', moment) : fs::path();
        if (target.empty()) {
            Report(text::kRouteFileNotCreated);
            return false;
        }
        try {
            common::WriteNewFileAtomic(target, bytes);
        } catch (const std::system_error&) {
            Report(text::kRouteWriteFailed);
            return false;
        }
        // file_ is set only after the new file has been written. After a failed first save the
        // route stays new, and the next Write chooses a name again; after a successful one, later
        // saves replace this file.
        file_ = target;
        return true;
    }
    try {
        common::ReplaceFileAtomic(file_, bytes);
    } catch (const std::system_error&) {
        Report(text::kRouteWriteFailed);
        return false;
    }
    return true;
}

bool RouteTreeModel::Write() {
    return Write(common::EncodeDayCount(common::LocalNow()));
}

}  // namespace velmar::routes
