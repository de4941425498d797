/*
 * Turns a tachometer signal and channel signals into a run-up record. FindTachoMarks gives the
 * mark times, and ConvertToRunUp groups them into steps of whole revolutions. For each channel and
 * step it cuts the step out of the samples, hands it to OrderComponents, and stores amplitude,
 * corrected phase and RMS. RunUpFromMeasurement gathers the spans from an archive measurement and
 * holds each node's data lock until the conversion has copied the samples.
 */
#include "analysis/runup/RunUpConversion.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "analysis/engine/OrderComponents.hpp"
#include "analysis/engine/Series.hpp"
#include "archive/kinds/measurement/NaprPreobrDBLevel.hpp"
#include "archive/kinds/measurement/ZamerDBLevel.hpp"
#include "common/Vocabulary.hpp"
#include "common/codec/Numbers.hpp"

namespace velmar::analysis {

namespace {

using archive::RazgonCurve;

// Curve slots 2h and 2h+1 of each channel hold the amplitude and phase of order h+1.
constexpr int kOrders = 3;

}  // namespace

std::vector<double> FindTachoMarks(std::span<const double> tacho, double sampleRate) {
    std::vector<double> marks;
    if (!(sampleRate > 0) || !std::isfinite(sampleRate) || tacho.size() < 2) {
        return marks;
    }
    double lo = INFINITY;
    double hi = -INFINITY;
    for (double v : tacho) {
        if (std::isfinite(v)) {
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    }
    // The spread must exceed a tiny fraction of the larger extreme; a constant or wholly
    // non-finite signal gives no marks.
    if (!(hi - lo > 1e-12 * std::max(1.0, std::fabs(hi)))) {
        return marks;
    }
    const double level = (lo + hi) / 2;
    // Armed once the signal has been below the level, so that a pulse that starts the recording high is
    // not taken for a crossing.
    bool armed = false;
    for (std::size_t i = 0; i < tacho.size(); ++i) {
        const double v = tacho[i];
        if (!std::isfinite(v)) {
            continue;
        }
        if (v < level) {
            armed = true;
        } else if (armed && i > 0 && std::isfinite(tacho[i - 1])) {
            const double a = tacho[i - 1];
            // With a = 0, v = 4 and level 2.5 the fraction is 0.625, so at i = 10 and 1000 Hz the
            // mark lies at 9.625 ms.
            const double fraction = (level - a) / (v - a);
            marks.push_back((static_cast<double>(i - 1) + fraction) / sampleRate);
            armed = false;
        }
    }
    return marks;
}

archive::RazgonRecord ConvertToRunUp(std::span<const double> tacho, double tachoRate,
                                     const std::vector<RunUpChannelInput>& channels,
                                     const RunUpOptions& options) {
    archive::RazgonRecord record;
    // A value below 1 is taken as 1; marks left over after the last whole step are dropped.
    const int r = std::max(1, options.revolutionsPerStep);
    const std::vector<double> marks = FindTachoMarks(tacho, tachoRate);
    std::vector<std::size_t> starts;
    for (std::size_t k = 0; k + static_cast<std::size_t>(r) < marks.size();
         k += static_cast<std::size_t>(r)) {
        const double span = marks[k + static_cast<std::size_t>(r)] - marks[k];
        if (span > 0) {
            starts.push_back(k);
            // Revolutions per minute: 4 turns over 0.08 s gives 60·4/0.08 = 3000. Spans that are
            // not positive are skipped, so starts and speeds stay the same length.
            record.speeds.push_back(60.0 * r / span);
        }
    }
    // The second value per point: the moment of the step's middle, seconds into the recording.
    for (std::size_t k : starts) {
        record.seconds.push_back((marks[k] + marks[k + static_cast<std::size_t>(r)]) / 2);
    }
    record.runUp = archive::TRazgonFile::IsRunUp(record.speeds);
    for (const RunUpChannelInput& input : channels) {
        archive::RazgonChannel channel;
        channel.number = input.number;
        channel.shown = input.shown;
        std::memcpy(channel.params.data(), &input.quantity, sizeof input.quantity);
        for (auto& curve : channel.curves) {
            // Every curve gets one value per step up front, so a step skipped below keeps zeros
            // there.
            curve.assign(starts.size(), 0.0);
        }
        const double fs = input.sampleRate;
        if (fs > 0 && std::isfinite(fs)) {
            Series series;
            series.kind = static_cast<std::int32_t>(common::kKindSignal);
            series.quantity = static_cast<std::int32_t>(input.quantity);
            series.xStep = 1.0 / fs;
            series.y.assign(input.samples.begin(), input.samples.end());
            const auto n = static_cast<std::int64_t>(series.y.size());
            for (std::size_t s = 0; s < starts.size(); ++s) {
                const double t0 = marks[starts[s]];
                const double t1 = marks[starts[s] + static_cast<std::size_t>(r)];
                const double rotation = r / (t1 - t0);
                // The step begins at the first sample at or after the mark and lasts its duration
                // rounded to whole samples; a step that is too short or runs past the samples
                // keeps zeros.
                const auto first = static_cast<std::int64_t>(std::ceil(t0 * fs));  // 0-based
                const auto length = static_cast<std::int64_t>(std::nearbyint((t1 - t0) * fs));
                if (first < 0 || length < 2 || first + length > n) {
                    continue;
                }
                const OrderComponentsResult orders = OrderComponents(
                    series, static_cast<int>(first + 1), static_cast<int>(first + length), kOrders, rotation);
                // The ceil keeps the delay from going negative. At 1000 Hz, t0 = 12.3 ms gives
                // first = 13 and a delay of 0.7 ms, and at 50 turns per second order 1 is shifted
                // by 360·1·50·0.0007 = 12.6°.
                const double delay = static_cast<double>(first) / fs - t0;
                for (int h = 0; h < orders.orderCount && h < kOrders; ++h) {
                    channel.curves[static_cast<std::size_t>(2 * h)][s] =
                        orders.amplitudes[static_cast<std::size_t>(h)];
                    channel.curves[static_cast<std::size_t>(2 * h + 1)][s] = common::NormalizeAngle(
                        orders.phases[static_cast<std::size_t>(h)] + 360.0 * (h + 1) * rotation * delay);
                }
                // The RMS is taken about the step's mean, so a constant offset does not count.
                double mean = 0;
                for (std::int64_t i = first; i < first + length; ++i) {
                    mean += series.y[static_cast<std::size_t>(i)];
                }
                mean /= static_cast<double>(length);
                double sum = 0;
                for (std::int64_t i = first; i < first + length; ++i) {
                    const double d = series.y[static_cast<std::size_t>(i)] - mean;
                    sum += d * d;
                }
                channel.Curve(RazgonCurve::kRms)[s] = std::sqrt(sum / static_cast<double>(length));
            }
        }
        record.channels.push_back(std::move(channel));
    }
    return record;
}

archive::RazgonRecord RunUpFromMeasurement(archive::TZamerDBLevel& measurement, const RunUpOptions& options) {
    measurement.EnsureChildren();
    const int regular = measurement.RegularChannelCount();
    if (measurement.MarkerChannelCount() < 1) {
        return {};
    }
    // The tachometer is the channel numbered right after the regular ones, the first marker
    // channel.
    archive::TNaprPreobrDBLevel* tacho = measurement.FindChannel(regular + 1);
    if (tacho == nullptr) {
        return {};
    }
    // Locks held for the conversion only; each channel's samples are copied by the conversion.
    struct Locks {
        std::vector<archive::TNaprPreobrDBLevel*> nodes;
        Locks() = default;
        Locks(const Locks&) = delete;
        Locks& operator=(const Locks&) = delete;
        // Unlocks every node locked so far on any return, early ones included. ConvertToRunUp has
        // finished before this runs, so the spans into node data stay valid for the whole
        // conversion.
        ~Locks() {
            for (archive::TNaprPreobrDBLevel* node : nodes) {
                node->UnlockData();
            }
        }
        void Lock(archive::TNaprPreobrDBLevel* node) {
            node->LockData();
            nodes.push_back(node);
        }
    } locks;
    locks.Lock(tacho);
    const archive::TDataHeader& th = tacho->Header();
    if (th.Kind != static_cast<std::int32_t>(common::kKindSignal) || !(th.XStep > 0)) {
        return {};
    }
    const std::span<const double> tachoValues = tacho->Values();
    std::vector<RunUpChannelInput> inputs;
    for (int c = 1; c <= regular; ++c) {
        archive::TNaprPreobrDBLevel* node = measurement.FindChannel(c);
        if (node == nullptr) {
            continue;
        }
        // The lock is taken before the header is read, so a node skipped as unusable is still
        // unlocked by the destructor.
        locks.Lock(node);
        const archive::TDataHeader& h = node->Header();
        // Only plain time signals: one value per element.
        if (h.Kind != static_cast<std::int32_t>(common::kKindSignal) || !(h.XStep > 0) || h.HasPairs()) {
            continue;
        }
        RunUpChannelInput input;
        input.number = c;
        input.shown = c;
        input.quantity = static_cast<std::uint32_t>(h.Quantity);
        input.samples = node->Values();
        input.sampleRate = 1.0 / h.XStep;
        inputs.push_back(input);
    }
    if (inputs.empty()) {
        return {};
    }
    return ConvertToRunUp(tachoValues, 1.0 / th.XStep, inputs, options);
}

}  // namespace velmar::analysis
