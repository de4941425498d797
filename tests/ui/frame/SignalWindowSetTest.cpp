// Where cascaded signal windows go.

#include <gtest/gtest.h>

#include "ui/frame/SignalWindowSet.hpp"

namespace velmar::ui {
namespace {

TEST(CascadeGeometry, WindowsKeepMostOfTheAreaAndStepInside) {
    struct Case {
        QSize area;
        int count;
        int step;
        QSize size;      // of every window
        int firstReset;  // index of the first window back in the corner; 0: none
    };
    const Case cases[] = {
        {{1000, 600}, 1, 25, {1000, 600}, 0},
        // A few windows share the area less what the steps take.
        {{1000, 600}, 3, 25, {950, 550}, 0},
        // Many: two thirds of each side, then back to the corner once the next step would leave the area.
        {{1000, 600}, 40, 25, {666, 400}, 9},
        {{300, 200}, 5, 30, {200, 133}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " windows, step " << c.step);
        const std::vector<QRect> places = CascadeGeometry(c.area, c.count, c.step);
        ASSERT_EQ(places.size(), static_cast<std::size_t>(c.count));
        const QRect area(QPoint(0, 0), c.area);
        for (std::size_t i = 0; i < places.size(); ++i) {
            EXPECT_EQ(places[i].size(), c.size) << i;
            EXPECT_TRUE(area.contains(places[i])) << i;
        }
        if (c.firstReset > 0) {
            EXPECT_EQ(places[static_cast<std::size_t>(c.firstReset)].topLeft(), QPoint(0, 0));
        }
    }
    EXPECT_TRUE(CascadeGeometry({1000, 600}, 0, 25).empty());
    EXPECT_TRUE(CascadeGeometry({0, 0}, 3, 25).empty());
}

}  // namespace
}  // namespace velmar::ui
