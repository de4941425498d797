#pragma once
// The long note: free text a user keeps with a measurement, a machine or a station.
//
// A measurement keeps it in block 6 of its file: the cp1251 bytes and a zero byte. A station or machine keeps
// it as "lnotes.txt" in its directory: cp1251 lines ending in CR LF. Inside the program the text is UTF-8
// with
// "\n" between lines. A text with a character cp1251 cannot hold is refused before anything is written (the
// result names the characters), so that a note never comes back different from what was typed.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmar::archive {

class TDBLevel;

inline constexpr const char* kLongNoteFileName = "lnotes.txt";
// A note is something a person typed; a larger file is not one and is not read.
inline constexpr std::size_t kMaxLongNoteBytes = std::size_t{4} << 20;

// Block 6 as text: the bytes up to the first zero (all of them without one), CR LF and lone CRs as "\n".
std::string DecodeMeasurementNote(std::span<const std::uint8_t> bytes);
// The bytes of block 6 for `utf8`: cp1251, line breaks as CR LF, and the closing zero. Characters cp1251
// lacks become "?" and set *lossy.
std::vector<std::uint8_t> EncodeMeasurementNote(std::string_view utf8, bool* lossy = nullptr);

// The lines of an lnotes.txt (CR LF, LF or CR end a line; a last line without an end counts; an end at the
// very end of the file opens no empty line after it).
std::vector<std::string> DecodeNoteLines(std::string_view bytes);
// The file for `utf8`: every line cp1251 and ended by CR LF; empty text gives an empty file.
std::string EncodeNoteLines(std::string_view utf8, bool* lossy = nullptr);

enum class NoteStatus {
    kDone,
    kMisfits,   // characters that cp1251 cannot hold: detail lists them, nothing was written
    kReadOnly,  // the file has the read-only attribute or is of the old version: nothing was written
    kFailed,    // could not be read or written: detail is the reason
};

struct NoteResult {
    NoteStatus status = NoteStatus::kDone;
    std::string detail;
    bool Ok() const { return status == NoteStatus::kDone; }
};

// The note of a measurement file; empty when it has none. Nothing when the file cannot be opened or its
// block cannot be read.
std::optional<std::string> ReadMeasurementNote(const std::filesystem::path& file);
NoteResult WriteMeasurementNote(const std::filesystem::path& file, std::string_view utf8);

// The note of a station's or machine's directory, its lines joined by "\n"; empty when there is no file.
// Nothing when the file is there but cannot be read (too large, not a regular file, an I/O error).
std::optional<std::string> ReadDirectoryNote(const std::filesystem::path& directory);
// Rewrites the directory's lnotes.txt (under the spelling it has on disk), or creates it.
NoteResult WriteDirectoryNote(const std::filesystem::path& directory, std::string_view utf8);

// The note of a node, wherever it keeps one: measurements, machines and stations; nothing for the rest.
std::optional<std::string> ReadNodeNote(const TDBLevel& node);
NoteResult WriteNodeNote(const TDBLevel& node, std::string_view utf8);
// Whether the node kind keeps a note at all.
bool HasLongNote(const TDBLevel& node);

// What the browser shows when the mouse rests on a node: a measurement's comment and, on the next line, its
// note; a station's or machine's note; empty for every other node.
std::string NodeHintText(const TDBLevel& node);

}  // namespace velmar::archive
