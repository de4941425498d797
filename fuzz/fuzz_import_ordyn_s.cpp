// The Ordyn-S instrument object family (device type 120) on arbitrary bytes.

#include "FuzzImportObject.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    velmar::fuzz::CheckFamily(
        std::span<const std::uint8_t>(data, size),
        [](auto b, auto& sink, const auto& t) { return velmar::import::ParseOrdynSFamily(b, sink, t); });
    return 0;
}
