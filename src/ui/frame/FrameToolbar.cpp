/*
 * Builds the frame's toolbar from the button table kFrameButtons and keeps its buttons in step
 * with the program state. BuildActions makes one QAction per table entry and stores it by button
 * id. BuildBar then makes a QToolButton per entry with that action as its default action, so it
 * must run second. The buttons go into a fixed-width left block and a stretching main block, each
 * two rows high, with gaps after group ends and colour strips under the display-mode buttons.
 * Enable, ShowSwitches, SettleDisplayModes and MarkNotBuilt later change only the actions, and
 * ButtonOfKey maps keys to buttons without an instance.
 */
#include "ui/frame/FrameToolbar.hpp"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QPainter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "ui/kit/IconStore.hpp"
#include "ui/kit/text/QtText.hpp"

namespace velmar::ui {

namespace {

// Height of one toolbar row; both blocks are fixed to two rows, 2 × 46 = 92 px.
constexpr int kToolbarRowHeight = 46;
// Fixed pixel width of the left block, whatever its buttons need.
constexpr int kToolbarLeftBlock = 247;
constexpr int kButtonSize = 35;
// Tooltips of the toolbar buttons stay up for 60000 ms, one minute.
constexpr int kHintDurationMs = 60000;

// Where each toolbar group ends, for the gaps between groups.
bool EndsGroup(FrameButton button) {
    // BuildBar adds a 10 px gap after each of these buttons, in whichever row the button lands.
    switch (button) {
        case FrameButton::CloseAll:
        case FrameButton::GarmDialog:
        case FrameButton::Faza:
        case FrameButton::SinhroWindows:
        case FrameButton::End:
        case FrameButton::CenterMax:
        case FrameButton::LogY:
            return true;
        default:
            return false;
    }
}

// An invalid QColor for every other button; BuildBar tests isValid() to decide whether a button
// gets a strip and a holder.
QColor StripColour(FrameButton button) {
    switch (button) {
        case FrameButton::Alone:
            return QColor(Qt::blue);
        case FrameButton::Avg:
            return QColor(Qt::magenta);
        case FrameButton::UpDown:
            return QColor(0, 0, 128);
        default:
            return {};
    }
}

// A strip of one colour. It paints itself: a frame filled through its palette came out in the tool bar's
// grey, whatever colour the palette held.
class ColourStrip final : public QWidget {
  public:
    // The strip is always 30 × 5 px. WA_OpaquePaintEvent lets Qt skip erasing the background,
    // which holds because paintEvent fills the whole rect().
    ColourStrip(QColor colour, QWidget* parent) : QWidget(parent), colour_(colour) {
        setFixedSize(30, 5);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), colour_);
    }

  private:
    QColor colour_;
};

// Order matters: SettleDisplayModes uses position i here as position i in its down array, and
// indexes that array with SwitchIndex(clicked), so a display-mode command's index must fall in
// 0..2 in this order.
constexpr std::array<FrameButton, 3> kDisplayModeButtons = {FrameButton::Alone, FrameButton::Avg,
                                                            FrameButton::UpDown};

}  // namespace

FrameToolbar::FrameToolbar(QMainWindow& window, IconStore& icons, Handler onAction) {
    // The order is required: BuildBar calls Action(info.id) for each button, which reads actions_
    // that BuildActions fills.
    BuildActions(window, icons, onAction);
    BuildBar(window, icons);
}

void FrameToolbar::BuildActions(QMainWindow& window, IconStore& icons, const Handler& onAction) {
    for (const FrameButtonInfo& info : kFrameButtons) {
        // The actions are children of the window, so Qt deletes them with it, and the menus and
        // keys can share them.
        auto* action = new QAction(icons.ActionIcon(info.icon), Text(info.hintId), &window);
        action->setObjectName(QString::fromLatin1(info.objectName));
        // Tooltip = hint text + key suffix; MarkNotBuilt rebuilds the same string when it swaps
        // the hint.
        action->setToolTip(Text(info.hintId) + QString::fromLatin1(info.keySuffix));
        action->setCheckable(info.checkable);
        const FrameButton button = info.id;
        // The lambda holds its own copy of onAction and the button id; with &window as context,
        // the connection ends when the window is destroyed.
        QObject::connect(action, &QAction::triggered, &window,
                         [onAction, button](bool checked) { onAction(button, checked); });
        // actions_ is indexed by the enum value, so every id in the table must be below
        // kFrameButtonCount.
        actions_[static_cast<std::size_t>(info.id)] = action;
    }
    // Display mode starts with Alone down. setChecked emits toggled, not triggered, so onAction is
    // not called for this initial state.
    Action(FrameButton::Alone)->setChecked(true);
}

void FrameToolbar::BuildBar(QMainWindow& window, IconStore& icons) {
    auto* bar = new QToolBar(&window);
    bar->setObjectName(QStringLiteral("ToolBar"));
    bar->setMovable(false);
    bar->setFloatable(false);
    // Disabling the view action keeps the toolbar from being hidden through its context menu.
    bar->toggleViewAction()->setEnabled(false);
    window.addToolBar(Qt::TopToolBarArea, bar);

    // One panel holds both blocks and the divider; it is added to the bar as a single widget at
    // the end.
    auto* panel = new QWidget(bar);
    auto* columns = new QHBoxLayout(panel);
    columns->setContentsMargins(2, 0, 2, 0);
    columns->setSpacing(0);

    // Left block: leftRow1 gets the table entries marked leftBlock, and leftRow2 gets the logo and
    // name below.
    auto* left = new QWidget(panel);
    left->setFixedWidth(kToolbarLeftBlock);
    auto* leftRows = new QVBoxLayout(left);
    leftRows->setContentsMargins(0, 0, 0, 0);
    leftRows->setSpacing(0);
    auto* leftRow1 = new QHBoxLayout();
    auto* leftRow2 = new QHBoxLayout();
    leftRows->addLayout(leftRow1);
    leftRows->addLayout(leftRow2);

    // Main block: takes the rest of the width through the stretch factor given when it is added to
    // columns.
    auto* main = new QWidget(panel);
    auto* mainRows = new QVBoxLayout(main);
    mainRows->setContentsMargins(0, 0, 0, 0);
    mainRows->setSpacing(0);
    auto* mainRow1 = new QHBoxLayout();
    auto* mainRow2 = new QHBoxLayout();
    mainRows->addLayout(mainRow1);
    mainRows->addLayout(mainRow2);
    // All four rows have no margins and 1 px between neighbours; group gaps come from addSpacing.
    for (QHBoxLayout* row : {leftRow1, leftRow2, mainRow1, mainRow2}) {
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(1);
    }

    for (const FrameButtonInfo& info : kFrameButtons) {
        // The button starts as a child of the panel and may be moved into a strip holder below.
        auto* button = new QToolButton(panel);
        button->setObjectName(QString::fromLatin1(info.objectName));
        // With a default action, the button takes its icon, tooltip, checkable and enabled states
        // from the action and triggers it on click.
        button->setDefaultAction(Action(info.id));
        button->setFixedSize(kButtonSize, kButtonSize);
        button->setIconSize(QSize(26, 26));
        button->setAutoRaise(true);
        button->setToolTipDuration(kHintDurationMs);
        // toolButtons_ holds the button itself even when it sits inside a holder; strips_ stays
        // null for buttons without a strip.
        toolButtons_[static_cast<std::size_t>(info.id)] = button;
        QWidget* placed = button;
        const QColor strip = StripColour(info.id);
        if (strip.isValid()) {
            // The colour each display mode draws in, under its button.
            auto* holder = new QWidget(panel);
            auto* stack = new QVBoxLayout(holder);
            stack->setContentsMargins(0, 0, 0, 0);
            stack->setSpacing(1);
            button->setParent(holder);
            stack->addWidget(button, 0, Qt::AlignHCenter);
            auto* bar5 = new ColourStrip(strip, holder);
            bar5->setObjectName(QString::fromLatin1(info.objectName) + QStringLiteral("Strip"));
            strips_[static_cast<std::size_t>(info.id)] = bar5;
            stack->addWidget(bar5, 0, Qt::AlignHCenter);
            placed = holder;
        }
        // Every leftBlock entry goes to the left block's first row whatever its row field; other
        // entries go to the first main row for row 1 and to the second for any other value.
        QHBoxLayout* row = info.leftBlock ? leftRow1 : info.row == 1 ? mainRow1 : mainRow2;
        // placed is the holder when there is a strip, otherwise the bare button.
        row->addWidget(placed, 0, Qt::AlignVCenter);
        if (EndsGroup(info.id)) {
            row->addSpacing(10);
        }
    }
    // The lower left corner carries the program's name.
    auto* logo = new QLabel(left);
    // The logo picture is requested at size 28.
    logo->setPixmap(icons.Picture("LOGO", 28));
    auto* name = new QLabel(QStringLiteral("Velmar"), left);
    QFont nameFont = name->font();
    nameFont.setBold(true);
    nameFont.setPointSizeF(nameFont.pointSizeF() * 1.25);
    name->setFont(nameFont);
    name->setStyleSheet(QStringLiteral("color: #17324d;"));
    leftRow2->addSpacing(6);
    leftRow2->addWidget(logo);
    leftRow2->addSpacing(6);
    leftRow2->addWidget(name);
    // Stretches added after all content push the items of each row to its left end.
    for (QHBoxLayout* row : {leftRow1, leftRow2, mainRow1, mainRow2}) {
        row->addStretch(1);
    }
    for (QWidget* block : {left, main}) {
        // Both blocks are exactly two rows high, 92 px, so the rows line up across the divider.
        block->setFixedHeight(2 * kToolbarRowHeight);
    }
    columns->addWidget(left);
    // A sunken vertical line, then 4 px, separates the left block from the main block.
    auto* divider = new QFrame(panel);
    divider->setFrameShape(QFrame::VLine);
    divider->setFrameShadow(QFrame::Sunken);
    columns->addWidget(divider);
    columns->addSpacing(4);
    columns->addWidget(main, 1);
    bar->addWidget(panel);
}

// Every action is set on each call, so a button disabled earlier comes back once both the rules
// and `available` allow it; `available` is asked once per button.
void FrameToolbar::Enable(const ActiveWindowState& state, const std::function<bool(FrameButton)>& available) {
    const FrameButtonSet enabled = EnabledButtons(state);
    for (const FrameButtonInfo& info : kFrameButtons) {
        Action(info.id)->setEnabled(Has(enabled, info.id) && available(info.id));
    }
}

// For each switch index i, every table entry whose command equals SwitchAt(i) is set to down[i];
// entries matching no switch keep their state. ShowChecked is used, so no click handler runs.
void FrameToolbar::ShowSwitches(const std::array<bool, kSwitchCount>& down) {
    for (std::size_t i = 0; i < down.size(); ++i) {
        for (const FrameButtonInfo& info : kFrameButtons) {
            if (info.command == SwitchAt(i)) {
                ShowChecked(info.id, down[i]);
            }
        }
    }
}

// Qt has already toggled the clicked action when this runs, so the states read here include the
// click. DisplayModeAfterClick applies the rule, the three states are written back without
// signals, and the clicked button's final state is returned.
bool FrameToolbar::SettleDisplayModes(SignalCommand clicked) {
    std::array<bool, 3> down{};
    for (std::size_t i = 0; i < kDisplayModeButtons.size(); ++i) {
        down[i] = Action(kDisplayModeButtons[i])->isChecked();
    }
    const std::size_t index = SwitchIndex(clicked);
    // index is the clicked command's switch index, used both as the argument of the rule and for
    // the result at the end.
    down = DisplayModeAfterClick(down, static_cast<int>(index));
    for (std::size_t i = 0; i < kDisplayModeButtons.size(); ++i) {
        ShowChecked(kDisplayModeButtons[i], down[i]);
    }
    return down[index];
}

// Only the tooltip changes; enabling stays with the caller. notBuilt=true wraps the usual hint in
// the kNotBuiltYet text, and false restores the plain hint built as in BuildActions.
void FrameToolbar::MarkNotBuilt(FrameButton button, bool notBuilt) {
    const FrameButtonInfo& info = InfoOf(button);
    const QString hint = Text(info.hintId) + QString::fromLatin1(info.keySuffix);
    Action(button)->setToolTip(notBuilt ? QStr(UiFormat(text::kNotBuiltYet, {hint.toStdString()})) : hint);
}

void FrameToolbar::ShowChecked(FrameButton button, bool on) {
    QAction* action = Action(button);
    // The blocker silences the action's signals until the end of the scope, so a state set by code
    // is not reported to listeners of toggled.
    const QSignalBlocker block(action);
    action->setChecked(on);
}

// Static: maps a key to a button without a toolbar. Up/Down scale Y and keypad +/- scale X. *, +
// and − count only with KeypadModifier: Key_Plus without it gives nullopt, and with it gives
// ScaleXMore.
std::optional<FrameButton> FrameToolbar::ButtonOfKey(int key, Qt::KeyboardModifiers modifiers) {
    const bool keypad = (modifiers & Qt::KeypadModifier) != 0;
    FrameButton button;
    switch (key) {
        case Qt::Key_PageUp:
            button = FrameButton::PgUp;
            break;
        case Qt::Key_PageDown:
            button = FrameButton::PgDown;
            break;
        case Qt::Key_End:
            button = FrameButton::End;
            break;
        case Qt::Key_Home:
            button = FrameButton::Home;
            break;
        case Qt::Key_Left:
            button = FrameButton::Left;
            break;
        case Qt::Key_Right:
            button = FrameButton::Right;
            break;
        case Qt::Key_Up:
            button = FrameButton::ScaleYMore;
            break;
        case Qt::Key_Down:
            button = FrameButton::ScaleYLess;
            break;
        case Qt::Key_F3:
            button = FrameButton::CloseAll;
            break;
        case Qt::Key_F4:
            button = FrameButton::ShowTree;
            break;
        case Qt::Key_F5:
            button = FrameButton::ShowControl;
            break;
        case Qt::Key_F6:
            button = FrameButton::GarmDialog;
            break;
        case Qt::Key_Insert:
            button = FrameButton::GarmOn;
            break;
        case Qt::Key_Asterisk:
            if (!keypad) {
                return std::nullopt;
            }
            button = FrameButton::CenterMax;
            break;
        case Qt::Key_Plus:
            if (!keypad) {
                return std::nullopt;
            }
            button = FrameButton::ScaleXMore;
            break;
        case Qt::Key_Minus:
            if (!keypad) {
                return std::nullopt;
            }
            button = FrameButton::ScaleXLess;
            break;
        default:
            return std::nullopt;
    }
    // Reached only from a case that set button; every other path has returned nullopt already.
    return button;
}

}  // namespace velmar::ui
