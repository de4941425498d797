/*
 * Checks that a bearing geometry lies in range, turns a valid one into its four defect frequencies
 * as multiples of the shaft speed, and reads a geometry from its four-number text form. The parser
 * ends with the same Valid check that DefectOrders makes, so a geometry it returns always yields
 * orders.
 */
#include "diagnosis/Bearing.hpp"

#include <charconv>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace velmar::diagnosis {

// Requiring d < D with α below 90° keeps r in DefectOrders between 0 and 1, so BPFO, FTF and BSF
// stay positive. The bound of 1000 elements matches the one the parser checks before its cast to
// int.
bool BearingGeometry::Valid() const noexcept {
    return rollingElements >= 3 && rollingElements <= 1000 && std::isfinite(rollerDiameterMm) &&
           std::isfinite(pitchDiameterMm) && rollerDiameterMm > 0.0 && rollerDiameterMm < pitchDiameterMm &&
           std::isfinite(contactAngleDeg) && contactAngleDeg >= 0.0 && contactAngleDeg < 90.0;
}

std::optional<BearingOrders> DefectOrders(const BearingGeometry& g) noexcept {
    if (!g.Valid()) {
        return std::nullopt;
    }
    const double z = g.rollingElements;
    // r is d/D·cos α, shared by all four formulas. Example: Z = 9, d = 7.94, D = 39.04 and α = 0
    // give r ≈ 0.2034, BPFO ≈ 3.585, BPFI ≈ 5.415, BSF ≈ 2.357 and FTF ≈ 0.398.
    const double r =
        g.rollerDiameterMm / g.pitchDiameterMm * std::cos(g.contactAngleDeg * std::numbers::pi / 180.0);
    BearingOrders o;
    o.outerRace = z / 2.0 * (1.0 - r);
    o.innerRace = z / 2.0 * (1.0 + r);
    o.rollingElement = g.pitchDiameterMm / (2.0 * g.rollerDiameterMm) * (1.0 - r * r);
    o.cage = 0.5 * (1.0 - r);
    return o;
}

// Splits on commas and trims only spaces from each piece, and from_chars must consume the whole
// piece. An empty piece, as in "9,,39,0" or after a trailing comma, rejects the whole text.
std::optional<BearingGeometry> ParseBearingGeometry(std::string_view text) {
    std::vector<double> values;
    while (true) {
        const std::size_t comma = text.find(',');
        std::string_view piece = text.substr(0, comma);
        while (!piece.empty() && piece.front() == ' ') {
            piece.remove_prefix(1);
        }
        while (!piece.empty() && piece.back() == ' ') {
            piece.remove_suffix(1);
        }
        double v = 0;
        const auto [ptr, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), v);
        if (piece.empty() || ec != std::errc() || ptr != piece.data() + piece.size() || !std::isfinite(v)) {
            return std::nullopt;
        }
        values.push_back(v);
        if (comma == std::string_view::npos) {
            break;
        }
        text.remove_prefix(comma + 1);
    }
    // The element count must be a whole number no larger than 1000 before the cast to int, so 9.5
    // is rejected rather than truncated. A negative count passes here and is rejected by Valid.
    if (values.size() != 4 || values[0] != std::floor(values[0]) || values[0] > 1000) {
        return std::nullopt;
    }
    BearingGeometry g{static_cast<int>(values[0]), values[1], values[2], values[3]};
    if (!g.Valid()) {
        return std::nullopt;
    }
    return g;
}

}  // namespace velmar::diagnosis
