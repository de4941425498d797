/*
 * Edits a node's long note. EditLongNote reads the note and opens the dialog with a store function
 * bound to that node, and the dialog's accept passes the text to it. Only a kDone result closes
 * the dialog; every other status shows an error and leaves the text in the editor so it can be
 * tried again.
 */
#include "ui/editors/details/FormEditLongNotes.hpp"

#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "archive/TextIds.hpp"
#include "common/TextIds.hpp"
#include "common/UiPort.hpp"
#include "ui/kit/text/QtText.hpp"

namespace velmar::ui {

TFormEditLongNotes::TFormEditLongNotes(const std::string& text, Store store, common::UiPort& ui,
                                       QWidget* parent)
    : QDialog(parent), store_(std::move(store)), ui_(ui) {
    setObjectName(QStringLiteral("FormEditLongNotes"));
    setWindowTitle(Text(archive::text::kLongNote));
    auto* layout = new QVBoxLayout(this);
    memo_ = new QPlainTextEdit(this);
    memo_->setObjectName(QStringLiteral("Memo"));
    memo_->setPlainText(QStr(text));
    layout->addWidget(memo_);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(Text(text::kOk), QDialogButtonBox::AcceptRole)
        ->setObjectName(QStringLiteral("OkButton"));
    buttons->addButton(Text(text::kCancel), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("CancelButton"));
    // The buttons are wired to the override, so OK always goes through the store before the dialog
    // can close.
    connect(buttons, &QDialogButtonBox::accepted, this, &TFormEditLongNotes::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(480, 320);
}

void TFormEditLongNotes::accept() {
    // The store is called on every OK press, so a failed write can be retried without reopening
    // the dialog.
    const archive::NoteResult result = store_(StdStr(memo_->toPlainText()));
    switch (result.status) {
        case archive::NoteStatus::kDone:
            QDialog::accept();
            return;
        case archive::NoteStatus::kMisfits:
            // result.detail fills in the message that names the characters the file's code page
            // cannot hold.
            ui_.MessageDialog(common::FormatText(common::text::kCharactersNotInCp1251, {result.detail}),
                              common::DialogType::Error, common::kButtonOk);
            return;
        case archive::NoteStatus::kReadOnly:
            ui_.MessageDialog(UiText(archive::text::kCantWriteReadOnly), common::DialogType::Error,
                              common::kButtonOk);
            return;
        case archive::NoteStatus::kFailed:
            ui_.MessageDialog(UiFormat(text::kNoteNotWritten, {result.detail}), common::DialogType::Error,
                              common::kButtonOk);
            return;
    }
}

void EditLongNote(archive::TDBLevel& node, common::UiPort& ui, QWidget* parent) {
    const std::optional<std::string> note = archive::ReadNodeNote(node);
    // If the note cannot be read, only an error is shown and no editor opens.
    if (!note) {
        ui.MessageDialog(UiText(text::kNoteNotRead), common::DialogType::Error, common::kButtonOk);
        return;
    }
    TFormEditLongNotes dialog(
        *note, [&node](const std::string& text) { return archive::WriteNodeNote(node, text); }, ui, parent);
    dialog.exec();
}

}  // namespace velmar::ui
