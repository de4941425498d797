#pragma once
// What a signal window's picture says and what it copies: the status line, the caption, the range labels and
// grid ticks of the margins, and the samples as clipboard text. These only read the model: every rule about
// what is shown (ranges, cursors, dB levels) stays with SignalWindowModel, and a new text never changes it.
// Numbers are written without the process locale; clipboard samples keep full precision.

#include <string>
#include <vector>

#include "ui/signal/SignalWindowModel.hpp"

namespace velmar::ui {

struct AxisTick {
    double value = 0;  // axis coordinate (dB level on a logarithmic Y axis, abscissa on X)
    int pixel = 0;
    bool labelled = false;
    std::string label;
};

// A text of the status line or the margins: where (top left), in which colour, what.
struct PlacedText {
    int x = 0;
    int y = 0;
    Rgb colour;
    std::string text;
};

struct ClipboardText {
    std::string text;
    int lines = 0;
};

std::string AbscissaUnit(const SignalWindowModel& model);
// "dB" where the model shows values as dB levels, else the quantity's unit.
std::string ValueUnit(const SignalWindowModel& model);
// Grid ticks of the visible ranges; only those with room for their label carry one.
std::vector<AxisTick> XTicks(const SignalWindowModel& model);
std::vector<AxisTick> YTicks(const SignalWindowModel& model);
// The four range limits written in the margins.
std::vector<PlacedText> RangeLabels(const SignalWindowModel& model);
std::vector<PlacedText> StatusTexts(const SignalWindowModel& model);
// The caption: the description (long or short for the plot's width) and the RMS value in brackets.
std::string Caption(const SignalWindowModel& model, const std::string& longDescription,
                    const std::string& shortDescription);
// The samples of all points, or of the points between the cursors, as text for the clipboard: every number
// the shortest text that reads back to the same double, "." replaced by `decimalSeparator`.
ClipboardText SamplesText(const SignalWindowModel& model, bool betweenCursors, char decimalSeparator);

}  // namespace velmar::ui
