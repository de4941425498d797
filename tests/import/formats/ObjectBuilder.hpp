#pragma once
// Lays out instrument objects byte by byte in the tests, from the field tables, independently of the
// readers: little-endian fields at given offsets, the buffer growing as fields are put, and the
// instruments' checksum written out here again (start 0xAAAA; rotate left by one, XOR the byte).

#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace velmar::import::test {

class ObjectBuilder {
  public:
    explicit ObjectBuilder(std::size_t size = 0) : bytes_(size, 0) {}

    ObjectBuilder& U8(std::size_t at, std::uint8_t v) {
        Grow(at + 1);
        bytes_[at] = v;
        return *this;
    }
    ObjectBuilder& U16(std::size_t at, std::uint16_t v) {
        U8(at, static_cast<std::uint8_t>(v));
        return U8(at + 1, static_cast<std::uint8_t>(v >> 8));
    }
    ObjectBuilder& I16(std::size_t at, std::int16_t v) { return U16(at, static_cast<std::uint16_t>(v)); }
    ObjectBuilder& U32(std::size_t at, std::uint32_t v) {
        U16(at, static_cast<std::uint16_t>(v));
        return U16(at + 2, static_cast<std::uint16_t>(v >> 16));
    }
    ObjectBuilder& I32(std::size_t at, std::int32_t v) { return U32(at, static_cast<std::uint32_t>(v)); }
    ObjectBuilder& F32(std::size_t at, float v) {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &v, 4);
        return U32(at, bits);
    }
    ObjectBuilder& F64(std::size_t at, double v) {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &v, 8);
        U32(at, static_cast<std::uint32_t>(bits));
        return U32(at + 4, static_cast<std::uint32_t>(bits >> 32));
    }
    ObjectBuilder& Words(std::size_t at, const std::vector<std::int16_t>& words) {
        for (std::size_t i = 0; i < words.size(); ++i) {
            I16(at + 2 * i, words[i]);
        }
        return *this;
    }

    static std::uint16_t Sum(std::span<const std::uint8_t> bytes) {
        std::uint16_t v = 0xAAAA;
        for (std::uint8_t b : bytes) {
            v = static_cast<std::uint16_t>(((v << 1) | (v >> 15)) ^ b);
        }
        return v;
    }
    // The checksum of [from, from + length) stored at `at` (inside or outside the range; inside, the field
    // counts as 0 while summing).
    ObjectBuilder& Checksum(std::size_t from, std::size_t length, std::size_t at) {
        Grow(from + length);
        U16(at, 0);
        return U16(at, Sum(std::span(bytes_).subspan(from, length)));
    }

    void Resize(std::size_t size) { bytes_.resize(size); }
    std::vector<std::uint8_t>& Bytes() { return bytes_; }
    std::span<const std::uint8_t> Span() const { return bytes_; }

  private:
    void Grow(std::size_t size) {
        if (bytes_.size() < size) {
            bytes_.resize(size, 0);
        }
    }
    std::vector<std::uint8_t> bytes_;
};

}  // namespace velmar::import::test
