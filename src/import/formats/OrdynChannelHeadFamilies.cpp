// The Ordyn-S (device type 120) and Ordyn-2M (device types 11, 51, 61) families: a 45-byte object start, a
// channel head (246 or 242 bytes) with a channel mask for channels 0, 1 and the marker channel 2, then the
// 16-bit values of each present channel in channel order. The two heads differ in where their fields are
// and in what the later instrument adds (RMS per channel, imperial units).

#include <cmath>

#include "import/formats/ObjectBytes.hpp"
#include "import/formats/ObjectFamilies.hpp"
#include "import/records/RecordTiming.hpp"

namespace velmar::import {
namespace {

constexpr std::uint64_t kStartSize = 45;

struct HeadLayout {
    std::uint64_t size;
    std::uint64_t countAt;
    bool count32;
    std::uint64_t signalScaleAt;
    std::uint64_t spectrumScaleAt;
    std::int64_t rmsAt;  // -1: not stored
    bool unitSystem;     // byte 240 says imperial units
    bool markerWordCaption;
};

constexpr HeadLayout kOrdynS{246, 11, true, 19, 51, -1, false, false};
constexpr HeadLayout kOrdyn2M{242, 11, false, 15, 47, 143, true, true};

ImportDateTime StartDate(const ObjectBytes& b) {
    ImportDateTime d;
    d.second = b.U8(4);
    d.minute = b.U8(5);
    d.hour = b.U8(6);
    d.year = FullYear(b.U16(7));
    d.month = b.U8(9);
    d.day = b.U8(10);
    return d;
}

int ParseChannelHead(const ObjectBytes& b, const HeadLayout& layout, const CaptionTexts& t,
                     ImportSink& sink) {
    const std::uint64_t h = kStartSize;
    const std::uint8_t mask = b.U8(h + 0);
    const std::uint8_t recordKind = b.U8(h + 1);
    const std::int32_t quantity = b.U8(h + 2);
    const double durationMs = b.F32(h + 3);
    const std::int64_t rawCount = layout.count32 ? b.I32(h + layout.countAt) : b.U16(h + layout.countAt);
    const std::uint64_t count = rawCount < 0 ? 0 : static_cast<std::uint64_t>(rawCount);
    const bool signal = recordKind == 1 || recordKind == 2;

    double unitFactor = 1.0;
    if (layout.unitSystem && b.U8(h + 240) == 2) {
        if (quantity == 1 || quantity == 2) {
            unitFactor = 25.3999;
        } else if (quantity == 4) {
            unitFactor = 9.8067;
        }
    }

    const std::string number = std::to_string(b.U16(1));
    std::uint64_t at = h + layout.size;
    for (int i = 0; i < 3; ++i) {
        if ((mask & (1u << i)) == 0) {
            continue;
        }
        ImportRecord r;
        r.kind = signal ? 2 : 0;
        r.date = StartDate(b);
        r.xStep = detail::SignalStep(durationMs, count);
        if (i == 2) {
            r.quantity = 16;
            r.marker = 1;
        } else {
            r.quantity = quantity;
        }
        if (signal && (mask & 4) != 0) {
            r.flags = kImportFlagSynchronous;
        }
        const double scale = signal ? b.F32(h + layout.signalScaleAt + 4 * i) : 0.0;
        detail::FillValues(r, b, at, count, scale * unitFactor);
        at += 2 * count;
        r.xEnd = detail::LastX(r.Count(), r.xStep);
        if (layout.rmsAt >= 0) {
            const double rms = b.F32(h + static_cast<std::uint64_t>(layout.rmsAt) + 4 * i);
            if (rms > 0.001) {
                r.refValue = rms * unitFactor;
            }
        }
        std::string caption = t.measurement + number;
        if (i == 2) {
            caption += layout.markerWordCaption ? " " + t.markerWord : " " + t.markerTitle;
        } else {
            caption += t.channel + " " + std::to_string(i + 1);
        }
        caption += detail::KindQuantitySuffix(r.kind, r.quantity);
        sink.Add(std::move(caption), std::move(r));
    }
    return 1;
}

}  // namespace

int ParseOrdynSFamily(std::span<const std::uint8_t> bytes, ImportSink& sink, const CaptionTexts& t) {
    const ObjectBytes b(bytes);
    if (b.Size() == 0 || b.U8(0) != 0) {
        return 0;  // not a measurement
    }
    return ParseChannelHead(b, kOrdynS, t, sink);
}

int ParseOrdyn2MFamily(std::span<const std::uint8_t> bytes, ImportSink& sink, const CaptionTexts& t) {
    const ObjectBytes b(bytes);
    if (b.Size() == 0) {
        return 0;
    }
    if (b.U8(0) == 0) {
        return ParseChannelHead(b, kOrdyn2M, t, sink);
    }
    // Run-up objects (type 12) become run-up files under the target machine, which the distribution into
    // the archive does; they give no records.
    return 0;
}

}  // namespace velmar::import
