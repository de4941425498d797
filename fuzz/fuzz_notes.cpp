// Arbitrary bytes as a long note: as block 6 of a measurement and as an lnotes.txt. Decoding must give
// valid UTF-8 without a zero or a CR in it, and what decodes must encode again to bytes that decode to the
// same text; the sanitizers watch the rest.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "FuzzSupport.hpp"
#include "archive/files/LongNote.hpp"

using velmar::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    const std::string note = velmar::archive::DecodeMeasurementNote(bytes);
    Check(velmar::fuzz::CodePoints(note) >= 0);
    Check(note.find('\0') == std::string::npos && note.find('\r') == std::string::npos);
    bool lossy = false;
    const std::vector<std::uint8_t> again = velmar::archive::EncodeMeasurementNote(note, &lossy);
    Check(!lossy && !again.empty() && again.back() == 0);
    Check(velmar::archive::DecodeMeasurementNote(again) == note);

    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> lines = velmar::archive::DecodeNoteLines(text);
    std::string joined;
    for (const std::string& line : lines) {
        Check(velmar::fuzz::CodePoints(line) >= 0);
        Check(line.find('\n') == std::string::npos && line.find('\r') == std::string::npos);
        joined += line;
        joined += '\n';
    }
    const std::string file = velmar::archive::EncodeNoteLines(joined, &lossy);
    Check(!lossy);
    Check(velmar::archive::DecodeNoteLines(file) == lines);
    return 0;
}
