/*
 * Joins sound playback to the frame registry: a factory that gives each signal window a
 * SignalPlayer, an empty Play action whose presence enables the Play and Stop buttons, and a
 * sound-settings action that opens the dialog. All of them share one SoundSettingsStore, so a
 * setting accepted in the dialog reaches every player. The store is filled lazily, from the main
 * INI file when the dialog opens first, or from the window host's settings when a player asks
 * first.
 */
#include "ui/playback/PlaybackRegistration.hpp"

#include <memory>

#include "archive/kinds/plant/ProgDBLevel.hpp"
#include "common/ProgramContext.hpp"
#include "common/StringTable.hpp"
#include "common/UiPort.hpp"
#include "common/io/IniFile.hpp"
#include "ui/frame/FrameRegistry.hpp"
#include "ui/kit/text/UiText.hpp"
#include "ui/playback/FormSetupSound.hpp"
#include "ui/playback/SignalPlayer.hpp"

namespace velmar::ui {

void RegisterPlayback(FrameRegistry& registry) {
    // One store for every window's player and the dialog: a change takes effect from the next block.
    auto store = std::make_shared<playback::SoundSettingsStore>();
    registry.SetSignalPlayerFactory([store](ISignalPlaybackSource& source, ISignalWindowHost& host) {
        return std::unique_ptr<ISignalPlayer>(std::make_unique<playback::SignalPlayer>(source, host, store));
    });
    // The frame enables Play and Stop once this is registered; the buttons go to the active window.
    registry.AddFrameAction(frame_action::kPlayback, [](IFrame&) {});
    registry.AddFrameAction(frame_action::kSoundSettings, [store](IFrame& frame) {
        const common::ProgramContext* program = frame.ArchiveRoot().Context().program;
        // Without a program context the dialog still runs on an empty IniFile, but nothing is
        // written back.
        common::IniFile mainIni = program != nullptr ? common::IniFile(program->mainIni) : common::IniFile();
        if (!store->settings) {
            store->settings = ReadFrameSettings(mainIni).sound;
        }
        playback::TFormSetupSound dialog(*store->settings, frame.FrameWidget());
        // A cancelled dialog leaves the store as it was.
        if (dialog.exec() != QDialog::Accepted) {
            return;
        }
        store->settings = dialog.Settings();
        if (program == nullptr) {
            return;
        }
        // A failed write only warns: the new settings stay in the store and apply for the rest of
        // the session.
        try {
            playback::WriteSoundSettings(mainIni, *store->settings);
        } catch (const std::exception&) {
            frame.Ui().MessageDialog(UiFormat(text::kCannotWriteSettings, {program->mainIni.string()}),
                                     common::DialogType::Error, common::kButtonOk);
        }
    });
}

}  // namespace velmar::ui
