#include "ui/analysis/model/FixedWidth.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

namespace velmar::ui {

std::string FormatFixedWidth(int width, double value) {
    if (width < 1) {
        return {};
    }
    const auto w = static_cast<std::size_t>(width);
    if (!std::isfinite(value)) {
        return std::string(w, '*');
    }
    // Long double shows the digits the extended type of the original arithmetic showed. A double needs at
    // most 309 integer digits, so the buffer holds any value; the text never depends on the locale.
    std::array<char, 400> buffer{};
    const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(),
                                         static_cast<long double>(value), std::chars_format::fixed, 20);
    if (ec != std::errc()) {
        return std::string(w, '*');
    }
    std::string text(buffer.data(), end);
    std::erase(text, ' ');
    const std::size_t dot = text.find('.');
    // 1-based position of the decimal point, one past the end when there is none.
    const std::size_t p = dot == std::string::npos ? text.size() + 1 : dot + 1;
    if (p < w || p == w + 1) {
        return text.substr(0, w);
    }
    if (p == w) {
        return " " + text.substr(0, w - 1);
    }
    return std::string(w, '*');
}

}  // namespace velmar::ui
