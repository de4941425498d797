// Every string-table id and browser command number has one name, across all layers' lists, and every
// text id has a text: the shared ones in resources/strings/ru.tsv, the window layer's own in its own table.
// The lists are read through their {name, number} tables, so a line added to any of them is checked too.

#include "common/TextIds.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "app/cli/CliTexts.hpp"
#include "archive/TextIds.hpp"
#include "archive/node/Commands.hpp"
#include "common/StringTable.hpp"
#include "import/TextIds.hpp"
#include "ui/kit/text/TextIds.hpp"
#include "ui/kit/text/UiOwnTexts.hpp"

namespace velmar::common {
namespace {

struct IdList {
    const char* layer;
    std::span<const NamedId> ids;
};

// Lists whose texts come from ru.tsv.
const std::vector<IdList> kSharedLists = {
    {"common", text::kCommonTextIds}, {"archive", archive::text::kArchiveTextIds},
    {"ui", ui::text::kUiTextIds},     {"import", import::text::kImportTextIds},
    {"cli", cli::text::kCliTextIds},
};
const IdList kUiOwnList = {"ui (own texts)", ui::text::kUiOwnTextIds};

std::map<int, std::string> ReadSharedTable() {
    std::ifstream file(VELMAR_SOURCE_DIR "/resources/strings/ru.tsv", std::ios::binary);
    std::ostringstream buffer;
    buffer << file.rdbuf();
    std::map<int, std::string> table;
    for (auto& [id, text] : detail::ParseStringTableTsv(buffer.str())) {
        table.emplace(id, std::move(text));
    }
    return table;
}

// "layer::name" for every id that two names share; empty when each id has one name.
std::vector<std::string> SharedNumbers(const std::vector<IdList>& lists) {
    std::map<int, std::vector<std::string>> names;
    for (const IdList& list : lists) {
        for (const NamedId& entry : list.ids) {
            names[entry.id].push_back(std::string(list.layer) + "::" + std::string(entry.name));
        }
    }
    std::vector<std::string> clashes;
    for (const auto& [id, owners] : names) {
        if (owners.size() > 1) {
            std::string line = std::to_string(id) + ":";
            for (const std::string& owner : owners) {
                line += " " + owner;
            }
            clashes.push_back(line);
        }
    }
    return clashes;
}

TEST(TextIds, EachIdHasOneNameAcrossAllLayers) {
    std::vector<IdList> all = kSharedLists;
    all.push_back(kUiOwnList);
    const std::vector<std::string> clashes = SharedNumbers(all);
    for (const std::string& clash : clashes) {
        ADD_FAILURE() << "one id, two names: " << clash;
    }
}

TEST(TextIds, SharedIdsHaveATextInTheStringTable) {
    const std::map<int, std::string> table = ReadSharedTable();
    ASSERT_FALSE(table.empty()) << "resources/strings/ru.tsv not read";
    for (const IdList& list : kSharedLists) {
        for (const NamedId& entry : list.ids) {
            const auto it = table.find(entry.id);
            EXPECT_TRUE(it != table.end() && !it->second.empty())
                << list.layer << "::" << entry.name << " (" << entry.id << ") has no text in ru.tsv";
        }
    }
}

TEST(TextIds, UiOwnIdsHaveTheirOwnTextAndNoSharedOne) {
    const std::map<int, std::string> table = ReadSharedTable();
    std::map<int, std::string_view> own;
    for (const ui::OwnText& entry : ui::kOwnTexts) {
        own.emplace(entry.id, entry.text);
    }
    for (const NamedId& entry : kUiOwnList.ids) {
        const auto it = own.find(entry.id);
        EXPECT_TRUE(it != own.end() && !it->second.empty())
            << entry.name << " (" << entry.id << ") has no text in the window layer's own table";
        // The shared table wins over the own one, so an own text the shared table also holds is never shown.
        EXPECT_EQ(table.count(entry.id), 0u)
            << entry.name << " (" << entry.id << ") is in ru.tsv now: move it to the shared list";
        own.erase(entry.id);
    }
    for (const auto& [id, text] : own) {
        ADD_FAILURE() << "own text " << id << " (\"" << text << "\") has no name in ui/kit/text/TextIds.hpp";
    }
}

TEST(BrowserCommands, EachNumberHasOneNameWithinTheCommandRange) {
    const std::vector<IdList> commands = {{"archive", archive::kBrowserCommands}};
    for (const std::string& clash : SharedNumbers(commands)) {
        ADD_FAILURE() << "one command number, two names: " << clash;
    }
    for (const NamedId& entry : archive::kBrowserCommands) {
        EXPECT_TRUE(entry.id >= 0 && entry.id < archive::kCommandCount)
            << entry.name << " (" << entry.id << ") can never be shown";
    }
}

// A run of numbers that belongs on one button must not spill onto the next one's menu.
TEST(BrowserCommands, RunsStayOnTheirButton) {
    struct Case {
        const char* run;
        int first;
        int last;
        archive::CommandRun button;
    };
    const Case cases[] = {
        {"rename", archive::kCommandRenameFirst, archive::kCommandRenameLast, archive::kEditCommands},
        {"create station", archive::kCommandCreateStationFirst, archive::kCommandCreateStationLast,
         archive::kNewCommands},
        {"delete", archive::kCommandDeleteFirst, archive::kCommandDeleteLast, archive::kDeleteCommands},
        {"delete run-up", archive::kCommandDeleteRunUp, archive::kCommandDeleteRunUp,
         archive::kDeleteCommands},
        {"machine rename", archive::kCommandRenameMachine, archive::kCommandRenameMachine,
         archive::kEditCommands},
        {"machine delete", archive::kCommandDeleteMachine, archive::kCommandDeleteMachine,
         archive::kDeleteCommands},
    };
    for (const Case& c : cases) {
        EXPECT_LE(c.first, c.last) << c.run;
        EXPECT_TRUE(c.first >= c.button.first && c.last <= c.button.last)
            << c.run << " " << c.first << " .. " << c.last << " leaves its button's " << c.button.first
            << " .. " << c.button.last;
    }
    const archive::CommandRun buttons[] = {archive::kEditCommands,           archive::kNewCommands,
                                           archive::kDeleteCommands,         archive::kViewCommands,
                                           archive::kReadInstrumentCommands, archive::kDiagnosticCommands};
    for (std::size_t i = 1; i < std::size(buttons); ++i) {
        EXPECT_LT(buttons[i - 1].last, buttons[i].first) << "buttons " << i - 1 << " and " << i << " overlap";
    }
}

}  // namespace
}  // namespace velmar::common
