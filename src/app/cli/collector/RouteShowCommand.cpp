// velmar-cli route show FILE: the route file as the program holds it (records of an old file with their
// levels raised), as JSON.

#include <cstdio>
#include <filesystem>
#include <string>

#include "app/cli/collector/RouteCommand.hpp"
#include "common/StringTable.hpp"
#include "routes/RouteFile.hpp"
#include "routes/TextIds.hpp"

namespace velmar::cli {
namespace {

namespace fs = std::filesystem;

int RunShow(const Arguments& args) {
    // Exactly one positional argument, the route file.
    if (args.plain.size() != 1) {
        throw UsageError("route show takes one route file");
    }
    const fs::path file{std::string(args.plain[0])};
    routes::RouteFileContent content;
    try {
        // Only RouteFileError is translated here; other exceptions reach RunRouteCommand's
        // std::exception handler and end in kExitFailure.
        content = routes::ReadRouteFile(file);
    } catch (const routes::RouteFileError& e) {
        // A short header gives kRouteFileShort, a bad signature kNotARouteFile, and any other
        // problem kRouteFileUnreadable, each naming the file.
        const int why = e.Problem() == routes::RouteFileProblem::kShortHeader ? routes::text::kRouteFileShort
                        : e.Problem() == routes::RouteFileProblem::kBadSignature
                            ? routes::text::kNotARouteFile
                            : routes::text::kRouteFileUnreadable;
        throw CommandError(common::FormatText(why, {file.string()}));
    }
    JsonWriter json;
    json.BeginObject();
    // The signature comes from the header's oldLevels flag: "QXR10" when it is set, "QXR11"
    // otherwise.
    json.Field("signature", content.header.oldLevels ? "QXR10" : "QXR11");
    // Every text field goes through ValidUtf8 before it is written.
    json.Field("name", ValidUtf8(content.header.name));
    json.Key("items");
    json.BeginArray();
    for (const routes::TRouteItem& item : content.items) {
        json.BeginObject();
        // One object per record in file order, with every record field written whether or not its
        // kind uses it.
        json.Field("level", item.level);
        json.Field("name", ValidUtf8(item.itemName));
        json.Field("object_name", ValidUtf8(item.objectName));
        json.Field("has_children", item.hasChildren);
        json.Field("has_next", item.hasNext);
        json.Key("stations");
        json.BeginArray(true);
        for (const std::string& station : item.stations) {
            json.String(ValidUtf8(station));
        }
        json.EndArray();
        json.Field("machine", ValidUtf8(item.machine));
        json.Field("channel", item.channel);
        json.Field("kind", item.kind);
        json.Field("quantity", item.quantity);
        json.Field("lines", item.lines);
        json.Field("f0", item.f0);
        json.Field("fn", item.fn);
        json.Field("averages", item.averages);
        json.Field("tacho", item.tacho);
        json.EndObject();
    }
    json.EndArray();
    json.EndObject();
    std::printf("%s\n", json.Text().c_str());
    return kExitOk;
}

}  // namespace

// Takes no options or flags.
const RouteSubcommand kRouteShow{"show", {}, {}, RunShow};

}  // namespace velmar::cli
