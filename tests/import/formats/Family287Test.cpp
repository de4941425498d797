/*
 * Tests the parser for this object family by building byte images with ObjectBuilder and checking,
 * through ParseObject, both the return value (1 when the object is handled, 0 when refused) and
 * every field of the records it appends. SignalObject lays out one head holding the measurement
 * number, date, channel flags, kind byte, durations, counts and per-channel scales, followed by
 * the sample words of channel 1 and then channel 2. Each test takes a fresh copy of that object
 * and overwrites a few head bytes to select a spectrum, a chart or a damaged case, so no test
 * depends on another.
 */
#include <gtest/gtest.h>

#include "ObjectBuilder.hpp"
#include "RecordExpect.hpp"
#include "import/formats/ObjectFamilies.hpp"

namespace velmar::import {
namespace {

using test::Expected;
using test::ObjectBuilder;

// A two-channel synchronous acceleration signal of four samples, 500 ms long, measurement 7 of
// 17.05.2024 13:20:10.
ObjectBuilder SignalObject() {
    // The builder starts at 287 bytes, where the head ends; the sample words written at 287 and
    // 295 lie just past it.
    ObjectBuilder o(287);
    o.U8(0, 0).U16(1, 7);
    // Bytes 4 to 10 give second, minute, hour, a 16-bit year, month and day, matching kDate.
    o.U8(3, 50).U8(4, 10).U8(5, 20).U8(6, 13).U16(7, 2024).U8(9, 5).U8(10, 17);
    // The checksum covers bytes 0 to 42 and is stored in byte 43, so any later edit inside that
    // range leaves it stale unless it is rewritten.
    o.Checksum(0, 43, 43);
    // Byte 45 holds channel bits 1 and 2 plus bit 4, and byte 46 is the kind; 2 gives signal
    // records.
    o.U8(45, 1 | 2 | 4).U8(46, 2).U8(47, 1);
    o.F32(48, 500.0f).F32(52, 400.0f).U16(56, 4).U16(58, 3);
    // 0.5 and 0.25 scale the signal words of channels 1 and 2, so channel 1 becomes {50, -100,
    // 150, -200}; 2.0 and 4.0 at 92 and 96 are the spectrum scales.
    o.F32(60, 0.5f).F32(64, 0.25f).F32(92, 2.0f).F32(96, 4.0f);
    // Per-channel RMS values; 0.0005 is the one the first test expects to be dropped.
    o.F32(188, 1.5f).F32(192, 0.0005f);
    o.Words(287, {100, -200, 300, -400});
    // Channel 2 words follow channel 1's four words, eight bytes later.
    o.Words(295, {8, 16, -32, 4});
    return o;
}

constexpr ImportDateTime kDate{17, 5, 2024, 13, 20, 10};

// Every listed device type must give identical records, with peak as the largest absolute value
// (200 and 8) and xEnd three steps past zero.
TEST(Family287, Parse_signalGivesBothChannelsFieldByField) {
    for (int deviceType : {10, 50, 60}) {
        SCOPED_TRACE(deviceType);
        ImportRecordList list;
        ASSERT_EQ(ParseObject(SignalObject().Span(), deviceType, list), 1);
        ASSERT_EQ(list.items.size(), 2u);
        // 500 ms over 4 samples: 0.125 s; RMS of channel 2 is below 0.001 and so not given.
        test::ExpectRecord(list.items[0], {"Замер7 Канал 1 [СИГ, Виброускорение]",
                                           2,
                                           4,
                                           2,
                                           0.0,
                                           0.125,
                                           0.375,
                                           1.5,
                                           200.0,
                                           0,
                                           kDate,
                                           {50.0, -100.0, 150.0, -200.0}});
        test::ExpectRecord(list.items[1], {"Замер7 Канал 2 [СИГ, Виброускорение]",
                                           2,
                                           4,
                                           2,
                                           0.0,
                                           0.125,
                                           0.375,
                                           0.0,
                                           8.0,
                                           0,
                                           kDate,
                                           {2.0, 4.0, -8.0, 1.0}});
    }
}

TEST(Family287, Parse_spectrumUsesLineCountSpanAndSpectrumScale) {
    ObjectBuilder o = SignalObject();
    // Kind 1 selects a spectrum: the step is the span 400 over the line count 3, and the words are
    // scaled by the channel 2 spectrum factor 4.0 at 96.
    o.U8(45, 2 | 4).U8(46, 1).U8(47, 3);  // channel 2 only; the synchronous bit only counts for signals
    o.Words(287, {1, 2, 3});
    ImportRecordList list;
    ASSERT_EQ(ParseObject(o.Span(), 10, list), 1);
    ASSERT_EQ(list.items.size(), 1u);
    // 400 Hz over 3 lines; a lone channel 2 takes the first values after the head.
    test::ExpectRecord(list.items[0], {"Замер7 Канал 2 [СП, Виброперемещение]",
                                       4,
                                       1,
                                       0,
                                       0.0,
                                       400.0 / 3,
                                       400.0 / 3 * 2,
                                       0.0,
                                       12.0,
                                       0,
                                       kDate,
                                       {4.0, 8.0, 12.0}});
}

// Kind 7 under device type 50 yields quantity 512: 2 s over 4 samples gives a 0.5 step, and the
// signal scale 0.5 still applies to the values.
TEST(Family287, Parse_wattmeterChartOfDeviceType50) {
    ObjectBuilder o = SignalObject();
    o.U8(46, 7).F32(48, 2.0f);  // duration in seconds for a chart
    ImportRecordList list;
    ASSERT_EQ(ParseObject(o.Span(), 50, list), 1);
    ASSERT_EQ(list.items.size(), 1u);
    test::ExpectRecord(list.items[0], {"Замер7 Канал 1 [СИГ, Мощность]",
                                       2,
                                       512,
                                       2,
                                       0.0,
                                       0.5,
                                       1.5,
                                       1.5,
                                       200.0,
                                       0,
                                       kDate,
                                       {50.0, -100.0, 150.0, -200.0}});
}

TEST(Family287, Parse_rejectsOrCutsBrokenObjects) {
    // Device type 60 verifies the head checksum and the type byte; the others do not.
    ObjectBuilder badSum = SignalObject();
    // Byte 20 lies inside the checksummed range, but the checksum is not rewritten.
    badSum.U8(20, 1);
    ImportRecordList list;
    EXPECT_EQ(ParseObject(badSum.Span(), 60, list), 0);
    EXPECT_EQ(ParseObject(badSum.Span(), 10, list), 1);
    ObjectBuilder notMeasurement = SignalObject();
    // Type byte 12 with a correct checksum isolates the type check from the checksum check.
    notMeasurement.U8(0, 12).Checksum(0, 43, 43);
    EXPECT_EQ(ParseObject(notMeasurement.Span(), 60, list), 0);
    // 40 bytes cannot hold the checksum at byte 43.
    ObjectBuilder shortStart(40);
    EXPECT_EQ(ParseObject(shortStart.Span(), 60, list), 0);

    // No channel flags: handled, no record.
    ObjectBuilder none = SignalObject();
    none.U8(45, 4);
    ImportRecordList empty;
    EXPECT_EQ(ParseObject(none.Span(), 10, empty), 1);
    EXPECT_TRUE(empty.items.empty());

    // A sample count far beyond the file and a zero count: cut to what is there, no division by zero.
    ObjectBuilder huge = SignalObject();
    // Only 16 sample bytes exist, so channel 1 takes all 8 words and nothing is left for channel
    // 2.
    huge.U16(56, 65535);
    ImportRecordList cut;
    ASSERT_EQ(ParseObject(huge.Span(), 10, cut), 1);
    ASSERT_EQ(cut.items.size(), 2u);
    EXPECT_EQ(cut.items[0].record.Count(), 8);  // both channels' bytes, read as channel 1
    EXPECT_EQ(cut.items[1].record.Count(), 0);
    ObjectBuilder zero = SignalObject();
    // Kind 1 with line count 0 also covers the spectrum step, which divides by the line count.
    zero.U16(56, 0).U8(46, 1).U16(58, 0);
    ImportRecordList zeros;
    ASSERT_EQ(ParseObject(zero.Span(), 10, zeros), 1);
    for (const auto& item : zeros.items) {
        EXPECT_EQ(item.record.Count(), 0);
        EXPECT_EQ(item.record.xStep, 0.0);
    }

    // A head cut short: the fields it lacks read as zeros.
    ObjectBuilder cutHead = SignalObject();
    // 50 bytes still hold the flags and kind at 45 and 46 but not the sample count at 56, which
    // then reads as 0.
    cutHead.Resize(50);
    ImportRecordList partial;
    ASSERT_EQ(ParseObject(cutHead.Span(), 10, partial), 1);
    ASSERT_EQ(partial.items.size(), 2u);
    EXPECT_EQ(partial.items[0].record.Count(), 0);
}

TEST(Family287, Parse_twoDigitYearBecomesFull) {
    for (const auto& [stored, expected] :
         {std::pair{24, 2024}, std::pair{1969, 1969}, std::pair{2069, 2069}}) {
        ObjectBuilder o = SignalObject();
        o.U16(7, static_cast<std::uint16_t>(stored));
        ImportRecordList list;
        ASSERT_EQ(ParseObject(o.Span(), 10, list), 1);
        EXPECT_EQ(list.items[0].record.date.year, expected) << stored;
    }
}

}  // namespace
}  // namespace velmar::import
