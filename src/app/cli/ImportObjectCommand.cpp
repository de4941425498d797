// velmar-cli import object FILE --device-type T --machine MACHINE_DIR [--channels C1,C2,...] [--auto]: the
// records of an instrument object saved in FILE written into the machine as one new measurement file, as the
// distribution writes it. The records go in order to channels C1, C2, ... (1, 2, ... by default), or with
// --auto to the channels their captions name; a run-up object becomes a run-up file of the machine. FILE
// stays where it is; on any failure nothing is written.

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/cli/Cli.hpp"
#include "app/cli/Commands.hpp"
#include "app/cli/ImportInstrumentWrite.hpp"
#include "archive/kinds/KindSupport.hpp"
#include "common/io/FileGateway.hpp"
#include "import/formats/ObjectFamilies.hpp"
#include "import/formats/RunupObjects.hpp"

namespace velmar::cli {
namespace {

namespace fs = std::filesystem;

int PrintWritten(const fs::path& file, const std::vector<int>& channels) {
    JsonWriter json;
    json.BeginObject();
    json.Field("file", ValidUtf8(file.string()));
    json.Key("channels");
    json.BeginArray(true);
    for (int c : channels) {
        json.Number(c);
    }
    json.EndArray();
    json.EndObject();
    std::printf("%s\n", json.Text().c_str());
    return kExitOk;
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
        channels = ParseChannelList(*text);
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
    const std::span<const std::uint8_t> bytes(data, content.bytes.size());
    if (import::IsRunupObject(bytes, deviceType)) {
        // A run-up object gives no records: it becomes a run-up file of the machine.
        ImportMachine target(args, *machineText);
        const import::RunupResult runup = import::WriteRunupObject(bytes, deviceType, target.Machine(),
                                                                   archive::kinds::NowDayCount(), nullptr);
        if (runup.outcome != import::RunupOutcome::kWritten) {
            throw CommandError(path.string() + (runup.outcome == import::RunupOutcome::kBadData
                                                    ? ": damaged run-up object"
                                                    : ": the run-up file could not be written"));
        }
        return PrintWritten(runup.file, {});
    }
    if (import::ParseObject(bytes, deviceType, list) != 1 || list.items.empty()) {
        throw CommandError(path.string() + ": not an object of device type " + std::to_string(deviceType) +
                           " (rejected by its handler)");
    }

    ImportMachine target(args, *machineText);
    const WrittenMeasurement written = target.Write(std::move(list), channels, args.Has("--auto"));
    return PrintWritten(written.file, written.channels);
}

}  // namespace velmar::cli
