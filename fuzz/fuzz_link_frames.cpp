// The instrument's frames as the computer parses them: header answers, identification blocks, list entries
// and command frames, from arbitrary bytes. Every parser must check the length it is given, and a list
// entry's name must come out as valid UTF-8 of at most 30 characters, however the 30 bytes end.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzSupport.hpp"
#include "link/protocol/Frames.hpp"

using namespace velmar::link;
using velmar::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t size) {
    // An exact-size copy, so that any read past the end is caught.
    const std::vector<std::uint8_t> data(input, input + size);
    const std::span<const std::uint8_t> bytes(data);

    Check(ParseHeader(bytes).has_value() == (size >= kHeaderSize));
    Check(ParseIdentification(bytes).has_value() == (size >= kIdentSize));
    if (const auto command = ParseCommand(bytes)) {
        Check(size == kCommandSize && ChecksumGood(bytes));
        const auto rebuilt = BuildCommand(command->command, command->words[0], command->words[1],
                                          command->words[2], command->words[3]);
        Check(std::equal(rebuilt.begin(), rebuilt.end(), data.begin()));
    }
    if (const auto entry = ParseListEntry(bytes)) {
        const long chars = velmar::fuzz::CodePoints(entry->name);
        Check(chars >= 0 && chars <= 30);
        const EntryDate d = NormalizeDate(entry->date);
        Check(d.month >= 1 && d.month <= 12 && d.day >= 1 && d.day <= 31 && d.hours < 24 && d.minutes < 60);
        Check(ObjectFileName(*entry).size() < 64);
    } else {
        Check(size < kListEntrySize);
    }
    // A block frame as the link takes it apart: the payload between five header bytes and the checksum.
    if (size >= kBlockOverhead && ChecksumGood(bytes)) {
        const auto payload = bytes.subspan(5, size - kBlockOverhead);
        Check(payload.size() + kBlockOverhead == size);
    }
    Check(RequestObjectName(bytes).size() <= 4 * size);
    return 0;
}
