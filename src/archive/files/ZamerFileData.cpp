/*
 * Reads and writes the variable part of a measurement file: the named blocks of the block
 * directory, the ten block entries inside each channel record, and each channel's values. A lookup
 * goes through FindEntry, over either the directory or a channel record's entries, and then
 * through ReadEntry, which checks the area against the file and the buffer before reading. A write
 * goes through PlaceBlock or StoreChannelBytes, which pick an area with ChooseArea, write the data
 * and only then the directory entry or channel record that points at them. GetChannel keeps one
 * decoded record in cachedChannel_, which SetChannel drops before its write and refills after it.
 * Each public writer here calls RefuseOldVersion first, so a version 300 file is read and never
 * changed.
 */
#include "archive/files/ZamerFile.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include "archive/files/ZamerFileParts.hpp"
#include "common/codec/Real48.hpp"

// The blocks and the channels of a measurement file: the variable part, whose offsets and lengths come from
// the file itself and are checked before anything is read or written there.

namespace velmar::archive {

using namespace layout;
using namespace zamer;

// ---- blocks ----

std::int64_t TZamerFile::ReadEntry(const ZamerBlockEntry* entry, std::span<std::uint8_t> buffer) {
    // A negative offset or length can only come from a damaged entry; it is refused before the
    // unsigned casts below would turn it into a huge number.
    if (entry == nullptr || entry->offset < 0 || entry->length < 0) {
        return -1;
    }
    const auto length = static_cast<std::uint64_t>(entry->length);
    // An empty block succeeds with 0 without touching the file or checking its offset.
    if (length == 0) {
        return 0;
    }
    // A block larger than the buffer gives -1 before anything is read, never a partial read.
    if (length > buffer.size()) {
        return -1;
    }
    // EFailOpenFile thrown while opening, checking the size or reading is turned into -1, so
    // callers see a single failure value.
    try {
        ReadScope scope(*this);
        // Only the first `length` bytes of the buffer are filled; the rest stay as the caller left
        // them.
        if (!AreaInFile(static_cast<std::uint64_t>(entry->offset), length) ||
            !ReadAt(static_cast<std::uint64_t>(entry->offset), buffer.first(length))) {
            return -1;
        }
    } catch (const EFailOpenFile&) {
        return -1;
    }
    return static_cast<std::int64_t>(length);
}

std::optional<std::vector<std::uint8_t>> TZamerFile::ReadEntry(const ZamerBlockEntry* entry) {
    if (entry == nullptr || entry->offset < 0 || entry->length < 0) {
        return std::nullopt;
    }
    try {
        // The size is checked against the file before any memory is taken for it.
        if (!AreaInFile(static_cast<std::uint64_t>(entry->offset),
                        static_cast<std::uint64_t>(entry->length))) {
            return std::nullopt;
        }
    } catch (const EFailOpenFile&) {
        return std::nullopt;
    }
    // By now the length is nonnegative and lies within the file, so this allocation is bounded by
    // the file's size.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(entry->length));
    // The span overload repeats its checks; a zero-length entry yields an empty vector, not
    // nullopt.
    if (ReadEntry(entry, bytes) < 0) {
        return std::nullopt;
    }
    return bytes;
}

namespace {

// The first entry with that identifier, or null when none matches or ValidId rejects the
// identifier. The pointer points into `entries`, so it is only good while the directory or record
// it came from lives.
const ZamerBlockEntry* FindEntry(std::span<const ZamerBlockEntry> entries, int id) {
    if (!ValidId(id)) {
        return nullptr;
    }
    const auto it = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.id == id; });
    return it == entries.end() ? nullptr : &*it;
}

}  // namespace

// The directory is loaded on first use; a directory that cannot be read counts as "no such block".
std::int64_t TZamerFile::ReadBlock(int id, std::span<std::uint8_t> buffer) {
    try {
        LoadFixed(kDirectoryBlock);
    } catch (const EFailOpenFile&) {
        return -1;
    }
    return ReadEntry(FindEntry(directory_, id), buffer);
}

std::optional<std::vector<std::uint8_t>> TZamerFile::ReadBlock(int id) {
    try {
        LoadFixed(kDirectoryBlock);
    } catch (const EFailOpenFile&) {
        return std::nullopt;
    }
    return ReadEntry(FindEntry(directory_, id));
}

// The length comes from the entry alone; its area is not checked against the file here, so a
// following ReadBlock can still give -1.
std::int64_t TZamerFile::BlockLength(int id) {
    try {
        LoadFixed(kDirectoryBlock);
    } catch (const EFailOpenFile&) {
        return -1;
    }
    const ZamerBlockEntry* entry = FindEntry(directory_, id);
    return entry == nullptr ? -1 : entry->length;
}

// The entry already holding `id` is reused, else the first one with identifier 0. Only `entries`
// is changed, so the caller decides when the updated entries reach the disk.
bool TZamerFile::PlaceBlock(std::span<ZamerBlockEntry> entries, int id, std::span<const std::uint8_t> data) {
    auto it = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.id == id; });
    const bool reuse = it != entries.end();
    if (!reuse) {
        it = std::find_if(entries.begin(), entries.end(), [](const auto& e) { return e.id == 0; });
    }
    if (it == entries.end()) {
        return false;
    }
    WriteScope scope(*this);
    // The old area is offered to ChooseArea only for a reused entry with sane fields; otherwise
    // offset 0 and length 0 are passed, so a new area must be chosen.
    const bool oldValid = reuse && it->offset >= 0 && it->length >= 0;
    const auto area = ChooseArea(oldValid ? static_cast<std::uint64_t>(it->offset) : 0,
                                 oldValid ? static_cast<std::uint64_t>(it->length) : 0, data.size(),
                                 static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()));
    if (!area) {
        Fail(kTooLarge, ShownPath(pending_.get(), path_));
    }
    // The data go first: the entry that points to them is written only once they are there.
    WriteAt(*area, data);
    *it = ZamerBlockEntry{static_cast<std::int16_t>(id), static_cast<std::int32_t>(*area),
                          static_cast<std::int32_t>(data.size())};
    return true;
}

// Works on a copy of the directory: a failing PlaceBlock leaves directory_ as it was, and when no
// entry is free nothing at all has been written.
bool TZamerFile::WriteBlock(int id, std::span<const std::uint8_t> data) {
    RefuseOldVersion();
    if (!ValidId(id) || data.empty()) {
        return false;
    }
    LoadFixed(kDirectoryBlock);
    WriteScope scope(*this);
    ZamerDirectory directory = directory_;
    if (!PlaceBlock(directory, id, data)) {
        return false;  // no free entry: the caller must tell the user
    }
    // The new directory becomes current so that WriteFixed encodes it; if that write throws,
    // swapping back restores the cached directory before the exception goes on.
    std::swap(directory, directory_);
    try {
        WriteFixed(kDirectoryBlock);
    } catch (...) {
        std::swap(directory, directory_);
        throw;
    }
    return true;
}

// `record` is filled even when null is returned; for k out of range GetChannel gives an empty
// record, whose entries are never searched.
const ZamerBlockEntry* TZamerFile::FindChannelBlock(int k, int id, TChannelRecord& record) {
    record = GetChannel(k);
    if (k < 1 || k > ChannelCount()) {
        return nullptr;
    }
    return FindEntry(record.blocks, id);
}

std::int64_t TZamerFile::ReadChannelBlock(int k, int id, std::span<std::uint8_t> buffer) {
    try {
        TChannelRecord record;
        return ReadEntry(FindChannelBlock(k, id, record), buffer);
    } catch (const EFailOpenFile&) {
        return -1;
    }
}

std::optional<std::vector<std::uint8_t>> TZamerFile::ReadChannelBlock(int k, int id) {
    try {
        TChannelRecord record;
        return ReadEntry(FindChannelBlock(k, id, record));
    } catch (const EFailOpenFile&) {
        return std::nullopt;
    }
}

std::int64_t TZamerFile::ChannelBlockLength(int k, int id) {
    try {
        TChannelRecord record;
        const ZamerBlockEntry* entry = FindChannelBlock(k, id, record);
        return entry == nullptr ? -1 : entry->length;
    } catch (const EFailOpenFile&) {
        return -1;
    }
}

// PlaceBlock changes only this copy of the record; SetChannel then writes it, which also marks it
// in use and sets packing 0. The WriteScope keeps one handle open for both the data and the
// record.
bool TZamerFile::WriteChannelBlock(int k, int id, std::span<const std::uint8_t> data) {
    RefuseOldVersion();
    if (!ValidId(id) || data.empty() || k < 1 || k > ChannelCount()) {
        return false;
    }
    TChannelRecord record = GetChannel(k);
    WriteScope scope(*this);
    if (!PlaceBlock(record.blocks, id, data)) {
        return false;
    }
    return SetChannel(k, record);
}

// ---- channels ----

int TZamerFile::ChannelCount() {
    // Throws EFailOpenFile when the description block cannot be read.
    LoadFixed(kDescriptionBlock);
    return description_.channelCount;
}

TChannelRecord TZamerFile::GetChannel(int k) {
    if (k < 1 || k > ChannelCount()) {
        // An out-of-range request also drops the cached record.
        cachedChannelNumber_ = -1;
        return {};
    }
    if (cachedChannelNumber_ == k) {
        return cachedChannel_;
    }
    // Records lie back to back: channel 3 of a version 301 file is read at kRecords301 + 2 *
    // TChannelRecord::kSize.
    const auto index = static_cast<std::uint64_t>(k - 1);
    if (version_ == kVersion300) {
        std::array<std::uint8_t, kRecordSize300> bytes{};
        if (!ReadAt(kRecords300 + kRecordSize300 * index, bytes)) {
            Fail(kCantRead, ShownPath(pending_.get(), path_), errno);
        }
        cachedChannel_ = layout300::DecodeChannel(bytes);
    } else {
        std::array<std::uint8_t, TChannelRecord::kSize> bytes{};
        if (!ReadAt(kRecords301 + TChannelRecord::kSize * index, bytes)) {
            Fail(kCantRead, ShownPath(pending_.get(), path_), errno);
        }
        cachedChannel_ = TChannelRecord::Decode(bytes);
    }
    cachedChannelNumber_ = k;
    return cachedChannel_;
}

// The cache is dropped before the write, so that a WriteAt that throws cannot leave it showing a
// record that never reached the disk; it is refilled only after the write.
bool TZamerFile::SetChannel(int k, const TChannelRecord& record) {
    RefuseOldVersion();
    if (k < 1 || k > ChannelCount()) {
        return false;
    }
    TChannelRecord stored = record;
    stored.inUse = 1;
    stored.packing = 0;
    std::array<std::uint8_t, TChannelRecord::kSize> bytes{};
    stored.Encode(bytes);
    cachedChannelNumber_ = -1;
    WriteAt(kRecords301 + TChannelRecord::kSize * static_cast<std::uint64_t>(k - 1), bytes);
    cachedChannel_ = stored;
    cachedChannelNumber_ = k;
    return true;
}

std::int64_t TZamerFile::ChannelDataSize(int k) {
    try {
        const TChannelRecord record = GetChannel(k);
        if (!record.IsInUse() || !AreaInFile(record.dataOffset, record.dataLength)) {
            return -1;
        }
        const auto length = static_cast<std::int64_t>(record.dataLength);
        // Version 301 stores harmonics as 8-byte doubles; version 300 stores 6-byte reals, e.g.
        // 600 bytes give 100 values and 800 bytes of doubles.
        if (CodingOf(record) == ChannelCoding::Harmonics) {
            return version_ == kVersion300 ? length / 6 * 8 : length;
        }
        // Every other channel stores 2-byte integers that each become an 8-byte double: 1000
        // stored bytes need 4000.
        return length * 4;
    } catch (const EFailOpenFile&) {
        return -1;
    }
}

std::int64_t TZamerFile::ReadChannelData(int k, std::span<double> out) {
    try {
        const TChannelRecord record = GetChannel(k);
        if (!record.IsInUse() || record.dataLength == 0 || record.packing != 0 ||
            !IsPlausibleChannel(record)) {
            return -1;
        }
        ReadScope scope(*this);
        if (!AreaInFile(record.dataOffset, record.dataLength)) {
            return -1;
        }
        const std::uint64_t offset = record.dataOffset;
        const std::uint64_t length = record.dataLength;
        const double scale = record.scale;

        switch (CodingOf(record)) {
            case ChannelCoding::Harmonics: {
                if (version_ == kVersion301) {
                    // Bounded by the caller's buffer and by whole stored doubles; a trailing
                    // remainder of fewer than 8 bytes is ignored. The doubles are read straight
                    // into `out`.
                    const std::size_t n = std::min<std::uint64_t>(out.size(), length / sizeof(double));
                    if (!ReadAt(offset, WritableBytes(out.first(n))) ||
                        !std::all_of(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(n),
                                     IsPlausibleValue)) {
                        return -1;
                    }
                    return static_cast<std::int64_t>(n);
                }
                // kChunk six-byte reals take about the bytes of kSampleChunk int16 values, so the
                // version 300 buffer has the size of the integer chunk buffer.
                constexpr std::size_t kChunk = kSampleChunk * 2 / 6;
                std::array<std::uint8_t, kChunk * 6> buffer;
                const std::size_t n =
                    std::min<std::uint64_t>(out.size(), std::min(length, kMaxHarmonicBytes300) / 6);
                for (std::size_t done = 0; done < n;) {
                    const std::size_t m = std::min(kChunk, n - done);
                    if (!ReadAt(offset + done * 6, std::span(buffer).first(m * 6))) {
                        return -1;
                    }
                    for (std::size_t i = 0; i < m; ++i) {
                        out[done + i] = common::Real48ToDouble(buffer.data() + 6 * i);
                        if (!IsPlausibleValue(out[done + i])) {
                            return -1;
                        }
                    }
                    done += m;
                }
                return static_cast<std::int64_t>(n);
            }
            case ChannelCoding::Pairs:
            case ChannelCoding::Values: {
                // One read puts the stored integers into the last quarter of the caller's buffer; they are
                // then converted front to back through a fixed chunk buffer. A chunk's doubles never reach
                // the integers not yet converted (8 bytes out for every 2 in, the integers starting at 6/8 of
                // the buffer), so no memory is needed beyond the chunk and one system call does the reading.
                const bool pairs = CodingOf(record) == ChannelCoding::Pairs;
                // Pairs are counted whole, 4 stored bytes each: with room for 7 doubles and 40
                // stored bytes, min(3, 10) * 2 = 6 doubles.
                const std::size_t n = pairs ? std::min<std::uint64_t>(out.size() / 2, length / 4) * 2
                                            : std::min<std::uint64_t>(out.size(), length / 2);
                auto* base = reinterpret_cast<std::uint8_t*>(out.data());
                // For n = 100 the doubles take bytes 0..800 of the buffer and the integers are
                // read into bytes 600..800.
                const std::size_t stored = 6 * n;
                if (!ReadAt(offset, std::span<std::uint8_t>(base + stored, 2 * n))) {
                    return -1;
                }
                std::array<std::int16_t, kSampleChunk> buffer;
                for (std::size_t done = 0; done < n;) {
                    const std::size_t m = std::min(kSampleChunk, n - done);
                    // The chunk is copied out before expanding because the last chunks' doubles
                    // overwrite the very integers they are made from.
                    std::memcpy(buffer.data(), base + stored + 2 * done, 2 * m);
                    (pairs ? ExpandPairs : ExpandValues)(buffer.data(), m, scale, out.data() + done);
                    done += m;
                }
                return static_cast<std::int64_t>(n);
            }
        }
    } catch (const EFailOpenFile&) {
    }
    return -1;
}

std::optional<std::vector<double>> TZamerFile::ReadChannelData(int k) {
    const std::int64_t size = ChannelDataSize(k);
    if (size < 0) {
        return std::nullopt;
    }
    // Sized from ChannelDataSize, then trimmed to the doubles actually filled, which can be fewer
    // (whole pairs, version 300 cap).
    std::vector<double> values(static_cast<std::size_t>(size) / sizeof(double));
    const std::int64_t n = ReadChannelData(k, values);
    if (n < 0) {
        return std::nullopt;
    }
    values.resize(static_cast<std::size_t>(n));
    return values;
}

// The record is taken by value; the limit matches its uint32 offset and length fields. `writeData`
// may change the record (the scale) before it is written.
std::int64_t TZamerFile::StoreChannelBytes(
    int k, TChannelRecord record, std::uint64_t length,
    const std::function<void(std::uint64_t offset, TChannelRecord& record)>& writeData) {
    WriteScope scope(*this);
    const auto area =
        ChooseArea(record.dataOffset, record.dataLength, length, std::numeric_limits<std::uint32_t>::max());
    if (!area) {
        Fail(kTooLarge, ShownPath(pending_.get(), path_));
    }
    // Data first, record after: a write that fails on the way leaves the record as it was.
    writeData(*area, record);
    record.dataOffset = static_cast<std::uint32_t>(*area);
    record.dataLength = static_cast<std::uint32_t>(length);
    SetChannel(k, record);
    return static_cast<std::int64_t>(length);
}

std::int64_t TZamerFile::WriteChannelData(int k, std::span<const double> values, std::size_t* clipped) {
    RefuseOldVersion();
    if (clipped != nullptr) {
        *clipped = 0;
    }
    TChannelRecord record = GetChannel(k);
    if (!record.IsInUse() || values.empty()) {
        return -1;
    }
    const ChannelCoding coding = CodingOf(record);
    if (coding == ChannelCoding::Harmonics) {
        // Harmonics are stored as raw doubles, so their scale is always 1.0.
        record.scale = 1.0;
        return StoreChannelBytes(k, record, values.size_bytes(), [&](std::uint64_t offset, TChannelRecord&) {
            WriteAt(offset, Bytes(values));
        });
    }

    const bool pairs = coding == ChannelCoding::Pairs;
    const std::size_t stride = pairs ? 2 : 1;
    // An odd trailing value of a pair channel is dropped: 5 values store 2 pairs, and a single
    // value leaves nothing, so -1.
    const std::span<const double> input = values.first(pairs ? values.size() / 2 * 2 : values.size());
    if (input.empty()) {
        return -1;
    }
    // The automatic scale codes the peak as 15000 steps. A peak of 0 says nothing, so the values' own largest
    // magnitude stands in for it; and should the values overflow the integers at the scale of a stale peak,
    // they are stored again at the scale of their largest magnitude.
    const bool automatic = record.scale == 0.0 || !std::isfinite(record.scale);
    const double peak = std::isfinite(record.peak) ? std::fabs(record.peak) : 0.0;
    double scale = record.scale;
    if (automatic) {
        // With a peak of 30 the scale codes 30 as 15000 steps, 0.002 per step.
        scale = ScaleFor(peak > 0.0 ? peak : LargestMagnitude(input, stride));
    }

    // Integers are converted in chunks of a fixed buffer and handed to the system a batch of chunks at a
    // time.
    constexpr std::size_t kChunksPerWrite = 16;
    // The buffer holds at most 16 chunks, and no more than the input for a short channel.
    const std::size_t bufferValues = std::min(input.size(), kSampleChunk * kChunksPerWrite);
    const std::unique_ptr<std::int16_t[]> buffer(new std::int16_t[bufferValues]);
    std::size_t lost = 0;
    // `lost` is reset at each pass, so after a retry it counts only the stored pass. Overflow
    // stops the pass only for an automatic scale; at a caller's scale the values saturate and are
    // counted instead.
    const auto store = [&](std::uint64_t offset, double s, bool stopOnOverflow) {
        lost = 0;
        std::size_t filled = 0;
        std::size_t written = 0;
        for (std::size_t done = 0; done < input.size();) {
            const std::size_t m = std::min(kSampleChunk, input.size() - done);
            const QuantizeResult r = pairs ? QuantizePairs(input.data() + done, m, s, buffer.get() + filled)
                                           : QuantizeValues(input.data() + done, m, s, buffer.get() + filled);
            if (r.overflow && stopOnOverflow) {
                return false;
            }
            lost += r.lost;
            filled += m;
            done += m;
            // The buffer is handed on when full or at the end; `written` counts the integers
            // already on disk, giving the next offset at 2 bytes each.
            if (filled == bufferValues || done == input.size()) {
                WriteAt(offset + 2 * written, Bytes(std::span<const std::int16_t>(buffer.get(), filled)));
                written += filled;
                filled = 0;
            }
        }
        return true;
    };
    const auto result =
        StoreChannelBytes(k, record, input.size_bytes() / 4, [&](std::uint64_t offset, TChannelRecord& r) {
            // The retry writes at the same offset, overwriting the stopped pass; a scale from the
            // larger of the peak and the largest magnitude keeps every value within the integers.
            if (!store(offset, scale, automatic)) {
                scale = ScaleFor(std::max(peak, LargestMagnitude(input, stride)));
                store(offset, scale, false);
            }
            r.scale = scale;
        });
    if (clipped != nullptr) {
        *clipped = lost;
    }
    return result;
}

std::optional<std::vector<std::uint8_t>> TZamerFile::ReadChannelRaw(int k) {
    try {
        const TChannelRecord record = GetChannel(k);
        if (!record.IsInUse() || !AreaInFile(record.dataOffset, record.dataLength)) {
            return std::nullopt;
        }
        std::vector<std::uint8_t> bytes(record.dataLength);
        if (!ReadAt(record.dataOffset, bytes)) {
            return std::nullopt;
        }
        return bytes;
    } catch (const EFailOpenFile&) {
        return std::nullopt;
    }
}

std::int64_t TZamerFile::WriteChannelRaw(int k, std::span<const std::int16_t> samples) {
    RefuseOldVersion();
    const TChannelRecord record = GetChannel(k);
    // Only signal channels take raw samples; the record is passed on unchanged, so its scale stays
    // and only the offset and length change.
    if (!record.IsInUse() || samples.empty() || record.kind != 2) {
        return -1;
    }
    return StoreChannelBytes(k, record, samples.size_bytes(),
                             [&](std::uint64_t offset, TChannelRecord&) { WriteAt(offset, Bytes(samples)); });
}

bool TZamerFile::MatchesRequirements(const common::MeasurementParams& required) {
    try {
        return common::MatchesRequirements(GetParams(), required);
    } catch (const EFailOpenFile&) {
        // GetParams throwing EFailOpenFile lands here.
        return false;  // parameters that cannot be read meet no requirement
    }
}

}  // namespace velmar::archive
