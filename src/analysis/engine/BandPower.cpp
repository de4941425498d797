// Power in frequency bands: every line of a band shows √Σy² over the band.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "analysis/engine/TransformSteps.hpp"
#include "common/Vocabulary.hpp"

namespace velmar::analysis {
namespace {

// Replaces a spectrum's lines with band levels: every line inside a band gets the root of the sum
// of squares of that band's lines, and lines outside every band stay 0. Mode 0 builds
// constant-ratio bands upward from kFirstBandEdge, each high edge being ratio times its low edge
// and capped at the top frequency; mode 1 takes up to kMaxUserBands given bands, clipped to 0 …
// top. BandWriter fills one shared output vector, so where bands overlap, the later band
// overwrites the earlier lines. The result keeps the source descriptor, becomes band-power kind
// and loses its phase and complex flag.
constexpr double kLastEdgeTolerance = 0.00001;  // Hz
// A ratio so close to 1 that the bands would outnumber any spectrum's lines many times over is refused
// rather than run for minutes.
constexpr double kMaxConstantPercentBands = 1 << 21;

class BandWriter {
  public:
    BandWriter(const Series& source, std::vector<double>& out) : source_(source), out_(out) {}

    void Band(double low, double high) {
        std::size_t first = source_.IndexOfX(low);
        // The line found may lie below the low edge; stepping to the next line makes the band
        // start at or above it.
        if (source_.X(first) < low) {
            ++first;
        }
        const std::size_t last = source_.IndexOfX(high);
        // An empty band, or one starting past the last line, writes nothing and leaves those lines
        // at 0.
        if (first > last || first >= out_.size()) {
            return;
        }
        double sum = 0.0;
        for (std::size_t i = first; i <= last; ++i) {
            sum += source_.y[i] * source_.y[i];
        }
        const double power = std::sqrt(sum);
        std::fill(out_.begin() + static_cast<std::ptrdiff_t>(first),
                  out_.begin() + static_cast<std::ptrdiff_t>(last) + 1, power);
    }

  private:
    const Series& source_;
    std::vector<double>& out_;
};

}  // namespace

StepResult BandPower(const Series& s, Series& result, const BandSpec& bandSpec) {
    if (s.kind != common::kKindSpectrum) {
        return StepResult::kSkipped;
    }
    const std::size_t n = s.Count();
    if (n == 0 || !std::isfinite(s.xStep) || !std::isfinite(s.xStart)) {
        return StepResult::kUnfitInput;
    }
    // Top is measured from 0 Hz, not from xStart; the result's x range is set to match below.
    const double top = s.xStep * static_cast<double>(n - 1);
    std::vector<double> out(n, 0.0);
    BandWriter writer(s, out);

    if (bandSpec.mode == 0) {
        const double ratio = bandSpec.ratio;
        // A ratio of 1 or less never climbs to the top of the spectrum.
        if (!std::isfinite(ratio) || !(ratio > 1.0)) {
            return StepResult::kBadParameters;
        }
        // The band count is log(top/kFirstBandEdge)/log(ratio); for example, top at 1024 times the
        // first edge with ratio 2 gives 10 bands.
        if (top > kFirstBandEdge &&
            std::log(top / kFirstBandEdge) / std::log(ratio) > kMaxConstantPercentBands) {
            return StepResult::kBadParameters;
        }
        double low = kFirstBandEdge;
        double high = std::min(low * ratio, top);
        for (;;) {
            writer.Band(low, high);
            low = high;
            high = std::min(low * ratio, top);
            // High is capped at top, so the last band ends exactly at top and the next low lands
            // on it; the tolerance absorbs rounding in the products.
            if (std::fabs(top - low) < kLastEdgeTolerance) {
                break;
            }
        }
    } else if (bandSpec.mode == 1) {
        const std::size_t count = std::min<std::size_t>(bandSpec.count, kMaxUserBands);
        if (count == 0) {
            return StepResult::kBadParameters;
        }
        for (std::size_t k = 0; k < count; ++k) {
            double low = bandSpec.bands[k].low;
            double high = bandSpec.bands[k].high;
            // Bands starting above top are skipped; a negative low edge is clamped to 0 and a high
            // edge past top is cut to top.
            if (!std::isfinite(low) || !std::isfinite(high) || low > top) {
                continue;
            }
            low = std::max(low, 0.0);
            high = std::min(high, top);
            writer.Band(low, high);
        }
    } else {
        return StepResult::kBadParameters;
    }

    // When result is s itself, its descriptor is already in place; only the fields below are
    // changed.
    if (&result != &s) {
        result = s.DescriptorOnly();
    }
    result.kind = common::kKindBandPower;
    result.flags &= static_cast<std::uint8_t>(~Series::kComplexFlag);
    result.y = std::move(out);
    result.phase.clear();
    result.xStart = 0.0;
    result.xEnd = top;
    result.RecomputePeak();
    return StepResult::kDone;
}

}  // namespace velmar::analysis
