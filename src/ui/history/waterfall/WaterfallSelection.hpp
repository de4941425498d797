#pragma once
// The lists of the waterfall's selection dialog, without widgets: the measurements of the loaded machine
// (newest first), its points (or, with a name set, its named channels) and directions, each with a check
// mark, and the waterfall list built from the checked lines. The waterfall list survives loading another
// machine, so that it can mix machines.

#include <string>
#include <vector>

#include "ui/history/waterfall/WaterfallSource.hpp"

namespace velmar::archive {
class TAgregatDBLevel;
}

namespace velmar::ui {

struct CheckLine {
    std::string text;
    int value = 0;
    bool checked = true;
    archive::TZamerDBLevel* measurement = nullptr;  // measurement lines only
};

class WaterfallSelection {
  public:
    // Refills the three lists from `machine` (nothing when it is the machine already loaded). False when the
    // machine has no measurement.
    bool Load(archive::TAgregatDBLevel& machine);
    archive::TAgregatDBLevel* Machine() const noexcept { return machine_; }
    bool DirectionsShown() const noexcept { return directionsShown_; }

    std::vector<CheckLine>& Measurements() noexcept { return measurements_; }
    std::vector<CheckLine>& Points() noexcept { return points_; }
    std::vector<CheckLine>& Directions() noexcept { return directions_; }

    // "В каскад": for every checked point, every checked direction (one pass with a name set), every
    // checked measurement, an entry when the measurement has that channel. Equal entries may repeat.
    int Add();
    // "Убрать": removes the given rows (any order); returns the row to select afterwards, -1 when empty.
    int Remove(std::vector<int> rows);
    void RemoveAll() { entries_.clear(); }
    std::vector<WaterfallEntry>& Entries() noexcept { return entries_; }

  private:
    archive::TAgregatDBLevel* machine_ = nullptr;
    bool directionsShown_ = true;
    std::vector<CheckLine> measurements_;
    std::vector<CheckLine> points_;
    std::vector<CheckLine> directions_;
    std::vector<WaterfallEntry> entries_;
};

}  // namespace velmar::ui
