/*
 * Converts between doubles and the six-byte real by moving the sign, exponent and mantissa as bit
 * fields, with no floating-point arithmetic. Widening rebiases the exponent and shifts the 39
 * mantissa bits to the top of the double's 52. Narrowing drops the low 13 bits, rounds, and hands
 * the fields to Store, whose byte layout Real48ToDouble reads back. RoundToReal48 chains the two.
 */
#include "common/codec/Real48.hpp"

#include <bit>

namespace velmar::common {

namespace {

constexpr int kMantissaBits = 39;
constexpr int kDroppedBits = 52 - kMantissaBits;  // double mantissa bits that do not fit
constexpr std::uint64_t kMantissaMask = (std::uint64_t{1} << kMantissaBits) - 1;
// Real48 exponent e and double biased exponent b describe the same power of two when b = e - 129 + 1023.
constexpr int kExponentShift = 1023 - 129;

// The mantissa must fit in 39 bits, because bit 39 would land on bit 7 of byte 5, which holds the
// sign.
void Store(std::uint8_t* six, unsigned exponent, std::uint64_t mantissa, bool negative) noexcept {
    six[0] = static_cast<std::uint8_t>(exponent);
    for (int i = 1; i <= 5; ++i) {
        six[i] = static_cast<std::uint8_t>(mantissa >> (8 * (i - 1)));
    }
    if (negative) {
        six[5] |= 0x80;
    }
}

void StoreZero(std::uint8_t* six) noexcept {
    Store(six, 0, 0, false);
}

void StoreLargest(std::uint8_t* six, bool negative) noexcept {
    Store(six, 255, kMantissaMask, negative);
}

}  // namespace

double Real48ToDouble(const std::uint8_t* six) noexcept {
    const unsigned exponent = six[0];
    if (exponent == 0) {
        // The mantissa and sign bytes of a zero are not always clean in old files; zero is zero.
        return 0.0;
    }
    std::uint64_t mantissa = 0;
    for (int i = 5; i >= 1; --i) {
        mantissa = (mantissa << 8) | six[i];
    }
    // Bit 39 of the 40 assembled bits is the sign, and the other 39 go to the top of the double's
    // fraction. exponent + 894 lies between 895 and 1149, always a normal double: bytes 81 00 00
    // 00 00 00 (hex) give exponent 1023, which is 1.0.
    const bool negative = (mantissa >> (kMantissaBits)) & 1;
    mantissa &= kMantissaMask;
    const std::uint64_t bits = (std::uint64_t{negative} << 63) |
                               (std::uint64_t{exponent + kExponentShift} << 52) | (mantissa << kDroppedBits);
    return std::bit_cast<double>(bits);
}

double Real48ToDouble(const Real48Bytes& six) noexcept {
    return Real48ToDouble(six.data());
}

void DoubleToReal48(double v, std::uint8_t* six) noexcept {
    const auto bits = std::bit_cast<std::uint64_t>(v);
    const bool negative = (bits >> 63) != 0;
    const int biased = static_cast<int>((bits >> 52) & 0x7FF);
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);

    if (biased == 0x7FF) {
        if (fraction != 0) {
            StoreZero(six);  // NaN
        } else {
            StoreLargest(six, negative);
        }
        return;
    }
    if (biased == 0) {
        StoreZero(six);  // zero and subnormals, all far below 2^-128
        return;
    }

    int exponent = biased - kExponentShift;
    std::uint64_t mantissa = fraction >> kDroppedBits;
    const std::uint64_t dropped = fraction & ((std::uint64_t{1} << kDroppedBits) - 1);
    // kHalf is 4096, half the range of the 13 dropped bits. Anything above it rounds up, and a
    // value exactly at it rounds up only when the kept mantissa is odd.
    constexpr std::uint64_t kHalf = std::uint64_t{1} << (kDroppedBits - 1);
    if (dropped > kHalf || (dropped == kHalf && (mantissa & 1) != 0)) {
        ++mantissa;
        // An all-ones mantissa that rounds up becomes the next power of two: mantissa 0 with the
        // exponent one higher. That exponent may pass 255 and then saturate.
        if (mantissa > kMantissaMask) {
            mantissa = 0;
            ++exponent;
        }
    }
    if (exponent < 1) {
        StoreZero(six);
    } else if (exponent > 255) {
        StoreLargest(six, negative);
    } else {
        Store(six, static_cast<unsigned>(exponent), mantissa, negative);
    }
}

Real48Bytes DoubleToReal48(double v) noexcept {
    Real48Bytes six{};
    DoubleToReal48(v, six.data());
    return six;
}

double RoundToReal48(double v) noexcept {
    std::uint8_t six[6];
    DoubleToReal48(v, six);
    return Real48ToDouble(six);
}

}  // namespace velmar::common
