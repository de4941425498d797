#pragma once

// Fixed binary records described once. A record lists its fields in their stored order in one member
//
//     template <typename Io, typename Self>
//     static constexpr void Fields(Io& io, Self& self) { io.U16(self.count); io.F64(self.scale); ... }
//
// and that one list reads (Self is the record), writes (Self is the const record) and measures it, so the
// reader and the writer of a layout cannot drift apart. Each call names the stored form; the member may be
// wider or narrower, as the old layouts need.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "common/Errors.hpp"
#include "common/io/BinaryIo.hpp"

namespace velmar::common {

// Reads the fields from bytes; a record running past them throws FormatError.
class FieldReader {
  public:
    explicit FieldReader(std::span<const std::uint8_t> bytes) : r_(bytes) {}

    template <typename T>
    void U8(T& v) {
        v = static_cast<T>(r_.U8());
    }
    template <typename T>
    void U16(T& v) {
        v = static_cast<T>(r_.U16());
    }
    template <typename T>
    void I16(T& v) {
        v = static_cast<T>(r_.I16());
    }
    template <typename T>
    void U32(T& v) {
        v = static_cast<T>(r_.U32());
    }
    template <typename T>
    void I32(T& v) {
        v = static_cast<T>(r_.I32());
    }
    void F64(double& v) { v = r_.F64(); }
    void Real48(double& v) { v = r_.Real48(); }
    template <std::size_t N>
    void Bytes(std::array<std::uint8_t, N>& v) {
        r_.ReadInto(v);
    }
    // Bytes the record leaves unused.
    void Gap(std::size_t count) { r_.Skip(count); }

    std::size_t Position() const { return r_.Position(); }

  private:
    BinaryReader r_;
};

// Writes the fields into a fixed span; a record running past it throws FormatError.
class FieldWriter {
  public:
    explicit FieldWriter(std::span<std::uint8_t> bytes) : w_(bytes) {}

    template <typename T>
    void U8(const T& v) {
        w_.U8(static_cast<std::uint8_t>(v));
    }
    template <typename T>
    void U16(const T& v) {
        w_.U16(static_cast<std::uint16_t>(v));
    }
    template <typename T>
    void I16(const T& v) {
        w_.I16(static_cast<std::int16_t>(v));
    }
    template <typename T>
    void U32(const T& v) {
        w_.U32(static_cast<std::uint32_t>(v));
    }
    template <typename T>
    void I32(const T& v) {
        w_.I32(static_cast<std::int32_t>(v));
    }
    void F64(double v) { w_.F64(v); }
    void Real48(double v) { w_.Real48(v); }
    template <std::size_t N>
    void Bytes(const std::array<std::uint8_t, N>& v) {
        w_.Bytes(v);
    }
    void Gap(std::size_t count) { w_.Zeros(count); }

    std::size_t Position() const { return w_.Position(); }

  private:
    BinaryWriter w_;
};

// Adds up the stored sizes, at compile time: static_assert(FieldListSize<Record>() == Record::kSize).
class FieldCounter {
  public:
    template <typename T>
    constexpr void U8(const T&) {
        size_ += 1;
    }
    template <typename T>
    constexpr void U16(const T&) {
        size_ += 2;
    }
    template <typename T>
    constexpr void I16(const T&) {
        size_ += 2;
    }
    template <typename T>
    constexpr void U32(const T&) {
        size_ += 4;
    }
    template <typename T>
    constexpr void I32(const T&) {
        size_ += 4;
    }
    constexpr void F64(double) { size_ += 8; }
    constexpr void Real48(double) { size_ += 6; }
    template <std::size_t N>
    constexpr void Bytes(const std::array<std::uint8_t, N>&) {
        size_ += N;
    }
    constexpr void Gap(std::size_t count) { size_ += count; }

    constexpr std::size_t Size() const { return size_; }

  private:
    std::size_t size_ = 0;
};

template <typename Record>
constexpr std::size_t FieldListSize() {
    FieldCounter counter;
    const Record record{};
    Record::Fields(counter, record);
    return counter.Size();
}

template <typename Record>
Record DecodeFields(std::span<const std::uint8_t> bytes) {
    FieldReader io(bytes);
    Record record{};
    Record::Fields(io, record);
    return record;
}

template <typename Record>
void EncodeFields(const Record& record, std::span<std::uint8_t> bytes) {
    FieldWriter io(bytes);
    Record::Fields(io, record);
}

}  // namespace velmar::common
