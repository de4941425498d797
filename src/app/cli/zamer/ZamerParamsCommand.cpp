// velmar-cli zamer params FILE [--set ID=VALUE ...]: the technological-parameter table of a measurement as
// JSON ([{"id": 70, "value": 1480, "name": "Обороты"} ...], every entry in use in table order, named from
// the machine's passport where it has a name), and edits to it. "ID=" removes the entry. Edits are checked
// and written together: a table without room for them is reported and left as it was.

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/cli/CliTexts.hpp"
#include "app/cli/zamer/ZamerCommand.hpp"
#include "archive/files/TechParams.hpp"
#include "archive/files/pack/PackPlan.hpp"
#include "archive/kinds/attached/PspDBLevel.hpp"
#include "archive/node/ArchiveContext.hpp"
#include "common/StringTable.hpp"

namespace velmar::cli {
namespace {

namespace fs = std::filesystem;

// The machine is taken to be the directory that holds the file, and its passport is looked up from
// the archive root found above the file. With no passport, or when reading it throws, the list is
// empty, so names print as "" and the command still succeeds.
std::vector<std::string> PassportNames(const fs::path& file) {
    const fs::path machine = fs::absolute(file).parent_path();
    const std::optional<fs::path> passport =
        archive::MachinePassport(machine, archive::FindArchiveRoot(file));
    if (!passport) {
        return {};
    }
    try {
        archive::ArchiveContext context;
        archive::TPspDBLevel node(context, nullptr, *passport);
        return node.TechParamNames();
    } catch (const std::exception&) {
        return {};
    }
}

// Splits at the first "=": "70=1480" gives id 70 and value 1480, while "70=" gives id 70 with no
// value, which removes the entry. "70" alone is a usage error. The id must fit in -32768..32767.
archive::TechParamEdit ParseEdit(std::string_view text) {
    const std::size_t eq = text.find('=');
    if (eq == std::string_view::npos) {
        throw UsageError(common::FormatText(text::kSetTakesIdValue, {text}));
    }
    archive::TechParamEdit edit;
    edit.id = static_cast<int>(ParseCount("--set", text.substr(0, eq), -32768, 32767));
    // Id 0 is refused because the table uses 0 to mark unused slots.
    if (edit.id == 0) {
        throw UsageError(common::LoadText(text::kSetIdZero));
    }
    const std::string_view value = text.substr(eq + 1);
    if (!value.empty()) {
        edit.value = ParseNumber(value);
        if (!edit.value) {
            throw UsageError(common::FormatText(text::kSetNotANumber, {value}));
        }
    }
    return edit;
}

// Reopens the file, so that after an edit the table printed is the one actually written. An
// entry's name is found by its offset from TechParamId(1): the id equal to TechParamId(1) takes
// names[0]. An id below it, or beyond the list, gets an empty name.
void PrintTable(const fs::path& file, const std::vector<std::string>& names) {
    archive::TZamerFile zamer = archive::TZamerFile::OpenFile(file);
    JsonWriter json;
    json.BeginArray();
    for (const archive::ZamerTechParam& entry : zamer.GetTechParams()) {
        if (entry.id == 0) {
            continue;
        }
        json.BeginObject(true);
        json.Field("id", entry.id);
        json.Field("value", entry.value);
        const int n = entry.id - archive::TechParamId(1) + 1;
        const bool named = n >= 1 && static_cast<std::size_t>(n) <= names.size();
        json.Field("name", named ? ValidUtf8(names[static_cast<std::size_t>(n - 1)]) : std::string());
        json.EndObject();
    }
    json.EndArray();
    std::printf("%s\n", json.Text().c_str());
}

// Every --set is parsed before the file is touched, so a bad edit fails without opening anything.
// All edits then go to the file in one call, and the table is printed whether or not there were
// edits.
int Params(const Arguments& args) {
    if (args.plain.size() != 1) {
        throw UsageError(common::LoadText(text::kParamsUsage));
    }
    const fs::path file{std::string(args.plain[0])};
    std::vector<archive::TechParamEdit> edits;
    // Scans every option in the order given, so repeated --set options are all kept.
    for (const auto& [option, value] : args.options) {
        if (option == "--set") {
            edits.push_back(ParseEdit(value));
        }
    }
    (void)archive::TZamerFile::OpenFile(file);  // the reason, when it is no measurement file
    if (!edits.empty()) {
        const archive::TechParamResult result = archive::WriteTechParamEdits(file, edits, std::nullopt);
        switch (result.status) {
            case archive::TechParamStatus::kDone:
                break;
            case archive::TechParamStatus::kReadOnly:
                throw CommandError(common::FormatText(text::kReadOnlyNotWritten, {file.string()}));
            // Lists the ids that found no room, for example "71, 72". The table stays as it was.
            case archive::TechParamStatus::kTableFull: {
                std::string ids;
                for (const int id : result.notStored) {
                    ids += (ids.empty() ? "" : ", ") + std::to_string(id);
                }
                throw CommandError(common::FormatText(text::kTechTableFull, {ids}));
            }
            // Any other status reports its detail, or the read-only text when the detail is empty.
            default:
                throw CommandError(result.detail.empty()
                                       ? common::FormatText(text::kReadOnlyNotWritten, {file.string()})
                                       : result.detail);
        }
    }
    PrintTable(file, PassportNames(file));
    // A failed flush of stdout turns into a failing exit code even though the table was built.
    return std::fflush(stdout) == 0 ? kExitOk : kExitFailure;
}

constexpr std::string_view kParamsWithValue[] = {"--set"};

}  // namespace

const ZamerSubcommand kZamerParams{"params", kParamsWithValue, {}, Params};

}  // namespace velmar::cli
