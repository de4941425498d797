#include "archive/kinds/attached/AttachedFileNodes.hpp"

namespace velmar::archive {

NodePtr CreateRunUpNode(TDBLevel&, const std::filesystem::path&) {
    return nullptr;
}

NodePtr CreateRouteNode(TDBLevel& station, const std::filesystem::path& file) {
    const StationFileNodeMaker& make = station.Context().routeNodes;
    return make ? make(station, file) : nullptr;
}

}  // namespace velmar::archive
