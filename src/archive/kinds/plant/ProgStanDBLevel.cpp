/*
 * Creates new station directories below the root or a station, with `stationDepth_` bounding which
 * levels may be made. CreateStation fills a dialog request and loops on the dialogs service,
 * passing each set of answers to CreateStationWith. CreateStationWith checks the name and
 * directory through CheckNewChildNames and CheckDirectoryName and builds the INF contents in
 * memory. CreateChildDirectory then makes the directory, writes the file, reads the node back and
 * adds it as a child, removing what it made if writing or reading fails. A Rejected outcome
 * reopens the dialog, while Failed or a cancel ends it.
 */
#include "archive/kinds/plant/ProgStanDBLevel.hpp"

#include <system_error>

#include "archive/TextIds.hpp"
#include "archive/kinds/KindSupport.hpp"
#include "archive/kinds/plant/StantionDBLevel.hpp"
#include "archive/node/FailOpenFile.hpp"
#include "common/StringTable.hpp"
#include "common/codec/Codepage.hpp"
#include "common/codec/DayCount.hpp"
#include "common/io/AtomicFile.hpp"
#include "common/io/IniFile.hpp"
#include "common/io/Paths.hpp"

namespace velmar::archive {

namespace fs = std::filesystem;

namespace {

// "Недопустимое имя директория !"

bool HasControlCharacter(std::string_view text) {
    // Bytes are compared unsigned, so UTF-8 bytes of 0x80 and above pass; only bytes below 0x20
    // and 0x7F match.
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            return true;
        }
    }
    return false;
}

}  // namespace

TProgStanDBLevel::TProgStanDBLevel(ArchiveContext& context, TDBLevel* parent, fs::path path,
                                   std::string_view name, int stationDepth)
    : TFileDBLevel(context, parent, std::move(path), name), stationDepth_(stationDepth) {}

std::string TProgStanDBLevel::StationDirPrefix(int levelNumber) {
    switch (levelNumber) {
        case 2:
            return "_STAN";
        case 3:
            return "_CEH";
        case 4:
            return "_PODR";
        case 5:
            return "_UCH";
        case 6:
            return "_PLACE";
        default:
            return {};
    }
}

// Any level between this node's depth and the deepest level passes, not only the next one: a node
// at depth 3 may create level 4 and every deeper level up to DeepestStationLevel().
bool TProgStanDBLevel::CanCreateStation(int levelNumber) const {
    return levelNumber >= kLevelFirstStation && levelNumber <= kLevelLastStation &&
           stationDepth_ < levelNumber && levelNumber <= DeepestStationLevel() && IsEnabled() &&
           !IsReadOnly() && !IsProgramSetEmpty(Programs());
}

CreateResult TProgStanDBLevel::CreateStation(int levelNumber) {
    if (!CanCreateStation(levelNumber)) {
        return CreateResult::NotCreated;
    }
    // Without a dialogs service there is no way to ask for a name, so nothing is created and no
    // message is shown.
    IArchiveDialogs* dialogs = kinds::DialogsOf(*this);
    if (dialogs == nullptr) {
        return CreateResult::NotCreated;
    }
    const std::string genitive = LevelWord(levelNumber, common::kGenitive, true, false);
    StationDialogRequest request;
    request.level = levelNumber;
    request.caption = common::FormatText(text::kCreateCaption, {genitive});
    request.nameLabel = common::FormatText(text::kNameLabel, {genitive});
    request.directoryLabel = common::FormatText(text::kDirectoryLabel, {genitive});
    request.maxNameLength = MaxTextLength(kPromptName);
    // The level's prefix is passed to MakeUniqueDirName for the proposal, e.g. "_CEH" for level 3.
    request.proposedDirectory = MakeUniqueDirName(StationDirPrefix(levelNumber));
    // The first answers offered are the level word in the nominative as the name and the proposed
    // directory.
    StationAnswers offered{LevelWord(levelNumber, common::kNominative, false, false),
                           request.proposedDirectory};
    // A Rejected result reopens the dialog with the user's last answers, so what they typed is
    // kept; only Created, Failed or a cancel leave the loop.
    for (;;) {
        std::optional<StationAnswers> answers = dialogs->AskNewStation(request, offered);
        if (!answers) {
            return CreateResult::NotCreated;
        }
        const NewNodeResult result = CreateStationWith(levelNumber, *answers);
        if (result.status == NewNodeStatus::Created) {
            return CreateResult::Created;
        }
        if (result.status == NewNodeStatus::Failed) {
            return CreateResult::NotCreated;
        }
        offered = std::move(*answers);
    }
}

std::optional<TProgStanDBLevel::NewChildNames> TProgStanDBLevel::CheckNewChildNames(
    std::string_view typedName, std::string_view typedDirectory,
    const std::function<std::string(const std::string& directory)>& directoryTaken, int nameTakenText) {
    // The name is trimmed, then cut by Utf8Prefix to kMaxNameLength before any check, so the
    // checks see exactly what will be stored.
    const std::string name = common::Utf8Prefix(common::TrimSpaces(typedName), kMaxNameLength);
    // A name that reads back as "no name" would make the new node vanish from the tree.
    if (RefuseUnstorableName(name)) {
        return std::nullopt;
    }
    if (!IsAcceptableName(name)) {
        kinds::ShowError(Context(), common::LoadText(text::kNameEmpty));
        return std::nullopt;
    }
    // CheckDirectoryName has already told the user why when it returns empty.
    std::string directory = CheckDirectoryName(typedDirectory);
    if (directory.empty()) {
        return std::nullopt;
    }
    const Clash clash = FindNameOrPathClash(nullptr, name, GetPath() / directory);
    // DirectoryEntryExists also catches an entry on disk that is not a child node, or one that
    // differs only in letter case, so the directory cannot be created over it.
    if (clash == Clash::PathExists || DirectoryEntryExists(directory)) {
        // The caller words this message, so a machine's message can name the directory while a
        // station's does not.
        kinds::ShowError(Context(), directoryTaken(directory));
        return std::nullopt;
    }
    if (clash == Clash::NameExists) {
        kinds::ShowError(Context(), common::LoadText(nameTakenText));
        return std::nullopt;
    }
    return NewChildNames{name, std::move(directory)};
}

NewNodeResult TProgStanDBLevel::CreateStationWith(int levelNumber, const StationAnswers& answers) {
    // This is checked again because CreateStationWith can be called without going through
    // CreateStation; the outcome is Failed, not Rejected, because no other answer would help.
    if (!CanCreateStation(levelNumber)) {
        return {NewNodeStatus::Failed, nullptr};
    }
    const std::optional<NewChildNames> names = CheckNewChildNames(
        answers.name, answers.directory,
        [](const std::string&) { return common::LoadText(text::kStationDirectoryExists); },
        text::kStationNameExists);
    if (!names) {
        return {NewNodeStatus::Rejected, nullptr};
    }
    const std::string& name = names->name;
    const std::string& directory = names->directory;

    // The INF is built from empty bytes with its final path, and nothing touches the disk until
    // CreateChildDirectory.
    common::IniFile ini = common::IniFile::FromBytes("", GetPath() / directory / kinds::kStationInf);
    // One time value feeds both Date and Time, so the two always describe the same moment.
    const double now = kinds::NowDayCount();
    ini.WriteString("Main", "Name", name);
    ini.WriteString("Main", "Date", common::FormatIniDate(now));
    ini.WriteString("Main", "Time", common::FormatIniTime(now));
    // Only slots this node has a program for and whose section name is known get Enabled=1; the
    // new station's constructor drops every other slot from its program set.
    for (int slot = 1; slot <= common::kExpertSystemSlots; ++slot) {
        const std::string section = kinds::SlotSection(Context(), slot);
        if (HasProgram(slot) && !section.empty()) {
            ini.WriteInteger(section, "Enabled", 1);
        }
    }
    return CreateChildDirectory(directory, kinds::kStationInf, ini.ToBytes(), [this](const fs::path& path) {
        return MakeNode<TStantionDBLevel>(Context(), this, path);
    });
}

std::string TProgStanDBLevel::CheckDirectoryName(std::string_view typed) const {
    std::string name = common::TrimSpaces(typed);
    if (name.empty()) {
        kinds::ShowError(Context(), common::LoadText(text::kFileNameEmpty));
        return {};
    }
    // Only directories starting with "_" are scanned.
    if (name.front() != '_') {
        // The "_" is added before the checks, so it counts toward the length limit: a typed name
        // of 64 characters without "_" becomes 65 and is refused.
        name.insert(name.begin(), '_');
    }
    // One name inside this directory: no separator, no way up, nothing a file system or a copy to another
    // system would choke on.
    if (name.find_first_of("/\\") != std::string::npos || name.find("..") != std::string::npos ||
        HasControlCharacter(name) || name.size() > kMaxDirectoryNameLength ||
        !common::IsSafeChildName(name)) {
        kinds::ShowError(Context(), common::LoadText(text::kBadDirectoryName));
        return {};
    }
    return name;
}

bool TProgStanDBLevel::DirectoryEntryExists(std::string_view name) const {
    return common::FindEntryNoCase(GetPath(), name).has_value();
}

NewNodeResult TProgStanDBLevel::CreateChildDirectory(const std::string& directory, const char* infName,
                                                     const std::string& bytes,
                                                     const std::function<NodePtr(const fs::path&)>& read) {
    const fs::path path = GetPath() / directory;
    std::error_code ec;
    // create_directory returns false without an error code when the directory already exists,
    // which is reported as "directory exists"; a real error code is reported as kNoFile.
    if (!fs::create_directory(path, ec) || ec) {
        kinds::ShowError(Context(), common::LoadText(ec ? text::kNoFile : text::kStationDirectoryExists));
        return {NewNodeStatus::Failed, nullptr};
    }
    try {
        common::WriteNewFileAtomic(path / infName, bytes);
    } catch (const std::system_error&) {
        // An empty directory left behind would block the name and never be listed.
        fs::remove(path, ec);
        kinds::ShowError(Context(), common::LoadText(text::kNoFile));
        return {NewNodeStatus::Failed, nullptr};
    }
    NodePtr node;
    try {
        node = read(path);
    } catch (const std::runtime_error& error) {
        // The file goes first because the directory can only be removed once it is empty.
        fs::remove(path / infName, ec);
        fs::remove(path, ec);
        kinds::ShowError(Context(), error.what());
        return {NewNodeStatus::Failed, nullptr};
    }
    // The raw pointer is taken before the move, since `node` is empty afterwards.
    TDBLevel* raw = node.get();
    if (AddChild(std::move(node)) < 0) {
        return {NewNodeStatus::Failed, nullptr};
    }
    return {NewNodeStatus::Created, raw};
}

}  // namespace velmar::archive
