/*
 * Builds the node of a machine directory and answers channel-layout questions for the measurements
 * below it. The constructor reads the unit file, takes the passport of the first enabled slot that
 * names one, filters the programs and takes an optional name set. Without a name set, a fixed
 * layout of kFixedDirections directions per point applies. LoadChildren lists the directory once
 * for measurement and run-up files, then builds and sorts the measurement nodes. It derives the
 * machine state from them, and SetState writes that state to the unit file through WriteInf.
 * Point, channel and name queries go through the name set when present, else through FixedName and
 * fixed arithmetic.
 */
#include "archive/kinds/plant/AgregatDBLevel.hpp"
#include "archive/ArchiveOwnTexts.hpp"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

#include "archive/TextIds.hpp"
#include "archive/kinds/attached/AttachedFileNodes.hpp"
#include "archive/kinds/attached/NameSetDBLevel.hpp"
#include "archive/kinds/attached/PspDBLevel.hpp"
#include "archive/kinds/measurement/ZamerDBLevel.hpp"
#include "archive/kinds/plant/ProgDBLevel.hpp"
#include "archive/node/ArchiveDialogs.hpp"
#include "archive/node/FailOpenFile.hpp"
#include "common/ExpertSystem.hpp"
#include "common/StringTable.hpp"
#include "common/codec/Codepage.hpp"
#include "common/codec/DayCount.hpp"
#include "common/io/Paths.hpp"

namespace velmar::archive {

namespace fs = std::filesystem;

namespace {

// Used when the unit file has no DateLastRem; if parsing fails, the constructor falls back to
// common::kDefaultIniDate.
constexpr const char* kDefaultDateLastRepair = "01.01.97";

// Only plain-kind nodes at the measurement level count, so run-up and other children never enter
// RecomputeState or the recount after a delete.
bool IsMeasurement(const TDBLevel& node) {
    return node.GetLevelNumber() == kLevelMeasurement && node.GetLevelKind() == kLevelKindPlain;
}

// The directory of a machine held open while its files are listed and read, so that each is opened by its
// name in it rather than by a walk along the whole path.
class OpenDirectory {
  public:
    // A directory that cannot be opened leaves dir_ null; Stream then gives null, Fd gives -1, and
    // the destructor skips closedir.
    explicit OpenDirectory(const fs::path& dir) : dir_(::opendir(dir.c_str())) {}
    ~OpenDirectory() {
        if (dir_ != nullptr) {
            ::closedir(dir_);
        }
    }
    // Copying is deleted because two copies would both close the same stream.
    OpenDirectory(const OpenDirectory&) = delete;
    OpenDirectory& operator=(const OpenDirectory&) = delete;

    DIR* Stream() const { return dir_; }
    int Fd() const { return dir_ != nullptr ? ::dirfd(dir_) : -1; }

  private:
    DIR* dir_;
};

// A regular file, a link counting as what it points to, as fs::directory_entry::is_regular_file tells it:
// the type the directory gives where it gives one, otherwise the file's own status.
bool IsRegularEntry(int directoryFd, const dirent& entry) {
    // DT_REG is accepted without a system call, and any other known type except a link is rejected
    // at once.
    if (entry.d_type == DT_REG) {
        return true;
    }
    if (entry.d_type != DT_UNKNOWN && entry.d_type != DT_LNK) {
        return false;
    }
    // fstatat with flags 0 follows links, so a link to a regular file counts as regular and a
    // dangling link fails the call and counts as not regular.
    struct stat info {};
    return ::fstatat(directoryFd, entry.d_name, &info, 0) == 0 && S_ISREG(info.st_mode);
}

// What common::GlobNoCase(dir, pattern, EntryType::File) gives for each of the patterns, as names, from one
// pass over the directory: a machine may hold thousands of measurements, and a second pass for its run-up
// files was a noticeable part of expanding it. A directory that cannot be read lists nothing.
template <std::size_t N>
std::array<std::vector<std::string>, N> GlobFilesNoCase(const OpenDirectory& dir,
                                                        const std::array<std::string_view, N>& patterns) {
    struct Found {
        std::string key;
        std::string name;
    };
    // There is one bucket per pattern, so a name matching both patterns lands in both.
    std::array<std::vector<Found>, N> found;
    if (dir.Stream() != nullptr) {
        while (const dirent* entry = ::readdir(dir.Stream())) {
            const std::string_view name(entry->d_name);
            if (name == "." || name == "..") {
                continue;
            }
            // The regular-file test runs at most once per entry, and only after some pattern
            // matched, so names that match nothing cost no stat call.
            std::optional<bool> regular;
            for (std::size_t i = 0; i < N; ++i) {
                if (!common::MatchesGlobNoCase(name, patterns[i])) {
                    continue;
                }
                if (!regular) {
                    regular = IsRegularEntry(dir.Fd(), *entry);
                }
                if (*regular) {
                    found[i].push_back({common::UpperCase(name), std::string(name)});
                }
            }
        }
    }
    std::array<std::vector<std::string>, N> names;
    for (std::size_t i = 0; i < N; ++i) {
        // Sorted by upper-cased name, with the exact name breaking ties. For example, "m1.dat" and
        // "M1.DAT" share the key "M1.DAT", then byte order puts "M1.DAT" first.
        std::sort(found[i].begin(), found[i].end(), [](const Found& a, const Found& b) {
            return a.key != b.key ? a.key < b.key : a.name < b.name;
        });
        names[i].reserve(found[i].size());
        for (Found& f : found[i]) {
            names[i].push_back(std::move(f.name));
        }
    }
    return names;
}

}  // namespace

// Delegates so that the unit file is read before the base class is built from its directory and
// name.
TAgregatDBLevel::TAgregatDBLevel(ArchiveContext& context, TDBLevel* parent, const fs::path& directory)
    : TAgregatDBLevel(context, parent, kinds::ReadUnitFile(directory, kinds::kMachineInf)) {}

TAgregatDBLevel::TAgregatDBLevel(ArchiveContext& context, TDBLevel* parent, kinds::UnitFile unit)
    : TFileDBLevel(context, parent, unit.directory, unit.name), infPath_(unit.infPath) {
    SetDateTime(unit.moment);
    SetReadOnly(unit.readOnly);
    SetEnabled(!unit.readOnly);
    SetLevel(kLevelMachine, kLevelKindMachine);
    SetIconKey("AGR");
    SetFlags(kMachineFlags);
    // A directory named "_" marks a machine without a passport, whatever the passport itself says.
    bool noPassport = unit.directory.filename() == "_";

    int passportSlot = 0;
    std::string passportFile;
    // The passport comes from the first slot, in slot order, that has its program and a known
    // section and a non-empty Psp entry; later slots are not read.
    for (int slot = 1; slot <= common::kExpertSystemSlots && passportSlot == 0; ++slot) {
        const std::string section = kinds::SlotSection(context, slot);
        if (!HasProgram(slot) || section.empty()) {
            continue;
        }
        passportFile = unit.ini.ReadString(section, "Psp", "");
        if (!passportFile.empty()) {
            passportSlot = slot;
        }
    }
    if (passportSlot == 0) {
        throw EFailOpenFile(common::LoadText(text::kNoPrograms));
    }
    // When no root is found, passport_ stays null and the throw below follows, so root is non-null
    // by the time the name-set lookup uses it.
    TProgDBLevel* root = kinds::RootOf(*this);
    passport_ = root != nullptr ? root->FindPassport(passportFile) : nullptr;
    if (passport_ == nullptr) {
        throw EFailOpenFile(common::LoadText(text::kNoPassport));
    }
    noPassport = noPassport || passport_->NoPassport();
    SetInheritedByte(noPassport ? 1 : 0);
    passportPoints_ = passport_->PointCount();
    const std::string passportSection = kinds::SlotSection(context, passportSlot);
    // The state as last written; the measurements decide it once they are read.
    TFileDBLevel::SetState(static_cast<std::int32_t>(unit.ini.ReadInteger(passportSection, "Svet", 0)));
    // A missing key gives kDefaultDateLastRepair; text that does not parse gives
    // common::kDefaultIniDate.
    dateLastRepair_ = common::ParseIniDate(unit.ini.ReadString("Main", "DateLastRem", kDefaultDateLastRepair))
                          .value_or(common::kDefaultIniDate);

    // A slot stays on unless its section exists and its Enabled key reads 0; a missing key reads
    // as 1.
    common::ProgramSet programs = Programs();
    for (int slot = 1; slot <= common::kExpertSystemSlots; ++slot) {
        const std::string section = kinds::SlotSection(context, slot);
        if (programs.test(static_cast<std::size_t>(slot)) && !section.empty() &&
            unit.ini.ReadInteger(section, "Enabled", 1) == 0) {
            programs.reset(static_cast<std::size_t>(slot));
        }
    }
    SetPrograms(programs);
    // The name set comes from the first enabled slot with a non-empty Names entry, cut by
    // common::Utf8Prefix to 60. If FindNameSet finds nothing, nameSet_ is null and the fixed
    // layout applies.
    for (int slot = 1; slot <= common::kExpertSystemSlots; ++slot) {
        const std::string section = kinds::SlotSection(context, slot);
        if (!HasProgram(slot) || section.empty()) {
            continue;
        }
        const std::string names = unit.ini.ReadString(section, "Names", "");
        if (!names.empty()) {
            nameSetFile_ = common::Utf8Prefix(names, 60);
            nameSet_ = root->FindNameSet(nameSetFile_);
            break;
        }
    }
}

// ---- Children and state
// ------------------------------------------------------------------------------------

void TAgregatDBLevel::LoadChildren() {
    TFileDBLevel::LoadChildren();
    ArchiveContext& context = Context();
    const fs::path& dir = GetPath();
    // Kept open for the whole function so that each TZamerDBLevel opens its file relative to
    // directory.Fd().
    const OpenDirectory directory(dir);
    auto [measurementFiles, runUpFiles] =
        GlobFilesNoCase<2>(directory, {std::string_view("M*.*"), std::string_view("*.VIB")});
    std::vector<NodePtr> measurements;
    measurements.reserve(measurementFiles.size());
    for (const std::string& name : measurementFiles) {
        try {
            measurements.push_back(MakeNode<TZamerDBLevel>(context, this, directory.Fd(), dir / name));
        } catch (const std::runtime_error&) {
            // Not a measurement file, or one that cannot be read: left out.
        }
    }
    // The list keeps its order by inserting each node behind everything not later than it; handing the
    // nodes over latest first (ties in file order) gives the same order without walking the whole list for
    // each of a thousand measurements.
    std::stable_sort(measurements.begin(), measurements.end(), [](const NodePtr& a, const NodePtr& b) {
        return b->Compare(a.get()) == CompareResult::Less;
    });
    for (NodePtr& measurement : measurements) {
        AddChild(std::move(measurement));
    }
    // The state is derived from the measurements before any run-up node is added.
    RecomputeState();
    for (const std::string& name : runUpFiles) {
        // A run-up file whose node fails to build is skipped rather than ending the listing.
        kinds::AddChildSkippingFailures(*this, [&] { return CreateRunUpNode(*this, dir / name); });
    }
}

void TAgregatDBLevel::RecomputeState() {
    // Takes the state of the last measurement in child order whose state is 0 or more, skipping
    // negative ones; with none left the machine is green. For example, states 2, -1, 1 give 1.
    std::int32_t state = kStateGreen;
    for (int i = 0; i < ChildCount(); ++i) {
        const TDBLevel* child = ChildAt(i);
        if (child != nullptr && IsMeasurement(*child) && child->GetState() >= 0) {
            state = child->GetState();
        }
    }
    SetState(state);
}

void TAgregatDBLevel::SetState(std::int32_t state) {
    // Values below kStateGreen are raised to it, so a not-set state never reaches the file.
    state = std::max(state, kStateGreen);
    if (state == GetState()) {
        // Nothing to write: expanding a machine must not rewrite its file every time.
        return;
    }
    TFileDBLevel::SetState(state);
    const TProgDBLevel* root = kinds::RootOf(*this);
    // The new state is kept in memory even when it is not written, which happens for a read-only
    // machine or a root that does not write states.
    if (IsReadOnly() || (root != nullptr && !root->StatesWritten())) {
        return;
    }
    // Svet is written only into sections whose Enabled key reads exactly 1; here a missing key
    // reads as 0.
    WriteInf([&](common::IniFile& ini) {
        for (int slot = 1; slot <= common::kExpertSystemSlots; ++slot) {
            const std::string section = kinds::SlotSection(Context(), slot);
            if (!section.empty() && ini.ReadInteger(section, "Enabled", 0) == 1) {
                ini.WriteInteger(section, "Svet", state);
            }
        }
    });
}

bool TAgregatDBLevel::WriteInf(const std::function<void(common::IniFile&)>& change) {
    // Both the node and the unit file on disk must be writable; false reports any refusal or
    // failure to the caller.
    if (IsReadOnly() || common::IsReadOnly(infPath_)) {
        return false;
    }
    try {
        common::IniFile ini(infPath_);
        // A file that did not load gives false before change runs.
        if (!ini.Loaded()) {
            return false;
        }
        change(ini);
        // The file is rewritten only when change modified something.
        if (ini.Modified()) {
            ini.UpdateFile();
        }
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

DeleteResult TAgregatDBLevel::DeleteChild(TDBLevel& child) {
    // The kind is read before the base call, which may remove the node.
    const bool measurement = IsMeasurement(child);
    const DeleteResult result = TFileDBLevel::DeleteChild(child);
    if (result == DeleteResult::Deleted && measurement) {
        RecomputeState();
    }
    return result;
}

int TAgregatDBLevel::DeleteChildren(bool measurementsOnly) {
    EnsureChildren();
    // Targets are collected first because each deletion changes ChildCount and the indices of
    // later children.
    std::vector<TDBLevel*> doomed;
    for (int i = 0; i < ChildCount(); ++i) {
        TDBLevel* child = ChildAt(i);
        if (child == nullptr) {
            continue;
        }
        const int kind = child->GetLevelKind();
        // When measurementsOnly is set, every plain-kind child is taken. Otherwise kind k in 0 to
        // 15 is taken when bit k of ChildFilter() is set, so a filter of 0b101 takes kinds 0 and
        // 2.
        const bool take = measurementsOnly ? kind == kLevelKindPlain
                                           : kind >= 0 && kind <= 15 && ((ChildFilter() >> kind) & 1u) != 0;
        if (take) {
            doomed.push_back(child);
        }
    }
    // Counts the targets that stayed, such as read-only ones; 0 means every target went.
    int kept = 0;
    for (TDBLevel* child : doomed) {
        // This calls the override, so each deleted measurement triggers RecomputeState.
        if (DeleteChild(*child) != DeleteResult::Deleted) {
            ++kept;
        }
    }
    return kept;
}

bool TAgregatDBLevel::DeleteStorage() {
    return DeleteDirectoryTree();
}

void TAgregatDBLevel::UpdateMark() {
    TFileDBLevel::UpdateMark();
    std::error_code ec;
    // The first matching regular file marks the node busy and ends the scan. A directory or status
    // error ends the loop and leaves the flag as the base call set it.
    for (fs::directory_iterator it(GetPath(), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if ((common::MatchesGlobNoCase(name, "M*.*") || common::MatchesGlobNoCase(name, "*.VIB") ||
             common::MatchesGlobNoCase(name, "R*.*")) &&
            it->is_regular_file(ec)) {
            SetBusy(true);
            return;
        }
    }
}

// ---- Commands
// ------------------------------------------------------------------------------------------------

void TAgregatDBLevel::FillCommandMenu(CommandMenu& menu) {
    TFileDBLevel::FillCommandMenu(menu);
    // Writing commands need the node enabled and not read-only; the viewing commands further down
    // are offered either way.
    const bool usable = IsEnabled() && !IsReadOnly();
    if (usable && HasProgram(4)) {
        menu.SetCommand(kCommandBalancing, common::LoadText(text::kBalancing));
    }
    if (usable) {
        menu.SetCommand(kCommandDeleteMachine,
                        common::FormatText(text::kDeleteMachine,
                                           {LevelWord(kLevelMachine, common::kAccusative, true, false)}));
        menu.SetCommand(kCommandRenameMachine,
                        common::FormatText(text::kRenameMachine,
                                           {LevelWord(kLevelMachine, common::kGenitive, true, false)}));
        if (HasProgram(1) && passport_ != nullptr && passport_->IsEnabled()) {
            menu.SetCommand(kCommandEditPassport, common::LoadText(text::kEditPassport));
        }
        menu.SetCommand(kCommandImport, common::LoadText(text::kImport));
        // Refreshes the busy flag from the directory, so the delete-all commands appear only while
        // M*.*, *.VIB or R*.* files are present.
        UpdateMark();
        if (IsBusy()) {
            menu.SetCommand(kCommandDeleteAll, common::LoadText(text::kDeleteAll));
            menu.SetCommand(kCommandDeleteAllMeasurements, common::LoadText(text::kDeleteAllMeasurements));
        }
        menu.SetCommand(kCommandLongNote, common::LoadText(text::kLongNote));
    }
    menu.SetCommand(kCommandViewSignals, common::LoadText(text::kViewSignals));
    menu.SetCommand(kCommandWaterfall, common::LoadText(text::kWaterfall));
    menu.SetCommand(kCommandTrend, ArchiveText(text::kTrend));
    // One command id serves both cases. The diagnosis slot takes precedence, and slot 4 alone
    // gives it another label, but ExecuteCommand runs it only with the diagnosis slot.
    if (HasProgram(common::kDiagnosisSlot)) {
        menu.SetCommand(kCommandExpertOrdyn, ArchiveText(text::kExpertSystem));
    } else if (HasProgram(4)) {
        menu.SetCommand(kCommandExpertOrdyn, common::LoadText(text::kExpertOrdyn));
    }
}

RefreshCode TAgregatDBLevel::ExecuteCommand(int& command) {
    const bool usable = IsEnabled() && !IsReadOnly();
    switch (command) {
        case kCommandDeleteAll:
        case kCommandDeleteAllMeasurements: {
            // The children are loaded first so DeleteChildren sees the full list; a declined
            // confirmation deletes nothing.
            EnsureChildren();
            if (!usable) {
                return RefreshCode::None;
            }
            const int question =
                command == kCommandDeleteAll ? text::kDeleteAll : text::kDeleteAllMeasurements;
            if (!kinds::Confirm(Context(), common::LoadText(question) + " ?")) {
                return RefreshCode::None;
            }
            if (DeleteChildren(command == kCommandDeleteAllMeasurements) > 0) {
                // Read-only measurements stay; say why they are still there.
                kinds::ShowError(Context(), common::LoadText(text::kCantWriteReadOnly));
            }
            // Children is returned whether or not every target was deleted.
            return RefreshCode::Children;
        }
        case kCommandEditPassport:
        case kCommandLongNote:
        case kCommandImport:
            EnsureChildren();
            return usable ? kinds::RunWindowCommand(*this, command) : RefreshCode::None;
        case kCommandTrend:
        case kCommandWaterfall:
            EnsureChildren();
            return kinds::RunWindowCommand(*this, command);
        case kCommandExpertOrdyn:
            EnsureChildren();
            return HasProgram(common::kDiagnosisSlot) ? kinds::RunWindowCommand(*this, command)
                                                      : RefreshCode::None;
        case kCommandBalancing:
            // Handled by the expert-system module of slot 4 where one is installed.
            EnsureChildren();
            // Only the children are loaded; this node asks for no refresh.
            return RefreshCode::None;
        default:
            return TFileDBLevel::ExecuteCommand(command);
    }
}

std::string TAgregatDBLevel::GetPromptText(int prompt) const {
    if (prompt == kPromptRename) {
        // The rename prompt uses the machine word in the genitive; the delete prompt adds the
        // quoted name and " ?".
        return common::FormatText(text::kNameLabel,
                                  {LevelWord(kLevelMachine, common::kGenitive, true, false)});
    }
    if (prompt == kPromptDelete) {
        return common::FormatText(text::kDeleteMachine,
                                  {LevelWord(kLevelMachine, common::kAccusative, true, false)}) +
               " \"" + GetName() + "\" ?";
    }
    return TFileDBLevel::GetPromptText(prompt);
}

RenameResult TAgregatDBLevel::Rename() {
    // A read-only node is refused with an error before the base rename starts.
    if (IsReadOnly()) {
        kinds::ShowError(Context(), common::LoadText(text::kCantWriteReadOnly));
        return RenameResult::NotRenamed;
    }
    return TFileDBLevel::Rename();
}

bool TAgregatDBLevel::StoreName(const std::string& name) {
    // Checks both the node and the unit file on disk before validating the name, so a read-only
    // machine shows the same error as in Rename.
    if (IsReadOnly() || common::IsReadOnly(infPath_)) {
        kinds::ShowError(Context(), common::LoadText(text::kCantWriteReadOnly));
        return false;
    }
    if (!IsAcceptableName(name)) {
        return false;
    }
    // The new name goes into Main/Name of the unit file; a failed write is reported with the
    // missing-file text.
    if (!WriteInf([&](common::IniFile& ini) { ini.WriteString("Main", "Name", name); })) {
        kinds::ShowError(Context(), common::LoadText(text::kNoFile));
        return false;
    }
    return true;
}

bool TAgregatDBLevel::ShowExpertSystemInfo() {
    IArchiveDialogs* dialogs = kinds::DialogsOf(*this);
    return dialogs != nullptr ? dialogs->ShowInfo(*this, 2) : true;
}

std::string TAgregatDBLevel::GetLevelName(int levelNumber) const {
    if (levelNumber == 0 || levelNumber == 1 || levelNumber == kLevelMachine) {
        return GetName();
    }
    return Parent() != nullptr ? Parent()->GetLevelName(levelNumber) : std::string();
}

// ---- Passport --------------------------------------------------------------------------------------------

std::string TAgregatDBLevel::GetPassportFileName() const {
    return passport_ != nullptr ? passport_->GetPath().filename().string() : std::string();
}

bool TAgregatDBLevel::GetPassport(PassportRecord& record) const {
    record.fill(0);
    return passport_ != nullptr && passport_->GetPassport(record);
}

double TAgregatDBLevel::GetMachineValue() const {
    // The last repair date as a day count, as read in the constructor or last stored by
    // SetMachineValues.
    return dateLastRepair_;
}

void TAgregatDBLevel::SetMachineValues(int first, int) {
    // Only the first value is used, as a day count. The cached date changes only after WriteInf
    // succeeds, so memory does not run ahead of the file.
    const double date = first;
    if (WriteInf([&](common::IniFile& ini) {
            ini.WriteString("Main", "DateLastRem", common::FormatIniDate(date));
        })) {
        dateLastRepair_ = date;
    }
}

// ---- Points and channels
// ---------------------------------------------------------------------------------------

int TAgregatDBLevel::PointCount() const {
    // With a name set, the count is the smaller of the passport's and the name set's points;
    // without one, the passport's count is clamped to 0 to kMaxFixedPoints.
    if (nameSet_ != nullptr) {
        return std::min(passportPoints_, nameSet_->PointCount());
    }
    return std::clamp(passportPoints_, 0, kMaxFixedPoints);
}

int TAgregatDBLevel::DirectionCount() const {
    return nameSet_ != nullptr ? nameSet_->DirectionCount() : kFixedDirections;
}

int TAgregatDBLevel::GetChannelCount() const {
    if (nameSet_ != nullptr) {
        // With a name set, at most kFixedDirections channels per passport point are allowed;
        // without one, each fixed point has exactly kFixedDirections channels.
        return std::min(kFixedDirections * passportPoints_, nameSet_->GetChannelCount());
    }
    return kFixedDirections * PointCount();
}

bool TAgregatDBLevel::ChannelToPointDirection(int channel, int& point, int& direction) const {
    if (nameSet_ != nullptr) {
        return channel >= 1 && channel <= GetChannelCount() &&
               nameSet_->ChannelToPointDirection(channel, point, direction);
    }
    // The fixed mapping checks against kMaxFixedChannels, not GetChannelCount, then splits channel
    // - 1 by kFixedDirections D. Channel D gives point 1, direction D, and channel D + 1 gives
    // point 2, direction 1.
    if (channel < 1 || channel > kMaxFixedChannels) {
        return false;
    }
    point = (channel - 1) / kFixedDirections + 1;
    direction = (channel - 1) % kFixedDirections + 1;
    return true;
}

int TAgregatDBLevel::GetChannelNumber(int point, int direction) const {
    if (nameSet_ != nullptr) {
        const int channel = nameSet_->GetChannelNumber(point, direction);
        // A name-set channel beyond GetChannelCount is reported as 0, meaning no channel.
        return channel <= GetChannelCount() ? channel : 0;
    }
    if (point <= 0 || point > kMaxFixedPoints || direction < 1 || direction > kFixedDirections) {
        return 0;
    }
    // The inverse of the fixed split, (point - 1) * kFixedDirections + direction, so point 2,
    // direction 1 gives kFixedDirections + 1.
    return kFixedDirections * point + direction - kFixedDirections;
}

bool TAgregatDBLevel::GetChannelInfo(int channel, ChannelInfo& info) const {
    // Channels outside 1 to GetChannelCount fail under both layouts.
    if (channel < 1 || channel > GetChannelCount()) {
        return false;
    }
    if (nameSet_ != nullptr) {
        return nameSet_->GetChannelInfo(channel, info);
    }
    int point = 0;
    int direction = 0;
    if (!ChannelToPointDirection(channel, point, direction)) {
        return false;
    }
    // A fixed channel is named from parts 13 and 14, with the short name cut by Utf8Prefix to 6,
    // and is never point-only.
    info = ChannelInfo{FixedName(point, direction, 13),
                       common::Utf8Prefix(FixedName(point, direction, 14), 6), false, point, direction};
    return true;
}

bool TAgregatDBLevel::GetPointInfo(int point, int direction, ChannelInfo& info) const {
    // Channels of their own (point 0) exist only in name sets.
    if (point < (nameSet_ != nullptr ? 0 : 1) || point > PointCount()) {
        return false;
    }
    if (nameSet_ != nullptr) {
        const int channel = GetChannelNumber(point, direction);
        return channel != 0 && nameSet_->GetChannelInfo(channel, info);
    }
    // Direction -1 asks for the point itself; the fixed layout then gives a point-only record
    // named from part 9, with the point number as short name.
    if (direction == -1) {
        info = ChannelInfo{FixedName(point, -1, 9), std::to_string(point), true, point, -1};
        return true;
    }
    return GetChannelInfo(GetChannelNumber(point, direction), info);
}

std::string TAgregatDBLevel::GetChannelName(int channel, int namePart) const {
    if (channel == 0) {
        // Channel 0 stands for the marker channel and gets the marker text for every namePart.
        return common::LoadText(text::kMarker);
    }
    int point = 0;
    int direction = 0;
    if (channel < 0 || channel > GetChannelCount() || !ChannelToPointDirection(channel, point, direction)) {
        return {};
    }
    return GetPointDirectionName(point, direction, namePart);
}

std::string TAgregatDBLevel::GetPointDirectionName(int point, int direction, int namePart) const {
    // Point 0, direction -1 (the point itself) and direction 0 (a marker) all pass this range
    // check.
    if (point < 0 || point > PointCount() || direction < -1 || direction > DirectionCount()) {
        return {};
    }
    if (nameSet_ != nullptr) {
        // An empty answer from the name set falls back to the fixed name.
        std::string name = nameSet_->GetPointDirectionName(point, direction, namePart);
        if (!name.empty()) {
            return name;
        }
    }
    return FixedName(point, direction, namePart);
}

std::string TAgregatDBLevel::FixedName(int point, int direction, int namePart) const {
    const std::string number = std::to_string(point);
    // Parts 0, 1 and 7 give the machine's name, 9 the point label (empty for point 0), and 10 the
    // bare number. Parts 11 and 13 give the long direction name, 12 and 14 the short one.
    switch (namePart) {
        case 0:
        case 1:
        case 7:
            return GetName();
        case 9:
            return point == 0 ? std::string() : common::FormatText(text::kPoint, {number});
        case 10:
            return number;
        case 11:
        case 13:
            if (direction == 0) {
                // The long marker name is the marker text behind one leading space.
                std::string marker(1, ' ');
                marker += common::LoadText(text::kMarker);
                return marker;
            }
            if (direction >= 1 && direction <= kFixedDirections) {
                // Direction texts are consecutive ids from kDirectionVertical, one per direction;
                // part 13 fills in the point number and part 11 leaves it empty.
                return common::FormatText(text::kDirectionVertical + direction - 1,
                                          {namePart == 13 ? number : std::string()});
            }
            return {};
        case 12:
        case 14:
            if (direction == 0) {
                return common::LoadText(text::kMarkerShort);
            }
            if (direction >= 1 && direction <= kFixedDirections) {
                return common::FormatText(text::kDirectionVerticalShort + direction - 1,
                                          {namePart == 14 ? number : std::string()});
            }
            return {};
        default:
            return {};
    }
}

}  // namespace velmar::archive
