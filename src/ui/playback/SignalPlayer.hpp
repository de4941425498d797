#pragma once
// The sound output of a signal window: a QAudioSink (16-bit mono PCM at 8,000 samples per second, 500 ms of
// buffer) pulling from a device that serves the feeder's 4,000-sample blocks. It runs on the window's thread:
// the sink pulls from its own timer there, so the window's data and cursor are touched by one thread only.
//
// Without an audio output the user is told so at once, and nothing waits for a device that is not there.

#include <functional>
#include <memory>
#include <optional>

#include <QAudioDevice>
#include <QIODevice>
#include <QObject>

#include "ui/kit/FrameSettings.hpp"
#include "ui/playback/PlaybackFeeder.hpp"
#include "ui/signal/SignalWindow.hpp"

class QAudioSink;

namespace velmar::ui::playback {

// The sound settings the player reads: speed and looping at every block, volume at every start. Shared by
// every window's player and the settings dialog.
struct SoundSettingsStore {
    std::optional<SoundSettings> settings;

    const SoundSettings& Get(const ISignalWindowHost& host) {
        if (!settings) {
            settings = host.Settings().sound;
        }
        return *settings;
    }
};

// The byte stream the sink pulls: the feeder's blocks for one window, the cursor moved once per block.
class PcmPullDevice final : public QIODevice {
    Q_OBJECT

  public:
    PcmPullDevice(ISignalPlaybackSource& source, std::function<SoundSettings()> settings,
                  QObject* parent = nullptr);

    // False (and nothing started) when the window's samples cannot be played; `refusal` says why.
    bool Begin(PlaybackRefusal* refusal = nullptr);
    bool Ended() const { return stream_.Ended(); }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override;

  protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

  private:
    std::size_t FillBlock(std::span<std::int16_t> out);

    ISignalPlaybackSource& source_;
    std::function<SoundSettings()> settings_;
    PlaybackFeeder feeder_;
    BlockedPcmStream stream_;
};

class SignalPlayer final : public QObject, public ISignalPlayer {
    Q_OBJECT

  public:
    // `output`: the device to play on; none takes the system's default output when there is one.
    SignalPlayer(ISignalPlaybackSource& source, ISignalWindowHost& host,
                 std::shared_ptr<SoundSettingsStore> store,
                 std::optional<QAudioDevice> output = std::nullopt);
    ~SignalPlayer() override;

    void Start() override;
    void Stop() override;
    bool Playing() const override;

  private:
    void Tell(int textId, const QString& detail = {});

    ISignalPlaybackSource& source_;
    ISignalWindowHost& host_;
    std::shared_ptr<SoundSettingsStore> store_;
    std::optional<QAudioDevice> output_;
    PcmPullDevice device_;
    QAudioSink* sink_ = nullptr;
};

}  // namespace velmar::ui::playback
