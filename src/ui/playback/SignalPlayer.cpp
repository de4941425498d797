/*
 * Plays a signal window's visible samples through a Qt audio sink. SignalPlayer::Start checks the
 * samples through PcmPullDevice::Begin, creates the sink once and starts it pulling from the
 * device. Each read goes through BlockedPcmStream, whose block source, FillBlock, fetches the
 * window's samples again, has the feeder fill one block and moves the window's cursor. Settings
 * come from the shared store: speed and looping for every block, volume at every start.
 */
#include "ui/playback/SignalPlayer.hpp"

#include <algorithm>

#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>

#include "common/StringTable.hpp"
#include "common/UiPort.hpp"
#include "ui/kit/text/TextIds.hpp"
#include "ui/kit/text/UiText.hpp"

namespace velmar::ui::playback {

namespace {

PlaybackView ViewOf(const SignalSamples& s) {
    return {s.values, s.step, s.peak, s.first, s.last};
}

QAudioFormat PcmFormat() {
    QAudioFormat format;
    format.setSampleRate(kSampleRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    return format;
}

}  // namespace

PcmPullDevice::PcmPullDevice(ISignalPlaybackSource& source, std::function<SoundSettings()> settings,
                             QObject* parent)
    : QIODevice(parent),
      source_(source),
      settings_(std::move(settings)),
      stream_([this](std::span<std::int16_t> out) { return FillBlock(out); }) {}

// The speed index (the settings' scale) takes part in the check, because a fast speed can make the
// step too short to play.
bool PcmPullDevice::Begin(PlaybackRefusal* refusal) {
    SignalSamples samples;
    PlaybackRefusal why = PlaybackRefusal::kNoData;
    if (source_.PlaybackSamples(samples)) {
        why = CheckPlayable(ViewOf(samples), settings_().scale);
    }
    if (refusal != nullptr) {
        *refusal = why;
    }
    if (why != PlaybackRefusal::kNone) {
        return false;
    }
    feeder_.Start(ViewOf(samples));
    // Drops bytes left over from an earlier playback, so a restart begins at the first visible
    // point.
    stream_.Reset();
    if (!isOpen()) {
        // Unbuffered: a buffered device would read blocks ahead of the sink, and the cursor with them.
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    return true;
}

// Samples are fetched anew for every block, so a zoom while playing changes the next block; 0 from
// here ends the stream.
std::size_t PcmPullDevice::FillBlock(std::span<std::int16_t> out) {
    SignalSamples samples;
    if (!source_.PlaybackSamples(samples)) {
        return 0;
    }
    const SoundSettings s = settings_();
    const FillResult r = feeder_.Fill(ViewOf(samples), s.scale, s.loop != 0, out);
    // The cursor moves only when samples were written, so the end of the playback leaves it at the
    // start of the last block.
    if (r.samples > 0) {
        source_.MovePlaybackCursor(r.cursor);
    }
    return r.samples;
}

qint64 PcmPullDevice::bytesAvailable() const {
    // While the stream lasts, one whole block (4,000 samples times 2 bytes, 8,000 bytes) is
    // announced beyond what is buffered, so the sink keeps pulling.
    return (stream_.Ended() ? 0 : static_cast<qint64>(kBlockSamples * 2)) + QIODevice::bytesAvailable();
}

qint64 PcmPullDevice::readData(char* data, qint64 maxSize) {
    if (maxSize <= 0) {
        return 0;
    }
    return static_cast<qint64>(stream_.Read(std::span<char>(data, static_cast<std::size_t>(maxSize))));
}

SignalPlayer::SignalPlayer(ISignalPlaybackSource& source, ISignalWindowHost& host,
                           std::shared_ptr<SoundSettingsStore> store, std::optional<QAudioDevice> output)
    : source_(source),
      host_(host),
      store_(std::move(store)),
      output_(std::move(output)),
      device_(
          source, [this] { return store_->Get(host_); }, this) {}

SignalPlayer::~SignalPlayer() {
    // The sink is a child of this object and is deleted only after device_ is destroyed, so it is
    // stopped first.
    if (sink_ != nullptr) {
        sink_->stop();
    }
}

void SignalPlayer::Tell(int textId, const QString& detail) {
    const std::string text = detail.isEmpty() ? UiText(textId) : UiFormat(textId, {detail.toStdString()});
    host_.Ui().MessageDialog(text, common::DialogType::Warning, common::kButtonOk);
}

void SignalPlayer::Start() {
    Stop();
    // The samples first: a window with nothing to play says so whatever the sound system.
    PlaybackRefusal refusal = PlaybackRefusal::kNone;
    if (!device_.Begin(&refusal)) {
        // A window with nothing to play stays silent; only a step problem is reported.
        if (refusal == PlaybackRefusal::kBadStep || refusal == PlaybackRefusal::kStepTooShort) {
            Tell(text::kCannotPlayStep);
        }
        return;
    }
    if (sink_ == nullptr) {
        const QAudioDevice device = output_ ? *output_ : QMediaDevices::defaultAudioOutput();
        if (device.isNull()) {
            Tell(text::kNoSoundOutput);
            return;
        }
        if (!device.isFormatSupported(PcmFormat())) {
            Tell(text::kSoundFormatRefused, device.description());
            return;
        }
        sink_ = new QAudioSink(device, PcmFormat(), this);
        // One block of buffer: 8,000 bytes, 500 ms of 16-bit mono at 8,000 samples per second.
        sink_->setBufferSize(static_cast<qsizetype>(kBlockSamples * 2));
        connect(sink_, &QAudioSink::stateChanged, this, [this](QAudio::State state) {
            // The stream ran out: the playback has ended by itself.
            if (state == QAudio::IdleState && device_.Ended()) {
                sink_->stop();
            }
        });
    }
    // A volume index outside 0 to 4 leaves the sink's previous volume.
    if (const auto volume = VolumeOf(store_->Get(host_).volume)) {
        sink_->setVolume(*volume);
    }
    sink_->start(&device_);
    if (sink_->error() != QAudio::NoError) {
        sink_->stop();
        Tell(text::kSoundOutputFailed, QString::number(static_cast<int>(sink_->error())));
    }
}

void SignalPlayer::Stop() {
    if (sink_ != nullptr && sink_->state() != QAudio::StoppedState) {
        sink_->stop();
    }
}

bool SignalPlayer::Playing() const {
    // An idle sink that was not stopped still counts as playing.
    return sink_ != nullptr && (sink_->state() == QAudio::ActiveState || sink_->state() == QAudio::IdleState);
}

}  // namespace velmar::ui::playback
