// velmar-cli import object FILE --device-type T --machine MACHINE_DIR [--channels C1,C2,...] [--auto]: the
// records of an instrument object saved in FILE written into the machine as one new measurement file, as the
// distribution writes it. The records go in order to channels C1, C2, ... (1, 2, ... by default), or with
// --auto to the channels their captions name. FILE stays where it is; on any failure nothing is written.

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/cli/ArchiveLookup.hpp"
#include "app/cli/Cli.hpp"
#include "app/cli/Commands.hpp"
#include "archive/kinds/PathDBLevel.hpp"
#include "archive/kinds/plant/AgregatDBLevel.hpp"
#include "archive/kinds/plant/ProgDBLevel.hpp"
#include "common/io/FileGateway.hpp"
#include "common/io/Paths.hpp"
#include "import/distribution/Distribution.hpp"
#include "import/formats/ObjectFamilies.hpp"
#include "session/ProgramSession.hpp"

namespace velmar::cli {
namespace {

namespace fs = std::filesystem;

std::vector<int> ParseChannels(std::string_view text) {
    std::vector<int> channels;
    std::size_t from = 0;
    while (true) {
        const std::size_t comma = text.find(',', from);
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

}  // namespace

int ImportObject(const Arguments& args) {
    if (args.plain.size() != 2) {
        throw UsageError("import object takes one FILE");
    }
    const auto type = args.Get("--device-type");
    const auto machineText = args.Get("--machine");
    if (!type || !machineText) {
        throw UsageError("import object needs --device-type T and --machine MACHINE_DIR");
    }
    if (args.Has("--auto") && args.Has("--channels")) {
        throw UsageError("--auto and --channels exclude each other");
    }
    const int deviceType = static_cast<int>(ParseCount("--device-type", *type, 0, 65535));
    std::optional<std::vector<int>> channels;
    if (const auto text = args.Get("--channels")) {
        channels = ParseChannels(*text);
    }
    if (!import::HasObjectHandler(deviceType)) {
        throw CommandError("no object handler for device type " + std::to_string(deviceType));
    }
    const fs::path path(args.plain[1]);
    const common::FileContent content = common::ReadBoundedInput(path, import::kMaxObjectBytes);
    if (!content.Ok()) {
        throw CommandError(path.string() + ": cannot be read");
    }
    import::ImportRecordList list;
    const auto* data = reinterpret_cast<const std::uint8_t*>(content.bytes.data());
    if (import::ParseObject(std::span(data, content.bytes.size()), deviceType, list) != 1 ||
        list.items.empty()) {
        throw CommandError(path.string() + ": not an object of device type " + std::to_string(deviceType) +
                           " (rejected by its handler)");
    }

    std::error_code ec;
    const fs::path machineDir = fs::absolute(fs::path(std::string(*machineText)), ec).lexically_normal();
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
    session::ProgramSession session(std::move(options));
    archive::TProgDBLevel& root = session.OpenArchive();
    // Reading the archive changes nothing in it; only the new measurement updates the machine's state.
    root.SetStatesWritten(false);
    archive::TAgregatDBLevel* machine = FindArchiveMachine(root, machineDir);
    if (machine == nullptr) {
        throw CommandError("not a machine of the archive " + archiveDir->string() + ": " +
                           machineDir.string());
    }

    import::DistributionModel model({&session.Engine(), {}});
    for (import::CaptionedRecord& item : list.items) {
        model.Add(std::move(item.caption), std::move(item.record));
    }
    model.SetMachine(machine);
    if (args.Has("--auto")) {
        model.Distribute();
    } else {
        // Channel records in their order to the channels named; tachometer records serve the shaft speed.
        std::size_t next = 0;
        std::size_t marker = 0;
        std::size_t i = 0;
        while (i < model.Sources().size()) {
            if (model.Sources()[i].record.marker == 1) {
                if (marker < model.MarkerRows().size()) {
                    model.Include(i, marker++);
                    continue;
                }
                ++i;
                continue;
            }
            const int channel = channels ? (next < channels->size() ? (*channels)[next] : -1) : int(next) + 1;
            if (channel < 0) {
                throw CommandError("more channel records (" + std::to_string(next + 1) +
                                   " or more) than --channels");
            }
            std::size_t row = 0;
            while (row < model.Rows().size() && model.Rows()[row].channel != channel) {
                ++row;
            }
            if (row == model.Rows().size()) {
                throw CommandError("channel " + std::to_string(channel) +
                                   " is not a named channel of the machine");
            }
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
        params.values[0] = model.ShaftFrequency() * 60.0;
    }
    std::vector<int> written;
    for (const import::DistributionRow& row : model.Rows()) {
        if (row.assigned) {
            written.push_back(row.channel);
        }
    }
    root.SetStatesWritten(true);
    const import::WriteResult result = model.WriteMeasurement(params);
    if (result.outcome != import::WriteOutcome::kWritten) {
        throw CommandError(result.outcome == import::WriteOutcome::kNothingAssigned
                               ? "no record went to a channel of the machine"
                               : "the measurement could not be written: " + result.error);
    }
    JsonWriter json;
    json.BeginObject();
    json.Field("file", ValidUtf8(result.file.string()));
    json.Key("channels");
    json.BeginArray(true);
    for (int c : written) {
        json.Number(c);
    }
    json.EndArray();
    json.EndObject();
    std::printf("%s\n", json.Text().c_str());
    return kExitOk;
}

}  // namespace velmar::cli
