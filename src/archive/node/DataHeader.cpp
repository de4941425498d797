/*
 * Turns a TDataHeader into its 81 packed bytes and back through the field list that
 * TDataHeader::Fields declares; Encode and Decode both go through that one list.
 */
#include "archive/node/DataHeader.hpp"

#include <string>

#include "common/io/RecordFields.hpp"

namespace velmar::archive {

// Stops the build if the declared fields do not add up to kSize bytes.
static_assert(common::FieldListSize<TDataHeader>() == TDataHeader::kSize);

void TDataHeader::EncodeTo(std::span<std::uint8_t, kSize> out) const {
    common::EncodeFields(*this, out);
}

std::array<std::uint8_t, TDataHeader::kSize> TDataHeader::Encode() const {
    std::array<std::uint8_t, kSize> bytes{};
    EncodeTo(bytes);
    return bytes;
}

TDataHeader TDataHeader::Decode(std::span<const std::uint8_t> bytes) {
    // Longer input is accepted; only its first 81 bytes are read.
    if (bytes.size() < kSize) {
        throw common::FormatError("data header: " + std::to_string(bytes.size()) + " bytes instead of 81");
    }
    return common::DecodeFields<TDataHeader>(bytes.first(kSize));
}

}  // namespace velmar::archive
