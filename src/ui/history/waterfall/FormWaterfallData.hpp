#pragma once
// "Подготовка сигналов для каскада": check lists of the machine's measurements, points (or named channels)
// and directions, and the waterfall list built from them. "Каскад" (OK) hands the list to the waterfall.

#include <QDialog>

#include <functional>

#include "ui/history/waterfall/WaterfallSelection.hpp"

class QListWidget;
class QPushButton;

namespace velmar::ui {

class TFormWaterfallData : public QDialog {
    Q_OBJECT
  public:
    using MachineChooser = std::function<archive::TAgregatDBLevel*()>;

    TFormWaterfallData(MachineChooser chooser, QWidget* parent = nullptr);

    // Loads the machine's lists; false when it has no measurement.
    bool LoadMachine(archive::TAgregatDBLevel& machine);
    WaterfallSelection& Selection() noexcept { return selection_; }

    QListWidget* MeasurementList() const { return measurements_; }
    QListWidget* PointList() const { return points_; }
    QListWidget* DirectionList() const { return directions_; }
    QListWidget* WaterfallList() const { return list_; }
    QPushButton* AddButton() const { return add_; }
    QPushButton* RemoveButton() const { return remove_; }
    QPushButton* RemoveAllButton() const { return removeAll_; }

    // The check marks of the lists into the selection, then "В каскад".
    void AddChecked();
    void RemoveSelected();
    void RefreshList(int select);

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void Fill(QListWidget* list, const std::vector<CheckLine>& lines);
    void Harvest(QListWidget* list, std::vector<CheckLine>& lines);
    void UpdateButtons();

    MachineChooser chooser_;
    WaterfallSelection selection_;
    QListWidget* measurements_ = nullptr;
    QListWidget* points_ = nullptr;
    QListWidget* directions_ = nullptr;
    QWidget* directionBox_ = nullptr;
    QListWidget* list_ = nullptr;
    QPushButton* add_ = nullptr;
    QPushButton* remove_ = nullptr;
    QPushButton* removeAll_ = nullptr;
};

}  // namespace velmar::ui
