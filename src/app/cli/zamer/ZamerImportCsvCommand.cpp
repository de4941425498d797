// velmar-cli zamer import-csv OUT --kind K --quantity Q --step S [--first-x X] [--home BASE] DATA.csv...: a
// new measurement file with one channel per CSV file.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "analysis/ChannelConversion.hpp"
#include "analysis/engine/TransformTable.hpp"
#include "app/cli/CliTexts.hpp"
#include "app/cli/zamer/ZamerCommand.hpp"
#include "archive/files/ZamerRecords.hpp"
#include "archive/kinds/measurement/NaprPreobrDBLevel.hpp"
#include "common/StringTable.hpp"
#include "common/TextIds.hpp"
#include "common/Vocabulary.hpp"
#include "common/codec/Codepage.hpp"
#include "common/codec/DayCount.hpp"
#include "common/codec/RecordMoment.hpp"
#include "common/io/FileError.hpp"
#include "common/io/FileGateway.hpp"
#include "session/ProgramSession.hpp"

namespace velmar::cli {
namespace {

namespace fs = std::filesystem;
using archive::TChannelRecord;
using archive::TZamerFile;

bool IsKnown(std::uint32_t code, std::span<const std::uint32_t> codes) {
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// A kind or quantity named by its code in the conversion table ("Sig", "Acc") or by number, as export takes
// them. A number keeps the messages the command has always given for it.
std::uint32_t CodeOption(const Arguments& args, std::string_view option, std::string_view /*what*/,
                         long highest, std::optional<std::uint32_t> (*parse)(std::string_view),
                         std::span<const std::uint32_t> known) {
    const std::string_view text = *args.Get(option);
    std::uint32_t code = 0;
    if (const auto named = parse(text)) {
        code = *named;
    } else if (std::any_of(text.begin(), text.end(),
                           [](char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; })) {
        throw UsageError(common::FormatText(text::kUnknownCodeWord, {option, text}));
    } else {
        code = static_cast<std::uint32_t>(ParseCount(option, text, 1, highest));
    }
    if (!IsKnown(code, known)) {
        throw UsageError(common::FormatText(text::kUnknownCodeNumber, {option, code}));
    }
    return code;
}

// A CSV file, or a pipe the user named (/dev/stdin, a FIFO) as shell scripts feed it, of at most the size
// of a whole file the program reads.
std::string ReadInput(const fs::path& path) {
    common::FileContent content = common::ReadBoundedInput(path, common::kMaxWholeFileSize);
    if (content.Ok()) {
        return std::move(content.bytes);
    }
    // What did not open "cannot open", a directory "cannot read", with the system's reason.
    int what = common::text::kCantReadFile;
    if (content.status == common::FileReadStatus::kTooLarge) {
        throw CommandError(common::FormatText(common::text::kFileTooLarge, {path.string()}));
    }
    if (content.status == common::FileReadStatus::kMissing ||
        (content.status == common::FileReadStatus::kFailed && content.error != std::errc::io_error)) {
        what = common::text::kCantOpenFile;
    }
    throw CommandError(common::FormatText(what, {path.string(), common::ErrorCodeText(content.error)}));
}

// One value per line, or "x,y" (the y is taken); for harmonics "frequency,amplitude,phase,area". Empty lines
// and lines starting with "#" are skipped, and so is a first line that holds no number (a column header).
std::vector<double> ReadCsv(const fs::path& path, bool harmonics) {
    const std::string text = ReadInput(path);
    std::vector<double> values;
    std::size_t lineNumber = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string_view line(text.data() + start, end - start);
        start = end + 1;
        ++lineNumber;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) {
            line.remove_suffix(1);
        }
        if (line.empty() || line.front() == '#') {
            continue;
        }
        std::vector<std::optional<double>> fields;
        for (std::size_t from = 0;;) {
            const std::size_t comma = line.find_first_of(",;\t", from);
            fields.push_back(
                ParseNumber(line.substr(from, comma == std::string_view::npos ? comma : comma - from)));
            if (comma == std::string_view::npos) {
                break;
            }
            from = comma + 1;
        }
        const bool numeric =
            std::all_of(fields.begin(), fields.end(), [](const auto& f) { return f.has_value(); });
        if (!numeric && values.empty() && lineNumber == 1) {
            continue;
        }
        if (!numeric) {
            throw CommandError(common::FormatText(text::kCsvNotANumber, {path.string(), lineNumber}));
        }
        if (harmonics) {
            if (fields.size() != 4) {
                throw CommandError(common::FormatText(text::kCsvHarmonicFields, {path.string(), lineNumber}));
            }
            for (const auto& f : fields) {
                values.push_back(*f);
            }
        } else if (fields.size() <= 2) {
            values.push_back(*fields.back());
        } else {
            throw CommandError(common::FormatText(text::kCsvOneValue, {path.string(), lineNumber}));
        }
    }
    if (values.empty()) {
        throw CommandError(common::FormatText(text::kCsvNoValues, {path.string()}));
    }
    return values;
}

struct ChannelLayout {
    std::uint32_t kind = 0;
    std::uint32_t quantity = 0;
    double step = 0;
    double firstX = 0;
};

// The RMS a channel record keeps is the velocity RMS of the band the program judges machines by, taken from
// the values as stored (so that it agrees with what `zamer rms` reads back from the file); 0 for a kind or
// quantity that has no velocity spectrum.
void StoreVelocityRms(TZamerFile& file, int k, const analysis::TransformEngine& engine) {
    TChannelRecord c = file.GetChannel(k);
    const std::optional<std::vector<double>> stored = file.ReadChannelData(k);
    double rms = 0;
    if (stored) {
        const archive::TDataHeader header =
            archive::HeaderFromChannel(c, static_cast<std::int64_t>(stored->size() * sizeof(double)));
        rms = analysis::ChannelRms(engine, header, *stored, false).value_or(0.0);
    }
    c.rms = rms;
    file.SetChannel(k, c);
}

// One channel record and its values per input, all stamped with the moment the file was made.
void FillChannels(TZamerFile& file, const std::vector<std::vector<double>>& channels,
                  std::span<const std::string_view> inputs, const ChannelLayout& layout,
                  const common::CivilTime& moment, const analysis::TransformEngine& engine) {
    const std::uint32_t kind = layout.kind;
    const double step = layout.step;
    const double firstX = layout.firstX;
    const bool harmonics = kind == common::kKindHarmonics;
    common::MeasurementParams params;
    params.kinds = kind;
    params.quantities = layout.quantity;
    for (std::size_t i = 0; i < channels.size(); ++i) {
        const std::vector<double>& v = channels[i];
        const std::size_t stride = harmonics ? 4 : 1;
        const std::size_t points = v.size() / stride;
        double peak = 0;
        for (std::size_t j = 0; j < points; ++j) {
            peak = std::max(peak, std::fabs(v[stride * j + (harmonics ? 1 : 0)]));
        }
        TChannelRecord c;
        common::SetRecordMoment(c, moment);
        c.peak = peak;
        c.kind = static_cast<std::uint16_t>(kind);
        c.quantity = layout.quantity;
        c.count = static_cast<std::uint32_t>(points);
        c.step = step;
        c.firstX = harmonics ? v.front() : firstX;
        c.lastX = harmonics ? v[4 * (points - 1)] : firstX + double(points - 1) * step;
        const int k = static_cast<int>(i) + 1;
        file.SetChannel(k, c);
        std::size_t clipped = 0;
        if (file.WriteChannelData(k, v, &clipped) < 0 || clipped != 0) {
            throw CommandError(common::FormatText(text::kValuesNotStored, {inputs[i]}));
        }
        StoreVelocityRms(file, k, engine);
        params.samples = std::max<std::uint32_t>(params.samples, static_cast<std::uint32_t>(points));
    }
    file.SetParams(params);
}

int ImportCsv(const Arguments& args) {
    if (args.plain.size() < 2 || !args.Has("--kind") || !args.Has("--quantity") || !args.Has("--step")) {
        throw UsageError(common::LoadText(text::kImportCsvUsage));
    }
    const std::uint32_t kind =
        CodeOption(args, "--kind", "kind", 65535, analysis::ParseKindCode, common::kKindOrder);
    const std::uint32_t quantity = CodeOption(args, "--quantity", "quantity", 1 << 30,
                                              analysis::ParseQuantityCode, common::kQuantityOrder);
    const auto step = ParseNumber(*args.Get("--step"));
    if (!step || *step <= 0) {
        throw UsageError(common::LoadText(text::kStepPositive));
    }
    double firstX = 0;
    if (const auto text = args.Get("--first-x")) {
        const auto v = ParseNumber(*text);
        if (!v) {
            throw UsageError(common::LoadText(text::kFirstXNumber));
        }
        firstX = *v;
    }
    const fs::path out(args.plain[0]);
    const bool harmonics = kind == common::kKindHarmonics;
    if (args.plain.size() - 1 > 65535) {
        throw UsageError(common::LoadText(text::kTooManyChannels));
    }

    // Every input is read and checked before anything is written.
    std::vector<std::vector<double>> channels;
    for (std::size_t i = 1; i < args.plain.size(); ++i) {
        channels.push_back(ReadCsv(fs::path(args.plain[i]), harmonics));
    }
    std::error_code ec;
    if (fs::exists(fs::symlink_status(out, ec))) {
        throw CommandError(common::FormatText(text::kOutExists, {out.string()}));
    }
    // The header keeps the file's full path as Windows-1251 text: a path that would lose characters there
    // is refused, naming them, rather than stored with "?".
    const std::string headerText = fs::absolute(out, ec).string();
    if (const std::string misfits = common::Cp1251Misfits(headerText); !misfits.empty()) {
        throw CommandError(common::FormatText(text::kPathNotInCp1251, {headerText, misfits}));
    }
    // Settings without a conversion table end the command here, before a file exists: an RMS of 0 stored
    // for want of the table would read as a machine at rest.
    const std::unique_ptr<session::ProgramSession> settings = OpenConversions(args);

    const common::CivilTime moment = common::LocalNow();

    // The measurement is built under a hidden name beside OUT and takes the name only when complete, so
    // that neither a failure nor a crash leaves half a measurement under it.
    std::optional<common::PendingNewFile> pending;
    try {
        pending.emplace(out);
        archive::ZamerHeader header;
        header.SetText(headerText);
        common::SetRecordMoment(header, moment);
        archive::ZamerDescription description;
        description.channelCount = static_cast<std::uint16_t>(channels.size());
        const std::vector<std::uint8_t> image = archive::NewFileImage(header, description);
        pending->Write(std::string_view(reinterpret_cast<const char*>(image.data()), image.size()));
    } catch (const std::system_error& e) {
        // The gateway's text names the file and the reason (no permission, a full disk).
        throw CommandError(e.what());
    }
    {
        TZamerFile file = TZamerFile::OpenFile(pending->HiddenPath());
        FillChannels(file, channels, std::span(args.plain).subspan(1), {kind, quantity, *step, firstX},
                     moment, settings->Engine());
    }
    try {
        pending->Publish();
    } catch (const std::system_error& e) {
        throw CommandError(e.code() == std::errc::file_exists
                               ? common::FormatText(text::kOutExists, {out.string()})
                               : std::string(e.what()));
    }
    std::printf("%s: %zu channel%s\n", out.c_str(), channels.size(), channels.size() == 1 ? "" : "s");
    return kExitOk;
}

constexpr std::string_view kImportWithValue[] = {"--kind", "--quantity", "--step", "--first-x", "--home"};

}  // namespace

const ZamerSubcommand kZamerImportCsv{"import-csv", kImportWithValue, {}, ImportCsv};

}  // namespace velmar::cli
