// The simulated instrument's side of the wire: arbitrary bytes from a computer, in arbitrary pieces. The
// engine must find its frames in any noise, never answer a frame with a bad checksum, and only ever send
// frames that start "QX#" and carry a good checksum.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzSupport.hpp"
#include "sim/instrument/InstrumentSim.hpp"

using namespace velmar;
using velmar::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    // The demo memory is made once; each input gets its own copy to change.
    static const std::vector<sim::SimObject> store = sim::DemoStore();
    sim::InstrumentSim sim(sim::DemoIdentity(input[0] & 1 ? 106 : 201), store);
    sim.Faults().writePayload = static_cast<std::uint16_t>(1 + (input[0] >> 1));
    std::size_t at = 1;
    while (at < size) {
        const std::size_t n = std::min<std::size_t>(1 + (input[at] & 31), size - at);
        const std::vector<std::uint8_t> piece(input + at, input + at + n);
        sim.Receive(piece);
        at += n;
        const std::vector<std::uint8_t> out = sim.TakeOutput();
        Check(out.empty() || (link::HasFrameStart(out) && out.size() >= link::kHeaderSize));
    }
    return 0;
}
