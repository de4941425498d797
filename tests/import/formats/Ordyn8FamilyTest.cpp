/*
 * Lays out Ordyn-8 measurement objects byte by byte and checks what ParseObject makes of them for
 * device type 70. An object is a start, a 1228-byte table of 116-byte channel entries, and 16-bit
 * values behind the table. Each test starts from Ordyn8Object, changes fields, then calls Seal
 * again so that only the field under test differs. Damage to a checksum, a covered byte or the
 * type byte drops the whole object. Sizes and counts that lie only shorten channels.
 */
#include <gtest/gtest.h>

#include "ObjectBuilder.hpp"
#include "RecordExpect.hpp"
#include "import/formats/ObjectFamilies.hpp"

namespace velmar::import {
namespace {

using test::ObjectBuilder;

// The table begins at 61 and spans 1228 bytes, so the value area begins at 1289.
constexpr std::size_t kTable = 61;
constexpr std::size_t kValues = kTable + 1228;

// One channel's table entry. k picks its 116-byte slot, size is the byte length its values take in
// the value area, and count is how many samples are taken from those bytes.
struct Entry {
    std::size_t k;
    std::int32_t kind;
    std::int32_t quantity;
    double step;
    double end;
    std::int32_t count;
    double rms;
    double scale;
    std::int32_t size;
};

// Marks entry k present with a 1 at +72, then writes its fields. The slot for k = 7 ends at 61 +
// 812 + 116 = 989, well inside the table.
void PutEntry(ObjectBuilder& o, const Entry& e) {
    const std::size_t at = kTable + 116 * e.k;
    o.I32(at + 72, 1).I32(at + 76, e.kind).I32(at + 80, e.quantity).F64(at + 84, 0.0).F64(at + 92, e.step);
    o.F64(at + 100, e.end)
        .I32(at + 108, e.count)
        .F64(at + 112, e.rms)
        .F64(at + 156, e.scale)
        .I32(at + 168, e.size);
}

// The start checksum covers bytes 0..42 and is stored at 43. The table checksum covers all 1228
// table bytes and is stored at table offset 1224, which counts as 0 while summing.
void Seal(ObjectBuilder& o) {
    o.Checksum(0, 43, 43);
    o.Checksum(kTable, 1228, kTable + 1224);
}

// Measurement 9 of 04.11.2026 15:16:17 with the marker channel, a spectrum averaged 4 times on channel 3, a
// signal on channel 5 whose bytes hold more than its count, and a one-sample signal on channel 7.
ObjectBuilder Ordyn8Object() {
    // Sized to end at the value area; Words then grows the buffer to hold the values.
    ObjectBuilder o(kValues);
    // Type byte 0 is a measurement (the run-up case below uses 12); number 9 gives the "Замер9"
    // captions.
    o.U8(0, 0).U16(1, 9);
    // The date sits in the table: seconds, minutes, hours, year and month here, and the day on the
    // next line, matching kDate.
    o.U8(kTable + 5, 17).U8(kTable + 6, 16).U8(kTable + 7, 15).U16(kTable + 8, 2026).U8(kTable + 10, 11);
    // Table offset 64 holds the number of averages, 4, which the spectrum's scale is divided by.
    o.U8(kTable + 11, 4).I32(kTable + 64, 4);
    // Entries 0, 3, 5 and 7 are present. Values are read in entry order, each channel taking size
    // bytes: channel 0 gets words 0..3, channel 3 words 4..6, channel 5 words 7..10 and channel 7
    // word 11.
    PutEntry(o, {0, 2, 77, 0.5, 1.5, 4, 0.0, 1.0, 8});
    PutEntry(o, {3, 4, 2, 1.25, 2.5, 3, 2.5, 8.0, 6});
    PutEntry(o, {5, 2, 4, 0.5, 1.5, 2, 0.0005, 0.5, 8});
    PutEntry(o, {7, 2, 1, 0.5, 0.0, 1, 0.0, 1.0, 2});
    // Channel 5's last two words (99, 99) lie within its 8 bytes but beyond its count of 2, so
    // they never show up.
    o.Words(kValues, {0, 100, 0, 100, 1, 2, -3, 4, -6, 99, 99, 10});
    Seal(o);
    return o;
}

// Day, month, year, hour, minute, second.
constexpr ImportDateTime kDate{4, 11, 2026, 15, 16, 17};

TEST(Ordyn8Family, Parse_presentChannelsFieldByField) {
    ImportRecordList list;
    ASSERT_EQ(ParseObject(Ordyn8Object().Span(), 70, list), 1);
    // Marker record: the stored quantity 77 becomes 16, step 0.5 becomes 0.0005 and end 1.5
    // becomes 0.0015, and its marker is 1.
    ASSERT_EQ(list.items.size(), 4u);
    // Signals and the marker channel keep x in ms; the spectrum's scale is divided by its 4 averages.
    test::ExpectRecord(list.items[0], {"Замер9 Отметчик [СИГ, Напряжение]",
                                       2,
                                       16,
                                       2,
                                       0.0,
                                       0.0005,
                                       0.0015,
                                       0.0,
                                       100.0,
                                       1,
                                       kDate,
                                       {0.0, 100.0, 0.0, 100.0}});
    // Spectrum: x stays as stored and refValue is the rms 2.5. The scale 8 / 4 averages = 2 turns
    // words 1, 2, -3 into 2, 4, -6.
    test::ExpectRecord(list.items[1], {"Замер9 Канал 3 [СП, Виброскорость]",
                                       4,
                                       2,
                                       2,
                                       0.0,
                                       1.25,
                                       2.5,
                                       2.5,
                                       6.0,
                                       0,
                                       kDate,
                                       {2.0, 4.0, -6.0}});
    // A count of 2 takes words 4 and -6 times 0.5. refValue is expected to be 0 although the
    // entry's rms is 0.0005.
    test::ExpectRecord(list.items[2], {"Замер9 Канал 5 [СИГ, Виброускорение]",
                                       2,
                                       4,
                                       2,
                                       0.0,
                                       0.0005,
                                       0.0015,
                                       0.0,
                                       3.0,
                                       0,
                                       kDate,
                                       {2.0, -3.0}});
    // A single sample with end 0.0: xEnd stays 0 and maxAbs is the one value, 10.
    test::ExpectRecord(
        list.items[3],
        {"Замер9 Канал 7 [СИГ, Виброперемещение]", 2, 1, 2, 0.0, 0.0005, 0.0, 0.0, 10.0, 0, kDate, {10.0}});
}

TEST(Ordyn8Family, Parse_dropsObjectOnWrongChecksumOrKind) {
    struct Case {
        const char* what;
        std::size_t at;
        std::uint8_t value;
    };
    // Each case flips bits after sealing, either in a checksum field or in a byte that checksum
    // covers, so the stored and computed sums differ.
    const Case cases[] = {
        {"start checksum", 43, 0x5A},
        {"byte covered by the start checksum", 20, 0x01},
        {"table checksum", kTable + 1224, 0x5A},
        {"byte covered by the table checksum", kTable + 1000, 0x01},
    };
    for (const Case& c : cases) {
        ObjectBuilder o = Ordyn8Object();
        o.U8(c.at, static_cast<std::uint8_t>(o.Bytes()[c.at] ^ c.value));
        ImportRecordList list;
        EXPECT_EQ(ParseObject(o.Span(), 70, list), 0) << c.what;
        EXPECT_TRUE(list.items.empty()) << c.what;
    }
    // A run-up type byte, resealed so that only the type differs, gives no records.
    ObjectBuilder runUp = Ordyn8Object();
    runUp.U8(0, 12);
    Seal(runUp);
    ImportRecordList list;
    EXPECT_EQ(ParseObject(runUp.Span(), 70, list), 0);
    ObjectBuilder cutTable = Ordyn8Object();
    // Cut inside the table, before the table checksum at 1285.
    cutTable.Resize(kTable + 1000);
    EXPECT_EQ(ParseObject(cutTable.Span(), 70, list), 0);
    EXPECT_TRUE(list.items.empty());
}

TEST(Ordyn8Family, Parse_boundsCountsSizesAndAverages) {
    // No averages stored: the spectrum is not divided by zero.
    ObjectBuilder noAverages = Ordyn8Object();
    // With 0 averages the spectrum scale stays 8, so words 1, 2, -3 become 8, 16, -24.
    noAverages.I32(kTable + 64, 0);
    Seal(noAverages);
    ImportRecordList list;
    ASSERT_EQ(ParseObject(noAverages.Span(), 70, list), 1);
    EXPECT_EQ(list.items[1].record.values, (std::vector<double>{8.0, 16.0, -24.0}));

    // Sizes and counts that lie: never beyond the channel's own bytes or the file.
    struct Case {
        const char* what;
        std::size_t k;
        std::size_t field;
        std::int32_t value;
        std::int32_t channel5Count;
    };
    // With a huge size, channel 3 claims the rest of the file and leaves channel 5 nothing. With a
    // huge count, channel 5 is held to its own 8 bytes, 4 words. A negative count gives no
    // samples.
    const Case cases[] = {
        {"negative size", 3, 168, -2, 2},  // channel 3 takes no bytes: channel 5 reads channel 3's
        {"huge size", 3, 168, 0x7fffffff, 0},
        {"huge count", 5, 108, 0x7fffffff, 4},
        {"negative count", 5, 108, -1, 0},
    };
    for (const Case& c : cases) {
        ObjectBuilder o = Ordyn8Object();
        o.I32(kTable + 116 * c.k + c.field, c.value);
        Seal(o);
        ImportRecordList got;
        ASSERT_EQ(ParseObject(o.Span(), 70, got), 1) << c.what;
        ASSERT_EQ(got.items.size(), 4u) << c.what;
        // Every case still yields all four records; only channel 5's sample count changes.
        EXPECT_EQ(got.items[2].record.Count(), c.channel5Count) << c.what;
    }
}

}  // namespace
}  // namespace velmar::import
