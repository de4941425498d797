// velmar-cli import records FILE --device-type T: the import records the handler of device type T makes of
// an instrument object saved in FILE, as JSON. FILE is only read: the command is for looking at what an
// import would bring, so it leaves the object where it is.

#include <cstdio>
#include <filesystem>
#include <string>

#include "app/cli/Cli.hpp"
#include "app/cli/Commands.hpp"
#include "app/cli/LinkSession.hpp"
#include "common/io/FileGateway.hpp"
#include "import/formats/ObjectFamilies.hpp"

namespace velmar::cli {
namespace {

// Only --help sends this text to stdout; otherwise it goes to stderr. The port options shared with
// the link commands are added at the end.
void PrintImportUsage(std::FILE* out) {
    std::fputs(
        "usage: velmar-cli import records FILE --device-type T\n"
        "  the records the handler of instrument device type T makes of the object in FILE\n"
        "usage: velmar-cli import object FILE --device-type T --machine MACHINE_DIR [--channels C1,C2,...]\n"
        "                                [--auto] [--home BASE]\n"
        "  the records written into the machine as one new measurement, in order to channels C1, C2, ...\n"
        "  (1, 2, ... by default) or, with --auto, to the channels their captions name\n"
        "usage: velmar-cli import instrument N [N ...] --machine MACHINE_DIR [--channels C1,C2,...] [PORT]\n"
        "  objects N read from the instrument, each written into the machine as one new measurement (a\n"
        "  run-up object as a run-up file); a failure stops at that object, the ones before stay written\n",
        out);
    std::fputs(kLinkPortUsage, out);
}

// Each field is zero-padded to its width, so month 4 becomes "04" and hour 9 becomes "09".
// snprintf cuts the text at the 64-byte buffer, so wide values cannot overrun it.
std::string DateText(const import::ImportDateTime& d) {
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", d.year, d.month, d.day, d.hour,
                  d.minute, d.second);
    return text;
}

// Checks the arguments and reads the file, no larger than kMaxObjectBytes. It lets the type's
// handler parse the file, then prints one JSON object per record in the order the handler gave
// them.
int Records(const Arguments& args) {
    // plain[0] is the word "records", so a size of 2 means exactly one FILE.
    if (args.plain.size() != 2) {
        throw UsageError("import records takes one FILE");
    }
    const auto type = args.Get("--device-type");
    if (!type) {
        throw UsageError("import records needs --device-type T");
    }
    const int deviceType = static_cast<int>(ParseCount("--device-type", *type, 0, 65535));
    // The device type is checked before the file is read, so an unknown type fails without any
    // file access.
    if (!import::HasObjectHandler(deviceType)) {
        throw CommandError("no object handler for device type " + std::to_string(deviceType));
    }
    const std::filesystem::path path(args.plain[1]);
    const common::FileContent content = common::ReadBoundedInput(path, import::kMaxObjectBytes);
    if (!content.Ok()) {
        // The known read statuses get short reasons. Any other failure falls back to the system
        // error message.
        const std::string why = content.status == common::FileReadStatus::kTooLarge  ? "too large"
                                : content.status == common::FileReadStatus::kMissing ? "no such file"
                                : content.status == common::FileReadStatus::kNotRegular
                                    ? "not a regular file"
                                    : content.error.message();
        throw CommandError(path.string() + ": " + why);
    }
    import::ImportRecordList list;
    const auto* data = reinterpret_cast<const std::uint8_t*>(content.bytes.data());
    // Only a return value of 1 counts as accepted. Any other value is reported as a rejection by
    // the handler.
    if (import::ParseObject(std::span(data, content.bytes.size()), deviceType, list) != 1) {
        throw CommandError(path.string() + ": not an object of device type " + std::to_string(deviceType) +
                           " (rejected by its handler)");
    }
    JsonWriter json;
    json.BeginArray();
    for (const import::CaptionedRecord& item : list.items) {
        const import::ImportRecord& r = item.record;
        json.BeginObject();
        json.Field("caption", ValidUtf8(item.caption));
        json.Field("kind", r.kind);
        json.Field("quantity", r.quantity);
        json.Field("flags", r.flags);
        json.Field("count", r.Count());
        json.Field("x_origin", r.xOrigin);
        json.Field("x_step", r.xStep);
        json.Field("x_end", r.xEnd);
        json.Field("ref_value", r.refValue);
        json.Field("phase", r.phase);
        json.Field("max_abs", r.maxAbs);
        json.Field("date", DateText(r.date));
        json.Key("values");
        json.BeginArray(true);
        for (double v : r.values) {
            json.Number(v);
        }
        json.EndArray();
        json.EndObject();
    }
    json.EndArray();
    std::printf("%s\n", json.Text().c_str());
    return kExitOk;
}

}  // namespace

// Options that take a value and bare flags are separated first. The first plain word then chooses
// the subcommand. --port and --baud are accepted here for import instrument.
int RunImportCommand(std::span<const std::string_view> argv) {
    static constexpr std::string_view kWithValue[] = {"--device-type", "--machine", "--channels",
                                                      "--home",        "--port",    "--baud"};
    static constexpr std::string_view kFlags[] = {"--help", "--auto"};
    try {
        const Arguments args = SplitArguments(argv, kWithValue, kFlags);
        // With no subcommand the usage goes to stderr and the exit code is kExitUsage. With --help
        // the code is kExitOk.
        if (args.Has("--help") || args.plain.empty()) {
            PrintImportUsage(args.Has("--help") ? stdout : stderr);
            return args.Has("--help") ? kExitOk : kExitUsage;
        }
        if (args.plain[0] == "object") {
            return ImportObject(args);
        }
        if (args.plain[0] == "instrument") {
            return ImportInstrument(args);
        }
        // Anything that is not object or instrument must be records; other words are usage errors.
        if (args.plain[0] != "records") {
            throw UsageError("unknown import command: " + std::string(args.plain[0]));
        }
        return Records(args);
    } catch (const UsageError& e) {
        std::fprintf(stderr, "velmar-cli import: %s\n", e.what());
        PrintImportUsage(stderr);
        return kExitUsage;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "velmar-cli import: %s\n", e.what());
        return kExitFailure;
    }
}

}  // namespace velmar::cli
