#pragma once
// The run-up window: the curve choice ("Ампл 1" … "СКЗ", "Развернуть") above one TChildRazgon per channel.
// Opened on a record of the archive it shows it; given curves computed in the program it also saves them as
// a new record of the machine. The choice is kept in MAIN.INI [RazgonVibeg].

#include <QDialog>

#include <array>
#include <filesystem>
#include <vector>

#include "ui/history/runup/RazgonModel.hpp"

class QCheckBox;
class QPushButton;
class QVBoxLayout;

namespace velmar::archive {
class TDBLevel;
class TAgregatDBLevel;
}  // namespace velmar::archive

namespace velmar::common {
class UiPort;
}

namespace velmar::ui {

class TChildRazgon;

class TFormRazgonVibeg : public QDialog {
    Q_OBJECT
  public:
    // `mainIni` holds the curve choice (none: defaults, nothing written).
    TFormRazgonVibeg(common::UiPort& ui, std::filesystem::path mainIni, QWidget* parent = nullptr);
    ~TFormRazgonVibeg() override;

    // Reads the record of `node` (a run-up node below a machine). False, after telling the user why, when
    // there is nothing to show.
    bool OpenRecord(archive::TDBLevel& node);
    // Curves computed for `machine`, not yet saved: the window offers "Сохранить".
    bool ShowComputed(archive::TAgregatDBLevel& machine, archive::RazgonRecord record);
    // Writes the curves as a new record of the machine and adds its node. False (after a message) when it
    // cannot.
    bool SaveRecord();
    // Whether SaveRecord added a record to the machine: whoever shows the machine's children refreshes them.
    bool Saved() const noexcept { return saved_; }

    const RazgonModel& Model() const noexcept { return model_; }
    const std::vector<TChildRazgon*>& Children() const noexcept { return children_; }
    QCheckBox* CurveBox(int k) const { return boxes_[static_cast<std::size_t>(k)]; }
    QCheckBox* UnwrapBox() const { return unwrap_; }
    QPushButton* SaveButton() const { return save_; }
    // Writes the curve choice to MAIN.INI (also done on close).
    void StoreSettings();

  protected:
    void done(int result) override;

  private:
    void BuildChildren(archive::TAgregatDBLevel* machine);
    void SettingsChanged();

    common::UiPort& ui_;
    std::filesystem::path mainIni_;
    RazgonModel model_;
    archive::TAgregatDBLevel* machine_ = nullptr;
    std::array<QCheckBox*, archive::kRazgonCurveCount> boxes_{};
    QCheckBox* unwrap_ = nullptr;
    QPushButton* save_ = nullptr;
    QVBoxLayout* channels_ = nullptr;
    std::vector<TChildRazgon*> children_;
    bool stored_ = false;
    bool saved_ = false;
};

}  // namespace velmar::ui
