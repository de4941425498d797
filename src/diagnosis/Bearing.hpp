#pragma once
// A rolling bearing's defect frequencies from its geometry, in orders of the shaft speed (multiply by the
// speed in Hz for the frequency). The outer race is taken as fixed and the inner one as turning with the
// shaft.

#include <optional>
#include <string_view>

namespace velmar::diagnosis {

struct BearingGeometry {
    int rollingElements = 0;      // Z
    double rollerDiameterMm = 0;  // d
    double pitchDiameterMm = 0;   // D
    double contactAngleDeg = 0;   // α

    // Z ≥ 3, 0 < d < D, 0 ≤ α < 90°.
    bool Valid() const noexcept;
};

struct BearingOrders {
    double outerRace = 0;       // BPFO = Z/2·(1 − d/D·cos α)
    double innerRace = 0;       // BPFI = Z/2·(1 + d/D·cos α)
    double rollingElement = 0;  // BSF = D/(2d)·(1 − (d/D·cos α)²)
    double cage = 0;            // FTF = 1/2·(1 − d/D·cos α)
};

// Nothing for a geometry that is not Valid.
std::optional<BearingOrders> DefectOrders(const BearingGeometry& geometry) noexcept;

// "Z,ROLLER_MM,PITCH_MM,ANGLE_DEG" with decimal points; nothing unless it makes a valid geometry.
std::optional<BearingGeometry> ParseBearingGeometry(std::string_view text);

}  // namespace velmar::diagnosis
