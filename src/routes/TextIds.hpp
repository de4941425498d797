#pragma once
// String-table ids of the route layer: the route node's commands and prompts, the route editor's checks and
// messages, the collectors of the device choice and the machine-name correction.

#include "common/NamedIds.hpp"

// clang-format off
#define VELMAR_ROUTE_TEXT_IDS(X) \
    /* the route node in the browser */ \
    X(kDeleteRoute, 25000) \
    X(kEditRoute, 25001) \
    X(kDownloadByRoute, 25002) \
    X(kUploadRoute, 25003) \
    X(kDeleteRoutePrompt, 25004) \
    X(kRouteNameExists, 25005) \
    /* the route editor */ \
    X(kRouteRoot, 25010) \
    X(kRouteNameEmpty, 25011) \
    X(kRouteFileNotCreated, 25012) \
    X(kRouteWriteFailed, 25013) \
    X(kDeleteFromRoute, 25014) \
    X(kLinesNotWhole, 25015) \
    X(kLinesNotPositive, 25016) \
    X(kUpperFrequencyNotPositive, 25017) \
    X(kFrequencyRangeEmpty, 25018) \
    X(kLowerFrequencyNegative, 25019) \
    X(kRouteReadOnly, 25020) \
    X(kItemNameEmpty, 25021) \
    /* the machine-name check */ \
    X(kCorrectNameEmpty, 25030) \
    X(kCorrectNamesEqual, 25031) \
    X(kFrequencyTooHighFor, 25032) \
    X(kMachineNotFiled, 25033) \
    /* the collectors of the device choice */ \
    X(kDeviceVantor, 25040) \
    X(kDevicePelcor40, 25041) \
    X(kDeviceTessit, 25042) \
    X(kDeviceKeltra, 25043) \
    X(kDeviceDorvin, 25044) \
    X(kDeviceTrelon, 25045) \
    X(kDevicePelcor60, 25046) \
    X(kCollectorNotBuilt, 25047) \
    /* texts added later, in the route layer's second range */ \
    X(kCollectorUnavailable, 42000) \
    X(kNotInCollectorCodePage, 42001) \
    X(kMachineNotInCollectorCodePage, 42002) \
    X(kChannelNotInCollectorCodePage, 42003) \
    X(kMachinesLookAlike, 42004) \
    X(kNoSuchRouteFile, 42005) \
    X(kRouteNotInStation, 42006) \
    X(kRouteNotInArchive, 42007) \
    X(kRouteNotRead, 42008) \
    X(kRouteFileShort, 42032) \
    X(kNotARouteFile, 42033) \
    X(kRouteFileUnreadable, 42034) \
    X(kNotAStation, 42035) \
    X(kStationNotInArchive, 42036) \
    X(kStationReadOnly, 42037) \
    X(kRouteNameTooLong, 42038) \
    X(kNoSuchMachine, 42039) \
    X(kBadOptionValue, 42040)
// clang-format on

namespace velmar::routes::text {

VELMAR_ROUTE_TEXT_IDS(VELMAR_ID_CONSTANT)

inline constexpr common::NamedId kRouteTextIds[] = {VELMAR_ROUTE_TEXT_IDS(VELMAR_ID_ENTRY)};

}  // namespace velmar::routes::text
