/*
 * Checks that the record-moment helpers work on any struct with year, month, day, hour, minute and
 * second fields, here the local Stamped. The tests write a CivilTime into those fields, read it
 * back, and turn the fields into a day count that is empty when any field is out of range.
 * LocalNow is only checked for giving a moment the day-count encoder accepts.
 */
#include "common/codec/RecordMoment.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace velmar::common {
namespace {

// All fields default to zero, so a default Stamped serves as the never-stamped record in the
// second test.
struct Stamped {
    std::uint16_t year = 0;
    std::uint16_t month = 0;
    std::uint16_t day = 0;
    std::uint16_t hour = 0;
    std::uint16_t minute = 0;
    std::uint16_t second = 0;
};

TEST(RecordMoment, SetAndRead_roundTripThroughTheSixFields) {
    Stamped r;
    // The last CivilTime field is the millisecond, which the six fields cannot store. It is 0 here
    // so the read-back compares equal.
    SetRecordMoment(r, CivilTime{2024, 1, 15, 9, 30, 59, 0});
    EXPECT_EQ((std::array<int, 6>{r.year, r.month, r.day, r.hour, r.minute, r.second}),
              (std::array<int, 6>{2024, 1, 15, 9, 30, 59}));
    EXPECT_EQ(RecordMomentOf(r), (CivilTime{2024, 1, 15, 9, 30, 59, 0}));
    EXPECT_EQ(RecordDayCount(r), EncodeDayCount(2024, 1, 15, 9, 30, 59));
}

TEST(RecordMoment, RecordDayCount_isEmptyForFieldsOutOfRange) {
    const Stamped cases[] = {
        {},                      // never stamped
        {2024, 2, 30, 0, 0, 0},  // no such day
        {2024, 13, 1, 0, 0, 0},  // no such month
        {2024, 1, 1, 24, 0, 0},  // no such hour
        {2024, 1, 1, 0, 0, 60},  // no such second
        {65535, 1, 1, 0, 0, 0},  // beyond the years a day count holds
    };
    for (const Stamped& r : cases) {
        EXPECT_FALSE(RecordDayCount(r).has_value()) << r.year << "-" << r.month << "-" << r.day << " "
                                                    << r.hour << ":" << r.minute << ":" << r.second;
    }
}

TEST(LocalNow, GivesAValidMomentOfToday) {
    const CivilTime now = LocalNow();
    double dayCount = 0;
    EXPECT_TRUE(TryEncodeDayCount(now, dayCount));
    // The time changes from run to run, so only loose bounds are checked. LocalNow must report a
    // zero millisecond.
    EXPECT_GE(now.year, 2024);
    EXPECT_LE(now.second, 59);
    EXPECT_EQ(now.millisecond, 0);
}

}  // namespace
}  // namespace velmar::common
