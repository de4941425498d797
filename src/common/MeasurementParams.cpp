/*
 * Decodes and encodes the 72-byte record through the shared field list, and tests a measurement's
 * record against a requirement record of the same layout. Requirements come from a fixed table per
 * slot and a separate run-up row, each built once as a function-local static and returned by
 * reference.
 */
#include "common/MeasurementParams.hpp"

#include "common/io/RecordFields.hpp"

namespace velmar::common {
namespace {

// A measurement mask left at 0 becomes 65535, so it shares a bit with any requirement mask that
// has one in the low 16 bits.
std::uint32_t Unstated(std::uint32_t mask) {
    return mask == 0 ? 65535u : mask;
}

// Arguments follow the field order of the record; the reserved bytes stay zero.
MeasurementParams Row(std::uint32_t kinds, std::uint32_t passport, std::uint16_t volume, std::uint32_t sync,
                      std::uint32_t quantities, std::uint32_t fMax, std::uint32_t dfMax,
                      std::uint32_t samples, std::uint32_t marker, std::uint32_t masses,
                      std::uint32_t planes) {
    MeasurementParams p;
    p.kinds = kinds;
    p.passport = passport;
    p.volume = volume;
    p.synchronous = sync;
    p.quantities = quantities;
    p.fMax = fMax;
    p.dfMax = dfMax;
    p.samples = samples;
    p.marker = marker;
    p.masses = masses;
    p.planes = planes;
    return p;
}

constexpr std::uint32_t kAny = 65535;

}  // namespace

// Ten U32 fields, one U16 and 30 reserved bytes give 40 + 2 + 30 = 72, so the field list must stay
// in step with kSize.
static_assert(FieldListSize<MeasurementParams>() == MeasurementParams::kSize);

MeasurementParams MeasurementParams::Decode(std::span<const std::uint8_t, kSize> bytes) {
    return DecodeFields<MeasurementParams>(bytes);
}

void MeasurementParams::Encode(std::span<std::uint8_t, kSize> bytes) const {
    EncodeFields(*this, bytes);
}

// Each mask needs at least one bit in common with the requirement. Volume, fMax and samples must
// reach the required value, while dfMax must not exceed it. Slot 1 requires passport 2, so a
// measurement with passport 1 fails because 1 & 2 = 0.
bool MatchesRequirements(const MeasurementParams& m, const MeasurementParams& f) {
    return (Unstated(m.kinds) & f.kinds) != 0 && (Unstated(m.passport) & f.passport) != 0 &&
           (Unstated(m.synchronous) & f.synchronous) != 0 && (Unstated(m.quantities) & f.quantities) != 0 &&
           (Unstated(m.marker) & f.marker) != 0 && (Unstated(m.masses) & f.masses) != 0 &&
           (Unstated(m.planes) & f.planes) != 0 && m.volume >= f.volume && m.fMax >= f.fMax &&
           m.dfMax <= f.dfMax && m.samples >= f.samples;
}

const MeasurementParams& SlotRequirements(int slot) {
    static const MeasurementParams kZero{};
    static const MeasurementParams kRows[] = {
        Row(70, 2, 30, kAny, 7, 100, 6000, 100, kAny, kAny, kAny),      // 1
        Row(2, kAny, 1, kAny, 4, 3000, 5000, 400, kAny, kAny, kAny),    // 2
        Row(70, kAny, 1, kAny, 23, 500, 10000, 200, kAny, kAny, kAny),  // 3
        Row(70, kAny, 1, 6, 7, 100, 5000, 100, 6, kAny, kAny),          // 4
        Row(70, 2, 8, kAny, 7, 400, 10000, 1, kAny, kAny, kAny),        // 5
        MeasurementParams{},                                            // 6
        Row(2, 2, 0, 4, 128, 0, 0, 100, kAny, kAny, kAny),              // 7
        Row(2, kAny, 50, 4, 7, 2000, 50000, 100, kAny, kAny, kAny),     // 8
        Row(2, 2, 0, kAny, 768, 0, 50000, 512, kAny, kAny, kAny),       // 9
    };
    // Slot 6 and any slot outside 1..9 yield all zeros, which no measurement matches.
    if (slot >= 1 && slot <= 9) {
        return kRows[slot - 1];
    }
    return kZero;
}

const MeasurementParams& RunUpRequirements() {
    static const MeasurementParams kRunUp = Row(6, kAny, 1, kAny, 16, 1, 6000, 1, kAny, kAny, kAny);
    return kRunUp;
}

}  // namespace velmar::common
