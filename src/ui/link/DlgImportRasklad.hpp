#pragma once
// The distribution dialog: the blocks read from an instrument on the left, the channels of one machine on
// the right. The user moves blocks onto channels (">", ">>", "<", "<<", double-click, space), may choose
// another machine, and "Запись" asks for the technological parameters and writes one measurement file.
// The dialog shows a DistributionModel and decides nothing itself: a write that fails says so and leaves
// every block where it was.

#include <functional>

#include <QDialog>

#include "import/distribution/Distribution.hpp"

class QListWidget;
class QPushButton;
class QTableWidget;

namespace velmar::archive {
class TAgregatDBLevel;
}
namespace velmar::common {
class UiPort;
}

namespace velmar::ui {

struct RaskladSetup {
    common::UiPort* ui = nullptr;
    // The machine picker behind "Выбрать агрегат": the chosen machine, or none.
    std::function<archive::TAgregatDBLevel*(archive::TAgregatDBLevel* current)> chooseMachine;
};

class TDlgImportRasklad final : public QDialog {
    Q_OBJECT

  public:
    TDlgImportRasklad(import::DistributionModel& model, RaskladSetup setup, QWidget* parent = nullptr);

    QListWidget* SrcList() const { return src_; }
    QTableWidget* DstList() const { return dst_; }
    QPushButton* BtnInclude() const { return include_; }
    QPushButton* BtnIncludeAll() const { return includeAll_; }
    QPushButton* BtnExclude() const { return exclude_; }
    QPushButton* BtnExcludeAll() const { return excludeAll_; }
    QPushButton* BtnWrite() const { return write_; }
    QPushButton* BtnMachine() const { return machine_; }
    import::DistributionModel& Model() { return model_;
}
// The file the last confirmation wrote.
const import::WriteResult&
LastWrite() const {
    return lastWrite_;
}

void SetMachine(archive::TAgregatDBLevel* machine);
// Shows the model again; the channel table at `row`.
void Refresh(int row = -1);

void IncludeClick();
void IncludeAllClick();
void ExcludeClick();
void ExcludeAllClick();
void ChooseMachineClick();
void Confirm();

private:
void UpdateButtons();
bool eventFilter(QObject* watched, QEvent* event) override;

import::DistributionModel& model_;
RaskladSetup setup_;
import::WriteResult lastWrite_;
QListWidget* src_ = nullptr;
QTableWidget* dst_ = nullptr;
QPushButton* include_ = nullptr;
QPushButton* includeAll_ = nullptr;
QPushButton* exclude_ = nullptr;
QPushButton* excludeAll_ = nullptr;
QPushButton* write_ = nullptr;
QPushButton* cancel_ = nullptr;
QPushButton* machine_ = nullptr;
};  // namespace velmar::ui

}  // namespace velmar::ui
