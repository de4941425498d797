// The 287-byte family (device types 10, 50, 60): a 287-byte measurement head, then the 16-bit values of each
// present channel, channel 1 first.

#include "import/formats/ObjectBytes.hpp"
#include "import/formats/ObjectFamilies.hpp"
#include "import/records/RecordTiming.hpp"
#include "link/protocol/Frames.hpp"

namespace velmar::import {
namespace {

constexpr std::size_t kHeadSize = 287;

ImportDateTime StartDate(const ObjectBytes& b) {
    // hundredths at 3, then seconds, minutes, hours, uint16 year, month, day
    ImportDateTime d;
    d.second = b.U8(4);
    d.minute = b.U8(5);
    d.hour = b.U8(6);
    d.year = FullYear(b.U16(7));
    d.month = b.U8(9);
    d.day = b.U8(10);
    return d;
}

}  // namespace

int Parse287Family(std::span<const std::uint8_t> bytes, int deviceType, ImportSink& sink,
                   const CaptionTexts& t) {
    const ObjectBytes b(bytes);
    if (deviceType == 60) {
        // Only this instrument fills the checksum; a file without its full start is not one of its objects.
        if (!b.Has(0, 45) || b.U8(0) != 0 || link::Checksum(bytes.first(43)) != b.U16(43)) {
            return 0;
        }
    }
    const std::uint8_t channelFlags = b.U8(45);
    const std::uint8_t kindByte = b.U8(46);
    const bool wattmeter = deviceType == 50 && kindByte != 1 && kindByte != 2;

    ImportRecord proto;
    proto.date = StartDate(b);
    switch (b.U8(47)) {
        case 1:
            proto.quantity = 4;
            break;
        case 2:
            proto.quantity = 2;
            break;
        case 3:
            proto.quantity = 1;
            break;
        default:
            break;
    }
    std::uint64_t count = 0;
    if (wattmeter) {
        // A wattmeter chart: power over time, the duration in seconds.
        proto.kind = 2;
        proto.quantity = 512;
        count = b.U16(56);
        proto.xStep = detail::SignalStep(b.F32(48) * 1000.0, count);
        proto.flags = kImportFlagSynchronous;
    } else if (kindByte == 1) {
        proto.kind = 4;
        count = b.U16(58);
        const double span = b.F32(52);
        proto.xStep = count == 0 ? 0.0 : span / static_cast<double>(count);
    } else if (kindByte == 2) {
        proto.kind = 2;
        count = b.U16(56);
        proto.xStep = detail::SignalStep(b.F32(48), count);
        if ((channelFlags & 4) != 0) {
            proto.flags = kImportFlagSynchronous;
        }
    }

    const std::string number = std::to_string(b.U16(1));
    std::uint64_t at = kHeadSize;
    const int channels = wattmeter ? 1 : 2;
    for (int c = 0; c < channels; ++c) {
        if (!wattmeter && (channelFlags & (1u << c)) == 0) {
            continue;
        }
        ImportRecord r = proto;
        double scale = 0.0;
        if (proto.kind == 2) {
            scale = b.F32(60 + 4 * c);
        } else if (proto.kind == 4) {
            scale = b.F32(92 + 4 * c);
        }
        detail::FillValues(r, b, at, count, scale);
        if (proto.kind == 0) {
            r.values.clear();  // an unknown record kind has no values of its own
        }
        at += 2 * count;
        r.xEnd = detail::LastX(r.Count(), r.xStep);
        const double rms = b.F32(188 + 4 * c);
        if (rms > 0.001) {
            r.refValue = rms;
        }
        std::string caption = t.measurement + number + t.channel + (c == 0 ? " 1" : " 2") +
                              detail::KindQuantitySuffix(r.kind, r.quantity);
        sink.Add(std::move(caption), std::move(r));
    }
    return 1;
}

}  // namespace velmar::import
