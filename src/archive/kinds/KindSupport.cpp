/*
 * Implements the helpers the node kinds share: case-insensitive INF lookup and reading, INF dates
 * as day counts, slot sections, and reaching the root's dialogs and the context's UiPort.
 * ReadUnitFile throws EFailOpenFile whenever a unit's INF is absent, unreadable or has no name.
 */
#include "archive/kinds/KindSupport.hpp"

#include <algorithm>
#include <system_error>

#include "archive/TextIds.hpp"
#include "archive/kinds/plant/ProgDBLevel.hpp"
#include "archive/node/ArchiveDialogs.hpp"
#include "archive/node/FailOpenFile.hpp"
#include "common/ProgramContext.hpp"
#include "common/StringTable.hpp"
#include "common/UiPort.hpp"
#include "common/codec/DayCount.hpp"
#include "common/io/Paths.hpp"

namespace velmar::archive::kinds {

namespace fs = std::filesystem;

std::optional<fs::path> FindFileNoCase(const fs::path& directory, std::string_view name) {
    std::optional<fs::path> found = common::FindEntryNoCase(directory, name);
    std::error_code ec;
    // A directory or other non-file entry with that name counts as not found; is_regular_file
    // follows links here.
    if (!found || !fs::is_regular_file(*found, ec)) {
        return std::nullopt;
    }
    return found;
}

UnitFile ReadUnitFile(const fs::path& directory, std::string_view infName) {
    std::optional<fs::path> inf = FindFileNoCase(directory, infName);
    if (!inf) {
        throw EFailOpenFile(common::LoadText(text::kNoFile));
    }
    UnitFile unit{directory, *inf, common::IniFile(*inf), {}, 0, false};
    // A file that is found but cannot be loaded is treated like no file.
    if (!unit.ini.Loaded()) {
        throw EFailOpenFile(common::LoadText(text::kNoFile));
    }
    unit.name = unit.ini.ReadString("Main", "Name", "?");
    // The "?" default also marks a missing Name key, so a name that is literally "?" is refused
    // too.
    if (unit.name == "?") {
        throw EFailOpenFile(common::LoadText(text::kNoName));
    }
    unit.moment = ReadIniMoment(unit.ini);
    // Read-only comes from the INF file's own attribute.
    unit.readOnly = common::IsReadOnly(*inf);
    return unit;
}

double ReadIniMoment(const common::IniFile& ini) {
    const std::optional<double> date = common::ParseIniDate(ini.ReadString("Main", "Date", ""));
    if (!date) {
        // Day 0 would show as 30.12.1899, a date nobody entered; the program's default reads as "not set".
        return common::kDefaultIniDate;
    }
    // A date without a readable time counts as midnight of that day.
    return *date + common::ParseIniTime(ini.ReadString("Main", "Time", "")).value_or(0.0);
}

double NowDayCount() {
    return common::EncodeDayCount(common::LocalNow());
}

std::string SlotSection(const ArchiveContext& context, int slot) {
    // Without a program there is no registry, so every slot has no section.
    if (context.program == nullptr) {
        return {};
    }
    return context.program->registry.Entry(slot).section;
}

TProgDBLevel* RootOf(const TDBLevel& node) {
    const TDBLevel* top = &node;
    // Follows parents to the top node. The cast gives null when the top is not an archive root;
    // const is cast away to hand out a mutable root.
    while (top->Parent() != nullptr) {
        top = top->Parent();
    }
    return dynamic_cast<TProgDBLevel*>(const_cast<TDBLevel*>(top));
}

IArchiveDialogs* DialogsOf(const TDBLevel& node) {
    TProgDBLevel* root = RootOf(node);
    return root != nullptr ? root->Dialogs() : nullptr;
}

void ShowError(const ArchiveContext& context, const std::string& text) {
    if (context.ui != nullptr) {
        context.ui->MessageDialog(text, common::DialogType::Error, common::kButtonOk);
    }
}

bool Confirm(const ArchiveContext& context, const std::string& text) {
    if (context.ui == nullptr) {
        return false;
    }
    // Only an explicit Yes confirms; any other result is a refusal.
    return context.ui->MessageDialog(text, common::DialogType::Confirmation,
                                     common::kButtonYes | common::kButtonNo) == common::kResultYes;
}

RefreshCode RunWindowCommand(TDBLevel& node, int command) {
    IArchiveDialogs* dialogs = DialogsOf(node);
    return dialogs != nullptr ? dialogs->RunWindowCommand(node, command) : RefreshCode::None;
}

}  // namespace velmar::archive::kinds
