#pragma once
// The power in frequency bands: standard bands of a chosen width or up to 15 bands of the user's own.
// "Расчет" computes the band values of the active window's data and shows one value per band without
// touching the window; "Просмотр" computes and closes, so that the window shows the bands. The user's
// bands are remembered in MAIN.INI [PowBand] after every calculation.

#include <QDialog>

#include "archive/node/TransformParams.hpp"
#include "ui/analysis/model/PowerBandModel.hpp"

class QButtonGroup;
class QComboBox;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace velmar::archive {
class TDBLevel;
}

namespace velmar::ui {

class IFrame;

class TPowerBandDlg final : public QDialog {
    Q_OBJECT

  public:
    // `record` names the target (kind and quantity); the bands come from MAIN.INI. Without a source
    // "&Расчет" is disabled. Values of MAIN.INI it cannot take are reported at once.
    TPowerBandDlg(IFrame& frame, const archive::TransformParams& record, archive::TDBLevel* source,
                  QWidget* parent = nullptr);

    // The record of the last calculation: what the window is to show after "Просмотр".
    const archive::TransformParams& Record() const noexcept { return record_; }
    int Mode() const noexcept { return mode_; }
    // Column 0 numbers, 1 and 2 the edges, 3 the values; the headings are the table's own.
    QTableWidget* Grid() const noexcept { return grid_; }
    QComboBox* WidthList() const noexcept { return width_; }
    QRadioButton* StandardButton() const noexcept { return standard_; }
    QRadioButton* UserButton() const noexcept { return user_; }
    QPushButton* CalculateButton() const noexcept { return calculate_; }
    QPushButton* PreviewButton() const noexcept { return preview_; }
    QPushButton* ClearButton() const noexcept { return clear_; }

    // Takes the bands, checks them, computes and shows the values (when there is a source), and remembers
    // the user's bands. False when the band list was refused (nothing computed).
    bool Calculate();
    void Preview();
    void ClearBands();
    void SetMode(int mode);

  private:
    void CopyGridToTexts();
    void ShowTexts(const BandTexts& texts);
    void ClearValues();
    bool Convert(const std::vector<BandEntry>& bands);
    void Remember();
    void Message(const std::string& text);

    IFrame& frame_;
    archive::TransformParams record_;
    archive::TDBLevel* source_ = nullptr;
    BandTexts texts_;
    int mode_ = kBandModeStandard;
    bool busy_ = false;
    QTableWidget* grid_ = nullptr;
    QComboBox* width_ = nullptr;
    QButtonGroup* modes_ = nullptr;
    QRadioButton* standard_ = nullptr;
    QRadioButton* user_ = nullptr;
    QPushButton* preview_ = nullptr;
    QPushButton* calculate_ = nullptr;
    QPushButton* clear_ = nullptr;
};

}  // namespace velmar::ui
