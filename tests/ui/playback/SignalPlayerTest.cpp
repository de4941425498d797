// The player of a signal window: its pull device read as a sink would (into a file, the way a headless
// machine plays), the player without an audio output, the settings dialog, and Play in the real main window.

#include "ui/playback/SignalPlayer.hpp"

#include <gtest/gtest.h>

#include <QAudioDevice>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMdiSubWindow>
#include <QMediaDevices>
#include <QSlider>
#include <QTest>

#include "common/io/IniFile.hpp"
#include "ui/UiTestSupport.hpp"
#include "ui/frame/FrameButtons.hpp"
#include "ui/frame/MainFormAxs.hpp"
#include "ui/kit/text/UiText.hpp"
#include "ui/playback/FormSetupSound.hpp"
#include "ui/playback/PlaybackRegistration.hpp"
#include "ui/signal/FormChildAxs.hpp"

namespace velmar::ui::playback {
namespace {

// Stands in for a signal window's data: it hands out its values with its step and records, in
// order, every index the player moves the cursor to, so tests can check both what was played and
// when the cursor moved.
class FakeSource final : public ISignalPlaybackSource {
  public:
    std::vector<double> values;
    double step = 1.0 / 8000;
    std::vector<int> cursors;

    bool PlaybackSamples(SignalSamples& s) const override {
        // An empty series reports no samples, so the player has nothing to play.
        if (values.empty()) {
            return false;
        }
        s = {values, step, 1.0, 1, static_cast<int>(values.size())};
        return true;
    }
    void MovePlaybackCursor(int index) override { cursors.push_back(index); }
};

// A host that does nothing except expose settings and a scripted UI; whatever the player tells the
// user lands in ui.messages, which is what the tests inspect.
class FakeHost final : public ISignalWindowHost {
  public:
    FrameSettings settings;
    test::ScriptedUi ui;

    void SignalWindowChanged(ISignalWindow&) override {}
    bool HandleFrameKey(int, Qt::KeyboardModifiers) override { return false; }
    bool UpdatesHeld() const override { return false; }
    bool ColumnsHeld() const override { return false; }
    bool ShuttingDown() const override { return false; }
    const FrameSettings& Settings() const override { return settings; }
    common::UiPort& Ui() override { return ui; }
    std::vector<ISignalWindow*> SignalWindows() const override { return {}; }
    void ShiftViews(ISignalWindow&, double) override {}
};

// Drains the device the way a sink would: chunk sizes of 4096, 1, 999 and 16384 split samples
// across reads, yet the bytes must add up exactly, and the cursor moves expected at 1, 4001 and
// 8001 are 4000 points apart, one per block.
TEST(PcmPullDevice, PulledIntoAFile_wholeSignalInBlocksCursorOncePerBlock) {
    FakeSource source;
    source.values.assign(10001, 0.5);  // 10,000 points sound (the last one never does)
    SoundSettings sound;               // real time, no loop
    // The settings come through a lambda over the local variable, so the device sees any later
    // change to it.
    PcmPullDevice device(source, [&] { return sound; });
    ASSERT_TRUE(device.Begin());
    velmar::test::TempDir dir;
    QFile sink(QString::fromStdString((dir / "sound.pcm").string()));
    ASSERT_TRUE(sink.open(QIODevice::WriteOnly));
    const qint64 chunks[] = {4096, 1, 999, 16384};
    // The loop is capped at 100 reads so a device that never ends fails the test instead of
    // hanging it.
    for (int i = 0; i < 100; ++i) {
        const QByteArray bytes = device.read(chunks[i % 4]);
        // An empty read marks the end of the playback.
        if (bytes.isEmpty()) {
            break;
        }
        sink.write(bytes);
    }
    sink.close();
    EXPECT_TRUE(device.Ended());
    // Points 2 .. 10000 at one sample each.
    EXPECT_EQ(QFileInfo(sink).size(), 9999 * 2);
    EXPECT_EQ(source.cursors, (std::vector<int>{1, 4001, 8001}));
}

// The lambda captures sound by reference, so changing loop between reads must take effect at the
// device's next block.
TEST(PcmPullDevice, SettingsReadAtEveryBlock) {
    FakeSource source;
    source.values.assign(100, 1.0);
    SoundSettings sound;
    sound.loop = 1;
    PcmPullDevice device(source, [&] { return sound; });
    ASSERT_TRUE(device.Begin());
    // 100 points cannot fill 8000 bytes on their own; only repeating the signal can.
    EXPECT_EQ(device.read(8000).size(), 8000) << "looping fills the block";
    sound.loop = 0;
    QByteArray rest;
    // Ten reads leave the block in progress room to drain once looping is off.
    for (int i = 0; i < 10; ++i) {
        rest += device.read(8000);
    }
    EXPECT_LT(rest.size(), 8000) << "the loop switched off ends the playback within one block";
}

TEST(SignalPlayer, NoAudioOutput_toldAtOnceNothingPlays) {
    FakeSource source;
    source.values.assign(100, 1.0);
    FakeHost host;
    // A default-constructed QAudioDevice is null: the player has no output to open.
    SignalPlayer player(source, host, std::make_shared<SoundSettingsStore>(), QAudioDevice());
    QElapsedTimer clock;
    clock.start();
    player.Start();
    // The report must come at once, within 2 s, rather than after waiting on a device that is not
    // there.
    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_FALSE(player.Playing());
    ASSERT_EQ(host.ui.messages.size(), 1u);
    EXPECT_EQ(host.ui.messages[0].text, UiText(text::kNoSoundOutput));
    // Stop is called even though the playback never started.
    player.Stop();
}

// With both a zero step and no output device, the single message is the step one, so the step is
// checked first.
TEST(SignalPlayer, ZeroStep_refusedWithItsReason) {
    FakeSource source;
    source.values.assign(100, 1.0);
    source.step = 0;
    FakeHost host;
    SignalPlayer player(source, host, std::make_shared<SoundSettingsStore>(), QAudioDevice());
    player.Start();
    ASSERT_EQ(host.ui.messages.size(), 1u);
    EXPECT_EQ(host.ui.messages[0].text, UiText(text::kCannotPlayStep));
    EXPECT_FALSE(player.Playing());
}

TEST(FormSetupSound, OpensWithSettingsOkWritesSoundSection) {
    SoundSettings current;
    current.volume = 1;
    current.scale = 6;
    current.loop = 1;
    // The dialog is built from current, and the checks below show its controls start at those
    // values: volume up to 4, speed up to 6.
    TFormSetupSound dialog(current);
    EXPECT_EQ(dialog.VolumeSlider()->value(), 1);
    EXPECT_EQ(dialog.SpeedSlider()->value(), 6);
    EXPECT_EQ(dialog.VolumeSlider()->maximum(), 4);
    EXPECT_EQ(dialog.SpeedSlider()->maximum(), 6);
    EXPECT_TRUE(dialog.LoopCheck()->isChecked());
    dialog.VolumeSlider()->setValue(4);
    dialog.SpeedSlider()->setValue(0);
    dialog.LoopCheck()->setChecked(false);
    const SoundSettings chosen = dialog.Settings();

    velmar::test::TempDir dir;
    // CRLF line ends and a second section check that WriteSoundSettings rewrites only [Sound]:
    // SoundScale is replaced in place, SoundLoop and SoundVolume are added after it in that order,
    // and [View] is kept byte for byte.
    velmar::test::WriteBytes(dir / "MAIN.INI", "[Sound]\r\nSoundScale=3\r\n[View]\r\nPrintParam=7\r\n");
    common::IniFile ini(dir / "MAIN.INI");
    WriteSoundSettings(ini, chosen);
    EXPECT_EQ(velmar::test::ReadBytes(dir / "MAIN.INI"),
              "[Sound]\r\nSoundScale=0\r\nSoundLoop=0\r\nSoundVolume=4\r\n[View]\r\nPrintParam=7\r\n");
}

// Play in the real main window: the buttons come alive with the playback registered, and a machine without
// sound output tells the user instead of hanging.
TEST(PlaybackInMainWindow, PlayButtonEnabledAndReportsMissingOutput) {
    test::TestHome home;
    test::ScriptedUi ui;
    FrameRegistry registry;
    test::RegisterProgramFeatures(registry);
    RegisterPlayback(registry);
    auto window = test::OpenMainWindow(home, ui, registry);
    window->resize(1100, 760);
    window->show();
    // The station, machine and measurement are looked up by name and level in the test home's
    // archive; the direction under its first point is the node the signal window opens on.
    archive::TDBLevel* station = test::ChildNamed(window->ArchiveRoot(), "Котельная");
    archive::TDBLevel* machine = test::ChildNamed(*station, "К-1 воздушный");
    archive::TDBLevel* measurement = test::LastChildAtLevel(*machine, archive::kLevelMeasurement);
    archive::TDBLevel* point = measurement->FirstChild();
    ASSERT_NE(point, nullptr);
    archive::TDBLevel* direction = point->FirstChild();
    ASSERT_NE(direction, nullptr);
    QMdiSubWindow* sub = window->OpenSignalWindowOn(*direction, true);
    ASSERT_NE(sub, nullptr);
    // Lets the new window settle before its widget and the frame actions are inspected.
    QCoreApplication::processEvents();
    auto* form = dynamic_cast<TFormChildAxs*>(sub->widget());
    ASSERT_NE(form, nullptr);
    // Playback is checked on a time-domain view; the test stops here if the window opened as
    // anything else.
    ASSERT_TRUE(form->Model().IsTimeDomain());
    QAction* play = window->Action(FrameButton::PlaySound);
    EXPECT_TRUE(play->isEnabled());
    QElapsedTimer clock;
    clock.start();
    play->trigger();
    EXPECT_LT(clock.elapsed(), 3000);
    // The outcome depends on the machine: without a default output, the user must be told; with
    // one, playback must really start.
    if (QMediaDevices::defaultAudioOutput().isNull()) {
        EXPECT_TRUE(ui.Said(UiText(text::kNoSoundOutput)));
    } else {
        // With a device the playback runs: the cursor follows the first block.
        EXPECT_TRUE(test::SpinUntil([&] { return form->Model().CursorIndex() >= 1; }));
        window->Action(FrameButton::StopSound)->trigger();
    }
    // Destroys the window and runs the pending deferred deletions, so its objects are gone before
    // the test ends.
    window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace
}  // namespace velmar::ui::playback
