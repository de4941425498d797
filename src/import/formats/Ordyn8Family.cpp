// The Ordyn-8 family (device type 70): a 45-byte object start with its own checksum, a 16-byte block, a
// 1228-byte channel table with its checksum, then the 16-bit values of each present channel (channel 0 is
// the tachometer marker, 1 to 8 the measuring channels). A wrong checksum drops the object.

#include <algorithm>
#include <array>

#include "import/formats/ObjectBytes.hpp"
#include "import/formats/ObjectFamilies.hpp"
#include "import/records/RecordTiming.hpp"
#include "link/protocol/Frames.hpp"

namespace velmar::import {
namespace {

constexpr std::uint64_t kStartSize = 45;
constexpr std::uint64_t kTableAt = kStartSize + 16;
constexpr std::uint64_t kTableSize = 1228;
constexpr std::uint64_t kTableChecksumAt = 1224;
constexpr std::uint64_t kEntrySize = 116;

bool TableChecksumGood(std::span<const std::uint8_t> table) {
    std::array<std::uint8_t, kTableSize> copy{};
    std::copy(table.begin(), table.end(), copy.begin());
    const std::uint16_t stored =
        static_cast<std::uint16_t>(copy[kTableChecksumAt] | (copy[kTableChecksumAt + 1] << 8));
    copy[kTableChecksumAt] = 0;
    copy[kTableChecksumAt + 1] = 0;
    return link::Checksum(copy) == stored;
}

}  // namespace

int ParseOrdyn8Family(std::span<const std::uint8_t> bytes, ImportSink& sink, const CaptionTexts& t) {
    const ObjectBytes b(bytes);
    if (!b.Has(0, kStartSize) || link::Checksum(bytes.first(43)) != b.U16(43)) {
        return 0;
    }
    if (b.U8(0) != 0) {
        // Run-up objects (type 12) become run-up files under the target machine, which the distribution
        // into the archive does; they give no records.
        return 0;
    }
    if (!b.Has(kTableAt, kTableSize) || !TableChecksumGood(bytes.subspan(kTableAt, kTableSize))) {
        return 0;
    }
    const std::uint64_t tb = kTableAt;
    ImportDateTime date;
    date.second = b.U8(tb + 5);
    date.minute = b.U8(tb + 6);
    date.hour = b.U8(tb + 7);
    date.year = FullYear(b.U16(tb + 8));
    date.month = b.U8(tb + 10);
    date.day = b.U8(tb + 11);
    const std::int32_t averagesField = b.I32(tb + 64);
    // No averaging is stored as 0 by some firmware; dividing by it would make every line infinite.
    const double averages = averagesField > 0 ? averagesField : 1.0;
    const bool markerPresent = b.I32(tb + 72) == 1;
    const std::string number = std::to_string(b.U16(1));

    std::uint64_t at = kTableAt + kTableSize;
    for (std::uint64_t k = 0; k < 9; ++k) {
        const std::uint64_t e = tb + kEntrySize * k;
        if (b.I32(e + 72) != 1) {
            continue;
        }
        ImportRecord r;
        r.kind = b.I32(e + 76);
        if (k == 0) {
            r.quantity = 16;
            r.marker = 1;
        } else {
            r.quantity = b.I32(e + 80);
        }
        const double unit = (r.kind == 2 || k == 0) ? 1000.0 : 1.0;
        r.xOrigin = b.F64(e + 84) / unit;
        r.xStep = b.F64(e + 92) / unit;
        r.xEnd = b.F64(e + 100) / unit;
        r.date = date;
        r.flags = markerPresent ? kImportFlagSynchronous : 0;
        const std::int32_t count = b.I32(e + 108);
        const std::int32_t size = b.I32(e + 168);
        const std::uint64_t sizeBytes = size < 0 ? 0 : static_cast<std::uint64_t>(size);
        double factor = b.F64(e + 156);
        if (r.kind == 4) {
            factor /= averages;
        }
        // The count is taken as far as the channel's own bytes reach, so that one channel never reads the
        // next.
        const std::uint64_t n =
            std::min<std::uint64_t>(count < 0 ? 0 : static_cast<std::uint64_t>(count), sizeBytes / 2);
        detail::FillValues(r, b, at, n, factor);
        at += sizeBytes;
        const double rms = b.F64(e + 112);
        if (rms > 0.001) {
            r.refValue = rms;
        }
        std::string caption = t.measurement + number;
        if (k == 0) {
            caption += " " + t.markerTitle;
        } else {
            caption += t.channel + " " + std::to_string(k);
        }
        caption += detail::KindQuantitySuffix(r.kind, r.quantity);
        sink.Add(std::move(caption), std::move(r));
    }
    return 1;
}

}  // namespace velmar::import
