#pragma once
// The expert systems a node serves: every named slot of the installation, checked when it is in the node's
// program set (the marks only show; they cannot be changed here), the node's path, and "В Архив".

#include <QDialog>

#include "ui/editors/details/PackToArchive.hpp"

class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace velmar::archive {
class TDBLevel;
}

namespace velmar::ui {

// Fills `list` with the named slots of the node's installation, checked by its program set; each item's
// data is its slot number.
void FillExpertSystems(QListWidget& list, const archive::TDBLevel& node);

class TViewProgDlg final : public QDialog {
    Q_OBJECT

  public:
    TViewProgDlg(archive::TDBLevel& node, common::UiPort& ui, QWidget* parent = nullptr,
                 ChoosePackFile choose = AskPackFile);

    QListWidget* ProgCheckListBox() const noexcept { return list_; }
    QPlainTextEdit* MemoPath() const noexcept { return path_; }
    QPushButton* ToArchiveButton() const noexcept { return pack_; }

  private:
    QListWidget* list_ = nullptr;
    QPlainTextEdit* path_ = nullptr;
    QPushButton* pack_ = nullptr;
};

}  // namespace velmar::ui
