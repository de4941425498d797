#pragma once
// The route file: a 67-byte header (signature "QXR11" or the older "QXR10", each with a zero byte, and the
// route name as a short string) followed by 406-byte records, the route tree in pre-order. The number of
// records is not stored; a trailing fragment shorter than a record is ignored. Records of a "QXR10" file
// number the levels the old way, with two station levels fewer, and are raised as they are read; everything
// is written as "QXR11".

#include <cstddef>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "routes/RouteItem.hpp"

namespace velmar::routes {

inline constexpr std::size_t kRouteHeaderSize = 67;
inline constexpr std::string_view kRouteSignature{"QXR11\0", 6};
inline constexpr std::string_view kOldRouteSignature{"QXR10\0", 6};
// A route of a hundred thousand records is far beyond any collector; a larger file is not read.
inline constexpr std::size_t kMaxRouteFileSize = kRouteHeaderSize + kRouteItemSize * 100000;

enum class RouteFileProblem {
    kUnreadable,    // missing, not a regular file, too large, or a read error
    kShortHeader,   // fewer than 67 bytes
    kBadSignature,  // neither "QXR11" nor "QXR10"
};

class RouteFileError : public std::runtime_error {
  public:
    RouteFileError(RouteFileProblem problem, const std::string& what)
        : std::runtime_error(what), problem_(problem) {}
    RouteFileProblem Problem() const noexcept { return problem_; }

  private:
    RouteFileProblem problem_;
};

struct RouteHeader {
    bool oldLevels = false;  // "QXR10"
    std::string name;
};

struct RouteFileContent {
    RouteHeader header;
    std::vector<TRouteItem> items;  // levels raised for "QXR10"
    std::size_t ignoredTail = 0;    // bytes of an incomplete last record
};

// Throws RouteFileError for a short header or a wrong signature.
RouteHeader ParseRouteHeader(std::span<const std::uint8_t> bytes);
// Header and every whole record. Throws RouteFileError.
RouteFileContent ParseRouteFile(std::span<const std::uint8_t> bytes);
// Reads only the header (route nodes are listed without their records). Throws RouteFileError.
RouteHeader ReadRouteHeader(const std::filesystem::path& path);
// Throws RouteFileError.
RouteFileContent ReadRouteFile(const std::filesystem::path& path);

// Whether the route file at `path` may be changed: a file whose write permission is off (the read-only
// attribute) or that the file system marks immutable or append-only is kept as it is, and the program says
// so before anyone edits it. A path that does not exist yet is writable.
bool RouteFileWritable(const std::filesystem::path& path);

// An old-scheme level number as the program numbers levels: above 4 it gains 2.
std::uint8_t RaiseOldLevel(std::uint8_t level);

// The bytes of a route file ("QXR11") with that name and those records in that order. `lossy` is set when a
// text could not be held in cp1251.
std::string EncodeRouteFile(std::string_view name, std::span<const TRouteItem> items, bool* lossy = nullptr);

}  // namespace velmar::routes
