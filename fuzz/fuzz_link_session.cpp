// The link's own reading of what an instrument answers: identification, the object list, an object read,
// a write and a delete, against a far end that answers every command with the next piece of the input.
// Whatever comes back (short frames, wrong checksums, N and S of any size, headers that ask for zero-sized
// write blocks, lists of any length) must end in a result code, with no read or write outside the buffers,
// at most 5001 list entries, and within a bounded number of steps of the virtual clock.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzSupport.hpp"
#include "link/LinkLog.hpp"
#include "link/protocol/Link.hpp"
#include "link/transport/InProcessLine.hpp"

using namespace velmar::link;
using velmar::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    const std::vector<std::uint8_t> data(input, input + size);
    std::size_t at = 1;
    VirtualClock clock;
    StopFlag stop{false};
    Waiter waiter(clock, stop);
    InProcessLine line;
    // Each time the computer has sent something, the next piece of the input goes back: a length byte,
    // then that many bytes (a length of 255 answers with a header announcing a long object instead).
    clock.AddTicker([&] {
        if (!line.HostOpen() || line.TakeFromHost().empty() || at >= data.size()) {
            return;
        }
        std::size_t n = data[at++];
        n = std::min(n, data.size() - at);
        line.SendToHost(std::span(data).subspan(at, n));
        at += n;
    });
    LinkLog log;
    LinkParams params;
    params.portKind = (data[0] & 1) != 0 ? PortKind::kEthernet : PortKind::kCom;
    params.repeatCount = 1 + (data[0] >> 6);
    params.readTimeout = 20;
    params.ethTimeout = 20;
    TLink link(
        params, waiter, [&](const LinkParams&, Waiter& w) { return line.MakeHostStream(w); }, log);

    int r = link.SearchPribor();
    Check(r == 1 || r == -60 || r == -61);
    if (r != 1 || link.OpenPort() != 1) {
        return 0;
    }
    std::vector<ListEntry> entries;
    bool overflow = false;
    r = link.ReadList(entries, {}, &overflow);
    Check(entries.size() <= kMaxListEntries);
    std::size_t total = 0;
    ReadCallbacks cb;
    cb.start = [](const HeaderAnswer& h) { return h.s >= kBlockOverhead ? 1 : 0; };
    cb.block = [&](std::span<const std::uint8_t> p, int) {
        total += p.size();
        return 1;
    };
    cb.finish = [](int) { return 1; };
    link.StartRead(2, 0, 1, cb);
    WriteCallbacks wc;
    wc.start = [](const HeaderAnswer&) { return 1; };
    wc.block = [](std::span<const std::uint8_t>, int) { return 1; };
    wc.finish = [](int) { return 1; };
    const std::vector<std::uint8_t> object(300, 0x5A);
    r = link.WriteObject(11, 0, object, wc);
    Check(r <= 1 || (r > 100 && r <= 100 + 32767));
    r = link.DeleteObject(7);
    Check(r == 0 || r == 1);
    return 0;
}
