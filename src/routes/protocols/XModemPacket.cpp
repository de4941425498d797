/*
 * Builds and checks XModem packets: the CRC-16 check (polynomial 0x1021, table built at compile
 * time) and the 8-bit sum. BuildPacket lays out SOH, block number, its complement, 128 data bytes
 * and the check bytes. ParsePacket checks a whole packet, then hands everything after SOH to
 * ParsePacketBody, which the engine also calls directly after reading SOH on its own.
 */
#include "routes/protocols/XModemPacket.hpp"

#include <algorithm>

namespace velmar::routes::xmodem {

namespace {

// Entry i is the CRC of byte i after 8 shift steps, most significant bit first, so Crc16 handles a
// whole byte with one lookup.
constexpr std::array<std::uint16_t, 256> MakeCrcTable() {
    std::array<std::uint16_t, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        std::uint16_t crc = static_cast<std::uint16_t>(i << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<std::uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
        table[i] = crc;
    }
    return table;
}

constexpr auto kCrcTable = MakeCrcTable();

}  // namespace

std::uint16_t Crc16(std::span<const std::uint8_t> bytes, std::uint16_t crc) {
    for (std::uint8_t b : bytes)
        crc = static_cast<std::uint16_t>((crc << 8) ^ kCrcTable[((crc >> 8) ^ b) & 0xFF]);
    return crc;
}

std::uint8_t Sum8(std::span<const std::uint8_t> bytes) {
    std::uint8_t sum = 0;
    for (std::uint8_t b : bytes)
        sum = static_cast<std::uint8_t>(sum + b);
    return sum;
}

std::size_t BuildPacket(Packet& out, std::uint8_t number, std::span<const std::uint8_t> data, CheckMode mode,
                        std::uint8_t fill) {
    // Zeroing first leaves out[132] at 0 in sum mode, where the packet is one byte shorter.
    out.fill(0);
    out[0] = kSoh;
    out[1] = number;
    out[2] = static_cast<std::uint8_t>(255 - number);
    // Data beyond 128 bytes is dropped; shorter data is padded with `fill`, e.g. 100 bytes leave
    // bytes 103 to 130 as `fill`.
    const std::size_t n = std::min(data.size(), kDataSize);
    std::copy_n(data.begin(), n, out.begin() + 3);
    std::fill(out.begin() + 3 + static_cast<std::ptrdiff_t>(n), out.begin() + 3 + kDataSize, fill);
    const std::span<const std::uint8_t> payload(out.data() + 3, kDataSize);
    if (mode == CheckMode::Crc16) {
        const std::uint16_t crc = Crc16(payload);
        // The CRC goes high byte first, the order ParsePacketBody's zero-remainder check expects.
        out[131] = static_cast<std::uint8_t>(crc >> 8);
        out[132] = static_cast<std::uint8_t>(crc & 0xFF);
        return kCrcPacketSize;
    }
    out[131] = Sum8(payload);
    return kSumPacketSize;
}

std::optional<ParsedPacket> ParsePacketBody(std::span<const std::uint8_t> body, CheckMode mode) {
    if (body.size() != PacketSize(mode) - 1)
        return std::nullopt;
    // The number and its complement must add to 255 in 8 bits, e.g. 1 and 254.
    if (static_cast<std::uint8_t>(body[0] + body[1]) != 255)
        return std::nullopt;
    const auto payload = body.subspan(2, kDataSize);
    if (mode == CheckMode::Crc16) {
        // The receiver's check: the CRC over the data followed by the sender's CRC bytes is zero.
        if (Crc16(body.subspan(2, kDataSize + 2)) != 0)
            return std::nullopt;
    } else if (Sum8(payload) != body[2 + kDataSize]) {
        return std::nullopt;
    }
    ParsedPacket parsed;
    parsed.number = body[0];
    std::copy(payload.begin(), payload.end(), parsed.data.begin());
    return parsed;
}

std::optional<ParsedPacket> ParsePacket(std::span<const std::uint8_t> bytes, CheckMode mode) {
    // The size check comes first, so bytes[0] is read only from a packet of full length.
    if (bytes.size() != PacketSize(mode) || bytes[0] != kSoh)
        return std::nullopt;
    return ParsePacketBody(bytes.subspan(1), mode);
}

}  // namespace velmar::routes::xmodem
