// Run-up objects into run-up files: the record is built in memory from the checked object and handed to the
// archive's run-up writer, so that a file appears whole under a free name or not at all.

#include "import/formats/RunupObjects.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "archive/kinds/KindSupport.hpp"
#include "archive/kinds/attached/RazgonVibegDBLevel.hpp"
#include "archive/kinds/plant/AgregatDBLevel.hpp"
#include "archive/node/FailOpenFile.hpp"
#include "common/UiPort.hpp"
#include "common/codec/DayCount.hpp"
#include "import/formats/ObjectBytes.hpp"
#include "link/LinkTexts.hpp"
#include "link/protocol/Frames.hpp"

namespace velmar::import {
namespace {

namespace fs = std::filesystem;
using archive::RazgonChannel;
using archive::RazgonCurve;
using archive::RazgonRecord;

constexpr std::uint64_t kStartSize = 45;

// Ordyn-2M: the 7-byte run-up head, then the channel blocks.
constexpr std::uint64_t kO2Head = kStartSize;
constexpr std::uint64_t kO2Blocks = kO2Head + 7;
constexpr std::uint64_t kO2PointsAt = 50;
constexpr std::uint64_t kO2PointSize = 16;
constexpr std::uint64_t kO2ChecksumAt = 4935;

// Ordyn-8: a 400-byte run-up head and a 1260-byte run-up table after the start.
constexpr std::uint64_t kO8Head = kStartSize;
constexpr std::uint64_t kO8HeadSize = 400;
constexpr std::uint64_t kO8HeadChecksumAt = 396;
constexpr std::uint64_t kO8Table = kO8Head + kO8HeadSize;
constexpr std::uint64_t kO8TableSize = 1260;
constexpr std::uint64_t kO8TableChecksumAt = 1258;
constexpr std::uint64_t kO8EntrySize = 136;
constexpr std::uint64_t kO8RecordSize = 12;
constexpr int kO8Channels = 9;

bool IsRunupDevice(int deviceType) {
    return deviceType == 11 || deviceType == 51 || deviceType == 61 || deviceType == 70;
}

// The checksum of a region whose own checksum field counts as 0.
bool RegionChecksumGood(std::span<const std::uint8_t> region, std::size_t fieldAt) {
    std::vector<std::uint8_t> copy(region.begin(), region.end());
    const auto stored = static_cast<std::uint16_t>(copy[fieldAt] | (copy[fieldAt + 1] << 8));
    copy[fieldAt] = 0;
    copy[fieldAt + 1] = 0;
    return link::Checksum(copy) == stored;
}

void PutI32(std::array<std::uint8_t, 28>& out, std::size_t at, std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    for (std::size_t i = 0; i < 4; ++i) {
        out[at + i] = static_cast<std::uint8_t>(u >> (8 * i));
    }
}

void PutF64(std::array<std::uint8_t, 28>& out, std::size_t at, double v) {
    std::uint64_t u = 0;
    std::memcpy(&u, &v, sizeof u);
    for (std::size_t i = 0; i < 8; ++i) {
        out[at + i] = static_cast<std::uint8_t>(u >> (8 * i));
    }
}

RazgonChannel EmptyChannel(std::int32_t shown, std::size_t points) {
    RazgonChannel channel;
    // Both instruments name every channel block after machine channel 1 and number it by its own channel.
    channel.number = 1;
    channel.shown = shown;
    for (std::vector<double>& curve : channel.curves) {
        curve.assign(points, 0.0);
    }
    return channel;
}

}  // namespace

bool IsRunupObject(std::span<const std::uint8_t> bytes, int deviceType) {
    return IsRunupDevice(deviceType) && !bytes.empty() && bytes[0] == kRunupObjectType;
}

std::optional<RazgonRecord> BuildOrdyn2MRunup(std::span<const std::uint8_t> bytes, double moment) {
    const ObjectBytes b(bytes);
    if (!b.Has(0, kO2Blocks) || b.U8(0) != kRunupObjectType) {
        return std::nullopt;
    }
    const std::int32_t channels = b.I16(kO2Head + 1);
    const std::int32_t points = b.I16(kO2Head + 3);
    // A block holds at most 305 point records before its checksum; larger counts would read the next block.
    if (channels < 1 || channels > 2 || points < 1 || points > kOrdyn2MRunupMaxPoints) {
        return std::nullopt;
    }
    for (std::int32_t c = 0; c < channels; ++c) {
        const std::uint64_t block = kO2Blocks + kOrdyn2MRunupBlockSize * static_cast<std::uint64_t>(c);
        if (!b.Has(block, kOrdyn2MRunupBlockSize) ||
            link::Checksum(bytes.subspan(block, kO2ChecksumAt)) != b.U16(block + kO2ChecksumAt)) {
            return std::nullopt;
        }
    }

    const auto n = static_cast<std::size_t>(points);
    RazgonRecord record;
    // This instrument measures the first harmonic only: its run-ups are kept in the older two-curve form.
    record.old = true;
    record.moment = moment;
    record.runUp = b.U8(kO2Head) == 1;
    record.speeds.assign(n, 0.0);
    record.seconds.assign(n, 0.0);
    for (std::int32_t c = 0; c < channels; ++c) {
        const std::uint64_t block = kO2Blocks + kOrdyn2MRunupBlockSize * static_cast<std::uint64_t>(c);
        RazgonChannel channel = EmptyChannel(c + 1, n);
        PutI32(channel.params, 0, b.I16(block + 2));
        PutI32(channel.params, 4, b.I16(block + 4));
        PutI32(channel.params, 8, b.I16(block + 6));
        PutF64(channel.params, 12, b.F32(block + 8));
        PutF64(channel.params, 20, b.F32(block + 12));
        for (std::size_t i = 0; i < n; ++i) {
            // The instrument stores the last point first.
            const std::uint64_t p = block + kO2PointsAt + kO2PointSize * (n - 1 - i);
            if (c == 0) {
                record.speeds[i] = b.F32(p);
            }
            channel.Curve(RazgonCurve::kAmplitude1)[i] = b.F32(p + 4);
            channel.Curve(RazgonCurve::kPhase1)[i] = b.F32(p + 8);
        }
        record.channels.push_back(std::move(channel));
    }
    return record;
}

std::optional<RazgonRecord> BuildOrdyn8Runup(std::span<const std::uint8_t> bytes) {
    const ObjectBytes b(bytes);
    if (!b.Has(0, kO8Table + kO8TableSize) || b.U8(0) != kRunupObjectType ||
        link::Checksum(bytes.first(43)) != b.U16(43) ||
        !RegionChecksumGood(bytes.subspan(kO8Head, kO8HeadSize), kO8HeadChecksumAt) ||
        !RegionChecksumGood(bytes.subspan(kO8Table, kO8TableSize), kO8TableChecksumAt)) {
        return std::nullopt;
    }
    const std::int32_t declared = b.I32(kO8Table + 72);
    if (declared < 1) {
        return std::nullopt;
    }
    const auto n = static_cast<std::size_t>(std::min(declared, kMaxOrdyn8CurvePoints));

    RazgonRecord record;
    // The object keeps a two-digit year in its four-digit field.
    common::CivilTime when;
    when.second = b.U8(4);
    when.minute = b.U8(5);
    when.hour = b.U8(6);
    when.year = b.U16(7) % 100 + 2000;
    when.month = b.U8(9);
    when.day = b.U8(10);
    double moment = 0;
    // An impossible date from a damaged clock leaves the moment at the epoch rather than the run-up unsaved.
    if (common::TryEncodeDayCount(when, moment)) {
        record.moment = moment;
    }
    record.runUp = b.U8(kO8Table) == 1;
    record.speeds.assign(n, 0.0);
    record.seconds.assign(n, 0.0);

    const std::int32_t parameter = b.I32(kO8Head + 8);
    // Curve j of a channel: `count` 12-byte records from 45 bytes after its offset, the first float of each
    // the value; only what lies in the object and in the run-up's points is taken.
    auto readCurve = [&](std::uint64_t entry, int j, std::vector<double>& out) {
        const std::int32_t offset = b.I32(entry + 8 + 4 * static_cast<std::uint64_t>(j));
        const std::int32_t count = b.I32(entry + 72 + 4 * static_cast<std::uint64_t>(j));
        if (offset <= 0 || count <= 0) {
            return;
        }
        const std::uint64_t from = kStartSize + static_cast<std::uint64_t>(offset);
        const std::uint64_t inObject = b.Has(from, 0) ? (b.Size() - from) / kO8RecordSize : 0;
        const std::uint64_t take = std::min<std::uint64_t>({static_cast<std::uint64_t>(count), n, inObject});
        for (std::uint64_t i = 0; i < take; ++i) {
            out[i] = b.F32(from + kO8RecordSize * i);
        }
    };

    for (int k = 0; k < kO8Channels; ++k) {
        const bool enabled = b.I32(kO8Head + 44 + 24 * static_cast<std::uint64_t>(k)) == 1;
        const std::uint64_t entry = kO8Table + kO8EntrySize * static_cast<std::uint64_t>(k);
        // A channel the head enables but whose table entry holds no curves gets no block, and is not
        // counted either, so that the file's channel count matches its blocks.
        if (!enabled || b.U8(entry + 4) != 1) {
            continue;
        }
        if (k == 0) {
            readCurve(entry, 0, record.speeds);
            continue;
        }
        RazgonChannel channel = EmptyChannel(k, n);
        PutI32(channel.params, 0, parameter);
        PutI32(channel.params, 4, parameter);
        PutI32(channel.params, 8, parameter);
        PutF64(channel.params, 12, 1.0);
        PutF64(channel.params, 20, 1.0);
        // Curves 1 to 7 are harmonic 1 amplitude and phase, harmonic 2, harmonic 3, and the RMS value.
        for (int curve = 0; curve < archive::kRazgonCurveCount; ++curve) {
            readCurve(entry, curve + 1, channel.curves[static_cast<std::size_t>(curve)]);
        }
        record.channels.push_back(std::move(channel));
    }
    return record;
}

RunupResult WriteRunupObject(std::span<const std::uint8_t> bytes, int deviceType, const fs::path& directory,
                             double now) {
    RunupResult result;
    if (!IsRunupObject(bytes, deviceType)) {
        return result;
    }
    const std::optional<RazgonRecord> record =
        deviceType == 70 ? BuildOrdyn8Runup(bytes) : BuildOrdyn2MRunup(bytes, now);
    if (!record) {
        result.outcome = RunupOutcome::kBadData;
        return result;
    }
    try {
        result.file = archive::TRazgonFile::WriteNew(directory, *record, record->old);
        result.outcome = RunupOutcome::kWritten;
    } catch (const archive::EFailOpenFile&) {
        result.outcome = RunupOutcome::kCannotWrite;
    }
    return result;
}

RunupResult WriteRunupObject(std::span<const std::uint8_t> bytes, int deviceType,
                             archive::TAgregatDBLevel& machine, double now, common::UiPort* ui) {
    RunupResult result = WriteRunupObject(bytes, deviceType, machine.GetPath(), now);
    if (result.outcome == RunupOutcome::kWritten) {
        archive::kinds::AddChildSkippingFailures(machine, [&] {
            return archive::MakeNode<archive::TRazgonVibegDBLevel>(machine.Context(), &machine, result.file);
        });
    } else if (ui != nullptr && result.outcome != RunupOutcome::kNotRunup) {
        ui->MessageDialog(RunupMessage(result.outcome), common::DialogType::Error, common::kButtonOk);
    }
    return result;
}

std::string RunupMessage(RunupOutcome outcome) {
    switch (outcome) {
        case RunupOutcome::kBadData:
            return std::string(link::LinkTexts::Default("LinkProtokol", "ErrorDataRazgon"));
        case RunupOutcome::kCannotWrite:
            return std::string(link::LinkTexts::Default("LinkProtokol", "ErrorCreateFileRazgon"));
        default:
            return {};
    }
}

}  // namespace velmar::import
