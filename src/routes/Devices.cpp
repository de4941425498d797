#include "routes/Devices.hpp"

#include <array>

#include "common/StringTable.hpp"
#include "routes/TextIds.hpp"

namespace velmar::routes {

namespace {

// Name rules as each collector's exchange applies them: Vantor cuts at 16 and sends cp866; Pelcor cuts at
// 20 and upper-cases, and the -40 model reads cp866; Tessit shows 8 characters in cp866; Keltra cuts at 14;
// the link-based Trelon and Dorvin exchanges at 15.
constexpr std::array kCollectors = {
    CollectorInfo{Collector::kVantor, text::kDeviceVantor, 16, false, true, true, true},
    CollectorInfo{Collector::kPelcor40, text::kDevicePelcor40, 20, true, true, false, false},
    CollectorInfo{Collector::kTessit, text::kDeviceTessit, 8, false, true, false, false},
    CollectorInfo{Collector::kKeltra, text::kDeviceKeltra, 14, false, false, false, false},
    CollectorInfo{Collector::kDorvin, text::kDeviceDorvin, 15, false, false, false, false},
    CollectorInfo{Collector::kTrelon, text::kDeviceTrelon, 15, false, false, true, false},
    CollectorInfo{Collector::kPelcor60, text::kDevicePelcor60, 20, true, false, false, false},
};

}  // namespace

std::span<const CollectorInfo> Collectors() {
    return kCollectors;
}

const CollectorInfo* FindCollector(int value) {
    for (const CollectorInfo& info : kCollectors) {
        if (static_cast<int>(info.id) == value) {
            return &info;
        }
    }
    return nullptr;
}

const CollectorInfo& CollectorOf(Collector collector) {
    return *FindCollector(static_cast<int>(collector));
}

std::string CollectorCaption(Collector collector) {
    return common::LoadText(CollectorOf(collector).captionId);
}

}  // namespace velmar::routes
