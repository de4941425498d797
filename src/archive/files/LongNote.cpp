/*
 * Reads and writes the long note of an archive node, choosing the storage by the node's kind. A
 * measurement keeps its note as a block inside its measurement file; a station or machine keeps it
 * as a text file in its directory, found without regard to case. In memory a note is UTF-8 with
 * "\n" line ends; on disk it is code page 1251 with "\r\n", zero-terminated in the block. Writers
 * first refuse text with characters outside the code page. Readers give an empty string when there
 * is no note and nothing when it cannot be read, while writers report through NoteResult.
 */
#include "archive/files/LongNote.hpp"

#include <algorithm>
#include <system_error>

#include "archive/TextIds.hpp"
#include "archive/files/ZamerFile.hpp"
#include "archive/kinds/measurement/ZamerDBLevel.hpp"
#include "archive/kinds/plant/AgregatDBLevel.hpp"
#include "archive/kinds/plant/StantionDBLevel.hpp"
#include "archive/node/FailOpenFile.hpp"
#include "common/StringTable.hpp"
#include "common/codec/Codepage.hpp"
#include "common/io/FileGateway.hpp"
#include "common/io/Paths.hpp"

namespace velmar::archive {

namespace fs = std::filesystem;

namespace {

// "\r\n" and a lone "\r" become "\n".
std::string UnifyLineEnds(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            out += '\n';
            // A "\r\n" pair counts as one line end; "\r\r\n" gives two.
            if (i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
        } else {
            out += text[i];
        }
    }
    return out;
}

NoteResult Misfits(std::string_view utf8) {
    // The characters that do not fit travel as the result's detail; an empty list means the text
    // can be written.
    std::string misfits = common::Cp1251Misfits(utf8);
    if (misfits.empty()) {
        return {};
    }
    return {NoteStatus::kMisfits, std::move(misfits)};
}

const fs::path* DirectoryOf(const TDBLevel& node) {
    // Only stations and machines have a directory of their own; the pointer refers into the node
    // and lives as long as the node does.
    if (const auto* station = dynamic_cast<const TStantionDBLevel*>(&node)) {
        return &station->GetPath();
    }
    if (const auto* machine = dynamic_cast<const TAgregatDBLevel*>(&node)) {
        return &machine->GetPath();
    }
    return nullptr;
}

}  // namespace

std::string DecodeMeasurementNote(std::span<const std::uint8_t> bytes) {
    // The note ends at the first zero byte, or at the block's end when there is none.
    const auto end = std::find(bytes.begin(), bytes.end(), std::uint8_t{0});
    const std::string_view raw(reinterpret_cast<const char*>(bytes.data()),
                               static_cast<std::size_t>(end - bytes.begin()));
    return UnifyLineEnds(common::Cp1251ToUtf8(raw));
}

std::vector<std::uint8_t> EncodeMeasurementNote(std::string_view utf8, bool* lossy) {
    // Unifying first means any mix of line ends comes out as "\r\n": "a\r\nb\rc" becomes
    // "a\r\nb\r\nc" followed by a closing zero.
    const std::string unified = UnifyLineEnds(utf8);
    std::string withCrLf;
    withCrLf.reserve(unified.size() + 16);
    for (const char c : unified) {
        if (c == '\n') {
            withCrLf += '\r';
        }
        withCrLf += c;
    }
    std::string bytes = common::Utf8ToCp1251(withCrLf, lossy);
    // A zero inside would end the note early for every reader; it cannot be typed, so it goes.
    std::erase(bytes, '\0');
    std::vector<std::uint8_t> out(bytes.begin(), bytes.end());
    out.push_back(0);
    return out;
}

// Lines of text whose line ends are "\n" already.
static std::vector<std::string> SplitLines(const std::string& text) {
    // A final "\n" gives no empty last line, "a\n\nb" gives three lines, and empty text gives
    // none.
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

std::vector<std::string> DecodeNoteLines(std::string_view bytes) {
    return SplitLines(UnifyLineEnds(common::Cp1251ToUtf8(bytes)));
}

std::string EncodeNoteLines(std::string_view utf8, bool* lossy) {
    std::string out;
    for (const std::string& line : SplitLines(UnifyLineEnds(utf8))) {
        // Every line, the last one included, ends in "\r\n"; empty text writes an empty file.
        out += common::Utf8ToCp1251(line, lossy);
        out += "\r\n";
    }
    return out;
}

std::optional<std::string> ReadMeasurementNote(const fs::path& file) {
    try {
        TZamerFile zamer = TZamerFile::OpenFile(file);
        // A negative length means the file has no long-note block, which counts as an empty note
        // rather than a failure. Exceptions other than EFailOpenFile reach the caller.
        if (zamer.BlockLength(kBlockLongNote) < 0) {
            return std::string();
        }
        const std::optional<std::vector<std::uint8_t>> block = zamer.ReadBlock(kBlockLongNote);
        if (!block) {
            return std::nullopt;
        }
        return DecodeMeasurementNote(*block);
    } catch (const EFailOpenFile&) {
        return std::nullopt;
    }
}

NoteResult WriteMeasurementNote(const fs::path& file, std::string_view utf8) {
    if (NoteResult misfits = Misfits(utf8); !misfits.Ok()) {
        return misfits;
    }
    try {
        TZamerFile zamer = TZamerFile::OpenFile(file);
        // Only writable files of version 301 are changed; others are reported as read-only by
        // name.
        if (zamer.IsReadOnly() || zamer.Version() != TZamerFile::kVersion301) {
            return {NoteStatus::kReadOnly, file.string()};
        }
        const std::vector<std::uint8_t> bytes = EncodeMeasurementNote(utf8);
        if (!zamer.WriteBlock(kBlockLongNote, bytes)) {
            return {NoteStatus::kFailed, common::FormatText(text::kNoteDirectoryFull, {file.string()})};
        }
        return {};
    } catch (const EAbort&) {
        return {NoteStatus::kReadOnly, file.string()};
    } catch (const std::exception& error) {
        return {NoteStatus::kFailed, error.what()};
    }
}

std::optional<std::string> ReadDirectoryNote(const fs::path& directory) {
    const std::optional<fs::path> path = common::FindEntryNoCase(directory, kLongNoteFileName);
    if (!path) {
        return std::string();
    }
    const common::FileContent content = common::ReadBoundedFile(*path, kMaxLongNoteBytes);
    // A file that was found and then vanished counts as no note; any other failed read gives
    // nothing.
    if (content.status == common::FileReadStatus::kMissing) {
        return std::string();
    }
    if (!content.Ok()) {
        return std::nullopt;
    }
    std::string joined;
    for (const std::string& line : DecodeNoteLines(content.bytes)) {
        joined += line;
        joined += '\n';
    }
    // Lines are rejoined with "\n" and the last one loses its end, so the "\r\n" that
    // EncodeNoteLines puts after the last line does not come back, and a note without a trailing
    // line end survives a write and a read unchanged.
    if (!joined.empty()) {
        joined.pop_back();
    }
    return joined;
}

NoteResult WriteDirectoryNote(const fs::path& directory, std::string_view utf8) {
    if (NoteResult misfits = Misfits(utf8); !misfits.Ok()) {
        return misfits;
    }
    const std::string bytes = EncodeNoteLines(utf8);
    const std::optional<fs::path> existing = common::FindEntryNoCase(directory, kLongNoteFileName);
    try {
        // An existing file is replaced under its own name, whatever its case; a read-only one is
        // refused before anything is written.
        if (existing) {
            if (common::IsReadOnly(*existing)) {
                return {NoteStatus::kReadOnly, existing->string()};
            }
            common::ReplaceFileAtomic(*existing, bytes);
        } else {
            common::WriteNewFileAtomic(directory / kLongNoteFileName, bytes);
        }
    } catch (const std::system_error& error) {
        // A denied permission counts as read-only; any other system error counts as a failure.
        if (error.code() == std::errc::permission_denied) {
            return {NoteStatus::kReadOnly, error.what()};
        }
        return {NoteStatus::kFailed, error.what()};
    }
    return {};
}

bool HasLongNote(const TDBLevel& node) {
    // True for measurements, stations and machines, the same kinds the read and write functions
    // handle.
    return dynamic_cast<const TZamerDBLevel*>(&node) != nullptr || DirectoryOf(node) != nullptr;
}

std::optional<std::string> ReadNodeNote(const TDBLevel& node) {
    if (const auto* measurement = dynamic_cast<const TZamerDBLevel*>(&node)) {
        return ReadMeasurementNote(measurement->GetPath());
    }
    if (const fs::path* directory = DirectoryOf(node)) {
        return ReadDirectoryNote(*directory);
    }
    return std::nullopt;
}

NoteResult WriteNodeNote(const TDBLevel& node, std::string_view utf8) {
    if (const auto* measurement = dynamic_cast<const TZamerDBLevel*>(&node)) {
        return WriteMeasurementNote(measurement->GetPath(), utf8);
    }
    if (const fs::path* directory = DirectoryOf(node)) {
        return WriteDirectoryNote(*directory, utf8);
    }
    // Nodes of other kinds keep no note.
    return {NoteStatus::kFailed, common::LoadText(text::kNoteNotKept)};
}

std::string NodeHintText(const TDBLevel& node) {
    if (const auto* measurement = dynamic_cast<const TZamerDBLevel*>(&node)) {
        // For a measurement the hint is the description's comment, then the long note on a new
        // line when there is one. A file that cannot be opened gives an empty hint, and an
        // unreadable note leaves just the comment.
        std::string comment;
        try {
            comment = TZamerFile::OpenFile(measurement->GetPath()).GetDescription().Comment();
        } catch (const EFailOpenFile&) {
            return {};
        }
        const std::string note = ReadMeasurementNote(measurement->GetPath()).value_or(std::string());
        return note.empty() ? comment : comment + "\n" + note;
    }
    if (const fs::path* directory = DirectoryOf(node)) {
        return ReadDirectoryNote(*directory).value_or(std::string());
    }
    return {};
}

}  // namespace velmar::archive
