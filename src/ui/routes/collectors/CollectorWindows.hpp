#pragma once
// The collector windows the device choice opens, one pair per collector whose exchange is built.

#include "routes/Devices.hpp"

namespace velmar::routes {
class TRouteDBLevel;
}

namespace velmar::ui {

class IFrame;

// Shows the upload or download window of `collector` for `route` modally; false when the collector has no
// window here (the caller tells the user).
bool OpenCollectorWindow(IFrame& frame, routes::TRouteDBLevel& route, routes::Collector collector,
                         bool upload);

}  // namespace velmar::ui
