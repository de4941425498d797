// velmar-cli plot FILE --channel N [--kind K --quantity Q] --pdf OUT.pdf|--png OUT.png: one channel drawn as
// a signal window and printed on an A4 page, as the program prints it (header, grid, cursor texts, names),
// into a PDF or a PNG picture. A measurement that lies in an archive is named as the program names it on
// paper: the archive's name in the header, the channel's name and the measurement's description under the
// graph; a file outside any archive is named by its file name. Needs no display: Qt draws off screen.

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>

#include "analysis/ChannelConversion.hpp"
#include "app/cli/Commands.hpp"
#include "app/cli/MeasurementOptions.hpp"
#include "archive/kinds/measurement/NaprPreobrDBLevel.hpp"
#include "archive/kinds/measurement/ZamerDBLevel.hpp"
#include "archive/kinds/plant/ProgDBLevel.hpp"
#include "common/StringTable.hpp"
#include "common/Vocabulary.hpp"
#include "session/ProgramSession.hpp"
#include "ui/kit/text/TextIds.hpp"
#include "ui/kit/text/UiText.hpp"
#include "ui/print/PageOutput.hpp"
#include "ui/print/PageTexts.hpp"
#include "ui/signal/SignalWindowModel.hpp"

namespace velmar::cli {

namespace {

constexpr std::string_view kWithValue[] = {"--channel", "--kind", "--quantity", "--pdf",
                                           "--png",     "--home", "--dpi"};
constexpr std::string_view kFlags[] = {"--every-point"};

// What the plotted window shows, kept alive while the model points into it.
struct PlotData {
    std::uint32_t kind = 0;
    std::uint32_t quantity = 0;
    double firstX = 0;
    double step = 1;
    double rms = 0;
    std::vector<double> values, phases, xs, areas;
};

PlotData Load(const Arguments& args, int k) {
    const LoadedChannel ch = LoadChannel(args);
    PlotData d;
    const bool convert = args.Has("--kind") || args.Has("--quantity");
    const bool plain = archive::CodingOf(ch.record) != archive::ChannelCoding::Harmonics &&
                       !(ch.record.kind >= 4 && ch.record.kind <= 32 && ch.record.HasPairFlag());
    if (!convert && plain) {
        d.kind = ch.record.kind;
        d.quantity = ch.record.quantity;
        d.firstX = ch.record.firstX;
        d.step = ch.record.step;
        d.values = ch.values;
        return d;
    }
    analysis::ChannelConversionOptions o;
    o.kind = ch.record.kind;
    o.quantity = ch.record.quantity;
    ReadTargetOptions(args, o);
    const std::unique_ptr<session::ProgramSession> settings = OpenConversions(args);
    const archive::TDataHeader header =
        archive::HeaderFromChannel(ch.record, static_cast<std::int64_t>(ch.values.size() * sizeof(double)));
    analysis::ChannelConversion r = analysis::ConvertChannel(settings->Engine(), header, ch.values, o);
    if (r.status != analysis::ConvertStatus::kConverted) {
        throw CommandError("channel " + std::to_string(k) +
                           " does not convert: " + std::string(analysis::ConvertStatusToken(r.status)));
    }
    analysis::Series& s = r.series;
    d.kind = static_cast<std::uint32_t>(s.kind);
    d.quantity = static_cast<std::uint32_t>(s.quantity);
    d.firstX = s.xStart;
    d.step = s.xStep;
    d.rms = s.rms;
    d.values = std::move(s.y);
    d.xs = std::move(s.x);
    if (!d.xs.empty()) {
        d.areas = std::move(s.fourth);
    }
    for (double& p : s.phase) {
        p += s.phaseShift2;
    }
    d.phases = std::move(s.phase);
    return d;
}

// The page's names as the program prints them, when `file` is a measurement of an archive: false, and
// nothing set, otherwise.
bool NameFromArchive(const Arguments& args, const std::filesystem::path& file, int channel,
                     ui::print::PageContent& page, ui::print::PrintedWindow& window) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path absolute = fs::absolute(file, ec);
    if (ec) {
        return false;
    }
    try {
        session::ProgramSessionOptions options;
        options.baseDir = SettingsBase(args.Get("--home"));
        options.archiveDirectory = MeasurementArchiveRoot(absolute);
        session::ProgramSession session(std::move(options));
        archive::TZamerDBLevel* measurement = FindArchiveMeasurement(session.OpenArchive(), absolute);
        if (measurement == nullptr) {
            return false;
        }
        const archive::TDBLevel* direction = measurement->FindChannel(channel);
        page.archiveName = ui::print::PageArchiveName(*measurement);
        ui::print::NameWindow(window, direction != nullptr ? *direction : *measurement);
        return true;
    } catch (const std::exception&) {
        // Not an archive that opens (no settings, a foreign folder): the file names the page.
        return false;
    }
}

int Plot(std::span<const std::string_view> raw) {
    const Arguments args = SplitArguments(raw, kWithValue, kFlags);
    if (args.plain.size() != 1 || !args.Has("--channel") || (args.Has("--pdf") == args.Has("--png"))) {
        throw UsageError("plot takes FILE --channel N [--kind K --quantity Q] --pdf OUT.pdf|--png OUT.png");
    }
    const int k = static_cast<int>(ParseCount("--channel", *args.Get("--channel"), 1, 65535));
    const int dpi = args.Has("--dpi") ? static_cast<int>(ParseCount("--dpi", *args.Get("--dpi"), 30, 2400))
                                      : (args.Has("--pdf") ? ui::print::kPdfDotsPerInch : 150);
    PlotData d = Load(args, k);
    if (d.values.empty()) {
        throw CommandError("channel " + std::to_string(k) + " holds no points");
    }

    // Qt draws texts only with an application; no display is needed for that.
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    int argc = 1;
    char name[] = "velmar-cli";
    char* argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);

    ui::SignalWindowModel model;
    ui::SignalSeries series;
    series.kind = d.kind;
    series.quantity = d.quantity;
    series.sampling = {d.firstX, d.step, static_cast<int>(d.values.size())};
    series.values = d.values;
    series.phases = d.phases;
    series.xs = d.xs;
    series.areas = d.areas;
    series.rms = d.rms;
    const common::ViewSettings view;
    model.SetClientSize(900, 560);
    model.SetSeries(series, common::DisplayFactor(d.kind, d.quantity, view), view,
                    ui::SignalWindowModel::Keep::Nothing);

    ui::print::PageContent page;
    page.publisher = ui::UiText(ui::text::kMakerName);
    page.clientWidth = model.ClientWidth();
    page.clientHeight = model.ClientHeight();
    page.decimateCurves = !args.Has("--every-point");
    ui::print::PrintedWindow w;
    w.model = &model;
    const std::filesystem::path file{std::string(args.plain[0])};
    if (!NameFromArchive(args, file, k, page, w)) {
        page.archiveName = file.filename().string();
        w.channelName = "#" + std::to_string(k);
        w.description = page.archiveName;
    }
    page.windows.push_back(w);

    QByteArray bytes;
    std::string out;
    if (const auto pdf = args.Get("--pdf")) {
        bytes = ui::print::PagePdf(page, dpi);
        out = std::string(*pdf);
    } else {
        const QImage image = ui::print::PageImage(page, dpi);
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (!image.save(&buffer, "PNG")) {
            throw CommandError("cannot encode the picture");
        }
        out = std::string(*args.Get("--png"));
    }
    try {
        ui::print::WritePageFile(out, bytes);
    } catch (const std::system_error& e) {
        throw CommandError(e.what());
    }
    JsonWriter json;
    json.BeginObject();
    json.Field("output", out);
    json.Field("channel", k);
    json.Field("points", static_cast<std::int64_t>(d.values.size()));
    json.Field("bytes", static_cast<std::int64_t>(bytes.size()));
    json.EndObject();
    std::printf("%s\n", json.Text().c_str());
    return kExitOk;
}

}  // namespace

int RunPlotCommand(std::span<const std::string_view> args) {
    try {
        return Plot(args);
    } catch (const UsageError& e) {
        std::fprintf(stderr, "velmar-cli plot: %s\n", e.what());
        return kExitUsage;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "velmar-cli plot: %s\n", e.what());
        return kExitFailure;
    }
}

}  // namespace velmar::cli
