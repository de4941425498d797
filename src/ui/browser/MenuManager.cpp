/*
 * Keeps one enabled bit per command number and uses the bits to filter a node's command menu. The
 * bits start all on and can be switched off one by one from the main ini's ProgramFunctions
 * section. The filtered, ascending list is then spread over the six browser buttons by the
 * inclusive command ranges in kBrowserButtons. A caller runs VisibleCommands first and passes its
 * result to PlanBrowserButtons, so each button's first item has the lowest number in its range.
 */
#include "ui/browser/MenuManager.hpp"

#include <algorithm>

#include "common/io/IniFile.hpp"
#include "ui/kit/text/UiText.hpp"

namespace velmar::ui {

TMenuManager::TMenuManager() {
    enabled_.set();
}

void TMenuManager::ReadSwitches(const common::IniFile& mainIni) {
    enabled_.set();
    for (int command = 0; command < archive::kCommandCount; ++command) {
        // Keys read Enabled0, Enabled1 and so on. The default true keeps a command on when its key
        // is absent.
        const std::string key = "Enabled" + std::to_string(command);
        enabled_[static_cast<std::size_t>(command)] = mainIni.ReadBool("ProgramFunctions", key, true);
    }
}

// The range check comes before test(), because test() throws std::out_of_range for a position
// outside the bitset.
bool TMenuManager::IsCommandEnabled(int command) const {
    return command >= 0 && command < archive::kCommandCount &&
           enabled_.test(static_cast<std::size_t>(command));
}

void TMenuManager::SetCommandEnabled(int command, bool enabled) {
    // Numbers outside the range are ignored without any error.
    if (command >= 0 && command < archive::kCommandCount) {
        enabled_[static_cast<std::size_t>(command)] = enabled;
    }
}

void TMenuManager::SetCommand(ICommandItems& items, int command, const std::string& caption) const {
    if (IsCommandEnabled(command)) {
        items.ShowCommand(command, caption);
    }
}

void TMenuManager::SetDefaultCommand(ICommandItems& items, int command) const {
    if (IsCommandEnabled(command)) {
        items.MarkDefaultCommand(command);
    }
}

std::vector<archive::MenuCommand> TMenuManager::VisibleCommands(const archive::CommandMenu& menu) const {
    std::vector<archive::MenuCommand> visible;
    for (const archive::MenuCommand& entry : menu.Commands()) {
        if (IsCommandEnabled(entry.command)) {
            visible.push_back(entry);
        }
    }
    // A stable sort keeps the menu's own order for entries that share a command number. For
    // example, menu order 40, 12a, 12b becomes 12a, 12b, 40.
    std::stable_sort(
        visible.begin(), visible.end(),
        [](const archive::MenuCommand& a, const archive::MenuCommand& b) { return a.command < b.command; });
    return visible;
}

const BrowserButtonInfo* ButtonOfCommand(int command) {
    for (const BrowserButtonInfo& info : kBrowserButtons) {
        // The first matching range wins. Both ends are inclusive, so a command equal to
        // lastCommand still belongs to the button.
        if (command >= info.firstCommand && command <= info.lastCommand) {
            return &info;
        }
    }
    return nullptr;
}

std::array<ButtonPlan, kBrowserButtonCount> PlanBrowserButtons(
    const std::vector<archive::MenuCommand>& visible) {
    std::array<ButtonPlan, kBrowserButtonCount> plans;
    for (const archive::MenuCommand& entry : visible) {
        if (const BrowserButtonInfo* info = ButtonOfCommand(entry.command)) {
            // Commands outside every button range are left out of all plans.
            plans[static_cast<std::size_t>(info->button)].items.push_back(entry);
        }
    }
    for (std::size_t i = 0; i < plans.size(); ++i) {
        ButtonPlan& plan = plans[i];
        // No items gives a disabled button with its own hint. One item gives a plain button, and
        // two or more add the drop-down arrow. For example, items {12, 15} give enabled, command
        // 12, 12's caption as hint, and dropDown true.
        plan.enabled = !plan.items.empty();
        plan.dropDown = plan.items.size() >= 2;
        if (plan.enabled) {
            plan.command = plan.items.front().command;
            plan.hint = plan.items.front().caption;
        } else {
            plan.hint = UiText(kBrowserButtons[i].hintId);
        }
    }
    return plans;
}

bool IsBrowserDeleteCommand(int command) {
    // These are the delete range plus two single command numbers outside it.
    return (command >= archive::kCommandDeleteFirst && command <= archive::kCommandDeleteLast) ||
           command == archive::kCommandDeleteRunUp || command == archive::kCommandDeleteOther;
}

}  // namespace velmar::ui
