// The 287-byte instrument object family (device types 10, 50, 60) on arbitrary bytes; the last byte picks
// the device type so that the checksum path, the wattmeter chart and the plain reading are all reached.

#include "FuzzImportObject.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    static constexpr int kTypes[] = {10, 50, 60};
    const int type = size == 0 ? 10 : kTypes[data[size - 1] % 3];
    velmar::fuzz::CheckFamily(bytes, [type](auto b, auto& sink, const auto& t) {
        return velmar::import::Parse287Family(b, type, sink, t);
    });
    velmar::fuzz::CheckImport(bytes, type);
    return 0;
}
