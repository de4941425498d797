#include "import/records/ImportRecord.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace velmar::import {
namespace {

TEST(DeviceTime, Decode_dayOneIsFirstOfJanuary2000) {
    struct Case {
        std::uint32_t seconds;
        ImportDateTime expected;  // day, month, year, hour, minute, second
    };
    // Expected moments worked out independently (Python datetime from 1999-12-31 00:00:00).
    const std::vector<Case> cases = {
        {0, {31, 12, 1999, 0, 0, 0}},
        {86399, {31, 12, 1999, 23, 59, 59}},
        {86400, {1, 1, 2000, 0, 0, 0}},
        {60u * 86400 + 3723, {29, 2, 2000, 1, 2, 3}},
        {9000u * 86400 + 45296, {21, 8, 2024, 12, 34, 56}},
        {4294967295u, {6, 2, 2136, 6, 28, 15}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DecodeDeviceTime(c.seconds), c.expected) << c.seconds;
    }
}

TEST(ImportRecord, AddExtra_fillsTenSlotsThenRefuses) {
    ImportRecord r;
    const std::vector<std::uint8_t> block = {1, 2, 3};
    for (std::int16_t key = 1; key <= 10; ++key) {
        EXPECT_TRUE(r.AddExtra(key, block)) << key;
    }
    EXPECT_FALSE(r.AddExtra(11, block));
    EXPECT_FALSE(r.FindExtra(11).has_value());
    ASSERT_TRUE(r.FindExtra(10).has_value());
    EXPECT_EQ(std::vector<std::uint8_t>(r.FindExtra(10)->begin(), r.FindExtra(10)->end()), block);
    // Key 0 marks a free slot and is never stored or found.
    ImportRecord empty;
    EXPECT_FALSE(empty.AddExtra(0, block));
    EXPECT_FALSE(empty.FindExtra(0).has_value());

    r.values = {1.0, 2.0};
    r.FreeValues();
    EXPECT_EQ(r.Count(), 0);
    EXPECT_FALSE(r.FindExtra(1).has_value());
    EXPECT_TRUE(r.AddExtra(14, block));
}

TEST(ImportRecord, Compare_ordersByMomentWithMissingEarliest) {
    ImportRecord a;
    a.date = {1, 2, 2024, 10, 0, 0};
    ImportRecord b = a;
    b.date.second = 1;
    ImportRecord c = a;
    c.date.year = 2023;
    c.date.month = 12;
    EXPECT_EQ(CompareImportRecords(&a, &b), -1);
    EXPECT_EQ(CompareImportRecords(&b, &a), 1);
    EXPECT_EQ(CompareImportRecords(&a, &a), 0);
    // A later year wins over an earlier one even when its month and day are smaller.
    EXPECT_EQ(CompareImportRecords(&c, &a), -1);
    EXPECT_EQ(CompareImportRecords(nullptr, &a), -1);
    EXPECT_EQ(CompareImportRecords(&a, nullptr), 1);
    EXPECT_EQ(CompareImportRecords(nullptr, nullptr), 0);
}

}  // namespace
}  // namespace velmar::import
