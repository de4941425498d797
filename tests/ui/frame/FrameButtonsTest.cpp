// The toolbar's enabling rules, hints and display-mode buttons.

#include <gtest/gtest.h>

#include "ui/UiTestSupport.hpp"
#include "ui/frame/FrameButtons.hpp"
#include "ui/kit/text/UiText.hpp"

namespace velmar::ui {
namespace {

// Turns the enabled set into a list in the order of kFrameButtons, so tests can compare whole
// lists and see which button differs.
std::vector<FrameButton> EnabledList(const ActiveWindowState& state) {
    std::vector<FrameButton> list;
    const FrameButtonSet set = EnabledButtons(state);
    for (const FrameButtonInfo& info : kFrameButtons) {
        if (Has(set, info.id)) {
            list.push_back(info.id);
        }
    }
    return list;
}

// A default state has no active signal window. Only the five frame commands stay on, and every
// menu item checked here is off.
TEST(FrameButtons, WithoutASignalWindowOnlyTheFrameCommandsAreEnabled) {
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
    // With an active window but no data, arranging and showing the control panel are added to the
    // frame commands, and the kind is not looked at.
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
    // Each row gives a data kind and the analysis buttons it should enable. Every kind here is a
    // single bit, one per row.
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
        // Positional order follows the state's fields: the first two flags are set and the third
        // is left off, so no display-mode button such as Alone appears. The check after the loop
        // sets the third flag with kind 2 and expects Avg.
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
        // Home and Print do not depend on the kind.
        EXPECT_TRUE(Has(set, FrameButton::Home));
        EXPECT_TRUE(Has(set, FrameButton::Print));
        EXPECT_FALSE(Has(set, FrameButton::Alone)) << "display modes need a decimated window";
    }
    EXPECT_TRUE(Has(EnabledButtons({true, true, true, 2}), FrameButton::Avg));
}

TEST(FrameButtons, HintsCarryTheirKeys) {
    // The key suffix is kept apart from the translated hint and appended to it, which gives the
    // tooltip text checked below.
    EXPECT_STREQ(InfoOf(FrameButton::CloseAll).keySuffix, " <F3>");
    EXPECT_STREQ(InfoOf(FrameButton::ScaleXMore).keySuffix, " <Gray+>");
    EXPECT_EQ(UiText(InfoOf(FrameButton::CloseAll).hintId) + InfoOf(FrameButton::CloseAll).keySuffix,
              "Закрыть все окна <F3>");
    // Every button in the table must have a non-empty hint text.
    for (const FrameButtonInfo& info : kFrameButtons) {
        EXPECT_FALSE(UiText(info.hintId).empty()) << info.objectName;
    }
}

TEST(FrameButtons, TheOnlyPressedDisplayModeStaysPressed) {
    // From all modes off, a click presses the clicked mode. With mode 1 pressed, a click on mode 0
    // leaves the three flags as they were.
    EXPECT_EQ(DisplayModeAfterClick({false, false, false}, 0), (std::array<bool, 3>{true, false, false}));
    EXPECT_EQ(DisplayModeAfterClick({false, true, false}, 0), (std::array<bool, 3>{false, true, false}));
    EXPECT_EQ(DisplayModeAfterClick({false, false, false}, 2), (std::array<bool, 3>{false, false, true}));
}

}  // namespace
}  // namespace velmar::ui
