/*
 * Holds the toolbar's button table and the plain functions that decide, from the active window's
 * state alone, which buttons and menu items can be used. kFrameButtons lists the buttons in the
 * same order as the FrameButton enum. InfoOf and EnabledButtons depend on that order because they
 * index the table by the enum's integer value. RuleAllows turns one EnableRule into a yes or no.
 * EnabledButtons applies it to every entry, and MenuItemsEnabled reuses it for menu items.
 * DisplayModeAfterClick keeps at least one of the three display-mode buttons pressed.
 */
#include "ui/frame/FrameButtons.hpp"

#include "common/Vocabulary.hpp"
#include "ui/kit/text/TextIds.hpp"

namespace velmar::ui {

using B = FrameButton;
using R = EnableRule;
using A = FrameAction;
using C = SignalCommand;
namespace T = text;

// Each entry's fields are: id, object name, row, left block, hint, key suffix, action, command,
// link mode, checkable, rule and icon key. Entries must stay in FrameButton order, and there must
// be exactly kFrameButtonCount of them. If the initialiser were short, the remaining elements
// would be value-initialised instead of being rejected. LinkAll, Sinhro and UnLink share
// FrameAction::LinkMode and differ only in link mode 1, 2 and 0.
const std::array<FrameButtonInfo, kFrameButtonCount> kFrameButtons = {{
    {B::Exit, "SpeedButtonExit", 1, true, T::kHintExit, "", A::Exit, C::kNone, 0, false, R::Always,
     "TB_EXIT"},
    {B::Print, "SpeedButtonPrint", 1, true, T::kPrint, "", A::Print, C::kNone, 0, false, R::HasData,
     "TB_PRINT"},
    {B::Help, "SpeedButtonHelp", 1, true, T::kHintHelp, "", A::HelpContents, C::kNone, 0, false, R::Always,
     "TB_HELP"},
    {B::Search, "SpeedButtonSearch", 1, true, T::kHintSearch, "", A::HelpSearch, C::kNone, 0, false,
     R::Always, "TB_SEARCH"},
    {B::Tile, "SpeedButtonTile", 1, false, T::kHintTile, "", A::Tile, C::kNone, 0, false, R::WindowActive,
     "TB_TILE"},
    {B::Cascade, "SpeedButtonCascade", 1, false, T::kHintCascade, "", A::Cascade, C::kNone, 0, false,
     R::WindowActive, "TB_CASCADE"},
    {B::CloseAll, "SpeedButtonCloseAll", 1, false, T::kHintCloseAll, " <F3>", A::CloseAll, C::kNone, 0, false,
     R::Always, "TB_CLOSEALL"},
    {B::ShowTree, "SpeedButtonShowTree", 1, false, T::kShowTree, " <F4>", A::ShowTree, C::kNone, 0, false,
     R::Always, "TB_TREE"},
    {B::ShowControl, "SpeedButtonShowControl", 1, false, T::kShowControl, " <F5>", A::ShowControl, C::kNone,
     0, false, R::WindowActive, "TB_CONTROL"},
    {B::GarmDialog, "SpeedButtonGarmDialog", 1, false, T::kHintHarmonicsList, " <F6>", A::ShowHarmonics,
     C::kNone, 0, false, R::FrequencyKind, "TB_GARMLIST"},
    {B::Faza, "SpeedButtonFaza", 1, false, T::kHintPhase, "", A::None, C::kPhaseDial, 0, true,
     R::FrequencyKind, "TB_PHASE"},
    {B::LinkAll, "SpeedButtonLinkAll", 1, false, T::kHintLinkCursors, "", A::LinkMode, C::kNone, 1, false,
     R::HasData, "TB_LINK"},
    {B::Sinhro, "SpeedButtonSinhro", 1, false, T::kHintSyncCursors, "", A::LinkMode, C::kNone, 2, false,
     R::HasData, "TB_SYNCCURSOR"},
    {B::UnLink, "SpeedButtonUnLink", 1, false, T::kHintUnlinkCursors, "", A::LinkMode, C::kNone, 0, false,
     R::HasData, "TB_UNLINK"},
    {B::SinhroWindows, "SpeedButtonSinhroWindows", 1, false, T::kHintSyncWindows, "", A::SinhroWindows,
     C::kNone, 0, true, R::HasData, "TB_SYNCWINDOWS"},
    {B::Alone, "SpeedButtonAlone", 1, false, T::kHintSingleValue, "", A::None, C::kSingle, 0, true,
     R::Decimated, "TB_ALONE"},
    {B::Avg, "SpeedButtonAvg", 1, false, T::kHintAverage, "", A::None, C::kAverage, 0, true, R::Decimated,
     "TB_AVG"},
    {B::UpDown, "SpeedButtonUpDown", 1, false, T::kHintMinMax, "", A::None, C::kMinMax, 0, true, R::Decimated,
     "TB_MINMAX"},
    {B::Home, "SpeedButtonHome", 2, false, T::kHintHome, " <Home>", A::None, C::kHome, 0, false, R::HasData,
     "TB_HOME"},
    {B::PgUp, "SpeedButtonPgUp", 2, false, T::kHintPageLeft, " <PageUp>", A::None, C::kPageLeft, 0, false,
     R::HasData, "TB_PGUP"},
    {B::Left, "SpeedButtonLeft", 2, false, T::kHintLeft, " <Left>", A::None, C::kLeft, 0, false, R::HasData,
     "TB_LEFT"},
    {B::Right, "SpeedButtonRight", 2, false, T::kHintRight, " <Right>", A::None, C::kRight, 0, false,
     R::HasData, "TB_RIGHT"},
    {B::PgDown, "SpeedButtonPgDown", 2, false, T::kHintPageRight, " <PageDown>", A::None, C::kPageRight, 0,
     false, R::HasData, "TB_PGDOWN"},
    {B::End, "SpeedButtonEnd", 2, false, T::kHintEnd, " <End>", A::None, C::kEnd, 0, false, R::HasData,
     "TB_END"},
    {B::ScaleXMore, "SpeedButtonScaleXMore", 2, false, T::kHintScaleXMore, " <Gray+>", A::None,
     C::kScaleXMore, 0, false, R::HasData, "TB_XMORE"},
    {B::ScaleXLess, "SpeedButtonScaleXLess", 2, false, T::kHintScaleXLess, " <Gray->", A::None,
     C::kScaleXLess, 0, false, R::HasData, "TB_XLESS"},
    {B::ScaleYMore, "SpeedButtonScaleYMore", 2, false, T::kHintScaleYMore, " <Up>", A::None, C::kScaleYMore,
     0, false, R::HasData, "TB_YMORE"},
    {B::ScaleYLess, "SpeedButtonScaleYLess", 2, false, T::kHintScaleYLess, " <Down>", A::None, C::kScaleYLess,
     0, false, R::HasData, "TB_YLESS"},
    {B::CenterMax, "SpeedButtonCenterMax", 2, false, T::kHintCentreOnMaximum, " <Gray*>", A::None,
     C::kCentreOnMaximum, 0, false, R::HasData, "TB_MAX"},
    {B::GarmOn, "SpeedButtonGarmOn", 2, false, T::kHintHarmonics, " <Insert>", A::None, C::kMarkers, 0, true,
     R::FrequencyKind, "TB_HARMONICS"},
    {B::PowerOn, "SpeedButtonPowerOn", 2, false, T::kHintPower, "", A::None, C::kPowerBells, 0, true,
     R::HarmonicsKind, "TB_POWER"},
    {B::FillPower, "SpeedButtonFillPower", 2, false, T::kHintFillPower, "", A::None, C::kBellFill, 0, true,
     R::HarmonicsKind, "TB_FILLPOWER"},
    {B::LogX, "SpeedButtonLogX", 2, false, T::kHintLogX, "", A::None, C::kLogX, 0, true,
     R::FrequencyOrCepstrum, "TB_LOGX"},
    {B::LogY, "SpeedButtonLogY", 2, false, T::kHintLogY, "", A::None, C::kLogY, 0, true,
     R::FrequencyCepstrumOrEnvelope, "TB_LOGY"},
    {B::PlaySound, "SpeedButtonPlaySound", 2, false, T::kHintPlay, "", A::PlaySound, C::kNone, 0, false,
     R::TimeKind, "TB_PLAY"},
    {B::StopSound, "SpeedButtonStopSound", 2, false, T::kHintStop, "", A::StopSound, C::kNone, 0, false,
     R::TimeKind, "TB_STOP"},
}};

// Reads the entry at the enum's integer value, so entry i must describe button i. For example,
// ShowControl (value 8) reads the ninth entry.
const FrameButtonInfo& InfoOf(FrameButton button) {
    return kFrameButtons[static_cast<std::size_t>(button)];
}

// Every rule except Always and WindowActive needs an active signal window that also shows data.
// For example, an active window with hasData false and kind 64 gives WindowActive true but
// HarmonicsKind false.
bool RuleAllows(EnableRule rule, const ActiveWindowState& state) {
    const bool data = state.signalWindowActive && state.hasData;
    // The kind is read only when data is shown; otherwise 0 is used.
    const std::uint32_t kind = data ? state.kind : 0;
    switch (rule) {
        case R::Always:
            return true;
        case R::WindowActive:
            return state.signalWindowActive;
        case R::HasData:
            return data;
        case R::Decimated:
            return data && state.decimated;
        case R::FrequencyKind:
            return data && common::IsFrequencyDomain(kind);
        case R::HarmonicsKind:
            return data && kind == common::kKindHarmonics;
        case R::FrequencyOrCepstrum:
            return data && (common::IsFrequencyDomain(kind) || kind == common::kKindCepstrum);
        case R::FrequencyCepstrumOrEnvelope:
            return data && (common::IsFrequencyDomain(kind) || kind == common::kKindCepstrum ||
                            kind == common::kKindEnvelope);
        case R::TimeKind:
            return data && common::IsTimeDomain(kind);
    }
    // This is reached only for a value outside the listed enumerators, and such a button is
    // disabled.
    return false;
}

// Bit i comes from entry i's rule. Because the table follows enum order, Has(set, button) tests
// that button's own rule.
FrameButtonSet EnabledButtons(const ActiveWindowState& state) {
    FrameButtonSet set;
    for (std::size_t i = 0; i < kFrameButtons.size(); ++i) {
        set[i] = RuleAllows(kFrameButtons[i].rule, state);
    }
    return set;
}

// Only a click in the range 0 to 2 that left all three buttons up changes anything. For example,
// {false,false,false} with clicked 1 gives {false,true,false}, while {true,false,false} with
// clicked 1 comes back unchanged.
std::array<bool, 3> DisplayModeAfterClick(std::array<bool, 3> down, int clicked) {
    if (clicked >= 0 && clicked < 3 && !down[0] && !down[1] && !down[2]) {
        down[static_cast<std::size_t>(clicked)] = true;
    }
    return down;
}

// Print, tile and cascade depend only on whether a signal window is active. Unlike the Print
// button's HasData rule, the Print menu item is therefore enabled even when the window shows no
// data. Control and harmonics borrow the rules of the ShowControl and GarmDialog buttons
// (WindowActive and FrequencyKind), so these menu items and their buttons always agree.
MenuEnabling MenuItemsEnabled(const ActiveWindowState& state) {
    MenuEnabling menu;
    menu.print = state.signalWindowActive;
    menu.tile = state.signalWindowActive;
    menu.cascade = state.signalWindowActive;
    menu.control = RuleAllows(InfoOf(FrameButton::ShowControl).rule, state);
    menu.harmonics = RuleAllows(InfoOf(FrameButton::GarmDialog).rule, state);
    return menu;
}

}  // namespace velmar::ui
