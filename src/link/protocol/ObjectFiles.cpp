/*
 * Publishes a pending file under its target name or, when that name is taken, under the first free
 * numbered variant in the same folder, trying each candidate through the file's own TryPublish.
 */
#include "link/protocol/ObjectFiles.hpp"

#include <string>
#include <system_error>

namespace velmar::link {

std::filesystem::path PublishUnderFreeName(common::PendingNewFile& file,
                                           const std::filesystem::path& target) {
    if (file.TryPublish(target)) {
        return target;
    }
    const std::string stem = target.stem().string();
    const std::string extension = target.extension().string();
    constexpr int kMaxVariants = 9999;
    // Example: with data.obj taken, the loop tries "data (2).obj", "data (3).obj" and so on up to
    // "data (9999).obj", then throws file_exists.
    for (int k = 2; k <= kMaxVariants; ++k) {
        std::filesystem::path candidate =
            target.parent_path() / (stem + " (" + std::to_string(k) + ")" + extension);
        if (file.TryPublish(candidate)) {
            return candidate;
        }
    }
    throw std::system_error(std::make_error_code(std::errc::file_exists), target.string());
}

}  // namespace velmar::link
