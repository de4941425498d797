/*
 * Checks the zone boundaries, zone lookup and zone scale of vibration severity by machine group
 * and foundation, together with the bearing defect orders and the parsing of a bearing geometry
 * from text.
 */
#include "diagnosis/Zones.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "diagnosis/Bearing.hpp"

namespace velmar::diagnosis {
namespace {

// Every boundary is tested from both sides: the value just below it (nextafter toward 0) stays in
// the lower zone, and the boundary value itself belongs to the upper zone.
TEST(Zones, boundariesOfBothGroupsAndFoundationsAtTheirEdges) {
    struct Case {
        int group;
        Foundation foundation;
        double ab, bc, cd;
    };
    const Case cases[] = {
        {1, Foundation::kRigid, 2.3, 4.5, 7.1},
        {1, Foundation::kFlexible, 3.5, 7.1, 11.0},
        {2, Foundation::kRigid, 1.4, 2.8, 4.5},
        {2, Foundation::kFlexible, 2.3, 4.5, 7.1},
    };
    std::ostringstream wrong;
    for (const Case& c : cases) {
        const ZoneLimits l = ZoneBoundaries(c.group, c.foundation);
        const struct {
            double v;
            Zone zone;
        } edges[] = {
            {0.0, Zone::kA},  {std::nextafter(c.ab, 0.0), Zone::kA},
            {c.ab, Zone::kB}, {std::nextafter(c.bc, 0.0), Zone::kB},
            {c.bc, Zone::kC}, {std::nextafter(c.cd, 0.0), Zone::kC},
            {c.cd, Zone::kD}, {100.0, Zone::kD},
        };
        for (const auto& e : edges) {
            if (ZoneOf(e.v, l) != e.zone) {
                wrong << "group " << c.group << " " << FoundationToken(c.foundation) << " at " << e.v << ": "
                      << ZoneLetter(ZoneOf(e.v, l)) << " instead of " << ZoneLetter(e.zone) << "\n";
            }
        }
    }
    EXPECT_EQ(wrong.str(), "");
}

// ZoneScale puts the three boundaries at 0.25, 0.5 and 0.75, is 0 at zero velocity, and is 1.0 far
// above the C/D limit.
TEST(Zones, scaleRisesThroughTheZones) {
    const ZoneLimits l = ZoneBoundaries(2, Foundation::kRigid);
    EXPECT_DOUBLE_EQ(ZoneScale(l.ab, l), 0.25);
    EXPECT_DOUBLE_EQ(ZoneScale(l.bc, l), 0.5);
    EXPECT_DOUBLE_EQ(ZoneScale(l.cd, l), 0.75);
    EXPECT_DOUBLE_EQ(ZoneScale(50.0, l), 1.0);
    EXPECT_DOUBLE_EQ(ZoneScale(0.0, l), 0.0);
}

TEST(BearingOrders, closedFormOfTheGeometry) {
    // Ten rollers of 10 mm on a 50 mm circle at 15°: d/D·cos α = 0.2·0.96593.
    const auto o = DefectOrders({10, 10.0, 50.0, 15.0});
    ASSERT_TRUE(o);
    const double r = 0.2 * std::cos(15.0 * 3.14159265358979323846 / 180.0);
    // r is about 0.19319, so the outer-race order is 5 × (1 − r), about 4.034.
    EXPECT_NEAR(o->outerRace, 5.0 * (1 - r), 1e-12);
    EXPECT_NEAR(o->innerRace, 5.0 * (1 + r), 1e-12);
    EXPECT_NEAR(o->rollingElement, 2.5 * (1 - r * r), 1e-12);
    EXPECT_NEAR(o->cage, 0.5 * (1 - r), 1e-12);
    // These are rejected: two elements, a ball as large as the pitch circle, and a 90° contact
    // angle.
    EXPECT_FALSE(DefectOrders({2, 10.0, 50.0, 0.0}));
    EXPECT_FALSE(DefectOrders({9, 50.0, 50.0, 0.0}));
    EXPECT_FALSE(DefectOrders({9, 10.0, 50.0, 90.0}));
}

// The text form is count, ball diameter, pitch diameter and angle. These are refused: three
// fields, a non-integer count, a ball larger than the pitch circle, and a non-numeric field.
TEST(BearingOrders, parsesTheCommandLineForm) {
    const auto g = ParseBearingGeometry("9,7.94,38.5,0");
    ASSERT_TRUE(g);
    EXPECT_EQ(g->rollingElements, 9);
    EXPECT_DOUBLE_EQ(g->pitchDiameterMm, 38.5);
    EXPECT_FALSE(ParseBearingGeometry("9,7.94,38.5"));
    EXPECT_FALSE(ParseBearingGeometry("9.5,7.94,38.5,0"));
    EXPECT_FALSE(ParseBearingGeometry("9,40,38.5,0"));
    EXPECT_FALSE(ParseBearingGeometry("9,x,38.5,0"));
}

}  // namespace
}  // namespace velmar::diagnosis
