/*
 * Compares a CaptionedRecord with an Expected one, field by field. The caption is checked on the
 * wrapper, and the inner record's own caption must be empty. Phase must be 0, Count must equal the
 * number of expected values, and the values themselves are compared exactly.
 */
#pragma once
// Field-by-field comparison of a built record with what the object's tables say it must be.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "import/records/ImportRecord.hpp"

namespace velmar::import::test {

// One record's expected fields. In these tests marker is 1 for a marker channel and 0 otherwise.
struct Expected {
    std::string caption;
    std::int32_t kind;
    std::int32_t quantity;
    std::int32_t flags;
    double xOrigin;
    double xStep;
    double xEnd;
    double refValue;
    double maxAbs;
    std::uint8_t marker;
    ImportDateTime date;
    std::vector<double> values;
};

inline void ExpectRecord(const CaptionedRecord& got, const Expected& e) {
    SCOPED_TRACE(e.caption);
    const ImportRecord& r = got.record;
    EXPECT_EQ(got.caption, e.caption);
    EXPECT_EQ(r.caption, "");
    EXPECT_EQ(r.kind, e.kind);
    EXPECT_EQ(r.quantity, e.quantity);
    EXPECT_EQ(r.flags, e.flags);
    EXPECT_DOUBLE_EQ(r.xOrigin, e.xOrigin);
    EXPECT_DOUBLE_EQ(r.xStep, e.xStep);
    EXPECT_DOUBLE_EQ(r.xEnd, e.xEnd);
    EXPECT_DOUBLE_EQ(r.refValue, e.refValue);
    EXPECT_DOUBLE_EQ(r.phase, 0.0);
    EXPECT_DOUBLE_EQ(r.maxAbs, e.maxAbs);
    EXPECT_EQ(r.marker, e.marker);
    EXPECT_EQ(r.date, e.date);
    EXPECT_EQ(r.Count(), static_cast<std::int32_t>(e.values.size()));
    EXPECT_EQ(r.values, e.values);
}

}  // namespace velmar::import::test
