#pragma once

// The one way files are read and created.
//
// Reading: a file is opened without waiting and checked on the opened handle to be a regular file, so that a
// FIFO, a device or a directory under an expected name is turned away at once instead of stalling the
// program, and a file larger than its reader allows is refused before it is read.
//
// Creating: a new file is built under a hidden name in its target directory (a leading "." keeps every
// archive scan away from it), flushed to disk, and only then given its name, never replacing anything that
// has taken the name meanwhile. A file that is never published leaves nothing behind.
//
// Replacing: ReplaceFileAtomic builds the new content the same way and renames it over the old file, so a
// crash or a full disk leaves either the old file or the new one, never a mix.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>

namespace velmar::common {

enum class FileReadStatus {
    kRead,
    kMissing,     // no such file (or a path that cannot name one)
    kNotRegular,  // a directory, FIFO, device or socket
    kTooLarge,    // larger than the reader's limit
    kFailed,      // could not be opened or read for another reason
};

struct FileContent {
    FileReadStatus status = FileReadStatus::kFailed;
    std::error_code error;  // the system's reason when status is not kRead
    std::string bytes;

    bool Ok() const { return status == FileReadStatus::kRead; }
};

// Reads a regular file whole when it holds at most `limit` bytes. Never blocks on what is not a regular
// file. A file that grows past the limit while it is read is refused as well.
FileContent ReadBoundedFile(const std::filesystem::path& path, std::size_t limit);

// Reads what the user named as input: a regular file as ReadBoundedFile does, and a FIFO or a character
// device (a pipe given as /dev/stdin, a shell's process substitution) as a stream up to its end, which waits
// for the writer as any reader of a pipe does. More than `limit` bytes is kTooLarge, whatever the kind.
// Anything else (a directory, a socket) is kNotRegular. Only for a path the user typed: a file the program
// looks for by name goes through ReadBoundedFile, which never waits.
FileContent ReadBoundedInput(const std::filesystem::path& path, std::size_t limit);

// Reads from `offset` until `bytes` is full or the file ends: the number of bytes read, or -1 on an error.
// A handle that still carries O_NONBLOCK is made blocking the first time a read would wait.
std::int64_t ReadUpTo(int fd, std::uint64_t offset, std::span<std::uint8_t> bytes);

// An opened regular file, for the parsers that read in steps. Open never throws: Status() says what
// happened, and only a kRead file holds a descriptor.
class RegularFile {
  public:
    static RegularFile Open(const std::filesystem::path& path);
    // As Open, for `name` in the directory held open as `directoryFd` (a relative name) or any path with
    // AT_FDCWD: whoever reads every file of a large directory spares the walk along the whole path each time.
    static RegularFile OpenAt(int directoryFd, const char* name);

    RegularFile(RegularFile&& other) noexcept;
    RegularFile& operator=(RegularFile&& other) noexcept;
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;
    ~RegularFile();

    FileReadStatus Status() const { return status_; }
    std::error_code Error() const { return error_; }
    bool IsOpen() const { return fd_ >= 0; }
    int Descriptor() const { return fd_; }
    // Size and owner-write bit as seen when it was opened.
    std::uint64_t Size() const { return size_; }
    bool OwnerWritable() const { return ownerWritable_; }

    // Up to `limit` bytes from the start; empty optional when the read fails.
    std::optional<std::string> ReadPrefix(std::size_t limit) const;
    // The whole file when it holds at most `limit` bytes.
    FileContent ReadWhole(std::size_t limit) const;

    // Hands the descriptor over to the caller, who closes it.
    int Release();

  private:
    RegularFile() = default;

    int fd_ = -1;
    FileReadStatus status_ = FileReadStatus::kFailed;
    std::error_code error_;
    std::uint64_t size_ = 0;
    bool ownerWritable_ = false;
};

// Every std::system_error thrown here is a FileError: its what() is the user's sentence naming the file and
// the reason, its code() what the system said.
//
// A new file in the making. The content is built under a hidden name beside the target (".NAME.tmp-XXXXXX",
// with the mode the process gives a new file), then published under the target's name without replacing
// anything. Destroyed unpublished, it removes the hidden file.
class PendingNewFile {
  public:
    // Creates the hidden file. Throws std::system_error naming `target` when it cannot.
    explicit PendingNewFile(std::filesystem::path target);

    PendingNewFile(PendingNewFile&& other) noexcept;
    PendingNewFile& operator=(PendingNewFile&& other) noexcept;
    PendingNewFile(const PendingNewFile&) = delete;
    PendingNewFile& operator=(const PendingNewFile&) = delete;
    ~PendingNewFile();

    const std::filesystem::path& Target() const { return target_; }
    // Where the content is built; others may open it by this name until it is published.
    const std::filesystem::path& HiddenPath() const { return hidden_; }
    bool IsPublished() const { return published_; }

    // Appends to the content. Throws std::system_error naming the target.
    void Write(std::string_view bytes);

    // Flushes the content and gives it the name `target` (in the same directory) unless that name is taken
    // by anything, a dangling link included. False when it is taken: nothing else changed, and the file
    // stays pending for another name. Other failures throw std::system_error naming `target` and remove
    // the hidden file.
    bool TryPublish(const std::filesystem::path& target);
    // TryPublish(Target()), a taken name throwing errc::file_exists; on every failure the hidden file goes.
    void Publish();
    // Flushes the content and renames it over `target`, replacing what is there. Throws std::system_error
    // naming `target` and removes the hidden file on failure.
    void Replace(const std::filesystem::path& target);

  private:
    friend void ReplaceFileAtomic(const std::filesystem::path& path, std::string_view bytes);

    void Flush(const std::filesystem::path& target);
    void Discard() noexcept;

    std::filesystem::path target_;
    std::filesystem::path hidden_;
    int fd_ = -1;
    bool published_ = false;
};

// Writes `bytes` as the whole content of `path`, replacing the file if it exists. A replaced file keeps its
// permission bits (and its owner when running as root); a symbolic link is followed and its target replaced,
// so the link survives. A file whose owner-write bit is clear counts as read-only and is not replaced
// (errc::permission_denied), even for root.
// Throws std::system_error naming the path on failure; the original file and the directory are then as
// before.
void ReplaceFileAtomic(const std::filesystem::path& path, std::string_view bytes);

// Writes `bytes` as a new file `path` through a PendingNewFile. Never replaces anything: when the name is
// taken (by a file, a directory or a link) it throws std::system_error with errc::file_exists and leaves
// everything as it was. Other failures throw std::system_error naming the path. No hidden file is left
// behind in either case.
void WriteNewFileAtomic(const std::filesystem::path& path, std::string_view bytes);

// The largest file ReadWholeFile reads.
inline constexpr std::size_t kMaxWholeFileSize = std::size_t{1} << 30;

// Reads a whole regular file of at most kMaxWholeFileSize bytes. Throws std::system_error naming the path
// when it cannot be opened or read, is no regular file or is larger.
std::string ReadWholeFile(const std::filesystem::path& path);

}  // namespace velmar::common
