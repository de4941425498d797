// Reads arbitrary bytes as a Vantor point the way a download does: the first 128 bytes are the measurement
// header, the rest the data blocks that followed it. A header that does not fit its data must be refused,
// never read past; an accepted one gives one record per channel with whole samples inside the data, finite
// steps and a largest value that bounds every value. The same bytes are then fed to the simulated
// collector as wire input, which must neither crash nor answer without bound.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "FuzzSupport.hpp"
#include "routes/collectors/VantorExchange.hpp"
#include "sim/collectors/VantorSim.hpp"

using velmar::fuzz::Check;
namespace collectors = velmar::routes::collectors;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    collectors::VantorBlock header{};
    const std::size_t head = size < header.size() ? size : header.size();
    for (std::size_t i = 0; i < head; ++i) {
        header[i] = data[i];
    }
    const std::span<const std::uint8_t> rest(data + head, size - head);
    std::string problem;
    const auto shape = collectors::VantorPointShapeOf(header, &problem);
    const auto records = collectors::ConvertVantorPoint(header, rest, &problem, "Точка длинная");
    if (records) {
        Check(shape.has_value());
        Check(records->size() == static_cast<std::size_t>(shape->channels));
        for (const auto& r : *records) {
            Check(r.record.Count() > 0);
            Check(static_cast<std::size_t>(r.record.Count()) * 2 * records->size() <= rest.size());
            Check(std::isfinite(r.record.xStep) && r.record.xStep > 0);
            Check(std::isfinite(r.record.xOrigin) && std::isfinite(r.record.xEnd));
            for (double v : r.record.values) {
                Check(std::fabs(v) <= r.record.maxAbs);
            }
        }
    } else {
        Check(!problem.empty());
    }

    velmar::sim::VantorSim sim;
    velmar::link::TimePoint now{};
    sim.Receive(std::span<const std::uint8_t>(data, size), now);
    sim.Advance(now + std::chrono::milliseconds(5000));
    // The largest reply is one measurement: its header and 2048 data blocks, as 133-byte packets.
    Check(sim.TakeOutput().size() <= 2100 * 133);
    return 0;
}
