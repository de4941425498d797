#pragma once
// The machine-name check every collector exchange runs before it sends or receives anything: two machines
// of a route must not look alike to the collector, or the measurements of one would be filed under the
// other. Names are compared as the collector holds them (its device key: cut to its length, blanks removed,
// upper-cased and in its code page where it does that), so that the check agrees with the collector's own
// matching. A collision is shown to the user, who gives the second machine another name; the check then
// starts again from the first pair.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "routes/Devices.hpp"
#include "routes/RouteItem.hpp"

namespace velmar::routes {

class TRouteDBLevel;

// The name as the collector holds it: bytes in its code page, to compare and never to show.
std::string DeviceNameKey(Collector collector, std::string_view itemName);
// The name cut to what the collector keeps, blanks removed, as the correction window shows it.
std::string ShortenedName(Collector collector, std::string_view itemName);
// Why the correction window cannot take `proposed` for a machine that collides with `existing`: empty,
// holding characters the route file (cp1251) or the collector (its code page) cannot keep, or looking alike
// to the collector; an empty text when it can.
std::string CorrectionProblem(Collector collector, std::string_view existing, std::string_view proposed);
// The characters of `utf8` that the collector's code page lacks although cp1251 has them, each once, in
// the order typed; empty for a collector that takes cp1251 or when all fit.
std::string CollectorCodePageMisfits(Collector collector, std::string_view utf8);

// Asks the user for another name of the second machine: (the first's shortened name, the second's) → the
// new name, or none when the user gave up.
using NameCorrector =
    std::function<std::optional<std::string>(const std::string& existing, const std::string& proposed)>;

struct NameCheckResult {
    bool completed = false;  // no two machines collide any more; false: the user gave up
    int corrections = 0;
    bool saved = false;  // the corrected route was written back
    // Two machines collide but the route file cannot be changed: nobody was asked for a name.
    bool readOnly = false;
};

// The check on machine records in route order; corrections are made in the records.
NameCheckResult CheckMachineNames(const std::vector<TRouteItem*>& machines, Collector collector,
                                  const NameCorrector& corrector);
// The check on a route (its records loaded first); after any correction, also when the user gave up
// later, the route is saved. A route whose file cannot be written is not corrected at all (readOnly).
NameCheckResult CheckMachineNames(TRouteDBLevel& route, Collector collector, const NameCorrector& corrector);

}  // namespace velmar::routes
