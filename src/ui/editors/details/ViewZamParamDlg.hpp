#pragma once
// The expert systems a measurement can serve: the named slots as in TViewProgDlg and, for the slot chosen
// in the list, its requirements against the measurement's parameters row by row ("Да" in green, "Нет" in
// red) with the verdict for the whole measurement; the file's path and "В Архив".

#include <QDialog>

#include "ui/editors/details/PackToArchive.hpp"

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace velmar::archive {
class TZamerDBLevel;
}

namespace velmar::ui {

class TViewZamParamDlg final : public QDialog {
    Q_OBJECT

  public:
    TViewZamParamDlg(archive::TZamerDBLevel& measurement, common::UiPort& ui, QWidget* parent = nullptr,
                     ChoosePackFile choose = AskPackFile);

    QListWidget* ProgCheckListBox() const noexcept { return list_; }
    QTableWidget* ParamGrid() const noexcept { return grid_; }
    QLabel* TotalLabel() const noexcept { return total_; }
    QPlainTextEdit* MemoPath() const noexcept { return path_; }
    QPushButton* ToArchiveButton() const noexcept { return pack_; }

    // Fills the rows for slot `slot`.
    void ShowSlot(int slot);

  private:
    archive::TZamerDBLevel& measurement_;
    QListWidget* list_ = nullptr;
    QTableWidget* grid_ = nullptr;
    QLabel* total_ = nullptr;
    QPlainTextEdit* path_ = nullptr;
    QPushButton* pack_ = nullptr;
};

}  // namespace velmar::ui
