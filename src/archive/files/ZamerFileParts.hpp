#pragma once
// What the two halves of TZamerFile's implementation share: the texts of its failures, the scopes that close
// what an operation opened, and small helpers. Only ZamerFile.cpp and ZamerFileData.cpp include it.

#include <cstdint>
#include <limits>
#include <span>

#include "archive/files/ZamerFile.hpp"

namespace velmar::archive::zamer {

inline constexpr char kNoFile[] = "No file";
inline constexpr char kWrongVersion[] = "Wrong file version";
inline constexpr char kDamaged[] = "Damaged file";
inline constexpr char kCantCreate[] = "Can't create a file";
inline constexpr char kCantOpen[] = "Can't open a file";
inline constexpr char kReadOnly[] = "Can't open for write \"read only\" file";
inline constexpr char kCantRead[] = "Can't read a file";
inline constexpr char kCantWrite[] = "Can't write a file";
inline constexpr char kNotRead[] = "Block was not read";
inline constexpr char kTooLarge[] = "File too large";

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
