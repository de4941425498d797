/*
 * Keeps the selection dialog's lists and the waterfall list built from them. Load fills the
 * measurement, point and direction lists from one machine; the caller then toggles their check
 * marks through the returned references. Add appends an entry for each checked combination whose
 * measurement holds the channel, and Remove and RemoveAll shrink the list. Load never touches
 * entries_, so Add after loading a second machine appends to entries from the first.
 */
#include "ui/history/waterfall/WaterfallSelection.hpp"

#include <algorithm>

#include "archive/kinds/measurement/ZamerDBLevel.hpp"
#include "archive/kinds/plant/AgregatDBLevel.hpp"
#include "common/ExpertSystem.hpp"

namespace velmar::ui {

bool WaterfallSelection::Load(archive::TAgregatDBLevel& machine) {
    // Reloading the same machine keeps the lists as they are, so the user's check marks survive.
    if (&machine == machine_) {
        return !measurements_.empty();
    }
    machine_ = &machine;
    measurements_.clear();
    points_.clear();
    directions_.clear();
    // Children must be loaded before ChildCount and ChildAt are read.
    machine.EnsureChildren();
    // Newest first: the machine keeps its measurements oldest first.
    for (int i = machine.ChildCount() - 1; i >= 0; --i) {
        // Children of any other kind are skipped.
        if (auto* m = dynamic_cast<archive::TZamerDBLevel*>(machine.ChildAt(i))) {
            measurements_.push_back(CheckLine{m->GetLevelName(archive::kLevelMeasurement), 0, true, m});
        }
    }
    // With a name set, each point line is a named channel, its value the channel number, and there
    // are no direction lines; channels with an empty name are left out.
    if (machine.NameSet() != nullptr) {
        directionsShown_ = false;
        for (int c = 1; c <= machine.GetChannelCount(); ++c) {
            const std::string name = machine.GetChannelName(c, 13);
            if (!name.empty()) {
                points_.push_back(CheckLine{name, c, true, nullptr});
            }
        }
    } else {
        directionsShown_ = true;
        for (int p = 1; p <= machine.PointCount(); ++p) {
            points_.push_back(CheckLine{machine.GetPointDirectionName(p, 0, 9), p, true, nullptr});
        }
        for (int d = 1; d <= machine.DirectionCount(); ++d) {
            directions_.push_back(CheckLine{machine.GetPointDirectionName(0, d, 11), d, true, nullptr});
        }
    }
    return !measurements_.empty();
}

int WaterfallSelection::Add() {
    if (machine_ == nullptr) {
        return 0;
    }
    int added = 0;
    // Stands in for the missing direction list, so that the loop runs once for each point.
    const std::vector<CheckLine> single{CheckLine{"", 0, true, nullptr}};
    const std::vector<CheckLine>& directions = directionsShown_ ? directions_ : single;
    for (const CheckLine& point : points_) {
        if (!point.checked) {
            continue;
        }
        for (const CheckLine& direction : directions) {
            if (!direction.checked) {
                continue;
            }
            // Without directions the point's value is already the channel number.
            const int channel =
                directionsShown_ ? machine_->GetChannelNumber(point.value, direction.value) : point.value;
            for (const CheckLine& m : measurements_) {
                if (!m.checked || m.measurement == nullptr ||
                    m.measurement->FindChannel(channel) == nullptr) {
                    continue;
                }
                std::string text = m.text + "  " + point.text;
                if (directionsShown_) {
                    // Cut by characters: a cut through a Cyrillic letter would leave half of it behind.
                    text += "  " + common::Utf8Prefix(direction.text, 60);
                }
                entries_.push_back(WaterfallEntry{m.measurement, channel, std::move(text)});
                ++added;
            }
        }
    }
    return added;
}

int WaterfallSelection::Remove(std::vector<int> rows) {
    // Sorting and dropping duplicates lets the erase loop run from the back, so that each erase
    // leaves the smaller indexes still to be erased in place; rows out of range are ignored.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    const int previous = rows.empty() ? 0 : rows.front();
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        if (*it >= 0 && *it < static_cast<int>(entries_.size())) {
            entries_.erase(entries_.begin() + *it);
        }
    }
    if (entries_.empty()) {
        return -1;
    }
    // The row after the first removed one moves into its index. Example: five entries, rows {3, 1,
    // 3} become {1, 3}, three remain, and row 1 is returned; with rows {3, 4} three remain and 3
    // is not below 3, so row 0 is returned.
    return previous < static_cast<int>(entries_.size()) ? previous : 0;
}

}  // namespace velmar::ui
