// velmar-cli zamer notes FILE [--set TEXT]: prints a measurement's long note, or replaces it. A text with
// characters the file's code page cannot hold is refused, naming them, and nothing is written.

#include <cstdio>
#include <filesystem>
#include <string>

#include "app/cli/ZamerCommand.hpp"
#include "archive/files/LongNote.hpp"

namespace velmar::cli {
namespace {

namespace fs = std::filesystem;

int Notes(const Arguments& args) {
    if (args.plain.size() != 1) {
        throw UsageError("zamer notes takes FILE [--set TEXT]");
    }
    const fs::path file{std::string(args.plain[0])};
    // Opened first in both cases, so that a file that is no measurement gives the same message.
    const std::optional<std::string> note = archive::ReadMeasurementNote(file);
    if (!note) {
        (void)archive::TZamerFile::OpenFile(file);  // raises the reason when it cannot be opened
        throw CommandError("the long note cannot be read");
    }
    if (const auto text = args.Get("--set")) {
        const archive::NoteResult result = archive::WriteMeasurementNote(file, *text);
        switch (result.status) {
            case archive::NoteStatus::kDone:
                return kExitOk;
            case archive::NoteStatus::kMisfits:
                throw CommandError("these characters cannot be stored in the file (Windows-1251): " +
                                   result.detail);
            case archive::NoteStatus::kReadOnly:
                throw CommandError("the file is read-only or of the old version");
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
