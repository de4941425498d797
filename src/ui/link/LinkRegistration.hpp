#pragma once
// The link's windows as the frame offers them: the link settings dialog behind the frame's "link settings"
// action, and the same dialog for the link library's own settings call; the import from an instrument
// behind the machine's import command.

#include <filesystem>

class QWidget;

namespace velmar::ui {

class FrameRegistry;

void RegisterLink(FrameRegistry& registry);

// Shows the settings dialog on `iniFile` (placed at left, top when both are not negative): 1 when the user
// confirmed and the file was written, else 0.
int EditLinkSettings(const std::filesystem::path& iniFile, int left, int top, QWidget* parent);

}  // namespace velmar::ui
