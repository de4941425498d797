/*
 * Answers the archive's dialog interface with modal Qt dialogs parented to parent_; each one
 * returns nullopt when it is cancelled. The machine dialog gets EditNewNameSet as its add
 * callback, so the name-set editor runs nested inside it and a set it writes becomes a new choice.
 * Window commands and information windows are dispatched through maps filled by the Register
 * calls, and an unknown number shows a "not available" message.
 */
#include "ui/editors/QtArchiveDialogs.hpp"

#include "archive/kinds/attached/NameSetDBLevel.hpp"
#include "archive/kinds/plant/ProgDBLevel.hpp"
#include "common/UiPort.hpp"
#include "ui/editors/NameSetupDlg.hpp"
#include "ui/editors/NewAgregatDlg.hpp"
#include "ui/editors/NewStantionDlg.hpp"
#include "ui/kit/UiText.hpp"

namespace velmar::ui {

QtArchiveDialogs::QtArchiveDialogs(archive::TProgDBLevel& root, common::UiPort& ui, IconStore& icons,
                                   QWidget* parent)
    : root_(root), ui_(ui), icons_(icons), parent_(parent) {}

void QtArchiveDialogs::RegisterWindowCommand(int command, WindowCommand handler) {
    // Registering the same number again replaces the earlier handler.
    windowCommands_[command] = std::move(handler);
}

void QtArchiveDialogs::RegisterInfoWindow(int infoNumber, InfoWindow handler) {
    infoWindows_[infoNumber] = std::move(handler);
}

std::optional<archive::StationAnswers> QtArchiveDialogs::AskNewStation(
    const archive::StationDialogRequest& request, const archive::StationAnswers& offered) {
    TNewStantionDlg dialog(request, offered, parent_);
    // The help handler is copied into the dialog here, so a handler set later does not reach a
    // dialog that is already open.
    dialog.SetHelpHandler(help_);
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.Answers();
}

std::optional<archive::MachineAnswers> QtArchiveDialogs::AskNewMachine(
    const archive::MachineDialogRequest& request, const archive::MachineAnswers& offered) {
    TNewAgregatDlg dialog(
        request, offered, icons_, [this] { return EditNewNameSet(); }, parent_);
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.Answers();
}

std::optional<archive::NameSetChoice> QtArchiveDialogs::EditNewNameSet() {
    TNameSetupDlg dialog(root_, ui_, parent_);
    // An accepted editor that wrote no set also gives nullopt, so the machine dialog's combo is
    // left unchanged.
    if (dialog.exec() != QDialog::Accepted || dialog.Written() == nullptr) {
        return std::nullopt;
    }
    const archive::TNameSetDBLevel* set = dialog.Written();
    // The choice is built from the last component of the set's path and the set's own name.
    return archive::NameSetChoice{set->GetPath().filename().string(), set->GetName()};
}

archive::RefreshCode QtArchiveDialogs::RunWindowCommand(archive::TDBLevel& node, int command) {
    const auto it = windowCommands_.find(command);
    if (it == windowCommands_.end()) {
        NotAvailable();
        return archive::RefreshCode::None;
    }
    return it->second(node, command);
}

bool QtArchiveDialogs::ShowInfo(archive::TDBLevel& node, int infoNumber) {
    const auto it = infoWindows_.find(infoNumber);
    if (it == infoWindows_.end()) {
        NotAvailable();
        // An unregistered info number still returns true after the message.
        return true;
    }
    return it->second(node);
}

void QtArchiveDialogs::NotAvailable() {
    ui_.MessageDialog(UiText(text::kNotAvailable), common::DialogType::Information, common::kButtonOk);
}

}  // namespace velmar::ui
