/*
 * Implements the editor's rules for entries and for saving, and the writing of a name set. Entries
 * are normalized (trimmed, then cut to 60 and 6 characters) before every comparison and again
 * before writing, so what was checked is what the file holds. The dialog runs CheckSave before
 * WriteInto; WriteInto repeats the case-insensitive existence test itself and throws instead of
 * returning a problem. The file is built as INI text in memory, written to the passport directory,
 * and then a node for it is added to the root.
 */
#include "ui/editors/NameSetModel.hpp"

#include <stdexcept>
#include <system_error>

#include "archive/kinds/attached/NameSetDBLevel.hpp"
#include "archive/kinds/plant/ProgDBLevel.hpp"
#include "common/ExpertSystem.hpp"
#include "common/TextIds.hpp"
#include "common/codec/Codepage.hpp"
#include "common/io/AtomicFile.hpp"
#include "common/io/IniFile.hpp"
#include "common/io/Paths.hpp"
#include "ui/kit/text/TextIds.hpp"
#include "ui/kit/text/UiText.hpp"

namespace velmar::ui {

namespace {

// One INI section per entry, named by its number. The Point and Node flags tell the kinds apart: a
// point is (true, false), a direction (false, false), a free channel (false, true).
void WriteEntry(common::IniFile& ini, int number, const NameEntry& entry, bool point, bool node) {
    const std::string section = std::to_string(number);
    ini.WriteString(section, "FullName", entry.fullName);
    ini.WriteString(section, "ShortName", entry.shortName);
    ini.WriteBool(section, "Point", point);
    ini.WriteBool(section, "Node", node);
}

}  // namespace

NameEntry NameSetModel::Normalized(const NameEntry& entry) {
    // Trimming comes before cutting, so leading or trailing spaces never use up the length limit.
    return NameEntry{common::Utf8Prefix(common::TrimSpaces(entry.fullName), kMaxFullNameLength),
                     common::Utf8Prefix(common::TrimSpaces(entry.shortName), kMaxShortNameLength)};
}

// The order of the tests decides which problem is reported: emptiness first, then unstorable
// characters, then duplicates; for a single sibling, a full-name clash is reported before a
// short-name clash.
EntryProblem NameSetModel::CheckEntry(const std::vector<NameEntry>& siblings, const NameEntry& candidate,
                                      int skip) {
    const NameEntry entry = Normalized(candidate);
    if (entry.fullName.empty()) {
        return EntryProblem::EmptyFullName;
    }
    if (entry.shortName.empty()) {
        return EntryProblem::EmptyShortName;
    }
    // Both names are tested in one call by joining them; any misfit in either makes the entry
    // unstorable.
    if (!common::Cp1251Misfits(entry.fullName + entry.shortName).empty()) {
        return EntryProblem::UnstorableCharacters;
    }
    for (std::size_t i = 0; i < siblings.size(); ++i) {
        // skip is -1 for a new entry, which no index matches, so every sibling is then compared.
        if (static_cast<int>(i) == skip) {
            continue;
        }
        // Siblings are normalized too, so "Pump " and "Pump" count as the same name.
        const NameEntry other = Normalized(siblings[i]);
        if (other.fullName == entry.fullName) {
            return EntryProblem::DuplicateFullName;
        }
        if (other.shortName == entry.shortName) {
            return EntryProblem::DuplicateShortName;
        }
    }
    return EntryProblem::None;
}

int NameSetModel::MessageIdOf(EntryProblem problem) {
    switch (problem) {
        case EntryProblem::EmptyFullName:
            return text::kEmptyFullName;
        case EntryProblem::EmptyShortName:
            return text::kEmptyShortName;
        case EntryProblem::DuplicateFullName:
            return text::kDuplicateFullName;
        case EntryProblem::DuplicateShortName:
            return text::kDuplicateShortName;
        case EntryProblem::UnstorableCharacters:
            return common::text::kCharactersNotInCp1251;
        case EntryProblem::None:
            break;
    }
    // EntryProblem::None, and any value not listed, maps to 0.
    return 0;
}

std::string NameSetModel::MessageOf(EntryProblem problem, const NameEntry& candidate) {
    // Only the characters problem formats an argument into its message: the misfit characters of
    // the normalized names. The other problems use their plain text.
    if (problem == EntryProblem::UnstorableCharacters) {
        const NameEntry entry = Normalized(candidate);
        return UiFormat(MessageIdOf(problem),
                        {common::Cp1251Misfits(entry.fullName + " " + entry.shortName)});
    }
    return UiText(MessageIdOf(problem));
}

std::string NameSetModel::SaveMisfits(const std::string& name, const std::string& typedFileName) {
    // The file name is tested as it will be written, with ".NAM" already added.
    return common::Cp1251Misfits(common::TrimSpaces(name) + " " + NormalizedFileName(typedFileName));
}

std::vector<NameEntry> NameSetModel::PointEntries() const {
    std::vector<NameEntry> entries;
    entries.reserve(points.size());
    for (const NamePoint& point : points) {
        entries.push_back(point.entry);
    }
    return entries;
}

int NameSetModel::EntryCount() const {
    std::size_t count = freeChannels.size();
    for (const NamePoint& point : points) {
        // Each point counts itself plus its directions. Example: two points with 3 and 0
        // directions plus 1 free channel gives 1 + (1+3) + (1+0) = 6. This is the Title Count, and
        // it equals the number of sections FileBytes writes.
        count += 1 + point.directions.size();
    }
    return static_cast<int>(count);
}

std::string NameSetModel::NormalizedFileName(const std::string& typed) {
    std::string name = common::TrimSpaces(typed);
    // An empty typed name stays empty so CheckSave can report EmptyFileName rather than accept a
    // bare ".NAM".
    if (name.empty()) {
        return name;
    }
    const std::string upper = common::UpperCase(name);
    // The last four characters are compared upper-cased: "set.nam" is kept as is, "set" becomes
    // "set.NAM", and a three-letter "nam" becomes "nam.NAM".
    if (upper.size() < 4 || upper.compare(upper.size() - 4, 4, ".NAM") != 0) {
        name += ".NAM";
    }
    return name;
}

SaveProblem NameSetModel::CheckSave(const std::string& name, const std::string& typedFileName,
                                    const std::filesystem::path& passportDirectory) {
    if (common::TrimSpaces(name).empty()) {
        return SaveProblem::EmptyName;
    }
    const std::string fileName = NormalizedFileName(typedFileName);
    if (fileName.empty()) {
        return SaveProblem::EmptyFileName;
    }
    // One name inside PSP: a path would write elsewhere, a leading dot would hide the file from every scan.
    if (!common::IsSafeChildName(fileName) || fileName.front() == '.' ||
        fileName.find_first_of("/\\") != std::string::npos) {
        return SaveProblem::BadFileName;
    }
    // Control characters below 0x20 are refused here. Bytes from 0x80 up, which make up UTF-8
    // text, pass this test and are left to the cp1251 test.
    for (const char c : fileName) {
        if (static_cast<unsigned char>(c) < 0x20) {
            return SaveProblem::BadFileName;
        }
    }
    // The set's name goes into the file and the file's name into the INF files of its machines, both as
    // cp1251.
    if (!SaveMisfits(name, typedFileName).empty()) {
        return SaveProblem::UnstorableCharacters;
    }
    // The lookup ignores case, so "A.NAM" already on disk blocks a typed "a.nam".
    if (common::FindEntryNoCase(passportDirectory, fileName)) {
        return SaveProblem::FileExists;
    }
    return SaveProblem::None;
}

std::string NameSetModel::FileBytes(const std::string& name) const {
    common::IniFile ini = common::IniFile::FromBytes("");
    // The set's name is trimmed and cut to the full-name limit, like any full name.
    ini.WriteString("Title", "Name", common::Utf8Prefix(common::TrimSpaces(name), kMaxFullNameLength));
    ini.WriteInteger("Title", "Count", EntryCount());
    // Numbering runs from 1 without gaps through the points, each followed by its directions, and
    // then the free channels.
    int number = 1;
    for (const NamePoint& point : points) {
        WriteEntry(ini, number++, Normalized(point.entry), true, false);
        for (const NameEntry& direction : point.directions) {
            WriteEntry(ini, number++, Normalized(direction), false, false);
        }
    }
    for (const NameEntry& channel : freeChannels) {
        WriteEntry(ini, number++, Normalized(channel), false, true);
    }
    return ini.ToBytes();
}

archive::TNameSetDBLevel* NameSetModel::WriteInto(archive::TProgDBLevel& root, const std::string& name,
                                                  const std::string& typedFileName) const {
    const std::filesystem::path directory = root.PassportDirectory();
    // Creating the directory lets an archive without a passport directory take its first set.
    std::filesystem::create_directories(directory);
    const std::string fileName = NormalizedFileName(typedFileName);
    // The archive may come from a file system that does not tell "A.NAM" from "a.nam".
    if (common::FindEntryNoCase(directory, fileName)) {
        // The clash is reported as std::errc::file_exists, with the file name as the message.
        throw std::system_error(std::make_error_code(std::errc::file_exists), fileName);
    }
    const std::filesystem::path path = directory / fileName;
    common::WriteNewFileAtomic(path, FileBytes(name));
    archive::NodePtr node = archive::MakeNode<archive::TNameSetDBLevel>(root.Context(), &root, path);
    // The raw pointer must be taken before the move, because node is empty afterwards.
    auto* raw = static_cast<archive::TNameSetDBLevel*>(node.get());
    // A negative result from AddChild means the node was not added; the file written above is left
    // in place.
    if (root.AddChild(std::move(node)) < 0) {
        throw std::runtime_error(path.string());
    }
    return raw;
}

}  // namespace velmar::ui
