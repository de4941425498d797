#include "analysis/engine/TransformEngine.hpp"

#include <cmath>
#include <cstddef>
#include <utility>

#include "common/Vocabulary.hpp"

namespace velmar::analysis {
namespace {

ConvertStatus StatusOf(StepResult result) {
    switch (result) {
        case StepResult::kUnfitInput:
            return ConvertStatus::kUnfitInput;
        case StepResult::kBadParameters:
            return ConvertStatus::kBadParameters;
        case StepResult::kCancelled:
            return ConvertStatus::kCancelled;
        default:
            return ConvertStatus::kConverted;
    }
}

// Maps the progress of step `index` of `count` into the progress of the whole chain.
ProgressFn StepProgress(const ProgressFn& progress, int index, int count) {
    if (!progress) {
        return {};
    }
    return [&progress, index, count](double fraction) {
        return progress((static_cast<double>(index) + fraction) / static_cast<double>(count));
    };
}

}  // namespace

ConvertStatus TransformEngine::Convert(const Series& source, TransformRequest& request, Series& result,
                                       const ConvertOptions& options) const {
    return Run(source, source.y, request, result, options);
}

ConvertStatus TransformEngine::Convert(const Series& descriptor, std::span<const double> values,
                                       TransformRequest& request, Series& result,
                                       const ConvertOptions& options) const {
    return Run(descriptor, values, request, result, options);
}

ConvertStatus TransformEngine::Run(const Series& source, std::span<const double> sourceValues,
                                   TransformRequest& request, Series& result,
                                   const ConvertOptions& options) const {
    // The source's points are sourceValues; source.y is read only when it is they.
    const bool valuesApart = sourceValues.data() != source.y.data() || sourceValues.size() != source.y.size();
    auto wholeSource = [&](Series& into) {
        into = valuesApart ? source.DescriptorOnly() : source;
        if (valuesApart) {
            into.y.assign(sourceValues.begin(), sourceValues.end());
        }
    };
    if (!request.valid) {
        // An unset record names the data as they are.
        request.valid = true;
        request.targetKind = source.kind;
        request.targetQuantity = source.quantity;
    }
    if (request.targetKind == 0) {
        request.targetKind = source.kind;
    }
    if (request.targetQuantity == 0) {
        request.targetQuantity = source.quantity;
    }
    const auto sourceKind = static_cast<std::uint32_t>(source.kind);
    const auto sourceQuantity = static_cast<std::uint32_t>(source.quantity);
    const auto targetKind = static_cast<std::uint32_t>(request.targetKind);
    const auto targetQuantity = static_cast<std::uint32_t>(request.targetQuantity);
    if (sourceKind == targetKind && sourceQuantity == targetQuantity) {
        wholeSource(result);
        return ConvertStatus::kConverted;
    }
    const StepChain chain = table_.Chain(sourceKind, sourceQuantity, targetKind, targetQuantity);
    if (chain[0] == StepCode::kImpossible) {
        return ConvertStatus::kNoConversion;
    }
    int steps = 0;
    while (steps < TransformTable::kStepCount && chain[steps] != StepCode::kImpossible) {
        ++steps;
    }

    // The source is read as it is until a step that works in place needs a copy of its own; the steps that
    // make new data read it directly, so a spectrum of millions of samples costs no copy of them.
    const Series* current = &source;
    Series work;
    auto ownCopy = [&]() -> Series& {
        if (current != &work) {
            wholeSource(work);
            current = &work;
        }
        return work;
    };
    // An FFT followed by an integration integrates its lines as it makes them (one sweep over a million
    // lines instead of three); the integration's own turn then has nothing left to do.
    bool integratedAhead = false;
    for (int k = 0; k < steps; ++k) {
        if (options.progress && !options.progress(static_cast<double>(k) / steps)) {
            return ConvertStatus::kCancelled;
        }
        if (integratedAhead) {
            integratedAhead = false;
            continue;
        }
        const ProgressFn progress = StepProgress(options.progress, k, steps);
        StepResult outcome = StepResult::kDone;
        switch (chain[k]) {
            case StepCode::kIntegrate:
                outcome = Integrate(ownCopy());
                break;
            case StepCode::kDifferentiate:
                outcome = Differentiate(ownCopy());
                break;
            case StepCode::kFft: {
                const bool integrateNext = k + 1 < steps && chain[k + 1] == StepCode::kIntegrate;
                const std::span<const double> values = current == &source ? sourceValues : current->y;
                outcome = detail::FourierStepOf(*current, values, work, options.window, progress,
                                                integrateNext ? &integratedAhead : nullptr);
                break;
            }
            case StepCode::kHarmonics:
                outcome = HarmonicsStep(valuesApart ? ownCopy() : *current, work);
                break;
            case StepCode::kPartSpectrum:
                outcome = PartSpectrum(valuesApart ? ownCopy() : *current, work, request.part, progress);
                break;
            case StepCode::kBandPower:
                outcome = BandPower(valuesApart ? ownCopy() : *current, work, request.bands);
                break;
            default:
                // No operation, and the envelope spectrum, which the FFT of an envelope makes.
                break;
        }
        if (outcome == StepResult::kDone && chain[k] != StepCode::kNone &&
            chain[k] != StepCode::kEnvelopeSpectrum) {
            current = &work;
        } else if (outcome != StepResult::kDone && outcome != StepResult::kSkipped) {
            return StatusOf(outcome);
        }
    }
    if (options.progress && !options.progress(1.0)) {
        return ConvertStatus::kCancelled;
    }
    // A step that did not apply leaves its input as it was; what comes out must still be what was asked
    // for, or a signal would be shown under the name of a spectrum.
    if (static_cast<std::uint32_t>(current->kind) != targetKind ||
        static_cast<std::uint32_t>(current->quantity) != targetQuantity) {
        return ConvertStatus::kTargetNotReached;
    }
    if (current == &source) {
        wholeSource(result);
    } else {
        result = std::move(work);
    }
    return ConvertStatus::kConverted;
}

ConvertStatus TransformEngine::ConvertTo(const Series& source, std::int32_t targetKind,
                                         std::int32_t targetQuantity, Series& result,
                                         const ConvertOptions& options) const {
    TransformRequest request;
    request.targetKind = targetKind;
    request.targetQuantity = targetQuantity;
    return Convert(source, request, result, options);
}

bool TransformEngine::RmsSpectrum(const Series& source, Series& spectrum, const ProgressFn& progress) const {
    const auto kind = static_cast<std::uint32_t>(source.kind);
    const auto quantity = static_cast<std::uint32_t>(source.quantity);
    if (!table_.CanConvert(kind, quantity, common::kKindSpectrum, common::kQuantityVelocity)) {
        return false;
    }
    // A measured spectrum keeps its own window; the choice holds for this call only.
    ConvertOptions options;
    options.window = kind == common::kKindSpectrum ? FftWindow::kHamming : FftWindow::kRectangular;
    options.progress = progress;
    return ConvertTo(source, common::kKindSpectrum, common::kQuantityVelocity, spectrum, options) ==
           ConvertStatus::kConverted;
}

double TransformEngine::BandRms(const Series& spectrum, const Series& source, bool calibrationMode) {
    const bool fromSpectrum = static_cast<std::uint32_t>(source.kind) == common::kKindSpectrum;
    const std::size_t n = spectrum.Count();
    double top = kRmsHighHz;
    if (static_cast<std::uint32_t>(source.quantity) == common::kQuantityDisplacement) {
        top = kRmsHighDisplacementHz;
    } else if (calibrationMode) {
        top = kRmsHighCalibrationHz;
    }
    std::size_t first = 0;
    while (first < n && !(spectrum.X(first) >= kRmsLowHz)) {
        ++first;
    }
    const std::size_t last = n == 0 ? 0 : spectrum.IndexOfX(top);
    double sum = 0.0;
    for (std::size_t i = first; n > 0 && i <= last; ++i) {
        double v = spectrum.y[i];
        // A measured spectrum's line beside a much stronger one is leakage of that one, not vibration.
        if (fromSpectrum &&
            ((i > 0 && spectrum.y[i - 1] / 5.0 > v) || (i + 1 < n && spectrum.y[i + 1] / 5.0 > v))) {
            v = 0.0;
        }
        sum += v * v;
    }
    return std::sqrt(sum / 2.0);
}

std::optional<double> TransformEngine::SpectrumRms(Series& source, bool calibrationMode,
                                                   const ProgressFn& progress) const {
    Series spectrum;
    if (!RmsSpectrum(source, spectrum, progress)) {
        return std::nullopt;
    }
    const double rms = BandRms(spectrum, source, calibrationMode);
    source.rms = rms;
    return rms;
}

}  // namespace velmar::analysis
