/*
 * Turns a route's records into a list of machines, each with the item indexes of its channels, and
 * checks that list before an exchange. The plan holds only indexes, so both checks look each
 * record up again in TRouteDBLevel when they run. Channel parameters are checked by passing them
 * through the panel (ShowPanel, then ReadPanel without defaults), so a channel passes here by the
 * same rules ReadPanel applies.
 */
#include "routes/RoutePlan.hpp"

#include <algorithm>

#include "common/StringTable.hpp"
#include "routes/NameCheck.hpp"
#include "routes/RouteDBLevel.hpp"
#include "routes/RouteTreeModel.hpp"
#include "routes/TextIds.hpp"

namespace velmar::routes {

namespace {

// The first `count` characters of UTF-8 text.
std::string CutToCharacters(std::string_view utf8, std::size_t count) {
    // Steps by the lead byte: below 0x80 one byte, 110xxxxx two, 1110xxxx three, 11110xxx four,
    // and any other byte one. For "aЖb" and a count of 2, 'a' moves i to 1 and the lead byte 0xD0
    // of 'Ж' moves it to 3, giving "aЖ".
    std::size_t i = 0;
    for (std::size_t chars = 0; i < utf8.size() && chars < count; ++chars) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        i += b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 1;
    }
    // A sequence cut off at the end of the text can push i past the size; the min keeps the cut
    // inside the text.
    return std::string(utf8.substr(0, std::min(i, utf8.size())));
}

}  // namespace

int RoutePlan::ChannelCount() const {
    int count = 0;
    for (const PlanMachine& machine : machines) {
        count += static_cast<int>(machine.channelIndexes.size());
    }
    return count;
}

RoutePlan BuildRoutePlan(TRouteDBLevel& route) {
    RoutePlan plan;
    // An unreadable route gives an empty plan, and the checks then report nothing.
    if (!route.LoadItems()) {
        return plan;
    }
    for (int m = 1; m <= route.MachineCount(); ++m) {
        PlanMachine machine;
        machine.itemIndex = route.MachineItemIndex(m);
        const int channels = route.ChannelCountAfter(machine.itemIndex);
        for (int n = 1; n <= channels; ++n) {
            machine.channelIndexes.push_back(route.ChannelItemIndex(machine.itemIndex, n));
        }
        plan.machines.push_back(std::move(machine));
    }
    return plan;
}

std::vector<std::string> UnsendableChannels(TRouteDBLevel& route, const RoutePlan& plan,
                                            Collector collector) {
    std::vector<std::string> problems;
    const CollectorInfo& info = CollectorOf(collector);
    for (const PlanMachine& machine : plan.machines) {
        const TRouteItem* machineItem = route.Items(machine.itemIndex);
        // Names go to the collector in its code page: a character it lacks would arrive as "?".
        if (machineItem != nullptr) {
            // Only the part of the name the collector keeps, cut to its name length, is checked.
            const std::string misfits =
                CollectorCodePageMisfits(collector, CutToCharacters(machineItem->itemName, info.nameLength));
            if (!misfits.empty()) {
                problems.push_back(
                    common::FormatText(text::kMachineNotInCollectorCodePage,
                                       {machineItem->itemName, CollectorCaption(collector), misfits}));
            }
        }
        for (int index : machine.channelIndexes) {
            const TRouteItem* channel = route.Items(index);
            // Every message names the machine, so without the machine's record its channels go
            // unchecked.
            if (machineItem == nullptr || channel == nullptr) {
                continue;
            }
            const std::string misfits =
                CollectorCodePageMisfits(collector, CutToCharacters(channel->itemName, info.nameLength));
            if (!misfits.empty()) {
                problems.push_back(common::FormatText(
                    text::kChannelNotInCollectorCodePage,
                    {machineItem->itemName, channel->itemName, CollectorCaption(collector), misfits}));
            }
            // The lists are filled from the record, so no default is taken. The frequencies pass
            // through 7-digit text and are then refused as ReadPanel refuses them.
            PanelInput panel = ShowPanel(channel->Parameters());
            const PanelReading reading = ReadPanel(panel, false);
            if (!reading.parameters) {
                problems.push_back(machineItem->itemName + " / " + channel->itemName + ": " + reading.error);
            } else if (info.int16Frequency && channel->fn > kInt16FrequencyLimit) {
                problems.push_back(common::FormatText(
                    text::kFrequencyTooHighFor,
                    {CollectorCaption(collector), FormatFrequency(channel->fn), channel->itemName,
                     machineItem->itemName, FormatFrequency(kInt16FrequencyLimit)}));
            }
        }
    }
    return problems;
}

std::vector<std::string> UnresolvedMachines(TRouteDBLevel& route, const RoutePlan& plan) {
    std::vector<std::string> problems;
    for (const PlanMachine& machine : plan.machines) {
        if (!IsArchiveMachine(route.FindArchiveLevel(machine.itemIndex))) {
            problems.push_back(
                common::FormatText(text::kMachineNotFiled, {route.Items(machine.itemIndex)->itemName}));
        }
    }
    return problems;
}

}  // namespace velmar::routes
