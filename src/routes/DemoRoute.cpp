/*
 * Builds the demo route. The root's first-level station directories are sorted by the PathKey of
 * their paths. The first one with archive machines below it gets a route with the fixed name,
 * covering up to three machines found depth-first, built and written through RouteTreeModel. The
 * second overload opens an ArchiveSession and hands its root to the first.
 */
#include "routes/DemoRoute.hpp"

#include <algorithm>
#include <system_error>
#include <vector>

#include "archive/ArchiveSession.hpp"
#include "archive/kinds/PathDBLevel.hpp"
#include "routes/RouteDBLevel.hpp"
#include "routes/RouteTreeModel.hpp"

namespace velmar::routes {

namespace fs = std::filesystem;
using archive::TDBLevel;

namespace {

constexpr int kDemoMachines = 3;
constexpr const char* kDemoRouteName = "Обход насосной станции";

// Walks depth-first in child order. It descends only into levels numbered within the station range
// and loads each node's children before counting them.
void CollectMachines(TDBLevel& node, std::vector<TDBLevel*>& machines) {
    node.EnsureChildren();
    // The count test uses the shared vector, so once three machines are found, this loop and every
    // enclosing one stop.
    for (int i = 0; i < node.ChildCount() && static_cast<int>(machines.size()) < kDemoMachines; ++i) {
        TDBLevel* child = node.ChildAt(i);
        if (IsArchiveMachine(child)) {
            machines.push_back(child);
        } else if (child->GetLevelNumber() >= archive::kLevelFirstStation &&
                   child->GetLevelNumber() <= archive::kLevelLastStation) {
            CollectMachines(*child, machines);
        }
    }
}

}  // namespace

fs::path WriteDemoRoute(TDBLevel& root, double moment) {
    root.EnsureChildren();
    // The first station on disk (the browser lists them by name; the demo's first directory is its pump
    // station).
    std::vector<archive::TPathDBLevel*> stations;
    // Only path levels at the first station level are candidates; other children are ignored.
    for (int i = 0; i < root.ChildCount(); ++i) {
        auto* station = dynamic_cast<archive::TPathDBLevel*>(root.ChildAt(i));
        if (station != nullptr && station->GetLevelNumber() == archive::kLevelFirstStation) {
            stations.push_back(station);
        }
    }
    // Sorting by PathKey makes the choice independent of the order in which the children were
    // loaded.
    std::sort(stations.begin(), stations.end(),
              [](const archive::TPathDBLevel* a, const archive::TPathDBLevel* b) {
                  return archive::PathKey(a->GetPath()) < archive::PathKey(b->GetPath());
              });
    for (archive::TPathDBLevel* station : stations) {
        std::vector<TDBLevel*> machines;
        CollectMachines(*station, machines);
        // A station with no machine below it is skipped, and the next one in sorted order is
        // tried.
        if (machines.empty()) {
            continue;
        }
        RouteTreeModel model(station, fs::path(), nullptr);
        model.SetName(kDemoRouteName);
        for (TDBLevel* machine : machines) {
            // Each machine joins with default parameters, in the order they were collected.
            model.AddMachine(*machine, RouteParameters{});
        }
        // Only the first station with machines is written. A failed write becomes an io_error
        // system_error rather than a try on the next station.
        if (!model.Write(moment)) {
            throw std::system_error(std::make_error_code(std::errc::io_error), "demo route");
        }
        return model.File();
    }
    // No station has a machine, so the empty path signals that no route was written.
    return {};
}

fs::path WriteDemoRoute(const fs::path& baseDir, const fs::path& archiveDir, double moment) {
    // The session lives until the call returns, which keeps the root it hands out valid while the
    // route is written.
    std::unique_ptr<archive::ArchiveSession> session = archive::ArchiveSession::Open(baseDir, archiveDir);
    return WriteDemoRoute(session->Root(), moment);
}

}  // namespace velmar::routes
