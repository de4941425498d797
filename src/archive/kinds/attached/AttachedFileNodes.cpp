/*
 * Builds the nodes for files kept beside measurements. A run-up file always gets a node, while a
 * route file gets one only when the context holds a route maker.
 */
#include "archive/kinds/attached/AttachedFileNodes.hpp"

#include "archive/kinds/attached/RazgonVibegDBLevel.hpp"

namespace velmar::archive {

NodePtr CreateRunUpNode(TDBLevel& machine, const std::filesystem::path& file) {
    return MakeNode<TRazgonVibegDBLevel>(machine.Context(), &machine, file);
}

NodePtr CreateRouteNode(TDBLevel& station, const std::filesystem::path& file) {
    const StationFileNodeMaker& make = station.Context().routeNodes;
    return make ? make(station, file) : nullptr;
}

}  // namespace velmar::archive
