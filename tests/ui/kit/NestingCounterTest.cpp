// Nested holds of updates and columns.

#include <gtest/gtest.h>

#include "ui/UiTestSupport.hpp"
#include "ui/kit/NestingCounter.hpp"

namespace velmar::ui {
namespace {

// Only the first Hold returns true, and only the Unhold that brings the depth back to zero reports
// Outermost. An Unhold at depth zero is Ignored and leaves the depth at 0.
TEST(NestingCounter, OnlyTheOutermostPairCounts) {
    NestingCounter counter;
    EXPECT_EQ(counter.Unhold(), NestingCounter::Release::Ignored);
    EXPECT_TRUE(counter.Hold());
    EXPECT_FALSE(counter.Hold());
    EXPECT_EQ(counter.Unhold(), NestingCounter::Release::Inner);
    EXPECT_TRUE(counter.Held());
    EXPECT_EQ(counter.Unhold(), NestingCounter::Release::Outermost);
    EXPECT_EQ(counter.Unhold(), NestingCounter::Release::Ignored);
    EXPECT_EQ(counter.Depth(), 0);
}

}  // namespace
}  // namespace velmar::ui
