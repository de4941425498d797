#pragma once
// The parameters of the spectrum of a part of the signal: the time range (preset from the active window's
// cursors) and the frequency grid (preset from MAIN.INI, where OK remembers it).

#include <QDialog>

#include "archive/node/TransformParams.hpp"

class QDoubleSpinBox;

namespace velmar::ui {

class IFrame;

class TInputFreqDlg final : public QDialog {
    Q_OBJECT

  public:
    // On OK the five values go into `record`.
    TInputFreqDlg(IFrame& frame, archive::TransformParams& record, QWidget* parent = nullptr);

    QDoubleSpinBox* BeginTime() const noexcept { return beginTime_; }
    QDoubleSpinBox* EndTime() const noexcept { return endTime_; }
    QDoubleSpinBox* LowFrequency() const noexcept { return lowFreq_; }
    QDoubleSpinBox* HighFrequency() const noexcept { return highFreq_; }
    QDoubleSpinBox* FrequencyStep() const noexcept { return stepFreq_; }

    void accept() override;

  private:
    IFrame& frame_;
    archive::TransformParams& record_;
    QDoubleSpinBox* beginTime_ = nullptr;
    QDoubleSpinBox* endTime_ = nullptr;
    QDoubleSpinBox* lowFreq_ = nullptr;
    QDoubleSpinBox* highFreq_ = nullptr;
    QDoubleSpinBox* stepFreq_ = nullptr;
};

}  // namespace velmar::ui
