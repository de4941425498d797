// velmar-cli zamer import-csv OUT --kind K --quantity Q --step S [--first-x X] DATA.csv...: a new
// measurement file with one channel per CSV file.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <vector>

#include "app/cli/ZamerCommand.hpp"
#include "common/Vocabulary.hpp"
#include "common/io/AtomicFile.hpp"

namespace velmar::cli {
namespace {

namespace fs = std::filesystem;
using archive::TChannelRecord;
using archive::TZamerFile;

// Linear search of the code list; true only when `code` occurs in it.
bool IsKnown(std::uint32_t code, std::span<const std::uint32_t> codes) {
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// One value per line, or "x,y" (the y is taken); for harmonics "frequency,amplitude,phase,area". Empty lines
// and lines starting with "#" are skipped, and so is a first line that holds no number (a column header).
std::vector<double> ReadCsv(const fs::path& path, bool harmonics) {
    std::string text;
    // Read failures arrive as std::system_error and are rethrown as CommandError, so the group
    // reports them like any other command failure.
    try {
        text = common::ReadWholeFile(path);
    } catch (const std::system_error& e) {
        throw CommandError(e.what());
    }
    std::vector<double> values;
    std::size_t lineNumber = 0;
    std::size_t start = 0;
    // Each pass takes one '\n'-terminated line. A last line without a newline ends at text.size(),
    // and a trailing newline leaves start == text.size(), so no extra empty line is produced.
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string_view line(text.data() + start, end - start);
        start = end + 1;
        ++lineNumber;
        // Trailing CR, space and tab are trimmed, so CRLF files read like LF files; leading
        // whitespace is left for ParseNumber.
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) {
            line.remove_suffix(1);
        }
        if (line.empty() || line.front() == '#') {
            continue;
        }
        std::vector<std::optional<double>> fields;
        // Fields are split at any comma, semicolon or tab. With no separator left, substr(from,
        // npos) takes the rest of the line, so "1;2" gives two fields and "1,,2" gives an empty
        // middle field.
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
        const std::string where = path.string() + ":" + std::to_string(lineNumber) + ": ";
        if (!numeric) {
            throw CommandError(where + "not a number");
        }
        // The four harmonic numbers are appended flat, so values holds 4 entries per harmonic and
        // ImportCsv later reads it with stride 4.
        if (harmonics) {
            if (fields.size() != 4) {
                throw CommandError(where + "a harmonic needs frequency, amplitude, phase and area");
            }
            for (const auto& f : fields) {
                values.push_back(*f);
            }
        } else if (fields.size() <= 2) {
            // The last field is taken, so "0.5" and "1,0.5" both give 0.5.
            values.push_back(*fields.back());
        } else {
            throw CommandError(where + "one value or x,y per line");
        }
    }
    // A file holding only comments, blank lines or a header is refused.
    if (values.empty()) {
        throw CommandError(path.string() + ": no values");
    }
    return values;
}

// Removes the file unless it was handed over.
class PendingFile {
  public:
    // Owns a path that the destructor unlinks; errors from unlink are ignored.
    explicit PendingFile(fs::path path) : path_(std::move(path)) {}
    ~PendingFile() {
        if (!path_.empty()) {
            ::unlink(path_.c_str());
        }
    }
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;
    // Clearing the path turns the destructor into a no-op.
    void Keep() { path_.clear(); }

  private:
    fs::path path_;
};

int ImportCsv(const Arguments& args) {
    // plain[0] is OUT and every later plain argument is one CSV file, so at least one input is
    // required.
    if (args.plain.size() < 2 || !args.Has("--kind") || !args.Has("--quantity") || !args.Has("--step")) {
        throw UsageError(
            "zamer import-csv takes OUT --kind K --quantity Q --step S [--first-x X] DATA.csv...");
    }
    // The kind is capped at 65535 because it is stored in the channel record's 16-bit field.
    const auto kind = static_cast<std::uint32_t>(ParseCount("--kind", *args.Get("--kind"), 1, 65535));
    const auto quantity =
        static_cast<std::uint32_t>(ParseCount("--quantity", *args.Get("--quantity"), 1, 1 << 30));
    // Both codes must appear in the common code lists, not merely lie in range.
    if (!IsKnown(kind, common::kKindOrder)) {
        throw UsageError("--kind: unknown kind code " + std::to_string(kind));
    }
    if (!IsKnown(quantity, common::kQuantityOrder)) {
        throw UsageError("--quantity: unknown quantity code " + std::to_string(quantity));
    }
    const auto step = ParseNumber(*args.Get("--step"));
    // ParseNumber yields nothing for text that is not a number; zero and negative steps are
    // refused as well.
    if (!step || *step <= 0) {
        throw UsageError("--step must be a positive number");
    }
    double firstX = 0;
    if (const auto text = args.Get("--first-x")) {
        const auto v = ParseNumber(*text);
        if (!v) {
            throw UsageError("--first-x must be a number");
        }
        firstX = *v;
    }
    const fs::path out(args.plain[0]);
    const bool harmonics = kind == common::kKindHarmonics;
    // The channel count is passed to CreateFile as an int and channels are numbered up to 65535.
    if (args.plain.size() - 1 > 65535) {
        throw UsageError("too many channels");
    }

    // Every input is read and checked before anything is written.
    std::vector<std::vector<double>> channels;
    // Any ReadCsv failure throws here, before OUT or a temporary file exists.
    for (std::size_t i = 1; i < args.plain.size(); ++i) {
        channels.push_back(ReadCsv(fs::path(args.plain[i]), harmonics));
    }
    std::error_code ec;
    // symlink_status counts a symlink, even a dangling one, as existing. This is an early refusal;
    // link() below makes the final check.
    if (fs::exists(fs::symlink_status(out, ec))) {
        throw CommandError(out.string() + ": exists; not replaced");
    }

    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    // tm_sec may be 60 on a leap second, so it is clamped to 59.
    const common::CivilTime moment{local.tm_year + 1900,
                                   local.tm_mon + 1,
                                   local.tm_mday,
                                   local.tm_hour,
                                   local.tm_min,
                                   std::min(local.tm_sec, 59),
                                   0};

    // The file is built under a hidden name and linked into place only when complete, so that neither a
    // failure nor a crash leaves half a measurement under the real name.
    const fs::path dir = out.has_parent_path() ? out.parent_path() : fs::path(".");
    // The hidden name sits in OUT's own directory, so link() stays on one file system; for example
    // "data/m.zam" is built as "data/.m.zam.import-<pid>".
    const fs::path temporary =
        dir / ("." + out.filename().string() + ".import-" + std::to_string(::getpid()));
    // Open failures of the temporary are reported under OUT's name.
    TZamerFile file = [&] {
        try {
            return TZamerFile::CreateFile(temporary, static_cast<int>(channels.size()), moment);
        } catch (const archive::EFailOpenFile& e) {
            throw CommandError(out.string() + ": " + e.what());
        }
    }();
    // Keep() is not called, so the temporary name is removed on every exit, including success,
    // where OUT already links the same data.
    PendingFile pending(temporary);

    archive::ZamerHeader header = file.GetHeader();
    // The header text records OUT's absolute path, not the temporary's.
    header.SetText(fs::absolute(out, ec).string());
    file.SetHeader(header);

    common::MeasurementParams params;
    params.kinds = kind;
    params.quantities = quantity;
    for (std::size_t i = 0; i < channels.size(); ++i) {
        const std::vector<double>& v = channels[i];
        // Harmonics hold 4 numbers per point with the amplitude at offset 1; plain channels hold
        // 1.
        const std::size_t stride = harmonics ? 4 : 1;
        const std::size_t points = v.size() / stride;
        double sum = 0;
        double peak = 0;
        // RMS and peak come from y, for example values 3 and 4 give sum 25, rms sqrt(12.5)≈3.54
        // and peak 4. points is at least 1 because ReadCsv refuses empty input, so the division is
        // defined.
        for (std::size_t j = 0; j < points; ++j) {
            const double y = v[stride * j + (harmonics ? 1 : 0)];
            sum += y * y;
            peak = std::max(peak, std::fabs(y));
        }
        TChannelRecord c;
        c.year = static_cast<std::uint16_t>(moment.year);
        c.month = static_cast<std::uint16_t>(moment.month);
        c.day = static_cast<std::uint16_t>(moment.day);
        c.hour = static_cast<std::uint16_t>(moment.hour);
        c.minute = static_cast<std::uint16_t>(moment.minute);
        c.second = static_cast<std::uint16_t>(moment.second);
        c.rms = std::sqrt(sum / double(points));
        c.peak = peak;
        c.kind = static_cast<std::uint16_t>(kind);
        c.quantity = quantity;
        c.count = static_cast<std::uint32_t>(points);
        c.step = *step;
        c.firstX = harmonics ? v.front() : firstX;
        // Harmonic x spans the first to the last frequency. Plain x is derived, for example firstX
        // 0, step 0.5 and 5 points give lastX 2.
        c.lastX = harmonics ? v[4 * (points - 1)] : firstX + double(points - 1) * *step;
        // Channel numbers in the file start at 1.
        const int k = static_cast<int>(i) + 1;
        file.SetChannel(k, c);
        std::size_t clipped = 0;
        // A negative result or any nonzero clipped count is treated as a failure to store the
        // data.
        if (file.WriteChannelData(k, v, &clipped) < 0 || clipped != 0) {
            throw CommandError(std::string(args.plain[i + 1]) + ": values could not be stored");
        }
        // samples ends as the longest channel's point count.
        params.samples = std::max<std::uint32_t>(params.samples, static_cast<std::uint32_t>(points));
    }
    file.SetParams(params);

    // The data is flushed with fsync before linking, so OUT never names unsynced contents.
    const int fd = ::open(temporary.c_str(), O_RDONLY | O_CLOEXEC);
    const bool synced = fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0) {
        ::close(fd);
    }
    if (!synced) {
        throw CommandError(out.string() + ": cannot be written");
    }
    // link() never replaces: a file that appeared meanwhile under the name is left alone.
    if (::link(temporary.c_str(), out.c_str()) != 0) {
        throw CommandError(out.string() +
                           (errno == EEXIST ? ": exists; not replaced" : ": cannot be created"));
    }
    // Reports the channel count, plural unless it is exactly 1.
    std::printf("%s: %zu channel%s\n", out.c_str(), channels.size(), channels.size() == 1 ? "" : "s");
    return kExitOk;
}

// All four options take a value; the subcommand has no standalone flags.
constexpr std::string_view kImportWithValue[] = {"--kind", "--quantity", "--step", "--first-x"};

}  // namespace

// Registers the subcommand with an empty flag list.
const ZamerSubcommand kZamerImportCsv{"import-csv", kImportWithValue, {}, ImportCsv};

}  // namespace velmar::cli
