// The signal window's model driven without a widget: ranges, columns, the cursor, navigation, zoom,
// logarithmic axes and harmonic bells. Every expectation here is worked out by hand from the window's rules
// on series built in the test itself; markers and links are in SignalWindowModelCursorsTest.cpp.

#include "ui/signal/SignalWindowModel.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "common/Vocabulary.hpp"
#include "common/codec/Numbers.hpp"
#include "ui/signal/SignalTestSupport.hpp"
#include "ui/signal/SignalTexts.hpp"

namespace velmar::ui {
namespace {

using namespace signal_test;

// ---- Data Y range -----------------------------------------------------------------------------------------

TEST(SignalWindowModel, DataYRange_followsKindQuantityAndFactor) {
    // Each ViewSettings starts from its defaults and changes one field, so each case tests one
    // factor on its own; the unchanged cases pass {} for the plain defaults.
    ViewSettings rmsMode;
    rmsMode.spectrViewMode = 0;  // velocity spectra shown as RMS: factor 0.7071
    ViewSettings peakToPeak;
    peakToPeak.spectrViewModeA = 2;  // acceleration spectra peak to peak: factor 2
    ViewSettings inches;
    inches.velocityViewMode = 1;  // velocity signals in inch/s: factor 1/25.4
    // Each case gives the series kind and quantity, the view settings, the raw values and the
    // expected Y range after the display factor and the margin.
    struct Case {
        const char* what;
        std::uint32_t kind;
        std::uint32_t quantity;
        ViewSettings view;
        std::vector<double> values;
        double lo;
        double hi;
    };
    // The margin is one percent of the largest magnitude. In {1, -3, 2} the largest is 3, so the
    // top is 3.03. Spectra keep 0 as the bottom. Some signals start at 0.99 of a positive minimum
    // (2 gives 1.98). Symmetric quantities get plus and minus the largest magnitude.
    const Case cases[] = {
        {"spectrum starts at 0", 4, 2, {}, {1, -3, 2}, 0, 3.03},
        {"spectrum times its factor", 4, 2, rmsMode, {1, -3, 2}, 0, 3.03 * 0.7071},
        {"power spectrum times 2", 8, 4, peakToPeak, {0.5, 2}, 0, 4.04},
        {"envelope spectrum", 32, 4, {}, {0.5, 2}, 0, 2.02},
        {"voltage signal, positive minimum", 2, 16, {}, {2, 5, 3}, 1.98, 5.05},
        {"voltage signal, negative minimum", 2, 16, {}, {-2, 5, 3}, -2.02, 5.05},
        {"current signal from zero", 2, 32, {}, {0, 4}, 0, 4.04},
        {"resistance signal all negative", 2, 64, {}, {-1, -4}, -4.04, 4.04},
        {"power signal", 2, 512, {}, {2, 5}, 1.98, 5.05},
        {"voltage envelope", 512, 16, {}, {3, 1}, 0.99, 3.03},
        {"acceleration signal symmetric", 2, 4, {}, {1, -4, 2}, -4.04, 4.04},
        {"velocity cepstrum symmetric", 128, 2, {}, {0.5, -0.25}, -0.505, 0.505},
        {"velocity signal in inches", 2, 2, inches, {1, -4}, -4.04 / 25.4, 4.04 / 25.4},
    };
    // A fresh model is built per case, so no range carries over from one case to the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // MakeSeries takes kind, quantity, first abscissa, step and values. With abscissa 0 and
        // step 1, point i lies at x = i - 1, which is what the XMax check relies on.
        const OwnedSeries s = MakeSeries(c.kind, c.quantity, 0, 1, c.values);
        const auto m = Show(s, c.view);
        EXPECT_NEAR(m->DataYMin(), c.lo, 1e-12);
        EXPECT_NEAR(m->DataYMax(), c.hi, 1e-12);
        // The visible range of a fresh view must equal the data range exactly, not just contain
        // it.
        EXPECT_NEAR(m->YLo(), c.lo, 1e-12);
        EXPECT_NEAR(m->YHi(), c.hi, 1e-12);
        // A new view shows the whole data with the cursor on the first point.
        EXPECT_EQ(m->CursorIndex(), 1);
        EXPECT_DOUBLE_EQ(m->XMin(), 0);
        EXPECT_DOUBLE_EQ(m->XMax(), static_cast<double>(c.values.size() - 1));
    }
}

// Without a fallback height, an all-zero series would give a zero-height Y range and a degenerate
// mapping.
TEST(SignalWindowModel, DataYRange_allZeroDataGetsAVisibleHeight) {
    struct Case {
        std::uint32_t kind;
        std::uint32_t quantity;
    };
    // The cases cover a spectrum, two signal quantities and one more kind, so the fallback is
    // checked across the kinds that compute their range differently.
    const Case cases[] = {{4, 2}, {2, 4}, {2, 16}, {64, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "kind " << c.kind << " quantity " << c.quantity);
        // Abscissa 1 and step 1 put the four points at 1..4, the same abscissas the harmonics case
        // sets explicitly.
        OwnedSeries s = MakeSeries(c.kind, c.quantity, 1, 1, {0, 0, 0, 0});
        // A harmonics series also carries per-line abscissas, phases and areas, so the test fills
        // them to the same length as the values.
        if (c.kind == common::kKindHarmonics) {
            s.xs = {1, 2, 3, 4};
            s.phases = {0, 0, 0, 0};
            s.areas = {0, 0, 0, 0};
        }
        const auto m = Show(s);
        EXPECT_DOUBLE_EQ(m->YLo(), 0.0);
        // Every kind falls back to the same 0 .. 0.001 range, whether or not it is normally
        // symmetric.
        EXPECT_DOUBLE_EQ(m->YHi(), 0.001);
        // The grid of such a window is finite and short.
        const std::vector<AxisTick> ticks = YTicks(*m);
        // Fifty ticks is a loose ceiling: it catches a tick step collapsing towards zero on the
        // tiny height without fixing the exact count.
        EXPECT_LE(ticks.size(), 50u);
        for (const AxisTick& t : ticks) {
            EXPECT_TRUE(std::isfinite(t.value));
        }
    }
}

// Keep::Widening may only grow the Y range while the quantity stays the same; Keep::View is
// checked in the second half of the test.
TEST(SignalWindowModel, SetSeries_changedDataOnlyWidenYRangesAndNewShapeResetsView) {
    using Keep = SignalWindowModel::Keep;
    const OwnedSeries first = MakeSeries(4, 2, 0, 1, {1, 2, 3});
    const OwnedSeries smaller = MakeSeries(4, 2, 0, 1, {1, 1, 1});
    const OwnedSeries larger = MakeSeries(4, 2, 0, 1, {1, 2, 5});
    const OwnedSeries otherQuantity = MakeSeries(4, 4, 0, 1, {1, 1, 1});
    const auto m = Show(first);  // 0 .. 3.03
    // The smaller maximum 1 would give 1.01, but widening keeps the earlier 3.03.
    m->SetSeries(smaller.View(), 1.0, {}, Keep::Widening);
    EXPECT_NEAR(m->DataYMax(), 3.03, 1e-12);
    EXPECT_NEAR(m->YHi(), 3.03, 1e-12);
    EXPECT_NEAR(m->YLo(), 0.0, 1e-12);
    // The new maximum 5 widens the data range to 5.05. The visible range only has to still cover
    // the old 0 .. 3.03.
    m->SetSeries(larger.View(), 1.0, {}, Keep::Widening);
    EXPECT_NEAR(m->DataYMin(), 0.0, 1e-12);
    EXPECT_NEAR(m->DataYMax(), 5.05, 1e-12);
    // Only bounds are checked here, so the view may either follow the new data range or keep the
    // old one.
    EXPECT_LE(m->YLo(), 0.0);
    EXPECT_GE(m->YHi(), 3.03 - 1e-12);
    // Another quantity is another scale: the range is the new data's own.
    m->SetSeries(otherQuantity.View(), 1.0, {}, Keep::Widening);
    // Quantity 4 on a spectrum still starts at 0, and the top is 1 × 1.01.
    EXPECT_NEAR(m->DataYMax(), 1.01, 1e-12);
    EXPECT_NEAR(m->YHi(), 1.01, 1e-12);

    // New parameters keep the view for the same kind, quantity and count; anything else starts afresh.
    const OwnedSeries signal = MakeSeries(2, 4, 0, 1, std::vector<double>(1000, 1.0));
    const OwnedSeries sameShape = MakeSeries(2, 4, 0, 1, std::vector<double>(1000, 2.0));
    // A count one short of the original is enough to reset the view.
    const OwnedSeries shorter = MakeSeries(2, 4, 0, 1, std::vector<double>(999, 2.0));
    // Kind 512 has the same quantity and count but a different kind, so the view must also reset.
    const OwnedSeries envelope = MakeSeries(512, 4, 0, 1, std::vector<double>(1000, 2.0));
    struct Case {
        const OwnedSeries* next;
        bool kept;
    };
    // Each case starts from its own fresh window with the same zoomed view and cursor, so only the
    // next series decides the outcome.
    for (const Case& c : {Case{&sameShape, true}, Case{&shorter, false}, Case{&envelope, false}}) {
        SCOPED_TRACE(::testing::Message()
                     << "kind " << c.next->kind << ", " << c.next->values.size() << " points");
        const auto w = Show(signal);
        w->SetXRange(100, 199);
        w->MoveCursor(150);
        w->SetSeries(c.next->View(), 1.0, {}, Keep::View);
        // On a reset, the cursor goes back to point 1 and X spans the whole new data, 0 .. count -
        // 1.
        EXPECT_EQ(w->CursorIndex(), c.kept ? 150 : 1);
        EXPECT_DOUBLE_EQ(w->XMin(), c.kept ? 100.0 : 0.0);
        EXPECT_DOUBLE_EQ(w->XMax(), c.kept ? 199.0 : static_cast<double>(c.next->values.size() - 1));
    }
}

TEST(SignalWindowModel, SetSeries_newParametersOfTheSameShapeTakeTheNewDataScale) {
    // An envelope band a thousand times weaker: the view stays where it was, the scale follows the data,
    // so that zooming in can still show the new curve large.
    const OwnedSeries strong = MakeSeries(2, 4, 0, 1, std::vector<double>(1000, 1000.0));
    // The values are constant, so the symmetric range of quantity 4 is ±1.01 against the earlier
    // ±1010.
    const OwnedSeries weak = MakeSeries(2, 4, 0, 1, std::vector<double>(1000, 1.0));
    const auto m = Show(strong);
    m->SetXRange(100, 199);
    // Keep::View on the same kind, quantity and count keeps the X range, but the Y scale is still
    // recomputed from the weak data.
    m->SetSeries(weak.View(), 1.0, {}, SignalWindowModel::Keep::View);
    EXPECT_DOUBLE_EQ(m->XMin(), 100.0);
    EXPECT_NEAR(m->DataYMax(), 1.01, 1e-12);
    EXPECT_NEAR(m->DataYMin(), -1.01, 1e-12);
    EXPECT_NEAR(m->YHi(), 1.01, 1e-12);
}

// ---- Columns and decimation -------------------------------------------------------------------------------

struct Stats {
    // These are the four values a decimated column is expected to carry, computed here by brute
    // force for comparison.
    double minimum;
    double maximum;
    double average;
    // single is the point of largest magnitude, sign kept.
    double single;
};

// first and last are 1-based inclusive point numbers, as in Column, so element i - 1 of the vector
// is point i.
Stats StatsOf(const std::vector<double>& v, int first, int last) {
    // All three extremes start from the first point. The loop visits that point again, which
    // leaves them unchanged but adds it once to the sum.
    Stats s{v[first - 1], v[first - 1], 0, v[first - 1]};
    double sum = 0;
    for (int i = first; i <= last; ++i) {
        const double y = v[i - 1];
        s.minimum = std::min(s.minimum, y);
        s.maximum = std::max(s.maximum, y);
        sum += y;
        // The strict comparison keeps the earlier point when two magnitudes are equal, for example
        // 3 before -3.
        if (std::fabs(y) > std::fabs(s.single)) {
            s.single = y;
        }
    }
    // The count is inclusive: points 1 .. 200 average over 200 values.
    s.average = sum / (last - first + 1);
    return s;
}

TEST(SignalWindowModel, Decimation_hundredThousandPointsIn500PixelsThenPlainLineWhenZoomedIn) {
    std::vector<double> values(100000);
    for (std::size_t i = 0; i < values.size(); ++i) {
        // The amplitude grows from 1 to 2 within each 1000-point block, so neighbouring columns
        // have distinct extremes and a column mix-up would show.
        values[i] = std::sin(0.37 * static_cast<double>(i)) * (1.0 + static_cast<double>(i % 1000) / 1000.0);
    }
    // A step of 0.001 over 100000 points spans 0 .. 99.999.
    const OwnedSeries s = MakeSeries(common::kKindSignal, common::kQuantityAcceleration, 0, 0.001, values);
    const auto m = Show(s);
    // The default window built by Show gives a plot 500 pixels wide, so 100000 points split evenly
    // into 200 per column.
    ASSERT_EQ(m->Plot().Width(), 500);
    EXPECT_EQ(m->Visible().first, 1);
    EXPECT_EQ(m->Visible().last, 100000);
    ASSERT_EQ(m->Columns().columns.size(), 500u);
    // Decimation holds whenever there are more points than columns.
    EXPECT_TRUE(m->Decimated());

    // 200 points per column: column k holds points 200(k-1)+1 .. 200k, its four values from those points.
    for (int k : {1, 2, 250, 317, 500}) {
        SCOPED_TRACE(::testing::Message() << "column " << k);
        const Column& c = m->Columns().columns[static_cast<std::size_t>(k - 1)];
        EXPECT_EQ(c.first, 200 * (k - 1) + 1);
        EXPECT_EQ(c.last, 200 * k);
        // The model's column values are compared with a brute-force pass over exactly the same
        // points.
        const Stats expected = StatsOf(values, c.first, c.last);
        EXPECT_DOUBLE_EQ(c.minimum, expected.minimum);
        EXPECT_DOUBLE_EQ(c.maximum, expected.maximum);
        EXPECT_DOUBLE_EQ(c.single, expected.single);
        // The average is a sum of 200 terms, so summation order can change the last bits and it
        // gets a tolerance rather than exact equality.
        EXPECT_NEAR(c.average, expected.average, 1e-9);
    }
    // Becoming decimated turns the display to the minimum-maximum band alone.
    EXPECT_FALSE(m->Switches().single);
    EXPECT_FALSE(m->Switches().average);
    EXPECT_TRUE(m->Switches().minMax);

    // The cursor is put mid-data so every zoom in has room on both sides.
    m->MoveCursor(50000);
    int zooms = 0;
    // Each zoom in halves the width: 100000 / 2^8 ≈ 390 is below 500 after 8 zooms, well within
    // the 20-zoom guard.
    while (m->Visible().Count() >= 500) {
        ASSERT_TRUE(m->ZoomXIn()) << "refused at " << m->Visible().Count() << " points";
        ASSERT_LT(++zooms, 20);
        const int count = m->Visible().Count();
        SCOPED_TRACE(::testing::Message() << count << " points visible");
        // The test applies this rule after every zoom: decimated exactly when more than 500 points
        // are visible, with one column per pixel until then.
        EXPECT_EQ(m->Decimated(), count > 500);
        EXPECT_EQ(static_cast<int>(m->Columns().columns.size()), std::min(count, 500));
    }
    // Fewer points than pixels: every point is its own column and the plain line is drawn.
    EXPECT_FALSE(m->Decimated());
    EXPECT_EQ(static_cast<int>(m->Columns().columns.size()), m->Visible().Count());
    for (const Column& c : m->Columns().columns) {
        ASSERT_EQ(c.first, c.last);
        // With one point per column, single is the point's own value.
        EXPECT_DOUBLE_EQ(c.single, values[static_cast<std::size_t>(c.first - 1)]);
    }
    const DisplaySwitches& sw = m->Switches();
    // The switches still say min-max only, yet an undecimated view yields the single line and no
    // band.
    const SeriesToDraw draw = SeriesFor(DisplayModes{sw.single, sw.average, sw.minMax}, m->Decimated());
    EXPECT_TRUE(draw.singleLine);
    EXPECT_FALSE(draw.minMaxBand);

    // However wide the window, no more than 2048 columns.
    const auto wide = Show(s, {}, 46 + 3000 + 8, kClientHeight);
    EXPECT_EQ(wide->Columns().columns.size(), 2048u);
    EXPECT_TRUE(wide->Decimated());
}

// ---- Cursor -----------------------------------------------------------------------------------------------

TEST(SignalWindowModel, IndexAtPixel_halfwayRoundsToEvenAndOutsideGivesZero) {
    // Step 2 and an X range 0 .. 499 over 500 pixels: pixel 46 + k lies at abscissa k, position k / 2.
    const OwnedSeries s =
        MakeSeries(common::kKindSignal, common::kQuantityAcceleration, 0, 2, std::vector<double>(300, 1.0));
    // The 300 points reach x = 598, but the X range is cut to 0 .. 499, so the pixel-to-abscissa
    // mapping is one per pixel.
    const auto m = Show(s);
    m->SetXRange(0, 499);
    struct Case {
        int px;
        int index;
    };
    // Halfway positions round to even: 0.5 → 0, 1.5 → 2, 2.5 → 2, 3.5 → 4. The index is the
    // rounded position plus one.
    const Case cases[] = {
        {46, 1},  // abscissa 0
        {47, 1},  // position 0.5 -> 0
        {48, 2},  // position 1
        {49, 3},  // position 1.5 -> 2
        {51, 3},  // position 2.5 -> 2, not 3
        {53, 5},  // position 3.5 -> 4
        {52, 4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(m->IndexAtPixel(c.px, 100), c.index) << "px=" << c.px;
    }
    // Pixel 20 lies left of the plot and 600 right of it. y = 2 is above the plot and kPlotBottom
    // + 5 below it. Each of these gives 0, meaning no point.
    EXPECT_EQ(m->IndexAtPixel(20, 100), 0);
    EXPECT_EQ(m->IndexAtPixel(600, 100), 0);
    EXPECT_EQ(m->IndexAtPixel(100, 2), 0);
    EXPECT_EQ(m->IndexAtPixel(100, kPlotBottom + 5), 0);
}

TEST(SignalWindowModel, IndexOfX_halfwayRoundsToEvenAndClamps) {
    // The 20 points run from x = 10 with step 0.5, so they cover 10 .. 19.5.
    const OwnedSeries s =
        MakeSeries(common::kKindSpectrum, common::kQuantityVelocity, 10, 0.5, std::vector<double>(20, 1.0));
    const auto m = Show(s);
    struct Case {
        double x;
        int index;
    };
    // position = (x - 10) / 0.5. For example, 10.75 gives 1.5 → 2 → index 3, 10.74 gives 1.48 → 1
    // → index 2, and 19.8 gives 19.6 → 20 → index 21, clamped to 20.
    const Case cases[] = {{10.0, 1}, {10.25, 1}, {10.75, 3}, {11.25, 3}, {11.75, 5}, {10.74, 2},
                          {-100, 1}, {9.0, 1},   {19.5, 20}, {19.8, 20}, {1e9, 20}};
    for (const Case& c : cases) {
        EXPECT_EQ(m->IndexOfX(c.x), c.index) << "x=" << c.x;
    }
}

TEST(SignalWindowModel, MoveCursor_clampsAndRecentresXWithSameWidth) {
    const OwnedSeries s =
        MakeSeries(common::kKindSignal, common::kQuantityAcceleration, 0, 1, std::vector<double>(1000, 0.5));
    const auto m = Show(s);
    // The view 100 .. 199 is 99 wide, the width every recentring below must keep.
    m->SetXRange(100, 199);

    // Inside the view: the view stays.
    EXPECT_FALSE(m->MoveCursor(150));
    EXPECT_EQ(m->CursorIndex(), 150);
    EXPECT_DOUBLE_EQ(m->XMin(), 100);
    EXPECT_DOUBLE_EQ(m->XMax(), 199);

    // Point 501 lies at 500: the view is centred on it with the same width 99.
    EXPECT_TRUE(m->MoveCursor(501));
    EXPECT_EQ(m->CursorIndex(), 501);
    EXPECT_DOUBLE_EQ(m->XMin(), 450.5);
    EXPECT_DOUBLE_EQ(m->XMax(), 549.5);
    EXPECT_EQ(m->Visible().first, 451);  // 450.5 -> 450 (even), point 451
    EXPECT_EQ(m->Visible().last, 551);   // 549.5 -> 550 (even), point 551

    struct Case {
        int asked;
        int index;
    };
    // Indices below 1 clamp to the first point and those past 1000 to the last.
    const Case cases[] = {{0, 1}, {-3, 1}, {1001, 1000}, {1000000, 1000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "asked " << c.asked);
        m->MoveCursor(c.asked);
        EXPECT_EQ(m->CursorIndex(), c.index);
        // The width stays 99 and the cursor stays inside the view even at the data ends, where a
        // view centred on the cursor would reach past the data.
        EXPECT_NEAR(m->XMax() - m->XMin(), 99.0, 1e-9);
        EXPECT_GE(m->CursorX(), m->XMin());
        EXPECT_LE(m->CursorX(), m->XMax());
    }
}

TEST(SignalWindowModel, MoveCursor_recentresYKeptInsideDataRange) {
    // Points 300, 400 and 500 hold 5, 10 and -10 on a zero floor, so the data range is ±10.1.
    std::vector<double> values(1000, 0.0);
    values[299] = 5;
    values[399] = 10;
    values[499] = -10;
    const OwnedSeries s = MakeSeries(common::kKindSignal, common::kQuantityAcceleration, 0, 1, values);
    const auto m = Show(s);
    ASSERT_DOUBLE_EQ(m->DataYMax(), 10.1);
    // A Y view of height 2 is narrow enough that every spike lies outside it.
    m->SetYRange(-1, 1);
    struct Case {
        int index;
        double lo;
        double hi;
    };
    // Each case starts from the view left by the one before. A point whose value lies outside the
    // Y view recentres it with the same height 2, shifted back inside ±10.1 when needed. A value
    // already inside leaves it.
    const Case cases[] = {
        {300, 4, 6},         // centred on 5, same height 2
        {400, 8.1, 10.1},    // centred on 10 would pass the data's 10.1
        {500, -10.1, -8.1},  // and on -10 the data's -10.1
        {10, -1, 1},         // back on 0
        {11, -1, 1},         // inside: stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "point " << c.index);
        m->MoveCursor(c.index);
        EXPECT_NEAR(m->YLo(), c.lo, 1e-12);
        EXPECT_NEAR(m->YHi(), c.hi, 1e-12);
    }
}

// ---- Navigation -------------------------------------------------------------------------------------------

TEST(SignalWindowModel, Navigation_undecimatedMovesByPoints) {
    std::vector<double> values(1000, 1.0);
    const OwnedSeries s = MakeSeries(common::kKindSignal, common::kQuantityAcceleration, 0, 1, values);
    struct Case {
        const char* what;
        // A pointer to a parameterless member lets the table pick the navigation command. It is
        // called through ->* on the model.
        void (SignalWindowModel::*command)();
        int from;
        int to;
    };
    // The view 100 .. 199 shows points 101 .. 200: 100 columns of one point each.
    const Case cases[] = {
        {"left", &SignalWindowModel::Left, 150, 149},
        {"right", &SignalWindowModel::Right, 150, 151},
        {"home", &SignalWindowModel::Home, 150, 1},
        {"end", &SignalWindowModel::End, 150, 1000},
        {"page left: half of 100 columns", &SignalWindowModel::PageLeft, 150, 100},
        {"page right: half of 100 columns", &SignalWindowModel::PageRight, 150, 200},
        {"left at the first point", &SignalWindowModel::Left, 1, 1},
        {"right at the last point", &SignalWindowModel::Right, 1000, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh model, so every command starts from the same view 100 .. 199.
        const auto m = Show(s);
        m->SetXRange(100, 199);
        // The starting cursor is moved there first. For the edge cases, point 1 or 1000 lies
        // outside 100 .. 199, so the view is already recentred before the command runs.
        m->MoveCursor(c.from);
        (m.get()->*c.command)();
        EXPECT_EQ(m->CursorIndex(), c.to);
        // Every command must leave the cursor inside the view.
        EXPECT_GE(m->CursorX(), m->XMin());
        EXPECT_LE(m->CursorX(), m->XMax());
    }
}

TEST(SignalWindowModel, Navigation_decimatedMovesByColumns) {
    std::vector<double> values(100000);
    for (std::size_t i = 0; i < values.size(); ++i) {
        values[i] = std::cos(0.011 * static_cast<double>(i));
    }
    const OwnedSeries s = MakeSeries(common::kKindSignal, common::kQuantityAcceleration, 0, 0.001, values);
    // 100000 points in 500 columns is 200 points per column, so column k covers points 200(k - 1)
    // + 1 .. 200k.
    const auto m = Show(s);
    ASSERT_TRUE(m->Decimated());
    // Columns of 200 points.
    m->Right();
    EXPECT_GE(m->CursorIndex(), 201);
    EXPECT_LE(m->CursorIndex(), 400);
    m->Left();
    EXPECT_GE(m->CursorIndex(), 1);
    EXPECT_LE(m->CursorIndex(), 200);
    // From column 1, half of 500 columns is 250, landing in column 251, which holds points 50001
    // .. 50200.
    m->PageRight();  // half of 500 columns: into column 251
    EXPECT_GE(m->CursorIndex(), 50001);
    EXPECT_LE(m->CursorIndex(), 50200);
    // End and Home still land on the exact first and last point, not on a column.
    m->End();
    EXPECT_EQ(m->CursorIndex(), 100000);
    m->Home();
    EXPECT_EQ(m->CursorIndex(), 1);
}

TEST(SignalWindowModel, CentreOnMaximum_takesLargestMagnitudeAmongVisibleColumns) {
    {
        std::vector<double> values(1000, 0.5);
        // values[129] is point 130. Its magnitude 7 beats the 5 at point 170, so the search
        // compares magnitudes, not signed maxima.
        values[129] = -7;   // visible, largest magnitude though negative
        values[169] = 5;    // visible
        // Point 600 lies outside the view 100 .. 199, showing the search is limited to visible
        // columns.
        values[599] = 100;  // not visible
        const OwnedSeries s = MakeSeries(common::kKindSignal, common::kQuantityAcceleration, 0, 1, values);
        const auto m = Show(s);
        m->SetXRange(100, 199);
        m->MoveCursor(150);
        m->CentreOnMaximum();
        EXPECT_EQ(m->CursorIndex(), 130);
    }
    {
        std::vector<double> values(100000, 0.25);
        // values[73455] is point 73456. (73456 - 1) / 200 rounds down to 367, so it falls in
        // column 368.
        values[73455] = -50;
        const OwnedSeries s =
            MakeSeries(common::kKindSignal, common::kQuantityAcceleration, 0, 0.001, values);
        const auto m = Show(s);
        ASSERT_TRUE(m->Decimated());
        m->CentreOnMaximum();
        // The column of points 73401 .. 73600 holds the spike.
        EXPECT_GE(m->CursorIndex(), 73401);
        EXPECT_LE(m->CursorIndex(), 73600);
    }
}

// ---- Zoom -------------------------------------------------------------------------------------------------

TEST(SignalWindowModel, ZoomXIn_refusedBelowTenStepsHalfWidth) {
    // Each case gives the step, the width of the starting view in intervals, and whether zooming
    // in must be allowed.
    struct Case {
        double step;
        int intervals;
        bool allowed;
    };
    // Half the new width is a quarter of the view; it must be at least ten steps: 40 intervals are just
    // enough, 39 are not. Steps like 0.001 make the 40-interval width come out a hair off 0.04.
    const Case cases[] = {
        {1, 40, true},     {1, 39, false},     {1, 41, true},      {1, 80, true},
        {0.001, 40, true}, {0.001, 39, false}, {0.1, 40, true},    {0.1, 39, false},
        {0.25, 40, true},  {0.25, 39, false},  {0.0003, 40, true}, {0.0003, 39, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.intervals << " intervals of " << c.step);
        const OwnedSeries s = MakeSeries(common::kKindSignal, common::kQuantityAcceleration, 0, c.step,
                                         std::vector<double>(1000, 1.0));
        const auto m = Show(s);
        // The view spans exactly `intervals` steps, starting at point 101.
        m->SetXRange(m->X(101), m->X(101 + c.intervals));
        m->MoveCursor(110);
        const double xMin = m->XMin();
        const double xMax = m->XMax();
        // The new view is centred on the cursor's abscissa with half the old width. For step 1 and
        // 40 intervals, 100 .. 140 becomes 99 .. 119 around x = 109.
        EXPECT_EQ(m->ZoomXIn(), c.allowed);
        if (c.allowed) {
            const double h = (xMax - xMin) / 4;
            // The tolerance scales with the step, because the abscissas are products of the step
            // and carry its rounding.
            EXPECT_NEAR(m->XMin(), m->X(110) - h, 1e-9 * c.step);
            EXPECT_NEAR(m->XMax(), m->X(110) + h, 1e-9 * c.step);
        } else {
            EXPECT_DOUBLE_EQ(m->XMin(), xMin);
            EXPECT_DOUBLE_EQ(m->XMax(), xMax);
        }
        // Zooming, refused or not, never moves the cursor.
        EXPECT_EQ(m->CursorIndex(), 110);
    }
}

TEST(SignalWindowModel, ZoomXOut_doublesAroundCursorInsideData) {
    struct Case {
        double xMin;
        double xMax;
        int cursor;
        double newMin;
        double newMax;
    };
    // 1000 points at 0 .. 999.
    const Case cases[] = {
        {100, 140, 120, 79, 159},   // cursor at 119 +- 40
        {0, 40, 6, 0, 80},          // -35 .. 45 shifted right
        {950, 999, 991, 901, 999},  // 941 .. 1039 shifted left
        {0, 600, 301, 0, 999},      // wider than the data: the whole data
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "[" << c.xMin << ", " << c.xMax << "]");
        const OwnedSeries s = MakeSeries(common::kKindSignal, common::kQuantityAcceleration, 0, 1,
                                         std::vector<double>(1000, 1.0));
        const auto m = Show(s);
        m->SetXRange(c.xMin, c.xMax);
        m->MoveCursor(c.cursor);
        m->ZoomXOut();
        EXPECT_NEAR(m->XMin(), c.newMin, 1e-9);
        EXPECT_NEAR(m->XMax(), c.newMax, 1e-9);
        EXPECT_EQ(m->CursorIndex(), c.cursor);
    }
}

TEST(SignalWindowModel, ZoomXIn_atEitherEndOfASpectrumStaysInsideTheData) {
    const OwnedSeries s = SpectrumTo500Hz(common::kQuantityVelocity);
    struct Case {
        const char* where;
        int cursor;
    };
    const Case cases[] = {{"first line", 1}, {"second line", 2}, {"last line", 2001}, {"middle", 1001}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        const auto m = Show(s);
        // first and last are the abscissas of the first and last lines, the bounds every zoomed
        // view must stay inside.
        const double first = m->X(1);
        const double last = m->X(m->Count());
        m->MoveCursor(c.cursor);
        // Zoom in until refused: every view on the way keeps inside the lines and keeps the cursor.
        double width = m->XMax() - m->XMin();
        int zooms = 0;
        // The loop ends when ZoomXIn refuses, that is, once the half-width rule of the earlier
        // test stops it.
        while (m->ZoomXIn()) {
            ++zooms;
            EXPECT_GE(m->XMin(), first) << "zoom " << zooms;
            EXPECT_LE(m->XMax(), last) << "zoom " << zooms;
            // The width halves exactly even at the edges, so a view centred past the data is
            // shifted, not cut short.
            EXPECT_NEAR(m->XMax() - m->XMin(), width / 2, 1e-9) << "zoom " << zooms;
            width = m->XMax() - m->XMin();
            EXPECT_EQ(m->CursorIndex(), c.cursor);
        }
        // At least three zooms must succeed from any starting line.
        EXPECT_GE(zooms, 3);
    }
}

TEST(SignalWindowModel, ZoomY_quarterAtLeastTwentiethAndStaysInsideData) {
    std::vector<double> values(100, 0.0);
    values[9] = 2;
    values[19] = 10;
    values[29] = -10;
    const OwnedSeries s = MakeSeries(common::kKindSignal, common::kQuantityAcceleration, 0, 1, values);
    // Points 10, 20 and 30 hold 2, 10 and -10, so the data range is ±10.1 with height 20.2.
    const auto m = Show(s);  // data range -10.1 .. 10.1
    m->MoveCursor(10);       // value 2
    struct Step {
        bool in;
        double lo;
        double hi;
    };
    // Zooming in centres on the cursor value 2 with half-height a quarter of the current height,
    // but never below 20.2 / 20 = 1.01. Zooming out uses the current height as the half-height,
    // doubling it, until the view would pass the data and is capped at ±10.1.
    const Step steps[] = {
        {true, -3.05, 7.05},     // h = 20.2 / 4
        {true, -0.525, 4.525},   // h = 10.1 / 4
        {true, 0.7375, 3.2625},  // h = 5.05 / 4
        {true, 0.99, 3.01},      // 2.525 / 4 is below 20.2 / 20 = 1.01
        {true, 0.99, 3.01},      // and stays there
        {false, -0.02, 4.02},    // h = 2.02
        {false, -2.04, 6.04},    // h = 4.04
        {false, -6.08, 10.08},   // h = 8.08
        {false, -10.1, 10.1},    // never wider than the data
    };
    int n = 0;
    for (const Step& st : steps) {
        SCOPED_TRACE(::testing::Message() << "step " << ++n);
        // The steps run in order on one model, so each expected range follows from the one before.
        st.in ? m->ZoomYIn() : m->ZoomYOut();
        EXPECT_NEAR(m->YLo(), st.lo, 1e-9);
        EXPECT_NEAR(m->YHi(), st.hi, 1e-9);
        EXPECT_EQ(m->CursorIndex(), 10);
    }

    // Centred on a value near the top, the view is pushed down into the data.
    m->MoveCursor(20);  // value 10
    // The full data range is set first so the zoom starts from height 20.2.
    m->SetYRange(-10.1, 10.1);
    m->ZoomYIn();  // 4.95 .. 15.05 shifted
    // The zoomed view 4.95 .. 15.05 keeps its height 10.1 but is shifted down so its top meets
    // 10.1, giving 0 .. 10.1.
    EXPECT_NEAR(m->YLo(), 0, 1e-9);
    EXPECT_NEAR(m->YHi(), 10.1, 1e-9);
}

// ---- Logarithmic axes -------------------------------------------------------------------------------------

TEST(SignalWindowModel, LogX_firstLineOfSpectrumAtSecondLinePixel) {
    const OwnedSeries s = SpectrumTo500Hz(common::kQuantityVelocity);
    const auto m = Show(s);
    // kLogX is switched on and checked before the mapping is read, since the mapping depends on
    // it.
    m->SetSwitch(SignalCommand::kLogX, true);
    ASSERT_TRUE(m->Switches().logX);
    const PlotGeometry& map = m->Mapping();
    // On a log axis, the first line at x = 0 cannot be placed, so it shares the pixel of the
    // second line.
    EXPECT_EQ(map.XToPixel(m->X(1)), map.XToPixel(m->X(2)));
    // Abscissas at or below the second line, 0.25, pin to the plot's left edge.
    EXPECT_EQ(map.XToPixel(0.0), kPlotLeft);
    EXPECT_EQ(map.XToPixel(0.25), kPlotLeft);
    EXPECT_EQ(map.XToPixel(500.0), kPlotLeft + 499);
    // 25 Hz: log10(25 / 0.25) / log10(500 / 0.25) = 2 / 3.30103 of 499 pixels = 302.33 -> 302.
    EXPECT_EQ(map.XToPixel(25.0), kPlotLeft + 302);
    // Every column's first line must map within the 500 plot pixels, so no point of the spectrum
    // escapes the plot.
    for (const Column& c : m->Columns().columns) {
        const int px = map.XToPixel(m->X(c.first));
        ASSERT_GE(px, kPlotLeft);
        ASSERT_LE(px, kPlotLeft + 499);
    }
}

TEST(SignalWindowModel, LogY_velocityShowsLinearNumbersVoltageShowsDecibels) {
    struct Case {
        std::uint32_t quantity;
        bool decibels;
    };
    for (const Case& c : {Case{common::kQuantityVelocity, false}, Case{common::kQuantityVoltage, true}}) {
        SCOPED_TRACE(::testing::Message() << "quantity " << c.quantity);
        // The values include zero, a negative and 1e-7, all of which a logarithmic scale cannot
        // place directly. The maximum 1 sets the range 0 .. 1.01.
        const OwnedSeries s = MakeSeries(common::kKindSpectrum, c.quantity, 0, 1, {0, -1, 1e-7, 0.01, 1});
        const auto m = Show(s);  // data range 0 .. 1.01
        m->SetSwitch(SignalCommand::kLogY, true);
        ASSERT_TRUE(m->Switches().logY);
        // Only the quantity decides whether the log axis is read in decibels: velocity keeps
        // linear numbers, voltage gets dB.
        EXPECT_EQ(m->ShowsDecibels(), c.decibels);
        EXPECT_NEAR(m->ShownValue(0.01), c.decibels ? 80.0 : 0.01, 1e-12);

        // The floor is 100 dB below the data maximum 1.01; the visible bottom 0 lies on it.
        const PlotGeometry& map = m->Mapping();
        EXPECT_EQ(map.YToPixel(1.01), kPlotTop);
        // Zero, a negative value, and 1e-7 (about 140 dB below 1.01, past the 100 dB floor) all
        // clamp to the bottom pixel.
        EXPECT_EQ(map.YToPixel(0.0), kPlotBottom);
        EXPECT_EQ(map.YToPixel(-1.0), kPlotBottom);
        EXPECT_EQ(map.YToPixel(1e-7), kPlotBottom);
        // 0.01 is 80 dB, 40.086 dB below the top of a 100 dB axis of 300 pixels: 120.26 -> 120.
        EXPECT_EQ(map.YToPixel(0.01), kPlotTop + 120);
        // Even with the log scale's clamping, every column's plotted value stays within the plot.
        for (const Column& col : m->Columns().columns) {
            const int py = map.YToPixel(col.single);
            EXPECT_GE(py, kPlotTop);
            EXPECT_LE(py, kPlotBottom);
        }

        // The status line shows the cursor value the same way.
        m->MoveCursor(4);
        const std::vector<PlacedText> status = StatusTexts(*m);
        // This is the status text placed at 90, the one carrying the Y reading.
        const PlacedText* y = TextAt(status, 90);
        ASSERT_NE(y, nullptr);
        // The expected number uses the same compact formatting as the status line, with 7 as its
        // first argument, and 80 or 0.01 as shown by ShownValue.
        const std::string number = common::FormatCompact(7, c.decibels ? 80.0 : 0.01);
        // rfind at position 0 returning 0 means the blank-free text begins with "Y=" and the
        // number.
        EXPECT_EQ(WithoutBlanks(y->text).rfind("Y=" + number, 0), 0u) << y->text;
        if (!c.decibels) {
            // For the linear case the whole text is pinned: the number followed directly by the
            // quantity's unit.
            EXPECT_EQ(WithoutBlanks(y->text), "Y=" + number + common::QuantityUnit(c.quantity, {}));
        }

        // Ticks lie on the dB scale; their labels give dB levels or linear values.
        const std::vector<AxisTick> ticks = YTicks(*m);
        EXPECT_FALSE(ticks.empty());
        EXPECT_LE(ticks.size(), 50u);
        for (const AxisTick& t : ticks) {
            ASSERT_TRUE(std::isfinite(t.value));
            // Unlabelled ticks and empty labels carry no number to check.
            if (!t.labelled || t.label.empty()) {
                continue;
            }
            const double shown = ParseLabel(t.label);
            // Tick values are dB levels. A linear label must equal the value converted back from
            // dB, within 2% for the label's rounding.
            const double expected = c.decibels ? t.value : LinearOfDecibel(t.value);
            EXPECT_NEAR(shown, expected, std::fabs(expected) * 0.02 + 1e-12) << "label " << t.label;
        }
    }
}

TEST(SignalWindowModel, LogY_allZeroDataStaysFinite) {
    // An all-zero spectrum gets the 0 .. 0.001 fallback range. The test then checks that the log
    // axis's floor derived from it produces no infinities.
    const OwnedSeries s = MakeSeries(common::kKindSpectrum, common::kQuantityVoltage, 0, 1, {0, 0, 0, 0});
    const auto m = Show(s);
    m->SetSwitch(SignalCommand::kLogY, true);
    // Zero must map to a pixel inside the plot, not to the result of an infinite logarithm.
    const int py = m->Mapping().YToPixel(0.0);
    EXPECT_GE(py, kPlotTop);
    EXPECT_LE(py, kPlotBottom);
    EXPECT_TRUE(std::isfinite(m->ShownValue(0.0)));
    const std::vector<AxisTick> ticks = YTicks(*m);
    EXPECT_LE(ticks.size(), 50u);
    for (const AxisTick& t : ticks) {
        EXPECT_TRUE(std::isfinite(t.value));
    }
}

// ---- Harmonic bells ---------------------------------------------------------------------------------------

TEST(SignalWindowModel, HarmonicBell_halfSineOfWidthFromAreaAndAmplitude) {
    OwnedSeries s = Harmonics();
    // Harmonic 3 gets value 0 and therefore no bell, which the final check asserts.
    s.values[2] = 0;  // a harmonic without value has no bell
    const auto m = Show(s);
    BellOutline bell{};
    // HarmonicBell fills nine outline points for the harmonic and returns whether it has a bell.
    ASSERT_TRUE(m->HarmonicBell(2, bell));
    // W = 1.4142 x 0.05 / 0.5 = 0.14142 around 50.1 Hz.
    const double heights[9] = {0, 0.383, 0.707, 0.924, 1, 0.924, 0.707, 0.383, 0};
    // Point k sits at the centre plus (k / 8 - 0.5) times the width, so points 0, 4 and 8 are the
    // left edge, the centre and the right edge. Each height is the listed fraction times the
    // amplitude 0.5.
    for (int k = 0; k < 9; ++k) {
        SCOPED_TRACE(::testing::Message() << "point " << k);
        EXPECT_NEAR(bell[static_cast<std::size_t>(k)].first, 50.1 + (k / 8.0 - 0.5) * 0.14142, 1e-12);
        EXPECT_NEAR(bell[static_cast<std::size_t>(k)].second, heights[k] * 0.5, 1e-12);
    }
    // With value 0 there is no bell for harmonic 3.
    EXPECT_FALSE(m->HarmonicBell(3, bell));
}

}  // namespace
}  // namespace velmar::ui
