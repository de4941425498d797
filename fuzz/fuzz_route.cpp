// Reads arbitrary bytes as a route file, the way the route node and the route editor do: the header, every
// whole record, and the tree the records describe. The only failure allowed is the reported one
// (RouteFileError); texts must come out as valid UTF-8 within their fields, the tree no deeper than a route
// can be, and writing the tree out and reading it back must give the same records.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "FuzzSupport.hpp"
#include "routes/RouteFile.hpp"
#include "routes/RouteTreeModel.hpp"

using velmar::fuzz::Check;
using velmar::fuzz::CodePoints;
namespace routes = velmar::routes;

namespace {

void CheckText(const std::string& text) {
    const long count = CodePoints(text);
    Check(count >= 0 && count <= static_cast<long>(routes::kShortStringLength));
}

int Depth(const routes::RouteNode& node) {
    int deepest = 0;
    for (const auto& child : node.children) {
        deepest = std::max(deepest, Depth(*child) + 1);
    }
    return deepest;
}

std::span<const std::uint8_t> AsBytes(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    routes::RouteFileContent content;
    try {
        content = routes::ParseRouteFile(std::span(data, size));
    } catch (const routes::RouteFileError&) {
        return 0;
    }
    Check(size >= routes::kRouteHeaderSize);
    Check(content.items.size() == (size - routes::kRouteHeaderSize) / routes::kRouteItemSize);
    Check(content.ignoredTail == (size - routes::kRouteHeaderSize) % routes::kRouteItemSize);
    CheckText(content.header.name);
    for (const routes::TRouteItem& item : content.items) {
        CheckText(item.itemName);
        CheckText(item.objectName);
        CheckText(item.machine);
        for (const std::string& station : item.stations) {
            CheckText(station);
        }
        Check(!content.header.oldLevels || item.level <= 4 || item.level >= 7);
    }

    routes::RouteTreeModel model(nullptr, {}, nullptr);
    model.LoadContent(content);
    Check(Depth(model.Root()) <= routes::kMaxRouteDepth);
    const std::vector<routes::TRouteItem> records = model.Records();
    Check(records.size() <= content.items.size());

    // What the editor writes reads back as the same tree. Compared as bytes: a frequency may be a NaN.
    const std::string written = model.Bytes();
    const routes::RouteFileContent again = routes::ParseRouteFile(AsBytes(written));
    Check(again.items.size() == records.size());
    Check(routes::EncodeRouteFile(again.header.name, again.items) == written);
    routes::RouteTreeModel reread(nullptr, {}, nullptr);
    reread.LoadContent(again);
    Check(reread.Bytes() == written);
    return 0;
}
