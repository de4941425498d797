// velmar-cli collector upload|download ROUTE_FILE --device vantor --port serial:DEVICE ...: a route sent into
// a portable collector, or the measurements taken along it read back and filed under the route's machines in
// the archive the route belongs to. The JSON on stdout says machine by machine what was done; a run that
// did not do everything still prints it, and ends with exit code 2 and a line on stderr.

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/cli/ArchiveLookup.hpp"
#include "app/cli/Cli.hpp"
#include "app/cli/Commands.hpp"
#include "archive/kinds/PathDBLevel.hpp"
#include "common/StringTable.hpp"
#include "common/UiPort.hpp"
#include "common/io/Paths.hpp"
#include "routes/NameCheck.hpp"
#include "routes/RouteDBLevel.hpp"
#include "routes/RoutePlan.hpp"
#include "routes/TextIds.hpp"
#include "routes/collectors/CollectorRun.hpp"
#include "routes/collectors/CollectorTextIds.hpp"
#include "routes/collectors/VantorExchange.hpp"
#include "session/ProgramSession.hpp"

namespace velmar::cli {
namespace {

namespace fs = std::filesystem;
using archive::TDBLevel;
using archive::TPathDBLevel;
using routes::collectors::RunOutcome;
using routes::collectors::RunSummary;

// Options that take the next word as their value; SplitArguments uses this list to tell values
// apart from plain arguments.
constexpr std::string_view kWithValue[] = {"--device",      "--port",    "--baud",
                                           "--sensitivity", "--archive", "--home"};
// The only flag is --help; everything else is either a value option or a plain argument.
constexpr std::string_view kFlags[] = {"--help"};
// "Неверный номер порта ", as the collector windows say it.
constexpr int kBadPortText = 8509;

// Help for both verbs; RunCollectorCommand prints it to stdout for help and to stderr after any
// usage error.
void PrintCollectorUsage(std::FILE* out) {
    std::fputs(
        "usage: velmar-cli collector upload ROUTE_FILE --device vantor --port serial:DEVICE [--baud N]\n"
        "                                  [--sensitivity X]\n"
        "       velmar-cli collector download ROUTE_FILE --device vantor --port serial:DEVICE [--baud N]\n"
        "                                  [--archive ROOT]\n"
        "  --baud N          line speed: 57600 or 115200 (the default)\n"
        "  --sensitivity X   sensor sensitivity sent with each point (0.01 .. 999.99, default 2.82)\n"
        "  --archive ROOT    the archive the route belongs to (default: the directory above its stations)\n",
        out);
}

// Keeps what the archive would have asked, answering no.
class QuietUi final : public common::UiPort {
  public:
    // Gives fixed answers so the archive never waits for a person: dialogs return Ok, text edits
    // and list choices are declined, and progress always reports that work should continue.
    int MessageDialog(const std::string&, common::DialogType, unsigned) override { return common::kResultOk; }
    bool EditText(const std::string&, const std::string&, std::string&) override { return false; }
    int ChooseFromList(const std::string&, const std::vector<std::string>&) override { return -1; }
    bool Progress(const std::string&, double) override { return true; }
};

// The route node of `file` below `node`.
routes::TRouteDBLevel* FindRouteNode(TDBLevel& node, const std::string& key, int depth = 0) {
    // Descends through at most nine levels of nesting, then gives up on that branch and returns
    // nullptr.
    if (depth > 8) {
        return nullptr;
    }
    // Child nodes are loaded here before they are counted, so the search works on a freshly opened
    // archive.
    node.EnsureChildren();
    for (int i = 0; i < node.ChildCount(); ++i) {
        TDBLevel* child = node.ChildAt(i);
        if (auto* route = dynamic_cast<routes::TRouteDBLevel*>(child)) {
            // A route whose path key does not match is skipped without looking inside it; the
            // caller passes the key already built from the canonical route file path.
            if (archive::PathKey(CanonicalPath(route->GetPath())) == key) {
                return route;
            }
            continue;
        }
        const int level = child->GetLevelNumber();
        // The search enters only station-level path nodes, so routes stored under any other kind
        // of node are not found.
        if (level >= archive::kLevelFirstStation && level <= archive::kLevelLastStation &&
            dynamic_cast<TPathDBLevel*>(child) != nullptr) {
            if (routes::TRouteDBLevel* found = FindRouteNode(*child, key, depth + 1)) {
                return found;
            }
        }
    }
    return nullptr;
}

// The serial device name and line speed; baud is 115200 unless --baud is given.
struct Port {
    std::string device;
    int baud = 115200;
};

// Requires "--device vantor" and "--port serial:DEVICE": "serial:/dev/ttyUSB0" gives the device
// "/dev/ttyUSB0", and "serial:" with nothing after it is refused. --baud is checked only against
// the range 50 to 4000000.
Port ParsePort(const Arguments& args) {
    const auto device = args.Get("--device");
    if (!device || *device != "vantor") {
        throw UsageError("--device vantor is the collector this command talks to");
    }
    const auto port = args.Get("--port");
    if (!port || port->substr(0, 7) != "serial:" || port->size() == 7) {
        throw UsageError("--port serial:DEVICE is needed");
    }
    Port result;
    result.device = std::string(port->substr(7));
    if (const auto baud = args.Get("--baud")) {
        result.baud = static_cast<int>(ParseCount("--baud", *baud, 50, 4000000));
    }
    return result;
}

// Writes one JSON object for either verb. Upload uses the keys created/not_sent, with the device
// route and point count per machine; download uses written/not_filed, with the file and channel
// count. Each "why" is the reason text, followed by ": detail" when a detail is present.
void PrintSummary(const RunSummary& summary, bool upload) {
    JsonWriter json;
    json.BeginObject();
    json.Key(upload ? "created" : "written");
    json.BeginArray();
    for (const routes::collectors::FiledMachine& m : summary.written) {
        json.BeginObject(true);
        json.Field("machine", ValidUtf8(m.machine));
        if (upload) {
            json.Field("route", m.deviceRoute);
            json.Field("points", m.channels);
        } else {
            json.Field("file", ValidUtf8(m.file.string()));
            json.Field("channels", m.channels);
        }
        json.EndObject();
    }
    json.EndArray();
    json.Key(upload ? "not_sent" : "not_filed");
    json.BeginArray();
    for (const routes::collectors::NotFiledMachine& m : summary.notFiled) {
        json.BeginObject(true);
        json.Field("machine", ValidUtf8(m.machine));
        std::string why = routes::collectors::ReasonText(m.reason);
        if (!m.detail.empty()) {
            why += ": " + m.detail;
        }
        json.Field("why", ValidUtf8(why));
        json.EndObject();
    }
    json.EndArray();
    json.EndObject();
    std::printf("%s\n", json.Text().c_str());
    std::fflush(stdout);
}

// All checks that need no device run first: the arguments, the route file, the archive root, the
// route node and its items, and for upload the route contents. The serial port is opened only
// after all of them pass.
int Run(std::string_view verb, const Arguments& args) {
    if (args.plain.size() != 1) {
        throw UsageError("collector " + std::string(verb) + " takes one route file");
    }
    const bool upload = verb == "upload";
    // Each verb refuses the option that belongs only to the other verb, before anything is opened.
    if (upload && args.Has("--archive")) {
        throw UsageError("--archive is for download");
    }
    if (!upload && args.Has("--sensitivity")) {
        throw UsageError("--sensitivity is for upload");
    }
    const Port port = ParsePort(args);
    routes::collectors::VantorSettings settings;
    if (const auto text = args.Get("--sensitivity")) {
        const std::optional<double> value = ParseNumber(*text);
        // Values outside 0.01 to 999.99, or text that does not parse as a number, are refused; an
        // accepted value is stored as a float.
        if (!value || *value < 0.01 || *value > 999.99) {
            throw UsageError("--sensitivity takes a number from 0.01 to 999.99");
        }
        settings.sensitivity = static_cast<float>(*value);
    }

    const fs::path routeFile = CanonicalPath(fs::path(std::string(args.plain[0])));
    std::error_code ec;
    if (!fs::is_regular_file(routeFile, ec)) {
        throw CommandError(common::FormatText(routes::text::kNoSuchRouteFile, {routeFile.string()}));
    }
    fs::path archiveRoot;
    if (const auto given = args.Get("--archive")) {
        archiveRoot = CanonicalPath(fs::path(std::string(*given)));
    } else {
        // Without --archive, the route file must sit directly in a station directory, and the
        // archive is taken as the directory above that station.
        if (!IsStationDirectory(routeFile.parent_path())) {
            throw CommandError(common::FormatText(routes::text::kRouteNotInStation, {routeFile.string()}));
        }
        archiveRoot = ArchiveAboveStation(routeFile.parent_path());
    }
    session::ProgramSessionOptions options;
    options.baseDir = SettingsBase(args.Get("--home"));
    options.archiveDirectory = archiveRoot;
    QuietUi ui;
    options.ui = &ui;
    // QuietUi is passed in so that any question the archive asks while opening is answered without
    // blocking.
    session::ProgramSession session(std::move(options));
    TDBLevel& root = session.OpenArchive();
    routes::TRouteDBLevel* route = FindRouteNode(root, archive::PathKey(routeFile));
    if (route == nullptr) {
        throw CommandError(
            common::FormatText(routes::text::kRouteNotInArchive, {routeFile.string(), archiveRoot.string()}));
    }
    // Items are loaded explicitly; a route that fails to load stops the command before any plan is
    // built.
    if (!route->LoadItems()) {
        throw CommandError(common::FormatText(routes::text::kRouteNotRead, {routeFile.string()}));
    }
    const routes::collectors::CollectorRoute plan = routes::collectors::CollectRoute(*route);

    if (upload) {
        // Nothing to put into the collector: said before the port is opened.
        if (routes::collectors::IsEmptyForUpload(plan)) {
            throw CommandError(routes::collectors::EmptyRouteUploadText(session.Program().iniDir));
        }
        // Two machines the collector could not tell apart would mix their measurements: refuse, naming them.
        // Nothing is corrected here, so the check runs on copies and the route file is never involved.
        std::vector<routes::TRouteItem> machines;
        for (const routes::collectors::CollectorMachine& machine : plan.machines) {
            machines.push_back(machine.machine);
        }
        std::vector<routes::TRouteItem*> pointers;
        for (routes::TRouteItem& machine : machines) {
            pointers.push_back(&machine);
        }
        std::string first;
        std::string second;
        // The callback records the pair it is shown and offers no new name; an unfinished check is
        // then reported naming that pair.
        const routes::NameCheckResult check = routes::CheckMachineNames(
            pointers, routes::Collector::kVantor,
            [&](const std::string& existing, const std::string& proposed) -> std::optional<std::string> {
                first = existing;
                second = proposed;
                return std::nullopt;
            });
        if (!check.completed) {
            throw CommandError(common::FormatText(routes::text::kMachinesLookAlike, {first, second}));
        }
        const std::vector<std::string> unsendable =
            routes::UnsendableChannels(*route, routes::BuildRoutePlan(*route), routes::Collector::kVantor);
        if (!unsendable.empty()) {
            // Only the first unsendable channel's message is reported.
            throw CommandError(unsendable.front());
        }
    }

    link::SteadyClock clock;
    // The stop flag starts false and nothing in this command sets it, so the exchange is stopped
    // only by the collector code itself.
    link::StopFlag stop{false};
    link::Waiter waiter(clock, stop);
    std::unique_ptr<link::ByteStream> stream =
        routes::collectors::OpenVantorSerial(port.device, port.baud, waiter);
    // A null stream means the port could not be opened; the message follows the collector windows'
    // wording, with the device name appended.
    if (!stream) {
        // The same words the windows use.
        throw CommandError(common::LoadText(kBadPortText) + port.device + " !");
    }
    routes::collectors::VantorLink vantor(*stream, waiter);
    RunSummary summary;
    if (upload) {
        summary = routes::collectors::VantorUpload(vantor, plan, settings, {}, waiter);
    } else {
        import::DistributionOptions distribution;
        distribution.engine = &session.Engine();
        routes::collectors::ArchiveDownloadSink sink(*route, distribution);
        summary = routes::collectors::VantorDownload(vantor, plan, sink, {}, waiter);
    }
    // The port is closed before anything is printed or judged; this only happens when the exchange
    // returns, since an exception skips it.
    stream->Close();
    PrintSummary(summary, upload);
    // A run that stopped prints its summary and error line and fails. A finished but incomplete
    // run also fails with its own line. Warnings are printed only when everything succeeded.
    if (summary.outcome != RunOutcome::kDone) {
        std::fprintf(stderr, "velmar-cli collector %.*s: %s\n", static_cast<int>(verb.size()), verb.data(),
                     summary.error.c_str());
        return kExitFailure;
    }
    if (!summary.Complete()) {
        std::fprintf(stderr, "velmar-cli collector %.*s: %s\n", static_cast<int>(verb.size()), verb.data(),
                     common::LoadText(upload ? routes::collectors::text::kNotEverythingSent
                                             : routes::collectors::text::kNotEverythingFiled)
                         .c_str());
        return kExitFailure;
    }
    for (const routes::collectors::RunWarning& warning : summary.warnings) {
        std::fprintf(stderr, "velmar-cli collector: %s\n", warning.text.c_str());
    }
    return kExitOk;
}

}  // namespace

// Splits the arguments once, handles help, requires the verb upload or download as the first plain
// word, and then runs it on the remaining plain words. A UsageError also reprints the help on
// stderr.
int RunCollectorCommand(std::span<const std::string_view> argv) {
    try {
        const Arguments args = SplitArguments(argv, kWithValue, kFlags);
        if (args.Has("--help") || (!args.plain.empty() && args.plain[0] == "help")) {
            PrintCollectorUsage(stdout);
            return kExitOk;
        }
        if (args.plain.empty() || (args.plain[0] != "upload" && args.plain[0] != "download")) {
            throw UsageError("expected: collector upload|download ROUTE_FILE ...");
        }
        // Copied so that the verb can be removed and Run sees the route file as its only plain
        // argument.
        Arguments rest = args;
        rest.plain.erase(rest.plain.begin());
        return Run(args.plain[0], rest);
    } catch (const UsageError& e) {
        std::fprintf(stderr, "velmar-cli collector: %s\n", e.what());
        PrintCollectorUsage(stderr);
        return kExitUsage;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "velmar-cli collector: %s\n", e.what());
        return kExitFailure;
    }
}

}  // namespace velmar::cli
