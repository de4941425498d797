#include "analysis/ArchiveAdapter.hpp"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "analysis/engine/Scratch.hpp"
#include "common/Vocabulary.hpp"

namespace velmar::analysis {
namespace {

double At(std::span<const double> elements, std::size_t j) {
    return j < elements.size() ? elements[j] : 0.0;
}

// The header's descriptor, without points.
Series DescriptorFromHeader(const archive::TDataHeader& header) {
    Series s;
    s.kind = header.Kind;
    s.quantity = header.Quantity;
    s.recordedAt = header.RecordedAt;
    s.rms = header.Rms;
    s.peak = header.Peak;
    s.phaseShift = header.PhaseShift;
    s.xStart = header.XStart;
    s.xEnd = header.XEnd;
    s.xStep = header.XStep;
    s.flags = header.Flags;
    s.reserved57 = header.Reserved57;
    s.reserved61 = header.Reserved61;
    s.carried63 = header.Carried63;
    s.phaseShift2 = header.PhaseShift2;
    s.carried75 = header.Carried75;
    return s;
}

// Values of a node with neither pairs nor harmonics: the elements as they lie.
bool PlainValues(const archive::TDataHeader& header) {
    return header.Kind != common::kKindHarmonics && !header.HasPairs();
}

}  // namespace

Series SeriesFromNodeData(const archive::TDataHeader& header, std::span<const double> elements) {
    Series s = DescriptorFromHeader(header);
    const std::size_t n = header.Count > 0 ? static_cast<std::size_t>(header.Count) : 0;
    if (header.Kind == common::kKindHarmonics) {
        s.x.resize(n);
        s.y.resize(n);
        s.phase.resize(n);
        s.fourth.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            s.x[i] = At(elements, 4 * i);
            s.y[i] = At(elements, 4 * i + 1);
            s.phase[i] = At(elements, 4 * i + 2);
            s.fourth[i] = At(elements, 4 * i + 3);
        }
        for (double a : s.fourth) {
            s.totalPeakArea += a;
        }
    } else if (header.HasPairs()) {
        s.y.resize(n);
        s.phase.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            s.y[i] = At(elements, 2 * i);
            s.phase[i] = At(elements, 2 * i + 1);
        }
    } else {
        const std::size_t available = std::min(n, elements.size());
        detail::ReserveForWriting(s.y, n);
        s.y.assign(elements.begin(), elements.begin() + static_cast<std::ptrdiff_t>(available));
        s.y.resize(n, 0.0);
    }
    return s;
}

void NodeDataFromSeries(const Series& s, archive::TDataHeader& header, std::vector<double>& elements) {
    header = archive::TDataHeader{};
    header.Kind = s.kind;
    header.Quantity = s.quantity;
    header.RecordedAt = s.recordedAt;
    header.Rms = s.rms;
    header.Peak = s.peak;
    header.PhaseShift = s.phaseShift;
    header.XStart = s.xStart;
    header.XEnd = s.xEnd;
    header.XStep = s.xStep;
    header.Flags = s.flags;
    header.Count = static_cast<std::int32_t>(s.Count());
    header.Reserved57 = s.reserved57;
    header.Reserved61 = s.reserved61;
    header.Carried63 = s.carried63;
    header.PhaseShift2 = s.phaseShift2;
    header.Carried75 = s.carried75;

    const std::size_t n = s.Count();
    if (s.kind == common::kKindHarmonics) {
        elements.assign(4 * n, 0.0);
        for (std::size_t i = 0; i < n; ++i) {
            elements[4 * i] = s.X(i);
            elements[4 * i + 1] = s.y[i];
            elements[4 * i + 2] = s.RawPhase(i);
            elements[4 * i + 3] = i < s.fourth.size() ? s.fourth[i] : 0.0;
        }
        return;
    }
    const bool pairs = archive::TDataHeader::IsPairKind(s.kind);
    elements.clear();
    detail::ReserveForWriting(elements, pairs ? 2 * n : n);
    if (pairs && header.HasPairs()) {
        // Interleaved a cache-sized run at a time and appended, so that each element is written once.
        constexpr std::size_t kRun = 512;
        double run[2 * kRun];
        for (std::size_t first = 0; first < n; first += kRun) {
            const std::size_t count = std::min(kRun, n - first);
            if (s.HasPhases()) {
                for (std::size_t i = 0; i < count; ++i) {
                    run[2 * i] = s.y[first + i];
                    run[2 * i + 1] = s.phase[first + i];
                }
            } else {
                for (std::size_t i = 0; i < count; ++i) {
                    run[2 * i] = s.y[first + i];
                    run[2 * i + 1] = 0.0;
                }
            }
            elements.insert(elements.end(), run, run + 2 * count);
        }
        return;
    }
    elements.assign(s.y.begin(), s.y.end());
    if (pairs) {
        // A spectrum without the pair flag keeps its values packed at the front of a buffer of pairs.
        elements.resize(2 * n, 0.0);
    }
}

void NodeDataFromOwnedSeries(Series&& s, archive::TDataHeader& header, std::vector<double>& elements) {
    const std::size_t n = s.Count();
    const bool roomForPairs =
        n > 0 && s.kind != common::kKindHarmonics && archive::TDataHeader::IsPairKind(s.kind) &&
        (s.flags & Series::kComplexFlag) != 0 && s.phase.size() == n && s.y.capacity() >= 2 * n;
    if (!roomForPairs) {
        NodeDataFromSeries(s, header, elements);
        return;
    }
    // The spectrum step leaves room for the pairs behind its values: they are spread out in place, the last
    // first, so that no value is overwritten before it is moved and no storage of megabytes is taken anew.
    std::vector<double> values = std::move(s.y);
    s.y = std::vector<double>();
    NodeDataFromSeries(s, header, elements);  // the header, from the descriptor
    header.Count = static_cast<std::int32_t>(n);
    values.resize(2 * n);
    double* v = values.data();
    const double* phases = s.phase.data();
    // Four lines at a time from the end: a block's values are all read before its pairs are written, and
    // the pairs land at or above the block's own values, where everything has been moved already. No run
    // of values needs a copy of its own on the way.
    std::size_t i = n;
    while (i >= 4) {
        i -= 4;
        const double a0 = v[i], a1 = v[i + 1], a2 = v[i + 2], a3 = v[i + 3];
        double* pair = v + 2 * i;
        pair[0] = a0;
        pair[1] = phases[i];
        pair[2] = a1;
        pair[3] = phases[i + 1];
        pair[4] = a2;
        pair[5] = phases[i + 2];
        pair[6] = a3;
        pair[7] = phases[i + 3];
    }
    while (i > 0) {
        --i;
        const double a = v[i];
        v[2 * i] = a;
        v[2 * i + 1] = phases[i];
    }
    elements = std::move(values);
}

TransformRequest RequestFromParams(const archive::TransformParams& params) {
    TransformRequest request;
    request.valid = params.Valid != 0;
    request.targetKind = params.TargetKind;
    request.targetQuantity = params.TargetQuantity;
    request.part.beginTime = params.BeginTime;
    request.part.endTime = params.EndTime;
    request.part.beginFreq = params.BeginFreq;
    request.part.endFreq = params.EndFreq;
    request.part.stepFreq = params.StepFreq;
    request.bands.mode = params.PowType;
    request.bands.ratio = params.BandRatio;
    request.bands.count = params.CountFreq;
    for (std::size_t k = 0; k < kMaxUserBands; ++k) {
        request.bands.bands[k] = FrequencyBand{params.Bands[k].Low, params.Bands[k].High};
    }
    return request;
}

ArchiveTransformEngine::ArchiveTransformEngine(std::shared_ptr<const TransformEngine> engine,
                                               FftWindow window)
    : engine_(engine ? std::move(engine) : std::make_shared<const TransformEngine>()), window_(window) {}

bool ArchiveTransformEngine::Convert(const archive::TDataHeader& sourceHeader,
                                     std::span<const double> sourceElements, archive::TransformParams& params,
                                     archive::TDataHeader& resultHeader, std::vector<double>& resultElements,
                                     const archive::TransformProgress& progress) {
    TransformRequest request = RequestFromParams(params);
    ConvertOptions options;
    options.window = window_;
    if (progress) {
        options.progress = progress;
    }
    Series result;
    const std::size_t n = sourceHeader.Count > 0 ? static_cast<std::size_t>(sourceHeader.Count) : 0;
    if (PlainValues(sourceHeader) && sourceElements.size() >= n) {
        // The samples are read where the archive holds them: no copy of millions of them.
        lastStatus_ = engine_->Convert(DescriptorFromHeader(sourceHeader), sourceElements.first(n), request,
                                       result, options);
    } else {
        lastStatus_ =
            engine_->Convert(SeriesFromNodeData(sourceHeader, sourceElements), request, result, options);
    }
    if (lastStatus_ != ConvertStatus::kConverted) {
        return false;
    }
    params.Valid = 1;
    params.TargetKind = request.targetKind;
    params.TargetQuantity = request.targetQuantity;
    if (params.SourceKind == 0 && params.SourceQuantity == 0) {
        params.SourceKind = sourceHeader.Kind;
        params.SourceQuantity = sourceHeader.Quantity;
    }
    NodeDataFromOwnedSeries(std::move(result), resultHeader, resultElements);
    return true;
}

}  // namespace velmar::analysis
