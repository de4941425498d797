#pragma once
// How the signal windows join the frame.

namespace velmar::ui {

class FrameRegistry;

void RegisterSignalWindows(FrameRegistry& registry);

}  // namespace velmar::ui
