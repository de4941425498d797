// The block-file instrument object family (device types 20, 140, 12, 71) on arbitrary bytes: block chains
// with cycles, offsets outside the file and counts that lie must all end in bounded time.

#include "FuzzImportObject.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    velmar::fuzz::CheckFamily(
        std::span<const std::uint8_t>(data, size),
        [](auto b, auto& sink, const auto& t) { return velmar::import::ParseBlockFileFamily(b, sink, t); });
    return 0;
}
