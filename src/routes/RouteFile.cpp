/*
 * Reads, parses and writes route files, and tells whether one may be changed. A read goes from the
 * path to its bytes (bounded in size, or just the header prefix), then to ParseRouteHeader, which
 * checks the signature and decodes the name, then to ParseRouteFile, which cuts the rest into
 * whole records through DecodeRouteItem and raises the levels of old files. Writing builds the
 * same layout with the current signature and leaves it to the caller to put the bytes on disk.
 * Each read failure raised here is a RouteFileError that carries its problem kind.
 */
#include "routes/RouteFile.hpp"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <system_error>

#include "common/io/FileGateway.hpp"
#include "common/io/Paths.hpp"

namespace velmar::routes {

namespace {

// Views the text's bytes without copying; the view lasts only as long as the text.
std::span<const std::uint8_t> AsBytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

bool RouteFileWritable(const std::filesystem::path& path) {
    std::error_code ec;
    // A path that does not exist yet, or whose existence cannot be checked, counts as writable;
    // the error code keeps exists from throwing.
    if (path.empty() || !std::filesystem::exists(path, ec)) {
        return true;
    }
    if (common::IsReadOnly(path)) {
        return false;
    }
    // The permission bits say nothing of the immutable and append-only flags, which even the owner cannot
    // pass; a file system without flags answers with an error and holds none.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    // A file that cannot be opened has no flags to ask for, so only the permission test above
    // decides.
    if (fd < 0) {
        return true;
    }
    int flags = 0;
    const bool known = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    ::close(fd);
    // An ioctl error is taken as no flags set.
    return !(known && (flags & (FS_IMMUTABLE_FL | FS_APPEND_FL)) != 0);
}

std::uint8_t RaiseOldLevel(std::uint8_t level) {
    // Example: 4 stays 4, 5 becomes 7, and 254 and 255 both become 255, because the int sum is
    // clamped to the byte's range.
    if (level <= 4) {
        return level;
    }
    return static_cast<std::uint8_t>(std::min(level + 2, 255));
}

RouteHeader ParseRouteHeader(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < kRouteHeaderSize) {
        throw RouteFileError(RouteFileProblem::kShortHeader, "Ops !");
    }
    // All six signature bytes are compared, the zero byte included; anything other than the two
    // signatures is rejected.
    const std::string_view signature(reinterpret_cast<const char*>(bytes.data()), kRouteSignature.size());
    RouteHeader header;
    if (signature == kOldRouteSignature) {
        header.oldLevels = true;
    } else if (signature != kRouteSignature) {
        throw RouteFileError(RouteFileProblem::kBadSignature, "Ops ! Invalid route signature !");
    }
    // The name field follows the signature directly; the header is the signature plus one short
    // string.
    header.name = DecodeShortString(bytes.subspan(kRouteSignature.size(), kShortStringSize));
    return header;
}

RouteFileContent ParseRouteFile(std::span<const std::uint8_t> bytes) {
    RouteFileContent content;
    content.header = ParseRouteHeader(bytes);
    std::span<const std::uint8_t> records = bytes.subspan(kRouteHeaderSize);
    content.items.reserve(records.size() / kRouteItemSize);
    // Example: a file of 67 + 2 × 406 + 100 bytes gives two records and an ignoredTail of 100.
    while (records.size() >= kRouteItemSize) {
        TRouteItem item = DecodeRouteItem(records.first(kRouteItemSize));
        if (content.header.oldLevels) {
            item.level = RaiseOldLevel(item.level);
        }
        content.items.push_back(std::move(item));
        records = records.subspan(kRouteItemSize);
    }
    content.ignoredTail = records.size();
    return content;
}

RouteHeader ReadRouteHeader(const std::filesystem::path& path) {
    common::RegularFile file = common::RegularFile::Open(path);
    if (!file.IsOpen()) {
        throw RouteFileError(RouteFileProblem::kUnreadable, "Ops !");
    }
    // Only the header's bytes are read, which is enough to list a route without its records.
    const std::optional<std::string> prefix = file.ReadPrefix(kRouteHeaderSize);
    if (!prefix) {
        throw RouteFileError(RouteFileProblem::kUnreadable, "Ops !");
    }
    return ParseRouteHeader(AsBytes(*prefix));
}

RouteFileContent ReadRouteFile(const std::filesystem::path& path) {
    // A file larger than kMaxRouteFileSize fails the same way as an unreadable one.
    const common::FileContent file = common::ReadBoundedFile(path, kMaxRouteFileSize);
    if (!file.Ok()) {
        throw RouteFileError(RouteFileProblem::kUnreadable, "Ops !");
    }
    return ParseRouteFile(AsBytes(file.bytes));
}

std::string EncodeRouteFile(std::string_view name, std::span<const TRouteItem> items, bool* lossy) {
    std::string bytes;
    bytes.reserve(kRouteHeaderSize + items.size() * kRouteItemSize);
    // The current signature is always written, so an old file whose levels were raised on reading
    // is saved in the new numbering.
    bytes.append(kRouteSignature);
    // lossy is shared: any text in the header or in any record that cp1251 cannot hold sets it.
    const auto header = EncodeShortString(name, lossy);
    bytes.append(reinterpret_cast<const char*>(header.data()), header.size());
    for (const TRouteItem& item : items) {
        const auto record = EncodeRouteItem(item, lossy);
        bytes.append(reinterpret_cast<const char*>(record.data()), record.size());
    }
    return bytes;
}

}  // namespace velmar::routes
