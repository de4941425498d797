/*
 * Tests the frame layer of the instrument protocol. It covers building and checking command frames
 * and reading answer headers, identification blocks and list entries at fixed byte offsets. It
 * also covers normalizing entry dates, naming stored objects, and building data and request
 * frames. Command, data and identification frames begin with the bytes QX# and end in a two-byte
 * checksum over the bytes before it.
 */
#include "link/protocol/Frames.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace velmar::link {
namespace {

TEST(Frames, Checksum_identifyCommandMatchesHandComputedBytes) {
    // "QX#", command 1, four zero words: start 0xAAAA, rotate left and XOR each byte in.
    const std::vector<std::uint8_t> expected = {0x51, 0x58, 0x23, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0xA9, 0x05};
    // Command 1 with four zero words makes a 14-byte frame: the three start bytes, the command
    // byte, four 16-bit words and the checksum.
    const auto frame = BuildCommand(1, 0, 0, 0, 0);
    EXPECT_EQ(std::vector<std::uint8_t>(frame.begin(), frame.end()), expected);
    EXPECT_TRUE(ChecksumGood(frame));
}

TEST(Frames, Checksum_rotatesBeforeEveryByte) {
    // One byte: rol(0xAAAA) = 0x5555, XOR 0x01 = 0x5554; two: rol(0x5554) = 0xAAA8, XOR 0xFF = 0xAA57.
    const std::uint8_t one[] = {0x01};
    const std::uint8_t two[] = {0x01, 0xFF};
    EXPECT_EQ(Checksum(one), 0x5554);
    EXPECT_EQ(Checksum(two), 0xAA57);
    // An empty span leaves the start value untouched.
    EXPECT_EQ(Checksum({}), 0xAAAA);
}

TEST(Frames, ParseCommand_refusesBadStartOrChecksum) {
    auto frame = BuildCommand(2, 5, 1, 300, 7);
    const auto c = ParseCommand(frame);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->command, 2);
    EXPECT_EQ(c->words, (std::array<std::uint16_t, 4>{5, 1, 300, 7}));
    // Flipping one bit of a checksum byte is enough to get the frame refused.
    frame[13] ^= 1;
    EXPECT_FALSE(ParseCommand(frame));
    frame = BuildCommand(2, 5, 1, 300, 7);
    frame[0] = 'q';
    EXPECT_FALSE(ParseCommand(frame));
    // A frame one byte short of its 14 is refused even though the bytes it does have are
    // unchanged.
    EXPECT_FALSE(ParseCommand(std::span(frame).first(13)));
}

TEST(Frames, ParseHeader_readsFieldsAtTheirOffsets) {
    // status -2 (FE FF), flag FF, N 0x0102, S 0x0407.
    const std::uint8_t bytes[] = {'Q', 'X', '#', 0xFE, 0xFF, 0xFF, 0x02, 0x01, 0x07, 0x04, 0, 0};
    // Multi-byte fields are little-endian and the status is signed, so FE FF reads as -2; the
    // header needs all 12 bytes.
    const auto h = ParseHeader(bytes);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->status, -2);
    EXPECT_EQ(h->flag, 0xFF);
    EXPECT_EQ(h->n, 0x0102);
    EXPECT_EQ(h->s, 0x0407);
    EXPECT_FALSE(ParseHeader(std::span(bytes).first(11)));
}

TEST(Frames, ParseIdentification_readsLittleEndianFields) {
    // Only the bytes the parser reads are set, and the block must be 50 bytes long.
    std::vector<std::uint8_t> b(50, 0);
    b[3] = 71;                 // device type
    b[7] = 0x39, b[8] = 0x30;  // serial 12345
    b[11] = 214;               // program 2.14
    b[15] = 0xC9;              // protocol 201
    b[21] = 0x40;              // FLASH 4 MiB
    b[24] = 0x01;              // EEPROM 256 bytes
    const auto id = ParseIdentification(b);
    ASSERT_TRUE(id);
    EXPECT_EQ(id->deviceType, 71u);
    EXPECT_EQ(id->serial, 12345u);
    EXPECT_EQ(id->programVersion, 214u);
    EXPECT_EQ(id->protocolVersion, 201u);
    EXPECT_EQ(id->flash, 4u << 20);
    EXPECT_EQ(id->eeprom, 256u);
    EXPECT_FALSE(ParseIdentification(std::span(b).first(49)));
}

TEST(Frames, ParseListEntry_readsEveryField) {
    std::vector<std::uint8_t> p(64, 0);
    p[0] = 0x34, p[1] = 0x12;  // number 0x1234
    p[2] = 17;                 // shown number
    p[4] = 0x13, p[5] = 0x01;  // type 0x113: the low byte decides
    // The date bytes follow the EntryDate order: hundredths, seconds, minutes and hours, then the
    // 16-bit year, the month and the day.
    p[6] = 99, p[7] = 59, p[8] = 7, p[9] = 23;
    p[10] = 0xE7, p[11] = 0x07;  // 2023
    p[12] = 12, p[13] = 31;
    p[14] = 0xFE, p[15] = 0xFF, p[16] = 0xFF, p[17] = 0xFF;  // parent -2
    const char name[] = "\xCD\xE0\xF1\xEE\xF1";              // "Насос" in cp1251
    std::copy(name, name + 5, p.begin() + 18);
    // Byte 48 is the high part of the number, so 3 gives 0x31234; 0xFF, used below, means there is
    // no high part.
    p[48] = 3;
    const auto e = ParseListEntry(p);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->low, 0x1234);
    EXPECT_EQ(e->shownNumber, 17);
    EXPECT_EQ(e->TypeCode(), 0x13);
    EXPECT_EQ(e->date.year, 2023);
    EXPECT_EQ(e->date.hours, 23);
    EXPECT_EQ(e->parent, -2);
    EXPECT_EQ(e->name, "Насос");
    EXPECT_EQ(e->Number(), (3u << 16) | 0x1234u);
    p[48] = 0xFF;
    EXPECT_EQ(ParseListEntry(p)->Number(), 0x1234u);
    EXPECT_FALSE(ParseListEntry(std::span(p).first(63)));
}

TEST(Frames, ParseListEntry_unterminatedNameStopsAtItsField) {
    // With no zero byte anywhere, the name is cut at the end of its 30-byte field, bytes 18 to 47,
    // and never reaches byte 48.
    std::vector<std::uint8_t> p(64, 'A');
    p[48] = 0xFF;
    const auto e = ParseListEntry(p);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->name, std::string(30, 'A'));
}

TEST(Frames, NormalizeDate_bringsFieldsIntoRange) {
    struct Case {
        EntryDate in;
        const char* text;
    };
    // Seconds 75, minutes 61, hours 25 and hundredths 150 wrap to 15, 1, 1 and 50, while month 13
    // and day 33, like month and day 0, become 1. A year of 7 reads as 2007 and a year of 1998 as
    // 2098.
    const Case cases[] = {
        {{0, 0, 0, 0, 7, 0, 0}, "2007-01-01 00:00:00"},
        {{150, 75, 61, 25, 2019, 13, 33}, "2019-01-01 01:01:15"},
        {{0, 5, 6, 7, 1998, 12, 31}, "2098-12-31 07:06:05"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DateText(NormalizeDate(c.in)), c.text);
    }
    EXPECT_EQ(NormalizeDate({150, 0, 0, 0, 0, 1, 1}).hundredths, 50);
}

TEST(Frames, ObjectFileName_prefixByTypeNumberAndMoment) {
    ListEntry e;
    e.shownNumber = 7;
    e.date = {0, 5, 4, 3, 2026, 11, 2};
    // The data type picks the prefix. The shown number is padded to three digits, and the moment
    // follows as year, month and day, an underscore, then hours, minutes and seconds.
    const std::pair<int, const char*> cases[] = {
        {0, "_signal_007_20261102_030405.msm"}, {1, "_config_007_20261102_030405.msm"},
        {2, "_stat_007_20261102_030405.msm"},   {3, "_impulse_007_20261102_030405.msm"},
        {5, "_route_007_20261102_030405.msm"},  {7, "_power_007_20261102_030405.msm"},
        {9, "_dir_007_20261102_030405.msm"},    {19, "_file_007_20261102_030405.msm"},
    };
    for (const auto& [type, name] : cases) {
        e.dataType = static_cast<std::uint16_t>(type);
        EXPECT_EQ(ObjectFileName(e), name);
    }
}

TEST(Frames, BuildDataFrame_padsTheLastBlockWithZeros) {
    const std::uint8_t payload[] = {9, 8, 7};
    // The three payload bytes are zero-filled up to the payload size of 6, which gives 12 bytes
    // before the checksum.
    const auto f = BuildDataFrame(3, payload, 6);
    const std::vector<std::uint8_t> head = {'Q', 'X', '#', 3, 0, 0, 9, 8, 7, 0, 0, 0};
    ASSERT_EQ(f.size(), 14u);
    EXPECT_EQ(std::vector<std::uint8_t>(f.begin(), f.begin() + 12), head);
    EXPECT_TRUE(ChecksumGood(f));
}

TEST(Frames, BuildRequestObject_longNameIsCutAndTerminated) {
    // A 60-character name keeps only its first 33 characters and is followed by a zero byte; a
    // Cyrillic name comes back unchanged.
    const auto o = BuildRequestObject(std::string(60, 'R'));
    EXPECT_EQ(RequestObjectName(o), std::string(33, 'R'));
    EXPECT_EQ(o[44], 0);
    EXPECT_EQ(RequestObjectName(BuildRequestObject("Обход")), "Обход");
}

}  // namespace
}  // namespace velmar::link
