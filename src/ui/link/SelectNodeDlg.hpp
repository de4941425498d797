#pragma once
// The read-count dialog of the import window: read only the chosen object, or it and the objects that
// follow it, up to a count. The choice and the count are kept in LINK.INI for the next time.

#include <filesystem>

#include <QDialog>

#include "link/LinkTexts.hpp"

class QRadioButton;
class QSpinBox;

namespace velmar::ui {

class TSelectNodeDlg final : public QDialog {
    Q_OBJECT

  public:
    TSelectNodeDlg(const link::LinkTexts& texts, int maximum, QWidget* parent = nullptr);

    QRadioButton* ReadSelected() const { return one_; }
    QRadioButton* ReadFromCurrent() const { return many_; }
    QSpinBox* CountEdit() const { return count_; }

    void Load(const std::filesystem::path& iniFile);
    void Save(const std::filesystem::path& iniFile) const;
    // 1 for the first choice, else the count (at least 1).
    int Count() const;

  private:
    QRadioButton* one_ = nullptr;
    QRadioButton* many_ = nullptr;
    QSpinBox* count_ = nullptr;
};

// Asks how many objects to read from the selected one: 1 confirmed (`count` holds the choice), 0 cancelled,
// -66 when the INI file is missing. `count` comes in as the most there are.
int SelectReadCount(const std::filesystem::path& iniFile, const link::LinkTexts& texts, int& count,
                    QWidget* parent);

}  // namespace velmar::ui
