/*
 * Reads and writes the fixed records of a measurement file and decides how a channel's data are
 * stored. Version 301 records pass through each type's Fields list: common::DecodeFields and
 * EncodeFields drive it for single records, and one FieldReader or FieldWriter walked entry by
 * entry drives it for the two tables. Version 300 records are read field by field with
 * BinaryReader into the 301 structs, with length-prefixed texts turned into zero-terminated arrays
 * and day counts into calendar fields. The static_asserts tie the field lists to the offset and
 * size tables, so a layout change that does not add up fails to compile.
 */
#include "archive/files/ZamerRecords.hpp"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "archive/files/SampleCoding.hpp"
#include "common/codec/Codepage.hpp"
#include "common/io/BinaryIo.hpp"
#include "common/io/RecordFields.hpp"

namespace velmar::archive {

using common::BinaryReader;
using namespace layout;

// Each field list must sum to its declared size and to the layout table, so widening a field
// without updating kSizes301 and kOffsets301 stops the build instead of shifting every later block
// on disk.
static_assert(common::FieldListSize<ZamerHeader>() == ZamerHeader::kSize);
static_assert(common::FieldListSize<ZamerDescription>() == ZamerDescription::kSize);
static_assert(common::FieldListSize<TChannelRecord>() == TChannelRecord::kSize);
static_assert(common::FieldListSize<ZamerTechParam>() * kZamerTechParamCount == kSizes301[kTechBlock]);
// A directory entry is 2 + 4 + 4 = 10 bytes, so 30 entries fill the 300-byte block; tech entries
// are 2 + 8 = 10 bytes, so 50 of them fill 500.
static_assert(common::FieldListSize<ZamerBlockEntry>() * kZamerDirectorySize == kSizes301[kDirectoryBlock]);
static_assert(ZamerHeader::kSize == kSizes301[kHeaderBlock]);
static_assert(common::MeasurementParams::kSize == kSizes301[kParamsBlock]);
static_assert(ZamerDescription::kSize == kSizes301[kDescriptionBlock]);
// Channel records start right after the directory: 960 + 300 = 1260.
static_assert(kRecords301 == kOffsets301[kDirectoryBlock] + kSizes301[kDirectoryBlock]);
// 671 + 289 = 960, so the leading read ends exactly at the 301 directory; in version 300 the
// description ends at 627 + 286 = 913, inside the same 960 bytes.
static_assert(kOffsets301[kDescriptionBlock] + kSizes301[kDescriptionBlock] == kLeadingBytes);
static_assert(kOffsets300[kDescriptionBlock] + kSizes300[kDescriptionBlock] <= kLeadingBytes);
static_assert(kLeadingBytes <= kRecords300 && kLeadingBytes <= kRecords301);
// The single-block buffer must hold the 500-byte tech block of version 301 and every version 300
// block, the largest of which is 400.
static_assert(*std::max_element(kSizes301.begin(), kSizes301.end()) == kLargestFixed);
static_assert(*std::max_element(kSizes300.begin(), kSizes300.end()) <= kLargestFixed);

namespace {

// Stops at the first zero byte, or at the field's end when there is none; for the bytes "AB", 0,
// "xy" the text is "AB". Bytes after the terminator stay in the record but are not shown.
std::string FieldText(std::span<const std::uint8_t> field) {
    const auto end = std::find(field.begin(), field.end(), std::uint8_t{0});
    return common::Cp1251ToUtf8(std::string_view(reinterpret_cast<const char*>(field.data()),
                                                 static_cast<std::size_t>(end - field.begin())));
}

// At most field.size() - 1 bytes, so the text always keeps its terminator.
void SetFieldText(std::span<std::uint8_t> field, std::string_view utf8, bool* lossy) {
    const std::string bytes = common::Utf8ToCp1251(utf8, lossy);
    // Both callers pass non-empty arrays (81 and 51 bytes), so at most 80 or 50 bytes are kept;
    // cp1251 is one byte per character, so the cut never splits a character.
    const std::size_t n = std::min(bytes.size(), field.size() - 1);
    // Zeroing the whole field first leaves nothing of a longer earlier text behind the new
    // terminator.
    std::fill(field.begin(), field.end(), std::uint8_t{0});
    std::memcpy(field.data(), bytes.data(), n);
}

// A short string of the older layout (length byte, then the characters) into a zero-terminated field.
template <std::size_t N>
void PascalIntoField(BinaryReader& r, std::size_t maxLength, std::array<std::uint8_t, N>& out) {
    const std::string text = r.PascalText(maxLength);
    out.fill(0);
    // Copying at most N - 1 bytes into the zero-filled array keeps the last byte as the terminator
    // even when the text is longer.
    std::memcpy(out.data(), text.data(), std::min(text.size(), N - 1));
}

// The older layout keeps moments as day counts.
template <typename Record>
void SetMomentFromDayCount(Record& record, double dayCount) {
    common::SetRecordMoment(
        record, common::TryDecodeDayCount(dayCount).value_or(common::CivilTime{1997, 1, 1, 0, 0, 0, 0}));
}

template <typename Table>
Table DecodeTable(std::span<const std::uint8_t> bytes) {
    common::FieldReader io(bytes);
    Table table{};
    for (auto& entry : table) {
        // entry is a reference, so the reference is stripped to reach the element type's static
        // Fields.
        std::remove_reference_t<decltype(entry)>::Fields(io, entry);
    }
    return table;
}

template <typename Table>
void EncodeTable(const Table& table, std::span<std::uint8_t> bytes) {
    common::FieldWriter io(bytes);
    for (const auto& entry : table) {
        // Here entry is a const reference, so both const and the reference are stripped.
        std::remove_cvref_t<decltype(entry)>::Fields(io, entry);
    }
}

}  // namespace

// ---- version 301 ----

std::string ZamerHeader::Text() const {
    return FieldText(text);
}
void ZamerHeader::SetText(std::string_view utf8, bool* lossy) {
    SetFieldText(text, utf8, lossy);
}
ZamerHeader ZamerHeader::Decode(std::span<const std::uint8_t, kSize> bytes) {
    return common::DecodeFields<ZamerHeader>(bytes);
}
void ZamerHeader::Encode(std::span<std::uint8_t, kSize> bytes) const {
    common::EncodeFields(*this, bytes);
}

std::string ZamerDescription::Comment() const {
    return FieldText(comment);
}
void ZamerDescription::SetComment(std::string_view utf8, bool* lossy) {
    SetFieldText(comment, utf8, lossy);
}
ZamerDescription ZamerDescription::Decode(std::span<const std::uint8_t, kSize> bytes) {
    return common::DecodeFields<ZamerDescription>(bytes);
}
void ZamerDescription::Encode(std::span<std::uint8_t, kSize> bytes) const {
    common::EncodeFields(*this, bytes);
}

TChannelRecord TChannelRecord::Decode(std::span<const std::uint8_t, kSize> bytes) {
    return common::DecodeFields<TChannelRecord>(bytes);
}
void TChannelRecord::Encode(std::span<std::uint8_t, kSize> bytes) const {
    common::EncodeFields(*this, bytes);
}

ZamerTechParams DecodeTechParams(std::span<const std::uint8_t> bytes) {
    return DecodeTable<ZamerTechParams>(bytes);
}
void EncodeTechParams(const ZamerTechParams& table, std::span<std::uint8_t> bytes) {
    EncodeTable(table, bytes);
}
ZamerDirectory DecodeDirectory(std::span<const std::uint8_t> bytes) {
    return DecodeTable<ZamerDirectory>(bytes);
}
void EncodeDirectory(const ZamerDirectory& directory, std::span<std::uint8_t> bytes) {
    EncodeTable(directory, bytes);
}

ChannelCoding CodingOf(const TChannelRecord& record) {
    // Kind 64 is harmonics whatever its flags say.
    if (record.kind == 64) {
        return ChannelCoding::Harmonics;
    }
    // Every spectrum kind that keeps a phase per line is read as (amplitude, phase) pairs, so it is stored as
    // such too: with one scale shared by amplitudes and phases of up to 360 degrees, small amplitudes fell
    // below one step and were lost.
    const bool spectrum = record.kind == 4 || record.kind == 8 || record.kind == 16 || record.kind == 32;
    // For example kind 8 with flag 1 gives Pairs, kind 8 without it gives Values, and kind 2 gives
    // Values even with the flag.
    if (spectrum && record.HasPairFlag()) {
        return ChannelCoding::Pairs;
    }
    return ChannelCoding::Values;
}

bool IsPlausibleChannel(const TChannelRecord& record) {
    for (const double field : {record.firstX, record.lastX, record.step, record.rms, record.peak,
                               record.phaseShift, record.phaseShift2}) {
        // IsPlausibleValue compares against both bounds, so a NaN or an infinity fails here and
        // the record is refused.
        if (!IsPlausibleValue(field)) {
            return false;
        }
    }
    const ChannelCoding coding = CodingOf(record);
    // Written as a negation so that a NaN step also fails; a harmonics record skips this test.
    if (coding != ChannelCoding::Harmonics && !(record.step > 0.0)) {
        return false;
    }
    // The scale is checked against the largest stored step count, so a NaN, an infinite or a huge
    // scale refuses the channel.
    return coding == ChannelCoding::Harmonics || IsPlausibleValue(record.scale * kMaxSampleSteps);
}

std::vector<std::uint8_t> NewFileImage(const ZamerHeader& header, const ZamerDescription& description) {
    // The image is 1260 bytes plus 245 per channel, for example 2240 bytes for 4 channels. Zero
    // fill leaves parameters, tech table, directory and every channel record (inUse 0) empty.
    std::vector<std::uint8_t> bytes(kRecords301 + TChannelRecord::kSize * description.channelCount, 0);
    std::copy(kSignature301.begin(), kSignature301.end(), bytes.begin());
    // The header goes at offset 6 and the description at 671, right after the 6 signature bytes.
    header.Encode(std::span<std::uint8_t, ZamerHeader::kSize>(bytes.data() + kOffsets301[kHeaderBlock],
                                                              ZamerHeader::kSize));
    description.Encode(std::span<std::uint8_t, ZamerDescription::kSize>(
        bytes.data() + kOffsets301[kDescriptionBlock], ZamerDescription::kSize));
    return bytes;
}

// ---- version 300 ----

namespace layout300 {

ZamerHeader DecodeHeader(std::span<const std::uint8_t> b) {
    BinaryReader r(b);
    ZamerHeader h;
    // 1 length byte + 80 characters + an 8-byte day count make the 89-byte version 300 header.
    PascalIntoField(r, 80, h.text);
    SetMomentFromDayCount(h, r.F64());
    return h;
}

common::MeasurementParams DecodeParams(std::span<const std::uint8_t> b) {
    BinaryReader r(b);
    common::MeasurementParams p;
    p.kinds = r.U32();
    p.passport = r.U16();
    p.volume = r.U16();
    p.synchronous = r.U16();
    p.quantities = r.U32();
    p.fMax = r.U32();
    p.dfMax = r.U32();
    p.samples = r.U32();
    p.marker = r.U16();
    p.masses = r.U16();
    p.planes = r.U16();
    return p;
}

// Entries here are 2 + 6 = 8 bytes (a six-byte real), so 50 of them fill the 400-byte block; each
// value is widened to a double.
ZamerTechParams DecodeTechParams(std::span<const std::uint8_t> b) {
    BinaryReader r(b);
    ZamerTechParams t{};
    for (auto& e : t) {
        e.id = r.I16();
        e.value = r.Real48();
    }
    return t;
}

ZamerDescription DecodeDescription(std::span<const std::uint8_t> b) {
    BinaryReader r(b);
    ZamerDescription d;
    // The older order starts with state, and both counts are single bytes here but 16-bit words in
    // version 301.
    d.state = r.U8();
    d.channelCount = r.U8();
    PascalIntoField(r, 50, d.comment);       // 2 .. 52
    d.carriedWord1 = r.U16();                // 53
    d.carriedWord2 = r.U16();                // 55
    PascalIntoField(r, 12, d.carriedText1);  // 57 .. 69
    PascalIntoField(r, 15, d.carriedText2);  // 70 .. 85
    d.markerChannelCount = r.U8();           // 86
    return d;
}

TChannelRecord DecodeChannel(std::span<const std::uint8_t> b) {
    BinaryReader r(b);
    TChannelRecord c;
    // One byte here, where version 301 keeps a 16-bit word.
    c.inUse = r.U8();
    SetMomentFromDayCount(c, r.F64());
    c.rms = r.Real48();
    c.peak = r.Real48();
    c.phaseShift = r.Real48();
    c.firstX = r.Real48();
    c.lastX = r.Real48();
    c.step = r.Real48();
    c.flags = r.U16();
    c.kind = r.U16();
    c.quantity = r.U32();
    // These four bytes are skipped, so count stays 0 in a record read from version 300.
    r.Skip(4);
    c.scale = r.Real48();
    c.packing = r.I16();
    c.dataOffset = r.U32();
    c.dataLength = r.U32();
    // The block entries have the same 10-byte layout in both versions, so the 301 field list reads
    // these 100 bytes.
    common::FieldReader blocks(r.Bytes(common::FieldListSize<ZamerBlockEntry>() * kZamerChannelBlockCount));
    for (auto& e : c.blocks) {
        ZamerBlockEntry::Fields(blocks, e);
    }
    c.carriedWord = r.U8();
    c.phaseShift2 = r.Real48();
    return c;
}

}  // namespace layout300

}  // namespace velmar::archive
