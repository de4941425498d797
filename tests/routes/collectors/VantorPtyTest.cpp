// The Vantor exchange over a real pty pair and the termios transport, on the steady clock: the path a user's
// serial port takes, end to end.

#include <gtest/gtest.h>

#include "routes/collectors/VantorExchange.hpp"
#include "routes/collectors/VantorTestSupport.hpp"
#include "sim/collectors/VantorSim.hpp"

namespace velmar::routes::collectors {
namespace {

TEST(VantorPtyTest, UploadThenDownload_overATermiosPort) {
    for (sim::VantorSim::CheckMode mode :
         {sim::VantorSim::CheckMode::Crc16, sim::VantorSim::CheckMode::Sum8}) {
        sim::VantorPtyServer server(sim::DemoVantorSim(mode));
        link::SteadyClock clock;
        link::StopFlag stop{false};
        link::Waiter waiter(clock, stop);
        // A pty cannot carry parity: the port opens without it.
        std::unique_ptr<link::ByteStream> stream = OpenVantorSerial(server.Path(), 115200, waiter);
        ASSERT_NE(stream, nullptr);
        VantorLink vantor(*stream, waiter);
        const CollectorRoute route = test::MakeRoute({"Насос 1", "Насос 2"}, 2);
        const RunSummary up = VantorUpload(vantor, route, {}, CollectorProgress{}, waiter);
        ASSERT_TRUE(up.Complete()) << up.error;
        ASSERT_EQ(up.written.size(), 2u);
        EXPECT_EQ(up.written[0].deviceRoute, 8);  // after the demo collector's routes 3 and 7
        test::RecordingSink sink;
        const RunSummary down = VantorDownload(vantor, route, sink, CollectorProgress{}, waiter);
        EXPECT_TRUE(down.Complete()) << down.error;
        ASSERT_EQ(sink.filed.size(), 2u);
        EXPECT_EQ(sink.filed[1].records.size(), 2u);
        EXPECT_EQ(vantor.Mode(), mode);
    }
}

}  // namespace
}  // namespace velmar::routes::collectors
