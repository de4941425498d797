/*
 * Answers the core's UiPort with modal Qt dialogs parented to the stored window. MessageDialog
 * maps the core's dialog type and button bits onto a QMessageBox and the pressed button back to a
 * result code; EditText and ChooseFromList use QInputDialog; Progress keeps one progress dialog
 * alive across calls until the work reaches its end or is stopped.
 */
#include "ui/kit/QtUiPort.hpp"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

#include "ui/kit/text/QtText.hpp"

namespace velmar::ui {

namespace {

QMessageBox::Icon IconOf(common::DialogType type) {
    switch (type) {
        case common::DialogType::Warning:
            return QMessageBox::Warning;
        case common::DialogType::Error:
            return QMessageBox::Critical;
        case common::DialogType::Information:
            return QMessageBox::Information;
        case common::DialogType::Confirmation:
            return QMessageBox::Question;
    }
    // Values outside the enum get no icon, and CaptionOf gives them the information caption.
    return QMessageBox::NoIcon;
}

int CaptionOf(common::DialogType type) {
    switch (type) {
        case common::DialogType::Warning:
            return text::kWarning;
        case common::DialogType::Error:
            return text::kError;
        case common::DialogType::Information:
            return text::kInformation;
        case common::DialogType::Confirmation:
            return text::kConfirmation;
    }
    return text::kInformation;
}

}  // namespace

QtUiPort::QtUiPort(QWidget* parent) : parent_(parent) {}

QtUiPort::~QtUiPort() = default;

void QtUiPort::SetParent(QWidget* parent) {
    parent_ = parent;
}

int QtUiPort::MessageDialog(const std::string& message, common::DialogType type, unsigned buttons) {
    QMessageBox box(IconOf(type), Text(CaptionOf(type)), QStr(message), QMessageBox::NoButton, parent_);
    struct Choice {
        unsigned bit;
        QMessageBox::StandardButton standard;
        int textId;
        int result;
    };
    const Choice choices[] = {
        {common::kButtonYes, QMessageBox::Yes, text::kYes, common::kResultYes},
        {common::kButtonNo, QMessageBox::No, text::kNo, common::kResultNo},
        {common::kButtonOk, QMessageBox::Ok, text::kOk, common::kResultOk},
        {common::kButtonCancel, QMessageBox::Cancel, text::kCancel, common::kResultCancel},
        {common::kButtonHelp, QMessageBox::Help, text::kHelp, common::kResultNone},
    };
    // With none of Yes, No, Ok or Cancel asked for (only Help, say), Ok is added so the box has a
    // button that closes it.
    if ((buttons & (common::kButtonYes | common::kButtonNo | common::kButtonOk | common::kButtonCancel)) ==
        0) {
        buttons |= common::kButtonOk;
    }
    for (const Choice& choice : choices) {
        if ((buttons & choice.bit) != 0) {
            // Buttons are added in the table's order, with the program's own texts replacing Qt's.
            box.addButton(choice.standard)->setText(Text(choice.textId));
        }
    }
    // exec returns the StandardButton pressed, which the table maps back to a result; Help maps to
    // kResultNone.
    const auto clicked = static_cast<QMessageBox::StandardButton>(box.exec());
    for (const Choice& choice : choices) {
        if (clicked == choice.standard) {
            return choice.result;
        }
    }
    // Closed with Esc or the title bar: the most cautious answer offered.
    if ((buttons & common::kButtonCancel) != 0) {
        return common::kResultCancel;
    }
    if ((buttons & common::kButtonNo) != 0) {
        return common::kResultNo;
    }
    return common::kResultOk;
}

bool QtUiPort::EditText(const std::string& caption, const std::string& prompt, std::string& edited) {
    QInputDialog dialog(parent_);
    // The archive asks for names without a caption of their own: the prompt names what is edited.
    dialog.setWindowTitle(QStr(caption.empty() ? prompt : caption));
    dialog.setLabelText(QStr(prompt));
    dialog.setTextValue(QStr(edited));
    dialog.setOkButtonText(Text(text::kOk));
    dialog.setCancelButtonText(Text(text::kCancel));
    // At least 420 pixels wide so longer names fit on one line.
    dialog.resize(std::max(dialog.sizeHint().width(), 420), dialog.sizeHint().height());
    if (dialog.exec() != QDialog::Accepted) {
        return false;
    }
    edited = StdStr(dialog.textValue());
    return true;
}

int QtUiPort::ChooseFromList(const std::string& caption, const std::vector<std::string>& items) {
    // No dialog for an empty list; -1 means the same as a cancelled choice.
    if (items.empty()) {
        return -1;
    }
    QStringList list;
    for (const std::string& item : items) {
        list << QStr(item);
    }
    QInputDialog dialog(parent_);
    dialog.setWindowTitle(QStr(caption));
    dialog.setLabelText(QStr(caption));
    dialog.setComboBoxItems(list);
    dialog.setComboBoxEditable(false);
    dialog.setOkButtonText(Text(text::kOk));
    dialog.setCancelButtonText(Text(text::kCancel));
    if (dialog.exec() != QDialog::Accepted) {
        return -1;
    }
    // The index is found by the chosen text, so among duplicate items the first one's index is
    // returned.
    return static_cast<int>(list.indexOf(dialog.textValue()));
}

bool QtUiPort::Progress(const std::string& what, double fraction) {
    if (!progress_) {
        progress_ = std::make_unique<QProgressDialog>(parent_);
        // 0 to 1000 gives per-mille steps: a fraction of 0.4567 shows as 457.
        progress_->setRange(0, 1000);
        progress_->setCancelButtonText(Text(text::kCancel));
        progress_->setWindowModality(Qt::WindowModal);
        // The window shows only after 300 ms, so short tasks never show it; autoClose and
        // autoReset are off so reaching the maximum does not hide or rewind it while this code
        // still holds it.
        progress_->setMinimumDuration(300);
        progress_->setAutoClose(false);
        progress_->setAutoReset(false);
    }
    progress_->setLabelText(QStr(what));
    // NaN or infinite fractions count as 0; others are clamped to the range 0 to 1.
    const double clamped = std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0.0;
    progress_->setValue(static_cast<int>(std::lround(clamped * 1000)));
    const bool cancelled = progress_->wasCanceled();
    // Dropping the dialog on stop or at 1 means the next call starts a fresh window.
    if (cancelled || clamped >= 1.0) {
        progress_.reset();
    }
    return !cancelled;
}

}  // namespace velmar::ui
