#pragma once
// Nodes made from the other files of station and machine directories: run-up files ("*.VIB", beside the
// measurements of a machine) and route files ("R*.*", in a station directory). A kind not built yet makes
// nothing, and its files are simply not listed.

#include <filesystem>

#include "archive/node/DBLevel.hpp"

namespace velmar::archive {

// A run-up node (TRazgonVibegDBLevel) for `file` below `machine`; raises EFailOpenFile for a file that is no
// run-up record.
NodePtr CreateRunUpNode(TDBLevel& machine, const std::filesystem::path& file);

// A route node for `file` below `station`, or none.
NodePtr CreateRouteNode(TDBLevel& station, const std::filesystem::path& file);

}  // namespace velmar::archive
