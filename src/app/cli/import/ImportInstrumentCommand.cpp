// velmar-cli import instrument N [N ...] --machine MACHINE_DIR [--channels C1,C2,...] [PORT]: objects read
// from the instrument and written into the machine, one after the other, as the import dialog does: each
// object is read (into memory: the handlers take its bytes, so nothing needs to touch the disk before the
// measurement itself), handed to the handler of the instrument's device type, and its records written as one
// new measurement file (a run-up object as a run-up file). On a failure the command stops with exit code 2;
// the objects before it stay written and the message names them, the failed object leaves nothing behind.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/cli/Cli.hpp"
#include "app/cli/Commands.hpp"
#include "app/cli/LinkSession.hpp"
#include "app/cli/import/ImportInstrumentWrite.hpp"
#include "archive/kinds/KindSupport.hpp"
#include "import/formats/ObjectFamilies.hpp"
#include "import/formats/RunupObjects.hpp"

namespace velmar::cli {
namespace {

namespace fs = std::filesystem;

struct Imported {
    std::uint32_t number = 0;
    fs::path file;
    std::vector<int> channels;
};

// A failure of one object: what went wrong, said with the objects already written.
struct ObjectFailure {
    std::uint32_t number;
    std::string what;
};

std::string WrittenBefore(const std::vector<Imported>& done) {
    if (done.empty()) {
        return "nothing was written";
    }
    std::string text = "written before it:";
    for (const Imported& i : done) {
        text += " object " + std::to_string(i.number) + " (" + ValidUtf8(i.file.string()) + ")";
        if (&i != &done.back()) {
            text += ",";
        }
    }
    return text;
}

// Reads object `entry`. An object larger than any handler reads stops the transfer.
std::string ReadObjectBytes(LinkSession& instrument, const link::ListEntry& entry) {
    std::string object;
    bool tooLarge = false;
    try {
        instrument.ReadObject(entry, [&](std::string_view block) {
            if (object.size() + block.size() > import::kMaxObjectBytes) {
                tooLarge = true;
                throw std::length_error("object too large");
            }
            object.append(block);
        });
    } catch (const LinkFailure&) {
        if (!tooLarge) {
            throw;
        }
    }
    if (tooLarge) {
        throw ObjectFailure{entry.Number(),
                            "larger than " + std::to_string(import::kMaxObjectBytes) + " bytes"};
    }
    return object;
}

}  // namespace

int ImportInstrument(const Arguments& args) {
    if (args.plain.size() < 2) {
        throw UsageError("import instrument needs object numbers");
    }
    const auto machineText = args.Get("--machine");
    if (!machineText) {
        throw UsageError("import instrument needs --machine MACHINE_DIR");
    }
    if (args.Has("--auto") || args.Has("--device-type")) {
        throw UsageError("import instrument takes the device type from the instrument and no --auto");
    }
    std::vector<std::uint32_t> numbers;
    for (std::size_t i = 1; i < args.plain.size(); ++i) {
        numbers.push_back(
            static_cast<std::uint32_t>(ParseCount("object number", args.plain[i], 0, 0xFFFFFFFFL)));
    }
    std::optional<std::vector<int>> channels;
    if (const auto text = args.Get("--channels")) {
        channels = ParseChannelList(*text);
    }

    // The machine first: a wrong directory is told before the instrument is disturbed.
    ImportMachine target(args, *machineText);
    InstallLinkInterrupt();
    LinkSession instrument(args);
    std::vector<Imported> done;
    try {
        instrument.Identify();
        instrument.RequireKnownProtocol();
        const int deviceType = static_cast<int>(instrument.Link().Ident().deviceType);
        if (!import::HasObjectHandler(deviceType)) {
            throw CommandError("no object handler for device type " + std::to_string(deviceType));
        }
        instrument.Open();
        const std::vector<link::ListEntry> entries = instrument.List();
        for (const std::uint32_t number : numbers) {
            const auto it = std::find_if(entries.begin(), entries.end(),
                                         [&](const link::ListEntry& e) { return e.Number() == number; });
            if (it == entries.end()) {
                throw ObjectFailure{number, "the instrument has no such object"};
            }
            const std::string object = ReadObjectBytes(instrument, *it);
            const std::span bytes(reinterpret_cast<const std::uint8_t*>(object.data()), object.size());
            Imported imported;
            imported.number = number;
            import::ImportRecordList list;
            import::ObjectTarget into;
            into.sink = &list;
            into.machine = &target.Machine();
            into.now = archive::kinds::NowDayCount();
            const import::ObjectReport report = import::ImportObject(bytes, deviceType, into);
            for (const std::string& caption : report.leftOut) {
                std::fprintf(stderr, "velmar-cli import instrument: object %u: left out, no values: %s\n",
                             number, caption.c_str());
            }
            switch (report.outcome) {
                case import::ObjectOutcome::kRunupWritten:
                    imported.file = report.file;
                    break;
                case import::ObjectOutcome::kRunupBadData:
                    throw ObjectFailure{number, "damaged run-up object"};
                case import::ObjectOutcome::kRunupNotWritten:
                    throw ObjectFailure{number, "the run-up file could not be written"};
                case import::ObjectOutcome::kNoValues:
                    throw ObjectFailure{number, "no channel of the object has values"};
                case import::ObjectOutcome::kRecords:
                    try {
                        WrittenMeasurement written = target.Write(std::move(list), channels, false);
                        imported.file = std::move(written.file);
                        imported.channels = std::move(written.channels);
                    } catch (const CommandError& e) {
                        throw ObjectFailure{number, e.what()};
                    }
                    break;
                default:
                    throw ObjectFailure{
                        number, "rejected by the handler of device type " + std::to_string(deviceType)};
            }
            done.push_back(std::move(imported));
        }
        instrument.Link().ClosePort();
    } catch (const ObjectFailure& f) {
        instrument.Link().ClosePort();
        std::fprintf(stderr, "velmar-cli import instrument: object %u: %s; %s\n", f.number, f.what.c_str(),
                     WrittenBefore(done).c_str());
        return kExitFailure;
    } catch (const LinkFailure& f) {
        instrument.Link().ClosePort();
        std::fprintf(stderr, "velmar-cli import instrument: %d %s; %s\n", f.code,
                     link::ResultText(instrument.Texts(), f.code).c_str(), WrittenBefore(done).c_str());
        return kExitFailure;
    } catch (const VersionFailure& f) {
        std::string text = f.text;
        std::replace(text.begin(), text.end(), '\n', ' ');
        text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
        std::fprintf(stderr, "velmar-cli import instrument: 0 %s\n", text.c_str());
        return kExitFailure;
    }

    JsonWriter json;
    json.BeginArray();
    for (const Imported& i : done) {
        json.BeginObject(true);
        json.Field("number", i.number);
        json.Field("file", ValidUtf8(i.file.string()));
        json.Key("channels");
        json.BeginArray(true);
        for (int c : i.channels) {
            json.Number(c);
        }
        json.EndArray();
        json.EndObject();
    }
    json.EndArray();
    std::printf("%s\n", json.Text().c_str());
    return kExitOk;
}

}  // namespace velmar::cli
