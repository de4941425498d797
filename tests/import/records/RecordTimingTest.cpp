/*
 * Checks the year and frequency helpers at their edges: four-digit years pass through, and the
 * two-digit cases put the pivot between 49 (2049) and 50 (1950); SignalFMax and SignalDfMax round
 * to whole numbers and give zero for zero, negative, NaN or infinite steps.
 */
#include "import/records/RecordTiming.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace velmar::import {
namespace {

TEST(RecordTiming, FullYear_keepsFourDigitsAndPivotsTwo) {
    const std::pair<int, int> cases[] = {{1969, 1969}, {2069, 2069}, {2075, 2075}, {1975, 1975},
                                         {2024, 2024}, {24, 2024},   {49, 2049},   {50, 1950},
                                         {69, 1969},   {99, 1999},   {0, 2000}};
    for (const auto& [in, out] : cases) {
        EXPECT_EQ(FullYear(in), out) << in;
    }
}

TEST(RecordTiming, FMaxAndDfMax_zeroForUnusableSteps) {
    // 1 / (1/2048 × 2.56) = 800 Hz; 1000 / 0.5 s = 2000.
    EXPECT_EQ(SignalFMax(1.0 / 2048), 800u);
    EXPECT_EQ(SignalDfMax(0.5), 2000u);
    // 1 / (0.001 × 2.56) = 390.625 → 391.
    EXPECT_EQ(SignalFMax(0.001), 391u);
    for (double bad :
         {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        EXPECT_EQ(SignalFMax(bad), 0u) << bad;
        EXPECT_EQ(SignalDfMax(bad), 0u) << bad;
    }
    // 1 / (denorm_min × 2.56) is far beyond any uint32, so the expected result is the largest
    // uint32 rather than a wrapped value.
    EXPECT_EQ(SignalFMax(std::numeric_limits<double>::denorm_min()),
              std::numeric_limits<std::uint32_t>::max());
}

}  // namespace
}  // namespace velmar::import
