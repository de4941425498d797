#include "common/io/FileGateway.hpp"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <optional>
#include <system_error>
#include <utility>

#include "common/StringTable.hpp"
#include "common/TextIds.hpp"
#include "common/io/FileError.hpp"

#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)
#endif

namespace velmar::common {

namespace {

namespace fs = std::filesystem;

// The code stays for callers that decide by it; the text, naming the file and the reason, is for the user.
[[noreturn]] void ThrowErrno(int error, int textId, const fs::path& path) {
    throw FileError(std::error_code(error, std::generic_category()),
                    FileErrorText(textId, path.string(), error));
}

// Closes the descriptor on every path out of a scope.
class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    int Get() const { return fd_; }
    // Returns the errno of a failed close, 0 on success.
    int Close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0 ? 0 : errno;
    }

  private:
    int fd_;
};

fs::path DirectoryOf(const fs::path& path) {
    fs::path dir = path.parent_path();
    return dir.empty() ? fs::path(".") : dir;
}

std::string RandomSuffix() {
    static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    unsigned char raw[6] = {};
    if (::getrandom(raw, sizeof raw, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof raw)) {
        // Only uniqueness matters here; O_EXCL catches a clash and the caller retries.
        static unsigned counter = 0;
        const unsigned long mix = static_cast<unsigned long>(::getpid()) * 2654435761UL + ++counter;
        for (std::size_t i = 0; i < sizeof raw; ++i) {
            raw[i] = static_cast<unsigned char>(mix >> (i * 5));
        }
    }
    std::string suffix;
    for (unsigned char r : raw) {
        suffix.push_back(kAlphabet[r % (sizeof kAlphabet - 1)]);
    }
    return suffix;
}

// Keeps the temporary name within NAME_MAX however long the target's name is.
std::string TemporaryStem(const fs::path& path) {
    std::string name = path.filename().string();
    constexpr std::size_t kMaxStem = 200;
    if (name.size() > kMaxStem) {
        std::size_t cut = kMaxStem;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) {
            --cut;  // do not split a UTF-8 character
        }
        name.resize(cut);
    }
    return name;
}

void SyncDirectory(const fs::path& path) {
    const fs::path dir = DirectoryOf(path);
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        ThrowErrno(errno, text::kCantFlushDirectory, path);
    }
    FileDescriptor directory(fd);
    // Some file systems cannot sync a directory at all; the rename itself has then done what can be done.
    if (::fsync(directory.Get()) != 0 && errno != EINVAL && errno != EROFS) {
        ThrowErrno(errno, text::kCantFlushDirectory, path);
    }
}

// The file a write to `path` must replace: the target of a symbolic link, so that the link itself survives.
fs::path ResolveTarget(const fs::path& path) {
    std::error_code ec;
    if (fs::is_symlink(fs::symlink_status(path, ec))) {
        fs::path target = fs::read_symlink(path, ec);
        if (!ec) {
            return target.is_absolute() ? target : DirectoryOf(path) / target;
        }
    }
    return path;
}

// Takes the non-blocking flag off a handle; false when it was not set or cannot be taken off.
bool MakeBlocking(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && (flags & O_NONBLOCK) != 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

bool IsMissingError(int error) {
    return error == ENOENT || error == ENOTDIR || error == ELOOP || error == ENAMETOOLONG;
}

std::error_code ErrorOf(int error) {
    return std::error_code(error, std::generic_category());
}

int ReadFailure(FileReadStatus status) {
    switch (status) {
        case FileReadStatus::kMissing:
            return text::kCantOpenFile;
        case FileReadStatus::kNotRegular:
            return text::kNotRegularFile;
        case FileReadStatus::kTooLarge:
            return text::kFileTooLarge;
        case FileReadStatus::kRead:
        case FileReadStatus::kFailed:
            break;
    }
    return text::kCantReadFile;
}

}  // namespace

// ---- reading ----

std::int64_t ReadUpTo(int fd, std::uint64_t offset, std::span<std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n =
            ::pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // A handle opened without waiting keeps its non-blocking flag, which reads of a regular file ignore.
        // A file system that honours it gets a handle that waits, once, rather than a failed read.
        if (n < 0 && errno == EAGAIN && MakeBlocking(fd)) {
            continue;
        }
        if (n < 0) {
            return -1;
        }
        if (n == 0) {
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    return static_cast<std::int64_t>(done);
}

RegularFile RegularFile::Open(const fs::path& path) {
    return OpenAt(AT_FDCWD, path.c_str());
}

RegularFile RegularFile::OpenAt(int directoryFd, const char* name) {
    RegularFile file;
    // Opened without waiting, so that a FIFO or a device under the name is turned away by the type check
    // below instead of stalling the reader.
    int fd = ::openat(directoryFd, name, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0 && errno == EWOULDBLOCK) {
        // Someone holds a lease on the file, so it is a regular one: wait for the lease as any reader does.
        fd = ::openat(directoryFd, name, O_RDONLY | O_CLOEXEC | O_NOCTTY);
    }
    if (fd < 0) {
        const int error = errno;
        file.status_ = IsMissingError(error) ? FileReadStatus::kMissing : FileReadStatus::kFailed;
        file.error_ = ErrorOf(error);
        return file;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        file.error_ = ErrorOf(errno);
        ::close(fd);
        return file;
    }
    if (!S_ISREG(info.st_mode)) {
        file.status_ = FileReadStatus::kNotRegular;
        file.error_ = ErrorOf(S_ISDIR(info.st_mode) ? EISDIR : EINVAL);
        ::close(fd);
        return file;
    }
    file.fd_ = fd;
    file.status_ = FileReadStatus::kRead;
    file.size_ = static_cast<std::uint64_t>(info.st_size);
    file.ownerWritable_ = (info.st_mode & S_IWUSR) != 0;
    return file;
}

RegularFile::RegularFile(RegularFile&& other) noexcept {
    *this = std::move(other);
}

RegularFile& RegularFile::operator=(RegularFile&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = std::exchange(other.fd_, -1);
        status_ = other.status_;
        error_ = other.error_;
        size_ = other.size_;
        ownerWritable_ = other.ownerWritable_;
    }
    return *this;
}

RegularFile::~RegularFile() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

int RegularFile::Release() {
    return std::exchange(fd_, -1);
}

std::optional<std::string> RegularFile::ReadPrefix(std::size_t limit) const {
    if (fd_ < 0) {
        return std::nullopt;
    }
    // The buffer follows what is there: one byte beyond the size seen at opening shows a file that grew,
    // and a page of text never costs a buffer of the largest size allowed.
    constexpr std::size_t kStep = 64 * 1024;
    std::string bytes;
    std::size_t have = 0;
    std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(limit, size_ + 1));
    while (want > have) {
        bytes.resize(want);
        const std::int64_t n =
            ReadUpTo(fd_, have, std::span(reinterpret_cast<std::uint8_t*>(bytes.data()) + have, want - have));
        if (n < 0) {
            return std::nullopt;
        }
        have += static_cast<std::size_t>(n);
        if (have < want) {
            break;  // the end of the file
        }
        want = have + std::min(kStep, limit - have);
    }
    bytes.resize(have);
    return bytes;
}

FileContent RegularFile::ReadWhole(std::size_t limit) const {
    FileContent content;
    if (fd_ < 0) {
        content.status = status_ == FileReadStatus::kRead ? FileReadStatus::kFailed : status_;
        content.error = error_;
        return content;
    }
    if (size_ > limit || limit == std::numeric_limits<std::size_t>::max()) {
        content.status = FileReadStatus::kTooLarge;
        content.error = ErrorOf(EFBIG);
        return content;
    }
    std::optional<std::string> bytes = ReadPrefix(limit + 1);
    if (!bytes) {
        content.error = ErrorOf(errno);
        return content;
    }
    if (bytes->size() > limit) {
        content.status = FileReadStatus::kTooLarge;
        content.error = ErrorOf(EFBIG);
        return content;
    }
    content.status = FileReadStatus::kRead;
    content.bytes = std::move(*bytes);
    return content;
}

FileContent ReadBoundedFile(const fs::path& path, std::size_t limit) {
    return RegularFile::Open(path).ReadWhole(limit);
}

FileContent ReadBoundedInput(const fs::path& path, std::size_t limit) {
    struct stat named {};
    if (::stat(path.c_str(), &named) != 0 || !(S_ISFIFO(named.st_mode) || S_ISCHR(named.st_mode))) {
        return ReadBoundedFile(path, limit);
    }
    FileContent content;
    // Opened so that it waits: a FIFO opened without waiting and read before its writer came would look
    // empty. A name swapped for something else meanwhile is checked again on the handle.
    const int opened = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (opened < 0) {
        const int error = errno;
        content.status = IsMissingError(error) ? FileReadStatus::kMissing : FileReadStatus::kFailed;
        content.error = ErrorOf(error);
        return content;
    }
    FileDescriptor fd(opened);
    struct stat info {};
    if (::fstat(fd.Get(), &info) != 0) {
        content.error = ErrorOf(errno);
        return content;
    }
    if (!S_ISFIFO(info.st_mode) && !S_ISCHR(info.st_mode) && !S_ISREG(info.st_mode)) {
        content.status = FileReadStatus::kNotRegular;
        content.error = ErrorOf(S_ISDIR(info.st_mode) ? EISDIR : EINVAL);
        return content;
    }
    // A stream tells its length only by ending, so the buffer grows as the bytes come, and one byte beyond
    // the limit is enough to refuse it: an endless device is not read on.
    constexpr std::size_t kStep = 64 * 1024;
    std::string bytes;
    std::size_t have = 0;
    for (;;) {
        const std::size_t room = limit - have;
        const std::size_t want = room >= kStep ? kStep : room + 1;
        bytes.resize(have + want);
        const ssize_t n = ::read(fd.Get(), bytes.data() + have, want);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            content.error = ErrorOf(errno);
            return content;
        }
        if (n == 0) {
            break;
        }
        have += static_cast<std::size_t>(n);
        if (have > limit) {
            content.status = FileReadStatus::kTooLarge;
            content.error = ErrorOf(EFBIG);
            return content;
        }
    }
    bytes.resize(have);
    content.status = FileReadStatus::kRead;
    content.bytes = std::move(bytes);
    return content;
}

std::string ReadWholeFile(const fs::path& path) {
    FileContent content = ReadBoundedFile(path, kMaxWholeFileSize);
    if (!content.Ok()) {
        throw FileError(content.error, FormatText(ReadFailure(content.status),
                                                  {path.string(), ErrorCodeText(content.error)}));
    }
    return std::move(content.bytes);
}

// ---- new files ----

PendingNewFile::PendingNewFile(fs::path target) : target_(std::move(target)) {
    const fs::path dir = DirectoryOf(target_);
    const std::string stem = TemporaryStem(target_);
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        fs::path candidate = dir / ("." + stem + ".tmp-" + RandomSuffix());
        fd_ = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ >= 0) {
            hidden_ = std::move(candidate);
        } else if (errno != EEXIST) {
            ThrowErrno(errno, text::kCantCreateTemporary, target_);
        }
    }
    if (fd_ < 0) {
        ThrowErrno(EEXIST, text::kCantCreateTemporary, target_);
    }
}

PendingNewFile::PendingNewFile(PendingNewFile&& other) noexcept {
    *this = std::move(other);
}

PendingNewFile& PendingNewFile::operator=(PendingNewFile&& other) noexcept {
    if (this != &other) {
        Discard();
        target_ = std::move(other.target_);
        hidden_ = std::exchange(other.hidden_, {});
        fd_ = std::exchange(other.fd_, -1);
        published_ = std::exchange(other.published_, false);
    }
    return *this;
}

PendingNewFile::~PendingNewFile() {
    Discard();
}

void PendingNewFile::Discard() noexcept {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!published_ && !hidden_.empty()) {
        ::unlink(hidden_.c_str());
    }
    hidden_.clear();
}

void PendingNewFile::Write(std::string_view bytes) {
    if (fd_ < 0) {
        ThrowErrno(EBADF, text::kCantWriteFile, target_);
    }
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd_, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            ThrowErrno(errno, text::kCantWriteFile, target_);
        }
        written += static_cast<std::size_t>(n);
    }
}

void PendingNewFile::Flush(const fs::path& target) {
    // Whatever wrote the content, through this handle or another, reaches the disk before the name does.
    const int error = fd_ < 0 ? EBADF : ::fsync(fd_) == 0 ? 0 : errno;
    if (error != 0) {
        Discard();
        ThrowErrno(error, text::kCantFlushFile, target);
    }
}

bool PendingNewFile::TryPublish(const fs::path& target) {
    Flush(target);
    const char* from = hidden_.c_str();
    if (::syscall(SYS_renameat2, AT_FDCWD, from, AT_FDCWD, target.c_str(), RENAME_NOREPLACE) != 0) {
        const int error = errno;
        if (error == EEXIST) {
            return false;
        }
        if (error != EINVAL && error != ENOSYS) {
            Discard();
            ThrowErrno(error, text::kCantCreateFile, target);
        }
        // The kernel or the file system has no exclusive rename; a hard link is just as exclusive.
        if (::link(from, target.c_str()) != 0) {
            const int linkError = errno;
            if (linkError == EEXIST) {
                return false;
            }
            Discard();
            ThrowErrno(linkError, text::kCantCreateFile, target);
        }
        ::unlink(from);
    }
    published_ = true;
    Discard();
    SyncDirectory(target);
    return true;
}

void PendingNewFile::Publish() {
    if (!TryPublish(target_)) {
        Discard();
        ThrowErrno(EEXIST, text::kNotReplacingExisting, target_);
    }
}

void PendingNewFile::Replace(const fs::path& target) {
    Flush(target);
    if (::rename(hidden_.c_str(), target.c_str()) != 0) {
        const int error = errno;
        Discard();
        ThrowErrno(error, text::kCantReplaceFile, target);
    }
    published_ = true;
    Discard();
    SyncDirectory(target);
}

void WriteNewFileAtomic(const fs::path& path, std::string_view bytes) {
    PendingNewFile file(path);
    file.Write(bytes);
    file.Publish();
}

// ---- replacing ----

void ReplaceFileAtomic(const fs::path& path, std::string_view bytes) {
    fs::path target = path;
    // A chain of links is followed a bounded number of steps; a loop ends in the rename failing on a link.
    for (int depth = 0; depth < 40; ++depth) {
        fs::path next = ResolveTarget(target);
        if (next == target) {
            break;
        }
        target = std::move(next);
    }

    std::optional<struct stat> keep;
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            ThrowErrno(EISDIR, text::kCantReplaceFile, path);
        }
        if (S_ISREG(st.st_mode)) {
            if ((st.st_mode & S_IWUSR) == 0) {
                ThrowErrno(EACCES, text::kReadOnlyNotReplaced, path);
            }
            keep = st;
        }
    } else if (errno != ENOENT) {
        ThrowErrno(errno, text::kCantReplaceFile, path);
    }

    PendingNewFile file(target);
    file.Write(bytes);
    if (keep) {
        if (::fchmod(file.fd_, keep->st_mode & 07777) != 0) {
            ThrowErrno(errno, text::kCantSetPermissions, path);
        }
        if (::geteuid() == 0 && (keep->st_uid != 0 || keep->st_gid != 0)) {
            // Best effort: a file system without owners (FAT, some network mounts) must not stop the write.
            [[maybe_unused]] const int ignored = ::fchown(file.fd_, keep->st_uid, keep->st_gid);
        }
    }
    file.Replace(target);
}

}  // namespace velmar::common
