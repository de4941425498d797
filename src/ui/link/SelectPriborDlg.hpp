#pragma once
// The choice of where the signals of an import come from. Only the sources the target node can take are
// listed; a source whose import this program does not have yet is listed greyed, with a word saying so,
// and cannot be chosen.

#include <optional>
#include <vector>

#include <QDialog>

#include "ui/link/model/ImportPreparation.hpp"

class QListWidget;
class QPushButton;

namespace velmar::ui {

class TSelectPriborDlg final : public QDialog {
    Q_OBJECT

  public:
    TSelectPriborDlg(std::vector<SourceRow> rows, long storedIndex, QWidget* parent = nullptr);

    QListWidget* SourceListBox() const { return list_; }
    QPushButton* OkButton() const { return ok_; }
    // The chosen row and its index in the list, when one that can be started is chosen.
    std::optional<SourceRow> Chosen() const;
    int ChosenIndex() const;

  private:
    void UpdateOk();

    std::vector<SourceRow> rows_;
    QListWidget* list_ = nullptr;
    QPushButton* ok_ = nullptr;
};

}  // namespace velmar::ui
