#pragma once
// The band of the envelope filter: width and start frequency from the instruments' fixed table, the end
// shown. Only OK is offered (Esc is OK too): an envelope spectrum is always taken with some band.

#include <QDialog>

#include "archive/node/TransformParams.hpp"

class QComboBox;
class QLineEdit;

namespace velmar::ui {

class IFrame;

class TOgibDlg final : public QDialog {
    Q_OBJECT

  public:
    // On OK the band goes into `record`, with the method, averaging and maximum frequency of MAIN.INI.
    TOgibDlg(IFrame& frame, archive::TransformParams& record, QWidget* parent = nullptr);

    QComboBox* WidthList() const noexcept { return width_; }
    QComboBox* StartList() const noexcept { return start_; }
    QLineEdit* EndField() const noexcept { return end_; }

    void accept() override;
    void reject() override { accept(); }

  private:
    void FillStarts();
    void ShowEnd();

    IFrame& frame_;
    archive::TransformParams& record_;
    // The remembered start: every width offers it again when its list has it.
    double minFreq_ = 0;
    QComboBox* width_ = nullptr;
    QComboBox* start_ = nullptr;
    QLineEdit* end_ = nullptr;
};

}  // namespace velmar::ui
