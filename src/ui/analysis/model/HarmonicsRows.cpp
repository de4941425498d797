/*
 * Turns a signal window's marker table into a fixed array of rows for the harmonics list, indexed
 * by marker entry; rows not filled stay uncoloured and blank.
 */
#include "ui/analysis/model/HarmonicsRows.hpp"

#include <cmath>
#include <string>

#include "common/codec/Numbers.hpp"

namespace velmar::ui {
namespace {

constexpr int kMainCursor = 1;
constexpr double kNoValue = 0.00001;

std::string PadLeft(std::string text, std::size_t width) {
    if (text.size() < width) {
        text.insert(0, width - text.size(), ' ');
    }
    return text;
}

}  // namespace

std::array<HarmonicsRow, kHarmonicsRows> HarmonicsRowsOf(const std::vector<SignalMarker>& markers,
                                                         bool show) {
    std::array<HarmonicsRow, kHarmonicsRows> rows{};
    if (!show) {
        return rows;
    }
    for (int e = 0; e < kHarmonicsRows && e < static_cast<int>(markers.size()); ++e) {
        const SignalMarker& m = markers[static_cast<std::size_t>(e)];
        // Entry 1 is the main cursor and is shown even when not visible; entry 0 and the harmonics
        // need to be visible.
        if (e != kMainCursor && !m.visible) {
            continue;
        }
        HarmonicsRow& row = rows[static_cast<std::size_t>(e)];
        row.coloured = true;
        row.red = m.red;
        row.green = m.green;
        row.blue = m.blue;
        row.cells[0] = m.label;
        row.cells[1] = PadLeft(common::FormatCompact(7, m.x), 7);
        // The negated test also drops a NaN value; entry 0 and the main cursor always show their
        // value.
        if (e > kMainCursor && !(m.value > kNoValue)) {
            continue;
        }
        row.cells[2] = PadLeft(common::FormatCompact(7, m.value), 7);
        // The range check keeps the result of lrint within a long.
        if (m.phase != 0 && std::isfinite(m.phase) && std::fabs(m.phase) < 1e9) {
            row.cells[3] = PadLeft(std::to_string(std::lrint(m.phase)), 5);
        }
    }
    return rows;
}

}  // namespace velmar::ui
