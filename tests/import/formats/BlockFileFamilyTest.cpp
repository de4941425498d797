#include <gtest/gtest.h>

#include "ObjectBuilder.hpp"
#include "RecordExpect.hpp"
#include "import/formats/ObjectFamilies.hpp"

namespace velmar::import {
namespace {

using test::ObjectBuilder;

void BlockHead(ObjectBuilder& o, std::size_t at, std::int16_t type, std::int32_t data, std::int32_t next) {
    o.I16(at, type).I32(at + 4, data).I32(at + 8, next).Checksum(at, 16, at + 12);
}

struct Channel {
    std::uint16_t kind;
    std::uint16_t quantity;
    std::int32_t count;
    double step;
    double scale;
    std::int32_t valuesAt;
    std::int32_t valuesSize;
    std::uint8_t channel;
};

void ChannelHead(ObjectBuilder& o, std::size_t at, const Channel& c) {
    o.U16(at, c.kind)
        .U16(at + 2, c.quantity)
        .I32(at + 4, c.count)
        .F64(at + 16, c.step)
        .F64(at + 136, c.scale);
    o.I32(at + 156, c.valuesAt).I32(at + 160, c.valuesSize).U8(at + 169, c.channel);
    o.Checksum(at, 192, at + 188);
}

// Measurement 42 at device time 2024-08-21 12:34:56: an information block, a spectrum (type 2), a signal
// with its marker block (type 4, kind code 1024), and a marker channel whose next-block offset leads back to
// the first block head. The head claims more blocks than the chain has.
ObjectBuilder BlockFile() {
    ObjectBuilder o(28);
    o.I32(4, 42).U32(8, 9000u * 86400 + 45296).I32(16, 100).I32(20, 28).Checksum(0, 28, 24);
    BlockHead(o, 28, 1, 100, 44);
    o.U8(100 + 5, 1).Checksum(100, 176, 100 + 172);
    BlockHead(o, 44, 2, 300, 60);
    ChannelHead(o, 300, {4, 1024, 3, 2.5, 0.0, 600, 6, 5});
    o.Words(600, {7, -8, 9});
    BlockHead(o, 60, 4, 700, 76);
    ChannelHead(o, 700, {1024, 4, 4, 0.5, 0.25, 1000, 8, 1});
    o.Words(1000, {10, 20, -30, 40});
    BlockHead(o, 76, 4, 1100, 92);
    ChannelHead(o, 1100, {0, 0, 4, 0.0, 0.0, 1400, 8, 0});
    o.Words(1400, {1, 4, 0, 5});  // 0 and 5 lie outside the four samples
    BlockHead(o, 92, 2, 1500, 28);
    ChannelHead(o, 1500, {2, 16, 2, 1.0, 2.0, 1800, 4, 2});
    o.Words(1800, {3, -1});
    return o;
}

constexpr ImportDateTime kDate{21, 8, 2024, 12, 34, 56};

TEST(BlockFileFamily, Parse_walksChainIntoRecordsFieldByField) {
    for (int deviceType : {20, 140, 12, 71}) {
        SCOPED_TRACE(deviceType);
        ImportRecordList list;
        ASSERT_EQ(ParseObject(BlockFile().Span(), deviceType, list), 1);
        ASSERT_EQ(list.items.size(), 4u);
        // Scale 0 means 1; the temperature code 1024 of a type 2 block is a force (2048).
        test::ExpectRecord(
            list.items[0],
            {"Замер42 Канал 5 [СП, Сила]", 4, 2048, 2, 0.0, 2.5, 5.0, 0.0, 9.0, 0, kDate, {7.0, -8.0, 9.0}});
        test::ExpectRecord(list.items[1], {"Замер42 Канал 1 [СИГ, Виброускорение]",
                                           2,
                                           4,
                                           2,
                                           0.0,
                                           0.0005,
                                           0.0015,
                                           0.0,
                                           10.0,
                                           0,
                                           kDate,
                                           {2.5, 5.0, -7.5, 10.0}});
        // The marks' peak is their value, so that a stored mark keeps its height when written.
        test::ExpectRecord(list.items[2], {"Замер42 отметчик [СИГ, Напряжение]",
                                           2,
                                           16,
                                           2,
                                           0.0,
                                           0.0005,
                                           0.0015,
                                           0.0,
                                           15000.0,
                                           1,
                                           kDate,
                                           {15000.0, 0.0, 0.0, 15000.0}});
        test::ExpectRecord(list.items[3], {"Замер42 отметчик [СИГ, Напряжение]",
                                           2,
                                           16,
                                           2,
                                           0.0,
                                           0.001,
                                           0.001,
                                           0.0,
                                           6.0,
                                           1,
                                           kDate,
                                           {6.0, -2.0}});
    }
}

TEST(BlockFileFamily, Parse_wrongChecksumsChangeNothing) {
    ObjectBuilder o = BlockFile();
    for (std::size_t at : {24u, 28u + 12, 300u + 188, 700u + 188}) {
        o.U16(at, static_cast<std::uint16_t>(o.Bytes()[at] ^ 0x55));
    }
    ImportRecordList list;
    ASSERT_EQ(ParseObject(o.Span(), 20, list), 1);
    EXPECT_EQ(list.items.size(), 4u);
}

TEST(BlockFileFamily, Parse_damagedChainsEndCleanly) {
    // No blocks: nothing added, not handled.
    ObjectBuilder none = BlockFile();
    none.I32(16, 0);
    ImportRecordList list;
    EXPECT_EQ(ParseObject(none.Span(), 20, list), 0);
    EXPECT_TRUE(list.items.empty());

    // The walk stops at the declared count, at an offset outside the file, and at a negative one.
    struct Case {
        const char* what;
        std::size_t at;
        std::int32_t value;
        std::size_t records;
    };
    const Case cases[] = {
        {"two blocks declared", 16, 2, 1},
        {"first head outside the file", 20, 1 << 30, 0},
        {"first head negative", 20, -16, 0},
        {"next head outside the file", 44 + 8, 1 << 30, 1},
        {"block points at itself", 44 + 8, 44, 1},
        {"channel values outside the file", 300 + 156, 1 << 30, 4},
        {"huge value count, small size", 300 + 4, 0x7fffffff, 4},
        {"huge value size", 300 + 160, 0x7fffffff, 4},
        {"huge marker count", 1100 + 4, 0x7fffffff, 4},
    };
    for (const Case& c : cases) {
        ObjectBuilder o = BlockFile();
        o.I32(c.at, c.value);
        ImportRecordList got;
        EXPECT_EQ(ParseObject(o.Span(), 20, got), 1) << c.what;
        EXPECT_EQ(got.items.size(), c.records) << c.what;
        for (const auto& item : got.items) {
            EXPECT_LE(item.record.Count(), 4) << c.what;
        }
    }

    // A step so large that the last x would overflow: the last x is 0, never infinite.
    ObjectBuilder hugeStep = BlockFile();
    hugeStep.F64(300 + 16, 1e308);  // the spectrum: Hz, not divided
    ImportRecordList stepped;
    ASSERT_EQ(ParseObject(hugeStep.Span(), 20, stepped), 1);
    ASSERT_EQ(stepped.items.size(), 4u);
    EXPECT_EQ(stepped.items[0].record.xEnd, 0.0);

    // Marks only outside the signal: no marker record at all.
    ObjectBuilder noMarks = BlockFile();
    noMarks.Words(1400, {0, 5, 5, 0});
    ImportRecordList got;
    ASSERT_EQ(ParseObject(noMarks.Span(), 20, got), 1);
    EXPECT_EQ(got.items.size(), 3u);
}

TEST(BlockFileFamily, Parse_passesOverTheBlockPairAfterKind512) {
    ObjectBuilder o = BlockFile();
    // The signal block now carries kind code 512: the marker block and the block after it are its pair.
    o.U16(700, 512).U16(702, 512).Checksum(700, 192, 700 + 188);
    ImportRecordList list;
    ASSERT_EQ(ParseObject(o.Span(), 20, list), 1);
    ASSERT_EQ(list.items.size(), 2u);
    EXPECT_EQ(list.items[1].record.quantity, 512);
    EXPECT_EQ(list.items[1].record.kind, 2);
}

}  // namespace
}  // namespace velmar::import
