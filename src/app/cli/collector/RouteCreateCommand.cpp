// velmar-cli route create STATION_DIR --name NAME --machine MACHINE_DIR ...: a new route in a station's
// directory over the machines named, made by the route editor's own model, so that the file has the bytes
// the editor would write. Everything is checked before the file is written; on any failure nothing is.

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/cli/ArchiveLookup.hpp"
#include "app/cli/collector/RouteCommand.hpp"
#include "archive/kinds/PathDBLevel.hpp"
#include "common/StringTable.hpp"
#include "common/UiPort.hpp"
#include "common/codec/Codepage.hpp"
#include "common/io/Paths.hpp"
#include "routes/RouteDBLevel.hpp"
#include "routes/RouteTreeModel.hpp"
#include "routes/TextIds.hpp"
#include "session/ProgramSession.hpp"

namespace velmar::cli {
namespace {

namespace fs = std::filesystem;
using archive::TDBLevel;
using archive::TPathDBLevel;

// Options that take a value. --machine may repeat; RunCreate reads every occurrence from
// args.options, not through Get.
constexpr std::string_view kWithValue[] = {"--name", "--machine", "--kind",     "--quantity", "--lines",
                                           "--f0",   "--fn",      "--averages", "--tacho",    "--home"};

// Keeps what the model would have shown, to say it on stderr.
class CollectingUi final : public common::UiPort {
  public:
    // The latest message dialog's text; RunCreate reports it when Write fails.
    std::string last;
    // Every dialog is answered OK with no user present.
    int MessageDialog(const std::string& text, common::DialogType, unsigned) override {
        last = text;
        return common::kResultOk;
    }
    // Text edits and list choices are refused (false, -1) and progress never asks to stop, so the
    // model runs without prompting.
    bool EditText(const std::string&, const std::string&, std::string&) override { return false; }
    int ChooseFromList(const std::string&, const std::vector<std::string>&) override { return -1; }
    bool Progress(const std::string&, double) override { return true; }
};

// The node below `from` (stations and, with `machines`, machines) whose directory is `dir`.
TPathDBLevel* FindByDirectory(TDBLevel& from, const fs::path& dir, bool machines) {
    // Matches by PathKey of canonical paths, so callers pass `dir` already canonical.
    const std::string key = archive::PathKey(dir);
    // Children are loaded before they are counted.
    from.EnsureChildren();
    for (int i = 0; i < from.ChildCount(); ++i) {
        auto* child = dynamic_cast<TPathDBLevel*>(from.ChildAt(i));
        if (child == nullptr) {
            continue;
        }
        // Only plain nodes within the station level range count as stations. Only stations are
        // searched below, depth first; machines, matched only when `machines` is true, are
        // returned but never descended into.
        const bool station = child->GetLevelNumber() >= archive::kLevelFirstStation &&
                             child->GetLevelNumber() <= archive::kLevelLastStation &&
                             child->GetLevelKind() == archive::kLevelKindPlain;
        const bool machine = machines && routes::IsArchiveMachine(child);
        if (!station && !machine) {
            continue;
        }
        // A node is tested on its own directory before its subtree, so an outer station wins over
        // a nested one.
        if (archive::PathKey(CanonicalPath(child->GetPath())) == key) {
            return child;
        }
        if (station) {
            if (TPathDBLevel* below = FindByDirectory(*child, dir, machines)) {
                return below;
            }
        }
    }
    return nullptr;
}

// Reads `option` as one of `allowed`. An absent option gives `fallback`; a number equal to a
// listed code returns it; anything else throws kBadOptionValue naming the option and its text.
// Example: "--averages 4.0" parses to 4 and returns 4, while "--averages 3" or "--averages x"
// throws.
int Code(const Arguments& args, std::string_view option, std::initializer_list<int> allowed, int fallback) {
    const auto text = args.Get(option);
    if (!text) {
        return fallback;
    }
    const std::optional<double> value = ParseNumber(*text);
    for (int code : allowed) {
        if (value && *value == code) {
            return code;
        }
    }
    throw CommandError(
        common::FormatText(routes::text::kBadOptionValue, {std::string(option), std::string(*text)}));
}

int RunCreate(const Arguments& args) {
    // Exactly one positional argument, the station directory, is accepted.
    if (args.plain.size() != 1) {
        throw UsageError("route create takes one station directory");
    }
    const auto name = args.Get("--name");
    if (!name) {
        throw UsageError("route create needs --name");
    }
    std::vector<fs::path> machineDirs;
    // Options are walked in command-line order, so machines are added to the route in the order
    // given.
    for (const auto& [option, value] : args.options) {
        if (option == "--machine") {
            machineDirs.emplace_back(std::string(value));
        }
    }
    if (machineDirs.empty()) {
        throw UsageError("route create needs at least one --machine");
    }

    // The parameters, as the editor's panel reads them when a machine is added.
    routes::PanelInput panel;
    // Defaults when absent: kind 4, quantity 2, averages 1, tacho off.
    panel.kind = Code(args, "--kind", {2, 4}, 4);
    panel.quantity = Code(args, "--quantity", {4, 2, 1}, 2);
    panel.averages = Code(args, "--averages", {1, 2, 4, 8}, 1);
    panel.tacho = Code(args, "--tacho", {0, 1}, 0) == 1;
    // Missing lines and frequencies go in as empty strings, and ReadPanel decides whether they are
    // acceptable.
    panel.lines = std::string(args.Get("--lines").value_or(""));
    panel.f0 = std::string(args.Get("--f0").value_or(""));
    panel.fn = std::string(args.Get("--fn").value_or(""));
    const routes::PanelReading reading = routes::ReadPanel(panel, true);
    // The parameters are checked before any archive is opened.
    if (!reading.parameters) {
        throw CommandError(reading.error);
    }

    // Canonical, so it compares equal to the archive's canonical node paths in FindByDirectory.
    const fs::path stationDir = CanonicalPath(fs::path(std::string(args.plain[0])));
    if (!IsStationDirectory(stationDir)) {
        throw CommandError(common::FormatText(routes::text::kNotAStation, {stationDir.string()}));
    }
    session::ProgramSessionOptions options;
    options.baseDir = SettingsBase(args.Get("--home"));
    options.archiveDirectory = ArchiveAboveStation(stationDir);
    CollectingUi ui;
    // `ui` is declared before the session and the model, so it outlives both of them, which hold
    // its address.
    options.ui = &ui;
    session::ProgramSession session(std::move(options));
    TDBLevel& root = session.OpenArchive();
    // With machines false only stations are searched, at any depth below the root.
    TPathDBLevel* station = FindByDirectory(root, stationDir, false);
    if (station == nullptr) {
        throw CommandError(common::FormatText(routes::text::kStationNotInArchive, {stationDir.string()}));
    }
    // A read-only or disabled station is refused before any model is built.
    if (station->IsReadOnly() || !station->IsEnabled()) {
        throw CommandError(common::FormatText(routes::text::kStationReadOnly, {stationDir.string()}));
    }

    routes::RouteTreeModel model(station, fs::path(), &ui);
    // The name is trimmed before its length is checked.
    model.SetName(common::TrimSpaces(*name));
    // The limit counts CP1251 bytes, one per character, so a Cyrillic name is measured by letters,
    // not by its two-byte UTF-8 form.
    if (common::Utf8ToCp1251(model.Name()).size() > routes::kShortStringLength) {
        throw CommandError(common::LoadText(routes::text::kRouteNameTooLong));
    }
    for (const fs::path& given : machineDirs) {
        std::error_code ec;
        // A relative path that does not exist from the current directory is taken below the
        // station: "M1" with no ./M1 resolves to STATION_DIR/M1. `ec` keeps exists() from
        // throwing.
        const fs::path dir =
            CanonicalPath(given.is_relative() && !fs::exists(given, ec) ? stationDir / given : given);
        // Searched only below this station, so a machine of another station is reported as
        // missing.
        TPathDBLevel* machine = FindByDirectory(*station, dir, true);
        if (machine == nullptr || !routes::IsArchiveMachine(machine)) {
            throw CommandError(common::FormatText(routes::text::kNoSuchMachine, {given.string()}));
        }
        // Every machine gets the same parameters read from the options.
        model.AddMachine(*machine, *reading.parameters);
    }
    // Any problem the model reports stops the command before Write, so no file is created.
    if (const std::string problem = model.SaveProblem(); !problem.empty()) {
        throw CommandError(problem);
    }
    if (!model.Write()) {
        // The model's own message, caught by `ui`, is preferred over the generic write failure
        // text.
        throw CommandError(ui.last.empty() ? common::LoadText(routes::text::kRouteWriteFailed) : ui.last);
    }
    JsonWriter json;
    json.BeginObject();
    json.Field("file", ValidUtf8(model.File().string()));
    json.EndObject();
    std::printf("%s\n", json.Text().c_str());
    return kExitOk;
}

}  // namespace

// No flags, only valued options.
const RouteSubcommand kRouteCreate{"create", kWithValue, {}, RunCreate};

}  // namespace velmar::cli
