// The browser's command switches and the plans of its six buttons.

#include <gtest/gtest.h>

#include "common/codec/Codepage.hpp"
#include "common/io/IniFile.hpp"
#include "ui/UiTestSupport.hpp"
#include "ui/browser/MenuManager.hpp"
#include "ui/kit/text/UiText.hpp"

namespace velmar::ui {
namespace {

using archive::MenuCommand;

// INI text written here by hand in UTF-8 with CRLF, as the files hold it in cp1251.
common::IniFile IniOf(const std::string& utf8) {
    // Converts the hand-written UTF-8 text to cp1251 before parsing, so the parser gets the same
    // encoding the real files hold; Cyrillic keys or values would otherwise reach it as UTF-8.
    return common::IniFile::FromBytes(common::Utf8ToCp1251(utf8));
}

// Each EnabledN key in [ProgramFunctions] switches command N. A value of 0 turns it off and 1
// leaves it on. A value that does not parse, like "junk", is ignored, so the command keeps its
// default of on.
TEST(MenuManager, ProgramFunctionsSwitchSingleCommandsOff) {
    TMenuManager manager;
    manager.ReadSwitches(
        IniOf("[ProgramFunctions]\r\nEnabled61=0\r\nEnabled4=1\r\nEnabled12=junk\r\n"
              "Enabled300=0\r\n"));
    EXPECT_FALSE(manager.IsCommandEnabled(61));
    EXPECT_TRUE(manager.IsCommandEnabled(4));
    EXPECT_TRUE(manager.IsCommandEnabled(12)) << "an unreadable switch leaves the command on";
    // A command with no key in the section, such as 62 or 0, stays on, so the section only has to
    // list the commands it turns off.
    EXPECT_TRUE(manager.IsCommandEnabled(62));
    EXPECT_TRUE(manager.IsCommandEnabled(0));
    // The accepted range is 0 through 255. 255 is still on, while 256 and -1 are off whatever the
    // INI holds, so Enabled300=0 has no effect anyone could see.
    EXPECT_TRUE(manager.IsCommandEnabled(255));
    EXPECT_FALSE(manager.IsCommandEnabled(256)) << "numbers above 255 are never shown";
    EXPECT_FALSE(manager.IsCommandEnabled(-1));
}

TEST(MenuManager, VisibleCommandsDropSwitchedOffOnesAndAscend) {
    TMenuManager manager;
    // SetCommandEnabled sets one switch directly, without any INI text.
    manager.SetCommandEnabled(61, false);
    archive::CommandMenu menu;
    menu.SetCommand(63, "info");
    menu.SetCommand(61, "view");
    menu.SetCommand(48, "delete");
    // 300 lies above the 0–255 range and is dropped like a switched-off command.
    menu.SetCommand(300, "too high");
    menu.SetCommand(10, "edit");
    std::vector<int> numbers;
    for (const MenuCommand& entry : manager.VisibleCommands(menu)) {
        numbers.push_back(entry.command);
    }
    // The menu was filled out of order, but the visible list comes back in ascending command
    // number. 61 (switched off) and 300 (out of range) are left out.
    EXPECT_EQ(numbers, (std::vector<int>{10, 48, 63}));
}

TEST(MenuManager, SetCommandReachesTheItemsOnlyWhenEnabled) {
    // Items records every call the manager passes on through ICommandItems, so the test can see
    // exactly what reached the browser's items.
    struct Items : ICommandItems {
        std::vector<int> shown, defaults;
        void ShowCommand(int command, const std::string&) override { shown.push_back(command); }
        void MarkDefaultCommand(int command) override { defaults.push_back(command); }
    } items;
    TMenuManager manager;
    manager.SetCommandEnabled(62, false);
    manager.SetCommand(items, 61, "a");
    manager.SetCommand(items, 62, "b");
    // SetDefaultCommand obeys the same switch as SetCommand. The default mark for 62 is dropped
    // because 62 is off, so only 61 reaches either list.
    manager.SetDefaultCommand(items, 62);
    manager.SetDefaultCommand(items, 61);
    EXPECT_EQ(items.shown, std::vector<int>{61});
    EXPECT_EQ(items.defaults, std::vector<int>{61});
}

TEST(BrowserButtons, OneItemGivesNoArrowTwoItemsGiveOne) {
    // Each offered command goes to the button whose number range holds it. 219 lies in no range
    // and reaches no button.
    const auto plans = PlanBrowserButtons({{4, "Исправить наименование агрегата"},
                                           {44, "Удалить агрегат"},
                                           {61, "Просмотр сигналов"},
                                           {63, "Просмотр информации"},
                                           {219, "outside every button"}});
    // The plans are indexed by the BrowserButton value cast to size_t.
    const ButtonPlan& edit = plans[static_cast<std::size_t>(BrowserButton::Edit)];
    EXPECT_TRUE(edit.enabled);
    // Edit gets one item (command 4), so it is a plain button: enabled, with no arrow, running 4
    // on a click and showing that item's text as its hint.
    EXPECT_FALSE(edit.dropDown);
    EXPECT_EQ(edit.command, 4);
    EXPECT_EQ(edit.hint, "Исправить наименование агрегата");

    const ButtonPlan& view = plans[static_cast<std::size_t>(BrowserButton::View)];
    // View gets 61 and 63. Two items make it a drop-down, and a plain click runs the first, 61.
    EXPECT_TRUE(view.dropDown);
    EXPECT_EQ(view.command, 61) << "a click runs the first item";
    EXPECT_EQ(view.items.size(), 2u);

    const ButtonPlan& fresh = plans[static_cast<std::size_t>(BrowserButton::New)];
    // No offered command falls in New's range, so New is disabled and keeps UI text 206 as its
    // hint. ReadDac and Diag get nothing either.
    EXPECT_FALSE(fresh.enabled);
    EXPECT_EQ(fresh.hint, UiText(206)) << "a button without items keeps its own hint";
    EXPECT_FALSE(plans[static_cast<std::size_t>(BrowserButton::ReadDac)].enabled);
    EXPECT_FALSE(plans[static_cast<std::size_t>(BrowserButton::Diag)].enabled);
}

// The cases probe the ends of each range: 1–14, 21–33, 41–54, 61–77, 81–89 and 101–111. The
// numbers 0, 15, 112 and 218 lie outside every range and give nullptr.
TEST(BrowserButtons, RangesOfTheSixButtons) {
    struct Case {
        int command;
        const BrowserButtonInfo* expected;
    };
    const Case cases[] = {
        {0, nullptr},
        {1, &kBrowserButtons[0]},
        {14, &kBrowserButtons[0]},
        {15, nullptr},
        {21, &kBrowserButtons[1]},
        {33, &kBrowserButtons[1]},
        {41, &kBrowserButtons[2]},
        {54, &kBrowserButtons[2]},
        {61, &kBrowserButtons[3]},
        {77, &kBrowserButtons[3]},
        {81, &kBrowserButtons[4]},
        {89, &kBrowserButtons[4]},
        {101, &kBrowserButtons[5]},
        {111, &kBrowserButtons[5]},
        {112, nullptr},
        {218, nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ButtonOfCommand(c.command), c.expected) << c.command;
    }
}

// The loop sweeps every command 0–255. The browser runs 41 through 51, 54 and 218 itself, but not
// 52 or 53, even though those fall in the 41–54 button range.
TEST(BrowserButtons, DeleteCommandsTheBrowserRunsItself) {
    for (int command = 0; command < 256; ++command) {
        const bool expected = (command >= 41 && command <= 51) || command == 54 || command == 218;
        EXPECT_EQ(IsBrowserDeleteCommand(command), expected) << command;
    }
}

}  // namespace
}  // namespace velmar::ui
