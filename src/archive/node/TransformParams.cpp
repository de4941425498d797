/*
 * Encodes and decodes the 341-byte transform parameter record through the field list that
 * TransformParams::Fields describes, and decides whether two records name the same conversion. The
 * static_assert ties that field list to kSize, so a list whose encoded size differs from 341 bytes
 * fails to compile. TransformParamsMatch first compares the valid bytes and the target codes. Only
 * after that does it compare the parameters that the shared target kind reads, with reals compared
 * within kRealTolerance.
 */
#include "archive/node/TransformParams.hpp"

#include <cmath>
#include <string>

#include "common/io/RecordFields.hpp"

namespace velmar::archive {

static_assert(common::FieldListSize<TransformParams>() == TransformParams::kSize);

// The fixed-extent span makes a buffer of any size other than kSize a compile error.
void TransformParams::EncodeTo(std::span<std::uint8_t, kSize> out) const {
    common::EncodeFields(*this, out);
}

std::array<std::uint8_t, TransformParams::kSize> TransformParams::Encode() const {
    std::array<std::uint8_t, kSize> bytes{};
    EncodeTo(bytes);
    return bytes;
}

TransformParams TransformParams::Decode(std::span<const std::uint8_t> bytes) {
    // Longer input is accepted; only its first 341 bytes are decoded.
    if (bytes.size() < kSize) {
        throw common::FormatError("transform parameters: " + std::to_string(bytes.size()) +
                                  " bytes instead of 341");
    }
    return common::DecodeFields<TransformParams>(bytes.first(kSize));
}

namespace {

bool Near(double a, double b) {
    return std::fabs(a - b) <= TransformParams::kRealTolerance;
}

bool BothKind(const TransformParams& a, const TransformParams& b, std::int32_t kind) {
    return a.TargetKind == kind && b.TargetKind == kind;
}

}  // namespace

// If either side's target kind is 0, no kind-specific check runs and the records match: an own
// kind of 16 against a candidate kind of 0 gives true.
bool TransformParamsMatch(const TransformParams& own, const TransformParams& candidate) {
    const TransformParams& p = candidate;
    const TransformParams& q = own;
    if (p.Valid != q.Valid) {
        return false;
    }
    if (p.Valid == 0) {
        return true;
    }
    if (p.TargetKind != 0 && q.TargetKind != 0 && p.TargetKind != q.TargetKind) {
        return false;
    }
    if (p.TargetQuantity != 0 && q.TargetQuantity != 0 && p.TargetQuantity != q.TargetQuantity) {
        return false;
    }
    if (BothKind(p, q, 16)) {  // spectrum of a part of the signal
        return Near(p.BeginTime, q.BeginTime) && Near(p.EndTime, q.EndTime) &&
               Near(p.BeginFreq, q.BeginFreq) && Near(p.EndFreq, q.EndFreq) && Near(p.StepFreq, q.StepFreq);
    }
    if (BothKind(p, q, 32)) {  // envelope spectrum
        if (p.Polosa != q.Polosa || !Near(p.MinFreq, q.MinFreq) || !Near(p.MaxFreq, q.MaxFreq) ||
            p.Sposob != q.Sposob) {
            return false;
        }
        // With a nonzero method, averaging and maximum frequency are not compared.
        return p.Sposob != 0 || (Near(p.Usredn, q.Usredn) && Near(p.MaxOgibFreq, q.MaxOgibFreq));
    }
    if (BothKind(p, q, 256)) {  // power in bands
        if (p.PowType != q.PowType) {
            return false;
        }
        if (p.PowType == 1) {
            if (p.CountFreq != q.CountFreq) {
                return false;
            }
            // All 15 bands are compared, including those past CountFreq.
            for (std::size_t k = 0; k < TransformParams::kBandCount; ++k) {
                if (!Near(p.Bands[k].Low, q.Bands[k].Low) || !Near(p.Bands[k].High, q.Bands[k].High)) {
                    return false;
                }
            }
            return true;
        }
        if (p.PowType == 0) {
            // Constant-percentage bands are laid out by the band ratio; the width byte names it.
            return p.Polosa == q.Polosa && Near(p.BandRatio, q.BandRatio);
        }
    }
    // Other kinds, and power-band records whose PowType is neither 0 nor 1, match once the common
    // checks pass.
    return true;
}

}  // namespace velmar::archive
