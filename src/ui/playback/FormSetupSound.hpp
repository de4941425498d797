#pragma once
// The sound settings dialog: volume (five steps), playback speed (seven steps) and looping. OK keeps the
// three settings and writes them to MAIN.INI [Sound]; cancel changes nothing.

#include <QDialog>

#include "ui/kit/FrameSettings.hpp"

class QCheckBox;
class QSlider;

namespace velmar::common {
class IniFile;
}

namespace velmar::ui::playback {

// Writes SoundScale, SoundLoop (1 or 0) and SoundVolume to [Sound] and flushes the file.
void WriteSoundSettings(common::IniFile& mainIni, const SoundSettings& sound);

class TFormSetupSound final : public QDialog {
    Q_OBJECT

  public:
    explicit TFormSetupSound(const SoundSettings& current, QWidget* parent = nullptr);

    // The settings as the controls stand.
    SoundSettings Settings() const;

    QSlider* VolumeSlider() const { return volume_; }
    QSlider* SpeedSlider() const { return speed_; }
    QCheckBox* LoopCheck() const { return loop_; }

  private:
    QSlider* volume_ = nullptr;
    QSlider* speed_ = nullptr;
    QCheckBox* loop_ = nullptr;
};

}  // namespace velmar::ui::playback
