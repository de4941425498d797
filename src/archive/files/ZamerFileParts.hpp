#pragma once
// What the two halves of TZamerFile's implementation share: the texts of its failures, the scopes that close
// what an operation opened, and small helpers. Only ZamerFile.cpp and ZamerFileData.cpp include it.

#include <cstdint>
#include <filesystem>
#include <limits>
#include <span>

#include "archive/files/ZamerFile.hpp"

namespace velmar::archive::zamer {

// Why an operation failed. The message names the file and, where the system gave one, the reason, so that
// whoever shows it (a message box, an import summary, a command line) tells the user what to fix.
enum Failure {
    kNoFile,
    kWrongVersion,
    kDamaged,
    kCantCreate,
    kCantOpen,
    kReadOnly,
    kCantRead,
    kCantWrite,
    kNotRead,
    kTooLarge,
    kNoFreeName,
};

// Raises EFailOpenFile with the user's text of `failure` for `path`; `error` is the errno of the call that
// failed (0 when there was none: a read that came back short, a value out of range).
[[noreturn]] void Fail(Failure failure, const std::filesystem::path& path, int error = 0);

// The name a message gives a file: the target of one still being built under its hidden name.
const std::filesystem::path& ShownPath(const common::PendingNewFile* pending,
                                       const std::filesystem::path& path);

template <typename T>
std::span<std::uint8_t> WritableBytes(std::span<T> values) {
    return {reinterpret_cast<std::uint8_t*>(values.data()), values.size_bytes()};
}

template <typename T>
std::span<const std::uint8_t> Bytes(std::span<const T> values) {
    return {reinterpret_cast<const std::uint8_t*>(values.data()), values.size_bytes()};
}

// Closes what an operation opened, on every way out.
class ReadScope {
  public:
    explicit ReadScope(TZamerFile& file) : file_(file) { file_.OpenRead(); }
    ~ReadScope() { file_.CloseFile(); }
    ReadScope(const ReadScope&) = delete;
    ReadScope& operator=(const ReadScope&) = delete;

  private:
    TZamerFile& file_;
};

class WriteScope {
  public:
    explicit WriteScope(TZamerFile& file) : file_(file) { file_.OpenWrite(); }
    ~WriteScope() { file_.CloseFile(); }
    WriteScope(const WriteScope&) = delete;
    WriteScope& operator=(const WriteScope&) = delete;

  private:
    TZamerFile& file_;
};

inline bool ValidId(int id) {
    return id != 0 && id >= std::numeric_limits<std::int16_t>::min() &&
           id <= std::numeric_limits<std::int16_t>::max();
}

}  // namespace velmar::archive::zamer
