#pragma once
// The link log: one file per opened link, named after the moment it was opened ("yyyy-mm-dd hh.mm.ss.log"),
// in the log folder of the program's base directory. Every line is the time of day, a space and the text.
// Lines are written at once, so that the log of a transfer that ended badly is complete up to its end.
// A log that cannot be written never stops a transfer.

#include <ctime>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace velmar::link {

class LinkLog {
  public:
    // A log that keeps its lines in memory only (tests, batch use without a base directory).
    LinkLog() = default;
    // Opens a new file in `dir` (created when missing) named after the local time now.
    static LinkLog OpenIn(const std::filesystem::path& dir);

    LinkLog(LinkLog&& other) noexcept;
    LinkLog& operator=(LinkLog&& other) noexcept;
    ~LinkLog();

    void Write(std::string_view text);

    const std::filesystem::path& Path() const { return path_; }
    // The recent texts written (without the time), for tests and the window that shows the log.
    std::vector<std::string> Lines() const;

  private:
    static constexpr std::size_t kMemoryLines = 4096;

    std::filesystem::path path_;
    int fd_ = -1;
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

// The file name of a log opened at the local time `t`.
std::string LogFileName(std::time_t t);

}  // namespace velmar::link
