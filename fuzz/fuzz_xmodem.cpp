// The XModem engine with arbitrary bytes as the far end: a receive (in one buffer or several calls) and a
// send, on an in-process line with a virtual clock, plus the packet check on the raw input. Whatever the far
// end says, the engine must end within its time-outs, store only whole blocks inside the buffer, and leave
// a state that says what happened.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzSupport.hpp"
#include "link/transport/InProcessLine.hpp"
#include "routes/protocols/XModem.hpp"
#include "routes/protocols/XModemPacket.hpp"

using namespace velmar;
using namespace velmar::routes::xmodem;
using velmar::fuzz::Check;

namespace {

// The far end answers each write of the engine with the next piece of the input; the first byte of a piece
// gives its length.
struct Script {
    std::span<const std::uint8_t> rest;
    std::vector<std::uint8_t> Next() {
        if (rest.empty()) {
            return {};
        }
        const std::size_t n = std::min<std::size_t>(rest[0] + 1u, rest.size() - 1);
        std::vector<std::uint8_t> piece(rest.begin() + 1, rest.begin() + 1 + static_cast<std::ptrdiff_t>(n));
        rest = rest.subspan(1 + n);
        return piece;
    }
};

struct Run {
    link::VirtualClock clock;
    link::StopFlag stop{false};
    link::Waiter waiter{clock, stop};
    link::InProcessLine line;
    std::unique_ptr<link::ByteStream> stream = line.MakeHostStream(waiter);
    Script script;

    explicit Run(std::span<const std::uint8_t> input) : script{input} {
        clock.AddTicker([this] {
            if (!line.TakeFromHost().empty()) {
                const auto piece = script.Next();
                line.SendToHost(piece);
            }
        });
    }
};

void CheckPackets(std::span<const std::uint8_t> bytes) {
    for (const CheckMode mode : {CheckMode::Crc16, CheckMode::Sum8}) {
        if (const auto parsed = ParsePacket(bytes, mode)) {
            Check(bytes.size() == PacketSize(mode));
            Packet rebuilt{};
            Check(BuildPacket(rebuilt, parsed->number, parsed->data, mode) == bytes.size());
            Check(std::equal(bytes.begin(), bytes.end(), rebuilt.begin()));
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t size) {
    const std::vector<std::uint8_t> data(input, input + size);
    const std::span<const std::uint8_t> bytes(data);
    CheckPackets(bytes);
    if (bytes.size() >= 1) {
        CheckPackets(bytes.subspan(1));
    }
    if (bytes.empty()) {
        return 0;
    }

    const std::size_t capacity = 100 + static_cast<std::size_t>(bytes[0] % 8) * 64;
    {
        Run run(bytes.subspan(1));
        TXModem engine(*run.stream, run.waiter);
        Check(engine.OpenPort(9600, 1, 'N'));
        // The buffer is exactly the capacity, so that a write past it is caught.
        std::vector<std::uint8_t> buffer(capacity);
        int state = kReceiveContinues;
        for (int call = 0; call < 8 && state == kReceiveContinues; ++call) {
            std::size_t count = 0;
            state = engine.ReceiveBlocks(buffer, count);
            Check(count <= capacity && count % 128 == 0);
            Check(state == kReady || state == kError || state == kReceiveContinues);
            Check((state == kError) == !engine.Status().empty() || state == kReceiveContinues);
        }
        // Every call is bounded by its time-outs: at most a few retries of a few seconds each.
        Check(run.clock.Elapsed().count() < 8 * 60 * 1000);
    }
    {
        Run run(bytes.subspan(1));
        TXModem engine(*run.stream, run.waiter);
        Check(engine.OpenPort(9600, 1, 'N'));
        std::vector<std::uint8_t> payload(capacity, 0x5A);
        const bool first = engine.SendBlocks(std::span(payload).first(capacity / 2), false);
        Check(first == (engine.State() == kSendContinues));
        if (first) {
            const bool last = engine.SendBlocks(std::span(payload).subspan(capacity / 2), true);
            Check(last == (engine.State() == kReady));
        }
        Check(run.clock.Elapsed().count() < 10 * 60 * 1000);
    }
    return 0;
}
