/*
 * Stores a window's normal frame and its state as five integer keys in an INI section and brings
 * them back, then adjusts a stored placement to the screen it is about to be shown on. Reading
 * gives nothing unless all four frame keys are present, and only bounds the numbers to ±1,000,000,
 * so a read placement still needs FitPlacement before use. Writing stores the enum's underlying
 * value, which is exactly the number the read switch expects.
 */
#include "ui/kit/WindowPlacement.hpp"

#include <algorithm>
#include <climits>

#include "common/io/IniFile.hpp"

namespace velmar::ui {

namespace {

// Used as the default for every frame key so an absent key can be told apart from any real
// coordinate; a key actually stored as LONG_MIN reads as absent too.
constexpr long kMissing = LONG_MIN;

}  // namespace

std::optional<WindowPlacement> ReadWindowPlacement(const common::IniFile& ini, std::string_view section) {
    const long left = ini.ReadInteger(section, "Left", kMissing);
    const long top = ini.ReadInteger(section, "Top", kMissing);
    const long width = ini.ReadInteger(section, "Width", kMissing);
    const long height = ini.ReadInteger(section, "Height", kMissing);
    if (left == kMissing || top == kMissing || width == kMissing || height == kMissing) {
        return std::nullopt;
    }
    // Bounds the value before narrowing long to int, so a value such as 5000000000 becomes 1000000
    // instead of overflowing the int.
    const auto clampInt = [](long value) {
        return static_cast<int>(std::clamp<long>(value, -1'000'000, 1'000'000));
    };
    WindowPlacement placement;
    placement.normal = {clampInt(left), clampInt(top), clampInt(width), clampInt(height)};
    // An absent State key reads as 0 and so as Normal; any number other than 1 or 2, for example
    // 7, also falls to Normal.
    switch (ini.ReadInteger(section, "State", 0)) {
        case 1:
            placement.state = PlacementState::Maximized;
            break;
        case 2:
            placement.state = PlacementState::Minimized;
            break;
        default:
            placement.state = PlacementState::Normal;
            break;
    }
    return placement;
}

void WriteWindowPlacement(common::IniFile& ini, std::string_view section, const WindowPlacement& placement) {
    ini.WriteInteger(section, "Left", placement.normal.left);
    ini.WriteInteger(section, "Top", placement.normal.top);
    ini.WriteInteger(section, "Width", placement.normal.width);
    ini.WriteInteger(section, "Height", placement.normal.height);
    ini.WriteInteger(section, "State", static_cast<long>(placement.state));
}

WindowPlacement FitPlacement(WindowPlacement placement, const PlacementRect& available, int minWidth,
                             int minHeight) {
    // Only the state changes; the stored frame is kept and fitted like any other.
    if (placement.state == PlacementState::Minimized) {
        placement.state = PlacementState::Normal;
    }
    PlacementRect& r = placement.normal;
    // A zero or negative area is treated as one pixel, so the size and position arithmetic below
    // never works with an empty range.
    const int areaWidth = std::max(available.width, 1);
    const int areaHeight = std::max(available.height, 1);
    // The minimum wins over the area. With an area of 800 and a minimum of 300, a stored 1200
    // becomes 800 and a stored 100 becomes 300; with an area of 200, the width is 300.
    r.width = std::min(std::max(r.width, minWidth), std::max(areaWidth, minWidth));
    r.height = std::min(std::max(r.height, minHeight), std::max(areaHeight, minHeight));
    // max(..., 0) keeps maxLeft at or above available.left when the window is wider than the area,
    // because std::clamp needs low <= high. Example: area at left 0 and width 800, window 300 wide
    // gives maxLeft 500, so a stored left of 900 becomes 500.
    const int maxLeft = available.left + std::max(areaWidth - r.width, 0);
    const int maxTop = available.top + std::max(areaHeight - r.height, 0);
    r.left = std::clamp(r.left, available.left, maxLeft);
    r.top = std::clamp(r.top, available.top, maxTop);
    return placement;
}

}  // namespace velmar::ui
