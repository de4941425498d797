#pragma once
// The dialogs that create archive nodes, as the frame's registry offers them to the archive: the station
// and machine dialogs, and the name-set editor behind the machine dialog.

#include <optional>

#include "archive/node/ArchiveDialogs.hpp"

class QWidget;

namespace velmar::archive {
class TProgDBLevel;
}

namespace velmar::common {
class UiPort;
}

namespace velmar::ui {

class FrameRegistry;

void RegisterEditors(FrameRegistry& registry);

// The name-set editor; the new set when it was written.
std::optional<archive::NameSetChoice> EditNewNameSet(archive::TProgDBLevel& root, common::UiPort& ui,
                                                     QWidget* parent);

}  // namespace velmar::ui
