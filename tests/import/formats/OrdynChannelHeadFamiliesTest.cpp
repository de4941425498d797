/*
 * Builds Ordyn-S and Ordyn-2M measurement objects and checks the records ParseObject makes from
 * them. Both share a 45-byte start carrying the date, followed by one channel head for all
 * channels. The head's low three mask bits enable channel 1, channel 2 and the marker. The enabled
 * channels read their samples one after another from the value area, each with its own scale. The
 * tests cover records field by field, imperial unit factors, an unknown kind, a run-up type byte,
 * and sample counts that do not fit the file.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ObjectBuilder.hpp"
#include "RecordExpect.hpp"
#include "import/formats/ObjectFamilies.hpp"

namespace velmar::import {
namespace {

using test::ObjectBuilder;

constexpr ImportDateTime kDate{2, 3, 2025, 8, 9, 10};

// The shared start: type byte, measurement number 3, then the date at bytes 4..10 as seconds,
// minutes, hours, year, month and day.
ObjectBuilder Start(std::uint8_t type) {
    ObjectBuilder o(45);
    o.U8(0, type).U16(1, 3);
    o.U8(4, 10).U8(5, 9).U8(6, 8).U16(7, 2025).U8(9, 3).U8(10, 2);
    return o;
}

// Ordyn-S: channel head of 246 bytes at 45, values from 291.
ObjectBuilder OrdynSObject() {
    ObjectBuilder o = Start(0);
    const std::size_t h = 45;
    // Mask 7, kind byte 2, quantity 2, a length of 1000 and 2 samples, which gives xStep = 1000 /
    // 2 / 1000 = 0.5.
    o.U8(h + 0, 7).U8(h + 1, 2).U8(h + 2, 2).F32(h + 3, 1000.0f).I32(h + 11, 2);
    // Scales of channel 1, channel 2 and the marker, in that order.
    o.F32(h + 19, 0.5f).F32(h + 23, 2.0f).F32(h + 27, 1.0f);
    o.F32(h + 51, 99.0f);
    // Channel 1 takes words 10 and -20, channel 2 takes 3 and 4, and the marker takes 0 and 1.
    o.Words(291, {10, -20, 3, 4, 0, 1});
    return o;
}

TEST(OrdynSFamily, Parse_threeChannelsWithMarkerFieldByField) {
    ImportRecordList list;
    ASSERT_EQ(ParseObject(OrdynSObject().Span(), 120, list), 1);
    ASSERT_EQ(list.items.size(), 3u);
    // Words 10 and -20 times 0.5; maxAbs is the largest magnitude, 10.
    test::ExpectRecord(
        list.items[0],
        {"Замер3 Канал 1 [СИГ, Виброскорость]", 2, 2, 2, 0.0, 0.5, 0.5, 0.0, 10.0, 0, kDate, {5.0, -10.0}});
    test::ExpectRecord(
        list.items[1],
        {"Замер3 Канал 2 [СИГ, Виброскорость]", 2, 2, 2, 0.0, 0.5, 0.5, 0.0, 8.0, 0, kDate, {6.0, 8.0}});
    test::ExpectRecord(
        list.items[2],
        {"Замер3 Отметчик [СИГ, Напряжение]", 2, 16, 2, 0.0, 0.5, 0.5, 0.0, 1.0, 1, kDate, {0.0, 1.0}});
}

TEST(OrdynSFamily, Parse_rejectsNonMeasurementAndBoundsCounts) {
    ImportRecordList list;
    // A type byte of 12 and an empty object both give no records.
    EXPECT_EQ(ParseObject(Start(12).Span(), 120, list), 0);
    EXPECT_EQ(ParseObject(std::span<const std::uint8_t>(), 120, list), 0);
    // A negative and a huge sample count: no values beyond the file, no division by zero.
    for (std::int32_t count : {-5, 0x7fffffff}) {
        ObjectBuilder o = OrdynSObject();
        // Head offset 11 holds the samples per channel. For both -5 and 0x7fffffff the record
        // count stays 3, channel 1 stays within the 6 words the file holds, and the marker, read
        // last, gets none.
        o.I32(45 + 11, count);
        ImportRecordList got;
        ASSERT_EQ(ParseObject(o.Span(), 120, got), 1);
        ASSERT_EQ(got.items.size(), 3u);
        EXPECT_LE(got.items[0].record.Count(), 6) << count;
        EXPECT_EQ(got.items[2].record.Count(), 0) << count;
        for (const auto& item : got.items) {
            EXPECT_TRUE(std::isfinite(item.record.xStep));
        }
    }
}

// Ordyn-2M: channel head of 242 bytes at 45, values from 287.
ObjectBuilder Ordyn2MObject(std::uint8_t mask, std::uint8_t quantity, std::uint8_t units) {
    ObjectBuilder o = Start(0);
    const std::size_t h = 45;
    // Kind byte 1, a length of 250 and a 16-bit count of 2, which gives xStep = 250 / 2 / 1000 =
    // 0.125.
    o.U8(h + 0, mask).U8(h + 1, 1).U8(h + 2, quantity).F32(h + 3, 250.0f).U16(h + 11, 2);
    // Scales 1.0, 0.5 and 3.0 for channel 1, channel 2 and the marker.
    o.F32(h + 15, 1.0f).F32(h + 19, 0.5f).F32(h + 23, 3.0f);
    // Stored refValues of channels 1 and 2. The expectations keep 2.0 (times the unit factor) for
    // channel 1 and 0 for channel 2's 0.0001.
    o.F32(h + 143, 2.0f).F32(h + 147, 0.0001f);
    // Units byte at head offset 240; 2 applies the imperial factors in the tests below.
    o.U8(h + 240, units);
    o.Words(287, {1, -2, 4, 2, 0, 5});
    // Cuts the file to 4 bytes per enabled channel: mask 3 keeps words 1, -2, 4, 2 and mask 1
    // keeps 1, -2.
    o.Resize(287 + 2 * 2 * ((mask & 1) + ((mask >> 1) & 1) + ((mask >> 2) & 1)));
    return o;
}

TEST(Ordyn2MFamily, Parse_imperialUnitsScaleValuesAndRms) {
    ImportRecordList list;
    ASSERT_EQ(ParseObject(Ordyn2MObject(3, 2, 2).Span(), 51, list), 1);
    ASSERT_EQ(list.items.size(), 2u);
    // 250 ms over 2 samples; velocity measured in inches: factor 25.3999.
    const double f = 25.3999;
    test::ExpectRecord(list.items[0], {"Замер3 Канал 1 [СИГ, Виброскорость]",
                                       2,
                                       2,
                                       0,
                                       0.0,
                                       0.125,
                                       0.125,
                                       2.0 * f,
                                       2.0 * f,
                                       0,
                                       kDate,
                                       {1.0 * f, -2.0 * f}});
    // Channel 2's scale 0.5 applied to words 4 and 2, then the factor.
    test::ExpectRecord(list.items[1], {"Замер3 Канал 2 [СИГ, Виброскорость]",
                                       2,
                                       2,
                                       0,
                                       0.0,
                                       0.125,
                                       0.125,
                                       0.0,
                                       4.0 * 0.5 * f,
                                       0,
                                       kDate,
                                       {4.0 * (0.5 * f), 2.0 * (0.5 * f)}});

    struct Case {
        std::uint8_t quantity;
        std::uint8_t units;
        double factor;
    };
    // Under units 2, quantity 4 gives factor 9.8067 and quantity 1 gives 25.3999; quantity 16, or
    // units 1, keeps factor 1. Value 1 is word -2 under channel 1's scale 1.0.
    for (const Case& c : {Case{4, 2, 9.8067}, Case{1, 2, 25.3999}, Case{16, 2, 1.0}, Case{4, 1, 1.0}}) {
        ImportRecordList got;
        ASSERT_EQ(ParseObject(Ordyn2MObject(1, c.quantity, c.units).Span(), 11, got), 1);
        ASSERT_EQ(got.items.size(), 1u);
        EXPECT_DOUBLE_EQ(got.items[0].record.values[1], -2.0 * c.factor)
            << int{c.quantity} << " " << int{c.units};
    }
}

TEST(Ordyn2MFamily, Parse_markerCaptionAndUnknownKindGivesZeros) {
    ImportRecordList list;
    // Mask 5 enables channel 1 and the marker, so the marker reads words 4 and 2 times its scale
    // 3.0, giving 12 and 6. Its caption starts lowercase here.
    ASSERT_EQ(ParseObject(Ordyn2MObject(5, 4, 0).Span(), 61, list), 1);
    ASSERT_EQ(list.items.size(), 2u);
    // The marker channel takes the third scale and comes right after channel 0's values.
    test::ExpectRecord(
        list.items[1],
        {"Замер3 отметчик [СИГ, Напряжение]", 2, 16, 2, 0.0, 0.125, 0.125, 0.0, 12.0, 1, kDate, {12.0, 6.0}});

    ObjectBuilder other = Ordyn2MObject(1, 4, 0);
    // Byte 46 is the head's kind byte; 9 is expected to give kind 0, flags 0, zero values and a
    // maxAbs of 0.001.
    other.U8(46, 9);
    ImportRecordList zeros;
    ASSERT_EQ(ParseObject(other.Span(), 11, zeros), 1);
    ASSERT_EQ(zeros.items.size(), 1u);
    EXPECT_EQ(zeros.items[0].record.kind, 0);
    EXPECT_EQ(zeros.items[0].record.flags, 0);
    EXPECT_EQ(zeros.items[0].record.values, (std::vector<double>{0.0, 0.0}));
    EXPECT_DOUBLE_EQ(zeros.items[0].record.maxAbs, 0.001);

    // A run-up object gives no records here.
    ImportRecordList runUp;
    EXPECT_EQ(ParseObject(Start(12).Span(), 11, runUp), 0);
    EXPECT_TRUE(runUp.items.empty());
}

}  // namespace
}  // namespace velmar::import
