#pragma once
// The XModem packet as collectors put it on the wire: SOH, the block number, its complement, 128 data bytes
// and the check, either a CRC-16 (high byte first, 133 bytes, when the receiver asked with "C") or an 8-bit
// sum (132 bytes, when it asked with NAK). Shared by the XModem engine and every collector exchange that
// carries its command blocks in such packets, so that there is one CRC table and one packet check.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace velmar::routes::xmodem {

inline constexpr std::uint8_t kSoh = 0x01;
inline constexpr std::uint8_t kEot = 0x04;
inline constexpr std::uint8_t kAck = 0x06;
inline constexpr std::uint8_t kNak = 0x15;
inline constexpr std::uint8_t kCan = 0x18;
inline constexpr std::uint8_t kCrcRequest = 0x43;  // "C"

inline constexpr std::size_t kDataSize = 128;
inline constexpr std::size_t kCrcPacketSize = 133;
inline constexpr std::size_t kSumPacketSize = 132;

enum class CheckMode : std::uint8_t { Crc16, Sum8 };

constexpr std::size_t PacketSize(CheckMode mode) {
    return mode == CheckMode::Crc16 ? kCrcPacketSize : kSumPacketSize;
}

// CRC-16 with polynomial 0x1021, initial value 0, most significant bit first, no final inversion;
// "123456789" gives 0x31C3. `crc` continues a running value.
std::uint16_t Crc16(std::span<const std::uint8_t> bytes, std::uint16_t crc = 0);
// The 8-bit sum of the bytes.
std::uint8_t Sum8(std::span<const std::uint8_t> bytes);

using Packet = std::array<std::uint8_t, kCrcPacketSize>;

// Builds the packet of block `number` from up to 128 data bytes; shorter data is filled up with `fill`.
// Returns the packet size (133 or 132); bytes after it in `out` are zero.
std::size_t BuildPacket(Packet& out, std::uint8_t number, std::span<const std::uint8_t> data, CheckMode mode,
                        std::uint8_t fill = 0x00);

struct ParsedPacket {
    std::uint8_t number = 0;
    std::array<std::uint8_t, kDataSize> data{};
};

// Checks a whole packet (SOH first, number and complement, check bytes) of exactly PacketSize(mode) bytes;
// nothing when any of it is wrong or the size differs.
std::optional<ParsedPacket> ParsePacket(std::span<const std::uint8_t> bytes, CheckMode mode);

// Checks the bytes after SOH (number, complement, data, check: 132 or 131 bytes), as a receiver that has
// already read the header byte has them.
std::optional<ParsedPacket> ParsePacketBody(std::span<const std::uint8_t> body, CheckMode mode);

// The next block number: after 255 comes 0.
constexpr std::uint8_t NextBlockNumber(std::uint8_t number) {
    return static_cast<std::uint8_t>(number + 1);
}

}  // namespace velmar::routes::xmodem
