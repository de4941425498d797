// The Ordyn-8 instrument object family (device type 70) on arbitrary bytes. Random bytes almost never carry
// both checksums, so each input is also tried with them made right, which lets the fuzzer into the channel
// table and the values.

#include <vector>

#include "FuzzImportObject.hpp"
#include "link/protocol/Frames.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto parse = [](auto b, auto& sink, const auto& t) {
        return velmar::import::ParseOrdyn8Family(b, sink, t);
    };
    velmar::fuzz::CheckFamily(std::span<const std::uint8_t>(data, size), parse);
    std::vector<std::uint8_t> sealed(data, data + size);
    if (sealed.size() >= 45) {
        const std::uint16_t start = velmar::link::Checksum(std::span(sealed).first(43));
        sealed[43] = static_cast<std::uint8_t>(start);
        sealed[44] = static_cast<std::uint8_t>(start >> 8);
    }
    constexpr std::size_t kTable = 61;
    if (sealed.size() >= kTable + 1228) {
        sealed[kTable + 1224] = 0;
        sealed[kTable + 1225] = 0;
        const std::uint16_t table = velmar::link::Checksum(std::span(sealed).subspan(kTable, 1228));
        sealed[kTable + 1224] = static_cast<std::uint8_t>(table);
        sealed[kTable + 1225] = static_cast<std::uint8_t>(table >> 8);
    }
    velmar::fuzz::CheckFamily(std::span<const std::uint8_t>(sealed), parse);
    velmar::fuzz::CheckImport(std::span<const std::uint8_t>(sealed), 70);
    return 0;
}
