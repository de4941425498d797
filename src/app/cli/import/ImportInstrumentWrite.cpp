// The machine an import writes into, and one object's records written as one measurement file.

#include "app/cli/import/ImportInstrumentWrite.hpp"

#include "app/cli/ArchiveLookup.hpp"
#include "app/cli/Cli.hpp"
#include "archive/kinds/plant/AgregatDBLevel.hpp"
#include "archive/kinds/plant/ProgDBLevel.hpp"
#include "import/distribution/Distribution.hpp"
#include "session/ProgramSession.hpp"

namespace velmar::cli {

namespace fs = std::filesystem;

// Splits on every comma and passes each piece, empty ones included, to ParseCount with the range 1
// to 65535. Duplicates are kept here; Write rejects a channel that is given twice. Example:
// "1,2,5" finds a comma at 1 and gives "1", then one at 3 and gives "2", then none and gives "5"
// and stops.
std::vector<int> ParseChannelList(std::string_view text) {
    std::vector<int> channels;
    std::size_t from = 0;
    while (true) {
        const std::size_t comma = text.find(',', from);
        // When no comma is left, a length of npos takes the rest of the text as the last piece.
        const std::string_view part =
            text.substr(from, comma == std::string_view::npos ? comma : comma - from);
        channels.push_back(static_cast<int>(ParseCount("--channels", part, 1, 65535)));
        if (comma == std::string_view::npos) {
            break;
        }
        from = comma + 1;
    }
    return channels;
}

// Fails with CommandError before the session is made when the path is not a directory or has no
// archive above it. Only then does it open the archive and look up the machine.
ImportMachine::ImportMachine(const Arguments& args, std::string_view machineText) {
    std::error_code ec;
    // The error code keeps absolute() from throwing. A failure there shows up as the is_directory
    // check below.
    const fs::path machineDir = fs::absolute(fs::path(std::string(machineText)), ec).lexically_normal();
    if (!fs::is_directory(machineDir, ec)) {
        throw CommandError("not a directory: " + machineDir.string());
    }
    const std::optional<fs::path> archiveDir = ArchiveAboveMachine(machineDir);
    if (!archiveDir) {
        throw CommandError("no archive (a directory with PSP) above " + machineDir.string());
    }
    session::ProgramSessionOptions options;
    options.baseDir = fs::absolute(SettingsBase(args.Get("--home")));
    options.archiveDirectory = *archiveDir;
    session_ = std::make_unique<session::ProgramSession>(std::move(options));
    // root_ and machine_ point into what session_ holds, so they stay valid only while session_
    // lives.
    root_ = &session_->OpenArchive();
    // Reading the archive changes nothing in it; only a new measurement updates the machine's state.
    root_->SetStatesWritten(false);
    machine_ = FindArchiveMachine(*root_, machineDir);
    if (machine_ == nullptr) {
        throw CommandError("not a machine of the archive " + archiveDir->string() + ": " +
                           machineDir.string());
    }
}

// The destructor is defined here, where ProgramSession is a complete type. The header only
// declares that type, and unique_ptr needs it complete to delete it.
ImportMachine::~ImportMachine() = default;

// The records are moved into a distribution model and assigned to rows, either by caption or by
// order. The shaft is then estimated, the first technical parameter is filled, and the file is
// written. Every check that throws comes before WriteMeasurement.
WrittenMeasurement ImportMachine::Write(import::ImportRecordList list,
                                        const std::optional<std::vector<int>>& channels, bool byCaption) {
    import::DistributionModel model({&session_->Engine(), {}});
    for (import::CaptionedRecord& item : list.items) {
        model.Add(std::move(item.caption), std::move(item.record));
    }
    model.SetMachine(machine_);
    if (byCaption) {
        model.Distribute();
    } else {
        // Channel records in their order to the channels named; tachometer records serve the shaft speed.
        std::size_t next = 0;
        std::size_t marker = 0;
        std::size_t i = 0;
        // i moves on only past a marker record that no marker row is left for. After each Include,
        // the same index i is looked at again.
        while (i < model.Sources().size()) {
            // Records with marker 1 go to the marker rows in turn. Once those rows are used up,
            // further marker records are skipped rather than rejected.
            if (model.Sources()[i].record.marker == 1) {
                if (marker < model.MarkerRows().size()) {
                    model.Include(i, marker++);
                    continue;
                }
                ++i;
                continue;
            }
            // With --channels 3,7 the first channel record goes to channel 3 and the second to 7.
            // A third gets -1 and throws "3 or more". Without --channels, next 0 gives channel 1,
            // next 1 gives channel 2, and so on.
            const int channel = channels ? (next < channels->size() ? (*channels)[next] : -1) : int(next) + 1;
            if (channel < 0) {
                throw CommandError("more channel records (" + std::to_string(next + 1) +
                                   " or more) than --channels");
            }
            std::size_t row = 0;
            // A linear search for the row that carries this channel number. Reaching the end means
            // the machine has no such channel.
            while (row < model.Rows().size() && model.Rows()[row].channel != channel) {
                ++row;
            }
            if (row == model.Rows().size()) {
                throw CommandError("channel " + std::to_string(channel) +
                                   " is not a named channel of the machine");
            }
            // A row already assigned means the channel came up a second time, for example "1,1" in
            // --channels.
            if (model.Rows()[row].assigned) {
                throw CommandError("channel " + std::to_string(channel) + " is given twice");
            }
            model.Include(i, row);
            ++next;
        }
    }
    model.EstimateShaft();
    import::TechParamInput params;
    if (!model.TechParamNames().empty()) {
        // The shaft frequency times 60 gives a per-minute value, so 25 becomes 1500. It goes into
        // the first technical parameter only when the machine has any.
        params.values[0] = model.ShaftFrequency() * 60.0;
    }
    WrittenMeasurement written;
    // The channels reported back are the rows marked assigned, in row order, not in the order the
    // records came.
    for (const import::DistributionRow& row : model.Rows()) {
        if (row.assigned) {
            written.channels.push_back(row.channel);
        }
    }
    // This is the only point where the states are set to be written, right before the new
    // measurement is written.
    root_->SetStatesWritten(true);
    const import::WriteResult result = model.WriteMeasurement(params);
    // kNothingAssigned gets its own message. Every other failed outcome carries the model's error
    // text.
    if (result.outcome != import::WriteOutcome::kWritten) {
        throw CommandError(result.outcome == import::WriteOutcome::kNothingAssigned
                               ? "no record went to a channel of the machine"
                               : "the measurement could not be written: " + result.error);
    }
    written.file = result.file;
    return written;
}

}  // namespace velmar::cli
