// The in-process line as the cable of the simulators: a speed change on the open line reaches the far end
// at once and is recorded in order, a closed line only keeps it for the next open.

#include "link/transport/InProcessLine.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace velmar::link {
namespace {

TEST(InProcessLine, ChangeSpeed_recordsSwitchesOfTheOpenLine) {
    VirtualClock clock;
    StopFlag stop{false};
    Waiter waiter(clock, stop);
    InProcessLine line;
    auto host = line.MakeHostStream(waiter);
    host->SetBaud(9600);
    EXPECT_TRUE(host->ChangeSpeed(19200));  // closed: kept, not a switch
    EXPECT_TRUE(line.SpeedChanges().empty());
    ASSERT_EQ(host->Open(), 1);
    EXPECT_EQ(line.HostBaud(), 19200);

    const std::uint8_t bytes[] = {1, 2};
    ASSERT_TRUE(host->Write(bytes));
    line.SendToHost(bytes);
    EXPECT_TRUE(host->ChangeSpeed(115200));
    EXPECT_TRUE(host->ChangeSpeed(9600));
    EXPECT_EQ(line.HostBaud(), 9600);
    EXPECT_EQ(line.SpeedChanges(), (std::vector<int>{115200, 9600}));
    // The switch loses nothing on either side.
    EXPECT_EQ(line.TakeFromHost(), (std::vector<std::uint8_t>{1, 2}));
    EXPECT_EQ(host->Available(), 2u);
}

}  // namespace
}  // namespace velmar::link
