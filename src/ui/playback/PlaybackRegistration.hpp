#pragma once
// Sound playback joins the frame: the player of signal windows, the Play/Stop buttons and the sound
// settings dialog.

namespace velmar::ui {

class FrameRegistry;

void RegisterPlayback(FrameRegistry& registry);

}  // namespace velmar::ui
