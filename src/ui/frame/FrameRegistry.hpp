#pragma once
// The one doorway through which the families of windows join the frame. Each family installs what it
// offers with its own Register<Family>(FrameRegistry&) before the frame is made: the browser commands that
// open a window of their own (by command number), the information windows (by info number), the questions
// the archive asks when it creates a node, the actions behind the frame's toolbar and menu items (by name),
// and the factories of the archive browser and of signal windows. The frame looks everything up here and
// knows no family's headers.
//
// A number, name or slot is taken once: a second registration is refused (the call answers false) and the
// first one stays, so that two families cannot silently take the same command from each other.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "archive/node/ArchiveDialogs.hpp"
#include "ui/browser/ArchiveBrowser.hpp"
#include "ui/signal/SignalWindow.hpp"

class QWidget;

namespace velmar::archive {
class TProgDBLevel;
}

namespace velmar::common {
class IniFile;
class UiPort;
}  // namespace velmar::common

namespace velmar::analysis {
class TransformTable;
}

namespace velmar::ui {

class IconStore;

// What a registered handler may ask of the frame.
class IFrame {
  public:
    virtual ~IFrame() = default;

    // The parent of the dialogs a handler shows.
    virtual QWidget* FrameWidget() = 0;
    virtual common::UiPort& Ui() = 0;
    virtual IconStore& Icons() noexcept = 0;
    virtual archive::TProgDBLevel& ArchiveRoot() = 0;
    // The help in the desktop browser, at its contents or its search.
    virtual void OpenHelp(bool search) = 0;

    // Signal windows: false when the node could not be shown.
    virtual bool OpenSignalWindow(archive::TDBLevel& node, bool show) = 0;
    virtual ISignalWindow* ActiveSignalWindow() const = 0;
    virtual std::vector<ISignalWindow*> SignalWindows() const = 0;
    virtual void Tile() = 0;
    // Paints and toolbar updates wait until the outermost release.
    virtual void HoldUpdates() = 0;
    virtual void ReleaseUpdates() = 0;

    // The transform record of the active window (the transform control form).
    virtual bool ApplyToActiveWindow(archive::TransformParams& params) = 0;
    virtual archive::TransformParams ActiveWindowParameters() const = 0;
    virtual void ApplyToAllWindows(const archive::TransformParams& params) = 0;
    virtual bool OpenInNewWindow(archive::TransformParams& params) = 0;
    virtual std::pair<double, double> ActiveTimeRange() const = 0;

    // The conversion table the windows convert with (what the transform control form offers).
    virtual const analysis::TransformTable& Conversions() const = 0;
    // MAIN.INI as read, and a change written at once (false, and the user told, when it cannot be).
    virtual const common::IniFile& MainIni() const noexcept = 0;
    virtual bool UpdateMainIni(const std::function<void(common::IniFile&)>& change) = 0;
};

// Names of the frame's actions that a family may take over. Without a handler the frame leaves the button
// or menu item disabled.
namespace frame_action {
inline constexpr std::string_view kPrint = "Print";
inline constexpr std::string_view kSoundSettings = "SoundSettings";
inline constexpr std::string_view kShowControl = "ShowControl";
inline constexpr std::string_view kShowHarmonics = "ShowHarmonics";
// Registered by the sound family; until then Play and Stop stay disabled.
inline constexpr std::string_view kPlayback = "Playback";
// Registered by the link family: the link settings dialog.
inline constexpr std::string_view kLinkSettings = "LinkSettings";
}  // namespace frame_action

class FrameRegistry {
  public:
    using WindowCommand =
        std::function<archive::RefreshCode(IFrame& frame, archive::TDBLevel& node, int command)>;
    using InfoWindow = std::function<bool(IFrame& frame, archive::TDBLevel& node)>;
    using FrameActionHandler = std::function<void(IFrame& frame)>;
    using StationDialog = std::function<std::optional<archive::StationAnswers>(
        IFrame& frame, const archive::StationDialogRequest& request, const archive::StationAnswers& offered)>;
    using MachineDialog = std::function<std::optional<archive::MachineAnswers>(
        IFrame& frame, const archive::MachineDialogRequest& request, const archive::MachineAnswers& offered)>;

    bool AddWindowCommand(int command, WindowCommand handler);
    bool AddInfoWindow(int infoNumber, InfoWindow handler);
    bool AddFrameAction(std::string_view name, FrameActionHandler handler);
    bool SetSignalWindowFactory(SignalWindowFactory factory);
    bool SetBrowserFactory(ArchiveBrowserFactory factory);
    bool SetStationDialog(StationDialog dialog);
    bool SetMachineDialog(MachineDialog dialog);
    // Told whenever the active signal window, or what it shows, may have changed (activation, a new
    // transform, cursors and markers, a window closed): the tool windows that follow the active window.
    using SignalWindowListener = std::function<void(IFrame& frame)>;
    void AddSignalWindowListener(SignalWindowListener listener);
    const std::vector<SignalWindowListener>& SignalWindowListeners() const noexcept { return listeners_; }
    // The sound output of signal windows (the playback family); without one nothing plays.
    bool SetSignalPlayerFactory(SignalPlayerFactory factory);

    // Null when nothing is registered under the number or name.
    const WindowCommand* FindWindowCommand(int command) const;
    const InfoWindow* FindInfoWindow(int infoNumber) const;
    const FrameActionHandler* FindFrameAction(std::string_view name) const;
    bool HasFrameAction(std::string_view name) const { return FindFrameAction(name) != nullptr; }
    const SignalWindowFactory& SignalWindows() const noexcept { return signalWindows_; }
    // Empty when no browser is registered: the frame then runs without one.
    const ArchiveBrowserFactory& BrowserFactory() const noexcept { return browserFactory_; }
    const StationDialog& StationDialogHandler() const noexcept { return stationDialog_; }
    const MachineDialog& MachineDialogHandler() const noexcept { return machineDialog_; }
    const SignalPlayerFactory* PlayerFactory() const noexcept {
        return playerFactory_ ? &playerFactory_ : nullptr;
    }

  private:
    std::map<int, WindowCommand> windowCommands_;
    std::map<int, InfoWindow> infoWindows_;
    std::map<std::string, FrameActionHandler, std::less<>> frameActions_;
    SignalWindowFactory signalWindows_;
    ArchiveBrowserFactory browserFactory_;
    StationDialog stationDialog_;
    MachineDialog machineDialog_;
    std::vector<SignalWindowListener> listeners_;
    SignalPlayerFactory playerFactory_;
};

// The archive's questions and window commands answered from the registry. A command or information window
// nobody registered tells the user that it is not available; so does a node dialog nobody provides.
class RegistryArchiveDialogs final : public archive::IArchiveDialogs {
  public:
    RegistryArchiveDialogs(const FrameRegistry& registry, IFrame& frame)
        : registry_(registry), frame_(frame) {}

    std::optional<archive::StationAnswers> AskNewStation(const archive::StationDialogRequest& request,
                                                         const archive::StationAnswers& offered) override;
    std::optional<archive::MachineAnswers> AskNewMachine(const archive::MachineDialogRequest& request,
                                                         const archive::MachineAnswers& offered) override;
    archive::RefreshCode RunWindowCommand(archive::TDBLevel& node, int command) override;
    bool ShowInfo(archive::TDBLevel& node, int infoNumber) override;

  private:
    void NotAvailable();

    const FrameRegistry& registry_;
    IFrame& frame_;
};

}  // namespace velmar::ui
