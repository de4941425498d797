/*
 * Builds the rows of the requirements window from two parameter records. Each mask field gets two
 * texts built from its option table and a verdict from a shared bit. Each numeric field gets two
 * exact number texts and a comparison chosen for that field. RequirementRows fixes the row order,
 * and Sufficient folds every verdict into one answer.
 */
#include "ui/editors/details/RequirementRows.hpp"

#include <utility>

#include "common/codec/Numbers.hpp"
#include "ui/kit/text/UiText.hpp"

namespace velmar::ui {

namespace {

// All sixteen low bits are set. MaskText shows exactly this value as "any" rather than listing
// bits, and MaskMatches substitutes it for a measured 0.
constexpr std::uint32_t kAnyMask = 65535;

using Options = std::vector<std::pair<std::uint32_t, int>>;

// The short texts of the record's options. A bit without a short text shows as its number.
const Options kKinds = {
    {2, text::kShortSignal},        {4, text::kShortSpectrum},      {1, text::kShortRms},
    {8, text::kShortPowerSpectrum}, {16, text::kShortPartSpectrum}, {32, text::kShortEnvelopeSpectrum},
    {64, text::kShortHarmonics},    {128, text::kShortCepstrum},    {512, text::kShortEnvelope}};
const Options kQuantities = {{4, text::kShortAcceleration}, {2, text::kShortVelocity},
                             {1, text::kShortDisplacement}, {16, text::kShortVoltage},
                             {32, text::kShortCurrent},     {64, text::kShortResistance}};
const Options kYesNo = {{2, text::kYes}, {1, text::kNo}};
const Options kSynchronous = {{4, text::kShortSynchronous}, {2, text::kShortSynchronousMark}, {1, text::kNo}};
const Options kMarker = {{4, text::kShortOptical}, {2, text::kShortElectrical}, {1, text::kNo}};

// Named bits come first, in the table's order, then each leftover set bit as its decimal value,
// all joined by "/". Example with kKinds: mask 258 holds bit 2 (named) and bit 256 (not in the
// table), giving the short signal text, then "/256". The second loop visits all 32 bits and ends
// when the shift moves the bit out, leaving 0.
std::string MaskText(std::uint32_t mask, const Options& options) {
    if (mask == 0) {
        return UiText(text::kNotStated);
    }
    if (mask == kAnyMask) {
        return UiText(text::kAnyValue);
    }
    std::string out;
    std::uint32_t named = 0;
    for (const auto& [bit, label] : options) {
        if ((mask & bit) != 0) {
            out += out.empty() ? "" : "/";
            out += UiText(label);
            named |= bit;
        }
    }
    for (std::uint32_t bit = 1; bit != 0; bit <<= 1) {
        if ((mask & bit) != 0 && (named & bit) == 0) {
            out += out.empty() ? "" : "/";
            out += std::to_string(bit);
        }
    }
    return out;
}

// A measurement that does not state a mask offers anything.
bool MaskMatches(std::uint32_t measured, std::uint32_t required) {
    // A required mask of 0 shares no bit with any value, so such a row never matches.
    return ((measured == 0 ? kAnyMask : measured) & required) != 0;
}

RequirementRow Mask(int label, std::uint32_t required, std::uint32_t measured, const Options& options) {
    return {label, MaskText(required, options), MaskText(measured, options), MaskMatches(measured, required)};
}

RequirementRow Number(int label, double required, double measured, bool matches) {
    return {label, common::FormatRealExact(required), common::FormatRealExact(measured), matches};
}

}  // namespace

std::vector<RequirementRow> RequirementRows(const common::MeasurementParams& r,
                                            const common::MeasurementParams& m) {
    return {
        Mask(text::kRowKinds, r.kinds, m.kinds, kKinds),
        Mask(text::kRowPassport, r.passport, m.passport, kYesNo),
        Number(text::kRowVolume, r.volume, m.volume, m.volume >= r.volume),
        Mask(text::kRowSynchronous, r.synchronous, m.synchronous, kSynchronous),
        Mask(text::kRowQuantities, r.quantities, m.quantities, kQuantities),
        Number(text::kRowFMax, r.fMax, m.fMax, m.fMax >= r.fMax),
        Number(text::kRowDfMax, r.dfMax / 1000.0, m.dfMax / 1000.0, m.dfMax <= r.dfMax),
        Number(text::kRowSamples, r.samples, m.samples, m.samples >= r.samples),
        Mask(text::kRowMarker, r.marker, m.marker, kMarker),
        Mask(text::kRowMasses, r.masses, m.masses, kYesNo),
        Mask(text::kRowPlanes, r.planes, m.planes, kYesNo),
    };
}

bool Sufficient(const std::vector<RequirementRow>& rows) {
    for (const RequirementRow& row : rows) {
        if (!row.matches) {
            return false;
        }
    }
    // An empty list counts as not sufficient.
    return !rows.empty();
}

}  // namespace velmar::ui
