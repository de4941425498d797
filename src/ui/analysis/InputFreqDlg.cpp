/*
 * A dialog for the parameters of a part spectrum. It offers a time range taken from the active
 * window's range and a frequency grid of low, high and step, read from MAIN.INI. accept refuses an
 * empty time range or frequency range, then writes all five values into the caller's record. It
 * stores the three frequencies back to MAIN.INI, so they are offered again next time.
 */
#include "ui/analysis/InputFreqDlg.hpp"

#include <algorithm>

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/UiPort.hpp"
#include "ui/analysis/model/AnalysisSettings.hpp"
#include "ui/frame/FrameRegistry.hpp"
#include "ui/kit/text/QtText.hpp"

namespace velmar::ui {
namespace {

// The range is set before the value, so a value outside the range is clamped into it by
// QDoubleSpinBox.
QDoubleSpinBox* SpinBox(QWidget* parent, const char* name, int decimals, double step, double low, double high,
                        double value) {
    auto* box = new QDoubleSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setDecimals(decimals);
    box->setSingleStep(step);
    box->setRange(low, high);
    box->setValue(value);
    box->setMinimumWidth(120);
    return box;
}

}  // namespace

TInputFreqDlg::TInputFreqDlg(IFrame& frame, archive::TransformParams& record, QWidget* parent)
    : QDialog(parent), frame_(frame), record_(record) {
    setObjectName(QStringLiteral("InputFreqDlg"));
    setWindowTitle(Text(text::kPartCaption));
    const PartSpectrumDefaults defaults = ReadPartSpectrumDefaults(frame.MainIni());
    // The two ends may come in either order. With min/max, ends of 2.5 and 1.0 give begin 1.0 and
    // end 2.5.
    const auto [a, b] = frame.ActiveTimeRange();
    // Times have no natural bounds; these only keep the spin boxes finite.
    constexpr double kTimeLimit = 1e9;

    auto* grid = new QGridLayout();
    int row = 0;
    const auto add = [&](int label, QDoubleSpinBox* box, int unit) {
        grid->addWidget(new QLabel(Text(label), this), row, 0);
        grid->addWidget(box, row, 1);
        grid->addWidget(new QLabel(Text(unit), this), row, 2);
        ++row;
    };
    beginTime_ = SpinBox(this, "BeginTime", 5, 0.1, -kTimeLimit, kTimeLimit, std::min(a, b));
    endTime_ = SpinBox(this, "EndTime", 5, 0.1, -kTimeLimit, kTimeLimit, std::max(a, b));
    // Both frequency bounds share the range 0 to kMaxPartFrequency. The step has its own minimum
    // and maximum.
    lowFreq_ = SpinBox(this, "BeginFreq", 3, 10, 0, kMaxPartFrequency, defaults.beginFreq);
    highFreq_ = SpinBox(this, "EndFreq", 3, 10, 0, kMaxPartFrequency, defaults.endFreq);
    stepFreq_ = SpinBox(this, "StepFreq", 3, 10, kMinFrequencyStep, kMaxFrequencyStep, defaults.stepFreq);
    add(text::kPartBeginTime, beginTime_, text::kSeconds);
    add(text::kPartEndTime, endTime_, text::kSeconds);
    add(text::kPartLowFreq, lowFreq_, text::kHertz);
    add(text::kPartHighFreq, highFreq_, text::kHertz);
    add(text::kPartFreqStep, stepFreq_, text::kHertz);

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(Text(text::kOk), QDialogButtonBox::AcceptRole)
        ->setObjectName(QStringLiteral("OkButton"));
    buttons->addButton(Text(text::kCancel), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("CancelButton"));
    QPushButton* help = buttons->addButton(Text(text::kHelp), QDialogButtonBox::HelpRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Help is opened from the frame and leaves the dialog open.
    connect(help, &QPushButton::clicked, this, [this] { frame_.OpenHelp(false); });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);
}

void TInputFreqDlg::accept() {
    // An empty time range or frequency grid gives no spectrum; the user corrects it here instead.
    if (!(beginTime_->value() < endTime_->value()) || !(lowFreq_->value() < highFreq_->value())) {
        frame_.Ui().MessageDialog(UiText(text::kBadPartRange), common::DialogType::Error, common::kButtonOk);
        return;
    }
    // The record is written only after validation, so a refused OK leaves the caller's record
    // untouched.
    record_.BeginTime = beginTime_->value();
    record_.EndTime = endTime_->value();
    record_.BeginFreq = lowFreq_->value();
    record_.EndFreq = highFreq_->value();
    record_.StepFreq = stepFreq_->value();
    // Only the frequency grid is remembered. The times come from the active window each time.
    const PartSpectrumDefaults values{record_.BeginFreq, record_.EndFreq, record_.StepFreq};
    frame_.UpdateMainIni([&values](common::IniFile& ini) { WritePartSpectrumDefaults(ini, values); });
    QDialog::accept();
}

}  // namespace velmar::ui
