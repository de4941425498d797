#pragma once
// The route the demo archive comes with: a walk over the machines of its pump station, built the way the
// route editor builds routes, so that a new user finds a route to open, edit and send.

#include <filesystem>

namespace velmar::archive {
class TDBLevel;
}

namespace velmar::routes {

// Writes the route into the first station directory of `root` (by directory name) that has machines below it
// at any depth, over its first three machines, dated `moment` (a day count). The new file's path; empty when
// the archive has no machine. Throws std::system_error when the file cannot be written.
std::filesystem::path WriteDemoRoute(archive::TDBLevel& root, double moment);

// The same on the archive in `archiveDir`, opened with the settings of `baseDir`.
std::filesystem::path WriteDemoRoute(const std::filesystem::path& baseDir,
                                     const std::filesystem::path& archiveDir, double moment);

}  // namespace velmar::routes
