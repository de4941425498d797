// velmar-cli zamer rms FILE --channel N: the RMS of a channel's velocity, as the program's conversion
// table derives it.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "analysis/ChannelConversion.hpp"
#include "app/cli/CliTexts.hpp"
#include "app/cli/zamer/ZamerCommand.hpp"
#include "archive/kinds/measurement/NaprPreobrDBLevel.hpp"
#include "common/StringTable.hpp"
#include "session/ProgramSession.hpp"

namespace velmar::cli {
namespace {

// The channel number is checked to lie in 1..65535 and is kept for the error message. The channel
// itself is loaded before the conversion settings are opened, so a bad file or channel is reported
// first.
int Rms(const Arguments& args) {
    if (args.plain.size() != 1 || !args.Has("--channel")) {
        throw UsageError(common::LoadText(text::kRmsUsage));
    }
    const int k = static_cast<int>(ParseCount("--channel", *args.Get("--channel"), 1, 65535));
    const LoadedChannel ch = LoadChannel(args);
    const std::unique_ptr<session::ProgramSession> settings = OpenConversions(args);
    const archive::TDataHeader header =
        archive::HeaderFromChannel(ch.record, static_cast<std::int64_t>(ch.values.size() * sizeof(double)));
    const auto rms = analysis::ChannelRms(settings->Engine(), header, ch.values, args.Has("--calibration"));
    // An empty result means the kind or quantity has no velocity spectrum; this is an error here,
    // while import stores 0 in that case.
    if (!rms) {
        throw CommandError(common::FormatText(text::kNoVelocitySpectrum, {k}));
    }
    std::printf("%s\n", Real(*rms).c_str());
    return kExitOk;
}

constexpr std::string_view kRmsWithValue[] = {"--channel", "--home"};
// --calibration is a flag that takes no value and is passed through to ChannelRms.
constexpr std::string_view kRmsFlags[] = {"--calibration"};

}  // namespace

const ZamerSubcommand kZamerRms{"rms", kRmsWithValue, kRmsFlags, Rms};

}  // namespace velmar::cli
