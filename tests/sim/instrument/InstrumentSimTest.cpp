/*
 * Tests the instrument simulator in two ways: by feeding bytes to it directly, and over real
 * descriptors, where a server thread behind loopback TCP or a pty is driven by the link client
 * `TLink`. The direct tests check that it skips noise and corrupt frames, and that its fault
 * settings damage, drop or hang up on chosen answers. Faults are set on the sim before the bytes
 * that trigger them arrive.
 */
#include "sim/instrument/InstrumentSim.hpp"

#include <gtest/gtest.h>

#include "link/LinkLog.hpp"
#include "link/protocol/Link.hpp"
#include "link/transport/SerialStream.hpp"
#include "link/transport/TcpStream.hpp"
#include "sim/instrument/SimDrivers.hpp"

namespace velmar::sim {
namespace {

std::vector<std::uint8_t> Bytes(std::span<const std::uint8_t> s) {
    return {s.begin(), s.end()};
}

TEST(InstrumentSim, Receive_ignoresNoiseAndBadFramesThenAnswers) {
    InstrumentSim sim(DemoIdentity(201), DemoStore());
    std::vector<std::uint8_t> in = {0, 0xFF, 'Q', 'X', 'Q'};
    auto bad = link::BuildCommand(1, 0, 0, 0, 0);
    // Flipping one bit of the copied frame spoils its checksum, so the sim must discard the whole
    // frame rather than answer it.
    bad[12] ^= 1;
    in.insert(in.end(), bad.begin(), bad.end());
    const auto good = link::BuildCommand(1, 0, 0, 0, 0);
    // The good frame arrives in two pieces.
    sim.Receive(in);
    // After only the first 5 bytes there is no output yet, so the sim is shown to wait for a whole
    // frame before answering.
    sim.Receive(std::span(good).first(5));
    EXPECT_FALSE(sim.HasOutput());
    sim.Receive(std::span(good).subspan(5));
    const auto out = sim.TakeOutput();
    ASSERT_EQ(out.size(), link::kIdentSize);
    EXPECT_TRUE(link::ChecksumGood(out));
    // Only the good frame counts as a command; the noise and the corrupt frame leave no trace.
    EXPECT_EQ(sim.Commands().size(), 1u);
}

TEST(InstrumentSim, Faults_breakTheChosenAnswer) {
    InstrumentSim sim(DemoIdentity(201), DemoStore());
    // With these counts, three identical commands give two answers: the first intact, the second
    // with a bad checksum, and the third dropped.
    sim.Faults().badChecksumAnswer = 2;
    sim.Faults().dropAnswer = 3;
    const auto ident = link::BuildCommand(1, 0, 0, 0, 0);
    for (int i = 0; i < 3; ++i) {
        sim.Receive(ident);
    }
    const auto out = sim.TakeOutput();
    ASSERT_EQ(out.size(), 2 * link::kIdentSize);
    EXPECT_TRUE(link::ChecksumGood(std::span(out).first(50)));
    EXPECT_FALSE(link::ChecksumGood(std::span(out).subspan(50)));
    // Four commands have now arrived, so this next one triggers the hang-up; after `Reconnect` the
    // sim still sends nothing.
    sim.Faults().hangUpAfterAnswers = 4;
    sim.Receive(ident);
    EXPECT_TRUE(sim.HungUp());
    sim.TakeOutput();
    sim.Reconnect();
    sim.Receive(ident);
    EXPECT_FALSE(sim.HasOutput()) << "a dropped instrument stays silent";
}

// The protocol over real descriptors: the simulator in its thread behind loopback TCP and a pty pair.
TEST(SimServer, Tcp_andPty_identifyListAndRead) {
    for (const bool tcp : {true, false}) {
        SCOPED_TRACE(tcp ? "tcp" : "pty");
        auto server = tcp ? StartTcpServer(InstrumentSim(DemoIdentity(201), DemoStore()))
                          : StartPtyServer(InstrumentSim(DemoIdentity(201), DemoStore()));
        const std::string address = server->Address();
        link::SteadyClock clock;
        link::StopFlag stop{false};
        link::Waiter waiter(clock, stop);
        link::LinkLog log;
        link::LinkParams params;
        if (tcp) {
            params.portKind = link::PortKind::kEthernet;
            params.ip = "127.0.0.1";
            params.ethernetPort = std::stoi(address.substr(address.rfind(':') + 1));
        } else {
            params.portKind = link::PortKind::kCom;
            // The device path is the address without its first 7 characters.
            params.comDevices[0] = address.substr(7);
            params.baudCode = 12;
        }
        link::TLink link(params, waiter, link::SystemStreams(), log);
        // The link must find the instrument and open the port, each returning 1, before a list or
        // read is attempted.
        ASSERT_EQ(link.SearchPribor(), 1);
        ASSERT_EQ(link.OpenPort(), 1);
        std::vector<link::ListEntry> entries;
        ASSERT_EQ(link.ReadList(entries, {}), 1);
        EXPECT_EQ(entries.size(), 8u);
        std::vector<std::uint8_t> object;
        link::ReadCallbacks cb;
        cb.start = [](const link::HeaderAnswer&) { return 1; };
        cb.block = [&](std::span<const std::uint8_t> p, int) {
            object.insert(object.end(), p.begin(), p.end());
            return 1;
        };
        cb.finish = [](int) { return 1; };
        ASSERT_EQ(link.StartRead(2, 0, 3, cb), 1);
        std::vector<std::uint8_t> expected;
        // `WithSim` reaches the sim inside the server thread; index 2 matches the first argument
        // given to `StartRead`.
        server->WithSim([&](InstrumentSim& s) { expected = s.Store()[2].data; });
        // Only a prefix is compared, because the read object may be longer than the stored data.
        ASSERT_GE(object.size(), expected.size());
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), object.begin()));
        link.ClosePort();
        server->Stop();
    }
}

TEST(SimServer, Tcp_droppedConnectionMidObject) {
    InstrumentSim sim(DemoIdentity(201), DemoStore());
    sim.Faults().hangUpAtObjectBlock = 2;
    auto server = StartTcpServer(std::move(sim));
    const std::string address = server->Address();
    link::SteadyClock clock;
    link::StopFlag stop{false};
    link::Waiter waiter(clock, stop);
    link::LinkLog log;
    link::LinkParams params;
    params.portKind = link::PortKind::kEthernet;
    params.ip = "127.0.0.1";
    params.ethernetPort = std::stoi(address.substr(address.rfind(':') + 1));
    // A short timeout and only 2 repeats keep the failing read from waiting long.
    params.ethTimeout = 300;
    params.repeatCount = 2;
    link::TLink link(params, waiter, link::SystemStreams(), log);
    ASSERT_EQ(link.SearchPribor(), 1);
    ASSERT_EQ(link.OpenPort(), 1);
    int blocks = 0;
    link::ReadCallbacks cb;
    cb.start = [](const link::HeaderAnswer&) { return 1; };
    cb.block = [&](std::span<const std::uint8_t>, int) { return ++blocks, 1; };
    cb.finish = [](int) { return 1; };
    // The connection drops at object block 2, so the read fails with -1 after the block callback
    // has seen exactly one block.
    EXPECT_EQ(link.StartRead(2, 0, 6, cb), -1);
    EXPECT_EQ(blocks, 1);
}

}  // namespace
}  // namespace velmar::sim
