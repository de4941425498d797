#pragma once
// Little-endian fields of an instrument object, read so that nothing past the end is ever touched: a field
// that the bytes do not reach reads as zero (a file too short for its head gives zero values rather than an
// error, as the instruments' own software treats it).

#include <cmath>
#include <cstdint>
#include <cstring>
#include <span>

namespace velmar::import {

class ObjectBytes {
  public:
    explicit ObjectBytes(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::size_t Size() const { return bytes_.size(); }
    std::span<const std::uint8_t> All() const { return bytes_; }

    bool Has(std::uint64_t at, std::uint64_t size) const {
        return at <= bytes_.size() && size <= bytes_.size() - at;
    }

    std::uint8_t U8(std::uint64_t at) const { return Has(at, 1) ? bytes_[at] : 0; }
    std::uint16_t U16(std::uint64_t at) const {
        return Has(at, 2) ? static_cast<std::uint16_t>(bytes_[at] | (bytes_[at + 1] << 8)) : 0;
    }
    std::int16_t I16(std::uint64_t at) const { return static_cast<std::int16_t>(U16(at)); }
    std::uint32_t U32(std::uint64_t at) const {
        if (!Has(at, 4)) {
            return 0;
        }
        return static_cast<std::uint32_t>(bytes_[at]) | (static_cast<std::uint32_t>(bytes_[at + 1]) << 8) |
               (static_cast<std::uint32_t>(bytes_[at + 2]) << 16) |
               (static_cast<std::uint32_t>(bytes_[at + 3]) << 24);
    }
    std::int32_t I32(std::uint64_t at) const { return static_cast<std::int32_t>(U32(at)); }
    // Floats from a damaged object may be NaN or infinite; they are taken as 0 so that no step, scale or
    // value turns into a non-number downstream.
    double F32(std::uint64_t at) const {
        const std::uint32_t bits = U32(at);
        float f = 0;
        std::memcpy(&f, &bits, sizeof f);
        return std::isfinite(f) ? static_cast<double>(f) : 0.0;
    }
    double F64(std::uint64_t at) const {
        std::uint64_t bits = 0;
        if (Has(at, 8)) {
            for (int i = 7; i >= 0; --i) {
                bits = (bits << 8) | bytes_[at + static_cast<std::uint64_t>(i)];
            }
        }
        double d = 0;
        std::memcpy(&d, &bits, sizeof d);
        return std::isfinite(d) ? d : 0.0;
    }
    // How many whole 16-bit values the bytes hold from `at` on.
    std::uint64_t WordsFrom(std::uint64_t at) const {
        return at >= bytes_.size() ? 0 : (bytes_.size() - at) / 2;
    }

  private:
    std::span<const std::uint8_t> bytes_;
};

}  // namespace velmar::import
