#pragma once
// The frame's two-row toolbar: one action per button of the toolbar table (the menus and keys share them),
// the buttons laid out in their groups with the colour strips of the display modes, and the enabling and
// down states that follow the active signal window.

#include <array>
#include <functional>
#include <optional>

#include <Qt>

#include "ui/frame/FrameButtons.hpp"

class QAction;
class QMainWindow;
class QToolButton;
class QWidget;

namespace velmar::ui {

class IconStore;

class FrameToolbar {
  public:
    using Handler = std::function<void(FrameButton button, bool checked)>;

    // Makes the actions (children of `window`, reporting clicks to `onAction`) and the toolbar.
    FrameToolbar(QMainWindow& window, IconStore& icons, Handler onAction);

    QAction* Action(FrameButton button) const { return actions_[static_cast<std::size_t>(button)]; }
    QToolButton* ToolButton(FrameButton button) const {
        return toolButtons_[static_cast<std::size_t>(button)];
    }

    // Enables the buttons the rules allow for `state`, less those `available` refuses.
    void Enable(const ActiveWindowState& state, const std::function<bool(FrameButton)>& available);
    // The down states of the switch buttons as the active window reports them, without a click.
    void ShowSwitches(const std::array<bool, kSwitchCount>& down);
    // A click on a display-mode button that left none of the three down puts it down again; the button's
    // state after the rule.
    bool SettleDisplayModes(SignalCommand clicked);
    void ShowChecked(FrameButton button, bool on);
    // A button whose feature is not built yet: its hint says so (it is kept disabled by the caller).
    void MarkNotBuilt(FrameButton button, bool notBuilt);
    // The colour strip under a display-mode button; none for the other buttons.
    QWidget* Strip(FrameButton button) const { return strips_[static_cast<std::size_t>(button)]; }

    // The button a key of the frame or of a signal window stands for; none for other keys (the numeric
    // pad's keys only with the pad's modifier).
    static std::optional<FrameButton> ButtonOfKey(int key, Qt::KeyboardModifiers modifiers);

  private:
    void BuildActions(QMainWindow& window, IconStore& icons, const Handler& onAction);
    void BuildBar(QMainWindow& window, IconStore& icons);

    std::array<QAction*, kFrameButtonCount> actions_{};
    std::array<QToolButton*, kFrameButtonCount> toolButtons_{};
    std::array<QWidget*, kFrameButtonCount> strips_{};
};

}  // namespace velmar::ui
