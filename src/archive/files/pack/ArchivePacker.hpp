#pragma once
// Writes a pack plan (PackPlan.hpp) as a 7z file: LZMA2 at level 5.
//
// The file is built under a hidden name beside its target and given its name only when complete, never
// replacing anything: a stop by the user, a failure or a name taken meanwhile leave no file behind, neither
// the target nor a partial one.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "archive/files/pack/PackPlan.hpp"

namespace velmar::archive {

enum class PackStatus {
    kDone,
    kCancelled,  // the progress callback asked to stop
    kExists,     // the target name is taken: nothing was written
    kFailed,     // detail says why
};

struct PackResult {
    PackStatus status = PackStatus::kDone;
    std::string detail;
    std::uint64_t entries = 0;
    bool Ok() const { return status == PackStatus::kDone; }
};

// Progress in [0, 1] with the entry name being packed; false asks to stop.
using PackProgress = std::function<bool(double fraction, const std::string& entry)>;

PackResult WritePack(const PackPlan& plan, const std::filesystem::path& target,
                     const PackProgress& progress = {});

}  // namespace velmar::archive
