#pragma once
// What the route editor does, without a window: the route as a tree under a root that has no record
// ("Маршрут"), machines added from the archive as a chain of their stations with one channel record per
// measurement channel, parameters applied to a node and everything below it, deletion, and the writing of
// the file with the sibling and child flags taken from the tree. The editor window and `velmar-cli route
// create` both build routes through this, so that a route made either way has the same bytes.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "routes/RouteFile.hpp"
#include "routes/RouteItem.hpp"

namespace velmar::archive {
class TDBLevel;
class TPathDBLevel;
}  // namespace velmar::archive

namespace velmar::common {
class UiPort;
}

namespace velmar::routes {

struct RouteNode {
    std::optional<TRouteItem> item;  // none for the root
    std::string caption;
    RouteNode* parent = nullptr;
    std::vector<std::unique_ptr<RouteNode>> children;
    bool expanded = false;
};

// A route tree is never deeper than its stations (levels 2 to 6), a machine and a channel; a file that says
// otherwise is damaged, and reading stops there.
inline constexpr int kMaxRouteDepth = 8;

// The parameter panel as the user left it: the chosen codes of the three lists (none when nothing is
// chosen) and the texts of the three boxes.
struct PanelInput {
    std::optional<int> kind;
    std::optional<int> quantity;
    std::string lines;
    std::string f0;
    std::string fn;
    std::optional<int> averages;
    bool tacho = false;
};

// Parameters read from the panel, or the text that says what is wrong with them.
struct PanelReading {
    std::optional<RouteParameters> parameters;
    std::string error;
};

// Reads the panel. With defaults ("Добавить"), what is not chosen or empty takes the defaults of a new
// channel (spectrum, velocity, 800 lines, 0 to 1000 Hz, no averaging); without ("Применить") an empty list
// gives 0 and an empty line count is an error. Frequencies accept "," or "."; a text that is no number
// counts as 0. Refused: a line count that is no whole number or not above 0, an upper frequency not above
// 0, a negative lower one, and a lower one not below the upper (no collector can measure such a band, and
// several would divide by these numbers).
PanelReading ReadPanel(const PanelInput& input, bool withDefaults);
// The panel showing `parameters`: frequencies with 7 significant digits.
PanelInput ShowPanel(const RouteParameters& parameters);
std::string FormatFrequency(double hz);

class RouteTreeModel {
  public:
    // The route of `file` (empty: a new route with no file yet) held by `station`. Messages go to `ui`
    // (none: nothing is shown).
    RouteTreeModel(archive::TPathDBLevel* station, std::filesystem::path file, common::UiPort* ui);

    // Reads the file into the tree (levels of an old file raised). False when it cannot be read: the tree
    // then stays empty and the name too, and writing makes the file anew.
    bool Load();
    // The tree and name of a route file read already.
    void LoadContent(RouteFileContent content);

    const std::string& Name() const noexcept { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::filesystem::path& File() const noexcept { return file_; }
    archive::TPathDBLevel* Station() const noexcept { return station_; }
    RouteNode& Root() noexcept { return root_; }
    const RouteNode& Root() const noexcept { return root_; }

    // The channel whose parameters the panel shows for `node`: its own record at a channel level, else the
    // first channel down the chain of first children; none when there is none.
    static const TRouteItem* ShownChannel(const RouteNode& node);

    // Adds the chain from just below the route's station down to `machine`, then one channel record per
    // measurement channel (points without a channel are left out), all with `parameters`. Returns the
    // machine's node; none, and nothing added, when `machine` is no machine below the station.
    RouteNode* AddMachine(archive::TDBLevel& machine, const RouteParameters& parameters);
    // Removes a node that has a record, with everything below it.
    void Remove(RouteNode& node);
    // Gives a node with a record the item name (trimmed, at most 60 characters; an empty one keeps the old
    // name) and writes the parameters into it and every node below it. Channel numbers and names stay.
    void Apply(RouteNode& node, std::string_view itemName, const RouteParameters& parameters);

    // The records as they are written: pre-order, item names from the captions, flags from the tree.
    std::vector<TRouteItem> Records() const;
    // The file's bytes.
    std::string Bytes() const;

    // What keeps the route from being saved ("Сохранить"): an empty name, or characters the file cannot
    // hold in the name or a caption. Empty when it can be saved.
    std::string SaveProblem() const;
    // Writes the file: an existing route is replaced only by a complete new file; a new one gets the
    // station's next free "R" name for `moment` (a day count) and never replaces anything. Tells the user
    // and answers false when it cannot.
    bool Write(double moment);
    // The same, dated now.
    bool Write();

  private:
    void Report(int textId) const;

    archive::TPathDBLevel* station_;
    std::filesystem::path file_;
    common::UiPort* ui_;
    std::string name_;
    RouteNode root_;
};

// The machine a route node stands for, when the node is a machine's or lies below one.
const RouteNode* MachineNodeOf(const RouteNode& node);

}  // namespace velmar::routes
