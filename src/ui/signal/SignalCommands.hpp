#pragma once
// The commands a signal window takes: the numbered ones the toolbar and the keys send, and the copy commands
// of its system menu. The numbers are the ones the toolbar table and the windows have always exchanged, so
// they are kept; everybody names them through this enumeration. Qt-free, so the frame's toolbar rules and
// the window model share it.

#include <cstddef>

namespace velmar::ui {

enum class SignalCommand : int {
    kNone = 0,  // a toolbar button that sends no window command

    // Zoom.
    kScaleXMore = 1,
    kScaleXLess = 2,
    kScaleYMore = 3,
    kScaleYLess = 4,

    // The nine display switches, in the order of SignalWindowStatus::switches.
    kSingle = 5,
    kAverage = 6,
    kMinMax = 7,
    kMarkers = 8,
    kPowerBells = 9,
    kBellFill = 10,
    kLogX = 11,
    kLogY = 12,
    kPhaseDial = 13,

    // Navigation.
    kHome = 21,
    kPageLeft = 22,
    kLeft = 23,
    kRight = 24,
    kPageRight = 25,
    kEnd = 26,
    kCentreOnMaximum = 27,

    // The system menu of every signal window.
    kCopyAllSamples = 1139,
    kCopySamplesBetweenCursors = 1140,
    kCopyGraph = 1141,
};

inline constexpr std::size_t kSwitchCount = 9;

constexpr int NumberOf(SignalCommand command) {
    return static_cast<int>(command);
}

// The display switches 5 .. 13 (a switch carries the button's down state).
constexpr bool IsSwitch(SignalCommand command) {
    return NumberOf(command) >= NumberOf(SignalCommand::kSingle) &&
           NumberOf(command) <= NumberOf(SignalCommand::kPhaseDial);
}

// The three ways of drawing the curve (single value, average, minimum-maximum), of which one stays on.
constexpr bool IsDisplayMode(SignalCommand command) {
    return NumberOf(command) >= NumberOf(SignalCommand::kSingle) &&
           NumberOf(command) <= NumberOf(SignalCommand::kMinMax);
}

// Position of a switch in SignalWindowStatus::switches and DisplaySwitches::AsArray (0 .. 8).
constexpr std::size_t SwitchIndex(SignalCommand command) {
    return static_cast<std::size_t>(NumberOf(command) - NumberOf(SignalCommand::kSingle));
}

constexpr SignalCommand SwitchAt(std::size_t index) {
    return static_cast<SignalCommand>(NumberOf(SignalCommand::kSingle) + static_cast<int>(index));
}

// Zoom and switches: what every window takes at once while windows are synchronised.
constexpr bool GoesToSynchronisedWindows(SignalCommand command) {
    return NumberOf(command) >= NumberOf(SignalCommand::kScaleXMore) &&
           NumberOf(command) <= NumberOf(SignalCommand::kPhaseDial);
}

}  // namespace velmar::ui
