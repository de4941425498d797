#pragma once
// The instrument's frames. Every frame starts with "QX#" and ends with a 16-bit checksum, stored low byte
// first, over every byte before it: start from 0xAAAA and, for each byte, rotate left by one bit and XOR the
// byte in.
//  - command (computer → instrument), 14 bytes: "QX#", command, four 16-bit words, checksum;
//  - header answer, 12 bytes: "QX#", int16 status, a byte (0xFF = not available), uint16 N, uint16 S,
//    checksum; N is the block count of a read (the payload per block in writes, the echoed number in a
//    delete), S the size of each block frame;
//  - block frame, S bytes: five header bytes, S - 7 payload bytes, checksum;
//  - data frame (computer → instrument), P + 8 bytes: "QX#", uint16 block number, 0, P payload, checksum;
//  - identification, 50 bytes; list entry, 64 bytes (the payload of a 71-byte block frame).
// Parsers take exactly the bytes they are given and check every length against them.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace velmar::link {

inline constexpr std::size_t kCommandSize = 14;
inline constexpr std::size_t kHeaderSize = 12;
inline constexpr std::size_t kIdentSize = 50;
inline constexpr std::size_t kListEntrySize = 64;
inline constexpr std::size_t kListBlockSize = kListEntrySize + 7;
inline constexpr std::size_t kBlockOverhead = 7;
inline constexpr std::size_t kMaxWritePayload = 8192;
inline constexpr std::size_t kMaxListEntries = 5001;
inline constexpr std::size_t kRequestObjectSize = 45;

std::uint16_t Checksum(std::span<const std::uint8_t> bytes);
// Whether the last two bytes hold the checksum of the ones before; false for fewer than three bytes.
bool ChecksumGood(std::span<const std::uint8_t> frame);
// Puts the checksum of all but the last two bytes into the last two.
void SealFrame(std::span<std::uint8_t> frame);

inline std::uint16_t Word(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}
inline std::uint32_t DWord(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
           (static_cast<std::uint32_t>(b[at + 2]) << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
inline void PutWord(std::span<std::uint8_t> b, std::size_t at, std::uint16_t v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
inline void PutDWord(std::span<std::uint8_t> b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
}
bool HasFrameStart(std::span<const std::uint8_t> b);
void PutFrameStart(std::span<std::uint8_t> b);

std::array<std::uint8_t, kCommandSize> BuildCommand(std::uint8_t command, std::uint16_t w1, std::uint16_t w2,
                                                    std::uint16_t w3, std::uint16_t w4);

struct CommandFrame {
    std::uint8_t command = 0;
    std::array<std::uint16_t, 4> words{};
};
// A command frame with a good start and checksum.
std::optional<CommandFrame> ParseCommand(std::span<const std::uint8_t> frame);

struct HeaderAnswer {
    std::int16_t status = 0;
    std::uint8_t flag = 0;  // 0xFF: not available
    std::uint16_t n = 0;
    std::uint16_t s = 0;
};
// The fields of a 12-byte header answer (the checksum is the reader's business).
std::optional<HeaderAnswer> ParseHeader(std::span<const std::uint8_t> answer);
std::array<std::uint8_t, kHeaderSize> BuildHeader(const HeaderAnswer& header);

struct Identification {
    std::uint32_t deviceType = 0;
    std::uint32_t serial = 0;
    std::uint32_t programVersion = 0;
    std::uint32_t protocolVersion = 0;
    std::uint32_t flash = 0;
    std::uint32_t eeprom = 0;
};
std::optional<Identification> ParseIdentification(std::span<const std::uint8_t> block);
std::array<std::uint8_t, kIdentSize> BuildIdentification(const Identification& id);

struct EntryDate {
    int hundredths = 0, seconds = 0, minutes = 0, hours = 0, year = 0, month = 0, day = 0;
};

struct ListEntry {
    std::uint16_t low = 0;          // object number, low 16 bits
    std::uint16_t shownNumber = 0;  // "№", 0 = none
    std::uint16_t dataType = 0;     // the low byte decides acceptance
    EntryDate date;
    std::int32_t parent = 0;
    std::string name;        // UTF-8
    std::uint16_t high = 0;  // the word at 48; as a byte, 255 means none

    // The high part the instrument wants in W2 of a read: the byte at 48, none (0) for 255.
    std::uint16_t HighPart() const {
        return (high & 0xFF) == 0xFF ? 0 : static_cast<std::uint16_t>(high & 0xFF);
    }
    std::uint32_t Number() const { return (static_cast<std::uint32_t>(HighPart()) << 16) | low; }
    int TypeCode() const { return dataType & 0xFF; }
};
// A list entry from at least 64 payload bytes. The name is cut at its terminator or at its 30 bytes,
// whichever comes first, and converted from cp1251.
std::optional<ListEntry> ParseListEntry(std::span<const std::uint8_t> payload);
std::array<std::uint8_t, kListEntrySize> BuildListEntry(const ListEntry& entry);

// The calendar fields brought into range: year (mod 100) + 2000, month mod 13 with 0 as 1, day & 0x1F with 0
// as 1, hours mod 24, minutes and seconds mod 60, hundredths mod 100.
EntryDate NormalizeDate(const EntryDate& date);
// "YYYY-MM-DD hh:mm:ss" of a normalised date.
std::string DateText(const EntryDate& date);

// The name of the file an object is saved to: a prefix by type, the shown number in three digits and the
// date and time, ".msm".
std::string ObjectFileName(const ListEntry& entry);

// A data frame of block `block` carrying `payload` padded with zeros to `p` bytes.
std::vector<std::uint8_t> BuildDataFrame(std::uint16_t block, std::span<const std::uint8_t> payload,
                                         std::size_t p);

// The 45-byte request for an object by name: the name (cp1251, at most 33 bytes) from byte 11, terminated.
std::array<std::uint8_t, kRequestObjectSize> BuildRequestObject(std::string_view utf8Name);
// The name in a request object, up to its terminator or the end.
std::string RequestObjectName(std::span<const std::uint8_t> object);

}  // namespace velmar::link
