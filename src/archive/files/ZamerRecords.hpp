#pragma once
// The fixed records of a measurement file, as this program keeps them in memory and as they lie on disk.
//
// Each record of the version 301 layout lists its fields once (Fields), and that list both reads and writes
// it; the sizes are checked against the layout at compile time. Version 300 files are only ever read, and
// their records are turned into the version 301 ones here as well.
//
// The records keep the raw bytes of every text field (so that a record read and written again is byte for
// byte the same) and offer UTF-8 accessors for the texts the program shows.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/MeasurementParams.hpp"
#include "common/codec/RecordMoment.hpp"

namespace velmar::archive {

using ZamerSignature = std::array<std::uint8_t, 6>;

// 93 bytes at offset 6.
struct ZamerHeader {
    static constexpr std::size_t kSize = 93;

    std::array<std::uint8_t, 81> text{};  // cp1251, zero-terminated: the file's path when it was created
    std::uint16_t year = 0;
    std::uint16_t month = 0;
    std::uint16_t day = 0;
    std::uint16_t hour = 0;
    std::uint16_t minute = 0;
    std::uint16_t second = 0;

    std::string Text() const;
    // Stores at most 80 bytes of the cp1251 form; *lossy is set when a character had no cp1251 byte.
    void SetText(std::string_view utf8, bool* lossy = nullptr);

    template <typename Io, typename Self>
    static constexpr void Fields(Io& io, Self& self) {
        io.Bytes(self.text);
        common::RecordMomentFields(io, self);
    }

    static ZamerHeader Decode(std::span<const std::uint8_t, kSize> bytes);
    void Encode(std::span<std::uint8_t, kSize> bytes) const;
    bool operator==(const ZamerHeader&) const = default;
};

// 289 bytes at offset 671.
struct ZamerDescription {
    static constexpr std::size_t kSize = 289;

    std::uint16_t channelCount = 0;
    std::uint16_t markerChannelCount = 0;  // the last this many channels are tachometer marks
    std::array<std::uint8_t, 51> comment{};
    std::uint16_t state = 0;  // colour state of the measurement
    // Written by other parts of the program and carried unchanged here.
    std::uint16_t carriedWord1 = 0;
    std::uint16_t carriedWord2 = 0;
    std::array<std::uint8_t, 13> carriedText1{};
    std::array<std::uint8_t, 16> carriedText2{};
    std::array<std::uint8_t, 199> reserved{};

    std::string Comment() const;
    // At most 50 bytes of the cp1251 form.
    void SetComment(std::string_view utf8, bool* lossy = nullptr);

    template <typename Io, typename Self>
    static constexpr void Fields(Io& io, Self& self) {
        io.U16(self.channelCount);
        io.U16(self.markerChannelCount);
        io.Bytes(self.comment);
        io.U16(self.state);
        io.U16(self.carriedWord1);
        io.U16(self.carriedWord2);
        io.Bytes(self.carriedText1);
        io.Bytes(self.carriedText2);
        io.Bytes(self.reserved);
    }

    static ZamerDescription Decode(std::span<const std::uint8_t, kSize> bytes);
    void Encode(std::span<std::uint8_t, kSize> bytes) const;
    bool operator==(const ZamerDescription&) const = default;
};

// One entry of the technological-parameter table; identifier 0 marks a free entry.
struct ZamerTechParam {
    std::int16_t id = 0;
    double value = 0.0;

    template <typename Io, typename Self>
    static constexpr void Fields(Io& io, Self& self) {
        io.I16(self.id);
        io.F64(self.value);
    }
    bool operator==(const ZamerTechParam&) const = default;
};
inline constexpr std::size_t kZamerTechParamCount = 50;
using ZamerTechParams = std::array<ZamerTechParam, kZamerTechParamCount>;

// One entry of the file's block directory or of a channel's block list; identifier 0 marks a free entry.
struct ZamerBlockEntry {
    std::int16_t id = 0;
    std::int32_t offset = 0;
    std::int32_t length = 0;

    template <typename Io, typename Self>
    static constexpr void Fields(Io& io, Self& self) {
        io.I16(self.id);
        io.I32(self.offset);
        io.I32(self.length);
    }
    bool operator==(const ZamerBlockEntry&) const = default;
};
inline constexpr std::size_t kZamerDirectorySize = 30;
inline constexpr std::size_t kZamerChannelBlockCount = 10;
using ZamerDirectory = std::array<ZamerBlockEntry, kZamerDirectorySize>;

// Well-known block identifiers.
inline constexpr int kBlockLongNote = 6;
inline constexpr int kBlockSourceRecord = 7;
inline constexpr int kBlockForeignRecord = 9;
inline constexpr int kChannelBlockPhaseResponse = 14;

// Identifiers 70..119 of the technological-parameter table hold the measurement's parameters 1..50.
inline constexpr int kTechParamFirstId = 70;

// 245 bytes per channel.
struct TChannelRecord {
    static constexpr std::size_t kSize = 245;
    static constexpr std::uint16_t kFlagPairs = 1;  // points are (value, phase) pairs

    std::uint16_t inUse = 0;  // 1 once the record was written
    std::uint16_t year = 0;
    std::uint16_t month = 0;
    std::uint16_t day = 0;
    std::uint16_t hour = 0;
    std::uint16_t minute = 0;
    std::uint16_t second = 0;
    double rms = 0.0;
    double peak = 0.0;        // largest absolute value
    double phaseShift = 0.0;  // degrees
    double firstX = 0.0;
    double lastX = 0.0;
    double step = 0.0;
    std::uint16_t flags = 0;
    std::uint16_t kind = 0;
    std::uint32_t quantity = 0;
    std::uint32_t count = 0;  // number of values as the imports state it; informational
    double scale = 0.0;       // value of one step of the stored integers; 0 lets the writer choose
    std::int16_t packing = 0;
    std::uint32_t dataOffset = 0;
    std::uint32_t dataLength = 0;
    std::array<ZamerBlockEntry, kZamerChannelBlockCount> blocks{};
    std::uint16_t carriedWord = 0;
    double phaseShift2 = 0.0;  // degrees added to the phases of pair data
    double carriedReal = 0.0;
    std::array<std::uint8_t, 34> reserved{};
    std::uint8_t carriedByte = 0;

    bool IsInUse() const { return inUse == 1; }
    bool HasPairFlag() const { return (flags & kFlagPairs) != 0; }

    template <typename Io, typename Self>
    static constexpr void Fields(Io& io, Self& self) {
        io.U16(self.inUse);
        common::RecordMomentFields(io, self);
        io.F64(self.rms);
        io.F64(self.peak);
        io.F64(self.phaseShift);
        io.F64(self.firstX);
        io.F64(self.lastX);
        io.F64(self.step);
        io.U16(self.flags);
        io.U16(self.kind);
        io.U32(self.quantity);
        io.U32(self.count);
        io.F64(self.scale);
        io.I16(self.packing);
        io.U32(self.dataOffset);
        io.U32(self.dataLength);
        for (auto& entry : self.blocks) {
            ZamerBlockEntry::Fields(io, entry);
        }
        io.U16(self.carriedWord);
        io.F64(self.phaseShift2);
        io.F64(self.carriedReal);
        io.Bytes(self.reserved);
        io.U8(self.carriedByte);
    }

    static TChannelRecord Decode(std::span<const std::uint8_t, kSize> bytes);
    void Encode(std::span<std::uint8_t, kSize> bytes) const;
    bool operator==(const TChannelRecord&) const = default;
};

// How a channel's values are stored, from its kind and flags.
enum class ChannelCoding {
    Harmonics,  // doubles, four per harmonic (frequency, amplitude, phase, fourth value)
    Pairs,      // int16 (amplitude, phase in tenths of a degree) pairs: spectra (kinds 4, 8, 16, 32) with the
                // pair flag
    Values,     // int16 values times the scale
};
ChannelCoding CodingOf(const TChannelRecord& record);

// No abscissa, step, value or scaled integer of a measurement comes anywhere near this magnitude; a record
// or value beyond it is damage, not data.
inline constexpr double kMaxPlausibleMagnitude = 1e12;
// Whether the record's numbers can describe data at all: abscissas, RMS, peak and phase shifts finite and
// plausible, the step positive (harmonics keep their own frequencies, so theirs only has to be finite), and a
// scale that keeps every stored integer plausible. Reading refuses a channel that fails this, rather than
// hand on axes of NaN.
bool IsPlausibleChannel(const TChannelRecord& record);
// A value read back is a finite number of plausible magnitude.
inline bool IsPlausibleValue(double value) {
    return value >= -kMaxPlausibleMagnitude && value <= kMaxPlausibleMagnitude;
}

// ---- where the records lie ----

namespace layout {

inline constexpr ZamerSignature kSignature301 = {'Q', 'X', '3', '0', '1', 0};
inline constexpr ZamerSignature kSignature300 = {'Q', 'X', '3', '0', '0', 0};

// The fixed blocks in the order they lie: signature, header, parameters, technological parameters,
// description, block directory.
enum Fixed { kSignatureBlock, kHeaderBlock, kParamsBlock, kTechBlock, kDescriptionBlock, kDirectoryBlock };
inline constexpr int kFixedCount = 6;

inline constexpr std::array<std::uint64_t, kFixedCount> kOffsets301 = {0, 6, 99, 171, 671, 960};
inline constexpr std::array<std::uint64_t, kFixedCount> kSizes301 = {6, 93, 72, 500, 289, 300};
inline constexpr std::array<std::uint64_t, kFixedCount> kOffsets300 = {0, 6, 95, 227, 627, 913};
inline constexpr std::array<std::uint64_t, kFixedCount> kSizes300 = {6, 89, 132, 400, 286, 300};

inline constexpr std::uint64_t kRecords301 = 1260;  // channel record k at 1260 + 245 (k - 1)
inline constexpr std::uint64_t kRecords300 = 1213;  // channel record k at 1213 + 223 (k - 1)
inline constexpr std::uint64_t kRecordSize300 = 223;

// The signature, header, parameters, technological parameters and description, which opening reads in one
// go: bytes 0 .. 960 hold them in either layout, and any file that passes the size check is that long.
inline constexpr std::size_t kLeadingBytes = 960;
// The largest fixed block, for the buffer a single block is read into.
inline constexpr std::size_t kLargestFixed = 500;

// Older files hold at most this many bytes of harmonics.
inline constexpr std::uint64_t kMaxHarmonicBytes300 = 48000;

}  // namespace layout

// The technological-parameter table and the block directory, version 301.
ZamerTechParams DecodeTechParams(std::span<const std::uint8_t> bytes);
void EncodeTechParams(const ZamerTechParams& table, std::span<std::uint8_t> bytes);
ZamerDirectory DecodeDirectory(std::span<const std::uint8_t> bytes);
void EncodeDirectory(const ZamerDirectory& directory, std::span<std::uint8_t> bytes);

// The records of the older layout, each from exactly its bytes there. A moment that cannot be decoded
// reads as 1997-01-01.
namespace layout300 {
ZamerHeader DecodeHeader(std::span<const std::uint8_t> bytes);
common::MeasurementParams DecodeParams(std::span<const std::uint8_t> bytes);
ZamerTechParams DecodeTechParams(std::span<const std::uint8_t> bytes);
ZamerDescription DecodeDescription(std::span<const std::uint8_t> bytes);
TChannelRecord DecodeChannel(std::span<const std::uint8_t> bytes);
}  // namespace layout300

// The bytes of a new file: every block zero but the header and the channel count, and empty channel
// records.
std::vector<std::uint8_t> NewFileImage(const ZamerHeader& header, const ZamerDescription& description);

}  // namespace velmar::archive
