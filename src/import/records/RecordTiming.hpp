#pragma once
// The rules by which a record's moment and timing become the numbers a measurement file keeps. They are
// here, beside the record, so that every source and the distribution step agree on them.

#include <cstdint>

namespace velmar::import {

// A year as the record keeps it: four-digit years stay as they are (1969 is 1969, 2075 is 2075); a
// two-digit year that some instruments send pivots at 50 (24 → 2024, 69 → 1969), as dates read elsewhere do.
std::int16_t FullYear(int year);

// F max of a signal in Hz, round(1 / (step × 2.56)); 0 for a step that is 0, negative or not a number,
// saturated at the field's range, so that a damaged step never becomes an undefined conversion.
std::uint32_t SignalFMax(double xStep);

// dF max as stored (Hz × 1000), round(1000 / last abscissa); 0 when the last abscissa is 0 or not usable.
std::uint32_t SignalDfMax(double lastX);

}  // namespace velmar::import
