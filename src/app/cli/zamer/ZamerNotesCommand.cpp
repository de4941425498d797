// velmar-cli zamer notes FILE [--set TEXT]: prints a measurement's long note, or replaces it. A text with
// characters the file's code page cannot hold is refused, naming them, and nothing is written.

#include <cstdio>
#include <filesystem>
#include <string>

#include "app/cli/CliTexts.hpp"
#include "app/cli/zamer/ZamerCommand.hpp"
#include "archive/files/LongNote.hpp"
#include "common/StringTable.hpp"
#include "common/TextIds.hpp"

namespace velmar::cli {
namespace {

namespace fs = std::filesystem;

int Notes(const Arguments& args) {
    if (args.plain.size() != 1) {
        throw UsageError(common::LoadText(text::kNotesUsage));
    }
    const fs::path file{std::string(args.plain[0])};
    // Opened first in both cases, so that a file that is no measurement gives the same message.
    const std::optional<std::string> note = archive::ReadMeasurementNote(file);
    if (!note) {
        (void)archive::TZamerFile::OpenFile(file);  // raises the reason when it cannot be opened
        throw CommandError(common::FormatText(text::kNoteNotRead, {file.string()}));
    }
    if (const auto text = args.Get("--set")) {
        const archive::NoteResult result = archive::WriteMeasurementNote(file, *text);
        switch (result.status) {
            case archive::NoteStatus::kDone:
                return kExitOk;
            case archive::NoteStatus::kMisfits:
                // The words the windows use for the same refusal.
                throw CommandError(common::FormatText(common::text::kCharactersNotInCp1251, {result.detail}));
            case archive::NoteStatus::kReadOnly:
                throw CommandError(common::FormatText(text::kReadOnlyNotWritten, {file.string()}));
            case archive::NoteStatus::kFailed:
                break;
        }
        throw CommandError(result.detail);
    }
    std::fwrite(note->data(), 1, note->size(), stdout);
    if (!note->empty() && note->back() != '\n') {
        std::fputc('\n', stdout);
    }
    return std::fflush(stdout) == 0 ? kExitOk : kExitFailure;
}

constexpr std::string_view kNotesWithValue[] = {"--set"};

}  // namespace

const ZamerSubcommand kZamerNotes{"notes", kNotesWithValue, {}, Notes};

}  // namespace velmar::cli
