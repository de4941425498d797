/*
 * Builds the sound settings dialog from two sliders and a check box and reads their state back as
 * a SoundSettings; WriteSoundSettings stores such settings in the [Sound] section and flushes the
 * file. Slider positions are the stored indexes themselves: volume and speed run from 0 to one
 * less than kVolumeCount and kSpeedCount. The dialog only reports the settings through Settings;
 * saving them is done by WriteSoundSettings.
 */
#include "ui/playback/FormSetupSound.hpp"

#include <algorithm>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include "common/io/IniFile.hpp"
#include "ui/kit/text/UiText.hpp"
#include "ui/playback/PlaybackFeeder.hpp"

namespace velmar::ui::playback {

namespace {

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// A horizontal slider with one mark label under each position.
QSlider* AddSlider(QVBoxLayout* layout, QWidget* parent, int captionId, int marksId, int positions, int value,
                   const char* name) {
    layout->addWidget(new QLabel(Q(UiText(captionId)), parent));
    auto* slider = new QSlider(Qt::Horizontal, parent);
    slider->setObjectName(QString::fromLatin1(name));
    // Positions are the indexes 0 to positions - 1; a page step of one and a tick at every
    // position keep the slider on whole steps.
    slider->setRange(0, positions - 1);
    slider->setPageStep(1);
    slider->setTickPosition(QSlider::TicksBelow);
    slider->setTickInterval(1);
    // A stored value outside the range is moved to the nearest end rather than refused.
    slider->setValue(std::clamp(value, 0, positions - 1));
    layout->addWidget(slider);
    auto* marks = new QGridLayout;
    // The mark texts come as one string split at '|', one label per grid column; the first is
    // left-aligned, the last right-aligned and the rest centred, and they line up with the ticks
    // when their count equals `positions`.
    const QStringList texts = Q(UiText(marksId)).split(QLatin1Char('|'));
    for (int i = 0; i < texts.size(); ++i) {
        auto* label = new QLabel(texts[i], parent);
        label->setAlignment(i == 0                  ? Qt::AlignLeft
                            : i == texts.size() - 1 ? Qt::AlignRight
                                                    : Qt::AlignHCenter);
        marks->addWidget(label, 0, i);
    }
    layout->addLayout(marks);
    return slider;
}

}  // namespace

void WriteSoundSettings(common::IniFile& mainIni, const SoundSettings& sound) {
    mainIni.WriteInteger("Sound", "SoundScale", sound.scale);
    // Any nonzero loop value is stored as 1.
    mainIni.WriteInteger("Sound", "SoundLoop", sound.loop != 0 ? 1 : 0);
    mainIni.WriteInteger("Sound", "SoundVolume", sound.volume);
    mainIni.UpdateFile();
}

TFormSetupSound::TFormSetupSound(const SoundSettings& current, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FormSetupSound"));
    setWindowTitle(Q(UiText(text::kSoundSettings)));
    auto* layout = new QVBoxLayout(this);
    volume_ = AddSlider(layout, this, text::kSoundVolume, text::kVolumeMarks, kVolumeCount, current.volume,
                        "TrackBarVolume");
    // The speed slider shows and returns `scale`, the index into the playback speeds.
    speed_ = AddSlider(layout, this, text::kSoundSpeed, text::kSpeedMarks, kSpeedCount, current.scale,
                       "TrackBarSpeed");
    loop_ = new QCheckBox(Q(UiText(text::kSoundRepeat)), this);
    loop_->setObjectName(QStringLiteral("CheckBoxLoop"));
    loop_->setChecked(current.loop != 0);
    layout->addWidget(loop_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(Q(UiText(text::kOk)));
    buttons->button(QDialogButtonBox::Cancel)->setText(Q(UiText(text::kCancel)));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    setMinimumWidth(360);
}

SoundSettings TFormSetupSound::Settings() const {
    SoundSettings s;
    s.volume = volume_->value();
    s.scale = speed_->value();
    // Loop comes back as 1 or 0, the same values WriteSoundSettings stores.
    s.loop = loop_->isChecked() ? 1 : 0;
    return s;
}

}  // namespace velmar::ui::playback
