// The main window's commands: the toolbar's state and actions, frame keys, the link and amplitude modes, help
// and the about box.

#include "ui/frame/MainFormAxs.hpp"

#include <algorithm>
#include <cstdio>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QUrl>

#include "archive/kinds/plant/ProgDBLevel.hpp"
#include "common/ProgramContext.hpp"
#include "common/UiPort.hpp"
#include "common/codec/Codepage.hpp"
#include "common/io/Paths.hpp"
#include "session/ProgramSession.hpp"
#include "ui/frame/FrameToolbar.hpp"
#include "ui/frame/HelpTopics.hpp"
#include "ui/frame/SignalWindowSet.hpp"
#include "ui/frame/start/AboutBox.hpp"
#include "ui/kit/FormSpectrMode.hpp"
#include "ui/kit/IconStore.hpp"
#include "ui/kit/QtUiPort.hpp"
#include "ui/kit/WindowPlacement.hpp"
#include "ui/kit/text/QtText.hpp"

namespace velmar::ui {

// ---- Toolbar and commands
// ----------------------------------------------------------------------------------

ActiveWindowState TMainFormAxs::CurrentWindowState() const {
    // With no active signal window (the browser in front, or nothing at all) every field stays
    // false or zero. The kind is passed on only when the window has data, so an empty window
    // reports kind 0 rather than the kind of its node.
    ActiveWindowState state;
    if (const ISignalWindow* window = ActiveSignalWindow()) {
        const SignalWindowStatus status = window->Status();
        state.signalWindowActive = true;
        state.hasData = status.hasData;
        state.decimated = status.decimated;
        state.kind = status.hasData ? status.kind : 0;
    }
    return state;
}

void TMainFormAxs::UpdateToolbar() {
    // Everything below uses the toolbar and the menu actions without checks, so nothing is touched
    // until the area exists.
    if (mdi_ == nullptr) {
        return;
    }
    const ActiveWindowState state = CurrentWindowState();
    // For each button, the lambda answers whether its command exists at all, whatever the window
    // state: registry buttons need a handler, Help and Search need helpBuilt_, and the sound
    // buttons need playbackBuilt_.
    toolbar_->Enable(state, [this](FrameButton button) {
        switch (button) {
            case FrameButton::Print:
                return registry_.HasFrameAction(frame_action::kPrint);
            case FrameButton::ShowControl:
                return registry_.HasFrameAction(frame_action::kShowControl);
            case FrameButton::GarmDialog:
                return registry_.HasFrameAction(frame_action::kShowHarmonics);
            case FrameButton::Help:
            case FrameButton::Search:
                return helpBuilt_;
            case FrameButton::PlaySound:
            case FrameButton::StopSound:
                return playbackBuilt_;
            default:
                return true;
        }
    });
    // Each menu item needs both the state's enabling and, where the command comes from a family, a
    // registered handler. The popup copies read the menu action back, so the two always agree.
    // Harmonics has no popup copy.
    const MenuEnabling menu = MenuItemsEnabled(state);
    printMenuAction_->setEnabled(menu.print && registry_.HasFrameAction(frame_action::kPrint));
    popupPrint_->setEnabled(printMenuAction_->isEnabled());
    tileMenuAction_->setEnabled(menu.tile);
    popupTile_->setEnabled(menu.tile);
    cascadeMenuAction_->setEnabled(menu.cascade);
    popupCascade_->setEnabled(menu.cascade);
    controlMenuAction_->setEnabled(menu.control && registry_.HasFrameAction(frame_action::kShowControl));
    popupControl_->setEnabled(controlMenuAction_->isEnabled());
    harmonicsMenuAction_->setEnabled(menu.harmonics &&
                                     registry_.HasFrameAction(frame_action::kShowHarmonics));
    soundSettingsAction_->setEnabled(registry_.HasFrameAction(frame_action::kSoundSettings));
    linkSettingsAction_->setEnabled(registry_.HasFrameAction(frame_action::kLinkSettings));

    // The status panel and the switch buttons follow the active signal window. With none active,
    // the panel is cleared, and the switches are reset only once no signal window is left.
    const ISignalWindow* window = ActiveSignalWindow();
    if (window != nullptr) {
        const SignalWindowStatus status = window->Status();
        stantionPanel_->setText(QStr(status.statusText));
        toolbar_->ShowSwitches(status.switches);
    } else {
        stantionPanel_->clear();
        if (SignalWindows().empty()) {
            // No window is left whose switches the buttons could show: they go back to how they start, or a
            // button pressed for a closed window would stay down over nothing.
            std::array<bool, kSwitchCount> start{};
            // The start array is all false except Single.
            start[SwitchIndex(SignalCommand::kSingle)] = true;
            toolbar_->ShowSwitches(start);
        }
    }
    // Listeners run last, after the frame has finished its own buttons and panel, so they see the
    // settled state.
    for (const FrameRegistry::SignalWindowListener& listener : registry_.SignalWindowListeners()) {
        listener(*this);
    }
}

void TMainFormAxs::RunRegisteredAction(std::string_view name) {
    // A name with no handler does nothing, so a command whose family is not installed is silently
    // ignored.
    if (const FrameRegistry::FrameActionHandler* handler = registry_.FindFrameAction(name)) {
        (*handler)(*this);
    }
}

void TMainFormAxs::OnFrameAction(FrameButton button, bool checked) {
    const FrameButtonInfo& info = InfoOf(button);
    switch (info.action) {
        case FrameAction::None: {
            // Display modes form a group. The toolbar settles which one ends up checked, and that
            // result, not the click's own flag, goes to the windows.
            if (IsDisplayMode(info.command)) {
                checked = toolbar_->SettleDisplayModes(info.command);
            }
            signalWindows_->RunCommand(info.command, checked);
            break;
        }
        case FrameAction::Exit:
            close();
            break;
        case FrameAction::Print:
            // Print needs an active signal window. Show control and harmonics run their handlers
            // even without one.
            if (ActiveSignalWindow() != nullptr) {
                RunRegisteredAction(frame_action::kPrint);
            }
            break;
        case FrameAction::HelpContents:
            OpenHelp(false);
            break;
        case FrameAction::HelpSearch:
            OpenHelp(true);
            break;
        case FrameAction::Tile:
            Tile();
            break;
        case FrameAction::Cascade:
            Cascade();
            break;
        case FrameAction::CloseAll:
            CloseAllSignalWindows();
            break;
        case FrameAction::ShowTree:
            ShowBrowser();
            break;
        case FrameAction::ShowControl:
            RunRegisteredAction(frame_action::kShowControl);
            break;
        case FrameAction::ShowHarmonics:
            RunRegisteredAction(frame_action::kShowHarmonics);
            break;
        case FrameAction::LinkMode:
            SetLinkMode(info.linkMode);
            break;
        case FrameAction::SinhroWindows:
            SetWindowsSynchronised(checked);
            break;
        case FrameAction::PlaySound:
            if (ISignalWindow* window = ActiveSignalWindow()) {
                window->StartPlayback();
            }
            break;
        case FrameAction::StopSound:
            if (ISignalWindow* window = ActiveSignalWindow()) {
                window->StopPlayback();
            }
            break;
    }
}

// The toolbar maps the key and modifiers to a button. No button, or a disabled action, returns
// false, so keyPressEvent passes the key on to QMainWindow.
bool TMainFormAxs::HandleFrameKey(int key, Qt::KeyboardModifiers modifiers) {
    const std::optional<FrameButton> button = FrameToolbar::ButtonOfKey(key, modifiers);
    if (!button) {
        return false;
    }
    QAction* action = Action(*button);
    if (!action->isEnabled()) {
        return false;
    }
    // A two-state button toggles once and acts as clicked.
    action->trigger();
    return true;
}

void TMainFormAxs::keyPressEvent(QKeyEvent* event) {
    if (!HandleFrameKey(event->key(), event->modifiers())) {
        QMainWindow::keyPressEvent(event);
    }
}

void TMainFormAxs::SetLinkMode(int mode) {
    // The mode is recorded only when the window set accepts it. A refused mode leaves linkMode_ as
    // it was.
    if (signalWindows_->SetLinkMode(mode)) {
        linkMode_ = mode;
    }
}

bool TMainFormAxs::WindowsSynchronised() const noexcept {
    return signalWindows_->Synchronised();
}

void TMainFormAxs::SetWindowsSynchronised(bool on) {
    // The button is set before the set changes, so the toolbar already shows the new state.
    toolbar_->ShowChecked(FrameButton::SinhroWindows, on);
    signalWindows_->SetSynchronised(on);
}

void TMainFormAxs::RunAmplitudeModeDialog() {
    TFormSpectrMode dialog(settings_.view, this);
    // Cancelling changes nothing. Acceptance puts the new view into the frame's settings, the
    // program context and MAIN.INI, turns synchronisation off, and tells every open window.
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    settings_.view = dialog.Result();
    session_->Program().view = settings_.view;
    UpdateMainIni([this](common::IniFile& ini) { WriteSpectrumModes(ini, settings_.view); });
    SetWindowsSynchronised(false);
    for (ISignalWindow* window : SignalWindows()) {
        window->ViewSettingsChanged();
    }
}

void TMainFormAxs::SetNewestMeasurementsFirst(bool on) {
    settings_.newestMeasurementsFirst = on;
    {
        // The blocker keeps the action's signals quiet while it only mirrors the setting, so
        // checking it does not run its command a second time.
        const QSignalBlocker block(newestFirstAction_);
        newestFirstAction_->setChecked(on);
    }
    UpdateMainIni([on](common::IniFile& ini) { WriteNewestMeasurementsFirst(ini, on); });
    // The browser reads the order back through NewestMeasurementsFirst(), which returns settings_,
    // so the setting must be stored before this rebuild.
    if (browser_ != nullptr) {
        browser_->Rebuild();
    }
}

// ---- Help and about
// ---------------------------------------------------------------------------------------------

std::filesystem::path TMainFormAxs::DefaultHelpFile() {
    // The manual is looked for relative to the executable's folder, not the working directory.
    const std::filesystem::path exeDir = QCoreApplication::applicationDirPath().toStdString();
    return common::ManualIndex(exeDir);
}

namespace {

// The topic of a window or of the first of its parents the manual has one for.
std::string_view TopicOfWidget(const QWidget* widget) {
    // The walk climbs from the widget through its parents until one has a topic. A control without
    // a topic gets its dialog's topic, and a null start (no modal dialog) gives an empty topic.
    for (; widget != nullptr; widget = widget->parentWidget()) {
        const std::string_view topic = help::TopicOfWindow(widget->objectName().toStdString());
        if (!topic.empty()) {
            return topic;
        }
    }
    return {};
}

}  // namespace

std::string_view TMainFormAxs::ContextHelpTopic() const {
    // The order is: the modal dialog first, then the active child window's contents and their
    // parents, then the child window's own name, and kContents when none of them has a topic.
    std::string_view topic = TopicOfWidget(QApplication::activeModalWidget());
    if (topic.empty() && mdi_ != nullptr && mdi_->activeSubWindow() != nullptr) {
        const QMdiSubWindow* sub = mdi_->activeSubWindow();
        topic = TopicOfWidget(sub->widget());
        if (topic.empty()) {
            topic = help::TopicOfWindow(sub->objectName().toStdString());
        }
    }
    return topic.empty() ? help::kContents : topic;
}

void TMainFormAxs::OpenHelp(bool search) {
    // Search always opens the search page, whatever dialog is in front.
    if (search) {
        OpenHelpTopic(help::kSearch);
        return;
    }
    // A dialog's "Помощь" button comes here while the dialog is in front: its own chapter.
    const std::string_view topic = TopicOfWidget(QApplication::activeModalWidget());
    OpenHelpTopic(topic.empty() ? help::kContents : topic);
}

void TMainFormAxs::OpenHelpTopic(std::string_view topic) {
    std::error_code ec;
    // The file is checked on every call. The error_code form makes an unreadable path count as
    // missing instead of throwing.
    if (!std::filesystem::exists(helpFile_, ec)) {
        ui_->MessageDialog(UiFormat(text::kHelpMissing, {helpFile_.string()}),
                           common::DialogType::Information, common::kButtonOk);
        return;
    }
    QUrl url = QUrl::fromLocalFile(QStr(helpFile_.string()));
    // The topic becomes the URL fragment, so the browser opens index.html at the anchor of that
    // name.
    url.setFragment(QString::fromUtf8(topic.data(), static_cast<qsizetype>(topic.size())));
    // A supplied openUrl replaces the desktop's handler entirely, and its false result is reported
    // the same way.
    const bool opened = setup_.openUrl ? setup_.openUrl(url) : QDesktopServices::openUrl(url);
    if (!opened) {
        // No browser set up on this desktop: say where the manual is, so that it can be opened by hand.
        ui_->MessageDialog(UiFormat(text::kHelpNotOpened, {url.toString().toStdString()}),
                           common::DialogType::Warning, common::kButtonOk);
    }
}

void TMainFormAxs::ShowAboutBox() {
    // The box is modal and lives on the stack: exec() returns once it is closed, and the box is
    // destroyed on return.
    TVelmarAboutBox box(mainIni_, *icons_, this);
    box.exec();
}

}  // namespace velmar::ui
