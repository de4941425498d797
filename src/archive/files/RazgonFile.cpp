/*
 * Reads and writes the run-up records laid out in RazgonFile.hpp. ParseHeader checks the six-byte
 * signature and decodes the 23-byte node header; ReadHeader reads only that prefix from disk. Read
 * loads the whole file, up to kMaxFileSize, and Parse reuses ParseHeader, then reads the speed and
 * second arrays and each channel block, checking that the bytes are there before allocating
 * anything. Serialize builds the byte image, and WriteNew stages it and then publishes it under
 * the first free RVnnnnnn.VIB name.
 */
#include "archive/files/RazgonFile.hpp"

#include <algorithm>
#include <cstdio>
#include <system_error>

#include "archive/node/FailOpenFile.hpp"
#include "common/Errors.hpp"
#include "common/io/BinaryIo.hpp"
#include "common/io/FileGateway.hpp"
#include "common/io/Paths.hpp"

namespace velmar::archive {

namespace fs = std::filesystem;

namespace {

// The largest number of free names tried in one directory before giving up.
constexpr int kMaxNameTries = 100000;

// Reads `kept` values and then skips the remaining `stored - kept`, so `kept` must not exceed
// `stored`. For stored 200000 and kept 131072, 131072 values are read and 68928 * 8 = 551424 bytes
// are skipped.
void ReadDoubles(common::BinaryReader& reader, std::int64_t stored, std::int64_t kept,
                 std::vector<double>& out) {
    out.resize(static_cast<std::size_t>(kept));
    for (std::int64_t i = 0; i < kept; ++i) {
        out[static_cast<std::size_t>(i)] = reader.F64();
    }
    // Points beyond the cap are skipped so that the next array starts where it is stored.
    reader.Skip(static_cast<std::size_t>(stored - kept) * 8);
}

// Writes exactly n values whatever the vector holds: with 3 values and n = 5, the 3 values are
// followed by two zeros, and a longer vector is cut at n.
void WriteDoubles(common::BinaryWriter& writer, const std::vector<double>& values, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        writer.F64(i < values.size() ? values[i] : 0.0);
    }
}

}  // namespace

RazgonHeader TRazgonFile::ParseHeader(std::string_view bytes) {
    common::BinaryReader reader(bytes);
    // A buffer shorter than six bytes gives a shorter slice that matches neither signature, so it
    // is refused as foreign.
    const std::string_view signature = bytes.substr(0, std::min<std::size_t>(bytes.size(), 6));
    RazgonHeader header;
    if (signature == kSignature11) {
        header.old = false;
    } else if (signature == kSignature10) {
        header.old = true;
    } else {
        throw common::FormatError("not a run-up file: invalid signature");
    }
    reader.Skip(6);
    header.moment = reader.F64();
    // Only the byte value 1 means run-up; every other value reads as coast-down.
    header.runUp = reader.U8() == 1;
    header.channelCount = reader.I32();
    header.pointCount = reader.I32();
    return header;
}

RazgonHeader TRazgonFile::ReadHeader(const fs::path& path) {
    const common::RegularFile file = common::RegularFile::Open(path);
    if (!file.IsOpen()) {
        throw EFailOpenFile("Ops !");
    }
    const std::optional<std::string> prefix = file.ReadPrefix(kNodeHeaderSize);
    if (!prefix) {
        throw EFailOpenFile("Ops !");
    }
    try {
        return ParseHeader(*prefix);
    } catch (const common::FormatError&) {
        throw EFailOpenFile("Ops ! Invalid razgon signature !");
    }
}

RazgonRecord TRazgonFile::Parse(std::string_view bytes) {
    const RazgonHeader header = ParseHeader(bytes);
    common::BinaryReader reader(bytes);
    // A second reader parses the body: the header was decoded by ParseHeader on its own reader,
    // and `carried` starts right after it at offset 23.
    reader.Seek(kNodeHeaderSize);
    RazgonRecord record;
    record.old = header.old;
    record.moment = header.moment;
    record.runUp = header.runUp;
    record.carried = reader.I32();
    if (header.channelCount < 0 || header.pointCount < 0) {
        throw common::FormatError("negative channel or point count");
    }
    if (header.channelCount > kMaxChannels) {
        throw common::FormatError("channel count beyond any machine");
    }
    const std::int64_t n = header.pointCount;
    // Both speed arrays must be there before anything is allocated for them.
    if (static_cast<std::uint64_t>(n) * 16 > reader.Remaining()) {
        throw common::FormatError("point count beyond the file");
    }
    const std::int64_t kept = std::min(n, kMaxPoints);
    record.declaredPoints = n;
    ReadDoubles(reader, n, kept, record.speeds);
    ReadDoubles(reader, n, kept, record.seconds);
    const int curves = header.old ? 2 : kRazgonCurveCount;
    // Blocks hold all n stored points, not the kept ones. A QXV11 record with n = 100 has blocks
    // of 36 + 7 * 8 * 100 = 5636 bytes; with n = 0 a block is still 36 bytes.
    const std::uint64_t blockSize = kChannelHeadSize + static_cast<std::uint64_t>(curves) * 8 * n;
    // Room for the blocks that are there, not for the ones the header claims.
    record.channels.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(
        static_cast<std::uint64_t>(header.channelCount), reader.Remaining() / blockSize)));
    for (std::int32_t c = 0; c < header.channelCount; ++c) {
        if (blockSize > reader.Remaining()) {
            // If C = 8 and only 5 whole blocks fit, reading stops with 3 missing.
            record.missingChannels = header.channelCount - c;
            break;
        }
        RazgonChannel channel;
        channel.number = reader.I32();
        channel.shown = reader.I32();
        // The 28 parameter bytes complete the 36-byte block head, after the two i32 fields.
        reader.ReadInto(channel.params);
        for (int k = 0; k < kRazgonCurveCount; ++k) {
            if (k < curves) {
                ReadDoubles(reader, n, kept, channel.curves[static_cast<std::size_t>(k)]);
            } else {
                // Curves that a QXV10 file lacks become zeros of the kept length, so every channel
                // has seven curves as long as `speeds`.
                channel.curves[static_cast<std::size_t>(k)].assign(static_cast<std::size_t>(kept), 0.0);
            }
        }
        record.channels.push_back(std::move(channel));
    }
    return record;
}

RazgonRecord TRazgonFile::Read(const fs::path& path) {
    common::FileContent content = common::ReadBoundedFile(path, kMaxFileSize);
    if (!content.Ok()) {
        throw EFailOpenFile("Ops !");
    }
    return Parse(content.bytes);
}

bool TRazgonFile::IsRunUp(const std::vector<double>& speeds) {
    // Only the first and last speeds are compared: an empty list, or equal end speeds, counts as
    // coast-down.
    return !speeds.empty() && speeds.front() < speeds.back();
}

std::string TRazgonFile::Serialize(const RazgonRecord& record, bool older) {
    const std::size_t n = record.speeds.size();
    std::vector<std::uint8_t> out;
    // This is only a capacity hint; it counts seven curves even when `older` writes two.
    out.reserve(kHeaderSize + 16 * n +
                record.channels.size() * (kChannelHeadSize + kRazgonCurveCount * 8 * n));
    common::BinaryWriter writer(out);
    const std::string_view signature = older ? kSignature10 : kSignature11;
    const std::size_t curves = older ? 2 : kRazgonCurveCount;
    writer.Bytes(std::span(reinterpret_cast<const std::uint8_t*>(signature.data()), signature.size()));
    writer.F64(record.moment);
    writer.U8(record.runUp ? 1 : 0);
    writer.I32(static_cast<std::int32_t>(record.channels.size()));
    // N comes from the speeds, and every other array is padded or cut to it by WriteDoubles.
    writer.I32(static_cast<std::int32_t>(n));
    writer.I32(record.carried);
    WriteDoubles(writer, record.speeds, n);
    WriteDoubles(writer, record.seconds, n);
    for (const RazgonChannel& channel : record.channels) {
        writer.I32(channel.number);
        writer.I32(channel.shown);
        writer.Bytes(channel.params);
        for (std::size_t c = 0; c < curves; ++c) {
            WriteDoubles(writer, channel.curves[c], n);
        }
    }
    return std::string(out.begin(), out.end());
}

fs::path TRazgonFile::WriteNew(const fs::path& directory, const RazgonRecord& record, bool older) {
    // These are the caps Parse applies, so any file written here is kept whole when it is read
    // back.
    if (record.speeds.size() > static_cast<std::size_t>(kMaxPoints) ||
        record.channels.size() > static_cast<std::size_t>(kMaxChannels)) {
        throw EFailOpenFile("Ops !");
    }
    const std::string bytes = Serialize(record, older);
    try {
        // The bytes are written once, to a pending file; only the publish step is repeated for
        // each candidate name.
        common::PendingNewFile pending(directory / "RV.VIB");
        pending.Write(bytes);
        for (int i = 1; i <= kMaxNameTries; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "RV%06d.VIB", i);
            // A name taken in another case would look like the same file to the archive.
            if (common::FindEntryNoCase(directory, name)) {
                continue;
            }
            // When TryPublish refuses a name, the loop goes on to the next number.
            if (pending.TryPublish(directory / name)) {
                return directory / name;
            }
        }
    } catch (const std::system_error&) {
    }
    throw EFailOpenFile("Ops !");
}

}  // namespace velmar::archive
