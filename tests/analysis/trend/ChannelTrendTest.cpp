// The colour a value earns against a point's three limits.

#include <gtest/gtest.h>

#include "analysis/trend/ChannelTrend.hpp"

namespace velmar::analysis {
namespace {

TEST(ChannelTrend, LimitState_greenBelowTheSecondYellowBelowTheThirdRedFromIt) {
    struct Row {
        TrendLimits limits;
        double value;
        int state;
    };
    const TrendLimits usual{1.4, 2.8, 4.5};
    const Row rows[] = {
        {usual, 0.5, 0},
        {usual, 2.79, 0},
        {usual, 2.8, 3},
        {usual, 4.49, 3},
        {usual, 4.5, 6},
        {usual, 30, 6},
        // Without the first limit the lowest band is not green but yellow.
        {{0, 2.8, 4.5}, 1.0, 3},
        // No limits at all: nothing to judge by.
        {{0, 0, 0}, 100, 0},
        // Only a red limit.
        {{0, 0, 4.5}, 5, 6},
        {{0, 0, 4.5}, 1, 0},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(LimitState(r.limits, r.value), r.state)
            << r.limits.a << "/" << r.limits.b << "/" << r.limits.c << " at " << r.value;
    }
}

}  // namespace
}  // namespace velmar::analysis
