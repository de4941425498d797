// The simulated instruments' pump, laid out by the simulator from the field tables, read back through the
// import's handlers for every device type: what a user reads from `sim instrument` must come out as the
// pump it is (spectrum lines where the shaft turns, bearing impacts in the signal, the marker's speed, the
// coast-down through its resonance).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>

#include "import/distribution/Distribution.hpp"
#include "import/formats/ObjectFamilies.hpp"
#include "import/formats/RunupObjects.hpp"
#include "sim/instrument/InstrumentSim.hpp"

namespace velmar::import {
namespace {

constexpr double kShaftHz = 24.75;

struct Family {
    int deviceType;
    int spectra;  // records of each sort the pump's measurements give
    int signals;
    int markers;
    int runups;
};

const Family kFamilies[] = {
    {10, 2, 2, 0, 0}, {50, 2, 2, 0, 0},  {60, 2, 2, 0, 0}, {120, 0, 2, 1, 0},
    {20, 1, 1, 1, 0}, {140, 1, 1, 1, 0}, {12, 1, 1, 1, 0}, {71, 1, 1, 1, 0},
    {11, 0, 2, 1, 1}, {51, 0, 2, 1, 1},  {61, 0, 2, 1, 1}, {70, 1, 1, 1, 1},
};

double Rms(const std::vector<double>& v) {
    const double sum = std::inner_product(v.begin(), v.end(), v.begin(), 0.0);
    return std::sqrt(sum / static_cast<double>(v.size()));
}

TEST(SimulatedObjects, PumpDemoStore_readsAsThePumpForEveryFamily) {
    for (const Family& f : kFamilies) {
        SCOPED_TRACE("device type " + std::to_string(f.deviceType));
        ASSERT_TRUE(sim::HasPumpDemo(f.deviceType));
        Family seen{f.deviceType, 0, 0, 0, 0};
        for (const sim::SimObject& object : sim::PumpDemoStore(f.deviceType)) {
            if (object.entry.dataType == 9) {
                EXPECT_TRUE(object.data.empty());
                continue;
            }
            if (IsRunupObject(object.data, f.deviceType)) {
                EXPECT_EQ(object.entry.dataType, 12);
                const auto record = f.deviceType == 70 ? BuildOrdyn8Runup(object.data)
                                                       : BuildOrdyn2MRunup(object.data, 46000.0);
                ASSERT_TRUE(record.has_value());
                ++seen.runups;
                EXPECT_FALSE(record->runUp);
                ASSERT_EQ(record->speeds.size(), 60u);
                EXPECT_NEAR(record->speeds.front(), 1485.0, 0.01);
                EXPECT_NEAR(record->speeds.back(), 300.0, 0.01);
                ASSERT_EQ(record->channels.size(), 2u);
                // The first harmonic peaks at the resonance, near 900 rpm.
                const std::vector<double>& a1 = record->channels[0].Curve(archive::RazgonCurve::kAmplitude1);
                const auto top = std::max_element(a1.begin(), a1.end()) - a1.begin();
                EXPECT_NEAR(record->speeds[static_cast<std::size_t>(top)], 900.0, 40.0);
                continue;
            }
            ImportRecordList list;
            ASSERT_EQ(ParseObject(object.data, f.deviceType, list), 1) << object.entry.name;
            for (const CaptionedRecord& item : list.items) {
                const ImportRecord& r = item.record;
                SCOPED_TRACE(item.caption);
                if (r.marker == 1) {
                    ++seen.markers;
                    const std::optional<MarkerEstimate> estimate = EstimateMarker(r);
                    ASSERT_TRUE(estimate.has_value());
                    EXPECT_NEAR(estimate->shaftFrequency, kShaftHz, 0.05);
                    EXPECT_EQ(r.flags, kImportFlagSynchronous);
                } else if (r.kind == 4) {
                    ++seen.spectra;
                    EXPECT_EQ(r.quantity, 2);
                    ASSERT_EQ(r.Count(), 800);
                    EXPECT_DOUBLE_EQ(r.xStep, 1.25);
                    // The running-speed line is the spectrum's highest, about 3 mm/s for the near bearing.
                    const auto top = std::max_element(r.values.begin(), r.values.end()) - r.values.begin();
                    EXPECT_NEAR(static_cast<double>(top) * r.xStep, kShaftHz, r.xStep);
                    EXPECT_GT(r.values[static_cast<std::size_t>(top)], 1.5);
                    EXPECT_LT(r.values[static_cast<std::size_t>(top)], 3.5);
                } else {
                    ++seen.signals;
                    EXPECT_EQ(r.kind, 2);
                    EXPECT_EQ(r.quantity, 4);
                    ASSERT_EQ(r.Count(), 8192);
                    EXPECT_NEAR(r.xStep, 1.0 / 25600.0, 1e-9);
                    // Bearing impacts make a peaky signal: a crest factor no sum of sines reaches.
                    double peak = 0;
                    for (double v : r.values) {
                        peak = std::max(peak, std::fabs(v));
                    }
                    EXPECT_GT(peak / Rms(r.values), 4.0);
                }
            }
        }
        EXPECT_EQ(seen.spectra, f.spectra);
        EXPECT_EQ(seen.signals, f.signals);
        EXPECT_EQ(seen.markers, f.markers);
        EXPECT_EQ(seen.runups, f.runups);
    }
    EXPECT_FALSE(sim::HasPumpDemo(220));
    EXPECT_TRUE(sim::PumpDemoStore(220).empty());
}

}  // namespace
}  // namespace velmar::import
