/*
 * Writes the link log. OpenIn picks an unused file name from the local time, creates that file
 * empty and keeps an append-only descriptor to it. Each Write stamps a line with the time of day,
 * appends it to the file and keeps the bare text in a bounded list in memory. The mutex guards the
 * list and the file writes, so Write and Lines may be called from different threads. A log whose
 * file could not be made works from memory only.
 */
#include "link/LinkLog.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <system_error>

#include "common/io/FileGateway.hpp"

namespace velmar::link {

std::string LogFileName(std::time_t t) {
    std::tm tm{};
    ::localtime_r(&t, &tm);
    char buf[64];
    // With a four-digit year the pattern gives 23 characters, well inside the 64-byte buffer.
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H.%M.%S.log", &tm);
    return buf;
}

LinkLog LinkLog::OpenIn(const std::filesystem::path& dir) {
    LinkLog log;
    std::error_code ec;
    // Errors are ignored here; a directory that cannot be made shows up as a failure to create the
    // file below.
    std::filesystem::create_directories(dir, ec);
    const std::string name = LogFileName(std::time(nullptr));
    // Two links opened within one second get "-2", "-3" ... rather than sharing or replacing a file.
    for (int n = 1; n < 100; ++n) {
        std::filesystem::path path = dir / name;
        if (n > 1) {
            // The four characters of ".log" are cut off before the counter is added, e.g. "x.log"
            // becomes "x-2.log".
            path = dir / (name.substr(0, name.size() - 4) + "-" + std::to_string(n) + ".log");
        }
        try {
            // Creating the file as new fails with file_exists when the name is taken, so a taken
            // name is detected without overwriting the older log.
            common::WriteNewFileAtomic(path, {});
        } catch (const std::system_error& e) {
            if (e.code() == std::errc::file_exists) {
                continue;
            }
            // Any other failure leaves a log with no file and an empty path.
            return log;
        }
        // O_APPEND keeps every write at the end of the file.
        log.fd_ = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
        if (log.fd_ >= 0) {
            // path_ is set only when the descriptor is open, so an empty Path() means no file;
            // that is also the result when all 99 names are taken.
            log.path_ = path;
        }
        break;
    }
    return log;
}

LinkLog::LinkLog(LinkLog&& other) noexcept
    : path_(std::move(other.path_)), fd_(other.fd_), lines_(std::move(other.lines_)) {
    // The source gives up its descriptor so only one destructor closes it; mutexes are not moved,
    // each object keeps its own.
    other.fd_ = -1;
}

LinkLog& LinkLog::operator=(LinkLog&& other) noexcept {
    if (this != &other) {
        // The descriptor held before is closed first; otherwise it would stay open with nothing
        // left to close it.
        if (fd_ >= 0) {
            ::close(fd_);
        }
        path_ = std::move(other.path_);
        fd_ = other.fd_;
        lines_ = std::move(other.lines_);
        other.fd_ = -1;
    }
    return *this;
}

LinkLog::~LinkLog() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

void LinkLog::Write(std::string_view text) {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    ::localtime_r(&t, &tm);
    char stamp[16];
    // "HH:MM:SS " is nine characters plus the terminator, inside the 16-byte buffer.
    std::strftime(stamp, sizeof stamp, "%H:%M:%S ", &tm);
    std::string line = stamp;
    line += text;
    line += '\n';
    // The line is built before locking, so only the list and the file access are serialized.
    std::lock_guard lock(mutex_);
    // A long session keeps only its recent lines in memory; the file has them all.
    if (lines_.size() >= kMemoryLines) {
        // Drops the oldest half at once: at 4096 texts the first 2048 go, and the list holds 2049
        // once the new text is added.
        lines_.erase(lines_.begin(), lines_.begin() + kMemoryLines / 2);
    }
    // Memory keeps the text without its time stamp.
    lines_.emplace_back(text);
    if (fd_ >= 0) {
        std::size_t done = 0;
        // write may take only part of the line, so the loop resumes at the first byte not yet
        // written.
        while (done < line.size()) {
            const ssize_t n = ::write(fd_, line.data() + done, line.size() - done);
            if (n <= 0) {
                // An error or a zero-byte write ends this line silently; the log never stops the
                // caller.
                break;
            }
            done += static_cast<std::size_t>(n);
        }
    }
}

std::vector<std::string> LinkLog::Lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

}  // namespace velmar::link
