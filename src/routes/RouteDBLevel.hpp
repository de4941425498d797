#pragma once
// A route file in a station's directory as a node of the archive (level 8, level kind 6, icon "ROUTE"). It
// lists no children; its records are read on first use (LoadItems) and are what every collector exchange
// walks. From the browser the route is edited (8), deleted (47), its measurements downloaded (84, also the
// node's default action 0) and it is uploaded into a collector (85); the windows behind those commands
// belong to the user interface, which the node reaches through the archive's window commands.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "archive/kinds/FileDBLevel.hpp"
#include "archive/node/ArchiveContext.hpp"
#include "routes/RouteItem.hpp"

namespace velmar::routes {

// The user interface's side of an edit of a route: the editor window, shown again as often as the edit
// needs (a rejected name keeps what the user typed).
class IRouteEditorWindow {
  public:
    virtual ~IRouteEditorWindow() = default;
    // Shows the editor; true when the user confirmed it.
    virtual bool Show() = 0;
    // The route name as typed.
    virtual std::string RouteName() const = 0;
    // Writes the route file (the editor tells the user why it could not); true when written.
    virtual bool Write() = 0;
};

class TRouteDBLevel : public archive::TFileDBLevel {
  public:
    static constexpr std::uint16_t kWritableFlags = 77;
    // Without 4 and 8: the browser offers no deletion.
    static constexpr std::uint16_t kReadOnlyFlags = 65;

    // Reads the header of `file`. Raises EFailOpenFile "Ops !" when it cannot be read or is shorter than a
    // header, "Ops ! Invalid route signature !" for a file of another kind.
    TRouteDBLevel(archive::ArchiveContext& context, archive::TDBLevel* parent,
                  const std::filesystem::path& file);
    ~TRouteDBLevel() override;

    // ---- the records (indexes from 1) ---------------------------------------------------------------------

    // True when the records are in memory, reading them when they are not; false when the file cannot be
    // read. Records of an old file come with their levels raised.
    bool LoadItems();
    // Writes the header with the node's name and every record as a new file that replaces the route file
    // only once it is complete, so that a failure leaves the old route as it was. False without records, for
    // a read-only route, or when the file cannot be written.
    bool SaveItems();
    void ClearItems();
    bool ItemsLoaded() const noexcept { return items_ != nullptr; }
    int ItemCount() const;
    // None outside 1 .. ItemCount().
    TRouteItem* Items(int index);
    const TRouteItem* Items(int index) const;
    int MachineCount() const;
    // The index of the n-th machine record; 0 when there are fewer.
    int MachineItemIndex(int n) const;
    // The index of the n-th record after `a` whose level is 8 or more (records of lower levels are passed
    // over, not counted); 0 when the list ends first.
    int ChannelItemIndex(int a, int n) const;
    // How many records directly after `a` have a level of 8 or more.
    int ChannelCountAfter(int a) const;
    // The archive level record `index` names: the stations of levels 2, 3 and 4 on its path, then its
    // machine. Names compare exactly, else ignoring case. A machine below a station of level 5 or 6 (whose
    // name the record cannot hold) is found when it is the only machine of that name below the deepest
    // station found. None when not even the level-2 station is there; callers check for a machine.
    archive::TDBLevel* FindArchiveLevel(int index);

    // ---- editing ------------------------------------------------------------------------------------------

    // Drops the records and shows the editor until the user cancels, or confirms a name no other node of
    // the station has (ignoring case) and the editor wrote the file; then the node takes the new name.
    archive::RenameResult EditWith(IRouteEditorWindow& editor);

    // The node's station: a station level (a path node), or none.
    archive::TPathDBLevel* Station() const;

    // ---- the node's operations ----------------------------------------------------------------------------

    // Opens the route editor through the user interface.
    archive::RenameResult Rename() override;
    archive::RefreshCode ExecuteCommand(int& command) override;
    std::string GetPromptText(int prompt) const override;
    void FillCommandMenu(archive::CommandMenu& menu) override;

  private:
    std::unique_ptr<std::vector<TRouteItem>> items_;
};

// A new route in `station`: shows the editor until the user cancels, or confirms a name no child of the
// station has (ignoring case) and the editor wrote the file (whose path `writtenFile` then tells); the
// station then reads its children again so that the route is listed. The new route's node; none when
// nothing was written.
TRouteDBLevel* CreateRouteWith(archive::TPathDBLevel& station, IRouteEditorWindow& editor,
                               const std::function<std::filesystem::path()>& writtenFile);

// Whether the node is a machine of the archive.
bool IsArchiveMachine(const archive::TDBLevel* node);

// Makes stations of `context` list their route files as route nodes.
void RegisterRouteNodes(archive::ArchiveContext& context);

}  // namespace velmar::routes
