#pragma once
// String-table ids of the route windows' captions and labels (their messages are the route layer's, in
// routes/TextIds.hpp).

#include "common/NamedIds.hpp"

// clang-format off
#define VELMAR_UI_ROUTE_TEXT_IDS(X) \
    X(kRouteNameLabel, 25100) \
    X(kRouteItemLabel, 25101) \
    X(kRouteObjectLabel, 25102) \
    X(kRouteKindLabel, 25103) \
    X(kRouteLinesLabel, 25104) \
    X(kRouteBandLabel, 25105) \
    X(kRouteFromLabel, 25106) \
    X(kRouteToLabel, 25107) \
    X(kRouteHzLabel, 25108) \
    X(kRouteAveragesLabel, 25109) \
    X(kRouteTachoLabel, 25110) \
    X(kRouteAdd, 25111) \
    X(kRouteDelete, 25112) \
    X(kRouteApply, 25113) \
    X(kRouteRevert, 25114) \
    X(kRouteSave, 25115) \
    X(kDeviceChoiceCaption, 25116) \
    X(kCorrectExistingLabel, 25117) \
    X(kCorrectNewLabel, 25118) \
    X(kCorrectCaption, 25119) \
    X(kRouteParametersBox, 25120) \
    X(kRouteNoAveraging, 25121)
// clang-format on

namespace velmar::ui::text {

VELMAR_UI_ROUTE_TEXT_IDS(VELMAR_ID_CONSTANT)

inline constexpr common::NamedId kUiRouteTextIds[] = {VELMAR_UI_ROUTE_TEXT_IDS(VELMAR_ID_ENTRY)};

}  // namespace velmar::ui::text
