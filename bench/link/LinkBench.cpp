// The link's cost per block. Reading a 4 MiB object from the simulated instrument over loopback TCP, in
// the instrument's 8 KiB blocks, is timed next to a plain socket copy of the same bytes in the same block
// pieces (one request, one block back, no frames, no checksum, no retries): the difference is what the
// protocol costs. Only the reading thread's CPU time counts; the simulator's thread is the instrument's.
// And the object list at its largest, 5001 entries, over the in-process line.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>
#include <vector>

#include "link/LinkLog.hpp"
#include "link/protocol/Link.hpp"
#include "link/transport/InProcessLine.hpp"
#include "sim/instrument/SimDrivers.hpp"

namespace {

using namespace velmar;

// 4 << 20 is 4,194,304 bytes, so kBlocks = 4,194,304 / 8192 = 512 blocks per read.
constexpr std::size_t kObjectSize = 4u << 20;
constexpr std::uint16_t kBlockPayload = 8192;
constexpr std::size_t kBlocks = kObjectSize / kBlockPayload;

// Builds a simulator holding one object of kObjectSize bytes filled with a byte pattern that
// changes from byte to byte. Setting readPayload makes it answer reads in blocks of kBlockPayload.
sim::InstrumentSim BigObjectInstrument() {
    std::vector<sim::SimObject> store(1);
    store[0].entry.low = 1;
    store[0].entry.high = 0xFF;
    store[0].data.resize(kObjectSize);
    for (std::size_t i = 0; i < kObjectSize; ++i) {
        store[0].data[i] = static_cast<std::uint8_t>(i * 31 + 7);
    }
    sim::InstrumentSim sim(sim::DemoIdentity(201), std::move(store));
    sim.Faults().readPayload = kBlockPayload;
    return sim;
}

void BM_ReadObjectOverTcp(benchmark::State& state) {
    auto server = sim::StartTcpServer(BigObjectInstrument());
    const std::string address = server->Address();
    link::SteadyClock clock;
    link::StopFlag stop{false};
    link::Waiter waiter(clock, stop);
    link::LinkLog log;
    link::LinkParams params;
    params.portKind = link::PortKind::kEthernet;
    params.ip = "127.0.0.1";
    // The port is parsed from the text after the last ':' of the server's address.
    params.ethernetPort = std::stoi(address.substr(address.rfind(':') + 1));
    link::TLink link(params, waiter, link::SystemStreams(), log);
    if (link.SearchPribor() != 1 || link.OpenPort() != 1) {
        state.SkipWithError("no instrument");
        return;
    }
    std::size_t total = 0;
    link::ReadCallbacks cb;
    // start and finish always accept. block adds each payload's length to total, so the loop can
    // check that exactly the whole object arrived.
    cb.start = [](const link::HeaderAnswer&) { return 1; };
    cb.block = [&](std::span<const std::uint8_t> p, int) {
        total += p.size();
        return 1;
    };
    cb.finish = [](int) { return 1; };
    for (auto _ : state) {
        total = 0;
        // A read counts only when StartRead returns 1 and the callbacks have seen kObjectSize
        // bytes; anything else skips the benchmark.
        if (link.StartRead(2, 0, 1, cb) != 1 || total != kObjectSize) {
            state.SkipWithError("read failed");
            return;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kObjectSize));
    // An iteration-invariant rate multiplies the value by the iteration count and divides by the
    // measured CPU time, and kInvert turns the result into time per block in microseconds. For
    // example, 51.2 ms of CPU per iteration over 512 blocks gives 100 µs.
    state.counters["cpu_per_block_us"] =
        benchmark::Counter(static_cast<double>(kBlocks) * 1e-6,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
// A fixed three iterations, each reading the full 4 MiB.
BENCHMARK(BM_ReadObjectOverTcp)->Unit(benchmark::kMillisecond)->Iterations(3);

// The reference: the same bytes in the same pieces over a plain loopback socket.
void BM_PlainSocketCopy(benchmark::State& state) {
    // The port is left at zero so the kernel picks a free loopback port; getsockname writes it
    // back into a for connect.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(listener, 1);
    socklen_t len = sizeof a;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
    std::vector<std::uint8_t> object(kObjectSize, 0x5A);
    // For each 14-byte request received in full, the server sends the next block, wrapping at the
    // end of the object. Its loop ends when recv returns less, as it does once the client closes.
    std::thread server([&] {
        const int c = ::accept(listener, nullptr, nullptr);
        // TCP_NODELAY is set on both ends so that each small request and each block is sent at
        // once instead of being held back by Nagle's algorithm.
        const int one = 1;
        ::setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        std::uint8_t request[14];
        std::size_t at = 0;
        while (::recv(c, request, sizeof request, MSG_WAITALL) == sizeof request) {
            ::send(c, object.data() + at, kBlockPayload, 0);
            at = (at + kBlockPayload) % kObjectSize;
        }
        ::close(c);
    });
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    const int one = 1;
    ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    std::vector<std::uint8_t> block(kBlockPayload);
    // Only the request's length matters to the server: four bytes are set and the rest are zero.
    const std::uint8_t request[14] = {'Q', 'X', '#', 2};
    for (auto _ : state) {
        // 512 round trips per iteration, one request and one full block each, as in the protocol's
        // one block per request.
        for (std::size_t i = 0; i < kBlocks; ++i) {
            ::send(s, request, sizeof request, 0);
            ::recv(s, block.data(), block.size(), MSG_WAITALL);
        }
        benchmark::DoNotOptimize(block.data());
    }
    ::close(s);
    // Closing s first ends the server's recv loop; the thread is joined before the listener
    // closes.
    server.join();
    ::close(listener);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kObjectSize));
    state.counters["cpu_per_block_us"] =
        benchmark::Counter(static_cast<double>(kBlocks) * 1e-6,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PlainSocketCopy)->Unit(benchmark::kMillisecond)->Iterations(3);

// The longest list an instrument can give, read over the in-process line on a virtual clock.
void BM_ReadList5001(benchmark::State& state) {
    // 5001 entries numbered 1 to 5001, each with its own name and the same high value.
    std::vector<sim::SimObject> store(5001);
    for (std::size_t i = 0; i < store.size(); ++i) {
        store[i].entry.low = static_cast<std::uint16_t>(i + 1);
        store[i].entry.high = 0xFF;
        store[i].entry.name = "Замер " + std::to_string(i + 1);
    }
    sim::InstrumentSim sim(sim::DemoIdentity(201), std::move(store));
    // A virtual clock and the simulator attached to the in-process line. The link's stream factory
    // hands out the line's host end, so no sockets are used.
    link::VirtualClock clock;
    link::StopFlag stop{false};
    link::Waiter waiter(clock, stop);
    link::InProcessLine line;
    sim::AttachToLine(sim, line, clock);
    link::LinkLog log;
    link::LinkParams params;
    params.portKind = link::PortKind::kEthernet;
    link::TLink link(
        params, waiter, [&](const link::LinkParams&, link::Waiter& w) { return line.MakeHostStream(w); },
        log);
    if (link.SearchPribor() != 1 || link.OpenPort() != 1) {
        state.SkipWithError("no instrument");
        return;
    }
    std::vector<link::ListEntry> entries;
    for (auto _ : state) {
        // entries is reused across iterations, and each read must return exactly 5001 entries.
        if (link.ReadList(entries, {}) != 1 || entries.size() != 5001) {
            state.SkipWithError("list failed");
            return;
        }
    }
    // Reports the entry count of the last read.
    state.counters["entries"] = static_cast<double>(entries.size());
}
BENCHMARK(BM_ReadList5001)->Unit(benchmark::kMillisecond);

}  // namespace
