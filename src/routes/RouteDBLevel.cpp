/*
 * Turns a route file into an archive node and serves its records to the rest of the program. The
 * constructor reads only the header, for the name. LoadItems reads the whole file once into
 * items_, which the record accessors, FindArchiveLevel and SaveItems share until ClearItems or an
 * edit drops them. FindArchiveLevel maps a record back onto the archive tree by walking named
 * children from the root through the station levels to a machine; each walk goes through
 * ForEachChild, which puts the parent's child filter back. Editing and creation loop an editor
 * window through RunEditor, and browser commands reach the archive's window commands only while
 * the node is enabled.
 */
#include "routes/RouteDBLevel.hpp"

#include <functional>
#include <optional>

#include "archive/kinds/KindSupport.hpp"
#include "archive/node/Commands.hpp"
#include "archive/node/FailOpenFile.hpp"
#include "common/StringTable.hpp"
#include "common/codec/Codepage.hpp"
#include "common/io/FileGateway.hpp"
#include "common/io/Paths.hpp"
#include "routes/RouteFile.hpp"
#include "routes/TextIds.hpp"

namespace velmar::routes {

namespace fs = std::filesystem;
using archive::TDBLevel;

namespace {

// Child filters are bit masks with one bit per level kind; the station and machine masks are or-ed
// together when a walk must see both.
constexpr std::uint16_t kStationKinds = 1u << archive::kLevelKindPlain;
constexpr std::uint16_t kMachineKinds = 1u << archive::kLevelKindMachine;

// Turns a route-file failure into the archive's open-file error and keeps its message, so building
// the node fails the way it does for other files that cannot be opened.
std::string ReadName(const fs::path& file) {
    try {
        return ReadRouteHeader(file).name;
    } catch (const RouteFileError& e) {
        throw archive::EFailOpenFile(e.what());
    }
}

// Walks the children of `parent` that the filter visits, restoring the filter afterwards.
void ForEachChild(TDBLevel& parent, std::uint16_t kinds, const std::function<bool(TDBLevel&)>& visit) {
    // SetChildFilter returns the filter it replaces; that filter is set back on both the normal
    // and the exception path, so a visitor that throws leaves the parent as it found it.
    const std::uint16_t previous = parent.SetChildFilter(kinds);
    try {
        for (TDBLevel* child = parent.FirstChild(); child != nullptr; child = parent.NextChild(1)) {
            // The visitor returns false to end the walk early.
            if (!visit(*child)) {
                break;
            }
        }
    } catch (...) {
        parent.SetChildFilter(previous);
        throw;
    }
    parent.SetChildFilter(previous);
}

// The child whose name at `levelNumber` is `name`: spelled the same, else the same ignoring case (sibling
// names never differ in case alone, and an archive copied between systems may have changed it).
TDBLevel* FindNamedChild(TDBLevel& parent, std::uint16_t kinds, int levelNumber, const std::string& name) {
    // An exact spelling ends the walk at once; otherwise the first child that matches without
    // regard to case is kept, and it is returned only if no exact match follows it.
    TDBLevel* exact = nullptr;
    TDBLevel* noCase = nullptr;
    ForEachChild(parent, kinds, [&](TDBLevel& child) {
        // The machine level is tested with IsArchiveMachine, which also needs the machine level
        // kind; other levels compare the level number alone.
        const bool rightLevel = levelNumber == archive::kLevelMachine ? IsArchiveMachine(&child)
                                                                      : child.GetLevelNumber() == levelNumber;
        if (!rightLevel) {
            return true;
        }
        const std::string childName = child.GetLevelName(levelNumber);
        if (childName == name) {
            exact = &child;
            return false;
        }
        if (noCase == nullptr && common::EqualsNoCase(childName, name)) {
            noCase = &child;
        }
        return true;
    });
    return exact != nullptr ? exact : noCase;
}

// Machines named `name` anywhere below `level` through its stations.
void CollectMachines(TDBLevel& level, const std::string& name, std::vector<TDBLevel*>& found, int depth) {
    // The depth starts at the level number of the node searched from and grows by one per station,
    // so the walk stops below the last station level.
    if (depth > archive::kLevelLastStation) {
        return;
    }
    ForEachChild(level, kStationKinds | kMachineKinds, [&](TDBLevel& child) {
        // Every machine of that name is gathered, not just the first, so the caller can tell one
        // match from several.
        if (IsArchiveMachine(&child)) {
            if (common::EqualsNoCase(child.GetName(), name)) {
                found.push_back(&child);
            }
        } else if (child.GetLevelNumber() >= archive::kLevelFirstStation &&
                   child.GetLevelNumber() <= archive::kLevelLastStation) {
            CollectMachines(child, name, found, depth + 1);
        }
        return true;
    });
}

}  // namespace

bool IsArchiveMachine(const TDBLevel* node) {
    return node != nullptr && node->GetLevelNumber() == archive::kLevelMachine &&
           node->GetLevelKind() == archive::kLevelKindMachine;
}

void RegisterRouteNodes(archive::ArchiveContext& context) {
    // Each route file a station lists becomes a TRouteDBLevel under that station, using the
    // station's context.
    context.routeNodes = [](TDBLevel& station, const fs::path& file) -> archive::NodePtr {
        return archive::MakeNode<TRouteDBLevel>(station.Context(), &station, file);
    };
}

// ReadName runs in the base initializer, so an unreadable or foreign file throws before any state
// is set and no node is made.
TRouteDBLevel::TRouteDBLevel(archive::ArchiveContext& context, TDBLevel* parent, const fs::path& file)
    : archive::TFileDBLevel(context, parent, file, ReadName(file)) {
    // Writability is read once here, from the permission bits; Rename asks the file again later. A
    // read-only route is disabled, so FillCommandMenu offers none of its commands and
    // ExecuteCommand runs only the base ones.
    const bool readOnly = common::IsReadOnly(file);
    SetLevel(archive::kLevelMeasurement, archive::kLevelKindRunUp);
    SetIconKey("ROUTE");
    SetReadOnly(readOnly);
    SetEnabled(!readOnly);
    SetFlags(readOnly ? kReadOnlyFlags : kWritableFlags);
}

TRouteDBLevel::~TRouteDBLevel() {
    ClearItems();
}

bool TRouteDBLevel::LoadItems() {
    // Records stay cached, and a second call does not read the file again.
    if (items_) {
        return true;
    }
    try {
        RouteFileContent content = ReadRouteFile(GetPath());
        // The trailing fragment counted in ignoredTail is dropped here.
        items_ = std::make_unique<std::vector<TRouteItem>>(std::move(content.items));
    } catch (const RouteFileError&) {
        return false;
    }
    return true;
}

bool TRouteDBLevel::SaveItems() {
    // Without loaded records there is nothing to write; writing none would leave a file that holds
    // only a header.
    if (!items_ || IsReadOnly()) {
        return false;
    }
    try {
        // The header takes the node's current name, so a name set through SetName is written along
        // with the records.
        common::ReplaceFileAtomic(GetPath(), EncodeRouteFile(GetName(), *items_));
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void TRouteDBLevel::ClearItems() {
    items_.reset();
}

int TRouteDBLevel::ItemCount() const {
    return items_ ? static_cast<int>(items_->size()) : 0;
}

// Indexes run from 1, and 0 or anything past the end gives null, so callers can pass the 0 that
// the index searches return.
TRouteItem* TRouteDBLevel::Items(int index) {
    if (index < 1 || index > ItemCount()) {
        return nullptr;
    }
    return &(*items_)[static_cast<std::size_t>(index - 1)];
}

const TRouteItem* TRouteDBLevel::Items(int index) const {
    // Forwards to the non-const overload, which only looks the record up.
    return const_cast<TRouteDBLevel*>(this)->Items(index);
}

int TRouteDBLevel::MachineCount() const {
    int count = 0;
    for (int i = 1; i <= ItemCount(); ++i) {
        count += Items(i)->level == kRouteLevelMachine ? 1 : 0;
    }
    return count;
}

int TRouteDBLevel::MachineItemIndex(int n) const {
    if (n < 1) {
        return 0;
    }
    for (int i = 1; i <= ItemCount(); ++i) {
        // Example: with machines at indexes 3 and 7 and n = 2, the first machine takes n to 1 and
        // the second to 0, so 7 is returned.
        if (Items(i)->level == kRouteLevelMachine && --n == 0) {
            return i;
        }
    }
    return 0;
}

int TRouteDBLevel::ChannelItemIndex(int a, int n) const {
    if (n < 1 || a < 0) {
        return 0;
    }
    // Example: with a = 3, channels at 4 and 5, a machine at 6 and a channel at 7, n = 2 gives 5,
    // and n = 3 passes over 6 and gives 7.
    for (int i = a + 1; i <= ItemCount(); ++i) {
        if (Items(i)->level >= kRouteLevelFirstChannel && --n == 0) {
            return i;
        }
    }
    return 0;
}

int TRouteDBLevel::ChannelCountAfter(int a) const {
    int count = 0;
    // Unlike ChannelItemIndex, this stops at the first lower-level record, so for the same records
    // it counts 2. A negative a counts from the first record.
    for (int i = std::max(a, 0) + 1; i <= ItemCount() && Items(i)->level >= kRouteLevelFirstChannel; ++i) {
        ++count;
    }
    return count;
}

TDBLevel* TRouteDBLevel::FindArchiveLevel(int index) {
    const TRouteItem* item = Items(index);
    // Records whose level is below the first station level name no archive level.
    if (item == nullptr || item->level < archive::kLevelFirstStation) {
        return nullptr;
    }
    TDBLevel* root = this;
    // Lookups start from the archive's root rather than the route's own station, because the
    // record holds the full station path.
    while (root->Parent() != nullptr) {
        root = root->Parent();
    }
    TDBLevel* current = FindNamedChild(*root, kStationKinds, archive::kLevelFirstStation, item->stations[0]);
    if (current == nullptr) {
        return nullptr;
    }
    // stations[0] holds the level-2 name, and stations[1] and stations[2] hold levels 3 and 4. A
    // name that is empty, deeper than the record's level or not found leaves current where it was,
    // so the next level is sought below the deepest station found.
    for (int level = 3; level <= 4; ++level) {
        const std::string& name = item->stations[static_cast<std::size_t>(level - 2)];
        if (!name.empty() && item->level >= level) {
            if (TDBLevel* station = FindNamedChild(*current, kStationKinds, level, name)) {
                current = station;
            }
        }
    }
    if (!item->machine.empty() && item->level >= archive::kLevelMachine) {
        if (TDBLevel* machine =
                FindNamedChild(*current, kMachineKinds, archive::kLevelMachine, item->machine)) {
            return machine;
        }
        // Stations of levels 5 and 6 are not in the record: look below the deepest one found, and take the
        // machine only when no other of that name could be meant.
        std::vector<TDBLevel*> found;
        // The level number of current is the starting depth, so stations below it are walked down
        // to the last station level.
        CollectMachines(*current, item->machine, found, current->GetLevelNumber());
        if (found.size() == 1) {
            return found.front();
        }
    }
    // When no machine is found, the deepest station found is returned.
    return current;
}

archive::TPathDBLevel* TRouteDBLevel::Station() const {
    // Only a path node at a station level counts as the station.
    auto* station = dynamic_cast<archive::TPathDBLevel*>(Parent());
    if (station == nullptr || station->GetLevelNumber() < archive::kLevelFirstStation ||
        station->GetLevelNumber() > archive::kLevelLastStation) {
        return nullptr;
    }
    return station;
}

namespace {

// Shows the editor until it is cancelled, or confirmed with a name `parent` has for no child but `self` and
// written. The name taken; none when nothing was written.
std::optional<std::string> RunEditor(TDBLevel& parent, const TDBLevel* self, IRouteEditorWindow& editor) {
    // Loops so that a rejected name shows the editor again instead of ending the edit.
    for (;;) {
        if (!editor.Show()) {
            return std::nullopt;
        }
        // Names are compared trimmed, so a name that differs only by surrounding blanks still
        // clashes.
        const std::string name = common::TrimSpaces(editor.RouteName());
        // self leaves the edited node out, so keeping its own name is no clash; a new route passes
        // null. The empty path makes this a check of the name alone.
        if (parent.FindNameOrPathClash(self, name, fs::path()) == archive::Clash::NameExists) {
            archive::kinds::ShowError(parent.Context(), common::LoadText(text::kRouteNameExists));
            continue;
        }
        // The editor itself tells the user why writing failed; here the failure only ends the edit
        // with no name taken.
        if (!editor.Write()) {
            return std::nullopt;
        }
        return name;
    }
}

}  // namespace

archive::RenameResult TRouteDBLevel::EditWith(IRouteEditorWindow& editor) {
    // The records are dropped first so that the next LoadItems reads what the editor wrote, not
    // the old records.
    ClearItems();
    if (Parent() == nullptr) {
        return archive::RenameResult::NotRenamed;
    }
    const std::optional<std::string> name = RunEditor(*Parent(), this, editor);
    if (!name) {
        return archive::RenameResult::NotRenamed;
    }
    // The node takes the name only after the file has been written.
    SetName(*name);
    return archive::RenameResult::Renamed;
}

TRouteDBLevel* CreateRouteWith(archive::TPathDBLevel& station, IRouteEditorWindow& editor,
                               const std::function<fs::path()>& writtenFile) {
    // writtenFile is asked only after the editor has written the file.
    if (!RunEditor(station, nullptr, editor)) {
        return nullptr;
    }
    // The station's children are read again before the lookup; otherwise the new file would not be
    // listed and the lookup would find nothing.
    station.RereadChildren();
    // Null when the node at that path is not a route.
    return dynamic_cast<TRouteDBLevel*>(station.FindChildByPath(writtenFile(), archive::kLevelKindRunUp));
}

archive::RenameResult TRouteDBLevel::Rename() {
    // Asked of the file itself, now: its attribute may have changed since the archive was read, and an
    // immutable file shows no attribute at all. Nobody types into an editor whose work cannot be saved.
    if (!IsEnabled() || IsReadOnly() || !RouteFileWritable(GetPath())) {
        archive::kinds::ShowError(Context(), common::LoadText(text::kRouteReadOnly));
        return archive::RenameResult::NotRenamed;
    }
    // The window command answers Children when the editor took a name, and that answer is mapped
    // to Renamed.
    return archive::kinds::RunWindowCommand(*this, archive::kCommandEditRoute) ==
                   archive::RefreshCode::Children
               ? archive::RenameResult::Renamed
               : archive::RenameResult::NotRenamed;
}

archive::RefreshCode TRouteDBLevel::ExecuteCommand(int& command) {
    // The base command always runs first, and its refresh code is what route commands return when
    // they change nothing.
    const archive::RefreshCode base = archive::TFileDBLevel::ExecuteCommand(command);
    // A read-only route offers none of its commands, and runs none either.
    if (!IsEnabled()) {
        return base;
    }
    switch (command) {
        // Opening a route means downloading its measurements.
        case archive::kCommandOpen:
        case archive::kCommandRouteDownload:
            return archive::kinds::RunWindowCommand(*this, archive::kCommandRouteDownload) ==
                           archive::RefreshCode::Children
                       ? archive::RefreshCode::Children
                       : base;
        case archive::kCommandRouteUpload:
            // The upload's answer is not used; only the base refresh code is returned.
            archive::kinds::RunWindowCommand(*this, archive::kCommandRouteUpload);
            return base;
        case archive::kCommandEditRoute:
            // The edit goes through Rename, so the read-only checks run again each time.
            return Rename() == archive::RenameResult::Renamed ? archive::RefreshCode::Children : base;
        default:
            return base;
    }
}

std::string TRouteDBLevel::GetPromptText(int prompt) const {
    if (prompt == archive::kPromptDelete) {
        return common::LoadText(text::kDeleteRoutePrompt);
    }
    return archive::TFileDBLevel::GetPromptText(prompt);
}

void TRouteDBLevel::FillCommandMenu(archive::CommandMenu& menu) {
    archive::TFileDBLevel::FillCommandMenu(menu);
    // A read-only route gets only the base entries.
    if (!IsEnabled()) {
        return;
    }
    menu.SetCommand(archive::kCommandDeleteRoute, common::LoadText(text::kDeleteRoute));
    menu.SetCommand(archive::kCommandEditRoute, common::LoadText(text::kEditRoute));
    menu.SetCommand(archive::kCommandRouteDownload, common::LoadText(text::kDownloadByRoute));
    menu.SetCommand(archive::kCommandRouteUpload, common::LoadText(text::kUploadRoute));
}

}  // namespace velmar::routes
