/*
 * Builds the archive root and answers lookups for the nodes below it. The constructor checks the
 * directory, takes the registry's active slots as the program set, loads each slot's group table
 * into groups_, and sets the deepest station level from the lowest active slot. LoadChildren adds
 * name sets, then passports, then stations. The Find and list methods call EnsureChildren first,
 * so they work before the tree has been expanded. Group lookups use only the tables filled in the
 * constructor.
 */
#include "archive/kinds/plant/ProgDBLevel.hpp"

#include <system_error>

#include "archive/TextIds.hpp"
#include "archive/kinds/KindSupport.hpp"
#include "archive/kinds/attached/NameSetDBLevel.hpp"
#include "archive/kinds/attached/PspDBLevel.hpp"
#include "archive/kinds/plant/StantionDBLevel.hpp"
#include "archive/node/FailOpenFile.hpp"
#include "common/ProgramContext.hpp"
#include "common/StringTable.hpp"
#include "common/codec/Codepage.hpp"
#include "common/io/Paths.hpp"

namespace velmar::archive {

namespace fs = std::filesystem;

namespace {

constexpr const char* kPassportDirectory = "PSP";

// This runs in the base-class initializer, so a bad directory throws before the base is built. The
// error_code overload keeps is_directory from throwing, so a path that cannot be read also counts
// as missing.
fs::path CheckedArchiveDirectory(fs::path directory) {
    std::error_code ec;
    if (!fs::is_directory(directory, ec)) {
        throw EFailOpenFile(common::LoadText(text::kNoFile) + ": " + directory.string());
    }
    return directory;
}

}  // namespace

TProgDBLevel::TProgDBLevel(ArchiveContext& context, fs::path archiveDirectory, std::string_view name)
    : TProgStanDBLevel(context, nullptr, CheckedArchiveDirectory(std::move(archiveDirectory)), name, 1) {
    SetLevel(kLevelRoot, kLevelKindPlain);
    SetIconKey("PALMEK");
    SetFlags(3);
    SetExpanded(true);
    if (context.program != nullptr) {
        const common::ExpertSystemRegistry& registry = context.program->registry;
        SetPrograms(registry.ActiveSlots());
        // firstSlot becomes the lowest active slot, and only its entry sets the deepest station
        // level; with no active slot it stays 0 and Entry(0) is used.
        int firstSlot = 0;
        for (int slot = 1; slot <= common::kExpertSystemSlots; ++slot) {
            if (!HasProgram(slot)) {
                continue;
            }
            if (firstSlot == 0) {
                firstSlot = slot;
            }
            const fs::path slotIni = registry.SlotIniPath(slot);
            // A slot with no INI path keeps an empty table, so FindGroup finds nothing for it.
            if (!slotIni.empty()) {
                groups_[static_cast<std::size_t>(slot)] = common::LoadRootGroups(slotIni);
            }
        }
        SetDeepestStationLevel(registry.Entry(firstSlot).maxStantionLevel);
    }
}

fs::path TProgDBLevel::PassportDirectory() const {
    // The spelling found on disk wins; if there is none, or it is not a directory, the plain "PSP"
    // under the archive is returned even if it does not exist.
    std::optional<fs::path> found = common::FindEntryNoCase(GetPath(), kPassportDirectory);
    std::error_code ec;
    if (found && fs::is_directory(*found, ec)) {
        return *found;
    }
    return GetPath() / kPassportDirectory;
}

void TProgDBLevel::LoadChildren() {
    // The order of these loops is the order of the child list, which Passports and NameSets keep.
    TProgStanDBLevel::LoadChildren();
    ArchiveContext& context = Context();
    const fs::path psp = PassportDirectory();
    for (const fs::path& file : common::GlobNoCase(psp, "*.NAM", common::EntryType::File)) {
        kinds::AddChildSkippingFailures(*this,
                                        [&] { return MakeNode<TNameSetDBLevel>(context, this, file); });
    }
    for (const fs::path& file : common::GlobNoCase(psp, "*.psp", common::EntryType::File)) {
        kinds::AddChildSkippingFailures(*this, [&] { return MakeNode<TPspDBLevel>(context, this, file); });
    }
    for (const fs::path& directory : common::GlobNoCase(GetPath(), "_*", common::EntryType::Directory)) {
        // A "_*" directory without the station INF is skipped silently; one that fails to load is
        // dropped by AddChildSkippingFailures.
        if (!kinds::FindFileNoCase(directory, kinds::kStationInf)) {
            continue;
        }
        kinds::AddChildSkippingFailures(*this,
                                        [&] { return MakeNode<TStantionDBLevel>(context, this, directory); });
    }
}

void TProgDBLevel::FillCommandMenu(CommandMenu& menu) {
    TProgStanDBLevel::FillCommandMenu(menu);
    if (CanCreateStation(kLevelFirstStation)) {
        menu.SetCommand(kCommandCreateStationFirst,
                        common::FormatText(text::kCreateCaption,
                                           {LevelWord(kLevelFirstStation, common::kGenitive, true, false)}));
    }
}

CreateResult TProgDBLevel::CreateChild(int levelNumber) {
    return CreateStation(levelNumber);
}

bool TProgDBLevel::IsProgramSetEmpty(const common::ProgramSet& set) const {
    return HasNoUsableSlot(set);
}

std::string TProgDBLevel::GetLevelName(int levelNumber) const {
    // Only levels 0, 1 and 15 name the archive; any other level gives an empty string.
    if (levelNumber == 0 || levelNumber == 1 || levelNumber == 15) {
        return GetName();
    }
    return {};
}

void TProgDBLevel::UpdateMark() {
    TProgStanDBLevel::UpdateMark();
    // Busy while any "_*" directory exists, whether or not it became a station child.
    SetBusy(!common::GlobNoCase(GetPath(), "_*", common::EntryType::Directory).empty());
}

BitmapHandle TProgDBLevel::LoadBitmapByName(const std::string& name) const {
    // With no loader, or an empty name, handle 0 is returned without calling anything.
    return iconLoader_ && !name.empty() ? iconLoader_(name) : BitmapHandle{0};
}

bool TProgDBLevel::ShowExpertSystemInfo() {
    // With no dialogs set, it reports true without showing anything.
    return dialogs_ != nullptr ? dialogs_->ShowInfo(*this, 2) : true;
}

TPspDBLevel* TProgDBLevel::FindPassport(std::string_view fileName) {
    if (fileName.empty()) {
        return nullptr;
    }
    EnsureChildren();
    // Backslashes in fileName become slashes before the join, so "SUB\AB01.psp" is compared as
    // PSP/SUB/AB01.psp.
    const std::string key = PathKey(PassportDirectory() / common::BackslashToSlash(fileName));
    for (TPspDBLevel* passport : Passports()) {
        if (PathKey(passport->GetPath()) == key) {
            return passport;
        }
    }
    return nullptr;
}

TNameSetDBLevel* TProgDBLevel::FindNameSet(std::string_view fileName) {
    if (fileName.empty()) {
        return nullptr;
    }
    EnsureChildren();
    const std::string key = PathKey(PassportDirectory() / common::BackslashToSlash(fileName));
    for (TNameSetDBLevel* nameSet : NameSets()) {
        if (PathKey(nameSet->GetPath()) == key) {
            return nameSet;
        }
    }
    return nullptr;
}

TPspDBLevel* TProgDBLevel::FindPassportByGroup(std::string_view code) {
    // The first match in child order wins when several passports fit the code.
    for (TPspDBLevel* passport : Passports()) {
        if (passport->MatchesGroup(code)) {
            return passport;
        }
    }
    return nullptr;
}

std::vector<TPspDBLevel*> TProgDBLevel::Passports() {
    EnsureChildren();
    std::vector<TPspDBLevel*> passports;
    for (int i = 0; i < ChildCount(); ++i) {
        // The children mix name sets, passports and stations; the cast keeps only passports.
        if (auto* passport = dynamic_cast<TPspDBLevel*>(ChildAt(i))) {
            passports.push_back(passport);
        }
    }
    return passports;
}

std::vector<TNameSetDBLevel*> TProgDBLevel::NameSets() {
    EnsureChildren();
    std::vector<TNameSetDBLevel*> nameSets;
    for (int i = 0; i < ChildCount(); ++i) {
        if (auto* nameSet = dynamic_cast<TNameSetDBLevel*>(ChildAt(i))) {
            nameSets.push_back(nameSet);
        }
    }
    return nameSets;
}

const std::vector<common::RootGroup>& TProgDBLevel::GroupTable(int slot) const {
    static const std::vector<common::RootGroup> kNone;
    // Index 0 of groups_ is never filled; slot 0 and out-of-range slots get one shared empty
    // table.
    if (slot < 1 || slot > common::kExpertSystemSlots) {
        return kNone;
    }
    return groups_[static_cast<std::size_t>(slot)];
}

std::optional<TProgDBLevel::GroupMatch> TProgDBLevel::FindGroup(int slot,
                                                                std::string_view fileNameOrCode) const {
    // Example: "ab12.psp" gives code "AB"; if "AB" is the third entry with flags 3, the result is
    // number 3, disabled and noPassport both true. Empty input gives nullopt.
    const std::string code = common::UpperCase(common::Utf8Prefix(fileNameOrCode, 2));
    if (code.empty()) {
        return std::nullopt;
    }
    const std::vector<common::RootGroup>& table = GroupTable(slot);
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (table[i].code == code) {
            return GroupMatch{static_cast<int>(i) + 1, (table[i].flags & 1) != 0, (table[i].flags & 2) != 0};
        }
    }
    return std::nullopt;
}

TProgDBLevel::GroupMatch TProgDBLevel::GroupFlags(int slot, std::string_view fileName) const {
    // The default GroupMatch has number 0 and both flags false.
    return FindGroup(slot, fileName).value_or(GroupMatch{});
}

}  // namespace velmar::archive
