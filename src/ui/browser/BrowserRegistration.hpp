#pragma once
// What the archive browser installs in the frame: the browser itself (through its factory) and the viewing
// of a node, which the browser's own commands and the archive's nodes ask for by the open command.

namespace velmar::ui {

class FrameRegistry;

void RegisterBrowser(FrameRegistry& registry);

}  // namespace velmar::ui
