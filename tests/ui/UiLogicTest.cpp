// The window layer's decisions that need no window: command switches and button plans, icon names,
// window placement, frame settings, the toolbar's enabling, name sets, browser walks.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "ui/UiTestSupport.hpp"
#include "archive/ArchiveSession.hpp"
#include "archive/kinds/attached/NameSetDBLevel.hpp"
#include "archive/kinds/plant/ProgDBLevel.hpp"
#include "common/codec/Codepage.hpp"
#include "common/io/IniFile.hpp"
#include "ui/frame/AboutBox.hpp"
#include "ui/browser/BrowserLogic.hpp"
#include "ui/frame/FrameButtons.hpp"
#include "ui/kit/FrameSettings.hpp"
#include "ui/kit/IconNames.hpp"
#include "ui/editors/MachineChoices.hpp"
#include "ui/browser/MenuManager.hpp"
#include "ui/editors/NameSetModel.hpp"
#include "ui/kit/NestingCounter.hpp"
#include "ui/frame/ProgramStart.hpp"
#include "ui/kit/UiText.hpp"
#include "ui/kit/WindowPlacement.hpp"

namespace velmar::ui {
namespace {

using archive::MenuCommand;
using test::TestHome;

// INI text written here by hand in UTF-8 with CRLF, as the files hold it in cp1251.
common::IniFile IniOf(const std::string& utf8) {
    // Converts the UTF-8 text to cp1251 before parsing, so the Cyrillic keys and values reach
    // IniFile as the same bytes a file on disk would hold.
    return common::IniFile::FromBytes(common::Utf8ToCp1251(utf8));
}

// ---- Command switches and buttons -------------------------------------------------------------------------

TEST(MenuManager, ProgramFunctionsSwitchSingleCommandsOff) {
    TMenuManager manager;
    // Only a readable 0 switches a command off. "junk" is ignored and the command stays on.
    // Enabled300 is outside the range that can be shown, so it changes nothing.
    manager.ReadSwitches(
        IniOf("[ProgramFunctions]\r\nEnabled61=0\r\nEnabled4=1\r\nEnabled12=junk\r\n"
              "Enabled300=0\r\n"));
    EXPECT_FALSE(manager.IsCommandEnabled(61));
    EXPECT_TRUE(manager.IsCommandEnabled(4));
    EXPECT_TRUE(manager.IsCommandEnabled(12)) << "an unreadable switch leaves the command on";
    // A command with no EnabledN key stays on. 0 and 255 are the inclusive ends of the range that
    // can be shown.
    EXPECT_TRUE(manager.IsCommandEnabled(62));
    EXPECT_TRUE(manager.IsCommandEnabled(0));
    EXPECT_TRUE(manager.IsCommandEnabled(255));
    EXPECT_FALSE(manager.IsCommandEnabled(256)) << "numbers above 255 are never shown";
    EXPECT_FALSE(manager.IsCommandEnabled(-1));
}

// Entries go in as 63, 61, 48, 300, 10. 61 is dropped because it is switched off, 300 because it
// is above 255, and the rest come back sorted ascending as 10, 48, 63.
TEST(MenuManager, VisibleCommandsDropSwitchedOffOnesAndAscend) {
    TMenuManager manager;
    manager.SetCommandEnabled(61, false);
    archive::CommandMenu menu;
    menu.SetCommand(63, "info");
    menu.SetCommand(61, "view");
    menu.SetCommand(48, "delete");
    menu.SetCommand(300, "too high");
    menu.SetCommand(10, "edit");
    std::vector<int> numbers;
    for (const MenuCommand& entry : manager.VisibleCommands(menu)) {
        numbers.push_back(entry.command);
    }
    EXPECT_EQ(numbers, (std::vector<int>{10, 48, 63}));
}

TEST(MenuManager, SetCommandReachesTheItemsOnlyWhenEnabled) {
    // A recording double: each call that passes the manager's switch is appended, so the vectors
    // show both which calls got through and their order.
    struct Items : ICommandItems {
        std::vector<int> shown, defaults;
        void ShowCommand(int command, const std::string&) override { shown.push_back(command); }
        void MarkDefaultCommand(int command) override { defaults.push_back(command); }
    } items;
    TMenuManager manager;
    // With 62 off, neither SetCommand nor SetDefaultCommand for 62 reaches the items. Calls for 61
    // pass through unchanged.
    manager.SetCommandEnabled(62, false);
    manager.SetCommand(items, 61, "a");
    manager.SetCommand(items, 62, "b");
    manager.SetDefaultCommand(items, 62);
    manager.SetDefaultCommand(items, 61);
    EXPECT_EQ(items.shown, std::vector<int>{61});
    EXPECT_EQ(items.defaults, std::vector<int>{61});
}

TEST(BrowserButtons, OneItemGivesNoArrowTwoItemsGiveOne) {
    // Items are sorted onto buttons by command range. 4 is the only Edit item, and 61 and 63 share
    // the View button. 44 falls on a third button. 219 lies outside every range and is dropped.
    const auto plans = PlanBrowserButtons({{4, "Исправить наименование агрегата"},
                                           {44, "Удалить агрегат"},
                                           {61, "Просмотр сигналов"},
                                           {63, "Просмотр информации"},
                                           {219, "outside every button"}});
    const ButtonPlan& edit = plans[static_cast<std::size_t>(BrowserButton::Edit)];
    EXPECT_TRUE(edit.enabled);
    // A single item makes a plain button: no drop-down, and the command and hint are taken
    // straight from that item.
    EXPECT_FALSE(edit.dropDown);
    EXPECT_EQ(edit.command, 4);
    EXPECT_EQ(edit.hint, "Исправить наименование агрегата");

    const ButtonPlan& view = plans[static_cast<std::size_t>(BrowserButton::View)];
    EXPECT_TRUE(view.dropDown);
    EXPECT_EQ(view.command, 61) << "a click runs the first item";
    EXPECT_EQ(view.items.size(), 2u);

    // New gets no item here, so it stays disabled. ReadDac and Diag below are disabled for the
    // same reason.
    const ButtonPlan& fresh = plans[static_cast<std::size_t>(BrowserButton::New)];
    EXPECT_FALSE(fresh.enabled);
    EXPECT_EQ(fresh.hint, UiText(206)) << "a button without items keeps its own hint";
    EXPECT_FALSE(plans[static_cast<std::size_t>(BrowserButton::ReadDac)].enabled);
    EXPECT_FALSE(plans[static_cast<std::size_t>(BrowserButton::Diag)].enabled);
}

TEST(BrowserButtons, RangesOfTheSixButtons) {
    struct Case {
        int command;
        const BrowserButtonInfo* expected;
    };
    // Probes both ends of each inclusive range: 1–14, 21–33, 41–54, 61–77, 81–89, 101–111. The
    // gaps 0, 15, 112 and 218 map to no button.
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

TEST(BrowserButtons, DeleteCommandsTheBrowserRunsItself) {
    // Checks every command from 0 to 255. 52 and 53 lie in a button range yet are not deletes,
    // while 218 is a delete that has no button.
    for (int command = 0; command < 256; ++command) {
        const bool expected = (command >= 41 && command <= 51) || command == 54 || command == 218;
        EXPECT_EQ(IsBrowserDeleteCommand(command), expected) << command;
    }
}

// ---- Icon names
// ------------------------------------------------------------------------------------------------

TEST(IconNames, StateAndMarkSuffixes) {
    struct Case {
        const char* name;
        const char* key;
        IconState state;
        bool marked;
    };
    // A trailing single-letter state suffix (_G, _Y, _R, _B) sets the state, and a final _M sets
    // the mark. _R_M gives both. "_M" alone keeps its whole text as the key because nothing
    // precedes the suffix. "NAPR_GARM" has no one-letter suffix, so it stays whole.
    const Case cases[] = {
        {"AGR", "AGR", IconState::None, false},
        {"AGR_G", "AGR", IconState::Green, false},
        {"ZAM_Y", "ZAM", IconState::Yellow, false},
        {"ZAM_R_M", "ZAM", IconState::Red, true},
        {"NAPR_SIGN_B", "NAPR_SIGN", IconState::Blue, false},
        {"NAPR_SIGN_M", "NAPR_SIGN", IconState::None, true},
        {"NAPR_GARM", "NAPR_GARM", IconState::None, false},
        {"_M", "_M", IconState::None, false},
        {"", "", IconState::None, false},
    };
    for (const Case& c : cases) {
        const IconName parsed = ParseIconName(c.name);
        EXPECT_EQ(parsed.key, c.key) << c.name;
        EXPECT_EQ(parsed.state, c.state) << c.name;
        EXPECT_EQ(parsed.marked, c.marked) << c.name;
    }
}

TEST(IconNames, FullCacheGivesEveryNewNameTheLastEntry) {
    // Capacity is 3. Names already present return their index with added false. Once the cache is
    // full, each new name overwrites slot 2 and evicts whatever name held it: first C, then D when
    // C is entered again.
    IconNameCache cache(3);
    EXPECT_EQ(cache.Enter("A"), 0u);
    EXPECT_EQ(cache.Enter("B"), 1u);
    EXPECT_EQ(cache.Enter("C"), 2u);
    bool added = true;
    EXPECT_EQ(cache.Enter("A", &added), 0u);
    EXPECT_FALSE(added);
    EXPECT_EQ(cache.Enter("D", &added), 2u);
    EXPECT_TRUE(added);
    EXPECT_EQ(cache.NameAt(2), "D");
    EXPECT_FALSE(cache.Find("C").has_value()) << "C gave its entry to D";
    EXPECT_EQ(cache.Enter("C", &added), 2u);
    EXPECT_TRUE(added);
    EXPECT_EQ(cache.Size(), 3u);
    EXPECT_EQ(IconNameCache().Capacity(), 200u);
}

// ---- Window placement
// --------------------------------------------------------------------------------------

TEST(WindowPlacement, ReadsTheFourSizesAndTheState) {
    // Only the named section is read, so Left=1 under [Other] is ignored. A negative Left is
    // accepted as is, and State=1 reads as Maximized.
    const auto placement =
        ReadWindowPlacement(IniOf("[Other]\r\nLeft=1\r\n\r\n[MainFormAxs]\r\nLeft=-5\r\nTop=20\r\nWidth="
                                  "1000\r\nHeight=700\r\nState=1\r\n"),
                            "MainFormAxs");
    ASSERT_TRUE(placement.has_value());
    EXPECT_EQ(placement->normal.left, -5);
    EXPECT_EQ(placement->normal.top, 20);
    EXPECT_EQ(placement->normal.width, 1000);
    EXPECT_EQ(placement->normal.height, 700);
    EXPECT_EQ(placement->state, PlacementState::Maximized);
}

TEST(WindowPlacement, IncompleteOrDamagedSectionsGiveNothing) {
    // An empty file, a missing Height, or a non-numeric Width each yield no placement at all
    // rather than a partial one.
    for (const char* text : {"", "[MainFormAxs]\r\nLeft=1\r\nTop=2\r\nWidth=3\r\n",
                             "[MainFormAxs]\r\nLeft=1\r\nTop=2\r\nWidth=wide\r\nHeight=4\r\n"}) {
        EXPECT_FALSE(ReadWindowPlacement(IniOf(text), "MainFormAxs").has_value()) << text;
    }
    // The section is looked up as "mainformaxs", which shows that the match ignores case. The
    // unknown State=7 falls back to Normal.
    const auto strange =
        ReadWindowPlacement(IniOf("[MainFormAxs]\r\nLeft=1\r\nTop=2\r\nWidth=3\r\nHeight=4\r\n"
                                  "State=7\r\n"),
                            "mainformaxs");
    ASSERT_TRUE(strange.has_value()) << "sections are found in any case";
    EXPECT_EQ(strange->state, PlacementState::Normal);
}

TEST(WindowPlacement, WritesTheSectionAsLaidOut) {
    common::IniFile ini = common::IniFile::FromBytes("");
    WriteWindowPlacement(ini, "MainFormAxs", {{10, 20, 1000, 700}, PlacementState::Maximized});
    // Keys are written in a fixed order, Left, Top, Width, Height, State, with CRLF endings.
    // Maximized is written as 1, the same value the reader accepts.
    EXPECT_EQ(ini.ToBytes(), "[MainFormAxs]\r\nLeft=10\r\nTop=20\r\nWidth=1000\r\nHeight=700\r\nState=1\r\n");
}

TEST(WindowPlacement, FitKeepsTheWindowOnTheScreenAndAtLeastItsMinimum) {
    // The screen is 1400×900 and the minimum size passed to FitPlacement is 924×400.
    const PlacementRect screen{0, 0, 1400, 900};
    struct Case {
        PlacementRect in;
        PlacementState state;
        PlacementRect out;
        PlacementState outState;
    };
    const Case cases[] = {
        {{100, 50, 1000, 700}, PlacementState::Normal, {100, 50, 1000, 700}, PlacementState::Normal},
        {{3000, -200, 1000, 700}, PlacementState::Normal, {400, 0, 1000, 700}, PlacementState::Normal},
        {{10, 10, 200, 100}, PlacementState::Normal, {10, 10, 924, 400}, PlacementState::Normal},
        {{0, 0, 5000, 3000}, PlacementState::Maximized, {0, 0, 1400, 900}, PlacementState::Maximized},
        {{10, 10, 1000, 700}, PlacementState::Minimized, {10, 10, 1000, 700}, PlacementState::Normal},
    };
    for (const Case& c : cases) {
        const WindowPlacement fitted = FitPlacement({c.in, c.state}, screen, 924, 400);
        EXPECT_EQ(fitted.normal.left, c.out.left);
        EXPECT_EQ(fitted.normal.top, c.out.top);
        EXPECT_EQ(fitted.normal.width, c.out.width);
        EXPECT_EQ(fitted.normal.height, c.out.height);
        EXPECT_EQ(fitted.state, c.outState);
    }
}

// ---- Frame settings
// --------------------------------------------------------------------------------------------

TEST(FrameSettings, DefaultsFollowTheSpectrumModeOfVelocity) {
    // With an empty file, all three spectrum modes default to 1, velocity to 0, and sound to scale
    // 3, loop 0, volume 2. Newest-first is off.
    const FrameSettings none = ReadFrameSettings(IniOf(""));
    EXPECT_EQ(none.view.spectrViewMode, 1);
    EXPECT_EQ(none.view.spectrViewModeA, 1);
    EXPECT_EQ(none.view.spectrViewModeS, 1);
    EXPECT_EQ(none.view.velocityViewMode, 0);
    EXPECT_EQ(none.sound.scale, 3);
    EXPECT_EQ(none.sound.loop, 0);
    EXPECT_EQ(none.sound.volume, 2);
    EXPECT_FALSE(none.newestMeasurementsFirst);

    const FrameSettings velocityOnly =
        ReadFrameSettings(IniOf("[View]\r\nSpectrViewMode=2\r\nSpectrViewModeS=0\r\n"));
    EXPECT_EQ(velocityOnly.view.spectrViewModeA, 2) << "acceleration takes the velocity mode read";
    EXPECT_EQ(velocityOnly.view.spectrViewModeS, 0);
}

TEST(FrameSettings, NewestFirstIsOnExactlyWhenOne) {
    // Only the exact text "1" turns the option on. Other numbers, negative values and words all
    // leave it off.
    const std::pair<const char*, bool> cases[] = {
        {"1", true}, {"2", false}, {"0", false}, {"yes", false}, {"-1", false}};
    for (const auto& [value, on] : cases) {
        const FrameSettings settings =
            ReadFrameSettings(IniOf(std::string("[View]\r\nNewMeasurementsFirst=") + value + "\r\n"));
        EXPECT_EQ(settings.newestMeasurementsFirst, on) << value;
    }
}

TEST(FrameSettings, WritesKeepTheRestOfTheFile) {
    common::IniFile ini = IniOf("; settings\r\n[View]\r\nSpectrViewMode=1\r\nVelocityViewMode=1\r\n");
    common::ViewSettings view;
    view.spectrViewMode = 2;
    view.spectrViewModeA = 0;
    view.spectrViewModeS = 1;
    view.velocityViewMode = 0;  // not written here
    // Existing keys are rewritten in place and new keys are appended at the end of [View]. The
    // leading comment line survives, and VelocityViewMode keeps its old 1.
    WriteSpectrumModes(ini, view);
    WriteNewestMeasurementsFirst(ini, true);
    EXPECT_EQ(ini.ToBytes(),
              "; settings\r\n[View]\r\nSpectrViewMode=2\r\nVelocityViewMode=1\r\nSpectrViewModeA=0\r\n"
              "SpectrViewModeS=1\r\nNewMeasurementsFirst=1\r\n");
}

// ---- Toolbar enabling
// ------------------------------------------------------------------------------------------

std::vector<FrameButton> EnabledList(const ActiveWindowState& state) {
    // Walks kFrameButtons in table order, so the expected vectors in the tests below follow that
    // table's order.
    std::vector<FrameButton> list;
    const FrameButtonSet set = EnabledButtons(state);
    for (const FrameButtonInfo& info : kFrameButtons) {
        if (Has(set, info.id)) {
            list.push_back(info.id);
        }
    }
    return list;
}

TEST(FrameButtons, WithoutASignalWindowOnlyTheFrameCommandsAreEnabled) {
    // With a default state, only the five frame-level buttons are on and every menu item is off.
    EXPECT_EQ(EnabledList({}),
              (std::vector<FrameButton>{FrameButton::Exit, FrameButton::Help, FrameButton::Search,
                                        FrameButton::CloseAll, FrameButton::ShowTree}));
    const MenuEnabling menu = MenuItemsEnabled({});
    EXPECT_FALSE(menu.print || menu.tile || menu.cascade || menu.control || menu.harmonics);
}

TEST(FrameButtons, AWindowWithoutDataAllowsArrangingButNoDataCommand) {
    ActiveWindowState state;
    state.signalWindowActive = true;
    state.kind = 4;  // ignored without data
    // An active signal window with no data adds Tile, Cascade and ShowControl. The kind of 4 is
    // not consulted, so no analysis button appears.
    EXPECT_EQ(EnabledList(state),
              (std::vector<FrameButton>{FrameButton::Exit, FrameButton::Help, FrameButton::Search,
                                        FrameButton::Tile, FrameButton::Cascade, FrameButton::CloseAll,
                                        FrameButton::ShowTree, FrameButton::ShowControl}));
    EXPECT_TRUE(MenuItemsEnabled(state).print)
        << "the print menu item follows the active window, not its data";
}

TEST(FrameButtons, KindOfTheShownDataDecidesTheAnalysisButtons) {
    struct Case {
        std::uint32_t kind;
        bool garm, faza, power, logX, logY, play;
    };
    // Each kind enables its own analysis buttons. Harmonics and the two spectra enable the
    // harmonic and phase buttons, and harmonics alone enables power. Sound plays for the signal,
    // the cepstrum and the envelope, while RMS enables none of these.
    const Case cases[] = {
        {2, false, false, false, false, false, true},   // signal
        {4, true, true, false, true, true, false},      // spectrum
        {32, true, true, false, true, true, false},     // envelope spectrum
        {64, true, true, true, true, true, false},      // harmonics
        {128, false, false, false, true, true, true},   // cepstrum
        {512, false, false, false, false, true, true},  // envelope
        {1, false, false, false, false, false, false},  // RMS
    };
    for (const Case& c : cases) {
        // The third flag is false in every case here, which keeps Alone off. Home and Print are on
        // whenever there is data.
        ActiveWindowState state{true, true, false, c.kind};
        const FrameButtonSet set = EnabledButtons(state);
        EXPECT_EQ(Has(set, FrameButton::GarmDialog), c.garm) << c.kind;
        EXPECT_EQ(Has(set, FrameButton::GarmOn), c.garm) << c.kind;
        EXPECT_EQ(Has(set, FrameButton::Faza), c.faza) << c.kind;
        EXPECT_EQ(Has(set, FrameButton::PowerOn), c.power) << c.kind;
        EXPECT_EQ(Has(set, FrameButton::FillPower), c.power) << c.kind;
        EXPECT_EQ(Has(set, FrameButton::LogX), c.logX) << c.kind;
        EXPECT_EQ(Has(set, FrameButton::LogY), c.logY) << c.kind;
        EXPECT_EQ(Has(set, FrameButton::PlaySound), c.play) << c.kind;
        EXPECT_EQ(Has(set, FrameButton::StopSound), c.play) << c.kind;
        EXPECT_TRUE(Has(set, FrameButton::Home));
        EXPECT_TRUE(Has(set, FrameButton::Print));
        EXPECT_FALSE(Has(set, FrameButton::Alone)) << "display modes need a decimated window";
    }
    // With the third flag set, Avg is enabled for the signal kind.
    EXPECT_TRUE(Has(EnabledButtons({true, true, true, 2}), FrameButton::Avg));
}

TEST(FrameButtons, HintsCarryTheirKeys) {
    EXPECT_STREQ(InfoOf(FrameButton::CloseAll).keySuffix, " <F3>");
    EXPECT_STREQ(InfoOf(FrameButton::ScaleXMore).keySuffix, " <Gray+>");
    // The visible hint is the text of hintId followed by keySuffix. The loop then requires every
    // button in the table to have a non-empty hint.
    EXPECT_EQ(UiText(InfoOf(FrameButton::CloseAll).hintId) + InfoOf(FrameButton::CloseAll).keySuffix,
              "Закрыть все окна <F3>");
    for (const FrameButtonInfo& info : kFrameButtons) {
        EXPECT_FALSE(UiText(info.hintId).empty()) << info.objectName;
    }
}

TEST(FrameButtons, TheOnlyPressedDisplayModeStaysPressed) {
    // When all three modes are off, the clicked index comes back pressed. When another mode is
    // already pressed, the array is returned unchanged.
    EXPECT_EQ(DisplayModeAfterClick({false, false, false}, 0), (std::array<bool, 3>{true, false, false}));
    EXPECT_EQ(DisplayModeAfterClick({false, true, false}, 0), (std::array<bool, 3>{false, true, false}));
    EXPECT_EQ(DisplayModeAfterClick({false, false, false}, 2), (std::array<bool, 3>{false, false, true}));
}

TEST(NestingCounter, OnlyTheOutermostPairCounts) {
    NestingCounter counter;
    // Unhold at depth zero is ignored, so the depth never goes negative. Only the first Hold
    // returns true, and only the matching last Unhold reports Outermost.
    EXPECT_EQ(counter.Unhold(), NestingCounter::Release::Ignored);
    EXPECT_TRUE(counter.Hold());
    EXPECT_FALSE(counter.Hold());
    EXPECT_EQ(counter.Unhold(), NestingCounter::Release::Inner);
    EXPECT_TRUE(counter.Held());
    EXPECT_EQ(counter.Unhold(), NestingCounter::Release::Outermost);
    EXPECT_EQ(counter.Unhold(), NestingCounter::Release::Ignored);
    EXPECT_EQ(counter.Depth(), 0);
}

// ---- Texts, versions, options
// ----------------------------------------------------------------------------------

TEST(UiText, SharedTableFirstThenTheWindowLayersOwn) {
    // 204 comes from the shared table, while kYes and kFileNotFound are the window layer's own
    // texts. UiFormat places the argument into the text. An unknown id gives an empty string.
    EXPECT_EQ(UiText(204), "Работа с архивом информации");
    EXPECT_EQ(UiText(text::kYes), "Да");
    EXPECT_EQ(UiFormat(text::kFileNotFound, {"PREOBR.INI"}), "Файл PREOBR.INI не найден !");
    EXPECT_TRUE(UiText(987654).empty());
}

TEST(AboutBox, VersionComesFromTheProgramWhenItHasOne) {
    // A program version such as "0.1.0" or "12.3.45" wins over [Main] Version. An empty one falls
    // back to the INI value. "dev" with no INI value gives a built-in default.
    EXPECT_EQ(TVelmarAboutBox::VersionOf(IniOf(""), "0.1.0"), "0.1.0");
    EXPECT_EQ(TVelmarAboutBox::VersionOf(IniOf("[Main]\r\nVersion=4.2\r\n"), "12.3.45"), "12.3.45");
    EXPECT_EQ(TVelmarAboutBox::VersionOf(IniOf("[Main]\r\nVersion=4.2\r\n"), ""), "4.2");
    EXPECT_EQ(TVelmarAboutBox::VersionOf(IniOf(""), "dev"), "3.10");
}

TEST(StartOptions, MeasuringAndPictureModes) {
    // A plain word turns on nothing. --startup-time is found even after --home and its argument.
    EXPECT_FALSE(ParseStartOptions({"calibr"}).measureStartup);
    EXPECT_TRUE(ParseStartOptions({"--home", "x", "--startup-time"}).measureStartup);
    // --screenshot takes either the next argument or an "=" value. When given no value, it leaves
    // the path unset.
    EXPECT_EQ(ParseStartOptions({"--screenshot", "a.png"}).screenshot, std::filesystem::path("a.png"));
    EXPECT_EQ(ParseStartOptions({"--screenshot=b.png"}).screenshot, std::filesystem::path("b.png"));
    EXPECT_FALSE(ParseStartOptions({"--screenshot"}).screenshot.has_value());
}

// ---- Machine dialog choices
// ---------------------------------------------------------------------------------

TEST(MachineChoices, PassportsOfAGroupByTheirFileCode) {
    archive::MachineDialogRequest request;
    // Groups carry a file prefix. Passports are placed by their file name, and case does not
    // matter, so ns_small.psp joins the NS_ group. The KM_ file has no group and gets −1.
    request.groups = {{"NS_", "Насосы", 12}, {"vn_", "Вентиляторы", 12}};
    request.passports = {{"NS_D320.psp", "Насос Д320", "NS", true},
                         {"vn_big.psp", "Дымосос", "VN", true},
                         {"ns_small.psp", "Насос малый", "NS", true},
                         {"KM_4VU.psp", "Компрессор", "KM", true}};
    EXPECT_EQ(PassportsOfGroup(request, request.groups[0]), (std::vector<std::size_t>{0, 2}));
    EXPECT_EQ(PassportsOfGroup(request, request.groups[1]), (std::vector<std::size_t>{1}));
    EXPECT_EQ(GroupOfPassport(request, "ns_small.psp"), 0);
    EXPECT_EQ(GroupOfPassport(request, "KM_4VU.psp"), -1);
    // The proposed name is the passport's display name with "-" appended.
    EXPECT_EQ(ProposedMachineName(request.passports[0]), "Насос Д320-");
}

// ---- Name sets
// ---------------------------------------------------------------------------------------------------

TEST(NameSetModel, EntryChecksLookAtSiblingsOnly) {
    // Sibling entries that a candidate is compared against. The skip index exempts the entry at
    // that position, which is the one being edited.
    const std::vector<NameEntry> siblings = {{"Вертикально", "В"}, {"Поперечно", "П"}};
    struct Case {
        NameEntry entry;
        int skip;
        EntryProblem problem;
    };
    const Case cases[] = {
        {{"Осевое", "О"}, -1, EntryProblem::None},
        {{"  ", "О"}, -1, EntryProblem::EmptyFullName},
        {{"Осевое", ""}, -1, EntryProblem::EmptyShortName},
        {{" Вертикально ", "Х"}, -1, EntryProblem::DuplicateFullName},
        {{"Другое", "П"}, -1, EntryProblem::DuplicateShortName},
        {{"Вертикально", "В2"}, 0, EntryProblem::None},  // the entry being edited
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NameSetModel::CheckEntry(siblings, c.entry, c.skip), c.problem) << c.entry.fullName;
    }
    EXPECT_EQ(NameSetModel::MessageIdOf(EntryProblem::DuplicateShortName), 9416);
    // Normalized cuts the full name to 60 characters and the short name to 6.
    EXPECT_EQ(NameSetModel::Normalized({std::string(70, 'x'), "1234567"}).fullName.size(), 60u);
    EXPECT_EQ(NameSetModel::Normalized({"x", "1234567"}).shortName, "123456");
}

TEST(NameSetModel, FileNamesStayInsideThePassportDirectory) {
    // A set file that already exists in the temporary passport directory, used by the FileExists
    // cases below.
    velmar::test::TempDir psp;
    velmar::test::WriteBytes(psp / "NS4RAD.NAM", "[Title]\r\nName=x\r\n");
    // The name is trimmed and .NAM is appended when missing. An existing ".nam" is kept in its own
    // case.
    EXPECT_EQ(NameSetModel::NormalizedFileName(" pump "), "pump.NAM");
    EXPECT_EQ(NameSetModel::NormalizedFileName("pump.nam"), "pump.nam");
    struct Case {
        const char* name;
        const char* file;
        SaveProblem problem;
    };
    // Parent references with either slash, subdirectories and leading dots are all rejected. The
    // existing file is found whatever the case of the name, and with or without the extension.
    const Case cases[] = {
        {"Set", "pump", SaveProblem::None},
        {" ", "pump", SaveProblem::EmptyName},
        {"Set", "  ", SaveProblem::EmptyFileName},
        {"Set", "../pump", SaveProblem::BadFileName},
        {"Set", "..\\pump", SaveProblem::BadFileName},
        {"Set", "sub/pump", SaveProblem::BadFileName},
        {"Set", ".hidden", SaveProblem::BadFileName},
        {"Set", "ns4rad", SaveProblem::FileExists},
        {"Set", "Ns4Rad.nam", SaveProblem::FileExists},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NameSetModel::CheckSave(c.name, c.file, psp.path()), c.problem) << c.file;
    }
}

// Two points with two and one directions, plus one free channel: six entries in all.
NameSetModel TwoPointModel() {
    NameSetModel model;
    model.points.push_back({{"Подшипник 1", "П1"}, {{"Вертикально", "В"}, {"Поперечно", "П"}}});
    model.points.push_back({{"Подшипник 2", "П2"}, {{"Осевое", "О"}}});
    model.freeChannels.push_back({"Ток двигателя", "Ток"});
    return model;
}

TEST(NameSetModel, FileLaysOutPointsDirectionsThenFreeChannels) {
    // The encoded file is cp1251. Sections are numbered from 1 with a blank line between them.
    // Each point (Point=1) is followed by its directions (Point=0), and free channels come last
    // with Node=1. The title name is trimmed, and Count is the number of entries.
    const std::string expected = common::Utf8ToCp1251(
        "[Title]\r\nName=Насос\r\nCount=6\r\n\r\n"
        "[1]\r\nFullName=Подшипник 1\r\nShortName=П1\r\nPoint=1\r\nNode=0\r\n\r\n"
        "[2]\r\nFullName=Вертикально\r\nShortName=В\r\nPoint=0\r\nNode=0\r\n\r\n"
        "[3]\r\nFullName=Поперечно\r\nShortName=П\r\nPoint=0\r\nNode=0\r\n\r\n"
        "[4]\r\nFullName=Подшипник 2\r\nShortName=П2\r\nPoint=1\r\nNode=0\r\n\r\n"
        "[5]\r\nFullName=Осевое\r\nShortName=О\r\nPoint=0\r\nNode=0\r\n\r\n"
        "[6]\r\nFullName=Ток двигателя\r\nShortName=Ток\r\nPoint=0\r\nNode=1\r\n");
    EXPECT_EQ(TwoPointModel().FileBytes(" Насос "), expected);
}

TEST(NameSetModel, WrittenSetJoinsTheArchiveAndReadsBackAsPointsAndChannels) {
    TestHome home;
    // A fresh TestHome archive, so the name-set count before the write is known.
    auto session = archive::ArchiveSession::Open(home.Base());
    archive::TProgDBLevel& root = session->Root();
    const std::size_t before = root.NameSets().size();
    archive::TNameSetDBLevel* set = TwoPointModel().WriteInto(root, "Насос", "pump");
    ASSERT_NE(set, nullptr);
    EXPECT_TRUE(std::filesystem::exists(root.PassportDirectory() / "pump.NAM"));
    EXPECT_EQ(root.NameSets().size(), before + 1);
    // The lookup ignores case and extension case, and it returns the same object that WriteInto
    // produced.
    EXPECT_EQ(root.FindNameSet("PUMP.nam"), set);
    EXPECT_EQ(set->GetName(), "Насос");
    EXPECT_EQ(set->PointCount(), 2);
    // Channel numbers are entry numbers counted from 1. Point 0 addresses the free channels, taken
    // by their node number.
    EXPECT_EQ(set->GetChannelNumber(1, 2), 3) << "point 1, direction 2 is the third entry";
    EXPECT_EQ(set->GetChannelNumber(0, 1), 6) << "the free channel is node 1";
    EXPECT_THROW(TwoPointModel().WriteInto(root, "Насос", "PUMP.NAM"), std::system_error)
        << "an existing file is never replaced";
}

TEST(FirstStart, DemoArchiveIsWrittenWhereMainIniPointsWhenNothingIsThere) {
    velmar::test::TempDir base;
    // Seeds a bare base directory from the resource tree, so MAIN.INI names an archive path that
    // does not exist yet.
    common::SeedBaseDirectory(base.path(), std::filesystem::path(VELMAR_SOURCE_DIR) / "resources");
    const common::ProgramContext program = common::ProgramContext::Open(base.path());
    const std::filesystem::path archive = program.ArchivePath();
    ASSERT_FALSE(std::filesystem::exists(archive));
    // Returns true when it writes the demo archive. The second call returns false because the path
    // now exists, and the marker file shows that nothing inside was replaced.
    EXPECT_TRUE(EnsureArchive(program, nullptr));
    auto session = archive::ArchiveSession::Open(base.path());
    EXPECT_NE(test::ChildNamed(session->Root(), "Котельная"), nullptr)
        << "the archive opens with its stations";
    velmar::test::WriteBytes(archive / "marker.txt", "kept");
    EXPECT_FALSE(EnsureArchive(program, nullptr)) << "an existing archive is left alone";
    EXPECT_TRUE(std::filesystem::exists(archive / "marker.txt"));
}

// ---- Browser walks over a real archive
// --------------------------------------------------------------------------

class BrowserLogicTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Each test gets its own home and session. Because the ASSERTs in SetUp end the test
        // early, the bodies can dereference station_ and machine_ without further checks.
        session_ = archive::ArchiveSession::Open(home_.Base());
        root_ = &session_->Root();
        station_ = test::ChildNamed(*root_, "Котельная");
        ASSERT_NE(station_, nullptr);
        machine_ = test::ChildNamed(*station_, "К-1 воздушный");
        ASSERT_NE(machine_, nullptr);
    }

    // Declared before session_, so it is destroyed after the session has closed.
    TestHome home_;
    std::unique_ptr<archive::ArchiveSession> session_;
    archive::TDBLevel* root_ = nullptr;
    archive::TDBLevel* station_ = nullptr;
    archive::TDBLevel* machine_ = nullptr;
};

TEST_F(BrowserLogicTest, ItemTextsNumberMeasurementsOnly) {
    archive::TDBLevel* measurement = test::FirstChildAtLevel(*machine_, archive::kLevelMeasurement);
    ASSERT_NE(measurement, nullptr);
    // Every item starts with two spaces. Only measurements append "  №" and the number they were
    // given, while other levels ignore the number.
    EXPECT_EQ(BrowserItemText(*measurement, 3), "  " + measurement->GetName() + "  №3");
    EXPECT_EQ(BrowserItemText(*machine_, 0), "  К-1 воздушный");
    EXPECT_TRUE(IsNumberedMeasurement(*measurement));
    EXPECT_FALSE(IsNumberedMeasurement(*machine_));
}

TEST_F(BrowserLogicTest, NamePathRunsFromTheRoot) {
    // The path runs from the root name down to the node. The second argument limits the result to
    // two names, and a null node gives an empty path.
    EXPECT_EQ(NamePath(machine_), (std::vector<std::string>{root_->GetName(), "Котельная", "К-1 воздушный"}));
    EXPECT_EQ(NamePath(machine_, 2).size(), 2u);
    EXPECT_TRUE(NamePath(nullptr).empty());
}

TEST_F(BrowserLogicTest, ViewWalkWithoutMarksTakesTheSelectedSubtreeLastFirst) {
    archive::TDBLevel* measurement = test::LastChildAtLevel(*machine_, archive::kLevelMeasurement);
    ASSERT_NE(measurement, nullptr);
    // With no marks anywhere, the walk takes viewable nodes from the selected subtree in reverse
    // order. The marker channel under the measurement comes first, and a direction of the first
    // point comes last.
    const ViewWalk walk = CollectViewNodes(*root_, measurement);
    EXPECT_FALSE(walk.fromMarks);
    ASSERT_FALSE(walk.nodes.empty());
    for (archive::TDBLevel* node : walk.nodes) {
        EXPECT_NE(node->GetFlags() & archive::kFlagViewable, 0) << node->GetName();
    }
    // The marker channel hangs directly under the measurement after the points: visited first.
    EXPECT_EQ(walk.nodes.front()->Parent(), measurement);
    EXPECT_EQ(walk.nodes.back()->Parent(), test::FirstChildAtLevel(*measurement, archive::kLevelPoint));
}

TEST_F(BrowserLogicTest, MarkedDirectionsInTwoMeasurementsGiveExactlyTwoNodes) {
    archive::TDBLevel* first = test::FirstChildAtLevel(*machine_, archive::kLevelMeasurement);
    archive::TDBLevel* last = test::LastChildAtLevel(*machine_, archive::kLevelMeasurement);
    ASSERT_NE(first, last);
    archive::TDBLevel* a = test::FirstChildAtLevel(*test::FirstChildAtLevel(*first, archive::kLevelPoint),
                                                   archive::kLevelDirection);
    archive::TDBLevel* b = test::FirstChildAtLevel(*test::FirstChildAtLevel(*last, archive::kLevelPoint),
                                                   archive::kLevelDirection);
    a->SetMarked(true);
    b->SetMarked(true);
    // Marks anywhere under the root take precedence over the selected machine. The later
    // measurement's direction comes first, which matches the last-first order.
    const ViewWalk walk = CollectViewNodes(*root_, machine_);
    EXPECT_TRUE(walk.fromMarks);
    EXPECT_EQ(walk.nodes, (std::vector<archive::TDBLevel*>{b, a}));
    ClearMarks(*root_);
    EXPECT_FALSE(AnyMarked(*root_));
}

TEST_F(BrowserLogicTest, HintsOfMachinesAreTheirNotesAndOfMeasurementsTheirComment) {
    const auto* machinePath = dynamic_cast<const archive::TPathDBLevel*>(machine_);
    ASSERT_NE(machinePath, nullptr);
    // Notes are read from LNOTES.TXT in the machine's directory as cp1251. CRLF becomes LF and
    // trailing blank lines are dropped.
    velmar::test::WriteBytes(machinePath->GetPath() / "LNOTES.TXT",
                             common::Utf8ToCp1251("Замена подшипника\r\nмай\r\n\r\n"));
    EXPECT_EQ(NodeHint(*machine_), "Замена подшипника\nмай");
    EXPECT_EQ(NodeHint(*station_), "") << "no notes, no hint";
    archive::TDBLevel* measurement = test::FirstChildAtLevel(*machine_, archive::kLevelMeasurement);
    // The measurement hint comes from its comment and must contain no NUL bytes. Point nodes have
    // no hint.
    EXPECT_EQ(NodeHint(*measurement).find('\0'), std::string::npos);
    archive::TDBLevel* point = test::FirstChildAtLevel(*measurement, archive::kLevelPoint);
    EXPECT_EQ(NodeHint(*point), "");
}

TEST_F(BrowserLogicTest, DefaultCommandIsViewingFromMeasurementsDown) {
    archive::TDBLevel* measurement = test::FirstChildAtLevel(*machine_, archive::kLevelMeasurement);
    const std::vector<MenuCommand> offered = {{61, "view"}, {63, "info"}};
    // 61 is the default from the measurement level down, and only when it is offered. The machine
    // level, or a list without 61, gives 0.
    EXPECT_EQ(DefaultCommandOf(*measurement, offered), 61);
    EXPECT_EQ(DefaultCommandOf(*machine_, offered), 0);
    EXPECT_EQ(DefaultCommandOf(*measurement, {{63, "info"}}), 0);
}

}  // namespace
}  // namespace velmar::ui
