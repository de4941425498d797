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
#include "app/cli/import/ImportInstrumentWrite.hpp"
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
    const auto* data = reinterpret_cast<const std::uint8_t*>(content.bytes.data());
    const std::span<const std::uint8_t> bytes(data, content.bytes.size());
    // The machine only for what writes into it: a rejected object is told without opening the archive.
    const bool runup = import::IsRunupObject(bytes, deviceType);
    std::optional<ImportMachine> runupTarget;
    import::ImportRecordList list;
    import::ObjectTarget into;
    into.sink = &list;
    into.now = archive::kinds::NowDayCount();
    if (runup) {
        runupTarget.emplace(args, *machineText);
        into.machine = &runupTarget->Machine();
    }
    const import::ObjectReport report = import::ImportObject(bytes, deviceType, into);
    for (const std::string& caption : report.leftOut) {
        std::fprintf(stderr, "velmar-cli import object: left out, no values: %s\n", caption.c_str());
    }
    switch (report.outcome) {
        case import::ObjectOutcome::kRunupWritten:
            // A run-up object gives no records: it became a run-up file of the machine.
            return PrintWritten(report.file, {});
        case import::ObjectOutcome::kRunupBadData:
            throw CommandError(path.string() + ": damaged run-up object");
        case import::ObjectOutcome::kRunupNotWritten:
            throw CommandError(path.string() + ": the run-up file could not be written");
        case import::ObjectOutcome::kNoValues:
            throw CommandError(path.string() + ": no channel of the object has values");
        case import::ObjectOutcome::kRecords:
            break;
        default:
            throw CommandError(path.string() + ": not an object of device type " +
                               std::to_string(deviceType) + " (rejected by its handler)");
    }

    ImportMachine target(args, *machineText);
    const WrittenMeasurement written = target.Write(std::move(list), channels, args.Has("--auto"));
    return PrintWritten(written.file, written.channels);
}

}  // namespace velmar::cli
