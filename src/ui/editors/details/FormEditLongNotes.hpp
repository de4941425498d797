#pragma once
// The long-note editor of a measurement, machine or station. OK hands the text to the store function and
// stays open, with the reason shown, when it could not be stored (a character the files cannot hold, a
// read-only file); Cancel changes nothing.

#include <functional>
#include <string>

#include <QDialog>

#include "archive/files/LongNote.hpp"

class QPlainTextEdit;

namespace velmar::common {
class UiPort;
}

namespace velmar::ui {

class TFormEditLongNotes final : public QDialog {
    Q_OBJECT

  public:
    using Store = std::function<archive::NoteResult(const std::string& text)>;

    TFormEditLongNotes(const std::string& text, Store store, common::UiPort& ui, QWidget* parent = nullptr);

    QPlainTextEdit* Memo() const noexcept { return memo_; }
    void accept() override;

  private:
    QPlainTextEdit* memo_ = nullptr;
    Store store_;
    common::UiPort& ui_;
};

// Command 12 of a measurement, machine or station: reads its note, shows the editor, stores the answer.
void EditLongNote(archive::TDBLevel& node, common::UiPort& ui, QWidget* parent);

}  // namespace velmar::ui
