#pragma once
// A route as the collector exchanges walk it: each machine record with the channel records that follow it,
// built once from the route's records. Also the checks an exchange makes before it starts: channels whose
// parameters the collector cannot be given, and machines the downloaded measurements could not be filed
// under.

#include <string>
#include <vector>

#include "routes/Devices.hpp"
#include "routes/RouteItem.hpp"

namespace velmar::archive {
class TDBLevel;
}

namespace velmar::routes {

class TRouteDBLevel;

struct PlanMachine {
    int itemIndex = 0;  // of the machine record, from 1
    std::vector<int> channelIndexes;
};

struct RoutePlan {
    std::vector<PlanMachine> machines;
    int ChannelCount() const;
};

// Loads the route's records when needed; an empty plan when they cannot be read.
RoutePlan BuildRoutePlan(TRouteDBLevel& route);

// One text per channel the collector cannot be given: no lines, no upper frequency or an empty band (routes
// written by older programs may hold them), or a frequency beyond a 16-bit field for the collectors that
// store it so (the value would wrap to another frequency); and one per machine or channel name holding
// characters the collector's code page lacks (they would arrive as "?").
std::vector<std::string> UnsendableChannels(TRouteDBLevel& route, const RoutePlan& plan, Collector collector);

// One text per machine of the plan whose machine is not found in the archive (its measurements would be
// read from the collector and then dropped).
std::vector<std::string> UnresolvedMachines(TRouteDBLevel& route, const RoutePlan& plan);

}  // namespace velmar::routes
