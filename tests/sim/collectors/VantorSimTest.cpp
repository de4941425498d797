// The simulated Vantor's walk: the measurement it puts under a written point descriptor has the kind,
// quantity, lines and range the descriptor asked for, laid out as the device's measurement header.

#include "sim/collectors/VantorSim.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>

namespace velmar::sim {
namespace {

std::uint16_t U16(const VantorSimBlock& b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

TEST(VantorSimTest, Walk_measuresWhatTheDescriptorAsks) {
    struct Case {
        int spectrum, quantityA, linesCode, f0, fn;
        std::size_t samples;
        int firstLine;
    };
    const Case cases[] = {
        {1, 1, 2, 5, 1000, 401 - 2, 2},  // velocity spectrum, 400 lines from 5 Hz (line 2 at 2.5 Hz per line)
        {1, 0, 5, 0, 5000, 3201, 0},     // acceleration, 3200 lines
        {0, 0, 1, 0, 2000, 512, 0},      // signal: 2.56 samples per line
    };
    for (const Case& c : cases) {
        VantorSimBlock d{};
        d[0] = 16;
        d[1] = 255;
        d[12] = 'M';
        d[48] = 'P';
        d[59] = static_cast<std::uint8_t>(c.quantityA);
        d[60] = static_cast<std::uint8_t>(c.spectrum);
        d[64] = 1;
        d[65] = static_cast<std::uint8_t>(c.linesCode);
        d[72] = static_cast<std::uint8_t>(c.f0);
        d[74] = static_cast<std::uint8_t>(c.fn & 0xFF);
        d[75] = static_cast<std::uint8_t>(c.fn >> 8);
        VantorSimPoint point;
        VantorSim::MeasureFromDescriptor(d, point);
        const VantorSimBlock& h = point.header;
        EXPECT_EQ(h[60], c.spectrum);
        EXPECT_EQ(h[59], c.spectrum ? c.quantityA : 0);
        EXPECT_EQ(h[12], 'M');
        EXPECT_EQ(h[48], 'P');
        EXPECT_EQ(U16(h, 98), c.fn);
        EXPECT_EQ(U16(h, 102), c.firstLine);
        std::int32_t size = 0;
        std::memcpy(&size, h.data() + 122, 4);
        EXPECT_EQ(static_cast<std::size_t>(size), c.samples * 2);
        EXPECT_EQ(point.data.size(), c.samples * 2);
    }
}

TEST(VantorSimTest, EndlessFirstBlock_answersEveryAcknowledgementWithBlockOne) {
    namespace xm = routes::xmodem;
    VantorSim sim;
    sim.AddRoute(3, "Насос 1", 1);
    sim.AddRoute(4, "Насос 2", 1);
    sim.Faults().endlessFirstBlock = true;
    const link::TimePoint now{};
    sim.Advance(now);
    ASSERT_EQ(sim.TakeOutput(), std::vector<std::uint8_t>{xm::kCrcRequest});
    VantorSimBlock command{};
    command[0] = 6;  // the route list: two blocks
    xm::Packet packet{};
    const std::size_t size = xm::BuildPacket(packet, 1, command, xm::CheckMode::Crc16);
    sim.Receive(std::span<const std::uint8_t>(packet.data(), size), now);
    const std::uint8_t eot = xm::kEot;
    sim.Receive(std::span<const std::uint8_t>(&eot, 1), now);
    EXPECT_EQ(sim.TakeOutput(), (std::vector<std::uint8_t>{xm::kAck, xm::kAck}));
    const std::uint8_t ask = xm::kCrcRequest;
    sim.Receive(std::span<const std::uint8_t>(&ask, 1), now);
    for (int round = 0; round < 20; ++round) {
        const std::vector<std::uint8_t> out = sim.TakeOutput();
        ASSERT_EQ(out.size(), xm::kCrcPacketSize) << round;
        EXPECT_EQ(out[0], xm::kSoh) << round;
        EXPECT_EQ(out[1], 1) << round;
        EXPECT_EQ(out[3 + 2], 3) << round;  // the first route's number, again and again
        const std::uint8_t ack = xm::kAck;
        sim.Receive(std::span<const std::uint8_t>(&ack, 1), now);
    }
}

}  // namespace
}  // namespace velmar::sim
