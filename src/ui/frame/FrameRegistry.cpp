/*
 * Implements the registry's take-once registration and its lookups, plus the adapter that answers
 * the archive's questions from it. AddOnce handles numbered and named handlers, SetOnce handles
 * single slots, and Find turns a missing entry into null. RegistryArchiveDialogs looks up a
 * handler for each question and calls it with the frame. When nothing is registered, it shows the
 * "not available" message and returns a fixed answer instead.
 */
#include "ui/frame/FrameRegistry.hpp"

#include "common/UiPort.hpp"
#include "ui/kit/text/UiText.hpp"

namespace velmar::ui {

namespace {

// An empty handler is refused. emplace never overwrites an existing key, and .second is false when
// the key was already taken, so the first registration stays.
template <typename Map, typename Key, typename Handler>
bool AddOnce(Map& map, Key&& key, Handler handler) {
    if (!handler) {
        return false;
    }
    return map.emplace(std::forward<Key>(key), std::move(handler)).second;
}

// Refuses both a second setting of a slot that is already filled and an empty handler.
template <typename Slot>
bool SetOnce(Slot& slot, Slot handler) {
    if (slot || !handler) {
        return false;
    }
    slot = std::move(handler);
    return true;
}

// Returns a pointer into the map's own node. It stays valid as long as the registry keeps that
// entry.
template <typename Map, typename Key>
const typename Map::mapped_type* Find(const Map& map, const Key& key) {
    const auto it = map.find(key);
    return it != map.end() ? &it->second : nullptr;
}

}  // namespace

bool FrameRegistry::AddWindowCommand(int command, WindowCommand handler) {
    return AddOnce(windowCommands_, command, std::move(handler));
}

bool FrameRegistry::AddInfoWindow(int infoNumber, InfoWindow handler) {
    return AddOnce(infoWindows_, infoNumber, std::move(handler));
}

// The name is stored as an owned std::string. Because the map uses the transparent std::less<>
// comparator, FindFrameAction can search with a string_view without building a string.
bool FrameRegistry::AddFrameAction(std::string_view name, FrameActionHandler handler) {
    return AddOnce(frameActions_, std::string(name), std::move(handler));
}

bool FrameRegistry::SetSignalWindowFactory(SignalWindowFactory factory) {
    return SetOnce(signalWindows_, std::move(factory));
}

bool FrameRegistry::SetBrowserFactory(ArchiveBrowserFactory factory) {
    return SetOnce(browserFactory_, std::move(factory));
}

bool FrameRegistry::SetStationDialog(StationDialog dialog) {
    return SetOnce(stationDialog_, std::move(dialog));
}

bool FrameRegistry::SetMachineDialog(MachineDialog dialog) {
    return SetOnce(machineDialog_, std::move(dialog));
}

bool FrameRegistry::SetSignalPlayerFactory(SignalPlayerFactory factory) {
    return SetOnce(playerFactory_, std::move(factory));
}

const FrameRegistry::WindowCommand* FrameRegistry::FindWindowCommand(int command) const {
    return Find(windowCommands_, command);
}

const FrameRegistry::InfoWindow* FrameRegistry::FindInfoWindow(int infoNumber) const {
    return Find(infoWindows_, infoNumber);
}

// An empty listener is dropped silently. Duplicates are not checked, so the same listener added
// twice is called twice.
void FrameRegistry::AddSignalWindowListener(SignalWindowListener listener) {
    if (listener) {
        listeners_.push_back(std::move(listener));
    }
}

const FrameRegistry::FrameActionHandler* FrameRegistry::FindFrameAction(std::string_view name) const {
    return Find(frameActions_, name);
}

// ---- The archive's questions
// ---------------------------------------------------------------------------------

std::optional<archive::StationAnswers> RegistryArchiveDialogs::AskNewStation(
    const archive::StationDialogRequest& request, const archive::StationAnswers& offered) {
    if (!registry_.StationDialogHandler()) {
        NotAvailable();
        return std::nullopt;
    }
    return registry_.StationDialogHandler()(frame_, request, offered);
}

std::optional<archive::MachineAnswers> RegistryArchiveDialogs::AskNewMachine(
    const archive::MachineDialogRequest& request, const archive::MachineAnswers& offered) {
    if (!registry_.MachineDialogHandler()) {
        NotAvailable();
        return std::nullopt;
    }
    return registry_.MachineDialogHandler()(frame_, request, offered);
}

// When no command is registered, the user sees the message and RefreshCode::None is returned.
archive::RefreshCode RegistryArchiveDialogs::RunWindowCommand(archive::TDBLevel& node, int command) {
    const FrameRegistry::WindowCommand* handler = registry_.FindWindowCommand(command);
    if (handler == nullptr) {
        NotAvailable();
        return archive::RefreshCode::None;
    }
    return (*handler)(frame_, node, command);
}

bool RegistryArchiveDialogs::ShowInfo(archive::TDBLevel& node, int infoNumber) {
    const FrameRegistry::InfoWindow* handler = registry_.FindInfoWindow(infoNumber);
    if (handler == nullptr) {
        NotAvailable();
        return true;
    }
    return (*handler)(frame_, node);
}

// Shows an information dialog with only an OK button, using the frame's UiPort.
void RegistryArchiveDialogs::NotAvailable() {
    frame_.Ui().MessageDialog(UiText(text::kNotAvailable), common::DialogType::Information,
                              common::kButtonOk);
}

}  // namespace velmar::ui
