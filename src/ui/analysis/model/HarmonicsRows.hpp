#pragma once
// The rows of the harmonics list from a signal window's marker table: one row per marker entry with its
// colour, label, abscissa, value and phase, the way the list prints them.

#include <array>
#include <string>
#include <vector>

#include "ui/signal/SignalWindow.hpp"

namespace velmar::ui {

inline constexpr int kHarmonicsRows = 24;

struct HarmonicsRow {
    bool coloured = false;  // false: the indicator takes the window's background
    int red = 0;
    int green = 0;
    int blue = 0;
    std::array<std::string, 4> cells;  // label, X, Y, phase
};

// Row e for marker entry e. Nothing is shown unless `show` (frequency-domain data); then the main cursor
// always, the other entries while visible. Harmonic markers with a value of at most 0.00001 show no value
// and no phase; a phase of 0 is left out.
std::array<HarmonicsRow, kHarmonicsRows> HarmonicsRowsOf(const std::vector<SignalMarker>& markers, bool show);

}  // namespace velmar::ui
