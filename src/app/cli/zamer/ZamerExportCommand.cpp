// velmar-cli zamer export FILE --channel N: one channel as CSV or JSON, as stored or converted (another
// kind or quantity, a window, a part in time or frequency, bands) through the program's conversion table.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "analysis/ChannelConversion.hpp"
#include "analysis/engine/TransformTable.hpp"
#include "app/cli/CliTexts.hpp"
#include "app/cli/zamer/ZamerCommand.hpp"
#include "archive/kinds/measurement/NaprPreobrDBLevel.hpp"
#include "common/StringTable.hpp"
#include "session/ProgramSession.hpp"

namespace velmar::cli {
namespace {

using archive::ChannelCoding;
using archive::TChannelRecord;

// True only for the four kind codes listed. Export uses it with the pair flag to decide whether a
// stored channel has two columns per point.
bool IsSpectrumKind(std::uint32_t kind) {
    return kind == 4 || kind == 8 || kind == 16 || kind == 32;
}

// The columns of one exported series: abscissa, value, and for pairs the phase, for harmonics phase and area.
struct ExportTable {
    // The same text is the CSV's first line and the JSON "columns" value, so it must name the
    // values that row yields, in order.
    const char* header = "x,y";
    std::size_t points = 0;
    // Called once per point with an emptied vector, which it fills in header order. The lambdas
    // given here capture by reference, so the series or channel must outlive the table.
    std::function<void(std::size_t, std::vector<double>&)> row;
};

// The whole output is built in memory and written with a single fwrite. JSON gives one object
// holding the channel, the column text and an array of per-point arrays; CSV gives the header,
// then one line per point of values formatted by Real and joined by commas.
void WriteTable(const ExportTable& t, int channel, bool json) {
    std::string out;
    std::vector<double> row;
    if (json) {
        JsonWriter w;
        w.BeginObject();
        w.Field("channel", channel);
        w.Field("columns", t.header);
        w.Key("points");
        w.BeginArray();
        for (std::size_t i = 0; i < t.points; ++i) {
            row.clear();
            t.row(i, row);
            w.BeginArray(true);
            for (double v : row) {
                w.Number(v);
            }
            w.EndArray();
        }
        w.EndArray();
        w.EndObject();
        out = w.Text() + "\n";
    } else {
        out = std::string(t.header) + "\n";
        for (std::size_t i = 0; i < t.points; ++i) {
            row.clear();
            t.row(i, row);
            for (std::size_t j = 0; j < row.size(); ++j) {
                if (j) {
                    out += ',';
                }
                out += Real(row[j]);
            }
            out += '\n';
        }
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
}

// Any one of these options sends the export through the conversion table. --channel, --home, --csv
// and --json leave the stored values as they are.
bool WantsConversion(const Arguments& args) {
    for (std::string_view o :
         {"--kind", "--quantity", "--window", "--t1", "--t2", "--f1", "--f2", "--df", "--bands"}) {
        if (args.Has(o)) {
            return true;
        }
    }
    return false;
}

// The option must be present, since its value is dereferenced; every caller checks Has first.
double RealOption(const Arguments& args, std::string_view option) {
    const auto v = ParseNumber(*args.Get(option));
    if (!v) {
        throw UsageError(common::FormatText(text::kTakesANumber, {option}));
    }
    return *v;
}

// Every option is parsed before the conversion settings are opened, so a malformed option fails as
// a usage error without touching the settings.
int ExportConverted(const Arguments& args, const LoadedChannel& ch, int k) {
    analysis::ChannelConversionOptions o;
    ReadTargetOptions(args, o);
    if (const auto v = args.Get("--window")) {
        const auto w = analysis::ParseWindowName(*v);
        if (!w) {
            throw UsageError(common::FormatText(text::kUnknownWindow, {*v}));
        }
        o.window = *w;
    }
    if (const auto v = args.Get("--bands")) {
        // An empty result means the text was refused.
        o.bands = analysis::ParseBandChoice(*v);
        if (!o.bands) {
            throw UsageError(common::LoadText(text::kBandsChoice));
        }
    }
    if (args.Has("--t1"))
        o.beginTime = RealOption(args, "--t1");
    if (args.Has("--t2"))
        o.endTime = RealOption(args, "--t2");
    if (args.Has("--f1"))
        o.beginFreq = RealOption(args, "--f1");
    if (args.Has("--f2"))
        o.endFreq = RealOption(args, "--f2");
    if (args.Has("--df"))
        o.stepFreq = RealOption(args, "--df");

    const std::unique_ptr<session::ProgramSession> settings = OpenConversions(args);
    // The header's byte size is the value count times sizeof(double). Example: 1024 values give
    // 8192.
    const archive::TDataHeader header =
        archive::HeaderFromChannel(ch.record, static_cast<std::int64_t>(ch.values.size() * sizeof(double)));
    const analysis::ChannelConversion result =
        analysis::ConvertChannel(settings->Engine(), header, ch.values, o);
    // Any status other than kConverted fails, and the message carries that status's token.
    if (result.status != analysis::ConvertStatus::kConverted) {
        throw CommandError(
            common::FormatText(text::kChannelNotConverted, {k, analysis::ConvertStatusToken(result.status)}));
    }
    const analysis::Series& s = result.series;
    ExportTable t;
    t.points = s.Count();
    // A series with explicit x values gets four columns. Phase and area fall back to 0 where their
    // vectors are shorter than the series. Every phase written has phaseShift2 added.
    if (!s.x.empty()) {
        t.header = "x,y,phase,area";
        t.row = [&s](std::size_t i, std::vector<double>& r) {
            r = {s.x[i], s.y[i], i < s.phase.size() ? s.phase[i] + s.phaseShift2 : 0.0,
                 i < s.fourth.size() ? s.fourth[i] : 0.0};
        };
    } else if (!s.phase.empty()) {
        t.header = "x,y,phase";
        t.row = [&s](std::size_t i, std::vector<double>& r) {
            // Here x is computed from the start and the step. Example: xStart 0 and xStep 0.5 give
            // 2.0 at i = 4.
            r = {s.xStart + static_cast<double>(i) * s.xStep, s.y[i], s.phase[i] + s.phaseShift2};
        };
    } else {
        t.row = [&s](std::size_t i, std::vector<double>& r) {
            r = {s.xStart + static_cast<double>(i) * s.xStep, s.y[i]};
        };
    }
    WriteTable(t, k, args.Has("--json"));
    return kExitOk;
}

int Export(const Arguments& args) {
    if (args.plain.size() != 1 || !args.Has("--channel")) {
        throw UsageError(common::LoadText(text::kExportUsage));
    }
    if (args.Has("--csv") && args.Has("--json")) {
        throw UsageError(common::LoadText(text::kCsvOrJson));
    }
    // k is used only in the output and in messages; LoadChannel reads the arguments itself.
    const int k = static_cast<int>(ParseCount("--channel", *args.Get("--channel"), 1, 65535));
    const LoadedChannel ch = LoadChannel(args);
    if (WantsConversion(args)) {
        return ExportConverted(args, ch, k);
    }
    const TChannelRecord& c = ch.record;
    const std::vector<double>& v = ch.values;

    // Columns per point: harmonics carry four values each; pair-flagged spectra a value and a phase.
    const bool harmonics = archive::CodingOf(c) == ChannelCoding::Harmonics;
    // A pair flag counts only on the listed spectrum kinds, and never for harmonics.
    const bool pairs = !harmonics && IsSpectrumKind(c.kind) && c.HasPairFlag();
    const std::size_t width = harmonics ? 4 : pairs ? 2 : 1;
    ExportTable t;
    t.header = harmonics ? "x,y,phase,area" : pairs ? "x,y,phase" : "x,y";
    // Integer division drops a trailing partial group. Example: 10 values of width 4 give 2
    // points, and the last 2 values are not written.
    t.points = v.size() / width;
    t.row = [&](std::size_t i, std::vector<double>& r) {
        // For harmonics x is the first value of each group of four, and the loop starts at 1 so it
        // is not written twice. Otherwise x is firstX + i·step; for example, firstX 0 and step
        // 0.25 give 0.75 at i = 3.
        r.push_back(harmonics ? v[4 * i] : c.firstX + double(i) * c.step);
        for (std::size_t j = harmonics ? 1 : 0; j < width; ++j) {
            r.push_back(v[width * i + j]);
        }
    };
    WriteTable(t, k, args.Has("--json"));
    return kExitOk;
}

constexpr std::string_view kExportWithValue[] = {"--channel", "--kind",  "--quantity", "--window",
                                                 "--t1",      "--t2",    "--f1",       "--f2",
                                                 "--df",      "--bands", "--home"};
constexpr std::string_view kExportFlags[] = {"--csv", "--json"};

}  // namespace

// RunZamerCommand finds this entry by the name "export" and splits the arguments with the two
// lists above before it calls Export.
const ZamerSubcommand kZamerExport{"export", kExportWithValue, kExportFlags, Export};

}  // namespace velmar::cli
