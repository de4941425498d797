#include "analysis/ArchiveAdapter.hpp"

#include <algorithm>
#include <compare>
#include <cstddef>
#include <iterator>
#include <utility>

#include "common/Vocabulary.hpp"

namespace velmar::analysis {
namespace {

double At(std::span<const double> elements, std::size_t j) {
    return j < elements.size() ? elements[j] : 0.0;
}

// The values and phases of a series as one interleaved sequence (value, phase, value, ...), so that a
// node's buffer of millions of lines is written in one sweep, without first being filled with zeros.
class PairIterator {
  public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = double;
    using difference_type = std::ptrdiff_t;
    using pointer = const double*;
    using reference = double;

    PairIterator(const Series* s, std::size_t j) : s_(s), j_(j) {}

    double operator*() const { return j_ % 2 == 0 ? s_->y[j_ / 2] : s_->RawPhase(j_ / 2); }
    double operator[](difference_type d) const { return *(*this + d); }
    PairIterator& operator++() {
        ++j_;
        return *this;
    }
    PairIterator operator++(int) {
        PairIterator old = *this;
        ++j_;
        return old;
    }
    PairIterator& operator--() {
        --j_;
        return *this;
    }
    PairIterator operator--(int) {
        PairIterator old = *this;
        --j_;
        return old;
    }
    PairIterator& operator+=(difference_type d) {
        j_ = static_cast<std::size_t>(static_cast<difference_type>(j_) + d);
        return *this;
    }
    PairIterator& operator-=(difference_type d) { return *this += -d; }
    friend PairIterator operator+(PairIterator a, difference_type d) { return a += d; }
    friend PairIterator operator+(difference_type d, PairIterator a) { return a += d; }
    friend PairIterator operator-(PairIterator a, difference_type d) { return a -= d; }
    friend difference_type operator-(const PairIterator& a, const PairIterator& b) {
        return static_cast<difference_type>(a.j_) - static_cast<difference_type>(b.j_);
    }
    friend bool operator==(const PairIterator& a, const PairIterator& b) { return a.j_ == b.j_; }
    friend auto operator<=>(const PairIterator& a, const PairIterator& b) { return a.j_ <=> b.j_; }

  private:
    const Series* s_;
    std::size_t j_;
};

}  // namespace

namespace {

// Fills s as SeriesFromNodeData makes it, reusing the storage s already has.
void FillSeriesFromNodeData(const archive::TDataHeader& header, std::span<const double> elements, Series& s) {
    std::vector<double> y = std::move(s.y), phase = std::move(s.phase), x = std::move(s.x),
                        fourth = std::move(s.fourth);
    s = Series{};
    y.clear();
    phase.clear();
    x.clear();
    fourth.clear();
    s.y = std::move(y);
    s.phase = std::move(phase);
    s.x = std::move(x);
    s.fourth = std::move(fourth);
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
        s.y.assign(elements.begin(), elements.begin() + static_cast<std::ptrdiff_t>(available));
        s.y.resize(n, 0.0);
    }
}

// The source series of the conversions on this thread, kept from one to the next: a signal of millions of
// samples copied into fresh memory every time costs page faults comparable to its transform. A progress
// callback may start another conversion on the same thread while the slot is in use: that one gets a series
// of its own.
struct SourceSlot {
    Series series;
    bool busy = false;
};

class SourceLease {
  public:
    SourceLease(const archive::TDataHeader& header, std::span<const double> elements) {
        thread_local SourceSlot slot;
        if (!slot.busy) {
            slot.busy = true;
            slot_ = &slot;
            series_ = &slot.series;
        } else {
            series_ = &own_;
        }
        FillSeriesFromNodeData(header, elements, *series_);
    }
    ~SourceLease() {
        if (slot_ != nullptr) {
            slot_->busy = false;
        }
    }
    SourceLease(const SourceLease&) = delete;
    SourceLease& operator=(const SourceLease&) = delete;

    const Series& Get() const noexcept { return *series_; }

  private:
    SourceSlot* slot_ = nullptr;
    Series own_;
    Series* series_ = nullptr;
};

}  // namespace

Series SeriesFromNodeData(const archive::TDataHeader& header, std::span<const double> elements) {
    Series s;
    FillSeriesFromNodeData(header, elements, s);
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
    } else if (archive::TDataHeader::IsPairKind(s.kind)) {
        if (header.HasPairs()) {
            elements.assign(PairIterator(&s, 0), PairIterator(&s, 2 * n));
        } else {
            elements.assign(2 * n, 0.0);
            std::copy(s.y.begin(), s.y.end(), elements.begin());
        }
    } else {
        elements.assign(s.y.begin(), s.y.end());
    }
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
    {
        const SourceLease source(sourceHeader, sourceElements);
        lastStatus_ = engine_->Convert(source.Get(), request, result, options);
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
    NodeDataFromSeries(result, resultHeader, resultElements);
    return true;
}

}  // namespace velmar::analysis
