/*
 * Checks the XModem packet helpers byte for byte. Crc16 is tested against the standard check value
 * and a bit-by-bit reference. BuildPacket is tested for its layout in both check modes, with its
 * padding. ParsePacket and ParsePacketBody are tested on a good packet and on packets broken in
 * each field, and NextBlockNumber on the wrap after 255.
 */
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "routes/protocols/XModemPacket.hpp"

namespace velmar::routes::xmodem {
namespace {

// Views the characters of a C string as bytes, without its terminating zero.
std::span<const std::uint8_t> Bytes(const char* text) {
    return {reinterpret_cast<const std::uint8_t*>(text), std::char_traits<char>::length(text)};
}

TEST(XModemPacket, Crc16_matchesTheCheckValueAndABitwiseComputation) {
    // 0x31C3 is the usual CRC-16 check value over the nine digits. Empty input leaves the register
    // at its starting zero.
    EXPECT_EQ(Crc16(Bytes("123456789")), 0x31C3);
    EXPECT_EQ(Crc16({}), 0);
    // Against a plain bit-by-bit CRC, over every single byte value.
    for (int b = 0; b < 256; ++b) {
        // The reference puts the byte in the high half of a zero register and shifts eight times,
        // XORing in 0x1021 whenever a set top bit falls out.
        std::uint16_t crc = static_cast<std::uint16_t>(b << 8);
        for (int i = 0; i < 8; ++i)
            crc = static_cast<std::uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
        const std::uint8_t one = static_cast<std::uint8_t>(b);
        EXPECT_EQ(Crc16({&one, 1}), crc) << b;
    }
}

TEST(XModemPacket, BuildPacket_laysOutBothModesByteForByte) {
    std::vector<std::uint8_t> data(2);
    data[0] = 0xAB;
    data[1] = 0xCD;
    Packet p{};
    // A Crc16 packet is 133 bytes: start byte, number, complement, 128 data bytes and two CRC
    // bytes. Short data is padded with zeros by default.
    ASSERT_EQ(BuildPacket(p, 255, data, CheckMode::Crc16), 133u);
    EXPECT_EQ(p[0], 0x01);
    EXPECT_EQ(p[1], 255);
    EXPECT_EQ(p[2], 0);
    EXPECT_EQ(p[3], 0xAB);
    EXPECT_EQ(p[4], 0xCD);
    for (std::size_t i = 5; i < 131; ++i)
        ASSERT_EQ(p[i], 0) << i;
    // The CRC covers only the 128 data bytes and goes out high byte first.
    const std::uint16_t crc = Crc16({p.data() + 3, 128});
    EXPECT_EQ(p[131], crc >> 8);
    EXPECT_EQ(p[132], crc & 0xFF);

    // A Sum8 packet is one byte shorter, here padded with 0x1A. The complement of 7 is 248.
    ASSERT_EQ(BuildPacket(p, 7, data, CheckMode::Sum8, 0x1A), 132u);
    EXPECT_EQ(p[1], 7);
    EXPECT_EQ(p[2], 248);
    EXPECT_EQ(p[5], 0x1A);
    // The sum is taken modulo 256 over the two data bytes and the 126 fill bytes. The byte after
    // the packet must read zero, though the Crc16 packet had put its CRC there.
    EXPECT_EQ(p[131], static_cast<std::uint8_t>(0xAB + 0xCD + 126 * 0x1A));
    EXPECT_EQ(p[132], 0);
}

TEST(XModemPacket, ParsePacket_acceptsGoodAndRefusesEveryBrokenField) {
    std::vector<std::uint8_t> data(128);
    // Data 3, 4, ... 130, so no two data bytes are alike.
    std::iota(data.begin(), data.end(), std::uint8_t{3});
    for (CheckMode mode : {CheckMode::Crc16, CheckMode::Sum8}) {
        Packet p{};
        const std::size_t size = BuildPacket(p, 42, data, mode);
        const std::span<const std::uint8_t> good(p.data(), size);
        const auto parsed = ParsePacket(good, mode);
        ASSERT_TRUE(parsed);
        EXPECT_EQ(parsed->number, 42);
        EXPECT_TRUE(std::equal(data.begin(), data.end(), parsed->data.begin()));
        EXPECT_TRUE(ParsePacketBody(good.subspan(1), mode));

        // Flips one bit in the start byte, the number, the complement, a data byte and the last
        // check byte. Each must be refused.
        for (std::size_t at : {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{60}, size - 1}) {
            Packet bad = p;
            bad[at] ^= 0x10;
            EXPECT_FALSE(ParsePacket({bad.data(), size}, mode)) << "byte " << at;
        }
        // A packet one byte short is refused, and so is a body without its number.
        EXPECT_FALSE(ParsePacket(good.first(size - 1), mode));
        EXPECT_FALSE(ParsePacketBody(good.subspan(2), mode));
    }
    // Numbering wraps from 255 to 0, not to 1.
    EXPECT_EQ(NextBlockNumber(255), 0);
}

}  // namespace
}  // namespace velmar::routes::xmodem
