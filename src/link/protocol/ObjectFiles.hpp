#pragma once
// Objects read from an instrument land in the work folder under names made of their type, number and date.
// Two objects can share such a name (the same type and shown number in the same second, or a file left by
// an earlier reading that no handler took), and a later object must never replace an earlier one's file:
// each is published under the first free variant of its name.

#include <filesystem>

#include "common/io/FileGateway.hpp"

namespace velmar::link {

// Publishes `file` as `target`, or, when that name is taken, as "stem (2).ext", "stem (3).ext", ...; the
// name it got. Throws std::system_error when no name is free or the file cannot be published.
std::filesystem::path PublishUnderFreeName(common::PendingNewFile& file, const std::filesystem::path& target);

}  // namespace velmar::link
