/*
 * A modal dialog that edits how spectral amplitudes are shown for each of three quantities,
 * starting from a copy of the given view settings. The constructor builds one group box per
 * quantity with three exclusive radio buttons whose ids are the modes 0 to 2, and checks the
 * stored mode. Result copies the kept settings and overwrites only the three mode fields from the
 * checked ids, so it is read after the dialog returns.
 */
#include "ui/kit/FormSpectrMode.hpp"

#include <algorithm>

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "ui/kit/text/QtText.hpp"
#include "ui/kit/text/TextIds.hpp"

namespace velmar::ui {

namespace {

// The order must match groups_ and the modes array below: index 0 is acceleration, 1 velocity, 2
// displacement.
constexpr std::array<std::uint32_t, 3> kQuantities = {
    common::kQuantityAcceleration, common::kQuantityVelocity, common::kQuantityDisplacement};

}  // namespace

TFormSpectrMode::TFormSpectrMode(const common::ViewSettings& view, QWidget* parent)
    : QDialog(parent), view_(view) {
    setObjectName(QStringLiteral("FormSpectrMode"));
    setWindowTitle(Text(text::kAmplitudeModeCaption));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout();
    // spectrViewModeA goes with acceleration, spectrViewMode with velocity and spectrViewModeS
    // with displacement.
    const std::array<int, 3> modes = {view.spectrViewModeA, view.spectrViewMode, view.spectrViewModeS};
    for (std::size_t i = 0; i < groups_.size(); ++i) {
        auto* box = new QGroupBox(QStr(common::QuantityName(kQuantities[i])), this);
        auto* boxLayout = new QVBoxLayout(box);
        groups_[i] = new QButtonGroup(this);
        for (int mode = 0; mode < 3; ++mode) {
            // The three mode texts are consecutive ids starting at kAmplitudeModeRms, and each
            // button's id equals its mode, so checkedId reads the mode back directly.
            auto* radio = new QRadioButton(Text(text::kAmplitudeModeRms + mode), box);
            groups_[i]->addButton(radio, mode);
            boxLayout->addWidget(radio);
        }
        // A value the file should not hold shows as the amplitude, the default.
        const int preset = modes[i] >= 0 && modes[i] <= 2 ? modes[i] : 1;
        groups_[i]->button(preset)->setChecked(true);
        row->addWidget(box);
    }
    layout->addLayout(row);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(Text(text::kOk), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(Text(text::kCancel), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

common::ViewSettings TFormSpectrMode::Result() const {
    common::ViewSettings result = view_;
    // checkedId is -1 when no button is checked; std::max turns that into mode 0.
    result.spectrViewModeA = std::max(groups_[0]->checkedId(), 0);
    result.spectrViewMode = std::max(groups_[1]->checkedId(), 0);
    result.spectrViewModeS = std::max(groups_[2]->checkedId(), 0);
    return result;
}

}  // namespace velmar::ui
