/*
 * Implements a station node and the creation of machines inside it. The delegating constructor
 * reads the UNIT file once. The private constructor takes its depth from the parent, refuses
 * depths beyond the last station level and narrows the program set to the slots the INF enables.
 * LoadChildren turns "_*" subdirectories holding a station or machine INF, and "R*.*" files, into
 * child nodes. The menu, command and prompt overrides key their command ids and wording on the
 * level number. CreateMachine and CreateMachineWith follow the same dialog loop and checks as
 * station creation, adding a passport and an optional name set from the archive root.
 */
#include "archive/kinds/plant/StantionDBLevel.hpp"

#include <system_error>

#include "archive/TextIds.hpp"
#include "archive/kinds/attached/AttachedFileNodes.hpp"
#include "archive/kinds/attached/NameSetDBLevel.hpp"
#include "archive/kinds/attached/PspDBLevel.hpp"
#include "archive/kinds/plant/AgregatDBLevel.hpp"
#include "archive/kinds/plant/ProgDBLevel.hpp"
#include "archive/node/FailOpenFile.hpp"
#include "common/ProgramContext.hpp"
#include "common/StringTable.hpp"
#include "common/codec/Codepage.hpp"
#include "common/codec/DayCount.hpp"
#include "common/io/Paths.hpp"

namespace velmar::archive {

namespace fs = std::filesystem;

namespace {

constexpr std::uint16_t kStationFlags = 159;

// A parent station at depth 3 gives 4; a parent that is not a TProgStanDBLevel gives
// kLevelFirstStation.
int DepthBelow(const TDBLevel* parent) {
    const auto* station = dynamic_cast<const TProgStanDBLevel*>(parent);
    return station != nullptr ? station->StationDepth() + 1 : kLevelFirstStation;
}

// Only ASCII letters, digits, "_" and "-" are kept; bytes of any other character become "_".
bool IsPlainDirectoryCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

}  // namespace

// Any exception from ReadUnitFile propagates before any node part is built.
TStantionDBLevel::TStantionDBLevel(ArchiveContext& context, TDBLevel* parent, const fs::path& directory)
    : TStantionDBLevel(context, parent, kinds::ReadUnitFile(directory, kinds::kStationInf)) {}

TStantionDBLevel::TStantionDBLevel(ArchiveContext& context, TDBLevel* parent, kinds::UnitFile unit)
    : TProgStanDBLevel(context, parent, unit.directory, unit.name, DepthBelow(parent)),
      infPath_(unit.infPath) {
    // DepthBelow of a parent at kLevelLastStation is one deeper, so a station directory nested
    // there fails to open as a station.
    if (StationDepth() > kLevelLastStation) {
        throw EFailOpenFile(common::LoadText(text::kNoFile));
    }
    SetDateTime(unit.moment);
    SetReadOnly(unit.readOnly);
    // A read-only INF makes the node disabled as well, which hides the create, rename and delete
    // commands.
    SetEnabled(!unit.readOnly);
    SetFlags(kStationFlags);
    SetIconKey("STAN");
    SetLevel(StationDepth(), kLevelKindPlain);
    // The set starts from Programs() and loses any slot whose section name is unknown or whose
    // Enabled value is missing or 0, e.g. a set slot 2 with no Enabled in its section is cleared.
    common::ProgramSet programs = Programs();
    for (int slot = 1; slot <= common::kExpertSystemSlots; ++slot) {
        // The loop only tests bits 1 to kExpertSystemSlots; bit 0 is left as it is.
        if (!programs.test(static_cast<std::size_t>(slot))) {
            continue;
        }
        const std::string section = kinds::SlotSection(context, slot);
        if (section.empty() || unit.ini.ReadInteger(section, "Enabled", 0) == 0) {
            programs.reset(static_cast<std::size_t>(slot));
        }
    }
    SetPrograms(programs);
}

std::string TStantionDBLevel::ProposedDirectoryFor(std::string_view machineName) {
    std::string directory = "_";
    std::size_t i = 0;
    // The cap counts the leading "_", so the result is at most kMaxDirectoryNameLength characters.
    while (i < machineName.size() && directory.size() < kMaxDirectoryNameLength) {
        const auto lead = static_cast<unsigned char>(machineName[i]);
        // One "_" per character, however many bytes it takes.
        std::size_t length = lead < 0x80           ? 1
                             : (lead >> 5) == 0x6  ? 2
                             : (lead >> 4) == 0xE  ? 3
                             : (lead >> 3) == 0x1E ? 4
                                                   : 1;
        directory += length == 1 && IsPlainDirectoryCharacter(machineName[i]) ? machineName[i] : '_';
        i += length;
    }
    return directory;
}

void TStantionDBLevel::LoadChildren() {
    TProgStanDBLevel::LoadChildren();
    ArchiveContext& context = Context();
    const std::vector<fs::path> directories =
        common::GlobNoCase(GetPath(), "_*", common::EntryType::Directory);
    const int level = GetLevelNumber();
    // Child stations are loaded only while this level is above both the deepest allowed level and
    // the last station level.
    if (level < DeepestStationLevel() && level < kLevelLastStation) {
        for (const fs::path& directory : directories) {
            if (kinds::FindFileNoCase(directory, kinds::kStationInf)) {
                kinds::AddChildSkippingFailures(
                    *this, [&] { return MakeNode<TStantionDBLevel>(context, this, directory); });
            }
        }
    }
    for (const fs::path& directory : directories) {
        if (kinds::FindFileNoCase(directory, kinds::kMachineInf)) {
            kinds::AddChildSkippingFailures(
                *this, [&] { return MakeNode<TAgregatDBLevel>(context, this, directory); });
        }
    }
    // Route files are matched by name pattern alone and built by CreateRouteNode; a file that
    // fails to open is skipped like the directories above.
    for (const fs::path& file : common::GlobNoCase(GetPath(), "R*.*", common::EntryType::File)) {
        kinds::AddChildSkippingFailures(*this, [&] { return CreateRouteNode(*this, file); });
    }
}

// Unlike CanCreateStation, there is no level bound here: any usable, writable station with
// programs can hold machines.
bool TStantionDBLevel::CanCreateMachine() const {
    return IsEnabled() && !IsReadOnly() && !IsProgramSetEmpty(Programs());
}

void TStantionDBLevel::FillCommandMenu(CommandMenu& menu) {
    TProgStanDBLevel::FillCommandMenu(menu);
    const int level = GetLevelNumber();
    if (IsEnabled()) {
        // Command ids are offsets by level, e.g. from a level-3 station the create command for
        // level 4 is kCommandCreateStationFirst + 4 - kLevelFirstStation.
        if (CanCreateStation(level + 1)) {
            menu.SetCommand(kCommandCreateStationFirst + (level + 1) - kLevelFirstStation,
                            common::FormatText(text::kCreateCaption,
                                               {LevelWord(level + 1, common::kGenitive, true, false)}));
        }
        menu.SetCommand(
            kCommandDeleteFirst + level - kLevelFirstStation,
            common::FormatText(text::kDeleteStation, {LevelWord(level, common::kAccusative, true, false)}));
        menu.SetCommand(
            kCommandRenameFirst + level - kLevelFirstStation,
            common::FormatText(text::kRenameStation, {LevelWord(level, common::kGenitive, true, false)}));
        if (CanCreateMachine()) {
            menu.SetCommand(kCommandCreateMachine,
                            common::FormatText(text::kCreateCaption,
                                               {LevelWord(kLevelMachine, common::kGenitive, true, false)}));
        }
        if (!IsReadOnly()) {
            menu.SetCommand(kCommandLongNote, common::LoadText(text::kLongNote));
        }
        // Only where route files are listed: a new route must show up as a node.
        if (!IsReadOnly() && Context().routeNodes) {
            menu.SetCommand(kCommandCreateRoute, common::LoadText(text::kCreateRoute));
        }
    }
    // Viewing signals is offered even on a disabled or read-only station.
    menu.SetCommand(kCommandViewSignals, common::LoadText(text::kViewSignals));
}

RefreshCode TStantionDBLevel::ExecuteCommand(int& command) {
    // The menu conditions are checked again because a command id can arrive without the menu, and
    // children are ensured loaded before the window command runs.
    if (command == kCommandCreateRoute) {
        EnsureChildren();
        return IsEnabled() && !IsReadOnly() && Context().routeNodes ? kinds::RunWindowCommand(*this, command)
                                                                    : RefreshCode::None;
    }
    if (command == kCommandLongNote) {
        EnsureChildren();
        return IsEnabled() && !IsReadOnly() ? kinds::RunWindowCommand(*this, command) : RefreshCode::None;
    }
    return TProgStanDBLevel::ExecuteCommand(command);
}

std::string TStantionDBLevel::GetPromptText(int prompt) const {
    const int level = GetLevelNumber();
    if (prompt == kPromptRename) {
        return common::FormatText(text::kNameLabel, {LevelWord(level, common::kGenitive, true, false)});
    }
    if (prompt == kPromptDelete) {
        // For example, the formatted delete text is followed by a space and the quoted name, then
        // " ?".
        return common::FormatText(text::kDeleteStation,
                                  {LevelWord(level, common::kAccusative, true, false)}) +
               " \"" + GetName() + "\" ?";
    }
    return TProgStanDBLevel::GetPromptText(prompt);
}

CreateResult TStantionDBLevel::CreateChild(int levelNumber) {
    // Levels at or above this node's own depth are refused. CreateStation applies the remaining
    // bounds; for example, from a level-3 station, 11 leads to CreateMachine.
    if (levelNumber <= StationDepth()) {
        return CreateResult::NotCreated;
    }
    if (levelNumber < 10) {
        return CreateStation(levelNumber);
    }
    return CreateMachine();
}

RenameResult TStantionDBLevel::Rename() {
    // A read-only station is refused with a message before the base rename dialog opens.
    if (IsReadOnly()) {
        kinds::ShowError(Context(), common::LoadText(text::kCantWriteReadOnly));
        return RenameResult::NotRenamed;
    }
    return TProgStanDBLevel::Rename();
}

bool TStantionDBLevel::StoreName(const std::string& name) {
    // Both the node's flag and the INF file's own read-only state are checked, since the file may
    // have been made read-only after loading.
    if (IsReadOnly() || common::IsReadOnly(infPath_)) {
        kinds::ShowError(Context(), common::LoadText(text::kCantWriteReadOnly));
        return false;
    }
    if (!IsAcceptableName(name)) {
        return false;
    }
    try {
        common::IniFile ini(infPath_);
        // An INF that did not load is turned into a system_error, so the single catch reports it
        // as kNoFile.
        if (!ini.Loaded()) {
            throw std::system_error(std::make_error_code(std::errc::no_such_file_or_directory));
        }
        ini.WriteString("Main", "Name", name);
        ini.UpdateFile();
    } catch (const std::system_error&) {
        kinds::ShowError(Context(), common::LoadText(text::kNoFile));
        return false;
    }
    return true;
}

bool TStantionDBLevel::DeleteStorage() {
    // The whole directory tree goes, including child stations, machines and route files.
    return DeleteDirectoryTree();
}

void TStantionDBLevel::UpdateMark() {
    TProgStanDBLevel::UpdateMark();
    // The node is marked busy when any "_*" subdirectory or "R*.*" file exists, whether or not it
    // loaded as a child.
    SetBusy(!common::GlobNoCase(GetPath(), "_*", common::EntryType::Directory).empty() ||
            !common::GlobNoCase(GetPath(), "R*.*", common::EntryType::File).empty());
}

std::string TStantionDBLevel::GetLevelName(int levelNumber) const {
    // Levels 0 and 1 and this node's own level answer with this name; any other level is asked of
    // the parent, e.g. level 3 from a level-4 station.
    if (levelNumber == 0 || levelNumber == 1 || levelNumber == GetLevelNumber()) {
        return GetName();
    }
    return Parent() != nullptr ? Parent()->GetLevelName(levelNumber) : std::string();
}

bool TStantionDBLevel::ShowExpertSystemInfo() {
    IArchiveDialogs* dialogs = kinds::DialogsOf(*this);
    // Without a dialogs service the call reports true.
    return dialogs != nullptr ? dialogs->ShowInfo(*this, 2) : true;
}

// ---- Machines ---------------------------------------------------------------------------------------------

CreateResult TStantionDBLevel::CreateMachine() {
    if (!CanCreateMachine()) {
        return CreateResult::NotCreated;
    }
    IArchiveDialogs* dialogs = kinds::DialogsOf(*this);
    // The root supplies the passports and name sets offered; without it or the dialogs, nothing is
    // created.
    TProgDBLevel* root = kinds::RootOf(*this);
    if (dialogs == nullptr || root == nullptr) {
        return CreateResult::NotCreated;
    }
    MachineDialogRequest request;
    request.caption =
        common::FormatText(text::kCreateCaption, {LevelWord(kLevelMachine, common::kGenitive, true, false)});
    request.maxNameLength = MaxTextLength(kPromptName);
    // "_AGR" is passed to MakeUniqueDirName for the proposed directory.
    request.proposedDirectory = MakeUniqueDirName("_AGR");
    // Every passport is offered, disabled ones too, with their enabled state passed along for the
    // dialog.
    for (TPspDBLevel* passport : root->Passports()) {
        request.passports.push_back(PassportChoice{passport->GetPath().filename().string(),
                                                   passport->GetName(), passport->GroupCode(),
                                                   passport->IsEnabled()});
    }
    for (TNameSetDBLevel* nameSet : root->NameSets()) {
        request.nameSets.push_back(NameSetChoice{nameSet->GetPath().filename().string(), nameSet->GetName()});
    }
    // Equipment groups are offered only when a program context exists, and only those whose code's
    // first two characters match a root passport's group.
    if (Context().program != nullptr) {
        for (common::EquipmentGroup& group :
             common::LoadEquipmentGroups(Context().program->registry, Programs())) {
            if (root->FindPassportByGroup(common::Utf8Prefix(group.code, 2)) != nullptr) {
                request.groups.push_back(std::move(group));
            }
        }
    }
    // The first answers hold only the proposed directory; the name, passport and name set start
    // empty.
    MachineAnswers offered{{}, request.proposedDirectory, {}, {}};
    for (;;) {
        std::optional<MachineAnswers> answers = dialogs->AskNewMachine(request, offered);
        if (!answers) {
            return CreateResult::NotCreated;
        }
        const NewNodeResult result = CreateMachineWith(*answers);
        if (result.status == NewNodeStatus::Created) {
            return CreateResult::Created;
        }
        if (result.status == NewNodeStatus::Failed) {
            return CreateResult::NotCreated;
        }
        offered = std::move(*answers);
    }
}

NewNodeResult TStantionDBLevel::CreateMachineWith(const MachineAnswers& answers) {
    // Write and program problems are Failed because no other answer could fix them; a missing
    // passport or name set below is Rejected so the user can pick again.
    if (!IsEnabled() || IsReadOnly()) {
        kinds::ShowError(Context(), common::LoadText(text::kCantWriteReadOnly));
        return {NewNodeStatus::Failed, nullptr};
    }
    if (IsProgramSetEmpty(Programs())) {
        kinds::ShowError(Context(), common::LoadText(text::kNoPrograms));
        return {NewNodeStatus::Failed, nullptr};
    }
    TProgDBLevel* root = kinds::RootOf(*this);
    TPspDBLevel* passport = root != nullptr ? root->FindPassport(answers.passport) : nullptr;
    if (passport == nullptr) {
        kinds::ShowError(Context(), common::LoadText(text::kNoPassport));
        return {NewNodeStatus::Rejected, nullptr};
    }
    TNameSetDBLevel* nameSet = nullptr;
    if (!common::TrimSpaces(answers.nameSet).empty()) {
        // `root` is non-null here, since a passport was found only through it.
        nameSet = root->FindNameSet(common::TrimSpaces(answers.nameSet));
        if (nameSet == nullptr) {
            kinds::ShowError(Context(), common::LoadText(text::kNoNameFile));
            return {NewNodeStatus::Rejected, nullptr};
        }
    }
    const std::optional<NewChildNames> names = CheckNewChildNames(
        answers.name, answers.directory,
        [](const std::string& directory) {
            return common::FormatText(text::kMachineDirectoryExists, {directory});
        },
        text::kMachineNameExists);
    if (!names) {
        return {NewNodeStatus::Rejected, nullptr};
    }
    const std::string& name = names->name;
    const std::string& directory = names->directory;

    common::IniFile ini = common::IniFile::FromBytes("", GetPath() / directory / kinds::kMachineInf);
    const double now = kinds::NowDayCount();
    ini.WriteString("Main", "Name", name);
    ini.WriteString("Main", "Date", common::FormatIniDate(now));
    ini.WriteString("Main", "Time", common::FormatIniTime(now));
    // `anySlot` records whether at least one slot section was written.
    bool anySlot = false;
    for (int slot = 1; slot <= common::kExpertSystemSlots; ++slot) {
        const std::string section = kinds::SlotSection(Context(), slot);
        if (!HasProgram(slot) || section.empty()) {
            continue;
        }
        anySlot = true;
        ini.WriteInteger(section, "Enabled", 1);
        // The passport and the name set are stored by file name in each enabled slot's section.
        ini.WriteString(section, "Psp", passport->GetPath().filename().string());
        ini.WriteInteger(section, "Svet", 0);
        if (nameSet != nullptr) {
            ini.WriteString(section, "Names", nameSet->GetPath().filename().string());
        }
    }
    // Without a slot section the machine could not find its passport and would never be listed.
    if (!anySlot) {
        kinds::ShowError(Context(), common::LoadText(text::kNoPrograms));
        return {NewNodeStatus::Failed, nullptr};
    }
    // The machine node is read back from the written UNIT_A.INF, so a failure there removes the
    // new directory.
    return CreateChildDirectory(directory, kinds::kMachineInf, ini.ToBytes(), [this](const fs::path& path) {
        return MakeNode<TAgregatDBLevel>(Context(), this, path);
    });
}

}  // namespace velmar::archive
