#pragma once
// Numbers in a column of fixed width: the integer part is never cut, the decimals are cut (not rounded) to
// what fits, and a number whose integer part does not fit shows as asterisks, so that a column of band
// values never shows a misleading shorter number.

#include <string>

namespace velmar::ui {

// `width` characters for `value` (fewer only when the whole text is shorter): the fixed-point text with 20
// decimals cut to `width`; a blank in front when the integer part fills the width exactly; `width`
// asterisks when the integer part is wider, and also for NaN and infinities. Empty for a width below 1.
std::string FormatFixedWidth(int width, double value);

}  // namespace velmar::ui
