// velmar-cli runup show FILE: a run-up or coast-down record ("*.VIB") as JSON, every curve in full
// precision.

#include <cstdio>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "app/cli/Cli.hpp"
#include "app/cli/Commands.hpp"
#include "archive/files/RazgonFile.hpp"
#include "archive/node/FailOpenFile.hpp"
#include "common/Errors.hpp"
#include "common/codec/DayCount.hpp"

namespace velmar::cli {
namespace {

namespace fs = std::filesystem;
using archive::RazgonCurve;

// Help text for "runup"; printed to stderr with the usage code when no arguments are given, or to
// stdout for help.
void PrintRunupUsage(std::FILE* out) {
    std::fputs(
        "usage:\n"
        "  velmar-cli runup show FILE\n"
        "    FILE    a run-up or coast-down record (*.VIB); prints signature, moment, direction (1 run-up,\n"
        "            0 coast-down), the speeds (rpm) and per channel the amplitude and phase of orders 1-3\n"
        "            and the RMS\n",
        out);
}

// Writes one named array of doubles; it is used for both the record-wide curves and each
// per-channel curve.
void Array(JsonWriter& json, std::string_view key, const std::vector<double>& values) {
    json.Key(key);
    json.BeginArray(true);
    for (double v : values) {
        json.Number(v);
    }
    json.EndArray();
}

// Reads the whole record first, then writes it as one JSON object. A file that cannot be opened
// and a file that does not parse as a run-up record produce different messages.
int Show(std::span<const std::string_view> args) {
    const Arguments parsed = SplitArguments(args, {}, {});
    if (parsed.plain.size() != 1) {
        throw UsageError("runup show takes one FILE");
    }
    const fs::path path{std::string(parsed.plain[0])};
    archive::RazgonRecord record;
    // Read errors become CommandError so RunRunupCommand reports them with the failure code; other
    // exceptions pass through unchanged.
    try {
        record = archive::TRazgonFile::Read(path);
    } catch (const archive::EFailOpenFile&) {
        throw CommandError("cannot read " + path.string());
    } catch (const common::FormatError& error) {
        throw CommandError(path.string() + ": not a run-up record (" + error.what() + ")");
    }
    JsonWriter json;
    json.BeginObject();
    // The record's old flag picks which of the two signatures is reported.
    json.Field("signature", record.old ? "QXV10" : "QXV11");
    json.Field("moment", record.moment);
    json.Field("date", common::FormatIniDate(record.moment) + " " + common::FormatIniTime(record.moment));
    // The file's direction byte: 1 for a run-up, 0 for a coast-down; "kind" says it in words.
    json.Field("direction", record.runUp ? 1 : 0);
    json.Field("kind", record.runUp ? "run-up" : "coast-down");
    json.Field("carried", record.carried);
    json.Field("declared_points", record.declaredPoints);
    json.Field("missing_channels", record.missingChannels);
    Array(json, "speeds", record.speeds);
    Array(json, "seconds", record.seconds);
    json.Key("channels");
    json.BeginArray();
    // This fixed table sets both the order and the key names of the seven curves written for every
    // channel.
    static constexpr std::pair<RazgonCurve, std::string_view> kCurves[] = {
        {RazgonCurve::kAmplitude1, "amplitude1"},
        {RazgonCurve::kPhase1, "phase1"},
        {RazgonCurve::kAmplitude2, "amplitude2"},
        {RazgonCurve::kPhase2, "phase2"},
        {RazgonCurve::kAmplitude3, "amplitude3"},
        {RazgonCurve::kPhase3, "phase3"},
        {RazgonCurve::kRms, "rms"},
    };
    for (const archive::RazgonChannel& channel : record.channels) {
        json.BeginObject();
        json.Field("number", channel.number);
        json.Field("shown", channel.shown);
        json.Key("params");
        json.BeginArray(true);
        // The params bytes are written as integers, one array element per byte.
        for (std::uint8_t b : channel.params) {
            json.Integer(b);
        }
        json.EndArray();
        for (const auto& [curve, key] : kCurves) {
            Array(json, key, channel.Curve(curve));
        }
        json.EndObject();
    }
    json.EndArray();
    json.EndObject();
    std::printf("%s\n", json.Text().c_str());
    // Output is complete only if the flush succeeds; otherwise the failure code is returned.
    return std::fflush(stdout) == 0 ? kExitOk : kExitFailure;
}

}  // namespace

// Same dispatch pattern as the archive command: "show" is the only subcommand, UsageError maps to
// the usage code and other exceptions to the failure code.
int RunRunupCommand(std::span<const std::string_view> args) {
    if (args.empty() || args.front() == "help" || args.front() == "--help") {
        PrintRunupUsage(args.empty() ? stderr : stdout);
        return args.empty() ? kExitUsage : kExitOk;
    }
    const std::string_view sub = args.front();
    try {
        if (sub == "show") {
            return Show(args.subspan(1));
        }
        throw UsageError("unknown runup command '" + std::string(sub) + "'");
    } catch (const UsageError& error) {
        std::fprintf(stderr, "velmar-cli runup: %s (see velmar-cli runup help)\n", error.what());
        return kExitUsage;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "velmar-cli runup %.*s: %s\n", static_cast<int>(sub.size()), sub.data(),
                     error.what());
        return kExitFailure;
    }
}

}  // namespace velmar::cli
