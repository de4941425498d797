// velmar-cli archive trend MACHINE_DIR --channel N [--csv] [--band LOW:HIGH] [--home BASE]: the RMS value
// and colour state of one channel in every measurement of a machine, oldest first.

#include <cstdio>
#include <filesystem>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>

#include "analysis/trend/ChannelTrend.hpp"
#include "app/cli/ArchiveLookup.hpp"
#include "app/cli/Cli.hpp"
#include "app/cli/CliTexts.hpp"
#include "app/cli/Commands.hpp"
#include "archive/kinds/PathDBLevel.hpp"
#include "archive/kinds/plant/AgregatDBLevel.hpp"
#include "archive/kinds/plant/ProgDBLevel.hpp"
#include "common/StringTable.hpp"
#include "common/codec/DayCount.hpp"
#include "common/io/Paths.hpp"
#include "session/ProgramSession.hpp"

namespace velmar::cli {

namespace {

namespace fs = std::filesystem;

// Reads "LOW:HIGH" in Hz, or gives nullopt when --band is absent. For example, "10:1000" gives
// {10, 1000}, while "1000:10", "-5:10" and "10" (no colon, so high is empty) are all refused.
std::optional<analysis::TrendBand> ParseBand(std::optional<std::string_view> text) {
    if (!text) {
        return std::nullopt;
    }
    const std::size_t colon = text->find(':');
    // With no colon, substr(0, npos) is the whole text; high is then left empty, which forces the
    // usage error below.
    const std::optional<double> low = ParseNumber(text->substr(0, colon));
    const std::optional<double> high =
        colon == std::string_view::npos ? std::nullopt : ParseNumber(text->substr(colon + 1));
    if (!low || !high || !(*high > *low) || *low < 0) {
        throw UsageError(common::LoadText(text::kBandLowHigh));
    }
    return analysis::TrendBand{*low, *high};
}

}  // namespace

// Parses the arguments, finds the archive above the machine directory, opens it without writing
// any state, finds the machine node, and prints one point per measurement as CSV or JSON.
int RunArchiveTrend(std::span<const std::string_view> args) {
    static constexpr std::string_view kWithValue[] = {"--channel", "--home", "--band"};
    // Only --csv changes the output; --json is accepted as a flag, and JSON is what is printed
    // without --csv anyway.
    static constexpr std::string_view kFlags[] = {"--csv", "--json"};
    const Arguments parsed = SplitArguments(args, kWithValue, kFlags);
    if (parsed.plain.size() != 1) {
        throw UsageError(common::LoadText(text::kTrendUsage));
    }
    const std::optional<std::string_view> channelText = parsed.Get("--channel");
    if (!channelText) {
        throw UsageError(common::LoadText(text::kTrendChannel));
    }
    // Channel numbers are accepted only from 1 to 10000.
    const int channel = static_cast<int>(ParseCount("--channel", *channelText, 1, 10000));
    const std::optional<analysis::TrendBand> band = ParseBand(parsed.Get("--band"));
    std::error_code ec;
    // An absolute, lexically normalized path gives the lookups below one form of the machine
    // directory, so a path like "a/../M" is handled as "M".
    const fs::path machineDir = fs::absolute(fs::path(std::string(parsed.plain[0])), ec).lexically_normal();
    if (!fs::is_directory(machineDir, ec)) {
        throw CommandError(common::FormatText(text::kNotADirectory, {machineDir.string()}));
    }
    // The whole archive above the machine is opened, since the machine node is found within the
    // archive tree rather than loaded on its own.
    const std::optional<fs::path> archiveDir = ArchiveAboveMachine(machineDir);
    if (!archiveDir) {
        throw CommandError(common::FormatText(text::kNoArchiveAbove, {machineDir.string()}));
    }
    session::ProgramSessionOptions options;
    options.baseDir = fs::absolute(SettingsBase(parsed.Get("--home")));
    options.archiveDirectory = *archiveDir;
    session::ProgramSession session(std::move(options));
    archive::TProgDBLevel& root = session.OpenArchive();
    // Reading the trend must leave the machine's stored colour states untouched on disk.
    root.SetStatesWritten(false);
    archive::TAgregatDBLevel* machine = FindArchiveMachine(root, machineDir);
    if (machine == nullptr) {
        throw CommandError(
            common::FormatText(text::kNotAMachine, {machineDir.string(), archiveDir->string()}));
    }
    const analysis::ChannelTrendResult trend = analysis::ChannelTrend(*machine, channel, band);
    std::string out;
    if (parsed.Has("--csv")) {
        // The band_power column exists only with --band; a point with no band power gets an empty
        // field, so every row keeps the same number of columns.
        out = band ? "date,rms,state,band_power\n" : "date,rms,state\n";
        for (const analysis::TrendPoint& p : trend.points) {
            out += common::FormatIniDate(p.moment) + " " + common::FormatIniTime(p.moment) + "," +
                   Real(p.rms) + "," + std::to_string(p.state);
            if (band) {
                out += "," + (p.bandPower ? Real(*p.bandPower) : std::string());
            }
            out += '\n';
        }
    } else {
        JsonWriter json;
        json.BeginArray();
        for (const analysis::TrendPoint& p : trend.points) {
            json.BeginObject(true);
            json.Field("date", common::FormatIniDate(p.moment) + " " + common::FormatIniTime(p.moment));
            json.Field("rms", p.rms);
            json.Field("state", p.state);
            // The raw moment is given alongside the formatted date so readers can sort or compute
            // with it without parsing text.
            json.Field("moment", p.moment);
            json.Field("measurement", ValidUtf8(p.measurement));
            if (band) {
                json.Key("band_power");
                if (p.bandPower) {
                    json.Number(*p.bandPower);
                } else {
                    // With --band every object keeps the "band_power" key; a missing value is
                    // written as NaN rather than being left out.
                    json.Number(std::numeric_limits<double>::quiet_NaN());
                }
            }
            json.EndObject();
        }
        json.EndArray();
        out = json.Text() + "\n";
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return std::fflush(stdout) == 0 ? kExitOk : kExitFailure;
}

}  // namespace velmar::cli
